#pragma once
// "Chart" of one variable's frequency table: vertical or horizontal bars of the cases or
// the percentage of valid cases per value, a pie or a donut, and for numeric and date
// variables a histogram over computed classes and a box-and-whisker plot.
#include <QDialog>
#include <functional>
#include <memory>

#include "charts/ChartOpt3Frm.h"
#include "charts/ChartOptFrm.h"
#include "charts/TableChart.h"
#include "charts/VariableChart.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace vx {

class ChartPaletteTarget;

// The frequency table as the statistics window computed it.
struct VariableChartInput {
  QString variable;
  struct Row {
    QString value;  // the value text (read for the histogram and the box plot)
    QString label;  // the grid's text: the value or its label
    double cases = 0;
  };
  std::vector<Row> rows;  // in the grid's order, without a total row
  int valid = 0;
  bool isDate = false;
  ValueReader readValue;                      // unreadable texts are left out
  std::function<QString(double)> writeValue;  // class limits as texts
};

class TChartFreqDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TChartFreqDlg(QWidget* parent = nullptr);
  ~TChartFreqDlg() override;

  void SetInput(VariableChartInput input);
  // The kinds offered: bars, pie and donut; histogram and box plot.
  void OfferKinds(const VariableChartKinds& kinds);
  void ShowBarChart();
  // From the button: new classes from the values; otherwise counted again with the
  // current limits.
  void isHistogramClick(bool fromButton = true);
  void isVBarClick();
  void isHBarClick();
  void isPieClick(bool donut);
  void isBoxPlotClick();
  void ChangeAngle(int orientation);
  void ChartOptionsBtnClick();
  void AppendChartBtnClick();
  QString TextTable() const;

  int Kind() const { return kind_; }
  const HistogramClasses& Classes() const { return classes_; }
  const HistogramCounts& Counts() const { return counts_; }
  const BoxStatistics& Box() const { return box_; }
  const BarAxis& BarScale() const { return barAxis_; }
  QString ChartTitle() const { return chartTitle_; }
  QChart* chart() const;
  QImage Picture() const;
  // The bar values as drawn (cases or percentages).
  const std::vector<double>& BarValues() const { return barValues_; }

  std::function<int(QDialog&)> showModal;
  std::function<void(QMenu* menu, const QPoint& at)> popupMenu;

  QWidget* Panel1 = nullptr;
  QToolButton *isVBar = nullptr, *isHBar = nullptr, *isPie = nullptr, *isDonut = nullptr,
              *isHistogram = nullptr, *isBoxPlot = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* TheLeftAxis = nullptr;
  QToolButton *isVertical = nullptr, *ElGraphicButton1 = nullptr, *View3D = nullptr,
              *ChartOptionsBtn = nullptr, *CopyChart = nullptr, *AppendChartBtn = nullptr,
              *SaveChartBtn = nullptr, *PrintBtn = nullptr;
  QChartView* BarChart = nullptr;
  QMenu *PopupMenu1 = nullptr, *PopupMenu3 = nullptr;
  TChartOptions3* Options() const { return options_; }  // while an edit is open

 protected:
  void done(int result) override;

 private:
  class Palette;
  void drawBars(int kind);
  void drawPie(bool donut);
  void drawHistogram();
  void drawBox();
  void checkButtons();
  QChart* freshChart();
  std::vector<ValueCount> valueCounts();
  void readSettings();
  void writeSettings();

  VariableChartInput input_;
  int kind_ = kVariableVerticalBars;
  QString chartTitle_, leftTitle_, bottomTitle_;
  std::vector<double> barValues_;
  QStringList barLabels_;
  BarAxis barAxis_;
  ValueAxis valueAxis_;  // the bar or histogram value axis as shown
  HistogramClasses classes_;
  HistogramCounts counts_;
  BoxStatistics box_;
  bool marks_ = false, grid_ = true;
  int gridStyle_ = 0;
  int barWidth_ = 70, barDepth_ = 100, barStyle_ = 0;
  bool dark3D_ = true, outline_ = false, view3D_ = false;
  int outlineColor_ = 0xC0C0C0;
  int paletteIndex_ = 3;
  bool colorEach_ = true;
  QButtonGroup* kinds_ = nullptr;
  TChartOptions3* options_ = nullptr;
  std::unique_ptr<ChartPaletteTarget> palette_;
};

}  // namespace vx
