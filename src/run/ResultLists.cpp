/*
 * Turns the engine's category and leftover-word texts into the two result lists of runState(),
 * applies the selection criteria, and queues the leftover words taken in for conversion into
 * categories. The other functions wait on the engine's background jobs while showing progress,
 * read the run's counters and write the collection statistics report. Rows are gathered in vectors
 * and copied into the FastStringList objects only at the end. Meanwhile IncludedItems also serves
 * as a scratch list for sorting and crosstab lookups, with each row carrying its vector index as
 * column 4. ReadEngineCounters ends by rebuilding the report, which also reads ShownFrequency.
 */
#include "run/ResultLists.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "engine/TW_Common_Interface.h"
#include "run/RunState.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr Translator trResultLists{"Engine"};

const QString kResultListsLineEnd = QStringLiteral("\r\n");

// One item while the lists are being filled.
struct Row {
  QString text;
  double freq = 0;
  double cases = 0;
  double kind = 0;   // column 3: 0 category, 1 word taken in or ranked by a statistic
  double extra = 0;  // column 5
  // Set only on leftover words copied in by the inclusion rule. It tells them apart from
  // categories of the same name and marks them for removal from the leftover list.
  bool takenIn = false;
};

// Lines as the engine splits them: CR LF, CR or LF end a line; a final line end adds none.
QStringList itemLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines << text.mid(start, i - start);
    // CR LF counts as one line end: "a\r\nb\rc\n" gives a, b and c, while "a\n\nb" gives a, an
    // empty line and b.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

// Rebuilds the list from scratch in vector order. Order (column 4) takes the row's vector index,
// which keepBest and rankByStatistic read back to find the row after the list was sorted or
// searched.
void fillList(FastStringList& list, const std::vector<Row>& rows) {
  list.ClearWithItems();
  list.SetSorted(false);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const Row& r = rows[i];
    auto record = std::make_unique<ItemType>();
    record->Freq = r.freq;
    record->NbCases = r.cases;
    record->LastCase = r.kind;
    record->Order = i;
    record->Extra = r.extra;
    list.AddObject(r.text, std::move(record));
  }
}

// Reads the frequencies and case counts of every line of `text` in two engine calls.
// False (after the message) when the engine's arrays are shorter than the list; the
// rows read until then stay.
template <class Freq, class Cases>
bool readItems(const QString& text, Freq frequencies, Cases numberOfRecords, double processed,
               std::vector<Row>& rows, double* total) {
  const QStringList items = itemLines(text);
  // Each call takes the whole text at once, and the loop pairs index i of both arrays with
  // items[i].
  const TtwArrayOfDouble freq = frequencies(text, 0);
  const TtwArrayOfLongWord cases = numberOfRecords(text, 0);
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (i >= static_cast<qsizetype>(freq.size()) || i >= static_cast<qsizetype>(cases.size())) {
      ShowMessageText(QString::number(freq.size()) + QStringLiteral("  ") +
                      QString::number(cases.size()) + QStringLiteral("  ") + text);
      return false;
    }
    Row r;
    r.text = items[i];
    r.freq = freq[i];
    r.cases = cases[i];
    r.extra = TfIdf(r.freq, r.cases, processed);
    if (total) *total += r.freq;
    rows.push_back(std::move(r));
  }
  return true;
}

// Column numbers as fillList stores them. Column 4 and any other number read as 0, so a sort or
// threshold on them compares zeros.
double column(const Row& r, int c) {
  switch (c) {
    case 1:
      return r.freq;
    case 2:
      return r.cases;
    case 3:
      return r.kind;
    case 5:
      return r.extra;
    default:
      return 0;
  }
}

// A cell of the crosstab table read as a number; NaN when it is none.
double cellNumber(const QString& cell) {
  const QString t = cell.trimmed();
  bool ok = false;
  double v = QLocale().toDouble(t, &ok);
  // The user's locale is tried first, so a German "1,5" reads 1.5. The C format follows, so "1.5"
  // still reads under such a locale.
  if (!ok) v = t.toDouble(&ok);
  return ok ? v : std::nan("");
}

