/*
 * Imports an SPSS .sav file into a new table plus value label and variable list files. A
 * magic-string check comes first; then the readstat parser calls the handlers below, which record
 * the case count, gather columns and label sets into a SavReader, and write each case field by
 * field into a table made at the first value. After the parse the case count is checked and the
 * variable list is written from the gathered columns. On any failure the partly written table is
 * deleted.
 */
#include "import/SpssImport.h"

#include <readstat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <memory>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "import/StataImport.h"
#include "platform/XbaseTable.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// SPSS counts seconds from 14 October 1582; the tables count days from 30 December 1899.
constexpr double kSpssEpochDays = 115859.0;

// Per-variable state, filled by onVariable and adjusted by makeTable; an empty type means a text
// field of the project's string type and the given width.
struct SavColumn {
  QString name;
  QString label;
  QString type;  // field type: text, "T", "I", "B", "D" or "Z"
  int width = 0;
  QString labelSet;
  QStringList missingTexts;  // a string variable's user-missing values, without trailing blanks
  // A labelled string variable becomes a coded one: value text -> code, labels by code.
  bool coded = false;
  QHash<QString, int> codeOf;
  std::vector<std::pair<int, QString>> codeLabels;
  // Codes are handed out from 1 in the order texts are first seen, each with its own text as label
  // until makeTable replaces it: labels for "m" and "f" give codes 1 and 2, and a later unlabelled
  // "x" gets 3 with label "x".
  int codeFor(const QString& text) {
    const auto found = codeOf.constFind(text);
    if (found != codeOf.constEnd()) return *found;
    const int code = int(codeOf.size()) + 1;
    codeOf.insert(text, code);
    codeLabels.emplace_back(code, text);
    return code;
  }
};

// SPSS pads string values with blanks.
QString withoutTrailingBlanks(QString text) {
  while (text.endsWith(u' ')) text.chop(1);
  return text;
}

// Shared by all handlers through the parser's context pointer; it holds the table and the record
// being filled.
struct SavReader {
  QString file;
  QString dataFileBase;
  bool legacy = false;
  int rowCount = -1;  // -1 when the header does not say
  std::vector<SavColumn> columns;
  std::map<QString, std::vector<std::pair<double, QString>>> labelSets;
  std::map<QString, std::vector<std::pair<QString, QString>>> stringLabelSets;
  XbaseTable out;
  bool tableMade = false;
  bool recordOpen = false;
  int rows = 0;
  QString failure;        // why a handler stopped the parse
  bool reported = false;  // the table creation has shown its own message
  bool stopped = false;   // the user stopped the import

  bool makeTable();
  // Posts the record being filled, if any, and counts it; progress is shown every 1000 cases, the
  // max guarding against a zero or unknown (-1) count.
  void finishRecord() {
    if (!recordOpen) return;
    out.post();
    recordOpen = false;
    ++rows;
    if (rows % 1000 == 0)
      interaction().showProgress(QStringLiteral("Importing"), true,
                                 100.0 * rows / std::max(1, rowCount));
  }
};

// A null pointer becomes an empty string.
QString spssImportUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

int onMetadata(readstat_metadata_t* m, void* ctx) {
  static_cast<SavReader*>(ctx)->rowCount = readstat_get_row_count(m);
  return READSTAT_HANDLER_OK;
}

int onVariable(int, readstat_variable_t* v, const char* valLabels, void* ctx) {
  auto* r = static_cast<SavReader*>(ctx);
  SavColumn c;
  c.name = spssImportUtf8(readstat_variable_get_name(v));
  c.label = spssImportUtf8(readstat_variable_get_label(v));
  c.labelSet = spssImportUtf8(valLabels);
  if (readstat_variable_get_type_class(v) == READSTAT_TYPE_CLASS_STRING) {
    // Storage widths over 254 become "T" (blob) fields, and a width of 0 is raised to 1.
    const size_t width = readstat_variable_get_storage_width(v);
    c.width = int(std::max<size_t>(1, width));
    c.type = width > 254 ? QStringLiteral("T") : QString();
    // The reader does not apply a string variable's missing values itself.
    for (int k = 0; k < readstat_variable_get_missing_ranges_count(v); ++k)
      for (const readstat_value_t bound : {readstat_variable_get_missing_range_lo(v, k),
                                           readstat_variable_get_missing_range_hi(v, k)})
        if (readstat_value_type_class(bound) == READSTAT_TYPE_CLASS_STRING)
          c.missingTexts << withoutTrailingBlanks(spssImportUtf8(readstat_string_value(bound)));
  } else {
    c.type = SpssNumericFieldType(spssImportUtf8(readstat_variable_get_format(v)));
  }
  r->columns.push_back(c);
  return READSTAT_HANDLER_OK;
}

