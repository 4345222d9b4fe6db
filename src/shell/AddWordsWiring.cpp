/*
 * Wires the dictionary-editing dialogs to the main window's category tree. This covers adding
 * words and categories, editing, moving and removing tree items, the rule and regular-expression
 * editors, the substitution review and the drop panel. Dialogs come from the form registry or from
 * run-wide statics, and their edits go through treeEditor and currentModel. afterEdit then brings
 * the tree view, dictionary lists, buttons and drop panel up to date, and most edit paths end with
 * it. ChangeToLocation and RegExLocation are shared slots that a caller fills before showing a
 * dialog and reads afterwards; WireAddWords registers the factories, fills other modules' hooks,
 * and wires the main window only if it already exists.
 */
#include "shell/AddWordsWiring.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

#include "data/ProjectPackage.h"
#include "data/ReportStore.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPickersFrm.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ChangeToFrm.h"
#include "dictionaries/DropPanelFrm.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ImportDictFrm.h"
#include "dictionaries/ItemSyntax.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/RegExFrm.h"
#include "dictionaries/RegexEntries.h"
#include "dictionaries/RuleEditorFrm.h"
#include "dictionaries/SubstitutionReviewFrm.h"
#include "dictionaries/TreeEdits.h"
#include "dictionaries/Undo.h"
#include "engine/TW_Common_Interface.h"
#include "platform/SpreadsheetWriter.h"
#include "services/Messages.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/FormRegistry.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/ListEditingFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramSettings.h"
#include "shell/SpellingWiring.h"
#include "shell/UndoFrm.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// Returns the main window's ListBox as a category tree view, or null when there is no main window
// or ListBox is another kind of widget.
TCategoryTreeView* treeView() {
  TForm1* main = Form1();
  return main ? qobject_cast<TCategoryTreeView*>(main->ListBox) : nullptr;
}

std::vector<CategoryItem*> treeSelection() {
  if (TCategoryTreeView* view = treeView()) return view->selectedItems();
  return {};
}

// The main window shows the edited model again.
void afterEdit() {
  if (TCategoryTreeView* view = treeView()) view->reload();
  if (TForm1* main = Form1()) ShowDictionaryLists(main);
  // Matching words are only marked stale here, not recomputed.
  modelFileState().MatchingWordsStale = true;
  CallHook(mainWindowHooks().RefreshButtons);
  if (TDropDlg* panel = DropDlg()) {
    // The panel's dictionary is reloaded when either the model file state or the tree editor says
    // it isn't loaded.
    if (!modelFileState().DropPanelLoaded || !treeEditor().DropPanelLoaded) panel->LoadDropDict();
    panel->ShowWordList();
    panel->CheckIfCanUndo();
  }
}

// The target of the tree's Add commands: the selected category, or the
// parent of a selected entry.
void takeTreeTarget() {
  const std::vector<CategoryItem*> selection = treeSelection();
  if (selection.empty()) return;
  CategoryItem* item = selection.front();
  // Only the first selected item counts: an item with children gives its own full name, and any
  // other item gives its parent's path.
  ChangeToLocation() = item->hasChildren() ? item->fullName() : ParentPath(*item);
}

