// Non-negative matrix factorization: the multiplicative updates from a fixed
// start against scikit-learn (nmf_expected.py beside this file), and the C entry
// point's seed, refusals and reading of negative inputs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Nmf.h"
#include "twcommon/twcommon.h"

namespace vx::twc::test {
namespace {

// A symmetric similarity matrix with unit diagonal and three strongly linked groups: rows 0 to 2,
// 3 to 5 and 6 to 7.
const std::vector<std::vector<double>> kX = {
    {1.0, 0.8, 0.7, 0.1, 0.0, 0.2, 0.1, 0.0}, {0.8, 1.0, 0.6, 0.0, 0.1, 0.1, 0.0, 0.2},
    {0.7, 0.6, 1.0, 0.2, 0.0, 0.0, 0.1, 0.1}, {0.1, 0.0, 0.2, 1.0, 0.9, 0.5, 0.0, 0.1},
    {0.0, 0.1, 0.0, 0.9, 1.0, 0.6, 0.2, 0.0}, {0.2, 0.1, 0.0, 0.5, 0.6, 1.0, 0.3, 0.2},
    {0.1, 0.0, 0.1, 0.0, 0.2, 0.3, 1.0, 0.7}, {0.0, 0.2, 0.1, 0.1, 0.0, 0.2, 0.7, 1.0},
};

// Rows in the engine's array layout: a 4-byte count and length before each row.
class Rows {
 public:
  // Each block is one double longer than the row: the header sits in element 0 and the stored
  // pointer starts at element 1.
  Rows(size_t rows, size_t cols) : blocks_(rows, std::vector<double>(cols + 1, 0.0)) {
    for (auto& b : blocks_) {
      auto* h = reinterpret_cast<twArrayHeader*>(b.data());
      h->RefCount = 1;
      h->Length = uint32_t(cols);
      pointers_.push_back(b.data() + 1);
    }
  }
  // Every row is copied with the first row's length, so `values` must be non-empty with rows of
  // equal size.
  Rows(const std::vector<std::vector<double>>& values) : Rows(values.size(), values[0].size()) {
    for (size_t i = 0; i < values.size(); ++i)
      std::memcpy(pointers_[i], values[i].data(), values[i].size() * sizeof(double));
  }
  double* const* data() { return pointers_.data(); }
  double at(size_t i, size_t j) const { return pointers_[i][j]; }

 private:
  std::vector<std::vector<double>> blocks_;
  std::vector<double*> pointers_;
};

TEST(Nmf, FixedStartEqualsScikitLearn) {
  const size_t n = 8, k = 3;
  std::vector<double> x;
  // X is flattened row-major, as `NmfProblem` reads it.
  for (const auto& row : kX) x.insert(x.end(), row.begin(), row.end());
  std::vector<double> w(n * k), h(k * n);
  for (size_t i = 0; i < n; ++i)
    for (size_t t = 0; t < k; ++t) w[i * k + t] = 0.5 + 0.1 * double((i * 3 + t * 7) % 5);
  for (size_t t = 0; t < k; ++t)
    for (size_t j = 0; j < n; ++j) h[t * n + j] = 0.4 + 0.1 * double((t * 5 + j * 3) % 7);
  nmfMultiplicative({x.data(), n, n, k}, 2000, w, h, 2);
  // After scaling, each row of H peaks at 1, as every expected row shows.
  nmfScaleRows(h, k, n);
  const double expected[3][8] = {
      {0.0505201424, 0.0070545276, 0.0272619339, 0.9643951940, 1.0000000000, 0.7528084094,
       0.0778464344, 0.0000000000},
      {0.0424079268, 0.0996310389, 0.0720671107, 0.0000000000, 0.0595238967, 0.3306364365,
       1.0000000000, 0.9908467023},
      {1.0000000000, 0.9537670359, 0.9072156195, 0.0882942774, 0.0000005030, 0.0805065432,
       0.0000000000, 0.0509968329},
  };
  for (size_t t = 0; t < k; ++t)
    for (size_t j = 0; j < n; ++j) EXPECT_NEAR(h[t * n + j], expected[t][j], 1e-6) << t << "," << j;
}

// One update of a rectangular (so not symmetric) X against the update rule
// written out with plain loops.
TEST(Nmf, OneUpdateOfARectangularMatrixFollowsTheRule) {
  const size_t rows = 3, cols = 4, k = 2;
  // X is 3×4, W is 3×2 and H is 2×4, all row-major.
  const std::vector<double> x = {1, 0.5, 0, 2, 0.25, 1, 3, 0, 0, 0.75, 1.5, 1};
  std::vector<double> w = {0.5, 1, 1, 0.25, 0.75, 0.5}, h = {1, 0.5, 0.25, 1, 0.5, 1, 1, 0.25};
  // With `ta`, a is read as stored m×n. With `tb`, b is read as stored l×m. The product is n×l.
  auto mul = [](const std::vector<double>& a, const std::vector<double>& b, size_t n, size_t m,
                size_t l, bool ta, bool tb) {  // (n x m) * (m x l), optionally transposed inputs
    std::vector<double> c(n * l, 0.0);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < l; ++j)
        for (size_t q = 0; q < m; ++q)
          c[i * l + j] += (ta ? a[q * n + i] : a[i * m + q]) * (tb ? b[j * m + q] : b[q * l + j]);
    return c;
  };
  std::vector<double> ew = w, eh = h;
  const auto xht = mul(x, eh, rows, cols, k, false, true);
  const auto whht = mul(ew, mul(eh, eh, k, cols, k, false, true), rows, k, k, false, false);
  // W is updated first, by W ∘ (X·Hᵀ) / (W·H·Hᵀ). The H update below then uses this new W, so the
  // order of the two steps matters.
  for (size_t i = 0; i < ew.size(); ++i) ew[i] *= xht[i] / whht[i];
  const auto wtx = mul(ew, x, k, rows, cols, true, false);
  const auto wtwh = mul(mul(ew, ew, k, rows, k, true, false), eh, k, k, cols, false, false);
  for (size_t i = 0; i < eh.size(); ++i) eh[i] *= wtx[i] / wtwh[i];
  // One iteration on two threads must reproduce both steps.
  nmfMultiplicative({x.data(), rows, cols, k}, 1, w, h, 2);
  for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], ew[i], 1e-12) << i;
  for (size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(h[i], eh[i], 1e-12) << i;
}

