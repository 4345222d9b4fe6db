#pragma once
// Visual FoxPro 9 tables: the ".DBF" file with its ".FPT" memo file.
//
// File format (little-endian unless noted):
//   header   32 bytes: version 0x30, last update YYMMDD, record count, header length,
//            record length, table flags (0x02 = has memo), code page mark 0x03 (Windows-1252)
//   fields   32 bytes each: name (11, NUL padded), type letter, offset in record, length,
//            decimals, flags (0x01 system, 0x02 nullable, 0x04 binary / no code-page translation)
//   0x0D, then 263 bytes of database back link (zeros)
//   records  a delete flag (' ' or '*') and the fields; 0x1A after the last record
//   nulls    the hidden system field "_NullFlags" (type '0'): one bit per nullable field in
//            field order, least significant bit first; a Varchar/Varbinary field gets its
//            "length in last byte" bit first and its null bit after it
//
// Types written by this program and how they are stored:
//   character        'C'  Windows-1252, blank padded
//   Unicode char.    'C'  binary flag, UTF-16LE (2 bytes per character), padded with U+0020;
//                         descriptor byte 31 holds 'U'. Widths above 255 bytes keep their high
//                         byte in the decimals byte (the common extension for long C fields)
//   integer          'I'  int32
//   double           'B'  IEEE double, decimals kept for display
//   logical          'L'  'T', 'F'; '?' or blank = unknown
//   date             'D'  "YYYYMMDD", blanks = empty
//   date-time        'T'  int32 Julian day number + int32 milliseconds since midnight
//   memo             'M'  block number of the memo (uint32); text in Windows-1252
//   Unicode memo     'M'  binary flag, descriptor byte 31 'U': the memo holds UTF-16LE
//   binary memo      'M'  binary flag: documents, bytes stored as given
//   picture          'P'  picture memo, bytes stored as given
// Read as well: 'N', 'F', 'Y', 'G', 'W', 'V', 'Q', '+', '@'.
//
// ".FPT": 512-byte header with the next free block and the block size (both big-endian); each
// memo starts on a block boundary with its type (0 picture, 1 text, 2 object) and length
// (both big-endian), then the bytes. Block size 64 for new files.
//
// Record numbers count from 1. Every failure throws DbfError naming the file and the problem;
// a file that fails to open is never written to.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/DbfMemo.h"

namespace vx {

// Error numbers a failed table operation reports to the user ("Error #7008 - ...").
enum DbfErrorCode : int {
  DbfErrorGeneral = 7020,  // damaged, unreadable or refused
  DbfErrorInUse = 7008,    // another program holds the table
  DbfErrorMissing = 7041,  // the table file does not exist
};

class DbfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  DbfError(const QString& file, const QString& problem, int code = DbfErrorGeneral);
  int code() const { return code_; }

 private:
  int code_ = DbfErrorGeneral;
};

// Field type codes of the data-access layer, as reported to the program.
enum FieldTypeCode : int {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftWord = 4,
  ftBoolean = 5,
  ftFloat = 6,
  ftCurrency = 7,
  ftBCD = 8,
  ftDate = 9,
  ftTime = 10,
  ftDateTime = 11,
  ftBytes = 12,
  ftVarBytes = 13,
  ftAutoInc = 14,
  ftBlob = 15,
  ftMemo = 16,
  ftGraphic = 17,
  ftWideString = 24,
  ftLargeint = 25,
};

enum class DbfKind : std::uint8_t {
  Char,
  WideChar,
  Varchar,
  Varbinary,
  Numeric,
  Float,
  Integer,
  AutoInc,
  Double,
  Currency,
  Logical,
  Date,
  DateTime,
  Memo,
  WideMemo,
  BinaryMemo,
  Picture,
  General,
  Blob,
  NullFlags,
};

// Most fields a table may have (the hidden null-flags field not counted).
constexpr int kMaxTableFields = 2030;
// Block size of new memo files.
constexpr int kMemoBlockSize = 64;

// A field to create. `length` counts characters for the character kinds and digits for
// Numeric/Float; the fixed-size kinds ignore it.
struct DbfFieldSpec {
  QString name;
  DbfKind kind = DbfKind::Char;
  int length = 0;
  int decimals = 0;
  bool nullable = false;
};

// A field as stored.
struct DbfField {
  QString name;
  char type = 'C';
  DbfKind kind = DbfKind::Char;
  int offset = 0;  // from the start of the record (the delete flag is byte 0)
  int size = 0;    // bytes in the record
  int decimals = 0;
  std::uint8_t flags = 0;
  int nullBit = -1;
  int varLengthBit = -1;

  bool nullable() const { return nullBit >= 0; }
  bool isMemo() const;
  // Characters for the character kinds, else the byte size.
  int length() const;
  FieldTypeCode typeCode() const;
  // The field as a spec (for copying a structure).
  DbfFieldSpec spec() const;
};

// A value moved between fields of different types (restructure, generic access).
struct DbfValue {
  enum Type { Null, Text, Number, Logical, Date, DateTime, Bytes };
  Type type = Null;
  QString text;
  double number = 0;  // Number; Date and DateTime as day numbers (days since 1899-12-30)
  bool logical = false;
  QByteArray bytes;

  static DbfValue null() { return {}; }
  static DbfValue fromText(const QString& t) {
    DbfValue v;
    v.type = Text;
    v.text = t;
    return v;
  }
  static DbfValue fromNumber(double n) {
    DbfValue v;
    v.type = Number;
    v.number = n;
    return v;
  }
};

class DbfTable {
 public:
  enum class Access { ReadOnly, ReadWrite };

