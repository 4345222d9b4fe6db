// The Add Words / Categories dialog, the category pickers and the
// dictionaries drop panel, driven from the main window offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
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
#include "dictionaries/TreeEdits.h"
#include "services/Folders.h"
#include "shell/AddWordsWiring.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/FormRegistry.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramMain.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

using test::waitFor;

class AddWordsFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{
        "VerbolexTest-addwords-" + QString::number(QCoreApplication::applicationPid()), false});
    ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath()}));
    ASSERT_TRUE(waitFor([] { return mainState().FirstActivationDone; }));
    w = program_->mainWindow();
    exclusionHooks().excludedByEngine = [](const QString&) { return false; };
    TCategorizationModel& model = currentModel();
    model.clearLists();
    model.info = ModelInformation();
    model.exclusionList = {"THE"};
    model.tree.fromTabLines({"ECONOMY", "\tPRICES", "\t\tinflation (1)", "\tjobs (1)", "HEALTH"});
    changeJournal().clear();
    dropUndoList().clear();
    ChangeToLocation() = "\\";
    treeEditor().UpdateExistingWords();
    modelFileState().DropPanelLoaded = false;  // as a model load leaves it
    view()->reload();
    d = ChangeToDlg();
    ASSERT_NE(d, nullptr);
  }
  void TearDown() override {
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
  QAction* addMenuItem(const char* name) const {
    auto* menu = w->findChild<QMenu*>("AddItemsMenu");
    for (QAction* a : menu ? menu->actions() : QList<QAction*>())
      if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
  }
  void selectInTree(const QString& path) {
    CategoryItem* item = currentModel().tree.findByFullName(path);
    ASSERT_NE(item, nullptr);
    view()->setCurrentIndex(view()->treeModel()->indexOf(item));
  }
  QStringList visibleButtons() const {
    QStringList out;
    for (QPushButton* b : {d->AddBtn, d->OKBtn, d->CloseBtn, d->CancelBtn, d->WordBtn, d->CatBtn})
      if (!b->isHidden()) out << b->objectName();
    return out;
  }
  // Answers the next dictionary dialog with `act`; the dialog's result is returned.
  void answer(std::function<int(QDialog&)> act) {
    pickerDialogRunner() = [act](QDialog& dialog) {
      dialog.show();
      const int r = act(dialog);
      dialog.done(r);
      return r;
    };
  }

  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w = nullptr;
  TChangeToDlg* d = nullptr;
};

