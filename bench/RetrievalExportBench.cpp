// A retrieval grid of 1,000,000 rows (two text columns, three coded columns) saved as the
// members of a new project. Target: under 20 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "BenchSupport.h"
#include "data/RetrievalExport.h"
#include "services/Folders.h"

namespace {

vx::RetrievalGrid makeGrid(int rows) {
  vx::RetrievalGrid grid;
  grid.headings = {"Text", "Sentence", "Region", "Answer", "Year"};
  // "nord" differs from "Nord" only in case; i % 5 cycles through all five values row by row.
  const QString regions[] = {"Nord", "Sud", "Est", "Ouest", "nord"};
  grid.rows.reserve(size_t(rows));
  // Every third row answers "yes" and the others "No"; years cycle from 1990 to 2019.
  for (int i = 0; i < rows; ++i)
    grid.rows.push_back({QStringLiteral("Document text number %1 with some words").arg(i),
                         QStringLiteral("Sentence %1").arg(i % 977), regions[i % 5],
                         i % 3 == 0 ? QStringLiteral("yes") : QStringLiteral("No"),
                         QString::number(1990 + i % 30)});
  return grid;
}

void BM_ExportRetrieval(benchmark::State& state) {
  // The export uses the global work folder, so it is set, with a trailing slash, before anything
  // is written.
  vx::programFolders().WorkFolder = vx::bench::folder("vx_retrieval_export") + "/";
  const vx::RetrievalGrid grid = makeGrid(vx::bench::caseCount(int(state.range(0))));
  for (auto _ : state) {
    const vx::RetrievalExportResult result = vx::ExportRetrievalToHaldemir(grid, 0, 1);
    benchmark::DoNotOptimize(result.rows);
  }
  // The counters are set once after the single iteration.
  state.counters["rows"] = double(grid.rows.size());
  state.counters["peak MB"] = vx::bench::maxRssMB();
}
BENCHMARK(BM_ExportRetrieval)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The Qt application object lives for the whole run, around every benchmark.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
