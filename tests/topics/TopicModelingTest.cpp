// The Topics page: the window's Run through the progress window over a fake
// engine, the grid's order and deletion, the limits on the number of topics, and
// the topics written as dictionary text.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <map>

#include "FakeTopicEngine.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ProcessFile.h"
#include "frequencies/ExtractionSettings.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "topics/RunEfaFrm.h"
#include "topics/TopicFiles.h"
#include "topics/TopicModeling.h"
#include "topics/TopicModelingFrm.h"

namespace vx {
namespace {

// The fixture sets up 20 included items and run counters, plus NMF settings with a fixed seed of 5
// and five-word topics. It gives the fake engine the 20-item occurrence matrix and four rows of
// loadings. The runner hooks send engine requests to the fixture's engine and run the topic search
// through a real TRunEFADlg. TearDown clears the hooks, the items and the grid, since all of them
// are program-wide state.
class TopicPage : public ::testing::Test {
 protected:
  void SetUp() override {
    programFolders().WorkFolder = test::freshFolder(QStringLiteral("topicpage")) + "/";
    programState().ResultsOutOfDate = false;
    // 20 is the smallest item count that allows topic extraction, as TooFewItemsAndTopicLimits
    // checks.
    setItems(20);
    RunState& run = runState();
    run.ProcessedCaseCount = 10;
    run.Counters.Paragraphs = 60;
    run.Counters.Sentences = 90;
    run.Counters.Tokens = 10000;
    extractionSettings() = TExtractionSettings();
    TExtractionSettings& e = extractionSettings();
    e.isNNMF = true;
    e.SegmentBy = 1;
    e.isRandomSeed = false;
    e.SeedValue = QStringLiteral("5");
    e.nbTopicWords = 2;
    e.MinTopicWords = 5;
    topicRunState().PreviousSegmentUnit.clear();
    engine.counts = twentyItemCounts();
    // Four rows of loadings, because 20 items allow at most 4 topics. The fake nnmf reads
    // loadings[t] for every requested topic, so asking for more than 4 would index past them.
    engine.loadings.assign(4, std::vector<double>(20, 0.0));
    for (int t = 0; t < 4; ++t)
      for (int j = 0; j < 20; ++j)
        engine.loadings[size_t(t)][size_t(j)] = ((j * (t + 3)) % 17) / 16.0;
    // The engine is returned by reference to the fixture member, which outlives every dialog a
    // test creates.
    topicRunnerHooks().engine = [this]() -> TopicEngine& { return engine; };
    topicRunnerHooks().runDialog = [](const TopicRunInput& in, TopicEngine& e) {
      TRunEFADlg dlg;
      return dlg.Execute(in, e);
    };
  }
  void TearDown() override {
    topicRunnerHooks() = {};
    runState().IncludedItems.Clear();
    topicRunState().Grid.clear();
  }
  void setItems(int n) {
    FastStringList& items = runState().IncludedItems;
    items.Clear();
    for (int i = 1; i <= n; ++i) items.Add(QStringLiteral("W%1").arg(i, 2, 10, QLatin1Char('0')));
  }
  // Reads column c of every row. Every cell in that column must hold an item, since item() gives
  // null for an empty cell.
  QStringList column(QTableWidget* grid, int c) {
    QStringList cells;
    for (int r = 0; r < grid->rowCount(); ++r) cells << grid->item(r, c)->text();
    return cells;
  }

