// Speed of the speller: loading "American.pdct" (target under 0.3 s),
// suggestions for 1,000 misspellings (under 2 s) and the automatic corrections
// of a 100,000-word frequency table with depth 5,000 (under 20 s), one core.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QFileInfo>
#include <random>

#include "dictionaries/TwSpellcheck.h"

using namespace vx;

namespace {

// The path is resolved during static initialisation, before main runs.
const QString kDictionary = vx::bench::besideExecutable(VX_AMERICAN_DICTIONARY);

TTwSpeller& american() {
  // The immediately invoked lambda runs only on the first call. Every benchmark then shares this
  // one speller by reference.
  static TTwSpeller speller = [] {
    TTwSpeller s;
    s.AddDictionary(kDictionary);
    return s;
  }();
  return speller;
}

// Dictionary words with one typing error each: a letter dropped, doubled or swapped.
QStringList misspellings(int count, unsigned seed) {
  const QStringList words = american().FindMatch(QStringLiteral("????*"));
  std::mt19937 rng(seed);
  QStringList out;
  // The loop stops at once if the pattern matched nothing; otherwise it keeps going until count
  // words are made.
  while (out.size() < count && !words.isEmpty()) {
    QString w = words[int(rng() % words.size())];
    // at lies between 0 and size − 2, so at + 1 is always a valid index for the swap. For example,
    // "word" (size 4) gives at in 0..2.
    const int at = int(rng() % (w.size() - 1));
    switch (rng() % 3) {
      case 0:
        w.remove(at, 1);
        break;
      case 1:
        // This doubles the letter at position at.
        w.insert(at, w[at]);
        break;
      default:
        std::swap(w[at], w[at + 1]);
        break;
    }
    out << w;
  }
  return out;
}

void BM_LoadAmerican(benchmark::State& state) {
  if (!QFileInfo::exists(kDictionary)) {
    state.SkipWithError("American.pdct is not built");
    return;
  }
  for (auto _ : state) {
    TTwSpeller s;
    s.AddDictionary(kDictionary);
    benchmark::DoNotOptimize(s.WordCount());
  }
}
BENCHMARK(BM_LoadAmerican)->Unit(benchmark::kMillisecond);

void BM_Suggestions1000(benchmark::State& state) {
  // A speller with no words stands for a dictionary that failed to load.
  if (american().WordCount() == 0) {
    state.SkipWithError("American.pdct is not built");
    return;
  }
  const QStringList words = misspellings(1000, 3);
  for (auto _ : state)
    for (const QString& w : words) benchmark::DoNotOptimize(american().Suggestions(w));
}
BENCHMARK(BM_Suggestions1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Autocorrect100k(benchmark::State& state) {
  if (american().WordCount() == 0) {
    state.SkipWithError("American.pdct is not built");
    return;
  }
  // 95,000 dictionary words and 5,000 misspellings, Zipf-like frequencies.
  QStringList known = american().FindMatch(QStringLiteral("*"));
  // mid keeps the first 95,000 words, or all of them if there are fewer.
  known = known.mid(0, 95000);
  known << misspellings(5000, 5);
  std::vector<std::pair<QString, int>> table;
  for (int i = 0; i < known.size(); ++i)
    table.emplace_back(known[i], 1 + 1000000 / (1 + (i * 7919) % known.size()));
  for (auto _ : state) {
    TTwSpeller& s = american();
    // The shared static speller keeps its frequency list between runs, so the list is cleared
    // before each fill.
    s.ClearWordFreqList();
    s.AddWordFreqList(table);
    benchmark::DoNotOptimize(s.AutocorrectWordFreqList({}, 5000, false, true));
  }
}
BENCHMARK(BM_Autocorrect100k)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
