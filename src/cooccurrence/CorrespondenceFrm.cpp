/*
 * Shows a correspondence analysis, held in `analysis_`, as a 2D map on `Chart1`, a 3D map on
 * `Chart2` and a statistics text in `Memo`. On the first show, `Activate` runs the analysis once
 * through `ComputePCO`. After that, `Redraw2D`/`Redraw3D` turn the scores into `PcoPoint` series,
 * and `fillScene2D`/`fillScene3D` turn those series into the chart scenes. The filter sliders fill
 * the sorted `visibleKeywords` list that both redraws consult. Clicks and moves on the 2D chart
 * reach `eventFilter`, which drives the point menu and the items list. Settings are read in the
 * constructor and written in the destructor, and the blocking dialogs and random choices go
 * through replaceable function members.
 */
#include "cooccurrence/CorrespondenceFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "cooccurrence/MapPageFrm.h"
#include "cooccurrence/MapVideo.h"
#include "cooccurrence/PcoChartOptFrm.h"
#include "data/ReportStore.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ModelInformation.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"
#include "services/WorkFolder.h"

namespace vx {

// A function-local static gives one hooks object for the whole program, made on first call. Every
// use in this file checks a hook member before calling it.
PcoWindowHooks& pcoWindowHooks() {
  static PcoWindowHooks hooks;
  return hooks;
}

// A filter type shared by all dialogs: 1 is frequency and 2 is distance. A new dialog starts with
// the last choice, because `Activate` passes it to `SetFilterType`.
int& PcoFilterType() {
  static int type = 1;
  return type;
}

// Gradient colours shared by every map. `LoadPcoGradientColours` replaces them as a whole.
PcoGradient& PcoGradientColours() {
  static PcoGradient g;
  return g;
}

namespace {

// Settings section of the two gradient switches, as opposed to the per-map sections COR2/COR3 and
// Chart1/Chart2.
const QString kPco = QStringLiteral("PCO");

// Settings colours are $BBGGRR.
QColor fromBgr(int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
// Inverse of `fromBgr`: red goes in the low byte and blue in bits 16..23. For example, pure red
// (255,0,0) gives 0x0000FF.
int toBgr(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Tool button with an object name. The tooltip falls back to the button text, and `toggle` makes
// the button checkable.
QToolButton* button(QWidget* parent, const QString& name, const QString& text,
                    const QString& tip = QString(), bool toggle = false) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(tip.isEmpty() ? text : tip);
  b->setCheckable(toggle);
  return b;
}

// Check boxes start checked, so keywords and groups are both drawn at first.
QCheckBox* check(QWidget* parent, const QString& name, const QString& text) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  c->setChecked(true);
  return c;
}

// Horizontal slider capped at 120 pixels wide so the toolbar row stays compact.
QSlider* slider(QWidget* parent, const QString& name, int lo, int hi, int value) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setValue(value);
  s->setMaximumWidth(120);
  return s;
}

// Point colours double as the kind of a scene point. `SpreadOverlappingLabels` and
// `ApplyDepthGradient2D` tell groups from keywords by comparing a point's colour with
// `kGroupColour`, so the two colours must stay distinct.
const QColor kKeywordColour(0x1F, 0x4E, 0xB4);
const QColor kGroupColour(0xC0, 0x20, 0x20);

}  // namespace

// Reads into a local first and assigns once, so the shared gradient is replaced in one step.
void LoadPcoGradientColours() {
  PcoGradient g;
  LoadGradientColours(TIniFile(programFolders().ProgramIniFile), g);
  PcoGradientColours() = g;
}