  test::ScopedInteraction ui;
  FakeEngine engine;
};

TEST_F(TopicPage, RunFillsTheGridInEitherOrderAndDeletes) {
  TTopicModelingDlg dlg;
  dlg.Prepare();
  // Prepare caps the spin box at MaxNbTopics(20) = 4.
  EXPECT_EQ(dlg.NbTopics->maximum(), 4);
  dlg.NbTopics->setValue(3);
  dlg.FindTopics->click();
  ASSERT_EQ(dlg.TopicGrid->rowCount(), 3);
  EXPECT_EQ(engine.nnmfCalls, 1);
  // The column index comes from TopicColumns, and the visible header adds " (NPMI)" to the column
  // name.
  const int coherence = int(TopicColumns().indexOf("COHERENCE"));
  EXPECT_EQ(dlg.TopicGrid->horizontalHeaderItem(coherence)->text(), "COHERENCE (NPMI)");
  QStringList values = column(dlg.TopicGrid, coherence);
  QStringList sorted = values;
  // Sorted numerically from highest to lowest. With the default settings the grid must already be
  // in this coherence order.
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
  EXPECT_EQ(values, sorted);
  EXPECT_TRUE(dlg.SummaryLabel->text().startsWith("Coherence R="));
  EXPECT_TRUE(dlg.SummaryLabel->text().endsWith("Seed=5"));
  // After a run, the summary ends with the seed used, deletion is possible, KEYWORDS is shown and
  // EIGENVALUE is hidden for an NMF run.
  EXPECT_TRUE(dlg.DeleteFactorBtn->isEnabled());
  EXPECT_FALSE(dlg.TopicGrid->isColumnHidden(int(TopicColumns().indexOf("KEYWORDS"))));
  EXPECT_TRUE(dlg.TopicGrid->isColumnHidden(int(TopicColumns().indexOf("EIGENVALUE"))));

  // With coherence order off, the rows come in topic-number order. The engine's occurrence count
  // stays at 1 for the second run.
  extractionSettings().isCoherenceOrder = false;
  dlg.FindTopics->click();
  EXPECT_EQ(column(dlg.TopicGrid, 0), QStringList({"1", "2", "3"}));
  EXPECT_EQ(engine.occurrenceCalls, 1);  // the second run used the work files

  // Deleting topic 2 leaves the other numbers unchanged, so rows are not renumbered.
  dlg.TopicGrid->selectRow(1);
  dlg.DeleteFactorBtn->click();
  EXPECT_EQ(column(dlg.TopicGrid, 0), QStringList({"1", "3"}));
  dlg.TopicGrid->selectRow(0);
  dlg.DeleteFactorBtn->click();
  dlg.TopicGrid->selectRow(0);
  dlg.DeleteFactorBtn->click();  // the last row is cleared, not removed
  ASSERT_EQ(dlg.TopicGrid->rowCount(), 1);
  EXPECT_TRUE(dlg.TopicGrid->item(0, 0)->text().isEmpty());
  // Deletion is disabled once the only row is blank.
  EXPECT_FALSE(dlg.DeleteFactorBtn->isEnabled());
}

TEST_F(TopicPage, TooFewItemsAndTopicLimits) {
  // 19 items is one below the minimum. The run stops with a single message before any engine call
  // and leaves the grid empty.
  setItems(19);
  TTopicModelingDlg dlg;
  dlg.FindTopics->click();
  EXPECT_EQ(ui->texts("message"),
            QStringList({"Not enough items for topic extraction (minimum 20)!"}));
  EXPECT_EQ(engine.occurrenceCalls, 0);
  EXPECT_EQ(dlg.TopicGrid->rowCount(), 0);
  // The limit grows with the item count (20 gives 4, 100 gives 20) and reaches a cap of 300 at
  // 1600 items, so 2000 items also give 300.
  for (auto [items, most] : {std::pair{20, 4}, {100, 20}, {1600, 300}, {2000, 300}})
    EXPECT_EQ(MaxNbTopics(items), most) << items;
}

TEST_F(TopicPage, TopicsAsDictionaryText) {
  TtwArrayOfArrayOfDouble l(2, 3);
  // Loadings for two topics over three words: topic 1 has bank 0.91234 and money 0.5, and topic 2
  // has river 0.75.
  l(0, 0) = 0.91234, l(0, 1) = 0.5, l(1, 2) = 0.75;
  WriteNmfOut(QDir(programFolders().WorkFolder).filePath("NMF.OUT"), {"bank", "money", "river"}, l);
  topicRunState().IsNmfRun = true;
  topicLoadingTable().clear();
  TopicGrid& g = topicRunState().Grid;
  g.setRowCount(2);
  g.setCell(0, "NO", "1");
  g.setCell(0, "TOPIC", "BANK (money)\nFINANCE;  ");
  g.setCell(0, "KEYWORDS", "bank; money; \"central bank\"");
  g.setCell(0, "EXCEPTIONS", "river bank");
  g.setCell(1, "NO", "2");
  g.setCell(1, "KEYWORDS", "river");
  // The expected text shows the rules. Loadings are rounded to four decimals with trailing zeros
  // dropped (0.91234 gives 0.9123, 0.5 stays 0.5). A quoted phrase loses its quotes, takes an
  // underscore for its space and weighs 1. An exception weighs 0. The name "BANK (money)\nFINANCE;
  // " becomes "BANK money ;FINANCE", and a row without a name becomes "TOPIC 2".
  EXPECT_EQ(BuildTopicDictionary(true),
            "BANK money ;FINANCE\r\n\tbank (0.9123)\r\n\tmoney (0.5)\r\n\tcentral_bank (1)\r\n"
            "\triver_bank (0)\r\nTOPIC 2\r\n\triver (0.75)\r\n");
  // With false, keywords are written with weight 1 instead of their loadings.
  EXPECT_TRUE(BuildTopicDictionary(false).contains("\tbank (1)\r\n"));
}

TEST_F(TopicPage, EstimatedFrequenciesInOnePassEqualRowByRow) {
  TtwArrayOfArrayOfDouble l(2, 3);
  l(0, 0) = 0.5, l(0, 1) = 1.0, l(1, 2) = 0.25, l(1, 0) = 0.8;
  WriteNmfOut(QDir(programFolders().WorkFolder).filePath("NMF.OUT"), {"BANK", "MONEY", "RIVER"}, l);
  topicRunState().IsNmfRun = true;
  topicLoadingTable().clear();
  TopicGrid& g = topicRunState().Grid;
  g.setRowCount(2);
  g.setCell(0, "NO", "1");
  g.setCell(0, "KEYWORDS", "bank; money");
  g.setCell(1, "NO", "2");
  g.setCell(1, "KEYWORDS", "river; bank");
  // Frequencies of BANK, MONEY, RIVER in cases 1 to 4.
  const std::map<quint32, std::vector<double>> cases = {
      {1, {2, 0, 0}}, {2, {1, 1, 4}}, {3, {0, 0, 3}}, {4, {0, 0, 0}}};
  int calls = 0;
  // Returns the frequencies of BANK, MONEY and RIVER in that order for the given case. cases.at
  // throws for any record not listed.
  auto frequencies = [&](quint32 record) {
    ++calls;
    return cases.at(record);
  };
  const QStringList items = {"BANK", "MONEY", "RIVER"};
  UpdateAllFrequencies(items, {1, 2, 3, 4}, frequencies);
  EXPECT_EQ(calls, 4);  // one call per case for all rows
  // Topic 1: 1, 1.5, 0, 0 -> 2 in 2 cases; topic 2: 1.6, 1.8, 0.75, 0 -> 2 in 2 cases.
  const QStringList all = {g.cell(0, "EST. FREQ"),    g.cell(0, "EST. CASES"),
                           g.cell(0, "% EST. CASES"), g.cell(1, "EST. FREQ"),
                           g.cell(1, "EST. CASES"),   g.cell(1, "% EST. CASES")};
  // Both topics reach 2 of the 4 cases, which gives 50.00%. Case 4, with all zero frequencies,
  // still counts in the denominator.
  EXPECT_EQ(all, QStringList({"2", "2", "50.00%", "2", "2", "50.00%"}));
  // Blanking the three estimate cells forces the row-by-row pass below to fill them itself before
  // the values are compared.
  for (int r = 0; r < 2; ++r)
    for (const char* c : {"EST. FREQ", "EST. CASES", "% EST. CASES"}) g.setCell(r, c, "");
  UpdateFrequencies(0, items, {1, 2, 3, 4}, frequencies);
  UpdateFrequencies(1, items, {1, 2, 3, 4}, frequencies);
  EXPECT_EQ(
      (QStringList{g.cell(0, "EST. FREQ"), g.cell(0, "EST. CASES"), g.cell(0, "% EST. CASES"),
                   g.cell(1, "EST. FREQ"), g.cell(1, "EST. CASES"), g.cell(1, "% EST. CASES")}),
      all);
}

TEST_F(TopicPage, SavedModelLoadsBackAndAFailedSaveChangesNothing) {
  TtwArrayOfArrayOfDouble l(2, 3);
  l(0, 0) = 0.4523, l(0, 1) = 1.0, l(1, 2) = 0.75;
  WriteNmfOut(QDir(programFolders().WorkFolder).filePath("NMF.OUT"), {"bank", "money", "river"}, l);
  topicRunState().IsNmfRun = true;
  topicLoadingTable().clear();
  TopicGrid& g = topicRunState().Grid;
  // Three topics, two of them with the FINANCE theme and one without a theme.
  g.setRowCount(3);
  g.setCell(0, "NO", "1");
  g.setCell(0, "TOPIC", "BANKS; MONEY");
  g.setCell(0, "KEYWORDS", "bank; money\n\n\"central bank\"");
  g.setCell(0, "SPELLING CORRECTIONS", "mony = money; ");
  g.setCell(1, "NO", "2");
  g.setCell(1, "TOPIC", "WATER");
  g.setCell(1, "KEYWORDS", "river");
  g.setCell(1, "EXCEPTIONS", "river bank; ");
  g.setCell(2, "NO", "3");
  g.setCell(2, "TOPIC", "OTHER");
  g.setCell(2, "KEYWORDS", "bank");
  g.setCell(0, "THEME", "FINANCE");
  g.setCell(1, "THEME", "");
  g.setCell(2, "THEME", "FINANCE");

  TTopicModelingDlg dlg;
  dlg.CheckButtons();
  ASSERT_TRUE(dlg.SaveDictBtn->isEnabled());
  const QString file = QDir(test::freshFolder("models")).filePath("topics.vmodel");
  // The scripted file queue supplies the name that the save dialog would otherwise ask for.
  ui->files.push_back(file);
  dlg.SaveDictBtn->click();
  ASSERT_TRUE(ui->texts("error").isEmpty()) << ui->texts("error").join("|").toStdString();
  TCategorizationModel model(textSettings());
  LoadCategorizationProcess(model, file, false);
  // Topics without a theme go under "Misc" and themed topics under their theme. "BANKS; MONEY"
  // becomes "BANKS MONEY" as a category name, and the quoted phrase becomes central_bank with
  // weight 1.
  EXPECT_EQ(model.tree.toTabLines(),
            QStringList({"Misc", "\tWATER", "\t\triver (0.75)", "\t\triver_bank (0)", "FINANCE",
                         "\tBANKS MONEY", "\t\tbank (0.4523)", "\t\tmoney (1)",
                         "\t\tcentral_bank (1)", "\tOTHER", "\t\tbank (0)"}));
  // Spelling corrections are stored as substitution rows from the misspelling to the correction.
  EXPECT_TRUE(std::find(model.substitutions.begin(), model.substitutions.end(),
                        SubstitutionRow{"mony", "money"}) != model.substitutions.end());
  // A successful save makes the saved file the current model file.
  EXPECT_EQ(programState().CurrentModelFile, file);

  // A keyword the dictionary cannot hold: nothing is written, the old file stays.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  // A tab inside a keyword must produce exactly one error, and the file on disk must keep its
  // earlier bytes.
  g.setCell(1, "KEYWORDS", "river\tdelta");
  ui->files.push_back(file);
  dlg.SaveDictBtn->click();
  EXPECT_EQ(ui->texts("error").size(), 1);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

TEST_F(TopicPage, MergeIntoAnotherTopic) {
  TopicGrid& g = topicRunState().Grid;
  g.setRowCount(5);
  for (int r = 0; r < 5; ++r) {
    // Rows 0 to 4 hold topics 3 to 7, each with two keywords and the name NAME plus its number.
    g.setCell(r, "NO", QString::number(r + 3));
    g.setCell(r, "KEYWORDS", QStringLiteral("w%1; v%1").arg(r + 3));
    g.setCell(r, "TOPIC", QStringLiteral("NAME %1").arg(r + 3));
  }
  g.setCell(2, "TOPIC", "NAME 7\n");  // the same cleaned name as row 4
  g.setCell(4, "TOPIC", "NAME 7");
  EXPECT_EQ(MergePreselection(0), 0);
  EXPECT_EQ(MergePreselection(4), 3);
  // The candidates are the cleaned names of the other rows, in row order and with duplicates kept,
  // so NAME 7 appears twice.
  EXPECT_EQ(MergeCandidates(0), QStringList({"NAME 4", "NAME 7", "NAME 6", "NAME 7"}));
  // Topic 3 (row 0) into "NAME 7": the lower of the two rows takes it.
  const int target = MergeTopic(0, "NAME 7");
  // Rows 2 and 4 both carry NAME 7 after cleaning, and the merge goes to row 4. Removing row 0
  // shifts that row to index 3, the index returned. Topic 3's number and keywords are appended
  // after the target's own, with the keywords behind a blank line.
  EXPECT_EQ(target, 3);
  ASSERT_EQ(g.rowCount(), 4);
  EXPECT_EQ(g.cell(3, "NO"), "7 3");
  EXPECT_EQ(g.cell(3, "KEYWORDS"), "w7; v7\n\nw3; v3");
  EXPECT_EQ(g.cell(3, "TOPIC"), "NAME 7");
  // The old row 2 (topic 5) has moved up to row 1.
  EXPECT_EQ(g.cell(1, "NO"), "5");
  // A name that no row carries gives -1 and merges nothing.
  EXPECT_EQ(MergeTopic(1, "NO SUCH NAME"), -1);
  g.setCell(0, "TOPIC", "");
  // Row 0 now holds topic 4, so an empty name is cleaned to "TOPIC 4".
  EXPECT_EQ(CleanTopicName(0), "TOPIC 4");
}

TEST_F(TopicPage, EditRemovesItemsAndExcludes) {
  TopicGrid& g = topicRunState().Grid;
  g.setRowCount(1);
  g.setCell(0, "NO", "1");
  g.setCell(0, "KEYWORDS", "apple; pear; plum\n\nred apple; big pear");
  g.setCell(0, "EXCEPTIONS", "apple pie; ");
  g.setCell(0, "SPELLING CORRECTIONS", "aple = apple; peer = pear; ");
  // Words and phrases are split at the blank line. Group 3 holds the corrections with their "; "
  // separators removed.
  const auto groups = TopicEditGroups(0);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0], (std::pair<QString, QStringList>{"WORDS", {"apple", "pear", "plum"}}));
  EXPECT_EQ(groups[1], (std::pair<QString, QStringList>{"PHRASES", {"red apple", "big pear"}}));
  EXPECT_EQ(groups[3].second, QStringList({"aple = apple", "peer = pear"}));

