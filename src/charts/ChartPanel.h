#pragma once
// The counting and the choices behind the chart panel's two charts: sorted record
// arrays compared by one walk, the charted items, the four statistics, the stored
// look of a variable's chart and the order of its values.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace vx {

// Both arrays ascending. Every element of `a` found in `b` counts (repeats of `a`
// each time); the distinct form counts each value of `a` at most once.
int CountSortedMatches(const std::vector<int>& a, const std::vector<int>& b);
int CountSortedDistinctMatches(const std::vector<int>& a, const std::vector<int>& b);
void SortInts(std::vector<int>& a);

// The items of the text the hosts hand over (each item preceded by character 31):
// trimmed, empty ones dropped, sorted.
QStringList ChartPanelItems(const QString& chartItems);
QString ChartPanelItemsText(const QStringList& items);

// "Case occurrence", "Category Percent", "Word Frequency", "Rate per 10,000 words".
QStringList ChartPanelStatistics();
constexpr int kDefaultPanelStatistic = 3;

struct PanelValueCounts {
  QString key;             // value text or period key
  double occurrences = 0;  // of the items in the value's cases
  double cases = 0;        // cases with at least one occurrence
  double words = 0;        // words of all the value's cases
  double allCases = 0;     // cases having the value
};
// The value of one point; `itemFactor` multiplies the percent's denominator (the
// number of phrases when each phrase counts its cases apart). Denominators round half
// to even and below 1 give 0.
double ChartPanelValue(const PanelValueCounts& v, int statistic, int itemFactor = 1);

// Values in chart order: by the key read as a number, keys that are not numbers last
// (stable among themselves); with `dateOf` (days, weeks, date and time), by the key read
// as a date, unreadable keys last.
void OrderPanelValues(std::vector<PanelValueCounts>& values,
                      const std::function<std::optional<double>(const QString&)>& dateOf = {});

// One value of a variable with the records of its cases (phrase counting).
struct PanelValueRecords {
  QString key;
  double words = 0, allCases = 0;
  std::vector<int> records;
};
// Phrases per value: each phrase's records (one per occurrence) against the value's
// records; occurrences by `CountSortedMatches`, cases by the distinct form, summed over
// the phrases (a case holding two phrases counts for each). Values keep their order.
// `keepGoing` (value index, count) is asked before each value; false stops the count,
// keeping the values done so far.
std::vector<PanelValueCounts> CountPhrasesByValue(
    std::vector<std::vector<int>> phraseRecords, std::vector<PanelValueRecords> values,
    const std::function<bool(int done, int count)>& keepGoing = {});

// The crosstab's item frequencies for the frequency chart: rounded, largest first
// (ties by text), at most `limit`.
std::vector<std::pair<QString, double>> TopItemFrequencies(
    const std::vector<std::pair<QString, double>>& items, int limit = 50);

// The stored look of one variable's chart: "kind,statistic,palette" (kind V, H or L).
struct ChartingSetting {
  QChar kind;  // null when nothing is stored
  bool numbersRead = false;
  int statistic = kDefaultPanelStatistic;
  int palette = 13;
};
ChartingSetting ParseChartingSetting(const QString& stored);
QString FormatChartingSetting(QChar kind, int statistic, int palette);
inline constexpr const char* kChartingSection = "CHARTING";

// The records of the crosstab's chosen values: a value whose text or label is among
// `chosen` gives all its records; the result is sorted.
struct LabelledValueRecords {
  QString text, label;
  std::vector<int> records;
};
std::vector<int> CrosstabFilterRecords(const std::vector<LabelledValueRecords>& values,
                                       const QStringList& chosen);

}  // namespace vx
