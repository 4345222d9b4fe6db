// The phrase search over a fake engine and fake documents: what reaches the
// engine, when an earlier extraction is reused, which lines are kept, the grid
// numbers, Stop, the dictionary test, and the options of the small dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/CategorizationModel.h"
#include "frequencies/ClusterPhraseFrm.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/FilterPhraseFrm.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/PhraseOptions.h"
#include "frequencies/Phrases.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/WorkFolder.h"

namespace vx {
namespace {

using test::ScopedInteraction;

// Each call is recorded as a short text in calls, so tests compare the exact order of calls; list
// is what phraseList hands back, and isFinished turns true once polls reaches pollsUntilFinished.
struct FakeEngine : PhraseEngine {
  QStringList calls;
  QString list;
  int pollsUntilFinished = 0;
  bool finishOnStop = false;
  int polls = 0;
  std::function<void()> onStep;
  // The text holds minimum words, maximum words, minimum frequency and the counting mode, so the
  // first search expects "create 2 5 3 frequency".
  void create(int minWords, int maxWords, int minFrequency, bool countCases) override {
    calls << QStringLiteral("create %1 %2 %3 %4")
                 .arg(minWords)
                 .arg(maxWords)
                 .arg(minFrequency)
                 .arg(countCases ? "cases" : "frequency");
  }
  void destroy() override { calls << "destroy"; }
  void setHapaxIsActive(bool active) override { calls << (active ? "hapax on" : "hapax off"); }
  void extractPhrases(const QString&, quint32 record) override {
    calls << QStringLiteral("doc %1").arg(record);
  }
  // Zeroing polls here makes every analysis count its own polls from the start.
  void startPhraseAnalysis(int wanted) override {
    calls << QStringLiteral("start %1").arg(wanted);
    polls = 0;
  }
  // With finishOnStop, zeroing pollsUntilFinished makes the next isFinished true, so an analysis
  // that would never end stops with what it has.
  void stopPhraseAnalysis() override {
    calls << "stop";
    if (finishOnStop) pollsUntilFinished = 0;
  }
  // The post-increment compares before counting: with pollsUntilFinished 0 the first poll compares
  // 0 >= 0 and finishes; with 1000000 only stopPhraseAnalysis can end the loop.
  bool isFinished() override { return polls++ >= pollsUntilFinished; }
  // onStep runs at each step, which lets a test raise the stop flag while the engine works; the
  // result is always 1.
  int step() override {
    if (onStep) onStep();
    return 1;
  }
  int stepProgress() override { return 50; }
  QString phraseList() override {
    calls << "list";
    return list;
  }
  bool saveHits(const QString&, const QString&) override {
    calls << "hits";
    return true;
  }
  // Counts the recorded calls that begin with prefix, e.g. "doc" gives one per record fed to the
  // engine.
  int count(const QString& prefix) const {
    int n = 0;
    for (const QString& c : calls) n += c.startsWith(prefix);
    return n;
  }
};

// documents calls the reading hook with the record number before returning its one text, so a test
// can raise stop at a chosen record.
struct FakeDocuments : PhraseDocuments {
  int records = 4;
  std::function<void(int)> reading;
  int recordCount() override { return records; }
  QStringList documents(int record) override {
    if (reading) reading(record);
    return {QStringLiteral("text of %1").arg(record)};
  }
};

// One engine line: phrase, frequency, cases and length joined by character 31, the ASCII unit
// separator.
QString line(const QString& phrase, int frequency, int cases, int length) {
  const QChar us(31);
  return phrase + us + QString::number(frequency) + us + QString::number(cases) + us +
         QString::number(length);
}

class PhraseSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before reset replaces the host callbacks, so TearDown can put them back.
    savedHost = phraseHost();
    // previousEngine keeps what was installed before the test; reset then installs yet another
    // fake, so engine always points at the newest one.
    previousEngine = installPhraseEngine(newEngine());
    reset();
  }
  // engine is a raw pointer into the fake, while ownership passes to whoever receives the returned
  // pointer.
  std::unique_ptr<PhraseEngine> newEngine() {
    auto fake = std::make_unique<FakeEngine>();
    engine = fake.get();
    return fake;
  }
  // A fresh engine and state; rows of a table call it for each case.
  void reset() {
    installPhraseEngine(newEngine());
    records = 4;
    analysedCases = 4;
    mainRuns = 0;
    reading = nullptr;
    PhraseHost& h = phraseHost();
    // The lambda reads records and reading when a search asks for documents, not now, so a test
    // that sets reading after reset still reaches the fake.
    h.documents = [this] {
      auto d = std::make_unique<FakeDocuments>();
      d->records = records;
      d->reading = reading;
      return std::unique_ptr<PhraseDocuments>(std::move(d));
    };
    // Counts runs of the main document pass; only the preprocessing case expects one.
    h.processDocuments = [this] { ++mainRuns; };
    h.rebuildActiveModel = [] {};
    h.waitForLeftoverConversion = [] {};
    h.analysedCaseCount = [this] { return analysedCases; };
    h.projectCaseCount = [this] { return records; };
    // Fixed hooks make the run repeatable: no random pick, no waiting, and zero elapsed time,
    // which gives "0.0 seconds" in the status.
    h.randomBelow = [](int) { return 0; };
    h.pause = [](int) {};
    h.elapsedMs = [] { return qint64(0); };

    // Threshold 3 by frequency, sort by frequency, two decimals, and empty coverage records, so
    // nothing left by an earlier case counts as reusable.
    PhraseSearch& s = phraseSearch();
    s.Clear();
    s.MinFreqPhrase = 3;
    s.MinCasesTag = 0;
    s.SortPhraseBy = 1;
    s.PctDecimals = 2;
    s.LastPhraseSettings = PhraseCoverage();
    s.PhraseFileSettings = PhraseCoverage();
    s.ToolMaxLength = 5;
    s.IgnoredPhrases.Clear();
    TExtractionSettings& e = extractionSettings();
    e = TExtractionSettings();
    ProgramState& p = programState();
    p.PhrasesExtracted = false;
    p.ResultsOutOfDate = false;
    textSettings().ExclusionActive = true;
    textSettings().PreprocessingActive = false;
    textSettings().SampleOnly = false;
    currentModel().clearLists();
    currentModel().exclusionList = QStringList{"THE", "OF"};
    stopFlag() = false;
    // Both spellings go, because the work file is found without regard to case, and a file left by
    // another test would be reused.
    for (const QString& name : {"phrases.lst", "Phrases.lst"})
      QFile::remove(QDir(GetWorkFolder()).filePath(name));
  }
  void TearDown() override {
    installPhraseEngine(std::move(previousEngine));
    phraseHost() = savedHost;
    stopFlag() = false;
  }
  // Each grid row as one string, e.g. "NEW YORK|5|2|50.00%|2|1.5".
  QStringList phrases() const {
    QStringList out;
    for (const QStringList& row : phraseSearch().Rows) out << row.join(u'|');
    return out;
  }

