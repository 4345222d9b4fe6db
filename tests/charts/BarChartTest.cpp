// The frequency chart: points from rows, kinds, axis scale, and the window offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QListWidget>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QToolButton>
#include <QValueAxis>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "charts/BarChartFrm.h"
#include "charts/ChartOptFrm.h"
#include "charts/PaletteFrm.h"
#include "charts/Palettes.h"
#include "charts/twWordCloudFrm.h"
#include "services/MessageFrm.h"
#include "services/Settings.h"

namespace vx {
namespace {

// Word-grid rows: item, frequency, % shown, % processed, % total, cases, % cases.
QStringList wordRows(int n) {
  QStringList rows;
  for (int i = 0; i < n; ++i)
    rows << QString("w%1\t%2\t%3%\t1.0%\t0.5%\t%4\t%5%")
                .arg(i)
                .arg(100 - i)
                .arg(10 - i * 0.1)
                .arg(20 + i)
                .arg(i * 0.5);
  return rows;
}

TEST(BarChartData, FieldsOfTheStatisticLists) {
  EXPECT_EQ(StatisticField(kSourceWords, 0), 2);
  EXPECT_EQ(StatisticField(kSourceWords, 4), 6);   // "No of Cases"
  EXPECT_EQ(StatisticField(kSourceWords, 6), 10);  // "Deviation"
  EXPECT_EQ(StatisticField(kSourceWords, 7), 11);  // "Z value"
  EXPECT_EQ(StatisticField(kSourcePhrases, 2), 4);
  EXPECT_EQ(StatisticField(kSourcePairs, 0), 3);
  EXPECT_EQ(WordStatisticNames(true).size(), 8);
}

TEST(BarChartData, FewerThan15RowsShowVerticalBars) {
  EXPECT_EQ(BuildBarChart(kSourceWords, wordRows(14), 2, "Frequency", kPieChart, NAN).kind,
            kVerticalBars);
  EXPECT_EQ(BuildBarChart(kSourceWords, wordRows(15), 2, "Frequency", kPieChart, NAN).kind,
            kPieChart);
}

TEST(BarChartData, TitlesLabelsAndPercentByTheSource) {
  const BarChartData words = BuildBarChart(kSourceWords, wordRows(3), 3, "% Showed", 1, NAN);
  EXPECT_EQ(words.title, "Distribution of keywords (% Showed)");
  EXPECT_EQ(words.leftTitle, "% Showed");
  EXPECT_EQ(words.bottomTitle, "Items");
  EXPECT_DOUBLE_EQ(words.points[1].value, 9.9);  // "9.9%" read without its sign
  EXPECT_TRUE(words.percent);
  const BarChartData phrases =
      BuildBarChart(kSourcePhrases, {"to be\t4\t2"}, 2, "Frequency", 1, NAN);
  EXPECT_EQ(phrases.title, "Distribution of phrases (Frequency)");
  EXPECT_FALSE(phrases.percent);
  const BarChartData pairs = BuildBarChart(kSourcePairs, {"love\tmoney\t7"}, 3, "", 1, NAN);
  EXPECT_TRUE(pairs.title.isEmpty());
  EXPECT_EQ(pairs.points[0].label, "love * money");
  EXPECT_DOUBLE_EQ(pairs.points[0].value, 7);
  EXPECT_EQ(FormatAxisValue(12.5, true), QLocale::system().toString(12.5, 'f', 1) + "%");
}

TEST(BarChartData, OthersIsTheRestOfTheFrequencyStatistics) {
  const QStringList all = wordRows(5);
  const QStringList chosen = all.mid(0, 2);
  EXPECT_DOUBLE_EQ(OthersValue(all, chosen, 2), 98 + 97 + 96);
  const BarChartData d = BuildBarChart(kSourceWords, chosen, 2, "Frequency", 1, 291);
  EXPECT_EQ(d.points.back().label, "Others");
  EXPECT_DOUBLE_EQ(d.largest, 291);
  EXPECT_TRUE(OthersAllowed("Frequency"));
  for (const char* name : {"No of Cases", "% of Cases", "Deviation", "Z value"})
    EXPECT_FALSE(OthersAllowed(name)) << name;
}

TEST(BarChartData, ValueAxisScaleTable) {
  const struct {
    double largest, increment, maximum;
  } cases[] = {{1.5, 0.2, 1.65}, {3, 0.5, 3.3}, {8, 1, 8.8}, {50, 6, 55}, {100, 11, 110}};
  for (const auto& c : cases) {
    const AxisScale s = ValueAxisScale(c.largest);
    EXPECT_DOUBLE_EQ(s.increment, c.increment) << c.largest;
    EXPECT_NEAR(s.maximum, c.maximum, 1e-9) << c.largest;
  }
}

TEST(BarChartData, CloudWordsAreRoundedWeights) {
  const auto words = CloudWordsFromPoints({{"a", 2.5}, {"b", 0.4}, {"c", 3.5}, {"", 9}});
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0], (std::pair<QString, int>{"a", 2}));  // halves to even
  EXPECT_EQ(words[1], (std::pair<QString, int>{"c", 4}));
}

