/*
 * Builds the Recode dialog and keeps its three lists in step with one RecodeRules object. Prepare
 * reads the variable's values and creates the rules. Every Add or Delete changes the rules and
 * then refillLists rebuilds all three lists from them, so the widgets are refilled rather than
 * edited. CheckButtons gates Add and OK after each change. OKBtnClick hands the rules to RunRecode
 * and turns its outcome into accepting, rejecting, or keeping the dialog open.
 */
#include "data/RecodeFrm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/ProjectPackage.h"
#include "data/TransformVarFrm.h"
#include "data/VariableTransform.h"
#include "services/Messages.h"

namespace vx {

TRecodeDlg::TRecodeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("RecodeDlg"));
  setWindowTitle(tr("Recode"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Existing values:"), this), 0, 0);
  grid->addWidget(new QLabel(tr("New value:"), this), 0, 1);
  grid->addWidget(new QLabel(tr("Rules:"), this), 0, 2);
  VList = new QListWidget(this);
  VList->setObjectName(QStringLiteral("VList"));
  // Extended selection lets a single Add create one rule for each of several selected values.
  VList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->addWidget(VList, 1, 0, 2, 1);
  VList2 = new QComboBox(this);
  VList2->setObjectName(QStringLiteral("VList2"));
  VList2->setEditable(true);
  VList2->setMaxVisibleItems(30);
  // Typed text is never added as an item. New values enter the choices only through the rules'
  // newValues when refillLists runs.
  VList2->setInsertPolicy(QComboBox::NoInsert);
  grid->addWidget(VList2, 1, 1);
  RecodeBtn = new QPushButton(tr("Add"), this);
  RecodeBtn->setObjectName(QStringLiteral("RecodeBtn"));
  grid->addWidget(RecodeBtn, 2, 1, Qt::AlignTop);
  RList = new QListWidget(this);
  RList->setObjectName(QStringLiteral("RList"));
  // The filter catches the Delete key on the rules list; eventFilter handles it.
  RList->installEventFilter(this);
  grid->addWidget(RList, 1, 2, 2, 1);
  layout->addLayout(grid, 1);
  isOverwrite = new QRadioButton(tr("Overwrite existing variable"), this);
  isOverwrite->setObjectName(QStringLiteral("isOverwrite"));
  layout->addWidget(isOverwrite);
  auto* row = new QHBoxLayout;
  isNew = new QRadioButton(tr("Store into a new variable named:"), this);
  isNew->setObjectName(QStringLiteral("isNew"));
  NewVarName = new QLineEdit(this);
  SetUpNewVariableName(NewVarName);
  row->addWidget(isNew);
  row->addWidget(NewVarName, 1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);

  connect(RecodeBtn, &QPushButton::clicked, this, &TRecodeDlg::RecodeBtnClick);
  connect(VList, &QListWidget::itemSelectionChanged, this, &TRecodeDlg::CheckButtons);
  connect(VList2, &QComboBox::editTextChanged, this, &TRecodeDlg::CheckButtons);
  connect(isOverwrite, &QRadioButton::toggled, this, &TRecodeDlg::CheckButtons);
  connect(isNew, &QRadioButton::toggled, this, &TRecodeDlg::CheckButtons);
  connect(NewVarName, &QLineEdit::textChanged, this, [this] {
    // Typing a name selects the new-variable option. Clearing the name does not switch back.
    if (!NewVarName->text().isEmpty()) isNew->setChecked(true);
    CheckButtons();
  });
  connect(OKBtn, &QPushButton::clicked, this, &TRecodeDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TRecodeDlg::~TRecodeDlg() = default;

bool TRecodeDlg::Prepare(const QString& variable) {
  // Prepare can run again on the same dialog. It clears the name, and replacing rules_ drops the
  // rules made before.
  NewVarName->clear();
  setWindowTitle(QStringLiteral("Recode ") + variable);
  try {
    source_ = LoadRecodeSource(variable);
  } catch (const std::exception& e) {
    // When the values cannot be read, rules_ keeps its earlier state. It is still null on a first
    // call, so CheckButtons keeps both buttons disabled.
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  rules_ = std::make_unique<RecodeRules>(source_.values);
  // Overwriting needs the right to modify existing variables; without it the dialog starts on
  // a new variable.
  const bool mayModify = UserHasRight(15);
  isOverwrite->setEnabled(mayModify);
  (mayModify ? isOverwrite : isNew)->setChecked(true);
  refillLists();
  VList2->setEditText(QString());
  CheckButtons();
  return true;
}

int TRecodeDlg::Execute(const QString& variable) {
  if (!Prepare(variable)) return QDialog::Rejected;
  return exec();
}

void TRecodeDlg::refillLists() {
  VList->clear();
  VList->addItems(rules_->remaining);
  if (rules_->missingListed()) VList->addItem(kMissingEntry);
  // The typed text is saved across the clear because clearing the combo box also empties its edit
  // text.
  const QString typed = VList2->currentText();
  VList2->clear();
  VList2->addItems(rules_->newValueChoices());
  VList2->setEditText(typed);
  RList->clear();
  for (const RecodeRule& r : rules_->rules) RList->addItem(RecodeRules::ruleLine(r));
}

void TRecodeDlg::RecodeBtnClick() {
  // The check matters because the method is public and can be called directly while the button is
  // disabled.
  if (!RecodeBtn->isEnabled()) return;
  QStringList selected;
  // The selected values are collected in list order, not in the order they were clicked.
  for (int i = 0; i < VList->count(); ++i)
    if (VList->item(i)->isSelected()) selected << VList->item(i)->text();
  rules_->add(selected, VList2->currentText());
  refillLists();
  // Clearing the new value after an Add also disables Add until another value is typed.
  VList2->setEditText(QString());
  VList->setFocus();
  CheckButtons();
}

void TRecodeDlg::DeleteSelectedRule() {
  // currentRow is -1 when no row is current, and removeRule ignores that row.
  rules_->removeRule(RList->currentRow());
  refillLists();
  CheckButtons();
}

bool TRecodeDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RList && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only a plain Delete removes a rule. With Shift, Ctrl or Alt held, the key goes on to the
    // list.
    if (key->key() == Qt::Key_Delete &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      DeleteSelectedRule();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TRecodeDlg::CheckButtons() {
  // Until Prepare succeeds there are no rules, so Add and OK both stay off.
  if (!rules_) {
    RecodeBtn->setEnabled(false);
    OKBtn->setEnabled(false);
    return;
  }
  RecodeBtn->setEnabled(!VList->selectedItems().isEmpty() &&
                        !VList2->currentText().trimmed().isEmpty());
  // OK needs a target, at least one rule, and Add disabled. A selection with a typed value must
  // therefore be added or cleared before the recode can run.
  OKBtn->setEnabled((isOverwrite->isChecked() || !NewVarName->text().isEmpty()) &&
                    !rules_->rules.empty() && !RecodeBtn->isEnabled());
}

void TRecodeDlg::OKBtnClick() {
  RecodeRequest request;
  request.source = source_.name;
  request.overwrite = isOverwrite->isChecked();
  request.newName = NewVarName->text();
  request.rules = rules_.get();
  // The dialog is disabled while the pass runs, so a second click cannot start another recode.
  setEnabled(false);
  RecodeOutcome outcome = RecodeOutcome::Refused;
  try {
    outcome = RunRecode(source_, request);
  } catch (const TransformStopped&) {
    // A stopped transform counts as done, and the dialog closes with accept.
    outcome = RecodeOutcome::Done;
  } catch (const std::exception& e) {
    setEnabled(true);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    // Any other exception shows its text and then closes the dialog with reject.
    reject();
    return;
  }
  setEnabled(true);
  if (outcome == RecodeOutcome::Done) accept();
  // Refused matches neither test, so the dialog stays open for the user to change the rules or the
  // name.
  if (outcome == RecodeOutcome::CloseDialog) reject();
}

}  // namespace vx
