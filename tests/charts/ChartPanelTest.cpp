// The chart panel: the sorted-array counts, the four statistics, the stored look of a
// variable's chart and the order of values; the panel itself offscreen over a fake
// count of the engine's hits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include "ChartEditorProbe.h"
#include "ScriptedInteraction.h"
#include "charts/BarChartFrm.h"
#include "charts/ChartPanel.h"
#include "charts/ChartPanelFrm.h"
#include "charts/PaletteFrm.h"
#include "charts/Palettes.h"
#include "data/DataModule.h"
#include "data/DateGrouping.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

TEST(ChartPanelCounts, SortedMatches) {
  struct Case {
    std::vector<int> a, b;
    int all, distinct;
  };
  const Case cases[] = {
      {{3, 3, 5}, {3, 5, 7}, 3, 2},
      {{}, {3, 5, 7}, 0, 0},
      {{3, 5}, {}, 0, 0},
      {{1, 2, 9}, {3, 5, 7}, 0, 0},
      {{5, 7, 7, 8}, {1, 5, 7, 7}, 3, 2},  // a repeat of b counts once per element of a
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountSortedMatches(c.a, c.b), c.all);
    EXPECT_EQ(CountSortedDistinctMatches(c.a, c.b), c.distinct);
  }
  std::vector<int> unsorted{9, 1, 5, 1};
  SortInts(unsorted);
  EXPECT_EQ(unsorted, (std::vector<int>{1, 1, 5, 9}));
}

TEST(ChartPanelCounts, PhrasesCountedByValue) {
  // Phrase records hold one entry per occurrence, unsorted as read.
  const std::vector<std::vector<int>> phrases{{5, 3, 3}, {9, 5}};
  const std::vector<PanelValueRecords> values{
      {"a", 100, 3, {7, 3, 5}}, {"b", 50, 1, {9}}, {"c", 10, 2, {}}};
  const std::vector<PanelValueCounts> counted = CountPhrasesByValue(phrases, values);
  struct Row {
    QString key;
    double occurrences, cases, words, allCases;
  };
  // a: 3 + 1 occurrences, 2 + 1 cases; b: the second phrase's case 9 once.
  const Row expected[] = {{"a", 4, 3, 100, 3}, {"b", 1, 1, 50, 1}, {"c", 0, 0, 10, 2}};
  ASSERT_EQ(counted.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(counted[i].key, expected[i].key);
    EXPECT_EQ(counted[i].occurrences, expected[i].occurrences) << i;
    EXPECT_EQ(counted[i].cases, expected[i].cases) << i;
    EXPECT_EQ(counted[i].words, expected[i].words);
    EXPECT_EQ(counted[i].allCases, expected[i].allCases);
  }
  // A stop keeps the values counted before it.
  const auto stopped = CountPhrasesByValue(phrases, values, [](int done, int) { return done < 1; });
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0].occurrences, 4);
  EXPECT_TRUE(CountPhrasesByValue({}, values)[0].cases == 0);

  // The crosstab's items: rounded half to even, largest first, ties by text, cut.
  const auto top =
      TopItemFrequencies({{"b", 2.5}, {"a", 2.5}, {"c", 7.4}, {"d", 0.4}, {"e", 3.5}}, 4);
  const std::vector<std::pair<QString, double>> want{{"c", 7}, {"e", 4}, {"a", 2}, {"b", 2}};
  EXPECT_EQ(top, want);
}

TEST(ChartPanelCounts, StatisticsWithRoundedDenominators) {
  // occurrences 6, cases 3, words 2000, value cases 12
  const PanelValueCounts v{"x", 6, 3, 2000, 12};
  EXPECT_DOUBLE_EQ(ChartPanelValue(v, 0), 3);
  EXPECT_DOUBLE_EQ(ChartPanelValue(v, 1), 25);
  EXPECT_DOUBLE_EQ(ChartPanelValue(v, 2), 6);
  EXPECT_DOUBLE_EQ(ChartPanelValue(v, 3), 30);
  // Two phrases count their cases apart: the percent is over 24.
  EXPECT_DOUBLE_EQ(ChartPanelValue(v, 1, 2), 12.5);
  // Denominators below 1 once rounded (0.5 rounds to 0) give 0.
  const PanelValueCounts tiny{"y", 4, 1, 0.5, 0.5};
  EXPECT_EQ(ChartPanelValue(tiny, 1), 0);
  EXPECT_EQ(ChartPanelValue(tiny, 3), 0);
  const PanelValueCounts none{"z", 0, 0, 0, 0};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(ChartPanelValue(none, s), 0);
}

