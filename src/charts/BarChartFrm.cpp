/*
 * Shows the chosen rows of a result list as a word cloud, vertical or horizontal bars, a pie or a
 * donut, in a window that can float or sit docked in a panel. GetDataAndChart stores the source,
 * all rows, chosen rows and grid width. ShowChartFromWithin then picks the statistic list for the
 * requested kind, builds data_ with BuildBarChart, and hands it to buildCloud or drawChart on a
 * stacked page. Clicks on slices, bars and cloud words set selected_ and currentItem_, which the
 * popup menus read for the keyword hooks, exploding and word removal. Resize and show events set
 * fitPending_ and start Timer1, which waits for the left mouse button to be released before
 * regenerating the cloud and refitting label fonts and angles.
 */
#include "charts/BarChartFrm.h"

#include <QActionGroup>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <exception>

#include "charts/BarChartOptions.h"
#include "charts/ChartColors.h"
#include "charts/ChartEditorFrm.h"
#include "charts/ChartOpt3Frm.h"
#include "charts/ChartOptFrm.h"
#include "charts/OpGraphFrm.h"
#include "charts/PaletteFrm.h"
#include "charts/TagOptionsFrm.h"
#include "charts/twWordCloudFrm.h"
#include "data/ReportStore.h"
#include "services/Folders.h"
#include "services/GridHelpers.h"
#include "services/MessageFrm.h"
#include "services/Messages.h"
#include "services/Settings.h"

namespace vx {

// The chart as the palette dialog changes it.
class TBarChartDlg::Palette : public ChartPaletteTarget {
 public:
  // Gives the palette dialog read and write access to the window's palette index and colour-each
  // flag; Repaint rebuilds the chart from data_ after each change.
  explicit Palette(TBarChartDlg* window) : window_(window) {}
  int PaletteIndex() const override { return window_->paletteIndex_; }
  void SetPaletteIndex(int index) override { window_->paletteIndex_ = index; }
  bool ColorEachPoint() const override { return window_->colorEach_; }
  void SetColorEachPoint(bool on) override { window_->colorEach_ = on; }
  void Repaint() override { window_->drawChart(); }

 private:
  TBarChartDlg* window_;
};

// The points in the order dialog: one series, its values moved in place.
class TBarChartDlg::PointOrder : public SeriesOrderTarget {
 public:
  // Presents data_'s points to the order dialog as one series titled with leftTitle, so MoveSeries
  // has nothing to do.
  explicit PointOrder(TBarChartDlg* window) : window_(window) {}
  QStringList SeriesTitles() const override { return {window_->data_.leftTitle}; }
  QStringList ValueLabels() const override {
    QStringList labels;
    for (const BarChartPoint& p : window_->data_.points) labels << p.label;
    return labels;
  }
  void MoveSeries(int, int) override {}
  // Out-of-range indices are ignored. After a swap, selected_ would point at a different point, so
  // it is cleared before drawChart rebuilds the series.
  void SwapValues(int from, int to) override {
    std::vector<BarChartPoint>& points = window_->data_.points;
    if (from < 0 || to < 0 || from >= int(points.size()) || to >= int(points.size())) return;
    std::swap(points[size_t(from)], points[size_t(to)]);
    window_->selected_ = -1;
    window_->drawChart();
  }

 private:
  TBarChartDlg* window_;
};

// One set of hooks shared by every chart window, created on first call. Each call site in this
// file tests its hook before calling it.
BarChartHooks& barChartHooks() {
  static BarChartHooks hooks;
  return hooks;
}

namespace {

// Builds an auto-raised tool button whose text and tooltip are both the hint.
QToolButton* button(QWidget* parent, const char* name, const QString& hint, bool checkable) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(hint);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  b->setAutoRaise(true);
  return b;
}

QComboBox* list(QWidget* parent, const char* name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->addItems(items);
  return box;
}

}  // namespace