TPcoDLG::TPcoDLG(PcoSource source, QWidget* parent)
    : QDialog(parent), analysis_(std::move(source)) {
  setObjectName(QStringLiteral("PcoDLG"));
  setWindowTitle(tr("Correspondence Analysis"));
  setSizeGripEnabled(true);
  resize(900, 650);
  // Fair random choice, handed to `rocking_.tick` on each animation step.
  coin = [] { return QRandomGenerator::global()->bounded(2) == 0; };
  // Asks where a finished recording goes. An empty answer leaves the recording uncopied in
  // `stopVideo`.
  chooseVideoFile = [this] {
    return interaction().chooseSaveFile(tr("Start/Stop video recording"), GetWorkFolder(),
                                        tr("AVI Movie files (*.avi)"));
  };
  // The menu and the chart options dialog run through these members rather than calling `exec`
  // directly.
  execMenu = [](QMenu& menu, const QPoint& global) { menu.exec(global); };
  showModal = [](QDialog& dialog) { return dialog.exec(); };

  auto* layout = new QVBoxLayout(this);
  // Tab order is relied on elsewhere: index 0 is the 2D map, 1 the 3D map and 2 the statistics.
  // Code tests `currentIndex() == 1` for the 3D page and hides tab 1 when there are not three
  // axes.
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl);

  // ---- 2D page ----
  auto* page2 = new QWidget;
  auto* v2 = new QVBoxLayout(page2);
  auto* bar2 = new QWidget(page2);
  auto* h2 = new QHBoxLayout(bar2);
  h2->setContentsMargins(0, 0, 0, 0);
  PlotLabel = new QLabel(tr("Plot:"), bar2);
  AxisPair = new QComboBox(bar2);
  AxisPair->setObjectName(QStringLiteral("AxisPair"));
  // `Redraw2D` maps the items to axis pairs: 0 gives axes (1,2), 1 gives (1,3) and 2 gives (2,3).
  // `ApplyDepthGradient2D` colours by the axis left out.
  AxisPair->addItems({tr("Axis 1 vs Axis 2"), tr("Axis 1 vs Axis 3"), tr("Axis 2 vs Axis 3")});
  Keywords2D = check(bar2, QStringLiteral("Keywords2D"), tr("Keywords"));
  Groups2D = check(bar2, QStringLiteral("Groups2D"), tr("Groups"));
  // Group points are scaled by (100 - value)/100. So -100 doubles their distance from the origin,
  // 0 leaves it unchanged and 100 collapses them onto the origin.
  GroupSlider2D = slider(bar2, QStringLiteral("GroupSlider2D"), -100, 100, 0);
  FilterLabel = button(bar2, QStringLiteral("FilterLabel"), tr("Filter items on: Frequency"));
  // The 2D filter slider starts at 1, while the 3D one reaches 0. The 3D handler raises 0 to 1
  // before copying the value over.
  FilterSlider2D = slider(bar2, QStringLiteral("FilterSlider2D"), 1, 100, 1);
  Zoom2D = button(bar2, QStringLiteral("Zoom2D"), tr("Zoom In"), QString(), true);
  ZoomReset2D = button(bar2, QStringLiteral("ZoomReset2D"), tr("Zoom Reset"));
  Spread2D = button(bar2, QStringLiteral("Spread2D"), tr("Spread"),
                    tr("Slightly move horizontally overlapping items"), true);
  Spread2D->setChecked(true);
  Gradient2D = button(bar2, QStringLiteral("Gradient2D"), tr("Gradient"),
                      tr("Use gradient for 3rd dimension"), true);
  ShowList = button(bar2, QStringLiteral("ShowList"), tr("List"),
                    tr("Show list of items under mouse cursor"), true);
  Copy2D = button(bar2, QStringLiteral("Copy2D"), tr("Copy"), tr("Copy to clipboard"));
  Print2D = button(bar2, QStringLiteral("Print2D"), tr("Print"));
  Save2D = button(bar2, QStringLiteral("Save2D"), tr("Save"));
  Keep2D = button(bar2, QStringLiteral("Keep2D"), tr("Report"), tr("Append table to report"));
  EditChart1 = button(bar2, QStringLiteral("EditChart1"), tr("Edit"), tr("Edit chart"));
  // Each toolbar is a widget of its own, so `ToggleFullScreen` can hide it through
  // `parentWidget()` of one of its members.
  for (QWidget* w : std::initializer_list<QWidget*>{
           PlotLabel, AxisPair, Keywords2D, Groups2D, GroupSlider2D, FilterLabel, FilterSlider2D,
           Zoom2D, ZoomReset2D, Spread2D, Gradient2D, ShowList, Copy2D, Print2D, Save2D, Keep2D,
           EditChart1})
    h2->addWidget(w);
  h2->addStretch();
  v2->addWidget(bar2);
  auto* split = new QSplitter(page2);
  // Presses, moves and resizes on the 2D chart are handled in `eventFilter`.
  Chart1 = new TMapChart(false, split);
  Chart1->setMouseTracking(true);
  Chart1->installEventFilter(this);
  // Hidden until `ShowList` is toggled. `eventFilter` refills it only while it is visible.
  ItemsList = new QListWidget(split);
  ItemsList->setObjectName(QStringLiteral("ItemsList"));
  ItemsList->hide();
  v2->addWidget(split, 1);
  PageControl->addTab(page2, tr("2D Map"));

  // ---- 3D page ----
  auto* page3 = new QWidget;
  auto* v3 = new QVBoxLayout(page3);
  auto* bar3 = new QWidget(page3);
  auto* h3 = new QHBoxLayout(bar3);
  h3->setContentsMargins(0, 0, 0, 0);
  Keywords3D = check(bar3, QStringLiteral("Keywords3D"), tr("Keywords"));
  Groups3D = check(bar3, QStringLiteral("Groups3D"), tr("Groups"));
  GroupSlider3D = slider(bar3, QStringLiteral("GroupSlider3D"), -100, 100, 0);
  FilterLabel3D = button(bar3, QStringLiteral("FilterLabel3D"), tr("Filter items on: Frequency"));
  FilterSlider3D = slider(bar3, QStringLiteral("FilterSlider3D"), 0, 100, 0);
  Rotate3D = button(bar3, QStringLiteral("Rotate3D"), tr("Rotate"), QString(), true);
  Rotate3D->setChecked(true);
  Zoom3D = button(bar3, QStringLiteral("Zoom3D"), tr("Zoom In"), QString(), true);
  ZoomReset3D = button(bar3, QStringLiteral("ZoomReset3D"), tr("Zoom Reset"));
  ShowWalls = button(bar3, QStringLiteral("ShowWalls"), tr("Walls"), tr("Show walls"), true);
  ShowWalls->setChecked(true);
  BaseLine = button(bar3, QStringLiteral("BaseLine"), tr("Base line"), tr("Show base line"), true);
  Animate = button(bar3, QStringLiteral("Animate"), tr("Animate"), tr("Animated rotation"), true);
  VideoBtn =
      button(bar3, QStringLiteral("VideoBtn"), tr("Video"), tr("Start/Stop video recording"), true);
  // Recording becomes possible only once animation runs; `AnimateClick` enables the button.
  VideoBtn->setEnabled(false);
  Spread3D = button(bar3, QStringLiteral("Spread3D"), tr("Spread"),
                    tr("Slightly move horizontally overlapping items"), true);
  Spread3D->setChecked(true);
  Gradient3D = button(bar3, QStringLiteral("Gradient3D"), tr("Gradient"),
                      tr("Use gradient for 3rd dimension"), true);
  Copy3D = button(bar3, QStringLiteral("Copy3D"), tr("Copy"), tr("Copy to clipboard"));
  Print3D = button(bar3, QStringLiteral("Print3D"), tr("Print"));
  Save3D = button(bar3, QStringLiteral("Save3D"), tr("Save"));
  Keep3D = button(bar3, QStringLiteral("Keep3D"), tr("Report"), tr("Append table to report"));
  EditChart2 = button(bar3, QStringLiteral("EditChart2"), tr("Edit"), tr("Edit chart"));
  for (QWidget* w : std::initializer_list<QWidget*>{
           Keywords3D, Groups3D, GroupSlider3D, FilterLabel3D, FilterSlider3D, Rotate3D, Zoom3D,
           ZoomReset3D, ShowWalls, BaseLine, Animate, VideoBtn, Spread3D, Gradient3D, Copy3D,
           Print3D, Save3D, Keep3D, EditChart2})
    h3->addWidget(w);
  h3->addStretch();
  v3->addWidget(bar3);
  // Rotate mode matches `Rotate3D` starting checked. Links, here the three axis lines, are drawn
  // red.
  Chart2 = new TMapChart(true, page3);
  Chart2->rotateMode = true;
  Chart2->look.linkColour = QColor(0xFF, 0, 0);
  v3->addWidget(Chart2, 1);
  PageControl->addTab(page3, tr("3D Map"));

  // ---- Statistics ----
  auto* pageS = new QWidget;
  auto* vs = new QVBoxLayout(pageS);
  auto* barS = new QHBoxLayout;
  PrintMemo = button(pageS, QStringLiteral("PrintMemo"), tr("Print"));
  CloseBtn = button(pageS, QStringLiteral("CloseBtn"), tr("Close"));
  barS->addWidget(PrintMemo);
  barS->addWidget(CloseBtn);
  barS->addStretch();
  vs->addLayout(barS);
  Memo = new QPlainTextEdit(pageS);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A fixed-pitch font and no wrapping keep the columns of the statistics text aligned.
  QFont mono(QStringLiteral("Monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  Memo->setFont(mono);
  vs->addWidget(Memo, 1);
  PageControl->addTab(pageS, tr("Statistics"));

  // `Timer1` (100 ms) steps the rocking animation and captures video frames. `Timer2` (500 ms)
  // blinks the caption while recording. The single-shot `Timer3` (100 ms) postpones label
  // spreading after a resize or redraw.
  PointMenu = new QMenu(this);
  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  Timer2 = new QTimer(this);
  Timer2->setInterval(500);
  Timer3 = new QTimer(this);
  Timer3->setInterval(100);
  Timer3->setSingleShot(true);

  // ---- Connections ----
  connect(AxisPair, &QComboBox::currentIndexChanged, this, [this] {
    Redraw2D();
    if (Gradient2D->isChecked()) ApplyDepthGradient2D();
  });
  connect(Keywords2D, &QCheckBox::toggled, this, [this] { Redraw2D(); });
  connect(Groups2D, &QCheckBox::toggled, this, [this] { Redraw2D(); });
  connect(Keywords3D, &QCheckBox::toggled, this, [this] { Redraw3D(); });
  connect(Groups3D, &QCheckBox::toggled, this, [this] { Redraw3D(); });
  connect(GroupSlider2D, &QSlider::valueChanged, this, [this] { Redraw2D(true); });
  connect(GroupSlider3D, &QSlider::valueChanged, this, [this] { Redraw3D(true); });
  // Holding Ctrl while moving the 2D slider passes `ctrl` on to `PcoAnalysis::FilterKept`.
  connect(FilterSlider2D, &QSlider::valueChanged, this,
          [this] { FilterPctChange(QApplication::keyboardModifiers() & Qt::ControlModifier); });
  // The 2D slider is set with its signals blocked, so `FilterPctChange` runs once, with `ctrl`
  // false. It then writes the adjusted position back to both sliders.
  connect(FilterSlider3D, &QSlider::valueChanged, this, [this](int v) {
    const QSignalBlocker block(FilterSlider2D);
    FilterSlider2D->setValue(std::max(1, v));
    FilterPctChange(false);
  });
  // Both filter labels get the same three actions. `SetFilterType` updates the text of both
  // labels.
  for (QToolButton* label : {FilterLabel, FilterLabel3D}) {
    auto* menu = new QMenu(label);
    menu->addAction(tr("Frequency"), this, [this] { SetFilterType(1); });
    menu->addAction(tr("Distance"), this, [this] { SetFilterType(2); });
    menu->addAction(tr("Options..."), this, [] { ShowMessageText(tr("Not available yet")); });
    label->setMenu(menu);
    label->setPopupMode(QToolButton::InstantPopup);
  }
  connect(Zoom2D, &QToolButton::toggled, this, [this](bool on) { Chart1->zoomMode = on; });
  connect(ZoomReset2D, &QToolButton::clicked, this, [this] { Redraw2D(); });
  // Spreading moves scene points in place, so turning it off redraws to put the labels back at
  // their scored positions.
  connect(Spread2D, &QToolButton::toggled, this, [this](bool on) {
    if (on)
      SpreadOverlappingLabels(false);
    else
      Redraw2D();
  });
  connect(Spread3D, &QToolButton::toggled, this, [this](bool on) {
    if (on)
      SpreadOverlappingLabels(true);
    else
      Redraw3D();
  });
  connect(Gradient2D, &QToolButton::toggled, this, [this](bool on) {
    if (on)
      ApplyDepthGradient2D();
    else
      Redraw2D();
  });
  connect(Gradient3D, &QToolButton::toggled, this, [this](bool on) {
    // The caption also shows whether the 3D map is coloured.
    setWindowTitle(on ? tr("Color 3D") : tr("Black 3D"));
    if (on)
      ApplyDepthGradient3D();
    else
      Redraw3D();
  });
  connect(ShowList, &QToolButton::toggled, ItemsList, &QWidget::setVisible);
  // Rotate and zoom exclude each other. Checking one unchecks the other, whose own handler then
  // clears its chart mode.
  connect(Rotate3D, &QToolButton::toggled, this, [this](bool on) {
    Chart2->rotateMode = on;
    if (on) Zoom3D->setChecked(false);
  });
  connect(Zoom3D, &QToolButton::toggled, this, [this](bool on) {
    Chart2->zoomMode = on;
    if (on) Rotate3D->setChecked(false);
  });
  connect(ZoomReset3D, &QToolButton::clicked, this, [this] {
    Chart2->view3D.zoom = 1;
    Chart2->view3D.pan = QPointF();
    Chart2->update();
  });
  connect(ShowWalls, &QToolButton::toggled, this, [this](bool on) {
    Chart2->view3D.walls = on;
    Chart2->update();
  });
  connect(BaseLine, &QToolButton::toggled, this, [this] { Redraw3D(); });
  // After the user rotates by hand, the rocking animation restarts from the new view.
  connect(Chart2, &TMapChart::rotationFinished, this,
          [this] { rocking_.start(Chart2->view3D.view); });
  connect(Animate, &QToolButton::toggled, this, [this] { AnimateClick(); });
  connect(VideoBtn, &QToolButton::toggled, this, [this] { VideoBtnClick(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // Alternates the caption between empty and "RECORDING!" every 500 ms while a recording runs.
  connect(Timer2, &QTimer::timeout, this,
          [this] { setWindowTitle(windowTitle().isEmpty() ? tr("RECORDING!") : QString()); });
  // While the left button is held, the timer restarts and waits. Otherwise it spreads the labels
  // of the current page, if that page's Spread button is checked.
  connect(Timer3, &QTimer::timeout, this, [this] {
    if (QApplication::mouseButtons() & Qt::LeftButton) {
      Timer3->start();
      return;
    }
    const bool three = PageControl->currentIndex() == 1;
    if ((three ? Spread3D : Spread2D)->isChecked()) SpreadOverlappingLabels(three);
  });
  // Entering the 3D page recolours it if needed and schedules spreading for the chart now shown.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 1) {
      if (Gradient3D->isChecked()) ApplyDepthGradient3D();
      Timer3->start();
    }
  });
  // Copy, save, report, print and edit are wired the same way for both maps. Both copy actions put
  // a bitmap on the clipboard through `CopyChart`.
  for (bool three : {false, true}) {
    QToolButton* copy = three ? Copy3D : Copy2D;
    auto* menu = new QMenu(copy);
    menu->addAction(tr("Copy as bitmap"), this, [this, three] { CopyChart(three); });
    menu->addAction(tr("Copy as Metafile"), this, [this, three] { CopyChart(three); });
    copy->setMenu(menu);
    copy->setPopupMode(QToolButton::InstantPopup);
    // An empty file name means the save dialog was cancelled.
    connect(three ? Save3D : Save2D, &QToolButton::clicked, this, [this, three] {
      const QString file = interaction().chooseSaveFile(tr("Save to disk"), GetWorkFolder(),
                                                        QStringLiteral("PNG (*.png)"));
      if (!file.isEmpty()) SaveChart(three, file);
    });
    connect(three ? Keep3D : Keep2D, &QToolButton::clicked, this,
            [this, three] { AppendChartToReport(three); });
    connect(three ? Print3D : Print2D, &QToolButton::clicked, this,
            [this, three] { PrintMapChart(three ? Chart2 : Chart1, this); });
    connect(three ? EditChart2 : EditChart1, &QToolButton::clicked, this,
            [this, three] { EditChartClick(three); });
  }
  // Prints a copy of the statistics with each line indented five spaces, using a temporary editor
  // with the same font. `Memo` itself is left unchanged.
  connect(PrintMemo, &QToolButton::clicked, this, [this] {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QStringList lines;
    for (const QString& line : Memo->toPlainText().split(QLatin1Char('\n')))
      lines << QStringLiteral("     ") + line;
    QPlainTextEdit text;
    text.setFont(Memo->font());
    text.setPlainText(lines.join(QLatin1Char('\n')));
    text.print(&printer);
  });
  connect(CloseBtn, &QToolButton::clicked, this, &QDialog::close);
  // Must run after all connections exist. Setting the gradient and walls buttons fires their
  // handlers, which redraw or recolour the charts.
  loadSettings();
}

// A recording still open is finished without asking for a target, which leaves temp.avi in the
// work folder. Settings are then written.
TPcoDLG::~TPcoDLG() {
  if (video_) stopVideo(false);
  saveSettings();
}

// Fixed scratch file for recordings. `VideoBtnClick` deletes it before a new recording, and
// `stopVideo` deletes it after a copy was attempted.
QString TPcoDLG::videoFile() const { return GetWorkFolder() + QStringLiteral("temp.avi"); }

// Each read defaults to the chart's current value, so a missing key keeps the constructor's look.
// A font is replaced only when its stored string parses.
void TPcoDLG::loadSettings() {
  const TIniFile ini(programFolders().ProgramIniFile);
  Gradient2D->setChecked(ini.ReadBool(kPco, QStringLiteral("Gradient 2D"), false));
  Gradient3D->setChecked(ini.ReadBool(kPco, QStringLiteral("Gradient 3D"), false));
  for (bool three : {false, true}) {
    TMapChart* chart = three ? Chart2 : Chart1;
    const QString section = three ? QStringLiteral("COR3") : QStringLiteral("COR2");
    chart->look.background =
        fromBgr(ini.ReadInteger(section, QStringLiteral("Color"), toBgr(chart->look.background)));
    QFont font = chart->look.labelFont;
    if (font.fromString(ini.ReadString(section, QStringLiteral("Mark font"), font.toString())))
      chart->look.labelFont = font;
    if (three) {
      chart->look.pointSize = ini.ReadInteger(section, QStringLiteral("Point size"), 4);
      chart->view3D.walls = ini.ReadBool(section, QStringLiteral("Wall visible"), true);
      ShowWalls->setChecked(chart->view3D.walls);
    }
  }
  // The chart options of both maps.
  for (bool three : {false, true}) {
    TMapChart* chart = three ? Chart2 : Chart1;
    PcoChartSettings& s = three ? look3D_ : look2D_;
    s.background = chart->look.background;
    s.keywords.font = s.groups.font = s.titleFont = chart->look.labelFont;
    s.wallVisible = chart->view3D.walls;
    s.Load(ini, three ? QStringLiteral("Chart2") : QStringLiteral("Chart1"));
    applyChartSettings(three, s);
  }
}

// Stores `s` as the map's current options and copies background, keyword font, title (empty when
// `showTitle` is off) and, in 3D, walls onto the chart. `ShowWalls` is set with signals blocked so
// its handler does not run again.
void TPcoDLG::applyChartSettings(bool threeD, const PcoChartSettings& s) {
  (threeD ? look3D_ : look2D_) = s;
  TMapChart* chart = threeD ? Chart2 : Chart1;
  chart->look.background = s.background;
  chart->look.labelFont = s.keywords.font;
  chart->look.title = s.showTitle ? s.title : QString();
  if (threeD) {
    chart->view3D.walls = s.wallVisible;
    const QSignalBlocker block(ShowWalls);
    ShowWalls->setChecked(s.wallVisible);
  }
  chart->update();
}

// Opens the options dialog on its first page, modally through `showModal`. The map is redrawn
// whatever the dialog returns.
void TPcoDLG::EditChartClick(bool threeD) {
  TPcoChartOpt dialog(this, threeD ? QStringLiteral("Chart2") : QStringLiteral("Chart1"), this);
  dialog.Pages->setCurrentIndex(0);
  showModal(dialog);
  if (threeD)
    Redraw3D();
  else
    Redraw2D();
}

// With auto-flush off the writes are collected and written once by `UpdateFile`. A write failure
// is swallowed.
void TPcoDLG::saveSettings() {
  TIniFile ini(programFolders().ProgramIniFile);
  ini.setAutoFlush(false);
  for (bool three : {false, true}) {
    const TMapChart* chart = three ? Chart2 : Chart1;
    const QString section = three ? QStringLiteral("COR3") : QStringLiteral("COR2");
    ini.WriteInteger(section, QStringLiteral("Color"), toBgr(chart->look.background));
    ini.WriteString(section, QStringLiteral("Mark font"), chart->look.labelFont.toString());
    ini.WriteInteger(section, QStringLiteral("Pointer size"), chart->look.pointSize);
    if (three) {
      ini.WriteInteger(section, QStringLiteral("Point size"), chart->look.pointSize);
      ini.WriteBool(section, QStringLiteral("Wall visible"), chart->view3D.walls);
    }
  }
  ini.WriteBool(kPco, QStringLiteral("Gradient 2D"), Gradient2D->isChecked());
  ini.WriteBool(kPco, QStringLiteral("Gradient 3D"), Gradient3D->isChecked());
  try {
    ini.UpdateFile();
  } catch (const std::exception&) {
    // A settings file that cannot be written keeps its old look.
  }
}

void TPcoDLG::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Activate();
}

