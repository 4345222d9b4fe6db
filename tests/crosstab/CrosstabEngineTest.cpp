// The crosstab over the real engine and run state: counts by variable through
// the engine's one-pass counts, by document variable through the hit locations.
#include <gtest/gtest.h>

#include "QStringPrinter.h"
#include "crosstab/Crosstab.h"
#include "crosstab/CrosstabEngineSource.h"
#include "engine/TW_Common_Interface.h"
#include "run/RunState.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

class CrosstabEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    twCommon_ContentAnalysis_Clear(0);
    twCommon_ContentAnalysis_DictionaryCustom(
        QStringLiteral("FRUIT\tAPPLE\t1\r\nFRUIT\tPEAR\t1\r\n"), 0);
    twCommon_ContentAnalysis_SetDictionaryIsActive(true, 0);
    // Record, document, text; GROUP of records 1..4: 1, 2, 1, 2.
    const struct {
      quint32 record;
      quint8 document;
      const char* text;
    } docs[] = {{1, 1, "apple pear kiwi"}, {1, 2, "apple"},      {2, 1, "kiwi kiwi"},
                {3, 2, "pear pear plum"},  {4, 1, "kiwi apple"}, {4, 2, "plum"}};
    for (const auto& d : docs)
      ASSERT_TRUE(twCommon_ContentAnalysis_ProcessTextString(QString::fromLatin1(d.text), d.record,
                                                             d.document, 0, 0));
    twCommon_ContentAnalysis_EndUpdate(0);

    RunState& run = runState();
    run.IncludedItems.ClearWithItems();
    run.IncludedItems.SetSorted(true);
    for (const char* item : {"FRUIT", "KIWI"}) {
      const int i = run.IncludedItems.Add(QString::fromLatin1(item));
      run.IncludedItems.SetValue(i, 1, item[0] == 'F' ? 6 : 4);
      run.IncludedItems.SetValue(i, 2, 3);
    }
    run.ProcessedRecords.ClearWithItems();
    const int words[] = {4, 2, 3, 3};
    run.TotalTokenCount = 12;
    auto values = std::make_unique<FastStringList>();
    values->SetSorted(true);
    for (int r = 1; r <= 4; ++r) {
      run.ProcessedRecords.SetIntObject(run.ProcessedRecords.Add(QString::number(r)), words[r - 1]);
      const int v = values->AddOccurrence(QString::number(2 - r % 2), r, words[r - 1]);
      values->AddRecordNo(v, r);
    }
    run.ValueTokenLists.clear();
    run.ValueTokenLists.push_back(std::move(values));
    run.ValueListVariables = {QStringLiteral("GROUP")};
    run.DocumentTokenTotals = {7, 5};
    programState().ChosenTextVariables = {QStringLiteral("TITLE"), QStringLiteral("BODY")};
  }
  void TearDown() override { twCommon_ContentAnalysis_Clear(0); }
};

TEST_F(CrosstabEngine, CountsByVariableAndByDocument) {
  Crosstab x;
  CrosstabChoices c;
  c.withText = QStringLiteral("GROUP");
  c.withIndex = 2;
  x.run(engineCrosstabSource(), c);
  EXPECT_EQ(x.grid[0], QStringList({"", "1", "2"}));
  EXPECT_EQ(x.grid[1], QStringList({"FRUIT", "5", "1"}));  // records 1, 3 | 4
  EXPECT_EQ(x.grid[2], QStringList({"KIWI", "1", "3"}));   // record 1 | 2 (twice), 4
  c.crossWhat = 1;
  x.run(engineCrosstabSource(), c);
  EXPECT_EQ(x.grid[1], QStringList({"FRUIT", "2", "1"}));
  EXPECT_EQ(x.grid[2], QStringList({"KIWI", "1", "2"}));
  // Document variables: one column per document variable, named after it.
  c.withText = kDocumentVariables;
  c.crossWhat = 0;
  x.run(engineCrosstabSource(), c);
  EXPECT_EQ(x.grid[0], QStringList({"", "TITLE", "BODY"}));
  EXPECT_EQ(x.grid[1], QStringList({"FRUIT", "3", "3"}));
  EXPECT_EQ(x.grid[2], QStringList({"KIWI", "4", "0"}));
}

TEST_F(CrosstabEngine, CasesAndOtherKeywords) {
  Crosstab x;
  CrosstabChoices c;
  c.crossWhat = 1;
  x.run(engineCrosstabSource(), c);
  EXPECT_EQ(x.grid[0], QStringList({"", "1", "2", "3", "4"}));
  EXPECT_EQ(x.grid[1], QStringList({"FRUIT", "1", "0", "1", "1"}));
  // Other keywords under case occurrence: records holding both.
  c.withText = kOtherKeywords;
  c.withIndex = 0;
  x.run(engineCrosstabSource(), c);
  EXPECT_EQ(x.grid[0], QStringList({"", "FRUIT", "KIWI"}));
  EXPECT_EQ(x.grid[1], QStringList({"FRUIT", "3.0", "2.0"}));
  EXPECT_EQ(x.grid[2], QStringList({"KIWI", "2.0", "3.0"}));
  // Under total frequency: the row item's frequency summed over the records holding
  // the column's keyword. FRUIT in records 1, 3, 4 (3 + 2 + 1), KIWI in 1, 2, 4 (1 + 2 + 1):
  // FRUIT beside KIWI = 3 + 1, KIWI beside FRUIT = 1 + 1.
  c.crossWhat = 0;
  x.run(engineCrosstabSource(), c);
  EXPECT_EQ(x.grid[1], QStringList({"FRUIT", "6.0", "4.0"}));
  EXPECT_EQ(x.grid[2], QStringList({"KIWI", "2.0", "4.0"}));
}

}  // namespace
}  // namespace vx
