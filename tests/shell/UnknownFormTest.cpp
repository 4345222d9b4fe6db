// "Misspellings & Unknowns", "Automatic Replacements" and "Spellchecker"
// driven from where the user reaches them, offscreen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/DropPanelFrm.h"
#include "dictionaries/ReplacementFrm.h"
#include "dictionaries/SpellCheckScan.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/SpellingDialogsFrm.h"
#include "dictionaries/UnknownFrm.h"
#include "dictionaries/UnknownWords.h"
#include "dictionaries/twSpellCheckerFrm.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "kwic/KwicFrm.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/FormRegistry.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramMain.h"
#include "shell/UnknownWiring.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

using test::waitFor;

// Each test gets a freshly started program (or a bare dialog) with program-wide state reset on
// both sides. TearDown puts back everything a test may have replaced or written, so one test's
// speller, dictionary lists or stored corrections never reach the next.
class UnknownFormTest : public ::testing::Test {
 protected:
  // A fresh folder per test keeps the generated tables apart. The reset undoes settings such as
  // MinFreq that a previous test left in the shared settings objects.
  void SetUp() override {
    test::ResetProgramWideState();
    folder_ = test::freshFolder("unknownwords");
  }
  void TearDown() override {
    // Tests replace the runner with lambdas that capture their own locals by reference. Putting
    // back a runner that calls exec() keeps a later dialog from calling into a dead frame.
    dialogRunner() = [](QDialog& d) { return d.exec(); };
    // Dropping the speller and flagging a rebuild makes the next test load its own dictionary
    // instead of reusing words from this one.
    spellerState().speller.reset();
    spellerState().needsRebuild = true;
    // The spell-check lists outlive single calls, as the "Change All" case shows, so they are
    // freed here.
    FreeSpellCheckLists();
    // The stored corrections file is removed because both "Perform" and the Automatic Replacements
    // dialog write to it. A leftover pair would otherwise be offered as a prior correction in the
    // next test.
    QFile::remove(AutocorrectFileName());
    // The program is shut down before the pointer is released, so its windows close while the
    // program object still exists.
    if (program_) program_->shutdown();
    program_.reset();
    test::ResetProgramWideState();
  }

  // Returns nullptr rather than asserting, so callers check with ASSERT_NE. The program name ends
  // in 12 characters of a new UUID, which keeps instances unique. The command line is the test
  // binary's path followed by the given arguments.
  TForm1* start(const QStringList& arguments) {
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{
        "VerbolexTest-unknown-" + QUuid::createUuid().toString(QUuid::Id128).left(12), false});
    if (!program_->start(QStringList{QCoreApplication::applicationFilePath()} + arguments))
      return nullptr;
    // Start-up finishes asynchronously. The first activation must be done before pages and
    // embedded dialogs can be reached.
    if (!waitFor([] { return mainState().FirstActivationDone; })) return nullptr;
    return program_->mainWindow();
  }

  // The only spelling dictionary: "American" with these words.
  static void useDictionary(const QByteArray& words) {
    // The file is gzipped: a "test\r" line comes first, then the given words, each ended by "\r".
    // Setting both dictionary lists and flagging a rebuild makes the next search load exactly this
    // dictionary.
    const QString proof = programFolders().SharedProofFolder;
    ForceFolder(proof);
    QFile f(proof + "American.pdct");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GzipDictionaryContent("test\r" + words));
    f.close();
    mainState().SpellingDictionaries = {"American"};
    textSettings().DictionaryList = {"American"};
    spellerState().needsRebuild = true;
  }

  // ASSERT_TRUE in a void helper only returns from the helper. A failed open marks the test failed
  // but the caller goes on.
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // Compares column 0 exactly, so it is case-sensitive. The tests use the -1 result to check that
  // a word has left the grid.
  static int gridRow(QTableWidget* grid, const QString& word) {
    for (int r = 0; r < grid->rowCount(); ++r)
      if (grid->item(r, 0) && grid->item(r, 0)->text() == word) return r;
    return -1;
  }

  // Holds the scripted answers, file names and list entries that stand in for user input. It also
  // records every message and question shown, by kind.
  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  QString folder_;
};

