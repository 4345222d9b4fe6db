/*
 * Edits the look of a Qt chart drawn elsewhere: axis limits and grid, value labels, the four
 * titles, bar width, style, gradient and outline. SetChartConfig reads the chart and the owning
 * form's pressed kind buttons into the controls, and then most edits write straight back through
 * ApplyChartConfig or a dedicated handler. The updating_ flag stops control changes made while
 * reading or loading from being written back. A dynamic "tag" property on the chart marks the bar
 * kinds (1 and 2), and only those get style and width changes. LoadOptions and SaveOptions move
 * the choices through a BarChartOptions value kept in an ini file.
 */
#include "charts/ChartOpt3Frm.h"

#include <QAbstractBarSeries>
#include <QAbstractButton>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadialGradient>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "charts/ChartColors.h"
#include "charts/ChartEditorFrm.h"
#include "charts/ChartOptFrm.h"
#include "services/Messages.h"

namespace vx {
namespace {

// Names of dynamic Qt properties, so the chart and its series carry the kind and bar style without
// a subclass.
const char* const kTagProperty = "tag";
const char* const kBarStyleProperty = "barStyle";

// Indexed by the GridStyleX item order; only indexes 0 to 4 are valid.
const Qt::PenStyle kGridStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                    Qt::DashDotDotLine};

// Returns the first axis, in the chart's own order, whose alignment includes place, or nullptr
// when there is no chart or no such axis.
QAbstractAxis* axisAt(const QChart* chart, Qt::Alignment place) {
  if (!chart) return nullptr;
  for (QAbstractAxis* a : chart->axes())
    if (a->alignment() & place) return a;
  return nullptr;
}

// The first series that is any kind of bar series; pie and other series are skipped.
QAbstractBarSeries* firstBarSeries(const QChart* chart) {
  if (!chart) return nullptr;
  for (QAbstractSeries* s : chart->series())
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(s)) return bars;
  return nullptr;
}

// The bars of the first bar series: one set, or one set per point when each point has
// its own colour.
QList<QBarSet*> firstBarSets(const QChart* chart) {
  QAbstractBarSeries* bars = firstBarSeries(chart);
  return bars ? bars->barSets() : QList<QBarSet*>{};
}

// The bar colour under a gradient: its first stop.
QColor baseColor(QBarSet* set) {
  // A gradient brush keeps the colour in its stops, so the plain colour is recovered from the
  // lowest stop rather than from set->color().
  if (const QGradient* g = set->brush().gradient(); g && !g->stops().isEmpty())
    return g->stops().front().second;
  return set->color();
}

// Up to ten significant digits with trailing zeros dropped, e.g. 0.25 gives "0.25" and 1e12 gives
// "1e+12".
QString numberText(double v) { return QString::number(v, 'g', 10); }

// The gradient of a bar in one of the ten directions of the gradient list.
QBrush gradientBrush(const QColor& color, int direction) {
  // lighter(170) gives a colour 70% brighter, used as the far end of every gradient.
  const QColor light = color.lighter(170);
  // Rows 4 and 7 of the table below are placeholders, since these two directions never reach it.
  if (direction == 4 || direction == 7) {  // from centre, radial
    QRadialGradient g(0.5, 0.5, 0.7);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, light);
    g.setColorAt(1, color);
    return QBrush(g);
  }
  // Start and end points in the bar's own box, 0 to 1 on each side; e.g. row 0 runs top to bottom
  // and row 2 left to right.
  static const QPointF ends[][2] = {
      {{0, 0}, {0, 1}}, {{0, 1}, {0, 0}}, {{0, 0}, {1, 0}}, {{1, 0}, {0, 0}}, {{0, 0}, {0, 0}},
      {{0, 0}, {1, 1}}, {{0, 1}, {1, 0}}, {{0, 0}, {0, 0}}, {{0, 1}, {1, 0}}, {{0, 0}, {1, 1}}};
  // direction must be 0 to 9; callers pass only non-negative values from GradientDirection.
  QLinearGradient g(ends[direction][0], ends[direction][1]);
  g.setCoordinateMode(QGradient::ObjectBoundingMode);
  g.setColorAt(0, color);
  g.setColorAt(1, light);
  return QBrush(g);
}

