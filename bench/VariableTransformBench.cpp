// Variable transforms at corpus size (VX_BENCH_CASES, default 1,000,000; folder VX_BENCH_DIR).
// Targets, without documents: a recode into a new variable under 5 s; an in-place conversion of
// a string variable into a nominal one under 5 s; 1,000,000 date texts read under 2 s; the
// months of a date variable stored into a new variable under 5 s;
// "MEAN(A..E) * 2 + VMEAN(X)" evaluated for every case under 1 s, the whole compute with
// writing under 5 s.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "data/ComputeExpression.h"
#include "data/ComputeNumber.h"
#include "data/DataModule.h"
#include "data/DateGrouping.h"
#include "data/DateParsing.h"
#include "data/ProjectState.h"
#include "data/Recode.h"
#include "data/VariableTransform.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// Path of the cases table shared by the recode and conversion benchmarks.
QString transformTable() {
  return bench::folder("vx-bench-transform") + QStringLiteral("/CASES.DBF");
}

// Closes the data module's table first because the file at the same path is recreated. AGE is i %
// 90, so case 95 gets 5. GROUP is "Group k" with k = i % 50, giving 50 distinct texts. The new
// table is then opened exclusively as the project's data file and its variables reloaded.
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
  // Exclusive access is set before OpenDataFile so the table opens that way.
  DM().Table1.exclusive = true;
  DM().OpenDataFile(path);
  ReloadVariableListFromDM();
}

// The table is rebuilt with timing paused, so each iteration times only loading AGE, building the
// rules and the recode into AGE2. A fresh table keeps every iteration starting from the same data.
void BM_RecodeIntoNewVariable(benchmark::State& state) {
  const int n = bench::caseCount(1000000);
  for (auto _ : state) {
    state.PauseTiming();
    openFreshTable(n);
    state.ResumeTiming();
    const RecodeSource source = LoadRecodeSource("AGE");
    RecodeRules rules(source.values);
    // Maps the values 1, 2 and 3 to 0; with AGE = i % 90 that touches 3 cases in every 90.
    rules.add({"1", "2", "3"}, "0");
    RunRecode(source, {"AGE", false, "AGE2", &rules});
  }
  DM().Table1.close();
}
BENCHMARK(BM_RecodeIntoNewVariable)->Unit(benchmark::kMillisecond)->Iterations(1);

// GROUP is rebuilt untimed each iteration, so the conversion always starts from a string variable.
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

// No table is read here. The loop cycles n times over 1,000 prepared texts; for example, i = 35
// gives "8 March 1995 10:35". The "found" counter counts texts that parse in day-month-year order.
void BM_ParseDateText(benchmark::State& state) {
  const int n = bench::caseCount(1000000);
  QStringList texts;
  for (int i = 0; i < 1000; ++i)
    texts << QStringLiteral("%1 March %2 10:%3").arg(i % 28 + 1).arg(1990 + i % 30).arg(i % 60);
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < n; ++i)
      if (ParseDateText(texts[i % texts.size()], kDayMonthYear)) ++found;
    state.counters["found"] = found;
  }
}
BENCHMARK(BM_ParseDateText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DateTransformIntoNewVariable(benchmark::State& state) {
  const int n = bench::caseCount(1000000);
  for (auto _ : state) {
    state.PauseTiming();
    // The open table is closed before DATES.DBF is recreated.
    DM().Table1.close();
    const QString path = bench::folder("vx-bench-transform") + QStringLiteral("/DATES.DBF");
    DbfTable::create(
        path, {{"R3C_N0", DbfKind::Char, 12, 0, false}, {"WHEN", DbfKind::Date, 8, 0, true}});
    {
      XbaseTable t;
      t.tableName = path;
      t.exclusive = true;
      t.open();
      for (int i = 0; i < n; ++i) {
        t.append();
        t.setString(0, QString::number(i));
        // Day numbers run from 40000 to 44999, repeating every 5,000 cases.
        t.setDayNumber(1, 40000 + i % 5000);
        t.post();
      }
      t.close();
    }
    projectState().DataFileName = path;
    DM().Table1.exclusive = true;
    DM().OpenDataFile(path);
    ReloadVariableListFromDM();
    // Timing was paused at the top of the iteration, so only TransformDateVariable is measured.
    state.ResumeTiming();
    TransformDateVariable({"WHEN", kMonthsYears, false, "PERIOD"});
  }
  DM().Table1.close();
}
BENCHMARK(BM_DateTransformIntoNewVariable)->Unit(benchmark::kMillisecond)->Iterations(1);

// Fields 1 to 5 are A to E, set to (i + k) % 17; for example, case 16 has A = 0 and B = 1. Field 6
// is X = i * 0.25, stored as a double with 2 decimals.
void openComputeTable(int n) {
  DM().Table1.close();
  const QString path = bench::folder("vx-bench-transform") + QStringLiteral("/COMPUTE.DBF");
  std::vector<DbfFieldSpec> fields = {{"R3C_N0", DbfKind::Char, 12, 0, false}};
  for (const char* name : {"A", "B", "C", "D", "E"})
    fields.push_back({name, DbfKind::Integer, 4, 0, true});
  fields.push_back({"X", DbfKind::Double, 8, 2, true});
  DbfTable::create(path, fields);
  {
    XbaseTable t;
    t.tableName = path;
    t.exclusive = true;
    t.open();
    for (int i = 0; i < n; ++i) {
      t.append();
      t.setString(0, QString::number(i));
      for (int k = 1; k <= 5; ++k) t.setInteger(k, (i + k) % 17);
      t.setFloat(6, i * 0.25);
      t.post();
    }
    t.close();
  }
  projectState().DataFileName = path;
  DM().Table1.exclusive = true;
  DM().OpenDataFile(path);
  ReloadVariableListFromDM();
}

// The formula is parsed once, outside the loop. Each iteration clears the previous run's state and
// lists the record numbers in one pass. It then evaluates the formula for each index of that list,
// summing the results so the work is kept.
void BM_ComputeFormulaEvaluation(benchmark::State& state) {
  const int n = bench::caseCount(1000000);
  openComputeTable(n);
  ComputeFormula formula;
  formula.parse(QStringLiteral("MEAN(A..E) * 2 + VMEAN(X)"));
  // As a compute runs it: the cases listed once, then evaluated from their stored records.
  for (auto _ : state) {
    formula.resetRun();
    std::vector<std::uint32_t> records;
    records.reserve(std::size_t(n));
    // Data controls are disabled only while the table is walked and are enabled again right after.
    DM().DisableDataControls();
    for (DM().FirstRecord(); !DM().IsEof(); DM().NextRecord())
      records.push_back(std::uint32_t(DM().GetRecordNum()));
    DM().EnableDataControls();
    double total = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
      total += formula.evaluateRecord(records, i, ComputeFormula::Run);
    benchmark::DoNotOptimize(total);
  }
  DM().Table1.close();
}
BENCHMARK(BM_ComputeFormulaEvaluation)->Unit(benchmark::kMillisecond)->Iterations(1);

// Times the whole compute, writing OUT included; the table is rebuilt untimed each iteration so
// OUT is always new.
void BM_ComputeIntoNewVariable(benchmark::State& state) {
  const int n = bench::caseCount(1000000);
  for (auto _ : state) {
    state.PauseTiming();
    openComputeTable(n);
    state.ResumeTiming();
    RunCompute({QStringLiteral("OUT"), false, false, QString(),
                QStringLiteral("MEAN(A..E) * 2 + VMEAN(X)"), QString()});
  }
  DM().Table1.close();
}
BENCHMARK(BM_ComputeIntoNewVariable)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
