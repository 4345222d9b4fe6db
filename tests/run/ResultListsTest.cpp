// Engine configuration, result lists, counters and the statistics report,
// through the real engine on small corpora whose counts were made by hand.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <thread>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "run/EngineConfig.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "engine/TW_Common_Interface.h"
#include "services/Folders.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// Five cases. By hand: APPLE 4 (cases 1, 2, 4), PEAR 2 (1, 3), BANANA 4 (1, 3, 4),
// CHERRY 1 (2), KIWI 2 (3, 5), FIG 3 (5); 16 tokens.
const std::vector<QString> kFruitCorpus = {"apple pear banana banana", "apple apple cherry",
                                           "pear kiwi banana", "apple banana", "kiwi fig fig fig"};

// One expected row of a result list: the item's text, then the values that expectList reads from
// columns 1, 2, 3 and 5 (frequency, number of cases, kind and TF*IDF); kind is 0 for a category
// and 1 for a leftover word taken in.
struct Expected {
  const char* text;
  double freq, cases, kind, tfidf;
};

// The fixture works on process-wide settings, model and run state, so SetUp resets all of them;
// tests that loop over cases call SetUp() again by hand so each case starts from the same empty
// state.
class ResultListsTest : public ::testing::Test {
 protected:
  // Each test gets a fresh work folder, and ForceInclude 0 keeps leftover words out of the
  // included list unless a test asks for them; the crosstab hook is left null for the tests that
  // install their own.
  void SetUp() override {
    programFolders().WorkFolder = test::freshFolder("work") + '/';
    textSettings() = TextProcessingSettings{};
    textSettings().ForceInclude = 0;
    TCategorizationModel& model = currentModel();
    model.clearLists();
    model.tree.clear();
    RunState& run = runState();
    run.IncludedItems.ClearWithItems();
    run.LeftoverWords.ClearWithItems();
    run.PendingLeftoverWords.clear();
    run.EngineRunMode = 0;
    runHooks().pause = [](int) { std::this_thread::yield(); };
    runHooks().crosstabStatisticTable = nullptr;
    stopFlag() = false;
  }
  // The default locale is process-wide and some tests switch it to German or English, so it goes
  // back to C here along with clearing engine instance 0.
  void TearDown() override {
    twCommon_ContentAnalysis_Clear(0);
    QLocale::setDefault(QLocale::c());
  }

  // Hands one document per case to instance 0 and fills the result lists.
  void run(const std::vector<QString>& docs, bool fill = true) {
    // Clearing first keeps the previous run's lists out, and ConfigureEngineFromSettings reads the
    // settings and model as they are now, so a test must change them before calling run().
    twCommon_ContentAnalysis_Clear(0);
    ConfigureEngineFromSettings();
    // Case numbers start at 1, matching the case numbers in the corpus comment.
    for (size_t i = 0; i < docs.size(); ++i)
      ASSERT_TRUE(twCommon_ContentAnalysis_ProcessTextString(docs[i], quint32(i + 1), 1, 0, 0));
    // The engine's lists are read only after EndUpdate has closed the update.
    twCommon_ContentAnalysis_EndUpdate(0);
    // TF*IDF divides by this count: 5 for the fruit corpus.
    runState().ProcessedCaseCount = static_cast<int>(docs.size());
    if (fill)
      FillResultLists(twCommon_ContentAnalysis_Categories(0), twCommon_ContentAnalysis_Leftovers(0),
                      runState().EngineRunMode);
  }

  // The count is asserted first so the indexed reads below stay in range; column 4 is not checked,
  // and TF*IDF is compared within 1e-12 because it comes from a logarithm.
  static void expectList(const FastStringList& list, const std::vector<Expected>& rows) {
    ASSERT_EQ(list.Count(), static_cast<int>(rows.size())) << list.Text().toStdString();
    for (size_t i = 0; i < rows.size(); ++i) {
      const int k = static_cast<int>(i);
      SCOPED_TRACE(rows[i].text);
      EXPECT_EQ(list[k], rows[i].text);
      EXPECT_EQ(list.GetValue(k, 1), rows[i].freq);
      EXPECT_EQ(list.GetValue(k, 2), rows[i].cases);
      EXPECT_EQ(list.GetValue(k, 3), rows[i].kind);
      EXPECT_NEAR(list.GetValue(k, 5), rows[i].tfidf, 1e-12);
    }
  }

  static QStringList texts(const FastStringList& list) { return list.ToStringList(); }
  // The engine's lists end each item with CRLF, so the trailing empty piece is dropped.
  static QStringList lines(const QString& engineList) {
    return engineList.split("\r\n", Qt::SkipEmptyParts);
  }

  // Records the progress texts and the messages shown during a test, read later through
  // script->progress and script->shown.
  test::ScopedInteraction script;
};

