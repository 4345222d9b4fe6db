/*
 * Dialog that runs one AI task over ticked text variables of the current case or of all cases, and
 * hands the choices to RunDocTransform. The task is either a script file from the AI scripts
 * folder or the own-question entry. Execute restores saved choices on the first opening, refills
 * the variable and script lists, then validates the selected script before showing the dialog
 * modally. ScriptListChange sets task_ and taskValid_, which EnableButtons and OKBtnClick read,
 * and every widget change reruns EnableButtons. The destructor writes the script, case and output
 * choices back to the settings, but only once the dialog has been opened.
 */
#include "ai/AIDocTransformFrm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "ai/AIHub.h"
#include "data/DataModule.h"
#include "platform/Dbf.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Settings.h"

namespace vx {

namespace {
// Settings section holding the three remembered choices, read in Execute and written in the
// destructor.
const QString kSection = QStringLiteral("AI");
}

TAIDocTransformDlg::TAIDocTransformDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AIDocTransformDlg"));
  setWindowTitle(tr("Text Transformation"));
  auto* layout = new QVBoxLayout(this);
  Groupbox = new QGroupBox(tr("What to analyze or transform:"), this);
  auto* taskRow = new QHBoxLayout(Groupbox);
  ScriptList = new QComboBox(Groupbox);
  ScriptList->setObjectName(QStringLiteral("ScriptList"));
  ScriptList->setMaxVisibleItems(40);
  WarningBtn = new QPushButton(QStringLiteral("!"), Groupbox);
  WarningBtn->setObjectName(QStringLiteral("WarningBtn"));
  WarningBtn->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
  WarningBtn->setToolTip(tr("Warning!"));
  taskRow->addWidget(ScriptList, 1);
  taskRow->addWidget(WarningBtn);
  layout->addWidget(Groupbox);
  layout->addWidget(new QLabel(tr("Text variables:"), this));
  VarList = new QListWidget(this);
  VarList->setObjectName(QStringLiteral("VarList"));
  layout->addWidget(VarList);
  auto* cases = new QHBoxLayout;
  isCurrentCase = new QRadioButton(tr("Current case only"), this);
  isAllCases = new QRadioButton(tr("All cases"), this);
  isCurrentCase->setChecked(true);
  cases->addWidget(isCurrentCase);
  cases->addWidget(isAllCases);
  layout->addLayout(cases);
  GroupBox1 = new QGroupBox(tr("Output:"), this);
  auto* out = new QGridLayout(GroupBox1);
  isStoreResults = new QRadioButton(tr("Store results in a new variable:"), GroupBox1);
  isStoreResults->setChecked(true);
  NewVarName = new QLineEdit(GroupBox1);
  NewVarName->setObjectName(QStringLiteral("NewVarName"));
  // Names are capped at 10 characters of letters, digits and underscore; the textEdited handler
  // below upper-cases them as typed.
  NewVarName->setMaxLength(10);
  NewVarName->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), NewVarName));
  Label3 = new QLabel(GroupBox1);
  isShowText = new QRadioButton(tr("Show in text dialog box"), GroupBox1);
  isDoBoth = new QRadioButton(tr("Do both"), GroupBox1);
  out->addWidget(isStoreResults, 0, 0);
  out->addWidget(NewVarName, 0, 1);
  out->addWidget(Label3, 0, 2);
  out->addWidget(isShowText, 1, 0);
  out->addWidget(isDoBoth, 2, 0);
  layout->addWidget(GroupBox1);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  BitBtn1 = new QPushButton(tr("Cancel "), this);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(BitBtn1);
  layout->addLayout(buttons);

  // fillScripts blocks this signal while refilling, so Execute calls ScriptListChange itself
  // afterwards.
  connect(ScriptList, &QComboBox::currentIndexChanged, this, [this] { ScriptListChange(); });
  connect(WarningBtn, &QPushButton::clicked, this, [this] { showWarning(); });
  connect(Groupbox, &QGroupBox::clicked, this, [this] { showWarning(); });
  connect(VarList, &QListWidget::itemChanged, this, [this] { EnableButtons(); });
  for (QRadioButton* r : {isCurrentCase, isAllCases, isStoreResults, isShowText, isDoBoth})
    connect(r, &QRadioButton::toggled, this, [this] { EnableButtons(); });
  connect(NewVarName, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t != t.toUpper()) NewVarName->setText(t.toUpper());
    EnableButtons();
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

