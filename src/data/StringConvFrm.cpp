/*
 * Builds four dialogs for string transformations of variables: string to numeric, document to
 * string, concatenation of variables into a new string, and choosing a pair of different
 * variables. The first three gather their controls into a request struct on OK and pass a lambda
 * calling the matching transform to RunVariableCommand. The pair dialog writes its choice into
 * combinedVariables(), which its next Prepare reads back to reselect the two names. Prepare resets
 * a dialog for a given source variable, and CheckButtons or RefreshButtons keep OK disabled until
 * the entries are usable.
 */
#include "data/StringConvFrm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/StringConversions.h"
#include "data/TransformVarFrm.h"
#include "data/VariableTransform.h"
#include "services/Messages.h"

namespace vx {
// --- String to Numeric -------------------------------------------------------------------------

TStringToNumericDlg::TStringToNumericDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("StringToNumericDlg"));
  setWindowTitle(tr("String to Numeric"));
  auto* layout = new QVBoxLayout(this);
  // AddDestinationControls creates isOverwrite, isNew and NewVarName through the out pointers; the
  // connects below rely on them already existing.
  AddDestinationControls(this, layout, &isOverwrite, &isNew, &NewVarName);
  auto* types = new QHBoxLayout;
  rbInteger = new QRadioButton(tr("Integer"), this);
  rbInteger->setObjectName(QStringLiteral("rbInteger"));
  rbInteger->setChecked(true);
  rbFloating = new QRadioButton(tr("Floating point"), this);
  rbFloating->setObjectName(QStringLiteral("rbFloating"));
  auto* typeGroup = new QButtonGroup(this);
  typeGroup->addButton(rbInteger);
  typeGroup->addButton(rbFloating);
  types->addWidget(rbInteger);
  types->addWidget(rbFloating);
  types->addStretch(1);
  layout->addLayout(types);
  auto* form = new QFormLayout;
  // Default characters stripped before parsing: dollar, cent, yen, pound and euro signs, and
  // percent.
  IgnoreChars = new QLineEdit(QStringLiteral("$\u00A2\u00A5\u00A3\u20AC%"), this);
  IgnoreChars->setObjectName(QStringLiteral("IgnoreChars"));
  form->addRow(tr("Characters to ignore:"), IgnoreChars);
  ThousandSep = new QComboBox(this);
  ThousandSep->setObjectName(QStringLiteral("ThousandSep"));
  ThousandSep->addItems({tr("Space"), tr("Comma"), tr("Any")});
  // Item order matters: OKBtnClick turns the combo index into a separator with ThousandSeparator,
  // so index 1 here is Comma.
  ThousandSep->setCurrentIndex(1);
  form->addRow(tr("Thousand separator:"), ThousandSep);
  DecimalSep = new QComboBox(this);
  DecimalSep->setObjectName(QStringLiteral("DecimalSep"));
  DecimalSep->addItems({tr("Point"), tr("Comma"), tr("Any")});
  // Index 2 is Any, converted by DecimalSeparator in OKBtnClick.
  DecimalSep->setCurrentIndex(2);
  form->addRow(tr("Decimal separator:"), DecimalSep);
  layout->addLayout(form);
  OKBtn = AddOkCancel(this, layout, &CancelBtn);
  connect(isOverwrite, &QRadioButton::toggled, this, &TStringToNumericDlg::CheckButtons);
  connect(NewVarName, &QLineEdit::textChanged, this, &TStringToNumericDlg::CheckButtons);
  connect(OKBtn, &QPushButton::clicked, this, &TStringToNumericDlg::OKBtnClick);
}

void TStringToNumericDlg::Prepare(const QString& variable) {
  source_ = variable;
  NewVarName->clear();
  // Overwriting the source is offered only when UserHasRight(15) holds; checking isNew afterwards
  // keeps a disabled overwrite option from staying selected.
  isOverwrite->setEnabled(UserHasRight(15));
  isNew->setChecked(true);
  CheckButtons();
}

void TStringToNumericDlg::CheckButtons() {
  // OK needs either overwrite, or a non-empty new name that differs from the source by an exact,
  // case-sensitive compare.
  OKBtn->setEnabled(isOverwrite->isChecked() ||
                    (!NewVarName->text().isEmpty() && NewVarName->text() != source_));
}

void TStringToNumericDlg::OKBtnClick() {
  StringToNumericRequest request;
  request.source = source_;
  request.overwrite = isOverwrite->isChecked();
  request.newName = NewVarName->text();
  request.floatingPoint = rbFloating->isChecked();
  request.reading.ignored = IgnoreChars->text();
  request.reading.thousands = ThousandSeparator(ThousandSep->currentIndex());
  request.reading.decimal = DecimalSeparator(DecimalSep->currentIndex());
  // The lambda captures request by reference, so it has to run before OKBtnClick returns.
  RunVariableCommand(this, [&] { return StringToNumeric(request); });
}

