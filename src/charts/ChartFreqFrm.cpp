/*
 * Draws the frequency chart of one variable from its rows of labels and case counts (input_) as
 * vertical or horizontal bars, a pie or donut, a histogram or a box plot. ShowBarChart and the
 * histogram and box-plot click handlers derive values from input_. The draw methods then build
 * each chart on a fresh QChart, record kind_ and fix the toolbar through checkButtons. Bar width,
 * outline, palette, value marks and grid are members that are read from the ini file at
 * construction and written back on every close. The options dialog, the palette dialog (through
 * the nested Palette adapter) and the label-angle menu change them and redraw. A copy menu puts
 * the chart on the clipboard as an image, SVG or text table.
 */
#include "charts/ChartFreqFrm.h"

#include <QActionGroup>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QBuffer>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QSlider>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "charts/ChartColors.h"
#include "charts/ChartEditorFrm.h"
#include "charts/OpGraphFrm.h"
#include "charts/PaletteFrm.h"
#include "charts/Palettes.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Settings.h"

namespace vx {
namespace {

// A function-local static shared by every dialog instance for the whole run, so a new window
// starts with the label angle the last one chose. It holds the menu tags 0, 1, 45 or 90.
int& labelOrientation() {
  static int orientation = 0;  // kept for the run
  return orientation;
}

// Makes an auto-raised tool button owned by the parent and adds it to the layout. The hint serves
// as both its text and its tooltip, and the object name lets the button be found by name.
QToolButton* chartFreqToolButton(QWidget* parent, QLayout* into, const char* name,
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

// Turns the number format returned by VariableAxisFormat into a printf-style Qt Charts label
// format: one decimal or none.
QString qtFormat(double increment, bool percent) {
  // "#,##0.0" below an increment of 1, whole numbers otherwise.
  QString f = VariableAxisFormat(increment, percent).startsWith(QLatin1String("#,##0.0"))
                  ? QStringLiteral("%.1f")
                  : QStringLiteral("%.0f");
  // "%%" prints as one literal percent sign, so "%.1f%%" shows 12.5 as "12.5%".
  if (percent) f += QStringLiteral("%%");
  return f;
}

// Gives every bar its own distinct category name. An empty label becomes a single space, and a
// repeat gets zero-width spaces appended until it matches no earlier label. For example {"A", "A",
// ""} becomes {"A", "A"+ZWSP, " "}, which looks the same on screen.
QStringList uniqueLabels(const QStringList& labels) {
  QStringList out;
  for (const QString& l : labels) {
    QString u = l.isEmpty() ? QStringLiteral(" ") : l;
    while (out.contains(u)) u += QChar(0x200B);
    out << u;
  }
  return out;
}

}  // namespace

// Adapter through which the palette dialog reads and writes this window's palette index and
// per-point colouring directly in its fields.
class TChartFreqDlg::Palette : public ChartPaletteTarget {
 public:
  explicit Palette(TChartFreqDlg* w) : w_(w) {}
  int PaletteIndex() const override { return w_->paletteIndex_; }
  void SetPaletteIndex(int index) override { w_->paletteIndex_ = index; }
  bool ColorEachPoint() const override { return w_->colorEach_; }
  void SetColorEachPoint(bool on) override { w_->colorEach_ = on; }
  // Redraws the current kind from the values already derived, so only the colours change and no
  // counts are recomputed. The default branch covers both bar kinds because drawBars takes kind_
  // itself.
  void Repaint() override {
    switch (w_->kind_) {
      case kVariableHistogram:
        w_->drawHistogram();
        break;
      case kVariableBoxPlot:
        w_->drawBox();
        break;
      case kVariablePie:
        w_->drawPie(w_->isDonut->isChecked());
        break;
      default:
        w_->drawBars(w_->kind_);
    }
  }

