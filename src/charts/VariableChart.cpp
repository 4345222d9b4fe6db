/*
 * Computes the numbers behind single-variable charts: which chart kinds are offered, the bar and
 * box axis scales, histogram class limits and counts, and box-plot quartiles, whiskers and
 * outliers. Rounding uses std::nearbyint, which rounds halves to even under the default rounding
 * mode. Histogram limits pass through cleanLimit, so a limit computed as lower + i × width
 * compares equal to the same number read from text. ChooseHistogramClasses picks the width and
 * limits, and classOf and CountHistogram then place values against those same cleaned limits.
 */
#include "charts/VariableChart.h"

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

// Halves to the even neighbour.
double variableChartRoundEven(double v) { return std::nearbyint(v); }

// The decimal exponent of the class rule: divisions by ten that bring |r| to at most 1,
// or minus the multiplications that bring it to at least 1.
int decimalExponent(double r) {
  // Worked examples: r = 250 gives 25, 2.5, 0.25, so e = 3; r = 0.04 gives 0.4, 4, so e = -2; r =
  // 1 enters neither loop, so e = 0. Zero returns 1.
  double a = std::fabs(r);
  if (a == 0) return 1;
  int e = 0;
  if (a > 1) {
    while (a > 1) {
      a /= 10;
      ++e;
    }
  } else {
    while (a < 1) {
      a *= 10;
      --e;
    }
  }
  return e;
}

// trunc of a quotient that floating noise put just below a whole number.
double truncQuotient(double x, double w) {
  // Example: 0.3 / 0.1 is 2.9999999999999996 in doubles. It is snapped to 3, where a plain trunc
  // would give 2.
  double q = x / w;
  const double r = std::nearbyint(q);
  if (std::fabs(q - r) < 1e-9 * std::max(1.0, std::fabs(q))) q = r;
  return std::trunc(q);
}

// A limit written with 12 significant digits, so that a limit such as 0.9 + 0.3 is the
// same double as the value text "1.2".
double cleanLimit(double x, double scale) {
  // Zero and non-finite values come back unchanged, and scale must be positive for log10. Example:
  // scale 250 gives ceil(2.4) = 3, so x is rounded to 9 decimals. Scale 1e15 gives digits = -3, so
  // x is rounded to thousands.
  if (x == 0 || !std::isfinite(x)) return x;
  const int digits = 12 - int(std::ceil(std::log10(scale)));
  const double p = std::pow(10.0, std::abs(digits));
  return digits >= 0 ? std::nearbyint(x * p) / p : std::nearbyint(x / p) * p;
}

// l starts at the multiple of w at or below l / w and steps down until it is at or below l0. u
// starts one multiple above trunc(u / w) and steps up until it is at least u0. Example with w = 2:
// l0 = -3 gives k = -1, so -2, then -4; u0 = 47 gives k = 24, so 48.
void placeLimits(double l0, double u0, double w, double& l, double& u) {
  const double scale = std::max({std::fabs(l0), std::fabs(u0), w});
  double k = truncQuotient(l, w);
  l = cleanLimit(k * w, scale);
  while (l > l0) l = cleanLimit(--k * w, scale);
  k = truncQuotient(u, w) + 1;
  u = cleanLimit(k * w, scale);
  while (u < u0) u = cleanLimit(++k * w, scale);
}

}  // namespace

// Bars depend only on the number of values, whatever the type. The histogram needs a numeric or
// date variable without value codes.
VariableChartKinds OfferedVariableCharts(bool numeric, bool date, bool coded, int valueCount) {
  VariableChartKinds k;
  k.histogram = (numeric || date) && !coded;
  k.bars = valueCount <= kMaxBarChartValues;
  return k;
}

// Worked examples: m = 23 gives a maximum of round(25.3) = 25 and an increment of round(2.53) = 3.
// m = 3 gives a maximum of 3.5 and an increment of 0.5.
BarAxis VariableBarAxis(double m) {
  BarAxis a;
  if (m > 10)
    a.maximum = variableChartRoundEven(1.1 * m);
  else if (m > 4)
    a.maximum = m + 1;
  else
    a.maximum = m + 0.5;
  if (m < 2)
    a.increment = 0.2;
  else if (m < 5)
    a.increment = 0.5;
  else
    a.increment = variableChartRoundEven(1.1 * m / 10);
  return a;
}

