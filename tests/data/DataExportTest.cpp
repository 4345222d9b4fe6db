// Export of the project's cases (delimited text, Stata files, xBase tables, project copies, the
// choice of the writer by the dialog's entry) and the append of another file's cases.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "PackageTestSupport.h"
#include "data/DataExport.h"
#include "data/DataMerge.h"
#include "data/StataObj2.h"
#include "data/Variables.h"
#include "import/NewProject.h"
#include "platform/IniFile.h"
#include "platform/XbaseTable.h"
#include "services/MissingValues.h"

namespace vx {
namespace {

// Builds a project of three cases with a text, a labelled integer, a decimal shown with two
// places, a date-time and a document variable, and exports it through each writer. Each result is
// read back with the matching reader or with python's csv reader. DataExport sets fixed date
// formats and the AGE labels so that the exported strings are exact, and filterAgeAbove narrows
// the cases the writers see. ExportTargetFor is checked against its own table of chosen names and
// dialog entries. CaseAppend builds a two-case project and appends cases or variables from other
// xBase tables, from a CSV file, and from an exchange copy that is saved as a project.
const QString kLongDocument = QString(300, u'd') + QStringLiteral("end");

NewProjectDefinition exportProject() {
  NewProjectDefinition definition;
  definition.fields = {{"NAME", "NVARCHAR", 20, 0, "Name"},
                       {"AGE", "INTEGER", 4, 0, "Age group"},
                       {"SCORE", "DOUBLE", 8, 2, ""},
                       {"WHEN", "Z", 8, 0, ""},
                       {"TEXT", "BINARY", 10, 0, "Document"}};
  // Case 1's name holds a comma and case 2's a quote, to test quoting; WHEN 43832.5 exports as
  // 01/02/2020 12:00:00, while the whole number 43834 exports as a date alone.
  definition.fillCases = [](XbaseTable& t) {
    const struct {
      const char* name;
      int age;
      double score;
      double when;
      QString text;
    } rows[] = {{"Smith, John", 1, 3.14159, 43832.5, "plain text"},
                {"say \"hi\"", 2, SystemMissingValue, 43833.25, kLongDocument},
                {"Ann", 3, -2, 43834, "third"}};
    for (const auto& r : rows) {
      t.append();
      t.setString(t.fieldIndexOrThrow(u"NAME"), QString::fromUtf8(r.name));
      t.setInteger(t.fieldIndexOrThrow(u"AGE"), r.age);
      // Case 2's score is never set, so it stays null.
      if (r.score != SystemMissingValue) t.setFloat(t.fieldIndexOrThrow(u"SCORE"), r.score);
      t.setDayNumber(t.fieldIndexOrThrow(u"WHEN"), r.when);
      // Documents are stored in the form EncodeForRichEdit produces; the exports below read them
      // back as plain text.
      t.setBytes(t.fieldIndexOrThrow(u"TEXT"), EncodeForRichEdit(r.text));
      t.post();
    }
  };
  return definition;
}

class DataExport : public test::PackageFixture {
 protected:
  void SetUp() override {
    PackageFixture::SetUp();
    // The data module and the table get the same fixed format, so exported dates match the
    // MM/dd/yyyy strings below.
    DM().ShortDateFormat = QStringLiteral("MM/dd/yyyy");
    DM().Table1.dateFormat = QStringLiteral("MM/dd/yyyy");
    const QString package = root + "/export.tprj";
    CreateProjectPackage(package, exportProject());
    ASSERT_TRUE(OpenTheFile(package, false));
    VariableInfo* age = FindVariableInfo("AGE");
    ASSERT_NE(age, nullptr);
    // Only 1 and 2 are labelled, so case 3's AGE exports as the number 3.
    age->ValueLabels.add(1, "young");
    age->ValueLabels.add(2, "middle");
    // Two places make 3.14159 print as 3.14 and -2 as -2.00 in text, and give the Stata format
    // %10.2f.
    FindVariableInfo("SCORE")->NbDec = 2;
  }
  void filterAgeAbove(int age) {
    DM().SetFilterText(QStringLiteral("AGE > %1").arg(age));
    bool on = true;
    // SetFiltered takes its flag by reference and may turn it off, so the assert confirms the
    // filter is on.
    DM().SetFiltered(on);
    ASSERT_TRUE(on);
  }
};

TEST_F(DataExport, DelimitedTextOfTheFilteredCases) {
  const QString csv = root + "/out.csv";
  // Kind 0 writes comma-separated values; the result is the number of cases written.
  EXPECT_EQ(WriteDataAsDelimitedText(csv, 0, false), 3);
  const QByteArray bytes = test::readAll(csv);
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 5);  // header, three cases, the empty rest after the last CR LF
  EXPECT_EQ(lines[0], "NAME,AGE,SCORE,WHEN,TEXT");  // no R3C_N0
  // Text values are quoted even without a comma while labels are not, and the fractional day shows
  // its time.
  EXPECT_EQ(lines[1], "\"Smith, John\",young,3.14,01/02/2020 12:00:00,\"plain text\"");
  // The inner quote is doubled, the missing score is an empty cell, and the long document is
  // written whole.
  EXPECT_EQ(lines[2], "\"say \"\"hi\"\"\",middle,,01/03/2020 06:00:00,\"" + kLongDocument + "\"");
  EXPECT_EQ(lines[3], "\"Ann\",3,-2.00,01/04/2020,\"third\"");

