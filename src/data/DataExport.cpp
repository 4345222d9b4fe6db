/*
 * Writes the project's cases to other formats: comma or tab delimited text, Stata files, xBase
 * tables and a copy of the project as a package, with spreadsheets left to a settable writer.
 * ExportBtnClick asks for a file name, ExportTargetFor turns its extension or the chosen filter
 * entry into an ExportKind, and the matching writer runs. The writers share exportedColumns, which
 * leaves out the record id, and forEachCase, which walks the cases the filter passes with the data
 * controls disabled and a throttled progress display. The file also saves the project as a package
 * from the work folder and hands the case table to the external statistics program, reopening it
 * afterwards.
 */
#include "data/DataExport.h"

#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <charconv>
#include <cmath>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/StataObj2.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "platform/IniFile.h"
#include "platform/XbaseTable.h"
#include "services/DocumentText.h"
#include "services/ExternalPrograms.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/MissingValues.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/TextRanges.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// One entry of the export chooser: its filter text, and the extension added when the chosen name
// has none.
struct Entry {
  int index;
  const char* text;
  const char* extension;
};
// Indexes 1 to 9. ExportFilter drops 3 and 4 when no spreadsheet writer is set, so a position in
// the chooser is mapped back to an index through the list that ExportFilter fills.
const Entry kEntries[] = {{1, "Verbolex/Haldemir project (*.tprj)|*.tprj", ".tprj"},
                          {2, "xBase (*.DBF)|*.DBF", ".DBF"},
                          {3, "Excel 93-2003 (*.xls)|*.xls", ".XLS"},
                          {4, "Excel 2007 (*.xlsx)|*.xlsx", ".XLSX"},
                          {5, "Comma delimited (*.csv)|*.csv", ".CSV"},
                          {6, "Tab delimited (*.tab)|*.tab", ".TAB"},
                          {7, "Stata 8 (*.dta)|*.dta", ".DTA"},
                          {8, "Stata 13 (*.dta)|*.dta", ".DTA"},
                          {9, "Stata 14 to 19 (*.dta)|*.dta", ".DTA"}};

bool isRecordId(const QString& name) {
  return name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0;
}

// The exported variables: every field of the variable list but the record id.
struct Column {
  int list;   // position in the variable list
  int field;  // field index in the data module
  QString name;
  int type;
};

// Each column keeps its position in the variable list, so labels and decimals are read from there.
// A variable with no field in the data module is skipped.
std::vector<Column> exportedColumns() {
  std::vector<Column> columns;
  TDM& dm = DM();
  const VariableList& list = variableList();
  for (int i = 0; i < list.size(); ++i) {
    const QString& name = list[i].Name;
    if (isRecordId(name)) continue;
    const int field = dm.GetFieldIndex(name);
    if (field < 0) continue;
    columns.push_back({i, field, name, dm.GetFieldTypeByIndex(field)});
  }
  return columns;
}

// Currency, BCD and large integers count as integers here, so Stata receives them as long integers
// rounded to whole numbers.
bool isIntegerType(int t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftCurrency || t == ftBCD ||
         t == ftBytes || t == ftAutoInc || t == ftLargeint;
}
bool isTextType(int t) { return t == ftString || t == ftWideString; }

// Progress "Exporting" at most about every 0.35 s.
class ExportProgress {
 public:
  // The total is at least 1, so the percentage never divides by zero.
  explicit ExportProgress(int total) : total_(std::max(1, total)) { timer_.start(); }
  void step(int done) {
    // The first case always updates the display. After that there is at most one update per 350
    // ms, and each update also lets events run, so a stop request can be noticed.
    if (timer_.isValid() && timer_.elapsed() < 350 && done > 1) return;
    timer_.restart();
    interaction().showProgress(QStringLiteral("Exporting"), true, 100.0 * done / total_);
    interaction().processEvents();
  }
  // Hides the progress display, also when an exception unwinds.
  ~ExportProgress() { interaction().showProgress(QString(), false, 0); }

