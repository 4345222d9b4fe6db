#pragma once
// Spreadsheet cell ranges ("A1:C20") and bracketed passages of a document.
#include <QString>

namespace vx {

// Splits a range such as "AA10:AB20" into 0-based cells (columns A..ZZZ, rows
// from 1 in the text). True when both cells are well formed, the first one is
// not negative and the last column is below 256 (IV is the last accepted).
bool ParseCellRange(const QString& range, int& firstRow, int& firstCol, int& lastCol, int& lastRow);

// Switches of RemoveBracketedText; all off at start.
struct BracketSwitches {
  bool RemoveBraces = false;    // delete "{...}" passages
  bool RemoveBrackets = false;  // delete "[...]" passages
  bool KeepInBrackets = false;  // keep only the "[...]" passages, each after a blank
};
BracketSwitches& bracketSwitches();

// Applies the switches to a document text, in the order above.
void RemoveBracketedText(QString& text);

}  // namespace vx
