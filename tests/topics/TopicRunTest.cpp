// The topic run: similarity by metric, topic words, coherence, the work files
// and whole runs over a fake engine. Expected numbers from topics_expected.py.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>

#include "FakeTopicEngine.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "topics/TopicFiles.h"
#include "topics/TopicRun.h"

namespace vx {
namespace {

// An unreadable or missing file gives an empty array, so the startsWith checks that follow fail
// instead of reading anything.
QByteArray readBytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each row gives the pair count a, the item counts fi and fj and the total N, with the eight
// metrics in the order of expected[]. Row 1 traced: b = 20, c = 10, d = 60, so Q = (600 −
// 200)/(600 + 200) = 0.5, Jaccard 10/(30 + 20 − 10) = 0.25, inclusion 10/min(30, 20) = 0.5, and
// adjusted inclusion (10 − 6)/(20 − 6) = 0.285714, with expected count 30·20/100 = 6.
TEST(TopicSimilarity, MetricsAgainstNumpyAndEdgeCases) {
  struct Row {
    double a, fi, fj, N;
    double expected[8];  // correlation, PMI, NPMI, Jaccard, inclusion, adj. inclusion, Q, Q^2
  } rows[] = {
      {10, 30, 20, 100, {0.218218, 0.275159, 0.049217, 0.25, 0.5, 0.285714, 0.5, 0.25}},
      // a below its expected count: adjusted inclusion 0
      {5, 30, 20, 100, {-0.054554, 0.006655, 0.003704, 0.111111, 0.25, 0, -0.153846, 0.023669}},
      // ad + bc = 0 (Q undefined) and min(fi, fj) = E (adjusted inclusion undefined): 0
      {5, 5, 10, 10, {0, 0.009084, 0, 0.5, 1, 0, 0, 0}},
      // an item that never occurs
      {0, 10, 0, 50, {0, 0, 0, 0, 0, 0, 0, 0}},
      // a window count short of the pairs: d counts 0
      {5, 8, 9, 10, {-0.408248, 0.164402, 0.276748, 0.416667, 0.625, 0, -1, 1}},
      {12,
       15,
       14,
       40,
       {0.730798, 0.597823, 0.471455, 0.705882, 0.857143, 0.771429, 0.957447, 0.916704}},
  };
  // Every metric of every row is checked, and the failure message names the inputs and the metric
  // index.
  for (const Row& r : rows)
    for (int metric = 0; metric < 8; ++metric)
      EXPECT_NEAR(TopicSimilarity(metric, r.a, r.fi, r.fj, r.N), r.expected[metric], 1e-6)
          << "a=" << r.a << " fi=" << r.fi << " fj=" << r.fj << " metric " << metric;
}

class TopicRunFixture : public ::testing::Test {
 protected:
  // topicRunState() is shared across tests, so each field a run reads is reset here before the
  // fake engine and the input are rebuilt.
  void SetUp() override {
    folder = test::freshFolder(QStringLiteral("topics"));
    TopicRunState& st = topicRunState();
    st.PreviousSegmentUnit.clear();
    st.CoherenceUnit = QStringLiteral("P");
    st.SignedRootAggregation = true;
    st.RunCaption.clear();
    engine.counts = twentyItemCounts();
    // Topic 1: W04 and W05 above 0.2; topic 2: nothing above 0.2.
    engine.loadings.assign(2, std::vector<double>(20, 0.0));
    // Topic 1 gets 0.01·((3j) mod 11), at most 0.10, and topic 2 gets 0.01·((5j) mod 13) + 0.001,
    // at most 0.121. After the two overrides below, only W04 (1.0) and W05 (0.25) rise above the
    // 0.2 threshold.
    for (int j = 0; j < 20; ++j) {
      engine.loadings[0][size_t(j)] = 0.01 * ((j * 3) % 11);
      engine.loadings[1][size_t(j)] = 0.01 * ((j * 5) % 13) + 0.001;
    }
    engine.loadings[0][3] = 1.0;
    engine.loadings[0][4] = 0.25;
    in.items = twentyItems();
    in.k = 2;
    in.metric = 0;
    in.workFolder = folder;
    in.isNNMF = true;
    in.SegmentBy = 1;
    in.MinWeightSpin = 0.2;
    in.isRandomSeed = false;
    in.SeedValue = QStringLiteral("17");
    in.nbTopicWords = 0;
    in.MinTopicWords = 5;
    in.CoherenceMetrix = 1;
    in.cases = 10, in.paragraphs = 60, in.sentences = 90, in.tokens = 10000;
  }
  QString path(const char* name) const { return QDir(folder).filePath(QString::fromLatin1(name)); }
  // Runs one TopicRun over the fixture input and engine and records every progress label. When
  // stopAt is set, the first label that starts with it raises RunStopRequested, so a test can stop
  // the run at a chosen stage.
  TopicRun::Outcome run() {
    TopicRun r(in, engine);
    r.label = [this](const QString& text) {
      labels << text;
      if (stopAt.size() && text.startsWith(stopAt)) topicRunState().RunStopRequested = true;
    };
    return r.Execute();
  }

