/*
 * Runs a correspondence analysis on the part of a crosstab that is still included and turns its
 * results into what the maps and the Statistics page show. Excluded group and keyword labels are
 * kept as sorted lists; the inclusion tests, the empty-row pruning and the table built by
 * ComputePCO all read them. ComputePCO clears and refills the labels, results, scales and both
 * rankings, so scores, filtering and statistics only mean something after it has run, and each
 * removal runs it again. The map helpers find labels under the cursor, pick depth gradient colours
 * and spread overlapping labels. The chart and gradient colours are read from and written to INI
 * sections.
 */
#include "cooccurrence/CorrespondenceWindow.h"

#include <QSet>
#include <algorithm>
#include <cmath>

#include "data/StringConversions.h"
#include "platform/IniFile.h"
#include "services/Settings.h"

namespace vx {

namespace {
// std::nearbyint uses the current rounding mode; in the default mode halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v) { return int(std::nearbyint(v)); }
}  // namespace

// A null table, or an item or group outside it, counts as 0. The analysis passes 1-based item and
// group numbers.
double PcoSource::count(int item, int group) const {
  if (!counts || item < 0 || item >= int(counts->size())) return 0;
  const std::vector<double>& row = (*counts)[item];
  return group >= 0 && group < int(row.size()) ? row[group] : 0;
}

// Highest count first; equal counts fall back to case-sensitive label order, so the order does not
// depend on input order.
void SortRankingDescending(PcoRanking& ranking) {
  std::stable_sort(ranking.begin(), ranking.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
  });
}

PcoAnalysis::PcoAnalysis(PcoSource s) : source(std::move(s)) {}

// Keeps the list sorted and free of duplicates, which the binary searches in groupIncluded and
// itemIncluded depend on.
void PcoAnalysis::insertSorted(QStringList& list, const QString& text) {
  const auto at = std::lower_bound(list.begin(), list.end(), text);
  if (at == list.end() || *at != text) list.insert(at, text);
}

bool PcoAnalysis::groupIncluded(int g) const {
  return !std::binary_search(excludedGroups.begin(), excludedGroups.end(),
                             source.groupLabels.value(g - 1));
}

bool PcoAnalysis::itemIncluded(int item) const {
  return !std::binary_search(excludedKeywords.begin(), excludedKeywords.end(),
                             source.items.value(item - 1));
}

// A group whose total over the included items is below 0.1 is excluded. The inner loop stops once
// the sum passes 0.1, so only part of a full row is ever added up.
void PcoAnalysis::ExcludeEmptyGroups() {
  const int G = source.groupCount(), items = int(source.items.size());
  for (int g = 1; g <= G; ++g) {
    if (!groupIncluded(g)) continue;
    double sum = 0;
    for (int i = 1; i <= items && sum <= 0.1; ++i)
      if (itemIncluded(i)) sum += source.count(i, g);
    if (sum < 0.1) insertSorted(excludedGroups, source.groupLabels[g - 1]);
  }
}

// Dropping items can empty a group, so groups are re-checked afterwards, and only when some item
// was dropped.
void PcoAnalysis::ExcludeEmptyItems() {
  const int G = source.groupCount(), items = int(source.items.size());
  bool any = false;
  for (int i = 1; i <= items; ++i) {
    if (!itemIncluded(i)) continue;
    double sum = 0;
    for (int g = 1; g <= G && sum <= 0.1; ++g)
      if (groupIncluded(g)) sum += source.count(i, g);
    if (sum < 0.1) {
      insertSorted(excludedKeywords, source.items[i - 1]);
      any = true;
    }
  }
  if (any) ExcludeEmptyGroups();
}

