#pragma once
// The arithmetic of the co-occurrence window's 2D and 3D maps, without widgets:
// the scene a map draws (points, bubbles, link lines), cluster boosting, the dial
// rotation, the 3D view (mouse rotation, rocking animation, axis flip), the seed
// history and the status texts.
#include <QColor>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

#include "cooccurrence/Mds.h"
#include "cooccurrence/SquareMatrix.h"

namespace vx {

// (x, y) turned by the dial angle: x' = x cos t + y sin t, y' = y cos t - x sin t.
void RotateByDial(double x, double y, double degrees, double& xr, double& yr);
// Bubble radius of an item of frequency f when the largest is F.
double BubbleRadius(double f, double largest, double factor);
// Width of the link line of a pair of similarity s at "Link Strength:" p (0..500):
// 0 when no line is drawn.
int LinkWidth(double s, int p, bool thinLines);

// One point of a map scene, in the chart's axis units.
struct MapPoint {
  int item = 0;  // 1-based item number
  double x = 0, y = 0, z = 0;
  QString label;
  QColor colour;
  double radius = 0;  // bubble radius
};
struct MapLink {
  int from = 0, to = 0;  // indices into the scene's points
  int width = 1;
};
struct MapScene {
  std::vector<MapPoint> points;
  std::vector<MapLink> links;
};

// What a scene is built from.
struct MapSceneInput {
  const MdsCoordinates* coordinates = nullptr;
  QStringList itemNames;
  std::vector<int> itemCluster;  // 1-based
  std::function<QColor(int cluster)> clusterColour;
  // Frequency of an item of the included-items list, or a negative value when absent.
  std::function<double(const QString& item)> frequency;
  double dialDegrees = 180;
  double bubbleFactor = 0.2;
  // Links: the similarity of two items (1-based); empty when no links are shown.
  std::function<double(int, int)> similarity;
  int linkStrength = 50;
  bool thinLines = false;
};
// DisplayMDS2: points (x', y') with bubbles sqrt(f / F) x factor (f = 0.1 for items
// missing from the list, which do not raise F). `mapRadius` receives the largest
// distance of an unrotated point from the origin.
MapScene BuildMap2D(const MapSceneInput& in, double* mapRadius = nullptr);
// DisplayMDS3: ordered by round(1000 z) descending, ties by the item number as text;
// X = round(100 x'), Y = 100 y', Z = round(100 z), bubble radius x 60.
MapScene BuildMap3D(const MapSceneInput& in);

// ---- Cluster boosting ---------------------------------------------------------------------
// Dissimilarities between items of different clusters times 1.075 (nothing for k = 1).
void BoostDissimilarities(SquareMatrix& dissimilarity, const std::vector<int>& itemCluster, int k);
// Boost2D (dims 2: factor 2.6, Euclidean distance) and Boost3D (dims 3: factor 1.4,
// square root of the Euclidean distance): at most five passes pulling the most
// scattered cluster together; `redraw` runs after each pass that pulled. Returns the
// number of pulls.
int BoostMap(MdsCoordinates& c, const std::vector<int>& itemCluster, int k, int dims,
             const std::atomic<bool>& stop, const std::function<void()>& redraw = {});
// PullCluster: the k-th member (from 0) of the cluster goes to the coordinate sums
// divided by (members + k).
void PullClusterOnce(MdsCoordinates& c, const std::vector<int>& itemCluster, int cluster, int dims);

// ---- 3D view ----------------------------------------------------------------------------
struct View3D {
  int rotation = 345;  // degrees about the vertical axis
  int elevation = 345;
};
// Mouse rotation: start + round(dx / width x 100), start + round(-dy / height x 100).
View3D DragRotation(const View3D& start, double dx, double dy, double width, double height);

// The rocking of the animated rotation.
class RockingAnimation {
 public:
  void start(const View3D& view);
  // One timer tick; `coin` answers a fair random choice when an offset reaches 0.
  View3D tick(const std::function<bool()>& coin);
  int amplitude() const { return amplitude_; }
  int rotationOffset() const { return rotationOffset_; }
  int elevationOffset() const { return elevationOffset_; }

 private:
  View3D base_;
  int rotationOffset_ = 0, elevationOffset_ = 0;
  int rotationStep_ = 1, elevationStep_ = 1;
  int amplitude_ = 13;
};

// FlipAxesClick: every point turned by the dial, then (x', y', z) -> (y', z, x').
void FlipAxes(MdsCoordinates& c, double dialDegrees);

// ---- Texts --------------------------------------------------------------------------------
// "0.000001" for 6: 10^-digits with 9 decimals, trailing zeros removed.
QString ToleranceText(int digits);
QString SeedHistoryLine(bool threeD, double stress, int seed);
// The seed of a history line (the text from 6 characters after "Seed:").
QString SeedFromHistoryLine(const QString& line);
// A seed field that is not a number counts as 0 (clock seed).
int SeedFromField(const QString& text);
QString ScalingStatus(double stress, double fit, double seconds);

}  // namespace vx
