// The Frequencies page at the sizes a user meets:
//   OpenSampleAndFirstRecount  the bundled sample project (about 4 MB of text)
//                              opened and counted once, from the package to the
//                              grid's rows; target below 2 s on one core
//                              (taskset -c 0 bench_frequencies).
//   FillGrid/50000             50,000 result items into the grid's rows
//   SortGrid/50000             the same rows sorted by a heading click
//   ShowGrid/50000             a filled grid painted (what scrolling repaints)
// The sample archive is the one the build puts in bin/Resources.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <random>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "services/F_StrLst.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "engine/TW_Common_Interface.h"
#include "platform/Zip.h"
#include "services/Folders.h"
#include "shell/FrequencyResults.h"
#include "services/ProgramState.h"
#include "shell/WordGridFrm.h"

using namespace vx;

namespace {

QString sampleArchive() {
  return QCoreApplication::applicationDirPath() + "/Resources/Verbolex Data.ZIP";
}

void BM_OpenSampleAndFirstRecount(benchmark::State& state) {
  QTemporaryDir folder;
  const QString work = folder.path() + "/work/";
  QDir().mkpath(work);
  programFolders().WorkFolder = work;
  programFolders().WorkHLDTempFolder = work + "HLD_Temp/";
  const ZipExtractResult unpacked =
      ExtractZip(sampleArchive(), folder.path(), "*.tprj", ZipOverwrite::Always, false);
  if (!unpacked.ok || unpacked.extracted != 1) {
    state.SkipWithError("the sample archive is missing; build vx_sample_data");
    return;
  }
  const QString package = folder.path() + "/Jane Austen.tprj";
  runHooks().pause = [](int) { QThread::msleep(1); };
  programState().StartingUp = false;
  // The sample's own selection: every word found 30 times or more.
  textSettings().ShowLst = ShowIncluded;
  textSettings().ForceInclude = 1;
  textSettings().MinStat = 30;
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    if (!OpenTheFile(package, false)) {
      state.SkipWithError("the sample project does not open");
      return;
    }
    programState().ChosenTextVariables = QStringList({"TEXT"});
    programState().LastWorkTableSignature.clear();
    ProcessDocumentsForAnalysis();
    DisplayFrequencyResults();
    seconds = timer.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    CloseThefile();
  }
  state.counters["seconds"] = seconds;
  state.counters["rows"] = wordGridModel().rowCount();
  state.counters["tokens"] = double(runState().Counters.Tokens64);
  twCommon_ContentAnalysis_Clear(0);
}
BENCHMARK(BM_OpenSampleAndFirstRecount)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Words of a Zipf-like run: frequencies falling with the rank, many ties.
void makeResults(int count) {
  std::mt19937 rng(5);
  RunState& run = runState();
  FastStringList& list = run.IncludedItems;
  list.ClearWithItems();
  for (int i = 0; i < count; ++i) {
    const int index = list.Add(QStringLiteral("W%1X%2").arg(rng() % 100000, 5, 36).arg(i));
    list.SetValue(index, 1, std::max(1, 200000 / (i + 1)));
    list.SetValue(index, 2, std::max(1, 5000 / (i + 1)));
    list.SetValue(index, 5, (rng() % 10000) / 10.0);
  }
  run.Counters.Tokens64 = 3000000;
  run.Counters.ExcludedTokens = 100000;
  run.Counters.Types = count;
  run.ProcessedCaseCount = 5000;
}

void BM_FillGrid(benchmark::State& state) {
  makeResults(int(state.range(0)));
  programState().StartingUp = false;
  textSettings().ShowLst = ShowIncluded;
  for (auto _ : state) DisplayFrequencyResults();
  state.counters["rows"] = wordGridModel().rowCount();
}
BENCHMARK(BM_FillGrid)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SortGrid(benchmark::State& state) {
  makeResults(int(state.range(0)));
  DisplayFrequencyResults();
  int column = 0;
  for (auto _ : state) {
    wordGridModel().sort(column, Qt::AscendingOrder);
    column = (column + 1) % FrequencyColumnCount;
  }
}
BENCHMARK(BM_SortGrid)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ShowGrid(benchmark::State& state) {
  makeResults(int(state.range(0)));
  DisplayFrequencyResults();
  TWordGrid grid;
  grid.resize(900, 700);
  grid.show();
  int row = 0;
  for (auto _ : state) {
    grid.scrollTo(wordGridModel().index(row, 0), QAbstractItemView::PositionAtTop);
    benchmark::DoNotOptimize(grid.grab());
    row = (row + 997) % wordGridModel().rowCount();
  }
}
BENCHMARK(BM_ShowGrid)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
