// The table chart window, its options and series order, and the variable chart window,
// offscreen from small tables.
#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QPolarChart>
#include <QRadioButton>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QToolButton>
#include <QValueAxis>

#include "ScriptedInteraction.h"
#include "charts/ChartFreqFrm.h"
#include "charts/OpGraphFrm.h"
#include "platform/IniFile.h"
#include "services/Folders.h"

namespace vx {
namespace {

// Two series, LOVE and HATE, over the labels x, y and z. The maximum of 6.6 is 1.1 times the
// largest value, 6.
TableChartData table() {
  TableChartData d;
  d.title = " frequency by GROUP";
  d.valueTitle = "Count";
  d.pointTitle = "GROUP";
  d.rightTitle = "Categories";
  d.labels = {"x", "y", "z"};
  d.series = {{"LOVE", {1, 2, 3}}, {"HATE", {4, 5, 6}}};
  d.minimum = 0;
  d.maximum = 6.6;
  d.increment = 1;
  return d;
}

class TableChartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programFolders().ProgramIniFile = QDir::home().filePath("verbolex.ini");
    QFile::remove(programFolders().ProgramIniFile);
    // Sets the load mark so the first window reads the stored look. A later window without the
    // mark keeps the opener's bars instead.
    TGraphDlg::SetLoadMark();
  }
  // Shows the window without a modal loop, as its opener would.
  void show(TGraphDlg& w) {
    // Records the menu that would pop up instead of running it, so tests can check which menu
    // opened.
    w.popupMenu = [this](QMenu* menu, const QPoint&) { opened_ = menu; };
    w.show();
  }
  QMenu* opened_ = nullptr;
};

// Counts the series whose exact Qt class is T. QBarSeries, QStackedBarSeries, QPercentBarSeries
// and QHorizontalBarSeries are separate classes, so a count of one kind never includes another.
template <class T>
int seriesOf(const QChart* chart) {
  int n = 0;
  for (QAbstractSeries* s : chart->series()) n += qobject_cast<T*>(s) != nullptr;
  return n;
}

TEST_F(TableChartWindowTest, EachKindDrawsItsSeries) {
  TGraphDlg w;
  w.SetChart(table());
  show(w);
  EXPECT_EQ(seriesOf<QBarSeries>(w.chart()), 1);
  // A single bar series carries one bar set per data series, which gives 2.
  EXPECT_EQ(qobject_cast<QBarSeries*>(w.chart()->series()[0])->count(), 2);
  w.isHBar->click();
  EXPECT_EQ(seriesOf<QHorizontalBarSeries>(w.chart()), 1);
  EXPECT_FALSE(w.isVertical->isVisible());
  w.isLineChart->click();
  EXPECT_EQ(seriesOf<QLineSeries>(w.chart()), 2);
  w.isStacked->click();
  EXPECT_EQ(seriesOf<QStackedBarSeries>(w.chart()), 1);
  w.Stacked100->click();
  EXPECT_EQ(seriesOf<QPercentBarSeries>(w.chart()), 1);
  // 100 % stacking switches the value axis to steps of 10.
  EXPECT_DOUBLE_EQ(w.ShownValueAxis().increment, 10);
  w.AreaBtn->click();
  ASSERT_EQ(seriesOf<QAreaSeries>(w.chart()), 2);
  // The second area lies on the first: its upper line is the running sum.
  auto* second = qobject_cast<QAreaSeries*>(w.chart()->series()[1]);
  // At point z the sum is 3 + 6 = 9.
  EXPECT_DOUBLE_EQ(second->upperSeries()->at(2).y(), 9);
  w.Area100->click();
  second = qobject_cast<QAreaSeries*>(w.chart()->series()[1]);
  // At point x in 100 % areas the two values 1 + 4 make up the whole, so the top line sits at 100.
  EXPECT_DOUBLE_EQ(second->upperSeries()->at(0).y(), 100);
  w.RadarBtn->click();
  // Radar builds a QPolarChart, and the vertical bars that follow go back to a plain chart.
  EXPECT_NE(qobject_cast<QPolarChart*>(w.chart()), nullptr);
  EXPECT_EQ(w.Kind(), kTableRadar);
  w.isVbar->click();
  EXPECT_EQ(qobject_cast<QPolarChart*>(w.chart()), nullptr);
  // The horizontal bars' range (0 to 6) went on to the lines and the bar view after them.
  EXPECT_DOUBLE_EQ(w.ShownValueAxis().maximum, 6);
}

