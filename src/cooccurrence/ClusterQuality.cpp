/*
 * Measures how well a cluster tree fits the pair similarities it came from: silhouettes of a cut
 * into k clusters, the cophenetic correlation of the merges, and the text lines that report them.
 * The pure functions take the similarity as a callback. The two Current entry points read the work
 * folder's pair table instead. LoadedTableScope loads that table into the shared loadedPairTable
 * for the length of the call and clears it afterwards, so GetPairSimilarity works only inside that
 * scope.
 */
#include "cooccurrence/ClusterQuality.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "cooccurrence/CooccurrenceMatrix.h"
#include "cooccurrence/CrossArray.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/WorkFiles.h"

namespace vx {
namespace {

QString fixed(double v, int places) { return QString::number(v, 'f', places); }

// Loads the pair table for the lifetime of the object, so GetPairSimilarity reads it.
struct LoadedTableScope {
  QStringList names;
  // Sets the shared adjusted-phi mapping before the table is read; the destructor leaves it as
  // set.
  LoadedTableScope(bool adjustedPhi) {
    AdjustedPhiMapping() = adjustedPhi;
    PairTableFiles files = ReadPairTableFiles(CooccurrenceWorkFolder());
    names = files.names;
    loadedPairTable().table.swap(files.table);
    loadedPairTable().width = files.n;
  }
  ~LoadedTableScope() { loadedPairTable().clear(); }
};

}  // namespace

SilhouetteResult ComputeSilhouette(const QStringList& names, const std::vector<int>& itemCluster,
                                   int k, const PairSimilarity& similarity) {
  SilhouetteResult r;
  // itemCluster has an unused index 0, so its last usable item is its size minus 1.
  const int n = std::min<int>(names.size(), int(itemCluster.size()) - 1);
  if (n < 1 || k < 1) return r;
  // Similarity is asked only for i < j, so pairs are swapped into that order.
  const auto sim = [&](int i, int j) { return i < j ? similarity(i, j) : similarity(j, i); };
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) r.overall += sim(i, j);
  r.overall *= 2;

  std::vector<int> size(static_cast<std::size_t>(k) + 1, 0);
  for (int i = 1; i <= n; ++i)
    if (itemCluster[i] >= 1 && itemCluster[i] <= k) ++size[itemCluster[i]];
  std::vector<int> members;  // items of clusters of two or more
  for (int i = 1; i <= n; ++i)
    if (itemCluster[i] >= 1 && itemCluster[i] <= k && size[itemCluster[i]] >= 2)
      members.push_back(i);
  // Clusters of one item get size 0, so they are never chosen as nearest.
  for (int c = 1; c <= k; ++c)
    if (size[c] < 2) size[c] = 0;

  std::vector<double> sums(static_cast<std::size_t>(k) + 1);
  // For each member, sums[c] is its summed similarity to the other members of cluster c;
  // singletons add nothing because they are not members.
  for (int i : members) {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (int j : members)
      if (j != i) sums[itemCluster[j]] += sim(i, j);
    const int u = itemCluster[i];
    // a is the mean over the other members of the item's own cluster. b starts at 0, so only a
    // positive mean can be nearest. With none, nearest falls back to the highest mean, first on
    // ties, and stays 0 when no other cluster has two members.
    const double a = sums[u] / (size[u] - 1);
    double b = 0;
    int nearest = 0;
    double best = -INFINITY;
    int bestCluster = 0;
    for (int c = 1; c <= k; ++c) {
      if (c == u || size[c] == 0) continue;
      const double m = sums[c] / size[c];
      if (m > b) {
        b = m;
        nearest = c;
      }
      if (m > best) {
        best = m;
        bestCluster = c;
      }
    }
    if (nearest == 0) nearest = bestCluster;
    const double denominator = std::max(a, b);
    // With a = 0.6 and b = 0.2, s = 0.4 / 0.6 = 0.667. With a = 0.2 and b = 0.5, s = -0.6, which
    // counts as a negative. When max(a, b) is 0, s is 0.
    double s = denominator != 0 ? (a - b) / denominator : 0;
    if (s < -1 || s > 1) r.outOfRange = true;
    r.within += sums[u];
    r.rows.push_back({i, u, s, nearest});
  }
  // Keys compared at two decimals: 10 x cluster - silhouette.
  const auto key = [](const SilhouetteRow& row) {
    // Silhouettes lie in [-1, 1], so 10 x cluster keeps clusters apart, and the minus sign puts
    // higher silhouettes first. Cluster 2 with 0.667 gives 1933, ahead of 0.5 at 1950.
    return std::llround((10.0 * row.cluster - row.silhouette) * 100);
  };
  std::stable_sort(r.rows.begin(), r.rows.end(),
                   [&](const SilhouetteRow& x, const SilhouetteRow& y) {
                     const auto kx = key(x), ky = key(y);
                     if (kx != ky) return kx < ky;
                     return names[x.item - 1] < names[y.item - 1];
                   });
  for (const SilhouetteRow& row : r.rows) {
    r.sum += row.silhouette;
    if (row.silhouette < 0) ++r.negatives;
  }
  return r;
}

QString SilhouetteTitle(const SilhouetteResult& result) {
  return QCoreApplication::translate("TSilhouetteDlg", "Average Silhouette Coefficient = ") +
         fixed(result.mean(), 3) + QStringLiteral("  (") + QString::number(result.negatives) +
         QCoreApplication::translate("TSilhouetteDlg", " misclassified)");
}

