/*
 * Hosts the chart panel: two stacked chart areas, each charting the current items by one
 * independent variable under one of four statistics, above a slot where the frequency chart window
 * is docked. A redraw runs ShowBarChart, then counts (engine, phrase or host counts, date
 * grouping, ordering), then applyLook, which builds the Qt Charts series, then
 * RestoreChartSettings, which applies the look stored for the variable. Outside services come only
 * through chartPanelHooks; each hook may be empty, and its feature is then skipped or disabled.
 * TemporaryChartPanel gives the crosstab a second panel and sets the first one aside until it is
 * released. Attach sets the host number, which decides how counts are taken and which frequency
 * rows are fed, so it must come before SetChartItems.
 */
#include "charts/ChartPanelFrm.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>
#include <exception>

#include "charts/BarChartFrm.h"
#include "charts/ChartEditorFrm.h"
#include "charts/OpGraphFrm.h"
#include "charts/PaletteFrm.h"
#include "charts/Palettes.h"
#include "cooccurrence/ClusterCharts.h"
#include "data/DataModule.h"
#include "data/DateGrouping.h"
#include "data/Variables.h"
#include "engine/TW_Common_Interface.h"
#include "platform/IniFile.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Always index 0 of each variable list; choosing it hides that chart.
const QString kNone = QStringLiteral("<none>");
// Always the last entry of each variable list; choosing it opens the variable chooser instead of
// charting.
const QString kSelectVariables = QStringLiteral(" Select variables...");

// The engine's locations (unit "R") of every item and the run's value list of the
// variable; each case counts once per value, whatever the number of items.
std::vector<PanelValueCounts> EngineCounts(const QStringList& items, const QString& variable,
                                           const std::vector<int>* filter) {
  // An empty value list returns before the engine is asked for any item locations.
  const std::vector<ValueCases> values = RunValueCases(variable, filter);
  if (values.empty()) return {};
  std::vector<PanelValueCounts> out;
  for (const ItemValueFrequency& f : CountItemFrequenciesByValue(EngineItemHits(items), values))
    out.push_back({f.value, f.occurrences, f.cases, f.words, f.allCases});
  return out;
}

// The run's value list of the variable with the records of each value's cases.
std::vector<PanelValueRecords> RunValueRecords(const QString& variable) {
  // The value's case count becomes allCases, and its records are moved out of the run's list
  // rather than copied.
  std::vector<PanelValueRecords> values;
  for (ValueCases& v : RunValueCases(variable))
    values.push_back({v.value, v.words, v.cases, std::move(v.records)});
  return values;
}

// Progress of a drawing's loops at most every 200 ms; false once Stop was pressed.
class DrawingProgress {
 public:
  // Percent is done / count, or 0 when count is 0. Only the throttled calls show progress and let
  // events run, which is where a Stop press can arrive; the stop check itself runs on every call.
  bool operator()(int done, int count) {
    if (throttle_.Due()) {
      ShowProgress(QCoreApplication::translate("TChartPanel", "Retrieving frequency"), true,
                   count > 0 ? 100.0 * done / count : 0);
      interaction().processEvents();
    }
    return !StopRequested();
  }

 private:
  ProgressThrottle throttle_{200};
};

// One of the panel's charts as the palette dialog changes it.
class PanelPaletteTarget : public ChartPaletteTarget {
 public:
  // Lives only for one choosePalette call, on the stack. Repaint has nothing to do because both
  // setters already redraw through applyLook.
  PanelPaletteTarget(TChartPanel* panel, int chart) : panel_(panel), chart_(chart) {}
  int PaletteIndex() const override { return panel_->palette(chart_); }
  void SetPaletteIndex(int index) override { panel_->SetChartPalette(chart_, index); }
  bool ColorEachPoint() const override { return panel_->colorEach(chart_); }
  void SetColorEachPoint(bool on) override { panel_->SetColorEach(chart_, on); }
  void Repaint() override {}

 private:
  TChartPanel* panel_;
  int chart_;
};

// Chart 0 gives "Color Each 1" and chart 1 gives "Color Each 2".
QString ColorEachKey(int chart) { return QStringLiteral("Color Each %1").arg(chart + 1); }

