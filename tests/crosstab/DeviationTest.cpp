// The deviation table: residuals from the crosstab's counts, the More and Less
// lists (threshold, ranking, cut), removal, the four layouts and the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FakeCrosstabSource.h"
#include "QStringPrinter.h"
#include "crosstab/Crosstab.h"
#include "crosstab/Deviation.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

QStringList labels(int n) {
  QStringList out;
  for (int r = 1; r <= n; ++r) out << QStringLiteral("W%1").arg(r);
  return out;
}

std::vector<int> rowsOf(const std::vector<DeviationEntry>& list) {
  std::vector<int> out;
  for (const DeviationEntry& e : list) out.push_back(e.row);
  return out;
}

TEST(DeviationLists, ThresholdRoundingAndSides) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One row, one residual per column. 2.0625 and 2.1875 are exact halves after
  // x 1000: they round to the even neighbour.
  const std::vector<std::vector<double>> residuals{
      {1.9604, 1.9606, -1.9606, -1.9604, 2.0625, 2.1875, nan}};
  const DeviationLists l =
      SelectDeviations(residuals, {"a", "b", "c", "d", "e", "f", "g"}, labels(1));
  EXPECT_TRUE(l.more[0].empty());  // 1960 is not above 1960
  ASSERT_EQ(l.more[1].size(), 1u);
  EXPECT_EQ(l.more[1][0].score, 1961);
  EXPECT_TRUE(l.less[1].empty());
  ASSERT_EQ(l.less[2].size(), 1u);
  EXPECT_EQ(l.less[2][0].score, 1961);
  EXPECT_TRUE(l.less[3].empty());
  EXPECT_EQ(l.more[4][0].score, 2062);
  EXPECT_EQ(l.more[5][0].score, 2188);
  EXPECT_TRUE(l.more[6].empty() && l.less[6].empty());
  EXPECT_EQ(l.longestMore, 1);
  EXPECT_EQ(l.longestLess, 1);
}

TEST(DeviationLists, RankingTiesAndCut) {
  // Column 0: 120 significant rows, scores 2001..2120 by row; column 1: rows 2,
  // 9 and 10 tied, row 3 lower, row 1 negative.
  std::vector<std::vector<double>> residuals(120, std::vector<double>(2, 0.0));
  for (int r = 0; r < 120; ++r) residuals[r][0] = 2.0 + (r + 1) / 1000.0;
  residuals[1][1] = residuals[8][1] = residuals[9][1] = 3.0;
  residuals[2][1] = 2.5;
  residuals[0][1] = -4.0;
  const DeviationLists l = SelectDeviations(residuals, {"x", "y"}, labels(120));
  EXPECT_EQ(l.longestMore, 120);  // noted before the cut
  ASSERT_EQ(l.more[0].size(), 50u);
  EXPECT_EQ(l.more[0].front().row, 120);
  EXPECT_EQ(l.more[0].front().score, 2120);
  EXPECT_EQ(l.more[0].back().row, 71);
  // Equal scores by the row number's text: "10" before "2" before "9".
  EXPECT_EQ(rowsOf(l.more[1]), std::vector<int>({10, 2, 9, 3}));
  EXPECT_EQ(rowsOf(l.less[1]), std::vector<int>({1}));
  EXPECT_EQ(l.less[1][0].score, 4000);

  // Removing an item drops it from every column.
  DeviationLists removed = l;
  removed.removeRow(removed.rowOf("W2"));
  EXPECT_EQ(rowsOf(removed.more[1]), std::vector<int>({10, 9, 3}));
  EXPECT_EQ(removed.more[0].size(), 50u);  // W2 (2.002) was already cut
  removed.removeRow(removed.rowOf("W120"));
  EXPECT_EQ(removed.more[0].front().row, 119);
  EXPECT_EQ(removed.rowOf("nothing"), 0);
}

TEST(DeviationLists, NoSignificantResidualGivesHeadingsOnly) {
  const DeviationLists l = SelectDeviations({{0.5, -1.2}}, {"20", "30"}, labels(1));
  const DeviationGrid g = LayoutDeviationTable(l, kDeviationMoreAndLess, 5, false);
  EXPECT_EQ(g.rows, 7);
  for (int r = 2; r < g.rows; ++r)
    for (int c = 0; c < g.columns; ++c) EXPECT_TRUE(g.at(r, c).text.isEmpty());
  EXPECT_EQ(g.at(0, 0).text, "20");
  EXPECT_EQ(DeviationMaximum(l, kDeviationMoreAndLess), 0);
}

