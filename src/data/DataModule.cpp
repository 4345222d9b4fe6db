/*
 * Routes every record and field call of the data module through cases(), which picks the Stata
 * source when DataBackend is 2 and otherwise a TableCases adapter over Table1. By-name accessors
 * resolve names through indexOf, which throws for unknown names, and setters on the Stata path set
 * StataModified. Filter closing, restructuring, bulk clearing and batched updates act on Table1
 * directly. Changes reach registered observers through notify: opening, posting, reattached
 * controls and throttled scrolling. f derives the date formats once and pushes them to all five
 * tables, and free helpers normalize field names, make ids, encode documents and load pictures.
 */
#include "data/DataModule.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "data/Variables.h"
#include "data/Varorder.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Empty until setStataDataFactory installs one; OpenDataFile then refuses Stata files instead of
// calling an empty function.
CaseDataSourceFactory& stataFactory() {
  static CaseDataSourceFactory factory;
  return factory;
}

// The case table as a data source.
class TableCases final : public CaseDataSource {
 public:
  // Keeps a reference to the table, not a copy; TDM builds it over its own Table1 and owns it.
  explicit TableCases(XbaseTable& table) : t_(table) {}

  // Any open table is closed first, then the path is split into folder and file name, the two
  // parts XbaseTable opens by.
  void open(const QString& path) override {
    t_.close();
    const QFileInfo info(path);
    t_.databaseName = info.absolutePath();
    t_.tableName = info.fileName();
    t_.open();
  }
  void first() override { t_.first(); }
  void next() override { t_.next(); }
  void prior() override { t_.prior(); }
  // An inactive table reads as both at the end and at the start, so record loops stop at once
  // instead of touching a closed file.
  bool eof() const override { return !t_.active() || t_.eof(); }
  bool bof() const override { return !t_.active() || t_.bof(); }
  int recordNumber() const override { return int(t_.recNo()); }
  void skip(int count) override { t_.skip(count); }
  // Negative numbers are clamped to 0 before the unsigned conversion, so -5 becomes record 0
  // rather than a huge number.
  void goToRecord(int recordNumber) override { t_.goTo(std::uint32_t(std::max(0, recordNumber))); }
  int recordCount() const override { return t_.recordCount(); }
  // While the table is closed it reports no fields and no match, so lookups give -1 instead of
  // failing.
  int fieldCount() const override { return t_.active() ? t_.fieldCount() : 0; }
  void edit() override { t_.edit(); }
  void post() override { t_.post(); }
  void append() override { t_.append(); }
  void cancel() override { t_.cancel(); }

  int fieldIndex(const QString& name) const override {
    return t_.active() ? t_.fieldIndex(name) : -1;
  }
  QString fieldName(int index) const override { return t_.field(index).name; }
  QStringList fieldNames() const override {
    QStringList names;
    for (int i = 0; i < fieldCount(); ++i) names << t_.field(i).name;
    return names;
  }
  int fieldType(int index) const override { return t_.field(index).typeCode(); }
  int fieldLength(int index) const override { return t_.field(index).length(); }
  QString fieldAsString(int index) const override { return t_.asString(index); }
  // The table yields 64-bit values; one outside int, such as 3000000000, raises a DbfError naming
  // the file instead of wrapping.
  int fieldAsInteger(int index) const override {
    const qint64 v = t_.asInteger(index);
    if (v > INT_MAX || v < INT_MIN)
      throw DbfError(t_.file().path(), QStringLiteral("%1 is out of the integer range").arg(v));
    return int(v);
  }
  double fieldAsFloat(int index) const override { return t_.asFloat(index); }
  bool isFieldNull(int index) const override { return t_.isNull(index); }
  void setFieldAsString(int index, const QString& value) override { t_.setString(index, value); }
  void setFieldAsInteger(int index, int value) override { t_.setInteger(index, value); }
  void setFieldAsFloat(int index, double value) override { t_.setFloat(index, value); }
  void setFieldAsDocument(int index, const QString& text) override {
    t_.setBytes(index, EncodeForRichEdit(text));
  }
  void clearField(int index) override { t_.clear(index); }
  int fieldAlignment(int index) const override { return t_.alignment(index); }
  void setFieldAlignment(int index, int alignment) override { t_.setAlignment(index, alignment); }
  void setFilterText(const QString& expression) override { t_.setFilter(expression); }
  // The table setter reports no failure, so true is returned; failures arrive only as exceptions,
  // which TDM::SetFiltered handles.
  bool setFiltered(bool on) override {
    t_.setFiltered(on);
    return true;
  }
  bool isFiltered() const override { return t_.filtered(); }