QString VariableAxisFormat(double increment, bool percent) {
  QString f = increment < 1 ? QStringLiteral("#,##0.0") : QStringLiteral("#,##0.#");
  if (percent) f += QLatin1Char('%');
  return f;
}

double PercentOfValid(double count, int valid) { return valid > 0 ? count / valid * 100 : 0; }

// Worked examples with a minimum of 0: a maximum of 3 gives d = 0.3 and returns 0.3; 120 gives 12;
// 800 gives d = 80 and returns round(8) × 10 = 80.
double BoxAxisIncrement(double minimum, double maximum) {
  const double d = (maximum - minimum) / 10;
  if (d < 5) return variableChartRoundEven(10 * d) / 10;
  if (d < 50) return variableChartRoundEven(d);
  if (d < 500) return variableChartRoundEven(d / 10) * 10;
  return variableChartRoundEven(d / 100) * 100;
}

int HistogramClasses::count() const {
  if (!valid()) return 0;
  // Rounding rather than truncating keeps a quotient such as 19.9999999 at 20 classes.
  return int(variableChartRoundEven((upper - lower) / width));
}

double HistogramClasses::limit(int i) const {
  // The 1e-300 floor keeps the scale positive, so log10 in cleanLimit stays finite when lower,
  // upper and width are all zero.
  const double scale = std::max({std::fabs(lower), std::fabs(upper), width, 1e-300});
  return cleanLimit(lower + i * width, scale);
}

// The floor quotient is only a first guess, clamped to [-1, n]. The two walks correct it against
// the cleaned limits. A value equal to a limit belongs to the class that starts there, and a value
// at or above upper returns -1.
int HistogramClasses::classOf(double v) const {
  const int n = count();
  if (n <= 0 || !std::isfinite(v)) return -1;
  double q = std::floor((v - lower) / width);
  int i = q < -1 ? -1 : q > n ? n : int(q);
  while (i + 1 <= n && v >= limit(i + 1)) ++i;
  while (i >= 0 && v < limit(i)) --i;
  return i >= 0 && i < n ? i : -1;
}

HistogramClasses ChooseHistogramClasses(double smallest, double largest, int k) {
  double l = smallest, u = largest;
  if (l == u) {
    l -= 1;
    u += 1;
  }
  const double l0 = l, u0 = u;
  const double r = (u - l) / k;
  const int e = decimalExponent(r);
  double w;
  if (r > 1) {
    const double unit = std::pow(10.0, e - 1);
    w = variableChartRoundEven(r / unit) * unit;
  } else {
    const double scale = std::pow(10.0, -e);
    w = variableChartRoundEven(r * scale) / scale;
  }
  placeLimits(l0, u0, w, l, u);
  // If the limits give more than three classes beyond k, the width grows and the limits are placed
  // again. For e = 1 it grows by 0.5; for e = -2 by 0.005.
  if ((u - l) / w - k > 3) {
    w += e - 1 < 0 ? 5 * std::pow(10.0, e - 1) : 5 * std::pow(10.0, e - 2);
    placeLimits(l0, u0, w, l, u);
  }
  const double scale = std::max({std::fabs(l), std::fabs(u), w});
  HistogramClasses c;
  c.width = cleanLimit(w, scale);
  c.lower = cleanLimit(l, scale);
  c.upper = cleanLimit(u, scale);
  return c;
}

// Values that are non-finite, outside the limits, or fall where there are no classes at all add
// their cases to leftOut.
HistogramCounts CountHistogram(const HistogramClasses& classes, const std::vector<ValueCount>& v) {
  HistogramCounts h;
  const int n = std::max(0, classes.count());
  h.counts.assign(size_t(n), 0.0);
  // The limits once; each value is placed by its quotient, then checked against them.
  std::vector<double> limits(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) limits[size_t(i)] = classes.limit(i);
  for (const ValueCount& x : v) {
    int i = -1;
    if (n > 0 && std::isfinite(x.value)) {
      const double q = std::floor((x.value - classes.lower) / classes.width);
      i = q < -1 ? -1 : q > n ? n : int(q);
      while (i + 1 <= n && x.value >= limits[size_t(i + 1)]) ++i;
      while (i >= 0 && x.value < limits[size_t(i)]) --i;
    }
    if (i < 0 || i >= n)
      h.leftOut += x.cases;
    else
      h.counts[size_t(i)] += x.cases;
  }
  return h;
}