// Returns an empty string on success, or the analysis error text, with numAxes set to 0 on error.
QString PcoAnalysis::ComputePCO(bool draw) {
  const int G = source.groupCount(), items = int(source.items.size());
  int rows = G - int(excludedGroups.size());
  const int cols = items - int(excludedKeywords.size());
  // Taken before empty groups are pruned, so it can exceed numAxes; at most three axes are ever
  // used.
  provisionalAxes = std::min(std::min(rows, cols) - 1, 3);
  results.reset();
  frequencyRanking.clear();
  distanceRanking.clear();
  rowLabels.clear();
  columnLabels.clear();
  rowGroups.clear();
  numAxes = 0;
  // When not drawing, empty groups are pruned first and the row count is taken again, so the table
  // gets no empty rows.
  if (!draw) {
    ExcludeEmptyGroups();
    rows = G - int(excludedGroups.size());
  }
  numAxes = std::max(0, std::min(std::min(rows, cols) - 1, 3));
  Eigen::MatrixXd table(std::max(rows, 0), std::max(cols, 0));
  int c = 0;
  for (int i = 1; i <= items; ++i) {
    if (!itemIncluded(i)) continue;
    columnLabels << source.items[i - 1];
    int r = 0;
    for (int g = 1; g <= G; ++g) {
      if (!groupIncluded(g)) continue;
      if (r < table.rows() && c < table.cols()) table(r, c) = source.count(i, g);
      // Row labels and group numbers are recorded only while the first included column is filled,
      // so they stay empty when no item is included.
      if (c == 0) {
        rowLabels << source.groupLabels[g - 1];
        rowGroups.push_back(g);
      }
      ++r;
    }
    ++c;
  }
  try {
    RunCorrespondenceAnalysis(table, numAxes, results, &options);
  } catch (const std::exception& e) {
    numAxes = 0;
    return QString::fromUtf8(e.what());
  }
  // The 2D map scales groups on axes 1 and 2, or on axis 1 alone. The 3D map uses three axes when
  // there are three and reuses the 2D scale otherwise.
  groupScale2D = ComputeGroupScale(numAxes >= 2 ? 2 : 1);
  groupScale3D = numAxes == 3 ? ComputeGroupScale(3) : groupScale2D;
  // The frequency ranking covers every item, excluded ones too; an item without a frequency counts
  // 0.
  for (int i = 0; i < items; ++i)
    frequencyRanking.emplace_back(
        source.items[i],
        roundEven(i < int(source.frequencies.size()) ? source.frequencies[std::size_t(i)] : 0));
  SortRankingDescending(frequencyRanking);
  // Distance is the largest absolute coordinate over the axes, in thousandths: coordinates 0.1234
  // and -0.4567 give roundEven(456.7) = 457.
  for (int k = 0; k < int(columnLabels.size()); ++k) {
    double largest = 0;
    for (int a = 1; a <= std::min(numAxes, 3); ++a)
      largest = std::max(largest, std::abs(KeywordScore(k, a)));
    distanceRanking.emplace_back(columnLabels[k], roundEven(1000 * largest));
  }
  SortRankingDescending(distanceRanking);
  return QString();
}

// Keyword results are stored with axes as rows and columns as keywords, group results the other
// way round. Both return 0 without results or for an axis outside 1..numAxes.
double PcoAnalysis::KeywordScore(int column, int axis) const {
  if (!results || axis < 1 || axis > numAxes) return 0;
  return results->CaseResultsMatrix(axis - 1, column);
}

double PcoAnalysis::GroupScore(int row, int axis) const {
  if (!results || axis < 1 || axis > numAxes) return 0;
  return results->VarResultsMatrix(row, axis - 1);
}

// The scale is the smaller of the ratios of keyword to group extent on the positive side and on
// the negative side, over the first d axes.
double PcoAnalysis::ComputeGroupScale(int d) const {
  double minK = 1000, maxK = -1000, minG = 1000, maxG = -1000;
  for (int a = 1; a <= std::min(d, numAxes); ++a) {
    for (int k = 0; k < int(columnLabels.size()); ++k) {
      minK = std::min(minK, KeywordScore(k, a));
      maxK = std::max(maxK, KeywordScore(k, a));
    }
    for (int r = 0; r < int(rowLabels.size()); ++r) {
      minG = std::min(minG, GroupScore(r, a));
      maxG = std::max(maxG, GroupScore(r, a));
    }
  }
  // A zero minimum becomes -0.01 so the negative-side ratio has no zero divisor. With no axes both
  // ratios are 1000/1000, giving 1 × 1.05.
  if (minK == 0) minK = -0.01;
  if (minG == 0) minG = -0.01;
  double s = std::min(maxK / maxG, minK / minG);
  if (!std::isfinite(s)) s = 1;
  // Example: maxK 0.8 over maxG 0.4 gives 2, minK -0.6 over minG -0.5 gives 1.2, so s = 1.2 and
  // the result is 1.152.
  return s <= 1 ? s * 1.05 : s * 0.96;
}