// Label heights of a font: 1.6 pixels a point.
double heightAt(int size) { return 1.6 * size; }

TEST(BarChartData, LabelFittingTable) {
  // Room of a label: axis / (count + 1) - 8.
  EXPECT_DOUBLE_EQ(CategoryLabelRoom(600, 11), 42);
  EXPECT_DOUBLE_EQ(LabelExtent(30, 10, 0), 30);
  EXPECT_DOUBLE_EQ(LabelExtent(30, 10, 90), 10);
  EXPECT_NEAR(LabelExtent(30, 10, 45), 40 / std::sqrt(2.0), 1e-9);
  // Eleven labels of height 10 on 600 pixels: 42 pixels each.
  const struct {
    int mode;
    std::vector<double> widths;
    int expected;
  } modes[] = {
      {0, std::vector<double>(11, 42), 0},                    // all fit
      {0, {20, 20, 20, 20, 20, 45, 20, 20, 20, 20, 20}, 45},  // 45 cut; 38.9 at 45 degrees
      {1, {20, 20, 20, 20, 20, 45, 20, 20, 20, 20, 20}, 45},  // alternate rows are horizontal
      {0, {20, 20, 20, 20, 20, 50, 20, 20, 20, 20, 20}, 90},  // 42.4 at 45 degrees
      {45, std::vector<double>(11, 200), 45},                 // a chosen angle stays
      {90, std::vector<double>(11, 10), 90},
      {0, {}, 0},
  };
  for (const auto& c : modes)
    EXPECT_EQ(FittedBottomLabelMode(c.mode, c.widths, 10, 600), c.expected)
        << c.mode << " " << c.widths.size();

  const struct {
    double axis;
    int count, bottom, left;
  } sizes[] = {
      // bottom: 1.6 s x count x 1.2 <= axis; left: 1.6 s <= axis / (count + 1) - 8
      {600, 10, 8, 8},   // 153.6 of 600; room 46.5
      {600, 50, 6, 4},   // 7 needs 672 x 1.2; room 3.8 takes none
      {600, 100, 4, 4},  // none fits: the smallest
      {300, 15, 8, 6},   // room 10.75: 6 is 9.6, 7 is 11.2
      {250, 15, 8, 4},   // room 7.6: 5 is 8
      {600, 0, 8, 8},
  };
  for (const auto& c : sizes) {
    EXPECT_EQ(FitBottomLabelSize(c.axis, c.count, heightAt), c.bottom) << c.axis << " " << c.count;
    EXPECT_EQ(FitLeftLabelSize(c.axis, c.count, heightAt), c.left) << c.axis << " " << c.count;
  }
}

