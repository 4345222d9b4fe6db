#pragma once
// TDM, the program's one data module: the case table and its companions, and every record and
// field operation over the open data source (the case table, or a Stata data file).
//
// Reach it through vx::DM(). Record and field operations dispatch on DataBackend: 1 works on
// Table1, 2 on StataData. Failures of the table or of the Stata file go on to the caller as
// exceptions, except where an operation says otherwise.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/AppMessenger.h"
#include "platform/XbaseTable.h"

namespace vx {

// What the data module needs of an open data source. The case table has one built in; a
// Stata data file supplies its own through setStataDataFactory.
class CaseDataSource {
 public:
  virtual ~CaseDataSource() = default;

  virtual void open(const QString& path) = 0;
  virtual void first() = 0;
  virtual void next() = 0;
  virtual void prior() = 0;
  virtual bool eof() const = 0;
  virtual bool bof() const = 0;
  virtual int recordNumber() const = 0;
  virtual void skip(int count) = 0;
  virtual void goToRecord(int recordNumber) = 0;
  virtual int recordCount() const = 0;
  virtual int fieldCount() const = 0;
  virtual void edit() = 0;
  virtual void post() = 0;
  virtual void append() = 0;
  virtual void cancel() = 0;

  // Fields by index (from 0, field order). Names resolve through fieldIndex.
  virtual int fieldIndex(const QString& name) const = 0;  // -1 when absent
  virtual QString fieldName(int index) const = 0;
  virtual QStringList fieldNames() const = 0;
  virtual int fieldType(int index) const = 0;  // FieldTypeCode
  virtual int fieldLength(int index) const = 0;
  virtual QString fieldAsString(int index) const = 0;
  virtual int fieldAsInteger(int index) const = 0;
  virtual double fieldAsFloat(int index) const = 0;
  virtual bool isFieldNull(int index) const = 0;
  virtual void setFieldAsString(int index, const QString& value) = 0;
  virtual void setFieldAsInteger(int index, int value) = 0;
  virtual void setFieldAsFloat(int index, double value) = 0;
  virtual void setFieldAsDocument(int index, const QString& text) = 0;
  virtual void clearField(int index) = 0;
  virtual int fieldAlignment(int index) const = 0;  // 0 left, 1 right, 2 centre
  virtual void setFieldAlignment(int index, int alignment) = 0;

  virtual void setFilterText(const QString& expression) = 0;
  // Switches the filter; false when it could not be switched on (it is then off).
  virtual bool setFiltered(bool on) = 0;
  virtual bool isFiltered() const = 0;

  // Writes a value into the data source's own storage (Stata files mark themselves modified).
  virtual bool isStata() const { return false; }

  // Stata only: whether a value-label list of that name exists, and the rewrite of the file
  // with the new variables (TDM::AddStataVariables, steps 3 to 6).
  struct NewVariable {
    QString name;
    QString type;  // first letter decides: B, D, F double; C string; I long
    int size = 0;
    QString label;
  };
  virtual bool hasValueLabelList(const QString& name) const;
  virtual void addVariables(const std::vector<NewVariable>& variables, bool withValueLabels,
                            const QString& labelListName, const QStringList& newLabels);
};

using CaseDataSourceFactory = std::function<std::unique_ptr<CaseDataSource>()>;
// Installs the maker of Stata data sources (the Stata reader does this at start-up).
void setStataDataFactory(CaseDataSourceFactory factory);

class TDM {
 public:
  // Changes announced to observers (one mask per call).
  enum Change : unsigned {
    RecordPositionChanged = 1,  // current case moved (at most every 500 ms, controls enabled)
    DataPosted = 2,             // a case of the case table was posted
    ControlsReattached = 4,     // EnableDataControls: grids bind again, record id hidden
    TableOpened = 8,            // OpenDataFile
  };
  using Observer = std::function<void(unsigned changes)>;

  TDM();
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  // OnCreate: derives the engine's date format and the program's short date format from the
  // system's short date format at start-up (empty: the system locale's).
  void f(const QString& startupDateFormat = QString());
  // OnDestroy: frees the Stata objects; failures ignored.
  void DataModuleDestroy();
  // Announces the program to the maker's other programs (Id 6677), beats and keeps
  // the table of live peers until DataModuleDestroy says goodbye.
  void StartMessenger();

  void addObserver(Observer observer);

  // --- Components -------------------------------------------------------------------------
  std::unique_ptr<TtwAppMessenger> twAppMessenger1;
  XbaseTable Table1;               // the case table: exclusive, filter counting respected
  XbaseTable Table2;               // auxiliary table of other commands
  XbaseTable Table3;               // auxiliary table of other commands
  XbaseTable Table4;               // scratch table of GetNumericFieldsOfFile
  XbaseTable TempTable;            // the work table of prepared texts; first field = case number
  bool DataSourceAttached = true;  // DataSource1 bound to Table1
  QString AdsDateFormat = QStringLiteral("MM/DD/YY");  // the engine's date format

  // --- Module state -----------------------------------------------------------------------
  int DataBackend = 1;  // 1: Table1; 2: StataData
  std::unique_ptr<CaseDataSource> StataData;
  std::unique_ptr<CaseDataSource> StataScratch;
  bool StataModified = false;
  bool ReportStoreChanged = false;
  bool ReportStoreOpen = false;
  QString CurrentUserName;
  QString CurrentSessionLabel;
  int SessionCounter = 0;
  QString SupFileName;
  QString SessionFileName;
  // Lines of an original variable name, a TAB and its field name in the work table.
  QStringList NameTranslationList;
  QDateTime LastRefreshTime;
  // The program's date texts: Qt format of the short date format, and its separator.
  QString ShortDateFormat = QStringLiteral("MM/dd/yyyy");
  QChar DateSeparator = QLatin1Char('/');

