// Starting a model from the running program: the project's "Create
// Categorization" (the hook the project load calls) and the model bar's New
// with its "Keep items in:" question.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/CategoryTreeModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/MatchingWords.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/NewModel.h"
#include "dictionaries/ProcessFile.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/TreeEdits.h"
#include "dictionaries/TwSpellcheck.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/EmptyCategorizationFrm.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/MatchingWordsFrm.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

using test::waitFor;

// Supplies case text for every test in this file: twenty cases, one variable named ANSWER paired
// with 15, and the same sentence whatever case or variable is asked for.
class EnglishCases : public CaseTextSource {
 public:
  int caseCount() override { return 20; }
  // A single variable is enough for the code that builds a new model to have text to read; the 15
  // is only handed back, never checked here.
  QList<std::pair<QString, int>> variables() override { return {{"ANSWER", 15}}; }
  // Both arguments are ignored, so every case carries the word "staff" that the fixture's language
  // detector looks for.
  QString text(int, const QString&) override {
    return "The staff were friendly and the rooms were clean.";
  }
};

// Starts a whole program for each test and sends its dictionaries to a fresh folder. It also swaps
// the language guesser and the case source for fixed ones, so the result of a new model does not
// depend on the machine.
class NewModelFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Program-wide state is reset before start and again after shutdown, so nothing one test
    // leaves behind is seen by the next.
    test::ResetProgramWideState();
    // The process id in the name keeps parallel test processes from sharing one program instance.
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{
        "VerbolexTest-newmodel-" + QString::number(QCoreApplication::applicationPid()), false});
    ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath()}));
    // The window and main state are only read after the program reports its first activation.
    ASSERT_TRUE(waitFor([] { return mainState().FirstActivationDone; }));
    w = program_->mainWindow();
    // The trailing slash lets tests build paths by plain concatenation, as in folder +
    // "Poll.vmodel".
    folder = test::freshFolder("newmodel-dicts") + "/";
    programFolders().DictionariesFolder = folder;
    // english.stop holds three words, which is why new models in these tests end up with an
    // exclusion list of size 3.
    test::writeAll(folder + "english.stop", "the\nand\nof\n");
    test::writeAll(folder + "french.stop", "le\nla\n");
    // languageDetector() is program-wide, so the real one is kept here and put back in TearDown.
    savedDetector_ = languageDetector();
    // Text containing "staff" is reported as "english\ten" and anything else as an empty string.
    // EnglishCases always contains it, so english.stop is the list the dialog should preselect.
    languageDetector() = [](const QString& text, int) {
      return text.contains("staff") ? QString("english\ten") : QString();
    };
    // Each call makes a new EnglishCases, so whoever asks owns its own source.
    caseTextSourceFactory() = [] { return std::unique_ptr<CaseTextSource>(new EnglishCases); };
    // Each test starts with no model file open, so the dialogs do not start from a file left open
    // by an earlier test.
    programState().CurrentModelFile.clear();
  }
  void TearDown() override {
    languageDetector() = savedDetector_;
    // The model bar test puts in runners that capture its locals by reference. Putting the plain
    // modal exec back keeps later dialogs from calling into dead stack frames.
    dialogRunner() = [](QDialog& d) { return d.exec(); };
    // The guard covers a SetUp that stopped before the program was created.
    if (program_) program_->shutdown();
    program_.reset();
    test::ResetProgramWideState();
  }

  // Saves a model with default settings whose tree comes from tab-indented lines, where one more
  // tab means a child. It returns the full path.
  QString writeModel(const QString& name, const QStringList& tree) {
    TextProcessingSettings s;
    TCategorizationModel m{s};
    m.tree.fromTabLines(tree);
    SaveCategorizationProcess(m, folder + name, false);
    return folder + name;
  }

  // Runs the project's dialog; `answer` drives it and gives the result.
  void showCreate(std::function<int(TEmptyCategorizationDlg&)> answer) {
    // The dialog is shown without its modal loop so its widgets are live. The callback then reads
    // and drives them and returns the code the dialog would have returned.
    createCategorizationRunner() = [answer](QDialog& d) {
      d.show();
      return answer(static_cast<TEmptyCategorizationDlg&>(d));
    };
    // A fatal assertion inside this helper ends only the helper, so a missing hook fails the test
    // without running the dialog.
    ASSERT_TRUE(programSettingsHooks().showCreateCategorization);
    programSettingsHooks().showCreateCategorization();
  }

  // Feeds the program's prompts: files answers file-name requests, answers answers questions, and
  // texts("question") lists the questions that were asked.
  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w = nullptr;
  QString folder;
  LanguageDetector savedDetector_;
};