TEST(BarChartWindow, EachKindOnceAndACloud) {
  test::ScopedInteraction script;
  TBarChartDlg window;
  window.show();
  const QStringList all = wordRows(20);
  window.GetDataAndChart(kSourceWords, all, all.mid(0, 16), 7);
  EXPECT_EQ(window.Kind(), kWordCloudChart);
  EXPECT_TRUE(window.isWordCloud2->isChecked());
  EXPECT_EQ(window.twWordCloud1->cloud().WordCount(), 16);
  EXPECT_GT(window.twWordCloud1->cloud().CountVisibleWords(), 0);
  EXPECT_TRUE(window.TheLeftAxis2->isVisibleTo(&window));

  QChart* chart = static_cast<QChartView*>(window.BarChart)->chart();
  window.isVbar->click();
  EXPECT_EQ(window.Kind(), kVerticalBars);
  ASSERT_EQ(chart->series().size(), 1);
  EXPECT_NE(qobject_cast<QStackedBarSeries*>(chart->series()[0]), nullptr);  // a colour each
  EXPECT_EQ(chart->title(), "Distribution of keywords (Frequency)");
  auto* left = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
  ASSERT_NE(left, nullptr);
  EXPECT_DOUBLE_EQ(left->max(), 110);  // largest 100

  window.isHBar->click();
  EXPECT_NE(qobject_cast<QHorizontalStackedBarSeries*>(chart->series()[0]), nullptr);
  EXPECT_NE(qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0)), nullptr);
  window.isVbar->click();  // back: the value axis is vertical again
  EXPECT_NE(qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0)), nullptr);

  window.isPie->click();
  auto* pie = qobject_cast<QPieSeries*>(chart->series().value(0));
  ASSERT_NE(pie, nullptr);
  EXPECT_EQ(pie->count(), 16);
  EXPECT_DOUBLE_EQ(pie->holeSize(), 0);
  window.TheLeftAxis2->setCurrentIndex(1);  // "No of Cases": field 6
  window.ShowChartFromWithin();
  EXPECT_DOUBLE_EQ(window.Data().points[0].value, 20);
  window.isDonut->click();
  EXPECT_GT(qobject_cast<QPieSeries*>(chart->series().value(0))->holeSize(), 0);

  // "View Others" is offered for frequencies only.
  window.TheLeftAxis2->setCurrentIndex(0);
  window.isOthers->setChecked(true);
  EXPECT_EQ(window.Data().points.back().label, "Others");
  EXPECT_DOUBLE_EQ(window.Data().points.back().value, 84 + 83 + 82 + 81);
  EXPECT_FALSE(window.Picture().isNull());

  // Without an open project the report button is hidden, and a page is refused.
  EXPECT_FALSE(window.Keep1->isVisibleTo(&window));
  window.Keep1->click();
  EXPECT_EQ(script->texts("error").size(), 1);
}

// The colour drawn at the middle of bar `i`.
QColor barColour(QChartView* view, QAbstractSeries* series, int i, double value) {
  QChart* chart = view->chart();
  const bool horizontal = qobject_cast<QHorizontalStackedBarSeries*>(series) ||
                          qobject_cast<QHorizontalBarSeries*>(series);
  const QPointF at =
      chart->mapToPosition(horizontal ? QPointF(value / 2, i) : QPointF(i, value / 2), series);
  return view->grab().toImage().pixelColor(view->mapFromScene(chart->mapToScene(at)));
}

