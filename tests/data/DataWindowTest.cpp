// The project window: controls by rights, Structure texts, column widths, the Transform menu,
// document file names, label sharing across deletions, and the window itself offscreen.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "PackageTestSupport.h"
#include "data/CaseDescriptor.h"
#include "data/CaseFilter.h"
#include "data/DataDlgFrm.h"
#include "data/DataWindow.h"
#include "data/DelMultipleFrm.h"
#include "data/DelVarFrm.h"
#include "data/JoinAddFrm.h"
#include "data/NewDocVarFrm.h"
#include "data/NewFileFrm.h"
#include "data/NewVariables.h"
#include "data/SelectValuesFrm.h"
#include "data/StataObj2.h"
#include "data/VarPropertiesFrm.h"
#include "data/VariableEditor.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "services/DocumentText.h"
#include "services/Settings.h"

namespace vx {
namespace {

// --- Rights ------------------------------------------------------------------------------------

class DataWindowRights : public test::PackageFixture {
 protected:
  // The rights text and the logged-on flag live in package state shared by every test, so they are
  // reset before the base fixture tears down; otherwise a later test would start with a right
  // withdrawn.
  void TearDown() override {
    packageState().LoggedOn = false;
    packageState().UserRights.clear();
    test::PackageFixture::TearDown();
  }
};

// With a data file name set the project counts as open, so each withdrawn right should switch off
// exactly the controls listed for it and leave every other flag on.
TEST_F(DataWindowRights, ControlsFollowTheRightsText) {
  projectState().DataFileName = work() + "HLDProj.dbf";
  using S = DataDlgButtonStates;
  // Which controls each right governs (with a project open).
  const struct {
    // The right's number, counted from 1, and the flags it alone switches off when its character
    // in the rights text is '0'.
    int right;
    std::vector<bool S::*> off;
  } rows[] = {
      {1, {&S::ProjectPropBtn}},
      {2, {&S::AppendCasesBtn, &S::DeleteCasesBtn}},
      {3, {&S::AddVarBtn, &S::RemoveBtn, &S::ReorderBtn}},
      {4, {&S::documentEditing}},
      {15,
       {&S::DescriptorBtn, &S::VarPropertiesBtn, &S::isAllowEdit, &S::SpreadsheetBtn,
        &S::documentEditing}},
      {17, {&S::SaveAsBtn, &S::ExportBtn, &S::RunKolpandBtn}},
      {21, {&S::SaveFileBtn}},
  };
  // All twenty flags of DataDlgButtonStates are checked in every pass, so a right that switches
  // off one control too many fails as surely as one that switches off too few.
  const std::vector<bool S::*> all = {
      &S::SaveFileBtn,   &S::SaveAsBtn,      &S::ExportBtn,      &S::FilterBtn,
      &S::RunBtn,        &S::ProjectPropBtn, &S::DescriptorBtn,  &S::VarPropertiesBtn,
      &S::StatisticsBtn, &S::AddVarBtn,      &S::RemoveBtn,      &S::ReorderBtn,
      &S::TransformBtn,  &S::AppendCasesBtn, &S::DeleteCasesBtn, &S::FindDuplicates,
      &S::isAllowEdit,   &S::SpreadsheetBtn, &S::RunKolpandBtn,  &S::documentEditing};
  // Nobody logged on (empty rights) and all rights given: everything is enabled.
  for (const QString& rights : {QString(), QString(30, '1')}) {
    // The first pass has an empty rights text and nobody logged on, and the second has thirty '1'
    // characters and a logged-on user; both must leave every flag on.
    packageState().LoggedOn = !rights.isEmpty();
    packageState().UserRights = rights;
    // An integer field is passed as the current type so that Statistics is not switched off by
    // type, which blob and memo fields do further down.
    const S s = DataDlgButtonStatesFor(ftInteger);
    // `s.*member` reads the flag through the pointer to member, and the rights text is streamed so
    // a failure tells which of the two passes it came from.
    for (bool S::*member : all) EXPECT_TRUE(s.*member) << rights.toStdString();
  }
  packageState().LoggedOn = true;
  for (const auto& row : rows) {
    QString rights(30, '1');
    // Right n sits at index n - 1, so for the row of right 15 the character at index 14 becomes
    // '0' while the other twenty-nine stay '1'.
    rights[row.right - 1] = '0';
    packageState().UserRights = rights;
    const S s = DataDlgButtonStatesFor(ftInteger);
    for (bool S::*member : all) {
      // A flag should be on exactly when its pointer is missing from the row's list of
      // switched-off flags.
      const bool expected = std::find(row.off.begin(), row.off.end(), member) == row.off.end();
      EXPECT_EQ(s.*member, expected) << "right " << row.right;
    }
  }
  packageState().UserRights = QString(30, '1');
  // Transform needs right 3 or 15; Duplicates right 2 or 3.
  QString no3and15(30, '1');
  // Indexes 2 and 14 are rights 3 and 15. Transform needs one of them, so it goes off, while
  // Duplicates still has right 2 and stays on.
  no3and15[2] = no3and15[14] = '0';
  packageState().UserRights = no3and15;
  EXPECT_FALSE(DataDlgButtonStatesFor(0).TransformBtn);
  EXPECT_TRUE(DataDlgButtonStatesFor(0).FindDuplicates);
  packageState().UserRights = QString(30, '1');
  // With every right given, the field type alone turns Statistics off for blob and memo fields.
  EXPECT_FALSE(DataDlgButtonStatesFor(ftBlob).StatisticsBtn);
  EXPECT_FALSE(DataDlgButtonStatesFor(ftMemo).StatisticsBtn);
  // Clearing the data file name closes the project: the controls that work on the case table go
  // off, while Add Variable still depends only on right 3.
  projectState().DataFileName.clear();
  const S closed = DataDlgButtonStatesFor(0);
  EXPECT_FALSE(closed.SaveFileBtn || closed.FilterBtn || closed.RunBtn || closed.SpreadsheetBtn);
  EXPECT_TRUE(closed.AddVarBtn);  // right 3 alone
}

// --- Structure texts, widths, menus
// ----------------------------------------------------------------

class StructureTexts : public ::testing::Test {
 protected:
  // The shared variable list gets a hidden first entry R3C_N0 at index 0 and then twelve variables
  // at indexes 1 to 12, so index 2 is AGE, 10 is SEX, 11 is SEX2 and 12 is PIC.
  void SetUp() override {
    VariableList& list = variableList();
    list.clear();
    list.append("R3C_N0").FieldType = ftString;
    const struct {
      const char* name;
      int type;
    } vars[] = {{"NAME", ftString}, {"AGE", ftInteger},  {"FLAG", ftBoolean},
                {"SCORE", ftFloat}, {"DAY", ftDate},     {"STAMP", ftDateTime},
                {"TEXT", ftBlob},   {"NOTE", ftMemo},    {"WIDE", ftWideString},
                {"SEX", ftInteger}, {"SEX2", ftInteger}, {"PIC", ftBlob}};
    for (const auto& v : vars) list.append(v.name).FieldType = v.type;
    // Code 2 is added before code 1, yet the expected values text reads "male; female; no answer",
    // so the values column is ordered by code rather than by the order labels were added.
    list[10].ValueLabels.add(2, "female");
    list[10].ValueLabels.add(1, "male");
    // SEX's first missing value 9 carries a label, so its Missing column shows "no answer"; AGE's
    // missing values have no labels and show as "-1; 999".
    list[10].Missing1 = "9";
    list[10].ValueLabels.add(9, "no answer");
    // SEX2 shares SEX's labels, so its row shows the same values text, yet its type stays
    // "Integer" and its Missing column stays empty, since missing values belong to each variable.
    list[11].LinkTo = 10;
    list[2].Missing1 = "-1";
    list[2].Missing3 = "999";
    list[2].ShortDesc = "Age in years";
    // PIC is a blob with NbDec 10. Its structure row still reads "Document" like TEXT, but it is
    // sorted among the independent candidates further down.
    list[12].NbDec = 10;  // pictures
  }
  // The list is shared with other tests, so it is emptied again.
  void TearDown() override { variableList().clear(); }
};

TEST_F(StructureTexts, RowsForEveryType) {
  const std::vector<StructureRow> rows = BuildStructureRows();
  // Thirteen entries give twelve rows because R3C_N0 is left out.
  ASSERT_EQ(rows.size(), 12u);  // R3C_N0 never shows
  const struct {
    const char *type, *missing, *values;
  } expected[] = {{"String", "", ""},
                  {"Integer", "-1; 999", ""},
                  {"Boolean", "", ""},
                  {"Float", "", ""},
                  {"Date", "", ""},
                  {"Date time", "", ""},
                  {"Document", "", ""},
                  {"Document", "", ""},
                  {"WString", "", ""},
                  {"Nominal", "no answer", "male; female; no answer"},
                  {"Integer", "", "male; female; no answer"},  // shared labels
                  {"Document", "", ""}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name.toStdString());
    EXPECT_EQ(rows[i].type, QString(expected[i].type));
    EXPECT_EQ(rows[i].missing, QString(expected[i].missing));
    EXPECT_EQ(rows[i].values, QString(expected[i].values));
  }
  EXPECT_EQ(rows[1].description, "Age in years");