 private:
  int total_;
  QElapsedTimer timer_;
};

// Walks the cases passing the filter with the data controls detached; the controls come back
// and the cursor returns to the first case whatever happens.
template <class F>
int forEachCase(F&& visit) {
  TDM& dm = DM();
  dm.DisableDataControls();
  int done = 0;
  try {
    // With backend 1 the total is the filtered count; otherwise it is all records, which only
    // scales the percentage.
    ExportProgress progress(dm.DataBackend == 1 ? dm.GetFilteredRecordCount()
                                                : dm.GetRecordCount());
    // A stop request ends the walk early, and the returned count is the number of cases visited so
    // far.
    for (dm.FirstRecord(); !dm.IsEof() && !StopRequested(); dm.NextRecord()) {
      visit();
      progress.step(++done);
    }
  } catch (...) {
    dm.EnableDataControls();
    throw;
  }
  dm.EnableDataControls();
  // A failure to return to the first case is ignored, so it does not turn a finished export into
  // an error.
  try {
    dm.FirstRecord();
  } catch (...) {
  }
  return done;
}

QString documentText(const Column& c) {
  TDM& dm = DM();
  // Image fields of the case table are exported as empty text.
  if (dm.DataBackend == 1 && IsImageField(dm.Table1, c.name)) return {};
  QString text = DocumentToPlainText(dm.GetFieldAsStringByIndex(c.field));
  RemoveBracketedText(text);
  // Carriage returns are dropped and tabs and line feeds become spaces, so a document stays in one
  // cell.
  text.remove(u'\r');
  text.replace(u'\t', u' ');
  text.replace(u'\n', u' ');
  return text.trimmed();
}

QString delimitedText(const Column& c, bool fixedDecimals) {
  TDM& dm = DM();
  const VariableInfo& info = variableList()[c.list];
  switch (c.type) {
    // Each memo line, including the last, gets a trailing space once its carriage returns are
    // removed: "a\r\nb" becomes "a b ".
    case ftMemo: {
      QString joined;
      for (const QString& line : dm.GetFieldAsStringByIndex(c.field).split(u'\n'))
        joined += QString(line).remove(u'\r') + u' ';
      return joined;
    }
    case ftBlob:
      return documentText(c);
    case ftFloat: {
      if (dm.IsFieldNull(c.field)) return {};
      const double v = dm.GetFieldAsFloatByIndex(c.field);
      // The system missing value and NaN give an empty cell.
      if (v == SystemMissingValue || std::isnan(v)) return {};
      // With fixedDecimals the text comes from FormatValueText; without it the variable's NbDec is
      // used, so 2.5 with NbDec 2 gives "2.50".
      return fixedDecimals ? FormatValueText(v) : QString::number(v, 'f', info.NbDec);
    }
    default:
      break;
  }
  // An integer that does not parse, or that equals the missing code, gives an empty cell. Labelled
  // values give their label. Booleans that do not parse keep their field text.
  if (isIntegerType(c.type) || c.type == ftBoolean) {
    if (dm.IsFieldNull(c.field)) return {};
    const QString text = dm.GetFieldAsStringByIndex(c.field).trimmed();
    const auto v = ParseValueText(text);
    if (c.type != ftBoolean && (!v || *v == IntegerMissingCode)) return {};
    if (v && VarHasLabels(c.list)) return FormatVariableValue(c.list, *v);
    return text;
  }
  // Dates and date-times keep their time: the field's own text.
  return dm.GetFieldAsStringByIndex(c.field);
}

// 24 characters hold any signed 64-bit number (at most 20). to_chars ignores the locale.
void appendInteger(QString& out, qint64 value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(QLatin1String(digits, end - digits));
}

// FormatValueText into `out`; whole numbers need no string of their own.
void appendValueText(QString& out, double value) {
  // Zero and whole numbers below 1e15 in magnitude are written as plain digits (42.0 gives "42");
  // anything else, such as 2.5, goes through FormatValueText.
  if (value == 0) {
    out += u'0';
  } else if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    appendInteger(out, qint64(value));
  } else {
    out += FormatValueText(value);
  }
}

