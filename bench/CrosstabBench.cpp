// The crosstab at scale: 1,000,000 generated cases (VX_BENCH_CASES), 2,000 row
// items and a 12-value variable. Targets, one thread, after the run: counts and
// chi-square for all rows under 5 s; tau-b and Spearman for all rows under 30 s
// each. That source is generated in memory: it stands for the engine's
// per-item record lists, so the figures are the crosstab's own cost.
// "<other keywords>" of the 200 most frequent words, under 10 s, goes through the
// engine's matrix jobs on 1,000,000 generated documents.
// The deviation table of a 2,000-row x 200-column crosstab (residuals, lists and
// layout) under 1 s.
#include <benchmark/benchmark.h>

#include <QString>
#include <random>

#include "BenchSupport.h"
#include "EngineBenchCorpus.h"
#include "crosstab/Crosstab.h"
#include "crosstab/Deviation.h"

namespace vx {
namespace {

// An in-memory source of cases, a 12-value variable and per-item hit lists, built once from a
// fixed seed so that every run crosses the same data.
class GeneratedSource : public CrosstabSource {
 public:
  GeneratedSource(int cases, int items) : hits_(items) {
    values_ = std::make_unique<FastStringList>();
    values_->SetSorted(true);
    std::mt19937 random(7);
    // The values are "1" to "12". Column 1 totals the words of their cases and column 2 counts the
    // cases; both are filled by the case loop below.
    std::vector<int> valueIndex(12);
    for (int v = 0; v < 12; ++v) {
      valueIndex[v] = values_->Add(QString::number(v + 1));
      values_->SetValue(valueIndex[v], 1, 0);
    }
    // Each case gets record number c + 1 and 50 to 249 words, kept as its int object. It is also
    // given a random value whose word and case totals grow and whose record list gains the record.
    for (int c = 0; c < cases; ++c) {
      const int record = c + 1;
      const int words = 50 + int(random() % 200);
      const int i = analysed_.Add(QString::number(record));
      analysed_.SetIntObject(i, words);
      words_ += words;
      const int v = values_->IndexOf(QString::number(1 + int(random() % 12)));
      values_->SetValue(v, 1, values_->GetValue(v, 1) + words);
      values_->SetValue(v, 2, values_->GetValue(v, 2) + 1);
      values_->AddRecordNo(v, record);
    }
    // Item k in about cases / (k + 1) / 5 cases, at least 50.
    items_.SetSorted(true);
    // Example with 1,000,000 cases: item 0 aims at 200,000 hits, item 999 at 200 and item 1999 at
    // 100. Zero-padding names to five digits keeps their text order the same as k.
    for (int k = 0; k < items; ++k) {
      const int n = std::max(50, cases / (k + 1) / 5);
      const int at = items_.Add(QStringLiteral("ITEM%1").arg(k, 5, 10, QLatin1Char('0')));
      std::vector<Hit>& h = hits_[at];
      double total = 0;
      // Records only increase, so an item hits each case at most once, in ascending order. The
      // mean step is about cases/n, so the record limit can end the list before n. For item 0,
      // steps of 1 to 10 (mean 5.5) pass record 1,000,000 after about 181,800 hits.
      quint32 record = 1 + random() % 97;
      for (int j = 0; j < n && record <= quint32(cases); ++j) {
        const double f = 1 + random() % 3;
        h.push_back({record, 1, f});
        total += f;
        record += 1 + random() % std::max(1, 2 * cases / n);
      }
      // Column 1 holds the item's total frequency (the sum of the 1 to 3 counts) and column 2 the
      // number of cases it occurs in.
      items_.SetValue(at, 1, total);
      items_.SetValue(at, 2, double(h.size()));
    }
  }

