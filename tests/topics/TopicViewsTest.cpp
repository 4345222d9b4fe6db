// The plain computations of the topic views: hit lines, cloud words, the topic
// map, the detailed results and the sequence of a model series.
#include <gtest/gtest.h>

#include <QDir>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "services/Folders.h"
#include "topics/Enrichment.h"
#include "topics/TopicFiles.h"
#include "topics/TopicRun.h"
#include "topics/TopicViews.h"

namespace vx {
namespace {

// The hit keyword is marked bold on a yellow background. The other topic keywords get a green
// background.
const QString kItem = "<B><FONT bgColor=\"#FFFF00\">";
const QString kItemEnd = "</FONT></B>";
const QString kKey = "<FONT bgColor=\"#8FFF80\">";
const QString kKeyEnd = "</FONT>";

// Matching ignores case and takes whole words only, so "Yorkshire" stays plain. Stripping the
// marks must give back the original line.
TEST(TopicViews, HitLineMarks) {
  struct Row {
    QString line, keyword;
    QStringList keywords;
    QString expected;
  } rows[] = {
      {"We flew to New York today",
       "NEW YORK",
       {"YORK", "TODAY"},
       "We flew to " + kItem + "New York" + kItemEnd + " " + kKey + "today" + kKeyEnd},
      {"an ox, an OX.",
       "ox",
       {},
       "an " + kItem + "ox" + kItemEnd + ", an " + kItem + "OX" + kItemEnd + "."},
      {"Yorkshire is not York",
       "is",
       {"york"},
       "Yorkshire " + kItem + "is" + kItemEnd + " not " + kKey + "York" + kKeyEnd},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line.toStdString());
    const QString html = HighlightHitLine(r.line, r.keyword, r.keywords);
    EXPECT_EQ(html, r.expected);
    EXPECT_EQ(StripHitMarks(html), r.line);
  }
}

class TopicFilesTest : public ::testing::Test {
 protected:
  // Each test writes into its own work folder, set as the program's work folder, and the run is
  // marked as NMF.
  void SetUp() override {
    work = test::freshFolder("topicviews");
    programFolders().WorkFolder = work + "/";
    topicRunState().IsNmfRun = true;
  }
  QString file(const QString& name) { return QDir(work).filePath(name); }
  void write(const QString& name, const QString& text) { WriteUtf8BomFile(file(name), text); }
  QString work;
  test::ScopedInteraction ui;
};

TEST_F(TopicFilesTest, CloudOfAMergedTopicListsBoth) {
  QStringList words;
  TtwArrayOfArrayOfDouble l(8, 70);
  for (int j = 0; j < 70; ++j) {
    words << QString("W%1").arg(j, 2, 10, QChar('0'));
    // Topic 3 covers W00–W59 at 0.9 − j/100, and topic 7 covers W10–W69 at 0.5. Cloud scores are
    // loadings times 10000, so 0.9 becomes 9000 and 0.5 becomes 5000. Topic 1 is all zeros and
    // gives an empty cloud.
    l(2, j) = j < 60 ? 0.9 - j / 100.0 : 0;  // topic 3: 60 words
    l(6, j) = j >= 10 ? 0.5 : 0;             // topic 7: 60 words
  }
  WriteNmfOut(file("NMF.OUT"), words, l);
  LoadTopicVectors();
  const ScoredList cloud = TopicCloudItems("3 7");
  ASSERT_EQ(cloud.size(), 100);
  EXPECT_EQ(cloud[0], (ScoredItem{"W00", 9000}));
  EXPECT_EQ(cloud[50], (ScoredItem{"W10", 5000}));
  EXPECT_EQ(TopicCloudItems("1").size(), 0);
}

TEST_F(TopicFilesTest, MapExponentLimitsRotationAndBubbles) {
  struct Row {
    double strongest, exponent;
  } rows[] = {{0.65, 0.6}, {0.7, 0.6}, {0.7000001, 1}, {0.25, 0.2}, {0.2, 0.15}, {0, 0.15}};
  // The exponent is 0.6 up to and including 0.7 and 1 just above it. It is 0.2 at 0.25, and 0.15
  // at 0.2 and at 0.
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(MapExponent(r.strongest), r.exponent) << r.strongest;
  // Below 200 topics the map gets 500 iterations at tolerance 1e-6. From 200 topics it gets 250
  // iterations at 1e-4.
  EXPECT_EQ(TopicMdsLimits(199).iterations, 500);
  EXPECT_DOUBLE_EQ(TopicMdsLimits(199).tolerance, 0.000001);
  EXPECT_EQ(TopicMdsLimits(200).iterations, 250);
  EXPECT_DOUBLE_EQ(TopicMdsLimits(200).tolerance, 0.0001);
  const auto [x, y] = RotatePoint(3, -2, 180);
  EXPECT_NEAR(x, -3, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);

  const QString stats =
      "NO\tCOHERENCE\tEIGENVALUE\tEST. FREQ\tEST. CASES\r\n1\t0.5\t\t40\t4\r\n2\t0.2\t\t10\t2\r\n";
  // Statistics are numbered from 1 in column order, so 4 is EST. FREQ with values 40 and 10. Topic
  // 1 gets 3 and topic 2 gets 0.75, a ratio of 4. A topic not in the table gets 0, and the empty
  // EIGENVALUE column gives both topics one size.
  EXPECT_DOUBLE_EQ(BubbleSize(stats, 4, 2), 0.75);
  EXPECT_DOUBLE_EQ(BubbleSize(stats, 4, 1), 3);
  EXPECT_DOUBLE_EQ(BubbleSize(stats, 4, 9), 0);
  EXPECT_DOUBLE_EQ(BubbleSize(stats, 3, 1), BubbleSize(stats, 3, 2));  // all 0: one size
  const auto items = BubbleStatistics(stats, true);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1], (std::pair<QString, int>{"EST. FREQ", 4}));  // the second-to-last
  // Passing true leaves one statistic out, giving 3 against 4.
  EXPECT_EQ(BubbleStatistics(stats, false).size(), 4u);
}

