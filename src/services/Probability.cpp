/*
 * Computes upper-tail probabilities for t, F, chi-square, correlation and normal statistics from
 * ln Gamma and the regularized incomplete beta and gamma functions. The checked beta entry points
 * validate arguments and then call unchecked helpers. StudentTProbability and FProbability call
 * the helper directly with both x and 1 - x built from the statistic, so neither loses digits by
 * subtraction. ChiSquareProbability turns a bad argument or a thrown ArithmeticError into a
 * reported message and NaN. ZTestFromGlobals reads counts that callers store in the shared globals
 * beforehand.
 */
#include "services/Probability.h"

#include <QLocale>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

// Start at zero. Nothing in this file writes them, so ZTestFromGlobals sees whatever the last
// caller stored.
std::int32_t TotalCases = 0;
double TiePairs1 = 0, TiePairs2 = 0, TieTerm1 = 0, TieTerm2 = 0;
double ConcordantPairs = 0, DiscordantPairs = 0;

namespace {

constexpr double kEps = 1e-15;    // relative accuracy of the series and fractions
constexpr double kTiny = 1e-300;  // keeps the continued fractions off division by zero
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A function-local static exists before first use. An empty std::function means no handler is
// installed.
ProbabilityMessageHandler& messageHandler() {
  static ProbabilityMessageHandler handler;
  return handler;
}

void report(const QString& text) {
  if (messageHandler())
    messageHandler()(text);
  else
    qWarning().noquote() << text;
}

QString localeNumber(double value) {
  return QLocale().toString(value, 'g', QLocale::FloatingPointShortest);
}

// Enough steps for the series and fractions to converge: their length grows
// with the square root of the parameters near the switch-over point.
long stepLimit(double scale) {
  // For scale 100 the limit is 1000 + 50*10 = 1500 steps. The cap of 1e8 also bounds the loop for
  // huge or infinite parameters.
  return 1000 + static_cast<long>(std::min(1e8, 50 * std::sqrt(scale)));
}

// Continued fraction of I_x(a, b) by the modified Lentz method.
double betaFraction(double a, double b, double x) {
  const double qab = a + b;
  const double qap = a + 1;
  const double qam = a - 1;
  double c = 1;
  double d = 1 - qab * x / qap;
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double h = d;
  const long limit = stepLimit(std::max(a, b));
  // Each half-step updates d and c by the Lentz ratio recurrences and multiplies h by their
  // product. Clamping to kTiny replaces a zero denominator.
  for (long m = 1; m <= limit; ++m) {
    const double m2 = 2.0 * m;
    // Even-numbered coefficient of the fraction for step m.
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    h *= d * c;
    // Odd-numbered coefficient of the fraction for step m.
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double del = d * c;
    h *= del;
    // Stops once the last factor changes h by less than kEps relative. Otherwise the partial value
    // after the step limit is returned.
    if (std::fabs(del - 1) < kEps) break;
  }
  return h;
}

// I_x(a, b) with y = 1 - x passed in exactly, so that x near 1 keeps its precision.
double incompleteBeta(double a, double b, double x, double y) {
  // The exact ends return early, so the logarithms below never see zero.
  if (x <= 0) return 0;
  if (y <= 0) return 1;
  // For x >= 0.5, ln x comes from the exactly passed y, so x close to 1 keeps its digits.
  const double lnX = x < 0.5 ? std::log(x) : std::log1p(-y);
  const double lnY = y < 0.5 ? std::log(y) : std::log1p(-x);
  // bt = x^a y^b / B(a, b), formed in logarithms so the Gamma values cannot overflow.
  const double bt = std::exp(LogGamma(a + b) - LogGamma(a) - LogGamma(b) + a * lnX + b * lnY);
  // The fraction is used only below (a+1)/(a+b+2); above it, I_x(a,b) = 1 - I_y(b,a) swaps the
  // roles. Example: a = 2, b = 3 switch at 3/7, so x = 0.6 uses the fraction in y = 0.4.
  if (x < (a + 1) / (a + b + 2)) return bt * betaFraction(a, b, x) / a;
  return 1 - bt * betaFraction(b, a, y) / b;
}

void checkBetaArguments(double a, double b, double x) {
  // The negated comparisons also reject NaN arguments, since NaN fails every comparison.
  if (!(a > 0) || !(b > 0) || !(x >= 0 && x <= 1))
    throw ArithmeticError("Incomplete beta: needs a > 0, b > 0 and 0 <= x <= 1");
}

}  // namespace

