/*
 * Checks the panel that shows what a tree or exclusion entry matches. MatchRows lists the words an
 * entry matches, the words a shorter proposed pattern would also match, and the entries that block
 * or are superseded by it. PhraseRows does the same for phrases. The fixture fills the global
 * current model and change journal, so SetUp clears both before each test. MatchSources then
 * points at that model's tree and exclusion list, a fixed dictionary matched by MatchWideWildcard,
 * and two corpus word tables. A MatchIndex built from the model is rebuilt when marked stale, and
 * the replace commands mark it stale after they edit the model.
 */
#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/MatchingWords.h"
#include "services/WideMatch.h"

using namespace vx;

namespace {

// The dictionaryMatches callback below searches only these words.
const QStringList kDictionary{"RUN", "RUNG", "RUNNING", "RUNNY", "RUNS", "RUNT", "WALK", "WALKS"};

class MatchingWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TCategorizationModel& m = currentModel();
    m.clearLists();
    changeJournal().clear();
    exclusionHooks().excludedByEngine = [](const QString&) { return false; };
    // 0 VERBS, 1 MOTION, 2 RUNNING, 3 WALK*, 4 GEAR, 5 RUNNING_SHOES, 6 RUNS, 7 @RULE
    m.tree.fromTabLines({"VERBS", "\tMOTION", "\t\tRUNNING (1)", "\t\tWALK* (2)", "GEAR",
                         "\tRUNNING_SHOES (1)", "\tRUNS (1)", "@RULE"});
    // RUNNY is also a dictionary word, so it shows up as blocked by the exclusion list.
    m.exclusionList = {"THE", "RUNNY"};
    sources.tree = &m.tree;
    sources.exclusion = &m.exclusionList;
    sources.dictionaryMatches = [](const QString& pattern) {
      QStringList out;
      for (const QString& w : kDictionary)
        if (MatchWideWildcard(pattern, w)) out << w;
      return out;
    };
    sources.leftover = &leftover;
    sources.included = &included;
  }
  void TearDown() override { exclusionHooks().excludedByEngine = nullptr; }

  // Indents each row by its level with tabs, so the expected rows read like tree lines.
  static QStringList texts(const std::vector<MatchRow>& rows) {
    QStringList out;
    for (const MatchRow& r : rows) out << QString(r.level, u'\t') + r.text;
    return out;
  }

  // Leftover words appear in the lists with their counts, e.g. "RUNNER (4)". Dictionary words
  // appear with no count.
  CorpusWords leftover{{"RUNNER", 4}, {"RUNWAY", 2}, {"SHOE", 3}};
  CorpusWords included{{"RUNNING", 7}, {"RUNS", 5}};
  MatchSources sources;
  MatchIndex index;
  test::ScopedInteraction script;
};

TEST_F(MatchingWordsTest, PlainWordWithAShorterPattern) {
  QString pattern;
  // Origin 2 is the RUNNING entry. Slider length 3 keeps "RUN" and adds "*", and false lets
  // dictionary words be proposed too.
  const auto rows = MatchRows(index, sources, "RUNNING", 2, 3, false, &pattern);
  EXPECT_EQ(pattern, "RUN*");
  // The proposed list is alphabetical and leaves out RUNNING itself and RUNS, which is in the
  // tree. Entries in other categories or in the exclusion list go under "BUT NOT IF IT ALSO
  // MATCHES".
  EXPECT_EQ(texts(rows),
            QStringList({"RUNNING WILL MATCH:", "\tRUNNING", "",
                         "BUT NOT IF IT ALSO MATCHES:", "\tRUNNING_SHOES in category GEAR", "", "",
                         "RUN* WOULD ALSO MATCH:", "\tRUN", "\tRUNG", "\tRUNNER (4)", "\tRUNNY",
                         "\tRUNT", "\tRUNWAY (2)", "", "BUT NOT IF IT ALSO MATCHES:",
                         "\tRUNS in category GEAR", "\tRUNNY in exclusion list"}));
  // Headers are bold and not checkable. Matched and proposed words (rows 1 and 8) are checkable,
  // while a blocking entry (row 4) is not.
  EXPECT_TRUE(rows[0].bold);
  EXPECT_FALSE(rows[0].checkable);
  EXPECT_TRUE(rows[1].checkable);
  EXPECT_FALSE(rows[4].checkable);
  EXPECT_TRUE(rows[8].checkable);

  // Only corpus words: the dictionary's own words are not proposed.
  const auto corpus = MatchRows(index, sources, "RUNNING", 2, 3, true);
  const QStringList shown = texts(corpus);
  const qsizetype header = shown.indexOf("RUN* WOULD ALSO MATCH:");
  ASSERT_GE(header, 0);
  EXPECT_EQ(shown.mid(header + 1, 3), QStringList({"\tRUNNER (4)", "\tRUNWAY (2)", ""}));
}

