/*
 * Runs topic extraction on the included items of the last analysis, then treats the shared grid in
 * topicRunState as the one store that sorting, the summary, deletion, merging, item editing,
 * estimated frequencies and export all read and rewrite. FindTopics resets the grid and state,
 * refreshes stale analysis results, takes the engine and runner from topicRunnerHooks or builds
 * its own, and on a finished run sorts the grid, loads vectors and enriches the topics. Cells are
 * found by header name; keyword cells hold items separated by "; ", with phrase blocks after a
 * blank line, and keywordsOf and cellItems undo that layout. Loadings come from a table read from
 * the run's result file when it is first needed while empty.
 */
#include "topics/TopicModeling.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ProcessFile.h"
#include "engine/TW_Common_Interface.h"
#include "frequencies/ExtractionSettings.h"
#include "run/Pipeline.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"
#include "services/WorkFolder.h"
#include "topics/Enrichment.h"
#include "topics/TopicFiles.h"

namespace vx {

// Built once, on first call, from the headers of a default-constructed TopicGrid, so every caller
// gets the same list object.
const QStringList& TopicColumns() {
  static const QStringList columns = TopicGrid().headers;
  return columns;
}

// A function-local static: one state shared by every caller, created on first use.
TopicModelingState& topicModelingState() {
  static TopicModelingState state;
  return state;
}

// Negative counts count as 0. For example, 19 items give 3, 1000 give 200, and 2000 would give 400
// but are capped at 300.
int MaxNbTopics(int itemCount) { return std::min(std::max(0, itemCount) / 5, 300); }

TopicRunnerHooks& topicRunnerHooks() {
  static TopicRunnerHooks hooks;
  return hooks;
}

// An empty per-run work folder falls back to the base work folder.
QString TopicWorkFolder() {
  const QString folder = programFolders().WorkFolder;
  return folder.isEmpty() ? GetWorkFolder() : folder;
}

// Nothing happens while results are current; only a stale state clears the previous segment unit
// and reprocesses the documents.
void PrepareTopicData() {
  if (!programState().ResultsOutOfDate) return;
  topicRunState().PreviousSegmentUnit.clear();
  ProcessDocumentsForAnalysis();
}

TopicRunInput CurrentTopicRunInput(int k, int metric) {
  const TExtractionSettings& e = extractionSettings();
  RunState& run = runState();
  // The list is set to sorted before the copy, so in.items follows that ordering.
  run.IncludedItems.SetSorted(true);
  TopicRunInput in;
  for (int i = 0; i < run.IncludedItems.Count(); ++i) in.items << run.IncludedItems[i];
  in.k = k;
  in.metric = metric;
  in.workFolder = TopicWorkFolder();
  in.isNNMF = e.isNNMF;
  // A negative SegmentBy setting is sent as 2.
  in.SegmentBy = e.SegmentBy < 0 ? 2 : e.SegmentBy;
  in.NbWords = e.NbWords;
  in.MinWeightSpin = e.MinWeightSpin;
  in.isRandomSeed = e.isRandomSeed;
  in.SeedValue = e.SeedValue;
  in.nbTopicWords = e.nbTopicWords;
  in.MinTopicWords = e.MinTopicWords;
  in.CoherenceMetrix = e.CoherenceMetrix;
  in.cases = run.ProcessedCaseCount;
  in.paragraphs = run.Counters.Paragraphs;
  in.sentences = run.Counters.Sentences;
  in.tokens = run.Counters.Tokens;
  return in;
}

// Grid, summary and last row are reset before the item check, so a refused run also leaves an
// empty grid. TopicRunInProgress is set only once the 20-item minimum is met.
bool FindTopics(int k, int metric) {
  TopicRunState& st = topicRunState();
  TopicModelingState& ms = topicModelingState();
  st.RunCaption.clear();
  st.RunStopRequested = false;
  st.Grid.headers = TopicColumns();
  st.Grid.clear();
  ms.ModelSummary.clear();
  ms.LastTopicRow = -1;
  PrepareTopicData();
  const int items = runState().IncludedItems.Count();
  ms.RunItemCount = items;
  if (items < 20) {
    ShowMessageText(QStringLiteral("Not enough items for topic extraction (minimum 20)!"));
    return false;
  }
  ms.TopicRunInProgress = true;
  topicEnrichment().TopicsEnriched = false;
  st.IsNmfRun = extractionSettings().isNNMF;
  st.LoadingThreshold = extractionSettings().MinWeightSpin;
  // k is clamped to 1..max(1, MaxNbTopics): with 30 items the limit is 6, so k=10 runs 6 topics;
  // k=0 runs 1.
  const TopicRunInput in =
      CurrentTopicRunInput(std::clamp(k, 1, std::max(1, MaxNbTopics(items))), metric);
  TopicRunnerHooks& hooks = topicRunnerHooks();
  // own keeps an engine built here alive until the function returns; a hooked engine is only
  // borrowed through the pointer.
  std::unique_ptr<TopicEngine> own;
  TopicEngine* engine = nullptr;
  if (hooks.engine) {
    engine = &hooks.engine();
  } else {
    own = makeTopicEngine();
    engine = own.get();
  }
  TopicRun::Outcome outcome;
  if (hooks.runDialog) {
    outcome = hooks.runDialog(in, *engine);
  } else {
    TopicRun run(in, *engine);
    outcome = run.Execute();
  }
  // Cleared before the outcome check so it is reset on failure too; a stop request discards the
  // topics even when the run reports Finished.
  ms.TopicRunInProgress = false;
  if (outcome != TopicRun::Finished || st.RunStopRequested) {
    st.Grid.clear();
    return false;
  }
  // After a successful run: summary text, then the status panel, the sort, the topic vectors and
  // the enrichment, in that order.
  ms.ModelSummary = ModelSummaryText();
  interaction().setStatusPanelText(0, ms.ModelSummary);
  // With isCoherenceOrder set, rows go by coherence descending; otherwise they go by topic number.
  SortTopicGrid(!extractionSettings().isCoherenceOrder);
  LoadTopicVectors();
  EnrichTopics(k);
  return true;
}

// Each key is the first blank-separated word of the cell, so a merged NO of "3 7" sorts as 3. A
// missing column reads as 0. stable_sort keeps tied rows in their current order.
void SortTopicGrid(bool extractionOrder) {
  TopicGrid& g = topicRunState().Grid;
  const int no = g.column(QStringLiteral("NO"));
  const int coherence = g.column(QStringLiteral("COHERENCE"));
  auto number = [](const QStringList& row, int c) {
    return c >= 0 && c < row.size() ? ReadNumberAnySep(row[c].section(QLatin1Char(' '), 0, 0))
                                    : 0.0;
  };
  std::stable_sort(g.rows.begin(), g.rows.end(), [&](const QStringList& a, const QStringList& b) {
    if (extractionOrder) return number(a, no) < number(b, no);
    return number(a, coherence) > number(b, coherence);
  });
}

QString ModelSummaryText() {
  const TopicRunState& st = topicRunState();
  QString text = QStringLiteral("Coherence R=%1    Q=%2    NPMI=%3")
                     .arg(FixedNumber(st.CoherenceR, 3), FixedNumber(st.CoherenceQ, 3),
                          FixedNumber(st.CoherenceNPMI, 3));
  // Diversity is distinct top words per top-word slot: 18 of 30 gives 0.60, and no slots give 0
  // rather than a division by zero.
  const double diversity = st.TopWordSlots ? double(st.DistinctTopWords) / st.TopWordSlots : 0;
  text += QStringLiteral("    Diversity: ") + FixedNumber(diversity, 2) +
          QStringLiteral("     Word Entropy: ") + FixedNumber(st.WordEntropy, 2);
  if (st.IsNmfRun) text += QStringLiteral("    Seed=%1").arg(st.TopicSeed);
  return text;
}

QString CoherenceHeader(int coherenceMetric) {
  // The metric is clamped to the table: -1 gives "(Q)" and 5 gives "(R)".
  static const char* names[] = {"(Q)", "(NPMI)", "(R)"};
  return QStringLiteral("COHERENCE ") +
         QString::fromLatin1(names[std::clamp(coherenceMetric, 0, 2)]);
}

void DeleteTopic(int row) {
  TopicGrid& g = topicRunState().Grid;
  if (row < 0 || row >= g.rowCount()) return;
  // A single remaining row is blanked rather than removed, so the grid keeps one row.
  if (g.rowCount() < 2) {
    for (QString& cell : g.rows[size_t(row)]) cell.clear();
  } else {
    g.removeRow(row);
  }
  // The remembered row index is dropped because rows below the deleted one have shifted.
  topicModelingState().LastTopicRow = -1;
}

double GetMaxTopicLoading(const QString& word, const QString& topicList) {
  TopicLoadingTable& table = topicLoadingTable();
  // Loaded only while the table is empty: NMF.OUT after an NMF run, otherwise FACTORS.OUT, with
  // the second argument set for the non-NMF file.
  if (table.isEmpty()) {
    const bool nmf = topicRunState().IsNmfRun;
    table.load(QDir(TopicWorkFolder())
                   .filePath(nmf ? QStringLiteral("NMF.OUT") : QStringLiteral("FACTORS.OUT")),
               !nmf);
  }
  return table.maxLoading(word, topicList);
}

namespace {
// Splits at "; ", strips leftover ';' and blanks, and unquotes grid quoting. For example, alpha;
// "a ""b"""; beta; gives alpha, a "b" and beta; empty pieces are dropped.
QStringList keywordsOf(const QString& cell) {
  QStringList words;
  for (QString w : cell.trimmed().split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
    w.remove(QLatin1Char(';'));
    w = w.trimmed();
    if (w.size() > 1 && w.startsWith(QLatin1Char('"')) && w.endsWith(QLatin1Char('"')))
      w = w.mid(1, w.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    if (!w.isEmpty()) words << w;
  }
  return words;
}
}  // namespace

namespace {
// Per row, keywords with blanks turned to "_" are matched case-insensitively against items; if
// items hold duplicates, the later position wins. Each match stores its item position and its
// maximum loading on the row's own topic number, looked up as " n ". The frequencies callback then
// runs once per case and serves all rows.
void updateRows(const std::vector<int>& rows, const QStringList& items,
                const QList<quint32>& records, const CaseItemFrequencies& frequencies) {
  TopicGrid& g = topicRunState().Grid;
  QHash<QString, int> index;
  for (int i = 0; i < items.size(); ++i) index.insert(items[i].toUpper(), i);
  struct Term {
    int item;
    double loading;
  };
  std::vector<std::vector<Term>> terms(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    const QString no = g.cell(rows[r], QStringLiteral("NO")).section(QLatin1Char(' '), 0, 0);
    QStringList words;
    for (QString w : keywordsOf(g.cell(rows[r], QStringLiteral("KEYWORDS"))))
      words << w.replace(QLatin1Char(' '), QLatin1Char('_'));
    words.sort();
    for (const QString& w : words) {
      const int at = index.value(w.toUpper(), -1);
      if (at >= 0)
        terms[r].push_back({at, GetMaxTopicLoading(w, QLatin1Char(' ') + no + QLatin1Char(' '))});
    }
  }
  std::vector<double> totals(rows.size(), 0.0);
  std::vector<int> cases(rows.size(), 0);
  for (quint32 record : records) {
    const std::vector<double> f = frequencies(record);
    for (size_t r = 0; r < rows.size(); ++r) {
      double e = 0;
      for (const Term& t : terms[r])
        if (size_t(t.item) < f.size()) e += f[size_t(t.item)] * t.loading;
      // Example: loadings 0.5 and 0.8 with case frequencies 2 and 1 give e=1.8, adding 1 to the
      // total and counting the case; e=0.9 adds 0 and is not counted.
      totals[r] += std::trunc(e);
      if (e >= 1) ++cases[r];
    }
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    g.setCell(rows[r], QStringLiteral("EST. FREQ"), QString::number(qint64(totals[r])));
    g.setCell(rows[r], QStringLiteral("EST. CASES"), QString::number(cases[r]));
    // With no cases the percentage is 0 instead of a division by zero.
    const double pct = records.isEmpty() ? 0 : 100.0 * cases[r] / double(records.size());
    g.setCell(rows[r], QStringLiteral("% EST. CASES"), FixedNumber(pct, 2) + QLatin1Char('%'));
  }
}
}  // namespace

void UpdateAllFrequencies(const QStringList& items, const QList<quint32>& records,
                          const CaseItemFrequencies& frequencies) {
  // Every row index from 0 to rowCount-1, in grid order.
  std::vector<int> rows(size_t(topicRunState().Grid.rowCount()));
  for (size_t r = 0; r < rows.size(); ++r) rows[r] = int(r);
  updateRows(rows, items, records, frequencies);
}

void UpdateFrequencies(int row, const QStringList& items, const QList<quint32>& records,
                       const CaseItemFrequencies& frequencies) {
  // An out-of-range row is ignored.
  if (row >= 0 && row < topicRunState().Grid.rowCount())
    updateRows({row}, items, records, frequencies);
}

void UpdateAllFrequencies() {
  // Called before frequencies are requested from the engine's record-by-category table.
  EnsureRecordCategoryTable();
  RunState& run = runState();
  QStringList items;
  for (int i = 0; i < run.IncludedItems.Count(); ++i) items << run.IncludedItems[i];
  QList<quint32> records;
  for (int i = 0; i < run.ProcessedRecords.Count(); ++i)
    records << run.ProcessedRecords[i].toUInt();
  UpdateAllFrequencies(items, records, [](quint32 record) {
    return twCommon_ContentAnalysis_RecordCategoryFrequencies(record, 0);
  });
}

// One block per row in grid order: the topic name line, then keyword lines, then exception lines.
QString BuildTopicDictionary(bool withLoadings) {
  const TopicGrid& g = topicRunState().Grid;
  QString text;
  for (int r = 0; r < g.rowCount(); ++r) {
    const QString no = g.cell(r, QStringLiteral("NO")).section(QLatin1Char(' '), 0, 0);
    QString name = g.cell(r, QStringLiteral("TOPIC"));
    if (name.isEmpty()) name = QStringLiteral("TOPIC ") + no;
    // Line breaks become ';', trailing blanks and ';' are cut, parentheses become blanks, and runs
    // of blanks collapse to one.
    name.replace(QStringLiteral("\r\n"), QStringLiteral(";"))
        .replace(QLatin1Char('\n'), QLatin1Char(';'));
    while (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char(';'))) name.chop(1);
    name.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
    while (name.contains(QStringLiteral("  ")))
      name.replace(QStringLiteral("  "), QStringLiteral(" "));
    text += name + QStringLiteral("\r\n");
    // Phrases stand after a blank line: a line break parts items as "; " does.
    QString keywords = g.cell(r, QStringLiteral("KEYWORDS"));
    // Line breaks become "; " so phrase blocks split like other items; the empty piece a blank
    // line leaves is dropped by keywordsOf.
    keywords.replace(QStringLiteral("\r\n"), QStringLiteral("; "))
        .replace(QLatin1Char('\n'), QStringLiteral("; "));
    for (const QString& word : keywordsOf(keywords)) {
      const double weight =
          withLoadings ? GetMaxTopicLoading(word, QLatin1Char(' ') + no + QLatin1Char(' ')) : 1;
      QString item = word;
      item.replace(QLatin1Char(' '), QLatin1Char('_'));
      text += QLatin1Char('\t') + item + QStringLiteral(" (") + GeneralNumber(weight) +
              QStringLiteral(")\r\n");
    }
    // Exceptions go in with weight 0.
    for (const QString& entry : keywordsOf(g.cell(r, QStringLiteral("EXCEPTIONS")))) {
      QString item = entry;
      item.replace(QLatin1Char(' '), QLatin1Char('_'));
      text += QLatin1Char('\t') + item + QStringLiteral(" (0)\r\n");
    }
  }
  return text;
}

namespace {
// Items of a cell split at "; " and line breaks, quotes of the grid undone.
QStringList cellItems(const QString& cell) {
  QString text = cell;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("; "))
      .replace(QLatin1Char('\n'), QStringLiteral("; "));
  return keywordsOf(text);
}

QString itemName(QString item) { return item.replace(QLatin1Char(' '), QLatin1Char('_')); }
}  // namespace

