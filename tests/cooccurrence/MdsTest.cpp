// Multidimensional scaling: the classical start, the Guttman iterations, stress-1,
// the fit correlation, the stop rule, seeds and faults. Expected numbers from
// mds_expected.py beside this file (numpy eigh and a numpy Guttman loop, checked
// against scikit-learn's smacof).
#include <gtest/gtest.h>

#include <cmath>

#include "cooccurrence/Mds.h"

namespace vx {
namespace {

const double kD[7][7] = {
    {0.00, 0.35, 0.62, 0.80, 0.91, 0.58, 0.77}, {0.35, 0.00, 0.41, 0.73, 0.88, 0.69, 0.52},
    {0.62, 0.41, 0.00, 0.38, 0.66, 0.84, 0.49}, {0.80, 0.73, 0.38, 0.00, 0.33, 0.71, 0.95},
    {0.91, 0.88, 0.66, 0.33, 0.00, 0.47, 0.86}, {0.58, 0.69, 0.84, 0.71, 0.47, 0.00, 0.64},
    {0.77, 0.52, 0.49, 0.95, 0.86, 0.64, 0.00}};

SquareMatrix mdsFixture(bool similarity = false) {
  SquareMatrix m;
  m.resize(7);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j)
      m(i, j) = similarity ? (i == j ? 1.0 : 1.0 - kD[i - 1][j - 1]) : kD[i - 1][j - 1];
  return m;
}

void expectCoordinates(const MdsCoordinates& c, const std::vector<std::vector<double>>& rows,
                       double tolerance = 1e-9) {
  ASSERT_EQ(c.rows, int(rows.size()));
  for (int i = 1; i <= c.rows; ++i)
    for (int k = 1; k <= c.cols; ++k)
      EXPECT_NEAR(c.at(i, k), rows[i - 1][k - 1], tolerance) << "point " << i << " dim " << k;
}

const std::vector<std::vector<double>> kStart3D = {
    {-0.587582211101, 0.164906353691, -0.898796887651},
    {-0.673767459792, -0.237825265748, -0.233575037714},
    {-0.093199968481, -0.806384912973, 0.260409040521},
    {0.815766933822, -0.531802875998, -0.276272603699},
    {1.000000000000, 0.226847369877, 0.228622634783},
    {0.188130240408, 1.000000000000, -0.080387146240},
    {-0.649347534856, 0.184259331152, 1.000000000000}};

// The classical start through both eigen-solvers, with no iteration.
TEST(Mds, ClassicalStartMatchesEigh) {
  for (int denseLimit : {400, 0}) {
    for (int dims : {2, 3}) {
      SCOPED_TRACE(testing::Message() << dims << "D, dense limit " << denseLimit);
      TMDS mds;
      mds.DenseEigenLimit = denseLimit;
      SquareMatrix m = mdsFixture();
      mds.Execute(m, false, dims, 1e-6, 0);
      ASSERT_TRUE(mds.Error.isEmpty());
      std::vector<std::vector<double>> rows = kStart3D;
      for (auto& r : rows) r.resize(dims);
      expectCoordinates(mds.Coordinates, rows);
      EXPECT_EQ(mds.Iterations, 0);
      EXPECT_NEAR(mds.Stress, dims == 2 ? 0.522029665148 : 0.564808209568, 1e-9);
      const double eig[] = {0.727181182485, 0.433050713158, 0.341415781883};
      for (int k = 0; k < dims; ++k) EXPECT_NEAR(mds.Eigenvalues[k], eig[k], 1e-9);
    }
  }
}

TEST(Mds, GuttmanIterationsMatchNumpyAndSmacof) {
  const struct {
    int dims;
    double stress, fit;
    std::vector<std::vector<double>> rows;
  } cases[] = {
      {2,
       0.209507903751,
       0.894144823571,
       {{-0.383016983978, 0.181678680975},
        {-0.622353746781, -0.474193383535},
        {-0.018222354542, -0.822334311356},
        {0.788584631055, -0.566011680702},
        {0.981339171532, 0.231882867286},
        {0.253669282715, 1.000000000000},
        {-1.000000000000, 0.448977827332}}},
      {3,
       0.057547272827,
       0.984978815319,
       {{-0.578080207702, 0.180879831724, -0.933343724267},
        {-0.713721045285, -0.269642200972, -0.228721798405},
        {-0.066551937275, -0.748032762595, 0.239898379416},
        {0.792534690927, -0.540709569140, -0.212349385890},
        {1.000000000000, 0.221568679606, 0.203953455687},
        {0.192071278247, 1.000000000000, -0.069436926543},
        {-0.626252778912, 0.155936021377, 1.000000000000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dims << "D");
    TMDS mds;
    SquareMatrix m = mdsFixture();
    std::vector<int> seen;
    mds.OnIteration = [&](int it) { seen.push_back(it); };
    mds.Execute(m, false, c.dims, 0.0, 5);  // tolerance 0: runs to the limit
    ASSERT_TRUE(mds.Error.isEmpty());
    EXPECT_EQ(mds.Iterations, 5);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_NEAR(mds.Stress, c.stress, 1e-9);
    expectCoordinates(mds.Coordinates, c.rows);
    EXPECT_NEAR(mds.FitCorrelation(m), c.fit, 1e-9);
    EXPECT_EQ(m.at(1, 2), 0.35);  // a dissimilarity input is left as it was
  }
}

// Topic-map input: similarities, rewritten in place into a(1,1) - a(i,j).
TEST(Mds, SimilarityInput) {
  TMDS mds;
  mds.ScaleValue = 20;
  SquareMatrix m = mdsFixture(true);
  mds.Execute(m, true, 2, 0.0, 3);
  ASSERT_TRUE(mds.Error.isEmpty());
  EXPECT_NEAR(mds.Stress, 0.219209350304, 1e-9);
  expectCoordinates(mds.Coordinates,
                    {{-14.344305655811, 14.299168501925},
                     {-14.930012971937, -9.115083032210},
                     {-0.260638883281, -16.586349622596},
                     {16.101131791534, -11.176006772720},
                     {20.000000000000, 4.093582161386},
                     {5.445097125126, 20.000000000000},
                     {-12.011271405630, -1.515311235784}},
                    1e-7);
  EXPECT_NEAR(m.at(1, 2), 0.35, 1e-12);
  EXPECT_EQ(m.at(3, 3), 0.0);
}

// MaxIterations 1 runs two iterations, 0 none; a large tolerance stops after two;
// a stop request ends after the current iteration.
TEST(Mds, StopRule) {
  const struct {
    int maxIterations;
    double tolerance;
    int stopAt, expected;
  } rows[] = {
      {0, 1e-6, 0, 0}, {1, 1e-6, 0, 2}, {500, 10.0, 0, 2}, {500, 0.0, 4, 4}, {3, 0.0, 0, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "max " << r.maxIterations << " stop " << r.stopAt);
    TMDS mds;
    SquareMatrix m = mdsFixture();
    mds.OnIteration = [&](int it) {
      if (it == r.stopAt) mds.StopFlag = true;
    };
    mds.Execute(m, false, 2, r.tolerance, r.maxIterations);
    EXPECT_EQ(mds.Iterations, r.expected);
    // Every dimension spans exactly the scale value.
    for (int k = 1; k <= 2; ++k) {
      double largest = 0;
      for (int i = 1; i <= 7; ++i) largest = std::max(largest, std::abs(mds.Coordinates(i, k)));
      EXPECT_DOUBLE_EQ(largest, 1.0);
    }
  }
}

TEST(Mds, SeedsReproduceTheRandomStart) {
  const auto run = [](std::int32_t seed) {
    TMDS mds;
    mds.UseClassicalStart = false;
    mds.Seed = seed;
    SquareMatrix m = mdsFixture();
    mds.Execute(m, false, 2, 1e-6, 50);
    return std::make_pair(mds.SeedUsed, mds.Coordinates.v);
  };
  const auto a = run(12345), b = run(12345), c = run(777);
  EXPECT_EQ(a.first, 12345);
  EXPECT_EQ(a.second, b.second);
  EXPECT_NE(a.second, c.second);
  // A clock seed is reported and reproduces the map when given back.
  const auto clock = run(0);
  EXPECT_NE(clock.first, 0);
  EXPECT_EQ(run(clock.first).second, clock.second);
}

// A negative proximity is a fault reported as such, never a start configuration
// passed off as a map.
TEST(Mds, NegativeDisparityEndsWithAnError) {
  TMDS mds;
  SquareMatrix m = mdsFixture();
  m(2, 5) = m(5, 2) = -0.2;
  mds.Execute(m, false, 2, 1e-6, 100);
  EXPECT_EQ(mds.Error, QStringLiteral("Negative DHat!"));
  EXPECT_TRUE(mds.Coordinates.empty());
  // A similarity matrix whose (1,1) is below another cell does the same.
  SquareMatrix s = mdsFixture(true);
  s(1, 1) = 0.5;
  mds.Execute(s, true, 2, 1e-6, 100);
  EXPECT_EQ(mds.Error, QStringLiteral("Negative DHat!"));
}

TEST(Mds, FitCorrelationWithoutVarianceIsMinusNine) {
  TMDS mds;
  mds.Dimensions = 2;
  mds.Coordinates.resize(3, 2);  // three coinciding points
  SquareMatrix m;
  m.resize(3);
  m(1, 2) = m(2, 1) = 0.5;
  EXPECT_EQ(mds.FitCorrelation(m), -9.0);
  mds.Coordinates(1, 1) = 1;
  SquareMatrix zero;
  zero.resize(3);
  EXPECT_EQ(mds.FitCorrelation(zero), -9.0);
}

// Points on a line: the second eigenvalue is 0 and that dimension gets random
// positions for every point instead of a column of zeros.
TEST(Mds, ZeroEigenvalueFillsItsDimension) {
  SquareMatrix m;
  m.resize(4);
  const double at[] = {0, 1, 3, 6};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) m(i, j) = std::abs(at[i - 1] - at[j - 1]);
  TMDS mds;
  mds.Execute(m, false, 2, 1e-6, 0);
  ASSERT_TRUE(mds.Error.isEmpty());
  EXPECT_NEAR(mds.Eigenvalues[1], 0.0, 1e-12);
  // The first dimension keeps the order along the line.
  EXPECT_LT(mds.Coordinates(1, 1), mds.Coordinates(2, 1));
  EXPECT_LT(mds.Coordinates(2, 1), mds.Coordinates(4, 1));
  int distinct = 0;
  for (int i = 2; i <= 4; ++i) distinct += mds.Coordinates(i, 2) != mds.Coordinates(1, 2);
  EXPECT_EQ(distinct, 3);
}

// Identical points (distance 0) add nothing to B and nothing is divided by 0.
TEST(Mds, CoincidingPointsStayFinite) {
  TMDS mds;
  mds.UseClassicalStart = false;
  mds.Seed = 99;
  SquareMatrix m;
  m.resize(3);
  m(1, 2) = m(2, 1) = 0;  // items 1 and 2 are the same
  m(1, 3) = m(3, 1) = m(2, 3) = m(3, 2) = 1;
  mds.Execute(m, false, 2, 1e-9, 200);
  ASSERT_TRUE(mds.Error.isEmpty());
  for (double v : mds.Coordinates.v) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace vx
