// Stata data files at a million cases of 20 variables, one of them a strL (VX_BENCH_CASES
// changes the number). Targets: written as release 118 at 200 MB/s or more; one numeric
// variable read over all cases under 0.3 s; a three-criterion filter under 1 s; memory flat
// (peak resident size reported).
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include "BenchSupport.h"
#include "data/CaseFilter.h"
#include "data/StataObj2.h"

using namespace vx;

namespace {

// The default is one million cases.
int caseCount() { return bench::caseCount(1000000); }
QString filePath() { return bench::folder("vx-bench-stata") + "/cases.dta"; }

void writeFile(int n) {
  TStataObj w;
  w.CreateStataFile(filePath(), 14);
  // The variables are added in index order: 0 doc, 1 name, 2 age, 3 sex, 4–11 l0..l7, 12–18 g0..g6
  // and 19 d. That makes 20 in all, and the SaveAs indices below depend on this order.
  w.AddVariable("doc", "", vtStringL);
  w.AddVariable("name", "", vtString, 20);
  w.AddVariable("age", "", vtbyte, 0);
  w.AddVariable("sex", "", vtbyte, 0);
  for (int i = 0; i < 8; ++i) w.AddVariable(QStringLiteral("l%1").arg(i), "", vtLongInt, 0);
  for (int i = 0; i < 7; ++i) w.AddVariable(QStringLiteral("g%1").arg(i), "", vtDouble, 2);
  w.AddVariable("d", "", vtDate, 0);
  // The header is stored after every variable is declared and before the first case is appended.
  w.StoreHeader(0);
  static const char* names[] = {"Smith", "Jones", "O'Brien", "Brown", "Miller"};
  const QString text = QStringLiteral("A short document of the benchmark, case ");
  for (int c = 0; c < n; ++c) {
    // Each case follows the same pattern: Append, set all 20 values, then Post.
    w.Append();
    w.SaveAsString(0, text + QString::number(c));
    w.SaveAsString(1, QString::fromLatin1(names[c % 5]));
    // Ages run from 0 to 89; sex is 1 or 2.
    w.SaveAsInteger(2, c % 90);
    w.SaveAsInteger(3, 1 + c % 2);
    for (int i = 0; i < 8; ++i) w.SaveAsInteger(4 + i, c + i);
    for (int i = 0; i < 7; ++i) w.SaveAsDouble(12 + i, c * 0.5 + i);
    w.SaveAsDate(19, 40000 + c % 3000);
    w.Post(true);
  }
  w.FinalizeStataFile(true);
}

void BM_Write118(benchmark::State& state) {
  const int n = caseCount();
  for (auto _ : state) writeFile(n);
  // The size is measured after the loop, from the file written last.
  const double mb = double(QFileInfo(filePath()).size()) / 1e6;
  state.counters["MB"] = mb;
  // kIsRate divides the total megabytes by the elapsed time, which gives MB/s.
  state.counters["MB/s"] =
      benchmark::Counter(mb * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_Write118)->Unit(benchmark::kMillisecond)->Iterations(1);

// This reads the file that BM_Write118 wrote, so that benchmark has to run first.
void BM_ReadOneNumber(benchmark::State& state) {
  TStataObj s;
  s.OpenStataFile(filePath());
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    // Variable 4 is l0, whose value is the case index c.
    for (s.First(); !s.StataEof; s.Next()) sum += s.ReadVarAsFloat(4);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["cases"] = double(s.NbRecords);
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_ReadOneNumber)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ThreeCriteriaFilter(benchmark::State& state) {
  TStataObj s;
  s.OpenStataFile(filePath());
  FilterRow age, sex, name;
  // The comma operator chains several assignments into one statement.
  age.variable = "age", age.fieldType = 3, age.op = "is greater than", age.criteria = "30";
  sex.variable = "sex", sex.fieldType = 3, sex.op = "equals", sex.criteria = "1",
  sex.joiner = "AND";
  name.variable = "name", name.fieldType = 24, name.op = "contains", name.criteria = "O'B",
  name.joiner = "OR";
  s.Filter = BuildFilterExpression({age, sex, name}, 3, FilterBackend::Stata);
  // The filter is applied again on each iteration; the count of passing cases is read after the
  // last one.
  for (auto _ : state) s.ApplyFilter();
  state.counters["passed"] = double(s.NbRecordFiltered);
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_ThreeCriteriaFilter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