// The object names set by these helpers let widgets be found with findChild by name.
QSlider* slider(QWidget* parent, const char* name, int low, int high) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(QLatin1String(name));
  s->setRange(low, high);
  return s;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(QLatin1String(name));
  return c;
}

// Number fields accept at most ten characters.
QLineEdit* number(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setMaxLength(10);
  return e;
}

}  // namespace

// An absent property reads as 0, so an untagged chart or a null chart counts as no kind.
int ChartTag(const QChart* chart) { return chart ? chart->property(kTagProperty).toInt() : 0; }

void SetChartTag(QChart* chart, int tag) {
  if (chart) chart->setProperty(kTagProperty, tag);
}

// Likewise 0 when the series is null or never had a style set.
int SeriesBarStyle(const QAbstractSeries* series) {
  return series ? series->property(kBarStyleProperty).toInt() : 0;
}

void SetSeriesBarStyle(QAbstractSeries* series, int style) {
  if (series) series->setProperty(kBarStyleProperty, style);
}

// Builds five tabs, Left Axis, Bottom Axis, Titles, 3D View and Style, plus a side button, sets
// the controls from the option defaults and wires every control to its handler.
TChartOptions3::TChartOptions3(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChartOptions3"));
  setWindowTitle(tr("Chart options"));
  auto* layout = new QHBoxLayout(this);
  Notebook = new QTabWidget(this);
  Notebook->setObjectName(QStringLiteral("Notebook"));
  layout->addWidget(Notebook, 1);

  Page1 = new QWidget;
  Page1->setObjectName(QStringLiteral("Page1"));
  {
    auto* l = new QHBoxLayout(Page1);
    auto* limits = new QGroupBox(tr("Limits"), Page1);
    auto* f = new QFormLayout(limits);
    MinX = number(limits, "MinX");
    MaxX = number(limits, "MaxX");
    GapX = number(limits, "GapX");
    f->addRow(tr("&Minimum:"), MinX);
    f->addRow(tr("Ma&ximum:"), MaxX);
    f->addRow(tr("In&crement:"), GapX);
    l->addWidget(limits);
    auto* grid = new QGroupBox(tr("Grid"), Page1);
    auto* g = new QVBoxLayout(grid);
    VertGrid = check(grid, "VertGrid", tr("&Show grid"));
    GridStyleX = new QComboBox(grid);
    GridStyleX->setObjectName(QStringLiteral("GridStyleX"));
    GridStyleX->addItems({tr("Solid line"), tr("Dashed line"), tr("Dotted line "), tr("Dash dot"),
                          tr("Dash dash dot")});
    isValues = check(grid, "isValues", tr("Display values above bars"));
    isArrow = check(grid, "isArrow", tr("Anchor lines"));
    for (QWidget* w : std::initializer_list<QWidget*>{VertGrid, GridStyleX, isValues, isArrow})
      g->addWidget(w);
    l->addWidget(grid);
  }
  Notebook->addTab(Page1, tr("Left Axis"));

  Page2 = new QWidget;
  Page2->setObjectName(QStringLiteral("Page2"));
  {
    auto* f = new QFormLayout(Page2);
    MinY = number(Page2, "MinY");
    MaxY = number(Page2, "MaxY");
    IncY = number(Page2, "IncY");
    f->addRow(tr("&Minimum:"), MinY);
    f->addRow(tr("Ma&ximum:"), MaxY);
    f->addRow(tr("In&crement:"), IncY);
  }
  Notebook->addTab(Page2, tr("Bottom Axis"));
  // The bottom-axis page (class limits) starts hidden; done checks its three fields only while it
  // is visible.
  Notebook->setTabVisible(1, false);

  Page3 = new QWidget;
  Page3->setObjectName(QStringLiteral("Page3"));
  {
    auto* l = new QHBoxLayout(Page3);
    auto* radios = new QVBoxLayout;
    const QString captions[] = {tr("&Top"), tr("&Bottom"), tr("&Left"), tr("&Right")};
    const char* memos[] = {"TopTitle", "BottomTitle", "LeftTitle", "RightTitle"};
    auto* memoBox = new QVBoxLayout;
    // Title index 0 is the chart title and 1 to 3 are the bottom, left and right axis titles, the
    // same order as the places arrays used later.
    for (int i = 0; i < 4; ++i) {
      Title[size_t(i)] = new QRadioButton(captions[i], Page3);
      Title[size_t(i)]->setObjectName(QStringLiteral("Title%1").arg(i + 1));
      radios->addWidget(Title[size_t(i)]);
      TitleMemo[size_t(i)] = new QPlainTextEdit(Page3);
      TitleMemo[size_t(i)]->setObjectName(QLatin1String(memos[i]));
      memoBox->addWidget(TitleMemo[size_t(i)]);
      FontBtn[size_t(i)] = new QPushButton(tr("Font..."), Page3);
      FontBtn[size_t(i)]->setObjectName(QStringLiteral("FontBtn%1").arg(i + 1));
      memoBox->addWidget(FontBtn[size_t(i)]);
    }
    Title[0]->setChecked(true);
    radios->addStretch(1);
    l->addLayout(radios);
    l->addLayout(memoBox, 1);
  }
  Notebook->addTab(Page3, tr("Titles"));

  Page4 = new QWidget;
  Page4->setObjectName(QStringLiteral("Page4"));
  {
    auto* g = new QGridLayout(Page4);
    Zoom3D = slider(Page4, "Zoom3D", 1, 120);
    Pct3D = slider(Page4, "Pct3D", 1, 100);
    Perspective3D = slider(Page4, "Perspective3D", 0, 100);
    BarWidth = slider(Page4, "BarWidth", 1, 100);
    BarDepth = slider(Page4, "BarDepth", 1, 100);
    Rotation = slider(Page4, "Rotation", 0, 360);
    Elevation = slider(Page4, "Elevation", 270, 360);
    BarWidthLabel = new QLabel(tr("Bar width:"), Page4);
    BarDepthLabel = new QLabel(tr("Bar depth:"), Page4);
    const std::pair<QWidget*, QSlider*> rows[] = {
        {new QLabel(tr("Zoom:"), Page4), Zoom3D},
        {new QLabel(tr("3D Percent:"), Page4), Pct3D},
        {new QLabel(tr("Perspective:"), Page4), Perspective3D},
        {BarWidthLabel, BarWidth},
        {BarDepthLabel, BarDepth},
        {new QLabel(tr("Rotation:"), Page4), Rotation},
        {new QLabel(tr("Elevation:"), Page4), Elevation}};
    // Labels go in column 0 and sliders in column 1, one row each; the three check boxes go in
    // column 2 of the first three rows.
    int r = 0;
    for (const auto& [label, s] : rows) {
      g->addWidget(label, r, 0);
      g->addWidget(s, r++, 1);
    }
    isOrthogonal = check(Page4, "isOrthogonal", tr("Orthogonal"));
    Dark3D = check(Page4, "Dark3D", tr("Bar shadow"));
    Enabled3D = check(Page4, "Enabled3D", tr("3D Enabled"));
    g->addWidget(isOrthogonal, 0, 2);
    g->addWidget(Dark3D, 1, 2);
    g->addWidget(Enabled3D, 2, 2);
  }
  Notebook->addTab(Page4, tr("3D View"));

  PageStyle = new QWidget;
  PageStyle->setObjectName(QStringLiteral("PageStyle"));
  {
    auto* f = new QFormLayout(PageStyle);
    StyleList = new QComboBox(PageStyle);
    StyleList->setObjectName(QStringLiteral("StyleList"));
    StyleList->addItems({tr("Rectangle"), tr("Pyramid"), tr("Inverted Pyramid"), tr("Cilinder"),
                         tr("Ellipse"), tr("Arrow"), tr("Rectangle with Gradiant"), tr("Cone"),
                         tr("Bevel Rectangle"), tr("Slant Cube"), tr("Diamond"),
                         tr("Inverted Arrow"), tr("Inverted Cone"), tr("Round Rectangle")});
    GradientList = new QComboBox(PageStyle);
    GradientList->setObjectName(QStringLiteral("GradientList"));
    GradientList->addItems({tr("None"), tr("Top Bottom"), tr("Bottom Top"), tr("Left Right"),
                            tr("Right Left"), tr("From Center"), tr("From Top Left"),
                            tr("From Bottom Left"), tr("Radial"), tr("Diagonal Up"),
                            tr("Diagonal Down")});
    isOutline = check(PageStyle, "isOutline", tr("Visible"));
    OutlineColor = new QPushButton(PageStyle);
    OutlineColor->setObjectName(QStringLiteral("OutlineColor"));
    OutlineColor->setFixedWidth(60);
    f->addRow(tr("Style:"), StyleList);
    f->addRow(tr("Gradient:"), GradientList);
    f->addRow(tr("Outline:"), isOutline);
    f->addRow(tr("Color:"), OutlineColor);
  }
  Notebook->addTab(PageStyle, tr("Style"));

  auto* side = new QVBoxLayout;
  SpeedButton1 = new QPushButton(tr("Advanced chart editing"), this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  side->addWidget(SpeedButton1);
  side->addStretch(1);
  layout->addLayout(side);

  // Defaults of the controls: the stored choices' defaults.
  const BarChartOptions defaults;
  VertGrid->setChecked(defaults.grid);
  Dark3D->setChecked(defaults.dark3D);
  Zoom3D->setValue(defaults.zoom);
  Pct3D->setValue(defaults.pct3D);
  Perspective3D->setValue(defaults.perspective);
  BarWidth->setValue(defaults.barWidth);
  BarDepth->setValue(defaults.barDepth);
  Rotation->setValue(341);
  Elevation->setValue(344);
  showOutlineColor();

  // Closes with a distinct result for the caller; done still validates the bottom-axis page first.
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { done(kAdvancedChartEditing); });
  // Limit, grid, value-label and title edits all go through ApplyChartConfig, which does nothing
  // while hidden, while updating_ is set, or without a chart.
  const auto apply = [this] { ApplyChartConfig(); };
  for (QLineEdit* e : {MinX, MaxX, GapX}) connect(e, &QLineEdit::editingFinished, this, apply);
  for (QCheckBox* c : {VertGrid, isValues, isArrow}) connect(c, &QCheckBox::toggled, this, apply);
  connect(GridStyleX, &QComboBox::currentIndexChanged, this, apply);
  for (QPlainTextEdit* m : TitleMemo) connect(m, &QPlainTextEdit::textChanged, this, apply);
  for (QRadioButton* r : Title) connect(r, &QRadioButton::toggled, this, [this] { titleChoice(); });
  for (int i = 0; i < 4; ++i)
    connect(FontBtn[size_t(i)], &QPushButton::clicked, this, [this, i] { chooseTitleFont(i); });
  for (QCheckBox* c : {Enabled3D, isOrthogonal})
    connect(c, &QCheckBox::toggled, this, [this] { refreshEnabled(); });
  connect(BarWidth, &QSlider::valueChanged, this, [this] { barWidthChanged(); });
  connect(StyleList, &QComboBox::currentIndexChanged, this, [this] { styleChanged(); });
  connect(GradientList, &QComboBox::currentIndexChanged, this, [this] { gradientChanged(); });
  connect(isOutline, &QCheckBox::toggled, this, [this] { outlineChanged(); });
  // A set chooseColor hook replaces the colour dialog and returns whether a colour was picked;
  // cancelling leaves colour and chart unchanged.
  connect(OutlineColor, &QPushButton::clicked, this, [this] {
    QColor c = outlineColor_;
    bool chosen = false;
    if (chooseColor) {
      chosen = chooseColor(c);
    } else {
      c = QColorDialog::getColor(c, this);
      chosen = c.isValid();
    }
    if (!chosen) return;
    outlineColor_ = c;
    showOutlineColor();
    outlineChanged();
  });
  // Initial sync so that only the first title's editor and font button are visible.
  titleChoice();
  refreshEnabled();
}

