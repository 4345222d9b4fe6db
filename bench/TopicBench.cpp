// Topic extraction: the engine's NMF on generated similarity matrices, the factor
// analysis with varimax, and the estimated frequencies of 100 topics.
// Targets: NMF of 1,000 items, 20 topics, 2,000 iterations under 5 s, of 5,000 items
// under 2 minutes on 4 cores; factor analysis of 2,000 items under 15 s on one core;
// the estimated frequencies of 100 topics over 1,000,000 cases under 20 s; the
// misspellings of 100,000 leftover words against 3,000 topic words under 20 s on one
// core; phrases and names for 300 topics from 6,650 phrases under 60 s; the results
// view of 5,000 words x 300 topics under 1 s; the map of 300 topics under 2 s; a whole
// run on 1,000,000 generated documents (VX_BENCH_CASES), 5,000 items, 20 topics
// (occurrences by sentence, similarity, NMF, coherence) under 4 minutes on 8 cores with a
// peak resident size under 1.5 GB.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <random>
#include <thread>

#include "EngineBenchCorpus.h"
#include "Nmf.h"
#include "topics/DewFactor.h"
#include "topics/Enrichment.h"
#include "topics/Suggestions.h"
#include "topics/TopicFiles.h"
#include "topics/TopicModeling.h"
#include "topics/TopicRun.h"
#include "topics/TopicViews.h"

namespace vx {
namespace {

// A block-structured similarity: items of one of k groups resemble each other.
std::vector<double> similarity(int n, int k) {
  // A fixed seed keeps the matrix identical across runs and benchmarks.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(0.0, 0.1);
  std::vector<double> s(size_t(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      // The diagonal is 1 with no noise drawn; other pairs in the same residue class get 0.5 plus
      // noise in [0, 0.1), and the rest get noise only. With k = 20, items 3 and 23 score about
      // 0.5 to 0.6, while items 3 and 4 score below 0.1.
      const double v = i == j ? 1.0 : (i % k == j % k ? 0.5 : 0.0) + noise(rng);
      // Only the upper triangle is drawn, and each value is mirrored, so the matrix stays
      // symmetric.
      s[size_t(i) * n + j] = s[size_t(j) * n + i] = v;
    }
  return s;
}

void BM_Nmf(benchmark::State& state) {
  const int n = int(state.range(0)), k = 20;
  const std::vector<double> x = similarity(n, k);
  for (auto _ : state) {
    // The problem is the n x n similarity factored into k = 20 topics.
    twc::NmfProblem p{x.data(), size_t(n), size_t(n), size_t(k)};
    std::vector<double> w, h;
    twc::nmfRandomStart(p, 1, w, h);
    twc::nmfMultiplicative(p, 2000, w, h, 4);
    benchmark::DoNotOptimize(h.data());
  }
}
// Each of 1,000 and 5,000 items runs once, because one factorisation takes seconds.
BENCHMARK(BM_Nmf)->Arg(1000)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1);

// The run's engine services over the generated corpus: the engine's occurrence job and
// the NMF the engine's entry point runs.
class CorpusTopicEngine : public TopicEngine {
 public:
  // The engine is given the items as one CRLF-joined string and fills the row matrix. The function
  // polls every 20 ms until the job reports finished, then waits for the remaining jobs before
  // copying the counts into m. The progress callback is ignored.
  void occurrenceMatrix(const QStringList& items, const QString& unit, int window,
                        TtwArrayOfArrayOfLongWord& m, const std::function<void(int)>&) override {
    twc::Instance& e = *bench::engineBenchCorpus().engine;
    const uint32_t n = uint32_t(items.size());
    bench::EngineRowMatrix<uint32_t> counts(n);
    e.createOccurrenceMatrix(items.join(QStringLiteral("\r\n")).toStdU16String(), counts.data(),
                             unit.toStdU16String(), window, u"");
    while (!e.occurrenceMatrixFinished())
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    e.waitForJobs();
    m.resize(int(n), int(n));
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t j = 0; j < n; ++j) m(int(i), int(j)) = counts.at(i, j);
  }
  void nnmf(const TtwArrayOfArrayOfDouble& x, int k, int iterations, int, int seed,
            TtwArrayOfArrayOfDouble& loadings) override {
    const int n = x.rowCount();
    std::vector<double> flat(size_t(n) * n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) flat[size_t(i) * n + j] = std::max(0.0, x.at(i, j));
    twc::NmfProblem p{flat.data(), size_t(n), size_t(n), size_t(k)};
    std::vector<double> w, h;
    twc::nmfRandomStart(p, uint32_t(seed), w, h);
    twc::nmfMultiplicative(p, iterations, w, h, 8);
    // Rows of h are scaled before being copied, row by row, into the k x n loadings; h is read
    // row-major at t * n + j.
    twc::nmfScaleRows(h, size_t(k), size_t(n));
    loadings.resize(k, n);
    for (int t = 0; t < k; ++t)
      for (int j = 0; j < n; ++j) loadings(t, j) = h[size_t(t) * n + j];
  }
};

void BM_WholeTopicRun(benchmark::State& state) {
  const bench::EngineBenchCorpus& c = bench::engineBenchCorpus();
  QStringList items;
  // The items are the first 5,000 corpus words, or all of them when there are fewer, sorted before
  // the run.
  for (size_t i = 0; i < std::min<size_t>(5000, c.words.size()); ++i)
    items << QString::fromStdU16String(c.words[i]);
  items.sort();
  const auto counters = c.engine->counters();
  CorpusTopicEngine engine;
  double peak = 0;
  for (auto _ : state) {
    QTemporaryDir work;
    TopicRunInput in;
    in.items = items;
    in.k = 20;
    in.workFolder = work.path();
    in.isNNMF = true;
    in.SegmentBy = 2;  // sentences
    in.isRandomSeed = false;
    in.SeedValue = QStringLiteral("1");
    in.cases = c.documents;
    in.sentences = double(counters.sentences);
    in.paragraphs = double(counters.paragraphsNotEmpty);
    in.tokens = double(counters.tokens);
    // The run state is global, so the previous segment unit is cleared before each run.
    topicRunState().PreviousSegmentUnit.clear();
    TopicRun run(in, engine);
    // Resident size is sampled at every label the run reports and once more after Execute, so the
    // counter holds the highest sample seen.
    run.label = [&](const QString&) { peak = std::max(peak, bench::residentMB()); };
    benchmark::DoNotOptimize(run.Execute());
    peak = std::max(peak, bench::residentMB());
  }
  state.counters["items"] = items.size();
  state.counters["documents"] = c.documents;
  state.counters["peak MB"] = peak;
}
// Real time is used because the run's work spans several threads.
BENCHMARK(BM_WholeTopicRun)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_FactorAnalysis(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    TDewFactorAnalysis fa(n);
    fa.Similarity = similarity(n, 20);
    fa.ComputeFactor(20, true, true);
    benchmark::DoNotOptimize(fa.Results.RotatedMatrix.data());
  }
}
BENCHMARK(BM_FactorAnalysis)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1);