  filterAgeAbove(1);
  const QString tab = root + "/out.tab";
  // Kind 1 writes tab-separated values without quotes; the filter AGE > 1 leaves cases 2 and 3.
  EXPECT_EQ(WriteDataAsDelimitedText(tab, 1, false), 2);
  const QStringList tabLines =
      QString::fromUtf8(test::readAll(tab).mid(3)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(tabLines.size(), 4);
  EXPECT_EQ(tabLines[1], "say \"hi\"\tmiddle\t\t01/03/2020 06:00:00\t" + kLongDocument);

  // An independent reader sees the same cells.
  if (!QFile::exists("/usr/bin/python3")) return;
  // utf-8-sig skips the byte order mark; the reader must find four rows, the name with the comma
  // kept whole, the doubled quote undone and an empty score.
  QProcess p;
  p.start("/usr/bin/python3",
          {"-c",
           "import csv,sys\n"
           "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
           "print(len(rows), rows[1][0], rows[2][0], rows[2][2]=='', sep='|')",
           csv});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            "4|Smith, John|say \"hi\"|True");
}

TEST_F(DataExport, StataFilesOfEachVersion) {
  for (int version : {8, 13, 14}) {
    SCOPED_TRACE(version);
    const QString path = root + QStringLiteral("/out%1.dta").arg(version);
    // Each version gets a fresh scripted interaction for the messages the writer may show.
    test::ScopedInteraction script;
    EXPECT_EQ(ExportDataToStata(path, version), 3);
    TStataObj s;
    s.OpenStataFile(path);
    QStringList names;
    s.GetVarList(names);
    EXPECT_EQ(names, (QStringList{"NAME", "AGE", "SCORE", "WHEN", "TEXT"}));
    EXPECT_EQ(s.varList[1].valueLabelName, "AGE_Label");
    EXPECT_EQ(s.varList[1].vdesc, "Age group");
    EXPECT_EQ(s.varList[2].vformat, "%10.2f");
    // Version 8 stores WHEN as a date and TEXT as a fixed string cut at 244 characters; versions
    // 13 and 14 keep the time and the full text as strL.
    EXPECT_EQ(s.varList[3].vformat, version == 8 ? "%td" : "%tc");
    EXPECT_EQ(s.varList[4].VarType, version == 8 ? vtString : vtStringL);
    s.GoToRecord(2);
    EXPECT_EQ(s.ReadVarAsString("NAME"), "say \"hi\"");
    EXPECT_EQ(s.ReadVarAsString("AGE", true), "middle");
    // The missing score reads as empty, while case 1 keeps 3.14159 behind its two-place display
    // format.
    EXPECT_EQ(s.ReadVarAsString("SCORE"), "");
    EXPECT_EQ(s.ReadVarAsString("WHEN"), version == 8 ? "01/03/2020" : "01/03/2020 06:00:00");
    EXPECT_EQ(s.ReadVarAsString("TEXT"), version == 8 ? kLongDocument.left(244) : kLongDocument);
    s.GoToRecord(1);
    EXPECT_EQ(s.ReadVarAsString("SCORE"), "3.14159");
  }
}

TEST_F(DataExport, XbaseTableAndProjectCopy) {
  // AGE > 2 leaves only Ann.
  filterAgeAbove(2);
  const QString dbf = root + "/out.DBF";
  EXPECT_EQ(ExportDataToDbf(dbf), 1);
  XbaseTable t;
  t.tableName = dbf;
  t.open();
  // The record id field is not exported, so fieldIndex returns -1 for it.
  EXPECT_EQ(t.fieldIndex(u"R3C_N0"), -1);
  EXPECT_EQ(t.recordCount(), 1);
  t.first();
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"NAME")), "Ann");
  t.close();

  // The copy takes every case, record ids included, whatever the filter.
  QStringList ids;
  XbaseTable& cases = DM().Table1;
  const int id = cases.fieldIndexOrThrow(u"R3C_N0");
  // Ids are read by physical record number, which the filter does not affect, to compare with the
  // copy.
  for (std::uint32_t r = 1; r <= 3; ++r) {
    cases.goTo(r);
    ids << cases.asString(id);
  }
  const QString copy = root + "/copy.tprj";
  ASSERT_TRUE(CopyProjectFilesTo(copy));
  CloseThefile();
  // The copy opens as a project of its own, with the same three records and ids.
  ASSERT_TRUE(OpenTheFile(copy, false));
  QStringList copied;
  for (std::uint32_t r = 1; r <= 3; ++r) {
    DM().Table1.goTo(r);
    copied << DM().Table1.asString(id);
  }
  EXPECT_EQ(copied, ids);
  EXPECT_EQ(DM().Table1.physicalRecordCount(), 3);
}

