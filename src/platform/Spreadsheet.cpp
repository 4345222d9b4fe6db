/*
 * Opens a workbook, decides its kind from the first bytes of the file, and turns one worksheet at
 * a time into a sparse grid of cell texts. Workbook's constructor lists the sheets (and, for XLSX,
 * each sheet's part and the 1904 flag); readSheet then reopens the file and hands off to the XLSX,
 * ODS or FreeXL path. XLSX cells go through shared strings and the styles' number formats, so that
 * numbers formatted as dates come out as dates. Worksheet drops empty texts, so row and column
 * counts follow the cells that hold a value. Every error goes through fail as std::runtime_error.
 */
#include "platform/Spreadsheet.h"

#include <freexl.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <stdexcept>

#include "platform/XmlNames.h"
#include "platform/ZipMembers.h"

namespace vx {

namespace {

// Never returns, so callers may use it as the last statement of a function that has a return type.
[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Larger sheets are refused rather than filling the memory.
constexpr int kMaxColumns = 1 << 14;
// Limits of 16384 columns and 1048576 rows; cell references, ODS repeats and the XLS loop are all
// held to them.
constexpr int kMaxRows = 1 << 20;

using namespace xmlnames;

// RefuseDoctype runs on the raw bytes before pugixml sees them; parse_ws_pcdata_single keeps a
// text node that is only whitespace when it has no siblings, so a <t> holding a single space keeps
// it.
void parseXml(pugi::xml_document& doc, const QByteArray& bytes, const QString& part) {
  RefuseDoctype(bytes, part);
  const pugi::xml_parse_result r = doc.load_buffer(
      bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!r)
    fail(QStringLiteral("the part %1 is not well-formed XML (%2)").arg(part, r.description()));
}

// --- Values as text

QString numberText(double v) {
  // NaN and infinities keep Qt's own text.
  if (!std::isfinite(v)) return QString::number(v);
  // Whole values below 1e15 print without a decimal part: 7.0 gives "7". Larger ones use the 'g'
  // form below, which keeps 15 significant digits.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
  return QString::number(v, 'g', 15);
}

enum class NumberKind { Number, Date, Time, DateTime };

QString serialText(double serial, bool date1904, NumberKind kind) {
  // Whole days and rounded seconds are split apart. Rounding can reach a full day: 1.9999999 gives
  // days 1 and seconds 86400, which is carried to days 2 and seconds 0.
  qint64 days = qint64(std::floor(serial));
  qint64 seconds = std::llround((serial - double(days)) * 86400.0);
  if (seconds >= 86400) {
    ++days;
    seconds -= 86400;
  }
  QDate date;
  // In the 1900 system, serials below 61 count from one day earlier than the rest, so serials 60
  // and 61 land on the same day.
  if (date1904)
    date = QDate(1904, 1, 1).addDays(days);
  else if (days < 61)  // the 1900 system counts a 29 February 1900 that never was
    date = QDate(1899, 12, 31).addDays(days);
  else
    date = QDate(1899, 12, 30).addDays(days);
  const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("hh:mm:ss"));
  // A time with a nonzero day part, or a date with a nonzero time part, falls through to the full
  // date-time form.
  if (kind == NumberKind::Time && days == 0) return time;
  if (kind == NumberKind::Date && seconds == 0) return date.toString(QStringLiteral("yyyy-MM-dd"));
  return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time;
}

// Sorts a custom format code into number, date, time or date-time. Quoted literals, backslash
// escapes, "_x" padding and "*x" fill are removed first, so the letters in "\"days\"" are not
// counted. Elapsed "[h]" and the like are checked before all bracketed parts (colours, locales)
// are removed.
NumberKind classifyFormatCode(QString code) {
  static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\\\.|_.|\\*."));
  static const QRegularExpression brackets(QStringLiteral("\\[[^\\]]*\\]"));
  code.remove(quoted);
  const bool elapsed = code.contains(QRegularExpression(QStringLiteral("\\[(h+|m+|s+)\\]"),
                                                        QRegularExpression::CaseInsensitiveOption));
  code.remove(brackets);
  code = code.toLower();
  // Only the first section (positive numbers) decides.
  code = code.section(u';', 0, 0);
  const bool date = code.contains(u'y') || code.contains(u'd');
  const bool time = elapsed || code.contains(u'h') || code.contains(u's');
  if (date && time) return NumberKind::DateTime;
  if (date) return NumberKind::Date;
  if (time) return NumberKind::Time;
  // An "m" on its own could mean months or minutes. It counts as a date only without digit
  // placeholders: "mmm" is a Date, "0.0 m" a Number, while "mm:ss" was already caught as a Time by
  // its "s".
  if (code.contains(u'm') && !code.contains(u'0') && !code.contains(u'#')) return NumberKind::Date;
  return NumberKind::Number;
}

// Built-in format ids that are not listed here, including 0 and any unknown id, read as plain
// numbers.
NumberKind builtinFormatKind(int id) {
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
      (id >= 50 && id <= 58))
    return NumberKind::Date;
  if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47))
    return NumberKind::Time;
  if (id == 22) return NumberKind::DateTime;
  return NumberKind::Number;
}

