/*
 * Builds the mapping page of the dendrogram window: a 2D and a 3D TMapChart in a stacked widget,
 * their tool bars and link strength panels, and a multidimensional scaling options box that the
 * window places elsewhere. A map is computed by running a TMDS engine on a worker thread against
 * the window's dissimilarity matrix while the GUI thread pumps events. A scene is then built from
 * the coordinates, the cluster colours and optional similarity links, and given to the chart. The
 * readiness flags in the shared dendrogram window state decide when showing a view recomputes;
 * option changes clear them through Invalidate. The page also drives the rocking animation, video
 * capture, saving, copying, printing and report pages.
 */
#include "cooccurrence/MapPageFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDial>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QSvgGenerator>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/MapVideo.h"
#include "cooccurrence/WorkFiles.h"
#include "data/ReportStore.h"
#include "run/RunState.h"
#include "services/ControlLayoutFrm.h"
#include "services/Messages.h"
#include "services/SystemServices.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// The text doubles as the tooltip; checkable buttons act as toggles, and updateToggleColours tints
// them while they are pressed.
QToolButton* mapPageButton(const QString& name, const QString& text, QWidget* parent,
                           bool checkable = false) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(text);
  b->setCheckable(checkable);
  return b;
}

QSpinBox* clusterSpin(const QString& name, QWidget* parent) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  // The range stays 1..1 until ShowMaps sets the window's maximum cluster count.
  s->setRange(1, 1);
  return s;
}

// Holds the most recently constructed page. The destructor clears it only while it still points at
// that page, so MapPage() returns null after that page is destroyed.
TMapPage*& currentPage() {
  static TMapPage* page = nullptr;
  return page;
}

// The chart's look from the chart options; the bubble factor comes with it.
void applyStyle(TMapChart* chart, const QString& name, double& bubbleFactor) {
  // Without a chartLook hook the look and bubbleFactor stay unchanged. The hook's result replaces
  // the whole MapLook; when its font has no family, the chart's previous font is kept.
  const MapPageLinks& links = mapPageLinks();
  if (!links.chartLook) return;
  const QFont font = chart->look.labelFont;
  chart->look = links.chartLook(name, bubbleFactor);
  if (chart->look.labelFont.family().isEmpty()) chart->look.labelFont = font;
}

}  // namespace

MapPageLinks& mapPageLinks() {
  // Hooks shared by every page (chart look, save, edit). An empty function makes the page fall
  // back to its built-in behaviour.
  static MapPageLinks links;
  return links;
}

TMapPage* MapPage() { return currentPage(); }

// ---- TMapChart ----------------------------------------------------------------------------

TMapChart::TMapChart(bool threeD, QWidget* parent) : QWidget(parent), threeD_(threeD) {
  setObjectName(threeD ? QStringLiteral("Chart2") : QStringLiteral("Chart1"));
  setMinimumSize(200, 200);
  setMouseTracking(false);
  // Starting from the widget font gives applyStyle a usable font to fall back on.
  look.labelFont = font();
}

void TMapChart::paintOn(QPainter& p, const QRectF& area) const {
  // threeD_ is fixed at construction and selects the painter. The border is drawn one pixel in
  // from the right and bottom edges so that it stays inside the area.
  if (threeD_)
    PaintMap3D(p, area, scene, view3D, look);
  else
    PaintMap2D(p, area, scene, view2D, look);
  if (border) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area.adjusted(0, 0, -1, -1));
  }
}

QImage TMapChart::render(QSize size) const {
  // An invalid size means the widget's current size. The image is filled with the background
  // before painting.
  if (!size.isValid()) size = this->size();
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(look.background);
  QPainter p(&img);
  paintOn(p, QRectF(QPointF(0, 0), QSizeF(size)));
  return img;
}

void TMapChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintOn(p, QRectF(rect()));
  // The rubber band is drawn in widget coordinates and only while a zoom drag is in progress.
  if (dragging_ && zoomMode) {
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(start_, current_).normalized());
  }
}

void TMapChart::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  dragging_ = true;
  start_ = current_ = e->position().toPoint();
  // The view at press time is kept so that each move rotates from it by the total drag offset,
  // instead of adding up small steps.
  startView_ = view3D.view;
  // The busy cursor and rotationStarted apply only to a 3D rotation drag; the release handler
  // undoes them under the same condition.
  if (threeD_ && rotateMode) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    Q_EMIT rotationStarted();
  }
}

void TMapChart::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  current_ = e->position().toPoint();
  if (threeD_ && rotateMode) {
    view3D.view = DragRotation(startView_, current_.x() - start_.x(), current_.y() - start_.y(),
                               width(), height());
  }
  update();
}

void TMapChart::mouseReleaseEvent(QMouseEvent* e) {
  // Releases of other buttons, or without a press on this widget, are ignored.
  if (!dragging_ || e->button() != Qt::LeftButton) return;
  dragging_ = false;
  current_ = e->position().toPoint();
  // In 3D, rotate mode takes precedence over zoom mode.
  if (threeD_ && rotateMode) {
    QApplication::restoreOverrideCursor();
    Q_EMIT rotationFinished();
  } else if (zoomMode) {
    const QRectF sel = QRectF(start_, current_).normalized();
    // Selections 3 px or smaller on either side do nothing.
    if (sel.width() > 3 && sel.height() > 3) {
      if (threeD_) {
        view3D = ZoomView3D(QRectF(rect()), view3D, sel);
      } else {
        const Map2DGeometry g(QRectF(rect()), view2D);
        // Corners are converted to axis units and ordered by min/max, because screen y grows
        // downward. The bubbles flag of the view is kept.
        const QPointF a = g.toMap(sel.topLeft()), b = g.toMap(sel.bottomRight());
        view2D.xMin = std::min(a.x(), b.x());
        view2D.xMax = std::max(a.x(), b.x());
        view2D.yMin = std::min(a.y(), b.y());
        view2D.yMax = std::max(a.y(), b.y());
      }
    }
  }
  update();
}

// ---- TMapPage -----------------------------------------------------------------------------