  // String, wide string, memo and the blob TEXT become text candidates; everything else, PIC
  // included, becomes an independent candidate, in list order.
  const VariableCandidates c = SplitVariableCandidates();
  EXPECT_EQ(c.text, QStringList({"NAME", "TEXT", "NOTE", "WIDE"}));
  EXPECT_EQ(c.independent,
            QStringList({"AGE", "FLAG", "SCORE", "DAY", "STAMP", "SEX", "SEX2", "PIC"}));
}

// Expected widths follow from this measuring function: a 10-character bold name gives 80 plus 10,
// and a 24-character plain label gives 168 plus 10.
TEST(DataGridColumns, WidthsByNameTypeAndLabels) {
  // Seven pixels a character, bold one more.
  const TextWidthFunction width = [](const QString& text, bool bold, int) {
    // The third argument is ignored, so only the text length and the bold flag count.
    return int(text.size()) * (bold ? 8 : 7);
  };
  // Each row is a column's input and the width the grid should give it in pixels.
  const struct {
    ColumnSizeInput in;
    int expected;
  } rows[] = {
      {{"A", ftInteger, 4, {}, 0}, 60},           // narrow name
      {{"ABCDEFGHIJ", ftInteger, 4, {}, 0}, 90},  // 80 + 10
      {{"NAME", ftString, 100, {}, 0}, 500},      // 600 capped
      {{"NAME", ftString, 20, {}, 0}, 120},
      {{"DAY", ftDate, 8, {}, 0}, 80},
      {{"STAMP", ftDateTime, 8, {}, 0}, 120},
      {{"SEX", ftInteger, 4, {"a rather long label text"}, 0}, 178},  // 24 * 7 + 10
      {{"NAME", ftString, 100, {}, 77}, 77},                          // remembered width kept
  };
  // The field name is traced, so a failing row can be told apart from the others.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in.fieldName.toStdString());
    EXPECT_EQ(DataColumnWidth(row.in, width), row.expected);
  }
}

// Each row is a field type, whether the variable has value labels, the menu entries that come
// before the two shared entries, and whether Recode is enabled.
TEST(TransformMenuItems, ByFieldType) {
  const struct {
    int type;
    bool labels;
    QStringList first;
    bool recode;
  } rows[] = {
      {ftString,
       false,
       {"String -> Document", "String -> Nominal/Ordinal", "String -> Numeric", "String -> Date",
        "String -> Date && Time"},
       true},
      {ftInteger, true, {"Nominal -> String", "Nominal -> Date", "Nominal -> Date && Time"}, true},
      {ftInteger,
       false,
       {"Integer -> Float", "Integer -> String", "Integer -> Date", "Integer -> Nominal/Ordinal",
        "Binning..."},
       true},
      {ftFloat,
       false,
       {"Float -> Integer", "Float -> String", "Float -> Date && Time", "Float -> Date",
        "Float -> Nominal/Ordinal", "Binning..."},
       true},
      {ftDate,
       false,
       {"Date -> String", "Date -> Nominal/Ordinal", "Transform Date && Time..."},
       false},
      {ftDateTime, false, {"Date -> String", "Transform Date && Time..."}, false},
      {ftBlob,
       false,
       {"Document -> String", "Transform Document...", "RichText -> Plain Text"},
       false},
      {ftMemo, false, {"String -> Document", "Transform Document..."}, false},
  };
  // Every menu ends with "Compute Number..." and "Concatenate...", and "Filename -> Document"
  // never shows for any type. A labelled integer gets the Nominal entries in place of the Integer
  // ones, and Recode is on only for string, integer and float fields.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    const TransformMenu menu = TransformItemsFor(row.type, row.labels);
    EXPECT_EQ(menu.items, row.first + QStringList({"Compute Number...", "Concatenate..."}));
    EXPECT_EQ(menu.recodeEnabled, row.recode);
    EXPECT_FALSE(menu.items.contains("Filename -> Document"));
  }
  // TransformItemCode maps an entry's text to a code; "&&" is Qt's escape for a literal ampersand
  // in menu text. "Binning..." has no code and gives -1.
  EXPECT_EQ(TransformItemCode("Float -> Date && Time"), 12);
  EXPECT_EQ(TransformItemCode("Nominal -> Date && Time"), 101);
  EXPECT_EQ(TransformItemCode("RichText -> Plain Text"), 20);
  EXPECT_EQ(TransformItemCode("Binning..."), -1);
}

// IsDocumentFileName returns a non-empty text for a name it accepts. Accepted here are existing
// .PDF and .txt files in either letter case, given by full path or relative to the folder; refused
// are .odt, a missing file, a directory, an empty name and a name without extension.
TEST(DocumentFileNames, KindsPlacesAndSizes) {
  const QString folder = test::freshFolder("docnames");
  test::writeAll(folder + "/REPORT.PDF", "%PDF-1.4");
  test::writeAll(folder + "/notes.txt", "hello");
  test::writeAll(folder + "/draft.odt", "x");
  // A directory whose name ends in .txt checks that the extension alone is not enough.
  QDir().mkpath(folder + "/dir.txt");
  const struct {
    QString text;
    bool accepted;
  } rows[] = {
      {folder + "/REPORT.PDF", true},
      {folder + "/notes.txt", true},
      {"notes.txt", true},  // relative to the package folder
      {"REPORT.PDF", true},
      {folder + "/draft.odt", false},
      {folder + "/missing.txt", false},
      {folder + "/dir.txt", false},
      {"", false},
      {"notes", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.toStdString());
    EXPECT_EQ(!IsDocumentFileName(row.text, folder).isEmpty(), row.accepted);
  }
  // Without a package folder a bare file name cannot be resolved, so it is refused.
  EXPECT_TRUE(IsDocumentFileName("notes.txt", QString()).isEmpty());
  EXPECT_EQ(LoadDocumentFileText(folder + "/notes.txt"), "hello");
  // Word-processor files go to the import library's reader when one is set.
  test::writeAll(folder + "/letter.docx", "PK");
  // With no word reader set a .docx loads as empty text; once a reader is set its result is
  // returned as it stands.
  EXPECT_EQ(LoadDocumentFileText(folder + "/letter.docx"), "");
  wordDocumentReader() = [](const QString& path) { return "read " + QFileInfo(path).fileName(); };
  EXPECT_EQ(LoadDocumentFileText(folder + "/letter.docx"), "read letter.docx");
  // A reader that throws also gives empty text, so the exception does not leave
  // LoadDocumentFileText.
  wordDocumentReader() = [](const QString&) -> QString { throw std::runtime_error("damaged"); };
  EXPECT_EQ(LoadDocumentFileText(folder + "/letter.docx"), "");
  // The reader is global and is cleared so later tests load .docx files without it.
  wordDocumentReader() = nullptr;
}

TEST(SmallDialogTexts, NamesAndValueLists) {
  // Leading digits are dropped and the rest upper-cased; "123" leaves nothing, and a 13-letter
  // name is cut to its first 10 letters.
  EXPECT_EQ(CleanDocumentVariableName("12ab"), "AB");
  EXPECT_EQ(CleanDocumentVariableName("123"), "");
  EXPECT_EQ(CleanDocumentVariableName("abcdefghijklm"), "ABCDEFGHIJ");
  const QStringList items = {"a", "b", "c"};
  // A semicolon-separated text checks the matching items, and JoinCheckedValues turns checks back
  // into the same kind of text, empty when nothing is checked.
  EXPECT_EQ(CheckedValueItems(items, "a;c"), std::vector<bool>({true, false, true}));
  EXPECT_EQ(JoinCheckedValues(items, {true, true, true}), "a;b;c");
  EXPECT_EQ(JoinCheckedValues(items, {false, false, false}), "");
}

// --- The window on a project ------------------------------------------------------------------

class DataWindowProject : public test::PackageFixture {
 protected:
  void TearDown() override {
    // The window's command hooks are global, so they are reset to defaults before the base fixture
    // tears down.
    dataWindowCommands() = {};
    test::PackageFixture::TearDown();
  }
  // A project of integer variables A to E and a string variable FILE with file names.
  QString makeProject(const QStringList& files) {
    // Five 4-byte integer fields A to E and an 80-character FILE field make up every project built
    // here.
    NewProjectDefinition definition;
    for (const char* name : {"A", "B", "C", "D", "E"})
      definition.fields.push_back({name, "INTEGER", 4, 0, ""});
    definition.fields.push_back({"FILE", "NVARCHAR", 80, 0, ""});
    // One case per given file name: FILE holds the name and B the case's position counted from 1,
    // while A, C, D and E stay empty. Later tests rely on B being 1, 2, 3.
    definition.fillCases = [files](XbaseTable& t) {
      for (qsizetype i = 0; i < files.size(); ++i) {
        t.append();
        t.setInteger(t.fieldIndexOrThrow(u"B"), i + 1);
        t.setString(t.fieldIndexOrThrow(u"FILE"), files[i]);
        t.post();
      }
    };
    // The case descriptor "{FILE}" names each case by its FILE value; the rename test checks that
    // it follows a renamed field.
    definition.caseDescriptor = "{FILE}";
    const QString path = root + "/vars.tprj";
    CreateProjectPackage(path, definition);
    return path;
  }
};

