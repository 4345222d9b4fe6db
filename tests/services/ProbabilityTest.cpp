/*
 * Compares the probability routines with reference values: upper tails of the chi-square, Student
 * t, F, normal and correlation distributions, log gamma and the regularised incomplete beta
 * function. Values are checked with a relative tolerance, so tiny tail probabilities must match to
 * as many significant digits as values near one. The tests also fix the results at boundary
 * arguments and which bad arguments throw ArithmeticError. They cover how ChiSquareProbability
 * reports bad arguments through a replaceable handler in the locale's number format, and the z
 * test that reads its inputs from global variables.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>

#include "services/Probability.h"

using namespace vx;

namespace {

// Relative closeness for probabilities of any size (absolute near 0 and 1 would hide tails).
::testing::AssertionResult closeRel(double actual, double expected, double tolerance) {
  // Exact equality is tested first: it covers an expected 0, which would divide by zero below, and
  // equal infinities.
  if (expected == actual) return ::testing::AssertionSuccess();
  // Example: an actual 1.0000001e-12 against an expected 1e-12 has a relative error of 1e-7, which
  // fails a 1e-8 tolerance although the absolute difference is tiny.
  const double rel = std::fabs(actual - expected) / std::fabs(expected);
  if (rel <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "actual " << actual << " expected " << expected << " relative error " << rel;
}

}  // namespace

// R 4.2.2: pchisq(chi2, df, lower.tail = FALSE), printed with %.17g.
TEST(Probability, ChiSquareAgainstR) {
  struct Row {
    double df, chi2, p;
  };
  // The rows span df from 0.5 to 100000, including fractional df, and tails down to about 1e-305.
  const Row rows[] = {
      {1, 3.841, 0.050013683763956873},      {1, 1e-6, 0.99920211557217786},
      {1, 50, 1.5374597944280343e-12},       {2, 1400, 9.8596765437597708e-305},
      {5, 0.5, 0.9921232932326296},          {10, 100, 5.4497019829205302e-17},
      {50, 1000, 7.1887062155148347e-177},   {100, 50, 0.99999304669475242},
      {100, 150, 0.00090393204235400938},    {100, 300, 7.4121008573228746e-22},
      {1000, 1100, 0.014614408126295201},    {10000, 10500, 0.00024794736798936065},
      {100000, 100000, 0.49940529189520672}, {100000, 101000, 0.012868840377233664},
      {100000, 99000, 0.98752168436191723},  {100000, 110000, 2.5841772471796476e-104},
      {3.5, 2.2, 0.62081206705410708},       {0.5, 0.01, 0.70691910527898039},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "df " << row.df << " chi2 " << row.chi2);
    EXPECT_TRUE(closeRel(ChiSquareProbability(row.df, row.chi2), row.p, 1e-8));
  }
  // Far lower tail: R gives 1 to double precision.
  EXPECT_NEAR(ChiSquareProbability(100000, 90000), 1, 1e-15);
  EXPECT_NEAR(ChiSquareProbability(100000, 50000), 1, 1e-15);
  // A chi-square of zero or below gives exactly 1, and an infinite one gives exactly 0.
  EXPECT_EQ(ChiSquareProbability(3, 0), 1);
  EXPECT_EQ(ChiSquareProbability(3, -2), 1);
  EXPECT_EQ(ChiSquareProbability(3, INFINITY), 0);
}

// Student's t: pt(t, df, lower.tail = FALSE); F: pf(F, df1, df2, lower.tail = FALSE) (R 4.2.2).
TEST(Probability, StudentAndFAgainstR) {
  struct TRow {
    double t, df, p;
  };
  // At df 1 the tail at t = 1 is exactly one quarter, and t = 0 gives one half by symmetry.
  const TRow tRows[] = {
      {2.228, 10, 0.025005885908555663},
      {1, 1, 0.24999999999999978},
      {0.5, 3, 0.32572398242407552},
      {30, 5, 3.8593243102480234e-07},
      {10, 100, 4.9508444922970468e-17},
      {0.01, 100000, 0.49601065365941155},
      {5, 100000, 2.8713508393208238e-07},
      {40, 30, 6.8630225972031808e-28},
      {0, 7, 0.5},
      {3, 2.5, 0.036288047774515921},
  };
  for (const TRow& row : tRows) {
    SCOPED_TRACE(testing::Message() << "t " << row.t << " df " << row.df);
    EXPECT_TRUE(closeRel(StudentTProbability(row.t, row.df), row.p, 1e-8));
  }
  struct FRow {
    double F, df1, df2, p;
  };
  // {1, 5, 5} gives 0.5 because equal degrees of freedom make F and 1/F alike, and with df 2 and 2
  // the tail is 1/(1 + F), so F = 50 gives 1/51.
  const FRow fRows[] = {
      {4.10, 2, 10, 0.050077548481083867},     {1, 5, 5, 0.5},
      {0.1, 3, 20, 0.95907478277917568},       {100, 10, 50, 1.7329608910543381e-29},
      {1.05, 1000, 1000, 0.22029148252593425}, {1.01, 100000, 100000, 0.05782719932715371},
      {50, 2, 2, 0.019607843137254902},        {10000, 5, 30, 2.2935611324513561e-47},
      {0.001, 10, 10, 0.99999999999987499},    {2.5, 1, 100000, 0.1138494606438704},
  };
  for (const FRow& row : fRows) {
    SCOPED_TRACE(testing::Message() << "F " << row.F << " df " << row.df1 << "," << row.df2);
    EXPECT_TRUE(closeRel(FProbability(row.F, row.df1, row.df2), row.p, 1e-8));
  }
  // An F at or below 0 gives exactly 1.
  EXPECT_EQ(FProbability(0, 2, 10), 1);
  EXPECT_EQ(FProbability(-1, 2, 10), 1);
}

// R 4.2.2: lgamma(x); pbeta(x, a, b); the correlation as
// pt(|r| * sqrt((n - 2) / (1 - r^2)), n - 2, lower.tail = FALSE).
TEST(Probability, GammaBetaAndCorrelationAgainstR) {
  const std::pair<double, double> lgammas[] = {{0.5, 0.57236494292470008},
                                               {1, 0},
                                               {2, 0},
                                               {3.7, 1.4280723266653881},
                                               {100, 359.1342053695754},
                                               {12345.6, 103959.18506616844}};
  // LogGamma is checked with an absolute tolerance because lgamma(1) and lgamma(2) are 0.
  for (const auto& [x, expected] : lgammas) EXPECT_NEAR(LogGamma(x), expected, 1e-9) << x;
  // LogGamma(0) returns 0 instead of throwing, unlike negative or NaN arguments.
  EXPECT_EQ(LogGamma(0), 0);

  struct BRow {
    double a, b, x, p;
  };
  // {2, 3, 0.4} is the chance of at least 2 successes in 4 trials with p = 0.4: 1 - 0.6^4 - 4 *
  // 0.4 * 0.6^3 = 1 - 0.1296 - 0.3456 = 0.5248.
  const BRow bRows[] = {
      {2, 3, 0.4, 0.52480000000000004},       {0.5, 0.5, 0.1, 0.20483276469913345},
      {10, 20, 0.9, 0.99999999999995925},     {50000, 50000, 0.501, 0.73645506170295838},
      {5, 10000, 1e-4, 0.003663680367685461}, {0.5, 5000, 0.999, 1},
  };
  for (const BRow& row : bRows) {
    SCOPED_TRACE(testing::Message() << "a " << row.a << " b " << row.b << " x " << row.x);
    EXPECT_TRUE(closeRel(IncompleteBeta(row.a, row.b, row.x), row.p, 1e-8));
  }
  EXPECT_EQ(IncompleteBeta(2, 3, 0), 0);
  // The ends x = 0 and x = 1 are returned exactly.
  EXPECT_EQ(IncompleteBeta(2, 3, 1), 1);

  struct CRow {
    int n;
    double r, p;
  };
  // For n = 20 and r = 0.5, t = 0.5 * sqrt(18 / 0.75) = 0.5 * sqrt(24), about 2.449, with 18
  // degrees of freedom.
  const CRow cRows[] = {{20, 0.5, 0.012384779402054853},
                        {5, 0.1, 0.43644428578476913},
                        {100, -0.3, 0.0012128667312915156},
                        {1000, 0.05, 0.057036297775536482}};
  for (const CRow& row : cRows)
    EXPECT_TRUE(closeRel(CorrelationProbability(row.n, row.r), row.p, 1e-8)) << row.n;
  // An r so close to 1 that t becomes huge gives exactly 0, as does r = -1 with n = 2, while n = 2
  // with r = 0.5 throws.
  EXPECT_EQ(CorrelationProbability(20, 0.99995), 0);
  EXPECT_EQ(CorrelationProbability(2, -1), 0);
}

TEST(Probability, BadArguments) {
  EXPECT_THROW(LogGamma(-1), ArithmeticError);
  EXPECT_THROW(LogGamma(NAN), ArithmeticError);
  EXPECT_THROW(IncompleteBeta(2, 3, 1.5), ArithmeticError);
  EXPECT_THROW(IncompleteBeta(0, 3, 0.5), ArithmeticError);
  EXPECT_THROW(BetaContinuedFraction(2, -3, 0.5), ArithmeticError);
  EXPECT_THROW(FProbability(2, 0, 10), ArithmeticError);
  EXPECT_THROW(FProbability(NAN, 2, 10), ArithmeticError);
  EXPECT_THROW(CorrelationProbability(2, 0.5), ArithmeticError);
  EXPECT_THROW(CorrelationProbability(10, NAN), ArithmeticError);
  // p and lg are output parameters of the incomplete gamma helpers.
  double p, lg;
  EXPECT_THROW(IncompleteGammaSeries(p, lg, 0, 1), ArithmeticError);
  EXPECT_THROW(IncompleteGammaFraction(p, lg, 2, 0), ArithmeticError);
  // A negative x passed to the series sets p to 0 instead of throwing.
  IncompleteGammaSeries(p, lg, 2, -1);
  EXPECT_EQ(p, 0);

  // StudentTProbability gives 0 for df 0, a NaN t or an infinite t, rather than throwing.
  EXPECT_EQ(StudentTProbability(2, 0), 0);
  EXPECT_EQ(StudentTProbability(NAN, 5), 0);
  EXPECT_EQ(StudentTProbability(INFINITY, 5), 0);
}

TEST(Probability, ChiSquareReportsBadArgumentsInLocaleFormat) {
  QStringList shown;
  // The handler receives the rejected arguments. The previous handler is put back before the
  // ASSERT, so an early return does not leave a lambda that captures a dead local installed.
  const ProbabilityMessageHandler previous =
      SetProbabilityMessageHandler([&](const QString& text) { shown << text; });
  // German formatting uses a decimal comma, which shows in the reported text.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // A negative df is rejected: NaN comes back and the handler gets "-2,5 3,25", df first and then
  // chi-square.
  EXPECT_TRUE(std::isnan(ChiSquareProbability(-2.5, 3.25)));
  EXPECT_TRUE(std::isnan(ChiSquareProbability(4, NAN)));
  EXPECT_EQ(ChiSquareProbability(0, 0), 1);  // chi2 <= 0 decides first
  QLocale::setDefault(QLocale::c());
  SetProbabilityMessageHandler(previous);
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0], "-2,5 3,25");
  // Only the df part is compared when the chi-square is NaN.
  EXPECT_TRUE(shown[1].startsWith("4 "));
}

// Abramowitz and Stegun 26.2.17 has an absolute error below 7.5e-8;
// reference pnorm(|z|, lower.tail = FALSE) from R 4.2.2.
TEST(Probability, NormalTail) {
  // A negative z gives the same tail as its absolute value.
  const std::pair<double, double> rows[] = {{0, 0.5},
                                            {0.5, 0.30853753872598694},
                                            {1.96, 0.024997895148220428},
                                            {-1.96, 0.024997895148220428},
                                            {3, 0.0013498980316300946},
                                            {5, 2.8665157187919391e-07},
                                            {8, 6.2209605742717849e-16}};
  for (const auto& [z, p] : rows) EXPECT_NEAR(NormalTailProbability(z), p, 7.5e-8) << z;
  EXPECT_NEAR(NormalTailProbability(0), 0.5, 1e-7);
  // At |z| = 150 the result is exactly 0 on both sides.
  EXPECT_EQ(NormalTailProbability(150), 0);
  EXPECT_EQ(NormalTailProbability(-150), 0);
}

// s and z by hand from the formula, p = pnorm(z, lower.tail = FALSE) in R 4.2.2:
// n = 10 without ties: s^2 = n(n-1)(2n+5)/18 = 125, z = 20 / sqrt(125) = 1.7888543819998317.
TEST(Probability, ZTestFromGlobals) {
  struct Row {
    int n;
    double tieTerm1, tieTerm2, tiePairs1, tiePairs2, concordant, discordant, p;
  };
  const Row rows[] = {
      {10, 0, 0, 0, 0, 30, 10, 0.036819135060151338},
      {12, 2, 4, 3, 5, 40, 18, 0.0612363182054061},  // z = 1.5444777540562913
  };
  for (const Row& row : rows) {
    // ZTestFromGlobals takes no arguments, so every input is a global that must be set first, and
    // the values stay set for later code.
    TotalCases = row.n;
    TieTerm1 = row.tieTerm1;
    TieTerm2 = row.tieTerm2;
    TiePairs1 = row.tiePairs1;
    TiePairs2 = row.tiePairs2;
    ConcordantPairs = row.concordant;
    DiscordantPairs = row.discordant;
    EXPECT_NEAR(ZTestFromGlobals(), row.p, 7.5e-8) << row.n;
  }
  for (int n : {0, 1, 2}) {
    TotalCases = n;
    // Fewer than three cases give -1, the failure value.
    EXPECT_EQ(ZTestFromGlobals(), -1) << n;
  }
  // Every pair tied on both variables: zero variance.
  TotalCases = 3;
  TieTerm1 = TieTerm2 = 2;  // one group of 3: 3*2*1/3
  TiePairs1 = TiePairs2 = 3;
  // Zero variance also returns -1 instead of dividing by zero.
  EXPECT_EQ(ZTestFromGlobals(), -1);
}

TEST(Probability, PadRight) {
  // PadRight adds spaces up to the width and does not shorten a longer string.
  EXPECT_EQ(PadRight("abc", 5), "abc  ");
  EXPECT_EQ(PadRight("abc", 2), "abc");
  EXPECT_EQ(PadRight("", 0), "");
}
