// "Export to data file": the enabling rules, the preview, and a new file written from it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "ScriptedInteraction.h"
#include "data/DataExport.h"
#include "data/StataObj2.h"
#include "reports/SaveInfoFrm.h"

namespace vx {
namespace {

// Answers the dialog's frequency queries from a map: the vector stored for a record, or one zero
// per item when the record has none.
class GridEngine : public EngineQueries {
 public:
  std::map<int, std::vector<double>> frequencies;
  std::vector<double> CategoryFrequency(const QStringList& items, int record) override {
    auto it = frequencies.find(record);
    return it == frequencies.end() ? std::vector<double>(std::size_t(items.size()), 0.0)
                                   : it->second;
  }
};

class SaveInfoForm : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two items and sixty cases; case i holds record 100 + i, case number i and 10 words.
    run.items = {{"A", 1}, {"B", 2}};
    for (int i = 1; i <= 60; ++i) {
      run.cases.push_back({100 + i, i, 10});
      // Item A occurs once in odd cases and never in even ones; item B occurs once in every case.
      engine.frequencies[100 + i] = {double(i % 2), 1};
    }
    run.caseCount = 60;
  }
  AnalysisRun run;
  GridEngine engine;
};

TEST_F(SaveInfoForm, EnablingRules) {
  TSaveInfoFrm dlg(run, engine);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Export to data file");
  EXPECT_TRUE(dlg.AppendTo->isChecked());
  // isEmpty stays disabled because run.emptyCategories is empty here.
  EXPECT_FALSE(dlg.isEmpty->isEnabled());  // no empty categories
  EXPECT_FALSE(dlg.OccurrenceGroup->isEnabled());
  EXPECT_FALSE(dlg.RoundingMethod->isVisible());

  // Index 1 of TypeOfData enables the occurrence choices and shows the rounding method, which
  // starts at index 2.
  dlg.TypeOfData->setCurrentIndex(1);
  EXPECT_TRUE(dlg.OccurrenceGroup->isEnabled());
  EXPECT_TRUE(dlg.RoundingMethod->isVisible());
  EXPECT_EQ(dlg.RoundingMethod->currentIndex(), 2);
  EXPECT_FALSE(dlg.IncludeFreq->isEnabled());
  dlg.UseWord->setChecked(true);
  EXPECT_FALSE(dlg.VarPrefix->isVisible());
  // Occ2 forces the prefix on and disables UseWord; OCC4 then enables IncludeFreq.
  dlg.Occ2->setChecked(true);
  EXPECT_TRUE(dlg.UsePrefix->isChecked());
  EXPECT_FALSE(dlg.UseWord->isEnabled());
  dlg.OCC4->setChecked(true);
  EXPECT_TRUE(dlg.IncludeFreq->isEnabled());

  // OK needs a prefix; the prefix takes letters and "_" only, upper case, six at most.
  dlg.VarPrefix->clear();
  // The buttons are refreshed by hand after clear(), so OK's state reflects the empty prefix.
  dlg.RefreshButtons();
  EXPECT_FALSE(dlg.OKBtn->isEnabled());
  dlg.VarPrefix->setFocus();
  // Typed key by key so the field's input rules apply: "1" is dropped, letters turn upper case and
  // "f" is cut at six characters, giving "AB_CDE".
  for (QChar ch : QStringLiteral("ab1_cdef")) QTest::keyClick(dlg.VarPrefix, ch.toLatin1());
  EXPECT_EQ(dlg.VarPrefix->text(), "AB_CDE");
  EXPECT_TRUE(dlg.OKBtn->isEnabled());
  // With OCC4 chosen, the choices report the compound layout.
  EXPECT_EQ(dlg.Choices().layout, OccurrenceLayout::Compound);
}

TEST_F(SaveInfoForm, AddVariablesOnlyForANewFileWithTheChosenOnesChecked) {
  // One empty category makes isEmpty available.
  run.emptyCategories = {"C"};
  TSaveInfoFrm dlg(run, engine);
  dlg.show();
  EXPECT_TRUE(dlg.isEmpty->isEnabled());
  // Three variables are offered and only SEX starts checked; the list stays disabled until a new
  // file is chosen.
  dlg.ResetVar({"AGE", "SEX", "CITY"}, {"SEX"});
  ASSERT_EQ(dlg.AddVarList->count(), 3);
  EXPECT_FALSE(dlg.AddVarList->isEnabled());
  dlg.CreateNew->setChecked(true);
  EXPECT_TRUE(dlg.AddVarList->isEnabled());
  EXPECT_EQ(dlg.AddedVariableNames(), QStringList{"SEX"});
  dlg.AddVarList->item(2)->setCheckState(Qt::Checked);
  // AddedVariableNames gives the checked items in list order.
  EXPECT_EQ(dlg.AddedVariableNames(), (QStringList{"SEX", "CITY"}));
  dlg.isEmpty->setChecked(true);
  EXPECT_TRUE(dlg.Choices().saveEmpty);
}

