// A whole run, from the project table to filled result lists, against the
// engine's own time for the same texts.
//
//   bench_pipeline --benchmark_filter=Overhead/100000
//
// Counters: engine_s (texts handed to the engine straight from memory, lists and
// their frequency arrays fetched), prepare_s (a run that prepares the work table),
// read_s (a run that reads the prepared table), read_overhead_pct (read_s against
// engine_s; the target is at most 20), rss_growth_MB (anonymous resident memory
// after the fifth run minus after the second: flat means close to 0).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <random>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Varorder.h"
#include "dictionaries/CategorizationModel.h"
#include "run/EngineConfig.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "engine/TW_Common_Interface.h"
#include "services/Folders.h"
#include "services/ProgramState.h"

using namespace vx;

namespace {

// Documents of about `bytes` characters of word-like tokens with Zipf-like frequencies over
// a vocabulary of 50,000, sentences and paragraphs.
std::vector<QByteArray> makeDocuments(int count, int bytes) {
  std::mt19937 rng(17);
  std::vector<QByteArray> vocabulary;
  const char* letters = "etaoinshrdlcumwfgypbvkjxqz";
  for (int i = 0; i < 50000; ++i) {
    QByteArray w;
    const int length = 2 + int(rng() % 9);
    for (int k = 0; k < length; ++k)
      w += letters[std::min<int>(25, int(std::pow(rng() % 1000 / 1000.0, 2) * 26))];
    vocabulary.push_back(w + QByteArray::number(i, 36));
  }
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<QByteArray> documents;
  documents.reserve(count);
  for (int d = 0; d < count; ++d) {
    QByteArray text;
    text.reserve(bytes + 64);
    int inSentence = 0;
    while (text.size() < bytes) {
      const int rank = std::min<int>(49999, int(std::pow(50000.0, unit(rng))) - 1);
      text += vocabulary[rank];
      if (++inSentence > 8 && rng() % 6 == 0) {
        text += rng() % 5 == 0 ? ".\r\n" : ". ";
        inSentence = 0;
      } else {
        text += ' ';
      }
    }
    documents.push_back(std::move(text));
  }
  return documents;
}

QString makeProjectTable(const QString& folder, const std::vector<QByteArray>& documents) {
  const QString path = folder + "/HLDProj.DBF";
  ClearFieldList();
  PendingFieldList() = "R3C_N0,C,12;REGION,NVARCHAR,20,0,NULL;BODY,NMEMO,10,0;";
  XbaseTable scratch;
  CreateDataTable(scratch, path, false);
  XbaseTable t;
  t.tableName = path;
  t.open();
  const QString regions[] = {"North", "South", "East", "West"};
  for (size_t i = 0; i < documents.size(); ++i) {
    t.append();
    t.setString(0, QStringLiteral("ID%1").arg(i + 1, 10, 10, QLatin1Char('0')));
    t.setString(1, regions[i % 4]);
    t.setString(2, QString::fromLatin1(documents[i]));
    t.post();
  }
  t.close();
  return path;
}

// Anonymous resident memory: the mapped table files' pages are left out.
double residentMB() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("RssAnon:"))
      return line.mid(8).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

// The engine's part of a run: configuration, every text, indexing, the lists and their arrays.
double engineSeconds(const std::vector<QByteArray>& documents) {
  QElapsedTimer timer;
  timer.start();
  twCommon_ContentAnalysis_Clear(0);
  ConfigureEngineFromSettings();
  for (size_t i = 0; i < documents.size(); ++i)
    twCommon_ContentAnalysis_ProcessTextString(QString::fromLatin1(documents[i]), quint32(i + 1), 1,
                                               0, 0);
  twCommon_ContentAnalysis_EndUpdate(0);
  // The run waits for the engine's indexing too.
  twCommon_ContentAnalysis_DbWaitForIndexingToFinish(0);
  const QString categories = twCommon_ContentAnalysis_Categories(0);
  const QString leftovers = twCommon_ContentAnalysis_Leftovers(0);
  benchmark::DoNotOptimize(twCommon_ContentAnalysis_CategoryFrequencyOverall(categories, 0));
  benchmark::DoNotOptimize(twCommon_ContentAnalysis_CategoryNumberOfRecords(categories, 0));
  benchmark::DoNotOptimize(twCommon_ContentAnalysis_LeftoverFrequencyOverall(leftovers, 0));
  benchmark::DoNotOptimize(twCommon_ContentAnalysis_LeftoverNumberOfRecords(leftovers, 0));
  return timer.nsecsElapsed() / 1e9;
}

double pipelineSeconds() {
  QElapsedTimer timer;
  timer.start();
  ProcessDocumentsForAnalysis();
  return timer.nsecsElapsed() / 1e9;
}

void BM_Overhead(benchmark::State& state) {
  const int count = int(state.range(0));
  QTemporaryDir folder;
  programFolders().WorkFolder = folder.path() + "/work/";
  QDir().mkpath(programFolders().WorkFolder);
  const std::vector<QByteArray> documents = makeDocuments(count, 5000);
  const QString path = makeProjectTable(folder.path(), documents);

  TextProcessingSettings& s = textSettings();
  s.ForceInclude = 0;
  s.CategorizationActive = true;
  currentModel().tree.fromTabLines({"FREQUENT", "\te* (1)", "RARE", "\tq* (1)", "\tz* (1)"});
  ProgramState& program = programState();
  program.ChosenTextVariables = QStringList({"BODY"});
  program.ChosenIndependentVariables = QStringList({"REGION"});
  program.SentenceFileOutOfDate = false;
  program.PhrasesExtracted = true;
  projectState().DataFileName = path;
  DM().OpenDataFile(path);
  runHooks().pause = [](int) { QThread::msleep(1); };

  double engine = 0, prepare = 0, read = 0, rssFirst = 0, rssLast = 0;
  for (auto _ : state) {
    // Best of two on both sides, so that neither pays for first-touch allocations.
    engine = engineSeconds(documents);
    engine = std::min(engine, engineSeconds(documents));
    program.LastWorkTableSignature.clear();
    prepare = pipelineSeconds();
    read = pipelineSeconds();
    rssFirst = residentMB();
    for (int run = 0; run < 3; ++run) read = std::min(read, pipelineSeconds());
    rssLast = residentMB();
    state.SetIterationTime(read);
  }
  state.counters["engine_s"] = engine;
  state.counters["prepare_s"] = prepare;
  state.counters["read_s"] = read;
  state.counters["read_overhead_pct"] = (read / engine - 1) * 100;
  state.counters["rss_growth_MB"] = rssLast - rssFirst;
  state.counters["included"] = runState().IncludedItems.Count();
  state.counters["leftovers"] = runState().LeftoverWords.Count();
  DM().Table1.close();
  DM().TempTable.close();
  twCommon_ContentAnalysis_Clear(0);
}

BENCHMARK(BM_Overhead)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