  FakeEngine* engine = nullptr;
  std::unique_ptr<PhraseEngine> previousEngine;
  PhraseHost savedHost;
  int records = 4;
  int analysedCases = 4;
  int mainRuns = 0;
  std::function<void(int)> reading;
};

// 5001 times 1.5 is 7501.5, rounded half to even to 7502; 2 of 4 cases gives 50.00%; TF-IDF is 5
// times log10(4/2), about 1.505, shown as 1.5; the file starts with the UTF-8 byte order mark and
// ends its line with CRLF.
TEST_F(PhraseSearchTest, FirstSearchFeedsEveryRecordAndAsksOneAndAHalfTimesThePhrases) {
  ScopedInteraction ui;
  extractionSettings().NbMaxPhrases = 5001;
  engine->list = line("NEW YORK", 5, 2, 2);
  phraseSearch().FindPhrasesBtnClick();
  EXPECT_EQ(engine->calls.join(", "),
            "destroy, create 2 5 3 frequency, hapax on, doc 1, doc 2, doc 3, doc 4, start 7502, "
            "list, hits");
  EXPECT_TRUE(programState().PhrasesExtracted);
  EXPECT_EQ(phrases(), QStringList{"NEW YORK|5|2|50.00%|2|1.5"});
  EXPECT_TRUE(PhraseResultsShown());
  EXPECT_EQ(phraseSearch().StatusText, "1 phrases in 0.0 seconds");
  EXPECT_EQ(mainRuns, 0);
  const QByteArray file = test::readAll(QDir(GetWorkFolder()).filePath("phrases.lst"));
  EXPECT_EQ(file, QByteArray("\xEF\xBB\xBF") + line("NEW YORK", 5, 2, 2).toUtf8() + "\r\n");
}

