#pragma once
// THeatMapDlg ("Heatmap"): a crosstab as coloured cells, rows and columns clustered
// by the cosine of their profiles and shown in leaf order with their trees beside
// the cells; the two dendrograms, the similarity matrices and the merge steps on
// further pages. THeatmapScaleDlg sets the scale limits.
#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "cooccurrence/DendrogramLayout.h"
#include "cooccurrence/HeatMap.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace vx {

// What the crosstab window hands over: cells in percent of the column base.
struct HeatMapInput {
  QString caption;
  QStringList rowLabels;
  QStringList columnLabels;  // headings, each followed by two blanks
  std::vector<std::vector<double>> cells;
  double largest = 0;
  // Per row, for "Sort by:": frequency, cases and dictionary position (may be empty).
  std::vector<double> frequency, cases, dictionaryOrder;
  // Keyword retrieval of (row label, column heading) cells at a unit (0 documents,
  // 1 paragraphs, 2 sentences); empty when the caller offers none.
  std::function<void(const std::vector<std::pair<QString, QString>>& cells, int unit)>
      retrieveCells;
};

class THeatmapScaleDlg : public QDialog {
  Q_OBJECT
 public:
  THeatmapScaleDlg(double minimum, double maximum, QWidget* parent = nullptr);
  // OK: refused with a message while the maximum is below the minimum.
  void accept() override;
  QDoubleSpinBox* FromXEdit;
  QDoubleSpinBox* ToXEdit;
  QPushButton* OkBtn;
};

class THeatMapDlg : public QDialog {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

  Q_OBJECT
 public:
  explicit THeatMapDlg(HeatMapInput input, QWidget* parent = nullptr);
  ~THeatMapDlg() override;

  void RunClusterClick();
  void UpdateLegend();
  // The cut of one direction at its "Nb clusters:" value, and the redraw.
  void SetClusterColor(bool rows);
  void SetLimits(double minimum, double maximum);
  void SetLimitsClick();  // "Set limits..."
  // Rows not clustered: "Sort by:" order; columns not clustered: crosstab order.
  void ApplyOrder();
  void Redraw();
  // PNG, SVG or PDF by the file's suffix.
  void SavePicture(const QString& fileName);
  // The heat map picture as a report page "Heatmap".
  void AppendToReport();
  // A click on the keyword dendrogram at a picture height: the leaf's whole cluster
  // becomes the selected cluster (cleared outside the leaves or with one cluster).
  void WTreeClick(int pictureY);
  const QString& selectedCluster() const { return selectedCluster_; }
  // Heat cells chosen with the mouse: a press picks a cell, a drag or Shift+press
  // spans the rectangle from the anchor. Points are picture coordinates.
  void HeatGridPress(const QPoint& at, bool extend);
  void HeatGridDrag(const QPoint& at);
  // (row label, column heading) of the chosen cells, rows then columns in shown order.
  std::vector<std::pair<QString, QString>> SelectedCells() const;
  const DendrogramDrawing& rowDrawing() const { return rowDrawing_; }
  QImage picture() const { return picture_; }
  const HeatPictureInput& pictureInput() const { return pictureInput_; }
  const HeatClustering& rowClustering() const { return rows_; }
  const HeatClustering& columnClustering() const { return columns_; }
  const HeatScale& scale() const { return scale_; }

  QTabWidget* Notebook;
  QSlider* MinVal;
  QSlider* MaxVal;
  QComboBox* ColorScheme;
  std::array<QLabel*, 11> S{};
  std::array<QLabel*, 11> R{};
  QPushButton* SetLimitsBtn;
  QCheckBox* ClusterRow;
  QSpinBox* NbW;
  QComboBox* SortOrder;
  QCheckBox* ClusterCol;
  QSpinBox* NbG;
  QPushButton* ZoomOutBtn;
  QPushButton* ZoomInBtn;
  QPushButton* SaveBtn;
  QPushButton* PrintBtn;  // "Print heatmap"
  QPushButton* KeepBtn;   // append to report
  QPushButton* CloseBtn;
  QPushButton* ViewHitsBtn;  // "View hits for selected cells": the "Retrieve " popup
  QMenu* RetrieveMenu;
  QLabel* HeatGrid;
  // Dendrogram pages.
  QSpinBox* WNbCluster;
  QSpinBox* GNbCluster;
  QSpinBox* WFontSize;
  QSpinBox* GFontSize;
  QComboBox* WDisplay;
  QComboBox* GDisplay;
  QLabel* WTree;
  QLabel* GTree;
  QPushButton* WViewHits;  // "View hits for selected cells" of the keyword page
  // Statistics page.
  QTabWidget* StatTabs;
  QTableWidget* WordGrid;
  QTableWidget* GroupGrid;
  QTableWidget* StatGrid;
  QPushButton* PrintStatBtn;
  QPushButton* SaveStatBtn;  // "Save table to disk"
  QPushButton* KeepStatBtn;  // append to report
  // Headings of the two similarity grids turned; shown on their tabs only.
  QPushButton* isVertical2;
  void isVertical2Click();
  // The grid of the statistics page's current tab, its save title and its report title.
  QTableWidget* currentStatGrid() const;
  QString statSaveTitle() const;
  QString statReportTitle() const;

 private:
  QWidget* buildHeatPage();
  QWidget* buildTreePage(bool rows);
  QWidget* buildStatisticsPage();
  void drawTree(bool rows);
  void showHeatPicture();
  void spanSelection(int shownRow, int shownColumn);
  void fillStatistics();
  HeatMapInput input_;
  HeatScale scale_;
  HeatClustering rows_, columns_;
  std::vector<int> rowClusters_, columnClusters_;
  std::vector<int> rowOrder_, columnOrder_;
  HeatPictureInput pictureInput_;
  DendrogramDrawing rowDrawing_;
  QString selectedCluster_;  // character 31 in front of and after every name
  QImage picture_;
  HeatPictureGeometry geometry_;
  // Chosen cells as (input row, input column); the anchor in shown positions.
  std::set<std::pair<int, int>> selected_;
  int anchorRow_ = -1, anchorColumn_ = -1;
  int fontSize_ = 9;
  bool ready_ = false;
};

// The crosstab's "Clustering and heatmap": the window, modal, for one showing.
void ShowHeatMap(const HeatMapInput& input, QWidget* parent);

}  // namespace vx