// Runs only on the first show, guarded by `activated_`. The analysis is computed once without
// drawing and once with drawing; the second pass redraws both maps and applies the filter.
// Resetting the group sliders redraws only if their value changes.
void TPcoDLG::Activate() {
  if (activated_) return;
  activated_ = true;
  PageControl->setCurrentIndex(0);
  ComputePCO(false);
  ComputePCO(true);
  GroupSlider2D->setValue(0);
  GroupSlider3D->setValue(0);
  // Report buttons appear only when the project-store hook exists and returns true.
  const bool store = pcoWindowHooks().projectStoreOpen && pcoWindowHooks().projectStoreOpen();
  Keep2D->setVisible(store);
  Keep3D->setVisible(store);
  SetFilterType(PcoFilterType());
  // The tooltip first shows the number of items. `FilterPctChange` later replaces it with the
  // number kept.
  FilterSlider2D->setToolTip(QString::number(analysis_.source.items.size()));
  Gradient2D->setEnabled(analysis_.numAxes > 2);
  if (Gradient2D->isChecked()) ApplyDepthGradient2D();
}

// Runs the analysis under a busy cursor. Statistics are shown only on success. The 3D tab is
// visible only for three provisional axes, and the axis-pair choice only for three axes. The
// message box comes after the cursor is restored.
void TPcoDLG::ComputePCO(bool draw) {
  Memo->clear();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString error = analysis_.ComputePCO(draw);
  PageControl->setTabVisible(1, analysis_.provisionalAxes == 3);
  if (error.isEmpty()) Memo->setPlainText(analysis_.StatisticsLines().join(QLatin1Char('\n')));
  PlotLabel->setVisible(analysis_.numAxes == 3);
  AxisPair->setVisible(analysis_.numAxes == 3);
  {
    // The index reset is made with signals blocked, so the combo's handler does not redraw here.
    const QSignalBlocker block(AxisPair);
    AxisPair->setCurrentIndex(0);
  }
  // Clearing `visibleKeywords` shows every keyword until `FilterPctChange` recomputes the kept
  // set.
  if (draw && error.isEmpty()) {
    visibleKeywords.clear();
    Redraw2D();
    Redraw3D();
    FilterPctChange(false);
  }
  Memo->moveCursor(QTextCursor::Start);
  QApplication::restoreOverrideCursor();
  Gradient2D->setEnabled(analysis_.numAxes > 2);
  if (!error.isEmpty()) ShowErrorMessage(error);
}

