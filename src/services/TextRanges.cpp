#include "services/TextRanges.h"

namespace vx {
namespace {

bool isLetter(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

// One cell reference: up to three column letters, then the row number (both from 1).
bool parseCell(const QString& cell, int& column, int& row) {
  int letters = 0;
  while (letters < 3 && letters < cell.size() && isLetter(cell.at(letters))) ++letters;
  // A single letter reads the row from the second character on, whatever it is.
  if (letters == 0) return false;
  column = 0;
  for (int i = 0; i < letters; ++i) column = column * 26 + (cell.at(i).unicode() - 64);
  bool ok = false;
  row = cell.mid(letters).toInt(&ok);
  return ok;
}

// Deletes every passage from `open` through the next `close` (through the end
// when the passage is not closed).
void removePassages(QString& text, QChar open, QChar close) {
  qsizetype from;
  while ((from = text.indexOf(open)) >= 0) {
    const qsizetype to = text.indexOf(close, from + 1);
    text.remove(from, to < 0 ? text.size() - from : to - from + 1);
  }
}

}  // namespace

bool ParseCellRange(const QString& range, int& firstRow, int& firstCol, int& lastCol,
                    int& lastRow) {
  const QString upper = range.toUpper();
  const qsizetype colon = upper.indexOf(QLatin1Char(':'));
  if (colon < 0) return false;
  const QString first = upper.left(colon).trimmed();
  const QString last = upper.mid(colon + 1).trimmed();
  if (first.isEmpty() || last.isEmpty()) return false;
  int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (!parseCell(first, c1, r1) || !parseCell(last, c2, r2)) return false;
  firstCol = c1 - 1;
  firstRow = r1 - 1;
  lastCol = c2 - 1;
  lastRow = r2 - 1;
  // A last cell before row 1 would give callers a range that runs backwards.
  return firstCol >= 0 && firstRow >= 0 && lastRow >= 0 && lastCol < 256;
}

BracketSwitches& bracketSwitches() {
  static BracketSwitches switches;
  return switches;
}

void RemoveBracketedText(QString& text) {
  const BracketSwitches& s = bracketSwitches();
  if (s.RemoveBraces) removePassages(text, QLatin1Char('{'), QLatin1Char('}'));
  if (s.RemoveBrackets) removePassages(text, QLatin1Char('['), QLatin1Char(']'));
  if (!s.KeepInBrackets) return;
  // Each "[" becomes the blank before its passage, and what lies between the
  // previous "]" and it goes.
  qsizetype start = 0;
  qsizetype open = 0, close = 0;
  do {
    open = text.indexOf(QLatin1Char('['));
    if (open >= 0) {
      text[open] = QLatin1Char(' ');
      if (open > start) text.remove(start, open - start);
    }
    close = text.indexOf(QLatin1Char(']'));
    if (close >= 0) start = close;
  } while (open >= 0 && close >= 0);
  const qsizetype rest = text.indexOf(QLatin1Char(']'));
  if (rest >= 0) text.truncate(rest);
}

}  // namespace vx
