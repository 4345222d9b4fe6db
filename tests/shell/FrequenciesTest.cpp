// The Frequencies page without widgets: word-grid cells over a small result
// list, the status summary, the display rules of the shown list, the change
// tracking of the Text Processing options and the main window's helpers.
#include <gtest/gtest.h>

#include <QLocale>
#include <QStandardItemModel>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "run/RunState.h"
#include "shell/FrequencyResults.h"
#include "shell/MainHelpers.h"
#include "shell/MainPages.h"
#include "shell/ProgramSettings.h"
#include "services/ProgramState.h"
#include "shell/TextProcessingOptions.h"
#include "shell/WordGrid.h"

namespace vx {
namespace {

// Tests check the Frequencies page logic, the Text Processing option handlers and the main-window
// helpers by calling them directly and reading shared global state instead of widgets. The
// fixtures reset every global they touch (settings, program state, run state, page state, hooks,
// active model) so that no test depends on another. Page tests load the two word lists with
// setList, call DisplayFrequencyResults or ShowLstChange, and then compare the grid model's cell
// texts and the status summary. Option tests call TextOptionChanged with a control name and check
// the marks it leaves on ProgramState. A ScopedInteraction records the messages and status texts
// that the code emits, and the helper tests compare tables of inputs with expected outputs.
struct Entry {
  const char* text;
  double frequency, cases, tfidf;
};

// Empties the list, then adds each entry in vector order and writes its numbers into value slots
// 1, 2 and 5. The tests read these back as frequency, number of cases and TF•IDF. Each entry's
// index comes from Add, so the values always land on the row that was just added.
void setList(FastStringList& list, const std::vector<Entry>& entries) {
  list.ClearWithItems();
  for (const Entry& e : entries) {
    const int i = list.Add(QString::fromUtf8(e.text));
    list.SetValue(i, 1, e.frequency);
    list.SetValue(i, 2, e.cases);
    list.SetValue(i, 5, e.tfidf);
  }
}

// A weighted run: 40 tokens, 8 of them excluded, 4 cases processed, 1 excluded.
// Frequencies 2.5 and 3.5 round to 2 and 4 (halves to even); the sum of the
// rounded frequencies is 17.
const std::vector<Entry> kIncluded = {{"APPLE", 3, 2, 1.23},
                                      {"BANANA", 5, 3, 0.0},
                                      {"CHERRY", 3, 1, 2.35},
                                      {"DATE", 2.5, 1.5, 0.25},
                                      {"ELDER", 3.5, 1, 12.0}};
// The leftover total is 7 + 1 = 8. That is why FIG shows 87.5% shown (7/8), 21.9% processed (7/32)
// and 17.5% total (7/40), and why the included total becomes 8 when these words replace an empty
// included list.
const std::vector<Entry> kLeftover = {{"FIG", 7, 2, 0.5}, {"GRAPE", 1, 1, 0.6}};

class FrequencyPage : public ::testing::Test {
 protected:
  // Every global is reset here because the page functions read and write shared state, and a value
  // left over from an earlier test would change the cells.
  void SetUp() override {
    // A US English locale gives the comma thousands separators ("1,234") and the dot decimals that
    // the expected texts use; TearDown restores the C locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    textSettings() = TextProcessingSettings{};
    // With ShowIncluded, DisplayFrequencyResults lists IncludedItems; ShowLeftover and ShowAll
    // pick other rows.
    textSettings().ShowLst = ShowIncluded;
    programState() = ProgramState{};
    // While StartingUp is true, DisplayFrequencyResults builds nothing, as
    // NothingHappensWhileStartingUp shows.
    programState().StartingUp = false;
    frequencyPage() = FrequencyPageState{};
    frequencyHooks() = FrequencyHooks{};
    activeModel().clear();
    RunState& run = runState();
    setList(run.IncludedItems, kIncluded);
    setList(run.LeftoverWords, kLeftover);
    // The counters set the percent bases: processed tokens are 40 - 8 = 32 for % PROCESSED, 40 is
    // the base for % TOTAL, and ProcessedCaseCount 4 is the base for % CASES. ExcludedCaseCount 1
    // adds "(1 cases excluded)" to the summary.
    run.Counters = EngineCounters{};
    run.Counters.Tokens64 = 40;
    run.Counters.Tokens = 40;
    run.Counters.ExcludedTokens = 8;
    run.Counters.Types = 12;
    run.Counters.ProcessingSeconds = 1.25;
    run.ProcessingStart = {};
    run.RunEnd = {};
    run.ProcessedCaseCount = 4;
    run.ExcludedCaseCount = 1;
  }
  void TearDown() override {
    // The grid model is global, so the rows must be cleared or the next test would start with
    // them.
    wordGridModel().clear();
    QLocale::setDefault(QLocale::c());
  }

  // Collects the text of all FrequencyColumnCount cells of grid row r, so a whole row can be
  // compared at once.
  static QStringList row(int r) {
    QStringList cells;
    for (int c = 0; c < FrequencyColumnCount; ++c) cells << wordGridModel().cellText(r, c);
    return cells;
  }

