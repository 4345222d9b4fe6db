// The variable list, value labels and case descriptor over a real case table in the data
// module.
#include <gtest/gtest.h>

#include "ProjectTable.h"
#include "ScriptedInteraction.h"
#include "data/CaseDescriptor.h"
#include "data/DataEditing.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "services/Settings.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// Fixture that opens the test case table, names it in a fresh ProjectState and clears the options
// file name before rebuilding the variable list from the data module, so each test starts from the
// table's own fields.
class ProjectData : public ::testing::Test {
 protected:
  void SetUp() override {
    path = test::openProjectTable();
    // The state is reset before DataFileName is set, so nothing from a previous test carries into
    // this one.
    projectState() = ProjectState{};
    projectState().DataFileName = path;
    OptionsFileName().clear();
    // Builds variableList() from the fields of the opened table; every test below relies on this
    // running after the data file name is set.
    ReloadVariableListFromDM();
  }
  void TearDown() override {
    // The table, the global list and the state are shared by all fixtures, so all three are
    // emptied for the next test.
    DM().Table1.close();
    variableList().clear();
    projectState() = ProjectState{};
  }
  QString path;
};

// The list mirrors the table field by field and in table order, leading R3C_N0 field included.
TEST_F(ProjectData, ListFollowsTheTableFieldsAndTypes) {
  const VariableList& list = variableList();
  QStringList names;
  QList<int> types;
  for (const auto& v : list) {
    names << v->Name;
    types << v->FieldType;
  }
  EXPECT_EQ(names, QStringList({"R3C_N0", "NAME", "AGE", "SCORE", "SEX", "DOC", "NOTE"}));
  // Character, wide string, integer, floating point, integer, blob, memo.
  EXPECT_EQ(types, QList<int>({1, 24, 3, 6, 3, 15, 16}));
}

// In-memory edits are written by SaveVariableList and SaveValueLabelFile and then read back by
// rebuilding the list; a label, a short description and a declared missing value must all come
// back.
TEST_F(ProjectData, LabelsSurviveSaveAndReload) {
  FindVariableInfo("SEX")->ValueLabels.add(1, "männlich");
  FindVariableInfo("SEX")->ValueLabels.add(2, "weiblich");
  FindVariableInfo("AGE")->ShortDesc = "Alter";
  // Missing1 is kept as text, so IsMissingValue must parse "99" to match the number 99 checked
  // below.
  FindVariableInfo("AGE")->Missing1 = "99";
  SaveVariableList();
  SaveValueLabelFile();
  ReloadVariableListFromDM();
  EXPECT_EQ(GetValueLabelByName("SEX", "1", false), "männlich");
  EXPECT_EQ(FindVariableInfo("AGE")->ShortDesc, "Alter");
  EXPECT_TRUE(IsMissingValue(FindVariableIndex("AGE"), 99));
}

// GetDesc fills each braced field with the case's value, or with its label where one exists, and
// CASENUM with the case number, once ActivateDesc has prepared the template.
TEST_F(ProjectData, DescriptorReadsTheCases) {
  FindVariableInfo("SEX")->ValueLabels.add(1, "male");
  CaseDescriptor& desc = caseDescriptor();
  desc.DescString = "{NAME} ({AGE}) {SEX}, case {CASENUM}";
  desc.ActivateDesc();
  // Case 3 has SEX 1, which has the label "male", so the label takes the value's place.
  EXPECT_EQ(desc.GetDesc(3, true), "Cléo (45) male, case 3");
  EXPECT_EQ(desc.GetDesc(2, true), "Bob (17) 2, case 2");  // 2 has no label
  // A document typed in braces gives its text, whatever its stored form.
  desc.DescString = "{DOC}";
  desc.ActivateDesc();
  EXPECT_EQ(desc.GetDesc(3, true), "Ein Text über Cléo");
  EXPECT_EQ(desc.GetDesc(4, true), "Plain bold end");
  // ReadCaseDescriptor lists what may go in a template: CASENUM first, then fields; R3C_N0, DOC
  // and NOTE are not offered.
  desc.ReadCaseDescriptor();
  EXPECT_EQ(desc.VarList, QStringList({"CASENUM", "NAME", "AGE", "SCORE", "SEX"}));
  // caseDescriptor() is shared, so Reset keeps this template from reaching later tests.
  desc.Reset();
}

// The dialog is created at start-up, before any project is open.
TEST_F(ProjectData, DescriptorWithoutProjectListsOnlyTheCaseNumber) {
  // Records every dialog or message shown; this test requires none.
  test::ScopedInteraction script;
  // With the table closed and no data file name, the descriptor must still build its list without
  // a message.
  DM().CloseDataTable();
  projectState().DataFileName.clear();
  CaseDescriptor& desc = caseDescriptor();
  desc.ReadCaseDescriptor();
  desc.ActivateDesc();
  EXPECT_EQ(desc.VarList, QStringList{"CASENUM"});
  EXPECT_TRUE(script->shown.empty());
}

