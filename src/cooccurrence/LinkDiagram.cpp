/*
 * Builds and lays out the link diagram of items from a square similarity matrix indexed from 1.
 * CreateLinks picks the diagram's items (only targets at level 0, neighbours at or above
 * NodeThreshold at levels 1 and 2), orders them in DiagramOrder and fills DistanceMatrix with 1
 * minus similarity; GenerateDiagram turns DiagramOrder into blocks in the same order and adds a
 * link for each pair at or above LinkThreshold. LinkValues keeps link values ascending for the
 * strength slider, and editing calls rebuild through CreateLinks, CreateBMatrix and
 * GenerateDiagram. Circle, MDS and force layouts then move the blocks; the counting functions at
 * the end work on copies of a diagram.
 */
#include "cooccurrence/LinkDiagram.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "cooccurrence/Mds.h"
#include "platform/IniFile.h"
#include "services/Settings.h"

namespace vx {

namespace {

// Case-insensitive: SortedNames treats "Word" and "word" as one name.
int compareNames(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive);
}

// In the default rounding mode this rounds halves to even: 2.5 becomes 2 and 3.5 becomes 4.
double roundHalfEven(double v) { return std::nearbyint(v); }

// The value a link shows (3 decimals), read back where its text is read.
double shownValue(double v) { return std::round(v * 1000.0) / 1000.0; }

// Indexed by group: 0 targets, 1 level-1 items, 2 level-2 items.
constexpr const char* kSections[] = {"TargetBlocks", "Level1Blocks", "Level2Blocks"};

}  // namespace

// ---- SortedNames ---------------------------------------------------------------------------

int SortedNames::lowerBound(const QString& name) const {
  // Entries are kept sorted by compareNames, so this is the insertion position of `name`.
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), name,
      [](const Entry& e, const QString& n) { return compareNames(e.name, n) < 0; });
  return int(it - entries_.begin());
}

int SortedNames::indexOf(const QString& name) const {
  const int k = lowerBound(name);
  return k < count() && compareNames(entries_[std::size_t(k)].name, name) == 0 ? k : -1;
}

int SortedNames::add(const QString& name, int row) {
  const int k = lowerBound(name);
  // A name already present keeps its first row; its index is returned.
  if (k < count() && compareNames(entries_[std::size_t(k)].name, name) == 0) return k;
  entries_.insert(entries_.begin() + k, Entry{name, row});
  return k;
}

bool SortedNames::remove(const QString& name) {
  const int k = indexOf(name);
  if (k < 0) return false;
  entries_.erase(entries_.begin() + k);
  return true;
}

QStringList SortedNames::names() const {
  QStringList out;
  out.reserve(count());
  for (const Entry& e : entries_) out << e.name;
  return out;
}

// ---- Styles ----------------------------------------------------------------------------------

QFont BlockStyle::font() const {
  // fontStyle is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out. The size is kept at 1 or
  // more.
  QFont f(fontName);
  f.setPointSize(std::max(1, fontSize));
  f.setBold(fontStyle & 1);
  f.setItalic(fontStyle & 2);
  f.setUnderline(fontStyle & 4);
  f.setStrikeOut(fontStyle & 8);
  return f;
}