// True only for tags 1 and 2; a missing chart has tag 0 and so counts as not a bar chart.
bool TChartOptions3::barKind() const {
  const int tag = ChartTag(chart_);
  return tag == 1 || tag == 2;
}

// Must be called before the dialog is shown. The form's kind buttons are found by object name; a
// null form or missing button counts as not pressed. updating_ keeps the control changes below
// from writing back into the chart.
void TChartOptions3::SetChartConfig(QWidget* form, QChart* chart) {
  updating_ = true;
  chart_ = chart;
  const auto pressed = [form](const char* name) {
    auto* b = form ? form->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
    return b && b->isChecked();
  };
  horizontal_ = pressed("isHBar");
  round_ = pressed("isPie") || pressed("isDonut");
  if (chart) {
    TitleMemo[0]->setPlainText(chart->title());
    // Axis titles hold line breaks as '\r'; they become '\n' for the editor and are turned back at
    // the write in ApplyChartConfig.
    const auto title = [chart](Qt::Alignment place) {
      QAbstractAxis* a = axisAt(chart, place);
      return a ? QString(a->titleText()).replace(u'\r', u'\n') : QString();
    };
    TitleMemo[1]->setPlainText(title(Qt::AlignBottom));
    TitleMemo[2]->setPlainText(title(Qt::AlignLeft));
    TitleMemo[3]->setPlainText(title(Qt::AlignRight));
    const QList<QAbstractSeries*> series = chart->series();
    if (!series.isEmpty()) {
      if (auto* bars = qobject_cast<QAbstractBarSeries*>(series.front()))
        isValues->setChecked(bars->isLabelsVisible());
      else if (auto* pie = qobject_cast<QPieSeries*>(series.front()))
        isValues->setChecked(!pie->slices().isEmpty() && pie->slices().front()->isLabelVisible());
    }
    // The value axis is at the bottom for horizontal bars and at the left otherwise; an axis that
    // is not a QValueAxis leaves the limit fields as they were.
    if (auto* axis = qobject_cast<QValueAxis*>(
            axisAt(chart, horizontal_ ? Qt::AlignBottom : Qt::AlignLeft))) {
      MinX->setText(numberText(axis->min()));
      MaxX->setText(numberText(axis->max()));
      // With dynamic ticks the interval is read directly; otherwise the range is split by the tick
      // count, e.g. 0 to 100 with 5 ticks gives 25, and max(1, …) avoids dividing by zero with a
      // single tick.
      const double gap = axis->tickType() == QValueAxis::TicksDynamic
                             ? axis->tickInterval()
                             : (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
      GapX->setText(numberText(gap));
      VertGrid->setChecked(axis->isGridLineVisible());
      const Qt::PenStyle style = axis->gridLinePen().style();
      // A pen style not in the list leaves the combo's current index unchanged.
      for (int i = 0; i < 5; ++i)
        if (kGridStyles[i] == style) GridStyleX->setCurrentIndex(i);
    }
  }
  values_ = isValues->isChecked();
  // Applies the style list's current choice to the freshly bound chart, before updating_ is
  // cleared.
  styleChanged();
  updating_ = false;
  refreshEnabled();
}

void TChartOptions3::ApplyChartConfig() {
  // values_ is refreshed only after these checks pass.
  if (!isVisible() || updating_ || !chart_) return;
  values_ = isValues->isChecked();
  const auto lines = [this](int i) { return TitleMemo[size_t(i)]->toPlainText(); };
  chart_->setTitle(lines(0));
  const Qt::Alignment places[] = {Qt::AlignBottom, Qt::AlignLeft, Qt::AlignRight};
  for (int i = 1; i < 4; ++i)
    if (QAbstractAxis* a = axisAt(chart_, places[i - 1]))
      a->setTitleText(lines(i).replace(u'\n', u'\r'));
  if (auto* axis = qobject_cast<QValueAxis*>(
          axisAt(chart_, horizontal_ ? Qt::AlignBottom : Qt::AlignLeft))) {
    bool okMin = false, okMax = false, okGap = false;
    const double lo = MinX->text().toDouble(&okMin), hi = MaxX->text().toDouble(&okMax);
    const double gap = GapX->text().toDouble(&okGap);
    // A range is applied only when both fields parse and the maximum is above the minimum, e.g. 10
    // to 5 is ignored and the axis keeps its range.
    if (okMin && okMax && hi > lo) axis->setRange(lo, hi);
    // The increment must be a positive finite number; anchoring ticks at the new minimum makes the
    // first tick sit on it.
    if (okGap && gap > 0 && std::isfinite(gap)) {
      axis->setTickType(QValueAxis::TicksDynamic);
      axis->setTickAnchor(axis->min());
      axis->setTickInterval(gap);
    }
  }
  // Value labels and grid are then applied without reapplying the bar style.
  ApplySavedOptions(chart_, false);
  refreshEnabled();
}

// Also rebinds the dialog to chart, so a null chart leaves chart_ null and stops later edits from
// reaching any chart.
void TChartOptions3::ApplySavedOptions(QChart* chart, bool applyStyle) {
  chart_ = chart;
  if (!chart) return;
  const QList<QAbstractSeries*> series = chart->series();
  if (!series.isEmpty()) {
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(series.front()))
      bars->setLabelsVisible(isValues->isChecked());
    else if (auto* pie = qobject_cast<QPieSeries*>(series.front()))
      pie->setLabelsVisible(isValues->isChecked());
  }
  // Unlike the reading side, any axis type at that place gets the grid settings here.
  if (QAbstractAxis* axis = axisAt(chart, horizontal_ ? Qt::AlignBottom : Qt::AlignLeft)) {
    axis->setGridLineVisible(VertGrid->isChecked());
    QPen pen = axis->gridLinePen();
    // The clamp maps an index of -1 (no selection) to a solid line.
    pen.setStyle(kGridStyles[std::clamp(GridStyleX->currentIndex(), 0, 4)]);
    axis->setGridLinePen(pen);
  }
  if (applyStyle) styleChanged();
}

