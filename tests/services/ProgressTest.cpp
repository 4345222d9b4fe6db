// Progress and status: the progress windows, the status-bar gauge and texts,
// the case count, the Stop buttons and the refresh throttle, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/Varorder.h"
#include "services/GridHelpers.h"
#include "data/CaseCountStatus.h"
#include "services/Progress.h"
#include "services/ProgressFrm.h"
#include "services/WidgetInteraction.h"

using namespace vx;

namespace {

// A main window's status bar made of plain widgets, connected as the sink.
struct FakeMainWindow {
  // Declared first, so it is built before the widgets below and destroyed after them. The children
  // are reparented to it, and each child removes itself from its parent when destroyed, so nothing
  // is deleted twice. Declared last, it would be destroyed first and delete the member widgets it
  // owns.
  QWidget window;
  QLabel panels[3];
  QProgressBar gauge;
  QPushButton stop;
  // Counts calls of the first callback handed to the sink; the Stop test expects one call for one
  // click.
  int recomputeShown = 0;

  FakeMainWindow() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{&panels[0], &panels[1], &panels[2], &gauge, &stop})
      w->setParent(&window);
    // Both start hidden so the tests can see status calls show and hide them.
    gauge.hide();
    stop.hide();
    // The window must be shown, because a widget under a hidden window never reports itself
    // visible.
    window.show();
    StatusBarWidgets w;
    w.Window = &window;
    for (int i = 0; i < 3; ++i) w.Panels[i] = &panels[i];
    w.Gauge1 = &gauge;
    w.StopButton = &stop;
    // Makes these widgets the global status-bar sink; the first lambda feeds recomputeShown and
    // the second returns a title string.
    setStatusBarSink(WidgetStatusBarSink(
        w, [this] { ++recomputeShown; }, [] { return QStringLiteral("Verbolex"); }));
  }
  // An empty sink again, so no later status call writes to these destroyed widgets.
  ~FakeMainWindow() { setStatusBarSink({}); }
};

// Installs the widget interaction and starts each test from the start values.
class StatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous interaction is kept so TearDown can put it back.
    previous_ = installInteraction(std::make_unique<WidgetInteraction>());
    // Status state and the stop flag are globals shared by all tests, so each test starts from
    // their defaults.
    statusState() = StatusState();
    stopFlag() = false;
  }
  void TearDown() override {
    // An empty text with no Stop button hides the progress window, so it does not stay open into
    // the next test.
    ShowProgress(QString(), false, 0);
    installInteraction(std::move(previous_));
    stopFlag() = false;
  }

 private:
  std::unique_ptr<UserInteraction> previous_;
};

}  // namespace

// --- Progress window ---------------------------------------------------------------------------

TEST_F(StatusTest, ProgressWindowShowsTextBarAndStopButton) {
  // A negative percent leaves the bar at 0.
  ShowProgress("Counting words", true, -5);
  TProgressDlg* dlg = ProgressDlg(false);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(dlg->StopButton->isVisible());
  EXPECT_TRUE(dlg->StopButtonShown());
  EXPECT_EQ(dlg->height(), 63 + 26 + 10);
  EXPECT_EQ(dlg->ProgressBar1->value(), 0);
  EXPECT_EQ(dlg->Label1->text(), "Counting words");

  struct Row {
    double percent;
    int bar;
  };
  // Halves go to the even neighbour; the bar ends at 100.
  for (const Row& r : {Row{42.4, 42}, Row{42.5, 42}, Row{43.5, 44}, Row{150, 100}, Row{-0.1, 0}}) {
    // The same window is reused by each call, so dlg stays valid through the loop.
    ShowProgress("Counting words", true, r.percent);
    EXPECT_EQ(dlg->ProgressBar1->value(), r.bar) << r.percent;
  }

  // "&&" is an ampersand, a lone "&" only an accelerator mark.
  ShowProgress("Tom && Jerry &Co", false, 10);
  EXPECT_EQ(dlg->Label1->text(), "Tom & Jerry Co");
  // Caption keeps the raw text with its marks, while the label shows the rendered text.
  EXPECT_EQ(dlg->Caption(), "Tom && Jerry &Co");
  // isVisibleTo checks the button's own state relative to the window, whether or not the window is
  // on screen.
  EXPECT_FALSE(dlg->StopButton->isVisibleTo(dlg));
  EXPECT_EQ(dlg->height(), 63 + 2);

  ShowProgress("Again", true, 20);
  // Hiding also clears the label and the Stop state.
  ShowProgress(QString(), false, 0);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_FALSE(dlg->StopButtonShown());
  EXPECT_EQ(dlg->Label1->text(), "");
}

