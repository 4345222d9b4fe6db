#include "reports/TableWriters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringConverter>
#include <QXmlStreamWriter>
#include <algorithm>
#include <stdexcept>

#include "data/Varorder.h"
#include "platform/AnsiCodec.h"
#include "platform/Dbf.h"
#include "services/OfficeConverter.h"

namespace vx {

namespace {

// [[noreturn]] lets callers use it where execution must not continue; the file name is shown with
// native separators.
[[noreturn]] void fail(const QString& file, const QString& why) {
  throw std::runtime_error(
      QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), why).toStdString());
}

// Output through QSaveFile: the target changes only when every byte is written.
class Output {
 public:
  // An open failure throws at once, before any content is written.
  explicit Output(const QString& fileName) : file_(fileName) {
    if (!file_.open(QIODevice::WriteOnly)) fail(fileName, file_.errorString());
  }
  void write(const QByteArray& bytes) {
    buffer_ += bytes;
    // Bytes are collected and written in chunks once more than 1 MiB (1 << 20) is pending.
    if (buffer_.size() > (1 << 20)) flush();
  }
  void write(const QString& text) { write(text.toUtf8()); }
  // Flushing first makes text already passed to write() come before anything a caller writes
  // straight to the device.
  QIODevice* device() {
    flush();
    return &file_;
  }
  // If commit is never reached, for example when a writer throws, QSaveFile discards its temporary
  // file and the old target stays.
  void commit() {
    flush();
    if (!file_.commit()) fail(file_.fileName(), file_.errorString());
  }

 private:
  void flush() {
    if (buffer_.isEmpty()) return;
    // A short write counts as a failure.
    if (file_.write(buffer_) != buffer_.size()) fail(file_.fileName(), file_.errorString());
    buffer_.clear();
  }
  QSaveFile file_;
  QByteArray buffer_;
};

// Quotes only when needed, doubling inner quotes: a,b becomes "a,b", and say "hi" becomes "say
// ""hi""". Plain text passes through unchanged.
QString quoted(const QString& field, QChar separator) {
  if (!field.contains(separator) && !field.contains(u'"') && !field.contains(u'\n') &&
      !field.contains(u'\r'))
    return field;
  QString q = field;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

QString htmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

// Writes the whole content in one go, with the same all-or-nothing replacement as the writers.
void WriteFileReplacing(const QString& fileName, const QByteArray& bytes) {
  Output out(fileName);
  out.write(bytes);
  out.commit();
}

namespace {

QByteArray rtfEscaped(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u == u'\\' || u == u'{' || u == u'}') {
      out += '\\';
      out += char(u);
    } else if (u == u'\n') {
      out += "\\line ";
    } else if (u == u'\t') {
      out += "\\tab ";
    } else if (u == u'\r') {
    } else if (u >= 0x20 && u < 0x80) {
      out += char(u);
    } else if (u >= 0x80) {
      // Readers take one UTF-16 unit per \u, as a signed number, and skip the "?".
      out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
    }
  }
  return out;
}

}  // namespace

void WriteGridRtf(const GridTable& table, const QString& fileName) {
  const std::vector<int> columns = table.visibleColumns();
  Output out(fileName);
  out.write(
      QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                 "\\paperw11906\\paperh16838\\margl720\\margr720\\margt720\\margb720\n"));
  // The row definition, with the right edge of every cell, is built once and repeated before each
  // row.
  QByteArray rowStart = "\\trowd\\trgaph70\\trleft0";
  int right = 0;
  // Right edges accumulate: widths of 80 and 10 pixels give 1200, then 1200 + 360 = 1560 twips,
  // because the 10 is first raised to 24.
  for (const int c : columns) {
    // Pixels to twips, never so narrow that Word folds every letter onto its own line.
    right += std::max(table.columnWidth(c), 24) * 15;
    rowStart +=
        "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
        "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
        QByteArray::number(right);
  }
  rowStart += '\n';
  for (int r = 0; r < table.rowCount(); ++r) {
    QByteArray row = rowStart;
    for (const int c : columns) {
      // Fixed rows and fixed columns are set bold as headings.
      const bool heading = r < table.fixedRows || c < table.fixedColumns;
      row += "\\pard\\intbl\\f0\\fs18";
      row += heading ? "\\b " : "\\b0 ";
      row += rtfEscaped(PlainCellText(table.cell(r, c)));
      row += "\\cell\n";
    }
    row += "\\row\n";
    out.write(row);
  }
  out.write(QByteArray("\\pard\\par\n}\n"));
  out.commit();
}

