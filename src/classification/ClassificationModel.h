// The published classification model: the model text written from the
// classification window (".vclass" plain text, ".vclas" encrypted archive), and
// TVXModel, which reads a model back and classifies new texts with it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "classification/MyKnn.h"
#include "classification/MyNB.h"

namespace vx {

class ClassificationState;

inline const QString kModelTextExtension = QStringLiteral(".vclass");
inline const QString kModelArchiveFileExtension = QStringLiteral(".vclas");

// What the model text takes from outside the classification window.
struct ClassifierModelInput {
  QStringList categorizationLines;  // the categorization description of the text processing
  QString methodText;               // "Naive Bayes" / "K-Nearest Neighbor"
  QString neighboursText;           // the neighbour count as shown
  // Class value and its value label (empty when it has none), class order.
  std::vector<std::pair<QString, QString>> classLabels;
  QString dataFile;  // the data table (its file name is stored, not its folder)
  QStringList documentVariables;
  QChar decimal;  // separator of the weights; null: the locale's
};

// Sections in order: the categorization description, [Classifier settings],
// then [Labels], [Attributes], [Naive bayes] or [Attributes], [Database],
// [Labels], [KNN INDEX], [INVERTED INDEX]. Throws std::runtime_error for two
// classes with the same label and for a non-numeric class without a label.
// The state's naive Bayes classes receive their labels.
QStringList ClassifierModelText(ClassificationState& state, const ClassifierModelInput& input);
// Writes `<base>.vclass` (UTF-8 with BOM, CR LF) and `<base>.vclas` (the archive);
// `base` is the chosen file without its extension. Throws std::runtime_error.
void WriteClassifierModel(const QStringList& lines, const QString& base, const QString& versionText,
                          const QString& workFolder);

// Field n (1-based) of a header line, or "" past its end.
QString ModelHeaderField(const QString& line, int n);
// The lines of a section: `exact` the first line equal to `header`, else the
// first line containing it; up to the next line beginning with "[".
QStringList ModelSection(const QStringList& lines, const QString& header, bool exact);

class ModelLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ModelRuleInfo {
  QString Name;
  QString TargetItem;
  int NbConditions = 0;
  bool MatchAll = false;
};

class TVXModel {
 public:
  struct Settings {
    bool isPreprocessing = false;
    bool IsExclusionActive = true;
    bool isLemmatization = false;
    bool isStemming = false;
    bool isOverlap = false;
    bool InBraces = false;
    bool InBracket = false;
    bool IgnoreBracket = false;
    bool CaseSensitive = false;
    bool ProcessNumeric = false;
    double TotalCases = 0, TotalWords = 0, TotalProcessed = 0;
    QString ValidChars1, ValidChars2, ModelDescription, LemmatizationFile, StemmingFile,
        DictVersion, PreprocessingRoutine;
    int VerbolexVersion = 7;
    int StemmerIndex = -1;
  };
  struct ClassifierSettings {
    QString Method = QStringLiteral(" ");
    int DataType = 0;
    int FeatureWeight = 0;
    bool isUniform = false;
    int KNNv = 0;
    QStringList AttributeList;
    std::vector<double> AttributeWeights;  // [Attributes] weight per attribute (1 when missing)
    std::map<QString, int> AttributeIndex;
    QStringList LabelList;  // value TAB label
    QString DatabaseName, Depvar, IndepVar;
  };

  // The categories of a text with their counts, and its number of tokens, from
  // an engine instance configured for the model.
  using Categorizer =
      std::function<std::vector<std::pair<QString, double>>(const QString& text, double& tokens)>;

  // Reads a model archive or (a name containing ".vclass") a model text. An
  // empty name only resets. Throws ModelLoadError "Error on line #<step>" naming
  // the file; what was read stays, Loaded stays false.
  void LoadModel(const QString& fileName);
  // The same from the lines of a model text; `archiveDate2014` applies the rule
  // for members written before 2015 (header field 11 "7" read as "6").
  void LoadModelText(const QStringList& lines, const QString& shownName,
                     bool archiveDate2014 = false);
  void Clear();
  QString GetLabel(const QString& value) const;
  // The class label of a text; empty without a prediction.
  QString ClassifyThisText(const QString& text, const Categorizer& categorize);
  // Votes for a class value (k nearest neighbours) or the probability of a
  // label's class (naive Bayes) after the last classification.
  double ScoreOf(const QString& value) const;
  double PredictedScore() const;
  bool isKnn() const { return ClassifierOptions.Method.startsWith(QLatin1Char('K')); }
  bool isBayes() const { return ClassifierOptions.Method.startsWith(QLatin1Char('N')); }

  Settings Analysis;
  ClassifierSettings ClassifierOptions;
  QString InfoStr;
  QString HeaderLine;
  QStringList CexclusionList;
  QStringList SubstitutionList;
  QStringList CategorizationList;
  std::vector<std::pair<QString, double>> CinclusionList;  // item, its value (column 4)
  std::vector<ModelRuleInfo> RuleList;
  std::vector<double> B;
  TMyNaiveBayes NaiveBayes;
  TKNN Knn;
  QString PredictedKNN;
  QString PredictedValue;
  bool Loaded = false;
  // Members of an archive other than the model text, extracted into a fresh folder.
  QString ExtractFolder;
  QStringList ExtractedFiles;
  // The work folder for archive members (set by the caller; none: nothing extracted).
  QString WorkFolder;

 private:
  int step_ = 1;
};

}  // namespace vx
