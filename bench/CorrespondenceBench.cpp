// Correspondence analysis of generated groups x keywords tables, three axes.
// Targets: 50 groups x 10,000 keywords under 1 s; 10,000 x 9,999 (the crosstab's
// largest table) under 30 s.
#include <benchmark/benchmark.h>

#include <random>

#include "cooccurrence/Correspondence.h"

namespace vx {
namespace {

// Counts drawn around a few group profiles, every row and column non-empty.
Eigen::MatrixXd generated(int rows, int cols) {
  std::mt19937 rng(11);
  std::poisson_distribution<int> low(1), high(6);
  Eigen::MatrixXd m(rows, cols);
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i) m(i, j) = (i % 7 == j % 7) ? high(rng) : low(rng);
  m.col(0).setOnes();
  m.row(0).array() += 1;
  return m;
}

void BM_Correspondence(benchmark::State& state) {
  const Eigen::MatrixXd input = generated(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    Eigen::MatrixXd m = input;
    int axes = 3;
    std::unique_ptr<TCAResults> r;
    RunCorrespondenceAnalysis(m, axes, r);
    benchmark::DoNotOptimize(r->EigenResults.data());
  }
}
BENCHMARK(BM_Correspondence)->Args({50, 10000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Correspondence)->Args({10000, 9999})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