// Reads the saved palette, colour-each, bar width, outline and bar style settings. It then builds
// the tool row (Panel1) above a stack holding the cloud view and the chart view, wires every
// button, menu, timer and shortcut, and starts with the word-cloud button checked.
TBarChartDlg::TBarChartDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BarChartDlg"));
  setWindowTitle(tr("Chart"));
  setMinimumSize(730, 450);
  palette_ = std::make_unique<Palette>(this);
  paletteIndex_ = ReadIniInteger(QStringLiteral("Bar Chart"), QStringLiteral("Palette"), 2);
  colorEach_ = ReadIniBool(QStringLiteral("Bar Chart"), QStringLiteral("Color Each"), true);
  // Bar width is a percentage of each category's place. drawChart clamps it to 1..100 and divides
  // by 100, so the default 70 becomes setBarWidth(0.7).
  barWidth_ = ReadIniInteger(QStringLiteral("BARCHART"), QStringLiteral("BarWidth"), 70);
  outline_ = ReadIniBool(QStringLiteral("BARCHART"), QStringLiteral("Outline"), false);
  outlineColor_ = ColorOf(
      ReadIniInteger(QStringLiteral("Barchart"), QStringLiteral("Outline Color"), 0xC0C0C0));
  barStyle_ = ValidBarStyle(ReadIniInteger(QStringLiteral("BARCHART"), QStringLiteral("Style"), 0));
  auto* layout = new QVBoxLayout(this);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* bar = new QHBoxLayout(Panel1);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(new QLabel(tr("Plot:"), this));
  isWordCloud2 = button(this, "isWordCloud2", tr("Word Cloud"), true);
  isVbar = button(this, "isVbar", tr("Vertical Barchart"), true);
  isHBar = button(this, "isHBar", tr("Horizontal Barchart"), true);
  isPie = button(this, "isPie", tr("Pie Chart"), true);
  isDonut = button(this, "isDonut", tr("Donut Chart"), true);
  isWordCloud2->setChecked(true);
  // A click only records the requested kind and redraws. Which button ends up checked is decided
  // afterwards by ShowChartFromWithin from data_.kind, which may differ from the request. The same
  // table appears in PressKind and ShowChartFromWithin.
  const std::pair<QToolButton*, int> kinds[] = {{isWordCloud2, kWordCloudChart},
                                                {isVbar, kVerticalBars},
                                                {isHBar, kHorizontalBars},
                                                {isPie, kPieChart},
                                                {isDonut, kDonutChart}};
  for (const auto& [b, kind] : kinds) {
    bar->addWidget(b);
    // The kind is copied into the lambda, because the structured binding does not outlive the
    // loop.
    connect(b, &QToolButton::clicked, this, [this, k = kind] { SetKind(k); });
  }
  // Three statistic lists share the row, and ShowChartFromWithin shows only the one
  // statisticList() returns. TheLeftAxis starts without the deviation items; GetDataAndChart
  // refills it for each data set.
  TheLeftAxis = list(this, "TheLeftAxis", WordStatisticNames(false));
  TheLeftAxis2 = list(this, "TheLeftAxis2", CloudStatisticNames());
  TheLeftAxis3 = list(this, "TheLeftAxis3", PhraseStatisticNames());
  isVertical = button(this, "isVertical", tr("Label orientation"), false);
  bar->addWidget(isVertical);
  ReorderBtn = button(this, "ReorderBtn", tr("Reorder values"), false);
  bar->addWidget(ReorderBtn);
  SortBtn = button(this, "SortBtn", tr("Sort Chart"), false);
  SortBtn->hide();
  bar->addWidget(SortBtn);
  isOthers = new QCheckBox(tr("View Others"), this);
  isOthers->setObjectName(QStringLiteral("isOthers"));
  for (QWidget* w :
       std::initializer_list<QWidget*>{TheLeftAxis, TheLeftAxis2, TheLeftAxis3, isOthers})
    bar->addWidget(w);
  bar->addStretch();
  SpeedButton1 = button(this, "SpeedButton1", tr("Edit chart"), false);
  PaletteBtn = button(this, "PaletteBtn", tr("Choose color palette"), false);
  CopyChart = button(this, "CopyChart", tr("Copy to clipboard"), false);
  Keep1 = button(this, "Keep1",
                 tr("Append table to report") + QStringLiteral("\r\n") +
                     tr("Press SHIFT key to edit/enter description"),
                 false);
  HelpBtn = button(this, "HelpBtn", tr("Print chart"), false);
  SaveChart = button(this, "SaveChart", tr("Save chart"), false);
  MenuBtn = button(this, "MenuBtn", tr("Menu"), false);
  for (QToolButton* b : {SpeedButton1, PaletteBtn, CopyChart, Keep1, HelpBtn, SaveChart, MenuBtn})
    bar->addWidget(b);
  layout->addWidget(Panel1);

  // The stack holds the cloud view and the chart view. ShowChartFromWithin switches pages by
  // widget rather than index, and finds the stack again as BarChart's parent widget.
  auto* pages = new QStackedWidget(this);
  pages->setObjectName(QStringLiteral("Panel2"));
  Panel2 = pages;
  twWordCloud1 = new TtwWordCloudView(pages);
  twWordCloud1->setObjectName(QStringLiteral("twWordCloud1"));
  TtwWordCloud& cloud = twWordCloud1->cloud();
  cloud.CloudShape = csEllipse;
  // Coverage here applies only to this first setup; buildCloud sets 90 before each build and
  // FullScreenClick sets 99 again.
  cloud.SetCoverage(99);
  cloud.AutoResizeCoverage = true;
  cloud.ContinueFromLastWord = false;
  cloud.Palette = cpSeawash;
  cloud.UsePalette = true;
  auto* view = new QChartView(new QChart, pages);
  view->setObjectName(QStringLiteral("BarChart"));
  view->setRenderHint(QPainter::Antialiasing);
  view->chart()->legend()->hide();
  // The filter lets eventFilter see the chart view's Resize and Show events, so labels are
  // refitted once the view has its real size.
  view->installEventFilter(this);
  BarChart = view;
  pages->addWidget(twWordCloud1);
  pages->addWidget(view);
  layout->addWidget(pages, 1);

  // Picking another statistic in any list, or toggling Others, rebuilds data_ and the chart from
  // the stored rows.
  auto redraw = [this] { ShowChartFromWithin(); };
  connect(TheLeftAxis, &QComboBox::activated, this, redraw);
  connect(TheLeftAxis2, &QComboBox::activated, this, redraw);
  connect(TheLeftAxis3, &QComboBox::activated, this, redraw);
  connect(isOthers, &QCheckBox::toggled, this, redraw);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  // Created once and kept for the window's life. SpeedButton1Click and loadChartOptions configure
  // it, and drawChart reads ValuesAboveBars from it on every bar drawing.
  options_ = new TChartOptions3(this);
  connect(PaletteBtn, &QToolButton::clicked, this, [this] {
    TColorPaletteDlg* dialog = ColorPaletteDlg();
    if (!dialog) return;
    dialog->SetPalette(palette_.get(), 1, data_.kind == kPieChart || data_.kind == kDonutChart);
    // The cloud follows the chart's palette.
    TtwWordCloud& cloud = twWordCloud1->cloud();
    // Reads paletteIndex_ as it stands after SetPalette returns. Index 0 selects the cloud's
    // custom palette and index n > 0 selects cloud palette n - 1, so the default 2 selects palette
    // 1.
    cloud.Palette = paletteIndex_ > 0 ? static_cast<TtwColorPalette>(paletteIndex_ - 1) : cpCustom;
    if (data_.kind == kWordCloudChart) twWordCloud1->Repaint();
  });
  // Every menu popup and modal dialog in the window goes through these two stored callables, so
  // both are set before any connection that uses them.
  popupMenu = [](QMenu* menu, const QPoint& at) { menu->popup(at); };
  // Must follow the creation of SaveChart and PaletteBtn, because AdvPopupMenu2 connects its
  // actions directly to those buttons' click slots.
  buildMenus();
  connect(MenuBtn, &QToolButton::clicked, this, [this] {
    prepareAdvPopupMenu2();
    popupMenu(AdvPopupMenu2, MenuBtn->mapToGlobal(QPoint(0, MenuBtn->height())));
  });
  showModal = [](QDialog& dialog) { return dialog.exec(); };
  connect(ReorderBtn, &QToolButton::clicked, this, [this] {
    // The target lives on this lambda's stack, so it is valid only while showModal runs the
    // dialog.
    PointOrder target(this);
    TOrderSeriesDlg dialog(this);
    dialog.Reorder(&target);
    showModal(dialog);
  });
  connect(SortBtn, &QToolButton::clicked, this, [this] {
    // The sort dialog calls back into SortPoints on each radio click; there is no result to read.
    TSortChartDlg dialog(this);
    showModal(dialog);
  });
  connect(isVertical, &QToolButton::clicked, this, [this] {
    popupMenu(AdvPopupMenu1, isVertical->mapToGlobal(QPoint(0, isVertical->height())));
  });
  connect(CopyChart, &QToolButton::clicked, this, [this] {
    // The chart's own menu without the full screen.
    const QList<QAction*> actions = PopupMenu1->actions();
    // The Copy button shows only the first three actions, the copy commands, and hides the
    // separator and "Hide menus". A right click on the chart makes them all visible again.
    for (int i = 0; i < actions.size(); ++i) actions[i]->setVisible(i < 3);
    popupMenu(PopupMenu1, CopyChart->mapToGlobal(QPoint(0, CopyChart->height())));
  });
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Over a slice or bar (hovered_ set by the series' hover signals), a right click opens the
    // item menu for that point instead of the chart menu.
    if (hovered_ >= 0) return ChartClickSeries(hovered_, true, BarChart->mapToGlobal(at));
    for (QAction* a : PopupMenu1->actions()) a->setVisible(true);
    popupMenu(PopupMenu1, BarChart->mapToGlobal(at));
  });
  connect(twWordCloud1, &TtwWordCloudView::wordClicked, this,
          [this](const QString& word, int button, QPoint at) {
            CloudClickWord(word, button == 1, twWordCloud1->mapToGlobal(at));
          });
  // At 200 ms the timer acts as a poll: Timer1Timer returns without stopping while the left button
  // is held, so the work runs on the first tick after a drag ends.
  Timer1 = new QTimer(this);
  Timer1->setInterval(200);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(twWordCloud1, &TtwWordCloudView::resized, this, [this] {
    // Only a visible cloud that is the current kind reacts; bar kinds are handled through
    // eventFilter.
    if (data_.kind != kWordCloudChart || !twWordCloud1->isVisible()) return;
    // Docked, the panel's splitter gives the size at once; a window being dragged waits.
    if (docked_) return buildCloud();
    regenerate_ = true;
    Timer1->start();
  });
  // Docked, F11 belongs to the window only while it has the focus.
  auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
  f11->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f11, &QShortcut::activated, this, [this] { FullScreenClick(); });
  connect(Keep1, &QToolButton::clicked, this, [this] { Keep1Click(); });
  connect(SaveChart, &QToolButton::clicked, this, [this] {
    const BarChartHooks& h = barChartHooks();
    QWidget* shown = data_.kind == kWordCloudChart ? static_cast<QWidget*>(twWordCloud1) : BarChart;
    // The widget-level save hook is preferred. Otherwise the saveBitmap hook gets Picture(), and
    // with neither hook set nothing happens.
    if (h.saveChart)
      h.saveChart(shown);
    else if (h.saveBitmap)
      h.saveBitmap(Picture());
  });
  connect(HelpBtn, &QToolButton::clicked, this, [this] {
    if (barChartHooks().printBitmap) barChartHooks().printBitmap(Picture());
  });
}

