/*
 * Draws a clustered heat map: each cell value is mapped through a HeatScale to a 0–100 position,
 * which HeatColor turns into a colour. ClusterHeatProfiles builds the cosine similarities of the
 * row or column profiles, clusters them and keeps the merge tree, the leaf order and text lines
 * per merge. MeasureHeatPicture sizes the picture from the font and the names. PaintHeatPicture
 * then draws the cells, the names, the red lines between clusters and the side trees, using the
 * shown orders to place every leaf. RenderHeatPicture chains the two onto a white image.
 */
#include "cooccurrence/HeatMap.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trHeatMap{"THeatMapDlg"};

// Nearest, ties to even; the low 8 bits.
int channel(double v) { return int(std::nearbyint(v)) & 0xFF; }

// Tree of one direction in picture units: for every merge, the two children's
// positions along the leaves and distances from them, and the node's.
struct TreeNode {
  double position = 0;  // in leaves, from the first shown leaf's middle
  double depth = 0;     // 0 at the leaves, 1 at the most distant merge
};
struct TreeLink {
  TreeNode a, b, joined;
};
// Tree ids are 1-based and shownOrder holds 0-based items, hence the +1. After each merge, node[a]
// takes the joined node, so the first id stands for the whole group in later merges. Depth is 1 -
// level divided by the largest such value, and never below a child's, so the lines never run
// backwards. Example: leaves at positions 0 and 1 merging at level 0.6 as the only merge give
// deepest 0.4, joined depth 1 and joined position 0.5.
std::vector<TreeLink> treeLinks(const HeatClustering& c, const std::vector<int>& shownOrder) {
  std::vector<TreeLink> links;
  const int n = c.names.size();
  if (n < 2) return links;
  std::vector<TreeNode> node(static_cast<std::size_t>(n) + 1);
  for (std::size_t p = 0; p < shownOrder.size(); ++p) node[shownOrder[p] + 1].position = double(p);
  double deepest = 0;
  for (float level : c.tree.mergeLevels) deepest = std::max(deepest, 1.0 - level);
  // Keeps the division finite when every level is 1 or more; all depths then stay 0.
  if (deepest <= 0) deepest = 1;
  for (std::size_t s = 0; s < c.tree.mergeFirst.size(); ++s) {
    const int a = c.tree.mergeFirst[s], b = c.tree.mergeSecond[s];
    TreeLink link{node[a], node[b], {}};
    link.joined.position = (node[a].position + node[b].position) / 2;
    link.joined.depth =
        std::max({(1.0 - c.tree.mergeLevels[s]) / deepest, node[a].depth, node[b].depth});
    node[a] = link.joined;
    links.push_back(link);
  }
  return links;
}

}  // namespace

// The list order must match the scheme numbers used by HeatColor, 0 to 5, with 5 falling to the
// default case.
QStringList HeatColorSchemes() {
  return {trHeatMap("Monochrome (1)"), trHeatMap("Monochrome (2)"), trHeatMap("Multicolor (1)"),
          trHeatMap("Multicolor (2)"), trHeatMap("Multicolor (3)"), trHeatMap("Gray scale")};
}

// x is a scale position from 0 to 100. Scheme 0 runs from black to yellow. Scheme 1 runs from
// black to yellow up to 50, then to white. Scheme 2 runs from blue to white, yellow and red in
// quarters, since 10.2 × 25 = 255. Scheme 3 runs from blue to green below 50, then from yellow to
// red. Scheme 4 runs from green to black, then from black to red.
QColor HeatColor(int scheme, double x) {
  int r = 0, g = 0, b = 0;
  switch (scheme) {
    case 0:
      r = g = channel(x / 100 * 255);
      break;
    case 1:
      if (x <= 50) {
        r = g = channel(x / 50 * 255);
      } else {
        r = g = 255;
        b = channel((x - 50) / 50 * 255);
      }
      break;
    case 2:
      if (x <= 25) {
        b = channel(10.2 * x);
      } else if (x <= 50) {
        r = g = channel(10.2 * (x - 25));
        b = 255;
      } else if (x <= 75) {
        r = g = 255;
        b = channel(255 - std::nearbyint(10.2 * (x - 50)));
      } else {
        r = 255;
        g = channel(255 - std::nearbyint(10.2 * (x - 75)));
      }
      break;
    case 3:
      if (x < 50) {
        g = channel(5.1 * x);
        b = channel(255 - g);
      } else {
        r = 255;
        g = channel(255 - std::nearbyint(5.1 * (x - 50)));
      }
      break;
    case 4:
      if (x <= 50)
        g = channel(255 - std::nearbyint(x / 50 * 255));
      else
        r = channel((x - 50) / 50 * 255);
      break;
    default:
      r = g = b = channel(x / 100 * 255);
      break;
  }
  return QColor(r, g, b);
}

