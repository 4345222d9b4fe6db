#pragma once
// The circular dendrogram as data: items on a circle in leaf order with radial
// labels, each merge inside a cluster an arc at a radius given by its drawing
// order (straight links) or just inside the circle (curved links), spokes to the
// centre, and the selection of a cluster by a click.
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPainter;

namespace vx {

class DendrogramMetrics;

struct CircularDrawing {
  struct Label {
    QPointF at;
    double rotation = 0;  // degrees, clockwise on screen
    QString text;
    QColor color;
    bool bold = false;
    int fontSize = 8;
  };
  struct Stroke {
    QPainterPath path;
    QColor color;
    int width = 1;
  };
  QSize size;
  int fontSize = 8;
  int radius = 0;    // R
  int diameter = 0;  // D
  QPoint centre;
  int labelWidth = 0;
  double labelStep = 0;        // s = 360 / (P / h)
  std::vector<double> angles;  // of the items, degrees counter-clockwise from the right
  std::vector<Label> labels;
  std::vector<Stroke> strokes;
  std::vector<int> arcRadii;  // u of every drawn merge, in order
};

class TCircularDendrogram {
 public:
  // Create: mapList = DATA.CLU lines, orderList = VERBOLEX.CL3 lines, the cut into
  // nbClusters, runs shorter than minItems dropped. notice gets a merge line naming
  // an item that is not on the circle.
  void Create(const QStringList& mapList, const QStringList& orderList, int nbClusters,
              int minItems, const std::function<void(const QString&)>& notice = {});
  // LinkType 1 straight, 2 curved; Margin 0..100 ("Length of tree:").
  void SetOptions(int linkType, int margin, bool fullLinks, bool centerLinks);
  CircularDrawing Redraw(QSize size, const DendrogramMetrics& metrics,
                         const std::function<QColor(int cluster)>& palette) const;
  // The cluster under a picture point of the last drawing (empty selection outside).
  void SelectCluster(int x, int y);

  QStringList CircleItems;
  std::vector<int> ItemCluster;  // per circle item, 1..
  QStringList MergeLines;
  int LinkType = 1;
  int DefaultLinkType = 1;
  int Margin = 50;
  bool FullLinks = false;
  bool CenterLinks = false;
  QString selection;  // character 31, then every selected name followed by character 31

 private:
  mutable QSize lastSize_;
  mutable int lastRadius_ = 0;
  mutable double lastStep_ = 0;  // 360 / (2 P / h)
};

QImage RenderCircularDendrogram(const CircularDrawing& drawing);
void PaintCircularDendrogram(QPainter& painter, const CircularDrawing& drawing);

}  // namespace vx
