/*
 * Implements the Python and R function editor and the text transformation dialog. TPythonDlg holds
 * one script in a Scintilla editor with Python highlighting and lets the user try it on sample
 * text through vx::RunScriptOnText. One instance per run is kept behind a guarded pointer, so
 * RunPythonFunctionOnText can apply the last edited function. TDocTransformDlg lists the routines
 * supplied by the main window through docTransformHooks, lets the user pick a destination variable
 * and passes a DocTransformRequest to TransformDocuments. The hooks must be filled before that
 * dialog is built, because its Edit and New buttons are shown only for hooks already set.
 */
#include "engine/PythonFrm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "data/ProjectPackage.h"
#include "engine/DocTransform.h"
#include "engine/PostScripts.h"
#include "engine/Preprocess.h"
#include "engine/QsciWidgets.h"
#include "services/Messages.h"

namespace vx {

// A function-local static, so every caller reads and writes the same switch; it starts on Python.
bool& PythonLanguage() {
  static bool python = true;
  return python;
}

TPythonDlg::TPythonDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TPythonDlg");
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  // The three panes share one vertical splitter: the script on top, the sample input below it and
  // the read-only results at the bottom.
  auto* splitter = new QSplitter(Qt::Vertical, this);
  mmScript = new QsciScintilla(splitter);
  mmScript->setObjectName("mmScript");
  mmScript->setUtf8(true);
  mmScript->setFolding(QsciScintilla::BoxedTreeFoldStyle);
  mmScript->setMarginLineNumbers(0, true);
  mmScript->setMarginWidth(0, QStringLiteral("0000"));
  mmScript->setIndentationsUseTabs(true);
  // The lexer is parented to the editor and is deleted with it; R functions get the same Python
  // highlighting.
  mmScript->setLexer(new QsciLexerPython(mmScript));
  mmText = new QPlainTextEdit(QStringLiteral("{Enter sample text here}"), splitter);
  mmText->setObjectName("mmText");
  mmResults = new QPlainTextEdit(splitter);
  mmResults->setObjectName("mmResults");
  mmResults->setReadOnly(true);
  layout->addWidget(splitter);
  auto* buttons = new QHBoxLayout;
  TestBtn = new QPushButton(tr("Test"), this);
  TestBtn->setObjectName("TestBtn");
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = new QPushButton(tr("Cancel"), this);
  HelpBtn = new QPushButton(tr("Help"), this);
  HelpBtn->setEnabled(false);
  buttons->addWidget(TestBtn);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  layout->addLayout(buttons);
  connect(TestBtn, &QPushButton::clicked, this, &TPythonDlg::TestBtnClick);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // The title and the starting template follow PythonLanguage at construction; NewFunction and
  // EditFunction read the switch again each time they open.
  applyLanguage();
  SetFunctionText(FunctionTemplate(PythonLanguage()));
  resize(700, 600);
}

void TPythonDlg::applyLanguage() {
  setWindowTitle(PythonLanguage() ? tr("Python Editor") : tr("R Editor"));
}

QString TPythonDlg::FunctionText() const { return mmScript->text(); }
void TPythonDlg::SetFunctionText(const QString& text) { mmScript->setText(text); }

// The routine name is only tested for emptiness; the template replaces whatever the editor held
// before.
bool TPythonDlg::NewFunction(const QString& routineName) {
  if (routineName.isEmpty()) return false;
  applyLanguage();
  SetFunctionText(FunctionTemplate(PythonLanguage()));
  // Modal: returns once OK or Cancel closes the dialog, and the edited text stays in the editor
  // either way.
  return exec() == QDialog::Accepted;
}

bool TPythonDlg::EditFunction(const QString& function) {
  if (function.isEmpty()) return false;
  applyLanguage();
  SetFunctionText(function);
  return exec() == QDialog::Accepted;
}

// Writes the editor text as it is now, in the language of the current switch, whether or not the
// last exec was accepted.
bool TPythonDlg::SaveFunction(const QString& fileName) {
  return SaveFunctionFile(fileName, FunctionText(), PythonLanguage());
}

