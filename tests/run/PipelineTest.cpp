// The text preparation pipeline end to end: a small project table with two
// document variables, a weight, an independent variable and a case filter goes
// through the work table into the real engine; every list and counter is checked
// against a count of the same texts made here without the engine.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "../engine/ScriptsTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Varorder.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/SpellerSetup.h"
#include "engine/TW_Common_Interface.h"
#include "engine/WorkTable.h"
#include "run/AutoCorrect.h"
#include "run/Pipeline.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "run/SentenceFile.h"
#include "services/Folders.h"
#include "services/WorkFolder.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// One project row: the region feeds the independent variable, the weight the weighting, and title
// and body become the two document variables; an empty weight is written as a missing value.
struct Case {
  QString region;
  std::optional<double> weight;
  QString title;
  QString body;
};

// The filter drops REGION "East". Case 5 has only empty documents, case 9 no region, case 10
// no weight: both of the last two are excluded from the analysis.
const std::vector<Case> kCases = {
    {"North", 1, "Apple pie", "apple banana apple"},
    {"South", 2, "Banana split", "banana cherry.\nCherry tart"},
    {"North", 1, "Cherry", ""},
    {"East", 3, "Apple", "apple apple"},
    {"South", 0.5, "", ""},
    {"North", 2, "Kiwi kiwi", "apple kiwi fig"},
    {"South", 1, "fig", "banana"},
    {"West", 1.5, "Date", "date date apple"},
    {"", 1, "lost", "lost words"},
    {"West", std::nullopt, "lost", "lost"},
};

// ---- The independent count ---------------------------------------------------------------

struct Item {
  // Case weight summed over every occurrence of the item; it is compared with column 1 of the
  // engine's list.
  double freq = 0;
  // Work-table rows that hold the item at least once; their number is compared with column 2.
  std::set<int> cases;
};
// Weighted token sum and rows of one region, in row order, as the engine's value list stores them.
struct ValueCount {
  double tokens = 0;
  std::vector<int> records;
};
struct Count {
  // APPLE and BANANA are counted under the category SWEET; every other word is counted under its
  // own upper-cased spelling.
  std::map<QString, Item> included, leftovers;
  int processed = 0, excluded = 0, nonEmpty = 0;
  double tokens = 0;
  // Unweighted tokens per document variable, title at index 0 and body at index 1; the third entry
  // is never incremented here, so the engine's third total must be zero.
  std::vector<double> documentTokens = {0, 0, 0};
  std::map<QString, ValueCount> byRegion;
  // Rounded weighted tokens per work-table row, keyed by row number as ProcessedRecords keys them.
  std::map<int, qint64> recordTokens;
};

// Words are runs of letters; APPLE and BANANA belong to the category SWEET.
Count countByHand(
    const std::vector<Case>& cases,
    const std::function<bool(int caseNo)>& keep = [](int) { return true; }) {
  Count c;
  int row = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    // Cases removed by the data filter (region East) or rejected by keep() never enter the work
    // table, so they are skipped before the row counter advances.
    if (k.region == "East" || !keep(int(i + 1))) continue;
    // Row numbers follow the work table: with kCases, case 5 is row 4 and case 8 is row 7, because
    // the East case takes no row.
    ++row;
    // A case with no region or no weight still takes a row, but it adds to no list or counter
    // except the excluded count.
    if (k.region.isEmpty() || !k.weight) {
      ++c.excluded;
      continue;
    }
    ++c.processed;
    // Case 5 has two empty documents, so it is processed but not counted as non-empty.
    if (!k.title.isEmpty() || !k.body.isEmpty()) ++c.nonEmpty;
    double caseTokens = 0;
    const QString docs[] = {k.title, k.body};
    for (int d = 0; d < 2; ++d) {
      // Any run of non-letters splits words, so "banana cherry.\nCherry tart" gives four words and
      // "o'clock" would give two.
      for (const QString& w : docs[d].split(QRegularExpression("[^A-Za-z]+"), Qt::SkipEmptyParts)) {
        const QString word = w.toUpper();
        Item& item =
            (word == "APPLE" || word == "BANANA") ? c.included["SWEET"] : c.leftovers[word];
        item.freq += *k.weight;
        item.cases.insert(row);
        c.documentTokens[d] += 1;
        c.tokens += 1;
        // Each token adds the case weight: case 2 has six tokens at weight 2, so its row gets 12.
        caseTokens += *k.weight;
      }
    }
    // With kCases, North gets rows 1, 3 and 5 with weighted tokens 5 + 1 + 10 = 16.
    c.byRegion[k.region].tokens += caseTokens;
    c.byRegion[k.region].records.push_back(row);
    // Rounding makes fractional weights whole; for example, case 8 has four tokens at weight 1.5,
    // which gives 6.
    c.recordTokens[row] = std::llround(caseTokens);
  }
  return c;
}