// Ranks the included items by an association statistic of the crosstab window.
void rankByStatistic(std::vector<Row>& rows, int criterion) {
  RunHooks& hooks = runHooks();
  // Without a crosstab window the rows stay as they were, with column 5 still holding TF*IDF.
  if (!hooks.crosstabStatisticTable) return;
  RunState& run = runState();
  // The list is refilled so that IndexOf finds each table row's item and column 4 gives its vector
  // index.
  fillList(run.IncludedItems, rows);
  interaction().setBusyCursor(true);
  const QList<QStringList> table =
      hooks.crosstabStatisticTable(criterion - 2, textSettings().PredictingVar);
  interaction().setBusyCursor(false);
  for (const QStringList& cells : table) {
    if (cells.isEmpty()) continue;
    const int i = run.IncludedItems.IndexOf(cells.first());
    if (i < 0) continue;
    const double v = cells.size() >= 2 ? cellNumber(cells[cells.size() - 2]) : std::nan("");
    Row& r = rows[static_cast<int>(run.IncludedItems.GetValue(i, 4))];
    // Example: a statistic of -0.25 gives 250, and an unreadable cell gives 0. Items missing from
    // the table keep their kind and their TF*IDF.
    r.extra = std::isnan(v) ? 0 : std::fabs(v) * 1000;
    r.kind = 1;
  }
  if (hooks.clearCrosstabResultMarks) hooks.clearCrosstabResultMarks();
}

// Keeps the `keep` best rows by two columns, descending (the list's column sort).
void keepBest(std::vector<Row>& rows, int column1, int column2, int keep) {
  FastStringList& list = runState().IncludedItems;
  fillList(list, rows);
  list.SortByTwoColumns(column1, column2, false);
  std::vector<Row> best;
  // Example: 1500 rows with keep 1000 take the first 1000 of the sorted list. When keep exceeds
  // the row count, every row stays and is only reordered.
  const int n = std::min(keep, list.Count());
  best.reserve(n);
  for (int i = 0; i < n; ++i)
    best.push_back(std::move(rows[static_cast<int>(list.GetValue(i, 4))]));
  // rows now holds only the kept rows, in the sorted order.
  rows = std::move(best);
}

class Throttle {
 public:
  explicit Throttle(int ms) : ms_(ms) { timer_.start(); }
  // Returns true at most once per interval. The first true comes only after one full interval
  // since construction.
  bool due() {
    if (timer_.elapsed() < ms_) return false;
    timer_.restart();
    return true;
  }

 private:
  int ms_;
  QElapsedTimer timer_;
};

void pause(int ms) {
  // Without a pause hook, the wait loops below poll the engine back to back.
  if (runHooks().pause) runHooks().pause(ms);
}

void resultListsCloseProgress() { interaction().showProgress(QString(), false, 0); }

}  // namespace

double TfIdf(double frequency, double cases, double processedCases) {
  // Example: frequency 10 in 10 of 1000 processed cases gives 10 × log10(100) = 20. An item found
  // in every case gives log10(1) = 0.
  if (cases == 0) return 0;
  return frequency * std::log10(processedCases / cases);
}

int MaxShareLimit(int processedCases, int maxPct) {
  // "More than MaxPct percent": an item in exactly that share stays. Whole numbers
  // keep the boundary exact.
  const qint64 share = qint64(processedCases) * maxPct;
  // Example: 250 cases at 30 % give 7500 / 100 + 1 = 76, so an item in 75 cases stays. The 64-bit
  // product keeps large counts from overflowing.
  return static_cast<int>(share / 100 + 1);
}

