/*
 * Imports a tab- or comma-separated text file in two streaming passes. The first pass turns the
 * header into column names and folds every data value into a ColumnInfo through
 * AnalyseImportValue, which settles each column's kind, width and decimals; the columns stay in a
 * static list afterwards. The table is then declared once from those columns after an id field,
 * and the second pass reads the file again and writes each case with the setter chosen by its
 * column's kind. The program-wide variable list is borrowed for naming and restored on every exit,
 * and a stop or an exception removes the half-built table.
 */
#include "import/TextTableImport.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/CsvReader.h"
#include "platform/DateText.h"
#include "platform/TextLineReader.h"
#include "platform/XbaseTable.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// A function-local static, so LastImportColumns can hand out the columns of the latest first pass
// after the import has returned.
std::vector<ColumnInfo>& lastColumns() {
  static std::vector<ColumnInfo> columns;
  return columns;
}

// Digits with an optional minus sign and decimal point ("-12", "3.25"), the form of nearly
// every number of a data file, read without the copies and the locale of the general way.
// False when the value has another form.
bool plainNumber(const QString& value, double& number, int* decimals) {
  // Longer values go the general way; the same limit sizes the stack buffer below.
  constexpr qsizetype kLongest = 40;
  const qsizetype n = value.size();
  if (n == 0 || n > kLongest) return false;
  char text[kLongest];
  qsizetype digits = 0, point = -1;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = value[i].unicode();
    if (c >= u'0' && c <= u'9') {
      ++digits;
    } else if (c == u'-' && i == 0) {
    } else if (c == u'.' && point < 0 && digits > 0) {
      // A point counts only after at least one digit and only once, so ".5" and "1.2.3" go the
      // general way.
      point = i;
    } else {
      return false;
    }
    text[i] = char(c);
  }
  // Example: "-" has no digits and "12." ends on its point; both are refused here.
  if (digits == 0 || point == n - 1) return false;
  // from_chars reads the ASCII copy without any locale, and the whole copy must be consumed.
  const std::from_chars_result r = std::from_chars(text, text + n, number);
  if (r.ec != std::errc() || r.ptr != text + n) return false;
  // Decimals are capped at 2: "3.25" gives 2, "3.14159" also 2, "-12" gives 0.
  if (decimals) *decimals = point < 0 ? 0 : int(std::min<qsizetype>(n - point - 1, 2));
  return true;
}

// The number of a value, or none. "1,234.5" and "1.234,5" are 1234.5; "2,5" is 2.5.
std::optional<double> importNumber(const QString& value, int* decimals = nullptr) {
  if (double d; plainNumber(value, d, decimals)) {
    if (!std::isfinite(d)) return std::nullopt;
    return d;
  }
  QString s = value;
  const qsizetype comma = s.indexOf(u','), point = s.indexOf(u'.');
  // With both separators the later kind is the decimal one: "1,234.5" loses its comma, and
  // "1.234,5" loses its point and has its comma turned into one; both read as 1234.5.
  if (comma >= 0 && point >= 0) {
    if (s.lastIndexOf(u',') < point) {
      s.remove(u',');
    } else {
      s.remove(u'.');
      s.replace(u',', u'.');
    }
  } else if (comma >= 0) {
    // A lone comma is the decimal separator: "2,5" reads as 2.5.
    s.replace(u',', u'.');
  }
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double d = c.toDouble(s, &ok);
  // Infinite results are refused like values that are not numbers.
  if (!ok || !std::isfinite(d)) return std::nullopt;
  if (decimals) {
    // Decimals are the digits after the point, capped at 2 as in the fast path.
    const qsizetype dot = s.indexOf(u'.');
    int n = 0;
    if (dot >= 0)
      for (qsizetype i = dot + 1; i < s.size() && s[i].isDigit(); ++i) ++n;
    *decimals = std::min(n, 2);
  }
  return d;
}

QString shortDateFormat() { return DM().ShortDateFormat; }