// Rounds only fractional maxima above 5 upward: 7.3 gives 8, while 4.3 and 7 stay as they are.
double HeatOpeningMaximum(double largest) {
  return largest > 5 && largest != std::floor(largest) ? std::ceil(largest) : largest;
}

// minPos and maxPos are percentages of the value range. Example: with values 10 to 60 and bars at
// 20 and 80, low is 20, high is 50 and factor is 100/30, so a value of 35 maps to position 50.
double HeatScale::low() const { return minValue + minPos * (maxValue - minValue) / 100; }
// The range above low is the bars' share of MaxValue - MinValue, so that the legend
// and the cells agree when MinValue is above 0.
double HeatScale::high() const { return low() + (maxPos - minPos) * (maxValue - minValue) / 100; }
double HeatScale::factor() const {
  const double span = high() - low();
  // An empty span gives factor 0, so position() returns 0 for every value rather than dividing by
  // zero.
  return span > 0 ? 100 / span : 0;
}
double HeatScale::position(double value) const {
  return std::clamp((value - low()) * factor(), 0.0, 100.0);
}
// l from 0 to 10 steps from low to high in tenths of the bar span. With the example above, l = 5
// gives 35.0%. Two decimals are used only when a step, maxValue × e / 100, is below 0.6.
QString HeatScale::legendCaption(int l) const {
  const double e = (maxPos - minPos) / 10.0;
  const double value = (maxValue - minValue) * (l * e) / 100 + low();
  const int places = maxValue * e / 100 < 0.6 ? 2 : 1;
  return QString::number(value, 'f', places) + u'%';
}
// Both moves keep minPos < maxPos within 0–100 by pushing the other bar one step away.
void HeatScale::moveMinimum(int position) {
  minPos = std::clamp(position, 0, 99);
  if (maxPos <= minPos) maxPos = minPos + 1;
}
void HeatScale::moveMaximum(int position) {
  maxPos = std::clamp(position, 1, 100);
  if (minPos >= maxPos) minPos = maxPos - 1;
}

// Returns an empty string when the limits are acceptable; equal limits pass.
QString CheckHeatLimits(double minimum, double maximum) {
  return maximum < minimum ? trHeatMap("The minimum value must be lower than the maximum value")
                           : QString();
}

// Cosine similarity between the rows, or between the columns when byColumns is set, taking the
// width from the first row. The PairMatrix is 1-based and symmetric with a diagonal of 1. Any pair
// involving an all-zero profile gets 0.
PairMatrix ProfileCosine(const std::vector<std::vector<double>>& cells, bool byColumns) {
  const int rows = int(cells.size());
  const int columns = rows ? int(cells[0].size()) : 0;
  const int n = byColumns ? columns : rows;
  const int m = byColumns ? rows : columns;
  const auto at = [&](int e, int k) { return byColumns ? cells[k][e] : cells[e][k]; };
  std::vector<double> norm(static_cast<std::size_t>(n), 0);
  for (int e = 0; e < n; ++e)
    for (int k = 0; k < m; ++k) norm[e] += at(e, k) * at(e, k);
  PairMatrix s(n);
  for (int i = 0; i < n; ++i) {
    s(i + 1, i + 1) = 1;
    for (int j = i + 1; j < n; ++j) {
      double dot = 0;
      for (int k = 0; k < m; ++k) dot += at(i, k) * at(j, k);
      const double v = norm[i] > 0 && norm[j] > 0 ? dot / std::sqrt(norm[i] * norm[j]) : 0;
      s(i + 1, j + 1) = s(j + 1, i + 1) = float(v);
    }
  }
  return s;
}

