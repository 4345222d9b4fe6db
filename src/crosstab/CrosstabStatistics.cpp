/*
 * Computes association statistics between a grouping variable x and one item's per-case values y,
 * where y is held sparsely as non-zero (case, value) pairs and every other case counts as zero.
 * CrosstabDataMatrix::setX groups the distinct x values, counts their ties and precomputes the x
 * mean, mid-ranks and sums of squares. It also clears y, so setY must follow each setX. pearson,
 * spearman, anovaF and countPairs then read both sides without expanding y. CountConcordantPairs
 * turns the pair counts into tau, Somers' d or gamma and stores the raw counts in globals.
 * RankData and PearsonCorrelation work on plain dense vectors.
 */
#include "crosstab/CrosstabStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "services/Probability.h"

namespace vx {
namespace {

// Returned for every result that is undefined (no cases, zero variance, no untied pairs, unknown
// kind).
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Pairs tied within a run of t equal values, e.g. t = 4 gives 6; tieCubic gives 4*3*2/3 = 8 for
// the same run.
double tiePairs(double t) { return t * (t - 1) / 2; }
double tieCubic(double t) { return t * (t - 1) * (t - 2) / 3; }

// Counts by position over the distinct y values, with prefix sums.
class Fenwick {
 public:
  explicit Fenwick(std::size_t n) : tree_(n + 1, 0) {}
  void add(std::size_t i, std::int64_t v) {
    // `~i + 1` is the two's-complement negation, so `i & -i` is the lowest set bit; the index is
    // shifted by one because the tree is 1-based. For example, position 4 updates tree slots 5, 6
    // and 8.
    for (++i; i < tree_.size(); i += i & (~i + 1)) tree_[i] += v;
  }
  // Sum of positions 0 .. i - 1.
  std::int64_t prefix(std::size_t i) const {
    std::int64_t s = 0;
    // For example, prefix(3) adds tree slots 3 and 2, that is positions 0..2.
    for (; i > 0; i -= i & (~i + 1)) s += tree_[i];
    return s;
  }

 private:
  std::vector<std::int64_t> tree_;
};

}  // namespace

// Returns 1-based ranks, giving tied values their mean rank. For example, {10, 20, 10} gives {1.5,
// 3, 1.5}.
std::vector<double> RankData(const std::vector<double>& values) {
  const std::size_t n = values.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  std::vector<double> ranks(n);
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i;
    while (j + 1 < n && values[order[j + 1]] == values[order[i]]) ++j;
    // A tie run over sorted positions i..j gets the mean of ranks i+1..j+1; i = 0, j = 1 gives
    // 1.5.
    const double rank = (double(i) + double(j)) / 2 + 1;
    for (std::size_t k = i; k <= j; ++k) ranks[order[k]] = rank;
    i = j + 1;
  }
  return ranks;
}

double PearsonCorrelation(const std::vector<double>& x, const std::vector<double>& y) {
  // Only the first min(x, y) elements are used, so the longer vector's tail is ignored.
  const std::size_t n = std::min(x.size(), y.size());
  if (n == 0) return kNaN;
  long double mx = 0, my = 0;
  for (std::size_t i = 0; i < n; ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= n;
  my /= n;
  long double sxx = 0, syy = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const long double dx = x[i] - mx, dy = y[i] - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  // Written as `!(... > 0)` so that a NaN product also returns NaN.
  if (!(sxx * syy > 0)) return kNaN;
  return double(sxy / std::sqrt(sxx * syy));
}

void CrosstabDataMatrix::setX(std::vector<double> x) {
  x_ = std::move(x);
  const std::size_t n = x_.size();
  groupValues_ = x_;
  std::sort(groupValues_.begin(), groupValues_.end());
  groupValues_.erase(std::unique(groupValues_.begin(), groupValues_.end()), groupValues_.end());
  groupCounts_.assign(groupValues_.size(), 0);
  groupOf_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto it = std::lower_bound(groupValues_.begin(), groupValues_.end(), x_[i]);
    groupOf_[i] = static_cast<int>(it - groupValues_.begin());
    ++groupCounts_[groupOf_[i]];
  }
  tieX_ = tieX3_ = 0;
  for (std::int64_t t : groupCounts_) {
    tieX_ += tiePairs(double(t));
    tieX3_ += tieCubic(double(t));
  }
  // Ranks from the group counts: group g covers the positions after the groups below it.
  std::vector<double> groupRank(groupValues_.size());
  double below = 0;
  for (std::size_t g = 0; g < groupCounts_.size(); ++g) {
    // Example: group counts {2, 3} give rank 1.5 to the first group (positions 1 and 2) and 2 + 2
    // = 4 to the second (positions 3 to 5).
    groupRank[g] = below + (double(groupCounts_[g]) + 1) / 2;
    below += double(groupCounts_[g]);
  }
  xRank_.resize(n);
  long double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    xRank_[i] = groupRank[groupOf_[i]];
    sum += x_[i];
  }
  meanX_ = n ? double(sum / n) : 0;
  long double sxx = 0, srr = 0;
  // Mid-ranks always sum to n(n+1)/2, so this is their mean whatever the ties.
  const double meanRank = (double(n) + 1) / 2;
  for (std::size_t i = 0; i < n; ++i) {
    sxx += (x_[i] - meanX_) * (x_[i] - meanX_);
    srr += (xRank_[i] - meanRank) * (xRank_[i] - meanRank);
  }
  sxx_ = double(sxx);
  sRankX_ = double(srr);
  y_.clear();
}

