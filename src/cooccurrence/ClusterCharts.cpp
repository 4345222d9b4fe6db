/*
 * Counts how often a list of items occurs in the cases of each value of an independent variable,
 * and turns those counts into chart values and labels. ComputeItemFrequenciesByValue joins two
 * sources. RunValueCases reads the run's value list with each value's case records, and
 * EngineItemHits asks the engine for the record and frequency of each item occurrence.
 * CountItemFrequenciesByValue then adds the hits up per value. GroupValueFrequencies can merge
 * values into periods, and ClusterChartValue picks one of four statistics from an entry.
 */
#include "cooccurrence/ClusterCharts.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "engine/TW_Common_Interface.h"
#include "run/RunState.h"

namespace vx {

// Each output entry starts with the value's word and case totals as words and allCases. Example:
// value A with records 5 and 7 and hits (5,2), (5,1) and (7,3) gives occurrences 6 and cases 2. A
// record counts as a case only once overall. A record listed under two values belongs to the later
// one, because insert replaces the earlier entry.
std::vector<ItemValueFrequency> CountItemFrequenciesByValue(
    const std::vector<std::pair<int, double>>& hits, const std::vector<ValueCases>& values) {
  std::vector<ItemValueFrequency> out;
  QHash<int, int> valueOf;  // record -> entry
  for (const ValueCases& v : values) {
    out.push_back({v.value, 0, 0, v.words, v.cases});
    for (int record : v.records) valueOf.insert(record, int(out.size()) - 1);
  }
  QSet<int> counted;
  for (const auto& [record, frequency] : hits) {
    const auto it = valueOf.constFind(record);
    if (it == valueOf.cend()) continue;
    out[*it].occurrences += frequency;
    if (!counted.contains(record)) {
      counted.insert(record);
      out[*it].cases += 1;
    }
  }
  return out;
}

std::vector<std::pair<int, double>> EngineItemHits(const QStringList& items) {
  std::vector<std::pair<int, double>> hits;
  for (const QString& item : items) {
    TtwArrayOfExpressionLocation l =
        twCommon_ContentAnalysis_CategoryLocationOverall(item, QStringLiteral("R"), 0);
    // Leftover locations are looked up only when the item has no category locations.
    if (l.empty())
      l = twCommon_ContentAnalysis_LeftoverLocationOverall(item, QStringLiteral("R"), 0);
    for (const TtwExpressionLocation& x : l)
      hits.emplace_back(int(x.RecordNo), std::nearbyint(x.Frequency));
  }
  return hits;
}

std::vector<ValueCases> RunValueCases(const QString& variable, const std::vector<int>* filter) {
  const RunState& run = runState();
  const int j = static_cast<int>(run.ValueListVariables.indexOf(variable));
  // The result is empty when the variable is unknown, lies beyond the token lists, or its list
  // pointer is null.
  if (j < 0 || std::size_t(j) >= run.ValueTokenLists.size() || !run.ValueTokenLists[j]) return {};
  const FastStringList& list = *run.ValueTokenLists[j];
  std::vector<ValueCases> values;
  for (int k = 0; k < list.Count(); ++k) {
    ValueCases v{list[k], list.GetValue(k, 1), list.GetValue(k, 2), {}};
    if (const ItemType* r = list.Item(k))
      for (qint32 record : r->RecordNumbers)
        if (!filter || std::binary_search(filter->begin(), filter->end(), int(record)))
          v.records.push_back(record);
    values.push_back(std::move(v));
  }
  return values;
}

std::vector<ItemValueFrequency> ComputeItemFrequenciesByValue(const QStringList& items,
                                                              const QString& variable) {
  const std::vector<ValueCases> values = RunValueCases(variable);
  // The engine is not queried when the variable has no values.
  if (values.empty()) return {};
  return CountItemFrequenciesByValue(EngineItemHits(items), values);
}

std::vector<ItemValueFrequency> GroupValueFrequencies(
    const std::vector<ItemValueFrequency>& values,
    const std::function<QString(const QString&)>& key) {
  std::vector<ItemValueFrequency> out = MergeValueCounts(values, &ItemValueFrequency::value, key);
  // Period keys are numbers (year, year*100+month, ...).
  std::stable_sort(out.begin(), out.end(),
                   [](const ItemValueFrequency& a, const ItemValueFrequency& b) {
                     // Keys that are not numbers read as 0. The stable sort keeps ties in their
                     // first-come order.
                     return a.value.toDouble() < b.value.toDouble();
                   });
  return out;
}

QStringList ClusterChartStatistics() {
  const auto tr = [](const char* t) { return QCoreApplication::translate("TDendrogram", t); };
  return {tr("Case occurrence"), tr("Category Percent"), tr("Word Frequency"),
          tr("Rate per 10,000 words")};
}

double ClusterChartValue(const ItemValueFrequency& v, int statistic) {
  switch (statistic) {
    case 0:
      return v.cases;
    case 1:
      return v.allCases > 0 ? v.cases / v.allCases * 100 : 0;
    case 2:
      return v.occurrences;
    default:
      // Example: 3 occurrences in 1,500 words give 20. A zero total gives 0 instead of a division.
      return v.words > 0 ? v.occurrences / v.words * 10000 : 0;
  }
}

QString ShortChartLabel(const QString& label, QStringList* longLabels) {
  if (label.size() <= 30) return label;
  // Example: a 40-character label becomes its first 27 characters plus "...", which is 30
  // characters in all.
  const QString shortLabel = label.left(27) + QStringLiteral("...");
  if (longLabels) *longLabels << shortLabel + u'\t' + label;
  return shortLabel;
}

}  // namespace vx
