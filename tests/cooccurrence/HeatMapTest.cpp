// The heat map's colours, scale and legend, and its two-way clustering against
// SciPy (heatmap_expected.py beside this file).
#include <gtest/gtest.h>

#include <set>

#include "cooccurrence/HeatMap.h"

namespace vx {
namespace {

// Each of the six schemes is sampled at positions 0, 25, 50, 75 and 100, and the colours are
// compared with the rows of the table in scheme order.
TEST(HeatMap, ColoursOfEverySchemeAtFivePoints) {
  const int expected[6][5][3] = {
      {{0, 0, 0}, {64, 64, 0}, {128, 128, 0}, {191, 191, 0}, {255, 255, 0}},
      {{0, 0, 0}, {128, 128, 0}, {255, 255, 0}, {255, 255, 128}, {255, 255, 255}},
      {{0, 0, 0}, {0, 0, 255}, {255, 255, 255}, {255, 255, 0}, {255, 0, 0}},
      {{0, 0, 255}, {0, 127, 128}, {255, 255, 0}, {255, 128, 0}, {255, 0, 0}},
      {{0, 255, 0}, {0, 127, 0}, {0, 0, 0}, {128, 0, 0}, {255, 0, 0}},
      {{0, 0, 0}, {64, 64, 64}, {128, 128, 128}, {191, 191, 191}, {255, 255, 255}},
  };
  for (int s = 0; s < 6; ++s)
    for (int k = 0; k < 5; ++k) {
      const QColor c = HeatColor(s, 25.0 * k);
      EXPECT_EQ(c, QColor(expected[s][k][0], expected[s][k][1], expected[s][k][2]))
          << "scheme " << s << " x " << 25 * k;
    }
  // The scheme list must hold exactly one entry per table row, so a new scheme needs a new row
  // here.
  EXPECT_EQ(HeatColorSchemes().size(), 6);
}

TEST(HeatMap, ScaleTrackBarsAndLimits) {
  // 37.2 is rounded up to 38, while 4.7 and 6 come back unchanged.
  EXPECT_EQ(HeatOpeningMaximum(37.2), 38);
  EXPECT_EQ(HeatOpeningMaximum(4.7), 4.7);
  EXPECT_EQ(HeatOpeningMaximum(6), 6);
  HeatScale s{0, 38};
  // Default bars: the top colour from 99 % of the maximum on.
  EXPECT_DOUBLE_EQ(s.position(0.99 * 38), 100);
  EXPECT_LT(s.position(0.98 * 38), 100);
  EXPECT_EQ(s.position(50), 100);
  EXPECT_EQ(s.legendCaption(0), "0.0%");
  // The top swatch shows the top bar's start: 0.99 x 38 = 37.62, printed as 37.6.
  EXPECT_EQ(s.legendCaption(10), "37.6%");
  // Pushing the minimum bar past the maximum drags the maximum to one step above it (60 gives 61).
  // Moving the maximum below the minimum drags the minimum to one step below it (10 gives 9).
  s.maxPos = 50;
  s.moveMinimum(60);
  EXPECT_EQ(s.maxPos, 61);
  s.moveMaximum(10);
  EXPECT_EQ(s.minPos, 9);
  // A minimum above the maximum yields an error text; equal limits yield none.
  EXPECT_FALSE(CheckHeatLimits(20, 10).isEmpty());
  EXPECT_TRUE(CheckHeatLimits(10, 10).isEmpty());
  // Small ranges get two decimals.
  EXPECT_EQ((HeatScale{0, 4.7}).legendCaption(10), "4.65%");
}

TEST(HeatMap, LegendAndCellsShareOneScaleAboveZero) {
  // The third and fourth values move the bars off their defaults, so the check also covers scales
  // that do not span 0 to 100.
  for (const HeatScale& s : {HeatScale{10, 50, 0, 99}, HeatScale{12.5, 40, 20, 80}}) {
    for (int l = 0; l <= 10; ++l) {
      // chopped(1) strips the trailing "%" before the caption is parsed back into a number.
      const double value = s.legendCaption(l).chopped(1).toDouble();
      // The caption's one decimal moves the value by at most 0.05.
      EXPECT_NEAR(s.position(value), 10.0 * l, 0.05 * s.factor() + 1e-9) << "swatch " << l;
    }
  }
}

// Column sums are 27, 27, 22 and 18, none of them zero, so shares() never divides by zero. The
// last row is all zero.
const std::vector<std::vector<double>> kCounts = {
    {12, 3, 0, 5}, {10, 4, 1, 6}, {1, 9, 8, 2}, {0, 7, 9, 1}, {4, 4, 4, 4}, {0, 0, 0, 0},
};
std::vector<std::vector<double>> shares() {
  std::vector<double> sum(4, 0);
  for (const auto& row : kCounts)
    for (int c = 0; c < 4; ++c) sum[c] += row[c];
  auto x = kCounts;
  for (auto& row : x)
    for (int c = 0; c < 4; ++c) row[c] = row[c] / sum[c] * 100;  // percent: same cosine
  return x;
}

TEST(HeatMap, ProfileCosineAgainstScipy) {
  const double rows[6][6] = {
      {1.0000000, 0.9788657, 0.3105714, 0.1693783, 0.7563603, 0},
      {0.9788657, 1.0000000, 0.4409651, 0.2968771, 0.8580960, 0},
      {0.3105714, 0.4409651, 1.0000000, 0.9764723, 0.8083677, 0},
      {0.1693783, 0.2968771, 0.9764723, 1.0000000, 0.7221675, 0},
      {0.7563603, 0.8580960, 0.8083677, 0.7221675, 1.0000000, 0},
      {0, 0, 0, 0, 0, 1},
  };
  const double columns[4][4] = {{1.0000000, 0.4780827, 0.1653488, 0.9433045},
                                {0.4780827, 1.0000000, 0.9312711, 0.6755928},
                                {0.1653488, 0.9312711, 1.0000000, 0.4077870},
                                {0.9433045, 0.6755928, 0.4077870, 1.0000000}};
  // With false the profiles are the six rows; with true they are the four columns.
  const PairMatrix r = ProfileCosine(shares(), false);
  const PairMatrix c = ProfileCosine(shares(), true);
  ASSERT_EQ(r.size(), 6);
  ASSERT_EQ(c.size(), 4);
  // PairMatrix indices start at 1. The all-zero row has cosine 0 with every other row and 1 with
  // itself.
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(r.at(i, j), rows[i - 1][j - 1], 1e-6);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(c.at(i, j), columns[i - 1][j - 1], 1e-6);
}

// Cluster labels become sets of 1-based item numbers, so the comparisons do not depend on how the
// clusters are numbered.
std::set<std::set<int>> partition(const std::vector<int>& clusters) {
  std::map<int, std::set<int>> groups;
  for (std::size_t e = 0; e < clusters.size(); ++e) groups[clusters[e]].insert(int(e) + 1);
  std::set<std::set<int>> out;
  for (const auto& [c, members] : groups) out.insert(members);
  return out;
}

TEST(HeatMap, TwoWayClusteringLeafOrderAndSeparators) {
  const QStringList items = {"a", "b", "c", "d", "e", "z"};
  const QStringList groups = {"G1", "G2", "G3", "G4"};
  const HeatClustering rows = ClusterHeatProfiles(items, shares(), false);
  const HeatClustering cols = ClusterHeatProfiles(groups, shares(), true);
  // Six items take five merges. The final level 0 is the all-zero item joining the rest.
  const std::vector<double> rowLevels = {0.9788657, 0.9764723, 0.8072282, 0.4580545, 0};
  const std::vector<double> colLevels = {0.9433045, 0.9312711, 0.4317029};
  ASSERT_EQ(rows.tree.mergeFirst.size(), 5u);
  for (std::size_t s = 0; s < 5; ++s) EXPECT_NEAR(rows.tree.mergeLevels[s], rowLevels[s], 1e-6);
  for (std::size_t s = 0; s < 3; ++s) EXPECT_NEAR(cols.tree.mergeLevels[s], colLevels[s], 1e-6);
  // Each merge is also kept as text: both names and the level with three decimals, separated by
  // tabs.
  EXPECT_EQ(rows.mergeLevels[0], "a\tb\t0.979");

  EXPECT_EQ(partition(HeatClusters(rows, 3)), (std::set<std::set<int>>{{1, 2, 5}, {3, 4}, {6}}))
      << "the all-zero item joins last";
  EXPECT_EQ(partition(HeatClusters(rows, 4)), (std::set<std::set<int>>{{1, 2}, {5}, {3, 4}, {6}}));
  EXPECT_EQ(partition(HeatClusters(cols, 2)), (std::set<std::set<int>>{{1, 4}, {2, 3}}));
  EXPECT_EQ(partition(HeatClusters(cols, 3)), (std::set<std::set<int>>{{1, 4}, {2}, {3}}));

  // Leaf order keeps every cluster contiguous; clusters numbered along it.
  ASSERT_EQ(rows.order.size(), 6u);
  const std::vector<int> k3 = HeatClusters(rows, 3);
  int changes = 0;
  const std::vector<bool> sep = HeatSeparators(rows.order, k3);
  for (bool s : sep) changes += s;
  EXPECT_EQ(changes, 2);
  // Clusters are numbered along the leaf order, so the first leaf lies in cluster 1.
  EXPECT_EQ(k3[rows.order[0]], 1);
  for (bool s : HeatSeparators(rows.order, HeatClusters(rows, 1))) EXPECT_FALSE(s);
  const std::vector<bool> all = HeatSeparators(rows.order, HeatClusters(rows, 6));
  // The first entry is skipped because with six singleton clusters every later boundary is a
  // change, which makes five.
  EXPECT_EQ(std::count(all.begin() + 1, all.end(), true), 5);
}

TEST(HeatMap, ClusteringProgressRowsNameEarlierNodes) {
  const auto rows = ClusteringProgressRows("Clustering progress of rows",
                                           {"a\tb\t0.979", "c\td\t0.976", "a\tc\t0.807"});
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[1], QStringList({"Node", "Group 1", "Group 2", "Similarity"}));
  EXPECT_EQ(rows[2], QStringList({"1", " a", " b", "0.979"}));
  // The third merge joins a and c. Each already sits in an earlier merge, so they are named Node 1
  // and Node 2.
  EXPECT_EQ(rows[4], QStringList({"3", " Node 1", " Node 2", "0.807"}));
}

TEST(HeatMap, PictureHasRedSeparatorsOnlyBetweenClusters) {
  const QStringList items = {"a", "b", "c", "d", "e", "z"};
  const HeatClustering rows = ClusterHeatProfiles(items, shares(), false);
  HeatPictureInput in;
  in.rowNames = items;
  in.columnNames = {"G1", "G2", "G3", "G4"};
  in.cells = shares();
  in.rowOrder = rows.order;
  in.columnOrder = {0, 1, 2, 3};
  in.rows = &rows;
  in.scale = HeatScale{0, 100};
  // Counts pure red pixels down the column through the middle of the first cell column, past the
  // tree and the names.
  const auto redRows = [&](int k) {
    in.rowClusters = HeatClusters(rows, k);
    const QImage image = RenderHeatPicture(in);
    const HeatPictureGeometry g = MeasureHeatPicture(in);
    int red = 0;
    const int x = g.treeWidth + g.nameWidth + g.cell / 2;
    for (int y = 0; y < image.height(); ++y) red += image.pixelColor(x, y) == QColor(255, 0, 0);
    return red;
  };
  EXPECT_EQ(redRows(1), 0);
  // Three clusters give two separators, each one pixel high in that column. A single cluster gives
  // none.
  EXPECT_EQ(redRows(3), 2);
}

}  // namespace
}  // namespace vx