TEST(ChartPanelCounts, ItemsValuesAndStoredLook) {
  const QChar us(31);
  EXPECT_EQ(ChartPanelItems(us + QString(" war ") + us + "PEACE" + us + us),
            (QStringList{"PEACE", "war"}));
  EXPECT_EQ(ChartPanelItems(QString()), QStringList());
  EXPECT_EQ(ChartPanelItemsText({"A", "B"}), us + QString("A") + us + "B");

  std::vector<PanelValueCounts> values{{"10"}, {"n/a"}, {"2"}, {"-1"}, {"abc"}, {"2.5"}};
  OrderPanelValues(values);
  QStringList keys;
  for (const PanelValueCounts& v : values) keys << v.key;
  EXPECT_EQ(keys, (QStringList{"-1", "2", "2.5", "10", "n/a", "abc"}));

  struct Case {
    QString stored;
    QChar kind;
    bool numbers;
    int statistic, palette;
  };
  const Case cases[] = {{"L,2,7", u'L', true, 2, 7},   {"H,3,13", u'H', true, 3, 13},
                        {"V,x,7", u'V', false, 3, 13}, {"V", u'V', false, 3, 13},
                        {"L,9,7", u'L', false, 3, 13}, {"", QChar(), false, 3, 13}};
  for (const Case& c : cases) {
    const ChartingSetting s = ParseChartingSetting(c.stored);
    EXPECT_EQ(s.kind, c.kind) << c.stored.toStdString();
    EXPECT_EQ(s.numbersRead, c.numbers) << c.stored.toStdString();
    EXPECT_EQ(s.statistic, c.statistic);
    EXPECT_EQ(s.palette, c.palette);
  }
  EXPECT_EQ(FormatChartingSetting(u'H', 3, 13), "H,3,13");

  const std::vector<LabelledValueRecords> crossed{
      {"1", "Male", {7, 3}}, {"2", "Female", {4}}, {"3", "", {1}}};
  EXPECT_EQ(CrosstabFilterRecords(crossed, {"Male", "3"}), (std::vector<int>{1, 3, 7}));
  EXPECT_TRUE(CrosstabFilterRecords(crossed, {"Other"}).empty());
}

// The panel docked in a fake host, its counts from a fake engine.
class ChartPanelForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    OptionsFileName() = dir_.filePath("project.ini");
    programState().ChosenIndependentVariables = {"GROUP", "REGION"};
    ChartPanelHooks& h = chartPanelHooks();
    h = {};
    h.dateKind = [](const QString&) { return 0; };
    h.countByValue = [this](const QStringList& items, const QString& variable,
                            const std::vector<int>* filter) {
      asked << items.join(',') + '@' + variable;
      filtered = filter ? *filter : std::vector<int>{};
      // Words 1000 and 2000, cases 4 and 10; the long value last by its number.
      return std::vector<PanelValueCounts>{{"30", 3, 2, 2000, 10}, {"1", 5, 3, 1000, 4}};
    };
    host_.resize(600, 700);
    host_.show();
    panel_ = new TChartPanel;
    panel_->Attach(&host_, kPanelMainHost);
  }
  void TearDown() override {
    delete panel_;
    chartPanelHooks() = {};
    programState().ChosenIndependentVariables.clear();
    OptionsFileName().clear();
  }
  QTemporaryDir dir_;
  QWidget host_;
  TChartPanel* panel_ = nullptr;
  QStringList asked;
  std::vector<int> filtered;
};

