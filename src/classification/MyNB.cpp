/*
 * Naive Bayes over feature counts, scored in log10. Each class has a ClassStat, kept parallel to
 * Classes, that holds summed feature counts, totals, the example count and per-fold sums.
 * AddExample only adds to these and marks the class dirty. Classify and ClassifyHoldOut rebuild
 * the smoothed log-probabilities lazily from the counts of active features and add the class
 * prior; chooseBest then picks the top score and turns the scores into probabilities. The
 * active-feature count is cached in activeCount_, which is reset whenever activity changes.
 * SaveToStrings and LoadFromStrings write and read the counts as two lines per class.
 */
#include "classification/MyNB.h"

#include <cmath>
#include <stdexcept>

#include "classification/ClassifierText.h"
#include "services/Messages.h"

namespace vx {

namespace {

// log10 of a positive finite ratio; false when the ratio cannot be taken.
bool logRatio(double num, double den, double& out) {
  // On failure out is left as it was, so a log-probability that cannot be taken keeps its previous
  // value.
  const double r = num / den;
  if (!(r > 0) || !std::isfinite(r)) return false;
  out = std::log10(r);
  return true;
}

}  // namespace

TMyNaiveBayes::TMyNaiveBayes(int n) { Reset(n); }

void TMyNaiveBayes::Clear() {
  Classes.clear();
  Stats.clear();
  FeatureCount = 0;
  TotalExamples = 0;
  NumberOfFolds = 0;
  ActiveFeatures.clear();
  activeCount_ = -1;
}

void TMyNaiveBayes::Reset(int n) {
  const int folds = NumberOfFolds;
  Clear();
  // The owner sets the folds before learning; a reset keeps them for the next pass.
  NumberOfFolds = folds;
  FeatureCount = std::max(0, n);
  ActiveFeatures.assign(static_cast<std::size_t>(FeatureCount), true);
  activeCount_ = -1;
}

void TMyNaiveBayes::SetActive(int feature, bool flag) {
  if (feature < 0 || feature >= FeatureCount) return;
  ActiveFeatures[static_cast<std::size_t>(feature)] = flag;
  activeCount_ = -1;
  // Every cached log-probability depends on which features are active, so all classes must be
  // recomputed.
  for (ClassStat& c : Stats) c.Dirty = c.HoldOutDirty = true;
}

bool TMyNaiveBayes::IsActive(int feature) const {
  return feature >= 0 && feature < FeatureCount &&
         ActiveFeatures[static_cast<std::size_t>(feature)];
}

int TMyNaiveBayes::activeCount() const {
  if (activeCount_ < 0) {
    int v = 0;
    // The count is computed once and cached until SetActive, Clear or Reset sets activeCount_ back
    // to -1.
    for (bool a : ActiveFeatures) v += a ? 1 : 0;
    activeCount_ = v;
  }
  return activeCount_;
}

void TMyNaiveBayes::checkValues(std::span<const double> values) const {
  if (values.size() < static_cast<std::size_t>(FeatureCount))
    throw std::out_of_range("naive Bayes: vector shorter than the number of features");
}

ClassStat TMyNaiveBayes::newStat() const {
  ClassStat c;
  c.Features.assign(static_cast<std::size_t>(FeatureCount), StatRec{});
  // Fold 0 means no fold, so the arrays start at 1; folds above NumberOfFolds get their array when
  // AddExample first sees them.
  for (int p = 1; p <= std::min(NumberOfFolds, ClassStat::MaxFolds); ++p)
    c.FoldCounts[static_cast<std::size_t>(p)].assign(static_cast<std::size_t>(FeatureCount), 0.0);
  return c;
}

void TMyNaiveBayes::AddExample(const QString& className, std::span<const double> values, int fold) {
  checkValues(values);
  if (fold < 0 || fold > ClassStat::MaxFolds)
    throw std::out_of_range("naive Bayes: fold outside 0..20");
  bool added = false;
  // Stats is inserted at the position Classes gives, which keeps it parallel to Classes.
  const int pos = Classes.insert(className, &added);
  if (added) Stats.insert(Stats.begin() + pos, newStat());
  ClassStat& c = Stat(pos);
  c.Dirty = c.HoldOutDirty = true;
  auto& foldArray = c.FoldCounts[static_cast<std::size_t>(fold)];
  if (fold > 0 && foldArray.empty()) {
    foldArray.assign(static_cast<std::size_t>(FeatureCount), 0.0);
    c.FoldTotals[static_cast<std::size_t>(fold)] = 0;
  }
  for (int j = 0; j < FeatureCount; ++j) {
    const double x = values[static_cast<std::size_t>(j)];
    // Only positive values count. Inactive features are counted too, since activity is applied
    // when the log-probabilities are rebuilt.
    if (!(x > 0)) continue;
    c.Features[static_cast<std::size_t>(j)].Count += x;
    c.Total += x;
    if (fold > 0) {
      foldArray[static_cast<std::size_t>(j)] += x;
      c.FoldTotals[static_cast<std::size_t>(fold)] += x;
    }
  }
  ++c.Examples;
  ++TotalExamples;
}

void TMyNaiveBayes::recompute(ClassStat& c) const {
  const int v = activeCount();
  double total = 0;
  // Total is rebuilt over active features only, replacing the running sum kept by AddExample.
  for (int j = 0; j < FeatureCount; ++j)
    if (ActiveFeatures[static_cast<std::size_t>(j)])
      total += c.Features[static_cast<std::size_t>(j)].Count;
  c.Total = total;
  if (v > 0) {
    // Smoothed as (1/v + count) / (total + 1). Over the v active features the numerators add up to
    // total + 1, so the probabilities sum to 1. For example, v = 4, count 2 and total 10 give
    // 2.25/11 ≈ 0.2045, whose log10 is ≈ -0.689. With no active feature the old values stay.
    for (StatRec& f : c.Features) logRatio(1.0 / v + f.Count, total + 1, f.LogProb);
  }
  c.Dirty = false;
}

void TMyNaiveBayes::recomputeHoldOut(ClassStat& c) const {
  const int v = activeCount();
  double total = 0;
  for (int j = 0; j < FeatureCount; ++j)
    if (ActiveFeatures[static_cast<std::size_t>(j)])
      total += c.Features[static_cast<std::size_t>(j)].Count;
  c.ActiveTotal = total;
  for (int p = 1; p <= NumberOfFolds; ++p)
    c.FoldLogProb[static_cast<std::size_t>(p)].resize(static_cast<std::size_t>(FeatureCount), 0.0);
  if (v > 0) {
    for (StatRec& f : c.Features) logRatio(1.0 / v + f.Count, total + 1, f.LogProb);
    for (int p = 1; p <= NumberOfFolds; ++p) {
      const auto& sums = c.FoldCounts[static_cast<std::size_t>(p)];
      auto& logs = c.FoldLogProb[static_cast<std::size_t>(p)];
      double foldTotal = 0;
      if (!sums.empty()) {
        for (int j = 0; j < FeatureCount; ++j)
          if (ActiveFeatures[static_cast<std::size_t>(j)])
            foldTotal += sums[static_cast<std::size_t>(j)];
      }
      // Each fold's table describes the class as if that fold's examples had not been learned:
      // their sums come off both the counts and the total. A fold with no examples of this class
      // subtracts nothing.
      for (int j = 0; j < FeatureCount; ++j) {
        const double without = sums.empty() ? 0.0 : sums[static_cast<std::size_t>(j)];
        logRatio(1.0 / v + c.Features[static_cast<std::size_t>(j)].Count - without,
                 total - foldTotal + 1, logs[static_cast<std::size_t>(j)]);
      }
    }
  }
  // A plain classification recomputes its own log-probabilities from the same totals.
  c.HoldOutDirty = false;
}

double TMyNaiveBayes::logPrior(const ClassStat& c) const {
  // With UniformPrior every class gets log10(1/classes), which is -0.301 for two classes;
  // otherwise each class gets its share of all learned examples.
  if (UniformPrior) return std::log10(1.0 / ClassCount());
  return std::log10(static_cast<double>(c.Examples) / TotalExamples);
}

QString TMyNaiveBayes::chooseBest() {
  // A class is chosen only when its score is above -100000, and the first of equal scores wins.
  // When no class is chosen the probabilities are left unchanged and the result is empty.
  double best = -100000;
  int chosen = -1;
  for (int i = 0; i < ClassCount(); ++i) {
    if (Stat(i).Score > best) {
      best = Stat(i).Score;
      chosen = i;
    }
  }
  if (chosen < 0) return {};
  long double sum = 0;
  for (ClassStat& c : Stats) {
    // Scaling by the best score keeps the powers from underflowing, and the extra -1 cancels out
    // in the normalisation: scores -10 and -11 give 0.1 and 0.01, which become 0.909 and 0.091.
    c.Probability = std::pow(10.0L, static_cast<long double>(c.Score) - best - 1);
    sum += c.Probability;
  }
  for (ClassStat& c : Stats) c.Probability /= sum;
  return Classes.at(chosen);
}

void TMyNaiveBayes::activeValues(std::span<const double> values) {
  checkValues(values);
  // nonzero_ keeps the (feature, value) pairs of positive active features, and the scoring loops
  // read only these.
  nonzero_.clear();
  for (int j = 0; j < FeatureCount; ++j) {
    const double x = values[static_cast<std::size_t>(j)];
    if (x > 0 && ActiveFeatures[static_cast<std::size_t>(j)]) nonzero_.emplace_back(j, x);
  }
}

QString TMyNaiveBayes::Classify(std::span<const double> values) {
  activeValues(values);
  for (ClassStat& c : Stats) {
    if (c.Dirty) recompute(c);
    // Each score is the log prior plus the sum of value × log-probability; a feature seen twice
    // with log-probability -0.689 adds -1.378.
    double score = logPrior(c);
    for (const auto& [j, x] : nonzero_)
      score += x * c.Features[static_cast<std::size_t>(j)].LogProb;
    c.Score = score;
  }
  return chooseBest();
}

QString TMyNaiveBayes::ClassifyHoldOut(const QString& actual, std::span<const double> values,
                                       int fold) {
  if (fold < 0 || fold > NumberOfFolds)
    throw std::out_of_range("naive Bayes: fold above the number of folds");
  activeValues(values);
  // An actual class that is not in Classes gives -1, so no class gets the leave-one-out adjustment
  // below.
  const int actualPos = Classes.indexOf(actual);
  const int v = activeCount();
  for (int i = 0; i < ClassCount(); ++i) {
    ClassStat& c = Stat(i);
    if (c.HoldOutDirty) recomputeHoldOut(c);
    double score = logPrior(c);
    // fold > 0 uses the precomputed table of the case's fold, while fold 0 removes only this case,
    // and only from its own class.
    if (fold > 0) {
      const auto& logs = c.FoldLogProb[static_cast<std::size_t>(fold)];
      for (const auto& [j, x] : nonzero_) score += x * logs[static_cast<std::size_t>(j)];
    } else if (i == actualPos) {
      double s = 0;
      for (const auto& [j, x] : nonzero_) s += x;
      // The case's own values come off the class counts, and their sum comes off ActiveTotal. With
      // v = 4, count 5, x = 2, ActiveTotal 20 and s = 6 this gives (0.25 + 3) / 15 ≈ 0.217. The
      // prior is not adjusted.
      for (const auto& [j, x] : nonzero_) {
        double lp = c.Features[static_cast<std::size_t>(j)].LogProb;
        if (v > 0)
          logRatio(1.0 / v + c.Features[static_cast<std::size_t>(j)].Count - x,
                   c.ActiveTotal - s + 1, lp);
        score += x * lp;
      }
    } else {
      for (const auto& [j, x] : nonzero_)
        score += x * c.Features[static_cast<std::size_t>(j)].LogProb;
    }
    c.Score = score;
  }
  // The plain log-probabilities were taken from the active totals too.
  for (ClassStat& c : Stats) {
    c.Total = c.ActiveTotal;
    c.Dirty = false;
  }
  return chooseBest();
}

void TMyNaiveBayes::SaveToStrings(QStringList& list, QChar decimal) const {
  list.clear();
  list << QStringLiteral("[Naive bayes]");
  for (int i = 0; i < ClassCount(); ++i) {
    const ClassStat& c = Stat(i);
    // Each class takes two lines: "class TAB examples TAB label", then one line with a tab before
    // each active feature's count, so the counts start at field 1.
    list << Classes.at(i) + QLatin1Char('\t') + QString::number(c.Examples) + QLatin1Char('\t') +
                c.Label;
    QString counts;
    // Inactive features are skipped, so a reloaded classifier needs a FeatureCount equal to the
    // number of features active here.
    for (int j = 0; j < FeatureCount; ++j)
      if (ActiveFeatures[static_cast<std::size_t>(j)])
        counts += QLatin1Char('\t') +
                  ModelNumberText(c.Features[static_cast<std::size_t>(j)].Count, decimal);
    list << counts;
  }
}

void TMyNaiveBayes::LoadFromStrings(const QStringList& lines) {
  // FeatureCount is not read from the lines, so the caller must set it with Reset first.
  const int n = FeatureCount;
  Classes.clear();
  Stats.clear();
  TotalExamples = 0;
  QStringList faults;
  // Lines are read in pairs, and an unpaired last line is ignored.
  for (qsizetype p = 0; p + 1 < lines.size(); p += 2) {
    const QString& head = lines[p];
    bool ok = false;
    const int examples = TabField(head, 2).trimmed().toInt(&ok);
    // The message gives the head line's number, counted from 1.
    if (!ok)
      throw std::runtime_error(QStringLiteral("Naive bayes: unreadable class count in line %1")
                                   .arg(p + 1)
                                   .toStdString());
    TotalExamples += examples;
    ClassStat c = newStat();
    c.Examples = examples;
    c.Label = TabField(head, 3);
    const QStringList fields = lines[p + 1].split(QLatin1Char('\t'));
    // Field 0 is the empty text before the first tab. A missing count is skipped and reported by
    // its class and feature numbers.
    for (int i = 1; i <= n; ++i) {
      if (i >= fields.size()) {
        faults << QStringLiteral("%1 %2").arg(p / 2 + 1).arg(i);
        continue;
      }
      QString f = fields[i];
      if (f.startsWith(QLatin1Char('"')) && f.endsWith(QLatin1Char('"')) && f.size() >= 2)
        f = f.mid(1, f.size() - 2);
      c.Features[static_cast<std::size_t>(i - 1)].Count = ReadModelNumber(f);
    }
    // A loaded classifier names its classes by their labels.
    bool added = false;
    const int pos = Classes.insert(c.Label, &added);
    // When a label repeats, the first entry is kept and the later one is dropped.
    if (added) Stats.insert(Stats.begin() + pos, std::move(c));
  }
  // Missing counts are shown in one message after all classes are read, and loading goes on
  // without them.
  if (!faults.isEmpty()) ShowMessageText(faults.join(QLatin1Char('\n')));
}

}  // namespace vx
