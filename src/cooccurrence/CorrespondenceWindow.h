#pragma once
// The correspondence analysis of the crosstab on screen, without widgets: the
// groups x keywords table and its exclusions, the analysis, the statistics text,
// the keyword filter, and the arithmetic of the maps (points under the cursor,
// depth gradients, spreading of overlapping labels).
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "cooccurrence/Correspondence.h"

namespace vx {

// What the window reads of the crosstab.
struct PcoSource {
  QStringList items;                // keywords or categories in table order
  std::vector<double> frequencies;  // one per item
  // [item][group], both from 1; row and column 0 carry no data.
  const std::vector<std::vector<double>>* counts = nullptr;
  QStringList groupLabels;  // headings of groups 1 .. G
  bool combined = false;    // "With:" reads " Combine variables..."
  QStringList groupValues;  // value pairs of the combined variables, groups 1 .. G
  int groupCount() const { return int(groupLabels.size()); }
  double count(int item, int group) const;  // both from 1
};

// A ranking entry: label and rounded value, larger first, ties by text.
using PcoRanking = std::vector<std::pair<QString, int>>;
void SortRankingDescending(PcoRanking& ranking);

class PcoAnalysis {
 public:
  explicit PcoAnalysis(PcoSource source);

  // ComputePCO: builds the table without the excluded groups and keywords and runs
  // the analysis. Without `draw` the empty groups are excluded first. Returns the
  // engine's message when it failed, else an empty text.
  QString ComputePCO(bool draw);
  void ExcludeEmptyGroups();
  void ExcludeEmptyItems();
  // Group scale factor over the first d axes.
  double ComputeGroupScale(int d) const;
  // "Remove": a group (then the keywords emptied by it) or a keyword (then the
  // groups emptied by it), recomputed.
  QString RemoveGroup(const QString& label);
  QString RemoveKeyword(const QString& label);

  // The filter: the kept count for the 2D slider (1 .. 100); with Ctrl over more
  // than 300 keywords the slider moves to keep 300.
  struct Filter {
    int slider = 1;
    int kept = 0;
  };
  Filter FilterKept(int slider, bool ctrl) const;
  // Keywords that pass a filter of type 1 (frequency) or 2 (distance), sorted.
  QStringList VisibleKeywords(int filterType, int kept) const;

  // Scores of a keyword (column) and a group (row) on an axis (from 1); 0 past the axes.
  double KeywordScore(int column, int axis) const;
  double GroupScore(int row, int axis) const;
  QStringList StatisticsLines() const;

  PcoSource source;
  TOptParams options;
  std::unique_ptr<TCAResults> results;
  int numAxes = 0;
  int provisionalAxes = 0;
  QStringList excludedGroups, excludedKeywords;  // sorted
  QStringList rowLabels, columnLabels;
  std::vector<int> rowGroups;  // group number (from 1) of every row
  PcoRanking frequencyRanking, distanceRanking;
  double groupScale2D = 1, groupScale3D = 1;

 private:
  static void insertSorted(QStringList& list, const QString& text);
  bool groupIncluded(int g) const;
  bool itemIncluded(int item) const;
};

// The dash line under a heading: non-blanks and blanks between two non-blanks
// become "-" from the second character on; one blank is appended first.
QString UnderlineHeader(const QString& text);

// ---- Maps ----------------------------------------------------------------------------------
// A point of a map series with its label, in axis units.
struct PcoPoint {
  double x = 0, y = 0, z = 0;
  QString label;
  bool hidden = false;
};
// Labels of the points under the cursor (X, Y in pixels): `value` turns a pixel
// position into axis units (x for the first, y for the second function),
// `labelWidth` a label's width in pixels, h the height of "TH".
QStringList FindPointsUnderCursor(const std::vector<PcoPoint>& points, double X, double Y,
                                  const std::function<double(double)>& valueX,
                                  const std::function<double(double)>& valueY, int h,
                                  const std::function<int(const QString&)>& labelWidth);

// Colour A blended towards B at p percent, each channel A + p (B - A) / 100 truncated.
QColor BlendColour(const QColor& a, const QColor& b, int p);
struct PcoGradient {
  QColor fromFront = QColor(0x00, 0x00, 0x80), toFront = QColor(0xDD, 0xDD, 0xFF);
  QColor fromBack = QColor(0xB7, 0x00, 0x00), toBack = QColor(0xFF, 0xB9, 0xB9);
};
// ApplyDepthGradient3D: a colour per depth value.
std::vector<QColor> DepthGradient3D(const std::vector<double>& z, const PcoGradient& g);
// ApplyDepthGradient2D: the colour of signed percent p (front pair below 0).
QColor DepthGradientColour(int p, const PcoGradient& g);

// SpreadOverlappingLabels on screen boxes.
struct LabelBox {
  double x = -1, y = -1;  // screen position; -1 for null points
  double key = -1;        // round(1000 x the largest absolute coordinate)
  int index = -1;         // point index
  double depth = 0;       // 3D only
};
struct SpreadOptions {
  int dx = 0, dy = 0, maxShift = 0;
  bool threeD = false;
  double depthTolerance = 0;
  // Milliseconds since the start, the cancel flag (Esc) and the message processing.
  std::function<qint64()> elapsed;
  std::function<bool()> cancelled;
  std::function<void()> processEvents;
};
// The new screen y of every moved point, by point index.
std::vector<std::pair<int, double>> SpreadLabels(std::vector<LabelBox> boxes,
                                                 const SpreadOptions& o);

// ---- Chart options -------------------------------------------------------------------------
class TIniFile;

struct PcoLabelLook {
  bool transparent = false;
  QColor background = Qt::white;
  bool frame = true;
  QFont font;
};
// The look of "Chart1" (2D) or "Chart2" (3D), stored in section "PCO" + the name.
struct PcoChartSettings {
  PcoLabelLook keywords, groups;  // the groups' look is kept by the window itself
  QColor background = Qt::white;
  bool wallVisible = true, wallTransparent = false, wall3D = true;
  bool showTitle = false;
  QString title;
  QFont titleFont;
  // Keys missing from the file keep the current values.
  void Load(const TIniFile& ini, const QString& chart);
  void Save(TIniFile& ini, const QString& chart) const;
};
void LoadGradientColours(const TIniFile& ini, PcoGradient& g);
void SaveGradientColours(TIniFile& ini, const PcoGradient& g);

// Which controls of the chart options dialog are enabled.
struct PcoChartOptEnabling {
  bool keywordFrame = true, keywordBackground = true;
  bool groupFrame = true, groupBackground = true;
  bool wallTransparent = true, wallDark = true;
};
PcoChartOptEnabling ChartOptionEnabling(const PcoChartSettings& s);

}  // namespace vx
