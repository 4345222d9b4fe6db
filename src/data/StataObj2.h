#pragma once
// TStataObj: a Stata data file (".dta", releases 113-115 read, 113/117/118 read and written)
// seen case by case. Only the header, the value labels and the strL index stay in memory; a
// cell is read from the file through a small row cache. Edits are written in place; strL
// edits go to a private work file and cases appended to an opened file are held until
// SaveStataFile rewrites it.
//
// Versions: 8 = release 113 (binary header, "Stata 8 to 12"), 13 = release 117, 14 = release
// 118. Everything is little-endian; big-endian files are refused.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vx {

class CheckedInput;

// A damaged, truncated or unsupported file, or a write that could not be done. The text names
// the file.
class StataFileError : public std::runtime_error {
 public:
  explicit StataFileError(const QString& message);
  QString text() const { return QString::fromUtf8(what()); }
};

enum VarType {
  vtString,
  vtStringL,
  vtbyte,
  vtLongInt,
  vtSmallInt,
  vtFloat,
  vtDate,
  vtDateTime,
  vtDouble
};

// One stored long string.
struct TStrlsInfo {
  bool sInternal = false;  // in the opened .dta file; else in the strL work file
  quint8 sT = 0;           // 129 binary, 130 text; 0: no entry
  quint32 sLen = 0;        // bytes of the text (its NUL included when written by us)
  qint64 sPos = 0;         // position of the first text byte
};

struct TVarInfo {
  QString valueLabelName;
  vx::VarType VarType = vtbyte;
  QString vdesc;
  QString vformat;
  QStringList vLabelList;  // scratch list of a grid conversion
  QString vname;
  int vPosition = 0;
  int vsize = 0;
  std::vector<TStrlsInfo> vStrlsIndex;  // strL: entry per case (0 unused)
  quint16 vtypew = 0;                   // 117/118 type code
  quint8 vtypew8 = 0;                   // 113-115 type code
};

struct VLabels {
  qint32 vlNum = 0;
  QString vlName;
};
using TLabelList = std::vector<VLabels>;

// Missing codes written for each storage type.
inline constexpr int kStataByteMissing = 101;
inline constexpr int kStataIntMissing = 32741;
inline constexpr qint32 kStataLongMissing = 2147483621;

class TStataObj {
 public:
  TStataObj();
  ~TStataObj();
  TStataObj(const TStataObj&) = delete;
  TStataObj& operator=(const TStataObj&) = delete;

  // --- Life -------------------------------------------------------------------------------
  // Opens a file for reading and writing. Throws StataFileError for a damaged or unsupported
  // file ("Invalid file or version." for an unknown release); nothing stays open then.
  bool OpenStataFile(const QString& fileName);
  void CloseStataFile();

  // --- Cursor -----------------------------------------------------------------------------
  void First();
  void Next();
  void Prior();
  void GoToRecord(qint64 recordNumInt);

  // --- Names ------------------------------------------------------------------------------
  int IndexOfVar(const QString& varName) const;
  int GetVarNo(const QString& varName) const { return IndexOfVar(varName); }
  void GetVarList(QStringList& list) const;

  // --- Reading the current case -----------------------------------------------------------
  QString ReadVarAsString(int varNum, bool returnLabel = false);
  QString ReadVarAsString(const QString& varName, bool returnLabel = false);
  int ReadVarAsInteger(int varNum, bool original = false);
  double ReadVarAsFloat(int varNum, bool original = false);
  double ReadVarAsFloat(const QString& varName, bool original = false);
  bool isStrlsOriginal(int varNum);
  bool isStrlsOriginal(const QString& varName);
  // The stored bytes of a cell, and their copy into the edit buffer (same storage type).
  QByteArray CellBytes(int varNum);
  void SetCellBytes(int varNum, const QByteArray& bytes);
  // True when the cell holds the missing code of its storage type (strings: never).
  bool IsMissing(int varNum);

  // --- Editing ----------------------------------------------------------------------------
  void Edit();
  void Append();
  // Each returns false when the value was refused (does not convert, is outside the storage
  // type's range, or the kind takes no such value); the cell is then unchanged.
  bool SaveAsString(int varNum, const QString& text);
  bool SaveAsString(const QString& varName, const QString& text);
  bool SaveAsInteger(int varNum, qint64 value);
  bool SaveAsInteger(const QString& varName, qint64 value);
  bool SaveAsDouble(int varNum, double value);
  bool SaveAsDouble(const QString& varName, double value);
  // value: a day number since 30 December 1899, the fraction being the time of day.
  bool SaveAsDate(int varNum, double value);
  bool SaveAsDate(const QString& varName, double value);
  // Stores the missing code of the variable's storage type.
  bool SaveMissing(int varNum);
  void Post(bool newFile);
  // Leaves edit mode without writing; an appended case that was never posted is dropped.
  void Cancel();

