// The Add Words / Categories dialog, the category pickers and the
// dictionaries drop panel, driven from the main window offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "../import/FakeAccessDatabase.h"
#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/ProjectPackage.h"
#include "data/ReportStore.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPickersFrm.h"
#include "dictionaries/CategoryTreeModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ChangeToFrm.h"
#include "dictionaries/DropPanelFrm.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ImportDictFrm.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/PrintTreeFrm.h"
#include "dictionaries/RegExFrm.h"
#include "dictionaries/RegexEntries.h"
#include "dictionaries/RuleEditorFrm.h"
#include "dictionaries/SubstitutionEdits.h"
#include "dictionaries/SubstitutionReviewFrm.h"
#include "dictionaries/TreeEdits.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "platform/KeywordMemo.h"
#include "platform/Spreadsheet.h"
#include "platform/XbaseTable.h"
#include "services/FindFrm.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "shell/AddWordsWiring.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/FormRegistry.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramMain.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

using test::waitFor;

// Each test starts a whole program offscreen and installs the same small model. Its exclusion list
// is THE. Its tree is ECONOMY holding PRICES (with the word inflation) and the word jobs, plus a
// childless HEALTH. The change journal and the drop undo list start empty, so a test reads back
// only its own entries. Dialogs opened through pickerDialogRunner are answered synchronously by
// answer().
class AddWordsFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    // The instance name carries the process id, so two test processes get different names.
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{
        "VerbolexTest-addwords-" + QString::number(QCoreApplication::applicationPid()), false});
    ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath()}));
    // The window is used only after its first activation, which waitFor polls for.
    ASSERT_TRUE(waitFor([] { return mainState().FirstActivationDone; }));
    w = program_->mainWindow();
    // The engine hook reports no word as excluded, so only the model's own exclusion list refuses
    // words.
    exclusionHooks().excludedByEngine = [](const QString&) { return false; };
    TCategorizationModel& model = currentModel();
    model.clearLists();
    model.info = ModelInformation();
    model.exclusionList = {"THE"};
    // A tab per level nests an item under the line above; a trailing number in brackets is a
    // word's weight.
    model.tree.fromTabLines({"ECONOMY", "\tPRICES", "\t\tinflation (1)", "\tjobs (1)", "HEALTH"});
    changeJournal().clear();
    dropUndoList().clear();
    // "\\" is the root, so the dialog remembers no earlier target.
    ChangeToLocation() = "\\";
    // The model's tree was replaced directly, so the list of existing words and the tab view are
    // rebuilt from it.
    treeEditor().UpdateExistingWords();
    modelFileState().DropPanelLoaded = false;  // as a model load leaves it
    view()->reload();
    // The tests inspect this shared dialog object inside their answer lambdas.
    d = ChangeToDlg();
    ASSERT_NE(d, nullptr);
  }
  void TearDown() override {
    // The lambdas installed by answer() capture this fixture, so the runner goes back to a plain
    // exec before the fixture is destroyed.
    pickerDialogRunner() = [](QDialog& dialog) { return dialog.exec(); };
    exclusionHooks().excludedByEngine = nullptr;
    if (program_) program_->shutdown();
    program_.reset();
    // The next program starts on an empty model, as a real start does.
    currentModel().clearLists();
    changeJournal().clear();
    dropUndoList().clear();
    test::ResetProgramWideState();
  }
  TCategoryTreeView* view() const { return qobject_cast<TCategoryTreeView*>(w->ListBox); }
  // The action is looked up in the Add menu by object name; a missing menu or name gives null,
  // which the tests assert against.
  QAction* addMenuItem(const char* name) const {
    auto* menu = w->findChild<QMenu*>("AddItemsMenu");
    for (QAction* a : menu ? menu->actions() : QList<QAction*>())
      if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
  }
  // Paths are full backslash paths from the root, with a word's weight as part of its name.
  void selectInTree(const QString& path) {
    CategoryItem* item = currentModel().tree.findByFullName(path);
    ASSERT_NE(item, nullptr);
    view()->setCurrentIndex(view()->treeModel()->indexOf(item));
  }
  // Which of the six buttons are shown tells which mode the shared dialog opened in, for example
  // Add and Close for the tab, or OK and Cancel for a request.
  QStringList visibleButtons() const {
    QStringList out;
    for (QPushButton* b : {d->AddBtn, d->OKBtn, d->CloseBtn, d->CancelBtn, d->WordBtn, d->CatBtn})
      if (!b->isHidden()) out << b->objectName();
    return out;
  }
  // Answers the next dictionary dialog with `act`; the dialog's result is returned.
  void answer(std::function<int(QDialog&)> act) {
    pickerDialogRunner() = [act](QDialog& dialog) {
      // The dialog is shown before act runs so that visibility checks and simulated key input
      // behave as they would under exec.
      dialog.show();
      const int r = act(dialog);
      // done() closes the dialog with act's result, and the runner returns that value as exec
      // would.
      dialog.done(r);
      return r;
    };
  }

  // Scripted message boxes, file choices, list entries, answers and text inputs are consumed in
  // order from this object, which also records the texts shown by kind.
  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w = nullptr;
  TChangeToDlg* d = nullptr;
};