TEST_F(ChartPanelForm, DrawsTheItemsByEachChartsVariable) {
  EXPECT_EQ(panel_->parentWidget(), &host_);
  const TChartPanel::Area& top = panel_->areas[0];
  EXPECT_EQ(top.IndepList->currentText(), "GROUP");
  EXPECT_EQ(panel_->areas[1].IndepList->currentText(), "REGION");
  EXPECT_EQ(top.IndepList->itemText(0), "<none>");
  EXPECT_EQ(top.IndepList->itemText(3), " Select variables...");
  EXPECT_EQ(top.TheStat->currentText(), "Rate per 10,000 words");
  EXPECT_TRUE(top.isHBar->isChecked());

  // No items: nothing is counted and the charts stay hidden.
  panel_->SetChartItems(QString());
  EXPECT_FALSE(panel_->chartShown(0));
  EXPECT_TRUE(asked.isEmpty());

  const QChar us(31);
  panel_->SetChartItems(us + QString("WAR") + us + "ARMY");
  EXPECT_EQ(asked, (QStringList{"ARMY,WAR@GROUP", "ARMY,WAR@REGION"}));
  EXPECT_TRUE(panel_->chartShown(0));
  auto points = panel_->points(0);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], std::make_pair(QString("1"), 50.0));   // 5 / 1000 x 10000
  EXPECT_EQ(points[1], std::make_pair(QString("30"), 15.0));  // 3 / 2000 x 10000
  // Each bar its own colour: one stacked set per point.
  auto* bars = qobject_cast<QHorizontalStackedBarSeries*>(top.chart->series().value(0));
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->count(), 2);
  // The first value on top: the last place of the axis.
  EXPECT_EQ(bars->barSets()[0]->at(1), 50.0);
  EXPECT_EQ(bars->barSets()[0]->at(0), 0.0);
  EXPECT_EQ(bars->barSets()[1]->at(0), 15.0);
  auto* labels = qobject_cast<QBarCategoryAxis*>(top.chart->axes(Qt::Vertical).value(0));
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels->categories(), (QStringList{"30", "1"}));
  EXPECT_NE(bars->barSets()[0]->color(), bars->barSets()[1]->color());

  top.TheStat->setCurrentIndex(1);  // "Category Percent": 3 / 4, 2 / 10
  points = panel_->points(0);
  EXPECT_DOUBLE_EQ(points[0].second, 75);
  EXPECT_DOUBLE_EQ(points[1].second, 20);
  // A second change is not taken back by the first one stored.
  top.TheStat->setCurrentIndex(0);
  top.TheStat->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(panel_->points(0)[0].second, 75);
  top.isLineChart->click();
  EXPECT_NE(qobject_cast<QLineSeries*>(top.chart->series().value(0)), nullptr);
  // Both choices are kept for the variable in the project's options file.
  EXPECT_EQ(TIniFile(OptionsFileName()).ReadString("CHARTING", "GROUP", {}), "L,1,13");

  // "<none>" folds the chart to its toolbar.
  top.IndepList->setCurrentIndex(0);
  EXPECT_FALSE(panel_->chartShown(0));
  // Host 0 draws nothing.
  panel_->SetPanelNo(kPanelNoHost);
  asked.clear();
  panel_->ShowBarChart(1);
  EXPECT_TRUE(asked.isEmpty());
}

// The value labels shrink to fit a low chart and grow back when it is made higher.
TEST_F(ChartPanelForm, LabelsFitTheChart) {
  chartPanelHooks().countByValue = [](const QStringList&, const QString&, const std::vector<int>*) {
    std::vector<PanelValueCounts> values;
    for (int v = 1; v <= 24; ++v) values.push_back({QString::number(v), double(v), 1, 100, 1});
    return values;
  };
  host_.resize(600, 500);
  const QChar us(31);
  panel_->SetChartItems(us + QString("WAR"));
  QCoreApplication::processEvents();
  const TChartPanel::Area& top = panel_->areas[0];
  auto* labels = qobject_cast<QBarCategoryAxis*>(top.chart->axes(Qt::Vertical).value(0));
  ASSERT_NE(labels, nullptr);
  ASSERT_EQ(labels->count(), 24);
  const int low = labels->labelsFont().pointSize();
  EXPECT_LT(low, 8);
  EXPECT_GE(low, 4);
  host_.resize(600, 2400);
  QCoreApplication::processEvents();
  labels = qobject_cast<QBarCategoryAxis*>(top.chart->axes(Qt::Vertical).value(0));
  EXPECT_GT(labels->labelsFont().pointSize(), low);
}

TEST_F(ChartPanelForm, StoredLookIsRestoredWithItsStatistic) {
  {
    TIniFile ini(OptionsFileName());
    ini.WriteString("CHARTING", "GROUP", "L,2,7");
    ini.WriteString("CHARTING", "REGION", "V,bad");
  }
  const QChar us(31);
  panel_->SetChartItems(us + QString("WAR"));
  EXPECT_EQ(panel_->kind(0), u'L');
  EXPECT_EQ(panel_->palette(0), 7);
  EXPECT_EQ(panel_->areas[0].TheStat->currentIndex(), 2);
  EXPECT_DOUBLE_EQ(panel_->points(0)[0].second, 5);  // "Word Frequency"
  // A malformed value keeps the kind only.
  EXPECT_EQ(panel_->kind(1), u'V');
  EXPECT_EQ(panel_->palette(1), 13);
  EXPECT_EQ(panel_->areas[1].TheStat->currentIndex(), 3);
}

