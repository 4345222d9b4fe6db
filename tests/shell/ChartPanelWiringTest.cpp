// The chart panel in the running program: the Comparisons page charts the words
// chosen in the word grid by the chosen variable, and the crosstab's comparison panel
// charts its chosen rows, limited by the values of its filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QUuid>

#include "MainTestSupport.h"
#include "TestEnv.h"
#include "charts/ChartPanelFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "run/RunState.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/FrequencyResults.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

using test::waitFor;

class ChartPanelWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    runHooks().pause = [](int) {};
    runHooks().progressIntervalMs = 0;
    const QString folder = test::freshFolder("chartpanel");
    const QString data = folder + "/survey.dbf";
    // TEXT: case 1 (x), case 2 (y), case 3 (x); two words per case.
    test::WriteCaseTable(data, {{"TEXT1", 'M'}, {"GROUP", 'C'}},
                         {{"first text", "x"}, {"second text", "y"}, {"third text", "x"}});
    const QString name = "VerbolexChart-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{name, false});
    ASSERT_TRUE(
        program_->start({QCoreApplication::applicationFilePath(), data, "TEXT1", "/", "GROUP"}));
    ASSERT_TRUE(waitFor([] { return mainState().FirstActivationDone; }));
    w = program_->mainWindow();
    ASSERT_NE(w, nullptr);
    TextProcessingSettings& s = textSettings();
    s.CategorizationActive = false;
    s.ForceInclude = 1;
    s.MinStat = 1;
    s.MaxPct = 99;
  }
  void TearDown() override {
    if (program_) program_->shutdown();
    program_.reset();
    test::ResetProgramWideState();
  }
  // "Word Frequency" of chart 1, as (label, value).
  static std::vector<std::pair<QString, double>> wordFrequencies(TChartPanel* panel) {
    panel->areas[0].TheStat->setCurrentIndex(2);
    return panel->points(0);
  }
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w = nullptr;
};

TEST_F(ChartPanelWiring, ComparisonsPageChartsTheChosenWords) {
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 0; }));
  w->show();
  w->RightNotebook->setCurrentWidget(w->PageComparisons);
  ASSERT_TRUE(waitFor([this] { return w->RightNotebook->isVisible(); }));
  TChartPanel* panel = ChartPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parentWidget(), w->PageComparisons);
  EXPECT_EQ(panel->PanelNo(), kPanelMainHost);
  EXPECT_EQ(panel->areas[0].IndepList->currentText(), "GROUP");

  QAbstractItemModel* model = w->WordGrid->model();
  int row = -1;
  for (int r = 0; r < model->rowCount(); ++r)
    if (model->index(r, 0).data().toString() == "TEXT") row = r;
  ASSERT_GE(row, 0);
  const QModelIndex cell = model->index(row, 0);
  w->WordGrid->scrollTo(cell);
  QTest::mouseClick(w->WordGrid->viewport(), Qt::LeftButton, {},
                    w->WordGrid->visualRect(cell).center());
  ASSERT_TRUE(waitFor([panel] { return panel->ChartItems() == QChar(31) + QString("TEXT"); }));
  EXPECT_TRUE(panel->chartShown(0));
  const auto points = wordFrequencies(panel);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], std::make_pair(QString("x"), 2.0));
  EXPECT_EQ(points[1], std::make_pair(QString("y"), 1.0));
  panel->areas[0].TheStat->setCurrentIndex(0);  // "Case occurrence"
  EXPECT_EQ(panel->points(0)[0].second, 2);

  // A new run forgets the points drawn for the last one.
  runHooks().clearBarChartCache();
  EXPECT_TRUE(panel->points(0).empty());
}

TEST_F(ChartPanelWiring, CrosstabComparisonChartsItsRowsWithinTheFilter) {
  ASSERT_TRUE(w->setActivePage(PageCrosstab));
  TCrosstabDlg* x = CrosstabDlg();
  ASSERT_NE(x, nullptr);
  ASSERT_EQ(x->CrossGrid->rowCount(), 4);
  w->show();
  x->ExpandRightPanel();
  ASSERT_FALSE(x->CrossComparison->isHidden());
  int row = -1;
  for (int r = 0; r < x->CrossGrid->rowCount(); ++r)
    if (x->CrossGrid->item(r, 0)->text() == "TEXT") row = r;
  ASSERT_GE(row, 0);
  x->CrossGrid->clearSelection();
  x->CrossGrid->selectRow(row);
  TChartPanel* panel = ChartPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(waitFor([panel] { return panel->ChartItems() == QChar(31) + QString("TEXT"); }));
  EXPECT_EQ(panel->parentWidget(), x->CrossComparison);
  EXPECT_EQ(panel->PanelNo(), kPanelCrossHost);
  auto points = wordFrequencies(panel);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].second, 2);
  EXPECT_EQ(points[1].second, 1);

  // The filter on group y keeps its cases only.
  const int y = x->ValueList->findText("y");
  ASSERT_GT(y, 0);
  x->ValueList->setCurrentIndex(y);
  Q_EMIT x->ValueList->activated(y);
  points = wordFrequencies(panel);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], std::make_pair(QString("x"), 0.0));
  EXPECT_EQ(points[1], std::make_pair(QString("y"), 1.0));

  // Back on the Frequencies page the panel returns to the Comparisons page.
  // (A pending redisplay of the grid docks it at the next selection instead.)
  windowSettings().program.RedisplayPending = false;
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  EXPECT_EQ(panel->parentWidget(), w->PageComparisons);
  EXPECT_EQ(panel->PanelNo(), kPanelMainHost);
}

}  // namespace
}  // namespace vx
