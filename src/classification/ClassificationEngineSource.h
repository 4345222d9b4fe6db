// Classification's view of the last run: the included items and processed
// cases of the run state, the value lists of the independent variables, value
// labels, and the text engine's main instance (hits, record-by-category table)
// and a clone of it for new texts.
#pragma once

#include <QHash>

#include "classification/Classification.h"

namespace vx {

class EngineClassificationSource : public ClassificationSource {
 public:
  ~EngineClassificationSource() override;
  QStringList features() override;
  std::vector<double> featureFrequencies() override;
  std::vector<double> featureCases() override;
  double caseCount() override;
  double wordCount() override;
  std::vector<std::pair<int, double>> runCases() override;
  std::vector<ClassInfo> classes(const QString& variable) override;
  QString valueLabel(const QString& variable, const QString& value) override;
  std::vector<std::pair<int, QString>> caseValues(const QString& variable) override;
  std::vector<std::pair<int, double>> featureHits(int f) override;
  std::vector<double> caseFrequencies(int record, double& wordTotal) override;
  std::vector<std::pair<QString, double>> categoriesOfText(const QString& text,
                                                           double& tokens) override;
  // Forgets what was read of the previous run (tokens per record, the text instance).
  void reset();

 private:
  QHash<int, double> tokens_;
  int textInstance_ = -1;
};

EngineClassificationSource& engineClassificationSource();

}  // namespace vx