// Removing a group can empty keywords, and dropping those can in turn empty other groups, before
// the table is recomputed.
QString PcoAnalysis::RemoveGroup(const QString& label) {
  insertSorted(excludedGroups, label);
  ExcludeEmptyItems();
  return ComputePCO(true);
}

QString PcoAnalysis::RemoveKeyword(const QString& label) {
  insertSorted(excludedKeywords, label);
  ExcludeEmptyGroups();
  return ComputePCO(true);
}

// The slider runs from 1 (all kept) to 100 (about 1% kept). With 200 keywords, slider 51 keeps
// roundEven(50 × 200 / 100) = 100.
PcoAnalysis::Filter PcoAnalysis::FilterKept(int slider, bool ctrl) const {
  const int keywords = int(columnLabels.size());
  Filter f;
  f.slider = std::clamp(slider, 1, 100);
  // With Ctrl and more than 300 keywords, exactly 300 are kept and the slider moves to match: 1000
  // keywords give slider 70.
  if (ctrl && keywords > 300) {
    f.slider = roundEven(100 - 30000.0 / keywords);
    f.kept = 300;
  } else {
    f.kept = roundEven((101 - f.slider) * double(keywords) / 100);
  }
  return f;
}

// Type 2 filters by distance, any other type by frequency. A column label stays visible when it is
// among the first `kept` ranking entries or is missing from the ranking. The frequency ranking's
// first entries can include items no longer in the table.
QStringList PcoAnalysis::VisibleKeywords(int filterType, int kept) const {
  const PcoRanking& ranking = filterType == 2 ? distanceRanking : frequencyRanking;
  QSet<QString> ranked, top;
  for (int i = 0; i < int(ranking.size()); ++i) {
    ranked.insert(ranking[std::size_t(i)].first);
    if (i < kept) top.insert(ranking[std::size_t(i)].first);
  }
  QStringList visible;
  for (const QString& k : columnLabels)
    if (top.contains(k) || !ranked.contains(k)) visible << k;
  visible.sort();
  return visible;
}

// The header gets a trailing blank. From the second character on, each non-blank and each single
// blank between two non-blanks becomes a dash. "Cumul. Percent" turns into one run of 14 dashes,
// while runs of blanks stay as gaps.
QString UnderlineHeader(const QString& text) {
  const QString t = text + QLatin1Char(' ');
  QString out = t;
  const auto blank = [&](int i) { return i < 0 || i >= t.size() || t[i] == QLatin1Char(' '); };
  for (int i = 1; i < t.size(); ++i) {
    if (!blank(i) || (!blank(i - 1) && !blank(i + 1))) out[i] = QLatin1Char('-');
  }
  return out;
}

QStringList PcoAnalysis::StatisticsLines() const {
  QStringList m;
  const QString header = QStringLiteral("   Eigenvalues     Percentages    Cumul. Percent");
  m << QString() << QStringLiteral("EIGENVALUES") << QString() << header << UnderlineHeader(header);
  // Each axis gives one line with its eigenvalue, percentage and cumulative percentage, taken from
  // rows 0, 1 and 2 of the eigen results.
  for (int a = 0; a < numAxes && results; ++a)
    m << QString::asprintf("%12.3f %15.3f %16.3f", results->EigenResults(0, a),
                           results->EigenResults(1, a), results->EigenResults(2, a));
  const QString axes =
      QStringLiteral("                  Item.                Axis 1  Axis 2  Axis 3");
  const QString dashes =
      QStringLiteral("   ----------------------------------  ------  ------  ------");
  // Labels are padded to 34 characters, followed by one 8-character column per axis.
  const auto coordinates = [&](QString label, bool group, int index) {
    label = label.leftJustified(34);
    for (int a = 1; a <= numAxes; ++a)
      label += QString::asprintf(" %7.3f", group ? GroupScore(index, a) : KeywordScore(index, a));
    return label;
  };
  m << QString() << QStringLiteral("VARIABLES COORDINATES") << QString() << axes << dashes;
  for (int r = 0; r < int(rowLabels.size()); ++r) {
    // Each row carries its own group's value pair, whatever was removed before it.
    const QString label =
        source.combined
            ? QStringLiteral("  ") +
                  FormatValuePairLabel(source.groupValues.value(rowGroups[std::size_t(r)] - 1))
            : QStringLiteral("   ") + rowLabels[r];
    m << coordinates(label, true, r);
  }
  m << QString() << QStringLiteral("WORDS/CATEGORIES COORDINATES") << QString() << axes << dashes;
  for (int k = 0; k < int(columnLabels.size()); ++k)
    m << coordinates(QStringLiteral("   ") + columnLabels[k], false, k);
  return m;
}