void TPcoDLG::SetFilterType(int type) {
  // Any value but 2 becomes 1 (frequency).
  PcoFilterType() = type == 2 ? 2 : 1;
  const QString text =
      PcoFilterType() == 2 ? tr("Filter items on: Distance") : tr("Filter items on: Frequency");
  FilterLabel->setText(text);
  FilterLabel3D->setText(text);
  FilterPctChange(false);
}

void TPcoDLG::FilterPctChange(bool ctrl) {
  // The analysis turns the requested slider position into the adjusted position and the number of
  // items kept.
  const PcoAnalysis::Filter f = analysis_.FilterKept(FilterSlider2D->value(), ctrl);
  {
    // Signals are blocked so setting the sliders does not call `FilterPctChange` again.
    const QSignalBlocker b2(FilterSlider2D), b3(FilterSlider3D);
    FilterSlider2D->setValue(f.slider);
    FilterSlider3D->setValue(f.slider);
  }
  // The redraws look this list up with `std::binary_search`, so it must be in ascending label
  // order. An empty list means no filtering.
  visibleKeywords = analysis_.VisibleKeywords(PcoFilterType(), f.kept);
  FilterSlider2D->setToolTip(QString::number(f.kept));
  Redraw2D();
  Redraw3D();
}

void TPcoDLG::Redraw2D(bool fromSlider) {
  const PcoAnalysis& a = analysis_;
  // Axis numbers are 1-based, as `KeywordScore` and `GroupScore` take them.
  int ax = 1, ay = 2;
  if (a.numAxes == 3 && AxisPair->currentIndex() == 1) ay = 3;
  if (a.numAxes == 3 && AxisPair->currentIndex() == 2) ax = 2, ay = 3;
  keywords2D.clear();
  groups2D.clear();
  const bool filtered = !visibleKeywords.isEmpty();
  for (int k = 0; k < int(a.columnLabels.size()); ++k) {
    PcoPoint p;
    p.x = a.KeywordScore(k, ax);
    // With a single axis every point gets y = 0, so the map is a line.
    p.y = a.numAxes >= 2 ? a.KeywordScore(k, ay) : 0;
    p.label = a.columnLabels[k];
    p.hidden =
        filtered && !std::binary_search(visibleKeywords.begin(), visibleKeywords.end(), p.label);
    keywords2D.push_back(p);
  }
  // Example: slider 50 and `groupScale2D` 2 give (100 - 50)/100 * 2 = 1.0.
  const double factor = (100 - GroupSlider2D->value()) / 100.0 * a.groupScale2D;
  for (int r = 0; r < int(a.rowLabels.size()); ++r) {
    PcoPoint p;
    p.x = a.GroupScore(r, ax) * factor;
    p.y = a.numAxes >= 2 ? a.GroupScore(r, ay) * factor : 0;
    p.label = a.rowLabels[r];
    groups2D.push_back(p);
  }
  GroupSlider2D->setVisible(Groups2D->isChecked());
  // A redraw from the group slider keeps the current view. Otherwise the bounds are recomputed
  // from all points, which also resets any zoom (`ZoomReset2D` relies on this).
  if (!fromSlider) {
    // Bounds start at 0, so the origin is always inside the view.
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    for (const auto* series : {&keywords2D, &groups2D})
      for (const PcoPoint& p : *series) {
        xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
      }
    // A zero range becomes -1..1 to avoid a flat view.
    if (yMax - yMin <= 0) yMin = -1, yMax = 1;
    if (xMax - xMin <= 0) xMin = -1, xMax = 1;
    // Padding is 1/17 of the width and 1/25 of the height on each side. For example, x over -1..1
    // gives a width of 2 and a view of about -1.118..1.118.
    Chart1->view2D.xMin = xMin - (xMax - xMin) / 17;
    Chart1->view2D.xMax = xMax + (xMax - xMin) / 17;
    Chart1->view2D.yMin = yMin - (yMax - yMin) / 25;
    Chart1->view2D.yMax = yMax + (yMax - yMin) / 25;
  }
  fillScene2D();
}

