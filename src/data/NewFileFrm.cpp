/*
 * Collects the definitions of new variables in a grid and then creates them. Each variable is
 * entered in the fields at the top (name, description, type and the options of that type),
 * checked, turned into a grid row by MakeNewVariableRow and added; rows can be removed or
 * reordered. Nominal variables need value labels, which TValueEditForm either takes as typed lines
 * or links to the values of another grid variable. Create hands every named row to
 * CreateNewVariables and closes only if that does not throw; Cancel clears the whole form.
 */
#include "data/NewFileFrm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

TNewFileForm::TNewFileForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NewFileForm"));
  setWindowTitle(tr("Variable Definition"));
  setSizeGripEnabled(true);
  setMinimumSize(690, 491);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  varName = new QLineEdit(this);
  varName->setObjectName(QStringLiteral("varName"));
  varName->setMaxLength(10);
  // eventFilter restricts which keys reach the name field.
  varName->installEventFilter(this);
  varDesc = new QLineEdit(this);
  varDesc->setObjectName(QStringLiteral("varDesc"));
  DataType = new QComboBox(this);
  DataType->setObjectName(QStringLiteral("DataType"));
  DataType->addItems(NewDataTypeItems());
  // No type is chosen at the start, so the Add button stays disabled until one is picked.
  DataType->setCurrentIndex(-1);
  isInteger = new QRadioButton(tr("Integer"), this);
  isInteger->setObjectName(QStringLiteral("isInteger"));
  // Integer is the default, so the decimals spin box starts hidden.
  isInteger->setChecked(true);
  isFloat = new QRadioButton(tr("Floating point"), this);
  isFloat->setObjectName(QStringLiteral("isFloat"));
  decimalsLabel = new QLabel(tr("Number of decimals:"), this);
  VarNbDec = new QSpinBox(this);
  VarNbDec->setObjectName(QStringLiteral("VarNbDec"));
  VarNbDec->setRange(0, 20);
  lengthLabel = new QLabel(tr("Length:"), this);
  StringLen = new QSpinBox(this);
  StringLen->setObjectName(QStringLiteral("StringLen"));
  StringLen->setRange(1, 255);
  StringLen->setValue(10);
  valuesLabel = new QLabel(tr("Values:"), this);
  ValueList = new QComboBox(this);
  ValueList->setObjectName(QStringLiteral("ValueList"));
  EditBtn = new QPushButton(tr("Edit..."), this);
  EditBtn->setObjectName(QStringLiteral("EditBtn"));
  form->addWidget(new QLabel(tr("Variable name:"), this), 0, 0);
  form->addWidget(varName, 0, 1);
  form->addWidget(new QLabel(tr("Description:"), this), 1, 0);
  form->addWidget(varDesc, 1, 1, 1, 3);
  form->addWidget(new QLabel(tr("Data type:"), this), 2, 0);
  form->addWidget(DataType, 2, 1);
  form->addWidget(isInteger, 3, 1);
  form->addWidget(isFloat, 3, 2);
  form->addWidget(decimalsLabel, 4, 1);
  form->addWidget(VarNbDec, 4, 2);
  form->addWidget(lengthLabel, 5, 1);
  form->addWidget(StringLen, 5, 2);
  form->addWidget(valuesLabel, 6, 0);
  form->addWidget(ValueList, 6, 1);
  form->addWidget(EditBtn, 6, 2);
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  AddBtn = new QPushButton(tr("Add"), this);
  AddBtn->setObjectName(QStringLiteral("AddBtn"));
  RemoveBtn = new QPushButton(tr("Remove"), this);
  RemoveBtn->setObjectName(QStringLiteral("RemoveBtn"));
  UpBtn = new QPushButton(tr("Up"), this);
  UpBtn->setObjectName(QStringLiteral("UpBtn"));
  DownBtn = new QPushButton(tr("Down"), this);
  DownBtn->setObjectName(QStringLiteral("DownBtn"));
  for (QPushButton* b : {AddBtn, RemoveBtn, UpBtn, DownBtn}) buttons->addWidget(b);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  VarGrid = new QTableWidget(0, 4, this);
  VarGrid->setObjectName(QStringLiteral("VarGrid"));
  VarGrid->setHorizontalHeaderLabels(
      {tr(" VARIABLE NAME"), tr(" DATA TYPE"), tr(" DESCRIPTION"), QString()});
  // The hidden fourth column keeps each row's detail text, which rows() reads back.
  VarGrid->setColumnHidden(3, true);
  VarGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  VarGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells cannot be edited in place; the grid changes only through the buttons.
  VarGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VarGrid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(VarGrid, 1);
  auto* bottom = new QHBoxLayout;
  CreateBtn = new QPushButton(tr("Create"), this);
  CreateBtn->setObjectName(QStringLiteral("CreateBtn"));
  BitBtn2 = new QPushButton(tr("Cancel"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  bottom->addStretch(1);
  bottom->addWidget(CreateBtn);
  bottom->addWidget(BitBtn2);
  layout->addLayout(bottom);

  // Upper-casing calls setText, which emits textChanged again; the second time the text is already
  // upper case, so it does not loop. The cursor is put back because setText moves it to the end.
  // For example, typing "ab" yields "AB" with the cursor after B.
  connect(varName, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text != text.toUpper()) {
      const int at = varName->cursorPosition();
      varName->setText(text.toUpper());
      varName->setCursorPosition(at);
    }
    varNameChange();
  });
  connect(DataType, &QComboBox::currentIndexChanged, this, &TNewFileForm::DataTypeChange);
  // Toggling isInteger also covers isFloat, since the two radio buttons are mutually exclusive
  // within the same parent.
  connect(isInteger, &QRadioButton::toggled, this, &TNewFileForm::DataTypeChange);
  connect(EditBtn, &QPushButton::clicked, this, &TNewFileForm::EditBtnClick);
  connect(AddBtn, &QPushButton::clicked, this, &TNewFileForm::AddVarBtnClick);
  connect(RemoveBtn, &QPushButton::clicked, this, &TNewFileForm::RemoveBtnClick);
  connect(UpBtn, &QPushButton::clicked, this, &TNewFileForm::UpBtnClick);
  connect(DownBtn, &QPushButton::clicked, this, &TNewFileForm::DownBtnClick);
  connect(VarGrid, &QTableWidget::currentCellChanged, this, &TNewFileForm::UpdateButton);
  connect(CreateBtn, &QPushButton::clicked, this, &TNewFileForm::CreateBtnClick);
  // Cancel empties the grid and the inputs before closing.
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    ClearData();
    reject();
  });
  // Sets the starting visibility of the type-specific widgets and the starting button states.
  DataTypeChange();
}