  struct Case {
    QString group, item, keywords;
  } cases[] = {
      {"WORDS", "plum", "apple; pear\n\nred apple; big pear"},  // the last word before the phrases
      {"WORDS", "kiwi", "apple; pear\n\nred apple; big pear"},  // found nowhere
      {"WORDS", "apple", "pear\n\nred apple; big pear"},
      {"PHRASES", "big pear", "pear\n\nred apple"},
  };
  // Each case works on the cell as the previous case left it. Removing "kiwi", which is in no
  // list, leaves the cell unchanged.
  for (const Case& c : cases) {
    RemoveTopicItems(0, {{c.group, c.item}}, false);
    EXPECT_EQ(g.cell(0, "KEYWORDS"), c.keywords) << c.item.toStdString();
  }
  currentModel().exclusionList.clear();
  // The engine hook reports no word as excluded, so the exclusions come only from the removed
  // items.
  exclusionHooks().excludedByEngine = [](const QString&) { return false; };
  // With exclusion on, a removed correction adds its corrected word ("pear") to the exclusion
  // list. A removed exception adds its text with an underscore for the space ("apple_pie").
  RemoveTopicItems(0, {{"SPELLING CORRECTIONS", "peer = pear"}, {"EXCEPTIONS", "apple pie"}}, true);
  EXPECT_EQ(g.cell(0, "SPELLING CORRECTIONS"), "aple = apple");
  EXPECT_EQ(g.cell(0, "EXCEPTIONS"), "");
  EXPECT_TRUE(currentModel().exclusionList.contains("pear"));
  EXPECT_TRUE(currentModel().exclusionList.contains("apple_pie"));
  exclusionHooks() = {};
}

}  // namespace
}  // namespace vx
