// The project package: a new project from a table, open, save, save as, close, the legacy
// format, damaged and hostile archives, log-on, the record id and the recent lists.
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

#include "PackageTestSupport.h"
#include "data/CaseFilter.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "platform/IniFile.h"

namespace vx {
namespace {

using test::makeZip;
using test::readZip;
using test::ZipEntry;
using test::zipNames;

class ProjectPackageTest : public test::PackageFixture {};

const QStringList kMemberNames = {"HLDProj.DBF", "HLDProj.FPT", "HLDProj.STR",
                                  "HLDProj.VLB", "HLDProj.VPJ", "HLDProj.SUP"};

// Takes the list by value, so the caller's list is left as it is and member lists can be compared
// without regard to order.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// Walks the open case table from its first record to end of file and collects one field as text.
// The order is the table's current order, so an active sort index changes it (see the NAME check
// after the sorted save). The cursor is left at end of file.
QStringList caseValues(const QString& field) {
  QStringList values;
  TDM& dm = DM();
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) values << dm.GetFieldAsString(field);
  return values;
}

// The sample package holds three cases with NAME and AGE fields. Opening it extracts every member
// into the work folder and fills the project state.
TEST_F(ProjectPackageTest, NewProjectFromTableOpensWithEveryMember) {
  const QString package = makeSample();
  EXPECT_EQ(sorted(zipNames(package)), sorted(kMemberNames));
  // Building the sample must leave the work folder empty; only opening extracts members.
  EXPECT_TRUE(workFiles().isEmpty()) << "building the package leaves nothing behind";

  ASSERT_TRUE(OpenTheFile(package, true));
  const ProjectState& st = projectState();
  EXPECT_EQ(st.ProjectFileName, package);
  // The members extract with lowercase extensions for dbf, fpt, vpj and sup, while STR and VLB
  // keep their uppercase spelling.
  EXPECT_EQ(st.DataFileName, work() + "HLDProj.dbf");
  EXPECT_EQ(OptionsFileName(), work() + "HLDProj.vpj");
  EXPECT_FALSE(st.LegacyProject);
  // A package in the current format uses wide string fields; the legacy format switches this to
  // CHAR.
  EXPECT_EQ(st.StringFieldType, "NVARCHAR");
  EXPECT_EQ(sorted(workFiles()), sorted({"HLDProj.dbf", "HLDProj.fpt", "HLDProj.STR", "HLDProj.VLB",
                                         "HLDProj.vpj", "HLDProj.sup"}));

  TDM& dm = DM();
  // The record id field always comes first, and each case gets a distinct twelve-character value.
  EXPECT_EQ(dm.GetFieldName(0), "R3C_N0");
  EXPECT_EQ(dm.GetRecordCount(), 3);
  // The second name holds characters outside the ANSI code page; the legacy save as test shows
  // what that format does to them.
  EXPECT_EQ(caseValues("NAME"),
            QStringList({"Ann", QString::fromUtf8("Zo\xC3\xAB \xE2\x88\x91"), "Bob"}));
  EXPECT_EQ(caseValues("AGE"), QStringList({"31", "17", "45"}));
  QStringList ids = caseValues("R3C_N0");
  ids.removeDuplicates();
  ASSERT_EQ(ids.size(), 3);
  for (const QString& id : ids) EXPECT_EQ(id.size(), 12);

  EXPECT_EQ(FindVariableInfo("NAME")->ShortDesc, "Name of the person");
  EXPECT_EQ(caseDescriptor().CaseDescriptorTemplate, "{NAME}");
  // The description is shown only when the project asks for it.
  EXPECT_TRUE(ui->texts("message").isEmpty());
  // Opening puts the package at the head of the recent projects list.
  EXPECT_EQ(packageState().RecentProjects.value(0), package);

  ASSERT_TRUE(reportStores().DB1.isOpen());
  // The sample's report store starts with two pages; the save test adds a third.
  EXPECT_EQ(reportStores().DB1.pageCount(), 2);
}

// The bundled sample: BOOK, CHAPTER, YEAR and TEXT, where "\n" in a text marks a paragraph.
TEST_F(ProjectPackageTest, AustenTableBecomesAProject) {
  // The fixture path is relative to the test data folder and reaches the bundled resources.
  QFile tsv(test::fixture("../../resources/sample/austen.tsv"));
  ASSERT_TRUE(tsv.open(QIODevice::ReadOnly));
  // SkipEmptyParts drops the trailing blank line, so every line after the header is one case.
  const QStringList lines = QString::fromUtf8(tsv.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.value(0).trimmed(), "BOOK\tCHAPTER\tYEAR\tTEXT");
  NewProjectDefinition definition;
  // Each entry gives a name, a type, two sizes and a description; the description becomes the
  // variable's short description, as the YEAR check shows.
  definition.fields = {{"BOOK", "NVARCHAR", 60, 0, "Novel"},
                       {"CHAPTER", "INTEGER", 4, 0, ""},
                       {"YEAR", "INTEGER", 4, 0, "Year of publication"},
                       {"TEXT", "BINARY", 10, 0, ""}};
  // Column indexes are shifted by one, because the package inserts the record id field at column
  // 0.
  definition.fillCases = [&](XbaseTable& t) {
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QStringList cells = lines[i].split('\t');
      t.append();
      t.setString(1, cells[0]);  // field 0 is R3C_N0
      t.setInteger(2, cells[1].toInt());
      t.setInteger(3, cells[2].toInt());
      // The TSV stores a paragraph break as the two characters backslash and n. Each one is turned
      // into CR LF before the rich-edit encoding, and the checks after opening confirm that no
      // literal backslash-n is left.
      t.setBytes(4, EncodeForRichEdit(QString(cells[3]).replace("\\n", "\r\n")));
      t.post();
    }
  };
  definition.caseDescriptor = "{BOOK} {CHAPTER}";
  const QString package = root + "/Austen.tprj";
  CreateProjectPackage(package, definition);