// Embedded quotes are doubled: He said "hi" becomes "He said ""hi""".
void appendQuoted(QString& out, QStringView text) {
  out += u'"';
  if (!text.contains(u'"')) {
    out += text;
  } else {
    for (const QChar ch : text) {
      if (ch == u'"') out += u'"';
      out += ch;
    }
  }
  out += u'"';
}

void writeOrThrow(QSaveFile& out, const QByteArray& bytes) {
  if (out.write(bytes) != bytes.size())
    throw std::runtime_error(QStringLiteral("%1 cannot be written (%2)")
                                 .arg(out.fileName(), out.errorString())
                                 .toStdString());
}

}  // namespace

// Joins the "text|pattern" pairs with '|'. When entries is given, it receives the kEntries index
// of each shown entry, in order.
QString ExportFilter(QList<int>* entries) {
  QStringList parts;
  for (const Entry& e : kEntries) {
    if ((e.index == 3 || e.index == 4) && !ExportDataToSpreadsheet()) continue;
    parts << QString::fromLatin1(e.text);
    if (entries) entries->append(e.index);
  }
  return parts.join(u'|');
}

ExportTarget ExportTargetFor(const QString& chosen, int filterEntry) {
  ExportTarget t;
  QString name = chosen;
  const QFileInfo info(chosen);
  // The extension counts only when the file name itself contains a dot; a dot in a folder name is
  // ignored.
  QString ext = info.fileName().contains(u'.') ? u'.' + info.suffix().toUpper() : QString();
  if (ext.isEmpty()) {
    const Entry* e = nullptr;
    for (const Entry& x : kEntries)
      if (x.index == filterEntry) e = &x;
    // A name without an extension takes the chosen entry's extension, or .DBF when no entry fits.
    // It is appended in lower case, so "cases" with entry 5 becomes "cases.csv".
    ext = e ? QString::fromLatin1(e->extension) : QStringLiteral(".DBF");
    name += ext == u".tprj" ? ext : ext.toLower();
    ext = ext.toUpper();
  }
  t.fileName = name;
  if (ext == u".TAB" || ext == u".TSV") {
    t.kind = ExportKind::Delimited;
    t.delimitedKind = 1;
  } else if (ext == u".CSV") {
    t.kind = ExportKind::Delimited;
    t.delimitedKind = 0;
  } else if (ext == u".DTA") {
    t.kind = ExportKind::Stata;
    // The Stata version comes only from the filter entry. A typed ".dta" name with any entry other
    // than 7 to 9 becomes Unknown and is reported.
    t.stataVersion = filterEntry == 7 ? 8 : filterEntry == 8 ? 13 : filterEntry == 9 ? 14 : 0;
    if (t.stataVersion == 0) t.kind = ExportKind::Unknown;
  } else if (ext == u".XLS" || ext == u".XLSX") {
    t.kind = ExportKind::Spreadsheet;
  } else if (ext == u".DBF" || ext == u".DB") {
    t.kind = ExportKind::Dbf;
  } else if (ext == u".TPRJ") {
    t.kind = ExportKind::ProjectCopy;
  }
  return t;
}