// Worked numbers: "teh" appears as Teh, teh, TEH and teh, which gives a frequency of 4, and
// "gardn" appears twice. Both reach MinFreq 2. Every other word is in the dictionary, so these two
// are the only unknowns.
TEST_F(UnknownFormTest, SearchQueueAndPerformOnTheProjectsDocuments) {
  const QString data = folder_ + "/letters.dbf";
  test::WriteCaseTable(data, {{"TEXT1", 'M'}, {"GROUP", 'C'}},
                       {{"Teh garden and teh house.", "x"},
                        {"TEH HOUSE had a gardn.", "y"},
                        {"A gardn by teh house.", "x"}});
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  // The dictionary is written after start-up, so it is only read when the first search rebuilds
  // the speller.
  useDictionary("THE\rGARDEN\rHOUSE\rAND\rHAD\rBY\rA");
  TExtractionSettings& settings = extractionSettings();
  settings.MinFreq = 2;
  settings.UnknowninCat = false;
  settings.WordsInPhrases = false;

  ASSERT_TRUE(w->setActivePage(PageExtraction));
  w->FNotebook->setCurrentIndex(3);
  QCoreApplication::processEvents();  // the page is laid out
  TUnknownDlg* dlg = UnknownDlg();
  ASSERT_NE(dlg, nullptr);
  // Switching the sub-page is what embeds the unknown-words dialog in the Misspellings page,
  // checked here through its parent widget.
  EXPECT_EQ(dlg->parentWidget(), w->findChild<QWidget*>("PageMisspellings"));
  EXPECT_TRUE(dlg->isVisibleTo(w));
  // "»" opens the dictionaries drop panel beside the page.
  dlg->SpeedButton2->click();
  QCoreApplication::processEvents();
  ASSERT_NE(DropDlg(), nullptr);
  EXPECT_EQ(DropDlg()->parentWidget(), dlg->DropPanel4);
  EXPECT_TRUE(DropDlg()->isVisible());

  // With no categorization the proposal tree stays empty, and the dialog turns to the page holding
  // the grid of other unknown words.
  dlg->SuggestBtn->click();
  EXPECT_EQ(dlg->UTree->topLevelItemCount(), 0);
  EXPECT_EQ(dlg->UNotebook->currentIndex(), TUnknownDlg::PageOthers);
  const int teh = gridRow(dlg->Ogrid, "TEH");
  const int gardn = gridRow(dlg->Ogrid, "GARDN");
  // Any error text shown during the search is printed with the failure to help diagnosis.
  ASSERT_GE(teh, 0) << script_->texts("error").join("|").toStdString();
  ASSERT_GE(gardn, 0);
  EXPECT_EQ(dlg->Ogrid->item(teh, 2)->text(), "4");
  EXPECT_EQ(dlg->Ogrid->item(teh, 1)->text(), "");  // too short for suggestions
  EXPECT_EQ(dlg->Ogrid->item(gardn, 1)->text(), "GARDEN");
  EXPECT_EQ(dlg->Ogrid->item(gardn, 2)->text(), "2");
  // The words of the last search are kept program-wide in uppercase, in the order shown.
  EXPECT_EQ(lastUnknownWords().unknownWords, QStringList({"GARDN", "TEH"}));

  // "Replace in text" asks for the replacement in "Replace Word".
  QString asked;
  // Records what "Replace Word" showed on entry as From>To, then answers "the" for teh and
  // "garden" otherwise. Any other dialog is rejected.
  dialogRunner() = [&](QDialog& d) {
    auto* replace = qobject_cast<TReplaceWithDlg*>(&d);
    if (!replace) return int(QDialog::Rejected);
    asked = replace->FromStr->text() + ">" + replace->ToStr->text();
    replace->ToStr->setText(replace->FromStr->text() == "teh" ? "the" : "garden");
    return int(QDialog::Accepted);
  };
  // TEH has no suggestion, so the dialog opens with an empty replacement: "teh>". It gets the
  // lowercase form of the grid word.
  dlg->Ogrid->selectRow(teh);
  ASSERT_TRUE(dlg->ReplaceInTextBtn->isEnabled());
  dlg->ReplaceInTextBtn->click();
  EXPECT_EQ(asked, "teh>");
  // "To Substitution" goes through the same dialog, prefilled from the grid's suggestion column,
  // so GARDEN arrives as "garden".
  dlg->Ogrid->selectRow(gridRow(dlg->Ogrid, "GARDN"));
  dlg->ToSubstitutionBtn->click();
  EXPECT_EQ(asked, "gardn>garden");
  // Each accepted answer queues one action, tagged REPLACE or SUBSTITUTE, and takes the word out
  // of the grid.
  ASSERT_EQ(dlg->Actionlist->count(), 2);
  EXPECT_EQ(dlg->Actionlist->item(0)->text(), "REPLACE: teh -> the");
  EXPECT_EQ(dlg->Actionlist->item(1)->text(), "SUBSTITUTE: gardn -> garden");
  EXPECT_EQ(gridRow(dlg->Ogrid, "TEH"), -1);

  // "Remove Action" gives the word back to the grid with its frequency.
  dlg->Actionlist->item(1)->setSelected(true);
  ASSERT_TRUE(dlg->RemoveActionBtn->isEnabled());
  dlg->RemoveActionBtn->click();
  ASSERT_EQ(dlg->Actionlist->count(), 1);
  const int back = gridRow(dlg->Ogrid, "GARDN");
  ASSERT_GE(back, 0);
  EXPECT_EQ(dlg->Ogrid->item(back, 2)->text(), "2");

  // "Keyword-in-Context" searches the selected words in the floating window.
  auto* kwic = FormAs<TKwicDlg>("KwicDlg");
  ASSERT_NE(kwic, nullptr);
  dlg->Ogrid->selectRow(back);
  ASSERT_TRUE(dlg->Keywordincontext2->isEnabled());
  dlg->Keywordincontext2->click();
  EXPECT_EQ(kwic->KwicUserWord->text(), "GARDN");
  EXPECT_FALSE(kwic->docked());
  kwic->close();

  // Performing replaces in every document and remembers the correction.
  programState().ResultsOutOfDate = false;
  ASSERT_TRUE(dlg->ApplyChangesBtn->isEnabled());
  // Only "teh -> the" is still queued, so every form of teh is replaced with its case kept (Teh
  // becomes The, TEH becomes THE) and gardn is untouched. The pair is also written to the
  // corrections file, and the action list empties.
  dlg->ApplyChangesBtn->click();
  EXPECT_EQ(dlg->Actionlist->count(), 0);
  EXPECT_TRUE(programState().ResultsOutOfDate);
  EXPECT_EQ(ReadReplacementLines(AutocorrectFileName()), QStringList({"teh\tthe"}));
  QStringList texts;
  for (DM().FirstRecord(); !DM().IsEof(); DM().NextRecord())
    texts << DM().GetFieldAsString("TEXT1");
  EXPECT_EQ(texts, QStringList({"The garden and the house.", "THE HOUSE had a gardn.",
                                "A gardn by the house."}));
  EXPECT_TRUE(script_->texts("error").isEmpty()) << script_->texts("error").join("|").toStdString();
}

