// One-word suggestion requests over the results of a run of 1,000,000 types,
// the index built once before (target under 200 ms a request), and the index
// build itself.
#include <benchmark/benchmark.h>

#include <random>

#include "shell/Suggestions.h"

using namespace vx;

namespace {

// Words are 3 to 11 letters long, each letter drawn from a to z.
QString word(std::mt19937& rng) {
  static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
  QString w;
  const int length = 3 + int(rng() % 9);
  for (int k = 0; k < length; ++k) w += letters[int(rng() % letters.size())];
  return w;
}

// Seed 5 gives both benchmarks the same million entries. Duplicate words can occur; frequencies
// range from 1 to 1000.
std::vector<FrequencyIndex::Entry> entries() {
  std::mt19937 rng(5);
  std::vector<FrequencyIndex::Entry> out;
  out.reserve(1000000);
  for (int i = 0; i < 1000000; ++i) out.push_back({word(rng), 1 + int(rng() % 1000)});
  return out;
}

// Every source answers with 30 candidates, all in the results.
struct BusySources : SuggestionSources {
  QStringList pool;
  explicit BusySources(const std::vector<FrequencyIndex::Entry>& e) {
    // The pool holds the texts of entries 0, 1000, …, 29000.
    for (int i = 0; i < 30; ++i) pool << e[std::size_t(i) * 1000].text;
  }
  // The three sources return disjoint slices of ten words each.
  QStringList wordNetSynonyms(const QString&) override { return pool.mid(0, 10); }
  QStringList wordNetAntonyms(const QString&) override { return pool.mid(10, 10); }
  QStringList wordNetRelated(const QString&, bool) override { return pool.mid(20, 10); }
};

void BM_SuggestionIndexBuild(benchmark::State& state) {
  const std::vector<FrequencyIndex::Entry> e = entries();
  for (auto _ : state) {
    FrequencyIndex index;
    index.build(e);
    benchmark::DoNotOptimize(index.size());
  }
}
BENCHMARK(BM_SuggestionIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OneWordRequest(benchmark::State& state) {
  const std::vector<FrequencyIndex::Entry> e = entries();
  BusySources sources(e);
  SuggestionPanelState panel;
  panel.PrimaryThesaurusIndex = 1;
  panel.index.build(e);
  int n = 0;
  for (auto _ : state) {
    // The shown text is cleared before each request.
    panel.ShownSuggestionText.clear();
    const SuggestionOutcome out =
        ComputeSuggestions(e[std::size_t(++n % 1000) * 7].text, sources, panel, {});
    benchmark::DoNotOptimize(out.rows.size());
  }
}
BENCHMARK(BM_OneWordRequest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
