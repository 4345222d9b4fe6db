// The sentence cleaner over generated documents (one core):
//   BM_CleanSentences  SaveCleanSentence on 5 KB documents into "sentences.txt": the cleaner
//                      should keep at least 40 MB/s
//   BM_CleanInMemory   the same text cleaned in memory and its word list drawn
//   BM_TokenCounts     the word count of the automatic spelling correction on the upper-cased
//                      text, with no allocation per known word: at least 80 MB/s
// "maxRssMB" shows memory following the vocabulary, not the corpus.
#include <benchmark/benchmark.h>

#include <QDir>
#include <random>

#include "BenchSupport.h"
#include "dictionaries/TwSpellcheck.h"
#include "engine/TextCleaner.h"

using namespace vx;

namespace {

QString documentFor(int i, std::mt19937& rng) {
  static const char* words[] = {"tax",    "income", "the",   "market", "policy", "growth",
                                "rate",   "bank",   "of",    "and",    "public", "report",
                                "budget", "trade",  "price", "labour", "credit", "value"};
  std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1);
  QString doc;
  while (doc.size() < 5000) {
    for (int w = 0; w < 14; ++w) doc += QLatin1String(words[pick(rng)]) + QLatin1Char(' ');
    // Some rare words keep the vocabulary growing a little.
    doc += QStringLiteral("item%1, (really) end.\r\n").arg(i % 5000);
  }
  return doc;
}

const QStringList& corpus() {
  static const QStringList docs = [] {
    std::mt19937 rng(7);
    QStringList out;
    for (int i = 0; i < 2000; ++i) out << documentFor(i, rng);
    return out;
  }();
  return docs;
}

qint64 corpusBytes() {
  qint64 n = 0;
  for (const QString& d : corpus()) n += d.toUtf8().size();
  return n;
}

void BM_CleanSentences(benchmark::State& state) {
  const QString file = QDir(bench::folder("vx-bench-textclean")).filePath("sentences.txt");
  const qint64 bytes = corpusBytes();
  for (auto _ : state) {
    TTextCleaner cleaner;
    cleaner.AdjustCharacters(false, QString(), QString());
    cleaner.OpenTextfile(file);
    for (int i = 0; i < corpus().size(); ++i) cleaner.SaveCleanSentence(corpus()[i], i + 1);
    cleaner.CloseTextFile();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["maxRssMB"] = bench::maxRssMB();
}
BENCHMARK(BM_CleanSentences)->Unit(benchmark::kMillisecond);

void BM_CleanInMemory(benchmark::State& state) {
  const qint64 bytes = corpusBytes();
  for (auto _ : state) {
    TTextCleaner cleaner;
    cleaner.AdjustCharacters(false, QString(), QString());
    QStringList lines;
    for (const QString& d : corpus()) {
      lines.clear();
      cleaner.TextToCleanSentence(d, lines);
    }
    TTextCleaner::FreqList high, low;
    cleaner.GetHighAndLowFreqList(high, low, 5, 3);
    benchmark::DoNotOptimize(high.size());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["maxRssMB"] = bench::maxRssMB();
}
BENCHMARK(BM_CleanInMemory)->Unit(benchmark::kMillisecond);

void BM_TokenCounts(benchmark::State& state) {
  const qint64 bytes = corpusBytes();
  QStringList upper;
  for (const QString& d : corpus()) upper << d.toUpper();
  for (auto _ : state) {
    TokenFrequencies counts(false);
    for (int i = 0; i < upper.size(); ++i) counts.SplitIntoTokens(upper[i], i + 1);
    benchmark::DoNotOptimize(counts.counts().size());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["maxRssMB"] = bench::maxRssMB();
}
BENCHMARK(BM_TokenCounts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