// The corrections file already holds gardn->garden and houze->house. Both words occur in the data,
// and MinFreq 1 keeps the single "houze", so two prior corrections are found.
TEST_F(UnknownFormTest, PriorCorrectionsAreOfferedOncePerRun) {
  const QString data = folder_ + "/prior.dbf";
  test::WriteCaseTable(data, {{"TEXT1", 'M'}}, {{"A gardn and a houze."}, {"One more gardn."}});
  TForm1* w = start({data, "TEXT1"});
  ASSERT_NE(w, nullptr);
  useDictionary("GARDEN\rHOUSE\rAND\rA\rONE\rMORE");
  writeFile(AutocorrectFileName(), "gardn\tgarden\r\nhouze\thouse\r\n");
  extractionSettings().MinFreq = 1;
  ASSERT_TRUE(w->setActivePage(PageExtraction));
  w->FNotebook->setCurrentIndex(3);
  TUnknownDlg* dlg = UnknownDlg();
  ASSERT_NE(dlg, nullptr);

  // The single question about prior corrections is answered Yes, which queues both pairs as
  // REPLACE actions instead of listing the words in the grid.
  script_->answers = {mrYes};
  dlg->SuggestBtn->click();
  ASSERT_EQ(script_->texts("question").size(), 1);
  EXPECT_TRUE(script_->texts("question")[0].startsWith("2 prior spelling corrections"));
  ASSERT_EQ(dlg->Actionlist->count(), 2);
  EXPECT_EQ(dlg->Actionlist->item(0)->text(), "REPLACE: gardn -> garden");
  EXPECT_EQ(gridRow(dlg->Ogrid, "GARDN"), -1);

  // After the Yes, later searches list the words again without asking.
  dlg->SuggestBtn->click();
  EXPECT_EQ(script_->texts("question").size(), 1);
  EXPECT_GE(gridRow(dlg->Ogrid, "GARDN"), 0);
  EXPECT_EQ(dlg->Actionlist->count(), 2);
}

