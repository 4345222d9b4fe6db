// The "Filter Cases" dialog driven offscreen: row completion, value lists, Apply, Ignore and
// Cancel, and the rows brought back from the options file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimer>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/CaseFilter.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/SimpleQueryFrm.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/IniFile.h"
#include "services/Settings.h"

using namespace vx;

namespace {

// Each test starts from a newly created table of five fields, opened as Table1, with the project
// data file and the options file pointing into the same folder and an empty case filter. As a
// result, applied filters and stored rows from one test never reach the next.
class SimpleQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString folder = test::freshFolder("simplequery");
    const QString path = folder + "/HLDProj.DBF";
    DbfTable::create(path, {{"R3C_N0", DbfKind::Char, 12, 0, false},
                            {"AGE", DbfKind::Integer, 4, 0, true},
                            {"SEX", DbfKind::Integer, 4, 0, true},
                            {"NAME", DbfKind::Char, 20, 0, true},
                            {"BORN", DbfKind::Date, 8, 0, true}});
    TDM& dm = DM();
    dm.Table1.close();
    dm.Table1.tableName = path;
    dm.Table1.open();
    projectState().DataFileName = path;
    OptionsFileName() = folder + "/HLDProj.vpj";
    variableList().clear();
    // The variable list is rebuilt in field order. The dialog's Var boxes are expected to offer
    // these names except R3C_N0.
    for (const char* n : {"R3C_N0", "AGE", "SEX", "NAME", "BORN"}) variableList().append(n);
    VariableInfo* sex = FindVariableInfo("SEX");
    sex->FieldType = 3;
    sex->ValueLabels.add(1, "Male");
    sex->ValueLabels.add(2, "Female");
    // A label whose text starts with "*" is kept in the variable's labels, but the row's value
    // list is expected to show only Male and Female.
    sex->ValueLabels.add(9, "*retired");
    // Resetting the whole filter state also puts FilterRowCount back to zero, which the tests read
    // as each row is completed.
    caseFilter() = CaseFilterState{};
  }
  // Closing the table and clearing both names leaves no open file and no options path behind for
  // the next fixture.
  void TearDown() override {
    DM().Table1.close();
    OptionsFileName().clear();
    projectState().DataFileName.clear();
  }

  // In Qt, setCurrentIndex alone does not emit activated, which fires only on a user's choice, so
  // the signal is emitted by hand to run the dialog's handlers. A text the box does not hold fails
  // the test at the assert.
  static void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
  }
  // Runs the dialog and clicks a button once it is up.
  static int runAndClick(TSimpleQuery& dlg, QPushButton* button) {
    // LoadLogOptions does not return until the dialog closes, so the click is queued before it.
    // The zero-delay timer fires once the dialog's own event loop runs, and the code returned is
    // the one set by the button pressed.
    QTimer::singleShot(0, button, [button] { button->click(); });
    return dlg.LoadLogOptions();
  }
  static QString stored(const QString& key) {
    TIniFile ini(OptionsFileName());
    return ini.ReadString("FILTER", key, "<none>");
  }

  // Messages the dialog would show are recorded here instead, and texts("error") returns those of
  // one kind.
  test::ScopedInteraction script;
};

}  // namespace

TEST_F(SimpleQueryTest, RowsOpenOneAfterAnotherAndApplyBuildsTheExpression) {
  TSimpleQuery dlg;
  dlg.FormActivate();
  EXPECT_EQ(dlg.row(1).Var->itemText(0), "None");
  EXPECT_EQ(dlg.row(1).Var->findText("R3C_N0"), -1);
  EXPECT_FALSE(dlg.row(2).Var->isEnabled());
  choose(dlg.row(1).Var, "AGE");
  choose(dlg.row(1).Operator, "is greater than");
  // Row 2 stays off while row 1 lacks criteria. Typing the value completes row 1, raises
  // FilterRowCount to 1 and enables only the next Var box.
  EXPECT_FALSE(dlg.row(2).Var->isEnabled());
  dlg.row(1).Criteria->setEditText("30");
  EXPECT_EQ(caseFilter().FilterRowCount, 1);
  EXPECT_TRUE(dlg.row(2).Var->isEnabled());
  EXPECT_FALSE(dlg.row(3).Var->isEnabled());

  choose(dlg.row(2).Bool, "OR");
  choose(dlg.row(2).Var, "SEX");
  // A variable with value labels hides the free Criteria box and offers its labels as a checked
  // list, without the "*" label.
  EXPECT_TRUE(dlg.row(2).Criteria->isHidden());
  EXPECT_EQ(dlg.row(2).ValueList->items(), (QStringList{"Male", "Female"}));
  choose(dlg.row(2).Operator, "equals");
  // Checking a label puts its text into Criteria, while the expression below uses its code, SEX=2.
  dlg.row(2).ValueList->setText("[Female]");
  EXPECT_EQ(dlg.row(2).Criteria->currentText(), "Female");
  EXPECT_EQ(caseFilter().FilterRowCount, 2);
  EXPECT_TRUE(dlg.row(3).Var->isEnabled());

  choose(dlg.row(3).Var, "NAME");
  choose(dlg.row(3).Operator, "is empty");  // needs no criteria
  EXPECT_EQ(caseFilter().FilterRowCount, 3);

  EXPECT_EQ(runAndClick(dlg, dlg.OKBtn), QDialog::Accepted);
  EXPECT_EQ(dlg.outcome(), FilterDialogResult::Apply);
  // Rows are joined in order with their Bool words, each in parentheses. Row 3, whose Bool was
  // never chosen, joins with AND, and "is empty" is written as EMPTY(NAME) OR ISNULL(NAME).
  EXPECT_EQ(caseFilter().FilterExpression, "(AGE>30) OR (SEX=2) AND (EMPTY(NAME) OR ISNULL(NAME))");
  EXPECT_EQ(stored("Expression"), caseFilter().FilterExpression);
  EXPECT_EQ(stored("ValueList2"), "[Female]");

  // Reopening brings the rows back; "Female" must not check "Male".
  caseFilter().FilterListsStale = true;
  // This second dialog reads its rows back from what Apply stored in the options file.
  TSimpleQuery again;
  again.FormActivate();
  EXPECT_EQ(again.row(1).Var->currentText(), "AGE");
  EXPECT_EQ(again.row(1).Criteria->currentText(), "30");
  EXPECT_EQ(again.row(2).Bool->currentText(), "OR");
  EXPECT_EQ(again.row(2).ValueList->checkedItems(), QStringList{"Female"});
  EXPECT_EQ(again.GetFilterString(), "(AGE>30) OR (SEX=2) AND (EMPTY(NAME) OR ISNULL(NAME))");
}

