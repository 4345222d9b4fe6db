// The co-occurrence window without widgets: allowed modes, option changes and the
// run behind the pages, the matrices read back, the selection, the cluster
// dictionary, the case-cluster records and the statistics tables.
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "cooccurrence/Coefficients.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/StatisticsTables.h"
#include "cooccurrence/WorkFiles.h"
#include "engine/TW_Common_Interface.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

constexpr QChar kWindowUnit(31);

// The rows sit on each side of 7000 items and 7000 cases: 7001 items turn word mode off and force
// case mode, while a single case forbids case mode and forces word mode; the topic page is
// expected only in the first and fourth rows.
TEST(DendrogramWindow, AllowedModes) {
  const struct {
    int items, cases;
    bool word, caseMode, forceCase, forceWord, topics;
  } rows[] = {
      {7000, 10, true, true, false, false, true}, {7001, 10, false, true, true, false, false},
      {10, 1, true, false, false, true, false},   {16, 7000, true, true, false, false, true},
      {1, 7001, false, false, true, true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.items << " items, " << r.cases << " cases");
    const AllowedModes m = DecideAllowedModes(r.items, r.cases);
    EXPECT_EQ(m.wordMode, r.word);
    EXPECT_EQ(m.caseMode, r.caseMode);
    EXPECT_EQ(m.forceCaseMode, r.forceCase);
    EXPECT_EQ(m.forceWordMode, r.forceWord);
    EXPECT_EQ(m.topicPage, r.topics);
  }
}

// The five-document corpus of EngineCorpusTest: items A, B, C.
class WindowRun : public ::testing::Test {
 protected:
  // Fills the engine with the five documents and registers the three included items with their
  // frequency in value column 1 and their case count in value column 2. It then resets the window,
  // results and hooks so that every test starts from an unread matrix. runWork runs the work at
  // once with a default WorkControl and counts each call, so tests can tell a recomputation from a
  // reuse.
  void SetUp() override {
    twCommon_ContentAnalysis_Clear(0);
    twCommon_ContentAnalysis_DictionaryCustom("A\tAPPLE\t1\r\nB\tBANANA\t1\r\nC\tCHERRY\t1\r\n", 0);
    twCommon_ContentAnalysis_BeginUpdate(0);
    twCommon_ContentAnalysis_ProcessTextString("Apple banana. Cherry.\nApple.", 1, 1, 0, 0);
    twCommon_ContentAnalysis_ProcessTextString("Banana cherry.", 1, 2, 0, 0);
    twCommon_ContentAnalysis_ProcessTextString("Apple. Apple cherry.", 2, 1, 0, 0);
    twCommon_ContentAnalysis_ProcessTextString("Banana.", 3, 1, 0, 0);
    twCommon_ContentAnalysis_ProcessTextString("Cherry apple banana.", 4, 1, 0, 0);
    twCommon_ContentAnalysis_EndUpdate(0);
    RunState& run = runState();
    run.IncludedItems.ClearWithItems();
    const struct {
      const char* item;
      double frequency, cases;
    } items[] = {{"A", 5, 3}, {"B", 4, 3}, {"C", 4, 3}};
    for (const auto& it : items) {
      const int k = run.IncludedItems.Add(it.item);
      run.IncludedItems.SetValue(k, 1, it.frequency);
      run.IncludedItems.SetValue(k, 2, it.cases);
    }
    run.ProcessedCaseCount = 4;
    run.Counters.Sentences = 8;
    run.Counters.Paragraphs = 6;
    programState().ChosenTextVariables = {"TEXT1", "TEXT2"};
    folder = test::freshFolder("window");
    programFolders().WorkFolder = folder + "/";
    runHooks().pause = [](int) { QThread::msleep(1); };
    dendrogramWindow() = DendrogramWindowState{};
    cooccurrenceResults() = CooccurrenceResults{};
    dendrogramHooks() = DendrogramHooks{};
    dendrogramHooks().runWork = [this](const std::function<void(const WorkControl&)>& work) {
      ++computations;
      work(WorkControl{});
    };
    dendrogramWindow().options.occurrence = kSameSentence;
    dendrogramWindow().options.coefficientCode = kJaccard;
  }
  // Clears the engine and every global that SetUp touched, so later tests in the binary see no
  // corpus, items or hooks.
  void TearDown() override {
    twCommon_ContentAnalysis_Clear(0);
    runState().IncludedItems.ClearWithItems();
    runState().ProcessedCaseCount = 0;
    runHooks() = RunHooks{};
    dendrogramHooks() = DendrogramHooks{};
    dendrogramWindow() = DendrogramWindowState{};
    cooccurrenceResults() = CooccurrenceResults{};
  }
  QString folder;
  int computations = 0;
  test::ScopedInteraction script;
};

