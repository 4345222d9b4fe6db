/*
 * Edits the properties of one variable at a time through editor_, which holds the loaded values
 * and does the saving. LoadLabels has editor_ load a variable and then rewrites every control from
 * it. takeControls copies the controls back, and SaveModifications does that and then has editor_
 * store them. Prior, Next, Close, closing the window, Rename, Resize and Reorder all save first,
 * so typed edits are kept. loading_ is set while the controls are refilled so that the combo
 * handlers do not treat the refill as a user choice. Smaller dialogs here ask for a name, a string
 * width and a value order.
 */
#include "data/VarPropertiesFrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/ProjectPackage.h"
#include "data/Variables.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {

TVarPropertiesDlg::TVarPropertiesDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("VarPropertiesDlg"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  layout->addWidget(Pages, 1);

  PropertiesPage = new QWidget(Pages);
  auto* props = new QFormLayout(PropertiesPage);
  ShowName = new QLabel(PropertiesPage);
  ShowName->setObjectName(QStringLiteral("ShowName"));
  ShowType = new QLabel(PropertiesPage);
  ShowType->setObjectName(QStringLiteral("ShowType"));
  NbDec = new QSpinBox(PropertiesPage);
  NbDec->setObjectName(QStringLiteral("NbDec"));
  // Display decimals range from 0 to 8 and are enabled only for floating-point variables (see
  // LoadLabels and applyRights).
  NbDec->setRange(0, 8);
  ShortDescS = new QLineEdit(PropertiesPage);
  ShortDescS->setObjectName(QStringLiteral("ShortDescS"));
  LongDescS = new QPlainTextEdit(PropertiesPage);
  LongDescS->setObjectName(QStringLiteral("LongDescS"));
  isReadOnly = new QCheckBox(tr("Read Only"), PropertiesPage);
  isReadOnly->setObjectName(QStringLiteral("isReadOnly"));
  RenameBtn = new QPushButton(tr("Rename..."), PropertiesPage);
  RenameBtn->setObjectName(QStringLiteral("RenameBtn"));
  ResizeBtn = new QPushButton(tr("Resize..."), PropertiesPage);
  ResizeBtn->setObjectName(QStringLiteral("ResizeBtn"));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(ShowName, 1);
  nameRow->addWidget(RenameBtn);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(ShowType, 1);
  typeRow->addWidget(ResizeBtn);
  props->addRow(tr("Name:"), nameRow);
  props->addRow(tr("Type:"), typeRow);
  props->addRow(tr("Display decimals:"), NbDec);
  props->addRow(tr("Short description:"), ShortDescS);
  props->addRow(tr("Long description:"), LongDescS);
  props->addRow(isReadOnly);
  Pages->addTab(PropertiesPage, tr("Properties"));

  ValuesPage = new QWidget(Pages);
  auto* values = new QVBoxLayout(ValuesPage);
  LabelList = new QListWidget(ValuesPage);
  LabelList->setObjectName(QStringLiteral("LabelList"));
  // Several labels can be selected at once for Remove, while Edit needs exactly one.
  LabelList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TheLabel = new QLineEdit(ValuesPage);
  TheLabel->setObjectName(QStringLiteral("TheLabel"));
  AddBtn = new QPushButton(tr("Add"), ValuesPage);
  AddBtn->setObjectName(QStringLiteral("AddBtn"));
  RemoveBtn = new QPushButton(tr("Remove"), ValuesPage);
  RemoveBtn->setObjectName(QStringLiteral("RemoveBtn"));
  EditBtn = new QPushButton(tr("Edit"), ValuesPage);
  EditBtn->setObjectName(QStringLiteral("EditBtn"));
  LinkTo = new QComboBox(ValuesPage);
  LinkTo->setObjectName(QStringLiteral("LinkTo"));
  auto* row = new QHBoxLayout;
  row->addWidget(TheLabel, 1);
  row->addWidget(AddBtn);
  row->addWidget(RemoveBtn);
  row->addWidget(EditBtn);
  ReorderBtn = new QPushButton(tr("Reorder..."), ValuesPage);
  ReorderBtn->setObjectName(QStringLiteral("ReorderBtn"));
  row->addWidget(ReorderBtn);
  values->addWidget(LabelList, 1);
  values->addLayout(row);
  values->addWidget(new QLabel(tr("Link to values in:"), ValuesPage));
  values->addWidget(LinkTo);
  Pages->addTab(ValuesPage, tr("Values"));

  MissingPage = new QWidget(Pages);
  auto* missing = new QFormLayout(MissingPage);
  // Three missing-value slots, each with a text box for typed values and a combo of labels, which
  // LoadLabels shows instead of the box for nominal variables.
  for (int i = 0; i < 3; ++i) {
    Missing[i] = new QLineEdit(MissingPage);
    Missing[i]->setObjectName(QStringLiteral("Missing%1").arg(i + 1));
    // The filter limits keys to numbers for numeric variables; see eventFilter.
    Missing[i]->installEventFilter(this);
    MissingList[i] = new QComboBox(MissingPage);
    MissingList[i]->setObjectName(QStringLiteral("MissingList%1").arg(i + 1));
    auto* line = new QHBoxLayout;
    line->addWidget(Missing[i]);
    line->addWidget(MissingList[i]);
    missing->addRow(tr("Missing value %1:").arg(i + 1), line);
    connect(Missing[i], &QLineEdit::textEdited, this, [this] { editor_.missingChanged = true; });
    // Choosing a label writes its value into the matching text box, so takeControls always reads
    // missing values from the text boxes. Entry 0 is the empty choice and clears the slot. The
    // handler is ignored while loading_ is set, so refilling the combo does not overwrite the
    // stored values.
    connect(MissingList[i], &QComboBox::currentIndexChanged, this, [this, i](int chosen) {
      if (loading_) return;
      Missing[i]->setText(chosen <= 0 ? QString()
                                      : editor_.missingValueOfLabel(MissingList[i]->currentText()));
      editor_.missingChanged = true;
    });
  }
  Pages->addTab(MissingPage, tr("Missing values"));

  auto* bottom = new QHBoxLayout;
  PriorBtn = new QPushButton(QStringLiteral("<"), this);
  PriorBtn->setObjectName(QStringLiteral("PriorBtn"));
  Nextbtn = new QPushButton(QStringLiteral(">"), this);
  Nextbtn->setObjectName(QStringLiteral("Nextbtn"));
  BitBtn1 = new QPushButton(tr("Close"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  bottom->addWidget(PriorBtn);
  bottom->addWidget(Nextbtn);
  bottom->addStretch(1);
  bottom->addWidget(BitBtn1);
  layout->addLayout(bottom);

  connect(AddBtn, &QPushButton::clicked, this, &TVarPropertiesDlg::AddBtnClick);
  connect(RemoveBtn, &QPushButton::clicked, this, &TVarPropertiesDlg::RemoveBtnClick);
  connect(EditBtn, &QPushButton::clicked, this, &TVarPropertiesDlg::EditBtnClick);
  connect(RenameBtn, &QPushButton::clicked, this, &TVarPropertiesDlg::RenameBtnClick);
  connect(ResizeBtn, &QPushButton::clicked, this, &TVarPropertiesDlg::ResizeBtnClick);
  connect(ReorderBtn, &QPushButton::clicked, this, &TVarPropertiesDlg::ReorderBtnClick);
  connect(TheLabel, &QLineEdit::textChanged, this, &TVarPropertiesDlg::UpdateButtons);
  connect(LabelList, &QListWidget::itemSelectionChanged, this, &TVarPropertiesDlg::UpdateButtons);
  connect(LinkTo, &QComboBox::currentIndexChanged, this, [this] {
    if (loading_) return;
    editor_.linkTo = LinkTo->currentText();
    VariableInfo* info = FindVariableInfo(editor_.name);
    if (info) info->LinkTo = editor_.linkTo == u"<none>" ? -1 : FindVariableIndex(editor_.linkTo);
    takeControls();
    LoadLabels(editor_.name);
    editor_.labelsChanged = true;
  });
  connect(PriorBtn, &QPushButton::clicked, this, &TVarPropertiesDlg::PriorBtnClick);
  connect(Nextbtn, &QPushButton::clicked, this, &TVarPropertiesDlg::NextbtnClick);
  // Close saves and then accepts.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    SaveModifications();
    accept();
  });
}

