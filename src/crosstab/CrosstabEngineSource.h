#pragma once
// The crosstab's view of the last run: the result lists and counters of the
// run state, the value lists of the independent variables, the data module's
// field types and value labels, and the text engine's main instance.
#include "crosstab/Crosstab.h"

namespace vx {

class EngineCrosstabSource : public CrosstabSource {
 public:
  FastStringList& rowItems() override;
  const FastStringList& analysedCases() override;
  double totalWords() override;
  QStringList documentVariables() override;
  double documentWords(int number) override;
  const FastStringList* valueList(const QString& variable) override;
  bool isDateVariable(const QString& variable) override;
  QString valueLabel(const QString& variable, const QString& value) override;
  std::vector<double> countItemsByColumn(const QStringList& items,
                                         const std::vector<int>& recordColumn, int columns,
                                         bool countRecords) override;
  std::vector<Hit> itemHits(const QString& item, char unit) override;
  std::vector<double> keywordMatrix(const QStringList& items, char unit, bool occurrence) override;
};

// The program's source over the run state and engine instance 0.
EngineCrosstabSource& engineCrosstabSource();

}  // namespace vx