// The first page computes the matrix and the second reuses it. Each of the seven option setters
// must clear MatrixComputed and the four page flags, and the next page must then compute exactly
// once more; after change k the total is k + 2.
TEST_F(WindowRun, OptionChangesRecomputeOnceAtTheNextPage) {
  DendrogramWindowState& w = dendrogramWindow();
  using R = DendrogramWindowState::PageRun;
  EXPECT_EQ(w.prepareResultPage(DendroTree), R::Shown);
  EXPECT_EQ(computations, 1);
  EXPECT_TRUE(w.matrixRead);
  EXPECT_EQ(w.ItemNames, (QStringList{"A", "B", "C"}));
  EXPECT_EQ(w.prepareResultPage(DendroStatistics), R::Shown);
  EXPECT_EQ(computations, 1);  // the second page reuses the matrix

  const std::vector<std::function<void()>> changes = {
      [&] { w.setCoefficientPosition(1); }, [&] { w.setOccurrence(kSameParagraph); },
      [&] { w.setWindowSize(7); },          [&] { w.setWindowLimit(2); },
      [&] { w.setSecondOrder(true); },      [&] { w.setProbabilistic(true); },
      [&] { w.setCaseMode(false); },
  };
  for (std::size_t k = 0; k < changes.size(); ++k) {
    SCOPED_TRACE(k);
    w.tablesFilled = w.map2DReady = w.map3DReady = w.contrastDone = true;
    changes[k]();
    EXPECT_FALSE(cooccurrenceResults().MatrixComputed);
    EXPECT_FALSE(w.tablesFilled || w.map2DReady || w.map3DReady || w.contrastDone);
    EXPECT_EQ(w.prepareResultPage(DendroTree), R::Shown);
    EXPECT_EQ(computations, int(k) + 2);
  }
  // The coefficient position 1 set by the first change is reported as code 2.
  EXPECT_EQ(CoefficientCode(), 2);

  // invalidate forces a new run, but a page is refused while a run is marked as going; with no
  // processed case the page reports NoCase instead.
  w.running = true;
  w.invalidate();
  EXPECT_EQ(w.prepareResultPage(DendroTree), R::Refused);
  w.running = false;
  runState().ProcessedCaseCount = 0;
  EXPECT_EQ(w.prepareResultPage(DendroTree), R::NoCase);
}

// When the removal hook takes out every included item, nothing is left to compute, so the page
// ends as Empty with a message and runWork is never called.
TEST_F(WindowRun, EmptyListAndStop) {
  DendrogramWindowState& w = dendrogramWindow();
  dendrogramHooks().temporarilyRemovedItems = [] { return QStringList{"A", "B", "C"}; };
  EXPECT_EQ(w.prepareResultPage(DendroTree), DendrogramWindowState::PageRun::Empty);
  EXPECT_EQ(script->texts("message"), QStringList{"Matrix is empty."});
  EXPECT_EQ(computations, 0);
}

TEST_F(WindowRun, StoppedComputationLeavesNoMatrix) {
  // A WorkControl whose stop always answers true ends the work at its first check.
  dendrogramHooks().runWork = [](const std::function<void(const WorkControl&)>& work) {
    WorkControl stop;
    stop.stop = [] { return true; };
    work(stop);
  };
  EXPECT_EQ(dendrogramWindow().prepareResultPage(DendroTree),
            DendrogramWindowState::PageRun::Stopped);
  // A stopped run must leave neither the computed flag nor the kDataClu file in the work folder.
  EXPECT_FALSE(cooccurrenceResults().MatrixComputed);
  EXPECT_FALSE(QFile::exists(folder + "/" + kDataClu));
}

TEST_F(WindowRun, SelectionOfAClickAndClustersAtTheCut) {
  DendrogramWindowState& w = dendrogramWindow();
  ASSERT_EQ(w.prepareResultPage(DendroTree), DendrogramWindowState::PageRun::Shown);
  // Sentences: A 5, B 4, C 4; AB 2, AC 2, BC 2 -> B and C (2/6) join first.
  EXPECT_EQ(cooccurrenceResults().mergeList.first(), "B\tC\t0.3333");
  // With two clusters, ItemCluster is indexed from 1: A goes alone to cluster 1, and B and C go
  // together to cluster 2. Clicking either B or C selects the whole cluster, each name enclosed by
  // the separator character.
  w.clusterCount = 2;
  w.computeItemClusters();
  EXPECT_EQ(w.ItemCluster, (std::vector<int>{0, 1, 2, 2}));
  EXPECT_EQ(w.selectionForLeaf("C"), QString(kWindowUnit) + "B" + kWindowUnit + "C" + kWindowUnit);
  EXPECT_EQ(w.selectionForLeaf("A"), QString(kWindowUnit) + "A" + kWindowUnit);
  EXPECT_EQ(w.selectionForLeaf("2 SINGLE WORD CLUSTERS REMOVED"), QString());
  w.selection = w.selectionForLeaf("B");
  EXPECT_EQ(w.selectedNames(), (QStringList{"B", "C"}));
  // Only two clusters have items while single-item clusters are removed; counting A's own cluster
  // raises the maximum to 3.
  EXPECT_EQ(w.maximumClusterCount(), 2);
  w.removeSingleClusters = false;
  EXPECT_EQ(w.maximumClusterCount(), 3);
}