// Sources of records: the tab splitter or the comma-separated reader.
class RecordSource {
 public:
  // The tab form reads lines and splits them itself; the comma form leaves quoting and record
  // boundaries to CsvReader.
  RecordSource(const QString& fileName, bool tab) : tab_(tab) {
    if (tab)
      lines_ = std::make_unique<TextLineReader>(fileName);
    else
      csv_ = std::make_unique<CsvReader>(fileName, u',');
  }
  bool next(QStringList& fields) {
    if (csv_) return csv_->readRecord(fields);
    QString line;
    while (lines_->readLine(line)) {
      // Only the tab form skips empty lines and lines beginning with "*".
      if (line.isEmpty() || line.startsWith(u'*')) continue;
      fields = SplitTabLine(line);
      return true;
    }
    return false;
  }
  double percent() const {
    const qint64 size = csv_ ? csv_->size() : lines_->size();
    const qint64 pos = csv_ ? csv_->position() : lines_->position();
    // 0 when the reader reports no size, which keeps the division away from zero.
    return size > 0 ? 100.0 * double(pos) / double(size) : 0;
  }

 private:
  bool tab_;
  std::unique_ptr<TextLineReader> lines_;
  std::unique_ptr<CsvReader> csv_;
};

// The program-wide variable list is used for the names of the new table and given back as it
// was: another project may be open while a file is read for appending.
class VariableListGuard {
 public:
  // The swap parks the current list in saved_ and leaves an empty one for this import's names; the
  // destructor swaps it back on return and also during unwinding after a throw.
  VariableListGuard() {
    std::swap(saved_, variableList());
    variableList().clear();
  }
  ~VariableListGuard() { std::swap(saved_, variableList()); }

 private:
  VariableList saved_;
};

QString columnName(const QString& header, int position) {
  // Candidates in turn: the header cut to 10 characters in upper case, the same after
  // MakeFieldName, then "VAR" with the 1-based position; the first one MakeUniqueVarName accepts
  // is used, and "V" with the position is the last resort, taken without a check.
  QString candidate = header.left(10).toUpper();
  if (MakeUniqueVarName(candidate)) return candidate;
  candidate = MakeFieldName(header.left(10).toUpper());
  if (MakeUniqueVarName(candidate)) return candidate;
  candidate = QStringLiteral("VAR%1").arg(position);
  if (MakeUniqueVarName(candidate)) return candidate;
  return QStringLiteral("V%1").arg(position);
}

// Progress at most every half second, with the Stop button.
class PassProgress {
 public:
  explicit PassProgress(QString caption) : caption_(std::move(caption)) { clock_.start(); }
  void tick(qint64 cases, double percent) {
    // The clock starts at construction, so the first display waits half a second and short files
    // show none.
    if (clock_.elapsed() < 500) return;
    clock_.restart();
    interaction().showProgress(caption_ + QString::number(cases) + QStringLiteral(" cases"), true,
                               percent);
  }

 private:
  QString caption_;
  QElapsedTimer clock_;
};

void removeTable(const QString& target) {
  DeleteCompanionFiles(target + QStringLiteral(".DBF"), false);
}

}  // namespace

bool IsImportNumber(const QString& value) {
  if (value.isEmpty()) return false;
  // A value beginning with anything other than a digit, sign or separator is text without any
  // parsing.
  const QChar first = value[0];
  if (!(first.isDigit() || first == u'-' || first == u'+' || first == u'.' || first == u','))
    return false;
  // Codes such as "007" keep their zeros as text.
  if (first == u'0' && value.size() > 1 && value[1].isDigit()) return false;
  // A value holding "/" is never a number, so date-like values go on to the date tests.
  if (value.contains(u'/')) return false;
  // importNumber decides the rest: "+3", ",5" and "1,234.5" pass, "1-2" does not.
  return importNumber(value).has_value();
}

bool IsImportDate(const QString& value) {
  // Values shorter than 6 characters are never dates, which keeps small numbers and codes out.
  if (value.size() < 6) return false;
  const QString format = shortDateFormat();
  // The program's short date format is tried only when the value holds the program's date
  // separator; otherwise only the 10-character ISO form counts.
  if (value.contains(DM().DateSeparator) && dateFromText(value, format).isValid()) return true;
  return value.size() == 10 && QDate::fromString(value, Qt::ISODate).isValid();
}

