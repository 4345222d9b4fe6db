// "Remove temporarily": 10,000 selected rows out of a 100,000-row result
// (target under 1 s on one core: taskset -c 0 bench_wordgrid_actions).
#include <benchmark/benchmark.h>

#include <QStringList>

#include "services/F_StrLst.h"
#include "shell/WordGridActions.h"

using namespace vx;

namespace {

void BM_RemoveTemporarily(benchmark::State& state) {
  const int rows = int(state.range(0));
  const int chosen = int(state.range(1));
  QStringList selected;
  for (int i = 0; i < chosen; ++i) selected << QStringLiteral("WORD%1").arg(i * (rows / chosen));
  for (auto _ : state) {
    state.PauseTiming();
    FastStringList included;
    for (int i = 0; i < rows; ++i) included.Add(QStringLiteral("WORD%1").arg(i));
    QStringList removed;
    state.ResumeTiming();
    benchmark::DoNotOptimize(RemoveWordsTemporarily(selected, included, removed));
  }
}
BENCHMARK(BM_RemoveTemporarily)->Args({100000, 10000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