  FastStringList& rowItems() override { return items_; }
  const FastStringList& analysedCases() override { return analysed_; }
  double totalWords() override { return words_; }
  QStringList documentVariables() override { return {QStringLiteral("TEXT")}; }
  double documentWords(int) override { return words_; }
  const FastStringList* valueList(const QString&) override { return values_.get(); }
  bool isDateVariable(const QString&) override { return false; }
  QString valueLabel(const QString&, const QString& value) override { return value; }
  // The output is row-major, items × columns. map takes a record number to its column; a negative
  // entry or a record beyond map is left out. countRecords adds 1 per case instead of the hit's
  // frequency.
  std::vector<double> countItemsByColumn(const QStringList& items, const std::vector<int>& map,
                                         int columns, bool countRecords) override {
    std::vector<double> out(std::size_t(items.size()) * columns, 0.0);
    for (int i = 0; i < int(items.size()); ++i)
      for (const Hit& h : hits_[i])
        if (h.record < map.size() && map[h.record] >= 0)
          out[std::size_t(i) * columns + map[h.record]] += countRecords ? 1 : h.frequency;
    return out;
  }
  std::vector<Hit> itemHits(const QString& item, char) override {
    return hits_[items_.IndexOf(item)];
  }
  // Keyword co-occurrence is outside these runs, so an all-zero n × n matrix is returned.
  std::vector<double> keywordMatrix(const QStringList& items, char, bool) override {
    return std::vector<double>(std::size_t(items.size()) * items.size(), 0.0);
  }

 private:
  FastStringList items_, analysed_;
  std::unique_ptr<FastStringList> values_;
  std::vector<std::vector<Hit>> hits_;
  double words_ = 0;
};

// The engine corpus's most frequent words as row items; only the keyword
// matrices are asked of it.
class EngineKeywordSource : public CrosstabSource {
 public:
  // Takes the engine corpus's first `items` words, or all of them if there are fewer. Their
  // frequencies go in column 1 and case counts in column 2, the same columns GeneratedSource uses.
  explicit EngineKeywordSource(int items) {
    const bench::EngineBenchCorpus& c = bench::engineBenchCorpus();
    items_.SetSorted(true);
    for (int k = 0; k < items && k < int(c.words.size()); ++k) {
      const int at = items_.Add(QString::fromStdU16String(c.words[k]));
      items_.SetValue(at, 1, c.frequencies[k]);
      items_.SetValue(at, 2, c.cases[k]);
    }
  }
  FastStringList& rowItems() override { return items_; }
  const FastStringList& analysedCases() override { return analysed_; }
  double totalWords() override { return 0; }
  QStringList documentVariables() override { return {QStringLiteral("TEXT")}; }
  double documentWords(int) override { return 0; }
  const FastStringList* valueList(const QString&) override { return nullptr; }
  bool isDateVariable(const QString&) override { return false; }
  QString valueLabel(const QString&, const QString& value) override { return value; }
  std::vector<double> countItemsByColumn(const QStringList&, const std::vector<int>&, int,
                                         bool) override {
    return {};
  }
  std::vector<Hit> itemHits(const QString&, char) override { return {}; }
  // The items go to the engine as one CR LF separated list, with the unit as a one-character
  // string. The matrix is read only after waitForJobs returns, then copied row-major into doubles.
  std::vector<double> keywordMatrix(const QStringList& items, char unit, bool occurrence) override {
    twc::Instance& e = *bench::engineBenchCorpus().engine;
    const uint32_t n = uint32_t(items.size());
    const std::u16string lines = items.join(QStringLiteral("\r\n")).toStdU16String();
    const std::u16string u(1, char16_t(unit));
    bench::EngineRowMatrix<uint32_t> m(n);
    if (occurrence)
      e.createOccurrenceMatrix(lines, m.data(), u, 0, u"");
    else
      e.createFrequencyMatrix(lines, m.untyped(), u, 0, 0);
    e.waitForJobs();
    std::vector<double> out(std::size_t(n) * n);
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t j = 0; j < n; ++j) out[std::size_t(i) * n + j] = m.at(i, j);
    return out;
  }