ProbabilityMessageHandler SetProbabilityMessageHandler(ProbabilityMessageHandler handler) {
  // The swap installs the new handler and leaves the previous one in `handler`, which is returned.
  std::swap(messageHandler(), handler);
  return handler;
}

double LogGamma(double x) {
  if (x == 0) return 0;
  if (!(x > 0)) throw ArithmeticError("ln Gamma: needs x > 0");
  static constexpr double kCof[6] = {76.18009173,  -86.50532033,   24.01409822,
                                     -1.231739516, 0.120858003e-2, -0.536382e-5};
  static constexpr double kStp = 2.50662827465;
  double y = x - 1;
  double tmp = y + 5.5;
  tmp = (y + 0.5) * std::log(tmp) - tmp;
  double ser = 1;
  // y starts at x - 1 and is raised before each term, so the six coefficients divide x, x+1, ...,
  // x+5 in turn.
  for (double c : kCof) {
    y += 1;
    ser += c / y;
  }
  return tmp + std::log(kStp * ser);
}

double BetaContinuedFraction(double a, double b, double x) {
  // The bare fraction, without the prefactor or the symmetry switch that incompleteBeta adds.
  checkBetaArguments(a, b, x);
  return betaFraction(a, b, x);
}

double IncompleteBeta(double a, double b, double x) {
  checkBetaArguments(a, b, x);
  // Here 1 - x is formed by subtraction; callers that know y exactly call the helper instead.
  return incompleteBeta(a, b, x, 1 - x);
}

double StudentTProbability(double t, double df) {
  // NaN t, non-positive or infinite df, and (below) infinite t² all give 0.
  if (std::isnan(t) || !(df > 0) || std::isinf(df)) return 0;
  const double t2 = t * t;
  if (std::isinf(t2)) return 0;
  // P(T > t) = I_x(df/2, 1/2) / 2. Example: df = 1, t = 1 gives x = y = 0.5, I = 0.5, result 0.25.
  const double x = df / (df + t2);
  const double y = t2 / (df + t2);
  return 0.5 * incompleteBeta(df / 2, 0.5, x, y);
}

double CorrelationProbability(int n, double r) {
  if (std::isnan(r)) throw ArithmeticError("Correlation probability: r is not a number");
  const double a = std::fabs(r);
  // This test comes before the n check, so a near-perfect correlation returns 0 even for n < 3.
  if (a >= 0.9999) return 0;
  if (n < 3) throw ArithmeticError("Correlation probability: needs more than 2 cases");
  // Example: n = 6, r = 0.6 gives sqrt(4 / 0.64) = 2.5, so t = 1.5 with 4 degrees of freedom.
  return StudentTProbability(a * std::sqrt((n - 2) / (1 - a * a)), n - 2);
}

double FProbability(double F, double df1, double df2) {
  // A NaN F fails this comparison and is rejected by the next check.
  if (F <= 0) return 1;
  if (std::isnan(F) || !(df1 > 0) || !(df2 > 0) || std::isinf(df1) || std::isinf(df2))
    throw ArithmeticError("F probability: needs F and degrees of freedom > 0");
  const double d = df1 * F;
  // Overflow of df1 * F means an unboundedly large statistic, so the tail is 0.
  if (std::isinf(d)) return 0;
  // The upper tail as I_x(df2/2, df1/2) directly: no difference of nearly equal
  // numbers, so small probabilities keep their precision.
  const double x = df2 / (df2 + d);
  const double y = d / (df2 + d);
  return incompleteBeta(df2 / 2, df1 / 2, x, y);
}

