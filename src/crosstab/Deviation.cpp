/*
 * Builds the deviation lists and lays them out for display. ComputeDeviationLists runs a scratch
 * crosstab of plain counts. AdjustedResidualMatrix compares each grid row's count in each column
 * with the count expected from the row item's total and the column's share. SelectDeviations
 * rounds those residuals, filters them into per-column More and Less lists and sorts them.
 * LayoutDeviationTable turns the lists into a grid of cells, transposed when flipped. Rows are
 * numbered from 1 throughout, so rowOf, removeRow and label all share the numbering that
 * SelectDeviations writes.
 */
#include "crosstab/Deviation.h"

#include <QHash>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

#include "crosstab/Crosstab.h"
#include "services/Settings.h"

namespace vx {
namespace {

// ReadDeviationSettings and WriteDeviationSettings use this section with the same keys, so every
// value written is read back under the same name.
const QString kSection = QStringLiteral("TOPWORDS");

}  // namespace

// indexOf gives -1 for an unknown label, which becomes 0, a row no entry ever carries. With
// duplicate labels only the first row is found.
int DeviationLists::rowOf(const QString& l) const {
  const int i = static_cast<int>(rowLabels.indexOf(l));
  return i < 0 ? 0 : i + 1;
}

// Called with 0 (an unknown label), this removes nothing, because SelectDeviations numbers rows
// from 1.
void DeviationLists::removeRow(int row) {
  const auto drop = [row](std::vector<DeviationEntry>& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [row](const DeviationEntry& e) { return e.row == row; }),
               list.end());
  };
  for (auto& list : more) drop(list);
  for (auto& list : less) drop(list);
}

// Items are matched to the source's row items by text. A grid label that is absent there, or whose
// index runs past table.Counts, keeps an all-NaN row. Counts is used 1-based on both axes: item i
// is at row i + 1 and heading c - 1 is at column c.
std::vector<std::vector<double>> AdjustedResidualMatrix(const Crosstab& table,
                                                        CrosstabSource& source,
                                                        const QStringList& gridItems) {
  FastStringList& items = source.rowItems();
  QHash<QString, int> indexOf;
  indexOf.reserve(items.Count());
  // insert overwrites, so for a duplicated item text the last index wins.
  for (int i = 0; i < items.Count(); ++i) indexOf.insert(items[i], i);
  const int m = table.columnCount();
  const double W0 = source.totalWords();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> S(m + 1, 0);
  // S is 1-based like counts[c], and S[0] stays unused. Each column's value is read once here
  // rather than once per item.
  for (int c = 1; c <= m; ++c) S[c] = table.Columns.GetValue(c - 1, 5);
  std::vector<std::vector<double>> out;
  out.reserve(gridItems.size());
  for (const QString& item : gridItems) {
    std::vector<double> row(m, nan);
    const int i = indexOf.value(item, -1);
    if (i >= 0 && i + 1 < int(table.Counts.size())) {
      const double T = items.GetValue(i, 1);
      const std::vector<double>& counts = table.Counts[i + 1];
      for (int c = 1; c <= m; ++c) {
        // Example: S[c] = 200, W0 = 1000 and T = 50 give E = 10. With counts[c] = 20, v = 10 /
        // sqrt(10 × 0.8 × 0.95) ≈ 10 / 2.757 ≈ 3.63.
        const double E = S[c] / W0 * T;
        const double v = (counts[c] - E) / std::sqrt(E * (1 - E / T) * (1 - E / S[c]));
        // A zero W0, T or S[c], or a zero variance term, gives inf or NaN here, and the cell then
        // stays NaN.
        if (std::isfinite(v)) row[c - 1] = v;
      }
    }
    out.push_back(std::move(row));
  }
  return out;
}