TEST_F(AddWordsFormTest, WordsFromTheCategorizationTab) {
  QAction* words = addMenuItem("Words1");
  ASSERT_NE(words, nullptr);
  EXPECT_TRUE(words->isEnabled());
  // With a word selected, its category is the target, not the word itself.
  selectInTree("\\ECONOMY\\PRICES\\inflation (1)");
  answer([this](QDialog&) {
    EXPECT_EQ(visibleButtons(), (QStringList{"AddBtn", "CloseBtn"}));
    EXPECT_EQ(d->windowTitle(), "Add Words/Phrases");
    EXPECT_EQ(d->AddLbl->text(), "Add:");
    EXPECT_EQ(d->LocationLbl->text(), "Location:");
    // The entry's parent is the target.
    EXPECT_EQ(d->picker.location(d->selectedNode()), "\\ECONOMY\\PRICES");
    // Add stays disabled while the entry box is empty.
    EXPECT_FALSE(d->AddBtn->isEnabled());
    d->FromStr->setFocus();
    // Typing uppercases the input, turns the blank into an underscore and drops the bracket, so
    // "wage rise(" becomes "WAGE_RISE".
    QTest::keyClicks(d->FromStr, "wage rise(");
    EXPECT_EQ(d->FromStr->toPlainText(), "WAGE_RISE");
    // Pasted text becomes entries; Ctrl+C and Ctrl+W switch the mode.
    QGuiApplication::clipboard()->setText("red wine, beer;water");
    d->FromStr->clear();
    // Pasting splits on commas, semicolons and line ends and trims each piece, giving one entry
    // per line.
    QTest::keyClick(d->FromStr, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d->FromStr->toPlainText(), "RED_WINE\nBEER\nWATER");
    QTest::keyClick(d->FromStr, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(d->SubCategories->isChecked());
    EXPECT_EQ(d->windowTitle(), "Add Categories");
    QTest::keyClick(d->FromStr, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(d->Words->isChecked());
    // Two entries with weight 2. inflation is already filed under PRICES, so it is refused and put
    // back in the box while WAGE_RISE is added.
    d->FromStr->setPlainText("WAGE_RISE");
    d->FromStr->appendPlainText("inflation");
    d->ToWeight->setText("2");
    d->AddBtn->click();
    // The refused word comes back into the box.
    EXPECT_EQ(d->FromStr->toPlainText(), "inflation");
    return int(QDialog::Rejected);
  });
  words->trigger();
  EXPECT_NE(currentModel().tree.findByFullName("\\ECONOMY\\PRICES\\WAGE_RISE (2)"), nullptr);
  // The dialog's last target is kept program-wide for the next opening.
  EXPECT_EQ(ChangeToLocation(), "\\ECONOMY\\PRICES");
  // "AA" is the journal code for an added word.
  EXPECT_EQ(changeJournal().entries().back().code, "AA");
  // The tab shows the new word.
  EXPECT_TRUE(view()
                  ->treeModel()
                  ->indexOf(currentModel().tree.findByFullName("\\ECONOMY\\PRICES\\WAGE_RISE (2)"))
                  .isValid());
}

TEST_F(AddWordsFormTest, NoItemsToAddAndCategoriesFromTheTab) {
  selectInTree("\\ECONOMY\\PRICES");
  // With PRICES selected the dialog opens for sub-categories under it, and with no weight panel,
  // since categories carry no weight.
  answer([this](QDialog&) {
    EXPECT_TRUE(d->SubCategories->isChecked());
    EXPECT_EQ(d->windowTitle(), "Add Categories");
    EXPECT_EQ(d->LocationLbl->text(), "Under:");
    EXPECT_TRUE(d->WeightPanel->isHidden());
    // Add with an empty box only shows the message "No items to add".
    d->AddBtnClick();
    // ECONOMY is refused though PRICES holds no ECONOMY, so category names are checked across the
    // whole tree.
    d->FromStr->setPlainText("CARE;ECONOMY");
    d->AddBtn->click();
    // After adding, the selection moves to the new category, and unlike refused words the refused
    // category is not put back in the box.
    EXPECT_EQ(d->picker.location(d->selectedNode()), "\\ECONOMY\\PRICES\\CARE");
    EXPECT_TRUE(d->FromStr->toPlainText().isEmpty());
    return int(QDialog::Rejected);
  });
  addMenuItem("Categories1")->trigger();
  EXPECT_EQ(script_->texts("message"),
            (QStringList{"No items to add", "Category ECONOMY already exists"}));
  EXPECT_NE(currentModel().tree.findByFullName("\\ECONOMY\\PRICES\\CARE"), nullptr);

  // A category without sub-categories as the selection: new top-level ones.
  selectInTree("\\HEALTH");
  answer([this](QDialog&) {
    // With the childless HEALTH selected, the dialog opens for top-level categories.
    EXPECT_TRUE(d->MainCategory->isChecked());
    return int(QDialog::Rejected);
  });
  addMenuItem("Categories1")->trigger();
}

TEST_F(AddWordsFormTest, ResultWindowsThroughTheHook) {
  ASSERT_TRUE(addWordsHooks().showAddWords);
  AddWordsRequest request;
  request.items = {"NURSE", "DOCTOR"};
  request.location = "\\HEALTH";
  answer([this](QDialog&) {
    // A request through the hook opens the dialog with OK and Cancel, and OK is captioned Add; the
    // hook returns true when the dialog is accepted.
    EXPECT_EQ(visibleButtons(), (QStringList{"OKBtn", "CancelBtn"}));
    EXPECT_EQ(d->OKBtn->text(), "Add");
    EXPECT_EQ(d->picker.location(d->selectedNode()), "\\HEALTH");
    d->OKBtn->click();
    return d->result();
  });
  EXPECT_TRUE(addWordsHooks().showAddWords(request));
  EXPECT_NE(currentModel().tree.findByFullName("\\HEALTH\\NURSE (1)"), nullptr);
  EXPECT_EQ(ChangeToLocation(), "\\HEALTH");

  // A new category for the words; Cancel takes nothing.
  request.items = {"WARD"};
  // With no location and a new category name, the words go into that category made at the root:
  // WARD ends up under HOSPITAL.
  request.location.clear();
  request.newCategory = true;
  request.newCategoryName = "HOSPITAL";
  answer([this](QDialog&) {
    EXPECT_FALSE(d->NewCatName->isHidden());
    d->OKBtn->click();
    return d->result();
  });
  EXPECT_TRUE(addWordsHooks().showAddWords(request));
  EXPECT_NE(currentModel().tree.findByFullName("\\HOSPITAL\\WARD (1)"), nullptr);
  request.items = {"BED"};
  request.newCategory = false;
  // Rejecting returns false and files nothing, even though the hook still has items.
  answer([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(addWordsHooks().showAddWords(request));
  EXPECT_EQ(currentModel().tree.findByFullName("\\BED (1)"), nullptr);
}

// The retrieval window's text pane files the word at the selection through the dialog.
TEST_F(AddWordsFormTest, RetrievalTextPaneAddsTheSelectedWord) {
  TKeywordRetrieveDlg* retrieval = KeywordRetrieveDlg();
  ASSERT_NE(retrieval, nullptr);
  retrieval->RecMemo->setPlainText("the night nurse came");
  QTextCursor cursor = retrieval->RecMemo->textCursor();
  cursor.setPosition(4);
  // Characters 4 to 15 of the text select the two middle words.
  cursor.setPosition(15, QTextCursor::KeepAnchor);  // "night nurse"
  retrieval->RecMemo->setTextCursor(cursor);
  // Emitting aboutToShow runs the menu's enabling code without opening the menu.
  Q_EMIT retrieval->TextPopup->aboutToShow();
  ASSERT_TRUE(retrieval->ToCategories1->isEnabled());
  answer([this](QDialog&) {
    EXPECT_TRUE(d->Words->isChecked());
    // The selected words arrive joined by an underscore and uppercased, as typed text would be.
    EXPECT_EQ(d->FromStr->toPlainText(), "NIGHT_NURSE");
    d->selectNode(d->picker.findLocation("\\HEALTH"));
    d->OKBtn->click();
    return d->result();
  });
  retrieval->ToCategories1->trigger();
  EXPECT_NE(currentModel().tree.findByFullName("\\HEALTH\\NIGHT_NURSE (1)"), nullptr);
  // A locked category tree or a user without the right leaves the item disabled.
  currentModel().info.setLock(ModelLock::Inclusion, true);
  Q_EMIT retrieval->TextPopup->aboutToShow();
  EXPECT_FALSE(retrieval->ToCategories1->isEnabled());
  currentModel().info.setLock(ModelLock::Inclusion, false);
}

TEST_F(AddWordsFormTest, EditButtonChangesWordsAndCategories) {
  selectInTree("\\ECONOMY\\jobs (1)");
  auto* edit = w->findChild<QToolButton*>("EditButton");
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->isHidden());
  answer([this](QDialog&) {
    // For a single selected word, the Edit button opens the shared dialog in its change mode,
    // filled with the word as stored.
    EXPECT_EQ(d->windowTitle(), "Change word");
    EXPECT_EQ(d->AddLbl->text(), "Word:");
    EXPECT_EQ(visibleButtons(), (QStringList{"OKBtn", "CancelBtn"}));
    EXPECT_EQ(d->FromStr->toPlainText(), "jobs");
    d->FromStr->setPlainText("WORK");
    d->selectNode(d->picker.findLocation("\\HEALTH"));
    d->OKBtn->click();
    return d->result();
  });
  // Changing both the text and the target renames and moves the word in one step: jobs under
  // ECONOMY becomes WORK under HEALTH, journaled as "EA".
  EXPECT_TRUE(EditTreeItems(view()->selectedItems()));
  EXPECT_NE(currentModel().tree.findByFullName("\\HEALTH\\WORK (1)"), nullptr);
  EXPECT_EQ(currentModel().tree.findByFullName("\\ECONOMY\\jobs (1)"), nullptr);
  EXPECT_EQ(changeJournal().entries().back().code, "EA");

  selectInTree("\\HEALTH");
  answer([](QDialog& dialog) {
    // A category opens its own dialog instead of the shared one.
    auto* cat = qobject_cast<TEditCatDlg*>(&dialog);
    EXPECT_NE(cat, nullptr);
    if (!cat) return int(QDialog::Rejected);
    cat->CatName->clear();
    // Typing uppercases the name and drops brackets and "=", so "a(b)=" becomes "AB".
    QTest::keyClicks(cat->CatName, "a(b)=");
    EXPECT_EQ(cat->CatName->text(), "AB");
    cat->CatName->clear();
    cat->BitBtn1->click();  // an empty name stays open
    EXPECT_EQ(cat->result(), 0);
    cat->CatName->setText("CARE");
    // The lock check box records a category lock in the model information under the new path, as
    // IsCategoryLocked("\\CARE") shows. The rename is journaled as "CA".
    cat->isLocked->setChecked(true);
    cat->BitBtn1->click();
    return cat->result();
  });
  EXPECT_TRUE(EditTreeItems(view()->selectedItems()));
  EXPECT_NE(currentModel().tree.findByFullName("\\CARE"), nullptr);
  EXPECT_TRUE(currentModel().info.IsCategoryLocked("\\CARE"));
  EXPECT_EQ(changeJournal().entries().back().code, "CA");
}

TEST_F(AddWordsFormTest, MoveToPicksACategory) {
  auto* picker = FormAs<TSelectCategoryDlg>("SelectCategoryDlg");
  ASSERT_NE(picker, nullptr);
  selectInTree("\\ECONOMY\\jobs (1)");
  answer([picker](QDialog&) {
    // The picker's tree has a single top node, "<ROOT>", with the categories below it.
    EXPECT_EQ(picker->ToStr->topLevelItem(0)->text(0), "<ROOT>");
    picker->ToStr->setCurrentItem(
        PickerItemAt(picker->ToStr, picker->picker.findLocation("\\HEALTH")));
    picker->OkBtn->click();
    return picker->result();
  });
  ASSERT_TRUE(MoveTreeItems(view()->selectedItems()));
  EXPECT_NE(currentModel().tree.findByFullName("\\HEALTH\\jobs (1)"), nullptr);
  // The returned path includes the "<ROOT>" node, and the index counts words as well as
  // categories, from 0.
  EXPECT_EQ(picker->SelectedCategoryPath, "\\<ROOT>\\HEALTH");
  // HEALTH's place before the move: ECONOMY, PRICES, inflation, jobs, HEALTH.
  EXPECT_EQ(picker->SelectedCategoryIndex, 4);

  // Without categories only "<ROOT>" is offered; it stands for position -1.
  currentModel().tree.fromTabLines({"w (1)"});
  view()->reload();
  selectInTree("\\w (1)");
  answer([picker](QDialog&) {
    EXPECT_EQ(picker->ToStr->topLevelItemCount(), 1);
    EXPECT_EQ(picker->ToStr->topLevelItem(0)->childCount(), 0);
    picker->OkBtn->click();
    return picker->result();
  });
  ASSERT_TRUE(MoveTreeItems(view()->selectedItems()));
  EXPECT_EQ(picker->SelectedCategoryIndex, -1);
}

TEST_F(AddWordsFormTest, MergeAsksWhichCategoriesToTake) {
  const QString file = QDir::temp().filePath(
      QStringLiteral("addwords-merge-%1.cat").arg(QCoreApplication::applicationPid()));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The merged file uses the same tab-indented lines as the model's tree.
    f.write("SPORT\n\tball (1)\n\tTEAM\n\t\tcoach (1)\nFOOD\n\tbread (1)\n");
  }
  answer([](QDialog& dialog) {
    auto* select = qobject_cast<TSelectCatDlg*>(&dialog);
    EXPECT_NE(select, nullptr);
    if (!select) return int(QDialog::Rejected);
    EXPECT_EQ(select->windowTitle(), "Select categories");
    // Checking SPORT also checks its sub-category TEAM, so SPORT's whole subtree is merged and the
    // unchecked FOOD is not.
    select->ToStr->topLevelItem(0)->setCheckState(0, Qt::Checked);
    return int(QDialog::Accepted);
  });
  MergeCategorizationFiles(file, true);
  QFile::remove(file);
  EXPECT_NE(currentModel().tree.findByFullName("\\SPORT\\TEAM\\coach (1)"), nullptr);
  EXPECT_EQ(currentModel().tree.findByFullName("\\FOOD"), nullptr);
}

QString tempPath(const QString& name) {
  // The process id in the name keeps files from test processes running at the same time apart.
  return QDir::temp().filePath(
      QStringLiteral("dicttables-%1-%2").arg(QCoreApplication::applicationPid()).arg(name));
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads as empty, so a missing output fails the comparison instead
  // of the test crashing.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(AddWordsFormTest, ImportButtonMergesATable) {
  const QString csv = tempPath("import.csv");
  {
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // In the second row the category cell is empty and the weight is "z". With isSparse checked,
    // COACH is filed under SPORT from the row above, and the unreadable weight ends up as 1. Items
    // are uppercased with blanks turned to underscores: "ball game" becomes BALL_GAME.
    f.write("Category,CATEGORY,ITEM,WEIGHT\nx,sport,ball game,2\nx,,coach,z\nx,food,bread,1\n");
  }
  // The scripted file list answers the open-file prompt that the Import button shows.
  script_->files.push_back(csv);
  bool asked = false;
  answer([this, &asked](QDialog& dialog) {
    if (auto* select = qobject_cast<TSelectCatDlg*>(&dialog)) {
      asked = true;
      select->setAllChecked(true);
      return int(QDialog::Accepted);
    }
    auto* d = qobject_cast<TImportDictDlg*>(&dialog);
    EXPECT_NE(d, nullptr);
    if (!d) return int(QDialog::Rejected);
    // "Category" is not the default name; "CATEGORY" is.
    EXPECT_EQ(d->CatList->currentText(), "2- CATEGORY");
    EXPECT_EQ(d->ItemList->currentText(), "3- ITEM");
    EXPECT_EQ(d->WeightList->currentText(), "4- WEIGHT");
    EXPECT_EQ(d->SubCatList->currentIndex(), 0);
    EXPECT_TRUE(d->OkBtn->isEnabled());
    EXPECT_TRUE(d->SubCatList->isEnabled());
    EXPECT_FALSE(d->Sub3CatList->isEnabled());
    // Index 3 is the ITEM column, which is already in use, so the choice is undone to 0 with a
    // message.
    d->SubCatList->setCurrentIndex(3);  // the item column
    EXPECT_EQ(d->SubCatList->currentIndex(), 0);
    EXPECT_TRUE(script_->texts("message").contains("Column already used!"));
    // Without an item column the import cannot run, so OK is disabled until one is chosen again.
    d->ItemList->setCurrentIndex(0);
    EXPECT_FALSE(d->OkBtn->isEnabled());
    d->ItemList->setCurrentIndex(3);
    d->isSparse->setChecked(true);
    d->OkBtn->click();
    return d->result();
  });
  auto* import = w->findChild<QToolButton*>("ImportCatBtn");
  ASSERT_NE(import, nullptr);
  ASSERT_TRUE(import->isEnabled());
  import->click();
  QFile::remove(csv);
  EXPECT_TRUE(asked);
  EXPECT_NE(currentModel().tree.findByFullName("\\SPORT\\BALL_GAME (2)"), nullptr);
  EXPECT_NE(currentModel().tree.findByFullName("\\SPORT\\COACH (1)"), nullptr);
  EXPECT_NE(currentModel().tree.findByFullName("\\FOOD\\BREAD (1)"), nullptr);
  // The merge goes through a temporary .cat file in the work folder, which is deleted afterwards.
  EXPECT_FALSE(QFile::exists(QDir(programFolders().WorkFolder).filePath("Temp.cat")));
}

// An Access database (a stand-in: nothing here writes ".mdb" files): the user picks one of its
// user tables, whose rows are merged like any other table's.
TEST_F(AddWordsFormTest, ImportButtonReadsAnAccessTable) {
  const QString mdb = tempPath("words.mdb");
  {
    QFile f(mdb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("read through the stand-in");
  }
  // For the scope of this object, opening the database file returns this in-memory one. It holds a
  // system table and two user tables; Words has a text column, a binary OLE column and a second
  // text column.
  test::ScopedAccessOpener opener([](const std::string&) {
    auto db = std::make_unique<test::FakeAccessDatabase>();
    test::FakeAccessTable words;
    words.fields = {
        {"CATEGORY", AccessText, 50}, {"Photo", AccessOle, 0}, {"ITEM", AccessText, 50}};
    words.rows = {{std::string("animals"), std::string("\x01\x02"), std::string("cat")},
                  {std::string("animals"), std::nullopt, std::string("dog")}};
    db->tables = {{"MSysACEs", {}}, {"Words", words}, {"Other", {}}};
    return db;
  });
  // The file only needs to exist for the file prompt; its content is never parsed here.
  script_->files.push_back(mdb);
  QStringList offered;
  answer([&offered](QDialog& dialog) {
    if (auto* choice = qobject_cast<QInputDialog*>(&dialog)) {
      offered = choice->comboBoxItems();
      choice->setTextValue("Words");
      return int(QDialog::Accepted);
    }
    if (auto* select = qobject_cast<TSelectCatDlg*>(&dialog)) {
      select->setAllChecked(true);
      return int(QDialog::Accepted);
    }
    auto* d = qobject_cast<TImportDictDlg*>(&dialog);
    EXPECT_NE(d, nullptr);
    if (!d) return int(QDialog::Rejected);
    // The OLE column is not offered, so ITEM, the third field, is listed as column 2.
    EXPECT_EQ(d->CatList->currentText(), "1- CATEGORY");
    EXPECT_EQ(d->ItemList->currentText(), "2- ITEM");
    d->OkBtn->click();
    return d->result();
  });
  w->findChild<QToolButton*>("ImportCatBtn")->click();
  QFile::remove(mdb);
  // The system table is left out of the choice, and the user tables keep their order.
  EXPECT_EQ(offered, (QStringList{"Words", "Other"}));
  // On failure the message prints every error text joined by '|'.
  EXPECT_TRUE(script_->texts("error").isEmpty()) << script_->texts("error").join('|').toStdString();
  // The row whose OLE cell is null is still imported.
  EXPECT_NE(currentModel().tree.findByFullName("\\ANIMALS\\CAT (1)"), nullptr);
  EXPECT_NE(currentModel().tree.findByFullName("\\ANIMALS\\DOG (1)"), nullptr);
}

TEST_F(AddWordsFormTest, ImportRefusesADamagedTable) {
  const QString xml = tempPath("broken.xml");
  {
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The truncated XML makes the read fail before any dialog opens; the answer lambda fails the
    // test if one is shown anyway.
    f.write("<Table><Row><ITEM>x</ITEM></Ro");
  }
  script_->files.push_back(xml);
  answer([](QDialog&) {
    ADD_FAILURE() << "no dialog after a failed read";
    return int(QDialog::Rejected);
  });
  const QStringList before = currentModel().tree.toTabLines();
  w->findChild<QToolButton*>("ImportCatBtn")->click();
  QFile::remove(xml);
  EXPECT_EQ(script_->texts("error").size(), 1);
  // Comparing the tree's tab lines before and after shows the failed import changed nothing.
  EXPECT_EQ(currentModel().tree.toTabLines(), before);
}

TEST_F(AddWordsFormTest, ExportButtonWritesTheTable) {
  const QString typed = tempPath("export.csv");
  QStringList opened;
  const auto systemOpener = dictExportHooks().openFile;
  // The open-file hook only records the path, so no outside program starts; the previous hook is
  // put back after the click.
  dictExportHooks().openFile = [&opened](const QString& f) { opened << f; };
  script_->files.push_back(typed);
  // The typed ".csv" extension wins over the XML type chosen in the list, so a CSV file is
  // written.
  script_->entries.push_back(3);  // XML chosen, ".csv" typed
  script_->answers.push_back(mrYes);
  auto* exportCat = w->findChild<QToolButton*>("ExportCatBtn");
  ASSERT_NE(exportCat, nullptr);
  CallHook(mainWindowHooks().RefreshButtons);
  ASSERT_TRUE(exportCat->isEnabled());
  exportCat->click();
  dictExportHooks().openFile = systemOpener;
  EXPECT_EQ(readAll(typed),
            "CATEGORY,SUBCATEGORY 2,ITEM\r\nECONOMY,PRICES,inflation\r\nECONOMY,,jobs\r\n");
  EXPECT_TRUE(script_->texts("question").contains("Do you want to open the file?"));
  // Answering yes to the question calls the open-file hook once, with the written path.
  EXPECT_EQ(opened, QStringList{typed});
  QFile::remove(typed);

  // The ".cat" type writes the tree's lines in UTF-8.
  currentModel().tree.fromTabLines({QString::fromUtf8("\xC3\x89"
                                                      "CONOMIE"),
                                    "\tprix (1)"});
  view()->reload();
  const QString cat = tempPath("export.cat");
  script_->files.push_back(cat);
  script_->entries.push_back(0);
  exportCat->click();
  // The .cat type keeps tabs and weights, ends lines in CRLF, and writes the non-ASCII first
  // letter as the same UTF-8 bytes it was given.
  EXPECT_EQ(readAll(cat),
            "\xC3\x89"
            "CONOMIE\r\n\tprix (1)\r\n");
  QFile::remove(cat);

  // The spreadsheet type: ".xls" typed becomes ".xlsx", read back by the workbook reader.
  const QString xls = tempPath("export.xls");
  script_->files.push_back(xls);
  script_->entries.push_back(3);
  script_->answers.push_back(mrNo);
  exportCat->click();
  // A typed ".xls" is written as ".xlsx", and nothing is left at the typed name. With a single
  // level, the sheet has only CATEGORY and ITEM columns.
  const std::vector<QStringList> sheet = ReadFirstWorksheet(xls + "x");
  ASSERT_EQ(sheet.size(), 2u);
  EXPECT_EQ(sheet[0], (QStringList{"CATEGORY", "ITEM"}));
  EXPECT_EQ(sheet[1], (QStringList{QString::fromUtf8("\xC3\x89"
                                                     "CONOMIE"),
                                   "prix"}));
  EXPECT_FALSE(QFile::exists(xls));
  QFile::remove(xls + "x");
}

int pdfPages(const QByteArray& pdf) {
  // This counts page dictionaries in the raw PDF. Requiring a newline, CR, slash or space after
  // "/Type /Page" leaves out the "/Type /Pages" tree node.
  return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/") +
             pdf.count("/Type /Page "));
}

TEST_F(AddWordsFormTest, PrintButtonsPrintTreeAndExclusionList) {
  const QString pdf = tempPath("print.pdf");
  // The setup hook sends every print to one PDF file, which is read back and removed after each
  // button.
  printTreePrinterSetup() = [pdf](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
  };
  QStringList captions;
  answer([&captions](QDialog& dialog) {
    auto* d = qobject_cast<TPrintTreeDlg*>(&dialog);
    EXPECT_NE(d, nullptr);
    if (!d) return int(QDialog::Rejected);
    captions << d->windowTitle();
    // Without check boxes in the tree there is nothing to select.
    EXPECT_EQ(d->PrintWhat->count(), 2);
    // With a page break per top-level category, a second page would appear only for a category
    // that has contents.
    d->isPageBreak->setChecked(true);
    d->PrintBtn->click();
    return d->result();
  });
  auto* printDict = w->findChild<QToolButton*>("PrintDictBtn");
  ASSERT_NE(printDict, nullptr);
  CallHook(mainWindowHooks().RefreshButtons);
  EXPECT_FALSE(printDict->isEnabled());  // no model chosen in the list
  // Naming any model in the list is enough to enable the button.
  w->CategorizationList->addItem("test.vmodel");
  w->CategorizationList->setCurrentIndex(0);
  CallHook(mainWindowHooks().RefreshButtons);
  ASSERT_TRUE(printDict->isEnabled());
  printDict->click();
  // ECONOMY and HEALTH: HEALTH has no children, so no second page.
  EXPECT_EQ(pdfPages(readAll(pdf)), 1);
  QFile::remove(pdf);

  auto* printEx = w->findChild<QToolButton*>("PrintExclusionBtn");
  ASSERT_NE(printEx, nullptr);
  printEx->setEnabled(true);  // enabled by the exclusion tab, which stays hidden here
  printEx->click();
  EXPECT_EQ(pdfPages(readAll(pdf)), 1);
  QFile::remove(pdf);
  printTreePrinterSetup() = nullptr;
  // Each button opens the same print dialog once, titled by what it prints.
  EXPECT_EQ(captions, QStringList({"Print categorization dictionary", "Print exclusion list"}));
}

TEST(CategoryPickers, SelectCategoriesChecksSubtrees) {
  TSelectCatDlg dialog;
  // This builds a check tree of two top-level categories, A and B, with A1, the word x and A11
  // below A.
  dialog.LoadLines({"A", "\tA1", "\t\tx (1)", "\t\tA11", "B"});
  ASSERT_EQ(dialog.ToStr->topLevelItemCount(), 2);
  dialog.ToStr->topLevelItem(0)->setCheckState(0, Qt::Checked);
  // Checking A checks everything below it, the word x included, but checkedPaths lists only the
  // categories.
  EXPECT_EQ(dialog.checkedPaths(), (QStringList{"\\A", "\\A\\A1", "\\A\\A1\\A11"}));
  EXPECT_EQ(dialog.ToStr->topLevelItem(0)->child(0)->child(0)->checkState(0), Qt::Checked);
  dialog.setAllChecked(false);
  EXPECT_TRUE(dialog.checkedPaths().isEmpty());

  TSubCatDlg sub;
  sub.codeTree = [] { return std::vector<CodeTreeItem>{{"Themes", 0, 0}, {"War", 1, 0}}; };
  sub.FormActivate();
  sub.choose(1);
  // Choosing index 1 sets Result to a path ending in a backslash; index 0 leaves it empty.
  EXPECT_EQ(sub.Result, "Themes\\");
  sub.choose(0);
  EXPECT_EQ(sub.Result, "");
}

TEST_F(AddWordsFormTest, DropPanelTakesDroppedWordsAndUndoesThem) {
  TDropDlg* panel = DropDlg();
  ASSERT_NE(panel, nullptr);
  w->DropPanel->resize(220, 400);
  // The attach hook puts the panel into the main window's drop area.
  mainWindowHooks().Attach["DropDlg"]();
  EXPECT_EQ(panel->parentWidget(), w->DropPanel);
  // Any host panel will do; this one is on screen.
  QWidget host;
  new QVBoxLayout(&host);
  host.resize(220, 400);
  host.show();
  // The offscreen main window does not make the panel visible, so it is moved to a shown host,
  // where visibility and item geometry are real.
  panel->Attach(&host);
  EXPECT_TRUE(panel->isVisible());
  // The four TOPCAT entries include the exclusion list at 0, the substitutions at 1 and "<ROOT>"
  // at 3. AllCat holds the two top-level categories.
  ASSERT_EQ(panel->TOPCAT->topLevelItemCount(), 4);
  ASSERT_EQ(panel->AllCat->topLevelItemCount(), 2);

  // A drag over the panel selects what lies under the pointer.
  QTreeWidgetItem* health = panel->AllCat->topLevelItem(1);
  const int healthY =
      panel->AllCat->viewport()->mapToGlobal(panel->AllCat->visualItemRect(health).center()).y();
  // SelectItemUnderAbsY takes a global y. Selecting in TOPCAT clears AllCat's selection, and a y
  // above the panel selects nothing and returns false.
  EXPECT_TRUE(panel->SelectItemUnderAbsY(healthY));
  EXPECT_EQ(panel->selection().categoryText, "HEALTH");
  QTreeWidgetItem* root = panel->TOPCAT->topLevelItem(3);
  const int rootY =
      panel->TOPCAT->viewport()->mapToGlobal(panel->TOPCAT->visualItemRect(root).center()).y();
  EXPECT_TRUE(panel->SelectItemUnderAbsY(rootY));
  EXPECT_EQ(panel->selection().target, "<ROOT>");
  EXPECT_TRUE(panel->AllCat->selectedItems().isEmpty());
  EXPECT_FALSE(panel->SelectItemUnderAbsY(panel->mapToGlobal(QPoint(0, -50)).y()));

  // The category list follows an edit in the main window by id.
  currentModel().tree.findByFullName("\\ECONOMY")->text = "ECON";
  QTreeWidgetItem* prices = panel->AllCat->topLevelItem(0)->child(0);
  ASSERT_EQ(prices->text(0), "PRICES");
  panel->AllCat->setCurrentItem(prices);
  // The word list shows the current category's words; PRICES holds only inflation.
  EXPECT_EQ(panel->WordLIst->count(), 1);
  const QPoint at = panel->AllCat->visualItemRect(prices).center();
  QMimeData mime;
  mime.setText("wage\nrent");
  // A text drag must be accepted on enter before the drop is delivered.
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel->AllCat->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel->AllCat->viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());  // the host removes its rows
  // Dropped words keep their case, so "wage" is filed as typed, with weight 1, unlike words typed
  // in the dialog.
  EXPECT_NE(currentModel().tree.findByFullName("\\ECON\\PRICES\\wage (1)"), nullptr);
  EXPECT_EQ(panel->WordLIst->count(), 3);
  // Both dropped words make a single undo line, and the tooltip lists them joined by ';'.
  ASSERT_EQ(dropUndoList().lines().size(), 1);
  EXPECT_TRUE(panel->UndoBtn->isEnabled());
  EXPECT_TRUE(panel->UndoBtn->toolTip().startsWith("Undo Add wage;rent into category"));

  // One undo removes both words and empties the list, which disables the button again.
  panel->UndoBtn->click();
  EXPECT_EQ(currentModel().tree.findByFullName("\\ECON\\PRICES\\wage (1)"), nullptr);
  EXPECT_TRUE(dropUndoList().isEmpty());
  EXPECT_FALSE(panel->UndoBtn->isEnabled());

  // The exclusion list's words; "Remove" writes "DE".
  panel->TOPCAT->setCurrentItem(panel->TOPCAT->topLevelItem(0));
  ASSERT_EQ(panel->WordLIst->count(), 1);
  panel->WordLIst->setCurrentRow(0);
  panel->RemoveWordClick();
  EXPECT_TRUE(currentModel().exclusionList.isEmpty());
  EXPECT_EQ(changeJournal().entries().back().code, "DE");
  // The removal adds one line to the emptied undo list.
  EXPECT_EQ(dropUndoList().lines().size(), 1);

  // "«" closes the panel; a locked model offers fewer targets.
  panel->SpeedButton2->click();
  EXPECT_TRUE(panel->isHidden());
  currentModel().info.setLock(ModelLock::Exclusion, true);
  currentModel().info.setLock(ModelLock::Inclusion, true);
  // With both locks set, the panel offers fewer top-level targets and no categories to drop on.
  panel->LoadDropDict();
  EXPECT_EQ(panel->TOPCAT->topLevelItemCount(), 2);
  EXPECT_EQ(panel->AllCat->topLevelItemCount(), 0);
  // The panel goes back to the main window because the local host is destroyed at the end of the
  // test, and Qt would delete the panel with it.
  panel->Attach(w->DropPanel);
}

TEST_F(AddWordsFormTest, FrequenciesPageOpensAndClosesThePanel) {
  TDropDlg* panel = DropDlg();
  ASSERT_NE(panel, nullptr);
  w->OpenLeftPanelBtnClick();
  EXPECT_EQ(panel->parentWidget(), w->DropPanel);
  // Opening sizes the splitter's first pane to the panel width; closing narrows it to 25 and shows
  // the open button again.
  EXPECT_EQ(w->FrequencySplitter->sizes().value(0), w->dropPanelWidth());
  EXPECT_FALSE(panel->isHidden());
  EXPECT_TRUE(w->OpenLeftPanelBtn->isHidden());
  EXPECT_EQ(panel->AllCat->topLevelItemCount(), 2);
  panel->SpeedButton2->click();
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(w->OpenLeftPanelBtn->isHidden());
  EXPECT_EQ(w->FrequencySplitter->sizes().value(0), 25);
}

TEST_F(AddWordsFormTest, DropPanelMovesACategoryWord) {
  TDropDlg* panel = DropDlg();
  ASSERT_NE(panel, nullptr);
  panel->LoadDropDict();
  panel->AllCat->setCurrentItem(panel->AllCat->topLevelItem(0)->child(0));
  ASSERT_EQ(panel->WordLIst->count(), 1);
  // The popup's update enables Move only when a word is selected in the list.
  panel->WordPopupPopup();
  EXPECT_FALSE(panel->MoveWord->isEnabled());  // no word chosen yet
  panel->WordLIst->setCurrentRow(0);
  panel->WordPopupPopup();
  EXPECT_TRUE(panel->MoveWord->isEnabled());
  auto* picker = FormAs<TSelectCategoryDlg>("SelectCategoryDlg");
  ASSERT_NE(picker, nullptr);
  answer([picker](QDialog&) {
    picker->ToStr->setCurrentItem(
        PickerItemAt(picker->ToStr, picker->picker.findLocation("\\HEALTH")));
    picker->OkBtn->click();
    return picker->result();
  });
  panel->MoveWordClick();
  EXPECT_NE(currentModel().tree.findByFullName("\\HEALTH\\inflation (1)"), nullptr);
  EXPECT_EQ(changeJournal().entries().back().code, "MA");
  // The move's journal entry ("MA") and the panel's undo line share one undo id, which ties the
  // panel's undo to the journal.
  EXPECT_EQ(dropUndoList().lastUndoId(), changeJournal().entries().back().undoId);
  // PRICES lost its only word, so the list is empty.
  EXPECT_EQ(panel->WordLIst->count(), 0);
  // The panel's undo takes it back.
  panel->UndoBtnClick();
  EXPECT_NE(currentModel().tree.findByFullName("\\ECONOMY\\PRICES\\inflation (1)"), nullptr);
}

TEST_F(AddWordsFormTest, DropPanelEditsAndRemovesCategories) {
  TDropDlg* panel = DropDlg();
  ASSERT_NE(panel, nullptr);
  panel->LoadDropDict();
  panel->AllCat->setCurrentItem(panel->AllCat->topLevelItem(1));
  panel->CategoryPopupPopup();
  // EditCategory is checked with isVisible, which works here because the panel is not hidden after
  // LoadDropDict.
  EXPECT_TRUE(panel->EditCategory->isVisible());
  answer([](QDialog& dialog) {
    auto* cat = qobject_cast<TEditCatDlg*>(&dialog);
    if (!cat) return int(QDialog::Rejected);
    cat->CatName->setText("CARE");
    cat->BitBtn1->click();
    return cat->result();
  });
  panel->EditCategoryClick();
  EXPECT_EQ(panel->AllCat->topLevelItem(1)->text(0), "CARE");
  EXPECT_NE(currentModel().tree.findByFullName("\\CARE"), nullptr);

  // The scripted yes answers the delete confirmation, and ECONOMY goes with its whole subtree,
  // journaled as "DA".
  script_->answers = {mrYes};  // "Are you sure you want to delete this category?"
  panel->AllCat->setCurrentItem(panel->AllCat->topLevelItem(0));
  panel->RemoveCategoryClick();
  EXPECT_EQ(currentModel().tree.findByFullName("\\ECONOMY"), nullptr);
  ASSERT_EQ(panel->AllCat->topLevelItemCount(), 1);
  EXPECT_EQ(panel->AllCat->topLevelItem(0)->text(0), "CARE");
  EXPECT_EQ(changeJournal().entries().back().code, "DA");
}

TEST_F(AddWordsFormTest, DropPanelRemovesSubstitutionsThemselves) {
  TDropDlg* panel = DropDlg();
  ASSERT_NE(panel, nullptr);
  currentModel().substitutions = {{"COLOUR", "COLOR"}};
  panel->LoadDropDict();
  panel->TOPCAT->setCurrentItem(panel->TOPCAT->topLevelItem(1));
  ASSERT_EQ(panel->WordLIst->count(), 1);
  // A substitution is shown as "word = replacement".
  EXPECT_EQ(panel->WordLIst->item(0)->text(), "COLOUR = COLOR");
  panel->WordLIst->setCurrentRow(0);
  panel->RemoveWordClick();
  // Removing from the panel blanks the word but keeps the entry, so the list still has one
  // element; the change is journaled as "DS".
  EXPECT_EQ(currentModel().substitutions.size(), 1u);
  EXPECT_TRUE(currentModel().substitutions[0].word.isEmpty());
  EXPECT_EQ(changeJournal().entries().back().code, "DS");
  EXPECT_EQ(panel->WordLIst->count(), 0);
}

// The rule editor from the tab's Add menu, then the same rule edited from
// the Edit button.
TEST_F(AddWordsFormTest, RuleEditorAddsAndEditsARule) {
  // Inside a stored rule, the parts are separated by non-breaking spaces, not ordinary blanks.
  const QChar nb(0x00A0);
  currentModel().tree.add(
      nullptr, QStringLiteral("@OLD [A") + nb + "AND" + nb + "B" + nb + "/A" + nb + "/D] (1)");
  view()->reload();
  QAction* rules = addMenuItem("RuleEdBtn");
  ASSERT_NE(rules, nullptr);
  EXPECT_TRUE(rules->isEnabled());
  selectInTree("\\ECONOMY\\PRICES\\inflation (1)");
  answer([](QDialog& dialog) {
    auto* e = qobject_cast<TRuleEditor2*>(&dialog);
    EXPECT_NE(e, nullptr);
    if (!e) return int(QDialog::Rejected);
    EXPECT_TRUE(e->CloseBtn->isVisible());
    EXPECT_FALSE(e->OKBtn->isVisible());
    EXPECT_EQ(e->picker.location(PickerIndexOf(e->ToStr->currentItem())), "\\ECONOMY\\PRICES");
    // The target list offers each category with a '#' prefix.
    EXPECT_EQ(e->Target->count(), 3);  // #ECONOMY, #PRICES, #HEALTH
    EXPECT_EQ(e->rows.size(), 1u);
    EXPECT_FALSE(e->isMatchAll->isEnabled());
    EXPECT_FALSE(e->AddBtn->isEnabled());
    QTest::keyClicks(e->NameStr, "old");
    e->Target->setEditText("#PRICES");
    // Operator index 2 is stored as NEAR, and condition index 3 with 4 words as "/S4", as the
    // stored text below shows.
    e->rows[0]->Operator1->setCurrentIndex(2);
    QTest::keyClicks(e->rows[0]->Token1->lineEdit(), "wage rise");
    e->rows[0]->ConditionStr1->setCurrentIndex(3);
    e->rows[0]->NbWords1->setValue(4);
    EXPECT_EQ(e->rows[0]->Token1->currentText(), "WAGE_RISE");
    EXPECT_TRUE(e->AddBtn->isEnabled());
    e->AddBtn->click();  // the name is taken
    EXPECT_EQ(e->NameStr->text(), "OLD");
    e->NameStr->setText("RISE");
    e->AddRule->click();
    EXPECT_EQ(e->rows[1]->Operator1->currentIndex(), 2);  // copied from the row above
    EXPECT_TRUE(e->isMatchAny->isEnabled());
    // A token naming a category that does not exist blocks the store, and the form is kept.
    e->rows[1]->Token1->setEditText("#NOWHERE");
    e->AddBtn->click();
    EXPECT_EQ(e->NameStr->text(), "RISE");  // refused, kept
    e->rows[1]->DelBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(e->rows.size(), 1u);
    // Starting from one row and clicking kMaxRuleRows + 2 times, the rows stop at kMaxRuleRows and
    // the button disables itself.
    for (int i = 1; i < kMaxRuleRows + 3; ++i) e->AddRule->click();
    EXPECT_EQ(e->rows.size(), size_t(kMaxRuleRows));
    EXPECT_FALSE(e->AddRule->isEnabled());
    while (e->rows.size() > 1) {
      e->rows.back()->DelBtn->click();
      // The row count is read only after processEvents, so a deleted row is expected to disappear
      // in the event loop.
      QCoreApplication::processEvents();
    }
    e->AddBtn->click();
    EXPECT_TRUE(e->NameStr->text().isEmpty());  // stored, form cleared
    return int(QDialog::Rejected);
  });
  rules->trigger();
  // The first two messages come in the order of the two refusals.
  EXPECT_EQ(script_->texts("message").mid(0, 2),
            (QStringList{"Rule name already exists!", "Category #NOWHERE does not exist!"}));
  const QString stored = QStringLiteral("\\ECONOMY\\PRICES\\@RISE [#PRICES") + nb + "NEAR" + nb +
                         "WAGE_RISE" + nb + "/A" + nb + "/S4] (1)";
  CategoryItem* rule = currentModel().tree.findByFullName(stored);
  ASSERT_NE(rule, nullptr);

  // Edit: the form is filled from the item; keeping the name is accepted.
  selectInTree(stored);
  answer([](QDialog& dialog) {
    auto* e = qobject_cast<TRuleEditor2*>(&dialog);
    EXPECT_NE(e, nullptr);
    if (!e) return int(QDialog::Rejected);
    EXPECT_TRUE(e->OKBtn->isVisible());
    EXPECT_FALSE(e->AddBtn->isVisible());
    EXPECT_EQ(e->NameStr->text(), "RISE");
    EXPECT_EQ(e->Target->currentText(), "#PRICES");
    EXPECT_EQ(e->rows[0]->Operator1->currentText(), "NEAR");
    EXPECT_EQ(e->rows[0]->NbWords1->value(), 4);
    // Operator index 0 stores AND, and the word count is dropped from "/S". The new weight and the
    // move to HEALTH replace the old item, journaled as "EA".
    e->rows[0]->Operator1->setCurrentIndex(0);
    e->ToWeight->setText("2");
    e->ToStr->setCurrentItem(PickerItemAt(e->ToStr, e->picker.findLocation("\\HEALTH")));
    e->OKBtn->click();
    return e->result();
  });
  EXPECT_TRUE(EditTreeItems(view()->selectedItems()));  // the Edit button's command
  const QString edited = QStringLiteral("\\HEALTH\\@RISE [#PRICES") + nb + "AND" + nb +
                         "WAGE_RISE" + nb + "/A" + nb + "/S] (2)";
  EXPECT_NE(currentModel().tree.findByFullName(edited), nullptr);
  EXPECT_EQ(currentModel().tree.findByFullName(stored), nullptr);
  EXPECT_EQ(changeJournal().entries().back().code, "EA");

  // An unreadable rule: the message names the field, the name stays filled.
  TRuleEditor2 editor(w);
  editor.EditMode = true;
  // A rule without conditions cannot be read back. The error names the field, and the name already
  // parsed stays in the form.
  EXPECT_FALSE(editor.RuleToForm("@BROKEN [A] (1)"));
  EXPECT_EQ(script_->texts("error").back(), "Error reading rule  (1)");
  EXPECT_EQ(editor.NameStr->text(), "BROKEN");
}

// The regular expression editor from the Add menu: a trial on the sample,
// an item stored at the top level, then the item edited from the Edit button.
TEST_F(AddWordsFormTest, RegExEditorTriesStoresAndEdits) {
  QAction* regex = addMenuItem("RegularExpression1");
  ASSERT_NE(regex, nullptr);
  EXPECT_TRUE(regex->isEnabled());
  // The regular expression dialog keeps its own last location, started at the root.
  RegExLocation() = "\\";
  answer([](QDialog& dialog) {
    auto* e = qobject_cast<TRegExDlg*>(&dialog);
    EXPECT_NE(e, nullptr);
    if (!e) return int(QDialog::Rejected);
    EXPECT_TRUE(e->AddBtn->isVisible());
    e->FromStr->setText("\\d+");
    e->memText->setPlainText("room 12 and 345");
    e->ElPopupButton1->click();
    // The trial runs in the background, and testing() stays true until it ends; each match is
    // listed on its own line.
    EXPECT_TRUE(waitFor([e] { return !e->testing(); }));
    EXPECT_EQ(e->memResults->toPlainText(), "12\n345");
    e->FromStr->setText("xyz");
    e->ElPopupButton1->click();
    EXPECT_TRUE(waitFor([e] { return !e->testing(); }));
    EXPECT_EQ(e->memResults->toPlainText(), "");
    e->FromStr->setText("(a+)+$");
    // Nested repetition over 40 'a' followed by 'b' backtracks heavily, and the trial ends with
    // one error instead of a result.
    e->memText->setPlainText(QString(40, u'a') + u'b');
    e->ElPopupButton1->click();
    EXPECT_TRUE(waitFor([e] { return !e->testing(); }));
    // A blank pattern is treated as nothing to add.
    e->FromStr->setText(" ");
    e->AddBtnClick();
    e->FromStr->setText("\\d+");
    e->ToWeight->setText("2");
    // The expression is stored at the current location with a '~' prefix and its weight, then the
    // box is cleared.
    e->AddBtn->click();
    EXPECT_EQ(e->FromStr->text(), "");
    // A new category on the spot, under HEALTH.
    e->ToStr->setCurrentItem(PickerItemAt(e->ToStr, e->picker.findLocation("\\HEALTH")));
    e->NewCat->setChecked(true);
    e->NewCatName->setText("CODES");
    e->FromStr->setText("[A-Z]\\d");
    e->ToWeight->setText("1");
    // The new category CODES is made under HEALTH and receives the expression, and the dialog's
    // location moves to it.
    e->AddBtn->click();
    return int(QDialog::Rejected);
  });
  regex->trigger();
  EXPECT_EQ(script_->texts("error").size(), 1);  // the match limit
  EXPECT_EQ(script_->texts("message"), (QStringList{"No items to add"}));
  CategoryItem* item = currentModel().tree.findByFullName("\\~\\d+ (2)");
  ASSERT_NE(item, nullptr);
  EXPECT_NE(currentModel().tree.findByFullName("\\HEALTH\\CODES\\~[A-Z]\\d (1)"), nullptr);
  EXPECT_EQ(RegExLocation(), "\\HEALTH\\CODES");

  // Editing keeps the category and the weight.
  selectInTree("\\~\\d+ (2)");
  answer([](QDialog& dialog) {
    auto* e = qobject_cast<TRegExDlg*>(&dialog);
    EXPECT_NE(e, nullptr);
    if (!e) return int(QDialog::Rejected);
    EXPECT_FALSE(e->AddBtn->isVisible());
    EXPECT_EQ(e->FromStr->text(), "\\d+");
    // Opening an existing expression fills the pattern and its weight, and OK replaces it in
    // place.
    EXPECT_EQ(e->ToWeight->text(), "2");
    e->FromStr->setText("\\d{2,}");
    e->OKBtn->click();
    return e->result();
  });
  EXPECT_TRUE(EditTreeItems(view()->selectedItems()));
  EXPECT_NE(currentModel().tree.findByFullName("\\~\\d{2,} (2)"), nullptr);
  EXPECT_EQ(currentModel().tree.findByFullName("\\~\\d+ (2)"), nullptr);
  EXPECT_EQ(changeJournal().entries().back().code, "EA");
}

// The substitution review from the Language tab's Edit button: exceptions
// added, removed (each journaled) and the table's commands.
TEST_F(AddWordsFormTest, SubstitutionReviewEditsTheLexicon) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The lexicon is written to a temporary folder under the chosen language's name, English.lex.
  modelFileState().LexiconFolder = folder.path();
  textSettings().LemmatizationList = "English";
  AddLemmaException("A", "B");
  AddLemmaException("C", "D");
  AddLemmaException("E", "F");
  auto* edit = w->findChild<QToolButton*>("EditStemming");
  ASSERT_NE(edit, nullptr);
  exceptionDialogRunner() = [](QDialog& dialog) {
    auto* entry = qobject_cast<TEnterExceptionDlg*>(&dialog);
    EXPECT_NE(entry, nullptr);
    if (!entry) return int(QDialog::Rejected);
    entry->show();
    // The entry dialog arrives with the word uppercased; typing a blank into the replacement is
    // ignored.
    EXPECT_EQ(entry->FromS->text(), "MICE");
    entry->ToS->setFocus();
    QTest::keyClicks(entry->ToS, "M OUSE");
    EXPECT_EQ(entry->ToS->text(), "MOUSE");  // no blank
    return int(QDialog::Accepted);
  };
  answer([](QDialog& dialog) {
    auto* review = qobject_cast<TTestLemDLG*>(&dialog);
    EXPECT_NE(review, nullptr);
    if (!review) return int(QDialog::Rejected);
    EXPECT_EQ(review->ExList->count(), 3);
    EXPECT_FALSE(review->UndoBtn->isEnabled());  // no substitution entry yet
    review->ExList->item(0)->setSelected(true);
    review->ExList->item(2)->setSelected(true);
    // Removing the first and third exceptions leaves only C=D and enables undo.
    review->RemoveBtn->click();
    EXPECT_EQ(review->ExList->count(), 1);
    EXPECT_TRUE(review->UndoBtn->isEnabled());
    EXPECT_TRUE(review->AddEntry("mice"));
    EXPECT_EQ(review->ExList->count(), 2);
    return int(QDialog::Accepted);
  });
  edit->click();
  exceptionDialogRunner() = [](QDialog& d) { return d.exec(); };
  QFile lex(folder.filePath("English.lex"));
  ASSERT_TRUE(lex.open(QIODevice::ReadOnly));
  // The file keeps the remaining and added exceptions in CRLF lines.
  EXPECT_EQ(lex.readAll(), "C=D\r\nMICE=MOUSE\r\n");
  std::vector<QString> codes;
  for (const auto& e : changeJournal().entries()) codes.push_back(e.code);
  // Each removed exception is journaled as "DS", and the added one leaves no entry.
  EXPECT_EQ(codes, (std::vector<QString>{"DS", "DS"}));

  // The table of the last run's replacements.
  TTestLemDLG review("WALKING=WALK\t3\r\nDATA=DATUM\t1\r\n", w);
  review.FormActivate();
  ASSERT_EQ(review.Grid1->rowCount(), 2);
  EXPECT_EQ(review.Grid1->item(0, 4)->text(), "GNIKLAW");
  review.Grid1->setCurrentCell(1, 0);
  // Keeping row 1 unchanged adds the exception DATA=DATA.
  review.KeepInvariantClick();
  EXPECT_TRUE(review.ExList->findItems("DATA=DATA", Qt::MatchExactly).size() == 1);
  TTestLemDLG empty("", w);
  // With no replacements, the table page is disabled.
  EXPECT_FALSE(empty.Pages->isTabEnabled(0));

  // The model's stemming lock holds the shared lexicon's edits back.
  currentModel().info.setLock(ModelLock::Stemming, true);
  answer([](QDialog& dialog) {
    auto* locked = qobject_cast<TTestLemDLG*>(&dialog);
    // The table's Copy items come with the window's wiring.
    auto* copy = locked ? locked->GridPopup->findChild<QMenu*>("Copy1") : nullptr;
    EXPECT_NE(copy, nullptr);
    if (copy) {
      QGuiApplication::clipboard()->clear();
      for (QAction* a : copy->actions())
        if (a->objectName() == u"Table1") a->trigger();
      EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Original\tSubstituted"));
    }
    EXPECT_NE(locked, nullptr);
    if (!locked) return int(QDialog::Rejected);
    locked->ExList->setCurrentRow(0);
    EXPECT_FALSE(locked->AddBtn->isEnabled());
    EXPECT_FALSE(locked->RemoveBtn->isEnabled());
    EXPECT_FALSE(locked->AddEntry("X"));
    return int(QDialog::Rejected);
  });
  edit->click();
  currentModel().info.setLock(ModelLock::Stemming, false);
  // These settings are program-wide, so they are cleared for the next test.
  modelFileState().LexiconFolder.clear();
  textSettings().LemmatizationList.clear();
}

