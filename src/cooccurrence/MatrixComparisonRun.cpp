/*
 * Holds the run's single matrix comparison and fills it from the settings, the work folder and the
 * engine. Options and filter thresholds are read from and written to the settings. The current
 * matrix is built from the pair table and the last run's frequencies. A subgroup comparison or a
 * comparison with a saved file replaces both matrices before any result is computed, and the item
 * comparison then runs before the pair comparison. ComparisonHitUnits finds the units where a
 * clicked item meets the other items.
 */
#include "cooccurrence/MatrixComparisonRun.h"

#include <QLocale>
#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>

#include "cooccurrence/WorkFiles.h"
#include "engine/TW_Common_Interface.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "services/Settings.h"

namespace vx {
namespace {

const QString kContrast = QStringLiteral("CONTRAST");

double readThreshold(const QString& key, double fallback) {
  const QString text = ReadIniString(kContrast, key, QLocale().toString(fallback, 'f', 2));
  bool ok = false;
  const double v = QLocale().toDouble(text.trimmed(), &ok);
  return ok ? v : fallback;
}

}  // namespace

// A function-local static, so every caller shares one state, created on the first call.
ComparisonRunState& matrixComparison() {
  static ComparisonRunState state;
  return state;
}

void ClearComparisonData() {
  ComparisonRunState& s = matrixComparison();
  ClearMatrix(s.first);
  ClearMatrix(s.second);
  s.records1.clear();
  s.records2.clear();
  s.rows.clear();
  s.cells.clear();
  s.SubgroupComparisonDone = false;
}

void ReadContrastOptions() {
  ComparisonRunState& s = matrixComparison();
  s.MinFreq = ReadIniInteger(kContrast, QStringLiteral("MinFreq"), 10);
  s.NbTopCells = ReadIniInteger(kContrast, QStringLiteral("NbTopCells"), 10);
}

void WriteContrastOptions() {
  const ComparisonRunState& s = matrixComparison();
  WriteIniInteger(kContrast, QStringLiteral("MinFreq"), s.MinFreq);
  WriteIniInteger(kContrast, QStringLiteral("NbTopCells"), s.NbTopCells);
}

FilterSettings ReadFilterSettings() {
  FilterSettings f;
  f.thresholds[0] = readThreshold(QStringLiteral("FilterCriteria1"), 0.10);
  f.thresholds[1] = readThreshold(QStringLiteral("FilterCriteria2"), 0.05);
  f.thresholds[2] = readThreshold(QStringLiteral("FilterCriteria3"), 0.05);
  f.stat = ReadIniInteger(QStringLiteral("CONTRACT"), QStringLiteral("Stat"), 2);
  return f;
}

void WriteFilterSettings(const FilterSettings& f) {
  // The third threshold is written with 3 decimals and the first two with 2, so 0.05 becomes
  // "0.050" for the third, with the locale's decimal sign.
  for (int k = 0; k < 3; ++k)
    WriteIniString(kContrast, QStringLiteral("FilterCriteria%1").arg(k + 1),
                   QLocale().toString(f.thresholds[k], 'f', k == 2 ? 3 : 2));
  WriteIniInteger(QStringLiteral("CONTRACT"), QStringLiteral("Stat"), f.stat);
}

// Each pair-table item takes column 1 of its included-item entry, or 0 when it is no longer
// included. The token count is capped at INT32_MAX before the int conversion so it cannot wrap.
void LoadCurrentMatrix(TMatrixType& matrix) {
  const PairTableFiles files = ReadPairTableFiles(CooccurrenceWorkFolder());
  const FastStringList& included = runState().IncludedItems;
  std::vector<double> frequencies;
  frequencies.reserve(files.names.size());
  for (const QString& name : files.names) {
    const int k = included.IndexOf(name);
    frequencies.push_back(k >= 0 ? included.GetValue(k, 1) : 0.0);
  }
  LoadCurrentMatrix(matrix, files.names, frequencies, files.table,
                    int(std::min<quint32>(twCommon_ContentAnalysis_NumberOfTokens(0), INT32_MAX)));
}

std::vector<GroupValue> VariableGroupValues(const QString& variable) {
  const RunState& run = runState();
  const int j = int(run.ValueListVariables.indexOf(variable));
  // An index past the token lists, or a null list, gives the same empty result as an unknown
  // variable.
  if (j < 0 || std::size_t(j) >= run.ValueTokenLists.size() || !run.ValueTokenLists[j]) return {};
  const FastStringList& list = *run.ValueTokenLists[j];
  std::vector<GroupValue> out;
  for (int k = 0; k < list.Count(); ++k) {
    GroupValue v{list[k], list.GetValue(k, 1), {}};
    if (const ItemType* item = list.Item(k))
      for (qint32 record : item->RecordNumbers) v.records << QString::number(record);
    out.push_back(std::move(v));
  }
  return out;
}

OccurrenceMatrixProvider EngineOccurrenceMatrices() {
  return [](const QString& items, const QString& records, TtwArrayOfArrayOfLongWord& matrix,
            const ComparisonUnit& unit) {
    // A refusal returns at once, without waiting. The counts in `matrix` are read only after
    // WaitForOccurrenceMatrix returns.
    if (!twCommon_ContentAnalysis_CreateOccurrenceMatrixRowsCols(items, records, matrix,
                                                                 unit.letter, unit.windowSize, 0))
      return false;
    WaitForOccurrenceMatrix();
    return true;
  };
}

bool ComputeSubgroupComparison(const CooccurrenceOptions& options,
                               const OccurrenceMatrixProvider& provide) {
  ComparisonRunState& s = matrixComparison();
  // The co-occurrence list's items are used first; with an empty list, the run's included items
  // are used in list order.
  QStringList items = cooccurrenceResults().itemNames;
  if (items.isEmpty()) {
    const FastStringList& included = runState().IncludedItems;
    for (int i = 0; i < included.Count(); ++i) items << included[i];
  }
  const ComparisonUnit unit{UnitLetter(options), EngineWindowSize(options)};
  SubgroupRecords records;
  // ComputeTwoMatrix changes the matrices only on success, so a false return leaves the records,
  // the unit and the results as they were.
  if (!ComputeTwoMatrix(s.first, s.second, items, VariableGroupValues(s.variable), s.definition,
                        unit, provide, &records))
    return false;
  s.records1 = records.records1;
  s.records2 = records.records2;
  s.unit = unit;
  // Both comparisons read s.first, s.second and s.MinFreq. The row comparison also sets s.TopN.
  RunRowComparison();
  RunCellComparison();
  s.SubgroupComparisonDone = true;
  return true;
}

void CompareWithMatrixFile(const QString& fileName, const CooccurrenceOptions& options) {
  ComparisonRunState& s = matrixComparison();
  // Both read before either record changes.
  TMatrixType file, current;
  // Both matrices load into locals, so an exception from either one leaves the stored state
  // untouched.
  LoadMatrixFile(file, fileName);
  LoadCurrentMatrix(current);
  s.first = std::move(file);
  s.second = std::move(current);
  // A file comparison has no groups, so the group records are emptied and the subgroup flag is
  // cleared.
  s.records1.clear();
  s.records2.clear();
  s.unit = {UnitLetter(options), EngineWindowSize(options)};
  s.SubgroupComparisonDone = false;
  RunRowComparison();
  RunCellComparison();
}

void SaveCurrentMatrix(const QString& fileName,
                       const std::function<bool(const QString& modelFile)>& writeModel) {
  ComparisonRunState& s = matrixComparison();
  TMatrixType current;
  LoadCurrentMatrix(current);
  // The first matrix is replaced before the write, so it holds the current matrix even when
  // MatrixSaveToFile throws.
  s.first = std::move(current);
  MatrixSaveToFile(s.first, fileName, writeModel);
}

void RunRowComparison() {
  ComparisonRunState& s = matrixComparison();
  s.rows = FindRowDifferences(s.first, s.second, s.MinFreq, s.NbTopCells, &s.TopN);
}

void RunCellComparison() {
  ComparisonRunState& s = matrixComparison();
  s.cells = FindCellDifferences(s.first, s.second, s.MinFreq);
}

std::vector<LocationKey> ComparisonHitUnits(const TtwArrayOfExpressionLocation& clicked,
                                            const std::vector<TtwArrayOfExpressionLocation>& others,
                                            const QString& unit, const QSet<quint32>* records) {
  // Only the clicked item's locations are filtered by record. The other items' locations count in
  // any record whose unit key is in `mine`. For example, clicked units {3, 5} and other units {5,
  // 5, 7} give {5}; the set removes duplicates and keeps the keys in order.
  std::set<LocationKey> mine;
  for (const TtwExpressionLocation& l : clicked)
    if (!records || records->contains(l.RecordNo)) mine.insert(KeyOf(l, unit));
  std::set<LocationKey> hits;
  for (const TtwArrayOfExpressionLocation& other : others)
    for (const TtwExpressionLocation& l : other) {
      const LocationKey key = KeyOf(l, unit);
      if (mine.count(key)) hits.insert(key);
    }
  return {hits.begin(), hits.end()};
}

}  // namespace vx
