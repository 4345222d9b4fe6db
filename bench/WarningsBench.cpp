// Speed of the dictionary warnings check on a large dictionary: 100,000
// entries of which 20,000 phrases and 2,000 patterns (target: under 5 s).
#include <benchmark/benchmark.h>

#include <random>

#include "dictionaries/WarningsCheck.h"

using namespace vx;

namespace {

// Seed 11 fixes the output. Plain words are 3 to 9 letters. Phrases join 2 to 4 words with "_".
// Patterns are a prefix of up to 4 letters ending in "*" three times in four, else "?". Every line
// ends in " (1)".
QStringList makeDictionary(int entries, int phrases, int patterns) {
  std::mt19937 rng(11);
  const QString letters = "abcdefghijklmnopqrstuvwxyz";
  auto word = [&] {
    QString w;
    const int length = 3 + rng() % 7;
    for (int k = 0; k < length; ++k) w += letters[rng() % letters.size()];
    return w;
  };
  QStringList out;
  for (int i = 0; i < entries - phrases - patterns; ++i) out << word() + " (1)";
  for (int i = 0; i < phrases; ++i) {
    QString p = word();
    for (int n = 1 + rng() % 3; n > 0; --n) p += "_" + word();
    out << p + " (1)";
  }
  for (int i = 0; i < patterns; ++i) {
    QString p = word().left(2 + rng() % 3);
    out << p + (rng() % 4 ? "*" : "?") + " (1)";
  }
  return out;
}

// The dictionary is built once; each iteration times collecting the warning lists, with an empty
// second argument, and checking them.
void BM_WarningsCheck(benchmark::State& state) {
  const QStringList tree = makeDictionary(100000, 20000, 2000);
  for (auto _ : state) {
    const QStringList lines = CheckWarnings(CollectWarningLists(tree, {}));
    benchmark::DoNotOptimize(lines.size());
  }
}
BENCHMARK(BM_WarningsCheck)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
