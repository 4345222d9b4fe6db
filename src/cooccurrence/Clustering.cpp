/*
 * Builds an average-linkage cluster tree from a pair matrix and turns it into a merge list,
 * cluster file lines, a leaf order and a membership at k clusters. ClusterAgglomerative merges in
 * place in the caller's matrix through Compacted, recording the two cluster labels and the level
 * of each step. ComputeLeafOrder then lays out the leaves so every cluster is contiguous.
 * ClusterFileLines writes n, the leaves and the merges, and ClusterMembership replays merges given
 * as "first second" lines.
 */
#include "cooccurrence/Clustering.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trClustering{"Clustering"};

// Marks a cached row maximum that must be recomputed; it is also the start value of every rescan.
constexpr float kRescan = -1.0f;

// The working matrix: positions 1..len are the current clusters; a position maps
// to the physical row and column of the first-order matrix it started as, so
// that removing a cluster moves no cells.
class Compacted {
 public:
  // slot_[p] is the 1-based matrix index of position p; slot(q) gives the 0-based column within a
  // row pointer.
  explicit Compacted(PairMatrix& m) : m_(m), slot_(static_cast<std::size_t>(m.size())) {
    for (int p = 0; p < m.size(); ++p) slot_[p] = p + 1;
  }
  int len() const { return static_cast<int>(slot_.size()); }
  float& at(int p, int q) { return m_(slot_[p], slot_[q]); }
  const float* rowOf(int p) const { return m_.row(slot_[p]); }
  int slot(int q) const { return slot_[q] - 1; }
  // Erasing shifts the later positions down by one while their cells stay put.
  void remove(int p) { slot_.erase(slot_.begin() + p); }

 private:
  PairMatrix& m_;
  std::vector<int> slot_;
};

}  // namespace

ClusterTree ClusterAgglomerative(PairMatrix& matrix, bool highestSimilarity,
                                 const WorkControl& control) {
  const int n = matrix.size();
  ClusterTree tree;
  tree.n = n;
  // n - 1 merges fill all but the last level; fewer than two items give no merges.
  tree.mergeLevels.assign(static_cast<std::size_t>(n), 0.0f);
  if (n < 2) return tree;
  Compacted m(matrix);
  // cache[p] is the highest value of row p in the columns after it, so only the upper triangle is
  // scanned.
  std::vector<float> cache(static_cast<std::size_t>(n), kRescan);
  std::vector<int> labels(static_cast<std::size_t>(n)), sizes(static_cast<std::size_t>(n), 1);
  for (int p = 0; p < n; ++p) {
    // Labels stay in rising order and each merge keeps position a, which lies before e. So a
    // cluster's label is its smallest item number, and mergeFirst is always below mergeSecond.
    labels[p] = p + 1;
    for (int q = p + 1; q < n; ++q) cache[p] = std::max(cache[p], m.at(p, q));
  }
  const QString text = trClustering("Computing cluster analysis");
  for (int s = 1; s < n; ++s) {
    if (control.stopped()) throw StoppedError();
    control.report(text, double(s) / (n - 1) * 100.0);
    const int len = m.len();
    int a = 0, e = 1;
    float level = 0;
    if (highestSimilarity) {
      for (int p = 0; p < len; ++p) {
        if (cache[p] != kRescan) continue;
        const float* row = m.rowOf(p);
        float best = kRescan;
        for (int q = p + 1; q < len; ++q) best = std::max(best, row[m.slot(q)]);
        cache[p] = best;
      }
      // a is the position with the highest cached maximum, first on ties. e is scanned from the
      // end with a strict test, so ties go to the last column.
      for (int p = 1; p < len; ++p)
        if (cache[p] > cache[a]) a = p;
      float best = -10000.0f;
      const float* row = m.rowOf(a);
      for (int q = len - 1; q > a; --q) {
        const float v = row[m.slot(q)];
        if (v > best) {
          best = v;
          e = q;
        }
      }
      level = best;
    } else {
      float best = 100000.0f;
      // For the lowest value, every pair is scanned; <= makes ties go to the last pair found.
      for (int p = 0; p < len - 1; ++p) {
        const float* row = m.rowOf(p);
        for (int q = p + 1; q < len; ++q) {
          const float v = row[m.slot(q)];
          if (v <= best) {
            best = v;
            a = p;
            e = q;
          }
        }
      }
      level = best;
    }
    tree.mergeLevels[s - 1] = level;

    // UpdateAfterMerge(a, e): average the two rows, then drop position e.
    const double si = sizes[a], sj = sizes[e];
    const double f = m.at(a, e), dii = m.at(a, a), djj = m.at(e, e);
    // Any row whose cached maximum equals its value at a or e is marked for a rescan, since those
    // cells change or vanish.
    for (int r = 0; r < len; ++r)
      if (cache[r] == m.at(r, e) || cache[r] == m.at(r, a)) cache[r] = kRescan;
    // The merged row is the size-weighted mean of the two rows, so no value exceeds the larger of
    // them.
    for (int r = 0; r < len; ++r) {
      const float v = static_cast<float>((m.at(r, a) * si + m.at(r, e) * sj) / (si + sj));
      m.at(r, a) = v;
      m.at(a, r) = v;
    }
    // The diagonal holds the mean similarity within the cluster: the two old within-means weighted
    // by their ordered pair counts, plus 2 x si x sj cross pairs at f. Two singletons give (0 + 0
    // + 2f) / 2 = f.
    m.at(a, a) = static_cast<float>((djj * sj * (sj - 1) + dii * si * (si - 1) + 2 * f * si * sj) /
                                    ((si + sj) * (si + sj - 1)));
    cache.erase(cache.begin() + e);
    sizes[a] += sizes[e];
    sizes.erase(sizes.begin() + e);
    m.remove(e);

    tree.mergeFirst.push_back(labels[a]);
    tree.mergeSecond.push_back(labels[e]);
    labels.erase(labels.begin() + e);
  }
  return tree;
}