TEST(DataExportTarget, ByExtensionAndEntry) {
  // A known extension with entry 0 decides the writer, so a.TSV gives tab values. Without an
  // extension the entry picks the writer and adds its extension: 6 gives .tab, 8 gives Stata 13, 0
  // gives .dbf and 1 a project copy. Entry 5 gives Unknown even for a .dta name.
  const struct {
    const char* chosen;
    int entry;
    const char* file;
    ExportKind kind;
    int detail;
  } rows[] = {{"/x/a.csv", 0, "/x/a.csv", ExportKind::Delimited, 0},
              {"/x/a", 6, "/x/a.tab", ExportKind::Delimited, 1},
              {"/x/a.TSV", 0, "/x/a.TSV", ExportKind::Delimited, 1},
              {"/x/a.dta", 7, "/x/a.dta", ExportKind::Stata, 8},
              {"/x/a", 8, "/x/a.dta", ExportKind::Stata, 13},
              {"/x/a.dta", 9, "/x/a.dta", ExportKind::Stata, 14},
              {"/x/a.dta", 5, "/x/a.dta", ExportKind::Unknown, 0},
              {"/x/a", 0, "/x/a.dbf", ExportKind::Dbf, 0},
              {"/x/a", 1, "/x/a.tprj", ExportKind::ProjectCopy, 0},
              {"/x/a.xlsx", 4, "/x/a.xlsx", ExportKind::Spreadsheet, 0},
              {"/x/a.doc", 5, "/x/a.doc", ExportKind::Unknown, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.chosen);
    const ExportTarget t = ExportTargetFor(r.chosen, r.entry);
    EXPECT_EQ(t.fileName, r.file);
    EXPECT_EQ(t.kind, r.kind);
    // detail is the Stata version for Stata rows and the delimiter kind for the others.
    EXPECT_EQ(t.kind == ExportKind::Stata ? t.stataVersion : t.delimitedKind, r.detail);
  }
  // The spreadsheet entries stay hidden while no spreadsheet writer is installed.
  QList<int> entries;
  // entries receives the dialog indices of the filters shown; 0, 3 and 4 are not among them.
  EXPECT_FALSE(ExportFilter(&entries).contains("Excel"));
  EXPECT_EQ(entries, (QList<int>{1, 2, 5, 6, 7, 8, 9}));
}

}  // namespace
}  // namespace vx

