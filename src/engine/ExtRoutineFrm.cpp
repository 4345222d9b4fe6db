/*
 * Edits the settings of an external preprocessing routine, which is either a shared library or a
 * program. The mode is decided from the program path alone: EdProgramChange shows the function
 * list and buffer factor for a library, or the working folder, parameters and macro help for a
 * program. EdWorkdir holds the working folder in program mode and the chosen function name in
 * library mode. LoadPreprocessingRoutine and SavePreprocessingRoutine move the fields to and from
 * a RoutineSettings file. CheckButtons keeps OK enabled only when the current mode has its
 * required fields.
 */
#include "ExtRoutineFrm.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engine/LibraryExports.h"
#include "engine/Preprocess.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

TExtRoutineDlg::TExtRoutineDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("External Preprocessing Routine Settings"));
  setModal(true);

  EdProgram = new QLineEdit(this);
  BrowseBtn = new QPushButton(QStringLiteral("..."), this);
  Label3 = new QLabel(QStringLiteral("Working dir:"), this);
  EdWorkdir = new QLineEdit(this);
  FunctionList = new QComboBox(this);
  Label4 = new QLabel(QStringLiteral("Parameters:"), this);
  EdParam = new QLineEdit(this);
  EdBuffer = new QDoubleSpinBox(this);
  // The buffer is a factor of the original text size, from 1 to 10.
  EdBuffer->setRange(1, 10);
  EdBuffer->setDecimals(4);
  EdBuffer->setValue(2);
  BufferText = new QLabel(QStringLiteral("times the size of the original text"), this);
  MacroMemo = new QPlainTextEdit(this);
  MacroMemo->setReadOnly(true);
  MacroMemo->setPlainText(
      QStringLiteral(" $IN - Input file\n $OUT - Output file\n $TEMP - Temporary folder"));
  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Program:"), this), 0, 0);
  grid->addWidget(EdProgram, 0, 1);
  grid->addWidget(BrowseBtn, 0, 2);
  grid->addWidget(Label3, 1, 0);
  grid->addWidget(EdWorkdir, 1, 1);
  // The function list and the working-folder field share one grid cell; EdProgramChange keeps only
  // one of them visible.
  grid->addWidget(FunctionList, 1, 1);
  grid->addWidget(Label4, 2, 0);
  grid->addWidget(EdParam, 2, 1);
  auto* bufferRow = new QHBoxLayout;
  bufferRow->addWidget(EdBuffer);
  bufferRow->addWidget(BufferText, 1);
  grid->addLayout(bufferRow, 3, 1);
  grid->addWidget(MacroMemo, 4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(EdProgram, &QLineEdit::textChanged, this, [this] {
    EdProgramChange();
    CheckButtons();
  });
  connect(EdParam, &QLineEdit::textChanged, this, [this] { CheckButtons(); });
  connect(FunctionList, &QComboBox::currentIndexChanged, this, [this] {
    // Filling the list fires currentIndexChanged; skipping it keeps the stored function name in
    // EdWorkdir until indexOf has looked it up.
    if (filling_) return;
    FunctionListChange();
    CheckButtons();
  });
  connect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  // With an empty program field, this sets up the program-mode layout.
  EdProgramChange();
  CheckButtons();
}

bool TExtRoutineDlg::isLibrary() const { return IsRoutineLibrary(EdProgram->text()); }

// Returns the text as given if it names an existing file, otherwise the same name under
// ProgramFolder, otherwise an empty string.
QString TExtRoutineDlg::programPath() const {
  const QString text = EdProgram->text();
  if (text.isEmpty()) return {};
  if (QFileInfo(text).isFile()) return text;
  const QString inProgramFolder = programFolders().ProgramFolder + text;
  if (!programFolders().ProgramFolder.isEmpty() && QFileInfo(inProgramFolder).isFile())
    return inProgramFolder;
  return {};
}