TEST(DeviationLayout, FourLayouts) {
  // Column "A": More W1, W2; Less W3. Column "B": More W3.
  const DeviationLists l =
      SelectDeviations({{3.0, -1.0}, {2.5, 0.0}, {-2.5, 4.0}}, {"A", "B"}, labels(3));
  EXPECT_EQ(DeviationMaximum(l, kDeviationMore), 2);
  EXPECT_EQ(DeviationMaximum(l, kDeviationLess), 1);
  EXPECT_EQ(DeviationMaximum(l, kDeviationMoreAndLess), 2);

  DeviationGrid g = LayoutDeviationTable(l, kDeviationMore, 3, false);
  EXPECT_EQ(g.rows, 4);
  EXPECT_EQ(g.columns, 2);
  EXPECT_EQ(g.fixedRows, 1);
  EXPECT_EQ(g.fixedColumns, 0);
  EXPECT_EQ(g.at(0, 1).text, "B");
  EXPECT_EQ(g.at(1, 0).text, "W1");
  EXPECT_EQ(g.at(2, 0).text, "W2");
  EXPECT_EQ(g.at(1, 0).role, DeviationRole::More);
  EXPECT_EQ(g.at(1, 1).text, "W3");
  EXPECT_TRUE(g.at(3, 0).text.isEmpty());
  EXPECT_EQ(g.headingOf(2, 0, l), "A");

  g = LayoutDeviationTable(l, kDeviationLess, 3, false);
  EXPECT_EQ(g.at(1, 0).text, "W3");
  EXPECT_EQ(g.at(1, 0).role, DeviationRole::Less);

  g = LayoutDeviationTable(l, kDeviationMoreAndLess, 3, false);
  EXPECT_EQ(g.rows, 5);
  EXPECT_EQ(g.columns, 4);
  EXPECT_EQ(g.fixedRows, 2);
  EXPECT_EQ(g.at(0, 2).text, "B");
  EXPECT_EQ(g.at(0, 2).span, 2);
  EXPECT_EQ(g.at(1, 0).text, "More");
  EXPECT_EQ(g.at(1, 1).text, "Less");
  EXPECT_EQ(g.at(2, 1).text, "W3");
  EXPECT_EQ(g.at(2, 1).role, DeviationRole::Less);
  EXPECT_EQ(g.headingOf(2, 3, l), "B");  // the heading written over the pair

  // Flipped: one row pair per crosstab column, the headings in the fixed columns.
  const DeviationGrid f = LayoutDeviationTable(l, kDeviationMoreAndLess, 3, true);
  EXPECT_EQ(f.rows, 4);
  EXPECT_EQ(f.columns, 5);
  EXPECT_EQ(f.fixedRows, 0);
  EXPECT_EQ(f.fixedColumns, 2);
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.columns; ++c) {
      EXPECT_EQ(f.at(c, r).text, g.at(r, c).text);
      EXPECT_EQ(f.at(c, r).role, g.at(r, c).role);
    }
  const DeviationGrid one = LayoutDeviationTable(l, kDeviationMore, 3, true);
  EXPECT_EQ(one.rows, 2);
  EXPECT_EQ(one.columns, 4);
  EXPECT_EQ(one.fixedColumns, 1);
  EXPECT_EQ(one.at(1, 0).text, "B");
}

// Adjusted residuals of total frequencies, by hand: column words S = (10, 30),
// W0 = 40; APPLE total T = 8 with counts (6, 2): E = (2, 6), variance
// E (1 - E/T)(1 - E/S) = 1.2 in both, residuals +-4 / sqrt(1.2) = +-3.6515.
TEST(DeviationLists, ResidualsFromTheCrosstabCounts) {
  test::FakeCrosstabSource source;
  source.variables = {"AGE"};
  source.cases = {{1, 10, {"20"}}, {2, 10, {"30"}}, {3, 10, {"30"}}, {4, 10, {"30"}}};
  source.hits = {{"APPLE", 1, 1, 6}, {"APPLE", 2, 1, 2}, {"PEAR", 3, 1, 1}};
  source.finish();
  source.rowItems().SetSorted(true);
  CrosstabChoices c;
  c.withText = "AGE";
  c.withIndex = 2;
  c.crossWhat = 1;  // the window's case occurrence does not matter
  c.displayStat = 1;
  c.displayText = "Row percent";
  Crosstab& shown = crosstab();
  shown.reset();
  shown.grid = {{"kept"}};
  const DeviationLists l = ComputeDeviationLists(source, c, {"PEAR", "APPLE"}, -1);
  EXPECT_EQ(l.headings, QStringList({"20", "30"}));
  ASSERT_EQ(l.more[0].size(), 1u);
  EXPECT_EQ(l.more[0][0].row, 2);  // APPLE, the second grid row
  EXPECT_EQ(l.more[0][0].score, 3651);
  ASSERT_EQ(l.less[1].size(), 1u);
  EXPECT_EQ(l.less[1][0].score, 3651);
  EXPECT_TRUE(l.less[0].empty());                         // PEAR: -0.585
  EXPECT_EQ(shown.grid, QList<QStringList>({{"kept"}}));  // the program's crosstab untouched
}

TEST(DeviationSettingsFile, RoundTrip) {
  DeviationSettings s;
  s.display = kDeviationLess;
  s.nbWords = 12;
  s.colors = false;
  s.flipped = true;
  s.fontName = "Arial";
  s.fontSize = 11;
  WriteDeviationSettings(s);
  const DeviationSettings back = ReadDeviationSettings();
  EXPECT_EQ(back.display, kDeviationLess);
  EXPECT_EQ(back.nbWords, 12);
  EXPECT_FALSE(back.colors);
  EXPECT_TRUE(back.flipped);
  EXPECT_EQ(back.fontName, "Arial");
  EXPECT_EQ(back.fontSize, 11);
  WriteDeviationSettings(DeviationSettings());
}

}  // namespace
}  // namespace vx
