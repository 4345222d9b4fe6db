#pragma once
// The chart panel: two charts of the items a host window selected, spread over the
// values (or date periods) of an independent variable, above an area that takes the
// frequency chart window. It is docked into one host at a time.
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "charts/ChartPanel.h"

class QAction;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;

namespace vx {

class TBarChartDlg;
class ChartPaletteTarget;

// A result list as the frequency chart window reads it: rows of cells joined by TABs.
struct FrequencyChartRows {
  QStringList rows;
  int columns = 0;
};

// Host numbers: none (draws nothing), the main window's Comparisons page, the phrase
// window, the crosstab window.
enum ChartPanelHost {
  kPanelNoHost = 0,
  kPanelMainHost = 1,
  kPanelPhraseHost = 2,
  kPanelCrossHost = 3
};

// What the panel needs of the program above it; each may stay empty (its command is
// then disabled).
struct ChartPanelHooks {
  // Counts of the items per value of the variable, only the records of `filter` when it
  // is given (the engine's locations and the run's value list by default).
  std::function<std::vector<PanelValueCounts>(const QStringList& items, const QString& variable,
                                              const std::vector<int>* filter)>
      countByValue;
  // Whether the variable holds dates (1 dates, 2 date and time, 0 other).
  std::function<int(const QString& variable)> dateKind;
  // The grouping chosen in the date grouping dialog; -1 when cancelled.
  std::function<int()> chooseDateGrouping;
  // The choice of independent variables; true on OK.
  std::function<bool()> chooseIndependentVariables;
  // Keyword retrieval of the charted items limited by "variable TAB value[...]".
  std::function<void(const QString& chartItems, const QString& criterion)> retrieve;
  // The same for the phrase window's phrases.
  std::function<void(const QStringList& phrases, const QString& criterion)> retrievePhrases;
  // Whether retrieval is possible now (the main word notebook shows its first page).
  std::function<bool()> retrievalAllowed;
  std::function<void(QWidget* chart)> saveChart;
  std::function<void(const QString& title, const QString& comment, QWidget* chart)> reportChart;
  // The palette dialog for context 4 (top) or 5 (middle) on the chart.
  std::function<void(int context, ChartPaletteTarget* chart)> choosePalette;
  // A failure while drawing, reported once.
  std::function<void(const QString& message)> reportFailure;
  // The phrase window's host: the records of each phrase (one per occurrence).
  std::function<std::vector<std::vector<int>>(const QStringList& phrases)> phraseRecords;
  // The values of the variable with their cases' records (the run's value list by default).
  std::function<std::vector<PanelValueRecords>(const QString& variable)> valueRecords;
  // The frequency chart window docked below the charts, and the lists it reads:
  // source 1 the word grid, 2 the phrase grid.
  std::function<TBarChartDlg*()> frequencyChart;
  std::function<FrequencyChartRows(int source)> frequencyRows;
  // The crosstab's items with their frequencies, over `filter`'s records when given.
  std::function<std::vector<std::pair<QString, double>>(const std::vector<int>* filter)>
      crossItemFrequencies;
};
ChartPanelHooks& chartPanelHooks();

class TChartPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TChartPanel(QWidget* parent = nullptr);

  // Docks the panel, filling `host`, and sets the host number. The frequency chart window
  // below shows the host's top items, or keeps its rows with `feedFrequencyChart` false.
  void Attach(QWidget* host, int hostNo, bool feedFrequencyChart = true);
  void SetPanelNo(int hostNo) { host_ = hostNo; }
  int PanelNo() const { return host_; }
  // Both variable lists: "<none>", the independent variables, " Select variables...".
  void SetIndepLists();
  void ReloadIndepLists();
  // The items to chart (each preceded by character 31), then both charts drawn.
  void SetChartItems(const QString& items);
  const QString& ChartItems() const { return chartItems_; }
  // The crosstab's filter: the records of the chosen values of the crossed variable;
  // the value texts limit a retrieval from a point as well.
  void SetCrosstabFilter(const QString& variable, const std::vector<int>& records,
                         const QStringList& values = {});
  void ClearCrosstabFilter();
  // Draws chart 0 (top) or 1 (middle).
  void ShowBarChart(int chart);
  // Drops what the last run left (a new run changes every count).
  void ClearCache();
  // The docked frequency chart window fed from the word grid, the phrase grid or the
  // crosstab's items.
  void ShowWordFrequencies();
  void ShowPhrasesFrequencies();
  void ShowCrossWordFrequencies();

  void IndepListChange(int chart);
  void TheStatChange(int chart);
  void KindClick(int chart, QChar kind);
  void ChartClickSeries(int chart, int index, bool rightClick, const QPoint& at);
  void ChartClickBackground(int chart);
  void Search2Click();
  void SaveChartSettings(int chart);
  void RestoreChartSettings(int chart);