  test::ScopedInteraction ui;
  QString folder;
  FakeEngine engine;
  TopicRunInput in;
  QStringList labels;
  QString stopAt;
};

// Mode 0 keeps only words above MinWeightSpin, giving 2 words in total, so it expects no topics.
// Modes 1 and 2 fill each topic up to MinTopicWords. Topic 1's five are W04 1.0, W05 0.25, W08 and
// W19 both 0.10 (tied, kept in item order) and W15 0.09.
TEST_F(TopicRunFixture, TopicWordModesAndEmptiedRows) {
  struct Case {
    int mode, nmin;
    QString keywords1;
    int rows;  // after removing empty keyword rows
    int entries;
  } cases[] = {
      {0, 5, "W04; W05", 1, 2},
      {1, 5, "W04; W05; W08; W19; W15", 2, 10},
      {2, 5, "W04; W05; W08; W19; W15", 2, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    in.nbTopicWords = c.mode;
    in.MinTopicWords = c.nmin;
    const TopicRun::Outcome outcome = run();
    const TopicRunState& st = topicRunState();
    // Only the mode 0 case takes this branch; its rows and keywords fields are not checked.
    if (c.entries < 5) {
      // Fewer than 5 words in all: no topic.
      EXPECT_EQ(outcome, TopicRun::NoTopics);
      EXPECT_TRUE(st.RunStopRequested);
      EXPECT_EQ(ui->texts("message").last(), "No topic has been extracted! Coherence too low!");
      continue;
    }
    ASSERT_EQ(outcome, TopicRun::Finished);
    ASSERT_EQ(st.Grid.rowCount(), c.rows);
    EXPECT_EQ(st.Grid.cell(0, "NO"), "1");
    EXPECT_EQ(st.Grid.cell(0, "KEYWORDS"), c.keywords1);
    EXPECT_EQ(st.TopicWordList.Count(), c.entries);
    // Entries of the topic word list are keyed as the word, a TAB and the topic number.
    EXPECT_EQ(st.TopicWordList.IndexOf("W04\t1") >= 0, true);
    // The stored integer is the loading times 10000: W05's 0.25 becomes 2500.
    EXPECT_EQ(st.TopicWordList.IntObject(st.TopicWordList.IndexOf("W05\t1")), 2500);
  }
}

TEST_F(TopicRunFixture, EmptiedTopicStillCountsForCoherence) {
  // Mode 0 at 0.5: topic 1 keeps 5 words, topic 2 none.
  for (int j : {7, 10, 14, 18}) engine.loadings[0][size_t(j)] = 0.6;
  in.MinWeightSpin = 0.5;
  ASSERT_EQ(run(), TopicRun::Finished);
  const TopicRunState& st = topicRunState();
  ASSERT_EQ(st.Grid.rowCount(), 1);
  EXPECT_EQ(st.Grid.cell(0, "NO"), "1");
  EXPECT_EQ(st.TopWordSlots, 20);  // both topics' top words were scored
}

// Only the coherence step is driven here, not a full run. It reads NMF.OUT through the loading
// table and a co-occurrence matrix written to and read back from the work folder.
TEST_F(TopicRunFixture, CoherenceDiversityAndEntropyAgainstNumpy) {
  // Loadings of topics_expected.py for the entropy.
  TtwArrayOfArrayOfDouble loadings(2, 20);
  for (int t = 1; t <= 2; ++t)
    for (int j = 0; j < 20; ++j) loadings(t - 1, j) = ((j * 3 + t * 5) % 11) / 10.0;
  loadings(0, 0) = 0;
  WriteNmfOut(path("NMF.OUT"), in.items, loadings);
  topicLoadingTable().load(path("NMF.OUT"), false);
  std::vector<QStringList> top(2);
  // Topic 1 takes items 1–10 and topic 2 items 6–15, and the two share five items. That gives 20
  // slots holding 15 distinct words, the values checked below.
  for (int i = 0; i < 10; ++i) top[0] << in.items[i], top[1] << in.items[i + 5];

  struct Case {
    bool signedRoot;
    double U1[3], meanU[3], meanA[3];
  } cases[] = {
      {true,
       {0.00322619, 0.05394058, 0.01446266},
       {0.00216197, 0.05301009, 0.01326147},
       {0.92581599, 0.81361769, 0.63716632}},
      {false,
       {0.01119602, 0.15599529, 0.09106477},
       {0.00852549, 0.15560730, 0.08717186},
       {0.67863431, 0.82849656, 0.68761286}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signedRoot);
    TopicRunState& st = topicRunState();
    // Both aggregation modes are checked with their own expected values, and the entropy must not
    // change between them.
    st.SignedRootAggregation = c.signedRoot;
    st.SegmentCount = 60;
    st.Grid.setRowCount(2);
    in.CoherenceMetrix = 2;
    TopicRun r(in, engine);
    TtwArrayOfArrayOfLongWord occ(20, 20);
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) occ(i, j) = engine.counts[size_t(i)][size_t(j)];
    // The matrix goes through the file format and back before it is handed to the run, so the
    // expected values also cover the file round trip.
    WriteOccurrenceFile(path("Cooccurrence.dat"), occ);
    st.SegmentUnit = st.CoherenceUnit = QStringLiteral("P");
    // Through SelectTopicWords' reading of the matrix file.
    ReadOccurrenceFile(path("Cooccurrence.dat"), 20, occ);
    r.setOccurrencesForTest(occ, 60);
    r.ComputeTopicCoherence(top);
    EXPECT_NEAR(st.CoherenceQ, c.meanU[0], 1e-7);
    EXPECT_NEAR(st.CoherenceNPMI, c.meanU[1], 1e-7);
    EXPECT_NEAR(st.CoherenceR, c.meanU[2], 1e-7);
    EXPECT_NEAR(st.AdjustedQ, c.meanA[0], 1e-6);
    EXPECT_NEAR(st.AdjustedNPMI, c.meanA[1], 1e-6);
    EXPECT_NEAR(st.AdjustedR, c.meanA[2], 1e-6);
    // The grid shows topic 1's R coherence, the third U1 value, with three decimals.
    EXPECT_EQ(st.Grid.cell(0, "COHERENCE"), QString::number(c.U1[2], 'f', 3));
    EXPECT_EQ(st.DistinctTopWords, 15);
    EXPECT_EQ(st.TopWordSlots, 20);
    EXPECT_NEAR(st.WordEntropy, 2.95196181, 1e-6);
  }
}

// The first run must compute the similarity work files. Later runs reuse them until the unit or a
// file's size no longer matches.
TEST_F(TopicRunFixture, FilesCacheAndSecondRunWithoutEngine) {
  in.nbTopicWords = 2;
  ASSERT_EQ(run(), TopicRun::Finished);
  EXPECT_EQ(engine.occurrenceCalls, 1);
  EXPECT_EQ(engine.lastUnit, "P");
  // Each file is a bare 20 × 20 matrix, with 4 bytes per co-occurrence count and 8 bytes per
  // correlation.
  EXPECT_EQ(QFile(path("Cooccurrence.dat")).size(), 20 * 20 * 4);
  EXPECT_EQ(QFile(path("Correlation.dat")).size(), 20 * 20 * 8);
  // With isRandomSeed off, the seed text "17" becomes the run's seed.
  EXPECT_EQ(topicRunState().TopicSeed, 17);

  // NMF.OUT: BOM, names each with a TAB, loadings in the general format.
  const QByteArray out = readBytes(path("NMF.OUT"));
  // The three UTF-8 byte-order-mark bytes come before the TAB-terminated item names.
  ASSERT_TRUE(out.startsWith("\xEF\xBB\xBFW01\tW02\t"));
  // Lines end in CR LF, so splitting on LF leaves a trailing CR on each line.
  const QList<QByteArray> lines = out.mid(3).split('\n');
  EXPECT_TRUE(lines[0].endsWith("W20\t\r"));
  // These are topic 1's loadings for j = 0…5: 0, 0.03, 0.06, the overrides 1 and 0.25, then
  // 0.01·(15 mod 11) = 0.04.
  EXPECT_TRUE(lines[1].startsWith("0\t0.03\t0.06\t1\t0.25\t0.04\t"));
  // NMF.COR: a TAB before each item, 5 decimals.
  const QByteArray cor = readBytes(path("NMF.COR"));
  EXPECT_TRUE(cor.startsWith("\tW01\tW02\t"));
  EXPECT_TRUE(cor.contains("\r\nW01\t1.00000\t"));

  // Another k and another word mode with the same unit: the work files serve.
  in.k = 1;
  engine.loadings.resize(1);
  in.nbTopicWords = 2;
  ASSERT_EQ(run(), TopicRun::Finished);
  // The occurrence count stays at 1 because the cached files were reused. The factorization still
  // runs again for the new k.
  EXPECT_EQ(engine.occurrenceCalls, 1);
  EXPECT_EQ(engine.nnmfCalls, 2);

  // A cached file of the wrong size is recomputed, never read.
  QFile f(path("Correlation.dat"));
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write("x");
  f.close();
  ASSERT_EQ(run(), TopicRun::Finished);
  EXPECT_EQ(engine.occurrenceCalls, 2);

  // The window size is part of the unit: windows and paragraphs share "P".
  in.SegmentBy = 3;
  in.NbWords = 50;
  ASSERT_EQ(run(), TopicRun::Finished);
  EXPECT_EQ(engine.occurrenceCalls, 3);
  EXPECT_EQ(engine.lastUnit, "S");
  EXPECT_EQ(engine.lastWindow, 50);
  EXPECT_EQ(topicRunState().SegmentUnit, "P");
  EXPECT_EQ(topicRunState().SegmentCount, 200);
}

// The stop is raised on the similarity label, yet NMF.OUT exists and exactly one factorization
// ran. NMF.COR was never written.
TEST_F(TopicRunFixture, StopDuringSimilarityStillFactorizesAndLeavesNoTopics) {
  stopAt = QStringLiteral("Computing similarity");
  EXPECT_EQ(run(), TopicRun::Stopped);
  EXPECT_TRUE(QFile::exists(path("NMF.OUT")));
  EXPECT_FALSE(QFile::exists(path("NMF.COR")));
  EXPECT_EQ(engine.nnmfCalls, 1);
  EXPECT_TRUE(topicRunState().RunStopRequested);
}

// In a factor run the NMF engine is never called. FACTORS.OUT adds Eigenvalue and PctVar columns,
// and the grid shows each eigenvalue with two decimals.
TEST_F(TopicRunFixture, FactorRunWritesFactorsAndEigenvalues) {
  in.isNNMF = false;
  in.nbTopicWords = 2;
  ASSERT_EQ(run(), TopicRun::Finished);
  EXPECT_EQ(engine.nnmfCalls, 0);
  const QByteArray out = readBytes(path("FACTORS.OUT"));
  ASSERT_TRUE(out.startsWith("\xEF\xBB\xBFW01\t"));
  EXPECT_TRUE(out.split('\n')[0].endsWith("W20\tEigenvalue\tPctVar\r"));
  const TopicRunState& st = topicRunState();
  ASSERT_EQ(st.Grid.rowCount(), 2);
  bool ok = false;
  EXPECT_GT(st.Grid.cell(0, "EIGENVALUE").toDouble(&ok), 1.0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(st.Grid.cell(0, "EIGENVALUE").split('.').value(1).size(), 2);

  // Stopped before the factor input existed: no factors, no file.
  stopAt = QStringLiteral("Computing similarity");
  // The first run's FACTORS.OUT must not remain after a run stopped at the similarity label.
  topicRunState().PreviousSegmentUnit.clear();
  EXPECT_EQ(run(), TopicRun::Stopped);
  EXPECT_FALSE(QFile::exists(path("FACTORS.OUT")));
}

TEST_F(TopicRunFixture, TopNWordsOfTheResultFile) {
  in.nbTopicWords = 2;
  ASSERT_EQ(run(), TopicRun::Finished);
  // Passing topic 1 gives one line of its top 3 words. Topic 0 gives a line for every topic, each
  // ending in CR LF.
  EXPECT_EQ(GetTopNWords(folder, true, 3, 1), "1) W04, W05, W08\r\n");
  const QString all = GetTopNWords(folder, true, 2, 0);
  EXPECT_TRUE(all.startsWith("1) W04, W05\r\n2) "));
  EXPECT_EQ(all.count("\r\n"), 2);
}

// GeneralNumber keeps at most 15 significant digits and switches to a capital-E exponent only for
// very small values. QuoteKeyword adds quotes only when there is a blank or a quote, and doubles
// any inner quote.
TEST(TopicFiles, NumberFormatsAndQuotedKeywords) {
  EXPECT_EQ(GeneralNumber(0.25), "0.25");
  EXPECT_EQ(GeneralNumber(1), "1");
  EXPECT_EQ(GeneralNumber(0.123456789012345678), "0.123456789012346");
  EXPECT_EQ(GeneralNumber(0.00001), "0.00001");
  EXPECT_EQ(GeneralNumber(1.5e-7), "1.5E-7");
  EXPECT_EQ(FixedNumber(3.14159, 2), "3.14");
  EXPECT_EQ(ReadNumberAnySep("0,5"), 0.5);
  EXPECT_EQ(QuoteKeyword("bank"), "bank");
  EXPECT_EQ(QuoteKeyword("new york"), "\"new york\"");
  EXPECT_EQ(QuoteKeyword("a\"b"), "\"a\"\"b\"");
}

// The table has three topics over two words. Loadings are looked up without regard to case and
// rounded to 4 decimals (0.123456 gives 0.1235). A phrase gives 1, an unknown word 0, and "1, 2 x
// 0" takes the larger of topics 1 and 2, 0.5.
TEST(TopicLoading, MaxLoadingOfWordsAndPhrases) {
  const QString folder = test::freshFolder(QStringLiteral("loading"));
  TtwArrayOfArrayOfDouble l(3, 2);
  l(0, 0) = 0.1, l(1, 0) = 0.5, l(2, 0) = 0.123456;
  WriteNmfOut(QDir(folder).filePath("NMF.OUT"), {"bank", "money"}, l);
  TopicLoadingTable table;
  table.load(QDir(folder).filePath("NMF.OUT"), false);
  EXPECT_EQ(table.maxLoading("new york", " 1 "), 1);
  EXPECT_EQ(table.maxLoading("river", " 1 "), 0);
  EXPECT_EQ(table.maxLoading("BANK", " 3 "), 0.1235);
  EXPECT_EQ(table.maxLoading("bank", "1, 2 x 0"), 0.5);
}

}  // namespace
}  // namespace vx