// "B12" -> row 11, column 1; false when it is not a cell reference.
bool parseCellReference(const char* ref, int& row, int& column) {
  // Letters are read as base 26 without a zero digit ("A" 1 … "Z" 26, "AA" 27). The row is checked
  // inside the loop so that a long digit run fails before the int overflows.
  int c = 0, r = 0, letters = 0, digits = 0;
  const char* p = ref;
  for (; *p >= 'A' && *p <= 'Z'; ++p, ++letters) c = c * 26 + (*p - 'A' + 1);
  for (; *p >= '0' && *p <= '9'; ++p, ++digits)
    if ((r = r * 10 + (*p - '0')) > kMaxRows) return false;
  // Rejects lowercase letters, anything after the digits, more than three letters and row 0. Three
  // letters still allow columns beyond kMaxColumns; the caller skips those.
  if (*p || letters == 0 || letters > 3 || digits == 0 || r == 0) return false;
  row = r - 1;
  column = c - 1;
  return true;
}

// Resolves a relationship target against the folder of its source part: folder "xl" with
// "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml". A leading "/" means a path from the
// package root.
QString joinPath(const QString& folder, QString target) {
  if (target.startsWith(u'/')) return target.mid(1);
  QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
  for (const QString& p : target.split(u'/', Qt::SkipEmptyParts)) {
    if (p == QLatin1String(".."))
      parts.removeLast();
    else if (p != QLatin1String("."))
      parts << p;
  }
  return parts.join(u'/');
}

// Relationship targets of a part, by id and by type (the last part of the type URI).
struct Relations {
  // When an id or type appears twice, the later relationship overwrites the earlier one.
  std::map<QString, QString> byId;
  std::map<QString, QString> byType;
};
Relations readRelations(const ZipMemberReader& zip, const QString& part) {
  Relations out;
  const int slash = part.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QString() : part.left(slash);
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The empty part of the package root gives
  // "_rels/.rels", because slash is -1 and mid(0) of an empty string is empty.
  const QString relsPart = (folder.isEmpty() ? QString() : folder + u'/') +
                           QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
  if (!zip.contains(relsPart)) return out;
  pugi::xml_document doc;
  parseXml(doc, zip.read(relsPart), relsPart);
  for (pugi::xml_node r = child(doc, "Relationships").first_child(); r; r = r.next_sibling()) {
    if (!is(r, "Relationship")) continue;
    const QString target = joinPath(folder, attrText(r, "Target"));
    out.byId[attrText(r, "Id")] = target;
    // Keeps only the last segment of the type URI, so ".../relationships/officeDocument" is stored
    // as "officeDocument".
    out.byType[attrText(r, "Type").section(u'/', -1)] = target;
  }
  return out;
}

