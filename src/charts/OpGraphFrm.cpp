/*
 * Shows a table as a Qt chart: a toolbar of kind buttons, a chart view and three pop-up menus.
 * Every change to the data, the kind, the look or the hidden series ends in drawChart, which
 * builds a new QChart from data_, axes_, look_ and the run-wide GraphUnit settings. Clicks on
 * bars, lines and areas go to ClickPoint, which records the clicked series and point, highlights
 * it and may open the search/remove menu. Clicks on empty chart space are found by the viewport
 * event filter. The stored look is read on the first show of a window while the run-wide load mark
 * is set, and written back on every close.
 */
#include "charts/OpGraphFrm.h"

#include <QActionGroup>
#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QKeyEvent>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPercentBarSeries>
#include <QPolarChart>
#include <QScreen>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "charts/ChartEditorFrm.h"
#include "charts/PaletteFrm.h"
#include "charts/Palettes.h"

namespace vx {

// Picks one of four bar series classes from orientation and stacking. The object is created
// without a parent, so the caller owns it until it is added to a chart.
QAbstractBarSeries* NewBarSeries(bool horizontal, bool stacked) {
  if (stacked)
    return horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                      : new QStackedBarSeries;
  return horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                    : new QBarSeries;
}

// A drawing of its own on the clipboard: the SVG picture of the widget.
void CopyAsSvg(QWidget* widget) {
  // The picture is built in memory. The view box is the widget's own rectangle, so SVG coordinates
  // match the widget's pixels.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(widget->size());
  svg.setViewBox(widget->rect());
  {
    QPainter painter(&svg);
    widget->render(&painter);
  }
  // The clipboard takes ownership of the mime data, so it is not deleted here.
  auto* mime = new QMimeData;
  mime->setData(QStringLiteral("image/svg+xml"), buffer.data());
  QApplication::clipboard()->setMimeData(mime);
}
namespace {

// Kept between the windows of a run.
struct GraphUnit {
  bool loadMark = true;
  int orientation = 0;  // 0 horizontal, 1 alternate, 45, 90
  bool radarFill = true;
  int radarTransparency = 50;
};
// A function-local static, created on first use and shared by every TGraphDlg.
GraphUnit& unit() {
  static GraphUnit u;
  return u;
}

// The hint serves as both the text and the tooltip. The button is added to the given layout and
// parented to the given widget.
QToolButton* opGraphToolButton(QWidget* parent, QLayout* into, const char* name,
                               const QString& hint, bool checkable) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(hint);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  b->setAutoRaise(true);
  into->addWidget(b);
  return b;
}

// Category axes refuse a label twice: repeats get invisible marks of their own.
QStringList opGraphUniqueLabels(const QStringList& labels) {
  // An empty label becomes a single space. Each repeat gets zero-width spaces appended until it is
  // unique. Example: "a", "a", "", "a" gives "a", "a" plus one zero-width space, " ", and "a" plus
  // two.
  QStringList out;
  for (const QString& l : labels) {
    QString u = l.isEmpty() ? QStringLiteral(" ") : l;
    while (out.contains(u)) u += QChar(0x200B);
    out << u;
  }
  return out;
}

QString htmlTitle(const QString& text) {
  // Escaping comes first, so the inserted <br> tags stay markup. CRLF is replaced before lone CR
  // and LF so that it yields one break, not two.
  QString t = text.toHtmlEscaped();
  t.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
  t.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
  t.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return t;
}

// Style index 1 to 4 selects a dashed or dotted pen. Any other value, 0 included, gives a solid
// line.
Qt::PenStyle gridPen(int style) {
  switch (style) {
    case 1:
      return Qt::DashLine;
    case 2:
      return Qt::DotLine;
    case 3:
      return Qt::DashDotLine;
    case 4:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

}  // namespace

// One shared set of hooks. Every caller in this file checks that a function is set before calling
// it.
TableChartHooks& tableChartHooks() {
  static TableChartHooks hooks;
  return hooks;
}

// Lets the palette dialog read and set this window's palette index and redraw it. Colouring each
// point is not offered, and a request for it is ignored.
class TGraphDlg::Palette : public ChartPaletteTarget {
 public:
  explicit Palette(TGraphDlg* w) : w_(w) {}
  int PaletteIndex() const override { return w_->paletteIndex_; }
  void SetPaletteIndex(int index) override { w_->paletteIndex_ = index; }
  bool ColorEachPoint() const override { return false; }
  void SetColorEachPoint(bool) override {}
  void Repaint() override { w_->drawChart(); }

 private:
  TGraphDlg* w_;
};

// Makes the next window to be shown read the stored look again.
void TGraphDlg::SetLoadMark() { unit().loadMark = true; }

TGraphDlg::TGraphDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("GraphDlg"));
  setWindowTitle(tr("Chart"));
  setMinimumSize(600, 400);
  palette_ = std::make_unique<Palette>(this);
  // A new window starts with the palette dialog's preview palette when that dialog exists.
  if (TColorPaletteDlg* p = ColorPaletteDlg()) paletteIndex_ = p->PreviewPaletteIndex();
  auto* layout = new QVBoxLayout(this);
  Panel3 = new QWidget(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setFixedHeight(38);
  auto* bar = new QHBoxLayout(Panel3);
  bar->setContentsMargins(0, 0, 0, 0);
  isVbar = opGraphToolButton(Panel3, bar, "isVbar", tr("Vertical barchart"), true);
  isHBar = opGraphToolButton(Panel3, bar, "isHBar", tr("Horizontal barchart"), true);
  isLineChart = opGraphToolButton(Panel3, bar, "isLineChart", tr("Line chart"), true);
  isStacked = opGraphToolButton(Panel3, bar, "isStacked", tr("Stacked bar chart"), true);
  Stacked100 = opGraphToolButton(Panel3, bar, "Stacked100", tr("Stacked %100 bar chart"), true);
  AreaBtn = opGraphToolButton(Panel3, bar, "AreaBtn", tr("Stacked area"), true);
  Area100 = opGraphToolButton(Panel3, bar, "Area100", tr("Stacked 100% area"), true);
  RadarBtn = opGraphToolButton(Panel3, bar, "RadarBtn", tr("Radar chart"), true);
  kinds_ = new QButtonGroup(this);
  // Each kind button joins the group with its kind as id, so pressKindButton can check a button by
  // kind alone. A QButtonGroup is exclusive by default, so only one kind button stays pressed.
  const std::pair<QToolButton*, int> kinds[] = {
      {isVbar, kTableVerticalBars},    {isHBar, kTableHorizontalBars}, {isLineChart, kTableLines},
      {isStacked, kTableStacked},      {Stacked100, kTableStacked100}, {AreaBtn, kTableStackedArea},
      {Area100, kTableStackedArea100}, {RadarBtn, kTableRadar}};
  for (const auto& [b, kind] : kinds) {
    kinds_->addButton(b, kind);
    // The kind is captured by value, so each button applies its own kind.
    connect(b, &QToolButton::clicked, this, [this, k = kind] { applyKind(k); });
  }
  isVbar->setChecked(true);
  bar->addStretch();
  isVertical =
      opGraphToolButton(Panel3, bar, "isVertical", tr("Vertical label on bottom axis"), false);
  ReorderBtn = opGraphToolButton(Panel3, bar, "ReorderBtn", tr("Order series and values"), false);
  Switch = opGraphToolButton(Panel3, bar, "Switch", tr("Exchange variables"), false);
  View3D = opGraphToolButton(Panel3, bar, "View3D", tr("3D View"), true);
  // Stays hidden because every kind here is drawn flat.
  View3D->hide();  // flat charts only
  SpeedButton1 = opGraphToolButton(Panel3, bar, "SpeedButton1", tr("Edit chart"), false);
  ElGraphicButton1 =
      opGraphToolButton(Panel3, bar, "ElGraphicButton1", tr("Choose color palette"), false);
  CopyChart = opGraphToolButton(Panel3, bar, "CopyChart", tr("Copy to clipboard"), false);
  Keep1 = opGraphToolButton(Panel3, bar, "Keep1",
                            tr("Append table to report") + QStringLiteral("\n") +
                                tr("Press SHIFT key to edit/enter description"),
                            false);
  SpeedButton2 = opGraphToolButton(Panel3, bar, "SpeedButton2", tr("Save chart"), false);
  HelpBtn = opGraphToolButton(Panel3, bar, "HelpBtn", tr("Print chart"), false);
  layout->addWidget(Panel3);
  // This first chart is only a placeholder. drawChart replaces it on every draw.
  BarChart = new QChartView(new QChart, this);
  BarChart->setObjectName(QStringLiteral("BarChart"));
  BarChart->setRenderHint(QPainter::Antialiasing);
  BarChart->setContextMenuPolicy(Qt::CustomContextMenu);
  // The viewport filter sees raw presses and releases. It is used to tell point clicks from
  // background clicks.
  BarChart->viewport()->installEventFilter(this);
  layout->addWidget(BarChart, 1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->addAction(tr("Copy as bitmap"), this,
                        [this] { QApplication::clipboard()->setImage(Picture()); });
  PopupMenu1->addAction(tr("Copy as metafile"), this, [this] { CopyAsSvg(BarChart); });
  PopupMenu1->addAction(tr("Copy as a text table"), this,
                        [this] { QApplication::clipboard()->setText(TextTable()); });
  // The separator is kept so it can be hidden together with "Hide menus".
  QAction* separator = PopupMenu1->addSeparator();
  Hidemenus1 = PopupMenu1->addAction(tr("Hide menus"), this, &TGraphDlg::Hidemenus1Click);
  Hidemenus1->setObjectName(QStringLiteral("Hidemenus1"));

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  Search1 = PopupMenu2->addAction(tr("Search"), this, &TGraphDlg::Search1Click);
  Search1->setObjectName(QStringLiteral("Search1"));
  PopupMenu2->addSeparator();
  // Both remove captions start empty. ClickPoint fills them with the clicked label and the clicked
  // series title.
  Remove1 = PopupMenu2->addAction(QString(), this, &TGraphDlg::Remove1Click);
  Remove1->setObjectName(QStringLiteral("Remove1"));
  Remove2 = PopupMenu2->addAction(QString(), this, &TGraphDlg::Remove2Click);
  Remove2->setObjectName(QStringLiteral("Remove2"));

  AdvPopupMenu1 = new QMenu(this);
  AdvPopupMenu1->setObjectName(QStringLiteral("AdvPopupMenu1"));
  auto* labels = new QActionGroup(this);
  // Each tag is stored as the action's data, so Horizontal1Click can check the matching action.
  // The action matching the run-wide orientation starts checked.
  const std::pair<QString, int> orientations[] = {
      {tr("Horizontal"), 0}, {tr("Alternate"), 1}, {tr("45 degree"), 45}, {tr("Vertical"), 90}};
  for (const auto& [caption, tag] : orientations) {
    QAction* a = AdvPopupMenu1->addAction(caption, this, [this, t = tag] { Horizontal1Click(t); });
    a->setCheckable(true);
    a->setChecked(tag == unit().orientation);
    a->setData(tag);
    labels->addAction(a);
  }

  // popupMenu and showModal are replaceable functions. Their defaults pop up the menu or run the
  // dialog with exec.
  popupMenu = [](QMenu* menu, const QPoint& at) { menu->popup(at); };
  connect(isVertical, &QToolButton::clicked, this, [this] {
    popupMenu(AdvPopupMenu1, isVertical->mapToGlobal(QPoint(0, isVertical->height())));
  });
  // Opened from the copy button, the menu hides "Hide menus" and its separator. The chart's own
  // context menu shows them again.
  connect(CopyChart, &QToolButton::clicked, this, [this, separator] {
    separator->setVisible(false);
    Hidemenus1->setVisible(false);
    popupMenu(PopupMenu1, CopyChart->mapToGlobal(QPoint(0, CopyChart->height())));
  });
  // A right click over a hovered bar or point opens that point's menu instead of the copy menu.
  connect(BarChart, &QWidget::customContextMenuRequested, this, [this, separator](QPoint p) {
    if (hoverSeries_ >= 0 && hoverPoint_ >= 0) {
      ClickPoint(hoverSeries_, hoverPoint_, true);
      return;
    }
    separator->setVisible(true);
    Hidemenus1->setVisible(true);
    popupMenu(PopupMenu1, BarChart->mapToGlobal(p));
  });
  connect(Switch, &QToolButton::clicked, this, &TGraphDlg::SwitchClick);
  connect(SpeedButton1, &QToolButton::clicked, this, &TGraphDlg::ChartOptionsClick);
  connect(ReorderBtn, &QToolButton::clicked, this, &TGraphDlg::ReorderClick);
  connect(Keep1, &QToolButton::clicked, this, &TGraphDlg::Keep1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, [this] {
    if (tableChartHooks().saveChart) tableChartHooks().saveChart(BarChart);
  });
  connect(HelpBtn, &QToolButton::clicked, this, [this] {
    if (tableChartHooks().printBitmap) tableChartHooks().printBitmap(Picture());
  });
  connect(ElGraphicButton1, &QToolButton::clicked, this, [this] {
    if (TColorPaletteDlg* dialog = ColorPaletteDlg()) dialog->SetPalette(palette_.get(), 4);
  });
  // One options dialog per window, parented to it and reused on every "Edit chart".
  options_ = new TChartOptions(this);
  showModal = [](QDialog& d) { return d.exec(); };
}

TGraphDlg::~TGraphDlg() = default;

// Falls back to exec when showModal has been cleared.
int TGraphDlg::modal(QDialog& dialog) { return showModal ? showModal(dialog) : dialog.exec(); }

QChart* TGraphDlg::chart() const { return BarChart->chart(); }

// A screen grab of the chart view at its current size.
QImage TGraphDlg::Picture() const { return BarChart->grab().toImage(); }

ValueAxis TGraphDlg::ShownValueAxis() const { return axes_.value(); }

bool TGraphDlg::Exchanged() const { return exchanged_; }

// New data resets the hidden series, the axes and the clicked point. Stacked buttons are shown
// only when the data offers stacking.
void TGraphDlg::SetChart(const TableChartData& data) {
  data_ = data;
  hidden_.clear();
  axes_.Reset(data_);
  clickedSeries_ = clickedPoint_ = -1;
  isStacked->setVisible(data_.stackedOffered);
  Stacked100->setVisible(data_.stackedOffered);
  pressKindButton();
  drawChart();
}

void TGraphDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs FormActivate only on this window's first show. Later shows after a hide skip it.
  if (!activated_) {
    activated_ = true;
    FormActivate();
  }
}

void TGraphDlg::FormActivate() {
  // The stored look is read only once per run, or again after SetLoadMark.
  if (unit().loadMark) {
    LoadOptions();
    unit().loadMark = false;
  }
  Switch->setEnabled(data_.seriesCount() > 1);
  // The append-to-report button needs both an open report and an append hook.
  Keep1->setVisible(tableChartHooks().reportOpen && tableChartHooks().reportOpen() &&
                    bool(tableChartHooks().appendChart));
  ReorderBtn->show();
}

void TGraphDlg::LoadOptions() {
  // Works on a copy, so a failed read leaves look_ as it was. The copy starts with the current
  // kind.
  TableChartLook look = look_;
  look.kind = axes_.kind();
  if (!ReadTableChartLook(look)) return;
  loaded_ = true;
  look_ = look;
  // Only non-empty stored font strings are parsed. Each one is marked as set, so drawChart applies
  // it and writeLook saves it again.
  const QString* fonts[] = {&look_.topFont, &look_.bottomFont, &look_.leftFont, &look_.rightFont};
  for (int i = 0; i < 4; ++i)
    if (!fonts[i]->isEmpty()) {
      StringToFont(*fonts[i], titleFonts_[size_t(i)]);
      fontSet_[size_t(i)] = true;
    }
  // The size is clamped: width between 400 and the screen width, but never below 400. Example: a
  // stored width of 3000 on a 1920-wide screen becomes 1920, and 100 becomes 400. The position is
  // used as stored.
  if (look_.width > 0 && look_.height > 0) {
    const QSize screen = QApplication::primaryScreen()
                             ? QApplication::primaryScreen()->availableSize()
                             : QSize(look_.width, look_.height);
    resize(std::clamp(look_.width, 400, std::max(400, screen.width())),
           std::clamp(look_.height, 200, std::max(200, screen.height())));
    move(look_.left, look_.top);
  }
  // The stored kind is drawn, not only pressed: what is pressed is what is shown.
  int kind = IsTableChartKind(look_.kind) ? look_.kind : kTableVerticalBars;
  // A stored stacked kind falls back to vertical bars when the current data offers no stacking.
  if (!data_.stackedOffered && (kind == kTableStacked || kind == kTableStacked100 ||
                                kind == kTableStackedArea || kind == kTableStackedArea100))
    kind = kTableVerticalBars;
  // applyKind redraws itself. Otherwise the chart is drawn here, so the loaded look shows even
  // when the kind is unchanged.
  if (kind != axes_.kind())
    applyKind(kind);
  else
    drawChart();
}

void TGraphDlg::writeLook() {
  // Kind and geometry are always written. A font is written only if it was set, so unset fonts
  // keep whatever string was loaded.
  look_.kind = axes_.kind();
  look_.width = width();
  look_.height = height();
  look_.left = x();
  look_.top = y();
  QString* fonts[] = {&look_.topFont, &look_.bottomFont, &look_.leftFont, &look_.rightFont};
  for (int i = 0; i < 4; ++i)
    if (fontSet_[size_t(i)]) *fonts[i] = FontToString(titleFonts_[size_t(i)]);
  WriteTableChartLook(look_);
}

void TGraphDlg::done(int result) {
  // Runs on accept and reject alike, so every close stores the look.
  writeLook();
  QDialog::done(result);
}

void TGraphDlg::keyPressEvent(QKeyEvent* event) {
  // F11 toggles the toolbar, the same as "Hide menus".
  if (event->key() == Qt::Key_F11) {
    Hidemenus1Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TGraphDlg::Hidemenus1Click() { Panel3->setVisible(!Panel3->isVisible()); }

void TGraphDlg::pressKindButton() {
  // The pressed button follows axes_, not the other way round. The label orientation button is
  // hidden for horizontal bars and radar.
  if (QAbstractButton* b = kinds_->button(axes_.kind())) b->setChecked(true);
  isVertical->setVisible(axes_.kind() != kTableHorizontalBars && axes_.kind() != kTableRadar);
  Switch->setEnabled(data_.seriesCount() > 1);
}

void TGraphDlg::applyKind(int kind) {
  // axes_ takes the kind and the data first. The buttons and the chart then follow it.
  axes_.Apply(kind, data_);
  pressKindButton();
  drawChart();
}

void TGraphDlg::AsBarChartClick() { applyKind(kTableVerticalBars); }
void TGraphDlg::isHBarClick() { applyKind(kTableHorizontalBars); }
void TGraphDlg::AsLineChartClick() { applyKind(kTableLines); }
void TGraphDlg::isStackedClick() { applyKind(kTableStacked); }
void TGraphDlg::Stacked100Click() { applyKind(kTableStacked100); }
void TGraphDlg::AreaBtnClick() { applyKind(kTableStackedArea); }
void TGraphDlg::Area100Click() { applyKind(kTableStackedArea100); }
void TGraphDlg::RadarBtnClick() { applyKind(kTableRadar); }

void TGraphDlg::SwitchClick() {
  // Exchanging needs at least two series.
  if (data_.seriesCount() <= 1) return;
  exchanged_ = !exchanged_;
  const int kind = axes_.kind();
  // For horizontal bars, axes_ is switched to vertical bars with the data as it is before the
  // exchange. The same kind is then applied again to the exchanged data.
  if (kind == kTableHorizontalBars) axes_.VerticalBars(data_);
  ExchangeRowsAndColumns(data_);
  // Series indices change meaning after the exchange, so hidden series and the clicked point are
  // dropped.
  hidden_.clear();
  clickedSeries_ = clickedPoint_ = -1;
  applyKind(kind);
}

void TGraphDlg::Horizontal1Click(int orientation) {
  // Stored run-wide, so later windows use the same orientation. The check marks are kept in line
  // with it.
  unit().orientation = orientation;
  for (QAction* a : AdvPopupMenu1->actions()) a->setChecked(a->data().toInt() == orientation);
  drawChart();
}

void TGraphDlg::ClickPoint(int series, int point, bool rightButton) {
  // Out-of-range indices, including those from a point past the data, are ignored.
  if (series < 0 || series >= data_.seriesCount() || point < 0 || point >= data_.pointCount())
    return;
  // Tells the deferred background check in eventFilter that this release hit a point.
  pointClicked_ = true;
  const bool same = series == clickedSeries_ && point == clickedPoint_;
  clickedSeries_ = series;
  clickedPoint_ = point;
  highlight();
  // A left click on a new point only selects it. A second left click on the same point, or any
  // right click, opens the menu.
  if (!same && !rightButton) return;
  clickedTitle_ = data_.series[size_t(series)].title;
  clickedLabel_ = data_.labels[point];
  Search1->setText(TableSearchCaption(clickedTitle_, clickedLabel_, exchanged_));
  // Search is offered only when a retrieve function is set.
  Search1->setVisible(bool(retrieve));
  Remove1->setText(TableRemoveCaption(clickedLabel_));
  Remove2->setText(TableRemoveCaption(clickedTitle_));
  // Removing is disabled when it would leave no point or no series.
  Remove1->setEnabled(data_.pointCount() > 1);
  Remove2->setEnabled(data_.seriesCount() > 1);
  // The menu opens 15 pixels up and to the left of the cursor.
  popupMenu(PopupMenu2, QCursor::pos() - QPoint(15, 15));
}

void TGraphDlg::ToggleLegendSeries(int series) {
  // Works only while the legend shows check boxes.
  if (!look_.legendCheckboxes || series < 0 || series >= data_.seriesCount()) return;
  // erase returns 0 when the series was not hidden, and then it is hidden. So each call toggles
  // the series.
  if (!hidden_.erase(series)) hidden_.insert(series);
  drawChart();
}

void TGraphDlg::ClickBackground() {
  clickedSeries_ = clickedPoint_ = -1;
  highlight();
}

void TGraphDlg::highlight() {
  // Everything is deselected first. Only the clicked point of the clicked series is then selected.
  // With clickedSeries_ at -1 nothing matches. Area series are in neither list, so they are never
  // highlighted.
  for (size_t i = 0; i < barSets_.size(); ++i) {
    barSets_[i]->deselectAllBars();
    if (int(i) == clickedSeries_) barSets_[i]->selectBar(clickedPoint_);
  }
  for (size_t i = 0; i < lines_.size(); ++i) {
    lines_[i]->deselectAllPoints();
    if (int(i) == clickedSeries_) lines_[i]->selectPoint(clickedPoint_);
  }
}

bool TGraphDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == BarChart->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      // Each press clears the flag. A later point click sets it again.
      pointClicked_ = false;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // The series report their clicks while the release is delivered.
      QTimer::singleShot(0, this, [this] {
        if (!pointClicked_) ClickBackground();
      });
    }
  }
  // The event is never consumed here, so the chart still gets it.
  return QDialog::eventFilter(watched, event);
}

