#pragma once
// Association statistics between a crossed variable (x, one value per analysed
// case) and one row item (y, the item's measure in each case).
//
// The data matrix is sparse in y: an item occurs in few of a million cases, so
// only its non-zero cases are stored. Everything that depends on x alone
// (groups of equal values, ranks, centred sums, tie sums) is prepared once per
// computation by setX; each item then costs its non-zero cases plus the number
// of distinct x values:
//   - the zero run of y is ranked in one step;
//   - concordant and discordant pairs come from an x-value by y-value table
//     walked in x order with prefix counts over y (no loop over pairs);
//   - Pearson, Spearman and F come from sums over the non-zero cases.
// x and y are compared by exact value (no rounding that would merge values).
//
// Results are NaN when undefined (no untied pairs, zero variance, fewer than
// two or more than 256 groups).
#include <cstdint>
#include <utility>
#include <vector>

namespace vx {

class CrosstabDataMatrix {
 public:
  // x of every analysed case, in the order of the analysed-case list.
  void setX(std::vector<double> x);
  // The item's non-zero measures: (case position, y). Cases not listed have y = 0.
  void setY(std::vector<std::pair<int, double>> nonZero);

  int caseCount() const { return static_cast<int>(x_.size()); }
  int groupCount() const { return static_cast<int>(groupValues_.size()); }
  const std::vector<double>& x() const { return x_; }
  const std::vector<std::pair<int, double>>& y() const { return y_; }
  // y of every case, zeros included (tests and small tables).
  std::vector<double> denseY() const;

  // Pair counts of the last ordinal computation, for the significance test.
  struct PairCounts {
    double P = 0, Q = 0;    // concordant and discordant pairs
    double Tx = 0, Ty = 0;  // pairs tied on x, on y: sum of t(t-1)/2 over tie runs
    double X3 = 0, Y3 = 0;  // sum of t(t-1)(t-2)/3 over tie runs
    int distinctX = 0, distinctY = 0;
  };
  PairCounts countPairs() const;

  // Spearman's rho and Pearson's r of x and y.
  double spearman() const;
  double pearson() const;
  // One-way F of y over the groups of equal x; `groups` receives the number of groups.
  double anovaF(int& groups) const;

 private:
  std::vector<double> x_;
  std::vector<int> groupOf_;  // case -> index of its x value among groupValues_
  std::vector<double> groupValues_;
  std::vector<std::int64_t> groupCounts_;
  std::vector<double> xRank_;
  double meanX_ = 0, sxx_ = 0;  // mean of x, sum of squared deviations
  double sRankX_ = 0;           // sum of squared deviations of the x ranks
  double tieX_ = 0, tieX3_ = 0;
  std::vector<std::pair<int, double>> y_;
};

// Kinds of CountConcordantPairs.
enum OrdinalKind {
  kTauA = 1,
  kTauB = 2,
  kTauC = 3,
  kSomersD = 4,
  kSomersDxy = 5,
  kSomersDyx = 6,
  kGamma = 7
};

// The ordinal statistic of `kind`; leaves the pair counts in the globals that
// ZTestFromGlobals reads (TotalCases = the number of cases). NaN when undefined.
double CountConcordantPairs(int kind, const CrosstabDataMatrix& matrix);

// Mean ranks (1..n, ties share the mean of their positions), in the values' own order.
std::vector<double> RankData(const std::vector<double>& values);

// Pearson's r of two equally long columns; NaN when either has no variance.
double PearsonCorrelation(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace vx