int WriteDataAsDelimitedText(const QString& fileName, int kind, bool fixedDecimals) {
  TDM& dm = DM();
  // Kind 0 uses commas; every other kind uses tabs.
  const QChar sep = kind == 0 ? u',' : u'\t';
  const std::vector<Column> columns = exportedColumns();
  QSaveFile out(fileName);
  if (!out.open(QIODevice::WriteOnly))
    throw std::runtime_error(
        QStringLiteral("%1 cannot be written (%2)").arg(fileName, out.errorString()).toStdString());
  QStringList header;
  for (const Column& c : columns) header << c.name;
  // A UTF-8 byte-order mark, then the header of variable names, ending in CRLF.
  writeOrThrow(out, "\xEF\xBB\xBF" + header.join(sep).toUtf8() + "\r\n");

  // What each column needs, settled once rather than for every case.
  enum class Cell { Generic, Integer, Float };
  struct Plan {
    const Column* column;
    Cell cell;
    bool alwaysQuoted;
    bool labelled;
    int decimals;
  };
  std::vector<Plan> plans;
  for (const Column& c : columns) {
    Cell cell = Cell::Generic;
    if (c.type == ftFloat) {
      cell = Cell::Float;
    } else if (dm.DataBackend == 1 && (c.type == ftInteger || c.type == ftAutoInc)) {
      // Only a binary integer field reads back its own digits; a numeric one goes the long way.
      const DbfKind k = dm.Table1.field(c.field).kind;
      if (k == DbfKind::Integer || k == DbfKind::AutoInc) cell = Cell::Integer;
    }
    const bool isText = isTextType(c.type) || c.type == ftBlob || c.type == ftMemo;
    // Text, memo and blob cells are always quoted for kinds 0 and 2; other columns are quoted only
    // when needed.
    plans.push_back({&c, cell, isText && (kind == 0 || kind == 2), VarHasLabels(c.list),
                     variableList()[c.list].NbDec});
  }

  // Rows gather in one text that goes out as UTF-8 every few ten thousand characters; a row
  // is never split, so the encoding is the one of each row alone.
  QString rows;
  // The buffer reserves 64K characters and is flushed once it reaches 32K, so it rarely grows.
  rows.reserve(1 << 16);
  auto flush = [&] {
    writeOrThrow(out, rows.toUtf8());
    rows.truncate(0);
  };
  const int cases = forEachCase([&] {
    bool firstCell = true;
    for (const Plan& p : plans) {
      if (!firstCell) rows += sep;
      firstCell = false;
      const Column& c = *p.column;
      if (p.cell == Cell::Integer) {
        // A null cell or the missing code leaves the cell empty; its separator is already written.
        if (dm.IsFieldNull(c.field)) continue;
        const double v = dm.GetFieldAsFloatByIndex(c.field);
        if (v == IntegerMissingCode) continue;
        // Labelled integers fall through to the label lookup below.
        if (!p.labelled) {
          appendInteger(rows, qint64(v));
          continue;
        }
      } else if (p.cell == Cell::Float) {
        if (dm.IsFieldNull(c.field)) continue;
        const double v = dm.GetFieldAsFloatByIndex(c.field);
        if (v == SystemMissingValue || std::isnan(v)) continue;
        // Neither form holds a separator, a quote or a line break.
        if (fixedDecimals)
          appendValueText(rows, v);
        else
          rows += QString::number(v, 'f', p.decimals);
        continue;
      }
      QString text = p.cell == Cell::Integer
                         ? FormatVariableValue(c.list, dm.GetFieldAsFloatByIndex(c.field))
                         : delimitedText(c, fixedDecimals);
      if (p.alwaysQuoted) {
        appendQuoted(rows, text);
        continue;
      }
      // Without quotes a separator or line break inside a text would start a new cell.
      text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
      // In comma files, unquoted text that contains a comma is quoted after all.
      if (kind == 0 && text.contains(u','))
        appendQuoted(rows, text);
      else
        rows += text;
    }
    rows += QLatin1String("\r\n");
    if (rows.size() >= (1 << 15)) flush();
  });
  // The final flush writes the remaining rows. Only commit replaces the target; a throw before it
  // leaves the earlier file in place, because an uncommitted QSaveFile is discarded.
  flush();
  if (!out.commit())
    throw std::runtime_error(
        QStringLiteral("%1 cannot be written (%2)").arg(fileName, out.errorString()).toStdString());
  return cases;
}

