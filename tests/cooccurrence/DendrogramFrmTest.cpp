// The "Cooccurrences" window offscreen on the five-document corpus: the options,
// the dendrogram page with a cluster click, the statistics sheets, docking and
// floating, and the two cluster dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "cooccurrence/CircularFrm.h"
#include "cooccurrence/ClusterChartsFrm.h"
#include "cooccurrence/ClusterDialogsFrm.h"
#include "cooccurrence/ClusterQuality.h"
#include "cooccurrence/Coefficients.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/PairStatisticsFrm.h"
#include "cooccurrence/SilhouetteFrm.h"
#include "cooccurrence/WorkFiles.h"
#include "dictionaries/CategorizationModel.h"
#include "engine/TW_Common_Interface.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

constexpr QChar kDendrogramFrmUnit(31);

class DendrogramFrm : public ::testing::Test {
 protected:
  void SetUp() override {
    twCommon_ContentAnalysis_Clear(0);
    twCommon_ContentAnalysis_DictionaryCustom(
        "A\tAPPLE\t1\r\nB\tBANANA\t1\r\nC\tCHERRY\t1\r\nD\tDATE\t1\r\n", 0);
    twCommon_ContentAnalysis_BeginUpdate(0);
    twCommon_ContentAnalysis_ProcessTextString("Apple banana. Cherry date.\nApple.", 1, 1, 0, 0);
    twCommon_ContentAnalysis_ProcessTextString("Banana apple. Date cherry.", 2, 1, 0, 0);
    twCommon_ContentAnalysis_ProcessTextString("Cherry date. Apple.", 3, 1, 0, 0);
    twCommon_ContentAnalysis_EndUpdate(0);
    RunState& run = runState();
    run.IncludedItems.ClearWithItems();
    for (const char* item : {"A", "B", "C", "D"}) {
      const int k = run.IncludedItems.Add(item);
      run.IncludedItems.SetValue(k, 1, 3);
      run.IncludedItems.SetValue(k, 2, 3);
    }
    run.ProcessedCaseCount = 3;
    run.Counters.Sentences = 7;
    run.Counters.Paragraphs = 4;
    programState().ChosenTextVariables = {"TEXT"};
    programFolders().WorkFolder = test::freshFolder("frm") + "/";
    runHooks().pause = [](int) { QThread::msleep(1); };
    dendrogramWindow() = DendrogramWindowState{};
    cooccurrenceResults() = CooccurrenceResults{};
    dendrogramHooks() = DendrogramHooks{};
    cooccurrenceLinks() = CooccurrenceLinks{};
  }
  void TearDown() override {
    twCommon_ContentAnalysis_Clear(0);
    runState().IncludedItems.ClearWithItems();
    runState().ProcessedCaseCount = 0;
    runHooks() = RunHooks{};
    dendrogramWindow() = DendrogramWindowState{};
    cooccurrenceResults() = CooccurrenceResults{};
    cooccurrenceLinks() = CooccurrenceLinks{};
  }
  test::ScopedInteraction script;
};

