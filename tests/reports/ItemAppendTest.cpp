// Item statistics appended to the open case table: the question, replaced and new fields,
// missing values for cases outside the run, labels and the code variables' value labels.
#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/StataCases.h"
#include "data/StataObj2.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "reports/ItemStatistics.h"

namespace vx {
namespace {

// Returns the stored vector for a known record and zeros, one per item, for any other record.
class TableEngine : public EngineQueries {
 public:
  std::map<int, std::vector<double>> frequencies;
  std::vector<double> CategoryFrequency(const QStringList& items, int record) override {
    auto it = frequencies.find(record);
    return it == frequencies.end() ? std::vector<double>(std::size_t(items.size()), 0.0)
                                   : it->second;
  }
};

// Four cases: R3C_N0, NAME, KW1 (integer), KW2 (text), TOTWORDS (integer), all set.
class ItemAppend : public ::testing::Test {
 protected:
  void SetUp() override {
    path = test::freshFolder("append") + "/HLDProj.DBF";
    ClearFieldList();
    // CreateDataTable builds the table's five fields from this list, which is why `scratch` is
    // only a placeholder.
    PendingFieldList() =
        "R3C_N0,C,12;NAME,NVARCHAR,20,0,NULL;KW1,I,4,0,NULL;KW2,C,5,0,NULL;TOTWORDS,I,4,0,NULL;";
    XbaseTable scratch;
    ASSERT_TRUE(CreateDataTable(scratch, path, false));
    XbaseTable t;
    t.tableName = path;
    t.open();
    for (int i = 0; i < 4; ++i) {
      t.append();
      // Case ids are zero-padded to width 10; case 1 gets "ID0000000001".
      t.setString(0, QStringLiteral("ID%1").arg(i + 1, 10, 10, QLatin1Char('0')));
      t.setString(1, QStringLiteral("N%1").arg(i + 1));
      t.setInteger(2, 77);
      t.setString(3, "x");
      t.setInteger(4, 99);
      t.post();
    }
    t.close();
    // Clears data-module state that earlier tests may have left: an open table, a filter, a reopen
    // hook. The new file is then opened as the project's data file.
    TDM& dm = DM();
    dm.Table1.close();
    dm.Table1.setFilter(QString());
    dm.Table1.setFiltered(false);
    dm.DataBackend = 1;
    dm.ReopenDatafile = nullptr;
    projectState().DataFileName = path;
    dm.OpenDataFile(path);
    // Reloading the list lets FindVariableInfo see the fields of the new file.
    ReloadVariableListFromDM();

    // Each item carries its case count. Run cases are {record, case number, words}, so case 1 is
    // record 11 and has 400 words.
    run.items = {{"A", 2}, {"B", 1}, {"C", 1}, {"D", 1}};
    // Case 3 is outside the run.
    run.cases = {{11, 1, 400}, {12, 2, 0}, {14, 4, 10}};
    run.caseCount = 3;
    // Frequencies by record, one per item in the order A, B, C, D.
    engine.frequencies[11] = {1.5, 2, 0, 1};
    engine.frequencies[12] = {0, 0, 3, 0};
    engine.frequencies[14] = {2, 0, 0, 5};
    // With prefix "KW", the statistics become KW1 to KW4. KW1 and KW2 already exist and are
    // replaced, KW3 and KW4 are added, and TOTWORDS is replaced because `saveTotal` is set.
    o.prefix = "KW";
    o.saveTotal = true;
  }
  void TearDown() override {
    DM().Table1.close();
    projectState().DataFileName.clear();
  }
  // Moves to the case's record and returns "<null>" for a null field, so a missing value differs
  // from an empty text.
  QString field(int caseNo, const QString& name) {
    TDM& dm = DM();
    dm.GoToRecord(caseNo);
    const int index = dm.GetFieldIndex(name);
    return dm.IsFieldNull(index) ? QStringLiteral("<null>") : dm.GetFieldAsString(name);
  }