void CrosstabDataMatrix::setY(std::vector<std::pair<int, double>> nonZero) {
  y_.clear();
  y_.reserve(nonZero.size());
  // Zero values are dropped because zero is implied for absent cases; cases outside
  // 0..caseCount()-1 are dropped. Duplicate cases are kept, and denseY adds them together.
  for (const auto& [c, v] : nonZero)
    if (v != 0 && c >= 0 && c < caseCount()) y_.emplace_back(c, v);
  std::sort(y_.begin(), y_.end());
}

std::vector<double> CrosstabDataMatrix::denseY() const {
  std::vector<double> y(x_.size(), 0.0);
  for (const auto& [c, v] : y_) y[c] += v;
  return y;
}

CrosstabDataMatrix::PairCounts CrosstabDataMatrix::countPairs() const {
  PairCounts r;
  const std::int64_t n = caseCount();
  r.Tx = tieX_;
  r.X3 = tieX3_;
  r.distinctX = groupCount();
  // Distinct y values: 0 when some case lacks the item, and the non-zero values.
  std::vector<double> values;
  values.reserve(y_.size() + 1);
  for (const auto& e : y_) values.push_back(e.second);
  // Zero is a distinct y value only when some case lacks the item.
  const std::int64_t zeros = n - std::int64_t(y_.size());
  if (zeros > 0) values.push_back(0);
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  r.distinctY = static_cast<int>(values.size());
  const auto idOf = [&](double v) {
    return std::size_t(std::lower_bound(values.begin(), values.end(), v) - values.begin());
  };
  const std::size_t zeroId = idOf(0);

  // The item's cases by x group, then y; each group's remaining cases sit in the zero cell.
  struct Entry {
    int group;
    std::size_t y;
  };
  std::vector<Entry> entries;
  entries.reserve(y_.size());
  for (const auto& [c, v] : y_) entries.push_back({groupOf_[c], idOf(v)});
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.group != b.group ? a.group < b.group : a.y < b.y;
  });
  std::vector<std::int64_t> yTotals(values.size(), 0);
  Fenwick seen(values.size());
  std::int64_t seenCount = 0;
  // Pairs are counted between a group and all groups of lower x, processed in ascending x. Cases
  // of lower y are concordant (P) and cases of higher y are discordant (Q). A group is scored
  // before its cells enter the tree, so pairs tied on x never count. __int128 keeps the count
  // products from overflowing.
  __int128 P = 0, Q = 0;
  std::size_t e = 0;
  std::vector<std::pair<std::size_t, std::int64_t>> cells;
  for (int g = 0; g < groupCount(); ++g) {
    cells.clear();
    std::int64_t inGroup = 0;
    while (e < entries.size() && entries[e].group == g) {
      const std::size_t y = entries[e].y;
      std::int64_t count = 0;
      while (e < entries.size() && entries[e].group == g && entries[e].y == y) {
        ++count;
        ++e;
      }
      cells.emplace_back(y, count);
      inGroup += count;
    }
    // Example: a group of 5 cases with 2 item entries puts 3 cases in the zero cell.
    if (const std::int64_t z = groupCounts_[g] - inGroup; z > 0) cells.emplace_back(zeroId, z);
    for (const auto& [y, count] : cells) {
      const std::int64_t lower = seen.prefix(y);
      const std::int64_t higher = seenCount - seen.prefix(y + 1);
      P += __int128(count) * lower;
      Q += __int128(count) * higher;
    }
    for (const auto& [y, count] : cells) {
      seen.add(y, count);
      seenCount += count;
      yTotals[y] += count;
    }
  }
  r.P = double(P);
  r.Q = double(Q);
  // Ty and Y3 come from each y value's total across all groups.
  for (std::int64_t t : yTotals) {
    r.Ty += tiePairs(double(t));
    r.Y3 += tieCubic(double(t));
  }
  return r;
}