  // --- Record and field operations (dispatch on DataBackend) -------------------------------
  void FirstRecord();
  void NextRecord();
  void PriorRecord();
  bool IsEof();
  bool IsBof();
  int GetRecordNum();
  void SkipRecords(int count);
  void GoToRecord(int recordNumber);
  int GetRecordCount();
  int GetFieldCount();
  void EditRecord();
  void PostRecord();
  void AppendRecord();
  void CancelRecord();
  int GetFieldLength(const QString& name);
  QString GetFieldAsString(const QString& name);
  QString GetFieldAsStringByIndex(int index);
  int GetFieldAsIntegerByIndex(int index);
  double GetFieldAsFloat(const QString& name);
  double GetFieldAsFloatByIndex(int index);
  bool IsFieldNull(int index);
  void SetFieldAsString(const QString& name, const QString& value);
  void SetFieldAsStringByIndex(int index, const QString& value);
  void SetFieldAsInteger(const QString& name, int value);
  void SetFieldAsIntegerByIndex(int index, int value);
  void SetFieldAsFloat(const QString& name, double value);
  void SetFieldAsFloatByIndex(int index, double value);
  void SetFieldAsDocument(const QString& name, const QString& text);
  void ClearField(const QString& name);
  void ClearFieldByIndex(int index);
  int GetFieldType(const QString& name);  // 0 when there is no such field
  int GetFieldTypeByIndex(int index);
  QString GetFieldName(int index);
  int GetFieldIndex(const QString& name);  // -1 when absent or when the look-up fails
  bool FieldExists(const QString& name);
  void GetFieldNames(QStringList& names);
  int GetFieldAlignment(const QString& name);
  void SetFieldAlignment(const QString& name, int alignment);
  void SetFilterText(const QString& expression);
  void SetFiltered(bool& flag);
  bool IsFiltered();
  void OpenDataFile(const QString& path);

  // --- Case table only --------------------------------------------------------------------
  void DisableDataControls();
  void EnableDataControls();
  void CloseDataTable();
  // Restructures the closed case table; returns 0. The progress window stays open.
  int RestructureTable(const QString& fieldsToAdd, const QString& fieldsToDelete,
                       const QString& fieldsToChange);
  int GetFilteredRecordCount();
  void ClearCurrentRecord();
  void ClearFieldsInAllRecords(const QStringList& fieldNames);
  // Many cases written in one sweep over the case table: `write` runs with each record (physical
  // number, whatever the filter) current and in edit mode, and sets its fields through the
  // setters above; the cases are stored without a post per case. A Stata file goes case by case.
  void UpdateRecords(const std::vector<int>& records, const std::function<void(int record)>& write);
  // Before-post handler: gives a case without a record id a new one.
  void AssignRecordId(XbaseTable& dataset);
  int TempRecordToCaseNo(int rowNumber);
  QString OriginalToFieldName(const QString& original) const;
  QString FieldToOriginalName(const QString& fieldName) const;
  QString GetNumericFieldsOfFile(const QString& filePath);

  // --- Variable creation ------------------------------------------------------------------
  // 0 done, 1 invalid name, 2 target equals source, -1 overwrite declined.
  int AddTargetVariable(const QString& sourceName, QString& targetName, bool askBeforeOverwrite,
                        const QString& fieldDefinition);
  int AddStataVariables(CaseDataSource& stataFile, bool withValueLabels,
                        const QString& labelListName, const QStringList* labels);

  // --- Event handlers ---------------------------------------------------------------------
  void Table1AfterPost();
  void Table1AfterScroll();
  void OutTableAfterPost();
  void MiscTableAfterPost();
  void LogTableAfterPost();
  void MMTableAfterPost();

  // Reopens the data file after a structure change (the project window installs its
  // ReopenDatafile; without it the case table is opened again on the same file).
  std::function<void()> ReopenDatafile;
  // Name of the current categorization model while categorization is active (empty
  // otherwise); names a new value-label list of AddStataVariables.
  std::function<QString()> ActiveModelName;

 private:
  CaseDataSource& cases();
  int indexOf(const QString& name);
  void notify(unsigned changes);

  std::unique_ptr<CaseDataSource> tableCases_;
  std::vector<Observer> observers_;
};

// The program's data module (created on first use).
TDM& DM();

// The engine's date format for a system short date format ("M/d/yyyy" gives "MM/DD/YYYY");
// `separator` is the program's date separator, updated to the one used.
QString BuildAdsDateFormat(const QString& systemFormat, QChar& separator);
// The program's short date format for the start-up format: a four-digit year.
QString ProgramShortDateFormat(const QString& startupFormat);

// Stored form of a document: plain ASCII as it is, any other text as EF BB BF and UTF-8.
QByteArray EncodeForRichEdit(const QString& text);
// 12 characters drawn from digits and letters of both cases.
QString RandomId12();
// Normalises a field name in place (cut to 10, leading characters dropped until a digit or
// capital, others than 0-9, A-Z and "_" replaced, trailing "_" dropped); true when valid.
bool NormalizeFieldName(QString& name);

// Whether a blob field of the current case holds a picture (its text begins with "IMG=").
bool IsImageField(XbaseTable& table, const QString& fieldName);

// Loads a picture file into `image` as 24-bit RGB: a name holding ".JP" as JPEG, ".GIF" as
// GIF, ".PNG" as PNG, anything else by its extension. The image is empty when the file
// cannot be read.
void LoadPictureFile(QImage& image, const QString& filePath);

}  // namespace vx