// Two stored pairs, then an import of five lines. Counted against the stored pairs: teh, TEH and
// the second adn are 3 duplicates, so matching ignores case. The first adn is 1 new item, and
// recieve->received is 1 conflict with recieve->receive.
TEST_F(UnknownFormTest, SettingsOpenAutomaticReplacements) {
  const QString data = folder_ + "/one.dbf";
  test::WriteCaseTable(data, {{"TEXT1", 'M'}}, {{"nothing here"}});
  TForm1* w = start({data, "TEXT1"});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->setActivePage(PageExtraction));
  w->FNotebook->setCurrentIndex(3);
  TUnknownDlg* dlg = UnknownDlg();
  ASSERT_NE(dlg, nullptr);
  writeFile(AutocorrectFileName(), "teh\tthe\r\nrecieve\treceive\r\n");
  writeFile(folder_ + "/import.vprl",
            "teh\tthe\nTEH\tthe\nadn\tand\nadn\tand\nrecieve\treceived\n");

  QStringList rowsSeen;
  bool opened = false;
  // The replacement dialog is modal, so the whole exchange happens inside the runner. The same
  // runner answers the Add dialog it opens with wierd->weird.
  dialogRunner() = [&](QDialog& d) {
    if (auto* pair = qobject_cast<TAddSubstitutionDlg*>(&d)) {
      pair->FromS->setText("wierd");
      pair->ToS->setText("weird");
      return int(QDialog::Accepted);
    }
    auto* r = qobject_cast<TReplacementDlg*>(&d);
    if (!r) return int(QDialog::Rejected);
    opened = true;
    EXPECT_EQ(r->windowTitle(), "Automatic Replacements");
    // Freshly loaded and unchanged: both stored rows are shown, with Save and Edit disabled.
    EXPECT_EQ(r->RGrid->rowCount(), 2);
    EXPECT_FALSE(r->SaveBtn->isEnabled());
    EXPECT_FALSE(r->EditBtn->isEnabled());

    // The import file name and the answers to the import's prompts are consumed in order. The
    // result shows the imported "received" replacing the stored "receive".
    script_->files.push_back(folder_ + "/import.vprl");
    script_->answers = {mrOk, mrYes, mrYes};
    r->ImportBtn->click();
    EXPECT_TRUE(script_->texts("message").contains(
        "Importation resulted in 1 new item(s), 3 duplicate(s), and 1 conflicting "
        "replacement(s)"));
    EXPECT_EQ(ReplacementLinesOf(r->Rows()),
              QStringList({"adn\tand", "recieve\treceived", "teh\tthe"}));

    // Add opens the pair dialog through the runner above, which adds wierd->weird as a fourth row.
    r->AddBtn->click();
    EXPECT_EQ(r->RGrid->rowCount(), 4);
    // "To Substitution" moves the selected row into the model's substitutions.
    r->RGrid->selectRow(gridRow(r->RGrid, "adn"));
    EXPECT_TRUE(r->SubstitutionBtn->isEnabled());
    r->SubstitutionBtn->click();
    EXPECT_EQ(r->RGrid->rowCount(), 3);
    EXPECT_TRUE(r->SaveBtn->isEnabled());
    r->SaveBtn->click();

    // The export takes the file name out.csv and entry 2 of the offered choice. The file later
    // read back is out.tab.
    script_->files.push_back(folder_ + "/out.csv");
    script_->entries.push_back(2);
    r->ExportBtn->click();
    // Recorded texts are cleared so the check below sees only what closing asks. After a save it
    // asks nothing.
    script_->clear();
    r->CloseBtn->click();  // saved: nothing asked
    EXPECT_TRUE(script_->texts("question").isEmpty());
    return int(QDialog::Accepted);
  };

  // The settings dialog is also modal. The single-shot runs once its loop has started, records
  // which page opened and whether Button1 shows, opens Automatic Replacements through Button1, and
  // closes with OK.
  auto* settings = TExtractionSettingsDlg::instance();
  ASSERT_NE(settings, nullptr);
  int page = -1;
  bool buttonShown = false;
  QTimer::singleShot(0, settings, [&] {
    page = settings->Notebook->currentIndex();
    buttonShown = settings->Button1->isVisible();
    settings->Button1->click();
    settings->OkBtn->click();
  });
  dlg->SettingsBtn->click();
  EXPECT_EQ(page, PageMisspellings);
  EXPECT_TRUE(buttonShown);
  ASSERT_TRUE(opened);
  // The saved file lists the pairs sorted, without adn, which went to the substitutions.
  EXPECT_EQ(ReadReplacementLines(AutocorrectFileName()),
            QStringList({"recieve\treceived", "teh\tthe", "wierd\tweird"}));
  EXPECT_EQ(ReadReplacementLines(folder_ + "/out.tab"),
            ReadReplacementLines(AutocorrectFileName()));
  bool substituted = false;
  // The moved pair is stored in uppercase in the current model's substitutions.
  for (const SubstitutionRow& row : currentModel().substitutions)
    substituted = substituted || (row.word == "ADN" && row.replacement == "AND");
  EXPECT_TRUE(substituted);
}

