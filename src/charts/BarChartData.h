#pragma once
// The frequency chart as data: the chosen rows of a result list turned into points
// of one statistic, the kind the chart can take, the value-axis scale and the
// texts of its titles.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

enum BarChartKind {
  kVerticalBars = 1,
  kHorizontalBars = 2,
  kPieChart = 3,
  kWordCloudChart = 5,
  kDonutChart = 6
};
// Which list the chart reads: 1 the word grid, 2 the phrase grid, 3 the word pairs.
enum BarChartSourceList { kSourceWords = 1, kSourcePhrases = 2, kSourcePairs = 3 };

// "Frequency", "% Showed", "% Processed", "% Total", "No of Cases", "% of Cases"
// (+ "Deviation", "Z value" for a grid of more than 9 columns).
QStringList WordStatisticNames(bool withDeviation);
QStringList CloudStatisticNames();   // "Frequency", "No of Cases"
QStringList PhraseStatisticNames();  // "Frequency", "No of Cases", "% of Cases"

// The field (from 1, field 1 the item) holding statistic item k of the source's list.
int StatisticField(int source, int item);

struct BarChartPoint {
  QString label;
  double value = 0;
};

struct BarChartData {
  QString title;
  QString leftTitle;
  QString bottomTitle = QStringLiteral("Items");
  std::vector<BarChartPoint> points;
  double largest = 0;
  bool percent = false;  // values shown with a percent sign
  int kind = kVerticalBars;
};

// Rows are the chosen rows' cells joined by TABs ("%" removed here). With fewer than
// 15 rows the vertical bars are shown whatever kind was asked for. `others` adds a
// last point "Others" with that value (NaN: none).
BarChartData BuildBarChart(int source, const QStringList& rows, int field,
                           const QString& statisticName, int kind, double others);
// The statistic summed over the rows not chosen; "View Others" offers it for the
// frequency statistics only (not for case counts, "Deviation" or "Z value").
bool OthersAllowed(const QString& statisticName);
double OthersValue(const QStringList& allRows, const QStringList& chosenRows, int field);

struct AxisScale {
  double increment = 1;
  double maximum = 1;
};
// Increment 0.2 below 2, 0.5 below 5, else Round(1.1 v / 10); maximum 1.1 v, rounded
// above 10.
AxisScale ValueAxisScale(double largest);
// "#,##0.0" or "#,##0.0%".
QString FormatAxisValue(double value, bool percent);

// "Sort Chart": the points by value or by label, ascending or descending; equal keys
// keep their order.
void SortChartPoints(std::vector<BarChartPoint>& points, bool byLabel, bool ascending);

// Cloud words from the points: weights rounded, those below 1 refused by the cloud.
std::vector<std::pair<QString, int>> CloudWordsFromPoints(const std::vector<BarChartPoint>& points);

// Category labels of the bar kinds. The chart gives each label the axis length shared
// among count + 1 places, less 4 pixels on either side; a longer label is cut short.
double CategoryLabelRoom(double axisLength, int count);
// The length a label of that width and height takes along the bottom axis at `angle`
// degrees (0 horizontal, 90 vertical).
double LabelExtent(double width, double height, int angle);
// The bottom-label mode of vertical bars after drawing: a horizontal (or alternate)
// mode whose labels would be cut becomes 45 degrees, or 90 when they would still be
// cut at 45; 45 and 90 stay.
int FittedBottomLabelMode(int mode, const std::vector<double>& widths, double height,
                          double axisLength);
// The label font size from `start` down to `minimum`; `heightAt(size)` is the label
// height at a size. Bottom labels of vertical bars keep axis length / (height x count)
// at 1.2 or more; left labels of horizontal bars keep every label within its room.
// `minimum` when no size fits.
int FitBottomLabelSize(double axisLength, int count, const std::function<double(int)>& heightAt,
                       int start = 8, int minimum = 4);
int FitLeftLabelSize(double axisLength, int count, const std::function<double(int)>& heightAt,
                     int start = 8, int minimum = 4);

}  // namespace vx