void TGraphDlg::Search1Click() {
  if (!retrieve || clickedTitle_.isEmpty()) return;
  // The two arguments are passed in swapped order while rows and columns are exchanged.
  if (exchanged_)
    retrieve(clickedLabel_, clickedTitle_);
  else
    retrieve(clickedTitle_, clickedLabel_);
}

void TGraphDlg::Remove1Click() {
  // Each of the two remove handlers keeps at least one point or series.
  if (clickedPoint_ < 0 || data_.pointCount() <= 1) return;
  RemoveTablePoint(data_, clickedPoint_);
  clickedSeries_ = clickedPoint_ = -1;
  drawChart();
}

void TGraphDlg::Remove2Click() {
  if (clickedSeries_ < 0 || data_.seriesCount() <= 1) return;
  RemoveTableSeries(data_, clickedSeries_);
  hidden_.clear();
  clickedSeries_ = clickedPoint_ = -1;
  // pressKindButton also refreshes the Switch button, which depends on the series count.
  pressKindButton();
  drawChart();
}

void TGraphDlg::ChartOptionsClick() {
  options_->SetChartConfig(this);
  // The options dialog can end with the advanced-editing result. The chart editor then opens on
  // the same view.
  if (modal(*options_) == kAdvancedChartEditing)
    TChartEditor::Edit(tr("Edit descriptive chart"), BarChart);
}