// Defaulted here, where Palette's definition is visible, as std::unique_ptr<Palette> requires for
// its deleter.
TBarChartDlg::~TBarChartDlg() = default;

// Builds four menus. PopupMenu1 (copy, hide menus) serves the chart area and the Copy button.
// PopupMenu3 serves a clicked item while floating. AdvPopupMenu2 serves the Menu button and items
// while docked. AdvPopupMenu1 picks the bottom-label mode. The three copy lambdas are shared, so
// each copy command behaves the same from every menu.
void TBarChartDlg::buildMenus() {
  auto copyImage = [this] { QGuiApplication::clipboard()->setImage(Picture()); };
  auto copySvg = [this] {
    // Copies whichever widget is showing: the cloud view for word clouds, otherwise the chart
    // view.
    CopyAsSvg(data_.kind == kWordCloudChart ? static_cast<QWidget*>(twWordCloud1) : BarChart);
  };
  auto copyTable = [this] { QGuiApplication::clipboard()->setText(TextTable()); };
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->addAction(tr("Copy as bitmap"), this, copyImage);
  PopupMenu1->addAction(tr("Copy as Metafile"), this, copySvg);
  PopupMenu1->addAction(tr("Copy as text table"), this, copyTable);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(tr("Hide menus"), this, [this] { FullScreenClick(); });

  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
  QMenu* copy = PopupMenu3->addMenu(tr("Copy to clipboard"));
  copy->addAction(tr("as Bitmap"), this, copyImage);
  copy->addAction(tr("as Metafile"), this, copySvg);
  copy->addAction(tr("as a Text Table"), this, copyTable);
  PopupMenu3->addSeparator();
  // Both keyword actions do nothing without a current item. Retrieval also passes source_ so the
  // hook knows which list the item came from.
  auto kwic = [this] {
    const BarChartHooks& h = barChartHooks();
    if (h.keywordInContext && !currentItem_.isEmpty()) h.keywordInContext(currentItem_);
  };
  auto retrieve = [this] {
    const BarChartHooks& h = barChartHooks();
    if (h.keywordRetrieval && !currentItem_.isEmpty()) h.keywordRetrieval(currentItem_, source_);
  };
  Keywordincontext1 = PopupMenu3->addAction(tr("Keyword-in-Context..."), this, kwic);
  Keywordincontext1->setObjectName(QStringLiteral("Keywordincontext1"));
  KeywordRetrieval1 = PopupMenu3->addAction(tr("Keyword Retrieval..."), this, retrieve);
  KeywordRetrieval1->setObjectName(QStringLiteral("KeywordRetrieval1"));
  Explode1 = PopupMenu3->addAction(tr("Explode"), this, [this] {
    // Acts only when the first series is a pie and selected_ names one of its slices. Each use
    // toggles that slice out or back, by 0.2 of the radius.
    auto* pie =
        qobject_cast<QPieSeries*>(static_cast<QChartView*>(BarChart)->chart()->series().value(0));
    if (!pie || selected_ < 0 || selected_ >= pie->count()) return;
    QPieSlice* slice = pie->slices().at(selected_);
    slice->setExplodeDistanceFactor(0.2);
    slice->setExploded(!slice->isExploded());
  });
  Explode1->setObjectName(QStringLiteral("Explode1"));
  PopupMenu3->addAction(tr("Customize..."), this, [this] { SpeedButton1Click(); });
  RemoveRedraw1 = PopupMenu3->addAction(tr("Remove && Redraw"), this, [this] {
    // Removes the word from the cloud only, leaving data_.points untouched. Any later buildCloud
    // (a docked resize, a sort, a statistic change) brings the word back.
    if (currentItem_.isEmpty()) return;
    twWordCloud1->cloud().RemoveWord(currentItem_);
    currentItem_.clear();
    twWordCloud1->Generate(true);
  });
  RemoveRedraw1->setObjectName(QStringLiteral("RemoveRedraw1"));
  FullScreenSeparator = PopupMenu3->addSeparator();
  FullScreen1 = PopupMenu3->addAction(tr("Full screen"), this, [this] { FullScreenClick(); });
  FullScreen1->setObjectName(QStringLiteral("FullScreen1"));
  FullScreen1->setCheckable(true);

  AdvPopupMenu2 = new QMenu(this);
  AdvPopupMenu2->setObjectName(QStringLiteral("AdvPopupMenu2"));
  QMenu* copy2 = AdvPopupMenu2->addMenu(tr("Copy to clipboard"));
  copy2->addAction(tr("as Bitmap"), this, copyImage);
  copy2->addAction(tr("as Metafile"), this, copySvg);
  copy2->addAction(tr("as Text Table"), this, copyTable);
  // Routing through SaveChart's click keeps the same save path while the button itself is hidden
  // in docked mode.
  AdvPopupMenu2->addAction(tr("Save to disk..."), SaveChart, &QToolButton::click);
  AdvPopupMenu2->addAction(tr("Save to Reportdesk"), this, [this] { Keep1Click(); });
  AdvPopupMenu2->addSeparator();
  AdvPopupMenu2->addAction(tr("Customize..."), this, [this] { SpeedButton1Click(); });
  AdvPopupMenu2->addAction(tr("Palette..."), PaletteBtn, &QToolButton::click);
  AdvPopupMenu2->addSeparator();
  Keywordincontext2 = AdvPopupMenu2->addAction(tr("Keyword-in-Context..."), this, kwic);
  Keywordincontext2->setObjectName(QStringLiteral("Keywordincontext2"));
  KeywordRetrieval2 = AdvPopupMenu2->addAction(tr("Keyword Retrieval..."), this, retrieve);
  KeywordRetrieval2->setObjectName(QStringLiteral("KeywordRetrieval2"));

  AdvPopupMenu1 = new QMenu(this);
  AdvPopupMenu1->setObjectName(QStringLiteral("AdvPopupMenu1"));
  auto* modes = new QActionGroup(AdvPopupMenu1);
  // Each tag is both the mode number and the angle used. SetLabelMode finds the action to tick by
  // comparing its data with the mode.
  const std::pair<QString, int> labels[] = {
      {tr("Horizontal"), 0}, {tr("Alternate"), 1}, {tr("45 degree"), 45}, {tr("Vertical"), 90}};
  for (const auto& [caption, tag] : labels) {
    QAction* a = AdvPopupMenu1->addAction(caption, this, [this, t = tag] { SetLabelMode(t); });
    a->setCheckable(true);
    a->setChecked(tag == 0);
    a->setData(tag);
    modes->addAction(a);
  }
}

