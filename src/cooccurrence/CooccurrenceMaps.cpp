/*
 * Builds the point-and-link scenes of the co-occurrence maps from MDS coordinates and holds the
 * maps' other arithmetic. BuildMap2D and BuildMap3D follow the same path: frequencies() supplies
 * the bubble sizes, RotateByDial turns each point by the dial, clusterOf picks the colour, and
 * addLinks then joins every pair of points whose LinkWidth is positive. BoostDissimilarities
 * changes the dissimilarity matrix before scaling, while BoostMap and PullClusterOnce move the
 * scaled coordinates afterwards. Coordinates are read 1-based through at(i, k); names, frequencies
 * and clusters are 0-based vectors.
 */
#include "cooccurrence/CooccurrenceMaps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx {
namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Any item number outside itemCluster, including a negative one, counts as cluster 1, so a short
// cluster list never reads out of range.
int clusterOf(const std::vector<int>& itemCluster, int item) {
  return item >= 0 && item < int(itemCluster.size()) ? itemCluster[item] : 1;
}

// The frequencies of the map's items and F, the largest one found in the list.
std::vector<double> frequencies(const MapSceneInput& in, int n, double& largest) {
  // Items the callback does not find keep 0.1 and do not raise `largest`. With no callback at all,
  // `largest` stays 0, so BubbleRadius gives every bubble radius 0.
  std::vector<double> f(n, 0.1);
  largest = 0;
  for (int i = 0; i < n && i < in.itemNames.size(); ++i) {
    const double v = in.frequency ? in.frequency(in.itemNames[i]) : -1;
    if (v < 0) continue;
    f[i] = v;
    largest = std::max(largest, v);
  }
  return f;
}

// Links hold indices into scene.points, while the similarity callback gets the points' item
// numbers. In 3D the points are sorted by depth first, so these indices follow the sorted order.
void addLinks(const MapSceneInput& in, MapScene& scene) {
  if (!in.similarity) return;
  const int m = int(scene.points.size());
  for (int a = 0; a < m; ++a)
    for (int b = a + 1; b < m; ++b) {
      const double s = in.similarity(scene.points[a].item, scene.points[b].item);
      const int w = LinkWidth(s, in.linkStrength, in.thinLines);
      if (w > 0) scene.links.push_back({a, b, w});
    }
}

double mapDistance(const MdsCoordinates& c, int i, int j, int dims) {
  double s = 0;
  for (int k = 1; k <= dims; ++k) s += (c.at(i, k) - c.at(j, k)) * (c.at(i, k) - c.at(j, k));
  const double d = std::sqrt(s);
  // In 3D the distance is the square root of the Euclidean distance: a squared sum of 16 gives 4,
  // then 2.
  return dims == 3 ? std::sqrt(d) : d;
}

}  // namespace

// At the default dial of 180 degrees, cos is -1 and sin is about 0, so (x, y) becomes roughly (-x,
// -y).
void RotateByDial(double x, double y, double degrees, double& xr, double& yr) {
  const double t = radians(degrees);
  xr = x * std::cos(t) + y * std::sin(t);
  yr = y * std::cos(t) - x * std::sin(t);
}

// Frequency 25 with a largest of 100 and factor 0.2 gives sqrt(0.25) x 0.2 = 0.1.
double BubbleRadius(double f, double largest, double factor) {
  return largest > 0 ? std::sqrt(f / largest) * factor : 0;
}

int LinkWidth(double s, int p, bool thinLines) {
  // The negated test also returns 0 for a NaN similarity. With p = 50, s = 0.5 gives 500s = 250,
  // span = 90, and round(200 / 90) + 1 = 3; s = 0.1 gives 50, which is not above p, so no line.
  if (!(500 * s > p)) return 0;
  if (thinLines) return 1;
  const double span = (500.0 - p) / 5.0;
  return int(std::nearbyint((500 * s - p) / span)) + 1;
}

MapScene BuildMap2D(const MapSceneInput& in, double* mapRadius) {
  MapScene scene;
  if (!in.coordinates) return scene;
  const MdsCoordinates& c = *in.coordinates;
  double largest = 0;
  const std::vector<double> f = frequencies(in, c.rows, largest);
  double radius = 0;
  // Rows run 1..rows; a one-column layout puts every point on y = 0.
  for (int i = 1; i <= c.rows; ++i) {
    const double x = c.at(i, 1), y = c.cols > 1 ? c.at(i, 2) : 0;
    MapPoint p;
    p.item = i;
    RotateByDial(x, y, in.dialDegrees, p.x, p.y);
    // The distance uses the unrotated point, which gives the same value because the dial rotation
    // keeps distances.
    radius = std::max(radius, std::sqrt(x * x + y * y));
    p.label = i - 1 < in.itemNames.size() ? in.itemNames[i - 1] : QString();
    p.colour = in.clusterColour ? in.clusterColour(clusterOf(in.itemCluster, i)) : Qt::black;
    p.radius = BubbleRadius(f[i - 1], largest, in.bubbleFactor);
    scene.points.push_back(p);
  }
  if (mapRadius) *mapRadius = radius;
  addLinks(in, scene);
  return scene;
}

