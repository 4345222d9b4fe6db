// One topic beyond the grid: its sample segments ranked and marked, the slow
// frequency estimate from hit locations, and the topic handed to the drop
// panel's targets.
#include <gtest/gtest.h>

#include <QDir>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/DropPanel.h"
#include "dictionaries/ExclusionEdits.h"
#include "services/Folders.h"
#include "topics/TopicFiles.h"
#include "topics/TopicModeling.h"
#include "topics/TopicSamples.h"

namespace vx {
namespace {

// Only whole words are marked and case is ignored: "cars" and "scar" stay plain. An empty keyword
// adds no mark.
TEST(TopicSamples, HighlightMarksWholeWordsAndCloseRepeats) {
  struct Case {
    QString text;
    QStringList keywords;
    QString marked;
  } cases[] = {
      {"The car and the car", {"car"}, "The <B>car</B> and the <B>car</B>"},
      // Two occurrences a blank apart: both marked.
      {"car car", {"car"}, "<B>car</B> <B>car</B>"},
      {"cars scar car", {"car"}, "cars scar <B>car</B>"},
      {"A Car.", {"CAR"}, "A <B>Car</B>."},
      {"in new york today", {"new york"}, "in <B>new york</B> today"},
      // A keyword never matches inside the marks already inserted.
      {"car b", {"b", "car"}, "<B>car</B> <B>b</B>"},
      {"no hit", {"car", ""}, "no hit"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HighlightSampleText(c.text, c.keywords), c.marked) << c.text.toStdString();
  // Keywords are split on semicolons and line breaks and trimmed, and empty pieces are dropped.
  EXPECT_EQ(TopicKeywordItems("bank; money\n\ncentral bank; \nriver; "),
            QStringList({"bank", "money", "central bank", "river"}));
}

TEST(TopicSamples, SegmentsRankedByScoreAndCutToTheTop100) {
  // Character 31 separates the reference, the second field and the TAB-led text of each segment.
  const QChar us(31);
  // The scorer gives 0.1 per MONEY among the words.
  const auto score = [](const QStringList& words) { return 0.1 * words.count("MONEY"); };
  // A row's score is the scorer's value plus the segment's number divided by 100. Rows are sorted
  // from high to low.
  const std::vector<SampleSegment> segments = {
      {"7" + QString(us) + "    2" + us + "\tThe bank has no river", 5},
      {"12" + QString(us) + "    3" + us + "\tBank money, money", 2},
      {"3" + QString(us) + "    1" + us + "\tnothing", 0},
  };
  const std::vector<TopicSampleRow> rows =
      TopicSampleRows(segments, {"bank", "money"}, false, score);
  ASSERT_EQ(rows.size(), 3u);
  // 2 x 0.1 + 2 / 100 = 0.22; 5 / 100 = 0.05; 0.
  EXPECT_EQ(rows[0].ref, "12");
  EXPECT_EQ(rows[0].score(), "0.220");
  EXPECT_EQ(rows[0].text, "<B>Bank</B> <B>money</B>, <B>money</B>");
  EXPECT_EQ(rows[1].ref, "7");
  EXPECT_EQ(rows[1].score(), "0.050");
  EXPECT_EQ(rows[2].score(), "0.000");

  std::vector<SampleSegment> many(250, segments[2]);
  // Passing true keeps only the 100 best rows; false keeps all 250.
  EXPECT_EQ(TopicSampleRows(many, {"x"}, true, score).size(), 100u);
  EXPECT_EQ(TopicSampleRows(many, {"x"}, false, score).size(), 250u);
}

// A setting is a type letter, a statistic and a palette joined by commas. Parsing upper-cases the
// letter and trims blanks. It rejects an unknown letter, a missing field, a non-number and empty
// text.
TEST(TopicSamples, ChartSettingValues) {
  EXPECT_EQ(ChartSettingText(u'L', 3, 6), "L,3,6");
  struct Case {
    QString text;
    bool ok;
    QChar type;
    int statistic, palette;
  } cases[] = {{"V,0,1", true, u'V', 0, 1}, {"h, 2 ,7", true, u'H', 2, 7},
               {"X,1,1", false, {}, 0, 0},  {"L,1", false, {}, 0, 0},
               {"L,a,1", false, {}, 0, 0},  {"", false, {}, 0, 0}};
  for (const Case& c : cases) {
    QChar type;
    int statistic = -1, palette = -1;
    EXPECT_EQ(ParseChartSetting(c.text, type, statistic, palette), c.ok) << c.text.toStdString();
    if (!c.ok) continue;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(statistic, c.statistic);
    EXPECT_EQ(palette, c.palette);
  }
}

class TopicTargets : public ::testing::Test {
 protected:
  // NMF.OUT holds two topics over BANK, MONEY and RIVER: topic 1 has BANK 0.5 and MONEY 1.0, and
  // topic 2 has RIVER 0.25 and BANK 0.8. The grid holds one row per topic.
  void SetUp() override {
    programFolders().WorkFolder = test::freshFolder(QStringLiteral("topictargets")) + "/";
    TtwArrayOfArrayOfDouble l(2, 3);
    l(0, 0) = 0.5, l(0, 1) = 1.0, l(1, 2) = 0.25, l(1, 0) = 0.8;
    WriteNmfOut(QDir(programFolders().WorkFolder).filePath("NMF.OUT"), {"BANK", "MONEY", "RIVER"},
                l);
    topicRunState().IsNmfRun = true;
    topicLoadingTable().clear();
    TopicGrid& g = topicRunState().Grid;
    g.setRowCount(2);
    g.setCell(0, "NO", "1");
    g.setCell(0, "TOPIC", "FINANCE\n");
    g.setCell(0, "KEYWORDS", "bank; money\n\nmoney market");
    g.setCell(0, "EXCEPTIONS", "river bank; ");
    g.setCell(0, "SPELLING CORRECTIONS", "mony = money; ");
    g.setCell(1, "NO", "2");
    g.setCell(1, "KEYWORDS", "river; bank");
    currentModel().exclusionList.clear();
    // The engine hook excludes no word, so only the exclusion list decides.
    exclusionHooks().excludedByEngine = [](const QString&) { return false; };
  }
  // Every global filled in SetUp is reset so later tests start clean.
  void TearDown() override {
    topicRunState().Grid.clear();
    topicLoadingTable().clear();
    exclusionHooks() = {};
    currentModel().exclusionList.clear();
  }
  test::ScopedInteraction ui;
};

TEST_F(TopicTargets, SlowEstimateFromHitLocations) {
  // Hits by case: BANK 2 in case 1 and 1 in case 2, MONEY 1 in case 2, RIVER 3 in case 3.
  const std::map<QString, std::vector<std::pair<quint32, double>>> hits = {
      {"BANK", {{1, 2}, {2, 1}}}, {"MONEY", {{2, 1}}}, {"RIVER", {{3, 3}}}};
  // This gives an item's hits as (case, frequency) pairs, looked up in upper case. An unknown item
  // gets an empty list.
  const CaseLocations locate = [&](const QString& item) {
    TtwArrayOfExpressionLocation out;
    const auto it = hits.find(item.toUpper());
    if (it == hits.end()) return out;
    for (const auto& [record, frequency] : it->second) {
      TtwExpressionLocation l;
      l.RecordNo = record;
      l.Frequency = frequency;
      out.push_back(l);
    }
    return out;
  };
  TopicGrid& g = topicRunState().Grid;
  g.setCell(0, "KEYWORDS", "bank; money");
  // The same cases as per-case frequencies of BANK, MONEY, RIVER.
  const std::map<quint32, std::vector<double>> cases = {
      {1, {2, 0, 0}}, {2, {1, 1, 0}}, {3, {0, 0, 3}}, {4, {0, 0, 0}}};
  // The fast pass fills the three estimate columns of every topic from the per-case frequencies of
  // the four cases.
  UpdateAllFrequencies({"BANK", "MONEY", "RIVER"}, {1, 2, 3, 4},
                       [&](quint32 record) { return cases.at(record); });
  const auto columns = [&g](int row) {
    return QStringList{g.cell(row, "EST. FREQ"), g.cell(row, "EST. CASES"),
                       g.cell(row, "% EST. CASES")};
  };
  // Topic 1: 2 x 0.5 = 1 in case 1, 0.5 + 1 = 1.5 in case 2: 2 in 2 cases either way.
  const QStringList fast = columns(0);
  // There are 2 of 4 cases, so 50.00%. The slow pass over hit locations must agree for topic 1.
  EXPECT_EQ(fast, QStringList({"2", "2", "50.00%"}));
  SlowUpdateFrequencies(0, 4, locate);
  EXPECT_EQ(columns(0), fast);
  // Topic 2 (RIVER 0.25, BANK 0.8): 1.6, 0.8, 0.75 by case; truncated per case 1 in 1 case,
  // the sum 3.15 over 3 cases with a hit.
  EXPECT_EQ(columns(1), QStringList({"1", "1", "25.00%"}));
  SlowUpdateFrequencies(1, 4, locate);
  EXPECT_EQ(columns(1), QStringList({"3", "3", "75.00%"}));
}

TEST_F(TopicTargets, TopicToEachDropTarget) {
  std::vector<AddWordsRequest> requests;
  bool answer = false;
  const auto addWords = [&](const AddWordsRequest& r) {
    requests.push_back(r);
    return answer;
  };
  const auto target = [](const QString& name) {
    DropSelection s;
    s.target = name;
    return s;
  };
  // The substitution target is refused with a message.
  EXPECT_FALSE(SaveTopicToDropTarget(0, target(kSubstitutionTarget), addWords));
  EXPECT_EQ(ui->texts("message").value(0), "Not allowed");
  // An existing category and the root target both return false and leave the exclusion list empty.
  DropSelection category;
  category.categoryText = "FINANCE";
  category.categoryId = 5;
  EXPECT_FALSE(SaveTopicToDropTarget(0, category, addWords));
  EXPECT_FALSE(SaveTopicToDropTarget(0, target(kRootTarget), addWords));
  EXPECT_TRUE(currentModel().exclusionList.isEmpty());

  const int entries = changeJournal().size();
  // The exclusion target takes topic 2's keywords in grid order and adds one change-journal entry.
  EXPECT_TRUE(SaveTopicToDropTarget(1, target(kExclusionTarget), addWords));
  EXPECT_EQ(currentModel().exclusionList, QStringList({"river", "bank"}));
  EXPECT_EQ(changeJournal().size(), entries + 1);

  // A new category: keywords with their loadings (a phrase 1), exceptions 0, under the name.
  EXPECT_FALSE(SaveTopicToDropTarget(0, target(kNewCategoryTarget), addWords));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].newCategory);
  EXPECT_EQ(requests[0].newCategoryName, "FINANCE");
  EXPECT_EQ(requests[0].items,
            QStringList({"bank (0.5)", "money (1)", "money_market (1)", "river_bank (0)"}));
  EXPECT_EQ(topicRunState().Grid.rowCount(), 2);  // cancelled: the topic stays
  answer = true;
  // Once accepted, topic 1's row is removed and topic 2 moves to row 0.
  EXPECT_TRUE(SaveTopicToDropTarget(0, target(kNewCategoryTarget), addWords));
  EXPECT_EQ(topicRunState().Grid.rowCount(), 1);
  EXPECT_EQ(topicRunState().Grid.cell(0, "NO"), "2");
  EXPECT_EQ(TopicWeightText(0.45), "0.45");
  EXPECT_EQ(TopicWeightText(1), "1");
}

}  // namespace
}  // namespace vx
