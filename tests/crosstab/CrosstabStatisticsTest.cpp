// Association statistics of the crosstab: the sparse routines against values
// computed once with SciPy (tests/fixtures/crosstab/expected.py) and against a
// dense reference on random data.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "crosstab/CrosstabStatistics.h"
#include "services/Probability.h"

namespace vx {
namespace {

// x holds one value per case; y holds the matching item value per case, where 0 means the item is
// absent from that case.
struct Data {
  std::vector<double> x, y;
};

// Builds the matrix the way the crosstab stores it: x stays dense, while y keeps only the (case
// index, value) pairs of nonzero entries. The tests below therefore run the sparse routines, and
// an all-zero y gives an empty list.
CrosstabDataMatrix matrixOf(const Data& d) {
  CrosstabDataMatrix m;
  m.setX(d.x);
  std::vector<std::pair<int, double>> nonZero;
  for (std::size_t i = 0; i < d.y.size(); ++i)
    if (d.y[i] != 0) nonZero.emplace_back(int(i), d.y[i]);
  m.setY(nonZero);
  return m;
}

// Built once on first call and shared by every test; the keys must match Expected::name, because
// at() throws on an unknown name.
const std::map<std::string, Data>& datasets() {
  static const std::map<std::string, Data> data = {
      {"ties", {{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}, {0, 1, 0, 2, 0, 1, 3, 1, 0, 2, 4, 3}}},
      {"fractions",
       {{10, 10, 20, 20, 20, 30, 30, 30, 30, 40}, {0, 0.5, 0, 0.25, 0.5, 0, 0.75, 0.5, 0.25, 1.0}}},
      // 7.5 must not merge with another value (no rounding of x).
      {"negative", {{-2, -2, -1, 0, 0, 1, 5, 5, 5, 7.5}, {1, 0, 0, 2, 0, 0, 1, 3, 0, 2}}},
      {"binary", {{1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4}, {1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1}}},
  };
  return data;
}

// SciPy 1.10: kendalltau (b and c), somersd, spearmanr, pearsonr, f_oneway; tau-a, D,
// gamma and the pair counts by a loop over all pairs; one-tailed p = two-sided / 2.
struct Expected {
  const char* name;
  double P, Q, Tx, Ty, X3, Y3;
  // Ordered as kTauA through kGamma so that ordinal[kind - 1] below finds the value; zP is checked
  // after each of the seven kinds.
  double tauA, tauB, tauC, D, Dxy, Dyx, gamma, zP;
  double rho, rhoP, r, rP, F, FP;
};
const Expected kExpected[] = {
    {"ties",
     38,
     6,
     12.0,
     11.0,
     8.0,
     10.0,
     0.484848484848,
     0.587180674734,
     0.592592592593,
     0.587155963303,
     0.592592592593,
     0.581818181818,
     0.727272727273,
     0.00943533685744,
     0.688888888889,
     0.00661144356821,
     0.705696796172,
     0.00516908152736,
     3.30952380952,
     0.0781138000704},
    {"fractions",
     21,
     7,
     10.0,
     7.0,
     10.0,
     4.0,
     0.311111111111,
     0.383885947975,
     0.373333333333,
     0.383561643836,
     0.4,
     0.368421052632,
     0.5,
     0.0858719574958,
     0.441261304061,
     0.100874319848,
     0.509647191438,
     0.0661908736032,
     1.66666666667,
     0.271854017813},
    {"negative",
     20,
     8,
     5.0,
     12.0,
     2.0,
     20.0,
     0.266666666667,
     0.330289129538,
     0.32,
     0.328767123288,
     0.3,
     0.363636363636,
     0.428571428571,
     0.117445545261,
     0.417805322811,
     0.114787884695,
     0.478698305067,
     0.080806331557,
     0.416744186047,
     0.818493191717},
    {"binary",
     21,
     4,
     15.0,
     34.0,
     22.0,
     120.0,
     0.257575757576,
     0.420812705765,
     0.472222222222,
     0.409638554217,
     0.333333333333,
     0.53125,
     0.68,
     0.0649981765091,
     0.4565232322,
     0.067869070855,
     0.432461444251,
     0.0801454277977,
     0.949152542373,
     0.461557913453},
};

TEST(CrosstabStatistics, AgreeWithSciPy) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.name);
    const Data& d = datasets().at(e.name);
    const CrosstabDataMatrix m = matrixOf(d);
    // The case count comes from the matrix, not from d, so it also checks that no case was lost
    // when zeros were dropped from y.
    const int n = m.caseCount();
    const auto pairs = m.countPairs();
    EXPECT_EQ(pairs.P, e.P);
    EXPECT_EQ(pairs.Q, e.Q);
    EXPECT_DOUBLE_EQ(pairs.Tx, e.Tx);
    EXPECT_DOUBLE_EQ(pairs.Ty, e.Ty);
    EXPECT_DOUBLE_EQ(pairs.X3, e.X3);
    EXPECT_DOUBLE_EQ(pairs.Y3, e.Y3);
    // The index kind - 1 maps kTauA to the first entry, so this array must follow the order of the
    // kind constants.
    const double ordinal[] = {e.tauA, e.tauB, e.tauC, e.D, e.Dxy, e.Dyx, e.gamma};
    for (int kind = kTauA; kind <= kGamma; ++kind) {
      SCOPED_TRACE(kind);
      EXPECT_NEAR(CountConcordantPairs(kind, m), ordinal[kind - 1], 1e-11);
      // The z test reads what CountConcordantPairs left behind.
      EXPECT_NEAR(ZTestFromGlobals(), e.zP, 1e-7);
    }
    EXPECT_NEAR(m.spearman(), e.rho, 1e-11);
    EXPECT_NEAR(CorrelationProbability(n, m.spearman()), e.rhoP, 1e-9);
    EXPECT_NEAR(m.pearson(), e.r, 1e-11);
    EXPECT_NEAR(CorrelationProbability(n, m.pearson()), e.rP, 1e-9);
    // anovaF writes the number of x groups into k, which gives the degrees of freedom: "ties" has
    // 4 groups in 12 cases, so F is tested on (3, 8).
    int k = 0;
    const double F = m.anovaF(k);
    EXPECT_NEAR(F, e.F, 1e-10);
    EXPECT_NEAR(FProbability(F, k - 1, n - k), e.FP, 1e-9);
  }
}