  // Records the message texts and status texts that the code under test emits, for as long as the
  // fixture lives.
  test::ScopedInteraction script;
};

// Column 0 holds the word and has an empty heading; the other seven headings are fixed upper-case
// captions.
TEST_F(FrequencyPage, HeadingsAreTheEightColumns) {
  QStringList headings;
  for (int c = 0; c < FrequencyColumnCount; ++c)
    headings << wordGridModel().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  EXPECT_EQ(headings, QStringList({"", "FREQUENCY", "% SHOWN", "% PROCESSED", "% TOTAL",
                                   "NO. CASES", "% CASES", "TF \u2022 IDF"}));
}

// Rows come out sorted by descending rounded frequency. Worked row: DATE's 2.5 rounds to 2, giving
// 2/17 = 11.8%, 2/32 = 6.25 → 6.3% and 2/40 = 5.0%. Its cases cell shows 2 and % CASES is 2/4 =
// 50.0%.
TEST_F(FrequencyPage, GridCellsOfTheIncludedList) {
  DisplayFrequencyResults();
  // Reference: Python 3, Decimal(f / total * 100).quantize(Decimal("0.1"), ROUND_HALF_UP)
  // on the rounded frequencies (round() halves to even); total 17, processed 32,
  // tokens 40, cases 4. Equal frequencies (APPLE, CHERRY) keep their text order.
  const std::vector<QStringList> expected = {
      {"BANANA", "5", "29.4%", "15.6%", "12.5%", "3", "75.0%", "0.0"},
      {"ELDER", "4", "23.5%", "12.5%", "10.0%", "1", "25.0%", "12.0"},
      {"APPLE", "3", "17.6%", "9.4%", "7.5%", "2", "50.0%", "1.2"},
      {"CHERRY", "3", "17.6%", "9.4%", "7.5%", "1", "25.0%", "2.4"},
      {"DATE", "2", "11.8%", "6.3%", "5.0%", "2", "50.0%", "0.3"},
  };
  // ASSERT stops the test before the loop indexes rows the grid does not have.
  ASSERT_EQ(wordGridModel().rowCount(), int(expected.size()));
  for (int r = 0; r < int(expected.size()); ++r) EXPECT_EQ(row(r), expected[r]) << r;
  // 5 + 4 + 3 + 3 + 2 = 17. The total is summed from the rounded frequencies, not from the raw
  // 17.5.
  EXPECT_EQ(frequencyPage().includedTotal, 17);
  EXPECT_EQ(runState().ShownFrequency, 17);
  // The result list itself keeps its text order for the other windows.
  EXPECT_EQ(runState().IncludedItems.Strings(0), "APPLE");
  // The summary counts shown rows (5), types (12) and all tokens (40), not processed tokens.
  EXPECT_EQ(frequencyPage().statusSummary,
            "Shown: 5     Types: 12     Tokens: 40     Time: 1.2s       (1 cases excluded)");
  // 1.25 s: 12.5 tenths round to the even 12.
  EXPECT_EQ(script->statusTexts.last(), "2:" + frequencyPage().statusSummary);
}

// NIL's 0.4 rounds to 0, so the shown total is 0 and % SHOWN stays empty rather than dividing by
// zero. % PROCESSED and % TOTAL still use 32 and 40, giving 0.0%. With no processed cases, % CASES
// is also empty.
TEST_F(FrequencyPage, PercentCellsOfAZeroTotalStayEmpty) {
  setList(runState().IncludedItems, {{"NIL", 0.4, 0, 0}});
  runState().ProcessedCaseCount = 0;
  DisplayFrequencyResults();
  EXPECT_EQ(row(0), QStringList({"NIL", "0", "", "0.0%", "0.0%", "0", "", "0.0"}));
}

// 59.96 s and 60.04 s both round to 60.0 and keep the seconds form. 61 s becomes 1m01s, with the
// seconds padded to two digits. A zero excluded count omits the bracketed note, and large counts
// take the locale's separators.
TEST_F(FrequencyPage, StatusSummaryForms) {
  struct Row {
    double shown, types, tokens, seconds;
    int excluded;
    const char* text;
  } rows[] = {
      {5, 12, 40, 59.96, 0, "Shown: 5     Types: 12     Tokens: 40     Time: 60.0s"},
      {5, 12, 40, 61.0, 0, "Shown: 5     Types: 12     Tokens: 40     Time: 1m01s"},
      {5, 12, 40, 125.0, 0, "Shown: 5     Types: 12     Tokens: 40     Time: 2m05s"},
      {5, 12, 40, 60.04, 0, "Shown: 5     Types: 12     Tokens: 40     Time: 60.0s"},
      {1234, 56789, 1234567, 0.04, 3,
       "Shown: 1,234     Types: 56,789     Tokens: 1,234,567     Time: 0.0s       (3 cases "
       "excluded)"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(FrequencyStatusSummary(r.shown, r.types, r.tokens, r.seconds, r.excluded), r.text)
        << r.seconds;
}

// With leftovers shown, the percentages use the leftover total 8 while the included total is reset
// to 0. ShowAll leaves this grid empty here but is still stored in the settings.
TEST_F(FrequencyPage, ShownListChoosesTheRows) {
  ShowLstChange(ShowLeftover);
  ASSERT_EQ(wordGridModel().rowCount(), 2);
  EXPECT_EQ(row(0), QStringList({"FIG", "7", "87.5%", "21.9%", "17.5%", "2", "50.0%", "0.5"}));
  // The included total belongs to the Included page.
  EXPECT_EQ(frequencyPage().includedTotal, 0);
  ShowLstChange(ShowAll);
  EXPECT_EQ(wordGridModel().rowCount(), 0);
  EXPECT_EQ(textSettings().ShowLst, ShowAll);
}

// During start-up neither the grid nor the summary is filled.
TEST_F(FrequencyPage, NothingHappensWhileStartingUp) {
  programState().StartingUp = true;
  DisplayFrequencyResults();
  EXPECT_EQ(wordGridModel().rowCount(), 0);
  EXPECT_TRUE(frequencyPage().statusSummary.isEmpty());
}

// Frequencies round half to even, so 2.5 → 2, 3.5 → 4 and -0.5 → 0. Percent and TF•IDF texts round
// the decimal half away from zero. NaN gives an empty cell, and TF•IDF has no thousands separator
// even under the US locale.
TEST_F(FrequencyPage, WeightedFrequenciesRoundHalvesToEven) {
  EXPECT_EQ(NearestInteger(2.5), 2);
  EXPECT_EQ(NearestInteger(3.5), 4);
  EXPECT_EQ(NearestInteger(-0.5), 0);
  EXPECT_EQ(FormatPercent(0.25), "0.3%");  // halves of the decimal away from zero
  EXPECT_EQ(FormatPercent(std::nan("")), "");
  EXPECT_EQ(FormatTfIdf(1234567.25), "1234567.3");
}

// The rows start in frequency order BANANA, ELDER, APPLE, CHERRY, DATE with cases 3, 1, 2, 1, 2. A
// stable descending sort by cases therefore gives BANANA, APPLE, DATE, ELDER, CHERRY.
TEST_F(FrequencyPage, SortingKeepsTiesInOrder) {
  DisplayFrequencyResults();
  FrequencyTableModel& m = wordGridModel();
  m.sort(ColCases, Qt::DescendingOrder);
  QStringList texts;
  for (int r = 0; r < m.rowCount(); ++r) texts << m.cellText(r, 0);
  // Cases 3, 2, 2, 1, 1: equal rows keep the frequency order they had.
  EXPECT_EQ(texts, QStringList({"BANANA", "APPLE", "DATE", "ELDER", "CHERRY"}));
  // Sorting column 0 ascending orders by text, so APPLE comes first and ELDER last.
  m.sort(ColItem, Qt::AscendingOrder);
  EXPECT_EQ(m.cellText(0, 0), "APPLE");
  EXPECT_EQ(m.cellText(4, 0), "ELDER");
}

TEST_F(FrequencyPage, WordOrderModesOfColumnZero) {
  // A standalone model is used, so no run data is involved; the lambda gives a category's rank, or
  // -1 for a plain word.
  FrequencyTableModel m;
  m.setCategoryOrder([](const QString& t) { return t == "ZEBRA" ? 0 : t == "ANT" ? 1 : -1; });
  // In dictionary order, categories sort by rank (ZEBRA 0 before ANT 1). Plain words come after
  // every category and sort by text among themselves.
  m.setWordOrderMode(OrderDictionary);
  // A word that is not a category sorts after every category, whatever its text.
  EXPECT_LT(m.compareItems("ZEBRA", "ANT"), 0);
  EXPECT_LT(m.compareItems("ANT", "AARDVARK"), 0);
  EXPECT_LT(m.compareItems("AARDVARK", "BEE"), 0);
  // Word-ending order compares the reversed texts. The reversal works by code point, so "a😀" and
  // "b😀" compare as "😀a" < "😀b".
  m.setWordOrderMode(OrderWordEnding);
  // Reversed texts: DEKLAT, DEKLAW, GNIGNIS, GNIKLAW.
  EXPECT_LT(m.compareItems("TALKED", "WALKED"), 0);
  EXPECT_LT(m.compareItems("WALKED", "SINGING"), 0);
  EXPECT_LT(m.compareItems("SINGING", "WALKING"), 0);
  // Surrogate pairs stay together when reversed.
  EXPECT_LT(m.compareItems(QString::fromUtf8("a\U0001F600"), QString::fromUtf8("b\U0001F600")), 0);
  // Text order ignores case, so "apple" and "APPLE" compare equal.
  m.setWordOrderMode(OrderText);
  EXPECT_EQ(m.compareItems("apple", "APPLE"), 0);
}

TEST_F(FrequencyPage, RemoveIncludedWordOnlyFromIncluded) {
  // Grid row 0 is BANANA after the frequency sort. Removing it takes the word out of IncludedItems
  // and the grid, and ELDER moves up. With leftovers shown, the call returns false and the
  // leftover list keeps both words.
  DisplayFrequencyResults();
  EXPECT_TRUE(RemoveIncludedWord(0));  // BANANA
  EXPECT_EQ(runState().IncludedItems.IndexOf("BANANA"), -1);
  EXPECT_EQ(wordGridModel().cellText(0, 0), "ELDER");
  ShowLstChange(ShowLeftover);
  EXPECT_FALSE(RemoveIncludedWord(0));
  EXPECT_EQ(runState().LeftoverWords.Count(), 2);
}

TEST_F(FrequencyPage, RecomputeRunsOnTheFrequencyAndCrosstabPagesOnly) {
  // The hooks record what each click triggers. The three clicks are compared as one sequence, so
  // both the order and the number of calls matter.
  QStringList calls;
  frequencyHooks().runAnalysis = [&] { calls << "run"; };
  frequencyHooks().selectionChanged = [&](int top, int bottom) {
    calls << QStringLiteral("select %1-%2").arg(top).arg(bottom);
  };
  frequencyHooks().crosstabRecount = [&] { calls << "crosstab"; };
  RecountClick(2);
  RecountClick(5);
  RecountClick(0);
  EXPECT_EQ(calls, QStringList({"run", "select 1-1", "run", "crosstab"}));
}

// ---- Former bugs ---------------------------------------------------------------------------

TEST_F(FrequencyPage, RunWithoutProcessedTokensClearsTheGridAndSaysWhy) {
  DisplayFrequencyResults();
  ASSERT_EQ(wordGridModel().rowCount(), 5);
  // The next run excluded every token: the old rows must not stay as if current.
  runState().Counters.ExcludedTokens = 40;
  // All 40 tokens excluded means 0 processed. The grid is emptied, and both the summary and the
  // status text become NothingProcessedText instead of the stale five rows. ShownFrequency drops
  // to 0.
  DisplayFrequencyResults();
  EXPECT_EQ(wordGridModel().rowCount(), 0);
  EXPECT_EQ(frequencyPage().statusSummary, NothingProcessedText());
  EXPECT_EQ(script->statusTexts.last(), "2:" + NothingProcessedText());
  EXPECT_EQ(runState().ShownFrequency, 0);
}

TEST_F(FrequencyPage, EmptyIncludedListWarnsOnceAndShowsLeftoversEveryRun) {
  // With categorization on and no included items, the page shows the leftover words: 2 rows and an
  // included total of 7 + 1 = 8. The warning appears only on the first such run, but the words are
  // listed on every run.
  runState().IncludedItems.ClearWithItems();
  textSettings().CategorizationActive = true;
  DisplayFrequencyResults();
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_EQ(script->texts("message")[0],
            "WARNING! No dictionary item has been found or has met frequency criteria!\r\n"
            "The included list will be set to all valid words.");
  EXPECT_EQ(wordGridModel().rowCount(), 2);
  EXPECT_TRUE(frequencyPage().statusSummary.startsWith("Shown: 2 "));
  EXPECT_EQ(frequencyPage().includedTotal, 8);
  // A later such run shows no warning but still lists the words.
  DisplayFrequencyResults();
  EXPECT_EQ(script->texts("message").size(), 1);
  EXPECT_EQ(wordGridModel().rowCount(), 2);
}

TEST_F(FrequencyPage, EmptyIncludedListWithoutCategorizationShowsNothing) {
  // Without categorization, an empty included list gives an empty grid and no warning.
  runState().IncludedItems.ClearWithItems();
  textSettings().CategorizationActive = false;
  DisplayFrequencyResults();
  EXPECT_TRUE(script->texts("message").isEmpty());
  EXPECT_EQ(wordGridModel().rowCount(), 0);
  EXPECT_TRUE(frequencyPage().statusSummary.startsWith("Shown: 0 "));
}

// ---- Text Processing options --------------------------------------------------------------

class TextOptions : public ::testing::Test {
 protected:
  // The hooks are set before InstallTextOptionHandlers so that the handlers reach the counting
  // enableRecount. markCurrent runs last so each test starts from the state that follows a
  // recount.
  void SetUp() override {
    textSettings() = TextProcessingSettings{};
    // CheckStemmingConflicts turns stemming off when this language is empty, so a non-empty value
    // is needed for the conflict rows to show only their own effects.
    textSettings().StemmingLanguage = "English (Porter)";
    programState() = ProgramState{};
    programState().StartingUp = false;
    textOptionHooks() = TextOptionHooks{};
    textOptionHooks().enableRecount = [this] { ++recountEnabled; };
    InstallTextOptionHandlers();
    markCurrent();
  }
  void TearDown() override { textOptionHooks() = TextOptionHooks{}; }

  // The state after a recount and a preparation.
  static void markCurrent() {
    ProgramState& p = programState();
    p.ResultsOutOfDate = false;
    p.LastWorkTableSignature = "signature";
    p.PhrasesUpToDate = true;
    p.WordVectorsOutOfDate = false;
    p.CrosstabNeedsRecount = false;
    p.ModelChanged = false;
    p.TemporarilyRemovedItems = QStringList({"X"});
  }

  // Counts the calls to the enableRecount hook; the count is never reset within a test.
  int recountEnabled = 0;
  test::ScopedInteraction script;
};

// Every row marks the results, the crosstab and the temporary removals, and empties the work-table
// signature. The first eleven controls also make the phrases and word vectors stale.
TEST_F(TextOptions, EachOptionMarksTheResultsOutOfDate) {
  // What each kind of handler marks: results, work table, phrases, word vectors.
  struct Row {
    const char* control;
    bool signatureEmptied, phrasesStale, vectorsStale;
  } rows[] = {
      {"PreprocessingActive", true, true, true},
      {"PreprocessingList", true, true, true},
      {"RemoveDuplicates", true, true, true},
      {"isStripping", true, true, true},
      {"SampleOnly", true, true, true},
      {"SkipPCT", true, true, true},
      {"StemmingActive", true, true, true},
      {"StemmingLanguage", true, true, true},
      {"ValidChar2", true, true, true},
      {"ProcessNumeric", true, true, true},
      {"StripNbWords", true, true, true},
      {"CaseSensitive", true, false, false},
      {"InBraces", true, false, false},
      {"InBracket", true, false, false},
      {"IgnoreBracket", true, false, false},
      {"isConvertEmojis", true, false, false},
      {"isRemoveURL", true, false, false},
      {"ExclusionActive", true, false, false},
      {"SubstitutionActive", true, false, false},
      {"CatOnly", true, false, false},
      {"MaxItems", true, false, false},
      {"NMaxItem", true, false, false},
      {"MinStat", true, false, false},
      {"ForceExclude", true, false, false},
      {"MaxPct", true, false, false},
      {"LeaveZero", true, false, false},
      {"isTextFilter", true, false, false},
      {"CanSelect", true, false, false},
      {"CategorizationActive", true, false, false},
      {"MaxItemCriteria", true, false, false},
  };
  // markCurrent runs for each row so one control's marks cannot satisfy the next row. The count is
  // compared with its value before the call because it accumulates.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.control);
    markCurrent();
    const int before = recountEnabled;
    TextOptionChanged(r.control);
    const ProgramState& p = programState();
    EXPECT_TRUE(p.ResultsOutOfDate);
    EXPECT_GT(recountEnabled, before);
    EXPECT_TRUE(p.CrosstabNeedsRecount);
    EXPECT_TRUE(p.TemporarilyRemovedItems.isEmpty());
    EXPECT_EQ(p.LastWorkTableSignature.isEmpty(), r.signatureEmptied);
    EXPECT_EQ(!p.PhrasesUpToDate, r.phrasesStale);
    EXPECT_EQ(p.WordVectorsOutOfDate, r.vectorsStale);
  }
}

// The weight and missing-case controls mark only the results and keep the signature. ConfirmAdd,
// IgnoreNumbers and IgnoreUppercase mark only the model.
TEST_F(TextOptions, WeightAndMissingCasesOnlyMarkTheResults) {
  for (const char* control : {"WeightVarList", "NewIncludeMissing"}) {
    markCurrent();
    TextOptionChanged(control);
    EXPECT_TRUE(programState().ResultsOutOfDate) << control;
    EXPECT_EQ(programState().LastWorkTableSignature, "signature") << control;
  }
  for (const char* control : {"ConfirmAdd", "IgnoreNumbers", "IgnoreUppercase"}) {
    markCurrent();
    TextOptionChanged(control);
    EXPECT_FALSE(programState().ResultsOutOfDate) << control;
    EXPECT_TRUE(programState().ModelChanged) << control;
  }
}

// Former bug: a changed "Keep a maximum of" (and most other options) left the model
// unmarked, so closing never asked to save it and the next start brought the old value back.
TEST_F(TextOptions, OptionsOfTheModelMarkItChanged) {
  // Model options set ModelChanged, while the weight, missing-case and text-filter controls do
  // not. While LoadingModel is true, even NMaxItem leaves ModelChanged unset.
  const struct {
    const char* control;
    bool marks;
  } rows[] = {{"NMaxItem", true},         {"MaxItems", true},           {"StemmingActive", true},
              {"StemmingLanguage", true}, {"InBraces", true},           {"MaxItemCriteria", true},
              {"WeightVarList", false},   {"NewIncludeMissing", false}, {"isTextFilter", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.control);
    markCurrent();
    TextOptionChanged(r.control);
    EXPECT_EQ(programState().ModelChanged, r.marks);
  }
  programState().LoadingModel = true;
  markCurrent();
  TextOptionChanged("NMaxItem");
  EXPECT_FALSE(programState().ModelChanged);
  programState().LoadingModel = false;
}

TEST_F(TextOptions, LoadingAModelLeavesTheMarksAlone) {
  // While a model loads, none of these controls marks the results, the signature or the recount.
  programState().LoadingModel = true;
  for (const char* control : {"InBraces", "StemmingActive", "WeightVarList", "CatOnly"}) {
    markCurrent();
    TextOptionChanged(control);
    EXPECT_FALSE(programState().ResultsOutOfDate) << control;
    EXPECT_EQ(programState().LastWorkTableSignature, "signature") << control;
  }
  EXPECT_EQ(recountEnabled, 0);
  // Their own first steps still run.
  textSettings().CaseSensitive = true;
  TextOptionChanged("CaseSensitive");
  EXPECT_TRUE(programState().ModelChanged);
  EXPECT_FALSE(programState().ResultsOutOfDate);
  TextOptionChanged("ProcessNumeric");
  EXPECT_TRUE(programState().LastWorkTableSignature.isEmpty());
  EXPECT_FALSE(programState().ResultsOutOfDate);
}

TEST_F(TextOptions, BracketOptionsExcludeEachOther) {
  // InBracket and IgnoreBracket switch each other off. Turning isConvertEmojis on also clears
  // IgnoreBracket and marks the model.
  TextProcessingSettings& s = textSettings();
  s.IgnoreBracket = true;
  s.InBracket = true;
  TextOptionChanged("InBracket");
  EXPECT_TRUE(s.InBracket);
  EXPECT_FALSE(s.IgnoreBracket);
  s.IgnoreBracket = true;
  TextOptionChanged("IgnoreBracket");
  EXPECT_FALSE(s.InBracket);
  EXPECT_TRUE(s.IgnoreBracket);
  s.InBracket = true;
  s.isConvertEmojis = true;
  TextOptionChanged("isConvertEmojis");
  EXPECT_FALSE(s.IgnoreBracket);
  EXPECT_TRUE(programState().ModelChanged);
}

TEST_F(TextOptions, CharacterFieldsRefuseLettersBlanksAndBrackets) {
  // A letter, a blank or a parenthesis is refused by setting the key to character 0.
  for (char16_t c : {u'a', u'Z', u' ', u'(', u')'}) {
    QChar key(c);
    ValidCharKeyPress(key, QString());
    EXPECT_EQ(key.unicode(), 0) << char(c);
  }
  // A character already in the other list keeps its key but brings a message, and the results are
  // still marked out of date.
  QChar dash(u'-');
  ValidCharKeyPress(dash, "-'");
  EXPECT_EQ(dash, QChar(u'-'));
  EXPECT_EQ(script->texts("message"),
            QStringList({"Character already in the other list of characters!"}));
  EXPECT_TRUE(programState().ResultsOutOfDate);
}

TEST_F(TextOptions, TextFilterOpensItsDialogOnlyWhenChecked) {
  // The dialog hook runs only when the box is checked. The label is taken from the description
  // hook.
  int shown = 0;
  textOptionHooks().showTextFilterDialog = [&] { ++shown; };
  textOptionHooks().textFilterDescription = [] { return QStringLiteral("WORDS: love"); };
  textSettings().isTextFilter = true;
  TextOptionChanged("isTextFilter");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(textSettings().TextFilterLbl, "WORDS: love");
  textSettings().isTextFilter = false;
  TextOptionChanged("isTextFilter");
  EXPECT_EQ(shown, 1);
}

TEST_F(TextOptions, ForceIncludeIsGrayedWithoutCategorization) {
  // With categorization off, ForceInclude 1 is changed to 2 and the results stay current.
  textSettings().CategorizationActive = false;
  textSettings().ForceInclude = 1;
  TextOptionChanged("ForceInclude");
  EXPECT_EQ(textSettings().ForceInclude, 2);
  EXPECT_FALSE(programState().ResultsOutOfDate);
}

TEST_F(TextOptions, SelectionCriteriaFollowTheIndependentVariables) {
  // With no independent variables there are 3 criteria; with one there are 15. Adjusting again
  // does not add entries twice. A chosen criterion beyond the remaining three is reset to 0.
  QStringList entries = MaxItemCriteriaEntries(false);
  AdjustSelectionVar(entries);
  EXPECT_EQ(entries.size(), 3);
  programState().ChosenIndependentVariables = QStringList({"YEAR"});
  AdjustSelectionVar(entries);
  ASSERT_EQ(entries.size(), 15);
  EXPECT_EQ(entries[3], "Chi-square");
  EXPECT_EQ(entries[14], "Pearson's R");
  AdjustSelectionVar(entries);
  EXPECT_EQ(entries.size(), 15);
  textSettings().MaxItemCriteria = 7;
  programState().ChosenIndependentVariables.clear();
  AdjustSelectionVar(entries);
  EXPECT_EQ(entries.size(), 3);
  EXPECT_EQ(textSettings().MaxItemCriteria, 0);
}

TEST_F(TextOptions, DefaultStemmer) {
  // With no "English (Porter)" entry among 12, the result is index 8. When the entry is at index
  // 10, that index is returned and stored as the language. An empty list returns -1 and turns
  // stemming off.
  QStringList languages;
  for (int i = 0; i < 12; ++i) languages << QStringLiteral("Lang%1").arg(i);
  EXPECT_EQ(ForceEnglishStemmer(languages), 8);
  languages[10] = "English (Porter)";
  EXPECT_EQ(ForceEnglishStemmer(languages), 10);
  EXPECT_EQ(textSettings().StemmingLanguage, "English (Porter)");
  textSettings().StemmingActive = true;
  EXPECT_EQ(ForceEnglishStemmer({}), -1);
  EXPECT_FALSE(textSettings().StemmingActive);
}

TEST_F(TextOptions, StemmingConflicts) {
  // Each row starts from a cleared script so only its own message is compared. With lemmatization
  // and stemming together, stemming is turned off. An n-gram routine turns off whichever of the
  // two is active. The stemmer routine only warns. Stemming alone gives no message.
  TextProcessingSettings& s = textSettings();
  struct Row {
    bool stem, lemma, preprocessing;
    const char* routine;
    const char* message;
    bool stemAfter, lemmaAfter;
  } rows[] = {
      {true, true, false, "", "WARNING! Lemmatization cannot be used in combination with stemming.",
       false, true},
      {false, true, true, "NGrams",
       "WARNING! Lemmatization cannot be used in combination with n-grams.", false, false},
      {true, false, true, "bigram", "WARNING! Stemming cannot be used in combination with n-grams.",
       false, false},
      {false, true, true, "Porter stemmer",
       "WARNING! Lemmatization cannot be used in combination with stemming.", false, true},
      {true, false, false, "", nullptr, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.routine);
    script->clear();
    s.StemmingActive = r.stem;
    s.LemmatizationActive = r.lemma;
    s.LemmatizationList = "English";
    s.PreprocessingActive = r.preprocessing;
    s.PreprocessingList = r.routine;
    CheckStemmingConflicts();
    EXPECT_EQ(script->texts("message"), r.message ? QStringList({r.message}) : QStringList());
    EXPECT_EQ(s.StemmingActive, r.stemAfter);
    EXPECT_EQ(s.LemmatizationActive, r.lemmaAfter);
  }
  // An empty stemming language turns stemming off even with no conflict.
  s.StemmingLanguage.clear();
  s.StemmingActive = true;
  s.LemmatizationActive = false;
  CheckStemmingConflicts();
  EXPECT_FALSE(s.StemmingActive);
}

TEST_F(TextOptions, CaseFilterDialogMarksTheProjectAndResultsWhateverItsAnswer) {
  // The entries are an empty first choice followed by the included words in list order.
  setList(runState().IncludedItems, {{"LOVE", 1, 1, 0}, {"MONEY", 1, 1, 0}});
  EXPECT_EQ(FilterCodeEntries(), QStringList({"", "LOVE", "MONEY"}));
  markCurrent();
  // The dialog's answer is not involved; closing it always marks the project, results, signature,
  // phrases, vectors and recount.
  CaseFilterDialogClosed(PageFrequency);
  const ProgramState& p = programState();
  EXPECT_TRUE(p.ProjectModified);
  EXPECT_TRUE(p.ResultsOutOfDate);
  EXPECT_TRUE(p.LastWorkTableSignature.isEmpty());
  EXPECT_FALSE(p.PhrasesUpToDate);
  EXPECT_TRUE(p.WordVectorsOutOfDate);
  EXPECT_GT(recountEnabled, 0);
}

TEST(VariableChoice, DelimitedNames) {
  // Names are split on commas and trimmed. Quoted names keep their commas, a doubled quote becomes
  // one, and empty names are dropped.
  EXPECT_EQ(SplitDelimitedNames("TEXT"), QStringList({"TEXT"}));
  EXPECT_EQ(SplitDelimitedNames("BOOK, YEAR"), QStringList({"BOOK", "YEAR"}));
  EXPECT_EQ(SplitDelimitedNames("\"A, B\",C,\"say \"\"hi\"\"\""),
            QStringList({"A, B", "C", "say \"hi\""}));
  EXPECT_TRUE(SplitDelimitedNames(" , ").isEmpty());
}

// ---- Main-window helpers ------------------------------------------------------------------

TEST(MainHelpers, MatchesFindText) {
  // Whole-word matching treats "_" and digits as boundaries but an accented letter as part of the
  // word. A blank in the search matches "_". Case is ignored unless the third argument is true,
  // and only the first occurrence is checked.
  struct Row {
    const char* search;
    const char* text;
    bool start, whole, expected;
  } rows[] = {
      {"AB", "ABC", true, false, true},     {"AB", "CAB", true, false, false},
      {"AB", "ABC", false, true, false},    {"AB", "AB_CD", false, true, true},
      {"AB", "cab", false, false, true},    {"A B", "xa_b", false, false, true},
      {"AB", "1AB2", false, true, true},    {"AB", "\u00e9AB", false, true, false},
      {"AB", "XAB AB", false, true, false},  // only the first occurrence is judged
  };
  for (const Row& r : rows) {
    FindOptions o;
    o.startOfString = r.start;
    o.wholeWord = r.whole;
    EXPECT_EQ(MatchesFindText(r.search, QString::fromUtf8(r.text), false, o), r.expected)
        << r.search << " in " << r.text;
  }
  EXPECT_FALSE(MatchesFindText("ab", "AB", true, FindOptions{}));
  // Preparing trims the text, and it upper-cases the text unless the second argument is true.
  EXPECT_EQ(PrepareFindText("  love ", false, true), "LOVE");
  EXPECT_EQ(PrepareFindText("  love ", true, true), "love");
}

TEST(MainHelpers, FindNextWrapsAndTestsTheCurrentLast) {
  std::vector<int> tested;
  auto record = [&](int i) {
    tested.push_back(i);
    return false;
  };
  // The search starts after the current index, wraps round and tests the current index last: from
  // 2 of 5 it tests 3, 4, 0, 1, 2. A current index of -1 starts at 0, and -1 means nothing
  // matched.
  EXPECT_EQ(FindNextIndex(5, 2, record), -1);
  EXPECT_EQ(tested, std::vector<int>({3, 4, 0, 1, 2}));
  tested.clear();
  FindNextIndex(3, -1, record);
  EXPECT_EQ(tested, std::vector<int>({0, 1, 2}));

  test::ScopedInteraction script;
  QStandardItemModel grid(3, 2);
  for (int r = 0; r < 3; ++r) {
    grid.setItem(r, 0, new QStandardItem(QStringLiteral("word%1").arg(r)));
    grid.setItem(r, 1, new QStandardItem(r == 0 ? "needle" : ""));
  }
  // Only column 0 is searched unless the last argument is true, so NEEDLE in column 1 is found
  // only then, on the current row tested last. A miss shows "Not found!".
  EXPECT_EQ(FindNextInGrid("WORD", grid, 2, false, false), 0);
  EXPECT_EQ(FindNextInGrid("NEEDLE", grid, 0, false, false), -1);
  EXPECT_EQ(script->texts("message"), QStringList({"Not found!"}));
  EXPECT_EQ(FindNextInGrid("NEEDLE", grid, 0, false, true), 0);
  EXPECT_EQ(FindNextInTexts("B", {"a", "b", "c"}, 1, false), 1);
}

TEST(MainHelpers, FilterTree) {
  // A > B > C, D
  const std::vector<TreeNodeText> nodes = {{"A", -1}, {"B", 0}, {"Cat", 1}, {"Dog", -1}};
  // The search is trimmed and ignores case. A match makes the node and all its ancestors visible.
  // An empty search, or one that finds nothing, leaves every node visible; found tells the two
  // apart.
  TreeFilterResult r = FilterTreeByText(" cat ", nodes);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.visible, std::vector<bool>({true, true, true, false}));
  r = FilterTreeByText("", nodes);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.visible, std::vector<bool>(4, true));
  r = FilterTreeByText("zebra", nodes);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.visible, std::vector<bool>(4, true));
}