MapScene BuildMap3D(const MapSceneInput& in) {
  MapScene scene;
  // Fewer than three coordinate columns give an empty scene.
  if (!in.coordinates || in.coordinates->cols < 3) return scene;
  const MdsCoordinates& c = *in.coordinates;
  double largest = 0;
  const std::vector<double> f = frequencies(in, c.rows, largest);
  std::vector<int> order(c.rows);
  for (int i = 0; i < c.rows; ++i) order[i] = i + 1;
  // Points with a higher rounded z come first. Ties compare item numbers as text, so item 10 sorts
  // before item 2; stable_sort keeps the order otherwise.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const double ka = std::nearbyint(1000 * c.at(a, 3)), kb = std::nearbyint(1000 * c.at(b, 3));
    if (ka != kb) return ka > kb;
    return QString::number(a) < QString::number(b);
  });
  for (int i : order) {
    MapPoint p;
    p.item = i;
    double xr = 0, yr = 0;
    RotateByDial(c.at(i, 1), c.at(i, 2), in.dialDegrees, xr, yr);
    // X and Z are rounded to whole hundredths, but Y is not.
    p.x = std::nearbyint(100 * xr);
    p.y = 100 * yr;
    p.z = std::nearbyint(100 * c.at(i, 3));
    p.label = i - 1 < in.itemNames.size() ? in.itemNames[i - 1] : QString();
    p.colour = in.clusterColour ? in.clusterColour(clusterOf(in.itemCluster, i)) : Qt::black;
    p.radius = BubbleRadius(f[i - 1], largest, in.bubbleFactor) * 60;
    scene.points.push_back(p);
  }
  addLinks(in, scene);
  return scene;
}

void BoostDissimilarities(SquareMatrix& d, const std::vector<int>& itemCluster, int k) {
  if (k <= 1) return;
  // Each ordered pair is scaled once, so (i, j) and (j, i) both grow by 1.075.
  for (int i = 1; i <= d.n; ++i)
    for (int j = 1; j <= d.n; ++j)
      if (i != j && clusterOf(itemCluster, i) != clusterOf(itemCluster, j)) d(i, j) *= 1.075;
}

// All sums are taken before any member moves. Two members at x = 2 and x = 4 sum to 6: the first
// goes to 6/2 = 3 and the second to 6/3 = 2. A cluster with no members changes nothing.
void PullClusterOnce(MdsCoordinates& c, const std::vector<int>& itemCluster, int cluster,
                     int dims) {
  std::vector<int> members;
  for (int i = 1; i <= c.rows; ++i)
    if (clusterOf(itemCluster, i) == cluster) members.push_back(i);
  const int count = int(members.size());
  std::vector<double> sum(dims, 0.0);
  for (int i : members)
    for (int k = 1; k <= dims; ++k) sum[k - 1] += c.at(i, k);
  for (int m = 0; m < count; ++m)
    for (int k = 1; k <= dims; ++k) c(members[m], k) = sum[k - 1] / (count + m);
}

int BoostMap(MdsCoordinates& c, const std::vector<int>& itemCluster, int k, int dims,
             const std::atomic<bool>& stop, const std::function<void()>& redraw) {
  // With k <= 1, or fewer columns than `dims`, nothing moves and 0 pulls are returned.
  if (k <= 1 || c.cols < dims) return 0;
  const double factor = dims == 3 ? 1.4 : 2.6;
  const int n = c.rows;
  int pulls = 0;
  // Each pass takes the mean and the largest distance over ordered pairs within the same cluster.
  // `worst` is the cluster that holds the widest pair.
  for (int pass = 0; pass < 5 && !stop; ++pass) {
    double sum = 0, largest = 0;
    long long pairs = 0;
    int worst = 0;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        if (i == j || clusterOf(itemCluster, i) != clusterOf(itemCluster, j)) continue;
        const double d = mapDistance(c, i, j, dims);
        sum += d;
        ++pairs;
        if (d > largest) {
          largest = d;
          worst = clusterOf(itemCluster, i);
        }
      }
    const double mean = pairs ? sum / pairs : 0;
    // In 2D, a mean of 1 and a largest of 3 exceed 2.6 and lead to a pull. The negated test also
    // ends the pass loop when no pairs share a cluster, since both values are then 0.
    if (!(largest > factor * mean) || stop) break;
    // Pull the worst cluster, then the next one left scattered, five at most.
    int cluster = worst;
    // After each pull the pairs are scanned again for the cluster whose widest pair is above
    // factor x mean. A value of 0 ends the chain, and the level test stops it after five pulls in
    // one pass.
    for (int level = 1; cluster && !stop; ++level) {
      PullClusterOnce(c, itemCluster, cluster, dims);
      ++pulls;
      if (level > 4) break;
      double threshold = factor * mean;
      cluster = 0;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          if (i == j || clusterOf(itemCluster, i) != clusterOf(itemCluster, j)) continue;
          const double d = mapDistance(c, i, j, dims);
          if (d > threshold) {
            threshold = d;
            cluster = clusterOf(itemCluster, i);
          }
        }
    }
    // Reached only by passes that pulled, because a pass without a pull breaks out earlier.
    if (redraw) redraw();
  }
  return pulls;
}