TMapPage::TMapPage(TDendrogram* window, QWidget* parent) : QWidget(parent), window_(window) {
  setObjectName(QStringLiteral("MappingPage"));
  // Registered before any widget is built, so MapPage() finds the page while the constructor runs.
  currentPage() = this;
  // The rocking animation draws a fair random bit from this on every tick. It is a member, so it
  // can be replaced.
  coin = [] { return QRandomGenerator::global()->bounded(2) == 1; };
  // The default asks for an AVI file in the work folder; stopVideo skips saving when this function
  // is empty.
  chooseVideoFile = [this] {
    return interaction().chooseSaveFile(tr("Start/Stop video recording"), videoFolder(),
                                        tr("AVI Movie files (*.avi)"));
  };
  Scaling2D.ScaleValue = Scaling3D.ScaleValue = 1;

  // Scaling options (placed on the options page by the window).
  ScalingOptions = new QGroupBox(tr("Multidimensional scaling"));
  ScalingOptions->setObjectName(QStringLiteral("ScalingOptions"));
  auto* og = new QGridLayout(ScalingOptions);
  og->addWidget(new QLabel(tr("Tolerance:"), ScalingOptions), 0, 0);
  ToleranceValue = new QSpinBox(ScalingOptions);
  ToleranceValue->setObjectName(QStringLiteral("ToleranceValue"));
  // The tolerance is given as a number of digits, 2..9. A run uses 10^-digits, so the default 6
  // gives 1e-6, and the stress in the status line is printed with that many decimals.
  ToleranceValue->setRange(2, 9);
  ToleranceValue->setValue(6);
  og->addWidget(ToleranceValue, 0, 1);
  ToleranceV = new QLabel(ToleranceText(6), ScalingOptions);
  ToleranceV->setObjectName(QStringLiteral("ToleranceV"));
  og->addWidget(ToleranceV, 0, 2);
  og->addWidget(new QLabel(tr("Maximum Iterations:"), ScalingOptions), 1, 0);
  MaxIterations = new QSpinBox(ScalingOptions);
  MaxIterations->setObjectName(QStringLiteral("MaxIterations"));
  // Zero iterations is allowed.
  MaxIterations->setRange(0, 100000);
  MaxIterations->setValue(500);
  og->addWidget(MaxIterations, 1, 1);
  Animation = new QCheckBox(tr("Real time animation"), ScalingOptions);
  Animation->setObjectName(QStringLiteral("Animation"));
  og->addWidget(Animation, 2, 0, 1, 3);
  Classic = new QRadioButton(tr("Classical scaling"), ScalingOptions);
  Classic->setObjectName(QStringLiteral("Classic"));
  Classic->setChecked(true);
  RandomLocation = new QRadioButton(tr("Randomized location"), ScalingOptions);
  RandomLocation->setObjectName(QStringLiteral("RandomLocation"));
  og->addWidget(Classic, 3, 0, 1, 3);
  og->addWidget(RandomLocation, 4, 0, 1, 3);
  SeedLabel = new QLabel(tr("Seed:"), ScalingOptions);
  RandomSeed = new QLineEdit(ScalingOptions);
  RandomSeed->setObjectName(QStringLiteral("RandomSeed"));
  og->addWidget(SeedLabel, 5, 0);
  og->addWidget(RandomSeed, 5, 1, 1, 2);
  og->addWidget(new QLabel(tr("History:"), ScalingOptions), 6, 0);
  SeedHistory = new QListWidget(ScalingOptions);
  SeedHistory->setObjectName(QStringLiteral("SeedHistory"));
  SeedHistory->setMaximumHeight(90);
  og->addWidget(SeedHistory, 7, 0, 1, 3);
  // They would select nothing in the engine, which always fits the proximities.
  Isotonic = new QCheckBox(tr("Isotonic regression"), ScalingOptions);
  Isotonic->setObjectName(QStringLiteral("Isotonic"));
  Isotonic->setVisible(false);
  RSQ = new QCheckBox(tr("RSQ optimization"), ScalingOptions);
  RSQ->setObjectName(QStringLiteral("RSQ"));
  RSQ->setVisible(false);
  // This option is mirrored by the Boost1 and Boost2 toggles on the two tool bars.
  BoostOption = new QCheckBox(tr("Boost cluster grouping"), ScalingOptions);
  BoostOption->setObjectName(QStringLiteral("BoostOption"));
  og->addWidget(BoostOption, 8, 0, 1, 3);

  // The page.
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  Show2DBtn = mapPageButton(QStringLiteral("Show2DBtn"), tr("2D"), this, true);
  Show3Dbtn = mapPageButton(QStringLiteral("Show3Dbtn"), tr("3D"), this, true);
  Show2DBtn->setChecked(true);
  Show2DBtn->setAutoExclusive(true);
  Show3Dbtn->setAutoExclusive(true);
  top->addWidget(Show2DBtn);
  top->addWidget(Show3Dbtn);

  MDS2DBar = new QWidget(this);
  MDS2DBar->setObjectName(QStringLiteral("MDS2DBar"));
  auto* b2 = new QHBoxLayout(MDS2DBar);
  b2->setContentsMargins(0, 0, 0, 0);
  b2->addWidget(new QLabel(tr("No. clusters:"), MDS2DBar));
  NbCluster1 = clusterSpin(QStringLiteral("NbCluster1"), MDS2DBar);
  b2->addWidget(NbCluster1);
  Shuffle2 = mapPageButton(QStringLiteral("Shuffle2"), tr("New random location"), MDS2DBar);
  Boost1 = mapPageButton(QStringLiteral("Boost1"), tr("Keep clustering structure"), MDS2DBar, true);
  LinkBtn = mapPageButton(QStringLiteral("LinkBtn"), tr("Show link strengths"), MDS2DBar, true);
  isBubble2D = mapPageButton(QStringLiteral("isBubble2D"), tr("Bubble chart"), MDS2DBar, true);
  Zoom2DBtn = mapPageButton(QStringLiteral("Zoom2DBtn"), tr("Zoom In"), MDS2DBar, true);
  ZoomOut2 = mapPageButton(QStringLiteral("ZoomOut2"), tr("Zoom Reset"), MDS2DBar);
  EditChart1Btn = mapPageButton(QStringLiteral("EditChart1Btn"), tr("Edit 2D Map"), MDS2DBar);
  Print2D = mapPageButton(QStringLiteral("Print2D"), tr("Print"), MDS2DBar);
  Copy2D = mapPageButton(QStringLiteral("Copy2D"), tr("Copy"), MDS2DBar);
  Save2D = mapPageButton(QStringLiteral("Save2D"), tr("Save to disk"), MDS2DBar);
  Keep2D = mapPageButton(QStringLiteral("Keep2D"), tr("Append table to report"), MDS2DBar);
  for (QToolButton* b : {Shuffle2, Boost1, LinkBtn, isBubble2D, Zoom2DBtn, ZoomOut2, EditChart1Btn,
                         Print2D, Copy2D, Save2D, Keep2D})
    b2->addWidget(b);
  Wheel1 = new QDial(MDS2DBar);
  Wheel1->setObjectName(QStringLiteral("Wheel1"));
  // The dial's value, 0..359 and wrapping, reaches BuildMap2D as dialDegrees through sceneInput.
  Wheel1->setRange(0, 359);
  Wheel1->setValue(180);
  Wheel1->setWrapping(true);
  Wheel1->setFixedSize(36, 36);
  b2->addWidget(Wheel1);

  MDS3DBar = new QWidget(this);
  MDS3DBar->setObjectName(QStringLiteral("MDS3DBar"));
  auto* b3 = new QHBoxLayout(MDS3DBar);
  b3->setContentsMargins(0, 0, 0, 0);
  b3->addWidget(new QLabel(tr("No. clusters:"), MDS3DBar));
  NbCluster2 = clusterSpin(QStringLiteral("NbCluster2"), MDS3DBar);
  b3->addWidget(NbCluster2);
  Shuffle3 = mapPageButton(QStringLiteral("Shuffle3"), tr("New random location"), MDS3DBar);
  Boost2 = mapPageButton(QStringLiteral("Boost2"), tr("Keep clustering structure"), MDS3DBar, true);
  Link3Btn = mapPageButton(QStringLiteral("Link3Btn"), tr("Show link strengths"), MDS3DBar, true);
  isBubble3D = mapPageButton(QStringLiteral("isBubble3D"), tr("Bubble plot"), MDS3DBar, true);
  Zoom3DBtn = mapPageButton(QStringLiteral("Zoom3DBtn"), tr("Zoom In"), MDS3DBar, true);
  ZoomOut3 = mapPageButton(QStringLiteral("ZoomOut3"), tr("Zoom Reset"), MDS3DBar);
  RotateBtn = mapPageButton(QStringLiteral("RotateBtn"), tr("Rotate"), MDS3DBar, true);
  AnimateBtn = mapPageButton(QStringLiteral("AnimateBtn"), tr("Animated rotation"), MDS3DBar, true);
  FlipAxes = mapPageButton(QStringLiteral("FlipAxes"), tr("Flip axes"), MDS3DBar);
  ViewWalls = mapPageButton(QStringLiteral("ViewWalls"), tr("Show walls"), MDS3DBar, true);
  ViewWalls->setChecked(true);
  VideoBtn =
      mapPageButton(QStringLiteral("VideoBtn"), tr("Start/Stop video recording"), MDS3DBar, true);
  // The video button stays disabled until the animation is running; AnimateClick and SetAllButtons
  // enable it.
  VideoBtn->setEnabled(false);
  BaseLines = mapPageButton(QStringLiteral("BaseLines"), tr("Show base lines"), MDS3DBar, true);
  EditChart2btn = mapPageButton(QStringLiteral("EditChart2btn"), tr("Edit 3D Map"), MDS3DBar);
  Print3D = mapPageButton(QStringLiteral("Print3D"), tr("Print"), MDS3DBar);
  Copy3D = mapPageButton(QStringLiteral("Copy3D"), tr("Copy"), MDS3DBar);
  Save3D = mapPageButton(QStringLiteral("Save3D"), tr("Save to disk"), MDS3DBar);
  Keep3D = mapPageButton(QStringLiteral("Keep3D"), tr("Append table to report"), MDS3DBar);
  for (QToolButton* b :
       {Shuffle3, Boost2, Link3Btn, isBubble3D, Zoom3DBtn, ZoomOut3, RotateBtn, AnimateBtn,
        FlipAxes, ViewWalls, VideoBtn, BaseLines, EditChart2btn, Print3D, Copy3D, Save3D, Keep3D})
    b3->addWidget(b);
  Wheel2 = new QDial(MDS3DBar);
  Wheel2->setObjectName(QStringLiteral("Wheel2"));
  Wheel2->setRange(0, 359);
  Wheel2->setValue(180);
  Wheel2->setWrapping(true);
  Wheel2->setFixedSize(36, 36);
  b3->addWidget(Wheel2);
  // Hidden at start because the 2D view is the one shown first.
  MDS3DBar->setVisible(false);

  top->addWidget(MDS2DBar);
  top->addWidget(MDS3DBar);
  top->addStretch();
  StopButton = mapPageButton(QStringLiteral("StopButton"), tr("Stop"), this);
  StopButton->setVisible(false);
  top->addWidget(StopButton);
  auto* topWidget = new QWidget(this);
  topWidget->setLayout(top);
  // The tool row is wrapped in a scrolling bar; SetBarsVisible hides or shows this wrapper.
  barPanel_ = ScrollingBar(topWidget, this);
  layout->addWidget(barPanel_);

  // Builds one link panel: a strength slider from 0 to 500 starting at 50, and a thin lines box.
  // Panels are hidden until updateLinkPanels shows them.
  const auto linkPanel = [this](const QString& name, QSlider*& slider, QCheckBox*& thin) {
    auto* panel = new QWidget(this);
    panel->setObjectName(name);
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(tr("Link Strength:"), panel));
    slider = new QSlider(Qt::Horizontal, panel);
    slider->setRange(0, 500);
    slider->setValue(50);
    l->addWidget(slider, 1);
    thin = new QCheckBox(tr("Thin lines"), panel);
    l->addWidget(thin);
    panel->setVisible(false);
    return panel;
  };
  LinkPanel = linkPanel(QStringLiteral("LinkPanel"), LinkStrength, ThinLines);
  LinkStrength->setObjectName(QStringLiteral("LinkStrength"));
  Link3Panel = linkPanel(QStringLiteral("Link3Panel"), Link3Strength, Thin3Lines);
  Link3Strength->setObjectName(QStringLiteral("Link3Strength"));
  layout->addWidget(LinkPanel);
  layout->addWidget(Link3Panel);

  Charts = new QStackedWidget(this);
  Chart1 = new TMapChart(false, Charts);
  Chart2 = new TMapChart(true, Charts);
  Charts->addWidget(Chart1);
  Charts->addWidget(Chart2);
  layout->addWidget(Charts, 1);

  Timer1 = new QTimer(this);
  // The 60 ms animation tick also sets the video frame rate: 1000 / 60 gives 16 frames per second
  // in integer division. Timer3 blinks the window title every 500 ms while recording.
  Timer1->setInterval(60);
  Timer3 = new QTimer(this);
  Timer3->setInterval(500);

  // Options.
  connect(ToleranceValue, &QSpinBox::valueChanged, this, [this] { ToleranceValueChange(); });
  // Isotonic is connected even though it is hidden.
  for (QAbstractButton* b :
       std::initializer_list<QAbstractButton*>{Animation, Classic, Isotonic, BoostOption})
    connect(b, &QAbstractButton::toggled, this, [this] { ScalingOptionChanged(); });
  connect(MaxIterations, &QSpinBox::valueChanged, this, [this] { ScalingOptionChanged(); });
  connect(RandomSeed, &QLineEdit::textEdited, this, [this] { ScalingOptionChanged(); });
  connect(SeedHistory, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { SeedHistoryDblClick(SeedHistory->row(item)); });
  // Page.
  connect(Show2DBtn, &QToolButton::clicked, this, [this] { Show2DBtnClick(); });
  connect(Show3Dbtn, &QToolButton::clicked, this, [this] { Show3DbtnClick(); });
  // Stop raises the stop flags of both engines, whichever one is running, and hides itself.
  connect(StopButton, &QToolButton::clicked, this, [this] {
    Scaling2D.StopFlag = true;
    Scaling3D.StopFlag = true;
    StopButton->setVisible(false);
  });
  connect(NbCluster1, &QSpinBox::valueChanged, this, [this] { NbCluster1Change(); });
  connect(NbCluster2, &QSpinBox::valueChanged, this, [this] { NbCluster2Change(); });
  connect(Shuffle2, &QToolButton::clicked, this, [this] { Recompute2D(); });
  connect(Shuffle3, &QToolButton::clicked, this, [this] { RecomputeMDS(); });
  connect(Boost1, &QToolButton::clicked, this, [this] { Boost2Click(false); });
  connect(Boost2, &QToolButton::clicked, this, [this] { Boost2Click(true); });
  connect(LinkBtn, &QToolButton::toggled, this, [this] {
    updateLinkPanels();
    DisplayMDS2();
  });
  connect(Link3Btn, &QToolButton::toggled, this, [this] {
    updateLinkPanels();
    DisplayMDS3();
  });
  // The captured slider tells the handler which map to redraw.
  for (QSlider* s : {LinkStrength, Link3Strength})
    connect(s, &QSlider::valueChanged, this, [this, s] {
      if (s == LinkStrength)
        DisplayMDS2();
      else
        DisplayMDS3();
    });
  connect(ThinLines, &QCheckBox::toggled, this, [this] { DisplayMDS2(); });
  connect(Thin3Lines, &QCheckBox::toggled, this, [this] { DisplayMDS3(); });
  connect(isBubble2D, &QToolButton::toggled, this, [this](bool on) {
    Chart1->view2D.bubbles = on;
    Chart1->update();
    updateToggleColours();
  });
  connect(isBubble3D, &QToolButton::toggled, this, [this](bool on) {
    Chart2->view3D.bubbles = on;
    Chart2->update();
    updateToggleColours();
  });
  connect(Wheel1, &QDial::valueChanged, this, [this] { DisplayMDS2(); });
  connect(Wheel2, &QDial::valueChanged, this, [this] {
    // The 3D dial redraws only once the 3D map is ready. The 2D handler redraws at any time
    // because DisplayMDS2 returns early without coordinates.
    if (dendrogramWindow().map3DReady) DisplayMDS3();
  });
  connect(Zoom2DBtn, &QToolButton::toggled, this, [this](bool on) {
    Chart1->zoomMode = on;
    Chart1->setCursor(on ? Qt::SizeAllCursor : Qt::ArrowCursor);
  });
  connect(Zoom3DBtn, &QToolButton::toggled, this, [this](bool on) {
    // Zooming turns rotating off, and RotateBtnClick turns zooming off, so a 3D drag has only one
    // meaning.
    RotateBtn->setChecked(false);
    Chart2->rotateMode = false;
    Chart2->zoomMode = on;
    Chart2->setCursor(on ? Qt::SizeAllCursor : Qt::ArrowCursor);
  });
  connect(ZoomOut2, &QToolButton::clicked, this, [this] { ZoomOut2Click(); });
  connect(ZoomOut3, &QToolButton::clicked, this, [this] { ZoomOut3Click(); });
  connect(RotateBtn, &QToolButton::clicked, this, [this] { RotateBtnClick(); });
  connect(FlipAxes, &QToolButton::clicked, this, [this] { FlipAxesClick(); });
  connect(ViewWalls, &QToolButton::clicked, this, [this] { ViewWallsClick(); });
  connect(AnimateBtn, &QToolButton::clicked, this, [this] { AnimateClick(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Timer3, &QTimer::timeout, this, [this] {
    window_->setWindowTitle(window_->windowTitle().isEmpty() ? tr("RECORDING!") : QString());
  });
  connect(VideoBtn, &QToolButton::clicked, this, [this] { VideoBtnClick(); });
  connect(BaseLines, &QToolButton::toggled, this, [this](bool on) {
    Chart2->view3D.baseLines = on;
    Chart2->update();
  });
  connect(Chart2, &TMapChart::rotationFinished, this, [this] {
    // The animation swings around the new view.
    rocking_.start(Chart2->view3D.view);
  });
  connect(EditChart1Btn, &QToolButton::clicked, this, [this] { EditChartClick(false); });
  connect(EditChart2btn, &QToolButton::clicked, this, [this] { EditChartClick(true); });
  // Builds the same copy menu and the save, report and print bindings for both charts; `three`
  // selects the chart.
  for (bool three : {false, true}) {
    auto* menu = new QMenu(this);
    menu->addAction(tr("Copy as bitmap"), this, [this, three] { CopyMap(three); });
    menu->addAction(tr("Copy as metafile"), this, [this, three] { CopyMap(three); });
    menu->addAction(tr("Copy as a text table"), this,
                    [] { ShowMessageText(tr("Not available yet!")); });
    QAction* hide = menu->addAction(tr("Hide menus"), this, [this] { window_->FullScreenView(); });
    hide->setObjectName(three ? QStringLiteral("HideMenus3D") : QStringLiteral("HideMenus2D"));
    hide->setCheckable(true);
    connect(menu, &QMenu::aboutToShow, hide, [this, hide, three] {
      hide->setChecked(window_->isFullScreenView());
      // The 3D map's menu goes without it while open.
      hide->setVisible(!three);
    });
    QToolButton* copy = three ? Copy3D : Copy2D;
    copy->setMenu(menu);
    copy->setPopupMode(QToolButton::InstantPopup);
    // A saveChart hook takes over completely. Otherwise the user picks a file and its suffix
    // chooses PNG, SVG or PDF in SaveMap.
    connect(three ? Save3D : Save2D, &QToolButton::clicked, this, [this, three] {
      if (mapPageLinks().saveChart) {
        mapPageLinks().saveChart(three ? Chart2 : Chart1);
        return;
      }
      const QString file =
          interaction().chooseSaveFile(tr("Save to disk"), videoFolder(),
                                       QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));
      if (!file.isEmpty()) SaveMap(three, file);
    });
    connect(three ? Keep3D : Keep2D, &QToolButton::clicked, this,
            [this, three] { AppendMapToReport(three); });
    connect(three ? Print3D : Print2D, &QToolButton::clicked, this,
            [this, three] { PrintMap(three); });
  }
  // Applies the initial style, then runs both option handlers once so the tolerance label and the
  // enabled seed controls match the widgets. Both handlers also call Invalidate.
  applyStyle(Chart1, QStringLiteral("Chart1"), BubbleFactor2D);
  applyStyle(Chart2, QStringLiteral("Chart2"), BubbleFactor3D);
  ToleranceValueChange();
  ScalingOptionChanged();
}