// "Color each" of the palette dialog: every bar in its own palette colour, or all in one.
TEST(BarChartWindow, ColorEachBarFromThePalette) {
  test::ScopedInteraction script;
  TColorPaletteDlg palette;
  TBarChartDlg window;
  window.resize(800, 500);
  window.show();
  const QStringList rows = wordRows(5);
  window.GetDataAndChart(kSourceWords, rows, rows, 7);
  ASSERT_EQ(window.Kind(), kVerticalBars);
  auto* view = static_cast<QChartView*>(window.BarChart);
  QCoreApplication::processEvents();
  const int index = window.PaletteIndex();
  const auto drawn = [&] {
    QList<QColor> colours;
    QAbstractSeries* series = view->chart()->series().value(0);
    for (int i = 0; i < 5; ++i) colours << barColour(view, series, i, 100 - i);
    return colours;
  };
  QList<QColor> colours = drawn();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(colours[i], ChartPaletteColor(index, i)) << i;
  EXPECT_EQ(QSet<QRgb>({colours[0].rgb(), colours[1].rgb(), colours[2].rgb(), colours[3].rgb(),
                        colours[4].rgb()})
                .size(),
            5);

  // The box is offered for bars and switches the colouring off.
  bool offered = false;
  palette.showModal = [&](QDialog& d) {
    auto& dialog = static_cast<TColorPaletteDlg&>(d);
    offered = dialog.isColorEach->isVisibleTo(&dialog);
    EXPECT_TRUE(dialog.isColorEach->isChecked());
    dialog.isColorEach->click();
    return 1;
  };
  window.PaletteBtn->click();
  EXPECT_TRUE(offered);
  QCoreApplication::processEvents();
  ASSERT_NE(qobject_cast<QBarSeries*>(view->chart()->series().value(0)), nullptr);
  colours = drawn();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(colours[i], ChartPaletteColor(index, 0)) << i;

  // Horizontal bars colour each again once it is back on; the first point is on top.
  palette.showModal = [](QDialog& d) {
    static_cast<TColorPaletteDlg&>(d).isColorEach->click();
    return 1;
  };
  window.PaletteBtn->click();
  window.GetDataAndChart(kSourceWords, wordRows(15), wordRows(15), 7);
  window.isHBar->click();
  QCoreApplication::processEvents();
  auto* series = qobject_cast<QHorizontalStackedBarSeries*>(view->chart()->series().value(0));
  ASSERT_NE(series, nullptr);
  auto* labels = qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Vertical).value(0));
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels->categories().last(), "w0");  // the top place
  for (int i : {0, 3, 14})
    EXPECT_EQ(barColour(view, series, 14 - i, 100 - i), ChartPaletteColor(index, i)) << i;
  // A click selects the bar of its point.
  window.ChartClickSeries(3, false, QPoint());
  EXPECT_EQ(window.CurrentItem(), "w3");
  EXPECT_TRUE(series->barSets()[3]->isBarSelected(11));
  Q_EMIT series->barSets()[5]->clicked(9);  // the place of point 5
  EXPECT_EQ(window.CurrentItem(), "w5");

  // The stored choice is read when the window is made.
  WriteIniBool("Bar Chart", "Color Each", false);
  TBarChartDlg plain;
  WriteIniBool("Bar Chart", "Color Each", true);
  plain.show();
  plain.GetDataAndChart(kSourceWords, rows, rows, 7);
  EXPECT_NE(qobject_cast<QBarSeries*>(
                static_cast<QChartView*>(plain.BarChart)->chart()->series().value(0)),
            nullptr);
}

// The category labels shown whole on the axis, and their font size.
int wholeLabels(QChartView* view, const QStringList& labels) {
  // The items of the axes drawn before go first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  int whole = 0;
  for (QGraphicsItem* item : view->scene()->items())
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
      whole += text->isVisible() && labels.contains(text->toPlainText());
  return whole;
}

// Long words with their frequencies.
QStringList longRows(int n) {
  QStringList rows;
  for (int i = 0; i < n; ++i)
    rows << QString("quantitative%1\t%2").arg(i, 2, 10, QChar('0')).arg(50 - i);
  return rows;
}

