#pragma once
// The "Mapping" page of the co-occurrence window: the 2D map (Chart1) and the
// rotatable 3D map (Chart2) of the items placed by multidimensional scaling,
// coloured by cluster, with bubbles, link lines, cluster boosting, zoom, rocking
// animation and its video; and the scaling options of the options page.
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "cooccurrence/CooccurrenceMaps.h"
#include "cooccurrence/MapDrawing.h"

class QCheckBox;
class QDial;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPrintPreviewDialog;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace vx {

class TDendrogram;
class MapVideoWriter;

// A map drawn with QPainter: the 2D or the 3D map with rectangle zoom and, for
// the 3D map, mouse rotation.
class TMapChart : public QWidget {
  Q_OBJECT
 public:
  TMapChart(bool threeD, QWidget* parent = nullptr);
  bool threeD() const { return threeD_; }
  MapScene scene;
  Map2DView view2D;
  Map3DView view3D;
  MapLook look;
  bool zoomMode = false;
  bool rotateMode = false;
  bool border = false;
  // The chart as a picture of its current size (or `size`).
  QImage render(QSize size = QSize()) const;
  void paintOn(QPainter& p, const QRectF& area) const;

 Q_SIGNALS:
  void rotationStarted();
  void rotationFinished();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool threeD_;
  bool dragging_ = false;
  QPoint start_, current_;
  View3D startView_;
};

class TMapPage : public QWidget {
  Q_OBJECT
 public:
  explicit TMapPage(TDendrogram* window, QWidget* parent = nullptr);
  ~TMapPage() override;

  // The page is shown: the 2D or the 3D map, whichever is selected.
  void ShowMaps();
  void Show2DBtnClick();
  void Show3DbtnClick();
  // Scaling; false when nothing was computed.
  bool ComputeMDS2();
  bool ComputeMDS3();
  void DisplayMDS2();
  void DisplayMDS3();
  void RescaleMDS2();
  void RecolorMDS();
  void Recompute2D();
  void RecomputeMDS();
  void Boost2Click(bool threeDButton);
  void NbCluster1Change();
  void NbCluster2Change();
  void SeedHistoryDblClick(int row);
  void ToleranceValueChange();
  void ScalingOptionChanged();
  void SetAllButtons(bool enabled);
  // The map tool bar, hidden in the full-screen view.
  void SetBarsVisible(bool visible);
  // Ctrl+Shift+D: the 3D map with 18-point labels and 15-point down triangles, rocking.
  void ShowcaseView();
  // View handlers.
  void RotateBtnClick();
  void ZoomOut2Click();
  void ZoomOut3Click();
  void FlipAxesClick();
  void ViewWallsClick();
  void AnimateClick();
  void Timer1Timer();
  void VideoBtnClick();
  void EditChartClick(bool threeD);
  // Output of a map.
  void SaveMap(bool threeD, const QString& fileName);
  void CopyMap(bool threeD);
  void AppendMapToReport(bool threeD);
  void PrintMap(bool threeD);
  // Both map flags down (option changes).
  void Invalidate();
  // A new matrix: the seed history is cleared.
  void MatrixRead();

  TMDS Scaling2D, Scaling3D;
  double MapRadius = 0;
  double BubbleFactor2D = 0.2, BubbleFactor3D = 0.2;
  QString Status2D, Status3D;
  // Work folder of the scratch video.
  QString videoFolder() const;
  // Maps drawn from snapshots while a scaling ran.
  int progressRedraws() const { return progressRedraws_; }
  // Frames written into the running recording.
  int recordedFrames() const;
  // Random choice of the animation; replaceable in tests.
  std::function<bool()> coin;
  // Asks for the video's file name; replaceable in tests.
  std::function<QString()> chooseVideoFile;