void BlockStyle::setFont(const QFont& f) {
  fontName = f.family();
  // A font sized in pixels reports a point size of -1, so the old size is kept.
  fontSize = f.pointSize() > 0 ? f.pointSize() : fontSize;
  fontStyle =
      (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
}

// Red in the lowest byte, then green, then blue: (1, 2, 3) gives 1 + 2*256 + 3*65536 = 197121.
// NumberToColor unpacks the same layout.
int ColorToNumber(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

QColor NumberToColor(int n) { return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF); }

void DiagramStyles::ReadSettings(const QString& iniFile) {
  TIniFile ini(iniFile);
  BlockStyle* groups[] = {&targets, &level1, &level2};
  const int colours[] = {255, 14325852, 12639424};
  for (int g = 0; g < 3; ++g) {
    BlockStyle& s = *groups[g];
    const QString section = QLatin1String(kSections[g]);
    s.size = ini.ReadInteger(section, QStringLiteral("Size"), 30);
    s.shape = ini.ReadInteger(section, QStringLiteral("Shape"), 1);
    // A shape outside 0 to 3 falls back to 1.
    if (s.shape < 0 || s.shape > 3) s.shape = 1;
    s.fontName =
        ReadIniUtf8String(ini, section, QStringLiteral("FontName"), QStringLiteral("Tahoma"));
    s.fontStyle = ini.ReadInteger(section, QStringLiteral("FontStyle"), 0);
    s.fontSize = ini.ReadInteger(section, QStringLiteral("FontSize"), 8);
    s.fontColor = NumberToColor(ini.ReadInteger(section, QStringLiteral("FontColor"), 0));
    s.color = NumberToColor(ini.ReadInteger(section, QStringLiteral("Color"), colours[g]));
  }
  const QString l = QStringLiteral("LinksOptions");
  links.fontName = ReadIniUtf8String(ini, l, QStringLiteral("FontName"), QStringLiteral("Tahoma"));
  links.fontStyle = ini.ReadInteger(l, QStringLiteral("FontStyle"), 0);
  links.fontSize = ini.ReadInteger(l, QStringLiteral("FontSize"), 6);
  links.fontColor = NumberToColor(ini.ReadInteger(l, QStringLiteral("FontColor"), 0));
  linkStyle = std::clamp(ini.ReadInteger(l, QStringLiteral("Style"), 0), 0, 4);
}

void DiagramStyles::SaveSettings(const QString& iniFile) const {
  TIniFile ini(iniFile);
  // Writes are held back until UpdateFile at the end.
  ini.setAutoFlush(false);
  const BlockStyle* groups[] = {&targets, &level1, &level2};
  for (int g = 0; g < 3; ++g) {
    const BlockStyle& s = *groups[g];
    const QString section = QLatin1String(kSections[g]);
    ini.WriteInteger(section, QStringLiteral("Size"), s.size);
    ini.WriteInteger(section, QStringLiteral("Shape"), s.shape);
    WriteIniUtf8String(ini, section, QStringLiteral("FontName"), s.fontName);
    // Only the low byte of the style bits is stored.
    ini.WriteInteger(section, QStringLiteral("FontStyle"), s.fontStyle & 0xFF);
    ini.WriteInteger(section, QStringLiteral("FontSize"), s.fontSize);
    ini.WriteInteger(section, QStringLiteral("FontColor"), ColorToNumber(s.fontColor));
    ini.WriteInteger(section, QStringLiteral("Color"), ColorToNumber(s.color));
  }
  const QString l = QStringLiteral("LinksOptions");
  WriteIniUtf8String(ini, l, QStringLiteral("FontName"), links.fontName);
  ini.WriteInteger(l, QStringLiteral("FontStyle"), links.fontStyle & 0xFF);
  ini.WriteInteger(l, QStringLiteral("FontSize"), links.fontSize);
  ini.WriteInteger(l, QStringLiteral("FontColor"), ColorToNumber(links.fontColor));
  ini.WriteInteger(l, QStringLiteral("Style"), linkStyle);
  ini.UpdateFile();
}

void DiagramSizes::read() {
  nodeSize = ReadIniInteger(QStringLiteral("Link"), QStringLiteral("Node size"), 30);
  nodeTextSize = ReadIniInteger(QStringLiteral("Link"), QStringLiteral("Node text size"), 8);
  linkTextSize = ReadIniInteger(QStringLiteral("Link"), QStringLiteral("Link text size"), 5);
}

void DiagramSizes::write() const {
  WriteIniInteger(QStringLiteral("Link"), QStringLiteral("Node size"), nodeSize);
  WriteIniInteger(QStringLiteral("Link"), QStringLiteral("Node text size"), nodeTextSize);
  WriteIniInteger(QStringLiteral("Link"), QStringLiteral("Link text size"), linkTextSize);
}

// ---- Node choice ---------------------------------------------------------------------------

double LinkDiagram::similarity(int row, int col) const {
  // Indices are 1-based. Throws out_of_range for no matrix or an index outside 1..n; CreateDiagram
  // and addNeighbours catch it.
  if (!SimilarityMatrix || row < 1 || col < 1 || row > SimilarityMatrix->n ||
      col > SimilarityMatrix->n)
    throw std::out_of_range("similarity");
  return SimilarityMatrix->at(row, col);
}

bool LinkDiagram::CreateDiagram(const SquareMatrix* matrix, const QStringList& items, int level,
                                const QStringList& targetItems,
                                const std::function<void()>& layout) {
  // Target rows are stored 1-based. Level 0 needs two known targets, otherwise the diagram falls
  // back to level 1. At level 0 LinkThreshold comes from GetDefaultTargetSimilarity, which
  // rebuilds the links itself; 0 becomes 0.001. A throwing build returns false, but blocks are
  // still generated from what was built. NodeThreshold then follows LinkThreshold, the layout
  // callback runs, and at level 0 links are added until one component remains unless stop was
  // pressed.
  StopPressed = false;
  SimilarityMatrix = matrix;
  AllItems = items;
  Targets.clear();
  for (const QString& t : targetItems) {
    const int row = AllItems.indexOf(t);
    if (row >= 0) Targets.add(t, row + 1);  // unknown names are ignored
  }
  DiagramLevel = level;
  if (level == 0 && Targets.count() < 2) DiagramLevel = 1;
  bool ok = true;
  try {
    if (DiagramLevel == 0) {
      const double t = GetDefaultTargetSimilarity(20);
      LinkThreshold = t == 0 ? 0.001 : t;
    }
    CreateLinks(Targets.names(), DiagramLevel, true, true);
  } catch (const std::exception&) {
    ok = false;
  }
  GenerateDiagram(0);
  NodeThreshold = LinkThreshold;
  if (layout) layout();
  if (!StopPressed && DiagramLevel == 0) AddLinksUntilOneCluster();
  StopPressed = false;
  return ok;
}

// Without `reset`, new items join the lists already present, as AddLinkLevel needs. Level 0 takes
// only the start names, each ranked with value 1. Level 2 takes neighbours of every level-1
// result, the start names included. Each ranked name gets its row from DiagramItems, or from
// AllItems when absent there, and DistanceMatrix is rebuilt.
void LinkDiagram::CreateLinks(const QStringList& start, int level, bool limit, bool reset) {
  if (reset) {
    DiagramItems.clear();
    DiagramOrder.clear();
    Level1Items.clear();
    Level2Items.clear();
  }
  std::vector<std::pair<QString, int>> itemList;  // kept through SortedNames below
  std::vector<std::pair<QString, double>> simList;
  if (level == 0) {
    SortedNames items;
    for (const QString& s : start) {
      items.add(s, AllItems.indexOf(s) + 1);
      const bool known = std::any_of(simList.begin(), simList.end(),
                                     [&](const auto& e) { return compareNames(e.first, s) == 0; });
      if (!known) simList.emplace_back(s, 1.0);
    }
    for (int k = 0; k < items.count(); ++k) itemList.emplace_back(items[k].name, items[k].row);
  } else {
    addNeighbours(itemList, simList, start, 1, level, limit);
    if (level == 2) {
      QStringList firstLevel;
      for (const auto& e : itemList) firstLevel << e.first;
      addNeighbours(itemList, simList, firstLevel, 2, level, limit);
    }
  }
  for (const auto& e : itemList) DiagramItems.add(e.first, e.second);
  for (const auto& e : simList) {
    const int k = DiagramItems.indexOf(e.first);
    DiagramOrder.add(e.first, k >= 0 ? DiagramItems[k].row : AllItems.indexOf(e.first) + 1);
  }
  CreateBMatrix();
}

// Start names enter the ranking with their own diagonal value; names missing from AllItems get row
// 0, whose lookup throws and is skipped.
void LinkDiagram::addNeighbours(std::vector<std::pair<QString, int>>& itemList,
                                std::vector<std::pair<QString, double>>& simList,
                                const QStringList& x, int a, int limitLevel, bool limit) {
  SortedNames items;
  for (const auto& e : itemList) items.add(e.first, e.second);
  auto inSim = [&](const QString& name) {
    return std::any_of(simList.begin(), simList.end(),
                       [&](const auto& e) { return compareNames(e.first, name) == 0; });
  };
  std::vector<int> rows;
  for (const QString& name : x) {
    const int r = AllItems.indexOf(name) + 1;
    rows.push_back(r);
    items.add(name, r);
    try {
      const double own = similarity(r, r);
      if (!inSim(name)) simList.emplace_back(name, own);
    } catch (const std::exception&) {
      // an item without its own value is not ranked
    }
  }
  const int n = SimilarityMatrix ? SimilarityMatrix->n : 0;
  for (int r : rows) {
    // Rows outside the matrix, such as the 0 of an unknown name, have no neighbours.
    if (r < 1 || r > n) continue;
    for (int c = 1; c <= n && c <= AllItems.size(); ++c) {
      const double s = SimilarityMatrix->at(r, c);
      // A NaN similarity fails both tests and is skipped as well.
      if (!(s < 1 && s >= NodeThreshold)) continue;  // identical items never neighbour
      const QString& y = AllItems[c - 1];
      items.add(y, c);
      if (!inSim(y)) simList.emplace_back(y, s);
      // A name joins level 1 only when it is no target, and level 2 only when it is neither a
      // target nor a level-1 item, so each name sits in at most one of these lists.
      if (a == 1 && !Targets.contains(y)) Level1Items.add(y, c);
      if (a == 2 && !Targets.contains(y) && !Level1Items.contains(y)) Level2Items.add(y, c);
    }
  }
  // Ranked by value descending, equal values by name.
  std::stable_sort(simList.begin(), simList.end(), [](const auto& p, const auto& q) {
    if (p.second != q.second) return p.second > q.second;
    return compareNames(p.first, q.first) < 0;
  });
  if (limit) {
    // The cap is 20 names at level 1 and 50 at level 2. Only names of the current level are cut,
    // from the lowest rank upward, so targets and the other level's names can keep the list above
    // the cap: of 25 ranked names at level 1, ranks 21 to 25 go only if they are level-1 items.
    const int cap = limitLevel == 1   ? 20
                    : limitLevel == 2 ? 50
                    : limitLevel == 0 ? Targets.count()
                                      : 10000;
    SortedNames& levelList = a == 1 ? Level1Items : Level2Items;
    if (int(simList.size()) > cap) {
      for (int k = int(simList.size()) - 1; k >= cap; --k) {
        const QString name = simList[std::size_t(k)].first;
        if (!levelList.contains(name)) continue;  // targets and the other level stay
        levelList.remove(name);
        items.remove(name);
        simList.erase(simList.begin() + k);
      }
    }
  }
  itemList.clear();
  for (int k = 0; k < items.count(); ++k) itemList.emplace_back(items[k].name, items[k].row);
}

// Row and column k of DistanceMatrix belong to DiagramOrder[k-1]; the diagonal holds 1 minus each
// item's own similarity. A row of 0 makes similarity throw.
void LinkDiagram::CreateBMatrix() {
  const int m = DiagramOrder.count();
  DistanceMatrix.resize(m);
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= m; ++c)
      DistanceMatrix(r, c) = 1.0 - similarity(DiagramOrder[r - 1].row, DiagramOrder[c - 1].row);
}

