// Charts of tables and of one variable: exchange, removal and reordering of series and
// values, the value axis through the kinds, the histogram's classes, the box statistics
// and the bar axis.
#include <gtest/gtest.h>

#include "charts/TableChart.h"
#include "charts/VariableChart.h"

namespace vx {
namespace {

// Three series, A, B and C, over two labels, x and y. The maximum of 6.6 is 1.1 times the largest
// value, 6.
TableChartData threeByTwo() {
  TableChartData d;
  d.valueTitle = "Count";
  d.pointTitle = "GROUP";
  d.rightTitle = "Categories";
  d.labels = {"x", "y"};
  d.series = {{"A", {1, 2}}, {"B", {3, 4}}, {"C", {5, 6}}};
  d.minimum = 0;
  d.maximum = 6.6;
  d.increment = 1;
  return d;
}

TEST(TableChart, ExchangeTwiceGivesTheFirstChart) {
  TableChartData d = threeByTwo();
  ExchangeRowsAndColumns(d);
  ASSERT_EQ(d.seriesCount(), 2);
  // Exchanging makes each label a series of the old series' values at that point, so y gives
  // 2,4,6. The old series titles become the labels, and the point title trades places with the
  // right title.
  EXPECT_EQ(d.series[1].title, "y");
  EXPECT_EQ(d.series[1].values, (std::vector<double>{2, 4, 6}));
  EXPECT_EQ(d.labels, QStringList({"A", "B", "C"}));
  EXPECT_EQ(d.pointTitle, "Categories");
  ExchangeRowsAndColumns(d);
  const TableChartData first = threeByTwo();
  EXPECT_EQ(d.labels, first.labels);
  EXPECT_EQ(d.pointTitle, "GROUP");
  for (int s = 0; s < 3; ++s) EXPECT_EQ(d.series[s].values, first.series[s].values);
}

TEST(TableChart, RemovalAndReordering) {
  TableChartData d = threeByTwo();
  // Removing point 0 drops x and the first value of every series, so C's 5,6 becomes 6.
  RemoveTablePoint(d, 0);
  EXPECT_EQ(d.labels, QStringList({"y"}));
  EXPECT_EQ(d.series[2].values, std::vector<double>{6});
  // Removing series 1 drops B, which moves C to index 1.
  RemoveTableSeries(d, 1);
  EXPECT_EQ(d.seriesCount(), 2);
  EXPECT_EQ(d.series[1].title, "C");
  RemoveTablePoint(d, 5);  // out of range: nothing
  EXPECT_EQ(d.pointCount(), 1);

  d = threeByTwo();
  // Moving series 2 to position 1 gives the order A, C, B.
  MoveTableSeries(d, 2, 1);
  EXPECT_EQ(d.series[1].title, "C");
  // Value 2 up: values 1 and 2 exchange in every series.
  SwapTableValues(d, 1, 0);
  EXPECT_EQ(d.labels, QStringList({"y", "x"}));
  // Both series shown, A and B (now last), have their two values swapped.
  EXPECT_EQ(d.series[0].values, (std::vector<double>{2, 1}));
  EXPECT_EQ(d.series[2].values, (std::vector<double>{4, 3}));
  SwapTableValues(d, 1, 2);  // the last value cannot move down
  EXPECT_EQ(d.labels, QStringList({"y", "x"}));
}

TEST(TableChart, StackedTopsAndSums) {
  TableChartData d = threeByTwo();
  d.series.push_back({"Z", {0, 0}});
  // The stacks are 1+3+5+0 = 9 at x and 2+4+6+0 = 12 at y, so the largest is 12.
  EXPECT_DOUBLE_EQ(LargestStackSum(d), 12);
  const auto tops = StackedTops(d, true);
  // Percent tops add up along the series: A at x is 1/9 of 100. The last real series and the
  // all-zero series above it both reach 100.
  EXPECT_NEAR(tops[0][0], 100.0 / 9, 1e-9);
  EXPECT_NEAR(tops[2][1], 100, 1e-9);
  EXPECT_NEAR(tops[3][1], 100, 1e-9);
  d.series = {{"A", {0}}, {"B", {0}}};
  d.labels = {"x"};
  EXPECT_EQ(StackedTops(d, true)[1][0], 0);  // a total of 0 stays at 0
}

TEST(TableChart, ValueAxisThroughTheKinds) {
  const TableChartData d = threeByTwo();
  TableChartAxes a;
  a.Reset(d);
  // Reset takes the data's own range, 0 to 6.6.
  EXPECT_DOUBLE_EQ(a.value().maximum, 6.6);
  // Horizontal bars choose their own range; vertical bars after them keep it.
  a.HorizontalBars(d);
  EXPECT_TRUE(a.value().automatic);
  // Horizontal bars pick an automatic range with a maximum of 6.
  EXPECT_DOUBLE_EQ(a.value().maximum, 6);
  a.VerticalBars(d);
  EXPECT_FALSE(a.value().automatic);
  EXPECT_DOUBLE_EQ(a.value().maximum, 6);
  // Stacked 100 %: increment 10 to 100; back to bars restores range and increment.
  a.Reset(d);
  a.Stacked100(d);
  EXPECT_DOUBLE_EQ(a.value().increment, 10);
  EXPECT_DOUBLE_EQ(a.value().maximum, 100);
  a.VerticalBars(d);
  EXPECT_DOUBLE_EQ(a.value().maximum, 6.6);
  EXPECT_DOUBLE_EQ(a.value().increment, 1);
  // Stacked bars grow the range to 1.1 x the largest stack.
  a.Stacked(d);
  EXPECT_NEAR(a.value().maximum, 1.1 * 12, 1e-9);
  EXPECT_EQ(a.kind(), kTableStacked);
  // A line chart after stacked bars takes the bar view's maximum.
  a.Lines(d);
  EXPECT_DOUBLE_EQ(a.value().maximum, 6.6);
  EXPECT_EQ(a.kind(), kTableLines);
  a.StackedArea100(d);
  EXPECT_EQ(a.kind(), kTableStackedArea100);
  a.Lines(d);  // through vertical bars first
  EXPECT_DOUBLE_EQ(a.value().maximum, 6.6);
  a.Radar(d);
  EXPECT_EQ(a.kind(), kTableRadar);
}

TEST(TableChart, FromAGridOfCells) {
  // The first row holds the labels and the first column the series titles. A "%" in any cell marks
  // the table as percent.
  const TableChartData d =
      TableChartFromGrid({{"", "x", "y"}, {"LOVE", "12.5%", ""}, {"HATE", "-2", "30%"}});
  ASSERT_EQ(d.seriesCount(), 2);
  EXPECT_EQ(d.labels, QStringList({"x", "y"}));
  EXPECT_EQ(d.series[0].values, (std::vector<double>{12.5, 0}));  // empty is 0
  EXPECT_TRUE(d.percent);
  EXPECT_NEAR(d.minimum, -2.2, 1e-12);  // a negative smallest value
  // The range is 1.1 times the extremes: −2 gives −2.2 and 30 gives 33.
  EXPECT_NEAR(d.maximum, 33, 1e-12);
  EXPECT_DOUBLE_EQ(d.increment, 3);
  const TableChartData small = TableChartFromGrid({{"", "a"}, {"A", "1.5"}});
  EXPECT_DOUBLE_EQ(small.minimum, 0);
  EXPECT_DOUBLE_EQ(small.increment, 0.2);
  EXPECT_FALSE(small.percent);
}

TEST(TableChart, MenuCaptions) {
  EXPECT_EQ(TableSearchCaption("LOVE", "women", false), "Search LOVE in women...");
  EXPECT_EQ(TableSearchCaption("LOVE", "women", true), "Search women in LOVE...");
  EXPECT_EQ(TableRemoveCaption("R&d"), "Remove R&&D");
  // The marker style for 3 is 3 itself, while 7 gives 0.
  EXPECT_EQ(LineMarkerStyle(7), 0);
  EXPECT_EQ(LineMarkerStyle(3), 3);
}

TEST(VariableChart, OfferedKinds) {
  struct Case {
    bool numeric, date, coded;
    int values;
    bool bars, histogram;
  } cases[] = {{true, false, false, 150, false, true},
               {false, true, false, 20, true, true},
               {true, false, true, 12, true, false},
               {false, false, false, 100, true, false},
               {false, false, false, 101, false, false}};
  // In these cases a text variable gets bars up to 100 values and none at 101, and 150 numeric
  // values get only a histogram. The coded numeric variable gets bars but no histogram.
  for (const Case& c : cases) {
    const VariableChartKinds k = OfferedVariableCharts(c.numeric, c.date, c.coded, c.values);
    EXPECT_EQ(k.bars, c.bars) << c.values;
    EXPECT_EQ(k.histogram, c.histogram) << c.values;
  }
}

TEST(VariableChart, BarAxisByTheLargestValue) {
  struct Case {
    double largest, maximum, increment;
  } cases[] = {{1.5, 2, 0.2}, {3, 3.5, 0.5}, {8, 9, 1}, {50, 55, 6}, {4, 4.5, 0.5}, {10, 11, 1}};
  for (const Case& c : cases) {
    const BarAxis a = VariableBarAxis(c.largest);
    EXPECT_DOUBLE_EQ(a.maximum, c.maximum) << c.largest;
    EXPECT_DOUBLE_EQ(a.increment, c.increment) << c.largest;
  }
  EXPECT_EQ(VariableAxisFormat(0.5, true), "#,##0.0%");
  EXPECT_EQ(VariableAxisFormat(6, false), "#,##0.#");
  EXPECT_DOUBLE_EQ(PercentOfValid(3, 12), 25);  // of the valid cases, not of all
  EXPECT_DOUBLE_EQ(PercentOfValid(3, 0), 0);
  // In the cases here the increment is a tenth of the range, and the tenths 126 and 1260 give 130
  // and 1300.
  EXPECT_DOUBLE_EQ(BoxAxisIncrement(0, 7), 0.7);
  EXPECT_DOUBLE_EQ(BoxAxisIncrement(0, 120), 12);
  EXPECT_DOUBLE_EQ(BoxAxisIncrement(0, 1260), 130);
  EXPECT_DOUBLE_EQ(BoxAxisIncrement(0, 12600), 1300);
}

TEST(VariableChart, ClassRule) {
  struct Case {
    double smallest, largest, lower, upper, width;
    int classes;
  } cases[] = {{0, 100, 0, 105, 5, 21},
               {1, 7, 0.9, 7.2, 0.3, 21},
               {0, 28, 0, 30, 1.5, 20},  // 29 classes at first: widened once
               {5, 5, 4, 6.1, 0.1, 21},  // all equal: from 4 and 6
               {-3.7, 16.2, -4, 17, 1, 21}};
  // The first case gives 21 classes of width 5 from 0 to 105, so the largest value, 100, falls
  // inside the last class, 100 to 105.
  for (const Case& c : cases) {
    const HistogramClasses h = ChooseHistogramClasses(c.smallest, c.largest);
    EXPECT_DOUBLE_EQ(h.lower, c.lower) << c.smallest << ".." << c.largest;
    EXPECT_DOUBLE_EQ(h.upper, c.upper) << c.smallest << ".." << c.largest;
    EXPECT_DOUBLE_EQ(h.width, c.width) << c.smallest << ".." << c.largest;
    EXPECT_EQ(h.count(), c.classes) << c.smallest << ".." << c.largest;
  }
}

TEST(VariableChart, ClassMembershipAtTheLimits) {
  const HistogramClasses h = ChooseHistogramClasses(1, 7);
  EXPECT_EQ(h.classOf(1.2), 1);  // (1.2 - 0.9) / 0.3 is 0.999... in floating point
  EXPECT_EQ(h.classOf(1.19), 0);
  // (7 − 0.9) / 0.3 is about 20.3, so 7 lies in the last class.
  EXPECT_EQ(h.classOf(7), 20);
  EXPECT_EQ(h.classOf(7.2), -1);  // the upper limit is no class of its own
  EXPECT_EQ(h.classOf(0.5), -1);
  const HistogramClasses hundred = ChooseHistogramClasses(0, 100);
  const HistogramCounts counts =
      CountHistogram(hundred, {{0, 2}, {4.99, 1}, {5, 1}, {100, 3}, {-1, 4}});
  ASSERT_EQ(counts.counts.size(), 21u);
  EXPECT_EQ(counts.counts[0], 3);
  EXPECT_EQ(counts.counts[1], 1);
  EXPECT_EQ(counts.counts[20], 3);  // 100 in the last class
  EXPECT_EQ(counts.leftOut, 4);
  const QStringList labels = HistogramLabels(hundred, [](double v) { return QString::number(v); });
  // Only every other class gets a label: 0, then blank, then 10.
  EXPECT_EQ(labels[0], "0");
  EXPECT_EQ(labels[1], "");
  EXPECT_EQ(labels[2], "10");
  HistogramClasses zero;
  zero.lower = 0;
  zero.upper = 10;
  EXPECT_EQ(zero.count(), 0);  // a width of 0 has no classes
  EXPECT_EQ(zero.classOf(3), -1);
}

TEST(VariableChart, BoxStatisticsAgainstNumpy) {
  // box_expected.py: numpy.percentile(method="weibull"), fences at 1.5 and 3 IQR.
  struct Case {
    std::vector<double> x;
    double q1, median, q3, low, high;
    std::vector<double> mild, extreme;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 25, 100}, 3.25, 6.5, 9.75, 1, 10, {25}, {100}},
      {{5}, 5, 5, 5, 5, 5, {}, {}},
      {{2, 8}, 2, 5, 8, 2, 8, {}, {}},
      {{10, 11, 11, 12, 13, 13, 13, 14, 15, 16, 25, 41, -30, 2},
       10.75,
       13,
       15.25,
       10,
       16,
       {2, 25},
       {-30, 41}},
  };
  // In the first case the positions p(n+1) over the 12 values give 3.25, 6.5 and 9.75. The IQR of
  // 6.5 puts the inner fence at 9.75 + 9.75 = 19.5 and the outer one at 29.25, so 25 is mild, 100
  // is extreme, and the whiskers stop at 10 and 1.
  for (const Case& c : cases) {
    std::vector<ValueCount> values;
    for (double v : c.x) values.push_back({v, 1});
    const BoxStatistics b = ComputeBoxStatistics(values);
    EXPECT_DOUBLE_EQ(b.lowerQuartile, c.q1);
    EXPECT_DOUBLE_EQ(b.median, c.median);
    EXPECT_DOUBLE_EQ(b.upperQuartile, c.q3);
    EXPECT_DOUBLE_EQ(b.lowerWhisker, c.low);
    EXPECT_DOUBLE_EQ(b.upperWhisker, c.high);
    std::vector<double> mild, extreme;
    for (const ValueCount& v : b.mild) mild.push_back(v.value);
    for (const ValueCount& v : b.extreme) extreme.push_back(v.value);
    EXPECT_EQ(mild, c.mild);
    EXPECT_EQ(extreme, c.extreme);
  }
  // Counts stand for repeated values: 13 three times is one entry of 3 cases.
  const BoxStatistics weighted = ComputeBoxStatistics({{13, 3},
                                                       {10, 1},
                                                       {11, 2},
                                                       {12, 1},
                                                       {14, 1},
                                                       {15, 1},
                                                       {16, 1},
                                                       {25, 1},
                                                       {41, 1},
                                                       {-30, 1},
                                                       {2, 1}});
  // These counts describe the same 14 values as the fourth case, so they must give the same
  // quartiles.
  EXPECT_DOUBLE_EQ(weighted.lowerQuartile, 10.75);
  EXPECT_DOUBLE_EQ(weighted.upperQuartile, 15.25);
  // All equal: IQR 0, nothing is an outlier.
  const BoxStatistics flat = ComputeBoxStatistics({{5, 4}});
  EXPECT_TRUE(flat.mild.empty());
  EXPECT_DOUBLE_EQ(flat.lowerWhisker, 5);
}

}  // namespace
}  // namespace vx
