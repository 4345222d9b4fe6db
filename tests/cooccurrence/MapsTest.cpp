// The arithmetic of the co-occurrence maps: dial rotation, bubbles, link widths,
// cluster boosting, the 3D view (drag, rocking, axis flip), the history texts, and
// the drawing of both maps. Boost: the first 2D pull is hand-computed, the pull
// counts and the 3D positions come from boost_expected.py beside this file.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "cooccurrence/CooccurrenceMaps.h"
#include "cooccurrence/MapDrawing.h"

namespace vx {
namespace {

TEST(Maps, DialRotation) {
  const struct {
    double x, y, degrees, xr, yr;
  } rows[] = {{1, 0, 90, 0, -1},
              {0, 1, 90, 1, 0},
              {1, 2, 180, -1, -2},
              {1, 2, 0, 1, 2},
              {1, 0, 181, -0.999847695156, 0.017452406437}};
  for (const auto& r : rows) {
    double x = 0, y = 0;
    RotateByDial(r.x, r.y, r.degrees, x, y);
    EXPECT_NEAR(x, r.xr, 1e-9) << r.degrees;
    EXPECT_NEAR(y, r.yr, 1e-9) << r.degrees;
  }
}

TEST(Maps, LinkWidths) {
  const struct {
    double s;
    int p;
    bool thin;
    int width;
  } rows[] = {
      {1.0, 50, false, 6},    // (500 - 50) / (450 / 5) + 1
      {1.0, 500, false, 0},   // at 500 no line
      {0.5, 50, false, 3},    // round(200 / 90) + 1
      {0.01, 0, false, 1},    // at 0 every positive similarity gets a line
      {0.0, 0, false, 0},     // but not a zero one
      {0.1, 50, false, 0},    // 500 s = p: no line
      {0.9, 50, true, 1},     // "Thin lines"
      {0.74, 100, false, 4},  // round(270 / 80) + 1
  };
  for (const auto& r : rows)
    EXPECT_EQ(LinkWidth(r.s, r.p, r.thin), r.width) << r.s << " at " << r.p;
}

// Frequencies A 10, B 40, C missing: F = 40 and C counts as 0.1.
MapSceneInput threeItems(const MdsCoordinates& c) {
  MapSceneInput in;
  in.coordinates = &c;
  in.itemNames = {"A", "B", "C"};
  in.itemCluster = {0, 1, 2, 2};
  in.clusterColour = [](int k) { return k == 1 ? QColor(Qt::red) : QColor(Qt::blue); };
  in.frequency = [](const QString& item) { return item == "A" ? 10.0 : item == "B" ? 40.0 : -1.0; };
  in.dialDegrees = 0;
  return in;
}

TEST(Maps, Map2DScene) {
  MdsCoordinates c;
  c.resize(3, 2);
  c(1, 1) = 1;
  c(2, 1) = -0.5;
  c(2, 2) = 0.5;
  c(3, 1) = 0.3;
  c(3, 2) = -1;
  MapSceneInput in = threeItems(c);
  in.similarity = [](int a, int b) { return a + b == 3 ? 1.0 : 0.05; };
  double radius = 0;
  const MapScene s = BuildMap2D(in, &radius);
  ASSERT_EQ(s.points.size(), 3u);
  EXPECT_NEAR(radius, std::sqrt(0.09 + 1), 1e-12);
  EXPECT_NEAR(s.points[0].radius, 0.1, 1e-12);  // sqrt(10 / 40) x 0.2
  EXPECT_NEAR(s.points[1].radius, 0.2, 1e-12);
  EXPECT_NEAR(s.points[2].radius, std::sqrt(0.1 / 40) * 0.2, 1e-12);
  EXPECT_EQ(s.points[0].colour, QColor(Qt::red));
  EXPECT_EQ(s.points[2].colour, QColor(Qt::blue));
  ASSERT_EQ(s.links.size(), 1u);  // only A-B (similarity 1) passes p = 50
  EXPECT_EQ(s.links[0].width, 6);
  // The dial turns every point.
  in.dialDegrees = 90;
  const MapScene turned = BuildMap2D(in);
  EXPECT_NEAR(turned.points[0].x, 0, 1e-12);
  EXPECT_NEAR(turned.points[0].y, -1, 1e-12);
}

TEST(Maps, Map3DSceneOrder) {
  // Ten points so that the tie order by item number as text shows ("10" < "2").
  MdsCoordinates c;
  c.resize(10, 3);
  for (int i = 1; i <= 10; ++i) c(i, 3) = i == 1 ? 0.5 : 0.1;
  c(10, 3) = 0.1002;  // same key as 0.1 after round(1000 z)
  c(3, 3) = 0.9;
  c(2, 1) = 0.123;
  c(2, 2) = 0.456;
  MapSceneInput in = threeItems(c);
  in.itemNames = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  const MapScene s = BuildMap3D(in);
  std::vector<int> order;
  for (const MapPoint& p : s.points) order.push_back(p.item);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 10, 2, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(s.points[3].x, 12);  // round(100 x')
  EXPECT_DOUBLE_EQ(s.points[3].y, 45.6);
  EXPECT_EQ(s.points[3].z, 10);
  // No item of the map is in the list: F = 0 and no bubble is drawn.
  EXPECT_EQ(s.points[0].radius, 0.0);
}

TEST(Maps, BoostDissimilarities) {
  SquareMatrix d;
  d.resize(3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) d(i, j) = i == j ? 0 : 1;
  BoostDissimilarities(d, {0, 1, 1, 2}, 1);  // k = 1: nothing
  EXPECT_EQ(d(1, 3), 1.0);
  BoostDissimilarities(d, {0, 1, 1, 2}, 2);
  EXPECT_EQ(d(1, 2), 1.0);
  EXPECT_DOUBLE_EQ(d(1, 3), 1.075);
  EXPECT_DOUBLE_EQ(d(3, 2), 1.075);
  EXPECT_EQ(d(3, 3), 0.0);
}

// The k-th member goes to the sums over (c + k).
TEST(Maps, PullClusterPlacesByMembersPlusRank) {
  MdsCoordinates c;
  c.resize(4, 2);
  c(1, 1) = 1;
  c(2, 1) = 7;  // other cluster
  c(3, 1) = 2;
  c(4, 1) = 6;
  c(4, 2) = 3;
  PullClusterOnce(c, {0, 1, 2, 1, 1}, 1, 2);
  EXPECT_DOUBLE_EQ(c(1, 1), 3.0);   // 9 / 3
  EXPECT_DOUBLE_EQ(c(3, 1), 2.25);  // 9 / 4
  EXPECT_DOUBLE_EQ(c(4, 1), 1.8);   // 9 / 5
  EXPECT_DOUBLE_EQ(c(4, 2), 0.6);   // 3 / 5
  EXPECT_EQ(c(2, 1), 7.0);
}

// A scattered pair (cluster 1) beside a tight square (cluster 2).
TEST(Maps, BoostPullsScatteredClusters) {
  const struct {
    int dims, pulls;
    double firstA, firstB;  // x of the two scattered points after the first pass
  } rows[] = {{2, 4, 2.0, 4.0 / 3}, {3, 7, 1.6666666666666665, 1.111111111111111}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.dims << "D");
    MdsCoordinates c;
    c.resize(6, r.dims);
    const double pts[6][2] = {{0, 0}, {4, 0}, {10, 10}, {10.1, 10}, {10, 10.1}, {10.1, 10.1}};
    for (int i = 1; i <= 6; ++i) {
      c(i, 1) = pts[i - 1][0];
      c(i, 2) = pts[i - 1][1];
      if (r.dims == 3) c(i, 3) = i > 2 ? 10 : 0;
    }
    std::atomic<bool> stop{false};
    std::vector<std::pair<double, double>> passes;
    const int pulls = BoostMap(c, {0, 1, 1, 2, 2, 2, 2}, 2, r.dims, stop,
                               [&] { passes.emplace_back(c(1, 1), c(2, 1)); });
    EXPECT_EQ(pulls, r.pulls);
    ASSERT_FALSE(passes.empty());
    EXPECT_NEAR(passes[0].first, r.firstA, 1e-12);
    EXPECT_NEAR(passes[0].second, r.firstB, 1e-12);
    EXPECT_EQ(c(3, 1), 10.0);  // the tight cluster stays
  }
  // One cluster, or a stop request: nothing moves.
  MdsCoordinates c;
  c.resize(2, 2);
  c(2, 1) = 5;
  std::atomic<bool> stop{false};
  EXPECT_EQ(BoostMap(c, {0, 1, 1}, 1, 2, stop), 0);
  stop = true;
  EXPECT_EQ(BoostMap(c, {0, 1, 2}, 2, 2, stop), 0);
}

TEST(Maps, DragRotationAndRocking) {
  const View3D turned = DragRotation({345, 345}, 400, -40, 400, 200);
  EXPECT_EQ(turned.rotation, 445);  // the whole width turns by 100 degrees
  EXPECT_EQ(turned.elevation, 365);

  RockingAnimation a;
  a.start({345, 345});
  bool flip = false;
  const auto coin = [&] { return flip = !flip; };
  int firstSwing = 0, widest = 0, highest = 0;
  bool reversed = false;
  for (int t = 0; t < 400; ++t) {
    const View3D v = a.tick(coin);
    const int r = v.rotation - 345, e = v.elevation - 345;
    if (a.amplitude() == 25) reversed = true;
    if (!reversed) firstSwing = std::max(firstSwing, std::abs(r));
    widest = std::max(widest, std::abs(r));
    highest = std::max(highest, std::abs(e));
  }
  EXPECT_EQ(firstSwing, 13);
  EXPECT_EQ(widest, 25);
  EXPECT_EQ(highest, 25);
}

TEST(Maps, FlipAxesCycles) {
  MdsCoordinates c;
  c.resize(1, 3);
  c(1, 1) = 1;
  c(1, 2) = 2;
  c(1, 3) = 3;
  FlipAxes(c, 0);  // the dial at 0 only cycles
  EXPECT_NEAR(c(1, 1), 2, 1e-12);
  EXPECT_NEAR(c(1, 2), 3, 1e-12);
  EXPECT_NEAR(c(1, 3), 1, 1e-12);
  c(1, 1) = 1;
  c(1, 2) = 0;
  c(1, 3) = 0;
  FlipAxes(c, 181);  // the dial's value after a flip
  EXPECT_NEAR(c(1, 1), 0.017452406437, 1e-9);
  EXPECT_NEAR(c(1, 2), 0, 1e-12);
  EXPECT_NEAR(c(1, 3), -0.999847695156, 1e-9);
}

TEST(Maps, Texts) {
  EXPECT_EQ(ToleranceText(6), "0.000001");
  EXPECT_EQ(ToleranceText(2), "0.01");
  EXPECT_EQ(ToleranceText(9), "0.000000001");
  const QString line = SeedHistoryLine(false, 0.123456789, 42);
  EXPECT_EQ(line, "2D - Stress: 0.12345679  Seed: 42");
  EXPECT_EQ(SeedFromHistoryLine(line), "42");
  EXPECT_EQ(SeedHistoryLine(true, 0.5, -7), "3D - Stress: 0.50000000   Seed: -7");
  EXPECT_EQ(SeedFromHistoryLine(SeedHistoryLine(true, 0.5, -7)), "-7");
  EXPECT_EQ(SeedFromField("abc"), 0);
  EXPECT_EQ(SeedFromField(""), 0);
  EXPECT_EQ(SeedFromField(" 17 "), 17);
  EXPECT_EQ(ScalingStatus(0.1234567, 0.9, 2.75).toStdString(),
            " Stress = 0.12346    R² = 0.8100  Time: 2.8");
}

// Both maps draw their points in the cluster colour where the geometry puts them.
TEST(Maps, Drawing) {
  MdsCoordinates c;
  c.resize(3, 3);
  c(1, 1) = 0.5;
  c(2, 2) = -0.5;
  c(3, 3) = 0.7;
  const MapSceneInput in = threeItems(c);
  const MapScene s2 = BuildMap2D(in);
  const Map2DView v2 = SquareView(1, false);
  const QImage img = RenderMap2D(QSize(400, 400), s2, v2, MapLook{});
  const QPointF at = Map2DGeometry(QRectF(0, 0, 400, 400), v2).toScreen(0.5, 0);
  EXPECT_EQ(img.pixelColor(at.toPoint()), QColor(Qt::red));
  const MapScene s3 = BuildMap3D(in);
  Map3DView v3;
  const QImage img3 = RenderMap3D(QSize(400, 400), s3, v3, MapLook{});
  const QPointF at3 = ProjectPoint3D(QRectF(0, 0, 400, 400), v3, 0, 0, 70);
  EXPECT_EQ(img3.pixelColor(at3.toPoint()), QColor(Qt::blue));
  // Zooming on a rectangle around a point brings that point to the centre.
  const QPointF p1 = ProjectPoint3D(QRectF(0, 0, 400, 400), v3, 50, 0, 0);
  const Map3DView zoomed =
      ZoomView3D(QRectF(0, 0, 400, 400), v3, QRectF(p1 - QPointF(20, 20), QSizeF(40, 40)));
  const QPointF p2 = ProjectPoint3D(QRectF(0, 0, 400, 400), zoomed, 50, 0, 0);
  EXPECT_NEAR(p2.x(), 200, 1e-6);
  EXPECT_NEAR(p2.y(), 200, 1e-6);
  EXPECT_GT(zoomed.zoom, 5);
}

}  // namespace
}  // namespace vx
