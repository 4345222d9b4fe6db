// The spreadsheet editor: paste rules between column types, edits held apart until Apply, the
// repeated-row paste, new labels, and the editor run from the project window.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "PackageTestSupport.h"
#include "data/DataDlgFrm.h"
#include "data/SpreadsheetEdits.h"
#include "data/SpreadsheetFrm.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

TEST(SpreadsheetPaste, CompatibilityBySignatureLetter) {
  // Only fieldType is set, because the compatibility check reads nothing else of a column in these
  // cases.
  auto col = [](int type) {
    SheetColumn c;
    c.fieldType = type;
    return c;
  };
  const std::vector<SheetColumn> cols = {col(ftString), col(ftInteger),  col(ftFloat),
                                         col(ftDate),   col(ftDateTime), col(ftBoolean)};
  const struct {
    const char* signature;
    int column;  // sheet column (1 = first variable)
    bool ok;
  } cases[] = {
      {"C", 1, true},   {"I", 1, true},   {"T", 1, true},  // text takes everything
      {"I", 2, true},   {"D", 2, true},   {"C", 2, false},
      {"F", 2, false},  {"T", 2, false},  {"I", 3, true},
      {"F", 3, true},   {"C", 3, false},  {"D", 3, false},
      {"T", 3, false},  {"D", 4, true},   {"I", 4, false},
      {"F", 4, false},  {"T", 4, false},  {"T", 5, true},
      {"D", 5, true},   {"I", 5, false},  {"C", 6, true},
      {"CI", 1, true},  {"CC", 1, false},  // the second letter meets the integer
      {"I ", 5, false},                    // runs past the last column
  };
  // Each case pastes one row at the top of a ten-row sheet, starting at sheet column c.column. A
  // signature longer than one letter checks each following column in turn.
  for (const auto& c : cases)
    EXPECT_EQ(IsPasteCompatible(c.signature, 1, 0, c.column, 10, cols), c.ok)
        << c.signature << " at " << c.column;
  EXPECT_FALSE(IsPasteCompatible("C", 3, 8, 1, 10, cols));  // rows 8..10 of 10
  EXPECT_TRUE(IsPasteCompatible("", 1, 0, 1, 10, cols));    // nothing remembered
  EXPECT_EQ(PasteSignatureLetter(ftBoolean), u' ');
}

// The fixture builds and opens a package of ten cases: NAME n1..n10, AGE 21..30 and KIND 1 + i %
// 2. So case 1 holds KIND 2 (Blue) and case 2 holds KIND 1 (Red), while SCORE and BORN are never
// set. KIND's code 3 has a retired "*" label, and FIXED is marked read-only.
class SpreadsheetProject : public test::PackageFixture {
 protected:
  void SetUp() override {
    test::PackageFixture::SetUp();
    NewProjectDefinition definition;
    definition.fields = {{"NAME", "NVARCHAR", 6, 0, ""}, {"AGE", "INTEGER", 4, 0, ""},
                         {"KIND", "INTEGER", 4, 0, ""},  {"SCORE", "DOUBLE", 8, 2, ""},
                         {"BORN", "DATE", 8, 0, ""},     {"FIXED", "NVARCHAR", 6, 0, ""}};
    definition.fillCases = [](XbaseTable& t) {
      for (int i = 1; i <= 10; ++i) {
        t.append();
        t.setString(t.fieldIndexOrThrow(u"NAME"), QString("n%1").arg(i));
        t.setInteger(t.fieldIndexOrThrow(u"AGE"), 20 + i);
        t.setInteger(t.fieldIndexOrThrow(u"KIND"), 1 + i % 2);
        t.post();
      }
    };
    CreateProjectPackage(root + "/sheet.tprj", definition);
    ASSERT_TRUE(OpenTheFile(root + "/sheet.tprj", false));
    SetValueLabel("KIND", 1, "Red");
    SetValueLabel("KIND", 2, "Blue");
    SetValueLabel("KIND", 3, "*Old");
    FindVariableInfo("FIXED")->isReadOnly = 1;
  }
  // Record numbers here count from 1, while sheet rows count from 0. The text is trimmed before it
  // is compared.
  static QString field(int record, const QString& name) {
    DM().GoToRecord(record);
    return DM().GetFieldAsString(name).trimmed();
  }
  // Sheet column of a variable.
  static int column(const SpreadsheetModel& m, const QString& name) {
    for (int c = 1; c < m.columnCount(); ++c)
      if (m.columnAt(c)->name == name) return c;
    return -1;
  }
};

