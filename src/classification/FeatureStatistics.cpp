/*
 * Computes, for one feature at a time, chi-square statistics of its counts across the classes
 * under one of three base statistics, the class or classes it predicts, and the per-class chart
 * values, plus inverse document frequencies for weighting. FindStat and FindFreq read the same
 * FeatureClassData totals and the matrix cell for each feature and class. Predicted labels are
 * wrapped in kLabelMark, with ties joined by "&", so callers can look for a class by substring
 * search.
 */
#include "classification/FeatureStatistics.h"

#include <algorithm>
#include <cmath>

#include "services/Probability.h"
#include "services/SystemServices.h"

namespace vx {

namespace {

QString wholeNumber(double v) {
  // Non-finite values, such as a rate over a class with no cases, print as "0".
  if (!std::isfinite(v)) return QStringLiteral("0");
  return QString::number(std::llround(v));
}

// Adds (observed - expected)^2 / expected; a term that cannot be computed adds nothing.
void addTerm(double& sum, double observed, double expected) {
  // An expected count of zero gives an infinite or NaN term, which is dropped instead of spoiling
  // the sum.
  const double t = (observed - expected) * (observed - expected) / expected;
  if (std::isfinite(t)) sum += t;
}

double upperTail(double df, double chi2) {
  const double p = ChiSquareProbability(df, chi2);
  return std::isfinite(p) ? p : 0.0;
}

QString tieMark(const QString& label) {
  return QString(kLabelMark) + QLatin1Char('&') + kLabelMark + label + kLabelMark;
}

}  // namespace

FeatureStatisticsRecord FindStat(const FeatureClassData& data, const FeatureClassMatrix& matrix,
                                 int f, BaseStatistic mode, bool posOnly) {
  FeatureStatisticsRecord r;
  const int k = data.classCount();
  // A feature out of range or data without classes returns the default record.
  if (f < 0 || f >= data.featureCount() || k == 0) return r;
  const double f1 = data.F1[static_cast<std::size_t>(f)];
  const double f2 = data.F2[static_cast<std::size_t>(f)];
  const double n = data.N;
  std::vector<double> v(static_cast<std::size_t>(k)), nc(static_cast<std::size_t>(k)),
      wc(static_cast<std::size_t>(k));
  for (int c = 0; c < k; ++c) {
    v[static_cast<std::size_t>(c)] = matrix.at(f, c);
    // Case counts are rounded to whole cases before being used as expected-count bases.
    nc[static_cast<std::size_t>(c)] = std::round(data.ClassCases[static_cast<std::size_t>(c)]);
    wc[static_cast<std::size_t>(c)] = data.ClassWords[static_cast<std::size_t>(c)];
  }

  double sum = 0;
  for (std::size_t c = 0; c < static_cast<std::size_t>(k); ++c) {
    switch (mode) {
      case BaseStatistic::Occurrence: {
        // Example: 20 of 200 class cases, N = 1000, F2 = 50. The shown rate is 100 per 1000 cases;
        // the present cell adds (20 - 10)² / 10 = 10 and the absent cell adds (180 - 190)² / 190,
        // about 0.53.
        r.ClassValuesText += wholeNumber(v[c] / nc[c] * 1000) + QLatin1Char('\t');
        addTerm(sum, v[c], nc[c] / n * f2);
        addTerm(sum, nc[c] - v[c], nc[c] / n * (n - f2));
        break;
      }
      case BaseStatistic::Frequency:
        // Frequency and rate of words use a single cell per class, with the expected count set by
        // the class's share of cases or words.
        r.ClassValuesText += wholeNumber(v[c] / nc[c]) + QLatin1Char('\t');
        addTerm(sum, v[c], nc[c] / n * f1);
        break;
      case BaseStatistic::PctOfWords:
        r.ClassValuesText += wholeNumber(v[c] / wc[c] * 1000) + QLatin1Char('\t');
        addTerm(sum, v[c], wc[c] / data.W * f1);
        break;
    }
  }
  r.GlobalChi2 = sum;
  // Degrees of freedom are the class count minus one; a zero sum is given P = 1 directly.
  r.GlobalP = sum == 0 ? 1.0 : upperTail(k - 1, sum);

  const auto label = [&](int c) { return data.ClassLabels[c]; };
  if (mode == BaseStatistic::Occurrence) {
    std::vector<double> rate(static_cast<std::size_t>(k));
    for (std::size_t c = 0; c < rate.size(); ++c) rate[c] = v[c] / nc[c] * 100;
    int best = 0, worst = 0;
    // A new best or worst resets its tie list, and each class equal to it appends "&" and its
    // label between marks.
    QString bestTie = QString(kLabelMark), worstTie;
    for (int c = 1; c < k; ++c) {
      const double rc = rate[static_cast<std::size_t>(c)];
      if (rc > rate[static_cast<std::size_t>(best)]) {
        best = c;
        bestTie = QString(kLabelMark);
      } else if (rc == rate[static_cast<std::size_t>(best)]) {
        bestTie += tieMark(label(c));
      }
      if (rc < rate[static_cast<std::size_t>(worst)]) {
        worst = c;
        worstTie.clear();
      } else if (rc == rate[static_cast<std::size_t>(worst)]) {
        worstTie += tieMark(label(c));
      }
    }
    // 2×2 table for one class: a = class cases with the feature, b = class cases without, cc =
    // other cases with it, d = the rest. A non-finite result counts as 0.
    const auto table = [&](int c, double& a) {
      a = std::round(v[static_cast<std::size_t>(c)]);
      const double b = std::round(nc[static_cast<std::size_t>(c)] - a);
      const double cc = std::round(f2 - a);
      const double d = n - a - b - cc;
      const double chi = ChiSquare2x2(a, b, cc, d);
      return std::isfinite(chi) ? chi : 0.0;
    };
    double aBest = 0, aWorst = 0;
    const double chiBest = table(best, aBest);
    const double chiWorst = table(worst, aWorst);
    const double diff = chiBest - chiWorst;
    // The feature predicts its best class unless the worst class's table is clearly stronger;
    // near-equal values favour the best when its count is no smaller, and posOnly always forces
    // the best.
    const bool positive = diff > 1e-6 || (std::fabs(diff) < 1e-6 && aWorst <= aBest) || posOnly;
    if (positive) {
      r.MaxChi2 = chiBest;
      r.PredictText = QString(kLabelMark) + label(best) + bestTie;
    } else {
      r.MaxChi2 = chiWorst;
      // A negative prediction starts with a space and ends with " -", so it never contains the
      // mark-wrapped label of a positive one.
      r.PredictText = QLatin1Char(' ') + label(worst) + worstTie + QStringLiteral(" -");
    }
    r.MaxP = upperTail(1, r.MaxChi2);
  } else {
    const bool byWords = mode == BaseStatistic::PctOfWords;
    const auto rateOf = [&](std::size_t c) { return v[c] / (byWords ? wc[c] : nc[c]); };
    int best = 0;
    QString tie = QString(kLabelMark);
    for (int c = 1; c < k; ++c) {
      const double rc = rateOf(static_cast<std::size_t>(c));
      const double rb = rateOf(static_cast<std::size_t>(best));
      if (rc > rb) {
        best = c;
        tie = QString(kLabelMark);
      } else if (rc == rb) {
        tie += tieMark(label(c));
      }
    }
    r.PredictText = QString(kLabelMark) + label(best) + tie;
    const double vb = v[static_cast<std::size_t>(best)];
    // Two cells: the best class's count against its expected share of F1, and the remaining
    // occurrences against the rest of F1.
    const double e = nc[static_cast<std::size_t>(best)] / n * f1;
    double chi = 0;
    addTerm(chi, vb, e);
    addTerm(chi, f1 - vb, f1 - e);
    r.MaxChi2 = chi;
    // A two-cell table has one degree of freedom, whatever the number of classes.
    r.MaxP = upperTail(1, chi);
    // Biserial is only set here, to 1 when the best class has no occurrences; otherwise it keeps
    // its default.
    if (vb == 0) r.Biserial = 1;
  }
  return r;
}

FeatureChart FindFreq(const FeatureClassData& data, const FeatureClassMatrix& matrix, int f,
                      BaseStatistic mode, const QString& predictText, bool sortOnValues) {
  FeatureChart chart;
  if (f < 0 || f >= data.featureCount()) return chart;
  const QString name = data.Features[f];
  switch (mode) {
    case BaseStatistic::Occurrence:
      chart.Title = QStringLiteral("Percentage of cases with %1").arg(name);
      chart.ValueFormat = QStringLiteral("#,##0.0%");
      break;
    case BaseStatistic::Frequency:
      chart.Title = QStringLiteral("Average frequency of %1 per case").arg(name);
      chart.ValueFormat = QStringLiteral("#,##0.00");
      break;
    case BaseStatistic::PctOfWords:
      chart.Title = QStringLiteral("Rate of %1 per 1000 words").arg(name);
      chart.ValueFormat = QStringLiteral("#,##0.00");
      break;
  }
  struct Entry {
    QString text;
    double value;
    int cls;
  };
  std::vector<Entry> entries;
  for (int c = 0; c < data.classCount(); ++c) {
    const double v = matrix.at(f, c);
    double value = 0;
    if (mode == BaseStatistic::Occurrence)
      value = 100 * v / data.ClassCases[static_cast<std::size_t>(c)];
    else if (mode == BaseStatistic::Frequency)
      value = v / data.ClassCases[static_cast<std::size_t>(c)];
    else
      value = 1000 * v / data.ClassWords[static_cast<std::size_t>(c)];
    // The value is rounded to two decimals through the text, so the bar carries the rounded
    // number: 7.456 becomes "107.46" and a bar near 7.46.
    const QString text = QString::number(value + 100, 'f', 2);
    entries.push_back({text, text.toDouble(), c});
  }
  // Values offset by 100 line up as text, so the text order is the numeric one.
  if (!sortOnValues)
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.text < b.text; });
  for (const Entry& e : entries) {
    const QString label = data.ClassLabels[e.cls];
    // A bar is highlighted when its non-empty label appears anywhere in the Predict text, tie
    // labels included.
    chart.Bars.push_back({label, e.value - 100, !label.isEmpty() && predictText.contains(label)});
  }
  return chart;
}

std::vector<float> InverseDocumentFrequencies(const FeatureClassData& data) {
  std::vector<float> idf(static_cast<std::size_t>(data.featureCount()), 0.0f);
  for (std::size_t f = 0; f < idf.size(); ++f)
    idf[f] = static_cast<float>(std::log10(data.N / data.F2[f]) + 1e-6);
  return idf;
}

}  // namespace vx