// --- Appending cases of another file -----------------------------------------------------------

namespace vx {
namespace {

// A project of two cases, A aged 31 and O"Brien' aged 45, with 31 labelled thirties, to test keys
// with quotes and matching by label text.
class CaseAppend : public test::PackageFixture {
 protected:
  void SetUp() override {
    PackageFixture::SetUp();
    NewProjectDefinition definition;
    definition.fields = {{"ID", "NVARCHAR", 10, 0, ""},
                         {"AGE", "INTEGER", 4, 0, ""},
                         {"NOTE", "NVARCHAR", 20, 0, ""}};
    definition.fillCases = [](XbaseTable& t) {
      for (const auto& [id, age] : {std::pair<QString, int>{"A", 31}, {"O\"Brien'", 45}}) {
        t.append();
        t.setString(0 + t.fieldIndexOrThrow(u"ID"), id);
        t.setInteger(t.fieldIndexOrThrow(u"AGE"), age);
        t.post();
      }
    };
    project_ = root + "/project.tprj";
    CreateProjectPackage(project_, definition);
    ASSERT_TRUE(OpenTheFile(project_, false));
    SetValueLabel("AGE", 31, "thirties");
  }

  // An xBase table of other cases with a ".VLB" labelling its AGE.
  QString writeOther(const std::vector<std::tuple<QString, int, QString>>& rows) {
    // The table has the project's ID, AGE and NOTE plus an EXTRA field the project lacks; the
    // label file beside it reads 1 as thirties and 2 as new label.
    const QString path = root + "/other.dbf";
    DbfTable::create(path, {{"ID", DbfKind::Char, 10, 0, true},
                            {"AGE", DbfKind::Integer, 4, 0, true},
                            {"NOTE", DbfKind::Char, 20, 0, true},
                            {"EXTRA", DbfKind::Char, 5, 0, true}});
    XbaseTable t;
    t.tableName = path;
    t.open();
    for (const auto& [id, age, note] : rows) {
      t.append();
      t.setString(0, id);
      t.setInteger(1, age);
      t.setString(2, note);
      t.post();
    }
    t.close();
    test::writeAll(root + "/other.VLB", "AGE\t2\r\n1 = 'thirties'\r\n2 = 'new label'\r\n");
    return path;
  }

  // ID and the label text of AGE of every case.
  QStringList cases() {
    QStringList out;
    XbaseTable& t = DM().Table1;
    // Reads every physical record, so appended cases are included; FormatVariableValue gives the
    // label text, or the number for an unlabelled value such as 45.
    for (std::uint32_t r = 1; r <= std::uint32_t(t.physicalRecordCount()); ++r) {
      t.goTo(r);
      const double age = t.asFloat(t.fieldIndexOrThrow(u"AGE"));
      out << t.asString(t.fieldIndexOrThrow(u"ID")).trimmed() + u'=' +
                 FormatVariableValue(FindVariableIndex("AGE"), age);
    }
    return out;
  }