// A model whose base name matches the project file is picked out of the folder. It is offered in
// "existing" mode and opened as it is, unmodified.
TEST_F(NewModelFormTest, ProjectModelIsOfferedAndOpened) {
  writeModel("Other.vmodel", {"X", "\tx (1)"});
  writeModel("Survey.vmodel", {"SURVEY", "\tgood (1)"});
  // The list is filled with Other first, so seeing Survey proves the choice follows the project
  // name, not the list's current entry.
  FillCategorizationList(folder + "Other.vmodel");
  projectState().ProjectFileName = "/data/projects/Survey.tprj";
  // Set to 1 so the test can show that opening an existing model brings it back to 0.
  textSettings().ForceInclude = 1;
  bool existing = false, listEnabled = false, exclusionEnabled = true;
  QString shown;
  showCreate([&](TEmptyCategorizationDlg& d) {
    existing = d.isExisting->isChecked();
    shown = d.ProcessList->currentText();
    listEnabled = d.ProcessList->isEnabled() && d.OpenCategorizationBtn->isEnabled();
    // In existing mode the stop-list combo does not apply, so the dialog disables it.
    exclusionEnabled = d.DefaultExclusion->isEnabled();
    // OK is clicked before result() is read, so the returned code is the accepted one.
    d.OkBtn->click();
    return d.result();
  });
  EXPECT_TRUE(existing);
  EXPECT_EQ(shown, "Survey.vmodel");
  EXPECT_TRUE(listEnabled);
  EXPECT_FALSE(exclusionEnabled);
  EXPECT_EQ(programState().CurrentModelFile, folder + "Survey.vmodel");
  EXPECT_EQ(currentModel().tree.toTabLines(), QStringList({"SURVEY", "\tgood (1)"}));
  EXPECT_FALSE(currentModel().isModified());
  EXPECT_EQ(textSettings().ForceInclude, 0);
}

// No Poll model exists, so the dialog creates a new one. The guessed language preselects
// english.stop, and OK stays disabled while no list is chosen.
TEST_F(NewModelFormTest, NewModelStartsFromTheGuessedList) {
  projectState().ProjectFileName = "/data/projects/Poll.tprj";
  // An old tree is loaded so the test can show the new model replaces it with an empty one.
  currentModel().tree.fromTabLines({"OLD", "\tword (1)"});
  QString preselected;
  bool okWithoutList = true;
  // The file prompt gets "Poll" without an extension; the test expects Poll.vmodel to be written.
  script_->files = {folder + "Poll"};
  showCreate([&](TEmptyCategorizationDlg& d) {
    preselected = d.DefaultExclusion->currentText();
    // Index -1 leaves the combo with no selection, which must disable OK.
    d.DefaultExclusion->setCurrentIndex(-1);
    okWithoutList = d.OkBtn->isEnabled();
    d.DefaultExclusion->setCurrentIndex(d.DefaultExclusion->findText(preselected));
    d.OkBtn->click();
    return d.result();
  });
  EXPECT_EQ(preselected, "english.stop");
  EXPECT_FALSE(okWithoutList);
  EXPECT_EQ(programState().CurrentModelFile, folder + "Poll.vmodel");
  EXPECT_TRUE(QFile::exists(folder + "Poll.vmodel"));
  EXPECT_EQ(currentModel().settings().ValidChar3, "'");
  EXPECT_EQ(currentModel().exclusionList.size(), 3);
  EXPECT_TRUE(currentModel().tree.isEmpty());
  EXPECT_TRUE(currentModel().settings().ExclusionActive);
  EXPECT_FALSE(currentModel().settings().CategorizationActive);
  EXPECT_TRUE(programState().ProjectModified);
}