void FillResultLists(const QString& categories, const QString& leftovers, int mode) {
  RunState& run = runState();
  // Any mode other than 0 or 1 applies no criteria, so both lists take every line read.
  const bool withCriteria = mode == 0 || mode == 1;
  SelectionCriteria c;
  if (mode == 0) c = mainWindowCriteria();
  if (mode == 1) c = clusterPhraseCriteria();
  // IncludedItems is tested here, before the loop below clears it. In mode 0, an empty list from
  // the previous fill turns inclusion on even with ForceInclude off. ForceInclude 2 (grayed) also
  // counts as on.
  const bool inclusion =
      withCriteria && (c.ForceInclude != 0 || (mode == 0 && run.IncludedItems.Count() == 0));

  interaction().setBusyCursor(true);
  const bool caseSensitive = textSettings().CaseSensitive;
  for (FastStringList* list : {&run.IncludedItems, &run.LeftoverWords}) {
    list->ClearWithItems();
    list->SetSorted(false);
    list->SetCaseSensitive(caseSensitive);
  }
  // The total counts category frequencies only, not the leftover words taken in later.
  run.CategoryFrequencyTotal = 0;
  const double processed = run.ProcessedCaseCount;

  std::vector<Row> included;
  readItems(
      categories,
      [](const QString& t, int id) {
        return twCommon_ContentAnalysis_CategoryFrequencyOverall(t, id);
      },
      [](const QString& t, int id) {
        return twCommon_ContentAnalysis_CategoryNumberOfRecords(t, id);
      },
      processed, included, &run.CategoryFrequencyTotal);
  std::vector<Row> left;
  readItems(
      leftovers,
      [](const QString& t, int id) {
        return twCommon_ContentAnalysis_LeftoverFrequencyOverall(t, id);
      },
      [](const QString& t, int id) {
        return twCommon_ContentAnalysis_LeftoverNumberOfRecords(t, id);
      },
      processed, left, nullptr);

  if (inclusion) {
    const int col = c.MinStatF ? 1 : 2;
    // Leftovers are walked from the end, so taken-in words follow the categories in reverse
    // leftover order. Each is copied, and the original leaves the leftover list further down.
    // Example: MinStat 30 by frequency takes in a word of frequency 42 but not one of 29.
    for (auto it = left.rbegin(); it != left.rend(); ++it) {
      if (column(*it, col) < c.MinStat) continue;
      Row r = *it;
      r.kind = 1;
      r.takenIn = true;
      included.push_back(std::move(r));
    }
  }
  // Column of the minimum rule, also reused as the second sort key when ranking by a statistic. It
  // is 1 (frequency) when that rule is off.
  const int minColumn = withCriteria && c.ForceExclude ? (c.MinStatF2 ? 1 : 2) : 1;
  if (withCriteria && c.ForceExclude) {
    // The minimum and share rules act on categories and taken-in words alike.
    std::erase_if(included, [&](const Row& r) { return column(r, minColumn) < c.MinStat2; });
  }
  if (withCriteria && c.ForceExclude2) {
    const int limit = MaxShareLimit(run.ProcessedCaseCount, c.MaxPct);
    std::erase_if(included, [&](const Row& r) { return r.cases >= limit; });
  }
  // Ranking runs only when more than NMaxItem items remain. Criteria outside 0..14 fall back to
  // the default order: frequency, then TF*IDF.
  if (withCriteria && c.MaxItems && static_cast<int>(included.size()) > c.NMaxItem) {
    int column1 = 1, column2 = 5;
    switch (c.MaxItemCriteria) {
      case 1:
        column1 = 2, column2 = 1;
        break;
      case 2:
        column1 = 5, column2 = 1;
        break;
      default:
        if (c.MaxItemCriteria >= 3 && c.MaxItemCriteria <= 14) {
          rankByStatistic(included, c.MaxItemCriteria);
          column1 = 5, column2 = minColumn;
        }
        break;
    }
    keepBest(included, column1, column2, c.NMaxItem);
  }

  const QStringList categoryNames = itemLines(categories);
  const QSet<QString> categorySet(categoryNames.begin(), categoryNames.end());
  if (mode == 0) {
    // Built only for the main run and only with categorization active. Names containing " /R/" are
    // never listed, and the set holds names as the engine returned them, before any "-C" rename
    // below.
    QStringList& empty = EmptyCategoryList();
    empty.clear();
    if (textSettings().CategorizationActive)
      for (const CategoryOrderEntry& e : activeModel().CategoryOrderList)
        if (!e.name.contains(QLatin1String(" /R/")) && !categorySet.contains(e.name))
          empty << e.name;
    empty.sort();
  }
  // Cleared on every fill, so only the words taken in by this fill wait for conversion.
  run.PendingLeftoverWords.clear();

  if (inclusion) {
    // A word taken in under a category's name: the category gives way as name + "-C".
    QSet<QString> clashing;
    for (const Row& r : included)
      if (r.takenIn && categorySet.contains(r.text)) clashing.insert(r.text);
    if (!clashing.isEmpty()) {
      for (const QString& name : std::as_const(clashing))
        twCommon_ContentAnalysis_RenameCategory(name, name + QStringLiteral("-C"), 0);
      for (Row& r : included)
        if (!r.takenIn && clashing.contains(r.text)) r.text += QStringLiteral("-C");
      auto& order = activeModel().CategoryOrderList;
      for (CategoryOrderEntry& e : order)
        if (clashing.contains(e.name)) e.name += QStringLiteral("-C");
      std::sort(
          order.begin(), order.end(),
          [](const CategoryOrderEntry& x, const CategoryOrderEntry& y) { return x.name < y.name; });
    }

    // Built after all the rules. A word taken in but then removed by the minimum, share or maximum
    // rule stays a leftover word and is not converted.
    QSet<QString> takenIn;
    for (const Row& r : included)
      if (r.takenIn) takenIn.insert(r.text);
    Throttle throttle(300);
    const qsizetype n = static_cast<qsizetype>(left.size());
    std::vector<bool> drop(left.size(), false);
    // Walked backwards, with progress shown at most every 300 ms. The pending text therefore lists
    // words in reverse order, which ConvertPendingLeftovers sorts.
    for (qsizetype i = n - 1; i >= 0; --i) {
      if (throttle.due())
        interaction().showProgress(trResultLists("Adding words"), false, 100.0 * (n - i) / n);
      if (!takenIn.contains(left[i].text)) continue;
      run.PendingLeftoverWords += left[i].text + kResultListsLineEnd;
      drop[i] = true;
    }
    std::vector<Row> kept;
    kept.reserve(left.size() - takenIn.size());
    for (qsizetype i = 0; i < n; ++i)
      if (!drop[i]) kept.push_back(std::move(left[i]));
    left = std::move(kept);
  }

  fillList(run.IncludedItems, included);
  fillList(run.LeftoverWords, left);
  run.IncludedItems.SetSorted(true);
  run.LeftoverWords.SetSorted(true);
  resultListsCloseProgress();
  interaction().setBusyCursor(false);
}