  ASSERT_TRUE(OpenTheFile(package, true));
  // One record per data line, header excluded.
  EXPECT_EQ(DM().GetRecordCount(), int(lines.size()) - 1);
  // Record numbers are 1-based: record 1 is the first data line of the TSV.
  DM().GoToRecord(1);
  EXPECT_EQ(DM().GetFieldAsString("BOOK"), "Sense & Sensibility");
  EXPECT_EQ(DM().GetFieldAsString("YEAR"), "1811");
  const QString text = DM().GetFieldAsString("TEXT");
  EXPECT_TRUE(text.startsWith("The family of Dashwood")) << text.left(40).toStdString();
  EXPECT_TRUE(text.contains("\r\n"));
  EXPECT_FALSE(text.contains("\\n"));
  EXPECT_EQ(FindVariableInfo("YEAR")->ShortDesc, "Year of publication");
  EXPECT_EQ(caseDescriptor().CaseDescriptorTemplate, "{BOOK} {CHAPTER}");
}

TEST_F(ProjectPackageTest, SaveWritesChangesAndEveryMemberComesBack) {
  const QString package = makeSample();
  ASSERT_TRUE(OpenTheFile(package, true));
  TDM& dm = DM();
  // Record 2 is the second case, so caseValues index 1 is checked after reopening.
  dm.GoToRecord(2);
  dm.EditRecord();
  dm.SetFieldAsString("NAME", "Zoe");
  dm.PostRecord();
  // Companion files are carried byte for byte.
  const QByteArray opt("\x01\x02options\xFF", 10);
  // These companion files are not sample members; the save must pick them up from the work folder
  // and add them to the package.
  test::writeAll(work() + "HLDProj.OPT", opt);
  test::writeAll(work() + "HLDProj.SET", "set");
  test::writeAll(work() + "HLDProj.QRY", "query");
  test::writeAll(work() + "HLDProj.QCB", "qcb");
  ReportGrid grid(2, 2);
  grid.setText(0, 0, "Word");
  reportStores().AddGridPage("Kept table", "", false, grid);
  // Adding a report page marks the report store as changed, and a successful save clears the mark.
  EXPECT_TRUE(dm.ReportStoreChanged);

  ASSERT_TRUE(SaveDataFile(package, true));
  EXPECT_FALSE(programState().ProjectModified);
  EXPECT_FALSE(dm.ReportStoreChanged);
  // The package as it was before the save stays beside it with a .bak suffix.
  EXPECT_TRUE(QFileInfo::exists(package + ".bak")) << "the previous package is kept";
  // After the save the package holds the six sample members, the four companion files and .bak
  // copies of the options, label and variable-list files.
  EXPECT_EQ(
      sorted(zipNames(package)),
      sorted(kMemberNames + QStringList{"HLDProj.OPT", "HLDProj.SET", "HLDProj.QRY", "HLDProj.QCB",
                                        "HLDProj.vpj.bak", "HLDProj.vlb.bak", "HLDProj.str.bak"}));
  // The project stays usable after the save.
  EXPECT_TRUE(dm.Table1.active());
  EXPECT_TRUE(reportStores().DB1.isOpen());

  // Closing clears the data file name, empties the work folder and puts the case descriptor back
  // to its default template.
  CloseThefile();
  EXPECT_TRUE(projectState().DataFileName.isEmpty());
  // Only the report program's change marker stays in the work folder.
  EXPECT_EQ(workFiles(), QStringList({"HMTree.new"}));
  EXPECT_EQ(caseDescriptor().CaseDescriptorTemplate, "Case #{CASENUM}");

  // Reopening shows that the edited case, the companion bytes and the new report page all made it
  // into the package.
  ASSERT_TRUE(OpenTheFile(package, true));
  EXPECT_EQ(caseValues("NAME").value(1), "Zoe");
  EXPECT_EQ(test::readAll(work() + "HLDProj.OPT"), opt);
  EXPECT_EQ(test::readAll(work() + "HLDProj.QCB"), QByteArray("qcb"));
  ASSERT_EQ(reportStores().DB1.pageCount(), 3);
  EXPECT_EQ(reportStores().DB1.pages(false).back().title(), "Kept table");
}