TMapPage::~TMapPage() {
  // A recording in progress is dropped without saving.
  if (video_) stopVideo(false);
  if (currentPage() == this) currentPage() = nullptr;
}

QString TMapPage::videoFolder() const { return CooccurrenceWorkFolder(); }

int TMapPage::recordedFrames() const { return video_ ? video_->frames() : 0; }

void TMapPage::Invalidate() {
  DendrogramWindowState& w = dendrogramWindow();
  // Marks both maps as stale; the next show of each view recomputes it.
  w.map2DReady = w.map3DReady = false;
}

void TMapPage::MatrixRead() {
  // A new matrix needs boosting again and makes old seed lines stale.
  SeedHistory->clear();
  matrixBoosted_ = false;
  Invalidate();
}

void TMapPage::ToleranceValueChange() {
  ToleranceV->setText(ToleranceText(ToleranceValue->value()));
  Invalidate();
}

void TMapPage::ScalingOptionChanged() {
  // The seed field, the history and the shuffle buttons apply only to the random location start.
  const bool random = RandomLocation->isChecked();
  SeedHistory->clearSelection();
  for (QWidget* c : {static_cast<QWidget*>(RandomSeed), static_cast<QWidget*>(SeedHistory),
                     static_cast<QWidget*>(SeedLabel)})
    c->setEnabled(random);
  Shuffle2->setVisible(random);
  Shuffle3->setVisible(random);
  Boost1->setChecked(BoostOption->isChecked());
  Boost2->setChecked(BoostOption->isChecked());
  Invalidate();
}