bool IsImportDateTime(const QString& value) {
  // The first blank splits the value: the rest must be a time as h:mm:ss or h:mm, and the part
  // before it a date as IsImportDate takes it.
  const qsizetype space = value.indexOf(u' ');
  if (space < 0) return false;
  const QString time = value.mid(space + 1);
  if (!QTime::fromString(time, QStringLiteral("h:mm:ss")).isValid() &&
      !QTime::fromString(time, QStringLiteral("h:mm")).isValid())
    return false;
  return IsImportDate(value.left(space));
}

void AnalyseImportValue(ColumnInfo& column, const QString& raw) {
  const QString v = raw.trimmed();
  // Empty or blank values change nothing, so a column with only empty cells stays Undetermined and
  // keeps its width of 2.
  if (v.isEmpty()) return;
  // Width is counted on the trimmed value.
  column.width = std::max(column.width, int(v.size()));
  int decimals = 0;
  switch (column.kind) {
    case ColumnKind::Undetermined:
      // Numbers are tested first, so an all-digit value is a number even where it could also read
      // as a date.
      if (IsImportNumber(v)) {
        column.kind = ColumnKind::Number;
        importNumber(v, &decimals);
        column.decimals = decimals;
      } else if (IsImportDate(v)) {
        column.kind = ColumnKind::Date;
      } else if (IsImportDateTime(v)) {
        column.kind = ColumnKind::DateTime;
      } else {
        column.kind = ColumnKind::Text;
      }
      break;
    case ColumnKind::Number:
      // A value that is not a number, on any line, makes the column text: nothing is dropped.
      if (!IsImportNumber(v)) {
        column.kind = ColumnKind::Text;
      } else {
        importNumber(v, &decimals);
        // Decimals keep their maximum: "5" then "2.75" leaves 2.
        column.decimals = std::max(column.decimals, decimals);
      }
      break;
    case ColumnKind::Date:
      // A date column keeps dates; a date-time value widens it to DateTime, and anything else
      // makes it Text.
      if (IsImportDate(v)) break;
      column.kind = IsImportDateTime(v) ? ColumnKind::DateTime : ColumnKind::Text;
      break;
    case ColumnKind::DateTime:
      // A DateTime column also keeps plain dates.
      if (!IsImportDateTime(v) && !IsImportDate(v)) column.kind = ColumnKind::Text;
      break;
    case ColumnKind::Text:
      break;
  }
}