  QString project_;
};

TEST_F(CaseAppend, NewCasesOnlyByTypedKeys) {
  const QString other = writeOther({{"A", 1, "dup of A"},
                                    {"N1", 2, "new"},
                                    {"N1", 1, "second N1"},
                                    {"O\"Brien'", 2, "quoted key"},
                                    {"N2", 1, "known label"}});
  CaseAppendChoice choice = PrepareCaseAppend(other);
  // The shared names are offered in sorted order.
  EXPECT_EQ(choice.common, (QStringList{"AGE", "ID", "NOTE"}));  // EXTRA is not shared
  choice.common = {"AGE", "NOTE"};
  choice.keys = {"ID"};
  choice.newOnly = true;
  // A is already present and O"Brien' matches despite its quotes; the second N1 repeats the first.
  // So only N1 and N2 are added: N2's code 1, labelled thirties, shows as thirties, and N1's code
  // 2 brings the label new label.
  EXPECT_EQ(AppendCases(other, choice), 2);
  EXPECT_EQ(cases(), (QStringList{"A=thirties", "O\"Brien'=45", "N1=new label", "N2=thirties"}));
  // The run records the key and the source file in the MONITOR section of the options file.
  EXPECT_EQ(TIniFile(OptionsFileName()).ReadString("MONITOR", "Match", ""), "ID");
  EXPECT_EQ(TIniFile(OptionsFileName()).ReadString("MONITOR", "Monitor file", ""), other);
  EXPECT_TRUE(TIniFile(OptionsFileName())
                  .ReadString("MONITOR", "Source", "")
                  .startsWith("File\t" + other + "\t"));
  // Every new case got its record id.
  XbaseTable& t = DM().Table1;
  t.goTo(4);
  // A new case's record id is twelve characters once trimmed.
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"R3C_N0")).trimmed().size(), 12);

  // The remembered key comes back as the key the next time.
  const CaseAppendChoice again = PrepareCaseAppend(other);
  EXPECT_EQ(again.keys, QStringList{"ID"});
  EXPECT_EQ(CasesAddedText(0), "No new cases have been added!");
  EXPECT_EQ(CasesAddedText(1), "One new case added!");
  EXPECT_EQ(CasesAddedText(7), "7 new cases have been added!");
}

TEST_F(CaseAppend, AllCasesAndStop) {
  std::vector<std::tuple<QString, int, QString>> rows;
  for (int i = 0; i < 100; ++i) rows.emplace_back(QStringLiteral("C%1").arg(i), 1, "n");
  const QString other = writeOther(rows);
  CaseAppendChoice choice = PrepareCaseAppend(other);
  // The first check of the stop request came after 32 cases, which are kept. Setting -1 then lets
  // the second run add all 100, duplicates included, since newOnly is not set.
  ui->stopAfterEvents = 1;  // Stop at the first look at the user's input
  const int added = AppendCases(other, choice);
  EXPECT_EQ(added, 32);
  EXPECT_EQ(DM().Table1.physicalRecordCount(), 2 + 32);
  EXPECT_EQ(TIniFile(OptionsFileName()).ReadString("MONITOR", "Monitor file", ""), other);
  ui->stopAfterEvents = -1;
  EXPECT_EQ(AppendCases(other, choice), 100);
}

TEST_F(CaseAppend, ForeignOwnAndDamagedFilesChangeNothing) {
  // Appending the open project's own file is refused by its name.
  AppendFromDataFile(project_);
  EXPECT_EQ(ui->texts("error"), QStringList{"Identical file name"});
  ui->shown.clear();
  test::writeAll(root + "/broken.dbf", "not a table at all");
  AppendFromDataFile(root + "/broken.dbf");
  ASSERT_EQ(ui->texts("error").size(), 1);
  EXPECT_TRUE(ui->texts("error")[0].startsWith("broken.dbf cannot be read"));
  ui->shown.clear();
  // The .por file is refused by its type.
  AppendFromDataFile(root + "/data.por");
  ASSERT_EQ(ui->texts("error").size(), 1);
  EXPECT_TRUE(ui->texts("error")[0].contains("Stata, SPSS and Access files only"));
  // None of the three attempts added a case.
  EXPECT_EQ(DM().Table1.physicalRecordCount(), 2);
}