// Gives one entry per class. The final upper limit never gets a label.
QStringList HistogramLabels(const HistogramClasses& classes,
                            const std::function<QString(double)>& write) {
  QStringList labels;
  for (int i = 0; i < classes.count(); ++i)
    labels << (i % 2 == 0 ? write(classes.limit(i)) : QString());
  return labels;
}

// Entries with no positive case count or a non-finite value are dropped; if none remain, every
// statistic stays 0.
BoxStatistics ComputeBoxStatistics(std::vector<ValueCount> values) {
  BoxStatistics b;
  values.erase(
      std::remove_if(values.begin(), values.end(),
                     [](const ValueCount& v) { return v.cases <= 0 || !std::isfinite(v.value); }),
      values.end());
  if (values.empty()) return b;
  std::sort(values.begin(), values.end(),
            [](const ValueCount& a, const ValueCount& c) { return a.value < c.value; });
  // Equal values merged in place; cumulative counts give the value at a 1-based position.
  size_t kept = 0;
  for (size_t i = 1; i < values.size(); ++i) {
    if (values[i].value == values[kept].value)
      values[kept].cases += values[i].cases;
    else
      values[++kept] = values[i];
  }
  values.resize(kept + 1);
  const std::vector<ValueCount>& merged = values;
  double n = 0;
  for (const ValueCount& v : merged) n += v.cases;
  b.n = n;
  // The values at the 1-based positions around the three quartiles, found in one walk.
  const double wanted[] = {(n + 1) / 4, (n + 1) / 2, 3 * (n + 1) / 4};
  std::vector<double> sortedPositions;
  for (double p : wanted) {
    // Both neighbours of each wanted position are needed for interpolation.
    sortedPositions.push_back(std::floor(p));
    sortedPositions.push_back(std::floor(p) + 1);
  }
  std::sort(sortedPositions.begin(), sortedPositions.end());
  // Positions past n default to the largest value.
  std::vector<double> valueAt(sortedPositions.size(), merged.back().value);
  {
    double running = 0;
    size_t k = 0;
    for (const ValueCount& v : merged) {
      running += v.cases;
      while (k < sortedPositions.size() && sortedPositions[k] <= running) valueAt[k++] = v.value;
      if (k == sortedPositions.size()) break;
    }
  }
  // Only positions that are in the list are queried, so lower_bound lands exactly on them.
  auto at = [&](double position) {
    const auto it = std::lower_bound(sortedPositions.begin(), sortedPositions.end(), position);
    return valueAt[size_t(it - sortedPositions.begin())];
  };
  // Worked example with the values 1, 2, 3, 4 (n = 4): p = 1.25 interpolates between 1 and 2 to
  // give 1.25, the median at 2.5 gives 2.5, and p = 3.75 gives 3.75.
  auto quantile = [&](double p) {
    if (p <= 1) return merged.front().value;
    if (p >= n) return merged.back().value;
    const double lo = std::floor(p);
    const double a = at(lo), c = at(lo + 1);
    return a + (p - lo) * (c - a);
  };
  b.lowerQuartile = quantile((n + 1) / 4);
  b.median = quantile((n + 1) / 2);
  b.upperQuartile = quantile(3 * (n + 1) / 4);
  const double iqr = b.upperQuartile - b.lowerQuartile;
  const double innerLow = b.lowerQuartile - 1.5 * iqr, innerHigh = b.upperQuartile + 1.5 * iqr;
  const double outerLow = b.lowerQuartile - 3 * iqr, outerHigh = b.upperQuartile + 3 * iqr;
  b.lowerWhisker = b.lowerQuartile;
  b.upperWhisker = b.upperQuartile;
  bool lowerSet = false;
  // The lower whisker is the smallest value at or above the inner low fence, but never above the
  // lower quartile. The upper whisker is the last value at or below the inner high fence, but
  // never below the upper quartile.
  for (const ValueCount& v : merged) {
    if (v.value >= innerLow && !lowerSet) {
      b.lowerWhisker = std::min(v.value, b.lowerQuartile);
      lowerSet = true;
    }
    if (v.value <= innerHigh) b.upperWhisker = std::max(v.value, b.upperQuartile);
    if (v.value < outerLow || v.value > outerHigh)
      b.extreme.push_back(v);
    else if (v.value < innerLow || v.value > innerHigh)
      b.mild.push_back(v);
  }
  return b;
}

}  // namespace vx
