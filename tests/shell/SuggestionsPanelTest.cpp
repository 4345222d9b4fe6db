// The Suggestions page beside the word grid, driven from the grid of the
// running program on the sample project: a selected word brings its
// suggestions, check marks follow their words through sorting and Less/More,
// and the checked suggestions go on to the exclusion list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QUuid>
#include <utility>

#include "FakeServer.h"
#include "MainTestSupport.h"
#include "TestEnv.h"
#include "ai/AIEngines.h"
#include "ai/AIHub.h"
#include "ai/AISettings.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ProcessFile.h"
#include "run/RunState.h"
#include "services/F_StrLst.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/AIWiring.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/FrequencyResults.h"
#include "shell/InterfaceLanguage.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramSettings.h"
#include "shell/Suggestions.h"
#include "shell/SuggestionsPanelFrm.h"
#include "shell/SuggestionsWiring.h"
#include "shell/Verbole2.h"
#include "shell/WordGrid.h"
#include "shell/WordGridActions.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

using test::waitFor;

class SuggestionsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    runHooks().pause = [](int) {};
    runHooks().progressIntervalMs = 0;
    const QString name = "VerbolexSuggest-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    package_ = test::MakeSampleProject();
    ASSERT_FALSE(package_.isEmpty());
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{name, false});
    ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath(), package_}));
    ASSERT_TRUE(
        waitFor([] { return mainState().FirstActivationDone && !programState().StartingUp; }));
    w = program_->mainWindow();
    ASSERT_TRUE(w && ProjectIsOpen());
    panel = SuggestionsPanel();
    ASSERT_NE(panel, nullptr);
  }
  void TearDown() override {
    if (program_) program_->shutdown();
    program_.reset();
    CloseThefile();
    currentModel().clearLists();
    changeJournal().clear();
    MovedGridWords().clear();
    InvalidateSuggestions();
    test::ResetProgramWideState();
  }
  QTreeWidgetItem* sameStart() {
    for (int i = 0; i < panel->SuggestTree->topLevelItemCount(); ++i)
      if (panel->SuggestTree->topLevelItem(i)->text(0) == "SAME START")
        return panel->SuggestTree->topLevelItem(i);
    return nullptr;
  }
  QStringList treeTexts() {
    QStringList out;
    for (const SuggestionRow& r : panel->rows())
      out << r.text + (r.checked ? QStringLiteral("*") : QString());
    return out;
  }
  // The Frequencies page with the leftover words beside the Suggestions page; HANDSOMELY and
  // HANDSOMER join the run's words. Returns the grid row of HANDSOME.
  int showSuggestionsPage() {
    if (!w->setActivePage(PageFrequency)) return -1;
    if (!waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 0; }))
      return -1;
    w->Notebook->setCurrentIndex(1);
    if (!waitFor([] { return frequencyPage().shownList == ShowLeftover; })) return -1;
    // No thesaurus: the sections come from the text alone.
    if (auto* list = w->findChild<QComboBox*>("ThesaurusList")) list->setCurrentIndex(0);
    w->show();
    w->RightNotebook->setCurrentWidget(w->PageSuggestions);
    if (!waitFor([this] { return w->RightNotebook->isVisible(); })) return -1;
    // The grid moved onto the Leftover tab shows at the next turn of the event loop.
    QApplication::processEvents();
    FastStringList& leftover = runState().LeftoverWords;
    leftover.SetValue(leftover.Add("HANDSOMELY"), 1, 3);
    leftover.SetValue(leftover.Add("HANDSOMER"), 1, 5);
    InvalidateSuggestions();
    panel->clearTree();
    for (int r = 0; r < w->WordGrid->model()->rowCount(); ++r)
      if (w->WordGrid->model()->index(r, 0).data().toString() == "HANDSOME") return r;
    return -1;
  }
  // A click on the word's cell, as the user selects it.
  void clickRow(int row) {
    const QModelIndex cell = w->WordGrid->model()->index(row, 0);
    w->WordGrid->scrollTo(cell);
    QTest::mouseClick(w->WordGrid->viewport(), Qt::LeftButton, {},
                      w->WordGrid->visualRect(cell).center());
  }
  int rowOf(const QString& text) {
    const SuggestionRows rows = panel->rows();
    for (int p = 0; p < int(rows.size()); ++p)
      if (rows[p].text == text) return p;
    return -1;
  }
  QString package_;
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w = nullptr;
  TSuggestionsPanel* panel = nullptr;
};

