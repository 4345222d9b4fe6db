/*
 * Two dialogs over list widgets. TSelectValuesDlg shows the values already in VList as check
 * boxes. The values text passed in decides the initial checks, and the dialog returns the checked
 * items joined again. TSelectVar moves items between "New variables" and "Variables to add" with
 * one button whose caption, ">" or "<", records which list was clicked last. Its OK accepts only
 * when something is to be added.
 */
#include "data/SelectValuesFrm.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/DataWindow.h"

namespace vx {

TSelectValuesDlg::TSelectValuesDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelectValuesDlg"));
  setWindowTitle(tr("Select values"));
  auto* layout = new QVBoxLayout(this);
  VList = new QListWidget(this);
  VList->setObjectName(QStringLiteral("VList"));
  layout->addWidget(VList, 1);
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  layout->addWidget(OkBtn);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// VList must already hold its items. A dialog that is not accepted returns the values passed in,
// unchanged.
QString TSelectValuesDlg::GetValues(const QString& values) {
  QStringList items;
  for (int i = 0; i < VList->count(); ++i) items << VList->item(i)->text();
  const std::vector<bool> checked = CheckedValueItems(items, values);
  for (int i = 0; i < VList->count(); ++i) {
    // The checkable flag is added on each call, so items that were inserted plain still show check
    // boxes.
    VList->item(i)->setFlags(VList->item(i)->flags() | Qt::ItemIsUserCheckable);
    VList->item(i)->setCheckState(checked[size_t(i)] ? Qt::Checked : Qt::Unchecked);
  }
  if (exec() != QDialog::Accepted) return values;
  std::vector<bool> now;
  for (int i = 0; i < VList->count(); ++i)
    now.push_back(VList->item(i)->checkState() == Qt::Checked);
  return JoinCheckedValues(items, now);
}

TSelectVar::TSelectVar(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelectVar"));
  setWindowTitle(tr("Select variables"));
  auto* grid = new QGridLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  // Only the source list is kept sorted. The target list shows items in the order they were added.
  ListBox1->setSortingEnabled(true);
  VarToAdd = new QListWidget(this);
  VarToAdd->setObjectName(QStringLiteral("VarToAdd"));
  for (QListWidget* list : {ListBox1, VarToAdd})
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  IncludeBtn = new QPushButton(QStringLiteral(">"), this);
  IncludeBtn->setObjectName(QStringLiteral("IncludeBtn"));
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  grid->addWidget(new QLabel(tr("&New variables:"), this), 0, 0);
  grid->addWidget(new QLabel(tr("&Variables to add:"), this), 0, 2);
  grid->addWidget(ListBox1, 1, 0);
  grid->addWidget(IncludeBtn, 1, 1);
  grid->addWidget(VarToAdd, 1, 2);
  grid->addWidget(OKBtn, 2, 1);
  grid->addWidget(CancelBtn, 2, 2);
  // Clicking a list makes it the source of the next move. Only the current item of the other list
  // is deselected.
  connect(ListBox1, &QListWidget::itemClicked, this, [this] {
    if (QListWidgetItem* item = VarToAdd->currentItem()) item->setSelected(false);
    IncludeBtn->setText(QStringLiteral(">"));
  });
  connect(VarToAdd, &QListWidget::itemClicked, this, [this] {
    if (QListWidgetItem* item = ListBox1->currentItem()) item->setSelected(false);
    IncludeBtn->setText(QStringLiteral("<"));
  });
  connect(IncludeBtn, &QPushButton::clicked, this, &TSelectVar::IncludeBtnClick);
  connect(OKBtn, &QPushButton::clicked, this, &TSelectVar::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The caption starts as ">", so before any click the move goes from ListBox1 to VarToAdd.
void TSelectVar::IncludeBtnClick() {
  const bool toAdd = IncludeBtn->text() == QLatin1String(">");
  QListWidget* from = toAdd ? ListBox1 : VarToAdd;
  QListWidget* to = toAdd ? VarToAdd : ListBox1;
  // takeItem removes the row, so the index moves on only past items that are not selected.
  for (int i = 0; i < from->count();) {
    if (from->item(i)->isSelected())
      to->addItem(from->takeItem(i)->text());
    else
      ++i;
  }
}

void TSelectVar::OKBtnClick() {
  // With nothing to add, the dialog only beeps and stays open.
  if (VarToAdd->count() == 0) {
    QApplication::beep();
    return;
  }
  accept();
}

}  // namespace vx