void TGraphDlg::ReorderClick() {
  // The reorder dialog lives on the stack for one modal run and is given this window.
  TOrderSeriesDlg dialog(this);
  dialog.Reorder(this);
  modal(dialog);
}

QStringList TGraphDlg::SeriesTitles() const {
  QStringList titles;
  for (const TableChartSeries& s : data_.series) titles << s.title;
  return titles;
}

QStringList TGraphDlg::ValueLabels() const { return data_.labels; }

void TGraphDlg::MoveSeries(int from, int to) {
  MoveTableSeries(data_, from, to);
  // Moving shifts series indices, so the hidden set is cleared.
  hidden_.clear();
  clickedSeries_ = clickedPoint_ = -1;
  drawChart();
}

void TGraphDlg::SwapValues(int from, int to) {
  // Only value positions change, so the hidden series stay valid.
  SwapTableValues(data_, from, to);
  clickedSeries_ = clickedPoint_ = -1;
  drawChart();
}

void TGraphDlg::Keep1Click() {
  if (!tableChartHooks().appendChart) return;
  // Example: with statisticText "Count" and withText "Age" the title is "Barchart Count by Age".
  // Empty texts fall back to the data's value title and point title.
  const QString title = (axes_.kind() == kTableLines ? tr("Line chart") : tr("Barchart")) +
                        QStringLiteral(" %1 by %2")
                            .arg(statisticText.isEmpty() ? data_.valueTitle : statisticText,
                                 withText.isEmpty() ? data_.pointTitle : withText);
  tableChartHooks().appendChart(title, BarChart);
}

