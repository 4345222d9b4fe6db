// The engine's occurrence and frequency matrices on a hand-counted corpus of five
// documents, and one whole word-mode computation from the result lists of a run.
// Squared cosines: matrix_expected.py beside this file.
#include <gtest/gtest.h>

#include <QThread>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "cooccurrence/CooccurrenceMatrix.h"
#include "cooccurrence/WorkFiles.h"
#include "engine/TW_Common_Interface.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

// Record 1 has two documents; records 2 to 4 one each.
//   sentences: {A B} {C} | {A}          (record 1, document 1: two paragraphs)
//              {B C}                    (record 1, document 2)
//              {A} {A C}                (record 2)
//              {B}                      (record 3)
//              {C A B}                  (record 4)
class EngineCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    twCommon_ContentAnalysis_Clear(0);
    twCommon_ContentAnalysis_DictionaryCustom("A\tAPPLE\t1\r\nB\tBANANA\t1\r\nC\tCHERRY\t1\r\n", 0);
    twCommon_ContentAnalysis_BeginUpdate(0);
    process("Apple banana. Cherry.\nApple.", 1, 1);
    process("Banana cherry.", 1, 2);
    process("Apple. Apple cherry.", 2, 1);
    process("Banana.", 3, 1);
    process("Cherry apple banana.", 4, 1);
    twCommon_ContentAnalysis_EndUpdate(0);
    runHooks().pause = [](int) { QThread::msleep(1); };
  }
  void TearDown() override {
    twCommon_ContentAnalysis_Clear(0);
    runHooks() = RunHooks{};
  }
  static void process(const char* text, int record, int document) {
    ASSERT_TRUE(twCommon_ContentAnalysis_ProcessTextString(QString::fromUtf8(text), record,
                                                           document, 0, 0));
  }
  test::ScopedInteraction script;
};

// Occurrences, the frequency matrix's co-occurrence counts (option 0, rows A, B, C:
// item j's frequency summed over the units holding item i) and its squared cosines
// (option 1), counted by hand and by matrix_expected.py.
TEST_F(EngineCorpus, CountsAndFrequencyMatricesByUnit) {
  struct Row {
    const char* unit;
    quint32 a, b, c, ab, ac, bc;
    quint32 beside[3][3];
    double cosAB, cosAC, cosBC;
  };
  const Row rows[] = {
      {"R",
       3,
       3,
       3,
       2,
       3,
       2,
       {{5, 3, 4}, {3, 4, 3}, {5, 3, 4}},
       0.462962962963,
       0.907407407407,
       0.694444444444},
      {"D",
       3,
       4,
       4,
       2,
       3,
       3,
       {{5, 2, 3}, {3, 4, 3}, {5, 3, 4}},
       0.250000000000,
       0.694444444444,
       0.562500000000},
      {"P",
       4,
       4,
       4,
       2,
       3,
       3,
       {{5, 2, 3}, {2, 4, 3}, {4, 3, 4}},
       0.142857142857,
       0.571428571429,
       0.562500000000},
      {"S",
       5,
       4,
       4,
       2,
       2,
       2,
       {{5, 2, 2}, {2, 4, 2}, {2, 2, 4}},
       0.200000000000,
       0.200000000000,
       0.250000000000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.unit);
    TtwArrayOfArrayOfLongWord counts;
    ASSERT_TRUE(twCommon_ContentAnalysis_CreateOccurrenceMatrix("A\r\nB\r\nC", counts, r.unit));
    WaitForOccurrenceMatrix();
    EXPECT_EQ(counts.at(0, 0), r.a);
    EXPECT_EQ(counts.at(1, 1), r.b);
    EXPECT_EQ(counts.at(2, 2), r.c);
    EXPECT_EQ(counts.at(0, 1), r.ab);
    EXPECT_EQ(counts.at(0, 2), r.ac);
    EXPECT_EQ(counts.at(1, 2), r.bc);
    TtwArrayOfArrayOfLongWord beside;
    ASSERT_TRUE(twCommon_ContentAnalysis_CreateFrequencyMatrix("A\r\nB\r\nC", beside, r.unit));
    while (!twCommon_ContentAnalysis_FrequencyMatrixIsFinished(0)) QThread::msleep(1);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(beside.at(i, j), r.beside[i][j]) << i << "," << j;
    TtwArrayOfArrayOfDouble cosines;
    ASSERT_TRUE(twCommon_ContentAnalysis_CreateFrequencyMatrix("A\r\nB\r\nC", cosines, r.unit));
    while (!twCommon_ContentAnalysis_FrequencyMatrixIsFinished(0)) QThread::msleep(1);
    EXPECT_NEAR(cosines.at(0, 1), r.cosAB, 1e-9);
    EXPECT_NEAR(cosines.at(0, 2), r.cosAC, 1e-9);
    EXPECT_NEAR(cosines.at(1, 2), r.cosBC, 1e-9);
    EXPECT_NEAR(cosines.at(0, 0), 1.0, 1e-12);
  }
}

TEST_F(EngineCorpus, WordModeComputationFromTheResultLists) {
  RunState& run = runState();
  run.IncludedItems.ClearWithItems();
  run.IncludedItems.SetSorted(false);
  const struct {
    const char* item;
    double frequency, cases;
  } items[] = {{"C", 4, 3}, {"A", 5, 3}, {"B", 4, 3}, {"UNSEEN", 0, 0}};
  for (const auto& it : items) {
    const int k = run.IncludedItems.Add(it.item);
    run.IncludedItems.SetValue(k, 1, it.frequency);
    run.IncludedItems.SetValue(k, 2, it.cases);
  }
  run.ProcessedCaseCount = 4;
  run.Counters.Sentences = 8;
  programState().ChosenTextVariables = {"TEXT1", "TEXT2"};
  const QString folder = test::freshFolder("work");
  programFolders().WorkFolder = folder + "/";

  CooccurrenceOptions options;
  options.occurrence = kSameSentence;
  options.coefficientCode = 1;
  ComputeWordCooccurrenceMatrix(options);
  ASSERT_TRUE(cooccurrenceResults().MatrixComputed);
  // The item without cases is left out; the rest in sorted order.
  EXPECT_EQ(cooccurrenceResults().itemNames, (QStringList{"A", "B", "C"}));
  EXPECT_TRUE(run.IncludedItems.Sorted());
  const PairTableFiles pairs = ReadPairTableFiles(folder);
  // Sentences: A 5, B 4, AB 2 -> Jaccard 2 / 7.
  EXPECT_EQ(pairs.table[PairIndex(1, 2, 3)].Count, 2);
  EXPECT_FLOAT_EQ(pairs.table[PairIndex(1, 2, 3)].Value, 2.0f / 7);
  EXPECT_EQ(test::readAll(folder + "/" + kCrosstab1).left(22), "\t5.000\t2.000\t2.000\r\n\t2");
  run.IncludedItems.ClearWithItems();
  cooccurrenceResults() = CooccurrenceResults{};
}

}  // namespace
}  // namespace vx
