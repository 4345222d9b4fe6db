/*
 * Builds the two dialogs that choose how another file is appended: TJoinAdd for cases (all of
 * them, or only those with new key values) and TJoinMatch for variables (key variables, plus which
 * of the other file's variables to add). Both start from a copied choice struct and move items
 * between a common list and a key list with one arrow button, whose text ">" or "<" is the
 * direction. Each hands back an edited copy through result(). InstallDataExchangeCommands
 * registers both dialogs as the append choosers and fills only the empty command slots of the
 * project window.
 */
#include "data/JoinAddFrm.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/DataDlgFrm.h"
#include "data/DataExport.h"
#include "data/SelectValuesFrm.h"

namespace vx {

TJoinAdd::TJoinAdd(const CaseAppendChoice& choice, QWidget* parent)
    : QDialog(parent), choice_(choice) {
  setObjectName(QStringLiteral("JoinAdd"));
  setWindowTitle(tr("Table"));
  auto* layout = new QVBoxLayout(this);
  isAllCases = new QRadioButton(tr("Append all cases"), this);
  isAllCases->setObjectName(QStringLiteral("isAllCases"));
  isNewCases = new QRadioButton(tr("Append new cases only"), this);
  isNewCases->setObjectName(QStringLiteral("isNewCases"));
  // This runs before the toggled connections exist, so it fires no slot; the RefreshButtons call
  // at the end of the constructor sets the starting state instead.
  isAllCases->setChecked(true);
  layout->addWidget(isAllCases);
  layout->addWidget(isNewCases);
  KeyGroup = new QGroupBox(tr("Key variables"), this);
  auto* lists = new QHBoxLayout(KeyGroup);
  ListBox1 = new QListWidget(KeyGroup);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->addItems(choice.common);
  IncludeBtn = new QPushButton(QStringLiteral(">"), KeyGroup);
  IncludeBtn->setObjectName(QStringLiteral("IncludeBtn"));
  ListBox2 = new QListWidget(KeyGroup);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  ListBox2->addItems(choice.keys);
  lists->addWidget(ListBox1);
  lists->addWidget(IncludeBtn);
  lists->addWidget(ListBox2);
  layout->addWidget(KeyGroup);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(IncludeBtn, &QPushButton::clicked, this, [this] { IncludeBtnClick(); });
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  connect(ListBox2, &QListWidget::itemClicked, this, [this] { ListBox2Click(); });
  connect(isAllCases, &QRadioButton::toggled, this, [this] { RefreshButtons(); });
  connect(isNewCases, &QRadioButton::toggled, this, [this] { RefreshButtons(); });
  // The key group is disabled and OK enabled here, because "all cases" starts checked.
  RefreshButtons();
}

// Clearing the other list's selection and pointing the arrow away from the clicked list makes
// IncludeBtnClick move items only out of the list clicked last.
void TJoinAdd::ListBox1Click() {
  ListBox2->clearSelection();
  IncludeBtn->setText(QStringLiteral(">"));
}

void TJoinAdd::ListBox2Click() {
  ListBox1->clearSelection();
  IncludeBtn->setText(QStringLiteral("<"));
}

void TJoinAdd::IncludeBtnClick() {
  // The arrow text is the only direction state. For example, with ">" and two items selected in
  // ListBox1, both are taken out and appended to the end of ListBox2 in selection order.
  const bool toKeys = IncludeBtn->text() == u">";
  QListWidget* from = toKeys ? ListBox1 : ListBox2;
  QListWidget* to = toKeys ? ListBox2 : ListBox1;
  // row() is looked up again for each item, so the removal of an earlier item cannot shift the
  // index of the next one; takeItem detaches the item so addItem can hand it to the other list.
  for (QListWidgetItem* item : from->selectedItems()) to->addItem(from->takeItem(from->row(item)));
  // Only the common list is re-sorted when items return to it; the key list keeps the order in
  // which keys were added.
  if (!toKeys) ListBox1->sortItems();
  RefreshButtons();
}

// OK needs either "all cases" or at least one key; with "new cases only" and an empty key list it
// stays disabled.
void TJoinAdd::RefreshButtons() {
  KeyGroup->setEnabled(isNewCases->isChecked());
  OKBtn->setEnabled(isAllCases->isChecked() || ListBox2->count() > 0);
}

// Starts from the stored choice so fields this dialog does not show keep their values; common and
// keys are rebuilt in display order.
CaseAppendChoice TJoinAdd::result() const {
  CaseAppendChoice r = choice_;
  r.common.clear();
  r.keys.clear();
  for (int i = 0; i < ListBox1->count(); ++i) r.common << ListBox1->item(i)->text();
  for (int i = 0; i < ListBox2->count(); ++i) r.keys << ListBox2->item(i)->text();
  r.newOnly = isNewCases->isChecked();
  return r;
}

TJoinMatch::TJoinMatch(const VariableAppendChoice& choice, QWidget* parent)
    : QDialog(parent), choice_(choice) {
  setObjectName(QStringLiteral("JoinMatch"));
  setWindowTitle(tr("Append variables"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Key variables"), this));
  auto* lists = new QHBoxLayout;
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->addItems(choice.common);
  IncludeBtn = new QPushButton(QStringLiteral(">"), this);
  IncludeBtn->setObjectName(QStringLiteral("IncludeBtn"));
  ListBox2 = new QListWidget(this);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  ListBox2->addItems(choice.keys);
  lists->addWidget(ListBox1);
  lists->addWidget(IncludeBtn);
  lists->addWidget(ListBox2);
  layout->addLayout(lists);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  BitBtn1 = buttons->addButton(tr("&Select"), QDialogButtonBox::ActionRole);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  layout->addWidget(buttons);
  // OK is routed through OKBtnClick rather than the box's accepted signal, so the key check runs
  // before the dialog closes.
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(IncludeBtn, &QPushButton::clicked, this, [this] { IncludeBtnClick(); });
  connect(ListBox1, &QListWidget::itemClicked, this, [this] {
    ListBox2->clearSelection();
    IncludeBtn->setText(QStringLiteral(">"));
  });
  connect(ListBox2, &QListWidget::itemClicked, this, [this] {
    ListBox1->clearSelection();
    IncludeBtn->setText(QStringLiteral("<"));
  });
  // By default the chooser runs modally; tests replace this to answer it without a window.
  ExecChooser = [](QDialog& d) { return d.exec(); };
  OKBtn->setEnabled(ListBox2->count() > 0);
}

void TJoinMatch::IncludeBtnClick() {
  const bool toKeys = IncludeBtn->text() == u">";
  QListWidget* from = toKeys ? ListBox1 : ListBox2;
  QListWidget* to = toKeys ? ListBox2 : ListBox1;
  for (QListWidgetItem* item : from->selectedItems()) to->addItem(from->takeItem(from->row(item)));
  if (!toKeys) ListBox1->sortItems();
  // Same rule as in OKBtnClick: at least one key variable is needed.
  OKBtn->setEnabled(ListBox2->count() > 0);
}

void TJoinMatch::OKBtnClick() {
  // With no key variable OK only beeps and the dialog stays open.
  if (ListBox2->count() == 0) {
    QApplication::beep();
    return;
  }
  accept();
}

// Each name in toAdd goes to the chooser's ListBox1 if it is in notAdded, otherwise to VarToAdd.
// For example, toAdd {A,B,C} with notAdded {B} shows B in ListBox1 and A, C in VarToAdd; if C is
// moved over and the chooser is accepted, notAdded becomes {B,C}.
void TJoinMatch::BitBtn1Click() {
  TSelectVar chooser(this);
  for (const QString& name : choice_.toAdd)
    (choice_.notAdded.contains(name) ? chooser.ListBox1 : chooser.VarToAdd)->addItem(name);
  // On cancel, or with no ExecChooser set, choice_ is left exactly as it was.
  if (!ExecChooser || ExecChooser(chooser) != QDialog::Accepted) return;
  choice_.notAdded.clear();
  for (int i = 0; i < chooser.ListBox1->count(); ++i)
    choice_.notAdded << chooser.ListBox1->item(i)->text();
}

VariableAppendChoice TJoinMatch::result() const {
  // notAdded, as set by BitBtn1Click, is carried over through choice_.
  VariableAppendChoice r = choice_;
  r.common.clear();
  r.keys.clear();
  for (int i = 0; i < ListBox1->count(); ++i) r.common << ListBox1->item(i)->text();
  for (int i = 0; i < ListBox2->count(); ++i) r.keys << ListBox2->item(i)->text();
  return r;
}

void InstallDataExchangeCommands(DataWindowCommands& commands) {
  // The two append choosers are replaced on every call; only the command slots below keep a value
  // that was already set.
  CaseAppendDialog() = [](CaseAppendChoice& choice) {
    TJoinAdd dialog(choice, DataDlg());
    // On cancel the caller's choice is untouched and false is returned; on OK it is overwritten
    // with the dialog's result.
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.result();
    return true;
  };
  if (!commands.Export) commands.Export = [] { ExportBtnClick(); };
  if (!commands.HandOverStatistics) commands.HandOverStatistics = [] { RunKolpandBtnClick(); };
  if (!commands.AppendFromDataFile) commands.AppendFromDataFile = [] { AppendFromDataFile(); };
  VariableAppendDialog() = [](VariableAppendChoice& choice) {
    TJoinMatch dialog(choice, DataDlg());
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.result();
    return true;
  };
  if (!commands.AppendVariables) commands.AppendVariables = [] { AppendVariablesFromFile(); };
}

}  // namespace vx