// Sorts the shared grid in place by THEME, case-insensitively and stably, so later readers see the
// new row order. A theme line is written only when the theme differs from the previous row, and
// topics and items are indented one TAB deeper under themes.
TopicModelText TopicModelLines() {
  TopicGrid& g = topicRunState().Grid;
  const int theme = g.column(QStringLiteral("THEME"));
  if (theme >= 0)
    std::stable_sort(g.rows.begin(), g.rows.end(),
                     [theme](const QStringList& a, const QStringList& b) {
                       return a.value(theme).compare(b.value(theme), Qt::CaseInsensitive) < 0;
                     });
  const bool weights = extractionSettings().isTopicWeights;
  const QString prefix = theme >= 0 ? QStringLiteral("\t\t") : QStringLiteral("\t");
  TopicModelText out;
  QString previousTheme;
  bool first = true;
  for (int r = 0; r < g.rowCount(); ++r) {
    const QString no = g.cell(r, QStringLiteral("NO"));
    QString name = g.cell(r, QStringLiteral("TOPIC"));
    // Leading and trailing line breaks and blanks are stripped, ';' is removed, and inner line
    // breaks become " & ".
    while (!name.isEmpty() &&
           (name.front() == QLatin1Char('\r') || name.front() == QLatin1Char('\n') ||
            name.front() == QLatin1Char(' ')))
      name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == QLatin1Char('\r') ||
                               name.back() == QLatin1Char('\n') || name.back() == QLatin1Char(' ')))
      name.chop(1);
    name.remove(QLatin1Char(';'));
    name.replace(QStringLiteral("\r\n"), QStringLiteral(" & "))
        .replace(QLatin1Char('\n'), QStringLiteral(" & "));
    if (name.isEmpty()) name = QStringLiteral("TOPIC ") + no.section(QLatin1Char(' '), 0, 0);
    if (theme >= 0) {
      QString t = g.cell(r, QStringLiteral("THEME")).trimmed();
      if (t.isEmpty()) t = QStringLiteral("Misc");
      if (first || t != previousTheme) out.treeLines << t;
      previousTheme = t;
      out.treeLines << QLatin1Char('\t') + name;
    } else {
      out.treeLines << name;
    }
    first = false;
    for (const QString& item : cellItems(g.cell(r, QStringLiteral("KEYWORDS")))) {
      double weight =
          weights ? GetMaxTopicLoading(item, QLatin1Char(' ') + no + QLatin1Char(' ')) : 1;
      // A phrase (an item with a blank) whose loading lookup gives 0 is written with weight 1; a
      // single word keeps 0.
      if (weight == 0 && item.contains(QLatin1Char(' '))) weight = 1;
      out.treeLines << prefix + itemName(item) + QStringLiteral(" (") + GeneralNumber(weight) +
                           QLatin1Char(')');
    }
    for (const QString& item : cellItems(g.cell(r, QStringLiteral("EXCEPTIONS"))))
      out.treeLines << prefix + itemName(item) + QStringLiteral(" (0)");
    // Corrections are "old=new"; at > 0 skips items with no '=' or an empty left side.
    for (const QString& item : cellItems(g.cell(r, QStringLiteral("SPELLING CORRECTIONS")))) {
      const qsizetype at = item.indexOf(QLatin1Char('='));
      if (at > 0)
        out.substitutions.emplace_back(item.left(at).trimmed(), item.mid(at + 1).trimmed());
    }
  }
  return out;
}

