/*
 * Edits the look of a chart in a dialog, working either on a live QChart or on a look read and
 * written through two callbacks. ReadChartLook takes a ChartLook snapshot of the title, legend,
 * backgrounds and each series and axis, listed in chart order. ApplyChartLook writes back only the
 * fields that differ from a fresh snapshot. Each user edit builds a wanted look from look_,
 * applies it at once, then re-reads look_ so the dialog shows what the chart accepted. original_
 * holds the look from when the target was set, and any ending other than accept writes it back.
 * filling_ keeps widget updates made by the code from counting as user edits.
 */
#include "charts/ChartEditorFrm.h"

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLegend>
#include <QLineEdit>
#include <QListWidget>
#include <QLogValueAxis>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <cmath>
#include <utility>

namespace vx {
namespace {

// Index order matches the legend position combo: Top, Bottom, Left, Right.
const Qt::Alignment kLegendPlaces[] = {Qt::AlignTop, Qt::AlignBottom, Qt::AlignLeft,
                                       Qt::AlignRight};

// Colour is reported only for line-type, area and single-set bar series. A bar series with several
// sets, and a pie series, report no colour. A pie series counts as labelled when at least one
// slice shows its label.
ChartSeriesLook readSeries(QAbstractSeries* s) {
  ChartSeriesLook l;
  l.name = s->name();
  l.visible = s->isVisible();
  if (auto* xy = qobject_cast<QXYSeries*>(s)) {
    l.hasColor = true;
    l.color = xy->color();
    l.labels = xy->pointLabelsVisible();
  } else if (auto* area = qobject_cast<QAreaSeries*>(s)) {
    l.hasColor = true;
    l.color = area->color();
    l.labels = area->pointLabelsVisible();
  } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(s)) {
    l.labels = bars->isLabelsVisible();
    if (bars->count() == 1) {
      l.hasColor = true;
      l.color = bars->barSets().front()->color();
    }
  } else if (auto* pie = qobject_cast<QPieSeries*>(s)) {
    const QList<QPieSlice*> slices = pie->slices();
    l.labels = std::any_of(slices.begin(), slices.end(),
                           [](const QPieSlice* slice) { return slice->isLabelVisible(); });
  }
  return l;
}

// Sets only what differs between the wanted look and the current one. A colour change also needs
// both looks to carry a colour and the wanted colour to be valid. For a pie series, one labels
// flag switches the labels of every slice.
void applySeries(QAbstractSeries* s, const ChartSeriesLook& want, const ChartSeriesLook& now) {
  if (want.name != now.name) s->setName(want.name);
  if (want.visible != now.visible) s->setVisible(want.visible);
  const bool color =
      want.hasColor && now.hasColor && want.color != now.color && want.color.isValid();
  const bool labels = want.labels != now.labels;
  if (auto* xy = qobject_cast<QXYSeries*>(s)) {
    if (color) xy->setColor(want.color);
    if (labels) xy->setPointLabelsVisible(want.labels);
  } else if (auto* area = qobject_cast<QAreaSeries*>(s)) {
    if (color) area->setColor(want.color);
    if (labels) area->setPointLabelsVisible(want.labels);
  } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(s)) {
    if (color && bars->count() == 1) bars->barSets().front()->setColor(want.color);
    if (labels) bars->setLabelsVisible(want.labels);
  } else if (auto* pie = qobject_cast<QPieSeries*>(s)) {
    if (labels) pie->setLabelsVisible(want.labels);
  }
}

// Only value axes and logarithmic axes report a range. For any other axis kind the minimum and
// maximum are left as default-initialised.
ChartAxisLook readAxis(QAbstractAxis* a) {
  ChartAxisLook l;
  l.title = a->titleText();
  l.visible = a->isVisible();
  l.grid = a->isGridLineVisible();
  if (auto* v = qobject_cast<QValueAxis*>(a)) {
    l.hasRange = true;
    l.minimum = v->min();
    l.maximum = v->max();
  } else if (auto* log = qobject_cast<QLogValueAxis*>(a)) {
    l.hasRange = true;
    l.minimum = log->min();
    l.maximum = log->max();
  }
  return l;
}

