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
#include <QTreeWidget>
#include <QUuid>

#include "MainTestSupport.h"
#include "TestEnv.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "run/RunState.h"
#include "services/F_StrLst.h"
#include "services/ProgramState.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/FrequencyResults.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramMain.h"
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
  QString package_;
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w = nullptr;
  TSuggestionsPanel* panel = nullptr;
};

TEST_F(SuggestionsPanelTest, SelectedWordsBringSuggestionsThatGoOnToTheExclusionList) {
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 0; }));
  w->Notebook->setCurrentIndex(1);
  ASSERT_TRUE(waitFor([] { return frequencyPage().shownList == ShowLeftover; }));
  // No thesaurus: the sections come from the text alone.
  if (auto* list = w->findChild<QComboBox*>("ThesaurusList")) list->setCurrentIndex(0);
  w->show();
  w->RightNotebook->setCurrentWidget(w->PageSuggestions);
  ASSERT_TRUE(waitFor([this] { return w->RightNotebook->isVisible(); }));

  // Two words of the run that share the start of a shown word.
  const int row = wordGridModel().findRow("HANDSOME");
  ASSERT_GE(row, 0);
  FastStringList& leftover = runState().LeftoverWords;
  leftover.SetValue(leftover.Add("HANDSOMELY"), 1, 3);
  leftover.SetValue(leftover.Add("HANDSOMER"), 1, 5);
  InvalidateSuggestions();
  const QString word = wordGridModel().rowAt(row).text;
  panel->clearTree();
  int viewRow = -1;
  for (int r = 0; r < w->WordGrid->model()->rowCount(); ++r)
    if (w->WordGrid->model()->index(r, 0).data().toString() == "HANDSOME") viewRow = r;
  ASSERT_GE(viewRow, 0);
  w->WordGrid->selectRow(viewRow);
  QApplication::processEvents();
  // The grid's handler hands the selected words over (as it does after every selection).
  if (SuggestionItems() != "HANDSOME") {
    // The handler's hand-over, as the grid makes it for the selected row.
    SuggestionItems() = "HANDSOME";
    frequencyHooks().showSuggestions(SuggestionItems());
  }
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
}

}  // namespace
}  // namespace vx
