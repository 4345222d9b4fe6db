#pragma once
// The vertical dendrogram as data: where every label, bar and bracket goes for a
// merge list, a leaf list and a cut; a renderer paints it onto an image.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPainter;

namespace vx {

struct DendrogramInput {
  QStringList displayList;  // DATA.CLU lines: n, leaves in leaf order, "first second" merges
  QStringList mergeLines;   // VERBOLEX.CL3 lines: name TAB name TAB level
  int barsMode = 0;         // 1: frequency bars left of the labels
  bool cutMode = false;     // drop single-item clusters at the cut
  QString selection;        // names each between characters 31
  QString title;
  bool similarityScale = false;  // place merges by level (else by step) and draw a scale
  int fontSize = 8;
  int clusterCount = 1;
  QStringList itemNames;            // item order
  std::vector<int> itemClusters;    // cluster number of each item at the cut
  std::vector<double> frequencies;  // bar value of each item (0: none)
  double largestFrequency = 0;
  int controlWidth = 800;
  std::function<QColor(int)> clusterColor;  // palette colour of a cluster counter
};

// Text measurement, so that the layout can be checked without fonts.
class DendrogramMetrics {
 public:
  virtual ~DendrogramMetrics() = default;
  virtual int textHeight(int fontSize) const = 0;  // height of "Hg"
  virtual int textWidth(const QString& text, int fontSize, bool bold) const = 0;
};
// Tahoma (or the nearest font the system has), anti-aliased.
class FontDendrogramMetrics : public DendrogramMetrics {
 public:
  int textHeight(int fontSize) const override;
  int textWidth(const QString& text, int fontSize, bool bold) const override;
};

struct DendrogramDrawing {
  enum class Align { Left, Center, Right };
  struct Text {
    int x = 0, y = 0;  // y: vertical centre
    QString text;
    QColor color;
    bool bold = false;
    Align align = Align::Left;
  };
  struct Line {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 1;
    bool dotted = false;
    QColor color = Qt::black;
  };
  struct Bar {
    int left = 0, top = 0, right = 0, bottom = 0;
    QColor color;
  };
  int width = 0, height = 0;
  int fontSize = 8, lineHeight = 0, labelWidth = 0;
  int leafCount = 0, droppedLeaves = 0;
  QStringList displayList;  // the leaf list drawn (after the cut)
  std::vector<Text> texts;
  std::vector<Line> lines;
  std::vector<Bar> bars;
};

DendrogramDrawing LayoutDendrogram(const DendrogramInput& input, const DendrogramMetrics& metrics);
void PaintDendrogram(QPainter& painter, const DendrogramDrawing& drawing);
QImage RenderDendrogram(const DendrogramDrawing& drawing);

// Name of the leaf on a picture line (line = (y + 7) div line height), empty when
// the line holds no leaf.
QString DendrogramLeafAt(const DendrogramDrawing& drawing, int pictureY);

}  // namespace vx
