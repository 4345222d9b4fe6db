// The similarity matrices and the work files of one computation: TF-IDF case
// cosines and second-order profiles (numpy: matrix_expected.py beside this file),
// the files of a word-mode run, a stopped run, and the readers' checks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "cooccurrence/Coefficients.h"
#include "cooccurrence/CooccurrenceMatrix.h"
#include "cooccurrence/WorkFiles.h"

namespace vx {
namespace {

// Checks the similarity computations and the work files of a co-occurrence run against fixed
// numbers. The matrix tests call CaseSimilarities and ProfileSimilarities directly and compare
// 1-based pairs given as Pair records. The run tests build a WordCountInput or CaseCountInput and
// call ComputeWordRun or ComputeCaseRun into the fresh folder of the WordRun fixture. They then
// call CommitRun, and only after that read the files back, byte for byte or through
// ReadPairTableFiles. The shared cooccurrenceResults and the scripted interaction are inspected
// after the commit.
struct Pair {
  int i, j;
  double value;
};

TEST(Matrix, CaseCosinesOfTfIdfVectors) {
  CaseCountInput in;
  // Rows are cases and columns are items; the third case has no item at all.
  in.rows = {{2, 0, 1}, {1, 3, 0}, {0, 0, 0}, {4, 1, 1}};
  // Per item, the number of rows where it is nonzero: item 1 is in rows 1, 2 and 4, which gives 3.
  in.itemCases = {3, 2, 2};
  const Pair expected[] = {{1, 2, 0.0875283233}, {1, 3, 0.0},          {1, 4, 0.8390298796},
                           {2, 3, 0.0},          {2, 4, 0.5585319936}, {3, 4, 0.0}};
  const PairMatrix m = CaseSimilarities(in, {});
  for (const Pair& p : expected) {
    EXPECT_NEAR(m.at(p.i, p.j), p.value, 1e-6) << p.i << " " << p.j;
    // Exact equality, not a tolerance: the mirrored cell must hold the very same float.
    EXPECT_EQ(m.at(p.i, p.j), m.at(p.j, p.i));
  }
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(m.at(i, i), 1.0f);  // also the empty case
}

TEST(Matrix, SecondOrderProfiles) {
  // The 9.0 diagonal stands far above every off-diagonal value, and the results are later expected
  // to carry it through unchanged.
  const double s[5][5] = {{9.0, 0.5, 0.2, 0.7, 0.1},
                          {0.5, 9.0, 0.4, 0.3, 0.6},
                          {0.2, 0.4, 9.0, 0.8, 0.25},
                          {0.7, 0.3, 0.8, 9.0, 0.15},
                          {0.1, 0.6, 0.25, 0.15, 9.0}};
  PairMatrix first(5);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) first(i, j) = static_cast<float>(s[i - 1][j - 1]);
  const std::vector<Pair> expected[2] = {{{1, 2, 0.6098264357},
                                          {1, 3, 0.9760216993},
                                          {1, 4, 0.6840210730},
                                          {1, 5, 0.7722965412},
                                          {2, 3, 0.6796711425},
                                          {2, 4, 0.8067663259},
                                          {2, 5, 0.8947213621},
                                          {3, 4, 0.7480726734},
                                          {3, 5, 0.6617959774},
                                          {4, 5, 0.6194974778}},
                                         {{1, 2, -0.3790490218},
                                          {1, 3, 0.8875203140},
                                          {1, 4, 0.1990074380},
                                          {1, 5, 0.0314037147},
                                          {2, 3, -0.7719302356},
                                          {2, 4, -0.9146768081},
                                          {2, 5, 0.7233176382},
                                          {3, 4, 0.2618511064},
                                          {3, 5, 0.0212094921},
                                          {4, 5, -0.8802420459}}};
  // Each rescale code has its own expected table; only code 2 gives negative similarities.
  for (int rescale = 1; rescale <= 2; ++rescale) {
    const PairMatrix all = ProfileSimilarities(first, rescale, {});
    for (const Pair& p : expected[rescale - 1]) {
      SCOPED_TRACE(testing::Message() << rescale << ": " << p.i << " " << p.j);
      // The single-pair function and the whole-matrix function must agree on every pair.
      EXPECT_NEAR(ProfileSimilarity(first, p.i, p.j, rescale), p.value, 1e-6);
      EXPECT_NEAR(all.at(p.i, p.j), p.value, 1e-6);
      EXPECT_EQ(all.at(p.j, p.i), all.at(p.i, p.j));
    }
    EXPECT_EQ(all.at(3, 3), 9.0f);
  }
  // Two items: nothing left to compare.
  PairMatrix two(2);
  two(1, 2) = two(2, 1) = 0.5f;
  // Both the whole-matrix form and the single-pair form must return 0 for this case.
  EXPECT_EQ(ProfileSimilarities(two, 1, {}).at(1, 2), 0.0f);
  EXPECT_EQ(ProfileSimilarity(two, 1, 2, 1), 0.0);
}

// Three items over 10 sentences: A in 5, B in 4, C in 2; AB 2, AC 0, BC 1.
WordCountInput matrixThreeItems(int code, bool secondOrder = false) {
  WordCountInput in;
  in.options.occurrence = kSameSentence;
  in.options.coefficientCode = code;
  in.options.secondOrder = secondOrder;
  in.items = {"ALPHA", "BETA", "GAMMA"};
  // These are total occurrences, not the sentence counts on the diagonal: ALPHA occurs 7 times in
  // 5 sentences, and the window test depends on that difference.
  in.frequencies = {7, 4, 2};
  in.counts.resize(3, 3);
  // The lower triangle stays zero; the written crosstab shows it mirrored, so the run fills it
  // from the upper triangle.
  const quint32 c[3][3] = {{5, 2, 0}, {0, 4, 1}, {0, 0, 2}};  // upper triangle only
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) in.counts(i, j) = c[i][j];
  // Number of sentences; with the counts it fixes the fourth cell of each 2 x 2 table.
  in.units = 10;
  return in;
}

