// Speed of the working string lists on the paths every analysis takes:
// counting tokens into result lists, look-ups, sorting by text and by column.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "services/F_StrLst.h"
#include "services/KCSdyn.h"

using namespace vx;

namespace {

// Word-like texts with a skewed (Zipf-like) frequency, as in real vocabularies.
std::vector<QString> makeWords(int distinct) {
  // Fixed seed, so every run gets the same words.
  std::mt19937 rng(7);
  std::vector<QString> words;
  words.reserve(distinct);
  // 26 lowercase letters plus five uppercase vowels, 31 in all.
  const QString letters = "abcdefghijklmnopqrstuvwxyzAEIOU";
  for (int i = 0; i < distinct; ++i) {
    QString w;
    const int length = 3 + rng() % 9;
    for (int k = 0; k < length; ++k) w += letters[rng() % letters.size()];
    // The base-36 index makes every word distinct even when the random letters repeat: i = 35 adds
    // "z", i = 36 adds "10".
    words.push_back(w + QString::number(i, 36));
  }
  return words;
}

std::vector<int> makeTokens(int count, int distinct) {
  std::mt19937 rng(11);
  std::vector<int> tokens(count);
  for (int& t : tokens) {
    // Zipf-like: small ranks far more often.
    const double u = std::uniform_real_distribution<double>(0, 1)(rng);
    // pow(distinct, u) lies in [1, distinct), so the rank lies in [0, distinct - 1]; with 10,000
    // words, u below 0.5 gives a rank below 99, so half the tokens hit the first hundred words.
    t = std::min(distinct - 1, static_cast<int>(std::pow(distinct, u)) - 1);
  }
  return tokens;
}

void fill(FastStringList& list, const std::vector<QString>& words) {
  // The list takes ownership of a fresh ItemType for every word.
  for (const QString& w : words) list.AddObject(w, std::make_unique<ItemType>());
}

// Counting a corpus of tokens into an unsorted result list (hash look-ups).
void BM_AddOccurrenceUnsorted(benchmark::State& state) {
  const int distinct = static_cast<int>(state.range(0));
  const auto words = makeWords(distinct);
  const auto tokens = makeTokens(1000000, distinct);
  for (auto _ : state) {
    FastStringList list;
    for (size_t i = 0; i < tokens.size(); ++i)
      list.AddOccurrence(words[tokens[i]], int(i / 200) + 1, 1);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * tokens.size());
}
BENCHMARK(BM_AddOccurrenceUnsorted)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same into a sorted list: binary search while the vocabulary grows.
void BM_AddOccurrenceSorted(benchmark::State& state) {
  const int distinct = static_cast<int>(state.range(0));
  const auto words = makeWords(distinct);
  const auto tokens = makeTokens(1000000, distinct);
  for (auto _ : state) {
    FastStringList list;
    list.SetSorted(true);
    for (size_t i = 0; i < tokens.size(); ++i)
      list.AddOccurrence(words[tokens[i]], int(i / 200) + 1, 1);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * tokens.size());
}
BENCHMARK(BM_AddOccurrenceSorted)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_IndexOfSortedBuilt(benchmark::State& state) {
  const auto words = makeWords(1000000);
  FastStringList list;
  fill(list, words);
  // Built unsorted, then sorted once; every lookup is for a word in the list.
  list.SetSorted(true);
  std::mt19937 rng(3);
  for (auto _ : state) benchmark::DoNotOptimize(list.IndexOf(words[rng() % words.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexOfSortedBuilt);

// Sorting 1,000,000 items by text (target: under a second).
void BM_SortMillion(benchmark::State& state) {
  const auto words = makeWords(1000000);
  for (auto _ : state) {
    // Filling is untimed, so only the sort is measured.
    state.PauseTiming();
    FastStringList list;
    fill(list, words);
    state.ResumeTiming();
    list.SetSorted(true);
    benchmark::DoNotOptimize(list.Strings(0));
  }
}
BENCHMARK(BM_SortMillion)->Unit(benchmark::kMillisecond);

void BM_SortByColumnMillion(benchmark::State& state) {
  const auto words = makeWords(1000000);
  FastStringList list;
  fill(list, words);
  std::mt19937 rng(5);
  // Values 0 to 4,999 over a million items, so the column sort meets many ties.
  for (int i = 0; i < list.Count(); ++i) list.SetValue(i, 1, rng() % 5000);
  bool ascending = false;
  for (auto _ : state) {
    // The direction alternates, so no iteration sorts input already in the order it asks for.
    list.SortByColumn(1, ascending);
    ascending = !ascending;
    benchmark::DoNotOptimize(list.Strings(0));
  }
}
BENCHMARK(BM_SortByColumnMillion)->Unit(benchmark::kMillisecond);

void BM_QuickSortLocMillion(benchmark::State& state) {
  std::mt19937 rng(9);
  THugeDoubleArray source(1000000);
  for (int i = 1; i <= source.NumElem; ++i) source.SetDat(i, rng() / 7.0);
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh copy per iteration, so every sort starts from the unsorted values; loc receives
    // their positions.
    THugeDoubleArray v(source.NumElem);
    v.Assign(source);
    THugeLongIntArray loc(v.NumElem);
    state.ResumeTiming();
    v.QuickSortLoc(loc);
    benchmark::DoNotOptimize(loc.GetDat(1));
  }
}
BENCHMARK(BM_QuickSortLocMillion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