// The review table's own commands reach the program's table output: the table
// saver, the printer, the find window and the project's report.
TEST_F(AddWordsFormTest, SubstitutionReviewTableOutput) {
  const QString folder = test::freshFolder("review");
  // The program settings file is pointed into a fresh folder, so saving the table writes nothing
  // elsewhere.
  programFolders().ProgramIniFile = folder + "/verbolex.ini";
  TTestLemDLG review("WALKING=WALK\t3\r\nDATA=DATUM\t1\r\n", w);
  review.FormActivate();
  EXPECT_FALSE(review.KeepBtn->isVisibleTo(&review));  // no project, no report
  EXPECT_NE(review.findChild<QGroupBox*>("InternalProcess"), nullptr);

  script_->files.push_back(folder + "/lemmas");
  // List entry 2 picks tab-separated text, and ".tab" is added to the typed name.
  script_->entries.push_back(2);  // TAB text
  review.SaveTableBtn->click();
  const QByteArray saved = test::readAll(folder + "/lemmas.tab");
  EXPECT_TRUE(saved.startsWith("Original\tSubstituted\tLength\tFreq\tInverted")) << saved.data();
  // Each row holds the word, its replacement, the word's length (7 for WALKING), the count and the
  // reversed word.
  EXPECT_TRUE(saved.contains("WALKING\tWALK\t7\t3\tGNIKLAW")) << saved.data();

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(folder + "/lemmas.pdf");
  script_->inputs.push_back("Lemmas");
  ASSERT_TRUE(review.PrintTableClick(&printer));
  EXPECT_TRUE(test::readAll(folder + "/lemmas.pdf").startsWith("%PDF"));
  // An empty title answer cancels the print, and PrintTableClick returns false.
  script_->inputs.push_back(QString());  // cancelled
  EXPECT_FALSE(review.PrintTableClick(&printer));

  // "Find..." opens the program's find window on this table.
  QAction* find = nullptr;
  for (QAction* a : review.GridPopup->actions())
    if (a->objectName() == u"Find1") find = a;
  ASSERT_NE(find, nullptr);
  // The single-shot runs once the event loop turns inside find->trigger, while the find window is
  // open. It searches for DATA and closes the window, which leaves the table's current row on the
  // match.
  QTimer::singleShot(0, [] {
    TFindDialog* dialog = FindDialog();
    EXPECT_EQ(dialog->Tag, 5);
    dialog->FindText->setText("DATA");
    dialog->Button1->click();
    dialog->reject();
  });
  find->trigger();
  EXPECT_EQ(review.Grid1->currentRow(), 1);

  // With the project open the table goes to its report.
  programFolders().WorkFolder = folder + "/work/";
  programFolders().WorkHLDTempFolder = folder + "/work/HLD_Temp/";
  QDir().mkpath(programFolders().WorkFolder);
  // Zero lock waits and a ShiftDown hook that reports false keep the project open and the report
  // store from waiting on a key.
  packageState().LockWait1 = packageState().LockWait2 = 0;
  const auto shiftDown = reportStores().hooks.ShiftDown;
  reportStores().hooks.ShiftDown = [] { return false; };
  NewProjectDefinition project;
  project.fields = {{"TEXT", "NVARCHAR", 40, 0, "Text"}};
  project.fillCases = [](XbaseTable& t) {
    t.append();
    t.setString(t.fieldIndexOrThrow(u"TEXT"), "walking data");
    t.post();
  };
  // The project has one text field and one case, which is enough for OpenTheFile to succeed and
  // the report button to show.
  CreateProjectPackage(folder + "/p.tprj", project);
  ASSERT_TRUE(OpenTheFile(folder + "/p.tprj", false));
  TTestLemDLG reported("WALKING=WALK\t3\r\n", w);
  reported.FormActivate();
  EXPECT_TRUE(reported.KeepBtn->isVisibleTo(&reported));
  const int before = reportStores().DB1.pageCount();
  reported.KeepBtn->click();
  ASSERT_EQ(reportStores().DB1.pageCount(), before + 1);
  const ReportPage page = reportStores().DB1.pages(true).back();
  EXPECT_TRUE(page.PageInfo.endsWith("Lemmatization table")) << page.PageInfo.toStdString();
  const ReportGrid stored = ReportGrid::fromBytes(page.PageContent);
  EXPECT_EQ(stored.text(0, 0), "Original");
  EXPECT_EQ(stored.text(0, 1), "WALKING");
  // ReportGrid::text takes the column first: (0, 1) is the first column of the first data row, and
  // (4, 1) its reversed word.
  EXPECT_EQ(stored.text(4, 1), "GNIKLAW");
  CloseThefile();
  // The ShiftDown hook is put back after the project is closed.
  reportStores().hooks.ShiftDown = shiftDown;
}

}  // namespace
}  // namespace vx
