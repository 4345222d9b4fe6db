/*
 * Connects the main window's Categorization and Preprocessing controls to the current model by
 * filling the main-window, text-option, program-settings, grid and model hook tables with lambdas.
 * Controls are looked up by object name, and a name that is not found is simply skipped. The
 * lambdas hold the window through a QPointer, so they see null once it is destroyed.
 * ApplyModelLocks turns the model's lock state into enabled and disabled controls. WirePageState
 * does nothing when no main window exists yet.
 */
#include "shell/PageStateWiring.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/StataObj2.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTreeModel.h"
#include "dictionaries/DropPanelFrm.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/ModelInformation.h"
#include "dictionaries/PanelControls.h"
#include "run/Pipeline.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/MainHelpers.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/OverlapFrm.h"
#include "shell/ProgramSettings.h"
#include "shell/TextProcessingOptions.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

template <class W = QWidget>
W* pageStateWiringControl(TForm1* main, const QString& name) {
  // findChild searches all descendants and gives null when nothing with that name and type exists.
  return main ? main->findChild<W*>(name) : nullptr;
}

void setVisible(TForm1* main, const char* name, bool on) {
  if (QWidget* w = pageStateWiringControl(main, name)) w->setVisible(on);
}

TCategoryTreeView* categoryTree(TForm1* main) {
  // Null when ListBox is some other kind of widget.
  return main ? qobject_cast<TCategoryTreeView*>(main->ListBox) : nullptr;
}

void showLevelControls(TForm1* main, const CategorizationControls& c) {
  if (!main) return;
  setVisible(main, "AsShown", c.asShownVisible);
  // The AsShown box and its label share one flag.
  setVisible(main, "AsShownL", c.asShownVisible);
  setVisible(main, "IncludeLevel", c.includeLevelVisible);
  setVisible(main, "Collapse", c.collapseVisible);
  setVisible(main, "CatOnly", c.catOnlyVisible);
}

void refreshUndoButtons() {
  if (TDropDlg* panel = DropDlg()) panel->CheckIfCanUndo();
}

// Entering the level box: its maximum is one past the tree's depth (at least 2).
class LevelEnter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The maximum is recomputed from the current model each time the box gains focus. Signals are
    // blocked so that setting it does not fire the level-change hook, and the value is set again
    // because a smaller maximum may have clamped it. Returning the base filter's result lets the
    // event through.
    if (event->type() == QEvent::FocusIn)
      if (auto* spin = qobject_cast<QSpinBox*>(watched)) {
        const int maximum = currentModel().AdjustMaxLevel();
        const QSignalBlocker block(spin);
        spin->setMaximum(maximum);
        spin->setValue(textSettings().IncludeLevel);
      }
    return QObject::eventFilter(watched, event);
  }
};

// Comment of the selected items: the first one's stored comment in the dialog,
// the result given to all of them when it changed.
void commentBtnClick(TForm1* main) {
  TCategoryTreeView* tree = categoryTree(main);
  const std::vector<CategoryItem*> selection =
      tree ? tree->selectedItems() : std::vector<CategoryItem*>{};
  // With nothing selected, the buttons are only refreshed.
  if (selection.empty()) {
    CallHook(mainWindowHooks().RefreshButtons);
    return;
  }
  TCategorizationModel& model = currentModel();
  CategoryItem* current = tree->treeModel()->item(tree->currentIndex());
  // The current item is used only when it is part of the selection; otherwise the first selected
  // item is.
  if (!current || std::find(selection.begin(), selection.end(), current) == selection.end())
    current = selection.front();
  const QString stored = model.info.GetItemComment(current->fullName());
  const CommentText was = SplitStoredComment(stored);
  TCommentDlg dialog(main);
  dialog.Memo1->setPlainText(was.memo);
  dialog.setTag(was.label);
  dialogRunner()(dialog);  // it has no cancel
  const QString now = JoinComment(dialog.Memo1->toPlainText(), dialog.tag());
  // An unchanged result marks nothing as changed.
  if (now == stored) return;
  for (CategoryItem* item : selection) {
    model.ApplyItemComment(*item, now);
    // Processing events between items keeps the window responsive for a long selection.
    interaction().processEvents();
  }
  SetModelChanged(true);
  tree->viewport()->update();
}

}  // namespace

QString ValueLabelModelName() {
  const QString& file = programState().CurrentModelFile;
  // Empty when categorization is off or no model file is set.
  if (!textSettings().CategorizationActive || file.isEmpty()) return {};
  // A Stata name: letters, digits and "_", room left for "_lbl" and a number.
  QString name = QFileInfo(file).completeBaseName();
  TStataObj::FixStataName(name);
  return name.left(24);
}

