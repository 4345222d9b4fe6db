// Word-vector table: loading 65,500 x 100 vectors (target under 1.5 s), FindSimilar on
// them (under 30 ms), the phrase and sentence indexes over the sentences of 1,000,000
// generated documents with 6,650 phrases (under 30 s; VX_BENCH_CASES sets the number of
// documents), topic vectors of 300 topics (under 30 s), and vx-word2vec on 100 MB of
// sentences (under 60 s on 8 cores).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <random>

#include "BenchSupport.h"
#include "classification/WordEmbedding.h"

namespace {

using vx::ScoredList;
using vx::TWordEmbedding;

// Words are named "W" plus their index, so the vector file, the corpus and the phrases share one
// vocabulary: word(12) is "W12", which FindSimilar's expression names.
QByteArray word(int i) { return "W" + QByteArray::number(i); }

// The path does not depend on words or dims, so a file from an earlier run is reused as it is. A
// new file has a header line with the word count and dimensions, then one line per word with dims
// values in [-1, 1), six decimals each, from a fixed seed.
QString vectorFile(int words, int dims) {
  const QString path = vx::bench::folder("vx-embedding") + "/vectors.w2v";
  if (QFile::exists(path)) return path;
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> uni(-1, 1);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(QByteArray::number(words) + " " + QByteArray::number(dims) + "\n");
  QByteArray line;
  for (int i = 0; i < words; ++i) {
    line = word(i);
    for (int k = 0; k < dims; ++k) line += ' ' + QByteArray::number(uni(gen), 'f', 6);
    f.write(line + " \n");
  }
  return path;
}

// Sentences of `documents` documents (three of ten words each) over `vocabulary` words,
// and `phrases` two-word phrases with 20 sentences each.
void writeCorpus(const QString& folder, int documents, int vocabulary, int phrases) {
  // hits.sen is written after sentences.txt, so its presence is taken to mean both files exist; a
  // folder with only sentences.txt is written again.
  if (QFile::exists(folder + "/hits.sen")) return;
  std::mt19937 gen(5);
  QFile s(folder + "/sentences.txt");
  s.open(QIODevice::WriteOnly);
  QByteArray line;
  for (int d = 1; d <= documents; ++d)
    for (int k = 0; k < 3; ++k) {
      // Each line holds the document number, a tab and ten blank-separated words, ending in CRLF,
      // so the file has three lines per document.
      line = QByteArray::number(d) + '\t';
      for (int w = 0; w < 10; ++w) line += word(int(gen() % vocabulary)) + ' ';
      line.chop(1);
      s.write(line + "\r\n");
    }
  QFile h(folder + "/hits.sen");
  h.open(QIODevice::WriteOnly);
  const unsigned lines = unsigned(documents) * 3;
  for (int p = 0; p < phrases; ++p) {
    line = word(p) + ' ' + word(p + 1);
    // Phrase p is word(p) and word(p+1), so consecutive phrases share a word. Its 20 numbers fall
    // in 0..lines-1, for example 0..2,999,999 for 1,000,000 documents, and may repeat.
    for (int k = 0; k < 20; ++k) line += '\t' + QByteArray::number(gen() % lines);
    h.write(line + '\n');
  }
}

void BM_LoadVectors(benchmark::State& state) {
  const QString path = vectorFile(65500, 100);
  TWordEmbedding table;
  // Each iteration reloads the same file into the same table, and the rows counter reports the
  // last load.
  for (auto _ : state) table.FastLoadFromTextFile(path);
  state.counters["rows"] = table.NbRows;
}
BENCHMARK(BM_LoadVectors)->Unit(benchmark::kMillisecond);

void BM_FindSimilar(benchmark::State& state) {
  TWordEmbedding table;
  table.FastLoadFromTextFile(vectorFile(65500, 100));
  ScoredList result;
  // result is reused across iterations, and the hits counter reports its size after the last call
  // with threshold 0.3.
  for (auto _ : state) table.FindSimilar(QStringLiteral("W12 - W345 + W6789"), result, 0.3);
  state.counters["hits"] = double(result.size());
}
BENCHMARK(BM_FindSimilar)->Unit(benchmark::kMillisecond);

void BM_LoadPhrasesAndSentences(benchmark::State& state) {
  const QString folder = vx::bench::folder("vx-embedding") + "/corpus";
  QDir().mkpath(folder);
  writeCorpus(folder, vx::bench::caseCount(1000000), 65500, 6650);
  TWordEmbedding table;
  table.FastLoadFromTextFile(vectorFile(65500, 100));
  for (auto _ : state) {
    // The sentences are cleared first, so each load starts from an empty index.
    table.ClearSentences();
    table.LoadPhrasesAndSentences(folder + "/hits.sen", folder + "/sentences.txt", nullptr, 5,
                                  6650);
  }
  state.counters["phrases"] = table.PhraseIndex2.size();
}
BENCHMARK(BM_LoadPhrasesAndSentences)->Unit(benchmark::kSecond)->Iterations(1);

void BM_CreateTopicVectors(benchmark::State& state) {
  const QString folder = vx::bench::folder("vx-embedding") + "/topics";
  QDir().mkpath(folder);
  const int words = 5000, topics = 300;
  // A vocabulary of 5,000 keeps every sentence word among the NMF.OUT columns written below. This
  // corpus has a fixed 20,000 documents, not VX_BENCH_CASES.
  writeCorpus(folder, 20000, words, 6650);
  {
    std::mt19937 gen(9);
    // NMF.OUT is rewritten on every run: a header row of the 5,000 words, then one row of 5,000
    // weights per topic, tab-separated. A rate of 20 gives a mean weight of 0.05.
    std::exponential_distribution<double> weight(20);
    QFile f(folder + "/NMF.OUT");
    f.open(QIODevice::WriteOnly);
    QByteArray line;
    for (int i = 0; i < words; ++i) line += word(i) + '\t';
    f.write(line + '\n');
    for (int t = 0; t < topics; ++t) {
      line.clear();
      for (int i = 0; i < words; ++i) line += QByteArray::number(weight(gen), 'f', 4) + '\t';
      f.write(line + '\n');
    }
  }
  TWordEmbedding table;
  table.LoadTopicModel(folder + "/NMF.OUT");
  table.LoadPhrasesAndSentences(folder + "/hits.sen", folder + "/sentences.txt", nullptr, 5, 6650);
  for (auto _ : state) {
    ScoredList tp, fp;
    table.CreateTopicVectors(0.1, 0.2, tp, fp);
    state.counters["topic phrases"] = double(tp.size());
  }
}
BENCHMARK(BM_CreateTopicVectors)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Word2Vec(benchmark::State& state) {
  const QString folder = vx::bench::folder("vx-embedding") + "/w2v";
  QDir().mkpath(folder);
  if (!QFile::exists(folder + "/sentences.txt")) {
    std::mt19937 gen(3);
    // With p = 0.0005 the mean rank is about 2,000, so low-numbered words dominate. Ranks are
    // capped at 65,499 so that every word stays among the names in the vector file.
    std::geometric_distribution<int> rank(0.0005);
    QFile s(folder + "/sentences.txt");
    s.open(QIODevice::WriteOnly);
    QByteArray line;
    // Documents of 12 words are appended until the file's size reaches 100,000,000 bytes.
    for (int d = 1; s.size() < 100'000'000; ++d) {
      line = QByteArray::number(d) + '\t';
      for (int w = 0; w < 12; ++w) line += word(std::min(rank(gen), 65499)) + ' ';
      line.chop(1);
      s.write(line + "\r\n");
    }
  }
  for (auto _ : state) {
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.start(vx::bench::besideExecutable(VX_WORD2VEC_PATH),
               {"-train", "sentences.txt", "-output", "temp.w2v", "-size", "100", "-cbow", "1",
                "-min-count", "5", "-debug", "0"});
    tool.waitForFinished(-1);
    // The wait has no time limit, and a nonzero exit code marks the run as failed.
    if (tool.exitCode() != 0) state.SkipWithError("vx-word2vec failed");
  }
}
BENCHMARK(BM_Word2Vec)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