// A second Search reuses what the first left when it covers the new settings:
// the phrase file, else the engine's analysis; otherwise it extracts again.
TEST_F(PhraseSearchTest, ReuseFollowsWhatTheLastExtractionCovered) {
  // The file serves when the new settings keep a subset of what it holds (same mode, threshold no
  // lower, maximum length no longer, no more phrases); the engine serves only while its analysis
  // matches the settings it ran with.
  struct Row {
    const char* name;
    std::function<void()> change;
    bool deleteFile;
    const char* expected;  // "file", "engine" or "extract"
  } rows[] = {
      {"same settings", [] {}, false, "file"},
      {"higher threshold", [] { phraseSearch().MinFreqPhrase = 5; }, false, "file"},
      {"lower threshold", [] { phraseSearch().MinFreqPhrase = 2; }, false, "extract"},
      {"cases instead of frequency", [] { phraseSearch().MinCasesTag = 1; }, false, "extract"},
      {"longer phrases", [] { extractionSettings().MaxWords = 6; }, false, "extract"},
      {"shorter maximum", [] { extractionSettings().MaxWords = 4; }, false, "file"},
      {"more phrases", [] { extractionSettings().NbMaxPhrases = 6000; }, false, "extract"},
      {"file gone", [] {}, true, "engine"},
      {"file gone, lower threshold", [] { phraseSearch().MinFreqPhrase = 2; }, true, "extract"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    ScopedInteraction ui;
    engine->list = line("NEW YORK", 5, 2, 2);
    phraseSearch().FindPhrasesBtnClick();
    engine->calls.clear();
    r.change();
    if (r.deleteFile) QFile::remove(QDir(GetWorkFolder()).filePath("phrases.lst"));
    phraseSearch().FindPhrasesBtnClick();
    // The search is classified by the calls it made: a create means a new extraction, a list with
    // no create means the engine's analysis was read, and neither means the file.
    const QString got = engine->count("create") ? "extract"
                        : engine->count("list") ? "engine"
                                                : "file";
    EXPECT_EQ(got, r.expected) << engine->calls.join(", ").toStdString();
    // The case count is the same whichever of the three paths gave the rows.
    EXPECT_EQ(phraseSearch().PhraseCaseCount, 4);
  }
}

TEST_F(PhraseSearchTest, LinesAreKeptByThresholdLengthDictionaryAndIgnoreList) {
  // "A B" is under threshold 3, "M N" has frequency 0, "broken" has an unreadable length, and "H I
  // J K L" is longer than 4 words, so with frequency 3 and lengths 2 to 4 the five survivors are
  // sorted by frequency.
  const QStringList lines = {
      line("A B", 2, 2, 2),           line("C D E", 10, 2, 3), line("F G", 3, 3, 2),
      line("H I J K L", 9, 9, 5),     line("M N", 0, 0, 2),    line("broken", -1, 3, 2) + "x",
      line("UNITED STATES", 8, 4, 2), line("P Q", 4, 4, 2),    line("R S", 7, 7, 2)};
  struct Row {
    const char* name;
    int mode, threshold, minWords, maxWords, maxPhrases;
    bool removeInDictionary;
    QStringList expected;
  } rows[] = {
      {"frequency 3",
       0,
       3,
       2,
       4,
       100,
       false,
       {"C D E|10", "UNITED STATES|8", "R S|7", "P Q|4", "F G|3"}},
      {"cases 3", 1, 3, 2, 4, 100, false, {"UNITED STATES|8", "R S|7", "P Q|4", "F G|3"}},
      {"lengths 3 to 5", 0, 3, 3, 5, 100, false, {"C D E|10", "H I J K L|9"}},
      {"dictionary", 0, 3, 2, 4, 100, true, {"C D E|10", "R S|7", "P Q|4", "F G|3"}},
      // The lines after the second accepted one are not read.
      {"two at most", 0, 3, 2, 4, 2, false, {"C D E|10", "F G|3"}},
  };
  // In "cases 3" the second column still shows frequency, but "C D E" with 2 cases is dropped; in
  // "dictionary" "UNITED STATES" goes because of the exclusion entry "united_states"; in "two at
  // most" the limit counts accepted lines in the engine's order, before sorting.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    ScopedInteraction ui;
    currentModel().exclusionList << "united_states";
    // The dictionary test is off while the tree is empty, so a category is added to make
    // "united_states" count.
    currentModel().tree.add(nullptr, "CATEGORY");
    phraseSearch().MinCasesTag = r.mode;
    phraseSearch().MinFreqPhrase = r.threshold;
    TExtractionSettings& e = extractionSettings();
    e.MinWords = r.minWords;
    e.MaxWords = r.maxWords;
    e.NbMaxPhrases = r.maxPhrases;
    e.RemoveInCat2 = r.removeInDictionary;
    engine->list = lines.join("\r\n");
    phraseSearch().FindPhrasesBtnClick();
    QStringList got;
    for (const QStringList& row : phraseSearch().Rows) got << row[0] + "|" + row[1];
    EXPECT_EQ(got, r.expected);
  }
  reset();
  ScopedInteraction ui;
  // Entered in lower case, the ignored phrase still removes "R S".
  phraseSearch().IgnoredPhrases.Add("r s");
  engine->list = lines.join("\r\n");
  phraseSearch().FindPhrasesBtnClick();
  EXPECT_FALSE(phrases().join(",").contains("R S"));
}

