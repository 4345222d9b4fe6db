#pragma once
// State of the last text-processing run: the two result lists every analysis
// window reads, the counters of the run, and the hooks through which the run
// reaches windows that live in other subsystems.
//
// One run (Pipeline.h) fills everything here; ResetContentAnalysis refills the
// result lists from the main engine instance. Nothing here has behaviour of
// its own except the hook defaults.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "services/F_StrLst.h"

namespace vx {

// Counters read from the default engine instance after a run (ReadEngineCounters).
struct EngineCounters {
  double Tokens = 0;  // also TotalTokenCount
  qint64 Tokens64 = 0;
  qint32 TokensNotExcluded = 0;
  qint32 Sentences = 0;
  qint32 Paragraphs = 0;
  qint32 Types = 0;
  qint64 ExcludedTokens = 0;
  double Leftovers = 0;
  qint64 TokenHits = 0;
  qint32 SentenceHits = 0;
  qint32 ParagraphHits = 0;
  qint32 RecordHits = 0;
  qint32 DocumentHits = 0;
  qint32 Documents = 0;
  double ProcessingSeconds = 0;
};

struct RunState {
  // --- Result lists (column 1 frequency, 2 cases, 3 kind mark, 5 TF*IDF) ----------------
  // Categories found, plus leftover words taken in (column 3 = 1) or items ranked by an
  // association statistic (column 3 = 1 too). Sorted by text after a run.
  FastStringList IncludedItems;
  // Words neither excluded nor categorized. Sorted by text after a run.
  FastStringList LeftoverWords;
  // Leftover words waiting to become categories of the engine, one per line (CR LF).
  QString PendingLeftoverWords;
  QDateTime ConversionStart;
  // Sum of the category frequencies of the last fill.
  double CategoryFrequencyTotal = 0;
  // Total frequency of the items the word grid shows (set by DisplayFrequencyResults).
  double ShownFrequency = 0;

  // --- Counters -------------------------------------------------------------------------
  EngineCounters Counters;
  QString CollectionStatisticsText;
  // Duplicates removed by the text preparation of the run, and whether by paragraph.
  int DuplicateCount = 0;
  bool DuplicatesByParagraph = false;

  // --- Pipeline -------------------------------------------------------------------------
  bool PipelineBusy = false;
  // True: the case loop rebuilds the work table; false: it reads the prepared table.
  bool RefillWorkTable = false;
  // 0 main analysis, 1 phrase window, 2 temporary dictionary (co-occurrence, topics).
  int EngineRunMode = 0;
  int ProcessedCaseCount = 0;
  int ExcludedCaseCount = 0;
  int NonEmptyCaseCount = 0;
  // One item per case handed to the engine: its work-table record number as text, the
  // case's weighted token count (rounded) as integer object. Sorted by text after a run.
  FastStringList ProcessedRecords;
  // Entry d-1: tokens of document variable d over the run (one spare entry at the end).
  std::vector<double> DocumentTokenTotals;
  // One sorted list per independent variable: an item per value with the weighted token
  // count (column 1), cases (column 2) and the record numbers of those cases.
  std::vector<std::unique_ptr<FastStringList>> ValueTokenLists;
  // The independent variables of those lists, in the same order.
  QStringList ValueListVariables;
  double TotalTokenCount = 0;
  double RecordWeight = 1;
  bool UseRecordWeight = false;
  QString WeightVariableName;
  double CaseTokenCount = 0;

  QDateTime RunStart;         // start of the run (processing time of the report)
  QDateTime ProcessingStart;  // after the engine was configured (status "Time:")
  QDateTime RunEnd;
};

RunState& runState();

// The cached topic text of the topic windows; emptied at the end of every run.
QString& TopicTextCache();

// Selection criteria of the result lists: the main window's, or the phrase-clustering
// dialog's in run mode 1. Same meanings and defaults as the main window's controls.
struct SelectionCriteria {
  int ForceInclude = 0;  // 0 unchecked, 1 checked, 2 grayed (counts as on)
  bool MinStatF = true;  // inclusion by frequency, else by case occurrence
  int MinStat = 30;
  bool ForceExclude = false;
  bool MinStatF2 = true;
  int MinStat2 = 30;
  bool ForceExclude2 = false;
  int MaxPct = 30;
  bool MaxItems = true;
  int NMaxItem = 1000;
  int MaxItemCriteria = 0;  // 0 frequency, 1 case occurrence, 2 TF*IDF, 3..14 statistics
};
// The main window's criteria.
SelectionCriteria mainWindowCriteria();
// The phrase-clustering dialog binds its controls to this object.
SelectionCriteria& clusterPhraseCriteria();

// Decisions of the end of a run that the main window applies to its pages and buttons.
struct RunOutcome {
  bool nothingIncluded = false;    // show Notebook page 1 ("No word matches ...")
  bool leaveDendroPage = false;    // fewer than 2 items: co-occurrence page -> frequency page
  bool autocodeAllowed = false;    // AutocodeBtn, when the Notebook shows PageIncluded
  bool treeButtonEnabled = false;  // TreeButton
  bool dendroTabEnabled = false;   // tab of PageDendro
  bool classificationTabEnabled = false;  // tab of PageClassification
};

// Windows of other subsystems that a run reaches. Each hook may stay empty.
struct RunHooks {
  // Main window (its unit owns the word grid, pages and suggestion panel).
  std::function<void(int mode)> DisplayFrequencyResults;  // default: ShownFrequency only
  std::function<void(bool stale)> markWordGridStale;      // silver during a run, black after
  std::function<void(bool updating)> setDocumentViewUpdating;
  std::function<void()> clearBarChartCache;
  std::function<void(const RunOutcome&)> applyRunOutcome;
  // Word vectors: TWordEmbedding.Clear(true) when the object exists.
  std::function<void()> clearWordEmbedding;

  // Crosstab window: results-computed marks, buttons, the independent-variables mark,
  // and the statistic table of the included items against a variable. The table's rows
  // (from grid row 1) hold the item in cell 0 and the statistic in the cell before the
  // last; `statisticItem` is the entry of the window's statistic list.
  std::function<void()> clearCrosstabResultMarks;
  std::function<void()> checkCrosstabButtons;
  std::function<void()> clearCrosstabIndependentChanged;
  std::function<QList<QStringList>(int statisticItem, const QString& crossWith)>
      crosstabStatisticTable;

  // Phrase window and sentence file.
  std::function<void(int maxPhrases)> extractAllPhrases;
  std::function<void()> writeCleanSentences;
  std::function<void()> startPhraseExtractionTool;
  // Automatic spelling correction before the run; fills automaticCorrections().
  std::function<void()> autoCorrectSpelling;

  // Lemmatization list changed: the loaded lemmatization object is freed and the
  // stemming editor button disabled.
  std::function<void()> lemmatizationReset;

  // Pause of the engine waits, in milliseconds (default: sleep with events processed).
  std::function<void(int ms)> pause;
  // Least time between two progress reports of a run.
  int progressIntervalMs = 500;
};
RunHooks& runHooks();

// Corrections found by the automatic spelling correction (word, correction); handed to
// the engine with the substitutions of the next run and then emptied.
std::vector<std::pair<QString, QString>>& automaticCorrections();

}  // namespace vx