// String and numeric labels go to separate maps, keyed by label set name, in the order met.
int onValueLabel(const char* set, readstat_value_t value, const char* label, void* ctx) {
  auto* r = static_cast<SavReader*>(ctx);
  if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING)
    r->stringLabelSets[spssImportUtf8(set)].emplace_back(
        withoutTrailingBlanks(spssImportUtf8(readstat_string_value(value))), spssImportUtf8(label));
  else
    r->labelSets[spssImportUtf8(set)].emplace_back(readstat_double_value(value),
                                                   spssImportUtf8(label));
  return READSTAT_HANDLER_OK;
}

int onValue(int, readstat_variable_t* v, readstat_value_t value, void* ctx) {
  auto* r = static_cast<SavReader*>(ctx);
  try {
    // Field f below is i + 1, since field 0 holds the record identifier.
    const int i = readstat_variable_get_index(v);
    if (i < 0 || size_t(i) >= r->columns.size()) {
      r->failure = QStringLiteral("variable out of range");
      return READSTAT_HANDLER_ABORT;
    }
    // The table is made at the first value, when the columns and label sets gathered so far decide
    // which string variables become coded.
    if (!r->tableMade && !r->makeTable()) return READSTAT_HANDLER_ABORT;
    // Variable 0 starts each case: the previous one is posted and a new record gets a random
    // identifier.
    if (i == 0) {
      r->finishRecord();
      r->out.append();
      r->out.setString(0, RandomId12());
      r->recordOpen = true;
      // Stop is checked once per case; the stopped flag keeps the import from showing an error
      // message.
      if (StopRequested()) {
        r->stopped = true;
        return READSTAT_HANDLER_ABORT;
      }
    }
    if (!r->recordOpen) return READSTAT_HANDLER_OK;
    const SavColumn& c = r->columns[size_t(i)];
    const int f = i + 1;
    // Missing values leave the field empty.
    if (readstat_value_is_missing(value, v)) return READSTAT_HANDLER_OK;
    if (c.coded || c.type.isEmpty()) {
      const QString text = withoutTrailingBlanks(spssImportUtf8(readstat_string_value(value)));
      if (text.isEmpty() || c.missingTexts.contains(text)) return READSTAT_HANDLER_OK;
      if (c.coded)
        r->out.setInteger(f, r->columns[size_t(i)].codeFor(text));
      else
        r->out.setString(f, text);
      return READSTAT_HANDLER_OK;
    }
    if (c.type == u"T") {
      const QString text = spssImportUtf8(readstat_string_value(value));
      if (text.isEmpty()) return READSTAT_HANDLER_OK;
      r->out.setBytes(f, EncodeForRichEdit(text));
      return READSTAT_HANDLER_OK;
    }
    const double x = readstat_double_value(value);
    if (!std::isfinite(x)) return READSTAT_HANDLER_OK;
    // "D" drops the time of day, "Z" keeps it as a fraction: (kSpssEpochDays + 1) days plus 43200
    // seconds gives 1 as a date and 1.5 as a date-time.
    if (c.type == u"D")
      r->out.setDayNumber(f, std::floor(x / 86400.0) - kSpssEpochDays);
    else if (c.type == u"Z")
      r->out.setDayNumber(f, x / 86400.0 - kSpssEpochDays);
    else if (c.type == u"I")
      r->out.setInteger(f, qint64(std::llround(x)));
    else
      r->out.setFloat(f, x);
    return READSTAT_HANDLER_OK;
  } catch (const std::exception& e) {
    r->failure = QString::fromUtf8(e.what());
    return READSTAT_HANDLER_ABORT;
  }
}

