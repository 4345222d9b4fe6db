/*
 * Paints the 2D and 3D co-occurrence point maps with QPainter and renders them into images. The 2D
 * path uses Map2DGeometry to map axis units into a plot rectangle inset from the area, then draws
 * the frame, the dashed zero axes, the link lines and finally every point with its label. The 3D
 * path projects each point through a turn about the vertical axis and a tilt, draws the optional
 * walls and the links, and then draws the points from far to near. Both painters save and restore
 * the painter state. The Render functions only wrap them in a new ARGB image filled with the
 * background.
 */
#include "cooccurrence/MapDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vx {
namespace {

// Pixels kept free around the plot for the title and frame. The title band is kMargin - 4 tall,
// and the 2D plot takes 12 more on the left and 8 more at the bottom.
constexpr double kMargin = 28;

double mapDrawingRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Converts a transparency percentage to alpha: 30 gives alpha 0.7. Values outside 0..100 are
// clamped to opaque or to fully transparent.
QColor withAlpha(QColor c, int transparencyPercent) {
  c.setAlphaF(std::clamp(1.0 - transparencyPercent / 100.0, 0.0, 1.0));
  return c;
}

// The title is centred in the band at the top of the area, in the label font.
void drawTitle(QPainter& p, const QRectF& area, const MapLook& look) {
  if (look.title.isEmpty()) return;
  p.setPen(Qt::black);
  p.setFont(look.labelFont);
  p.drawText(QRectF(area.left(), area.top() + 2, area.width(), kMargin - 4), Qt::AlignCenter,
             look.title);
}

// A regular shape of `corners` corners around `at`, the first at `degrees`.
QPolygonF shape(const QPointF& at, double r, int corners, double degrees) {
  // Corners are evenly spaced and y is negated because screen y grows downward, so angles turn
  // counter-clockwise as on a map. With 3 corners, 90 gives a triangle pointing up, 270 one
  // pointing down, 180 one pointing left and 0 one pointing right.
  QPolygonF poly;
  for (int k = 0; k < corners; ++k) {
    const double a = mapDrawingRadians(degrees + 360.0 * k / corners);
    poly << at + QPointF(r * std::cos(a), -r * std::sin(a));
  }
  return poly;
}

// Style numbers follow MapLook::pointStyle. Style 9 is drawn as the same up triangle as 2. Style 5
// has a fixed radius of 1.5 px whatever r is. Any other value, including 1, gives a circle of
// radius r.
void drawMarker(QPainter& p, const QPointF& at, double r, int style) {
  switch (style) {
    case 0:
      p.drawRect(QRectF(at - QPointF(r, r), QSizeF(2 * r, 2 * r)));
      break;
    case 2:
    case 9:
      p.drawPolygon(shape(at, r, 3, 90));
      break;
    case 3:
      p.drawPolygon(shape(at, r, 3, 270));
      break;
    case 4:
      p.drawPolygon(shape(at, r, 4, 90));
      break;
    case 5:
      p.drawEllipse(at, 1.5, 1.5);
      break;
    case 6:
      p.drawPolygon(shape(at, r, 3, 180));
      break;
    case 7:
      p.drawPolygon(shape(at, r, 3, 0));
      break;
    case 8:
      p.drawPolygon(shape(at, r, 6, 0));
      break;
    case 10: {
      // The default odd-even fill of a path with two concentric ellipses leaves the inner disc
      // unfilled, which makes the ring.
      QPainterPath ring;
      ring.addEllipse(at, r, r);
      ring.addEllipse(at, r / 2, r / 2);
      p.drawPath(ring);
      break;
    }
    default:
      p.drawEllipse(at, r, r);
  }
}

// The outline is the point colour darkened by the factor 140. Bubbles are semi-transparent circles
// of bubblePixels radius; otherwise the marker uses pointSize. In both modes the label sits up and
// to the right, pointSize + 2 px away on each axis.
void drawPoint(QPainter& p, const QPointF& at, const MapPoint& pt, double bubblePixels, bool bubble,
               const MapLook& look) {
  p.setPen(QPen(pt.colour.darker(140), 1));
  if (bubble) {
    p.setBrush(withAlpha(pt.colour, look.transparency));
    p.drawEllipse(at, bubblePixels, bubblePixels);
  } else {
    p.setBrush(pt.colour);
    drawMarker(p, at, look.pointSize, look.pointStyle);
  }
  p.setPen(Qt::black);
  p.drawText(at + QPointF(look.pointSize + 2, -look.pointSize - 2), pt.label);
}

}  // namespace

