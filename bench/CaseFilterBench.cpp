// A three-criterion case filter over 1,000,000 cases (VX_BENCH_CASES changes the number): the
// rows are built into one expression, compiled once, then counted by the table. Target: under
// a second per pass.
#include <benchmark/benchmark.h>

#include <QDir>
#include <cstdlib>

#include "BenchSupport.h"
#include "data/CaseFilter.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// VX_BENCH_CASES overrides the default of 1,000,000 cases.
int caseCount() { return bench::caseCount(1000000); }

QString tablePath() { return bench::folder("vx-bench-casefilter") + "/CASES.DBF"; }

// Fills AGE with i % 90, SEX alternately with 1 and 2, and NAME by cycling through five names. For
// example, i = 7 gives AGE 7, SEX 2 and NAME "O'Brien".
void createTable(int n) {
  DbfTable::create(tablePath(), {{"AGE", DbfKind::Integer, 4, 0, true},
                                 {"SEX", DbfKind::Integer, 4, 0, true},
                                 {"NAME", DbfKind::Char, 20, 0, true}});
  XbaseTable t;
  t.tableName = tablePath();
  t.exclusive = true;
  t.open();
  static const char* names[] = {"Smith", "Jones", "O'Brien", "Brown", "Miller"};
  for (int i = 0; i < n; ++i) {
    t.append();
    t.setInteger(0, i % 90);
    t.setInteger(1, 1 + i % 2);
    t.setString(2, QString::fromLatin1(names[i % 5]));
    t.post();
  }
  t.close();
}

FilterRow row(const char* v, int type, const char* op, const char* c, const char* joiner) {
  FilterRow r;
  r.variable = v;
  r.fieldType = type;
  r.op = op;
  r.criteria = c;
  r.joiner = joiner;
  return r;
}

void BM_ThreeCriteriaFilter(benchmark::State& state) {
  const int n = caseCount();
  createTable(n);
  const QString expression = BuildFilterExpression(
      {row("AGE", 3, "is greater than", "30", ""), row("SEX", 3, "equals", "1", "AND"),
       row("NAME", 1, "contains", "O'B", "OR")},
      3, FilterBackend::Table);
  XbaseTable t;
  t.tableName = tablePath();
  t.exclusive = true;
  t.open();
  // The expression is compiled once, here, outside the timed loop.
  t.setFilter(expression);
  t.setFiltered(true);
  // passed is declared outside the loop so that the counters below can report the last pass.
  int passed = 0;
  for (auto _ : state) {
    t.setFiltered(false);
    t.setFiltered(true);  // drops the cached count
    passed = t.recordCount();
    benchmark::DoNotOptimize(passed);
  }
  // Both counters are set after the loop, from the last pass.
  state.counters["cases"] = n;
  state.counters["passed"] = passed;
}
BENCHMARK(BM_ThreeCriteriaFilter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