 private:
  XbaseTable& t_;
};

// Cases the project window shows: records not marked deleted. The header's count includes
// the deleted ones, which would overstate the work of a restructure.
int liveRecordCount(const QString& path) {
  // A file that cannot be opened or has a header shorter than 12 bytes counts as 0 cases.
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray h = f.read(12);
  if (h.size() < 12) return 0;
  const auto* p = reinterpret_cast<const uchar*>(h.constData());
  // xBase header: bytes 4 to 7 hold the little-endian record count, 8 and 9 the header length, 10
  // and 11 the record length.
  const std::uint32_t records = p[4] | (p[5] << 8) | (p[6] << 16) | (std::uint32_t(p[7]) << 24);
  const int headerLength = p[8] | (p[9] << 8);
  const int recordLength = p[10] | (p[11] << 8);
  if (recordLength < 1 || !f.seek(headerLength)) return 0;
  int live = 0;
  // About one megabyte is read at a time: a 4000-byte record gives 262 records a read, and a
  // record above a megabyte still gives one.
  const qint64 perChunk = std::max<qint64>(1, (1 << 20) / recordLength);
  for (std::uint32_t done = 0; done < records;) {
    const qint64 n = std::min<qint64>(perChunk, records - done);
    const QByteArray chunk = f.read(n * recordLength);
    const qint64 got = chunk.size() / recordLength;
    for (qint64 i = 0; i < got; ++i)
      if (chunk.at(i * recordLength) != '*') ++live;
    // A short read means the file ends before the header's count, so only the records actually
    // present are counted.
    if (got < n) break;
    done += std::uint32_t(got);
  }
  return live;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool CaseDataSource::hasValueLabelList(const QString&) const { return false; }

// Sources that can take variables must override this; AddStataVariables calls it on whatever
// source it is given.
void CaseDataSource::addVariables(const std::vector<NewVariable>&, bool, const QString&,
                                  const QStringList&) {
  throw std::runtime_error("This data source cannot take new variables");
}

void setStataDataFactory(CaseDataSourceFactory factory) { stataFactory() = std::move(factory); }

TDM& DM() {
  static TDM module;
  return module;
}

// Table1 counts through its filter by default, and its post and scroll hooks feed the observer
// notices; the adapter is built over the configured Table1.
TDM::TDM() {
  Table1.exclusive = true;
  Table1.filterCounting = XbaseTable::FilterCounting::Respect;
  Table1.afterPost = [this](XbaseTable&) { Table1AfterPost(); };
  Table1.afterScroll = [this](XbaseTable&) { Table1AfterScroll(); };
  Table2.exclusive = true;
  TempTable.exclusive = true;
  tableCases_ = std::make_unique<TableCases>(Table1);
}

TDM::~TDM() { DataModuleDestroy(); }

// A second call does nothing; an initialization error is only shown and the messenger is kept.
void TDM::StartMessenger() {
  if (twAppMessenger1) return;
  twAppMessenger1 = std::make_unique<TtwAppMessenger>();
  twAppMessenger1->Id = 6677;
  twAppMessenger1->Listen = true;
  twAppMessenger1->twInitialize();
  if (!twAppMessenger1->ErrorText().isEmpty())
    interaction().showPlainMessage(twAppMessenger1->ErrorText());
}

// Stata sources are released with every exception swallowed, since this runs from the destructor,
// where a throw would terminate the program.
void TDM::DataModuleDestroy() {
  twAppMessenger1.reset();
  try {
    StataData.reset();
    StataScratch.reset();
  } catch (...) {
  }
}

void TDM::addObserver(Observer observer) { observers_.push_back(std::move(observer)); }

// Observers are called in registration order; one that throws stops the rest.
void TDM::notify(unsigned changes) {
  for (const Observer& o : observers_) o(changes);
}

// --- Date format --------------------------------------------------------------------------

QString BuildAdsDateFormat(const QString& systemFormat, QChar& separator) {
  const QString f = systemFormat.toUpper();
  // Positions are 1-based so a missing letter gives 0. For "dd.MM.yyyy": D=1, M=4, Y=7; M is not
  // after Y and D not after M, so the order is DMY.
  const qsizetype y = f.indexOf(u'Y') + 1, m = f.indexOf(u'M') + 1, d = f.indexOf(u'D') + 1;
  enum { YMD, MDY, DMY } order = m > y ? YMD : (d > m ? MDY : DMY);
  // A dot is accepted only for day-first formats; otherwise, or when the format has no '-', '/' or
  // '.', '/' is used, so "yyyy.MM.dd" gives "YYYY/MM/DD".
  auto fromFormat = [&](bool dotAllowed) {
    if (f.contains(u'-')) return QChar(u'-');
    if (f.contains(u'/')) return QChar(u'/');
    if (dotAllowed && f.contains(u'.')) return QChar(u'.');
    return QChar(u'/');
  };
  // A separator outside the accepted ones would leave the two formats disagreeing: the one
  // derived from the format is used for both.
  separator = fromFormat(order == DMY);
  QString result;
  const QString s(separator);
  switch (order) {
    case YMD:
      result = "YYYY" + s + "MM" + s + "DD";
      break;
    case MDY:
      result = "MM" + s + "DD" + s + "YYYY";
      break;
    case DMY:
      result = "DD" + s + "MM" + s + "YYYY";
      break;
  }
  return result.left(15);
}

QString ProgramShortDateFormat(const QString& startupFormat) {
  QString f = startupFormat;
  // Two-digit years are widened only when no lowercase four-digit year is present: "d/M/yy"
  // becomes "d/M/yyyy".
  if (!f.contains(QLatin1String("yyyy")))
    f.replace(QLatin1String("yy"), QLatin1String("yyyy"), Qt::CaseInsensitive);
  return f;
}

void TDM::f(const QString& startupDateFormat) {
  // An empty argument falls back to the system short date format. A failure while building keeps
  // the previous xBase format and separator.
  const QString startup = startupDateFormat.isEmpty()
                              ? QLocale::system().dateFormat(QLocale::ShortFormat)
                              : startupDateFormat;
  try {
    AdsDateFormat = BuildAdsDateFormat(startup, DateSeparator);
  } catch (...) {
  }
  ShortDateFormat = ProgramShortDateFormat(startup);
  // Every table gets both formats, so dates are parsed and shown alike whichever table reads them.
  for (XbaseTable* t : {&Table1, &Table2, &Table3, &Table4, &TempTable}) {
    t->context().dateFormat = AdsDateFormat;
    t->dateFormat = ShortDateFormat;
  }
}

// --- Dispatch -----------------------------------------------------------------------------

CaseDataSource& TDM::cases() {
  // Backend 2 means Stata and throws when no Stata file is open; any other value uses the case
  // table adapter, even while Table1 is closed.
  if (DataBackend == 2) {
    if (!StataData) throw std::runtime_error("No Stata data file is open");
    return *StataData;
  }
  return *tableCases_;
}

// Throwing here turns an unknown name into an error in every by-name accessor, instead of passing
// -1 on to the source.
int TDM::indexOf(const QString& name) {
  const int i = cases().fieldIndex(name);
  if (i < 0)
    throw std::runtime_error(QStringLiteral("Field '%1' not found").arg(name).toStdString());
  return i;
}

void TDM::FirstRecord() { cases().first(); }
void TDM::NextRecord() { cases().next(); }
void TDM::PriorRecord() { cases().prior(); }
bool TDM::IsEof() { return cases().eof(); }
bool TDM::IsBof() { return cases().bof(); }
int TDM::GetRecordNum() { return cases().recordNumber(); }
void TDM::SkipRecords(int count) { cases().skip(count); }
void TDM::GoToRecord(int recordNumber) { cases().goToRecord(recordNumber); }
int TDM::GetRecordCount() { return cases().recordCount(); }
int TDM::GetFieldCount() { return cases().fieldCount(); }
void TDM::EditRecord() { cases().edit(); }
void TDM::PostRecord() { cases().post(); }
void TDM::AppendRecord() { cases().append(); }
void TDM::CancelRecord() { cases().cancel(); }
int TDM::GetFieldLength(const QString& name) { return cases().fieldLength(indexOf(name)); }
QString TDM::GetFieldAsString(const QString& name) { return cases().fieldAsString(indexOf(name)); }
QString TDM::GetFieldAsStringByIndex(int index) { return cases().fieldAsString(index); }
int TDM::GetFieldAsIntegerByIndex(int index) { return cases().fieldAsInteger(index); }
double TDM::GetFieldAsFloat(const QString& name) { return cases().fieldAsFloat(indexOf(name)); }
double TDM::GetFieldAsFloatByIndex(int index) { return cases().fieldAsFloat(index); }
bool TDM::IsFieldNull(int index) { return cases().isFieldNull(index); }

void TDM::SetFieldAsString(const QString& name, const QString& value) {
  cases().setFieldAsString(indexOf(name), value);
  // Only the Stata path records modification here; case-table writes are noticed through Table1's
  // after-post hook.
  if (DataBackend == 2) StataModified = true;
}
void TDM::SetFieldAsStringByIndex(int index, const QString& value) {
  cases().setFieldAsString(index, value);
  if (DataBackend == 2) StataModified = true;
}
void TDM::SetFieldAsInteger(const QString& name, int value) {
  cases().setFieldAsInteger(indexOf(name), value);
  if (DataBackend == 2) StataModified = true;
}
void TDM::SetFieldAsIntegerByIndex(int index, int value) {
  cases().setFieldAsInteger(index, value);
  if (DataBackend == 2) StataModified = true;
}
void TDM::SetFieldAsFloat(const QString& name, double value) {
  cases().setFieldAsFloat(indexOf(name), value);
  if (DataBackend == 2) StataModified = true;
}
void TDM::SetFieldAsFloatByIndex(int index, double value) {
  cases().setFieldAsFloat(index, value);
  if (DataBackend == 2) StataModified = true;
}
void TDM::SetFieldAsDocument(const QString& name, const QString& text) {
  cases().setFieldAsDocument(indexOf(name), text);
  if (DataBackend == 2) StataModified = true;
}
void TDM::ClearField(const QString& name) {
  // On the Stata backend clearing does nothing and raises no error.
  if (DataBackend == 2) return;
  cases().clearField(indexOf(name));
}
void TDM::ClearFieldByIndex(int index) {
  if (DataBackend == 2) return;
  cases().clearField(index);
}

int TDM::GetFieldType(const QString& name) {
  // One code per type: the by-name report goes through the by-index one.
  const int i = cases().fieldIndex(name);
  // An unknown name gives ftUnknown instead of the exception indexOf would raise.
  return i < 0 ? ftUnknown : cases().fieldType(i);
}
int TDM::GetFieldTypeByIndex(int index) { return cases().fieldType(index); }
QString TDM::GetFieldName(int index) { return cases().fieldName(index); }

int TDM::GetFieldIndex(const QString& name) {
  // Any failure, such as no open Stata file, reads as not found, which FieldExists relies on.
  try {
    return cases().fieldIndex(name);
  } catch (...) {
    return -1;
  }
}

bool TDM::FieldExists(const QString& name) { return GetFieldIndex(name) >= 0; }
void TDM::GetFieldNames(QStringList& names) { names = cases().fieldNames(); }
int TDM::GetFieldAlignment(const QString& name) { return cases().fieldAlignment(indexOf(name)); }
void TDM::SetFieldAlignment(const QString& name, int alignment) {
  cases().setFieldAlignment(indexOf(name), alignment);
}

void TDM::SetFilterText(const QString& expression) {
  try {
    cases().setFilterText(expression);
  } catch (const std::exception&) {
    // A rejected expression is shown to the user and not propagated.
    ShowMessageText(expression);
  }
}

// The flag goes in and out: when switching filtering on fails, filtering is switched off again and
// the flag set to false, so the caller sees the real state.
void TDM::SetFiltered(bool& flag) {
  bool ok = false;
  try {
    ok = cases().setFiltered(flag);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok && flag) {
    try {
      cases().setFiltered(false);
    } catch (...) {
    }
    flag = false;
  }
}

bool TDM::IsFiltered() { return cases().isFiltered(); }

// The Stata source is made once from the factory and reused for later files; each open resets
// StataModified. A throwing open skips the TableOpened notice.
void TDM::OpenDataFile(const QString& path) {
  if (DataBackend == 2) {
    if (!StataData) {
      if (!stataFactory())
        throw std::runtime_error(
            QStringLiteral("%1: Stata data files cannot be opened by this version of the program")
                .arg(path)
                .toStdString());
      StataData = stataFactory()();
    }
    StataData->open(path);
    StataModified = false;
  } else {
    tableCases_->open(path);
  }
  notify(TableOpened);
}

// --- Case table only ----------------------------------------------------------------------

void TDM::DisableDataControls() {
  // Controls are disabled only once here, while EnableDataControls undoes every nested disable, so
  // one enable restores updates at any depth.
  if (!Table1.controlsDisabled()) Table1.disableControls();
  DataSourceAttached = false;
}

void TDM::EnableDataControls() {
  DataSourceAttached = true;
  while (Table1.controlsDisabled()) Table1.enableControls();
  notify(ControlsReattached);
}

// The filter is switched off before closing, then its state and text are put back, also when
// closing throws, so the next opening applies the same filter.
void TDM::CloseDataTable() {
  const QString text = Table1.filter();
  const bool filtered = Table1.filtered();
  auto restore = [&] {
    Table1.setFiltered(filtered);
    try {
      Table1.setFilter(text);  // the table is closed: only kept for the next opening
    } catch (...) {
    }
  };
  try {
    Table1.setFiltered(false);
    Table1.close();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

int TDM::RestructureTable(const QString& fieldsToAdd, const QString& fieldsToDelete,
                          const QString& fieldsToChange) {
  const QString path = Table1.filePath();
  // The live count only picks the progress text: 100000 cases or more warn that the work can be
  // long.
  const int cases = liveRecordCount(path);
  interaction().showProgress(cases >= 100000 ? QStringLiteral("Restructuring (it can be long)")
                                             : QStringLiteral("Restructuring"),
                             false, 0);
  // An open case table holds its file; it is closed as the structure-change order asks.
  if (Table1.active()) CloseDataTable();
  RestructurePlan plan;
  plan.add = parseFieldList(fieldsToAdd, false);
  // Each ';' entry gives the name before its first comma, so "AGE,N,3;SEX" removes AGE and SEX;
  // blank entries are skipped.
  for (const QString& entry : fieldsToDelete.split(u';')) {
    const QString name = entry.section(u',', 0, 0).trimmed();
    if (!name.isEmpty()) plan.remove << name;
  }
  plan.change = parseFieldList(fieldsToChange, true);
  restructureTable(path, plan);
  // Always 0; failures arrive as exceptions from the parsing or from restructureTable.
  return 0;
}

int TDM::GetFilteredRecordCount() {
  // Without a filter, or with a blank one, the plain count is returned; otherwise counting is
  // forced through the filter and the caller's mode restored even on error.
  if (!Table1.filtered() || Table1.filter().trimmed().isEmpty()) return Table1.recordCount();
  // The caller's counting mode is kept, so that GetRecordCount means the same afterwards.
  const auto mode = Table1.filterCounting;
  Table1.filterCounting = XbaseTable::FilterCounting::Respect;
  int n = 0;
  try {
    n = Table1.recordCount();
  } catch (...) {
    Table1.filterCounting = mode;
    throw;
  }
  Table1.filterCounting = mode;
  return n;
}

void TDM::ClearCurrentRecord() {
  // Each field is cleared on its own, so one that refuses does not stop the others.
  for (int i = 0; i < Table1.fieldCount(); ++i) {
    try {
      Table1.clear(i);
    } catch (...) {
    }
  }
}

void TDM::ClearFieldsInAllRecords(const QStringList& fieldNames) {
  std::vector<int> fields;
  // Names are trimmed and blanks skipped; an unknown name throws before any record changes.
  for (const QString& n : fieldNames)
    if (!n.trimmed().isEmpty()) fields.push_back(Table1.fieldIndexOrThrow(n.trimmed()));
  // Every live case, whatever the filter or the order in use.
  std::vector<std::uint32_t> records;
  const DbfTable& file = Table1.file();
  records.reserve(file.recordCount());
  for (std::uint32_t r = 1; r <= file.recordCount(); ++r)
    if (!DbfTable::isDeleted(file.record(r))) records.push_back(r);
  Table1.updateRecords(records, [&](std::uint32_t) {
    for (int f : fields) Table1.clear(f);
  });
}

void TDM::UpdateRecords(const std::vector<int>& records, const std::function<void(int)>& write) {
  // On Stata data each record is edited, written and posted through the dispatch calls; on the
  // case table numbers below 1 are refused before any write, and the batch goes to
  // Table1.updateRecords.
  if (DataBackend == 2) {
    for (int r : records) {
      GoToRecord(r);
      EditRecord();
      write(r);
      PostRecord();
    }
    return;
  }
  std::vector<std::uint32_t> numbers;
  numbers.reserve(records.size());
  for (int r : records) {
    if (r < 1) throw DbfError(Table1.filePath(), QStringLiteral("record %1 does not exist").arg(r));
    numbers.push_back(std::uint32_t(r));
  }
  Table1.updateRecords(numbers, [&](std::uint32_t r) { write(int(r)); });
}

// A random 12-character id goes into R3C_N0 only when that field is blank; a dataset without the
// field, or any error, leaves the record untouched.
void TDM::AssignRecordId(XbaseTable& dataset) {
  try {
    const int i = dataset.fieldIndex(u"R3C_N0");
    if (i >= 0 && dataset.asString(i).trimmed().isEmpty()) dataset.setString(i, RandomId12());
  } catch (...) {
  }
}

// Reads the first field of the given temp-table row as the case number; -1 when the row or field
// cannot be read.
int TDM::TempRecordToCaseNo(int rowNumber) {
  try {
    TempTable.goTo(std::uint32_t(rowNumber));
    return int(TempTable.asInteger(0));
  } catch (...) {
    return -1;
  }
}

QString TDM::OriginalToFieldName(const QString& original) const {
  // Lines are "original<TAB>field" and are searched from the end, so the latest translation wins;
  // an unlisted name maps to itself.
  for (qsizetype i = NameTranslationList.size(); i-- > 0;) {
    const QString& line = NameTranslationList.at(i);
    if (line.section(u'\t', 0, 0) == original) return line.section(u'\t', 1, 1);
  }
  return original;
}

QString TDM::FieldToOriginalName(const QString& fieldName) const {
  for (qsizetype i = NameTranslationList.size(); i-- > 0;) {
    const QString& line = NameTranslationList.at(i);
    if (line.section(u'\t', 1, 1) == fieldName) return line.section(u'\t', 0, 0);
  }
  return fieldName;
}

// Lists the integer, float and currency fields of any xBase file in uppercase, one per CRLF line,
// through Table4; a missing file gives an empty list and a read error a partial one.
QString TDM::GetNumericFieldsOfFile(const QString& filePath) {
  QString result;
  if (!QFileInfo::exists(filePath)) return result;
  try {
    Table4.close();
    const QFileInfo info(filePath);
    Table4.databaseName = info.absolutePath();
    Table4.tableName = info.fileName();
    Table4.readOnly = true;  // looked at only: never written
    Table4.open();
    for (int i = 0; i < Table4.fieldCount(); ++i) {
      const int t = Table4.field(i).typeCode();
      if (t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency)
        result += QStringLiteral("\r\n") + Table4.field(i).name.toUpper();
    }
    Table4.close();
  } catch (...) {
    try {
      Table4.close();
    } catch (...) {
    }
  }
  // Drops the line break the loop puts before the first name.
  qsizetype lead = 0;
  while (lead < result.size() &&
         (result[lead] == u'\r' || result[lead] == u'\n' || result[lead] == u' '))
    ++lead;
  return result.mid(lead);
}

// --- Variable creation --------------------------------------------------------------------

int TDM::AddTargetVariable(const QString& sourceName, QString& targetName, bool askBeforeOverwrite,
                           const QString& fieldDefinition) {
  // Returns 1 for a name that cannot be normalized, 2 when it equals the source, -1 when
  // overwriting is declined, and 0 on success; an existing field is removed and re-added in one
  // restructure.
  if (!NormalizeFieldName(targetName)) {
    ShowMessageText(QStringLiteral("Invalid variable name"));
    return 1;
  }
  if (targetName == sourceName) return 2;
  if (DataBackend == 2)
    throw std::runtime_error("Variables of a Stata data file are added through AddStataVariables");
  const bool exists = Table1.fieldIndex(targetName) >= 0;
  if (exists && askBeforeOverwrite &&
      !AskYesNo(QStringLiteral("Do you want to overwrite ") + targetName))
    return -1;
  const QString path = Table1.filePath();
  DisableDataControls();
  // ReopenDatafile, when set, replaces the plain reopen of the same path.
  auto reopen = [&] {
    if (ReopenDatafile)
      ReopenDatafile();
    else
      OpenDataFile(path);
  };
  try {
    CloseDataTable();
    RestructureTable(targetName + u',' + fieldDefinition, exists ? targetName : QString(),
                     QString());
    reopen();
  } catch (...) {
    // The data stay reachable whatever failed.
    try {
      if (!Table1.active()) reopen();
    } catch (...) {
    }
    EnableDataControls();
    interaction().showProgress(QString(), false, 0);
    throw;
  }
  EnableDataControls();
  interaction().showProgress(QString(), false, 0);
  return 0;
}

int TDM::AddStataVariables(CaseDataSource& stataFile, bool withValueLabels,
                           const QString& labelListName, const QStringList* labels) {
  // Takes "name,type,size;" entries or tab lines "name, type, size, label"; commas in the comma
  // form become tabs, so both split alike.
  QString pending = PendingFieldList();
  // The TAB form has one variable a line and its label may hold ";"; only the comma form
  // ("name,type,size;") ends its entries with ";".
  const bool tabForm = pending.contains(u'\t');
  if (!tabForm) pending.replace(u',', u'\t');
  static const QRegularExpression lineEnds(QStringLiteral("\r\n|\n|\r"));
  static const QRegularExpression entryEnds(QStringLiteral("\r\n|\n|\r|;"));
  std::vector<CaseDataSource::NewVariable> variables;
  for (const QString& line : pending.split(tabForm ? lineEnds : entryEnds)) {
    const QStringList items = line.split(u'\t');
    // Blank entries, such as the empty one after a final ';', are skipped; a missing size reads as
    // 0.
    if (items.value(0).trimmed().isEmpty()) continue;
    CaseDataSource::NewVariable v;
    v.name = items.value(0).trimmed();
    v.type = items.value(1).trimmed();
    v.size = items.value(2).trimmed().toInt();
    v.label = items.value(3);
    variables.push_back(v);
  }
  QString listName;
  QStringList newLabels;
  if (withValueLabels) {
    // A given list name, or no label list at all, is passed on as is; otherwise the labels make a
    // list named after the active model plus "_lbl", or "VarLabel_lbl" without a model.
    if (!labelListName.isEmpty() || !labels) {
      listName = labelListName;
    } else if (!labels->isEmpty()) {
      const QString model = ActiveModelName ? ActiveModelName() : QString();
      listName = model.isEmpty() ? QStringLiteral("VarLabel_lbl") : model + QStringLiteral("_lbl");
      newLabels = *labels;
    }
    // A list named by the caller without labels of its own is an existing list to attach;
    // only a list made here must not take the name of one the file holds.
    if (!newLabels.isEmpty() && stataFile.hasValueLabelList(listName)) {
      // The first free number is appended: with "M_lbl" and "M_lbl1" taken, the list becomes
      // "M_lbl2".
      int n = 1;
      while (stataFile.hasValueLabelList(listName + QString::number(n))) ++n;
      listName += QString::number(n);
    }
  }
  stataFile.addVariables(variables, withValueLabels, listName, newLabels);
  StataModified = true;
  return 0;
}

// --- Event handlers -----------------------------------------------------------------------

void TDM::Table1AfterPost() {
  // A posted case marks the project changed and the results stale before observers are told.
  programState().ProjectModified = true;
  programState().ResultsOutOfDate = true;
  notify(DataPosted);
}

void TDM::Table1AfterScroll() {
  // Notices are throttled: none while controls are disabled, and a scroll within 500 ms of the
  // last notice is dropped.
  if (Table1.controlsDisabled()) return;
  const QDateTime now = QDateTime::currentDateTime();
  if (LastRefreshTime.isValid() && LastRefreshTime.msecsTo(now) <= 500) return;
  LastRefreshTime = now;
  notify(RecordPositionChanged);
}

void TDM::OutTableAfterPost() { programState().ProjectModified = true; }
void TDM::MiscTableAfterPost() { programState().ProjectModified = true; }
void TDM::LogTableAfterPost() { programState().ProjectModified = true; }
void TDM::MMTableAfterPost() { programState().ProjectModified = true; }

// --- Helpers of the shell that the data module needs ---------------------------------------

QByteArray EncodeForRichEdit(const QString& text) {
  // Pure ASCII text is stored as single bytes; any character from 128 up makes the whole text
  // UTF-8 behind a byte order mark.
  bool ascii = true;
  for (QChar c : text)
    if (c.unicode() >= 128) {
      ascii = false;
      break;
    }
  if (ascii) return text.toLatin1();
  // The document reader decodes this form exactly, so no padding retries are needed.
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString RandomId12() {
  static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  QString id(12, Qt::Uninitialized);
  // Each of the 12 characters is drawn from the 62 digits and letters by the system generator.
  for (int i = 0; i < 12; ++i)
    id[i] = QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
  return id;
}

bool NormalizeFieldName(QString& name) {
  const auto isDigitOrCapital = [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
  };
  // Cut to 10 characters first, then leading characters other than capitals and digits are
  // dropped, the rest become '_', and trailing '_' are chopped; "ab-Cd" gives "C_" then "C". Valid
  // only when it starts with a capital, so "1AB" fails.
  name = name.left(10);
  while (name.size() > 1 && !isDigitOrCapital(name[0])) name.remove(0, 1);
  for (qsizetype i = 1; i < name.size(); ++i)
    if (!isDigitOrCapital(name[i])) name[i] = u'_';
  while (name.endsWith(u'_')) name.chop(1);
  return !name.isEmpty() && name.size() <= 10 && name[0] >= u'A' && name[0] <= u'Z';
}

bool IsImageField(XbaseTable& table, const QString& fieldName) {
  try {
    const int index = table.fieldIndexOrThrow(fieldName);
    // Only blob fields qualify. NbDec 10 answers yes at once; 0 or 2 lead to checking the bytes
    // for "IMG=" and storing 10 or 1; any other value answers no.
    if (table.field(index).typeCode() != ftBlob) return false;
    VariableInfo* info = FindVariableInfo(fieldName);
    const int kind = info ? info->NbDec : 0;
    if (kind == 10) return true;
    if (kind == 0 || kind == 2) {
      const bool image = table.asBytes(index).startsWith("IMG=");
      if (info) info->NbDec = image ? 10 : 1;
      return image;
    }
    return false;
  } catch (...) {
    return false;
  }
}

void LoadPictureFile(QImage& image, const QString& filePath) {
  image = QImage();
  // The format comes from extension text anywhere in the path; other names leave it empty for the
  // reader to detect. A failed read leaves a null image, and a success is converted to RGB888.
  const QString upper = filePath.toUpper();
  QByteArray format;
  if (upper.contains(QLatin1String(".JP")))
    format = "JPEG";
  else if (upper.contains(QLatin1String(".GIF")))
    format = "GIF";
  else if (upper.contains(QLatin1String(".PNG")))
    format = "PNG";  // read directly: no import library is needed for it
  QImageReader reader(filePath, format);
  const QImage loaded = reader.read();
  if (!loaded.isNull()) image = loaded.convertToFormat(QImage::Format_RGB888);
}

}  // namespace vx
