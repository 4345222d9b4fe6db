// Variable statistics: frequencies (missing values, numeric order, letter case), the crosstab
// in its displays with "(missing)" and totals, and the window from the project window.
// Expected figures are counted by hand from the five cases below.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "PackageTestSupport.h"
#include "data/DataDlgFrm.h"
#include "data/VarStatisticsFrm.h"
#include "data/VariableStatistics.h"
#include "platform/Dbf.h"

namespace vx {
namespace {

// Fixture that creates and opens stats.tprj with six fields and five cases. Every expected count
// below comes from the rows in fillCases.
class StatisticsProject : public test::PackageFixture {
 protected:
  void SetUp() override {
    test::PackageFixture::SetUp();
    NewProjectDefinition definition;
    definition.fields = {{"NUM", "INTEGER", 4, 0, ""}, {"BIG", "INTEGER", 4, 0, ""},
                         {"S", "NVARCHAR", 6, 0, ""},  {"A", "INTEGER", 4, 0, ""},
                         {"B", "INTEGER", 4, 0, ""},   {"EMPTY", "NVARCHAR", 4, 0, ""}};
    // A zero leaves NUM or B unset, so the fifth case is missing in both. EMPTY is never filled.
    definition.fillCases = [](XbaseTable& t) {
      const struct {
        int num, big;
        const char* s;
        int a, b;  // 0: left empty
      } rows[] = {{1, 10, "yes", 1, 1},
                  {2, 9, "YES", 1, 2},
                  {2, 100, "no", 2, 2},
                  {3, 10, "no", 3, 3},
                  {0, 9, "yes", 2, 0}};
      for (const auto& r : rows) {
        t.append();
        if (r.num) t.setInteger(t.fieldIndexOrThrow(u"NUM"), r.num);
        t.setInteger(t.fieldIndexOrThrow(u"BIG"), r.big);
        t.setString(t.fieldIndexOrThrow(u"S"), QString::fromLatin1(r.s));
        t.setInteger(t.fieldIndexOrThrow(u"A"), r.a);
        if (r.b) t.setInteger(t.fieldIndexOrThrow(u"B"), r.b);
        t.post();
      }
    };
    CreateProjectPackage(root + "/stats.tprj", definition);
    // ASSERT inside SetUp stops the test when the package cannot be opened.
    ASSERT_TRUE(OpenTheFile(root + "/stats.tprj", false));
  }
  // Turns each frequency into "display=count" in result order for one-line comparison.
  static QStringList displays(const FrequencyResult& r) {
    QStringList out;
    for (const ValueFrequency& v : r.values) out << QString("%1=%2").arg(v.display).arg(v.count);
    return out;
  }
};

TEST_F(StatisticsProject, Frequencies) {
  const FrequencyResult num = ComputeFrequencies("NUM", 0);
  EXPECT_EQ(num.valid, 4);
  EXPECT_EQ(num.missing, 1);
  EXPECT_EQ(displays(num), QStringList({"1=1", "2=2", "3=1"}));
  // Value 2 occurs twice: 2 of 5 cases is 40.0% of the total, and 2 of 4 valid cases is 50.0%.
  EXPECT_EQ(FrequencyRowCells(num.values[1], num.valid, num.missing),
            QStringList({"2", "2", "40.0%", "50.0%"}));
  EXPECT_EQ(lastFrequencies().variable, "NUM");
  // BIG is ordered numerically (9, 10, 100). S merges "yes" and "YES" into yes=3.
  EXPECT_EQ(displays(ComputeFrequencies("BIG", 0)), QStringList({"9=2", "10=2", "100=1"}));
  EXPECT_EQ(displays(ComputeFrequencies("S", 0)), QStringList({"no=2", "yes=3"}));
  const FrequencyResult empty = ComputeFrequencies("EMPTY", 0);
  EXPECT_EQ(empty.valid, 0);
  EXPECT_TRUE(empty.values.empty());

  std::vector<QStringList> table = {{"VALUE", "FREQUENCY", "TOTAL PERCENT", "VALID PERCENT"}};
  for (const ValueFrequency& v : num.values)
    table.push_back(FrequencyRowCells(v, num.valid, num.missing));
  // Totals are summed from column 1 on. The total percent is 80% because one of the five cases is
  // missing.
  AddTotals(table, 1, false);
  EXPECT_EQ(table.back(), QStringList({"TOTAL", "4", "80%", "100%"}));
}

TEST_F(StatisticsProject, CrosstabDisplaysMissingAndTotals) {
  // Without missing values the case with empty B is dropped, leaving n = 4.
  const VariableCrosstab x = ComputeVariableCrosstab("A", "B", false, 0);
  EXPECT_EQ(x.n, 4);  // the case without B is left out
  ASSERT_EQ(x.rows, QStringList({"1", "2", "3"}));
  ASSERT_EQ(x.columns, QStringList({"1", "2", "3"}));
  // First row (A=1) has one case each at B=1 and B=2: row percent 50/50. Column 1 holds only that
  // case, giving 100%, and column 2 holds two, giving 50%. Each cell is 1 of 4, giving 25%. An
  // empty cell shows "".
  const struct {
    int display;
    QStringList firstRow;
  } cases[] = {{kCount, {"1", "1", ""}},
               {kRowPercent, {"50.0%", "50.0%", ""}},
               {kColumnPercent, {"100.0%", "50.0%", ""}},
               {kTotalPercent, {"25.0%", "25.0%", ""}}};
  for (const auto& c : cases) {
    QStringList row;
    for (int j = 0; j < 3; ++j) row << x.cell(0, j, c.display);
    EXPECT_EQ(row, c.firstRow) << c.display;
  }
  std::vector<QStringList> table = {QStringList{""} + x.columnHeadings};
  for (int i = 0; i < 3; ++i) {
    QStringList row{x.rowHeadings[i]};
    for (int j = 0; j < 3; ++j) row << x.cell(i, j, kCount);
    table.push_back(row);
  }
  // The true flag also adds a totals column, so N (4) lands bottom right and row A=1 totals 2.
  AddTotals(table, 1, true);
  EXPECT_EQ(table.back(), QStringList({"TOTAL", "1", "2", "1", "4"}));  // N bottom right
  EXPECT_EQ(table[1].back(), "2");

  // With missing values the empty-B case becomes a "(missing)" column in row A=2, making n = 5.
  const VariableCrosstab m = ComputeVariableCrosstab("A", "B", true, 0);
  EXPECT_EQ(m.n, 5);
  EXPECT_EQ(m.columns, QStringList({"1", "2", "3", "(missing)"}));
  EXPECT_EQ(m.cell(1, 3, kCount), "1");
}

TEST_F(StatisticsProject, WindowFromTheStructurePage) {
  TDataDlg window;
  window.BindDataGrid();
  ASSERT_FALSE(window.StatisticsBtn->isHidden());
  for (int r = 0; r < window.StructureGrid->rowCount(); ++r)
    if (window.StructureGrid->item(r, 0) && window.StructureGrid->item(r, 0)->text() == "NUM")
      window.StructureGrid->setCurrentCell(r, 0);
  ASSERT_EQ(window.currentVariable(), "NUM");
  test::ScopedInteraction script;
  // The single-shot timer runs inside the modal dialog's event loop opened by the click below.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TVarStatisticsDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Statistics - NUM");
    ASSERT_EQ(d->FGrid->rowCount(), 3);
    // Ticking the total box adds the total row at once.
    d->isTotal->setChecked(true);
    ASSERT_EQ(d->FGrid->rowCount(), 4);
    EXPECT_EQ(d->FGrid->item(3, 1)->text(), "4");
    EXPECT_EQ(TVarStatisticsDlg::GridText(d->FGrid, false, true).section(u'\n', 0, 1),
              "VALUE\tFREQUENCY\tTOTAL PERCENT\tVALID PERCENT\n1\t1\t20.0%\t25.0%");

    // The crosstab tab: a 3 x 3 table with totals gives 4 rows. DiagBtn is shown for the square
    // table and hidden once "(missing)" makes it 3 x 4.
    d->Notebook->setCurrentIndex(1);
    d->VList1->setCurrentText("A");
    d->VList2->setCurrentText("B");
    d->isTotal2->setChecked(true);
    d->RunBtn->click();
    ASSERT_EQ(d->CGrid->rowCount(), 4);
    EXPECT_EQ(d->CGrid->item(3, 4)->text(), "4");
    EXPECT_TRUE(d->DiagBtn->isVisibleTo(d));
    d->DiagBtn->click();
    d->ShowMissing->setChecked(true);
    d->RunBtn->click();
    EXPECT_FALSE(d->DiagBtn->isVisibleTo(d));  // 3 x 4
    d->reject();
  });
  window.StatisticsBtn->click();
  // The whole run is expected to show exactly one plain or message text, "3".
  EXPECT_EQ(script->texts("plain") + script->texts("message"), QStringList({"3"}));
}