QStringList& EmptyCategoryList() {
  static QStringList list;
  return list;
}

void ConvertPendingLeftovers() {
  RunState& run = runState();
  // With nothing pending, only the progress display is closed.
  if (run.PendingLeftoverWords.isEmpty()) {
    resultListsCloseProgress();
    return;
  }
  QStringList words = itemLines(run.PendingLeftoverWords);
  words.sort();
  // Conversion starts only after the engine's indexing has finished. ConversionStart feeds the
  // elapsed seconds shown by WaitForLeftoverConversion.
  WaitForDbIndexing();
  run.ConversionStart = QDateTime::currentDateTime();
  twCommon_ContentAnalysis_ConvertLeftoverToCategory(
      words.join(kResultListsLineEnd) + kResultListsLineEnd, true, 0);
  // Cleared after the hand-over, so a second call converts nothing.
  run.PendingLeftoverWords.clear();
}

void WaitForDbIndexing() {
  // etc is a day number with a fraction. Its distance from now, converted to milliseconds and
  // multiplied by 3.2, is the time against which the progress percentage is measured.
  const double etc = twCommon_ContentAnalysis_DbIndexingETC(0);
  // Day numbers count from 30 December 1899.
  const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
  const double nowDays = epoch.msecsTo(QDateTime::currentDateTime()) / 86400000.0;
  // Example: etc 2 seconds ahead of now gives 6400 ms. After 3200 ms of waiting the bar shows 50
  // %, and it stays at 100 % once the estimate is passed.
  const double estimate = (etc - nowDays) * 86400000.0 * 3.2;
  if (twCommon_ContentAnalysis_DbIndexingIsFinished(0)) return;
  // The banner announcing a long wait appears only for estimates above 3 seconds. An estimate of 0
  // or less shows 0 % throughout.
  if (estimate > 3000)
    interaction().showProgress(trResultLists("Indexing (it can be long)"), false, 0);
  QElapsedTimer elapsed;
  elapsed.start();
  while (!twCommon_ContentAnalysis_DbIndexingIsFinished(0)) {
    const double pct = estimate > 0 ? std::min(100.0, elapsed.elapsed() / estimate * 100) : 0;
    interaction().showProgress(trResultLists("Indexing"), false, pct);
    pause(500);
  }
  resultListsCloseProgress();
}

