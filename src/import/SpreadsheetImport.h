#pragma once
// One worksheet, or a block of it, as the tab-separated file that the delimited import reads:
// one line per row, cells cleaned so that line breaks and TABs survive as "//p//" and "//t//".
#include <QString>
#include <QStringList>
#include <optional>

namespace vx {

class Worksheet;

struct SheetRange {
  int firstRow = 0, firstColumn = 0, lastColumn = 0, lastRow = 0;  // 0-based, inclusive
};

// "B2:D10": one to three column letters and a row number on each side of ":" (upper case,
// blanks around each side ignored); none when a side does not read.
std::optional<SheetRange> ParseSheetRange(const QString& text);
// The used part of the sheet, at most as many columns as a case table can take beside its
// record identifier.
SheetRange WholeSheetRange(const Worksheet& sheet);
inline constexpr int MaxSheetColumns = 2029;

// CR LF, LF and CR become "//p//", TAB "//t//", other control characters a blank.
QString CleanSheetCell(QString text);
// The lines of the range: cells joined by TAB, every row as wide as the range.
QStringList SheetRangeLines(const Worksheet& sheet, const SheetRange& range);
// Writes them as UTF-8 with a byte-order mark; throws std::runtime_error when it cannot.
void WriteSheetRange(const Worksheet& sheet, const SheetRange& range, const QString& fileName);

}  // namespace vx