TEST_F(SaveInfoForm, PreviewShowsFiftyCasesAndFollowsTheChoices) {
  TSaveInfoFrm dlg(run, engine);
  dlg.show();
  // Prefix K and the total give four preview columns: CASENO, K1, K2 and TOTWORDS.
  dlg.VarPrefix->setText("K");
  dlg.SaveTotal->setChecked(true);
  dlg.PreviewBtn->click();
  ASSERT_TRUE(dlg.Preview->isVisible());
  EXPECT_EQ(dlg.PreviewBtn->text(), QString::fromUtf8("\u00AB Hide"));
  // Only the first 50 of the 60 cases are previewed.
  EXPECT_EQ(dlg.Preview->rowCount(), 50);
  ASSERT_EQ(dlg.Preview->columnCount(), 4);
  EXPECT_EQ(dlg.Preview->horizontalHeaderItem(0)->text(), "CASENO");
  EXPECT_EQ(dlg.Preview->horizontalHeaderItem(3)->text(), "TOTWORDS");
  // Case 1 has one A and case 2 none.
  EXPECT_EQ(dlg.Preview->item(0, 1)->text(), "1");
  EXPECT_EQ(dlg.Preview->item(1, 1)->text(), "0");
  dlg.TypeOfData->setCurrentIndex(2);  // rate: 1 in 10 words
  // B occurs once in case 1's 10 words; the fraction 0.1 shows as 1000, a factor of 10,000.
  EXPECT_EQ(dlg.Preview->item(0, 2)->text(), "1000");
  dlg.PreviewBtn->click();
  EXPECT_FALSE(dlg.Preview->isVisible());
}

TEST_F(SaveInfoForm, NewFileFromTheDialog) {
  QTemporaryDir dir;
  test::ScopedInteraction script;
  // The save dialog is scripted with this file name and entry 1; the ".tab" extension decides the
  // format.
  script->files = {dir.path() + "/out.tab"};
  script->entries = {1};
  // The callback runs in place of the dialog's own loop, sets the choices and returns Accepted.
  SaveItemStatistics(run, engine, nullptr, [](TSaveInfoFrm& dlg) {
    dlg.CreateNew->setChecked(true);
    dlg.VarPrefix->setText("K");
    return int(QDialog::Accepted);
  });
  QFile f(dir.path() + "/out.tab");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readLine(), "CASENO\tK1\tK2\r\n");
  // Case 1 holds one A and one B.
  EXPECT_EQ(f.readLine(), "1\t1\t1\r\n");
}

TEST_F(SaveInfoForm, StataFileOfCodesIsOfferedForOpening) {
  QTemporaryDir dir;
  test::ScopedInteraction script;
  const QString file = dir.path() + "/codes.dta";
  script->files = {file};
  // Entry 13 writes a Stata file; mrYes answers the question about opening it.
  script->entries = {13};
  script->answers = {mrYes};
  QString opened;
  // OpenExportedFile is swapped for a recorder and restored after the save, so no file is really
  // opened.
  const auto saved = OpenExportedFile();
  OpenExportedFile() = [&opened](const QString& name) { opened = name; };
  SaveItemStatistics(run, engine, nullptr, [](TSaveInfoFrm& dlg) {
    dlg.CreateNew->setChecked(true);
    dlg.TypeOfData->setCurrentIndex(1);
    dlg.Occ2->setChecked(true);
    dlg.NbVar->setValue(2);
    dlg.VarPrefix->setText("K");
    return int(QDialog::Accepted);
  });
  OpenExportedFile() = saved;
  EXPECT_EQ(script->texts("question"), QStringList{"Do you want to open the file?"});
  EXPECT_EQ(opened, file);
  TStataObj s;
  ASSERT_TRUE(s.OpenStataFile(file));
  EXPECT_EQ(s.NbRecords, 60);
  // Two occurrence variables plus the case number make three variables.
  ASSERT_EQ(s.NbVar, 3);
  EXPECT_EQ(s.varList[0].vdesc, "Case number");
  EXPECT_EQ(s.varList[2].valueLabelName, "Content");
  s.GoToRecord(1);  // case 1 has both items, case 2 only B
  EXPECT_EQ(s.ReadVarAsString(2, true), "B");
  s.GoToRecord(2);
  EXPECT_EQ(s.ReadVarAsString(1, true), "B");
  // Case 2 has one item only, so its second variable is missing.
  EXPECT_TRUE(s.IsMissing(2));
  s.CloseStataFile();
}

}  // namespace
}  // namespace vx