TEST(CrosstabStatistics, UndefinedAndPerfectCases) {
  // All cases in one value: F has fewer than 2 groups; no untied pair on x.
  const CrosstabDataMatrix one = matrixOf({{3, 3, 3, 3}, {0, 1, 2, 0}});
  // One group in total: anovaF reports k = 1, and x has no untied pair, so tau-b and Pearson have
  // a zero denominator.
  int k = 0;
  EXPECT_TRUE(std::isnan(one.anovaF(k)));
  EXPECT_EQ(k, 1);
  EXPECT_TRUE(std::isnan(CountConcordantPairs(kTauB, one)));
  EXPECT_TRUE(std::isnan(one.pearson()));
  // Perfectly concordant without ties.
  const CrosstabDataMatrix perfect = matrixOf({{1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}});
  EXPECT_DOUBLE_EQ(CountConcordantPairs(kTauA, perfect), 1);
  EXPECT_DOUBLE_EQ(CountConcordantPairs(kGamma, perfect), 1);
  // With n = 5, m = 5 distinct values and all 10 pairs concordant, tau-c = 2·m·(P−Q)/(n²(m−1)) =
  // 100/100 = 1.
  EXPECT_DOUBLE_EQ(CountConcordantPairs(kTauC, perfect), 2.0 * 5 * 10 / (25.0 * 4));
  // An item in every case (no zero run) and one with negative values.
  const CrosstabDataMatrix full = matrixOf({{1, 2, 2, 3}, {4, 1, 2, 9}});
  // Every y value is nonzero, so the sparse list covers all cases; the rank-based dense Pearson
  // serves as the reference.
  EXPECT_NEAR(full.spearman(), PearsonCorrelation(RankData({1, 2, 2, 3}), RankData({4, 1, 2, 9})),
              1e-12);
  // More than 256 groups is undefined.
  std::vector<double> many(300);
  // x takes 300 distinct values, one per case, and y is nonzero only in cases 1 and 5; k is reused
  // from above and is simply overwritten.
  for (int i = 0; i < 300; ++i) many[i] = i;
  CrosstabDataMatrix wide;
  wide.setX(many);
  wide.setY({{1, 2.0}, {5, 1.0}});
  EXPECT_TRUE(std::isnan(wide.anovaF(k)));
}

