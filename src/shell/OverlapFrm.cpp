/*
 * Provides the two dialogs of the overlap check and installs them into the overlap hooks. The
 * warning dialog records one of three choices and closes accepted only for enabling overlaps. The
 * list dialog works on its own copy of the overlap rows: each deletion removes the tree entries
 * through DeleteOverlapRows, redraws the table and reloads the main tree. WireOverlapWindows runs
 * both dialogs modally through dialogRunner, and the review hook copies the remaining rows back to
 * the caller.
 */
#include "shell/OverlapFrm.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

#include "dictionaries/CategorizationModel.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainPages.h"
#include "shell/Verbole2.h"

namespace vx {

TOverlapwarning::TOverlapwarning(const QString& message, QWidget* parent) : QDialog(parent) {
  setObjectName("Overlapwarning");
  setWindowTitle(tr("Overlaps detected"));
  auto* layout = new QVBoxLayout(this);
  MessageStr = new QLabel(message, this);
  MessageStr->setObjectName("MessageStr");
  layout->addWidget(MessageStr);
  auto* buttons = new QHBoxLayout;
  CancelBtn = new QPushButton(tr("Cancel analysis"), this);
  CancelBtn->setObjectName("CancelBtn");
  ReviewBtn = new QPushButton(tr("Cancel and review duplicates"), this);
  ReviewBtn->setObjectName("ReviewBtn");
  EnableBtn = new QPushButton(tr("Enable overlaps and run analysis"), this);
  EnableBtn->setObjectName("EnableBtn");
  for (QPushButton* b : {CancelBtn, ReviewBtn, EnableBtn}) buttons->addWidget(b);
  layout->addLayout(buttons);
  // The choice is stored before done(), so choice() is valid after the dialog returns; closing the
  // window another way keeps the default CancelAnalysis.
  const auto answer = [this](OverlapChoice c) {
    choice_ = c;
    done(c == OverlapChoice::EnableOverlaps ? Accepted : Rejected);
  };
  connect(CancelBtn, &QPushButton::clicked, this,
          [answer] { answer(OverlapChoice::CancelAnalysis); });
  connect(ReviewBtn, &QPushButton::clicked, this, [answer] { answer(OverlapChoice::Review); });
  connect(EnableBtn, &QPushButton::clicked, this,
          [answer] { answer(OverlapChoice::EnableOverlaps); });
}

TOverlapDlg::TOverlapDlg(std::vector<OverlapRow> rows, QWidget* parent)
    : QDialog(parent), rows_(std::move(rows)) {
  setObjectName("OverlapDlg");
  setWindowTitle(tr("List of Overlaps"));
  setSizeGripEnabled(true);
  resize(480, 420);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  Image1 = new QToolButton(this);
  Image1->setObjectName("Image1");
  Image1->setText(tr("Table"));
  Image1->setPopupMode(QToolButton::InstantPopup);
  PopupMenu1 = new QMenu(Image1);
  PopupMenu1->setObjectName("PopupMenu1");
  Image1->setMenu(PopupMenu1);
  top->addWidget(Image1);
  top->addStretch();
  layout->addLayout(top);
  model_ = new QStandardItemModel(0, 2, this);
  model_->setHorizontalHeaderLabels({tr("ITEM"), tr("CATEGORY")});
  Grid1 = new QTableView(this);
  Grid1->setObjectName("Grid1");
  Grid1->setModel(model_);
  Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid1->horizontalHeader()->setStretchLastSection(true);
  Grid1->verticalHeader()->hide();
  layout->addWidget(Grid1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  DeleteBtn = new QPushButton(tr("Delete"), this);
  DeleteBtn->setObjectName("DeleteBtn");
  CloseBtn = new QPushButton(tr("Close"), this);
  CloseBtn->setObjectName("CloseBtn");
  bottom->addWidget(DeleteBtn);
  bottom->addWidget(CloseBtn);
  layout->addLayout(bottom);

  QAction* copy = PopupMenu1->addAction(tr("Copy Table"));
  copy->setObjectName("CopyTable1");
  QAction* print = PopupMenu1->addAction(tr("Print..."));
  print->setObjectName("Print1");
  QAction* save = PopupMenu1->addAction(tr("Save..."));
  save->setObjectName("Save1");
  QAction* duplicates = PopupMenu1->addAction(tr("Select duplicates"));
  duplicates->setObjectName("Selectduplicates1");
  connect(copy, &QAction::triggered, this, [this] { CopyGridAsText(Grid1); });
  connect(print, &QAction::triggered, this,
          [this] { PrintGridWithTitle(tr("Overlap list"), Grid1); });
  connect(save, &QAction::triggered, this,
          [this] { SaveGridToDisk(tr("Save overlaps table"), Grid1); });
  connect(duplicates, &QAction::triggered, this, &TOverlapDlg::SelectDuplicates);
  connect(DeleteBtn, &QPushButton::clicked, this, &TOverlapDlg::DeleteBtnClick);
  connect(Grid1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { DeleteBtn->setEnabled(Grid1->selectionModel()->hasSelection()); });
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
  fill();
}

void TOverlapDlg::fill() {
  // The bands are recomputed on each fill, because a deletion shifts them; rows in band 1 get the
  // palette's alternate background, and the others stay plain.
  ComputeOverlapBands(rows_);
  model_->setRowCount(0);
  const QBrush band = palette().brush(QPalette::AlternateBase);
  for (const OverlapRow& r : rows_) {
    QList<QStandardItem*> cells{new QStandardItem(r.item), new QStandardItem(r.category)};
    if (r.band == 1)
      for (QStandardItem* c : cells) c->setBackground(band);
    model_->appendRow(cells);
  }
  // Emptying the model drops the selection, so Delete starts disabled again.
  DeleteBtn->setEnabled(false);
}

// Gives each selected row once, in ascending order, for DeleteOverlapRows.
std::vector<int> TOverlapDlg::selectedRows() const {
  std::vector<int> out;
  for (const QModelIndex& i : Grid1->selectionModel()->selectedRows()) out.push_back(i.row());
  std::sort(out.begin(), out.end());
  return out;
}

void TOverlapDlg::SelectDuplicates() {
  QItemSelectionModel* s = Grid1->selectionModel();
  s->clearSelection();
  // The indices of rows_ equal the table rows, because fill appends the rows in the same order.
  for (int row : SelectDuplicateRows(rows_))
    s->select(model_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TOverlapDlg::DeleteBtnClick() {
  const std::vector<int> selected = selectedRows();
  if (selected.empty()) return;
  // The selection is cleared before the rows it refers to are removed.
  Grid1->clearSelection();
  DeleteOverlapRows(currentModel(), rows_, selected);
  fill();
  // The main tree is reloaded so that deleted entries disappear there too; this is skipped when
  // there is no main window or its ListBox is not a category tree view.
  if (TForm1* main = Form1())
    if (auto* tree = qobject_cast<TCategoryTreeView*>(main->ListBox)) tree->reload();
}

void WireOverlapWindows() {
  OverlapHooks& h = overlapHooks();
  // The integer argument is ignored; only the message is shown.
  h.warning = [](int, const QString& message) {
    TOverlapwarning dialog(message, Form1());
    dialogRunner()(dialog);
    return dialog.choice();
  };
  h.review = [](std::vector<OverlapRow>& rows) {
    TOverlapDlg dialog(rows, Form1());
    dialogRunner()(dialog);
    // The caller's vector is replaced with the remaining rows only after the dialog closes.
    rows = dialog.rows();
  };
  h.showFrequencyPage = [] {
    if (TForm1* main = Form1()) main->setActivePage(PageFrequency);
  };
}

}  // namespace vx