// Builds the tree lines and substitutions first; if the tree lines report any problem, it throws
// before anything is written.
void SaveTopicsAsModel(const QString& fileName) {
  // Everything is built before the file is touched.
  const TopicModelText text = TopicModelLines();
  TCategorizationModel model(textSettings());
  const TCategorizationModel& current = currentModel();
  model.exclusionList = current.exclusionList;
  model.substitutions = current.substitutions;
  for (const auto& [word, replacement] : text.substitutions) {
    // A current substitution list holding only one entry with an empty word is cleared before the
    // first correction is added.
    if (model.substitutions.size() == 1 && model.substitutions[0].word.isEmpty())
      model.substitutions.clear();
    model.substitutions.push_back({word, replacement});
  }
  const std::vector<LineProblem> problems = model.tree.fromTabLines(text.treeLines);
  if (!problems.empty())
    throw std::runtime_error(
        QStringLiteral("Unable to build the dictionary from the topics").toStdString());
  model.workingOnTemporaryCopy = true;  // not the main model: no save notices for it
  const bool overlap = textSettings().Overlap;
  // Overlap is forced on for the save; a failed save restores the previous value before throwing.
  textSettings().Overlap = true;
  if (!SaveCategorizationProcess(model, fileName, false)) {
    textSettings().Overlap = overlap;
    throw std::runtime_error(QStringLiteral("Unable to write %1").arg(fileName).toStdString());
  }
  // The saved file's model name may differ from fileName; that name becomes the current model file
  // and is loaded.
  const QString target = ModelFileName(fileName);
  programState().CurrentModelFile = target;
  LoadCategorizationProcess(target, false);
  if (topicRunnerHooks().modelSaved) topicRunnerHooks().modelSaved(target);
}