void TMapPage::SeedHistoryDblClick(int row) {
  // Rows outside the list are ignored. The seed taken from the line takes effect at the next
  // computation.
  if (row < 0 || row >= SeedHistory->count()) return;
  RandomSeed->setText(SeedFromHistoryLine(SeedHistory->item(row)->text()));
  Invalidate();
  SeedHistory->clearSelection();
}

void TMapPage::addSeedHistory(const QString& line) {
  // Exact duplicate lines are not added again.
  if (SeedHistory->findItems(line, Qt::MatchExactly).isEmpty()) SeedHistory->addItem(line);
}

void TMapPage::showStatus(const QString& text) { window_->SetStatusText(text); }

void TMapPage::updateLinkPanels() {
  // LinkBtn->isVisible() is false while the 2D bar is hidden, so the 2D panel never shows over the
  // 3D chart.
  LinkPanel->setVisible(LinkBtn->isVisible() && LinkBtn->isChecked() && Show2DBtn->isChecked());
  Link3Panel->setVisible(Link3Btn->isChecked() && Show3Dbtn->isChecked());
  updateToggleColours();
}

void TMapPage::updateToggleColours() {
  // Pressed toggles read at a glance on every platform style.
  for (QToolButton* b : findChildren<QToolButton*>())
    if (b->isCheckable())
      b->setStyleSheet(b->isChecked() ? QStringLiteral("background-color: #cfe3ff;") : QString());
}

