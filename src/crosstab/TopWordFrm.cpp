/*
 * Shows the deviation table for its parent crosstab window and acts on the items in it. Execute
 * computes the lists from the crosstab grid's row labels, bounds the Show: count and draws the
 * table. DisplayWordGrid rebuilds every cell from lists, the display combo, the count and
 * settings.flipped, and stores the result in layout. focusedItem and focusedHeading read the
 * current cell through layout, and selectedItem holds the highlighted text, which is reset
 * whenever the lists or the selection basis change. Item actions go through hooks and are enabled
 * only when a hook is set. Settings are read in the constructor and written back in the
 * destructor.
 */
#include "crosstab/TopWordFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "crosstab/Crosstab.h"
#include "crosstab/CrosstabFrm.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ExclusionEdits.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// The tooltip falls back to the button text when no hint is given.
QToolButton* button(QWidget* parent, QLayout* layout, const char* name, const QString& text,
                    const QString& hint = QString()) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(hint.isEmpty() ? text : hint);
  layout->addWidget(b);
  return b;
}

}  // namespace

// DisplayWordGrid and eventFilter do nothing while creating_ is set, and creating_ is cleared only
// on the last line, so nothing is drawn before all widgets and connections exist.
TTopWordsDlg::TTopWordsDlg(TCrosstabDlg* crosstab) : QDialog(crosstab), crosstab_(crosstab) {
  setObjectName(QStringLiteral("TopWordsDlg"));
  setWindowTitle(tr("Deviation Table"));
  settings = ReadDeviationSettings();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  TopPanel = new QWidget(this);
  TopPanel->setObjectName(QStringLiteral("TopPanel"));
  // The filter watches this panel for double-clicks, which raise the Show: maximum, and for
  // presses, which redraw the table.
  TopPanel->installEventFilter(this);
  auto* bar = new QHBoxLayout(TopPanel);
  bar->setContentsMargins(4, 2, 4, 2);
  DisplayWhat = new QComboBox(TopPanel);
  DisplayWhat->setObjectName(QStringLiteral("DisplayWhat"));
  DisplayWhat->addItems({tr("More"), tr("Less"), tr("More & Less")});
  // Both values are clamped because the settings file can hold values outside the widgets' ranges.
  DisplayWhat->setCurrentIndex(std::clamp(settings.display, 0, 2));
  bar->addWidget(DisplayWhat);
  bar->addWidget(new QLabel(tr("Show:"), TopPanel));
  NbWords = new QSpinBox(TopPanel);
  NbWords->setObjectName(QStringLiteral("NbWords"));
  // 5 to 100 is the widest range. resetNbWordsMaximum later lowers the maximum to the longest list
  // in the chosen display.
  NbWords->setRange(5, 100);
  NbWords->setValue(std::clamp(settings.nbWords, 5, 100));
  bar->addWidget(NbWords);
  bar->addWidget(new QLabel(tr("characteristic features"), TopPanel));
  Switch = button(TopPanel, bar, "Switch", tr("Flip"), tr("Flip table"));
  isColorBtn = button(TopPanel, bar, "isColorBtn", tr("Colors"), tr("Use font colors"));
  isColorBtn->setCheckable(true);
  isColorBtn->setChecked(settings.colors);
  FontBtn = button(TopPanel, bar, "FontBtn", tr("Font"), tr("Change font "));
  SearchBtn = button(TopPanel, bar, "SearchBtn", tr("Search"), tr("Search..."));
  ChartBtn = button(TopPanel, bar, "ChartBtn", tr("Chart"), tr("Chart..."));
  CopyChart = button(TopPanel, bar, "CopyChart", tr("Copy"), tr("Copy"));
  CopyChart->setPopupMode(QToolButton::InstantPopup);
  auto* copyMenu = new QMenu(CopyChart);
  copyMenu->addAction(tr("Table as text"), this, [this] { CopyTable(0); });
  copyMenu->addAction(tr("Table as HTML"), this, [this] { CopyTable(1); });
  copyMenu->addAction(tr("Table as bitmap"), this, [this] { CopyTable(2); });
  CopyChart->setMenu(copyMenu);
  SaveBtn = button(TopPanel, bar, "SaveBtn", tr("Save"), tr("Save crosstab"));
  PrintBtn = button(TopPanel, bar, "PrintBtn", tr("Print"), tr("Print crosstab"));
  Keep2 = button(TopPanel, bar, "Keep2", tr("Report"), tr("Append table to report"));
  bar->addStretch(1);
  outer->addWidget(TopPanel);

  WordGrid = new QTableWidget(this);
  WordGrid->setObjectName(QStringLiteral("WordGrid"));
  WordGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  WordGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  WordGrid->horizontalHeader()->setVisible(false);
  WordGrid->verticalHeader()->setVisible(false);
  WordGrid->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: #808080; }"));
  WordGrid->setFont(QFont(settings.fontName, settings.fontSize));
  WordGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Presses on the grid's empty area reach eventFilter and clear the highlighted item.
  WordGrid->viewport()->installEventFilter(this);
  outer->addWidget(WordGrid, 1);

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  const auto item = [this](QAction*& a, const char* name, const QString& text) {
    a = PopupMenu2->addAction(text);
    a->setObjectName(QLatin1String(name));
  };
  item(Search1, "Search1", tr("Search..."));
  item(Kwic1, "Kwic1", tr("Keyword-in-Context..."));
  item(Chart1, "Chart1", tr("Chart..."));
  item(Remove1, "Remove1", tr("Remove"));
  PopupMenu2->addSeparator();
  item(ToCategorization1, "ToCategorization1", tr("To categorization dictionary..."));
  item(ToExclusion1, "ToExclusion1", tr("To exclusion list"));
  PopupMenu2->addSeparator();
  QMenu* copy = PopupMenu2->addMenu(tr("Copy table"));
  CopyTab1 = copy->addAction(tr("as Tab Delimited"));
  CopyTab1->setObjectName(QStringLiteral("CopyTab1"));
  CopyHtml1 = copy->addAction(tr("as HTML"));
  CopyHtml1->setObjectName(QStringLiteral("CopyHtml1"));

  // The lists differ in length between More, Less and both, so a new display choice drops the
  // highlight and recomputes the maximum before redrawing.
  connect(DisplayWhat, &QComboBox::activated, this, [this] {
    selectedItem = kNoDeviationItem;
    resetNbWordsMaximum();
    DisplayWordGrid();
    WordGrid->setFocus();
  });
  connect(NbWords, &QSpinBox::valueChanged, this, [this](int v) {
    if (v == 0) NbWords->setValue(10);
    DisplayWordGrid();
  });
  connect(Switch, &QToolButton::clicked, this, [this] { SwitchClick(); });
  connect(isColorBtn, &QToolButton::toggled, this, [this] { DisplayWordGrid(); });
  connect(FontBtn, &QToolButton::clicked, this, [this] {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, WordGrid->font(), this);
    if (!ok) return;
    WordGrid->setFont(font);
    DisplayWordGrid();
  });
  connect(SearchBtn, &QToolButton::clicked, this, [this] { SearchClick(); });
  connect(ChartBtn, &QToolButton::clicked, this, [this] { ChartClick(); });
  connect(SaveBtn, &QToolButton::clicked, this, [this] { SaveClick(); });
  connect(PrintBtn, &QToolButton::clicked, this, [this] { PrintClick(); });
  connect(Keep2, &QToolButton::clicked, this, [this] { Keep2Click(); });
  connect(Search1, &QAction::triggered, this, [this] { SearchClick(); });
  connect(Kwic1, &QAction::triggered, this, [this] { KwicClick(); });
  connect(Chart1, &QAction::triggered, this, [this] { ChartClick(); });
  connect(Remove1, &QAction::triggered, this, [this] { RemoveClick(); });
  connect(ToCategorization1, &QAction::triggered, this, [this] { ToCategorizationClick(); });
  connect(ToExclusion1, &QAction::triggered, this, [this] { ToExclusionClick(); });
  connect(CopyTab1, &QAction::triggered, this, [this] { CopyTable(0); });
  connect(CopyHtml1, &QAction::triggered, this, [this] { CopyTable(1); });
  // currentCellChanged also passes the previous cell, which the lambda ignores.
  connect(WordGrid, &QTableWidget::currentCellChanged, this,
          [this](int row, int column) { SelectCell(row, column); });
  // The menu's entries are enabled for the focused cell just before the menu opens.
  connect(WordGrid, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
    PopupMenu2Popup();
    PopupMenu2->popup(WordGrid->viewport()->mapToGlobal(p));
  });
  creating_ = false;
}

