/*
 * Shows the rows of a duplicate search for review and lets the user spare whole groups from
 * deletion. Fill keeps a pointer to the caller's DuplicateSearch and lays out one row per primary
 * or duplicate case. Keep changes that same search through KeepDuplicateGroup and drops the
 * group's rows, so the caller reads the changed search after OK. Save and Print hand the grid to
 * the program's table output hooks.
 */
#include "data/DuplicateListFrm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/DataDlgFrm.h"

namespace vx {

TDuplicateListDlg::TDuplicateListDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DuplicateListDlg"));
  setWindowTitle(tr("List of duplicate cases"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  DupGrid = new QTableWidget(this);
  DupGrid->setObjectName(QStringLiteral("DupGrid"));
  DupGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DupGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(DupGrid, 1);
  auto* row = new QHBoxLayout;
  KeepBtn = new QPushButton(tr("Keep"), this);
  KeepBtn->setObjectName(QStringLiteral("BitBtn3"));
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("BitBtn1"));
  CancelBtn = new QPushButton(tr(" Cancel "), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  SaveBtn = new QPushButton(tr("Save"), this);
  SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
  SaveBtn->setToolTip(tr("Save table to disk"));
  PrintBtn = new QPushButton(tr("Print"), this);
  PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
  row->addWidget(KeepBtn);
  row->addWidget(SaveBtn);
  row->addWidget(PrintBtn);
  row->addStretch(1);
  row->addWidget(OkBtn);
  row->addWidget(CancelBtn);
  layout->addLayout(row);
  connect(KeepBtn, &QPushButton::clicked, this, &TDuplicateListDlg::BitBtn3Click);
  connect(SaveBtn, &QPushButton::clicked, this, [this] {
    if (dataGridOutput().saveGrid) dataGridOutput().saveGrid(tr("Duplicate cases"), DupGrid);
  });
  connect(PrintBtn, &QPushButton::clicked, this, [this] {
    if (dataGridOutput().printGrid) dataGridOutput().printGrid(tr("Duplicate cases"), DupGrid);
  });
  // Without the program's table output the two buttons would do nothing.
  SaveBtn->setVisible(bool(dataGridOutput().saveGrid));
  PrintBtn->setVisible(bool(dataGridOutput().printGrid));
  // OK accepts with the search as Keep left it; the caller decides on the deletion.
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TDuplicateListDlg::Fill(DuplicateSearch& search) {
  // The search must outlive the dialog's use, since Keep changes it through this pointer.
  search_ = &search;
  const std::vector<DuplicateRow> rows = DuplicateReviewRows(search);
  DupGrid->clear();
  // The case number, one column per variable and a trailing group column: with 3 variables there
  // are 5 columns, and column 4 holds the group.
  DupGrid->setColumnCount(int(search.variables.size()) + 2);
  DupGrid->setHorizontalHeaderLabels(QStringList{tr("CASE NO.")} + search.variables +
                                     QStringList{QString()});
  DupGrid->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    auto* number = new QTableWidgetItem(QString::number(rows[size_t(r)].record));
    number->setTextAlignment(Qt::AlignCenter);
    DupGrid->setItem(r, 0, number);
    for (int c = 0; c < rows[size_t(r)].texts.size(); ++c)
      DupGrid->setItem(r, c + 1, new QTableWidgetItem(rows[size_t(r)].texts[c]));
    DupGrid->setItem(r, DupGrid->columnCount() - 1,
                     new QTableWidgetItem(QString::number(rows[size_t(r)].group)));
  }
  // The group column only keeps the groups together.
  DupGrid->setColumnHidden(DupGrid->columnCount() - 1, true);
  DupGrid->resizeColumnsToContents();
}

void TDuplicateListDlg::BitBtn3Click() {
  const int row = DupGrid->currentRow();
  // Does nothing before Fill or while no row is current.
  if (!search_ || row < 0) return;
  const int groupColumn = DupGrid->columnCount() - 1;
  const QString group = DupGrid->item(row, groupColumn)->text();
  // Column 0 holds the record number written by Fill, read back as an integer.
  KeepDuplicateGroup(*search_, DupGrid->item(row, 0)->text().toInt());
  // Every row whose hidden group number matches is removed, scanning from the bottom so removals
  // do not shift rows not yet visited.
  for (int r = DupGrid->rowCount() - 1; r >= 0; --r)
    if (DupGrid->item(r, groupColumn)->text() == group) DupGrid->removeRow(r);
}

}  // namespace vx