// Returns r.text even when the run failed; a message box appears only when the script did not run
// and an error text was reported.
QString TPythonDlg::RunScriptOnText(const QString& text) {
  const TextRunResult r = vx::RunScriptOnText(FunctionText(), PythonLanguage(), text);
  if (!r.ran && !r.error.isEmpty()) ShowMessageText(r.error);
  return r.text;
}

void TPythonDlg::TestBtnClick() {
  const TextRunResult r =
      vx::RunScriptOnText(FunctionText(), PythonLanguage(), mmText->toPlainText());
  // A successful run, or a failure without an error text, shows the returned text; otherwise the
  // error text goes into the results pane.
  mmResults->setPlainText(r.succeeded || r.error.isEmpty() ? r.text : r.error);
  if (!r.ran && !r.error.isEmpty()) ShowMessageText(r.error);
}

namespace {
// QPointer becomes null when the dialog is destroyed, so PythonDlg builds a new one instead of
// returning a dangling pointer.
QPointer<TPythonDlg>& pythonDialog() {
  static QPointer<TPythonDlg> dialog;
  return dialog;
}
}  // namespace

TPythonDlg* PythonDlg(QWidget* parent) {
  // The parent is used only on first creation; later calls ignore it.
  if (!pythonDialog()) pythonDialog() = new TPythonDlg(parent);
  return pythonDialog();
}

QString RunPythonFunctionOnText(const QString& text) {
  // Without an editor there is no function to apply.
  if (!pythonDialog()) return text;
  return pythonDialog()->RunScriptOnText(text);
}

// One hook set for the whole program, filled by the main window; unset members make the dialog
// hide or skip the matching feature.
DocTransformHooks& docTransformHooks() {
  static DocTransformHooks hooks;
  return hooks;
}

// --- Document transform -----------------------------------------------------------------------

