// The Text Processing page around the category tree, driven from the main
// window: the categorization switch and the level controls, the model's locks,
// the lemmatization choice, check boxes and drag-and-drop editing of the tree,
// the folders left open and the comments at start-up.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPickersFrm.h"
#include "dictionaries/CategoryTreeModel.h"
#include "dictionaries/ChangeToFrm.h"
#include "dictionaries/InfoDlgFrm.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/ProcessFile.h"
#include "kwic/EditCodeFrm.h"
#include "kwic/KwicFrm.h"
#include "run/EngineConfig.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "shell/AddWordsWiring.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/FormRegistry.h"
#include "shell/MainHelpers.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/PageStateWiring.h"
#include "shell/ProgramMain.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

using test::waitFor;

class PageStateFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{
        "VerbolexTest-page-" + QString::number(QCoreApplication::applicationPid()), false});
    ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath()}));
    ASSERT_TRUE(waitFor([] { return mainState().FirstActivationDone; }));
    w = program_->mainWindow();
    tree = qobject_cast<TCategoryTreeView*>(w->ListBox);
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override {
    if (program_) program_->shutdown();
    program_.reset();
    test::ResetProgramWideState();
  }
  template <class W = QWidget>
  W* find(const char* name) {
    return w->findChild<W*>(QLatin1String(name));
  }
  // A model chosen in the list, without loading one.
  void chooseModelEntry() {
    const QSignalBlocker block(w->CategorizationList);
    w->CategorizationList->addItem("model.vmodel");
    w->CategorizationList->setCurrentIndex(w->CategorizationList->count() - 1);
  }
  // POLITICS > TAXES > "VAT (1)" and ECONOMY > "GROWTH (1)": three levels deep.
  void fillTree() {
    CategoryTree& t = currentModel().tree;
    t.clear();
    CategoryItem* politics = t.add(nullptr, "POLITICS");
    t.add(t.add(politics, "TAXES"), "VAT (1)");
    t.add(t.add(nullptr, "ECONOMY"), "GROWTH (1)");
    tree->reload();
  }

  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w = nullptr;
  TCategoryTreeView* tree = nullptr;
};

// The "Active" box of the Categorization tab and the level of analysis decide
// which of the level controls show and how "Add words with" reads.
TEST_F(PageStateFormTest, CategorizationSwitchAndLevelControls) {
  fillTree();
  auto* active = find<QCheckBox>("CategorizationActive");
  auto* level = find<QSpinBox>("IncludeLevel");
  ASSERT_NE(active, nullptr);
  ASSERT_NE(level, nullptr);
  TextProcessingSettings& t = textSettings();
  t.CategorizationActive = false;
  t.ForceInclude = 2;
  t.IncludeLevel = 1;
  w->RefreshOptionControls();

  struct Case {
    bool active;
    int asShown, level;
    bool asShownShown, levelShown, collapseShown;
  };
  const Case cases[] = {
      {true, 0, 1, true, true, false},    // up to level 1: no full path, no categories only
      {true, 0, 2, true, true, true},     // up to level 2
      {true, 1, 2, true, false, false},   // as shown: no level
      {false, 0, 2, false, false, false}  // off: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.active << " " << c.asShown << " " << c.level);
    t.AsShown = c.asShown;
    t.IncludeLevel = c.level;
    w->RefreshOptionControls();
    if (active->isChecked() == c.active) active->click();  // through the change
    active->click();
    EXPECT_EQ(active->isChecked(), c.active);
    EXPECT_EQ(!w->AsShown->isHidden(), c.asShownShown);
    EXPECT_EQ(!w->AsShownL->isHidden(), c.asShownShown);
    EXPECT_EQ(!level->isHidden(), c.levelShown);
    EXPECT_EQ(!find("Collapse")->isHidden(), c.collapseShown);
    EXPECT_EQ(!find("CatOnly")->isHidden(), c.collapseShown);
    // Off grays "Add words with"; on shows it unchecked.
    EXPECT_EQ(t.ForceInclude, c.active ? 0 : 2);
    EXPECT_EQ(w->ForceInclude->checkState(), c.active ? Qt::Unchecked : Qt::PartiallyChecked);
  }

  // A level typed in marks the model and shows the full-path choices above 1.
  active->click();
  ASSERT_TRUE(t.CategorizationActive);
  t.AsShown = 0;
  level->setValue(1);
  programState().ModelChanged = false;
  level->setValue(3);
  EXPECT_TRUE(programState().ModelChanged);
  EXPECT_FALSE(find("Collapse")->isHidden());
  level->setValue(1);
  EXPECT_TRUE(find("CatOnly")->isHidden());

  // With an empty tree the switch falls back to "Up to level".
  currentModel().tree.clear();
  tree->reload();
  t.AsShown = 1;
  active->click();
  active->click();
  EXPECT_EQ(t.AsShown, 0);
  EXPECT_FALSE(level->isHidden());
}

