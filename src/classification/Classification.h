// The classification window without its widgets: the classification data of a
// run (feature-by-class matrix, features page, case list), learning, validation,
// measures and confusion matrix, and the prediction of a new text.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "classification/FeatureSelection.h"
#include "classification/MyKnn.h"
#include "classification/MyNB.h"

namespace vx {

class TIniFile;

// What classification reads of the last run, the data file and the text engine.
class ClassificationSource {
 public:
  virtual ~ClassificationSource() = default;
  // The included items of the run (the features) with their total frequency and cases.
  virtual QStringList features() = 0;
  virtual std::vector<double> featureFrequencies() = 0;
  virtual std::vector<double> featureCases() = 0;
  virtual double caseCount() = 0;  // cases of the run
  virtual double wordCount() = 0;  // words of the run
  // The cases of the run, ascending record number: record and weighted token count.
  virtual std::vector<std::pair<int, double>> runCases() = 0;
  struct ClassInfo {
    QString value;
    double cases = 0;
    double words = 0;
  };
  // The values of the variable over the run, in list order.
  virtual std::vector<ClassInfo> classes(const QString& variable) = 0;
  virtual QString valueLabel(const QString& variable, const QString& value) = 0;
  // Every case of the data file: record number and its value of the variable.
  virtual std::vector<std::pair<int, QString>> caseValues(const QString& variable) = 0;
  // Cases holding feature f: record number and frequency.
  virtual std::vector<std::pair<int, double>> featureHits(int f) = 0;
  // The features' frequencies in one case, and the case's word total.
  virtual std::vector<double> caseFrequencies(int record, double& wordTotal) = 0;
  // Categories of a new text with their counts, and its number of tokens.
  virtual std::vector<std::pair<QString, double>> categoriesOfText(const QString& text,
                                                                   double& tokens) = 0;
  // Description of a case for a nearest-neighbour example; empty without a template.
  virtual QString caseDescription(int record) { return {}; }
};

// The learning choices of the Learn & Test and Settings pages.
struct ClassificationOptions {
  enum Method { NaiveBayes = 0, NearestNeighbours = 1 };
  enum Values {
    CaseOccurrence = 0,
    KeywordFrequency = 1,
    PercentOfWords = 2,
    PercentOfKeywords = 3
  };
  enum Validation { LeaveOneOut = 0, Folds20 = 1, Folds10 = 2, Folds5 = 3, ExternalData = 4 };
  int Method = NaiveBayes;
  int LearnUsing = CaseOccurrence;
  int Weighting = 0;  // "None", "x IDF", "Chi-square", "Max-chi2"
  int Validation = LeaveOneOut;
  int Neighbours = 30;
  bool UniformPrior = true;
  bool BestOrdinal = false;
  int ClassifyWhat = 0;  // Apply page
  int PlotX = 0;         // History chart: the measure plotted and its "by:" item
  int PlotY = 0;
  QString BatchSamples;  // the experiment's feature counts; empty: the default for the run
  int BatchSelection = 1;
  bool BatchOptimize = true;
};

// The value of one feature of a case or a text: the share of the word or
// keyword total (x 10) for the two percentage kinds, log10(v + 1) for every kind
// but case occurrence (capped at 1), then the weight. Every path uses it.
double TransformValue(double v, int learnUsing, double wordTotal, double keywordTotal,
                      double weight);

// "1 2 3 " for small counts, else the multiples of a step below n, then n.
QString DefaultBatchSamples(int n);

struct ClassificationCase {
  int RecordNo = 0;
  QString ClassValue;
  double WordTotal = -1;
  double TokenCount = 0;
};

struct ClassificationResult {
  int Correct = 0;
  int Wrong = 0;
  int OrdinalErrorSum = 0;
  int ActiveFeatures = 0;
  ClassNameList ActualClasses;
  // "actual" TAB "predicted" -> cases, letter case ignored.
  std::map<QString, int, bool (*)(const QString&, const QString&)> ClassPairs{
      [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
      }};
  QStringList ErrorLines;
  // (K' + 1) x (K' + 1): [predicted][actual], the last row and column the totals.
  std::vector<std::vector<int>> Confusion;
  double Accuracy = 0;
  double OrdinalAccuracy = 0;
  bool OrdinalShown = false;
  std::vector<double> Precision;  // NaN where nothing was predicted as the class
  std::vector<double> Recall;
  double AveragePrecision = 0;
  double AverageRecall = 0;
  double F1 = 0;
  bool Stopped = false;  // the pass was stopped: no measures
  int tested() const { return Correct + Wrong; }
};

// The separate test file of "External data": a data table, its document
// variable and its class variable.
struct ExternalTestData {
  QString Table;  // full path of the ".dbf"
  QString TextVariable;
  QString ClassVariable;
  bool ready() const {
    return !Table.isEmpty() && !TextVariable.isEmpty() && !ClassVariable.isEmpty();
  }
};

// Fields of a test table: "Text:" takes string, memo, blob and wide-string fields,
// "Class:" every other field; the record id "R3C_N0" is never listed.
struct TestTableFields {
  QStringList Text;
  QStringList Class;
};
TestTableFields ListTestTableFields(const QString& tablePath);
// The table of a chosen test file: a project package is unpacked into the
// secondary folder `folder` (UnpackProject; members checked by the package layer)
// and its members renamed "HLDSplit.*";
// any other file is the table itself. Throws std::runtime_error naming the file.
// `baseName` names the renamed members.
QString PrepareTestDatabase(const QString& chosen, const QString& folder,
                            const QString& baseName = QStringLiteral("HLDSplit"));
// The document text of one record of the test file, for the error preview.
QString ExternalCaseText(const ExternalTestData& data, int record);

class ClassificationState {
 public:
  FeatureSelection Features;
  TKNN Knn;
  TMyNaiveBayes Nb;
  std::vector<ClassificationCase> CaseList;
  QString Variable;
  QStringList ClassValues;
  ClassificationOptions Options;
  ClassificationOptions Learned;  // the options of the last learning pass
  bool DataPrepared = false;
  bool NeedsLearning = true;
  unsigned SavedSeed = 0;
  int LearnCount = 0;  // learning passes since the data were prepared
  ClassificationResult Result;
  ExternalTestData External;
  // The passes report "Learning", "Testing" and a percentage (at most every 0.5 s, and 0
  // at their end); the receiver may let a Stop button set LearningStopped, which ends the
  // pass before its next case: learning then leaves NeedsLearning set, a validation pass
  // leaves Result without measures (Stopped). The external test does not look at it.
  std::function<void(const QString& text, double percent)> Progress;
  bool LearningStopped = false;

