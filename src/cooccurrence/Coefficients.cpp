/*
 * Computes association measures for two items from the four cells of their 2 x 2 table: phi, PMI
 * and Yule's Q are free functions, and CoefficientSimilarity picks one by the program-wide
 * coefficient code. Most undefined or non-finite results become 0 instead of being passed on, and
 * normalized PMI gives 1. Some degenerate inputs are reported as text, either in the message
 * window or through a caller's notice callback.
 */
#include "cooccurrence/Coefficients.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "services/Messages.h"
#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trCoefficients{"Coefficients"};

// The default number format: shortest round-trip digits, locale decimal point.
QString plainNumber(double v) {
  // 'g' with 15 significant digits, then the '.' is replaced by the locale's decimal point, so 0.5
  // shows as 0,5 under a comma locale.
  QString s = QString::number(v, 'g', 15);
  return s.replace(u'.', QLocale().decimalPoint());
}

}  // namespace

double PhiFromChiSquare(double a, double b, double c, double d) {
  const double n = a + b + c + d;
  const double r = 1.0 / n;
  // Expected cell counts under independence are row total times column total over n. For example
  // a=10, b=20, c=30, d=40 gives n=100 and ea = 30*40/100 = 12, eb = 18, ec = 28, ed = 42.
  const double ea = (a + b) * (a + c) * r;
  const double eb = (a + b) * (b + d) * r;
  const double ec = (c + d) * (a + c) * r;
  const double ed = (c + d) * (b + d) * r;
  // A zero expected count would divide by zero in the chi-square sum, so the four counts are shown
  // to the user and 0 is returned.
  if (n == 0 || ea == 0 || eb == 0 || ec == 0 || ed == 0) {
    ShowMessageText(plainNumber(a) + u' ' + plainNumber(b) + u' ' + plainNumber(c) + u' ' +
                    plainNumber(d));
    return 0;
  }
  // Chi-square over n equals phi squared. With the counts above the sum is about 0.794, divided by
  // 100 gives 0.0079, and its root is 0.0891.
  const double chi = ((a - ea) * (a - ea) / ea + (b - eb) * (b - eb) / eb +
                      (c - ec) * (c - ec) / ec + (d - ed) * (d - ed) / ed) *
                     r;
  // The sign is lost here: PhiCoefficient gives -0.0891 for the same table.
  return chi > 0 ? std::sqrt(chi) : 0;
}

double PhiCoefficient(double a, double b, double c, double d) {
  // Dividing all four cells by one factor k leaves phi unchanged, because ad - bc shrinks by k
  // squared and so does the square root of the margin product. The product itself stays small.
  if (a + b + c + d > 100000) {
    a /= 10000;
    b /= 10000;
    c /= 10000;
    d /= 10000;
  }
  const double p = (a + b) * (c + d) * (a + c) * (b + d);
  // With non-negative counts a non-positive product means an empty margin, and that product (0) is
  // returned. A NaN or infinite product gives 0.
  if (!(p > 0)) return std::isfinite(p) ? p : 0;
  const double phi = (a * d - b * c) / std::sqrt(p);
  return std::isfinite(phi) ? phi : 0;
}

double NormalizedPMI(double joint, double countX, double countY, double total) {
  // No joint occurrence returns 0 directly; otherwise ln(0) would make the ratio infinite.
  if (joint == 0) return 0;
  const double r = 1.0 / total;
  const double pxy = joint * r, px = countX * r, py = countY * r;
  const double v = std::log(pxy / (px * py)) / -std::log(pxy);
  // When pxy = 1 the denominator -ln(1) is 0, so a non-finite quotient is reported as full
  // association, 1.
  return std::isfinite(v) ? v : 1;
}

double SmoothedPMI(double joint, double countX, double countY, double total) {
  // Add-one smoothing keeps the log defined when joint is 0. For example joint 0, counts 9 and 9,
  // total 100 gives ln(0.01 / (0.1 * 0.1)) = 0.
  return std::log(((joint + 1) / total) / (((countX + 1) / total) * ((countY + 1) / total)));
}

double YulesQ(double a, double b, double c, double d) { return (a * d - b * c) / (a * d + b * c); }

QStringList CoefficientTexts() {
  return {trCoefficients("Jaccard's coefficient (occurrence)"),
          trCoefficients("Dice coefficient (occurrence)"),
          trCoefficients("Adjusted Phi coefficient (occurrence)"),
          trCoefficients("Cosine theta (frequency)"),
          trCoefficients("Inclusion index (occurrence)"),
          trCoefficients("Association Strength (occurrence)"),
          trCoefficients("Pointwise Mutual Information (PMI)")};
}

// A function-local static: every caller shares one value and writes it through the returned
// reference.
int& CoefficientCode() {
  static int code = 1;
  return code;
}

// Non-positive squared cosines give 0, so sqrt never receives a negative argument.
double CosineSimilarity(double squaredCosine) {
  return squaredCosine > 0 ? std::sqrt(squaredCosine) : 0;
}

double CoefficientSimilarity(int code, double a, double b, double c, double d, int itemX, int itemY,
                             const std::function<void(const QString&)>& notice) {
  switch (code) {
    case kJaccard:
      // When neither item occurs in any unit, the item numbers are reported (to notice if given,
      // else to the message window) and the similarity is 0.
      if (a + b + c == 0) {
        const QString text = QString::number(itemX) + QStringLiteral("  ") + QString::number(itemY);
        if (notice)
          notice(text);
        else
          ShowMessageText(text);
        return 0;
      }
      return a / (a + b + c);
    case kDice:
      // Two items found in no unit share nothing: 0, like Jaccard.
      return 2 * a + b + c == 0 ? 0 : 2 * a / (2 * a + b + c);
    case kAdjustedPhi:
      return PhiCoefficient(a, b, c, d);
    case kInclusion: {
      // Every unit holding one of the two (d = 0) leaves no expected count: E = 0,
      // so the index becomes a / min(a + b, a + c).
      const double e = d == 0 ? 0 : (a + b) * (a + c) / d;
      // Co-occurrence below the expected count scores 0. Otherwise a >= e keeps both the numerator
      // and the denominator non-negative, so the result is never negative.
      if (a < e) return 0;
      const double den = std::min(a + b - e, a + c - e);
      const double v = (a - e) / den;
      return std::isfinite(v) ? v : 0;
    }
    case kAssociationStrength: {
      // a squared over the product of the two items' totals. A zero total gives NaN or infinity,
      // which becomes 0.
      const double v = a * a / ((a + b) * (a + c));
      return std::isfinite(v) ? v : 0;
    }
    case kPmi:
      // The cells supply the counts: joint a, x total a + b, y total a + c, and N = a + b + c + d
      // units.
      return SmoothedPMI(a, a + b, a + c, a + b + c + d);
    // Any code not listed gives 0, and kCosine is among them. The cosine is taken through
    // CosineSimilarity.
    default:
      return 0;
  }
}

}  // namespace vx