// ---- Fixture ------------------------------------------------------------------------------

QString makeProjectTable(const std::vector<Case>& cases) {
  // The table is built in a fresh folder on every call, so edits made by one test do not reach the
  // next.
  const QString path = test::freshFolder("project") + "/HLDProj.DBF";
  ClearFieldList();
  // The field list must be set before CreateDataTable, which builds the table from it; the
  // 12-character key column exactly fits "ID" plus ten digits.
  PendingFieldList() =
      "R3C_N0,C,12;REGION,NVARCHAR,20,0,NULL;WGT,DOUBLE,8,2,NULL;TITLE,NVARCHAR,200,0,NULL;"
      "BODY,BINARY,10,0;";
  XbaseTable scratch;
  EXPECT_TRUE(CreateDataTable(scratch, path, false));
  // Rows are written through a second table opened on the new file's path, not through the one
  // passed to CreateDataTable.
  XbaseTable t;
  t.tableName = path;
  t.open();
  for (size_t i = 0; i < cases.size(); ++i) {
    t.append();
    // The number is padded with zeros to ten digits in base 10, so case 3 gets "ID0000000003".
    t.setString(0, QStringLiteral("ID%1").arg(i + 1, 10, 10, QLatin1Char('0')));
    t.setString(1, cases[i].region);
    // A missing weight leaves the field unset, so that case is excluded while weighting by WGT is
    // on.
    if (cases[i].weight) t.setFloat(2, *cases[i].weight);
    t.setString(3, cases[i].title);
    // The body column is binary, so the text is stored in the encoded form that EncodeForRichEdit
    // returns.
    t.setBytes(4, EncodeForRichEdit(cases[i].body));
    t.post();
  }
  t.close();
  return path;
}

class PipelineTest : public test::RoutineFolders {
 protected:
  // Settings, program state, model, run state and hooks are program-wide, so each field a test may
  // change is reset here before the project table is opened.
  void SetUp() override {
    RoutineFolders::SetUp();
    TextProcessingSettings& s = textSettings();
    // Starting from default settings means no option switched on by an earlier test stays active.
    s = TextProcessingSettings{};
    s.MaxItems = false;
    // WGT weights every case, and any case whose WGT is missing is then excluded.
    s.WeightVarList = "WGT";
    ProgramState& state = programState();
    state.ChosenTextVariables = QStringList({"TITLE", "BODY"});
    state.ChosenIndependentVariables = QStringList({"REGION"});
    // With the signature cleared, the first run of each test prepares the work table anew.
    state.LastWorkTableSignature.clear();
    state.SentenceFileOutOfDate = false;
    state.PhrasesExtracted = true;
    currentModel().clearLists();
    currentModel().tree.clear();
    // This is the categorization dictionary that countByHand mirrors: APPLE and BANANA fall under
    // SWEET.
    currentModel().tree.fromTabLines({"SWEET", "\tapple (1)", "\tbanana (1)"});
    RunState& run = runState();
    run.IncludedItems.ClearWithItems();
    run.LeftoverWords.ClearWithItems();
    run.EngineRunMode = 0;
    run.PipelineBusy = false;
    runHooks() = RunHooks{};
    runHooks().DisplayFrequencyResults = nullptr;
    // The pause hook does nothing, so runs never wait.
    runHooks().pause = [](int) {};
    runHooks().progressIntervalMs = 0;

    TDM& dm = DM();
    dm.Table1.close();
    dm.TempTable.close();
    dm.Table1.setFilter(QString());
    dm.Table1.setFiltered(false);
    dm.DataBackend = 1;
    dm.NameTranslationList.clear();
    path = makeProjectTable(kCases);
    projectState().DataFileName = path;
    dm.OpenDataFile(path);
    // This filter keeps case 4 out of the work table; countByHand skips the East region to match.
    setFilter("REGION <> 'East'");
  }
  void TearDown() override {
    DM().Table1.close();
    DM().TempTable.close();
    twCommon_ContentAnalysis_Clear(0);
    // Resetting the hooks keeps lambdas that capture test locals by reference from being called
    // after the test ends.
    runHooks() = RunHooks{};
    RoutineFolders::TearDown();
  }

  static void setFilter(const QString& expression) {
    DM().SetFilterText(expression);
    // An empty expression turns filtering off, as the sampling test needs.
    bool on = !expression.isEmpty();
    DM().SetFiltered(on);
  }