// Pair tables written by a word run with the given similarities of A-B, A-C, B-C.
void writeFixture(const QString& folder, float ab, float ac, float bc) {
  // Writes the three work files that ReadMatrix expects: the item count followed by the names, a
  // pair table of 3 x 3 + 1 slots addressed through PairIndex from 1 with 1 on the diagonal, and
  // the names followed by merge lines.
  WriteUtf8LinesFile(folder + "/CROSSDAT.1", {"3", "A", "B", "C"});
  TCrossArray t(10);
  const auto set = [&](int i, int j, float v) {
    t[PairIndex(i, j, 3)].Value = v;
    t[PairIndex(j, i, 3)].Value = v;
  };
  for (int i = 1; i <= 3; ++i) set(i, i, 1);
  set(1, 2, ab);
  set(1, 3, ac);
  set(2, 3, bc);
  WriteCrossArray(folder + "/CROSSDAT.2", t);
  WriteUtf8LinesFile(folder + "/DATA.CLU", {"3", "A", "B", "C", "1 2", "1 3"});
}

TEST(DendrogramMatrices, OneDissimilarityRuleForFullAndReduced) {
  const QString folder = test::freshFolder("matrices");
  const struct {
    float ab, ac, bc;
    double smax;
  } rows[] = {{0.5f, 0.25f, 0.0f, 1.0},    // Jaccard: D = 1 - s
              {2.5f, -0.5f, 0.75f, 2.5}};  // PMI: above 1 and below 0
  for (const auto& r : rows) {
    SCOPED_TRACE(r.smax);
    writeFixture(folder, r.ab, r.ac, r.bc);
    DendrogramWindowState w;
    w.ReadMatrix(folder);
    const double m = r.smax - std::min({double(r.ab), double(r.ac), double(r.bc)});
    EXPECT_DOUBLE_EQ(w.DissimilarityMatrix.at(1, 2), r.smax - r.ab + m / 10);
    EXPECT_DOUBLE_EQ(w.DissimilarityMatrix.at(3, 1), r.smax - r.ac + m / 10);
    EXPECT_DOUBLE_EQ(w.SimilarityMatrix.at(2, 3), r.bc);
    EXPECT_EQ(w.DissimilarityMatrix.at(2, 2), 0.0);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        if (i != j) EXPECT_GT(w.DissimilarityMatrix.at(i, j), 0.0);
    EXPECT_EQ(w.ItemNamesAndMerges, (QStringList{"A", "B", "C", "1 2", "1 3"}));

    // Reduced to A and C: the same rule on the kept pair.
    w.ReadReducedMatrix(folder, {"2", "C", "A"});
    EXPECT_EQ(w.ItemNames, (QStringList{"A", "C"}));
    const double smax2 = std::max(1.0, double(r.ac));
    const double d = smax2 - r.ac;
    EXPECT_DOUBLE_EQ(w.DissimilarityMatrix.at(1, 2), d + d / 10);
  }
  // A name file listing four items against a three-item table must make ReadMatrix throw.
  WriteUtf8LinesFile(folder + "/CROSSDAT.1", {"4", "A", "B", "C", "D"});
  DendrogramWindowState w;
  EXPECT_THROW(w.ReadMatrix(folder), WorkFileError);
}

TEST(DendrogramClusters, DictionaryLinesAndMinimum) {
  ClusterDictionaryInput in;
  in.itemNames = {"FAMILY", "aunt", "MONEY", "rich", "walk"};
  in.itemCluster = {1, 1, 2, 2, 3};
  in.clusterCount = 3;
  in.minItems = 2;
  in.isCategory = [](const QString& s) { return s == s.toUpper(); };
  in.categoryWords = [](const QString& c) {
    return c == "FAMILY" ? std::vector<std::pair<QString, double>>{{"MOTHER", 12.5}, {"SISTER", 3}}
                         : std::vector<std::pair<QString, double>>{};
  };
  in.clusterName = [](const QStringList& m) { return m.join("; "); };
  test::ScopedInteraction script;
  // Each cluster with at least minItems members gets a name line. A category member lists its
  // words indented once more, with MOTHER's 12.5 shown as 12, and a plain word shows a count of 1.
  // The single-member cluster of walk appears only once minItems is 1.
  EXPECT_EQ(BuildClusterCategories(in),
            (QStringList{"FAMILY; aunt", "\tFAMILY", "\t\tMOTHER (12)", "\t\tSISTER (3)",
                         "\taunt (1)", "MONEY; rich", "\tMONEY", "\trich (1)"}));
  in.minItems = 1;
  EXPECT_EQ(BuildClusterCategories(in).mid(8), (QStringList{"walk", "\twalk (1)"}));
  // The cluster sizes are 2, 2 and 1, so at least 1, 2 and 3 items give 3, 2 and 0 clusters.
  EXPECT_EQ(ClustersWithAtLeast(in.itemCluster, 3, 1), 3);
  EXPECT_EQ(ClustersWithAtLeast(in.itemCluster, 3, 2), 2);
  EXPECT_EQ(ClustersWithAtLeast(in.itemCluster, 3, 3), 0);
}

