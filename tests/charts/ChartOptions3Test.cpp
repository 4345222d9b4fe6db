// The bar and pie chart options: the stored choices, and the dialog on the frequency
// chart window's chart, live, up to the chart editor.
#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>

#include "ScriptedInteraction.h"
#include "charts/BarChartFrm.h"
#include "charts/BarChartOptions.h"
#include "charts/ChartEditorFrm.h"
#include "charts/ChartOpt3Frm.h"
#include "charts/OpGraphFrm.h"
#include "services/Folders.h"
#include "services/Settings.h"

namespace vx {
namespace {

// The options are saved under the [BARCHART] section with the key names below, read back equal,
// and a load from a missing file leaves the struct as it was.
TEST(BarChartOptions, StoredUnderTheirOwnKeys) {
  const QString file = QDir::home().filePath("options3.ini");
  // The file is removed first, so keys left from an earlier run cannot satisfy the text checks.
  QFile::remove(file);
  BarChartOptions o;
  o.barWidth = 55;
  o.barDepth = 40;
  o.marks = true;
  o.grid = false;
  o.gradientStyle = 3;
  // 0x0000FF is 255 as an integer, which is why the file must hold "Outline color=255".
  o.outlineColor = 0x0000FF;
  SaveBarChartOptions(file, o);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  for (const char* line : {"[BARCHART]", "BarWidth=55", "BarDepth=40", "Marks=1", "Grid=0",
                           "Gradient style=3", "Outline color=255"})
    EXPECT_TRUE(text.contains(line)) << line;
  BarChartOptions back;
  LoadBarChartOptions(file, back);
  EXPECT_EQ(back, o);
  // A missing file keeps what was there.
  BarChartOptions kept = o;
  LoadBarChartOptions(QDir::home().filePath("none.ini"), kept);
  EXPECT_EQ(kept, o);
}

TEST(BarChartOptions, StyleAndGradientLists) {
  // A list entry maps to the kit style: -1 falls back to 0, entries 0 to 12 map to themselves, and
  // entry 13 maps to style 14.
  const std::pair<int, int> styles[] = {{-1, 0}, {0, 0}, {5, 5}, {12, 12}, {13, 14}};
  for (const auto& [entry, style] : styles) EXPECT_EQ(KitBarStyle(entry), style) << entry;
  // A stored value outside the range shown, as with -1 or 15, falls back to style 0, while 14 is
  // kept.
  const std::pair<int, int> stored[] = {{-1, 0}, {0, 0}, {5, 5}, {14, 14}, {15, 0}};
  for (const auto& [value, style] : stored) EXPECT_EQ(ValidBarStyle(value), style) << value;
  // Entry 0 means no gradient (-1); each later entry is the direction one below it, so entry 5
  // gives 4.
  const std::pair<int, int> gradients[] = {{0, -1}, {1, 0}, {5, 4}, {10, 9}};
  for (const auto& [entry, direction] : gradients)
    EXPECT_EQ(GradientDirection(entry), direction) << entry;
}

// Builds n tab-separated word rows with falling frequencies. For i = 0 the row is "w0", 100, "1%",
// "1.0%", "0.5%", 20, "1%", and for i = 9 the frequency is 91 and the sixth field 29.
QStringList chartOptions3WordRows(int n) {
  QStringList rows;
  for (int i = 0; i < n; ++i)
    rows << QString("w%1\t%2\t1%\t1.0%\t0.5%\t%3\t1%").arg(i).arg(100 - i).arg(20 + i);
  return rows;
}

// Answers the modal dialogs as they come: the options dialog by `options`, the chart
// editor with OK.
struct ModalAnswers {
  // Runs on every tick while the options dialog is modal and visible. It must close the dialog, as
  // each answer below does, or it runs again on the next tick.
  std::function<void(TChartOptions3&)> options;
  int optionsSeen = 0, editorsSeen = 0;
  QString editorCaption;
  QTimer poll;
  ModalAnswers() {
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // The visibility check keeps the callback from acting on a dialog that is not shown.
      if (auto* o = qobject_cast<TChartOptions3*>(modal); o && o->isVisible()) {
        ++optionsSeen;
        options(*o);
      } else if (auto* e = qobject_cast<TChartEditor*>(modal); e && e->isVisible()) {
        ++editorsSeen;
        editorCaption = e->windowTitle();
        e->OkBtn->click();
      }
    });
    // start() with no argument uses the 10 ms interval set above.
    poll.start();
  }
};

