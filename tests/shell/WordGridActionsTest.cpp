// What the word grid's commands hand to other windows: undo texts, item
// framing, the retrieval preset's choices, the temporary removal, the tokens a
// tree pattern matches and the run of the dictionary builder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "TestEnv.h"
#include "dictionaries/CategoryTree.h"
#include "services/F_StrLst.h"
#include "shell/WordGridActions.h"

namespace vx {
namespace {

const QChar us(31);

// GridDropUndoText puts "F" and the field number before a tab, then joins the words with "|". A
// word holding a space, such as "big dog", stays whole.
TEST(WordGridActions, UndoTextsAndItemFraming) {
  EXPECT_EQ(GridDropUndoText(1, {"cat", "big dog"}), "F1\tcat|big dog");
  EXPECT_EQ(GridDropUndoText(0, {"cat"}), "F0\tcat");
  // The journal undo text carries no "F": it is only the number, a tab and the letter that was
  // passed in.
  EXPECT_EQ(JournalDropUndoText(4, "D"), "4\tD");
  EXPECT_EQ(JournalDropUndoText(0, "I"), "0\tI");
  // Each item is framed by the unit separator on both sides, so n items give n + 1 separators and
  // an empty list gives exactly one.
  EXPECT_EQ(UnitSeparatedItems({"a", "b c"}), QString(us) + "a" + us + "b c" + us);
  EXPECT_EQ(UnitSeparatedItems({}), QString(us));
}

// The chosen list is 0 for one word without leftover and 1 for one word with leftover. Several
// words joined by ";" give 2 whichever the leftover flag is.
TEST(WordGridActions, KeywordInContextListChoice) {
  struct Case {
    const char* words;
    bool leftover;
    int list;
  } cases[] = {{"cat", false, 0}, {"cat", true, 1}, {"cat;dog", false, 2}, {"cat;dog", true, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(KwicListFor(c.words, c.leftover), c.list) << c.words << " " << c.leftover;
}

TEST(WordGridActions, RetrievalTitleIsCompletedFromTheDescriptions) {
  const QStringList lines{"ECO\tEcology", "ECON\tEconomy and prices", "X\ty"};
  // The name ECON equals the first field of the second line, so the cut description "Economy and
  // pr..." is replaced by the full one and the name field drops out of the title.
  EXPECT_EQ(CompleteRetrievalTitle("Crosstab\tECON\tEconomy and pr...", lines),
            "Crosstab\tEconomy and prices");
  // Not a prefix match on the name: "ECO" names its own line.
  EXPECT_EQ(CompleteRetrievalTitle("T\tECO...", lines), "T\tECO...");
  // With a tab before "...", "ECO" stands alone as a name and its own description, "Ecology", is
  // filled in.
  EXPECT_EQ(CompleteRetrievalTitle("T\tECO\t...", lines), "T\tEcology");
  // A name no line carries leaves the title untouched, "..." included.
  EXPECT_EQ(CompleteRetrievalTitle("T\tNONE\tNo...", lines), "T\tNONE\tNo...");
  EXPECT_EQ(CompleteRetrievalTitle("T\tECON", lines), "T\tECON");  // no "..."
}

TEST(WordGridActions, RetrievalKeywordsAreCheckedOnlyAsWholeItems) {
  // units separates items with the unit character and has empty items at both ends. semis holds a
  // ";"-separated list inside one unit-framed item.
  const QString units = QString(us) + us + "ABC" + us + "DEF GH" + us + us;
  const QString semis = QString(us) + ";ABC;DEF;" + us;
  struct Case {
    const char* keyword;
    const QString* items;
    bool checked;
  } cases[] = {{"ABC", &units, true},    {"AB", &units, false},  {"BC", &units, false},
               {"DEF GH", &units, true}, {"DEF", &units, false}, {"ABC", &semis, true},
               {"DEF", &semis, true},    {"AB", &semis, false},  {"", &units, false}};
  for (const Case& c : cases)
    EXPECT_EQ(RetrievalKeywordChecked(c.keyword, *c.items), c.checked) << c.keyword;
}

TEST(WordGridActions, RetrievalVariables) {
  // The R3C_N0 name is refused in upper and lower case alike. TEXT is refused when the flag is
  // true, and AGE is listed.
  EXPECT_FALSE(RetrievalVariableListed("R3C_N0", false));
  EXPECT_FALSE(RetrievalVariableListed("r3c_n0", false));
  EXPECT_FALSE(RetrievalVariableListed("TEXT", true));
  EXPECT_TRUE(RetrievalVariableListed("AGE", false));
  const QStringList independent{"GENDER"};
  // A variable counts as checked if the independent list holds it, even when the string is empty,
  // or if it is a whole ";"-ended item of the string. The parts "AG" and "GION" are not.
  EXPECT_TRUE(RetrievalVariableChecked("GENDER", independent, ""));
  EXPECT_TRUE(RetrievalVariableChecked("AGE", independent, "AGE;REGION;"));
  EXPECT_TRUE(RetrievalVariableChecked("REGION", independent, "AGE;REGION;"));
  EXPECT_FALSE(RetrievalVariableChecked("AG", independent, "AGE;REGION;"));
  EXPECT_FALSE(RetrievalVariableChecked("GION", independent, "AGE;REGION;"));
}

TEST(WordGridActions, ResultsFlagComesBackOnEveryExit) {
  // During the call the flag reads false, as inside records. Afterwards it holds its starting
  // value again, after a normal return and after an exception, from both starting values.
  for (const bool start : {true, false}) {
    bool flag = start;
    bool inside = true;
    RunWithResultsCurrent(flag, [&] { inside = flag; });
    EXPECT_FALSE(inside);
    EXPECT_EQ(flag, start);
    EXPECT_THROW(RunWithResultsCurrent(flag, [] { throw std::runtime_error("window failed"); }),
                 std::runtime_error);
    EXPECT_EQ(flag, start);
  }
}

TEST(WordGridActions, RemoveTemporarilyTakesWordsOutOfTheIncludedList) {
  FastStringList included;
  for (const char* w : {"apple", "pear", "plum", "fig", "kiwi"}) included.Add(w);
  QStringList removed{"old"};
  // The count 3 covers only the words that were found in included ("nowhere" is not). removed
  // still gets all four in the order given, after the "old" it already held.
  EXPECT_EQ(RemoveWordsTemporarily({"plum", "apple", "nowhere", "kiwi"}, included, removed), 3);
  // The words left in included keep their original order.
  EXPECT_EQ(included.ToStringList(), (QStringList{"pear", "fig"}));
  EXPECT_EQ(removed, (QStringList{"old", "plum", "apple", "nowhere", "kiwi"}));
}

TEST(WordGridActions, OnlyTheFirstRowOfAWordShownTwice) {
  const QStringList column0{"a", "b", "a", "c", "c"};
  // column0 holds "a" at rows 0 and 2 and "c" at rows 3 and 4. Only the first row of each word is
  // returned, a word not found ("x") adds nothing, and asking twice for "c" still gives the single
  // row 3.
  EXPECT_EQ(FirstRowsOfWords({"a", "c", "x"}, column0), (std::vector<int>{0, 3}));
  EXPECT_EQ(FirstRowsOfWords({"c", "c"}, column0), (std::vector<int>{3}));
  EXPECT_TRUE(FirstRowsOfWords({}, column0).empty());
}

TEST(WordGridActions, ViewMatchListsEachMatchingTokenOnceSorted) {
  // Lines end in "\r\n" or "\n", and "family" appears twice. "fam*" takes any tail. "?at" needs
  // exactly one character, so "chat" fails. "#1" needs one digit before 1, so "11" and "21" match
  // but "1" does not.
  const QString tokens = "family\r\nfamous\nhat\ncat\nfamily\n21\n11\n1\nfame\nchat\n";
  EXPECT_EQ(TokensMatchingNames(tokens, {"fam*", "?at", "#1"}),
            (QStringList{"11", "21", "cat", "fame", "family", "famous", "hat"}));
  // Names without a wildcard show nothing.
  EXPECT_TRUE(TokensMatchingNames(tokens, {"family", "cat"}).isEmpty());
  // TreeItemName cuts the trailing " (count)" from a tree caption.
  EXPECT_EQ(TreeItemName("DOG* (1)"), "DOG*");
  EXPECT_EQ(TreeItemName("ANIMALS"), "ANIMALS");
}

// Each test gets fresh folders. program_ holds the builder script, base_ receives the leftover
// file, work_ is the run folder, and tree_ starts as ANIMALS with its one entry DOG (1).
class DictionaryBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = test::freshFolder("builder-program");
    base_ = test::freshFolder("builder-base");
    // The run's folder holds quotes, blanks and "$": the path must reach the builder whole.
    work_ = test::freshFolder("builder-work") + "/run \"q\" $HOME x";
    ASSERT_TRUE(QDir().mkpath(work_));
    tree_.fromTabLines({"ANIMALS", "\tDOG (1)"});
  }
  // The builder is a POSIX shell script named kDictionaryBuilder, made executable by its owner, so
  // these tests need /bin/sh.
  void writeBuilder(const QByteArray& body) {
    const QString file = program_ + "/" + kDictionaryBuilder;
    test::writeAll(file, "#!/bin/sh\n" + body);
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
  }
  BuilderOutcome run(const QStringList& leftover, QString* error = nullptr) {
    return RunDictionaryBuilder(program_, base_, work_, leftover, tree_, error);
  }
  QString program_, base_, work_;
  CategoryTree tree_;
};

TEST_F(DictionaryBuilder, MissingBuilderIsReported) {
  // No script was written, so the outcome is NotInstalled and the tree keeps its two lines.
  EXPECT_EQ(run({"cat"}), BuilderOutcome::NotInstalled);
  EXPECT_EQ(tree_.toTabLines(), (QStringList{"ANIMALS", "\tDOG (1)"}));
}

TEST_F(DictionaryBuilder, FailingBuilderLeavesTheTree) {
  // It rewrites the file and then fails: what it wrote is not taken.
  writeBuilder("printf 'BROKEN\\r\\n' > \"$1\"\necho 'no model' >&2\nexit 3\n");
  QString error;
  // Exit code 3 with a message on stderr gives Failed and a non-empty error, and the BROKEN line
  // written to "$1" never reaches the tree.
  EXPECT_EQ(run({}, &error), BuilderOutcome::Failed);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(tree_.toTabLines(), (QStringList{"ANIMALS", "\tDOG (1)"}));
}

TEST_F(DictionaryBuilder, SucceedingBuilderGivesTheTreeBack) {
  // A stale leftover file is there beforehand, to show that the run replaces it.
  test::writeAll(base_ + "/" + kLeftoverFile, "stale");
  // It checks that it got the exchange file, reads the leftover words and adds a category.
  writeBuilder(
      "[ \"$(basename \"$1\")\" = TEMP.CAT ] || exit 9\n"
      "[ -f \"$1\" ] || exit 8\n"
      "printf 'BIRDS\\r\\n\\tOWL (1)\\r\\n' >> \"$1\"\n");
  EXPECT_EQ(run({"owl", "crow"}), BuilderOutcome::Reloaded);
  EXPECT_EQ(tree_.toTabLines(), (QStringList{"ANIMALS", "\tDOG (1)", "BIRDS", "\tOWL (1)"}));
  // The leftover words are written as UTF-8 with a byte order mark, one per line ending in "\r\n",
  // and the content "stale" is gone.
  EXPECT_EQ(test::readAll(base_ + "/" + kLeftoverFile), "\xEF\xBB\xBFowl\r\ncrow\r\n");
  // Without leftover words the old file is gone.
  EXPECT_EQ(run({}), BuilderOutcome::Reloaded);
  EXPECT_FALSE(QFile::exists(base_ + "/" + kLeftoverFile));
}

}  // namespace
}  // namespace vx
