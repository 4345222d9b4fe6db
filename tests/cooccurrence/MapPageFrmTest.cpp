// The "Mapping" page offscreen on a four-item corpus: both maps computed and drawn
// from the window's notebook, the seed history, the errors shown, the view
// handlers, the picture files and the video of the rocking 3D map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDial>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <map>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/MapPageFrm.h"
#include "cooccurrence/MapVideo.h"
#include "engine/TW_Common_Interface.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

class MapPage : public ::testing::Test {
 protected:
  void SetUp() override {
    twCommon_ContentAnalysis_Clear(0);
    twCommon_ContentAnalysis_DictionaryCustom(
        "A\tAPPLE\t1\r\nB\tBANANA\t1\r\nC\tCHERRY\t1\r\nD\tDATE\t1\r\n", 0);
    twCommon_ContentAnalysis_BeginUpdate(0);
    twCommon_ContentAnalysis_ProcessTextString("Apple banana. Cherry date.\nApple.", 1, 1, 0, 0);
    twCommon_ContentAnalysis_ProcessTextString("Banana apple. Date cherry.", 2, 1, 0, 0);
    twCommon_ContentAnalysis_ProcessTextString("Cherry date. Apple banana.", 3, 1, 0, 0);
    twCommon_ContentAnalysis_ProcessTextString("Date. Apple cherry.", 4, 1, 0, 0);
    twCommon_ContentAnalysis_EndUpdate(0);
    RunState& run = runState();
    run.IncludedItems.ClearWithItems();
    const double frequency[] = {6, 3, 4, 4};
    int f = 0;
    for (const char* item : {"A", "B", "C", "D"}) {
      const int k = run.IncludedItems.Add(item);
      run.IncludedItems.SetValue(k, 1, frequency[f++]);
      run.IncludedItems.SetValue(k, 2, 3);
    }
    run.ProcessedCaseCount = 4;
    run.Counters.Sentences = 9;
    run.Counters.Paragraphs = 5;
    programState().ChosenTextVariables = {"TEXT"};
    folder = test::freshFolder("maps");
    programFolders().WorkFolder = folder + "/";
    runHooks().pause = [](int) { QThread::msleep(1); };
    dendrogramWindow() = DendrogramWindowState{};
    cooccurrenceResults() = CooccurrenceResults{};
    dendrogramHooks() = DendrogramHooks{};
    cooccurrenceLinks() = CooccurrenceLinks{};
    cooccurrenceLinks().clusterColor = [](int k) {
      return QColor::fromHsv(k * 60 % 360, 255, 200);
    };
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
  // The window on its mapping page.
  std::unique_ptr<TDendrogram> openMaps() {
    auto w = std::make_unique<TDendrogram>();
    w->resize(1000, 700);
    w->show();
    w->FormActivate();
    w->Reduce->setChecked(false);
    w->DendroNotebook->setCurrentWidget(w->Mapping);
    return w;
  }
  QString folder;
  test::ScopedInteraction script;
};

TEST_F(MapPage, BothMapsFromTheNotebook) {
  auto w = openMaps();
  TMapPage& m = *w->Mapping;
  ASSERT_TRUE(dendrogramWindow().map2DReady);
  EXPECT_EQ(m.Charts->currentWidget(), m.Chart1);
  ASSERT_EQ(m.Chart1->scene.points.size(), 4u);
  EXPECT_GT(m.MapRadius, 0);
  EXPECT_EQ(m.SeedHistory->count(), 0);  // classical scaling adds no history line
  EXPECT_TRUE(m.Status2D.startsWith(" Stress = ")) << m.Status2D.toStdString();
  // Every dimension spans the map's half-width 1.
  double largest = 0;
  for (double v : m.Scaling2D.Coordinates.v) largest = std::max(largest, std::abs(v));
  EXPECT_DOUBLE_EQ(largest, 1.0);
  // The bubble of the most frequent item (A, 6) has the full factor.
  EXPECT_NEAR(m.Chart1->scene.points[0].radius, m.BubbleFactor2D, 1e-12);

  m.Show3Dbtn->click();
  ASSERT_TRUE(dendrogramWindow().map3DReady);
  EXPECT_EQ(m.Charts->currentWidget(), m.Chart2);
  EXPECT_EQ(m.Chart2->scene.points.size(), 4u);
  EXPECT_TRUE(m.MDS3DBar->isVisibleTo(&m));
  EXPECT_FALSE(m.MDS2DBar->isVisibleTo(&m));
  // The 3D map starts from random points, but with classical scaling chosen no
  // history line is added.
  EXPECT_EQ(m.SeedHistory->count(), 0);
  m.RandomLocation->setChecked(true);
  m.RecomputeMDS();
  ASSERT_EQ(m.SeedHistory->count(), 1);
  EXPECT_TRUE(m.SeedHistory->item(0)->text().startsWith("3D - Stress: "));

  // Both maps to every picture format.
  for (bool three : {false, true})
    for (const char* suffix : {".png", ".svg", ".pdf"}) {
      const QString file = folder + (three ? "/map3" : "/map2") + suffix;
      m.SaveMap(three, file);
      EXPECT_GT(QFileInfo(file).size(), 100) << file.toStdString();
    }
  const QImage picture(folder + "/map2.png");
  EXPECT_EQ(picture.size(), m.Chart1->size());

  // "Copy as a text table" is not there yet.
  m.Copy2D->menu()->actions().at(2)->trigger();
  EXPECT_EQ(script->texts("message"), QStringList{"Not available yet!"});

  // "Print" opens the preview; what it prints is the map on white, the screen keeps its ground.
  m.Chart2->look.background = Qt::black;
  QStringList previewed;
  mapPrintPreviewRunner() = [&](QPrintPreviewDialog& preview) {
    const QString pdf = folder + QStringLiteral("/print%1.pdf").arg(previewed.size());
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    Q_EMIT preview.paintRequested(&printer);
    previewed << pdf;
    return int(QDialog::Accepted);
  };
  m.Print3D->click();
  m.Show2DBtn->click();
  m.Print2D->click();
  mapPrintPreviewRunner() = nullptr;
  ASSERT_EQ(previewed.size(), 2);
  for (const QString& pdf : previewed) EXPECT_GT(QFileInfo(pdf).size(), 500) << pdf.toStdString();
  EXPECT_EQ(m.Chart2->look.background, QColor(Qt::black));
}

TEST_F(MapPage, SeedHistoryReproducesARandomStart) {
  auto w = openMaps();
  TMapPage& m = *w->Mapping;
  m.RandomLocation->setChecked(true);
  EXPECT_TRUE(m.Shuffle2->isVisibleTo(&m));
  m.RandomSeed->setText("4711");
  m.Recompute2D();
  ASSERT_EQ(m.SeedHistory->count(), 1);
  const QString line = m.SeedHistory->item(0)->text();
  EXPECT_TRUE(line.startsWith("2D - Stress: ")) << line.toStdString();
  EXPECT_TRUE(line.endsWith("  Seed: 4711")) << line.toStdString();
  const std::vector<double> first = m.Scaling2D.Coordinates.v;
  m.Recompute2D();  // the same seed gives the same line: nothing added
  EXPECT_EQ(m.SeedHistory->count(), 1);
  EXPECT_EQ(m.Scaling2D.Coordinates.v, first);

  // A clock seed, then its history line puts the seed back.
  m.RandomSeed->setText("");
  m.Recompute2D();
  ASSERT_EQ(m.SeedHistory->count(), 2);
  const std::vector<double> clock = m.Scaling2D.Coordinates.v;
  m.SeedHistoryDblClick(1);
  EXPECT_FALSE(dendrogramWindow().map2DReady);
  EXPECT_EQ(m.RandomSeed->text(), SeedFromHistoryLine(m.SeedHistory->item(1)->text()));
  m.Show2DBtnClick();
  EXPECT_EQ(m.Scaling2D.Coordinates.v, clock);
}

TEST_F(MapPage, FaultsAndClusterColours) {
  auto w = openMaps();
  TMapPage& m = *w->Mapping;
  // One cluster: one colour.
  m.NbCluster1->setValue(1);
  const QColor first = m.Chart1->scene.points[0].colour;
  for (const MapPoint& p : m.Chart1->scene.points) EXPECT_EQ(p.colour, first);
  m.NbCluster1->setValue(3);
  int colours = 0;
  for (const MapPoint& p : m.Chart1->scene.points) colours += p.colour != first;
  EXPECT_GT(colours, 0);

  // Boosting multiplies the dissimilarities between clusters once per matrix read,
  // however often the map is computed again.
  const SquareMatrix plain = dendrogramWindow().DissimilarityMatrix;
  const std::vector<int> clusters = dendrogramWindow().ItemCluster;
  m.Boost1->click();
  EXPECT_TRUE(m.BoostOption->isChecked());
  EXPECT_TRUE(m.Boost2->isChecked());
  ASSERT_TRUE(dendrogramWindow().map2DReady);
  m.ToleranceValue->setValue(5);  // an option change: the map is computed again when shown
  m.Show2DBtnClick();
  ASSERT_TRUE(dendrogramWindow().map2DReady);
  int boosted = 0;
  for (int i = 1; i <= plain.n; ++i)
    for (int j = 1; j <= plain.n; ++j) {
      const double expected =
          i != j && clusters[i] != clusters[j] ? plain.at(i, j) * 1.075 : plain.at(i, j);
      EXPECT_NEAR(dendrogramWindow().DissimilarityMatrix.at(i, j), expected, 1e-12);
      boosted += expected != plain.at(i, j);
    }
  EXPECT_GT(boosted, 0);
  m.Boost1->click();
  EXPECT_FALSE(m.BoostOption->isChecked());

  // "Real time animation": the map is drawn from snapshots while the scaling runs,
  // and the result replaces them at the end.
  m.Animation->setChecked(true);
  m.ToleranceValue->setValue(9);
  m.MaxIterations->setValue(400);
  m.RandomLocation->setChecked(true);
  m.RandomSeed->setText("5");
  m.Recompute2D();
  EXPECT_GT(m.progressRedraws(), 0);
  ASSERT_TRUE(dendrogramWindow().map2DReady);
  double x = 0, y = 0;
  RotateByDial(m.Scaling2D.Coordinates(1, 1), m.Scaling2D.Coordinates(1, 2), m.Wheel1->value(), x,
               y);
  EXPECT_DOUBLE_EQ(m.Chart1->scene.points[0].x, x);
  EXPECT_DOUBLE_EQ(m.Chart1->scene.points[0].y, y);

  // A negative proximity is reported, and no map is passed off as a result.
  SquareMatrix& d = dendrogramWindow().DissimilarityMatrix;
  d(1, 2) = d(2, 1) = -0.5;
  m.Recompute2D();
  EXPECT_EQ(script->texts("message").value(0), "Negative DHat!");
  EXPECT_FALSE(dendrogramWindow().map2DReady);
  EXPECT_FALSE(dendrogramWindow().running);
}

// With single-item clusters removed, a new cluster count maps only the items of
// larger clusters, each in the colour of its own cluster.
TEST_F(MapPage, ReducedMatrixKeepsEachItemsCluster) {
  auto w = openMaps();
  TMapPage& m = *w->Mapping;
  w->Reduce->setChecked(true);
  m.NbCluster1->setValue(3);
  const DendrogramWindowState& s = dendrogramWindow();
  ASSERT_TRUE(s.map2DReady);
  const QStringList all = s.ItemNamesAndMerges.mid(0, int(s.ItemCluster.size()) - 1);
  std::map<int, int> size;
  for (std::size_t i = 1; i < s.ItemCluster.size(); ++i) ++size[s.ItemCluster[i]];
  int kept = 0;
  for (const auto& [cluster, count] : size) kept += count > 1 ? count : 0;
  ASSERT_EQ(int(m.Chart1->scene.points.size()), kept);
  for (const MapPoint& p : m.Chart1->scene.points) {
    const int item = all.indexOf(p.label) + 1;
    ASSERT_GT(item, 0);
    EXPECT_GT(size[s.ItemCluster[item]], 1);
    EXPECT_EQ(p.colour, cooccurrenceLinks().clusterColor(s.ItemCluster[item]));
  }
}

TEST_F(MapPage, ViewHandlers) {
  auto w = openMaps();
  TMapPage& m = *w->Mapping;
  m.Show3Dbtn->click();
  ASSERT_TRUE(dendrogramWindow().map3DReady);
  // Flip with the dial at 0 only cycles the axes; the dial then shows 181.
  m.Wheel2->setValue(0);
  const MdsCoordinates before = m.Scaling3D.Coordinates;
  m.FlipAxes->click();
  EXPECT_EQ(m.Wheel2->value(), 181);
  EXPECT_NEAR(m.Scaling3D.Coordinates(1, 1), before.at(1, 2), 1e-12);
  EXPECT_NEAR(m.Scaling3D.Coordinates(1, 3), before.at(1, 1), 1e-12);
  // Dragging across the whole chart width turns the view by 100 degrees.
  m.RotateBtn->click();
  ASSERT_TRUE(m.Chart2->rotateMode);
  const int rotation = m.Chart2->view3D.view.rotation;
  const auto mouse = [&](QEvent::Type type, int x) {
    QMouseEvent e(type, QPointF(x, 100), m.Chart2->mapToGlobal(QPointF(x, 100)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(m.Chart2, &e);
  };
  mouse(QEvent::MouseButtonPress, 0);
  mouse(QEvent::MouseMove, m.Chart2->width());
  mouse(QEvent::MouseButtonRelease, m.Chart2->width());
  EXPECT_EQ(m.Chart2->view3D.view.rotation, rotation + 100);
  m.RotateBtn->click();
  // F11 hides the tool bars and tabs; again brings them back.
  QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
  QApplication::sendEvent(m.Chart2, &f11);
  EXPECT_TRUE(w->isFullScreenView());
  EXPECT_FALSE(w->DendroNotebook->tabBar()->isVisible());
  EXPECT_FALSE(m.Show2DBtn->isVisible());
  QApplication::sendEvent(w.get(), &f11);
  EXPECT_FALSE(w->isFullScreenView());
  // "Hide menus" of the 2D map's copy menu does the same.
  auto* hide = m.Copy2D->menu()->findChild<QAction*>("HideMenus2D");
  ASSERT_NE(hide, nullptr);
  hide->trigger();
  EXPECT_TRUE(w->isFullScreenView());
  hide->trigger();
  EXPECT_FALSE(w->isFullScreenView());
  EXPECT_TRUE(w->DendroNotebook->tabBar()->isVisible());
  EXPECT_TRUE(m.Show2DBtn->isVisible());
  // Walls off: white chart with a border.
  m.ViewWalls->click();
  EXPECT_FALSE(m.Chart2->view3D.walls);
  EXPECT_TRUE(m.Chart2->border);
  // Bubbles instead of points.
  m.isBubble3D->click();
  EXPECT_TRUE(m.Chart2->view3D.bubbles);
  // The rocking animation turns the view; the video needs it.
  EXPECT_FALSE(m.VideoBtn->isEnabled());
  m.AnimateBtn->click();
  EXPECT_TRUE(m.VideoBtn->isEnabled());
  const View3D start = m.Chart2->view3D.view;
  for (int t = 0; t < 40; ++t) m.Timer1Timer();
  EXPECT_LE(std::abs(m.Chart2->view3D.view.rotation - start.rotation), 25);
  EXPECT_NE(m.Chart2->view3D.view.elevation, start.elevation);
  m.AnimateBtn->click();
  EXPECT_FALSE(m.VideoBtn->isEnabled());
}

// Ctrl+Shift+D: the mapping page's 3D map with large labels and markers, rocking.
TEST_F(MapPage, ShowcaseKey) {
  auto w = std::make_unique<TDendrogram>();
  w->resize(1000, 700);
  w->show();
  w->FormActivate();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::sendEvent(w.get(), &key);
  TMapPage& m = *w->Mapping;
  EXPECT_EQ(w->DendroNotebook->currentWidget(), w->Mapping);
  ASSERT_TRUE(dendrogramWindow().map3DReady);
  EXPECT_TRUE(m.Show3Dbtn->isChecked());
  EXPECT_TRUE(m.Timer1->isActive());
  EXPECT_EQ(m.Chart2->look.labelFont.pointSize(), 18);
  EXPECT_EQ(m.Chart2->look.pointSize, 15);
  EXPECT_EQ(m.Chart2->look.pointStyle, 3);
}

// Twenty ticks of the animation recorded, saved under the chosen name and read
// back; a cancelled save leaves no file; the scratch file goes in both cases.
TEST_F(MapPage, VideoOfTheRockingMap) {
  auto w = openMaps();
  TMapPage& m = *w->Mapping;
  m.Show3Dbtn->click();
  ASSERT_TRUE(dendrogramWindow().map3DReady);
  m.AnimateBtn->click();
  const QString target = folder + "/rocking.avi";
  for (const QString& answer : {target, QString()}) {
    m.chooseVideoFile = [answer] { return answer; };
    m.VideoBtn->click();
    ASSERT_TRUE(QFileInfo::exists(folder + "/temp.avi"));
    EXPECT_TRUE(w->windowTitle().isEmpty());
    for (int t = 0; t < 20; ++t) m.Timer1Timer();
    EXPECT_EQ(m.recordedFrames(), 20);
    m.VideoBtn->click();
    EXPECT_FALSE(QFileInfo::exists(folder + "/temp.avi"));
    EXPECT_EQ(w->windowTitle(), "Cooccurrences");
  }
  const VideoFileInfo info = ReadVideoFileInfo(target);
  EXPECT_EQ(info.frames, 20);
  EXPECT_EQ(info.codec, "mjpeg");
  EXPECT_EQ(info.container, "avi");
  EXPECT_EQ(info.width, m.Chart2->width() & ~1);
  EXPECT_EQ(info.height, m.Chart2->height() & ~1);
  QFile::remove(target);
  // Cancelled: nothing written.
  EXPECT_EQ(QDir(folder).entryList({"*.avi"}), QStringList());
}

}  // namespace
}  // namespace vx