// Labels fitted to the axis: cut bottom labels turn, left labels shrink with the window.
TEST(BarChartWindow, LabelsFitTheAxis) {
  test::ScopedInteraction script;
  TBarChartDlg window;
  window.resize(730, 450);
  window.show();
  window.popupMenu = [](QMenu*, const QPoint&) {};
  auto* view = static_cast<QChartView*>(window.BarChart);
  const auto axis = [&](Qt::Orientation o) {
    return qobject_cast<QBarCategoryAxis*>(view->chart()->axes(o).value(0));
  };
  // Short words stay horizontal at 8 points.
  const QStringList words = wordRows(14);
  window.GetDataAndChart(kSourceWords, words, words, 7);
  ASSERT_NE(axis(Qt::Horizontal), nullptr);
  EXPECT_EQ(window.LabelMode(), 0);
  EXPECT_EQ(axis(Qt::Horizontal)->labelsAngle(), 0);
  EXPECT_EQ(axis(Qt::Horizontal)->labelsFont().pointSize(), 8);
  EXPECT_EQ(wholeLabels(view, axis(Qt::Horizontal)->categories()), 14);

  // Long ones would be cut: they turn upright and show whole.
  const QStringList phrases = longRows(14);
  window.GetDataAndChart(kSourceWords, phrases, phrases, 7);
  const QStringList labels = axis(Qt::Horizontal)->categories();
  EXPECT_EQ(window.LabelMode(), 90);
  EXPECT_EQ(axis(Qt::Horizontal)->labelsAngle(), -90);
  EXPECT_TRUE(window.AdvPopupMenu1->actions()[3]->isChecked());
  EXPECT_EQ(wholeLabels(view, labels), 14);
  // A chosen horizontal mode stays until the next drawing.
  window.AdvPopupMenu1->actions()[0]->trigger();
  EXPECT_EQ(axis(Qt::Horizontal)->labelsAngle(), 0);

  // Horizontal bars: the left labels shrink when the window is made lower, once the
  // mouse is up.
  const QStringList many = wordRows(16);
  window.resize(730, 1000);
  window.GetDataAndChart(kSourceWords, many, many, 7);
  window.isHBar->click();
  QCoreApplication::processEvents();
  window.Timer1Timer();
  ASSERT_NE(axis(Qt::Vertical), nullptr);
  EXPECT_EQ(axis(Qt::Vertical)->labelsFont().pointSize(), 8);
  EXPECT_EQ(wholeLabels(view, axis(Qt::Vertical)->categories()), 16);
  window.resize(730, 520);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.LabelFitPending());
  EXPECT_TRUE(window.Timer1->isActive());
  window.Timer1Timer();
  EXPECT_FALSE(window.LabelFitPending());
  EXPECT_LT(axis(Qt::Vertical)->labelsFont().pointSize(), 8);
  EXPECT_GE(axis(Qt::Vertical)->labelsFont().pointSize(), 4);
  EXPECT_EQ(wholeLabels(view, axis(Qt::Vertical)->categories()), 16);
}

// Activation: white window and chart area, the tool bar in the page colour, the stored
// chart options; docked, the window takes the page colour.
TEST(BarChartWindow, ActivationTakesThePageColours) {
  test::ScopedInteraction script;
  const QColor page(0xDE, 0xE8, 0xF4);
  MainPageColor() = page;
  WriteIniBool("BARCHART", "Marks", true);
  WriteIniInteger("BARCHART", "BarWidth", 40);
  TBarChartDlg window;
  window.show();
  window.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &window);
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(window.Panel2->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(window.Panel1->palette().color(QPalette::Window), page);
  EXPECT_TRUE(window.Panel1->autoFillBackground());
  const QStringList rows = wordRows(3);
  window.GetDataAndChart(kSourceWords, rows, rows, 7);
  auto* bars = qobject_cast<QAbstractBarSeries*>(
      static_cast<QChartView*>(window.BarChart)->chart()->series().value(0));
  ASSERT_NE(bars, nullptr);
  EXPECT_TRUE(bars->isLabelsVisible());  // values above the bars
  EXPECT_DOUBLE_EQ(bars->barWidth(), 0.4);
  WriteIniBool("BARCHART", "Marks", false);
  WriteIniInteger("BARCHART", "BarWidth", 70);
  QWidget panel;
  window.Attach(&panel);
  EXPECT_EQ(window.palette().color(QPalette::Window), page);
  window.Detach();
  MainPageColor() = QColor();
}