QString TGraphDlg::TextTable() const {
  // The title, then one row per point: its label and every series' value, each cell
  // followed by a TAB.
  QString text = data_.title + QStringLiteral("\r\n\t");
  // The header row starts with an empty cell above the label column.
  for (const TableChartSeries& s : data_.series) text += s.title + u'\t';
  text += QStringLiteral("\r\n");
  for (int p = 0; p < data_.pointCount(); ++p) {
    text += data_.labels[p] + u'\t';
    for (const TableChartSeries& s : data_.series)
      text += QLocale().toString(size_t(p) < s.values.size() ? s.values[size_t(p)] : 0) + u'\t';
    text += QStringLiteral("\r\n");
  }
  return text;
}

ChartOptionsState TGraphDlg::ReadChartOptions() const {
  // A snapshot for the options dialog. bars, horizontal and radar are derived from the current
  // kind, and the radar and label settings come from the run-wide state.
  ChartOptionsState s;
  s.titles = {data_.title, data_.pointTitle, data_.valueTitle, data_.rightTitle};
  s.titleVisible = titleVisible_;
  s.titleFonts = titleFonts_;
  const ValueAxis v = axes_.value();
  s.minimum = v.minimum;
  s.maximum = v.maximum;
  s.increment = v.increment;
  s.grid = look_.grid;
  s.gridStyle = gridStyle_;
  s.marks = look_.marks;
  s.arrow = look_.arrow;
  s.legendPosition = look_.legendPosition;
  s.legendTop = look_.legendTop;
  s.legendCheckboxes = look_.legendCheckboxes;
  s.barWidth = look_.barWidth;
  const int kind = axes_.kind();
  s.bars = kind == kTableVerticalBars || kind == kTableHorizontalBars;
  s.horizontal = kind == kTableHorizontalBars;
  s.radar = kind == kTableRadar;
  s.radarFill = unit().radarFill;
  s.radarTransparency = unit().radarTransparency;
  s.labelOrientation = unit().orientation;
  s.leftFontSize = look_.leftFontSize;
  s.leftSeparation = look_.leftSeparation;
  s.leftMargin = look_.leftMargin;
  s.bottomFontSize = look_.bottomFontSize;
  s.bottomSeparation = look_.bottomSeparation;
  s.bottomMargin = look_.bottomMargin;
  s.marksFontSize = look_.marksFontSize;
  s.marksDistance = look_.marksDistance;
  return s;
}

