/*
 * A form that edits one AI script. The constructor builds the fields and connects every required
 * field to CheckSave, which enables Save only when the required texts are long enough. LoadScript
 * fills the fields through RetrieveScriptInfo and remembers the file's folder. SaveBtnClick writes
 * the fields back with WriteScriptFile into that folder, using the descriptive name as the file
 * name. ClearForm resets everything, including the save folder, and runs at the end of the
 * constructor so the form starts from one known state.
 */
#include "ai/AIScriptEditorFrm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

TAIScriptEditorDlg::TAIScriptEditorDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AIScriptEditorDlg"));
  setWindowTitle(tr("AI Script Creating"));
  auto* form = new QFormLayout(this);
  // Every multi-line field is a plain-text editor owned by the dialog, and its hint appears as its
  // tooltip.
  const auto memo = [this](const QString& hint) {
    auto* m = new QPlainTextEdit(this);
    m->setToolTip(hint);
    return m;
  };
  PublicName = new QLineEdit(this);
  PublicName->setToolTip(tr("This will be the one displayed in the program"));
  // Characters a file name cannot hold are refused as they are typed.
  PublicName->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[^\"*/:<>?\\\\|]*")), PublicName));
  ShortName = new QLineEdit(this);
  ShortName->setToolTip(tr("Short name used to identify procedure in logs"));
  Description =
      memo(tr("This field can be used to provide a detailed description of what the "
              "script is doing. "));
  Role =
      memo(tr("Leaving this field empty will set the system context to the system default "
              "role.  \r\nTo overwrite the default role, simply type the new role and "
              "instruction. \r\nTyping $ROLE$ in this field will insert the default project "
              "role in your custom instruction."));
  MultipleTask =
      memo(tr("Type the data description and instruction to be performed when "
              "analyzing text data from multiple cases."));
  SingleTask =
      memo(tr("Type the description and instruction to be performed when analyzing a "
              "single document. "));
  Warning =
      memo(tr("Use this to display a warning about potential issues, limitations, or poor "
              "perfomance of some engines or models.  Leave empty if there is no known "
              "issue."));
  isSingleLine = new QRadioButton(tr("Yes"), this);
  isNotSingleLine = new QRadioButton(tr("No"), this);
  // Both radio buttons share this dialog as parent, so Qt makes them exclusive and exactly one
  // stays checked.
  isNotSingleLine->setChecked(true);
  auto* lineRow = new QHBoxLayout;
  lineRow->addWidget(isSingleLine);
  lineRow->addWidget(isNotSingleLine);
  DocumentType = new QComboBox(this);
  // Items are added in the order of EnglishVariableTypes, so a combo index maps straight to the
  // English type name in LoadScript and SaveBtnClick. Only the displayed text is translated.
  for (const QString& t : EnglishVariableTypes()) DocumentType->addItem(tr(t.toUtf8().constData()));
  LabelList =
      memo(tr("Verbolex will attempt to match the returned results with any of the "
              "following string values.  If a match is found, the software will store "
              "the results in the datafile, otherwise, the cell will be left empty."));
  VarName = new QLineEdit(this);
  // VarName is never shown. It only carries a loaded script's variable name through to the saved
  // script.
  VarName->hide();
  Blocksize = new QSpinBox(this);
  // Typed values are clamped to 100..50000, and the arrows step by 1000. ClearForm starts the
  // value at 10000.
  Blocksize->setRange(100, 50000);
  Blocksize->setSingleStep(1000);
  form->addRow(tr("Descriptive filename:"), PublicName);
  form->addRow(tr("Short name:"), ShortName);
  form->addRow(tr("Description: (optional)"), Description);
  form->addRow(tr("Role: (optional)"), Role);
  form->addRow(tr("Instruction for analyzing multiple documents:"), MultipleTask);
  form->addRow(tr("Instruction for analyzing a single document:"), SingleTask);
  form->addRow(tr("Warnings: (optional)"), Warning);
  form->addRow(tr("Responses ore required to fit on a single line:"), lineRow);
  form->addRow(tr("Expected variable type:"), DocumentType);
  form->addRow(tr("Value labels:"), LabelList);
  form->addRow(tr("Size of blocks (in tokens):"), Blocksize);
  auto* buttons = new QHBoxLayout;
  LoadBtn = new QPushButton(tr("Load"), this);
  SaveBtn = new QPushButton(tr("Save"), this);
  SaveBtn->setDefault(true);
  BitBtn1 = new QPushButton(tr("New"), this);
  buttons->addWidget(LoadBtn);
  buttons->addWidget(SaveBtn);
  buttons->addWidget(BitBtn1);
  form->addRow(buttons);

  // Description, Role and Warning are left unconnected because CheckSave does not look at them.
  for (QLineEdit* e : {PublicName, ShortName})
    connect(e, &QLineEdit::textChanged, this, [this] { CheckSave(); });
  for (QPlainTextEdit* m : {MultipleTask, SingleTask, LabelList})
    connect(m, &QPlainTextEdit::textChanged, this, [this] { CheckSave(); });
  connect(DocumentType, &QComboBox::currentIndexChanged, this, [this] { CheckSave(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
  connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { ClearForm(); });
  // This call must come after every widget exists, because ClearForm touches all of them and then
  // calls CheckSave.
  ClearForm();
}

void TAIScriptEditorDlg::CheckSave() {
  // Only for the type at index 2 is the label list shown and counted toward enabling Save.
  const bool nominal = DocumentType->currentIndex() == 2;
  LabelList->setVisible(nominal);
  // Lines are counted after trimming, so blank lines at the ends don't count, but blank lines in
  // between do. For example, "a\nb" counts 2, while an empty text still counts 1, so at least two
  // labels are needed.
  const int labelLines = LabelList->toPlainText().trimmed().split(QLatin1Char('\n')).size();
  // Minimum trimmed lengths are 5, 4, 20 and 20. For example, the public name "Tone" keeps Save
  // disabled.
  SaveBtn->setEnabled(
      PublicName->text().trimmed().size() >= 5 && ShortName->text().trimmed().size() >= 4 &&
      MultipleTask->toPlainText().trimmed().size() >= 20 &&
      SingleTask->toPlainText().trimmed().size() >= 20 && (!nominal || labelLines >= 2));
}

void TAIScriptEditorDlg::ClearForm() {
  for (QLineEdit* e : {PublicName, ShortName, VarName}) e->clear();
  for (QPlainTextEdit* m : {Description, Role, MultipleTask, SingleTask, Warning, LabelList})
    m->clear();
  isNotSingleLine->setChecked(true);
  Blocksize->setValue(10000);
  DocumentType->setCurrentIndex(0);
  // Saving is pointed back at the scripts folder, so a new script does not land in the folder of a
  // script loaded earlier.
  saveFolder_ = programFolders().AIScriptsFolder;
  CheckSave();
}

bool TAIScriptEditorDlg::LoadScript(const QString& filename) {
  ScriptType s;
  bool ok = false;
  // A thrown error shows its own text, and a false result shows a fixed message. In both cases no
  // field has been changed yet.
  try {
    ok = RetrieveScriptInfo(filename, s);
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
    return false;
  }
  if (!ok) {
    ShowMessageText(QStringLiteral("This script cannot be loaded!"));
    return false;
  }
  PublicName->setText(s.PublicName);
  ShortName->setText(s.Name);
  Description->setPlainText(s.Description);
  Role->setPlainText(s.Role);
  MultipleTask->setPlainText(s.MultipleTask);
  SingleTask->setPlainText(s.SingleTask);
  Warning->setPlainText(s.Warning);
  (s.SingleLine ? isSingleLine : isNotSingleLine)->setChecked(true);
  Blocksize->setValue(s.Blocksize);
  VarName->setText(s.VariableName);
  LabelList->setPlainText(s.ValueLabels);
  // The comparison ignores letter case, and if several entries match, the last one wins.
  int type = -1;
  for (int i = 0; i < EnglishVariableTypes().size(); ++i)
    if (EnglishVariableTypes()[i].compare(s.Variable, Qt::CaseInsensitive) == 0) type = i;
  if (type < 0) {
    ShowMessageText(QStringLiteral("Variable type not found! It will be set to Document"));
    type = 0;
  }
  DocumentType->setCurrentIndex(type);
  // absolutePath has no trailing separator, so one is added here. SaveBtnClick then joins the
  // folder and the name directly.
  saveFolder_ = QFileInfo(filename).absolutePath() + QLatin1Char('/');
  CheckSave();
  return true;
}

void TAIScriptEditorDlg::LoadBtnClick() {
  const QString file = interaction().chooseOpenFile(
      tr("Load"), saveFolder_, tr("AI Data script") + QStringLiteral(" (*.aiscrt)"));
  if (!file.isEmpty()) LoadScript(file);
}

void TAIScriptEditorDlg::SaveBtnClick() {
  // The method is public and can be called without the button, so the enable rule is checked again
  // here.
  if (!SaveBtn->isEnabled()) return;
  // The file name comes from the descriptive name, which the validator keeps free of characters a
  // file name cannot hold.
  const QString file = saveFolder_ + PublicName->text().trimmed() + ScriptExtension;
  if (QFileInfo::exists(file) && !AskYesNo(QStringLiteral("Do you want to overwrite this script?")))
    return;
  ScriptType s;
  s.Name = ShortName->text();
  s.Description = Description->toPlainText();
  s.Role = Role->toPlainText();
  s.MultipleTask = MultipleTask->toPlainText();
  s.SingleTask = SingleTask->toPlainText();
  s.Warning = Warning->toPlainText();
  s.SingleLine = isSingleLine->isChecked();
  s.Blocksize = Blocksize->value();
  // value() gives an empty string for an index outside the list, such as -1 when nothing is
  // selected.
  s.Variable = EnglishVariableTypes().value(DocumentType->currentIndex());
  s.VariableName = VarName->text();
  s.ValueLabels = LabelList->toPlainText();
  try {
    // A failed write is reported, and the dialog stays open with its fields unchanged.
    WriteScriptFile(file, s);
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
  }
}

}  // namespace vx
