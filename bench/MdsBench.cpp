// Multidimensional scaling of generated dissimilarity matrices.
// Targets: the classical start of 7,000 items under 3 s; 2,000 items, 2 dimensions,
// 500 iterations under 3 s on 8 cores; 7,000 items, 100 iterations under 20 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "cooccurrence/Mds.h"

namespace vx {
namespace {

// Distances between points of a few noisy clusters in 5 dimensions, plus noise.
SquareMatrix generated(int n) {
  std::mt19937 rng(5);
  std::normal_distribution<double> noise(0, 0.3);
  std::vector<double> p(std::size_t(n) * 5);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 5; ++k) p[std::size_t(i) * 5 + k] = (i % 12 == k * 2) * 3 + noise(rng);
  SquareMatrix m;
  m.resize(n);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      double s = 0;
      for (int k = 0; k < 5; ++k) {
        const double d = p[std::size_t(i - 1) * 5 + k] - p[std::size_t(j - 1) * 5 + k];
        s += d * d;
      }
      m(i, j) = m(j, i) = std::sqrt(s) + std::abs(noise(rng)) * 0.1;
    }
  return m;
}

void BM_ClassicalStart(benchmark::State& state) {
  SquareMatrix m = generated(int(state.range(0)));
  for (auto _ : state) {
    TMDS mds;
    mds.Execute(m, false, 2, 1e-6, 0);
    benchmark::DoNotOptimize(mds.Coordinates.v.data());
  }
}
BENCHMARK(BM_ClassicalStart)->Arg(7000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Iterations(benchmark::State& state) {
  SquareMatrix m = generated(int(state.range(0)));
  for (auto _ : state) {
    TMDS mds;
    // Tolerance 0: every iteration up to the limit runs.
    mds.Execute(m, false, 2, 0.0, int(state.range(1)));
    benchmark::DoNotOptimize(mds.Coordinates.v.data());
  }
}
BENCHMARK(BM_Iterations)
    ->Args({2000, 500})
    ->Args({7000, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
