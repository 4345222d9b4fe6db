/*
 * Tests the overlap helpers: ComputeOverlapBands shading, SelectDuplicateRows,
 * RemoveUnpairedOverlapRows, and DeleteOverlapRows, which deletes tree entries of a model through
 * chosen rows. Rows are made by rowsOf, which runs the band computation first, so every test sees
 * rows as they would be listed. The deletion fixture clears programState().ResultsOutOfDate before
 * each test so a deletion's effect on it can be checked, and a scoped scripted interaction records
 * every message shown.
 */
#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/Overlaps.h"

using namespace vx;

namespace {

// Keeps the given order, zeroes both numeric fields and runs ComputeOverlapBands, so band holds
// its computed value before any check.
std::vector<OverlapRow> rowsOf(const std::vector<std::pair<const char*, const char*>>& pairs) {
  std::vector<OverlapRow> rows;
  for (const auto& [item, category] : pairs) rows.push_back({item, category, 0, 0});
  ComputeOverlapBands(rows);
  return rows;
}

// Flattens rows to "item/category" strings so a whole list compares in one expectation.
QStringList itemsOf(const std::vector<OverlapRow>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.item + "/" + r.category;
  return out;
}

TEST(Overlaps, BandsAlternateBetweenGroups) {
  const auto rows = rowsOf({{"A", "X"}, {"A", "Y"}, {"B", "X"}, {"C", "X"}, {"C", "Z"}});
  std::vector<int> bands;
  for (const auto& r : rows) bands.push_back(r.band);
  // The band flips at each new item: the A rows get 0, B gets 1, and the C rows get 0 again.
  EXPECT_EQ(bands, (std::vector<int>{0, 0, 1, 0, 0}));
}

TEST(Overlaps, SelectDuplicatesPicksRepeatedPairsOnly) {
  // Only the second copy of a repeated item/category pair is picked: index 1 here, index 2 in the
  // next call, while pairs that occur once stay unpicked.
  EXPECT_EQ(SelectDuplicateRows(rowsOf({{"GOOD", "POS"}, {"GOOD", "POS"}})), std::vector<int>{1});
  EXPECT_EQ(SelectDuplicateRows(
                rowsOf({{"GOOD", "POS"}, {"GOOD", "MOOD"}, {"GOOD", "MOOD"}, {"NICE", "MOOD"}})),
            std::vector<int>{2});
}

TEST(Overlaps, UnpairedRowsAreRemoved) {
  auto rows = rowsOf({{"A", "1"}, {"A", "2"}, {"B", "1"}});
  // A row stays only if its item has another row: here B/1 goes, and in the second list A and C,
  // with one row each, go while B and D keep both rows.
  RemoveUnpairedOverlapRows(rows);
  EXPECT_EQ(itemsOf(rows), QStringList({"A/1", "A/2"}));
  rows = rowsOf({{"A", "1"}, {"B", "1"}, {"B", "2"}, {"C", "1"}, {"D", "1"}, {"D", "2"}});
  RemoveUnpairedOverlapRows(rows);
  EXPECT_EQ(itemsOf(rows), QStringList({"B/1", "B/2", "D/1", "D/2"}));
}

class OverlapDeleteTest : public ::testing::Test {
 protected:
  // Starts with results marked up to date, so the later check that a deletion marks them out of
  // date means something.
  void SetUp() override { programState().ResultsOutOfDate = false; }
  TextProcessingSettings settings;
  TCategorizationModel model{settings};
  test::ScopedInteraction script;
};

TEST_F(OverlapDeleteTest, DeletingOneOfTwoRowsDeletesTheEntryAndItsPartnerRow) {
  model.tree.fromTabLines({"POS", "\tHAPPY (1)", "MOOD", "\tHAPPY (1)", "\tCALM (1)"});
  auto rows = rowsOf({{"HAPPY", "POS"}, {"HAPPY", "MOOD"}});
  // Row 1 is HAPPY under MOOD: that entry goes, POS keeps its HAPPY, and the partner row HAPPY/POS
  // leaves rows too.
  EXPECT_EQ(DeleteOverlapRows(model, rows, {1}), 1);
  EXPECT_EQ(model.tree.toTabLines(), QStringList({"POS", "\tHAPPY (1)", "MOOD", "\tCALM (1)"}));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(model.isModified());
  EXPECT_TRUE(programState().ResultsOutOfDate);
  // A successful deletion shows no message.
  EXPECT_TRUE(script->shown.empty());
}

TEST_F(OverlapDeleteTest, RowsFromTheBuildFindTheirOwnEntries) {
  // Full-path category names and a lower-case tree: the rows still lead to the entries.
  settings.Collapse = true;
  settings.IncludeLevel = 2;
  model.tree.fromTabLines(
      {"Top", "\tPos", "\t\thappy (1)", "\t\tgood (1)", "\tMood", "\t\thappy (2)", "\t\tgood (1)"});
  std::vector<OverlapRow> rows;
  // The build's overlap warning is answered with Review, and the review hook copies the rows it
  // gets, so these rows come from the build itself.
  overlapHooks().warning = [](int, const QString&) { return OverlapChoice::Review; };
  overlapHooks().review = [&rows](std::vector<OverlapRow>& r) { rows = r; };
  ActiveCategorizationModel active;
  BuildActiveCategorizationModel(model, active);
  // Hooks and the stop flag are reset right after the build so they cannot act on the deletion or
  // on later tests.
  overlapHooks() = OverlapHooks{};
  stopFlag() = false;
  EXPECT_EQ(itemsOf(rows),
            QStringList({"GOOD/TOP\\MOOD", "GOOD/TOP\\POS", "HAPPY/TOP\\MOOD", "HAPPY/TOP\\POS"}));
  // Rows 0 and 3 are GOOD under Mood and HAPPY under Pos; both entries go, and their partner rows
  // go with them, leaving rows empty.
  EXPECT_EQ(DeleteOverlapRows(model, rows, {0, 3}), 2);
  EXPECT_EQ(model.tree.toTabLines(),
            QStringList({"Top", "\tPos", "\t\tgood (1)", "\tMood", "\t\thappy (2)"}));
  EXPECT_TRUE(rows.empty());
}

TEST_F(OverlapDeleteTest, EntryThatIsGoneIsReported) {
  model.tree.fromTabLines({"POS", "\tGOOD (1)"});
  auto rows = rowsOf({{"HAPPY", "POS"}, {"HAPPY", "MOOD"}, {"GOOD", "POS"}, {"GOOD", "POS"}});
  // Row 1 names HAPPY under MOOD, which the tree lacks, so only row 3 (GOOD under POS) is deleted
  // and the count is 1.
  EXPECT_EQ(DeleteOverlapRows(model, rows, {1, 3}), 1);
  EXPECT_EQ(script->texts("message"), QStringList({"Cannot delete item - Error #2  HAPPY"}));
  EXPECT_TRUE(model.tree.toTabLines() == QStringList({"POS"}));
  // HAPPY/MOOD stays with its partner; GOOD lost its partner row.
  EXPECT_EQ(itemsOf(rows), QStringList({"HAPPY/POS", "HAPPY/MOOD"}));
}

// Former bug: every failure was reported as step 2, wherever it happened.
TEST_F(OverlapDeleteTest, TheMessageNamesTheStepReached) {
  const struct {
    bool notifyFails;
    const char* message;
  } cases[] = {{false, "Cannot delete item - Error #2  CALM"},
               {true, "Cannot delete item - Error #5  HAPPY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    model.tree.fromTabLines({"POS", "\tHAPPY (1)", "MOOD", "\tHAPPY (1)"});
    auto rows = rowsOf({{"HAPPY", "POS"}, {"HAPPY", "MOOD"}});
    // The first case uses CALM, absent from the tree, so the lookup fails; the second keeps HAPPY,
    // which exists, and a throwing dictionaryChanged hook makes the failure happen at a later
    // step.
    if (!c.notifyFails) rows = rowsOf({{"CALM", "POS"}, {"CALM", "MOOD"}});
    if (c.notifyFails) modelHooks().dictionaryChanged = [] { throw std::runtime_error("busy"); };
    // Clears messages of the previous case so each case checks only its own.
    script->shown.clear();
    DeleteOverlapRows(model, rows, {1});
    // The hook is cleared before the check so the next case and later tests run without it.
    modelHooks().dictionaryChanged = nullptr;
    EXPECT_EQ(script->texts("message"), QStringList({QString::fromUtf8(c.message)}));
  }
}

}  // namespace
