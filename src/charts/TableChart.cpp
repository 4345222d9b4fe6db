/*
 * Turns a text grid into a chart's series, edits that data, and computes value-axis ranges for
 * each chart kind. TableChartAxes tracks which kind is shown (kind_) and its axis (value_). It
 * also keeps the range the last bar view showed (barMinimum_, barMaximum_), the axis that was in
 * place before a 100 % view, and the last bar increment, so switching back restores them. Reset
 * must run with the data before the first Apply. Every handler reads kind_ before overwriting it,
 * and most first call VerticalBars to get back to the bar state. The CROSSTAB look is read and
 * written through one key visitor, so both directions use the same keys.
 */
#include "charts/TableChart.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "platform/IniFile.h"
#include "services/Folders.h"

namespace vx {

// Only the eight enum values are kinds; numbers in the gaps, such as 7 or 39, are not.
bool IsTableChartKind(int kind) {
  switch (kind) {
    case kTableVerticalBars:
    case kTableHorizontalBars:
    case kTableLines:
    case kTableStacked:
    case kTableStacked100:
    case kTableRadar:
    case kTableStackedArea:
    case kTableStackedArea100:
      return true;
    default:
      return false;
  }
}

// Example: smallest -3 and largest 42 give minimum -3.3, maximum 46.2 and increment
// nearbyint(4.62) = 5. With all values at -4, minimum and maximum are both -4.4, and Reset then
// falls back to the automatic axis.
void SetTableValueAxis(TableChartData& data, double smallest, double largest) {
  data.minimum = smallest < 0 ? 1.1 * smallest : 0;
  data.maximum = 1.1 * largest;
  if (largest < 2)
    data.increment = 0.2;
  else if (largest < 5)
    data.increment = 0.5;
  else
    data.increment = std::nearbyint(1.1 * largest / 10);
}

TableChartData TableChartFromGrid(const std::vector<QStringList>& table) {
  TableChartData d;
  if (table.empty()) return d;
  d.labels = table.front().mid(1);
  // The first flag makes the extremes start at the first cell rather than at 0, so values 5 and 7
  // give smallest 5, not 0.
  double smallest = 0, largest = 0;
  bool first = true;
  for (size_t r = 1; r < table.size(); ++r) {
    TableChartSeries s;
    s.title = table[r].value(0);
    // The number of header labels bounds every row: extra cells are ignored, and missing cells
    // come back from value() as empty text, which turns into 0.
    for (int c = 1; c <= d.labels.size(); ++c) {
      QString text = table[r].value(c);
      // One "%" in any cell marks the whole chart as percent; the sign is then stripped before
      // parsing.
      if (text.contains(QLatin1Char('%'))) d.percent = true;
      text.remove(QLatin1Char('%'));
      bool ok = false;
      double v = text.trimmed().toDouble(&ok);
      // Text that does not parse becomes 0 and still counts toward the smallest and largest
      // values.
      if (!ok) v = 0;
      s.values.push_back(v);
      if (first || v < smallest) smallest = v;
      if (first || v > largest) largest = v;
      first = false;
    }
    d.series.push_back(std::move(s));
  }
  SetTableValueAxis(d, smallest, largest);
  return d;
}

// Example: 2 series of 3 points become 3 series of 2 points. A series shorter than a point index
// gives 0 for that point.
void ExchangeRowsAndColumns(TableChartData& data) {
  std::vector<TableChartSeries> exchanged;
  exchanged.reserve(size_t(data.pointCount()));
  QStringList labels;
  for (const TableChartSeries& s : data.series) labels << s.title;
  for (int p = 0; p < data.pointCount(); ++p) {
    TableChartSeries s;
    s.title = data.labels[p];
    for (const TableChartSeries& former : data.series)
      s.values.push_back(size_t(p) < former.values.size() ? former.values[size_t(p)] : 0);
    exchanged.push_back(std::move(s));
  }
  // Labels are replaced only after the loop, because pointCount() reads the old labels on every
  // pass.
  data.series = std::move(exchanged);
  data.labels = labels;
  std::swap(data.pointTitle, data.rightTitle);
}

void RemoveTablePoint(TableChartData& data, int point) {
  // A point out of range is ignored. A series too short to hold the point keeps its values.
  if (point < 0 || point >= data.pointCount()) return;
  data.labels.removeAt(point);
  for (TableChartSeries& s : data.series)
    if (size_t(point) < s.values.size()) s.values.erase(s.values.begin() + point);
}

void RemoveTableSeries(TableChartData& data, int series) {
  if (series < 0 || series >= data.seriesCount()) return;
  data.series.erase(data.series.begin() + series);
}

void MoveTableSeries(TableChartData& data, int from, int to) {
  const int n = data.seriesCount();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  TableChartSeries s = std::move(data.series[size_t(from)]);
  data.series.erase(data.series.begin() + from);
  // The insert goes into the already shortened vector: moving 0 to 2 in [A, B, C] gives [B, C, A].
  data.series.insert(data.series.begin() + to, std::move(s));
}

void SwapTableValues(TableChartData& data, int from, int to) {
  const int n = data.pointCount();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  data.labels.swapItemsAt(from, to);
  for (TableChartSeries& s : data.series)
    if (size_t(std::max(from, to)) < s.values.size())
      std::swap(s.values[size_t(from)], s.values[size_t(to)]);
}

double LargestStackSum(const TableChartData& data) {
  // Starting at 0 means the result is never negative: sums of -5 and -2 give 0.
  double largest = 0;
  for (int p = 0; p < data.pointCount(); ++p) {
    double sum = 0;
    for (const TableChartSeries& s : data.series)
      if (size_t(p) < s.values.size()) sum += s.values[size_t(p)];
    largest = std::max(largest, sum);
  }
  return largest;
}

double LargestTableValue(const TableChartData& data) {
  double largest = 0;
  // With no values the result is 0. All-negative data returns its true largest value, for example
  // -2.
  bool first = true;
  for (const TableChartSeries& s : data.series)
    for (double v : s.values) {
      if (first || v > largest) largest = v;
      first = false;
    }
  return largest;
}

double SmallestTableValue(const TableChartData& data) {
  double smallest = 0;
  bool first = true;
  for (const TableChartSeries& s : data.series)
    for (double v : s.values) {
      if (first || v < smallest) smallest = v;
      first = false;
    }
  return smallest;
}

std::vector<std::vector<double>> StackedTops(const TableChartData& data, bool percent) {
  const int n = data.pointCount();
  std::vector<double> totals(size_t(n), 0.0);
  if (percent)
    for (const TableChartSeries& s : data.series)
      for (int p = 0; p < n && size_t(p) < s.values.size(); ++p) totals[size_t(p)] += s.values[p];
  std::vector<std::vector<double>> tops;
  std::vector<double> running(size_t(n), 0.0);
  for (const TableChartSeries& s : data.series) {
    for (int p = 0; p < n; ++p) {
      double v = size_t(p) < s.values.size() ? s.values[size_t(p)] : 0;
      if (percent) v = totals[size_t(p)] != 0 ? v / totals[size_t(p)] * 100 : 0;
      running[size_t(p)] += v;
    }
    // Each push copies running, so row k holds the sums of series 0 to k. Example: series [2, 6]
    // and [2, 2] with percent give totals [4, 8], then rows [50, 75] and [100, 100].
    tops.push_back(running);
  }
  return tops;
}

ValueAxis AutomaticValueAxis(const TableChartData& data, int kind) {
  ValueAxis a;
  a.automatic = true;
  if (kind == kTableStacked100 || kind == kTableStackedArea100) {
    // The 100 % kinds keep minimum 0 and increment 0, so the chart chooses the steps.
    a.maximum = 100;
    return a;
  }
  const bool stacked = kind == kTableStacked || kind == kTableStackedArea;
  a.maximum = stacked ? LargestStackSum(data) : LargestTableValue(data);
  a.minimum = std::min(0.0, SmallestTableValue(data));
  // Empty or all-zero data would give a 0 to 0 range, so the maximum is raised to minimum + 1.
  if (a.maximum <= a.minimum) a.maximum = a.minimum + 1;
  return a;
}

// Seeds every remembered value from the opener's range, so the first switch to any kind has
// something to restore. An opener range with maximum at or below minimum, such as 0 to 0, is
// replaced by the automatic bar range.
void TableChartAxes::Reset(const TableChartData& data) {
  kind_ = kTableVerticalBars;
  value_ = {data.minimum, data.maximum, data.increment, false};
  if (value_.maximum <= value_.minimum) value_ = AutomaticValueAxis(data, kind_);
  barMinimum_ = value_.minimum;
  barMaximum_ = value_.maximum;
  before100Maximum_ = value_.maximum;
  before100Increment_ = value_.increment;
  lastBarIncrement_ = value_.increment;
}

ValueAxis TableChartAxes::value() const { return value_; }

void TableChartAxes::VerticalBars(const TableChartData& data) {
  switch (kind_) {
    case kTableVerticalBars:
    case kTableLines:
    case kTableHorizontalBars:
      // The range the last view showed on its value axis.
      barMinimum_ = value_.minimum;
      barMaximum_ = value_.maximum;
      break;
    case kTableStacked100:
      // Coming back from 100 % restores the axis saved by Stacked100. The minimum still comes from
      // barMinimum_.
      value_.increment = before100Increment_;
      barMaximum_ = before100Maximum_;
      break;
    case kTableStackedArea100:
      // Leaves the step to the chart instead of the fixed 10 of the 100 % axis.
      value_.increment = 0;
      break;
    default:
      break;
  }
  value_.minimum = barMinimum_;
  value_.maximum = barMaximum_;
  value_.automatic = false;
  if (value_.maximum <= value_.minimum) value_ = AutomaticValueAxis(data, kTableVerticalBars);
  kind_ = kTableVerticalBars;
  // Stacked reuses this increment when a stack outgrows the bar range.
  lastBarIncrement_ = value_.increment;
}

void TableChartAxes::HorizontalBars(const TableChartData& data) {
  // VerticalBars sets kind_ to vertical bars, so the next line then records the increment for
  // radar as well.
  if (kind_ == kTableRadar) VerticalBars(data);
  if (kind_ == kTableVerticalBars || kind_ == kTableLines) lastBarIncrement_ = value_.increment;
  // Horizontal bars always get the automatic range, which drops any user limits.
  value_ = AutomaticValueAxis(data, kTableHorizontalBars);
  kind_ = kTableHorizontalBars;
}

void TableChartAxes::Lines(const TableChartData& data) {
  // After VerticalBars, kind_ is vertical bars and the switch below keeps value_ as it is.
  if (kind_ == kTableRadar || kind_ == kTableStackedArea100) VerticalBars(data);
  ValueAxis kept = value_;
  switch (kind_) {
    case kTableStacked:
    case kTableStackedArea:
      // Drops the maximum that Stacked may have grown, and returns to the bar view's maximum.
      kept.maximum = barMaximum_;
      break;
    case kTableStacked100:
      // Leaving 100 % directly keeps its minimum of 0 but restores the maximum and increment saved
      // before it.
      kept.maximum = before100Maximum_;
      kept.increment = before100Increment_;
      break;
    default:
      break;
  }
  value_ = kept;
  value_.automatic = false;
  if (value_.maximum <= value_.minimum) value_ = AutomaticValueAxis(data, kTableLines);
  kind_ = kTableLines;
}

void TableChartAxes::Stacked(const TableChartData& data) {
  // barMaximum_ is not changed here, so returning to bars shows the bar range again.
  VerticalBars(data);
  const double sum = LargestStackSum(data);
  // Example: bar maximum 50 and stack sums up to 80 give maximum 88 and the last bar increment.
  if (sum > value_.maximum) {
    value_.maximum = 1.1 * sum;
    value_.increment = lastBarIncrement_;
  }
  value_.automatic = false;
  kind_ = kTableStacked;
}

void TableChartAxes::Stacked100(const TableChartData& data) {
  VerticalBars(data);
  // The save comes after VerticalBars, so it keeps the bar view's axis rather than an earlier 100
  // % one.
  before100Increment_ = value_.increment;
  before100Maximum_ = value_.maximum;
  value_ = {0, 100, 10, false};
  kind_ = kTableStacked100;
}

void TableChartAxes::StackedArea(const TableChartData& data) {
  // kind_ is overwritten after the call because Stacked sets it to kTableStacked.
  Stacked(data);
  kind_ = kTableStackedArea;
}

void TableChartAxes::StackedArea100(const TableChartData& data) {
  Stacked100(data);
  kind_ = kTableStackedArea100;
}

void TableChartAxes::Radar(const TableChartData& data) {
  VerticalBars(data);
  kind_ = kTableRadar;
}

void TableChartAxes::Apply(int kind, const TableChartData& data) {
  switch (kind) {
    case kTableHorizontalBars:
      HorizontalBars(data);
      break;
    case kTableLines:
      Lines(data);
      break;
    case kTableStacked:
      Stacked(data);
      break;
    case kTableStacked100:
      Stacked100(data);
      break;
    case kTableRadar:
      Radar(data);
      break;
    case kTableStackedArea:
      StackedArea(data);
      break;
    case kTableStackedArea100:
      StackedArea100(data);
      break;
    default:
      // Unknown kinds, including vertical bars, go to VerticalBars.
      VerticalBars(data);
  }
}

double TableChartAxes::LineMargin(int pointCount) {
  // Example: 21 points give 20 / 40 = 0.5, 41 or more give 1, and 0 or 1 point gives 0.
  return std::min(1.0, std::max(0, pointCount - 1) / 40.0);
}

QString TableSearchCaption(const QString& series, const QString& point, bool exchanged) {
  // Exchanging rows and columns swaps the arguments: series "A" and point "B" give "Search A in
  // B...", or exchanged "Search B in A...".
  return exchanged ? QStringLiteral("Search %1 in %2...").arg(point, series)
                   : QStringLiteral("Search %1 in %2...").arg(series, point);
}

QString TableRemoveCaption(const QString& text) {
  QString t = text.toUpper();
  // The "&" is doubled after upper-casing so that a menu shows it literally instead of as a
  // shortcut marker.
  t.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QStringLiteral("Remove %1").arg(t);
}

// Adding 7 keeps negative numbers in range 0 to 6: -1 gives 6, and 8 gives 1.
int LineMarkerStyle(int seriesNumber) { return ((seriesNumber % 7) + 7) % 7; }

namespace {
const QString kTableChartSection = QStringLiteral("CROSSTAB");

// One key list for reading and writing, so the two cannot drift apart.
template <class Look, class I, class B, class S>
void VisitLookKeys(Look& look, I i, B b, S s) {
  // Each call hands a key and a reference to the matching field to the reader or writer passed in.
  i("Graphic type", look.kind);
  i("Graphic width", look.width);
  i("Graphic top", look.top);
  i("Graphic Left", look.left);
  i("Graphic Height", look.height);
  // legendCheckboxes is visited under two keys. On reading, "Legend Checkboxes" comes later and
  // decides when both exist; writing stores the same value under both.
  b("Barchart Legend Checkbox", look.legendCheckboxes);
  b("Grid", look.grid);
  b("Marks", look.marks);
  b("Arrow", look.arrow);
  b("Dark3D", look.dark3D);
  b("Orthogonal", look.orthogonal);
  i("Zoom", look.zoom);
  i("Pct3D", look.pct3D);
  i("Perspective", look.perspective);
  i("BarWidth", look.barWidth);
  i("BarDepth", look.barDepth);
  i("Elevation", look.elevation);
  i("Rotation", look.rotation);
  i("LeftAxis FontSize", look.leftFontSize);
  // Keys are used exactly as written, including the trailing spaces here and in "Marks Distance ".
  // Changing the text would lose values that are already stored.
  i("LeftAxis Separation ", look.leftSeparation);
  i("LeftAxis Margin", look.leftMargin);
  i("BottomAxis FontSize", look.bottomFontSize);
  i("BottomAxis Separation", look.bottomSeparation);
  i("BottomAxis Margin", look.bottomMargin);
  i("Marks FontSize", look.marksFontSize);
  i("Marks Distance ", look.marksDistance);
  i("Legend Position", look.legendPosition);
  i("Legend TopPos", look.legendTop);
  b("Legend Checkboxes", look.legendCheckboxes);
  s("Left title font", look.leftFont);
  s("Top title font", look.topFont);
  s("Bottom title font", look.bottomFont);
  s("Right title font", look.rightFont);
}
}  // namespace

bool ReadTableChartLook(TableChartLook& look) {
  const QString file = programFolders().ProgramIniFile;
  // Without a settings file nothing is read, and the look keeps its values.
  if (file.isEmpty() || !QFileInfo::exists(file)) return false;
  const TIniFile ini(file);
  auto i = [&](const char* key, int& v) {
    v = ini.ReadInteger(kTableChartSection, QLatin1String(key), v);
  };
  auto b = [&](const char* key, bool& v) {
    v = ini.ReadBool(kTableChartSection, QLatin1String(key), v);
  };
  auto s = [&](const char* key, QString& v) {
    v = ini.ReadString(kTableChartSection, QLatin1String(key), v);
  };
  VisitLookKeys(look, i, b, s);
  return true;
}

bool WriteTableChartLook(const TableChartLook& look) {
  const QString file = programFolders().ProgramIniFile;
  // The same check keeps writing from creating a settings file that does not exist.
  if (file.isEmpty() || !QFileInfo::exists(file)) return false;
  TIniFile ini(file);
  auto i = [&](const char* key, int v) {
    ini.WriteInteger(kTableChartSection, QLatin1String(key), v);
  };
  auto b = [&](const char* key, bool v) {
    ini.WriteBool(kTableChartSection, QLatin1String(key), v);
  };
  auto s = [&](const char* key, const QString& v) {
    ini.WriteString(kTableChartSection, QLatin1String(key), v);
  };
  VisitLookKeys(look, i, b, s);
  try {
    ini.UpdateFile();
  } catch (...) {
    return false;  // closing never fails on the settings
  }
  return true;
}

}  // namespace vx