  // Each expected item must be present with its frequency and case count; column 5 must equal
  // frequency times log10(processed / cases), so SWEET with kCases gives 12.5 times log10(7 / 5).
  static void expectList(const FastStringList& list, const std::map<QString, Item>& expected,
                         double processed) {
    // Equal sizes, together with a lookup of every expected text, mean the list holds no extra
    // items.
    ASSERT_EQ(list.Count(), int(expected.size())) << list.Text().toStdString();
    for (const auto& [text, item] : expected) {
      SCOPED_TRACE(text.toStdString());
      const int i = list.IndexOf(text);
      ASSERT_GE(i, 0);
      EXPECT_DOUBLE_EQ(list.GetValue(i, 1), item.freq);
      EXPECT_EQ(list.GetValue(i, 2), double(item.cases.size()));
      EXPECT_NEAR(list.GetValue(i, 5), item.freq * std::log10(processed / item.cases.size()),
                  1e-12);
    }
  }

  // Every list and counter of the run against the count by hand.
  static void expectRun(const Count& c) {
    const RunState& run = runState();
    EXPECT_EQ(run.ProcessedCaseCount, c.processed);
    EXPECT_EQ(run.ExcludedCaseCount, c.excluded);
    EXPECT_EQ(run.NonEmptyCaseCount, c.nonEmpty);
    EXPECT_EQ(run.TotalTokenCount, c.tokens);
    // All three totals are compared together, so the vector must have exactly three entries.
    EXPECT_EQ(run.DocumentTokenTotals, c.documentTokens);
    expectList(run.IncludedItems, c.included, c.processed);
    expectList(run.LeftoverWords, c.leftovers, c.processed);

    // Each processed row number, as text, must map to its rounded weighted token count; excluded
    // rows must be absent.
    ASSERT_EQ(run.ProcessedRecords.Count(), int(c.recordTokens.size()));
    EXPECT_TRUE(run.ProcessedRecords.Sorted());
    for (const auto& [record, tokens] : c.recordTokens) {
      const int i = run.ProcessedRecords.IndexOf(QString::number(record));
      ASSERT_GE(i, 0) << record;
      EXPECT_EQ(run.ProcessedRecords.IntObject(i), tokens) << record;
    }

    // REGION is the only independent variable, so exactly one value list is expected.
    ASSERT_EQ(run.ValueTokenLists.size(), 1u);
    const FastStringList& regions = *run.ValueTokenLists[0];
    ASSERT_EQ(regions.Count(), int(c.byRegion.size())) << regions.Text().toStdString();
    for (const auto& [region, value] : c.byRegion) {
      const int i = regions.IndexOf(region);
      ASSERT_GE(i, 0) << region.toStdString();
      EXPECT_DOUBLE_EQ(regions.GetValue(i, 1), value.tokens) << region.toStdString();
      EXPECT_EQ(regions.GetValue(i, 2), double(value.records.size()));
      EXPECT_EQ(regions.Item(i)->RecordNumbers,
                std::vector<qint32>(value.records.begin(), value.records.end()));
    }
  }

  // The data file's case behind each processed record of the run.
  static std::set<int> processedCases() {
    std::set<int> cases;
    XbaseTable& table = DM().TempTable;
    const FastStringList& records = runState().ProcessedRecords;
    for (int i = 0; i < records.Count(); ++i) {
      // Each record key is a work-table row; column 0 of that row is read as an integer and
      // collected as the case number.
      table.goTo(records[i].toUInt());
      cases.insert(int(table.asInteger(0)));
    }
    return cases;
  }

  // The data file is edited directly, so a run that reuses the prepared work table does not see
  // the change.
  static void setBody(int caseNo, const QString& body) {
    TDM& dm = DM();
    // caseNo is a record number of the data file, so setBody(7, ...) edits case 7 even though that
    // case is work-table row 6.
    dm.GoToRecord(caseNo);
    dm.EditRecord();
    dm.SetFieldAsDocument("BODY", body);
    dm.PostRecord();
  }

  QString path;
  test::ScopedInteraction script;
};

TEST_F(PipelineTest, ListsAndCountersMatchAnIndependentCount) {
  ProcessDocumentsForAnalysis();
  // With kCases this expects 7 processed, 2 excluded and 6 non-empty cases.
  expectRun(countByHand(kCases));
  EXPECT_FALSE(programState().ResultsOutOfDate);
  EXPECT_FALSE(runState().PipelineBusy);
  EXPECT_FALSE(runState().RefillWorkTable);
  EXPECT_TRUE(DM().DataSourceAttached);
  // The last progress entry has empty text, so no run message stays on display.
  EXPECT_EQ(script->progress.back().first, "");
  EXPECT_TRUE(runState().CollectionStatisticsText.contains("Total number of cases: 7"));
}