TEST_F(ChartPanelForm, ClickedValueIsRetrievedWithItsFullLabel) {
  // A value whose label is 31 characters long.
  const QString longValue = "A very long value label of 31 c";
  ASSERT_EQ(longValue.size(), 31);
  chartPanelHooks().countByValue = [&](const QStringList&, const QString&,
                                       const std::vector<int>*) {
    return std::vector<PanelValueCounts>{{longValue, 1, 1, 10, 1}};
  };
  QString items, criterion;
  chartPanelHooks().retrieve = [&](const QString& i, const QString& c) {
    items = i;
    criterion = c;
  };
  const QString chartItems = QChar(31) + QString("WAR");
  panel_->SetChartItems(chartItems);
  ASSERT_EQ(panel_->points(0).size(), 1u);
  EXPECT_EQ(panel_->points(0)[0].first, longValue.left(27) + "...");
  EXPECT_TRUE(panel_->longLabels().contains(longValue.left(27) + "...\t" + longValue));
  EXPECT_FALSE(panel_->Search2->isEnabled());
  panel_->ChartClickSeries(0, 0, false, QPoint());
  EXPECT_EQ(panel_->Search2->text(), "Keyword retrieval for " + longValue.left(27) + "......");
  ASSERT_TRUE(panel_->Search2->isEnabled());
  panel_->Search2->trigger();
  EXPECT_EQ(items, chartItems);
  EXPECT_EQ(criterion, "GROUP\t" + longValue);
  panel_->ChartClickBackground(0);
  EXPECT_FALSE(panel_->Search2->isEnabled());
  // Retrieval waits while the main word notebook shows the leftover words.
  chartPanelHooks().retrievalAllowed = [] { return false; };
  panel_->ChartClickSeries(0, 0, false, QPoint());
  EXPECT_FALSE(panel_->Search2->isEnabled());
}

TEST_F(ChartPanelForm, MenuActsOnTheChartItWasOpenedFrom) {
  const QChar us(31);
  panel_->SetChartItems(us + QString("WAR"));
  panel_->areas[1].ChartM->click();
  EXPECT_EQ(panel_->menuChart(), 1);
  panel_->Chartmenu->hide();
  panel_->AsTexttable->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(),
            "REGION\tRate per 10,000 words\r\n1\t50\r\n30\t15\r\n");
  // Commands whose service is missing are disabled.
  Q_EMIT panel_->Chartmenu->aboutToShow();
  EXPECT_FALSE(panel_->SavetoDisk->isEnabled());
  EXPECT_FALSE(panel_->Palette->isEnabled());

  QWidget* saved = nullptr;
  chartPanelHooks().saveChart = [&](QWidget* chart) { saved = chart; };
  // The program's palette dialog, answered by choosing its fourth palette and one colour.
  TColorPaletteDlg dialog;
  int context = -1;
  chartPanelHooks().choosePalette = [&](int c, ChartPaletteTarget* chart) {
    context = c;
    dialog.SetPalette(chart, c);
  };
  dialog.showModal = [&](QDialog&) {
    EXPECT_TRUE(dialog.isColorEach->isVisibleTo(&dialog));
    dialog.ColorPalette->setCurrentIndex(3);
    dialog.ApplyChoice();
    dialog.isColorEach->click();
    return int(QDialog::Accepted);
  };
  Q_EMIT panel_->Chartmenu->aboutToShow();
  EXPECT_TRUE(panel_->Palette->isEnabled());
  panel_->SavetoDisk->trigger();
  EXPECT_EQ(saved, panel_->areas[1].view);
  panel_->Palette->trigger();
  EXPECT_EQ(context, 5);
  EXPECT_EQ(panel_->palette(1), 4);
  EXPECT_FALSE(panel_->colorEach(1));
  EXPECT_TRUE(panel_->colorEach(0));
  EXPECT_FALSE(TIniFile(programFolders().ProgramIniFile).ReadBool("PANEL", "Color Each 2", true));
  // One colour for the whole series now, the palette's first.
  auto* bars = qobject_cast<QHorizontalBarSeries*>(panel_->areas[1].chart->series().value(0));
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->count(), 1);
  EXPECT_EQ(bars->barSets()[0]->color(), ChartPaletteColor(4, 0));
  EXPECT_EQ(TIniFile(OptionsFileName()).ReadString("CHARTING", "REGION", {}), "H,3,4");
  panel_->SetColorEach(1, true);

  const test::ChartEditorSeen seen = test::OpenChartEditor([&] { panel_->EditChart->trigger(); });
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.caption, "Edit descriptive chart");
  EXPECT_EQ(seen.chart, panel_->areas[1].chart);
}