TEST_F(MatchingWordsTest, SliderAtFullLengthAndPatternEntries) {
  QString pattern;
  // Slider 7 is the full length of RUNNING, so the proposal is RUNNING* and no "WOULD ALSO MATCH"
  // section is shown.
  auto rows = MatchRows(index, sources, "RUNNING", 2, 7, false, &pattern);
  EXPECT_EQ(pattern, "RUNNING*");
  EXPECT_EQ(texts(rows).filter("WOULD ALSO").size(), 0);  // nothing more to match

  // A pattern entry lists the dictionary's words in descending order; its own
  // proposal at full length is itself, so none is shown.
  rows = MatchRows(index, sources, "WALK*", 3, 4, false, &pattern);
  EXPECT_EQ(pattern, "WALK*");
  EXPECT_EQ(texts(rows), QStringList({"WALK* WILL MATCH:", "\tWALKS", "\tWALK"}));
  // "R" is the first character of RUNNING plus "*".
  EXPECT_EQ(ProposedPattern("RUNNING", 1), "R*");
}

TEST_F(MatchingWordsTest, MostSpecificPatternIsSuperseded) {
  TCategorizationModel& m = currentModel();
  m.tree.fromTabLines({"A", "\tR* (1)", "B", "\tRUN* (1)", "\tRUNT (1)"});
  m.exclusionList = {"RUNG*"};
  // The tree was replaced behind the index, so it is marked stale for MatchRows to rebuild.
  index.stale = true;
  // RUNT supersedes only RUN*, the most specific pattern covering it; R* in A is not listed. The
  // exclusion pattern RUNG* does not cover RUNT.
  const auto rows = MatchRows(index, sources, "RUNT", 4, 4, false);
  EXPECT_EQ(texts(rows), QStringList({"RUNT WILL MATCH:", "\tRUNT", "",
                                      "IT WILL SUPERSEDE:", "\tRUN* in category B"}));
  // A word matched by a pattern of the exclusion list.
  const auto rung = MatchRows(index, sources, "RUNG", -1, 4, false);
  EXPECT_TRUE(texts(rung).contains("\tRUNG is matched by RUNG* in exclusion list"));
}

TEST_F(MatchingWordsTest, PhrasesShowOnlyWhatTheySupersede) {
  // The second argument lists excluded words. A phrase shows the entries for its own words that it
  // supersedes, with the category path joined by "\".
  auto rows = PhraseRows(index, sources, "RUNNING_SHOES", {});
  EXPECT_EQ(texts(rows),
            QStringList({"RUNNING_SHOES WILL SUPERSEDE:", "\tRUNNING in category VERBS\\MOTION"}));
  // Excluded words and words no other entry covers give nothing.
  EXPECT_TRUE(PhraseRows(index, sources, "RUNNING_SHOES", {"RUNNING"}).empty());
  EXPECT_TRUE(PhraseRows(index, sources, "BLUE_SKY", {}).empty());
  // A word of the phrase matched by a pattern of the tree.
  rows = PhraseRows(index, sources, "LONG_WALKS", {});
  EXPECT_EQ(texts(rows),
            QStringList({"LONG_WALKS WILL SUPERSEDE:", "\tWALK* in category VERBS\\MOTION"}));
}

