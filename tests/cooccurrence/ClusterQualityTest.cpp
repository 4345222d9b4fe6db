// Silhouettes against scikit-learn and the cophenetic correlation against SciPy
// (cluster_quality_expected.py beside this file), with the rules for empty means.
#include <gtest/gtest.h>

#include "cooccurrence/ClusterQuality.h"
#include "cooccurrence/Clustering.h"

namespace vx {
namespace {

// Symmetric 7x7 similarity table with 1.0 on the diagonal; rows and columns 0..6 stand for items
// 1..7 (A..G).
const double kS[7][7] = {
    {1.0, 0.62, 0.55, 0.12, 0.08, 0.20, 0.05}, {0.62, 1.0, 0.47, 0.15, 0.11, 0.09, 0.14},
    {0.55, 0.47, 1.0, 0.30, 0.26, 0.18, 0.07}, {0.12, 0.15, 0.30, 1.0, 0.71, 0.44, 0.10},
    {0.08, 0.11, 0.26, 0.71, 1.0, 0.52, 0.13}, {0.20, 0.09, 0.18, 0.44, 0.52, 1.0, 0.16},
    {0.05, 0.14, 0.07, 0.10, 0.13, 0.16, 1.0},
};
const QStringList kNames = {"A", "B", "C", "D", "E", "F", "G"};
// Turns the 1-based item numbers passed by ComputeSilhouette and CopheneticCorrelation into
// indexes of kS.
double fixtureSimilarity(int i, int j) { return kS[i - 1][j - 1]; }

// One partition: clusters gives the cluster of items 1..7 in order, expected pairs an item number
// with its silhouette, and negatives is the number of rows expected below zero.
struct SilhouetteCase {
  std::vector<int> clusters;  // items 1..7
  std::vector<std::pair<int, double>> expected;
  int negatives;
};

TEST(Silhouette, MatchesScikitLearnInSimilarityForm) {
  const std::vector<SilhouetteCase> cases = {
      {{1, 1, 1, 2, 2, 2, 3},
       {{1, 0.7720797721},
        {2, 0.7859327217},
        {3, 0.5163398693},
        {4, 0.6695652174},
        {5, 0.7560975610},
        {6, 0.6736111111}},
       0},
      {{1, 1, 2, 2, 2, 1, 3},
       {{1, 0.3902439024},
        {2, 0.3145539906},
        {3, -0.3000000000},
        {4, 0.5313531353},
        {5, 0.5120274914},
        {6, -0.6184210526}},
       2},
  };
  for (const SilhouetteCase& c : cases) {
    // ComputeSilhouette takes a 1-based cluster vector, so slot 0 is padding; the first case
    // becomes {0, 1, 1, 1, 2, 2, 2, 3}, with G alone in cluster 3.
    std::vector<int> cluster{0};
    cluster.insert(cluster.end(), c.clusters.begin(), c.clusters.end());
    const SilhouetteResult r = ComputeSilhouette(kNames, cluster, 3, fixtureSimilarity);
    ASSERT_EQ(r.rows.size(), 6u) << "the singleton G takes no part";
    for (const auto& [item, s] : c.expected) {
      auto row = std::find_if(r.rows.begin(), r.rows.end(),
                              [&](const SilhouetteRow& x) { return x.item == item; });
      ASSERT_NE(row, r.rows.end());
      EXPECT_NEAR(row->silhouette, s, 1e-9) << kNames[item - 1].toStdString();
      EXPECT_NE(row->nearest, 3) << "a singleton is never the nearest cluster";
    }
    EXPECT_EQ(r.negatives, c.negatives);
    EXPECT_FALSE(r.outOfRange);
    // Rows by cluster, then silhouette descending at two decimals, then name.
    for (std::size_t k = 1; k < r.rows.size(); ++k) {
      const SilhouetteRow &p = r.rows[k - 1], &q = r.rows[k];
      // Rounding to hundredths makes near-equal silhouettes tie, e.g. 0.7721 and 0.7859 give 77
      // and 79, so only a tie at two decimals falls through to the name.
      const long sp = std::lround(p.silhouette * 100), sq = std::lround(q.silhouette * 100);
      EXPECT_TRUE(p.cluster < q.cluster ||
                  (p.cluster == q.cluster &&
                   (sp > sq || (sp == sq && kNames[p.item - 1] < kNames[q.item - 1]))));
    }
  }
}

TEST(Silhouette, OrderMeansSummaryAndAlternates) {
  // The second partition of the previous test: A, B, F in cluster 1; C, D, E in cluster 2; G
  // alone.
  std::vector<int> cluster{0, 1, 1, 2, 2, 2, 1, 3};
  const SilhouetteResult r = ComputeSilhouette(kNames, cluster, 3, fixtureSimilarity);
  QStringList order;
  for (const SilhouetteRow& row : r.rows) order << kNames[row.item - 1];
  // Cluster 1 by silhouette: A 0.39, B 0.31, F -0.62; cluster 2: D 0.53, E 0.51, C -0.30.
  EXPECT_EQ(order, QStringList({"A", "B", "F", "D", "E", "C"}));
  const auto means = SilhouetteClusterMeans(r);
  ASSERT_EQ(means.size(), 2u);
  EXPECT_NEAR(means[0].second, (0.3902439024 + 0.3145539906 - 0.6184210526) / 3, 1e-9);
  // For cluster 2 the expected text is the names of its rows in row order, each followed by a
  // space.
  EXPECT_EQ(SilhouetteAlternateItems(r, kNames, 2), QStringLiteral("D E C "));
  EXPECT_EQ(SilhouetteTitle(r),
            QStringLiteral("Average Silhouette Coefficient = %1  (2 misclassified)")
                .arg(r.mean(), 0, 'f', 3));
  // T over all 21 pairs; W over the six members.
  double t = 0;
  for (int i = 0; i < 7; ++i)
    for (int j = i + 1; j < 7; ++j) t += kS[i][j];
  // Each unordered pair is counted in both directions, hence twice the upper-triangle sum.
  EXPECT_NEAR(r.overall, 2 * t, 1e-12);
  const QStringList fields = SilhouetteSummaryLine(3, r).split(u'\t');
  ASSERT_EQ(fields.size(), 7);
  // Fields 0 to 2 are the cluster count passed in, the number of rows and the number of negative
  // silhouettes.
  EXPECT_EQ(fields.mid(0, 3), QStringList({"3", "6", "2"}));
  EXPECT_EQ(fields[4], QStringLiteral("0.0000"));
  EXPECT_EQ(fields[5], QString::number(r.within / r.overall, 'f', 4));
}

TEST(Silhouette, EmptyMeansGiveZeroAndTheBestOtherCluster) {
  // Items 1, 2 in cluster 1; 3, 4 in cluster 2; 5, 6 in cluster 3. Item 3 has
  // similarity 0 to everything; cluster 3 is less dissimilar to it than cluster 1.
  const auto s = [](int i, int j) {
    if (i == 1 && j == 2) return 0.8;
    if (i == 5 && j == 6) return 0.7;
    if (i == 3 && j >= 5) return -0.1;
    if (i == 3 || j == 3) return 0.0;
    return i <= 2 && j >= 5 ? -0.2 : 0.0;
  };
  const QStringList names = {"a", "b", "c", "d", "e", "f"};
  // Slot 0 is padding again; items 5 and 6 form cluster 3.
  const SilhouetteResult r = ComputeSilhouette(names, {0, 1, 1, 2, 2, 3, 3}, 3, s);
  for (const SilhouetteRow& row : r.rows) {
    if (row.item == 3 || row.item == 4) {
      EXPECT_EQ(row.silhouette, 0) << "a = b = 0";
      EXPECT_EQ(row.nearest, 1) << "highest mean, first on ties";
    }
    if (row.item == 1) {
      EXPECT_EQ(row.silhouette, 1);
      EXPECT_EQ(row.nearest, 2) << "cluster 2 (mean 0) above cluster 3 (mean -0.2)";
    }
  }
}

TEST(Cophenetic, MatchesScipyOverTheAverageLinkage) {
  // PairMatrix is indexed 1..7; the doubles of kS are stored as floats.
  PairMatrix m(7);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) m(i, j) = float(kS[i - 1][j - 1]);
  const ClusterTree tree = ClusterAgglomerative(m, true);
  std::vector<std::pair<int, int>> merges;
  std::vector<double> levels;
  for (std::size_t s = 0; s < tree.mergeFirst.size(); ++s) {
    merges.emplace_back(tree.mergeFirst[s], tree.mergeSecond[s]);
    levels.push_back(tree.mergeLevels[s]);
  }
  // The expected value is SciPy's cophenetic correlation for the same average linkage.
  EXPECT_NEAR(CopheneticCorrelation(7, merges, levels, fixtureSimilarity), 0.9619446108, 1e-6);
}

TEST(Cophenetic, RulesOfTheMergeList) {
  // Pair (1,2) has similarity 0.9; others take 0.1 x (i + j), so (1,3) is 0.4 and (2,3) is 0.5.
  const auto s = [](int i, int j) { return i + j == 3 ? 0.9 : 0.1 * (i + j); };
  // Equal levels: no variance.
  EXPECT_EQ(CopheneticCorrelation(3, {{1, 2}, {1, 3}}, {0.5, 0.5}, s), -9);
  // A repeated pair keeps the first level; levels <= 0 and above 3.27 are kept as
  // they are.
  const double r1 = CopheneticCorrelation(3, {{1, 2}, {1, 2}, {1, 3}}, {4.5, 0.2, -0.3}, s);
  // Item 3 joins {1, 2} at -0.3, so pairs (1,3) and (2,3) both get cophenetic value -0.3.
  const double r2 = CopheneticCorrelation(3, {{1, 2}, {1, 3}}, {4.5, -0.3}, s);
  EXPECT_DOUBLE_EQ(r1, r2);
  // x = (4.5, -0.3, -0.3), y = (0.9, 0.4, 0.5): hand-computed Pearson r.
  EXPECT_NEAR(r2, 0.9819805061, 1e-9);
  // After the count line and the three names, each "i j" line becomes one merge pair.
  EXPECT_EQ(MergesOfClusterFile({"3", "a", "b", "c", "1 2", "1 3"}),
            (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}}));
  // The result is printed with three decimals, including the -9 no-variance value.
  EXPECT_EQ(CopheneticText(-9), QStringLiteral("Cophenetic = -9.000"));
}

}  // namespace
}  // namespace vx