bool showAddWords(const AddWordsRequest& request) {
  TChangeToDlg* d = ChangeToDlg();
  if (!d) return false;
  d->FromStr->setPlainText(request.items.join(u'\n'));
  // An empty location means the root, written "\\".
  ChangeToLocation() = request.location.isEmpty() ? QStringLiteral("\\") : request.location;
  // Categories under the root are added as main categories, and elsewhere as subcategories.
  if (request.categories)
    (ChangeToLocation() == u"\\" ? d->MainCategory : d->SubCategories)->setChecked(true);
  else
    d->Words->setChecked(true);
  d->ToWeight->setText(request.weight.isEmpty() ? QStringLiteral("1") : request.weight);
  // A new category name applies only when words are added, not categories.
  if (request.newCategory && !request.categories) {
    d->OpNewCat->setChecked(true);
    d->NewCatName->setText(request.newCategoryName);
  }
  // A cancelled dialog returns false before afterEdit, so nothing is refreshed.
  if (!d->ShowForm(true, true)) return false;
  const QString text = d->FromStr->toPlainText();
  bool took = false;
  // Blank text adds nothing, but afterEdit still runs.
  if (!text.trimmed().isEmpty()) {
    if (request.categories) {
      // Main categories go under node 0, others under the node picked in the dialog; success means
      // lastAdded is at least 0.
      const int parent = d->MainCategory->isChecked() ? 0 : d->selectedNode();
      took = AddCategories(d->picker, parent, text, currentModel(), treeEditor()).lastAdded >= 0;
    } else {
      TreeEditor& editor = treeEditor();
      // The weight is the trimmed field, or "1" when the field is blank.
      editor.ToWeight = d->ToWeight->text().trimmed().isEmpty() ? QStringLiteral("1")
                                                                : d->ToWeight->text().trimmed();
      took = !editor.AddAllInclusionWOrds(text, ChangeToLocation(), {}).added.isEmpty();
    }
  }
  afterEdit();
  return took;
}

bool addToNewCategory(const QStringList& words) {
  AddWordsRequest request;
  request.items = words;
  request.newCategory = true;
  if (QGuiApplication::keyboardModifiers() & Qt::AltModifier)
    request.newCategoryName = words.value(0);
  return showAddWords(request);
}

void editExclusion(const QString& word) {
  TForm1* main = Form1();
  if (!main || !main->EListBox) return;
  main->EListBox->clearSelection();
  // The word must match a whole item exactly; the first match is selected alone, and the list
  // editor's edit command runs on it.
  const QList<QListWidgetItem*> found = main->EListBox->findItems(word, Qt::MatchExactly);
  if (found.isEmpty()) {
    ShowMessageText(QObject::tr("Not found"));
    return;
  }
  main->EListBox->setCurrentItem(found.front());
  found.front()->setSelected(true);
  if (auto* edit = main->findChild<TListEditing*>("ListEditing")) edit->EditExclusionBtnClick();
}

void setMainUndoButtons(bool on) {
  TForm1* main = Form1();
  if (!main) return;
  // The three undo controls are looked up by name, and missing ones are skipped.
  for (const char* name : {"UndoCategorizationBtn", "UndoExclusionBtn", "UndoSubstitution"})
    if (auto* w = main->findChild<QWidget*>(name)) w->setEnabled(on);
}

void checkIfCanUndo() {
  if (TDropDlg* panel = DropDlg()) panel->CheckIfCanUndo();
}

TDropDlg* makeDropPanel(QWidget* main) {
  auto* panel = new TDropDlg(main);
  // The panel is created hidden and is shown by attaching it to a host pane.
  panel->hide();
  DropPanelHost& h = panel->host;
  h.editTreeItem = [](CategoryItem* item) { return EditTreeItems({item}); };
  h.removeTreeItem = [](CategoryItem* item) {
    if (TCategoryTreeView* view = treeView()) view->clearSelection();
    treeEditor().Remove({item});
    afterEdit();
    // Removal counts as successful when the item is no longer in the model's tree.
    return !currentModel().tree.contains(item);
  };
  h.moveTreeItem = [](CategoryItem* item) { return MoveTreeItems({item}); };
  h.editExclusion = editExclusion;
  h.askSubstitution = [](const QString& from, const QString& to) {
    const bool stored = AskSubstitutionForWord(from, to);
    // Only a stored substitution refreshes the views.
    if (stored) afterEdit();
    return stored;
  };
  h.addToNewCategory = addToNewCategory;
  h.setMainUndoButtons = setMainUndoButtons;
  h.dictionariesChanged = [] {
    currentModel().NotifyDictionaryChanged();
    if (TCategoryTreeView* view = treeView()) view->reload();
    if (TForm1* main = Form1()) ShowDictionaryLists(main);
  };
  // Registering the panel makes DropDlg return it.
  SetDropDlg(panel);
  return panel;
}