// settings.flipped is not read back here because SwitchClick keeps it current. A failed write is
// caught so that no exception escapes the destructor.
TTopWordsDlg::~TTopWordsDlg() {
  settings.display = DisplayWhat->currentIndex();
  settings.nbWords = NbWords->value();
  settings.colors = isColorBtn->isChecked();
  settings.fontName = WordGrid->font().family();
  settings.fontSize = WordGrid->font().pointSize();
  try {
    WriteDeviationSettings(settings);
  } catch (...) {
    // A settings file that cannot be written keeps the former values.
  }
}

// Column 0 of each crosstab grid row gives one label, with empty text where the cell is missing.
// Grid row r therefore becomes row r + 1 of the lists. While the crosstab is busy the previous
// lists stay in place.
void TTopWordsDlg::Compute() {
  selectedItem = kNoDeviationItem;
  QStringList items;
  const QTableWidget* grid = crosstab_->CrossGrid;
  for (int r = 0; r < grid->rowCount(); ++r) {
    const QTableWidgetItem* cell = grid->item(r, 0);
    items << (cell ? cell->text() : QString());
  }
  Crosstab& x = crosstab();
  if (x.Busy) return;
  lists =
      ComputeDeviationLists(crosstab_->dataSource(), crosstab_->choices(), items, x.DateGrouping);
}