int ExportDataToStata(const QString& fileName, int version) {
  TDM& dm = DM();
  const std::vector<Column> all = exportedColumns();
  std::vector<Column> columns;
  TStataObj w;
  w.CreateStataFile(fileName, version);
  for (const Column& c : all) {
    const VariableInfo& info = variableList()[c.list];
    // The field length is at least 1 for every string width.
    const int width = std::max(1, dm.GetFieldLength(c.name));
    if (isTextType(c.type))
      w.AddVariable(c.name, info.ShortDesc, vtString,
                    version >= 14 ? std::min(2045, width * 3) : width);
    else if (isIntegerType(c.type))
      w.AddVariable(c.name, info.ShortDesc, vtLongInt, 0);
    else if (c.type == ftBoolean)
      w.AddVariable(c.name, info.ShortDesc, vtbyte, 0);
    else if (c.type == ftFloat)
      w.AddVariable(c.name, info.ShortDesc, vtDouble, info.NbDec);
    else if (c.type == ftDate)
      w.AddVariable(c.name, info.ShortDesc, vtDate, 0);
    else if (c.type == ftDateTime)
      w.AddVariable(c.name, info.ShortDesc, vtDateTime);
    else if (c.type == ftBlob && version >= 13)
      w.AddVariable(c.name, info.ShortDesc, vtStringL);
    else if (c.type == ftBlob)
      w.AddVariable(c.name, info.ShortDesc, vtString, 244);
    else
      continue;
    columns.push_back(c);
    // Numeric columns with labels get a label list named "<variable>_Label". Values are rounded to
    // 32-bit integers, so 2.6 is labelled as 3.
    if (!info.ValueLabels.empty() && (isIntegerType(c.type) || c.type == ftFloat)) {
      const QString list = w.varList.back().vname + QStringLiteral("_Label");
      for (const ValueLabel& l : info.ValueLabels.entries())
        w.AddLabel(list, qint32(std::llround(l.value)), l.label);
      w.AssociateLabelList(w.varList.back().vname, list);
    }
  }
  w.StoreHeader(0);
  const int cases = forEachCase([&] {
    w.Append();
    for (size_t i = 0; i < columns.size(); ++i) {
      const Column& c = columns[i];
      const int v = int(i);
      // A null field gets no Save call.
      if (dm.IsFieldNull(c.field)) continue;
      const TVarInfo& var = w.varList[i];
      if (c.type == ftBlob) {
        w.SaveAsString(v, documentText(c));
      } else if (var.VarType == vtString) {
        w.SaveAsString(v, dm.GetFieldAsStringByIndex(c.field));
      } else if (var.VarType == vtDate || var.VarType == vtDateTime) {
        w.SaveAsDate(v, dm.GetFieldAsFloatByIndex(c.field));
      } else if (var.VarType == vtDouble) {
        const double x = dm.GetFieldAsFloatByIndex(c.field);
        if (x != SystemMissingValue) w.SaveAsDouble(v, x);
      } else {
        const double x = dm.GetFieldAsFloatByIndex(c.field);
        // The missing code, and magnitudes of 4e9 or more, are not saved.
        if (x != IntegerMissingCode && std::fabs(x) < 4e9)
          w.SaveAsInteger(v, std::llround(x));  // a value out of range stays missing
      }
    }
    w.Post(true);
  });
  // Both calls run only after a complete walk; an exception skips them.
  w.FinalizeStataFile(true);
  w.CloseStataFile();
  return cases;
}