// The sample project has three cases and four visible columns NAME, AGE, SCORE and TEXT; a blob
// cell shows "[DOCUMENT]" and a header's tooltip joins name and description.
TEST_F(DataWindowProject, GridsShowTheProjectAndALabelEditStoresItsValue) {
  TDataDlg window;
  window.resize(800, 600);
  window.show();
  ASSERT_TRUE(OpenTheFile(makeSample(), false));
  EXPECT_TRUE(window.DataNotebook->isVisible());
  DataGridModel* model = window.gridModel();
  ASSERT_EQ(model->rowCount(), 3);
  ASSERT_EQ(model->columnCount(), 4);  // R3C_N0 never shows
  EXPECT_EQ(model->fieldName(0), "NAME");
  EXPECT_EQ(model->cellText(0, 0), "Ann");
  EXPECT_EQ(model->cellText(1, 2), "2.25");
  EXPECT_EQ(model->cellText(2, 3), "[DOCUMENT]");
  EXPECT_EQ(window.StructureGrid->rowCount(), 4);
  EXPECT_EQ(window.StructureGrid->item(1, 0)->text(), "AGE");
  EXPECT_EQ(window.StructureGrid->item(1, 2)->text(), "Age");
  EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
            "NAME - Name of the person");
  // A click in the grid names the case in the status bar; the columns show the case count.
  ui->statusTexts.clear();
  window.FixAllColumnGrid(false);
  EXPECT_TRUE(ui->statusTexts.join('|').contains("3 cases"))
      << ui->statusTexts.join('|').toStdString();
  ui->statusTexts.clear();
  // A click in the middle of the second row reports "0:2 / 3", the second of the three cases.
  const QRect second = window.Datagrid->visualRect(model->index(1, 0));
  QTest::mouseClick(window.Datagrid->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_TRUE(ui->statusTexts.contains("0:2 / 3")) << ui->statusTexts.join('|').toStdString();

  // Labels for AGE: the grid shows them and edits through their drop-down.
  SetValueLabel("AGE", 31, "thirties");
  SetValueLabel("AGE", 45, "forties");
  window.FillStructureGrid();
  window.FixAllColumnGrid(false);
  EXPECT_EQ(model->cellText(0, 1), "thirties");
  EXPECT_EQ(model->cellText(1, 1), "17");
  // Editing must be allowed before the delegate opens the drop-down named "LabelEditor" on the
  // cell.
  window.isAllowEdit->setChecked(true);
  const QModelIndex cell = model->index(0, 1);
  window.Datagrid->setCurrentIndex(cell);
  window.Datagrid->edit(cell);
  auto* editor = window.Datagrid->findChild<QComboBox*>("LabelEditor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->currentText(), "thirties");
  editor->setCurrentText("forties");
  // Choosing "forties" and writing the editor back stores code 45. recordAt maps the grid row to
  // the record it shows, so the check reads the same case.
  window.Datagrid->itemDelegate()->setModelData(editor, model, cell);
  DM().GoToRecord(int(model->recordAt(0)));
  EXPECT_EQ(DM().GetFieldAsString("AGE"), "45");
  // A typed label stores its value too; an empty cell stores no value.
  EXPECT_TRUE(model->setData(model->index(1, 1), "thirties", Qt::EditRole));
  EXPECT_TRUE(model->setData(model->index(2, 1), "", Qt::EditRole));
  DM().GoToRecord(int(model->recordAt(1)));
  EXPECT_EQ(DM().GetFieldAsString("AGE"), "31");
  DM().GoToRecord(int(model->recordAt(2)));
  EXPECT_EQ(DM().GetFieldAsString("AGE"), "");
  EXPECT_TRUE(programState().ProjectModified);

  // Widths: a column the user sized keeps its width until the widths are reset.
  window.Datagrid->setColumnWidth(0, 222);
  window.FixAllColumnGrid(false);
  EXPECT_EQ(window.Datagrid->columnWidth(0), 222);
  window.FixAllColumnGrid(true);
  EXPECT_NE(window.Datagrid->columnWidth(0), 222);
}

TEST_F(DataWindowProject, ExportAndStatisticsButtons) {
  TDataDlg window;
  window.show();
  ASSERT_TRUE(OpenTheFile(makeSample(), false));
  ASSERT_TRUE(window.ExportBtn->isVisible());
  {
    SCOPED_TRACE("Stata 14 to 19, the seventh entry shown (no spreadsheet entries)");
    // The chosen name has no extension and the file is read back as exported.dta, so the seventh
    // format entry adds the extension.
    ui->files.push_back(root + "/exported");
    ui->entries.push_back(7);
    // ui hands out its queued file names, entry choices and answers in order; the "No" answers the
    // open-the-file question.
    ui->answers.push_back(mrNo);  // not opened
    window.ExportBtn->click();
    EXPECT_EQ(ui->texts("question"), QStringList{"Do you want to open the file?"});
    TStataObj s;
    s.OpenStataFile(root + "/exported.dta");
    // The exported file has three records and four variables in grid order; R3C_N0 is not
    // exported.
    EXPECT_EQ(s.StataVersion, 14);
    EXPECT_EQ(s.NbRecords, 3);
    QStringList names;
    s.GetVarList(names);
    EXPECT_EQ(names, (QStringList{"NAME", "AGE", "SCORE", "TEXT"}));
  }
  {
    SCOPED_TRACE("comma-separated text by its extension");
    ui->shown.clear();
    // With a .csv name the format follows from the extension, and no open question is asked.
    ui->files.push_back(root + "/exported.csv");
    window.ExportBtn->click();
    // The file starts with a fixed three-byte prefix, then a header line of the variable names
    // separated by commas.
    EXPECT_TRUE(
        test::readAll(root + "/exported.csv").startsWith("\xEF\xBB\xBFNAME,AGE,SCORE,TEXT"));
    EXPECT_TRUE(ui->texts("question").isEmpty());
  }
  {
    SCOPED_TRACE("an unknown extension writes nothing");
    ui->shown.clear();
    // An extension the export does not know is reported as an error and no file is created.
    ui->files.push_back(root + "/exported.doc");
    window.ExportBtn->click();
    EXPECT_EQ(ui->texts("error"), QStringList{"File extension unknown!"});
    EXPECT_FALSE(QFile::exists(root + "/exported.doc"));
  }

  // The statistics program gets the case table's path as one argument when installed.
  ProgramFolders& f = programFolders();
  const QString program = root + "/program folder";
  QDir().mkpath(program);
  f.ProgramFolder = program;
  ui->shown.clear();
  window.RunKolpandBtn->click();
  EXPECT_EQ(ui->texts("message"), QStringList{"The statistics program is not installed."});
  // A shell script in place of the program writes its argument count and first argument next to
  // itself; the folder name holds a space, so "1" proves the table path arrives as one argument.
  // The check needs /bin/sh.
  const QString fake = program + "/Vududoza";
  test::writeAll(fake,
                 "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.txt\"\n");
  QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString table = DM().Table1.filePath();
  window.RunKolpandBtn->click();
  EXPECT_EQ(QString::fromUtf8(test::readAll(program + "/args.txt")), "1\n" + table + "\n");
  // The case table is active again after the program run.
  EXPECT_TRUE(DM().Table1.active());  // the case table is open again
}

// more.dbf holds Ann, age 99, and New, age 50. With NAME as the key only New is a new case, so
// three cases become four.
TEST_F(DataWindowProject, CasesAppendedThroughTheirDialog) {
  TDataDlg window;
  window.show();
  ASSERT_TRUE(OpenTheFile(makeSample(), false));
  const QString other = root + "/more.dbf";
  DbfTable::create(other,
                   {{"NAME", DbfKind::Char, 20, 0, true}, {"AGE", DbfKind::Integer, 4, 0, true}});
  {
    // The inner block ends the table's lifetime before the window opens the same file.
    XbaseTable t;
    t.tableName = other;
    t.open();
    for (const auto& [name, age] : {std::pair<QString, int>{"Ann", 99}, {"New", 50}}) {
      t.append();
      t.setString(0, name);
      t.setInteger(1, age);
      t.post();
    }
  }
  ui->files.push_back(other);
  bool seen = false;
  // The dialog runs modally, so the checks are queued with a zero timer and run once its event
  // loop has started. An ASSERT inside the lambda only returns from it, which leaves seen false
  // and fails the check after the trigger.
  QTimer::singleShot(0, &window, [&seen] {
    auto* dialog = qobject_cast<TJoinAdd*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), "Table");
    dialog->isNewCases->setChecked(true);
    // New cases need a key variable, so OK stays off until NAME is selected and included.
    EXPECT_FALSE(dialog->OKBtn->isEnabled());  // new cases need a key
    const auto found = dialog->ListBox1->findItems("NAME", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    found[0]->setSelected(true);
    dialog->ListBox1Click();
    dialog->IncludeBtnClick();
    EXPECT_TRUE(dialog->OKBtn->isEnabled());
    dialog->OKBtn->click();
  });
  // Menu commands are found by object name and triggered directly, without opening the popup.
  QAction* command = window.PopupMenu1->findChild<QAction*>("Fromadatafile1");
  ASSERT_NE(command, nullptr);
  command->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(ui->texts("message"), QStringList{"One new case added!"});
  EXPECT_EQ(DM().Table1.physicalRecordCount(), 4);
}

