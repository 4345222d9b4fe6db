/*
 * Shows the shared frequency results model as a table of words and builds its right-click menu.
 * Menu items tied to other windows are routed by object name through the context.actions map,
 * which other code fills later. Each time the menu opens, the item states are recomputed through
 * WordGridMenu from the context hooks and the current selection. Clicks on a heading sort the
 * model, and clicks in column 0 use the grid's own selection rules. Selection changes pass the
 * selected words to the comparison items, the context hook and the selectionHandled signal,
 * guarded against re-entry, running during a sort, and quick repeats.
 */
#include "shell/WordGridFrm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>

#include "services/ProgramState.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainHelpers.h"

namespace vx {
namespace {

// An unset hook gives the fallback, so the grid still works before the owner supplies its context.
bool ask(const std::function<bool()>& f, bool fallback) { return f ? f() : fallback; }

// WordGridGetCellColor: banded rows and blue selection in guideline mode, the
// button-shadow colour on column 0 of selected rows otherwise, and the
// highlight colour on the current cell. Plain while the grid is copied as HTML.
class WordGridDelegate : public QStyledItemDelegate {
 public:
  explicit WordGridDelegate(TWordGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (CopyingGridAsHtml()) return;
    const bool selected = option->state & QStyle::State_Selected;
    const QPalette& palette = grid_->palette();
    auto paint = [&](const QColor& brush, const QColor& text) {
      option->backgroundBrush = brush;
      option->palette.setColor(QPalette::Text, text);
      option->palette.setColor(QPalette::HighlightedText, text);
      // The selected flag is cleared so the style draws the chosen brush instead of its own
      // highlight.
      option->state &= ~QStyle::State_Selected;
    };
    if (grid_->guidelines()) {
      if (selected) paint(QColor(114, 151, 214), palette.color(QPalette::HighlightedText));
    } else if (index.column() == 0 && selected) {
      paint(palette.color(QPalette::Dark), palette.color(QPalette::HighlightedText));
    }
    // Painted last, so the current cell's highlight with black text wins over the band and
    // selection colours.
    if (index == grid_->currentIndex()) paint(palette.color(QPalette::Highlight), Qt::black);
  }

 private:
  TWordGrid* grid_;
};

}  // namespace

// Header clicks go to WordGridClickSort rather than built-in sorting. The sort indicator stays
// hidden until the first sort. Rows have a fixed height of 19 and columns a default width of 85.
TWordGrid::TWordGrid(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("WordGrid"));
  setModel(&wordGridModel());
  setItemDelegate(new WordGridDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(19);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setDefaultSectionSize(85);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setSortIndicatorShown(false);
  horizontalHeader()->setHighlightSections(false);
  setShowGrid(false);  // flat look
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { WordGridClickSort(column); });
  // The clock gives the timestamps the selection repeat filter compares.
  clock_.start();
  buildMenu();
}

void TWordGrid::setGuidelines(bool on) {
  // The flag lives in the model, which the delegate reads through guidelines(); the viewport
  // repaints to show the change.
  wordGridModel().setGuidelines(on);
  viewport()->update();
}

bool TWordGrid::guidelines() const { return wordGridModel().guidelines(); }