TEST_F(ProjectPackageTest, SaveRightAfterOpeningAddsOnlyChangedMembers) {
  const QString package = makeSample();
  // Marks in the package show which members the save rewrites.
  const auto members = readZip(package);
  ASSERT_TRUE(OpenTheFile(package, true));
  {
    int code = 0;
    // The package is edited in place with libzip while the project is open. The FPT member gets a
    // mark, and if the save rewrote that member from the work copy, the mark would be lost.
    zip_t* za = zip_open(QFile::encodeName(package).constData(), 0, &code);
    ASSERT_NE(za, nullptr);
    static const char mark[] = "untouched";
    // sizeof mark - 1 leaves out the terminating NUL, so the member holds exactly the nine
    // letters. Passing 0 as the free flag stops libzip from freeing the static buffer.
    zip_file_replace(za, zip_uint64_t(zip_name_locate(za, "HLDProj.FPT", 0)),
                     zip_source_buffer(za, mark, sizeof mark - 1, 0), 0);
    ASSERT_EQ(zip_close(za), 0);
  }
  // The save writes the analysis settings into the options file.
  projectPackageHooks().SaveProgramSettings = [](const QString& file) {
    TIniFile ini(file);
    ini.WriteString("OPTIONS", "Saved", "1");
    ini.UpdateFile();
  };
  ASSERT_TRUE(SaveDataFile(package, false));
  const auto saved = readZip(package);
  EXPECT_EQ(saved.at("HLDProj.FPT"), QByteArray("untouched"));
  // The rewritten VPJ member matches the work copy, including the key the hook added.
  EXPECT_EQ(saved.at("HLDProj.VPJ"), test::readAll(work() + "HLDProj.vpj"));
  EXPECT_TRUE(saved.count("HLDProj.vpj.bak"));
  // The unchanged table keeps the bytes it had before opening.
  EXPECT_EQ(saved.at("HLDProj.DBF"), members.at("HLDProj.DBF"));
}

TEST_F(ProjectPackageTest, FailedSaveKeepsThePreviousPackageAndTheChanges) {
  const QString package = makeSample();
  ASSERT_TRUE(OpenTheFile(package, true));
  DM().GoToRecord(1);
  DM().EditRecord();
  DM().SetFieldAsString("NAME", "Changed");
  DM().PostRecord();
  // The package bytes before the failing save; afterwards they must be identical.
  const QByteArray before = test::readAll(package);
  // A member that cannot be read makes the archive fail while it is written.
  DM().CloseDataTable();
  // A folder in place of the memo file cannot be read as a member.
  QFile::remove(work() + "HLDProj.fpt");
  QDir().mkdir(work() + "HLDProj.fpt");
  // Messages are cleared so the checks below see only the ones from the failing save.
  ui->clear();

  EXPECT_FALSE(SaveDataFile(package, false));
  EXPECT_EQ(test::readAll(package), before);
  EXPECT_TRUE(programState().ProjectModified) << "the changes are still to be saved";
  const QStringList messages = ui->texts("message");
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.back().startsWith("File saving failed for "))
      << messages.back().toStdString();
  EXPECT_TRUE(messages.back().contains("previous version"));
  // Hidden .tmp files in the root folder would be a partly written package left over from the
  // save.
  const QStringList leftovers = QDir(root).entryList({".*.tmp"}, QDir::Files | QDir::Hidden);
  EXPECT_TRUE(leftovers.isEmpty()) << "no temporary package is left behind";
  // The folder is removed so the work folder holds only regular files again.
  QDir(work() + "HLDProj.fpt").removeRecursively();
}

TEST_F(ProjectPackageTest, SaveAsLegacyAndBackConvertsStringFields) {
  const QString package = makeSample();
  ASSERT_TRUE(OpenTheFile(package, true));
  const QString legacy = root + "/copy.tpj";
  // The queued file name is what the scripted Save as dialog returns.
  ui->files.push_back(legacy);
  ASSERT_TRUE(SaveAsBtnClick());
  EXPECT_EQ(projectState().ProjectFileName, legacy);
  EXPECT_TRUE(projectState().LegacyProject);
  EXPECT_EQ(projectState().StringFieldType, "CHAR");
  // A legacy project stores NAME as an ANSI string field, no longer a wide one.
  EXPECT_EQ(DM().GetFieldType("NAME"), ftString);
  // Text outside the ANSI code page does not survive the legacy format.
  EXPECT_EQ(caseValues("NAME").value(1), QString::fromUtf8("Zo\xC3\xAB ?"));

  // Every member is in the new package, encrypted under the package password.
  const QByteArray password = LegacyPackagePassword().toUtf8();
  // The default legacy password is compared with the literal that the legacy-open and python tests
  // also use.
  EXPECT_EQ(password, "K7m418");
  const auto members = readZip(legacy, password);
  // The six members plus the three .bak copies written by the save.
  EXPECT_EQ(members.size(), size_t(kMemberNames.size() + 3));
  // Without the password each encrypted member reads as empty, so no member is stored in the
  // clear.
  for (const auto& [name, bytes] : readZip(legacy))
    EXPECT_TRUE(bytes.isEmpty()) << name.toStdString() << " is readable without the password";
  // The DBF member matches the converted work table byte for byte.
  EXPECT_EQ(members.at("HLDProj.DBF"), test::readAll(work() + "HLDProj.dbf"));

  CloseThefile();
  ASSERT_TRUE(OpenTheFile(legacy, true));
  EXPECT_TRUE(projectState().LegacyProject);
  // Reopening the legacy package treats its table as ANSI.
  EXPECT_TRUE(AnsiDataFile());
  EXPECT_EQ(caseValues("NAME").value(1), QString::fromUtf8("Zo\xC3\xAB ?"));

  // No extension is given, and .tprj is appended because the legacy flag is false.
  const QString back = root + "/back";
  ASSERT_TRUE(SaveProjectAs(back, false));
  EXPECT_EQ(projectState().ProjectFileName, back + ".tprj");
  // Converting back to wide strings cannot bring back the replaced character; the question mark
  // stays.
  EXPECT_EQ(DM().GetFieldType("NAME"), ftWideString);
  EXPECT_EQ(caseValues("NAME").value(1), QString::fromUtf8("Zo\xC3\xAB ?"));
  EXPECT_FALSE(AnsiDataFile());
}