TEST_F(DendrogramFrm, OptionsDendrogramClickAndStatistics) {
  QString retrieved;
  int retrievalUnit = -1;
  cooccurrenceLinks().retrieveCodes = [&](const QString& items, int unit) {
    retrieved = items;
    retrievalUnit = unit;
  };
  TDendrogram w;
  w.resize(900, 600);
  w.show();
  w.FormActivate();
  EXPECT_TRUE(w.ClusterWord->isEnabled());
  EXPECT_TRUE(w.ClusterRecords->isEnabled());
  EXPECT_FALSE(w.WindowWord->isVisible());
  w.OccIndicator->setCurrentIndex(kWindowOfWords);
  EXPECT_TRUE(w.WindowWord->isVisible());
  w.OccIndicator->setCurrentIndex(kSameSentence);
  w.Coefficient->setCurrentIndex(0);
  EXPECT_EQ(dendrogramWindow().options.coefficientCode, kJaccard);

  w.DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(cooccurrenceResults().MatrixComputed);
  EXPECT_FALSE(w.treeImage().isNull());
  EXPECT_EQ(w.NbCluster->maximum(), 3);  // n - 1 with single clusters removed
  EXPECT_FALSE(w.SearchDendro->isEnabled());

  // A click on the first leaf selects its whole cluster.
  w.NbCluster->setValue(2);
  const DendrogramDrawing& d = w.drawing();
  ASSERT_GE(d.leafCount, 2);
  const QString first = d.displayList[1];
  w.WTreeMouseDown(d.lineHeight - 7);
  const QString selection = dendrogramWindow().selection;
  EXPECT_TRUE(selection.startsWith(QString(kDendrogramFrmUnit) + first + kDendrogramFrmUnit) ||
              selection.contains(kDendrogramFrmUnit + first + kDendrogramFrmUnit));
  EXPECT_TRUE(w.SearchDendro->isEnabled());
  w.SearchDendroClick();
  EXPECT_EQ(retrieved, selection);
  EXPECT_EQ(retrievalUnit, 2);
  w.WTreeMouseDown(d.height + 50);  // below the last leaf
  EXPECT_TRUE(dendrogramWindow().selection.isEmpty());

  // Statistics: counts and similarities of the same pairs, the agglomeration steps.
  w.DendroNotebook->setCurrentWidget(w.StatSheets->parentWidget());
  EXPECT_TRUE(dendrogramWindow().tablesFilled);
  EXPECT_EQ(w.CountGrid->model()->rowCount(), 4);
  EXPECT_EQ(w.AgglomerationGrid->model()->rowCount(), 3);
  EXPECT_TRUE(w.StatSheets->isTabVisible(0));
  EXPECT_EQ(w.SimilarityGrid->model()->index(1, 1).data().toString(), "1.000");
  w.FullMatrix->setChecked(true);
  EXPECT_EQ(w.CountGrid->model()->index(0, 1).data().toString(),
            w.CountGrid->model()->index(1, 0).data().toString());
  w.StatSheets->setCurrentIndex(1);
  for (int k = 0; k < 5; ++k) w.Increase->trigger();
  EXPECT_FALSE(w.Increase->isEnabled());
  EXPECT_EQ(w.SimilarityGrid->model()->index(1, 1).data().toString(), "1.000000");
  EXPECT_TRUE(w.CurrentSheetText().startsWith("\tA\tB\tC\tD\r\n"));

  // The cosine has no count sheet.
  w.DendroNotebook->setCurrentIndex(0);
  w.Coefficient->setCurrentIndex(kCosine - 1);
  EXPECT_FALSE(cooccurrenceResults().MatrixComputed);
  w.DendroNotebook->setCurrentWidget(w.StatSheets->parentWidget());
  EXPECT_FALSE(w.StatSheets->isTabVisible(0));
  EXPECT_EQ(w.StatSheets->currentIndex(), 1);
  // The statistics grid shown goes to the program's table saver; without one the button is off.
  EXPECT_FALSE(w.SaveStat->isEnabled());
  QTableView* saved = nullptr;
  cooccurrenceLinks().saveGrid = [&](QTableView* grid, const QString&) { saved = grid; };
  TDendrogram withSaver;
  withSaver.StatSheets->setCurrentIndex(1);
  ASSERT_TRUE(withSaver.SaveStat->isEnabled());
  withSaver.SaveStat->click();
  EXPECT_EQ(saved, withSaver.StatSheets->currentWidget());

  const QString picture = test::freshFolder("pictures");
  w.DendroNotebook->setCurrentIndex(1);
  for (const char* name : {"/tree.png", "/tree.svg", "/tree.pdf"}) {
    w.SavePicture(picture + name);
    EXPECT_GT(QFileInfo(picture + name).size(), 100) << name;
  }
}