void TPcoDLG::fillScene2D() {
  MapScene scene;
  // Keywords dropped by the filter are left out. Groups are never filtered.
  if (Keywords2D->isChecked())
    for (const PcoPoint& p : keywords2D)
      if (!p.hidden) scene.points.push_back({0, p.x, p.y, 0, p.label, kKeywordColour, 0});
  if (Groups2D->isChecked())
    for (const PcoPoint& p : groups2D)
      scene.points.push_back({0, p.x, p.y, 0, p.label, kGroupColour, 0});
  Chart1->scene = scene;
  Chart1->update();
}

void TPcoDLG::Redraw3D(bool fromSlider) {
  (void)fromSlider;
  const PcoAnalysis& a = analysis_;
  keywords3D.clear();
  groups3D.clear();
  // The 3D series stay empty unless there are three axes.
  if (a.numAxes == 3) {
    const bool filtered = !visibleKeywords.isEmpty();
    for (int k = 0; k < int(a.columnLabels.size()); ++k) {
      PcoPoint p;
      // Scores are kept as integers on a ×100 scale. `ApplyDepthGradient2D` also reads these
      // rounded values.
      p.x = std::nearbyint(100 * a.KeywordScore(k, 1));
      p.y = std::nearbyint(100 * a.KeywordScore(k, 2));
      p.z = std::nearbyint(100 * a.KeywordScore(k, 3));
      // With Keywords unchecked, keywords keep a blank label. They still count for scaling, the
      // axis lines and the gradient.
      p.label = Keywords3D->isChecked() ? a.columnLabels[k] : QStringLiteral(" ");
      p.hidden = filtered && !std::binary_search(visibleKeywords.begin(), visibleKeywords.end(),
                                                 a.columnLabels[k]);
      keywords3D.push_back(p);
    }
    // Groups are sorted by their axis-3 score, rounded to thousandths, largest first. The stable
    // sort keeps row order for ties, so `groups3D` is in this order, not row order.
    std::vector<int> order(a.rowLabels.size());
    for (int r = 0; r < int(order.size()); ++r) order[std::size_t(r)] = r;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
      return std::nearbyint(1000 * a.GroupScore(x, 3)) > std::nearbyint(1000 * a.GroupScore(y, 3));
    });
    const double factor = (100 - GroupSlider3D->value()) / 100.0 * a.groupScale3D;
    for (int r : order) {
      PcoPoint p;
      p.x = std::nearbyint(100 * a.GroupScore(r, 1) * factor);
      p.y = std::nearbyint(100 * a.GroupScore(r, 2) * factor);
      p.z = std::nearbyint(100 * a.GroupScore(r, 3) * factor);
      p.label = a.rowLabels[r];
      groups3D.push_back(p);
    }
  }
  GroupSlider3D->setVisible(Groups3D->isChecked());
  fillScene3D();
  // Spreading is scheduled only on the visible 3D page, and not for redraws from the group slider.
  if (Spread3D->isChecked() && !fromSlider && isVisible() && PageControl->currentIndex() == 1)
    Timer3->start();
}

void TPcoDLG::fillScene3D() {
  MapScene scene;
  // Starting at 1 keeps the scale finite when every point is at the origin.
  double largest = 1;
  for (const auto* series : {&keywords3D, &groups3D})
    for (const PcoPoint& p : *series)
      largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  // The cube of the drawing spans -100 .. 100.
  const double s = 100 / largest;
  const bool gradient = Gradient3D->isChecked();
  std::vector<QColor> kc, gc;
  // Gradient colours come from each series' z values. `kc[i]` pairs with `keywords3D[i]`, so
  // keywords dropped by the filter still take part in the colour spread.
  if (gradient) {
    std::vector<double> z;
    for (const PcoPoint& p : keywords3D) z.push_back(p.z);
    kc = DepthGradient3D(z, PcoGradientColours());
    z.clear();
    for (const PcoPoint& p : groups3D) z.push_back(p.z);
    gc = DepthGradient3D(z, PcoGradientColours());
  }
  for (std::size_t i = 0; i < keywords3D.size(); ++i) {
    const PcoPoint& p = keywords3D[i];
    if (p.hidden) continue;
    scene.points.push_back(
        {0, p.x * s, p.y * s, p.z * s, p.label, gradient ? kc[i] : kKeywordColour, 0});
  }
  // Keywords are added whether or not their labels show; groups are added only when Groups is
  // checked.
  if (Groups3D->isChecked())
    for (std::size_t i = 0; i < groups3D.size(); ++i) {
      const PcoPoint& p = groups3D[i];
      scene.points.push_back(
          {0, p.x * s, p.y * s, p.z * s, p.label, gradient ? gc[i] : kGroupColour, 0});
    }
  // The axis lines are unlabelled points added after the labelled ones, so spreading skips them.
  // Because `lo`/`hi` start at 0, each line passes through the origin even when all points lie on
  // one side.
  if (!keywords3D.empty()) {
    // The origin: three red axis lines through 0 over the range of the points.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (const auto* series : {&keywords3D, &groups3D})
      for (const PcoPoint& p : *series) {
        const double c[3] = {p.x, p.y, p.z};
        for (int d = 0; d < 3; ++d) lo[d] = std::min(lo[d], c[d]), hi[d] = std::max(hi[d], c[d]);
      }
    for (int d = 0; d < 3; ++d) {
      const int first = int(scene.points.size());
      double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
      a[d] = lo[d] * s;
      b[d] = hi[d] * s;
      scene.points.push_back({0, a[0], a[1], a[2], QString(), QColor(0xFF, 0, 0), 0});
      scene.points.push_back({0, b[0], b[1], b[2], QString(), QColor(0xFF, 0, 0), 0});
      scene.links.push_back({first, first + 1, 1});
    }
  }
  Chart2->view3D.baseLines = BaseLine->isChecked();
  Chart2->scene = scene;
  Chart2->update();
}

