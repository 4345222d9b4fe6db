// The project window at corpus size (VX_BENCH_CASES, default 1,000,000; folder VX_BENCH_DIR).
// Targets: the grid of all cases shown (columns and rows mapped, the first and last screens
// read) under 1 s; the Structure rows of 2,030 variables under 200 ms; 10,000 checked cases
// deleted and the table packed under 5 s without documents, under 30 s with a 1 KB document per
// case; the labels of an owner and two sharers reordered over all cases under 3 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "BenchSupport.h"
#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "data/ProjectState.h"
#include "data/VariableEditor.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

QString dataWindowTablePath(bool documents) {
  return bench::folder("vx-bench-datawindow") +
         (documents ? QStringLiteral("/DOCS.DBF") : QStringLiteral("/CASES.DBF"));
}

void createTable(int n, bool documents) {
  std::vector<DbfFieldSpec> fields = {{"R3C_N0", DbfKind::Char, 12, 0, false},
                                      {"AGE", DbfKind::Integer, 4, 0, true},
                                      {"SCORE", DbfKind::Double, 8, 2, true},
                                      {"NAME", DbfKind::Char, 20, 0, false}};
  if (documents) fields.push_back({"DOC", DbfKind::BinaryMemo, 0, 0, false});
  DbfTable::create(dataWindowTablePath(documents), fields);
  XbaseTable t;
  t.tableName = dataWindowTablePath(documents);
  t.exclusive = true;
  t.open();
  const QByteArray doc(1024, 'd');
  for (int i = 0; i < n; ++i) {
    t.append();
    t.setString(0, QString::number(i));
    t.setInteger(1, i % 90);
    t.setFloat(2, i * 0.5);
    t.setString(3, QStringLiteral("Name %1").arg(i));
    if (documents) t.setBytes(4, doc);
    t.post();
  }
  t.close();
}

void openProject(bool documents) {
  projectState().DataFileName = dataWindowTablePath(documents);
  DM().Table1.exclusive = true;
  DM().OpenDataFile(dataWindowTablePath(documents));
  ReloadVariableListFromDM();
}

void BM_GridShowsAllCases(benchmark::State& state) {
  const int n = bench::caseCount(1000000);
  createTable(n, false);
  openProject(false);
  DataGridModel model;
  for (auto _ : state) {
    model.reload();
    // The first and the last screen, as scrolling end to end reads them.
    for (int r = 0; r < 40; ++r)
      for (int c = 0; c < model.columnCount(); ++c) {
        benchmark::DoNotOptimize(model.cellText(r, c));
        benchmark::DoNotOptimize(model.cellText(model.rowCount() - 1 - r, c));
      }
  }
  state.counters["rows"] = model.rowCount();
  DM().Table1.close();
}
BENCHMARK(BM_GridShowsAllCases)->Unit(benchmark::kMillisecond);

void BM_StructureRowsOf2030Variables(benchmark::State& state) {
  VariableList& list = variableList();
  list.clear();
  for (int i = 0; i < 2030; ++i) {
    VariableInfo& v = list.append(QStringLiteral("V%1").arg(i));
    v.FieldType = i % 3 == 0 ? ftString : ftInteger;
    v.ShortDesc = QStringLiteral("Variable number %1").arg(i);
    v.Missing1 = QStringLiteral("9");
    if (i % 3 == 1)
      for (int k = 0; k < 10; ++k) v.ValueLabels.add(k, QStringLiteral("label %1").arg(k));
    if (i % 3 == 2) v.LinkTo = i - 1;
  }
  for (auto _ : state) benchmark::DoNotOptimize(BuildStructureRows());
  list.clear();
}
BENCHMARK(BM_StructureRowsOf2030Variables)->Unit(benchmark::kMillisecond);

void deleteCheckedCases(benchmark::State& state, bool documents) {
  const int n = bench::caseCount(1000000);
  for (auto _ : state) {
    state.PauseTiming();
    createTable(n, documents);
    openProject(documents);
    std::vector<std::uint32_t> records;
    for (int i = 0; i < 10000; ++i) records.push_back(std::uint32_t(1 + i * (n / 10000)));
    state.ResumeTiming();
    DeleteCases(records);
    state.PauseTiming();
    state.counters["left"] = DM().GetRecordCount();
    DM().Table1.close();
    state.ResumeTiming();
  }
}
void BM_DeleteCases(benchmark::State& state) { deleteCheckedCases(state, false); }
void BM_DeleteCasesWithDocuments(benchmark::State& state) { deleteCheckedCases(state, true); }
BENCHMARK(BM_DeleteCases)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_DeleteCasesWithDocuments)->Unit(benchmark::kSecond)->Iterations(1);

// The labels of an owner and two sharers put in the reverse order: every case of the three
// variables renumbered.
void BM_ReorderLabelsOfOwnerAndTwoSharers(benchmark::State& state) {
  const int n = bench::caseCount(1000000);
  const QString path = bench::folder("vx-bench-datawindow") + QStringLiteral("/LABELS.DBF");
  for (auto _ : state) {
    state.PauseTiming();
    DbfTable::create(path, {{"R3C_N0", DbfKind::Char, 12, 0, false},
                            {"A", DbfKind::Integer, 4, 0, true},
                            {"B", DbfKind::Integer, 4, 0, true},
                            {"C", DbfKind::Integer, 4, 0, true}});
    {
      XbaseTable t;
      t.tableName = path;
      t.exclusive = true;
      t.open();
      for (int i = 0; i < n; ++i) {
        t.append();
        t.setString(0, QString::number(i));
        for (int f = 1; f <= 3; ++f) t.setInteger(f, 1 + (i + f) % 5);
        t.post();
      }
      t.close();
    }
    projectState().DataFileName = path;
    DM().Table1.exclusive = true;
    DM().OpenDataFile(path);
    ReloadVariableListFromDM();
    VariableList& list = variableList();
    const int owner = FindVariableIndex(QStringLiteral("A"));
    for (int k = 1; k <= 5; ++k) list[owner].ValueLabels.add(k, QStringLiteral("label %1").arg(k));
    list[FindVariableIndex(QStringLiteral("B"))].LinkTo = owner;
    list[FindVariableIndex(QStringLiteral("C"))].LinkTo = owner;
    const LabelOrder prepared = PrepareLabelOrder(QStringLiteral("A"));
    state.ResumeTiming();
    // The dialog's check for unlabelled values comes first, then the renumbering.
    benchmark::DoNotOptimize(UnlabelledValuesTakingNewCodes(prepared));
    ReorderLabelValues(prepared, {4, 3, 2, 1, 0});
    state.PauseTiming();
    state.counters["related"] = double(prepared.related.size());
    DM().Table1.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReorderLabelsOfOwnerAndTwoSharers)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