void TMapPage::SetAllButtons(bool enabled) {
  // During a run every control of both bars is disabled and the dials are hidden. The video button
  // comes back only with the animation on. Rotation mode is dropped on every call.
  for (QWidget* bar : {MDS2DBar, MDS3DBar})
    for (QWidget* c : bar->findChildren<QWidget*>()) c->setEnabled(enabled);
  Show2DBtn->setEnabled(enabled);
  Show3Dbtn->setEnabled(enabled);
  Wheel1->setVisible(enabled);
  Wheel2->setVisible(enabled);
  VideoBtn->setEnabled(enabled && AnimateBtn->isChecked());
  RotateBtn->setChecked(false);
  Chart2->rotateMode = false;
}

void TMapPage::SetBarsVisible(bool visible) { barPanel_->setVisible(visible); }

void TMapPage::ShowcaseView() {
  // showcase_ stays set from here on, so every later 3D redraw uses the large font and points.
  showcase_ = true;
  Show3DbtnClick();
  if (!AnimateBtn->isChecked()) {
    AnimateBtn->setChecked(true);
    AnimateClick();
  }
}

void TMapPage::ShowMaps() {
  DendrogramWindowState& w = dendrogramWindow();
  const int max = w.maximumClusterCount();
  for (QSpinBox* s : {NbCluster1, NbCluster2}) {
    // Signals are blocked so that changing the range and value does not start a recompute. The
    // count is clamped to 1..max.
    QSignalBlocker block(s);
    s->setRange(1, max);
    s->setValue(std::clamp(w.clusterCount, 1, max));
  }
  if (Show3Dbtn->isChecked())
    Show3DbtnClick();
  else
    Show2DBtnClick();
}

void TMapPage::Show2DBtnClick() {
  Show2DBtn->setChecked(true);
  Charts->setCurrentWidget(Chart1);
  MDS2DBar->setVisible(true);
  MDS3DBar->setVisible(false);
  updateLinkPanels();
  showStatus(Status2D);
  DendrogramWindowState& w = dendrogramWindow();
  {
    QSignalBlocker block(NbCluster1);
    NbCluster1->setValue(w.clusterCount);
  }
  // Boosting runs before the computation so that the scaling reads the boosted matrix.
  if (!w.map2DReady) {
    if (BoostOption->isChecked()) boostDissimilarities();
    ComputeMDS2();
  }
  DisplayMDS2();
  // Rescales even when the zoom toggle is on, so switching to the 2D view always resets a 2D zoom.
  RescaleMDS2();
}

void TMapPage::Show3DbtnClick() {
  Show3Dbtn->setChecked(true);
  Charts->setCurrentWidget(Chart2);
  MDS2DBar->setVisible(false);
  MDS3DBar->setVisible(true);
  DendrogramWindowState& w = dendrogramWindow();
  // Unlike the 2D view, no boosting happens here before computing.
  if (!w.map3DReady) ComputeMDS3();
  showStatus(Status3D);
  {
    QSignalBlocker block(NbCluster2);
    NbCluster2->setValue(w.clusterCount);
  }
  updateLinkPanels();
  DisplayMDS3();
}

void TMapPage::boostDissimilarities() {
  DendrogramWindowState& w = dendrogramWindow();
  // Once per matrix read: boosting again at every computation would compound.
  if (matrixBoosted_) return;
  try {
    BoostDissimilarities(w.DissimilarityMatrix, mapItemClusters(), w.clusterCount);
    matrixBoosted_ = true;
  } catch (...) {
    // A failure leaves matrixBoosted_ false, so the next computation tries again.
    ShowMessageText(tr("Error boosting clusters"));
  }
}