  // --- Writing a new file -----------------------------------------------------------------
  bool CreateStataFile(const QString& fileName, int versionNo);
  void AddVariable(const QString& name, const QString& desc, VarType type, int sizeOrDecimal);
  void AddVariable(const QString& name, const QString& desc, VarType type);
  void AddVariable(const TVarInfo& info);
  void AddLabel(const QString& labelListName, qint32 labelNum, const QString& labelName);
  void AssociateLabelList(const QString& varName, const QString& labelListName);
  void CopyLabelLists(const std::map<QString, TLabelList>& other);
  void StoreHeader(qint64 nRec);
  void FinalizeStataFile(bool isNew);
  // Copies every row of the opened file (and the cases appended to it) to the new file.
  void BlockMoveData();
  // Rewrites the opened file with its edits and appended cases, then reads it again. Throws
  // StataFileError when the rewrite or the copy over the file fails (the file is unchanged).
  bool SaveStataFile();

  // --- Filter -----------------------------------------------------------------------------
  // Compiles Filter once and evaluates it for every case. An invalid text is reported once
  // ("Invalid Expression: ..."), the filter stays off and the result is false.
  bool ApplyFilter();

  // --- Names of new files -----------------------------------------------------------------
  static void FixStataName(QString& varName);
  void FixVariableNames();
  static QString DtaTimeStamp(const QDateTime& when = QDateTime::currentDateTime());
  void ReindexVarAndPositions();

  // --- State ------------------------------------------------------------------------------
  std::map<QString, TLabelList> AllLabelLists;
  QString Filter;
  std::vector<bool> isCaseFiltered;
  bool isFiltered = false;
  qint64 NbRecordFiltered = 0;
  qint64 NbRecords = 0;
  int NbVar = 0;
  qint64 recordNum = 0;
  bool StataBof = false;
  bool StataEof = false;
  QString StataFilename;
  std::vector<TVarInfo> varList;
  int StataVersion = 14;
  QByteArray bufByteArray;
  bool editMode = false;
  QString NewStataFilename;
  QString StrlsTempFilename;
  QString dataLabelStr;
  QString timestampDate;
  qint64 dataPosition = 0;
  qint64 strlsPos = 0;
  qint64 recordIndex = 0;
  qint64 mapIndex[14] = {};
  int recordSize = 0;
  int formatByte = 0;  // 113, 114, 115, 117 or 118 of the opened file

  // The cell text of a value under the variable's label list ("" when none).
  QString LabelOf(int varNum, qint32 value) const;
  // Where the private work files go (the run's work folder; the system's temporary folder
  // when there is none).
  static QString WorkFileFolder();

 private:
  const uchar* currentRow();
  const uchar* rowAt(qint64 caseNum);
  void writeRowInPlace(qint64 caseNum, const QByteArray& row);
  QString readStrl(int varNum, const uchar* cell);
  QString textOfStrl(const TStrlsInfo& info);
  void writeStrlToWorkFile(int varNum, const QString& text, qint64 caseNum);
  void ensureStrlWorkFile();
  void fillMissing(QByteArray& row) const;
  QByteArray encodeText(const QString& text) const;
  QString decodeText(const QByteArray& bytes) const;
  void requireEdit(const char* what) const;
  void readHeader();
  void ReadBinaryDtaHeader(CheckedInput& in);
  void ReadTaggedDtaHeader(CheckedInput& in);
  void readStrls(CheckedInput& in);
  void WriteBinaryDtaHeader(qint64 n);
  void WriteTaggedDtaHeader(qint64 n);
  void WriteBinaryDtaTrailer();
  void WriteTaggedDtaTrailer(bool isNew);
  void writeLabelLists(QFile& out, bool tagged);
  void writeStrlEntry(QFile& out, int varNum, qint64 caseNum, const TStrlsInfo& info);
  void writeStrlEntriesOfOpenedFile(QFile& out);
  void copyWorkFileInto(QFile& out);

  std::unique_ptr<QFile> file_;       // the opened file
  std::unique_ptr<QFile> writeFile_;  // the file being written
  std::unique_ptr<QFile> strlsFile_;  // the strL work file
  qint64 fileRecords_ = 0;            // cases in the opened file's data block
  std::vector<QByteArray> appended_;  // cases appended to the opened file
  // Originals of strL cells edited in this session, by (variable, case).
  std::map<std::pair<int, qint64>, TStrlsInfo> replacedStrls_;
  QHash<QString, int> exactIndex_;
  QHash<QString, int> foldedIndex_;
  qint64 cacheFirst_ = 0;  // first case of the row cache
  qint64 cacheCount_ = 0;
  QByteArray cache_;
  bool savingInPlace_ = false;  // CreateStataFile inside SaveStataFile keeps the strL work file
  qint64 writtenRecords_ = 0;
  qint64 mapPos_ = 0;   // where the map of a tagged file being written starts
  bool posted_ = true;  // the appended case was posted
};

}  // namespace vx
