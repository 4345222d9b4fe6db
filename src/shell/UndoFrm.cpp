/*
 * Shows the dictionary change journal from undoService in a grid and lets the user undo one entry
 * or clear the list. The grid is rebuilt each time the dialog is shown and each time "View prior
 * changes" is toggled. A hidden fifth column holds each entry's address, which Undo passes to
 * PerformUndo. ShowUndoDialog sets the service's process filter for one modal run, then calls
 * Closed and clears the filter.
 */
#include "shell/UndoFrm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "dictionaries/Undo.h"
#include "services/Messages.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/FormRegistry.h"

namespace vx {
namespace {

constexpr int kAddressColumn = 4;
// A custom role storing the row's newDay flag on each of its cells, read by the delegate.
constexpr int kNewDayRole = Qt::UserRole + 1;

// A black line of two pixels above the first row of another day.
class DayLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Default painting happens first, then the line is drawn over the top edge, moved down 1 pixel
  // so the 2-pixel pen stays inside the row.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(kNewDayRole).toBool()) return;
    painter->save();
    painter->setPen(QPen(Qt::black, 2));
    painter->drawLine(option.rect.topLeft() + QPoint(0, 1), option.rect.topRight() + QPoint(0, 1));
    painter->restore();
  }
};

}  // namespace

TUndoDlg::TUndoDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("UndoDlg");
  setWindowTitle(tr("List of Dictionary Changes"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  UndoBtn = new QPushButton(tr("Undo"), this);
  UndoBtn->setObjectName("UndoBtn");
  ClearBtn = new QPushButton(tr("Clear"), this);
  ClearBtn->setObjectName("ClearBtn");
  isHistory = new QCheckBox(tr("View prior changes"), this);
  isHistory->setObjectName("isHistory");
  top->addWidget(UndoBtn);
  top->addWidget(ClearBtn);
  top->addWidget(isHistory);
  top->addStretch();
  layout->addLayout(top);
  // Five columns; the last holds the entry address and is hidden.
  UndoGrid = new QTableWidget(0, 5, this);
  UndoGrid->setObjectName("UndoGrid");
  UndoGrid->setHorizontalHeaderLabels(
      {tr("Date"), tr("Time"), tr("Process"), tr("Operation"), QString()});
  UndoGrid->setColumnHidden(kAddressColumn, true);
  UndoGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  UndoGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  UndoGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  UndoGrid->verticalHeader()->hide();
  UndoGrid->setItemDelegate(new DayLineDelegate(UndoGrid));
  layout->addWidget(UndoGrid);
  resize(640, 360);
  connect(UndoBtn, &QPushButton::clicked, this, &TUndoDlg::UndoBtnClick);
  connect(ClearBtn, &QPushButton::clicked, this, &TUndoDlg::ClearBtnClick);
  connect(isHistory, &QCheckBox::toggled, this, &TUndoDlg::LoadUndo);
}

TUndoDlg::~TUndoDlg() = default;

void TUndoDlg::showEvent(QShowEvent* event) {
  LoadUndo();
  QDialog::showEvent(event);
}

// The whole grid is refilled from the service. Every cell carries the newDay flag so the day line
// spans the row. The visible columns are capped at 600 pixels, and the first row is selected when
// there is one.
void TUndoDlg::LoadUndo() {
  const std::vector<UndoRow> rows = undoService().LoadUndo(isHistory->isChecked());
  UndoGrid->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < UndoGrid->rowCount(); ++r) {
    const UndoRow& row = rows[static_cast<size_t>(r)];
    const QStringList cells{row.date, row.time, row.process, row.operation,
                            QString::number(row.address)};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c < 2) item->setTextAlignment(Qt::AlignCenter);
      item->setData(kNewDayRole, row.newDay);
      UndoGrid->setItem(r, c, item);
    }
  }
  UndoGrid->resizeColumnsToContents();
  for (int c = 0; c < kAddressColumn; ++c)
    UndoGrid->setColumnWidth(c, std::min(UndoGrid->columnWidth(c), 600));
  if (UndoGrid->rowCount() > 0) UndoGrid->selectRow(0);
}

// Does nothing without a current row or address cell. The row is removed only when PerformUndo
// succeeds, and the dialog closes as accepted once the last row goes.
void TUndoDlg::UndoBtnClick() {
  const int row = UndoGrid->currentRow();
  QTableWidgetItem* address = row >= 0 ? UndoGrid->item(row, kAddressColumn) : nullptr;
  if (!address) return;
  if (!undoService().PerformUndo(address->text().toInt(), false)) return;
  UndoGrid->removeRow(row);
  if (UndoGrid->rowCount() == 0) accept();
}

// Asks first; the list cleared is the one the check box currently shows.
void TUndoDlg::ClearBtnClick() {
  if (!AskYesNo(tr("Are you sure you want to remove all log entries?"))) return;
  undoService().Clear(isHistory->isChecked());
  UndoGrid->setRowCount(0);
}

// A dialog from the form registry is used when there is one; otherwise a temporary one is owned
// here and destroyed on return.
void ShowUndoDialog(QWidget* parent, const QString& processFilter) {
  undoService().processFilter = processFilter;
  std::unique_ptr<TUndoDlg> own;
  TUndoDlg* dialog = FormAs<TUndoDlg>(QStringLiteral("UndoDlg"));
  if (!dialog) {
    own = std::make_unique<TUndoDlg>(parent);
    dialog = own.get();
  }
  dialogRunner()(*dialog);
  // Entries undone while the list was shown leave it now.
  undoService().Closed();
  undoService().processFilter.clear();
}

}  // namespace vx
