// The exploration wizard's sample of a project of VX_BENCH_CASES cases (default 1,000,000;
// folder VX_BENCH_DIR), each with a document of a few lines. Target: under 1 s, since only
// the sampled cases are read, by record number.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "BenchSupport.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "shell/VariableChoice.h"

using namespace vx;

namespace {

// The case table is rewritten at this path each time createTable runs.
QString tablePath() { return bench::folder("vx-bench-variablechoice") + "/CASES.DBF"; }

// Writes n cases through one exclusive table opened once. YEAR cycles through 1800 to 1829 (i %
// 30, so case 45 gets 1815). Every case stores the same three-line document in DOC.
void createTable(int n) {
  DbfTable::create(tablePath(), {{"R3C_N0", DbfKind::Char, 12, 0, false},
                                 {"YEAR", DbfKind::Integer, 4, 0, true},
                                 {"DOC", DbfKind::BinaryMemo, 0, 0, false}});
  XbaseTable t;
  t.tableName = tablePath();
  t.exclusive = true;
  t.open();
  const QByteArray doc =
      "It is a truth universally acknowledged, that a single man in possession\r\n"
      "of a good fortune, must be in want of a wife.\r\nHowever little known the "
      "feelings or views of such a man may be on his first entering a neighbourhood.";
  for (int i = 0; i < n; ++i) {
    t.append();
    t.setString(0, QString::number(i));
    t.setInteger(1, 1800 + i % 30);
    t.setBytes(2, doc);
    t.post();
  }
  t.close();
}

// Building the table, making it the project's data file, opening it and reloading the variable
// list all happen before the loop. Only GetSampleText and EstimateFromSample are timed.
void BM_SampleTheProject(benchmark::State& state) {
  const int n = bench::caseCount(1000000);
  createTable(n);
  projectState().DataFileName = tablePath();
  DM().OpenDataFile(tablePath());
  ReloadVariableListFromDM();
  // Seed 1 keeps the drawn sample the same from run to run.
  std::mt19937 random(1);
  for (auto _ : state) {
    const SampleText sample = GetSampleText({QStringLiteral("DOC")}, random);
    // Reports how many snippets the last sample held.
    state.counters["snippets"] = double(sample.snippets.size());
    benchmark::DoNotOptimize(EstimateFromSample(sample));
  }
  DM().Table1.close();
}
BENCHMARK(BM_SampleTheProject)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The application object exists for the whole run, before any benchmark calls into Qt-based
  // code.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