QByteArray utf8File(const QStringList& lines) {
  // Each file starts with a UTF-8 byte-order mark, and every line, the last included, ends in CR
  // LF.
  QByteArray b("\xEF\xBB\xBF");
  for (const QString& l : lines) b += l.toUtf8() + "\r\n";
  return b;
}

// Each test gets a new folder; script records what the run shows to the user.
class WordRun : public ::testing::Test {
 protected:
  void SetUp() override { folder = test::freshFolder("run"); }
  QString file(const char* name) const { return folder + "/" + name; }
  QString folder;
  test::ScopedInteraction script;
};

TEST_F(WordRun, JaccardFilesByteForByte) {
  const WordCountInput in = matrixThreeItems(kJaccard);
  // Computes into the folder without committing, so the final names must not exist yet.
  CooccurrenceRun run = ComputeWordRun(in, folder, {});
  EXPECT_FALSE(QFile::exists(file(kCrossDat1)));  // nothing final before the commit
  // Only the commit makes the final files appear.
  CommitRun(run);

  EXPECT_EQ(test::readAll(file(kCrossDat1)), utf8File({"3", "ALPHA", "BETA", "GAMMA"}));
  EXPECT_EQ(test::readAll(file(kCrosstab1)),
            "\t5.000\t2.000\t0.000\r\n\t2.000\t4.000\t1.000\r\n\t0.000\t1.000\t2.000\r\n");
  // Jaccard: AB 2/7, AC 0, BC 1/5; the diagonal keeps the counts.
  EXPECT_EQ(test::readAll(file(kCrosstab2)),
            "\t5.000\t0.286\t0.000\r\n\t0.286\t4.000\t0.200\r\n\t0.000\t0.200\t2.000\r\n");
  PairTableFiles pairs = ReadPairTableFiles(folder);
  ASSERT_EQ(pairs.n, 3);
  EXPECT_EQ(pairs.names, (QStringList{"ALPHA", "BETA", "GAMMA"}));
  // PairIndex turns a 1-based pair of a 3-item table into its slot in the binary table.
  const auto cell = [&](int i, int j) { return pairs.table[PairIndex(i, j, 3)]; };
  EXPECT_EQ(cell(1, 1).Count, 5);
  // The binary table stores 1.0 on the diagonal, while the second crosstab keeps the counts there.
  EXPECT_EQ(cell(1, 1).Value, 1.0f);
  EXPECT_EQ(cell(1, 2).Count, 2);
  // Read through the mirrored pair: the table holds both orders, 2 / (5 + 4 - 2) = 2/7.
  EXPECT_FLOAT_EQ(cell(2, 1).Value, 2.0f / 7);
  EXPECT_EQ(cell(3, 2).Count, 1);
  EXPECT_FLOAT_EQ(cell(3, 2).Value, 0.2f);
  // AB joins at 2/7, then GAMMA at the mean of 0 and 0.2.
  EXPECT_EQ(test::readAll(file(kMergeFile)),
            utf8File({"ALPHA\tBETA\t0.2857", "ALPHA\tGAMMA\t0.1000"}));
  // After the names come the merges as index pairs; the joined cluster keeps index 1, so GAMMA
  // joins as "1 3".
  EXPECT_EQ(test::readAll(file(kDataClu)), utf8File({"3", "ALPHA", "BETA", "GAMMA", "1 2", "1 3"}));
  const CooccurrenceResults& r = cooccurrenceResults();
  EXPECT_TRUE(r.MatrixComputed);
  EXPECT_EQ(r.itemNames, pairs.names);
  // Two merges of three items leave a single cluster.
  EXPECT_EQ(r.NumberOfClusters, 1);
  EXPECT_EQ(r.mergeList.size(), 2);
  EXPECT_TRUE(script->texts("message").isEmpty());
}

