// The GEXF of 7,000 nodes and 2,000,000 edges. Target: written under 10 s.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "cooccurrence/NetworkExport.h"

namespace vx {
namespace {

// Argument 0 is the node count and argument 1 the wanted edge count. The pairs are walked in order
// and every `every`-th one gets a value. For 7000 nodes there are 24,496,500 pairs, so `every` is
// 12 and about 2,041,375 edges are set.
void BM_Gexf(benchmark::State& state) {
  const int n = int(state.range(0));
  const long wanted = long(state.range(1));
  NetworkData data;
  data.n = n;
  // The array has n*n+1 slots addressed through PairIndex with 1-based i < j.
  data.pairs.assign(std::size_t(n) * std::size_t(n) + 1, TCrossArrayItem{});
  const long pairs = long(n) * (n - 1) / 2;
  const long every = std::max(1L, pairs / wanted);
  long k = 0;
  for (int i = 1; i <= n; ++i) {
    data.NetworkItems << QStringLiteral("item %1").arg(i);
    for (int j = i + 1; j <= n; ++j, ++k)
      if (k % every == 0)
        data.pairs[PairIndex(i, j, n)] = {int(k % 50), float((k % 997) / 997.0 + 0.001)};
  }
  data.edgeCounts.assign(std::size_t(n), 1);
  data.EdgeMinimum = 0;
  NetworkWriteInput in;
  // Frequency ends up off and similarity on, because of the next line.
  in.frequency = in.similarity = false;
  in.similarity = true;
  for (int s = 1; s <= n; ++s) {
    in.itemInfo.insert(data.NetworkItems[s - 1], {double(s), double(s % 40 + 1), 0.5});
    // Clusters run from 1 to 12, and the colour function gives each of them a distinct hue: 12
    // gives 360 mod 360 = 0.
    in.itemCluster.push_back(s % 12 + 1);
  }
  in.clusterColor = [](int c) { return QColor::fromHsv(c * 30 % 360, 200, 200); };
  const QString file = QDir::tempPath() + "/bench_network.gexf";
  for (auto _ : state) WriteGexf(data, in, file);
  QFile::remove(file);
}
BENCHMARK(BM_Gexf)->Args({7000, 2000000})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