// "Anchored clustering" computes the matrix and the clustering of the options shown,
// once, and the window stays on its options page.
TEST_F(DendrogramFrm, AnchoredClusteringComputesOnTheOptionsPage) {
  TDendrogram w;
  w.AnchorBtnClick();  // not activated yet: nothing
  EXPECT_FALSE(cooccurrenceResults().MatrixComputed);
  w.FormActivate();
  w.Coefficient->setCurrentIndex(0);
  w.AnchorBtn->click();
  ASSERT_TRUE(cooccurrenceResults().MatrixComputed);
  EXPECT_TRUE(dendrogramWindow().matrixRead);
  EXPECT_EQ(w.DendroNotebook->currentIndex(), 0);
  EXPECT_EQ(dendrogramWindow().ItemNames.size(), 4);
  // Computed already: a second click leaves the selection the first result allows.
  dendrogramWindow().selection = QStringLiteral("kept");
  w.AnchorBtn->click();
  EXPECT_EQ(dendrogramWindow().selection, "kept");
  w.DendroNotebook->setCurrentIndex(1);
  EXPECT_FALSE(w.treeImage().isNull());
}

// A selected cluster goes into the model as a new category. Both saves into the model are
// refused on a locked model.
TEST_F(DendrogramFrm, ClustersIntoTheCategorizationModel) {
  TCategorizationModel& model = currentModel();
  model.tree.fromTabLines({QStringLiteral("FRUIT"), QStringLiteral("\tA")});
  TDendrogram w;
  w.resize(900, 600);
  w.show();
  w.FormActivate();
  w.Reduce->setChecked(false);
  w.DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(dendrogramWindow().matrixRead);
  w.NbCluster->setValue(1);  // one cluster of all four items
  w.WTreeMouseDown(w.drawing().lineHeight - 7);
  ASSERT_EQ(dendrogramWindow().selectedNames().size(), 4);

  model.info.setLock(ModelLock::Inclusion, true);
  w.ToCategorizationClick();
  EXPECT_EQ(script->texts("message"), QStringList{"The categorization model cannot be changed."});
  w.SaveClusterBtn->click();
  EXPECT_EQ(script->texts("message").size(), 2);
  EXPECT_EQ(model.tree.toTabLines().size(), 2);
  model.info.setLock(ModelLock::Inclusion, false);

  // Only the items not in the model yet, under the category typed.
  (*script).inputs.push_back(QStringLiteral("SWEET"));
  w.ToCategorizationClick();
  const QStringList lines = model.tree.toTabLines();
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(lines.contains(QStringLiteral("SWEET")));
  EXPECT_EQ(lines.filter(QRegularExpression("^\\t[ABCD]")).size(), 4)
      << lines.join(u'|').toStdString();

  model.tree.fromTabLines({});
}

TEST_F(DendrogramFrm, DockingAndFloating) {
  QWidget host, main;
  main.resize(1000, 800);
  bool left = false;
  cooccurrenceLinks().dockHost = [&] { return &host; };
  cooccurrenceLinks().mainWindow = [&] { return &main; };
  cooccurrenceLinks().leaveDockPage = [&] { left = true; };
  auto* w = new TDendrogram;
  w->Attach();
  EXPECT_TRUE(w->isDocked());
  EXPECT_EQ(w->parentWidget(), &host);
  EXPECT_FALSE(w->StatusBar->isVisibleTo(w));
  w->Detach();
  EXPECT_TRUE(left);
  EXPECT_FALSE(w->isDocked());
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->width(), 940);
  EXPECT_TRUE(w->StatusBar->isVisibleTo(w));
  w->Attach();
  EXPECT_EQ(w->parentWidget(), &host);
  delete w;
}

