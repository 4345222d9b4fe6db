// The case descriptor over a small in-memory data file, and the options-file keys it and the
// project opening read.
#include <gtest/gtest.h>

#include <QDate>
#include <QMap>
#include <stdexcept>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/CaseDescriptor.h"
#include "data/ProjectOptions.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "services/Settings.h"

// Readable failure messages.
#include "QStringPrinter.h"

namespace vx {
namespace {

// A field of the fake table: its name and the numeric type code that the descriptor gets through
// fieldType.
struct Field {
  QString name;
  int type;
};

// Three cases of a small project; record numbers 1..3.
class FakeData {
 public:
  // Field order here sets the order of VarList; the variable-list test expects R3C_N0, TEXT and
  // NOTE to be left out.
  std::vector<Field> fields = {{"R3C_N0", 1}, {"NAME", 24}, {"AGE", 3},
                               {"SEX", 3},    {"TEXT", 15}, {"NOTE", 16}};
  // Cases by record number 1, 2 and 12. Case 2's NAME holds template text and its AGE is a value
  // the descriptor shows as Missing; case 12 differs from case 1 only in SEX.
  QMap<int, QMap<QString, QString>> cases = {
      {1, {{"NAME", "Smith"}, {"AGE", "42"}, {"SEX", "1"}, {"TEXT", "A whole document."}}},
      {2, {{"NAME", "{AGE}"}, {"AGE", "-214748364"}, {"SEX", "3"}, {"TEXT", ""}}},
      {12, {{"NAME", "Smith"}, {"AGE", "42"}, {"SEX", "2"}, {"TEXT", "t"}}},
  };
  // The record the fake stands on; goToRecord sets it and counts the move in moves, which
  // MovesOnlyWhenAsked checks.
  int current = 1;
  int moves = 0;
  // Makes fieldCount throw, to drive the error path of ReadCaseDescriptor.
  bool failFields = false;

  // Every lambda captures this, so the FakeData must outlive the access. The fixture declares data
  // before desc, so desc is destroyed first.
  CaseAccess access() {
    CaseAccess a;
    a.fieldCount = [this] {
      if (failFields) throw std::runtime_error("table closed");
      return static_cast<int>(fields.size());
    };
    a.fieldName = [this](int i) { return fields.at(static_cast<size_t>(i)).name; };
    a.fieldType = [this](int i) { return fields.at(static_cast<size_t>(i)).type; };
    a.goToRecord = [this](int n) {
      current = n;
      ++moves;
    };
    a.recordNumber = [this] { return current; };
    // A known field with no value in the current record, or a record not in cases, gives an empty
    // string through QMap::value; an unknown name throws.
    a.fieldAsString = [this](const QString& name) {
      for (const Field& f : fields)
        if (f.name == name) return cases.value(current).value(name);
      throw std::runtime_error("no such field");
    };
    return a;
  }
};

class CaseDescriptorTest : public ::testing::Test {
 protected:
  // Resets the global state each test reads. With no options file name, ReadDesc sees no project.
  // The variable list gets four variables, with AGE and SEX typed 3 and SEX labelled 1 male and 2
  // female.
  void SetUp() override {
    folder = test::freshFolder("desc");
    OptionsFileName().clear();
    AnsiDataFile() = false;
    ProjectDataChanged() = false;
    variableList().clear();
    variableList().append("R3C_N0");
    variableList().append("NAME");
    variableList().append("AGE").FieldType = 3;
    VariableInfo& sex = variableList().append("SEX");
    sex.FieldType = 3;
    sex.ValueLabels.add(1, "male");
    sex.ValueLabels.add(2, "female");
    desc.setAccess(data.access());
  }
  // Clears the globals again so that later tests start from the same state.
  void TearDown() override {
    OptionsFileName().clear();
    AnsiDataFile() = false;
    variableList().clear();
  }

  // Activation picks the variables of the template; passing true lets GetDesc move the fake to
  // case n.
  QString describe(const QString& templateText, int n) {
    desc.DescString = templateText;
    desc.ActivateDesc();
    return desc.GetDesc(n, true);
  }