void TGraphDlg::ApplyChartOptions(const ChartOptionsState& s) {
  data_.title = s.titles[ChartOptionsState::kTop];
  data_.pointTitle = s.titles[ChartOptionsState::kBottom];
  data_.valueTitle = s.titles[ChartOptionsState::kLeft];
  data_.rightTitle = s.titles[ChartOptionsState::kRight];
  titleVisible_ = s.titleVisible;
  // A font is marked as set only when it differs, so untouched fonts stay unset and are not saved.
  for (size_t i = 0; i < 4; ++i)
    if (!(s.titleFonts[i] == titleFonts_[i])) {
      titleFonts_[i] = s.titleFonts[i];
      fontSet_[i] = true;
    }
  const ValueAxis shown = axes_.value();
  // The axis is changed only when min, max or increment differ from what is shown. An unchanged
  // dialog leaves the axes' own range alone.
  if (s.minimum != shown.minimum || s.maximum != shown.maximum || s.increment != shown.increment)
    axes_.SetValue({s.minimum, s.maximum, s.increment, false});
  look_.grid = s.grid;
  gridStyle_ = s.gridStyle;
  look_.marks = s.marks;
  look_.arrow = s.arrow;
  look_.legendPosition = s.legendPosition;
  look_.legendTop = s.legendTop;
  look_.legendCheckboxes = s.legendCheckboxes;
  look_.barWidth = s.barWidth;
  unit().radarFill = s.radarFill;
  unit().radarTransparency = s.radarTransparency;
  look_.leftFontSize = s.leftFontSize;
  look_.leftSeparation = s.leftSeparation;
  look_.leftMargin = s.leftMargin;
  look_.bottomFontSize = s.bottomFontSize;
  look_.bottomSeparation = s.bottomSeparation;
  look_.bottomMargin = s.bottomMargin;
  look_.marksFontSize = s.marksFontSize;
  look_.marksDistance = s.marksDistance;
  drawChart();
}