bool TMapPage::runScaling(TMDS& engine, int dims) {
  DendrogramWindowState& w = dendrogramWindow();
  struct Snapshot {
    std::mutex mutex;
    MdsCoordinates coordinates;
    double stress = 0;
    int iteration = 0;
    bool fresh = false;
  };
  auto shared = std::make_shared<Snapshot>();
  const bool realTime = Animation->isChecked();
  // Held by shared pointer because the callback is copied into the engine; only the worker thread
  // reads and writes it.
  auto last =
      std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  const int digits = ToleranceValue->value();
  // Guards against the page being destroyed before a queued call runs.
  QPointer<TMapPage> self(this);
  // Runs on the worker thread after each iteration. It redraws every iteration in real time mode,
  // otherwise at most once per 260 ms, and updates the status every 10th iteration. Example:
  // without real time, iteration 7 at 100 ms after the last redraw returns at once.
  engine.OnIteration = [&engine, shared, realTime, last, self, dims, digits](int iteration) {
    const auto now = std::chrono::steady_clock::now();
    const bool redraw = realTime || now - *last > std::chrono::milliseconds(260);
    const bool status = iteration % 10 == 0;
    if (!redraw && !status) return;
    {
      std::lock_guard lock(shared->mutex);
      shared->stress = engine.Stress;
      shared->iteration = iteration;
      if (redraw) {
        *last = now;
        // Coordinates are copied under the mutex, because the engine keeps changing its own while
        // the GUI draws.
        shared->coordinates = engine.Coordinates;
        shared->fresh = true;
      }
    }
    // The window hears of it on its own thread.
    QMetaObject::invokeMethod(
        self.data(),
        [self, shared, dims, digits] {
          if (!self) return;
          MdsCoordinates c;
          double stress = 0;
          int it = 0;
          bool fresh = false;
          {
            std::lock_guard lock(shared->mutex);
            stress = shared->stress;
            it = shared->iteration;
            fresh = shared->fresh;
            if (fresh) c = shared->coordinates;
            // Clearing fresh makes one snapshot be drawn once, even when several queued calls
            // arrive before the GUI runs them.
            shared->fresh = false;
          }
          if (it % 10 == 0)
            self->showStatus(QStringLiteral(" Stress = ") + QString::number(stress, 'f', digits) +
                             QStringLiteral("   Iteration: ") + QString::number(it));
          if (!fresh || c.empty()) return;
          // The engine's own coordinates belong to the worker until the run ends.
          self->progress_ = std::move(c);
          // showingProgress_ makes sceneInput and the display guards use progress_ during this one
          // redraw.
          self->showingProgress_ = true;
          if (dims == 2)
            self->DisplayMDS2();
          else
            self->DisplayMDS3();
          self->showingProgress_ = false;
          ++self->progressRedraws_;
        },
        Qt::QueuedConnection);
  };
  const double tolerance = std::pow(10.0, -ToleranceValue->value());
  const int iterations = MaxIterations->value();
  // Written by the worker and polled by the GUI loop.
  std::atomic<bool> done{false};
  // The matrix stays put while the worker reads it: page changes and closing are
  // refused while the window runs.
  w.running = true;
  // Captures by reference, which holds because the worker is joined before this function returns.
  std::thread worker([&] {
    engine.Execute(w.DissimilarityMatrix, false, dims, tolerance, iterations);
    done = true;
  });
  // Keeps the GUI responsive by polling every 5 ms until the worker finishes.
  while (!done) {
    interaction().processEvents();
    // The run's own progress calls, also where nothing else pumps the queue.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    QThread::msleep(5);
  }
  worker.join();
  // Progress posted at the very end is shown too; the result is drawn after it.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  w.running = false;
  // Cleared so that the engine keeps no callback that captures this run's locals.
  engine.OnIteration = nullptr;
  // On an engine error the message is shown and the map's readiness flag stays false.
  if (!engine.Error.isEmpty()) {
    ShowMessageText(engine.Error);
    return false;
  }
  return true;
}