TEST(ClusterDialogs, MinimumItemsAndVariableNames) {
  test::ScopedInteraction script;
  const QString iniBefore = programFolders().ProgramIniFile;
  programFolders().ProgramIniFile = test::freshFolder("ini") + "/verbolex.ini";
  // Clusters of sizes 3, 1 and 2.
  TSaveClusterDlg clusters({1, 1, 2, 3, 1, 3}, 3);
  EXPECT_EQ(clusters.Panel1->text(), "2 clusters out of 3");
  clusters.MinItems->setValue(3);
  EXPECT_EQ(clusters.Panel1->text(), "1 clusters out of 3");
  EXPECT_TRUE(clusters.OkBtn->isEnabled());
  clusters.MinItems->setValue(4);
  EXPECT_EQ(clusters.Panel1->text(), "0 clusters out of 3");
  EXPECT_FALSE(clusters.OkBtn->isEnabled());
  clusters.MinItems->setValue(1);
  EXPECT_TRUE(clusters.OkBtn->isEnabled());

  TSaveCaseClusterDlg name;
  EXPECT_EQ(name.VarName->text(), "CLUSTER");
  const struct {
    const char* typed;
    bool accepted;
  } names[] = {{"1ABC", false}, {"cluster", false}, {"CLUSTER", true}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.typed);
    script->clear();
    name.setResult(QDialog::Rejected);
    name.VarName->setText(n.typed);
    name.BitBtn1Click();
    EXPECT_EQ(name.result() == QDialog::Accepted, n.accepted);
    EXPECT_EQ(script->texts("message").contains("Invalid var name"), !n.accepted);
  }
  // Blanks and "-" cannot be typed.
  int pos = 0;
  QString typed = "A B";
  EXPECT_EQ(name.VarName->validator()->validate(typed, pos), QValidator::Invalid);
  typed = "A-B";
  EXPECT_EQ(name.VarName->validator()->validate(typed, pos), QValidator::Invalid);

  TSelectCloseDlg select;
  EXPECT_EQ(select.NbItems->value(), 30);
  EXPECT_TRUE(select.isAcrossAll->isChecked());
  select.NbItems->setValue(12);
  select.isForEach->setChecked(true);
  select.WriteSettings();
  TSelectCloseDlg again;
  EXPECT_EQ(again.NbItems->value(), 12);
  EXPECT_TRUE(again.isForEach->isChecked());
  programFolders().ProgramIniFile = iniBefore;
}

// The dendrogram page's silhouette button opens the window for the current cut;
// its cluster count re-cuts the window's tree. The status shows the cophenetic value.
TEST_F(DendrogramFrm, SilhouetteWindowAndCophenetic) {
  TDendrogram w;
  w.resize(900, 600);
  w.show();
  w.FormActivate();
  w.OccIndicator->setCurrentIndex(kSameSentence);
  w.Coefficient->setCurrentIndex(0);
  w.DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(cooccurrenceResults().MatrixComputed);
  EXPECT_TRUE(w.StatusBar->currentMessage().startsWith("Cophenetic = "));
  const double r = CurrentCopheneticCorrelation(false);
  EXPECT_EQ(w.StatusBar->currentMessage(), CopheneticText(r));
  EXPECT_TRUE(r == -9 || (r >= -1 && r <= 1));
  w.NbCluster->setValue(2);
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<TSilhouetteDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    seen = true;
    EXPECT_EQ(dlg->windowTitle(), "Silhouette Analysis");
    EXPECT_EQ(dlg->NbCluster->value(), 2);
    const SilhouetteResult& result = dlg->result();
    EXPECT_EQ(dlg->SilGrid->rowCount(), int(result.rows.size()));
    EXPECT_TRUE(dlg->Title->text().startsWith("Average Silhouette Coefficient = "));
    // Every row against the core on the same cut.
    const SilhouetteResult again = SilhouetteOfCurrentCut(2, false);
    ASSERT_EQ(again.rows.size(), result.rows.size());
    for (std::size_t k = 0; k < again.rows.size(); ++k)
      EXPECT_EQ(dlg->SilGrid->item(int(k), 2)->text(),
                QString::number(again.rows[k].silhouette, 'f', 3));
    // Hovering a bar names its item in the caption.
    if (!result.rows.empty()) {
      QWidget* chart = dlg->findChild<QWidget*>("Chart1");
      ASSERT_NE(chart, nullptr);
      QMouseEvent move(QEvent::MouseMove, QPointF(chart->width() / 2.0, 11), QPointF(),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(chart, &move);
      EXPECT_EQ(dlg->windowTitle(), "Silhouette Analysis - " +
                                        cooccurrenceResults().itemNames[result.rows[0].item - 1]);
    }
    dlg->NbCluster->setValue(3);
    EXPECT_EQ(w.NbCluster->value(), 3) << "the count goes back to the Cooccurrences window";
    EXPECT_EQ(dlg->summary().size(), 2);
    EXPECT_TRUE(dlg->summary().last().startsWith("3\t"));
    dlg->close();
  });
  w.SilhouetteBtn->click();
  EXPECT_TRUE(seen);
}

