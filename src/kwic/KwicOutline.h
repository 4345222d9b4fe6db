#pragma once
// The keyword-in-context outline without widgets: the node strings of a row
// for the current sort, the outline built from all rows (chains that cover the
// same rows collapse into one node), and the rows a node covers.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

struct KwicRow;
class KwicTable;

// Sort 0 (case number): the case, and the case, " - " and the keyword. Sort 1
// (keyword & before): the lower-cased keyword, then up to five phrases growing
// by the words before it; sort 2 (keyword & after) the same with the words
// after it. Sort 3 and above: the keyword, and the keyword, " - " and the
// row's value of that sort's variable (the last sort item may be the source
// column). Blanks inside a keyword become no-break spaces.
QStringList OutlineStrings(const KwicTable& table, const KwicRow& row, int sortIndex);

struct OutlineNode {
  QString text;
  int count = 0;              // rows under the node
  int targetCount = 0;        // of them, rows with the target value
  int parent = -1;            // index in the outline, -1 at the top
  std::vector<int> children;  // by count, descending
};

struct KwicOutline {
  std::vector<OutlineNode> nodes;
  std::vector<int> top;  // top-level nodes by count, descending
};

// ShowOutline's steps 3 to 6 without the tree widget. `targetColumn` > 0 and
// `targetValue`: rows whose cell in that grid column equals it count as target.
KwicOutline BuildKwicOutline(const KwicTable& table, int sortIndex, int targetColumn = 0,
                             const QString& targetValue = QString());

// The rows (indexes into table.rows) that a node of that text does not cover.
std::vector<int> RowsOutsideNode(const KwicTable& table, int sortIndex, const QString& nodeText);

// The caption summary over the visible rows (indexes into table.rows): for each
// independent variable, each value in order of first appearance with its share of
// the rows, as "value = 67%   "; the variables' groups separated by eight blanks.
QString KwicCaptionSummary(const KwicTable& table, const std::vector<int>& visibleRows);

}  // namespace vx
