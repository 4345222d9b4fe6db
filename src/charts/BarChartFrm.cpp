#include "charts/BarChartFrm.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <exception>

#include "charts/ChartEditorFrm.h"
#include "charts/ChartOpt3Frm.h"
#include "charts/PaletteFrm.h"
#include "charts/TagOptionsFrm.h"
#include "charts/twWordCloudFrm.h"
#include "data/ReportStore.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Settings.h"

namespace vx {

// The chart as the palette dialog changes it.
class TBarChartDlg::Palette : public ChartPaletteTarget {
 public:
  explicit Palette(TBarChartDlg* window) : window_(window) {}
  int PaletteIndex() const override { return window_->paletteIndex_; }
  void SetPaletteIndex(int index) override { window_->paletteIndex_ = index; }
  bool ColorEachPoint() const override { return window_->colorEach_; }
  void SetColorEachPoint(bool on) override { window_->colorEach_ = on; }
  void Repaint() override { window_->drawChart(); }

 private:
  TBarChartDlg* window_;
};

BarChartHooks& barChartHooks() {
  static BarChartHooks hooks;
  return hooks;
}

namespace {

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

TBarChartDlg::TBarChartDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BarChartDlg"));
  setWindowTitle(tr("Chart"));
  setMinimumSize(730, 450);
  palette_ = std::make_unique<Palette>(this);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(tr("Plot:"), this));
  isWordCloud2 = button(this, "isWordCloud2", tr("Word Cloud"), true);
  isVbar = button(this, "isVbar", tr("Vertical Barchart"), true);
  isHBar = button(this, "isHBar", tr("Horizontal Barchart"), true);
  isPie = button(this, "isPie", tr("Pie Chart"), true);
  isDonut = button(this, "isDonut", tr("Donut Chart"), true);
  isWordCloud2->setChecked(true);
  const std::pair<QToolButton*, int> kinds[] = {{isWordCloud2, kWordCloudChart},
                                                {isVbar, kVerticalBars},
                                                {isHBar, kHorizontalBars},
                                                {isPie, kPieChart},
                                                {isDonut, kDonutChart}};
  for (const auto& [b, kind] : kinds) {
    bar->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, k = kind] { SetKind(k); });
  }
  TheLeftAxis = list(this, "TheLeftAxis", WordStatisticNames(false));
  TheLeftAxis2 = list(this, "TheLeftAxis2", CloudStatisticNames());
  TheLeftAxis3 = list(this, "TheLeftAxis3", PhraseStatisticNames());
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
  for (QToolButton* b : {SpeedButton1, PaletteBtn, CopyChart, Keep1, HelpBtn, SaveChart})
    bar->addWidget(b);
  layout->addLayout(bar);

  auto* pages = new QStackedWidget(this);
  pages->setObjectName(QStringLiteral("Panel2"));
  twWordCloud1 = new TtwWordCloudView(pages);
  twWordCloud1->setObjectName(QStringLiteral("twWordCloud1"));
  TtwWordCloud& cloud = twWordCloud1->cloud();
  cloud.CloudShape = csEllipse;
  cloud.SetCoverage(99);
  cloud.AutoResizeCoverage = true;
  cloud.ContinueFromLastWord = false;
  cloud.Palette = cpSeawash;
  cloud.UsePalette = true;
  auto* view = new QChartView(new QChart, pages);
  view->setObjectName(QStringLiteral("BarChart"));
  view->setRenderHint(QPainter::Antialiasing);
  view->chart()->legend()->hide();
  BarChart = view;
  pages->addWidget(twWordCloud1);
  pages->addWidget(view);
  layout->addWidget(pages, 1);

  auto redraw = [this] { ShowChartFromWithin(); };
  connect(TheLeftAxis, &QComboBox::activated, this, redraw);
  connect(TheLeftAxis2, &QComboBox::activated, this, redraw);
  connect(TheLeftAxis3, &QComboBox::activated, this, redraw);
  connect(isOthers, &QCheckBox::toggled, this, redraw);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  options_ = new TChartOptions3(this);
  connect(PaletteBtn, &QToolButton::clicked, this, [this] {
    TColorPaletteDlg* dialog = ColorPaletteDlg();
    if (!dialog) return;
    dialog->SetPalette(palette_.get(), 1, data_.kind == kPieChart || data_.kind == kDonutChart);
    // The cloud follows the chart's palette.
    TtwWordCloud& cloud = twWordCloud1->cloud();
    cloud.Palette = paletteIndex_ > 0 ? static_cast<TtwColorPalette>(paletteIndex_ - 1) : cpCustom;
    if (data_.kind == kWordCloudChart) twWordCloud1->Repaint();
  });
  connect(CopyChart, &QToolButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setImage(Picture()); });
  connect(Keep1, &QToolButton::clicked, this, [this] { Keep1Click(); });
  connect(SaveChart, &QToolButton::clicked, this, [this] {
    const BarChartHooks& h = barChartHooks();
    QWidget* shown = data_.kind == kWordCloudChart ? static_cast<QWidget*>(twWordCloud1) : BarChart;
    if (h.saveChart)
      h.saveChart(shown);
    else if (h.saveBitmap)
      h.saveBitmap(Picture());
  });
  connect(HelpBtn, &QToolButton::clicked, this, [this] {
    if (barChartHooks().printBitmap) barChartHooks().printBitmap(Picture());
  });
}

TBarChartDlg::~TBarChartDlg() = default;

