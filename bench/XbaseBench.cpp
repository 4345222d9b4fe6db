// The case table at corpus size: 1,000,000 cases with a 2 KB document each (set the number
// with VX_BENCH_CASES, the folder with VX_BENCH_DIR). Creation, a sequential pass that reads
// one number and the document, a filtered count and random access by record number; the
// counter "maxRssMB" shows that memory stays flat while the files are gigabytes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <random>

#include "BenchSupport.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

int caseCount() { return bench::caseCount(1000000); }

QString benchFolder() { return bench::folder("vx-bench-xbase"); }

QString tablePath() { return benchFolder() + "/CASES.DBF"; }

using bench::maxRssMB;

// Starts from 2,048 'a' bytes and replaces every 64th byte (32 in all) with a letter that depends
// on i and position. For i = 1 that puts 'B' at 0 and 'N' at 64, so documents differ between
// cases.
QByteArray documentFor(int i) {
  QByteArray doc(2048, 'a');
  for (int k = 0; k < doc.size(); k += 64) doc[k] = char('A' + (i + k) % 26);
  return doc;
}

// VALUE is i % 1000 and SCORE is i * 0.5. Field 0 is left unset.
void createTable(int n) {
  DbfTable::create(tablePath(), {{"R3C_N0", DbfKind::Char, 12, 0, false},
                                 {"VALUE", DbfKind::Integer, 4, 0, true},
                                 {"SCORE", DbfKind::Double, 8, 2, true},
                                 {"DOC", DbfKind::BinaryMemo, 0, 0, false}});
  XbaseTable t;
  t.tableName = tablePath();
  t.exclusive = true;
  t.open();
  for (int i = 0; i < n; ++i) {
    t.append();
    t.setInteger(1, i % 1000);
    t.setFloat(2, i * 0.5);
    t.setBytes(3, documentFor(i));
    t.post();
  }
  t.close();
}

// The static flag limits the check to once per process. An existing table is reused only if it
// opens read-only with exactly caseCount records. Any exception while probing counts as a
// mismatch. The probe is closed before createTable rewrites the file.
void ensureTable() {
  static bool ready = false;
  if (ready) return;
  DbfTable probe;
  bool ok = false;
  if (QFileInfo::exists(tablePath())) {
    try {
      probe.open(tablePath(), DbfTable::Access::ReadOnly, false);
      ok = int(probe.recordCount()) == caseCount();
    } catch (...) {
    }
  }
  if (!ok) {
    probe.close();
    createTable(caseCount());
  }
  ready = true;
}

// The table plus its memo file, used for the bytes-processed rate.
qint64 filesBytes() {
  return QFileInfo(tablePath()).size() + QFileInfo(benchFolder() + "/CASES.FPT").size();
}

// Times a full rebuild of the table and memo file.
void BM_Create(benchmark::State& state) {
  for (auto _ : state) createTable(caseCount());
  state.SetBytesProcessed(state.iterations() * filesBytes());
  state.counters["cases"] = caseCount();
  state.counters["maxRssMB"] = maxRssMB();
}

void BM_SequentialPass(benchmark::State& state) {
  ensureTable();
  XbaseTable t;
  t.tableName = tablePath();
  t.readOnly = true;
  t.open();
  for (auto _ : state) {
    double sum = 0;
    std::size_t bytes = 0;
    // Each record reads SCORE through field 1 and a view of the DOC memo. Touching the view's last
    // byte makes its data actually be read.
    for (t.first(); !t.eof(); t.next()) {
      sum += t.asFloat(1);
      const QByteArrayView doc = t.memoView(3);
      bytes += std::size_t(doc.size());
      benchmark::DoNotOptimize(doc.data()[doc.size() - 1]);
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * filesBytes());
  state.counters["maxRssMB"] = maxRssMB();
}

void BM_FilteredCount(benchmark::State& state) {
  ensureTable();
  XbaseTable t;
  t.tableName = tablePath();
  t.readOnly = true;
  t.open();
  t.setFiltered(true);
  int n = 0;
  int round = 0;
  for (auto _ : state) {
    // A new filter text each round: no cached count.
    t.setFilter(QStringLiteral("VALUE > 500 .AND. SCORE >= %1").arg(round++ % 2));
    n = t.recordCount();
    benchmark::DoNotOptimize(n);
  }
  state.counters["passing"] = n;
  state.SetItemsProcessed(state.iterations() * caseCount());
  state.counters["maxRssMB"] = maxRssMB();
}

void BM_RandomAccess(benchmark::State& state) {
  ensureTable();
  XbaseTable t;
  t.tableName = tablePath();
  t.readOnly = true;
  t.open();
  std::mt19937 rng(7);
  // Record numbers are drawn uniformly from 1 to caseCount with a fixed seed.
  std::uniform_int_distribution<std::uint32_t> pick(1, std::uint32_t(caseCount()));
  for (auto _ : state) {
    t.goTo(pick(rng));
    benchmark::DoNotOptimize(t.asFloat(1));
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Creation runs once; the two read passes repeat for at least 2 s each.
BENCHMARK(BM_Create)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SequentialPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FilteredCount)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RandomAccess);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