// Uses the root relationship only when the zip really holds its target; otherwise it falls back to
// the usual location.
QString xlsxWorkbookPart(const ZipMemberReader& zip) {
  const Relations root = readRelations(zip, QString());
  auto it = root.byType.find(QStringLiteral("officeDocument"));
  if (it != root.byType.end() && zip.contains(it->second)) return it->second;
  return QStringLiteral("xl/workbook.xml");
}

// Text of an XLSX string item: its own <t> or the <t> of its runs (phonetic runs left out).
QString stringItemText(const pugi::xml_node& si) {
  QString out;
  for (pugi::xml_node c = si.first_child(); c; c = c.next_sibling()) {
    if (is(c, "t"))
      out += QString::fromUtf8(c.text().get());
    else if (is(c, "r"))
      out += QString::fromUtf8(child(c, "t").text().get());
  }
  return out;
}

// Each call reopens the zip and reads the workbook relationships, shared strings and styles again,
// so reading several sheets repeats that work.
Worksheet readXlsxSheet(const QString& file, const QString& part, bool date1904,
                        const QString& title) {
  ZipMemberReader zip(file);
  const QString workbook = xlsxWorkbookPart(zip);
  const Relations rels = readRelations(zip, workbook);

  std::vector<QString> shared;
  auto ss = rels.byType.find(QStringLiteral("sharedStrings"));
  const QString ssPart =
      ss != rels.byType.end() ? ss->second : QStringLiteral("xl/sharedStrings.xml");
  if (zip.contains(ssPart)) {
    pugi::xml_document doc;
    parseXml(doc, zip.read(ssPart), ssPart);
    // Shared strings are numbered by the order of their <si> items, which is what the "s" cell
    // index refers to.
    for (pugi::xml_node si = child(doc, "sst").first_child(); si; si = si.next_sibling())
      if (is(si, "si")) shared.push_back(stringItemText(si));
  }

  std::vector<NumberKind> styleKinds;
  auto st = rels.byType.find(QStringLiteral("styles"));
  const QString stPart = st != rels.byType.end() ? st->second : QStringLiteral("xl/styles.xml");
  if (zip.contains(stPart)) {
    pugi::xml_document doc;
    parseXml(doc, zip.read(stPart), stPart);
    const pugi::xml_node sheet = child(doc, "styleSheet");
    std::map<int, NumberKind> custom;
    for (pugi::xml_node f = child(sheet, "numFmts").first_child(); f; f = f.next_sibling())
      if (is(f, "numFmt"))
        custom[attr(f, "numFmtId").as_int()] = classifyFormatCode(attrText(f, "formatCode"));
    // styleKinds is indexed by the position of each <xf> in cellXfs, matching a cell's "s"
    // attribute. A custom numFmt overrides the built-in kind of the same id.
    for (pugi::xml_node xf = child(child(sheet, "cellXfs"), "xf"); xf; xf = xf.next_sibling()) {
      if (!is(xf, "xf")) continue;
      const int id = attr(xf, "numFmtId").as_int();
      auto c = custom.find(id);
      styleKinds.push_back(c != custom.end() ? c->second : builtinFormatKind(id));
    }
  }

  pugi::xml_document doc;
  parseXml(doc, zip.read(part), part);
  Worksheet sheet;
  sheet.title = title;
  const pugi::xml_node data = child(child(doc, "worksheet"), "sheetData");
  // Row numbers in "r" are 1-based. A row without "r" follows the previous row, and the start at
  // -1 makes the first such row 0.
  int rowIndex = -1;
  for (pugi::xml_node r = data.first_child(); r; r = r.next_sibling()) {
    if (!is(r, "row")) continue;
    const pugi::xml_attribute rn = attr(r, "r");
    rowIndex = rn ? rn.as_int() - 1 : rowIndex + 1;
    // A row number out of range, including an unreadable "r" that parses as 0, fails the whole
    // sheet rather than being skipped.
    if (rowIndex < 0 || rowIndex >= kMaxRows)
      fail(QStringLiteral("the sheet %1 has a row out of range").arg(title));
    // A cell without "r" takes the next column after the previous cell of the same row. A cell's
    // own reference also sets its row, but only for that cell.
    int column = -1;
    for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
      if (!is(c, "c")) continue;
      int row = rowIndex;
      if (const pugi::xml_attribute ref = attr(c, "r")) {
        if (!parseCellReference(ref.value(), row, column))
          fail(QStringLiteral("the sheet %1 has a bad cell reference %2")
                   .arg(title, QString::fromUtf8(ref.value())));
      } else {
        ++column;
      }
      // Cells beyond the column limit are dropped silently, unlike bad rows.
      if (column >= kMaxColumns) continue;
      const QString type = attrText(c, "t");
      const char* v = child(c, "v").text().get();
      QString text;
      if (type == QLatin1String("s")) {
        const long i = std::strtol(v, nullptr, 10);
        // A shared index out of range leaves the text empty, and setCell then stores nothing.
        if (i >= 0 && size_t(i) < shared.size()) text = shared[size_t(i)];
      } else if (type == QLatin1String("inlineStr")) {
        text = stringItemText(child(c, "is"));
      } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
        text = QString::fromUtf8(v);
      } else if (type == QLatin1String("b")) {
        // Only "0" is false; any other nonempty value is TRUE, and an empty <v> gives no value.
        if (*v) text = std::strcmp(v, "0") == 0 ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
      } else if (type == QLatin1String("d")) {
        // An ISO value "dateThh:mm:ss" gets a space instead of the T, and a midnight time is
        // dropped so that a pure date shows as the date alone.
        text = QString::fromUtf8(v).replace(u'T', u' ');
        if (text.endsWith(QLatin1String(" 00:00:00"))) text.chop(9);
      } else if (*v) {
        bool ok = false;
        const double d = QByteArray(v).toDouble(&ok);
        if (!ok) {
          text = QString::fromUtf8(v);
        } else {
          // A missing "s" reads as 0 through as_int, so such a cell uses the first cellXfs entry,
          // when there is one.
          const int s = attr(c, "s").as_int();
          const NumberKind kind =
              s >= 0 && size_t(s) < styleKinds.size() ? styleKinds[size_t(s)] : NumberKind::Number;
          text = kind == NumberKind::Number ? numberText(d) : serialText(d, date1904, kind);
        }
      }
      sheet.setCell(row, column, text);
    }
  }
  return sheet;
}

