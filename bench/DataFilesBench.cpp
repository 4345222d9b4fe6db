// Data files in and out of a project at corpus size (VX_BENCH_CASES, default 1,000,000 cases of
// 20 variables; folder VX_BENCH_DIR). Targets: delimited text or a Stata file of every case under
// 5 s each; 1,000,000 cases appended "new only" by key to 1,000,000 under 10 s; an SPSS ".sav"
// and a Stata ".dta" of that size made into a project's table under 30 s each, memory flat
// (peakMB).
#include <benchmark/benchmark.h>
#include <readstat.h>

#include <QFile>

#include "BenchProject.h"
#include "BenchSupport.h"
#include "data/DataExport.h"
#include "data/DataMerge.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "import/SpssImport.h"
#include "import/StataImport.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/Folders.h"
#include "services/Settings.h"

using namespace vx;

namespace {

// The case count goes through bench::caseCount, with 1,000,000 as the default.
int cases() { return bench::caseCount(1000000); }
// Each call points the program's work folders at the benchmark folder and makes sure HLD_Temp
// exists, so imports and merges write there.
QString dir() {
  const QString d = bench::folder("vx-bench-datafiles");
  programFolders().WorkFolder = d + "/work/";
  programFolders().WorkHLDTempFolder = d + "/work/HLD_Temp/";
  QDir().mkpath(d + "/work/HLD_Temp");
  return d;
}

// The project table of `cases()` cases, made once per run of the program.
QString project() {
  // The static initialiser creates the table on the first call only; every later benchmark reuses
  // the same file.
  static const QString path = [] {
    const QString p = dir() + "/PROJECT.DBF";
    bench::createCaseTable(p, cases(), 0);
    return p;
  }();
  return path;
}

void BM_DelimitedExport(benchmark::State& state) {
  // The shared table is opened before timing and closed afterwards, so the next benchmark opens it
  // afresh.
  bench::openCaseTable(project());
  int written = 0;
  for (auto _ : state) written = WriteDataAsDelimitedText(dir() + "/cases.csv", 0, true);
  state.counters["cases"] = written;
  DM().Table1.close();
}
BENCHMARK(BM_DelimitedExport)->Unit(benchmark::kSecond)->Iterations(1);

void BM_StataExport(benchmark::State& state) {
  bench::openCaseTable(project());
  int written = 0;
  for (auto _ : state) written = ExportDataToStata(dir() + "/cases.dta", 14);
  state.counters["cases"] = written;
  DM().Table1.close();
}
BENCHMARK(BM_StataExport)->Unit(benchmark::kSecond)->Iterations(1);

// Half of the other file's IDs are new.
void BM_AppendNewCasesOnly(benchmark::State& state) {
  // OTHER is created once; APPEND is recreated on each iteration while timing is paused, so every
  // append starts from the same untouched target.
  const QString target = dir() + "/APPEND.DBF", other = dir() + "/OTHER.DBF";
  bench::createCaseTable(other, cases(), cases() / 2);
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::createCaseTable(target, cases(), 0);
    bench::openCaseTable(target);
    CaseAppendChoice choice;
    choice.otherTable = other;
    choice.keys = {"ID"};
    choice.newOnly = true;
    state.ResumeTiming();
    added = AppendCases(other, choice);
  }
  state.counters["added"] = added;
  DM().Table1.close();
}
BENCHMARK(BM_AppendNewCasesOnly)->Unit(benchmark::kSecond)->Iterations(1);

// ReadStat's data-writer callback: the void* is the QFile given to readstat_begin_writing_sav, and
// the return value is QFile::write's byte count.
ssize_t writeBytes(const void* data, size_t length, void* file) {
  return ssize_t(static_cast<QFile*>(file)->write(static_cast<const char*>(data), qint64(length)));
}

// The same 20 variables as an SPSS file, written through ReadStat.
QString writeSav() {
  // The 20 variables are id, i1 to i9, d1 to d5 and s1 to s5 (strings of width 20), so vars[1 +
  // i], vars[10 + i] and vars[15 + i] address the three groups.
  const QString path = dir() + "/cases.sav";
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  readstat_writer_t* w = readstat_writer_init();
  readstat_set_data_writer(w, &writeBytes);
  std::vector<readstat_variable_t*> vars;
  vars.push_back(readstat_add_variable(w, "id", READSTAT_TYPE_DOUBLE, 0));
  readstat_variable_set_format(vars.back(), "F8.0");
  for (int i = 1; i <= 9; ++i) {
    vars.push_back(readstat_add_variable(w, QByteArray("i" + QByteArray::number(i)).constData(),
                                         READSTAT_TYPE_DOUBLE, 0));
    readstat_variable_set_format(vars.back(), "F4.0");
  }
  for (int i = 1; i <= 5; ++i)
    vars.push_back(readstat_add_variable(w, QByteArray("d" + QByteArray::number(i)).constData(),
                                         READSTAT_TYPE_DOUBLE, 0));
  for (int i = 1; i <= 5; ++i)
    vars.push_back(readstat_add_variable(w, QByteArray("s" + QByteArray::number(i)).constData(),
                                         READSTAT_TYPE_STRING, 20));
  readstat_begin_writing_sav(w, &f, cases());
  // For example, case 1234 writes id 1234, i1 = 34, d1 = 308.5 and s1 = "text 0 234".
  for (int c = 0; c < cases(); ++c) {
    readstat_begin_row(w);
    readstat_insert_double_value(w, vars[0], c);
    for (int i = 0; i < 9; ++i) readstat_insert_double_value(w, vars[1 + i], (c + i) % 100);
    for (int i = 0; i < 5; ++i) readstat_insert_double_value(w, vars[10 + i], c * 0.25 + i);
    for (int i = 0; i < 5; ++i)
      readstat_insert_string_value(
          w, vars[15 + i], QStringLiteral("text %1 %2").arg(i).arg(c % 1000).toUtf8().constData());
    readstat_end_row(w);
  }
  // Finishing the writer completes the file; the QFile closes when it leaves scope, before the
  // path is returned.
  readstat_end_writing(w);
  readstat_writer_free(w);
  return path;
}

void BM_SavIntoProjectTable(benchmark::State& state) {
  // The .sav file is written once before the loop, so only the import into the project table is
  // timed.
  const QString sav = writeSav();
  bool ok = false;
  for (auto _ : state) ok = ImportSPSSFile(sav, dir() + "/work/HLD_Temp/HLDProj");
  state.counters["ok"] = ok;
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_SavIntoProjectTable)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DtaIntoProjectTable(benchmark::State& state) {
  // The .dta input is exported from the shared project table before timing, and the table is
  // closed before the import.
  bench::openCaseTable(project());
  ExportDataToStata(dir() + "/import.dta", 14);
  DM().Table1.close();
  bool ok = false;
  for (auto _ : state)
    ok = ImportStataFile(dir() + "/import.dta", dir() + "/work/HLD_Temp/HLDProj");
  state.counters["ok"] = ok;
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_DtaIntoProjectTable)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
