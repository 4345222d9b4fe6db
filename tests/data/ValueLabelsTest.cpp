// Value texts of variables: missing values, labels both ways, label lists, display texts, new
// labels and the value-label file.
#include <gtest/gtest.h>

#include <QLocale>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/ProgramState.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// Fixture that resets the shared project state and builds ten variables whose indexes follow
// append order (R3C_N0 0, SEX 1 … WORD 9). The tests address variables by these indexes, so
// inserting a variable would shift every index after it.
class ValueLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::freshFolder("labels");
    projectState() = ProjectState{};
    // HLDProj.dbf sits in the fresh folder, so the value-label file test finds HLDProj.VLB there.
    projectState().DataFileName = folder + "/HLDProj.dbf";
    VariableList& list = variableList();
    list.clear();
    list.append("R3C_N0").FieldType = 1;
    VariableInfo& sex = list.append("SEX");  // 1
    sex.FieldType = 3;
    // SEX's labels are added as 2, 1, 9, out of code order. The listing tests tell table order
    // from sorted order by this.
    sex.ValueLabels.add(2, "female");
    sex.ValueLabels.add(1, "male");
    sex.ValueLabels.add(9, "*unknown");
    VariableInfo& sex2 = list.append("SEX2");  // 2, shares SEX's labels
    sex2.FieldType = 3;
    // LinkTo = 1 makes SEX2 use SEX's label table, while SEX2's own table stays empty.
    sex2.LinkTo = 1;
    VariableInfo& score = list.append("SCORE");  // 3
    score.FieldType = 6;
    score.NbDec = 2;
    score.Missing1 = "99";
    list.append("FLAG").FieldType = 5;   // 4
    list.append("DAY").FieldType = 9;    // 5
    list.append("TIME").FieldType = 10;  // 6
    list.append("NAME").FieldType = 1;   // 7
    list.append("SMALL").FieldType = 2;  // 8
    list.append("WORD").FieldType = 4;   // 9
  }
  // DisplayTextsPerFieldType switches the default locale to German, so it is put back to C here.
  void TearDown() override {
    variableList().clear();
    projectState() = ProjectState{};
    QLocale::setDefault(QLocale::c());
  }
  QString folder;
};

// Every variable treats -1.66e308 and -214748364 as missing and 0 as not. 1.7e308 counts as
// missing only while no third missing value is declared.
TEST_F(ValueLabels, MissingValuesOfEveryVariable) {
  VariableList& list = variableList();
  for (int i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i].Name.toStdString());
    EXPECT_TRUE(IsMissingValue(i, -1.66e308));
    EXPECT_TRUE(IsMissingValue(i, -214748364));
    EXPECT_TRUE(IsMissingValue(i, 1.7e308));  // no third value declared anywhere
    EXPECT_FALSE(IsMissingValue(i, 0));
  }
  EXPECT_TRUE(IsMissingValue(3, 99));

  // The declared values of a far variable are its own.
  while (list.size() < 300) list.append(QString("V%1").arg(list.size())).FieldType = 3;
  list[299].Missing1 = "7";
  // "8,5" matches 8.5, so a declared value may use a comma as decimal separator.
  list[299].Missing2 = "8,5";
  list[299].Missing3 = "5";
  EXPECT_TRUE(IsMissingValue(299, 7));
  EXPECT_TRUE(IsMissingValue(299, 8.5));
  EXPECT_TRUE(IsMissingValue(299, 5));
  EXPECT_FALSE(IsMissingValue(299, 1.7e308));  // a third value is declared
  // Variable 298 declares nothing, so 7 is not missing there.
  EXPECT_FALSE(IsMissingValue(298, 7));
}