QString CleanTopicName(int row) {
  const TopicGrid& g = topicRunState().Grid;
  QString name = g.cell(row, QStringLiteral("TOPIC"));
  // Only trailing breaks and blanks are cut here, unlike TopicModelLines, which also strips
  // leading ones.
  while (!name.isEmpty() && (name.back() == QLatin1Char('\r') || name.back() == QLatin1Char('\n') ||
                             name.back() == QLatin1Char(' ')))
    name.chop(1);
  name.replace(QStringLiteral("\r\n"), QStringLiteral(" & "))
      .replace(QLatin1Char('\n'), QStringLiteral(" & "));
  // The whole trimmed NO cell is used, so a merged row with NO "3 7" shows as "TOPIC 3 7".
  if (name.isEmpty()) name = QStringLiteral("TOPIC ") + g.cell(row, QStringLiteral("NO")).trimmed();
  return name;
}

QStringList MergeCandidates(int selectedRow) {
  QStringList names;
  for (int r = 0; r < topicRunState().Grid.rowCount(); ++r)
    if (r != selectedRow) names << CleanTopicName(r);
  return names;
}

// Indexes the candidate list, which omits the selected row: selecting row 3 preselects candidate
// 2, which is row 2, the row above; row 0 preselects the first candidate.
int MergePreselection(int selectedRow) { return selectedRow <= 0 ? 0 : selectedRow - 1; }