void ConvertWithLibreOffice(const QString& source, const QString& fileName, const QString& filter) {
  // ConvertOne returns the converted file's path, or an empty string with error filled in.
  OfficeConverter converter;
  converter.setTimeoutMs(officeConversionTimeoutMs());
  QString error;
  const QString converted = converter.ConvertOne(source, filter, &error);
  if (converted.isEmpty()) {
    // When the converter reports that it is missing, the message names the packages that supply
    // it.
    if (error == OfficeConverter::notInstalledText())
      error += QStringLiteral(
          " (the packages libreoffice-writer-nogui and libreoffice-calc-nogui): Word 97-2003 "
          "and Excel 97-2003 files are made by it");
    fail(fileName, error);
  }
  QFile in(converted);
  if (!in.open(QIODevice::ReadOnly)) fail(fileName, in.errorString());
  // The converted file is copied into the target through Output in 1 MiB reads, so the target is
  // replaced only if the whole copy succeeds.
  Output out(fileName);
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(1 << 20);
    // An empty read with an error is a failure; otherwise the loop ends through atEnd.
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) fail(fileName, in.errorString());
    out.write(chunk);
  }
  out.commit();
}

// Every row is flattened first so that the widest text of each column is known before anything is
// written.
void WriteGridText(const GridTable& table, const QString& fileName) {
  const std::vector<int> columns = table.visibleColumns();
  std::vector<qsizetype> widths(columns.size(), 0);
  std::vector<QStringList> plain;
  plain.reserve(std::size_t(table.rowCount()));
  for (int r = 0; r < table.rowCount(); ++r) {
    QStringList row;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      QString text = PlainCellText(table.cell(r, columns[i]));
      // Line breaks and tabs become spaces so each row stays on one line.
      text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
      text.replace(u'\n', u' ');
      text.replace(u'\t', u' ');
      widths[i] = std::max(widths[i], text.size());
      row << text;
    }
    plain.push_back(std::move(row));
  }
  Output out(fileName);
  // The file starts with the UTF-8 byte order mark, and Output encodes the text as UTF-8.
  out.write(QByteArray("\xEF\xBB\xBF"));
  for (const QStringList& row : plain) {
    QString line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Each column except the last is padded to its widest text plus two spaces. With widths 3
      // and 5, "ab" becomes "ab" plus three spaces before the next column.
      if (i + 1 < columns.size())
        line += row[qsizetype(i)].leftJustified(widths[i] + 2, u' ');
      else
        line += row[qsizetype(i)];
    }
    while (line.endsWith(u' ')) line.chop(1);
    // Trailing spaces are removed, and every line ends with CRLF.
    out.write(line + QStringLiteral("\r\n"));
  }
  out.commit();
}

// Writes one CRLF-terminated line per row, in UTF-8 with no byte order mark. A field is quoted
// only when it holds the separator, a quote or a line break.
void WriteGridDelimited(const GridTable& table, const QString& fileName, QChar separator) {
  const std::vector<int> columns = table.visibleColumns();
  Output out(fileName);
  for (int r = 0; r < table.rowCount(); ++r) {
    QString line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i) line += separator;
      line += quoted(PlainCellText(table.cell(r, columns[i])), separator);
    }
    line += QStringLiteral("\r\n");
    out.write(line);
  }
  out.commit();
}