bool TNewFileForm::eventFilter(QObject* watched, QEvent* event) {
  // Names: a letter or "_" first, then letters, digits and "_".
  if (watched == varName && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys without text (arrows, Home) and the editing and navigation keys pass through
    // unfiltered.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab ||
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
      return false;
    const QChar c = text[0];
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    const bool digit = c >= u'0' && c <= u'9';
    // "At start" depends on the cursor position, not on the text length, so a digit is refused at
    // position 0 even when text follows. For example, with the cursor at 0, typing "5" is
    // swallowed; after "A" it is accepted.
    const bool atStart = varName->cursorPosition() == 0;
    // Returning true swallows the key.
    if (!(letter || (digit && !atStart))) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TNewFileForm::DataTypeChange() {
  const auto type = NewDataType(DataType->currentIndex());
  const bool numeric = type == NewDataType::Numeric;
  isInteger->setVisible(numeric);
  isFloat->setVisible(numeric);
  // The decimals count appears only for numeric variables set to floating point.
  decimalsLabel->setVisible(numeric && isFloat->isChecked());
  VarNbDec->setVisible(numeric && isFloat->isChecked());
  const bool nominal = type == NewDataType::Nominal;
  valuesLabel->setVisible(nominal);
  ValueList->setVisible(nominal);
  EditBtn->setVisible(nominal);
  const bool text = type == NewDataType::ShortString;
  lengthLabel->setVisible(text);
  StringLen->setVisible(text);
  // Called last because whether Add is allowed depends on the type.
  varNameChange();
}

void TNewFileForm::varNameChange() {
  const bool nominal = DataType->currentIndex() == int(NewDataType::Nominal);
  // Add needs a name, a chosen type and, for nominal variables, either at least one label or a
  // link.
  AddBtn->setEnabled(!varName->text().isEmpty() && DataType->currentIndex() >= 0 &&
                     (!nominal || ValueList->count() > 0 || !LinkToVar.isEmpty()));
  UpdateButton();
}

// The current grid rows are passed so the editor can offer them as link targets. After OK, a link
// and a typed label list are mutually exclusive: with a link the value list stays empty. Cancel
// changes nothing.
void TNewFileForm::EditBtnClick() {
  QStringList labels;
  for (int i = 0; i < ValueList->count(); ++i) labels << ValueList->itemText(i);
  TValueEditForm form(rows(), this);
  form.setValues(labels, LinkToVar);
  if (form.exec() != QDialog::Accepted) return;
  ValueList->clear();
  LinkToVar = form.link();
  if (LinkToVar.isEmpty()) {
    ValueList->addItems(form.labels());
    ValueList->setCurrentIndex(ValueList->count() > 0 ? 0 : -1);
  }
  // Refreshes visibility and the Add button after the labels or the link have changed.
  DataTypeChange();
}

TValueEditForm::TValueEditForm(const std::vector<NewVariableRow>& rows, QWidget* parent)
    : QDialog(parent), rows_(rows) {
  setObjectName(QStringLiteral("ValueEditForm"));
  setWindowTitle(tr("Values"));
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  LinkTo = new QComboBox(this);
  LinkTo->setObjectName(QStringLiteral("LinkTo"));
  // This form treats index 0 as "no link"; every index above 0 names a linked variable.
  LinkTo->addItems(ValueEditLinkChoices(rows_));
  layout->addWidget(new QLabel(tr("Value labels, one per line:"), this));
  layout->addWidget(Memo1, 1);
  layout->addWidget(new QLabel(tr("Link to values in:"), this));
  layout->addWidget(LinkTo);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OkBtn = buttons->button(QDialogButtonBox::Ok);
  OkBtn->setObjectName(QStringLiteral("ElGraphicButton1"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  connect(LinkTo, &QComboBox::currentIndexChanged, this, &TValueEditForm::LinkToChange);
}

void TValueEditForm::setValues(const QStringList& labels, const QString& link) {
  typed_ = labels.join(u'\n');
  // A link that is not found (findText gives -1) falls back to index 0, so it is treated as
  // unlinked.
  const int at = link.isEmpty() ? 0 : LinkTo->findText(link);
  LinkTo->setCurrentIndex(std::max(0, at));
  // Called directly because setCurrentIndex emits no signal when the index does not change, for
  // example when it stays at 0.
  LinkToChange();
}

void TValueEditForm::LinkToChange() {
  const bool linked = LinkTo->currentIndex() > 0;
  if (linked) {
    // typed_ keeps the user's own lines while linked labels are shown; the read-only test stops
    // linked labels from being saved as typed text. For example, typing "Yes\nNo", linking and
    // then choosing index 0 again brings back "Yes\nNo".
    if (!Memo1->isReadOnly()) typed_ = Memo1->toPlainText();
    Memo1->setPlainText(ValueEditLinkedLabels(LinkTo->currentText(), rows_).join(u'\n'));
  } else {
    Memo1->setPlainText(typed_);
  }
  Memo1->setReadOnly(linked);
  QPalette palette = Memo1->palette();
  // A linked, read-only memo takes the window colour; an editable one is white.
  palette.setColor(QPalette::Base, linked ? palette.color(QPalette::Window) : Qt::white);
  Memo1->setPalette(palette);
}

// The labels are read from the memo whatever it shows, after CleanValueLines.
QStringList TValueEditForm::labels() const { return CleanValueLines(Memo1->toPlainText()); }

QString TValueEditForm::link() const {
  return LinkTo->currentIndex() > 0 ? LinkTo->currentText() : QString();
}

void TNewFileForm::setRow(int row, const NewVariableRow& v) {
  // The order of the four texts matches the grid columns, with the detail text in the hidden
  // column.
  const QString texts[] = {v.name, v.shownType, v.description, v.detail};
  for (int c = 0; c < 4; ++c) VarGrid->setItem(row, c, new QTableWidgetItem(texts[c]));
}

std::vector<NewVariableRow> TNewFileForm::rows() const {
  std::vector<NewVariableRow> result;
  for (int r = 0; r < VarGrid->rowCount(); ++r) {
    // Missing cells read as empty strings.
    auto text = [&](int c) {
      return VarGrid->item(r, c) ? VarGrid->item(r, c)->text() : QString();
    };
    // Rows without a name are skipped, so they never reach CreateNewVariables.
    if (text(0).isEmpty()) continue;
    result.push_back({text(0), text(1), text(2), text(3)});
  }
  return result;
}

void TNewFileForm::AddVarBtnClick() {
  const QString name = varName->text();
  // A non-empty result is the refusal message; the name is checked against the rows already in the
  // grid.
  const QString refusal = CheckNewVariableName(name, rows());
  if (!refusal.isEmpty()) {
    ShowMessageText(refusal);
    return;
  }
  NewVariableInput in;
  in.name = name;
  in.description = varDesc->text();
  in.type = NewDataType(DataType->currentIndex());
  in.floatingPoint = isFloat->isChecked();
  in.decimals = VarNbDec->value();
  in.length = StringLen->value();
  for (int i = 0; i < ValueList->count(); ++i) in.labels << ValueList->itemText(i);
  in.linkTo = LinkToVar;
  // The new row is appended at the end and selected, and then the inputs are reset. The integer or
  // float choice, the decimals and the length keep their values.
  const int row = VarGrid->rowCount();
  VarGrid->insertRow(row);
  setRow(row, MakeNewVariableRow(in));
  VarGrid->setCurrentCell(row, 0);
  varName->clear();
  // Back to no type, so Add stays disabled until a type is chosen again.
  DataType->setCurrentIndex(-1);
  varDesc->clear();
  LinkToVar.clear();
  ValueList->clear();
  varName->setFocus();
  DataTypeChange();
}

// Both items are taken out before either is set, because setItem on an occupied cell would delete
// the item already there.
void TNewFileForm::swapRows(int a, int b) {
  for (int c = 0; c < 4; ++c) {
    QTableWidgetItem* first = VarGrid->takeItem(a, c);
    QTableWidgetItem* second = VarGrid->takeItem(b, c);
    VarGrid->setItem(a, c, second);
    VarGrid->setItem(b, c, first);
  }
}

void TNewFileForm::RemoveBtnClick() {
  const int row = VarGrid->currentRow();
  if (row < 0) return;
  // removeRow deletes the row's items; the current row changes, so the buttons are refreshed.
  VarGrid->removeRow(row);
  UpdateButton();
}

void TNewFileForm::UpBtnClick() {
  const int row = VarGrid->currentRow();
  if (row < 1) return;
  swapRows(row, row - 1);
  // Moving the current cell emits currentCellChanged, which runs UpdateButton, so the selection
  // follows the moved row.
  VarGrid->setCurrentCell(row - 1, 0);
}

void TNewFileForm::DownBtnClick() {
  const int row = VarGrid->currentRow();
  if (row < 0 || row + 1 >= VarGrid->rowCount()) return;
  swapRows(row, row + 1);
  VarGrid->setCurrentCell(row + 1, 0);
}

void TNewFileForm::UpdateButton() {
  const int row = VarGrid->currentRow();
  const int count = VarGrid->rowCount();
  // For example, with three rows and row 2 current, Down is disabled and Up enabled.
  DownBtn->setEnabled(row >= 0 && row < count - 1);
  UpBtn->setEnabled(row > 0);
  RemoveBtn->setEnabled(row >= 0 && count > 0);
  // Create needs at least one row with a name, as rows() reports.
  CreateBtn->setEnabled(!rows().empty());
}

void TNewFileForm::CreateBtnClick() {
  try {
    CreateNewVariables(rows());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  ClearData();
  accept();
}

void TNewFileForm::ClearData() {
  // setRowCount(0) removes every row together with its items.
  VarGrid->setRowCount(0);
  varName->clear();
  DataType->setCurrentIndex(-1);
  varDesc->clear();
  ValueList->clear();
  LinkToVar.clear();
  UpdateButton();
}

}  // namespace vx
