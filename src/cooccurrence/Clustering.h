#pragma once
// Average-linkage clustering of a similarity matrix: n - 1 merges of the most
// similar pair, each new cluster's similarity to another being the size-weighted
// mean of its two parts'. A cluster is named by its smallest item number.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

// n x n single-precision matrix read by 1-based (row, column).
class PairMatrix {
 public:
  PairMatrix() = default;
  explicit PairMatrix(int n) : n_(n), data_(static_cast<std::size_t>(n) * n, 0.0f) {}
  int size() const { return n_; }
  float& operator()(int r, int c) { return data_[index(r, c)]; }
  float at(int r, int c) const { return data_[index(r, c)]; }
  float* row(int r) { return data_.data() + index(r, 1); }
  const float* row(int r) const { return data_.data() + index(r, 1); }
  void clear() {
    std::vector<float>().swap(data_);
    n_ = 0;
  }

 private:
  std::size_t index(int r, int c) const {
    return static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(n_) + (c - 1);
  }
  int n_ = 0;
  std::vector<float> data_;
};

// Result of one clustering; merge step s (0-based here) joins the clusters named
// mergeFirst[s] < mergeSecond[s] at mergeLevels[s]. mergeLevels has n entries,
// the last 0; leafOrder lists the n item numbers in drawing order.
struct ClusterTree {
  int n = 0;
  std::vector<int> mergeFirst, mergeSecond;
  std::vector<float> mergeLevels;
  std::vector<int> leafOrder;
  bool empty() const { return n == 0; }
};

// Progress and stop of a long pass. `progress` gets a text and a percent (the
// caller throttles); `stop` is polled and ends the pass with StoppedError.
struct WorkControl {
  std::function<void(const QString& text, double percent)> progress;
  std::function<bool()> stop;
  // Diagnostics for the user (default: the program's message window).
  std::function<void(const QString&)> notice;
  void report(const QString& text, double percent) const {
    if (progress) progress(text, percent);
  }
  bool stopped() const { return stop && stop(); }
};
class StoppedError : public std::exception {
 public:
  const char* what() const noexcept override { return "stopped"; }
};

// n - 1 merges over `matrix`, which the clustering overwrites. highestSimilarity
// picks the most similar pair (ties: the first row holding the highest row maximum,
// in it the last column); otherwise the lowest value (ties: the last pair in scan
// order). Fills merges and levels; leafOrder is left empty.
ClusterTree ClusterAgglomerative(PairMatrix& matrix, bool highestSimilarity,
                                 const WorkControl& control = {});
// Leaf order: every cluster a contiguous run starting with its smallest item.
void ComputeLeafOrder(ClusterTree& tree);
// round(n / 3), halves to even.
int DefaultNumberOfClusters(int n);
// Lines of VERBOLEX.CL3: first name TAB second name TAB level (4 decimals, locale
// decimal point; levels above 1 written as 1 except for the cosine).
QStringList MergeListLines(const ClusterTree& tree, const QStringList& names, int coefficientCode);
// Lines of DATA.CLU: n, the names in leaf order, then "first second" per merge.
QStringList ClusterFileLines(const ClusterTree& tree, const QStringList& names);

// Cluster number (1..k) of every item at a cut into k clusters, from the merge
// lines ("first second") and the leaf order of the names: result[i - 1] for item i.
// Groups are numbered in the order their first item appears in the leaf order.
std::vector<int> ClusterMembership(int n, int k, const QStringList& mergeLines,
                                   const QStringList& leafNames, const QStringList& itemNames);

}  // namespace vx
