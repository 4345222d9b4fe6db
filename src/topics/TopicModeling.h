#pragma once
// The Topics page without its widgets: starting a run on the included items of
// the last analysis, ordering and reading the topic grid, the model summary,
// deleting a topic, the maximum loading of a word and the topics written as a
// categorization dictionary.
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "topics/TopicRun.h"

namespace vx {

// The grid's columns in order; cells are found by these headers.
const QStringList& TopicColumns();

struct TopicModelingState {
  bool TopicRunInProgress = false;
  QString ModelSummary;
  int RunItemCount = 0;
  int LastTopicRow = -1;
};
TopicModelingState& topicModelingState();

// Highest number of topics for so many items: item count div 5, at most 300.
int MaxNbTopics(int itemCount);

// What a run needs from outside the core: the progress window (the program shows
// TRunEFADlg) and the engine.
struct TopicRunnerHooks {
  std::function<TopicRun::Outcome(const TopicRunInput&, TopicEngine&)> runDialog;
  std::function<TopicEngine&()> engine;
  // After a run with topics: the estimated frequency columns (the program uses the
  // engine's record-by-category table).
  std::function<void()> estimateFrequencies;
  // A model file was written from the topics and loaded (the main window lists it).
  std::function<void(const QString& fileName)> modelSaved;
};
TopicRunnerHooks& topicRunnerHooks();

// The folder of the run's work files: this run's work folder, else the base one.
QString TopicWorkFolder();

// Runs the analysis again when its results are out of date (the work files of the
// matrices are then stale too).
void PrepareTopicData();

// The input of a run from the last analysis and the extraction settings.
TopicRunInput CurrentTopicRunInput(int k, int metric);

// Run (FindTopicsClick without its widgets). False when no run took place (too
// few items, message shown) or it ended without topics (grid empty).
bool FindTopics(int k, int metric = 0);

// Rows by topic number ascending, or by coherence descending.
void SortTopicGrid(bool extractionOrder);
// "Coherence R=...    Q=...    NPMI=...    Diversity: ...     Word Entropy: ..." (+ seed).
QString ModelSummaryText();
// Header of the coherence column: "COHERENCE (Q)", "(NPMI)" or "(R)".
QString CoherenceHeader(int coherenceMetric);
// Removes a topic row; the last remaining row is cleared instead.
void DeleteTopic(int row);

// The largest loading of a word on the listed topics (see TopicLoadingTable); loads
// the table from the last run's result file first when it is empty. Throws when the
// file cannot be read.
double GetMaxTopicLoading(const QString& word, const QString& topicList);

// Estimated frequencies ("EST. FREQ", "EST. CASES", "% EST. CASES"): per case, a row's
// estimate is the sum over its keywords of the keyword's frequency in the case times
// its loading; the row's frequency adds each case's truncated estimate and a case
// counts when its estimate reaches 1. `frequencies(record)` gives the frequency of
// every item of `items` in that case, in item order. One call per case for all rows.
using CaseItemFrequencies = std::function<std::vector<double>(quint32 record)>;
void UpdateAllFrequencies(const QStringList& items, const QList<quint32>& records,
                          const CaseItemFrequencies& frequencies);
// The same for one row.
void UpdateFrequencies(int row, const QStringList& items, const QList<quint32>& records,
                       const CaseItemFrequencies& frequencies);
// Over the cases of the last analysis, through the engine's record-by-category table.
void UpdateAllFrequencies();

// The topics as dictionary text: a category line per topic, then TAB keyword
// (blanks as "_") " (weight)" lines, exceptions with weight 0.
QString BuildTopicDictionary(bool withLoadings);

// A topic's name for lists: trailing line breaks and blanks removed, each line break
// shown as " & "; "TOPIC n" for a topic not named yet.
QString CleanTopicName(int row);
// Merging: the names of every other row in grid order, and the entry preselected
// (the first for row 0, else the topic just above).
QStringList MergeCandidates(int selectedRow);
int MergePreselection(int selectedRow);
// Merges the selected row into the last other row of that name: keywords appended as
// a block after a blank line, numbers joined by a blank; the selected row goes.
// Returns the target's row afterwards (-1 when no row has the name).
int MergeTopic(int selectedRow, const QString& targetName);

// Editing: the items of a topic by group ("WORDS", "PHRASES", "EXCEPTIONS",
// "SPELLING CORRECTIONS"; empty groups left out).
std::vector<std::pair<QString, QStringList>> TopicEditGroups(int row);
// Removes the items from their cells; an item found nowhere leaves its cell alone.
// With `exclude` the items go to the exclusion list (a spelling correction: the text
// after its "="; others with blanks as "_"), which the caller then announces.
void RemoveTopicItems(int row, const std::vector<std::pair<QString, QString>>& groupAndItem,
                      bool exclude);

// The topics as a categorization model: tree lines (one TAB per level; under a
// theme when the grid has a THEME column, "Misc" for an empty one) and the
// substitutions of the spelling corrections.
struct TopicModelText {
  QStringList treeLines;
  std::vector<std::pair<QString, QString>> substitutions;
};
TopicModelText TopicModelLines();
// Writes the topics as a categorization model file, the current model's exclusion
// list and substitutions kept; the file is replaced only once the whole model is
// built, so a failure leaves it and the main model as they were. Throws on failure.
// Then the file is loaded as the current model.
void SaveTopicsAsModel(const QString& fileName);

}  // namespace vx