bool SavReader::makeTable() {
  // Field names come from ImportTableFieldNames in column order, so names[i] belongs to
  // columns[i].
  const QStringList names = [this] {
    QStringList sourceNames;
    for (const SavColumn& c : columns) sourceNames << c.name;
    return ImportTableFieldNames(sourceNames);
  }();
  ClearFieldList();
  AddFieldDefinition(QStringLiteral("R3C_N0"), QStringLiteral("C"), 12, 0);
  for (size_t i = 0; i < columns.size(); ++i) {
    SavColumn& c = columns[i];
    // Labels live on numbers here: a labelled string variable gets a code per value, the
    // labelled values first in the file's order, other values as met with their text as label.
    const auto strings = stringLabelSets.find(c.labelSet);
    // Only a text variable whose label set holds string labels is coded; numeric label sets stay
    // with numeric fields.
    if (c.type.isEmpty() && !c.labelSet.isEmpty() && strings != stringLabelSets.end()) {
      c.coded = true;
      c.type = QStringLiteral("I");
      for (const auto& [text, label] : strings->second)
        if (!c.codeOf.contains(text)) {
          c.codeFor(text);
          c.codeLabels.back().second = label;
        }
    }
    const QString type = c.type.isEmpty() ? projectState().StringFieldType : c.type;
    // Text fields take the variable's width; integers take 4, date-times 8 and all other types 10.
    const int size = c.type.isEmpty() ? c.width : c.type == u"I" ? 4 : c.type == u"Z" ? 8 : 10;
    AddFieldDefinition(names[int(i)], type, size, 0);
    // ImportSPSSFile splits this back at the TAB into field name and source name.
    c.name = names[int(i)] + u'\t' + c.name;  // the field name, then the name in the file
  }
  const QString table = dataFileBase + QStringLiteral(".DBF");
  // CreateDataTable shows its own message on failure, so reported keeps a second one from
  // appearing.
  if (!CreateDataTable(out, table, false)) {
    reported = true;
    return false;
  }
  out.tableName = table;
  out.exclusive = true;
  if (!out.active()) out.open();
  tableMade = true;
  return true;
}

}  // namespace

QString SpssNumericFieldType(const QString& format) {
  // "F8" gives "I", "F8.2" and "F10" give "B", "DATE11" gives "D", "DATETIME20" gives "Z", and an
  // unmatched format gives "B".
  static const QRegularExpression re(QStringLiteral("^([A-Z]+)(\\d*)(?:\\.(\\d+))?$"));
  const QRegularExpressionMatch m = re.match(format.trimmed().toUpper());
  if (!m.hasMatch()) return QStringLiteral("B");
  const QString kind = m.captured(1);
  for (const char* d : {"DATE", "ADATE", "EDATE", "JDATE", "SDATE", "QYR", "MOYR", "WKYR"})
    if (kind == QLatin1String(d)) return QStringLiteral("D");
  if (kind == u"DATETIME" || kind == u"YMDHMS") return QStringLiteral("Z");
  const bool plain = kind == u"F" || kind == u"N" || kind == u"COMMA" || kind == u"DOT" ||
                     kind == u"DOLLAR" || kind == u"PCT";
  const int width = m.captured(2).toInt();
  // At most nine digits, which stay below 2^31 and so fit the 4-byte integer field.
  if (plain && m.captured(3).toInt() == 0 && width > 0 && width <= 9) return QStringLiteral("I");
  return QStringLiteral("B");
}

