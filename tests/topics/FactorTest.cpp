// Factor analysis: eigen extraction and varimax against numpy and a port of R's
// varimax (factor_expected.py beside this file), columns matched by correlation.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>

#include "TestEnv.h"
#include "topics/DewFactor.h"

namespace vx {
namespace {

// Builds an n by n similarity matrix in row order. The first 12 variables form three blocks of
// four: a pair in the same block (i/4 == j/4) starts at 0.6 and any other pair at 0.1. Each
// off-diagonal pair then gets 0.01 * ((7i + 7j) % 5), which is symmetric in i and j. For example,
// (1, 2) gives 0.6 + 0.01 * (21 % 5) = 0.61, and (0, 5) gives 0.1 + 0.01 * (35 % 5) = 0.1.
std::vector<double> blockSimilarity(int n) {
  std::vector<double> s(size_t(n) * n, 0.0);
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      double v = (i / 4 == j / 4) ? 0.6 : 0.1;
      if (i != j) v += 0.01 * ((i * 7 + j * 7) % 5);
      s[size_t(i) * n + j] = i == j ? 1.0 : v;
    }
  // Variables from 12 up get only their diagonal 1.0 and stay zero against everything else.
  for (int i = 12; i < n; ++i) s[size_t(i) * n + i] = 1.0;  // unrelated variables
  return s;
}

// Reference loadings for the 12 block variables, one column per factor. The computed factors may
// come out in another column order, so each one is matched to the column it fits best.
const double kExpected3[12][3] = {
    {0.071320, 0.060875, 0.845016}, {0.063644, 0.072515, 0.841054}, {0.075619, 0.064446, 0.837146},
    {0.067231, 0.076506, 0.833476}, {0.836293, 0.069777, 0.071121}, {0.851385, 0.062071, 0.063734},
    {0.828228, 0.073649, 0.075315}, {0.844015, 0.065595, 0.067580}, {0.069505, 0.846662, 0.061154},
    {0.062462, 0.842613, 0.072246}, {0.073656, 0.838790, 0.064874}, {0.065858, 0.835066, 0.076396},
};

TEST(FactorAnalysis, VarimaxEqualsNumpyAndR) {
  // With 13 variables, the three leading eigenvalues and the first 12 loadings must match the
  // 12-variable run. The added variable's loadings must be exactly zero.
  for (int n : {12, 13}) {  // 13: one more variable that relates to nothing
    SCOPED_TRACE(n);
    TDewFactorAnalysis fa(n);
    fa.Similarity = blockSimilarity(n);
    ASSERT_TRUE(fa.ComputeFactor(3, true, true));
    // A successful ComputeFactor is expected to leave the Similarity input empty.
    EXPECT_TRUE(fa.Similarity.empty());
    EXPECT_NEAR(fa.Results.EigenVector[0], 3.82, 1e-6);
    EXPECT_NEAR(fa.Results.EigenVector[1], 2.389103, 1e-6);
    EXPECT_NEAR(fa.Results.EigenVector[2], 2.371772, 1e-6);
    // PctVector is the eigenvalue over the variable count, so it is 3.82/12 for one run and
    // 3.82/13 for the other.
    EXPECT_NEAR(fa.Results.PctVector[0], 3.82 / n, 1e-6);
    for (int f = 0; f < 3; ++f) {
      // The expected column this factor matches best.
      int best = 0;
      double bestDot = -1;
      // The highest dot product over the 12 variables picks the expected column. The start value
      // of -1 lets the first column win whenever its dot product is not below -1.
      for (int e = 0; e < 3; ++e) {
        double dot = 0;
        for (int v = 0; v < 12; ++v) dot += fa.loading(v, f) * kExpected3[v][e];
        if (dot > bestDot) bestDot = dot, best = e;
      }
      for (int v = 0; v < 12; ++v) EXPECT_NEAR(fa.loading(v, f), kExpected3[v][best], 1e-4);
      if (n == 13) {
        EXPECT_EQ(fa.loading(12, f), 0.0);
      }
    }
  }
}

TEST(FactorAnalysis, OneFactorAndSignRules) {
  TDewFactorAnalysis fa(12);
  fa.Similarity = blockSimilarity(12);
  ASSERT_TRUE(fa.ComputeFactor(1, true, true));
  for (int v = 0; v < 12; ++v) EXPECT_NEAR(fa.loading(v, 0), 0.564210, 1e-6);

  // Mostly negative factor is turned; the final rule reads the extremes.
  std::vector<double> l = {-0.9, -0.8, -0.7, 0.1, -0.2, 0.3};  // 6 x 1
  // The 6 values form one column of six rows and are rotated in place. The expected values show
  // the whole column negated: -0.9 becomes 0.9 and 0.1 becomes -0.1.
  VarimaxRotate(l, 6, 1, 1e-6);
  EXPECT_NEAR(l[0], 0.9, 1e-12);
  EXPECT_NEAR(l[3], -0.1, 1e-12);
}

TEST(FactorAnalysis, StopDuringRotationKeepsUsableLoadings) {
  TDewFactorAnalysis fa(12);
  fa.Similarity = blockSimilarity(12);
  bool stop = false;
  QStringList shown;
  // The progress callback sets the stop flag, so the stop check after the first sweep ends the
  // rotation and only one progress message is recorded.
  fa.progress = [&](const QString& text) { shown << text, stop = true; };
  fa.runStopRequested = [&] { return stop; };
  ASSERT_TRUE(fa.ComputeFactor(3, true, true));
  ASSERT_EQ(shown.size(), 1);  // one sweep
  EXPECT_EQ(shown[0], "Optimization: Tolerance = 1.0");
  for (int f = 0; f < 3; ++f) {
    double sum = 0;
    for (int v = 0; v < 12; ++v) sum += fa.loading(v, f) * fa.loading(v, f);
    // A column whose squared loadings sum above 0.5 was not zeroed or lost when the rotation
    // stopped early.
    EXPECT_GT(sum, 0.5);  // rotated but complete, signs fixed
  }
}

TEST(FactorAnalysis, FactorsFileLayout) {
  TDewFactorAnalysis fa(2);
  fa.VarList = {"a", "b"};
  // With correlation 0.5 the eigenvalues are 1.5 and 0.5. The kept eigenvector (1,1)/√2 scaled by
  // √1.5 gives √0.75 ≈ 0.8660 for each variable, and 1.5/2 gives the 0.75 share.
  fa.Similarity = {1.0, 0.5, 0.5, 1.0};
  ASSERT_TRUE(fa.ComputeFactor(1, true, true));
  const QString name = QDir(test::freshFolder("factors")).filePath("FACTORS.OUT");
  // The expected bytes show the layout: a UTF-8 byte order mark, a header row of variable names
  // followed by Eigenvalue and PctVar, then values with four decimals, tab-separated, with CRLF
  // line ends.
  fa.SaveResultsToDisk(name);
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Eigenvalue 1.5, share 0.75, loadings sqrt(0.75) each.
  EXPECT_EQ(f.readAll(),
            QByteArray("\xEF\xBB\xBF"
                       "a\tb\tEigenvalue\tPctVar\r\n0.8660\t0.8660\t1.5000\t0.7500\r\n"));
}

}  // namespace
}  // namespace vx