TEST_F(PipelineTest, UnchangedSettingsReadThePreparedTable) {
  ProcessDocumentsForAnalysis();
  const QString signature = programState().LastWorkTableSignature;
  EXPECT_FALSE(signature.isEmpty());

  // A changed document is not seen while the prepared table serves.
  setBody(1, "kiwi");
  ProcessDocumentsForAnalysis();
  expectRun(countByHand(kCases));
  // An unchanged signature shows that the second run read the table prepared by the first.
  EXPECT_EQ(programState().LastWorkTableSignature, signature);

  // A changed preparation option prepares again and sees it.
  textSettings().isRemoveURL = true;
  ProcessDocumentsForAnalysis();
  std::vector<Case> changed = kCases;
  changed[0].body = "kiwi";
  expectRun(countByHand(changed));

  // So does a changed weighting.
  textSettings().WeightVarList.clear();
  // Without a weight variable every remaining case counts with weight 1; case 9 stays excluded
  // because its region is still empty.
  for (Case& k : changed)
    if (k.weight) k.weight = 1;
  changed[9].weight = 1;  // no weight variable: the case is analysed
  ProcessDocumentsForAnalysis();
  expectRun(countByHand(changed));
}

TEST_F(PipelineTest, CaseFilterChangePreparesAgain) {
  ProcessDocumentsForAnalysis();
  // North is now removed as well; the hand count gets the same cut through keep().
  setFilter("REGION <> 'East' .AND. REGION <> 'North'");
  ProcessDocumentsForAnalysis();
  // caseNo is 1-based, hence the index caseNo - 1.
  expectRun(countByHand(kCases, [](int caseNo) { return kCases[caseNo - 1].region != "North"; }));
}

TEST_F(PipelineTest, WeightMultipliesTheCaseTokens) {
  ProcessDocumentsForAnalysis();
  const FastStringList& records = runState().ProcessedRecords;
  // Work-table row 2 is case 2 (weight 2, 6 tokens), row 6 is case 7 (weight 1, 2 tokens).
  EXPECT_EQ(records.IntObject(records.IndexOf("2")), 12);
  EXPECT_EQ(records.IntObject(records.IndexOf("6")), 2);
  // Case 5 (weight 0.5) has no text: registered with 0 tokens, not counted as non-empty.
  EXPECT_EQ(records.IntObject(records.IndexOf("4")), 0);
}

TEST_F(PipelineTest, SeededSamplingIsRepeatableAndAlwaysPreparesAgain) {
  // Builds 300 cases that alternate North and South, each with weight 1, a one-word title "worda"
  // to "wordz" that repeats every 26 cases, and the body "apple".
  std::vector<Case> many;
  for (int i = 0; i < 300; ++i)
    many.push_back(
        {i % 2 ? "North" : "South", 1, QStringLiteral("word%1").arg(QChar('a' + i % 26)), "apple"});
  // Closes the fixture's table before a new table of 300 cases is opened in its place.
  DM().Table1.close();
  path = makeProjectTable(many);
  projectState().DataFileName = path;
  DM().OpenDataFile(path);
  // The filter is off, so any of the 300 cases can be drawn.
  setFilter(QString());
  textSettings().SampleOnly = true;
  // The bounds 60 and 120 checked below bracket 90, which is 30 percent of 300.
  textSettings().SkipPCT = 30;

  // The same seed must draw the same cases, as checked after the second run.
  SeedSampling(7);
  ProcessDocumentsForAnalysis();
  const std::set<int> first = processedCases();
  // A sampled run stores no signature, so the following run cannot reuse the sampled table.
  EXPECT_TRUE(programState().LastWorkTableSignature.isEmpty());
  EXPECT_GT(first.size(), 60u);
  EXPECT_LT(first.size(), 120u);
  // The results are those of exactly the cases drawn.
  expectRun(countByHand(many, [&](int caseNo) { return first.count(caseNo) > 0; }));

  SeedSampling(7);
  ProcessDocumentsForAnalysis();
  EXPECT_EQ(processedCases(), first);
  // Progress is cleared so that only the messages of the seed-8 run are searched.
  script->progress.clear();
  SeedSampling(8);
  ProcessDocumentsForAnalysis();
  EXPECT_NE(processedCases(), first);
  // The case counter of the progress runs over every case of the data file, drawn or not.
  const QString lastCase = QStringLiteral("Case #%1").arg(*processedCases().rbegin());
  EXPECT_TRUE(std::any_of(script->progress.begin(), script->progress.end(),
                          [&](const auto& p) { return p.first.endsWith(lastCase); }));

  // Former fault: with sampling switched off the next run read the sampled table.
  textSettings().SampleOnly = false;
  ProcessDocumentsForAnalysis();
  // Every one of the 300 cases has a region and weight 1 and the filter is off, so all 300 must be
  // processed.
  EXPECT_EQ(runState().ProcessedCaseCount, 300);
}

