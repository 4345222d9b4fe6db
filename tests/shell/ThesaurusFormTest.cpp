// The thesaurus windows driven from the main window: the Categorization tab's
// Suggest > "&Basic..." with its suggested-words window, and "View definition"
// with the definitions window beside the category tree.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtEndian>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/ProjectPackage.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/CategoryTreeModel.h"
#include "dictionaries/DefinitionsFrm.h"
#include "dictionaries/MyThs.h"
#include "dictionaries/QuickSynonyms.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/SuggestDlgFrm.h"
#include "dictionaries/TreeEdits.h"
#include "dictionaries/TwSpellcheck.h"
#include "dictionaries/WordNet.h"
#include "kwic/KwicFrm.h"
#include "platform/Zip.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/FormRegistry.h"
#include "shell/InterfaceLanguageFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramMain.h"
#include "shell/ThesaurusWiring.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

using test::waitFor;

// Writes each value as two little-endian bytes, in order, as binary contents for a package file.
QByteArray words16(std::initializer_list<quint16> values) {
  QByteArray out;
  for (quint16 v : values) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
  }
  return out;
}

// "Motion.vth": RUNNING has the synonyms SPRINT and RACE; WALK has RACE.
void writeMotionPackage(const QString& folder) {
  // The files are written in a fresh work folder and then zipped into the proof folder as
  // Motion.vth, so the thesaurus list filled in SetUp offers "Motion".
  const QString work = test::freshFolder("motion-vth");
  test::writeAll(work + "/Motion.flex", "SPRINT\t6\n\t\n\tS\n");
  // Keys sorted: RACE 0, RUNNING 1, SPRINT 2, WALK 3.
  test::writeAll(work + "/Motion.sidx", "RUNNING\t0\nWALK\t3\nRACE\t5\nSPRINT\t6\n");
  test::writeAll(work + "/Motion.sdat", words16({2, 2, 0, 1, 0, 0, 0}));
  WriteZipArchive(folder + "Motion.vth", {{"Motion.flex", work + "/Motion.flex"},
                                          {"Motion.sidx", work + "/Motion.sidx"},
                                          {"Motion.sdat", work + "/Motion.sdat"}});
}

class ThesaurusFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    // The process id in the name gives each test process its own program name.
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{
        "VerbolexTest-thesaurus-" + QString::number(QCoreApplication::applicationPid()), false});
    // Started without a project; only first activation is awaited.
    ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath()}));
    ASSERT_TRUE(waitFor([] { return mainState().FirstActivationDone; }));
    w = program_->mainWindow();
    // The speller knows the forms of RUNNING's stem.
    const QString proof = programFolders().SharedProofFolder;
    // Ensures the shared proof folder exists before the dictionary and the package are written
    // into it.
    ForceFolder(proof);
    {
      QFile f(proof + "American.pdct");
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // The words are separated by \r; RUNNINGS, RUNNIER and WALKS are the forms the Basic window
      // later offers for RUNNING and WALK.
      f.write(GzipDictionaryContent("test\rRUNNING\rRUNNINGS\rRUNNIER\rWALK\rWALKS"));
    }
    writeMotionPackage(proof);
    // Filled after the package is written, so the list includes Motion.
    FillThesaurusList();
    mainState().SpellingDictionaries = {"American"};
    textSettings().DictionaryList = {"American"};
    // Dropping the speller and flagging a rebuild makes it load from the new American file instead
    // of keeping an earlier one.
    spellerState().speller.reset();
    spellerState().needsRebuild = true;
    // VERBS > MOTION > RUNNING (1), WALK (1).
    CategoryTree& tree = currentModel().tree;
    tree.clear();
    CategoryItem* verbs = tree.add(nullptr, "VERBS");
    CategoryItem* motion = tree.add(verbs, "MOTION");
    // Kept so the definition test can select RUNNING in the tree view.
    running_ = tree.add(motion, "RUNNING (1)");
    tree.add(motion, "WALK (1)");
    // Tells any view hooked to the tree editor that the tree was rebuilt.
    if (treeEditor().changed) treeEditor().changed();
  }
  void TearDown() override {
    // An open suggest window with ticks asks before closing, so an answer is queued first and
    // closing goes through without a real prompt.
    if (TSuggestDlg* dlg = SuggestDialog()) {
      script_->answers.push_back(6);  // Yes, should a question come
      dlg->close();
    }
    // The rights hook, speller and primary thesaurus are reset so none of them carries into the
    // next test; the program is shut down before the program-wide state is reset.
    projectPackageHooks().UserHasRight = nullptr;
    spellerState().speller.reset();
    spellerState().needsRebuild = true;
    primaryThesaurus().reset();
    if (program_) program_->shutdown();
    program_.reset();
    test::ResetProgramWideState();
  }

  // Selects by visible text and fails the test when the list lacks the name.
  void chooseThesaurus(const QString& name) {
    auto* list = w->findChild<QComboBox*>("ThesaurusList");
    ASSERT_NE(list, nullptr);
    const int index = list->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    list->setCurrentIndex(index);
  }

  // Triggers Basic1 from the Suggest button's menu and returns the open window; a missing button
  // or action is recorded as a failure and yields nullptr for the caller's ASSERT.
  TSuggestDlg* basic() {
    auto* button = w->findChild<QToolButton*>("SuggestBtn");
    EXPECT_NE(button, nullptr);
    if (!button) return nullptr;
    QAction* action = button->menu()->findChild<QAction*>("Basic1");
    EXPECT_NE(action, nullptr);
    if (action) action->trigger();
    return SuggestDialog();
  }

  // Texts in column 0 of one header's children; an empty list when the header is missing.
  static QStringList children(QTreeWidget* tree, int header) {
    QStringList out;
    QTreeWidgetItem* h = tree->topLevelItem(header);
    for (int i = 0; h && i < h->childCount(); ++i) out << h->child(i)->text(0);
    return out;
  }

  // Answers questions from its answers queue and records shown texts by kind ("error", "question",
  // "message").
  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w = nullptr;
  CategoryItem* running_ = nullptr;
};

TEST_F(ThesaurusFormTest, SuggestBasicOffersFormsAndAddsTickedOnes) {
  chooseThesaurus("<none>");
  auto* button = w->findChild<QToolButton*>("SuggestBtn");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->menu()->findChild<QAction*>("Advanced1")->isEnabled());
  TSuggestDlg* dlg = basic();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  // Without a thesaurus only the inflected forms, and no legacy file needed.
  EXPECT_EQ(dlg->Notebook->currentIndex(), 1);
  EXPECT_FALSE(dlg->Notebook->isTabEnabled(0));
  EXPECT_TRUE(script_->texts("error").isEmpty());
  ASSERT_EQ(dlg->Suggestions2->topLevelItemCount(), 1);
  // Forms are grouped under one header per category, named by its full path; RUNNING and WALK both
  // sit in \VERBS\MOTION, so one header holds all three forms.
  EXPECT_EQ(dlg->Suggestions2->topLevelItem(0)->text(0), "\\VERBS\\MOTION");
  EXPECT_EQ(children(dlg->Suggestions2, 0), (QStringList{"RUNNIER", "RUNNINGS", "WALKS"}));
  EXPECT_FALSE(dlg->AddBtn->isEnabled());

  // Tab 1 holds the forms; one tick counts in CheckedForms and enables Add.
  ASSERT_TRUE(dlg->tick(1, "\\VERBS\\MOTION", "RUNNIER", true));
  EXPECT_EQ(dlg->CheckedForms, 1);
  ASSERT_TRUE(dlg->AddBtn->isEnabled());
  dlg->AddBtn->click();
  // The added form gets the same " (1)" suffix as the words set up in SetUp, leaves the list, and
  // Add turns off again with nothing ticked.
  EXPECT_NE(currentModel().tree.findByFullName("\\VERBS\\MOTION\\RUNNIER (1)"), nullptr);
  EXPECT_EQ(children(dlg->Suggestions2, 0), (QStringList{"RUNNINGS", "WALKS"}));
  EXPECT_TRUE(dlg->RefreshBtn->isVisible());
  EXPECT_FALSE(dlg->AddBtn->isEnabled());
}

