// The Exclusion and Substitution tabs, the controls around the category tree,
// the Undo buttons and the small entry dialogs, driven from the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ExclusionEdits.h"
#include "kwic/KwicFrm.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/ListEditingFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramMain.h"
#include "shell/TextProcessingOptions.h"
#include "shell/UndoFrm.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

using test::waitFor;

// Each test starts the program without a project and sets a small model by hand. The exclusion
// list holds only "THE", there is one empty substitution row and the journal is empty. The lists
// are then redrawn from that model. The counts the tests expect start from this state.
class ListEditingFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{
        "VerbolexTest-lists-" + QString::number(QCoreApplication::applicationPid()), false});
    ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath()}));
    ASSERT_TRUE(waitFor([] { return mainState().FirstActivationDone; }));
    w = program_->mainWindow();
    // Makes the engine exclude no words, so the list shows only what the model holds.
    exclusionHooks().excludedByEngine = [](const QString&) { return false; };
    currentModel().exclusionList = {"THE"};
    // One default substitution row; later, the removal check expects the grid to come back to this
    // single empty row.
    currentModel().substitutions = {{}};
    changeJournal().clear();
    ShowDictionaryLists(w);
  }
  void TearDown() override {
    // A scripted runner from a test would otherwise answer dialogs during shutdown and in later
    // tests.
    dialogRunner() = [](QDialog& d) { return d.exec(); };
    if (program_) program_->shutdown();
    program_.reset();
    test::ResetProgramWideState();
  }
  // Finds the button by object name; a missing name yields nullptr, so a click on it would crash
  // the test rather than fail it.
  QToolButton* button(const char* name) { return w->findChild<QToolButton*>(name); }
  // Exact-text matches only. The previous selection is cleared first, so only the named word is
  // removed or edited.
  void select(QListWidget* list, const QString& text) {
    list->clearSelection();
    for (auto* item : list->findItems(text, Qt::MatchExactly)) {
      item->setSelected(true);
      list->setCurrentItem(item);
    }
  }

  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w = nullptr;
};

TEST_F(ListEditingFormTest, ExclusionTab) {
  w->DictNotebook->setCurrentIndex(PageExclusion);
  // Answers only the new-word dialog, entering two words on two lines; any other dialog is
  // rejected.
  dialogRunner() = [](QDialog& d) {
    auto* words = qobject_cast<TNewWord*>(&d);
    if (!words) return int(QDialog::Rejected);
    words->Edit1->setPlainText("all right\nokay");
    return int(QDialog::Accepted);
  };
  button("AddExclusionBtn")->click();
  // Three entries: "THE" plus the two new words. The space in "all right" becomes an underscore.
  EXPECT_EQ(w->EListBox->count(), 3);
  EXPECT_EQ(w->EListBox->item(0)->text(), "all_right");  // sorted

  select(w->EListBox, "okay");
  EXPECT_TRUE(button("RemoveExclusionBtn")->isEnabled());
  // The Delete key removes the selected word, just as the Remove button would, and the removal is
  // journalled with the code "DE".
  QTest::keyClick(w->EListBox, Qt::Key_Delete);
  EXPECT_EQ(currentModel().exclusionList, QStringList({"THE", "all_right"}));
  EXPECT_EQ(changeJournal().entries().back().code, "DE");

  SCOPED_TRACE("Undo of the removal from the dialog");
  // The undo dialog shows two journal rows. Undoing the first removes it from the grid and brings
  // "okay" back.
  dialogRunner() = [](QDialog& d) {
    auto* undo = qobject_cast<TUndoDlg*>(&d);
    if (!undo) return int(QDialog::Rejected);
    undo->LoadUndo();
    EXPECT_EQ(undo->UndoGrid->rowCount(), 2);
    undo->UndoGrid->selectRow(0);
    undo->UndoBtnClick();
    EXPECT_EQ(undo->UndoGrid->rowCount(), 1);
    return int(QDialog::Accepted);
  };
  button("UndoExclusionBtn")->click();
  EXPECT_TRUE(currentModel().exclusionList.contains("okay"));
  EXPECT_EQ(w->EListBox->count(), 3);
  // Only one entry is left in the journal once the list closes, the undone one having been
  // dropped.
  EXPECT_EQ(changeJournal().size(), 1);  // the undone entry left when the list closed

  SCOPED_TRACE("import of a model file's exclusion section, after the question");
  const QString folder = test::freshFolder("exclusion-import") + "/";
  QFile f(folder + "m.vmodel");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // CRLF lines with an exclusion and a substitution section; only "OF" is expected to reach the
  // exclusion list.
  f.write("[EXCLUSION]\r\nOF\r\n\r\n[SUBSTITUTION]\r\nA\tB\r\n");
  f.close();
  // The scripted file name answers the open dialog, and the yes answers the question asked before
  // the import.
  script_->files = {folder + "m.vmodel"};
  script_->answers = {mrYes};
  button("ImportExclusionBtn")->click();
  EXPECT_TRUE(currentModel().exclusionList.contains("OF"));

  script_->files = {folder + "out.stop"};
  button("ExportExclusionBtn")->click();
  EXPECT_TRUE(QFile::exists(folder + "out.stop"));

  SCOPED_TRACE("a word from another window: listed at once, no journal entry of its own");
  // A word added through the kwic host must show in the list at once without adding its own
  // journal entry, so the size is taken before the call.
  const int entries = changeJournal().size();
  ASSERT_TRUE(kwicHost().addToExclusion);
  kwicHost().addToExclusion("ZULU");
  EXPECT_EQ(w->EListBox->findItems("ZULU", Qt::MatchExactly).size(), 1);
  EXPECT_EQ(changeJournal().size(), entries);
}