 private:
  TChartFreqDlg* w_;
};

// Builds the toolbar, chart view, menus and connections, then reads the stored settings. The chart
// stays empty until ShowBarChart or a kind button draws one.
TChartFreqDlg::TChartFreqDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChartFreqDlg"));
  setWindowTitle(tr("Chart"));
  setMinimumSize(525, 400);
  resize(741, 576);
  palette_ = std::make_unique<Palette>(this);
  auto* layout = new QVBoxLayout(this);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(38);
  auto* bar = new QHBoxLayout(Panel1);
  bar->setContentsMargins(0, 0, 0, 0);
  isVBar = chartFreqToolButton(Panel1, bar, "isVBar", tr("Vertical barchart"), true);
  isHBar = chartFreqToolButton(Panel1, bar, "isHBar", tr("Horizontal barchart"), true);
  isPie = chartFreqToolButton(Panel1, bar, "isPie", tr("Pie Chart"), true);
  isDonut = chartFreqToolButton(Panel1, bar, "isDonut", tr("Donut Chart"), true);
  isHistogram = chartFreqToolButton(Panel1, bar, "isHistogram", tr("Histogram"), true);
  isBoxPlot = chartFreqToolButton(Panel1, bar, "isBoxPlot", tr("Box plot"), true);
  // Stays hidden until OfferKinds shows it for a variable that allows a histogram.
  isHistogram->hide();
  // A QButtonGroup is exclusive by default, so checking one kind button unchecks the others. The
  // draw methods and isPieClick rely on this when they call setChecked.
  kinds_ = new QButtonGroup(this);
  for (QToolButton* b : {isVBar, isHBar, isPie, isDonut, isHistogram, isBoxPlot})
    kinds_->addButton(b);
  Label1 = new QLabel(tr("Plot:"), Panel1);
  bar->addWidget(Label1);
  TheLeftAxis = new QComboBox(Panel1);
  TheLeftAxis->setObjectName(QStringLiteral("TheLeftAxis"));
  // Index 0 is Frequency and index 1 is Percent. ShowBarChart, drawBars and TextTable test
  // currentIndex() == 1 or show this text.
  TheLeftAxis->addItems({tr("Frequency"), tr("Percent")});
  bar->addWidget(TheLeftAxis);
  bar->addStretch();
  isVertical =
      chartFreqToolButton(Panel1, bar, "isVertical", tr("Vertical label on bottom axis"), false);
  ElGraphicButton1 =
      chartFreqToolButton(Panel1, bar, "ElGraphicButton1", tr("Change color palette"), false);
  View3D = chartFreqToolButton(Panel1, bar, "View3D", tr("3D View"), true);
  View3D->hide();  // flat charts only
  ChartOptionsBtn = chartFreqToolButton(Panel1, bar, "ChartOptionsBtn", tr("Edit chart"), false);
  CopyChart = chartFreqToolButton(Panel1, bar, "CopyChart", tr("Copy to clipboard"), false);
  AppendChartBtn = chartFreqToolButton(Panel1, bar, "AppendChartBtn",
                                       tr("Append chart to report") + QStringLiteral("\n") +
                                           tr("Press SHIFT key to edit/enter description"),
                                       false);
  SaveChartBtn = chartFreqToolButton(Panel1, bar, "SaveChartBtn", tr("Save chart"), false);
  PrintBtn = chartFreqToolButton(Panel1, bar, "PrintBtn", tr("Print chart"), false);
  layout->addWidget(Panel1);
  // A placeholder chart; freshChart replaces it on every drawing.
  BarChart = new QChartView(new QChart, this);
  BarChart->setObjectName(QStringLiteral("BarChart"));
  BarChart->setRenderHint(QPainter::Antialiasing);
  layout->addWidget(BarChart, 1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->addAction(tr("Copy as bitmap"), this,
                        [this] { QApplication::clipboard()->setImage(Picture()); });
  PopupMenu1->addAction(tr("Copy as Metafile"), this, [this] { CopyAsSvg(BarChart); });
  PopupMenu1->addAction(tr("Copy as Text Table"), this,
                        [this] { QApplication::clipboard()->setText(TextTable()); });
  // The label-angle menu. Its actions are exclusive through the action group, and each carries its
  // angle tag as data so ChangeAngle can find the one to check.
  PopupMenu3 = new QMenu(this);
  auto* group = new QActionGroup(this);
  const std::pair<QString, int> orientations[] = {
      {tr("Horizontal"), 0}, {tr("Alternate"), 1}, {tr("45 degree"), 45}, {tr("Vertical"), 90}};
  for (const auto& [caption, tag] : orientations) {
    QAction* a = PopupMenu3->addAction(caption, this, [this, t = tag] { ChangeAngle(t); });
    a->setCheckable(true);
    a->setChecked(tag == labelOrientation());
    a->setData(tag);
    group->addAction(a);
  }
  // Replaceable hooks for showing a menu and running a modal dialog. The defaults pop the menu at
  // the given point and exec the dialog, and ChartOptionsBtnClick goes through showModal.
  popupMenu = [](QMenu* menu, const QPoint& at) { menu->popup(at); };
  showModal = [](QDialog& d) { return d.exec(); };

  connect(isVBar, &QToolButton::clicked, this, &TChartFreqDlg::isVBarClick);
  connect(isHBar, &QToolButton::clicked, this, &TChartFreqDlg::isHBarClick);
  connect(isPie, &QToolButton::clicked, this, [this] { isPieClick(false); });
  connect(isDonut, &QToolButton::clicked, this, [this] { isPieClick(true); });
  connect(isHistogram, &QToolButton::clicked, this, [this] { isHistogramClick(true); });
  connect(isBoxPlot, &QToolButton::clicked, this, &TChartFreqDlg::isBoxPlotClick);
  // activated fires only on a user choice, and it rebuilds the bar values as frequencies or
  // percents.
  connect(TheLeftAxis, &QComboBox::activated, this, &TChartFreqDlg::ShowBarChart);
  connect(isVertical, &QToolButton::clicked, this, [this] {
    popupMenu(PopupMenu3, isVertical->mapToGlobal(QPoint(0, isVertical->height())));
  });
  connect(CopyChart, &QToolButton::clicked, this,
          [this] { popupMenu(PopupMenu1, CopyChart->mapToGlobal(QPoint(CopyChart->width(), 3))); });
  connect(ChartOptionsBtn, &QToolButton::clicked, this, &TChartFreqDlg::ChartOptionsBtnClick);
  connect(AppendChartBtn, &QToolButton::clicked, this, &TChartFreqDlg::AppendChartBtnClick);
  connect(SaveChartBtn, &QToolButton::clicked, this, [this] {
    // Each table-chart hook may be unset, so it is tested before it is called.
    if (tableChartHooks().saveChart) tableChartHooks().saveChart(BarChart);
  });
  connect(PrintBtn, &QToolButton::clicked, this, [this] {
    if (tableChartHooks().printBitmap) tableChartHooks().printBitmap(Picture());
  });
  connect(ElGraphicButton1, &QToolButton::clicked, this, [this] {
    // ColorPaletteDlg can return null, and then nothing opens. The last argument tells the palette
    // dialog whether the chart is a pie.
    if (TColorPaletteDlg* dialog = ColorPaletteDlg())
      dialog->SetPalette(palette_.get(), 4, kind_ == kVariablePie);
  });
  // Settings are read before the first drawing so that palette, width and outline apply to it.
  readSettings();
  // The append button shows only when both hooks exist and a report is open. This is checked once,
  // at construction.
  AppendChartBtn->setVisible(tableChartHooks().reportOpen && tableChartHooks().reportOpen() &&
                             bool(tableChartHooks().appendChart));
}

TChartFreqDlg::~TChartFreqDlg() = default;

// Saves settings on every close, OK or Cancel, before the normal close.
void TChartFreqDlg::done(int result) {
  writeSettings();
  QDialog::done(result);
}

// Reads the palette first from the program settings (default 2), so it holds even without an ini
// file. The BARCHART section then overrides each field and falls back to that palette. The outline
// colour is read from a section spelled "Barchart".
void TChartFreqDlg::readSettings() {
  const QString file = programFolders().ProgramIniFile;
  const int stored = ReadIniInteger(QStringLiteral("Bar Chart"), QStringLiteral("Palette"), 2);
  paletteIndex_ = stored;
  // Without a program ini file, all fields except the palette keep their initial values.
  if (file.isEmpty() || !QFileInfo::exists(file)) return;
  const TIniFile ini(file);
  const QString s = QStringLiteral("BARCHART");
  view3D_ = ini.ReadBool(s, QStringLiteral("3D"), false);
  barWidth_ = ini.ReadInteger(s, QStringLiteral("BarWidth"), 70);
  barDepth_ = ini.ReadInteger(s, QStringLiteral("BarDepth"), 100);
  dark3D_ = ini.ReadBool(s, QStringLiteral("Dark3D"), true);
  outline_ = ini.ReadBool(s, QStringLiteral("Outline"), false);
  outlineColor_ =
      ini.ReadInteger(QStringLiteral("Barchart"), QStringLiteral("Outline Color"), 0xC0C0C0);
  barStyle_ = ini.ReadInteger(s, QStringLiteral("Style"), 0);
  paletteIndex_ = ini.ReadInteger(s, QStringLiteral("Palette"), stored);
}

// Writes only into an existing program ini file. An exception from UpdateFile is swallowed, so a
// failed write does not stop the dialog from closing.
void TChartFreqDlg::writeSettings() {
  const QString file = programFolders().ProgramIniFile;
  if (file.isEmpty() || !QFileInfo::exists(file)) return;
  TIniFile ini(file);
  const QString s = QStringLiteral("BARCHART");
  ini.WriteBool(s, QStringLiteral("3D"), view3D_);
  ini.WriteInteger(s, QStringLiteral("BarWidth"), barWidth_);
  ini.WriteInteger(s, QStringLiteral("BarDepth"), barDepth_);
  ini.WriteBool(s, QStringLiteral("Dark3D"), dark3D_);
  ini.WriteBool(s, QStringLiteral("Outline"), outline_);
  ini.WriteInteger(QStringLiteral("Barchart"), QStringLiteral("Outline Color"), outlineColor_);
  ini.WriteInteger(s, QStringLiteral("Style"), barStyle_);
  ini.WriteInteger(s, QStringLiteral("Palette"), paletteIndex_);
  try {
    ini.UpdateFile();
  } catch (...) {
  }
}

QChart* TChartFreqDlg::chart() const { return BarChart->chart(); }

// Grabs the view widget as shown on screen, so the image has the view's current size.
QImage TChartFreqDlg::Picture() const { return BarChart->grab().toImage(); }

void TChartFreqDlg::SetInput(VariableChartInput input) { input_ = std::move(input); }

// The four bar-type buttons share one flag, and the histogram and box plot share the histogram
// flag.
void TChartFreqDlg::OfferKinds(const VariableChartKinds& kinds) {
  for (QToolButton* b : {isVBar, isHBar, isPie, isDonut}) b->setVisible(kinds.bars);
  isHistogram->setVisible(kinds.histogram);
  isBoxPlot->setVisible(kinds.histogram);
}

// The new chart goes on the view before the old one is released. The old chart is deleted later
// with its series and axes, so each drawing starts blank with a white background, no legend and a
// bold 16-pixel title.
QChart* TChartFreqDlg::freshChart() {
  QChart* old = BarChart->chart();
  auto* c = new QChart;
  BarChart->setChart(c);
  if (old) old->deleteLater();
  c->setBackgroundBrush(Qt::white);
  c->legend()->hide();
  QFont title = c->titleFont();
  title.setBold(true);
  title.setPixelSize(16);
  c->setTitleFont(title);
  return c;
}

// The Plot combo and its label matter only for bars. The angle button shows only for vertical
// bars, the one kind on which drawBars applies the angle.
void TChartFreqDlg::checkButtons() {
  const bool bars = kind_ == kVariableVerticalBars || kind_ == kVariableHorizontalBars;
  TheLeftAxis->setVisible(bars);
  Label1->setVisible(bars);
  isVertical->setVisible(kind_ == kVariableVerticalBars);
}

// Rebuilds bar values and labels from input_ as counts or percents of the valid cases. The largest
// value goes to VariableBarAxis, whose result is kept in barAxis_ so bar clicks can restore that
// range after a histogram or box plot overwrote valueAxis_.
void TChartFreqDlg::ShowBarChart() {
  // Setting kind_ to a bar kind first stops isPieClick, called below, from calling back into
  // ShowBarChart for a histogram or box plot.
  kind_ = kVariableVerticalBars;
  // On first show, or after a histogram or box plot, no bar shape is checked, so vertical bars are
  // chosen.
  if (!isHBar->isChecked() && !isPie->isChecked() && !isDonut->isChecked())
    isVBar->setChecked(true);
  chartTitle_ = tr("Frequency distribution of ") + input_.variable;
  leftTitle_ = TheLeftAxis->currentText();
  bottomTitle_ = tr("Items");
  const bool percent = TheLeftAxis->currentIndex() == 1;
  barValues_.clear();
  barLabels_.clear();
  double m = 0;
  for (const VariableChartInput::Row& r : input_.rows) {
    const double v = percent ? PercentOfValid(r.cases, input_.valid) : r.cases;
    barValues_.push_back(v);
    barLabels_ << r.label;
    m = std::max(m, v);
  }
  barAxis_ = VariableBarAxis(m);
  valueAxis_ = {0, barAxis_.maximum, barAxis_.increment, false};
  // Guards against stored values out of range: a bar width below 10 falls back to 70, and a style
  // of 128 or more falls back to 0.
  if (barWidth_ < 10) barWidth_ = 70;
  if (barStyle_ >= 128) barStyle_ = 0;
  // Keeps the bar shape the user last chose: pie, donut, horizontal or vertical.
  if (isPie->isChecked() || isDonut->isChecked())
    isPieClick(isDonut->isChecked());
  else
    drawBars(isHBar->isChecked() ? kVariableHorizontalBars : kVariableVerticalBars);
}

void TChartFreqDlg::drawBars(int kind) {
  kind_ = kind;
  QChart* c = freshChart();
  c->setTitle(chartTitle_);
  const bool horizontal = kind == kVariableHorizontalBars;
  const int n = int(barValues_.size());
  // Each point in its own colour: one set per point, stacked, so that every bar keeps
  // the full width of its place.
  QAbstractBarSeries* series = NewBarSeries(horizontal, colorEach_);
  // With values {3, 5}, set A holds {3, 0} and set B holds {0, 5}, so each category shows exactly
  // one coloured bar.
  if (colorEach_) {
    for (int i = 0; i < n; ++i) {
      auto* set = new QBarSet(barLabels_.value(i));
      for (int p = 0; p < n; ++p) *set << (p == i ? barValues_[size_t(i)] : 0.0);
      set->setColor(ChartPaletteColor(paletteIndex_, i));
      // The outline uses the stored colour when outlining is on, otherwise the fill colour made
      // darker by factor 118.
      set->setBorderColor(outline_ ? ColorOf(outlineColor_) : set->color().darker(118));
      series->append(set);
    }
  } else {
    auto* set = new QBarSet(leftTitle_);
    for (double v : barValues_) *set << v;
    set->setColor(ChartPaletteColor(paletteIndex_, 0));
    set->setBorderColor(outline_ ? ColorOf(outlineColor_) : set->color().darker(118));
    series->append(set);
  }
  // The width is stored as a percent of the category, clamped to 10–100 and scaled, so 70 gives
  // 0.7.
  series->setBarWidth(std::clamp(barWidth_, 10, 100) / 100.0);
  series->setLabelsVisible(marks_);
  series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
  c->addSeries(series);
  auto* categories = new QBarCategoryAxis;
  categories->append(uniqueLabels(barLabels_));
  categories->setTitleText(bottomTitle_);
  categories->setGridLineVisible(false);
  // Tags 0 and 1 leave labels level. Tags 45 and 90 turn them by -45 or -90 degrees and make them
  // bold.
  const int o = labelOrientation();
  if (!horizontal) {
    categories->setLabelsAngle(o > 1 ? -o : 0);
    QFont f = categories->labelsFont();
    f.setBold(o == 45 || o == 90);
    categories->setLabelsFont(f);
  }
  auto* values = new QValueAxis;
  values->setRange(valueAxis_.minimum, valueAxis_.maximum);
  // Fixed ticks apply only for a positive increment and at most 200 intervals; a range of 0–50
  // with increment 5 gives 10 ticks anchored at the minimum. Otherwise the axis keeps Qt's own
  // tick count.
  if (valueAxis_.increment > 0 &&
      (valueAxis_.maximum - valueAxis_.minimum) / valueAxis_.increment <= 200) {
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(valueAxis_.minimum);
    values->setTickInterval(valueAxis_.increment);
  }
  values->setLabelFormat(qtFormat(valueAxis_.increment, TheLeftAxis->currentIndex() == 1));
  values->setTitleText(leftTitle_);
  values->setGridLineVisible(grid_);
  // Horizontal bars swap the axes: categories on the left, values at the bottom.
  c->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
  c->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
  series->attachAxis(categories);
  series->attachAxis(values);
  if (horizontal) categories->setReverse(true);  // the first value on top
  (horizontal ? isHBar : isVBar)->setChecked(true);
  checkButtons();
}

// Coming from a histogram or box plot, the bar values are rebuilt from input_. Otherwise the
// stored bar values are redrawn.
void TChartFreqDlg::isVBarClick() {
  if (kind_ == kVariableHistogram || kind_ == kVariableBoxPlot) {
    isVBar->setChecked(true);
    ShowBarChart();
    return;
  }
  // The bar range of the last bar chart.
  valueAxis_ = {0, barAxis_.maximum, barAxis_.increment, false};
  drawBars(kVariableVerticalBars);
}

void TChartFreqDlg::isHBarClick() {
  if (kind_ == kVariableHistogram || kind_ == kVariableBoxPlot) {
    isHBar->setChecked(true);
    ShowBarChart();
    return;
  }
  valueAxis_ = {0, barAxis_.maximum, barAxis_.increment, false};
  drawBars(kVariableHorizontalBars);
}

// Checking vertical bars unchecks pie and donut through the group, so ShowBarChart only rebuilds
// the values and draws bars. The pie then replaces them below.
void TChartFreqDlg::isPieClick(bool donut) {
  if (kind_ == kVariableHistogram || kind_ == kVariableBoxPlot) {
    kind_ = kVariableVerticalBars;
    isVBar->setChecked(true);
    ShowBarChart();
  }
  (donut ? isDonut : isPie)->setChecked(true);
  drawPie(donut);
}

// Each slice label shows its share of the total to one decimal: values 1 and 3 give "A 25.0%" and
// "B 75.0%". A zero total gives 0.0 for every slice. The donut hole is 0.45 of the pie size.
void TChartFreqDlg::drawPie(bool donut) {
  kind_ = kVariablePie;
  QChart* c = freshChart();
  c->setTitle(chartTitle_);
  auto* series = new QPieSeries;
  if (donut) series->setHoleSize(0.45);
  double total = 0;
  for (double v : barValues_) total += v;
  for (size_t i = 0; i < barValues_.size(); ++i) {
    const double share = total > 0 ? barValues_[i] / total * 100 : 0;
    QPieSlice* slice = series->append(
        barLabels_.value(int(i)) + QStringLiteral(" ") + QString::number(share, 'f', 1) + u'%',
        barValues_[i]);
    slice->setBrush(ChartPaletteColor(paletteIndex_, int(i)));
    slice->setLabelVisible(true);
  }
  c->addSeries(series);
  checkButtons();
}

// Keeps only rows whose value readValue turns into a number, each paired with its case count.
// Without readValue the list is empty.
std::vector<ValueCount> TChartFreqDlg::valueCounts() {
  std::vector<ValueCount> values;
  values.reserve(input_.rows.size());
  for (const VariableChartInput::Row& r : input_.rows) {
    const std::optional<double> v =
        input_.readValue ? input_.readValue(r.value) : std::optional<double>();
    if (v) values.push_back({*v, r.cases});
  }
  return values;
}

// From the button, classes are chosen from the smallest and largest value (both 0 when there are
// none). From the options dialog, the classes the user typed stay. The axis reaches at least 1,
// and ticks step by m/10 rounded once the top count m passes 6: 47 gives steps of 5, while 4 gives
// steps of 1.
void TChartFreqDlg::isHistogramClick(bool fromButton) {
  const std::vector<ValueCount> values = valueCounts();
  if (fromButton) {
    isHistogram->setChecked(true);
    chartTitle_ = tr("Histogram of ") + input_.variable;
    double lo = 0, hi = 0;
    for (size_t i = 0; i < values.size(); ++i) {
      if (i == 0 || values[i].value < lo) lo = values[i].value;
      if (i == 0 || values[i].value > hi) hi = values[i].value;
    }
    classes_ = ChooseHistogramClasses(lo, hi);
  }
  counts_ = CountHistogram(classes_, values);
  double m = 0;
  for (double c : counts_.counts) m = std::max(m, c);
  valueAxis_ = {0, std::max(1.0, m), m > 6 ? std::nearbyint(m / 10) : 1, false};
  leftTitle_ = tr("Frequency");
  bottomTitle_ = input_.variable;
  drawHistogram();
}

// Cases left out by the class limits add a second title line. Bars touch, and labels come from
// writeValue or a locale number with 10 significant digits.
void TChartFreqDlg::drawHistogram() {
  kind_ = kVariableHistogram;
  QChart* c = freshChart();
  QString title = chartTitle_;
  // Cases outside limits the user set are left out and counted here.
  if (counts_.leftOut > 0)
    title += QStringLiteral("<br>") +
             tr("%1 cases outside the limits").arg(QLocale().toString(counts_.leftOut));
  c->setTitle(title);
  auto* series = new QBarSeries;
  auto* set = new QBarSet(leftTitle_);
  for (double v : counts_.counts) *set << v;
  set->setColor(ChartPaletteColor(paletteIndex_, 0));
  set->setBorderColor(set->color().darker(118));
  series->append(set);
  series->setBarWidth(1.0);  // side by side without gaps
  series->setLabelsVisible(marks_);
  c->addSeries(series);
  auto* categories = new QBarCategoryAxis;
  const auto write =
      input_.writeValue
          ? input_.writeValue
          : std::function<QString(double)>([](double v) { return QLocale().toString(v, 'g', 10); });
  categories->append(uniqueLabels(HistogramLabels(classes_, write)));
  categories->setTitleText(bottomTitle_);
  categories->setGridLineVisible(false);
  auto* values = new QValueAxis;
  values->setRange(valueAxis_.minimum, valueAxis_.maximum);
  if (valueAxis_.increment > 0) {
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickInterval(valueAxis_.increment);
  }
  values->setLabelFormat(QStringLiteral("%.0f"));
  values->setTitleText(leftTitle_);
  values->setGridLineVisible(grid_);
  c->addAxis(categories, Qt::AlignBottom);
  c->addAxis(values, Qt::AlignLeft);
  series->attachAxis(categories);
  series->attachAxis(values);
  isHistogram->setChecked(true);
  checkButtons();
}

// A date variable gets a blank value-axis title.
void TChartFreqDlg::isBoxPlotClick() {
  chartTitle_ = tr("Box & Whiskers plot of ") + input_.variable;
  box_ = ComputeBoxStatistics(valueCounts());
  leftTitle_ = input_.isDate ? QStringLiteral(" ") : input_.variable;
  bottomTitle_.clear();
  drawBox();
}

// Draws one box with the mild and extreme outliers as scatter points in the same category. The
// value range is widened to take in every outlier, then padded 5% on each side: whiskers 10–30
// with no outliers give 9–31.
void TChartFreqDlg::drawBox() {
  kind_ = kVariableBoxPlot;
  QChart* c = freshChart();
  c->setTitle(chartTitle_);
  auto* series = new QBoxPlotSeries;
  auto* set = new QBoxSet(box_.lowerWhisker, box_.lowerQuartile, box_.median, box_.upperQuartile,
                          box_.upperWhisker);
  set->setBrush(QColor(Qt::yellow));
  series->append(set);
  series->setBoxWidth(0.5);
  c->addSeries(series);
  double lo = box_.lowerWhisker, hi = box_.upperWhisker;
  // Returns null and adds nothing for an empty list. Otherwise it widens lo and hi, which are
  // captured by reference.
  auto outliers = [&](const std::vector<ValueCount>& values,
                      QScatterSeries::MarkerShape shape) -> QScatterSeries* {
    if (values.empty()) return nullptr;
    auto* s = new QScatterSeries;
    s->setMarkerShape(shape);
    s->setMarkerSize(9);
    s->setColor(Qt::white);
    s->setBorderColor(Qt::black);
    for (const ValueCount& v : values) {
      s->append(0, v.value);
      lo = std::min(lo, v.value);
      hi = std::max(hi, v.value);
    }
    c->addSeries(s);
    return s;
  };
  QScatterSeries* mild = outliers(box_.mild, QScatterSeries::MarkerShapeCircle);
  QScatterSeries* extreme = outliers(box_.extreme, QScatterSeries::MarkerShapeStar);
  // When all values are equal, for example 5, the range becomes 4–6 before padding, giving
  // 3.9–6.1.
  if (hi <= lo) {
    lo -= 1;
    hi += 1;
  }
  const double pad = (hi - lo) * 0.05;
  auto* categories = new QBarCategoryAxis;
  categories->append(QStringLiteral(" "));
  categories->setLabelsVisible(false);
  categories->setGridLineVisible(false);
  auto* values = new QValueAxis;
  values->setRange(lo - pad, hi + pad);
  // Ticks are anchored at 0. The labels show no decimals when the increment is whole and one
  // decimal otherwise.
  const double increment = BoxAxisIncrement(lo - pad, hi + pad);
  if (increment > 0) {
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setTickInterval(increment);
  }
  values->setLabelFormat(increment == std::floor(increment) ? QStringLiteral("%.0f")
                                                            : QStringLiteral("%.1f"));
  values->setTitleText(leftTitle_);
  values->setGridLineVisible(grid_);
  // valueAxis_ now holds the box range, so bar clicks reset it from barAxis_.
  valueAxis_ = {lo - pad, hi + pad, increment, false};
  c->addAxis(categories, Qt::AlignBottom);
  c->addAxis(values, Qt::AlignLeft);
  series->attachAxis(categories);
  series->attachAxis(values);
  for (QScatterSeries* s : {mild, extreme})
    if (s) {
      s->attachAxis(categories);
      s->attachAxis(values);
    }
  isBoxPlot->setChecked(true);
  checkButtons();
}

// Stores the angle for every window, keeps the menu checks in step and redraws at once only for
// vertical bars. Other kinds pick the angle up the next time drawBars runs.
void TChartFreqDlg::ChangeAngle(int orientation) {
  labelOrientation() = orientation;
  for (QAction* a : PopupMenu3->actions()) a->setChecked(a->data().toInt() == orientation);
  if (kind_ == kVariableVerticalBars) drawBars(kind_);
}

// options_ points at the stack dialog only while it runs and is cleared before the dialog goes
// away. After it closes, its settings are taken whatever result it returned. They shape later
// drawings of this window and are saved on close.
void TChartFreqDlg::ChartOptionsBtnClick() {
  // A dialog of this window for this edit only.
  TChartOptions3 dialog(this);
  options_ = &dialog;
  const bool histogram = kind_ == kVariableHistogram;
  if (histogram) {
    dialog.Notebook->setTabVisible(1, true);
    dialog.MinY->setText(QString::number(classes_.lower, 'g', 10));
    dialog.MaxY->setText(QString::number(classes_.upper, 'g', 10));
    dialog.IncY->setText(QString::number(classes_.width, 'g', 10));
  }
  dialog.SetOutline(outline_, ColorOf(outlineColor_));
  SetChartTag(chart(), kind_);
  dialog.SetChartConfig(this, chart());
  const int result = showModal(dialog);
  options_ = nullptr;
  // What later drawings of this window keep.
  marks_ = dialog.ValuesAboveBars();
  grid_ = dialog.VertGrid->isChecked();
  gridStyle_ = dialog.GridStyleX->currentIndex();
  barWidth_ = dialog.BarWidth->value();
  barDepth_ = dialog.BarDepth->value();
  dark3D_ = dialog.Dark3D->isChecked();
  outline_ = dialog.isOutline->isChecked();
  outlineColor_ = ColorValue(dialog.OutlineColorValue());
  if (kind_ == kVariableVerticalBars || kind_ == kVariableHorizontalBars)
    barStyle_ = KitBarStyle(dialog.StyleList->currentIndex());
  if (histogram) {
    // Unparsable text reads as 0. Only limits that ValidClassLimits accepts, and that differ from
    // the current ones, trigger a recount with the typed classes.
    const HistogramClasses typed{dialog.MinY->text().toDouble(), dialog.MaxY->text().toDouble(),
                                 dialog.IncY->text().toDouble()};
    if (ValidClassLimits(typed.lower, typed.upper, typed.width) &&
        (typed.lower != classes_.lower || typed.upper != classes_.upper ||
         typed.width != classes_.width)) {
      classes_.lower = typed.lower;
      classes_.upper = typed.upper;
      classes_.width = typed.width;
      isHistogramClick(false);
    }
  }
  // The option dialogs' advanced result opens the chart editor on the chart as it is now.
  if (result == kAdvancedChartEditing) TChartEditor::Edit(tr("Edit descriptive chart"), BarChart);
}

// The report receives the plain title, without the histogram's left-out line.
void TChartFreqDlg::AppendChartBtnClick() {
  if (tableChartHooks().appendChart) tableChartHooks().appendChart(chartTitle_, BarChart);
}

// The first line is the window title and plot mode. Histogram rows pair class limits with counts,
// and all other kinds list the bar labels and values. Every row ends in a tab and CRLF, so labels
// A and B with 3 and 5 give "A\t3\t\r\nB\t5\t\r\n".
QString TChartFreqDlg::TextTable() const {
  QString text = windowTitle() + u'\t' + TheLeftAxis->currentText() + QStringLiteral("\r\n");
  if (kind_ == kVariableHistogram) {
    for (int i = 0; i < int(counts_.counts.size()); ++i)
      text += QLocale().toString(classes_.limit(i), 'g', 10) + u'\t' +
              QLocale().toString(counts_.counts[size_t(i)]) + QStringLiteral("\t\r\n");
    return text;
  }
  for (size_t i = 0; i < barValues_.size(); ++i)
    text += barLabels_.value(int(i)) + u'\t' + QLocale().toString(barValues_[i]) +
            QStringLiteral("\t\r\n");
  return text;
}

}  // namespace vx