// Each row gives a value text, a variable index, the quote flag and the expected label. An
// unlabelled variable, a non-numeric value and index -1 all give the value back unchanged.
TEST_F(ValueLabels, ValueToLabelAndBack) {
  const struct {
    const char* value;
    int index;
    bool quoted;
    const char* expected;
  } rows[] = {
      {"1", 1, false, "male"},
      {"3", 1, false, ""},     // labelled, no label for 3
      {"3", 1, true, "\"\""},  // the quote flag wraps even the empty label
      {"2", 1, true, "\"female\""},
      {"3", 3, false, "3"},  // no labels
      {"3", 3, true, "3"},
      {"-214748364", 3, false, "Missing"},
      {"-1.66E308", 3, false, "Missing"},
      {"1", 2, false, "male"},  // shared labels
      {"x", 1, false, "x"},
      {"", 1, true, ""},
      {"1", -1, false, "1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QString("%1 #%2").arg(row.value).arg(row.index).toStdString());
    EXPECT_EQ(GetValueLabel(row.value, row.index, row.quoted), QString(row.expected));
  }

  // "Missing" maps to -214748364 for SMALL, SEX and WORD and to -1.66E308 for SCORE, FLAG and DAY,
  // so the code depends on the variable.
  const struct {
    int index;
    const char* missing;
  } missingCodes[] = {{8, "-214748364"}, {1, "-214748364"}, {9, "-214748364"},
                      {3, "-1.66E308"},  {4, "-1.66E308"},  {5, "-1.66E308"}};
  for (const auto& row : missingCodes) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(GetLabelValue("Missing", row.index), QString(row.missing));
  }
  // Reverse lookup also follows LinkTo (SEX2 finds "male"). An unknown label comes back as itself.
  EXPECT_EQ(GetLabelValue("female", 1), "2");
  EXPECT_EQ(GetLabelValue("male", 2), "1");
  EXPECT_EQ(GetLabelValue("nobody", 1), "nobody");
}

// With (true, false) the labels come sorted by code as "code = 'label'". With (false, true) they
// come in table order as "code<TAB>label". The '*unknown' label (code 9) is absent from both
// lists.
TEST_F(ValueLabels, LabelListsSortedOrInTableOrder) {
  QStringList list;
  ListValueLabels("SEX", list, true, false);
  EXPECT_EQ(list, QStringList({"1 = 'male'", "2 = 'female'"}));
  list.clear();
  ListValueLabels("SEX", list, false, true);
  EXPECT_EQ(list, QStringList({"2\tfemale", "1\tmale"}));
  // ListValueLabels appends without clearing; SEX2 adds nothing because its own table is empty.
  ListValueLabels("SEX2", list, true, true);  // adds; a sharer has no labels of its own
  EXPECT_EQ(list.size(), 2);

  // GetValueLabelList replaces the list, follows LinkTo and sorts by code. The true flag keeps
  // only the label texts.
  GetValueLabelList("SEX2", list, false);
  EXPECT_EQ(list, QStringList({"1\tmale", "2\tfemale"}));
  GetValueLabelList("SEX", list, true);
  EXPECT_EQ(list, QStringList({"male", "female"}));
}

TEST_F(ValueLabels, DisplayTextsPerFieldType) {
  // The German locale and dd.MM.yyyy format check that "2,5" still parses and that dates use the
  // date format. The format is put back at the end of the test.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  DM().ShortDateFormat = "dd.MM.yyyy";
  // Labels win first. SCORE is rounded to its NbDec of 2, with a dot even under German.
  // Non-numbers and missing codes give "". An unknown field returns the raw value.
  const struct {
    const char* field;
    const char* value;
    const char* expected;
  } rows[] = {
      {"SEX", "2", "female"},     {"SEX", "4", "4"},
      {"SEX2", "1", "male"},      {"SCORE", "3.14159", "3.14"},
      {"SCORE", "2,5", "2.50"},   {"SCORE", "abc", ""},  // not a number
      {"SCORE", "-1.66E308", ""}, {"SMALL", "-214748364", ""},
      {"FLAG", "1", "1"},  // booleans, dates and texts are not formatted
      {"DAY", "45000", "45000"},  {"NAME", "abc", "abc"},
      {"NOPE", "5", "5"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QString("%1 %2").arg(row.field, row.value).toStdString());
    EXPECT_EQ(FormatFieldValue(row.field, row.value), QString(row.expected));
  }
  // FormatVariableValueText formats the boolean and date values that FormatFieldValue left raw:
  // 45000 becomes 15.03.2023.
  EXPECT_EQ(FormatVariableValueText("FLAG", "1"), "True");
  EXPECT_EQ(FormatVariableValueText("DAY", "45000"), "15.03.2023");

  EXPECT_EQ(LabelOrTypeText(4, 1), "True");
  EXPECT_EQ(LabelOrTypeText(4, 0), "False");
  // The fraction .75 is dropped for a date. TIME 0.75 of a day is 18 hours, so it gives 18:00:00.
  EXPECT_EQ(LabelOrTypeText(5, 45000.75), "15.03.2023");
  EXPECT_EQ(LabelOrTypeText(6, 0.75), "18:00:00");
  EXPECT_EQ(LabelOrTypeText(3, 1), "");
  // 9999999999.0 gives ""; 1234.5678 rounds to SCORE's two decimals.
  EXPECT_EQ(FormatVariableValue(3, 9999999999.0), "");
  EXPECT_EQ(FormatVariableValue(3, 1234.5678), "1234.57");
  EXPECT_EQ(FormatVariableValue(2, 2), "female");
  DM().ShortDateFormat = "MM/dd/yyyy";
}