QAction* popupAction(QMenu* menu, QAction* before, const char* name, const QString& caption) {
  auto* a = new QAction(caption, menu);
  a->setObjectName(name);
  // A null `before` appends the action at the end of the menu.
  menu->insertAction(before, a);
  return a;
}

// The add-mode rule editor: one for the run, owned by the main window.
TRuleEditor2* addRuleEditor() {
  // If the main window destroys the editor, the QPointer turns null and the next call makes
  // another; before the main window exists, the call returns null.
  static QPointer<TRuleEditor2> editor;
  if (!editor && Form1()) editor = new TRuleEditor2(Form1());
  return editor;
}

void RuleEdBtnClick() {
  TRuleEditor2* editor = addRuleEditor();
  if (!editor) return;
  editor->EditMode = false;
  // Add mode with a rebuild. SelectedPath is a category's full name, an entry's parent path, or
  // empty with no selection; here IsCategoryItem decides, not hasChildren.
  editor->Rebuild = true;
  const std::vector<CategoryItem*> selection = treeSelection();
  editor->SelectedPath.clear();
  if (!selection.empty())
    editor->SelectedPath = IsCategoryItem(*selection.front()) ? selection.front()->fullName()
                                                              : ParentPath(*selection.front());
  // afterEdit runs whatever the dialog returns.
  pickerDialogRunner()(*editor);
  afterEdit();
}

// A fresh editor for each rule edit; OK puts the built text in place of the item.
bool editRule(CategoryItem* item) {
  TRuleEditor2 editor(Form1());
  editor.EditMode = true;
  editor.SelectedPath = ParentPath(*item);
  // The item's text fills the editor. On OK, EditWords replaces the item with the text and
  // location the editor leaves in RuleEditorRuleText and RuleEditorLocation.
  editor.RuleToForm(item->text);
  const bool confirmed = pickerDialogRunner()(editor) == QDialog::Accepted;
  if (confirmed) treeEditor().EditWords({item}, RuleEditorRuleText(), RuleEditorLocation());
  afterEdit();
  return confirmed;
}

// The add-mode regular expression editor: one for the run.
TRegExDlg* addRegExEditor() {
  static QPointer<TRegExDlg> editor;
  if (!editor && Form1()) editor = new TRegExDlg(Form1());
  return editor;
}

void RegularExpression1Click() {
  TRegExDlg* editor = addRegExEditor();
  if (!editor) return;
  pickerDialogRunner()(*editor);
  afterEdit();
}

// A fresh editor for each pattern edit; OK puts the new item in place of the old one.
bool editRegEx(CategoryItem* item) {
  TRegExDlg editor(Form1());
  editor.EditMode = true;
  QString expression, weight;
  SplitRegExItem(item->text, &expression, &weight);
  editor.FromStr->setText(expression);
  // A pattern stored without a weight is shown with weight 1.
  editor.ToWeight->setText(weight.isEmpty() ? QStringLiteral("1") : weight);
  RegExLocation() = ParentPath(*item);
  bool confirmed = pickerDialogRunner()(editor) == QDialog::Accepted;
  if (confirmed) {
    // Replacing store makes AddBtnClick write through EditWords into this item instead of adding a
    // new one; confirmed then takes AddBtnClick's result.
    editor.store = [item](const QString& text, const QString& location) {
      treeEditor().EditWords({item}, text, location);
      return true;
    };
    confirmed = editor.AddBtnClick();
  }
  afterEdit();
  return confirmed;
}