// Entering the level box: one past the tree's depth, at least 2.
TEST_F(PageStateFormTest, EnteringTheLevelBoxBoundsIt) {
  auto* level = find<QSpinBox>("IncludeLevel");
  ASSERT_NE(level, nullptr);
  fillTree();
  textSettings().IncludeLevel = 4;
  w->RefreshOptionControls();
  QFocusEvent in(QEvent::FocusIn);
  QCoreApplication::sendEvent(level, &in);
  EXPECT_EQ(level->maximum(), 3);
  EXPECT_EQ(level->value(), 3);
  EXPECT_EQ(textSettings().IncludeLevel, 3);

  CategoryTree& t = currentModel().tree;
  t.clear();
  t.add(t.add(nullptr, "POLITICS"), "VAT (1)");
  tree->reload();
  QCoreApplication::sendEvent(level, &in);
  EXPECT_EQ(level->maximum(), 2);
  EXPECT_EQ(level->value(), 2);
}

// The model's locks hold the page's controls whatever the page's own rules
// enable, and let them go again.
TEST_F(PageStateFormTest, ModelLocksHoldThePageControls) {
  fillTree();
  chooseModelEntry();
  textSettings().DragDrop = true;
  w->RefreshOptionControls();
  ModelInformation& info = currentModel().info;

  struct Case {
    ModelLock lock;
    const char* control;
  };
  const Case cases[] = {{ModelLock::Inclusion, "AddBtn"},
                        {ModelLock::Inclusion, "DragDrop"},
                        {ModelLock::Exclusion, "AddExclusionBtn"},
                        {ModelLock::Substitution, "AddSubBtn"},
                        {ModelLock::Overlap, "Overlap"},
                        {ModelLock::IncludeLevel, "IncludeLevel"},
                        {ModelLock::Stemming, "LemmatizationActive"},
                        {ModelLock::CaseSensitive, "CaseSensitive"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    QWidget* control = find(c.control);
    ASSERT_NE(control, nullptr);
    info.locks.fill(false);
    w->DictNotebook->setCurrentIndex(PageLanguage);
    w->DictNotebook->setCurrentIndex(PageCategorization);
    CallHook(mainWindowHooks().ShowInclusionClick);
    EXPECT_TRUE(control->isEnabled());
    info.locks[static_cast<size_t>(c.lock)] = true;
    w->DictNotebook->setCurrentIndex(PageExclusion);
    w->DictNotebook->setCurrentIndex(PageCategorization);
    EXPECT_FALSE(control->isEnabled());
  }
  // Drag-and-drop editing went with the tree's lock.
  EXPECT_FALSE(textSettings().DragDrop);
  EXPECT_FALSE(find<QCheckBox>("DragDrop")->isChecked());
  // The word grid's popup reads the same locks.
  info.locks.fill(false);
  info.locks[static_cast<size_t>(ModelLock::Exclusion)] = true;
  EXPECT_TRUE(w->WordGrid->context.lockExclusion());
  EXPECT_FALSE(w->WordGrid->context.lockInclusion());
}

// The keyword-in-context popup's "Remove" goes through the tree's own remove command,
// and only while the user may edit the unlocked model.
TEST_F(PageStateFormTest, KeywordInContextRemovesModelEntriesThroughTheTree) {
  fillTree();
  chooseModelEntry();
  KwicHost& host = kwicHost();
  ASSERT_TRUE(host.mayEditModel && host.removeModelEntries);
  ModelInformation& info = currentModel().info;
  info.locks.fill(false);
  EXPECT_TRUE(host.mayEditModel());
  info.locks[static_cast<size_t>(ModelLock::Inclusion)] = true;
  EXPECT_FALSE(host.mayEditModel());
  info.locks.fill(false);
  CategoryItem* vat = currentModel().tree.findByFullName("\\POLITICS\\TAXES\\VAT (1)");
  ASSERT_NE(vat, nullptr);
  EXPECT_FALSE(host.removeModelEntries({vat->id() + 1000}));
  EXPECT_TRUE(host.removeModelEntries({vat->id()}));
  EXPECT_EQ(currentModel().tree.findByFullName("\\POLITICS\\TAXES\\VAT (1)"), nullptr);
  EXPECT_NE(currentModel().tree.findByFullName("\\ECONOMY\\GROWTH (1)"), nullptr);
}

// "Edit" of the keyword-in-context popup: the tree's tab comes forward and each
// category's entries go through the tree's own edit command.
TEST_F(PageStateFormTest, KeywordInContextEditsModelEntriesThroughTheTree) {
  fillTree();
  chooseModelEntry();
  KwicHost& host = kwicHost();
  ASSERT_TRUE(host.editModelEntries);
  auto* kwic = FormAs<TKwicDlg>("KwicDlg");
  ASSERT_NE(kwic, nullptr);
  kwic->KwicGridPopupPopup();
  EXPECT_TRUE(kwic->EditMnu->isVisible());

  TCategorizationModel& model = currentModel();
  CategoryItem* vat = model.tree.findByFullName("\\POLITICS\\TAXES\\VAT (1)");
  CategoryItem* growth = model.tree.findByFullName("\\ECONOMY\\GROWTH (1)");
  ASSERT_TRUE(vat && growth);
  TChangeToDlg* change = ChangeToDlg();
  ASSERT_NE(change, nullptr);
  QStringList shownWords;
  std::vector<int> shownTabs;
  pickerDialogRunner() = [&](QDialog& dialog) {
    shownWords << change->FromStr->toPlainText();
    shownTabs.push_back(w->DictNotebook->currentIndex());
    if (shownWords.size() > 1) return int(QDialog::Rejected);
    dialog.show();
    change->FromStr->setPlainText("SALES");
    change->selectNode(change->picker.findLocation("\\POLITICS\\TAXES"));
    change->OKBtn->click();
    const int r = dialog.result();
    dialog.done(r);
    return r;
  };
  w->DictNotebook->setCurrentIndex(PageExclusion);
  host.editModelEntries({vat->id(), growth->id(), vat->id() + 1000});
  pickerDialogRunner() = [](QDialog& dialog) { return dialog.exec(); };
  EXPECT_EQ(shownWords, (QStringList{"VAT", "GROWTH"}));
  EXPECT_EQ(shownTabs, (std::vector<int>{PageCategorization, PageCategorization}));
  EXPECT_NE(model.tree.findByFullName("\\POLITICS\\TAXES\\SALES (1)"), nullptr);
  EXPECT_EQ(model.tree.findByFullName("\\POLITICS\\TAXES\\VAT (1)"), nullptr);
  EXPECT_NE(model.tree.findByFullName("\\ECONOMY\\GROWTH (1)"), nullptr);

  // "Remove" brings the tree's tab forward the same way.
  w->DictNotebook->setCurrentIndex(PageExclusion);
  EXPECT_TRUE(host.removeModelEntries({growth->id()}));
  EXPECT_EQ(w->DictNotebook->currentIndex(), PageCategorization);
}

// "Options" of the model bar: the model's information in the "Information"
// dialog; closing it marks the model, applies the locks, and the model file
// keeps what was typed and shows the description when the model is opened.
TEST_F(PageStateFormTest, OptionsButtonShowsTheModelInformation) {
  fillTree();
  chooseModelEntry();
  ModelInformation& info = currentModel().info;
  info = ModelInformation();
  info.description = "Coding of tax debates\nsecond line";
  info.version = "2.1";
  info.setLock(ModelLock::Exclusion, true);
  w->DictNotebook->setCurrentIndex(PageLanguage);
  w->DictNotebook->setCurrentIndex(PageCategorization);
  CallHook(mainWindowHooks().ShowInclusionClick);
  auto* options = find<QToolButton>("DescribeBtn");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->text(), "Options");
  EXPECT_TRUE(options->isEnabled());
  EXPECT_TRUE(find("AddBtn")->isEnabled());
  EXPECT_FALSE(find("AddExclusionBtn")->isEnabled());
  auto* dialog = FormAs<TDictInfo>("DictInfo");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Information");
  EXPECT_EQ(dialog->LockInclusion->text(),
            "Prevent changes to categorization dictionary (inclusion list)");
  EXPECT_EQ(dialog->LockExclusion->text(), "Prevent changes to exclusion list");
  dialog->Notebook->setCurrentIndex(1);

  struct Shown {
    QString description, version;
    bool showDescription = true, lockExclusion = false, lockInclusion = true;
    int page = -1;
  } shown;
  dialogRunner() = [&](QDialog& d) {
    if (&d != dialog) return int(QDialog::Rejected);
    d.show();
    shown = {dialog->DictDescription->toPlainText(), dialog->VersionStr->text(),
             dialog->ShowDescription->isChecked(),   dialog->LockExclusion->isChecked(),
             dialog->LockInclusion->isChecked(),     dialog->Notebook->currentIndex()};
    dialog->DictDescription->setPlainText("Coding of tax debates\nthird line");
    dialog->VersionStr->setText("3.0");
    dialog->ShowDescription->setChecked(true);
    dialog->LockExclusion->setChecked(false);
    dialog->LockInclusion->setChecked(true);
    d.done(QDialog::Accepted);
    return int(QDialog::Accepted);
  };
  programState().ModelChanged = false;
  options->click();
  dialogRunner() = [](QDialog& d) { return d.exec(); };
  EXPECT_EQ(shown.description, "Coding of tax debates\nsecond line");
  EXPECT_EQ(shown.version, "2.1");
  EXPECT_FALSE(shown.showDescription);
  EXPECT_TRUE(shown.lockExclusion);
  EXPECT_FALSE(shown.lockInclusion);
  EXPECT_EQ(shown.page, 0);
  EXPECT_EQ(info.version, "3.0");
  EXPECT_TRUE(info.showDescription);
  EXPECT_TRUE(info.lock(ModelLock::Inclusion));
  EXPECT_FALSE(info.lock(ModelLock::Exclusion));
  EXPECT_TRUE(programState().ModelChanged);
  EXPECT_FALSE(find("AddBtn")->isEnabled());
  EXPECT_TRUE(find("AddExclusionBtn")->isEnabled());

  // Saved with the model, read back when it is opened.
  const QString file = test::freshFolder("model-information") + "/described.vmodel";
  ASSERT_TRUE(SaveCategorizationProcess(file, false));
  info = ModelInformation();
  CallHook(mainWindowHooks().RefreshButtons);
  EXPECT_TRUE(find("AddBtn")->isEnabled());
  programState().ModelChanged = false;
  script_->clear();
  OpenModelFile(file);
  EXPECT_EQ(currentModel().info.version, "3.0");
  EXPECT_TRUE(currentModel().info.lock(ModelLock::Inclusion));
  EXPECT_FALSE(find("AddBtn")->isEnabled());
  EXPECT_EQ(script_->texts("message"), QStringList{"Coding of tax debates\nthird line"});
}