// --- ODS

pugi::xml_node odsSpreadsheet(const pugi::xml_document& doc) {
  // The table elements sit under document-content, body and spreadsheet in content.xml.
  return child(child(child(doc, "document-content"), "body"), "spreadsheet");
}

// Appends a paragraph's text. <text:s> adds its count of spaces (clamped to 1..1000), tabs and
// line breaks become characters, and other elements such as spans are read recursively, except
// annotations and notes.
void odsText(const pugi::xml_node& n, QString& out) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      out += QString::fromUtf8(c.value());
    } else if (is(c, "s")) {
      const pugi::xml_attribute count = attr(c, "c");
      out += QString(count ? std::clamp(count.as_int(), 1, 1000) : 1, u' ');
    } else if (is(c, "tab")) {
      out += u'\t';
    } else if (is(c, "line-break")) {
      out += u'\n';
    } else if (c.type() == pugi::node_element && !is(c, "annotation") && !is(c, "note")) {
      odsText(c, out);
    }
  }
}

// "PT12H30M05S" gives "12:30:05". Days are folded into the hours, so "P1DT2H" gives "26:00:00",
// and fractions of seconds are dropped. A value that does not match gives an empty string, which
// makes the caller use the shown text.
QString odsDuration(const QString& value) {
  static const QRegularExpression re(
      QStringLiteral("^-?P(?:(\\d+)D)?T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)(?:[.,]\\d*)?S)?$"));
  const QRegularExpressionMatch m = re.match(value);
  if (!m.hasMatch()) return {};
  const int hours = m.captured(1).toInt() * 24 + m.captured(2).toInt();
  return QStringLiteral("%1:%2:%3")
      .arg(hours, 2, 10, QLatin1Char('0'))
      .arg(m.captured(3).toInt(), 2, 10, QLatin1Char('0'))
      .arg(m.captured(4).toInt(), 2, 10, QLatin1Char('0'));
}