// Large enough to be cut over threads: the slices give what one thread gives.
TEST(Nmf, ThreadsGiveWhatOneThreadGives) {
  const size_t n = 200, k = 60;
  std::vector<double> x(n * n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) x[i * n + j] = double((i * 7 + j * 13) % 17) / 17.0;
  const NmfProblem p{x.data(), n, n, k};
  std::vector<double> w1, h1;
  // Both runs start from the same seeded random W and H, copied before either runs.
  nmfRandomStart(p, 3, w1, h1);
  std::vector<double> w3 = w1, h3 = h1;
  nmfMultiplicative(p, 20, w1, h1, 1);
  nmfMultiplicative(p, 20, w3, h3, 3);
  for (size_t i = 0; i < h1.size(); ++i) ASSERT_NEAR(h3[i], h1[i], 1e-12) << i;
  for (size_t i = 0; i < w1.size(); ++i) ASSERT_NEAR(w3[i], w1[i], 1e-12) << i;
}

TEST(Nmf, EntryPointSeedRefusalsAndNegativeInputs) {
  // Runs the C entry point for 3 rows of output with 300 iterations, then returns its success flag
  // and the output flattened row by row.
  auto run = [](const std::vector<std::vector<double>>& values, int32_t option, int32_t seed) {
    Rows in(values), out(3, values[0].size());
    const twBool ok = twCommon_Math_NNMF(in.data(), out.data(), int32_t(values.size()), 3, 300,
                                         option, seed, u"");
    std::vector<double> flat;
    for (size_t t = 0; t < 3; ++t)
      for (size_t j = 0; j < values[0].size(); ++j) flat.push_back(out.at(t, j));
    return std::make_pair(ok, flat);
  };
  const auto first = run(kX, 6, 42);
  ASSERT_EQ(first.first, 1);
  EXPECT_EQ(run(kX, 6, 42).second, first.second);  // same seed, same result
  // A different seed must change the result.
  EXPECT_NE(run(kX, 6, 43).second, first.second);
  for (size_t t = 0; t < 3; ++t) {  // each row's largest value is 1
    double top = 0;
    for (size_t j = 0; j < 8; ++j) top = std::max(top, first.second[t * 8 + j]);
    EXPECT_DOUBLE_EQ(top, 1.0);
  }
  // Negative similarities read as 0.
  auto negative = kX;
  // Negative entries, one of them on one side only, must give exactly the factors of the matrix
  // with those entries set to 0.
  negative[0][4] = negative[4][0] = -0.7;
  negative[2][6] = -0.2;
  auto zeroed = kX;
  zeroed[0][4] = zeroed[4][0] = 0;
  zeroed[2][6] = 0;
  EXPECT_EQ(run(negative, 6, 42).second, run(zeroed, 6, 42).second);

  // Option 5 is refused, and the error text must name option 6.
  EXPECT_EQ(run(kX, 5, 42).first, 0);
  EXPECT_NE(std::u16string(twCommon_ErrorMessage()).find(u"option 6"), std::u16string::npos);
  Rows out(3, 8);
  // A null input with zero rows is refused with an error mentioning "empty".
  EXPECT_EQ(twCommon_Math_NNMF(nullptr, out.data(), 0, 3, 10, 6, 1, u""), 0);
  EXPECT_NE(std::u16string(twCommon_ErrorMessage()).find(u"empty"), std::u16string::npos);
}

}  // namespace
}  // namespace vx::twc::test
