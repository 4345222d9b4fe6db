/*
 * Lets the user pick variables of the case table for deletion in a two-list dialog. Execute fills
 * SrcList with every field name except R3C_N0 and runs the dialog modally. After OK it asks once
 * and passes the names left in DstList to DeleteVariables. The arrow buttons and double clicks
 * move the selected names through MoveSelected. SetButtons, tied to both lists' selection changes,
 * enables each arrow only while its source list has a selection, and OKBtnClick keeps the dialog
 * open while any chosen name is used by the case filter.
 */
#include "data/DelVarFrm.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "data/CaseFilter.h"
#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "services/Messages.h"

namespace vx {

TDelVarDlg::TDelVarDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DelVarDlg"));
  setWindowTitle(tr("Delete variables"));
  auto* grid = new QGridLayout(this);
  SrcList = new QListWidget(this);
  SrcList->setObjectName(QStringLiteral("SrcList"));
  DstList = new QListWidget(this);
  DstList->setObjectName(QStringLiteral("DstList"));
  for (QListWidget* list : {SrcList, DstList})
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  IncludeBtn = new QPushButton(QStringLiteral(">"), this);
  IncludeBtn->setObjectName(QStringLiteral("IncludeBtn"));
  ExcludeBtn = new QPushButton(QStringLiteral("<"), this);
  ExcludeBtn->setObjectName(QStringLiteral("ExcludeBtn"));
  // Starts disabled because DstList starts empty; SetButtons takes over at the first selection
  // change.
  ExcludeBtn->setEnabled(false);
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  grid->addWidget(new QLabel(tr("Existing variables:"), this), 0, 0);
  grid->addWidget(new QLabel(tr("Variables to delete:"), this), 0, 2);
  grid->addWidget(SrcList, 1, 0, 3, 1);
  grid->addWidget(IncludeBtn, 1, 1);
  grid->addWidget(ExcludeBtn, 2, 1);
  grid->addWidget(DstList, 1, 2, 3, 1);
  grid->addWidget(OKBtn, 4, 1);
  grid->addWidget(CancelBtn, 4, 2);
  connect(IncludeBtn, &QPushButton::clicked, this, &TDelVarDlg::IncludeBtnClick);
  connect(ExcludeBtn, &QPushButton::clicked, this, &TDelVarDlg::ExcludeBtnClick);
  connect(SrcList, &QListWidget::itemDoubleClicked, this, &TDelVarDlg::IncludeBtnClick);
  connect(DstList, &QListWidget::itemDoubleClicked, this, &TDelVarDlg::ExcludeBtnClick);
  connect(SrcList, &QListWidget::itemSelectionChanged, this, &TDelVarDlg::SetButtons);
  connect(DstList, &QListWidget::itemSelectionChanged, this, &TDelVarDlg::SetButtons);
  connect(OKBtn, &QPushButton::clicked, this, &TDelVarDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TDelVarDlg::MoveSelected(QListWidget* from, QListWidget* to) {
  int first = -1;
  for (int i = 0; i < from->count(); ++i)
    if (from->item(i)->isSelected()) {
      first = i;
      break;
    }
  // Walks backwards so takeItem does not shift the rows still to be visited; the names therefore
  // land in `to` in reverse order.
  for (int i = from->count() - 1; i >= 0; --i)
    if (from->item(i)->isSelected()) to->addItem(from->takeItem(i));
  to->clearSelection();
  // SetItem: the list moved from keeps a selection where the first moved name was.
  from->setFocus();
  from->clearSelection();
  if (from->count() > 0) {
    // Keeps the selection near where the moved names began: from 5 names with rows 3 and 4 moved,
    // first is 3 and 3 names remain, so row 2 is selected. first is -1 when nothing was selected,
    // and max turns that into row 0.
    const int at = std::min(std::max(first, 0), from->count() - 1);
    from->item(at)->setSelected(true);
    from->setCurrentRow(at);
  }
  SetButtons();
}

void TDelVarDlg::IncludeBtnClick() { MoveSelected(SrcList, DstList); }
void TDelVarDlg::ExcludeBtnClick() { MoveSelected(DstList, SrcList); }

void TDelVarDlg::SetButtons() {
  IncludeBtn->setEnabled(!SrcList->selectedItems().isEmpty());
  ExcludeBtn->setEnabled(!DstList->selectedItems().isEmpty());
}

void TDelVarDlg::OKBtnClick() {
  for (int i = 0; i < DstList->count(); ++i)
    if (VariableInFilter(DstList->item(i)->text())) {
      ShowMessageText(QStringLiteral("Cannot delete a variable used for filtering"));
      return;
    }
  accept();
}

void TDelVarDlg::Execute() {
  QStringList names;
  DM().GetFieldNames(names);
  SrcList->clear();
  for (const QString& name : names)
    if (name != QLatin1String("R3C_N0")) SrcList->addItem(name);
  // The result is used only after the check below, so an empty source list stops the run with a
  // message whether OK or Cancel was pressed.
  const bool ok = exec() == QDialog::Accepted;
  if (SrcList->count() == 0) {
    ShowMessageText(QStringLiteral("Cannot delete all variables!"));
    return;
  }
  if (!ok || DstList->count() == 0) return;
  QStringList chosen;
  for (int i = 0; i < DstList->count(); ++i) chosen << DstList->item(i)->text();
  if (!AskYesNo(QStringLiteral("Are you sure you want to delete %1 variables?").arg(chosen.size())))
    return;
  DeleteVariables(chosen);
}

}  // namespace vx