TEST_F(TableChartWindowTest, ExchangeRemovalAndRetrieval) {
  TGraphDlg w;
  QStringList asked;
  w.retrieve = [&](const QString& item, const QString& value) { asked << item + "/" + value; };
  w.SetChart(table());
  show(w);
  ASSERT_TRUE(w.Switch->isEnabled());
  w.Switch->click();
  // Exchanging turns the 3 labels into 3 series.
  EXPECT_EQ(w.Data().seriesCount(), 3);
  EXPECT_TRUE(w.Exchanged());
  // While exchanged the point label is the item.
  w.ClickPoint(2, 1, true);
  ASSERT_EQ(opened_, w.PopupMenu2);
  EXPECT_EQ(w.Search1->text(), "Search HATE in z...");
  w.Search1->trigger();
  EXPECT_EQ(asked, QStringList({"HATE/z"}));
  w.Switch->click();
  // Switching back restores HATE's original values.
  EXPECT_EQ(w.Data().series[1].values, (std::vector<double>{4, 5, 6}));

  // A single click only highlights; the same point again opens the menu.
  opened_ = nullptr;
  w.ClickPoint(0, 1, false);
  EXPECT_EQ(opened_, nullptr);
  w.ClickPoint(0, 1, false);
  ASSERT_EQ(opened_, w.PopupMenu2);
  // Removal captions show the label upper-cased, which turns "y" into "Y".
  EXPECT_EQ(w.Remove1->text(), "Remove Y");
  EXPECT_EQ(w.Remove2->text(), "Remove LOVE");
  w.Remove1->trigger();
  EXPECT_EQ(w.Data().labels, QStringList({"x", "z"}));
  // After y is removed, HATE's bar set holds 2 values.
  EXPECT_EQ(qobject_cast<QBarSeries*>(w.chart()->series()[0])->barSets()[1]->count(), 2);
  w.ClickPoint(0, 0, true);
  // Remove2 drops the series of the last clicked point, which leaves 1 series.
  w.Remove2->trigger();
  EXPECT_EQ(w.Data().seriesCount(), 1);
  EXPECT_FALSE(w.Switch->isEnabled());  // one series: nothing to exchange
  // Calling the handler directly on a single series also leaves the data unchanged.
  w.SwitchClick();
  EXPECT_EQ(w.Data().seriesCount(), 1);
}

TEST_F(TableChartWindowTest, StoredLookIsDrawnAndWrittenBack) {
  {
    TIniFile ini(programFolders().ProgramIniFile);
    // Stored type 5 comes up as 100 % stacked bars, and legend position 2 as top.
    ini.WriteInteger("CROSSTAB", "Graphic type", 5);
    ini.WriteInteger("CROSSTAB", "Legend Position", 2);
    ini.UpdateFile();
  }
  {
    TGraphDlg w;
    w.SetChart(table());
    show(w);
    EXPECT_TRUE(w.Stacked100->isChecked());
    EXPECT_EQ(seriesOf<QPercentBarSeries>(w.chart()), 1);  // shown, not only pressed
    EXPECT_EQ(w.chart()->legend()->alignment(), Qt::AlignTop);
    w.isLineChart->click();
    // Accepting writes the current kind and the legend position back to CROSSTAB.
    w.accept();
  }
  const TIniFile ini(programFolders().ProgramIniFile);
  EXPECT_EQ(ini.ReadInteger("CROSSTAB", "Graphic type", 0), kTableLines);
  EXPECT_EQ(ini.ReadInteger("CROSSTAB", "Legend Position", 0), 2);
  // Without the load mark the next window keeps the opener's bars.
  TGraphDlg next;
  next.SetChart(table());
  show(next);
  EXPECT_EQ(next.Kind(), kTableVerticalBars);
}

TEST_F(TableChartWindowTest, SeriesOrderMovesValuesAndSeries) {
  TGraphDlg w;
  w.SetChart(table());
  show(w);
  bool lastDownDisabled = false;
  // Drives the order dialog inside its modal loop. Values are the preselected mode.
  w.showModal = [&](QDialog& d) {
    auto& order = dynamic_cast<TOrderSeriesDlg&>(d);
    EXPECT_TRUE(order.isValues->isChecked());
    order.ValuesList->setCurrentRow(2);
    // With the last row current, the down button is disabled.
    lastDownDisabled = !order.DownBtn->isEnabled();
    order.ValuesList->setCurrentRow(1);
    order.UpBtn->click();  // value 2 up
    order.isSeries->setChecked(true);
    order.SeriesList->setCurrentRow(1);
    order.UpBtn->click();
    return int(QDialog::Accepted);
  };
  w.ReorderBtn->click();
  EXPECT_TRUE(lastDownDisabled);
  // Moving y up swaps the first two values in every series, so HATE's 4,5,6 becomes 5,4,6 and
  // LOVE's 1,2,3 becomes 2,1,3. Moving series row 1 up then puts HATE first.
  EXPECT_EQ(w.Data().labels, QStringList({"y", "x", "z"}));
  EXPECT_EQ(w.Data().series[0].title, "HATE");
  EXPECT_EQ(w.Data().series[0].values, (std::vector<double>{5, 4, 6}));
  EXPECT_EQ(w.Data().series[1].values, (std::vector<double>{2, 1, 3}));

  // One series: only values can move.
  TableChartData one = table();
  one.series.resize(1);
  w.SetChart(one);
  w.showModal = [&](QDialog& d) {
    auto& order = dynamic_cast<TOrderSeriesDlg&>(d);
    EXPECT_FALSE(order.isSeries->isEnabled());
    EXPECT_TRUE(order.isValues->isChecked());
    return int(QDialog::Accepted);
  };
  w.ReorderBtn->click();
}