QList<int> TWordGrid::selectedRowNumbers() const {
  QList<int> rows;
  // No selection model means no rows; otherwise rows come back in ascending order.
  if (!selectionModel()) return rows;
  for (const QModelIndex& i : selectionModel()->selectedRows()) rows << i.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

QStringList TWordGrid::selectedWords() const {
  QStringList words;
  // Words come from column 0 of the model.
  for (int r : selectedRowNumbers()) words << wordGridModel().cellText(r, 0);
  // With nothing selected, the current row's word stands in; with no current cell, the list is
  // empty.
  if (words.isEmpty() && currentIndex().isValid())
    words << wordGridModel().cellText(currentIndex().row(), 0);
  return words;
}

void TWordGrid::buildMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // Items the grid's owner connects itself (Find, Append to report, Dictionary
  // panel) are not routed through context.actions.
  auto item = [this](QMenu* menu, QAction*& action, const char* name, const char* caption,
                     bool routed = true) {
    action = menu->addAction(tr(caption));
    action->setObjectName(QLatin1String(name));
    const QString key = QLatin1String(name);
    if (!routed) return;
    // Routed items are kept in creation order, which routedItemNames and the menu update both use.
    routed_.emplace_back(key, action);
    connect(action, &QAction::triggered, this, [this, key] {
      // The handler is looked up at trigger time, so entries set after the menu is built still
      // work. A missing or empty entry does nothing.
      const auto it = context.actions.find(key);
      if (it != context.actions.end() && it->second) it->second();
    });
  };
  item(PopupMenu1, ToSubstitutionList, "ToSubstitutionList", "To categorization dictionary...");
  item(PopupMenu1, Remove, "Remove", "Remove from categorization list");
  item(PopupMenu1, ToRemoveList, "ToRemoveList", "To exclusion list");
  item(PopupMenu1, Substitutewith1, "Substitutewith1", "Substitute with...");
  item(PopupMenu1, Lemmatizeto1, "Lemmatizeto1", "Lemmatize to...");
  item(PopupMenu1, Temporarilyremove1, "Temporarilyremove1", "Remove temporarily");
  PopupMenu1->addSeparator();
  item(PopupMenu1, KeyWordInContext1, "KeyWordInContext1", "Key-Word-In-Context");
  item(PopupMenu1, Coderetrieval1, "Coderetrieval1", "Keyword Retrieval...");
  item(PopupMenu1, Cooccurrence1, "Cooccurrence1", "Cooccur with...");
  item(PopupMenu1, Exportdata1, "Exportdata1", "Export data matrix...");
  PopupMenu1->addSeparator();

  QMenu* copy = PopupMenu1->addMenu(tr("Copy to clipboard"));
  able2 = copy->addAction(tr("Table as text"));
  able2->setObjectName(QStringLiteral("able2"));
  tableasHTML1 = copy->addAction(tr("Table as HTML"));
  tableasHTML1->setObjectName(QStringLiteral("tableasHTML1"));
  Selectedrows1 = copy->addAction(tr("Selected rows"));
  Selectedrows1->setObjectName(QStringLiteral("Selectedrows1"));
  connect(able2, &QAction::triggered, this, [this] { CopyGridAsText(this); });
  connect(tableasHTML1, &QAction::triggered, this, [this] { CopyGridAsHtml(this); });
  connect(Selectedrows1, &QAction::triggered, this, [this] { CopySelectedRows(this); });

  QMenu* special = PopupMenu1->addMenu(tr("Special sort"));
  Dictionaryorder1 = special->addAction(tr("Dictionary order"));
  Dictionaryorder1->setObjectName(QStringLiteral("Dictionaryorder1"));
  Wordending1 = special->addAction(tr("Word ending"));
  Wordending1->setObjectName(QStringLiteral("Wordending1"));
  connect(Dictionaryorder1, &QAction::triggered, this, [this] { Dictionaryorder1Click(); });
  connect(Wordending1, &QAction::triggered, this, [this] { Wordending1Click(); });

  item(PopupMenu1, Find1, "Find1", "Find...", false);
  item(PopupMenu1, Keep1, "Keep1", "Append to report", false);
  item(PopupMenu1, Dictionarypanel1, "Dictionarypanel1", "Dictionary panel", false);
  Dictionarypanel1->setCheckable(true);
  // However the menu is opened (heading button, right click), its items are current.
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TWordGrid::PopupMenu1Popup);
}

QStringList TWordGrid::routedItemNames() const {
  QStringList names;
  for (const auto& entry : routed_) names << entry.first;
  return names;
}