DeviationLists SelectDeviations(const std::vector<std::vector<double>>& residuals,
                                const QStringList& headings, const QStringList& rowLabels,
                                int limit) {
  DeviationLists lists;
  lists.headings = headings;
  lists.rowLabels = rowLabels;
  const int m = static_cast<int>(headings.size());
  lists.more.resize(m);
  lists.less.resize(m);
  // The rounding mode is the IEEE default (to nearest, halves to even).
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  for (int r = 0; r < int(residuals.size()); ++r)
    for (int c = 0; c < m && c < int(residuals[r].size()); ++c) {
      const double x = residuals[r][c];
      if (!std::isfinite(x)) continue;
      // Example: a residual of 3.627 gives 3627, which goes to More. A residual of -2.5 gives
      // -2500, which goes to Less with score 2500. A residual of exactly 1.96 gives 1960, which is
      // not above the threshold and is not listed.
      const double v = std::nearbyint(x * 1000);
      if (v > kDeviationSignificance)
        lists.more[c].push_back({r + 1, int(v)});
      else if (std::fabs(v) > kDeviationSignificance)
        lists.less[c].push_back({r + 1, int(std::fabs(v))});
    }
  std::fesetround(saved);
  const auto rank = [](std::vector<DeviationEntry>& list) {
    std::sort(list.begin(), list.end(), [](const DeviationEntry& a, const DeviationEntry& b) {
      if (a.score != b.score) return a.score > b.score;
      // Each row enters a column's list at most once, so this comparison fully orders every list.
      return QString::number(a.row) < QString::number(b.row);
    });
  };
  for (int c = 0; c < m; ++c) {
    rank(lists.more[c]);
    rank(lists.less[c]);
    // The maxima are taken before the cut, so DeviationMaximum can report how many entries exist
    // beyond limit.
    lists.longestMore = std::max<int>(lists.longestMore, int(lists.more[c].size()));
    lists.longestLess = std::max<int>(lists.longestLess, int(lists.less[c].size()));
    if (int(lists.more[c].size()) > limit) lists.more[c].resize(limit);
    if (int(lists.less[c].size()) > limit) lists.less[c].resize(limit);
  }
  return lists;
}

// The copied choices are reset to plain counts with the statistic hidden, so scratch.Counts holds
// the raw frequencies that AdjustedResidualMatrix expects.
DeviationLists ComputeDeviationLists(CrosstabSource& source, const CrosstabChoices& choices,
                                     const QStringList& gridItems, int dateGrouping) {
  CrosstabChoices c = choices;
  c.crossWhat = 0;
  c.displayStat = 0;
  c.displayText = QStringLiteral("Count");
  c.statType = 0;
  c.statVisible = false;
  Crosstab scratch;
  scratch.DateGrouping = dateGrouping;
  scratch.run(source, c);
  QStringList headings;
  // Column 0 of the first grid row is skipped because it heads the row labels. An empty grid gives
  // no headings, and therefore lists with no columns.
  if (!scratch.grid.isEmpty()) headings = scratch.grid.first().mid(1, scratch.columnCount());
  return SelectDeviations(AdjustedResidualMatrix(scratch, source, gridItems), headings, gridItems);
}

// Any display value other than More or Less, not only More & Less, takes the larger of the two.
int DeviationMaximum(const DeviationLists& lists, int display) {
  switch (display) {
    case kDeviationMore:
      return lists.longestMore;
    case kDeviationLess:
      return lists.longestLess;
    default:
      return std::max(lists.longestMore, lists.longestLess);
  }
}

// Cells outside the grid return an empty string, and so does any -1 column, because
// QStringList::value yields a default string for that index.
QString DeviationGrid::headingOf(int row, int column, const DeviationLists& lists) const {
  if (row < 0 || row >= rows || column < 0 || column >= columns) return QString();
  return lists.headings.value(sourceColumn[row][column]);
}

