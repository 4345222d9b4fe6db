/*
 * Turns tab-separated statistic rows into bar chart points and works out the sizes the chart needs
 * for its axes and labels. StatisticField maps a position in the statistic name lists to a column,
 * BuildBarChart reads that column from each row, OthersValue sums the same column over the rows
 * left out, and SortChartPoints orders the result. The remaining functions choose axis steps and
 * label angles and sizes from lengths the caller measures.
 */
#include "charts/BarChartData.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace vx {
namespace {

// std::nearbyint under the default rounding mode rounds halves to even: 2.5 gives 2, 3.5 gives 4.
int roundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// Field numbers start at 1; empty, unparsable or infinite text counts as 0.
double fieldValue(const QString& row, int field) {
  const QString text = row.section(u'\t', field - 1, field - 1).trimmed();
  if (text.isEmpty()) return 0;
  bool ok = false;
  // Tries the user's locale first, then the C locale: in a comma-decimal locale "1,5" parses at
  // once and "1.5" falls through to the second attempt.
  double v = QLocale::system().toDouble(text, &ok);
  if (!ok) v = QLocale::c().toDouble(text, &ok);
  return ok && std::isfinite(v) ? v : 0;
}

}  // namespace

// A name's position in this list is the item passed to StatisticField; the last two names are
// present only when deviation is requested.
QStringList WordStatisticNames(bool withDeviation) {
  QStringList names{"Frequency", "% Showed", "% Processed", "% Total", "No of Cases", "% of Cases"};
  if (withDeviation)
    names << "Deviation"
          << "Z value";
  return names;
}

QStringList CloudStatisticNames() { return {"Frequency", "No of Cases"}; }

QStringList PhraseStatisticNames() { return {"Frequency", "No of Cases", "% of Cases"}; }

int StatisticField(int source, int item) {
  if (source == kSourcePairs) return 3;
  if (source == kSourcePhrases) return item + 2;
  // Word rows: items 0 to 5 map to fields 2 to 7 and items 6 and 7 to fields 10 and 11, skipping
  // two columns; pair rows always use field 3, phrase rows item + 2.
  return item > 5 ? item + 4 : item + 2;
}

BarChartData BuildBarChart(int source, const QStringList& rows, int field,
                           const QString& statisticName, int kind, double others) {
  BarChartData chart;
  if (source == kSourceWords) {
    chart.leftTitle = statisticName;
    chart.title = QStringLiteral("Distribution of keywords (%1)").arg(statisticName);
  } else if (source == kSourcePhrases) {
    chart.leftTitle = statisticName;
    chart.title = QStringLiteral("Distribution of phrases (%1)").arg(statisticName);
  }
  // Row is a copy, so removing '%' signs for parsing leaves the caller's list untouched; pairs get
  // a label joining their first two columns with " * ".
  for (QString row : rows) {
    row.remove(u'%');
    BarChartPoint p;
    p.value = fieldValue(row, field);
    p.label = row.section(u'\t', 0, 0);
    if (source == kSourcePairs) p.label += QStringLiteral(" * ") + row.section(u'\t', 1, 1);
    chart.largest = std::max(chart.largest, p.value);
    chart.points.push_back(p);
  }
  // The count is taken before Others is added, so 14 rows give vertical bars whatever kind was
  // asked for.
  chart.kind = chart.points.size() < 15 ? kVerticalBars : kind;
  // NaN means no Others bar; any other value, including 0, adds one.
  if (!std::isnan(others)) {
    chart.points.push_back({QStringLiteral("Others"), others});
    chart.largest = std::max(chart.largest, others);
  }
  // The flag follows the statistic name: "% Total" gives true, "Frequency" false.
  chart.percent = statisticName.contains(u'%');
  return chart;
}

bool OthersAllowed(const QString& name) {
  return name != QLatin1String("No of Cases") && name != QLatin1String("% of Cases") &&
         name != QLatin1String("Deviation") && name != QLatin1String("Z value");
}

// stable_sort keeps equal points in input order; labels compare with QString::compare, which is
// case-sensitive.
void SortChartPoints(std::vector<BarChartPoint>& points, bool byLabel, bool ascending) {
  std::stable_sort(points.begin(), points.end(),
                   [byLabel, ascending](const BarChartPoint& a, const BarChartPoint& b) {
                     const int order = byLabel             ? a.label.compare(b.label)
                                       : a.value < b.value ? -1
                                       : a.value > b.value ? 1
                                                           : 0;
                     return ascending ? order < 0 : order > 0;
                   });
}