  QString path;
  AnalysisRun run;
  TableEngine engine;
  ItemStatisticsOptions o;
};

TEST_F(ItemAppend, AsksThenAddsAndReplacesLeavingOtherCasesMissing) {
  test::ScopedInteraction script;
  // The first question is answered No, so the append must return false and leave all five fields
  // untouched.
  script->answers = {mrNo};
  ItemStatisticsPerCase stats(run, o, engine);
  EXPECT_FALSE(AppendItemStatistics(stats));
  EXPECT_EQ(script->texts("question"), QStringList{"Add 2 and replace 3 variables?"});
  EXPECT_EQ(DM().GetFieldCount(), 5);
  EXPECT_EQ(field(1, "KW1"), "77");

  script->answers = {mrYes};
  ASSERT_TRUE(AppendItemStatistics(stats));
  // 7 fields: the original 5 plus the new KW3 and KW4.
  EXPECT_EQ(DM().GetFieldCount(), 7);
  EXPECT_EQ(field(1, "KW1").toDouble(), 1.5);
  // KW2 was a text field; it now holds B's frequency for case 1.
  EXPECT_EQ(field(1, "KW2").toDouble(), 2.0);  // was a text field
  EXPECT_EQ(field(1, "KW4").toDouble(), 1.0);
  EXPECT_EQ(field(2, "KW3").toDouble(), 3.0);
  EXPECT_EQ(field(1, "TOTWORDS"), "400");
  EXPECT_EQ(field(2, "TOTWORDS"), "0");
  // Case 3 is not in the run, so every statistic and the total are null. Its NAME, checked next,
  // is untouched.
  for (const char* name : {"KW1", "KW2", "KW3", "KW4", "TOTWORDS"})
    EXPECT_EQ(field(3, name), "<null>") << name;
  EXPECT_EQ(field(3, "NAME"), "N3");

  // The labels went through the variable list's file.
  ReloadVariableListFromDM();
  // Labels come from the item names, read back after reloading the variable list.
  EXPECT_EQ(FindVariableInfo("KW3")->ShortDesc, "Frequency of C");
  EXPECT_EQ(FindVariableInfo("KW1")->ShortDesc, "Frequency of A");
  EXPECT_EQ(FindVariableInfo("TOTWORDS")->ShortDesc, "Total number of words");
}

// Polynomial codes are item numbers counted from 1. Record 11 has A 1.5, B 2 and D 1, and two
// slots keep codes 1 and 2. Record 12 has only C, code 3, so the second slot is null.
TEST_F(ItemAppend, PolynomialCodesGetTheItemsAsValueLabels) {
  test::ScopedInteraction script;
  script->answers = {mrYes};
  o.kind = ItemDataKind::Occurrence;
  o.layout = OccurrenceLayout::Polynomial;
  o.nbVar = 2;
  o.saveTotal = false;
  ASSERT_TRUE(AppendItemStatistics(ItemStatisticsPerCase(run, o, engine)));
  // Two code variables, both named like existing fields, and no total, give "Add 0 and replace 2".
  EXPECT_EQ(script->texts("question"), QStringList{"Add 0 and replace 2 variables?"});
  EXPECT_EQ(field(1, "KW1"), "1");
  EXPECT_EQ(field(1, "KW2"), "2");
  EXPECT_EQ(field(2, "KW1"), "3");
  EXPECT_EQ(field(2, "KW2"), "<null>");
  EXPECT_EQ(field(3, "KW1"), "<null>");
  ReloadVariableListFromDM();
  const VariableInfo* kw2 = FindVariableInfo("KW2");
  ASSERT_TRUE(kw2);
  // The value labels map each code to its item, so code 4 reads "D".
  ASSERT_TRUE(kw2->ValueLabels.find(4));
  EXPECT_EQ(*kw2->ValueLabels.find(4), "D");
}

TEST_F(ItemAppend, TooManyVariablesChangesNothing) {
  test::ScopedInteraction script;
  // 2016 more items give 2020 variables. This is refused with an error before any question, and
  // the table keeps its 5 fields.
  for (int i = 0; i < 2016; ++i) run.items.push_back({QStringLiteral("W%1").arg(i), 1});
  EXPECT_FALSE(AppendItemStatistics(ItemStatisticsPerCase(run, o, engine)));
  EXPECT_EQ(script->texts("error"), QStringList{"Too many variables"});
  EXPECT_TRUE(script->texts("question").isEmpty());
  EXPECT_EQ(DM().GetFieldCount(), 5);
}

// A new file carries the chosen variables of the data file after "CASENO": labels of labelled
// integers, texts as stored, empty when missing; the Stata file keeps their types and labels.
TEST_F(ItemAppend, NewFileCarriesChosenVariablesOfTheDataFile) {
  // Every field but the case id R3C_N0 can be carried into a new file.
  EXPECT_EQ(ItemAddableVariables(), (QStringList{"NAME", "KW1", "KW2", "TOTWORDS"}));
  // With label 77 set to "Lucky", KW1 is written as its label text.
  FindVariableInfo("KW1")->ValueLabels.add(77, "Lucky");
  FindVariableInfo("NAME")->ShortDesc = "Person";
  TDM& dm = DM();
  // Clearing NAME in case 2 must give an empty cell, not a missing-value marker.
  dm.GoToRecord(2);
  dm.EditRecord();
  dm.ClearField("NAME");
  dm.PostRecord();
  o.prefix = "F";
  o.saveTotal = false;
  ItemStatisticsPerCase stats(run, o, engine);
  stats.setAddedVariables(AddedVariablesOf({"NAME", "KW1"}));
  const QString dir = test::freshFolder("itemnew");
  test::ScopedInteraction script;
  // Entry 1 is the tab-separated format. Rows follow run cases 1, 2 and 4.
  ASSERT_TRUE(WriteItemStatisticsFile(stats, dir + "/out.tab", 1));
  QFile tab(dir + "/out.tab");
  ASSERT_TRUE(tab.open(QIODevice::ReadOnly));
  // A byte order mark, if any, is removed before comparing.
  EXPECT_EQ(QString::fromUtf8(tab.readAll()).remove(QChar(0xFEFF)),
            "CASENO\tNAME\tKW1\tF1\tF2\tF3\tF4\r\n"
            "1\tN1\tLucky\t1.5\t2\t0\t1\r\n"
            "2\t\tLucky\t0\t0\t3\t0\r\n"
            "4\tN4\tLucky\t2\t0\t0\t5\r\n");
  ASSERT_FALSE(script->statusTexts.isEmpty());
  EXPECT_EQ(script->statusTexts.front(), "0:Saving data file     Percent: 0");
  ASSERT_FALSE(script->progress.empty());
  EXPECT_EQ(script->progress.front().first, "Exporting");

  // Entry 13 writes the Stata file read back below.
  ASSERT_TRUE(WriteItemStatisticsFile(stats, dir + "/out.dta", 13));
  TStataObj s;
  ASSERT_TRUE(s.OpenStataFile(dir + "/out.dta"));
  // 7 variables: CASENO, NAME, KW1 and F1 to F4.
  ASSERT_EQ(s.NbVar, 7);
  EXPECT_EQ(s.varList[1].vname, "NAME");
  EXPECT_EQ(s.varList[1].vdesc, "Person");
  EXPECT_EQ(s.varList[2].valueLabelName, "KW1");
  EXPECT_EQ(s.varList[3].vname, "F1");
  s.GoToRecord(1);
  EXPECT_EQ(s.ReadVarAsString(1), "N1");
  // Reading with labels gives "Lucky", while reading the integer below gives the stored 77.
  EXPECT_EQ(s.ReadVarAsString(2, true), "Lucky");
  EXPECT_EQ(s.ReadVarAsFloat(3), 1.5);
  s.GoToRecord(2);
  EXPECT_EQ(s.ReadVarAsString(1), "");
  EXPECT_EQ(s.ReadVarAsInteger(2), 77);
  s.CloseStataFile();
}

// The same run appended to a Stata data file of four cases (record = case number).
class ItemAppendStata : public ItemAppend {
 protected:
  // Replaces the base fixture's table with a copy of a Stata fixture of four cases, opened through
  // the Stata backend.
  void SetUp() override {
    ItemAppend::SetUp();
    DM().Table1.close();
    stataPath = test::freshFolder("appendstata") + "/cases.dta";
    QFile::remove(stataPath);
    ASSERT_TRUE(QFile::copy(test::fixture("stata/ref118.dta"), stataPath));
    // Gives the owner write access so the copy can be written whatever permissions it took from
    // the fixture.
    QFile::setPermissions(stataPath, QFile::ReadOwner | QFile::WriteOwner);
    InstallStataBackend();
    TDM& dm = DM();
    dm.ActiveModelName = nullptr;
    dm.StataData.reset();
    dm.DataBackend = 2;
    dm.OpenDataFile(stataPath);
  }
  // Undoes the backend choice and clears the field list before the base TearDown closes the table.
  void TearDown() override {
    TDM& dm = DM();
    dm.StataData.reset();
    dm.DataBackend = 1;
    dm.StataModified = false;
    setStataDataFactory(nullptr);
    PendingFieldList().clear();
    ItemAppend::TearDown();
  }
  // The variable's description in the open Stata data, or nullptr when no data is open or the name
  // is absent.
  const TVarInfo* var(const QString& name) {
    TStataObj* s = OpenStataData();
    const int at = s ? s->GetVarNo(name) : -1;
    return at < 0 ? nullptr : &s->varList[std::size_t(at)];
  }
  QString stataPath;
};

TEST_F(ItemAppendStata, RatesAndTotalGoIntoTheFileOthersStayMissing) {
  test::ScopedInteraction script;
  script->answers = {mrYes};
  o.kind = ItemDataKind::Rate;
  o.prefix = "RT";
  ASSERT_TRUE(AppendItemStatistics(ItemStatisticsPerCase(run, o, engine)));
  // RT1 to RT4 and TOTWORDS are all new to this file, so 5 are added and none replaced.
  EXPECT_EQ(script->texts("question"), QStringList{"Add 5 and replace 0 variables?"});
  EXPECT_TRUE(DM().StataModified);
  TStataObj* s = OpenStataData();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->NbVar, 9 + 5);
  EXPECT_EQ(s->NbRecords, 4);
  // 1.5 of 400 words per 10,000 is 37.5; a case without words has the rate 0.
  EXPECT_EQ(field(1, "RT1").toDouble(), 37.5);
  // D in case 1 is 1 per 400 words, giving 25. Case 4's D is 5 per 10 words, giving 5000.
  EXPECT_EQ(field(1, "RT4").toDouble(), 25.0);
  EXPECT_EQ(field(2, "RT3").toDouble(), 0.0);
  EXPECT_EQ(field(4, "RT4").toDouble(), 5000.0);
  EXPECT_EQ(field(4, "TOTWORDS"), "10");
  for (const char* name : {"RT1", "RT4", "TOTWORDS"}) EXPECT_EQ(field(3, name), "<null>") << name;
  ASSERT_TRUE(var("RT1"));
  // Rates are stored as doubles and the word total as a long integer.
  EXPECT_EQ(var("RT1")->VarType, vtDouble);
  EXPECT_EQ(var("RT1")->vdesc, "Percent of A");
  ASSERT_TRUE(var("TOTWORDS"));
  EXPECT_EQ(var("TOTWORDS")->VarType, vtLongInt);
  EXPECT_EQ(var("TOTWORDS")->vdesc, "Total number of words");
  // The old variables keep their values.
  s->GoToRecord(1);
  EXPECT_EQ(s->ReadVarAsString("grp"), "1");
}

TEST_F(ItemAppendStata, PolynomialCodesReplaceAndCarryTheItemLabels) {
  test::ScopedInteraction script;
  script->answers = {mrYes, mrYes};
  o.kind = ItemDataKind::Occurrence;
  o.layout = OccurrenceLayout::Polynomial;
  o.nbVar = 2;
  o.saveTotal = false;
  ASSERT_TRUE(AppendItemStatistics(ItemStatisticsPerCase(run, o, engine)));
  // Appended twice: the second time the two code variables are replaced, not doubled.
  ASSERT_TRUE(AppendItemStatistics(ItemStatisticsPerCase(run, o, engine)));
  EXPECT_EQ(script->texts("question"),
            (QStringList{"Add 2 and replace 0 variables?", "Add 0 and replace 2 variables?"}));
  TStataObj* s = OpenStataData();
  ASSERT_NE(s, nullptr);
  // 9 + 2 and not 9 + 4, because the second append reused both variables.
  EXPECT_EQ(s->NbVar, 9 + 2);
  EXPECT_EQ(field(1, "KW1"), "1");
  EXPECT_EQ(field(1, "KW2"), "2");
  EXPECT_EQ(field(2, "KW1"), "3");
  EXPECT_EQ(field(2, "KW2"), "<null>");
  EXPECT_EQ(field(3, "KW1"), "<null>");
  ASSERT_TRUE(var("KW2"));
  EXPECT_EQ(var("KW2")->VarType, vtLongInt);
  const QString list = var("KW2")->valueLabelName;
  ASSERT_FALSE(list.isEmpty());
  s->GoToRecord(2);
  // Case 2's KW1 holds code 3, and read with labels it gives the item C.
  EXPECT_EQ(s->ReadVarAsString("KW1", true), "C");
}

TEST_F(ItemAppendStata, CompoundTextIsWideEnoughForEveryItemAndItsFrequency) {
  test::ScopedInteraction script;
  script->answers = {mrYes};
  o.kind = ItemDataKind::Occurrence;
  o.layout = OccurrenceLayout::Compound;
  o.nbVar = 3;
  o.includeFreq = true;
  o.saveTotal = false;
  ASSERT_TRUE(AppendItemStatistics(ItemStatisticsPerCase(run, o, engine)));
  ASSERT_TRUE(var("KW"));
  // 3 x (1 + 2) + 3 x 4
  EXPECT_EQ(var("KW")->vsize, 21);
  // Case 1's occurring items, in item order, each followed by its frequency and joined by "; ".
  EXPECT_EQ(field(1, "KW"), "A (1.5); B (2); D (1)");
  EXPECT_EQ(field(3, "KW"), "<null>");
}

}  // namespace
}  // namespace vx