// The weakest of the targets' best partners in a level-0 build. Targets A, B, C with AB 0.4, AC
// 0.1, BC 0.2 have best partners 0.4, 0.4 and 0.2, giving 0.2. No targets gives 1; a target
// missing from DiagramOrder is skipped. The lists are left rebuilt at level 0.
double LinkDiagram::GetMinimumTargetSimilarity() {
  NodeThreshold = 0.001;
  CreateLinks(Targets.names(), 0, false, true);
  if (Targets.isEmpty()) return 1;
  double result = 1;
  const int m = DistanceMatrix.n;
  for (int t = 0; t < Targets.count(); ++t) {
    const int r = DiagramOrder.indexOf(Targets[t].name) + 1;
    if (r < 1) continue;
    double best = 0;
    for (int c = 1; c <= m; ++c)
      if (c != r) best = std::max(best, 1.0 - DistanceMatrix.at(r, c));
    result = std::min(result, best);
  }
  return result;
}

// The value with about p percent of the values above it: 10 values and p=20 give k=8, the 8th
// smallest, with two values larger. Level 0 uses the target pairs; other levels use each target
// against matrix columns 1 to m, its own column excluded. Returns 1 when p is below 1, no values
// exist or k is below 1.
double LinkDiagram::GetPctTargetSimilarity(int p, int level) {
  if (p < 1) return 1;
  NodeThreshold = 0;
  CreateLinks(Targets.names(), level, false, true);
  // Sorted as numbers: text order misplaces negative and exponent-form values.
  std::vector<double> values;
  if (level == 0) {
    const int m = DistanceMatrix.n;
    for (int r = 1; r <= m; ++r)
      for (int c = r + 1; c <= m; ++c) values.push_back(1.0 - DistanceMatrix.at(r, c));
  } else {
    const int m = std::min(DiagramItems.count(), SimilarityMatrix ? SimilarityMatrix->n : 0);
    for (int t = 0; t < Targets.count(); ++t) {
      const int rt = Targets[t].row;
      for (int c = 1; c <= m; ++c)
        if (c != rt) values.push_back(similarity(rt, c));
    }
  }
  std::sort(values.begin(), values.end());
  const int k = int(roundHalfEven(double(values.size()) * (100 - p) / 100.0));
  if (k < 1 || values.empty()) return 1;
  return values[std::size_t(std::min<int>(k, int(values.size())) - 1)];
}

double LinkDiagram::GetDefaultTargetSimilarity(int p) {
  const double a = GetMinimumTargetSimilarity();
  const double b = GetPctTargetSimilarity(p, 0);
  // The smaller value keeps every target counted in GetMinimumTargetSimilarity at or above the
  // threshold with at least one other target.
  return std::min(a, b);
}

// ---- Blocks and links ---------------------------------------------------------------------------

void LinkDiagram::styleBlock(DiagramBlock& b) const {
  // Level-2 style is applied before level-1, so level 1 wins. A target takes the target font and
  // shape, but the level-1 fill when no level-1 items exist. Font size and block size always come
  // from NodeTextSize and NodeSize.
  b.color = QColor(Qt::white);
  b.font = QFont(QStringLiteral("Tahoma"));
  b.fontColor = QColor(Qt::black);
  auto apply = [&](const BlockStyle& s) {
    b.color = s.color;
    b.font = s.font();
    b.fontColor = s.fontColor;
    b.shape = s.shape;
  };
  if (Level2Items.contains(b.text)) apply(styles.level2);
  if (Level1Items.contains(b.text)) apply(styles.level1);
  if (Targets.contains(b.text)) {
    b.font = styles.targets.font();
    b.fontColor = styles.targets.fontColor;
    b.shape = styles.targets.shape;
    b.color = Level1Items.isEmpty() ? styles.level1.color : styles.targets.color;
  }
  b.font.setPointSize(std::max(1, NodeTextSize));
  b.width = b.height = NodeSize;
}