TEST_F(PipelineTest, StopLeavesAStateTheNextRunRecoversFrom) {
  // The scripted interaction raises the stop after its third event.
  script->stopAfterEvents = 3;
  ProcessDocumentsForAnalysis();
  EXPECT_TRUE(stopFlag());
  EXPECT_TRUE(programState().ResultsOutOfDate);
  EXPECT_TRUE(programState().LastWorkTableSignature.isEmpty());
  EXPECT_TRUE(runState().RefillWorkTable);
  EXPECT_LT(runState().ProcessedCaseCount, 7);
  EXPECT_FALSE(runState().PipelineBusy);
  EXPECT_TRUE(DM().DataSourceAttached);

  script->stopAfterEvents = -1;
  // A value of -1 lets the run finish without a stop.
  ProcessDocumentsForAnalysis();
  expectRun(countByHand(kCases));
  EXPECT_FALSE(programState().ResultsOutOfDate);
  // And the run after reads the table the recovering run completed.
  setBody(1, "kiwi");
  ProcessDocumentsForAnalysis();
  expectRun(countByHand(kCases));
}

TEST_F(PipelineTest, NestedCallReturnsAtOnce) {
  bool nested = false;
  QString suggestion;
  // The hook receives true during the run; the nested flag ensures the inner call happens only
  // once.
  runHooks().markWordGridStale = [&](bool stale) {
    if (!stale || nested) return;
    nested = true;
    programState().SuggestionPanelText1 = "shown";
    ProcessDocumentsForAnalysis();
    suggestion = programState().SuggestionPanelText1;
    // The outer run still holds the busy flag while the hook runs.
    EXPECT_TRUE(runState().PipelineBusy);
  };
  ProcessDocumentsForAnalysis();
  EXPECT_TRUE(nested);
  EXPECT_TRUE(suggestion.isEmpty());  // the nested call took step 1 only
  expectRun(countByHand(kCases));
  EXPECT_FALSE(runState().PipelineBusy);
}

TEST_F(PipelineTest, FailedRunIsClosedAndTheNextOnePreparesAgain) {
  ProcessDocumentsForAnalysis();
  const QString work = programFolders().WorkFolder;
  // A work folder below a plain file cannot be written.
  test::writeAll(work + "plain", "x");
  programFolders().WorkFolder = work + "plain/sub/";
  EXPECT_THROW(ProcessDocumentsForAnalysis(), std::exception);
  EXPECT_FALSE(runState().PipelineBusy);
  EXPECT_TRUE(DM().DataSourceAttached);
  EXPECT_TRUE(programState().ResultsOutOfDate);
  EXPECT_TRUE(programState().LastWorkTableSignature.isEmpty());
  EXPECT_EQ(script->progress.back().first, "");

  // With the folder restored, the next run must prepare the table again and finish.
  programFolders().WorkFolder = work;
  ProcessDocumentsForAnalysis();
  expectRun(countByHand(kCases));
  EXPECT_FALSE(programState().ResultsOutOfDate);
}

TEST_F(PipelineTest, LargeDocumentGetsItsOwnNotice) {
  // 50001 repetitions of "word " make one document of 50001 tokens.
  setBody(1, QString("word ").repeated(50001));
  ProcessDocumentsForAnalysis();
  EXPECT_TRUE(std::any_of(script->progress.begin(), script->progress.end(), [](const auto& p) {
    return p.first == "Words processed: 2   Case #1    (Analyzing a large document - please wait!)";
  }));
  // Frequent enough to be taken in by the first fill (nothing was included before).
  const FastStringList& included = runState().IncludedItems;
  // Case 1 has weight 1, so the frequency equals the number of repetitions.
  EXPECT_EQ(included.GetValue(included.IndexOf("WORD"), 1), 50001);
}

TEST_F(PipelineTest, MoreDocumentVariablesThanTheEngineNumbersAreRefused) {
  QStringList many;
  // 256 names, D0 to D255.
  for (int i = 0; i < 256; ++i) many << QStringLiteral("D%1").arg(i);
  programState().ChosenTextVariables = many;
  EXPECT_THROW(ProcessDocumentsForAnalysis(), std::runtime_error);
  // The busy flag must be cleared even when the run is refused.
  EXPECT_FALSE(runState().PipelineBusy);
}

