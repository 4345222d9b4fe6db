/*
 * Tests BuildActiveCategorizationModel, which flattens a tab-indented category tree into
 * dictionary lines of category, word and weight that DictionaryLines reads back. The fixture owns
 * the settings, a model built from them, the output and the last report. build() loads a tree,
 * builds, and returns the lines. A parameter table checks which category one word gets under the
 * level, categories-only, full-path, unbreakable and as-shown options. The other tests cover
 * normalization and sorting, exclusions, hidden and checked categories, overlap choices, rules
 * that name categories, and deep trees, with ScopedInteraction recording the messages and
 * answering the questions.
 */
#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "dictionaries/ActiveModel.h"

using namespace vx;

namespace {

// NB separates the tokens inside the rule texts below, so each rule stays a single tree entry.
const QString NB(QChar(0x00A0));

class ActiveModelTest : public ::testing::Test {
 protected:
  // Categorization is on and as-shown mode off unless a test changes them. stopFlag is global, so
  // it is cleared both before and after each test.
  void SetUp() override {
    settings.CategorizationActive = true;
    settings.AsShown = 0;
    stopFlag() = false;
  }
  void TearDown() override {
    // Tests install lambdas that capture their locals, and resetting to a default object keeps
    // those lambdas from outliving the test.
    overlapHooks() = OverlapHooks{};
    stopFlag() = false;
  }

  QStringList build(const QStringList& tree) {
    model.tree.fromTabLines(tree);
    // The report is stored so tests can inspect stopped and circularRules after build().
    report = BuildActiveCategorizationModel(model, active);
    return DictionaryLines(active);
  }