void TChartOptions3::styleChanged() {
  if (!barKind()) return;
  // The chosen style is stored on the first bar series as a property, where other code can read
  // it.
  kitStyle_ = KitBarStyle(StyleList->currentIndex());
  SetSeriesBarStyle(firstBarSeries(chart_), kitStyle_);
  gradientChanged();
  // The chart draws plain bars of every style; a style clears the gradient.
  for (QBarSet* set : firstBarSets(chart_)) set->setBrush(QBrush(baseColor(set)));
}

void TChartOptions3::gradientChanged() {
  // A negative direction means no gradient, so each set gets a plain brush of its base colour.
  const int direction = GradientDirection(GradientList->currentIndex());
  for (QBarSet* set : firstBarSets(chart_)) {
    const QColor color = baseColor(set);
    set->setBrush(direction < 0 ? QBrush(color) : gradientBrush(color, direction));
  }
}

// Outline on uses outlineColor_ as the pen; off removes the pen from every bar set.
void TChartOptions3::outlineChanged() {
  for (QBarSet* set : firstBarSets(chart_))
    set->setPen(isOutline->isChecked() ? QPen(outlineColor_) : QPen(Qt::NoPen));
}

// The slider holds a percentage and Qt wants a fraction, e.g. 70 becomes 0.7; it is set on every
// bar series, not just the first.
void TChartOptions3::barWidthChanged() {
  if (!barKind() || !chart_) return;
  for (QAbstractSeries* s : chart_->series())
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
      bars->setBarWidth(BarWidth->value() / 100.0);
}