  // Options page: scaling group.
  QGroupBox* ScalingOptions;
  QSpinBox* ToleranceValue;
  QLabel* ToleranceV;
  QSpinBox* MaxIterations;
  QCheckBox* Animation;  // "Real time animation"
  QRadioButton* Classic;
  QRadioButton* RandomLocation;
  QLabel* SeedLabel;
  QLineEdit* RandomSeed;
  QListWidget* SeedHistory;
  QCheckBox* Isotonic;
  QCheckBox* RSQ;
  QCheckBox* BoostOption;
  // Page.
  QToolButton* Show2DBtn;
  QToolButton* Show3Dbtn;
  QToolButton* StopButton;
  QStackedWidget* Charts;
  TMapChart* Chart1;
  TMapChart* Chart2;
  QWidget* MDS2DBar;
  QWidget* MDS3DBar;
  QSpinBox* NbCluster1;
  QSpinBox* NbCluster2;
  QToolButton* Shuffle2;
  QToolButton* Shuffle3;
  QToolButton* Boost1;
  QToolButton* Boost2;
  QToolButton* LinkBtn;
  QToolButton* Link3Btn;
  QToolButton* isBubble2D;
  QToolButton* isBubble3D;
  QDial* Wheel1;
  QDial* Wheel2;
  QToolButton* Zoom2DBtn;
  QToolButton* Zoom3DBtn;
  QToolButton* ZoomOut2;
  QToolButton* ZoomOut3;
  QToolButton* RotateBtn;
  QToolButton* AnimateBtn;
  QToolButton* FlipAxes;
  QToolButton* ViewWalls;
  QToolButton* VideoBtn;
  QToolButton* BaseLines;
  QToolButton* EditChart1Btn;
  QToolButton* EditChart2btn;
  QToolButton* Print2D;
  QToolButton* Print3D;
  QToolButton* Copy2D;
  QToolButton* Copy3D;
  QToolButton* Save2D;
  QToolButton* Save3D;
  QToolButton* Keep2D;
  QToolButton* Keep3D;
  QWidget* LinkPanel;
  QSlider* LinkStrength;
  QCheckBox* ThinLines;
  QWidget* Link3Panel;
  QSlider* Link3Strength;
  QCheckBox* Thin3Lines;
  QTimer* Timer1;
  QTimer* Timer3;

 private:
  bool computeMap(bool threeD);
  bool runScaling(TMDS& engine, int dims);
  MapSceneInput sceneInput(bool threeD) const;
  // The cluster of every item of the map's matrix (1-based).
  std::vector<int> mapItemClusters() const;
  void reloadMatrices();
  void boostDissimilarities();
  void addSeedHistory(const QString& line);
  void showStatus(const QString& text);
  void updateLinkPanels();
  void updateToggleColours();
  void captureVideoFrame();
  void stopVideo(bool save);

  TDendrogram* window_;
  QWidget* barPanel_ = nullptr;
  bool showcase_ = false;
  bool redrawing_ = false;
  // A snapshot of a running scaling, drawn in place of the engine's coordinates.
  MdsCoordinates progress_;
  bool showingProgress_ = false;
  int progressRedraws_ = 0;
  bool matrixBoosted_ = false;
  bool realTime_ = false;
  QElapsedTimer lastRedraw_;
  RockingAnimation rocking_;
  QString savedCaption_;
  std::unique_ptr<MapVideoWriter> video_;
};

// What the page reaches above its subsystem (the chart options); empty members
// leave the charts' own look and the edit buttons without effect.
struct MapPageLinks {
  // The look of "Chart1" or "Chart2"; sets the chart's bubble factor.
  std::function<MapLook(const QString& chart, double& bubbleFactor)> chartLook;
  // The chart options dialog on the chart (then the chart editor when asked).
  std::function<void(const QString& chart)> editChart;
  // The program's chart saver; empty: the page's own PNG, SVG and PDF choice.
  std::function<void(QWidget* chart)> saveChart;
};
MapPageLinks& mapPageLinks();
// The page of the co-occurrence window (null before it is made).
TMapPage* MapPage();
// Shows a map on a white ground in the print preview, which prints it.
void PrintMapChart(TMapChart* chart, QWidget* parent);
// Runs the preview instead of its modal loop (tests); empty: exec().
std::function<int(QPrintPreviewDialog&)>& mapPrintPreviewRunner();

}  // namespace vx
