// Correspondence analysis engine: eigenvalues, shares and scores of every scaling
// against correspondence_expected.py beside this file (a numpy decomposition
// mirroring FactoMineR::CA and ca::ca), the axis count rules, the faults,
// down-weighting, profile smoothing, and both ways of finding the axes.
#include <gtest/gtest.h>

#include <cmath>

#include "cooccurrence/Correspondence.h"

namespace vx {
namespace {

// Builds a dense matrix from nested braces. The column count comes from the first row, so every
// row is expected to have that many values and there must be at least one row.
Eigen::MatrixXd table(std::initializer_list<std::initializer_list<double>> rows) {
  Eigen::MatrixXd m(int(rows.size()), int(rows.begin()->size()));
  int i = 0;
  for (const auto& r : rows) {
    int j = 0;
    for (double v : r) m(i, j++) = v;
    ++i;
  }
  return m;
}

// Five rows by six columns. The rows are the variables and the columns are the cases, as the fault
// messages and the score indexing below show. The same values appear as kT1 in the window test.
Eigen::MatrixXd T1() {
  return table({{12, 3, 0, 7, 5, 1},
                {4, 9, 2, 1, 6, 3},
                {0, 2, 11, 4, 1, 8},
                {6, 1, 3, 10, 2, 2},
                {2, 7, 5, 2, 9, 0}});
}

// One eigenvalue case. asked is the axis count passed in, and axes is the count expected back.
// eig, pct and cum hold one entry per axis actually found.
struct EigenCase {
  const char* name;
  Eigen::MatrixXd m;
  int asked, axes;
  std::vector<double> eig, pct, cum;
};

// A 2 x 2 table has one axis. Proportional rows share one profile and leave no inertia, so no
// axes. A 3 x 6 table yields two axes although five are asked.
TEST(CorrespondenceEngine, EigenvaluesAndSharesMatchTheDecomposition) {
  const std::vector<EigenCase> cases = {
      {"5 x 6",
       T1(),
       3,
       3,
       {0.3230854387, 0.2340696928, 0.0432766670},
       {52.7572466069, 38.2216931711, 7.0667307083},
       {52.7572466069, 90.9789397780, 98.0456704863}},
      {"2 x 2 has one axis", table({{10, 2}, {3, 8}}), 3, 1, {0.3191142191}, {100}, {100}},
      {"proportional rows have none",
       table({{1, 2, 3, 4}, {2, 4, 6, 8}, {3, 6, 9, 12}}),
       3,
       0,
       {},
       {},
       {}},
      {"more axes than variables",
       table({{5, 1, 0, 2, 3, 1}, {1, 4, 2, 0, 1, 3}, {0, 2, 6, 3, 1, 1}}),
       5,
       2,
       {0.4032679452, 0.1987494819},
       {66.9860916091, 33.0139083909},
       {66.9860916091, 100}},
  };
  // Both ways of finding the axes must give the same numbers to the same tolerances.
  for (bool averaging : {false, true}) {
    for (const EigenCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (averaging ? " (averaging)" : " (decomposition)"));
      // The call takes the table and the axis count by reference and may change both, so each run
      // works on copies. The down-weighting test shows the table being rewritten.
      Eigen::MatrixXd m = c.m;
      int axes = c.asked;
      std::unique_ptr<TCAResults> r;
      TOptParams op;
      op.ReciprocalAveraging = averaging;
      RunCorrespondenceAnalysis(m, axes, r, &op);
      ASSERT_EQ(axes, c.axes);
      ASSERT_TRUE(r);
      // The warning is set exactly when fewer axes were found than asked.
      EXPECT_EQ(r->NotCalcWarning, c.axes < c.asked);
      for (int a = 0; a < axes; ++a) {
        // Row 0 of EigenResults is the eigenvalue, row 1 its percentage and row 2 the running
        // total, e.g. 52.757 + 38.222 = 90.979 for axis 2 of the 5 x 6 case.
        EXPECT_NEAR(r->EigenResults(0, a), c.eig[a], 1e-8) << "axis " << a + 1;
        EXPECT_NEAR(r->EigenResults(1, a), c.pct[a], 1e-6) << "axis " << a + 1;
        EXPECT_NEAR(r->EigenResults(2, a), c.cum[a], 1e-6) << "axis " << a + 1;
      }
      // EigenResults keeps a column for every asked axis, and the ones past those found stay zero.
      for (int a = axes; a < c.asked; ++a) EXPECT_EQ(r->EigenResults(0, a), 0);
    }
  }
}

struct ScaleCase {
  TScale scale;
  // cases holds 6 cases x 2 axes and vars holds 5 variables x 2 axes. Element j, axis a sits at j
  // * 2 + a.
  std::vector<double> cases, vars;  // row-major: element, axis
};

// Symmetrical scaling takes its case scores from the by-case scaling and its variable scores from
// the by-variable scaling. The Hill variants pair the same way, which the repeated vectors below
// encode.
TEST(CorrespondenceEngine, ScoresOfEveryScalingMatchOrientedCoordinates) {
  const std::vector<ScaleCase> expected = {
      {TScale::SByCase,
       {-0.7034410911, -0.3353054191, -0.1116479949, 0.6813446400, 0.8670023791, -0.0133663807,
        -0.1860186309, -0.6368333329, -0.2882681815, 0.5284062911, 0.8733148162, -0.2522073380},
       {-1.1768662305, -0.6175877844, -0.1708866654, 1.1178089131, 1.8175599510, -0.4635251050,
        -0.3122729771, -1.2792704235, -0.1015034475, 1.2840551211}},
      {TScale::SByVariable,
       {-1.2375679147, -0.6930554449, -0.1964229528, 1.4082969905, 1.5253222196, -0.0276274774,
        -0.3272636359, -1.3162948875, -0.5071518523, 1.0921829363, 1.5364277261, -0.5212968801},
       {-0.6689378865, -0.2987935992, -0.0971330146, 0.5408043308, 1.0331120740, -0.2242569202,
        -0.1774978497, -0.6189206197, -0.0576951737, 0.6212354923}},
      {TScale::SSymmetrical,
       {-0.7034410911, -0.3353054191, -0.1116479949, 0.6813446400, 0.8670023791, -0.0133663807,
        -0.1860186309, -0.6368333329, -0.2882681815, 0.5284062911, 0.8733148162, -0.2522073380},
       {-0.6689378865, -0.2987935992, -0.0971330146, 0.5408043308, 1.0331120740, -0.2242569202,
        -0.1774978497, -0.6189206197, -0.0576951737, 0.6212354923}},
      {TScale::SByCaseHill,
       {-0.8549895478, -0.3831298108, -0.1357012973, 0.7785243785, 1.0537882724, -0.0152728188,
        -0.2260942489, -0.7276644529, -0.3503723130, 0.6037725333, 1.0614606529, -0.2881795050},
       {-1.4304087990, -0.7056739244, -0.2077022719, 1.2772412642, 2.2091327623, -0.5296373863,
        -0.3795486714, -1.4617319238, -0.1233712215, 1.4671990597}},
      {TScale::SByVariableHill,
       {-1.5041879770, -0.7919054879, -0.2387400646, 1.6091614653, 1.8539357045, -0.0315679664,
        -0.3977688987, -1.5040371627, -0.6164120043, 1.2479602711, 1.8674337673, -0.5956491117},
       {-0.8130530165, -0.3414103341, -0.1180592281, 0.6179388973, 1.2556844292, -0.2562425374,
        -0.2157377614, -0.7071968612, -0.0701249488, 0.7098419026}},
      {TScale::SSymmetricalHill,
       {-0.8549895478, -0.3831298108, -0.1357012973, 0.7785243785, 1.0537882724, -0.0152728188,
        -0.2260942489, -0.7276644529, -0.3503723130, 0.6037725333, 1.0614606529, -0.2881795050},
       {-0.8130530165, -0.3414103341, -0.1180592281, 0.6179388973, 1.2556844292, -0.2562425374,
        -0.2157377614, -0.7071968612, -0.0701249488, 0.7098419026}},
  };
  for (bool averaging : {false, true}) {
    for (const ScaleCase& e : expected) {
      SCOPED_TRACE(testing::Message() << "scaling " << int(e.scale) << (averaging ? " RA" : ""));
      Eigen::MatrixXd m = T1();
      int axes = 2;
      std::unique_ptr<TCAResults> r;
      TOptParams op;
      op.Scaling = e.scale;
      op.ReciprocalAveraging = averaging;
      RunCorrespondenceAnalysis(m, axes, r, &op);
      ASSERT_EQ(axes, 2);
      // CaseResultsMatrix is indexed (axis, case), while VarResultsMatrix is indexed (variable,
      // axis).
      for (int j = 0; j < 6; ++j)
        for (int a = 0; a < 2; ++a)
          EXPECT_NEAR(r->CaseResultsMatrix(a, j), e.cases[j * 2 + a], 1e-6)
              << "case " << j + 1 << " axis " << a + 1;
      for (int i = 0; i < 5; ++i)
        for (int a = 0; a < 2; ++a)
          EXPECT_NEAR(r->VarResultsMatrix(i, a), e.vars[i * 2 + a], 1e-6)
              << "variable " << i + 1 << " axis " << a + 1;
    }
  }
}

// Variables (rows) and cases (columns) are numbered from 1 in the messages. The first table also
// has an all-zero row 1, yet the negative value in row 3 is reported, so the sign check comes
// before the totals check.
TEST(CorrespondenceEngine, FaultsNameTheirRowOrColumnAndLeaveResults) {
  struct Fault {
    Eigen::MatrixXd m;
    std::string message;
  };
  const std::vector<Fault> faults = {
      {table({{0, 0, 0}, {1, 2, 3}, {4, -1, 2}, {1, 1, 1}}),
       "A negative data value was found in variable 3; this analysis cannot be used with "
       "negative data."},
      {table({{1, 0, 3}, {2, 0, 1}, {4, 0, 2}}),
       "Case 2 has a total of 0; this analysis cannot be computed."},
      {table({{1, 2, 3}, {0, 0, 0}, {4, 1, 2}}),
       "Variable 2 has a total of 0; this analysis cannot be computed."},
  };
  for (const Fault& f : faults) {
    Eigen::MatrixXd m = f.m;
    int axes = 2;
    std::unique_ptr<TCAResults> r;
    try {
      RunCorrespondenceAnalysis(m, axes, r);
      ADD_FAILURE() << "no fault for " << f.message;
    } catch (const ECAMathError& e) {
      EXPECT_EQ(e.what(), f.message);
    }
    // The results object is allocated before the fault is thrown and stays with the caller. Its
    // eigenvalues are all zero.
    ASSERT_TRUE(r) << "results belong to the caller after a fault";
    EXPECT_EQ(r->EigenResults.cwiseAbs().sum(), 0);
  }
}

// Row 0 has ten occurrences, row 1 one and row 2 two. Row 1 is scaled by 0.5, while row 2, equal
// to the threshold, is left alone.
TEST(CorrespondenceEngine, DownweightingHalvesARowWithATenthOfTheOccurrences) {
  // Effective occurrences 10, 1 and 2: the threshold is 2, so only row 2 is weighted.
  Eigen::MatrixXd m(3, 10);
  m.row(0).setOnes();
  m.row(1).setZero();
  m(1, 0) = 1;
  m.row(2).setZero();
  m(2, 1) = m(2, 2) = 1;
  // The analysis rewrites the caller's table in place, so the weighting is checked on m itself
  // against this copy.
  const Eigen::MatrixXd before = m;
  int axes = 2;
  std::unique_ptr<TCAResults> r;
  TOptParams op;
  op.Downweight_rare = true;
  op.Detrend = true;
  RunCorrespondenceAnalysis(m, axes, r, &op);
  EXPECT_TRUE(m.row(0).isApprox(before.row(0)));
  EXPECT_TRUE(m.row(1).isApprox(before.row(1) * 0.5));
  EXPECT_TRUE(m.row(2).isApprox(before.row(2)));
}

// SmoothProfile smooths the vector in place and returns how many passes it made.
TEST(CorrespondenceEngine, SmoothProfilePassCounts) {
  std::vector<double> positive = {1, 2, 3, 2, 1};
  EXPECT_EQ(SmoothProfile(positive), 3);
  // The zero is met on the first pass only: three passes follow it.
  std::vector<double> zero = {1, 0, 1, 1};
  EXPECT_EQ(SmoothProfile(zero), 4);
  EXPECT_GT(zero[1], 0);
  // A profile that stays non-positive is smoothed 50 times at most.
  std::vector<double> negative = {-1, -1, -1};
  EXPECT_EQ(SmoothProfile(negative), 50);
}

// Each row has a band of counts around column i * 20 / 12, falling from 6 to 0 within six columns.
// A 1 is added wherever (i * 7 + j * 3) % 5 == 0; e.g. cell (0, 0) gets 6 + 1 = 7.
TEST(CorrespondenceEngine, DetrendedAxesAreFiniteAndRescaledAxesStartAtZero) {
  Eigen::MatrixXd big(12, 20);
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 20; ++j)
      big(i, j) = std::max(0.0, 6 - std::abs(i * 20.0 / 12 - j)) + ((i * 7 + j * 3) % 5 == 0);
  // Rescale 0 leaves the detrended axes as they are. With 4, the case scores of each axis are
  // shifted so their minimum is zero.
  for (int rescale : {0, 4}) {
    SCOPED_TRACE(rescale);
    Eigen::MatrixXd m = big;
    int axes = 3;
    std::unique_ptr<TCAResults> r;
    TOptParams op;
    op.Detrend = true;
    op.Rescale = rescale;
    RunCorrespondenceAnalysis(m, axes, r, &op);
    ASSERT_EQ(axes, 3);
    EXPECT_TRUE(r->CaseResultsMatrix.allFinite());
    EXPECT_TRUE(r->VarResultsMatrix.allFinite());
    for (int a = 0; a < 3; ++a) EXPECT_GT(r->EigenResults(0, a), 0);
    if (rescale > 0) {
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(r->CaseResultsMatrix.row(a).minCoeff(), 0, 1e-12);
    }
  }
}

