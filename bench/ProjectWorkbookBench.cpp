// The project's data as a workbook: 100,000 cases (VX_BENCH_CASES / 10) of 20 variables, numbers
// and texts, written as XLSX. Target: under 10 s.
#include <benchmark/benchmark.h>

#include "BenchProject.h"
#include "BenchSupport.h"
#include "reports/ProjectWorkbook.h"

using namespace vx;

namespace {

void BM_ProjectWorkbook(benchmark::State& state) {
  const int n = bench::caseCount(1000000) / 10;
  const QString dir = bench::folder("vx-bench-reports");
  bench::createCaseTable(dir + "/BOOK.DBF", n, 0);
  bench::openCaseTable(dir + "/BOOK.DBF");
  for (auto _ : state) WriteProjectWorkbook(dir + "/project.xlsx");
  state.counters["cases"] = DM().GetRecordCount();
  state.counters["peakMB"] = bench::maxRssMB();
  DM().Table1.close();
}
BENCHMARK(BM_ProjectWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