Map2DGeometry::Map2DGeometry(const QRectF& area, const Map2DView& view) : view_(view) {
  // The insets are 40 on the left, 28 at the top, 28 on the right and 36 at the bottom. A 400x300
  // area gives a plot 332 wide and 236 tall.
  plot_ = area.adjusted(kMargin + 12, kMargin, -kMargin, -kMargin - 8);
}

// Maps linearly, with y flipped so that larger values are drawn higher. A zero or negative span
// puts the point at the plot's centre on that axis. Example: with a view of -1..1 and a plot at
// left 40, 332 wide, x = 0 maps to 40 + 0.5 * 332 = 206.
QPointF Map2DGeometry::toScreen(double x, double y) const {
  const double w = view_.xMax - view_.xMin, h = view_.yMax - view_.yMin;
  return {plot_.left() + (w > 0 ? (x - view_.xMin) / w : 0.5) * plot_.width(),
          plot_.bottom() - (h > 0 ? (y - view_.yMin) / h : 0.5) * plot_.height()};
}

// Inverse of toScreen, used to turn a rubber-band zoom rectangle into axis limits.
QPointF Map2DGeometry::toMap(const QPointF& s) const {
  const double w = view_.xMax - view_.xMin, h = view_.yMax - view_.yMin;
  return {view_.xMin + (s.x() - plot_.left()) / plot_.width() * w,
          view_.yMin + (plot_.bottom() - s.y()) / plot_.height() * h};
}

// Only the horizontal scale is used, so bubble radii stay circular even when the two axes scale
// differently.
double Map2DGeometry::pixelsPerUnit() const {
  const double w = view_.xMax - view_.xMin;
  return w > 0 ? plot_.width() / w : 1;
}

// Adds a margin of one eighth: r = 8 gives -9..9 on both axes. When r <= 0 the default -1..1 view
// is kept.
Map2DView SquareView(double r, bool bubbles) {
  Map2DView v;
  v.bubbles = bubbles;
  if (r > 0) {
    const double e = r + r / 8;
    v.xMin = v.yMin = -e;
    v.xMax = v.yMax = e;
  }
  return v;
}

void PaintMap2D(QPainter& p, const QRectF& area, const MapScene& scene, const Map2DView& view,
                const MapLook& look) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(area, look.background);
  drawTitle(p, area, look);
  const Map2DGeometry g(area, view);
  p.setPen(QPen(Qt::gray, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(g.plot());
  // From here on drawing is clipped to the plot, so lines and points outside a zoomed view are cut
  // at the frame.
  p.setClipRect(g.plot());
  p.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 1, Qt::DashLine));
  // These axis lines pass through 0 and span the view; when 0 lies outside the view they fall
  // outside the clip and do not appear.
  p.drawLine(g.toScreen(view.xMin, 0), g.toScreen(view.xMax, 0));
  p.drawLine(g.toScreen(0, view.yMin), g.toScreen(0, view.yMax));
  // Links are drawn before the points so that markers cover the line ends. from and to must be
  // valid indices into scene.points.
  for (const MapLink& l : scene.links) {
    p.setPen(QPen(look.linkColour, l.width));
    const MapPoint& a = scene.points[l.from];
    const MapPoint& b = scene.points[l.to];
    p.drawLine(g.toScreen(a.x, a.y), g.toScreen(b.x, b.y));
  }
  p.setFont(look.labelFont);
  for (const MapPoint& pt : scene.points)
    drawPoint(p, g.toScreen(pt.x, pt.y), pt, pt.radius * g.pixelsPerUnit(), view.bubbles, look);
  p.restore();
}

QImage RenderMap2D(const QSize& size, const MapScene& scene, const Map2DView& view,
                   const MapLook& look) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(look.background);
  QPainter p(&img);
  PaintMap2D(p, QRectF(QPointF(0, 0), QSizeF(size)), scene, view, look);
  return img;
}

QPointF ProjectPoint3D(const QRectF& area, const Map3DView& v, double x, double y, double z,
                       double* depth) {
  const double a = mapDrawingRadians(v.view.rotation), e = mapDrawingRadians(v.view.elevation);
  // Turn about the vertical axis, then tilt about the horizontal one.
  const double x1 = x * std::cos(a) + z * std::sin(a);
  const double z1 = -x * std::sin(a) + z * std::cos(a);
  const double y2 = y * std::cos(e) - z1 * std::sin(e);
  const double z2 = y * std::sin(e) + z1 * std::cos(e);
  if (depth) *depth = z2;
  const QRectF plot = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
  // At zoom 1, the cube's half-diagonal 100√3 fits half of the smaller plot side, so no point of
  // the -100..100 cube leaves the plot under any rotation. Example: a 400x400 area gives a 344 px
  // plot and a scale of 344 / 346.4, about 0.99 px per unit.
  const double scale = std::min(plot.width(), plot.height()) / (2 * 100 * std::sqrt(3.0)) * v.zoom;
  // Pan is in pixels and is added after scaling; y is negated for screen coordinates.
  return {plot.center().x() + v.pan.x() + x1 * scale, plot.center().y() + v.pan.y() - y2 * scale};
}