TAIDocTransformDlg::~TAIDocTransformDlg() {
  // While firstOpening_ is still set, Execute never ran and the widgets hold constructor defaults;
  // writing them would overwrite the saved choices.
  if (firstOpening_) return;
  try {
    WriteIniString(kSection, QStringLiteral("Data Script"), ScriptList->currentText());
    WriteIniBool(kSection, QStringLiteral("Data all cases"), isAllCases->isChecked());
    // Output code 1 is show, 3 is both and 2 is store. Execute reads back the same mapping, with 2
    // as its default.
    WriteIniInteger(kSection, QStringLiteral("Data output"),
                    isShowText->isChecked() ? 1
                    : isDoBoth->isChecked() ? 3
                                            : 2);
  } catch (...) {
    // A read-only settings file costs only these choices.
  }
}

// Builds the "[A,B]" form in list order; with nothing ticked it yields "[]", two characters, which
// is why callers test for a size of at least 3.
QString TAIDocTransformDlg::VarListText() const {
  QStringList ticked;
  for (int i = 0; i < VarList->count(); ++i)
    if (VarList->item(i)->checkState() == Qt::Checked) ticked << VarList->item(i)->text();
  return QLatin1Char('[') + ticked.join(QLatin1Char(',')) + QLatin1Char(']');
}