TEST(DendrogramClusters, CaseClustersGoToTheClusteredRecords) {
  // Cases 3, 8 and 12 passed the filter; item k is the k-th clustered case.
  const std::vector<std::pair<QString, int>> labels = {
      {"Case #3 #3", 3}, {"Case #8 #8", 8}, {"Case #12 #12", 12}};
  // The cluster vector is indexed from 1: entry k is paired with the record number of the k-th
  // label, giving records 3, 8 and 12 clusters 2, 1 and 2.
  EXPECT_EQ(CaseClusterAssignments(labels, {0, 2, 1, 2}),
            (std::vector<std::pair<int, int>>{{3, 2}, {8, 1}, {12, 2}}));
  const int units[] = {0, 0, 1, 2, 2};
  for (int unit = 0; unit < 5; ++unit) EXPECT_EQ(RetrievalUnit(unit), units[unit]);
}

TEST(StatisticsTables, TrianglesDecimalsAndNodeNames) {
  auto table = std::make_shared<TCrossArray>(10);
  (*table)[PairIndex(1, 2, 3)] = {4, 0.123456f};
  (*table)[PairIndex(2, 1, 3)] = {4, 0.123456f};
  (*table)[PairIndex(2, 2, 3)] = {7, 1.0f};
  // Both models share one table of 3 x 3 + 1 slots in which only A-B and the B diagonal are set.
  PairGridModel counts(PairGridModel::Counts), similarities(PairGridModel::Similarities);
  counts.setTable(table, {"A", "B", "C"});
  similarities.setTable(table, {"A", "B", "C"});
  const auto cell = [](const PairGridModel& m, int r, int c) {
    return m.data(m.index(r, c), Qt::DisplayRole).toString();
  };
  EXPECT_EQ(cell(counts, 1, 0), "4");
  // Without the full-matrix flag only the lower triangle and the diagonal are shown; the default
  // shows three decimals.
  EXPECT_EQ(cell(counts, 0, 1), "");  // upper triangle only with the full matrix
  EXPECT_EQ(cell(counts, 1, 1), "7");
  EXPECT_EQ(cell(similarities, 1, 1), "1.000");
  counts.setFullMatrix(true);
  EXPECT_EQ(cell(counts, 0, 1), "4");
  const char* expected[] = {"0.1", "0.12", "0.123", "0.1235", "0.12346", "0.123456"};
  for (int places = 1; places <= 6; ++places) {
    similarities.setDecimals(places);
    EXPECT_EQ(cell(similarities, 1, 0), expected[places - 1]);
  }
  // Places above 6 are held at 6.
  similarities.setDecimals(9);
  EXPECT_EQ(similarities.decimals(), 6);
  EXPECT_EQ(counts.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "C");

  const QStringList merges = {"B\tC\t0.9000", "D\tE\t0.8000", "A\tB\t0.5000", "A\tD\t0.2000"};
  EXPECT_EQ(NodeName(merges, "B", 1), " B");
  EXPECT_EQ(NodeName(merges, "B", 3), "Node 1");
  EXPECT_EQ(NodeName(merges, "A", 4), "Node 3");
  EXPECT_EQ(NodeName(merges, "D", 4), "Node 2");
  AgglomerationModel agglomeration;
  agglomeration.setMergeLines(merges);
  ASSERT_EQ(agglomeration.rowCount(), 4);
  const auto row = [&](int r) {
    QStringList cells;
    for (int c = 0; c < 4; ++c) cells << agglomeration.index(r, c).data().toString();
    return cells;
  };
  // The fourth row joins the nodes that A and D belong to before that line and shows its
  // similarity as written in the merge line.
  EXPECT_EQ(row(3), (QStringList{"4", "Node 3", "Node 2", "0.2000"}));
  EXPECT_EQ(agglomeration.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Similarity");
}

}  // namespace
}  // namespace vx