TEST_F(WordRun, EveryCoefficientAndOrderGivesAPairTable) {
  for (int code = 1; code <= 7; ++code) {
    for (bool second : {false, true}) {
      SCOPED_TRACE(testing::Message() << code << (second ? " second" : " first"));
      WordCountInput in = matrixThreeItems(code, second);
      // Cosine takes its values from squaredCosine rather than from the counts: 0.25 for pair 1-2
      // comes back as its root, 0.5.
      if (code == kCosine) {
        in.squaredCosine.resize(3, 3);
        in.squaredCosine(0, 1) = 0.25;
        in.squaredCosine(0, 2) = 0.0;
        in.squaredCosine(1, 2) = 0.64;
      }
      CooccurrenceRun run = ComputeWordRun(in, folder, {});
      CommitRun(run);
      const PairTableFiles pairs = ReadPairTableFiles(folder);
      const auto cell = [&](int i, int j) { return pairs.table[PairIndex(i, j, 3)]; };
      EXPECT_EQ(cell(2, 2).Value, 1.0f);
      // In second-order mode every count read, the diagonal included, is 1.
      if (second) {
        EXPECT_EQ(cell(1, 2).Count, 1);
        EXPECT_EQ(cell(1, 1).Count, 1);
      } else {
        // Counts stay occurrence counts, whatever the coefficient.
        EXPECT_EQ(cell(1, 2).Count, 2);
        // The four counts form the 2 x 2 table for ALPHA and BETA: 2 together, 5 - 2 = 3 ALPHA
        // only, 4 - 2 = 2 BETA only, and 10 - 7 = 3 neither.
        const double expected = code == kCosine ? 0.5 : CoefficientSimilarity(code, 2, 3, 2, 3);
        EXPECT_FLOAT_EQ(cell(1, 2).Value, static_cast<float>(expected));
      }
      EXPECT_EQ(cell(1, 3).Value, cell(3, 1).Value);
    }
  }
}

TEST_F(WordRun, WindowUnitPutsFrequenciesOnTheDiagonal) {
  WordCountInput in = matrixThreeItems(kAssociationStrength);
  in.options.occurrence = kWindowOfWords;
  in.options.windowLimit = 1;
  EXPECT_EQ(UnitLetter(in.options), "P");
  // A window limit of 1 becomes an engine window of 5.
  EXPECT_EQ(EngineWindowSize(in.options), 5);
  const PairMatrix m = CountMatrix(in);
  // In window mode the diagonal holds the frequency 7, not the sentence count 5.
  EXPECT_EQ(m.at(1, 1), 7.0f);
  // Read below the diagonal, so CountMatrix mirrors the upper-triangle input.
  EXPECT_EQ(m.at(2, 1), 2.0f);
  CooccurrenceRun run = ComputeWordRun(in, folder, {});
  CommitRun(run);
  const PairTableFiles pairs = ReadPairTableFiles(folder);
  EXPECT_EQ(pairs.table[PairIndex(1, 1, 3)].Count, 7);
  // Association strength with a + b = 7: 4 / (7 x 4).
  EXPECT_FLOAT_EQ(pairs.table[PairIndex(1, 2, 3)].Value, 4.0f / 28);
}