// In cloud mode the cloud's selected word, when there is one, replaces currentItem_. Retrieval
// here is enabled only for the word source. The caption is copied from KeywordRetrieval1, which
// ChartClickSeries sets to name the clicked item.
void TBarChartDlg::prepareAdvPopupMenu2() {
  if (data_.kind == kWordCloudChart)
    if (const TtwWord* word = twWordCloud1->cloud().SelectedWord()) currentItem_ = word->Text();
  const bool current = !currentItem_.isEmpty();
  Keywordincontext2->setEnabled(current);
  KeywordRetrieval2->setEnabled(current && source_ == kSourceWords);
  KeywordRetrieval2->setText(KeywordRetrieval1->text());
}

// The mode is recorded and ticked for every kind, but only vertical bars get an angle. Modes above
// 1 become a negative angle (45 gives -45, 90 gives -90), while 0 and alternate (1) both stay at
// 0.
void TBarChartDlg::SetLabelMode(int mode) {
  labelMode_ = mode;
  for (QAction* a : AdvPopupMenu1->actions()) a->setChecked(a->data().toInt() == mode);
  if (data_.kind != kVerticalBars) return;
  QChart* chart = static_cast<QChartView*>(BarChart)->chart();
  // The chart kit cannot alternate label rows: alternate labels stay horizontal.
  if (auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0)))
    axis->setLabelsAngle(mode > 1 ? -mode : 0);
}

// Explode shows for any pie but, for a donut, only when an item is current. Retrieval is enabled
// for a current item when the source is phrases, when no retrievalAllowed hook is set, or when
// that hook returns true. Full screen is offered only while floating, where the window title also
// takes the current item.
void TBarChartDlg::preparePopupMenu3() {
  const bool cloud = data_.kind == kWordCloudChart;
  if (cloud)
    if (const TtwWord* word = twWordCloud1->cloud().SelectedWord()) currentItem_ = word->Text();
  const bool current = !currentItem_.isEmpty();
  Explode1->setVisible(data_.kind == kPieChart || (data_.kind == kDonutChart && current));
  RemoveRedraw1->setVisible(cloud);
  RemoveRedraw1->setEnabled(current);
  Keywordincontext1->setEnabled(current);
  const BarChartHooks& h = barChartHooks();
  KeywordRetrieval1->setEnabled(
      current && (source_ == kSourcePhrases || !h.retrievalAllowed || h.retrievalAllowed()));
  FullScreenSeparator->setVisible(!docked_);
  FullScreen1->setVisible(!docked_);
  if (!docked_ && current) setWindowTitle(currentItem_);
}

// Reads selected_, so callers must run it before changing selected_. A pie slice gets back the
// brush saved when it was highlighted; for bars, every set's selection is cleared.
void TBarChartDlg::restoreSelectedColor() {
  QAbstractSeries* series = static_cast<QChartView*>(BarChart)->chart()->series().value(0);
  if (auto* pie = qobject_cast<QPieSeries*>(series)) {
    if (selected_ >= 0 && selected_ < pie->count())
      pie->slices().at(selected_)->setBrush(selectedColor_);
  } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
    for (QBarSet* set : bars->barSets()) set->deselectAllBars();
  }
}