TEST_F(ThesaurusFormTest, PackageSynonymsScoreAndCloseAsksAboutTicks) {
  chooseThesaurus("Motion");
  TSuggestDlg* dlg = basic();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->Notebook->currentIndex(), 0);
  ASSERT_EQ(dlg->Suggestions->topLevelItemCount(), 1);
  // RACE from both words, then SPRINT with its form.
  EXPECT_EQ(children(dlg->Suggestions, 0), (QStringList{"RACE", "SPRINT", "SPRINTS"}));
  // Column 1 holds the score: RACE is a synonym of both RUNNING and WALK, giving 2.
  EXPECT_EQ(dlg->Suggestions->topLevelItem(0)->child(0)->text(1), "2");

  ASSERT_TRUE(dlg->tick(0, "\\VERBS\\MOTION", "RACE", true));
  ASSERT_TRUE(dlg->tick(1, "\\VERBS\\MOTION", "WALKS", true));
  dlg->close();  // the scripted answer is No
  // The question counts ticks across both tabs: one synonym and one form make 2.
  ASSERT_EQ(script_->texts("question").size(), 1);
  EXPECT_EQ(script_->texts("question")[0],
            "Are you sure you want to quit this dialog box without adding the selected 2 "
            "word(s)?");
  // Answering No keeps the window open with its list.
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->Suggestions->topLevelItemCount(), 1);
  script_->answers.push_back(6);
  // With Yes queued, closing hides the window and clears the list.
  dlg->close();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->Suggestions->topLevelItemCount(), 0);
}

TEST_F(ThesaurusFormTest, LegacyChoiceNeedsItsFile) {
  chooseThesaurus("English");
  TSuggestDlg* dlg = basic();
  ASSERT_NE(dlg, nullptr);
  // "English" needs its legacy .THS file, which the proof folder lacks, so only an error shows and
  // both lists stay empty.
  EXPECT_EQ(script_->texts("error"), QStringList{"ENGLISH.THS file not found"});
  EXPECT_EQ(dlg->Suggestions->topLevelItemCount(), 0);
  EXPECT_EQ(dlg->Suggestions2->topLevelItemCount(), 0);
}

TEST_F(ThesaurusFormTest, AddingNeedsTheRightToModifyTheModel) {
  chooseThesaurus("<none>");
  TSuggestDlg* dlg = basic();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->tick(1, "\\VERBS\\MOTION", "WALKS", true));
  // The hook refuses only right 18; Add then shows one message, leaves the tree unchanged and
  // keeps the tick.
  projectPackageHooks().UserHasRight = [](int right) { return right != 18; };
  dlg->AddBtn->click();
  EXPECT_EQ(currentModel().tree.findByFullName("\\VERBS\\MOTION\\WALKS (1)"), nullptr);
  EXPECT_EQ(script_->texts("message").size(), 1);
  EXPECT_EQ(dlg->CheckedForms, 1);
}