// "Copy" of the review's table, only while its page is shown.
void AddReviewCopyMenu(TTestLemDLG& dialog) {
  QMenu* popup = dialog.GridPopup;
  auto* copy = new QMenu(QObject::tr("Copy"), popup);
  copy->setObjectName("Copy1");
  QAction* rows = copy->addAction(QObject::tr("Selected rows"));
  rows->setObjectName("Selectedrows1");
  QAction* table = copy->addAction(QObject::tr("Table"));
  table->setObjectName("Table1");
  QTableWidget* grid = dialog.Grid1;
  QObject::connect(rows, &QAction::triggered, grid, [grid] { CopySelectedRows(grid); });
  QObject::connect(table, &QAction::triggered, grid, [grid] { CopyGridAsText(grid); });
  // The submenu goes before the first action, so it heads the popup; on an empty popup value(0) is
  // null and the submenu is appended.
  popup->insertMenu(popup->actions().value(0), copy);
  QTabWidget* pages = dialog.Pages;
  QObject::connect(popup, &QMenu::aboutToShow, grid, [pages, rows, table] {
    // Both entries are enabled only while page 0, the table page, is current.
    rows->setEnabled(pages->currentIndex() == 0);
    table->setEnabled(pages->currentIndex() == 0);
  });
}

// The review's table as a report page: heading row bold, words left, numbers centred.
void appendReviewTable(const QString& title, const QTableView* grid) {
  if (!ExportAllowed() || !grid->model()) return;
  // The column function gives code 2 to columns 2 and 3, and 0 to every other column.
  ReportGrid page =
      ReportGridOfView(grid, [](int column) { return column == 2 || column == 3 ? 2 : 0; });
  // A failure to add the page is shown as an error message instead of being passed on.
  try {
    reportStores().AddGridPage(title, QString(), false, page);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// The review of the last run's substitutions ("Edit" beside the lemmatization choice).
void EditStemmingClick() {
  QString transformations;
  try {
    transformations = twCommon_ContentAnalysis_TokenTransformations(0);
  } catch (const std::exception&) {
    // Without the engine there is nothing to review; the exceptions stay editable.
  }
  TTestLemDLG dialog(transformations, Form1());
  // The lexicon is shared by every project: the right to modify models and the
  // model's stemming lock both hold its edits back.
  dialog.mayEdit = [] {
    // The dialog calls this when it needs to know, so the rights and the lock are read then, not
    // once here.
    return UserHasRight(18) && !currentModel().info.lock(ModelLock::Stemming);
  };
  dialog.showUndo = [] { ShowUndoDialog(Form1(), QStringLiteral("S")); };
  AddReviewCopyMenu(dialog);
  pickerDialogRunner()(dialog);
  // The drop panel's undo state is checked again after the dialog closes.
  checkIfCanUndo();
}

void wireMainWindow(TForm1* main) {
  if (auto* page = main->findChild<QWidget*>("PageLanguage"))
    if (auto* form = qobject_cast<QFormLayout*>(page->layout())) {
      auto* edit = new QToolButton(page);
      edit->setObjectName("EditStemming");
      edit->setText(QObject::tr("Edit"));
      edit->setToolTip(QObject::tr("Review and edit substitutions"));
      // The button becomes row 2 of the language page's form layout, with an empty label.
      form->insertRow(2, QString(), edit);
      QObject::connect(edit, &QToolButton::clicked, main, &EditStemmingClick);
    }
  if (auto* menu = main->findChild<QMenu*>("AddItemsMenu")) {
    // Four add actions are matched by object name, then enabled and connected; other actions are
    // left as they are.
    for (QAction* a : menu->actions()) {
      if (a->objectName() == u"RegularExpression1") {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, main, &RegularExpression1Click);
      } else if (a->objectName() == u"RuleEdBtn") {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, main, &RuleEdBtnClick);
      } else if (a->objectName() == u"Words1") {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, main, &Words1Click);
      } else if (a->objectName() == u"Categories1") {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, main, &Categories1Click);
      }
    }
  }
  if (auto* edit = main->findChild<QToolButton*>("EditButton")) {
    edit->setVisible(true);
    // Edit works on the whole current selection.
    QObject::connect(edit, &QToolButton::clicked, main, [] { EditTreeItems(treeSelection()); });
  }
  if (TCategoryTreeView* view = treeView()) {
    QAction* editItem =
        popupAction(view->ExpandPopup, view->Remove1, "Edit1", QObject::tr("Edit..."));
    QAction* moveItem =
        popupAction(view->ExpandPopup, view->Remove1, "Moveto1", QObject::tr("Move to..."));
    QObject::connect(editItem, &QAction::triggered, main, [] { EditTreeItems(treeSelection()); });
    QObject::connect(moveItem, &QAction::triggered, main, [] { MoveTreeItems(treeSelection()); });
    // Each time the popup opens, Edit follows the Edit button's enabled state and Move follows the
    // Remove button's; a missing button disables its entry.
    QObject::connect(view->ExpandPopup, &QMenu::aboutToShow, main, [main, editItem, moveItem] {
      auto* edit = main->findChild<QToolButton*>("EditButton");
      auto* remove = main->findChild<QToolButton*>("RemoveBtn");
      editItem->setEnabled(edit && edit->isEnabled());
      moveItem->setEnabled(remove && remove->isEnabled());
    });
  }
  // The hook moves the drop panel into the main window's DropPanel.
  mainWindowHooks().Attach["DropDlg"] = [main] {
    if (TDropDlg* panel = DropDlg()) panel->Attach(main->DropPanel);
  };
}

