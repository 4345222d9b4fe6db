// The routine settings dialog, driven headlessly.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ScriptedInteraction.h"
#include "ScriptsTestSupport.h"
#include "TestEnv.h"
#include "engine/ExtRoutineFrm.h"
#include "platform/IniFile.h"

namespace {

using namespace vx;
using vx::test::routineLibraryPath;
using vx::test::routineProgramPath;
using vx::test::ScopedInteraction;

// Each test runs under RoutineFolders, whose programFolders() and sharedRoutine() helpers the load
// and save test uses.
class ExtRoutineDlg : public vx::test::RoutineFolders {};

// Item texts are collected in index order, so callers that don't care about order must sort them.
QStringList items(const QComboBox* box) {
  QStringList list;
  for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
  return list;
}

}  // namespace

TEST_F(ExtRoutineDlg, NewRoutineStartsAsAProgram) {
  TExtRoutineDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("External Preprocessing Routine Settings"));
  // A new routine starts with a buffer multiplier of 2.
  EXPECT_DOUBLE_EQ(dlg.EdBuffer->value(), 2);
  EXPECT_EQ(dlg.Label3->text(), QStringLiteral("Working dir:"));
  EXPECT_EQ(dlg.Label4->text(), QStringLiteral("Parameters:"));
  // isVisibleTo(&dlg) asks whether the widget would show with the dialog. This works although the
  // headless dialog is never shown.
  EXPECT_FALSE(dlg.FunctionList->isVisibleTo(&dlg));
  EXPECT_TRUE(dlg.MacroMemo->isVisibleTo(&dlg));
  EXPECT_TRUE(dlg.MacroMemo->toPlainText().contains(QStringLiteral(" $TEMP - Temporary folder")));
  // A program needs parameters before OK.
  EXPECT_FALSE(dlg.OkBtn->isEnabled());
  dlg.EdParam->setText(QStringLiteral("$IN $OUT"));
  EXPECT_TRUE(dlg.OkBtn->isEnabled());
}

TEST_F(ExtRoutineDlg, LibraryOffersItsVxFunctions) {
  // ScopedInteraction records message boxes, so the "No compatible functions!" text can be read
  // back without a user.
  ScopedInteraction script;
  TExtRoutineDlg dlg;
  // Setting the program path alone switches the dialog to library mode. Label3 then names a
  // function, and EdWorkdir mirrors the selected function.
  dlg.EdProgram->setText(routineLibraryPath());
  EXPECT_EQ(dlg.Label3->text(), QStringLiteral("Function:"));
  EXPECT_EQ(dlg.Label4->text(), QStringLiteral("Buffer size:"));
  EXPECT_TRUE(dlg.FunctionList->isVisibleTo(&dlg));
  EXPECT_TRUE(dlg.EdBuffer->isVisibleTo(&dlg));
  EXPECT_FALSE(dlg.EdParam->isVisibleTo(&dlg));
  EXPECT_FALSE(dlg.MacroMemo->isVisibleTo(&dlg));
  QStringList names = items(dlg.FunctionList);
  // Sorted because the order in which the library lists its functions is not pinned.
  names.sort();
  EXPECT_EQ(names, (QStringList{"VXFill", "VXLength", "VXNothing", "VXUpper"}));
  EXPECT_EQ(dlg.EdWorkdir->text(), dlg.FunctionList->currentText());
  EXPECT_TRUE(dlg.OkBtn->isEnabled());

  dlg.FunctionList->setCurrentIndex(dlg.FunctionList->findText(QStringLiteral("VXLength")));
  EXPECT_EQ(dlg.EdWorkdir->text(), QStringLiteral("VXLength"));

  // A library without such functions.
  dlg.EdProgram->setText(vx::test::binaryDir() + "/libTW_LB.so");
  EXPECT_EQ(dlg.FunctionList->count(), 0);
  EXPECT_FALSE(dlg.OkBtn->isEnabled());
  EXPECT_EQ(script->texts("message"), QStringList{"No compatible functions!"});
}

TEST_F(ExtRoutineDlg, LoadAndSaveARoutineFile) {
  const QString programFolder = programFolders().ProgramFolder;
  // The library is copied into the program folder so the routine file can name it as the bare
  // "clean.Dll". Loading resolves that name to the full path, and saving writes the bare name
  // back.
  ASSERT_TRUE(QFile::copy(routineLibraryPath(), programFolder + "clean.Dll"));
  const QString file = sharedRoutine(
      "clean", "[ROUTINE]\r\nProgram=clean.Dll\r\nFolder/Function=VXFill\r\nBuffer=1.5\r\n");
  TExtRoutineDlg dlg;
  dlg.LoadPreprocessingRoutine(file);
  EXPECT_EQ(dlg.EdProgram->text(), programFolder + "clean.Dll");
  EXPECT_EQ(dlg.FunctionList->currentText(), QStringLiteral("VXFill"));
  EXPECT_EQ(dlg.EdWorkdir->text(), QStringLiteral("VXFill"));
  EXPECT_DOUBLE_EQ(dlg.EdBuffer->value(), 1.5);

  dlg.FunctionList->setCurrentIndex(dlg.FunctionList->findText(QStringLiteral("VXUpper")));
  dlg.EdBuffer->setValue(3);
  const QString saved = programFolders().SharedProofFolder + "saved.exp";
  dlg.SavePreprocessingRoutine(saved);
  const TIniFile ini(saved);
  EXPECT_EQ(ini.ReadString("ROUTINE", "Program", {}), QStringLiteral("clean.Dll"));
  EXPECT_EQ(ini.ReadString("ROUTINE", "Folder/Function", {}), QStringLiteral("VXUpper"));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("ROUTINE", "Buffer", 0), 3);

  // What the dialog saved loads as a library routine.
  EXPECT_TRUE(LoadExternalRoutine(true, QStringLiteral("saved")));
  EXPECT_EQ(ActivePreprocessing().FileType, RoutineLibrary);
  EXPECT_DOUBLE_EQ(ActivePreprocessing().BufferMult, 3);
}

TEST_F(ExtRoutineDlg, OkRefusesMissingPrograms) {
  struct Row {
    QString program;
    QString message;
  } rows[] = {
      {QString(), QStringLiteral("Program name cannot be left blank!")},
      {QStringLiteral("/nowhere/clean"), QStringLiteral("Program not found!")},
  };
  for (const Row& row : rows) {
    // A fresh script and dialog for each row keep one row's messages out of the next.
    ScopedInteraction script;
    TExtRoutineDlg dlg;
    dlg.EdProgram->setText(row.program);
    dlg.EdParam->setText(QStringLiteral("$IN"));
    dlg.OkBtnClick();
    EXPECT_EQ(script->texts("message"), QStringList{row.message});
    // A refused OK leaves the dialog without the Accepted result.
    EXPECT_NE(dlg.result(), QDialog::Accepted);
  }
  TExtRoutineDlg dlg;
  // A program that exists, given parameters, is accepted.
  dlg.EdProgram->setText(routineProgramPath());
  dlg.EdParam->setText(QStringLiteral("upper $IN $OUT"));
  dlg.OkBtnClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(ExtRoutineDlg, BrowsePutsTheChosenFileIntoProgram) {
  ScopedInteraction script;
  // The queued path answers the open-file prompt, and exactly one such prompt is expected.
  script->files.push_back(routineProgramPath());
  TExtRoutineDlg dlg;
  dlg.BrowseBtnClick();
  EXPECT_EQ(dlg.EdProgram->text(), routineProgramPath());
  EXPECT_EQ(script->texts("open").size(), 1);
}
