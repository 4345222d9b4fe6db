/*
 * Builds and runs the editing controls for the current model's exclusion list and substitution
 * table, and the commands around the category tree and the word grid. InstallListEditing adds a
 * row of tool buttons to each notebook page and installs one TListEditing as the event filter of
 * several widgets. It connects the buttons to that object's slots and fills the shared hook tables
 * that other windows, the option controls and model loading and saving call back through. Each
 * edit goes to the exclusion or substitution editor and then to afterEdit. afterEdit rebuilds both
 * widgets from currentModel() and re-evaluates which buttons are enabled. Other code finds the
 * object by its object name through ShowDictionaryLists, so that name must not change.
 */
#include "shell/ListEditingFrm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>

#include "data/DataEditing.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTreeModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/PanelControls.h"
#include "dictionaries/PrintTreeFrm.h"
#include "dictionaries/SubstitutionEdits.h"
#include "dictionaries/TreeEdits.h"
#include "dictionaries/Undo.h"
#include "dictionaries/WarningsCheck.h"
#include "kwic/KwicFrm.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainHelpers.h"
#include "shell/MainLifecycle.h"
#include "shell/PageStateWiring.h"
#include "shell/ProgramSettings.h"
#include "shell/SpellingWiring.h"
#include "shell/TextProcessingOptions.h"
#include "shell/UndoFrm.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

// Creates a tool button owned by parent and appends it to layout. It gets an object name so that
// findChild and listEditingSetEnabled can find it later. With an empty hint the button has no
// tooltip.
QToolButton* button(QWidget* parent, QBoxLayout* layout, const char* name, const QString& caption,
                    const QString& hint = QString()) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  layout->addWidget(b);
  return b;
}

// "Modify categorization model items".
bool mayModify() { return UserHasRight(18); }

// Enables or disables a descendant widget by object name. A name that matches no widget is ignored
// without any message, so a misspelled name changes nothing.
void listEditingSetEnabled(QObject* root, const char* name, bool on) {
  if (auto* w = root->findChild<QWidget*>(name)) w->setEnabled(on);
}

// Calls the recount hook only when one has been set.
void enableRecount() {
  if (textOptionHooks().enableRecount) textOptionHooks().enableRecount();
}

// A check box bound to one "Active" switch of the model's lists.
QCheckBox* activeSwitch(TForm1* main, QWidget* parent, const char* name, const QString& caption,
                        bool TextProcessingSettings::*value) {
  // The box and the setting mirror each other both ways. The state observer pushes setting changes
  // into the box, and toggling the box writes the setting and reports OptionChanged with the box's
  // object name.
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setChecked(textSettings().*value);
  addStateObserver([box = QPointer<QCheckBox>(box), value] {
    if (!box) return;  // observers outlive the window
    // Blocking signals keeps the update made by the observer from firing toggled, which would
    // write the setting back and report a change the user never made.
    const QSignalBlocker block(box.data());
    box->setChecked(textSettings().*value);
  });
  // The lambda keeps the raw name pointer, so name must outlive the connection. Every caller here
  // passes a string literal.
  QObject::connect(box, &QCheckBox::toggled, main, [name, value](bool on) {
    textSettings().*value = on;
    CallHook(mainWindowHooks().OptionChanged, QString::fromLatin1(name));
  });
  return box;
}

}  // namespace

// ShowDictionaryLists looks for the name "ListEditing". Because main is the parent, the object is
// destroyed with the main window.
TListEditing::TListEditing(TForm1* main) : QObject(main), main_(main) {
  setObjectName("ListEditing");
}

// Common tail of the edit commands: rebuild the lists first, then let the main window refresh its
// buttons.
void TListEditing::afterEdit() {
  showLists();
  CallHook(mainWindowHooks().RefreshButtons);
}

