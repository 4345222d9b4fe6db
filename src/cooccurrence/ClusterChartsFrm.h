#pragma once
// The two charts of the dendrogram page: the selected cluster's items by the values
// of a chosen independent variable, as bars or a line, for one of four statistics.
#include <QWidget>
#include <array>
#include <vector>

#include "cooccurrence/ClusterCharts.h"

class QChart;
class QChartView;
class QComboBox;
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

  struct Panel {
    QComboBox* IndepList = nullptr;
    QComboBox* TheStat = nullptr;
    QToolButton* isHBar = nullptr;
    QToolButton* isVbar = nullptr;
    QToolButton* isLineChart = nullptr;
    QChartView* view = nullptr;
    QChart* chart = nullptr;
  };
  std::array<Panel, 2> panels;   // Chart3 (top) and Chart4 (middle)
  QWidget* LinkPanel = nullptr;  // bottom: the link diagram with its compact bar

 private:
  QWidget* buildPanel(int k);
  QStringList items_;
  QStringList longLabels_;
  std::array<std::vector<std::pair<QString, double>>, 2> bars_;
};

}  // namespace vx