TEST_F(AddWordsFormTest, WordsFromTheCategorizationTab) {
  QAction* words = addMenuItem("Words1");
  ASSERT_NE(words, nullptr);
  EXPECT_TRUE(words->isEnabled());
  EXPECT_FALSE(addMenuItem("RuleEdBtn")->isEnabled());
  selectInTree("\\ECONOMY\\PRICES\\inflation (1)");
  answer([this](QDialog&) {
    EXPECT_EQ(visibleButtons(), (QStringList{"AddBtn", "CloseBtn"}));
    EXPECT_EQ(d->windowTitle(), "Add Words/Phrases");
    EXPECT_EQ(d->AddLbl->text(), "Add:");
    EXPECT_EQ(d->LocationLbl->text(), "Location:");
    // The entry's parent is the target.
    EXPECT_EQ(d->picker.location(d->selectedNode()), "\\ECONOMY\\PRICES");
    EXPECT_FALSE(d->AddBtn->isEnabled());
    d->FromStr->setFocus();
    QTest::keyClicks(d->FromStr, "wage rise(");
    EXPECT_EQ(d->FromStr->toPlainText(), "WAGE_RISE");
    // Pasted text becomes entries; Ctrl+C and Ctrl+W switch the mode.
    QGuiApplication::clipboard()->setText("red wine, beer;water");
    d->FromStr->clear();
    QTest::keyClick(d->FromStr, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d->FromStr->toPlainText(), "RED_WINE\nBEER\nWATER");
    QTest::keyClick(d->FromStr, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(d->SubCategories->isChecked());
    EXPECT_EQ(d->windowTitle(), "Add Categories");
    QTest::keyClick(d->FromStr, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(d->Words->isChecked());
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
  EXPECT_EQ(ChangeToLocation(), "\\ECONOMY\\PRICES");
  EXPECT_EQ(changeJournal().entries().back().code, "AA");
  // The tab shows the new word.
  EXPECT_TRUE(view()
                  ->treeModel()
                  ->indexOf(currentModel().tree.findByFullName("\\ECONOMY\\PRICES\\WAGE_RISE (2)"))
                  .isValid());
}

TEST_F(AddWordsFormTest, NoItemsToAddAndCategoriesFromTheTab) {
  selectInTree("\\ECONOMY\\PRICES");
  answer([this](QDialog&) {
    EXPECT_TRUE(d->SubCategories->isChecked());
    EXPECT_EQ(d->windowTitle(), "Add Categories");
    EXPECT_EQ(d->LocationLbl->text(), "Under:");
    EXPECT_TRUE(d->WeightPanel->isHidden());
    d->AddBtnClick();
    d->FromStr->setPlainText("CARE;ECONOMY");
    d->AddBtn->click();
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
  answer([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(addWordsHooks().showAddWords(request));
  EXPECT_EQ(currentModel().tree.findByFullName("\\BED (1)"), nullptr);
}

TEST_F(AddWordsFormTest, EditButtonChangesWordsAndCategories) {
  selectInTree("\\ECONOMY\\jobs (1)");
  auto* edit = w->findChild<QToolButton*>("EditButton");
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->isHidden());
  answer([this](QDialog&) {
    EXPECT_EQ(d->windowTitle(), "Change word");
    EXPECT_EQ(d->AddLbl->text(), "Word:");
    EXPECT_EQ(visibleButtons(), (QStringList{"OKBtn", "CancelBtn"}));
    EXPECT_EQ(d->FromStr->toPlainText(), "jobs");
    d->FromStr->setPlainText("WORK");
    d->selectNode(d->picker.findLocation("\\HEALTH"));
    d->OKBtn->click();
    return d->result();
  });
  EXPECT_TRUE(EditTreeItems(view()->selectedItems()));
  EXPECT_NE(currentModel().tree.findByFullName("\\HEALTH\\WORK (1)"), nullptr);
  EXPECT_EQ(currentModel().tree.findByFullName("\\ECONOMY\\jobs (1)"), nullptr);
  EXPECT_EQ(changeJournal().entries().back().code, "EA");

  selectInTree("\\HEALTH");
  answer([](QDialog& dialog) {
    auto* cat = qobject_cast<TEditCatDlg*>(&dialog);
    EXPECT_NE(cat, nullptr);
    if (!cat) return int(QDialog::Rejected);
    cat->CatName->clear();
    QTest::keyClicks(cat->CatName, "a(b)=");
    EXPECT_EQ(cat->CatName->text(), "AB");
    cat->CatName->clear();
    cat->BitBtn1->click();  // an empty name stays open
    EXPECT_EQ(cat->result(), 0);
    cat->CatName->setText("CARE");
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
    EXPECT_EQ(picker->ToStr->topLevelItem(0)->text(0), "<ROOT>");
    picker->ToStr->setCurrentItem(
        PickerItemAt(picker->ToStr, picker->picker.findLocation("\\HEALTH")));
    picker->OkBtn->click();
    return picker->result();
  });
  ASSERT_TRUE(MoveTreeItems(view()->selectedItems()));
  EXPECT_NE(currentModel().tree.findByFullName("\\HEALTH\\jobs (1)"), nullptr);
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
    f.write("SPORT\n\tball (1)\n\tTEAM\n\t\tcoach (1)\nFOOD\n\tbread (1)\n");
  }
  answer([](QDialog& dialog) {
    auto* select = qobject_cast<TSelectCatDlg*>(&dialog);
    EXPECT_NE(select, nullptr);
    if (!select) return int(QDialog::Rejected);
    EXPECT_EQ(select->windowTitle(), "Select categories");
    select->ToStr->topLevelItem(0)->setCheckState(0, Qt::Checked);
    return int(QDialog::Accepted);
  });
  MergeCategorizationFiles(file, true);
  QFile::remove(file);
  EXPECT_NE(currentModel().tree.findByFullName("\\SPORT\\TEAM\\coach (1)"), nullptr);
  EXPECT_EQ(currentModel().tree.findByFullName("\\FOOD"), nullptr);
}

QString tempPath(const QString& name) {
  return QDir::temp().filePath(
      QStringLiteral("dicttables-%1-%2").arg(QCoreApplication::applicationPid()).arg(name));
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(AddWordsFormTest, ImportButtonMergesATable) {
  const QString csv = tempPath("import.csv");
  {
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Category,CATEGORY,ITEM,WEIGHT\nx,sport,ball game,2\nx,,coach,z\nx,food,bread,1\n");
  }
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
    d->SubCatList->setCurrentIndex(3);  // the item column
    EXPECT_EQ(d->SubCatList->currentIndex(), 0);
    EXPECT_TRUE(script_->texts("message").contains("Column already used!"));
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
  EXPECT_FALSE(QFile::exists(QDir(programFolders().WorkFolder).filePath("Temp.cat")));
}

TEST_F(AddWordsFormTest, ImportRefusesADamagedTable) {
  const QString xml = tempPath("broken.xml");
  {
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
  EXPECT_EQ(currentModel().tree.toTabLines(), before);
}

TEST_F(AddWordsFormTest, ExportButtonWritesTheTable) {
  const QString typed = tempPath("export.csv");
  QStringList opened;
  const auto systemOpener = dictExportHooks().openFile;
  dictExportHooks().openFile = [&opened](const QString& f) { opened << f; };
  script_->files.push_back(typed);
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
  EXPECT_EQ(opened, QStringList{typed});
  QFile::remove(typed);

  // The ".cat" type writes the tree's lines in UTF-8.
  currentModel().tree.fromTabLines({QString::fromUtf8("\xC3\x89CONOMIE"), "\tprix (1)"});
  view()->reload();
  const QString cat = tempPath("export.cat");
  script_->files.push_back(cat);
  script_->entries.push_back(0);
  exportCat->click();
  EXPECT_EQ(readAll(cat), "\xC3\x89CONOMIE\r\n\tprix (1)\r\n");
  QFile::remove(cat);
}

int pdfPages(const QByteArray& pdf) {
  return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/") +
             pdf.count("/Type /Page "));
}

TEST_F(AddWordsFormTest, PrintButtonsPrintTreeAndExclusionList) {
  const QString pdf = tempPath("print.pdf");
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
    d->isPageBreak->setChecked(true);
    d->PrintBtn->click();
    return d->result();
  });
  auto* printDict = w->findChild<QToolButton*>("PrintDictBtn");
  ASSERT_NE(printDict, nullptr);
  CallHook(mainWindowHooks().RefreshButtons);
  EXPECT_FALSE(printDict->isEnabled());  // no model chosen in the list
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
  EXPECT_EQ(captions, QStringList({"Print categorization dictionary", "Print exclusion list"}));
}

TEST(CategoryPickers, SelectCategoriesChecksSubtrees) {
  TSelectCatDlg dialog;
  dialog.LoadLines({"A", "\tA1", "\t\tx (1)", "\t\tA11", "B"});
  ASSERT_EQ(dialog.ToStr->topLevelItemCount(), 2);
  dialog.ToStr->topLevelItem(0)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(dialog.checkedPaths(), (QStringList{"\\A", "\\A\\A1", "\\A\\A1\\A11"}));
  EXPECT_EQ(dialog.ToStr->topLevelItem(0)->child(0)->child(0)->checkState(0), Qt::Checked);
  dialog.setAllChecked(false);
  EXPECT_TRUE(dialog.checkedPaths().isEmpty());

  TSubCatDlg sub;
  sub.codeTree = [] { return std::vector<CodeTreeItem>{{"Themes", 0, 0}, {"War", 1, 0}}; };
  sub.FormActivate();
  sub.choose(1);
  EXPECT_EQ(sub.Result, "Themes\\");
  sub.choose(0);
  EXPECT_EQ(sub.Result, "");
}

TEST_F(AddWordsFormTest, DropPanelTakesDroppedWordsAndUndoesThem) {
  TDropDlg* panel = DropDlg();
  ASSERT_NE(panel, nullptr);
  w->DropPanel->resize(220, 400);
  mainWindowHooks().Attach["DropDlg"]();
  EXPECT_EQ(panel->parentWidget(), w->DropPanel);
  // Any host panel will do; this one is on screen.
  QWidget host;
  new QVBoxLayout(&host);
  host.resize(220, 400);
  host.show();
  panel->Attach(&host);
  EXPECT_TRUE(panel->isVisible());
  ASSERT_EQ(panel->TOPCAT->topLevelItemCount(), 4);
  ASSERT_EQ(panel->AllCat->topLevelItemCount(), 2);

  // A drag over the panel selects what lies under the pointer.
  QTreeWidgetItem* health = panel->AllCat->topLevelItem(1);
  const int healthY =
      panel->AllCat->viewport()->mapToGlobal(panel->AllCat->visualItemRect(health).center()).y();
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
  EXPECT_EQ(panel->WordLIst->count(), 1);
  const QPoint at = panel->AllCat->visualItemRect(prices).center();
  QMimeData mime;
  mime.setText("wage\nrent");
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel->AllCat->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel->AllCat->viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());  // the host removes its rows
  EXPECT_NE(currentModel().tree.findByFullName("\\ECON\\PRICES\\wage (1)"), nullptr);
  EXPECT_EQ(panel->WordLIst->count(), 3);
  ASSERT_EQ(dropUndoList().lines().size(), 1);
  EXPECT_TRUE(panel->UndoBtn->isEnabled());
  EXPECT_TRUE(panel->UndoBtn->toolTip().startsWith("Undo Add wage;rent into category"));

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
  EXPECT_EQ(dropUndoList().lines().size(), 1);

  // "«" closes the panel; a locked model offers fewer targets.
  panel->SpeedButton2->click();
  EXPECT_TRUE(panel->isHidden());
  currentModel().info.setLock(ModelLock::Exclusion, true);
  currentModel().info.setLock(ModelLock::Inclusion, true);
  panel->LoadDropDict();
  EXPECT_EQ(panel->TOPCAT->topLevelItemCount(), 2);
  EXPECT_EQ(panel->AllCat->topLevelItemCount(), 0);
  panel->Attach(w->DropPanel);
}

TEST_F(AddWordsFormTest, FrequenciesPageOpensAndClosesThePanel) {
  TDropDlg* panel = DropDlg();
  ASSERT_NE(panel, nullptr);
  w->OpenLeftPanelBtnClick();
  EXPECT_EQ(panel->parentWidget(), w->DropPanel);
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
  EXPECT_EQ(dropUndoList().lastUndoId(), changeJournal().entries().back().undoId);
  EXPECT_EQ(panel->WordLIst->count(), 0);
  // The panel's undo takes it back.
  panel->UndoBtnClick();
  EXPECT_NE(currentModel().tree.findByFullName("\\ECONOMY\\PRICES\\inflation (1)"), nullptr);
}

TEST_F(AddWordsFormTest, DropPanelRemovesSubstitutionsThemselves) {
  TDropDlg* panel = DropDlg();
  ASSERT_NE(panel, nullptr);
  currentModel().substitutions = {{"COLOUR", "COLOR"}};
  panel->LoadDropDict();
  panel->TOPCAT->setCurrentItem(panel->TOPCAT->topLevelItem(1));
  ASSERT_EQ(panel->WordLIst->count(), 1);
  EXPECT_EQ(panel->WordLIst->item(0)->text(), "COLOUR = COLOR");
  panel->WordLIst->setCurrentRow(0);
  panel->RemoveWordClick();
  EXPECT_EQ(currentModel().substitutions.size(), 1u);
  EXPECT_TRUE(currentModel().substitutions[0].word.isEmpty());
  EXPECT_EQ(changeJournal().entries().back().code, "DS");
  EXPECT_EQ(panel->WordLIst->count(), 0);
}

}  // namespace
}  // namespace vx