// Former bug: Save as converted the string fields and took the new name before the package
// was written, so a failed Save as left the window naming a package that did not exist and
// the open project in the other format.
TEST_F(ProjectPackageTest, FailedSaveAsChangesNothing) {
  const QString package = makeSample();
  // Both target formats are tried; the legacy one would also convert the string fields.
  for (const bool legacy : {true, false}) {
    SCOPED_TRACE(legacy);
    ASSERT_TRUE(OpenTheFile(package, true));
    const QStringList names = caseValues("NAME");
    // The table is closed only to read its bytes, then reopened, so the on-disk table can be
    // compared after the failed attempt.
    DM().CloseDataTable();
    const QByteArray table = test::readAll(work() + "HLDProj.dbf");
    DM().OpenDataFile(projectState().DataFileName);
    ui->clear();
    // The parent folder does not exist, so writing the target fails.
    const QString target = root + "/no such folder/copy" + (legacy ? ".tpj" : ".tprj");
    EXPECT_FALSE(SaveProjectAs(target, legacy));
    EXPECT_EQ(projectState().ProjectFileName, package);
    EXPECT_FALSE(projectState().LegacyProject);
    EXPECT_FALSE(AnsiDataFile());
    EXPECT_EQ(projectState().StringFieldType, "NVARCHAR");
    EXPECT_EQ(DM().GetFieldType("NAME"), ftWideString);
    EXPECT_EQ(caseValues("NAME"), names);  // non-ANSI text survives
    EXPECT_TRUE(ui->texts("message").value(0).startsWith("File saving failed for "));
    DM().CloseDataTable();
    EXPECT_EQ(test::readAll(work() + "HLDProj.dbf"), table);
    // The work folder holds no HLD_SaveAs folder after the failure.
    EXPECT_FALSE(QFileInfo::exists(work() + "HLD_SaveAs"));
    CloseThefile();
  }
}

// OpenErrorMessage turns an exception into the text shown when opening fails. The in-use error has
// fixed wording. The missing-table error and every other error, including exceptions that are not
// DbfError, get an error number prefixed to the exception text.
TEST(ProjectOpenErrors, ByTheTablesErrorNumber) {
  const struct {
    std::function<void()> raise;
    const char* message;
  } cases[] = {
      {[] { throw DbfError("HLDProj.dbf", "is in use by another opener", DbfErrorInUse); },
       "The project is currently being used by another user or application!"},
      {[] { throw DbfError("HLDProj.dbf", "the table file does not exist", DbfErrorMissing); },
       "Error #7041 - HLDProj.dbf: the table file does not exist"},
      {[] { throw DbfError("HLDProj.dbf", "has no fields"); },
       "Error #7020 - HLDProj.dbf: has no fields"},
      {[] { throw std::runtime_error("out of memory"); }, "Error #7020 - out of memory"},
  };
  for (const auto& c : cases) {
    try {
      c.raise();
    } catch (const std::exception& e) {
      EXPECT_EQ(OpenErrorMessage(e), QString::fromUtf8(c.message));
    }
  }
}

TEST_F(ProjectPackageTest, LegacyPackageOpensWithThePasswordSetting) {
  const QString plain = makeSample();
  // Every member of the plain sample is packed again, encrypted under the password, to make a
  // legacy package.
  std::vector<ZipEntry> entries;
  for (const auto& [name, bytes] : readZip(plain)) entries.push_back({name, bytes});
  const QString legacy = root + "/old.tpj";
  makeZip(legacy, entries, "K7m418");

  ASSERT_TRUE(OpenTheFile(legacy, true));
  EXPECT_TRUE(projectState().LegacyProject);
  EXPECT_EQ(projectState().StringFieldType, "CHAR");
  EXPECT_EQ(DM().GetRecordCount(), 3);
  CloseThefile();

  // Another password in the settings: the package is refused and nothing is extracted.
  TIniFile settings(programFolders().ProgramIniFile);
  settings.WriteString("OPTIONS", "Legacy package password", "other");
  settings.UpdateFile();
  ui->clear();
  // The refused open extracts nothing and leaves no project open.
  EXPECT_FALSE(OpenTheFile(legacy, true));
  EXPECT_TRUE(projectState().DataFileName.isEmpty());
  EXPECT_TRUE(workFiles().isEmpty());
  ASSERT_FALSE(ui->texts("message").isEmpty());
  EXPECT_TRUE(ui->texts("message").back().contains("password"));

  // A package encrypted under the new setting opens, so the setting alone decides which password
  // is tried.
  const QString other = root + "/other.tpj";
  makeZip(other, entries, "other");
  EXPECT_TRUE(OpenTheFile(other, true));
}

