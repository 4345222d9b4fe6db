#pragma once
// One variable's frequency table as a chart: which kinds are offered, the bar axis,
// the histogram's classes (limits and width chosen for about 20 classes) and Tukey's
// box-and-whisker statistics.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace vx {

enum VariableChartKind {
  kVariableVerticalBars = 1,
  kVariableHorizontalBars = 2,
  kVariablePie = 3,  // pie or donut
  kVariableHistogram = 4,
  kVariableBoxPlot = 5
};

inline constexpr int kMaxBarChartValues = 100;

struct VariableChartKinds {
  bool bars = false;       // bars, pie and donut
  bool histogram = false;  // histogram and box plot
  bool any() const { return bars || histogram; }
};
// Histogram and box plot for numeric and date variables that carry no value labels;
// bars, pie and donut for at most 100 values.
VariableChartKinds OfferedVariableCharts(bool numeric, bool date, bool coded, int valueCount);

// The bar view's value axis for the largest value m: maximum round(1.1 m) above 10,
// m + 1 above 4, else m + 0.5; increment 0.2 below 2, 0.5 below 5, else round(1.1 m / 10).
struct BarAxis {
  double maximum = 0, increment = 0;
};
BarAxis VariableBarAxis(double largest);
// The value format of the bar axis: "#,##0.0" below an increment of 1, else "#,##0.#",
// with a literal "%" for percentages.
QString VariableAxisFormat(double increment, bool percent);
// A frequency as a percentage of the valid cases (0 without valid cases).
double PercentOfValid(double count, int valid);

// The box plot's value axis increment from d = range / 10.
double BoxAxisIncrement(double minimum, double maximum);

struct HistogramClasses {
  double lower = 0, upper = 0, width = 0;
  int count() const;          // round((upper - lower) / width)
  double limit(int i) const;  // lower + i x width, free of floating noise
  // The class of a value by comparing it with the limits; -1 outside [lower, upper).
  int classOf(double value) const;
  bool valid() const { return width > 0 && upper > lower; }
};
// The class rule for `k` classes over the smallest and largest value.
HistogramClasses ChooseHistogramClasses(double smallest, double largest, int k = 20);

struct ValueCount {
  double value = 0;
  double cases = 0;
};
struct HistogramCounts {
  std::vector<double> counts;  // one per class
  double leftOut = 0;          // cases outside the limits
};
HistogramCounts CountHistogram(const HistogramClasses& classes, const std::vector<ValueCount>& v);
// Labels of the classes: the lower limit of every even class, the odd ones empty.
QStringList HistogramLabels(const HistogramClasses& classes,
                            const std::function<QString(double)>& write);

// Tukey's box: quartiles at the positions (n + 1) / 4 and 3 (n + 1) / 4 of the sorted
// sample, interpolated and held at its ends; whiskers end at the most distant values
// inside the inner fences (1.5 IQR); mild outliers lie beyond an inner fence, extreme
// ones beyond an outer fence (3 IQR). A value on a fence is inside, so that a box of
// IQR 0 never makes its own quartile an outlier.
struct BoxStatistics {
  double lowerWhisker = 0, lowerQuartile = 0, median = 0, upperQuartile = 0, upperWhisker = 0;
  std::vector<ValueCount> mild, extreme;  // with their numbers of cases
  double n = 0;
};
// Values with their numbers of cases, in any order.
BoxStatistics ComputeBoxStatistics(std::vector<ValueCount> values);

// A value text read as a number, or as a date and time for a date variable (day number).
using ValueReader = std::function<std::optional<double>(const QString&)>;

}  // namespace vx
