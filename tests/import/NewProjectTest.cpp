/*
 * Drives ImportDataFile directly, without the menu, and checks how it picks an importer from the
 * chosen kind and the file name. The fixture's scripted UI answers the open and save dialogs in
 * order and records the errors shown. One table-driven test walks failing and cancelled cases and
 * checks that the work temp folder stays empty after each; another passes a file path with the
 * second argument false, which builds only the table.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "../data/PackageTestSupport.h"
#include "import/NewProject.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// Clears the import hooks and the new-project state before the package fixture tears down, so a
// kind or data-file base set by one test is not seen by the next.
class DataFileImport : public test::PackageFixture {
 protected:
  void TearDown() override {
    importHooks() = {};
    newProjectState() = {};
    PackageFixture::TearDown();
  }
  // Lists only plain files in the work temp folder; an empty list means the import left no
  // intermediate files behind.
  QStringList importFolderFiles() const {
    return QDir(programFolders().WorkHLDTempFolder).entryList(QDir::Files);
  }
};

}  // namespace

TEST_F(DataFileImport, DispatchByNameAndNothingLeftWhenItFails) {
  test::writeAll(root + "/data.csv", "A\tB\n1\t2\n");
  test::writeAll(root + "/notes.txt", "A\tB\n1\t2\n");
  test::writeAll(root + "/survey.sav", "not really");
  test::writeAll(root + "/survey.stp", "not really");
  struct Row {
    const char* name;
    int kind;
    QStringList files;  // answers of the open and save dialogs
    bool ok;
    QStringList errors;
  };
  // Rows run in order and share the fixture. Only the last row succeeds, so the project file name
  // checked after the loop comes from it.
  const Row rows[] = {
      {"a .txt file after another entry",
       ImportKindCsv,
       {root + "/notes.txt", root + "/n.tprj"},
       false,
       {"Unknown file extension"}},
      {"a kind without importer",
       ImportKindNone,
       {root + "/survey.stp", root + "/s.tprj"},
       false,
       {"Files of the kind .STP cannot be imported in this version."}},
      {"a .sav file that is none",
       ImportKindSpss,
       {root + "/survey.sav", root + "/s.tprj"},
       false,
       {root + "/survey.sav: not a valid SPSS file (no SPSS header)"}},
      {"project name cancelled", ImportKindCsv, {root + "/data.csv", QString()}, false, {}},
      {"open dialog cancelled", ImportKindCsv, {QString()}, false, {}},
      {"a .csv file read as tab-separated after the tab entry",
       ImportKindTab,
       {root + "/data.csv", root + "/tab.tprj"},
       true,
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui->clear();
    ui->files = std::deque<QString>(row.files.begin(), row.files.end());
    // TabSeparatedChosen is set only for the tab kind, which is what makes data.csv split on tabs
    // in the last row.
    newProjectState().ImportKind = row.kind;
    newProjectState().TabSeparatedChosen = row.kind == ImportKindTab;
    EXPECT_EQ(ImportDataFile(QString(), true), row.ok);
    EXPECT_EQ(ui->texts("error"), row.errors);
    EXPECT_TRUE(importFolderFiles().isEmpty()) << importFolderFiles().join(' ').toStdString();
  }
  ASSERT_EQ(projectState().ProjectFileName, root + "/tab.tprj");
  XbaseTable& t = DM().Table1;
  t.first();
  // Field B holding "2" shows that "A\tB\n1\t2" was split on the tab, not read as one
  // comma-separated column.
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"B")), "2");
  EXPECT_EQ(ReadProjectString("MONITOR", "Fields"), "A\tB");
  EXPECT_EQ(ReadProjectString("MONITOR", "Monitor file"), root + "/data.csv");
  EXPECT_TRUE(ReadProjectString("MONITOR", "Source").startsWith("File\t" + root + "/data.csv\t"));
}

TEST_F(DataFileImport, AGivenFileOnlyBuildsTheTable) {
  test::writeAll(root + "/more.csv", "Name,Age\nAnn,34\n");
  // With a path given and the second argument false, no dialog is shown, the .DBF at DataFileBase
  // is kept and no project file name is set.
  EXPECT_TRUE(ImportDataFile(root + "/more.csv", false));
  EXPECT_TRUE(ui->shown.empty());
  EXPECT_TRUE(QFileInfo::exists(newProjectState().DataFileBase + ".DBF"));
  EXPECT_TRUE(projectState().ProjectFileName.isEmpty());
}
