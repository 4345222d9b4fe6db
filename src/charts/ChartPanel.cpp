/*
 * Helpers for the chart panel: for each value, they count how many of a phrase's records fall in
 * its record set. The counts become the four statistics, and the values are ordered by date or
 * number. Other helpers rank items by rounded frequency, pack item lists with character 31, read
 * and write the stored charting setting, and merge the records of chosen crosstab values. Both
 * counting functions need both lists sorted ascending, which CountPhrasesByValue ensures before
 * calling them.
 */
#include "charts/ChartPanel.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

// One forward pass; each element of a that is present in b counts, repeats included. With a =
// {2,2,5} and b = {2,3}, both 2s match because the scan stays on b's 2, and 5 runs b out, giving
// 2.
int CountSortedMatches(const std::vector<int>& a, const std::vector<int>& b) {
  int count = 0;
  std::size_t start = 0;
  for (int x : a) {
    std::size_t j = start;
    while (j < b.size() && b[j] < x) ++j;
    if (j == b.size()) continue;  // b exhausted: the start stays
    start = j;
    if (b[j] == x) ++count;
  }
  return count;
}

// Each distinct value counts at most once: with a = {2,2,5} and b = {2,3}, the second 2 is skipped
// by last, giving 1.
int CountSortedDistinctMatches(const std::vector<int>& a, const std::vector<int>& b) {
  int count = 0;
  std::size_t start = 0;
  long long last = -1;
  for (int x : a) {
    if (x <= last) continue;
    std::size_t j = start;
    while (j < b.size() && b[j] < x) ++j;
    if (j == b.size()) continue;
    start = j;
    if (b[j] == x) {
      ++count;
      last = x;
    }
  }
  return count;
}

void SortInts(std::vector<int>& a) { std::sort(a.begin(), a.end()); }

std::vector<PanelValueCounts> CountPhrasesByValue(
    std::vector<std::vector<int>> phraseRecords, std::vector<PanelValueRecords> values,
    const std::function<bool(int done, int count)>& keepGoing) {
  for (std::vector<int>& p : phraseRecords) SortInts(p);
  std::vector<PanelValueCounts> out;
  out.reserve(values.size());
  const int count = int(values.size());
  for (PanelValueRecords& v : values) {
    // keepGoing gets the number of values done and the total before each value; false stops and
    // returns only the values counted so far.
    if (keepGoing && !keepGoing(int(out.size()), count)) break;
    SortInts(v.records);
    // The counters start at 0 and are summed over all phrases, so a phrase that matches several
    // times adds to occurrences each time.
    PanelValueCounts c{v.key, 0, 0, v.words, v.allCases};
    for (const std::vector<int>& p : phraseRecords) {
      c.occurrences += CountSortedMatches(p, v.records);
      c.cases += CountSortedDistinctMatches(p, v.records);
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<std::pair<QString, double>> TopItemFrequencies(
    const std::vector<std::pair<QString, double>>& items, int limit) {
  std::vector<std::pair<QString, double>> out;
  // Values are rounded to the nearest integer (ties to even in the default mode, so 2.5 becomes
  // 2). They are sorted by value descending, then text ascending, and cut to limit; a negative
  // limit gives an empty result.
  for (const auto& [text, value] : items) out.emplace_back(text, std::nearbyint(value));
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (int(out.size()) > limit) out.resize(std::max(0, limit));
  return out;
}

QStringList ChartPanelItems(const QString& chartItems) {
  QStringList items;
  // Empty and whitespace-only parts are dropped and the rest sorted; the leading separator written
  // by ChartPanelItemsText makes such an empty first part.
  for (const QString& item : chartItems.split(QChar(31), Qt::SkipEmptyParts)) {
    const QString t = item.trimmed();
    if (!t.isEmpty()) items << t;
  }
  items.sort();
  return items;
}

QString ChartPanelItemsText(const QStringList& items) {
  QString text;
  for (const QString& item : items) text += QChar(31) + item;
  return text;
}

// The order matches the statistic numbers 0 to 3 used by ChartPanelValue.
QStringList ChartPanelStatistics() {
  const auto tr = [](const char* t) { return QCoreApplication::translate("TChartPanel", t); };
  return {tr("Case occurrence"), tr("Category Percent"), tr("Word Frequency"),
          tr("Rate per 10,000 words")};
}

// Statistic 1: cases 5 with allCases 20 and itemFactor 1 gives 25; a divisor below 1 gives 0.
// Statistic 3 and any other number: 3 occurrences in 1500 words gives 20 per 10,000.
double ChartPanelValue(const PanelValueCounts& v, int statistic, int itemFactor) {
  switch (statistic) {
    case 0:
      return v.cases;
    case 1: {
      const double d = std::nearbyint(v.allCases) * itemFactor;
      return d < 1 ? 0 : v.cases / d * 100;
    }
    case 2:
      return v.occurrences;
    default: {
      const double w = std::nearbyint(v.words);
      return w < 1 ? 0 : v.occurrences / w * 10000;
    }
  }
}

void OrderPanelValues(std::vector<PanelValueCounts>& values,
                      const std::function<std::optional<double>(const QString&)>& dateOf) {
  // With dateOf, a key with no date sorts last; without it, a non-numeric key ranks as the largest
  // int. The stable sort keeps equal ranks in input order.
  const auto rank = [&dateOf](const QString& key) {
    if (dateOf) return dateOf(key).value_or(std::numeric_limits<double>::max());
    bool ok = false;
    const double n = key.trimmed().toDouble(&ok);
    return ok ? n : double(std::numeric_limits<int>::max());
  };
  std::stable_sort(values.begin(), values.end(),
                   [&](const PanelValueCounts& a, const PanelValueCounts& b) {
                     return rank(a.key) < rank(b.key);
                   });
}

// "h,2,5" gives kind H, statistic 2 and palette 5. An unknown first letter keeps the default kind
// while the numbers are still read. numbersRead is set only when both numbers parse and the
// statistic is 0 to 3.
ChartingSetting ParseChartingSetting(const QString& stored) {
  ChartingSetting s;
  const QString t = stored.trimmed();
  if (t.isEmpty()) return s;
  const QChar k = t.at(0).toUpper();
  if (k == u'V' || k == u'H' || k == u'L') s.kind = k;
  const QStringList parts = t.mid(2).split(u',');
  if (parts.size() != 2) return s;
  bool a = false, b = false;
  const int statistic = parts[0].trimmed().toInt(&a);
  const int palette = parts[1].trimmed().toInt(&b);
  if (!a || !b || statistic < 0 || statistic > 3) return s;
  s.numbersRead = true;
  s.statistic = statistic;
  s.palette = palette;
  return s;
}

// Writes the form ParseChartingSetting reads: the kind, then the two numbers, after the character
// at index 1.
QString FormatChartingSetting(QChar kind, int statistic, int palette) {
  return QString(kind) + u',' + QString::number(statistic) + u',' + QString::number(palette);
}

// A value counts if either its label or its text is chosen; records from several values are joined
// without removing duplicates, then sorted.
std::vector<int> CrosstabFilterRecords(const std::vector<LabelledValueRecords>& values,
                                       const QStringList& chosen) {
  const QSet<QString> wanted(chosen.begin(), chosen.end());
  std::vector<int> records;
  for (const LabelledValueRecords& v : values)
    if (wanted.contains(v.label) || wanted.contains(v.text))
      records.insert(records.end(), v.records.begin(), v.records.end());
  SortInts(records);
  return records;
}

}  // namespace vx