// --- Document to String ------------------------------------------------------------------------

TDocToStringDlg::TDocToStringDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DocToStringDlg"));
  setWindowTitle(tr("Document to String"));
  auto* layout = new QVBoxLayout(this);
  AddDestinationControls(this, layout, &isOverwrite, &isNew, &NewVarName);
  isAutoSize = new QRadioButton(tr("Set to the longest string (maximum 1000)"), this);
  isAutoSize->setObjectName(QStringLiteral("isAutoSize"));
  isAutoSize->setChecked(true);
  layout->addWidget(isAutoSize);
  auto* row = new QHBoxLayout;
  isMaxLength = new QRadioButton(tr("Maximum length:"), this);
  isMaxLength->setObjectName(QStringLiteral("isMaxLength"));
  VarSize = new QSpinBox(this);
  VarSize->setObjectName(QStringLiteral("VarSize"));
  // The spin box allows up to 5000, while the automatic option is capped at 1000 by its label.
  VarSize->setRange(1, 5000);
  // Set before the valueChanged connection, so this initial value does not switch to the
  // maximum-length option.
  VarSize->setValue(10);
  auto* lengthGroup = new QButtonGroup(this);
  lengthGroup->addButton(isAutoSize);
  lengthGroup->addButton(isMaxLength);
  row->addWidget(isMaxLength);
  row->addWidget(VarSize);
  row->addStretch(1);
  layout->addLayout(row);
  OKBtn = AddOkCancel(this, layout, &CancelBtn);
  // Any edit of the length selects the maximum-length option, so the typed size is the one used.
  connect(VarSize, &QSpinBox::valueChanged, this, [this] { isMaxLength->setChecked(true); });
  connect(isOverwrite, &QRadioButton::toggled, this, &TDocToStringDlg::CheckButtons);
  connect(NewVarName, &QLineEdit::textChanged, this, &TDocToStringDlg::CheckButtons);
  connect(OKBtn, &QPushButton::clicked, this, &TDocToStringDlg::OKBtnClick);
}

void TDocToStringDlg::Prepare(const QString& variable) {
  source_ = variable;
  NewVarName->clear();
  isOverwrite->setEnabled(UserHasRight(15));
  isNew->setChecked(true);
  CheckButtons();
}

void TDocToStringDlg::CheckButtons() {
  OKBtn->setEnabled(isOverwrite->isChecked() ||
                    (!NewVarName->text().isEmpty() && NewVarName->text() != source_));
}

void TDocToStringDlg::OKBtnClick() {
  DocToStringRequest request;
  request.source = source_;
  request.overwrite = isOverwrite->isChecked();
  request.newName = NewVarName->text();
  request.autoSize = isAutoSize->isChecked();
  // The length is sent even with automatic sizing; request.autoSize says which one applies.
  request.length = VarSize->value();
  RunVariableCommand(this, [&] { return DocumentToString(request); });
}

// --- Concatenate -------------------------------------------------------------------------------

TConcatenateDlg::TConcatenateDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ConcatenateDlg"));
  setWindowTitle(tr("Concatenate into a string"));
  setWindowFlag(Qt::Tool);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("String:"), this));
  DescString = new QLineEdit(this);
  DescString->setObjectName(QStringLiteral("DescString"));
  layout->addWidget(DescString);
  VarList = new QListWidget(this);
  VarList->setObjectName(QStringLiteral("VarList"));
  layout->addWidget(VarList, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("New variable:"), this));
  NewVarname = new QLineEdit(this);
  SetUpNewVariableName(NewVarname);
  NewVarname->setObjectName(QStringLiteral("NewVarname"));
  row->addWidget(NewVarname, 1);
  layout->addLayout(row);
  OkBtn = AddOkCancel(this, layout, &CancelBtn);
  // Filled only here, so the list shows the fields present when the dialog was constructed.
  FillVarList();
  connect(VarList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { VarListClick(item->text()); });
  connect(DescString, &QLineEdit::textChanged, this, &TConcatenateDlg::RefreshButtons);
  connect(NewVarname, &QLineEdit::textChanged, this, &TConcatenateDlg::RefreshButtons);
  connect(OkBtn, &QPushButton::clicked, this, &TConcatenateDlg::OkBtnClick);
  RefreshButtons();
}