TEST_F(PipelineTest, LemmatizationResetDropsTheWorkFile) {
  const QString file = programFolders().WorkFolder + "lemm.tmp";
  test::writeAll(file, "x");
  int calls = 0;
  runHooks().lemmatizationReset = [&] { ++calls; };
  // The hook must be called exactly once, and lemm.tmp must be removed from the work folder.
  ResetLemmatization();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PipelineTest, NothingIncludedShowsTheMessageAndTheLeftoverPage) {
  // With categorization off, no dictionary category can include a word.
  textSettings().CategorizationActive = false;
  RunOutcome outcome;
  // Captures the outcome that the run passes to the hook.
  runHooks().applyRunOutcome = [&](const RunOutcome& o) { outcome = o; };
  ProcessDocumentsForAnalysis();
  EXPECT_EQ(script->texts("plain"), QStringList({"No word matches all selection criteria"}));
  EXPECT_TRUE(outcome.nothingIncluded);
  EXPECT_TRUE(outcome.leaveDendroPage);
  EXPECT_FALSE(outcome.dendroTabEnabled);
  EXPECT_TRUE(outcome.classificationTabEnabled);
  EXPECT_EQ(textSettings().ShowLst, 2);
}

TEST_F(PipelineTest, MissingPythonKeepsTheOriginalTexts) {
  // Former fault: the texts were read back from whatever "TextOut.txt" held.
  test::ScopedEnv python("TW_LB_PYTHON", "/nonexistent/python3");
  sharedRoutine("swap",
                "[PYTHON]\r\n"
                "with open('TextIn.txt', encoding='utf-8', newline='') as f:\r\n"
                "\ttext = f.read()\r\n"
                "with open('TextOut.txt', 'w', encoding='utf-8', newline='') as f:\r\n"
                "\tf.write(text.replace('apple', 'pear'))\r\n");
  // A pre-written TextOut.txt must be ignored: the counts must match the unchanged texts.
  test::writeAll(programFolders().WorkFolder + "TextOut.txt", "stale\r\n");
  textSettings().PreprocessingActive = true;
  textSettings().PreprocessingList = "swap";
  ProcessDocumentsForAnalysis();
  expectRun(countByHand(kCases));
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_TRUE(script->texts("message")[0].contains("Python 64-bit not installed!"));
}

TEST_F(PipelineTest, BatchRoutineRewritesTheDocuments) {
  // The routine reads TextIn.txt and writes TextOut.txt with every lowercase "apple" replaced by
  // "pear".
  sharedRoutine("swap",
                "[PYTHON]\r\n"
                "with open('TextIn.txt', encoding='utf-8', newline='') as f:\r\n"
                "\ttext = f.read()\r\n"
                "with open('TextOut.txt', 'w', encoding='utf-8', newline='') as f:\r\n"
                "\tf.write(text.replace('apple', 'pear'))\r\n");
  textSettings().PreprocessingActive = true;
  textSettings().PreprocessingList = "swap";
  ProcessDocumentsForAnalysis();
  std::vector<Case> swapped = kCases;
  // No title holds a lowercase "apple", so changing only the bodies gives the texts the routine
  // produces; case 1's body becomes "pear banana pear".
  for (Case& k : swapped) k.body.replace("apple", "pear");
  expectRun(countByHand(swapped));
  EXPECT_TRUE(script->texts("message").isEmpty());
}