  DbfTable();
  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Creates an empty table (and its memo file when a field needs one), replacing files of
  // the same name. Names are upper-cased; at most kMaxTableFields fields.
  static void create(const QString& path, const std::vector<DbfFieldSpec>& fields);

  // Opens the table; `exclusive` keeps every other opener out while it is open.
  void open(const QString& path, Access access, bool exclusive);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  bool writable() const { return access_ == Access::ReadWrite; }
  const QString& path() const { return path_; }
  QString memoPath() const;

  std::uint32_t recordCount() const { return recordCount_; }
  int recordLength() const { return recordLength_; }
  // User fields in order (the hidden null-flags field is not among them).
  const std::vector<DbfField>& fields() const { return fields_; }
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  // Case-insensitive; -1 when absent.
  int fieldIndex(QStringView name) const;

  // The stored bytes of a record (valid until the next write to the table).
  const uchar* record(std::uint32_t recno) const;
  void readRecord(std::uint32_t recno, uchar* buffer) const;
  void writeRecord(std::uint32_t recno, const uchar* buffer);
  std::uint32_t appendRecord(const uchar* buffer);
  // `count` records laid end to end in `buffer`, written in one go: over the records from
  // `first` on (all must exist), or after the last record.
  void writeRecords(std::uint32_t first, const uchar* buffer, std::uint32_t count);
  void appendRecords(const uchar* buffer, std::uint32_t count);
  // A run of many appends: the record count in the header is written once when the run ends
  // (or at a flush or close) rather than after each record. Runs may nest.
  void beginAppendRun() { ++appendRuns_; }
  void endAppendRun();
  // A record with every field empty (and null where nullable).
  void blankRecord(uchar* buffer) const;
  static bool isDeleted(const uchar* record) { return record[0] == '*'; }

  // Field values of a record buffer.
  bool isNull(const uchar* rec, const DbfField& f) const;
  bool isEmpty(const uchar* rec, const DbfField& f) const;
  QString text(const uchar* rec, const DbfField& f) const;   // trailing blanks removed
  double number(const uchar* rec, const DbfField& f) const;  // 0 when null
  bool logical(const uchar* rec, const DbfField& f) const;
  double dayNumber(const uchar* rec, const DbfField& f) const;  // dates, date-times; 0 when empty
  // The bytes of a memo field, a view into the memo file (valid until the next memo write).
  QByteArrayView memoBytes(const uchar* rec, const DbfField& f) const;
  DbfValue value(const uchar* rec, const DbfField& f) const;

  void setNull(uchar* rec, const DbfField& f, bool null) const;
  // Writes into a record buffer. Memo fields go to the memo file at once (the record then
  // points to them); text too long for a character field is cut to its width.
  void setText(uchar* rec, const DbfField& f, const QString& value);
  void setNumber(uchar* rec, const DbfField& f, double value);
  void setLogical(uchar* rec, const DbfField& f, bool value);
  void setDayNumber(uchar* rec, const DbfField& f, double dayNumber);
  void setMemoBytes(uchar* rec, const DbfField& f, QByteArrayView bytes);
  // Converts between types; a value the field cannot hold becomes null (empty).
  void setValue(uchar* rec, const DbfField& f, const DbfValue& v);

  // Writes the header (record count, date) and the memo header.
  void flush();

  // Removes deleted records (and unused memo space): the files are rewritten beside the
  // originals and renamed over them. The table must be open for writing, exclusively.
  void pack();

 private:
  void writeHeaderCount();
  [[noreturn]] void fail(const QString& problem, int code = DbfErrorGeneral) const;

  QString path_;
  int fd_ = -1;
  Access access_ = Access::ReadOnly;
  std::uint32_t recordCount_ = 0;
  int headerLength_ = 0;
  int recordLength_ = 0;
  std::uint8_t version_ = 0x30;
  std::vector<DbfField> fields_;
  int nullFlagsOffset_ = -1;
  int nullFlagsSize_ = 0;
  std::unique_ptr<FptFile> memo_;
  mutable FileWindow window_;
  bool headerDirty_ = false;
  int appendRuns_ = 0;
  bool countBehind_ = false;  // records appended in a run after the count last written
};

// Field lists in the textual form of table creation and restructure: entries ended by ";",
// items separated by ",": name, type word or letter, size, decimals, "NULL", "(position)".
// A change entry starts with the old name and the new name.
struct FieldListEntry {
  QString oldName;  // change entries only
  QString name;
  QString typeWord;  // as written (empty: keep the type, change entries only)
  DbfFieldSpec spec;
  bool hasSize = false;
  bool hasDecimals = false;
  int position = 0;  // 1-based target position; 0 = none
};

// Parses a field list; throws DbfError (file "field list") naming the bad entry.
std::vector<FieldListEntry> parseFieldList(const QString& text, bool changeEntries);
// The kind of a type word or letter ("NVARCHAR", "I", "Double", "Z" ...); false when unknown.
bool kindFromTypeWord(const QString& word, DbfKind& kind);

// Restructure of a closed table: fields deleted, changed (renamed, retyped, resized, moved)
// and added; every record is copied with its values (converted where the type changed) and
// its delete flag, so record numbers stay. The new files replace the old ones by rename.
struct RestructurePlan {
  std::vector<FieldListEntry> add;
  QStringList remove;
  std::vector<FieldListEntry> change;
};
void restructureTable(const QString& path, const RestructurePlan& plan);

// Day numbers (days since 1899-12-30) and calendar dates.
double dayNumberFromDate(int year, int month, int day);
bool dateFromDayNumber(double dayNumber, int& year, int& month, int& day);

}  // namespace vx