// Clicks on bars, slices and cloud words, the item menu and its jumps, the copies and the
// full screen.
TEST(BarChartWindow, ClickedItemsOpenTheirMenu) {
  test::ScopedInteraction script;
  BarChartHooks& h = barChartHooks();
  const BarChartHooks kept = h;
  QStringList jumps;
  bool allowed = true;
  h.keywordInContext = [&](const QString& item) { jumps << "kwic " + item; };
  h.keywordRetrieval = [&](const QString& item, int source) {
    jumps << QString("retrieve %1 %2").arg(item).arg(source);
  };
  h.retrievalAllowed = [&] { return allowed; };
  WriteIniInteger("Bar Chart", "Palette", 5);
  TBarChartDlg window;
  WriteIniInteger("Bar Chart", "Palette", 2);
  EXPECT_EQ(window.PaletteIndex(), 5);
  window.show();
  std::vector<std::pair<QMenu*, QPoint>> opened;
  window.popupMenu = [&](QMenu* menu, const QPoint& at) { opened.emplace_back(menu, at); };
  const QStringList all = wordRows(16);
  window.GetDataAndChart(kSourceWords, all, all.mid(0, 3), 7);
  QChart* chart = static_cast<QChartView*>(window.BarChart)->chart();
  auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series().value(0));
  ASSERT_NE(bars, nullptr);
  QBarSet* set = bars->barSets().value(0);

  // A first left click selects, the second opens the menu up and left of the click.
  window.ChartClickSeries(1, false, QPoint(100, 100));
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(set->isBarSelected(1));
  EXPECT_EQ(window.CurrentItem(), "w1");
  window.ChartClickSeries(1, false, QPoint(100, 100));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, window.PopupMenu3);
  EXPECT_EQ(opened[0].second, QPoint(85, 85));
  EXPECT_EQ(window.KeywordRetrieval1->text(), "Keyword retrieval for W1");
  EXPECT_TRUE(window.KeywordRetrieval1->isEnabled());
  EXPECT_FALSE(window.Explode1->isVisible());
  window.Keywordincontext1->trigger();
  window.KeywordRetrieval1->trigger();
  EXPECT_EQ(jumps, (QStringList{"kwic w1", "retrieve w1 1"}));
  // Bottom labels at 45 degrees from the orientation menu.
  window.isVertical->click();
  ASSERT_EQ(opened.back().first, window.AdvPopupMenu1);
  window.AdvPopupMenu1->actions()[2]->trigger();
  EXPECT_EQ(window.LabelMode(), 45);
  auto* labels = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels->labelsAngle(), -45);
  opened.pop_back();
  // A right click opens it at once; words cannot be retrieved off the first frequency tab.
  allowed = false;
  window.ChartClickSeries(2, true, QPoint(100, 100));
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_FALSE(set->isBarSelected(1));
  EXPECT_TRUE(set->isBarSelected(2));
  EXPECT_FALSE(window.KeywordRetrieval1->isEnabled());
  EXPECT_TRUE(window.Keywordincontext1->isEnabled());

  // Slices: black while selected, their colour back afterwards; "Explode" toggles.
  window.GetDataAndChart(kSourceWords, all, all, 7);
  window.isPie->click();
  auto* pie = qobject_cast<QPieSeries*>(chart->series().value(0));
  ASSERT_NE(pie, nullptr);
  const QColor colour = pie->slices()[0]->brush().color();
  window.ChartClickSeries(0, false, QPoint());
  EXPECT_EQ(pie->slices()[0]->brush().color(), QColor(Qt::black));
  EXPECT_EQ(window.Explode1->text(), "Explode W0");
  window.ChartClickSeries(0, true, QPoint());
  EXPECT_TRUE(window.Explode1->isVisible());
  window.Explode1->trigger();
  EXPECT_TRUE(pie->slices()[0]->isExploded());
  window.ChartClickSeries(1, false, QPoint());
  EXPECT_EQ(pie->slices()[0]->brush().color(), colour);
  window.ChartClickSeries(0, false, QPoint());
  EXPECT_EQ(window.Explode1->text(), "Attach W0");
  // The order dialog moves the second slice up.
  ASSERT_TRUE(window.ReorderBtn->isVisibleTo(&window));
  window.showModal = [](QDialog& dialog) {
    auto& order = static_cast<TOrderSeriesDlg&>(dialog);
    order.ValuesList->setCurrentRow(1);
    order.UpBtnClick();
    return 1;
  };
  window.ReorderBtn->click();
  pie = qobject_cast<QPieSeries*>(chart->series().value(0));
  EXPECT_EQ(pie->slices()[0]->label(), "w1 6.7%");  // 99 of 1480
  EXPECT_EQ(window.Data().points[1].label, "w0");
  // "Sort Chart" (no kind shows its button): by label descending, then by value ascending.
  EXPECT_FALSE(window.SortBtn->isVisibleTo(&window));
  window.showModal = [](QDialog& dialog) {
    auto& sort = static_cast<TSortChartDlg&>(dialog);
    sort.isLabel->click();
    sort.isDescending->click();
    return 1;
  };
  window.SortBtn->click();
  EXPECT_EQ(window.Data().points.front().label, "w9");  // "w9" > "w15" > ... > "w0"
  EXPECT_EQ(window.Data().points.back().label, "w0");
  window.showModal = [](QDialog& dialog) {
    auto& sort = static_cast<TSortChartDlg&>(dialog);
    sort.isFrequency->click();
    sort.IsAscending->click();
    return 1;
  };
  window.SortBtn->click();
  EXPECT_EQ(window.Data().points.front().label, "w15");  // frequency 85
  EXPECT_EQ(qobject_cast<QPieSeries*>(chart->series().value(0))->slices()[0]->label(), "w15 5.7%");

  // Cloud words: the second click on the same word opens the menu; "Remove && Redraw".
  window.isWordCloud2->click();
  TtwWordCloud& cloud = window.twWordCloud1->cloud();
  const int words = cloud.WordCount();
  opened.clear();
  window.CloudClickWord("w3", false, QPoint());
  window.CloudClickWord("w4", false, QPoint());
  EXPECT_TRUE(opened.empty());
  window.CloudClickWord("w4", false, QPoint());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(window.RemoveRedraw1->isVisible());
  EXPECT_TRUE(window.RemoveRedraw1->isEnabled());
  window.RemoveRedraw1->trigger();
  EXPECT_EQ(cloud.WordCount(), words - 1);

  // A resized window lays the cloud out once the mouse button is up.
  window.twWordCloud1->resize(window.twWordCloud1->size() + QSize(30, 30));
  EXPECT_TRUE(window.Timer1->isActive());
  window.Timer1Timer();
  EXPECT_FALSE(window.Timer1->isActive());

  // The copy button: the copies without the full screen; a text table of the points.
  window.CopyChart->click();
  ASSERT_EQ(opened.back().first, window.PopupMenu1);
  const QList<QAction*> copies = window.PopupMenu1->actions();
  EXPECT_FALSE(copies.last()->isVisible());
  copies[2]->trigger();
  const QString table = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(table.startsWith(window.Data().title + "\r\n")) << table.toStdString();
  EXPECT_TRUE(table.contains("w0\t100\t\r\n")) << table.toStdString();

  window.FullScreenClick();
  EXPECT_TRUE(window.FullScreen());
  EXPECT_FALSE(window.Panel1->isVisible());
  window.FullScreenClick();
  EXPECT_TRUE(window.Panel1->isVisible());
  h = kept;
}

}  // namespace
}  // namespace vx