TEST_F(PhraseSearchTest, GridNumbersPercentagesAndTfIdf) {
  ScopedInteraction ui;
  records = 200;
  // "EVERY CASE" comes first because rows are sorted by frequency, 300 before 12, and 200 of 200
  // cases gives 100.00%.
  analysedCases = 200;
  // 12 occurrences in 50 of 200 cases: 25 % and 12 log10(4) = 7.22; one in every case: 0.
  engine->list =
      QStringList{line("GOOD NEWS", 12, 50, 2), line("EVERY CASE", 300, 200, 2)}.join("\r\n");
  phraseSearch().FindPhrasesBtnClick();
  EXPECT_EQ(phrases(),
            (QStringList{"EVERY CASE|300|200|100.00%|2|0.0", "GOOD NEWS|12|50|25.00%|2|7.2"}));
  phraseSearch().PctDecimals = 0;
  phraseSearch().SortPhraseBy = 4;  // "TF x IDF" falls back to "Frequency"
  phraseSearch().FindPhrasesBtnClick();
  // Only the percentage loses its decimals; TF-IDF keeps one.
  EXPECT_EQ(phrases().value(1), "GOOD NEWS|12|50|25%|2|7.2");
  EXPECT_EQ(phraseSearch().SortPhraseBy, 1);
}

TEST_F(PhraseSearchTest, StopInTheDocumentLoopGivesAPartialResultAndTheNextSearchExtractsAgain) {
  ScopedInteraction ui;
  // The stop is raised while record 2 is read, yet record 2 still reaches the engine, so two
  // documents are fed and the analysis still starts on them.
  reading = [](int record) {
    if (record == 2) stopFlag() = true;
  };
  engine->list = line("NEW YORK", 5, 2, 2);
  phraseSearch().FindPhrasesBtnClick();
  EXPECT_EQ(engine->count("doc"), 2);
  EXPECT_EQ(engine->count("start"), 1);
  // The partial run is not marked as extracted, so the second search below creates the engine
  // again: two creates in all, since calls are not cleared.
  EXPECT_FALSE(programState().PhrasesExtracted);
  EXPECT_TRUE(phraseSearch().Partial);
  EXPECT_TRUE(phraseSearch().StatusText.contains("stopped"));
  EXPECT_EQ(phraseSearch().PhraseCaseCount, 2);
  reading = nullptr;
  phraseSearch().FindPhrasesBtnClick();
  EXPECT_EQ(engine->count("create"), 2);
  EXPECT_FALSE(phraseSearch().Partial);
}

TEST_F(PhraseSearchTest, StopWhileTheEngineWorksEndsTheAnalysisWithWhatItHas) {
  ScopedInteraction ui;
  // The analysis would never finish on its own; the first step raises stop, the search calls stop
  // once, and finishOnStop lets the next poll finish with the one phrase.
  engine->pollsUntilFinished = 1000000;
  engine->finishOnStop = true;
  engine->onStep = [] { stopFlag() = true; };
  engine->list = line("NEW YORK", 5, 2, 2);
  phraseSearch().FindPhrasesBtnClick();
  EXPECT_EQ(engine->count("stop"), 1);
  EXPECT_EQ(phrases().size(), 1);
  EXPECT_TRUE(phraseSearch().Partial);
}