// extra.dbf holds one case, Ann, with CITY Paris and ZIP 75; cases are matched by NAME.
TEST_F(DataWindowProject, VariablesAppendedThroughTheirDialog) {
  TDataDlg window;
  window.show();
  ASSERT_TRUE(OpenTheFile(makeSample(), false));
  const QString other = root + "/extra.dbf";
  DbfTable::create(other, {{"NAME", DbfKind::Char, 20, 0, true},
                           {"CITY", DbfKind::Char, 12, 0, true},
                           {"ZIP", DbfKind::Integer, 4, 0, true}});
  {
    XbaseTable t;
    t.tableName = other;
    t.open();
    t.append();
    t.setString(0, "Ann");
    t.setString(1, "Paris");
    t.setInteger(2, 75);
    t.post();
  }
  ui->files.push_back(other);
  // The "Yes" answers the confirmation question that counts the variables to be created.
  ui->answers.push_back(mrYes);
  bool seen = false;
  QTimer::singleShot(0, &window, [&seen] {
    auto* dialog = qobject_cast<TJoinMatch*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), "Append variables");
    EXPECT_FALSE(dialog->OKBtn->isEnabled());  // a key is needed
    // The chooser leaves ZIP out.
    dialog->ExecChooser = [](QDialog& d) {
      auto& chooser = static_cast<TSelectVar&>(d);
      const auto zip = chooser.VarToAdd->findItems("ZIP", Qt::MatchExactly);
      if (zip.size() == 1)
        chooser.ListBox1->addItem(chooser.VarToAdd->takeItem(chooser.VarToAdd->row(zip[0])));
      return int(QDialog::Accepted);
    };
    dialog->BitBtn1->click();
    const auto found = dialog->ListBox1->findItems("NAME", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    found[0]->setSelected(true);
    dialog->IncludeBtnClick();
    ASSERT_TRUE(dialog->OKBtn->isEnabled());
    dialog->OKBtn->click();
  });
  QAction* command = window.AddVarPopup->findChild<QAction*>("Append1");
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(command->isVisible());
  command->trigger();
  EXPECT_TRUE(seen);
  // ZIP is not created. Every case named Ann gets Paris in CITY, and every other case gets an
  // empty CITY.
  EXPECT_EQ(ui->texts("question"), QStringList{"Are you sure you want to create 1 new variables?"});
  EXPECT_EQ(DM().GetFieldIndex("ZIP"), -1);
  XbaseTable& t = DM().Table1;
  const int city = t.fieldIndexOrThrow(u"CITY");
  for (t.first(); !t.eof(); t.next())
    EXPECT_EQ(t.asString(city).trimmed(),
              t.asString(t.fieldIndexOrThrow(u"NAME")).trimmed() == "Ann" ? "Paris" : "");
}