View3D DragRotation(const View3D& start, double dx, double dy, double width, double height) {
  View3D v = start;
  // Dragging 50 of a 200-wide view adds 25 degrees. Upward drags (negative dy) raise the
  // elevation. A zero width or height leaves that angle unchanged.
  if (width > 0) v.rotation = start.rotation + int(std::nearbyint(dx / width * 100));
  if (height > 0) v.elevation = start.elevation + int(std::nearbyint(-dy / height * 100));
  return v;
}

// The step directions are not reset, so a restart keeps the directions of the last run.
void RockingAnimation::start(const View3D& view) {
  base_ = view;
  rotationOffset_ = elevationOffset_ = 0;
  amplitude_ = 13;
}

View3D RockingAnimation::tick(const std::function<bool()>& coin) {
  // The first swing turns at 13; after the first reversal the limit widens to 25 for the rest of
  // the run. Angles are not wrapped into 0..359.
  if (std::abs(rotationOffset_) >= amplitude_) {
    rotationStep_ = -rotationStep_;
    amplitude_ = 25;
  }
  rotationOffset_ += rotationStep_;
  // Each time an offset comes back to 0, the coin picks the next direction afresh.
  if (rotationOffset_ == 0) rotationStep_ = coin() ? 1 : -1;
  if (std::abs(elevationOffset_) >= 25) elevationStep_ = -elevationStep_;
  elevationOffset_ += elevationStep_;
  if (elevationOffset_ == 0) elevationStep_ = coin() ? 1 : -1;
  return View3D{base_.rotation + rotationOffset_, base_.elevation + elevationOffset_};
}

void FlipAxes(MdsCoordinates& c, double dialDegrees) {
  if (c.cols < 3) return;
  for (int i = 1; i <= c.rows; ++i) {
    double x = 0, y = 0;
    // The dial rotation is written into the coordinates, so after the axes are cycled the points
    // no longer carry the dial angle.
    RotateByDial(c.at(i, 1), c.at(i, 2), dialDegrees, x, y);
    const double z = c.at(i, 3);
    c(i, 1) = y;
    c(i, 2) = z;
    c(i, 3) = x;
  }
}

QString ToleranceText(int digits) {
  // For 6 digits, "0.000001000" is trimmed to "0.000001"; for 0 digits, "1.000000000" becomes
  // "1."; the dot is then dropped, leaving "1".
  QString s = QString::number(std::pow(10.0, -digits), 'f', 9);
  while (s.endsWith(u'0')) s.chop(1);
  if (s.endsWith(u'.')) s.chop(1);
  return s;
}

QString SeedHistoryLine(bool threeD, double stress, int seed) {
  // The 2D line has two spaces before "Seed:" and the 3D line three; SeedFromHistoryLine parses
  // both.
  return (threeD ? QStringLiteral("3D - Stress: %1   Seed: %2")
                 : QStringLiteral("2D - Stress: %1  Seed: %2"))
      .arg(QString::number(stress, 'f', 8))
      .arg(seed);
}

QString SeedFromHistoryLine(const QString& line) {
  const int at = line.indexOf(QStringLiteral("Seed:"));
  // The offset of 6 skips "Seed:" and the following space; a line without "Seed:" gives an empty
  // string.
  return at < 0 ? QString() : line.mid(at + 6).trimmed();
}

int SeedFromField(const QString& text) {
  bool ok = false;
  // Empty or non-numeric text fails toInt and gives 0.
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

QString ScalingStatus(double stress, double fit, double seconds) {
  // The fit is squared for the R² figure.
  return QStringLiteral(" Stress = %1    R² = %2  Time: %3")
      .arg(QString::number(stress, 'f', 5), QString::number(fit * fit, 'f', 4),
           QString::number(seconds, 'f', 1));
}

}  // namespace vx
