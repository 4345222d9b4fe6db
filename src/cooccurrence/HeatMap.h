#pragma once
// The heat map of a crosstab (items x groups of cases): the colour scale and its
// legend, the cosine similarity of row and column profiles, their average-linkage
// clustering and leaf order, the cut into clusters, and the picture.
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "cooccurrence/Clustering.h"

class QPainter;

namespace vx {

// Colour schemes, in list order: "Monochrome (1)" .. "Gray scale".
QStringList HeatColorSchemes();
// Colour of x (0..100) in a scheme; each channel keeps its low 8 bits.
QColor HeatColor(int scheme, double x);
// The opening maximum of the scale: the largest value, raised to the next integer
// when it is above 5 and not whole.
double HeatOpeningMaximum(double largest);

// MinValue..MaxValue narrowed by the two track bars (percent of the range). The
// legend and the cells read the same low, high and factor.
struct HeatScale {
  double minValue = 0, maxValue = 0;
  int minPos = 0, maxPos = 99;
  double low() const;
  double high() const;
  double factor() const;
  // x of a cell value, clamped to 0..100.
  double position(double value) const;
  // Caption of legend swatch l (0..10): the value at x = 10 l, then "%".
  QString legendCaption(int l) const;
  // Moving one bar pushes the other to keep a distance of 1.
  void moveMinimum(int position);
  void moveMaximum(int position);
};
// The "Set limits..." rule: empty when accepted, else the message to show.
QString CheckHeatLimits(double minimum, double maximum);

// Cosine of the profiles of the rows (byColumns false) or the columns of
// cells[row][column]; 0 when either profile is all 0, 1 on the diagonal.
PairMatrix ProfileCosine(const std::vector<std::vector<double>>& cells, bool byColumns);

// One direction of the two-way clustering.
struct HeatClustering {
  QStringList names;      // elements in input order
  PairMatrix similarity;  // kept for the statistics grids
  ClusterTree tree;
  QStringList clusterFile;  // DATA.CLU form: n, names in leaf order, "first second"
  QStringList mergeLevels;  // name TAB name TAB level (3 decimals)
  std::vector<int> order;   // 0-based elements in leaf order
  bool empty() const { return names.isEmpty(); }
};
HeatClustering ClusterHeatProfiles(const QStringList& names,
                                   const std::vector<std::vector<double>>& cells, bool byColumns);
// Cluster (1..k) of every element in input order: the first n - k merges replayed,
// clusters numbered by their first element in leaf order.
std::vector<int> HeatClusters(const HeatClustering& c, int k);
// For every shown position p (an order of elements): whether p starts another
// cluster than position p - 1 (false for p = 0).
std::vector<bool> HeatSeparators(const std::vector<int>& shownOrder,
                                 const std::vector<int>& clusters);
// "Clustering" statistics rows: a title row, "Node", "Group 1", "Group 2",
// "Similarity", then one row per merge; a name already merged shows as " Node n".
QList<QStringList> ClusteringProgressRows(const QString& title, const QStringList& mergeLevels);

// The picture: name column, optional side trees, cells in HeatColor, rotated headings,
// red lines between clusters of a clustered direction.
struct HeatPictureInput {
  QStringList rowNames, columnNames;
  std::vector<std::vector<double>> cells;  // [row][column], input order
  std::vector<int> rowOrder, columnOrder;  // shown order
  const HeatClustering* rows = nullptr;    // null: not clustered
  const HeatClustering* columns = nullptr;
  std::vector<int> rowClusters, columnClusters;
  HeatScale scale;
  int scheme = 0;
  int fontSize = 9;
};
struct HeatPictureGeometry {
  int treeWidth = 0, nameWidth = 0, headingHeight = 0, topTree = 0;
  int cell = 0, rowHeight = 0;
  int width = 0, height = 0;
  // Cell (shown row, shown column) at a picture point; -1 outside.
  int rowAt(int y) const;
  int columnAt(int x) const;
  int rows = 0, columns = 0;
};
HeatPictureGeometry MeasureHeatPicture(const HeatPictureInput& in);
void PaintHeatPicture(QPainter& p, const HeatPictureInput& in, const HeatPictureGeometry& g);
QImage RenderHeatPicture(const HeatPictureInput& in);

}  // namespace vx
