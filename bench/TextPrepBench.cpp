// Preparing the work table at corpus size: 100,000 cases with a 5 KB document each (set the
// number with VX_BENCH_CASES, the folder with VX_BENCH_DIR).
//   BM_TableCopy       the table layer alone: each document read and written to a new table
//   BM_Prepare         CopyRecordToTempTable over every case, no preparation option on
//   BM_PrepareOptions  the same with truncation, duplicate removal by paragraph and by
//                      document, the text filter, URL and speaker-tag removal
// The preparation should stay close to the table copy; "maxRssMB" shows memory staying flat.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <random>

#include "BenchSupport.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Varorder.h"
#include "engine/TextFilter.h"
#include "engine/WorkTable.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/Folders.h"
#include "services/ProgramState.h"

using namespace vx;

namespace {

// The default is 100,000 cases.
int caseCount() { return bench::caseCount(100000); }

QString benchFolder() { return bench::folder("vx-bench-textprep"); }

// The memo text is stored in HLDPROJ.FPT beside this table, and caseBytes counts both files.
QString tablePath() { return benchFolder() + "/HLDPROJ.DBF"; }

using bench::maxRssMB;

// About 5 KB of words in paragraphs, with a speaker tag, a URL and some repeated lines.
QString documentFor(int i, std::mt19937& rng) {
  static const char* words[] = {"tax",    "income", "the",   "market", "policy", "growth",
                                "rate",   "bank",   "of",    "and",    "public", "report",
                                "budget", "trade",  "price", "labour", "credit", "value"};
  std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1);
  // Speaker numbers cycle from 0 to 6.
  QString doc = QStringLiteral("SPEAKER %1: ").arg(i % 7);
  int line = 0;
  // Lines are appended until the text reaches 5,000 characters, so the last line can run past
  // that.
  while (doc.size() < 5000) {
    if (line % 9 == 4) {
      doc += QStringLiteral("See https://example.org/page/%1 for details.\r\n").arg(i % 50);
    } else if (line % 9 == 7) {
      doc += QStringLiteral("All rights reserved.\r\n");
    } else {
      for (int w = 0; w < 14; ++w) doc += QLatin1String(words[pick(rng)]) + QLatin1Char(' ');
      doc += QStringLiteral("end.\r\n");
    }
    ++line;
  }
  return doc;
}

void createCases(int n) {
  // Field 0 (R3C_N0) is never set; GROUP is index 1 and TEXT is index 2.
  DbfTable::create(tablePath(), {{"R3C_N0", DbfKind::Char, 12, 0, false},
                                 {"GROUP", DbfKind::Integer, 4, 0, true},
                                 {"TEXT", DbfKind::BinaryMemo, 0, 0, false}});
  XbaseTable t;
  t.tableName = tablePath();
  t.exclusive = true;
  t.open();
  std::mt19937 rng(11);
  for (int i = 0; i < n; ++i) {
    t.append();
    // Groups cycle from 0 to 11.
    t.setInteger(1, i % 12);
    t.setString(2, documentFor(i, rng));
    t.post();
  }
  t.close();
}

// The static flag does the setup once per process. An existing table is reused only if its record
// count equals caseCount().
void ensureProject() {
  static bool ready = false;
  if (ready) return;
  bool ok = false;
  if (QFileInfo::exists(tablePath())) {
    // Any exception while opening an existing table is swallowed, and the table is then rebuilt.
    try {
      DbfTable probe;
      probe.open(tablePath(), DbfTable::Access::ReadOnly, false);
      ok = int(probe.recordCount()) == caseCount();
    } catch (...) {
    }
  }
  if (!ok) createCases(caseCount());
  // The work folder is set with a trailing slash and created before the data module opens the
  // table.
  programFolders().WorkFolder = benchFolder() + "/work/";
  QDir().mkpath(programFolders().WorkFolder);
  // The benchmarks below read from this global data module, and BM_TableCopy reads its Table1.
  DM().OpenDataFile(tablePath());
  projectState().DataFileName = tablePath();
  programState().ChosenTextVariables = {"TEXT"};
  programState().ChosenIndependentVariables = {"GROUP"};
  ready = true;
}

qint64 caseBytes() {
  return QFileInfo(tablePath()).size() + QFileInfo(benchFolder() + "/HLDPROJ.FPT").size();
}

// Each run starts a preparation run and creates the work table before walking every record.
void prepareAll() {
  BeginPreparationRun();
  CreateWorkTable();
  TDM& dm = DM();
  // CopyRecordToTempTable takes no record argument; it works on the data module's current record,
  // which this loop advances.
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) CopyRecordToTempTable(false);
}

// StripNbWords and StripToParagraph are set the same way in both modes; only the on flags and the
// paragraph choice change.
void setOptions(bool on, bool byParagraph) {
  TextProcessingSettings& s = textSettings();
  s.isStripping = on;
  s.StripNbWords = 600;
  s.StripToParagraph = true;
  s.RemoveDuplicates = on;
  s.isDuplicateParagraphs = byParagraph;
  s.isTextFilter = on;
  s.isRemoveURL = on;
  s.isRemoveSpeechTurn = on;
  TextFilterSettings filter;
  filter.Text = QStringLiteral("tax\nincome_tax\ncredit*");
  CleanFilterList(filter);
}

void BM_TableCopy(benchmark::State& state) {
  ensureProject();
  for (auto _ : state) {
    // The copy table is created again on each iteration, with the record number in field 0 and the
    // text in field 1.
    const QString target = benchFolder() + "/COPY.DBF";
    DbfTable::create(target, {{"R3CNO", DbfKind::Integer, 4, 0, false},
                              {"TEXT", DbfKind::WideMemo, 0, 0, false}});
    XbaseTable out;
    out.tableName = target;
    out.exclusive = true;
    out.open();
    XbaseTable& in = DM().Table1;
    for (in.first(); !in.eof(); in.next()) {
      out.append();
      out.setInteger(0, qint64(in.recNo()));
      // Field 2 of the input is the TEXT memo.
      out.setString(1, in.asString(2));
      out.post();
    }
    out.close();
  }
  state.SetBytesProcessed(state.iterations() * caseBytes());
  state.counters["cases"] = caseCount();
  state.counters["maxRssMB"] = maxRssMB();
}

void BM_Prepare(benchmark::State& state) {
  ensureProject();
  setOptions(false, false);
  for (auto _ : state) prepareAll();
  state.SetBytesProcessed(state.iterations() * caseBytes());
  state.counters["maxRssMB"] = maxRssMB();
}

void BM_PrepareOptions(benchmark::State& state) {
  ensureProject();
  const bool byParagraph = state.range(0) != 0;
  setOptions(true, byParagraph);
  for (auto _ : state) prepareAll();
  // The options are switched off after the loop, so benchmarks that run later start without them.
  setOptions(false, false);
  state.SetBytesProcessed(state.iterations() * caseBytes());
  // This is the duplicate count from the last run.
  state.counters["duplicates"] = preparation().DuplicateCount;
  state.counters["maxRssMB"] = maxRssMB();
  state.SetLabel(byParagraph ? "duplicates by paragraph" : "duplicates by document");
}

}  // namespace

BENCHMARK(BM_TableCopy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->Iterations(2);
// Arg 1 runs duplicate removal by paragraph first, then Arg 0 runs it by document.
BENCHMARK(BM_PrepareOptions)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
  // The Qt application object lives for the whole run.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Shutdown releases the library's state after every benchmark has run.
  benchmark::Shutdown();
  return 0;
}