void TExtRoutineDlg::EdProgramChange() {
  const bool library = isLibrary();
  FunctionList->setVisible(library);
  EdBuffer->setVisible(library);
  BufferText->setVisible(library);
  EdWorkdir->setVisible(!library);
  EdParam->setVisible(!library);
  MacroMemo->setVisible(!library);
  Label3->setText(library ? QStringLiteral("Function:") : QStringLiteral("Working dir:"));
  Label4->setText(library ? QStringLiteral("Buffer size:") : QStringLiteral("Parameters:"));
  if (!library) return;
  const QString path = programPath();
  if (path.isEmpty()) return;

  QStringList names;
  for (const QString& name : ListLibraryExports(path))
    if (name.startsWith(QStringLiteral("VX"))) names << name;
  filling_ = true;
  FunctionList->clear();
  FunctionList->addItems(names);
  // Reselects the stored function if it is still exported. Example: names ["VXA", "VXB"] with
  // EdWorkdir "VXB" gives index 1; with "foo", index 0 is chosen.
  const int chosen = names.indexOf(EdWorkdir->text());
  FunctionList->setCurrentIndex(names.isEmpty() ? -1 : (chosen >= 0 ? chosen : 0));
  filling_ = false;
  // With no names, the list stays at index -1, so CheckButtons keeps OK disabled.
  if (names.isEmpty())
    ShowMessageText(QStringLiteral("No compatible functions!"));
  else
    FunctionListChange();
}

void TExtRoutineDlg::FunctionListChange() {
  if (FunctionList->currentIndex() >= 0) EdWorkdir->setText(FunctionList->currentText());
}

void TExtRoutineDlg::CheckButtons() {
  // A library needs a file that exists and a chosen function. A program only needs parameters
  // here; whether the program exists is checked in OkBtnClick.
  if (isLibrary())
    OkBtn->setEnabled(!programPath().isEmpty() && FunctionList->currentIndex() >= 0);
  else
    OkBtn->setEnabled(!EdParam->text().isEmpty());
}

void TExtRoutineDlg::OkBtnClick() {
  if (EdProgram->text().isEmpty()) {
    ShowMessageText(QStringLiteral("Program name cannot be left blank!"));
    EdProgram->setFocus();
    return;
  }
  if (programPath().isEmpty()) {
    ShowMessageText(QStringLiteral("Program not found!"));
    EdProgram->setFocus();
    return;
  }
  accept();
}

void TExtRoutineDlg::BrowseBtnClick() {
  const QString current = programPath();
  // Browsing starts in the current program's folder, or in ProgramFolder if no program is found.
  const QString folder =
      current.isEmpty() ? programFolders().ProgramFolder : QFileInfo(current).absolutePath();
  const QString chosen = interaction().chooseOpenFile(
      windowTitle(), folder,
      QStringLiteral("Programs or library (*);;Program (*);;Library (*.so *.so.* *.dll)"));
  if (!chosen.isEmpty()) EdProgram->setText(chosen);
}

void TExtRoutineDlg::LoadPreprocessingRoutine(const QString& fileName) {
  const RoutineSettings settings = ReadRoutineSettings(fileName);
  // Set before the program so that EdProgramChange can reselect the stored function.
  EdWorkdir->setText(settings.FolderFunction);
  QString program = settings.Program;
  const QString programFolder = programFolders().ProgramFolder;
  if (!programFolder.isEmpty() && !program.isEmpty() && QFileInfo::exists(programFolder + program))
    program = programFolder + program;
  {
    // Blocking textChanged avoids running EdProgramChange and CheckButtons before the parameters
    // and buffer are loaded. Both are called explicitly afterwards.
    const QSignalBlocker block(EdProgram);
    EdProgram->setText(program);
  }
  EdProgramChange();
  EdParam->setText(settings.Parameters);
  EdBuffer->setValue(settings.Buffer);
  CheckButtons();
}

void TExtRoutineDlg::SavePreprocessingRoutine(const QString& fileName) {
  RoutineSettings settings;
  // Stores the program text as typed, which may be an absolute path if it was loaded or browsed.
  settings.Program = EdProgram->text();
  settings.FolderFunction = EdWorkdir->text();
  settings.Parameters = EdParam->text();
  settings.Buffer = EdBuffer->value();
  WriteRoutineSettings(fileName, settings);
  CheckButtons();
}

}  // namespace vx