TEST_F(TopicFilesTest, LinksAndClosestTopics) {
  // Five topics: ten pairs, r(i, j) = (i + j) / 10 - 0.35 for i < j (1-based).
  QString text;
  for (int k = 1; k <= 5; ++k) text += QString("\tT%1").arg(k);
  text += "\r\n";
  // The only negative pair is (1, 2) at −0.05, and the strongest is (4, 5) at 0.55.
  for (int i = 1; i <= 5; ++i) {
    text += QString("T%1").arg(i);
    for (int j = 1; j <= 5; ++j)
      text += "\t" + FixedNumber(i == j ? 1.0 : (i + j) / 10.0 - 0.35, 4);
    text += "\r\n";
  }
  write("topics.cor", text);
  // The name file renames topic 2. Topic 9 is out of range and "x" is not a number, so both are
  // ignored.
  write("topics.name", "2\tSecond\r\n9\tNone\r\nx\ty\r\n");
  const TopicCorrelations c = LoadTopicCorrelations(file("topics.cor"), file("topics.name"));
  EXPECT_EQ(c.names, QStringList({"T1", "Second", "T3", "T4", "T5"}));
  int positive = 0;
  EXPECT_NEAR(StrongestCorrelation(c, &positive), 0.55, 1e-6);
  const std::vector<TopicLink> links = TopicLinkList(c);
  EXPECT_EQ(int(links.size()), positive);
  ASSERT_EQ(links.size(), 9u);  // all but (1, 2) at -0.05
  // Link indices count from 0, so (3, 4) is the strongest pair T4–T5.
  EXPECT_EQ(links[0].i, 3);
  EXPECT_EQ(links[0].j, 4);
  EXPECT_EQ(LinksDrawn(0, 8), 1);
  EXPECT_EQ(LinksDrawn(50, 12), 12);
  EXPECT_EQ(LinksDrawn(50, 0), 0);

  // The topic here counts from 1. Topic 1's positive partners are T5 at 0.25, T4 at 0.15 and T3 at
  // 0.05. Passing true adds T2 ("Second") at −0.05 last, and −1 gives nothing.
  const auto positiveRows = ClosestTopics(c, 1, false);
  ASSERT_EQ(positiveRows.size(), 3u);
  EXPECT_EQ(positiveRows[0].number, 5);
  EXPECT_EQ(positiveRows[0].correlation, "0.250");
  const auto allRows = ClosestTopics(c, 1, true);
  ASSERT_EQ(allRows.size(), 4u);
  EXPECT_EQ(allRows.back().name, "Second");
  EXPECT_EQ(allRows.back().correlation, "-0.050");
  EXPECT_TRUE(ClosestTopics(c, -1, true).empty());

  const auto map = ComputeTopicMap(c);
  EXPECT_EQ(map.size(), 5u);
}