TEST_F(PipelineTest, TemporaryDictionaryRunAndReset) {
  ProcessDocumentsForAnalysis();
  const QStringList mainItems = runState().IncludedItems.ToStringList();

  // A temporary dictionary with one category, TREE, holding KIWI and FIG.
  programState().TemporaryDictionaryLines = QStringList({"TREE\tKIWI\t1", "TREE\tFIG\t1"});
  runState().EngineRunMode = 2;
  // The temporary run uses a newly created engine instance, set as the default.
  programState().TemporaryInstanceId = twCommon_ContentAnalysis_Create();
  twCommon_ContentAnalysis_SetDefaultInstanceId(programState().TemporaryInstanceId);
  ProcessDocumentsForAnalysis();
  EXPECT_EQ(runState().IncludedItems.ToStringList(), QStringList({"TREE"}));
  // KIWI x2 (weight 2) + FIG (weight 2) in case 6, FIG in case 7 (weight 1).
  EXPECT_EQ(runState().IncludedItems.GetValue(0, 1), 9);

  ResetContentAnalysis();
  EXPECT_EQ(runState().EngineRunMode, 0);
  EXPECT_EQ(programState().TemporaryInstanceId, 0);
  EXPECT_EQ(runState().IncludedItems.ToStringList(), mainItems);
  EXPECT_FALSE(runState().PipelineBusy);
  programState().TemporaryDictionaryLines.clear();
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(PipelineTest, AutomaticSpellingCorrectionBecomesASubstitution) {
  ProgramFolders& f = programFolders();
  // The folders are program-wide, so they are saved here and restored at the end.
  const ProgramFolders saved = f;
  f.SharedProofFolder = test::freshFolder("autocorrect-proof") + "/";
  {
    QFile american(f.SharedProofFolder + "American.pdct");
    ASSERT_TRUE(american.open(QIODevice::WriteOnly));
    // The gzipped word list is written as American.pdct in a fresh proof folder; BANANA is among
    // its words, BANANNA is not.
    american.write(GzipDictionaryContent(
        "test\rAPPLE\rBANANA\rCHERRY\rDATE\rFIG\rKIWI\rLOST\rPIE\rSPLIT\rTART\rWORDS"));
  }
  textSettings().DictionaryList.clear();
  spellerState().needsRebuild = true;
  // Case 7's body "banana" becomes "bananna", so BANANNA occurs once.
  setBody(7, "bananna");
  TextProcessingSettings& s = textSettings();
  s.isAutospellcheck = true;
  s.IsAddToSubstitution = true;
  // The hook calls the real AutoCorrectSpelling during the run.
  runHooks().autoCorrectSpelling = [] { AutoCorrectSpelling(); };

  ProcessDocumentsForAnalysis();
  // BANANNA (once) goes to the protected, more frequent BANANA: similarity 6/7. The run's
  // own pairs went to the engine and are used up.
  EXPECT_TRUE(automaticCorrections().empty());
  EXPECT_NE(std::find(currentModel().substitutions.begin(), currentModel().substitutions.end(),
                      SubstitutionRow{"BANANNA", "BANANA"}),
            currentModel().substitutions.end());
  EXPECT_FALSE(s.isAutospellcheck);
  EXPECT_TRUE(s.SubstitutionActive);
  ASSERT_TRUE(spellerState().speller);
  // After the run the speller reports no correction pairs left.
  EXPECT_EQ(spellerState().speller->AutocorrectWordFreqList({}, -1, false, false), QStringList());

  // The speller is dropped so the next test builds its own.
  spellerState().speller.reset();
  f = saved;
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Records each call instead of training; running sets whether a prior training is reported as
// still running.
class FakeTrainer final : public WordVectorTrainer {
 public:
  bool EmbeddingStillRunning() override { return running; }
  void KillWord2Vec(bool force) override { kills.push_back(force); }
  void ComputeWord2Vec(const QString& sentenceFile, int mode, const QString& target) override {
    computed << sentenceFile << QString::number(mode) << target;
  }
  bool running = false;
  // The force argument of each kill call, in order.
  std::vector<bool> kills;
  // Each compute call appends three strings: the sentence file, the mode and the target.
  QStringList computed;
};

class SentenceFileTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    // Installs the fake trainer, a counter of phrase starts and a sleep that does nothing.
    sentenceFileTools() = {&trainer, [this] { ++phraseStarts; }, [](int) {}};
    folder = GetWorkFolder();
    // Earlier outputs are removed so the existence checks see only files written by this test.
    for (const char* name : {"sentences.txt", "vocab.txt", "hapax.txt", "stop.txt"})
      QFile::remove(folder + name);
  }
  void TearDown() override {
    // Clears the tools so the trainer and the captured this pointer are not used after the fixture
    // is gone.
    sentenceFileTools() = {};
    PipelineTest::TearDown();
  }
  FakeTrainer trainer;
  int phraseStarts = 0;
  QString folder;
};