void LinkDiagram::GenerateDiagram(int rule) {
  const int m = DistanceMatrix.n;
  // All blocks start as one component of m members until AddBlockTag2 counts them.
  ComponentSizes.assign(1, m);
  // Without reseeding the generator continues its sequence, so the same seed repeats the same
  // positions.
  if (reseedOnGenerate) random.seed(std::random_device{}());
  blocks.clear();
  links.clear();
  std::uniform_int_distribution<int> place(0, 499);
  for (int k = 0; k < m; ++k) {
    DiagramBlock b;
    // blocks[k] belongs to DiagramOrder[k] and to row k+1 of DistanceMatrix; layouts and
    // AddRedLink rely on this alignment.
    b.text = DiagramOrder[k].name;
    styleBlock(b);
    b.left = place(random);
    b.top = place(random);
    blocks.push_back(b);
  }
  LinkValues.clear();
  // Rule 0 offers every pair; AddLink drops those below LinkThreshold.
  if (rule == 0) {
    for (int r = 1; r <= m; ++r)
      for (int c = r + 1; c <= m; ++c) AddLink(r, c, 1.0 - DistanceMatrix.at(r, c));
  } else {
    // Other rules: a level-1 item links to every block outside level 1, targets included, and
    // targets link among themselves; level-2 items receive links only from level-1 items. Each
    // pair is offered once.
    for (int r = 1; r <= m; ++r) {
      const QString& name = blocks[std::size_t(r - 1)].text;
      const bool target = Targets.contains(name);
      if (!target && Level1Items.contains(name)) {
        for (int c = 1; c <= m; ++c)
          if (c != r && !Level1Items.contains(blocks[std::size_t(c - 1)].text))
            AddLink(r, c, 1.0 - DistanceMatrix.at(r, c));
      } else if (target) {
        for (int c = r + 1; c <= m; ++c)
          if (Targets.contains(blocks[std::size_t(c - 1)].text))
            AddLink(r, c, 1.0 - DistanceMatrix.at(r, c));
      }
    }
  }
  // The slider starts with every link shown.
  sliderMaximum = int(links.size());
  sliderPosition = sliderMaximum;
}

double LinkDiagram::GetEdgeSize(double s, double threshold) const {
  // With s=0.5, threshold 0.2 and factor 1: 4 x 0.5 x 0.8 = 1.6, rounded to 2.
  return roundHalfEven(4.0 * s * (1.0 - threshold) * LinkWidthFactor);
}

void LinkDiagram::AddLink(int r, int c, double s, bool added, double threshold) {
  // Links from AddNewLinks are kept whatever their value.
  if (!added && s < LinkThreshold) return;
  const int number = int(LinkValues.size());
  // LinkValues stays ascending by value; a new value goes before equal ones.
  auto at = std::lower_bound(LinkValues.begin(), LinkValues.end(), s,
                             [](const LinkValue& v, double x) { return v.value < x; });
  LinkValues.insert(at, LinkValue{s, number});
  DiagramLink l;
  l.source = r - 1;
  l.target = c - 1;
  l.value = s;
  l.number = number;
  l.color = added ? GrayColor() : SilverColor();
  l.width = GetEdgeSize(s, threshold < 0 ? LinkThreshold : threshold);
  // A width that rounds to 0 is drawn 1 wide.
  if (l.width == 0) {
    l.color = added ? GrayColor() : SilverColor();
    l.width = 1;
  }
  l.penStyle = styles.linkStyle;
  l.font = styles.links.font();
  l.font.setPointSize(std::max(1, LinkTextSize));
  l.fontSize = LinkTextSize;
  links.push_back(l);
}

// ---- Filter, components ----------------------------------------------------------------------

int LinkDiagram::blockOf(const QString& text) const {
  for (std::size_t k = 0; k < blocks.size(); ++k)
    if (blocks[k].text == text) return int(k);
  return -1;
}

int LinkDiagram::linkOfNumber(int number) const {
  for (std::size_t k = 0; k < links.size(); ++k)
    if (links[k].number == number && !links[k].bridge) return int(k);
  return -1;
}

bool LinkDiagram::areLinked(int a, int b) const {
  for (const DiagramLink& l : links)
    if ((l.source == a && l.target == b) || (l.source == b && l.target == a)) return true;
  return false;
}

void LinkDiagram::SetStrength(int position) {
  // Position is clamped to 1..maximum, or 0 with no links. The weakest maximum-position links are
  // hidden: maximum 10 at position 7 hides the three lowest values. LinkThreshold becomes the
  // shown value of the strongest hidden link and is left as it was when none is hidden.
  sliderPosition = std::clamp(position, std::min(1, sliderMaximum), sliderMaximum);
  for (DiagramLink& l : links) l.visible = true;
  const int hide = sliderMaximum - sliderPosition;
  for (int i = 0; i < hide && i < int(LinkValues.size()); ++i) {
    const int k = linkOfNumber(LinkValues[std::size_t(i)].number);
    if (k < 0) continue;  // its link went with a deleted block
    links[std::size_t(k)].visible = false;
    LinkThreshold = shownValue(links[std::size_t(k)].value);
  }
}

void LinkDiagram::eraseBlock(int k) {
  // Links to block k itself must be gone before this; callers remove them or erase only unlinked
  // blocks.
  blocks.erase(blocks.begin() + k);
  for (DiagramLink& l : links) {
    if (l.source > k) --l.source;
    if (l.target > k) --l.target;
  }
}

// Hidden links and their LinkValues entries go first, then every block with no link to another
// block is removed from all name lists, and DistanceMatrix is rebuilt from the reduced
// DiagramOrder.
void LinkDiagram::RemoveHiddenLinks() {
  for (int k = int(links.size()) - 1; k >= 0; --k) {
    if (links[std::size_t(k)].visible) continue;
    // The entry of that very link goes, so the list stays in step after deletions.
    const int number = links[std::size_t(k)].number;
    auto it = std::find_if(LinkValues.begin(), LinkValues.end(),
                           [&](const LinkValue& v) { return v.number == number; });
    if (it != LinkValues.end()) LinkValues.erase(it);
    links.erase(links.begin() + k);
  }
  sliderMaximum = int(links.size());
  sliderPosition = sliderMaximum;
  for (int k = int(blocks.size()) - 1; k >= 0; --k) {
    const bool linked = std::any_of(links.begin(), links.end(), [&](const DiagramLink& l) {
      return (l.source == k && l.target != k) || (l.target == k && l.source != k);
    });
    if (linked) continue;
    const QString name = blocks[std::size_t(k)].text;
    DiagramItems.remove(name);
    DiagramOrder.remove(name);
    // A name is in at most one of these lists, so removal stops at the first hit.
    if (!Targets.remove(name) && !Level1Items.remove(name)) Level2Items.remove(name);
    eraseBlock(k);
  }
  CreateBMatrix();
}