TEST(MainHelpers, SelectedItemsAsText) {
  // Duplicates are dropped unless the second argument is true. Tree texts lose their trailing "
  // (n)" count, so "TOP (3)" gives "TOP".
  EXPECT_EQ(GetSelectedItemsText({"A", "B", "A"}, false, nullptr, ";"), "A;B");
  EXPECT_EQ(GetSelectedItemsText({"A", "B", "A"}, true, nullptr, ";"), "A;B;A");
  const std::vector<SelectedTreeItem> tree = {{"TOP (3)", 0, true, false},
                                              {"LOVE (2)", 1, false, true},
                                              {"B (1)", 1, true, false},
                                              {"plain", 1, true, false}};
  EXPECT_EQ(GetSelectedItemsText({"B"}, false, &tree, ";"), "B;LOVE");
  EXPECT_EQ(GetSelectedCategoryNames(tree, 0), "B");
  EXPECT_EQ(GetSelectedCategoryNames({{"TOP (3)", 0, true, false}}, 0), "TOP");
  GridSelection selection;
  selection.currentText = " two words ";
  selection.hasCurrentRow = true;
  // With only a current row, the text is trimmed and inner blanks become "_" when the last
  // argument is true. Selected texts are trimmed and joined with the separator.
  EXPECT_EQ(GetSelectedRowsText(selection, ",", true), "two_words");
  selection.selectedTexts = QStringList({"a ", " b"});
  EXPECT_EQ(GetSelectedRowsText(selection, ",", false), "a,b");
}