TEST_F(StatusTest, StopButtonSetsTheFlagThatTheLoopSees) {
  FakeMainWindow main;
  int seenAt = -1;
  // A loop of the kind every analysis runs: clear the flag, show progress, poll.
  stopFlag() = false;
  // seenAt < 0 ends the loop at the first pass that sees the request.
  for (int i = 0; i < 10 && seenAt < 0; ++i) {
    ShowProgress("Processing documents", true, i * 10);
    // The click comes after ShowProgress in the same pass, so StopRequested must see it at once,
    // without further event processing.
    if (i == 3) ProgressDlg()->StopButton->click();  // the user's click during the call
    if (StopRequested()) seenAt = i;
  }
  EXPECT_EQ(seenAt, 3);
  // One click runs the sink's first callback exactly once.
  EXPECT_EQ(main.recomputeShown, 1);
  EXPECT_FALSE(ProgressDlg()->StopButton->hasFocus());

  // Without the main window's own routine the default status text comes back.
  setStatusBarSink({});
  stopFlag() = false;
  {
    // The scripted interaction records status texts as "panel:text"; the number matches the panel
    // index, as the 0 and 2 entries in the other tests show.
    test::ScopedInteraction script;
    statusState().DefaultStatusText = " 6 cases";
    // With no sink, RequestStop still sets the flag and sends the default status text to panel 0
    // through the interaction.
    RequestStop();
    EXPECT_TRUE(StopRequested());
    EXPECT_EQ(script->statusTexts, QStringList{"0: 6 cases"});
  }
}