void WaitForLeftoverConversion(int instanceId) {
  // If the conversion has already finished, this returns before the second indexing wait and
  // leaves ConversionStart as it was.
  if (twCommon_ContentAnalysis_LeftoverToCategoryIsFinished(instanceId)) return;
  RunState& run = runState();
  int progress = 0;
  // The loop also stops once the reported progress reaches 100, even if the engine does not yet
  // report finished.
  while (!twCommon_ContentAnalysis_LeftoverToCategoryIsFinished(instanceId) && progress < 100) {
    progress = twCommon_ContentAnalysis_LeftoverToCategoryProgress(instanceId);
    const double seconds = run.ConversionStart.msecsTo(QDateTime::currentDateTime()) / 1000.0;
    interaction().showProgress(trResultLists("Moving data ") + QString::number(seconds, 'f', 1),
                               false, progress);
    pause(200);
  }
  // ConversionStart is reset before the second indexing wait on instance 0, which shows no
  // percentage.
  run.ConversionStart = QDateTime::currentDateTime();
  while (!twCommon_ContentAnalysis_DbIndexingIsFinished(0)) {
    interaction().showProgress(trResultLists("Second Indexing"), false, 0);
    pause(200);
  }
  resultListsCloseProgress();
}

void WaitForOccurrenceMatrix() {
  while (!twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(0)) {
    interaction().showProgress(trResultLists("Computing Cooccurrences"), false,
                               twCommon_ContentAnalysis_OccurrenceMatrixProgress(0));
    pause(200);
  }
  resultListsCloseProgress();
}

void EnsureRecordCategoryTable() {
  // An existing table needs no work. Otherwise the included items are set sorted before their text
  // goes to the engine, which builds the table in the background.
  if (twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists(0)) return;
  FastStringList& items = runState().IncludedItems;
  items.SetSorted(true);
  const QString title = trResultLists("Computing record frequency table");
  interaction().showProgress(title, false, 0);
  twCommon_ContentAnalysis_CreateRecordCategoryFrequenciesTable(items.Text(), 0);
  while (!twCommon_ContentAnalysis_RecordCategoryFrequenciesTableIsFinished(0)) {
    const int p = twCommon_ContentAnalysis_RecordCategoryFrequenciesTableProgress(0);
    interaction().showProgress(title + u' ' + QString::number(p), false, p);
    pause(300);
  }
  resultListsCloseProgress();
}