// The index is a point index, not a bar place. On a new point, the previous highlight is undone
// and the new slice is blackened (its brush saved first), or the bar at its place is selected in
// every set. A left click on a new point stops there. A right click, or a left click on the point
// already selected, opens the item menu: click point 3 once to select it, and again to open the
// menu.
void TBarChartDlg::ChartClickSeries(int index, bool rightButton, const QPoint& at) {
  if (index < 0 || index >= int(data_.points.size())) return;
  const QString label = data_.points[size_t(index)].label;
  const int before = selected_;
  if (index != before) {
    restoreSelectedColor();
    QAbstractSeries* series = static_cast<QChartView*>(BarChart)->chart()->series().value(0);
    if (auto* pie = qobject_cast<QPieSeries*>(series); pie && index < pie->count()) {
      QPieSlice* slice = pie->slices().at(index);
      Explode1->setText(
          (slice->isExploded() ? tr("Attach %1") : tr("Explode %1")).arg(label.toUpper()));
      selectedColor_ = slice->brush().color();
      slice->setBrush(Qt::black);
    } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
      for (QBarSet* set : bars->barSets()) {
        set->setSelectedColor(Qt::black);
        // Sets are filled by place, so the point's place is needed; with five horizontal bars,
        // point 0 sits at place 4.
        set->selectBar(barPlace(index));
      }
    }
    currentItem_ = label;
  }
  selected_ = index;
  if (!rightButton && index != before) return;
  currentItem_ = label;
  KeywordRetrieval1->setText(tr("Keyword retrieval for %1").arg(label.toUpper()));
  // Docked, without its tool buttons, the window offers everything in the button's menu.
  if (docked_) {
    prepareAdvPopupMenu2();
    // The menu opens 15 pixels up and left of the click.
    popupMenu(AdvPopupMenu2, at - QPoint(15, 15));
    return;
  }
  preparePopupMenu3();
  popupMenu(PopupMenu3, at - QPoint(15, 15));
}

// The first left click on a word only remembers it. A right click, or a second left click on the
// word just clicked, opens the menu. lastCloudWord_ is updated on every click, so clicking A, then
// B, then B opens the menu on the second B.
void TBarChartDlg::CloudClickWord(const QString& word, bool rightButton, const QPoint& at) {
  const bool open = rightButton || word == lastCloudWord_;
  lastCloudWord_ = word;
  if (!open) return;
  currentItem_ = word;
  twWordCloud1->Repaint();
  preparePopupMenu3();
  popupMenu(PopupMenu3, at);
}

void TBarChartDlg::FullScreenClick() {
  // Docked windows keep their panel layout, so the toggle is ignored there. Entering full screen
  // also hides the tool row and regenerates a cloud at 99% coverage.
  if (docked_) return;
  fullScreen_ = !fullScreen_;
  FullScreen1->setChecked(fullScreen_);
  Panel1->setVisible(!fullScreen_);
  setWindowState(fullScreen_ ? Qt::WindowFullScreen : Qt::WindowNoState);
  if (fullScreen_ && data_.kind == kWordCloudChart) {
    twWordCloud1->cloud().SetCoverage(99);
    twWordCloud1->Generate(true);
  }
}

void TBarChartDlg::Timer1Timer() {
  // Returning without stop() keeps the timer firing every 200 ms until the button is released.
  if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) return;
  Timer1->stop();
  if (regenerate_) {
    regenerate_ = false;
    twWordCloud1->Generate(true);
  }
  ResizeLabels();
}

bool TBarChartDlg::eventFilter(QObject* watched, QEvent* event) {
  // A resized chart fits its labels once the drag is over.
  if (watched == BarChart && (event->type() == QEvent::Resize || event->type() == QEvent::Show) &&
      (data_.kind == kVerticalBars || data_.kind == kHorizontalBars)) {
    fitPending_ = true;
    Timer1->start();
  }
  return QDialog::eventFilter(watched, event);
}

// Does nothing unless a fit is pending. The category axis is the vertical one for horizontal bars
// and the horizontal one otherwise; other kinds just clear both flags. When FitCategoryLabels
// cannot measure yet, fitPending_ stays set so a later Resize or Show retries. For vertical bars,
// once per drawChart, the labels are measured with the newly fitted font and the bottom-label mode
// may change to 45 or 90 degrees.
void TBarChartDlg::ResizeLabels() {
  if (!fitPending_) return;
  const bool horizontal = data_.kind == kHorizontalBars;
  QChart* chart = static_cast<QChartView*>(BarChart)->chart();
  auto* axis = qobject_cast<QBarCategoryAxis*>(
      chart->axes(horizontal ? Qt::Vertical : Qt::Horizontal).value(0));
  if (!axis || (data_.kind != kVerticalBars && !horizontal)) {
    fitPending_ = modeCheckPending_ = false;
    return;
  }
  if (!FitCategoryLabels(static_cast<QChartView*>(BarChart), horizontal)) return;
  fitPending_ = false;
  if (horizontal || !modeCheckPending_) return;
  modeCheckPending_ = false;
  const QFontMetricsF metrics(axis->labelsFont());
  std::vector<double> widths;
  for (const QString& label : axis->categories())
    widths.push_back(metrics.horizontalAdvance(label) + 1);
  const int mode =
      FittedBottomLabelMode(labelMode_, widths, metrics.height() + 1, chart->plotArea().width());
  if (mode != labelMode_) SetLabelMode(mode);
}

// Returns false when there is no category axis, the view is hidden, or the plot area is 1 pixel or
// less. Callers treat false as "try again later". Activating the layout first makes plotArea
// reflect the current size. The left axis is fitted against the plot height and the bottom axis
// against the plot width.
bool FitCategoryLabels(QChartView* view, bool left) {
  QChart* chart = view->chart();
  auto* axis =
      qobject_cast<QBarCategoryAxis*>(chart->axes(left ? Qt::Vertical : Qt::Horizontal).value(0));
  // The plot area is known once the chart is laid out on screen.
  if (!axis || !view->isVisible()) return false;
  if (chart->layout()) chart->layout()->activate();
  const QRectF plot = chart->plotArea();
  if (plot.width() <= 1 || plot.height() <= 1) return false;
  QFont font = axis->labelsFont();
  // The lambda owns its own copy of the font and changes its size on each call, so the axis font
  // stays untouched until the chosen size is set.
  const auto heightAt = [font](int size) mutable {
    font.setPointSize(size);
    return QFontMetricsF(font).height() + 1;
  };
  const int count = int(axis->count());
  font.setPointSize(left ? FitLeftLabelSize(plot.height(), count, heightAt)
                         : FitBottomLabelSize(plot.width(), count, heightAt));
  axis->setLabelsFont(font);
  return true;
}