// On a std::exception an error box is shown and the previous table stays as it was drawn.
void TTopWordsDlg::Execute() {
  try {
    Compute();
  } catch (const std::exception& e) {
    interaction().showErrorBox(QString::fromUtf8(e.what()));
    return;
  }
  resetNbWordsMaximum();
  DisplayWordGrid();
  if (crosstab_->showDeviationTable) crosstab_->showDeviationTable(*this);
}

// Example: longest list 12 gives a maximum of 12, and longest list 3 gives the minimum of 5.
// Signals are blocked so that lowering the value does not redraw the table, which each caller does
// itself.
void TTopWordsDlg::resetNbWordsMaximum() {
  const int maximum =
      std::max(NbWords->minimum(), DeviationMaximum(lists, DisplayWhat->currentIndex()));
  const QSignalBlocker block(NbWords);
  NbWords->setMaximum(maximum);
  if (NbWords->value() > maximum) NbWords->setValue(maximum);
}

void TTopWordsDlg::DisplayWordGrid() {
  if (creating_) return;
  // Blocking signals keeps clear and setItem from firing currentCellChanged, which would re-enter
  // SelectCell in the middle of the rebuild.
  const QSignalBlocker block(WordGrid);
  layout =
      LayoutDeviationTable(lists, DisplayWhat->currentIndex(), NbWords->value(), settings.flipped);
  WordGrid->clear();
  WordGrid->clearSpans();
  WordGrid->setRowCount(layout.rows);
  WordGrid->setColumnCount(layout.columns);
  QFont bold = WordGrid->font();
  bold.setBold(true);
  const int rowHeight = QFontMetrics(bold).height() + 6;
  const bool colors = isColorBtn->isChecked();
  for (int r = 0; r < layout.rows; ++r) {
    const bool headingRow = r < layout.fixedRows;
    WordGrid->setRowHeight(r, rowHeight + (headingRow ? 2 : 0));
    for (int c = 0; c < layout.columns; ++c) {
      const DeviationCell& cell = layout.at(r, c);
      auto* item = new QTableWidgetItem(cell.text);
      item->setTextAlignment(Qt::AlignCenter);
      const bool more = cell.role == DeviationRole::More;
      const bool less = cell.role == DeviationRole::Less;
      if (cell.role == DeviationRole::Heading || cell.role == DeviationRole::SubHeading) {
        item->setFont(bold);
        item->setBackground(QColor(0xF0, 0xF0, 0xF0));
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
      }
      if (colors && more) item->setForeground(kDeviationMoreColor);
      if (colors && less) item->setForeground(kDeviationLessColor);
      // The highlight matches by text, so an item appearing in several columns is highlighted in
      // each of them.
      if ((more || less) && cell.text == selectedItem) {
        item->setFont(bold);
        item->setBackground(more ? kDeviationMoreHighlight : kDeviationLessHighlight);
      }
      WordGrid->setItem(r, c, item);
      // Flipped, a heading pair lies in two rows, so it spans down instead of across.
      if (cell.span > 1) {
        if (settings.flipped)
          WordGrid->setSpan(r, c, cell.span, 1);
        else
          WordGrid->setSpan(r, c, 1, cell.span);
      }
    }
  }
  WordGrid->resizeColumnsToContents();
  // Each column is padded beyond its contents by half the row height.
  for (int c = 0; c < layout.columns; ++c)
    WordGrid->setColumnWidth(c, WordGrid->columnWidth(c) + rowHeight / 2);
  refreshButtons();
}