// Gives the host pane `width`, taken from (or given back to) its neighbour.
void setHostPaneWidth(QWidget* hostPanel, int width) {
  auto* splitter = qobject_cast<QSplitter*>(hostPanel->parentWidget());
  if (!splitter) return;
  QList<int> sizes = splitter->sizes();
  const int at = splitter->indexOf(hostPanel);
  // The neighbour is the next pane, or the previous one when the host is last; a host alone in its
  // splitter, or not in it, is left unchanged.
  const int next = at + 1 < sizes.size() ? at + 1 : at - 1;
  if (at < 0 || next < 0 || sizes[at] == width) return;
  // Example: with sizes [300, 100, 400], the host at index 1 and width 200, the neighbour becomes
  // max(50, 400 + 100 − 200) = 300, giving [300, 200, 300]. The neighbour never drops below 50.
  sizes[next] = std::max(50, sizes[next] + sizes[at] - width);
  sizes[at] = width;
  splitter->setSizes(sizes);
}

}  // namespace

void OpenDropPanelIn(QWidget* hostPanel) {
  TDropDlg* panel = DropDlg();
  if (!panel || !hostPanel) return;
  // The panel opens at its remembered width, but never narrower than 150.
  setHostPaneWidth(hostPanel, std::max(panel->rememberedWidth, 150));
  panel->Attach(hostPanel);
}

void DockDropPanelIn(QWidget* hostPanel) {
  // Attaches the panel without resizing the host pane.
  if (TDropDlg* panel = DropDlg(); panel && hostPanel) panel->Attach(hostPanel);
}

void SnapDropPanelHost(QWidget* hostPanel) {
  auto* splitter = hostPanel ? qobject_cast<QSplitter*>(hostPanel->parentWidget()) : nullptr;
  if (!splitter) return;
  // A host missing from the splitter gives width 0 through value(). Widths strictly between 25 and
  // 150 collapse to 25, so 100 becomes 25, while widths of 25 or less and of 150 or more stay.
  const int width = splitter->sizes().value(splitter->indexOf(hostPanel));
  if (width > 25 && width < 150) setHostPaneWidth(hostPanel, 25);
}