// Returning true swallows the key. Every key press in a missing-value box marks the missing values
// changed. For a variable that is neither floating point, Integer nor nominal, every key passes.
// Otherwise digits pass, '.' and ',' pass only for floating point, and anything else is dropped;
// for example, '.' in an Integer variable is swallowed.
bool TVarPropertiesDlg::eventFilter(QObject* watched, QEvent* event) {
  // Missing values: numbers only for numeric variables; editing keys always pass.
  if (event->type() == QEvent::KeyPress)
    for (QLineEdit* edit : Missing)
      if (watched == edit) {
        editor_.missingChanged = true;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
            key->text().isEmpty())
          return false;
        const QChar c = key->text()[0];
        const bool isInteger = editor_.typeText == u"Integer" || editor_.nominal;
        if (!editor_.floatingPoint && !isInteger) return false;
        // A minus passes only with the cursor at position 0, so "-5" can be typed but "5-" cannot.
        if (c == u'-') return edit->cursorPosition() != 0;
        if (c.isDigit()) return false;
        if (editor_.floatingPoint && (c == u'.' || c == u',')) return false;
        return true;
      }
  return QDialog::eventFilter(watched, event);
}

// Closing the window from its frame saves just as the Close button does.
void TVarPropertiesDlg::closeEvent(QCloseEvent* event) {
  SaveModifications();
  QDialog::closeEvent(event);
}

