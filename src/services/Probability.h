#pragma once
// Significance levels for the association statistics of crosstabs,
// classification results, matrix comparisons and word statistics, and the
// program-wide case count of the current analysis.
//
// Upper-tail probabilities rest on ln Gamma (Lanczos, six terms) and the
// regularized incomplete beta and gamma functions (series and continued
// fractions iterated to convergence, so large degrees of freedom and far tails
// stay accurate). Arguments outside a function's domain are checked up front:
// routines marked "throws" raise ArithmeticError, the others return the value
// stated for them.
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace vx {

class ArithmeticError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Number of cases of the current analysis (N of TF*IDF, n of ZTestFromGlobals).
extern std::int32_t TotalCases;
// Filled by CountConcordantPairs just before ZTestFromGlobals: for the first and the
// second variable the sums over tie groups of size t of t(t-1)/2 (TiePairs) and of
// t(t-1)(t-2)/3 (TieTerm), and the numbers of concordant and discordant pairs.
extern double TiePairs1, TiePairs2, TieTerm1, TieTerm2;
extern double ConcordantPairs, DiscordantPairs;

// ln Gamma(x) for x > 0; 0 for x = 0. Throws for x < 0 or NaN.
double LogGamma(double x);
// Continued fraction of the incomplete beta function (a, b > 0, 0 <= x <= 1).
double BetaContinuedFraction(double a, double b, double x);
// Regularized incomplete beta I_x(a, b). Throws unless a > 0, b > 0 and 0 <= x <= 1.
double IncompleteBeta(double a, double b, double x);
// P(T > t) for Student's t with df degrees of freedom (t >= 0); 0 for a bad argument.
double StudentTProbability(double t, double df);
// One-tailed probability of a correlation r from n cases; 0 when |r| >= 0.9999.
// Throws for n < 3 or r NaN.
double CorrelationProbability(int n, double r);
// P(F(df1, df2) > F); 1 when F <= 0. Throws for NaN or degrees of freedom <= 0.
double FProbability(double F, double df1, double df2);
// Regularized lower incomplete gamma P(a, x) by its series (0 for x <= 0), and
// ln Gamma(a). Throws for a <= 0 or NaN.
void IncompleteGammaSeries(double& P, double& lnGamma, double a, double x);
// Regularized upper incomplete gamma Q(a, x) by its continued fraction, and
// ln Gamma(a). Throws unless a > 0 and x > 0.
void IncompleteGammaFraction(double& Q, double& lnGamma, double a, double x);
// P(chi2(df) > chi2); 1 when chi2 <= 0. For a bad argument (df <= 0, infinite
// df, NaN) the two numbers are reported through the message handler below and
// the result is NaN.
double ChiSquareProbability(double df, double chi2);
// P(Z > |z|) for the standard normal distribution (Abramowitz and Stegun
// 26.2.17, absolute error below 7.5e-8); 0 for |z| > 100.
double NormalTailProbability(double z);
// One-tailed normal probability of ConcordantPairs - DiscordantPairs with the
// tie-corrected variance from the globals above and n = TotalCases; -1 when it
// cannot be computed (n < 3, zero variance).
double ZTestFromGlobals();
// `text` followed by blanks up to `width` characters (unchanged when already as long).
QString PadRight(const QString& text, int width);

// Where ChiSquareProbability reports a bad argument pair ("df chi2" as the locale
// writes them). The program installs one that shows the text to the user; without
// one the text goes to the Qt warning log. Returns the previous handler.
using ProbabilityMessageHandler = std::function<void(const QString& text)>;
ProbabilityMessageHandler SetProbabilityMessageHandler(ProbabilityMessageHandler handler);

}  // namespace vx