// The statistics page's "Statistics" sheet: the pairs at "Min Freq:" 0 are every
// pair; raising the minimum drops rows without reading the table again.
TEST_F(DendrogramFrm, PairStatisticsSheet) {
  TDendrogram w;
  w.resize(900, 600);
  w.show();
  w.FormActivate();
  w.OccIndicator->setCurrentIndex(kSameSentence);
  w.Coefficient->setCurrentIndex(0);
  w.DendroNotebook->setCurrentWidget(w.StatSheets->parentWidget());
  ASSERT_TRUE(cooccurrenceResults().MatrixComputed);
  ASSERT_TRUE(w.StatSheets->isTabVisible(3));
  w.StatSheets->setCurrentWidget(w.PairStatistics);
  TPairStatistics* p = w.PairStatistics;
  p->MinFreq->setValue(0);
  p->FindPhrasesBtn->click();
  // Sentences: C-D together three times, A-B twice, no other pair.
  ASSERT_EQ(p->WordGrid->rowCount(), 6);
  EXPECT_EQ(p->WordGrid->item(0, 0)->text() + p->WordGrid->item(0, 1)->text(), "CD");
  EXPECT_EQ(p->WordGrid->item(0, 2)->text(), "3");
  EXPECT_EQ(p->WordGrid->item(1, 2)->text(), "2");
  EXPECT_EQ(p->WordGrid->item(5, 2)->text(), "0");
  EXPECT_EQ(p->WordGrid->horizontalHeaderItem(3)->text(), "JACCARD");
  // Raising: no file is read (the folder is emptied first).
  QDir(CooccurrenceWorkFolder()).removeRecursively();
  p->MinFreq->setValue(3);
  ASSERT_EQ(p->WordGrid->rowCount(), 1);
  EXPECT_EQ(p->WordGrid->item(0, 2)->text(), "3");
  EXPECT_TRUE(script->texts("error").isEmpty());
}

// "Circular dendrogram" replaces the tree by the circle; a click selects the cluster
// for the page's commands, and the options dialog changes the links.
TEST_F(DendrogramFrm, CircularDendrogramSelectsClusters) {
  cooccurrenceLinks().retrieveCodes = [](const QString&, int) {};
  TDendrogram w;
  w.resize(900, 700);
  w.show();
  w.FormActivate();
  w.OccIndicator->setCurrentIndex(kSameSentence);
  w.Coefficient->setCurrentIndex(0);
  w.Reduce->setChecked(false);
  w.DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(cooccurrenceResults().MatrixComputed);
  w.NbCluster->setValue(2);
  w.CircularBtn->click();
  ASSERT_TRUE(w.CircularImage->isVisible());
  EXPECT_FALSE(w.WTree->isVisible());
  EXPECT_TRUE(w.CircularOptionsBtn->isVisible());
  const CircularDrawing& d = w.CircularImage->drawing();
  ASSERT_EQ(d.labels.size(), 4u);
  EXPECT_FALSE(w.CircularImage->image().isNull());
  // A click just inside the first label selects its cluster.
  const double a = (d.angles[0] - d.labelStep / 2) * 3.14159265359 / 180;
  const QPoint p(d.centre.x() + int(0.8 * d.radius * std::cos(a)),
                 d.centre.y() - int(0.8 * d.radius * std::sin(a)));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), w.CircularImage->mapToGlobal(QPointF(p)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.CircularImage, &press);
  const QString first = w.CircularImage->dendrogram().CircleItems[0];
  EXPECT_TRUE(
      dendrogramWindow().selection.contains(kDendrogramFrmUnit + first + kDendrogramFrmUnit));
  EXPECT_TRUE(w.SearchDendro->isEnabled());
  // Options: curved links put every arc just inside the circle.
  w.CircularImage->showModal = [](QDialog& dialog) {
    auto* options = qobject_cast<TCircularDendrogramDlg*>(&dialog);
    EXPECT_NE(options, nullptr);
    if (options) options->Curved->setChecked(true);
    return int(QDialog::Accepted);
  };
  w.CircularOptionsBtn->click();
  for (int u : w.CircularImage->drawing().arcRadii)
    EXPECT_EQ(u, int(std::lround(0.98 * w.CircularImage->drawing().radius)) - 2);
  w.CircularBtn->click();
  EXPECT_TRUE(w.WTree->isVisible());
}