// Variables of another file matched by key: typed keys, the first match wins, quotes in keys.
TEST_F(CaseAppend, VariablesMatchedByKeyFirstMatchWins) {
  const QString path = root + "/vars.dbf";
  DbfTable::create(path, {{"ID", DbfKind::Char, 10, 0, true},
                          {"SCORE", DbfKind::Double, 8, 1, true},
                          {"EXTRA", DbfKind::Char, 5, 0, true}});
  {
    XbaseTable t;
    t.tableName = path;
    t.open();
    const struct {
      const char* id;
      double score;
      const char* extra;
    } rows[] = {{"O\"Brien'", 1.5, "q1"}, {"O\"Brien'", 2.5, "q2"}, {"Z", 9, "z"}};
    for (const auto& r : rows) {
      t.append();
      t.setString(0, QString::fromUtf8(r.id));
      t.setFloat(1, r.score);
      t.setString(2, r.extra);
      t.post();
    }
  }
  test::writeAll(root + "/vars.VLB", "SCORE\t1\r\n1.5 = 'one and a half'\r\n");
  // SCORE and EXTRA are offered for adding, and ID is the shared key.
  VariableAppendChoice choice = PrepareVariableAppend(path);
  EXPECT_EQ(choice.toAdd, (QStringList{"SCORE", "EXTRA"}));
  EXPECT_EQ(choice.common, QStringList{"ID"});
  choice.keys = {"ID"};
  // Answering mrNo at the confirmation returns -1 and creates no field.
  ui->answers = {mrNo};
  EXPECT_EQ(AppendVariables(choice), -1);
  EXPECT_EQ(DM().GetFieldIndex("SCORE"), -1);
  ui->answers = {mrYes};
  EXPECT_EQ(AppendVariables(choice), 1);
  EXPECT_EQ(ui->texts("question").back(), "Are you sure you want to create 2 new variables?");
  XbaseTable& t = DM().Table1;
  const int score = t.fieldIndexOrThrow(u"SCORE"), extra = t.fieldIndexOrThrow(u"EXTRA");
  t.goTo(1);  // "A": no match
  EXPECT_TRUE(t.isNull(score));
  EXPECT_EQ(t.asString(extra).trimmed(), "");
  t.goTo(2);  // the first "O\"Brien'" of the other file
  EXPECT_EQ(t.asFloat(score), 1.5);
  EXPECT_EQ(t.asString(extra).trimmed(), "q1");
  // The other file's label for 1.5 comes along with SCORE.
  EXPECT_EQ(FormatVariableValue(FindVariableIndex("SCORE"), 1.5), "one and a half");

  // Nothing left to add.
  EXPECT_THROW(PrepareVariableAppend(path), std::runtime_error);
}

TEST_F(CaseAppend, LabelledKeyMatchesATextFieldAndTheVariableLimitHolds) {
  // AGE is labelled in the project (31 "thirties"); the other file holds the label text.
  const QString path = root + "/bylabel.dbf";
  DbfTable::create(path, {{"AGE", DbfKind::Char, 10, 0, true}, {"TAG", DbfKind::Char, 5, 0, true}});
  {
    XbaseTable t;
    t.tableName = path;
    t.open();
    t.append();
    t.setString(0, "thirties");
    t.setString(1, "t");
    t.post();
  }
  // The project's AGE 31 is labelled thirties and the other file's AGE holds that text, so case 1
  // matches and receives TAG.
  VariableAppendChoice choice = PrepareVariableAppend(path);
  choice.keys = {"AGE"};
  ui->answers = {mrYes};
  EXPECT_EQ(AppendVariables(choice), 1);
  XbaseTable& t = DM().Table1;
  t.goTo(1);
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"TAG")).trimmed(), "t");

  // The project has R3C_N0, ID, AGE, NOTE and TAG: 2025 more reach 2030, 2026 are too many.
  const QString wide = root + "/wide.dbf";
  std::vector<DbfFieldSpec> many{{"ID", DbfKind::Char, 10, 0, true}};
  for (int i = 0; i < 2026; ++i)
    many.push_back({QStringLiteral("V%1").arg(i), DbfKind::Integer, 4, 0, true});
  DbfTable::create(wide, many);
  choice = PrepareVariableAppend(wide);
  choice.keys = {"ID"};
  ui->shown.clear();
  // With 2026 new variables the append throws before any question. Leaving V0 out gives 2025,
  // which stays within the limit and reaches the question, answered no.
  EXPECT_THROW(AppendVariables(choice), std::runtime_error);
  EXPECT_TRUE(ui->texts("question").isEmpty());
  choice.notAdded = {"V0"};
  ui->answers = {mrNo};
  EXPECT_EQ(AppendVariables(choice), -1);  // accepted up to the question
  EXPECT_EQ(ui->texts("question"),
            QStringList{"Are you sure you want to create 2025 new variables?"});
}