TEST_F(ValueLabels, SortComparers) {
  const QStringList numbers = {"10", "9", "abc", "2,5"};
  // Comparison is numeric, so "10" comes after "9", unlike text order.
  EXPECT_EQ(CompareAsNumbers(numbers, 0, 1), 1);
  EXPECT_EQ(CompareAsNumbers(numbers, 2, 3), -1);  // not a number sorts first
  EXPECT_EQ(CompareAsNumbers(numbers, 1, 1), 0);
  const QStringList dates = {"03/15/2023", "01/02/2024 08:00:00", "x", "03/15/2023 00:00:00"};
  EXPECT_EQ(CompareAsDateTimes(dates, 0, 1), -1);
  EXPECT_EQ(CompareAsDateTimes(dates, 2, 0), -1);
  // A date without a time equals the same date at 00:00:00.
  EXPECT_EQ(CompareAsDateTimes(dates, 0, 3), 0);
}

// GetOrAddValueLabel returns the code of an existing label or adds the label under the lowest
// unused code: with 0 and 1 taken, "Maybe" gets 2.
TEST_F(ValueLabels, NewLabelsTakeTheLowestFreeCode) {
  VariableList& list = variableList();
  VariableInfo& yes = list.append("YESNO");
  yes.FieldType = 3;
  yes.ValueLabels.add(0, "No");
  yes.ValueLabels.add(1, "Yes");
  const int index = list.size() - 1;
  EXPECT_EQ(GetOrAddValueLabel(index, "Maybe"), "2");
  EXPECT_EQ(*yes.ValueLabels.find(2), "Maybe");
  // Surrounding spaces are trimmed before matching. "Missing" returns the missing code without
  // adding a label, so the size stays 3.
  EXPECT_EQ(GetOrAddValueLabel(index, " Yes "), "1");
  EXPECT_EQ(GetOrAddValueLabel(index, "Missing"), "-214748364");
  EXPECT_EQ(yes.ValueLabels.size(), 3);

  VariableInfo& gap = list.append("GAP");
  gap.FieldType = 3;
  for (int code : {0, 1, 3}) gap.ValueLabels.add(code, QString("c%1").arg(code));
  EXPECT_EQ(GetOrAddValueLabel(list.size() - 1, "new"), "2");

  // A sharer adds to its owner's table; retired labels keep their code.
  EXPECT_EQ(GetOrAddValueLabel(2, "diverse"), "0");
  EXPECT_EQ(*list[1].ValueLabels.find(0), "diverse");
  EXPECT_TRUE(list[2].ValueLabels.empty());
  EXPECT_EQ(GetOrAddValueLabel(2, "other"), "3");

  // Setting an existing code again replaces its label. An unknown name throws std::out_of_range
  // here and in VarHasLabelsByName.
  SetValueLabel("SCORE", 4, "four");
  SetValueLabel("SCORE", 4, "FOUR");
  EXPECT_EQ(GetValueLabel("4", 3, false), "FOUR");
  EXPECT_THROW(SetValueLabel("NOPE", 1, "x"), std::out_of_range);
  // SEX2 counts as labelled through its link.
  EXPECT_TRUE(VarHasLabelsByName("SEX2"));
  EXPECT_FALSE(VarHasLabelsByName("NAME"));
  EXPECT_THROW(VarHasLabelsByName("NOPE"), std::out_of_range);
}