int LinkDiagram::AddNewLinks(double lower, double upper) {
  const int m = DistanceMatrix.n;
  int added = 0;
  for (int r = 1; r <= m; ++r)
    for (int c = r + 1; c <= m; ++c) {
      const double s = 1.0 - DistanceMatrix.at(r, c);
      // Adds pairs in [lower, upper) not yet linked in either direction; their widths are measured
      // against `upper`.
      if (lower <= s && s < upper && !areLinked(r - 1, c - 1)) {
        AddLink(r, c, s, true, upper);
        ++added;
      }
    }
  return added;
}

// Lowers LinkThreshold to the largest similarity below it and links every pair in between. With
// threshold 0.3 and unlinked pairs at 0.25, 0.25 and 0.1, both 0.25 pairs are added and the
// threshold becomes 0.25. With nothing below, the threshold becomes 0 and false is returned.
bool LinkDiagram::AddMoreLinks() {
  const int m = DistanceMatrix.n;
  double a = 0;
  bool found = false;
  for (int r = 1; r <= m; ++r)
    for (int c = r + 1; c <= m; ++c) {
      const double s = 1.0 - DistanceMatrix.at(r, c);
      if (s < LinkThreshold && (!found || s > a)) {
        a = s;
        found = true;
      }
    }
  if (!found) a = 0;
  const int added = found ? AddNewLinks(a, LinkThreshold) : 0;
  LinkThreshold = a;
  return added > 0;
}

// Labels connected components 1, 2, … by growing a set from one link and absorbing every link
// touching it; ComponentSizes[t-1] holds the size of tag t. Blocks without links each get their
// own tag and size 1.
void LinkDiagram::AddBlockTag2() {
  ComponentSizes.clear();
  for (DiagramBlock& b : blocks) b.tag = 0;
  std::vector<std::pair<int, int>> remaining;
  for (const DiagramLink& l : links) remaining.emplace_back(l.source, l.target);
  int component = 0;
  while (!remaining.empty()) {
    std::set<int> members{remaining.front().first, remaining.front().second};
    remaining.erase(remaining.begin());
    bool grew = true;
    while (grew) {
      grew = false;
      for (std::size_t k = 0; k < remaining.size();) {
        const auto [a, b] = remaining[k];
        if (members.count(a) || members.count(b)) {
          members.insert(a);
          members.insert(b);
          remaining.erase(remaining.begin() + std::ptrdiff_t(k));
          grew = true;
        } else {
          ++k;
        }
      }
    }
    ++component;
    for (int k : members) blocks[std::size_t(k)].tag = component;
    ComponentSizes.push_back(int(members.size()));
  }
  for (DiagramBlock& b : blocks)
    if (b.tag == 0) {
      b.tag = ++component;
      ComponentSizes.push_back(1);
    }
}

void LinkDiagram::AddLinksUntilOneCluster() {
  // Counted first: the layout that ran before may not have counted them.
  AddBlockTag2();
  // Stops at one component, on stop, or when no pair lies below the threshold.
  while (ComponentSizes.size() > 1 && !StopPressed) {
    if (!AddMoreLinks()) break;
    AddBlockTag2();
  }
  // Tags are cleared and the slider is reset so the new links are shown.
  for (DiagramBlock& b : blocks) b.tag = 0;
  sliderMaximum = int(links.size());
  sliderPosition = sliderMaximum;
}

// ---- Editing
// -------------------------------------------------------------------------------------

bool LinkDiagram::anySelected() const {
  return std::any_of(blocks.begin(), blocks.end(), [](const auto& b) { return b.selected; }) ||
         std::any_of(links.begin(), links.end(), [](const auto& l) { return l.selected; });
}

void LinkDiagram::unselectAll() {
  for (DiagramBlock& b : blocks) b.selected = false;
  for (DiagramLink& l : links) l.selected = false;
}

QStringList LinkDiagram::selectedTexts() const {
  // The set sorts names by ordinal text and merges duplicates; a selected link adds both its ends.
  std::set<QString> names;
  for (const DiagramBlock& b : blocks)
    if (b.selected) names.insert(b.text);
  for (const DiagramLink& l : links)
    if (l.selected) {
      names.insert(blocks[std::size_t(l.source)].text);
      names.insert(blocks[std::size_t(l.target)].text);
    }
  return QStringList(names.begin(), names.end());
}

void LinkDiagram::AddLinkLevel(int level) {
  // Selected blocks become targets as well, their neighbours are added to the existing lists
  // without reset, and every block is regenerated at random positions.
  QStringList start;
  for (const DiagramBlock& b : blocks)
    if (b.selected) {
      start << b.text;
      Targets.add(b.text, AllItems.indexOf(b.text) + 1);
    }
  unselectAll();
  CreateLinks(start, level, true, false);
  GenerateDiagram(0);
}

void LinkDiagram::ReplaceTargets(int level) {
  QStringList chosen;
  for (const DiagramBlock& b : blocks)
    if (b.selected) chosen << b.text;
  Targets.clear();
  for (const QString& t : chosen) Targets.add(t, AllItems.indexOf(t) + 1);
  DiagramLevel = level;
  // p=2 puts both thresholds at the value with about 2 percent of the level's similarities above
  // it.
  NodeThreshold = GetPctTargetSimilarity(2, level);
  LinkThreshold = NodeThreshold;
  CreateLinks(Targets.names(), level, true, true);
  GenerateDiagram(0);
}

void LinkDiagram::Recentre(int block, bool two) {
  if (block < 0 || block >= int(blocks.size())) return;
  for (DiagramBlock& b : blocks) b.selected = false;
  blocks[std::size_t(block)].selected = true;
  ReplaceTargets(two ? 2 : 1);
  unselectAll();
}