// Dense reference, written for the test only.
struct Dense {
  double P = 0, Q = 0;
  double pearson, spearman, F;
};
// Brute force over all pairs: the sign of the product classifies a pair, and a zero product, from
// a tie in x or in y, counts as neither P nor Q.
Dense dense(const std::vector<double>& x, const std::vector<double>& y) {
  Dense r;
  for (std::size_t i = 0; i < x.size(); ++i)
    for (std::size_t j = i + 1; j < x.size(); ++j) {
      const double s = (x[i] - x[j]) * (y[i] - y[j]);
      if (s > 0) ++r.P;
      if (s < 0) ++r.Q;
    }
  r.pearson = PearsonCorrelation(x, y);
  r.spearman = PearsonCorrelation(RankData(x), RankData(y));
  // Groups by the exact double value of x, so 7.5 and 7 would stay apart.
  std::map<double, std::pair<double, double>> groups;  // count, sum
  double s0 = 0, q0 = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    groups[x[i]].first += 1;
    groups[x[i]].second += y[i];
    s0 += y[i];
    q0 += y[i] * y[i];
  }
  double a = 0;
  // a is the sum of each group's squared sum divided by its count; a − s0²/n is the between-group
  // sum of squares and q0 − a the within-group one.
  for (auto& [v, g] : groups) a += g.second * g.second / g.first;
  const double n = double(x.size()), k = double(groups.size());
  r.F = ((a - s0 * s0 / n) / (k - 1)) / ((q0 - a) / (n - k));
  return r;
}

TEST(CrosstabStatistics, SparseEqualsDenseOnRandomData) {
  // A fresh seed per run; SCOPED_TRACE prints it on failure so that the failing data can be
  // regenerated.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  for (int round = 0; round < 40; ++round) {
    // n ranges from 20 to 219 cases, and x has between 2 and 13 distinct values.
    const int n = 20 + int(random() % 200);
    const int values = 2 + int(random() % 12);
    std::vector<double> x(n), y(n, 0.0);
    // x = v·1.5 − 3 gives values −3, −1.5, 0, … with many ties and some negatives.
    for (double& v : x) v = double(int(random() % values)) * 1.5 - 3;
    for (double& v : y)
      if (random() % 4 == 0) v = double(1 + random() % 5) / double(1 + random() % 3);
    const CrosstabDataMatrix m = matrixOf({x, y});
    const Dense d = dense(x, y);
    const auto pairs = m.countPairs();
    // ASSERT returns from the whole test, so a pair-count mismatch ends all remaining rounds.
    ASSERT_EQ(pairs.P, d.P);
    ASSERT_EQ(pairs.Q, d.Q);
    EXPECT_NEAR(m.pearson(), d.pearson, 1e-9);
    EXPECT_NEAR(m.spearman(), d.spearman, 1e-9);
    int k = 0;
    const double F = m.anovaF(k);
    // F is compared only when the sparse routine defines it, with a tolerance that grows with |F|.
    if (!std::isnan(F)) {
      EXPECT_NEAR(F, d.F, 1e-7 * std::max(1.0, std::fabs(d.F)));
    }
  }
}

}  // namespace
}  // namespace vx
