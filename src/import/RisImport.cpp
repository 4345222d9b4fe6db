/*
 * Turns a RIS reference file into a data table with one row per reference. Both passes read the
 * file through readLines and feed a RecordBuilder, which gathers each reference's values by
 * category number and passes them to a callback at each end line. ScanRisFile's callback records
 * which categories occur, their longest values and whether the numeric ones stay whole numbers.
 * ImportRisFile uses a scan of the same file to size and type the fields, writes each reference as
 * a row with a random id, and then saves the variable list.
 */
#include "import/RisImport.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/AnsiCodec.h"
#include "platform/Dbf.h"
#include "platform/Utf8.h"
#include "platform/XbaseTable.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

constexpr int kAbstract = 9, kPubYear = 8, kStartPage = 6, kEndPage = 7;

// Lines of the file, each decoded on its own: UTF-8 when it is (a byte-order mark says so for
// the whole file), else Windows-1252.
void readLines(const QString& file, const std::function<void(const QString&)>& each) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(("Cannot open " + file).toStdString());
  bool first = true;
  bool utf8File = false;
  while (!f.atEnd()) {
    QByteArray line = f.readLine();
    // Only the first line can carry the mark; it is removed so that the first tag starts at column
    // 0.
    if (first && line.startsWith("\xEF\xBB\xBF")) {
      line.remove(0, 3);
      utf8File = true;
    }
    first = false;
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    each(utf8File || IsValidUtf8(line) ? QString::fromUtf8(line) : fromAnsi(line));
  }
}

// An end line is "ER  -" at the start, or "ER" alone with any surrounding blanks.
bool isRecordEnd(const QString& line) {
  return line.left(5) == QLatin1String("ER  -") || line.trimmed() == QLatin1String("ER");
}

// "AU  - Smith" passes by the dash test and "TY JOUR" by its space at index 2; any other line
// counts as a continuation.
bool isTagLine(const QString& line) {
  return line.left(5).contains(QLatin1String("  -")) || line.indexOf(u' ') == 2;
}

// Skips blanks and dashes from index 3 on: in "AU  - Smith, J." they run through index 5, so the
// value is "Smith, J.".
QString tagValue(const QString& line) {
  qsizetype i = 3;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'-')) ++i;
  return line.mid(i).trimmed();
}

int categoryOfTag(const QString& tag) {
  for (const RisCategory& c : RisCategories())
    if (c.tags.contains(tag)) return c.number;
  return 0;
}

bool continues(int category) {
  // Authors, title, journal, abstract, keywords, publisher, city, address, URL, link, notes, misc.
  static const QList<int> kinds{1, 2, 3, 9, 10, 11, 12, 14, 16, 17, 18, 19};
  return kinds.contains(category);
}

// True only when the trimmed text parses as a 64-bit integer: "12" and " 12 " pass, while "12a"
// and an empty text do not.
bool wholeNumber(const QString& text) {
  bool ok = false;
  text.trimmed().toLongLong(&ok);
  return ok;
}

// Builds the references of a file: values by category number, the way the import stores them
// ("^r" for a continued line), handed over at each record end and for a last reference without
// its end line.
class RecordBuilder {
 public:
  // The callback receives the 23-slot value array for each finished reference; the array is
  // cleared right after, so the callback must use it during the call.
  explicit RecordBuilder(std::function<void(QString*)> done) : done_(std::move(done)) {}
  void line(const QString& line) {
    if (isRecordEnd(line)) {
      finish();
      return;
    }
    if (isTagLine(line)) {
      // Every tag line resets the current category, so untagged lines after an unknown tag are
      // dropped instead of joining the previous value.
      current_ = categoryOfTag(line.left(2).toUpper());
      if (current_ == 0) return;
      const QString value = tagValue(line);
      QString& slot = values_[current_];
      // A PY line always replaces the year, and other year tags only fill it when it is empty: Y1
      // "2001" then PY "2002" keeps "2002". Other repeated tags join, so two AU lines give "Smith;
      // Jones".
      if (current_ == kPubYear) {
        if (line.left(2).toUpper() == u"PY" || slot.isEmpty()) slot = value;
      } else if (slot.isEmpty()) {
        slot = value;
      } else {
        slot += QStringLiteral("; ") + value;
      }
      any_ = true;
      return;
    }
    // Continuation lines join only the categories continues() lists, marked with "^r" so that the
    // import can turn them into line breaks or separators.
    if (current_ != 0 && continues(current_)) {
      values_[current_] += QStringLiteral("^r") + line;
      any_ = true;
    }
  }
  // Hands over a last reference that has no end line; nothing happens when no value was gathered
  // since the last end.
  void end() {
    if (any_) finish();
  }

 private:
  void finish() {
    done_(values_);
    for (QString& v : values_) v.clear();
    current_ = 0;
    any_ = false;
  }
  std::function<void(QString*)> done_;
  QString values_[23];
  int current_ = 0;
  bool any_ = false;
};