void Words1Click() {
  TChangeToDlg* d = ChangeToDlg();
  if (!d) return;
  d->FromStr->clear();
  // With nothing selected, ChangeToLocation keeps whatever value it last had.
  takeTreeTarget();
  d->Words->setChecked(true);
  d->ShowForm(true, false);
  // afterEdit runs whatever ShowForm returned.
  afterEdit();
}

void Categories1Click() {
  TChangeToDlg* d = ChangeToDlg();
  if (!d) return;
  d->FromStr->clear();
  // Main category is the default. With a selection the target's subcategory is used, but the
  // choice goes back to main category when the target is the root.
  d->MainCategory->setChecked(true);
  if (!treeSelection().empty()) {
    d->SubCategories->setChecked(true);
    takeTreeTarget();
    if (ChangeToLocation() == u"\\") d->MainCategory->setChecked(true);
  }
  d->ShowForm(true, false);
  afterEdit();
}

bool EditTreeItems(const std::vector<CategoryItem*>& selection) {
  if (selection.empty()) return false;
  TCategorizationModel& model = currentModel();
  CategoryItem* first = selection.front();
  bool confirmed = false;
  // Text without "(" or an item with children is edited as a category, and only the first selected
  // item is edited on this path.
  if (!first->text.contains(u'(') || first->hasChildren()) {
    TEditCatDlg dialog(Form1());
    const QString path = first->fullName();
    dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") +
                          QString::number(first->children().size()) + QObject::tr(" children"));
    dialog.CatName->setText(first->text);
    dialog.isLocked->setChecked(model.info.IsCategoryLocked(path));
    dialog.isHidden->setChecked(model.info.IsCategoryHidden(path));
    dialog.CatDesc->setPlainText(model.info.CategoryDescription(path));
    confirmed = pickerDialogRunner()(dialog) == QDialog::Accepted;
    if (confirmed)
      treeEditor().EditCategory(*first, dialog.Result, dialog.isLocked->isChecked(),
                                dialog.isHidden->isChecked(), dialog.CatDesc->toPlainText());
    // These flags are set even when the dialog is cancelled.
    modelFileState().ReloadCategoryChoice = true;
    modelFileState().DropPanelLoaded = false;
  } else {
    // When the first item is a rule or a pattern, it is edited alone through its own editor.
    if (IsAtBracketItem(first->text)) return editRule(first);
    if (first->text.startsWith(u'~')) return editRegEx(first);
    // Rules and patterns are edited one at a time.
    for (const CategoryItem* item : selection)
      if (item->text.startsWith(u'~') || IsAtBracketItem(item->text)) return false;
    // A non-empty refusal from the tree editor is shown and stops the edit.
    if (const QString refusal = TreeEditor::EditWordsRefusal(selection); !refusal.isEmpty()) {
      ShowMessageText(refusal);
      return false;
    }
    TChangeToDlg* d = ChangeToDlg();
    if (!d) return false;
    QStringList words;
    for (const CategoryItem* item : selection) words << EntryExpression(item->text);
    d->FromStr->setPlainText(words.join(u'\n'));
    d->Words->setChecked(true);
    ChangeToLocation() = ParentPath(*first);
    // The weight comes from the first item's parentheses: for "dog (2)", open is 4, close is 6 and
    // mid(5, 1) gives "2". Without parentheses the field keeps its current text.
    const int open = first->text.indexOf(u'(');
    const int close = first->text.indexOf(u')', open);
    if (open >= 0 && close > open)
      d->ToWeight->setText(first->text.mid(open + 1, close - open - 1));
    confirmed = d->ShowForm(false, false);
    // Words are written only when the dialog is confirmed and its text is not blank.
    if (confirmed && !d->FromStr->toPlainText().trimmed().isEmpty()) {
      treeEditor().ToWeight = d->ToWeight->text().trimmed().isEmpty()
                                  ? QStringLiteral("1")
                                  : d->ToWeight->text().trimmed();
      treeEditor().EditWords(selection, d->FromStr->toPlainText(), ChangeToLocation());
    }
  }
  afterEdit();
  return confirmed;
}