TEST_F(ChartPanelForm, CrosstabFilterReachesTheCountsAndTheRetrieval) {
  QString criterion;
  chartPanelHooks().retrieve = [&](const QString&, const QString& c) { criterion = c; };
  panel_->Attach(&host_, kPanelCrossHost);
  panel_->SetCrosstabFilter("SEX", {9, 2, 5}, {"Male", "Other"});
  panel_->SetChartItems(QChar(31) + QString("WAR"));
  EXPECT_EQ(filtered, (std::vector<int>{2, 5, 9}));
  // A point is retrieved within the chosen values of the crossed variable.
  panel_->ChartClickSeries(0, 1, false, QPoint());
  panel_->Search2->trigger();
  EXPECT_EQ(criterion, "GROUP\t30\tSEX\tMale;Other");
  // Moving to the main window's page drops the filter.
  panel_->Attach(&host_, kPanelMainHost);
  filtered = {1};
  panel_->SetChartItems(QChar(31) + QString("WAR"));
  EXPECT_TRUE(filtered.empty());
  panel_->ChartClickSeries(0, 1, false, QPoint());
  panel_->Search2->trigger();
  EXPECT_EQ(criterion, "GROUP\t30");
}

// Dates are charted by the period chosen once for each host's chart; a temporary panel
// (a crosstab on phrases or topics) makes the windows' own places ask again, and gives the
// frequency chart window back to the first panel when it ends.
TEST_F(ChartPanelForm, DatePeriodsAndTheTemporaryPanel) {
  const QString format = DM().ShortDateFormat;
  DM().ShortDateFormat = "MM/dd/yyyy";
  ChartPanelHooks& h = chartPanelHooks();
  h.dateKind = [](const QString&) { return 1; };
  // Years for the top chart, days for the middle one.
  int asked = 0;
  h.chooseDateGrouping = [&asked] { return int(asked++ == 0 ? kYears : kDays); };
  h.countByValue = [](const QStringList&, const QString&, const std::vector<int>*) {
    return std::vector<PanelValueCounts>{
        {"12/31/2021", 4, 2, 100, 3}, {"05/17/2020", 1, 1, 50, 2}, {"01/02/2021", 2, 1, 30, 1}};
  };
  // Declared first, freed last: the frequency chart window goes before its panel.
  QWidget phrasePage, crossPanel;
  TBarChartDlg window;
  h.frequencyChart = [&window] { return &window; };
  // 15 phrases: few enough for bars, enough to keep the kind asked for.
  QStringList phrases;
  for (int i = 0; i < 15; ++i) phrases << QString("P %1\t%2\t1\t10%\t2\t1.0").arg(i).arg(20 - i);
  h.frequencyRows = [&phrases](int) { return FrequencyChartRows{phrases, 6}; };
  for (QWidget* w : {&phrasePage, &crossPanel}) {
    w->resize(600, 700);
    w->show();
  }
  TChartPanel* first = ChartPanel(&phrasePage);
  ASSERT_NE(first, nullptr);
  first->Attach(&phrasePage, kPanelMainHost);
  first->areas[0].TheStat->setCurrentIndex(2);  // "Word Frequency"
  first->SetChartItems(QChar(31) + QString("WAR"));
  EXPECT_EQ(asked, 2);
  // The two days of 2021 are one bar; the years in time order.
  EXPECT_EQ(first->points(0), (std::vector<std::pair<QString, double>>{{"2020", 1}, {"2021", 6}}));
  first->areas[0].TheStat->setCurrentIndex(3);  // 6 / 130 x 10000
  EXPECT_DOUBLE_EQ(first->points(0)[1].second, 6.0 / 130 * 10000);
  EXPECT_EQ(asked, 2);
  // Days in time order, not as the values came.
  QStringList days;
  for (const auto& [label, value] : first->points(1)) days << label;
  EXPECT_EQ(days, (QStringList{"05/17/2020", "01/02/2021", "12/31/2021"}));
  // The other places of the top chart take the choice too.
  for (int host = kPanelMainHost; host <= 5; ++host)
    EXPECT_EQ(first->dateGrouping(host, 0), kYears) << host;
  EXPECT_EQ(first->dateGrouping(kPanelMainHost, 1), kDays);

  first->Attach(&phrasePage, kPanelPhraseHost);
  window.PressKind(kPieChart);
  window.ShowChartFromWithin();
  const int kind = window.Kind();
  ASSERT_EQ(window.parentWidget(), first->BottomPanel);
  {
    TemporaryChartPanel temporary(&crossPanel);
    TChartPanel* second = TemporaryChartPanel::Current();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->parentWidget(), &crossPanel);
    EXPECT_EQ(second->PanelNo(), kPanelCrossHost);
    EXPECT_EQ(first->parentWidget(), &phrasePage);
    EXPECT_EQ(window.parentWidget(), second->BottomPanel);
    for (int host = kPanelMainHost; host <= kPanelCrossHost; ++host)
      for (int chart = 0; chart < 2; ++chart) EXPECT_EQ(first->dateGrouping(host, chart), -1);
    EXPECT_EQ(first->dateGrouping(5, 0), kYears);
    window.PressKind(kHorizontalBars);
    window.ShowChartFromWithin();
    ASSERT_NE(window.Kind(), kind);
  }
  EXPECT_EQ(TemporaryChartPanel::Current(), nullptr);
  EXPECT_TRUE(crossPanel.findChildren<TChartPanel*>().isEmpty());
  EXPECT_EQ(first->parentWidget(), &phrasePage);
  EXPECT_EQ(first->PanelNo(), kPanelPhraseHost);
  EXPECT_EQ(window.parentWidget(), first->BottomPanel);
  EXPECT_EQ(window.Kind(), kind);
  EXPECT_EQ(window.Data().points.size(), 15u);
  // Docking again keeps a choice of rows when asked to, else shows the host's top rows
  // (the clock moves on so that no phrase drawing counts as a repeat).
  // Far past the real clock's last reading: one near it would make a drawing a repeat.
  const std::function<qint64()> clock = ProgressThrottle::Clock();
  qint64 now = clock() + 3600 * 1000;
  ProgressThrottle::Clock() = [&now] { return now += 1000; };
  window.GetDataAndChart(kSourcePhrases, phrases, phrases.mid(3, 2), 6);
  first->Attach(&phrasePage, kPanelPhraseHost, false);
  EXPECT_EQ(window.ChartedRows().chosen, phrases.mid(3, 2));
  EXPECT_TRUE(window.isVisible());
  first->Attach(&phrasePage, kPanelPhraseHost);
  EXPECT_EQ(window.ChartedRows().chosen, phrases);
  ProgressThrottle::Clock() = clock;
  window.Detach();
  delete first;
  DM().ShortDateFormat = format;
}