TEST_F(SentenceFileTest, RunWritesSentencesAndWordListsAndStartsTheTools) {
  programState().SentenceFileOutOfDate = true;
  programState().PhrasesExtracted = false;
  runHooks().writeCleanSentences = [] { WriteCleanSentences(); };
  ProcessDocumentsForAnalysis();
  const QStringList lines =
      QString::fromUtf8(test::readAll(folder + "sentences.txt")).split("\r\n");
  EXPECT_TRUE(lines.contains("1\tAPPLE PIE")) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains("2\tBANANA CHERRY ")) << lines.join('|').toStdString();
  // The case of the filtered-out region never reaches the file.
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                           [](const QString& l) { return l.startsWith("4\t"); }));
  const QString vocab = QString::fromUtf8(test::readAll(folder + "vocab.txt"));
  // Unweighted, APPLE occurs five times in the kept texts (three in case 1, one each in cases 6
  // and 8), while BANANA occurs four times and must be absent.
  EXPECT_TRUE(vocab.split("\r\n").contains("APPLE 5")) << vocab.toStdString();
  EXPECT_FALSE(vocab.contains("BANANA"));
  EXPECT_TRUE(
      QString::fromUtf8(test::readAll(folder + "hapax.txt")).split("\r\n").contains("PIE 1"));
  // With the exclusion list off, no stop file is written.
  EXPECT_FALSE(QFile::exists(folder + "stop.txt"));
  // Training is started once, on the sentence file, with mode 0 and temp.w2v as the target.
  EXPECT_EQ(trainer.computed, QStringList({folder + "sentences.txt", "0", folder + "temp.w2v"}));
  EXPECT_EQ(phraseStarts, 1);
  EXPECT_FALSE(programState().SentenceFileOutOfDate);
  // The run itself went on as usual.
  EXPECT_GT(runState().ProcessedCaseCount, 0);
}

TEST_F(SentenceFileTest, StopWhileThePriorTrainingEndsChangesNothing) {
  test::writeAll(folder + "sentences.txt", "old");
  trainer.running = true;
  // A prior training is still running, so the write waits; the sleep hook raises the stop during
  // that wait.
  sentenceFileTools().sleepMs = [](int) { stopFlag() = true; };
  WriteCleanSentences();
  // Exactly one kill was requested, and it was not forced.
  EXPECT_EQ(trainer.kills, std::vector<bool>{false});
  EXPECT_EQ(test::readAll(folder + "sentences.txt"), QByteArray("old"));
  EXPECT_TRUE(trainer.computed.isEmpty());
  EXPECT_EQ(phraseStarts, 0);
  // Clears the stop flag so later tests are not stopped.
  stopFlag() = false;
}

TEST_F(SentenceFileTest, ExclusionListIsCleanedIntoStopFile) {
  textSettings().ExclusionActive = true;
  currentModel().exclusionList = QStringList({"fig", "o'clock"});
  WriteCleanSentences();
  // Each entry is upper-cased; "o'clock" comes out as "O CLOCK " with its apostrophe turned into a
  // space.
  EXPECT_EQ(test::readAll(folder + "stop.txt"), QByteArray("\xEF\xBB\xBF"
                                                           "FIG\r\nO CLOCK \r\n"));
}

TEST(SentenceFileVocabulary, KeepsTheMostFrequentWords) {
  // A fresh seed on every run is shown through SCOPED_TRACE, so a failing draw can be repeated.
  const quint32 seed = QRandomGenerator::global()->generate();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  QRandomGenerator random(seed);
  std::vector<std::pair<QString, int>> words;
  for (int i = 0; i < 70000; ++i)
    words.emplace_back(QStringLiteral("W%1").arg(i), 5 + int(random.bounded(2000)));
  std::vector<int> counts;
  for (const auto& w : words) counts.push_back(w.second);
  std::sort(counts.begin(), counts.end(), std::greater<>());
  KeepMostFrequent(words, kMaxVocabularyWords);
  ASSERT_EQ(words.size(), size_t(kMaxVocabularyWords));
  // The smallest count that still fits into kMaxVocabularyWords entries.
  const int cut = counts[kMaxVocabularyWords - 1];
  for (const auto& w : words) ASSERT_GE(w.second, cut);
  EXPECT_EQ(words.back().second, cut);
  long long kept = 0, expected = 0;
  for (const auto& w : words) kept += w.second;
  for (int i = 0; i < kMaxVocabularyWords; ++i) expected += counts[size_t(i)];
  // Equal sums, with every kept count at or above the cut, prove the kept counts are exactly the
  // top counts, whichever tied words are kept.
  EXPECT_EQ(kept, expected);
}

TEST(AutoCorrectProtection, EveryPartOfAnEntryIsProtected) {
  TTwSpeller speller;
  const struct {
    const char* entry;
    QStringList words;
  } cases[] = {
      {"new_york", {"NEW", "YORK"}},
      {"ice cream", {"CREAM", "ICE"}},
      {"kiwi", {"KIWI"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    QStringList list;
    // Each part of the entry, split at the underscore or the space, must be added upper-cased.
    AddProtectedEntry(speller, c.entry, list);
    // The list is sorted before comparing, so "ice cream" is expected as CREAM then ICE.
    list.sort();
    EXPECT_EQ(list, c.words);
  }
}

}  // namespace
}  // namespace vx