// Hit-tests the 2D map. Each point is moved, in screen pixels, to the centre of its drawn label:
// right by `offset` plus half the text width, and up by `offset`. It is then converted back to map
// units. The shifted series, the converters and the label height and width go to
// `vx::FindPointsUnderCursor`.
void TPcoDLG::FindPointsUnderCursor(const QPoint& at, QStringList& groups,
                                    QStringList& keywords) const {
  const Map2DGeometry g(QRectF(Chart1->rect()), Chart1->view2D);
  const auto vx = [&](double X) { return g.toMap(QPointF(X, 0)).x(); };
  const auto vy = [&](double Y) { return g.toMap(QPointF(0, Y)).y(); };
  const QFontMetrics fm(Chart1->look.labelFont);
  const auto width = [&](const QString& s) { return fm.horizontalAdvance(s); };
  // Labels stand right of their points: the test runs on the label's centre.
  const double offset = Chart1->look.pointSize + 2;
  const auto shifted = [&](std::vector<PcoPoint> pts, bool shown) {
    // An unchecked series yields no hits.
    if (!shown) pts.clear();
    for (PcoPoint& p : pts) {
      const QPointF s = g.toScreen(p.x, p.y) + QPointF(offset + width(p.label) / 2.0, -offset);
      const QPointF m = g.toMap(s);
      p.x = m.x();
      p.y = m.y();
    }
    return pts;
  };
  const int h = fm.height();
  // With one axis all points sit on the horizontal centre line. A cursor more than 30 pixels above
  // or below it finds nothing.
  if (analysis_.numAxes == 1 && std::abs(at.y() - Chart1->height() / 2) > 30) {
    groups.clear();
    keywords.clear();
    return;
  }
  groups = vx::FindPointsUnderCursor(shifted(groups2D, Groups2D->isChecked()), at.x(), at.y(), vx,
                                     vy, h, width);
  keywords = vx::FindPointsUnderCursor(shifted(keywords2D, Keywords2D->isChecked()), at.x(), at.y(),
                                       vx, vy, h, width);
}

// Groups are listed sorted; keywords keep the order in which they were found.
void TPcoDLG::UpdatePointsList(const QPoint& at) {
  QStringList groups, keywords;
  FindPointsUnderCursor(at, groups, keywords);
  groups.sort();
  ItemsList->clear();
  ItemsList->addItem(QStringLiteral("CLASSES"));
  for (const QString& g : groups) ItemsList->addItem(QStringLiteral("   ") + g);
  ItemsList->addItem(QString());
  ItemsList->addItem(QStringLiteral("ITEMS"));
  for (const QString& k : keywords) ItemsList->addItem(QStringLiteral("   ") + k);
}