// Fixed cells, positions outside the grid and empty list cells all give an empty string, which
// every item action treats as nothing to act on.
QString TTopWordsDlg::focusedItem() const {
  const int r = WordGrid->currentRow(), c = WordGrid->currentColumn();
  if (!layout.isDataCell(r, c)) return QString();
  return layout.at(r, c).text;
}

QString TTopWordsDlg::focusedHeading() const {
  return layout.headingOf(WordGrid->currentRow(), WordGrid->currentColumn(), lists);
}

void TTopWordsDlg::refreshButtons() {
  // Search and Chart need both a focused item and a highlight. The output buttons need only a
  // table with rows.
  const bool item = !focusedItem().isEmpty() && selectedItem != kNoDeviationItem;
  SearchBtn->setEnabled(item && bool(crosstabWindowHooks().retrieve));
  ChartBtn->setEnabled(item && bool(crosstabWindowHooks().showChart));
  const bool output = layout.rows > 0;
  CopyChart->setEnabled(output && bool(crosstabWindowHooks().copyGrid));
  SaveBtn->setEnabled(output && bool(crosstabWindowHooks().saveGrid));
  PrintBtn->setEnabled(output && bool(crosstabWindowHooks().printGrid));
  Keep2->setEnabled(output && bool(crosstabWindowHooks().reportGrid));
}

// The redraw replaces every item, so the current cell is set back with signals blocked, which
// keeps SelectCell from re-entering.
void TTopWordsDlg::SelectCell(int row, int column) {
  if (!layout.isDataCell(row, column)) {
    refreshButtons();
    return;
  }
  const QString text = layout.at(row, column).text;
  if (text != selectedItem) {
    selectedItem = text.isEmpty() ? kNoDeviationItem : text;
    DisplayWordGrid();
    const QSignalBlocker block(WordGrid);
    WordGrid->setCurrentCell(row, column);
  }
  // This also undoes a maximum raised by a double-click on the top panel.
  resetNbWordsMaximum();
  refreshButtons();
}

// The focus moves to the top-left cell, which is a fixed heading whenever the grid has rows.
void TTopWordsDlg::ClearItemSelection() {
  selectedItem = kNoDeviationItem;
  DisplayWordGrid();
  const QSignalBlocker block(WordGrid);
  if (WordGrid->rowCount() > 0 && WordGrid->columnCount() > 0) WordGrid->setCurrentCell(0, 0);
  refreshButtons();
}

// The menu's entries are recomputed for the focused cell on every popup.
void TTopWordsDlg::PopupMenu2Popup() {
  const QString item = focusedItem();
  const bool any = !item.isEmpty();
  const CrosstabWindowHooks& h = crosstabWindowHooks();
  Search1->setEnabled(any && bool(h.retrieve));
  Kwic1->setEnabled(any && bool(h.keywordInContext));
  Chart1->setEnabled(any && bool(h.showChart));
  Remove1->setEnabled(any);
  Remove1->setText(tr("Remove ") + item);
  // Categories never go to the word lists; the model's locks and the user's
  // right apply as everywhere else.
  const ModelInformation& info = currentModel().info;
  // When no canEditModel hook is set, editing is allowed.
  const bool mayEdit = !h.canEditModel || h.canEditModel();
  ToCategorization1->setVisible(!IsActiveModelCategory(item));
  ToCategorization1->setEnabled(any && mayEdit && !info.lock(ModelLock::Inclusion) &&
                                bool(addWordsHooks().showAddWords));
  ToExclusion1->setVisible(!currentModel().IsCategoryName(item));
  ToExclusion1->setEnabled(any && mayEdit && !info.lock(ModelLock::Exclusion));
  CopyTab1->setEnabled(bool(h.copyGrid));
  CopyHtml1->setEnabled(bool(h.copyGrid));
}

void TTopWordsDlg::SearchClick() {
  const QString item = focusedItem();
  if (item.isEmpty() || !crosstabWindowHooks().retrieve) return;
  // The search is preset with the item, the crossed variable and the heading of the column under
  // the cell.
  CrosstabRetrievalPreset preset;
  preset.items = {item};
  preset.firstVariable = crosstab_->CrossWith->currentText();
  preset.firstValues = focusedHeading();
  crosstabWindowHooks().retrieve(preset);
}

void TTopWordsDlg::KwicClick() {
  const QString item = focusedItem();
  if (!item.isEmpty() && crosstabWindowHooks().keywordInContext)
    crosstabWindowHooks().keywordInContext(item);
}