// If editor_ cannot load the name, the controls keep their previous contents; rights and buttons
// are reapplied either way. loading_ covers the whole refill, so the LinkTo and MissingList
// handlers ignore the changes it causes.
void TVarPropertiesDlg::LoadLabels(const QString& name) {
  loading_ = true;
  if (editor_.LoadLabels(name)) {
    setWindowTitle(QStringLiteral("Variable Properties Editor - ") + name);
    ShowName->setText(name);
    ShowType->setText(QString(editor_.typeText).replace(QStringLiteral("&&"), QStringLiteral("&")));
    NbDec->setEnabled(editor_.floatingPoint);
    NbDec->setValue(editor_.decimals);
    ShortDescS->setText(editor_.shortDesc);
    LongDescS->setPlainText(editor_.longDesc);
    isReadOnly->setChecked(editor_.readOnly);
    LinkTo->clear();
    LinkTo->addItems(editor_.linkChoices);
    LinkTo->setCurrentText(editor_.linkTo);
    LabelList->clear();
    LabelList->addItems(editor_.labels);
    // Tab 1 is Values and tab 2 is Missing values, by the order they were added. If Values is
    // hidden while it is the tab on show, Properties is shown instead.
    Pages->setTabVisible(1, editor_.valuesPage);
    Pages->setTabVisible(2, editor_.missingPage);
    if (!editor_.valuesPage && Pages->currentIndex() == 1) Pages->setCurrentIndex(0);
    const QString values[] = {editor_.missing1, editor_.missing2, editor_.missing3};
    for (int i = 0; i < 3; ++i) {
      Missing[i]->setText(values[i]);
      Missing[i]->setVisible(!editor_.nominal);
      MissingList[i]->setVisible(editor_.nominal);
      MissingList[i]->clear();
      // Entry 0 is empty and stands for no missing value; labels that begin with "*" are not
      // offered.
      MissingList[i]->addItem(QString());
      for (const QString& label : editor_.labels)
        if (!label.startsWith(u'*')) MissingList[i]->addItem(label);
      // The stored value is matched to its label for the combo. An empty value selects entry 0,
      // and a label missing from the list gives findText -1, which max turns into 0.
      const QString label = GetValueLabelByName(name, values[i], false);
      MissingList[i]->setCurrentIndex(
          values[i].isEmpty() ? 0 : std::max(0, MissingList[i]->findText(label)));
    }
    // Resize is offered only when the type text contains "String (".
    ResizeBtn->setVisible(editor_.typeText.contains(u"String ("));
    PriorBtn->setEnabled(editor_.priorEnabled);
    Nextbtn->setEnabled(editor_.nextEnabled);
  }
  loading_ = false;
  // Rights are applied after the refill because the loading code enables NbDec by type alone.
  applyRights();
  UpdateButtons();
}

