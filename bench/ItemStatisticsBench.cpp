// Item statistics as a new data file: 1,000,000 cases by 20 items written as SAV and as DTA
// (Stata 14 to 19), target each under 15 s; the same 20 items and the total appended to a
// project of 1,000,000 cases (VX_BENCH_CASES), target under 30 s.
#include <benchmark/benchmark.h>

#include <QFile>

#include "BenchProject.h"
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

AnalysisRun runOf(int cases) {
  AnalysisRun r;
  for (int k = 0; k < 20; ++k) r.items.push_back({QStringLiteral("ITEM%1").arg(k), 1000});
  r.cases.reserve(std::size_t(cases));
  for (int c = 1; c <= cases; ++c) r.cases.push_back({c, c, double(100 + c % 300)});
  r.caseCount = int(r.cases.size());
  return r;
}

const AnalysisRun& millionCases() {
  static const AnalysisRun run = runOf(1000000);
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

// Every case of the project in the run; the variables KW1 to KW20 and TOTWORDS are new.
void BM_ItemsAppended(benchmark::State& state) {
  const int n = bench::caseCount(1000000);
  const AnalysisRun run = runOf(n);
  const QString dir = bench::folder("vx-bench-items");
  const QString pristine = dir + "/PRISTINE.DBF", table = dir + "/APPEND.DBF";
  bench::createCaseTable(pristine, n, 0);
  auto previous = installInteraction(std::make_unique<bench::AnswerYes>());
  SyntheticEngine engine;
  ItemStatisticsOptions o;
  o.prefix = "KW";
  o.saveTotal = true;
  bool appended = false;
  for (auto _ : state) {
    state.PauseTiming();
    DM().Table1.close();
    QFile::remove(table);
    QFile::copy(pristine, table);
    bench::openCaseTable(table);
    state.ResumeTiming();
    appended = AppendItemStatistics(ItemStatisticsPerCase(run, o, engine));
  }
  state.counters["appended"] = appended;
  state.counters["fields"] = DM().Table1.fieldCount();
  state.counters["peakMB"] = bench::maxRssMB();
  DM().Table1.close();
  installInteraction(std::move(previous));
}
BENCHMARK(BM_ItemsAppended)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
