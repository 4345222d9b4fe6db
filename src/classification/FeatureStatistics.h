// How strongly each feature (a category or word of the last run) separates the
// classes of the variable to predict, the chart of its distribution, and the
// weights that learning multiplies the feature values by.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

// The "Base statistic" of the features page.
enum class BaseStatistic { Occurrence = 0, Frequency = 1, PctOfWords = 2 };

// The no-break space that delimits class labels in the predicted-class text.
inline constexpr QChar kLabelMark = QChar(0x00A0);

// Everything the statistics read: the included items with their totals, the
// classes with their sizes, and the size of the last run.
struct FeatureClassData {
  QStringList Features;            // included items, in list order
  std::vector<double> F1;          // total frequency of each feature
  std::vector<double> F2;          // cases containing each feature
  QStringList ClassLabels;         // display label of each class, class order
  QStringList ClassValues;         // the class values themselves, class order
  std::vector<double> ClassCases;  // n_c
  std::vector<double> ClassWords;  // W_c
  double N = 0;                    // cases of the last run
  double W = 0;                    // words of the last run
  int featureCount() const { return static_cast<int>(Features.size()); }
  int classCount() const { return static_cast<int>(ClassLabels.size()); }
};

// Row f = feature, column c = class: cases of the class containing the feature
// (occurrence) or its frequency in them (frequency, share of words).
struct FeatureClassMatrix {
  int Rows = 0;
  int Cols = 0;
  std::vector<float> Cells;
  void resize(int rows, int cols) {
    Rows = rows;
    Cols = cols;
    Cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0f);
  }
  // An unreadable cell counts as 0.
  double at(int f, int c) const {
    if (f < 0 || c < 0 || f >= Rows || c >= Cols) return 0;
    const float v = Cells[static_cast<std::size_t>(f) * static_cast<std::size_t>(Cols) +
                          static_cast<std::size_t>(c)];
    return v == v ? v : 0.0;
  }
  float& cell(int f, int c) {
    return Cells[static_cast<std::size_t>(f) * static_cast<std::size_t>(Cols) +
                 static_cast<std::size_t>(c)];
  }
};

struct FeatureStatisticsRecord {
  double GlobalChi2 = 0;
  double GlobalP = 1;
  double MaxChi2 = 0;
  double MaxP = 1;
  double Biserial = 0;
  QString ClassValuesText;  // one integer per class, each followed by a TAB
  QString PredictText;      // the class or classes the feature points to
};

// The statistics of feature `f` under `mode`; `posOnly` reports the best class
// even where the worst class is the stronger association.
FeatureStatisticsRecord FindStat(const FeatureClassData& data, const FeatureClassMatrix& matrix,
                                 int f, BaseStatistic mode, bool posOnly);

struct FeatureChartBar {
  QString Label;
  double Value = 0;
  bool Predicted = false;  // the label occurs in the feature's predicted-class text
};

struct FeatureChart {
  QString Title;
  QString ValueFormat;
  std::vector<FeatureChartBar> Bars;
};

// The bars of feature `f`: the class values in class order when `sortOnValues`,
// else ascending by value.
FeatureChart FindFreq(const FeatureClassData& data, const FeatureClassMatrix& matrix, int f,
                      BaseStatistic mode, const QString& predictText, bool sortOnValues);

// The weighting choice of the Learn & Test page ("None", "x IDF", "Chi-square", "Max-chi2").
enum class FeatureWeighting { None = 0, Idf = 1, ChiSquare = 2, MaxChi2 = 3 };

// log10(N / F2) + 1e-6 for every feature.
std::vector<float> InverseDocumentFrequencies(const FeatureClassData& data);

}  // namespace vx