 private:
  FastStringList items_, analysed_;
};

// range(0): 0 total frequency, 1 case occurrence; by case.
void BM_OtherKeywords(benchmark::State& state) {
  // The static source is built on the first call, before the timing loop, so building the corpus
  // is not timed.
  static EngineKeywordSource s(200);
  CrosstabChoices c;
  c.withText = kOtherKeywords;
  c.withIndex = 0;
  c.crossWhat = int(state.range(0));
  for (auto _ : state) {
    Crosstab x;
    x.run(s, c);
    benchmark::DoNotOptimize(x.grid.size());
  }
  state.counters["rows"] = s.rowItems().Count();
  state.counters["documents"] = bench::engineBenchCorpus().documents;
}
// A single real-time iteration per measure, since each run covers the whole engine corpus.
BENCHMARK(BM_OtherKeywords)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// Built on first use and shared by all three statistics, so the 1,000,000-case build is paid once
// and before any timing.
GeneratedSource& source() {
  static GeneratedSource s(bench::caseCount(1'000'000), 2000);
  return s;
}

void BM_CrosstabStatistic(benchmark::State& state) {
  GeneratedSource& s = source();
  CrosstabChoices c;
  c.withText = QStringLiteral("GROUP");
  c.withIndex = 2;
  c.crossWhat = 1;
  // range(0) picks the statistic: chi-square, tau-b or Spearman, one run each.
  c.statType = int(state.range(0));
  for (auto _ : state) {
    Crosstab x;
    x.run(s, c);
    benchmark::DoNotOptimize(x.grid.size());
  }
  state.counters["rows"] = s.rowItems().Count();
  state.counters["cases"] = s.analysedCases().Count();
  // peakMB is read after the run, so it includes the generated source as well as the crosstab.
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_CrosstabStatistic)
    ->Arg(kStatChiSquare)
    ->Arg(kStatTauB)
    ->Arg(kStatSpearman)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Only the row items and the total of words are read by the deviation table.
class CountsOnlySource : public CrosstabSource {
 public:
  // Public fields so the deviation benchmark can fill the items and the word total directly.
  FastStringList items;
  FastStringList cases;
  double words = 0;
  FastStringList& rowItems() override { return items; }
  const FastStringList& analysedCases() override { return cases; }
  double totalWords() override { return words; }
  QStringList documentVariables() override { return {}; }
  double documentWords(int) override { return 0; }
  const FastStringList* valueList(const QString&) override { return nullptr; }
  bool isDateVariable(const QString&) override { return false; }
  QString valueLabel(const QString&, const QString& value) override { return value; }
  std::vector<double> countItemsByColumn(const QStringList&, const std::vector<int>&, int,
                                         bool) override {
    return {};
  }
  std::vector<Hit> itemHits(const QString&, char) override { return {}; }
  std::vector<double> keywordMatrix(const QStringList&, char, bool) override { return {}; }
};

void BM_DeviationTable(benchmark::State& state) {
  constexpr int kRows = 2000, kColumns = 200;
  std::mt19937 random(11);
  CountsOnlySource s;
  Crosstab x;
  QStringList headings, items;
  for (int c = 0; c < kColumns; ++c) {
    headings << QString::number(c + 1);
    const int i = x.Columns.AddObject(headings.back(), std::make_unique<ItemType>());
    x.Columns.SetValue(i, 5, 0);
  }
  // Counts is indexed from 1 for both rows and columns, so row 0 and column 0 are sized but left
  // at zero.
  x.Counts.assign(kRows + 1, std::vector<double>(kColumns + 1, 0.0));
  s.items.SetSorted(true);
  for (int r = 0; r < kRows; ++r) items << QStringLiteral("ITEM%1").arg(r, 5, 10, QLatin1Char('0'));
  for (const QString& item : items) s.items.Add(item);
  for (int r = 1; r <= kRows; ++r) {
    double total = 0;
    for (int c = 1; c <= kColumns; ++c) {
      // Some columns lean towards some rows, so that lists fill up.
      const double count = double(random() % 20) + ((r + c) % 37 == 0 ? 40 : 0);
      x.Counts[r][c] = count;
      total += count;
      // Column value 5 collects 20 times the column's cell sum, and s.words is the sum of those
      // totals, so the table's counts are a twentieth of the stated word total.
      x.Columns.SetValue(c - 1, 5, x.Columns.GetValue(c - 1, 5) + count * 20);
    }
    s.items.SetValue(r - 1, 1, total);
  }
  for (int c = 0; c < kColumns; ++c) s.words += x.Columns.GetValue(c, 5);
  for (auto _ : state) {
    // Only residuals, selection and layout are timed; the set-up above runs once, outside the
    // loop.
    const DeviationLists lists =
        SelectDeviations(AdjustedResidualMatrix(x, s, items), headings, items);
    const DeviationGrid grid = LayoutDeviationTable(lists, kDeviationMoreAndLess, 50, false);
    benchmark::DoNotOptimize(grid.cells.size());
    // The counter is overwritten on each iteration, so the last run's longest list is reported.
    state.counters["longestMore"] = lists.longestMore;
  }
}
BENCHMARK(BM_DeviationTable)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