bool MoveTreeItems(const std::vector<CategoryItem*>& selection) {
  if (selection.empty()) return false;
  auto* picker = FormAs<TSelectCategoryDlg>("SelectCategoryDlg");
  if (!picker) return false;
  // The picker rebuilds its tree before it is shown.
  picker->ReloadTree = true;
  picker->FormActivate();
  // Cancelling returns false without afterEdit.
  if (pickerDialogRunner()(*picker) != QDialog::Accepted) return false;
  treeEditor().MoveItems(selection, picker->SelectedCategory);
  afterEdit();
  return true;
}

void WireAddWords() {
  RegisterFormFactory("TChangeToDlg", [](QWidget* main) {
    auto* d = new TChangeToDlg(main);
    // The dialog's callbacks find the drop panel at call time, so they work once it exists.
    d->reloadDropPanel = [] {
      if (TDropDlg* panel = DropDlg()) panel->LoadDropDict();
    };
    d->undoDrop = [] {
      if (TDropDlg* panel = DropDlg()) panel->UndoBtnClick();
    };
    // Registering the dialog makes ChangeToDlg return this instance.
    SetChangeToDlg(d);
    return d;
  });
  RegisterFormFactory("TSelectCategoryDlg", [](QWidget* main) {
    auto* d = new TSelectCategoryDlg(main);
    // The picker's add-category command runs the same command as the Add Categories menu entry.
    d->addCategory = [] { Categories1Click(); };
    return d;
  });
  RegisterFormFactory("TDropDlg", [](QWidget* main) { return makeDropPanel(main); });

  addWordsHooks().showAddWords = showAddWords;
  SubstitutionReviewHooks& review = substitutionReviewHooks();
  review.saveTable = [](const QString& title, const QTableView* grid) {
    return SaveGridToDisk(title, grid);
  };
  review.printTable = [](const QString& title, const QTableView* grid, QPrinter* printer) {
    return PrintGridWithTitle(title, grid, printer);
  };
  review.appendToReport = appendReviewTable;
  review.reportOpen = [] { return reportStores().DB1.isOpen(); };
  review.showFind = [](int target) { CallHook(mainWindowHooks().ShowFindDialog, target); };
  dictExportHooks().writeSpreadsheet = [](const std::vector<QStringList>& rows,
                                          const QString& fileName) {
    WriteSpreadsheetRows(fileName, rows);
  };
  undoHooks().removeDropUndoLines = [](int undoId) { dropUndoList().removeUndoId(undoId); };
  undoHooks().checkIfCanUndo = checkIfCanUndo;
  exclusionHooks().checkIfCanUndo = checkIfCanUndo;
  changeJournal().changed = checkIfCanUndo;
  // Loading a model first clears the drop panel's undo list.
  modelHooks().beforeLoad = [] { dropUndoList().clear(); };
  programSettingsHooks().modelReloaded = [] {
    modelFileState().ReloadCategoryChoice = true;
    if (TDropDlg* panel = DropDlg()) panel->LoadDropDict();
  };
  // The merge of another model asks which of its categories to take.
  modelFileHooks().selectCategories =
      [](const QStringList& dictionaryLines) -> std::optional<QStringList> {
    // Each merge gets a fresh dialog: cancelling gives nullopt, and OK gives the checked paths.
    TSelectCatDlg dialog(Form1());
    dialog.LoadLines(dictionaryLines);
    if (pickerDialogRunner()(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.checkedPaths();
  };
  modelFileHooks().reloadDropPanel = [] {
    if (TDropDlg* panel = DropDlg()) panel->LoadDropDict();
  };
  // The main window is wired only if it exists at the time WireAddWords runs.
  if (TForm1* main = Form1()) wireMainWindow(main);
}

}  // namespace vx