void ReadEngineCounters() {
  RunState& run = runState();
  EngineCounters& k = run.Counters;
  // Counters are always read from instance 0.
  const int id = 0;
  const quint32 tokens = twCommon_ContentAnalysis_NumberOfTokens(id);
  k.Tokens = tokens;
  k.Tokens64 = tokens;
  run.TotalTokenCount = tokens;
  const quint32 excluded = twCommon_ContentAnalysis_NumberOfExclusionHits(id);
  // The subtraction is done on the unsigned counts: 1000 tokens with 400 exclusion hits give 600.
  k.TokensNotExcluded = static_cast<qint32>(tokens - excluded);
  k.Sentences = static_cast<qint32>(twCommon_ContentAnalysis_NumberOfSentences(id));
  k.Paragraphs = static_cast<qint32>(twCommon_ContentAnalysis_NumberOfParagraphsNotEmpty(id));
  k.Types = static_cast<qint32>(twCommon_ContentAnalysis_NumberOfTypes(id));
  k.ExcludedTokens = excluded;
  k.Leftovers = twCommon_ContentAnalysis_NumberOfLeftovers(id);
  k.TokenHits = twCommon_ContentAnalysis_NumberOfTokenHits(id);
  k.SentenceHits = static_cast<qint32>(twCommon_ContentAnalysis_NumberOfSentenceHits(id));
  k.ParagraphHits = static_cast<qint32>(twCommon_ContentAnalysis_NumberOfParagraphHits(id));
  k.RecordHits = static_cast<qint32>(twCommon_ContentAnalysis_NumberOfRecordHits(id));
  k.DocumentHits = static_cast<qint32>(twCommon_ContentAnalysis_NumberOfDocumentHits(id));
  k.Documents = static_cast<qint32>(twCommon_ContentAnalysis_NumberOfDocuments(id));
  // This stays 0 unless both run times are set, and a zero here ends the report at the processing
  // speed line.
  k.ProcessingSeconds = run.RunStart.isValid() && run.RunEnd.isValid()
                            ? run.RunStart.msecsTo(run.RunEnd) / 1000.0
                            : 0;
  // The report is rebuilt from these counters at once.
  BuildCollectionStatistics();
}

namespace {

struct ReportEnded {};

// Numbers of the report: with thousands separators, or "fixed" without them. A value
// that is not a number ends the report.
QString grouped(double v, int decimals) {
  // Example: a run with 0 tokens makes the Type/Token Ratio 0/0, so the report stops after the
  // word forms line and keeps what was written up to there.
  if (!std::isfinite(v)) throw ReportEnded{};
  return QLocale().toString(v, 'f', decimals);
}
QString fixed(double v, int decimals) {
  if (!std::isfinite(v)) throw ReportEnded{};
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(v, 'f', decimals);
}

class Report {
 public:
  // Clears the target on construction, so each build replaces the previous report.
  explicit Report(QString& text) : text_(text) { text_.clear(); }
  void line(const char* format, const QString& value = QString(), bool lineEnd = true) {
    QString t = trResultLists(format);
    // %s is replaced before %% is turned into a single percent sign.
    t.replace(QStringLiteral("%s"), value).replace(QStringLiteral("%%"), QStringLiteral("%"));
    text_ += t;
    if (lineEnd) text_ += kResultListsLineEnd;
  }
  void raw(const QString& t) { text_ += t; }

 private:
  QString& text_;
};

}  // namespace