HeatClustering ClusterHeatProfiles(const QStringList& names,
                                   const std::vector<std::vector<double>>& cells, bool byColumns) {
  HeatClustering c;
  c.names = names;
  c.similarity = ProfileCosine(cells, byColumns);
  const int n = c.similarity.size();
  if (n == 0) return c;
  // A copy is handed to the clustering, so c.similarity keeps the values computed above.
  PairMatrix work = c.similarity;
  c.tree = ClusterAgglomerative(work, true);
  ComputeLeafOrder(c.tree);
  c.clusterFile = ClusterFileLines(c.tree, names);
  // Each merge becomes "first<TAB>second<TAB>level" with three decimals, converting 1-based tree
  // ids to names. order holds the leaf order as 0-based items.
  for (std::size_t s = 0; s < c.tree.mergeFirst.size(); ++s)
    c.mergeLevels << names[c.tree.mergeFirst[s] - 1] + u'\t' + names[c.tree.mergeSecond[s] - 1] +
                         u'\t' + QString::number(c.tree.mergeLevels[s], 'f', 3);
  for (int item : c.tree.leafOrder) c.order.push_back(item - 1);
  return c;
}

std::vector<int> HeatClusters(const HeatClustering& c, int k) {
  const int n = c.names.size();
  if (n == 0) return {};
  return ClusterMembership(n, std::clamp(k, 1, n), c.clusterFile.mid(n + 1),
                           c.clusterFile.mid(1, n), c.names);
}

// Flags every shown position whose item lies in a different cluster from the previous one;
// position 0 is never flagged. clusters is indexed by 0-based item.
std::vector<bool> HeatSeparators(const std::vector<int>& shownOrder,
                                 const std::vector<int>& clusters) {
  std::vector<bool> out(shownOrder.size(), false);
  for (std::size_t p = 1; p < shownOrder.size(); ++p)
    out[p] = clusters.at(shownOrder[p]) != clusters.at(shownOrder[p - 1]);
  return out;
}

// Gives a title row padded to four columns, a header row, then one row per merge. A name that
// already took part in an earlier merge is shown as the latest such step, for example " Node 1".
// Otherwise it is shown as itself with a leading space.
QList<QStringList> ClusteringProgressRows(const QString& title, const QStringList& mergeLevels) {
  QList<QStringList> rows;
  rows << QStringList{title, QString(), QString(), QString()};
  rows << QStringList{trHeatMap("Node"), trHeatMap("Group 1"), trHeatMap("Group 2"),
                      trHeatMap("Similarity")};
  const auto label = [&](const QString& name, int step) {
    for (int e = step - 1; e >= 1; --e)
      if (mergeLevels[e - 1].contains(name)) return QStringLiteral(" Node %1").arg(e);
    return u' ' + name;
  };
  for (int s = 1; s <= mergeLevels.size(); ++s) {
    const QStringList parts = mergeLevels[s - 1].split(u'\t');
    rows << QStringList{QString::number(s), label(parts.value(0), s), label(parts.value(1), s),
                        parts.value(2)};
  }
  return rows;
}

// ---- Picture -------------------------------------------------------------------------------

int HeatPictureGeometry::rowAt(int y) const {
  const int top = headingHeight + topTree;
  if (y < top || rowHeight <= 0) return -1;
  const int r = (y - top) / rowHeight;
  return r < rows ? r : -1;
}
int HeatPictureGeometry::columnAt(int x) const {
  const int left = treeWidth + nameWidth;
  if (x < left || cell <= 0) return -1;
  const int c = (x - left) / cell;
  return c < columns ? c : -1;
}

HeatPictureGeometry MeasureHeatPicture(const HeatPictureInput& in) {
  HeatPictureGeometry g;
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(std::max(1, in.fontSize));
  const QFontMetrics fm(font);
  g.rows = int(in.rowOrder.size());
  g.columns = int(in.columnOrder.size());
  g.rowHeight = int(std::lround(1.1 * fm.height()));
  g.cell = int(std::lround(1.2 * g.rowHeight));
  for (const QString& name : in.rowNames)
    g.nameWidth = std::max(g.nameWidth, fm.horizontalAdvance(name));
  g.nameWidth += 10;
  for (const QString& name : in.columnNames)
    g.headingHeight = std::max(g.headingHeight, fm.horizontalAdvance(name));
  g.headingHeight += 5;
  g.treeWidth = in.rows ? 120 : 0;
  g.topTree = in.columns ? 80 : 0;
  g.width = g.treeWidth + g.nameWidth + g.columns * g.cell + 2;
  g.height = g.headingHeight + g.topTree + g.rows * g.rowHeight + 2;
  return g;
}