// Closing without OK still gives the project a model, named Default. A question is asked only when
// that file already exists.
TEST_F(NewModelFormTest, ClosingWithoutOkWritesDefaultAndAsksBeforeReplacing) {
  auto close = [](TEmptyCategorizationDlg& d) {
    d.reject();
    return d.result();
  };
  showCreate(close);
  const QString file = folder + "Default.vmodel";
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_EQ(programState().CurrentModelFile, file);
  EXPECT_EQ(currentModel().exclusionList.size(), 3);
  // No question is asked the first time, because Default.vmodel did not exist yet.
  EXPECT_TRUE(script_->texts("question").isEmpty());

  // It exists now: No keeps the user's file and opens it.
  writeModel("Default.vmodel", {"MINE", "\tkept (1)"});
  script_->answers = {mrNo};
  showCreate(close);
  EXPECT_EQ(script_->texts("question").size(), 1);
  EXPECT_EQ(currentModel().tree.toTabLines(), QStringList({"MINE", "\tkept (1)"}));
  // The file is read into a separate model so the check is on what is on disk, not on the open
  // model.
  TextProcessingSettings s;
  TCategorizationModel onDisk{s};
  LoadCategorizationProcess(onDisk, file, false);
  EXPECT_FALSE(onDisk.tree.isEmpty());

  // Yes replaces it.
  script_->answers = {mrYes};
  showCreate(close);
  // onDisk is reused; the test expects the load to replace its earlier tree.
  LoadCategorizationProcess(onDisk, file, false);
  EXPECT_TRUE(onDisk.tree.isEmpty());
  // The replaced file holds the new model's three stop words from english.stop.
  EXPECT_EQ(onDisk.exclusionList.size(), 3);
}

// The model bar's New lists each of the current model's lists with its size and asks which to
// keep. A list with nothing in it cannot be chosen.
TEST_F(NewModelFormTest, ModelBarNewAsksWhichListsToKeep) {
  auto* button = w->findChild<QToolButton*>("NewCategorizationBtn");
  ASSERT_NE(button, nullptr);
  TCategorizationModel& m = currentModel();
  // With no substitutions the caption reads "0 items" and the checkbox is disabled.
  m.clearSubstitutions();
  m.exclusionList = {"THE", "OF"};
  // One category, A, with two entries gives "2 items in 1 categories".
  m.tree.fromTabLines({"A", "\tx (1)", "\ty (1)"});
  QStringList captions;
  bool substitutionEnabled = true, exclusionEnabled = false;
  dialogRunner() = [&](QDialog& dlg) {
    auto& d = static_cast<TNewProcessDlg&>(dlg);
    captions = {d.isExclusion->text(), d.isSubstitution->text(), d.isCategorization->text()};
    exclusionEnabled = d.isExclusion->isEnabled();
    substitutionEnabled = d.isSubstitution->isEnabled();
    // Only the exclusion list is kept, so the stop words survive and the tree is emptied.
    d.isExclusion->setChecked(true);
    return int(QDialog::Accepted);
  };
  script_->files = {folder + "fresh"};
  button->click();
  EXPECT_EQ(captions, QStringList({"Exclusion list (2 stop words)", "Substitution list (0 items)",
                                   "Categorization dictionary (2 items in 1 categories)"}));
  EXPECT_TRUE(exclusionEnabled);
  EXPECT_FALSE(substitutionEnabled);
  EXPECT_EQ(m.exclusionList, QStringList({"THE", "OF"}));
  EXPECT_TRUE(m.tree.isEmpty());
  EXPECT_TRUE(QFile::exists(folder + "fresh.vmodel"));

  // Cancel leaves everything; empty lists skip the question.
  m.tree.fromTabLines({"B"});
  // Rejecting the question cancels New as a whole: the tree added just above is left as it was.
  dialogRunner() = [](QDialog&) { return int(QDialog::Rejected); };
  button->click();
  EXPECT_FALSE(m.tree.isEmpty());
  m.tree.clear();
  m.exclusionList.clear();
  bool asked = false;
  // The comma operator records the call and then returns Accepted.
  dialogRunner() = [&](QDialog&) { return asked = true, int(QDialog::Accepted); };
  script_->files = {folder + "empty"};
  button->click();
  // With every list empty the question is skipped, but the file prompt still runs and empty.vmodel
  // is written.
  EXPECT_FALSE(asked);
  EXPECT_TRUE(QFile::exists(folder + "empty.vmodel"));
}