  TextProcessingSettings settings;
  // model is declared after settings, which it is built from, so member order matters here.
  TCategorizationModel model{settings};
  ActiveCategorizationModel active;
  BuildReport report;
  test::ScopedInteraction script;
};

// The category of WORD in A > B > WORD (1) under the level, path and collapse options.
struct CutCase {
  const char* name;
  // 1 makes the category follow the expanded state of the tree items instead of the level.
  int asShown;
  // IncludeLevel: 0 acts as 1, and a level deeper than the tree stops at the word itself.
  int level;
  // Makes the cut stop at the deepest category instead of the word: level 3 gives B.
  bool catOnly;
  // Assigned to Collapse; the category becomes the backslash-joined path down to the cut, for
  // example A\B.
  bool fullPath;
  const char* locked;    // unbreakable category path, or ""
  const char* expanded;  // "A", "AB" (A and B expanded), or ""
  const char* category;
};

// Printing the case name makes gtest name each parameter readably.
std::ostream& operator<<(std::ostream& os, const CutCase& c) { return os << c.name; }

class CutTable : public ActiveModelTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutTable, CategoryOfTheEntry) {
  const CutCase& c = GetParam();
  settings.AsShown = c.asShown;
  settings.IncludeLevel = c.level;
  settings.CatOnly = c.catOnly;
  settings.Collapse = c.fullPath;
  // A locked path fixes the category at that node whether the cut falls above it (level 1) or
  // below it (level 3). The lowercase "\a\b" still matches, so the match ignores case.
  if (*c.locked) model.info.SetCategoryLocked(c.locked, true);
  model.tree.fromTabLines({"A", "\tB", "\t\tword (1)"});
  const QString expanded = c.expanded;
  // Item 0 is A and item 1 is B. In as-shown mode the first collapsed item on the path becomes the
  // category, and when the whole path is open the word names itself.
  model.tree.itemAt(0)->expanded = expanded.contains('A');
  model.tree.itemAt(1)->expanded = expanded.contains('B');
  BuildActiveCategorizationModel(model, active);
  EXPECT_EQ(DictionaryLines(active), QStringList({QString(c.category) + "\tWORD\t1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Options, CutTable,
    ::testing::Values(
        CutCase{"level 1", 0, 1, false, false, "", "", "A"},
        CutCase{"level 2", 0, 2, false, false, "", "", "B"},
        CutCase{"level 3", 0, 3, false, false, "", "", "WORD"},
        CutCase{"level 9", 0, 9, false, false, "", "", "WORD"},
        CutCase{"level 0 acts as 1", 0, 0, false, false, "", "", "A"},
        CutCase{"level 3 categories only", 0, 3, true, false, "", "", "B"},
        CutCase{"level 2 full path", 0, 2, false, true, "", "", "A\\B"},
        CutCase{"level 3 full path", 0, 3, false, true, "", "", "A\\B\\WORD"},
        CutCase{"unbreakable B, level 1", 0, 1, false, false, "\\A\\B", "", "B"},
        CutCase{"unbreakable B, full path", 0, 1, false, true, "\\A\\B", "", "A\\B"},
        CutCase{"unbreakable B, level 3", 0, 3, false, false, "\\a\\b", "", "B"},
        CutCase{"as shown, A collapsed", 1, 1, false, false, "", "", "A"},
        CutCase{"as shown, B collapsed", 1, 1, false, false, "", "A", "B"},
        CutCase{"as shown, B collapsed, full path", 1, 1, false, true, "", "A", "A\\B"},
        CutCase{"as shown, all open", 1, 1, false, false, "", "AB", "WORD"},
        CutCase{"as shown, all open, full path", 1, 1, false, true, "", "AB", "A\\B\\WORD"},
        CutCase{"as shown, unbreakable A", 1, 1, false, false, "\\A", "AB", "A"}));

// Words are upper-cased unless they start with ^ or ~. The weight "0,5" reads as 0.5, and the
// invalid weight "(x)" is reported while the line still gets weight 1. Lines sort by word across
// categories, so NEG's SAD falls between HAPPY and ^Apple.
TEST_F(ActiveModelTest, NormalizesAndSortsEntries) {
  const QStringList lines = build({"Pos", "\thappy (1)", "\t^Apple (2)", "\t~[a-z]+ing (0,5)",
                                   "\tglad* (1)", "Neg", "\tsad (x)"});
  EXPECT_EQ(lines, QStringList({"POS\tGLAD*\t1", "POS\tHAPPY\t1", "NEG\tSAD\t1", "POS\t^Apple\t2",
                                "POS\t~[a-z]+ing\t0.5"}));
  EXPECT_EQ(script->texts("message"), QStringList({"Invalid weight for sad (x) in Neg"}));
  // BuildDictionaryText joins the same lines with CRLF and ends with one.
  EXPECT_EQ(BuildDictionaryText(active), lines.join("\r\n") + "\r\n");

  // CategoryIndexList has one element per sorted line. treeIndex is 1 for POS and 6 for NEG, one
  // more than their rows in the tree lines.
  ASSERT_EQ(active.CategoryIndexList.size(), 5u);
  EXPECT_EQ(active.CategoryIndexList[0].category, "POS");
  EXPECT_EQ(active.CategoryIndexList[0].treeIndex, 1);
  EXPECT_EQ(active.CategoryIndexList[4].category, "NEG");
  EXPECT_EQ(active.CategoryIndexList[4].treeIndex, 6);
  ASSERT_EQ(active.CategoryOrderList.size(), 2u);
  EXPECT_EQ(active.CategoryOrderList[0].name, "NEG");
  EXPECT_EQ(active.categoryOrder("NEG"), 1);
  EXPECT_EQ(active.categoryOrder("POS"), 0);
  // categoryOrder gives -1 for a category with no entries.
  EXPECT_EQ(active.categoryOrder("NONE"), -1);
}

// With CaseSensitive set, both the category and the word keep their letters.
TEST_F(ActiveModelTest, CaseSensitiveModelKeepsLetters) {
  settings.CaseSensitive = true;
  EXPECT_EQ(build({"Pos", "\thappy (1)"}), QStringList({"Pos\thappy\t1"}));
}

// Exclusion words are trimmed and upper-cased unless they start with ^, then sorted, and "the" and
// "THE" merge into one THE.
TEST_F(ActiveModelTest, ExclusionListNormalizedSortedAndUnique) {
  settings.ExclusionActive = true;
  model.exclusionList = {"the", " and ", "^The", "THE", "a*"};
  build({});
  EXPECT_EQ(active.ActiveExclusionList, QStringList({"A*", "AND", "THE", "^The"}));

  // With warnings shown the duplicates are not merged, so THE appears twice.
  settings.isShowWarnings = true;
  build({});
  EXPECT_EQ(active.ActiveExclusionList, QStringList({"A*", "AND", "THE", "THE", "^The"}));

  // Turning exclusion off empties the active list even though model.exclusionList still has words.
  settings.ExclusionActive = false;
  build({});
  EXPECT_TRUE(active.ActiveExclusionList.isEmpty());
}

// With categorization off the level cut builds nothing, but a temporary copy or as-shown mode
// still builds the lines.
TEST_F(ActiveModelTest, CategorizationOffEmptiesOnlyTheLevelCut) {
  settings.CategorizationActive = false;
  EXPECT_TRUE(build({"A", "\tW (1)"}).isEmpty());
  model.workingOnTemporaryCopy = true;
  EXPECT_EQ(build({"A", "\tW (1)"}), QStringList({"A\tW\t1"}));
  model.workingOnTemporaryCopy = false;
  settings.AsShown = 1;
  EXPECT_EQ(build({"A", "\tW (1)"}), QStringList({"A\tW\t1"}));
}

// In the level cut a hidden category is marked " (R)" in the dictionary line and " /R/" in
// ModelItemList. In as-shown mode its name stays plain.
TEST_F(ActiveModelTest, ConcealedCategoriesOnlyInTheLevelCut) {
  model.info.SetCategoryHidden("\\Neg", true);
  EXPECT_EQ(build({"Neg", "\tSAD (1)"}), QStringList({"NEG (R)\tSAD\t1"}));
  EXPECT_EQ(active.ModelItemList[0].category, "NEG /R/");
  settings.AsShown = 1;
  EXPECT_EQ(build({"Neg", "\tSAD (1)"}), QStringList({"NEG\tSAD\t1"}));
}

// With CanSelect only the checked entries X (row 1) and Q (row 7) are kept. Q sorts first, and the
// level-1 cut files it under C.
TEST_F(ActiveModelTest, SelectItemsKeepsCheckedEntriesOnly) {
  settings.CanSelect = true;
  model.tree.fromTabLines({"A", "\tX (1)", "\tY (1)", "B", "\tZ (1)", "C", "\tD", "\t\tQ (1)"});
  model.tree.itemAt(1)->checked = true;
  model.tree.itemAt(7)->checked = true;
  settings.IncludeLevel = 1;
  BuildActiveCategorizationModel(model, active);
  EXPECT_EQ(DictionaryLines(active), QStringList({"C\tQ\t1", "A\tX\t1"}));
  // B lost all its entries and gives no category.
  EXPECT_EQ(active.categoryOrder("B"), -1);
}

// Locking \Root\A does not lock \Root\AB, so X goes under A while Y falls to the level-1 category
// ROOT.
TEST_F(ActiveModelTest, UnbreakablePrefixIsAWholeName) {
  model.info.SetCategoryLocked("\\Root\\A", true);
  settings.IncludeLevel = 1;
  EXPECT_EQ(build({"Root", "\tA", "\t\tX (1)", "\tAB", "\t\tY (1)"}),
            QStringList({"A\tX\t1", "ROOT\tY\t1"}));
}

// The hooks stand in for the windows: warning records the text and returns the answer under test,
// review copies the rows, and showFrequencyPage counts its calls. HAPPY in both POS and MOOD is
// the single overlap.
TEST_F(ActiveModelTest, OverlapWarningChoices) {
  const QStringList tree = {"POS", "\tHAPPY (1)", "MOOD", "\tHAPPY (1)", "\tCALM (1)"};
  QStringList warnings;
  std::vector<OverlapRow> reviewed;
  int frequencyPage = 0;
  OverlapChoice answer = OverlapChoice::CancelAnalysis;
  overlapHooks().warning = [&](int, const QString& message) {
    warnings << message;
    return answer;
  };
  overlapHooks().review = [&](std::vector<OverlapRow>& rows) { reviewed = rows; };
  overlapHooks().showFrequencyPage = [&] { ++frequencyPage; };

  // CancelAnalysis marks the report stopped and sets the global stopFlag. The frequency page is
  // still shown once, and review is not called.
  build(tree);
  EXPECT_EQ(warnings, QStringList({"1 overlap(s) in dictionary."}));
  EXPECT_TRUE(report.stopped);
  EXPECT_TRUE(stopFlag());
  EXPECT_EQ(frequencyPage, 1);
  EXPECT_TRUE(reviewed.empty());

  // stopFlag is reset by hand between builds because the fixture clears it only in SetUp and
  // TearDown.
  stopFlag() = false;
  // Review gets one row for each category holding the shared word, MOOD first, and the frequency
  // page is shown again.
  answer = OverlapChoice::Review;
  build(tree);
  ASSERT_EQ(reviewed.size(), 2u);
  EXPECT_EQ(reviewed[0].item, "HAPPY");
  EXPECT_EQ(reviewed[0].category, "MOOD");
  EXPECT_EQ(reviewed[1].category, "POS");
  EXPECT_EQ(frequencyPage, 2);

  stopFlag() = false;
  // EnableOverlaps keeps HAPPY in both categories, leaves the build unstopped and sets
  // settings.Overlap.
  answer = OverlapChoice::EnableOverlaps;
  EXPECT_EQ(build(tree), QStringList({"MOOD\tCALM\t1", "MOOD\tHAPPY\t1", "POS\tHAPPY\t1"}));
  EXPECT_FALSE(report.stopped);
  EXPECT_FALSE(stopFlag());
  EXPECT_TRUE(settings.Overlap);
}

// With no warning hook the overlap becomes a question. The scripted Yes turns overlaps on, and two
// shared words make the count 2.
TEST_F(ActiveModelTest, OverlapQuestionWithoutTheWarningWindow) {
  script->answers.push_back(mrYes);
  build({"POS", "\tHAPPY (1)", "\tGOOD (1)", "MOOD", "\tHAPPY (1)", "\tGOOD (1)"});
  ASSERT_EQ(script->texts("question").size(), 1);
  EXPECT_TRUE(script->texts("question")[0].startsWith("2 overlap(s) in dictionary."));
  EXPECT_TRUE(settings.Overlap);
}

// The two POS nodes merge, and HAPPY stays under POS once with weight 1 rather than the later 2,
// while the overlap with MOOD is kept.
TEST_F(ActiveModelTest, DuplicatesInOneCategoryStayOnceWithOverlapsAllowed) {
  settings.Overlap = true;
  EXPECT_EQ(
      build({"POS", "\tHAPPY (1)", "\tGOOD (1)", "MOOD", "\tHAPPY (1)", "POS", "\tHAPPY (2)"}),
      QStringList({"POS\tGOOD\t1", "MOOD\tHAPPY\t1", "POS\tHAPPY\t1"}));
}

// A rule is kept letter for letter, without upper-casing, both in the dictionary and in RuleList
// when the category it names exists.
TEST_F(ActiveModelTest, RuleReferringToAnExistingCategory) {
  const QString rule = "@R [#NEG" + NB + "NEAR" + NB + "GOOD" + NB + "/A" + NB + "/S3]";
  EXPECT_EQ(build({"X", "\t" + rule + " (1)", "NEG", "\tBAD (1)"}),
            QStringList({"NEG\tBAD\t1", "X\t" + rule + "\t1"}));
  EXPECT_EQ(active.RuleList, QStringList({"X\t" + rule + "\t1"}));
}

// NEG lies below the level-1 cut, so its words are also listed under "NEG (R)" besides their cut
// category TOP. OTHER is not referred to, so FINE appears under TOP only.
TEST_F(ActiveModelTest, RuleReferringToACategoryBelowTheCut) {
  settings.IncludeLevel = 1;
  const QString rule = "@R [#NEG" + NB + "NEAR" + NB + "GOOD" + NB + "/A" + NB + "/S3]";
  EXPECT_EQ(build({"X", "\t" + rule + " (1)", "TOP", "\tNEG", "\t\tBAD (1)", "\t\tWORSE (0,5)",
                   "\tOTHER", "\t\tFINE (1)"}),
            QStringList({"NEG (R)\tBAD\t1", "TOP\tBAD\t1", "TOP\tFINE\t1", "NEG (R)\tWORSE\t0.5",
                         "TOP\tWORSE\t0.5", "X\t" + rule + "\t1"}));
}

// RuleList puts each rule after the rules of the category it refers to. A refers to B and B refers
// to C, so the order is C, B, A, and no message is shown.
TEST_F(ActiveModelTest, RulesReferredToComeFirst) {
  const QString r1 = "@R1 [#B" + NB + "AND" + NB + "X" + NB + "/A" + NB + "/D]";
  const QString r2 = "@R2 [#C" + NB + "AND" + NB + "Y" + NB + "/A" + NB + "/D]";
  const QString r3 = "@R3 [Z" + NB + "AND" + NB + "W" + NB + "/A" + NB + "/D]";
  build({"A", "\t" + r1 + " (1)", "B", "\t" + r2 + " (1)", "C", "\t" + r3 + " (2)"});
  EXPECT_EQ(active.RuleList,
            QStringList({"C\t" + r3 + "\t2", "B\t" + r2 + "\t1", "A\t" + r1 + "\t1"}));
  EXPECT_TRUE(script->texts("message").isEmpty());
}

// A and B refer to each other. One message lists the cycle starting at A, both rules go into
// circularRules, and RuleList keeps tree order.
TEST_F(ActiveModelTest, CircularRulesAreReportedAndKept) {
  const QString r1 = "@R1 [#B" + NB + "AND" + NB + "X" + NB + "/A" + NB + "/D]";
  const QString r2 = "@R2 [#A" + NB + "AND" + NB + "Y" + NB + "/A" + NB + "/D]";
  const QString r3 = "@R3 [Z" + NB + "AND" + NB + "W" + NB + "/A" + NB + "/D]";
  build({"A", "\t" + r1 + " (1)", "B", "\t" + r2 + " (1)", "C", "\t" + r3 + " (1)"});
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_TRUE(script->texts("message")[0].startsWith("Circular references\n\nA\n\t@R1"));
  EXPECT_EQ(report.circularRules.size(), 2);
  EXPECT_EQ(active.RuleList,
            QStringList({"A\t" + r1 + "\t1", "B\t" + r2 + "\t1", "C\t" + r3 + "\t1"}));
}

// A top-level rule has no parent, so the text before the bracket becomes its category. The
// dictionary line keeps the trailing space, while ModelItemList holds "@TOP".
TEST_F(ActiveModelTest, TopLevelRuleIsItsOwnCategory) {
  const QString rule = "@TOP [A" + NB + "AND" + NB + "B" + NB + "/A" + NB + "/D]";
  EXPECT_EQ(build({rule + " (2)"}), QStringList({"@TOP \t" + rule + "\t2"}));
  EXPECT_EQ(active.ModelItemList[0].category, "@TOP");
}

// INNER lies below the level-1 cut, so its rule is copied into "INNER /R/" with weight 1, while
// the TOP line keeps the original weight 3.
TEST_F(ActiveModelTest, ExpandedRuleCategoryCarriesRulesWithoutWeight) {
  settings.IncludeLevel = 1;
  const QString outer = "@O [#INNER" + NB + "AND" + NB + "X" + NB + "/A" + NB + "/D]";
  const QString inner = "@I [P" + NB + "NEAR" + NB + "Q" + NB + "/A" + NB + "/S2]";
  build({"Out", "\t" + outer + " (1)", "Top", "\tInner", "\t\t" + inner + " (3)"});
  EXPECT_EQ(active.RuleList, QStringList({"INNER /R/\t" + inner + "\t1", "OUT\t" + outer + "\t1",
                                          "TOP\t" + inner + "\t3"}));
}

TEST_F(ActiveModelTest, SameWordInTwoCategoriesAsShown) {
  settings.AsShown = 1;
  settings.Overlap = true;
  model.tree.fromTabLines({"A", "\tW (1)", "B", "\tW (1)"});
  // Only A is expanded; B stays collapsed.
  model.tree.itemAt(0)->expanded = true;
  BuildActiveCategorizationModel(model, active);
  // Visible under A: its own category; B collapsed: counted for B.
  EXPECT_EQ(DictionaryLines(active), QStringList({"B\tW\t1", "W\tW\t1"}));
}

// Former bugs.

TEST_F(ActiveModelTest, TreesDeeperThanTwentyLevels) {
  // 25 nested categories with a leaf one level below them. With Collapse and level 25 the category
  // is the full path of all 25 names.
  QStringList tree;
  QStringList names;
  for (int level = 0; level < 25; ++level) {
    tree << QString(level, u'\t') + QString("C%1").arg(level);
    names << QString("C%1").arg(level);
  }
  tree << QString(25, u'\t') + "LEAF (1)";
  settings.Collapse = true;
  settings.IncludeLevel = 25;
  EXPECT_EQ(build(tree), QStringList({names.join('\\') + "\tLEAF\t1"}));
  // In as-shown mode with every item open the word names itself, even though the tree is deeper
  // than level 24.
  settings.IncludeLevel = 24;
  settings.Collapse = false;
  settings.AsShown = 1;
  model.tree.forEach([](CategoryItem& i) { i.expanded = true; });
  report = BuildActiveCategorizationModel(model, active);
  EXPECT_EQ(DictionaryLines(active), QStringList({"LEAF\tLEAF\t1"}));
}

}  // namespace