void WriteGridHtml(const GridTable& table, const QString& fileName) {
  const std::vector<int> columns = table.visibleColumns();
  Output out(fileName);
  out.write(
      QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<style>\n"
                     "table { border-collapse: collapse; }\n"
                     "th, td { border: 1px solid #c0c0c0; padding: 2px 6px; }\n"
                     "th { background: #f0f0f0; }\n</style>\n</head>\n<body>\n<table>\n"));
  for (int r = 0; r < table.rowCount(); ++r) {
    QString line = QStringLiteral("<tr>");
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Fixed rows, and columns whose index is below fixedColumns, are written as <th> headings.
      const bool heading = r < table.fixedRows || columns[i] < table.fixedColumns;
      const QString& text = table.cell(r, columns[i]);
      // Cells that already hold markup are written as they are; all other text is HTML-escaped.
      const QString cell = HoldsCellMarkup(text) ? text : htmlEscaped(text);
      line += (heading ? QStringLiteral("<th>") : QStringLiteral("<td>")) + cell +
              (heading ? QStringLiteral("</th>") : QStringLiteral("</td>"));
    }
    line += QStringLiteral("</tr>\n");
    out.write(line);
  }
  out.write(QStringLiteral("</table>\n</body>\n</html>\n"));
  out.commit();
}

// Turns a heading into an XML element name. '#' becomes "no" and '%' becomes "PCT". Any other
// character that is not a letter, digit, '-', '.', ':' or '_' becomes '_', then one pass collapses
// doubled underscores. "# of cases" gives "no_of_cases". An empty heading gives "COL" plus the
// position. A name that does not start with a letter gets "D" in front, so "12" becomes "D12".
QString XmlFieldName(const QString& heading, int position) {
  QString s = heading;
  s.replace(u'#', QStringLiteral("no"));
  s.replace(u'%', QStringLiteral("PCT"));
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    const bool ok = u == u'-' || u == u'.' || u == u':' || u == u'_' || (u >= u'0' && u <= u'9') ||
                    (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    if (!ok) c = u'_';
  }
  s.replace(QStringLiteral("__"), QStringLiteral("_"));
  if (s.isEmpty()) s = QStringLiteral("COL") + QString::number(position);
  const char16_t first = s.front().unicode();
  if (!((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z'))) s.prepend(u'D');
  return s;
}

void WriteGridXml(const GridTable& table, const QString& fileName) {
  const std::vector<int> columns = table.visibleColumns();
  QStringList names;
  for (int c : columns)
    names << XmlFieldName(table.rowCount() ? PlainCellText(table.cell(0, c)) : QString(), c + 1);
  Output out(fileName);
  // QXmlStreamWriter writes straight into the QSaveFile, because device() flushes the buffer
  // first.
  QXmlStreamWriter x(out.device());
  x.setAutoFormatting(true);
  x.writeStartDocument();
  x.writeStartElement(QStringLiteral("Table"));
  for (int r = 1; r < table.rowCount(); ++r) {
    x.writeStartElement(QStringLiteral("Row"));
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const QString& text = table.cell(r, columns[i]);
      // Empty cells are left out, so rows can have different child elements.
      if (!text.isEmpty()) x.writeTextElement(names[qsizetype(i)], text);
    }
    x.writeEndElement();
  }
  x.writeEndElement();
  x.writeEndDocument();
  // The writer keeps track of device errors, and they are checked once at the end, before commit.
  if (x.hasError()) fail(fileName, QStringLiteral("the XML could not be written"));
  out.commit();
}

namespace {

QString jsonText(const QString& text) {
  QString s;
  s.reserve(text.size() + 2);
  s += u'"';
  for (QChar c : text) {
    switch (c.unicode()) {
      case u'"':
        s += QStringLiteral("\\\"");
        break;
      case u'\\':
        s += QStringLiteral("\\\\");
        break;
      case u'\n':
        s += QStringLiteral("\\n");
        break;
      case u'\r':
        s += QStringLiteral("\\r");
        break;
      case u'\t':
        s += QStringLiteral("\\t");
        break;
      default:
        if (c.unicode() < 0x20)
          s += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          s += c;
    }
  }
  s += u'"';
  return s;
}

}  // namespace

void WriteGridJson(const GridTable& table, const QString& fileName) {
  const std::vector<int> columns = table.visibleColumns();
  QStringList names;
  for (int c : columns)
    names << jsonText(table.rowCount() ? PlainCellText(table.cell(0, c)) : QString());
  Output out(fileName);
  // The output has the shape {"RECORDS":[{"RECORD":{...}}, ...]}, with one object per data row
  // after row 0 and every value as a string.
  out.write(QByteArray("{\"RECORDS\":["));
  for (int r = 1; r < table.rowCount(); ++r) {
    // Every record after the first is preceded by a comma.
    QString line = r > 1 ? QStringLiteral(",\n{\"RECORD\":{") : QStringLiteral("\n{\"RECORD\":{");
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i) line += u',';
      line += names[qsizetype(i)] + u':' + jsonText(PlainCellText(table.cell(r, columns[i])));
    }
    line += QStringLiteral("}}");
    out.write(line);
  }
  out.write(QByteArray("\n]}\n"));
  out.commit();
}