TEST_F(TableChartWindowTest, OptionsActOnTheChart) {
  TGraphDlg w;
  w.SetChart(table());
  show(w);
  w.isHBar->click();
  w.showModal = [&](QDialog& d) {
    auto& o = dynamic_cast<TChartOptions&>(d);
    // With horizontal bars the value axis is at the bottom, so the first tab is "Bottom axis".
    // MaxX shows the 6 those bars chose for themselves.
    EXPECT_EQ(o.Notebook->tabText(0), "Bottom axis");
    EXPECT_EQ(o.MaxX->text(), "6");
    o.MaxX->setText("20");
    // The signal is emitted by hand because no typing happens offscreen.
    Q_EMIT o.MaxX->editingFinished();
    o.Location_Top->click();
    o.TitleMemo[ChartOptionsState::kLeft]->setPlainText("Cases\nper group");
    return int(QDialog::Accepted);
  };
  w.SpeedButton1->click();
  EXPECT_DOUBLE_EQ(w.ShownValueAxis().maximum, 20);
  EXPECT_EQ(w.chart()->legend()->alignment(), Qt::AlignTop);
  // A line break typed in the title box is stored as "\r" in the value title.
  EXPECT_EQ(w.Data().valueTitle, "Cases\rper group");
  // Filling the dialog changes nothing.
  w.showModal = [&](QDialog& d) {
    auto& o = dynamic_cast<TChartOptions&>(d);
    // Back on vertical bars the first tab is "Left Axis", and the stored "\r" comes back as a line
    // break.
    EXPECT_EQ(o.Notebook->tabText(0), "Left Axis");
    EXPECT_EQ(o.TitleMemo[ChartOptionsState::kLeft]->toPlainText(), "Cases\nper group");
    return int(QDialog::Accepted);
  };
  w.isVbar->click();
  const ValueAxis before = w.ShownValueAxis();
  w.SpeedButton1->click();
  // Accepting a dialog that only holds the current values keeps the axis range.
  EXPECT_DOUBLE_EQ(w.ShownValueAxis().maximum, before.maximum);

  // Legend check boxes: a clicked entry hides its series, bars included.
  w.ToggleLegendSeries(0);
  EXPECT_FALSE(w.SeriesHidden(0));  // no check boxes yet
  w.showModal = [&](QDialog& d) {
    dynamic_cast<TChartOptions&>(d).LegendCheckbox->setChecked(true);
    return int(QDialog::Accepted);
  };
  w.SpeedButton1->click();
  w.ToggleLegendSeries(0);
  ASSERT_TRUE(w.SeriesHidden(0));
  QBarSet* first = qobject_cast<QBarSeries*>(w.chart()->series()[0])->barSets()[0];
  // A hidden bar series keeps its set but with its values zeroed, so the set's sum is 0.
  EXPECT_DOUBLE_EQ(first->sum(), 0);
  w.isLineChart->click();
  // The hidden state carries over when the kind changes to lines. Toggling the entry again shows
  // the series.
  EXPECT_FALSE(w.chart()->series()[0]->isVisible());
  EXPECT_TRUE(w.chart()->series()[1]->isVisible());
  w.ToggleLegendSeries(0);
  EXPECT_TRUE(w.chart()->series()[0]->isVisible());
}

// --- Variable chart -----------------------------------------------------------------------

VariableChartInput ages() {
  // Eleven values, 0 to 100 in steps of 10, twice each, plus one more "100" row: 12 rows and 23
  // cases in all.
  VariableChartInput in;
  in.variable = "AGE";
  for (int v = 0; v <= 100; v += 10) in.rows.push_back({QString::number(v), QString::number(v), 2});
  in.rows.push_back({"100", "100", 1});  // 100 once more, another spelling in the table
  in.valid = 23;
  // Parses numbers from text and gives nullopt for anything that is not a number.
  in.readValue = [](const QString& t) -> std::optional<double> {
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
  };
  return in;
}

class VariableChartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programFolders().ProgramIniFile = QDir::home().filePath("verbolex.ini");
    QFile::remove(programFolders().ProgramIniFile);
  }
};

TEST_F(VariableChartWindowTest, EachKindFromTheFrequencyTable) {
  TChartFreqDlg w;
  w.SetInput(ages());
  w.OfferKinds(OfferedVariableCharts(true, false, false, 12));
  w.ShowBarChart();
  w.show();
  EXPECT_EQ(w.Kind(), kVariableVerticalBars);
  EXPECT_EQ(w.chart()->title(), "Frequency distribution of AGE");
  EXPECT_DOUBLE_EQ(w.BarScale().maximum, 2.5);  // largest 2: m + 0.5
  // Percent of the 23 valid cases.
  w.TheLeftAxis->setCurrentIndex(1);
  w.ShowBarChart();
  // The first row's count of 2 out of 23 valid cases is about 8.70 %.
  EXPECT_NEAR(w.BarValues()[0], 200.0 / 23, 1e-9);
  w.isHBar->click();
  EXPECT_EQ(w.Kind(), kVariableHorizontalBars);
  EXPECT_FALSE(w.isVertical->isVisible());
  w.isDonut->click();
  auto* pie = qobject_cast<QPieSeries*>(w.chart()->series().value(0));
  ASSERT_NE(pie, nullptr);
  EXPECT_GT(pie->holeSize(), 0);
  // One slice per table row, so the two "100" rows make separate slices.
  EXPECT_EQ(pie->count(), 12);
  EXPECT_FALSE(w.TheLeftAxis->isVisible());

  // The histogram button is made visible by hand before it is clicked.
  w.isHistogram->setVisible(true);
  w.isHistogram->click();
  EXPECT_EQ(w.Kind(), kVariableHistogram);
  EXPECT_EQ(w.chart()->title(), "Histogram of AGE");
  // The class rule for 0 to 100 gives 21 classes of width 5. The last class counts 100 twice plus
  // the extra row, 3 in all.
  ASSERT_EQ(w.Counts().counts.size(), 21u);
  EXPECT_EQ(w.Counts().counts[20], 3);  // 100 in the last class

  w.isBoxPlot->click();
  auto* box = qobject_cast<QBoxPlotSeries*>(w.chart()->series().value(0));
  ASSERT_NE(box, nullptr);
  EXPECT_DOUBLE_EQ(box->boxSets()[0]->at(QBoxSet::Median), w.Box().median);
  // The sorted 23 values are 0,0,10,10,…, and the 12th of them is 50.
  EXPECT_DOUBLE_EQ(w.Box().median, 50);

  // Bars again after the box plot: rebuilt from the table.
  w.isVBar->click();
  EXPECT_EQ(w.Kind(), kVariableVerticalBars);
  // The bars are rebuilt with one value per table row, 12 in all.
  EXPECT_EQ(w.BarValues().size(), 12u);
}

TEST_F(VariableChartWindowTest, EditingTheClassesRecountsAndRefusesBadLimits) {
  test::ScopedInteraction script;
  TChartFreqDlg w;
  w.SetInput(ages());
  // Opens straight on the histogram.
  w.isHistogramClick(true);
  w.showModal = [&](QDialog& d) {
    auto& o = dynamic_cast<TChartOptions3&>(d);
    // The page for the class limits is visible for a histogram.
    EXPECT_TRUE(o.Notebook->isTabVisible(o.Notebook->indexOf(o.Page2)));
    EXPECT_EQ(o.IncY->text(), "5");
    o.IncY->setText("0");
    o.accept();  // refused: the dialog stays
    // The width of 0 was refused with a shown message.
    EXPECT_FALSE(script->shown.empty());
    o.MinY->setText("20");
    o.MaxY->setText("60");
    o.IncY->setText("20");
    o.accept();
    return o.result();
  };
  w.ChartOptionsBtn->click();
  EXPECT_DOUBLE_EQ(w.Classes().lower, 20);
  ASSERT_EQ(w.Counts().counts.size(), 2u);
  EXPECT_EQ(w.Counts().counts[0], 4);  // 20 and 30
  // With classes from 20 to 60 in steps of 20 there are two classes, and 20, 30, 40 and 50 twice
  // each are the 8 cases kept. The other 15 are counted as outside, and the title reports them.
  EXPECT_EQ(w.Counts().leftOut, 23 - 8);
  EXPECT_TRUE(w.chart()->title().contains("15 cases outside the limits"));
}

}  // namespace
}  // namespace vx