// The table has more rows than kCorrespondenceDenseLimit, which per the test name sends the
// analysis down the Lanczos path. All cells lie in 1..9, so no row or column total is zero.
TEST(CorrespondenceEngine, LanczosAxesOfALargeTableMatchADenseDecomposition) {
  // Wide enough for the products to be shared out over several threads.
  const int n = kCorrespondenceDenseLimit + 20, cols = 1100;
  Eigen::MatrixXd m(n, cols);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < cols; ++j) m(i, j) = 1 + ((i * 13 + j * 7 + (i ^ j)) % 9);
  const Eigen::MatrixXd input = m;
  int axes = 3;
  std::unique_ptr<TCAResults> r;
  RunCorrespondenceAnalysis(m, axes, r);
  ASSERT_EQ(axes, 3);
  const double total = input.sum();
  // Column masses are column totals over the grand total. They weight the case scores in the
  // checks below.
  const Eigen::VectorXd cw = input.colwise().sum() / total;
  // numpy's dense decomposition (correspondence_expected.py, "large eig").
  const double eig[3] = {0.012350202900937312, 0.012167237603613901, 0.0089629849400499687};
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(r->EigenResults(0, a), eig[a], 1e-10);
    // Scaled by variable: the case scores are standard coordinates.
    const Eigen::VectorXd x = r->CaseResultsMatrix.row(a).transpose();
    // In standard coordinates the mass-weighted mean is 0 and the mass-weighted mean square is 1.
    EXPECT_NEAR(cw.dot(x), 0, 1e-9);
    EXPECT_NEAR(cw.dot(x.cwiseProduct(x)), 1, 1e-9);
    // The sign of each axis is chosen so its largest positive score is at least as large as its
    // most negative score in magnitude.
    EXPECT_GE(x.maxCoeff(), -x.minCoeff());
  }
}

}  // namespace
}  // namespace vx
