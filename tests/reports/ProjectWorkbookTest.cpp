// The project's case table as a workbook: filtered cases only, labels of labelled integers,
// plain numbers, document text, "<image>", and the current case kept.
#include <gtest/gtest.h>

#include <QFile>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Spreadsheet.h"
#include "platform/XbaseTable.h"
#include "reports/ProjectWorkbook.h"
#include "services/OfficeConverter.h"

namespace vx {
namespace {

// Builds a three-record table on disk, opens it as the project's data file and labels SEX, so each
// test starts from the same cases: Ann (SEX 1, AGE 20), Bob (SEX 2, AGE 30) and Cy (SEX 1, AGE
// 40).
class ProjectWorkbook : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::freshFolder("workbook");
    path = folder + "/HLDProj.DBF";
    ClearFieldList();
    PendingFieldList() =
        "R3C_N0,C,12;NAME,NVARCHAR,20,0,NULL;SEX,I,4,0,NULL;AGE,I,4,0,NULL;SCORE,B,8,2,NULL;"
        "DOC,BINARY,10,0;PIC,BINARY,10,0;";
    XbaseTable scratch;
    ASSERT_TRUE(CreateDataTable(scratch, path, false));
    XbaseTable t;
    t.tableName = path;
    t.open();
    const char* names[] = {"Ann", "Bob", "Cy"};
    for (int i = 0; i < 3; ++i) {
      t.append();
      // The width 10 with fill '0' pads the number, so the first record gets "ID0000000001".
      t.setString(0, QStringLiteral("ID%1").arg(i + 1, 10, 10, QLatin1Char('0')));
      t.setString(1, QString::fromLatin1(names[i]));
      t.setInteger(2, i % 2 + 1);
      t.setInteger(3, 20 + 10 * i);
      // SCORE is 1.25 times the record number: 1.25, 2.5 and 3.75.
      t.setFloat(4, 1.25 * (i + 1));
      // Bob's record gets no document, so his DOC cell must come out empty.
      if (i != 1) t.setBytes(5, QByteArray("{\\rtf1\\ansi Text ") + names[i] + "}");
      t.setBytes(6, "IMG=abc");
      t.post();
    }
    t.close();
    TDM& dm = DM();
    // Table1 is closed and its filter cleared before the file is opened, so a filter left by
    // another test cannot hide cases.
    dm.Table1.close();
    dm.Table1.setFilter(QString());
    dm.Table1.setFiltered(false);
    dm.DataBackend = 1;
    projectState().DataFileName = path;
    dm.OpenDataFile(path);
    ReloadVariableListFromDM();
    VariableInfo* sex = FindVariableInfo("SEX");
    ASSERT_TRUE(sex);
    // The labels are added to the SEX entry of the reloaded variable list; the workbook shows them
    // in place of the codes 1 and 2.
    sex->ValueLabels.add(1, "male");
    sex->ValueLabels.add(2, "female");
  }
  void TearDown() override {
    TDM& dm = DM();
    bool off = false;
    // Filtering is switched off again so a later test sees all three cases.
    dm.SetFiltered(off);
    dm.Table1.close();
    projectState().DataFileName.clear();
  }
  QString folder, path;
};

TEST_F(ProjectWorkbook, FilteredCasesWithLabelsTextAndPictures) {
  test::ScopedInteraction script;
  TDM& dm = DM();
  // "AGE > 25" keeps Bob (30) and Cy (40), so the sheet holds the heading row and two case rows.
  dm.SetFilterText("AGE > 25");
  bool on = true;
  dm.SetFiltered(on);
  // The current record is set to 3 to check that writing the workbook leaves it there.
  dm.GoToRecord(3);
  ASSERT_TRUE(WriteProjectWorkbook(folder + "/out.xlsx"));
  EXPECT_EQ(dm.GetRecordNum(), 3);
  const std::vector<QStringList> rows = ReadFirstWorksheet(folder + "/out.xlsx");
  ASSERT_EQ(rows.size(), 3u);
  // Six headings: field 0, which holds the "ID..." texts, is not written.
  EXPECT_EQ(rows[0], (QStringList{"NAME", "SEX", "AGE", "SCORE", "DOC", "PIC"}));
  EXPECT_EQ(rows[1].value(0), "Bob");
  EXPECT_EQ(rows[1].value(1), "female");
  EXPECT_EQ(rows[1].value(2), "30");
  EXPECT_EQ(rows[1].value(3), "2.5");
  EXPECT_EQ(rows[1].value(4), "");
  EXPECT_EQ(rows[1].value(5), "<image>");
  EXPECT_EQ(rows[2].value(1), "male");
  // Only the text of Cy's RTF document is kept, compared after trimming.
  EXPECT_EQ(rows[2].value(4).trimmed(), "Text Cy");
}

TEST_F(ProjectWorkbook, ExcelWorkbookOf97HoldsTheSameCells) {
  if (!OfficeConverter::IsInstalled()) GTEST_SKIP() << "LibreOffice is not installed";
  test::ScopedInteraction script;
  ASSERT_TRUE(WriteProjectWorkbook(folder + "/out.xlsx"));
  // The .xls is written from the same cases as the .xlsx, and both are read back and compared cell
  // by cell.
  ASSERT_TRUE(WriteProjectWorkbook(folder + "/out.xls"));
  EXPECT_TRUE(QFile(folder + "/out.xls").open(QIODevice::ReadOnly));
  EXPECT_EQ(ReadFirstWorksheet(folder + "/out.xls"), ReadFirstWorksheet(folder + "/out.xlsx"));
}

}  // namespace
}  // namespace vx
