// The table saver on a table of 100,000 rows by 10 columns (1,000,000 cells): words, counts and
// percents. Targets: XLSX under 5 s and 200 MB resident, TAB under 1 s, SAV under 3 s (peak
// resident size reported).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "reports/ExportModule.h"
#include "reports/TableWriters.h"

using namespace vx;

namespace {

// Built once on the first call as a function-local static and then shared by all three writers.
// Row 0 is the heading. In row r, column 0 is a word plus r (r = 7 gives "air7"), column 1 is r %
// 977, column 2 is a one-decimal percent (r = 1234 gives "23.4%"), and columns 3 to 9 are r*0.25 +
// c with two decimals.
const GridTable& table() {
  static const GridTable t = [] {
    GridTable g;
    QStringList heading;
    for (int c = 0; c < 10; ++c) heading << QStringLiteral("Column %1").arg(c);
    g.cells.push_back(heading);
    static const char* words[] = {"love", "hope", "air", "water", "fire"};
    for (int r = 1; r <= 100000; ++r) {
      QStringList row;
      row << QString::fromLatin1(words[r % 5]) + QString::number(r) << QString::number(r % 977)
          << QStringLiteral("%1%").arg((r % 1000) / 10.0, 0, 'f', 1);
      for (int c = 3; c < 10; ++c) row << QString::number(r * 0.25 + c, 'f', 2);
      g.cells.push_back(row);
    }
    g.columnWidths.assign(10, 80);
    return g;
  }();
  return t;
}

QString target(const char* name) { return bench::folder("vx-bench-reports") + u'/' + name; }

void BM_Xlsx(benchmark::State& state) {
  // The table is built before the loop, so its construction is not timed.
  table();
  for (auto _ : state) TExportModule::ExportGridToSpreadsheet(table(), target("t.xlsx"));
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_Xlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Tab(benchmark::State& state) {
  table();
  for (auto _ : state) WriteGridDelimited(table(), target("t.tab"), u'\t');
}
BENCHMARK(BM_Tab)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Sav(benchmark::State& state) {
  table();
  for (auto _ : state) WriteGridAsSav(table(), target("t.sav"));
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_Sav)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
