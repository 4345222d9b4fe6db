#pragma once
// Counting items per value of an independent variable (the bars of the cluster
// charts and of the other windows' charts) and the chart's statistic values.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace vx {

struct ItemValueFrequency {
  QString value;
  double occurrences = 0;  // of the items in the value's cases
  double cases = 0;        // of the value holding at least one occurrence
  double words = 0;        // all words of the value's cases
  double allCases = 0;     // all cases with the value
};
struct ValueCases {
  QString value;
  double words = 0, cases = 0;
  std::vector<int> records;
};
// Hits: (record, rounded frequency) of every occurrence unit "R" of the items. Each
// case counts once per value, whatever the number of items.
std::vector<ItemValueFrequency> CountItemFrequenciesByValue(
    const std::vector<std::pair<int, double>>& hits, const std::vector<ValueCases>& values);
// (record, rounded frequency) of every engine location, unit "R", of the items: the
// category's, else the leftover word's.
std::vector<std::pair<int, double>> EngineItemHits(const QStringList& items);
// The run's value list of the variable with each value's case records (only those in
// the ascending `filter` when one is given); empty when the variable is not among the
// run's independent variables.
std::vector<ValueCases> RunValueCases(const QString& variable,
                                      const std::vector<int>* filter = nullptr);
// The same over the engine's locations and the run's value list of the variable
// (empty when the variable is not among the run's independent variables).
std::vector<ItemValueFrequency> ComputeItemFrequenciesByValue(const QStringList& items,
                                                              const QString& variable);

// Entries merged by the key of their text (sums of the four counts), in the order the
// keys first come; each entry's text becomes its key. `text` names the text member of
// the entry type (the cluster charts' and the chart panel's count records).
template <class Entry, class KeyOf>
std::vector<Entry> MergeValueCounts(const std::vector<Entry>& values, QString Entry::*text,
                                    const KeyOf& keyOf) {
  std::vector<Entry> out;
  QHash<QString, std::size_t> at;
  for (const Entry& v : values) {
    const QString key = keyOf(v.*text);
    auto it = at.constFind(key);
    if (it == at.cend()) {
      it = at.insert(key, out.size());
      Entry merged{};
      merged.*text = key;
      out.push_back(std::move(merged));
    }
    Entry& g = out[*it];
    g.occurrences += v.occurrences;
    g.cases += v.cases;
    g.words += v.words;
    g.allCases += v.allCases;
  }
  return out;
}

// Values merged by their period key (sums of the four counts), in key order; each
// entry's value becomes its key.
std::vector<ItemValueFrequency> GroupValueFrequencies(
    const std::vector<ItemValueFrequency>& values,
    const std::function<QString(const QString&)>& key);

// "Case occurrence", "Category Percent", "Word Frequency", "Rate per 10,000 words".
QStringList ClusterChartStatistics();
double ClusterChartValue(const ItemValueFrequency& v, int statistic);
// A label above 30 characters: 27 and "..."; the full one is kept as "short TAB full".
QString ShortChartLabel(const QString& label, QStringList* longLabels = nullptr);

}  // namespace vx