// All four cases agree with min(width, or 250 when 0; tree width − 250): 1000 gives 250 and 400,
// 600 gives 350, and 480 gives 230.
TEST(MatchingWordsPanel, WidthWhenOpened) {
  EXPECT_EQ(MatchPanelWidth(0, 1000), 250);
  EXPECT_EQ(MatchPanelWidth(400, 1000), 400);
  EXPECT_EQ(MatchPanelWidth(400, 600), 350);
  EXPECT_EQ(MatchPanelWidth(0, 480), 230);  // a tree narrower than 500
}

TEST_F(MatchingWordsTest, IndexFollowsTheModel) {
  // Phrases add their words (SHOES) but only whole entries are items. The rule @RULE gives
  // neither, and the only pattern is WALK*.
  index.Rebuild(currentModel().tree, currentModel().exclusionList);
  EXPECT_TRUE(index.hasWord("SHOES"));
  EXPECT_TRUE(index.hasItem("RUNNING_SHOES"));
  EXPECT_FALSE(index.hasItem("SHOES"));
  EXPECT_TRUE(index.hasWord("RUNNY"));   // exclusion entries are words
  EXPECT_FALSE(index.hasItem("RUNNY"));  // but not items
  EXPECT_FALSE(index.hasWord("@RULE"));
  EXPECT_EQ(index.patterns.size(), 1u);
}

TEST_F(MatchingWordsTest, CommandsChangeTheModelWithAChangeEntry) {
  TCategorizationModel& m = currentModel();
  index.Rebuild(m.tree, m.exclusionList);
  // Entry 2 (RUNNING) becomes RUN* with its weight kept. The index goes stale and one EA entry is
  // written.
  ASSERT_TRUE(ReplaceWithPattern(index, 2, "RUN*"));
  EXPECT_TRUE(index.stale);
  EXPECT_TRUE(m.tree.toTabLines().contains("\t\tRUN* (1)"));
  EXPECT_FALSE(m.tree.toTabLines().contains("\t\tRUNNING (1)"));
  ASSERT_EQ(changeJournal().size(), 1);
  EXPECT_EQ(changeJournal().entries()[0].code, "EA");

  // ExclusionOrigin(1) addresses exclusion item 1, RUNNY, and the replacement writes an EE entry.
  ASSERT_TRUE(ReplaceWithWords(index, ExclusionOrigin(1), {"RUNNIER", "RUNNIEST"}));
  EXPECT_FALSE(m.exclusionList.contains("RUNNY"));
  EXPECT_TRUE(m.exclusionList.contains("RUNNIER"));
  EXPECT_TRUE(m.exclusionList.contains("RUNNIEST"));
  ASSERT_EQ(changeJournal().size(), 2);
  EXPECT_EQ(changeJournal().entries()[1].code, "EE");

  // A tree entry replaced by checked words keeps its category.
  int walk = -1;
  // The absolute index is looked up again because the replacement above changed the tree.
  for (CategoryItem* item : m.tree.items())
    if (item->text == "WALK* (2)") walk = m.tree.absoluteIndex(item);
  ASSERT_GE(walk, 0);
  // The new words take weight 1, not WALK*'s 2, and stay in MOTION.
  ASSERT_TRUE(ReplaceWithWords(index, walk, {"WALKS", "WALKED"}));
  const QStringList lines = m.tree.toTabLines();
  EXPECT_TRUE(lines.contains("\t\tWALKS (1)"));
  EXPECT_TRUE(lines.contains("\t\tWALKED (1)"));
  // Index 0 is the category VERBS, and exclusion item 9 does not exist, so both are refused.
  EXPECT_FALSE(ReplaceWithPattern(index, 0, "X*"));  // a category is no entry
  EXPECT_FALSE(ReplaceWithWords(index, ExclusionOrigin(9), {"X"}));
  // Origin 1 is MOTION, whose path is its parent VERBS. An exclusion origin has no category path.
  EXPECT_EQ(OriginCategoryPath(1), "VERBS");
  EXPECT_TRUE(OriginCategoryPath(ExclusionOrigin(0)).isEmpty());
}

}  // namespace