// The typed value attribute wins when it parses; otherwise the cell's paragraphs, joined by "\n",
// are used. Percentages give the stored fraction, 0.25 rather than "25%".
QString odsCellText(const pugi::xml_node& cell) {
  const QString type = attrText(cell, "value-type");
  if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
      type == QLatin1String("currency")) {
    bool ok = false;
    const double d = attrText(cell, "value").toDouble(&ok);
    if (ok) return numberText(d);
  } else if (type == QLatin1String("date")) {
    QString v = attrText(cell, "date-value");
    const int dot = v.indexOf(u'.');
    // Fractional seconds are cut at the dot before the midnight check, so "T00:00:00.000" still
    // collapses to the date alone.
    if (dot > 0) v.truncate(dot);
    v.replace(u'T', u' ');
    if (v.endsWith(QLatin1String(" 00:00:00"))) v.chop(9);
    if (!v.isEmpty()) return v;
  } else if (type == QLatin1String("time")) {
    const QString v = odsDuration(attrText(cell, "time-value"));
    if (!v.isEmpty()) return v;
  } else if (type == QLatin1String("boolean")) {
    const QString v = attrText(cell, "boolean-value");
    if (!v.isEmpty())
      return v == QLatin1String("true") || v == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                   : QStringLiteral("FALSE");
  } else if (type == QLatin1String("string")) {
    if (const pugi::xml_attribute sv = attr(cell, "string-value"))
      return QString::fromUtf8(sv.value());
  }
  QString text;
  bool first = true;
  for (pugi::xml_node p = cell.first_child(); p; p = p.next_sibling()) {
    if (!is(p, "p") && !is(p, "h")) continue;
    if (!first) text += u'\n';
    first = false;
    odsText(p, text);
  }
  return text;
}

// rowIndex is shared by reference through nested row groups, so rows inside header-rows and
// row-groups keep their sheet positions.
void odsRows(const pugi::xml_node& parent, Worksheet& sheet, int& rowIndex) {
  for (pugi::xml_node r = parent.first_child(); r; r = r.next_sibling()) {
    if (is(r, "table-header-rows") || is(r, "table-row-group") || is(r, "table-rows")) {
      odsRows(r, sheet, rowIndex);
      continue;
    }
    if (!is(r, "table-row")) continue;
    // A repeated row is written once per repetition, but only when it has values. An empty row
    // with number-rows-repeated 1000 still moves rowIndex by 1000.
    const int repeat = std::max(1, attr(r, "number-rows-repeated").as_int(1));
    std::vector<std::pair<int, QString>> cells;
    int column = 0;
    for (pugi::xml_node c = r.first_child(); c && column < kMaxColumns; c = c.next_sibling()) {
      if (!is(c, "table-cell") && !is(c, "covered-table-cell")) continue;
      // Repeated columns copy the text into each column; covered cells (under a merge) still take
      // up their column.
      const int span = std::max(1, attr(c, "number-columns-repeated").as_int(1));
      const QString text = odsCellText(c);
      if (!text.isEmpty())
        for (int k = 0; k < span && column + k < kMaxColumns; ++k)
          cells.emplace_back(column + k, text);
      // Capping the step at kMaxColumns keeps a huge repeat count from overflowing the column
      // counter.
      column += std::min(span, kMaxColumns);
    }
    // Writers pad sheets with long runs of empty rows; only rows with values are kept.
    if (!cells.empty()) {
      for (int k = 0; k < repeat && rowIndex + k < kMaxRows; ++k)
        for (const auto& [col, text] : cells) sheet.setCell(rowIndex + k, col, text);
    }
    rowIndex += std::min(repeat, kMaxRows);
    if (rowIndex >= kMaxRows) break;
  }
}

// --- XLS

