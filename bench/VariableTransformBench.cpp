// Variable transforms at corpus size (VX_BENCH_CASES, default 1,000,000; folder VX_BENCH_DIR).
// Targets, without documents: a recode into a new variable under 5 s; an in-place conversion of
// a string variable into a nominal one under 5 s.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Recode.h"
#include "data/VariableTransform.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

QString transformTable() {
  return bench::folder("vx-bench-transform") + QStringLiteral("/CASES.DBF");
}

void openFreshTable(int n) {
  DM().Table1.close();
  const QString path = transformTable();
  DbfTable::create(path, {{"R3C_N0", DbfKind::Char, 12, 0, false},
                          {"AGE", DbfKind::Integer, 4, 0, true},
                          {"GROUP", DbfKind::Char, 20, 0, false}});
  {
    XbaseTable t;
    t.tableName = path;
    t.exclusive = true;
    t.open();
    for (int i = 0; i < n; ++i) {
      t.append();
      t.setString(0, QString::number(i));
      t.setInteger(1, i % 90);
      t.setString(2, QStringLiteral("Group %1").arg(i % 50));
      t.post();
    }
    t.close();
  }
  projectState().DataFileName = path;
  DM().Table1.exclusive = true;
  DM().OpenDataFile(path);
  ReloadVariableListFromDM();
}

void BM_RecodeIntoNewVariable(benchmark::State& state) {
  const int n = bench::caseCount(1000000);
  for (auto _ : state) {
    state.PauseTiming();
    openFreshTable(n);
    state.ResumeTiming();
    const RecodeSource source = LoadRecodeSource("AGE");
    RecodeRules rules(source.values);
    rules.add({"1", "2", "3"}, "0");
    RunRecode(source, {"AGE", false, "AGE2", &rules});
  }
  DM().Table1.close();
}
BENCHMARK(BM_RecodeIntoNewVariable)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StringToNominalInPlace(benchmark::State& state) {
  const int n = bench::caseCount(1000000);
  for (auto _ : state) {
    state.PauseTiming();
    openFreshTable(n);
    state.ResumeTiming();
    ConvertVariable({"GROUP", kToNominal, true, QString(), false, nullptr});
  }
  DM().Table1.close();
}
BENCHMARK(BM_StringToNominalInPlace)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
