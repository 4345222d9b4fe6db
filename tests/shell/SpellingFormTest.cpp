// The spelling dialogs driven from the main window: the current-languages label
// and its dictionary chooser, "Replace Word" from the word grid's "Substitute
// with...", and the automatic correction hook of the run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/SpellingDialogsFrm.h"
#include "run/RunState.h"
#include "services/F_StrLst.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/FrequencyResults.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramMain.h"
#include "shell/SpellingWiring.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

using test::waitFor;

// Writes the gzip-wrapped dictionary content. A failed open ends only this helper, not the test
// that calls it.
void writeDictionary(const QString& file, const QByteArray& content) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(GzipDictionaryContent(content));
}

class SpellingFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{
        "VerbolexTest-spelling-" + QString::number(QCoreApplication::applicationPid()), false});
    ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath()}));
    ASSERT_TRUE(waitFor([] { return mainState().FirstActivationDone; }));
    w = program_->mainWindow();
    // The user's own dictionaries win over the program's.
    const QString proof = programFolders().SharedProofFolder;
    ForceFolder(proof);
    writeDictionary(proof + "American.pdct", "test\rCOLOR\rHOUSE\rHOUSES");
    writeDictionary(proof + "French.pdct", "test\rMAISON");
    mainState().SpellingDictionaries = {"American", "French"};
    textSettings().DictionaryList = {"French"};
    w->RefreshOptionControls();
    ShowSpellingLanguages();
  }
  void TearDown() override {
    // TearDown restores the modal runner, removes the hook and drops the speller so the next test
    // builds a new one.
    dialogRunner() = [](QDialog& d) { return d.exec(); };
    clearUnknownWordsHook() = nullptr;
    spellerState().speller.reset();
    spellerState().needsRebuild = true;
    if (program_) program_->shutdown();
    program_.reset();
    test::ResetProgramWideState();
  }

  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w = nullptr;
};

TEST_F(SpellingFormTest, LanguageLabelOpensTheChooser) {
  auto* label = w->findChild<QPushButton*>("LangLbl");
  ASSERT_NE(label, nullptr);
  // The label starts with a space; with two languages it reads " American,  French".
  EXPECT_EQ(label->text(), " French");

  // Checking in the main window's list shows at once and asks for a new speller.
  spellerState().needsRebuild = false;
  w->DictionaryList->item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(label->text(), " American,  French");
  EXPECT_TRUE(spellerState().needsRebuild);

  bool unknownWordsCleared = false;
  clearUnknownWordsHook() = [&] { unknownWordsCleared = true; };
  QStringList shown;
  bool linkVisible = true;
  // The chooser's runner records what is checked and whether the download link shows, then
  // unchecks every entry and accepts.
  dialogRunner() = [&](QDialog& d) {
    auto* choose = qobject_cast<TChooseDictionaryDlg*>(&d);
    if (!choose) return int(QDialog::Rejected);
    shown = choose->checkedEntries();
    linkVisible = choose->DownloadLink->isVisibleTo(choose);
    for (int i = 0; i < choose->DictionaryList->count(); ++i)
      choose->DictionaryList->item(i)->setCheckState(Qt::Unchecked);
    return int(QDialog::Accepted);
  };
  label->click();
  EXPECT_EQ(shown, (QStringList{"American", "French"}));
  EXPECT_FALSE(linkVisible);  // no download address is set
  // Nothing checked: the speller holds "American", the unknown words are gone.
  EXPECT_TRUE(textSettings().DictionaryList.isEmpty());
  ASSERT_TRUE(spellerState().speller);
  EXPECT_TRUE(spellerState().speller->WordExists("color"));
  EXPECT_FALSE(spellerState().speller->WordExists("maison"));
  EXPECT_TRUE(unknownWordsCleared);
  // After the chooser the label is empty and the main window's list has lost its check, so both
  // follow the choice.
  EXPECT_EQ(label->text(), "");
  EXPECT_EQ(w->DictionaryList->item(0)->checkState(), Qt::Unchecked);
}