// TF*IDF by hand: frequency x log10(5 / cases) (values from Python's math.log10).
const Expected kFruit{"FRUIT", 6, 4, 0, 0.5814600780483385};
// BANANA 4 times in 3 of 5 cases: 4 × log10(5 / 3); FRUIT above sums APPLE 4 and PEAR 2 over cases
// 1 to 4: 6 × log10(5 / 4).
const Expected kBanana{"BANANA", 4, 3, 0, 0.8873949984654255};
// 1 × log10(5 / 1).
const Expected kCherry{"CHERRY", 1, 1, 0, 0.6989700043360189};
// 2 × log10(5 / 2).
const Expected kKiwi{"KIWI", 2, 2, 0, 0.7958800173440752};
// 3 × log10(5 / 1): the highest TF*IDF of the corpus.
const Expected kFig{"FIG", 3, 1, 0, 2.0969100130080567};

// A copy marked as a word taken in from the leftovers; the statistics stay unchanged.
Expected taken(Expected e) {
  e.kind = 1;
  return e;
}

// APPLE and PEAR are counted under FRUIT and leave the leftovers; the other four words stay, in
// alphabetical order, and the category total is FRUIT's 6.
TEST_F(ResultListsTest, ListsCarryFrequencyCasesKindAndTfIdf) {
  currentModel().tree.fromTabLines({"FRUIT", "\tapple (1)", "\tpear (1)"});
  run(kFruitCorpus);
  expectList(runState().IncludedItems, {kFruit});
  expectList(runState().LeftoverWords, {kBanana, kCherry, kFig, kKiwi});
  EXPECT_TRUE(runState().LeftoverWords.Sorted());
  EXPECT_DOUBLE_EQ(runState().CategoryFrequencyTotal, 6);
}