// A recent model chosen from the Open button's menu: the changed model is offered
// for saving first.
TEST_F(PageStateFormTest, RecentModelOffersToSaveTheChangedOne) {
  fillTree();
  const QString folder = test::freshFolder("recent-models");
  const QString first = folder + "/first.vmodel", second = folder + "/second.vmodel";
  programState().CurrentModelFile = second;
  ASSERT_TRUE(SaveCategorizationProcess(second, false));
  AddModelToRecentList();
  programState().CurrentModelFile = first;
  ASSERT_TRUE(SaveCategorizationProcess(first, false));
  currentModel().tree.add(nullptr, "EXTRA");
  SetModelChanged(true);
  auto* menu = find<QMenu>("MRU2");
  ASSERT_NE(menu, nullptr);
  Q_EMIT menu->aboutToShow();
  QAction* recent = nullptr;
  for (QAction* a : menu->actions())
    if (a->toolTip() == second) recent = a;
  ASSERT_NE(recent, nullptr);
  script_->clear();
  script_->answers = {mrYes};
  recent->trigger();
  EXPECT_EQ(script_->texts("question"),
            QStringList{"Do you want to save changes to the categorization model first.vmodel"});
  QFile saved(first);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("EXTRA"));
  EXPECT_EQ(programState().CurrentModelFile, second);
  EXPECT_EQ(currentModel().tree.findByFullName("\\EXTRA"), nullptr);
}