// The file sits beside the data file: a UTF-8 BOM, then for each variable with its own labels a
// "NAME<TAB>count" line and its labels in table order. It ends with a blank line and uses CRLF
// throughout. SEX2 is not written, and '*unknown' is kept here.
TEST_F(ValueLabels, ValueLabelFileWrittenAndProjectMarked) {
  programState().ProjectModified = false;
  SaveValueLabelFile();
  EXPECT_EQ(test::readAll(folder + "/HLDProj.VLB"),
            QByteArray("\xEF\xBB\xBF"
                       "SEX\t3\r\n2 = 'female'\r\n1 = 'male'\r\n9 = '*unknown'\r\n"
                       "\r\n"));
  EXPECT_TRUE(programState().ProjectModified);
  EXPECT_EQ(variableList().current, &variableList()[variableList().size() - 1]);

  // With no labels left, the file holds only the BOM and one CRLF.
  variableList()[1].ValueLabels.clear();
  SaveValueLabelFile();
  EXPECT_EQ(test::readAll(folder + "/HLDProj.VLB"), QByteArray("\xEF\xBB\xBF\r\n"));
}

TEST_F(ValueLabels, VariableLabelsAndDecimals) {
  SetVariableLabel("SCORE", "Test score");
  // An unknown name is ignored here, unlike SetValueLabel, which throws.
  SetVariableLabel("NOPE", "ignored");
  SetVariableDecimals("SCORE", 3);
  EXPECT_EQ(GetVariableLabel("SCORE", false), "Test score");
  // The true flag prefixes "NAME - ", but a variable without a label still gives "".
  EXPECT_EQ(GetVariableLabel("SCORE", true), "SCORE - Test score");
  EXPECT_EQ(GetVariableLabel("SEX", true), "");
  EXPECT_EQ(GetVariableLabel("score", true), "");  // names are exact
  EXPECT_EQ(variableList()[3].NbDec, 3);
}

// ReadValueLabelFromVlb finds a label's code inside the field's block of the .VLB beside the open
// table. The search stops at the next block header. A non-numeric field or an unknown field gives
// the default.
TEST_F(ValueLabels, LabelsReadFromTheFileBesideATable) {
  const QString path = folder + "/SURVEY.DBF";
  DbfTable::create(path, {{"AGE", DbfKind::Integer, 4, 0, true},
                          {"SEX", DbfKind::Integer, 4, 0, true},
                          {"NAME", DbfKind::Char, 10, 0, false}});
  test::writeAll(folder + "/SURVEY.VLB",
                 "\xEF\xBB\xBF"
                 "AGE\t2\r\n1 = 'young'\r\n2 = 'old'\r\nSEX\t2\r\n1 = 'male'\r\n"
                 "3 = 'old man'\r\nNAME\t1\r\n1 = 'x'\r\n");
  XbaseTable table;
  table.databaseName = folder;
  table.tableName = "SURVEY.DBF";
  table.open();
  EXPECT_EQ(ReadValueLabelFromVlb(table, "AGE", "old", "-1"), "2");
  EXPECT_EQ(ReadValueLabelFromVlb(table, "AGE", "male", "-1"), "-1");  // next block: stop
  EXPECT_EQ(ReadValueLabelFromVlb(table, "SEX", "old man", "-1"), "3");
  EXPECT_EQ(ReadValueLabelFromVlb(table, "NAME", "x", "-1"), "-1");  // not numeric
  EXPECT_EQ(ReadValueLabelFromVlb(table, "NOPE", "x", "-1"), "-1");
  table.close();
}

}  // namespace
}  // namespace vx