  // The classification data of the last run for `variable`.
  void PrepareData(ClassificationSource& source, const QString& variable);
  FeatureClassMatrix BuildFeatureClassMatrix(ClassificationSource& source, BaseStatistic base);
  void BuildCaseList(ClassificationSource& source);
  // The learning pass with the folds of `seed`.
  void LearnProcess(ClassificationSource& source, unsigned seed);
  // The validation pass over the cases with the folds of SavedSeed; with
  // "External data" the test on External instead.
  void TestModel(ClassificationSource& source);
  void TestExternal(ClassificationSource& source);
  // "Run": learns again when needed (k-fold always, with `newSeed`), then tests.
  void LearnBtnClick(ClassificationSource& source, unsigned newSeed);
  void ClearData();
  // Counts one tested case; true when the prediction is right.
  bool CountPrediction(const QString& actual, const QString& predicted);
  // Accuracy, ordinal accuracy, confusion matrix, precision, recall and F1 of Result.
  void ComputeMeasures();
  // The transformed vector of case `index` of CaseList, and of a new text, with the
  // value kind of the last learning and the current weighting.
  std::vector<double> CaseVector(ClassificationSource& source, int index);
  std::vector<double> TextVector(ClassificationSource& source, const QString& text) const;

  struct TextPrediction {
    QString Class;
    std::vector<double> Values;  // per class: probability (naive Bayes) or votes
  };
  TextPrediction ClassifyTheText(ClassificationSource& source, const QString& text);
  // Class names of the classifier of the current method, in its order.
  QStringList ClassifierClasses() const;
  QString LabelOf(const QString& value) const;
  // The weight a feature has in learning under the current weighting.
  double FeatureWeightOf(int f) const { return featureWeight(f, Options.Weighting); }
  // A fold number per case, one draw each: 0 for leave-one-out.
  static int DrawFold(std::mt19937& random, int validation);

  // Options in section "Verbolex" of a project's options file.
  void ReadOptions(const TIniFile& ini);
  void SaveOptions(TIniFile& ini) const;

 private:
  std::vector<double> caseVector(ClassificationSource& source, ClassificationCase& c,
                                 int learnUsing, int weighting) const;
  double featureWeight(int f, int weighting) const;
  ClassificationSource* source_ = nullptr;
  QStringList labels_;
};

}  // namespace vx
