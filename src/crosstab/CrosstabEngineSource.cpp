/*
 * Implements the crosstab's data source over the run state, the program state, the data module and
 * text engine instance 0. The list and counter members return run-state fields. The counting
 * members wait for leftover conversion before calling the engine, and keywordMatrix blocks until
 * the engine finishes its matrix. engineCrosstabSource hands out one function-local instance,
 * which the window uses when it has no other source.
 */
#include "crosstab/CrosstabEngineSource.h"

#include "data/DataModule.h"
#include "data/Variables.h"
#include "engine/TW_Common_Interface.h"
#include "platform/Dbf.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {

EngineCrosstabSource& engineCrosstabSource() {
  static EngineCrosstabSource source;
  return source;
}

// Returns a mutable reference: the window deletes rows from this list in place and sorts it before
// a run.
FastStringList& EngineCrosstabSource::rowItems() { return runState().IncludedItems; }

const FastStringList& EngineCrosstabSource::analysedCases() { return runState().ProcessedRecords; }

double EngineCrosstabSource::totalWords() { return runState().TotalTokenCount; }

QStringList EngineCrosstabSource::documentVariables() { return programState().ChosenTextVariables; }

double EngineCrosstabSource::documentWords(int number) {
  const std::vector<double>& totals = runState().DocumentTokenTotals;
  // Documents are numbered from 1; numbers outside 1..size give 0.
  return number >= 1 && std::size_t(number) <= totals.size() ? totals[number - 1] : 0;
}

const FastStringList* EngineCrosstabSource::valueList(const QString& variable) {
  // By the names of the run: the chosen list may have changed since.
  const int j = static_cast<int>(runState().ValueListVariables.indexOf(variable));
  const auto& lists = runState().ValueTokenLists;
  // A variable not in the run's list, or an index past the token lists, gives nullptr. Otherwise
  // the pointer refers to a list held by the run state.
  return j >= 0 && std::size_t(j) < lists.size() ? lists[j].get() : nullptr;
}

bool EngineCrosstabSource::isDateVariable(const QString& variable) {
  const int type = DM().GetFieldType(variable);
  return type == ftDate || type == ftDateTime;
}

QString EngineCrosstabSource::valueLabel(const QString& variable, const QString& value) {
  return GetValueLabelByName(variable, value, false);
}

std::vector<double> EngineCrosstabSource::countItemsByColumn(const QStringList& items,
                                                             const std::vector<int>& recordColumn,
                                                             int columns, bool countRecords) {
  // Blocks until leftover conversion ends, then passes the items as one text with CRLF between
  // them.
  WaitForLeftoverConversion(0);
  return twCommon_ContentAnalysis_ItemColumnCounts(items.join(QStringLiteral("\r\n")), recordColumn,
                                                   columns, countRecords, 0);
}

std::vector<CrosstabSource::Hit> EngineCrosstabSource::itemHits(const QString& item, char unit) {
  const QString u = QString(QLatin1Char(unit));
  TtwArrayOfExpressionLocation locations =
      twCommon_ContentAnalysis_CategoryLocationOverall(item, u, 0);
  // Category locations are asked for first; leftover locations only when none are found.
  if (locations.empty()) locations = twCommon_ContentAnalysis_LeftoverLocationOverall(item, u, 0);
  std::vector<Hit> hits;
  hits.reserve(locations.size());
  for (const TtwExpressionLocation& l : locations)
    hits.push_back({l.RecordNo, int(l.DocumentNo), l.Frequency});
  return hits;
}

std::vector<double> EngineCrosstabSource::keywordMatrix(const QStringList& items, char unit,
                                                        bool occurrence) {
  WaitForLeftoverConversion(0);
  const int n = static_cast<int>(items.size());
  const QString text = items.join(QStringLiteral("\r\n"));
  const QString u = QString(QLatin1Char(unit));
  // Row-major n x n output: entry i*n+j copies matrix(i, j), e.g. with 3 items entry 5 is row 1,
  // column 2.
  std::vector<double> out(std::size_t(n) * n, 0.0);
  // Total frequency: the engine's co-occurrence counts, [key][item] = the item's
  // frequency summed over the units holding the key.
  TtwArrayOfArrayOfLongWord matrix(n, n);
  // Occurrence waits in WaitForOccurrenceMatrix. Frequency polls the engine and processes events
  // until it reports that it is finished.
  if (occurrence) {
    twCommon_ContentAnalysis_CreateOccurrenceMatrix(text, matrix, u);
    WaitForOccurrenceMatrix();
  } else {
    twCommon_ContentAnalysis_CreateFrequencyMatrix(text, matrix, u);
    while (!twCommon_ContentAnalysis_FrequencyMatrixIsFinished(0)) interaction().processEvents();
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out[std::size_t(i) * n + j] = matrix.at(i, j);
  return out;
}

}  // namespace vx
