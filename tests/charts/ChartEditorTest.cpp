// The chart editor on a live chart: every change shows at once, Cancel puts the chart
// back as it was (gradients and ranges included), OK keeps the changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QLinearGradient>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>

#include "ChartEditorProbe.h"
#include "charts/ChartEditorFrm.h"
#include "charts/ChartFreqFrm.h"
#include "charts/OpGraphFrm.h"
#include "services/Folders.h"

namespace vx {
namespace {

// Builds a chart with a bar series and a line series, both attached to a category axis at the
// bottom and a value axis at the left, over a gradient background. The view is a value member and
// is destroyed with the fixture; the raw pointers stay usable while the fixture lives.
struct Fixture {
  QChartView view;
  QChart* chart = new QChart;
  QLineSeries* line = new QLineSeries;
  QBarSeries* bars = new QBarSeries;
  QValueAxis* left = new QValueAxis;
  QBarCategoryAxis* bottom = new QBarCategoryAxis;
  // A vertical gradient from y 0 to y 100. A background brush with a gradient lets the Cancel test
  // check that a gradient is restored, not only a flat colour.
  QLinearGradient gradient{0, 0, 0, 100};

  Fixture() {
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Qt::lightGray);
    chart->setTitle(QStringLiteral("Frequencies"));
    chart->setBackgroundBrush(gradient);
    line->setName(QStringLiteral("Trend"));
    line->setColor(Qt::blue);
    *line << QPointF(0, 1) << QPointF(1, 3);
    auto* set = new QBarSet(QStringLiteral("Cases"));
    *set << 2 << 4;
    set->setColor(Qt::green);
    bars->append(set);
    // The order in which series are added sets the editor's list rows: the bars become row 0 and
    // the line row 1, which editEverything relies on.
    chart->addSeries(bars);
    chart->addSeries(line);
    bottom->append({QStringLiteral("a"), QStringLiteral("b")});
    left->setRange(0, 5);
    left->setTitleText(QStringLiteral("Count"));
    // The bottom axis is added before the left one, so the editor lists it as row 0 and the value
    // axis as row 1 ("Left axis").
    chart->addAxis(bottom, Qt::AlignBottom);
    chart->addAxis(left, Qt::AlignLeft);
    // attachAxis needs the axis already added to the chart, so this loop runs after both addAxis
    // calls.
    for (QAbstractSeries* s : chart->series()) {
      s->attachAxis(bottom);
      s->attachAxis(left);
    }
    // The view takes the chart from here on.
    view.setChart(chart);
  }
};

// Edits every kind of control; the chart follows each one at once.
void editEverything(TChartEditor& editor) {
  // setText alone does not emit textEdited, because Qt emits that signal only for user edits. The
  // signal is emitted by hand so that the editor's live update runs.
  editor.TitleEdit->setText(QStringLiteral("Edited"));
  Q_EMIT editor.TitleEdit->textEdited(editor.TitleEdit->text());
  editor.LegendVisible->setChecked(false);
  editor.LegendAlignment->setCurrentIndex(2);  // left
  // The colour hook answers at once with red and reports success, so neither colour button opens a
  // dialog. Both the background and the line then become red.
  editor.chooseColor = [](QColor& c) {
    c = QColor(Qt::red);
    return true;
  };
  editor.BackColor->click();
  editor.SeriesList->setCurrentRow(1);  // the line
  editor.SeriesName->setText(QStringLiteral("Mean"));
  Q_EMIT editor.SeriesName->textEdited(editor.SeriesName->text());
  editor.SeriesColor->click();
  editor.SeriesLabels->setChecked(true);
  editor.AxisList->setCurrentRow(1);  // left axis
  editor.AxisGrid->setChecked(false);
  // The maximum is set before the minimum so that every step stays a valid range. From 0..5,
  // setting the minimum to 10 first would give 10..5, and the range test below shows such a range
  // is refused.
  editor.AxisMax->setValue(20);
  editor.AxisMin->setValue(10);
}

TEST(ChartEditor, EditsShowAtOnceAndCancelRestoresTheChart) {
  Fixture f;
  // A snapshot taken before the editor touches the chart, to compare against after Cancel.
  const ChartLook before = ReadChartLook(*f.chart);
  TChartEditor editor;
  editor.SetChart(f.chart);
  ASSERT_EQ(editor.SeriesList->count(), 2);
  ASSERT_EQ(editor.AxisList->count(), 2);
  EXPECT_EQ(editor.AxisList->item(1)->text(), QStringLiteral("Left axis"));
  // Holds when the category axis is not the current row, or when its minimum field is disabled
  // while it is.
  EXPECT_FALSE(editor.AxisMin->isEnabled() && editor.AxisList->currentRow() == 0);

  editEverything(editor);
  EXPECT_EQ(f.chart->title(), QStringLiteral("Edited"));
  EXPECT_FALSE(f.chart->legend()->isVisible());
  EXPECT_EQ(f.chart->legend()->alignment(), Qt::AlignLeft);
  EXPECT_EQ(f.chart->backgroundBrush().color(), QColor(Qt::red));
  EXPECT_EQ(f.line->name(), QStringLiteral("Mean"));
  EXPECT_EQ(f.line->color(), QColor(Qt::red));
  EXPECT_TRUE(f.line->pointLabelsVisible());
  EXPECT_FALSE(f.left->isGridLineVisible());
  EXPECT_DOUBLE_EQ(f.left->min(), 10);
  EXPECT_DOUBLE_EQ(f.left->max(), 20);
  // Untouched: the bar set's colour.
  EXPECT_EQ(f.bars->barSets().front()->color(), QColor(Qt::green));

  // reject is the Cancel path: every live change must be undone.
  editor.reject();
  EXPECT_EQ(ReadChartLook(*f.chart), before);
  // The background must be a linear gradient again, not only carry its old colour.
  EXPECT_EQ(f.chart->backgroundBrush().gradient()->type(), QGradient::LinearGradient);
  EXPECT_DOUBLE_EQ(f.left->max(), 5);
}

// Execute shows the editor modally and blocks, so the edits are made from a timer that fires
// inside its event loop.
TEST(ChartEditor, OkThroughExecuteKeepsTheEdits) {
  Fixture f;
  TChartEditor editor;
  QTimer poll;
  bool seen = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // qobject_cast yields null while no modal widget is up, or while the modal widget is not the
    // editor.
    auto* d = qobject_cast<TChartEditor*>(QApplication::activeModalWidget());
    // The timer keeps firing until Execute returns, so `seen` makes the edits and the OK click
    // happen once.
    if (!d || seen) return;
    seen = true;
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit descriptive chart"));
    editEverything(*d);
    d->OkBtn->click();
  });
  poll.start(10);
  // Execute returns true when the editor is closed with OK.
  EXPECT_TRUE(editor.Execute(QStringLiteral("Edit descriptive chart"), f.chart));
  EXPECT_TRUE(seen);
  EXPECT_EQ(f.chart->title(), QStringLiteral("Edited"));
  EXPECT_EQ(f.line->color(), QColor(Qt::red));
  EXPECT_DOUBLE_EQ(f.left->max(), 20);
}

