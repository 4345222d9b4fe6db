// The chart panel in the running program: the Comparisons page charts the words
// chosen in the word grid by the chosen variable, and the crosstab's comparison panel
// charts its chosen rows, limited by the values of its filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <functional>

#include "MainTestSupport.h"
#include "TestEnv.h"
#include "charts/BarChartFrm.h"
#include "charts/ChartPanelFrm.h"
#include "charts/MapChartStyle.h"
#include "charts/OpChartFrm.h"
#include "charts/PaletteFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/Phrases.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "run/RunState.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/WorkFolder.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyResults.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"
#include "topics/TopicMDSFrm.h"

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
  // Reads the retrieval dialog as soon as it opens modally, then closes it.
  static void readRetrievalDialog(QTimer& answer, std::function<void(TKeywordRetrieveDlg*)> read) {
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&answer, read] {
      auto* d = qobject_cast<TKeywordRetrieveDlg*>(QApplication::activeModalWidget());
      if (!d) return;
      answer.stop();
      read(d);
      d->reject();
    });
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

  // The frequency chart below: a clicked bar's item goes to the keyword retrieval.
  TBarChartDlg* frequency = chartPanelHooks().frequencyChart();
  ASSERT_NE(frequency, nullptr);
  ASSERT_EQ(frequency->parentWidget(), panel->BottomPanel);
  frequency->isVbar->click();
  ASSERT_FALSE(frequency->Data().points.empty());
  const QString item = frequency->Data().points[0].label;
  QMenu* opened = nullptr;
  frequency->popupMenu = [&opened](QMenu* menu, const QPoint&) { opened = menu; };
  frequency->ChartClickSeries(0, true, QPoint());
  ASSERT_EQ(opened, frequency->AdvPopupMenu2);  // docked: the tool buttons' menu
  ASSERT_TRUE(frequency->KeywordRetrieval2->isEnabled());
  QStringList checked;
  QTimer answer;
  readRetrievalDialog(answer, [&](TKeywordRetrieveDlg* d) {
    for (int i = 0; i < d->KeywordList->count(); ++i)
      if (d->KeywordList->item(i)->checkState() == Qt::Checked)
        checked << d->KeywordList->item(i)->text();
  });
  answer.start();
  frequency->KeywordRetrieval2->trigger();
  answer.stop();
  EXPECT_EQ(checked, QStringList{item});
  // Its keyword-in-context looks the word up in the list of the frequency page.
  auto* kwic = FormAs<TKwicDlg>("KwicDlg");
  ASSERT_NE(kwic, nullptr);
  frequency->Keywordincontext2->trigger();
  EXPECT_EQ(kwic->KWICList->currentIndex(), 0);
  EXPECT_EQ(kwic->KWICWord->currentText().toUpper(), item.toUpper());
  EXPECT_TRUE(kwic->isVisible());
  kwic->Attach();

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

  // A clicked value is retrieved within the filter's value: two conditions.
  QStringList conditions;
  QTimer answer;
  readRetrievalDialog(answer, [&](TKeywordRetrieveDlg* d) {
    for (int r = 0; r < 2; ++r)
      conditions << d->Var[r]->currentText() + '=' + d->Criteria[r]->currentText();
  });
  panel->ChartClickSeries(0, 0, false, QPoint());
  ASSERT_TRUE(panel->Search2->isEnabled());
  answer.start();
  panel->Search2->trigger();
  answer.stop();
  EXPECT_EQ(conditions, (QStringList{"GROUP=x", "GROUP=y"}));

  // Back on the Frequencies page the panel returns to the Comparisons page.
  // (A pending redisplay of the grid docks it at the next selection instead.)
  windowSettings().program.RedisplayPending = false;
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  EXPECT_EQ(panel->parentWidget(), w->PageComparisons);
  EXPECT_EQ(panel->PanelNo(), kPanelMainHost);
}

