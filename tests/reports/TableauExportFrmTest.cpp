// "Export to Tableau" / "Export to Power BI": the enabling rules in both modes, "Run" through a
// stand-in opener, "Save" with its question, and a cancelled save.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>

#include "ScriptedInteraction.h"
#include "platform/Zip.h"
#include "reports/TableauExportFrm.h"

namespace vx {
namespace {

// Tests the Tableau / Power BI export dialog over an engine that returns frequencies from a map
// keyed by record, or zeros sized to the item list when a record is absent. The fixture builds a
// two-case run with one checked variable out of two. It swaps the global file opener for a lambda
// that records each requested name and reports success. TearDown restores the opener and resets
// Tableau mode, because both are global. Save file names and answers come from the scripted
// interaction queues, consumed in order.
class MapEngine : public EngineQueries {
 public:
  std::map<int, std::vector<double>> frequencies;
  std::vector<double> CategoryFrequency(const QStringList& items, int record) override {
    auto it = frequencies.find(record);
    return it == frequencies.end() ? std::vector<double>(std::size_t(items.size()), 0.0)
                                   : it->second;
  }
};

class TableauExportForm : public ::testing::Test {
 protected:
  void SetUp() override {
    run.items = {{"A", 1}, {"B", 2}};
    // Each case lists record, case number and word count; case 1 reads record 5 ({1, 2}) and case
    // 2 reads record 7 ({0, 3}), so the exported rows are CITY1 1,2 then CITY2 0,3.
    run.cases = {{7, 2, 50}, {5, 1, 40}};
    run.caseCount = 2;
    engine.frequencies[5] = {1, 2};
    engine.frequencies[7] = {0, 3};
    source.variables = {"CITY", "AGE"};
    source.checked = {"CITY"};
    source.text = [](const RunCase& c, const QString& v) { return v + QString::number(c.caseNo); };
    previousOpener = TableauFileOpener();
    // Returning true makes every open request look successful, so only the recorded names are
    // checked.
    TableauFileOpener() = [this](const QString& file) {
      opened << file;
      return true;
    };
  }
  void TearDown() override {
    TableauFileOpener() = previousOpener;
    TableauMode() = false;
  }

  AnalysisRun run;
  MapEngine engine;
  TableauVariableSource source;
  QStringList opened;
  std::function<bool(const QString&)> previousOpener;
  // Holds the file-name and answer queues that the dialog's save and question prompts take their
  // values from.
  test::ScopedInteraction script;
};

TEST_F(TableauExportForm, EnablingRulesInBothModes) {
  for (bool powerBi : {false, true}) {
    // The mode must be set before the dialog is built, since the title is checked right after
    // construction.
    TableauMode() = powerBi;
    TTableauExportDlg dialog(run, engine, source);
    EXPECT_EQ(dialog.windowTitle(),
              powerBi ? QStringLiteral("Export to Power BI") : QStringLiteral("Export to Tableau"));
    // Only the checked variable is preselected, written in brackets.
    EXPECT_EQ(dialog.AddVarList->text(), QStringLiteral("[CITY]"));
    EXPECT_FALSE(dialog.isMultinomial->isEnabled());
    EXPECT_FALSE(dialog.NbVar->isEnabled());
    // Index 1 enables the multinomial box, but the prefix stays off until the box is checked.
    dialog.TypeOfData->setCurrentIndex(1);
    EXPECT_TRUE(dialog.isMultinomial->isEnabled());
    EXPECT_FALSE(dialog.Prefix->isEnabled());
    dialog.isMultinomial->setChecked(true);
    EXPECT_TRUE(dialog.NbVar->isEnabled());
    EXPECT_TRUE(dialog.Prefix->isEnabled());
    // With multinomial on, an empty prefix blocks both Run and Save.
    dialog.Prefix->clear();
    EXPECT_FALSE(dialog.RunBtn->isEnabled());
    EXPECT_FALSE(dialog.SaveBtn->isEnabled());
    dialog.Prefix->setText(QStringLiteral("P"));
    EXPECT_TRUE(dialog.SaveBtn->isEnabled());
    // Leaving case occurrence turns the multinomial form off, and the prefix rule with it.
    dialog.Prefix->clear();
    dialog.TypeOfData->setCurrentIndex(3);
    EXPECT_TRUE(dialog.RunBtn->isEnabled());
    // The checkbox is still checked, yet Choices() reports no multinomial form for this data type.
    EXPECT_FALSE(dialog.Choices().multinomial);
  }
}

TEST_F(TableauExportForm, RunInPowerBiModeOpensTheWrittenSource) {
  TableauMode() = true;
  TTableauExportDlg dialog(run, engine, source);
  // In Power BI mode Run writes temp.csv and temp.pbids into the work folder and hands only the
  // .pbids file to the opener.
  dialog.RunBtn->click();
  const QString pbids = QDir(TableauWorkFolder()).filePath(QStringLiteral("temp.pbids"));
  EXPECT_EQ(opened, QStringList{pbids});
  QFile csv(QDir(TableauWorkFolder()).filePath(QStringLiteral("temp.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // Comma-separated with CR LF endings, one row per case in case order.
  EXPECT_EQ(csv.readAll(), QByteArray("CITY,A,B\r\nCITY1,1,2\r\nCITY2,0,3\r\n"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(TableauExportForm, SaveAsksBeforeOpeningAndCancelWritesNothing) {
  QTemporaryDir dir;
  TableauMode() = false;
  {
    TTableauExportDlg dialog(run, engine, source);
    // The chosen name ends in .txt, but the package is written as result.tdsx beside it.
    script->files.push_back(dir.filePath(QStringLiteral("result.txt")));
    // Answering No to the open question keeps the opener from being called.
    script->answers.push_back(mrNo);
    dialog.SaveBtn->click();
    const QString tdsx = dir.filePath(QStringLiteral("result.tdsx"));
    EXPECT_EQ(ZipMemberNames(tdsx),
              (QStringList{QStringLiteral("result.tds"), QStringLiteral("Data/result.tab")}));
    EXPECT_EQ(ReadZipMember(tdsx, QStringLiteral("result.tab")).data,
              QByteArray("CITY\tA\tB\r\nCITY1\t1\t2\r\nCITY2\t0\t3\r\n"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(script->texts(QStringLiteral("question")).size(), 1);
  }
  {
    TTableauExportDlg dialog(run, engine, source);
    // An empty file name acts as a cancelled save dialog.
    script->files.push_back(QString());
    dialog.SaveBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Only the package from the first block is in the folder, so the cancelled save wrote nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
  }
}

}  // namespace
}  // namespace vx
