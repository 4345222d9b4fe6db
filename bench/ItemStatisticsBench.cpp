// Item statistics as a new data file: 1,000,000 cases by 20 items written as SAV and as DTA
// (Stata 14 to 19). Target: each under 15 s.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "reports/ItemStatistics.h"

using namespace vx;

namespace {

class SyntheticEngine : public EngineQueries {
 public:
  std::vector<double> CategoryFrequency(const QStringList& items, int record) override {
    std::vector<double> f(std::size_t(items.size()));
    for (std::size_t k = 0; k < f.size(); ++k) f[k] = double((record * 7 + int(k) * 13) % 5);
    return f;
  }
};

const AnalysisRun& millionCases() {
  static const AnalysisRun run = [] {
    AnalysisRun r;
    for (int k = 0; k < 20; ++k) r.items.push_back({QStringLiteral("ITEM%1").arg(k), 1000});
    r.cases.reserve(1000000);
    for (int c = 1; c <= 1000000; ++c) r.cases.push_back({c, c, double(100 + c % 300)});
    r.caseCount = int(r.cases.size());
    return r;
  }();
  return run;
}

void writeItems(benchmark::State& state, const char* name, int entry) {
  millionCases();
  SyntheticEngine engine;
  ItemStatisticsOptions o;
  o.prefix = "KW";
  o.saveTotal = true;
  const QString file = bench::folder("vx-bench-items") + u'/' + QString::fromLatin1(name);
  for (auto _ : state)
    WriteItemStatisticsFile(ItemStatisticsPerCase(millionCases(), o, engine), file, entry);
  state.counters["peakMB"] = bench::maxRssMB();
}

void BM_ItemsSav(benchmark::State& state) { writeItems(state, "items.sav", 10); }
BENCHMARK(BM_ItemsSav)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ItemsDta(benchmark::State& state) { writeItems(state, "items.dta", 13); }
BENCHMARK(BM_ItemsDta)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