void PaintHeatPicture(QPainter& p, const HeatPictureInput& in, const HeatPictureGeometry& g) {
  p.fillRect(QRect(0, 0, g.width, g.height), Qt::white);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(std::max(1, in.fontSize));
  p.setFont(font);
  const int top = g.headingHeight + g.topTree;
  const int left = g.treeWidth + g.nameWidth;
  // Cells.
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.columns; ++c) {
      const double v = in.cells[in.rowOrder[r]][in.columnOrder[c]];
      p.fillRect(QRect(left + c * g.cell, top + r * g.rowHeight, g.cell, g.rowHeight),
                 HeatColor(in.scheme, in.scale.position(v)));
    }
  // Names and rotated headings.
  p.setPen(Qt::black);
  for (int r = 0; r < g.rows; ++r)
    p.drawText(QRect(g.treeWidth + 5, top + r * g.rowHeight, g.nameWidth - 5, g.rowHeight),
               Qt::AlignLeft | Qt::AlignVCenter, in.rowNames[in.rowOrder[r]]);
  for (int c = 0; c < g.columns; ++c) {
    p.save();
    // The origin is placed at the bottom of the heading band; after the -90° turn the text runs
    // upward from the top edge of the cells.
    p.translate(left + c * g.cell, g.topTree + g.headingHeight);
    p.rotate(-90);
    p.drawText(QRect(2, 0, g.headingHeight - 2, g.cell), Qt::AlignLeft | Qt::AlignVCenter,
               in.columnNames[in.columnOrder[c]]);
    p.restore();
  }
  // Red lines between clusters.
  p.setPen(QPen(QColor(255, 0, 0), 1));
  // Separators are drawn only when the direction has a clustering and a cluster membership.
  if (in.rows && !in.rowClusters.empty()) {
    const std::vector<bool> sep = HeatSeparators(in.rowOrder, in.rowClusters);
    for (int r = 1; r < g.rows; ++r)
      if (sep[r])
        p.drawLine(left, top + r * g.rowHeight, left + g.columns * g.cell, top + r * g.rowHeight);
  }
  if (in.columns && !in.columnClusters.empty()) {
    const std::vector<bool> sep = HeatSeparators(in.columnOrder, in.columnClusters);
    for (int c = 1; c < g.columns; ++c)
      if (sep[c]) p.drawLine(left + c * g.cell, top, left + c * g.cell, top + g.rows * g.rowHeight);
  }
  // Side trees: leaves touch the names (rows) and the headings (columns).
  p.setPen(QPen(Qt::black, 1));
  if (in.rows) {
    const double span = g.treeWidth - 6;
    // Depth 0 lies next to the names (treeWidth - 2) and depth 1 at x = 4. Each link draws two
    // horizontal arms out to the joined depth and one vertical bar between them.
    const auto x = [&](double depth) { return g.treeWidth - 2 - depth * span; };
    const auto y = [&](double pos) { return top + (pos + 0.5) * g.rowHeight; };
    for (const TreeLink& l : treeLinks(*in.rows, in.rowOrder)) {
      const double xj = x(l.joined.depth);
      p.drawLine(QPointF(x(l.a.depth), y(l.a.position)), QPointF(xj, y(l.a.position)));
      p.drawLine(QPointF(x(l.b.depth), y(l.b.position)), QPointF(xj, y(l.b.position)));
      p.drawLine(QPointF(xj, y(l.a.position)), QPointF(xj, y(l.b.position)));
    }
  }
  if (in.columns) {
    const double span = g.topTree - 6;
    // The same layout turned for columns: depth 0 lies just above the headings and depth 1 at y =
    // 4.
    const auto y = [&](double depth) { return g.topTree - 2 - depth * span; };
    const auto x = [&](double pos) { return left + (pos + 0.5) * g.cell; };
    for (const TreeLink& l : treeLinks(*in.columns, in.columnOrder)) {
      const double yj = y(l.joined.depth);
      p.drawLine(QPointF(x(l.a.position), y(l.a.depth)), QPointF(x(l.a.position), yj));
      p.drawLine(QPointF(x(l.b.position), y(l.b.depth)), QPointF(x(l.b.position), yj));
      p.drawLine(QPointF(x(l.a.position), yj), QPointF(x(l.b.position), yj));
    }
  }
}

QImage RenderHeatPicture(const HeatPictureInput& in) {
  const HeatPictureGeometry g = MeasureHeatPicture(in);
  // Keeps the image at least 1×1 even when there are no rows or columns.
  QImage image(std::max(1, g.width), std::max(1, g.height), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  PaintHeatPicture(p, in, g);
  return image;
}

}  // namespace vx