  // The points shown (label, value) and the full labels of a chart.
  std::vector<std::pair<QString, double>> points(int chart) const { return points_[chart]; }
  QChar kind(int chart) const;
  int palette(int chart) const { return palette_[chart]; }
  void SetChartPalette(int chart, int index);
  // Each bar its own colour ("PANEL" / "Color Each 1" or "Color Each 2"); lines never.
  bool colorEach(int chart) const { return colorEach_[chart]; }
  void SetColorEach(int chart, bool on);
  bool chartShown(int chart) const;
  QString ChartTable(int chart) const;
  const QStringList& longLabels() const { return longLabels_; }
  int dateGrouping(int host, int chart) const { return dateGroupingByHost_[host][chart]; }
  int menuChart() const { return menuChart_; }

  struct Area {
    QWidget* panel = nullptr;  // TopPanel / MiddlePanel
    QWidget* toolbar = nullptr;
    QToolButton* isVbar = nullptr;
    QToolButton* isHBar = nullptr;
    QToolButton* isLineChart = nullptr;
    QComboBox* TheStat = nullptr;
    QLabel* BY = nullptr;
    QComboBox* IndepList = nullptr;
    QToolButton* ChartM = nullptr;
    QChartView* view = nullptr;
    QChart* chart = nullptr;
  };
  std::array<Area, 2> areas;
  QWidget* BottomPanel = nullptr;  // takes the frequency chart window
  QSplitter* AdvSplitter1 = nullptr;

  QMenu* Chartmenu = nullptr;
  QAction* Asbitmap = nullptr;
  QAction* Asmetafile = nullptr;
  QAction* AsTexttable = nullptr;
  QAction* SavetoDisk = nullptr;
  QAction* SavetoReportdesk = nullptr;
  QAction* Palette = nullptr;
  QAction* EditChart = nullptr;
  QAction* Search2 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildArea(int k);
  // The place of point i among chart k's bars (and back): horizontal bars run bottom up.
  int barPlace(int k, int i) const;
  void popupMenu(int chart, const QPoint& at);
  void applyLook(int k);
  std::vector<PanelValueCounts> counts(int k, const QString& variable, bool& isDate);
  void dockFrequencyChart();
  void feedFrequencyChart(int source, const FrequencyChartRows& rows);
  int host_ = kPanelNoHost;
  QString chartItems_;
  QStringList longLabels_;
  std::array<std::vector<std::pair<QString, double>>, 2> points_;
  std::array<QStringList, 2> fullLabels_;
  std::array<int, 2> palette_{13, 13};
  std::array<bool, 2> colorEach_{true, true};
  std::array<int, 2> highlighted_{-1, -1};
  // One table for every panel of the run: host 1 to 5, chart 0 or 1; -1 asks.
  inline static std::array<std::array<int, 2>, 6> dateGroupingByHost_{
      {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
  int menuChart_ = 0;
  int clickedChart_ = 0;
  QString clickedLabel_;
  bool drawing_ = false;
  bool firstDocking_ = true;
  QString filterVariable_;
  std::vector<int> filterRecords_;
  QStringList filterValues_;
  bool filterActive_ = false;
  qint64 lastPhraseFeed_ = -1;
};

// The one panel of the run (created on first use under `parent`).
TChartPanel* ChartPanel(QWidget* parent = nullptr);

// A second panel for the crosstab window shown modally on other items (phrases or
// topics as categories), docked into `crosstabPanel` while it lives; the first panel
// stays where it is. Its end takes the steps below not taken yet.
class TemporaryChartPanel {
 public:
  // `dockFirstBack` false: the caller docks the first panel itself afterwards.
  explicit TemporaryChartPanel(QWidget* crosstabPanel, bool dockFirstBack = true);
  ~TemporaryChartPanel();
  TemporaryChartPanel(const TemporaryChartPanel&) = delete;
  TemporaryChartPanel& operator=(const TemporaryChartPanel&) = delete;
  TChartPanel* panel() const { return panel_; }
  // The frequency chart window gets back the kind it had.
  void RestoreKind();
  // The frequency chart window leaves the panel, the panel is freed and the first one
  // docks again where it was (unless the caller docks it).
  void Release();
  // The temporary panel alive, else null.
  static TChartPanel* Current();

 private:
  QPointer<TChartPanel> panel_;
  QPointer<QWidget> backTo_;
  int backHost_ = kPanelNoHost;
  bool dockFirstBack_ = true;
  bool released_ = false;
  int frequencyKind_ = -1;
};

}  // namespace vx
