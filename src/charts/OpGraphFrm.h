#pragma once
// "Chart": the rows chosen in a table window as a chart of one series per row (bars,
// horizontal bars, lines, stacked, stacked 100 %, stacked areas, radar), with rows and
// columns exchanged, points and series removed or reordered, retrieval of a clicked
// cell, the options dialog, copies, the picture file, the printer and the report. Its
// look is kept in section "CROSSTAB" of the program settings file.
#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <set>

#include "charts/ChartOptFrm.h"
#include "charts/TableChart.h"

class QAction;
class QButtonGroup;
class QMenu;
class QToolButton;
QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QAbstractSeries;
class QAbstractBarSeries;
class QBarSet;
class QXYSeries;
QT_END_NAMESPACE

namespace vx {

// Puts the SVG picture of `widget` on the clipboard ("Copy as metafile").
void CopyAsSvg(QWidget* widget);

// A bar series across or upright; stacked when each point is a set of its own, so that
// every bar keeps the full width of its place.
QAbstractBarSeries* NewBarSeries(bool horizontal, bool stacked);

class ChartPaletteTarget;

// The program's services for every table chart window.
struct TableChartHooks {
  std::function<void(QWidget* chart)> saveChart;
  std::function<void(const QImage& picture)> printBitmap;
  // A chart page of the report (the chart as the program's chart document).
  std::function<void(const QString& title, QWidget* chart)> appendChart;
  std::function<bool()> reportOpen;
};
TableChartHooks& tableChartHooks();

class TGraphDlg : public QDialog, private ChartOptionsTarget, private SeriesOrderTarget {
  Q_OBJECT
 public:
  explicit TGraphDlg(QWidget* parent = nullptr);
  ~TGraphDlg() override;

  // The openers that want the stored look loaded at the first showing set the mark.
  static void SetLoadMark();
  // The opener's chart: one series per row, one point per column.
  void SetChart(const TableChartData& data);
  const TableChartData& Data() const { return data_; }
  int Kind() const { return axes_.kind(); }
  ValueAxis ShownValueAxis() const;
  bool Exchanged() const;
  QChart* chart() const;
  QImage Picture() const;

  // Keyword retrieval of a clicked cell: (item, value of the crossed variable). Without
  // it the point menu offers no search.
  std::function<void(const QString& item, const QString& value)> retrieve;
  // The crossed variable and statistic for the report page's title.
  QString statisticText, withText;
  // Modal dialogs of the window (options, series order, palette); exec() unless a test
  // answers.
  std::function<int(QDialog&)> showModal;

  void FormActivate();
  void LoadOptions();
  void AsBarChartClick();
  void isHBarClick();
  void AsLineChartClick();
  void isStackedClick();
  void Stacked100Click();
  void AreaBtnClick();
  void Area100Click();
  void RadarBtnClick();
  void SwitchClick();
  // A click on point `point` of series `series`; a second click on the same point or
  // a right click opens the point menu.
  void ClickPoint(int series, int point, bool rightButton);
  void ClickBackground();
  // A legend entry clicked while the legend shows check boxes: the series hides or shows.
  void ToggleLegendSeries(int series);
  bool SeriesHidden(int series) const { return hidden_.count(series) > 0; }
  void Search1Click();
  void Remove1Click();
  void Remove2Click();
  void Horizontal1Click(int orientation);
  void ChartOptionsClick();
  void ReorderClick();
  void Keep1Click();
  void Hidemenus1Click();
  QString TextTable() const;

  TChartOptions* Options() const { return options_; }

  QToolButton *isVbar = nullptr, *isHBar = nullptr, *isLineChart = nullptr, *isStacked = nullptr,
              *Stacked100 = nullptr, *AreaBtn = nullptr, *Area100 = nullptr, *RadarBtn = nullptr;
  QToolButton *isVertical = nullptr, *ReorderBtn = nullptr, *Switch = nullptr, *View3D = nullptr,
              *SpeedButton1 = nullptr, *ElGraphicButton1 = nullptr, *CopyChart = nullptr,
              *Keep1 = nullptr, *SpeedButton2 = nullptr, *HelpBtn = nullptr;
  QWidget* Panel3 = nullptr;
  QChartView* BarChart = nullptr;
  QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr, *AdvPopupMenu1 = nullptr;
  QAction *Search1 = nullptr, *Remove1 = nullptr, *Remove2 = nullptr, *Hidemenus1 = nullptr;
  // Where the point menu opens (tests read it instead of a running menu).
  std::function<void(QMenu* menu, const QPoint& at)> popupMenu;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Palette;
  ChartOptionsState ReadChartOptions() const override;
  void ApplyChartOptions(const ChartOptionsState& state) override;
  QStringList SeriesTitles() const override;
  QStringList ValueLabels() const override;
  void MoveSeries(int from, int to) override;
  void SwapValues(int from, int to) override;
  void applyKind(int kind);
  void drawChart();
  void pressKindButton();
  void writeLook();
  void highlight();
  int modal(QDialog& dialog);

  TableChartData data_;
  TableChartAxes axes_;
  TableChartLook look_;
  std::array<FontSpec, 4> titleFonts_;
  std::array<bool, 4> titleVisible_{true, true, true, true};
  std::array<bool, 4> fontSet_{};
  int gridStyle_ = 0;
  bool exchanged_ = false;
  bool pointClicked_ = false;
  std::vector<QBarSet*> barSets_;
  std::vector<QXYSeries*> lines_;
  std::set<int> hidden_;
  int paletteIndex_ = 2;
  int clickedSeries_ = -1, clickedPoint_ = -1;
  QString clickedTitle_, clickedLabel_;
  int hoverSeries_ = -1, hoverPoint_ = -1;
  bool activated_ = false;
  bool loaded_ = false;
  QButtonGroup* kinds_ = nullptr;
  TChartOptions* options_ = nullptr;  // the window's own, freed with it
  std::unique_ptr<ChartPaletteTarget> palette_;
};

}  // namespace vx