// The charts beside the tree: the selected cluster's items by the values of a
// variable, with the counting of the core.
TEST_F(DendrogramFrm, ClusterChartsFollowTheSelection) {
  RunState& run = runState();
  auto values = std::make_unique<FastStringList>();
  const int x = values->Add("x");
  values->SetValue(x, 1, 10);
  values->SetValue(x, 2, 2);
  values->AddRecordNo(x, 1);
  values->AddRecordNo(x, 2);
  const int y = values->Add("y");
  values->SetValue(y, 1, 5);
  values->SetValue(y, 2, 1);
  values->AddRecordNo(y, 3);
  run.ValueListVariables = {"GROUP"};
  run.ValueTokenLists.clear();
  run.ValueTokenLists.push_back(std::move(values));
  programState().ChosenIndependentVariables = {"GROUP"};
  TDendrogram w;
  w.resize(1100, 700);
  w.show();
  w.FormActivate();
  w.OccIndicator->setCurrentIndex(kSameSentence);
  w.Coefficient->setCurrentIndex(0);
  w.DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(cooccurrenceResults().MatrixComputed);
  auto* charts = w.findChild<TClusterCharts*>("ClusterCharts");
  ASSERT_NE(charts, nullptr);
  EXPECT_EQ(charts->panels[0].IndepList->itemText(1), "GROUP");
  w.NbCluster->setValue(2);
  const DendrogramDrawing& d = w.drawing();
  w.WTreeMouseDown(d.lineHeight - 7);
  const QStringList items = dendrogramWindow().selectedNames();
  ASSERT_FALSE(items.isEmpty());
  charts->panels[0].IndepList->setCurrentIndex(1);
  charts->panels[0].TheStat->setCurrentIndex(2);  // "Word Frequency"
  EXPECT_TRUE(charts->chartShown(0));
  QStringList sorted = items;
  sorted.sort();
  const auto expected = ComputeItemFrequenciesByValue(sorted, "GROUP");
  const auto bars = charts->bars(0);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].first, "x");
  EXPECT_EQ(bars[0].second, expected[0].occurrences);
  EXPECT_EQ(bars[1].second, expected[1].occurrences);
  EXPECT_GT(bars[0].second + bars[1].second, 0);
  EXPECT_FALSE(charts->chartShown(1));  // "<none>"

  // A click on a bar: the menu's retrieval names the bar and limits the cluster's items
  // to the bar's value; a click beside the bars takes it back.
  QString retrieved, condition;
  int unit = -1;
  cooccurrenceLinks().retrieveWhere = [&](const QString& i, int u, const QString& c) {
    retrieved = i;
    unit = u;
    condition = c;
  };
  TClusterCharts::Panel& top = charts->panels[0];
  EXPECT_FALSE(top.Search2->isEnabled());
  charts->ChartClickSeries(0, 1, false, QPoint());
  EXPECT_EQ(top.Search2->text(), "Keyword retrieval for y...");
  ASSERT_TRUE(top.Search2->isEnabled());
  top.Search2->trigger();
  EXPECT_EQ(retrieved, kDendrogramFrmUnit + items.join(kDendrogramFrmUnit) + kDendrogramFrmUnit);
  EXPECT_EQ(unit, 2);  // sentences
  EXPECT_EQ(condition, "GROUP\ty");
  charts->ChartClickBackground(0);
  EXPECT_FALSE(top.Search2->isEnabled());
  top.AsTexttable->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(),
            QString("GROUP\tWord Frequency\r\nx\t%1\r\ny\t%2\r\n")
                .arg(bars[0].second)
                .arg(bars[1].second));
  top.Asbitmap->trigger();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());

  // " Select variables...": after OK the lists are rebuilt, the first on its first
  // variable, the second on its second.
  ASSERT_EQ(top.IndepList->itemText(top.IndepList->count() - 1), " Select variables...");
  cooccurrenceLinks().chooseIndependentVariables = [] {
    programState().ChosenIndependentVariables = {"GROUP", "OTHER"};
    return true;
  };
  charts->panels[1].IndepList->setCurrentIndex(charts->panels[1].IndepList->count() - 1);
  EXPECT_EQ(charts->panels[1].IndepList->currentText(), "OTHER");
  EXPECT_EQ(top.IndepList->currentText(), "GROUP");
  EXPECT_EQ(top.IndepList->count(), 4);

  charts->panels[0].isLineChart->click();
  EXPECT_EQ(charts->bars(0).size(), 2u);
  run.ValueListVariables.clear();
  run.ValueTokenLists.clear();
  programState().ChosenIndependentVariables.clear();
}