TEST_F(SpreadsheetProject, ColumnsAndCellChecks) {
  SpreadsheetModel m;
  m.load();
  ASSERT_EQ(m.rowCount(), 10);
  EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Case");
  const SheetColumn& kind = *m.columnAt(column(m, "KIND"));
  EXPECT_EQ(kind.kind, SheetColumnKind::LabelledWhole);
  EXPECT_EQ(kind.choices, QStringList({"Red", "Blue", "<new value>"}));  // retired label left out
  // Case 1 holds 2 (1 + 1 % 2), so its KIND cell shows the label Blue rather than the code. Row
  // 0's case column shows 1.
  EXPECT_EQ(m.text(0, column(m, "KIND")), "Blue");
  EXPECT_EQ(m.text(0, 0), "1");

  const struct {
    const char* name;
    const char* text;
    const char* result;  // null: refused
  } cases[] = {
      {"NAME", "abcdefgh", "abcdef"},  // cut to the field's size
      {"AGE", "42", "42"},
      {"AGE", "abc", nullptr},
      {"AGE", "2147483647", nullptr},
      {"AGE", "4.5", nullptr},
      {"KIND", "Red", "Red"},
      {"KIND", "7", nullptr},
      {"KIND", "<new value>", nullptr},
      {"SCORE", "2.5", "2.5"},
      {"SCORE", "x", nullptr},
      {"BORN", "2024-03-01", "2024-03-01"},
      {"BORN", "31/31/2024", nullptr},
      {"FIXED", "a", nullptr},
  };
  // CheckPastedCell returns the text to store, possibly cut, or nothing when the column refuses
  // the value. Refusals include an integer at 2147483647, a decimal in an integer column, a code
  // with no label, the "<new value>" entry and any value in the read-only column.
  for (const auto& c : cases) {
    const auto got = CheckPastedCell(*m.columnAt(column(m, c.name)), c.text);
    if (c.result)
      EXPECT_EQ(got.value_or("<refused>"), c.result) << c.name << " " << c.text;
    else
      EXPECT_FALSE(got.has_value()) << c.name << " " << c.text;
  }
}

TEST_F(SpreadsheetProject, EditsCountAndApplyOnce) {
  SpreadsheetModel m;
  m.load();
  const int name = column(m, "NAME"), age = column(m, "AGE"), fixed = column(m, "FIXED");
  EXPECT_FALSE(m.setData(m.index(0, name), "n1", Qt::EditRole));  // the same text again
  EXPECT_EQ(m.changeCount(), 0);
  EXPECT_FALSE(m.setData(m.index(0, fixed), "x", Qt::EditRole));  // read-only
  EXPECT_TRUE(m.setData(m.index(0, name), "first", Qt::EditRole));
  EXPECT_EQ(m.changeCount(), 1);
  EXPECT_EQ(field(1, "NAME"), "n1");  // nothing written before Apply

  // One row of three columns (NAME, AGE, KIND) repeated into all ten rows.
  QList<int> rows;
  for (int r = 0; r < 10; ++r) rows << r;
  // Three cells per row over ten rows give 30 edits, added to the one already pending. The count
  // tracks edits, not distinct cells: row 0's NAME is counted twice, so 31 is pending although
  // Apply later writes 30.
  EXPECT_EQ(m.repeatRow(rows, name, "same\t7\tRed\n"), 30);
  EXPECT_EQ(m.changeCount(), 31);
  EXPECT_EQ(m.cut(0, fixed, 9, fixed), 0);  // cut in a read-only column changes nothing

  QStringList refused;
  // A refused cell returns 0 and leaves the text from the repeated row in place. After the second
  // paste the refused list holds only the date text.
  EXPECT_EQ(m.pasteBlock(2, age, "abc\n", &refused), 0);
  EXPECT_EQ(m.text(2, age), "7");
  EXPECT_EQ(m.pasteBlock(3, column(m, "BORN"), "notadate", &refused), 0);
  EXPECT_EQ(refused, QStringList({"notadate"}));

  EXPECT_EQ(m.apply(), 30);  // ten rows x three cells; the first edit was overwritten
  EXPECT_EQ(m.changeCount(), 0);
  EXPECT_FALSE(m.isChanged(0, name));
  // Apply clears the per-cell change marks, but the row stays marked as modified.
  EXPECT_TRUE(m.isRowModified(0));
  for (int r = 1; r <= 10; ++r) {
    EXPECT_EQ(field(r, "NAME"), "same");
    EXPECT_EQ(field(r, "AGE"), "7");
    // The label Red chosen in the repeated row was written as its code 1.
    EXPECT_EQ(field(r, "KIND"), "1");
  }
  EXPECT_EQ(m.apply(), 0);  // a second Apply writes nothing
}