TEST_F(ChartPanelWiring, PhraseWindowChartsItsPhrasesByTheVariable) {
  // A run gives the value lists; the phrase list and its hit file stand for an extraction.
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 0; }));
  w->show();
  {
    QFile hits(QDir(GetWorkFolder()).filePath("hits.pos"));
    ASSERT_TRUE(hits.open(QIODevice::WriteOnly));
    hits.write("TEXT THREE\t3\nFIRST TEXT\t1\t3\t3\n");
  }
  PhraseSearch& search = phraseSearch();
  search.FoundPhrases.ClearWithItems();
  search.FoundPhrases.Add("TEXT THREE");
  search.FoundPhrases.Add("FIRST TEXT");
  search.Rows = {{"FIRST TEXT", "3", "2", "66.67%", "2", "0.2"},
                 {"TEXT THREE", "1", "1", "33.33%", "2", "0.5"}};
  auto* phrases = FormAs<TPhraseDlg>("PhraseDlg");
  ASSERT_NE(phrases, nullptr);
  phrases->ShowRows();
  ASSERT_TRUE(w->setActivePage(PageExtraction));
  w->FNotebook->setCurrentIndex(1);
  CallHook(mainWindowHooks().FNotebookChange, 1);
  TChartPanel* panel = ChartPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parentWidget(), phrases->PageComparison);
  EXPECT_EQ(panel->PanelNo(), kPanelPhraseHost);
  // The frequency chart below the charts shows the phrase list's top rows.
  auto* frequencies = FormAs<TBarChartDlg>("BarChartDlg");
  ASSERT_NE(frequencies, nullptr);
  EXPECT_EQ(frequencies->parentWidget(), panel->BottomPanel);
  ASSERT_EQ(frequencies->Data().points.size(), 2u);
  EXPECT_EQ(frequencies->Data().points[0].label, "FIRST TEXT");

  phrases->OpenRightPanelBtnClick();
  phrases->RightNotebook->setCurrentWidget(phrases->PageComparison);
  phrases->PhraseGrid->selectRow(0);
  ASSERT_TRUE(
      waitFor([panel] { return panel->ChartItems() == QChar(31) + QString("FIRST TEXT"); }));
  EXPECT_EQ(panel->areas[0].IndepList->currentText(), "GROUP");
  // Cases 1 and 3 (group x) hold the phrase three times.
  auto points = wordFrequencies(panel);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], std::make_pair(QString("x"), 3.0));
  EXPECT_EQ(points[1], std::make_pair(QString("y"), 0.0));
  panel->areas[0].TheStat->setCurrentIndex(0);  // "Case occurrence"
  EXPECT_EQ(panel->points(0)[0].second, 2);

  // "Palette..." reaches the program's palette dialog.
  TColorPaletteDlg* palette = ColorPaletteDlg();
  ASSERT_NE(palette, nullptr);
  int shown = 0;
  palette->showModal = [&](QDialog&) {
    ++shown;
    palette->ColorPalette->setCurrentIndex(5);
    palette->ApplyChoice();
    return int(QDialog::Accepted);
  };
  panel->areas[0].ChartM->click();
  panel->Chartmenu->hide();
  ASSERT_TRUE(panel->Palette->isEnabled());
  panel->Palette->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(panel->palette(0), 6);

  // "Chart selected rows" takes the frequency chart out on its own, then back below.
  int seenPoints = -1;
  QTimer close;
  close.setInterval(20);
  QObject::connect(&close, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<TBarChartDlg*>(QApplication::activeModalWidget())) {
      seenPoints = int(d->Data().points.size());
      d->reject();
    }
  });
  close.start();
  ASSERT_TRUE(phrases->ChartPhrasesBtn->isEnabled());
  phrases->ChartPhrasesBtn->click();
  close.stop();
  EXPECT_EQ(seenPoints, 1);
  EXPECT_TRUE(frequencies->Docked());
  EXPECT_EQ(frequencies->parentWidget(), panel->BottomPanel);
}

// The topic map takes its look from "Chart Options", opened by its own button.
TEST_F(ChartPanelWiring, TopicMapTakesItsLookFromChartOptions) {
  const MapChartStyle before = MapChartStyleOf("TopicChart1");
  TOpChartDlg* options = OpChartDlg();
  ASSERT_NE(options, nullptr);
  TTopicMDS map;
  map.resize(500, 400);
  map.show();
  map.isBubble3D->setChecked(true);
  options->chooseColor = [](TColor& c) {
    c = 0x0000FF;  // red, as Windows numbers colours
    return true;
  };
  QString chart;
  int series = -1;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != options) return;
    answer.stop();
    chart = options->CurrentChart();
    series = options->CurrentSeries();
    options->BubbleSize->setValue(50);
    options->FrameColor->click();
    options->reject();
  });
  answer.start();
  map.EditBtn->click();
  EXPECT_EQ(chart, "TopicChart1");
  EXPECT_EQ(series, 1);  // the bubbles are shown, so they are edited
  EXPECT_DOUBLE_EQ(map.BubbleScale, 0.5);
  const QImage drawn = map.TopicChart1->grab().toImage();
  EXPECT_EQ(drawn.pixelColor(2, 2), QColor(255, 0, 0));
  options->chooseColor = nullptr;
  MapChartStyleOf("TopicChart1") = before;
  WriteMapChartStyle(before, 0);
  WriteMapChartStyle(before, 1);
}

}  // namespace
}  // namespace vx