TEST(MainHelpers, CompareNormSettings) {
  test::ScopedInteraction script;
  textSettings() = TextProcessingSettings{};
  programState() = ProgramState{};
  TextProcessingSettings& s = textSettings();
  s.CategorizationActive = true;
  s.IncludeLevel = 2;
  s.ValidChar2 = "-";
  programState().CurrentModelFile = "/m/Model.vmodel";
  // Fields: dictionary, exclusion, lemmatization, preprocessing, level, switches, 7, 8, chars.
  QString same = "/M/model.VMODEL\t\t\t\t2\tFFFFFTFFFFFF\t\t\t-";
  bool comparable = false;
  // The stored dictionary path is compared without regard to case, so "/M/model.VMODEL" matches
  // the current "/m/Model.vmodel".
  EXPECT_TRUE(CompareNormSettings(same, comparable, true).isEmpty());
  EXPECT_TRUE(comparable);
  EXPECT_TRUE(script->texts("message").isEmpty());

  QString other = "/m/Other.vmodel\tx\t\t\t3\tTFFFFFFFFFTT\t\t\t";
  const QStringList lines = CompareNormSettings(other, comparable, true);
  EXPECT_FALSE(comparable);
  EXPECT_EQ(
      lines,
      QStringList({"Exclusion setting used for those norms: x",
                   "Dictionary used for those norms: /m/Other.vmodel /m/Model.vmodel",
                   "   Level of analysis different (Level=3)", "Category only setting used: True",
                   "Exclude words equal to category name: False", "Accept numeric characters: True",
                   "Case sensitive: True", "Valid characters used in norm files: <none>"}));
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_TRUE(script->texts("message")[0].startsWith(
      "*** WARNING - DICTIONARY SETTINGS DIFFERS ***\r\n\r\nExclusion setting"));

  // Without a stored dictionary neither the level nor positions 1, 2 and 6 count.
  s.CategorizationActive = false;
  const QStringList noDictionary =
      CompareNormSettings("\t\t\t\t9\tTTFFFFFFFFFF\t\t\t-", comparable, false);
  EXPECT_TRUE(noDictionary.isEmpty()) << noDictionary.join('|').toStdString();
  EXPECT_TRUE(comparable);
  // Two character fields split by character 1.
  s.ValidChar3 = "#";
  EXPECT_EQ(CompareNormSettings(QString("\t\t\t\t9\tFFFFFFFFFFFF\t\t\t-") + QChar(1) + "@",
                                comparable, false),
            QStringList({"Valid characters used in norm files: @"}));
}