TEST_F(DataWindowProject, CtrlDAsksOnceAndDeletesTheCurrentCase) {
  TDataDlg window;
  window.show();
  ASSERT_TRUE(OpenTheFile(makeSample(), false));
  DataGridModel* model = window.gridModel();
  window.Datagrid->setFocus();
  window.Datagrid->setCurrentIndex(model->index(1, 0));
  // The modified flag is cleared so the check further down shows that the deletion itself sets it.
  programState().ProjectModified = false;
  ui->answers.push_back(mrNo);
  // The first Ctrl+D is answered "No" and deletes nothing; the second is answered "Yes" and
  // removes the current case from both the grid and the table.
  QTest::keyClick(window.Datagrid, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(model->rowCount(), 3);
  ui->answers.push_back(mrYes);
  QTest::keyClick(window.Datagrid, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(model->rowCount(), 2);
  EXPECT_EQ(DM().GetRecordCount(), 2);
  EXPECT_TRUE(programState().ProjectModified);
  const QStringList questions = ui->texts("question");
  ASSERT_EQ(questions.size(), 2);
  // The second question names the case to be deleted, here the one with the non-ASCII name in row
  // 1.
  EXPECT_TRUE(questions[1].contains(QString::fromUtf8("Zo\xC3\xAB"))) << questions[1].toStdString();
  EXPECT_EQ(model->cellText(0, 0), "Ann");
  EXPECT_EQ(model->cellText(1, 0), "Bob");

  // Without right 2 nothing is asked and nothing goes.
  packageState().LoggedOn = true;
  QString rights(30, '1');
  rights[1] = '0';
  packageState().UserRights = rights;
  window.RefreshButtons();
  window.Datagrid->setCurrentIndex(model->index(0, 0));
  window.Current1Click();
  EXPECT_EQ(model->rowCount(), 2);
  EXPECT_EQ(ui->texts("question").size(), 2);
  EXPECT_FALSE(window.DeleteCasesBtn->isEnabled());
  // This fixture's teardown does not clear the rights, so the test restores them itself.
  packageState().LoggedOn = false;
  packageState().UserRights.clear();
}

TEST_F(DataWindowProject, CaseListCountsTheCheckedCases) {
  ASSERT_TRUE(OpenTheFile(makeSample(), false));
  // The second record becomes current, so the dialog checks that case when it fills the list.
  DM().FirstRecord();
  DM().NextRecord();
  TDelMultipleDlg dialog;
  dialog.FillRecordList();
  ASSERT_EQ(dialog.RecordList->topLevelItemCount(), 3);
  EXPECT_EQ(dialog.RecordList->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_EQ(dialog.RecordList->topLevelItem(0)->text(0), "Ann");
  // The title counts the checked cases, and OK is disabled once none are checked.
  EXPECT_EQ(dialog.windowTitle(), "Delete 1 case(s)");
  EXPECT_TRUE(dialog.OkBtn->isEnabled());
  dialog.SelectAll(false);
  EXPECT_EQ(dialog.windowTitle(), "Delete 0 case(s)");
  EXPECT_FALSE(dialog.OkBtn->isEnabled());
  // With all unchecked, checking rows 0 and 2 deletes two of the three cases, which leaves only
  // the case with the non-ASCII name.
  dialog.RecordList->topLevelItem(0)->setCheckState(0, Qt::Checked);
  dialog.RecordList->topLevelItem(2)->setCheckState(0, Qt::Checked);
  const std::vector<std::uint32_t> records = dialog.checkedRecords();
  DeleteCases(records);
  EXPECT_EQ(DM().GetRecordCount(), 1);
  DM().FirstRecord();
  EXPECT_EQ(DM().GetFieldAsString("NAME"), QString::fromUtf8("Zo\xC3\xAB \xE2\x88\x91"));
}

TEST_F(DataWindowProject, VariablesToDeleteAndSharingKeptByName) {
  ASSERT_TRUE(OpenTheFile(makeProject({"x"}), false));
  {
    TDelVarDlg dialog;
    // A, B and C are moved to the list of variables to delete, which receives them in reverse
    // order, and D becomes the current item of what remains.
    for (const char* name : {"A", "B", "C", "D"}) dialog.SrcList->addItem(name);
    for (int i : {0, 1, 2}) dialog.SrcList->item(i)->setSelected(true);
    dialog.IncludeBtnClick();
    ASSERT_EQ(dialog.DstList->count(), 3);
    EXPECT_EQ(dialog.DstList->item(0)->text(), "C");
    EXPECT_EQ(dialog.DstList->item(2)->text(), "A");
    EXPECT_EQ(dialog.SrcList->currentItem()->text(), "D");
  }
  {
    // Every variable chosen: refused even when the dialog is cancelled.
    TDelVarDlg dialog;
    // Execute runs modally, so the selection, the include and the cancel are queued to run once
    // the dialog is up.
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.SrcList->selectAll();
      dialog.IncludeBtnClick();
      dialog.reject();
    });
    dialog.Execute();
    EXPECT_EQ(ui->texts("message"), QStringList{"Cannot delete all variables!"});
  }

  // B owns labels that C and E share; D owns labels that A shares.
  VariableList& list = variableList();
  const int a = FindVariableIndex("A"), b = FindVariableIndex("B"), d = FindVariableIndex("D");
  list[b].ValueLabels.add(1, "one");
  list[d].ValueLabels.add(7, "seven");
  list[FindVariableIndex("C")].LinkTo = b;
  list[FindVariableIndex("E")].LinkTo = b;
  list[a].LinkTo = d;
  SaveVariableList();
  SaveValueLabelFile();
  programState().ChosenIndependentVariables = {"A", "C", "E"};
  DeleteVariables({"C", "D"});
  EXPECT_EQ(FindVariableIndex("C"), -1);
  EXPECT_EQ(FindVariableIndex("D"), -1);
  EXPECT_EQ(list[FindVariableIndex("A")].LinkTo, -1);
  EXPECT_EQ(list[FindVariableIndex("E")].LinkTo, FindVariableIndex("B"));
  EXPECT_EQ(GetValueLabelByName("E", "1", false), "one");
  EXPECT_EQ(programState().ChosenIndependentVariables, QStringList({"A", "E"}));
  // The label file keys labels by their owner's name, so B's line still lists code 1.
  EXPECT_TRUE(test::readAll(work() + "HLDProj.VLB").contains("B\t1"));
  // The sharing is saved by position and comes back after a rebuild and a new order.
  ReloadVariableListFromDM();
  EXPECT_EQ(list[FindVariableIndex("E")].LinkTo, FindVariableIndex("B"));
  ApplyVariableOrder({"E", "FILE", "A", "B"});
  ReopenDataTable();
  EXPECT_EQ(FindVariableIndex("E"), 1);
  EXPECT_EQ(list[FindVariableIndex("E")].LinkTo, FindVariableIndex("B"));
  EXPECT_EQ(GetValueLabelByName("E", "1", false), "one");
}

TEST_F(DataWindowProject, LinksOpenOnlyWellFormedWebAddresses) {
  ASSERT_TRUE(OpenTheFile(makeProject({"https://example.org/a?b=1", "http://", "httpfoo bar",
                                       "http://host/x y", "file:///etc/passwd"}),
                          false));
  TDataDlg window;
  window.BindDataGrid();
  QStringList opened;
  // openUrl is replaced so no address is really opened; each call is recorded instead.
  window.openUrl = [&opened](const QUrl& url) { opened << url.toString(); };
  DataGridModel* model = window.gridModel();
  // FILE is column 5, after A to E.
  const int file = 5;
  ASSERT_EQ(model->fieldName(file), "FILE");
  for (int r = 0; r < model->rowCount(); ++r) window.openCellLink(model->index(r, file));
  EXPECT_EQ(opened, QStringList{"https://example.org/a?b=1"});
  // A link cell is drawn with a blue foreground.
  EXPECT_EQ(model->data(model->index(0, file), Qt::ForegroundRole).value<QColor>(),
            QColor(Qt::blue));
}

TEST_F(DataWindowProject, DocumentVariableNameIsReturnedAsChecked) {
  ASSERT_TRUE(OpenTheFile(makeProject({"x"}), false));
  TNewDocVarDlg dialog;
  // The leading digit is refused and the letters are upper-cased while typing. The trailing
  // underscore is still shown but gone from the name returned after OK.
  QTest::keyClicks(dialog.NewVarName, "9doc_");
  EXPECT_EQ(dialog.NewVarName->text(), "DOC_");
  dialog.OKBtn->click();
  EXPECT_EQ(dialog.variableName(), "DOC");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  // A is an integer field, so documents cannot be stored in it: a message is shown and the dialog
  // is not accepted.
  TNewDocVarDlg onNumber;
  onNumber.NewVarName->setText("A");
  onNumber.OKBtn->click();
  EXPECT_EQ(ui->texts("message"), QStringList{"Cannot store documents in variable A"});
  EXPECT_NE(onNumber.result(), QDialog::Accepted);
  // Typing an empty string changes nothing; clearing the field is what leaves it empty and
  // disables OK.
  QTest::keyClicks(onNumber.NewVarName, "");
  onNumber.NewVarName->clear();
  EXPECT_FALSE(onNumber.OKBtn->isEnabled());
}

TEST_F(DataWindowProject, FileNamesBecomeDocuments) {
  // Four file names: an existing .TXT, a PDF copied from the fixtures, an .odt, which is not a
  // document type, and a missing .txt. Only the first two are loaded.
  const QString docs = root + "/docs";
  QDir().mkpath(docs);
  test::writeAll(docs + "/one.TXT", "Text one");
  QFile::copy(test::fixture("pdf/sample.pdf"), docs + "/TWO.PDF");
  test::writeAll(docs + "/three.odt", "odt");
  ASSERT_TRUE(OpenTheFile(
      makeProject({docs + "/one.TXT", docs + "/TWO.PDF", docs + "/three.odt", docs + "/none.txt"}),
      false));
  TDataDlg window;
  window.BindDataGrid();
  // The command works on the variable current in the Structure grid, so FILE's row is made current
  // first.
  for (int r = 0; r < window.StructureGrid->rowCount(); ++r)
    if (window.StructureGrid->item(r, 0)->text() == "FILE")
      window.StructureGrid->setCurrentCell(r, 0);
  ASSERT_EQ(window.currentVariable(), "FILE");
  QTimer::singleShot(0, &window, [] {
    auto* dialog = qobject_cast<TNewDocVarDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The leading digits "12" are refused and the rest upper-cased, so the new variable is DOCS.
    QTest::keyClicks(dialog->NewVarName, "12docs");
    EXPECT_EQ(dialog->NewVarName->text(), "DOCS");
    dialog->OKBtn->click();
  });
  window.DatagridMenu->findChild<QAction*>("FilenameDocuments1")->trigger();
  EXPECT_EQ(ui->texts("message"), QStringList{"2 document(s) loaded into DOCS"});
  ASSERT_TRUE(DM().FieldExists("DOCS"));
  QStringList texts;
  for (DM().FirstRecord(); !DM().IsEof(); DM().NextRecord())
    texts << DocumentToPlainText(DM().GetFieldAsString("DOCS")).left(8);
  EXPECT_EQ(texts[0], "Text one");
  EXPECT_FALSE(texts[1].isEmpty());
  EXPECT_EQ(texts[2], "");
  EXPECT_EQ(texts[3], "");
  // The Structure grid now has seven rows: A to E, FILE and the new DOCS.
  EXPECT_EQ(window.StructureGrid->rowCount(), 7);
}

TEST(SelectDialogs, ValuesAndVariables) {
  TSelectValuesDlg values;
  values.VList->addItems({"a", "b", "c"});
  // GetValues runs the dialog modally with "a;c" checked, so b starts unchecked. Checking b and
  // pressing OK returns all three.
  QTimer::singleShot(0, &values, [&values] {
    EXPECT_EQ(values.VList->item(1)->checkState(), Qt::Unchecked);
    values.VList->item(1)->setCheckState(Qt::Checked);
    values.OkBtn->click();
  });
  EXPECT_EQ(values.GetValues("a;c"), "a;b;c");
  // A cancelled dialog returns the text it was given, unchanged.
  QTimer::singleShot(0, &values, [&values] { values.reject(); });
  EXPECT_EQ(values.GetValues("a;c"), "a;c");

  TSelectVar select;
  // The list sorts its items, so row 0 is A and row 2 is Z; including both leaves only M.
  select.ListBox1->addItems({"Z", "M", "A"});
  select.ListBox1->item(0)->setSelected(true);  // sorted: A
  select.ListBox1->item(2)->setSelected(true);  // Z
  select.IncludeBtnClick();
  ASSERT_EQ(select.VarToAdd->count(), 2);
  EXPECT_EQ(select.VarToAdd->item(0)->text(), "A");
  EXPECT_EQ(select.ListBox1->count(), 1);
}

// --- New variables
// ----------------------------------------------------------------------------------

TEST(NewVariableRows, ShownTypeDetailAndField) {
  // Project settings are reset to defaults so they cannot change how the rows are made.
  projectState() = ProjectState{};
  const struct {
    NewVariableInput in;
    const char *shown, *detail, *type;
    int size, decimals;
  } rows[] = {
      {{"N", "", NewDataType::Nominal, false, 0, 10, {"low", "medium", "high"}, ""},
       "Nominal/Ordinal",
       "low\r\nmedium\r\nhigh",
       "I",
       4,
       0},
      {{"L", "", NewDataType::Nominal, false, 0, 10, {}, " REGION "},
       "Nominal/Ordinal",
       "@REGION",
       "I",
       4,
       0},
      {{"I", "", NewDataType::Numeric, false, 2, 10, {}, ""}, "Integer", "", "I", 4, 0},
      {{"F", "", NewDataType::Numeric, true, 3, 10, {}, ""}, "Float (3)", "3", "B", 10, 3},
      {{"S", "", NewDataType::ShortString, false, 0, 20, {}, ""},
       "String (20)",
       "20",
       "NVARCHAR",
       20,
       0},
      {{"D", "", NewDataType::Date, false, 0, 10, {}, ""}, "Date", "", "D", 10, 0},
      {{"Z", "", NewDataType::DateTime, false, 0, 10, {}, ""}, "Date & Time", "", "Z", 10, 0},
      {{"B", "", NewDataType::Boolean, false, 0, 10, {}, ""}, "Boolean", "", "L", 1, 0},
      {{"T", "", NewDataType::Document, false, 0, 10, {}, ""}, "Document", "", "T", 10, 0},
  };
  // Each row is made from its input, then turned into a field definition, whose type, size and
  // decimals are checked; a float with 3 decimals gives type "B", size 10 and 3 decimals.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    const NewVariableRow made = MakeNewVariableRow(row.in);
    EXPECT_EQ(made.shownType, QString(row.shown));
    EXPECT_EQ(made.detail, QString(row.detail));
    NewFieldDefinition field;
    ASSERT_TRUE(NewFieldDefinitionOf(made, field));
    EXPECT_EQ(field.type, QString(row.type));
    EXPECT_EQ(field.size, row.size);
    EXPECT_EQ(field.decimals, row.decimals);
  }
  // The reserved-word list has 61 entries.
  EXPECT_EQ(ReservedWords().size(), 61);
}