void TWordGrid::PopupMenu1Popup() {
  const TextProcessingSettings& s = textSettings();
  const bool included = frequencyPage().shownList == ShowIncluded;
  WordGridMenuInputs in;
  const QStringList words = selectedWords();
  // The inputs mix hooks and defaults: a missing hook counts as permission granted for modifying
  // the model, file existence and export, and as no lock.
  in.selectedRows = static_cast<int>(selectedRowNumbers().size());
  in.includedShown = included;
  in.categoryRowSelected = IsCategoryRowSelected(words, ask(context.includedPageShown, included));
  const QString current =
      currentIndex().isValid() ? wordGridModel().cellText(currentIndex().row(), 0) : QString();
  // True only when a category row is selected and the current row's word is itself a category
  // name.
  in.currentIsCategory = in.categoryRowSelected && IsModelCategoryName(current);
  in.mayModifyModel = ask(context.mayModifyModel, true);
  in.modelFileExists = ask(context.modelFileExists, true);
  in.lockInclusion = ask(context.lockInclusion, false);
  in.lockExclusion = ask(context.lockExclusion, false);
  in.lemmatizationActive = s.LemmatizationActive;
  in.categorizationActive = s.CategorizationActive;
  in.includedPageShown = ask(context.includedPageShown, included);
  in.mayExport = ask(context.mayExport, true);
  const WordGridMenuState m = WordGridMenu(in);
  ToSubstitutionList->setEnabled(m.ToSubstitutionList);
  Lemmatizeto1->setEnabled(m.Lemmatizeto1);
  Substitutewith1->setEnabled(m.Substitutewith1);
  Remove->setEnabled(m.Remove);
  KeyWordInContext1->setEnabled(m.KeyWordInContext1);
  Temporarilyremove1->setEnabled(m.Temporarilyremove1);
  Coderetrieval1->setEnabled(m.Coderetrieval1);
  Selectedrows1->setEnabled(m.Selectedrows1);
  ToRemoveList->setEnabled(m.ToRemoveList);
  Cooccurrence1->setEnabled(m.Cooccurrence1);
  Exportdata1->setEnabled(m.Exportdata1);
  // A command whose window is not there yet is never offered.
  for (const auto& [key, action] : routed_) {
    const auto it = context.actions.find(key);
    if (it == context.actions.end() || !it->second) action->setEnabled(false);
  }
}

void TWordGrid::contextMenuEvent(QContextMenuEvent* event) {
  // popup also fires aboutToShow, which runs the same update again.
  PopupMenu1Popup();
  PopupMenu1->popup(event->globalPos());
}

void TWordGrid::WordGridClickSort(int column) {
  FrequencyTableModel& m = wordGridModel();
  // Out-of-range columns are ignored.
  if (column < 0 || column >= m.columnCount()) return;
  // A second click on the same heading reverses the order; numbers start high.
  Qt::SortOrder order = column == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
  // Repeating the column flips the order; any other column takes its default. For example, column
  // 2 sorts descending, a second click sorts ascending, and column 0 starts ascending.
  if (column == sortColumn_)
    order = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  // WordGridCanSort.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // While sorting_ is set, selection changes from the sort are not passed on.
  sorting_ = true;
  if (context.setCaption) context.setCaption(tr("Sorting grid"));
  // The model sorts itself, so every view of wordGridModel() sees the new order.
  m.sort(column, order);
  sortColumn_ = column;
  sortOrder_ = order;
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(column, order);
  // WordGridClickSort.
  if (m.rowCount() > 0)
    selectionModel()->setCurrentIndex(
        m.index(0, currentIndex().isValid() ? currentIndex().column() : 1),
        QItemSelectionModel::NoUpdate);
  if (context.sorted) context.sorted();
  QApplication::restoreOverrideCursor();
  sorting_ = false;
  // "Finished sorting" would stay in the title and hide the project's name.
  if (context.setCaption) context.setCaption(QString());
}