// title 0 is the chart title, and 1 to 3 map to the bottom, left and right axes; when that axis
// does not exist, no font dialog opens.
void TChartOptions3::chooseTitleFont(int title) {
  if (!chart_) return;
  QAbstractAxis* axis = nullptr;
  if (title > 0) {
    const Qt::Alignment places[] = {Qt::AlignBottom, Qt::AlignLeft, Qt::AlignRight};
    axis = axisAt(chart_, places[title - 1]);
    if (!axis) return;
  }
  QFont font = axis ? axis->titleFont() : chart_->titleFont();
  bool chosen = false;
  // A set chooseFont hook replaces the font dialog and edits font in place, returning whether one
  // was chosen.
  if (chooseFont) {
    chosen = chooseFont(font);
  } else {
    font = QFontDialog::getFont(&chosen, font, this);
  }
  if (!chosen) return;
  if (axis)
    axis->setTitleFont(font);
  else
    chart_->setTitleFont(font);
}

// Only the checked title's editor and font button stay visible; the four radio buttons choose
// among the four title indexes.
void TChartOptions3::titleChoice() {
  for (size_t i = 0; i < 4; ++i) {
    TitleMemo[i]->setVisible(Title[i]->isChecked());
    FontBtn[i]->setVisible(Title[i]->isChecked());
  }
}

