#pragma once
// The circular dendrogram on the dendrogram page (TCircularView) and its options
// dialog (TCircularDendrogramDlg: "Length of tree:" and "Connection:").
#include <QDialog>
#include <QImage>
#include <QWidget>
#include <functional>

#include "cooccurrence/CircularDendrogram.h"

class QRadioButton;
class QSlider;

namespace vx {

class TCircularDendrogramDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCircularDendrogramDlg(QWidget* parent = nullptr);
  ~TCircularDendrogramDlg() override;  // writes both options back
  // The options of the controls into the drawing.
  void AdjustCircularOptions(TCircularDendrogram& dendrogram) const;

  QSlider* TrackBar1;
  QRadioButton* Straight;
  QRadioButton* Curved;
  QRadioButton* CurvedToCenter;
};

class TCircularView : public QWidget {
  Q_OBJECT
 public:
  explicit TCircularView(QWidget* parent = nullptr);
  // Create and Redraw for the window's cut.
  void Draw(const QStringList& clusterFile, const QStringList& mergeList, int clusters,
            int minItems, const QString& selection);
  void Redraw();
  // The options dialog, modal; the drawing follows it.
  void ShowOptions();
  // A click: the cluster under the point becomes the selection.
  void SelectAt(const QPoint& point);
  QImage image() const { return image_; }
  const CircularDrawing& drawing() const { return drawing_; }
  TCircularDendrogram& dendrogram() { return dendrogram_; }
  // Told the new selection (empty when none).
  std::function<void(const QString&)> selectionChanged;
  std::function<QColor(int)> palette;
  // Shows a modal dialog (exec() unless a test drives it).
  std::function<int(QDialog&)> showModal;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TCircularDendrogram dendrogram_;
  CircularDrawing drawing_;
  QImage image_;
};

}  // namespace vx