TEST_F(DataWindowProject, NewVariablesNamedCheckedAndCreated) {
  ASSERT_TRUE(OpenTheFile(makeProject({"x", "y"}), false));
  SetValueLabel("B", 1, "north");
  SetValueLabel("B", 2, "south");
  SaveVariableList();
  SaveValueLabelFile();
  // LEVEL is already a row in the grid and A is a field of the table, so both names are taken. An
  // underscore or digit cannot start a name, SUM is reserved, and an empty message means the name
  // is accepted.
  const std::vector<NewVariableRow> inGrid = {{"LEVEL", "Integer", "", ""}};
  const struct {
    const char* name;
    const char* message;
  } names[] = {{"LEVEL", "Variable name already exists"},
               {"A", "Variable name already exists"},  // a field of the table
               {"_X", "Variable name contains illegal characters"},
               {"1A", "Variable name contains illegal characters"},
               {"SUM", "SUM is a reserved word. Please use another name!"},
               {"NEW_1", ""}};
  for (const auto& row : names)
    EXPECT_EQ(CheckNewVariableName(row.name, inGrid), QString(row.message)) << row.name;

  TNewFileForm form;
  // A leading digit is refused while typing and the letters are upper-cased.
  QTest::keyClicks(form.varName, "1le_v");
  EXPECT_EQ(form.varName->text(), "LE_V");  // a leading digit cannot be typed
  form.varName->setText("LEVEL");
  form.varDesc->setText("Level of agreement");
  form.DataType->setCurrentIndex(int(NewDataType::Nominal));
  // A nominal variable can be added only once it has labels or a link.
  EXPECT_FALSE(form.AddBtn->isEnabled());  // a nominal variable needs labels
  QTimer::singleShot(0, [] {
    auto* values = qobject_cast<TValueEditForm*>(QApplication::activeModalWidget());
    // If no value editor opened there is nothing to fill, and the count check after EditBtnClick
    // fails instead.
    if (!values) return;
    // Blanks trimmed, a repeated or empty line kept once or dropped.
    values->Memo1->setPlainText(" low\nmedium\n\nlow\nhigh ");
    values->OkBtn->click();
  });
  form.EditBtnClick();
  ASSERT_EQ(form.ValueList->count(), 3);
  EXPECT_TRUE(form.AddBtn->isEnabled());
  // Adding the row puts LEVEL into the grid and clears the form for the next variable.
  form.AddVarBtnClick();
  form.varName->setText("AREA");
  form.DataType->setCurrentIndex(int(NewDataType::Nominal));
  QTimer::singleShot(0, [] {
    auto* values = qobject_cast<TValueEditForm*>(QApplication::activeModalWidget());
    if (!values) return;
    // The project's B and the row LEVEL being defined; a link shows its labels read-only.
    EXPECT_EQ(values->LinkTo->findText("B"), 1);
    EXPECT_EQ(values->LinkTo->findText("LEVEL"), 2);
    values->LinkTo->setCurrentIndex(2);
    EXPECT_EQ(values->Memo1->toPlainText(), "low\nmedium\nhigh");
    EXPECT_TRUE(values->Memo1->isReadOnly());
    // The last choice is B, so AREA's row shows "@B" and AREA shares B's labels once created.
    values->LinkTo->setCurrentIndex(1);
    EXPECT_EQ(values->Memo1->toPlainText(), "north\nsouth");
    values->OkBtn->click();
  });
  form.EditBtnClick();
  form.AddVarBtnClick();
  form.varName->setText("RATE");
  form.DataType->setCurrentIndex(int(NewDataType::Numeric));
  form.isFloat->setChecked(true);
  form.VarNbDec->setValue(3);
  form.AddVarBtnClick();
  // SUM is reserved, so it is refused with a message and the grid keeps three rows: LEVEL, AREA
  // and RATE.
  form.varName->setText("SUM");
  form.DataType->setCurrentIndex(int(NewDataType::Boolean));
  form.AddVarBtnClick();
  EXPECT_EQ(ui->texts("message"), QStringList{"SUM is a reserved word. Please use another name!"});
  ASSERT_EQ(form.VarGrid->rowCount(), 3);
  EXPECT_EQ(form.VarGrid->item(1, 3)->text(), "@B");
  EXPECT_EQ(form.VarGrid->item(2, 1)->text(), "Float (3)");
  EXPECT_TRUE(form.CreateBtn->isEnabled());
  // Creating gives LEVEL codes 1 to 3 in the order low, medium, high; AREA shares B's labels; RATE
  // becomes a float field with 3 decimals; existing cases get an empty LEVEL.
  form.CreateBtnClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);

  const VariableInfo* level = FindVariableInfo("LEVEL");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->ShortDesc, "Level of agreement");
  EXPECT_EQ(GetValueLabelByName("LEVEL", "1", false), "low");
  EXPECT_EQ(GetValueLabelByName("LEVEL", "3", false), "high");
  EXPECT_EQ(variableList()[FindVariableIndex("AREA")].LinkTo, FindVariableIndex("B"));
  EXPECT_EQ(GetValueLabelByName("AREA", "2", false), "south");
  EXPECT_EQ(FindVariableInfo("RATE")->NbDec, 3);
  EXPECT_EQ(DM().GetFieldType("RATE"), int(ftFloat));
  EXPECT_TRUE(DM().GetFieldAsString("LEVEL").isEmpty());
  // Saved with the project's files.
  EXPECT_TRUE(test::readAll(work() + "HLDProj.VLB").contains("LEVEL\t3"));

  // From the project window: "Add" > "New variables...".
  TDataDlg window;
  window.BindDataGrid();
  const int before = window.StructureGrid->rowCount();
  QAction* add = window.AddVarPopup->findChild<QAction*>("Newvariables1");
  ASSERT_TRUE(add->isVisible());
  // The "New variables..." dialog opened from the window's Add menu creates WHEN, which becomes
  // the grid's last column and one more Structure row.
  QTimer::singleShot(0, &window, [] {
    auto* dialog = qobject_cast<TNewFileForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->varName->setText("WHEN");
    dialog->DataType->setCurrentIndex(int(NewDataType::Date));
    dialog->AddBtn->click();
    dialog->CreateBtn->click();
  });
  add->trigger();
  EXPECT_EQ(window.StructureGrid->rowCount(), before + 1);
  EXPECT_EQ(window.gridModel()->fieldName(window.gridModel()->columnCount() - 1), "WHEN");

  // Removing the only row leaves nothing to create.
  TNewFileForm again;
  again.varName->setText("ONE");
  again.DataType->setCurrentIndex(int(NewDataType::Date));
  again.AddVarBtnClick();
  again.VarGrid->setCurrentCell(0, 0);
  again.RemoveBtnClick();
  EXPECT_EQ(again.VarGrid->rowCount(), 0);
  EXPECT_FALSE(again.CreateBtn->isEnabled());
}

// --- Variable Editor ----------------------------------------------------------------------------

TEST(VariableEditorMissing, SlotsCloseUp) {
  // Each row gives three missing-value slots in and the slots expected after FixMissing. For
  // instance, "" "" "9" ends as "9" "" "", "1" "" "3" as "1" "3" "", and "" "7" "9" as "7" "" "9".
  const struct {
    const char *in1, *in2, *in3, *out1, *out2, *out3;
  } rows[] = {{"", "", "9", "9", "", ""},
              {"", "7", "9", "7", "", "9"},
              {"1", "", "3", "1", "3", ""},
              {"1", "2", "3", "1", "2", "3"},
              {"", "", "", "", "", ""}};
  for (const auto& row : rows) {
    QString a = row.in1, b = row.in2, c = row.in3;
    FixMissing(a, b, c);
    EXPECT_EQ(QStringList({a, b, c}), QStringList({row.out1, row.out2, row.out3}));
  }
}