double CountConcordantPairs(int kind, const CrosstabDataMatrix& matrix) {
  const CrosstabDataMatrix::PairCounts c = matrix.countPairs();
  const double n = matrix.caseCount();
  TotalCases = static_cast<std::int32_t>(n);
  TiePairs1 = c.Tx;
  TiePairs2 = c.Ty;
  TieTerm1 = c.X3;
  TieTerm2 = c.Y3;
  ConcordantPairs = c.P;
  DiscordantPairs = c.Q;
  const double D = n * (n - 1) / 2;
  const double S = c.P - c.Q;
  // With S = 0 the result is 0 when any untied pair exists, and NaN when every pair is tied.
  if (S == 0) return c.P + c.Q != 0 ? 0 : kNaN;
  double denominator = kNaN;
  switch (kind) {
    case kTauA:
      denominator = D;
      break;
    case kTauB:
      denominator = std::sqrt((D - c.Tx) * (D - c.Ty));
      break;
    case kTauC: {
      // Stuart's tau-c: 2mS / (n^2 (m - 1)) with m the smaller side of the table.
      const double m = std::min(c.distinctX, c.distinctY);
      if (m < 2) return kNaN;
      // S / this equals 2mS / (n²(m-1)); n = 10 and m = 2 give a denominator of 100 * 1 / 4 = 25.
      denominator = n * n * (m - 1) / (2 * m);
      break;
    }
    case kSomersD:
      denominator = ((D - c.Tx) + (D - c.Ty)) / 2;
      break;
    case kSomersDxy:
      denominator = D - c.Tx;
      break;
    case kSomersDyx:
      denominator = D - c.Ty;
      break;
    case kGamma:
      denominator = c.P + c.Q;
      break;
    default:
      return kNaN;
  }
  // Also rejects a NaN denominator, and a zero one when all pairs tie on one side.
  if (!(denominator > 0)) return kNaN;
  return S / denominator;
}

double CrosstabDataMatrix::pearson() const {
  const std::int64_t n = caseCount();
  if (n == 0) return kNaN;
  long double sumY = 0;
  for (const auto& e : y_) sumY += e.second;
  const long double meanY = sumY / n;
  // The deviations of x sum to 0, so only the cases holding the item add to Sxy.
  long double sxy = 0, syy = meanY * meanY * (n - std::int64_t(y_.size()));
  for (const auto& [c, v] : y_) {
    sxy += (x_[c] - (long double)meanX_) * v;
    syy += (v - meanY) * (v - meanY);
  }
  const long double d = (long double)sxx_ * syy;
  if (!(d > 0)) return kNaN;
  return double(sxy / std::sqrt(d));
}

double CrosstabDataMatrix::spearman() const {
  const std::int64_t n = caseCount();
  if (n == 0) return kNaN;
  // Ranks of y: the zero run first (y values here are frequencies, but negative
  // values would simply rank below it), then the non-zero values with mean ranks.
  std::vector<std::pair<double, int>> sorted;
  sorted.reserve(y_.size());
  for (const auto& [c, v] : y_) sorted.emplace_back(v, c);
  std::sort(sorted.begin(), sorted.end());
  const std::int64_t zeros = n - std::int64_t(sorted.size());
  const auto firstPositive =
      std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(0.0, -1)) - sorted.begin();
  const double zeroRank = double(firstPositive) + (double(zeros) + 1) / 2;
  const double meanRank = (double(n) + 1) / 2;
  long double sxy = 0;
  long double syy = zeros * (long double)(zeroRank - meanRank) * (zeroRank - meanRank);
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1].first == sorted[i].first) ++j;
    // The cases ranked below this run are the earlier item entries, plus every zero case once the
    // values are positive.
    const std::int64_t before = std::int64_t(i) + (std::int64_t(i) >= firstPositive ? zeros : 0);
    // Rank = before + (run length + 1) / 2; before = 5 with a run of 2 gives 6.5.
    const double rank = double(before) + (double(j - i) + 2) / 2;
    for (std::size_t k = i; k <= j; ++k) {
      const int c = sorted[k].second;
      // Sum of (rx - mean)(ry - mean) over all cases equals the sum over the item's
      // cases of (rx - mean)(ry - zeroRank): the x deviations sum to 0.
      sxy += (xRank_[c] - (long double)meanRank) * (rank - zeroRank);
      syy += (rank - (long double)meanRank) * (rank - meanRank);
    }
    i = j + 1;
  }
  const long double d = (long double)sRankX_ * syy;
  if (!(d > 0)) return kNaN;
  return double(sxy / std::sqrt(d));
}

double CrosstabDataMatrix::anovaF(int& groups) const {
  // The group count is written back even when NaN is returned.
  groups = groupCount();
  const std::int64_t n = caseCount();
  if (groups < 2 || groups > 256) return kNaN;
  std::vector<long double> sums(groups, 0);
  long double s0 = 0, q0 = 0;
  for (const auto& [c, v] : y_) {
    sums[groupOf_[c]] += v;
    s0 += v;
    q0 += (long double)v * v;
  }
  long double a = 0;
  for (int g = 0; g < groups; ++g)
    if (sums[g] != 0) a += sums[g] * sums[g] / groupCounts_[g];
  // Between-group sum of squares = a - s0²/n. Within = q0 - a, because absent cases add nothing to
  // q0.
  const long double between = a - s0 * s0 / n;
  const long double within = q0 - a;
  // NaN when there are no within-group degrees of freedom or either sum of squares is zero.
  if (n - groups == 0 || between * within == 0) return kNaN;
  return double((between / (groups - 1)) / (within / (n - groups)));
}

}  // namespace vx