TEST_F(UnknownFormTest, TreeNodesQueueThroughTheirCheckedProposals) {
  // The host's callbacks are replaced for this test and the saved copy is put back at the end.
  // replaceWith returning no value acts as a cancelled "Replace Word", and frequency gives 5 for
  // GARDN and 0 for any other word.
  const UnknownWindowHost saved = unknownWindowHost();
  UnknownWindowHost& host = unknownWindowHost();
  QStringList filed;
  host.replaceWith = [](const QString&, const QString&) { return std::optional<QString>(); };
  host.addWords = [&](const QStringList& words, const QString& location) {
    filed << words.join(",") + "@" + location;
    return true;
  };
  host.frequency = [](const QString& w) { return w == "GARDN" ? 5.0 : 0.0; };
  host.mayEditDocuments = host.mayModifyModel = [] { return true; };
  TUnknownDlg dlg;
  ReviewLists lists;
  // Each row holds a category (name, number, path), a proposal, an unknown word and its frequency.
  // Both PLANTS rows share one path, so the tree gets two top-level nodes: Places, and Nature with
  // Plants > GARDEN > GARDN (5), GARDNE (2).
  lists.tree = {{{"PLACES", 1, {"Places"}}, "HOUSE", "HOUS", 3},
                {{"PLANTS", 4, {"Nature", "Plants"}}, "GARDEN", "GARDN", 5},
                {{"PLANTS", 4, {"Nature", "Plants"}}, "GARDEN", "GARDNE", 2}};
  dlg.ShowLists(lists, false);
  ASSERT_EQ(dlg.UTree->topLevelItemCount(), 2);
  QTreeWidgetItem* nature = dlg.UTree->topLevelItem(1);
  ASSERT_EQ(nature->text(0), "Nature");
  QTreeWidgetItem* garden = nature->child(0)->child(0);
  ASSERT_EQ(garden->text(0), "GARDEN");
  EXPECT_EQ(garden->child(0)->text(1), "5");
  dlg.UTree->setCurrentItem(nature);
  // Dragging from a top-level node collects every unknown word beneath it.
  EXPECT_EQ(dlg.DragWords(), QStringList({"GARDN", "GARDNE"}));

  // A checked proposal queues its unknown words without asking.
  garden->setCheckState(0, Qt::Checked);
  EXPECT_EQ(garden->child(1)->checkState(0), Qt::Checked);
  ASSERT_TRUE(dlg.ReplaceInTextBtn->isEnabled());
  // A checked proposal queues one REPLACE per unknown word with the proposal as replacement,
  // without calling replaceWith. The emptied branch is removed up to its top-level node.
  dlg.ReplaceInTextBtn->click();
  ASSERT_EQ(dlg.Actionlist->count(), 2);
  EXPECT_EQ(dlg.Actionlist->item(0)->text(), "REPLACE: gardn -> garden");
  EXPECT_EQ(dlg.UTree->topLevelItemCount(), 1);  // "Nature" went with its last word

  // Alone, the unknown word goes through "Replace Word"; cancelled, it is unchecked.
  QTreeWidgetItem* hous = dlg.UTree->topLevelItem(0)->child(0)->child(0);
  hous->setCheckState(0, Qt::Checked);
  // HOUS is checked without its proposal, so replaceWith is asked. Its empty answer unchecks the
  // word and queues nothing.
  dlg.ReplaceInTextBtn->click();
  EXPECT_EQ(hous->checkState(0), Qt::Unchecked);
  EXPECT_EQ(dlg.Actionlist->count(), 2);
  hous->setCheckState(0, Qt::Checked);
  // Categorizing passes the checked words and the category path "\Places" to addWords, then
  // removes them from the tree.
  dlg.CategorizeBtn->click();
  EXPECT_EQ(filed, QStringList({"HOUS@\\Places"}));
  EXPECT_EQ(dlg.UTree->topLevelItemCount(), 0);

  // Removing "gardn -> garden" returns GARDN to the grid, not to the tree, with its frequency of 5
  // from the host.
  dlg.Actionlist->item(0)->setSelected(true);
  dlg.RemoveActionBtn->click();
  ASSERT_EQ(dlg.Ogrid->rowCount(), 1);
  EXPECT_EQ(dlg.Ogrid->item(0, 0)->text(), "GARDN");
  EXPECT_EQ(dlg.Ogrid->item(0, 2)->text(), "5");
  // Words the drop panel took leave the grid.
  dlg.UNotebook->setCurrentIndex(TUnknownDlg::PageOthers);
  dlg.Ogrid->selectRow(0);
  EXPECT_EQ(dlg.DragWords(), QStringList({"GARDN"}));
  // The drop panel reports the words it took, and each leaves the grid.
  dlg.RemoveDraggedWords({"GARDN"});
  EXPECT_EQ(dlg.Ogrid->rowCount(), 0);
  unknownWindowHost() = saved;
}