// Copies the field definitions of the case table, except the record id, into a new xBase table,
// and then copies the values of every case the filter passes.
int ExportDataToDbf(const QString& fileName) {
  TDM& dm = DM();
  if (dm.DataBackend != 1 || !dm.Table1.active())
    throw std::runtime_error("Only a project's case table can be exported as an xBase table");
  XbaseTable& source = dm.Table1;
  std::vector<DbfFieldSpec> specs;
  std::vector<int> fields;
  for (int i = 0; i < source.fieldCount(); ++i) {
    if (isRecordId(source.field(i).name)) continue;
    specs.push_back(source.field(i).spec());
    fields.push_back(i);
  }
  // Written beside the target and renamed over it, so a failure leaves no half table.
  const QFileInfo target(fileName);
  // The temporary name carries a millisecond stamp and lies in the target's folder, so the final
  // step is a rename within one folder.
  const QString temp = target.absolutePath() + QStringLiteral("/~export_") +
                       QString::number(QDateTime::currentMSecsSinceEpoch()) +
                       QStringLiteral(".dbf");
  DbfTable::create(temp, specs);
  int cases = 0;
  {
    XbaseTable out;
    out.tableName = temp;
    out.exclusive = true;
    out.open();
    try {
      cases = forEachCase([&] {
        out.append();
        for (size_t k = 0; k < fields.size(); ++k) out.setValue(int(k), source.value(fields[k]));
        out.post();
      });
    } catch (...) {
      // On failure the temporary table and its companion files are deleted before the error goes
      // on.
      out.close();
      DeleteCompanionFiles(temp, false);
      throw;
    }
    out.close();
  }
  const QString memoTemp = ChangeFileExt(temp, ".fpt");
  // The memo file's extension follows the case of the target's suffix: "out.dbf" gives ".fpt", and
  // "OUT.DBF" gives ".FPT".
  const QString memoTarget =
      ChangeFileExt(fileName, target.suffix() == target.suffix().toLower() ? ".fpt" : ".FPT");
  // The old target and its companions go first, because QFile::rename does not overwrite an
  // existing file.
  DeleteCompanionFiles(fileName, false);
  if (!QFile::rename(temp, fileName) ||
      (QFile::exists(memoTemp) && !QFile::rename(memoTemp, memoTarget))) {
    DeleteCompanionFiles(temp, false);
    throw std::runtime_error(QStringLiteral("%1 cannot be written").arg(fileName).toStdString());
  }
  return cases;
}

// A declined close of the report program returns false without copying. Otherwise the whole case
// table, including the record id, and its listed companion files are rebuilt as HLDProj in the
// work folder's HLD_Temp, which SaveNewDatafile then packs.
bool CopyProjectFilesTo(const QString& packageName) {
  TDM& dm = DM();
  ProjectPackageHooks& hooks = projectPackageHooks();
  if (hooks.AskCloseReportProgram && !hooks.AskCloseReportProgram()) return false;
  if (dm.DataBackend != 1 || !dm.Table1.active())
    throw std::runtime_error("Only a project's case table can be copied into a package");
  const QString folder = programFolders().WorkFolder + QStringLiteral("HLD_Temp/");
  QDir().mkpath(folder);
  const QString table = folder + QStringLiteral("HLDProj.DBF");
  DeleteCompanionFiles(table, false);
  XbaseTable& source = dm.Table1;
  std::vector<DbfFieldSpec> specs;
  for (int i = 0; i < source.fieldCount(); ++i) specs.push_back(source.field(i).spec());
  DbfTable::create(table, specs);
  const QString data = projectState().DataFileName;
  for (const char* ext : {".STR", ".VLB", ".SET", ".OPT", ".VPJ", ".QRY", ".QCB"}) {
    const QString from = ChangeFileExt(data, QString::fromLatin1(ext));
    if (QFile::exists(from)) CopyFileReplace(from, ChangeFileExt(table, QString::fromLatin1(ext)));
  }
  dm.DisableDataControls();
  const std::uint32_t position = source.recNo();
  try {
    XbaseTable out;
    out.tableName = table;
    out.exclusive = true;
    out.open();
    ExportProgress progress(source.physicalRecordCount());
    // Every case: the case table itself, not the filtered cursor.
    int done = 0;
    // Record numbers run from 1 to the physical count, ignoring the filter.
    for (std::uint32_t r = 1; r <= std::uint32_t(source.physicalRecordCount()); ++r) {
      source.goTo(r);
      out.append();
      for (int i = 0; i < source.fieldCount(); ++i) out.setValue(i, source.value(i));
      out.post();
      progress.step(++done);
    }
    out.close();
  } catch (...) {
    dm.EnableDataControls();
    throw;
  }
  // Returns to the remembered record; 0 means there was none.
  if (position > 0) source.goTo(position);
  const bool saved = SaveNewDatafile(folder, packageName);
  dm.EnableDataControls();
  return saved;
}