// A range is applied only when both looks have one, it has changed, the maximum is above the
// minimum, and both ends are finite. So 5 to 5, or infinity as an end, is ignored. A logarithmic
// axis also needs a positive minimum, so 0 to 100 is ignored too.
void applyAxis(QAbstractAxis* a, const ChartAxisLook& want, const ChartAxisLook& now) {
  if (want.title != now.title) a->setTitleText(want.title);
  if (want.visible != now.visible) a->setVisible(want.visible);
  if (want.grid != now.grid) a->setGridLineVisible(want.grid);
  if (!want.hasRange || !now.hasRange) return;
  if (want.minimum == now.minimum && want.maximum == now.maximum) return;
  if (!(want.maximum > want.minimum) || !std::isfinite(want.minimum) ||
      !std::isfinite(want.maximum))
    return;
  if (auto* v = qobject_cast<QValueAxis*>(a)) {
    v->setRange(want.minimum, want.maximum);
  } else if (auto* log = qobject_cast<QLogValueAxis*>(a)) {
    if (want.minimum > 0) log->setRange(want.minimum, want.maximum);
  }
}

}  // namespace

// Series and axes are read in the chart's own order, and that position is how ApplyChartLook
// matches a look entry to a chart object.
ChartLook ReadChartLook(const QChart& chart) {
  ChartLook l;
  l.title = chart.title();
  l.legendVisible = chart.legend()->isVisible();
  l.legendAlignment = chart.legend()->alignment();
  l.background = chart.backgroundBrush();
  l.plotArea = chart.plotAreaBackgroundBrush();
  l.plotAreaVisible = chart.isPlotAreaBackgroundVisible();
  for (QAbstractSeries* s : chart.series()) l.series.push_back(readSeries(s));
  for (QAbstractAxis* a : chart.axes()) l.axes.push_back(readAxis(a));
  return l;
}

// The two looks are compared field by field, so unchanged fields are never written.
void ApplyChartLook(QChart& chart, const ChartLook& wanted, const ChartLook& current) {
  if (wanted.title != current.title) chart.setTitle(wanted.title);
  if (wanted.legendVisible != current.legendVisible)
    chart.legend()->setVisible(wanted.legendVisible);
  if (wanted.legendAlignment != current.legendAlignment)
    chart.legend()->setAlignment(wanted.legendAlignment);
  if (wanted.background != current.background) chart.setBackgroundBrush(wanted.background);
  if (wanted.plotArea != current.plotArea) chart.setPlotAreaBackgroundBrush(wanted.plotArea);
  if (wanted.plotAreaVisible != current.plotAreaVisible)
    chart.setPlotAreaBackgroundVisible(wanted.plotAreaVisible);
  // The chart may have changed its series or axes meanwhile: only the common ones.
  const QList<QAbstractSeries*> series = chart.series();
  // Taking the smallest of three counts means a chart now holding 3 series, edited with looks of
  // 2, has only its first 2 series changed.
  const size_t ns = std::min({size_t(series.size()), wanted.series.size(), current.series.size()});
  for (size_t i = 0; i < ns; ++i)
    applySeries(series[qsizetype(i)], wanted.series[i], current.series[i]);
  const QList<QAbstractAxis*> axes = chart.axes();
  const size_t na = std::min({size_t(axes.size()), wanted.axes.size(), current.axes.size()});
  for (size_t i = 0; i < na; ++i) applyAxis(axes[qsizetype(i)], wanted.axes[i], current.axes[i]);
}

// Adds the action to the first QMenu that is a direct child of the view, whatever its name.
// Failing that, the view switches to an actions context menu and the action is added to it.
void AddChartMenuCommand(QChartView* view, QAction* action) {
  if (auto* menu = view->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
    menu->addAction(action);
    return;
  }
  view->setContextMenuPolicy(Qt::ActionsContextMenu);
  view->addAction(action);
}

// The first matching edge wins, tested in the order left, right, top, bottom. An alignment with
// none of these gives a numbered caption counting from 1.
QString AxisCaption(Qt::Alignment alignment, int index) {
  if (alignment & Qt::AlignLeft) return QObject::tr("Left axis");
  if (alignment & Qt::AlignRight) return QObject::tr("Right axis");
  if (alignment & Qt::AlignTop) return QObject::tr("Top axis");
  if (alignment & Qt::AlignBottom) return QObject::tr("Bottom axis");
  return QObject::tr("Axis %1").arg(index + 1);
}