// block[x] is the length of the run that starts with label x. Each merge rotates b's run to just
// after a's run, shifting the leaves between them right. Order 1 2 3 4 with merge (1, 3) becomes 1
// 3 2 4, with block[1] = 2.
void ComputeLeafOrder(ClusterTree& tree) {
  const int n = tree.n;
  std::vector<int>& order = tree.leafOrder;
  order.resize(static_cast<std::size_t>(n));
  std::vector<int> block(static_cast<std::size_t>(n) + 1, 1);
  for (int i = 0; i < n; ++i) order[i] = i + 1;
  for (std::size_t s = 0; s < tree.mergeFirst.size(); ++s) {
    const int a = tree.mergeFirst[s], b = tree.mergeSecond[s];
    const auto pa = std::find(order.begin(), order.end(), a);
    const auto pb = std::find(pa, order.end(), b);
    std::rotate(pa + block[a], pb, pb + block[b]);
    block[a] += block[b];
  }
}

// Rounds to nearest: 10 items give 3, and 20 give 7.
int DefaultNumberOfClusters(int n) { return static_cast<int>(std::nearbyint(n / 3.0)); }

namespace {
QString clusteringFixed(double v, int decimals) {
  QString s = QString::number(v, 'f', decimals);
  // The decimal point follows the current locale, so the file text depends on it.
  return s.replace(u'.', QLocale().decimalPoint());
}
}  // namespace

QStringList MergeListLines(const ClusterTree& tree, const QStringList& names, int coefficientCode) {
  QStringList lines;
  for (std::size_t s = 0; s < tree.mergeFirst.size(); ++s) {
    double level = tree.mergeLevels[s];
    // The cosine's levels are kept; the others are capped at 1 in the file only.
    if (level > 1 && coefficientCode != 4) level = 1;
    lines << names[tree.mergeFirst[s] - 1] + u'\t' + names[tree.mergeSecond[s] - 1] + u'\t' +
                 clusteringFixed(level, 4);
  }
  return lines;
}

QStringList ClusterFileLines(const ClusterTree& tree, const QStringList& names) {
  QStringList lines;
  lines << QString::number(tree.n);
  for (int item : tree.leafOrder) lines << names[item - 1];
  for (std::size_t s = 0; s < tree.mergeFirst.size(); ++s)
    lines << QString::number(tree.mergeFirst[s]) + u' ' + QString::number(tree.mergeSecond[s]);
  return lines;
}

std::vector<int> ClusterMembership(int n, int k, const QStringList& mergeLines,
                                   const QStringList& leafNames, const QStringList& itemNames) {
  // Each item starts in cluster 1, which is also the whole result for k <= 1.
  std::vector<int> cluster(static_cast<std::size_t>(n), 1);
  if (k <= 1 || n < 1) return cluster;
  std::vector<int> group(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) group[i] = i + 1;
  // Replaying the first n - k merges leaves k groups; 5 items cut into 2 apply 3 merges. Each
  // group is named by its smallest item.
  const int steps = std::min<int>(n - k, mergeLines.size());
  for (int s = 0; s < steps; ++s) {
    const QStringList f = mergeLines[s].split(u' ', Qt::SkipEmptyParts);
    if (f.size() < 2) continue;
    const int a = f[0].toInt(), b = f[1].toInt();
    if (a < 1 || b < 1 || a > n || b > n) continue;
    const int lo = std::min(group[a - 1], group[b - 1]);
    const int hi = std::max(group[a - 1], group[b - 1]);
    for (int& g : group)
      if (g == hi) g = lo;
  }
  QHash<QString, int> itemOf;
  // Filling from the end makes the first of any duplicate names win.
  for (int i = itemNames.size() - 1; i >= 0; --i) itemOf.insert(itemNames[i], i + 1);
  QHash<int, int> number;
  // Clusters are numbered 1, 2, ... in the order their first leaf appears; an item whose group no
  // leaf reaches gets 0.
  for (const QString& name : leafNames) {
    const int item = itemOf.value(name, 0);
    if (item < 1 || item > n) continue;
    const int g = group[item - 1];
    if (!number.contains(g)) number.insert(g, number.size() + 1);
  }
  for (int i = 0; i < n; ++i) cluster[i] = number.value(group[i], 0);
  return cluster;
}

}  // namespace vx
