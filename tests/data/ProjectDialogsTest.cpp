// The case-description dialog and the data editing dialog, driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/CaseDescFrm.h"
#include "data/CaseDescriptor.h"
#include "data/Variables.h"
#include "services/Settings.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// Fields R3C_N0, NAME, AGE, TEXT (a document); one case.
CaseAccess smallData() {
  // Static, so the lambdas below can read them without capturing anything.
  static const QStringList names = {"R3C_N0", "NAME", "AGE", "TEXT"};
  static const QList<int> types = {1, 24, 3, 15};
  // CaseAccess holds the callbacks through which the descriptor reads cases; here each one answers
  // from the fixed lists above.
  CaseAccess a;
  a.fieldCount = [] { return static_cast<int>(names.size()); };
  a.fieldName = [](int i) { return names.at(i); };
  a.fieldType = [](int i) { return types.at(i); };
  // Every record number reads the same case, so moving to a record does nothing.
  a.goToRecord = [](int) {};
  a.recordNumber = [] { return 4; };
  a.fieldAsString = [](const QString& name) {
    if (name == "NAME") return QString("Smith");
    if (name == "AGE") return QString("42");
    // Every other field, TEXT included, reads "the document".
    return QString("the document");
  };
  return a;
}

// Fixture that writes an options file whose Description is "Name:" and points OptionsFileName at
// it, so the dialog's starting template and what OK stores can be read in that file.
class CaseDescDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    AnsiDataFile() = false;
    vpj = test::freshFolder("dlg") + "/HLDProj.vpj";
    test::writeAll(vpj, "[OPTIONS]\r\nDescription=Name:\r\n");
    OptionsFileName() = vpj;
    variableList().clear();
  }
  void TearDown() override { OptionsFileName().clear(); }
  QString vpj;
  // Built by member initialisation, before SetUp runs, from the callbacks of smallData.
  CaseDescriptor descriptor{smallData()};
};

TEST_F(CaseDescDialog, ShowsTemplateAndInsertableVariables) {
  TCaseDescDlg dlg(descriptor);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Case description");
  EXPECT_EQ(dlg.DescString->text(), "Name:");
  QStringList items;
  for (int i = 0; i < dlg.VarList->count(); ++i) items << dlg.VarList->item(i)->text();
  // CASENUM comes first, and neither R3C_N0 nor the document field TEXT is offered.
  EXPECT_EQ(items, QStringList({"CASENUM", "NAME", "AGE"}));
}

TEST_F(CaseDescDialog, ClickingAVariableInsertsItAtTheCaret) {
  TCaseDescDlg dlg(descriptor);
  dlg.show();
  // The click inserts at the line edit's caret and selection, so the dialog must be active and the
  // line edit focused first.
  QApplication::setActiveWindow(&dlg);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  dlg.DescString->setFocus();
  QTRY_VERIFY(dlg.DescString->hasFocus());
  dlg.DescString->setText("Name: (x)");
  // Selecting from position 6 with length 1 covers "(", which the inserted name replaces; the
  // inserted text is left selected.
  dlg.DescString->setSelection(6, 1);  // the "(" replaced
  // Item 1 is NAME, since CASENUM is item 0.
  QListWidgetItem* name = dlg.VarList->item(1);
  const QRect rect = dlg.VarList->visualItemRect(name);
  QTest::mouseClick(dlg.VarList->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(dlg.DescString->text(), "Name: {NAME}x)");
  EXPECT_EQ(dlg.DescString->selectedText(), "{NAME}");
  // The list item does not stay selected after the insertion.
  EXPECT_TRUE(dlg.VarList->selectedItems().isEmpty());
  // Editing updates CaseDescriptorTemplate at once, before any button is pressed.
  EXPECT_EQ(descriptor.CaseDescriptorTemplate, "Name: {NAME}x)");
}

TEST_F(CaseDescDialog, CancelKeepsTheEditForThisRunButStoresNothing) {
  TCaseDescDlg dlg(descriptor);
  dlg.show();
  dlg.DescString->selectAll();
  // Typing replaces the selected text and updates the template while the dialog is open.
  QTest::keyClicks(dlg.DescString, "{NAME} #{CASENUM}");
  EXPECT_EQ(descriptor.CaseDescriptorTemplate, "{NAME} #{CASENUM}");
  QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  // Not activated: only the case number is filled in.
  EXPECT_EQ(descriptor.GetDesc(4, false), "{NAME} #4");
  // Cancel writes nothing: the options file still holds the old template.
  EXPECT_TRUE(test::readAll(vpj).contains("Description=Name:\r\n"));
}

// OK activates the template, so GetDesc fills NAME, AGE and the document TEXT, and it writes the
// template under Description.
TEST_F(CaseDescDialog, OkActivatesAndStoresTheTemplate) {
  TCaseDescDlg dlg(descriptor);
  dlg.show();
  dlg.DescString->selectAll();
  QTest::keyClicks(dlg.DescString, "{NAME} ({AGE}) {TEXT}");
  QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(descriptor.GetDesc(4, false), "Smith (42) the document");
  EXPECT_TRUE(test::readAll(vpj).contains("Description={NAME} ({AGE}) {TEXT}\r\n"));
}

}  // namespace
}  // namespace vx
