// Multinomial naive Bayes over (weighted) count vectors, with per-fold sums so a
// case can be scored without its fold or without itself and no relearning.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <span>
#include <vector>

#include "classification/ClassList.h"

namespace vx {

struct StatRec {
  double Count = 0;    // sum of the class's values of the feature
  double LogProb = 0;  // log10 of the smoothed probability
};

struct ClassStat {
  static constexpr int MaxFolds = 20;
  // FoldCounts[p] (p = 1..20) holds the sums of fold p; empty until used.
  std::array<std::vector<double>, MaxFolds + 1> FoldCounts;
  std::array<double, MaxFolds + 1> FoldTotals{};
  QString Label;
  std::vector<StatRec> Features;
  double Total = 0;
  int Examples = 0;
  double Score = 0;
  long double Probability = 0;
  bool Dirty = true;
  // Hold-out log-probabilities without fold p: kept apart from the sums so that
  // a second validation still reads sums.
  std::array<std::vector<double>, MaxFolds + 1> FoldLogProb;
  double ActiveTotal = 0;
  bool HoldOutDirty = true;
};

class TMyNaiveBayes {
 public:
  explicit TMyNaiveBayes(int n = 0);

  void Reset(int n);
  void Clear();
  void SetActive(int feature, bool flag);
  bool IsActive(int feature) const;

  // Throws std::out_of_range for a fold outside 0..20 or a vector shorter than n.
  void AddExample(const QString& className, std::span<const double> values, int fold);
  // The best class, or empty; leaves Score and Probability in every class.
  QString Classify(std::span<const double> values);
  // Scored without the case's fold (fold > 0) or its own values (fold 0).
  // Throws std::out_of_range for a fold above NumberOfFolds.
  QString ClassifyHoldOut(const QString& actual, std::span<const double> values, int fold);

  // "[Naive bayes]" and two lines per class.
  void SaveToStrings(QStringList& list, QChar decimal = QChar()) const;
  // The lines after the header. Throws std::runtime_error for an unreadable
  // class count; unreadable feature fields are reported and left at 0.
  void LoadFromStrings(const QStringList& lines);

  int TotalExamples = 0;
  int FeatureCount = 0;
  int NumberOfFolds = 0;
  bool UniformPrior = false;
  std::vector<bool> ActiveFeatures;
  ClassNameList Classes;
  std::vector<ClassStat> Stats;  // parallel to Classes

  int ClassCount() const { return Classes.size(); }
  const ClassStat& Stat(int i) const { return Stats[static_cast<std::size_t>(i)]; }
  ClassStat& Stat(int i) { return Stats[static_cast<std::size_t>(i)]; }

 private:
  int activeCount() const;
  double logPrior(const ClassStat& c) const;
  void recompute(ClassStat& c) const;
  void recomputeHoldOut(ClassStat& c) const;
  QString chooseBest();
  void checkValues(std::span<const double> values) const;
  ClassStat newStat() const;
  // The active features of a vector with a value above 0.
  void activeValues(std::span<const double> values);
  std::vector<std::pair<int, double>> nonzero_;
  mutable int activeCount_ = -1;
};

}  // namespace vx
