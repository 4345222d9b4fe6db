#pragma once
// Drawing of the co-occurrence maps with QPainter: the 2D point map (labels,
// bubbles, link lines, a zoomable square of axis units) and the 3D point map
// (rotation and elevation, walls, base lines, far points first). The map widgets,
// the picture export and the tests all draw through here.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include "cooccurrence/CooccurrenceMaps.h"

class QPainter;

namespace vx {

struct MapLook {
  QColor background = Qt::white;
  int pointSize = 4;  // half-width of a point, pixels
  // "Chart Options" list position: 0 square, 1 circle, 2 triangle, 3 down triangle,
  // 4 diamond, 5 small dot, 6 left and 7 right triangle, 8 hexagon, 9 arrow, 10 donut.
  int pointStyle = 1;
  QFont labelFont;
  int transparency = 30;  // per cent, bubbles
  QString title;          // drawn when not empty
  QColor linkColour = QColor(0x55, 0x55, 0x55);
};

struct Map2DView {
  double xMin = -1, xMax = 1, yMin = -1, yMax = 1;
  bool bubbles = false;
};

// Axis units to pixels of the 2D plot inside `area`, and back.
class Map2DGeometry {
 public:
  Map2DGeometry(const QRectF& area, const Map2DView& view);
  QPointF toScreen(double x, double y) const;
  QPointF toMap(const QPointF& screen) const;
  QRectF plot() const { return plot_; }
  double pixelsPerUnit() const;

 private:
  QRectF plot_;
  Map2DView view_;
};

// The square around the map: -(r + r/8) .. r + r/8 on both axes (RescaleMDS2).
Map2DView SquareView(double mapRadius, bool bubbles);

void PaintMap2D(QPainter& p, const QRectF& area, const MapScene& scene, const Map2DView& view,
                const MapLook& look);
QImage RenderMap2D(const QSize& size, const MapScene& scene, const Map2DView& view,
                   const MapLook& look);

struct Map3DView {
  View3D view;
  bool bubbles = false;
  bool walls = true;
  bool baseLines = false;
  double zoom = 1;
  QPointF pan;  // pixels
};

// Projection of a 3D point (axis units, -100..100) into `area`; depth grows away
// from the viewer.
QPointF ProjectPoint3D(const QRectF& area, const Map3DView& view, double x, double y, double z,
                       double* depth = nullptr);
// The rectangle zoom of the 3D map: the view that fills `area` with `selection`.
Map3DView ZoomView3D(const QRectF& area, const Map3DView& view, const QRectF& selection);

void PaintMap3D(QPainter& p, const QRectF& area, const MapScene& scene, const Map3DView& view,
                const MapLook& look);
QImage RenderMap3D(const QSize& size, const MapScene& scene, const Map3DView& view,
                   const MapLook& look);

}  // namespace vx