TEST_F(ChartPanelForm, PhraseHostCountsThePhraseRecords) {
  chartPanelHooks().phraseRecords = [](const QStringList& phrases) {
    EXPECT_EQ(phrases, (QStringList{"BIG APPLE", "NEW YORK"}));
    return std::vector<std::vector<int>>{{5, 3, 3}, {9, 5}};
  };
  chartPanelHooks().valueRecords = [](const QString& variable) {
    EXPECT_TRUE(variable == "GROUP" || variable == "REGION");
    return std::vector<PanelValueRecords>{{"2", 500, 2, {9}}, {"1", 1000, 4, {3, 5, 7}}};
  };
  panel_->Attach(&host_, kPanelPhraseHost);
  panel_->areas[0].TheStat->setCurrentIndex(1);  // "Category Percent"
  const QChar us(31);
  panel_->SetChartItems(us + QString("NEW YORK") + us + "BIG APPLE");
  EXPECT_TRUE(asked.isEmpty());  // phrases are not the engine's items
  // Each phrase counts its cases apart: the value's 4 cases times 2 phrases.
  auto points = panel_->points(0);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], std::make_pair(QString("1"), 37.5));  // 3 / 8
  EXPECT_EQ(points[1], std::make_pair(QString("2"), 25.0));  // 1 / 4
  panel_->areas[0].TheStat->setCurrentIndex(2);              // "Word Frequency"
  points = panel_->points(0);
  EXPECT_EQ(points[0].second, 4);
  EXPECT_EQ(points[1].second, 1);

  // A clicked value is retrieved through the phrase window's own retrieval.
  QStringList retrieved;
  QString criterion;
  chartPanelHooks().retrievePhrases = [&](const QStringList& p, const QString& c) {
    retrieved = p;
    criterion = c;
  };
  panel_->ChartClickSeries(0, 1, false, QPoint());
  ASSERT_TRUE(panel_->Search2->isEnabled());
  panel_->Search2->trigger();
  EXPECT_EQ(retrieved, (QStringList{"BIG APPLE", "NEW YORK"}));
  EXPECT_EQ(criterion, "GROUP\t2");
}