bool TBarChartDlg::event(QEvent* event) {
  // Runs on every activation; FormActivate guards its one-time work itself.
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(event);
}

void TBarChartDlg::FormActivate() {
  // The first activation places a floating window on screen and loads the chart options.
  // Backgrounds are repainted on every activation.
  if (!activated_) {
    activated_ = true;
    if (!docked_) PlaceFormOnScreen(this, true);
    loadChartOptions();
  }
  FillBackground(this, Qt::white);
  FillBackground(Panel2, Qt::white);
  FillBackground(Panel1, MainPageColor());
}

void TBarChartDlg::SortPoints(bool byLabel, bool ascending) {
  // The colour must be restored before selected_ is cleared, because restoreSelectedColor reads
  // it. The kind then decides whether the cloud or the chart is rebuilt.
  SortChartPoints(data_.points, byLabel, ascending);
  restoreSelectedColor();
  selected_ = -1;
  if (data_.kind == kWordCloudChart)
    buildCloud();
  else
    drawChart();
}

// A tool window with two radio pairs and no OK button: every click sorts at once. Each pair starts
// on its first button, so the default is by frequency, ascending.
TSortChartDlg::TSortChartDlg(TBarChartDlg* window) : QDialog(window), window_(window) {
  setObjectName(QStringLiteral("SortChartDlg"));
  setWindowTitle(tr("Sort Chart"));
  setWindowFlag(Qt::Tool);
  auto* layout = new QHBoxLayout(this);
  auto group = [&](const QString& title, QRadioButton*& first, const QString& firstText,
                   QRadioButton*& second, const QString& secondText) {
    auto* box = new QGroupBox(title, this);
    auto* column = new QVBoxLayout(box);
    first = new QRadioButton(firstText, box);
    second = new QRadioButton(secondText, box);
    first->setChecked(true);
    column->addWidget(first);
    column->addWidget(second);
    layout->addWidget(box);
    for (QRadioButton* b : {first, second})
      connect(b, &QRadioButton::clicked, this, [this] { Sort(); });
  };
  group(tr("Sort on:"), isFrequency, tr("Frequencies"), isLabel, tr("Labels"));
  group(tr("Order:"), IsAscending, tr("Ascending"), isDescending, tr("Descending"));
  isFrequency->setObjectName(QStringLiteral("isFrequency"));
  isLabel->setObjectName(QStringLiteral("isLabel"));
  IsAscending->setObjectName(QStringLiteral("IsAscending"));
  isDescending->setObjectName(QStringLiteral("isDescending"));
}

// The sort is by label when Labels is checked, and ascending when Ascending is checked.
void TSortChartDlg::Sort() { window_->SortPoints(isLabel->isChecked(), IsAscending->isChecked()); }

// A title line, then a header row of TAB and the statistic name, then one row per point as label
// TAB locale value. Every row after the title ends in TAB CRLF, so the point ("cat", 3) gives
// "cat\t3\t\r\n".
QString TBarChartDlg::TextTable() const {
  QString text =
      data_.title + QStringLiteral("\r\n\t") + data_.leftTitle + QStringLiteral("\t\r\n");
  for (const BarChartPoint& p : data_.points)
    text += p.label + u'\t' + QLocale().toString(p.value) + QStringLiteral("\t\r\n");
  return text;
}

void TBarChartDlg::GetDataAndChart(int source, const QStringList& allRows,
                                   const QStringList& chosenRows, int gridColumns) {
  // All rows are kept alongside the chosen ones so Others can be summed again whenever the
  // statistic changes.
  source_ = source;
  allRows_ = allRows;
  chosenRows_ = chosenRows;
  gridColumns_ = gridColumns;
  // While docked, Keep1 stays hidden whatever the report store's state.
  if (!docked_) Keep1->setVisible(reportStores().DB1.isOpen());
  const int item = TheLeftAxis->currentIndex();
  TheLeftAxis->clear();
  // Deviation and Z value are offered only for the word source with more than 9 grid columns. The
  // earlier choice is kept but clamped: index 7 becomes 5 when the list falls back to 6 items.
  TheLeftAxis->addItems(WordStatisticNames(source == kSourceWords && gridColumns > 9));
  TheLeftAxis->setCurrentIndex(std::clamp(item, 0, TheLeftAxis->count() - 1));
  ShowChartFromWithin();
}

void TBarChartDlg::RestoreChartedRows(const Rows& rows) {
  GetDataAndChart(rows.source, rows.all, rows.chosen, rows.columns);
}

// Pie, donut and cloud requests always use the two-item list, whatever the source. The choice
// follows requestedKind_, so if BuildBarChart falls back to vertical bars, the statistic still
// comes from that two-item list.
QComboBox* TBarChartDlg::statisticList() const {
  if (requestedKind_ == kPieChart || requestedKind_ == kDonutChart ||
      requestedKind_ == kWordCloudChart)
    return TheLeftAxis2;
  return source_ == kSourcePhrases ? TheLeftAxis3 : TheLeftAxis;
}

// Maps the two-item list to the position of the same statistic in the source's full list. "No of
// Cases" is item 1 of the phrase list and item 4 of the word list.
int TBarChartDlg::statisticItem() const {
  if (statisticList() == TheLeftAxis2) {
    // "Frequency" and "No of Cases" of the list of the source.
    if (TheLeftAxis2->currentIndex() == 0) return 0;
    return source_ == kSourcePhrases ? 1 : 4;
  }
  return statisticList()->currentIndex();
}

QString TBarChartDlg::statisticName() const { return statisticList()->currentText(); }

void TBarChartDlg::SetKind(int kind) {
  requestedKind_ = kind;
  ShowChartFromWithin();
}

// Records the request and checks exactly its button without drawing; the next ShowChartFromWithin
// draws it.
void TBarChartDlg::PressKind(int kind) {
  requestedKind_ = kind;
  const std::pair<QToolButton*, int> kinds[] = {{isWordCloud2, kWordCloudChart},
                                                {isVbar, kVerticalBars},
                                                {isHBar, kHorizontalBars},
                                                {isPie, kPieChart},
                                                {isDonut, kDonutChart}};
  for (const auto& [b, k] : kinds) b->setChecked(k == kind);
}