TEST_F(SpreadsheetProject, NewLabelTakesTheLowestFreeCodeAndSortKeepsEdits) {
  SpreadsheetModel m;
  m.load();
  const int kind = column(m, "KIND"), age = column(m, "AGE");
  // Codes 1 to 3 are taken, the retired one included, so Green gets 0, the lowest free code. It
  // also comes first in the choices, ahead of Red and Blue.
  m.addLabel(kind, "Green");
  EXPECT_EQ(m.columnAt(kind)->choices, QStringList({"Green", "Red", "Blue", "<new value>"}));
  EXPECT_EQ(GetLabelValueByName("Green", "KIND"), "0");
  ASSERT_TRUE(m.setData(m.index(4, kind), "Green", Qt::EditRole));
  ASSERT_TRUE(m.setData(m.index(4, age), "99", Qt::EditRole));

  m.sort(age, Qt::DescendingOrder);  // 99 (edited, case 5) first, then 30, 29, ...
  EXPECT_EQ(m.text(0, 0), "5");
  EXPECT_EQ(m.text(1, age), "30");
  // Pending edits move with their cases when sorting. The count stays 2, and row 0, now case 5,
  // still has its KIND cell marked changed.
  EXPECT_EQ(m.changeCount(), 2);
  EXPECT_TRUE(m.isChanged(0, kind));
  m.apply();
  EXPECT_EQ(field(5, "KIND"), "0");
  EXPECT_EQ(field(5, "AGE"), "99");
}

// The editor runs modally from the project window, so every step sits in a zero-delay timer that
// fires inside the editor's loop. Once the click below returns, the editor has closed.
TEST_F(SpreadsheetProject, EditorFromTheProjectWindow) {
  TDataDlg window;
  window.BindDataGrid();
  ASSERT_TRUE(window.SpreadsheetBtn->isVisibleTo(&window));
  test::ScopedInteraction script;
  // The two answers reply in order to the two close questions: No keeps editing, and Yes drops the
  // pending edit.
  script->answers = {mrNo, mrYes};
  QTimer::singleShot(0, [this] {
    auto* e = qobject_cast<TSpreadsheetEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(e, nullptr);
    SpreadsheetModel* m = e->model();
    ASSERT_EQ(m->rowCount(), 10);
    const int name = column(*m, "NAME"), fixed = column(*m, "FIXED");
    // Copy one cell, paste it two rows down; Paste stays off over a read-only copy.
    e->AGrid->setCurrentIndex(m->index(0, name));
    e->Copy1Click();
    e->AGrid->setCurrentIndex(m->index(2, name));
    // CheckButtons refreshes Paste and Cut after the current cell has been moved from code.
    e->CheckButtons();
    EXPECT_TRUE(e->PasteBtn->isEnabled());
    e->PasteBtn->click();
    EXPECT_EQ(m->text(2, name), "n1");
    // With the current cell in the read-only FIXED column, Cut must be off.
    e->AGrid->setCurrentIndex(m->index(0, fixed));
    e->CheckButtons();
    EXPECT_FALSE(e->CutBtn->isEnabled());
    e->BitBtn2->click();  // changes pending: "No" keeps editing
    EXPECT_TRUE(e->isVisible());
    e->ApplyBtn->click();
    EXPECT_EQ(field(3, "NAME"), "n1");
    // This edit is never applied, so after the Yes answer case 2 still holds n2.
    ASSERT_TRUE(m->setData(m->index(1, name), "lost", Qt::EditRole));
    e->BitBtn2->click();  // "Yes": the pending edit is dropped
  });
  window.SpreadsheetBtn->click();
  EXPECT_EQ(script->texts("question"),
            QStringList({"Do you want to lose all changes?", "Do you want to lose all changes?"}));
  EXPECT_EQ(script->texts("flash"), QStringList({"Saved!"}));
  EXPECT_EQ(field(2, "NAME"), "n2");
}

}  // namespace
}  // namespace vx
