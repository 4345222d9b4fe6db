// Speed of the unknown-words search: 200,000 leftover words of which 20,000
// are misspellings, suggestions and 2,000 dictionary targets included (target
// under 60 s on one core).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QFileInfo>
#include <random>

#include "dictionaries/TwSpellcheck.h"
#include "dictionaries/UnknownWords.h"

using namespace vx;

namespace {

const QString kDictionary = vx::bench::besideExecutable(VX_AMERICAN_DICTIONARY);

// Dictionary words with one typing error each: a letter dropped, doubled or swapped.
QStringList misspellings(const QStringList& words, int count, unsigned seed) {
  std::mt19937 rng(seed);
  QStringList out;
  while (out.size() < count && !words.isEmpty()) {
    QString w = words[int(rng() % words.size())];
    if (w.size() < 5) continue;
    const int at = int(rng() % (w.size() - 1));
    switch (rng() % 3) {
      case 0:
        w.remove(at, 1);
        break;
      case 1:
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

void BM_Identify200k(benchmark::State& state) {
  if (!QFileInfo::exists(kDictionary)) {
    state.SkipWithError("American.pdct is not built");
    return;
  }
  TTwSpeller speller;
  speller.AddDictionary(kDictionary);
  speller.SetPhoneticSuggestions(true);
  const QStringList known = speller.FindMatch(QStringLiteral("*")).mid(0, 180000);
  std::vector<LeftoverWord> leftover;
  for (const QString& w : known) leftover.push_back({w, 3});
  for (const QString& w : misspellings(known, 20000, 7)) leftover.push_back({w, 2});
  IdentifyOptions options;
  options.dictionaryTargets = true;
  options.modelExpressions = known.mid(0, 2000);
  for (auto _ : state) benchmark::DoNotOptimize(IdentifyMisspellings(speller, leftover, options));
}
BENCHMARK(BM_Identify200k)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