TEST_F(WordRun, StoppedRunLeavesThePreviousFilesWhole) {
  CooccurrenceRun first = ComputeWordRun(matrixThreeItems(kJaccard), folder, {});
  CommitRun(first);
  const QByteArray before1 = test::readAll(file(kCrossDat1));
  const QByteArray before2 = test::readAll(file(kCrossDat2));
  // Reset so the test can see that the stopped run does not set the flag.
  cooccurrenceResults().MatrixComputed = false;

  WordCountInput other = matrixThreeItems(kDice);
  other.items = {"X", "Y", "Z"};
  WorkControl control;
  int polls = 0;
  // The first poll returns false and every later poll true, so the run gets past its first check
  // and stops partway.
  control.stop = [&] { return ++polls > 1; };
  EXPECT_THROW(ComputeWordRun(other, folder, control), StoppedError);
  EXPECT_EQ(test::readAll(file(kCrossDat1)), before1);
  EXPECT_EQ(test::readAll(file(kCrossDat2)), before2);
  EXPECT_FALSE(cooccurrenceResults().MatrixComputed);
  // The six files of the committed Jaccard run, and nothing more.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 6);  // no temporary file left
}

TEST_F(WordRun, ReadersRefuseDamagedPairTables) {
  CooccurrenceRun run = ComputeWordRun(matrixThreeItems(kJaccard), folder, {});
  CommitRun(run);
  const QByteArray table = test::readAll(file(kCrossDat2));
  // Cutting 8 bytes off the table must make the reader throw.
  test::writeAll(file(kCrossDat2), table.left(table.size() - 8));
  EXPECT_THROW(ReadPairTableFiles(folder), WorkFileError);
  test::writeAll(file(kCrossDat2), table);
  // The names now claim 2 items while the table still holds 3.
  WriteUtf8LinesFile(file(kCrossDat1), {"2", "ALPHA", "BETA"});
  try {
    ReadPairTableFiles(folder);
    FAIL() << "a table of 3 items read as 2";
  } catch (const WorkFileError& e) {
    EXPECT_NE(std::string(e.what()).find("does not match the 2 items"), std::string::npos);
  }
}

TEST_F(WordRun, CaseRunWritesLabelsAndPresenceCounts) {
  CaseCountInput in;
  in.labels = {"Case #2 #2", "Case #5 #5", "Case #9 #9"};
  in.recordNumbers = {2, 5, 9};
  in.rows = {{1, 0}, {1, 1}, {0, 3}};
  in.itemCases = {2, 2};
  CooccurrenceRun run = ComputeCaseRun(in, folder, {});
  CommitRun(run);
  const PairTableFiles pairs = ReadPairTableFiles(folder);
  EXPECT_EQ(pairs.names, in.labels);
  const auto cell = [&](int i, int j) { return pairs.table[PairIndex(i, j, 3)]; };
  // Case 1 has only item 1 and case 3 only item 2, so they share nothing.
  EXPECT_EQ(cell(1, 3).Count, 0);  // no shared item
  EXPECT_EQ(cell(1, 3).Value, 0.0f);
  EXPECT_EQ(cell(1, 2).Count, 1);
  EXPECT_EQ(cell(2, 2).Count, 1);
  // A case run writes no count crosstab.
  EXPECT_FALSE(QFile::exists(file(kCrosstab1)));
  const auto& labels = cooccurrenceResults().caseLabels;
  ASSERT_EQ(labels.size(), 3u);
  // Each label is paired with its record number.
  EXPECT_EQ(labels[2], std::make_pair(QString("Case #9 #9"), 9));
}

}  // namespace
}  // namespace vx