Map3DView ZoomView3D(const QRectF& area, const Map3DView& view, const QRectF& sel) {
  Map3DView v = view;
  // Selections under 2 px on a side return the view unchanged.
  if (sel.width() < 2 || sel.height() < 2) return v;
  const QRectF plot = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const double f = std::min(plot.width() / sel.width(), plot.height() / sel.height());
  // The selection's centre goes to the plot's centre, then everything grows by f.
  const QPointF shift = plot.center() - sel.center();
  // Scaling pan + shift by f keeps the selection's centre at the plot centre under the new zoom.
  // Example: a 300x300 plot and a 100x50 selection give f = min(3, 6) = 3.
  v.pan = (view.pan + shift) * f;
  v.zoom = view.zoom * f;
  return v;
}

void PaintMap3D(QPainter& p, const QRectF& area, const MapScene& scene, const Map3DView& view,
                const MapLook& look) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(area, look.background);
  p.setClipRect(area);
  drawTitle(p, area, look);
  const auto at = [&](double x, double y, double z) { return ProjectPoint3D(area, view, x, y, z); };
  // The walls are drawn first, so links and points always cover them.
  if (view.walls) {
    const QColor wall(0xF2, 0xF2, 0xF2), frame(0xAA, 0xAA, 0xAA);
    p.setPen(QPen(frame, 1));
    p.setBrush(wall);
    // Back wall, left wall and floor of the cube -100 .. 100.
    const std::array<std::array<double, 3>, 4> back{
        {{-100, -100, 100}, {100, -100, 100}, {100, 100, 100}, {-100, 100, 100}}};
    const std::array<std::array<double, 3>, 4> left{
        {{-100, -100, -100}, {-100, -100, 100}, {-100, 100, 100}, {-100, 100, -100}}};
    const std::array<std::array<double, 3>, 4> floor{
        {{-100, -100, -100}, {100, -100, -100}, {100, -100, 100}, {-100, -100, 100}}};
    for (const auto* face : {&back, &left, &floor}) {
      QPolygonF poly;
      for (const auto& c : *face) poly << at(c[0], c[1], c[2]);
      p.drawPolygon(poly);
    }
  }
  // Links are drawn in scene order without depth sorting, so they are all under every point.
  for (const MapLink& l : scene.links) {
    p.setPen(QPen(look.linkColour, l.width));
    const MapPoint& a = scene.points[l.from];
    const MapPoint& b = scene.points[l.to];
    p.drawLine(at(a.x, a.y, a.z), at(b.x, b.y, b.z));
  }
  // Far points first, so that near ones cover them.
  std::vector<std::pair<double, int>> order;
  for (int i = 0; i < int(scene.points.size()); ++i) {
    double depth = 0;
    const MapPoint& pt = scene.points[i];
    ProjectPoint3D(area, view, pt.x, pt.y, pt.z, &depth);
    // Negating the depth makes the ascending sort put the largest depth, the farthest point,
    // first. stable_sort keeps scene order among equal depths.
    order.emplace_back(-depth, i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const QRectF plot = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
  // Repeats ProjectPoint3D's scale, so bubble radii given in axis units match the projected
  // positions.
  const double pixelsPerUnit =
      std::min(plot.width(), plot.height()) / (2 * 100 * std::sqrt(3.0)) * view.zoom;
  p.setFont(look.labelFont);
  for (const auto& [key, i] : order) {
    const MapPoint& pt = scene.points[i];
    const QPointF s = at(pt.x, pt.y, pt.z);
    if (view.baseLines) {
      p.setPen(QPen(pt.colour, 1, Qt::DotLine));
      // Each base line is dotted and runs from the point straight down to the floor at y = -100,
      // at the same x and z.
      p.drawLine(s, at(pt.x, -100, pt.z));
    }
    drawPoint(p, s, pt, pt.radius * pixelsPerUnit, view.bubbles, look);
  }
  p.restore();
}

QImage RenderMap3D(const QSize& size, const MapScene& scene, const Map3DView& view,
                   const MapLook& look) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(look.background);
  QPainter p(&img);
  PaintMap3D(p, QRectF(QPointF(0, 0), QSizeF(size)), scene, view, look);
  return img;
}

}  // namespace vx