TEST_F(UnknownFormTest, SpellcheckerChangesIgnoresAndCancels) {
  // The speller knows only these four words, so "teh", "kat" and "tac" are unknown.
  TTwSpeller speller;
  speller.AddWords({"THE", "CAT", "SAT", "END"}, true);
  speller.SetPhoneticSuggestions(true);
  QStringList seen;
  QStringList offered;
  std::function<void(TSpellCheckDlg&)> answer;
  const auto saved = spellCheckRunner();
  // Stands in for the modal spell-check dialog. It records the unknown word and the offered
  // suggestions, lets the current answer press a button, and returns the result that button set.
  spellCheckRunner() = [&](QDialog& d) {
    auto& dlg = static_cast<TSpellCheckDlg&>(d);
    seen << dlg.NotFound->text();
    offered.clear();
    for (int i = 0; i < dlg.Suggestions->count(); ++i) offered << dlg.Suggestions->item(i)->text();
    answer(dlg);
    return d.result();
  };

  // "Change All" goes on in the next editor until the lists are freed.
  answer = [](TSpellCheckDlg& dlg) { dlg.BtnChangeAll->click(); };
  QPlainTextEdit memo("teh cat sat, Teh cat");
  // The dialog is shown once for "teh", and "Change All" also fixes "Teh" with its capital kept.
  EXPECT_TRUE(SpellCheckPlusMemo(speller, &memo, false, false, false));
  EXPECT_EQ(memo.toPlainText(), "the cat sat, The cat");
  EXPECT_EQ(seen, QStringList({"teh"}));
  EXPECT_TRUE(offered.contains("the"));
  QTextEdit rich;
  rich.setPlainText("TEH end");
  // The rich editor's "TEH" becomes "THE" without a new dialog: seen still holds a single word.
  EXPECT_TRUE(SpellCheckRichEdit(speller, &rich, true, false, false));
  EXPECT_EQ(rich.toPlainText(), "THE end");
  EXPECT_EQ(seen.size(), 1);

  // An edited word replaces; "Undo Edit" shows while the word differs.
  answer = [](TSpellCheckDlg& dlg) {
    // Editing the unknown word shows "Undo Edit" and disables the suggestions and "Ignore All"
    // until the edit is undone. "Change" then writes the edited text.
    dlg.NotFound->setText("cast");
    dlg.RefreshButtons();
    EXPECT_TRUE(dlg.btnUndoEdit->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.Suggestions->isEnabled());
    EXPECT_FALSE(dlg.btnIgnoreAll->isEnabled());
    dlg.btnChange->click();
  };
  memo.setPlainText("kat sat");
  EXPECT_TRUE(SpellCheckPlusMemo(speller, &memo, true, false, false));
  EXPECT_EQ(memo.toPlainText(), "cast sat");

  // "Cancel" stops at once.
  seen.clear();
  answer = [](TSpellCheckDlg& dlg) { dlg.CancelBtn->click(); };
  memo.setPlainText("kat tac sat");
  // Cancel makes the call return false at the first unknown word. "tac" is never shown and the
  // text is left as it was.
  EXPECT_FALSE(SpellCheckPlusMemo(speller, &memo, false, false, false));
  EXPECT_EQ(seen, QStringList({"kat"}));
  EXPECT_EQ(memo.toPlainText(), "kat tac sat");
  spellCheckRunner() = saved;
}

}  // namespace
}  // namespace vx