// Rebuilds both widgets from the current model. Selected exclusion words are saved by text before
// clearing and selected again after the sorted refill, so a selection survives re-sorting. The
// signal blockers stop clear and refill from triggering RefreshExclusionButtons and
// CheckSubButtons for every item. Both are called once at the end instead.
void TListEditing::showLists() {
  const TCategorizationModel& model = currentModel();
  if (QListWidget* list = main_->EListBox) {
    const QStringList selected = selectedExclusionItems();
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(SortedExclusionList(model.exclusionList));
    for (int i = 0; i < list->count(); ++i)
      if (selected.contains(list->item(i)->text())) list->item(i)->setSelected(true);
  }
  if (QTableWidget* grid = main_->SubGrid) {
    const QSignalBlocker block(grid);
    // setRowCount trims or extends the grid to the model's size. Every cell then gets a new item,
    // and the table takes ownership of it.
    grid->setRowCount(static_cast<int>(model.substitutions.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
      grid->setItem(r, 0, new QTableWidgetItem(model.substitutions[r].word));
      grid->setItem(r, 1, new QTableWidgetItem(model.substitutions[r].replacement));
    }
  }
  RefreshExclusionButtons();
  CheckSubButtons();
}

// --- Exclusion tab -------------------------------------------------------------------------

QStringList TListEditing::selectedExclusionItems() const {
  // Returns the selected texts in list order, or an empty list when there is no list widget.
  QStringList out;
  if (!main_->EListBox) return out;
  for (int i = 0; i < main_->EListBox->count(); ++i)
    if (main_->EListBox->item(i)->isSelected()) out << main_->EListBox->item(i)->text();
  return out;
}

// Enabling rules: Add, Import, Merge and Undo need only the modify right. Remove and Edit also
// need a current item. Print needs only a non-empty list, with or without the right.
// ApplyModelLocks runs last, so nothing set here overrides what it sets.
void TListEditing::ShowExclusionClick() {
  const bool m = mayModify();
  QListWidget* list = main_->EListBox;
  const bool current = list && list->count() > 0 && list->currentItem();
  listEditingSetEnabled(main_, "AddExclusionBtn", m);
  listEditingSetEnabled(main_, "RemoveExclusionBtn", current && m);
  listEditingSetEnabled(main_, "EditExclusionBtn", current && m);
  listEditingSetEnabled(main_, "PrintExclusionBtn", list && list->count() > 0);
  listEditingSetEnabled(main_, "ImportExclusionBtn", m);
  listEditingSetEnabled(main_, "MergeExclusionBtn", m);
  listEditingSetEnabled(main_, "UndoExclusionBtn", m);
  ApplyModelLocks(main_);
}

// Connected to selection and current-item changes as well as edits, so even moving the selection
// marks the matching words stale.
void TListEditing::RefreshExclusionButtons() {
  ShowExclusionClick();
  modelFileState().MatchingWordsStale = true;
  CallHook(mainWindowHooks().RefreshButtons);
}

// AskNewWords fills text in place. The button's tooltip is the dialog title, with the default
// tooltip text as fallback. A cancelled or blank entry adds nothing and does not enable recount,
// but the lists are still refreshed.
void TListEditing::AddExclusionBtnClick() {
  auto* add = main_->findChild<QToolButton*>("AddExclusionBtn");
  QString text;
  if (AskNewWords(add ? add->toolTip() : tr("Add words"), text) && !text.trimmed().isEmpty()) {
    exclusionEditor().AddTypedText(text);
    enableRecount();
  }
  afterEdit();
}

// With nothing selected it returns at once, without any refresh.
void TListEditing::RemoveExclusionBtnClick() {
  const QStringList items = selectedExclusionItems();
  if (items.isEmpty()) return;
  exclusionEditor().Remove(items);
  afterEdit();
}

// The selected words, one per line, are the dialog's starting text. On confirmation the editor
// replaces them with the edited text, and the first row becomes current and gets focus. The stale
// flag and afterEdit also run on cancel, so on the confirmed path the lists are rebuilt twice.
void TListEditing::EditExclusionBtnClick() {
  const QStringList items = selectedExclusionItems();
  if (items.isEmpty()) return;
  auto* edit = main_->findChild<QToolButton*>("EditExclusionBtn");
  QString text = items.join(u'\n');
  if (AskNewWords(edit ? edit->toolTip() : tr("Edit selected words"), text) &&
      !text.trimmed().isEmpty()) {
    exclusionEditor().Edit(items, text);
    showLists();
    if (main_->EListBox->count() > 0) main_->EListBox->setCurrentRow(0);
    main_->EListBox->setFocus();
  }
  modelFileState().MatchingWordsStale = true;
  afterEdit();
}

// An empty file name means the user cancelled, and nothing is refreshed. A merge error is shown as
// a message, and the lists are refreshed whether or not the merge threw.
void TListEditing::MergeExclusionBtnClick() {
  const QString file = interaction().chooseOpenFile(
      tr("Import"), modelFileState().InitialDictionariesFolder, kExclusionImportFilter);
  if (file.isEmpty()) return;
  try {
    exclusionEditor().MergeFile(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  afterEdit();
}

// Picks the entry type from the suffix, ignoring case: "words.STOP" gives 2, and "words.txt" or no
// suffix gives 1. The model is not changed, so nothing is refreshed.
void TListEditing::ExportExclusionBtnClick() {
  const QString file = interaction().chooseSaveFile(
      tr("Export"), modelFileState().InitialDictionariesFolder, kExclusionExportFilter);
  if (file.isEmpty()) return;
  const int entry =
      QFileInfo(file).suffix().compare(QStringLiteral("stop"), Qt::CaseInsensitive) == 0 ? 2 : 1;
  try {
    WriteExclusionFile(currentModel().exclusionList, file, entry);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// --- Substitution tab ----------------------------------------------------------------------

std::vector<int> TListEditing::selectedSubstitutionRows() const {
  // selectedRows lists only rows whose every column is selected. With row selection that is each
  // selected row once. The result is sorted ascending.
  std::vector<int> rows;
  if (!main_->SubGrid) return rows;
  for (const QModelIndex& i : main_->SubGrid->selectionModel()->selectedRows())
    rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// cur means the current row exists in the model and has a non-empty word. If there is such a row
// but nothing is selected, it is selected here under a signal blocker, so itemSelectionChanged
// does not re-enter this method. It is then counted as the selection. Edit is enabled for exactly
// one selected row, or for none when there is a current row.
void TListEditing::CheckSubButtons() {
  QTableWidget* grid = main_->SubGrid;
  if (!grid) return;
  const TCategorizationModel& model = currentModel();
  const int row = grid->currentRow();
  const bool cur = row >= 0 && row < static_cast<int>(model.substitutions.size()) &&
                   !model.substitutions[row].word.isEmpty();
  std::vector<int> selected = selectedSubstitutionRows();
  if (cur && selected.empty()) {
    const QSignalBlocker block(grid);
    grid->selectRow(row);
    selected = {row};
  }
  const bool m = mayModify();
  listEditingSetEnabled(main_, "AddSubBtn", m);
  listEditingSetEnabled(main_, "ImportSubBtn", m);
  listEditingSetEnabled(main_, "RemoveSubBtn", (cur || !selected.empty()) && m);
  listEditingSetEnabled(main_, "EditSubBtn",
                        m && (selected.size() == 1 || (selected.empty() && cur)));
  listEditingSetEnabled(main_, "ExportSubstitutionBtn", m && !substitutionEditor().isEmpty());
  listEditingSetEnabled(main_, "UndoSubstitution", m);
  ApplyModelLocks(main_);
}

// Reactivates only when the dialog was confirmed and the editor reports the pair as added. The
// lists are refreshed either way.
void TListEditing::AddSubBtnClick() {
  QString from, to;
  if (AskSubstitution(from, to, true) &&
      substitutionEditor().AddGridSubstitution(from, to, 0, true, false))
    SimplyReActivate();
  afterEdit();
}

// With no selected rows it falls back to the current row. Reactivation and refresh always run.
void TListEditing::RemoveSubBtnClick() {
  std::vector<int> rows = selectedSubstitutionRows();
  if (rows.empty() && main_->SubGrid->currentRow() >= 0) rows = {main_->SubGrid->currentRow()};
  substitutionEditor().RemoveRows(rows);
  SimplyReActivate();
  afterEdit();
}

// Edits the current row, not the selection, and starts the dialog with that row's pair. An
// out-of-range row returns before any refresh.
void TListEditing::EditSubBtnClick() {
  const int row = main_->SubGrid->currentRow();
  const auto& subs = currentModel().substitutions;
  if (row < 0 || row >= static_cast<int>(subs.size())) return;
  QString from = subs[row].word, to = subs[row].replacement;
  if (AskSubstitution(from, to, false)) {
    substitutionEditor().EditRow(row, from, to);
    SimplyReActivate();
  }
  afterEdit();
}

// The dialog starts in the folder of the current model file, or with no folder when no model file
// is set. After an import error the message is shown and reactivation and refresh still run.
void TListEditing::ImportSubBtnClick() {
  const QString current = programState().CurrentModelFile;
  const QString file = interaction().chooseOpenFile(
      tr("Import"), current.isEmpty() ? QString() : QFileInfo(current).path(),
      SubstitutionImportFilter());
  if (file.isEmpty()) return;
  try {
    substitutionEditor().ImportPairs(ReadSubstitutionFile(file));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  SimplyReActivate();
  afterEdit();
}

// Unlike the exclusion export, this starts in saveFolder. The suffix is lower-cased first:
// "Pairs.XLSX" gives 3, "a.tab" gives 2, and any other suffix gives 1.
void TListEditing::ExportSubstitutionBtnClick() {
  const QString file = interaction().chooseSaveFile(tr("Export"), modelFileState().saveFolder,
                                                    SubstitutionExportFilter());
  if (file.isEmpty()) return;
  const QString ext = QFileInfo(file).suffix().toLower();
  const int entry = ext == u"tab" ? 2 : ext == u"xlsx" ? 3 : 1;
  try {
    WriteSubstitutionFile(currentModel(), file, entry);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// The title ends with the model name shown in the combo box, or with nothing when there is no
// combo box.
void TListEditing::PrintSubBtnClick() {
  const QString model =
      main_->CategorizationList ? main_->CategorizationList->currentText() : QString();
  PrintGridWithTitle(tr("Substitutions for ") + model, main_->SubGrid);
}

// --- Word grid -----------------------------------------------------------------------------

void TListEditing::ToRemoveListClick() {
  // Words are collected from the last selected row to the first, skipping row numbers outside the
  // table. The grid rows are removed in that same reversed order, so removing a row never shifts a
  // row still to come when the numbers are ascending. The words are also kept in
  // MovedToDictionaryWords.
  TWordGrid* grid = main_->WordGrid;
  if (!grid) return;
  QList<int> rows = grid->selectedRowNumbers();
  QStringList words;
  FrequencyTableModel& table = wordGridModel();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 0 && *it < table.rowCount()) words << table.rowAt(*it).text;
  if (words.isEmpty()) return;
  exclusionEditor().AddWordsToExclusionList(words);
  programState().MovedToDictionaryWords << words;
  currentModel().NotifyDictionaryChanged();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) table.removeRow(*it);
  showLists();
}

// Asks for a substitution for each selected row, from the last one up, using the case-adjusted
// word. A confirmed row is removed at once, which is why the loop runs backwards; a declined row
// stays. Reactivation runs once at the end, and only if some row was confirmed.
void TListEditing::SubstituteWords() {
  TWordGrid* grid = main_->WordGrid;
  if (!grid) return;
  FrequencyTableModel& table = wordGridModel();
  const QList<int> rows = grid->selectedRowNumbers();
  bool handled = false;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it < 0 || *it >= table.rowCount()) continue;
    const QString from = currentModel().ApplyCaseSensitivity(table.rowAt(*it).text);
    if (!AskSubstitutionForWord(from)) continue;
    programState().MovedToDictionaryWords << table.rowAt(*it).text;
    table.removeRow(*it);
    handled = true;
  }
  if (handled) SimplyReActivate();
  showLists();
}

// The dialog starts with the case-adjusted word upper-cased. The first exception stops the loop,
// but earlier successes still trigger reactivation. Unlike the other word grid commands, this
// leaves the grid rows in place.
void TListEditing::Lemmatizeto1Click() {
  TWordGrid* grid = main_->WordGrid;
  if (!grid) return;
  FrequencyTableModel& table = wordGridModel();
  const QList<int> rows = grid->selectedRowNumbers();
  bool handled = false;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it < 0 || *it >= table.rowCount()) continue;
    QString from = currentModel().ApplyCaseSensitivity(table.rowAt(*it).text).toUpper(), to;
    if (!AskSubstitution(from, to, false, tr("Add Substitution"))) continue;
    try {
      AddLemmaException(from, to);
      handled = true;
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
      break;
    }
  }
  if (handled) SimplyReActivate();
}

// --- Around the category tree --------------------------------------------------------------

void TListEditing::SortBtnClick(bool fromControl) {
  // The question is asked only when fromControl is true, which the Sort button passes. Otherwise
  // only the items are sorted. After sorting, the model is marked changed, words are marked stale,
  // listeners are notified and the tree view reloads.
  const bool categoriesToo =
      fromControl && AskYesNo(tr("Do you want to sort both items and content categories?") +
                              QStringLiteral("\r\n") + tr("(select NO to sort items only)"));
  SortCategoryTree(currentModel().tree, categoriesToo);
  SetModelChanged(true);
  treeEditor().MatchingWordsStale = true;
  currentModel().NotifyDictionaryChanged();
  if (auto* view = qobject_cast<TCategoryTreeView*>(main_->ListBox)) view->reload();
}

// Builds a flat list of item texts, each with the absolute index of its parent, or -1 for
// top-level items. The filter returns one visibility flag per entry in the same order, and the
// matching rows are hidden through their model index.
void TListEditing::SearchCodeChange(const QString& text) {
  auto* view = qobject_cast<TCategoryTreeView*>(main_->ListBox);
  if (!view) return;
  const std::vector<CategoryItem*> items = currentModel().tree.items();
  std::vector<TreeNodeText> nodes;
  for (CategoryItem* item : items)
    nodes.push_back({item->text, item->parent() && item->level() > 0
                                     ? currentModel().tree.absoluteIndex(item->parent())
                                     : -1});
  const TreeFilterResult r = FilterTreeByText(text, nodes);
  for (size_t i = 0; i < items.size(); ++i) {
    const QModelIndex index = view->treeModel()->indexOf(items[i]);
    view->setRowHidden(index.row(), index.parent(), !r.visible[i]);
  }
  if (auto* edit = main_->findChild<QLineEdit*>("SearchCode")) {
    QPalette p = edit->palette();
    // Red text means the filter found nothing. A blank search always stays black.
    p.setColor(QPalette::Text, r.found || text.trimmed().isEmpty() ? Qt::black : Qt::red);
    edit->setPalette(p);
  }
  // Expanding everything makes matches deep in the tree visible.
  view->expandAll();
}

// Checks every tree item text together with the exclusion list and shows the resulting warnings as
// one message.
void TListEditing::CheckWarningsClick() {
  QStringList treeTexts;
  currentModel().tree.forEach([&](CategoryItem& item) { treeTexts << item.text; });
  ShowMessageText(
      WarningsMessage(CheckWarnings(CollectWarningLists(treeTexts, currentModel().exclusionList))));
}

// After the dialog closes, the drop panel and the matching words are marked for reload and the
// tree and lists are rebuilt, whether or not anything was undone. Every button shown here passes
// an empty filter.
void TListEditing::UndoClick(const QString& processFilter) {
  ShowUndoDialog(main_, processFilter);
  modelFileState().DropPanelLoaded = false;
  modelFileState().MatchingWordsStale = true;
  if (auto* view = qobject_cast<TCategoryTreeView*>(main_->ListBox)) view->reload();
  afterEdit();
}

// Works only in debug mode. Alt runs the trim after confirmation, and Alt wins when Ctrl is held
// too. Ctrl alone shows the top-level listing. Any other modifier does nothing.
void TListEditing::AdvPanel4DblClick(Qt::KeyboardModifiers modifiers) {
  if (!DebugMode()) return;
  TCategorizationModel& model = currentModel();
  if (modifiers & Qt::AltModifier) {
    if (!AskYesNo(tr("Cut every top-level category to its first 10 items and set every weight "
                     "to 1?")))
      return;
    TrimTreeForTesting(model.tree);
    treeEditor().UpdateExistingWords();
    SetModelChanged(true);
    model.NotifyDictionaryChanged();
    if (auto* view = qobject_cast<TCategoryTreeView*>(main_->ListBox)) view->reload();
  } else if (modifiers & Qt::ControlModifier) {
    ShowMessageText(TopLevelEntriesText(model.tree));
  }
}

// Works only in debug mode with Ctrl held. value(0) gives an empty string when no variable is
// chosen, and that returns early. The busy cursor is reset on both paths before any message, and
// results are marked out of date only on success.
void TListEditing::FrequencyBarClick(Qt::KeyboardModifiers modifiers) {
  if (!DebugMode() || !(modifiers & Qt::ControlModifier)) return;
  const QString variable = programState().ChosenTextVariables.value(0);
  if (variable.isEmpty() || !ProjectIsOpen()) return;
  if (!AskYesNo(tr("Replace every document of %1 by its plain text?").arg(variable))) return;
  interaction().setBusyCursor(true);
  try {
    ConvertDocumentsToPlainText(variable);
  } catch (const std::exception& e) {
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  interaction().setBusyCursor(false);
  programState().ResultsOutOfDate = true;
  ShowMessageText(tr("Finished"));
}

// Frequency bar presses return false, so the bar still handles the click itself. The double-click
// on AdvPanel4 is consumed.
bool TListEditing::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched == main_->FrequencyBar) {
    FrequencyBarClick(static_cast<QMouseEvent*>(event)->modifiers());
    return false;
  }
  if (event->type() == QEvent::MouseButtonDblClick && watched->objectName() == u"AdvPanel4") {
    AdvPanel4DblClick(static_cast<QMouseEvent*>(event)->modifiers());
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl must be the only modifier, so Ctrl+Shift+F or Ctrl+Shift+A pass through unhandled.
    const bool ctrl = key->modifiers() == Qt::ControlModifier;
    if (watched == main_->EListBox) {
      if (key->key() == Qt::Key_Delete) {
        RemoveExclusionBtnClick();
        return true;
      }
      if (ctrl && key->key() == Qt::Key_F) {
        CallHook(mainWindowHooks().ShowFindDialog, 10);
        return true;
      }
      if (ctrl && key->key() == Qt::Key_A) {
        // The explicit refresh runs in addition to any refresh that the selection change triggers.
        main_->EListBox->selectAll();
        RefreshExclusionButtons();
        return true;
      }
    }
    if (watched == main_->SubGrid && ctrl && key->key() == Qt::Key_F) {
      CallHook(mainWindowHooks().ShowFindDialog, 9);
      return true;
    }
  }
  // Every event not handled above goes on to the base class.
  return QObject::eventFilter(watched, event);
}

// --- Installation --------------------------------------------------------------------------

TListEditing* InstallListEditing(TForm1* main) {
  // Needs DictNotebook with its exclusion, substitution and categorization pages already built,
  // and EListBox and SubGrid present. The frequency bar filter is optional.
  auto* edit = new TListEditing(main);
  if (main->FrequencyBar) main->FrequencyBar->installEventFilter(edit);
  QTabWidget* notebook = main->DictNotebook;

  // Exclusion tab.
  QWidget* exclusion = notebook->widget(PageExclusion);
  auto* exRow = new QHBoxLayout;
  exRow->addWidget(activeSwitch(main, exclusion, "ExclusionActive", QObject::tr("Active"),
                                &TextProcessingSettings::ExclusionActive));
  auto* addEx =
      button(exclusion, exRow, "AddExclusionBtn", QObject::tr("Add"), QObject::tr("Add words"));
  auto* removeEx = button(exclusion, exRow, "RemoveExclusionBtn", QObject::tr("Remove"));
  auto* editEx = button(exclusion, exRow, "EditExclusionBtn", QObject::tr("Edit"),
                        QObject::tr("Edit selected words"));
  auto* mergeEx = button(exclusion, exRow, "MergeExclusionBtn", QObject::tr("Merge"));
  auto* importEx = button(exclusion, exRow, "ImportExclusionBtn", QObject::tr("Import"));
  auto* exportEx = button(exclusion, exRow, "ExportExclusionBtn", QObject::tr("Export"));
  auto* printEx = button(exclusion, exRow, "PrintExclusionBtn", QObject::tr("Print"),
                         QObject::tr("Print exclusion list"));
  auto* undoEx = button(exclusion, exRow, "UndoExclusionBtn", QObject::tr("Undo"));
  exRow->addStretch();
  // Position 0 puts the button row above the page's existing content.
  static_cast<QBoxLayout*>(exclusion->layout())->insertLayout(0, exRow);
  main->EListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  main->EListBox->installEventFilter(edit);
  QObject::connect(addEx, &QToolButton::clicked, edit, &TListEditing::AddExclusionBtnClick);
  QObject::connect(removeEx, &QToolButton::clicked, edit, &TListEditing::RemoveExclusionBtnClick);
  QObject::connect(editEx, &QToolButton::clicked, edit, &TListEditing::EditExclusionBtnClick);
  QObject::connect(mergeEx, &QToolButton::clicked, edit, &TListEditing::MergeExclusionBtnClick);
  QObject::connect(printEx, &QToolButton::clicked, edit, [main] {
    if (ExportAllowed()) PrintDictionary(false, main->EListBox->font(), main);
  });
  // Import and Merge both run the merge command.
  QObject::connect(importEx, &QToolButton::clicked, edit, &TListEditing::MergeExclusionBtnClick);
  QObject::connect(exportEx, &QToolButton::clicked, edit, &TListEditing::ExportExclusionBtnClick);
  QObject::connect(undoEx, &QToolButton::clicked, edit, [edit] { edit->UndoClick(QString()); });
  // Both selection and current-item changes refresh the exclusion buttons.
  QObject::connect(main->EListBox, &QListWidget::itemSelectionChanged, edit,
                   &TListEditing::RefreshExclusionButtons);
  QObject::connect(main->EListBox, &QListWidget::currentItemChanged, edit,
                   &TListEditing::RefreshExclusionButtons);

  // Substitution tab.
  QWidget* substitution = notebook->widget(PageSubstitution);
  auto* subRow = new QHBoxLayout;
  subRow->addWidget(activeSwitch(main, substitution, "SubstitutionActive", QObject::tr("&Active"),
                                 &TextProcessingSettings::SubstitutionActive));
  auto* addSub = button(substitution, subRow, "AddSubBtn", QObject::tr("Add"));
  auto* removeSub = button(substitution, subRow, "RemoveSubBtn", QObject::tr("Remove"));
  auto* editSub = button(substitution, subRow, "EditSubBtn", QObject::tr("Edit"));
  auto* importSub = button(substitution, subRow, "ImportSubBtn", QObject::tr("Import"));
  auto* exportSub = button(substitution, subRow, "ExportSubstitutionBtn", QObject::tr("Export"));
  auto* printSub = button(substitution, subRow, "PrintSubBtn", QObject::tr("Print"));
  auto* undoSub = button(substitution, subRow, "UndoSubstitution", QObject::tr("Undo"));
  subRow->addStretch();
  static_cast<QBoxLayout*>(substitution->layout())->insertLayout(0, subRow);
  QTableWidget* grid = main->SubGrid;
  grid->setHorizontalHeaderLabels({QObject::tr("SUBSTITUTE"), QObject::tr("WITH")});
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Cells cannot be edited in place. Changes go through the Edit dialog, since showLists rebuilds
  // the grid from the model.
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->installEventFilter(edit);
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* popup = new QMenu(grid);
  popup->setObjectName("PopupSubGrid");
  QAction* copyRows = popup->addAction(QObject::tr("Copy selected rows"));
  QAction* copyTable = popup->addAction(QObject::tr("Copy table"));
  QAction* find = popup->addAction(QObject::tr("Find..."));
  QObject::connect(copyRows, &QAction::triggered, grid, [grid] { CopySelectedRows(grid); });
  QObject::connect(copyTable, &QAction::triggered, grid, [grid] { CopyGridAsText(grid); });
  QObject::connect(find, &QAction::triggered, grid,
                   [] { CallHook(mainWindowHooks().ShowFindDialog, 9); });
  // For a scroll area, the request position is in viewport coordinates, so it is mapped from the
  // viewport to place the menu.
  QObject::connect(
      grid, &QWidget::customContextMenuRequested, grid,
      [grid, popup](const QPoint& at) { popup->popup(grid->viewport()->mapToGlobal(at)); });
  QObject::connect(addSub, &QToolButton::clicked, edit, &TListEditing::AddSubBtnClick);
  QObject::connect(removeSub, &QToolButton::clicked, edit, &TListEditing::RemoveSubBtnClick);
  QObject::connect(editSub, &QToolButton::clicked, edit, &TListEditing::EditSubBtnClick);
  QObject::connect(importSub, &QToolButton::clicked, edit, &TListEditing::ImportSubBtnClick);
  QObject::connect(exportSub, &QToolButton::clicked, edit,
                   &TListEditing::ExportSubstitutionBtnClick);
  QObject::connect(printSub, &QToolButton::clicked, edit, &TListEditing::PrintSubBtnClick);
  QObject::connect(undoSub, &QToolButton::clicked, edit, [edit] { edit->UndoClick(QString()); });
  QObject::connect(grid, &QTableWidget::itemSelectionChanged, edit, &TListEditing::CheckSubButtons);

  // Categorization tab: sort, search, the warnings check and Undo.
  QWidget* categorization = notebook->widget(PageCategorization);
  // The search and sort panel is added only when the first item of the page's layout is a box
  // layout. It goes in at position 1 of that layout.
  if (auto* treeSide = qobject_cast<QBoxLayout*>(categorization->layout()->itemAt(0)->layout())) {
    auto* panel = new QWidget(categorization);
    panel->setObjectName("AdvPanel4");
    panel->installEventFilter(edit);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* search = new QLineEdit(categorization);
    search->setObjectName("SearchCode");
    search->setPlaceholderText(QObject::tr("Search"));
    row->addWidget(search, 1);
    auto* sort = button(categorization, row, "SortBtn", QObject::tr("Sort"));
    auto* warnings = button(categorization, row, "CheckWarnings", QObject::tr("Warnings"));
    warnings->setVisible(textSettings().isShowWarnings);
    // The observer keeps the Warnings button's visibility in step with the setting. The QPointer
    // guard matters because observers outlive the window.
    addStateObserver([warnings = QPointer<QToolButton>(warnings)] {
      if (warnings) warnings->setVisible(textSettings().isShowWarnings);
    });
    treeSide->insertWidget(1, panel);
    QObject::connect(search, &QLineEdit::textChanged, edit, &TListEditing::SearchCodeChange);
    QObject::connect(sort, &QToolButton::clicked, edit, [edit] { edit->SortBtnClick(true); });
    QObject::connect(warnings, &QToolButton::clicked, edit, &TListEditing::CheckWarningsClick);
  }
  // The categorization Undo button is optional. When present, it is made visible and wired like
  // the other Undo buttons.
  if (auto* undo = main->findChild<QToolButton*>("UndoCategorizationBtn")) {
    undo->setVisible(true);
    QObject::connect(undo, &QToolButton::clicked, edit, [edit] { edit->UndoClick(QString()); });
  }

  // Switching tabs re-evaluates the buttons of the exclusion or substitution page only.
  QObject::connect(notebook, &QTabWidget::currentChanged, edit, [edit](int tab) {
    if (tab == PageExclusion) edit->ShowExclusionClick();
    if (tab == PageSubstitution) edit->CheckSubButtons();
  });

  // Word grid commands.
  if (TWordGrid* words = main->WordGrid) {
    // Registers the word grid's context-menu commands under these action names. The grid asks
    // mayModifyModel before changing the model.
    words->context.actions["ToRemoveList"] = [edit] { edit->ToRemoveListClick(); };
    words->context.actions["Substitutewith1"] = [edit] { edit->SubstituteWords(); };
    words->context.actions["Lemmatizeto1"] = [edit] { edit->Lemmatizeto1Click(); };
    words->context.mayModifyModel = [] { return mayModify(); };
  }

  // Other windows add single words (no journal entry of their own).
  kwicHost().mayAddToExclusion = [] {
    return mayModify() && !currentModel().info.lock(ModelLock::Exclusion);
  };
  kwicHost().mayAddToCategories = [] {
    return mayModify() && !currentModel().info.lock(ModelLock::Inclusion) &&
           bool(addWordsHooks().showAddWords);
  };
  // A word of a text pane goes through the "Add Words / Categories" dialog, which files it.
  kwicHost().addToCategories = [](const QString& word) {
    const AddWordsHooks& hooks = addWordsHooks();
    QString entry = word.trimmed();
    if (entry.isEmpty() || !hooks.showAddWords) return;
    entry.replace(QLatin1Char(' '), QLatin1Char('_'));
    AddWordsRequest request;
    request.items << currentModel().ApplyCaseSensitivity(entry);
    if (hooks.showAddWords(request)) currentModel().NotifyDictionaryChanged();
  };
  // Notifies only when the editor reports the word as added. The lists are rebuilt only while the
  // main window still exists.
  kwicHost().addToExclusion = [main = QPointer<TForm1>(main)](const QString& word) {
    if (!exclusionEditor().AddToExclusionList(word)) return;
    currentModel().NotifyDictionaryChanged();
    if (main) ShowDictionaryLists(main);
  };

  // The rules of the controls around the tree.
  TextOptionHooks& t = textOptionHooks();
  const QPointer<TForm1> window(main);
  // Each option hook holds the main window weakly. The minimum frequency is adjusted with a flag
  // telling whether the options page is current, and the controls are refreshed only when the
  // adjustment reports a change.
  t.adjustMinFreq = [main = window] {
    if (!main) return;
    if (AdjustMinFreq(textSettings(), main->DictNotebook->currentIndex() == NewPageOptions))
      main->RefreshOptionControls();
  };
  t.maxItemCriteriaChange = [main = window] {
    // Even without a window, a change of criterion still reactivates. The PredictingVar control is
    // shown only for predictive criteria.
    if (!main) return SimplyReActivate();
    const bool predictive = IsPredictiveCriterion(textSettings().MaxItemCriteria);
    if (auto* var = main->findChild<QWidget*>("PredictingVar")) var->setVisible(predictive);
    if (predictive &&
        AdjustMinFreq(textSettings(), main->DictNotebook->currentIndex() == NewPageOptions))
      main->RefreshOptionControls();
    SimplyReActivate();
  };
  t.asShownChange = [main = window] {
    if (!main) return;
    // AsShownChange decides from the settings and from whether the tree is empty which level
    // controls stay visible.
    const LevelControls c = AsShownChange(textSettings(), currentModel().tree.isEmpty());
    if (auto* w = main->findChild<QWidget*>("IncludeLevel")) w->setVisible(c.includeLevelVisible);
    if (auto* w = main->findChild<QWidget*>("CatOnly")) w->setVisible(c.catOnlyVisible);
    main->RefreshOptionControls();
    currentModel().NotifyDictionaryChanged();
  };
  exclusionHooks().simplyReActivate = [] { SimplyReActivate(); };
  // The program settings hook gets its own copy of the same function.
  programSettingsHooks().AsShownChange = t.asShownChange;

  // The change journal belongs to the model: a new list at each load, the
  // journal file written after each save.
  ModelHooks& m = modelHooks();
  // A journal is loaded only for a model with a file name, and never for a temporary working copy.
  m.afterLoad = [] {
    if (!currentModel().workingOnTemporaryCopy && !programState().CurrentModelFile.isEmpty())
      undoService().LoadChange(programState().CurrentModelFile);
  };
  // An error while writing the journal is shown as a message and does not reach the caller of the
  // save.
  m.afterSave = [](const QString& file) {
    try {
      undoService().SaveChange(file, windowSettings().dialog.LogDictChange);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  };
  // The journal is reloaded only when it belongs to a different file than the one loaded.
  mainWindowHooks().LoadChangeJournal = [](const QString& file) {
    if (undoService().modelFile() != file) undoService().LoadChange(file);
  };
  // The entry dialogs are created before the first fill of the lists.
  CreateEntryDialogs(main);
  edit->showLists();
  return edit;
}

// Both entry-dialog factories create the entry dialogs first, then return the one asked for. The
// list editing controls are installed at once only when the main window already exists.
void RegisterListEditingForms() {
  RegisterFormFactory("TAddSubstitutionDlg", [](QWidget* main) {
    CreateEntryDialogs(main);
    return static_cast<QWidget*>(AddSubstitutionDialog());
  });
  RegisterFormFactory("TNewWord", [](QWidget* main) {
    CreateEntryDialogs(main);
    return static_cast<QWidget*>(NewWordDialog());
  });
  RegisterFormFactory("TUndoDlg", [](QWidget* main) { return new TUndoDlg(main); });
  if (TForm1* main = Form1()) InstallListEditing(main);
}

// Does nothing when list editing was never installed on this window.
void ShowDictionaryLists(TForm1* main) {
  if (auto* edit = main->findChild<TListEditing*>("ListEditing")) edit->showLists();
}

}  // namespace vx
