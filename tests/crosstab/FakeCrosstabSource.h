/*
 * Serves as a crosstab source whose data come from public tables that a test fills: variables,
 * document variables, labels, cases and item hits. finish() turns cases and hits into the private
 * lists that rowItems(), analysedCases(), totalWords() and valueList() return, so it has to run
 * after the tables are filled and again after they change. countItemsByColumn(), itemHits() and
 * keywordMatrix() instead read the hits table afresh on each call. The value lists are kept in the
 * order of variables, which valueList() relies on when it maps a name to its list.
 */
#pragma once
// A crosstab source made of plain tables: cases with their words and values,
// and the hits of each item by record and document, counted here the way the
// engine counts them.
#include <QHash>
#include <QSet>
#include <map>

#include "crosstab/Crosstab.h"

namespace vx::test {

class FakeCrosstabSource : public CrosstabSource {
 public:
  // One case; its word count is summed into totalWords(), and a value missing from values reads as
  // an empty string through QStringList::value().
  struct Case {
    int record;
    int words;
    QStringList values;  // one per variable of `variables`
  };
  // One hit of an item; several rows for the same item and record are added together by the count
  // methods.
  struct HitRow {
    QString item;
    int record;
    int document;
    double frequency;
  };

  QStringList variables;
  QStringList dateVariables;
  QStringList documents{QStringLiteral("TEXT")};
  // Word counts of the document variables, read by documentWords() with numbers that start at 1.
  std::vector<double> wordsByDocument{0};
  QHash<QString, QString> labels;  // "VAR\tvalue" -> label
  std::vector<Case> cases;
  std::vector<HitRow> hits;

  // Builds the row items, analysed cases and value lists from the tables.
  void finish() {
    // Every list is emptied first, so a second call to finish() starts from empty lists.
    items_.ClearWithItems();
    items_.SetSorted(true);
    analysed_.ClearWithItems();
    values_.clear();
    words_ = 0;
    for (int v = 0; v < variables.size(); ++v) {
      values_.push_back(std::make_unique<FastStringList>());
      values_.back()->SetSorted(true);
    }
    for (const Case& c : cases) {
      // Each case becomes one analysed entry named by its record number, with its word count
      // stored as the integer object.
      const int i = analysed_.Add(QString::number(c.record));
      analysed_.SetIntObject(i, c.words);
      words_ += c.words;
      for (int v = 0; v < variables.size(); ++v) {
        FastStringList& list = *values_[v];
        // Adds the case's value with its record and word count, then notes the record at the index
        // that the add returned.
        const int at = list.AddOccurrence(c.values.value(v), c.record, c.words);
        list.AddRecordNo(at, c.record);
      }
    }
    for (const HitRow& h : hits) {
      const int at = items_.AddOccurrence(h.item, h.record, h.frequency);
      (void)at;
    }
  }

  FastStringList& rowItems() override { return items_; }
  const FastStringList& analysedCases() override { return analysed_; }
  double totalWords() override { return words_; }
  QStringList documentVariables() override { return documents; }
  // Document numbers start at 1: number 1 reads wordsByDocument[0], and 0, negative numbers or
  // numbers past the end give 0.
  double documentWords(int number) override {
    return number >= 1 && std::size_t(number) <= wordsByDocument.size()
               ? wordsByDocument[number - 1]
               : 0;
  }
  const FastStringList* valueList(const QString& variable) override {
    const int v = static_cast<int>(variables.indexOf(variable));
    return v >= 0 ? values_[v].get() : nullptr;
  }
  bool isDateVariable(const QString& variable) override { return dateVariables.contains(variable); }
  QString valueLabel(const QString& variable, const QString& value) override {
    return labels.value(variable + QLatin1Char('\t') + value, value);
  }
  std::vector<double> countItemsByColumn(const QStringList& items,
                                         const std::vector<int>& recordColumn, int columns,
                                         bool countRecords) override {
    std::vector<double> out(std::size_t(items.size()) * columns, 0.0);
    std::map<std::pair<QString, int>, double> byRecord;
    // Frequencies are summed per item and record first, so in record mode a record counts once.
    // For example, two rows of item A in record 3 with 2 and 1 give 3 as frequency but 1 as a
    // record.
    for (const HitRow& h : hits) byRecord[{h.item, h.record}] += h.frequency;
    for (const auto& [key, f] : byRecord) {
      const int i = static_cast<int>(items.indexOf(key.first));
      // Skips items not asked for, records past the end of recordColumn, and records mapped to a
      // negative column; cell (i, c) sits at i * columns + c.
      if (i < 0 || key.second >= int(recordColumn.size()) || recordColumn[key.second] < 0) continue;
      out[std::size_t(i) * columns + recordColumn[key.second]] += countRecords ? 1 : f;
    }
    return out;
  }
  std::vector<Hit> itemHits(const QString& item, char unit) override {
    std::map<std::pair<int, int>, double> units;
    for (const HitRow& h : hits)
      if (h.item == item) units[{h.record, unit == 'D' ? h.document : 0}] += h.frequency;
    std::vector<Hit> out;
    for (const auto& [key, f] : units) out.push_back({quint32(key.first), key.second, f});
    return out;
  }
  std::vector<double> keywordMatrix(const QStringList& items, char, bool occurrence) override {
    // Occurrence by record: (i, j) = records holding both.
    const int n = static_cast<int>(items.size());
    std::vector<double> out(std::size_t(n) * n, 0.0);
    std::map<int, QSet<QString>> byRecord;
    for (const HitRow& h : hits) byRecord[h.record].insert(h.item);
    // Each record adds to every pair of items it holds, i = j included, so the diagonal counts the
    // records that hold an item. Without occurrence each shared record adds 0.5: A and B together
    // in two records give 2 or 1.
    for (const auto& [record, present] : byRecord)
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          if (present.contains(items[i]) && present.contains(items[j]))
            out[std::size_t(i) * n + j] += occurrence ? 1 : 0.5;
    return out;
  }

 private:
  FastStringList items_;
  FastStringList analysed_;
  std::vector<std::unique_ptr<FastStringList>> values_;
  double words_ = 0;
};

}  // namespace vx::test
