// Topic enrichment: clustering of square matrices against SciPy, phrases added to
// the keywords, names, correlations and order, misspellings with a fake speller
// and the suggestion tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "frequencies/ExtractionSettings.h"
#include "services/Folders.h"
#include "topics/CoocMatrix.h"
#include "topics/Enrichment.h"
#include "topics/Suggestions.h"
#include "topics/TopicFiles.h"
#include "topics/TopicModeling.h"
#include "topics/TopicRun.h"

namespace vx {
namespace {

// ---- Clustering ----------------------------------------------------------------------

TCoocMatrix matrixOf(int n, const std::vector<float>& upper) {
  // The n×n matrix is filled symmetrically from the upper triangle, row by row. For n = 3 that is
  // (1,2), (1,3), (2,3) in 1-based terms, and the diagonal keeps whatever the constructor set.
  TCoocMatrix m(n);
  size_t k = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      m.Data[size_t(i)][size_t(j)] = m.Data[size_t(j)][size_t(i)] = upper[k++];
    }
  return m;
}

// Each of the Count - 1 merge steps is read from the two rows of Clusters.Merges. For 0 or 1 items
// the loop never runs and the list stays empty.
std::vector<std::pair<int, int>> mergesOf(const TCoocMatrix& m) {
  std::vector<std::pair<int, int>> merges;
  for (int s = 0; s + 1 < m.Count; ++s)
    merges.emplace_back(m.Clusters.Merges[0][size_t(s)], m.Clusters.Merges[1][size_t(s)]);
  return merges;
}

// Cluster(true) reads the values as similarities and joins the largest first. Cluster(false) reads
// them as distances and joins the smallest first. Items are 1-based, and the merged cluster goes
// on under its smaller label: in "(1, 3) largest", 0.9 joins 1 and 3 first, then cluster 1 joins
// 2, giving the order 1, 3, 2. With all values equal, (2, 3) goes first.
TEST(CoocMatrix, SmallCasesMergesAndLeafOrder) {
  using Merges = std::vector<std::pair<int, int>>;
  struct Row {
    const char* name;
    int n;
    std::vector<float> upper;  // (1,2), (1,3), (2,3)
    bool similarity;
    Merges merges;
    std::vector<std::int32_t> order;
  } rows[] = {
      {"two items", 2, {0.4f}, true, {{1, 2}}, {1, 2}},
      {"(1, 3) largest", 3, {0.2f, 0.9f, 0.3f}, true, {{1, 3}, {1, 2}}, {1, 3, 2}},
      {"all equal", 3, {0.5f, 0.5f, 0.5f}, true, {{2, 3}, {1, 2}}, {1, 2, 3}},
      {"(1, 3) smallest distance", 3, {0.8f, 0.1f, 0.7f}, false, {{1, 3}, {1, 2}}, {1, 3, 2}},
      {"one item", 1, {}, true, {}, {1}},
      {"no item", 0, {}, true, {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TCoocMatrix m = matrixOf(r.n, r.upper);
    m.Cluster(r.similarity);
    EXPECT_EQ(mergesOf(m), r.merges);
    EXPECT_EQ(m.Clusters.Order, r.order);
  }
  TCoocMatrix two = matrixOf(2, {0.4f});
  two.Cluster(true);
  // Levels[0] is the one merge height, 0.4. The entry after the last merge stays 0.
  EXPECT_FLOAT_EQ(two.Clusters.Levels[0], 0.4f);
  EXPECT_EQ(two.Clusters.Levels[1], 0.f);
}

// Average-linkage heights must match the SciPy values to within 2e-6. In the first row, 0.056 is
// the smallest distance, the pair (1, 2).
TEST(CoocMatrix, AverageLinkageHeightsEqualScipy) {
  // cluster_expected.py: scipy.cluster.hierarchy.linkage(squareform(d), 'average').
  struct Row {
    int n;
    std::vector<float> upper;
    std::vector<double> heights;
  } rows[] = {
      {5,
       {0.056f, 0.336f, 0.820f, 0.427f, 0.316f, 0.831f, 0.236f, 0.240f, 0.418f, 0.247f},
       {0.056000, 0.240000, 0.331500, 0.494667}},
      {8,
       {0.257f, 0.895f, 0.822f, 0.558f, 0.536f, 0.796f, 0.462f, 0.434f, 0.829f, 0.488f,
        0.691f, 0.298f, 0.160f, 0.353f, 0.113f, 0.917f, 0.504f, 0.254f, 0.389f, 0.635f,
        0.743f, 0.460f, 0.140f, 0.450f, 0.299f, 0.195f, 0.200f, 0.776f},
       {0.113000, 0.160000, 0.195000, 0.359500, 0.371000, 0.549500, 0.561867}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.n);
    TCoocMatrix d = matrixOf(r.n, r.upper);
    d.Cluster(false);
    // The same pairs as similarities (1 - d) merge in the same steps at 1 - height.
    std::vector<float> flipped;
    for (float v : r.upper) flipped.push_back(1.f - v);
    TCoocMatrix s = matrixOf(r.n, flipped);
    s.Cluster(true);
    for (size_t k = 0; k < r.heights.size(); ++k) {
      EXPECT_NEAR(d.Clusters.Levels[k], r.heights[k], 2e-6) << k;
      EXPECT_NEAR(s.Clusters.Levels[k], 1 - r.heights[k], 2e-6) << k;
    }
    // Flipping the values to similarities changes neither the pairs nor the order in which they
    // merge.
    EXPECT_EQ(mergesOf(d), mergesOf(s));
    // Every cluster formed is one block of the leaf order.
    std::vector<std::vector<int>> members(size_t(r.n) + 1);
    for (int i = 1; i <= r.n; ++i) members[size_t(i)] = {i};
    for (auto [a, b] : mergesOf(d)) {
      auto& joined = members[size_t(a)];
      joined.insert(joined.end(), members[size_t(b)].begin(), members[size_t(b)].end());
      std::vector<int> positions;
      for (int item : joined)
        positions.push_back(int(std::find(d.Clusters.Order.begin(), d.Clusters.Order.end(), item) -
                                d.Clusters.Order.begin()));
      std::sort(positions.begin(), positions.end());
      EXPECT_EQ(positions.back() - positions.front() + 1, int(positions.size()));
    }
  }
}

// ---- Enrichment ----------------------------------------------------------------------

class Enrichment : public ::testing::Test {
 protected:
  // The topic state lives in shared singletons. SetUp resets the work folder, extraction settings,
  // enrichment state and embedding, marks the run as NMF and empties the grid, so no test sees
  // what an earlier one left.
  void SetUp() override {
    work = test::freshFolder(QStringLiteral("enrich"));
    programFolders().WorkFolder = work + "/";
    extractionSettings() = TExtractionSettings();
    topicEnrichment() = {};
    topicEnrichment().TopicEmbedding.reset();
    topicRunState().IsNmfRun = true;
    topicRunState().Grid = TopicGrid();
  }
  // Clears the grid, both phrase lists and the runner hooks after each test.
  void TearDown() override {
    topicRunState().Grid = TopicGrid();
    topicEnrichment().TPList.clear();
    topicEnrichment().FPList.clear();
    topicRunnerHooks() = {};
  }
  // Grows the grid as needed and fills only the NO and KEYWORDS cells of row r.
  void row(int r, const QString& no, const QString& keywords) {
    TopicGrid& g = topicRunState().Grid;
    if (g.rowCount() <= r) g.setRowCount(r + 1);
    g.setCell(r, "NO", no);
    g.setCell(r, "KEYWORDS", keywords);
  }
  // Writes a topics-by-words weight matrix to NMF.OUT in the work folder, which the correlation
  // and cloud code read.
  void writeModel(const QStringList& words, const std::vector<std::vector<double>>& topics) {
    TtwArrayOfArrayOfDouble l(int(topics.size()), int(words.size()));
    for (size_t t = 0; t < topics.size(); ++t)
      for (size_t j = 0; j < words.size(); ++j) l(int(t), int(j)) = topics[t][j];
    WriteNmfOut(QDir(work).filePath("NMF.OUT"), words, l);
  }
  // Returns empty bytes when the file cannot be opened, so a missing file fails the comparison
  // rather than the test run.
  QByteArray readFile(const QString& name) {
    QFile f(QDir(work).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QString work;
  test::ScopedInteraction ui;
};

TEST_F(Enrichment, PhraseLimitAndConfidence) {
  // Ten topics give 1650 phrases, and the exhaustive choice adds 5000 more.
  EXPECT_EQ(MaxTopicPhrases(10, false), 1650);
  EXPECT_EQ(MaxTopicPhrases(10, true), 6650);
  EXPECT_DOUBLE_EQ(TopicConfidenceFor(0), 0.75);
  EXPECT_NEAR(TopicConfidenceFor(3), 0.945, 1e-12);

  // The phrase limit follows the topic count and the exhaustive choice.
  for (const char* f : {"NMF.OUT", "hits.sen", "sentences.txt"})
    ASSERT_TRUE(QFile::copy(test::fixture(QString("embedding/") + f), QDir(work).filePath(f)));
  row(0, "1", "A; B");
  row(1, "2", "D; F");
  row(2, "3", "E; F");
  extractionSettings().isTopicMisspellings = false;
  // EnrichTopics records in LastMaxPhrases the limit that follows from the topic count and the
  // current Exhaustive flag.
  EnrichTopics(10);
  EXPECT_EQ(topicEnrichment().LastMaxPhrases, 1650);
  EXPECT_TRUE(topicEnrichment().TopicsEnriched);
  extractionSettings().Exhaustive = true;
  EnrichTopics(10);
  EXPECT_EQ(topicEnrichment().LastMaxPhrases, 6650);
  // Without the phrase file nothing is enriched, but the topics are still named.
  QFile::remove(QDir(work).filePath("hits.sen"));
  EnrichTopics(10);
  EXPECT_FALSE(topicEnrichment().TopicsEnriched);
  // The row's keywords "A; B" become the name, one word per line, joined by "\r\n".
  EXPECT_EQ(topicRunState().Grid.cell(0, "TOPIC"), "A\r\nB");
}

TEST_F(Enrichment, HighestConfidenceFillsToFivePhrases) {
  TopicEnrichmentState& st = topicEnrichment();
  st.TopicConfidence = TopicConfidenceFor(3);
  // Each phrase line holds topic, score to three decimals, 0.1, the phrase and 10, and the score
  // times 10000 is kept as its integer rank.
  const auto add = [&](int topic, double score, const QString& phrase) {
    st.TPList.append({QString::number(topic) + "\t" + QString::number(score, 'f', 3) + "\t0.1\t" +
                          phrase + "\t10",
                      int(score * 10000)});
  };
  add(1, 0.950, "first one");
  add(1, 0.946, "second one");
  add(1, 0.940, "third one");
  add(1, 0.900, "fourth one");
  add(1, 0.850, "fifth one");
  add(1, 0.846, "sixth one");
  add(1, 0.840, "too low");
  for (int i = 0; i < 6; ++i) add(2, 0.99 - i * 0.001, QString("p %1").arg(i));
  row(0, "1", "A; B; C");
  row(1, "2", "D");
  st.TopicGridRows = 2;
  // The confidence is 0.945. Topic 1 has only two phrases above it, so the next highest fill it up
  // to five, and "sixth one" and "too low" stay out. All six phrases of topic 2 lie above the
  // confidence, so all six are added. The phrases follow the keywords after a blank line, each
  // ending in "; ".
  AppendPhrasesToKeywords();
  const TopicGrid& g = topicRunState().Grid;
  EXPECT_EQ(g.cell(0, "KEYWORDS"),
            "A; B; C\n\nfirst one; second one; third one; fourth one; fifth one; ");
  EXPECT_EQ(g.cell(1, "KEYWORDS"), "D\n\np 0; p 1; p 2; p 3; p 4; p 5; ");
}

TEST_F(Enrichment, NamesFromPhrasesOrKeywords) {
  TopicEnrichmentState& st = topicEnrichment();
  const QString nb(QChar(0x00A0));
  // A phrase with count attached; only phrases scoring above 0.8 are candidates.
  st.TPList = {{"2\t0.900\t0.1\tmoney market\t7", 9000},
               {"3\t0.850\t0\tbig river\t4", 8500},
               {"3\t0.820\t0\triver bank\t9", 8200},
               {"4\t0.700\t0\tlow score\t4", 7000}};
  row(0, "1", "bank; banks; money");
  row(1, "2", "market; finance; money; bank");
  row(2, "3", "river; water; bank");
  row(3, "4", "low score; other");
  st.TopicGridRows = 4;
  NameTopics();
  const TopicGrid& g = topicRunState().Grid;
  // Topic 1 has no phrase, so the name comes from the keywords.
  EXPECT_EQ(g.cell(0, "TOPIC"), "bank\r\nmoney");  // banks shares the stem of bank
  // A phrase's words are joined by a non-breaking space, so the name keeps them on one line.
  EXPECT_EQ(g.cell(1, "TOPIC"), "money" + nb + "market");
  // Two phrases, the higher count first; the second shares "river", and the first
  // keyword too, so the second keyword joins.
  EXPECT_EQ(g.cell(2, "TOPIC"), "river" + nb + "bank\r\nwater");
  // The 0.7 phrase is no candidate, so the keyword "low score" is used, its space made
  // non-breaking.
  EXPECT_EQ(g.cell(3, "TOPIC"), "low" + nb + "score\r\nother");

  EXPECT_TRUE(StemMatch("bank", "banks"));
  EXPECT_FALSE(StemMatch("bank", "money"));
  EXPECT_TRUE(StemMatch("economic", "economy"));  // 7 letters: 2 cut, "econo"
  // The lowest 0-based index of any phrase word in the list is returned, matched without regard to
  // case. "money" sits at index 2, and with no word found the result is 10.
  EXPECT_EQ(MinWordRank("Money Talk", {"a", "b", "money"}), 2);
  EXPECT_EQ(MinWordRank("zz", {"a"}), 10);
  // "banking" and "bank" count as overlapping words.
  EXPECT_FALSE(NoWordOverlap("banking", "big bank"));
}

TEST_F(Enrichment, CorrelationsFileRelatedTopicsAndOrder) {
  extractionSettings().ShowRelated = true;
  writeModel({"A", "B", "C", "D"}, {{0.9, 0.1, 0.0, 0.3}, {0.9, 0.1, 0.0, 0.3}});
  row(0, "1", "y");
  topicRunState().Grid.setCell(0, "TOPIC", "first\r\nname");
  // Two identical topics correlate at 1. The file starts with a byte order mark and holds a
  // tab-separated matrix headed by the names. A name's "\r\n" becomes "; ", and the unnamed topic
  // is shown as "Topic 2".
  CorrelateTopics();
  EXPECT_EQ(readFile("topics.cor"),
            "\xEF\xBB\xBF\tfirst; name\tTopic 2\r\n"
            "first; name\t1.0000\t1.0000\r\n"
            "Topic 2\t1.0000\t1.0000\r\n");

  writeModel({"A", "B", "C", "D"},
             {{0.9, 0.1, 0.0, 0.3}, {0.2, 0.2, 0.2, 0.2}, {0.8, 0.0, 0.1, 0.4}});
  TopicGrid& g = topicRunState().Grid;
  g = TopicGrid();
  row(0, "1", "x");
  row(1, "2", "y");
  row(2, "3", "z");
  g.setCell(1, "TOPIC", "two");
  CorrelateTopics();
  const QStringList lines = QString::fromUtf8(readFile("topics.cor")).split("\r\n");
  // Topic 2 has constant weights, so its correlation with the others is written as -9.0000, and as
  // 1.0000 with itself.
  EXPECT_EQ(lines[2], "two\t-9.0000\t1.0000\t-9.0000");
  // In this case no row gets related topics.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(g.cell(r, "RELATED TOPICS"), "") << r;
  // Topics 1 and 3 correlate most and stand together.
  QStringList order;
  for (int r = 0; r < 3; ++r) order << g.cell(r, "ORDER");
  EXPECT_EQ(order, QStringList({"1", "3", "2"}));
}

TEST_F(Enrichment, RelatedTopicsNameTheThreeClosest) {
  // Topics 2 to 4 each swap one adjacent pair of 1..6, so the squared rank differences sum to 2
  // and r = 1 - 6·2/(6·35) = 33/35. Topic 5 is reversed, giving r = -1.
  extractionSettings().ShowRelated = true;
  std::vector<std::vector<double>> topics = {{1, 2, 3, 4, 5, 6},
                                             {1, 2, 3, 4, 6, 5},
                                             {1, 2, 4, 3, 5, 6},
                                             {2, 1, 3, 4, 5, 6},
                                             {6, 5, 4, 3, 2, 1}};
  writeModel({"A", "B", "C", "D", "E", "F"}, topics);
  const QStringList names = {"one", "two", "three", "four", "five"};
  for (int r = 0; r < 5; ++r) {
    row(r, QString::number(r + 1), "k");
    topicRunState().Grid.setCell(r, "TOPIC", names[r]);
  }
  CorrelateTopics();
  // r(1,2) = r(1,3) = r(1,4) = 33/35 = 0.943; topic 5 is negative and left out.
  EXPECT_EQ(topicRunState().Grid.cell(0, "RELATED TOPICS"),
            "2 two (0.943)\r\n3 three (0.943)\r\n4 four (0.943)");
}

// Topic 1 weights W00..W54 at 0.5 + i/1000, and W55..W59 have zero weight. Only the 50 heaviest
// are kept, led by W54 at 0.554, with a score of 5540 (weight times 10000). Topic 2's only word is
// W03. Topic 3 does not exist and gives nothing.
TEST_F(Enrichment, CloudWordsAtMostFiftyByWeight) {
  QStringList words;
  std::vector<double> t1, t2;
  for (int i = 0; i < 60; ++i) {
    words << QString("W%1").arg(i, 2, 10, QChar('0'));
    t1.push_back(i < 55 ? 0.5 + i / 1000.0 : 0.0);
    t2.push_back(i == 3 ? 0.7 : 0.0);
  }
  writeModel(words, {t1, t2});
  LoadTopicVectors();
  const ScoredList one = TopicCloudWords(1);
  ASSERT_EQ(one.size(), 50);
  EXPECT_EQ(one.first(), (ScoredItem{"W54", 5540}));
  EXPECT_EQ(TopicCloudWords(2), (ScoredList{{"W03", 7000}}));
  EXPECT_TRUE(TopicCloudWords(3).isEmpty());
}

// ---- Misspellings ------------------------------------------------------------------

MisspellingServices fakeSpeller(QStringList leftovers, QStringList known = {},
                                QStringList suggestions = {}) {
  // Only the listed words are known, every lookup returns the same suggestions, case is applied by
  // upper-casing, and no word is excluded.
  MisspellingServices s;
  s.wordExists = [known](const QString& w) { return known.contains(w); };
  s.suggestions = [suggestions](const QString&, double) { return suggestions; };
  s.applyCase = [](const QString& t) { return t.toUpper(); };
  s.excluded = [](const QString&) { return false; };
  s.leftovers = std::move(leftovers);
  return s;
}

TEST_F(Enrichment, MisspellingsOfLongWordsOnly) {
  // The keywords come before the blank line and the phrases after it. GOVERMENTAL and MONEYS are
  // known words, so neither counts as a misspelling. Each found line is "misspelling\tcorrection",
  // and the lines are joined by "\r\n".
  row(0, "1", "GOVERNMENT; GOVERNMENTS; BANK; MONEY\n\nSAVINGS ACCOUNT; ");
  FindMisspellings(fakeSpeller(
      {"GOVERMENT", "GOVERNMENTX", "BANKK", "BANKKS", "MONEYS", "ACCOUNTT", "GOVERMENTAL"},
      {"GOVERMENTAL", "MONEYS"}));
  // BANKK is too short, BANK too short to be corrected, ACCOUNT stands only in a
  // phrase; GOVERNMENTX keeps its nearest correction.
  EXPECT_EQ(topicEnrichment().SpellingCorrections,
            "GOVERMENT\tGOVERNMENT\r\nGOVERNMENTX\tGOVERNMENT");

  // A Stop keeps no line without its refinement.
  MisspellingServices stopping = fakeSpeller({"GOVERMENT", "GOVERNMENTX"});
  int calls = 0;
  // stopRequested answers false once and true after that, so the stop comes part-way through the
  // search.
  stopping.stopRequested = [&] { return ++calls > 1; };
  FindMisspellings(stopping);
  for (const QString& line : topicEnrichment().SpellingCorrections.split("\r\n"))
    EXPECT_LE(line.count('\t'), 1) << line.toStdString();
}

TEST_F(Enrichment, RefineCorrectionCases) {
  struct Row {
    QString w, c;
    QStringList suggestions, leftovers;
    bool kept;
    QString after;
  } rows[] = {
      {"GOVERMENT", "GOVERNMENT", {"GOVERNS"}, {}, true, "GOVERNMENT"},     // 0.9: as it is
      {"NEWYORKER", "YORKER", {"NEW YORKER"}, {}, true, "NEW YORKER"},      // phrase holding c
      {"BANKINGS", "BANKERS", {"BANKING"}, {"BANKING"}, false, "BANKERS"},  // better leftover
      {"BANKINGS", "BANKERS", {"BANKING"}, {}, true, "BANKERS"},            // no better one
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.w.toStdString());
    MisspellingServices s = fakeSpeller(r.leftovers, {}, r.suggestions);
    QString c = r.c;
    // RefineCorrection returns whether the pair is kept and may rewrite c in place.
    EXPECT_EQ(RefineCorrection(s, r.w, c), r.kept);
    EXPECT_EQ(c, r.after);
  }
}

// ---- Suggestion tree -----------------------------------------------------------------

class SuggestionPane : public Enrichment {
 protected:
  // Topic 1 has three phrases scored 0.45, 0.60 and 0.90, plus two exceptions scored 0.035 and
  // 0.000. SAVINGS ACCOUNT is already among the row's phrases.
  void SetUp() override {
    Enrichment::SetUp();
    TopicEnrichmentState& st = topicEnrichment();
    st.TPList = {{"1\t0.450\t0.1\tCENTRAL BANK\t30", 4500},
                 {"1\t0.600\t0.1\tINTEREST RATE\t20", 6000},
                 {"1\t0.900\t0.1\tSAVINGS ACCOUNT\t10", 9000},
                 {"2\t0.900\t0\tOTHER TOPIC\t5", 9000}};
    st.FPList = {{"1\t0\t0.035\tBANK HOLIDAY", 1}, {"1\t0\t0.000\tRIVER BANK", 2}};
    st.SpellingCorrections = "GOVERMENT\tGOVERNMENT";
    row(0, "1", "GOVERNMENT; BANK; MONEY\n\nSAVINGS ACCOUNT; ");
  }
  // Flattens the tree into its captions, with entries (level 1) indented by two spaces under their
  // group.
  static QStringList captions(const TopicSuggestionTree& t) {
    QStringList out;
    for (int i = 0; i < t.nodeCount(); ++i) out << QString(t.level(i) == 1 ? "  " : "") + t.text(i);
    return out;
  }
  TopicSuggestionTree tree;
};

TEST_F(SuggestionPane, ThresholdsByPosition) {
  // At 0, SAVINGS ACCOUNT is left out because the row already holds it, and topic 2's phrase
  // belongs to another row. At 20, CENTRAL BANK and BANK HOLIDAY drop. At 100, the empty phrase
  // group disappears while RIVER BANK and the correction remain.
  ShowTopicSuggestions(0, 0, false, tree);
  EXPECT_EQ(captions(tree), QStringList({"SUGGESTED PHRASES", "  CENTRAL BANK", "  INTEREST RATE",
                                         "POTENTIAL EXCEPTIONS", "  BANK HOLIDAY", "  RIVER BANK",
                                         "SPELLING CORRECTIONS", "  GOVERMENT = GOVERNMENT"}));
  ShowTopicSuggestions(0, 20, false, tree);
  EXPECT_EQ(captions(tree),
            QStringList({"SUGGESTED PHRASES", "  INTEREST RATE", "POTENTIAL EXCEPTIONS",
                         "  RIVER BANK", "SPELLING CORRECTIONS", "  GOVERMENT = GOVERNMENT"}));
  ShowTopicSuggestions(0, 100, false, tree);
  EXPECT_EQ(captions(tree), QStringList({"POTENTIAL EXCEPTIONS", "  RIVER BANK",
                                         "SPELLING CORRECTIONS", "  GOVERMENT = GOVERNMENT"}));
  // Items already in the topic are dropped; nothing left shows "NO SUGGESTION!".
  topicRunState().Grid.setCell(0, "EXCEPTIONS", "RIVER BANK; ");
  topicRunState().Grid.setCell(0, "SPELLING CORRECTIONS", "GOVERMENT = GOVERNMENT; ");
  ShowTopicSuggestions(0, 100, false, tree);
  EXPECT_EQ(captions(tree), QStringList({"NO SUGGESTION!"}));
  // 40 is the highest value labelled Moderate; 41 is already High.
  EXPECT_EQ(ConfidenceLabel(40), "Moderate");
  EXPECT_EQ(ConfidenceLabel(41), "High");
}

TEST_F(SuggestionPane, ChecksAndCollapsedGroupsSurviveTheTrackBar) {
  ShowTopicSuggestions(0, 0, false, tree);
  // Node 2 is INTEREST RATE, and groups[2] is the third group, SPELLING CORRECTIONS.
  tree.setChecked(2, true);  // INTEREST RATE
  tree.groups[2].expanded = false;
  // With true, checks follow the entry's text to its new index and collapsed groups stay
  // collapsed. A group whose only entry is checked shows as checked itself.
  ShowTopicSuggestions(0, 20, true, tree);
  EXPECT_EQ(tree.text(1), "INTEREST RATE");
  EXPECT_TRUE(tree.isChecked(1));
  EXPECT_TRUE(tree.isChecked(0));  // its only entry is checked
  EXPECT_FALSE(tree.groups[2].expanded);
  // A row selection carries the checks over and opens every group.
  ShowTopicSuggestions(0, 0, false, tree);
  EXPECT_TRUE(tree.isChecked(2));
  EXPECT_FALSE(tree.isChecked(1));
  EXPECT_TRUE(tree.groups[2].expanded);
  // The saved checks read "group/entry".
  EXPECT_EQ(topicEnrichment().CheckedSuggestions, "SUGGESTED PHRASES/INTEREST RATE");
}

TEST_F(SuggestionPane, DraggedEntriesStayWhereTheyWereDropped) {
  ShowTopicSuggestions(0, 0, false, tree);
  auto& moved = topicEnrichment().MovedSuggestions;
  // The nodes are 0 for the phrase group, then CENTRAL BANK and INTEREST RATE at 1 and 2, 3 for
  // the exceptions group, then BANK HOLIDAY and RIVER BANK at 4 and 5, 6 for the correction group
  // and 7 for its entry.
  EXPECT_FALSE(tree.canDrag(7));         // a spelling correction
  EXPECT_FALSE(tree.canDrop(1, 6));      // nothing goes into SPELLING CORRECTIONS
  EXPECT_FALSE(tree.canDrop(1, 2));      // an entry of its own group
  EXPECT_TRUE(tree.canDrop(1, 0));       // its own group node
  // Once CENTRAL BANK leaves index 1, the exceptions group shifts to 2 with entries at 3 and 4, so
  // the dropped entry lands at 5. The move is recorded as the text paired with 1.
  EXPECT_EQ(tree.drop(1, 3, moved), 5);  // CENTRAL BANK to the exceptions
  EXPECT_EQ(moved, (std::vector<std::pair<QString, int>>{{"CENTRAL BANK", 1}}));
  ShowTopicSuggestions(0, 0, true, tree);
  EXPECT_EQ(captions(tree),
            QStringList({"SUGGESTED PHRASES", "  INTEREST RATE", "POTENTIAL EXCEPTIONS",
                         "  BANK HOLIDAY", "  RIVER BANK", "  CENTRAL BANK", "SPELLING CORRECTIONS",
                         "  GOVERMENT = GOVERNMENT"}));
  // Without an exceptions group the entry bound there creates it.
  ShowTopicSuggestions(0, 60, false, tree);
  EXPECT_EQ(captions(tree), QStringList({"POTENTIAL EXCEPTIONS", "  RIVER BANK",
                                         "SPELLING CORRECTIONS", "  GOVERMENT = GOVERNMENT"}));
  topicEnrichment().FPList.clear();
  topicEnrichment().TPList.append({"1\t0.900\t0\tNEW PHRASE\t3", 9000});
  moved = {{"NEW PHRASE", 1}};
  ShowTopicSuggestions(0, 60, false, tree);
  // The phrase group still shows its header with no entries, and the exceptions group exists only
  // for the moved phrase.
  EXPECT_EQ(captions(tree),
            QStringList({"SUGGESTED PHRASES", "POTENTIAL EXCEPTIONS", "  NEW PHRASE",
                         "SPELLING CORRECTIONS", "  GOVERMENT = GOVERNMENT"}));
  // The shared list of moved entries is left empty for whatever runs next.
  moved.clear();
}

}  // namespace
}  // namespace vx