// Blocks are visited from the end so erasing block k never shifts an index still to be visited;
// links touching it are removed before eraseBlock renumbers the rest.
void LinkDiagram::DeleteSelected() {
  for (int k = int(blocks.size()) - 1; k >= 0; --k) {
    if (!blocks[std::size_t(k)].selected) continue;
    // Their values stay in LinkValues, as the slider range stays until the next build.
    links.erase(
        std::remove_if(links.begin(), links.end(),
                       [&](const DiagramLink& l) { return l.source == k || l.target == k; }),
        links.end());
    const QString name = blocks[std::size_t(k)].text;
    Targets.remove(name);
    Level1Items.remove(name);
    Level2Items.remove(name);
    DiagramItems.remove(name);
    DiagramOrder.remove(name);
    eraseBlock(k);
  }
  for (int k = int(links.size()) - 1; k >= 0; --k) {
    if (!links[std::size_t(k)].selected) continue;
    const int number = links[std::size_t(k)].number;
    auto it = std::find_if(LinkValues.begin(), LinkValues.end(),
                           [&](const LinkValue& v) { return v.number == number; });
    // A selected link is removed only when its value entry is found.
    if (it == LinkValues.end()) continue;
    LinkValues.erase(it);
    links.erase(links.begin() + k);
  }
  CreateBMatrix();
}

// Only the first selected block, the lowest index, has its links and their other ends selected.
void LinkDiagram::GetNeighbors() {
  int first = -1;
  for (std::size_t k = 0; k < blocks.size() && first < 0; ++k)
    if (blocks[k].selected) first = int(k);
  if (first < 0) return;
  for (DiagramLink& l : links)
    if (l.source == first || l.target == first) {
      l.selected = true;
      blocks[std::size_t(l.source == first ? l.target : l.source)].selected = true;
    }
}

void LinkDiagram::SelectNewWords(const QStringList& items, int level, int rule,
                                 double nodeThreshold, double linkThreshold) {
  // LayoutMode 1 lets the next force run start from a circle.
  LayoutMode = 1;
  NodeThreshold = nodeThreshold;
  LinkThreshold = linkThreshold;
  DiagramLevel = level;
  Targets.clear();
  for (const QString& t : items)
    if (AllItems.contains(t)) Targets.add(t, AllItems.indexOf(t) + 1);
  CreateLinks(Targets.names(), level, false, true);
  GenerateDiagram(rule);
}

// ---- Layouts -----------------------------------------------------------------------------------

void LinkDiagram::AddRedLink() {
  // Needs the tags of AddBlockTag2. The largest component (lowest tag on ties) gets one bridge
  // link to each other component, between the closest pair of their blocks. Tags are cleared
  // afterwards in every case.
  if (ComponentSizes.size() > 1) {
    int largest = 0;
    for (std::size_t k = 1; k < ComponentSizes.size(); ++k)
      if (ComponentSizes[k] > ComponentSizes[std::size_t(largest)]) largest = int(k);
    const int big = largest + 1;
    const int components = int(ComponentSizes.size());
    for (int j = 1; j <= components; ++j) {
      if (j == big) continue;
      double best = std::numeric_limits<double>::infinity();
      int bp = -1, bq = -1;
      for (std::size_t p = 0; p < blocks.size(); ++p) {
        if (blocks[p].tag != big) continue;
        for (std::size_t q = 0; q < blocks.size(); ++q) {
          if (blocks[q].tag != j) continue;
          const double d = DistanceMatrix.at(int(p) + 1, int(q) + 1);
          if (d < best) {
            best = d;
            bp = int(p);
            bq = int(q);
          }
        }
      }
      if (bp < 0) continue;
      DiagramLink l;
      l.source = bp;
      l.target = bq;
      l.value = 1.0 - best;
      l.number = -1;
      l.bridge = true;
      l.color = CreamColor();
      l.fontSize = 4;
      l.font = styles.links.font();
      l.font.setPointSize(4);
      links.push_back(l);
    }
  }
  for (DiagramBlock& b : blocks) b.tag = 0;
}

// Removes every bridge link, whichever run added it.
void LinkDiagram::RemoveBridgeLinks() {
  links.erase(
      std::remove_if(links.begin(), links.end(), [](const DiagramLink& l) { return l.bridge; }),
      links.end());
}

void LinkDiagram::TurnToLandscape() {
  if (blocks.empty()) return;
  double maxLeft = blocks[0].left, maxTop = blocks[0].top;
  for (const DiagramBlock& b : blocks) {
    maxLeft = std::max(maxLeft, b.left);
    maxTop = std::max(maxTop, b.top);
  }
  // Swaps coordinates when the blocks reach further down than across.
  if (maxTop > maxLeft)
    for (DiagramBlock& b : blocks) std::swap(b.left, b.top);
}

bool LinkDiagram::MdsLayout(QString* error) {
  if (DistanceMatrix.n < 5) {
    if (error) *error = QStringLiteral("Cannot generate MDS with less than 5 words");
    return false;
  }
  TMDS mds;
  mds.ScaleValue = 10;
  mds.UseClassicalStart = true;
  SquareMatrix m = DistanceMatrix;
  // The diagonal of a copy is zeroed.
  for (int i = 1; i <= m.n; ++i) m(i, i) = 0;
  // Below 200 items: tolerance 1e-6 and 500 iterations; otherwise 1e-4 and 250.
  const bool small = m.n < 200;
  mds.Execute(m, false, 2, small ? 1e-6 : 1e-4, small ? 500 : 250);
  if (!mds.Error.isEmpty() || mds.Coordinates.rows < int(blocks.size())) {
    if (error) *error = QStringLiteral("MDS=12");
    return false;
  }
  // Coordinate columns 1 and 2 become left and top, shifted by the absolute value of their
  // smallest entry and scaled by 30.
  double minX = 0, minY = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const double x = mds.Coordinates.at(int(i) + 1, 1), y = mds.Coordinates.at(int(i) + 1, 2);
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || y < minY) minY = y;
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    blocks[i].left = (mds.Coordinates.at(int(i) + 1, 1) + std::abs(minX)) * 30;
    blocks[i].top = (mds.Coordinates.at(int(i) + 1, 2) + std::abs(minY)) * 30;
  }
  LayoutMode = 1;
  return true;
}