TEST_F(ProjectPackageTest, DamagedAndHostileArchivesChangeNothing) {
  const QString sample = makeSample();
  const auto good = readZip(sample);
  struct Case {
    const char* label;
    std::vector<ZipEntry> entries;
    const char* message;
  };
  // Each case gives a label, the members of the archive and a text that the last message must
  // contain: the path of the offending entry, or the table error prefix.
  const std::vector<Case> cases = {
      {"no case table", {{"HLDProj.VPJ", "[OPTIONS]\r\n"}}, "HLDProj.dbf not found!"},
      {"climbs out",
       {{"HLDProj.DBF", good.at("HLDProj.DBF")}, {"../evil.txt", "x"}},
       "../evil.txt"},
      {"absolute path",
       {{"HLDProj.DBF", good.at("HLDProj.DBF")}, {"/tmp/evil.txt", "x"}},
       "/tmp/evil.txt"},
      {"link",
       {{"HLDProj.DBF", good.at("HLDProj.DBF")}, {"HLDProj.FPT", "/etc/passwd", true}},
       "HLDProj.FPT"},
      {"damaged table", {{"HLDProj.DBF", "0 not a table"}}, "Error #7020 - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = root + "/hostile.tprj";
    // The same path is overwritten for each case.
    makeZip(path, c.entries);
    ui->clear();
    EXPECT_FALSE(OpenTheFile(path, true));
    EXPECT_TRUE(projectState().DataFileName.isEmpty());
    // Whatever the case, the refused open leaves the work folder empty, so members extracted
    // before the bad entry was found do not stay.
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(",").toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + "/work/evil.txt"));
    ASSERT_FALSE(ui->texts("message").isEmpty());
    EXPECT_TRUE(ui->texts("message").back().contains(c.message))
        << ui->texts("message").back().toStdString();
  }

  // A file that is not an archive at all is refused with a read error and left byte for byte as it
  // was.
  const QString notZip = root + "/text.tprj";
  test::writeAll(notZip, "this is not an archive");
  ui->clear();
  EXPECT_FALSE(OpenTheFile(notZip, true));
  EXPECT_TRUE(ui->texts("message").value(0).contains("cannot be read"));
  EXPECT_EQ(test::readAll(notZip), QByteArray("this is not an archive"));
  EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(ProjectPackageTest, MembersInOtherLetterCasesOpenAndSaveUnderOneSpelling) {
  const QString sample = makeSample();
  std::vector<ZipEntry> entries;
  for (const auto& [name, bytes] : readZip(sample))
    entries.push_back({name == "HLDProj.DBF" ? "hldproj.dbf" : name.toUpper(), bytes});
  // A member outside the project's set; it does not show up among the extracted work files.
  entries.push_back({"HLDProj.CDX", "stale index"});
  const QString package = root + "/foreign.tprj";
  makeZip(package, entries);

  ASSERT_TRUE(OpenTheFile(package, true));
  // Each member is extracted under the same spelling a normal package gives, whatever case the
  // archive used.
  EXPECT_EQ(sorted(workFiles()), sorted({"HLDProj.dbf", "HLDProj.fpt", "HLDProj.STR", "HLDProj.VLB",
                                         "HLDProj.vpj", "HLDProj.sup"}));
  EXPECT_EQ(FindVariableInfo("NAME")->ShortDesc, "Name of the person");
  DM().GoToRecord(1);
  DM().EditRecord();
  DM().SetFieldAsString("NAME", "Anne");
  DM().PostRecord();
  // The variable list is written before the save, so the STR member is among the rewritten ones.
  SaveVariableList();
  ASSERT_TRUE(SaveDataFile(package, true));
  const QStringList names = zipNames(package);
  // The saved package uses the canonical uppercase member names, the lowercase DBF name is gone,
  // and no name appears twice.
  EXPECT_TRUE(names.contains("HLDProj.DBF")) << names.join(",").toStdString();
  EXPECT_TRUE(names.contains("HLDProj.STR"));
  EXPECT_FALSE(names.contains("hldproj.dbf"));
  EXPECT_EQ(names.count(), QSet<QString>(names.begin(), names.end()).size());
}

TEST_F(ProjectPackageTest, IndependentZipReaderReadsPackages) {
  if (test::pythonProgram().isEmpty()) GTEST_SKIP() << "python3 is not installed";
  const QString package = makeSample();
  ASSERT_TRUE(OpenTheFile(package, true));
  const QString legacy = root + "/legacy.tpj";
  // Saved as legacy, so every member is encrypted.
  ASSERT_TRUE(SaveProjectAs(legacy, true));
  TIniFile options(OptionsFileName());
  // This option in the project's options file makes the next save store members without
  // compression.
  options.WriteString("OPTIONS", "No Compression", "1");
  options.UpdateFile();
  const QString stored = root + "/stored.tprj";
  ASSERT_TRUE(SaveProjectAs(stored, false));

  // Names, integrity, compression and encryption as a standard reader sees them.
  const QString script = R"(
import sys, zipfile
for path, pwd in ((sys.argv[1], None), (sys.argv[2], b'K7m418'), (sys.argv[3], None)):
    with zipfile.ZipFile(path) as z:
        if pwd: z.setpassword(pwd)
        assert z.testzip() is None
        infos = sorted(z.infolist(), key=lambda i: i.filename)
        print(','.join(i.filename for i in infos))
        print(','.join(str(i.compress_type) for i in infos), ','.join(str(i.flag_bits & 1) for i in infos))
)";
  // For each package the script prints two lines: the sorted member names, then the compression
  // types and the encryption bits separated by a space. The three packages therefore give six
  // lines.
  const QStringList lines = test::runPython(script, {package, legacy, stored}).split('\n');
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], sorted(kMemberNames).join(","));
  // In Python's zipfile, compress type 8 is deflate and 0 is stored; flag bit 0 marks an encrypted
  // member.
  EXPECT_TRUE(lines[1].startsWith("8,8,8,8,8,8 0,0,0,0,0,0"));  // deflated, not encrypted
  // The legacy package has nine members, all encrypted.
  EXPECT_TRUE(lines[3].endsWith("1,1,1,1,1,1,1,1,1")) << lines[3].toStdString();
  // The package saved with the option set stores all nine members uncompressed.
  EXPECT_TRUE(lines[5].startsWith("0,0,0,0,0,0,0,0,0 ")) << lines[5].toStdString();  // stored
}