// The 3D controls are enabled only with 3D on; rotation, elevation and perspective also need a
// non-orthogonal view, and anchor lines need value labels.
void TChartOptions3::refreshEnabled() {
  const bool on = Enabled3D->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{Zoom3D, Pct3D, BarDepth, BarDepthLabel, Dark3D,
                                                    isOrthogonal})
    w->setEnabled(on);
  const bool turn = on && !isOrthogonal->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{Rotation, Elevation, Perspective3D})
    w->setEnabled(turn);
  isArrow->setEnabled(isValues->isChecked());
}

// While the bottom-axis page is visible, every result, Cancel included, needs three parsable
// numbers that pass ValidClassLimits; otherwise a message is shown and the dialog stays open.
void TChartOptions3::done(int result) {
  if (Notebook->isTabVisible(1)) {
    bool ok1 = false, ok2 = false, ok3 = false;
    const double lower = MinY->text().toDouble(&ok1), upper = MaxY->text().toDouble(&ok2),
                 width = IncY->text().toDouble(&ok3);
    if (!ok1 || !ok2 || !ok3 || !ValidClassLimits(lower, upper, width)) {
      ShowMessageText(tr("The class width must be above 0 and the maximum above the minimum."));
      return;
    }
  }
  QDialog::done(result);
}