TEST_F(PhraseSearchTest, NoExclusionListAsksFirstAndNoLeavesTheGrid) {
  ScopedInteraction ui;
  engine->list = line("NEW YORK", 5, 2, 2);
  phraseSearch().FindPhrasesBtnClick();
  textSettings().ExclusionActive = false;
  // Answering No to the question keeps the grid from the first search instead of showing "OTHER".
  ui->answers.push_back(mrNo);
  engine->list = line("OTHER", 9, 2, 2);
  phraseSearch().FindPhrasesBtnClick();
  EXPECT_EQ(ui->texts("question").value(0),
            "Without an active exclusion list, phrase extraction can be long. Do you want to "
            "proceed?");
  EXPECT_EQ(phrases().size(), 1);
  EXPECT_TRUE(phrases()[0].startsWith("NEW YORK"));
}

// The pass runs the main document processing once, drops ignored phrases but keeps "A B" under
// threshold 3, and ends by destroying the engine without saving hits or the phrase file; 2 times
// log10(4/1) gives 1.2.
TEST_F(PhraseSearchTest, PreprocessingRunsItsOwnPassWithoutWorkFileOrThresholds) {
  ScopedInteraction ui;
  textSettings().PreprocessingActive = true;
  programState().ResultsOutOfDate = true;
  phraseSearch().IgnoredPhrases.Add("p q");
  engine->list = QStringList{line("A B", 2, 1, 2), line("P Q", 4, 4, 2)}.join("\r\n");
  phraseSearch().FindPhrasesBtnClick();
  EXPECT_EQ(mainRuns, 1);
  EXPECT_EQ(phrases(), QStringList{"A B|2|1|25.00%|2|1.2"});
  EXPECT_EQ(engine->calls.last(), "destroy");
  EXPECT_EQ(engine->count("hits"), 0);
  EXPECT_FALSE(QFile::exists(QDir(GetWorkFolder()).filePath("phrases.lst")));
  EXPECT_FALSE(programState().PhrasesExtracted);
}

TEST_F(PhraseSearchTest, ThresholdAndLengthPruningActOnTheShownRows) {
  ScopedInteraction ui;
  // Frequencies 3, 4 and 6: threshold 5 keeps only "F G", whose 5 cases of 4 give 125.00% and 6
  // times log10(4/5), about -0.58, shown as -0.6.
  engine->list =
      QStringList{line("A B", 3, 3, 2), line("C D E", 4, 2, 3), line("F G", 6, 5, 2)}.join("\r\n");
  phraseSearch().FindPhrasesBtnClick();
  PhraseSearch& s = phraseSearch();
  s.MinFreqPhrase = 5;
  s.PruneByThreshold();
  EXPECT_EQ(phrases(), QStringList{"F G|6|5|125.00%|2|-0.6"});
  s.MinFreqPhrase = 3;
  s.PruneByThreshold();
  EXPECT_EQ(phrases().size(), 1);  // nothing comes back before the next Search
  // A new search restores all three rows; lengths 3 to 5 then keep only the three-word "C D E".
  s.FindPhrasesBtnClick();
  s.PruneByLength(3, 5);
  EXPECT_EQ(phrases().value(0).left(5), "C D E");
  EXPECT_EQ(phrases().size(), 1);
}

// Exact entries and tree items match regardless of case, while patterns with * and ? are compared
// with case and against the whole phrase, so "renew contract" fails "?ew_*"; the one-word "single"
// and the empty phrase never match.
TEST(PhraseDictionary, ExactPhrasesAndPatternsFromExclusionListAndTree) {
  currentModel().clearLists();
  PhraseSearch& s = phraseSearch();
  currentModel().exclusionList = QStringList{"united_states", "new_*", "*_york", "?ew_*", "single"};
  s.BuildDictionaryPhraseLists();
  EXPECT_FALSE(s.IsPhraseInDictionary("united states")) << "an empty tree disables the test";
  currentModel().tree.add(nullptr, "PLACES");
  // The tree item keeps its trailing count, yet it still matches "los angeles".
  currentModel().tree.add(currentModel().tree.topItems()[0].get(), "LOS_ANGELES (1)");
  s.BuildDictionaryPhraseLists();
  const struct {
    const char* phrase;
    bool expected;
  } rows[] = {{"United States", true},  {"united states", true},  {"los angeles", true},
              {"new york city", true},  {"NEW YORK CITY", false}, {"old york", true},
              {"few things", true},     {"single", false},        {"", false},
              {"renew contract", false}};
  for (const auto& r : rows) EXPECT_EQ(s.IsPhraseInDictionary(r.phrase), r.expected) << r.phrase;
  currentModel().clearLists();
}