TEST_F(SuggestionsPanelTest, SelectedWordsBringSuggestionsThatGoOnToTheExclusionList) {
  const int viewRow = showSuggestionsPage();
  ASSERT_GE(viewRow, 0);
  const QString word = "HANDSOME";
  // The user's click on the word in the grid brings its suggestions.
  clickRow(viewRow);
  EXPECT_EQ(SuggestionItems(), word);
  ASSERT_TRUE(waitFor([this] { return sameStart() != nullptr; }))
      << SuggestionItems().toStdString() << "|" << treeTexts().join(",").toStdString();
  QStringList texts = treeTexts();
  ASSERT_TRUE(texts.contains("SAME START")) << texts.join(",").toStdString();
  EXPECT_TRUE(texts.contains("HANDSOMER (5)"));
  EXPECT_TRUE(texts.contains("HANDSOMELY (3)"));
  for (const QString& t : texts) EXPECT_FALSE(t.startsWith(word + " (")) << t.toStdString();
  const int computed = suggestionPanel().computations;
  // The same selection again computes nothing.
  frequencyHooks().showSuggestions(word);
  EXPECT_EQ(suggestionPanel().computations, computed);

  // The last suggestion is checked; every sort keeps the mark on that word.
  QTreeWidgetItem* heading = sameStart();
  ASSERT_NE(heading, nullptr);
  QTreeWidgetItem* last = heading->child(heading->childCount() - 1);
  const QString checked = last->text(0);
  last->setCheckState(0, Qt::Checked);
  for (QAction* sort : {panel->Alphabetically1, panel->Byfrequency1, panel->ByRelevance1}) {
    sort->trigger();
    texts = treeTexts();
    EXPECT_TRUE(texts.contains(checked + "*")) << sort->objectName().toStdString();
    EXPECT_EQ(texts.filter(QRegularExpression("\\)\\*$")).size(), 1);
  }
  // "More" computes again and checks the same word again.
  panel->MoreBtn->click();
  EXPECT_TRUE(suggestionPanel().MoreSuggestions);
  EXPECT_GT(suggestionPanel().computations, computed);
  EXPECT_TRUE(treeTexts().contains(checked + "*"));

  // The frequency filter hides the rarer suggestions, never the heading.
  panel->Byfrequency1->trigger();
  heading = sameStart();
  panel->MinSuggestion->setValue(SuggestionNumber(heading->child(0)->text(0)));
  heading = sameStart();
  EXPECT_FALSE(heading->isHidden());
  EXPECT_TRUE(heading->child(heading->childCount() - 1)->isHidden());
  panel->MinSuggestion->setValue(1);

  // Checked suggestions go to the exclusion list and are not suggested again.
  panel->SuggestPopupPopup();
  ASSERT_TRUE(panel->ToExclusion->isEnabled());
  EXPECT_FALSE(panel->Checkselecteditems1->isVisible() &&
               panel->Uncheckselecteditems1->isVisible());
  const QString sent = checked.section(" (", 0, 0);
  panel->ToExclusion->trigger();
  EXPECT_TRUE(currentModel().exclusionList.contains(sent, Qt::CaseInsensitive));
  EXPECT_TRUE(MovedGridWords().contains(sent));
  EXPECT_FALSE(treeTexts().contains(checked + "*"));
  suggestionPanel().ShownSuggestionText.clear();
  frequencyHooks().showSuggestions(word);
  for (const QString& t : treeTexts()) EXPECT_FALSE(t.startsWith(sent + " (")) << t.toStdString();
}

