#pragma once
// The two charts of the dendrogram page: the selected cluster's items by the values
// of a chosen independent variable, as bars or a line, for one of four statistics.
#include <QWidget>
#include <array>
#include <vector>

#include "cooccurrence/ClusterCharts.h"

class QChart;
class QChartView;
class QAction;
class QComboBox;
class QMenu;
class QToolButton;

namespace vx {

class TClusterCharts : public QWidget {
  Q_OBJECT
 public:
  explicit TClusterCharts(QWidget* parent = nullptr);
  // Both variable lists: "<none>" and the project's independent variables; the
  // previous choices kept when still there.
  void FillVariableLists();
  // The items of the selected cluster; both charts follow.
  void SetItems(const QStringList& items);
  // ShowBarChart of the top (0) or middle (1) chart.
  void ShowBarChart(int chart);
  // The bars shown (label, value) of a chart.
  std::vector<std::pair<QString, double>> bars(int chart) const;
  const QStringList& longLabels() const { return longLabels_; }
  bool chartShown(int chart) const;
  // A change of the variable (a new date variable forgets its grouping; " Select
  // variables..." opens the choice of independent variables), then the chart.
  void IndepListChange(int chart);
  // A click on bar `index` (a right click or a second click opens the menu at `at`).
  void ChartClickSeries(int chart, int index, bool rightClick, const QPoint& at);
  void ChartClickBackground(int chart);
  void Search2Click(int chart);
  // The chart as a text table: "variable TAB statistic", then "label TAB value" lines.
  QString ChartTable(int chart) const;
  int clickedBar(int chart) const { return clicked_[chart]; }
  int dateGrouping(int chart) const { return dateGrouping_[chart]; }

  struct Panel {
    QComboBox* IndepList = nullptr;
    QComboBox* TheStat = nullptr;
    QToolButton* isHBar = nullptr;
    QToolButton* isVbar = nullptr;
    QToolButton* isLineChart = nullptr;
    QChartView* view = nullptr;
    QChart* chart = nullptr;
    QToolButton* MenuBtn = nullptr;
    QMenu* Menu = nullptr;  // Chartmenu3 / Chartmenu4
    QAction* Search2 = nullptr;
    QAction* AsTexttable = nullptr;
    QAction* Asbitmap = nullptr;
  };
  std::array<Panel, 2> panels;   // Chart3 (top) and Chart4 (middle)
  QWidget* LinkPanel = nullptr;  // bottom: the link diagram with its compact bar

 private:
  QWidget* buildPanel(int k);
  QStringList items_;
  QStringList longLabels_;
  std::array<std::vector<std::pair<QString, double>>, 2> bars_;
  std::array<QStringList, 2> fullLabels_;
  std::array<int, 2> dateGrouping_{-1, -1};
  std::array<int, 2> clicked_{-1, -1};
  std::array<QString, 2> variable_;
};

}  // namespace vx