void TConcatenateDlg::FillVarList() {
  VarList->clear();
  // CASENUM always heads the list, even when no table is active.
  VarList->addItem(QStringLiteral("CASENUM"));
  QStringList names;
  if (DM().Table1.active()) DM().GetFieldNames(names);
  // R3C_N0 is dropped from the field names and never offered.
  names.removeAll(QStringLiteral("R3C_N0"));
  VarList->addItems(names);
}

void TConcatenateDlg::VarListClick(const QString& name) {
  // Clicking "age" yields the token "{age}".
  const QString inserted = u'{' + name + u'}';
  // The start is read before insert, because insert replaces a selection and moves the cursor.
  const int at =
      DescString->hasSelectedText() ? DescString->selectionStart() : DescString->cursorPosition();
  DescString->insert(inserted);
  // Selecting the inserted token lets the next click replace it rather than append.
  DescString->setSelection(at, int(inserted.size()));
  DescString->setFocus();
  VarList->clearSelection();
}

void TConcatenateDlg::RefreshButtons() {
  // Needs a template with more than whitespace and a new name of at least two characters.
  OkBtn->setEnabled(!DescString->text().trimmed().isEmpty() && NewVarname->text().size() >= 2);
}

void TConcatenateDlg::OkBtnClick() {
  ConcatenateRequest request;
  request.templateText = DescString->text();
  request.newName = NewVarname->text();
  RunVariableCommand(this, [&] { return ConcatenateIntoString(request); });
}

// --- Combination of Variables ------------------------------------------------------------------

TCombineVarDlg::TCombineVarDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CombineVarDlg"));
  setWindowTitle(tr("Combination of Variables"));
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  auto* first = new QVBoxLayout;
  first->addWidget(new QLabel(tr("First:"), this));
  VarList1 = new QListWidget(this);
  VarList1->setObjectName(QStringLiteral("VarList1"));
  first->addWidget(VarList1);
  auto* second = new QVBoxLayout;
  second->addWidget(new QLabel(tr("Second:"), this));
  VarList2 = new QListWidget(this);
  VarList2->setObjectName(QStringLiteral("VarList2"));
  second->addWidget(VarList2);
  lists->addLayout(first);
  lists->addLayout(second);
  layout->addLayout(lists, 1);
  OkBtn = AddOkCancel(this, layout, &CancelBtn);
  // Both lists go to VarList1Change, which receives the list whose selection changed.
  connect(VarList1, &QListWidget::itemSelectionChanged, this, [this] { VarList1Change(VarList1); });
  connect(VarList2, &QListWidget::itemSelectionChanged, this, [this] { VarList1Change(VarList2); });
  connect(OkBtn, &QPushButton::clicked, this, &TCombineVarDlg::OkBtnClick);
  RefreshButtons();
}

void TCombineVarDlg::Prepare(const QStringList& entries) {
  // A copy is taken before the lists are cleared; blocking signals while refilling keeps
  // VarList1Change and its message from firing.
  const CombinedVariables last = combinedVariables();
  for (QListWidget* list : {VarList1, VarList2}) {
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(entries);
  }
  const auto select = [](QListWidget* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    // A remembered name is reselected only if it is non-empty and matches an entry exactly.
    if (!name.isEmpty() && !found.isEmpty()) list->setCurrentItem(found.first());
  };
  select(VarList1, last.first);
  select(VarList2, last.second);
  RefreshButtons();
}

void TCombineVarDlg::VarList1Change(QListWidget* changed) {
  const auto a = VarList1->selectedItems(), b = VarList2->selectedItems();
  // Only the first selected item of each list is compared; on a match the list just changed is
  // cleared, with its signals blocked so this method is not re-entered.
  if (!a.isEmpty() && !b.isEmpty() && a.first()->text() == b.first()->text()) {
    ShowMessageText(QStringLiteral("The two variables should be different!"));
    const QSignalBlocker block(changed);
    changed->clearSelection();
    changed->setCurrentRow(-1);
  }
  RefreshButtons();
}

void TCombineVarDlg::RefreshButtons() {
  OkBtn->setEnabled(!VarList1->selectedItems().isEmpty() && !VarList2->selectedItems().isEmpty());
}

void TCombineVarDlg::OkBtnClick() {
  // Reading first() below needs a selection in both lists, which an enabled OK guarantees through
  // RefreshButtons.
  if (!OkBtn->isEnabled()) return;
  // A reference, so the chosen pair stays in combinedVariables() for the next Prepare.
  CombinedVariables& pair = combinedVariables();
  pair.first = VarList1->selectedItems().first()->text();
  pair.second = VarList2->selectedItems().first()->text();
  accept();
}

}  // namespace vx