// A description met while the program starts waits for the first paint with a
// project open and the Text Processing page there.
TEST_F(PageStateFormTest, StartUpDescriptionWaitsForAProject) {
  TCategorizationModel& model = currentModel();
  model.info.description = "About this model";
  model.info.showDescription = true;
  model.pendingDescription = model.info.description;
  script_->clear();
  w->repaint();
  QCoreApplication::processEvents();
  EXPECT_TRUE(script_->texts("message").isEmpty());
  EXPECT_FALSE(model.pendingDescription.isEmpty());

  projectState().DataFileName = test::freshFolder("described-project") + "/p.vpj";
  w->repaint();
  QCoreApplication::processEvents();
  EXPECT_TRUE(script_->texts("message").isEmpty());  // the page is not there yet
  w->setPageVisible(PageDictionaries, true);
  w->repaint();
  EXPECT_TRUE(waitFor([this] { return !script_->texts("message").isEmpty(); }));
  projectState().DataFileName.clear();
  EXPECT_EQ(script_->texts("message"), QStringList{"About this model"});
  EXPECT_TRUE(model.pendingDescription.isEmpty());
}

// Entering the Categorization tab: the print hint, and no Edit without a selection.
TEST_F(PageStateFormTest, EnteringTheCategorizationTab) {
  fillTree();
  chooseModelEntry();
  w->DictNotebook->setCurrentIndex(PageLanguage);
  tree->clearSelection();
  w->DictNotebook->setCurrentIndex(PageCategorization);
  CallHook(mainWindowHooks().ShowInclusionClick);
  EXPECT_EQ(find("PrintDictBtn")->toolTip(), "Print categorization dictionary");
  EXPECT_FALSE(find("EditButton")->isEnabled());
  EXPECT_TRUE(find("AddBtn")->isEnabled());
}