void TVarPropertiesDlg::applyRights() {
  // Without the right to modify existing variables the editor only shows.
  const bool allowed = UserHasRight(15);
  // NbDec also needs a floating-point variable, so even with the right a non-floating variable
  // gets no decimals box. The Values and Missing pages are disabled as a whole.
  for (QWidget* w : std::initializer_list<QWidget*>{ShortDescS, isReadOnly, NbDec, ValuesPage,
                                                    MissingPage, RenameBtn, ResizeBtn})
    w->setEnabled(allowed && (w != NbDec || editor_.floatingPoint));
  // The long description is made read-only rather than disabled, so its text can still be scrolled
  // and selected.
  LongDescS->setReadOnly(!allowed);
}

void TVarPropertiesDlg::UpdateButtons() {
  RemoveBtn->setEnabled(!LabelList->selectedItems().isEmpty());
  EditBtn->setEnabled(LabelList->selectedItems().size() == 1);
  // A label made only of spaces does not enable Add.
  AddBtn->setEnabled(!TheLabel->text().trimmed().isEmpty());
}

void TVarPropertiesDlg::AddBtnClick() {
  // After each change the list is refilled from editor_.labels, so it shows what the editor holds
  // rather than what was typed.
  editor_.addLabel(TheLabel->text());
  LabelList->clear();
  LabelList->addItems(editor_.labels);
  TheLabel->clear();
}

void TVarPropertiesDlg::RemoveBtnClick() {
  QList<int> rows;
  // Rows go to the editor in selection order; when the editor refuses, the list is left as it was.
  for (QListWidgetItem* item : LabelList->selectedItems()) rows << LabelList->row(item);
  if (!editor_.removeLabels(rows)) return;
  LabelList->clear();
  LabelList->addItems(editor_.labels);
}

void TVarPropertiesDlg::EditBtnClick() {
  const QList<QListWidgetItem*> selected = LabelList->selectedItems();
  if (selected.size() != 1) return;
  const int row = LabelList->row(selected.first());
  QString text = selected.first()->text();
  // Cancelling the prompt changes nothing; otherwise the edited text replaces the label at that
  // row.
  if (!interaction().inputQuery(tr("Edit label"), tr("Label:"), text, false, 1)) return;
  editor_.editLabel(row, text);
  LabelList->clear();
  LabelList->addItems(editor_.labels);
}

// Copies every editable control into editor_. The missing values come from the text boxes, which
// the combos keep in step.
void TVarPropertiesDlg::takeControls() {
  editor_.shortDesc = ShortDescS->text();
  editor_.longDesc = LongDescS->toPlainText();
  editor_.readOnly = isReadOnly->isChecked();
  editor_.decimals = NbDec->value();
  editor_.missing1 = Missing[0]->text();
  editor_.missing2 = Missing[1]->text();
  editor_.missing3 = Missing[2]->text();
}

void TVarPropertiesDlg::SaveModifications() {
  takeControls();
  editor_.SaveModifications();
}

// editor_.index is the variable's position in variableList. At the first variable nothing more is
// loaded, but the save still happens.
void TVarPropertiesDlg::PriorBtnClick() {
  SaveModifications();
  const int at = editor_.index - 1;
  if (at >= 0) LoadLabels(variableList()[at].Name);
}

void TVarPropertiesDlg::NextbtnClick() {
  SaveModifications();
  const int at = editor_.index + 1;
  if (at < variableList().size()) LoadLabels(variableList()[at].Name);
}

void TVarPropertiesDlg::RenameBtnClick() {
  const QString old = editor_.name;
  // A non-empty text from TransformRefusal means the variable may not be changed; the text is
  // shown and nothing is saved.
  if (const QString refused = TransformRefusal(old); !refused.isEmpty()) {
    ShowMessageText(refused);
    return;
  }
  SaveModifications();
  TSetNameDlg dialog(this);
  dialog.setWindowTitle(tr("Rename variable ") + old);
  dialog.VarName->setText(old);
  // name stays the old one unless the rename went through, so LoadLabels reloads whichever name
  // the variable now has. The project is marked modified however the dialog ends.
  QString name = old;
  if (dialog.exec() == QDialog::Accepted) {
    const QString wanted = dialog.VarName->text().trimmed();
    if (!wanted.isEmpty() && wanted != old) {
      try {
        const QString refused = RenameVariableEverywhere(old, wanted);
        if (refused.isEmpty())
          name = wanted;
        else
          ShowErrorMessage(refused);
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
      }
    }
  }
  programState().ProjectModified = true;
  LoadLabels(name);
}