int MergeTopic(int selectedRow, const QString& targetName) {
  TopicGrid& g = topicRunState().Grid;
  int target = -1;
  // When several other rows share the name, the last one wins.
  for (int r = 0; r < g.rowCount(); ++r)
    if (r != selectedRow && CleanTopicName(r) == targetName) target = r;
  if (target < 0 || selectedRow < 0 || selectedRow >= g.rowCount()) return -1;
  // The selected row's keywords become a block after a blank line; its number joins the target's,
  // so "2" and "5" give "2 5".
  g.setCell(target, QStringLiteral("KEYWORDS"),
            g.cell(target, QStringLiteral("KEYWORDS")).trimmed() + QStringLiteral("\n\n") +
                g.cell(selectedRow, QStringLiteral("KEYWORDS")));
  g.setCell(target, QStringLiteral("NO"),
            g.cell(target, QStringLiteral("NO")).trimmed() + QLatin1Char(' ') +
                g.cell(selectedRow, QStringLiteral("NO")));
  g.removeRow(selectedRow);
  // The removal shifts later rows up: target 4 with selected row 1 becomes 3.
  if (selectedRow < target) --target;
  topicModelingState().LastTopicRow = -1;
  return target;
}

std::vector<std::pair<QString, QStringList>> TopicEditGroups(int row) {
  const TopicGrid& g = topicRunState().Grid;
  QString keywords = g.cell(row, QStringLiteral("KEYWORDS"));
  // Blank lines and "; " both become ';', so one split yields items from every block; an item
  // containing a blank counts as a phrase.
  keywords.replace(QStringLiteral("\n\n"), QStringLiteral(";"))
      .replace(QStringLiteral("; "), QStringLiteral(";"));
  QStringList words, phrases;
  for (const QString& item : keywords.split(QLatin1Char(';'))) {
    if (item.isEmpty()) continue;
    (item.contains(QLatin1Char(' ')) ? phrases : words) << item;
  }
  auto splitItems = [](QString text) {
    // Exceptions and corrections drop their line breaks, are split at "; ", and lose blank pieces.
    text.remove(QLatin1Char('\n'));
    QStringList out;
    for (const QString& p : text.split(QStringLiteral("; ")))
      if (!p.trimmed().isEmpty()) out << p;
    return out;
  };
  std::vector<std::pair<QString, QStringList>> groups;
  if (!words.isEmpty()) groups.emplace_back(QStringLiteral("WORDS"), words);
  if (!phrases.isEmpty()) groups.emplace_back(QStringLiteral("PHRASES"), phrases);
  const QStringList exceptions = splitItems(g.cell(row, QStringLiteral("EXCEPTIONS")));
  if (!exceptions.isEmpty()) groups.emplace_back(QStringLiteral("EXCEPTIONS"), exceptions);
  const QStringList corrections = splitItems(g.cell(row, QStringLiteral("SPELLING CORRECTIONS")));
  if (!corrections.isEmpty())
    groups.emplace_back(QStringLiteral("SPELLING CORRECTIONS"), corrections);
  return groups;
}