// The lemmatization choice of the Preprocessing tab: both mark the model and
// the drop panel; a new list also drops the prepared lemmatization file.
TEST_F(PageStateFormTest, LemmatizationChoice) {
  auto* box = find<QCheckBox>("LemmatizationActive");
  auto* list = find<QComboBox>("LemmatizationList");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(list, nullptr);
  ProgramState& ps = programState();

  ps.ModelChanged = false;
  ps.WordVectorsOutOfDate = false;
  modelFileState().DropPanelLoaded = true;
  box->click();
  EXPECT_TRUE(ps.ModelChanged);
  EXPECT_TRUE(ps.WordVectorsOutOfDate);
  EXPECT_FALSE(modelFileState().DropPanelLoaded);

  const QString prepared = RunWorkFolder() + "lemm.tmp";
  QFile file(prepared);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ps.ModelChanged = false;
  modelFileState().DropPanelLoaded = true;
  list->addItem("french.lem");
  list->setCurrentIndex(list->count() - 1);
  EXPECT_TRUE(ps.ModelChanged);
  EXPECT_FALSE(modelFileState().DropPanelLoaded);
  EXPECT_FALSE(QFile::exists(prepared));
}

// "Select items" gives every tree item a check box; drag-and-drop editing
// selects one item at a time.
TEST_F(PageStateFormTest, TreeCheckBoxesAndDragAndDropEditing) {
  fillTree();
  auto* select = find<QCheckBox>("CanSelect");
  auto* drag = find<QCheckBox>("DragDrop");
  ASSERT_NE(select, nullptr);
  ASSERT_NE(drag, nullptr);
  const auto checkable = [this] {
    return bool(tree->model()->flags(tree->model()->index(0, 0)) & Qt::ItemIsUserCheckable);
  };
  if (select->isChecked()) select->click();
  EXPECT_FALSE(checkable());
  select->click();
  EXPECT_TRUE(checkable());
  select->click();
  EXPECT_FALSE(checkable());

  if (drag->isChecked()) drag->click();
  EXPECT_EQ(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
  drag->click();
  EXPECT_EQ(tree->selectionMode(), QAbstractItemView::SingleSelection);
  drag->click();
  EXPECT_EQ(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// Start-up: the folders left open at the last save are opened again and their
// note is taken out of the model file; the stored comments return as hints.
TEST_F(PageStateFormTest, OpenFoldersAndCommentsAtStartUp) {
  fillTree();
  const QString model = test::freshFolder("open-folders") + "/open.vmodel";
  QFile file(model);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[MAIN]\nLevel=1\n[OPEN FOLDERS]\nF=\t\\POLITICS\t\\POLITICS\\TAXES\n[END]\n");
  file.close();
  programState().CurrentModelFile = model;
  currentModel().tree.forEach([](CategoryItem& i) { i.expanded = false; });
  tree->reload();

  CallHook(mainWindowHooks().SetOpenFolders);
  const QModelIndex politics = tree->model()->index(0, 0);
  ASSERT_EQ(politics.data().toString(), "POLITICS");
  EXPECT_TRUE(tree->isExpanded(politics));
  EXPECT_TRUE(tree->isExpanded(tree->model()->index(0, 0, politics)));
  EXPECT_FALSE(tree->isExpanded(tree->model()->index(1, 0)));  // ECONOMY
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_FALSE(text.contains("OPEN FOLDERS"));
  EXPECT_TRUE(text.contains("[MAIN]"));

  CategoryItem* vat = currentModel().tree.findByFullName("\\POLITICS\\TAXES\\VAT (1)");
  ASSERT_NE(vat, nullptr);
  currentModel().ApplyItemComment(*vat, QString("check the rate") + QChar(8) + "2");
  vat->hint.clear();
  CallHook(mainWindowHooks().LoadComments);
  EXPECT_EQ(vat->hint, "check the rate");
}

// "Comment": the first selected item's comment in the dialog; what the dialog
// leaves goes to every selected item, an empty memo removes the comments.
TEST_F(PageStateFormTest, CommentButtonCommentsTheSelectedItems) {
  fillTree();
  chooseModelEntry();
  TCategorizationModel& model = currentModel();
  CategoryItem* vat = model.tree.findByFullName("\\POLITICS\\TAXES\\VAT (1)");
  CategoryItem* growth = model.tree.findByFullName("\\ECONOMY\\GROWTH (1)");
  ASSERT_TRUE(vat && growth);
  model.ApplyItemComment(*vat, QString("old note") + QChar(8) + "4");
  tree->expandAll();
  auto select = [this](std::initializer_list<CategoryItem*> items) {
    tree->clearSelection();
    tree->selectionModel()->setCurrentIndex(tree->treeModel()->indexOf(*items.begin()),
                                            QItemSelectionModel::NoUpdate);
    for (CategoryItem* i : items)
      tree->selectionModel()->select(tree->treeModel()->indexOf(i), QItemSelectionModel::Select);
  };
  auto* button = find<QToolButton>("CommentBtn");
  ASSERT_NE(button, nullptr);

  QString shownMemo;
  int shownLabel = -1;
  QString typed = "new note";
  dialogRunner() = [&](QDialog& d) {
    auto* comment = qobject_cast<TCommentDlg*>(&d);
    if (!comment) return int(QDialog::Rejected);
    shownMemo = comment->Memo1->toPlainText();
    shownLabel = comment->tag();
    comment->Memo1->setPlainText(typed);
    comment->setTag(2);
    return int(QDialog::Accepted);
  };
  select({vat, growth});
  ASSERT_TRUE(button->isEnabled());
  button->click();
  EXPECT_EQ(shownMemo, "old note");
  EXPECT_EQ(shownLabel, 4);
  for (CategoryItem* i : {vat, growth}) {
    EXPECT_EQ(model.info.GetItemComment(i->fullName()), QString("new note") + QChar(8) + "2");
    EXPECT_EQ(i->hint, "new note");
  }
  EXPECT_TRUE(programState().ModelChanged);

  typed = "   ";
  select({growth, vat});
  button->click();
  EXPECT_EQ(shownMemo, "new note");
  EXPECT_TRUE(model.info.GetItemComment(vat->fullName()).isEmpty());
  EXPECT_TRUE(model.info.GetItemComment(growth->fullName()).isEmpty());
  EXPECT_TRUE(vat->hint.isEmpty());
  dialogRunner() = [](QDialog& d) { return d.exec(); };
}

// Small services other parts of the program reach through the page's wiring.
TEST_F(PageStateFormTest, ModelNameFileAndProcessingInformation) {
  struct Case {
    const char* file;
    bool active;
    const char* name;
  };
  const Case cases[] = {{"/data/my model.vmodel", true, "my_model"},
                        {"/data/1st-try.vmodel", true, "_1st_try"},
                        {"/data/seeking.vmodel", false, ""},
                        {"", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    programState().CurrentModelFile = c.file;
    textSettings().CategorizationActive = c.active;
    EXPECT_EQ(ValueLabelModelName(), c.name);
    EXPECT_EQ(DM().ActiveModelName(), c.name);
  }
  const QString existing = test::freshFolder("model-exists") + "/m.vmodel";
  QFile(existing).open(QIODevice::WriteOnly);
  programState().CurrentModelFile = existing;
  EXPECT_TRUE(w->WordGrid->context.modelFileExists());
  programState().CurrentModelFile = existing + ".gone";
  EXPECT_FALSE(w->WordGrid->context.modelFileExists());

  statusState().ProcessInfoText = "Preparing";
  modelHooks().appendProcessInfo("Creating linked list");
  EXPECT_EQ(statusState().ProcessInfoText, "Preparing Creating linked list");
}

// The code dialog's tree button picks the parent category of a new code from
// the codebook of the open project.
TEST_F(PageStateFormTest, CodeDialogPicksAParentCategory) {
  const QString options = test::freshFolder("subcategory") + "/HLDProj.vpj";
  QFile file(options);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "[OPTIONS]\r\nDescription=Case\r\n[CODES]\r\nStyle\t0\r\n"
      "\\Tone\tThe tone\t45000-1\t\t255\tF\t\t\r\nEmpty\t0\r\n");
  file.close();
  OptionsFileName() = options;
  TEditCodeDlg code(w);
  code.Initialize();
  code.CategoryName->setText("Fresh");
  ASSERT_TRUE(code.TreeBtn->isEnabled());
  QStringList offered;
  dialogRunner() = [&offered](QDialog& d) {
    auto* picker = qobject_cast<TSubCatDlg*>(&d);
    if (!picker) return int(QDialog::Rejected);
    picker->FormActivate();
    for (const PickerNode& n : picker->picker.nodes) offered << n.text;
    picker->choose(picker->picker.indexOfText("Style"));
    return picker->result();
  };
  code.TreeBtn->click();
  dialogRunner() = [](QDialog& d) { return d.exec(); };
  OptionsFileName().clear();
  EXPECT_EQ(offered, (QStringList{"<ROOT>", "Style", "Empty"}));  // categories, not codes
  EXPECT_EQ(code.CategoryName->text(), "Style\\Fresh");
}

}  // namespace
}  // namespace vx