// Gives 1 for a date field, 2 for date and time, and 0 for any other type or when the field type
// lookup throws.
int FieldDateKind(const QString& variable) {
  try {
    const int type = DM().GetFieldType(variable);
    return type == ftDate ? 1 : type == ftDateTime ? 2 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

// One instance for the whole run; every member is tested before it is called.
ChartPanelHooks& chartPanelHooks() {
  static ChartPanelHooks hooks;
  return hooks;
}

// The QPointer becomes null when the panel is deleted, so a later call with a parent builds a new
// one; a call without a parent never creates one.
TChartPanel* ChartPanel(QWidget* parent) {
  static QPointer<TChartPanel> panel;
  if (!panel && parent) panel = new TChartPanel(parent);
  return panel;
}

namespace {
// Backs TemporaryChartPanel::Current; cleared on Release and by the QPointer itself when the panel
// is deleted.
QPointer<TChartPanel>& TemporaryPanel() {
  static QPointer<TChartPanel> panel;
  return panel;
}
}  // namespace

// The first panel's parent and host number are kept so Release can dock it back. The frequency
// window's kind is kept because feeding it many rows can switch it to a word cloud. The new panel
// is built without a parent; Attach parents it to the crosstab panel.
TemporaryChartPanel::TemporaryChartPanel(QWidget* crosstabPanel, bool dockFirstBack)
    : dockFirstBack_(dockFirstBack) {
  TChartPanel* first = ChartPanel();
  backTo_ = first ? first->parentWidget() : nullptr;
  backHost_ = first ? first->PanelNo() : kPanelNoHost;
  // Two panels in one place would share its height: the first one steps aside.
  if (first && first->parentWidget() == crosstabPanel) first->hide();
  const ChartPanelHooks& h = chartPanelHooks();
  if (TBarChartDlg* window = h.frequencyChart ? h.frequencyChart() : nullptr)
    frequencyKind_ = window->Kind();
  panel_ = new TChartPanel;
  panel_->setObjectName(QStringLiteral("TemporaryChartPanel"));
  TemporaryPanel() = panel_;
  panel_->Attach(crosstabPanel, kPanelCrossHost);
}

TemporaryChartPanel::~TemporaryChartPanel() {
  // RestoreKind runs before Release so the window is still reachable through the hook; it sets
  // frequencyKind_ to -1, so a second call changes nothing.
  RestoreKind();
  Release();
}

void TemporaryChartPanel::RestoreKind() {
  const ChartPanelHooks& h = chartPanelHooks();
  TBarChartDlg* window = h.frequencyChart ? h.frequencyChart() : nullptr;
  if (window && frequencyKind_ >= 0) window->SetKind(frequencyKind_);
  frequencyKind_ = -1;
}

void TemporaryChartPanel::Release() {
  // Safe to call more than once: only the first call detaches, deletes and docks back.
  if (released_) return;
  released_ = true;
  TemporaryPanel() = nullptr;
  const ChartPanelHooks& h = chartPanelHooks();
  TBarChartDlg* window = h.frequencyChart ? h.frequencyChart() : nullptr;
  // The frequency chart window outlives the panel it was docked into.
  if (window && panel_ && window->parentWidget() == panel_->BottomPanel) window->Detach();
  // Deleting through a null QPointer is a no-op when the panel is already gone.
  delete panel_.data();
  TChartPanel* first = ChartPanel();
  // Attach makes the first panel visible again only if its old host is wider than 25 pixels.
  if (first && backTo_ && dockFirstBack_) first->Attach(backTo_, backHost_);
}

// Null when no temporary panel exists or after it was released.
TChartPanel* TemporaryChartPanel::Current() { return TemporaryPanel(); }

// The splitter holds three widgets in this order: top chart area, middle chart area, bottom panel.
// A date grouping of -1 means not asked yet, kept per host and per chart.
TChartPanel::TChartPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ChartPanel"));
  // A new panel means new items to relate: the windows' own places ask again.
  for (int host = kPanelMainHost; host <= kPanelCrossHost; ++host)
    dateGroupingByHost_[host] = {-1, -1};
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  AdvSplitter1 = new QSplitter(Qt::Vertical, this);
  AdvSplitter1->setObjectName(QStringLiteral("AdvSplitter1"));
  layout->addWidget(AdvSplitter1);
  buildArea(0);
  buildArea(1);
  BottomPanel = new QWidget(AdvSplitter1);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  auto* bottom = new QVBoxLayout(BottomPanel);
  bottom->setContentsMargins(0, 0, 0, 0);
  AdvSplitter1->addWidget(BottomPanel);
  AdvSplitter1->setChildrenCollapsible(false);

  Chartmenu = new QMenu(this);
  Chartmenu->setObjectName(QStringLiteral("Chartmenu"));
  QMenu* copy = Chartmenu->addMenu(tr("Copy to clipboard"));
  copy->setObjectName(QStringLiteral("Copytoclipboard1"));
  // Each menu action works on menuChart_, the chart whose menu or bar was used last.
  Asbitmap = copy->addAction(tr("As bitmap"), this, [this] {
    QApplication::clipboard()->setImage(areas[menuChart_].view->grab().toImage());
  });
  Asbitmap->setObjectName(QStringLiteral("Asbitmap1"));
  // Copies as SVG through CopyAsSvg.
  Asmetafile =
      copy->addAction(tr("As metafile"), this, [this] { CopyAsSvg(areas[menuChart_].view); });
  Asmetafile->setObjectName(QStringLiteral("Asmetafile1"));
  AsTexttable = copy->addAction(tr("As text table"), this, [this] {
    QApplication::clipboard()->setText(ChartTable(menuChart_));
  });
  AsTexttable->setObjectName(QStringLiteral("AsTexttable1"));
  SavetoDisk = Chartmenu->addAction(tr("Save to disk..."), this, [this] {
    if (chartPanelHooks().saveChart) chartPanelHooks().saveChart(areas[menuChart_].view);
  });
  SavetoDisk->setObjectName(QStringLiteral("SavetoDisk1"));
  // The report title is the statistic, " BY ", then the variable, for example "Word Frequency BY
  // Gender".
  SavetoReportdesk = Chartmenu->addAction(tr("Save to Reportdesk"), this, [this] {
    const Area& a = areas[menuChart_];
    if (chartPanelHooks().reportChart)
      chartPanelHooks().reportChart(
          a.TheStat->currentText() + QStringLiteral(" BY ") + a.IndepList->currentText(),
          chartItems_, a.view);
  });
  SavetoReportdesk->setObjectName(QStringLiteral("SavetoReportdesk1"));
  Chartmenu->addSeparator();
  // The chart index is copied first; after the dialog, SaveChartSettings stores the palette it
  // left under the chart's variable.
  Palette = Chartmenu->addAction(tr("Palette..."), this, [this] {
    const int k = menuChart_;
    if (!chartPanelHooks().choosePalette) return;
    PanelPaletteTarget target(this, k);
    chartPanelHooks().choosePalette(4 + k, &target);
    SaveChartSettings(k);
  });
  Palette->setObjectName(QStringLiteral("Palette1"));
  EditChart = Chartmenu->addAction(tr("Edit Chart..."), this, [this] {
    TChartEditor::Edit(tr("Edit descriptive chart"), areas[menuChart_].view);
  });
  EditChart->setObjectName(QStringLiteral("EditChart1"));
  Chartmenu->addSeparator();
  Search2 = Chartmenu->addAction(tr("Keyword Retrieval..."), this, [this] { Search2Click(); });
  Search2->setObjectName(QStringLiteral("Search2"));
  Search2->setEnabled(false);
  // Hooks can be set after construction, so entries are enabled each time the menu opens.
  connect(Chartmenu, &QMenu::aboutToShow, this, [this] {
    const ChartPanelHooks& h = chartPanelHooks();
    SavetoDisk->setEnabled(bool(h.saveChart));
    SavetoReportdesk->setEnabled(bool(h.reportChart));
    Palette->setEnabled(bool(h.choosePalette));
  });
  try {
    const TIniFile ini(programFolders().ProgramIniFile);
    // A missing key reads as true, so each bar gets its own colour by default.
    for (int k = 0; k < 2; ++k)
      colorEach_[k] = ini.ReadBool(QStringLiteral("PANEL"), ColorEachKey(k), true);
  } catch (const std::exception&) {
    // Without the settings file each bar keeps its own colour.
  }
  SetIndepLists();
}

// Kept in memory only; it is written to the options file by SaveChartSettings.
void TChartPanel::SetChartPalette(int k, int index) {
  palette_[k] = index;
  applyLook(k);
}

// Written to the program settings file at once, unlike the palette.
void TChartPanel::SetColorEach(int k, bool on) {
  colorEach_[k] = on;
  try {
    TIniFile ini(programFolders().ProgramIniFile);
    ini.WriteBool(QStringLiteral("PANEL"), ColorEachKey(k), on);
  } catch (const std::exception&) {
    // The choice then lasts for the run.
  }
  applyLook(k);
}

// Builds one chart area. The three kind buttons share an exclusive button group, and the
// horizontal one starts checked. The view stays hidden until a chart is drawn. Object names differ
// between chart 0 and the other chart.
void TChartPanel::buildArea(int k) {
  Area& a = areas[k];
  a.panel = new QWidget(AdvSplitter1);
  a.panel->setObjectName(k == 0 ? QStringLiteral("TopPanel") : QStringLiteral("MiddlePanel"));
  a.panel->setMinimumHeight(33);
  auto* layout = new QVBoxLayout(a.panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  a.toolbar = new QWidget(a.panel);
  a.toolbar->setObjectName(k == 0 ? QStringLiteral("TopChartToolbar")
                                  : QStringLiteral("MiddleChartToolbar"));
  a.toolbar->setFixedHeight(33);
  auto* bar = new QHBoxLayout(a.toolbar);
  bar->setContentsMargins(2, 2, 2, 2);
  const auto tool = [&](const char* name, const char* name2, const QString& text) {
    auto* b = new QToolButton(a.toolbar);
    b->setObjectName(QLatin1String(k == 0 ? name : name2));
    b->setText(text);
    b->setToolTip(text);
    b->setCheckable(true);
    bar->addWidget(b);
    return b;
  };
  a.isVbar = tool("isVbar", "isVBar2", tr("Vertical barchart"));
  a.isHBar = tool("isHBar", "isHBar2", tr("Horizontal barchart"));
  a.isLineChart = tool("isLineChart", "isLineChart2", tr("Line chart"));
  auto* group = new QButtonGroup(a.toolbar);
  for (QToolButton* b : {a.isVbar, a.isHBar, a.isLineChart}) group->addButton(b);
  a.isHBar->setChecked(true);
  a.TheStat = new QComboBox(a.toolbar);
  a.TheStat->setObjectName(k == 0 ? QStringLiteral("TheStat") : QStringLiteral("TheStat2"));
  a.TheStat->addItems(ChartPanelStatistics());
  a.TheStat->setCurrentIndex(kDefaultPanelStatistic);
  bar->addWidget(a.TheStat);
  a.BY = new QLabel(tr("BY"), a.toolbar);
  a.BY->setObjectName(k == 0 ? QStringLiteral("BY") : QStringLiteral("Label1"));
  bar->addWidget(a.BY);
  a.IndepList = new QComboBox(a.toolbar);
  a.IndepList->setObjectName(k == 0 ? QStringLiteral("IndepList") : QStringLiteral("IndepList2"));
  bar->addWidget(a.IndepList, 1);
  a.ChartM = new QToolButton(a.toolbar);
  a.ChartM->setObjectName(k == 0 ? QStringLiteral("ChartM1") : QStringLiteral("ChartM2"));
  a.ChartM->setText(QStringLiteral("\u2630"));
  a.ChartM->setToolTip(tr("Chart menu"));
  bar->addWidget(a.ChartM);
  layout->addWidget(a.toolbar);

  a.chart = new QChart;
  a.chart->legend()->hide();
  // In ObjectBoundingMode, 0 to 1 spans the chart's own rectangle, so the white to light grey fade
  // fits any size.
  QLinearGradient background(0, 0, 0, 1);
  background.setCoordinateMode(QGradient::ObjectBoundingMode);
  background.setColorAt(0, Qt::white);
  background.setColorAt(1, QColor(0xF0, 0xF0, 0xF0));
  a.chart->setBackgroundBrush(background);
  a.view = new QChartView(a.chart, a.panel);
  a.view->setObjectName(k == 0 ? QStringLiteral("Chart1") : QStringLiteral("Chart2"));
  a.view->setVisible(false);
  a.view->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter only watches Resize, to refit the labels.
  a.view->installEventFilter(this);
  layout->addWidget(a.view, 1);
  AdvSplitter1->addWidget(a.panel);

  connect(a.ChartM, &QToolButton::clicked, this, [this, k] {
    popupMenu(k, areas[k].ChartM->mapToGlobal(QPoint(0, areas[k].ChartM->height())));
  });
  connect(a.view, &QWidget::customContextMenuRequested, this,
          [this, k](const QPoint& at) { popupMenu(k, areas[k].view->mapToGlobal(at)); });
  // currentIndexChanged also fires on changes made in code, which is why the list rebuilds and the
  // restore block signals.
  connect(a.IndepList, &QComboBox::currentIndexChanged, this, [this, k] { IndepListChange(k); });
  connect(a.TheStat, &QComboBox::currentIndexChanged, this, [this, k] { TheStatChange(k); });
  connect(a.isVbar, &QToolButton::clicked, this, [this, k] { KindClick(k, u'V'); });
  connect(a.isHBar, &QToolButton::clicked, this, [this, k] { KindClick(k, u'H'); });
  connect(a.isLineChart, &QToolButton::clicked, this, [this, k] { KindClick(k, u'L'); });
}

void TChartPanel::popupMenu(int chart, const QPoint& at) {
  menuChart_ = chart;
  Chartmenu->popup(at);
}

void TChartPanel::Attach(QWidget* host, int hostNo, bool feedFrequencyChart) {
  // Both views are hidden until the next drawing, and a statistic left unset falls back to the
  // default.
  for (Area& a : areas) {
    if (a.TheStat->currentIndex() < 0) a.TheStat->setCurrentIndex(kDefaultPanelStatistic);
    a.view->setVisible(false);
  }
  if (host && parentWidget() != host) {
    // Reparenting only when the host changes avoids adding the panel to the same layout twice. A
    // host without a layout gets a margin-free vertical one.
    setParent(host);
    if (!host->layout()) {
      auto* fill = new QVBoxLayout(host);
      fill->setContentsMargins(0, 0, 0, 0);
    }
    // A host with its own rows above (the crosstab's filter) leaves the panel the rest.
    if (auto* box = qobject_cast<QBoxLayout*>(host->layout()))
      box->addWidget(this, 10);
    else
      host->layout()->addWidget(this);
  }
  host_ = hostNo;
  // A crosstab filter never carries over to another host.
  if (hostNo != kPanelCrossHost) ClearCrosstabFilter();
  setVisible(host && host->width() > 25);
  if (firstDocking_) {
    firstDocking_ = false;
    // The first docking splits the height into thirds, each chart at least 33 pixels: height 300
    // gives 100, 100, 100; height 60 gives 33, 33, 0.
    const int third = std::max(33, height() / 3);
    AdvSplitter1->setSizes({third, third, std::max(0, height() - 2 * third)});
  }
  // The frequency chart window below shows the host's top items.
  dockFrequencyChart();
  const ChartPanelHooks& h = chartPanelHooks();
  TBarChartDlg* window = h.frequencyChart ? h.frequencyChart() : nullptr;
  // Without feeding, the window stays visible only if it already charts chosen rows. With feeding,
  // the phrase host reads phrase rows and all other hosts read word rows, but only the main and
  // phrase hosts refill the window.
  if (window && !feedFrequencyChart) {
    window->setVisible(!window->ChartedRows().chosen.isEmpty() && hostNo != kPanelNoHost);
  } else if (window) {
    const int source = hostNo == kPanelPhraseHost ? kSourcePhrases : kSourceWords;
    const bool empty = !h.frequencyRows || h.frequencyRows(source).rows.isEmpty();
    window->setVisible(!empty && hostNo != kPanelNoHost);
    if (!empty && hostNo == kPanelMainHost) ShowWordFrequencies();
    if (!empty && hostNo == kPanelPhraseHost) ShowPhrasesFrequencies();
  }
  // Can redraw a chart whose chosen variable changed with the new list.
  SetIndepLists();
}

void TChartPanel::dockFrequencyChart() {
  const ChartPanelHooks& h = chartPanelHooks();
  TBarChartDlg* window = h.frequencyChart ? h.frequencyChart() : nullptr;
  // Attaches only when the window is undocked or docked elsewhere, so repeated calls are no-ops.
  if (window && (!window->Docked() || window->parentWidget() != BottomPanel))
    window->Attach(BottomPanel);
}

void TChartPanel::feedFrequencyChart(int source, const FrequencyChartRows& rows) {
  const ChartPanelHooks& h = chartPanelHooks();
  TBarChartDlg* window = h.frequencyChart ? h.frequencyChart() : nullptr;
  if (!window) return;
  dockFrequencyChart();
  // All rows are passed, and the first r are the charted ones: 40 rows chart all 40 as a cloud,
  // 120 rows chart the first 50, and 10 rows leave the kind unchanged.
  const int r = std::min<int>(50, int(rows.rows.size()));
  // Many items read better as a cloud.
  if (r > 15) window->PressKind(kWordCloudChart);
  try {
    window->GetDataAndChart(source, rows.rows, rows.rows.mid(0, r), rows.columns);
  } catch (const std::exception&) {
    // The charts above do not depend on it.
  }
  // Hidden when there are no rows.
  window->setVisible(r > 0);
}

void TChartPanel::ShowWordFrequencies() {
  const ChartPanelHooks& h = chartPanelHooks();
  if (h.frequencyRows) feedFrequencyChart(kSourceWords, h.frequencyRows(kSourceWords));
}

void TChartPanel::ShowPhrasesFrequencies() {
  const ChartPanelHooks& h = chartPanelHooks();
  if (!h.frequencyRows) return;
  const FrequencyChartRows rows = h.frequencyRows(kSourcePhrases);
  if (rows.rows.isEmpty()) return;
  // The phrase window asks again right after it docks the panel.
  const qint64 now = ProgressThrottle::Clock()();
  // A feed within 300 ms of the last one is skipped: fed at 1000, a call at 1200 is dropped and
  // one at 1350 feeds. A clock reading earlier than the stamp never skips, and a negative stamp
  // means never fed. Empty rows return before the stamp is taken.
  if (lastPhraseFeed_ >= 0 && now - lastPhraseFeed_ < 300 && now >= lastPhraseFeed_) return;
  lastPhraseFeed_ = now;
  feedFrequencyChart(kSourcePhrases, rows);
}

void TChartPanel::ShowCrossWordFrequencies() {
  const ChartPanelHooks& h = chartPanelHooks();
  TBarChartDlg* window = h.frequencyChart ? h.frequencyChart() : nullptr;
  if (!window || !h.crossItemFrequencies) return;
  try {
    // With an active filter, only the filter's records are counted. The result is at most 50
    // rounded pairs, largest first.
    const auto pairs =
        TopItemFrequencies(h.crossItemFrequencies(filterActive_ ? &filterRecords_ : nullptr));
    QStringList rows;
    // Each row is "label<TAB>value", passed as both the rows and the charted rows with 2 columns.
    for (const auto& [label, value] : pairs) rows << label + u'\t' + QString::number(value);
    // The pairs are frequencies, whatever statistic the window showed last.
    window->TheLeftAxis->setCurrentIndex(0);
    window->TheLeftAxis2->setCurrentIndex(0);
    dockFrequencyChart();
    window->GetDataAndChart(kSourceWords, rows, rows, 2);
    window->setVisible(!rows.isEmpty());
  } catch (const std::exception& e) {
    if (h.reportFailure)
      h.reportFailure(
          tr("The item frequencies could not be charted: %1").arg(QString::fromUtf8(e.what())));
  }
}

void TChartPanel::SetIndepLists() {
  const QStringList& variables = programState().ChosenIndependentVariables;
  for (int k = 0; k < 2; ++k) {
    QComboBox* list = areas[k].IndepList;
    const QString remembered = list->currentText();
    {
      const QSignalBlocker block(list);
      list->clear();
      list->addItem(kNone);
      list->addItems(variables);
      list->addItem(kSelectVariables);
      const int at = list->findText(remembered);
      const int fallback = k == 0 ? 1 : 2;
      if (list->count() < 3 + k)
        list->setCurrentIndex(0);
      else if (at > 0 && at < list->count() - 1)
        list->setCurrentIndex(at);
      else
        list->setCurrentIndex(fallback);
    }
    // Called directly after the blocker's scope ends, and only when the shown text changed, so
    // unchanged charts are not redrawn.
    if (list->currentText() != remembered) IndepListChange(k);
  }
}

void TChartPanel::ReloadIndepLists() {
  for (Area& a : areas) {
    const QString remembered = a.IndepList->currentText();
    const QSignalBlocker block(a.IndepList);
    a.IndepList->clear();
    a.IndepList->addItem(kNone);
    a.IndepList->addItems(programState().ChosenIndependentVariables);
    a.IndepList->addItem(kSelectVariables);
    const int at = a.IndepList->findText(remembered);
    // The chooser entry would otherwise be found at the last index and kept.
    a.IndepList->setCurrentIndex(at > 0 && remembered != kSelectVariables ? at : 0);
  }
}

// Both charts are recounted and redrawn, whatever their previous points.
void TChartPanel::SetChartItems(const QString& items) {
  chartItems_ = items;
  ShowBarChart(0);
  ShowBarChart(1);
}

// Nothing is redrawn here. The records are sorted so later counts can compare them as sorted
// arrays.
void TChartPanel::SetCrosstabFilter(const QString& variable, const std::vector<int>& records,
                                    const QStringList& values) {
  filterVariable_ = variable;
  filterRecords_ = records;
  filterValues_ = values;
  SortInts(filterRecords_);
  filterActive_ = true;
}

void TChartPanel::ClearCrosstabFilter() {
  filterVariable_.clear();
  filterRecords_.clear();
  filterValues_.clear();
  filterActive_ = false;
}

// Drops the points, labels and highlights; the next redraw rebuilds them.
void TChartPanel::ClearCache() {
  for (int k = 0; k < 2; ++k) {
    points_[k].clear();
    fullLabels_[k].clear();
    highlighted_[k] = -1;
  }
  longLabels_.clear();
}

// Returns the ordered counts for chart k; isDate says whether the keys are period keys. The phrase
// host without a phraseRecords hook returns no values. The valueRecords hook, when set, replaces
// the run's value records. Other hosts use countByValue or the engine, limited by the crosstab
// filter if active.
std::vector<PanelValueCounts> TChartPanel::counts(int k, const QString& variable, bool& isDate) {
  const ChartPanelHooks& h = chartPanelHooks();
  const QStringList items = ChartPanelItems(chartItems_);
  const std::vector<int>* filter = filterActive_ ? &filterRecords_ : nullptr;
  std::vector<PanelValueCounts> values;
  if (host_ == kPanelPhraseHost) {
    // Phrases are no engine items: their records come from the phrase window.
    if (h.phraseRecords) {
      DrawingProgress progress;
      values =
          CountPhrasesByValue(h.phraseRecords(items),
                              h.valueRecords ? h.valueRecords(variable) : RunValueRecords(variable),
                              [&progress](int done, int count) { return progress(done, count); });
    }
  } else {
    values = h.countByValue ? h.countByValue(items, variable, filter)
                            : EngineCounts(items, variable, filter);
  }
  const int dateKind = h.dateKind ? h.dateKind(variable) : FieldDateKind(variable);
  isDate = dateKind != 0;
  if (isDate) {
    // A reference, so the choice is kept for this host and chart.
    int& grouping = dateGroupingByHost_[host_][k];
    // A panel out of sight asks nothing; it asks when drawn where the user sees it.
    if (grouping < 0 && h.chooseDateGrouping && isVisible()) {
      grouping = h.chooseDateGrouping();
      // The other windows' charts of the same place take the choice when still asking.
      if (grouping >= 0)
        for (int host = 1; host <= 5; ++host)
          if (dateGroupingByHost_[host][k] < 0) dateGroupingByHost_[host][k] = grouping;
    }
    // Not asked, or no grouping chosen: the values are charted as plain values.
    if (grouping < 0) {
      isDate = false;
    } else {
      ::vx::dateGrouping().dateTimeVariable = dateKind == 2;
      values = MergeValueCounts(values, &PanelValueCounts::key, [grouping](const QString& v) {
        // The key starts as the value text; values that give the same key are merged into one
        // count.
        QString key = v;
        DateToPeriodKey(v, grouping, key);
        return key;
      });
    }
  }
  // Day and week keys are dates, date-and-time keys too: they sort in time.
  const int grouping = dateGroupingByHost_[host_][k];
  // Day, week and date-time keys sort by their date, with unreadable keys last. Every other case
  // sorts by the key read as a number, with non-numbers last.
  if (isDate && (grouping == kDays || grouping == kWeeks || grouping == kDateTime))
    OrderPanelValues(values, ParseDateTimeText);
  else
    OrderPanelValues(values);
  return values;
}

// Redraws chart k from fresh counts. Without a host nothing changes, not even the drawing flag.
// While drawing_ is set, SaveChartSettings does nothing, so the restore at the end does not write
// back.
void TChartPanel::ShowBarChart(int k) {
  Area& a = areas[k];
  if (host_ == kPanelNoHost) return;
  drawing_ = true;
  points_[k].clear();
  fullLabels_[k].clear();
  a.view->setVisible(!chartItems_.isEmpty());
  const QString variable = a.IndepList->currentText();
  // Highlights are reset on every exit because the old point indices no longer apply.
  const auto done = [&] {
    highlighted_ = {-1, -1};
    drawing_ = false;
  };
  if (a.IndepList->currentIndex() < 0 || variable == kSelectVariables) return done();
  if (a.IndepList->currentIndex() == 0) {
    a.view->setVisible(false);
    return done();
  }
  if (chartItems_.isEmpty()) return done();
  QList<int> sizes = AdvSplitter1->sizes();
  // A collapsed area grows to max(40, height / 3): at height 600 it gets 200 pixels.
  if (sizes.value(k) < 40 && height() > 0) {
    sizes[k] = std::max(40, height() / 3);
    AdvSplitter1->setSizes(sizes);
  }
  // The stop flag is cleared before counting and again after it.
  stopFlag() = false;
  try {
    bool isDate = false;
    const std::vector<PanelValueCounts> values = counts(k, variable, isDate);
    stopFlag() = false;
    const int grouping = dateGroupingByHost_[host_][k];
    const int statistic = a.TheStat->currentIndex();
    // On the phrase host the factor is the number of phrases; with 3 phrases each percent
    // denominator is three times larger.
    const int factor = host_ == kPanelPhraseHost ? int(ChartPanelItems(chartItems_).size()) : 1;
    DrawingProgress progress;
    for (const PanelValueCounts& v : values) {
      // Stop keeps the points drawn so far.
      if (!progress(int(points_[k].size()), int(values.size()))) break;
      QString full = v.key;
      if (isDate)
        PeriodKeyToLabel(v.key, grouping, full);
      else
        full = GetValueLabelByName(variable, v.key, false);
      // An empty period label or value label falls back to the key.
      if (full.isEmpty()) full = v.key;
      points_[k].emplace_back(ShortChartLabel(full, &longLabels_),
                              ChartPanelValue(v, statistic, factor));
      fullLabels_[k] << full;
    }
    applyLook(k);
  } catch (const std::exception& e) {
    // The chart keeps what was drawn; the failure is told once.
    if (chartPanelHooks().reportFailure)
      chartPanelHooks().reportFailure(
          tr("The chart could not be drawn: %1").arg(QString::fromUtf8(e.what())));
  }
  // Runs after a failure too, and it redraws, so the points made so far are shown with the stored
  // look.
  RestoreChartSettings(k);
  stopFlag() = false;
  ShowProgress(QString(), false, 0);
  done();
}

// Rebuilds every series and axis of chart k from points_, so it can be called after any change of
// kind, palette or colouring without recounting.
void TChartPanel::applyLook(int k) {
  Area& a = areas[k];
  a.chart->removeAllSeries();
  // The chart hands a removed axis back to us.
  for (QAbstractAxis* axis : a.chart->axes()) {
    a.chart->removeAxis(axis);
    // removeAxis hands the axis back, so it is deleted here or it would leak.
    delete axis;
  }
  // Bars are drawn by place; horizontal ones put the first value on top.
  const int n = int(points_[k].size());
  QStringList labels;
  // Labels are laid out by place, with barPlace mapping each place to its point.
  for (int place = 0; place < n; ++place) labels << points_[k][size_t(barPlace(k, place))].first;
  auto* categories = new QBarCategoryAxis;
  categories->append(labels);
  QFont small = categories->labelsFont();
  small.setPointSize(8);
  categories->setLabelsFont(small);
  auto* axis = new QValueAxis;
  axis->setLabelsFont(small);
  axis->setMin(0);
  const QColor colour = ChartPaletteColor(palette_[k], 0);
  const QChar kind = this->kind(k);
  if (kind == u'L') {
    auto* line = new QLineSeries;
    line->setPen(QPen(colour, 2));
    line->setPointsVisible(true);
    double top = 0;
    for (int i = 0; i < int(points_[k].size()); ++i) {
      // The line's x is the point index, and only the value axis is attached to it.
      line->append(i, points_[k][i].second);
      top = std::max(top, points_[k][i].second);
    }
    connect(line, &QLineSeries::clicked, this, [this, k](const QPointF& point) {
      ChartClickSeries(k, qRound(point.x()), false, QCursor::pos());
    });
    a.chart->addSeries(line);
    a.chart->addAxis(categories, Qt::AlignBottom);
    a.chart->addAxis(axis, Qt::AlignLeft);
    line->attachAxis(axis);
    // The top is 10% above the largest value (a largest value of 40 gives 44), or 1 when all
    // values are 0 so the axis keeps a range.
    axis->setMax(top > 0 ? top * 1.1 : 1);
    // More than 14 points get upright labels.
    categories->setLabelsAngle(points_[k].size() > 14 ? 90 : 45);
  } else {
    const bool horizontal = kind == u'H';
    const bool each = colorEach_[k];
    QAbstractBarSeries* series = nullptr;
    if (each)
      series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                          : static_cast<QAbstractBarSeries*>(new QStackedBarSeries);
    else
      series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                          : static_cast<QAbstractBarSeries*>(new QBarSeries);
    // Own colours: one stacked set per point, holding that point's value alone.
    for (int s = 0; s < (each ? n : 1); ++s) {
      auto* set = new QBarSet(each ? points_[k][s].first : a.TheStat->currentText());
      const QColor c = each ? ChartPaletteColor(palette_[k], s) : colour;
      set->setColor(c);
      set->setBorderColor(c);
      set->setSelectedColor(Qt::black);
      for (int place = 0; place < n; ++place) {
        const int i = barPlace(k, place);
        *set << (!each || i == s ? points_[k][i].second : 0.0);
      }
      series->append(set);
      connect(set, &QBarSet::clicked, this, [this, k](int place) {
        // The clicked place is turned back into the point index.
        ChartClickSeries(k, barPlace(k, place), false, QCursor::pos());
      });
    }
    a.chart->addSeries(series);
    if (!horizontal) categories->setLabelsAngle(points_[k].size() > 14 ? 90 : 45);
    a.chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    a.chart->addAxis(axis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(axis);
  }
  FitCategoryLabels(a.view, kind == u'H');
}

// Horizontal charts reverse the order so the first value is drawn on top: with 5 points, index 0
// is place 4. The mapping is its own inverse, so it serves both ways.
int TChartPanel::barPlace(int k, int i) const {
  return kind(k) == u'H' ? int(points_[k].size()) - 1 - i : i;
}

// Queued so the labels are fitted after the resize has laid out the plot area. The event is never
// consumed.
bool TChartPanel::eventFilter(QObject* watched, QEvent* event) {
  // A resized chart fits its labels once it has its new plot area.
  if (event->type() == QEvent::Resize)
    for (int k = 0; k < 2; ++k)
      if (watched == areas[k].view)
        QMetaObject::invokeMethod(
            this, [this, k] { FitCategoryLabels(areas[k].view, kind(k) == u'H'); },
            Qt::QueuedConnection);
  return QWidget::eventFilter(watched, event);
}

// No checked button counts as horizontal.
QChar TChartPanel::kind(int k) const {
  const Area& a = areas[k];
  return a.isLineChart->isChecked() ? u'L' : a.isVbar->isChecked() ? u'V' : u'H';
}

// Redraws from the existing points without recounting, then stores the new kind.
void TChartPanel::KindClick(int k, QChar kind) {
  Area& a = areas[k];
  (kind == u'L' ? a.isLineChart : kind == u'V' ? a.isVbar : a.isHBar)->setChecked(true);
  applyLook(k);
  SaveChartSettings(k);
}

void TChartPanel::IndepListChange(int k) {
  Area& a = areas[k];
  const ChartPanelHooks& h = chartPanelHooks();
  const QString variable = a.IndepList->currentText();
  if (host_ > 0 && (h.dateKind ? h.dateKind(variable) : FieldDateKind(variable)) != 0)
    dateGroupingByHost_[host_][k] = -1;
  if (a.IndepList->currentIndex() < 0) return;
  if (variable != kSelectVariables) {
    ShowBarChart(k);
    return;
  }
  const bool chosen = h.chooseIndependentVariables && h.chooseIndependentVariables();
  ReloadIndepLists();
  const QSignalBlocker block(a.IndepList);
  const int n = a.IndepList->count();
  if (chosen || k == 1)
    a.IndepList->setCurrentIndex(k == 0 ? (n > 2 ? 1 : 0) : (n < 4 ? 0 : 2));
  else
    a.IndepList->setCurrentIndex(0);
  ShowBarChart(k);
}

void TChartPanel::TheStatChange(int k) {
  Area& a = areas[k];
  if (a.IndepList->currentIndex() < 0) return;
  // The chooser entry is handled as a variable change.
  if (a.IndepList->currentText() == kSelectVariables) return IndepListChange(k);
  // Kept before the drawing, which applies the stored statistic: the new choice wins.
  SaveChartSettings(k);
  ShowBarChart(k);
}

void TChartPanel::SaveChartSettings(int k) {
  if (drawing_ || OptionsFileName().isEmpty()) return;
  const Area& a = areas[k];
  const QString variable = a.IndepList->currentText();
  if (a.IndepList->currentIndex() <= 0 || variable == kSelectVariables) return;
  try {
    TIniFile ini(OptionsFileName());
    ini.WriteString(QString::fromLatin1(kChartingSection), variable,
                    FormatChartingSetting(kind(k), a.TheStat->currentIndex(), palette_[k]));
  } catch (const std::exception&) {
    // An unwritable options file loses the look only.
  }
}

// Applies the look stored for the chart's variable after a drawing. Nothing stored means a null
// kind and no change. The kind buttons are set directly, without KindClick, so nothing is saved
// again.
void TChartPanel::RestoreChartSettings(int k) {
  Area& a = areas[k];
  const QString variable = a.IndepList->currentText();
  if (OptionsFileName().isEmpty() || a.IndepList->currentIndex() <= 0 ||
      variable == kSelectVariables)
    return;
  ChartingSetting s;
  try {
    const TIniFile ini(OptionsFileName());
    s = ParseChartingSetting(ini.ReadString(QString::fromLatin1(kChartingSection), variable, {}));
  } catch (const std::exception&) {
    return;
  }
  if (s.kind.isNull()) return;
  (s.kind == u'L' ? a.isLineChart : s.kind == u'V' ? a.isVbar : a.isHBar)->setChecked(true);
  bool redraw = false;
  // The palette and statistic are applied only when the stored numbers were read.
  if (s.numbersRead) {
    palette_[k] = s.palette;
    // The stored statistic is the chart's own choice: it is applied, not only read.
    if (a.TheStat->currentIndex() != s.statistic) {
      // Blocked so the change does not trigger TheStatChange and a second drawing.
      const QSignalBlocker block(a.TheStat);
      a.TheStat->setCurrentIndex(s.statistic);
      redraw = true;
    }
  }
  if (redraw) {
    // The points follow the restored statistic; the counts are taken again.
    bool isDate = false;
    const QString v = variable;
    const std::vector<PanelValueCounts> values = counts(k, v, isDate);
    const int factor = host_ == kPanelPhraseHost ? int(ChartPanelItems(chartItems_).size()) : 1;
    // Only the values change; labels stay, and a count past the points already made is ignored.
    for (std::size_t i = 0; i < values.size() && i < points_[k].size(); ++i)
      points_[k][i].second = ChartPanelValue(values[i], s.statistic, factor);
  }
  applyLook(k);
}

// An index outside the points counts as a click on the background. A second click on the same
// point of the same chart opens the menu.
void TChartPanel::ChartClickSeries(int k, int index, bool rightClick, const QPoint& at) {
  if (index < 0 || index >= int(points_[k].size())) return ChartClickBackground(k);
  const bool again = highlighted_[k] == index && clickedChart_ == k;
  clickedLabel_ = points_[k][index].first;
  clickedChart_ = k;
  menuChart_ = k;
  Search2->setText(tr("Keyword retrieval for ") + clickedLabel_ + QStringLiteral("..."));
  const ChartPanelHooks& h = chartPanelHooks();
  // The phrase host always allows retrieval; other hosts ask the retrievalAllowed hook, and an
  // absent hook allows it. The matching retrieval hook must also be set.
  const bool allowed = host_ == kPanelPhraseHost || !h.retrievalAllowed || h.retrievalAllowed();
  const bool service = host_ == kPanelPhraseHost ? bool(h.retrievePhrases) : bool(h.retrieve);
  Search2->setEnabled(service && allowed);
  // Bars are deselected in both charts and the point is selected only in the clicked one; line
  // series have no selection.
  for (int c = 0; c < 2; ++c)
    for (QAbstractSeries* series : areas[c].chart->series())
      if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
        for (QBarSet* set : bars->barSets()) {
          set->deselectAllBars();
          if (c == k) set->selectBar(barPlace(k, index));
        }
  for (int& h2 : highlighted_) h2 = -1;
  highlighted_[k] = index;
  // The menu opens 15 pixels up and left of the given point.
  if (rightClick || again) Chartmenu->popup(at - QPoint(15, 15));
}

// Keyword retrieval stays disabled until a point is clicked.
void TChartPanel::ChartClickBackground(int k) {
  menuChart_ = k;
  Search2->setText(tr("Keyword Retrieval..."));
  Search2->setEnabled(false);
}

void TChartPanel::Search2Click() {
  const int k = clickedChart_;
  const int index = highlighted_[k];
  const ChartPanelHooks& h = chartPanelHooks();
  // A redraw clears the highlight, so retrieval then does nothing.
  if (index < 0 || index >= fullLabels_[k].size()) return;
  // The criterion is "variable<TAB>full label", for example "Gender<TAB>Female". An active
  // crosstab filter adds "<TAB>Region<TAB>North;South".
  QString criterion = areas[k].IndepList->currentText() + u'\t' + fullLabels_[k][index];
  // The crosstab's chosen values are a second condition of the retrieval.
  if (host_ == kPanelCrossHost && filterActive_ && !filterVariable_.isEmpty() &&
      !filterValues_.isEmpty())
    criterion += u'\t' + filterVariable_ + u'\t' + filterValues_.join(u';');
  if (host_ == kPanelPhraseHost) {
    // The phrase host passes the item list; other hosts pass the raw item text.
    if (h.retrievePhrases) h.retrievePhrases(ChartPanelItems(chartItems_), criterion);
    return;
  }
  if (h.retrieve) h.retrieve(chartItems_, criterion);
}

// Visibility relative to the panel, so a chart counts as shown even while the panel itself is
// hidden.
bool TChartPanel::chartShown(int chart) const { return areas[chart].view->isVisibleTo(this); }

// A header row with the variable and statistic, then one "label<TAB>value" row per point, each
// ending in CRLF.
QString TChartPanel::ChartTable(int k) const {
  QString out = areas[k].IndepList->currentText() + u'\t' + areas[k].TheStat->currentText() +
                QStringLiteral("\r\n");
  for (const auto& [label, value] : points_[k])
    out += label + u'\t' + QString::number(value) + QStringLiteral("\r\n");
  return out;
}

}  // namespace vx
