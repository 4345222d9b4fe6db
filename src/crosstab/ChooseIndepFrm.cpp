/*
 * Lets the user choose which project variables serve as independent variables and writes the
 * choice to the program state. The constructor builds the list and fills it through FormActivate.
 * FormActivate checks the variables already chosen and keeps that set in opening_. Each check
 * change refreshes checked_ through IndepListBoxClickCheck. OkBtnClick stores the checked names in
 * list order, calls reset, calls rerun when a variable not checked at opening is now checked, and
 * closes the dialog.
 */
#include "crosstab/ChooseIndepFrm.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/ProgramState.h"

namespace vx {

QStringList UsableIndependentVariables() {
  QStringList names;
  for (const auto& v : variableList()) {
    // R3C_N0 is left out in any letter case.
    if (v->Name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
    if (v->FieldType == ftBlob || v->FieldType == ftMemo || v->FieldType == ftGraphic ||
        v->FieldType == ftBytes || v->FieldType == ftVarBytes)
      continue;
    names << v->Name;
  }
  return names;
}

TChooseIndepDlg::TChooseIndepDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChooseIndepDlg"));
  setWindowTitle(tr("Independent variables"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  IndepListBox = new QListWidget(this);
  IndepListBox->setObjectName(QStringLiteral("IndepListBox"));
  layout->addWidget(IndepListBox, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(IndepListBox, &QListWidget::itemChanged, this, [this] { IndepListBoxClickCheck(); });
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  FormActivate();
}

void TChooseIndepDlg::showEvent(QShowEvent* event) { QDialog::showEvent(event); }

void TChooseIndepDlg::FormActivate() {
  const QStringList& chosen = programState().ChosenIndependentVariables;
  // Signals are blocked while the list is refilled, so adding and checking items does not run
  // IndepListBoxClickCheck once per item; it runs once after the loop.
  const QSignalBlocker block(IndepListBox);
  IndepListBox->clear();
  for (const QString& name : UsableIndependentVariables()) {
    auto* item = new QListWidgetItem(name, IndepListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A stored choice matches its variable regardless of letter case.
    item->setCheckState(chosen.contains(name, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
  }
  IndepListBoxClickCheck();
  // opening_ is the sorted set checked when the list was filled; OK compares against it to find
  // newly checked variables.
  opening_ = checked_;
}

void TChooseIndepDlg::IndepListBoxClickCheck() {
  checked_.clear();
  for (int i = 0; i < IndepListBox->count(); ++i)
    if (IndepListBox->item(i)->checkState() == Qt::Checked)
      checked_ << IndepListBox->item(i)->text();
  checked_.sort(Qt::CaseInsensitive);
}

void TChooseIndepDlg::OkBtnClick() {
  IndepListBoxClickCheck();
  // The list keeps the variables' order in the project, not the sorted order.
  QStringList chosen;
  bool newVariable = false;
  // Walking the items instead of checked_ keeps the project order.
  for (int i = 0; i < IndepListBox->count(); ++i) {
    const QListWidgetItem* item = IndepListBox->item(i);
    if (item->checkState() != Qt::Checked) continue;
    chosen << item->text();
    if (!opening_.contains(item->text())) newVariable = true;
  }
  programState().ChosenIndependentVariables = chosen;
  checked_.clear();
  // reset runs before rerun, so the lists are rebuilt from the new choice before processing starts
  // again. Either callback may be unset.
  if (reset) reset();
  // A new variable has no value list until the documents are processed again.
  if (newVariable && rerun) rerun();
  accept();
}

}  // namespace vx