TEST_F(ListEditingFormTest, SubstitutionTab) {
  w->DictNotebook->setCurrentIndex(PageSubstitution);
  QStringList pairs{"colour", "color", "grey", "gray"};
  // Each accepted dialog consumes one from/to pair; once the pairs run out, the dialog is
  // rejected.
  dialogRunner() = [&pairs](QDialog& d) {
    auto* sub = qobject_cast<TAddSubstitutionDlg*>(&d);
    if (!sub || pairs.isEmpty()) return int(QDialog::Rejected);
    QTest::keyClicks(sub->FromS, pairs.takeFirst());
    QTest::keyClicks(sub->ToS, pairs.takeFirst());
    // The field shows typed text in upper case, so the stored pairs below are upper case.
    EXPECT_EQ(sub->FromS->text(), sub->FromS->text().toUpper());  // the case rule of Add
    return int(QDialog::Accepted);
  };
  button("AddSubBtn")->click();
  button("AddSubBtn")->click();
  // After the additions, the model holds only the two pairs; the initial empty row is gone.
  EXPECT_EQ(currentModel().substitutions,
            (std::vector<SubstitutionRow>{{"COLOUR", "COLOR"}, {"GREY", "GRAY"}}));
  ASSERT_EQ(w->SubGrid->rowCount(), 2);

  QTableWidget* grid = w->SubGrid;
  grid->clearSelection();
  grid->selectRow(0);
  EXPECT_TRUE(button("EditSubBtn")->isEnabled());
  // Multi-selection makes selectRow(1) add to the selection, so Edit must turn off for two rows
  // while Remove stays on.
  grid->setSelectionMode(QAbstractItemView::MultiSelection);
  grid->selectRow(1);
  EXPECT_FALSE(button("EditSubBtn")->isEnabled());  // two rows
  EXPECT_TRUE(button("RemoveSubBtn")->isEnabled());
  // Removing both rows leaves the one empty row, and with nothing to export the export button is
  // disabled.
  button("RemoveSubBtn")->click();
  EXPECT_TRUE(currentModel().substitutions[0].word.isEmpty());
  EXPECT_EQ(grid->rowCount(), 1);  // the one empty row
  EXPECT_FALSE(button("ExportSubstitutionBtn")->isEnabled());
}