void TChartOptions3::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The tab and control set-up below runs on the first show only; later shows keep whatever the
  // user left.
  if (!activated_) {
    activated_ = true;
    firstActivation();
  }
}

void TChartOptions3::firstActivation() {
  // For horizontal bars the value axis, and so the first tab, is the bottom one.
  if (horizontal_) Notebook->setTabText(0, tr("Bottom axis"));
  // Pies and donuts have no value axis, so the limits tab is disabled and the Titles tab opens
  // instead.
  if (round_) {
    Notebook->setTabEnabled(0, false);
    Notebook->setCurrentWidget(Page3);
    BarDepthLabel->setText(tr("Pie depth"));
  }
  Enabled3D->setChecked(false);  // the charts are drawn flat
  for (QWidget* w : std::initializer_list<QWidget*>{Dark3D, BarWidth, BarWidthLabel})
    w->setVisible(!round_);
  // The width slider is synced from the first bar series, e.g. 0.7 gives 70; blocking its signal
  // keeps barWidthChanged from writing the same value back.
  if (barKind())
    for (QAbstractSeries* s : chart_->series())
      if (auto* bars = qobject_cast<QAbstractBarSeries*>(s)) {
        const QSignalBlocker block(BarWidth);
        BarWidth->setValue(int(std::lround(bars->barWidth() * 100)));
        break;
      }
  Title[0]->setChecked(true);
  refreshEnabled();
}