// Topic t gets the ten names W(10t) to W(10t + 9); for example, topic 3 gets W30 to W39. 100
// topics use 1,000 of the 2,000 names, so the modulo never wraps.
void BM_EstimatedFrequencies(benchmark::State& state) {
  const int topics = 100, items = 2000;
  QStringList names;
  for (int i = 0; i < items; ++i) names << QStringLiteral("W%1").arg(i);
  TopicGrid& g = topicRunState().Grid;
  g.setRowCount(topics);
  for (int t = 0; t < topics; ++t) {
    QStringList words;
    for (int j = 0; j < 10; ++j) words << names[(t * 10 + j) % items];
    g.setCell(t, QStringLiteral("NO"), QString::number(t + 1));
    g.setCell(t, QStringLiteral("KEYWORDS"), words.join(QStringLiteral("; ")));
  }
  QList<quint32> records;
  for (quint32 r = 1; r <= 1000000; ++r) records << r;
  std::vector<double> row(items, 1.0);
  // Every one of the 1,000,000 records returns the same all-ones row of 2,000 values.
  for (auto _ : state) UpdateAllFrequencies(names, records, [&](quint32) { return row; });
}
BENCHMARK(BM_EstimatedFrequencies)->Unit(benchmark::kSecond)->Iterations(1);

// Each of the `length` letters is drawn uniformly from A to Z.
QString word(std::mt19937& rng, int length) {
  std::uniform_int_distribution<int> letter(0, 25);
  QString w;
  for (int i = 0; i < length; ++i) w += QChar(u'A' + letter(rng));
  return w;
}