TEST(ChartOptions3, EditsTheFrequencyChartLiveAndLeadsToTheEditor) {
  test::ScopedInteraction script;
  programFolders().ProgramIniFile = QDir::home().filePath("verbolex.ini");
  // With the settings file removed, the window starts from default options, and the stored values
  // checked later come only from this test.
  QFile::remove(programFolders().ProgramIniFile);
  TBarChartDlg window;
  window.show();
  const QStringList all = chartOptions3WordRows(10);
  window.GetDataAndChart(kSourceWords, all, all, 7);
  window.isVbar->click();
  QChart* chart = static_cast<QChartView*>(window.BarChart)->chart();
  // With vertical bars, the first vertical axis is expected to be the value axis.
  auto* left = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
  auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series().value(0));
  ASSERT_TRUE(left && bars);

  ModalAnswers answers;
  answers.options = [&](TChartOptions3& o) {
    // With vertical bars the first tab is named after the left axis, and tab 1 is hidden.
    EXPECT_EQ(o.Notebook->tabText(0), "Left Axis");
    EXPECT_EQ(o.MaxX->text(), "110");
    EXPECT_FALSE(o.Notebook->isTabVisible(1));
    o.MaxX->setText("200");
    // setText does not emit editingFinished, so it is emitted here. The axis must then change
    // while the dialog is still open.
    Q_EMIT o.MaxX->editingFinished();
    EXPECT_DOUBLE_EQ(left->max(), 200);
    // The arrow option is disabled until value labels are turned on.
    EXPECT_FALSE(o.isArrow->isEnabled());
    o.isValues->setChecked(true);
    EXPECT_TRUE(bars->isLabelsVisible());
    EXPECT_TRUE(o.isArrow->isEnabled());
    o.TitleMemo[0]->setPlainText("Top words");
    EXPECT_EQ(chart->title(), "Top words");
    o.BarWidth->setValue(40);
    // The width field is a percentage: 40 becomes a bar width of 0.4.
    EXPECT_DOUBLE_EQ(bars->barWidth(), 0.4);
    // Every bar, also when each has its own colour (a set each).
    ASSERT_EQ(bars->count(), 10);
    // Gradient entry 1 is direction 0 according to GradientDirection, the first real gradient.
    o.GradientList->setCurrentIndex(1);
    for (QBarSet* set : {bars->barSets()[0], bars->barSets()[9]})
      EXPECT_NE(set->brush().gradient(), nullptr);
    o.StyleList->setCurrentIndex(13);  // any style clears the gradient
    for (QBarSet* set : {bars->barSets()[0], bars->barSets()[9]})
      EXPECT_EQ(set->brush().gradient(), nullptr);
    o.isOutline->setChecked(true);
    for (QBarSet* set : {bars->barSets()[0], bars->barSets()[9]})
      EXPECT_NE(set->pen().style(), Qt::NoPen);
    // This button closes the options on the path that goes on to the chart editor, which the poll
    // then answers with OK.
    o.SpeedButton1->click();
  };
  window.SpeedButton1->click();
  EXPECT_EQ(answers.optionsSeen, 1);
  EXPECT_EQ(answers.editorsSeen, 1);
  EXPECT_EQ(answers.editorCaption, "Edit descriptive chart");
  BarChartOptions stored;
  LoadBarChartOptions(programFolders().ProgramIniFile, stored);
  EXPECT_EQ(stored.barWidth, 40);
  EXPECT_TRUE(stored.marks);
  // The stored style is the list entry, 13, not the kit style it maps to.
  EXPECT_EQ(stored.barStyle, 13);

  // Closed with its close box, the options lead nowhere further.
  answers.options = [](TChartOptions3& o) { o.reject(); };
  // A second opening must not reach the editor, since it is closed with reject.
  window.SpeedButton1->click();
  EXPECT_EQ(answers.optionsSeen, 2);
  EXPECT_EQ(answers.editorsSeen, 1);
}

TEST(ChartOptions3, HorizontalBarsBindTheBottomAxis) {
  test::ScopedInteraction script;
  TBarChartDlg window;
  window.show();
  const QStringList all = chartOptions3WordRows(16);  // fewer than 15 rows are always vertical bars
  window.GetDataAndChart(kSourceWords, all, all, 7);
  // Horizontal bars put the value axis at the bottom.
  window.isHBar->click();
  QChart* chart = static_cast<QChartView*>(window.BarChart)->chart();
  auto* bottom = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
  ASSERT_TRUE(bottom);
  ModalAnswers answers;
  answers.options = [&](TChartOptions3& o) {
    EXPECT_EQ(o.Notebook->tabText(0), "Bottom axis");
    EXPECT_EQ(o.MaxX->text(), "110");
    // Unchecking the vertical grid must hide the bottom axis's grid lines at once.
    o.VertGrid->setChecked(false);
    EXPECT_FALSE(bottom->isGridLineVisible());
    o.reject();
  };
  window.SpeedButton1->click();
  EXPECT_EQ(answers.optionsSeen, 1);
}