// A snapshot of the controls; rotation, elevation and the 3D switch are not stored.
BarChartOptions TChartOptions3::Options() const {
  BarChartOptions o;
  o.grid = VertGrid->isChecked();
  o.marks = isValues->isChecked();
  o.arrow = isArrow->isChecked();
  o.outline = isOutline->isChecked();
  o.gridStyle = GridStyleX->currentIndex();
  o.barStyle = StyleList->currentIndex();
  o.gradientStyle = GradientList->currentIndex();
  o.outlineColor = ColorValue(outlineColor_);
  o.dark3D = Dark3D->isChecked();
  o.orthogonal = isOrthogonal->isChecked();
  o.zoom = Zoom3D->value();
  o.pct3D = Pct3D->value();
  o.perspective = Perspective3D->value();
  o.barWidth = BarWidth->value();
  o.barDepth = BarDepth->value();
  return o;
}

// LoadBarChartOptions starts from the current control values. Signals of the style, gradient,
// width and outline controls are blocked, and updating_ stops the other controls' handlers from
// applying, so loading changes the controls but not the chart. The previous flag is restored, so
// this also works inside SetChartConfig.
void TChartOptions3::LoadOptions(const QString& iniFile) {
  BarChartOptions o = Options();
  LoadBarChartOptions(iniFile, o);
  const bool was = updating_;
  updating_ = true;
  const QSignalBlocker b1(StyleList), b2(GradientList), b3(BarWidth), b4(isOutline);
  VertGrid->setChecked(o.grid);
  isValues->setChecked(o.marks);
  isArrow->setChecked(o.arrow);
  isOutline->setChecked(o.outline);
  GridStyleX->setCurrentIndex(std::clamp(o.gridStyle, 0, 4));
  // A stored index outside the list falls back to the first item.
  StyleList->setCurrentIndex(o.barStyle >= 0 && o.barStyle < StyleList->count() ? o.barStyle : 0);
  GradientList->setCurrentIndex(
      o.gradientStyle >= 0 && o.gradientStyle < GradientList->count() ? o.gradientStyle : 0);
  outlineColor_ = ColorOf(o.outlineColor);
  Dark3D->setChecked(o.dark3D);
  isOrthogonal->setChecked(o.orthogonal);
  Zoom3D->setValue(o.zoom);
  Pct3D->setValue(o.pct3D);
  Perspective3D->setValue(o.perspective);
  BarWidth->setValue(o.barWidth);
  BarDepth->setValue(o.barDepth);
  values_ = o.marks;
  updating_ = was;
  showOutlineColor();
  refreshEnabled();
}

void TChartOptions3::SaveOptions(const QString& iniFile) const {
  SaveBarChartOptions(iniFile, Options());
}

// The blocked signal keeps this from repainting the bar outlines; only the check box, the colour
// and the button change.
void TChartOptions3::SetOutline(bool shown, const QColor& color) {
  const QSignalBlocker block(isOutline);
  isOutline->setChecked(shown);
  outlineColor_ = color;
  showOutlineColor();
}

void TChartOptions3::showOutlineColor() {
  // The button shows the colour as a background, using its "#rrggbb" name.
  OutlineColor->setStyleSheet(QStringLiteral("background-color: %1").arg(outlineColor_.name()));
}

}  // namespace vx
