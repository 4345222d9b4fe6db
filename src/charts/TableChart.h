#pragma once
// A table shown as a chart of several series: one series per chosen row, one point per
// column. The rows and columns can be exchanged, points and series removed or moved,
// and the chart kinds (bars, lines, stacked, 100 %, areas, radar) keep the value axis
// that the user last saw in a bar view.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

enum TableChartKind {
  kTableVerticalBars = 1,
  kTableHorizontalBars = 2,
  kTableLines = 3,
  kTableStacked = 4,
  kTableStacked100 = 5,
  kTableRadar = 6,
  kTableStackedArea = 40,
  kTableStackedArea100 = 50
};
bool IsTableChartKind(int kind);

struct TableChartSeries {
  QString title;
  std::vector<double> values;  // one per label
};

struct TableChartData {
  QString title;
  // The value axis title, the title of the points' axis and the title that an exchange
  // of rows and columns swaps with the points' title.
  QString valueTitle, pointTitle, rightTitle;
  QStringList labels;
  std::vector<TableChartSeries> series;
  double minimum = 0, maximum = 0, increment = 0;  // the value axis as the opener set it
  bool percent = false;                            // "%" after the values
  bool stackedOffered = true;

  int pointCount() const { return int(labels.size()); }
  int seriesCount() const { return int(series.size()); }
};

// A grid (row 0 a corner cell and the column headings, column 0 the row names) as one
// series per row: cells read as numbers with "%" removed, an empty cell 0. The value
// axis runs from 0 (or 1.1 x a negative smallest value) to 1.1 x the largest value, the
// increment 0.2 below 2, 0.5 below 5, else round(1.1 x largest / 10). Titles are the
// caller's.
TableChartData TableChartFromGrid(const std::vector<QStringList>& table);
// The value-axis rule above for a smallest and largest value.
void SetTableValueAxis(TableChartData& data, double smallest, double largest);

// Rows and columns exchanged: each former point becomes a series titled with its label,
// holding one value per former series. The points' and right titles swap.
void ExchangeRowsAndColumns(TableChartData& data);
void RemoveTablePoint(TableChartData& data, int point);
void RemoveTableSeries(TableChartData& data, int series);
void MoveTableSeries(TableChartData& data, int from, int to);
// Values (and labels) at positions `from` and `to` exchanged in every series.
void SwapTableValues(TableChartData& data, int from, int to);

// The largest sum over the series at one point (negative values count as they are).
double LargestStackSum(const TableChartData& data);
double LargestTableValue(const TableChartData& data);
double SmallestTableValue(const TableChartData& data);
// Cumulative tops of stacked areas per series; as shares of each point's total (x 100)
// with `percent`. A point whose total is 0 stays at 0.
std::vector<std::vector<double>> StackedTops(const TableChartData& data, bool percent);

// The value axis of the kinds and what a bar view leaves behind for the others.
struct ValueAxis {
  double minimum = 0, maximum = 0, increment = 0;  // increment 0: chosen by the chart
  bool automatic = false;
};

// Computes the automatic range of a kind: 0 (or the smallest negative value) to the
// largest value, the largest stack for stacked kinds, 100 for the 100 % kinds.
ValueAxis AutomaticValueAxis(const TableChartData& data, int kind);

class TableChartAxes {
 public:
  // The opener's fixed range; the bar view remembers it.
  void Reset(const TableChartData& data);
  // The kind handlers, each from the current kind.
  void VerticalBars(const TableChartData& data);
  void HorizontalBars(const TableChartData& data);
  void Lines(const TableChartData& data);
  void Stacked(const TableChartData& data);
  void Stacked100(const TableChartData& data);
  void StackedArea(const TableChartData& data);
  void StackedArea100(const TableChartData& data);
  void Radar(const TableChartData& data);
  void Apply(int kind, const TableChartData& data);

  int kind() const { return kind_; }
  // The value axis as shown (the bottom axis of horizontal bars).
  ValueAxis value() const;
  // The user's limits (the options dialog) replace the shown range.
  void SetValue(const ValueAxis& axis) { value_ = axis; }
  // Lines widen the points' axis by m = range / 40, at most 1, on both sides.
  static double LineMargin(int pointCount);

 private:
  int kind_ = kTableVerticalBars;
  ValueAxis value_;
  double barMinimum_ = 0, barMaximum_ = 0;
  double before100Maximum_ = 0, before100Increment_ = 0;
  double lastBarIncrement_ = 0;
};

// "Search %s in %s...", "Remove %s": the menu captions of a clicked point. Upper-cased
// with "&" doubled for the removal items.
QString TableSearchCaption(const QString& series, const QString& point, bool exchanged);
QString TableRemoveCaption(const QString& text);

// Markers of line series by their number n from 1: n mod 7 gives 1 rectangle,
// 2 triangle, 3 cross, 4 star, 5 down triangle, 6 diagonal cross, 0 circle.
int LineMarkerStyle(int seriesNumber);

// The look remembered in section "CROSSTAB".
struct TableChartLook {
  int kind = kTableVerticalBars;
  int width = 0, top = 0, left = 0, height = 0;
  bool legendCheckboxes = false;
  bool grid = true, marks = false, arrow = false, dark3D = true, orthogonal = false;
  int zoom = 73, pct3D = 50, perspective = 25, barWidth = 70, barDepth = 100, elevation = 344,
      rotation = 341;
  int leftFontSize = 10, leftSeparation = 1, leftMargin = 1;
  int bottomFontSize = 10, bottomSeparation = 1, bottomMargin = 1;
  int marksFontSize = 10, marksDistance = 1;
  int legendPosition = 3;  // 0 left, 1 right, 2 top, 3 bottom
  int legendTop = 11;
  QString leftFont, topFont, bottomFont, rightFont;  // FontToText forms
};
// Read and written only when the program settings file exists; a read key keeps the
// current value as its default.
bool ReadTableChartLook(TableChartLook& look);
bool WriteTableChartLook(const TableChartLook& look);

}  // namespace vx
