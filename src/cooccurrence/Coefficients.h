#pragma once
// Association measures of two items over N units, from the cells of their 2 x 2
// table: a (both), b (x only), c (y only), d (neither).
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

// Unsigned phi through chi-square / N. A zero expected count shows the four
// counts and gives 0.
double PhiFromChiSquare(double a, double b, double c, double d);
// Signed phi; counts above 100,000 in all are scaled down first. A zero margin
// gives 0.
double PhiCoefficient(double a, double b, double c, double d);
// ln(pxy / (px py)) / -ln(pxy); 0 when joint is 0, 1 when undefined (pxy = 1).
double NormalizedPMI(double joint, double countX, double countY, double total);
// ln of the add-one smoothed ratio; total must be positive.
double SmoothedPMI(double joint, double countX, double countY, double total);
// (ad - bc) / (ad + bc); undefined (NaN) when both products are 0.
double YulesQ(double a, double b, double c, double d);

// The seven coefficients of the co-occurrence options, by code (list position + 1).
enum CoefficientCodes : int {
  kJaccard = 1,
  kDice = 2,
  kAdjustedPhi = 3,
  kCosine = 4,
  kInclusion = 5,
  kAssociationStrength = 6,
  kPmi = 7,
};
// The option texts in list order.
QStringList CoefficientTexts();
// Program-wide choice, 1 at start.
int& CoefficientCode();

// Similarity of items x and y (1-based item numbers, only used in Jaccard's
// diagnostic) for codes other than the cosine, which takes the square root of
// the engine's squared cosine instead (CosineSimilarity).
// `notice` receives Jaccard's diagnostic (default: the program's message window).
double CoefficientSimilarity(int code, double a, double b, double c, double d, int itemX = 0,
                             int itemY = 0, const std::function<void(const QString&)>& notice = {});
double CosineSimilarity(double squaredCosine);

}  // namespace vx
