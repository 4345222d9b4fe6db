#pragma once
// The bubble plot as data: a table of numbers whose positive cells get circles of
// area proportional to their values, with row and column labels, colours per cell,
// flipping, removal, and the picture that copy, save, print and the report take.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <vector>

#include "charts/ChartColors.h"

class QPainter;

namespace vx {

struct BubbleTable {
  QString title;
  QStringList rowLabels;             // trimmed, without the column-0 heading
  QStringList columnLabels;          // trimmed, without the row-0 corner
  std::vector<QStringList> cells;    // one list of column texts per row
  std::map<QString, TColor> colors;  // "row TAB column" (labels trimmed) -> colour
  bool flipped = false;
  bool fromCrosstab = false;

  int rowCount() const { return static_cast<int>(rowLabels.size()); }
  int columnCount() const { return static_cast<int>(columnLabels.size()); }
  static QString colorKey(const QString& row, const QString& column);
  // The stored colour of a cell, sky blue when none.
  QColor cellColor(int row, int column) const;
};

// A table from a result grid (row 0 the headings, column 0 the labels): labels are
// trimmed (the grid shows them with their blanks), cells lose their "%" signs; only the
// first `dataColumns` columns after the labels are taken (statistics columns left out).
BubbleTable BubbleTableFromGrid(const std::vector<QStringList>& grid, int dataColumns);

// A cell's number: every "%" removed, trimmed, read in the user's format or with a
// point; `ok` false for text.
double BubbleCellValue(const QString& text, bool* ok);
// The largest number of the table (0 when none is positive).
double LargestBubbleValue(const BubbleTable& table);

// T[1] … T[150] for cell size s and largest value M (all 0 when M <= 0).
using BubbleThresholds = std::array<double, 151>;
BubbleThresholds ComputeBubbleThresholds(int cellSize, double largest);
// 0 for x <= 0, else the smallest i in 1 … 149 with x <= T[i], else 150.
int BubbleNumber(double value, const BubbleThresholds& thresholds);
// The cell rectangle shrunk on every side by (s − i + 2) / 2, truncated.
QRect BubbleRect(const QRect& cell, int cellSize, int bubble);
// Draws one bubble: grey disc, then the fill colour one pixel smaller, anti-aliased.
void DrawBubble(QImage& target, const QRect& box, const QColor& fill, const QColor& background);
void DrawBubble(QPainter& painter, const QRect& box, const QColor& fill, const QColor& background);

// Rows become columns and the other way round, colours follow.
void FlipBubbleTable(BubbleTable& table);
// Removes rows (or columns) first … last.
void RemoveBubbleRows(BubbleTable& table, int first, int last);
void RemoveBubbleColumns(BubbleTable& table, int first, int last);

struct BubblePictureLayout {
  int cellSize = 40;
  QFont titleFont;
  QFont labelFont;
  int labelColumnWidth = 0;  // 0: from the longest row label
  int labelRowHeight = 0;    // 0: from the longest column label
};
// Label sizes as the grid would give them.
int BubbleLabelColumnWidth(const BubbleTable& table, const QFont& labelFont);
int BubbleLabelRowHeight(const BubbleTable& table, const QFont& labelFont);
// h = round((lines × 1.1 + 0.5) × height of "Bq") in the title font.
int BubbleTitleHeight(const QString& title, const QFont& titleFont);
QSize BubblePictureSize(const BubbleTable& table, const BubblePictureLayout& layout);
QImage BubblePicture(const BubbleTable& table, const BubblePictureLayout& layout);
// The title font made smaller by one point while the title has three lines or more
// and the size is above 8.
QFont ShrinkBubbleTitleFont(const QString& title, QFont font);

}  // namespace vx
