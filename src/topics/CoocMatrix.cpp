/*
 * Clusters the items of a square similarity or distance matrix by weighted average linkage, then
 * derives a leaf order from the merges. Cluster must run after Data is filled. It sizes the result
 * vectors, Agglomerate fills Merges and Levels step by step on a shrinking double copy, and
 * LeafOrder rebuilds Order from Merges alone. In that order every cluster formed by the merges is
 * one contiguous run of item numbers.
 */
#include "topics/CoocMatrix.h"

#include <algorithm>

namespace vx {

TCoocMatrix::TCoocMatrix(int n) : Count(std::max(0, n)) {
  const size_t N = size_t(Count);
  Data.assign(N, std::vector<float>(N, 0.f));
}

void TCoocMatrix::Cluster(bool isSimilarity) {
  // Count is taken from Data again, so rows assigned after construction are counted.
  Count = int(Data.size());
  const size_t n = size_t(Count);
  Clusters.Order.assign(n, 0);
  Clusters.Merges[0].assign(n, 0);
  Clusters.Merges[1].assign(n, 0);
  Clusters.Levels.assign(n, 0.f);
  IsSimilarity = isSimilarity;
  Agglomerate();
  LeafOrder();
}

void TCoocMatrix::Agglomerate() {
  const int n = Count;
  if (n < 2) return;
  // Working copy in double: the weighted averages would drift in single precision.
  const size_t N = size_t(n);
  std::vector<std::vector<double>> w(N, std::vector<double>(N));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) w[size_t(i)][size_t(j)] = Data[size_t(i)][size_t(j)];
  std::vector<int> ids(N), size(N, 1);
  for (int k = 0; k < n; ++k) ids[size_t(k)] = k + 1;
  int m = n;
  for (int s = 0; s < n - 1; ++s) {
    // The start values bound the search: a similarity must reach at least -10000, or a distance at
    // most 100000, to be merged. With >= and <= the last tied pair in scan order wins.
    double best = IsSimilarity ? -10000.0 : 100000.0;
    int p = -1, q = -1;
    for (int i = 0; i < m - 1; ++i)
      for (int j = i + 1; j < m; ++j) {
        const double v = w[size_t(i)][size_t(j)];
        if (IsSimilarity ? v >= best : v <= best) {
          best = v;
          p = i;
          q = j;
        }
      }
    // Nothing within the bounds: the items stay apart.
    if (p < 0) return;
    Clusters.Levels[size_t(s)] = float(best);
    const double v = w[size_t(p)][size_t(q)], d = w[size_t(p)][size_t(p)];
    const double sp = size[size_t(p)], sq = size[size_t(q)], g = sp + sq;
    const double dq = w[size_t(q)][size_t(q)];
    for (int k = 0; k < m; ++k) {
      // Row and column p become the size-weighted mean of p and q. A singleton joined to a cluster
      // of 3 counts 1/4 and the cluster 3/4.
      const double joined = (sp * w[size_t(k)][size_t(p)] + sq * w[size_t(k)][size_t(q)]) / g;
      w[size_t(k)][size_t(p)] = joined;
      w[size_t(p)][size_t(k)] = joined;
    }
    // The diagonal keeps the mean over distinct pairs inside the cluster. Two singletons at 0.6
    // give (0 + 0 + 2*0.6*1*1)/(2*1) = 0.6, and a singleton's own diagonal drops out because sp -
    // 1 = 0.
    w[size_t(p)][size_t(p)] =
        (sp * (sp - 1) * d + sq * (sq - 1) * dq + 2 * v * sp * sq) / (g * (g - 1));
    size[size_t(p)] = int(g);
    w.erase(w.begin() + q);
    for (auto& row : w) row.erase(row.begin() + q);
    size.erase(size.begin() + q);
    // ids stays ascending and p < q, so Merges[0] always holds the smaller item number.
    Clusters.Merges[0][size_t(s)] = ids[size_t(p)];
    Clusters.Merges[1][size_t(s)] = ids[size_t(q)];
    ids.erase(ids.begin() + q);
    --m;
  }
}

void TCoocMatrix::LeafOrder() {
  const int n = Count;
  std::vector<std::int32_t>& order = Clusters.Order;
  order.resize(size_t(n));
  // block[x] is the length of the run that starts at representative item x. Each rotation below
  // leaves a at the front of its run.
  std::vector<int> block(size_t(n) + 1, 1);
  for (int k = 0; k < n; ++k) order[size_t(k)] = k + 1;
  for (int s = 0; s + 1 < n; ++s) {
    const int a = Clusters.Merges[0][size_t(s)], b = Clusters.Merges[1][size_t(s)];
    // Zero entries remain where Agglomerate stopped early or never ran.
    if (a <= 0 || b <= 0) break;
    const auto pa = std::find(order.begin(), order.end(), a);
    if (pa == order.end()) continue;
    const auto pb = std::find(pa + 1, order.end(), b);
    if (pb == order.end()) continue;
    const int la = block[size_t(a)], lb = block[size_t(b)];
    // The b block goes right after the a block; what lay between moves right.
    std::rotate(pa + la, pb, pb + lb);
    block[size_t(a)] = la + lb;
  }
}

}  // namespace vx