void TBarChartDlg::GetDataAndChart(int source, const QStringList& allRows,
                                   const QStringList& chosenRows, int gridColumns) {
  source_ = source;
  allRows_ = allRows;
  chosenRows_ = chosenRows;
  gridColumns_ = gridColumns;
  const int item = TheLeftAxis->currentIndex();
  TheLeftAxis->clear();
  TheLeftAxis->addItems(WordStatisticNames(source == kSourceWords && gridColumns > 9));
  TheLeftAxis->setCurrentIndex(std::clamp(item, 0, TheLeftAxis->count() - 1));
  ShowChartFromWithin();
}

void TBarChartDlg::RestoreChartedRows(const Rows& rows) {
  GetDataAndChart(rows.source, rows.all, rows.chosen, rows.columns);
}

QComboBox* TBarChartDlg::statisticList() const {
  if (requestedKind_ == kPieChart || requestedKind_ == kDonutChart ||
      requestedKind_ == kWordCloudChart)
    return TheLeftAxis2;
  return source_ == kSourcePhrases ? TheLeftAxis3 : TheLeftAxis;
}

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

void TBarChartDlg::PressKind(int kind) {
  requestedKind_ = kind;
  const std::pair<QToolButton*, int> kinds[] = {{isWordCloud2, kWordCloudChart},
                                                {isVbar, kVerticalBars},
                                                {isHBar, kHorizontalBars},
                                                {isPie, kPieChart},
                                                {isDonut, kDonutChart}};
  for (const auto& [b, k] : kinds) b->setChecked(k == kind);
}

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
  show();
}

void TBarChartDlg::Detach() {
  if (!docked_) return;
  if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->removeWidget(this);
  hide();
  setParent(floatingParent_, Qt::Dialog);
  docked_ = false;
  setMinimumSize(730, 450);
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, PaletteBtn, CopyChart, Keep1,
                                                    HelpBtn, SaveChart, isOthers})
    w->show();
}

void TBarChartDlg::ShowChartFromWithin() {
  for (QComboBox* box : {TheLeftAxis, TheLeftAxis2, TheLeftAxis3}) box->setVisible(false);
  statisticList()->setVisible(true);
  const int field = StatisticField(source_, statisticItem());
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
  if (data_.kind == kWordCloudChart)
    buildCloud();
  else
    drawChart();
  auto* pages = static_cast<QStackedWidget*>(BarChart->parentWidget());
  pages->setCurrentWidget(data_.kind == kWordCloudChart ? static_cast<QWidget*>(twWordCloud1)
                                                        : BarChart);
}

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
    for (const BarChartPoint& p : data_.points) {
      QPieSlice* slice = series->append(p.label, p.value);
      slice->setBrush(ChartPaletteColor(paletteIndex_, i++));
      slice->setLabelVisible(true);
    }
    chart->addSeries(series);
    return;
  }
  QAbstractBarSeries* series = data_.kind == kHorizontalBars
                                   ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                   : new QBarSeries;
  auto* set = new QBarSet(data_.leftTitle);
  QStringList labels;
  for (const BarChartPoint& p : data_.points) {
    *set << p.value;
    labels << p.label;
  }
  set->setColor(ChartPaletteColor(paletteIndex_, 0));
  set->setBorderColor(QColor(0x80, 0x80, 0x80));
  series->append(set);
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis;
  categories->append(labels);
  categories->setTitleText(data_.bottomTitle);
  auto* values = new QValueAxis;
  const AxisScale scale = ValueAxisScale(data_.largest);
  values->setRange(0, std::max(scale.maximum, 0.1));
  values->setTickInterval(scale.increment);
  values->setTickType(QValueAxis::TicksDynamic);
  values->setLabelFormat(data_.percent ? QStringLiteral("%.1f%%") : QStringLiteral("%.1f"));
  values->setTitleText(data_.leftTitle);
  const bool horizontal = data_.kind == kHorizontalBars;
  chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
  chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
  series->attachAxis(categories);
  series->attachAxis(values);
  if (horizontal) categories->setReverse(true);
}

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
  if (data_.kind == kWordCloudChart) return twWordCloud1->cloud().Image();
  return BarChart->grab().toImage();
}

void TBarChartDlg::SpeedButton1Click() {
  if (data_.kind == kWordCloudChart) {
    if (TTagOptionsDlg* options = TagOptionsDlg()) options->Execute(twWordCloud1);
    return;
  }
  QChart* chart = static_cast<QChartView*>(BarChart)->chart();
  if (!optionsLoaded_) {
    // Once per run: the program's choices, then the project's.
    optionsLoaded_ = true;
    options_->LoadOptions(programFolders().ProgramIniFile);
    if (!OptionsFileName().isEmpty()) options_->LoadOptions(OptionsFileName());
  }
  SetChartTag(chart, data_.kind);
  options_->SetChartConfig(this, chart);
  options_->Notebook->setCurrentIndex(0);
  const int result = options_->exec();
  options_->SaveOptions(programFolders().ProgramIniFile);
  if (!OptionsFileName().isEmpty()) options_->SaveOptions(OptionsFileName());
  if (result == kAdvancedChartEditing)
    TChartEditor::Edit(tr("Edit descriptive chart"), static_cast<QChartView*>(BarChart));
}

void TBarChartDlg::Keep1Click() {
  try {
    if (data_.kind == kWordCloudChart) {
      struct Page : StreamablePage {
        const TtwWordCloud* cloud;
        void SaveToStream(QIODevice& stream) const override { cloud->SaveToStream(stream); }
      } page;
      page.cloud = &twWordCloud1->cloud();
      reportStores().AddWordCloudPage(tr("Word cloud"), QString(), page);
      return;
    }
    QString title;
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
