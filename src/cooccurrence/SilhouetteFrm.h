#pragma once
// TSilhouetteDlg: "Silhouette Analysis" of the co-occurrence window's current cut:
// one bar per item (clusters apart, each from its best item down) and the table.
#include <QDialog>
#include <QImage>
#include <functional>

#include "cooccurrence/ClusterQuality.h"

class QLabel;
class QMenu;
class QSlider;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace vx {

class SilhouetteChart;

class TSilhouetteDlg : public QDialog {
  Q_OBJECT
 public:
  // maximum: the window's largest cluster count; setClusterCount re-cuts its tree.
  TSilhouetteDlg(int clusterCount, int maximum, std::function<void(int)> setClusterCount,
                 bool adjustedPhi, QWidget* parent = nullptr);
  void ComputeSilhouette();
  // Cluster count from the spin edit or the track bar.
  void NbClusterChange(int k);
  // Selects the table row of the bar under a chart point.
  void ChartClick(const QPoint& point);
  QImage chartImage() const;
  QString tableText() const;
  // Summary lines of every computation since the window opened.
  const QStringList& summary() const { return summary_; }
  const SilhouetteResult& result() const { return result_; }

  QSpinBox* NbCluster;
  QSlider* TrackBar1;
  QLabel* Title;
  SilhouetteChart* Chart1;
  QTableWidget* SilGrid;
  QToolButton* SaveBtn;
  QToolButton* KeepBtn;
  QToolButton* CopyChart;
  QToolButton* BatchBtn;
  QToolButton* PaletteBtn;

 private:
  void display();
  QMenu* chartOrTable(QToolButton* button, const std::function<void()>& chart,
                      const std::function<void()>& table);
  std::function<void(int)> setClusterCount_;
  bool adjustedPhi_;
  bool running_ = false;
  int computedFor_ = 0;
  SilhouetteResult result_;
  QStringList names_;
  QStringList summary_;
};

// The dendrogram page's "Silhouette analysis" button: the window, modal, for the
// Cooccurrences window's current cut.
class TDendrogram;
void ShowSilhouetteWindow(TDendrogram& window);
// The silhouette window while it is open, else null.
TSilhouetteDlg* ShownSilhouetteDialog();

}  // namespace vx