// The panel's AI button asks a service (a fake one on this machine) which suggestions
// relate to the selected word and checks those it names; "Wait!" headings show their picture.
TEST_F(SuggestionsPanelTest, AIChecksRelatedSuggestions) {
  const int viewRow = showSuggestionsPage();
  ASSERT_GE(viewRow, 0);
  clickRow(viewRow);
  ASSERT_TRUE(waitFor([this] { return rowOf("HANDSOMER (5)") > 0; }));
  const int related = rowOf("HANDSOMER (5)"), unrelated = rowOf("HANDSOMELY (3)");
  ASSERT_GT(unrelated, 0);

  test::FakeServer server;
  std::vector<QByteArray> prompts;
  server.answer = [&](const test::RecordedRequest& r) {
    prompts.push_back(r.body);
    const QByteArray lines = QByteArray::number(related) + ") Related\\n" +
                             QByteArray::number(unrelated) + ") unrelated\\n" + "99) related";
    return test::CannedAnswer{
        200, R"({"model":"svc","choices":[{"message":{"content":")" + lines +
                 R"("}}],"usage":{"prompt_tokens":5,"completion_tokens":2,"total_tokens":7}})"};
  };
  ASSERT_TRUE(SetAIBaseAddressForTest("OpenAI", QUrl(QString::fromLatin1(server.base()))));
  AIEngineSettings& engines = aiEngineSettings();
  engines.ConfiguredEngines = {{"OpenAI", 0}};
  engines.EngineKeys = {{"OpenAI", "sk-suggest"}};
  engines.HardwareCheckDone = true;
  aiHub().setTransport(MakeHttpAiTransport());
  aiHub().LastModel = "OpenAI\tgpt-4o";
  const auto setIfEmpty = std::exchange(aiHub().hooks.setIfEmpty, nullptr);
  const auto connected = std::exchange(aiHub().hooks.internetConnected, [] { return true; });
  const auto window = std::exchange(aiHub().hooks.showWindow, nullptr);
  struct Restore {
    std::function<void()> undo;
    ~Restore() { undo(); }
  } restore{[&] {
    aiHub().hooks.setIfEmpty = setIfEmpty;
    aiHub().hooks.internetConnected = connected;
    aiHub().hooks.showWindow = window;
    aiEngineSettings() = AIEngineSettings{};
    ResetAIBaseAddresses();
  }};

  ASSERT_TRUE(panel->AiBtn2->isVisible());
  MainAIMenu& m = mainAIMenu();
  panel->AiBtn2->click();
  ASSERT_TRUE(waitFor([&] { return m.menu->isVisible(); }));
  EXPECT_TRUE(m.Selectrelateditems1->isVisible());
  EXPECT_TRUE(m.SelectItemsMnu->isVisible());
  EXPECT_FALSE(m.Explainrelationship1->isEnabled()) << "nothing checked yet";
  m.menu->hide();

  m.Selectrelateditems1->trigger();
  ASSERT_EQ(prompts.size(), 1u);
  const QString body = QString::fromUtf8(prompts[0]);
  EXPECT_TRUE(body.contains("related to the word \\\"HANDSOME\\\"")) << body.toStdString();
  EXPECT_TRUE(body.contains(QString::number(related) + ") HANDSOMER")) << body.toStdString();
  const SuggestionRows rows = panel->rows();
  EXPECT_TRUE(rows[related].checked);
  EXPECT_FALSE(rows[unrelated].checked);
  for (const SuggestionRow& r : rows)
    if (r.text != "HANDSOMER (5)") EXPECT_FALSE(r.checked) << r.text.toStdString();

  // A "Wait!" heading shows the open picture while expanded, the closed one when folded.
  panel->setRows({{"Wait!", 0}, {"HANDSOMER (5)", 1}});
  QTreeWidgetItem* wait = panel->SuggestTree->topLevelItem(0);
  EXPECT_EQ(wait->data(0, Qt::UserRole + 1).toInt(), 1);
  EXPECT_FALSE(wait->icon(0).isNull());
  wait->setExpanded(false);
  EXPECT_EQ(wait->data(0, Qt::UserRole + 1).toInt(), 0);
  suggestionPanel().CollapsedSuggestionSections.clear();
}

TEST_F(SuggestionsPanelTest, TheSecondaryThesaurusListFollowsThePrimaryChoice) {
  auto* list = w->findChild<QComboBox*>("ThesaurusList");
  auto* second = w->findChild<QComboBox*>("ThesaurusList2");
  ASSERT_TRUE(list && second);
  {
    const QSignalBlocker block(list);
    list->clear();
    list->addItems({"<none>", "English", "Missing"});
  }
  list->setCurrentIndex(1);
  EXPECT_FALSE(second->isHidden());
  EXPECT_EQ(second->count(), 2);
  EXPECT_EQ(second->itemText(1), "Missing");
  EXPECT_EQ(suggestionPanel().PrimaryThesaurusIndex, 1);
  list->setCurrentIndex(0);
  EXPECT_TRUE(second->isHidden());

  // Both choices are kept in the model file and come back with it.
  ASSERT_FALSE(programState().CurrentModelFile.isEmpty());
  TCategorizationModel& model = currentModel();
  {
    const QSignalBlocker block(list);
    list->clear();
    list->addItems({"<none>", "English", "Alpha", "Beta"});
  }
  model.entries.ThesaurusList =
      model.entries.ThesaurusList2 = {"<none>", "English", "Alpha", "Beta"};
  list->setCurrentIndex(2);
  second->setCurrentIndex(second->findText("Beta"));
  EXPECT_EQ(model.ThesaurusList, "Alpha");
  EXPECT_EQ(model.ThesaurusList2, "Beta");
  const QString modelFile = programState().CurrentModelFile;
  ASSERT_TRUE(SaveCategorizationProcess(modelFile, false));
  list->setCurrentIndex(1);
  second->setCurrentIndex(0);
  LoadCategorizationProcess(modelFile);
  EXPECT_EQ(list->currentText(), "Alpha");
  EXPECT_FALSE(second->isHidden());
  EXPECT_EQ(second->currentText(), "Beta");
  EXPECT_EQ(suggestionPanel().SecondaryThesaurusIndex, second->currentIndex());
}

// Without the legacy English file the list starts on the WordNet package.
TEST(ThesaurusListDefault, WordNetWhenTheLegacyFileIsMissing) {
  const QStringList entries = {"<none>", "English", "Medical", "WordNet"};
  EXPECT_EQ(DefaultThesaurusIndex(entries, "", false), 3);
  EXPECT_EQ(DefaultThesaurusIndex(entries, "", true), 1);
  EXPECT_EQ(DefaultThesaurusIndex(entries, "Medical", false), 2);
  EXPECT_EQ(DefaultThesaurusIndex(entries, "Gone", false), 3);
  EXPECT_EQ(DefaultThesaurusIndex({"<none>", "English"}, "", false), 1);
}

}  // namespace
}  // namespace vx