TEST(MainHelpers, SmallRoutines) {
  // A left edge outside the monitor is moved by the monitor width: 2000 on a 0–1920 monitor gives
  // 80, and 100 next to a monitor at 1920 gives 2020. A left edge inside stays.
  EXPECT_EQ(KeepOnMonitorLeft(2000, QRect(0, 0, 1920, 1080)), 80);
  EXPECT_EQ(KeepOnMonitorLeft(100, QRect(1920, 0, 1920, 1080)), 2020);
  EXPECT_EQ(KeepOnMonitorLeft(300, QRect(0, 0, 1920, 1080)), 300);
  // The upper-case name picks index 1 when there are two monitors. One monitor, or the lower-case
  // spelling, gives 0.
  EXPECT_EQ(MainMonitorIndex("VERBOLEX", 2), 1);
  EXPECT_EQ(MainMonitorIndex("VERBOLEX", 1), 0);
  EXPECT_EQ(MainMonitorIndex("verbolex", 2), 0);
  // A single "&" is removed and "&&" becomes "&".
  EXPECT_EQ(StripAccelerators("&Save && &Close"), "Save & Close");
  EXPECT_EQ(SortListCaptions(1), QStringList({"Keyword", "Keyword ending"}));
  EXPECT_EQ(SortListCaptions(2), QStringList({"Word", "Word ending"}));
  ClearOutputLog();
  AddOutputLine("a");
  AddOutputLine("b");
  // Each log line ends with CR LF.
  EXPECT_EQ(OutputLog(), "a\r\nb\r\n");
  programState().CurrentModelFile = "/x/B.vmodel";
  // The current model moves to the front, a case-insensitive duplicate is removed, and the menu
  // rebuild runs once.
  RecentModels() = QStringList({"/x/a.vmodel", "/X/b.VMODEL"});
  int rebuilt = 0;
  AddModelToRecentList([&] { ++rebuilt; });
  EXPECT_EQ(RecentModels(), QStringList({"/x/B.vmodel", "/x/a.vmodel"}));
  EXPECT_EQ(rebuilt, 1);
  EXPECT_FALSE(AskCloseReportProgram());
}

