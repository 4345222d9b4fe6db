// The circular dendrogram as data with fixed text metrics: the cut and the runs
// kept, the radius of every drawn merge for "Length of tree:" 0 and 100, the
// turned labels, and the selection of a cluster by a point.
#include <gtest/gtest.h>

#include <cmath>

#include "cooccurrence/CircularDendrogram.h"
#include "cooccurrence/DendrogramLayout.h"

namespace vx {
namespace {

constexpr QChar kUnit(31);

class FixedMetrics : public DendrogramMetrics {
 public:
  int textHeight(int size) const override { return size + 2; }
  int textWidth(const QString& text, int size, bool) const override {
    return int(text.size()) * size * 3 / 4;
  }
};

// Six items in leaf order a b c d e f; merges: a-b, c-d, a-c, e-f, a-e.
const QStringList kMap = {"6", "a", "b", "c", "d", "e", "f", "1 2", "3 4", "1 3", "5 6", "1 5"};
const QStringList kMerges = {"a\tb\t0.9", "c\td\t0.8", "a\tc\t0.5", "e\tf\t0.4", "a\te\t0.1"};

TEST(CircularDendrogram, CutKeepsRunsOfAtLeastMinItems) {
  TCircularDendrogram c;
  // Three clusters: {a b c d}, {e}, {f}.
  c.Create(kMap, kMerges, 3, 1);
  EXPECT_EQ(c.CircleItems, QStringList({"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(c.ItemCluster, std::vector<int>({1, 1, 1, 1, 2, 3}));
  c.Create(kMap, kMerges, 3, 2);
  EXPECT_EQ(c.CircleItems, QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(c.selection, QString(kUnit));
  QStringList notices;
  c.Create(kMap, {"a\tzz\t0.9"}, 1, 1, [&](const QString& m) { notices << m; });
  EXPECT_EQ(notices, QStringList({"a\tzz\t0.9"}));
}

TEST(CircularDendrogram, StraightLinkRadiiForMarginZeroAndHundred) {
  TCircularDendrogram c;
  c.Create(kMap, kMerges, 2, 1);  // {a b c d}, {e f}
  const FixedMetrics metrics;
  c.SetOptions(1, 0, false, false);
  const CircularDrawing d0 = c.Redraw(QSize(600, 500), metrics, {});
  const int n = 6, R = d0.radius;
  ASSERT_GT(R, 0);
  EXPECT_EQ(d0.diameter, 490);
  // a-b, c-d, a-c, e-f are inside clusters; a-e joins two clusters and is not drawn.
  ASSERT_EQ(d0.arcRadii.size(), 4u);
  for (int k = 1; k <= 4; ++k)
    EXPECT_EQ(d0.arcRadii[k - 1], int(std::lround(double(n - k) / n * R)) - 2) << k;
  c.SetOptions(1, 100, false, false);
  const CircularDrawing d100 = c.Redraw(QSize(600, 500), metrics, {});
  for (int u : d100.arcRadii) EXPECT_EQ(u, R - 2);
  // Curved links: every arc just inside the circle, spokes to the centre.
  c.SetOptions(2, 50, true, true);
  const CircularDrawing curved = c.Redraw(QSize(600, 500), metrics, {});
  for (int u : curved.arcRadii) EXPECT_EQ(u, int(std::lround(0.98 * R)) - 2);
  EXPECT_EQ(curved.strokes.size(), 4u + 6u);
}

TEST(CircularDendrogram, LabelsOnTheLeftAreTurnedAndEndAtTheCircle) {
  TCircularDendrogram c;
  c.Create(kMap, kMerges, 2, 1);
  const CircularDrawing d = c.Redraw(QSize(600, 600), FixedMetrics(), {});
  ASSERT_EQ(d.labels.size(), 6u);
  // Item 0 at 0 degrees: from the circle outwards; item 3 at 180: turned, anchored
  // one label width further out.
  EXPECT_EQ(d.labels[0].rotation, 0);
  EXPECT_NEAR(d.labels[0].at.x() - d.centre.x(), d.radius, 1);
  EXPECT_EQ(d.labels[3].rotation, 0);  // -(180 - 180)
  EXPECT_NEAR(std::hypot(d.labels[3].at.x() - d.centre.x(), d.labels[3].at.y() - d.centre.y()),
              d.radius + d.labelWidth, 1);
  EXPECT_EQ(d.labels[2].rotation, -(120.0 - 180));
  EXPECT_EQ(d.labels[1].rotation, -60);
}

TEST(CircularDendrogram, SelectionByAngle) {
  TCircularDendrogram c;
  c.Create(kMap, kMerges, 2, 1);
  c.SetOptions(1, 50, false, false);
  const CircularDrawing d = c.Redraw(QSize(600, 600), FixedMetrics(), {});
  const auto pointFor = [&](int item, double r) {
    const double a = (d.angles[item] - d.labelStep / 2) * 3.14159265359 / 180;
    return QPoint(d.centre.x() + int(std::lround(r * std::cos(a))),
                  d.centre.y() - int(std::lround(r * std::sin(a))));
  };
  QPoint p = pointFor(4, 0.8 * d.radius);
  c.SelectCluster(p.x(), p.y());
  EXPECT_EQ(c.selection, kUnit + QString("e") + kUnit + "f" + kUnit);
  p = pointFor(1, 0.8 * d.radius);
  c.SelectCluster(p.x(), p.y());
  EXPECT_EQ(c.selection, kUnit + QStringList({"a", "b", "c", "d"}).join(kUnit) + kUnit);
  // Inside the free centre (Margin 50) or outside the picture's circle: nothing.
  p = pointFor(1, 0.3 * d.radius);
  c.SelectCluster(p.x(), p.y());
  EXPECT_EQ(c.selection, QString(kUnit));
  c.SelectCluster(599, 599);
  EXPECT_EQ(c.selection, QString(kUnit));
  // Selected items are drawn black and bold.
  p = pointFor(4, 0.8 * d.radius);
  c.SelectCluster(p.x(), p.y());
  const CircularDrawing s = c.Redraw(QSize(600, 600), FixedMetrics(), {});
  EXPECT_TRUE(s.labels[4].bold);
  EXPECT_EQ(s.labels[4].color, QColor(Qt::black));
  EXPECT_FALSE(s.labels[0].bold);
}

}  // namespace
}  // namespace vx