TEST_F(ThesaurusFormTest, ShowExistingWordsOnlyHidesAndUncountsAbsentWords) {
  // RUNNIER gets the value 3 among the leftover words, which the forms list shows in column 1.
  runState().LeftoverWords.AddItemWithValues("RUNNIER", 1, 3);
  chooseThesaurus("<none>");
  TSuggestDlg* dlg = basic();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->isWordExists->isEnabled());
  QTreeWidgetItem* header = dlg->Suggestions2->topLevelItem(0);
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(header->childCount(), 3);
  EXPECT_EQ(header->child(0)->text(1), "3");  // RUNNIER occurs in the text
  EXPECT_EQ(header->child(1)->text(1), "");
  ASSERT_TRUE(dlg->tick(1, "\\VERBS\\MOTION", "WALKS", true));
  EXPECT_EQ(dlg->CheckedForms, 1);
  // Only forms with a count stay visible; the hidden WALKS loses its tick from CheckedForms, so
  // Add turns off.
  dlg->isWordExists->setChecked(true);
  EXPECT_FALSE(header->child(0)->isHidden());
  EXPECT_TRUE(header->child(1)->isHidden());
  EXPECT_TRUE(header->child(2)->isHidden());
  EXPECT_EQ(dlg->CheckedForms, 0);
  EXPECT_FALSE(dlg->AddBtn->isEnabled());
  runState().LeftoverWords.Clear();
}

TEST_F(ThesaurusFormTest, SelectedSuggestionShowsDefinitionAndContext) {
  chooseThesaurus("<none>");
  // With ViewDef on, selecting a suggestion fills the definitions window.
  w->findChild<QCheckBox*>("ViewDef")->setChecked(true);
  auto* kwic = FormAs<TKwicDlg>("KwicDlg");
  ASSERT_NE(kwic, nullptr);
  kwic->Detach();  // a floating, visible keyword-in-context window
  TSuggestDlg* dlg = basic();
  ASSERT_NE(dlg, nullptr);
  QTreeWidgetItem* header = dlg->Suggestions2->topLevelItem(0);
  ASSERT_NE(header, nullptr);
  // Selecting a form also moves the keyword-in-context window to list 2 with the word in its
  // field.
  dlg->Suggestions2->setCurrentItem(header->child(2));  // WALKS
  auto* d = FormAs<TDefWindow>("DefWindow");
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->windowTitle(), " WordNet definition(s) of WALKS");
  ASSERT_EQ(d->WordList->count(), 1);
  EXPECT_EQ(d->WordList->item(0)->text(), "WALKS");
  EXPECT_EQ(kwic->KWICList->currentIndex(), 2);
  EXPECT_EQ(kwic->KwicUserWord->text(), "WALKS");
  // A header shows the category panel.
  dlg->Suggestions2->setCurrentItem(header);
  EXPECT_TRUE(d->CatPanel->isVisible());
  EXPECT_EQ(d->CatPanel->toPlainText(), "\\VERBS\\MOTION");
  // Hidden so the floating window does not stay open into later tests.
  kwic->hide();
}

TEST_F(ThesaurusFormTest, ViewDefinitionFollowsTheTreeAndClosingUnchecksIt) {
  auto* d = FormAs<TDefWindow>("DefWindow");
  ASSERT_NE(d, nullptr);
  auto* box = w->findChild<QCheckBox*>("ViewDef");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(d->isVisible());
  box->setChecked(true);
  EXPECT_TRUE(d->isVisible());
  // Selecting a word of the tree lists it and shows its definitions.
  auto* view = qobject_cast<TCategoryTreeView*>(w->ListBox);
  ASSERT_NE(view, nullptr);
  const QModelIndex index = view->treeModel()->indexOf(running_);
  ASSERT_TRUE(index.isValid());
  view->setCurrentIndex(index);
  ASSERT_EQ(d->WordList->count(), 1);
  EXPECT_EQ(d->WordList->item(0)->text(), "RUNNING");
  // Definitions are checked only when English WordNet opened; otherwise only the word list is.
  if (englishWordNet().isOpen()) {
    ASSERT_GT(d->Definition->count(), 0);
    EXPECT_TRUE(d->Definition->item(0)->text().startsWith("RUN"));
  }
  // Closing the window unchecks ViewDef and clears the setting, so selecting the word again does
  // not reopen it.
  d->close();
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(textSettings().ViewDef);
  view->clearSelection();
  view->setCurrentIndex(index);
  EXPECT_FALSE(d->isVisible());
}

}  // namespace
}  // namespace vx
