#pragma once
// The link diagram without widgets: the items most similar to chosen targets with
// their first- and second-level neighbours (the node lists and the distance matrix),
// the blocks and links drawn from them, the strength filter, components, expansion,
// deletion, the three layouts, the undo ring and the counts of the node selection
// dialog. The form draws `blocks` and `links` on a graphics scene and binds the tools.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <random>
#include <vector>

#include "cooccurrence/SquareMatrix.h"

namespace vx {

// A list of names kept in text order (case-insensitive), duplicates ignored, each with
// a number (a matrix row).
class SortedNames {
 public:
  struct Entry {
    QString name;
    int row = 0;
  };
  int count() const { return int(entries_.size()); }
  bool isEmpty() const { return entries_.empty(); }
  const Entry& operator[](int k) const { return entries_[std::size_t(k)]; }
  int indexOf(const QString& name) const;  // -1 when absent
  bool contains(const QString& name) const { return indexOf(name) >= 0; }
  // Position of the entry; an existing name keeps its first number.
  int add(const QString& name, int row = 0);
  bool remove(const QString& name);
  void clear() { entries_.clear(); }
  QStringList names() const;

 private:
  int lowerBound(const QString& name) const;
  std::vector<Entry> entries_;
};

// The look of one kind of block ("Targets", "Level 1", "Level 2") and of the links.
struct BlockStyle {
  QColor color;
  int shape = 1;  // 0 rectangle, 1 ellipse, 2 diamond, 3 rounded square
  int size = 30;
  QString fontName = QStringLiteral("Tahoma");
  int fontStyle = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strikeout
  int fontSize = 8;
  QColor fontColor = QColor(0, 0, 0);
  QFont font() const;
  void setFont(const QFont& font);
};
struct DiagramStyles {
  BlockStyle targets{QColor(255, 0, 0)};
  BlockStyle level1{QColor(0x5C, 0x98, 0xDA)};  // 0xDA985C in the settings' BGR form
  BlockStyle level2{QColor(0xC0, 0xDC, 0xC0)};
  BlockStyle links{QColor(0, 0, 0), 0, 0, QStringLiteral("Tahoma"), 0, 6};
  int linkStyle = 0;  // 0 solid, 1 dash, 2 dot, 3 dash dot, 4 dash dot dot
  // Sections TargetBlocks, Level1Blocks, Level2Blocks and LinksOptions of an INI file.
  void ReadSettings(const QString& iniFile);
  void SaveSettings(const QString& iniFile) const;
};
// Colours in the settings are Windows colour numbers (red in the lowest byte).
int ColorToNumber(const QColor& color);
QColor NumberToColor(int number);

struct DiagramBlock {
  QString text;
  double left = 0, top = 0, width = 30, height = 30;
  QColor color;  // gradient end colour
  int shape = 1;
  QFont font;
  QColor fontColor;
  int tag = 0;  // component number while components are counted
  bool selected = false;
};

struct DiagramLink {
  int source = 0, target = 0;  // block positions
  double value = 0;
  int number = 0;  // the Tag; bridge links have none (-1)
  QColor color;
  double width = 1;
  int penStyle = 0;
  int fontSize = 5;
  QFont font;
  bool visible = true;
  bool selected = false;
  bool bridge = false;
};

// Colours of the diagram.
inline QColor SilverColor() { return QColor(0xC0, 0xC0, 0xC0); }
inline QColor GrayColor() { return QColor(0x80, 0x80, 0x80); }
inline QColor CreamColor() { return QColor(0xFF, 0xFB, 0xF0); }  // 0xF0FBFF as a number

class LinkDiagram {
 public:
  // ---- Inputs and lists ----------------------------------------------------------------
  const SquareMatrix* SimilarityMatrix = nullptr;  // not owned
  QStringList AllItems;
  SortedNames Targets, DiagramItems, Level1Items, Level2Items, DiagramOrder;
  struct LinkValue {
    double value;
    int number;
  };
  // Ascending by value; a new entry goes before equal ones.
  std::vector<LinkValue> LinkValues;
  SquareMatrix DistanceMatrix;