// The stemming preview beside the Categorization tab, driven by the tree's selection.
class MatchingWordsFormTest : public NewModelFormTest {
 protected:
  // Writes a small gzip spelling dictionary whose entries are separated by \r and makes it the
  // only one selected. It then builds a tree where RUNNING sits under VERBS\MOTION and
  // RUNNING_SHOES under GEAR, and docks the panel.
  void SetUp() override {
    NewModelFormTest::SetUp();
    const QString proof = programFolders().SharedProofFolder;
    ForceFolder(proof);
    QFile f(proof + "American.pdct");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GzipDictionaryContent("test\rRUN\rRUNG\rRUNNING\rRUNT"));
    f.close();
    mainState().SpellingDictionaries = {"American"};
    textSettings().DictionaryList = {"American"};
    // The speller is dropped and flagged for rebuild, so the next use builds from the dictionary
    // written above.
    spellerState().speller.reset();
    spellerState().needsRebuild = true;
    // The engine reports no word as excluded, so only the model's own lists decide what is shown.
    exclusionHooks().excludedByEngine = [](const QString&) { return false; };
    changeJournal().clear();
    CategoryTree& tree = currentModel().tree;
    tree.clear();
    currentModel().exclusionList.clear();
    CategoryItem* verbs = tree.add(nullptr, "VERBS");
    motion_ = tree.add(verbs, "MOTION");
    running_ = tree.add(motion_, "RUNNING (1)");
    CategoryItem* gear = tree.add(nullptr, "GEAR");
    shoes_ = tree.add(gear, "RUNNING_SHOES (1)");
    // The tree was built directly, so the editor's change hook, when set, is called to refresh the
    // view.
    if (treeEditor().changed) treeEditor().changed();
    w->setActivePage(PageDictionaries);  // refused without a project; the hook docks anyway
    w->DictNotebook->setCurrentIndex(PageCategorization);
    ASSERT_TRUE(mainWindowHooks().Attach["MatchWords"]);
    // The MatchWords attach hook docks the panel, and MatchWordsPanel() then returns it.
    mainWindowHooks().Attach["MatchWords"]();
    panel = MatchWordsPanel();
    ASSERT_NE(panel, nullptr);
    view = qobject_cast<TCategoryTreeView*>(w->ListBox);
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    exclusionHooks().excludedByEngine = nullptr;
    spellerState().speller.reset();
    spellerState().needsRebuild = true;
    NewModelFormTest::TearDown();
  }
  // Clearing first ensures setting the current index is a real selection change, which is what
  // refreshes the panel.
  void select(CategoryItem* item) {
    view->clearSelection();
    view->setCurrentIndex(view->treeModel()->indexOf(item));
  }
  // Flattens the match list into the same tab-indented shape as the tree's lines: top rows as they
  // are, children after one tab.
  QStringList shown() const {
    QStringList out;
    for (int i = 0; i < panel->MatchingList->topLevelItemCount(); ++i) {
      QTreeWidgetItem* top = panel->MatchingList->topLevelItem(i);
      out << top->text(0);
      for (int c = 0; c < top->childCount(); ++c) out << "\t" + top->child(c)->text(0);
    }
    return out;
  }
  // Every child whose text equals word is checked, under whatever heading it sits.
  void check(const QString& word) {
    for (int i = 0; i < panel->MatchingList->topLevelItemCount(); ++i) {
      QTreeWidgetItem* top = panel->MatchingList->topLevelItem(i);
      for (int c = 0; c < top->childCount(); ++c)
        if (top->child(c)->text(0) == word) top->child(c)->setCheckState(0, Qt::Checked);
    }
  }
  TMatchWords* panel = nullptr;
  TCategoryTreeView* view = nullptr;
  CategoryItem* motion_ = nullptr;
  CategoryItem* running_ = nullptr;
  CategoryItem* shoes_ = nullptr;
};

// A word entry lists what it matches and which longer entries take precedence. Shortening the
// pattern proposes other dictionary words, and checked words can be moved to the exclusion list.
TEST_F(MatchingWordsFormTest, TreeSelectionShowsMatchesAndProposals) {
  EXPECT_FALSE(panel->isHidden());
  EXPECT_FALSE(w->MatchWordsPanel->isHidden());
  select(running_);
  // The pattern length starts at the word's own length, 7 for RUNNING.
  EXPECT_EQ(panel->PatternLength->value(), 7);
  EXPECT_EQ(shown(),
            QStringList({"RUNNING WILL MATCH:", "\tRUNNING", "",
                         "BUT NOT IF IT ALSO MATCHES:", "\tRUNNING_SHOES in category GEAR"}));
  // At length 3 the pattern is RUN*. The dictionary words starting with RUN, other than RUNNING
  // itself, are RUN, RUNG and RUNT.
  panel->PatternLength->setValue(3);
  EXPECT_EQ(panel->PatternLbl->text(), "RUN*");
  const QStringList list = shown();
  const qsizetype header = list.indexOf("RUN* WOULD ALSO MATCH:");
  ASSERT_GE(header, 0);
  EXPECT_EQ(list.mid(header + 1), QStringList({"\tRUN", "\tRUNG", "\tRUNT"}));

  // A change made elsewhere is seen at the next selection.
  currentModel().tree.add(shoes_->parent(), "RUNT (1)");
  currentModel().NotifyDictionaryChanged();
  if (treeEditor().changed) treeEditor().changed();
  select(running_);
  panel->PatternLength->setValue(3);
  EXPECT_FALSE(shown().contains("\tRUNT"));

  // Checked words go to the exclusion list with one change entry.
  check("RUNG");
  // The popup handler sets which menu actions are enabled, so it runs before the action is
  // triggered.
  panel->PopupMenu1Popup();
  ASSERT_TRUE(panel->ToRemoveList->isEnabled());
  const int before = changeJournal().size();
  panel->ToRemoveList->trigger();
  EXPECT_TRUE(currentModel().exclusionList.contains("RUNG"));
  EXPECT_EQ(changeJournal().size(), before + 1);

  // A phrase shows only what it supersedes; a category clears the panel.
  select(shoes_);
  EXPECT_EQ(shown(),
            QStringList({"RUNNING_SHOES WILL SUPERSEDE:", "\tRUNNING in category VERBS\\MOTION"}));
  EXPECT_FALSE(panel->PatternLength->isEnabled());
  select(motion_);
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_FALSE(panel->MenuBtn->isEnabled());
}