void TGraphDlg::drawChart() {
  // Each draw builds a new chart: polar for radar, Cartesian otherwise.
  const int kind = axes_.kind();
  const bool radar = kind == kTableRadar;
  QChart* old = BarChart->chart();
  QChart* c = radar ? new QPolarChart : new QChart;
  BarChart->setChart(c);
  // The old chart is deleted later, not at once. drawChart can run from a signal of a series or
  // legend marker owned by that chart.
  if (old) old->deleteLater();
  // The stored pointers referred to the old chart. They are refilled below, and hover is reset.
  barSets_.clear();
  lines_.clear();
  hoverSeries_ = hoverPoint_ = -1;
  c->setBackgroundBrush(Qt::white);
  if (titleVisible_[ChartOptionsState::kTop]) c->setTitle(htmlTitle(data_.title));
  if (fontSet_[ChartOptionsState::kTop]) c->setTitleFont(titleFonts_[0].qfont());
  // Legend.
  QLegend* legend = c->legend();
  // 0 puts the legend on the left, 1 on the right, 2 on top, and any other value at the bottom.
  switch (look_.legendPosition) {
    case 0:
      legend->setAlignment(Qt::AlignLeft);
      break;
    case 1:
      legend->setAlignment(Qt::AlignRight);
      break;
    case 2:
      legend->setAlignment(Qt::AlignTop);
      break;
    default:
      legend->setAlignment(Qt::AlignBottom);
  }
  legend->setVisible(true);

  const int n = data_.pointCount();
  const QStringList labels = opGraphUniqueLabels(data_.labels);
  const ValueAxis v = axes_.value();
  const bool percentKind = kind == kTableStacked100 || kind == kTableStackedArea100;
  auto* values = new QValueAxis;
  // A range whose maximum is not above the minimum becomes minimum to minimum + 1.
  values->setRange(v.minimum, v.maximum > v.minimum ? v.maximum : v.minimum + 1);
  // Fixed ticks are used only with a positive increment and at most 200 intervals. Example: 0 to
  // 1000 in steps of 1 gives 1000 intervals, so the default ticks stay.
  if (v.increment > 0 && (v.maximum - v.minimum) / v.increment <= 200) {
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(v.minimum);
    values->setTickInterval(v.increment);
  }
  // An increment between 0 and 1 gives one decimal. A zero increment on a non-percent kind gives
  // %g. Percent data or kinds append a literal percent sign. Example: increment 10 on percent data
  // gives "%.0f%%", showing "40%".
  QString format =
      v.increment > 0 && v.increment < 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f");
  if (v.increment == 0 && !percentKind) format = QStringLiteral("%g");
  if (data_.percent || percentKind) format += QStringLiteral("%%");
  values->setLabelFormat(format);
  values->setGridLineVisible(look_.grid);
  QPen grid = values->gridLinePen();
  grid.setStyle(gridPen(gridStyle_));
  values->setGridLinePen(grid);
  values->setMinorTickCount(1);
  values->setMinorGridLineVisible(false);
  const bool horizontal = kind == kTableHorizontalBars;
  QFont valueFont = values->labelsFont();
  // On horizontal bars the value axis is at the bottom, so it takes the bottom font size.
  valueFont.setPointSize(horizontal ? look_.bottomFontSize : look_.leftFontSize);
  values->setLabelsFont(valueFont);
  if (titleVisible_[ChartOptionsState::kLeft]) values->setTitleText(htmlTitle(data_.valueTitle));
  if (fontSet_[ChartOptionsState::kLeft]) values->setTitleFont(titleFonts_[2].qfont());

  // Orientation 45 or 90 turns point labels by -45 or -90 degrees and makes them bold, but only
  // when the point axis is not vertical. Orientation 0 and 1 keep labels flat.
  auto pointAxisLook = [&](QAbstractAxis* axis) {
    if (titleVisible_[ChartOptionsState::kBottom]) axis->setTitleText(htmlTitle(data_.pointTitle));
    if (fontSet_[ChartOptionsState::kBottom]) axis->setTitleFont(titleFonts_[1].qfont());
    QFont f = axis->labelsFont();
    f.setPointSize(horizontal ? look_.leftFontSize : look_.bottomFontSize);
    const int o = unit().orientation;
    f.setBold(o > 1 && !horizontal);
    axis->setLabelsFont(f);
    axis->setLabelsAngle(!horizontal && o > 1 ? -o : 0);
    axis->setGridLineVisible(false);
  };
  auto color = [&](int i) { return ChartPaletteColor(paletteIndex_, i); };
  // Entering a point records it. Leaving clears it only if it is still the recorded point, so a
  // late leave of the previous point does not wipe the new one.
  auto hover = [this](int series, int point, bool on) {
    if (on) {
      hoverSeries_ = series;
      hoverPoint_ = point;
    } else if (hoverSeries_ == series && hoverPoint_ == point) {
      hoverSeries_ = hoverPoint_ = -1;
    }
  };
  QFont marksFont;
  marksFont.setPointSize(look_.marksFontSize);

  // One bar series holds one set per data series, whose bars are the points.
  if (kind == kTableVerticalBars || kind == kTableHorizontalBars || kind == kTableStacked ||
      kind == kTableStacked100) {
    QAbstractBarSeries* series;
    if (kind == kTableHorizontalBars)
      series = new QHorizontalBarSeries;
    else if (kind == kTableStacked)
      series = new QStackedBarSeries;
    else if (kind == kTableStacked100)
      series = new QPercentBarSeries;
    else
      series = new QBarSeries;
    for (int i = 0; i < data_.seriesCount(); ++i) {
      const TableChartSeries& s = data_.series[size_t(i)];
      auto* set = new QBarSet(s.title);
      const bool hidden = hidden_.count(i) > 0;
      for (int p = 0; p < n; ++p)
        *set << (!hidden && size_t(p) < s.values.size() ? s.values[size_t(p)] : 0);
      const QColor col = color(i);
      set->setColor(col);
      set->setBorderColor(col.darker(118));  // the series colour scaled by 0.85
      set->setSelectedColor(Qt::black);
      set->setLabelFont(marksFont);
      set->setLabelColor(Qt::black);
      connect(set, &QBarSet::clicked, this, [this, i](int p) { ClickPoint(i, p, false); });
      connect(set, &QBarSet::hovered, this, [hover, i](bool on, int p) { hover(i, p, on); });
      series->append(set);
      barSets_.push_back(set);
    }
    // The stored bar width is a percentage clamped to 1..100 and turned into a fraction. Example:
    // 80 becomes 0.8.
    series->setBarWidth(std::clamp(look_.barWidth, 1, 100) / 100.0);
    series->setLabelsVisible(look_.marks);
    // Plain bars put value marks outside the bar end. Stacked bars put them in the middle of each
    // segment.
    series->setLabelsPosition(kind == kTableVerticalBars || kind == kTableHorizontalBars
                                  ? QAbstractBarSeries::LabelsOutsideEnd
                                  : QAbstractBarSeries::LabelsCenter);
    c->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    pointAxisLook(categories);
    c->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
    if (horizontal) categories->setReverse(true);  // the first item on top
  } else {
    // Lines, areas and radar place the points at 0 … n - 1 of a value axis.
    auto* points = new QCategoryAxis;
    points->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int p = 0; p < n; ++p) points->append(labels[p], p);
    pointAxisLook(points);
    if (kind == kTableLines) {
      // Lines get a margin on both sides, so the first and last points are not drawn on the plot
      // edge.
      const double m = TableChartAxes::LineMargin(n);
      points->setRange(-m, std::max(0, n - 1) + m);
    } else if (radar) {
      // The radar angle spans 0..n, so the closing point at n falls on point 0. Areas span 0..n-1,
      // and at least 0..1.
      points->setRange(0, std::max(1, n));
    } else {
      points->setRange(0, std::max(1, n - 1));
    }
    // Stacked areas draw series i between tops[i-1] and tops[i]. The 100% variant asks for tops
    // scaled to percentages.
    const std::vector<std::vector<double>> tops =
        kind == kTableStackedArea || kind == kTableStackedArea100
            ? StackedTops(data_, kind == kTableStackedArea100)
            : std::vector<std::vector<double>>{};
    std::vector<QAbstractSeries*> added;
    for (int i = 0; i < data_.seriesCount(); ++i) {
      const TableChartSeries& s = data_.series[size_t(i)];
      const QColor col = color(i);
      auto* line = new QLineSeries;
      line->setName(s.title);
      for (int p = 0; p < n; ++p) {
        const double value = !tops.empty()                 ? tops[size_t(i)][size_t(p)]
                             : size_t(p) < s.values.size() ? s.values[size_t(p)]
                                                           : 0;
        line->append(p, value);
      }
      if (radar && n > 0) line->append(n, line->at(0).y());  // closes the polygon
      QAbstractSeries* shown = line;
      if (!tops.empty()) {
        // The first series has no lower line, so its area reaches down to the axis.
        QLineSeries* lower = nullptr;
        if (i > 0) {
          lower = new QLineSeries;
          for (int p = 0; p < n; ++p) lower->append(p, tops[size_t(i - 1)][size_t(p)]);
        }
        auto* area = new QAreaSeries(line, lower);
        area->setName(s.title);
        area->setColor(col);
        area->setBorderColor(col);
        // The click position is rounded to the nearest point index.
        connect(area, &QAreaSeries::clicked, this,
                [this, i](const QPointF& at) { ClickPoint(i, int(std::lround(at.x())), false); });
        shown = area;
      } else if (radar && unit().radarFill) {
        auto* area = new QAreaSeries(line, nullptr);
        area->setName(s.title);
        QColor fill = col;
        // Transparency is a percentage. Example: 50 gives alpha 255 × 50 / 100 = 127.
        fill.setAlpha(255 * (100 - unit().radarTransparency) / 100);
        area->setBrush(fill);
        QPen pen(col);
        pen.setWidth(2);
        area->setPen(pen);
        connect(area, &QAreaSeries::clicked, this, [this, i](const QPointF& at) {
          // The modulo maps the closing radar point at n back to point 0.
          ClickPoint(i, int(std::lround(at.x())) % std::max(1, data_.pointCount()), false);
        });
        shown = area;
      } else {
        QPen pen(col);
        pen.setWidth(2);
        line->setPen(pen);
        line->setPointsVisible(!radar);
        line->setMarkerSize(6);
        line->setSelectedColor(Qt::black);
        // Each plain line is stored in lines_ for highlighting and reports hover with a rounded
        // point index.
        connect(line, &QLineSeries::clicked, this, [this, i](const QPointF& at) {
          ClickPoint(i, int(std::lround(at.x())) % std::max(1, data_.pointCount()), false);
        });
        connect(line, &QLineSeries::hovered, this,
                [hover, i](const QPointF& at, bool on) { hover(i, int(std::lround(at.x())), on); });
        lines_.push_back(line);
      }
      c->addSeries(shown);
      // Hidden series are still added, so legend markers keep their order, but they are not drawn.
      shown->setVisible(hidden_.count(i) == 0);
      added.push_back(shown);
    }
    if (radar) {
      // Radar puts the points on the angular axis and the values on the radial axis.
      auto* polar = static_cast<QPolarChart*>(c);
      polar->addAxis(points, QPolarChart::PolarOrientationAngular);
      polar->addAxis(values, QPolarChart::PolarOrientationRadial);
    } else {
      c->addAxis(points, Qt::AlignBottom);
      c->addAxis(values, Qt::AlignLeft);
    }
    for (QAbstractSeries* s : added) {
      s->attachAxis(points);
      s->attachAxis(values);
    }
  }
  // With check boxes the legend shows or hides a series.
  if (look_.legendCheckboxes) {
    const QList<QLegendMarker*> markers = legend->markers();
    // Markers are matched to series by position. A hidden series is shown struck out, and clicking
    // its marker toggles it.
    for (int i = 0; i < markers.size() && i < data_.seriesCount(); ++i) {
      QFont f = markers[i]->font();
      f.setStrikeOut(hidden_.count(i) > 0);
      markers[i]->setFont(f);
      connect(markers[i], &QLegendMarker::clicked, this, [this, i] { ToggleLegendSeries(i); });
    }
  }
  // The clicked point survives a redraw unless a caller reset it, so its selection is applied to
  // the new series.
  highlight();
}

}  // namespace vx