void WriteGridDbf(const GridTable& table, const QString& fileName) {
  const std::vector<int> columns = table.visibleColumns();
  // A table with too many fields is refused before any cell is checked or written.
  if (int(columns.size()) > kMaxTableFields)
    fail(fileName, QStringLiteral("a dBase table holds at most %1 fields").arg(kMaxTableFields));
  // Texts as they will be stored, checked first so that nothing is written for a table that
  // Windows-1252 cannot hold.
  std::vector<int> widths(columns.size(), 1);
  for (int r = 1; r < table.rowCount(); ++r) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const QString text = PlainCellText(table.cell(r, columns[i]));
      if (text.isEmpty()) continue;
      // A text that does not survive the round trip through toAnsi and fromAnsi cannot be stored.
      // The row number in the message is the table row, where row 1 is the first data row.
      if (fromAnsi(toAnsi(text)) != text)
        throw std::runtime_error(
            QStringLiteral("The cell in row %1, column \"%2\" holds characters that a dBase file "
                           "cannot store: %3")
                .arg(r)
                .arg(PlainCellText(table.cell(0, columns[i])), text.left(40))
                .toStdString());
      // Each field is as wide as its longest text, at least 1 and at most 254 characters.
      widths[i] = std::min<int>(254, std::max<int>(widths[i], int(text.size())));
    }
  }
  std::vector<DbfFieldSpec> specs;
  QSet<QString> used;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    QString name = MakeFieldName(PlainCellText(table.cell(0, columns[i])));
    // A name that is empty or starts with a non-letter gets "F" in front, then the name is cut to
    // ten characters.
    if (name.isEmpty() || !name.front().isLetter()) name = QStringLiteral("F") + name;
    name = name.left(10);
    const QString stem = name;
    // A duplicate gets a number, and the stem is shortened to stay within ten characters: a second
    // "AMOUNT_TOT" becomes "AMOUNT_TO2", and a tenth becomes "AMOUNT_T10".
    for (int n = 2; used.contains(name); ++n) {
      const QString suffix = QString::number(n);
      name = stem.left(10 - suffix.size()) + suffix;
    }
    used.insert(name);
    // Every field is a character field, so numbers are stored as text.
    specs.push_back({name, DbfKind::Char, widths[i], 0, false});
  }
  const QFileInfo info(fileName);
  // The hidden part file sits beside the target, for example "/data/res.dbf" gives
  // "/data/.res.part.dbf", so the final rename stays within one folder.
  const QString part = info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() +
                       QStringLiteral(".part.dbf");
  try {
    DbfTable::create(part, specs);
    DbfTable dbf;
    dbf.open(part, DbfTable::Access::ReadWrite, true);
    std::vector<uchar> record(std::size_t(dbf.recordLength()));
    for (int r = 1; r < table.rowCount(); ++r) {
      // Each record is blanked before its fields are set, so no values carry over from the
      // previous row.
      dbf.blankRecord(record.data());
      for (std::size_t i = 0; i < columns.size(); ++i)
        dbf.setText(record.data(), dbf.fields()[i], PlainCellText(table.cell(r, columns[i])));
      dbf.appendRecord(record.data());
    }
    dbf.flush();
    dbf.close();
  } catch (const std::exception& e) {
    // On any failure the part file is deleted and the error is reported under the target's name.
    QFile::remove(part);
    fail(fileName, QString::fromUtf8(e.what()));
  }
  // The old target is removed first because QFile::rename does not overwrite an existing file.
  QFile::remove(fileName);
  if (!QFile::rename(part, fileName)) {
    QFile::remove(part);
    fail(fileName, QStringLiteral("the file cannot be replaced"));
  }
}

}  // namespace vx