// Returns false when nothing is under the cursor, so `eventFilter` passes the click on to the
// chart. The lists found here are the ones later click handlers look labels up in.
bool TPcoDLG::ShowPointMenu(const QPoint& at) {
  FindPointsUnderCursor(at, groupsUnderCursor_, keywordsUnderCursor_);
  if (groupsUnderCursor_.isEmpty() && keywordsUnderCursor_.isEmpty()) return false;
  PointMenu->clear();
  // clear() leaves the old sub-menus alive as children.
  qDeleteAll(PointMenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
  QMenu* plot = PointMenu->addMenu(tr("Plot"));
  QMenu* kwic = PointMenu->addMenu(tr("Keyword-in-context"));
  QMenu* retrieval = PointMenu->addMenu(tr("Keyword Retrieval"));
  PointMenu->addSeparator();
  QMenu* remove = PointMenu->addMenu(tr("Remove"));
  QMenu* dictionary = PointMenu->addMenu(tr("To Categorization Dictionary..."));
  QMenu* exclusion = PointMenu->addMenu(tr("To Exclusion List"));
  plot->setObjectName(QStringLiteral("Plot"));
  kwic->setObjectName(QStringLiteral("KeywordInContext"));
  retrieval->setObjectName(QStringLiteral("KeywordRetrieval"));
  remove->setObjectName(QStringLiteral("Remove"));
  dictionary->setObjectName(QStringLiteral("ToDictionary"));
  exclusion->setObjectName(QStringLiteral("ToExclusionList"));
  const PcoWindowHooks& h = pcoWindowHooks();
  const TCategorizationModel& model = currentModel();
  // A missing `canEditModel` hook counts as editable.
  const bool canEdit = !h.canEditModel || h.canEditModel();
  const bool inclusionOpen = canEdit && !model.info.lock(ModelLock::Inclusion);
  const bool exclusionOpen = canEdit && !model.info.lock(ModelLock::Exclusion);
  // Each action is connected with its sub-menu as context, so the connection goes away when the
  // next rebuild deletes the menu.
  const auto add = [](QMenu* menu, const QString& text, auto handler) {
    QAction* action = menu->addAction(text);
    QObject::connect(action, &QAction::triggered, menu, handler);
  };
  for (const QString& k : keywordsUnderCursor_) {
    add(remove, k, [this, k] { RemoveClick(k); });
    if (h.keywordInContext) add(kwic, k, [this, k] { KeywordInContextClick(k); });
    if (h.retrieve) add(retrieval, k, [this, k] { KeywordRetrievalClick(k); });
    if (h.plot) add(plot, k, [this, k] { PlotItemClick(k); });
    // Category names can't be sent to the dictionary or the exclusion list.
    const bool category = model.IsCategoryName(k);
    if (!category && inclusionOpen && addWordsHooks().showAddWords)
      add(dictionary, k, [this, k] { ToDictionaryClick(k); });
    if (!category && exclusionOpen) add(exclusion, k, [this, k] { ExcludeItemClick(k); });
  }
  // Groups go to the top of Remove, above a separator when keywords follow. Each group is inserted
  // before the current first action, so groups appear in the reverse of their found order.
  QAction* before = remove->actions().value(0);
  if (before && !groupsUnderCursor_.isEmpty()) before = remove->insertSeparator(before);
  for (const QString& g : groupsUnderCursor_) {
    auto* action = new QAction(g, remove);
    connect(action, &QAction::triggered, this, [this, g] { RemoveClick(g); });
    remove->insertAction(remove->actions().value(0), action);
  }
  // Plot is visible only with its hook. Empty keyword-in-context and retrieval menus stay visible
  // but disabled. Empty dictionary and exclusion menus are hidden.
  plot->setEnabled(!plot->isEmpty());
  plot->menuAction()->setVisible(bool(h.plot));
  kwic->setEnabled(!kwic->isEmpty());
  retrieval->setEnabled(!retrieval->isEmpty());
  dictionary->menuAction()->setVisible(!dictionary->isEmpty());
  exclusion->menuAction()->setVisible(!exclusion->isEmpty());
  execMenu(*PointMenu, Chart1->mapToGlobal(at));
  return true;
}

// `text` is looked up in the lists from the last `ShowPointMenu`, groups first. A label found in
// both lists removes the group, and an unknown label does nothing. Afterwards the statistics, the
// 3D tab, the filter and both maps are refreshed as in `ComputePCO`, with an empty memo on error.
void TPcoDLG::RemoveClick(const QString& text) {
  // Whole labels decide between a group and a keyword.
  QString error;
  if (groupsUnderCursor_.contains(text))
    error = analysis_.RemoveGroup(text);
  else if (keywordsUnderCursor_.contains(text))
    error = analysis_.RemoveKeyword(text);
  else
    return;
  Memo->setPlainText(error.isEmpty() ? analysis_.StatisticsLines().join(QLatin1Char('\n'))
                                     : QString());
  PageControl->setTabVisible(1, analysis_.provisionalAxes == 3);
  visibleKeywords.clear();
  Redraw2D();
  Redraw3D();
  FilterPctChange(false);
  if (!error.isEmpty()) ShowErrorMessage(error);
}

void TPcoDLG::KeywordInContextClick(const QString& text) {
  if (pcoWindowHooks().keywordInContext) pcoWindowHooks().keywordInContext(text);
}

void TPcoDLG::KeywordRetrievalClick(const QString& text) {
  if (pcoWindowHooks().retrieve) pcoWindowHooks().retrieve(text);
}

void TPcoDLG::PlotItemClick(const QString& text) {
  if (pcoWindowHooks().plot) pcoWindowHooks().plot(text);
}

// Repeats the checks the menu made, so the call does nothing without the add-words hook, with
// editing refused or with inclusion locked. The item is adjusted to the model's case sensitivity.
// A cancelled dialog leaves the model unnotified.
void TPcoDLG::ToDictionaryClick(const QString& text) {
  const AddWordsHooks& add = addWordsHooks();
  const PcoWindowHooks& h = pcoWindowHooks();
  TCategorizationModel& model = currentModel();
  if (!add.showAddWords || (h.canEditModel && !h.canEditModel()) ||
      model.info.lock(ModelLock::Inclusion))
    return;
  AddWordsRequest request;
  request.items << model.ApplyCaseSensitivity(text);
  if (!add.showAddWords(request)) return;
  model.NotifyDictionaryChanged();
  if (h.dictionaryListsChanged) h.dictionaryListsChanged();
}

void TPcoDLG::ExcludeItemClick(const QString& text) {
  const PcoWindowHooks& h = pcoWindowHooks();
  TCategorizationModel& model = currentModel();
  if ((h.canEditModel && !h.canEditModel()) || model.info.lock(ModelLock::Exclusion)) return;
  exclusionEditor().AddToExclusionList(text);
  model.NotifyDictionaryChanged();
  if (h.enableRecount) h.enableRecount();
  if (h.dictionaryListsChanged) h.dictionaryListsChanged();
  // Forcing the text into the keyword list, and out of the group list, makes `RemoveClick` take
  // the keyword branch and drop the item from the analysis.
  if (!keywordsUnderCursor_.contains(text)) keywordsUnderCursor_ << text;
  groupsUnderCursor_.removeAll(text);
  RemoveClick(text);
}

// Does nothing while the left button is held; `Timer3` retries later. Keywords and groups are
// spread in two separate passes, each with its own box size. Esc sets `cancelSpreading`, which
// `SpreadLabels` checks through `o.cancelled` while it processes events.
void TPcoDLG::SpreadOverlappingLabels(bool threeD) {
  if (QApplication::mouseButtons() & Qt::LeftButton) return;
  TMapChart* chart = threeD ? Chart2 : Chart1;
  cancelSpreading = false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QElapsedTimer clock;
  clock.start();
  const QFontMetrics fm(chart->look.labelFont);
  const int h = fm.height();
  const QRectF area(chart->rect());
  const Map2DGeometry g(area, chart->view2D);
  for (bool groups : {false, true}) {
    SpreadOptions o;
    // Example: a font height of 17 gives dy = round(10) + 1 = 11 and dx = 55. Group boxes then get
    // dy = round(18.7) = 19 and dx = round(77) = 77.
    int dy = int(std::nearbyint(h / 1.7)) + 1, dx = 5 * dy;
    if (groups) {
      dy = int(std::nearbyint(dy * 1.7));
      dx = int(std::nearbyint(dx * 1.4));
    }
    o.dx = dx;
    o.dy = dy;
    // A label may move at most a tenth of the chart height less 20 pixels.
    o.maxShift = (chart->height() - 20) / 10;
    o.threeD = threeD;
    o.depthTolerance = 200.0 / 35;
    o.elapsed = [&clock] { return clock.elapsed(); };
    o.cancelled = [this] { return cancelSpreading; };
    o.processEvents = [] { QApplication::processEvents(); };
    std::vector<LabelBox> boxes;
    for (int i = 0; i < int(chart->scene.points.size()); ++i) {
      const MapPoint& p = chart->scene.points[std::size_t(i)];
      // Labels tell the passes apart by colour. The unlabelled axis-line points are skipped.
      if (p.label.isEmpty() || (p.colour == kGroupColour) != groups) continue;
      LabelBox b;
      double depth = 0;
      const QPointF s = threeD ? ProjectPoint3D(area, chart->view3D, p.x, p.y, p.z, &depth)
                               : g.toScreen(p.x, p.y);
      b.x = s.x();
      b.y = s.y();
      // Sort key for the spreading: the largest absolute coordinate, ×1000 and rounded.
      b.key = std::nearbyint(
          1000 * std::max({std::abs(p.x), std::abs(p.y), threeD ? std::abs(p.z) : 0.0}));
      b.index = i;
      b.depth = depth;
      boxes.push_back(b);
    }
    // `SpreadLabels` returns scene indices with new screen y values. In 2D these convert straight
    // back to map y.
    for (const auto& [index, y] : SpreadLabels(boxes, o)) {
      MapPoint& p = chart->scene.points[std::size_t(index)];
      if (!threeD) {
        p.y = g.toMap(QPointF(0, y)).y();
      } else {
        // Back from the screen: the vertical move is spread over the point's y.
        const QPointF s = ProjectPoint3D(area, chart->view3D, p.x, p.y, p.z);
        // Projecting y + 1 gives the screen pixels per unit of y. For example, 0.5 px per unit and
        // a 10 px move add 20 to y. The point is skipped when a unit step barely moves on screen.
        const QPointF s1 = ProjectPoint3D(area, chart->view3D, p.x, p.y + 1, p.z);
        const double perUnit = s1.y() - s.y();
        if (std::abs(perUnit) > 1e-9) p.y += (y - s.y()) / perUnit;
      }
    }
  }
  chart->update();
  QApplication::restoreOverrideCursor();
}

// `fillScene3D` reads `Gradient3D` itself, so rebuilding the scene applies or removes the
// gradient.
void TPcoDLG::ApplyDepthGradient3D() { fillScene3D(); }

// Colours the 2D points by the axis not plotted, using the 3D series values. `m` = 1.05 × largest
// keeps the extremes inside ±100. For example, largest 40 gives m = 42, and a value of 21 gives
// 50. Points are matched to the first 3D entry with the same label.
void TPcoDLG::ApplyDepthGradient2D() {
  if (analysis_.numAxes < 3) return;
  const int hidden = AxisPair->currentIndex() == 0 ? 3 : AxisPair->currentIndex() == 1 ? 2 : 1;
  const auto value = [hidden](const PcoPoint& p) {
    return hidden == 3 ? p.z : hidden == 2 ? p.y : p.x;
  };
  for (bool groups : {false, true}) {
    const std::vector<PcoPoint>& series3 = groups ? groups3D : keywords3D;
    double largest = 0;
    for (const PcoPoint& p : series3) largest = std::max(largest, std::abs(value(p)));
    const double m = 1.05 * largest;
    for (MapPoint& point : Chart1->scene.points) {
      // The keyword pass skips group-coloured points. The group pass skips none, and any point
      // whose label matches a group takes that group's colour.
      if ((point.colour == kGroupColour) != groups && !groups) continue;
      const auto match = std::find_if(series3.begin(), series3.end(),
                                      [&](const PcoPoint& p) { return p.label == point.label; });
      if (match == series3.end() || m <= 0) continue;
      point.colour =
          DepthGradientColour(int(std::nearbyint(value(*match) / m * 100)), PcoGradientColours());
    }
  }
  Chart1->update();
}

// On start, rocking begins from the current view and recording is allowed. On stop, unchecking
// Video makes its handler finish and save the recording before the button is disabled.
void TPcoDLG::AnimateClick() {
  if (Animate->isChecked()) {
    rocking_.start(Chart2->view3D.view);
    VideoBtn->setEnabled(true);
    Timer1->start();
  } else {
    Timer1->stop();
    if (VideoBtn->isChecked()) VideoBtn->setChecked(false);
    VideoBtn->setEnabled(false);
  }
}

void TPcoDLG::Timer1Timer() {
  // Steps only on the 3D page, and not while the user drags with the left button.
  if (PageControl->currentIndex() != 1) return;
  if (QApplication::mouseButtons() & Qt::LeftButton) return;
  Chart2->view3D.view = rocking_.tick(coin);
  Chart2->update();
  // The frame is captured after the view changes, so the recording follows the animation at the
  // timer's rate.
  if (video_) captureFrame();
}

// A failed frame ends the recording without offering to save it.
void TPcoDLG::captureFrame() {
  try {
    video_->addFrame(Chart2->render(video_->frameSize()));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    stopVideo(false);
  }
}

void TPcoDLG::VideoBtnClick() {
  if (VideoBtn->isChecked()) {
    QFile::remove(videoFile());
    try {
      QSize size = Chart2->size();
      // Frame sides are made even and at least 64 pixels. For example, 641×480 becomes 640×480.
      // The frame rate is 1000/100 = 10 per second.
      size = QSize(std::max(64, size.width() & ~1), std::max(64, size.height() & ~1));
      video_ = std::make_unique<MapVideoWriter>(videoFile(), size, 1000 / Timer1->interval());
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
      // The button is unchecked with signals blocked, so this handler is not entered again.
      const QSignalBlocker block(VideoBtn);
      VideoBtn->setChecked(false);
      return;
    }
    // The caption is saved for `stopVideo` to restore, then blanked so `Timer2` can blink it.
    savedCaption_ = windowTitle();
    setWindowTitle(QString());
    Timer2->start();
  } else if (video_) {
    stopVideo(true);
  }
}

// A failure in `finish` cancels saving. The writer is released before the copy. A missing
// extension gets ".avi", and an existing target is removed first. Without `save` the scratch file
// is kept.
void TPcoDLG::stopVideo(bool save) {
  Timer2->stop();
  setWindowTitle(savedCaption_);
  try {
    if (video_) video_->finish();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    save = false;
  }
  video_.reset();
  if (!save) return;  // closing the window leaves the file in the work folder
  QString target = chooseVideoFile ? chooseVideoFile() : QString();
  if (!target.isEmpty()) {
    if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".avi");
    QFile::remove(target);
    if (!QFile::copy(videoFile(), target)) ShowErrorMessage(tr("Cannot write %1").arg(target));
  }
  QFile::remove(videoFile());
}

