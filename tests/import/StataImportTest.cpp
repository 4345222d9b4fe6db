// Stata data files as new projects: the field names, types, missing values, documents,
// value labels and variable list, and a damaged file that leaves nothing behind.
#include <gtest/gtest.h>

#include <QDir>

#include "../data/PackageTestSupport.h"
#include "data/Variables.h"
#include "import/NewProject.h"
#include "import/StataImport.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

class StataImport : public test::PackageFixture {
 protected:
  // Resets the global new-project settings after each test, as the other import fixtures do.
  void TearDown() override {
    newProjectState() = {};
    PackageFixture::TearDown();
  }
};

}  // namespace

TEST(StataImportNames, TheProgramsRule) {
  // Names are upper-cased, a repeat takes a digit suffix (the third INCOME becomes INCOME23), a
  // leading digit gets "V_", a dot becomes "_", an empty name becomes VAR and its place, and long
  // names are cut to ten characters or to fit the suffix.
  EXPECT_EQ(StataImportFieldNames({"income", "Income", "INCOME", "2nd_wave", "q1.a", "",
                                   "a_very_long_name", "a_very_long_name"}),
            (QStringList{"INCOME", "INCOME2", "INCOME23", "V_2ND_WAVE", "Q1_A", "VAR6",
                         "A_VERY_LON", "A_VERY_L2"}));
}

TEST_F(StataImport, NewProjectFromAPandasFile) {
  // Date-time texts are shown in this short date format, which the expected text on the first
  // record depends on.
  DM().ShortDateFormat = QStringLiteral("MM/dd/yyyy");
  const QString dta = root + "/survey.dta";
  ASSERT_TRUE(QFile::copy(test::fixture("stata/ref118.dta"), dta));
  newProjectState().ImportKind = ImportKindStata;
  ui->files = {dta, root + "/survey.tprj"};
  ASSERT_TRUE(ImportDataFile(QString(), true));
  ASSERT_TRUE(ProjectIsOpen());
  XbaseTable& t = DM().Table1;
  QStringList fields;
  for (int i = 0; i < t.fieldCount(); ++i) fields << t.field(i).name;
  EXPECT_EQ(fields, (QStringList{"R3C_N0", "NAME", "GRP", "N32", "F32", "F64", "D", "T", "DOC",
                                 "GR_E"}));  // "Größe": ASCII letters only, "__" folded
  EXPECT_EQ(t.field(t.fieldIndexOrThrow(u"T")).typeCode(), ftDateTime);
  EXPECT_EQ(t.field(t.fieldIndexOrThrow(u"DOC")).typeCode(), ftBlob);
  EXPECT_EQ(t.physicalRecordCount(), 4);
  t.goTo(1);
  // The date-time field is shown through the short date format set at the start, followed by the
  // time.
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"T")), "01/01/2020 12:34:56");
  EXPECT_EQ(t.asFloat(t.fieldIndexOrThrow(u"D")), 43831.0);
  // The record identifier is a 12-character text, as in the other imports.
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"R3C_N0")).trimmed().size(), 12);
  t.goTo(2);
  // A missing value is stored as null, not as zero.
  EXPECT_TRUE(t.isNull(t.fieldIndexOrThrow(u"F64")));  // missing stays empty
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"NAME")), QStringLiteral("B\u00eate"));
  t.goTo(4);
  // A missing date on the fourth record is null as well.
  EXPECT_TRUE(t.isNull(t.fieldIndexOrThrow(u"D")));
  EXPECT_EQ(DM().GetFieldAsString("DOC"), "short");
  const VariableInfo* grp = FindVariableInfo("GRP");
  ASSERT_NE(grp, nullptr);
  ASSERT_NE(grp->ValueLabels.find(2), nullptr);
  EXPECT_EQ(*grp->ValueLabels.find(2), "two");
  EXPECT_EQ(FindVariableInfo("NAME")->ShortDesc, "The name");
  // The description keeps the original name with its non-ASCII letters, while the field name is
  // folded.
  EXPECT_EQ(FindVariableInfo("GR_E")->ShortDesc, QStringLiteral("Gr\u00f6\u00dfe"));
}

TEST_F(StataImport, DamagedFileLeavesNothing) {
  const QString dta = root + "/broken.dta";
  QByteArray bytes = test::readAll(test::fixture("stata/ref117.dta"));
  // Cutting the file in half keeps its start but loses its end, so the import has to fail partway.
  bytes.truncate(bytes.size() / 2);
  test::writeAll(dta, bytes);
  newProjectState().ImportKind = ImportKindStata;
  ui->files = {dta, root + "/broken.tprj"};
  EXPECT_FALSE(ImportDataFile(QString(), true));
  ASSERT_EQ(ui->texts("error").size(), 1);
  EXPECT_TRUE(ui->texts("error")[0].contains("not a valid Stata file"));
  EXPECT_FALSE(QFile::exists(root + "/broken.tprj"));
  // Nothing of the failed import may stay in the temporary folder.
  EXPECT_TRUE(QDir(programFolders().WorkHLDTempFolder).entryList(QDir::Files).isEmpty());
}