TEST_F(DataWindowProject, VariableEditorLabelsAndMissingValues) {
  ASSERT_TRUE(OpenTheFile(makeProject({"x", "y"}), false));
  // B gets labels 0 "no" and 1 "yes", and C shares them.
  SetValueLabel("B", 0, "no");
  SetValueLabel("B", 1, "yes");
  variableList()[FindVariableIndex("C")].LinkTo = FindVariableIndex("B");
  SaveVariableList();
  SaveValueLabelFile();

  TVarPropertiesDlg dialog;
  dialog.LoadLabels("B");
  EXPECT_EQ(dialog.windowTitle(), "Variable Properties Editor - B");
  EXPECT_EQ(dialog.ShowType->text(), "Nominal/Ordinal");
  // Tab 1 of the pages is shown for a labelled variable and hidden for the plain integer A further
  // down.
  EXPECT_TRUE(dialog.Pages->isTabVisible(1));
  VariableEditor& e = dialog.editor();
  // "maybe" is added twice but stored once, and "Missing" gets no code, so the table ends with
  // three entries.
  e.addLabel("maybe");
  e.addLabel("maybe");
  e.addLabel("Missing");
  // Removing "no" keeps code 0 but marks its label with a leading "*" as retired; "maybe" takes
  // code 2, the next after 1.
  ASSERT_TRUE(e.removeLabels({0}));  // "no"
  dialog.SaveModifications();
  const ValueLabelTable& table = variableList()[FindVariableIndex("B")].ValueLabels;
  EXPECT_EQ(*table.find(0), "*no");  // retired, its code kept
  EXPECT_EQ(*table.find(2), "maybe");
  EXPECT_EQ(table.size(), 3);  // once, and "Missing" gets no code
  dialog.LoadLabels("B");
  // Reloading lists the labels by code, with the retired one included.
  EXPECT_EQ(e.labels, QStringList({"*no", "yes", "maybe"}));
  // "no" added again takes the new code 3, because 0 still belongs to the retired label.
  e.addLabel("no");
  dialog.SaveModifications();
  EXPECT_EQ(*table.find(3), "no");  // a new code; 0 stays retired
  // "Edit" renames a label and keeps its code.
  dialog.LoadLabels("B");
  dialog.LabelList->item(1)->setSelected(true);
  EXPECT_TRUE(dialog.EditBtn->isEnabled());
  // The queued input " YES " is trimmed, and the edit keeps code 1, so the table still has four
  // entries.
  ui->inputs.push_back(" YES ");
  dialog.EditBtnClick();
  dialog.SaveModifications();
  EXPECT_EQ(*table.find(1), "YES");
  EXPECT_EQ(table.size(), 4);

  // A sharer's missing values are chosen by the owner's labels.
  dialog.LoadLabels("C");
  EXPECT_EQ(dialog.ShowType->text(), "Nominal/Ordinal");
  EXPECT_FALSE(dialog.MissingList[0]->isHidden());
  EXPECT_TRUE(dialog.Missing[0]->isHidden());
  dialog.MissingList[0]->setCurrentText("maybe");
  EXPECT_EQ(dialog.Missing[0]->text(), "2");
  dialog.SaveModifications();
  EXPECT_EQ(variableList()[FindVariableIndex("C")].Missing1, "2");

  // Missing values close up when saved; Backspace passes the key filter.
  dialog.LoadLabels("A");
  EXPECT_EQ(dialog.ShowType->text(), "Integer");
  EXPECT_FALSE(dialog.Pages->isTabVisible(1));
  dialog.show();
  dialog.Pages->setCurrentWidget(dialog.MissingPage);
  dialog.Missing[2]->setFocus();
  QTest::keyClicks(dialog.Missing[2], "8x-");
  EXPECT_EQ(dialog.Missing[2]->text(), "8");  // "-" only at the start
  QTest::keyClick(dialog.Missing[2], Qt::Key_Backspace);
  EXPECT_EQ(dialog.Missing[2]->text(), "");
  // 9 typed into the third slot moves up to the first when saved, leaving the other two empty.
  QTest::keyClicks(dialog.Missing[2], "9");
  dialog.ShortDescS->setText("Answer A");
  dialog.SaveModifications();
  const VariableInfo& a = variableList()[FindVariableIndex("A")];
  EXPECT_EQ(QStringList({a.Missing1, a.Missing2, a.Missing3}), QStringList({"9", "", ""}));
  EXPECT_EQ(a.ShortDesc, "Answer A");
  // Prior cannot be enabled while A is the first variable.
  EXPECT_FALSE(dialog.PriorBtn->isEnabled() && FindVariableIndex("A") == 0);

  // Without the right to modify existing variables nothing is saved.
  packageState().LoggedOn = true;
  // Right 15, at index 14, is withdrawn: the description field is disabled and saving keeps the
  // old description.
  QString rights(30, '1');
  rights[14] = '0';
  packageState().UserRights = rights;
  dialog.LoadLabels("A");
  EXPECT_FALSE(dialog.ShortDescS->isEnabled());
  dialog.ShortDescS->setText("changed");
  dialog.SaveModifications();
  EXPECT_EQ(variableList()[FindVariableIndex("A")].ShortDesc, "Answer A");
  packageState().LoggedOn = false;
  packageState().UserRights.clear();
}

TEST(VariableNameKeys, CaseStartAndCharacters) {
  // Each row is a key, the caret position and what FilterVariableNameKey returns, where a null
  // character means the key is refused. Letters are upper-cased, digits and "_" are refused only
  // at position 0, "-" and space are always refused, and backspace passes.
  const struct {
    char key;
    int caret;
    char expected;  // 0: refused
  } rows[] = {{'a', 0, 'A'}, {'Z', 3, 'Z'}, {'7', 0, 0}, {'7', 1, '7'},  {'_', 0, 0},
              {'_', 2, '_'}, {'-', 1, 0},   {' ', 1, 0}, {'\b', 0, '\b'}};
  for (const auto& row : rows) {
    const QChar got = FilterVariableNameKey(QChar(row.key), row.caret);
    EXPECT_EQ(got.isNull() ? 0 : got.toLatin1(), row.expected) << row.key << " at " << row.caret;
  }
}

TEST_F(DataWindowProject, LabelsReorderedAcrossSharersWithTheirMissingValues) {
  ASSERT_TRUE(OpenTheFile(makeProject({"x", "y", "z"}), false));  // B = 1, 2, 3
  TDM& dm = DM();
  // C gets 3 in records 1 and 2; record 3 is edited but left empty.
  for (int r = 1; r <= 3; ++r) {  // C shares B's labels: 3, 3, empty
    dm.GoToRecord(r);
    dm.EditRecord();
    if (r < 3) dm.SetFieldAsInteger("C", 3);
    dm.PostRecord();
  }
  SetValueLabel("B", 1, "low");
  SetValueLabel("B", 2, "mid");
  SetValueLabel("B", 3, "high");
  // Code 4 has a retired label, so the order dialog leaves it out and the reorder drops it.
  SetValueLabel("B", 4, "*gone");
  VariableInfo& b = variableList()[FindVariableIndex("B")];
  b.Missing1 = "2";
  // B's first missing value is 2, a labelled code; 9 has no label.
  b.Missing2 = "9";  // not a labelled value: cleared
  variableList()[FindVariableIndex("C")].LinkTo = FindVariableIndex("B");

  TVarPropertiesDlg editor;
  editor.LoadLabels("B");
  TLabelOrderDlg dialog;
  dialog.PrepareData("B");
  // The variables to renumber are B and every variable that shares its labels.
  EXPECT_EQ(dialog.prepared.related, QStringList({"B", "C"}));
  ASSERT_EQ(dialog.ListBox1->count(), 3);  // the retired label is left out
  dialog.ListBox1->setCurrentRow(2);
  dialog.UpBtnClick();
  // Moving row 2 up twice gives high, low, mid; order() lists the old positions in their new
  // order.
  dialog.UpBtnClick();  // high, low, mid
  EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
  EXPECT_EQ(dialog.order(), (std::vector<int>{2, 0, 1}));
  // Answered "No", the reorder returns false and nothing changes.
  ui->answers = {mrNo};
  EXPECT_FALSE(dialog.ReorderValues());
  EXPECT_EQ(*variableList()[FindVariableIndex("B")].ValueLabels.find(1), "low");  // unchanged
  ui->answers = {mrYes};
  ASSERT_TRUE(dialog.ReorderValues());
  EXPECT_EQ(ui->texts("question").last(),
            "Are you sure you want to reorder values of B  and 1 related variable(s)?");
  // Old 3 -> 1, old 1 -> 2, old 2 -> 3, in both variables.
  QStringList bValues, cValues;
  for (int r = 1; r <= 3; ++r) {
    dm.GoToRecord(r);
    bValues << dm.GetFieldAsString("B").trimmed();
    cValues << dm.GetFieldAsString("C").trimmed();
  }
  EXPECT_EQ(bValues, QStringList({"2", "3", "1"}));
  EXPECT_EQ(cValues, QStringList({"1", "1", ""}));
  const VariableInfo& after = variableList()[FindVariableIndex("B")];
  // The retired label is gone and only three labels remain.
  EXPECT_EQ(after.ValueLabels.size(), 3);
  EXPECT_EQ(*after.ValueLabels.find(1), "high");
  EXPECT_EQ(*after.ValueLabels.find(2), "low");
  EXPECT_EQ(*after.ValueLabels.find(3), "mid");
  EXPECT_EQ(QStringList({after.Missing1, after.Missing2}), QStringList({"3", ""}));
}