bool TMapPage::computeMap(bool threeD) {
  DendrogramWindowState& w = dendrogramWindow();
  if (w.running) return false;
  const int n = w.DissimilarityMatrix.n;
  // Too few items refuse the run: 3D needs at least 4 items and 2D at least 2. A run already in
  // progress refuses it too.
  if (threeD ? n <= 3 : n < 2) return false;
  TMDS& engine = threeD ? Scaling3D : Scaling2D;
  StopButton->setVisible(true);
  (threeD ? w.map3DReady : w.map2DReady) = false;
  SetAllButtons(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (threeD) {
    // The 3D map always starts from random points with a clock seed.
    engine.UseClassicalStart = false;
    engine.Seed = 0;
  } else {
    engine.UseClassicalStart = Classic->isChecked();
    // With classical start, the engine keeps whatever seed it had.
    if (RandomLocation->isChecked()) engine.Seed = SeedFromField(RandomSeed->text());
  }
  bool ok = runScaling(engine, threeD ? 3 : 2);
  if (ok) {
    QString status = ScalingStatus(engine.Stress, engine.FitCorrelation(w.DissimilarityMatrix),
                                   engine.ElapsedSeconds);
    // Seed history lines record random starts only.
    if (!Classic->isChecked())
      addSeedHistory(SeedHistoryLine(threeD, engine.Stress, engine.SeedUsed));
    if (BoostOption->isChecked()) {
      const std::vector<int> clusters = mapItemClusters();
      const int k = w.clusterCount;
      // Up to two pull passes; none start after Stop. The callback redraws the map while it is
      // being pulled.
      for (int pass = 0; pass < 2 && !engine.StopFlag; ++pass) {
        try {
          BoostMap(engine.Coordinates, clusters, k, threeD ? 3 : 2, engine.StopFlag,
                   [this, threeD] {
                     if (threeD)
                       DisplayMDS3();
                     else
                       DisplayMDS2();
                   });
        } catch (...) {
          // A failed pull leaves the map as it is.
        }
      }
      // After boosting, the status is recomputed from the boosted coordinates: stress with the
      // tolerance's decimals and the squared fit correlation to 4 decimals.
      status = QStringLiteral("Stress = %1    R² = %2")
                   .arg(QString::number(StressOne(engine.Coordinates, w.DissimilarityMatrix), 'f',
                                        ToleranceValue->value()),
                        QString::number(std::pow(engine.FitCorrelation(w.DissimilarityMatrix), 2),
                                        'f', 4));
    }
    (threeD ? Status3D : Status2D) = status;
    showStatus(status);
    (threeD ? w.map3DReady : w.map2DReady) = true;
  }
  SetAllButtons(true);
  QApplication::restoreOverrideCursor();
  StopButton->setVisible(false);
  return ok;
}

bool TMapPage::ComputeMDS2() { return computeMap(false); }

bool TMapPage::ComputeMDS3() { return computeMap(true); }

std::vector<int> TMapPage::mapItemClusters() const {
  const DendrogramWindowState& w = dendrogramWindow();
  // By name: the reduced matrix holds only some of the items.
  const int full = std::max(0, int(w.ItemCluster.size()) - 1);
  const QStringList names = w.ItemNamesAndMerges.mid(0, full);
  std::vector<int> clusters(std::size_t(w.ItemNames.size()) + 1, 1);
  for (int i = 0; i < w.ItemNames.size(); ++i) {
    const int k = names.indexOf(w.ItemNames[i]);
    if (k >= 0) clusters[std::size_t(i) + 1] = w.ItemCluster[std::size_t(k) + 1];
  }
  return clusters;
}

MapSceneInput TMapPage::sceneInput(bool threeD) const {
  const DendrogramWindowState& w = dendrogramWindow();
  MapSceneInput in;
  // Points into members of this page, so the input must not outlive it. During a progress redraw
  // it reads the snapshot instead of the engine's coordinates.
  in.coordinates = showingProgress_ ? &progress_
                   : threeD         ? &Scaling3D.Coordinates
                                    : &Scaling2D.Coordinates;
  in.itemNames = w.ItemNames;
  in.itemCluster = mapItemClusters();
  const CooccurrenceLinks& links = cooccurrenceLinks();
  in.clusterColour = links.clusterColor
                         ? links.clusterColor
                         : std::function<QColor(int)>([](int n) { return PaletteColor(0, n); });
  // An item's frequency is column 1 of its row in the included items list, or -1 when the item is
  // absent.
  in.frequency = [](const QString& item) {
    const FastStringList& included = runState().IncludedItems;
    const int k = included.IndexOf(item);
    return k >= 0 ? included.GetValue(k, 1) : -1.0;
  };
  in.dialDegrees = threeD ? Wheel2->value() : Wheel1->value();
  in.bubbleFactor = threeD ? BubbleFactor3D : BubbleFactor2D;
  const bool links2 = threeD ? Link3Btn->isChecked() : LinkBtn->isChecked();
  // Links are offered only when the similarity matrix matches the item list in size, so a reduced
  // matrix shows no links.
  if (links2 && w.SimilarityMatrix.n == w.ItemNames.size()) {
    const SquareMatrix* s = &w.SimilarityMatrix;
    in.similarity = [s](int a, int b) { return s->at(a, b); };
    in.linkStrength = threeD ? Link3Strength->value() : LinkStrength->value();
    in.thinLines = threeD ? Thin3Lines->isChecked() : ThinLines->isChecked();
  }
  return in;
}

void TMapPage::DisplayMDS2() {
  // redrawing_ blocks re-entry, for instance from the boosting callback. While a run is on, only
  // progress redraws pass; otherwise coordinates must exist.
  if (redrawing_) return;
  if (dendrogramWindow().running ? !showingProgress_ : Scaling2D.Coordinates.empty()) return;
  redrawing_ = true;
  // The style is applied again on every redraw, so edits to the chart options show at once.
  // BuildMap2D updates MapRadius.
  applyStyle(Chart1, QStringLiteral("Chart1"), BubbleFactor2D);
  Chart1->scene = BuildMap2D(sceneInput(false), &MapRadius);
  Chart1->view2D.bubbles = isBubble2D->isChecked();
  if (dendrogramWindow().map2DReady && !Zoom2DBtn->isChecked()) RescaleMDS2();
  Chart1->update();
  redrawing_ = false;
}

void TMapPage::DisplayMDS3() {
  if (redrawing_) return;
  if (dendrogramWindow().running ? !showingProgress_ : Scaling3D.Coordinates.empty()) return;
  redrawing_ = true;
  const bool walls = Chart2->view3D.walls;
  applyStyle(Chart2, QStringLiteral("Chart2"), BubbleFactor3D);
  // Without walls the background is forced to white, whatever the style says.
  if (!walls) Chart2->look.background = Qt::white;
  if (showcase_) {
    Chart2->look.labelFont.setPointSize(18);
    Chart2->look.pointSize = 15;
    Chart2->look.pointStyle = 3;
  }
  Chart2->scene = BuildMap3D(sceneInput(true));
  Chart2->view3D.bubbles = isBubble3D->isChecked();
  Chart2->update();
  // In 3D, each redraw also records a video frame while recording.
  if (video_) captureVideoFrame();
  redrawing_ = false;
}

void TMapPage::RescaleMDS2() {
  // Does nothing until a scene has given a positive radius.
  if (MapRadius <= 0) return;
  Chart1->view2D = SquareView(MapRadius, isBubble2D->isChecked());
  Chart1->update();
}

void TMapPage::RecolorMDS() {
  DendrogramWindowState& w = dendrogramWindow();
  if (w.map2DReady) DisplayMDS2();
  if (w.map3DReady) DisplayMDS3();
}

void TMapPage::Recompute2D() {
  // Forces a fresh computation; with a random start and an empty seed field this gives a new
  // layout.
  dendrogramWindow().map2DReady = false;
  if (ComputeMDS2()) {
    DisplayMDS2();
    RescaleMDS2();
  }
}

void TMapPage::RecomputeMDS() {
  dendrogramWindow().map3DReady = false;
  if (ComputeMDS3()) DisplayMDS3();
}

void TMapPage::reloadMatrices() {
  DendrogramWindowState& w = dendrogramWindow();
  // Refused while a scaling runs.
  if (w.running) return;  // a scaling reads the matrix
  const QString folder = CooccurrenceWorkFolder();
  try {
    if (w.removeSingleClusters) {
      // The cut-mode drawing at the current count names the items kept.
      window_->PaintDendrogram(false);
      w.ReadReducedMatrix(folder, window_->drawing().displayList);
    } else {
      w.ReadMatrix(folder);
      w.computeItemClusters();
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // These run even after a read error.
  matrixBoosted_ = false;
  Invalidate();
  if (BoostOption->isChecked()) boostDissimilarities();
}

void TMapPage::Boost2Click(bool threeDButton) {
  // Toggling the option also fires its toggled handler, which invalidates both maps. With fewer
  // than 2 clusters there is nothing to boost, so nothing is recomputed.
  BoostOption->setChecked(!BoostOption->isChecked());
  Boost1->setChecked(BoostOption->isChecked());
  Boost2->setChecked(BoostOption->isChecked());
  DendrogramWindowState& w = dendrogramWindow();
  if (w.clusterCount < 2) return;
  Invalidate();
  reloadMatrices();
  // Recomputes only the view whose button was pressed.
  if (threeDButton) {
    if (ComputeMDS3()) DisplayMDS3();
  } else if (ComputeMDS2()) {
    DisplayMDS2();
    RescaleMDS2();
  }
  updateToggleColours();
}

void TMapPage::NbCluster1Change() {
  DendrogramWindowState& w = dendrogramWindow();
  // Ignored until a matrix has been read.
  if (!w.matrixRead) return;
  w.clusterCount = NbCluster1->value();
  cooccurrenceResults().NumberOfClusters = w.clusterCount;
  w.computeItemClusters();
  // When the matrix does not depend on the count, a new count only recolours the points. Otherwise
  // the matrix is reloaded and the map recomputed.
  if (!w.removeSingleClusters && !BoostOption->isChecked()) {
    DisplayMDS2();
    return;
  }
  reloadMatrices();
  if (ComputeMDS2()) RescaleMDS2();
  DisplayMDS2();
}

void TMapPage::NbCluster2Change() {
  DendrogramWindowState& w = dendrogramWindow();
  if (!w.matrixRead) return;
  w.clusterCount = NbCluster2->value();
  cooccurrenceResults().NumberOfClusters = w.clusterCount;
  w.computeItemClusters();
  if (!w.removeSingleClusters && !BoostOption->isChecked()) {
    DisplayMDS3();
    return;
  }
  reloadMatrices();
  // The map is redrawn even if computing failed, which shows the previous coordinates.
  ComputeMDS3();
  DisplayMDS3();
}

// ---- View handlers ----------------------------------------------------------------------

void TMapPage::RotateBtnClick() {
  Chart2->rotateMode = RotateBtn->isChecked();
  Chart2->zoomMode = false;
  Zoom3DBtn->setChecked(false);
  Chart2->setCursor(Chart2->rotateMode ? Qt::OpenHandCursor : Qt::ArrowCursor);
  Chart2->update();
  updateToggleColours();
}

void TMapPage::ZoomOut2Click() {
  RescaleMDS2();
  updateToggleColours();
}

void TMapPage::ZoomOut3Click() {
  Chart2->view3D.zoom = 1;
  Chart2->view3D.pan = QPointF();
  Chart2->update();
  updateToggleColours();
}

void TMapPage::FlipAxesClick() {
  // Changes the 3D coordinates in place using the dial angle. The dial is then set to 181 with
  // signals blocked, and one redraw follows.
  vx::FlipAxes(Scaling3D.Coordinates, Wheel2->value());
  {
    QSignalBlocker block(Wheel2);
    Wheel2->setValue(181);
  }
  DisplayMDS3();
  updateToggleColours();
}

void TMapPage::ViewWallsClick() {
  Chart2->view3D.walls = ViewWalls->isChecked();
  // Without walls the chart gets a plain border instead.
  Chart2->border = !ViewWalls->isChecked();
  if (!ViewWalls->isChecked()) Chart2->look.background = Qt::white;
  Chart2->update();
  updateToggleColours();
}

void TMapPage::AnimateClick() {
  if (AnimateBtn->isChecked()) {
    rocking_.start(Chart2->view3D.view);
    Timer1->start();
  } else {
    Timer1->stop();
    // Stopping the animation also stops a recording and offers to save it.
    if (VideoBtn->isChecked()) {
      VideoBtn->setChecked(false);
      VideoBtnClick();
    }
  }
  VideoBtn->setEnabled(AnimateBtn->isChecked());
  updateToggleColours();
}

void TMapPage::Timer1Timer() {
  // Skipped while the page is hidden or shows 2D, and while the user holds a mouse button in
  // rotate mode.
  if (!isVisible() || !Show3Dbtn->isChecked()) return;
  if (Chart2->rotateMode && QApplication::mouseButtons() != Qt::NoButton) return;
  Chart2->view3D.view = rocking_.tick(coin);
  Chart2->update();
  if (video_) captureVideoFrame();
}

void TMapPage::captureVideoFrame() {
  if (!video_) return;
  try {
    // The frame size is fixed when recording starts, so the chart is rendered at that size even
    // after a resize. On an error the recording is dropped unsaved.
    video_->addFrame(Chart2->render(video_->frameSize()));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    stopVideo(false);
    VideoBtn->setChecked(false);
  }
}

void TMapPage::stopVideo(bool save) {
  Timer3->stop();
  window_->setWindowTitle(savedCaption_);
  // The recording goes to this scratch file, which is removed in every case once it has been
  // copied or abandoned.
  const QString scratch = videoFolder() + QStringLiteral("/temp.avi");
  try {
    if (video_) video_->finish();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    // An error while finishing cancels the save.
    save = false;
  }
  video_.reset();
  if (save) {
    QString target = chooseVideoFile ? chooseVideoFile() : QString();
    if (!target.isEmpty()) {
      // ".avi" is added when the chosen name has no suffix, and any existing target is removed
      // before copying.
      if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".avi");
      QFile::remove(target);
      if (!QFile::copy(scratch, target)) ShowErrorMessage(tr("Cannot write %1").arg(target));
    }
  }
  QFile::remove(scratch);
}

void TMapPage::VideoBtnClick() {
  if (VideoBtn->isChecked()) {
    const QString scratch = videoFolder() + QStringLiteral("/temp.avi");
    QFile::remove(scratch);
    try {
      // Even frame sides suit the codec.
      QSize size = Chart2->size();
      // Sides are rounded down to even and kept at 64 or more: 501x300 becomes 500x300.
      size = QSize(std::max(64, size.width() & ~1), std::max(64, size.height() & ~1));
      video_ = std::make_unique<MapVideoWriter>(scratch, size, 1000 / Timer1->interval());
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
      VideoBtn->setChecked(false);
      return;
    }
    savedCaption_ = window_->windowTitle();
    // Starting from an empty title, the Timer3 blink alternates "RECORDING!" with an empty title.
    window_->setWindowTitle(QString());
    Timer3->start();
  } else if (video_) {
    stopVideo(true);
  }
  updateToggleColours();
}

void TMapPage::EditChartClick(bool threeD) {
  (void)threeD;
  // The chart is taken from the view on show, not from the argument.
  const QString chart =
      Show2DBtn->isChecked() ? QStringLiteral("Chart1") : QStringLiteral("Chart2");
  if (mapPageLinks().editChart) mapPageLinks().editChart(chart);
  if (chart == QLatin1String("Chart1"))
    DisplayMDS2();
  else
    DisplayMDS3();
  updateToggleColours();
}

// ---- Output --------------------------------------------------------------------------------

void TMapPage::SaveMap(bool threeD, const QString& fileName) {
  TMapChart* chart = threeD ? Chart2 : Chart1;
  // Falls back to 800x600 when the chart has no usable size.
  const QSize size =
      chart->size().isValid() && !chart->size().isEmpty() ? chart->size() : QSize(800, 600);
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  try {
    if (suffix == QStringLiteral("svg")) {
      QSvgGenerator svg;
      svg.setFileName(fileName);
      svg.setSize(size);
      svg.setViewBox(QRect(QPoint(0, 0), size));
      QPainter p(&svg);
      chart->paintOn(p, QRectF(QPointF(0, 0), QSizeF(size)));
    } else if (suffix == QStringLiteral("pdf")) {
      QPdfWriter pdf(fileName);
      pdf.setResolution(96);
      // The page size is given in points, numerically equal to the pixel size, with zero margins.
      pdf.setPageSize(QPageSize(QSizeF(size.width(), size.height()), QPageSize::Point));
      pdf.setPageMargins(QMarginsF());
      QPainter p(&pdf);
      chart->paintOn(p, QRectF(QPointF(0, 0), QSizeF(size)));
    } else {
      // The PNG is written to a ".part" file, and the existing file is replaced only after that
      // write succeeds.
      const QString temp = fileName + QStringLiteral(".part");
      if (!chart->render(size).save(temp, "PNG"))
        throw std::runtime_error("cannot write the picture");
      QFile::remove(fileName);
      if (!QFile::rename(temp, fileName)) throw std::runtime_error("cannot write the picture");
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()) + QStringLiteral(": ") + fileName);
  }
}

void TMapPage::CopyMap(bool threeD) {
  TMapChart* chart = threeD ? Chart2 : Chart1;
  const bool border = chart->border;
  // The border is left off the clipboard picture and restored afterwards.
  chart->border = false;
  QApplication::clipboard()->setImage(chart->render());
  chart->border = border;
}

void TMapPage::AppendMapToReport(bool threeD) {
  try {
    // The report page gets the chart rendered at its current widget size.
    reportStores().AddBitmapPage(threeD ? tr("3D Concept map") : tr("2D Concept map"), QString(),
                                 false, (threeD ? Chart2 : Chart1)->render());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

std::function<int(QPrintPreviewDialog&)>& mapPrintPreviewRunner() {
  // When set, this runs the preview dialog instead of exec().
  static std::function<int(QPrintPreviewDialog&)> runner;
  return runner;
}

void PrintMapChart(TMapChart* chart, QWidget* parent) {
  QPrinter printer;
  // Margins are 5 mm; the chart fills the printer's viewport.
  printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  QPrintPreviewDialog preview(&printer, parent);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, chart, [chart](QPrinter* to) {
    // Printed on white whatever the screen's ground.
    const QColor background = chart->look.background;
    // The screen background is restored after each preview paint.
    chart->look.background = Qt::white;
    QPainter p(to);
    chart->paintOn(p, QRectF(p.viewport()));
    chart->look.background = background;
  });
  if (mapPrintPreviewRunner())
    mapPrintPreviewRunner()(preview);
  else
    preview.exec();
}

void TMapPage::PrintMap(bool threeD) { PrintMapChart(threeD ? Chart2 : Chart1, this); }

}  // namespace vx