// Empty until set; while it is empty, ExportFilter hides the spreadsheet entries.
std::function<void(const QString&)>& ExportDataToSpreadsheet() {
  static std::function<void(const QString&)> writer;
  return writer;
}

std::function<void(const QString&)>& OpenExportedFile() {
  // By default the file opens in the program the desktop associates with it.
  static std::function<void(const QString&)> open = [](const QString& fileName) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
  };
  return open;
}

// Asks for a package name when none is given and adds ".tprj" when it has no suffix. The data
// table and supplementary store are closed, each "vxproj" file in the project's folder is moved
// into the work folder as "HLDProj." with its suffix in lower case, the table is reopened there,
// and the project is saved as the package.
bool SaveExplorerFile(const QString& packageName) {
  QString package = packageName;
  if (package.isEmpty())
    package = interaction().chooseSaveFile(QStringLiteral("Save project"),
                                           QFileInfo(projectState().DataFileName).absolutePath(),
                                           QStringLiteral("Project (*.tprj)|*.tprj"));
  if (package.isEmpty()) return false;
  if (QFileInfo(package).suffix().isEmpty()) package += QStringLiteral(".tprj");
  TDM& dm = DM();
  const QDir from = QFileInfo(projectState().DataFileName).absoluteDir();
  // The package is made from the work folder's member files.
  const QDir work(programFolders().WorkFolder);
  dm.CloseDataTable();
  reportStores().CloseSupStore();
  for (const QString& name : from.entryList(QDir::Files)) {
    const QFileInfo info(name);
    if (info.completeBaseName().compare(QLatin1String("vxproj"), Qt::CaseInsensitive) != 0)
      continue;
    const QString target = QStringLiteral("HLDProj.") + info.suffix().toLower();
    // A member of an earlier project gives way.
    for (const QString& old : work.entryList(QDir::Files))
      if (old.compare(target, Qt::CaseInsensitive) == 0) QFile::remove(work.filePath(old));
    // A failed move throws with the data table still closed; files moved before it stay in the
    // work folder.
    if (!QFile::rename(from.filePath(name), work.filePath(target)))
      throw std::runtime_error(
          QStringLiteral("%1 cannot be moved").arg(from.filePath(name)).toStdString());
  }
  projectState().DataFileName = work.filePath(QStringLiteral("HLDProj.dbf"));
  dm.OpenDataFile(projectState().DataFileName);
  projectState().ProjectFileName = QFileInfo(package).absoluteFilePath();
  // A new package starts with today's backup date and no running time.
  packageState().LastBackup = QDate::currentDate();
  packageState().RunningTime = 0;
  return SaveDataFile(projectState().ProjectFileName, true);
}