// ---- Word-grid rules ----------------------------------------------------------------------

TEST(WordGridRules, PopupMenuEnabling) {
  // One included row, with categorization on, enables every listed action except lemmatization,
  // which is off. A selected category blocks substitution, lemmatization, removal and exclusion.
  // The locks block list changes and code retrieval. Without rights, substitution and export are
  // off but row selection stays.
  WordGridMenuInputs in;
  in.selectedRows = 1;
  in.includedShown = true;
  in.categorizationActive = true;
  in.includedPageShown = true;
  WordGridMenuState m = WordGridMenu(in);
  EXPECT_TRUE(m.ToSubstitutionList && m.Substitutewith1 && m.Remove && m.KeyWordInContext1 &&
              m.Temporarilyremove1 && m.Coderetrieval1 && m.Selectedrows1 && m.ToRemoveList &&
              m.Cooccurrence1 && m.Exportdata1);
  EXPECT_FALSE(m.Lemmatizeto1);
  // A selected category: no substitution, lemmatization, removal or exclusion.
  in.categoryRowSelected = in.currentIsCategory = true;
  in.lemmatizationActive = true;
  m = WordGridMenu(in);
  EXPECT_FALSE(m.ToSubstitutionList || m.Lemmatizeto1 || m.Substitutewith1 || m.Remove ||
               m.ToRemoveList);
  // The model's locks and the user's rights.
  in = WordGridMenuInputs{};
  in.selectedRows = 3;
  in.lockInclusion = true;
  in.lockExclusion = true;
  m = WordGridMenu(in);
  EXPECT_FALSE(m.ToSubstitutionList || m.ToRemoveList || m.Remove || m.Coderetrieval1);
  EXPECT_TRUE(m.Substitutewith1 && m.KeyWordInContext1);
  in.mayModifyModel = false;
  in.modelFileExists = false;
  in.mayExport = false;
  m = WordGridMenu(in);
  EXPECT_FALSE(m.Substitutewith1 || m.Exportdata1);
  EXPECT_TRUE(m.Selectedrows1);
}