// StoreEditedValue writes into the current record and returns the stored text as it is shown.
TEST_F(ProjectData, StoresEditedValuesAndMissingCodes) {
  TDM& dm = DM();
  FindVariableInfo("SEX")->ValueLabels.add(1, "male");
  FindVariableInfo("SEX")->ValueLabels.add(2, "female");
  dm.GoToRecord(2);
  EXPECT_EQ(StoreEditedValue("AGE", "33", false), "33");
  // With the label flag true, "female" is turned back into its code 2 from SEX's labels, as the
  // read-back below shows.
  EXPECT_EQ(StoreEditedValue("SEX", "female", true), "female");
  EXPECT_EQ(StoreEditedValue("SCORE", "", false), "");
  EXPECT_EQ(StoreEditedValue("NAME", "Robert", false), "Robert");
  // Leaving record 2 and returning rereads it from the table, so the checks see what was stored.
  dm.GoToRecord(1);
  dm.GoToRecord(2);
  EXPECT_EQ(dm.GetFieldAsString("AGE"), "33");
  EXPECT_EQ(dm.GetFieldAsString("SEX"), "2");
  // An empty entry in the floating point field SCORE becomes SystemMissingValue.
  EXPECT_EQ(dm.GetFieldAsFloat("SCORE"), SystemMissingValue);
  EXPECT_EQ(dm.GetFieldAsString("NAME"), "Robert");
  // A blank entry in the integer field AGE becomes IntegerMissingCode instead.
  StoreEditedValue("AGE", " ", false);
  EXPECT_EQ(dm.GetFieldAsFloat("AGE"), IntegerMissingCode);
}

// Text that cannot be parsed throws; the table must go back to Browse, and AGE keeps its old value
// 31 instead of a partial write.
TEST_F(ProjectData, FailedValueLeavesTheCaseAsItWas) {
  TDM& dm = DM();
  dm.GoToRecord(1);
  EXPECT_THROW(StoreEditedValue("AGE", "abc", false), std::exception);
  EXPECT_EQ(dm.Table1.state(), XbaseTable::State::Browse);
  EXPECT_EQ(dm.GetFieldAsString("AGE"), "31");
}

// ReadDocumentForEditing gives a field's text and whether it is rich text; StoreEditedDocument
// writes plain text back into the blob DOC or the memo NOTE.
TEST_F(ProjectData, DocumentsRoundTripThroughTheEditor) {
  TDM& dm = DM();
  dm.GoToRecord(3);
  EditableDocument doc = ReadDocumentForEditing("DOC");
  EXPECT_FALSE(doc.richText);
  EXPECT_EQ(doc.text, "Ein Text über Cléo");
  StoreEditedDocument("DOC", "Zeile 1\nZeile 2 – ✓");
  StoreEditedDocument("NOTE", "neue Notiz");
  // Going to another record and back makes the checks read the stored documents.
  dm.GoToRecord(1);
  dm.GoToRecord(3);
  EXPECT_EQ(ReadDocumentForEditing("DOC").text, "Zeile 1\nZeile 2 – ✓");
  EXPECT_EQ(ReadDocumentForEditing("NOTE").text, "neue Notiz");
  // Record 4 holds a rich-text document, and only its plain text reaches the editor.
  dm.GoToRecord(4);
  doc = ReadDocumentForEditing("DOC");
  EXPECT_TRUE(doc.richText);
  EXPECT_EQ(doc.text, "Plain bold end");
}

// DataEditModeFor chooses how a field is edited from its type; only document types have a load
// format, so that is checked only for them.
TEST(DataEditModes, ByFieldType) {
  struct Row {
    int type;
    DataEditMode mode;
    const char* format;
  };
  // Type 1 counts as a document together with 24, 16 and 15, while 3, 6, 9 and 5 are edited as
  // values.
  const Row rows[] = {{1, DataEditMode::Document, "ANSI"},  {24, DataEditMode::Document, "UNICODE"},
                      {16, DataEditMode::Document, "ANSI"}, {15, DataEditMode::Document, "RTF"},
                      {3, DataEditMode::Value, "ANSI"},     {6, DataEditMode::Value, "ANSI"},
                      {9, DataEditMode::Value, "ANSI"},     {5, DataEditMode::Value, "ANSI"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    EXPECT_EQ(DataEditModeFor(row.type), row.mode);
    if (row.mode == DataEditMode::Document) {
      EXPECT_EQ(DocumentLoadFormat(row.type), row.format);
    }
  }
}

}  // namespace
}  // namespace vx