void RemoveTopicItems(int row, const std::vector<std::pair<QString, QString>>& groupAndItem,
                      bool exclude) {
  TopicGrid& g = topicRunState().Grid;
  if (row < 0 || row >= g.rowCount()) return;
  ExclusionEditor editor(currentModel(), changeJournal());
  for (const auto& [group, item] : groupAndItem) {
    const QString column = group == QLatin1String("SPELLING CORRECTIONS")
                               ? QStringLiteral("SPELLING CORRECTIONS")
                           : group == QLatin1String("EXCEPTIONS") ? QStringLiteral("EXCEPTIONS")
                                                                  : QStringLiteral("KEYWORDS");
    // The leading "\n\n" lets the first item match like the others, and the ';' added to the
    // search text lets the last one match. Indices in searched are the same as in text, since it
    // only adds a character at the end.
    QString text = QStringLiteral("\n\n") + g.cell(row, column);
    const QString searched = text + QLatin1Char(';');
    qsizetype at = searched.indexOf(QStringLiteral("\n\n") + item + QLatin1Char(';'));
    if (at < 0) at = searched.indexOf(QStringLiteral("; ") + item + QLatin1Char(';'));
    if (at < 0) {
      // The last word before a block of phrases: "; word" followed by a blank line.
      const qsizetype end = searched.indexOf(QStringLiteral("; ") + item + QStringLiteral("\n\n"));
      // Here the "; " before the item is removed with it: "a; b" followed by a blank line and a
      // phrase block, minus b, leaves "a" followed by the same block.
      if (end >= 0) text.remove(end, item.size() + 2);
    } else {
      // The offset of 2 skips the separator, so the item and its ';' go and the separator stays:
      // "a; b; c" minus b leaves "a;  c", whose double blank is collapsed below.
      text.remove(at + 2, item.size() + 1);
    }
    if (exclude) {
      if (group == QLatin1String("SPELLING CORRECTIONS"))
        editor.AddToExclusionList(item.section(QLatin1Char('='), 1).trimmed());
      else
        editor.AddToExclusionList(QString(item).replace(QLatin1Char(' '), QLatin1Char('_')));
    }
    while (text.contains(QStringLiteral("  ")))
      text.replace(QStringLiteral("  "), QStringLiteral(" "));
    text.replace(QStringLiteral("\n "), QStringLiteral("\n"));
    // Drops the "\n\n" added for the search.
    text = text.mid(2).trimmed();
    // The last item of a cell leaves its separator behind.
    if (text.endsWith(QLatin1Char(';'))) text = text.chopped(1).trimmed();
    g.setCell(row, column, text);
  }
}

}  // namespace vx