  double NodeThreshold = 0.07;
  double LinkThreshold = 0.07;
  int DiagramLevel = 0;
  int LayoutMode = 1;
  bool UnderWine = false;
  std::vector<int> ComponentSizes;
  int NodeSize = 30, NodeTextSize = 8, LinkTextSize = 5;
  double LinkWidthFactor = 1.0;
  DiagramStyles styles;
  bool StopPressed = false;

  // ---- Canvas ------------------------------------------------------------------------------
  std::vector<DiagramBlock> blocks;
  std::vector<DiagramLink> links;
  int sliderMaximum = 1, sliderPosition = 1;
  std::mt19937 random{12345};
  bool reseedOnGenerate = true;  // tests keep the seed

  // ---- Building -----------------------------------------------------------------------
  // Level 0 with fewer than 2 targets builds level 1. Returns false when choosing the
  // nodes failed ("Error creating link" for the caller); the diagram is then built from
  // what the lists hold. `layout` places the blocks (step 8); the component joining
  // follows it at level 0 unless StopPressed.
  bool CreateDiagram(const SquareMatrix* matrix, const QStringList& items, int level,
                     const QStringList& targetItems, const std::function<void()>& layout = {});
  void CreateLinks(const QStringList& start, int level, bool limit, bool reset);
  void CreateBMatrix();
  double GetMinimumTargetSimilarity();
  double GetPctTargetSimilarity(int percentile, int level);
  double GetDefaultTargetSimilarity(int percentile);
  // Rule 0 every pair; 1 and 2 direct links only.
  void GenerateDiagram(int rule);
  void AddLink(int r, int c, double s, bool added = false, double threshold = -1);
  double GetEdgeSize(double s) const { return GetEdgeSize(s, LinkThreshold); }
  double GetEdgeSize(double s, double threshold) const;

  // ---- Filtering and joining ------------------------------------------------------------
  // The strength slider: the (maximum - position) weakest links hidden.
  void SetStrength(int position);
  // "Update display": hidden links and lone blocks removed; the matrix rebuilt.
  void RemoveHiddenLinks();
  // "Add more links": false when no pair lies below the threshold.
  bool AddMoreLinks();
  int AddNewLinks(double lower, double upper);
  void AddBlockTag2();
  void AddLinksUntilOneCluster();

  // ---- Expanding, re-centring, deleting ------------------------------------------------------
  void AddLinkLevel(int level);        // around the selected blocks
  void ReplaceTargets(int level);      // the selected blocks become the targets
  void Recentre(int block, bool two);  // double click
  void DeleteSelected();
  void GetNeighbors();
  void SelectNewWords(const QStringList& items, int level, int rule, double nodeThreshold,
                      double linkThreshold);
  QStringList selectedTexts() const;  // blocks and both ends of links, sorted, unique
  bool anySelected() const;
  void unselectAll();

  // ---- Layouts -----------------------------------------------------------------------------
  // Bridge links from the largest component to every other one (cream, no number).
  void AddRedLink();
  void RemoveBridgeLinks();
  // False with fewer than 5 items ("Cannot generate MDS with less than 5 words").
  bool MdsLayout(QString* error = nullptr);
  // Blocks on a circle in block order around (cx, cy).
  void CirclePositions(double cx, double cy);
  // Exchanges of places that lower the cost; never raises it.
  void OptimiseCircle(int passes, const std::function<void()>& refresh = {});
  double CircleCost() const;
  // A drawing taller than wide is turned.
  void TurnToLandscape();

  int blockOf(const QString& text) const;
  int linkOfNumber(int number) const;
  bool areLinked(int a, int b) const;