TEST_F(TopicFilesTest, ResultsBandsSummaryAndTopWords) {
  // The key is 10000 times the 1-based strongest topic plus 1000 times one minus its weight. For
  // example, 0.8 in topic 3 gives 30000 + 200.
  EXPECT_EQ(BandKey({0.1, 0.2, 0.8}), 30200);
  EXPECT_EQ(BandKey({0.1, 0.2, 0.5}), 30500);
  EXPECT_EQ(BandKey({0.4, 0.4}), 10600);  // equal weights: the first topic
  EXPECT_EQ(MaxTopWords(12), 12);
  EXPECT_EQ(MaxTopWords(1000), 30);

  // Columns are words B, A, C and D, then the eigenvalue and the variance share; the two rows are
  // the topics.
  write(
      "FACTORS.OUT",
      "B\tA\tC\tD\t\t\r\n0.1\t0.9\t0.3\t0.2\t2.5\t0.125\r\n0.6\t0.2\t0.8\t0.6\t1.5\t0.075\r\n\r\n");
  const TopicResults r = LoadTopicResults(file("FACTORS.OUT"), true);
  EXPECT_EQ(r.topics, 2);
  // Words are sorted by key. A = 10100 and C = 20200, while B and D tie at 20400 and keep file
  // order.
  EXPECT_EQ(r.words, QStringList({"A", "C", "B", "D"}));
  EXPECT_EQ(r.keys, std::vector<int>({10100, 20200, 20400, 20400}));
  ASSERT_EQ(r.summary.size(), 2u);
  EXPECT_EQ(r.summary[0], QStringList({"1", "2.5", "12.50%", "12.50%"}));
  // The last column is the cumulative share: 7.50% + 12.50% = 20.00%.
  EXPECT_EQ(r.summary[1], QStringList({"2", "1.5", "7.50%", "20.00%"}));
  const auto rows = TopWordRows(r, 2, true);
  // Topic 2's top two are C 0.8 and B 0.6, so B wins its tie with D. Plain text lower-cases each
  // word and follows it with a blank.
  EXPECT_EQ(rows[1], QStringList({"Topic 2", "C (0.8000)", "B (0.6000)"}));
  EXPECT_EQ(TopWordsPlainText(TopWordRows(r, 2, false)), "a c \r\nc b \r\n");
}

TEST(TopicViews, HeatColours) {
  const std::vector<std::vector<double>> table = {{1, -0.5, 0.25}, {-0.5, 1, -9}, {0.25, -9, 1}};
  // The maximum is 0.5, taken over values other than 1 and −9. Those values, like 0, get no
  // colour.
  const double m = HeatMaximum(table);
  EXPECT_DOUBLE_EQ(m, 0.5);
  EXPECT_FALSE(HeatColor(1, m).isValid());
  EXPECT_FALSE(HeatColor(0, m).isValid());
  EXPECT_FALSE(HeatColor(-9, m).isValid());
  EXPECT_EQ(HeatColor(-0.5, m), QColor(255, 0, 0));
  EXPECT_EQ(HeatColor(0.25, m), QColor(127, 255, 127));  // round(127.5) to even 128
}

TEST(TopicViews, SeriesSequenceAndStatistics) {
  // Steps run from 5 by 5 and end with 12 even when it is not on a step. Equal ends give a single
  // value.
  EXPECT_EQ(SeriesSequence(5, 12, 5), std::vector<int>({5, 10, 12}));
  EXPECT_EQ(SeriesSequence(5, 50, 5).size(), 10u);
  EXPECT_EQ(SeriesSequence(7, 7, 5), std::vector<int>({7}));
  // Replications are used only when both flags are true.
  EXPECT_EQ(SeriesReplications(true, true, 3), 3);
  EXPECT_EQ(SeriesReplications(true, false, 3), 1);
  EXPECT_EQ(SeriesReplications(false, true, 3), 1);
  EXPECT_EQ(SeriesStatisticsHeader(true),
            "NbTopics\tRun\tSeed\tCoh R\tCoh Q\tCoh NPMI\tDiffwords\tRatio R\tRatio Q\tRatio NPMI");
  EXPECT_EQ(SeriesStatisticsHeader(false),
            "NbTopics\tRun\tCoh R\tCoh Q\tCoh NPMI\tDiffwords\tRatio R\tRatio Q\tRatio NPMI");
  TopicRunState& st = topicRunState();
  st.CoherenceR = 0.5, st.CoherenceQ = 0.25, st.CoherenceNPMI = 0.125;
  st.AdjustedR = 1.5, st.AdjustedQ = 2, st.AdjustedNPMI = 3;
  st.DistinctTopWords = 3, st.TopWordSlots = 4;
  // Coherences are shown with 3 decimals. The distinct-word ratio is 3/4 = 0.75 with 2 decimals.
  // Passing false leaves every statistic field empty.
  EXPECT_EQ(SeriesStatisticsLine(5, 2, true, "42", true),
            "5\t2\t42\t0.500\t0.250\t0.125\t0.75\t1.500\t2.000\t3.000");
  EXPECT_EQ(SeriesStatisticsLine(5, 1, false, "", false), "5\t1\t\t\t\t\t\t\t");
  const QString first = NextSeriesBatchName();
  // Each call raises the number after '#' by one.
  const int n = first.section('#', 1).toInt();
  EXPECT_EQ(NextSeriesBatchName(), "Topic modeling batch #" + QString::number(n + 1));
}

}  // namespace
}  // namespace vx