void LinkDiagram::CirclePositions(double cx, double cy) {
  const int n = int(blocks.size());
  if (n == 0) return;
  // Radius is 1.5 times a base picked by block count: fewer than 16 blocks give 225, 16 to 30 give
  // 300, 31 to 50 give 525, 51 to 80 give 750, more give 900. Angles are evenly spaced starting at
  // (cx + radius, cy).
  const int base = n < 16 ? 150 : n <= 30 ? 200 : n <= 50 ? 350 : n <= 80 ? 500 : 600;
  const double radius = roundHalfEven(1.5 * base);
  for (int i = 0; i < n; ++i) {
    const double a = (360.0 / n) * i * M_PI / 180.0;
    blocks[std::size_t(i)].left = std::cos(a) * radius + cx;
    blocks[std::size_t(i)].top = std::sin(a) * radius + cy;
  }
}

double LinkDiagram::CircleCost() const {
  double cost = 0;
  for (const DiagramLink& l : links) {
    const DiagramBlock& s = blocks[std::size_t(l.source)];
    const DiagramBlock& t = blocks[std::size_t(l.target)];
    // Manhattan distance between block centres, squared and weighted by the shown link value.
    const double d = std::abs((s.left + s.width / 2) - (t.left + t.width / 2)) +
                     std::abs((s.top + s.height / 2) - (t.top + t.height / 2));
    cost += d * d * shownValue(l.value);
  }
  return cost;
}

// The circle's places stay fixed while their assignment to blocks is permuted. For each gap h from
// n/2 down to 1, block i swaps places with the block h before it, wrapping: with n=6 and h=3, 0
// swaps with 3. A swap is kept unless the cost rises, ties included. Each trial recomputes the
// full cost; `refresh` runs every 2000 trials.
void LinkDiagram::OptimiseCircle(int passes, const std::function<void()>& refresh) {
  const int n = int(blocks.size());
  if (n < 2) return;
  // The places on the circle (centres), attached to items and exchanged between them.
  std::vector<std::pair<double, double>> place(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    place[std::size_t(i)] = {blocks[std::size_t(i)].left + blocks[std::size_t(i)].width / 2,
                             blocks[std::size_t(i)].top + blocks[std::size_t(i)].height / 2};
  std::vector<int> at(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) at[std::size_t(i)] = i;
  auto cost = [&] {
    double c = 0;
    for (const DiagramLink& l : links) {
      const auto& s = place[std::size_t(at[std::size_t(l.source)])];
      const auto& t = place[std::size_t(at[std::size_t(l.target)])];
      const double d = std::abs(s.first - t.first) + std::abs(s.second - t.second);
      c += d * d * shownValue(l.value);
    }
    return c;
  };
  double best = cost();
  int work = 0;
  for (int pass = 0; pass < passes; ++pass)
    for (int h = n / 2; h >= 1; --h)
      for (int i = 0; i < n; ++i) {
        const int j = i < h ? i - h + n : i - h;
        std::swap(at[std::size_t(i)], at[std::size_t(j)]);
        const double c = cost();
        if (c > best)
          std::swap(at[std::size_t(i)], at[std::size_t(j)]);
        else
          best = c;
        if (refresh && ++work % 2000 == 0) refresh();
      }
  for (int i = 0; i < n; ++i) {
    DiagramBlock& b = blocks[std::size_t(i)];
    b.left = place[std::size_t(at[std::size_t(i)])].first - b.width / 2;
    b.top = place[std::size_t(at[std::size_t(i)])].second - b.height / 2;
  }
}

// ---- Force engine
// ---------------------------------------------------------------------------------

double LowerDamping(double damping) {
  // Steps of 0.1 above 0.2 and 0.05 from 0.1 to 0.2, then no change: 0.5, 0.4, 0.3, 0.2, 0.15,
  // 0.1, 0.05, 0.05.
  if (damping > 0.2 + 1e-9) return damping - 0.1;
  if (damping >= 0.1 - 1e-9) return damping - 0.05;
  return damping;
}

// Works on block centres. Each iteration adds repulsion RepulsionConstant/d² for every pair and a
// spring AttractionConstant x (d - DefaultSpringLength) along each link, pulling when longer and
// pushing when shorter. Forces times Damping move the blocks, capped at half the spring length;
// blocks are updated before `step` runs. The loop ends at MaxIterations or once the largest move
// is below DisplacementThreshold.
void ForceLayout::Run(LinkDiagram& d, const std::function<void(ForceLayout&)>& step) {
  const int n = int(d.blocks.size());
  iterations = 0;
  if (n == 0) return;
  std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    x[std::size_t(i)] = d.blocks[std::size_t(i)].left + d.blocks[std::size_t(i)].width / 2;
    y[std::size_t(i)] = d.blocks[std::size_t(i)].top + d.blocks[std::size_t(i)].height / 2;
  }
  std::vector<double> fx(static_cast<std::size_t>(n)), fy(static_cast<std::size_t>(n));
  while (iterations < MaxIterations) {
    std::fill(fx.begin(), fx.end(), 0.0);
    std::fill(fy.begin(), fy.end(), 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        double dx = x[std::size_t(i)] - x[std::size_t(j)],
               dy = y[std::size_t(i)] - y[std::size_t(j)];
        double dist = std::hypot(dx, dy);
        if (dist < 1) {  // coincident blocks are pushed apart in a fixed direction
          dx = 1 + (i % 7);
          dy = 1 + (j % 5);
          dist = std::hypot(dx, dy);
        }
        const double f = RepulsionConstant / (dist * dist);
        fx[std::size_t(i)] += f * dx / dist;
        fy[std::size_t(i)] += f * dy / dist;
        fx[std::size_t(j)] -= f * dx / dist;
        fy[std::size_t(j)] -= f * dy / dist;
      }
    for (const DiagramLink& l : d.links) {
      if (l.source == l.target) continue;
      const double dx = x[std::size_t(l.target)] - x[std::size_t(l.source)];
      const double dy = y[std::size_t(l.target)] - y[std::size_t(l.source)];
      const double dist = std::max(1.0, std::hypot(dx, dy));
      const double f = AttractionConstant * (dist - DefaultSpringLength);
      fx[std::size_t(l.source)] += f * dx / dist;
      fy[std::size_t(l.source)] += f * dy / dist;
      fx[std::size_t(l.target)] -= f * dx / dist;
      fy[std::size_t(l.target)] -= f * dy / dist;
    }
    double largest = 0;
    for (int i = 0; i < n; ++i) {
      double mx = fx[std::size_t(i)] * Damping, my = fy[std::size_t(i)] * Damping;
      const double move = std::hypot(mx, my);
      const double cap = DefaultSpringLength / 2;
      if (move > cap) {
        mx *= cap / move;
        my *= cap / move;
      }
      x[std::size_t(i)] += mx;
      y[std::size_t(i)] += my;
      largest = std::max(largest, std::min(move, cap));
    }
    ++iterations;
    for (int i = 0; i < n; ++i) {
      d.blocks[std::size_t(i)].left = x[std::size_t(i)] - d.blocks[std::size_t(i)].width / 2;
      d.blocks[std::size_t(i)].top = y[std::size_t(i)] - d.blocks[std::size_t(i)].height / 2;
    }
    if (step) step(*this);
    if (largest < DisplacementThreshold) break;
  }
  // Positions start at 0 for the canvas.
  double minLeft = d.blocks[0].left, minTop = d.blocks[0].top;
  for (const DiagramBlock& b : d.blocks) {
    minLeft = std::min(minLeft, b.left);
    minTop = std::min(minTop, b.top);
  }
  for (DiagramBlock& b : d.blocks) {
    b.left -= minLeft;
    b.top -= minTop;
  }
}

