/*
 * Builds a circular dendrogram from an item list and a list of merge lines, and turns it into
 * drawable data. Create must run first: it cuts the merge tree into clusters and keeps the items
 * of long enough runs. Redraw then produces a CircularDrawing of labels, arcs and spokes without
 * painting anything, and records the size, radius and step in mutable fields. SelectCluster uses
 * those fields to map a click back to a cluster, so it needs a prior Redraw.
 * PaintCircularDendrogram and RenderCircularDendrogram put a finished drawing onto a painter or a
 * white image.
 */
#include "cooccurrence/CircularDendrogram.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "cooccurrence/DendrogramLayout.h"

namespace vx {
namespace {

constexpr double kPi = 3.14159265359;
constexpr QChar kUnit(31);

// The y offset is subtracted because screen y grows downward, so degrees run counter-clockwise
// from the right, as in the arc calls of QPainterPath; points are rounded to whole pixels.
QPointF pointAt(QPoint centre, double r, double degrees) {
  const double a = degrees * kPi / 180;
  return QPointF(centre.x() + std::lround(r * std::cos(a)),
                 centre.y() - std::lround(r * std::sin(a)));
}

// The palette colour made deeper for lines and labels.
QColor itemColor(QColor c) {
  float h, s, l, a;
  c.getHslF(&h, &s, &l, &a);
  // The colour is deepened for lines and labels: for example, saturation 0.5 and lightness 0.6
  // become about 0.667 and 0.48.
  s = std::min(1.0f, s + 40.0f / 240.0f);
  l *= 0.8f;
  // Qt reports hue -1 for achromatic colours, so it is raised to 0 before rebuilding.
  return QColor::fromHslF(std::max(0.0f, h), s, l, a);
}

}  // namespace

void TCircularDendrogram::Create(const QStringList& mapList, const QStringList& orderList,
                                 int nbClusters, int minItems,
                                 const std::function<void(const QString&)>& notice) {
  bool ok = false;
  // The first map line is the item count; if it does not parse, notice gets that line and no item
  // is taken.
  int n = mapList.isEmpty() ? 0 : mapList[0].trimmed().toInt(&ok);
  if (!ok) {
    if (notice && !mapList.isEmpty()) notice(mapList[0]);
    n = 0;
  }
  MergeLines = orderList;
  CircleItems = mapList.mid(1, n);
  std::vector<int> cluster(CircleItems.size());
  // Each item starts in its own cluster, numbered from 1.
  for (int i = 0; i < int(cluster.size()); ++i) cluster[i] = i + 1;
  // Only the first merges are applied, so that nbClusters remain. For example, 10 merge lines with
  // nbClusters 3 apply 8 merges. When the count is negative, no merge is applied.
  const int merges = int(MergeLines.size()) - nbClusters + 1;
  for (int m = 0; m < merges && m < MergeLines.size(); ++m) {
    const QStringList parts = MergeLines[m].split(u'\t');
    const int a = CircleItems.indexOf(parts.value(0));
    const int b = CircleItems.indexOf(parts.value(1));
    // A skipped merge still uses up one of the counted merges, so more clusters than nbClusters
    // can remain.
    if (a < 0 || b < 0) {
      if (notice) notice(MergeLines[m]);
      continue;
    }
    // All of b's cluster takes a's number.
    const int from = cluster[b], to = cluster[a];
    for (int& c : cluster)
      if (c == from) c = to;
  }
  // Runs of one cluster along the circle, numbered; short runs leave.
  QStringList kept;
  ItemCluster.clear();
  int number = 0;
  // Clusters are numbered by consecutive runs. For example, with minItems 2, the clusters
  // [1,1,2,3,3] keep two runs, numbered 1 and 2, and drop the middle item.
  for (int i = 0; i < int(cluster.size());) {
    int j = i;
    while (j < int(cluster.size()) && cluster[j] == cluster[i]) ++j;
    const bool keep = j - i >= minItems;
    if (keep) ++number;
    for (int k = i; k < j; ++k)
      if (keep) {
        kept << CircleItems[k];
        ItemCluster.push_back(number);
      }
    i = j;
  }
  CircleItems = kept;
  // Item positions have changed, so the selection is reset to the bare separator.
  selection = QString(kUnit);
}

void TCircularDendrogram::SetOptions(int linkType, int margin, bool fullLinks, bool centerLinks) {
  LinkType = linkType;
  Margin = std::clamp(margin, 0, 100);
  FullLinks = fullLinks;
  CenterLinks = centerLinks;
}

CircularDrawing TCircularDendrogram::Redraw(QSize size, const DendrogramMetrics& metrics,
                                            const std::function<QColor(int)>& palette) const {
  CircularDrawing d;
  d.size = size;
  const int n = CircleItems.size();
  // A LinkType below 2 falls back to DefaultLinkType.
  const int linkType = LinkType < 2 ? DefaultLinkType : LinkType;
  // For example, a 500x400 picture gives D 392 and R0 145. P is then round(4·π·145) = 1822, twice
  // the circumference at R0.
  const int D = int(std::lround(0.98 * std::min(size.width(), size.height())));
  d.diameter = D;
  d.centre = QPoint(size.width() / 2, size.height() / 2);
  if (n == 0 || D <= 0) return d;
  const int R0 = int(std::lround(D / 2.7));
  const double P = std::lround(2 * R0 * kPi * 2);
  // Label size: grows until the labels no longer fit around the circle or across it.
  QString widest;
  int widestWidth = -1;
  for (const QString& item : CircleItems)
    if (metrics.textWidth(item, 8, false) > widestWidth) {
      widestWidth = metrics.textWidth(item, 8, false);
      widest = item;
    }
  int fontSize = 4;
  // The widest label is chosen at size 8 and is assumed to stay widest at other sizes; the loop
  // stops at size 51 at the latest.
  for (; fontSize < 51; ++fontSize)
    if (n * metrics.textHeight(fontSize) > 1.3 * P ||
        metrics.textWidth(widest, fontSize, false) > D / 4.0)
      break;
  const int h = std::max(1, metrics.textHeight(fontSize));
  const int labelWidth = metrics.textWidth(widest, fontSize, false);
  // R leaves room for the labels outside the circle: with D 392 and labels 60 wide, R is 158.
  const int R = int(std::lround((D - labelWidth) / 2.1));
  // s is the angle taken by one line of label height.
  const double s = 360.0 / (P / h);
  d.fontSize = fontSize;
  d.radius = R;
  d.labelWidth = labelWidth;
  d.labelStep = s;
  // These values are kept for SelectCluster, which must use the same geometry.
  lastSize_ = size;
  lastRadius_ = R;
  lastStep_ = s / 2;

  const auto selected = [&](int i) { return selection.contains(kUnit + CircleItems[i] + kUnit); };
  std::vector<double> angle(n), mid(n);
  // A radius of R-5 marks an item that no arc holds yet; sideAngle relies on this.
  std::vector<int> radius(n, R - 5);
  std::vector<QColor> color(n);
  for (int i = 0; i < n; ++i) {
    const QColor base = palette ? palette(ItemCluster[i]) : QColor(Qt::darkBlue);
    color[i] = selected(i) ? QColor(Qt::black) : itemColor(base);
    // Items are evenly spaced; for example, 8 items sit 45 degrees apart.
    const double theta = 360.0 / n * i;
    angle[i] = theta;
    CircularDrawing::Label label;
    label.text = CircleItems[i];
    label.color = color[i];
    label.bold = selected(i);
    label.fontSize = fontSize;
    // Labels on the right half start at the circle and are turned by -theta, because Qt rotates
    // clockwise on screen.
    if (theta <= 90 || theta >= 270) {
      label.at = pointAt(d.centre, R, theta);
      label.rotation = -theta;
    } else {
      // Turned by half a circle so that it reads left to right and ends at the circle.
      label.at = pointAt(d.centre, R + labelWidth, theta - s);
      label.rotation = -(theta - 180);
    }
    d.labels.push_back(label);
  }
  d.angles = angle;

  // Lines become thicker from font size 9.
  const int baseWidth = fontSize < 9 ? 1 : 2;
  const double m = 360.0 / (1.4 * P / h);
  int drawn = 0;
  for (const QString& line : MergeLines) {
    const QStringList parts = line.split(u'\t');
    const int a = CircleItems.indexOf(parts.value(0));
    const int b = CircleItems.indexOf(parts.value(1));
    // A merge that crosses clusters or names a dropped item is not drawn.
    if (a < 0 || b < 0 || ItemCluster[a] != ItemCluster[b]) continue;
    CircularDrawing::Stroke stroke;
    stroke.color = selected(a) ? QColor(Qt::black) : color[a];
    stroke.width = baseWidth + (selected(a) ? 1 : 0);
    int u;
    if (linkType == 1) {
      ++drawn;
      // With straight links, later merges get smaller arcs. For example, the third of 10 gives
      // 0.7R, and Margin 50 blends this to 0.5R + 0.35R = 0.85R.
      u = int(std::lround(double(n - drawn) / n * R));
      if (Margin > 0) u = int(std::lround(Margin * R / 100.0 + (100 - Margin) * u / 100.0));
    } else {
      u = int(std::lround(0.98 * R));
    }
    u -= 2;
    const auto sideAngle = [&](int i) {
      double x = angle[i];
      // An item still on the circle has its end moved back by m on the right half and by 0.6m on
      // the left half.
      if (radius[i] == R - 5) x -= (x <= 90 || x >= 270) ? m : 0.6 * m;
      return x;
    };
    const double A = sideAngle(a), B = sideAngle(b);
    if (linkType == 1) {
      stroke.path.moveTo(pointAt(d.centre, radius[a], A));
      stroke.path.lineTo(pointAt(d.centre, u, A));
      stroke.path.moveTo(pointAt(d.centre, radius[b], B));
      stroke.path.lineTo(pointAt(d.centre, u, B));
    }
    // The sweep is brought into (-180, 180] so that the arc takes the shorter way round.
    double sweep = B - A;
    while (sweep > 180) sweep -= 360;
    while (sweep <= -180) sweep += 360;
    const QRectF box(d.centre.x() - u, d.centre.y() - u, 2.0 * u, 2.0 * u);
    stroke.path.arcMoveTo(box, A);
    stroke.path.arcTo(box, A, sweep);
    d.strokes.push_back(stroke);
    d.arcRadii.push_back(u);
    // The two joined runs now hang from the arc.
    const double aAngle = angle[a], bAngle = angle[b];
    // The run is widened past neighbours sharing a's or b's angle, because items already hung from
    // one arc share its middle angle. The whole span then takes radius u and a's colour, so later
    // merges start from this arc.
    int first = a;
    for (int k = 0; k < n && angle[(first - 1 + n) % n] == aAngle && (first - 1 + n) % n != b; ++k)
      first = (first - 1 + n) % n;
    int last = b;
    for (int k = 0; k < n && angle[(last + 1) % n] == bAngle && (last + 1) % n != a; ++k)
      last = (last + 1) % n;
    const double middle = (A + B) / 2;
    for (int i = first, k = 0; k < n; i = (i + 1) % n, ++k) {
      radius[i] = u;
      color[i] = color[a];
      if (linkType == 1) angle[i] = middle;
      if (i == last) break;
    }
  }

  if (FullLinks && CenterLinks) {
    for (int i = 0; i < n; ++i) {
      // The spoke leaves from midway between the lowest and highest start angle of the item's
      // cluster.
      double lo = 1e9, hi = -1e9;
      for (int j = 0; j < n; ++j)
        if (ItemCluster[j] == ItemCluster[i]) {
          lo = std::min(lo, d.angles[j]);
          hi = std::max(hi, d.angles[j]);
        }
      const double middle = (lo + hi) / 2;
      CircularDrawing::Stroke spoke;
      spoke.color = selected(i) ? QColor(Qt::black) : color[i];
      if (linkType == 1) {
        spoke.width = selected(i) ? 2 : 1;
        spoke.path.moveTo(pointAt(d.centre, radius[i], middle));
        spoke.path.lineTo(d.centre);
      } else {
        spoke.width = baseWidth + (selected(i) ? 1 : 0);
        // The curved spoke bends from the item's start angle towards the cluster middle, with
        // control radii blended by Margin; from Margin 99 up it is a straight line.
        if (Margin < 99) {
          const double start = d.angles[i] - s;
          spoke.path.moveTo(pointAt(d.centre, radius[i], start));
          spoke.path.cubicTo(pointAt(d.centre, std::lround((Margin + 200) * R / 300.0), start),
                             pointAt(d.centre, std::lround((Margin + 100) * R / 200.0), middle),
                             pointAt(d.centre, std::lround(Margin * R / 100.0), middle));
          spoke.path.lineTo(d.centre);
        } else {
          spoke.path.moveTo(pointAt(d.centre, std::lround(0.98 * R), middle));
          spoke.path.lineTo(d.centre);
        }
      }
      d.strokes.push_back(spoke);
    }
  }
  return d;
}

void TCircularDendrogram::SelectCluster(int x, int y) {
  const int n = CircleItems.size();
  selection = QString(kUnit);
  if (n == 0 || lastSize_.isEmpty()) return;
  const int D = int(std::lround(0.98 * std::min(lastSize_.width(), lastSize_.height())));
  const QPoint centre(lastSize_.width() / 2, lastSize_.height() / 2);
  const double dx = x - centre.x(), dy = centre.y() - y;
  const long distance = std::lround(std::hypot(dx, dy));
  // A click inside Margin percent of the radius or beyond D/2 selects nothing.
  if (distance < Margin * lastRadius_ / 100.0 || distance > D / 2) return;
  double degrees = std::atan2(dy, dx) * 180 / kPi;
  if (degrees < 0) degrees += 360;
  // Adding half a label step before rounding maps the angle to the nearest item. For example, with
  // 8 items, 100 degrees gives index 2.
  int index = int(std::lround((degrees + lastStep_) / (360.0 / n)));
  // Angles near 360 round to n and wrap to the first item.
  if (index >= n) index = 0;
  for (int i = 0; i < n; ++i)
    if (ItemCluster[i] == ItemCluster[index]) selection += CircleItems[i] + kUnit;
}

void PaintCircularDendrogram(QPainter& p, const CircularDrawing& d) {
  p.setRenderHint(QPainter::Antialiasing);
  for (const CircularDrawing::Stroke& s : d.strokes) {
    p.setPen(QPen(s.color, s.width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(s.path);
  }
  QFont font(QStringLiteral("Arial"));
  for (const CircularDrawing::Label& l : d.labels) {
    font.setPixelSize(std::max(1, l.fontSize));
    font.setBold(l.bold);
    p.setFont(font);
    p.setPen(l.color);
    p.save();
    p.translate(l.at);
    p.rotate(l.rotation);
    // The baseline is placed at the ascent, so the text's top-left corner lies at the anchor
    // point.
    p.drawText(QPointF(0, QFontMetrics(font).ascent()), l.text);
    p.restore();
  }
}

QImage RenderCircularDendrogram(const CircularDrawing& d) {
  // The image is at least 1x1 even for an empty size.
  QImage image(d.size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  PaintCircularDendrogram(p, d);
  return image;
}

}  // namespace vx