struct XlsHandle {
  // The FreeXL handle is opened by the constructor and closed by the destructor; it stays null
  // when opening fails.
  const void* h = nullptr;
  explicit XlsHandle(const QString& file) {
    const int rc = freexl_open(QFile::encodeName(file).constData(), &h);
    if (rc != FREEXL_OK) {
      h = nullptr;
      fail(QStringLiteral("not a readable XLS workbook (error %1)").arg(rc));
    }
    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
      fail(QStringLiteral("the workbook is protected by a password"));
  }
  ~XlsHandle() {
    if (h) freexl_close(h);
  }
};

// Only the first 8 bytes decide, so shorter files end in the last failure. A zip is ODS when it
// holds content.xml and mimetype, and its mimetype must mention "spreadsheet". It is XLSX when it
// holds [Content_Types].xml and the workbook part.
Workbook::Kind detectKind(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    fail(QStringLiteral("the file cannot be read: %1").arg(f.errorString()));
  const QByteArray head = f.read(8);
  if (head.startsWith(QByteArray("PK\x03\x04", 4))) {
    ZipMemberReader zip(file);
    if (zip.contains(QStringLiteral("content.xml")) && zip.contains(QStringLiteral("mimetype"))) {
      if (!zip.read(QStringLiteral("mimetype")).contains("spreadsheet"))
        fail(QStringLiteral("the file is an OpenDocument file but not a spreadsheet"));
      return Workbook::Kind::Ods;
    }
    if (zip.contains(QStringLiteral("[Content_Types].xml")) && zip.contains(xlsxWorkbookPart(zip)))
      return Workbook::Kind::Xlsx;
    fail(QStringLiteral("the zip container is not an XLSX or ODS workbook"));
  }
  if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return Workbook::Kind::Xls;
  fail(QStringLiteral("not a spreadsheet file (XLSX, ODS or XLS)"));
}

}  // namespace

QString Worksheet::cell(int row, int column) const {
  auto r = rows_.find(row);
  if (r == rows_.end()) return {};
  auto c = r->second.find(column);
  return c == r->second.end() ? QString() : c->second;
}

void Worksheet::setCell(int row, int column, const QString& text) {
  // Empty texts and negative positions are ignored. columns_ grows to one past the widest column
  // seen, and rowCount comes from the last key of rows_.
  if (text.isEmpty() || row < 0 || column < 0) return;
  rows_[row][column] = text;
  columns_ = std::max(columns_, column + 1);
}

// Points into the worksheet and lives as long as it does; nullptr when the row holds no value.
const std::map<int, QString>* Worksheet::row(int row) const {
  auto r = rows_.find(row);
  return r == rows_.end() ? nullptr : &r->second;
}

Workbook::Workbook(const QString& fileName) : file_(fileName) {
  kind_ = detectKind(fileName);
  if (kind_ == Kind::Xlsx) {
    ZipMemberReader zip(fileName);
    const QString part = xlsxWorkbookPart(zip);
    const Relations rels = readRelations(zip, part);
    pugi::xml_document doc;
    parseXml(doc, zip.read(part), part);
    const pugi::xml_node wb = child(doc, "workbook");
    const QString d1904 = attrText(child(wb, "workbookPr"), "date1904");
    date1904_ = d1904 == QLatin1String("1") || d1904 == QLatin1String("true");
    for (pugi::xml_node s = child(wb, "sheets").first_child(); s; s = s.next_sibling()) {
      if (!is(s, "sheet")) continue;
      // A sheet whose id has no relationship is left out of both titles_ and parts_, so the two
      // lists stay index-aligned for readSheet.
      auto target = rels.byId.find(attrText(s, "id"));
      if (target == rels.byId.end()) continue;  // chart sheets and broken links hold no cells
      titles_ << attrText(s, "name");
      parts_ << target->second;
    }
  } else if (kind_ == Kind::Ods) {
    ZipMemberReader zip(fileName);
    pugi::xml_document doc;
    parseXml(doc, zip.read(QStringLiteral("content.xml")), QStringLiteral("content.xml"));
    // Titles are taken in the order of the tables, and readSheet counts the tables the same way,
    // so an index finds the same table.
    for (pugi::xml_node t = odsSpreadsheet(doc).first_child(); t; t = t.next_sibling())
      if (is(t, "table")) titles_ << attrText(t, "name");
  } else {
    XlsHandle xls(fileName);
    unsigned int count = 0;
    freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int i = 0; i < count; ++i) {
      const char* name = nullptr;
      freexl_get_worksheet_name(xls.h, (unsigned short)i, &name);
      // A sheet without a name gets an empty title rather than being dropped, so indexes match
      // FreeXL's sheet numbers.
      titles_ << QString::fromUtf8(name ? name : "");
    }
  }
  // Since an empty workbook throws here, readSheet(0) has a sheet for every constructed Workbook.
  if (titles_.isEmpty()) fail(QStringLiteral("the workbook holds no worksheet"));
}