void IncompleteGammaSeries(double& P, double& lnGamma, double a, double x) {
  if (!(a > 0) || std::isnan(x)) throw ArithmeticError("Incomplete gamma: needs a > 0");
  lnGamma = LogGamma(a);
  if (x <= 0) {
    P = 0;
    return;
  }
  if (std::isinf(x)) {
    P = 1;
    return;
  }
  double ap = a;
  double del = 1 / a;
  double sum = del;
  // Terms grow while ap < x, then shrink geometrically.
  const long limit = stepLimit(a + x) + static_cast<long>(std::min(1e8, 2 * std::max(0.0, x - a)));
  for (long n = 1; n <= limit; ++n) {
    ap += 1;
    del *= x / ap;
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * kEps) break;
  }
  // Applies the prefactor e^-x x^a / Gamma(a) in logarithms; min clamps a rounding result above 1.
  P = std::min(1.0, std::exp(std::log(sum) + a * std::log(x) - x - lnGamma));
}

void IncompleteGammaFraction(double& Q, double& lnGamma, double a, double x) {
  if (!(a > 0) || !(x > 0)) throw ArithmeticError("Incomplete gamma: needs a > 0 and x > 0");
  lnGamma = LogGamma(a);
  if (std::isinf(x)) {
    Q = 0;
    return;
  }
  double b = x + 1 - a;
  if (std::fabs(b) < kTiny) b = kTiny;
  double c = 1 / kTiny;
  double d = 1 / b;
  double h = d;
  const long limit = stepLimit(a + x);
  for (long i = 1; i <= limit; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < kEps) break;
  }
  // Same prefactor as the series, times the converged fraction.
  Q = std::exp(a * std::log(x) - x - lnGamma) * h;
}

double ChiSquareProbability(double df, double chi2) {
  const double a = df / 2;
  const double x = chi2 / 2;
  // chi2 <= 0 returns 1 before the NaN and df checks.
  if (x <= 0) return 1;
  if (std::isnan(x) || !(a > 0) || std::isinf(a)) {
    report(localeNumber(df) + QLatin1Char(' ') + localeNumber(chi2));
    return kNaN;
  }
  if (std::isinf(x)) return 0;
  try {
    double value;
    double lnGamma;
    // Series below a + 1, continued fraction above. Example: df = 4, chi2 = 3 gives a = 2, x = 1.5
    // < 3, so the series P becomes 1 - P.
    if (x < a + 1) {
      IncompleteGammaSeries(value, lnGamma, a, x);
      return 1 - value;
    }
    IncompleteGammaFraction(value, lnGamma, a, x);
    return value;
  } catch (const ArithmeticError&) {
    report(localeNumber(df) + QLatin1Char(' ') + localeNumber(chi2));
    return kNaN;
  }
}

double NormalTailProbability(double z) {
  const double x = std::fabs(z);
  if (x > 100) return 0;
  static constexpr double p = 0.2316419;
  static constexpr double b1 = 0.319381530, b2 = -0.356563782, b3 = 1.781477937, b4 = -1.821255978,
                          b5 = 1.330274429;
  const double t = 1 / (1 + p * x);
  return t * 0.398942280444 * std::exp(-x * x / 2) * (b1 + t * (b2 + t * (b3 + t * (b4 + t * b5))));
}

double ZTestFromGlobals() {
  // As a double, n(n-1)(n-2) cannot overflow int for large case counts.
  const double n = TotalCases;
  if (n < 3) return -1;
  // h/3 and l are the untied totals of the t(t-1)(t-2)/3 and t(t-1)/2 sums; the tie sums are
  // subtracted from them. fabs keeps a negative sum out of sqrt.
  const double h = n * (n - 1) * (n - 2);
  const double l = n * (n - 1) / 2;
  const double s = std::sqrt(std::fabs((h / 3 - TieTerm1) * (h / 3 - TieTerm2) / h +
                                       (l - TiePairs1) * (l - TiePairs2) / l));
  // The negated test also catches NaN, so zero, NaN or infinite s all give -1.
  if (!(s > 0) || std::isinf(s)) return -1;
  const double z = std::fabs(ConcordantPairs - DiscordantPairs) / s;
  if (std::isnan(z)) return -1;
  return NormalTailProbability(z);
}

QString PadRight(const QString& text, int width) {
  if (text.size() >= width) return text;
  return text + QString(width - text.size(), QLatin1Char(' '));
}

}  // namespace vx