// Builds the three tabs in the order chart, series, axes, which fill uses by index when enabling
// tabs. Field edits go through changed(), while colour buttons pick a colour and apply it straight
// away.
TChartEditor::TChartEditor(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChartEditor"));
  setWindowTitle(tr("Edit chart"));
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  layout->addWidget(Pages);

  const auto colorButton = [this](QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedWidth(60);
    return b;
  };
  const auto check = [](QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
  };
  const auto edit = [](QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
  };

  auto* chartPage = new QWidget(Pages);
  chartPage->setObjectName(QStringLiteral("ChartPage"));
  auto* chartForm = new QFormLayout(chartPage);
  TitleEdit = edit(chartPage, "TitleEdit");
  chartForm->addRow(tr("&Title:"), TitleEdit);
  LegendVisible = check(chartPage, "LegendVisible", tr("Show &legend"));
  chartForm->addRow(QString(), LegendVisible);
  LegendAlignment = new QComboBox(chartPage);
  LegendAlignment->setObjectName(QStringLiteral("LegendAlignment"));
  LegendAlignment->addItems({tr("Top"), tr("Bottom"), tr("Left"), tr("Right")});
  chartForm->addRow(tr("Legend &position:"), LegendAlignment);
  BackColor = colorButton(chartPage, "BackColor");
  chartForm->addRow(tr("&Background:"), BackColor);
  PlotColor = colorButton(chartPage, "PlotColor");
  chartForm->addRow(tr("&Plot area:"), PlotColor);
  Pages->addTab(chartPage, tr("Chart"));

  auto* seriesPage = new QWidget(Pages);
  seriesPage->setObjectName(QStringLiteral("SeriesPage"));
  auto* seriesRow = new QHBoxLayout(seriesPage);
  SeriesList = new QListWidget(seriesPage);
  SeriesList->setObjectName(QStringLiteral("SeriesList"));
  seriesRow->addWidget(SeriesList, 1);
  auto* seriesForm = new QFormLayout;
  SeriesName = edit(seriesPage, "SeriesName");
  seriesForm->addRow(tr("&Name:"), SeriesName);
  SeriesVisible = check(seriesPage, "SeriesVisible", tr("&Visible"));
  seriesForm->addRow(QString(), SeriesVisible);
  SeriesColor = colorButton(seriesPage, "SeriesColor");
  seriesForm->addRow(tr("&Colour:"), SeriesColor);
  SeriesLabels = check(seriesPage, "SeriesLabels", tr("Show &marks"));
  seriesForm->addRow(QString(), SeriesLabels);
  seriesRow->addLayout(seriesForm, 2);
  Pages->addTab(seriesPage, tr("Series"));

  auto* axesPage = new QWidget(Pages);
  axesPage->setObjectName(QStringLiteral("AxesPage"));
  auto* axesRow = new QHBoxLayout(axesPage);
  AxisList = new QListWidget(axesPage);
  AxisList->setObjectName(QStringLiteral("AxisList"));
  axesRow->addWidget(AxisList, 1);
  auto* axisForm = new QFormLayout;
  AxisTitle = edit(axesPage, "AxisTitle");
  axisForm->addRow(tr("T&itle:"), AxisTitle);
  AxisVisible = check(axesPage, "AxisVisible", tr("V&isible"));
  axisForm->addRow(QString(), AxisVisible);
  AxisGrid = check(axesPage, "AxisGrid", tr("&Grid lines"));
  axisForm->addRow(QString(), AxisGrid);
  const auto spin = [axesPage](const char* name) {
    auto* s = new QDoubleSpinBox(axesPage);
    s->setObjectName(QLatin1String(name));
    s->setRange(-1e12, 1e12);
    s->setDecimals(4);
    // With keyboard tracking off, a spin box reports a new value only when editing finishes or a
    // step is taken, not on each keystroke. A half-typed range is therefore never applied.
    s->setKeyboardTracking(false);
    return s;
  };
  AxisMin = spin("AxisMin");
  axisForm->addRow(tr("M&inimum:"), AxisMin);
  AxisMax = spin("AxisMax");
  axisForm->addRow(tr("M&aximum:"), AxisMax);
  axesRow->addLayout(axisForm, 2);
  Pages->addTab(axesPage, tr("Axes"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OkBtn = buttons->button(QDialogButtonBox::Ok);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  CancelBtn = buttons->button(QDialogButtonBox::Cancel);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Line edits report textEdited, which setText does not emit, but check boxes, the combo and spin
  // boxes also signal when the code sets them. That is why changed() checks filling_.
  const auto onChange = [this] { changed(); };
  connect(TitleEdit, &QLineEdit::textEdited, this, onChange);
  connect(LegendVisible, &QCheckBox::toggled, this, onChange);
  connect(LegendAlignment, &QComboBox::currentIndexChanged, this, onChange);
  connect(SeriesName, &QLineEdit::textEdited, this, onChange);
  connect(SeriesVisible, &QCheckBox::toggled, this, onChange);
  connect(SeriesLabels, &QCheckBox::toggled, this, onChange);
  connect(AxisTitle, &QLineEdit::textEdited, this, onChange);
  connect(AxisVisible, &QCheckBox::toggled, this, onChange);
  connect(AxisGrid, &QCheckBox::toggled, this, onChange);
  connect(AxisMin, &QDoubleSpinBox::valueChanged, this, onChange);
  connect(AxisMax, &QDoubleSpinBox::valueChanged, this, onChange);
  connect(SeriesList, &QListWidget::currentRowChanged, this, [this] { showSeries(); });
  connect(AxisList, &QListWidget::currentRowChanged, this, [this] { showAxis(); });
  connect(BackColor, &QPushButton::clicked, this, [this] {
    QColor c = look_.background.color();
    if (!pickColor(c)) return;
    ChartLook want = look_;
    want.background = QBrush(c);
    apply(want);
  });
  // Picking a plot area colour also makes the plot area background visible, so the colour shows.
  connect(PlotColor, &QPushButton::clicked, this, [this] {
    QColor c = look_.plotArea.color();
    if (!pickColor(c)) return;
    ChartLook want = look_;
    want.plotArea = QBrush(c);
    want.plotAreaVisible = true;
    apply(want);
  });
  // Nothing happens without a selected series that carries a colour, such as a pie series or a bar
  // series with several sets.
  connect(SeriesColor, &QPushButton::clicked, this, [this] {
    const int i = SeriesList->currentRow();
    if (i < 0 || size_t(i) >= look_.series.size() || !look_.series[size_t(i)].hasColor) return;
    QColor c = look_.series[size_t(i)].color;
    if (!pickColor(c)) return;
    ChartLook want = look_;
    want.series[size_t(i)].color = c;
    apply(want);
  });
  resize(520, 340);
}

// Returns false at once for a null chart. An empty title keeps the current window title. The
// result is true only when the dialog is accepted, and any other ending has already restored the
// original look.
bool TChartEditor::Execute(const QString& title, QChart* chart) {
  if (!chart) return false;
  if (!title.isEmpty()) setWindowTitle(title);
  SetChart(chart);
  return exec() == QDialog::Accepted;
}

// Runs a dialog made on the stack and parented to the view's top-level window. It is destroyed
// when this returns.
bool TChartEditor::Edit(const QString& title, QChartView* view) {
  if (!view || !view->chart()) return false;
  TChartEditor editor(view->window());
  return editor.Execute(title, view->chart());
}

// Clears both callbacks so current() reads from the chart. It re-enables the legend and plot area
// controls, which SetLookTarget may have disabled. The fresh snapshot becomes both the working
// look and the look restored on cancel.
void TChartEditor::SetChart(QChart* chart) {
  readLook_ = nullptr;
  writeLook_ = nullptr;
  chart_ = chart;
  for (QWidget* w : std::initializer_list<QWidget*>{LegendVisible, LegendAlignment, PlotColor})
    w->setEnabled(true);
  original_ = look_ = chart ? ReadChartLook(*chart) : ChartLook();
  fill();
}

// The write callback is kept only when a read callback is given. legendAndPlot turns the legend
// and plot area controls on or off for targets that lack them.
void TChartEditor::SetLookTarget(std::function<ChartLook()> read,
                                 std::function<void(const ChartLook&)> write, bool legendAndPlot) {
  chart_ = nullptr;
  readLook_ = std::move(read);
  writeLook_ = readLook_ ? std::move(write) : nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{LegendVisible, LegendAlignment, PlotColor})
    w->setEnabled(legendAndPlot);
  original_ = look_ = current();
  fill();
}

// Both callbacks are required, or the dialog is not shown and false is returned.
bool TChartEditor::ExecuteLook(const QString& title, std::function<ChartLook()> read,
                               std::function<void(const ChartLook&)> write, bool legendAndPlot) {
  if (!read || !write) return false;
  if (!title.isEmpty()) setWindowTitle(title);
  SetLookTarget(std::move(read), std::move(write), legendAndPlot);
  return exec() == QDialog::Accepted;
}

// A set chart takes precedence. Without a chart or a read callback the result is an empty look.
ChartLook TChartEditor::current() const {
  if (chart_) return ReadChartLook(*chart_);
  return readLook_ ? readLook_() : ChartLook();
}

// Fills every widget from look_ with filling_ set, so no signal it raises is treated as an edit.
// The legend combo shows the last of the four edges present in the alignment, or Bottom (index 1)
// when none is. The rows selected before the lists are cleared are restored, clamped to the new
// list lengths. With a live chart, axis captions come from each axis's edge; otherwise they are
// numbered.
void TChartEditor::fill() {
  filling_ = true;
  TitleEdit->setText(look_.title);
  LegendVisible->setChecked(look_.legendVisible);
  int place = 1;
  for (int k = 0; k < 4; ++k)
    if (look_.legendAlignment & kLegendPlaces[k]) place = k;
  LegendAlignment->setCurrentIndex(place);
  showSwatch(BackColor, look_.background.color());
  showSwatch(PlotColor, look_.plotArea.color());
  const int series = std::max(0, SeriesList->currentRow());
  SeriesList->clear();
  for (size_t i = 0; i < look_.series.size(); ++i)
    SeriesList->addItem(look_.series[i].name.isEmpty() ? tr("Series %1").arg(i + 1)
                                                       : look_.series[i].name);
  const int axis = std::max(0, AxisList->currentRow());
  AxisList->clear();
  const QList<QAbstractAxis*> axes = chart_ ? chart_->axes() : QList<QAbstractAxis*>();
  for (qsizetype i = 0; i < axes.size(); ++i)
    AxisList->addItem(AxisCaption(axes[i]->alignment(), int(i)));
  if (!chart_)
    for (size_t i = 0; i < look_.axes.size(); ++i)
      AxisList->addItem(AxisCaption(Qt::Alignment(), int(i)));
  // A tab whose list would be empty is disabled.
  Pages->setTabEnabled(1, !look_.series.empty());
  Pages->setTabEnabled(2, !look_.axes.empty());
  if (SeriesList->count()) SeriesList->setCurrentRow(std::min(series, SeriesList->count() - 1));
  if (AxisList->count()) AxisList->setCurrentRow(std::min(axis, AxisList->count() - 1));
  // showSeries and showAxis are called explicitly after filling_ is cleared. They also set the
  // detail widgets when setting the current row raised no row change.
  filling_ = false;
  showSeries();
  showAxis();
}

// Enables the detail widgets only for a valid row. filling_ is saved and restored rather than
// cleared, because this runs both inside fill and from the list's row signal. Setting the check
// boxes raises toggled, and without the guard changed() would apply a half-updated series.
void TChartEditor::showSeries() {
  const int i = SeriesList->currentRow();
  const bool have = i >= 0 && size_t(i) < look_.series.size();
  for (QWidget* w : std::initializer_list<QWidget*>{SeriesName, SeriesVisible, SeriesLabels})
    w->setEnabled(have);
  const bool was = filling_;
  filling_ = true;
  if (have) {
    const ChartSeriesLook& s = look_.series[size_t(i)];
    SeriesName->setText(s.name);
    SeriesVisible->setChecked(s.visible);
    SeriesLabels->setChecked(s.labels);
    SeriesColor->setEnabled(s.hasColor);
    // An invalid colour clears the swatch for a series that has no colour.
    showSwatch(SeriesColor, s.hasColor ? s.color : QColor());
  } else {
    SeriesColor->setEnabled(false);
  }
  filling_ = was;
}

// The minimum and maximum fields are enabled only for an axis that reports a range. Otherwise they
// keep whatever values they last showed.
void TChartEditor::showAxis() {
  const int i = AxisList->currentRow();
  const bool have = i >= 0 && size_t(i) < look_.axes.size();
  for (QWidget* w : std::initializer_list<QWidget*>{AxisTitle, AxisVisible, AxisGrid})
    w->setEnabled(have);
  const bool was = filling_;
  filling_ = true;
  const bool range = have && look_.axes[size_t(i)].hasRange;
  AxisMin->setEnabled(range);
  AxisMax->setEnabled(range);
  if (have) {
    const ChartAxisLook& a = look_.axes[size_t(i)];
    AxisTitle->setText(a.title);
    AxisVisible->setChecked(a.visible);
    AxisGrid->setChecked(a.grid);
    AxisMin->setValue(a.minimum);
    AxisMax->setValue(a.maximum);
  }
  filling_ = was;
}

// Starts from look_ and takes the chart-level fields and the currently selected series and axis
// from the widgets. Other series and axes stay exactly as they were read. The list item is renamed
// at once, with a numbered name when the name is empty.
void TChartEditor::changed() {
  if (filling_ || !bound()) return;
  ChartLook want = look_;
  want.title = TitleEdit->text();
  want.legendVisible = LegendVisible->isChecked();
  // The clamp maps an index of -1, from an empty combo, to Top.
  want.legendAlignment = kLegendPlaces[std::clamp(LegendAlignment->currentIndex(), 0, 3)];
  const int s = SeriesList->currentRow();
  if (s >= 0 && size_t(s) < want.series.size()) {
    ChartSeriesLook& l = want.series[size_t(s)];
    l.name = SeriesName->text();
    l.visible = SeriesVisible->isChecked();
    l.labels = SeriesLabels->isChecked();
    SeriesList->item(s)->setText(l.name.isEmpty() ? tr("Series %1").arg(s + 1) : l.name);
  }
  const int a = AxisList->currentRow();
  if (a >= 0 && size_t(a) < want.axes.size()) {
    ChartAxisLook& l = want.axes[size_t(a)];
    l.title = AxisTitle->text();
    l.visible = AxisVisible->isChecked();
    l.grid = AxisGrid->isChecked();
    if (l.hasRange) {
      l.minimum = AxisMin->value();
      l.maximum = AxisMax->value();
    }
  }
  apply(want);
}

// A live chart gets only the differences from its present state, while a callback target is handed
// the whole wanted look. look_ is then re-read, so an out-of-order range typed as minimum 10 and
// maximum 5 leaves the old range in look_. The swatches are updated from what was actually taken.
void TChartEditor::apply(const ChartLook& wanted) {
  if (!bound()) return;
  if (chart_)
    ApplyChartLook(*chart_, wanted, ReadChartLook(*chart_));
  else
    writeLook_(wanted);
  // What the chart took (a refused range stays as it was).
  look_ = current();
  showSwatch(BackColor, look_.background.color());
  showSwatch(PlotColor, look_.plotArea.color());
  const int s = SeriesList->currentRow();
  if (s >= 0 && size_t(s) < look_.series.size())
    showSwatch(SeriesColor,
               look_.series[size_t(s)].hasColor ? look_.series[size_t(s)].color : QColor());
}

// Every ending other than accept, including Cancel, Escape and closing the window, writes
// original_ back before the dialog closes. An accepted dialog keeps the edits already applied.
void TChartEditor::done(int result) {
  if (result != QDialog::Accepted && bound()) {
    if (chart_)
      ApplyChartLook(*chart_, original_, ReadChartLook(*chart_));
    else
      writeLook_(original_);
    look_ = original_;
  }
  QDialog::done(result);
}

// A chooseColor hook, when set, replaces the standard colour dialog. Cancelling the standard
// dialog gives an invalid colour, returns false and leaves the argument unchanged.
bool TChartEditor::pickColor(QColor& color) {
  if (chooseColor) return chooseColor(color);
  const QColor chosen = QColorDialog::getColor(color, this);
  if (!chosen.isValid()) return false;
  color = chosen;
  return true;
}

// An invalid colour clears the style sheet, so the button goes back to its normal look.
void TChartEditor::showSwatch(QPushButton* button, const QColor& color) {
  button->setStyleSheet(color.isValid() ? QStringLiteral("background-color: %1").arg(color.name())
                                        : QString());
}

}  // namespace vx
