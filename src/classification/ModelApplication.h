// Applying a saved classification model to every case of the data file: the
// new variables and their names, the question before overwriting, the pass over
// the cases with its scores, and the engine instance set up as the model was
// trained.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

#include "classification/ClassificationModel.h"

namespace vx {

struct ClassifyRunOptions {
  QString VarName;
  bool SaveScore = false;
  bool AllClasses = false;  // "All classes" rather than "Predicted class"
  QString ScoreVarName;
  bool UseClassName = true;  // otherwise "Prefix:"
  QString Prefix;
  QString ModelName;
};

// The score variables: one, or one per line of the model's label list, named by
// the prefix and the number or by the class label; names that would repeat get
// another number.
QStringList ScoreVariableNames(const ClassifyRunOptions& o, const QStringList& labelList);
// "NAME,I,4,NULL" then ";SCORE,DOUBLE,8,4,NULL" per score variable.
QString ClassifyFieldList(const QString& varName, const QStringList& scoreNames);
// "Do you want to overwrite A, B?"
QString OverwriteQuestion(const QStringList& existing);
// Rounded to 4 decimals, halves to even.
double RoundScore(double v);
// Label -> value of the model's label list ("value TAB label" lines).
std::map<QString, int> LabelValues(const QStringList& labelList);

// The cases of the data file as the pass sees them.
class ClassifyCaseTarget {
 public:
  virtual ~ClassifyCaseTarget() = default;
  virtual int recordCount() = 0;
  virtual void first() = 0;
  virtual void next() = 0;
  virtual bool eof() = 0;
  // The document text of a variable of the current case.
  virtual QString text(const QString& variable) = 0;
  virtual void edit() = 0;
  virtual void setInteger(const QString& name, int value) = 0;
  virtual void setFloat(const QString& name, double value) = 0;
  virtual void post() = 0;
};

struct ClassifyRunResult {
  int processed = 0;
  int written = 0;
  bool stopped = false;
};
// Classifies every case from the first: the texts of `textVariables` joined with
// a blank after each; a label of the model's list is written with its scores.
// `progress` (cases done, total) returns true to stop after the current case.
ClassifyRunResult ClassifyAllCases(TVXModel& model, const TVXModel::Categorizer& categorize,
                                   ClassifyCaseTarget& cases, const ClassifyRunOptions& o,
                                   const QStringList& scoreNames, const QStringList& textVariables,
                                   const std::function<bool(int, int)>& progress);

// A private engine instance configured from a loaded model; the program's
// current instances are left as they are. Released with the object.
class ModelEngineInstance {
 public:
  explicit ModelEngineInstance(const TVXModel& model);
  ~ModelEngineInstance();
  ModelEngineInstance(const ModelEngineInstance&) = delete;
  ModelEngineInstance& operator=(const ModelEngineInstance&) = delete;
  std::vector<std::pair<QString, double>> categorize(const QString& text, double& tokens);

 private:
  int id_ = -1;
};
// The categories and counts of the engine's "category=count" lines.
std::vector<std::pair<QString, double>> ParseCategoryCounts(const QString& lines);

}  // namespace vx