TEST_F(DataWindowProject, ReorderNamesUnlabelledValuesThatWouldTakeANewCode) {
  ASSERT_TRUE(OpenTheFile(makeProject({"x", "y", "z"}), false));  // B = 1, 2, 3
  SetValueLabel("B", 1, "low");
  // B holds 1, 2, 3 while labels sit on 1, 3 and 5.
  SetValueLabel("B", 3, "*retired");  // a retired label's value counts as unlabelled
  SetValueLabel("B", 5, "high");
  TLabelOrderDlg dialog;
  dialog.PrepareData("B");
  // After the reorder the codes in use are 1 and 2. Value 2 has no label yet is one of these
  // codes, so it is listed. Value 3, whose label is retired, is not a new code and is not listed.
  EXPECT_EQ(UnlabelledValuesTakingNewCodes(dialog.prepared), QStringList{"B = 2"});
  dialog.ListBox1->setCurrentRow(1);
  dialog.UpBtnClick();  // high, low: codes 1 and 2
  ui->answers = {mrNo};
  // The question lists "B = 2" on a line of its own; answered "No", the data and labels stay as
  // they were.
  EXPECT_FALSE(dialog.ReorderValues());
  ASSERT_EQ(ui->texts("question").size(), 1);
  EXPECT_TRUE(ui->texts("question")[0].contains("\nB = 2\n"));
  QStringList values;
  for (int r = 1; r <= 3; ++r) {
    DM().GoToRecord(r);
    values << DM().GetFieldAsString("B").trimmed();
  }
  EXPECT_EQ(values, QStringList({"1", "2", "3"}));  // nothing changed
  EXPECT_EQ(*variableList()[FindVariableIndex("B")].ValueLabels.find(5), "high");
}

// Cases are judged once per stored value: an empty case and a zero stay apart, and a text
// variable sharing the labels is read as text.
TEST_F(DataWindowProject, ReorderTellsEmptyFromZeroAndRecodesATextSharer) {
  ASSERT_TRUE(OpenTheFile(makeProject({"0", "1", "0", ""}), false));
  TDM& dm = DM();
  // B's four cases hold empty, 0, 1 and 0, while FILE holds the texts "0", "1", "0" and an empty
  // text.
  const int b[] = {-1, 0, 1, 0};  // -1: empty
  for (int r = 1; r <= 4; ++r) {
    dm.GoToRecord(r);
    dm.EditRecord();
    if (b[r - 1] < 0)
      dm.ClearField("B");
    else
      dm.SetFieldAsInteger("B", b[r - 1]);
    dm.PostRecord();
  }
  SetValueLabel("B", 0, "zero");
  SetValueLabel("B", 1, "one");
  // FILE is a text field and shares B's labels, so it is renumbered by its text values.
  variableList()[FindVariableIndex("FILE")].LinkTo = FindVariableIndex("B");
  const LabelOrder prepared = PrepareLabelOrder("B");
  ASSERT_EQ(prepared.related, QStringList({"B", "FILE"}));
  EXPECT_TRUE(UnlabelledValuesTakingNewCodes(prepared).isEmpty());
  // With "one" first and "zero" second, 1 keeps code 1 and 0 becomes 2. The empty B stays empty
  // rather than being read as 0, and the same mapping turns FILE's "0", "1", "0", "" into "2",
  // "1", "2", "".
  ReorderLabelValues(prepared, {1, 0});  // one, zero: 1 stays, 0 becomes 2
  QStringList bValues, fileValues;
  for (int r = 1; r <= 4; ++r) {
    dm.GoToRecord(r);
    bValues << dm.GetFieldAsString("B").trimmed();
    fileValues << dm.GetFieldAsString("FILE").trimmed();
  }
  EXPECT_EQ(bValues, QStringList({"", "2", "1", "2"}));
  EXPECT_EQ(fileValues, QStringList({"2", "1", "2", ""}));
}

// Cases sorted by the renumbered variable: each case is renumbered once, the sort follows the
// new codes and the current case stays current.
TEST_F(DataWindowProject, ReorderUnderASortOnTheVariableRenumbersEachCaseOnce) {
  ASSERT_TRUE(OpenTheFile(makeProject({"x", "y", "z"}), false));  // B = 1, 2, 3
  SetValueLabel("B", 1, "low");
  SetValueLabel("B", 2, "mid");
  SetValueLabel("B", 3, "high");
  struct SortReset {
    // The sort set on B lives in shared case-filter state, so the destructor resets it even when a
    // check fails and ends the test early.
    ~SortReset() { caseFilter() = CaseFilterState(); }
  } sortReset;
  caseFilter().SortVariable = "B";
  ApplySortIndex();
  TDM& dm = DM();
  // Record 2 is current before the reorder, and the record number is checked again afterwards.
  dm.GoToRecord(2);
  // high, low, mid gives 3 to 1, 1 to 2 and 2 to 3, so records 1 to 3 hold 2, 3, 1, and the sort
  // by B visits records 3, 1, 2.
  ReorderLabelValues(PrepareLabelOrder("B"), {2, 0, 1});  // high, low, mid
  EXPECT_EQ(dm.GetRecordNum(), 2);
  QStringList physical;
  for (int r = 1; r <= 3; ++r) {
    dm.GoToRecord(r);
    physical << dm.GetFieldAsString("B").trimmed();
  }
  EXPECT_EQ(physical, QStringList({"2", "3", "1"}));
  QList<int> sorted;
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) sorted << dm.GetRecordNum();
  EXPECT_EQ(sorted, (QList<int>{3, 1, 2}));
}

TEST_F(DataWindowProject, RenameAndResizeKeepTheData) {
  ASSERT_TRUE(OpenTheFile(makeProject({"first.txt", "second.txt"}), false));
  // The descriptor "{FILE}" is read first so the check after the rename of FILE has something to
  // compare.
  caseDescriptor().ReadDesc();
  // A renamed variable cannot take a name already in use; an empty result means success.
  EXPECT_EQ(RenameVariableEverywhere("FILE", "A"), "Variable name already exists!");
  SetValueLabel("B", 1, "one");
  ASSERT_EQ(RenameVariableEverywhere("B", "BNEW"), QString());
  EXPECT_TRUE(DM().FieldExists("BNEW"));
  EXPECT_FALSE(DM().FieldExists("B"));
  EXPECT_EQ(GetValueLabelByName("BNEW", "1", false), "one");
  // The rename also updates the project setting under key B in OPERATIONS.
  EXPECT_EQ(ReadProjectString("OPERATIONS", "B"), "BNEW");
  ASSERT_EQ(RenameVariableEverywhere("FILE", "DOC"), QString());
  // Renaming FILE rewrites the case descriptor and keeps each case's text.
  EXPECT_EQ(caseDescriptor().DescString, "{DOC}");
  DM().GoToRecord(2);
  EXPECT_EQ(DM().GetFieldAsString("DOC").trimmed(), "second.txt");

  // Resizing to 120 changes both the variable's width and the field's length, and the data is
  // kept.
  ResizeStringVariable("DOC", 120);
  EXPECT_EQ(variableList()[FindVariableIndex("DOC")].Width, 120);
  EXPECT_EQ(DM().GetFieldLength("DOC"), 120);
  DM().GoToRecord(1);
  EXPECT_EQ(DM().GetFieldAsString("DOC").trimmed(), "first.txt");

  // From the Variable Editor: the rename dialog typed into, then OK.
  TVarPropertiesDlg editor;
  editor.LoadLabels("DOC");
  EXPECT_TRUE(editor.ResizeBtn->isVisibleTo(&editor));
  // The rename dialog is modal; the leading 9 is refused, so "9doc_2" becomes DOC_2 after Create.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TSetNameDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->VarName->clear();
    dialog->VarName->setFocus();
    QTest::keyClicks(dialog->VarName, "9doc_2");  // a leading digit is refused
    dialog->CreateBtn->click();
  });
  editor.RenameBtn->click();
  EXPECT_EQ(editor.ShowName->text(), "DOC_2");
  EXPECT_TRUE(DM().FieldExists("DOC_2"));

  // A variable of the case filter is refused.
  DM().SetFilterText("A = 0");
  bool on = true;
  DM().SetFiltered(on);
  EXPECT_FALSE(TransformRefusal("A").isEmpty());
  EXPECT_TRUE(TransformRefusal("BNEW").isEmpty());
  on = false;
  DM().SetFiltered(on);
}

}  // namespace
}  // namespace vx
