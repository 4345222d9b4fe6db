// Co-occurrence: the engine's matrix jobs over 1,000,000 generated documents
// (VX_BENCH_CASES) for the 2,000 most frequent words, the pure pass (coefficients
// and files) and the clustering on generated count matrices, and the dendrogram
// layout of 2,000 items.
// Targets: occurrence matrix by document under 20 s and by sentence under 15 s on
// 8 cores, the squared cosines (frequency matrix option 1) under 30 s, each with a
// memory growth under 300 MB (the caller's matrix included); clustering 2,000 items
// under 1 s and 7,000 under 10 s on one thread; the rest of a 2,000-item run under
// 5 s; the dendrogram drawn under 1 s; the charts' counts by value of 50 items over
// 1,000,000 cases and 200 values under 1 s.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <chrono>
#include <random>
#include <thread>

#include "BenchSupport.h"
#include "EngineBenchCorpus.h"
#include "cooccurrence/ClusterCharts.h"
#include "cooccurrence/Clustering.h"
#include "cooccurrence/CooccurrenceMatrix.h"
#include "cooccurrence/DendrogramLayout.h"

namespace vx {
namespace {

// Counts of n items over 100,000 units with a few strong pairs.
WordCountInput generated(int n) {
  WordCountInput in;
  in.options.occurrence = kSameParagraph;
  in.options.coefficientCode = 1;
  in.units = 100000;
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> diag(50, 5000);
  in.counts.resize(n, n);
  for (int i = 0; i < n; ++i) {
    in.items << QStringLiteral("ITEM%1").arg(i, 5, 10, QChar('0'));
    in.frequencies.push_back(0);
    in.counts(i, i) = diag(rng);
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const quint32 m = std::min(in.counts(i, i), in.counts(j, j));
      in.counts(i, j) = std::uniform_int_distribution<quint32>(0, m / 4)(rng);
    }
  return in;
}

PairMatrix similarities(int n) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(0, 1);
  PairMatrix m(n);
  for (int i = 1; i <= n; ++i) {
    m(i, i) = 1;
    for (int j = i + 1; j <= n; ++j) m(i, j) = m(j, i) = u(rng);
  }
  return m;
}

// range(0): 0 occurrences by document, 1 occurrences by sentence, 2 squared
// cosines by document (frequency matrix option 1).
void BM_EngineMatrix(benchmark::State& state) {
  const bench::EngineBenchCorpus& c = bench::engineBenchCorpus();
  twc::Instance& e = *c.engine;
  const std::u16string items = c.itemLines(2000);
  const uint32_t n = uint32_t(std::min<size_t>(2000, c.words.size()));
  const int kind = int(state.range(0));
  double growth = 0, cpu = 0;
  for (auto _ : state) {
    const double cpuBefore = bench::cpuSeconds();
    const double before = bench::residentMB();
    double peak = before;
    bench::EngineRowMatrix<uint32_t> counts(kind == 2 ? 0 : n);
    bench::EngineRowMatrix<double> cosines(kind == 2 ? n : 0);
    if (kind == 2) {
      e.createFrequencyMatrix(items, cosines.untyped(), u"D", 0, 1);
      while (!e.frequencyMatrixFinished()) {
        peak = std::max(peak, bench::residentMB());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    } else {
      e.createOccurrenceMatrix(items, counts.data(), kind == 0 ? u"D" : u"S", 0, u"");
      while (!e.occurrenceMatrixFinished()) {
        peak = std::max(peak, bench::residentMB());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    e.waitForJobs();
    growth = peak - before;
    cpu = bench::cpuSeconds() - cpuBefore;
  }
  state.counters["cpu s"] = cpu;
  state.counters["documents"] = c.documents;
  state.counters["tokens"] = double(c.tokens);
  state.counters["growth MB"] = growth;
}
BENCHMARK(BM_EngineMatrix)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_Clustering(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const PairMatrix source = similarities(n);
  for (auto _ : state) {
    PairMatrix m = source;
    ClusterTree tree = ClusterAgglomerative(m, true);
    ComputeLeafOrder(tree);
    benchmark::DoNotOptimize(tree.leafOrder.data());
  }
}
BENCHMARK(BM_Clustering)->Arg(2000)->Arg(7000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WordRun(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const WordCountInput in = generated(n);
  const QString folder = bench::folder("vx_cooccurrence_bench");
  for (auto _ : state) {
    CooccurrenceRun run = ComputeWordRun(in, folder, {});
    CommitRun(run);
  }
  state.counters["peak MB"] = bench::maxRssMB();
}
BENCHMARK(BM_WordRun)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

class FixedMetrics : public DendrogramMetrics {
 public:
  int textHeight(int) const override { return 13; }
  int textWidth(const QString& text, int, bool) const override { return 7 * text.size(); }
};

void BM_DendrogramLayout(benchmark::State& state) {
  const int n = 2000;
  PairMatrix m = similarities(n);
  ClusterTree tree = ClusterAgglomerative(m, true);
  ComputeLeafOrder(tree);
  QStringList names;
  for (int i = 1; i <= n; ++i) names << QStringLiteral("ITEM%1").arg(i);
  DendrogramInput in;
  in.displayList = ClusterFileLines(tree, names);
  in.mergeLines = MergeListLines(tree, names, 1);
  in.itemNames = names;
  in.itemClusters =
      ClusterMembership(n, 667, in.displayList.mid(n + 1), in.displayList.mid(1, n), names);
  in.clusterCount = 667;
  in.cutMode = true;
  in.controlWidth = 1200;
  FixedMetrics metrics;
  for (auto _ : state) {
    DendrogramDrawing d = LayoutDendrogram(in, metrics);
    benchmark::DoNotOptimize(RenderDendrogram(d).bits());
  }
}
BENCHMARK(BM_DendrogramLayout)->Unit(benchmark::kMillisecond)->Iterations(1);

// The charts' counts by value: 50 items found in 1,000,000 cases (a fifth of them per
// item), the cases spread over 200 values. Target: under 1 s.
void BM_ItemFrequenciesByValue(benchmark::State& state) {
  constexpr int kCases = 1000000, kValues = 200, kItems = 50;
  std::mt19937 random(11);
  std::vector<ValueCases> values(kValues);
  for (int v = 0; v < kValues; ++v) values[v].value = QString::number(v);
  for (int r = 1; r <= kCases; ++r) {
    ValueCases& v = values[std::size_t(r % kValues)];
    v.records.push_back(r);
    v.words += 120;
    v.cases += 1;
  }
  std::uniform_int_distribution<int> record(1, kCases);
  std::vector<std::pair<int, double>> hits;
  hits.reserve(std::size_t(kItems) * kCases / 5);
  for (int i = 0; i < kItems; ++i)
    for (int k = 0; k < kCases / 5; ++k) hits.emplace_back(record(random), 1 + k % 3);
  for (auto _ : state) benchmark::DoNotOptimize(CountItemFrequenciesByValue(hits, values));
  state.counters["hits"] = double(hits.size());
}
BENCHMARK(BM_ItemFrequenciesByValue)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
