#pragma once
// The matrix comparison kept for the run: both matrices, the group definition and
// the records of each group, the options and the statistic filter, the item and
// pair results, and what a comparison reads from the last run (the pair table of
// the work folder, the variable values, the engine's counts and locations).
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "cooccurrence/CooccurrenceMatrix.h"
#include "cooccurrence/MatrixComparison.h"
#include "cooccurrence/UnitHits.h"

namespace vx {

struct ComparisonRunState {
  TMatrixType first, second;
  QStringList records1, records2;  // record numbers of each group (subgroups)
  ComparisonUnit unit;             // of the counts behind the matrices
  QString variable;                // grouping variable of the last definition
  SubgroupDefinition definition;
  StatisticFilter filter;
  int MinFreq = 10;
  int NbTopCells = 10;
  int TopN = 0;
  bool SubgroupComparisonDone = false;
  std::vector<RowDifference> rows;
  std::vector<CellDifference> cells;
};
ComparisonRunState& matrixComparison();

// Both matrices, the group records and the results emptied (ClearData); the
// definition, options and filter stay.
void ClearComparisonData();

// "MinFreq" and "NbTopCells" of section "CONTRAST".
void ReadContrastOptions();
void WriteContrastOptions();

// The filter dialog's stored thresholds ("FilterCriteria1..3" of "CONTRAST", locale
// text) and chosen statistic ("Stat" of section "CONTRACT").
struct FilterSettings {
  double thresholds[3] = {0.10, 0.05, 0.05};
  int stat = 2;
};
FilterSettings ReadFilterSettings();
void WriteFilterSettings(const FilterSettings& settings);

// The items of the current co-occurrence matrix (CROSSDAT.1 of the work folder), each
// with its frequency of the last run, the counts of CROSSDAT.2 and the engine's token
// count. Raises WorkFileError or MatrixFileError.
void LoadCurrentMatrix(TMatrixType& matrix);

// The values of an independent variable of the last run, in list order, with their
// word counts and record numbers; empty for an unknown variable.
std::vector<GroupValue> VariableGroupValues(const QString& variable);
// The engine's counts over listed records (CreateOccurrenceMatrixRowsCols, then the wait).
OccurrenceMatrixProvider EngineOccurrenceMatrices();

// The subgroup comparison for the stored definition under the co-occurrence options:
// both matrices, the group records, the unit, then the item and pair comparisons.
// False when the engine refused (nothing changed). Raises std::invalid_argument for a
// value that is not an integer.
bool ComputeSubgroupComparison(const CooccurrenceOptions& options,
                               const OccurrenceMatrixProvider& provide);
// The saved file against the current matrix; the unit is the current options' one.
void CompareWithMatrixFile(const QString& fileName, const CooccurrenceOptions& options);
// Saves the current matrix (first matrix) to the file; writeModel as MatrixSaveToFile.
void SaveCurrentMatrix(const QString& fileName,
                       const std::function<bool(const QString& modelFile)>& writeModel);
// The item comparison (also after an options change) and the pair comparison.
void RunRowComparison();
void RunCellComparison();

// The units where the clicked item meets the others: every unit of the clicked item
// (only in the given records when set) holding one of the other items, each once, in
// ascending order.
std::vector<LocationKey> ComparisonHitUnits(const TtwArrayOfExpressionLocation& clicked,
                                            const std::vector<TtwArrayOfExpressionLocation>& others,
                                            const QString& unit, const QSet<quint32>* records);

}  // namespace vx