// The byte order mark is skipped and lines end at CRLF; a last line without a break still counts;
// an empty file reads true with an empty list, and only a missing file gives false.
TEST(PhraseListFile, EveryLineUpToTheMaximumAndNothingFromAnEmptyFile) {
  const QString folder = test::freshFolder("phrase-list");
  const QString file = folder + "/phrases.lst";
  QStringList list;
  test::writeAll(file,
                 "\xEF\xBB\xBF"
                 "A\r\nB\r\nC\r\n");
  EXPECT_TRUE(LoadPhraseListFile(file, list, 10));
  EXPECT_EQ(list, (QStringList{"A", "B", "C"}));
  EXPECT_TRUE(LoadPhraseListFile(file, list, 2));
  EXPECT_EQ(list, (QStringList{"A", "B"}));
  test::writeAll(file, "ONLY");
  EXPECT_TRUE(LoadPhraseListFile(file, list, 10));
  EXPECT_EQ(list, QStringList{"ONLY"});
  test::writeAll(file, "");
  EXPECT_TRUE(LoadPhraseListFile(file, list, 10));
  EXPECT_TRUE(list.isEmpty());
  EXPECT_FALSE(LoadPhraseListFile(folder + "/missing.lst", list, 10));
  // The file was written as "phrases.lst" but is found under "PHRASES.LST".
  EXPECT_EQ(WorkFileNoCase(folder, "PHRASES.LST"), file);
  // 7501.5 rounds to the even 7502, while 7500 stays as it is.
  EXPECT_EQ(RoundHalfEven(5001 * 1.5), 7502);
  EXPECT_EQ(RoundHalfEven(5000 * 1.5), 7500);
}