Worksheet Workbook::readSheet(int index) const {
  if (index < 0 || index >= sheetCount())
    fail(QStringLiteral("there is no worksheet %1").arg(index + 1));
  if (kind_ == Kind::Xlsx) return readXlsxSheet(file_, parts_[index], date1904_, titles_[index]);
  Worksheet sheet;
  sheet.title = titles_[index];
  if (kind_ == Kind::Ods) {
    ZipMemberReader zip(file_);
    pugi::xml_document doc;
    parseXml(doc, zip.read(QStringLiteral("content.xml")), QStringLiteral("content.xml"));
    int n = 0;
    for (pugi::xml_node t = odsSpreadsheet(doc).first_child(); t; t = t.next_sibling()) {
      if (!is(t, "table")) continue;
      // Non-table children are skipped before counting, so n counts tables only.
      if (n++ != index) continue;
      int row = 0;
      odsRows(t, sheet, row);
      break;
    }
    return sheet;
  }
  XlsHandle xls(file_);
  if (freexl_select_active_worksheet(xls.h, (unsigned short)index) != FREEXL_OK)
    fail(QStringLiteral("the worksheet %1 cannot be read").arg(sheet.title));
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_worksheet_dimensions(xls.h, &rows, &columns) != FREEXL_OK)
    fail(QStringLiteral("the worksheet %1 cannot be read").arg(sheet.title));
  // Rows beyond kMaxRows are not read. The column count cannot exceed an unsigned short.
  for (unsigned int r = 0; r < rows && r < unsigned(kMaxRows); ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue v;
      if (freexl_get_cell_value(xls.h, r, c, &v) != FREEXL_OK) continue;
      QString text;
      switch (v.type) {
        case FREEXL_CELL_INT:
          text = QString::number(v.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          text = numberText(v.value.double_value);
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        // FreeXL hands dates and times over as text; date-times at midnight lose their time, just
        // as in the XLSX and ODS paths.
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
          if (v.type == FREEXL_CELL_DATETIME && text.endsWith(QLatin1String(" 00:00:00")))
            text.chop(9);
          break;
        // Other cell types (such as empty cells) leave the text empty, so nothing is stored.
        default:
          break;
      }
      sheet.setCell(int(r), int(c), text);
    }
  }
  return sheet;
}

QString ColumnLetters(int column) {
  QString out;
  // Bijective base 26: column 27 makes n 28, giving 'B' and then 'A', so "AB".
  for (int n = column + 1; n > 0; n = (n - 1) / 26) out.prepend(QChar(u'A' + (n - 1) % 26));
  return out;
}

// Builds a dense grid up to the used extent. Rows above the first value and gaps inside a row come
// as empty strings, since rowCount is the last used row plus one.
std::vector<QStringList> ReadFirstWorksheet(const QString& fileName) {
  const Workbook book(fileName);
  const Worksheet sheet = book.readSheet(0);
  std::vector<QStringList> rows;
  rows.reserve(size_t(sheet.rowCount()));
  for (int r = 0; r < sheet.rowCount(); ++r) {
    QStringList row;
    row.reserve(sheet.columnCount());
    for (int c = 0; c < sheet.columnCount(); ++c) row << sheet.cell(r, c);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace vx
