/*
 * Lets the user choose a target variable and one of its values, storing the choice in the shared
 * targetState(). ExecuteForCrosstab fixes the variable and takes the values from the caller.
 * ExecuteForKwic allows any variable and lists the distinct texts of its column in the grid, which
 * is held only while the dialog runs. Picking in a combo box runs VariableChange, which refills
 * the values and calls ValueChange, which sets the base rate. OK writes the choice and Cancel
 * clears it, each according to the mode; TargetDlg hands out one shared instance.
 */
#include "kwic/TargetFrm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

#include "data/Variables.h"
#include "kwic/KwicTable.h"
#include "kwic/TargetValue.h"

namespace vx {

TTargetDlg::TTargetDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TargetDlg"));
  setWindowTitle(tr("Target value"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(tr("Select the target variable and value:"), this);
  auto* form = new QFormLayout(group);
  VariableBox = new QComboBox(group);
  VariableBox->setObjectName(QStringLiteral("VariableBox"));
  ValueBox = new QComboBox(group);
  ValueBox->setObjectName(QStringLiteral("ValueBox"));
  form->addRow(tr("Variable:"), VariableBox);
  form->addRow(tr("Value:"), ValueBox);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  // activated fires only on user picks, not on setCurrentIndex, which is why the Execute methods
  // call VariableChange and ValueChange themselves.
  connect(VariableBox, &QComboBox::activated, this, [this] { VariableChange(); });
  connect(ValueBox, &QComboBox::activated, this, [this] { ValueChange(); });
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

int TTargetDlg::ExecuteForCrosstab(const QString& variable, const QStringList& values) {
  TargetState& t = targetState();
  t.TargetFromCrosstab = true;
  VariableBox->clear();
  for (const auto& item : variableList()) VariableBox->addItem(item->Name);
  // A name not in the list leaves no selection; the box is disabled, so the crossed variable
  // cannot be changed.
  VariableBox->setCurrentIndex(VariableBox->findText(variable));
  VariableBox->setEnabled(false);
  ValueBox->clear();
  ValueBox->addItems(values);
  // Preselects the last chosen label, and ValueChange then works out its base rate.
  ValueBox->setCurrentIndex(ValueBox->findText(t.TargetValueLabel));
  ValueChange();
  // After Cancel, reject() has already set TargetValueIndex to -1 through ClearCrosstabTarget.
  if (exec() != QDialog::Accepted) return -1;
  return t.TargetValueIndex;
}

bool TTargetDlg::ExecuteForKwic(const KwicTable& grid) {
  TargetState& t = targetState();
  t.TargetFromCrosstab = false;
  // The grid is held only for the length of exec(); afterwards it is nulled, so a later
  // VariableChange does nothing.
  grid_ = &grid;
  const QString kept = VariableBox->currentText();
  VariableBox->clear();
  for (const auto& item : variableList()) VariableBox->addItem(item->Name);
  VariableBox->setEnabled(true);
  // Restores the variable shown last time; when it is gone from the list, the index is -1 and the
  // value list is left unchanged.
  VariableBox->setCurrentIndex(VariableBox->findText(kept));
  if (VariableBox->currentIndex() >= 0) VariableChange();
  const bool ok = exec() == QDialog::Accepted;
  grid_ = nullptr;
  return ok;
}

void TTargetDlg::GetTargetPosition(const KwicTable& grid) {
  TargetState& t = targetState();
  t.TargetColumn = 0;
  // Scans from column 3, and the last matching heading wins.
  for (int c = 3; c < grid.columnCount(); ++c)
    if (grid.heading(c) == t.TargetVariable) t.TargetColumn = c;
  if (t.TargetColumn == 0) t.TargetVariable.clear();
}

void TTargetDlg::VariableChange() {
  TargetState& t = targetState();
  // Without a grid, which is the crosstab case or any time outside ExecuteForKwic, the value list
  // is left alone.
  if (!grid_) return;
  t.TargetVariable = VariableBox->currentText();
  GetTargetPosition(*grid_);
  QStringList values;
  for (int r = 0; r < int(grid_->rows.size()); ++r) {
    const QString cell = grid_->cell(r, t.TargetColumn);
    // Duplicates are dropped before sorting, so each cell text appears once.
    if (!values.contains(cell)) values << cell;
  }
  values.sort();
  // Set again because GetTargetPosition clears TargetVariable when no column matches.
  t.TargetVariable = VariableBox->currentText();
  const QString previous = ValueBox->currentText();
  ValueBox->clear();
  ValueBox->addItems(values);
  // Keeps the previous value selected when the new list still contains it.
  ValueBox->setCurrentIndex(ValueBox->findText(previous));
  if (ValueBox->currentIndex() >= 0) ValueChange();
}

void TTargetDlg::ValueChange() {
  TargetState& t = targetState();
  t.TargetVariable = VariableBox->currentText();
  t.TargetValue = ValueBox->currentText();
  // Worked out at every choice, so that no earlier value's rate stays behind.
  t.TargetBaseRate = ValueBox->currentIndex() >= 0
                         ? TargetBaseRateOf(t.TargetVariable, t.TargetValue)
                         : std::numeric_limits<double>::quiet_NaN();
}

void TTargetDlg::OkBtnClick() {
  TargetState& t = targetState();
  // Without a value, OK does nothing and the dialog stays open.
  if (ValueBox->currentIndex() < 0) return;  // OK needs a value
  if (t.TargetFromCrosstab) {
    // Stored 1-based, so the first crosstab value is 1.
    t.TargetValueIndex = ValueBox->currentIndex() + 1;
    t.TargetValueLabel = ValueBox->currentText();
  } else {
    t.TargetVariable = VariableBox->currentText();
    t.TargetValue = ValueBox->currentText();
  }
  accept();
}

// Cancel in crosstab mode clears only the index and label; in grid mode it clears the variable,
// value and column.
void TTargetDlg::reject() {
  TargetState& t = targetState();
  if (t.TargetFromCrosstab) {
    ClearCrosstabTarget();
  } else {
    t.TargetValue.clear();
    t.TargetVariable.clear();
    t.TargetColumn = 0;
  }
  QDialog::reject();
}

TTargetDlg* TargetDlg(QWidget* parent) {
  // QPointer becomes null if the dialog is deleted, so it is then rebuilt; `parent` counts only
  // when the dialog is created.
  static QPointer<TTargetDlg> dialog;
  if (!dialog) dialog = new TTargetDlg(parent);
  return dialog;
}

}  // namespace vx