// When a maximum number of items is kept by a criterion other than 1, the rule asks for a minimum
// frequency of 10: it raises MinStat when forced inclusion is by frequency, otherwise it sets
// MinStat2 to 10 and turns on exclusion; the return tells whether anything changed.
TEST(PhraseOptions, MinimumFrequencyRule) {
  struct Row {
    const char* name;
    bool maxItems;
    int criterion, forceInclude;
    bool byFrequency;
    int minStat;
    bool forceExclude;
    int minStat2;
    bool applied;
    int minStatAfter, minStat2After;
    bool forceExcludeAfter;
  } rows[] = {
      {"inclusion by frequency 5", true, 3, 1, true, 5, false, 30, true, 10, 30, false},
      {"inclusion by cases 5", true, 3, 1, false, 5, false, 30, true, 5, 10, true},
      {"no inclusion", true, 4, 0, true, 30, false, 3, true, 30, 10, true},
      {"exclusion already 10", true, 4, 0, true, 30, true, 12, false, 30, 12, true},
      {"criterion case occurrence", true, 1, 1, true, 5, false, 30, false, 5, 30, false},
      {"no maximum", false, 3, 1, true, 5, false, 30, false, 5, 30, false},
      {"inclusion by frequency 10", true, 3, 1, true, 10, false, 30, false, 10, 30, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SelectionCriteria c;
    c.MaxItems = r.maxItems;
    c.MaxItemCriteria = r.criterion;
    c.ForceInclude = r.forceInclude;
    c.MinStatF = r.byFrequency;
    c.MinStat = r.minStat;
    c.ForceExclude = r.forceExclude;
    c.MinStatF2 = false;
    c.MinStat2 = r.minStat2;
    EXPECT_EQ(AdjustMinFreqRule(c), r.applied);
    EXPECT_EQ(c.MinStat, r.minStatAfter);
    EXPECT_EQ(c.MinStat2, r.minStat2After);
    EXPECT_EQ(c.ForceExclude, r.forceExcludeAfter);
    // Wherever the exclusion minimum is set to 10, it is also switched to frequency.
    if (r.applied && r.minStat2After == 10) EXPECT_TRUE(c.MinStatF2);
  }
}

TEST(PhraseOptions, FilterLinesAndWholeWords) {
  const QStringList york{"YORK"};
  // Whole words only: "YORK" is found in "NEW YORK CITY" but not in "YORKSHIRE"; without whole
  // words it is found in "YORKSHIRE"; matching keeps case, and blank filter lines match nothing.
  EXPECT_TRUE(PhraseMatchesFilter("NEW YORK CITY", york, true));
  EXPECT_FALSE(PhraseMatchesFilter("YORKSHIRE PUDDING", york, true));
  EXPECT_TRUE(PhraseMatchesFilter("YORKSHIRE PUDDING", york, false));
  EXPECT_FALSE(PhraseMatchesFilter("new york", york, false));
  EXPECT_FALSE(PhraseMatchesFilter("NEW YORK", QStringList{"", "  "}, false));
}

TEST(PhraseOptions, ComparisonOptionsOnlyWithAProjectOpen) {
  PhraseComparisonOptions& o = phraseComparisonOptions();
  // With the option file name cleared, saving and loading do nothing, so StatType stays at the
  // value set in memory.
  const QString saved = OptionsFileName();
  OptionsFileName().clear();
  o.StatType = 3;
  o.SaveOptions();
  o.StatType = 2;
  o.LoadOptions();
  EXPECT_EQ(o.StatType, 2) << "nothing read without a project";
  const QString file = test::freshFolder("vpj") + "/HLDProj.vpj";
  test::writeAll(file, "[Verbolex]\r\n");
  OptionsFileName() = file;
  // A project file with only its section header gives the defaults checked next.
  o.LoadOptions();
  EXPECT_EQ(o.PhraseComparisonStat, 1);
  EXPECT_EQ(o.StatType, 0);
  EXPECT_TRUE(o.HighClass);
  o.StatType = 3;
  o.HighClass = false;
  o.SaveOptions();
  const QByteArray text = test::readAll(file);
  // The keys are checked as the code writes them, and the flag may be written as 0 or False.
  EXPECT_TRUE(text.contains("Phrase stype=3")) << text.toStdString();
  EXPECT_TRUE(text.contains("Phase high=0") || text.contains("Phase high=False"))
      << text.toStdString();
  OptionsFileName() = saved;
}

TEST(ExtractionSettingsTest, LengthsBoundEachOtherAndTellThePhraseGrid) {
  TExtractionSettings e;
  std::vector<std::pair<int, int>> told;
  e.lengthsChanged = [&](int lo, int hi) { told.emplace_back(lo, hi); };
  // Minimum and maximum each clamp to the other: 7 becomes 4 and 1 becomes 4; a minimum of 1
  // becomes 2, a maximum of 30 becomes 20, and 5 phrases becomes 10, each change reporting the
  // lengths to the grid.
  e.MaxWordsChange(4);
  e.MinWordsChange(7);  // at most the maximum
  e.MaxWordsChange(1);  // at least the minimum
  e.MinWordsChange(1);
  e.MaxWordsChange(30);
  e.NbMaxPhrasesChange(5);
  EXPECT_EQ(told,
            (std::vector<std::pair<int, int>>{{2, 4}, {4, 4}, {4, 4}, {2, 4}, {2, 20}, {2, 20}}));
  EXPECT_EQ(e.NbMaxPhrases, 10);
  e.isRemoveSuggestions = true;
  EXPECT_FALSE(e.highlightSuggestionsEnabled());
}

// The window from its Search button to the grid, its threshold and its filter.
TEST_F(PhraseSearchTest, WindowSearchThresholdAndFilter) {
  ScopedInteraction ui;
  engine->list = QStringList{line("NEW YORK CITY", 9, 2, 3), line("YORKSHIRE PUDDING", 6, 4, 2),
                             line("OLD TOWN", 4, 4, 2)}
                     .join("\r\n");
  // Sorted by frequency the rows are 9, 6 and 4, so row 1 is "YORKSHIRE PUDDING", whose 4 cases of
  // 4 show 100.00%.
  TPhraseDlg dlg;
  dlg.FindPhrasesBtn->click();
  ASSERT_EQ(dlg.PhraseGrid->rowCount(), 3);
  EXPECT_EQ(dlg.PhraseGrid->item(0, 0)->text(), "NEW YORK CITY");
  EXPECT_EQ(dlg.PhraseGrid->item(1, 3)->text(), "100.00%");
  EXPECT_EQ(dlg.PhraseGrid->horizontalHeaderItem(5)->text(), QString::fromUtf8("TF \u2022 IDF"));
  EXPECT_TRUE(dlg.FilterPhrasesBtn->isEnabled());

  dlg.MinFreqPhrase->setValue(5);
  EXPECT_EQ(dlg.PhraseGrid->rowCount(), 2);
  dlg.MinFreqPhrase->setValue(4);
  EXPECT_EQ(dlg.PhraseGrid->rowCount(), 2) << "nothing comes back before the next Search";
  // The menu switches the threshold to cases and prunes again: of the two rows left, only the one
  // with 4 cases reaches the minimum of 4.
  dlg.PopupMenu3->findChild<QAction*>("cases1")->trigger();
  EXPECT_EQ(dlg.MinCases->text(), "Min cases:");
  ASSERT_EQ(dlg.PhraseGrid->rowCount(), 1);
  EXPECT_EQ(dlg.PhraseGrid->item(0, 0)->text(), "YORKSHIRE PUDDING");

  dlg.PopupMenu3->findChild<QAction*>("Frequency1")->trigger();
  dlg.MinFreqPhrase->setValue(3);
  dlg.FindPhrasesBtn->click();
  ASSERT_EQ(dlg.PhraseGrid->rowCount(), 3);
  PhraseFilterText().clear();
  // The filter dialog is modal, so its script is queued to run once its event loop starts; it
  // types a lower-case filter that still matches "YORK".
  QTimer::singleShot(0, [] {
    auto* filter = qobject_cast<TFilterPhraseDlg*>(QApplication::activeModalWidget());
    ASSERT_TRUE(filter);
    filter->StrInPhrase->setPlainText("york");
    filter->iswholeword->setChecked(true);
    filter->OKBtn->click();
  });
  dlg.FilterPhrasesBtn->click();
  EXPECT_FALSE(dlg.PhraseGrid->isRowHidden(0));
  EXPECT_TRUE(dlg.PhraseGrid->isRowHidden(1));
  EXPECT_TRUE(dlg.PhraseGrid->isRowHidden(2));
  // A second click on the same button shows every row again.
  dlg.FilterPhrasesBtn->click();
  EXPECT_FALSE(dlg.PhraseGrid->isRowHidden(1));
  // The typed lines come back at the next opening, upper-cased; "Whole word only" does not.
  TFilterPhraseDlg again;
  EXPECT_EQ(again.StrInPhrase->toPlainText(), "YORK");
  EXPECT_FALSE(again.iswholeword->isChecked());
}

// The criterion list is replaced so that index 3 exists, and the criteria are saved and restored
// around the test because the dialog edits them in place.
TEST(ClusterPhraseWindow, RaisesTheMinimumFrequencyWhenKeepingItemsByAStatistic) {
  ScopedInteraction ui;
  SelectionCriteria& c = clusterPhraseCriteria();
  const SelectionCriteria saved = c;
  c = SelectionCriteria();
  c.MaxItems = true;
  c.MaxItemCriteria = 3;
  c.ForceInclude = 0;
  c.MinStatF = true;
  c.MinStat = 5;
  auto entries = TClusterPhraseDlg::criterionEntries();
  TClusterPhraseDlg::criterionEntries() = [] {
    return QStringList{"Frequency", "Case occurrence", "TF*IDF", "Chi-square"};
  };
  TClusterPhraseDlg dlg;
  dlg.show();
  EXPECT_EQ(dlg.MaxItemCriteria->currentIndex(), 3);
  EXPECT_TRUE(dlg.PredictingVar->isVisibleTo(&dlg));
  // Forcing inclusion with criterion 3 and frequency 5 goes through the minimum frequency rule,
  // which raises the minimum to 10 and says so.
  dlg.ForceInclude->click();
  EXPECT_EQ(c.MinStat, 10);
  EXPECT_EQ(dlg.MinStat->value(), 10);
  EXPECT_TRUE(ui->texts("message").contains("Minimum frequency set to 10 or more!"));
  dlg.reject();
  EXPECT_EQ(c.MinStat, 5) << "Cancel restores the options";
  TClusterPhraseDlg::criterionEntries() = entries;
  c = saved;
}

}  // namespace
}  // namespace vx