TEST(WordGridRules, PrintTitleAndFindTargets) {
  // List 1 is titled "Included" and list 2 "Leftover". An empty sort heading falls back to the
  // third argument, and the text is lower-cased.
  EXPECT_EQ(WordGridPrintTitle(1, "", "Frequency"), "Included words sorted by frequency");
  EXPECT_EQ(WordGridPrintTitle(2, "% CASES", "Frequency"), "Leftover words sorted by % cases");
  // Page 1 searches the grid's first column and page 9 all columns; page 10 is a list box, page 0
  // a tree and page 3 has no target.
  EXPECT_EQ(FindTargetOf(1).kind, FindTargetKind::Grid);
  EXPECT_FALSE(FindTargetOf(1).allColumns);
  EXPECT_TRUE(FindTargetOf(9).allColumns);
  EXPECT_EQ(FindTargetOf(10).kind, FindTargetKind::ListBox);
  EXPECT_EQ(FindTargetOf(0).kind, FindTargetKind::Tree);
  EXPECT_EQ(FindTargetOf(3).kind, FindTargetKind::None);
}

TEST(WordGridRules, RepeatedSelectionWithin100ms) {
  SelectionRepeatFilter f;
  // A repeat of the same cell 99 ms after the handled time 1000 is refused, but a different cell
  // is accepted. 100 ms after 1100 the repeat is accepted again.
  EXPECT_TRUE(f.accept(1, 1, 1000));
  f.handled(1000);
  EXPECT_FALSE(f.accept(1, 1, 1099));
  EXPECT_TRUE(f.accept(1, 2, 1099));
  f.handled(1100);
  EXPECT_TRUE(f.accept(1, 2, 1200));
}