TEST_F(SimpleQueryTest, IgnoreClearsAndCancelChangesNothing) {
  TSimpleQuery dlg;
  dlg.FormActivate();
  choose(dlg.row(1).Var, "AGE");
  choose(dlg.row(1).Operator, "equals");
  dlg.row(1).Criteria->setEditText("5");
  runAndClick(dlg, dlg.OKBtn);
  const QString applied = caseFilter().FilterExpression;
  ASSERT_EQ(applied, "(AGE=5)");

  // The value is changed after Apply and then Cancelled, so the filter, the stored Expression and
  // Criteria1 must all still hold the applied "5".
  dlg.row(1).Criteria->setEditText("6");
  EXPECT_EQ(runAndClick(dlg, dlg.CancelBtn), QDialog::Rejected);
  EXPECT_EQ(dlg.outcome(), FilterDialogResult::Cancel);
  EXPECT_EQ(caseFilter().FilterExpression, applied);
  EXPECT_EQ(stored("Expression"), applied);
  EXPECT_EQ(stored("Criteria1"), "5");

  // Ignore ends the dialog with its own result code. It empties the stored Expression but leaves
  // the row keys in place.
  EXPECT_EQ(runAndClick(dlg, dlg.BitBtn2), TSimpleQuery::IgnoreResult);
  EXPECT_EQ(dlg.outcome(), FilterDialogResult::Ignore);
  EXPECT_EQ(stored("Expression"), "");
  EXPECT_EQ(stored("Var1"), "AGE");  // the rows stay
}

TEST_F(SimpleQueryTest, BadValueKeepsTheDialogOpen) {
  TSimpleQuery dlg;
  dlg.FormActivate();
  choose(dlg.row(1).Var, "AGE");
  choose(dlg.row(1).Operator, "equals");
  // The value carries an operator of its own. OK must refuse it with one error and leave the
  // dialog open, and the expression preset below must stay unchanged.
  dlg.row(1).Criteria->setEditText("1 OR .T.");
  caseFilter().FilterExpression = "(AGE=1)";
  // The checks run inside the dialog's loop. Cancel then ends that loop; without it,
  // LoadLogOptions would not return.
  QTimer::singleShot(0, &dlg, [&] {
    dlg.OKBtn->click();
    EXPECT_TRUE(dlg.isVisible());
    dlg.CancelBtn->click();
  });
  dlg.LoadLogOptions();
  EXPECT_EQ(caseFilter().FilterExpression, "(AGE=1)");
  EXPECT_EQ(script->texts("error").size(), 1);
}

TEST_F(SimpleQueryTest, DatesTrueFalseAndRowRemoval) {
  TSimpleQuery dlg;
  dlg.FormActivate();
  choose(dlg.row(1).Var, "BORN");
  // A date variable shows the date editor. The chosen date becomes STOD('20200115') in Criteria,
  // with the date written as yyyyMMdd.
  EXPECT_FALSE(dlg.row(1).Date->isHidden());
  choose(dlg.row(1).Operator, "is lower than");
  dlg.row(1).Date->setDate(QDate(2020, 1, 15));
  EXPECT_EQ(dlg.row(1).Criteria->currentText(), "STOD('20200115')");
  choose(dlg.row(2).Var, "AGE");
  choose(dlg.row(2).Operator, "is not empty");
  choose(dlg.row(3).Var, "NAME");
  choose(dlg.row(3).Operator, "contains");
  // A single quote splits the literal: O'Brien becomes 'O'+"'"+'Brien', and "contains" is written
  // as text $ TRIM(NAME).
  dlg.row(3).Criteria->setEditText("O'Brien");
  ASSERT_EQ(caseFilter().FilterRowCount, 3);

  // Removing row 2 moves row 3 up with its variable, operator and criteria, and leaves row 3 with
  // no variable chosen.
  dlg.RemoveCriteriaRow(2);
  EXPECT_EQ(dlg.row(2).Var->currentText(), "NAME");
  EXPECT_EQ(dlg.row(2).Operator->currentText(), "contains");
  EXPECT_EQ(dlg.row(2).Criteria->currentText(), "O'Brien");
  EXPECT_LT(dlg.row(3).Var->currentIndex(), 1);
  EXPECT_EQ(dlg.GetFilterString(),
            "(BORN<STOD('20200115')) AND (('O'+\"'\"+'Brien') $ TRIM(NAME))");
}