void BM_FindMisspellings(benchmark::State& state) {
  std::mt19937 rng(11);
  TopicGrid& g = topicRunState().Grid;
  // The grid is global and is reset, so rows left by earlier benchmarks are dropped.
  g = TopicGrid();
  g.setRowCount(300);
  for (int t = 0; t < 300; ++t) {
    QStringList words;
    // Topic words are 6 to 10 letters long (6 + j % 5), and the leftovers below are 6 to 11
    // letters long (6 + i % 6).
    for (int j = 0; j < 10; ++j) words << word(rng, 6 + j % 5);
    g.setCell(t, QStringLiteral("KEYWORDS"), words.join(QStringLiteral("; ")));
  }
  MisspellingServices s;
  // The stubs report no word as existing, offer no suggestions and exclude nothing, so the time is
  // spent in FindMisspellings itself.
  s.wordExists = [](const QString&) { return false; };
  s.suggestions = [](const QString&, double) { return QStringList(); };
  s.applyCase = [](const QString& t) { return t.toUpper(); };
  s.excluded = [](const QString&) { return false; };
  for (int i = 0; i < 100000; ++i) s.leftovers << word(rng, 6 + i % 6);
  for (auto _ : state) FindMisspellings(s);
}
BENCHMARK(BM_FindMisspellings)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PhrasesAndNames(benchmark::State& state) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> score(0.4, 1.0);
  TopicEnrichmentState& st = topicEnrichment();
  st.TPList.clear();
  // The topic numbers run 1, 38, 75 and so on up to 297, which is nine topics per phrase, giving
  // 6,650 x 9 = 59,850 tab-separated entries.
  for (int p = 0; p < 6650; ++p)
    for (int t = 1; t <= 300; t += 37)
      st.TPList.append({QString::number(t) + QStringLiteral("\t") +
                            QString::number(score(rng), 'f', 3) + QStringLiteral("\t0\t") +
                            word(rng, 5) + u' ' + word(rng, 6) + QStringLiteral("\t7"),
                        p});
  // The list is sorted once, outside the timed loop.
  SortByScoreThenText(st.TPList);
  for (auto _ : state) {
    TopicGrid& g = topicRunState().Grid;
    // The grid is rebuilt on every iteration, so each pass starts from the same three keywords per
    // topic.
    g = TopicGrid();
    g.setRowCount(300);
    for (int t = 0; t < 300; ++t) {
      g.setCell(t, QStringLiteral("NO"), QString::number(t + 1));
      g.setCell(t, QStringLiteral("KEYWORDS"), QStringLiteral("ALPHA; BETA; GAMMA"));
    }
    st.TopicGridRows = 300;
    AppendPhrasesToKeywords();
    NameTopics();
  }
}
BENCHMARK(BM_PhrasesAndNames)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ResultsView(benchmark::State& state) {
  QTemporaryDir dir;
  const int words = 5000, topics = 300;
  TtwArrayOfArrayOfDouble l(topics, words);
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> weight(0.0, 1.0);
  QStringList names;
  for (int j = 0; j < words; ++j) names << QStringLiteral("W%1").arg(j);
  for (int t = 0; t < topics; ++t)
    for (int j = 0; j < words; ++j) l(t, j) = weight(rng);
  const QString file = QDir(dir.path()).filePath(QStringLiteral("NMF.OUT"));
  // The 300 x 5,000 random loadings are written once; the loop times only reading them back and
  // taking ten words per topic.
  WriteNmfOut(file, names, l);
  for (auto _ : state) {
    const TopicResults r = LoadTopicResults(file, false);
    benchmark::DoNotOptimize(TopWordRows(r, 10, true));
  }
}
BENCHMARK(BM_ResultsView)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TopicMap(benchmark::State& state) {
  const int n = 300;
  std::mt19937 rng(19);
  std::uniform_real_distribution<double> r(-0.2, 0.8);
  TopicCorrelations c;
  // Every cell starts at 1, so the diagonal stays 1; the off-diagonal values are mirrored from one
  // draw in [-0.2, 0.8).
  c.r.assign(n, std::vector<float>(n, 1.f));
  for (int i = 0; i < n; ++i) {
    c.names << QStringLiteral("Topic %1").arg(i + 1);
    for (int j = i + 1; j < n; ++j)
      c.r[size_t(i)][size_t(j)] = c.r[size_t(j)][size_t(i)] = float(r(rng));
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComputeTopicMap(c));
    benchmark::DoNotOptimize(TopicLinkList(c));
  }
}
BENCHMARK(BM_TopicMap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