// due() is true at most once per 500 ms, counting from construction, so the progress display is
// not redrawn for every line.
class RisImportThrottle {
 public:
  RisImportThrottle() { timer_.start(); }
  bool due() {
    if (timer_.elapsed() < 500) return false;
    timer_.restart();
    return true;
  }

 private:
  QElapsedTimer timer_;
};

}  // namespace

const std::vector<RisCategory>& RisCategories() {
  // Numbers run 1 to 22 without 13, in letter order, which fixes the order of RisScan::found; only
  // categories 4 to 8 are numeric. Each number indexes the 23-slot arrays.
  static const std::vector<RisCategory> list{
      {1, "A-Authors", "AUTHOR", {"AU", "A1", "A2", "A3"}, false},
      {2, "B-Title", "TITLE", {"TI", "T1", "CT"}, false},
      {3, "C-Journal", "JOURNAL", {"T2", "J2", "SO"}, false},
      {4, "D-Volume", "VOLUME", {"VL"}, true},
      {5, "E-Issue", "ISSUE", {"IS"}, true},
      {6, "F-Start page", "STARTPAGE", {"SP", "BP"}, true},
      {7, "G-End page", "ENDPAGE", {"EP"}, true},
      {8, "H-Publication Year", "PUBYEAR", {"PY", "Y1"}, true},
      {9, "I-Abstract", "ABSTRACT", {"N2", "AB"}, false},
      {10, "J-Keywords", "KEYWORDS", {"KW"}, false},
      {11, "K-Publisher", "PUBLISHER", {"PB"}, false},
      {12, "L-City of publication", "CITY", {"CY"}, false},
      {14, "N-Address", "ADDRESS", {"AD"}, false},
      {15, "O-Type", "TYPE", {"TY"}, false},
      {16, "P-Web URL", "WEB_URL", {"UR"}, false},
      {17, "Q-Link to document", "LINK", {"L1", "L2"}, false},
      {18, "R-Notes", "NOTES", {"N1"}, false},
      {19, "S-Misc", "MISC", {"M1", "M2", "M3"}, false},
      {20, "T-ISSN/ISBN", "ISSN", {"SN"}, false},
      {21, "U-Reference ID", "REF_ID", {"ID"}, false},
      {22, "V-Language", "LANGUAGE", {"LA"}, false},
  };
  return list;
}

const RisCategory* RisCategoryByNumber(int number) {
  for (const RisCategory& c : RisCategories())
    if (c.number == number) return &c;
  return nullptr;
}

RisScan ScanRisFile(const QString& file) {
  RisScan scan;
  bool present[23] = {};
  for (const RisCategory& c : RisCategories()) scan.integer[c.number] = c.numeric;
  // The abstract width starts at 250, so a shorter abstract never reports less.
  scan.width[kAbstract] = 250;
  RecordBuilder builder([&](QString* values) {
    ++scan.references;
    for (const RisCategory& c : RisCategories()) {
      const int n = c.number;
      const QString v = values[n].trimmed();
      // Values that are empty after trimming affect neither presence, width nor the whole-number
      // flag; a flag turned off by one value stays off.
      if (v.isEmpty()) continue;
      present[n] = true;
      if (v.size() > scan.width[n]) scan.width[n] = int(v.size());
      if (scan.integer[n] && !wholeNumber(v)) scan.integer[n] = false;
    }
  });
  readLines(file, [&](const QString& line) {
    ++scan.lines;
    builder.line(line);
  });
  builder.end();
  for (const RisCategory& c : RisCategories())
    if (present[c.number]) scan.found.push_back(c.number);
  return scan;
}