void TTopWordsDlg::ChartClick() {
  const QString item = focusedItem();
  if (item.isEmpty()) return;
  TCrosstabDlg& x = *crosstab_;
  const int rate = 4;  // "Rate per 10,000" under total frequency
  // The crosstab is rerun only when it shows something other than total frequency as a rate.
  // DisplayStatDropDown runs after the CrossWhat change and before the rate index is chosen.
  if (x.CrossWhat->currentIndex() != 0 || x.DisplayStat->currentIndex() != rate) {
    x.CrossWhat->setCurrentIndex(0);
    x.DisplayStatDropDown();
    x.DisplayStat->setCurrentIndex(rate);
    x.RunCrosstabTable();
  }
  x.CrossGrid->clearSelection();
  // Only the first crosstab row whose label equals the item is selected. With no match nothing is
  // selected before ChartRowClick runs.
  for (int r = 0; r < x.CrossGrid->rowCount(); ++r)
    if (const QTableWidgetItem* cell = x.CrossGrid->item(r, 0); cell && cell->text() == item) {
      x.CrossGrid->selectRow(r);
      break;
    }
  x.ChartRowClick();
}

// An unknown label maps to row 0, and nothing is removed.
void TTopWordsDlg::removeItem(const QString& item) {
  lists.removeRow(lists.rowOf(item));
  selectedItem = kNoDeviationItem;
  DisplayWordGrid();
}

void TTopWordsDlg::RemoveClick() {
  const QString item = focusedItem();
  if (!item.isEmpty()) removeItem(item);
}

// The item is recorded and removed only when the add-words dialog reports success. The
// case-adjusted text goes to the dialog, but the unchanged text is recorded and removed.
void TTopWordsDlg::ToCategorizationClick() {
  const QString item = focusedItem();
  if (item.isEmpty() || !addWordsHooks().showAddWords) return;
  AddWordsRequest request;
  request.items = {currentModel().ApplyCaseSensitivity(item)};
  if (!addWordsHooks().showAddWords(request)) return;
  programState().MovedToDictionaryWords << item;
  currentModel().NotifyDictionaryChanged();
  removeItem(item);
}

// The item leaves the table even when AddToExclusionList returns false. The dictionary change is
// announced only on success.
void TTopWordsDlg::ToExclusionClick() {
  const QString item = focusedItem();
  if (item.isEmpty()) return;
  if (exclusionEditor().AddToExclusionList(item)) currentModel().NotifyDictionaryChanged();
  removeItem(item);
}

// Kind 0 is tab-delimited text, 1 is HTML and 2 is a bitmap, as the menus pass them. For a bitmap,
// pending events are processed before the redraw.
void TTopWordsDlg::CopyTable(int kind) {
  if (!crosstabWindowHooks().copyGrid) return;
  if (kind == 2) QApplication::processEvents();
  // No highlight is copied.
  WordGrid->clearSelection();
  selectedItem = kNoDeviationItem;
  DisplayWordGrid();
  crosstabWindowHooks().copyGrid(WordGrid, kind);
}

void TTopWordsDlg::SaveClick() {
  if (crosstabWindowHooks().saveGrid)
    crosstabWindowHooks().saveGrid(
        WordGrid, tr("Deviation table for ") + crosstab_->CrossWith->currentText());
}

void TTopWordsDlg::PrintClick() {
  if (crosstabWindowHooks().printGrid)
    crosstabWindowHooks().printGrid(
        WordGrid, tr("Deviation Table for ") + crosstab_->CrossWith->currentText());
}

// The report title uses the current Show: count.
void TTopWordsDlg::Keep2Click() {
  if (crosstabWindowHooks().reportGrid)
    crosstabWindowHooks().reportGrid(WordGrid, tr("Top %1 words").arg(NbWords->value()));
}

// settings.flipped is the orientation that layout uses, and the destructor saves it.
void TTopWordsDlg::SwitchClick() {
  settings.flipped = !settings.flipped;
  DisplayWordGrid();
}

// This raises the maximum to the list limit until the next resetNbWordsMaximum.
void TTopWordsDlg::TopPanelDblClick() { NbWords->setMaximum(kDeviationListLimit); }

// A double-click on the panel and a press on an empty grid area are consumed. A press on the panel
// redraws the table and is passed on.
bool TTopWordsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (creating_) return QDialog::eventFilter(watched, event);
  if (watched == TopPanel && event->type() == QEvent::MouseButtonDblClick) {
    TopPanelDblClick();
    return true;
  }
  if (watched == TopPanel && event->type() == QEvent::MouseButtonPress) DisplayWordGrid();
  if (watched == WordGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* e = static_cast<QMouseEvent*>(event);
    if (!WordGrid->itemAt(e->position().toPoint())) {
      ClearItemSelection();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vx