void RunForceLayout(LinkDiagram& d, const ForceRunControl& control) {
  if (d.StopPressed || d.blocks.empty()) return;
  // Small diagrams in LayoutMode 1 (under 70 blocks and 200 links) are first placed on the circle.
  if (d.LayoutMode == 1 && d.blocks.size() < 70 && d.links.size() < 200 && control.circle)
    control.circle();
  // Bridges join every component to the largest for the first run.
  d.AddBlockTag2();
  d.AddRedLink();
  bool stopped = false;
  auto elapsed = [&] { return control.elapsedMs ? control.elapsedMs() : qint64(0); };
  // Setting MaxIterations to 1 ends a run after the current iteration, since at least one has been
  // counted. Damping is lowered and control.step called at most once per elapsed second; without a
  // clock this happens only once. Stop or 3000 ms ends the run and the loop.
  for (int run = 0; run < 2 && !stopped; ++run) {
    ForceLayout f;
    qint64 lastStep = -1000000;
    f.Run(d, [&](ForceLayout& engine) {
      if (control.stopped && control.stopped()) {
        engine.MaxIterations = 1;
        stopped = true;
        return;
      }
      const qint64 now = elapsed();
      if (now - lastStep <= 1000) return;
      engine.Damping = LowerDamping(engine.Damping);
      if (control.step) control.step(engine);
      if (control.stopped && control.stopped()) {
        engine.MaxIterations = 1;
        stopped = true;
      } else if (now > 3000) {
        engine.MaxIterations = 1;
        stopped = true;
      }
      lastStep = now;
    });
    // Bridge links only pull components together; left in place they would read as
    // associations, so they go whether or not the time ran out.
    d.RemoveBridgeLinks();
    d.TurnToLandscape();
    d.LayoutMode = 2;
    if (elapsed() > 3000) break;
  }
}

// ---- Counts of the node selection dialog
// ----------------------------------------------------------

int SelectBlocks(LinkDiagram d, const QStringList& targets, int level, double x) {
  d.NodeThreshold = x;
  d.CreateLinks(targets, level, false, true);
  return d.DiagramItems.count();
}

namespace {
// Pairs of diagram items with similarity at least y.
int pairsAtLeast(const LinkDiagram& d, double y) {
  int count = 0;
  const int m = d.DistanceMatrix.n;
  for (int r = 1; r <= m; ++r)
    for (int c = r + 1; c <= m; ++c)
      if (y <= 1.0 - d.DistanceMatrix.at(r, c)) ++count;
  return count;
}
}  // namespace

// Undirected, all item pairs at or above y are counted. Direct, only for levels 1 and 2: target
// pairs from a level-0 build, plus pairs from each level-1 item to each item outside level 1,
// counted from the level-1 side only, as GenerateDiagram links them with a nonzero rule.
int SelectLinks(LinkDiagram d, const QStringList& targets, int level, bool direct, double x,
                double y) {
  d.NodeThreshold = x;
  d.CreateLinks(targets, level, false, true);
  if (!direct) return pairsAtLeast(d, y);
  if (level != 1 && level != 2) return 0;
  d.CreateLinks(targets, 0, false, true);
  int count = pairsAtLeast(d, y);
  d.CreateLinks(targets, level, false, true);
  const int m = d.DistanceMatrix.n;
  for (int r = 1; r <= m; ++r) {
    if (!d.Level1Items.contains(d.DiagramOrder[r - 1].name)) continue;
    for (int c = 1; c <= m; ++c)
      if (c != r && !d.Level1Items.contains(d.DiagramOrder[c - 1].name) &&
          y <= 1.0 - d.DistanceMatrix.at(r, c))
        ++count;
  }
  return count;
}

// Bisection over thresholds 0 to 1000 in thousandths, starting at 500, assuming the count falls as
// the threshold rises. A count below `wanted` moves halfway down toward `lo`, otherwise halfway up
// toward `hi`. Example: wanted 30, count(500)=12 tries 250; count(250)=40 tries 375. It returns on
// an exact count or when the step reaches a bound.
int ThresholdSearch(const std::function<int(int)>& count, int wanted) {
  std::function<int(int, int, int)> search = [&](int a, int lo, int hi) -> int {
    if (a <= 0) return 0;
    if (a == lo || a == hi) return a;
    const int c = count(a);
    if (c == wanted) return a;
    if (c < wanted) return search(lo + (a - lo) / 2, lo, a);
    return search(a + (hi - a + 1) / 2, a, hi);
  };
  return search(500, 0, 1000);
}

double SearchNodeThreshold(const LinkDiagram& d, const QStringList& targets, int wanted,
                           int level) {
  // The result is a multiple of 0.001.
  return ThresholdSearch([&](int a) { return SelectBlocks(d, targets, level, a / 1000.0); },
                         wanted) /
         1000.0;
}

double SearchLinkThreshold(const LinkDiagram& d, const QStringList& targets, int wanted, int level,
                           double nodeThreshold) {
  return ThresholdSearch(
             [&](int a) {
               return SelectLinks(d, targets, level, false, nodeThreshold, a / 1000.0);
             },
             wanted) /
         1000.0;
}

}  // namespace vx