TEST_F(StatisticsProject, ChartButtonsHandTheTablesToTheirWindows) {
  std::vector<ValueFrequency> charted;
  QString chartedVariable;
  std::vector<QStringList> crossCharted;
  VariableStatisticsCharts& charts = variableStatisticsCharts();
  // The chart hooks capture what the buttons pass on. The buttons are shown only while hooks are
  // set.
  charts.chartFrequencies = [&](const FrequencyResult& r, const std::vector<ValueFrequency>& rows) {
    chartedVariable = r.variable;
    charted = rows;
  };
  charts.chartCrosstab = [&](const std::vector<QStringList>& table, const QString&,
                             const QString& column) {
    crossCharted = table;
    EXPECT_EQ(column, "B");
  };
  {
    TVarStatisticsDlg d;
    ASSERT_FALSE(d.ChartFreqBtn->isHidden());
    d.FormActivate();
    d.ComputeStats("NUM");
    // Ticking the total box here shows the total row isn't charted: only the three value rows
    // arrive.
    d.isTotal->setChecked(true);  // the total row is not charted
    d.RefreshButtons();
    ASSERT_TRUE(d.ChartFreqBtn->isEnabled());
    d.ChartFreqBtn->click();
    EXPECT_EQ(chartedVariable, "NUM");
    ASSERT_EQ(charted.size(), 3u);
    EXPECT_EQ(charted[1].value, "2");
    EXPECT_EQ(charted[1].count, 2);
    d.VList1->setCurrentText("A");
    d.VList2->setCurrentText("B");
    d.isTotal2->setChecked(true);
    d.RunBtn->click();
    ASSERT_TRUE(d.ChartBtn->isEnabled());
    d.ChartBtn->click();
    ASSERT_EQ(crossCharted.size(), 4u);  // headings and three rows, no totals
  }
  // Clearing the hooks after the dialog above is destroyed leaves a new dialog without the
  // frequency chart button.
  charts = {};
  TVarStatisticsDlg without;
  EXPECT_TRUE(without.ChartFreqBtn->isHidden());
}

}  // namespace
}  // namespace vx