// The border is turned off only for the clipboard image and restored afterwards.
void TPcoDLG::CopyChart(bool threeD) {
  TMapChart* chart = threeD ? Chart2 : Chart1;
  const bool border = chart->border;
  chart->border = false;
  QApplication::clipboard()->setImage(chart->render());
  chart->border = border;
}

// A chart with no size is rendered at 800×600. The image is written to a ".part" file first, and
// the old file is replaced only after that succeeds. Removal passes when the file was deleted or
// never existed. On any failure the partial file is deleted and a message shown.
void TPcoDLG::SaveChart(bool threeD, const QString& fileName) {
  TMapChart* chart = threeD ? Chart2 : Chart1;
  const QSize size = chart->size().isEmpty() ? QSize(800, 600) : chart->size();
  const QString temp = fileName + QStringLiteral(".part");
  if (!chart->render(size).save(temp, "PNG") ||
      !(QFile::remove(fileName) || !QFile::exists(fileName)) || !QFile::rename(temp, fileName)) {
    QFile::remove(temp);
    ShowErrorMessage(tr("Cannot write %1").arg(fileName));
  }
}

// Each map gets its own report page title. Errors from the report store are shown, not passed on.
void TPcoDLG::AppendChartToReport(bool threeD) {
  try {
    reportStores().AddBitmapPage(
        threeD ? tr("3D Correspondence plot") : tr("2D Correspondence plot"), QString(), false,
        (threeD ? Chart2 : Chart1)->render());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// Full screen hides the tab bar and both toolbars. Moving the mouse to the top row of the 2D chart
// leaves it (see `eventFilter`).
void TPcoDLG::ToggleFullScreen() {
  fullScreen_ = !fullScreen_;
  PageControl->tabBar()->setVisible(!fullScreen_);
  for (QWidget* bar : {Keywords2D->parentWidget(), Keywords3D->parentWidget()})
    bar->setVisible(!fullScreen_);
  if (fullScreen_)
    showFullScreen();
  else
    showNormal();
}

// Escape is swallowed, so the dialog's default Esc handling never runs. Ctrl+Shift+D enlarges the
// 3D labels to 18 pt, shows the 3D page and checks Animate, which starts the animation through
// `AnimateClick`.
void TPcoDLG::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    cancelSpreading = true;
    return;  // Esc stops the spreading, never closes the window
  }
  if (e->key() == Qt::Key_F11) {
    ToggleFullScreen();
    return;
  }
  if (e->key() == Qt::Key_D && (e->modifiers() & Qt::ControlModifier) &&
      (e->modifiers() & Qt::ShiftModifier)) {
    QFont f = Chart2->look.labelFont;
    f.setPointSize(18);
    Chart2->look.labelFont = f;
    PageControl->setCurrentIndex(1);
    Animate->setChecked(true);
    return;
  }
  QDialog::keyPressEvent(e);
}

// Stops the timers, and finishes a running recording without asking for a target, before the
// dialog closes.
void TPcoDLG::closeEvent(QCloseEvent* e) {
  Timer1->stop();
  Timer2->stop();
  if (video_) stopVideo(false);
  QDialog::closeEvent(e);
}

// A right click, or a left click outside zoom mode, opens the point menu; the event is consumed
// only when a menu was shown. A move updates the list only after a vertical step over 3 pixels, or
// a horizontal one while the list is visible, and only then updates `lastMouse_`. A resize
// schedules spreading.
bool TPcoDLG::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Chart1) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* m = static_cast<QMouseEvent*>(event);
      const QPoint at = m->position().toPoint();
      if (m->button() == Qt::RightButton || (m->button() == Qt::LeftButton && !Zoom2D->isChecked()))
        if (ShowPointMenu(at)) return true;
    } else if (event->type() == QEvent::MouseMove) {
      auto* m = static_cast<QMouseEvent*>(event);
      const QPoint at = m->position().toPoint();
      if (fullScreen_ && at.y() == 0) ToggleFullScreen();
      if (std::abs(at.y() - lastMouse_.y()) > 3 ||
          (ItemsList->isVisible() && std::abs(at.x() - lastMouse_.x()) > 3)) {
        lastMouse_ = at;
        if (ItemsList->isVisible()) UpdatePointsList(at);
      }
    } else if (event->type() == QEvent::Resize) {
      Timer3->start();
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vx
