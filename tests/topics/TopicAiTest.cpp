// Questions about the topics through the AI hub over a fake transport: names,
// themes, free questions, grading and selection of the suggestions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FakeAiHub.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "topics/Suggestions.h"
#include "topics/TopicAi.h"
#include "topics/TopicFiles.h"
#include "topics/TopicModeling.h"
#include "topics/TopicRun.h"

namespace vx {
namespace {

using test::FakeAiTransport;

// The fixture writes NMF output for 20 topics over 12 words into a fresh folder. It fills the
// topic grid in reverse topic order and registers the topic AI handlers on the hub. TearDown
// removes the naming and theme handlers before the fake hub is undone.
class TopicAi : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::freshFolder(QStringLiteral("topicai"));
    hub = std::make_unique<test::ScopedFakeAiHub>(folder);
    topicRunState().IsNmfRun = true;
    // 20 topics over 12 words; every topic ranks W01 first and W12 last.
    const int k = 20, n = 12;
    QStringList words;
    for (int j = 1; j <= n; ++j) words << QString("W%1").arg(j, 2, 10, QChar('0'));
    TtwArrayOfArrayOfDouble l(k, n);
    for (int t = 0; t < k; ++t)
      for (int j = 0; j < n; ++j) l(t, j) = (n - j) / double(n);
    WriteNmfOut(QDir(folder).filePath("NMF.OUT"), words, l);
    TopicGrid& g = topicRunState().Grid;
    g = TopicGrid();
    g.setRowCount(k);
    // Rows in reverse, as after a sort by coherence.
    for (int r = 0; r < k; ++r) {
      // Row r holds topic k - r, so topic 3 sits in row 17. Tests look rows up with rowOf rather
      // than by position.
      g.setCell(r, "NO", QString::number(k - r));
      g.setCell(r, "TOPIC", QString("name %1").arg(k - r));
      g.setCell(r, "KEYWORDS", "W01; W02");
    }
    RegisterTopicAiHandlers(aiHub(), nullptr);
  }
  void TearDown() override {
    aiHub().setAnswerHandler(kNameTopicsRule, {});
    aiHub().setAnswerHandler(kThemeTopicsRule, {});
    hub.reset();
    topicRunState().Grid = TopicGrid();
  }
  // Searches the NO column for the topic number and returns -1 when no row has it.
  int rowOf(int topic) {
    const TopicGrid& g = topicRunState().Grid;
    for (int r = 0; r < g.rowCount(); ++r)
      if (g.cell(r, "NO") == QString::number(topic)) return r;
    return -1;
  }
  // A missing file reads as an empty array, so it compares equal to an empty expectation.
  QByteArray readFile(const QString& name) {
    QFile f(QDir(folder).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The three groups and their five leaves make 8 nodes in node order: group 0, alpha beta, gamma,
  // group 3, delta, epsilon, group 6, and x = y. The request numbers and the check vectors in the
  // tests follow these indices.
  static TopicSuggestionTree sampleTree() {
    TopicSuggestionTree t;
    t.groups = {{kSuggestedPhrases, false, true, {{"alpha beta"}, {"gamma"}}},
                {kPotentialExceptions, false, true, {{"delta"}, {"epsilon"}}},
                {kSpellingCorrections, false, true, {{"x = y"}}}};
    return t;
  }

  QString folder;
  test::ScopedInteraction ui;
  std::unique_ptr<test::ScopedFakeAiHub> hub;
};

TEST_F(TopicAi, NamesGoToTheirTopicsWhereverTheRowsStand) {
  // Only lines that start with a topic number that exists are applied. The line without a number
  // and topic 99 change nothing, so topic 4 keeps its old name.
  hub->transport->reply = [](const AIRequest&, int) {
    return FakeAiTransport::answerOf({"3) Money matters", "no number here", "99) Nothing"});
  };
  NameTopicsByAI(aiHub());
  ASSERT_EQ(hub->transport->sent.size(), 1u);
  EXPECT_TRUE(aiHub().UserTxt.contains(
      "For each of the following topics charaterized with their top 5 words, the most important "
      "words being the first ones, please provide a short descriptive name (no more than 4 "
      "words).Just return the name and the topic number using the following format.\r\n\r\n"
      "1) Descriptive name\r\n"));
  // The data lists the 20 topics in topic-number order even though the grid is reversed. data[2]
  // is topic 3, with its first ten words from NMF.OUT in lower case and in loading order.
  const QStringList data = aiHub().DataTxt.split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(data.size(), 20);
  EXPECT_EQ(data[2], "3) w01, w02, w03, w04, w05, w06, w07, w08, w09, w10");
  EXPECT_EQ(aiHub().RuleName, "Name Topics");
  const TopicGrid& g = topicRunState().Grid;
  EXPECT_EQ(g.cell(rowOf(3), "TOPIC"), "Money matters");
  EXPECT_EQ(g.cell(rowOf(4), "TOPIC"), "name 4");
  // topics.name holds only the names actually assigned: a byte order mark, then the number and the
  // name separated by a tab, with a CRLF line end.
  EXPECT_EQ(readFile("topics.name"),
            "\xEF\xBB\xBF"
            "3\tMoney matters\r\n");
}

TEST_F(TopicAi, ThemesInTwoStepsAndTheColumnReused) {
  // Odd sends answer the first step with a list of themes. Even sends answer the second step,
  // which assigns a theme to each numbered topic.
  hub->transport->reply = [](const AIRequest&, int count) {
    if (count % 2 == 1) return FakeAiTransport::answerOf({"Economy", "Nature"});
    return FakeAiTransport::answerOf({"1) Economy", "2) Nature", "3) Economy", "theme"});
  };
  GroupTopicsByTheme(aiHub());
  ASSERT_EQ(hub->transport->sent.size(), 2u);
  EXPECT_TRUE(hub->transport->sent[0].prompt.contains(
      "Please identify from 3 to 4 themes that may be used to group those topics in broad "
      "categories."));
  EXPECT_TRUE(hub->transport->sent[0].prompt.contains(
      "Make sure you identify at least 3 but not more than 4 themes"));
  EXPECT_TRUE(hub->transport->sent[1].prompt.contains(
      "one of the following themes:\r\n\r\nEconomy\r\nNature\r\n\r\n\r\nDo not present"));
  TopicGrid& g = topicRunState().Grid;
  EXPECT_EQ(g.headers.count("THEME"), 1);
  EXPECT_EQ(g.cell(rowOf(3), "THEME"), "Economy");
  EXPECT_EQ(g.cell(rowOf(2), "THEME"), "Nature");
  EXPECT_EQ(g.cell(rowOf(4), "THEME"), "");
  EXPECT_EQ(g.cell(g.rowCount() - 1, "THEME"), "Nature");  // sorted by the theme
  // Each theme is followed by the tab-indented names of its topics. Topics 1 and 3 fall under
  // Economy and topic 2 under Nature; the unnumbered "theme" line is ignored.
  EXPECT_EQ(aiHub().ResponseList,
            QStringList({"Economy", "\tname 1", "\tname 3", "Nature", "\tname 2"}));

  // Second run: sends 3 and 4. The THEME column is reused rather than added again.
  GroupTopicsByTheme(aiHub());
  EXPECT_EQ(g.headers.count("THEME"), 1);

  // A failed first step sends nothing more.
  hub->transport->reply = [](const AIRequest&, int) { return FakeAiTransport::answerOf({}, 401); };
  // The 401 on the first step stops the run after that one request, so the total goes from 4 to 5.
  GroupTopicsByTheme(aiHub());
  EXPECT_EQ(hub->transport->sent.size(), 5u);
}

TEST_F(TopicAi, GradingChecksRelatedPhrasesAndTrueExceptions) {
  TopicSuggestionTree tree = sampleTree();
  hub->transport->reply = [](const AIRequest&, int) {
    return FakeAiTransport::answerOf({"1) A", "2) B", "4) A", "5) C", "7) B"});
  };
  // Requests are numbered by node index, which skips group node 3 and leaves out the correction
  // node 7. Under these answers, phrase 1 graded A and exception 5 graded C end up checked. Phrase
  // 2 graded B and exception 4 graded A end up unchecked.
  ASSERT_TRUE(SelectTopicSuggestions(aiHub(), rowOf(3), tree));
  const AIRequest& sent = hub->transport->sent.at(0);
  EXPECT_EQ(sent.data, "1) alpha beta\r\n2) gamma\r\n4) delta\r\n5) epsilon");
  EXPECT_TRUE(sent.prompt.contains(
      "Here is a topic \"name 3\" charaterized by its top 10 words, the most important words "
      "being the first ones.\r\n\r\n3) w01, w02"));
  EXPECT_TRUE(sent.prompt.contains("phrase number followd by the letter A, B, or C."));
  std::vector<bool> checks;
  for (int i = 0; i < tree.nodeCount(); ++i) checks.push_back(tree.isChecked(i));
  EXPECT_EQ(checks, std::vector<bool>({false, true, false, false, false, true, false, false}));
}

TEST_F(TopicAi, CustomSelectionIgnoresLetterCaseAndCorrections) {
  TopicSuggestionTree tree = sampleTree();
  // Node 2 (gamma) is checked beforehand. The expected result has it unchecked, so the selection
  // replaces earlier checks rather than adding to them.
  tree.setChecked(2, true);
  hub->transport->reply = [](const AIRequest&, int) {
    return FakeAiTransport::answerOf({"ALPHA beta", " Epsilon "});
  };
  // The answers match phrases regardless of letter case and surrounding spaces: "ALPHA beta"
  // selects node 1 and " Epsilon " selects node 5. The correction x = y is not sent at all.
  ASSERT_TRUE(CustomTopicSelection(aiHub(), "that name a place", tree));
  EXPECT_EQ(hub->transport->sent.at(0).data.trimmed(), "alpha beta\r\ngamma\r\ndelta\r\nepsilon");
  EXPECT_TRUE(hub->transport->sent.at(0).prompt.contains(
      "Please select from the following list of words and phrases that name a place"));
  std::vector<bool> checks;
  for (int i = 0; i < tree.nodeCount(); ++i) checks.push_back(tree.isChecked(i));
  EXPECT_EQ(checks, std::vector<bool>({false, true, false, false, false, true, false, false}));
}

TEST_F(TopicAi, QuestionsAboutTopicsInBlocks) {
  TopicGrid& g = topicRunState().Grid;
  // The phrases follow the words after a blank line. The trailing "; " gives no empty phrase in
  // the expected texts.
  g.setCell(rowOf(3), "KEYWORDS", "W01; W02\n\nbig bank; small bank; ");
  struct Row {
    int text, words;
    QString expected;
  } rows[] = {
      {3, 2, "Topic words:\r\nW01; W02\r\n\r\nPhrases:\r\nbig bank\r\nsmall bank\r\n"},
      {2, 0, "big bank\r\nsmall bank\r\n"},
      {1, 0, "w01, w02, w03, w04, w05, w06, w07, w08, w09, w10\r\n"},
      {0, 2, "W01; W02"},
  };
  // Each row pairs the second and third option values with the exact text GetTopicQuestionText is
  // expected to build for topic 3.
  for (const Row& r : rows)
    EXPECT_EQ(GetTopicQuestionText(rowOf(3), {0, r.text, r.words}), r.expected) << r.text;

  hub->transport->reply = [](const AIRequest&, int n) {
    return FakeAiTransport::answerOf({QString("answer %1").arg(n)});
  };
  // The 20 topics are sent in several data blocks, one request per block. AI_Response.out contains
  // the second answer, so the answers of later blocks are kept too.
  ASSERT_TRUE(AskAboutTopics(aiHub(), {1, 1, 0}, 0, "What do they share?"));
  EXPECT_GE(aiHub().DataFileCount, 2);
  EXPECT_EQ(int(hub->transport->sent.size()), aiHub().DataFileCount);
  EXPECT_TRUE(hub->transport->sent[0].data.startsWith("<20>"));
  EXPECT_TRUE(hub->transport->sent[0].data.contains("w01, w02, w03"));
  EXPECT_TRUE(hub->transport->sent[0].prompt.contains("What do they share?"));
  EXPECT_TRUE(readFile("AI_Response.out").contains("answer 2"));

  // A phrase made only of spaces and line breaks makes the call return false.
  EXPECT_FALSE(ExplainTopicRelationship(aiHub(), 0, " \r\n "));
  const size_t before = hub->transport->sent.size();
  ASSERT_TRUE(ExplainTopicRelationship(aiHub(), rowOf(3), "big bank"));
  // A valid phrase makes exactly one request, and its prompt names topic 3.
  ASSERT_EQ(hub->transport->sent.size(), before + 1);
  EXPECT_TRUE(hub->transport->sent.back().prompt.contains(
      "Please explain succintly why they are related to 3."));
}

}  // namespace
}  // namespace vx