// A CSV file is read through the import of new projects, and its table is removed afterwards.
TEST_F(CaseAppend, VariablesFromACsvFile) {
  // The installed importer reads the CSV file through the new-project import.
  InstallMergeImport();
  const QString csv = root + "/more.csv";
  test::writeAll(csv, "ID,CITY\r\nA,Paris\r\nQ,Rome\r\n");
  // The dialog hook stands in for the user's choice and sets ID as the key.
  VariableAppendDialog() = [](VariableAppendChoice& choice) {
    choice.keys = {"ID"};
    return true;
  };
  ui->answers = {mrYes};
  AppendVariablesFromFile(csv);
  EXPECT_TRUE(ui->texts("error").isEmpty()) << ui->texts("error").join(' ').toStdString();
  XbaseTable& t = DM().Table1;
  t.goTo(1);
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"CITY")).trimmed(), "Paris");
  // The import's temporary table is gone after the append.
  EXPECT_FALSE(QFile::exists(newProjectState().DataFileBase + ".DBF"));
  // Both hooks are reset so later tests get the defaults.
  VariableAppendDialog() = nullptr;
  MergeFileImporter() = nullptr;
}

// Exploration mode: the exchange copy and its companions become a saved project.
TEST_F(CaseAppend, ExchangeCopyBecomesAProject) {
  CloseThefile();
  const QString folder = root + "/exchange";
  QDir().mkpath(folder);
  // The exchange table carries the record id field, and an empty label file sits beside it.
  DbfTable::create(folder + "/vxproj.dbf",
                   {{"R3C_N0", DbfKind::Char, 12, 0, true}, {"NAME", DbfKind::Char, 10, 0, true}});
  {
    XbaseTable t;
    t.tableName = folder + "/vxproj.dbf";
    t.open();
    for (const char* name : {"one", "two"}) {
      t.append();
      t.setString(1, name);
      t.post();
    }
  }
  test::writeAll(folder + "/vxproj.vlb", "");
  projectState().DataFileName = folder + "/vxproj.dbf";
  DM().OpenDataFile(projectState().DataFileName);
  const QString package = root + "/explored.tprj";
  // Saving creates the package and removes the exchange table. It leaves HLDProj.vlb in the work
  // folder and makes the package the project file.
  ASSERT_TRUE(SaveExplorerFile(package));
  EXPECT_TRUE(QFile::exists(package));
  EXPECT_FALSE(QFile::exists(folder + "/vxproj.dbf"));
  EXPECT_TRUE(QFile::exists(work() + "HLDProj.vlb"));
  EXPECT_EQ(projectState().ProjectFileName, package);
  CloseThefile();
  // Reopened, the package holds both cases.
  ASSERT_TRUE(OpenTheFile(package, false));
  EXPECT_EQ(DM().Table1.physicalRecordCount(), 2);
}

}  // namespace
}  // namespace vx