TDocTransformDlg::TDocTransformDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TDocTransformDlg");
  setWindowTitle(tr("Text Transformation"));
  auto* form = new QFormLayout(this);
  auto* routineRow = new QHBoxLayout;
  APreprocessingList = new QComboBox(this);
  APreprocessingList->setObjectName("APreprocessingList");
  APreprocessingList->setMaxVisibleItems(40);
  EditPreprocessingBtn = new QPushButton(tr("Edit"), this);
  EditPreprocessingBtn->setObjectName("EditPreprocessingBtn");
  EditPreprocessingBtn->setToolTip(tr("Edit module properties"));
  NewPreprocessingBtn = new QPushButton(tr("New"), this);
  NewPreprocessingBtn->setObjectName("NewPreprocessingBtn");
  NewPreprocessingBtn->setToolTip(tr("Add a preprocessing module"));
  routineRow->addWidget(APreprocessingList, 1);
  routineRow->addWidget(EditPreprocessingBtn);
  routineRow->addWidget(NewPreprocessingBtn);
  form->addRow(tr("Transformation:"), routineRow);
  isOverwrite = new QRadioButton(tr("Overwrite existing variable"), this);
  isOverwrite->setObjectName("isOverwrite");
  isNew = new QRadioButton(tr("Store into a new variable named:"), this);
  isNew->setObjectName("isNew");
  isNew->setChecked(true);
  NewVarName = new QLineEdit(this);
  NewVarName->setObjectName("NewVarName");
  // New variable names are limited to ten characters.
  NewVarName->setMaxLength(10);
  auto* newRow = new QHBoxLayout;
  newRow->addWidget(isNew);
  newRow->addWidget(NewVarName);
  form->addRow(tr("Destination:"), isOverwrite);
  form->addRow(QString(), newRow);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = new QPushButton(tr("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  form->addRow(buttons);
  connect(isOverwrite, &QRadioButton::toggled, this, &TDocTransformDlg::RefreshButtons);
  // textEdited fires only for user edits, so the setText below does not call this handler again;
  // the cursor is put back because setText moves it to the end.
  connect(NewVarName, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int at = NewVarName->cursorPosition();
    NewVarName->setText(text.toUpper());
    NewVarName->setCursorPosition(at);
  });
  connect(NewVarName, &QLineEdit::textChanged, this, &TDocTransformDlg::RefreshButtons);
  // The tooltip shows the routine file's #DESC text, or nothing when the routine lies in neither
  // Proof folder.
  connect(APreprocessingList, &QComboBox::currentIndexChanged, this, [this] {
    const QString file = LocateRoutineFile(APreprocessingList->currentText());
    APreprocessingList->setToolTip(file.isEmpty() ? QString() : ReadRoutineDescription(file));
  });
  // The list is refilled after the editor returns, in case it added or renamed routines.
  connect(EditPreprocessingBtn, &QPushButton::clicked, this, [this] {
    if (!LocateRoutineFile(APreprocessingList->currentText()).isEmpty() &&
        docTransformHooks().editRoutine)
      docTransformHooks().editRoutine(APreprocessingList->currentText());
    FillRoutines();
  });
  connect(NewPreprocessingBtn, &QPushButton::clicked, this, [this] {
    // The menu opens at the button's top right corner, and exec blocks until a choice is made or
    // the menu is dismissed.
    if (QMenu* menu = docTransformHooks().routineMenu ? docTransformHooks().routineMenu() : nullptr)
      menu->exec(NewPreprocessingBtn->mapToGlobal(QPoint(NewPreprocessingBtn->width(), 0)));
    FillRoutines();
  });
  connect(OKBtn, &QPushButton::clicked, this, &TDocTransformDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Visibility is decided once, here, from the hooks set at construction time.
  EditPreprocessingBtn->setVisible(bool(docTransformHooks().editRoutine));
  NewPreprocessingBtn->setVisible(bool(docTransformHooks().routineMenu));
}

void TDocTransformDlg::FillRoutines() {
  // Remembered across calls and across instances: when the box is still empty, as on the first
  // fill of a new dialog, the choice made in an earlier fill is restored.
  static QString previous;
  const QString keep = APreprocessingList->count() ? APreprocessingList->currentText() : previous;
  // Signals are blocked so clearing and refilling do not run the tooltip handler for every
  // intermediate index.
  const QSignalBlocker block(APreprocessingList);
  APreprocessingList->clear();
  if (docTransformHooks().routines) APreprocessingList->addItems(docTransformHooks().routines());
  const int at = APreprocessingList->findText(keep);
  // Falls back to the first routine when the previous one is gone, and to no selection on an empty
  // list, which keeps OK disabled.
  APreprocessingList->setCurrentIndex(at >= 0 ? at : (APreprocessingList->count() ? 0 : -1));
  previous = APreprocessingList->currentText();
  RefreshButtons();
}

void TDocTransformDlg::RefreshButtons() {
  // Overwriting needs user right 4; without it a checked overwrite is switched over to a new
  // variable.
  isOverwrite->setEnabled(UserHasRight(4));
  if (!isOverwrite->isEnabled() && isOverwrite->isChecked()) isNew->setChecked(true);
  const QString name = NewVarName->text().trimmed();
  // A new name must differ from the source ignoring case: source "TEXT" with " text " typed trims
  // to "text", so OK stays disabled.
  OKBtn->setEnabled(APreprocessingList->currentIndex() >= 0 &&
                    (isOverwrite->isChecked() ||
                     (!name.isEmpty() && name.compare(source_, Qt::CaseInsensitive) != 0)));
}

bool TDocTransformDlg::Execute(const QString& sourceVariable) {
  source_ = sourceVariable;
  // The list is refilled on every call, so routines added since the last showing appear.
  FillRoutines();
  exec();
  return Transformed;
}

void TDocTransformDlg::OKBtnClick() {
  // The checks run again so a click cannot act on a stale enabled state.
  RefreshButtons();
  if (!OKBtn->isEnabled()) return;
  DocTransformRequest request;
  request.source = source_;
  request.overwrite = isOverwrite->isChecked();
  request.newName = NewVarName->text().trimmed();
  request.routine = APreprocessingList->currentText();
  // The dialog closes even when the transform did not finish; Transformed records whether
  // TransformDocuments reported Done.
  Transformed = TransformDocuments(request) == DocTransformResult::Done;
  accept();
}

}  // namespace vx