void TVarPropertiesDlg::ResizeBtnClick() {
  const VariableList& list = variableList();
  // editor_.owner is a position in variableList, and the refusal check runs only when it is 0 or
  // more.
  if (editor_.owner >= 0) {
    if (const QString refused = TransformRefusal(list[editor_.owner].Name); !refused.isEmpty()) {
      ShowMessageText(refused);
      return;
    }
  }
  SaveModifications();
  const VariableInfo* info = FindVariableInfo(editor_.name);
  if (!info) return;
  TResizeStringDlg dialog(this);
  dialog.SizeVar->setValue(info->Width);
  // After the save above, Cancel or an unchanged width does nothing further.
  if (dialog.exec() != QDialog::Accepted || dialog.SizeVar->value() == info->Width) return;
  // The dialog is disabled during the resize; an error is shown, and the variable is reloaded
  // either way.
  setEnabled(false);
  try {
    ResizeStringVariable(editor_.name, dialog.SizeVar->value());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  setEnabled(true);
  LoadLabels(editor_.name);
}

void TVarPropertiesDlg::ReorderBtnClick() {
  if (const QString refused = TransformRefusal(editor_.name); !refused.isEmpty()) {
    ShowMessageText(refused);
    return;
  }
  // Saving and reloading before the reorder dialog lets PrepareLabelOrder work from the saved
  // labels.
  SaveModifications();
  LoadLabels(editor_.name);
  TLabelOrderDlg dialog(this);
  dialog.PrepareData(editor_.name);
  if (dialog.exec() == QDialog::Accepted) {
    LoadLabels(editor_.name);
    programState().ProjectModified = true;
  }
}

// --- The small dialogs ---------------------------------------------------------------------------

namespace {

// OK is returned through ok and only Cancel is wired, so each dialog chooses what its OK does;
// TLabelOrderDlg may reject from it.
QDialogButtonBox* okCancel(QDialog* dialog, QPushButton** ok) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  *ok = buttons->button(QDialogButtonBox::Ok);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

TSetNameDlg::TSetNameDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SetNameDlg"));
  auto* layout = new QVBoxLayout(this);
  VarName = new QLineEdit(this);
  VarName->setObjectName(QStringLiteral("VarName"));
  VarName->setMaxLength(10);
  // Each key typed into the name goes through FilterVariableNameKey in eventFilter.
  VarName->installEventFilter(this);
  NewSetName = new QLineEdit(this);
  NewSetName->setObjectName(QStringLiteral("NewSetName"));
  // The second box is hidden, so only the variable name is asked for.
  NewSetName->hide();
  layout->addWidget(VarName);
  layout->addWidget(NewSetName);
  QDialogButtonBox* buttons = okCancel(this, &CreateBtn);
  CreateBtn->setObjectName(QStringLiteral("CreateBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

// FilterVariableNameKey answers a null character to drop the key, QChar(8) to let it through, or a
// replacement that is inserted in place of the typed character. Delete and keys without text pass
// untouched.
bool TSetNameDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == VarName && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().isEmpty() || key->key() == Qt::Key_Delete) return false;
    const QChar c = FilterVariableNameKey(key->text()[0], VarName->cursorPosition());
    if (c.isNull()) return true;
    if (c == QChar(8)) return false;
    if (c != key->text()[0]) {
      VarName->insert(QString(c));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

TResizeStringDlg::TResizeStringDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ResizeStringDlg"));
  auto* layout = new QFormLayout(this);
  SizeVar = new QSpinBox(this);
  SizeVar->setObjectName(QStringLiteral("SizeVar"));
  // A character field holds 254 characters; longer texts belong in a document variable.
  SizeVar->setRange(1, 254);
  SizeVar->setToolTip(tr("For longer texts, use a document variable."));
  layout->addRow(tr("New size:"), SizeVar);
  QPushButton* ok = nullptr;
  QDialogButtonBox* buttons = okCancel(this, &ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addRow(buttons);
}

TLabelOrderDlg::TLabelOrderDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LabelOrderDlg"));
  setWindowTitle(tr("Reorder values"));
  auto* layout = new QHBoxLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
  layout->addWidget(ListBox1, 1);
  auto* side = new QVBoxLayout;
  UpBtn = new QPushButton(tr("Up"), this);
  UpBtn->setObjectName(QStringLiteral("UpBtn"));
  DownBtn = new QPushButton(tr("Down"), this);
  DownBtn->setObjectName(QStringLiteral("DownBtn"));
  side->addWidget(UpBtn);
  side->addWidget(DownBtn);
  side->addStretch(1);
  QDialogButtonBox* buttons = okCancel(this, &OkBtn);
  buttons->setOrientation(Qt::Vertical);
  side->addWidget(buttons);
  layout->addLayout(side);
  connect(UpBtn, &QPushButton::clicked, this, &TLabelOrderDlg::UpBtnClick);
  connect(DownBtn, &QPushButton::clicked, this, &TLabelOrderDlg::DownBtnClick);
  // OK accepts only when ReorderValues returns true and otherwise rejects.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (ReorderValues())
      accept();
    else
      reject();
  });
}

void TLabelOrderDlg::PrepareData(const QString& variable) {
  prepared = PrepareLabelOrder(variable);
  ListBox1->clear();
  for (int i = 0; i < prepared.labels.size(); ++i) {
    auto* item = new QListWidgetItem(prepared.labels[i], ListBox1);
    // Each item keeps its starting index under Qt::UserRole, so order() can read the new order as
    // old positions after any moves or drags.
    item->setData(Qt::UserRole, i);
  }
}

// Up moves the current item one row and keeps it current; nothing happens on the first row.
void TLabelOrderDlg::UpBtnClick() {
  const int row = ListBox1->currentRow();
  if (row <= 0) return;
  ListBox1->insertItem(row - 1, ListBox1->takeItem(row));
  ListBox1->setCurrentRow(row - 1);
}

void TLabelOrderDlg::DownBtnClick() {
  const int row = ListBox1->currentRow();
  if (row < 0 || row >= ListBox1->count() - 1) return;
  ListBox1->insertItem(row + 1, ListBox1->takeItem(row));
  ListBox1->setCurrentRow(row + 1);
}

// For example, with labels X, Y, Z and Z dragged to the top, order() is {2, 0, 1}.
std::vector<int> TLabelOrderDlg::order() const {
  std::vector<int> positions;
  for (int i = 0; i < ListBox1->count(); ++i)
    positions.push_back(ListBox1->item(i)->data(Qt::UserRole).toInt());
  return positions;
}

bool TLabelOrderDlg::ReorderValues() {
  // In pickOnly mode, or without an owning variable, nothing is written and OK simply accepts.
  if (pickOnly || prepared.owner < 0) return true;
  // With more than one related variable the user confirms first; for related {A, B, C} the
  // question names A and 2 others. Answering No rejects.
  if (prepared.related.size() > 1 &&
      !AskYesNo(QStringLiteral("Are you sure you want to reorder values of %1  and %2 related "
                               "variable(s)?")
                    .arg(prepared.related.first())
                    .arg(prepared.related.size() - 1)))
    return false;
  try {
    // Unlabelled values equal to a new code would silently take that label's meaning.
    const QStringList taken = UnlabelledValuesTakingNewCodes(prepared);
    if (!taken.isEmpty() &&
        !AskYesNo(QStringLiteral("These values have no label and would share their code with a "
                                 "label after the reordering:\n%1\nDo you want to reorder the "
                                 "values anyway?")
                      .arg(taken.join(u'\n'))))
      return false;
    // Applies the list's order as old positions. An error here is shown, and the function still
    // returns true, so the dialog closes as accepted.
    ReorderLabelValues(prepared, order());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  return true;
}

}  // namespace vx