TEST_F(ChartPanelForm, StopKeepsThePointsDrawnSoFar) {
  test::ScopedInteraction script;
  script->stopAfterEvents = 2;
  qint64 now = 0;
  std::function<qint64()> clock = ProgressThrottle::Clock();
  ProgressThrottle::Clock() = [&now] { return now += 1000; };
  panel_->SetChartItems(QChar(31) + QString("WAR"));
  ProgressThrottle::Clock() = clock;
  // The first point is drawn, Stop comes while the second is asked for.
  EXPECT_EQ(panel_->points(0).size(), 1u);
  ASSERT_FALSE(script->progress.empty());
  EXPECT_EQ(script->progress.front().first, "Retrieving frequency");
  EXPECT_EQ(script->progress.back().first, QString());  // closed at the end
  EXPECT_FALSE(StopRequested());
}

TEST_F(ChartPanelForm, FrequencyChartIsDockedBelowAndFedByTheHost) {
  TBarChartDlg window;
  QStringList words, phrases;
  for (int i = 0; i < 20; ++i) words << QString("W%1\t%2\t1\t1\t1\t1\t1").arg(i).arg(100 - i);
  for (int i = 0; i < 3; ++i) phrases << QString("P %1\t%2\t1\t10%\t2\t1.0").arg(i).arg(9 - i);
  ChartPanelHooks& h = chartPanelHooks();
  h.frequencyChart = [&window] { return &window; };
  h.frequencyRows = [&](int source) {
    return FrequencyChartRows{source == 2 ? phrases : words, 7};
  };
  panel_->Attach(&host_, kPanelMainHost);
  EXPECT_TRUE(window.Docked());
  EXPECT_EQ(window.parentWidget(), panel_->BottomPanel);
  EXPECT_FALSE(window.SpeedButton1->isVisibleTo(&window));
  // 20 top words: a word cloud of them.
  EXPECT_EQ(window.Kind(), kWordCloudChart);
  EXPECT_EQ(window.Data().points.size(), 20u);

  // The phrase window's page: its three phrases as bars (under 15 rows).
  panel_->Attach(&host_, kPanelPhraseHost);
  EXPECT_EQ(window.Kind(), kVerticalBars);
  EXPECT_EQ(window.Data().title, "Distribution of phrases (Frequency)");
  ASSERT_EQ(window.Data().points.size(), 3u);
  EXPECT_EQ(window.Data().points[0].label, "P 0");

  // The crosstab's items, largest first, within its filter.
  std::vector<int> seenFilter;
  h.crossItemFrequencies = [&](const std::vector<int>* filter) {
    seenFilter = filter ? *filter : std::vector<int>{};
    return std::vector<std::pair<QString, double>>{{"A", 1.2}, {"B", 6}, {"C", 3.5}};
  };
  panel_->Attach(&host_, kPanelCrossHost);
  panel_->SetCrosstabFilter("SEX", {4, 2});
  panel_->ShowCrossWordFrequencies();
  EXPECT_EQ(seenFilter, (std::vector<int>{2, 4}));
  ASSERT_EQ(window.Data().points.size(), 3u);
  EXPECT_EQ(window.Data().points[0].label, "B");
  EXPECT_EQ(window.Data().points[1].value, 4);  // 3.5 rounds to 4
  EXPECT_EQ(window.Data().points[2].label, "A");

  // Taken out on its own it gets its border and tools back.
  window.Detach();
  EXPECT_FALSE(window.Docked());
  EXPECT_TRUE(window.isWindow());
  EXPECT_TRUE(window.SpeedButton1->isVisibleTo(&window));
  h.frequencyChart = nullptr;
}

}  // namespace
}  // namespace vx