void ApplyModelLocks(TForm1* main) {
  if (!main) return;
  TCategorizationModel& model = currentModel();
  DictionaryViewState view;
  view.canModifyModel = UserHasRight(18);
  view.canExport = UserHasRight(17);
  view.treeCount = model.tree.count();
  if (TCategoryTreeView* tree = categoryTree(main))
    view.treeItemSelected = !tree->selectedItems().empty();
  if (QListWidget* list = main->EListBox) {
    view.exclusionCount = list->count();
    // Either a current item or any selected item counts.
    view.exclusionItemSelected = list->currentItem() || !list->selectedItems().isEmpty();
  }
  const DictionaryCommandStates s = model.info.LockComponents(view);
  // The option boxes follow their locks both ways.
  const std::pair<const char*, bool> options[] = {{"LemmatizationActive", s.LemmatizationActive},
                                                  {"LemmatizationList", s.LemmatizationList},
                                                  {"EditStemming", s.EditStemming},
                                                  {"ExclusionActive", s.ExclusionActive},
                                                  {"IncludeLevel", s.IncludeLevel},
                                                  {"Overlap", s.Overlap},
                                                  {"CatOnly", s.CatOnly},
                                                  {"ProcessNumeric", s.ProcessNumeric},
                                                  {"ValidChar2", s.ValidChar2},
                                                  {"ValidChar3", s.ValidChar3},
                                                  {"CaseSensitive", s.CaseSensitive}};
  for (const auto& [name, on] : options)
    if (QWidget* w = pageStateWiringControl(main, name)) w->setEnabled(on);
  // The list buttons keep the page's own rule and are only held back here.
  const std::pair<const char*, bool> buttons[] = {{"AddBtn", s.AddBtn},
                                                  {"RemoveBtn", s.RemoveBtn},
                                                  {"EditButton", s.EditButton},
                                                  {"SuggestBtn", s.SuggestBtn},
                                                  {"MergeBtn", s.MergeBtn},
                                                  {"ImportCatBtn", s.ImportCatBtn},
                                                  {"CommentBtn", s.CommentBtn},
                                                  {"SortBtn", s.SortBtn},
                                                  {"DragDrop", s.DragDrop},
                                                  {"AddExclusionBtn", s.AddExclusionBtn},
                                                  {"RemoveExclusionBtn", s.RemoveExclusionBtn},
                                                  {"EditExclusionBtn", s.EditExclusionBtn},
                                                  {"MergeExclusionBtn", s.MergeExclusionBtn},
                                                  {"ImportExclusionBtn", s.ImportExclusionBtn},
                                                  {"AddSubBtn", s.AddSubBtn},
                                                  {"RemoveSubBtn", s.RemoveSubBtn},
                                                  {"EditSubBtn", s.EditSubBtn},
                                                  {"ImportSubBtn", s.ImportSubBtn},
                                                  {"PrintDictBtn", s.PrintDictBtn},
                                                  {"ExportCatBtn", s.ExportCatBtn}};
  // Because this only disables, ShowInclusionClick refreshes the buttons first and calls
  // ApplyModelLocks last, so the locks are not undone.
  for (const auto& [name, on] : buttons)
    if (QWidget* w = pageStateWiringControl(main, name); w && !on) w->setEnabled(false);
  // When the locks require drag-and-drop off, the setting is cleared, the box is unchecked with
  // its signals blocked so dragDropClick does not run, and the tree gets extended selection
  // directly.
  if (s.DragDropUnchecked && textSettings().DragDrop) {
    textSettings().DragDrop = false;
    if (auto* box = pageStateWiringControl<QCheckBox>(main, "DragDrop")) {
      const QSignalBlocker block(box);
      box->setChecked(false);
    }
    if (TCategoryTreeView* tree = categoryTree(main))
      tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
}

void WirePageState() {
  TForm1* main = Form1();
  if (!main) return;
  // The hooks outlive this call; the QPointer turns null if the window is destroyed, and each
  // lambda checks it or passes it on to helpers that accept null.
  const QPointer<TForm1> window(main);
  MainWindowHooks& h = mainWindowHooks();
  TextOptionHooks& t = textOptionHooks();

  // Entering the Categorization tab.
  h.ShowInclusionClick = [window] {
    TForm1* main = window.data();
    if (!main) return;
    if (QWidget* print = pageStateWiringControl(main, "PrintDictBtn"))
      print->setToolTip(QObject::tr("Print categorization dictionary"));
    CallHook(mainWindowHooks().RefreshButtons);
    refreshUndoButtons();
    TCategoryTreeView* tree = categoryTree(main);
    // Edit is disabled when the tree has no selection, after the general refresh.
    if (QWidget* edit = pageStateWiringControl(main, "EditButton");
        edit && tree && tree->selectedItems().empty())
      edit->setEnabled(false);
    ApplyModelLocks(main);
  };

  // Start-up: the item comments and the folders left open at the last save.
  h.LoadComments = [window] {
    currentModel().LoadComments();
    if (TCategoryTreeView* tree = categoryTree(window.data())) tree->viewport()->update();
  };
  h.SetOpenFolders = [window] {
    SetOpenFolders(programState().CurrentModelFile, currentModel().tree);
    if (TCategoryTreeView* tree = categoryTree(window.data())) tree->reload();
  };

  // The categorization switch and the level of analysis.
  t.categorizationActiveClick = [window] {
    // The dictionary change is announced before the controls are recomputed.
    currentModel().NotifyDictionaryChanged();
    const CategorizationControls c =
        CategorizationActiveClick(textSettings(), currentModel().tree.isEmpty());
    if (TForm1* main = window.data()) {
      main->RefreshOptionControls();
      showLevelControls(main, c);
      ApplyModelLocks(main);
    }
  };
  t.includeLevelChange = [window] {
    currentModel().NotifyDictionaryChanged();
    // The model counts as changed only for a user's change, not while a model loads or the program
    // starts.
    if (!programState().LoadingModel && !programState().StartingUp)
      programState().ModelChanged = true;
    showLevelControls(window.data(), LevelControlsOf(textSettings()));
  };
  // A level read from a model file only changes what shows.
  programSettingsHooks().IncludeLevelChange = [window] {
    showLevelControls(window.data(), LevelControlsOf(textSettings()));
  };
  if (auto* level = pageStateWiringControl<QSpinBox>(main, "IncludeLevel"))
    level->installEventFilter(new LevelEnter(level));
  showLevelControls(main, LevelControlsOf(textSettings()));

  // The lemmatization choice of the Preprocessing tab.
  t.lemmatizationListChange = [] {
    programState().ModelChanged = true;
    ResetLemmatization();
    SimplyReActivate();
    currentModel().NotifyDictionaryChanged();
    // After a lemmatization change, the drop panel must be loaded again.
    modelFileState().DropPanelLoaded = false;
  };
  t.lemmatizationActiveClick = [] {
    programState().ModelChanged = true;
    CheckStemmingConflicts();
    modelFileState().DropPanelLoaded = false;
    programState().WordVectorsOutOfDate = true;
    SimplyReActivate();
  };

  // The tree's check boxes and drag-and-drop editing.
  t.showTreeCheckBoxes = [window](bool) {
    if (TCategoryTreeView* tree = categoryTree(window.data())) tree->reload();
  };
  t.dragDropClick = [window] {
    // Drag-and-drop editing works on single selection; otherwise extended selection is allowed.
    if (TCategoryTreeView* tree = categoryTree(window.data()))
      tree->setSelectionMode(textSettings().DragDrop ? QAbstractItemView::SingleSelection
                                                     : QAbstractItemView::ExtendedSelection);
  };

  // What the word grid's popup asks of the model.
  if (TWordGrid* grid = main->WordGrid) {
    grid->context.lockInclusion = [] { return currentModel().info.lock(ModelLock::Inclusion); };
    grid->context.lockExclusion = [] { return currentModel().info.lock(ModelLock::Exclusion); };
    grid->context.modelFileExists = [] {
      const QString& file = programState().CurrentModelFile;
      // A regular file must exist at the path, not only a name.
      return !file.isEmpty() && QFileInfo(file).isFile();
    };
  }

  // A value-label list written to a Stata file is named after the model in use.
  DM().ActiveModelName = [] { return ValueLabelModelName(); };

  // The tree's Comment button and popup item.
  if (auto* comment = pageStateWiringControl<QToolButton>(main, "CommentBtn")) {
    // A click while the window is gone passes null, which yields no selection and only a button
    // refresh.
    comment->setVisible(true);
    QObject::connect(comment, &QToolButton::clicked, comment,
                     [window] { commentBtnClick(window.data()); });
  }
  if (TCategoryTreeView* tree = categoryTree(main)) {
    // The entry is appended to the tree's existing popup menu.
    QAction* comment = tree->ExpandPopup->addAction(QObject::tr("Comment..."));
    comment->setObjectName("Comment1");
    QObject::connect(comment, &QAction::triggered, tree,
                     [window] { commentBtnClick(window.data()); });
  }

  WireOverlapWindows();

  // Words the text engine reports while it prepares a large dictionary.
  modelHooks().appendProcessInfo = [](const QString& word) { AppendProcessInfo(word); };
}

}  // namespace vx