// Example: 3 columns with More & Less and nbWords 30 give 6 columns of width and 2 + 30 = 32 rows.
// Flipped, the same table becomes 6 rows by 32 columns.
DeviationGrid LayoutDeviationTable(const DeviationLists& lists, int display, int nbWords,
                                   bool flipped) {
  // Built in the normal orientation, then turned.
  const int m = lists.columns();
  const bool both = display == kDeviationMoreAndLess;
  const int n = std::max(0, nbWords);
  const int width = both ? 2 * m : m;
  const int fixed = both ? 2 : 1;
  const int height = n + fixed;
  std::vector<std::vector<DeviationCell>> cells(height, std::vector<DeviationCell>(width));
  std::vector<std::vector<int>> source(height, std::vector<int>(width, -1));
  // A list shorter than n leaves its remaining cells Empty, with no text.
  const auto fill = [&](int x, int c, const std::vector<DeviationEntry>& list, DeviationRole role) {
    for (int k = 0; k < n && k < int(list.size()); ++k) {
      cells[fixed + k][x].text = lists.label(list[k].row);
      cells[fixed + k][x].role = role;
    }
    // Every row of the list column, the fixed heading rows included, records crosstab column c.
    for (int y = 0; y < height; ++y) source[y][x] = c;
  };
  for (int c = 0; c < m; ++c) {
    if (both) {
      DeviationCell& head = cells[0][2 * c];
      // The heading goes on the left cell of the pair with span 2. The right cell only gets the
      // Heading role and keeps empty text.
      head = {lists.headings.value(c), DeviationRole::Heading, 2};
      cells[0][2 * c + 1].role = DeviationRole::Heading;
      cells[1][2 * c] = {QStringLiteral("More"), DeviationRole::SubHeading, 1};
      cells[1][2 * c + 1] = {QStringLiteral("Less"), DeviationRole::SubHeading, 1};
      fill(2 * c, c, lists.more[c], DeviationRole::More);
      fill(2 * c + 1, c, lists.less[c], DeviationRole::Less);
    } else {
      cells[0][c] = {lists.headings.value(c), DeviationRole::Heading, 1};
      if (display == kDeviationLess)
        fill(c, c, lists.less[c], DeviationRole::Less);
      else
        fill(c, c, lists.more[c], DeviationRole::More);
    }
  }
  DeviationGrid g;
  if (!flipped) {
    g.rows = height;
    g.columns = width;
    g.fixedRows = fixed;
    g.cells = std::move(cells);
    g.sourceColumn = std::move(source);
    return g;
  }
  // The transpose swaps rows and columns, and the fixed rows become fixed columns. span is copied
  // unchanged, so the caller decides whether it merges cells down or across.
  g.rows = width;
  g.columns = height;
  g.fixedColumns = fixed;
  g.cells.assign(width, std::vector<DeviationCell>(height));
  g.sourceColumn.assign(width, std::vector<int>(height, -1));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      g.cells[x][y] = cells[y][x];
      g.sourceColumn[x][y] = source[y][x];
    }
  return g;
}

DeviationSettings ReadDeviationSettings() {
  DeviationSettings s;
  // Only the display is clamped here. The word count and font size are used as read, and the
  // dialog clamps the count itself.
  s.display = std::clamp(ReadIniInteger(kSection, QStringLiteral("DISPLAY"), s.display), 0, 2);
  s.nbWords = ReadIniInteger(kSection, QStringLiteral("NB WORDS"), s.nbWords);
  s.colors = ReadIniBool(kSection, QStringLiteral("COLOR"), s.colors);
  s.flipped = ReadIniBool(kSection, QStringLiteral("ORIENTATION"), s.flipped);
  s.fontName = ReadIniString(kSection, QStringLiteral("FONT NAME"), s.fontName);
  s.fontSize = ReadIniInteger(kSection, QStringLiteral("FONT SIZE"), s.fontSize);
  return s;
}

// This writes the same keys ReadDeviationSettings reads, so a saved flip, colour choice or font
// survives to the next read.
void WriteDeviationSettings(const DeviationSettings& s) {
  WriteIniInteger(kSection, QStringLiteral("DISPLAY"), s.display);
  WriteIniInteger(kSection, QStringLiteral("NB WORDS"), s.nbWords);
  WriteIniBool(kSection, QStringLiteral("COLOR"), s.colors);
  WriteIniBool(kSection, QStringLiteral("ORIENTATION"), s.flipped);
  WriteIniString(kSection, QStringLiteral("FONT NAME"), s.fontName);
  WriteIniInteger(kSection, QStringLiteral("FONT SIZE"), s.fontSize);
}

}  // namespace vx
