/*
 * Turns a worksheet, or a rectangle of it, into tab-separated text. ParseSheetRange or
 * WholeSheetRange gives the rectangle, SheetRangeLines builds one line per row, and
 * WriteSheetRange saves those lines as UTF-8 with CR LF line ends.
 */
#include "import/SpreadsheetImport.h"

#include <QSaveFile>
#include <stdexcept>

#include "platform/Spreadsheet.h"

namespace vx {

namespace {

// The letters build a base-26 column number with A as 1, so "AA10" gives column 27 and row 10,
// stored 0-based as 26 and 9.
bool parseCell(const QString& text, int& row, int& column) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  int c = 0;
  while (i < t.size() && t[i] >= u'A' && t[i] <= u'Z') c = c * 26 + (t[i++].unicode() - u'A' + 1);
  // Refused: no letters, more than three letters, or nothing after the letters.
  if (i == 0 || i > 3 || i == t.size()) return false;
  bool ok = false;
  const int r = t.mid(i).toInt(&ok);
  // The digit test rejects a sign or blank after the letters, which toInt would accept; rows below
  // 1 are refused too.
  if (!ok || r < 1 || !t[i].isDigit()) return false;
  row = r - 1;
  column = c - 1;
  return true;
}

}  // namespace

std::optional<SheetRange> ParseSheetRange(const QString& text) {
  const QStringList sides = text.toUpper().split(u':');
  if (sides.size() != 2) return std::nullopt;
  SheetRange r;
  if (!parseCell(sides[0], r.firstRow, r.firstColumn) ||
      !parseCell(sides[1], r.lastRow, r.lastColumn))
    return std::nullopt;
  if (r.lastRow < r.firstRow || r.lastColumn < r.firstColumn) return std::nullopt;
  return r;
}

SheetRange WholeSheetRange(const Worksheet& sheet) {
  SheetRange r;
  // An empty sheet gives lastRow -1, so SheetRangeLines yields no lines.
  r.lastRow = sheet.rowCount() - 1;
  r.lastColumn = std::min(sheet.columnCount(), MaxSheetColumns) - 1;
  return r;
}

QString CleanSheetCell(QString text) {
  // CR LF is replaced first so that it becomes one marker, not two.
  text.replace(QLatin1String("\r\n"), QLatin1String("//p//"));
  text.replace(u'\n', QLatin1String("//p//"));
  text.replace(u'\r', QLatin1String("//p//"));
  text.replace(u'\t', QLatin1String("//t//"));
  for (QChar& c : text)
    if (c.unicode() < 32) c = u' ';
  return text;
}

QStringList SheetRangeLines(const Worksheet& sheet, const SheetRange& range) {
  QStringList lines;
  for (int r = range.firstRow; r <= range.lastRow; ++r) {
    QString line;
    const std::map<int, QString>* cells = sheet.row(r);
    for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
      // The TAB is added before the lookup, so a missing row or cell still adds its separator and
      // each line has one TAB fewer than the range has columns.
      if (c > range.firstColumn) line += u'\t';
      if (!cells) continue;
      auto it = cells->find(c);
      if (it != cells->end()) line += CleanSheetCell(it->second);
    }
    lines << line;
  }
  return lines;
}

void WriteSheetRange(const Worksheet& sheet, const SheetRange& range, const QString& fileName) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any existing file as it was.
  QSaveFile out(fileName);
  if (!out.open(QIODevice::WriteOnly))
    throw std::runtime_error(
        QStringLiteral("%1 cannot be written: %2").arg(fileName, out.errorString()).toStdString());
  out.write("\xEF\xBB\xBF");
  for (const QString& line : SheetRangeLines(sheet, range)) {
    out.write(line.toUtf8());
    out.write("\r\n");
  }
  if (!out.commit())
    throw std::runtime_error(
        QStringLiteral("%1 cannot be written: %2").arg(fileName, out.errorString()).toStdString());
}

}  // namespace vx