TEST(WordGridRules, SuggestionsExpandSelectedCategories) {
  // The active model is global, and this test has no fixture, so it is cleared before and after.
  ActiveCategorizationModel& active = activeModel();
  active.clear();
  active.CategoryOrderList = {{"LOVE", 0}};
  active.ModelItemList = {
      {"ADORE", "LOVE", 1, 0}, {"FOND*", "LOVE", 1, 0}, {"HATE", "ANGER", 1, 0}};
  setList(runState().LeftoverWords, {{"FONDLY", 1, 1, 0}, {"FONDNESS", 1, 1, 0}, {"FUN", 1, 1, 0}});
  setList(runState().IncludedItems, {});
  // The expected texts are joined with character 31.
  const QChar us(31);
  // With expansion on, a category is followed by its items. The item "FOND*" is replaced by the
  // leftover words that start with FOND, so FUN is left out. A plain word such as TEA is kept.
  EXPECT_EQ(SuggestionWords({"LOVE", "TEA"}, true, false),
            QStringList({"LOVE", "ADORE", "FONDLY", "FONDNESS", "TEA"}).join(us));
  EXPECT_EQ(SuggestionWords({"LOVE", "TEA"}, false, false), QString("LOVE") + us + "TEA");
  // A name counts as a category when it is an item's category, even if it is absent from
  // CategoryOrderList. An item text such as HATE is not a category.
  EXPECT_TRUE(IsModelCategoryName("ANGER"));
  EXPECT_FALSE(IsModelCategoryName("HATE"));
  active.clear();
}

}  // namespace
}  // namespace vx