// 1 × log10(1000 / 1) = 3; an item in every case gets log10(1) = 0, and zero cases gives 0 rather
// than a division by zero.
TEST_F(ResultListsTest, TfIdfFollowsTheCasesOfTheItem) {
  struct Case {
    double freq, cases, processed, expected;
  } cases[] = {
      {6, 4, 5, 0.5814600780483385},  // Python: 6 * math.log10(5 / 4)
      {7, 5, 5, 0},                   // in every case
      {3, 0, 5, 0},                   // in no case: left at 0
      {1, 1, 1000, 3},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(TfIdf(c.freq, c.cases, c.processed), c.expected, 1e-12) << c.freq << " " << c.cases;
}

// With ForceInclude 1, leftovers reaching MinStat are moved next to the categories with kind 1,
// and the merged list is alphabetical. By frequency ≥ 3: BANANA 4 and FIG 3 are taken, KIWI 2 and
// CHERRY 1 stay. By cases ≥ 3: only BANANA (3 cases); FIG is in one case only.
TEST_F(ResultListsTest, InclusionTakesLeftoversInByFrequencyOrByCases) {
  struct Case {
    const char* name;
    bool byFrequency;
    int minimum;
    std::vector<Expected> included;
    QStringList leftovers;
  } cases[] = {
      {"frequency >= 3", true, 3, {taken(kBanana), taken(kFig), kFruit}, {"CHERRY", "KIWI"}},
      {"cases >= 3", false, 3, {taken(kBanana), kFruit}, {"CHERRY", "FIG", "KIWI"}},
      {"frequency >= 2", true, 2, {taken(kBanana), taken(kFig), kFruit, taken(kKiwi)}, {"CHERRY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp is rerun so each case starts without the previous case's lists and settings.
    SetUp();
    currentModel().tree.fromTabLines({"FRUIT", "\tapple (1)", "\tpear (1)"});
    textSettings().ForceInclude = 1;
    textSettings().MinStatF = c.byFrequency;
    textSettings().MinStat = c.minimum;
    run(kFruitCorpus);
    expectList(runState().IncludedItems, c.included);
    EXPECT_EQ(texts(runState().LeftoverWords), c.leftovers);
  }
}

// No dictionary here: APPLE and BANANA, each 4 occurrences, are the only words reaching the
// minimum of 4 under the grayed value 2.
TEST_F(ResultListsTest, GrayedInclusionCountsAsOnAndAnEmptyListSwitchesItOn) {
  textSettings().ForceInclude = 2;
  textSettings().MinStat = 4;
  run(kFruitCorpus);
  EXPECT_EQ(texts(runState().IncludedItems), QStringList({"APPLE", "BANANA"}));

  // Unchecked, but the previous fill left nothing included: the words come in anyway.
  textSettings().ForceInclude = 0;
  // Emptied by hand so the next fill sees an empty included list, which turns inclusion on even
  // with ForceInclude 0.
  runState().IncludedItems.ClearWithItems();
  // TEA, 4 occurrences, meets the minimum of 4; COFFEE with 1 does not.
  run({"tea tea tea tea coffee"});
  EXPECT_EQ(texts(runState().IncludedItems), QStringList({"TEA"}));
  // With something included the unchecked rule stays off.
  run({"tea tea tea tea coffee"});
  EXPECT_TRUE(texts(runState().IncludedItems).isEmpty());
}

// Words taken in are queued in PendingLeftoverWords as CRLF-ended lines; ConvertPendingLeftovers
// empties the queue, and only after WaitForLeftoverConversion(0) do the engine's lists show APPLE,
// BANANA and FIG as categories, leaving CHERRY, KIWI and PEAR as leftovers.
TEST_F(ResultListsTest, WordsTakenInBecomeCategoriesAtTheEnd) {
  textSettings().ForceInclude = 1;
  textSettings().MinStat = 3;
  run(kFruitCorpus);
  EXPECT_EQ(runState().PendingLeftoverWords, "FIG\r\nBANANA\r\nAPPLE\r\n");
  ConvertPendingLeftovers();
  EXPECT_TRUE(runState().PendingLeftoverWords.isEmpty());
  WaitForLeftoverConversion(0);
  EXPECT_EQ(lines(twCommon_ContentAnalysis_Categories(0)), QStringList({"APPLE", "BANANA", "FIG"}));
  EXPECT_EQ(lines(twCommon_ContentAnalysis_Leftovers(0)), QStringList({"CHERRY", "KIWI", "PEAR"}));
}

// The dictionary category BANANA clashes with the word BANANA taken in, so the category becomes
// BANANA-C in the engine and in the active model's category order, while the word keeps its name.
// BANANA-C carries APPLE's 4 hits in 3 cases, hence the same TF*IDF as the word; after conversion
// both names are categories.
TEST_F(ResultListsTest, WordTakenInUnderACategoryNameRenamesTheCategory) {
  currentModel().tree.fromTabLines({"BANANA", "\tapple (1)"});
  textSettings().ForceInclude = 1;
  textSettings().MinStat = 4;
  run(kFruitCorpus);
  // The category (APPLE x4 in cases 1, 2, 4) and the word BANANA both stay.
  expectList(runState().IncludedItems, {taken(kBanana), {"BANANA-C", 4, 3, 0, kBanana.tfidf}});
  EXPECT_EQ(twCommon_ContentAnalysis_Categories(0), "BANANA-C");
  ASSERT_EQ(activeModel().CategoryOrderList.size(), 1u);
  EXPECT_EQ(activeModel().CategoryOrderList[0].name, "BANANA-C");
  ConvertPendingLeftovers();
  WaitForLeftoverConversion(0);
  EXPECT_EQ(lines(twCommon_ContentAnalysis_Categories(0)), QStringList({"BANANA", "BANANA-C"}));
}

// FRUIT has hits while NUTS and BERRY have none, giving the sorted empty list. A mode 2 run leaves
// that list as mode 0 built it; with categorization off the next mode 0 run leaves it empty.
TEST_F(ResultListsTest, DictionaryCategoriesWithoutHitsAreTheEmptyCategories) {
  textSettings().CategorizationActive = true;
  currentModel().tree.fromTabLines(
      {"FRUIT", "\tapple (1)", "NUTS", "\twalnut (1)", "BERRY", "\tblueberry (1)"});
  run(kFruitCorpus);
  EXPECT_EQ(EmptyCategoryList(), (QStringList{"BERRY", "NUTS"}));
  // Other run modes keep the main run's list.
  runState().EngineRunMode = 2;
  run(kFruitCorpus);
  EXPECT_EQ(EmptyCategoryList(), (QStringList{"BERRY", "NUTS"}));
  runState().EngineRunMode = 0;
  textSettings().CategorizationActive = false;
  run(kFruitCorpus);
  EXPECT_TRUE(EmptyCategoryList().isEmpty());
}

// Everything with one or more occurrences is first taken in; ForceExclude then drops items below
// 2. By frequency only CHERRY (1) goes; by cases both CHERRY and FIG go, each being in one case.
TEST_F(ResultListsTest, MinimumRuleRemovesItemsBelowTheThreshold) {
  struct Case {
    const char* name;
    bool byFrequency;
    QStringList included;
  } cases[] = {
      {"frequency < 2", true, {"BANANA", "FIG", "FRUIT", "KIWI"}},
      {"cases < 2", false, {"BANANA", "FRUIT", "KIWI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    currentModel().tree.fromTabLines({"FRUIT", "\tapple (1)", "\tpear (1)"});
    textSettings().ForceInclude = 1;
    textSettings().MinStat = 1;
    textSettings().ForceExclude = true;
    textSettings().MinStatF2 = c.byFrequency;
    textSettings().MinStat2 = 2;
    run(kFruitCorpus);
    EXPECT_EQ(texts(runState().IncludedItems), c.included);
  }
}

// MaxShareLimit is the smallest case count above pct % of the processed cases: 200 × 50 % = 100
// gives 101, 100 × 1 % = 1 gives 2, and 1000000 × 99 % = 990000 gives 990001.
TEST_F(ResultListsTest, MaximumShareLimit) {
  struct Case {
    int processed, pct, limit;
  } cases[] = {
      {200, 50, 101},  // an item in exactly half of the cases stays
      {201, 50, 101},  // 100.5 cases: 101 is more than half
      {3, 33, 1},      // 0.99 cases: one case is already more
      {100, 1, 2},    {1000000, 99, 990001},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaxShareLimit(c.processed, c.pct), c.limit) << c.processed << " " << c.pct;
}

// Every case holds X, so X is in all 200 cases and is dropped like MORE (101 cases reach the limit
// of 101); HALF with 100 and LESS with 99 stay.
TEST_F(ResultListsTest, MaximumShareRemovesItemsInMoreThanThePercentage) {
  // 200 cases: HALF in 100 (exactly 50 %), MORE in 101, LESS in 99.
  std::vector<QString> docs;
  for (int i = 0; i < 200; ++i) {
    QString d = "x";
    if (i < 100) d += " half";
    if (i < 101) d += " more";
    if (i < 99) d += " less";
    docs.push_back(d);
  }
  textSettings().ForceInclude = 1;
  textSettings().MinStat = 1;
  textSettings().ForceExclude2 = true;
  textSettings().MaxPct = 50;
  run(docs);
  EXPECT_EQ(texts(runState().IncludedItems), QStringList({"HALF", "LESS"}));
}

// NMaxItem keeps the best items by criterion 0 (frequency), 1 (cases) or 2 (TF*IDF) and the kept
// list is alphabetical. Frequency: FRUIT 6, BANANA 4, then FIG 3. TF*IDF: FIG 2.097, BANANA 0.887,
// KIWI 0.796, CHERRY 0.699, FRUIT 0.581. Cases: FRUIT 4, BANANA 3, KIWI 2, then CHERRY and FIG
// tied at 1.
TEST_F(ResultListsTest, MaximumNumberKeepsTheBestByTheChosenStatistic) {
  struct Case {
    const char* name;
    int criterion, keep;
    QStringList included;
  } cases[] = {
      {"frequency", 0, 2, {"BANANA", "FRUIT"}},
      {"case occurrence", 1, 2, {"BANANA", "FRUIT"}},
      {"TF*IDF", 2, 2, {"BANANA", "FIG"}},
      {"TF*IDF, three", 2, 3, {"BANANA", "FIG", "KIWI"}},
      {"frequency, three", 0, 3, {"BANANA", "FIG", "FRUIT"}},
      // CHERRY and FIG are both in one case: FIG's frequency 3 wins.
      {"cases, ties by frequency", 1, 4, {"BANANA", "FIG", "FRUIT", "KIWI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    currentModel().tree.fromTabLines({"FRUIT", "\tapple (1)", "\tpear (1)"});
    textSettings().ForceInclude = 1;
    textSettings().MinStat = 1;
    textSettings().NMaxItem = c.keep;
    textSettings().MaxItemCriteria = c.criterion;
    run(kFruitCorpus);
    EXPECT_EQ(texts(runState().IncludedItems), c.included);
  }
}

// Criteria 3, 5, 13 and 14 ask the crosstab hook for statistic items 1, 3, 11 and 12 against
// PredictingVar.
TEST_F(ResultListsTest, MaximumNumberRanksByTheCrosstabStatistic) {
  struct Case {
    int criterion, statisticItem;
  } cases[] = {{3, 1}, {5, 3}, {13, 11}, {14, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.criterion);
    SetUp();
    currentModel().tree.fromTabLines({"FRUIT", "\tapple (1)", "\tpear (1)"});
    textSettings().ForceInclude = 1;
    textSettings().MinStat = 1;
    textSettings().NMaxItem = 2;
    textSettings().MaxItemCriteria = c.criterion;
    textSettings().PredictingVar = "REGION";
    int asked = -1;
    QString crossWith;
    QStringList seen;
    // The hook records the request and the included list at the time of the call; its rows hold
    // the item name then values, and PLUM is not an item of this run.
    runHooks().crosstabStatisticTable = [&](int item, const QString& var) {
      asked = item;
      crossWith = var;
      seen = runState().IncludedItems.ToStringList();
      return QList<QStringList>{{"FRUIT", "3", "-0.9", "x"}, {"CHERRY", "1", "0.5", "x"},
                                {"KIWI", "2", "n/a", "x"},   {"BANANA", "4", "0.2", "x"},
                                {"FIG", "5", "0.1", "x"},    {"PLUM", "1", "0.99", "x"}};
    };
    run(kFruitCorpus);
    EXPECT_EQ(asked, c.statisticItem);
    EXPECT_EQ(crossWith, "REGION");
    // All five items are still included when the statistic is asked for; trimming to two comes
    // after.
    EXPECT_EQ(seen.size(), 5);
    // The two largest values in the third column by magnitude win: FRUIT −0.9 and CHERRY 0.5, over
    // BANANA 0.2, FIG 0.1 and KIWI's "n/a". Both rows come back with kind 1 and column 5 holding
    // 900 and 500, that is 1000 times the magnitude.
    expectList(runState().IncludedItems, {{"CHERRY", 1, 1, 1, 500}, {"FRUIT", 6, 4, 1, 900}});
  }
}

TEST_F(ResultListsTest, RankedCategoryIsNotRenamedWhenInclusionIsOn) {
  // Former bug: the kind mark of a ranked category made it look like a word taken in,
  // so the engine renamed it while the lists kept the old name.
  currentModel().tree.fromTabLines({"FRUIT", "\tapple (1)", "\tpear (1)"});
  // Criterion 4 reads a table whose value sits in the second column: FRUIT 0.9 and FIG 0.5 are
  // kept. The ranked category FRUIT must keep its engine name, and only FIG is queued as a word
  // taken in.
  textSettings().ForceInclude = 1;
  textSettings().MinStat = 1;
  textSettings().NMaxItem = 2;
  textSettings().MaxItemCriteria = 4;
  runHooks().crosstabStatisticTable = [](int, const QString&) {
    return QList<QStringList>{{"FRUIT", "0.9", "x"}, {"FIG", "0.5", "x"}};
  };
  run(kFruitCorpus);
  EXPECT_EQ(texts(runState().IncludedItems), QStringList({"FIG", "FRUIT"}));
  EXPECT_EQ(twCommon_ContentAnalysis_Categories(0), "FRUIT");
  EXPECT_EQ(runState().PendingLeftoverWords, "FIG\r\n");
  EXPECT_EQ(texts(runState().LeftoverWords), QStringList({"BANANA", "CHERRY", "KIWI"}));
}

// Mode 2 skips every rule: MinStat2 100 would drop all items and NMaxItem 2 would trim, yet FRUIT
// from the temporary dictionary stays and no leftover is taken in; PEAR is a leftover because that
// dictionary holds APPLE only.
TEST_F(ResultListsTest, OnlyModesZeroAndOneApplyCriteria) {
  currentModel().tree.fromTabLines({"FRUIT", "\tapple (1)", "\tpear (1)"});
  TextProcessingSettings& s = textSettings();
  s.ForceInclude = 1;
  s.MinStat = 1;
  s.ForceExclude = true;
  s.MinStat2 = 100;
  s.NMaxItem = 2;
  runState().EngineRunMode = 2;
  programState().TemporaryDictionaryLines = QStringList({"FRUIT\tAPPLE\t1"});
  run(kFruitCorpus);
  EXPECT_EQ(texts(runState().IncludedItems), QStringList({"FRUIT"}));
  EXPECT_EQ(texts(runState().LeftoverWords),
            QStringList({"BANANA", "CHERRY", "FIG", "KIWI", "PEAR"}));

  // Mode 1 reads the phrase-clustering dialog, not the main window.
  runState().EngineRunMode = 1;
  // Mode 1 takes its rules from clusterPhraseCriteria: minimum 3 takes in BANANA 4 and FIG 3.
  clusterPhraseCriteria() = SelectionCriteria{};
  clusterPhraseCriteria().ForceInclude = 1;
  clusterPhraseCriteria().MinStat = 3;
  run(kFruitCorpus);
  EXPECT_EQ(texts(runState().IncludedItems), QStringList({"BANANA", "FIG", "FRUIT"}));
  // SetUp does not reset these two globals, so the test restores them itself.
  programState().TemporaryDictionaryLines.clear();
  clusterPhraseCriteria() = SelectionCriteria{};
}

TEST_F(ResultListsTest, ExclusionListIsLowerCasedAndCapitalizedWhenCaseSensitive) {
  // With case sensitivity the blank entries are removed from items in place, and each word is
  // written lower-cased, then all lower-cased forms capitalized, one CRLF line each; without it
  // the words go out as given.
  QStringList items = {"The", "  ", "AND", "", "oF"};
  EXPECT_EQ(BuildExclusionText(items, true), "the\r\nand\r\nof\r\nThe\r\nAnd\r\nOf\r\n");
  EXPECT_EQ(items, QStringList({"The", "AND", "oF"}));
  EXPECT_EQ(BuildExclusionText(items, false), "The\r\nAND\r\noF\r\n");
  EXPECT_EQ(CapitalizeWord("hELLO"), "Hello");
  EXPECT_EQ(CapitalizeWord(""), "");

  // The empty entry is dropped from the model's list; THE then excludes "The" and "the" but not
  // the all-capital "THE", and "cat" keeps its lower case.
  textSettings().CaseSensitive = true;
  textSettings().ExclusionActive = true;
  currentModel().exclusionList = QStringList({"THE", ""});
  run({"The the THE cat"});
  EXPECT_EQ(currentModel().exclusionList, QStringList({"THE"}));
  EXPECT_EQ(texts(runState().LeftoverWords), QStringList({"THE", "cat"}));
}

TEST_F(ResultListsTest, SubstitutionsJoinCorrectionsAndGridRows) {
  // Corrections come first, then grid rows as key=value; the rows " teh " and the blank key are
  // left out, and passing false leaves out the whole grid.
  std::vector<std::pair<QString, QString>> corrections = {{"teh", "the"}, {"cta", "cat"}};
  std::vector<SubstitutionRow> grid = {{" teh ", "tea"}, {"dog", "hound"}, {"  ", "x"}};
  EXPECT_EQ(BuildSubstitutionText(corrections, grid, true), "teh=the\r\ncta=cat\r\ndog=hound\r\n");
  EXPECT_EQ(BuildSubstitutionText(corrections, grid, false), "teh=the\r\ncta=cat\r\n");

  // Both sources apply in a run, and the automatic corrections list is emptied by it.
  textSettings().SubstitutionActive = true;
  currentModel().substitutions = {{"dog", "hound"}};
  automaticCorrections() = {{"cta", "cat"}};
  run({"dog cta"});
  EXPECT_EQ(texts(runState().LeftoverWords), QStringList({"CAT", "HOUND"}));
  EXPECT_TRUE(automaticCorrections().empty());
}

TEST_F(ResultListsTest, OptionsSwitchedOffBetweenRunsTakeEffect) {
  // Former bug: the engine kept the previous run's lists when an option was turned off.
  TextProcessingSettings& s = textSettings();
  // The first run excludes KIWI, turns FIG into DATE and counts APPLE under FRUIT; after all three
  // options are off the second run must show every word as a leftover and no engine category.
  s.ExclusionActive = s.SubstitutionActive = s.CategorizationActive = true;
  currentModel().exclusionList = QStringList({"kiwi"});
  currentModel().substitutions = {{"fig", "date"}};
  currentModel().tree.fromTabLines({"FRUIT", "\tapple (1)"});
  run(kFruitCorpus);
  EXPECT_EQ(texts(runState().IncludedItems), QStringList({"FRUIT"}));
  EXPECT_EQ(texts(runState().LeftoverWords), QStringList({"BANANA", "CHERRY", "DATE", "PEAR"}));

  s.ExclusionActive = s.SubstitutionActive = s.CategorizationActive = false;
  run(kFruitCorpus);
  EXPECT_EQ(texts(runState().LeftoverWords),
            QStringList({"APPLE", "BANANA", "CHERRY", "FIG", "KIWI", "PEAR"}));
  EXPECT_EQ(twCommon_ContentAnalysis_Categories(0), "");
}

TEST_F(ResultListsTest, DictionaryTextKeepsCommasUnderADecimalComma) {
  // Former bug: every comma of the text (categories, expressions) became a period.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  textSettings().ProcessNumeric = true;
  textSettings().ValidChar2 = ",";
  currentModel().tree.fromTabLines({"RED, GREEN", "\tapple (1.5)", "\t3,5 (2)"});
  BuildActiveCategorizationModel();
  const QString text = BuildDictionaryText();
  // Commas inside the category name and the expression "3,5" stay, while the weight 1.5 is written
  // with a period; the 3,5 line comes first.
  EXPECT_EQ(text, "RED, GREEN\t3,5\t2\r\nRED, GREEN\tAPPLE\t1.5\r\n");
  const QString dict = QString::fromUtf8(test::readAll(RunWorkFolder() + "dict.txt"));
  EXPECT_TRUE(dict.contains("RED, GREEN\tAPPLE\t1.5")) << dict.toStdString();

  run({"apple 3,5 pear"});
  EXPECT_EQ(texts(runState().IncludedItems), QStringList({"RED, GREEN"}));
  // "3,5" and APPLE each hit once, so the frequency is their weights 1.5 + 2.
  EXPECT_EQ(runState().IncludedItems.GetValue(0, 1), 3.5);  // weights 1.5 + 2
}

// The same work folder is used for both runs, so dict.txt being gone after the run without
// categorization means that run removed it.
TEST_F(ResultListsTest, DictTxtOnlyInTheMainRunMode) {
  currentModel().tree.fromTabLines({"FRUIT", "\tapple (1)"});
  run({"apple"});
  EXPECT_TRUE(QFile::exists(RunWorkFolder() + "dict.txt"));
  textSettings().CategorizationActive = false;
  run({"apple"});
  EXPECT_FALSE(QFile::exists(RunWorkFolder() + "dict.txt"));
}

// ---- Counters and the statistics report --------------------------------------------------

class StatisticsTest : public ResultListsTest {
 protected:
  // Round counters give exact percentages, and US English fixes the thousands comma and the
  // decimal period of the report.
  void SetUp() override {
    ResultListsTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    RunState& r = runState();
    r.ProcessedCaseCount = 1200;
    r.NonEmptyCaseCount = 1000;
    r.DuplicateCount = 0;
    r.ShownFrequency = 3000;
    EngineCounters& k = r.Counters;
    k = EngineCounters{};
    k.Tokens = 20000;
    k.Types = 2500;
    k.Sentences = 1600;
    k.Paragraphs = 1250;
    k.ExcludedTokens = 5000;
    k.Leftovers = 12000;
    k.SentenceHits = 400;
    k.ParagraphHits = 500;
    k.RecordHits = 250;
    k.Documents = 1000;
    k.DocumentHits = 300;
    k.ProcessingSeconds = 8;
  }
};

// Values by hand: 2500/20000 = 0.125; 5000/20000 = 25 %; 20000/1600 = 12.5;
// 20000/1250 = 16; 20000/1000 = 20; 20000/8 = 2500 words/second.
const char* kReportHead =
    "COLLECTION STATISTICS\r\n"
    "     Total number of cases: 1,200\r\n"
    "     Total number of non-empty cases: 1,000\r\n"
    "%DUP%"
    "     Total number of paragraphs: 1,250\r\n"
    "     Total number of sentences: 1,600\r\n"
    "     Total number of words (token): 20,000\r\n"
    "     Total number of word forms (type): 2,500\r\n"
    "     Type/Token Ratio: 0.125\r\n"
    "     Total words excluded: 5,000\r\n"
    "     Percentage of words excluded: 25.0%\r\n"
    "     Words per sentence: 12.5\r\n"
    "     Words per paragraph: 16.0\r\n"
    "     Words per non-empty case: 20\r\n"
    "\r\n"
    "PERFORMANCE\r\n"
    "     Processing time: 8.0 seconds\r\n"
    "     Processing speed: 2,500 words/second\r\n";

// With a dictionary loaded the report ends with DICTIONARY COVERAGE: ShownFrequency 3000 over
// Tokens 20000 = 15 %, adding ExcludedTokens gives 8000 / 20000 = 40 %, and 3000 over the 15000
// tokens not excluded = 20 %; cases use RecordHits over NonEmptyCaseCount.
TEST_F(StatisticsTest, DictionaryCoverage) {
  textSettings().CategorizationActive = true;
  currentModel().tree.fromTabLines({"POS", "\tGOOD (1)"});
  BuildCollectionStatistics();
  // 3000/20000 = 15 %; 8000/20000 = 40 %; 3000/15000 = 20 %; 400/1600 = 25 %;
  // 500/1250 = 40 %; 250/1000 = 25 %.
  EXPECT_EQ(runState().CollectionStatisticsText.toStdString(),
            QString(kReportHead).replace("%DUP%", "").toStdString() +
                "\r\nDICTIONARY COVERAGE\r\n"
                "     Percentage of all words: 15.0%\r\n"
                "          with excluded words: 40.0%\r\n"
                "     Percentage of words not excluded: 20.0%\r\n"
                "     Percentage of sentences: 25.0%\r\n"
                "     Percentage of paragraphs: 40.0%\r\n"
                "     Percentage of cases: 25.0%");

  // Documents other than non-empty cases: 300/1200 = 25 %.
  runState().Counters.Documents = 1200;
  // Documents now differ from non-empty cases, so a documents line follows: DocumentHits 300 /
  // 1200.
  BuildCollectionStatistics();
  EXPECT_TRUE(runState().CollectionStatisticsText.endsWith(
      "     Percentage of cases: 25.0%\r\n     Percentage of documents: 25.0%"));

  // Former bug: with categorization on but no dictionary loaded, the shown words were
  // reported as a dictionary coverage.
  currentModel().tree.fromTabLines({});
  // An empty tree turns the section into WORD COVERAGE even with categorization on.
  BuildCollectionStatistics();
  EXPECT_TRUE(runState().CollectionStatisticsText.contains("\r\nWORD COVERAGE\r\n"));
  EXPECT_FALSE(runState().CollectionStatisticsText.contains("DICTIONARY"));
}

// Without categorization the "not excluded" share uses Leftovers: 3000 / 12000 = 25 %.
// DuplicatesByParagraph puts the duplicate line after the paragraph count; otherwise it follows
// the non-empty case count as "Duplicate documents".
TEST_F(StatisticsTest, WordCoverageAndDuplicates) {
  textSettings().CategorizationActive = false;
  runState().DuplicateCount = 1234;
  runState().DuplicatesByParagraph = true;
  BuildCollectionStatistics();
  // 3000/12000 = 25 %.
  EXPECT_EQ(runState().CollectionStatisticsText.toStdString(),
            QString(kReportHead)
                    .replace("%DUP%", "")
                    .replace("1,250\r\n", "1,250\r\n     Duplicate paragraphs: 1,234\r\n")
                    .toStdString() +
                "\r\nWORD COVERAGE\r\n"
                "     Percentage of all words: 15.0%\r\n"
                "          with excluded words: 40.0%\r\n"
                "     Percentage of words not excluded: 25.0%");

  runState().DuplicatesByParagraph = false;
  runState().DuplicateCount = 7;
  BuildCollectionStatistics();
  EXPECT_TRUE(runState().CollectionStatisticsText.contains(
      "non-empty cases: 1,000\r\n     Duplicate documents: 7\r\n     Total number of paragraphs"));
}

TEST_F(StatisticsTest, UndefinedValueEndsTheReportSilently) {
  // Zero tokens leaves the type/token ratio undefined: the report stops after the type count and
  // shows no message.
  runState().Counters.Tokens = 0;
  BuildCollectionStatistics();
  EXPECT_TRUE(runState().CollectionStatisticsText.endsWith(
      "     Total number of word forms (type): 2,500\r\n"));
  EXPECT_TRUE(script->shown.empty());
}

// ReadEngineCounters reads the counts of the last run, takes processing time from RunEnd −
// RunStart and builds the report. Tokens: The cat sat A dog ran the cat = 8, with "The" and "the"
// excluded; 6 forms; leftovers sat, A, ran; hits cat, dog, cat over both cases; 3 lines and 3
// sentences.
TEST_F(StatisticsTest, CountersComeFromTheEngine) {
  textSettings().ExclusionActive = true;
  textSettings().CategorizationActive = true;
  currentModel().exclusionList = QStringList({"the"});
  currentModel().tree.fromTabLines({"ANIMAL", "\tcat (1)", "\tdog (1)"});
  // 8 tokens (6 forms), 2 excluded; 3 sentences, 3 lines; hits: cat, dog, cat.
  run({"The cat sat.\nA dog ran", "the cat"});
  // Fixed times make the processing time exactly 2.5 seconds.
  runState().RunStart = QDateTime::currentDateTime();
  runState().RunEnd = runState().RunStart.addMSecs(2500);
  ReadEngineCounters();
  const EngineCounters& k = runState().Counters;
  EXPECT_EQ(k.Tokens, 8);
  EXPECT_EQ(runState().TotalTokenCount, 8);
  EXPECT_EQ(k.ExcludedTokens, 2);
  EXPECT_EQ(k.TokensNotExcluded, 6);
  EXPECT_EQ(k.Paragraphs, 3);
  EXPECT_EQ(k.Sentences, 3);
  EXPECT_EQ(k.Types, 6);
  EXPECT_EQ(k.Leftovers, 3);
  EXPECT_EQ(k.TokenHits, 3);
  EXPECT_EQ(k.RecordHits, 2);
  EXPECT_EQ(k.Documents, 2);
  EXPECT_DOUBLE_EQ(k.ProcessingSeconds, 2.5);
  EXPECT_TRUE(runState().CollectionStatisticsText.startsWith("COLLECTION STATISTICS\r\n"));
}

// ---- Waits on the engine's jobs -------------------------------------------------------------

TEST_F(ResultListsTest, WaitsEndWithTheJobsAndCloseTheProgressWindow) {
  // Categories are BERRY (kiwi) and FRUIT (apple, pear), in that order in the engine's tables.
  currentModel().tree.fromTabLines({"FRUIT", "\tapple (1)", "\tpear (1)", "BERRY", "\tkiwi (1)"});
  run(kFruitCorpus);
  script->progress.clear();
  // Builds the record frequency table with a progress window whose last text is empty when it
  // closes; case 5 holds KIWI once and no FRUIT word.
  EnsureRecordCategoryTable();
  EXPECT_TRUE(twCommon_ContentAnalysis_RecordCategoryFrequenciesTableExists(0));
  EXPECT_EQ(twCommon_ContentAnalysis_RecordCategoryFrequencies(5, 0),
            (TtwArrayOfDouble{1, 0}));  // BERRY, FRUIT: case 5 holds KIWI once
  ASSERT_FALSE(script->progress.empty());
  EXPECT_EQ(script->progress.front().first, "Computing record frequency table");
  EXPECT_EQ(script->progress.back().first, "");

  // A second call finds the table and does nothing.
  script->progress.clear();
  // The table exists now, so no progress is shown.
  EnsureRecordCategoryTable();
  EXPECT_TRUE(script->progress.empty());

  TtwArrayOfArrayOfLongWord matrix;
  // Row and column 1 are FRUIT: it is in cases 1 to 4; row 0 column 1 counts cases with both BERRY
  // and FRUIT, only case 3 (pear kiwi).
  ASSERT_TRUE(twCommon_ContentAnalysis_CreateOccurrenceMatrix("BERRY\r\nFRUIT\r\n", matrix, "R"));
  WaitForOccurrenceMatrix();
  EXPECT_TRUE(twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(0));
  EXPECT_EQ(matrix.at(1, 1), 4u);  // FRUIT in cases 1 to 4
  EXPECT_EQ(matrix.at(0, 1), 1u);  // with BERRY in case 3
  EXPECT_EQ(script->progress.back().first, "");

  // No indexing or conversion is running, so both waits return at once.
  WaitForDbIndexing();
  WaitForLeftoverConversion(0);  // nothing to wait for
}

}  // namespace
}  // namespace vx
