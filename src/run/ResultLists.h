#pragma once
// The result lists of a run (RunState::IncludedItems, RunState::LeftoverWords),
// the engine counters with the collection statistics report, and the waits on
// the engine's background jobs.
//
// FillResultLists applies the selection criteria (RunState.h) in this order:
//   1. inclusion: leftover words with frequency (or cases) >= MinStat join the
//      included items, marked with column 3 = 1;
//   2. minimum: items with frequency (or cases) < MinStat2 are removed;
//   3. maximum share: items found in more than MaxPct % of the processed cases
//      are removed (an item in exactly MaxPct % stays);
//   4. maximum number: only the NMaxItem best by MaxItemCriteria stay:
//      0 frequency then TF*IDF, 1 cases then frequency, 2 TF*IDF then frequency,
//      3..14 an association statistic from the crosstab window (column 5 =
//      |statistic| x 1000, column 3 = 1) then the minimum rule's column.
//      Spearman's Rho and Pearson's R (13, 14) rank like the other statistics;
//      without a crosstab window column 5 keeps the TF*IDF.
// A word taken in whose text is a category's name renames the category to the
// name + "-C" in the engine, the list and the active model. The words taken in
// leave the leftover list and are converted into categories by
// ConvertPendingLeftovers at the end of the run.
//
// TF*IDF = frequency x log10(processed cases / cases with the item); 0 for an
// item found in no case, and 0 for one found in every case.
#include <QString>
#include <QStringList>

namespace vx {

void FillResultLists(const QString& categories, const QString& leftovers, int mode);
// The categories of the dictionary without a hit in the last main run (mode 0), sorted.
QStringList& EmptyCategoryList();
void ConvertPendingLeftovers();
void ReadEngineCounters();
void BuildCollectionStatistics();
void EnsureRecordCategoryTable();
void WaitForLeftoverConversion(int instanceId);
void WaitForOccurrenceMatrix();
void WaitForDbIndexing();

// frequency x log10(processedCases / cases); 0 when cases is 0.
double TfIdf(double frequency, double cases, double processedCases);

// Cases at or above which the maximum-share rule removes an item.
int MaxShareLimit(int processedCases, int maxPct);

}  // namespace vx