// A range whose maximum is not above its minimum is refused; the other fields apply.
TEST(ChartEditor, RefusedRangeLeavesTheAxis) {
  Fixture f;
  ChartLook now = ReadChartLook(*f.chart);
  ChartLook want = now;
  // Minimum and maximum both 8: the maximum is not above the minimum, so the whole range must be
  // refused.
  want.axes[1].minimum = 8;
  want.axes[1].maximum = 8;
  want.axes[1].title = QStringLiteral("Cases");
  // The category axis takes no range, so this change must not disturb the rest.
  want.axes[0].minimum = 1;  // a category axis has no range to set
  // The current look is passed as the third argument, next to the wanted one.
  ApplyChartLook(*f.chart, want, now);
  EXPECT_DOUBLE_EQ(f.left->min(), 0);
  EXPECT_DOUBLE_EQ(f.left->max(), 5);
  // The title in the same look still applies although the range was refused.
  EXPECT_EQ(f.left->titleText(), QStringLiteral("Cases"));
}

// --- From the chart windows ---------------------------------------------------------------

// The options dialog answers through the button given, as a click would.
int closeWith(QDialog& d, bool advanced) {
  // The advanced path clicks the dialog's own button and returns whatever result that click left
  // on the dialog.
  if (advanced) {
    d.findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
    return d.result();
  }
  // The other path reports Accepted without clicking anything, as a plain OK would.
  return int(QDialog::Accepted);
}

TEST(ChartEditorWiring, ChartWindowsOpenItAfterAdvancedChartEditing) {
  // Points the program's settings at a file in the home folder, so the windows read and write
  // there.
  programFolders().ProgramIniFile = QDir::home().filePath("verbolex.ini");
  TGraphDlg graph;
  TableChartData data;
  data.title = "Counts";
  data.labels = {"x", "y"};
  data.series = {{"LOVE", {1, 2}}};
  data.maximum = 3;
  data.increment = 1;
  graph.SetChart(data);
  graph.show();
  TChartFreqDlg freq;
  VariableChartInput in;
  in.variable = "AGE";
  in.rows = {{"1", "1", 2}, {"2", "2", 3}};
  in.valid = 5;
  freq.SetInput(in);
  freq.OfferKinds(OfferedVariableCharts(true, false, false, 2));
  freq.ShowBarChart();

  // `command` opens a window's options dialog, answered by closeWith; `chart` returns that
  // window's current chart for comparison.
  struct Case {
    const char* name;
    std::function<void(bool advanced)> command;
    std::function<QChart*()> chart;
  };
  const Case cases[] = {
      {"table chart window",
       [&](bool advanced) {
         // The window's modal hook is replaced, so the options dialog never runs its own event
         // loop and is answered at once.
         graph.showModal = [advanced](QDialog& d) { return closeWith(d, advanced); };
         graph.SpeedButton1->click();
       },
       [&] { return graph.chart(); }},
      {"variable chart window",
       [&](bool advanced) {
         freq.showModal = [advanced](QDialog& d) { return closeWith(d, advanced); };
         freq.ChartOptionsBtn->click();
       },
       [&] { return freq.chart(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closed otherwise, the options dialog does not lead on to the editor.
    EXPECT_FALSE(test::OpenChartEditor([&] { c.command(false); }).shown);
    const test::ChartEditorSeen seen = test::OpenChartEditor([&] { c.command(true); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("Edit descriptive chart"));
    // The editor must be handed the window's own chart object, compared by pointer.
    EXPECT_EQ(seen.chart, c.chart());
    // The edit must show on that same chart after the editor closes.
    EXPECT_EQ(c.chart()->title(), QStringLiteral("Edited"));
  }
}

}  // namespace
}  // namespace vx