// Rows are matched by exact text against chosenRows before '%' is removed, so any row whose text
// equals a chosen one is left out.
double OthersValue(const QStringList& allRows, const QStringList& chosenRows, int field) {
  double total = 0;
  for (QString row : allRows) {
    if (chosenRows.contains(row)) continue;
    row.remove(u'%');
    total += fieldValue(row, field);
  }
  return total;
}

AxisScale ValueAxisScale(double v) {
  AxisScale scale;
  // Example: v = 3 gives step 0.5; v = 40 gives step roundEven(4.4) = 4.
  scale.increment = v < 2 ? 0.2 : v < 5 ? 0.5 : roundEven(1.1 * v / 10);
  // Above 10 the maximum is rounded: 40 gives 44, while 8 gives 8.8.
  scale.maximum = v > 10 ? roundEven(1.1 * v) : 1.1 * v;
  return scale;
}

QString FormatAxisValue(double value, bool percent) {
  QString text = QLocale::system().toString(value, 'f', 1);
  return percent ? text + QLatin1Char('%') : text;
}

std::vector<std::pair<QString, int>> CloudWordsFromPoints(
    const std::vector<BarChartPoint>& points) {
  std::vector<std::pair<QString, int>> words;
  for (const BarChartPoint& p : points) {
    // Values become whole weights; points that round below 1, such as 0.5 or any negative value,
    // and unlabeled points are dropped.
    const int weight = roundEven(p.value);
    if (weight >= 1 && !p.label.isEmpty()) words.emplace_back(p.label, weight);
  }
  return words;
}

// Room per label when the axis is split into count + 1 slots, less 8 units; with no labels it is
// the whole axis.
double CategoryLabelRoom(double axisLength, int count) {
  if (count <= 0) return axisLength;
  return axisLength / (count + 1) - 8;
}

// Length a label of the given width and height covers along the axis when turned by angle degrees:
// its width at 0, its height at 90.
double LabelExtent(double width, double height, int angle) {
  const double a = angle * M_PI / 180;
  return width * std::abs(std::cos(a)) + height * std::abs(std::sin(a));
}

int FittedBottomLabelMode(int mode, const std::vector<double>& widths, double height,
                          double axisLength) {
  // Modes of 45 and more come back unchanged; a lower mode is kept only while every label fits
  // flat.
  if (mode >= 45) return mode;
  const double room = CategoryLabelRoom(axisLength, int(widths.size()));
  const auto cutAt = [&](int angle) {
    return std::any_of(widths.begin(), widths.end(),
                       [&](double w) { return LabelExtent(w, height, angle) > room; });
  };
  if (!cutAt(0)) return mode;
  // Example: an axis of 400 with 3 labels gives room 92; a label 120 wide and 14 high needs about
  // 94.8 at 45 degrees, so 90 is chosen.
  return cutAt(45) ? 90 : 45;
}

namespace {

// Tries sizes from start down to minimum + 1 and returns the first that fits; minimum itself is
// never tested and is returned when nothing fits or start is not above it.
int largestFitting(int start, int minimum, const std::function<bool(int)>& fits) {
  for (int size = start; size > minimum; --size)
    if (fits(size)) return size;
  return minimum;
}

}  // namespace

int FitBottomLabelSize(double axisLength, int count, const std::function<double(int)>& heightAt,
                       int start, int minimum) {
  // A size fits when the axis is at least 1.2 times the labels' total height, and a zero height
  // always fits. Example: axis 300, 20 labels, height 1.5 × size: size 10 needs 300 (ratio 1.0)
  // and fails, size 8 needs 240 (1.25) and is chosen.
  return largestFitting(start, minimum, [&](int size) {
    const double needed = heightAt(size) * count;
    return needed <= 0 || axisLength / needed >= 1.2;
  });
}

int FitLeftLabelSize(double axisLength, int count, const std::function<double(int)>& heightAt,
                     int start, int minimum) {
  // Each label's height must fit within the room CategoryLabelRoom gives one category.
  const double room = CategoryLabelRoom(axisLength, count);
  return largestFitting(start, minimum, [&](int size) { return heightAt(size) <= room; });
}

}  // namespace vx