void ImportRisFile(const QString& file, const RisScan& scan, const RisOptions& options,
                   const QString& dataFileBase) {
  const QString text = projectState().StringFieldType;
  // A project whose string field type is "CHAR" gets narrow string variables and the legacy list
  // format; any other type gives wide strings.
  const bool legacy = text.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) == 0;
  const auto selected = [&](int n) {
    return std::find(options.selected.begin(), options.selected.end(), n) != options.selected.end();
  };
  const bool merge = options.mergePages && selected(kStartPage) && selected(kEndPage);
  enum class Kind { Integer, Date, Text, Document };
  struct Column {
    int category;
    QString name;
    Kind kind;
  };
  std::vector<Column> columns;
  VariableList list;
  ClearFieldList();
  // The id field is declared first so that it is field 0, where each row's random id is written.
  AddFieldDefinition(QStringLiteral("R3C_N0"), QStringLiteral("C"), 12, 0);
  list.append(QStringLiteral("R3C_N0")).FieldType = ftString;
  bool pagesDeclared = false;
  for (int n : options.selected) {
    const RisCategory* c = RisCategoryByNumber(n);
    if (!c) continue;
    if (merge && (n == kStartPage || n == kEndPage)) {
      if (pagesDeclared) continue;
      pagesDeclared = true;
      // Room for both page values and the hyphen: widths 4 and 5 give 10.
      const int width = std::max(1, scan.width[kStartPage] + scan.width[kEndPage] + 1);
      AddFieldDefinition(QStringLiteral("PAGES"), text, width, 0);
      columns.push_back({kStartPage, QStringLiteral("PAGES"), Kind::Text});
      list.append(QStringLiteral("PAGES")).FieldType = legacy ? ftString : ftWideString;
      continue;
    }
    Column col{n, c->variable, Kind::Text};
    VariableInfo& info = list.append(c->variable);
    info.ShortDesc = c->text();
    // Abstracts are always documents and the year follows the date option; numeric categories
    // whose every value was whole become integers, and other categories longer than 150 characters
    // become documents.
    if (n == kAbstract) {
      col.kind = Kind::Document;
    } else if (n == kPubYear) {
      col.kind = options.pubyearDate ? Kind::Date : Kind::Integer;
    } else if (c->numeric && scan.integer[n]) {
      col.kind = Kind::Integer;
    } else if (scan.width[n] > 150) {
      col.kind = Kind::Document;
    }
    switch (col.kind) {
      case Kind::Document:
        AddFieldDefinition(col.name, QStringLiteral("T"), 8, 0);
        info.FieldType = ftBlob;
        info.NbDec = 1;
        break;
      case Kind::Date:
        AddFieldDefinition(col.name, QStringLiteral("D"), 8, 0);
        info.FieldType = ftDate;
        break;
      case Kind::Integer:
        AddFieldDefinition(col.name, QStringLiteral("I"), 4, 0);
        info.FieldType = ftInteger;
        break;
      case Kind::Text:
        AddFieldDefinition(col.name, text, std::max(1, scan.width[n]), 0);
        info.FieldType = legacy ? ftString : ftWideString;
        break;
    }
    columns.push_back(col);
  }
  const QString path = dataFileBase + QStringLiteral(".DBF");
  XbaseTable out;
  if (!CreateDataTable(out, path, false)) throw std::runtime_error("Not successful");
  out.tableName = path;
  out.exclusive = true;
  if (!out.active()) out.open();
  std::vector<int> index;
  for (const Column& c : columns) index.push_back(out.fieldIndexOrThrow(c.name));
  qint64 done = 0;
  RisImportThrottle throttle;
  const QString caption = QStringLiteral("Import RIS Data File");
  RecordBuilder builder([&](QString* values) {
    out.append();
    out.setString(0, RandomId12());
    for (size_t i = 0; i < columns.size(); ++i) {
      const Column& c = columns[i];
      const int f = index[i];
      // A value that does not fit its field leaves the field empty.
      try {
        QString v = values[c.category].trimmed();
        if (c.name == u"PAGES") {
          const QString start = values[kStartPage].trimmed(), end = values[kEndPage].trimmed();
          // The merged field is written when either page is present: a start of "12" with no end
          // gives "12-".
          if (!start.isEmpty() || !end.isEmpty()) out.setString(f, start + u'-' + end);
          continue;
        }
        if (v.isEmpty()) continue;
        if (c.category == kPubYear) {
          // "2003/05/17" gives 2003, 5, 17; a missing or unparsable month or day becomes 1, values
          // above 2200, 12 or 31 are capped, and a year of 0 or an unparsable year leaves the
          // field empty.
          const QStringList parts = v.split(u'/');
          const auto number = [&](int k, int missing, int most) {
            bool ok = false;
            const int x = parts.value(k).trimmed().toInt(&ok);
            return ok ? std::min(x, most) : missing;
          };
          const int year = number(0, 0, 2200), month = number(1, 1, 12), day = number(2, 1, 31);
          if (year == 0) continue;
          if (c.kind == Kind::Date) {
            const QDate date(year, month, day);
            // Days since 30 December 1899, e.g. 1900-01-01 is 2; an impossible date such as
            // 2003/02/31 is not written.
            if (date.isValid()) out.setDayNumber(f, double(QDate(1899, 12, 30).daysTo(date)));
          } else {
            out.setInteger(f, year);
          }
          continue;
        }
        switch (c.kind) {
          case Kind::Document:
            // Continued lines become CR LF in documents and "; " in text fields.
            out.setBytes(
                f, EncodeForRichEdit(v.replace(QStringLiteral("^r"), QStringLiteral("\r\n"))));
            break;
          case Kind::Integer:
            if (wholeNumber(v)) out.setInteger(f, v.toLongLong());
            break;
          default:
            out.setString(f, v.replace(QStringLiteral("^r"), QStringLiteral("; ")));
            break;
        }
      } catch (const std::exception&) {
      }
    }
    out.post();
  });
  try {
    readLines(file, [&](const QString& line) {
      ++done;
      if (throttle.due())
        interaction().showProgress(caption, false,
                                   100.0 * double(done) / double(std::max<qint64>(1, scan.lines)));
      builder.line(line);
    });
    builder.end();
  } catch (...) {
    // On any failure the table is closed and the progress cleared before the error is passed on.
    out.close();
    interaction().showProgress(QString(), false, 0);
    throw;
  }
  out.close();
  interaction().showProgress(QString(), false, 0);
  WriteVariableListFile(list, dataFileBase + QStringLiteral(".STR"), legacy);
}

}  // namespace vx