 private:
  void addNeighbours(std::vector<std::pair<QString, int>>& itemList,
                     std::vector<std::pair<QString, double>>& simList, const QStringList& x, int a,
                     int limitLevel, bool limit);
  void styleBlock(DiagramBlock& b) const;
  void eraseBlock(int k);
  double similarity(int row, int col) const;
};

// The force engine: springs on the links, repulsion between every pair of blocks. The
// step handler runs after each iteration and may lower damping and maxIterations.
struct ForceLayout {
  double DefaultSpringLength = 200;
  int MaxIterations = 10000;
  double DisplacementThreshold = 2;
  double Damping = 0.3;
  double AttractionConstant = 0.2;
  double RepulsionConstant = 100000;
  int iterations = 0;
  // Runs until the largest move falls below the threshold or the iteration limit is met.
  void Run(LinkDiagram& d, const std::function<void(ForceLayout&)>& step);
};

// The damping after one step handler call: 0.3 gives 0.2, 0.15, 0.1, 0.05.
double LowerDamping(double damping);

// The force layout with its time limit: `elapsedMs` is the time since the click,
// `step` is called after each iteration (refresh, messages), `stopped` reads the
// Stop button. Bridge links are always removed at the end.
struct ForceRunControl {
  std::function<qint64()> elapsedMs;
  std::function<void(ForceLayout&)> step;
  std::function<bool()> stopped;
  std::function<void()> circle;  // the circular arrangement before a fresh run
};
void RunForceLayout(LinkDiagram& d, const ForceRunControl& control);

// The undo ring of at most 10 snapshots.
template <typename T>
class UndoRing {
 public:
  static constexpr int kSlots = 10;
  std::vector<T> slots;
  int SnapshotNext = 0, SnapshotPos = 0;
  void SaveToBuffer(const T& current) {
    const int k = SnapshotNext % kSlots;
    SnapshotNext = k;
    if (k < int(slots.size()))
      slots[std::size_t(k)] = current;
    else {
      slots.resize(std::size_t(k) + 1);
      slots[std::size_t(k)] = current;
    }
    SnapshotNext = (k + 1) % kSlots;
    SnapshotPos = SnapshotNext;
  }
  T Undo(const T& current) {
    store(current);
    SnapshotPos = SnapshotPos - 1;
    if (SnapshotPos < 0) SnapshotPos = int(slots.size()) - 1;
    return slots[std::size_t(SnapshotPos)];
  }
  T Redo(const T& current) {
    store(current);
    SnapshotPos = SnapshotPos + 1;
    if (SnapshotPos >= int(slots.size())) SnapshotPos = 0;
    return slots[std::size_t(SnapshotPos)];
  }
  bool canUndo() const {
    if (slots.size() >= std::size_t(kSlots)) return (SnapshotPos - 1) % kSlots != SnapshotNext;
    return SnapshotPos > 0;
  }
  bool canRedo() const {
    if (slots.size() >= std::size_t(kSlots)) return SnapshotPos != SnapshotNext;
    return SnapshotPos < SnapshotNext - 1;
  }
  void ClearBuffer() {
    slots.clear();
    SnapshotNext = SnapshotPos = 0;
  }

 private:
  void store(const T& current) {
    if (SnapshotPos >= int(slots.size())) {
      slots.resize(std::size_t(SnapshotPos) + 1);
      ++SnapshotNext;
    }
    slots[std::size_t(SnapshotPos)] = current;
  }
};

// ---- Counts of the node selection dialog (on a copy of the diagram) ----------------------
// Number of nodes at node threshold x.
int SelectBlocks(LinkDiagram d, const QStringList& targets, int level, double x);
// Number of links at node threshold x and link threshold y.
int SelectLinks(LinkDiagram d, const QStringList& targets, int level, bool direct, double x,
                double y);
// Bisection over thousandths for a wanted count; results in 0..1.
double SearchNodeThreshold(const LinkDiagram& d, const QStringList& targets, int wanted, int level);
double SearchLinkThreshold(const LinkDiagram& d, const QStringList& targets, int wanted, int level,
                           double nodeThreshold);
// The bisection itself over a count function of a/1000.
int ThresholdSearch(const std::function<int(int)>& count, int wanted);

// Sizes of the sizing panel (program INI, section "Link").
struct DiagramSizes {
  int nodeSize = 30, nodeTextSize = 8, linkTextSize = 5;
  void read();
  void write() const;
};

}  // namespace vx