// ---- Maps ----------------------------------------------------------------------------------

QStringList FindPointsUnderCursor(const std::vector<PcoPoint>& points, double X, double Y,
                                  const std::function<double(double)>& valueX,
                                  const std::function<double(double)>& valueY, int h,
                                  const std::function<int(const QString&)>& labelWidth) {
  // X and Y are map pixels; valueX and valueY turn pixels into axis values, and h is the label
  // height in pixels.
  QStringList found;
  const double vy = valueY(Y), vx = valueX(X);
  // The cursor may lie up to 5 pixels on one side of a point's value and up to h-6 pixels on the
  // other, each converted to axis units.
  const double below = std::abs(valueY(Y - 5) - vy), above = std::abs(valueY(Y + h - 6) - vy);
  for (const PcoPoint& p : points) {
    if (p.hidden) continue;
    if (vy < p.y - below || vy > p.y + above) continue;
    // A label is hit when the point lies within half its label width (in pixels, converted to axis
    // units) of the cursor. Hidden points are skipped.
    const int w = roundEven(labelWidth(p.label) / 2.0);
    if (std::abs(p.x - vx) < std::abs(vx - valueX(X - w))) found << p.label;
  }
  return found;
}

// Goes p percent of the way from a to b with truncating integer division: red 200 to 100 at p = 30
// gives 170. The result is opaque.
QColor BlendColour(const QColor& a, const QColor& b, int p) {
  const auto mix = [p](int x, int y) { return x + p * (y - x) / 100; };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Negative p blends toward the front colours and positive p toward the back colours; 0 gives
// toBack, and ±100 gives fromFront or fromBack.
QColor DepthGradientColour(int p, const PcoGradient& g) {
  p = std::clamp(p, -100, 100);
  return p < 0 ? BlendColour(g.toFront, g.fromFront, -p) : BlendColour(g.toBack, g.fromBack, p);
}

std::vector<QColor> DepthGradient3D(const std::vector<double>& z, const PcoGradient& g) {
  double largest = 0;
  for (double v : z) largest = std::max(largest, std::abs(v));
  // The 1.05 margin keeps the deepest point near 95%: with largest 2, a value of 2 gives
  // roundEven(95.24) = 95. All-zero or empty input gives 0 for each point.
  const double m = 1.05 * largest;
  std::vector<QColor> colours;
  colours.reserve(z.size());
  for (double v : z) {
    const int p = m > 0 ? roundEven(std::abs(v) / m * 100) : 0;
    colours.push_back(v < 0 ? BlendColour(g.toFront, g.fromFront, p)
                            : BlendColour(g.toBack, g.fromBack, p));
  }
  return colours;
}

// Returns, for each moved label index, only its final working y. The boxes are processed in key
// order, then key holds the working y.
std::vector<std::pair<int, double>> SpreadLabels(std::vector<LabelBox> boxes,
                                                 const SpreadOptions& o) {
  std::vector<std::pair<int, double>> moved;
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const LabelBox& a, const LabelBox& b) { return a.key < b.key; });
  for (LabelBox& b : boxes) b.key = b.y;  // the working y from here on
  const int n = int(boxes.size());
  // Boxes with a negative index are never moved and never block others.
  const auto isNull = [&](int i) { return boxes[std::size_t(i)].index < 0; };
  const auto sameDepth = [&](int j, int k) {
    return !o.threeD ||
           std::abs(boxes[std::size_t(j)].depth - boxes[std::size_t(k)].depth) < o.depthTolerance;
  };
  // Boxes collide when they are closer than dx horizontally and dy vertically, and, in 3D only,
  // when their depths differ by less than the tolerance.
  const auto collides = [&](int j, double x, double y, int k) {
    const LabelBox& b = boxes[std::size_t(k)];
    return !isNull(k) && std::abs(x - b.x) < o.dx && std::abs(y - b.key) < o.dy && sameDepth(j, k);
  };
  // Jumps past every box in the way; 100000 once the shift grows too large.
  const auto search = [&](int j, double from, int step) {
    const double old = boxes[std::size_t(j)].key, x = boxes[std::size_t(j)].x;
    double y = from;
    for (;;) {
      // 100000 is the failure marker, so real positions must stay well below it.
      if (std::abs(y - old) >= o.maxShift) return 100000.0;
      int blocker = -1;
      for (int m = n - 1; m >= 0; --m)
        if (m != j && collides(j, x, y, m)) {
          blocker = m;
          break;
        }
      if (blocker < 0) return y;
      // The next try sits one dy past the blocker in the search direction. Blockers are scanned
      // from the last box back.
      y = boxes[std::size_t(blocker)].key + step * o.dy;
    }
  };
  qint64 lastEvents = o.elapsed ? o.elapsed() : 0;
  bool stop = false;
  // Two passes over the boxes, from the last to the first. Each box moves for its first collision
  // that has a free slot within maxShift, at most once per pass.
  for (int pass = 0; pass < 2 && !stop; ++pass) {
    for (int j = n - 1; j >= 0 && !stop; --j) {
      if (isNull(j)) continue;
      for (int k = n - 1; k >= 0; --k) {
        if (k == j || !collides(j, boxes[std::size_t(j)].x, boxes[std::size_t(j)].key, k)) continue;
        const double old = boxes[std::size_t(j)].key;
        const double up = search(j, boxes[std::size_t(k)].key + o.dy, 1);
        const double down = search(j, boxes[std::size_t(k)].key - o.dy, -1);
        if (up < 100000 || down < 100000) {
          // The nearer free slot wins; on equal distance the downward one is taken.
          const double y = std::abs(up - old) < std::abs(down - old) ? up : down;
          boxes[std::size_t(j)].key = y;
          moved.emplace_back(boxes[std::size_t(j)].index, y);
          break;
        }
        // Events are processed about every 500 units of o.elapsed. Without an elapsed callback
        // `now` stays 0, so no time limit applies.
        const qint64 now = o.elapsed ? o.elapsed() : 0;
        if (now - lastEvents > 500) {
          if (o.processEvents) o.processEvents();
          lastEvents = now;
        }
        // The 2500 limit is only checked after a collision with no free slot. The 3000 limit and
        // cancellation are checked once per box.
        if (now > 2500) {
          stop = true;
          break;
        }
      }
      if ((o.cancelled && o.cancelled()) || (o.elapsed && o.elapsed() > 3000)) stop = true;
    }
  }
  // Only the last position of a point counts.
  std::vector<std::pair<int, double>> last;
  // Walking the moves backwards keeps each index's last move; the result is in reverse order of
  // those moves.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it)
    if (std::none_of(last.begin(), last.end(), [&](const auto& e) { return e.first == it->first; }))
      last.push_back(*it);
  return last;
}