  QString folder;
  FakeData data;
  CaseDescriptor desc;
};

TEST_F(CaseDescriptorTest, ExpandsTemplates) {
  struct Row {
    const char* templateText;
    int caseNumber;
    const char* expected;
  };
  // Case 7 is not in the fake data, yet its template names no field and still expands. Case 2's
  // AGE shows as Missing, and record 12 differs from record 1 only in its SEX label.
  const Row rows[] = {
      {"Case #{CASENUM}", 7, "Case #7"},
      {"{NAME} ({AGE}), case {CASENUM}", 12, "Smith (42), case 12"},
      // Lower case counts only beside the upper-case field.
      {"{casenum}", 1, "{casenum}"},
      {"{CASENUM}/{casenum}/{CaseNum}", 1, "1/1/1"},
      {"{SEX}", 1, "male"},
      {"{SEX}", 12, "female"},
      {"{AGE}", 2, "Missing"},
      {"{FOO} and {age}", 1, "{FOO} and {age}"},  // not variables: left as typed
      {"{TEXT}", 1, "A whole document."},         // a document typed in braces
      {"{{NAME}}", 1, "{Smith}"},
      {"{NAME", 1, "{NAME"},
      {"", 1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.templateText);
    EXPECT_EQ(describe(row.templateText, row.caseNumber), QString(row.expected));
  }
}

// Former bug: a labelled variable whose value had no label contributed an empty text.
TEST_F(CaseDescriptorTest, UnlabelledValueOfLabelledVariableShowsTheValue) {
  // Case 2 has SEX 3, and SEX has no label for 3, so the value itself is shown.
  EXPECT_EQ(describe("sex {SEX}", 2), "sex 3");
}

// A value is data, never template: braces in it are not expanded again.
TEST_F(CaseDescriptorTest, BracesInsideValuesStayAsTheyAre) {
  // Case 2's NAME is the literal text {AGE}; it comes out unchanged while the real {AGE} becomes
  // Missing.
  EXPECT_EQ(describe("{NAME} is {AGE}", 2), "{AGE} is Missing");
}

TEST_F(CaseDescriptorTest, OnlyVariablesFoundAtTheLastActivationAreReplaced) {
  // Activates with NAME as the only variable.
  describe("{NAME}", 1);
  desc.DescStringChange("{NAME} {AGE}");  // typed, not yet activated
  EXPECT_EQ(desc.CaseDescriptorTemplate, "{NAME} {AGE}");
  // AGE was never activated, so its braces stay even though the template now names it.
  EXPECT_EQ(desc.GetDesc(1, true), "Smith {AGE}");
  EXPECT_EQ(desc.CaseDescriptorVariables, QStringList{"NAME"});
}

TEST_F(CaseDescriptorTest, MovesOnlyWhenAsked) {
  describe("{NAME}", 1);
  // Moves the fake to case 2 without the descriptor knowing; with false, GetDesc reads that record
  // instead of case 1 and makes no move.
  data.current = 2;
  data.moves = 0;
  EXPECT_EQ(desc.GetDesc(1, false), "{AGE}");  // the current case's value
  EXPECT_EQ(data.moves, 0);
  EXPECT_EQ(desc.GetDesc(1, true), "Smith");
  EXPECT_EQ(data.moves, 1);
}

TEST_F(CaseDescriptorTest, DescNoTurnsSemicolonsIntoBlanks) {
  // GetDescNo takes no case number and reads the record the fake stands on, which is 12 here.
  describe("{NAME};{AGE};#{CASENUM}", 1);
  data.current = 12;
  EXPECT_EQ(desc.GetDescNo(), "Smith 42 #12");
}

TEST_F(CaseDescriptorTest, VariableListLeavesOutRecordIdDocumentsAndMemos) {
  // Seeded so the test can see ReadCaseDescriptor empty it.
  desc.CaseDescriptorVariables = {"NAME"};
  desc.ReadCaseDescriptor();
  // CASENUM comes first, then the fields in table order without R3C_N0, TEXT and NOTE.
  EXPECT_EQ(desc.VarList, QStringList({"CASENUM", "NAME", "AGE", "SEX"}));
  EXPECT_TRUE(desc.CaseDescriptorVariables.isEmpty());

  // Records the messages the code would show. With fieldCount throwing, only CASENUM is left and
  // one error message appears.
  test::ScopedInteraction script;
  data.failFields = true;
  desc.ReadCaseDescriptor();
  EXPECT_EQ(desc.VarList, QStringList{"CASENUM"});
  EXPECT_EQ(script->texts("message"), QStringList{"Error in CaseDescDlg.ReadCaseDescriptor"});
}

TEST_F(CaseDescriptorTest, TemplateLivesInTheOptionsFile) {
  // With no options file, the default template is used.
  desc.ReadDesc();  // no project
  EXPECT_EQ(desc.DescString, "Case #{CASENUM}");

  const QString vpj = folder + "/HLDProj.vpj";
  // CRLF lines and non-ASCII letters check that the UTF-8 text is read back unchanged.
  test::writeAll(vpj, QString("[OPTIONS]\r\nDescription=Fall № {CASENUM} – {NAME}\r\n").toUtf8());
  OptionsFileName() = vpj;
  desc.ReadDesc();
  EXPECT_EQ(desc.DescString, "Fall № {CASENUM} – {NAME}");
  EXPECT_EQ(desc.CaseDescriptorTemplate, desc.DescString);

  // StoreDescription activates the typed template, marks the project changed and writes the key; a
  // second descriptor then reads the template from the file.
  desc.DescStringChange("Größe {AGE}");
  desc.StoreDescription();
  EXPECT_EQ(desc.CaseDescriptorVariables, QStringList{"AGE"});
  EXPECT_TRUE(ProjectDataChanged());
  EXPECT_TRUE(test::readAll(vpj).contains(QString("Description=Größe {AGE}").toUtf8()));
  CaseDescriptor other(data.access());
  other.ReadDesc();
  EXPECT_EQ(other.DescString, "Größe {AGE}");

  // Reset goes back to the default template.
  desc.Reset();
  EXPECT_EQ(desc.CaseDescriptorTemplate, "Case #{CASENUM}");
}

TEST_F(CaseDescriptorTest, LegacyProjectStoresTheTemplateInAnsi) {
  const QString vpj = folder + "/HLDProj.vpj";
  test::writeAll(vpj, "[OPTIONS]\r\n");
  OptionsFileName() = vpj;
  // In a legacy project the options file is written in a single-byte encoding rather than UTF-8.
  AnsiDataFile() = true;
  desc.DescStringChange("Größe");
  desc.StoreDescription();
  // The literal is split because \xDF followed by e would be read as one longer hex escape.
  EXPECT_TRUE(
      test::readAll(vpj).contains("Description=Gr\xF6\xDF"
                                  "e"));
  // Reading decodes the single-byte form back to the typed text.
  desc.ReadDesc();
  EXPECT_EQ(desc.DescString, "Größe");
}

// --- Keys read when a project opens ---------------------------------------------------------

class OptionValues : public ::testing::Test {
 protected:
  void SetUp() override {
    AnsiDataFile() = false;
    path = test::freshFolder("opts") + "/HLDProj.vpj";
  }
  // Writes the options text, opens it as an INI file and reads the keys with month/day/year dates.
  ProjectOptionValues read(const QByteArray& content) {
    test::writeAll(path, content);
    TIniFile ini(path);
    return ReadProjectOptionValues(ini, "MM/dd/yyyy");
  }
  QString path;
};

TEST_F(OptionValues, ReadsTheProjectWindowKeys) {
  // Character 0x2020 and character 26 are stored inside one line; the expected FileDesc shows them
  // turned into a CRLF and a tab.
  const QString fileDesc = QString("Erste Zeile") + QChar(0x2020) + "zweite" + QChar(26) + "Spalte";
  const ProjectOptionValues v = read(QString("[OPTIONS]\r\nDescription={NAME}\r\n"
                                             "Public File Name=/home/u/Studie ä.tprj\r\n"
                                             "Last Backup=03/14/2024\r\nRunning time=12.5\r\n"
                                             "No Compression=1\r\nShow description=1\r\n"
                                             "File desc=" +
                                             fileDesc +
                                             "\r\n[FILTER]\r\nExpression=AGE > 3\r\n"
                                             "Condition=AGE is more than 3\r\nSorting=AGE\r\n")
                                         .toUtf8());
  EXPECT_EQ(v.Description, "{NAME}");
  EXPECT_EQ(v.PublicFileName, "/home/u/Studie ä.tprj");
  // 03/14/2024 is valid only as month/day/year, which is the format read() passes.
  EXPECT_EQ(v.LastBackup, QDate(2024, 3, 14));
  EXPECT_DOUBLE_EQ(v.RunningTime, 12.5);
  EXPECT_TRUE(v.NoCompression);
  EXPECT_EQ(v.ShowDescription, 1);
  EXPECT_EQ(v.FileDesc, "Erste Zeile\r\nzweite\tSpalte");
  EXPECT_EQ(v.FilterExpression, "AGE > 3");
  EXPECT_EQ(v.FilterCondition, "AGE is more than 3");
  EXPECT_EQ(v.Sorting, "AGE");
  // There is no CODERS section, so no logon is required.
  EXPECT_FALSE(v.RequiresLogon);
}

TEST_F(OptionValues, DefaultsWhenKeysAreMissingOrBad) {
  const ProjectOptionValues v =
      read("[OPTIONS]\r\nLast Backup=someday\r\n[FILTER]\r\nExpression=( ??? )\r\nCondition=x\r\n");
  // A missing Description gives the default template, and an unreadable Last Backup gives today's
  // date.
  EXPECT_EQ(v.Description, "Case #{CASENUM}");
  EXPECT_EQ(v.LastBackup, QDate::currentDate());
  EXPECT_EQ(v.RunningTime, 0);
  EXPECT_FALSE(v.NoCompression);
  // A filter expression that does not parse drops both the expression and its condition.
  EXPECT_TRUE(v.FilterExpression.isEmpty());
  EXPECT_TRUE(v.FilterCondition.isEmpty());
}

TEST_F(OptionValues, LogonRule) {
  struct Row {
    const char* content;
    bool expected;
  };
  // A non-empty Custom in COLORS decides over User Logon, with 1 meaning a logon and 0 none. When
  // Custom is missing or empty, User Logon decides, and with neither key no logon is needed.
  const Row rows[] = {
      {"", false},
      {"[CODERS]\r\nUser Logon=1\r\n", true},
      {"[CODERS]\r\nUser Logon=0\r\n", false},
      {"[COLORS]\r\nCustom=1\r\n[CODERS]\r\nUser Logon=0\r\n", true},
      {"[COLORS]\r\nCustom=0\r\n[CODERS]\r\nUser Logon=1\r\n", false},  // Custom decides
      {"[COLORS]\r\nCustom=\r\n[CODERS]\r\nUser Logon=1\r\n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.content);
    test::writeAll(path, row.content);
    TIniFile ini(path);
    EXPECT_EQ(ProjectRequiresLogon(ini), row.expected);
  }
}

// Packs the work folder with the old options, then changes the options file and saves. The package
// should then hold the new options, the unchanged STR file and no third member.
TEST(SaveProjectOptions, ReplacesTheOptionsMemberOfThePackage) {
  const QString work = test::freshFolder("work");
  const QString vpj = work + "/HLDProj.vpj";
  const QString package = test::freshFolder("packages") + "/Study.tprj";
  test::writeAll(work + "/HLDProj.STR", "AGE\t0\r\n");
  test::writeAll(vpj, "[OPTIONS]\r\nDescription=old\r\n");
  ASSERT_TRUE(ZipFiles(package, work + "/*"));
  test::writeAll(vpj, "[OPTIONS]\r\nDescription=new\r\n");
  projectState().ProjectFileName = package;
  OptionsFileName() = vpj;
  SaveProjectOptions();

  const QString out = test::freshFolder("out");
  ASSERT_TRUE(ExtractZip(package, out, "*.*", ZipOverwrite::Always, false).ok);
  EXPECT_EQ(test::readAll(out + "/HLDProj.vpj"), QByteArray("[OPTIONS]\r\nDescription=new\r\n"));
  EXPECT_EQ(test::readAll(out + "/HLDProj.STR"), QByteArray("AGE\t0\r\n"));
  EXPECT_EQ(ZipMemberNames(package).size(), 2);

  // A package in a folder that does not exist makes the save throw.
  projectState().ProjectFileName = test::testHome() + "/missing/folder/Study.tprj";
  EXPECT_THROW(SaveProjectOptions(), std::runtime_error);
  // Resets the global project state for later tests.
  projectState() = ProjectState{};
  OptionsFileName().clear();
}

}  // namespace
}  // namespace vx