void TWordGrid::Dictionaryorder1Click() {
  wordGridModel().setWordOrderMode(OrderDictionary);
  // Resetting the remembered column makes the sort start ascending instead of flipping the
  // previous order.
  sortColumn_ = -1;
  WordGridClickSort(0);
}

void TWordGrid::Wordending1Click() {
  wordGridModel().setWordOrderMode(OrderWordEnding);
  sortColumn_ = -1;
  WordGridClickSort(0);
}

void TWordGrid::WordGridClickCell(int row, int column, bool ctrl) {
  // Only column 0 of an existing row is handled here.
  if (row < 0 || column != 0 || !model() || row >= model()->rowCount()) return;
  QItemSelectionModel* selection = selectionModel();
  const QModelIndex index = model()->index(row, 0);
  const bool isCurrent = currentIndex().isValid() && currentIndex().row() == row;
  const bool isSelected = selection->isRowSelected(row, QModelIndex());
  // A plain click on another row clears the selection and moves the current cell there. A plain
  // click on the current row keeps the selection. A ctrl-click adds the row and moves the current
  // cell only if the row was not selected.
  if (!isCurrent || (ctrl && !isSelected)) {
    if (!ctrl) selection->clearSelection();
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  }
  lastClickedRow_ = row;
  // The row is always selected, never toggled off, so ctrl-clicking a selected row leaves it
  // selected.
  selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TWordGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // Shift-clicks and clicks in other columns go to QTableView, which keeps range selection and
  // ordinary cell clicks.
  if (event->button() == Qt::LeftButton && index.isValid() && index.column() == 0 &&
      !(event->modifiers() & Qt::ShiftModifier)) {
    setFocus(Qt::MouseFocusReason);
    WordGridClickCell(index.row(), 0, event->modifiers() & Qt::ControlModifier);
    return;
  }
  QTableView::mousePressEvent(event);
}

bool TWordGrid::WordGridKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // During start-up no key is handled here.
  if (programState().StartingUp) return false;
  // Only Ctrl+Delete with no other modifier counts; everything else falls through to the table.
  if (key != Qt::Key_Delete || modifiers != Qt::ControlModifier) return false;
  if (frequencyPage().shownList != ShowIncluded || !currentIndex().isValid()) return false;
  // The key counts as handled only when RemoveIncludedWord reports the removal done.
  return RemoveIncludedWord(currentIndex().row());
}

void TWordGrid::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is stripped so that the keypad Delete key also counts.
  if (WordGridKeyDown(event->key(), event->modifiers() & ~Qt::KeypadModifier)) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TWordGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QTableView::selectionChanged(selected, deselected);
  const QList<int> rows = selectedRowNumbers();
  if (rows.isEmpty()) return;
  // Rows are sorted, so first and last give the top and bottom of the selection.
  WordGridSelectionChanged(rows.first(), rows.last());
}

void TWordGrid::WordGridSelectionChanged(int top, int bottom) {
  // Skipped while a page change, another selection pass or a sort is running.
  if (ask(context.pageChangeInProgress, false) || selectionRunning_ || sorting_) return;
  // The repeat filter gets the row range and the time, and may drop a repeat of a recent
  // selection.
  if (!repeatFilter_.accept(top, bottom, clock_.elapsed())) return;
  // Set before any hook or signal runs, so a selection change they cause does not re-enter.
  selectionRunning_ = true;
  try {
    const QStringList words = selectedWords();
    // The comparison items are replaced before the hook and signal run, so they see the new list.
    ComparisonItems() = ComparisonItemsText(words);
    if (context.selectionHandled) context.selectionHandled(words);
    Q_EMIT selectionHandled(words);
  } catch (...) {
    // A window fed by the selection must not break the grid.
  }
  selectionRunning_ = false;
  // The end time is recorded after handling, for the filter's next decision.
  repeatFilter_.handled(clock_.elapsed());
}

}  // namespace vx