void ExportBtnClick() {
  TDM& dm = DM();
  if (!ProjectIsOpen()) return;
  const bool filtered = dm.IsFiltered();
  if (filtered &&
      !AskYesNo(QStringLiteral(
          "The exported data will only contain currently filtered cases. Do you wish to proceed?")))
    return;
  // The current record is remembered and restored after the export.
  const int current = dm.GetRecordNum();
  QList<int> entries;
  const QString filter = ExportFilter(&entries);
  int shown = 0;
  const QString chosen = interaction().chooseSaveFileEntry(
      QStringLiteral("Export Data"), QFileInfo(projectState().ProjectFileName).absolutePath(),
      filter, shown);
  if (chosen.isEmpty()) return;
  // shown is a 1-based position among the entries displayed. Without a spreadsheet writer,
  // position 3 maps to entries[2], which is 5 (CSV). An out-of-range position gives 0, and a name
  // without an extension then gets .DBF.
  const int entry = shown >= 1 && shown <= entries.size() ? entries[shown - 1] : 0;
  const ExportTarget target = ExportTargetFor(chosen, entry);
  interaction().setBusyCursor(true);
  bool written = false;
  try {
    switch (target.kind) {
      case ExportKind::Delimited:
        WriteDataAsDelimitedText(target.fileName, target.delimitedKind, false);
        written = true;
        break;
      case ExportKind::Stata:
        ExportDataToStata(target.fileName, target.stataVersion);
        written = true;
        break;
      case ExportKind::Spreadsheet:
        if (ExportDataToSpreadsheet()) {
          ExportDataToSpreadsheet()(target.fileName);
          written = true;
        } else {
          ShowErrorMessage(QStringLiteral("File extension unknown!"));
        }
        break;
      case ExportKind::Dbf:
        ExportDataToDbf(target.fileName);
        written = true;
        break;
      case ExportKind::ProjectCopy:
        // A project copy does not set written, so no offer to open it follows.
        CopyProjectFilesTo(target.fileName);
        break;
      case ExportKind::Unknown:
        ShowErrorMessage(QStringLiteral("File extension unknown!"));
        break;
    }
  } catch (const std::exception& e) {
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    written = false;
  }
  interaction().setBusyCursor(false);
  // Only spreadsheet and Stata files are offered for opening, and only when the open hook is set.
  if (written && (target.kind == ExportKind::Spreadsheet || target.kind == ExportKind::Stata) &&
      AskYesNo(QStringLiteral("Do you want to open the file?")) && OpenExportedFile())
    OpenExportedFile()(target.fileName);
  try {
    // Returning to the record is best effort; failures are ignored.
    if (current > 0) dm.GoToRecord(current);
  } catch (...) {
  }
  dm.EnableDataControls();
}

QString StatisticsProgram() {
  const QDir folder(programFolders().ProgramFolder);
  // Looks in the program folder for an executable named "Vududoza" or "Vududoza.exe", ignoring
  // case; an empty result means it was not found.
  for (const QString& name : folder.entryList(QDir::Files | QDir::Executable))
    if (name.compare(QLatin1String("Vududoza.exe"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Vududoza"), Qt::CaseInsensitive) == 0)
      return folder.absoluteFilePath(name);
  return {};
}

void RunKolpandBtnClick() {
  TDM& dm = DM();
  if (!ProjectIsOpen()) return;
  // The hand-over gives all data away: it needs the right to export.
  if (!UserHasRight(17)) {
    ShowErrorMessage(QStringLiteral("You do not have the right to export the data."));
    return;
  }
  const QString program = StatisticsProgram();
  if (program.isEmpty()) {
    ShowMessageText(QStringLiteral("The statistics program is not installed."));
    return;
  }
  const QString table = dm.Table1.filePath();
  // The case table is closed before the other program runs with its path.
  dm.CloseDataTable();
  ProgramRunResult result;
  const bool ran =
      RunProgram(program, {table}, programFolders().ProgramFolder, true, false, true, &result);
  // If the table still exists, the options file decides what happens. A different public file name
  // reopens the whole project; otherwise the table alone is reopened, and a Modified flag marks
  // the project as modified.
  if (QFile::exists(table)) {
    const TIniFile options(OptionsFileName());
    const QString publicName = options.ReadString("OPTIONS", "Public File Name", QString());
    const bool modified = options.ReadBool("OPTIONS", "Modified", false);
    if (!publicName.isEmpty() && publicName != projectState().ProjectFileName) {
      OpenTheFile(projectState().ProjectFileName, false);
      return;
    }
    if (dm.ReopenDatafile)
      dm.ReopenDatafile();
    else
      dm.OpenDataFile(table);
    if (modified) programState().ProjectModified = true;
  }
  // An error is shown only when the run failed and returned an error text; if the table is gone,
  // the data stays closed.
  if (!ran && !result.error.isEmpty()) ShowErrorMessage(result.error);
}

}  // namespace vx