TEST_F(ListEditingFormTest, ControlsAroundTheTree) {
  // Tab-indented lines are children of the line above: B has the entries day and good_day, and A
  // has none.
  currentModel().tree.fromTabLines({"B", "\tday (1)", "\tgood_day (1)", "A"});
  {
    // A model chosen in the list (Sort needs one), none loaded.
    const QSignalBlocker block(w->CategorizationList);
    // The signal blocker adds the model name without the list's change handler running, so nothing
    // is loaded.
    w->CategorizationList->addItem("model.vmodel");
    w->CategorizationList->setCurrentIndex(w->CategorizationList->count() - 1);
  }
  ShowDictionaryLists(w);
  textSettings().isShowWarnings = true;
  // The warnings button appears only after the observers see isShowWarnings; the check then
  // reports the pair "day\tgood_day".
  notifyStateObservers();
  QToolButton* warnings = button("CheckWarnings");
  ASSERT_NE(warnings, nullptr);
  EXPECT_FALSE(warnings->isHidden());
  warnings->click();
  EXPECT_EQ(script_->texts("message").last(), "day\tgood_day");

  script_->answers = {mrYes};
  // The yes answers the question asked before sorting; afterwards A comes first.
  button("SortBtn")->click();
  EXPECT_EQ(currentModel().tree.toTabLines().first(), "A");

  w->findChild<QLineEdit*>("SearchCode")->setText("good");

  SCOPED_TRACE("development commands only in debug mode, the cut after a confirmation");
  auto* edit = w->findChild<TListEditing*>("ListEditing");
  ASSERT_NE(edit, nullptr);
  DebugMode() = false;
  // Without debug mode, a Ctrl double-click still shows a message that starts with "day".
  edit->AdvPanel4DblClick(Qt::ControlModifier);
  EXPECT_TRUE(script_->texts("message").last().startsWith("day"));
  DebugMode() = true;
  script_->answers = {mrYes};
  currentModel().tree.fromTabLines({"A", "\tw (3)"});
  // With debug mode on and a yes answer, the Alt double-click turns "w (3)" into "w (1)".
  edit->AdvPanel4DblClick(Qt::AltModifier);
  EXPECT_EQ(currentModel().tree.toTabLines(), QStringList({"A", "\tw (1)"}));
  edit->AdvPanel4DblClick(Qt::ControlModifier);
  EXPECT_EQ(script_->texts("message").last(), "w (1)");
  DebugMode() = false;

  SCOPED_TRACE("a predictive criterion forces the minimum, with its message on Postprocessing");
  TextProcessingSettings& s = textSettings();
  s.MaxItems = true;
  s.ForceInclude = 0;
  s.ForceExclude = false;
  s.MaxItemCriteria = 3;
  w->DictNotebook->setCurrentIndex(NewPageOptions);
  // Clears earlier messages, so the check below sees only the one raised by this change.
  script_->clear();
  // Setting MaxItemCriteria to 3 with MaxItems on turns on ForceExclude and raises the minimum to
  // 10, with a single message.
  TextOptionChanged("MaxItemCriteria");
  EXPECT_TRUE(s.ForceExclude);
  EXPECT_EQ(s.MinStat2, 10);
  EXPECT_EQ(script_->texts("message"), QStringList({"Minimum frequency set to 10 or more!"}));
}

TEST_F(ListEditingFormTest, EntryDialogs) {
  TCommentDlg comment(w);
  comment.show();
  // Clicking shape 3 sets the tag to 3 and shows its label with a leading space.
  QTest::mouseClick(comment.Shapes[3], Qt::LeftButton);
  EXPECT_EQ(comment.tag(), 3);
  EXPECT_EQ(comment.LabelPanel->text(), " Need review");
  // Ctrl+D inserts text at the start of the memo that begins with "[".
  QTest::keyClick(comment.Memo1, Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(comment.Memo1->toPlainText().startsWith("["));

  dialogRunner() = [](QDialog& d) {
    auto* labels = qobject_cast<TMemoTypeDlg*>(&d);
    if (!labels) return int(QDialog::Rejected);
    labels->M[3]->setText("Check");
    return int(QDialog::Accepted);
  };
  // The scripted label dialog renames label 3, and the panel shows the new name.
  comment.EditLabels();
  EXPECT_EQ(comment.LabelPanel->text(), " Check");

  TNewWord* words = NewWordDialog();
  words->Edit1->setFocus();
  // In the new-word field, a typed space becomes an underscore and the caret is kept.
  QTest::keyClicks(words->Edit1, "^ab cd");
  EXPECT_EQ(words->Edit1->toPlainText(), "^ab_cd");
}

}  // namespace
}  // namespace vx