// "Perform crosstab on cluster solution": the export dialog's minimum, then the clusters
// as "cluster TAB word TAB n" lines for the crosstab run; the cut comes back.
TEST_F(DendrogramFrm, CrosstabOfTheClusterSolution) {
  TDendrogram w;
  w.resize(1100, 700);
  w.show();
  w.FormActivate();
  w.OccIndicator->setCurrentIndex(kSameSentence);
  w.Coefficient->setCurrentIndex(0);
  w.DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(cooccurrenceResults().MatrixComputed);
  w.NbCluster->setValue(2);
  // Naming reads no record texts without a text variable (this fixture has no data file).
  programState().ChosenTextVariables.clear();
  EXPECT_FALSE(w.CrosstabBtn->isEnabled());  // no crosstab to show
  QStringList dictionary;
  cooccurrenceLinks().crosstabClusters = [&](const QStringList& lines) {
    dictionary = lines;
    w.NbCluster->setValue(3);  // what a run may do to the cut
  };
  w.PaintDendrogram(false);
  ASSERT_TRUE(w.CrosstabBtn->isEnabled());
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TSaveClusterDlg*>(QApplication::activeModalWidget());
    if (d) {
      d->MinItems->setValue(1);
      d->accept();
    }
  });

  w.CrosstabBtn->click();
  ASSERT_EQ(dictionary.size(), 4);
  const DendrogramWindowState& state = dendrogramWindow();
  for (const QString& line : dictionary) {
    const QStringList f = line.split(u'\t');
    ASSERT_EQ(f.size(), 3) << line.toStdString();
    EXPECT_EQ(f[2], "1");
    EXPECT_TRUE(state.ItemNames.contains(f[1]));
  }
  EXPECT_EQ(w.NbCluster->value(), 2);
  EXPECT_EQ(state.clusterCount, 2);
}

TEST(ClusterCrosstab, DictionaryLinesAndDateGroups) {
  EXPECT_EQ(
      ClusterCrosstabDictionary({"FRUIT", "\tAPPLE (1)", "\tCATEGORY", "\t\tpear (12)",
                                 "\t\tplum pie (3)", "SINGLE", "\tDATE (1)"}),
      QStringList({"FRUIT\tAPPLE\t1", "FRUIT\tpear\t12", "FRUIT\tplum pie\t3", "SINGLE\tDATE\t1"}));
  // Two days of one month and one of the next: merged in key order, sums kept.
  const std::vector<ItemValueFrequency> days = {
      {"20240203", 4, 2, 100, 3}, {"20240115", 1, 1, 50, 2}, {"20240120", 2, 1, 30, 1}};
  const auto months = GroupValueFrequencies(days, [](const QString& v) { return v.left(6); });
  ASSERT_EQ(months.size(), 2u);
  EXPECT_EQ(months[0].value, "202401");
  EXPECT_EQ(months[0].occurrences, 3);
  EXPECT_EQ(months[0].cases, 2);
  EXPECT_EQ(months[0].words, 80);
  EXPECT_EQ(months[0].allCases, 3);
  EXPECT_EQ(months[1].value, "202402");
  EXPECT_EQ(ClusterChartValue(months[0], 3), 3.0 / 80 * 10000);
}

}  // namespace
}  // namespace vx