// A null panel is ignored. The floating parent is remembered only when not already docked, so
// docking twice keeps the original. A zero-margin layout is added to a panel that has none. The
// tool buttons and Others are hidden, so item clicks then open AdvPopupMenu2.
void TBarChartDlg::Attach(QWidget* panel) {
  if (!panel) return;
  if (!docked_) floatingParent_ = parentWidget();
  setMinimumSize(0, 0);
  setParent(panel, Qt::Widget);
  if (!panel->layout()) {
    auto* fill = new QVBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
  }
  panel->layout()->addWidget(this);
  docked_ = true;
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, PaletteBtn, CopyChart, Keep1,
                                                    HelpBtn, SaveChart, isOthers})
    w->hide();
  FillBackground(this, MainPageColor());
  FillBackground(Panel1, MainPageColor());
  show();
}

// Reverses Attach: takes the window out of the panel's layout, restores its dialog parent and 730
// x 450 minimum, and shows the tool buttons again. The window is left hidden. Keep1 then follows
// whether the report store is open.
void TBarChartDlg::Detach() {
  if (!docked_) return;
  if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->removeWidget(this);
  hide();
  FillBackground(this, MainPageColor());
  setParent(floatingParent_, Qt::Dialog);
  docked_ = false;
  setMinimumSize(730, 450);
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, PaletteBtn, CopyChart, Keep1,
                                                    HelpBtn, SaveChart, isOthers})
    w->show();
  Keep1->setVisible(reportStores().DB1.isOpen());
}

// Rebuilds everything from the stored rows. Selection and hover are cleared first because the old
// series are about to be replaced. Only the statistic list for the request is shown.
void TBarChartDlg::ShowChartFromWithin() {
  selected_ = -1;
  hovered_ = -1;
  for (QComboBox* box : {TheLeftAxis, TheLeftAxis2, TheLeftAxis3}) box->setVisible(false);
  statisticList()->setVisible(true);
  const int field = StatisticField(source_, statisticItem());
  // Others needs both the tick and a statistic that allows it. The box is disabled but keeps its
  // tick otherwise, and NaN tells BuildBarChart to add no Others point.
  const bool others = isOthers->isChecked() && OthersAllowed(statisticName());
  isOthers->setEnabled(OthersAllowed(statisticName()));
  data_ = BuildBarChart(source_, chosenRows_, field, statisticName(), requestedKind_,
                        others ? OthersValue(allRows_, chosenRows_, field) : std::nan(""));
  const std::pair<QToolButton*, int> kinds[] = {{isWordCloud2, kWordCloudChart},
                                                {isVbar, kVerticalBars},
                                                {isHBar, kHorizontalBars},
                                                {isPie, kPieChart},
                                                {isDonut, kDonutChart}};
  for (const auto& [b, k] : kinds) b->setChecked(k == data_.kind);
  isVertical->setVisible(data_.kind == kVerticalBars);
  // Label orientation applies only to vertical bars. Reordering is offered for horizontal bars,
  // pie and donut.
  ReorderBtn->setVisible(data_.kind != kVerticalBars && data_.kind != kWordCloudChart);
  if (data_.kind == kWordCloudChart)
    buildCloud();
  else
    drawChart();
  auto* pages = static_cast<QStackedWidget*>(BarChart->parentWidget());
  pages->setCurrentWidget(data_.kind == kWordCloudChart ? static_cast<QWidget*>(twWordCloud1)
                                                        : BarChart);
  // Called here as well, because the page switch may have made the chart view visible and
  // measurable.
  ResizeLabels();
}

// Removes the old series and deletes the old axes before building new ones. Pie and donut return
// early with no axes and no label fitting.
void TBarChartDlg::drawChart() {
  QChart* chart = static_cast<QChartView*>(BarChart)->chart();
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  chart->setTitle(data_.title);
  const bool pie = data_.kind == kPieChart || data_.kind == kDonutChart;
  if (pie) {
    auto* series = new QPieSeries;
    if (data_.kind == kDonutChart) series->setHoleSize(0.35);
    int i = 0;
    double total = 0;
    for (const BarChartPoint& p : data_.points) total += p.value;
    for (const BarChartPoint& p : data_.points) {
      // Each slice is marked with its label and its share.
      const double share = total > 0 ? p.value / total * 100 : 0;
      QPieSlice* slice = series->append(
          p.label + QStringLiteral(" ") + QLocale().toString(share, 'f', 1) + u'%', p.value);
      slice->setBrush(ChartPaletteColor(paletteIndex_, i++));
      slice->setLabelVisible(true);
      const int index = i - 1;
      connect(slice, &QPieSlice::clicked, this,
              [this, index] { ChartClickSeries(index, false, QCursor::pos()); });
      connect(slice, &QPieSlice::hovered, this,
              [this, index](bool on) { hovered_ = on ? index : -1; });
    }
    chart->addSeries(series);
    return;
  }
  const bool horizontal = data_.kind == kHorizontalBars;
  // Each point in its own colour: one stacked set per point holding that point's value
  // alone, so every bar keeps the full width of its place.
  QAbstractBarSeries* series = NewBarSeries(horizontal, colorEach_);
  // Bars are drawn by place; horizontal ones put the first point on top.
  const int n = int(data_.points.size());
  QStringList labels;
  for (int place = 0; place < n; ++place) labels << data_.points[size_t(barPlace(place))].label;
  // With colour-each there is one set per point, holding that point's value at its place and 0
  // elsewhere: for three vertical points, set 1 is {0, v1, 0}. Without it there is a single set
  // named after the statistic.
  for (int s = 0; s < (colorEach_ ? n : 1); ++s) {
    auto* set = new QBarSet(colorEach_ ? data_.points[size_t(s)].label : data_.leftTitle);
    for (int place = 0; place < n; ++place) {
      const int i = barPlace(place);
      *set << (!colorEach_ || i == s ? data_.points[size_t(i)].value : 0.0);
    }
    set->setColor(ChartPaletteColor(paletteIndex_, colorEach_ ? s : 0));
    // A bar has one pen: the outline's colour when shown, none otherwise.
    set->setPen(outline_ ? QPen(outlineColor_) : QPen(Qt::NoPen));
    connect(set, &QBarSet::clicked, this,
            [this](int place) { ChartClickSeries(barPlace(place), false, QCursor::pos()); });
    connect(set, &QBarSet::hovered, this,
            [this](bool on, int place) { hovered_ = on ? barPlace(place) : -1; });
    series->append(set);
  }
  series->setLabelsVisible(options_->ValuesAboveBars());
  series->setBarWidth(std::clamp(barWidth_, 1, 100) / 100.0);
  SetSeriesBarStyle(series, barStyle_);
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis;
  categories->append(labels);
  categories->setTitleText(data_.bottomTitle);
  auto* values = new QValueAxis;
  const AxisScale scale = ValueAxisScale(data_.largest);
  // The floor of 0.1 keeps a valid range when the largest value is 0.
  values->setRange(0, std::max(scale.maximum, 0.1));
  values->setTickInterval(scale.increment);
  values->setTickType(QValueAxis::TicksDynamic);
  values->setLabelFormat(data_.percent ? QStringLiteral("%.1f%%") : QStringLiteral("%.1f"));
  values->setTitleText(data_.leftTitle);
  chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
  chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
  series->attachAxis(categories);
  series->attachAxis(values);
  // Each drawing makes a new axis, so the current label mode is applied again.
  if (!horizontal) categories->setLabelsAngle(labelMode_ > 1 ? -labelMode_ : 0);
  // Fitting is always requested. The mode check runs only for vertical bars, and only once after
  // this drawing. If the view is not laid out yet, ResizeLabels leaves the fit for a later Resize
  // or Show.
  fitPending_ = true;
  modeCheckPending_ = !horizontal;
  ResizeLabels();
}