// Replaces the entry with its shortened pattern. It also checks the corpus-only toggle and how the
// panel keeps its width when closed and opened.
TEST_F(MatchingWordsFormTest, ReplaceByThePatternAndCorpusQuestion) {
  select(running_);
  panel->PatternLength->setValue(3);
  // Only corpus words: without a run the user is asked first; No keeps the list
  // to the corpus words, of which there are none.
  script_->answers = {mrNo};
  const qsizetype asked = script_->texts("question").size();
  panel->InTheCorpus->click();
  EXPECT_EQ(script_->texts("question").size(), asked + 1)
      << script_->texts("question").join('|').toStdString();
  EXPECT_EQ(shown().indexOf("RUN* WOULD ALSO MATCH:"), -1);
  // The second click turns corpus-only off again, so the replace below works on dictionary words.
  panel->InTheCorpus->click();

  panel->PopupMenu1Popup();
  EXPECT_EQ(panel->ReplacePatternMnu->text(), "with RUN*");
  const int before = changeJournal().size();
  // RUNNING (1) becomes RUN* (1) at the same depth, two tabs, and the panel now matches against
  // RUN*.
  panel->ReplacePatternMnu->trigger();
  const QStringList lines = currentModel().tree.toTabLines();
  EXPECT_TRUE(lines.contains("\t\tRUN* (1)"));
  EXPECT_FALSE(lines.contains("\t\tRUNNING (1)"));
  EXPECT_EQ(changeJournal().size(), before + 1);
  EXPECT_EQ(panel->MatchEntry, "RUN*");
  EXPECT_TRUE(shown().contains("\tRUNG"));

  // Closing keeps the width; opening gives at least 250 and leaves the tree 250.
  panel->ClosePanelBtnClick();
  EXPECT_FALSE(panel->OpenPanelBtn->isHidden());
  // A closed panel shrinks to a 20-pixel strip, and its splitter handle is disabled.
  EXPECT_EQ(w->MatchWordsPanel->width(), 20);
  // The caption runs up the closed strip.
  EXPECT_EQ(panel->CaptionLbl->text(), "Preview Stemming ");
  EXPECT_FALSE(panel->CaptionLbl->isHidden());
  EXPECT_GT(panel->CaptionLbl->sizeHint().height(), panel->CaptionLbl->sizeHint().width());
  auto* split = w->findChild<QSplitter*>("AdvSplitter1");
  ASSERT_NE(split, nullptr);
  EXPECT_FALSE(split->handle(1)->isEnabled());
  // The expected width comes from the same MatchPanelWidth the panel uses, with 20 as the floor.
  const int wanted = std::max(20, MatchPanelWidth(panel->rememberedWidth, w->ListBox->width()));
  panel->OpenPanelBtnClick();
  EXPECT_TRUE(split->handle(1)->isEnabled());
  EXPECT_EQ(split->sizes().value(1), wanted);
  // Widened by its splitter, the panel opens again at that width.
  split->setSizes({split->sizes().value(0) - 40, wanted + 40});
  panel->ClosePanelBtnClick();
  EXPECT_EQ(panel->rememberedWidth, wanted + 40);
  const int again = std::max(20, MatchPanelWidth(wanted + 40, w->ListBox->width()));
  panel->OpenPanelBtnClick();
  EXPECT_EQ(split->sizes().value(1), again);
}

}  // namespace
}  // namespace vx
