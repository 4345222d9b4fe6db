/*
 * Gives the locale-ordered list its own comparison, search and sorting. Every text comparison goes
 * through one collator built for the default locale, and the base list's binary search reaches it
 * through CompareStrings. Sorting builds one collation key per item, orders positions rather than
 * items, and hands the new order to applyOrder. SortByColumn puts a rounded numeric column ahead
 * of the text and leaves the list marked unsorted.
 */
#include "services/S_StrLst.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

TS_StringList::TS_StringList() : collator_(QLocale()) {}
TS_StringList::~TS_StringList() = default;

int TS_StringList::Compare(QStringView a, QStringView b) const {
  const int c = collator_.compare(a, b);
  // Only the sign of the collator's result counts; this turns it into -1, 0 or 1, so -7 gives -1.
  return (c > 0) - (c < 0);
}

int TS_StringList::IndexOf(const QString& text) const {
  if (Sorted()) {
    int index;
    return Find(text, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(textAt(i), text) == 0) return i;
  return -1;
}

void TS_StringList::sortByKey(int column, bool ascending) {
  const int n = Count();
  // One collation key per item instead of a collation per comparison.
  std::vector<QCollatorSortKey> textKeys;
  textKeys.reserve(n);
  std::vector<double> valueKeys(n, 0);
  for (int i = 0; i < n; ++i) {
    textKeys.push_back(collator_.sortKey(textAt(i)));
    if (column > 0) {
      const double v = sortValue(i, column);
      // NaN would break the strict ordering std::sort needs, so it sorts as minus infinity: first
      // when ascending, last when descending. Rounding makes 1.6 and 2.4 both 2, so their order
      // falls to the text.
      valueKeys[i] = std::isnan(v) ? -std::numeric_limits<double>::infinity() : std::nearbyint(v);
    }
  }
  std::vector<int> positions(n);
  for (int i = 0; i < n; ++i) positions[i] = i;
  std::sort(positions.begin(), positions.end(), [&](int a, int b) {
    if (valueKeys[a] != valueKeys[b])
      return ascending ? valueKeys[a] < valueKeys[b] : valueKeys[a] > valueKeys[b];
    const int c = textKeys[a].compare(textKeys[b]);
    if (c != 0) return c < 0;
    // std::sort is not stable, so the old position is the last tie-break and keeps items that are
    // equal in value and text in their old order.
    return a < b;
  });
  applyOrder(positions);
}

void TS_StringList::Sort() {
  if (Sorted() || Count() < 2) return;
  // Column 0 leaves every value key at 0, so only the text decides.
  sortByKey(0, true);
}

void TS_StringList::SortByColumn(int column, bool ascending) {
  if (column < 1 || column > ItemType::kColumns)
    throw EStringListError(QStringLiteral("Column %1 out of range").arg(column).toStdString());
  // A column order breaks the text order that Find's binary search relies on, so the list is
  // marked unsorted before the sort.
  setSortedFlag(false);
  sortByKey(column, ascending);
}

}  // namespace vx