// Reversing the order for horizontal bars makes the mapping its own inverse. With 5 points, 0 and
// 4 swap, 1 and 3 swap, and 2 stays, so the same call converts a place to a point and a point to a
// place.
int TBarChartDlg::barPlace(int i) const {
  return data_.kind == kHorizontalBars ? int(data_.points.size()) - 1 - i : i;
}

// Starts from an empty word list and canvas, adds the points' words and sets 90% coverage. When
// the tag options dialog exists, it applies its settings to the view; otherwise the cloud is
// generated directly. Exceptions become an error message instead of leaving the method.
void TBarChartDlg::buildCloud() {
  TtwWordCloud& cloud = twWordCloud1->cloud();
  cloud.ClearWords();
  cloud.ClearCanvas();
  for (const auto& [word, weight] : CloudWordsFromPoints(data_.points)) cloud.AddWord(word, weight);
  cloud.SetCoverage(90);
  try {
    if (TTagOptionsDlg* options = TagOptionsDlg())
      options->ReadSettings(twWordCloud1);
    else
      twWordCloud1->Generate(true);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

QImage TBarChartDlg::Picture() const {
  // The cloud gives its own image, while the bar and pie kinds grab the chart view at its
  // on-screen size.
  if (data_.kind == kWordCloudChart) return twWordCloud1->cloud().Image();
  return BarChart->grab().toImage();
}

// For clouds, only the tag options dialog opens. Otherwise the options dialog is bound to the
// current chart and opened on its first page. Its options are saved to the program settings, and
// to the project file when one is named, whatever the dialog returns.
void TBarChartDlg::SpeedButton1Click() {
  if (data_.kind == kWordCloudChart) {
    if (TTagOptionsDlg* options = TagOptionsDlg()) options->Execute(twWordCloud1);
    return;
  }
  QChart* chart = static_cast<QChartView*>(BarChart)->chart();
  loadChartOptions();
  SetChartTag(chart, data_.kind);
  options_->SetOutline(outline_, outlineColor_);
  options_->SetChartConfig(this, chart);
  options_->Notebook->setCurrentIndex(0);
  const int result = options_->exec();
  options_->SaveOptions(programFolders().ProgramIniFile);
  if (!OptionsFileName().isEmpty()) options_->SaveOptions(OptionsFileName());
  if (result == kAdvancedChartEditing)
    TChartEditor::Edit(tr("Edit descriptive chart"), static_cast<QChartView*>(BarChart));
  // What later drawings of this window keep.
  barWidth_ = options_->BarWidth->value();
  outline_ = options_->isOutline->isChecked();
  outlineColor_ = options_->OutlineColorValue();
  if (auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series().value(0)))
    barStyle_ = SeriesBarStyle(bars);
}

void TBarChartDlg::loadChartOptions() {
  // Once per window: options are bound to the chart, then the program settings are loaded, then
  // the project's. They are applied to the chart only when the current kind is a bar chart.
  if (optionsLoaded_) return;
  // Once per run: bound to the chart, the program's choices, then the project's.
  optionsLoaded_ = true;
  QChart* chart = static_cast<QChartView*>(BarChart)->chart();
  SetChartTag(chart, data_.kind);
  options_->SetChartConfig(this, chart);
  options_->LoadOptions(programFolders().ProgramIniFile);
  if (!OptionsFileName().isEmpty()) options_->LoadOptions(OptionsFileName());
  if (data_.kind == kVerticalBars || data_.kind == kHorizontalBars)
    options_->ApplySavedOptions(chart, true);
}

void TBarChartDlg::Keep1Click() {
  try {
    if (data_.kind == kWordCloudChart) {
      // An adapter that streams the cloud through the report store's page interface. It points at
      // the window's cloud and lives only during the AddWordCloudPage call.
      struct Page : StreamablePage {
        const TtwWordCloud* cloud;
        void SaveToStream(QIODevice& stream) const override { cloud->SaveToStream(stream); }
      } page;
      page.cloud = &twWordCloud1->cloud();
      reportStores().AddWordCloudPage(tr("Word cloud"), QString(), page);
      return;
    }
    QString title;
    // Pie and donut titles name the two-item list's statistic; bar titles use statisticName(). Any
    // other kind falls to the plain bar chart title.
    switch (data_.kind) {
      case kPieChart:
        title = tr("Pie chart (%1)").arg(TheLeftAxis2->currentText());
        break;
      case kDonutChart:
        title = tr("Donut chart (%1)").arg(TheLeftAxis2->currentText());
        break;
      case kHorizontalBars:
        title = tr("Horizontal bar chart (%1)").arg(statisticName());
        break;
      default:
        title = tr("Bar chart (%1)").arg(statisticName());
    }
    reportStores().AddBitmapPage(title, QString(), false, Picture());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

}  // namespace vx
