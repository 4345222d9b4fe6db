// The usage dialog's summary over a usage log of 100,000 lines (target: under 1 s),
// by engine and model, overall and for one project. The blocks of 1,000,000 short documents
// (VX_BENCH_CASES) for a transformation (target: under 60 s), and an answer file of 100,000
// cases stored into a new variable (target: under 30 s).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "BenchSupport.h"
#include "ai/AIDocTasks.h"
#include "ai/AIUsage.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/XbaseTable.h"
#include "services/Folders.h"
#include "services/Settings.h"

using namespace vx;

namespace {

// Writes the log only when the file is missing, so later calls, and later benchmarks in the same
// run, read the file already on disk. An existing file at that path is used as it stands.
QString usageLog() {
  const QString path = bench::folder("vx-bench-ai") + "/AI.Log";
  if (!QFile::exists(path)) {
    // The header line comes first, followed by 100,000 tab-separated rows, each ended by CR LF.
    QByteArray text = UsageLogHeader.toUtf8() + "\r\n";
    // Each entry holds an engine and a model joined by a tab, so it fills two columns of the row.
    static const char* models[] = {"OpenAI\tgpt-4o", "OpenAI\tgpt-4o-mini", "Claude\tclaude-3-opus",
                                   "Gemini\tgemini-2.0-flash", "Mistral\tmistral-small-latest"};
    // Each column cycles on its own period, so a row depends only on i. For example, i = 12 gives
    // Project5, Claude and claude-3-opus, 112, 32 and 132, and a last column of 0.004. Rows of
    // Project3 are those with i % 7 == 3, which makes 14,286 of the 100,000.
    for (int i = 0; i < 100000; ++i)
      text += "Project" + QByteArray::number(i % 7) + "\t46000." + QByteArray::number(i) + "\t" +
              models[i % 5] + "\tGeneric\t" + QByteArray::number(100 + i % 900) + "\t" +
              QByteArray::number(20 + i % 80) + "\t" + QByteArray::number(120 + i % 980) +
              "\t1.5\t100\t0.00" + QByteArray::number(1 + i % 9) + "\r\n";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
  }
  return path;
}

// The log is built before the timed loop, so each pass reads and summarises the whole file for
// Project3. Using the row count keeps the work from being optimised away.
void BM_UsageSummary(benchmark::State& state) {
  const QString file = usageLog();
  for (auto _ : state) {
    const UsageSummary s = SummarizeUsage(file, "Project3");
    benchmark::DoNotOptimize(UsageSummaryRows(s).size());
  }
}
BENCHMARK(BM_UsageSummary)->Unit(benchmark::kMillisecond);

// This reads the same file as the summary, but times the row listing for Project3 rather than the
// summary.
void BM_UsageLogView(benchmark::State& state) {
  const QString file = usageLog();
  for (auto _ : state) benchmark::DoNotOptimize(UsageLogRows(file, "Project3", true, false).size());
}
BENCHMARK(BM_UsageLogView)->Unit(benchmark::kMillisecond);

void BM_DocumentBlocks(benchmark::State& state) {
  // VX_BENCH_CASES overrides the default of 1,000,000 documents.
  const int n = bench::caseCount(1000000);
  static const QString words[] = {"taxes", "trade", "schools", "roads", "health", "jobs"};
  for (auto _ : state) {
    qsizetype written = 0;
    // The callback only adds up how many lines it is handed, so no output is written during the
    // pass.
    DocumentBlocks blocks(10000, false, [&](QStringList& lines) { written += lines.size(); });
    for (int i = 1; i <= n; ++i) {
      QString text = QStringLiteral("Speech %1:").arg(i);
      // Each document is "Speech i:" followed by 20 words that cycle from words[i % 6]; i = 1
      // starts with "trade".
      for (int w = 0; w < 20; ++w) text += u' ' + words[(i + w) % 6];
      blocks.add(i, {text});
    }
    // This is called once, after the last document has been added, and before written and the
    // block counter are read.
    blocks.finish();
    benchmark::DoNotOptimize(written);
    state.counters["blocks"] = blocks.blocks();
  }
}
// A single pass is enough because one pass already builds a million documents.
BENCHMARK(BM_DocumentBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);

// A project of `n` cases with a document variable, open in the data module.
void openAnswerProject(int n) {
  const QString folder = bench::folder("vx-bench-aidocs");
  ProgramFolders& f = programFolders();
  // The trailing slash matters because the table's path below is formed by appending the file name
  // to this folder.
  f.WorkFolder = folder + "/work/";
  QDir().mkpath(f.WorkFolder);
  OptionsFileName() = folder + "/HLDProj.vpj";
  const QString path = f.WorkFolder + "HLDProj.dbf";
  // Any table left from an earlier run is removed, so the project holds exactly the n cases
  // appended below.
  QFile::remove(path);
  projectState().DataFileName = path;
  ClearFieldList();
  PendingFieldList() = "R3C_N0,C,12;SPEECH,BINARY,10,0;";
  XbaseTable scratch;
  CreateDataTable(scratch, path, false);
  TDM& dm = DM();
  // The table is closed before the backend is changed and the file is reopened.
  dm.Table1.close();
  dm.DataBackend = 1;
  // The hook reopens the same path and reloads the variable list, so every reopen done through the
  // data module keeps the list in step with the table.
  dm.ReopenDatafile = [path] {
    DM().OpenDataFile(path);
    ReloadVariableListFromDM();
  };
  dm.OpenDataFile(path);
  // Every case gets the identifier i + 1, from 1 to n, and the same short document.
  for (int i = 0; i < n; ++i) {
    dm.AppendRecord();
    dm.SetFieldAsString("R3C_N0", QString::number(i + 1));
    dm.SetFieldAsDocument("SPEECH", QStringLiteral("We will cut taxes."));
    dm.PostRecord();
  }
  // The list is reloaded after the appends, so the variable list reflects the table with its n
  // cases.
  ReloadVariableListFromDM();
}

void BM_StoreAnswers(benchmark::State& state) {
  const int n = 100000;
  openAnswerProject(n);
  const QString file = bench::folder("vx-bench-aidocs") + "/answers.out";
  {
    QByteArray text;
    // The answer file has one line per case, for example "<901> about 1 words", because the count
    // is i % 900.
    for (int i = 1; i <= n; ++i) text += '<' + QByteArray::number(i) + "> about " +
                                          QByteArray::number(i % 900) + " words\r\n";
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(text);
  }
  QSet<int> sent;
  // sent lists every case number from 1 to n, the same numbers that appear in the answer file.
  for (int i = 1; i <= n; ++i) sent.insert(i);
  ScriptType task;
  task.Variable = QStringLiteral("Integer number");
  for (auto _ : state) {
    QString name = QStringLiteral("COUNT");
    CreateAnswerVariable(QStringLiteral("SPEECH"), name, task, file);
    const AnswerRun run = StoreAnswersInVariable(name, task, file, sent, "Count - bench");
    state.counters["stored"] = run.stored;
  }
  // The table is closed after the single measured pass.
  DM().Table1.close();
}
BENCHMARK(BM_StoreAnswers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