TEST_F(ProjectPackageTest, LockedPackageIsNotOpenedAndTheOpenProjectStays) {
  const QString package = makeSample();
  ASSERT_TRUE(OpenTheFile(package, true));
  const QString other = makeSample("other.tprj");
  // An exclusive flock on a separate descriptor conflicts with any lock IsFileLocked takes through
  // its own descriptor.
  const int fd = ::open(QFile::encodeName(other).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_TRUE(IsFileLocked(other));
  EXPECT_FALSE(OpenTheFile(other, true));
  ::close(fd);
  EXPECT_EQ(ui->texts("message").value(0),
            "The project is currently being used by another user or application!");
  // The refused open leaves the project that was already open in place.
  EXPECT_EQ(projectState().ProjectFileName, package);
  EXPECT_FALSE(IsFileLocked(other));
  // A file that does not exist is not reported as locked.
  EXPECT_FALSE(IsFileLocked(root + "/missing.tprj"));
}

TEST_F(ProjectPackageTest, LogonGrantsOnlyAnExplicitRight) {
  const QString plain = makeSample();
  ASSERT_TRUE(OpenTheFile(plain, true));
  // The log-on flag is saved into the package, so every later open asks for log-on.
  TIniFile options(OptionsFileName());
  options.WriteString("CODERS", "User Logon", "1");
  options.UpdateFile();
  ASSERT_TRUE(SaveDataFile(plain, false));
  CloseThefile();

  struct Case {
    const char* label;
    bool hook;
    LogonResult result;
    bool opens;
  };
  // The cases show that a cancelled dialog, a rights text under fourteen characters, or a zero in
  // its fourteenth position each keep the project closed.
  const Case cases[] = {
      {"no log-on dialog", false, {}, false},
      {"cancelled", true, {false, "Kim", "11111111111111"}, false},
      {"short rights text", true, {true, "Kim", "1111111111111"}, false},
      {"program right refused", true, {true, "Kim", "11111111111110"}, false},
      {"program right granted", true, {true, "Kim", "11111111111111000000"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The hook is reset on every pass so an earlier case's lambda cannot answer for this one.
    projectPackageHooks().Logon = nullptr;
    // The result is captured by value, so the lambda does not depend on the loop variable.
    if (c.hook) projectPackageHooks().Logon = [r = c.result] { return r; };
    EXPECT_EQ(OpenTheFile(plain, true), c.opens);
    EXPECT_EQ(ProjectIsOpen(), c.opens);
    if (!c.opens) {
      EXPECT_TRUE(workFiles().isEmpty());
    }
  }
  // After the loop the project from the granted case is still open, so its user and rights can be
  // checked.
  EXPECT_EQ(DM().CurrentUserName, "Kim");
  EXPECT_TRUE(UserHasRight(1));
  // Right 17 falls within the trailing zeros of the granted rights text.
  EXPECT_FALSE(UserHasRight(17));
  CloseThefile();
  // Without log-on asked, the project opens for the administrator.
  EXPECT_TRUE(OpenTheFile(plain, false));
  EXPECT_EQ(DM().CurrentUserName, "Admin");
  EXPECT_TRUE(UserHasRight(17));
}

TEST_F(ProjectPackageTest, OptionsOfTheProjectAreAppliedAtOpening) {
  const QString package = makeSample();
  ASSERT_TRUE(OpenTheFile(package, true));
  TIniFile options(OptionsFileName());
  options.WriteString("FILTER", "Expression", "AGE >");  // no longer compiles
  options.WriteString("FILTER", "Sorting", "NAME");
  options.WriteString("OPTIONS", "Show description", "1");
  options.UpdateFile();
  ASSERT_TRUE(SaveDataFile(package, false));
  CloseThefile();

  QStringList filters;
  // Each call is recorded as expression|middle argument|sort variable.
  projectPackageHooks().SetCaseFilter = [&](const QString& e, const QString& c, const QString& s) {
    filters << e + "|" + c + "|" + s;
  };
  ui->clear();
  ASSERT_TRUE(OpenTheFile(package, true));
  // Two calls: first with the stored expression and then, after it fails to compile, with an empty
  // expression. The sort variable is kept both times.
  EXPECT_EQ(filters, QStringList({"AGE >||NAME", "||NAME"}));
  EXPECT_TRUE(caseFilter().FilterExpression.isEmpty());
  EXPECT_EQ(caseFilter().SortVariable, "NAME");
  // The compile error message ends with CR LF and the expression that failed.
  EXPECT_TRUE(ui->texts("message").value(0).startsWith("Error #3109 - "));
  EXPECT_TRUE(ui->texts("message").value(0).endsWith("\r\nAGE >"));
  // The project description is shown because the options ask for it.
  EXPECT_EQ(ui->texts("message").value(1), "Sample\r\nproject");
  EXPECT_FALSE(DM().IsFiltered());
  EXPECT_EQ(DM().GetRecordCount(), 3);
  // Opening records the package path in the options file.
  EXPECT_EQ(TIniFile(OptionsFileName()).ReadString("OPTIONS", "Public File Name", ""), package);

  CloseThefile();
  filters.clear();
  {
    ASSERT_TRUE(OpenTheFile(package, true));
    TIniFile opts(OptionsFileName());
    opts.WriteString("FILTER", "Expression", "AGE > 20");
    opts.UpdateFile();
    ASSERT_TRUE(SaveDataFile(package, false));
    CloseThefile();
  }
  ui->clear();
  ASSERT_TRUE(OpenTheFile(package, true));
  // A filter that compiles is set on the table but not switched on.
  EXPECT_EQ(DM().Table1.filter(), "AGE > 20");
  EXPECT_EQ(caseFilter().FilterExpression, "AGE > 20");
  EXPECT_FALSE(DM().IsFiltered()) << "the stored filter waits to be switched on";
  // A save applies the sort order again.
  ASSERT_TRUE(SaveDataFile(package, true));
  // The sort order becomes a MAIN index tag, and the cases are now read in NAME order.
  EXPECT_EQ(DM().Table1.indexTags(), QStringList({"MAIN"}));
  EXPECT_EQ(caseValues("NAME"),
            QStringList({"Ann", "Bob", QString::fromUtf8("Zo\xC3\xAB \xE2\x88\x91")}));
  CloseThefile();
  // Closing clears the filter and sort state.
  EXPECT_TRUE(caseFilter().FilterExpression.isEmpty());
  EXPECT_TRUE(caseFilter().SortVariable.isEmpty());
}

TEST_F(ProjectPackageTest, ChangedProjectIsOfferedForSavingAtClose) {
  const QString package = makeSample();
  ASSERT_TRUE(OpenTheFile(package, true));
  DM().GoToRecord(3);
  DM().EditRecord();
  DM().SetFieldAsString("NAME", "Robert");
  DM().PostRecord();
  // The flag is set directly so that closing asks about saving.
  programState().ProjectModified = true;
  // Queued answers go to the questions the ui asks, in order.
  ui->answers.push_back(mrYes);
  CloseThefile();
  EXPECT_EQ(ui->texts("question"),
            QStringList({"Do you want to save changes to your project file sample.tprj?"}));
  ASSERT_TRUE(OpenTheFile(package, true));
  EXPECT_EQ(caseValues("NAME").value(2), "Robert");

  // Answered No: the changes go with the work files.
  DM().GoToRecord(3);
  DM().EditRecord();
  DM().SetFieldAsString("NAME", "Rob");
  DM().PostRecord();
  programState().ProjectModified = true;
  // Answering No drops the work files, so reopening shows the name saved earlier.
  ui->answers.push_back(mrNo);
  CloseThefile();
  ASSERT_TRUE(OpenTheFile(package, true));
  EXPECT_EQ(caseValues("NAME").value(2), "Robert");
}

TEST_F(ProjectPackageTest, TableWithoutRecordIdGainsItAndKeepsSharedLabels) {
  // A case table of an older project: no R3C_N0, two variables sharing one label table.
  const QString folder = test::freshFolder("old");
  ClearFieldList();
  // Two integer fields and no record id field, as an older project had.
  PendingFieldList() = "Q1,I,4,0,NULL;Q2,I,4,0,NULL;";
  XbaseTable table;
  ASSERT_TRUE(CreateDataTable(table, folder + "/HLDProj.dbf", false));
  table.open();
  for (int i = 1; i <= 4; ++i) {
    table.append();
    // Q1 alternates 1, 0, 1, 0 and Q2 counts 1 to 4; the Q2 check after opening shows the values
    // survive the added id field.
    table.setInteger(0, i % 2);
    table.setInteger(1, i);
    table.post();
  }
  table.close();
  VariableList list;
  list.append("Q1").ValueLabels.add(0, "no");
  list[0].ValueLabels.add(1, "yes");
  // LinkTo 0 makes Q2 use the label table of variable 0, Q1; labelOwner reports this after
  // opening.
  list.append("Q2").LinkTo = 0;
  WriteVariableListFile(list, folder + "/HLDProj.STR", false);
  WriteValueLabelFile(list, folder + "/HLDProj.VLB", false);
  const QString package = root + "/old.tprj";
  // The loose files in the folder move into the new package, so the folder is left empty.
  ASSERT_TRUE(SaveNewDatafile(folder, package));
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty())
      << "the members moved into the package";

  ASSERT_TRUE(OpenTheFile(package, true));
  // Opening inserts the record id field first and gives each of the four cases a distinct id.
  EXPECT_EQ(DM().GetFieldName(0), "R3C_N0");
  QStringList ids = caseValues("R3C_N0");
  ids.removeDuplicates();
  EXPECT_EQ(ids.size(), 4);
  EXPECT_EQ(caseValues("Q2"), QStringList({"1", "2", "3", "4"}));
  const int q2 = FindVariableIndex("Q2");
  ASSERT_GE(q2, 0);
  EXPECT_EQ(variableList().labelOwner(q2), FindVariableIndex("Q1"));
  // The label for Q1's value 1 comes from the label table the two variables share.
  EXPECT_EQ(GetValueLabelByName("Q1", "1", false), "yes");
}

TEST_F(ProjectPackageTest, ReaderPackageUsesItsOwnOptionsFile) {
  const auto sample = readZip(makeSample());
  // A package whose members are named HLDReader uses HLDReader.vpj as its options file, and its
  // Description becomes the case descriptor template.
  std::vector<ZipEntry> entries = {{"HLDReader.dbf", sample.at("HLDProj.DBF")},
                                   {"HLDReader.fpt", sample.at("HLDProj.FPT")},
                                   {"HLDReader.vpj", "[OPTIONS]\r\nDescription=Reader {AGE}\r\n"}};
  const QString package = root + "/study.vpz.tprj";
  makeZip(package, entries);
  ASSERT_TRUE(OpenTheFile(package, true));
  EXPECT_EQ(OptionsFileName(), work() + "HLDReader.vpj");
  EXPECT_EQ(caseDescriptor().CaseDescriptorTemplate, "Reader {AGE}");
}

TEST_F(ProjectPackageTest, UnpackProjectExtractsAnotherPackageBesideTheOpenOne) {
  const QString package = makeSample();
  ASSERT_TRUE(OpenTheFile(package, true));
  const QString other = makeSample("other.tprj");
  // A stale lowercase variable-list file left in the temp folder is gone after unpacking, because
  // only the canonical spellings remain.
  test::writeAll(programFolders().WorkHLDTempFolder + "hldproj.str", "stale");
  ASSERT_TRUE(UnpackProject(other));
  const QStringList files = QDir(programFolders().WorkHLDTempFolder).entryList(QDir::Files);
  EXPECT_EQ(sorted(files), sorted({"HLDProj.dbf", "HLDProj.fpt", "HLDProj.STR", "HLDProj.VLB",
                                   "HLDProj.vpj", "HLDProj.sup"}));
  // Unpacking another package does not change the open project.
  EXPECT_EQ(projectState().ProjectFileName, package);
  const QString hostile = root + "/hostile.tprj";
  // An entry that climbs out of the folder makes unpacking fail, and no escaped file is written.
  makeZip(hostile, {{"../../escape.txt", "x"}});
  EXPECT_FALSE(UnpackProject(hostile));
  EXPECT_FALSE(QFileInfo::exists(root + "/work/escape.txt"));
}

TEST_F(ProjectPackageTest, RecentProjectsListExistingFilesOnce) {
  const QString a = makeSample("a.tprj"), b = makeSample("b.tprj");
  packageState().RecentProjects.clear();
  // Adding a project that is already listed moves it to the front, so the newest comes first. A
  // missing package is still listed, while a non-package path is not.
  AddToRecentProjects(a);
  AddToRecentProjects(b);
  AddToRecentProjects(a);
  AddToRecentProjects(root + "/gone.tprj");
  AddToRecentProjects("/x.dbf");  // not a package: not listed
  EXPECT_EQ(packageState().RecentProjects, QStringList({root + "/gone.tprj", a, b}));
  // RecentProjectEntries shows only the listed files that exist.
  EXPECT_EQ(RecentProjectEntries(), QStringList({a, b}));
  // After 25 more additions the list is capped at 20 entries.
  for (int i = 0; i < 25; ++i) AddToRecentProjects(QString("/p%1.tprj").arg(i));
  EXPECT_EQ(packageState().RecentProjects.size(), 20);

  // Saving and loading drops the duplicate b and the missing model, and keeps the order of first
  // appearance.
  packageState().RecentProjects = {b, a, b};
  const QString model = root + "/m.vmodel";
  test::writeAll(model, "x");
  packageState().RecentModels = {model, root + "/missing.vmodel"};
  SaveRecentLists();
  packageState().RecentProjects.clear();
  packageState().RecentModels.clear();
  LoadRecentLists();
  EXPECT_EQ(packageState().RecentProjects, QStringList({b, a}));
  EXPECT_EQ(packageState().RecentModels, QStringList({model}));
}

TEST_F(ProjectPackageTest, NewFileClickRunsTheDialogWithRecordIdsAssigned) {
  const QString package = root + "/fresh.tprj";
  // The hook creates a project with one TITLE field after the record id field, saves it as a
  // package, opens it and appends one record.
  projectPackageHooks().ShowNewProjectDialog = [&] {
    const QString folder = test::freshFolder("new");
    ClearFieldList();
    AddFieldDefinition("TITLE", "NVARCHAR", 30, 0);
    PendingFieldList().prepend("R3C_N0,C,12;");
    XbaseTable t;
    ASSERT_TRUE(CreateDataTable(t, folder + "/HLDProj.dbf", false));
    ASSERT_TRUE(SaveNewDatafile(folder, package));
    ASSERT_TRUE(OpenTheFile(package, false));
    DM().AppendRecord();
    DM().SetFieldAsString("TITLE", "first");
    DM().PostRecord();
  };
  NewFileClick();
  ASSERT_TRUE(ProjectIsOpen());
  // The appended record got a twelve-character id even though only TITLE was set.
  EXPECT_EQ(caseValues("R3C_N0").value(0).size(), 12);
  // After the dialog run, SaveAllMembers is off again and no beforePost handler is left on the
  // table.
  EXPECT_FALSE(packageState().SaveAllMembers);
  EXPECT_FALSE(bool(DM().Table1.beforePost));
}

}  // namespace
}  // namespace vx