void TAIDocTransformDlg::fillVariables() {
  // With items already listed, their current ticks survive the refill; on the first fill the
  // previousVars_ text is used instead.
  const QString previous = VarList->count() ? VarListText() : previousVars_;
  VarList->clear();
  TDM& dm = DM();
  QStringList names;
  dm.GetFieldNames(names);
  // Starts at 1, so the first field name is never offered; only string, blob, memo and wide-string
  // fields are listed, each unticked at first.
  for (int i = 1; i < names.size(); ++i) {
    const int type = dm.GetFieldType(names[i]);
    if (type != ftString && type != ftBlob && type != ftMemo && type != ftWideString) continue;
    auto* item = new QListWidgetItem(names[i], VarList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  const QString current = currentVariable ? currentVariable() : QString();
  QString p = previous;
  const int currentType = current.isEmpty() ? 0 : dm.GetFieldType(current);
  // When at most one variable was ticked (no comma) and the current variable is a blob or memo
  // field, the earlier choice is dropped so that field gets ticked instead; e.g. "[NOTES]" with
  // current memo field DOC ends with only DOC ticked.
  if (!p.contains(QLatin1Char(',')) && (currentType == ftBlob || currentType == ftMemo)) p.clear();
  // Fewer than 3 characters means "[]" or empty, i.e. nothing ticked, so only the current variable
  // is ticked, and none if it is not a listed text field.
  if (p.size() < 3) {
    for (int i = 0; i < VarList->count(); ++i)
      if (VarList->item(i)->text() == current) VarList->item(i)->setCheckState(Qt::Checked);
  } else {
    // Turns "[A,B]" into ",A,B," so each name is matched whole as ",A,"; a plain search would let
    // A match inside AB.
    p = QLatin1Char(',') + p.mid(1, p.size() - 2) + QLatin1Char(',');
    for (int i = 0; i < VarList->count(); ++i)
      if (p.contains(QLatin1Char(',') + VarList->item(i)->text() + QLatin1Char(',')))
        VarList->item(i)->setCheckState(Qt::Checked);
  }
}

void TAIDocTransformDlg::fillScripts(const QString& wanted) {
  // Keeps clearing and refilling from running ScriptListChange for every intermediate index.
  const QSignalBlocker block(ScriptList);
  ScriptList->clear();
  const QDir folder(programFolders().AIScriptsFolder);
  for (const QFileInfo& f :
       folder.entryInfoList({QStringLiteral("*") + ScriptExtension}, QDir::Files))
    ScriptList->addItem(f.completeBaseName());
  ScriptList->addItem(OwnQuestionItem);
  const int at = ScriptList->findText(wanted);
  // An unknown or empty wanted name falls back to the first entry.
  ScriptList->setCurrentIndex(at >= 0 ? at : 0);
}

void TAIDocTransformDlg::Execute() {
  // On later openings the current selection is kept across the refill of the script list.
  QString wanted = ScriptList->currentText();
  if (firstOpening_) {
    firstOpening_ = false;
    wanted = ReadIniString(kSection, QStringLiteral("Data Script"), QString());
    (ReadIniBool(kSection, QStringLiteral("Data all cases"), true) ? isAllCases : isCurrentCase)
        ->setChecked(true);
    const int output = ReadIniInteger(kSection, QStringLiteral("Data output"), 2);
    (output == 1 ? isShowText : output == 3 ? isDoBoth : isStoreResults)->setChecked(true);
  }
  fillVariables();
  fillScripts(wanted);
  // Needed because fillScripts suppressed the change signal; this sets task_, tooltips and the OK
  // state for the restored selection.
  ScriptListChange();
  exec();
}

void TAIDocTransformDlg::ScriptListChange() {
  const QString item = ScriptList->currentText();
  // Cleared first so a failed load leaves the task invalid; task_ itself keeps its earlier value
  // in that case.
  taskValid_ = false;
  if (item == OwnQuestionItem) {
    task_ = OwnQuestionTask();
    taskValid_ = true;
  } else if (!item.isEmpty()) {
    try {
      ScriptType script;
      taskValid_ =
          RetrieveScriptInfo(programFolders().AIScriptsFolder + item + ScriptExtension, script);
      if (taskValid_) task_ = script;
    } catch (const std::exception& e) {
      ShowMessageText(QString::fromUtf8(e.what()));
    }
    // Also shown after an exception's message, so a script that throws produces two messages.
    if (!taskValid_) ShowMessageText(QStringLiteral("Not a valid script"));
  }
  ScriptList->setToolTip(taskValid_ ? task_.Description : QString());
  // The warning button is live only for a valid task carrying warning text, the same test
  // showWarning applies.
  WarningBtn->setEnabled(taskValid_ && !task_.Warning.isEmpty());
  WarningBtn->setToolTip(taskValid_ ? task_.Warning : tr("Warning!"));
  Label3->setText(tr("of type %1").arg(task_.TranslateVariable.toUpper()));
  EnableButtons();
}

void TAIDocTransformDlg::EnableButtons() {
  const bool all = isAllCases->isChecked();
  // The output choices only matter for all cases, so they are disabled for the current case only.
  GroupBox1->setEnabled(all);
  // OK needs a valid task, at least one ticked variable ("[A]" is 3 characters) and either a new
  // name of 2 or more characters, the current case only, or show-only output. E.g. all cases,
  // store output and name "X" leave OK disabled; "XY" enables it.
  OKBtn->setEnabled(
      taskValid_ && VarListText().size() >= 3 &&
      (NewVarName->text().size() >= 2 || isCurrentCase->isChecked() || isShowText->isChecked()));
}

void TAIDocTransformDlg::showWarning() {
  if (taskValid_ && !task_.Warning.isEmpty()) ShowMessageText(task_.Warning);
}

void TAIDocTransformDlg::OKBtnClick() {
  // Public and callable without the button, so the state computed by EnableButtons is checked
  // again here.
  if (!OKBtn->isEnabled()) return;
  DocTransformChoice c;
  c.task = task_;
  if (ScriptList->currentText() == OwnQuestionItem) {
    QString question;
    // No question callback, or a cancelled question, closes the whole dialog as rejected rather
    // than returning to it.
    if (!askQuestion || !askQuestion(question)) {
      reject();
      return;
    }
    // The question goes into the copy in c.task; task_ stays unchanged.
    PutQuestion(c.task, question);
  }
  const QString list = VarListText();
  // Strips the brackets and splits on commas: "[A,B]" becomes "A,B" and then A and B.
  c.variables = list.mid(1, list.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts);
  c.allCases = isAllCases->isChecked();
  c.output = isShowText->isChecked() ? DocOutput::Show
             : isDoBoth->isChecked() ? DocOutput::Both
                                     : DocOutput::Store;
  c.newName = NewVarName->text();
  c.source = currentVariable ? currentVariable() : QString();
  // Without a current variable the first ticked variable becomes the source.
  if (c.source.isEmpty() && !c.variables.isEmpty()) c.source = c.variables.first();
  last_ = RunDocTransform(aiHub(), c);
  // Only a finished run accepts and closes the dialog; the report stays readable through LastRun
  // in every case.
  if (last_.end == RunEnd::Finished) {
    accept();
    return;
  }
  // Refused: the choices stay for a correction.
  if (last_.end == RunEnd::BadName) NewVarName->setFocus();
}

}  // namespace vx