// ---- Chart options -------------------------------------------------------------------------

namespace {
// Settings colours are $BBGGRR.
QColor fromBgr(int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
// The lowest byte holds red: QColor(255, 0, 0) becomes 255.
int toBgr(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// A stored string that does not parse as a font leaves the default font.
QFont readFont(const TIniFile& ini, const QString& section, const QString& key, const QFont& def) {
  QFont f;
  return f.fromString(ReadIniUtf8String(ini, section, key, def.toString())) ? f : def;
}
}  // namespace

// The section is "PCO" plus the chart name. Every key defaults to the current value, so missing
// keys leave that setting as it is. Only the keyword label look is read here.
void PcoChartSettings::Load(const TIniFile& ini, const QString& chart) {
  const QString sec = QStringLiteral("PCO") + chart;
  keywords.transparent =
      ini.ReadBool(sec, QStringLiteral("Mark transparent"), keywords.transparent);
  keywords.background =
      fromBgr(ini.ReadInteger(sec, QStringLiteral("Mark background"), toBgr(keywords.background)));
  keywords.frame = ini.ReadBool(sec, QStringLiteral("Mark frame"), keywords.frame);
  keywords.font = readFont(ini, sec, QStringLiteral("Marks font"), keywords.font);
  background = fromBgr(ini.ReadInteger(sec, QStringLiteral("Background"), toBgr(background)));
  wallVisible = ini.ReadBool(sec, QStringLiteral("Wall visible"), wallVisible);
  wallTransparent = ini.ReadBool(sec, QStringLiteral("Wall transparent"), wallTransparent);
  wall3D = ini.ReadBool(sec, QStringLiteral("Wall 3D"), wall3D);
  showTitle = ini.ReadBool(sec, QStringLiteral("Show Title"), showTitle);
  title = ReadIniUtf8String(ini, sec, QStringLiteral("Title"), title);
  titleFont = readFont(ini, sec, QStringLiteral("Title font"), titleFont);
}

// Writes the same keys and section that Load reads.
void PcoChartSettings::Save(TIniFile& ini, const QString& chart) const {
  const QString sec = QStringLiteral("PCO") + chart;
  ini.WriteBool(sec, QStringLiteral("Mark transparent"), keywords.transparent);
  ini.WriteInteger(sec, QStringLiteral("Mark background"), toBgr(keywords.background));
  ini.WriteBool(sec, QStringLiteral("Mark frame"), keywords.frame);
  WriteIniUtf8String(ini, sec, QStringLiteral("Marks font"), keywords.font.toString());
  ini.WriteInteger(sec, QStringLiteral("Background"), toBgr(background));
  ini.WriteBool(sec, QStringLiteral("Wall visible"), wallVisible);
  ini.WriteBool(sec, QStringLiteral("Wall transparent"), wallTransparent);
  ini.WriteBool(sec, QStringLiteral("Wall 3D"), wall3D);
  ini.WriteBool(sec, QStringLiteral("Show Title"), showTitle);
  WriteIniUtf8String(ini, sec, QStringLiteral("Title"), title);
  WriteIniUtf8String(ini, sec, QStringLiteral("Title font"), titleFont.toString());
}

// The four depth gradient colours share the plain "PCO" section; a missing key keeps the colour
// already set.
void LoadGradientColours(const TIniFile& ini, PcoGradient& g) {
  const QString sec = QStringLiteral("PCO");
  g.fromFront = fromBgr(ini.ReadInteger(sec, QStringLiteral("From 3D Front"), toBgr(g.fromFront)));
  g.toFront = fromBgr(ini.ReadInteger(sec, QStringLiteral("To 3D Front"), toBgr(g.toFront)));
  g.fromBack = fromBgr(ini.ReadInteger(sec, QStringLiteral("From 3D Back"), toBgr(g.fromBack)));
  g.toBack = fromBgr(ini.ReadInteger(sec, QStringLiteral("To 3D Back"), toBgr(g.toBack)));
}

void SaveGradientColours(TIniFile& ini, const PcoGradient& g) {
  const QString sec = QStringLiteral("PCO");
  ini.WriteInteger(sec, QStringLiteral("From 3D Front"), toBgr(g.fromFront));
  ini.WriteInteger(sec, QStringLiteral("To 3D Front"), toBgr(g.toFront));
  ini.WriteInteger(sec, QStringLiteral("From 3D Back"), toBgr(g.fromBack));
  ini.WriteInteger(sec, QStringLiteral("To 3D Back"), toBgr(g.toBack));
}

// Frame and background options apply only to opaque labels, wall transparency only to a visible
// wall, and the dark wall only to a visible, opaque wall.
PcoChartOptEnabling ChartOptionEnabling(const PcoChartSettings& s) {
  PcoChartOptEnabling e;
  e.keywordFrame = e.keywordBackground = !s.keywords.transparent;
  e.groupFrame = e.groupBackground = !s.groups.transparent;
  e.wallTransparent = s.wallVisible;
  e.wallDark = s.wallVisible && !s.wallTransparent;
  return e;
}

}  // namespace vx