QString ReplaceImportEscapes(QString value) {
  // The replacements run only when a slash is present, which spares most values the two
  // case-insensitive searches.
  if (value.contains(u'/')) {
    value.replace(QLatin1String("//p//"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    value.replace(QLatin1String("//t//"), QLatin1String("\t"), Qt::CaseInsensitive);
  }
  return value;
}

QStringList SplitTabLine(const QString& line) {
  QStringList fields = line.split(u'\t');
  for (qsizetype i = 0; i < fields.size(); ++i) {
    QString& f = fields[i];
    // Blanks after a TAB are dropped for every field but the first, and trailing blanks stay; a
    // line "a", TAB, two blanks, "\"b c\"" gives "a" and "b c".
    if (i > 0) {
      qsizetype blanks = 0;
      while (blanks < f.size() && f[blanks] == u' ') ++blanks;
      f.remove(0, blanks);
    }
    if (f.startsWith(u'"')) {
      f.remove(0, 1);
      // A lone opening quote is removed too: "\"abc" gives "abc".
      if (f.endsWith(u'"')) f.chop(1);
    }
  }
  return fields;
}

bool ImportDelimitedFile(const QString& fileName, const QString& target, bool tabSeparated) {
  // The stop flag is cleared so that a stop left from an earlier run does not end this one.
  stopFlag() = false;
  VariableListGuard guard;
  std::vector<ColumnInfo>& columns = lastColumns();
  columns.clear();

  // First pass: names from the header, then kinds, widths and decimals from the data.
  RecordSource first(fileName, tabSeparated);
  QStringList fields;
  // A file without even a header line is refused before anything is written.
  if (!first.next(fields)) throw std::runtime_error("The file holds no data.");
  // The id field's name enters the list first, so the column names are chosen with it already
  // present.
  variableList().append(QStringLiteral("R3C_N0"));
  for (int i = 0; i < fields.size(); ++i) {
    ColumnInfo c;
    c.description = fields[i].trimmed();
    c.name = columnName(c.description, i + 1);
    variableList().append(c.name);
    columns.push_back(c);
  }
  qint64 cases = 0;
  PassProgress progress1(QStringLiteral("First pass - "));
  while (first.next(fields)) {
    ++cases;
    // Fields beyond the header are ignored, and missing trailing fields leave their columns as
    // they are.
    const int n = std::min(int(fields.size()), int(columns.size()));
    for (int i = 0; i < n; ++i) AnalyseImportValue(columns[i], ReplaceImportEscapes(fields[i]));
    progress1.tick(cases, first.percent());
    if (stopFlag()) {
      interaction().showProgress(QString(), false, 0);
      // A stop in the first pass returns before any file has been touched.
      return false;
    }
  }

  // The table.
  interaction().showProgress(QStringLiteral("Creating data file"), false, 0);
  const QString dataFile = target + QStringLiteral(".DBF");
  // Any table already at the target is removed before the new one is created.
  removeTable(target);
  const QString text = projectState().StringFieldType;
  ClearFieldList();
  AddFieldDefinition(QStringLiteral("R3C_N0"), QStringLiteral("C"), 12, 0);
  for (const ColumnInfo& c : columns) {
    switch (c.kind) {
      case ColumnKind::Undetermined:
      case ColumnKind::Text:
        // Text shorter than 150 characters becomes a string field of the project's type and the
        // longest width; wider text becomes a document. All-empty columns end up here as
        // 2-character text.
        if (c.width < 150)
          AddFieldDefinition(c.name, text, c.width, 0);
        else
          AddFieldDefinition(c.name, QStringLiteral("T"), 10, 0);
        break;
      case ColumnKind::Date:
        AddFieldDefinition(c.name, QStringLiteral("D"), 8, 0);
        break;
      case ColumnKind::DateTime:
        AddFieldDefinition(c.name, QStringLiteral("Z"), 8, 0);
        break;
      case ColumnKind::Number:
        // Example: a value "1234567890" (width 10), or any value with decimals, gives a float
        // field; values of at most 9 characters without decimals give a 4-byte integer.
        if (c.decimals > 0 || c.width > 9)
          AddFieldDefinition(c.name, QStringLiteral("B"), 8, c.decimals);
        else
          AddFieldDefinition(c.name, QStringLiteral("I"), 4, 0);
        break;
    }
  }
  XbaseTable table;
  if (!CreateDataTable(table, dataFile, false)) {
    // The field list is cleared so the declared fields do not outlive the failure.
    ClearFieldList();
    interaction().showProgress(QString(), false, 0);
    throw std::runtime_error("Unable to create data file");
  }

  // Second pass: the cases.
  bool stopped = false;
  try {
    table.exclusive = true;
    table.open();
    // Dates and date-times are handed to the table as text, after its date format has been set to
    // the program's short date format.
    table.dateFormat = shortDateFormat();
    const int id = table.fieldIndexOrThrow(u"R3C_N0");
    std::vector<int> index;
    // Indices are looked up once; a missing name throws into the cleanup below.
    for (const ColumnInfo& c : columns) index.push_back(table.fieldIndexOrThrow(c.name));
    RecordSource second(fileName, tabSeparated);
    // The header line is read again and dropped.
    second.next(fields);  // the header
    PassProgress progress2(QStringLiteral("Second pass: "));
    cases = 0;
    while (second.next(fields)) {
      ++cases;
      table.append();
      table.setString(id, RandomId12());
      const int n = std::min(int(fields.size()), int(columns.size()));
      for (int i = 0; i < n; ++i) {
        // Escapes are replaced before trimming, so a value that is only "//t//" ends up empty and
        // is skipped.
        const QString value = ReplaceImportEscapes(fields[i]).trimmed();
        if (value.isEmpty()) continue;
        const ColumnInfo& c = columns[size_t(i)];
        // A value the field refuses leaves that field empty; the case is kept.
        try {
          switch (c.kind) {
            case ColumnKind::Number:
              if (const std::optional<double> d = importNumber(value)) {
                // The same test as in the declaration, so the setter matches the field type;
                // integer fields take the value rounded to a whole number.
                if (c.decimals > 0 || c.width > 9)
                  table.setFloat(index[size_t(i)], *d);
                else
                  table.setInteger(index[size_t(i)], qint64(std::nearbyint(*d)));
              }
              break;
            case ColumnKind::Undetermined:
            case ColumnKind::Text:
              if (c.width >= 150)
                table.setBytes(index[size_t(i)], EncodeForRichEdit(value));
              else
                table.setString(index[size_t(i)], value);
              break;
            case ColumnKind::Date:
            case ColumnKind::DateTime:
              table.setString(index[size_t(i)], value);
              break;
          }
        } catch (const std::exception&) {
          table.clear(index[size_t(i)]);
        }
      }
      table.post();
      progress2.tick(cases, second.percent());
      // A stop breaks out after the current case has been posted; the table is still closed, but
      // the list file is skipped and the table removed below.
      if (stopFlag()) {
        stopped = true;
        break;
      }
    }

    // The variable list from the new table's fields.
    VariableList list;
    // Field i of the new table is column i - 1, because the fields were declared in column order
    // after the id field.
    for (int i = 0; i < table.fieldCount(); ++i) {
      const DbfField& f = table.field(i);
      VariableInfo& info = list.append(f.name);
      info.FieldType = f.typeCode();
      info.Width = std::uint8_t(std::min(255, f.length()));
      // The id field keeps only its type and its width.
      if (i == 0) continue;
      const ColumnInfo& c = columns[size_t(i - 1)];
      info.ShortDesc = c.description;
      switch (c.kind) {
        case ColumnKind::Number:
          // Display widths are capped: numbers at 10, text at 50, and documents, dates and
          // date-times take 8.
          info.Width = std::uint8_t(std::min(10, c.width));
          info.NbDec = std::uint8_t(c.decimals);
          break;
        case ColumnKind::Undetermined:
        case ColumnKind::Text:
          if (c.width >= 150) {
            info.Width = 8;
            info.NbDec = 1;  // a document
          } else {
            info.Width = std::uint8_t(std::min(50, c.width));
          }
          break;
        default:
          info.Width = 8;
          break;
      }
    }
    table.close();
    if (!stopped)
      WriteVariableListFile(list, target + QStringLiteral(".STR"),
                            text.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) == 0);
  } catch (...) {
    table.close();
    removeTable(target);
    interaction().showProgress(QString(), false, 0);
    throw;
  }
  interaction().showProgress(QString(), false, 0);
  if (stopped) {
    removeTable(target);
    return false;
  }
  return true;
}

bool ImportTextTable(const QString& fileName, const QString& target, bool tabSeparatedChosen) {
  const QString upper = fileName.toUpper();
  // The extension test looks anywhere in the upper-cased name, so "DATA.TSV.CSV" is read as
  // tab-separated too.
  const bool tab = tabSeparatedChosen || upper.contains(QLatin1String(".TAB")) ||
                   upper.contains(QLatin1String(".TSV"));
  interaction().setBusyCursor(true);
  try {
    const bool ok = ImportDelimitedFile(fileName, target, tab);
    // The busy cursor is reset on both the success path and the error path.
    interaction().setBusyCursor(false);
    return ok;
  } catch (const std::exception& e) {
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
}

// The list is cleared when an import starts and refilled from its header, so after a failed or
// stopped run it holds that run's columns.
const std::vector<ColumnInfo>& LastImportColumns() { return lastColumns(); }

}  // namespace vx