void BuildCollectionStatistics() {
  RunState& run = runState();
  const EngineCounters& k = run.Counters;
  Report r(run.CollectionStatisticsText);
  try {
    const double tokens = k.Tokens;
    const double excluded = static_cast<double>(k.ExcludedTokens);
    const double shown = run.ShownFrequency;
    const double nonEmpty = run.NonEmptyCaseCount;
    r.line("COLLECTION STATISTICS");
    r.line("     Total number of cases: %s", grouped(run.ProcessedCaseCount, 0));
    r.line("     Total number of non-empty cases: %s", grouped(nonEmpty, 0));
    // Duplicates are reported as documents or as paragraphs, only when some were removed, each
    // next to the matching count.
    if (!run.DuplicatesByParagraph && run.DuplicateCount > 0)
      r.raw(trResultLists("     Duplicate documents: ") + QString::number(run.DuplicateCount) +
            kResultListsLineEnd);
    r.line("     Total number of paragraphs: %s", grouped(k.Paragraphs, 0));
    if (run.DuplicatesByParagraph && run.DuplicateCount > 0)
      r.raw(trResultLists("     Duplicate paragraphs: ") + grouped(run.DuplicateCount, 0) +
            kResultListsLineEnd);
    r.line("     Total number of sentences: %s", grouped(k.Sentences, 0));
    r.line("     Total number of words (token): %s", grouped(tokens, 0));
    r.line("     Total number of word forms (type): %s", grouped(k.Types, 0));
    r.line("     Type/Token Ratio: %s", fixed(k.Types / tokens, 3));
    r.line("     Total words excluded: %s", grouped(excluded, 0));
    r.line("     Percentage of words excluded: %s%%", grouped(excluded / tokens * 100, 1));
    r.line("     Words per sentence: %s", fixed(tokens / k.Sentences, 1));
    r.line("     Words per paragraph: %s", grouped(tokens / k.Paragraphs, 1));
    r.line("     Words per non-empty case: %s", grouped(tokens / nonEmpty, 0));
    r.line("");
    r.line("PERFORMANCE");
    r.line("     Processing time: %s seconds", fixed(k.ProcessingSeconds, 1));
    r.line("     Processing speed: %s words/second", grouped(tokens / k.ProcessingSeconds, 0));
    const QString allWords = fixed(shown / tokens * 100, 1);
    const QString withExcluded = fixed((excluded + shown) / tokens * 100, 1);
    // Without a dictionary the shown items are plain words: a "dictionary" coverage of
    // them would measure nothing.
    if (textSettings().CategorizationActive && !currentModel().tree.isEmpty()) {
      r.raw(kResultListsLineEnd);
      r.line("DICTIONARY COVERAGE");
      r.line("     Percentage of all words: %s%%", allWords);
      r.line("          with excluded words: %s%%", withExcluded);
      r.line("     Percentage of words not excluded: %s%%",
             fixed(shown / (tokens - excluded) * 100, 1));
      r.line("     Percentage of sentences: %s%%", fixed(100.0 * k.SentenceHits / k.Sentences, 1));
      r.line("     Percentage of paragraphs: %s%%",
             fixed(100.0 * k.ParagraphHits / k.Paragraphs, 1));
      // The cases line has no line end of its own. The documents line adds the break only when the
      // document count differs from the non-empty case count.
      r.line("     Percentage of cases: %s%%", fixed(k.RecordHits / nonEmpty * 100, 1), false);
      if (k.Documents != run.NonEmptyCaseCount) {
        r.raw(kResultListsLineEnd);
        r.line("     Percentage of documents: %s%%", fixed(100.0 * k.DocumentHits / k.Documents, 1),
               false);
      }
    } else {
      r.raw(kResultListsLineEnd);
      r.line("WORD COVERAGE");
      r.line("     Percentage of all words: %s%%", allWords);
      r.line("          with excluded words: %s%%", withExcluded);
      // Here the share of words not excluded is measured against the leftover count rather than
      // tokens minus exclusions.
      r.line("     Percentage of words not excluded: %s%%", fixed(shown / k.Leftovers * 100, 1),
             false);
    }
  } catch (const ReportEnded&) {
  }
}

}  // namespace vx
