// Topic extraction: the engine's NMF on generated similarity matrices, the factor
// analysis with varimax, and the estimated frequencies of 100 topics.
// Targets: NMF of 1,000 items, 20 topics, 2,000 iterations under 5 s, of 5,000 items
// under 2 minutes on 4 cores; factor analysis of 2,000 items under 15 s on one core;
// the estimated frequencies of 100 topics over 1,000,000 cases under 20 s.
#include <benchmark/benchmark.h>

#include <random>

#include "Nmf.h"
#include "topics/DewFactor.h"
#include "topics/TopicModeling.h"

namespace vx {
namespace {

// A block-structured similarity: items of one of k groups resemble each other.
std::vector<double> similarity(int n, int k) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(0.0, 0.1);
  std::vector<double> s(size_t(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      const double v = i == j ? 1.0 : (i % k == j % k ? 0.5 : 0.0) + noise(rng);
      s[size_t(i) * n + j] = s[size_t(j) * n + i] = v;
    }
  return s;
}

void BM_Nmf(benchmark::State& state) {
  const int n = int(state.range(0)), k = 20;
  const std::vector<double> x = similarity(n, k);
  for (auto _ : state) {
    twc::NmfProblem p{x.data(), size_t(n), size_t(n), size_t(k)};
    std::vector<double> w, h;
    twc::nmfRandomStart(p, 1, w, h);
    twc::nmfMultiplicative(p, 2000, w, h, 4);
    benchmark::DoNotOptimize(h.data());
  }
}
BENCHMARK(BM_Nmf)->Arg(1000)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FactorAnalysis(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    TDewFactorAnalysis fa(n);
    fa.Similarity = similarity(n, 20);
    fa.ComputeFactor(20, true, true);
    benchmark::DoNotOptimize(fa.Results.RotatedMatrix.data());
  }
}
BENCHMARK(BM_FactorAnalysis)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_EstimatedFrequencies(benchmark::State& state) {
  const int topics = 100, items = 2000;
  QStringList names;
  for (int i = 0; i < items; ++i) names << QStringLiteral("W%1").arg(i);
  TopicGrid& g = topicRunState().Grid;
  g.setRowCount(topics);
  for (int t = 0; t < topics; ++t) {
    QStringList words;
    for (int j = 0; j < 10; ++j) words << names[(t * 10 + j) % items];
    g.setCell(t, QStringLiteral("NO"), QString::number(t + 1));
    g.setCell(t, QStringLiteral("KEYWORDS"), words.join(QStringLiteral("; ")));
  }
  QList<quint32> records;
  for (quint32 r = 1; r <= 1000000; ++r) records << r;
  std::vector<double> row(items, 1.0);
  for (auto _ : state)
    UpdateAllFrequencies(names, records, [&](quint32) { return row; });
}
BENCHMARK(BM_EstimatedFrequencies)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