QString SilhouetteSummaryLine(int k, const SilhouetteResult& result) {
  // W / T is the share of all similarity that lies within clusters, 0 when T is 0; the fifth and
  // seventh columns are always 0.0000.
  const double share = result.overall != 0 ? result.within / result.overall : 0;
  return QStringList{QString::number(k),
                     QString::number(result.rows.size()),
                     QString::number(result.negatives),
                     fixed(result.mean(), 4),
                     fixed(0, 4),
                     fixed(share, 4),
                     fixed(0, 4)}
      .join(u'\t');
}

// Relies on rows being grouped by cluster, as ComputeSilhouette sorts them; each running sum is
// divided by its count when the next cluster starts.
std::vector<std::pair<int, double>> SilhouetteClusterMeans(const SilhouetteResult& result) {
  std::vector<std::pair<int, double>> out;
  int count = 0;
  for (const SilhouetteRow& row : result.rows) {
    if (out.empty() || out.back().first != row.cluster) {
      if (!out.empty()) out.back().second /= count;
      out.emplace_back(row.cluster, 0.0);
      count = 0;
    }
    out.back().second += row.silhouette;
    ++count;
  }
  if (!out.empty()) out.back().second /= count;
  return out;
}

QString SilhouetteAlternateItems(const SilhouetteResult& result, const QStringList& names,
                                 int cluster) {
  QString text;
  int taken = 0;
  // A cluster's rows come in descending silhouette, so these are its five best-placed items;
  // names.value gives an empty name for an item outside the list.
  for (const SilhouetteRow& row : result.rows)
    if (row.cluster == cluster && taken < 5) {
      text += names.value(row.item - 1) + u' ';
      ++taken;
    }
  return text;
}

double CopheneticCorrelation(int n, const std::vector<std::pair<int, int>>& merges,
                             const std::vector<double>& levels, const PairSimilarity& similarity) {
  if (n < 2) return -9;
  // Level at which each pair was first joined, in doubles (0 = not joined).
  std::vector<double> level(static_cast<std::size_t>(n) * n, 0.0);
  std::vector<bool> joined(static_cast<std::size_t>(n) * n, false);
  // owner[i] is the group holding item i and group[g] its items; each merge moves group b into
  // group a.
  std::vector<std::vector<int>> group(static_cast<std::size_t>(n) + 1);
  std::vector<int> owner(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    group[i] = {i};
    owner[i] = i;
  }
  const auto cell = [n](int p, int q) { return std::size_t(p - 1) * n + (q - 1); };
  for (std::size_t s = 0; s < merges.size() && s < levels.size(); ++s) {
    const auto [x, y] = merges[s];
    // Merges naming an item outside 1..n, or two items already in one group, are skipped.
    if (x < 1 || y < 1 || x > n || y > n) continue;
    const int a = owner[x], b = owner[y];
    if (a == b) continue;
    // Every pair across the two groups gets this merge's level; pairs that are never joined keep
    // 0.
    for (int p : group[a])
      for (int q : group[b])
        if (!joined[cell(p, q)]) {
          joined[cell(p, q)] = joined[cell(q, p)] = true;
          level[cell(p, q)] = level[cell(q, p)] = levels[s];
        }
    for (int q : group[b]) owner[q] = a;
    group[a].insert(group[a].end(), group[b].begin(), group[b].end());
    group[b].clear();
  }
  // One pass with running means.
  double mx = 0, my = 0, sxy = 0, sxx = 0, syy = 0;
  // Welford-style update: sxy, sxx and syy sum the co-deviations from the running means mx and my,
  // so the correlation needs only one pass.
  double k = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double x = level[cell(i, j)], y = similarity(i, j);
      k += 1;
      const double dx = x - mx, dy = y - my, w = (k - 1) / k;
      sxy += w * dx * dy;
      sxx += w * dx * dx;
      syy += w * dy * dy;
      mx += dx / k;
      my += dy / k;
    }
  // A zero or NaN variance product gives -9.
  if (!(sxx * syy > 0)) return -9;
  return sxy / std::sqrt(sxx * syy);
}

std::vector<std::pair<int, int>> MergesOfClusterFile(const QStringList& clusterFile) {
  std::vector<std::pair<int, int>> out;
  // The first line holds n and the next n lines the leaves, so merge lines start after them. An
  // empty list yields no merges, and lines with fewer than two fields are skipped.
  const int n = clusterFile.isEmpty() ? 0 : clusterFile[0].toInt();
  for (int l = n + 1; l < clusterFile.size(); ++l) {
    const QStringList parts = clusterFile[l].split(u' ', Qt::SkipEmptyParts);
    if (parts.size() >= 2) out.emplace_back(parts[0].toInt(), parts[1].toInt());
  }
  return out;
}

QString CopheneticText(double value) {
  return QCoreApplication::translate("TDendrogram", "Cophenetic = ") + fixed(value, 3);
}

SilhouetteResult SilhouetteOfCurrentCut(int k, bool adjustedPhi) {
  const LoadedTableScope scope(adjustedPhi);
  // The scope keeps the table loaded while ComputeSilhouette calls GetPairSimilarity.
  return ComputeSilhouette(scope.names, dendrogramWindow().ItemCluster, k, GetPairSimilarity);
}

double CurrentCopheneticCorrelation(bool adjustedPhi) {
  const CooccurrenceResults& r = cooccurrenceResults();
  if (!r.MatrixComputed) return 0;
  const LoadedTableScope scope(adjustedPhi);
  // The merge levels are widened to double, and n is the number of names in the loaded table.
  const std::vector<double> levels(r.mergeLevels.begin(), r.mergeLevels.end());
  return CopheneticCorrelation(scope.names.size(), MergesOfClusterFile(r.clusterFile), levels,
                               GetPairSimilarity);
}

}  // namespace vx
