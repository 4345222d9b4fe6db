// The project window's data tools at corpus size (VX_BENCH_CASES, default 1,000,000; folder
// VX_BENCH_DIR). Targets: frequencies of a variable under 0.5 s, a crosstab of two variables
// under 1 s, a duplicate search on two variables under 3 s, the spreadsheet editor open (rows
// mapped, the first screen read) under 1 s; a duplicate search on a document variable at
// 100 MB/s of plain text or more (bytes_per_second).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "data/DataModule.h"
#include "data/Duplicates.h"
#include "data/ProjectState.h"
#include "data/SpreadsheetEdits.h"
#include "data/VariableStatistics.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

QString tablePath() { return bench::folder("vx-bench-datatools") + QStringLiteral("/TOOLS.DBF"); }

// AGE 0..89, GRP 0..4, NAME one of 1,000 names: frequencies, crosstab and duplicates have
// realistic numbers of values.
void openTable() {
  static bool made = false;
  if (!made) {
    made = true;
    const int n = bench::caseCount(1000000);
    DbfTable::create(tablePath(), {{"R3C_N0", DbfKind::Char, 12, 0, false},
                                   {"AGE", DbfKind::Integer, 4, 0, true},
                                   {"GRP", DbfKind::Integer, 4, 0, true},
                                   {"NAME", DbfKind::Char, 20, 0, false}});
    XbaseTable t;
    t.tableName = tablePath();
    t.exclusive = true;
    t.open();
    for (int i = 0; i < n; ++i) {
      t.append();
      t.setString(0, QString::number(i));
      t.setInteger(1, i % 90);
      t.setInteger(2, i % 5);
      t.setString(3, QStringLiteral("Name %1").arg(i % 1000));
      t.post();
    }
    t.close();
  }
  if (DM().Table1.active()) return;
  projectState().DataFileName = tablePath();
  DM().Table1.exclusive = true;
  DM().OpenDataFile(tablePath());
  ReloadVariableListFromDM();
}

void BM_FrequenciesOfAVariable(benchmark::State& state) {
  openTable();
  for (auto _ : state) benchmark::DoNotOptimize(ComputeFrequencies("AGE", 0).valid);
}
BENCHMARK(BM_FrequenciesOfAVariable)->Unit(benchmark::kMillisecond);

void BM_CrosstabOfTwoVariables(benchmark::State& state) {
  openTable();
  for (auto _ : state) benchmark::DoNotOptimize(ComputeVariableCrosstab("AGE", "GRP", false, 0).n);
}
BENCHMARK(BM_CrosstabOfTwoVariables)->Unit(benchmark::kMillisecond);

void BM_DuplicatesOnTwoVariables(benchmark::State& state) {
  openTable();
  for (auto _ : state)
    benchmark::DoNotOptimize(FindDuplicateCases({"NAME", "AGE"}).duplicates.size());
}
BENCHMARK(BM_DuplicatesOnTwoVariables)->Unit(benchmark::kMillisecond);

void BM_SpreadsheetOpens(benchmark::State& state) {
  openTable();
  for (auto _ : state) {
    SpreadsheetModel model;
    model.load();
    for (int r = 0; r < 40; ++r)
      for (int c = 0; c < model.columnCount(); ++c) benchmark::DoNotOptimize(model.text(r, c));
  }
}
BENCHMARK(BM_SpreadsheetOpens)->Unit(benchmark::kMillisecond);

// A fifth of the cases, each with a document of about 1 KB: one in ten repeats an earlier one,
// with other blanks and line breaks.
void BM_DuplicatesOnADocument(benchmark::State& state) {
  const int n = std::max(1, bench::caseCount(1000000) / 5);
  const QString path = bench::folder("vx-bench-datatools") + QStringLiteral("/DOCS.DBF");
  DM().Table1.close();
  DbfTable::create(
      path, {{"R3C_N0", DbfKind::Char, 12, 0, false}, {"DOC", DbfKind::BinaryMemo, 0, 0, false}});
  qint64 plainBytes = 0;
  {
    XbaseTable t;
    t.tableName = path;
    t.exclusive = true;
    t.open();
    for (int i = 0; i < n; ++i) {
      const int source = i % 10 == 9 ? i - 9 : i;
      QString text;
      for (int k = 0; k < 30; ++k)
        text += QStringLiteral("Document %1 says word %2 again.%3")
                    .arg(source)
                    .arg(k)
                    .arg(i == source ? QStringLiteral(" ") : QStringLiteral("\r\n"));
      plainBytes += text.size();
      t.append();
      t.setString(0, QString::number(i));
      t.setBytes(1, EncodeForRichEdit(text));
      t.post();
    }
    t.close();
  }
  projectState().DataFileName = path;
  DM().Table1.exclusive = true;
  DM().OpenDataFile(path);
  ReloadVariableListFromDM();
  for (auto _ : state) benchmark::DoNotOptimize(FindDuplicateCases({"DOC"}).duplicates.size());
  state.SetBytesProcessed(state.iterations() * plainBytes);
  DM().Table1.close();
}
BENCHMARK(BM_DuplicatesOnADocument)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