TEST_F(SpellingFormTest, AddOrRemoveLanguagesSaysWhenTheToolIsMissing) {
  auto* button = w->findChild<QPushButton*>("BitBtn1");
  ASSERT_NE(button, nullptr);
  textSettings().DictionaryList = {"French", "Gone"};
  button->click();
  ASSERT_EQ(script_->texts("message").size(), 1);
  // The message names VXTools.exe when the tool is not there.
  EXPECT_TRUE(script_->texts("message")[0].contains("VXTools.exe"));
  // The list is read again; a vanished dictionary loses its check.
  EXPECT_TRUE(mainState().SpellingDictionaries.contains("American"));
  EXPECT_EQ(textSettings().DictionaryList, QStringList{"French"});
}

TEST_F(SpellingFormTest, ReplaceWordDialogRules) {
  TReplaceWithDlg d;
  d.Suggested->addItems({"HOUSE", "HOUSES"});
  d.Refreshbuttons();
  // OK stays disabled while the replacement is empty or blank, and the arrow button only while no
  // suggestion is selected.
  EXPECT_FALSE(d.OkBtn->isEnabled());
  EXPECT_FALSE(d.SpeedButton1->isEnabled());
  d.ToStr->setText("   ");
  EXPECT_FALSE(d.OkBtn->isEnabled());
  d.Suggested->setCurrentRow(1);
  EXPECT_TRUE(d.SpeedButton1->isEnabled());
  // The arrow button copies the selected suggestion into ToStr, which enables OK.
  d.SpeedButton1->click();
  EXPECT_EQ(d.ToStr->text(), "HOUSES");
  EXPECT_TRUE(d.OkBtn->isEnabled());
}

TEST_F(SpellingFormTest, SubstituteWithOffersSuggestions) {
  textSettings().DictionaryList = {"American"};
  spellerState().needsRebuild = true;
  FastStringList list;
  list.SetValue(list.Add("HOUZE"), 1, 3);
  FrequencyRunTotals totals;
  wordGridModel().fill(list, totals);
  ASSERT_EQ(wordGridModel().rowCount(), 1);
  // The selected row is the word the substitution acts on.
  w->WordGrid->selectRow(0);

  QStringList offered;
  dialogRunner() = [&](QDialog& d) {
    auto* replace = qobject_cast<TReplaceWithDlg*>(&d);
    if (!replace) return int(QDialog::Rejected);
    EXPECT_EQ(replace->FromStr->text(), "HOUZE");
    for (int i = 0; i < replace->Suggested->count(); ++i)
      offered << replace->Suggested->item(i)->text();
    replace->Suggested->setCurrentRow(0);
    replace->SpeedButton1->click();
    return int(QDialog::Accepted);
  };
  // The popup handler is called first because it sets whether "Substitute with..." is enabled for
  // the selection.
  w->WordGrid->PopupMenu1Popup();
  ASSERT_TRUE(w->WordGrid->Substitutewith1->isEnabled());
  w->WordGrid->Substitutewith1->trigger();
  ASSERT_FALSE(offered.isEmpty());
  EXPECT_EQ(offered[0], "HOUSE");
  // An accepted substitution removes the word's row from the grid and adds a HOUZE to HOUSE row to
  // the model's substitutions.
  EXPECT_EQ(wordGridModel().rowCount(), 0);
  bool found = false;
  for (const SubstitutionRow& row : currentModel().substitutions)
    if (row.word == "HOUZE" && row.replacement == "HOUSE") found = true;
  EXPECT_TRUE(found);
}

TEST_F(SpellingFormTest, TheRunCorrectsSpellingThroughTheHook) {
  // Only checks that the running program has installed the spelling hook; the hook is not called
  // here.
  EXPECT_TRUE(static_cast<bool>(runHooks().autoCorrectSpelling));
}

}  // namespace
}  // namespace vx
