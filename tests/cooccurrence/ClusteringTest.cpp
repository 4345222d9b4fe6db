// Average-linkage clustering against SciPy (clustering_expected.py beside this
// file), the tie rules, the leaf order, the merge files and the dendrogram layout.
#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <set>

#include "cooccurrence/Clustering.h"
#include "cooccurrence/DendrogramLayout.h"

namespace vx {
namespace {

PairMatrix matrixOf(const std::vector<std::vector<float>>& rows) {
  PairMatrix m(static_cast<int>(rows.size()));
  for (int i = 1; i <= m.size(); ++i)
    for (int j = 1; j <= m.size(); ++j) m(i, j) = rows[i - 1][j - 1];
  return m;
}

PairMatrix sameValue(int n, float v) {
  PairMatrix m(n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = i == j ? 1.0f : v;
  return m;
}

// clustering_expected.py: 9 items, distinct similarities.
const std::vector<std::vector<float>> kNine = {
    {1.000f, 0.025f, 0.725f, 0.250f, 0.125f, 0.475f, 0.750f, 0.275f, 0.625f},
    {0.025f, 1.000f, 0.325f, 0.500f, 0.575f, 0.375f, 0.100f, 0.875f, 0.850f},
    {0.725f, 0.325f, 1.000f, 0.700f, 0.350f, 0.450f, 0.675f, 0.825f, 0.775f},
    {0.250f, 0.500f, 0.700f, 1.000f, 0.225f, 0.200f, 0.050f, 0.400f, 0.175f},
    {0.125f, 0.575f, 0.350f, 0.225f, 1.000f, 0.425f, 0.600f, 0.525f, 0.650f},
    {0.475f, 0.375f, 0.450f, 0.200f, 0.425f, 1.000f, 0.150f, 0.900f, 0.075f},
    {0.750f, 0.100f, 0.675f, 0.050f, 0.600f, 0.150f, 1.000f, 0.800f, 0.550f},
    {0.275f, 0.875f, 0.825f, 0.400f, 0.525f, 0.900f, 0.800f, 1.000f, 0.300f},
    {0.625f, 0.850f, 0.775f, 0.175f, 0.650f, 0.075f, 0.550f, 0.300f, 1.000f},
};
struct Merge {
  int first, second;
  double level;
};
const Merge kNineMerges[] = {{6, 8, 0.9000000}, {2, 9, 0.8500000}, {1, 7, 0.7500000},
                             {1, 3, 0.7000000}, {2, 5, 0.6125000}, {1, 6, 0.4958333},
                             {1, 2, 0.4033333}, {1, 4, 0.3125000}};
// fcluster(Z, k, 'maxclust') for k = 2, 3, 4.
const std::vector<int> kMaxClust[] = {
    {1, 1, 1, 2, 1, 1, 1, 1, 1}, {2, 1, 2, 3, 1, 2, 2, 2, 1}, {3, 1, 3, 4, 1, 2, 3, 2, 1}};

QStringList namesOf(int n) {
  QStringList names;
  for (int i = 1; i <= n; ++i) names << QStringLiteral("W%1").arg(i);
  return names;
}

TEST(Clustering, AverageLinkageMatchesScipy) {
  PairMatrix m = matrixOf(kNine);
  ClusterTree tree = ClusterAgglomerative(m, true);
  ASSERT_EQ(tree.mergeFirst.size(), 8u);
  for (std::size_t s = 0; s < 8; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(tree.mergeFirst[s], kNineMerges[s].first);
    EXPECT_EQ(tree.mergeSecond[s], kNineMerges[s].second);
    EXPECT_NEAR(tree.mergeLevels[s], kNineMerges[s].level, 1e-6);
  }
  EXPECT_EQ(tree.mergeLevels.size(), 9u);
  EXPECT_EQ(tree.mergeLevels[8], 0.0f);

  ComputeLeafOrder(tree);
  // Every cluster of every step is a contiguous run starting with its smallest item.
  std::vector<std::set<int>> members(10);
  for (int i = 1; i <= 9; ++i) members[i] = {i};
  for (std::size_t s = 0; s < 8; ++s) {
    std::set<int>& a = members[tree.mergeFirst[s]];
    a.insert(members[tree.mergeSecond[s]].begin(), members[tree.mergeSecond[s]].end());
    const auto start = std::find(tree.leafOrder.begin(), tree.leafOrder.end(), *a.begin());
    ASSERT_LE(start + a.size(), tree.leafOrder.end());
    EXPECT_EQ(std::set<int>(start, start + a.size()), a);
  }

  // Membership at a cut is SciPy's maxclust partition, numbered along the leaf order.
  const QStringList names = namesOf(9);
  const QStringList lines = ClusterFileLines(tree, names);
  const QStringList merges = lines.mid(10);
  const QStringList leaves = lines.mid(1, 9);
  for (int k = 2; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const std::vector<int> cluster = ClusterMembership(9, k, merges, leaves, names);
    const std::vector<int>& expected = kMaxClust[k - 2];
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 9; ++j)
        EXPECT_EQ(cluster[i] == cluster[j], expected[i] == expected[j]) << i << " " << j;
    EXPECT_EQ(cluster[tree.leafOrder[0] - 1], 1);
    EXPECT_EQ(*std::max_element(cluster.begin(), cluster.end()), k);
  }
  EXPECT_EQ(ClusterMembership(9, 1, merges, leaves, names), std::vector<int>(9, 1));
}

TEST(Clustering, TieRules) {
  // Highest: the first row holding the highest maximum, and in it the last column.
  PairMatrix equal = sameValue(4, 0.5f);
  ClusterTree high = ClusterAgglomerative(equal, true);
  EXPECT_EQ(high.mergeFirst, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(high.mergeSecond, (std::vector<int>{4, 3, 2}));
  ComputeLeafOrder(high);
  EXPECT_EQ(high.leafOrder, (std::vector<int>{1, 4, 3, 2}));

  // Lowest: the last pair in scan order.
  PairMatrix again = sameValue(4, 0.5f);
  ClusterTree low = ClusterAgglomerative(again, false);
  EXPECT_EQ(low.mergeFirst, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(low.mergeSecond, (std::vector<int>{4, 3, 2}));

  // Two rows with the same maximum: the first row's pair joins first.
  PairMatrix rows = sameValue(4, 0.1f);
  rows(1, 3) = rows(3, 1) = 0.9f;
  rows(2, 4) = rows(4, 2) = 0.9f;
  ClusterTree first = ClusterAgglomerative(rows, true);
  EXPECT_EQ(first.mergeFirst[0], 1);
  EXPECT_EQ(first.mergeSecond[0], 3);
  EXPECT_EQ(first.mergeFirst[1], 2);
  EXPECT_EQ(first.mergeSecond[1], 4);
}

TEST(Clustering, MergeFilesAndClusterCount) {
  QLocale::setDefault(QLocale(QLocale::German));
  PairMatrix two = matrixOf({{1, 2.5f}, {2.5f, 1}});
  ClusterTree tree = ClusterAgglomerative(two, true);
  ComputeLeafOrder(tree);
  EXPECT_EQ(tree.leafOrder, (std::vector<int>{1, 2}));
  const QStringList names = {"ALPHA", "BETA"};
  EXPECT_EQ(MergeListLines(tree, names, 6), QStringList{"ALPHA\tBETA\t1,0000"});
  EXPECT_EQ(MergeListLines(tree, names, 4), QStringList{"ALPHA\tBETA\t2,5000"});
  EXPECT_EQ(ClusterFileLines(tree, names), (QStringList{"2", "ALPHA", "BETA", "1 2"}));
  EXPECT_FLOAT_EQ(tree.mergeLevels[0], 2.5f);  // the true level stays in memory
  QLocale::setDefault(QLocale::c());
  const std::pair<int, int> counts[] = {{2, 1}, {3, 1}, {5, 2}, {9, 3}, {2000, 667}};
  for (auto [n, k] : counts) EXPECT_EQ(DefaultNumberOfClusters(n), k) << n;
}

// Every character 6 pixels wide, "Hg" 10 high: lines 12 apart.
class ClusteringFixedMetrics : public DendrogramMetrics {
 public:
  int textHeight(int) const override { return 10; }
  int textWidth(const QString& text, int, bool) const override { return 6 * text.size(); }
};

DendrogramInput fourItems() {
  // Items 1..4; merges (1,2) 0.9, (3,4) 0.6, (1,3) 0.2; leaf order 1 2 3 4.
  DendrogramInput in;
  in.itemNames = {"AA", "BBBB", "C", "DD"};
  in.displayList = {"4", "AA", "BBBB", "C", "DD", "1 2", "3 4", "1 3"};
  in.mergeLines = {"AA\tBBBB\t0.9000", "C\tDD\t0.6000", "AA\tC\t0.2000"};
  in.controlWidth = 525;
  in.title = "AGGLOMERATION ORDER: JACCARD";
  return in;
}

std::vector<DendrogramDrawing::Line> dotted(const DendrogramDrawing& d) {
  std::vector<DendrogramDrawing::Line> lines;
  for (const auto& l : d.lines)
    if (l.dotted) lines.push_back(l);
  return lines;
}

TEST(Dendrogram, LayoutByStepWithAndWithoutCut) {
  ClusteringFixedMetrics metrics;
  DendrogramInput in = fourItems();
  in.clusterCount = 2;
  in.itemClusters = {1, 1, 2, 2};
  DendrogramDrawing d = LayoutDendrogram(in, metrics);
  EXPECT_EQ(d.lineHeight, 12);
  EXPECT_EQ(d.width, 500);
  EXPECT_EQ(d.height, (4 + 4) * 12);
  EXPECT_EQ(d.labelWidth, 6 * 4 + 5);  // widest name "BBBB" + 5
  ASSERT_GE(d.texts.size(), 4u);
  EXPECT_EQ(d.texts[1].text, "BBBB");
  EXPECT_EQ(d.texts[1].x, 29);
  EXPECT_EQ(d.texts[1].y, 24);
  // Merge 1 of 3 at x = round(1 x W / 3) + L + 5, W = 500 - 34 - 25 = 441.
  EXPECT_EQ(d.lines[0].x1, 34);
  EXPECT_EQ(d.lines[0].x2, 147 + 34);
  EXPECT_EQ(d.lines[1].y1, 12);
  EXPECT_EQ(d.lines[1].y2, 24);
  // The last merge joins the anchors of both pairs at their mid-heights.
  EXPECT_EQ(d.lines[6].y1, 18);
  EXPECT_EQ(d.lines[7].y2, 42);
  // The last clusterCount - 1 merges are drawn dotted without the cut.
  EXPECT_EQ(dotted(d).size(), 3u);
  EXPECT_EQ(d.droppedLeaves, 0);
  EXPECT_EQ(DendrogramLeafAt(d, 24 - 7 + 1), "BBBB");
  EXPECT_EQ(DendrogramLeafAt(d, 200), QString());

  // Cut at 3 clusters: merge (3,4) and (1,3) go; C and DD stand alone and are dropped.
  in.cutMode = true;
  in.clusterCount = 3;
  in.itemClusters = {1, 1, 2, 3};
  d = LayoutDendrogram(in, metrics);
  EXPECT_EQ(d.leafCount, 2);
  EXPECT_EQ(d.droppedLeaves, 2);
  EXPECT_EQ(d.displayList, (QStringList{"2", "AA", "BBBB", "1 2"}));
  EXPECT_TRUE(dotted(d).empty());
  EXPECT_EQ(d.texts.back().text, "2 SINGLE WORD CLUSTERS REMOVED");
  EXPECT_EQ(d.texts.back().y, 12 * (2 + 2));
}

TEST(Dendrogram, SimilarityScaleAndSelection) {
  ClusteringFixedMetrics metrics;
  DendrogramInput in = fourItems();
  in.similarityScale = true;
  in.clusterCount = 1;
  in.selection = QString(QChar(31)) + "AA" + QChar(31) + "BBBB" + QChar(31);
  in.barsMode = 1;
  in.frequencies = {10, 5, 0, 20};
  in.largestFrequency = 20;
  DendrogramDrawing d = LayoutDendrogram(in, metrics);
  EXPECT_EQ(d.labelWidth, 29 + 202);
  // K = 1 (first level below 1), lo = -0.02: level 0.9 sits at L + 5 + W (1 - 0.92/1.02) + 5.
  const int L = d.labelWidth, W = d.width - (L + 5) - 25;
  const auto firstBracket = std::find_if(
      d.lines.begin(), d.lines.end(), [&](const auto& l) { return l.y1 == 12 && l.x1 == L + 5; });
  ASSERT_NE(firstBracket, d.lines.end());
  EXPECT_EQ(firstBracket->x2, static_cast<int>(std::nearbyint(L + 5 + W * (1 - 0.92 / 1.02) + 5)));
  EXPECT_EQ(firstBracket->width, 2);  // both names selected
  EXPECT_TRUE(d.texts[0].bold);
  EXPECT_FALSE(d.texts[2].bold);
  // Bars: AA half of the largest, C none.
  ASSERT_EQ(d.bars.size(), 3u);
  EXPECT_EQ(d.bars[0].left, 202 - 100);
  // Six scale labels from K down to 0.
  QStringList labels;
  for (const auto& t : d.texts)
    if (t.align == DendrogramDrawing::Align::Center && !t.bold) labels << t.text;
  EXPECT_EQ(labels, (QStringList{"1.0", "0.8", "0.6", "0.4", "0.2", "0.0"}));
  const QImage image = RenderDendrogram(d);
  EXPECT_EQ(image.width(), d.width);
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

}  // namespace
}  // namespace vx