bool ImportSPSSFile(const QString& fileName, const QString& dataFileBase) {
  const QString shown = QDir::toNativeSeparators(fileName);
  const auto invalid = [&](const QString& why) {
    ShowErrorMessage(QStringLiteral("%1: not a valid SPSS file (%2)").arg(shown, why));
  };
  {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
      ShowErrorMessage(QStringLiteral("%1 cannot be opened.").arg(shown));
      return false;
    }
    const QByteArray magic = f.read(4);
    // Only these two magic strings are accepted; the file is closed before readstat opens it
    // again.
    if (magic != "$FL2" && magic != "$FL3") {
      invalid(QStringLiteral("no SPSS header"));
      return false;
    }
  }
  SavReader r;
  r.file = fileName;
  r.dataFileBase = dataFileBase;
  // A "CHAR" string type selects plain string fields and the legacy form of the label and variable
  // list files.
  r.legacy =
      projectState().StringFieldType.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) == 0;
  std::unique_ptr<readstat_parser_t, decltype(&readstat_parser_free)> parser(readstat_parser_init(),
                                                                             &readstat_parser_free);
  readstat_set_metadata_handler(parser.get(), &onMetadata);
  readstat_set_variable_handler(parser.get(), &onVariable);
  readstat_set_value_label_handler(parser.get(), &onValueLabel);
  readstat_set_value_handler(parser.get(), &onValue);
  // Handlers receive all text as UTF-8, which spssImportUtf8 decodes.
  readstat_set_handler_character_encoding(parser.get(), "UTF-8");
  const readstat_error_t e = readstat_parse_sav(parser.get(), QFile::encodeName(fileName), &r);
  bool ok = e == READSTAT_OK && r.failure.isEmpty();
  try {
    if (ok) {
      // A file with no values never called makeTable, so the table is made here; the last case is
      // then posted, since no later variable 0 does so.
      if (!r.tableMade && !r.makeTable()) ok = false;
      if (ok) r.finishRecord();
    }
  } catch (const std::exception& x) {
    r.failure = QString::fromUtf8(x.what());
    ok = false;
  }
  // A file that holds fewer cases than its header counts was cut short.
  if (ok && r.rowCount >= 0 && r.rows != r.rowCount) {
    ok = false;
    r.failure = QStringLiteral("%1 of %2 cases").arg(r.rows).arg(r.rowCount);
  }
  if (r.out.active()) r.out.close();
  interaction().showProgress(QString(), false, 0);
  if (!ok) {
    // The partly written table and its companion files are deleted.
    DeleteCompanionFiles(dataFileBase + QStringLiteral(".DBF"), false);
    if (!r.reported && !r.stopped)
      invalid(r.failure.isEmpty() ? QString::fromUtf8(readstat_error_message(e)) : r.failure);
    return false;
  }

  VariableList list;
  list.append(QStringLiteral("R3C_N0")).FieldType = ftString;
  for (const SavColumn& c : r.columns) {
    const QString field = c.name.section(u'\t', 0, 0);
    const QString source = c.name.section(u'\t', 1);
    VariableInfo& info = list.append(field);
    // The variable label, else the file's name unless it is just the field name in lower case:
    // source "age" with field "AGE" gets no description.
    info.ShortDesc = !c.label.isEmpty() ? c.label : field != source.toUpper() ? source : QString();
    info.FieldType = c.type.isEmpty() ? (r.legacy ? ftString : ftWideString)
                     : c.type == u"T" ? ftBlob
                     : c.type == u"I" ? ftInteger
                     : c.type == u"D" ? ftDate
                     : c.type == u"Z" ? ftDateTime
                                      : ftFloat;
    if (c.type == u"T") info.NbDec = 1;
    const auto set = r.labelSets.find(c.labelSet);
    // Coded variables get their code labels; other variables get the numeric label set of their
    // name, if any.
    if (c.coded)
      for (const auto& [code, label] : c.codeLabels) info.ValueLabels.add(code, label);
    else if (!c.labelSet.isEmpty() && set != r.labelSets.end())
      for (const auto& [value, label] : set->second) info.ValueLabels.add(value, label);
  }
  WriteValueLabelFile(list, dataFileBase + QStringLiteral(".VLB"), r.legacy);
  WriteVariableListFile(list, dataFileBase + QStringLiteral(".STR"), r.legacy);
  return true;
}

}  // namespace vx