TEST_F(StatusTest, SecondProgressWindowCancelStops) {
  // The dialog carries its initial texts before it is ever shown.
  TProgress2* dlg = Progress2();
  EXPECT_EQ(dlg->windowTitle(), "Execute");
  EXPECT_EQ(dlg->ShowNbAnal->text(), "1 of 1");
  EXPECT_EQ(dlg->ShowNbCases->text(), "0");
  EXPECT_EQ(dlg->TaskName->text(), "reading data");
  dlg->show();
  // Set here so the test can check that Cancel removes it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  dlg->BitBtn2->click();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(StopRequested());
  // overrideCursor is null only when no override remains, so the click popped the one set above.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// --- Status bar --------------------------------------------------------------------------------

TEST_F(StatusTest, GaugeTakesChangesOfAPointOrMore) {
  FakeMainWindow main;
  statusState().DefaultStatusText = " 6 cases";
  main.panels[0].setText("something else");
  // Other texts are set first so the reset to the defaults can be seen.
  main.panels[2].setText("37 %");

  // 0.4 at the start is a change of 1.4 from -1; it rounds to 0: hidden, texts reset.
  ShowStatusProgress(0.4);
  EXPECT_TRUE(main.gauge.isHidden());
  // -1 is the stored value while no gauge value is shown.
  EXPECT_EQ(statusState().LastStatusPercent, -1);
  EXPECT_EQ(main.panels[0].text(), " 6 cases");
  EXPECT_EQ(main.panels[2].text(), "");

  ShowStatusProgress(50);
  EXPECT_TRUE(main.gauge.isVisible());
  EXPECT_EQ(main.gauge.value(), 50);
  ShowStatusProgress(50.2);  // under a point: ignored
  EXPECT_EQ(statusState().LastStatusPercent, 50);
  ShowStatusProgress(50.6);  // would round to 51, but is under a point from 50
  EXPECT_EQ(statusState().LastStatusPercent, 50);
  EXPECT_EQ(main.gauge.value(), 50);
  // 51 is a full point above 50, so both the gauge and the stored value move.
  ShowStatusProgress(51);
  EXPECT_EQ(main.gauge.value(), 51);
  EXPECT_EQ(statusState().LastStatusPercent, 51);

  // While the gauge shows, panel 0 follows the engine's processing information.
  AppendProcessInfo("Tokenizing");
  // Each text is appended with a leading space, giving " Tokenizing Counting".
  AppendProcessInfo("Counting");
  EXPECT_EQ(statusState().ProcessInfoText, " Tokenizing Counting");
  QTimer* timer = nullptr;
  // The refresh timer is found among the application's child timers by being active with a 300 ms
  // interval.
  for (QTimer* t : QCoreApplication::instance()->findChildren<QTimer*>())
    if (t->isActive() && t->interval() == 300) timer = t;
  ASSERT_NE(timer, nullptr);
  // Firing timeout by hand copies the collected text to panel 0 without waiting.
  QMetaObject::invokeMethod(timer, "timeout");
  EXPECT_EQ(main.panels[0].text(), " Tokenizing Counting");

  // Zero hides the gauge, stops the timer, clears the collected text and restores the default
  // text.
  ShowStatusProgress(0);
  EXPECT_TRUE(main.gauge.isHidden());
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(statusState().ProcessInfoText, "");
  EXPECT_EQ(main.panels[0].text(), " 6 cases");
}

TEST_F(StatusTest, StatusTextsAndPanels) {
  FakeMainWindow main;
  statusState().DefaultStatusText = " 6 cases";
  SetStatusText("Sorting");
  EXPECT_EQ(main.panels[0].text(), "Sorting");
  SetStatusText("");
  EXPECT_EQ(main.panels[0].text(), " 6 cases");
  // The main window's Stop button blanks the panel, whatever the text.
  main.stop.show();
  SetStatusText("");
  EXPECT_EQ(main.panels[0].text(), "");
  SetStatusText("Sorting");
  EXPECT_EQ(main.panels[0].text(), "");
  main.stop.hide();

  // ShowProgressText and SetProgressText both write panel 2.
  ShowProgressText("12 %");
  EXPECT_EQ(main.panels[2].text(), "12 %");
  SetProgressText("13 %");
  EXPECT_EQ(main.panels[2].text(), "13 %");
  SetStatusPanelText("middle", 1);
  EXPECT_EQ(main.panels[1].text(), "middle");
  SetStatusPanelText("nowhere", 256);  // outside 0..255: ignored
  SetStatusPanelText("nowhere", 7);    // a panel the bar does not have
  // Neither ignored call touched the panels that exist.
  EXPECT_EQ(main.panels[1].text(), "middle");
}

TEST_F(StatusTest, WithoutAMainWindowStatusCallsDoNothing) {
  setStatusBarSink({});
  // With an empty sink each call must return without effect; the test passes if nothing crashes or
  // throws.
  ShowStatusProgress(30);
  SetStatusText("x");
  SetProgressText("y");
  ShowCaseCount();
  SUCCEED();
}

TEST(StatusRoutines, ProcessEventsAreLetThroughWhereTheUserMayStop) {
  // Not a fixture test, so it resets status state itself and counts event processing through the
  // scripted interaction.
  test::ScopedInteraction script;
  statusState() = StatusState();
  setStatusBarSink({});
  // ShowProgressText processes events once; SetProgressText, below, does not.
  ShowProgressText("a");
  EXPECT_EQ(script->processEventsCalls, 1);
  SetProgressText("b");
  EXPECT_EQ(script->processEventsCalls, 1);
  SetStatusText("c");  // a text: no event processing
  EXPECT_EQ(script->processEventsCalls, 1);
  SetStatusText("");  // the default text: events processed
  EXPECT_EQ(script->processEventsCalls, 2);
  // All four texts still reach the interaction, in call order.
  EXPECT_EQ(script->statusTexts, (QStringList{"2:a", "2:b", "0:c", "0:"}));
}

// --- Case count --------------------------------------------------------------------------------

TEST(CaseCount, TextsWithAndWithoutFilter) {
  // The default locale is process-wide, so it is saved and restored at the end.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(CaseCountText(12345, 12345), " 12,345 cases");
  // With a filter the numbers carry no group separator, unlike the unfiltered count.
  EXPECT_EQ(CaseCountText(12000, 12345), " FILTER: 12000 of 12345 cases");
  EXPECT_EQ(CaseCountText(0, 0), " 0 cases");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(CaseCountText(12345, 12345), " 12.345 cases");
  QLocale::setDefault(saved);
}

TEST(CaseCount, FromTheOpenTableWithCaptionAndRecordPosition) {
  const QString path = test::freshFolder("cases") + "/HLDProj.DBF";
  ClearFieldList();
  // Field definitions set before CreateDataTable; AGE is field 1, the one setInteger fills below.
  PendingFieldList() = "R3C_N0,C,12;AGE,I,4,0,NULL;";
  {
    XbaseTable scratch;
    ASSERT_TRUE(CreateDataTable(scratch, path, false));
    XbaseTable t;
    t.tableName = path;
    t.open();
    // Six records, three of them with AGE under 30 (17, 17, 25), as the filtered count expects.
    for (int age : {31, 17, 45, 17, 60, 25}) {
      t.append();
      t.setInteger(1, age);
      t.post();
    }
  }
  TDM& dm = DM();
  // The shared data module may be left over from earlier tests, so it is closed and unfiltered
  // before opening the file.
  dm.Table1.close();
  dm.Table1.setFilter(QString());
  dm.Table1.setFiltered(false);
  dm.DataBackend = 1;
  dm.OpenDataFile(path);

  test::ScopedInteraction script;
  QString caption;
  // Only the caption and title callbacks are set; the rest stay empty.
  StatusBarSink sink;
  sink.SetCaption = [&](const QString& c) { caption = c; };
  sink.ApplicationTitle = [] { return QStringLiteral("Verbolex"); };
  setStatusBarSink(sink);

  ShowCaseCount();
  EXPECT_EQ(statusState().DefaultStatusText, " 6 cases");
  // Unfiltered, the caption is the bare title.
  EXPECT_EQ(caption, "Verbolex");

  dm.SetFilterText("AGE < 30");
  bool on = true;
  dm.SetFiltered(on);
  // A mode chosen before the call, so the check after it can see whether the call restored it.
  dm.Table1.filterCounting = XbaseTable::FilterCounting::Ignore;
  ShowCaseCount();
  EXPECT_EQ(statusState().DefaultStatusText, " FILTER: 3 of 6 cases");
  // Filtered, the caption adds the filter count between star marks.
  EXPECT_EQ(caption, "Verbolex      ***  FILTER: 3 of 6 cases ***");
  EXPECT_EQ(script->statusTexts.last(), "0: FILTER: 3 of 6 cases");
  // The caller's counting mode is left as it was.
  EXPECT_EQ(dm.Table1.filterCounting, XbaseTable::FilterCounting::Ignore);

  dm.FirstRecord();
  dm.NextRecord();
  ShowRecordPosition();
  // The position is written to panel 0 as "record / total".
  EXPECT_EQ(script->statusTexts.last(), QString("0:%1 / %2").arg(dm.GetRecordNum()).arg(6));

  on = false;
  dm.SetFiltered(on);
  dm.Table1.close();
  setStatusBarSink({});
  // No data open: nothing shown, nothing thrown.
  script->statusTexts.clear();
  // With the table closed, both calls are expected to write nothing.
  ShowCaseCount();
  ShowRecordPosition();
  EXPECT_TRUE(script->statusTexts.isEmpty());
}

// --- Throttle ----------------------------------------------------------------------------------

TEST(ProgressThrottle, AtMostOncePerInterval) {
  // Fake time, driven by the steps below.
  qint64 now = 10000;
  // Clock is a global replaceable function; the previous one is restored at the end.
  auto saved = ProgressThrottle::Clock();
  ProgressThrottle::Clock() = [&] { return now; };
  ProgressThrottle throttle;
  struct Step {
    qint64 at;
    bool due;
  };
  // Due is true at the first step, and after that only once 500 has passed since the last true
  // step: 10000 due, 10499 not, 10500 due, 10999 not, 12000 due.
  for (const Step& s : {Step{10000, true}, Step{10100, false}, Step{10499, false},
                        Step{10500, true}, Step{10999, false}, Step{12000, true}}) {
    now = s.at;
    EXPECT_EQ(throttle.Due(), s.due) << s.at;
  }
  ProgressThrottle::Clock() = saved;
}
