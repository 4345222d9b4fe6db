#pragma once
// How well a cut of the cluster tree fits the pair similarities it was built from:
// silhouettes in similarity form (higher = closer) and the cophenetic correlation.
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace vx {

// Similarity of items i < j (1-based).
using PairSimilarity = std::function<double(int i, int j)>;

struct SilhouetteRow {
  int item = 0;     // 1-based
  int cluster = 0;  // 1..k
  double silhouette = 0;
  int nearest = 0;  // the other cluster of highest mean similarity
};

struct SilhouetteResult {
  // Items of clusters of two or more: by cluster, then silhouette descending (compared
  // at two decimals), then name.
  std::vector<SilhouetteRow> rows;
  double overall = 0;  // T: twice the sum over all pairs
  double within = 0;   // W: each item's summed similarity to its own cluster
  double sum = 0;      // of the silhouettes
  int negatives = 0;
  bool outOfRange = false;  // a value outside [-1, 1] (never expected)
  double mean() const { return rows.empty() ? 0 : sum / double(rows.size()); }
};

// itemCluster[i] is the cluster of item i (index 0 unused), clusters 1..k. An item
// alone in its cluster takes no part. s = (a - b) / max(a, b) with a the mean
// similarity to its own cluster and b the highest positive mean to another; a = b
// = 0 gives 0, and with no positive mean the nearest cluster is the other one of
// highest mean (first on ties).
SilhouetteResult ComputeSilhouette(const QStringList& names, const std::vector<int>& itemCluster,
                                   int k, const PairSimilarity& similarity);
// "Average Silhouette Coefficient = m  (n misclassified)".
QString SilhouetteTitle(const SilhouetteResult& result);
// K, items, negatives, mean, 0, W / T, 0; TAB-separated, 4 decimals.
QString SilhouetteSummaryLine(int k, const SilhouetteResult& result);
// The mean silhouette of each cluster, in row order (cluster, mean).
std::vector<std::pair<int, double>> SilhouetteClusterMeans(const SilhouetteResult& result);
// The first five names (in row order) of a cluster, each followed by a blank.
QString SilhouetteAlternateItems(const SilhouetteResult& result, const QStringList& names,
                                 int cluster);

// Pearson correlation over all pairs i < j of the merge level at which i and j were
// first joined and their similarity; -9 when either series has no variance.
// merges[s] joins the clusters holding two items (1-based) at levels[s].
double CopheneticCorrelation(int n, const std::vector<std::pair<int, int>>& merges,
                             const std::vector<double>& levels, const PairSimilarity& similarity);
// The merges of DATA.CLU lines (n, leaves, "first second").
std::vector<std::pair<int, int>> MergesOfClusterFile(const QStringList& clusterFile);
// "Cophenetic = " and 3 decimals.
QString CopheneticText(double value);

// Over the co-occurrence window's last computation (its work folder's pair table,
// read for the call and released): the silhouette at the window's current cut into
// k clusters, and the cophenetic correlation of its tree (0 without a matrix).
// adjustedPhi: the coefficient is the adjusted phi, whose values are mapped to 0..1.
SilhouetteResult SilhouetteOfCurrentCut(int k, bool adjustedPhi);
double CurrentCopheneticCorrelation(bool adjustedPhi);

}  // namespace vx