// Outline and bar style set in the options stay with the bars through every later drawing
// of the window; a new window takes them from the stored keys.
TEST(ChartOptions3, FrequencyBarsKeepOutlineAndStyleOnEveryDrawing) {
  test::ScopedInteraction script;
  programFolders().ProgramIniFile = QDir::home().filePath("verbolex.ini");
  QFile::remove(programFolders().ProgramIniFile);
  // Held by pointer so the window can be destroyed and built again from stored keys later in the
  // test.
  auto window = std::make_unique<TBarChartDlg>();
  window->show();
  window->FormActivate();
  const QStringList all = wordRows(16);
  window->GetDataAndChart(kSourceWords, all, all, 7);
  window->isVbar->click();
  // Looks up the series afresh each call, because a redraw may replace it. An invalid colour means
  // no outline is expected on any set.
  const auto expectLook = [&](const QColor& outline, int style, const char* step) {
    auto* bars = qobject_cast<QAbstractBarSeries*>(
        static_cast<QChartView*>(window->BarChart)->chart()->series().value(0));
    ASSERT_NE(bars, nullptr) << step;
    EXPECT_EQ(SeriesBarStyle(bars), style) << step;
    ASSERT_FALSE(bars->barSets().isEmpty()) << step;
    for (QBarSet* set : bars->barSets()) {
      EXPECT_EQ(set->pen().style(), outline.isValid() ? Qt::SolidLine : Qt::NoPen) << step;
      if (outline.isValid()) {
        EXPECT_EQ(set->pen().color(), outline) << step;
      }
    }
  };
  // With the settings file removed there is no outline and the style is 0.
  expectLook(QColor(), 0, "stored defaults");

  ModalAnswers answers;
  bool shownOutline = true;
  answers.options = [&](TChartOptions3& o) {
    // Records whether the dialog opened with the outline box checked.
    shownOutline = o.isOutline->isChecked();
    o.chooseColor = [](QColor& c) {
      c = Qt::red;
      return true;
    };
    o.isOutline->setChecked(true);
    o.OutlineColor->click();
    // Entry 13 maps to kit style 14 through KitBarStyle, hence the 14 expected after the dialog
    // closes.
    o.StyleList->setCurrentIndex(13);  // "Round Rectangle"
    // Closed with reject, yet the changes already applied stay on the bars.
    o.reject();
  };
  window->SpeedButton1->click();
  ASSERT_EQ(answers.optionsSeen, 1);
  EXPECT_FALSE(shownOutline);
  expectLook(Qt::red, 14, "options closed");

  // setCurrentIndex does not emit activated, which Qt sends only on user choice, so it is emitted
  // by hand.
  const auto pick = [](QComboBox* list, int item) {
    list->setCurrentIndex(item);
    Q_EMIT list->activated(item);
  };
  // Each step redraws the chart another way, and after every one the outline and style must still
  // hold.
  const std::pair<const char*, std::function<void()>> redraws[] = {
      {"horizontal bars", [&] { window->isHBar->click(); }},
      {"reordered",
       [&] {
         // The order dialog is answered without showing it: row 1 is moved up and the result is 1.
         window->showModal = [](QDialog& dialog) {
           auto& order = static_cast<TOrderSeriesDlg&>(dialog);
           order.ValuesList->setCurrentRow(1);
           order.UpBtnClick();
           return 1;
         };
         window->ReorderBtn->click();
       }},
      {"statistic", [&] { pick(window->TheLeftAxis, 4); }},
      {"pie, then vertical bars",
       [&] {
         window->isPie->click();
         window->isVbar->click();
       }},
      {"sorted",
       [&] {
         window->showModal = [](QDialog& dialog) {
           static_cast<TSortChartDlg&>(dialog).isLabel->click();
           return 1;
         };
         window->SortBtn->click();
       }},
      {"others", [&] { window->isOthers->setChecked(true); }},
      {"new rows", [&] { window->GetDataAndChart(kSourceWords, all, all.mid(0, 15), 7); }},
  };
  // Steps run in order, each redrawing on top of the state left by the one before.
  for (const auto& [step, redraw] : redraws) {
    redraw();
    expectLook(Qt::red, 14, step);
  }

  // The next opening shows the window's outline; taken off, later bars have none.
  answers.options = [&](TChartOptions3& o) {
    shownOutline = o.isOutline->isChecked();
    // The dialog must show the outline colour the window holds, red, and not a stored default.
    EXPECT_EQ(o.OutlineColorValue(), QColor(Qt::red));
    o.isOutline->setChecked(false);
    o.StyleList->setCurrentIndex(0);
    o.reject();
  };
  window->SpeedButton1->click();
  ASSERT_EQ(answers.optionsSeen, 2);
  EXPECT_TRUE(shownOutline);
  // A redraw shows whether the removed outline and style 0 carry over to later bars.
  window->isHBar->click();
  expectLook(QColor(), 0, "outline taken off");

  // A window made anew: "Outline", "Outline Color" (blue as a colour integer) and "Style".
  window.reset();
  WriteIniBool("BARCHART", "Outline", true);
  WriteIniInteger("Barchart", "Outline Color", 0xFF0000);
  WriteIniInteger("BARCHART", "Style", 5);
  // A new window reads the outline, its colour and the style from the keys just written.
  window = std::make_unique<TBarChartDlg>();
  window->show();
  window->GetDataAndChart(kSourceWords, all, all, 7);
  window->isVbar->click();
  // Stored style 5 is within range and maps to itself.
  expectLook(Qt::blue, 5, "stored keys");
  window->isHBar->click();
  expectLook(Qt::blue, 5, "stored keys, redrawn");
  window.reset();
  // The window is destroyed before the file is removed, so later tests start without these keys.
  QFile::remove(programFolders().ProgramIniFile);
}

}  // namespace
}  // namespace vx
