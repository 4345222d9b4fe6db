// Text engine throughput on generated English prose with a 1,000-entry
// dictionary (words, patterns, phrases) and a stop list. Bytes are the UTF-8
// size of the text; 16 MB, and 256 MB for the speed at scale.
// Run: build/bench/bin/bench_twcommon
#include <benchmark/benchmark.h>

#include "CorpusGenerator.h"
#include "Engine.h"
#include "Tokenizer.h"

namespace {

using vx::bench::CorpusGenerator;
using vx::twc::Instance;

struct Corpus {
  std::vector<std::u16string> docs;
  size_t bytes = 0;
  std::u16string dictionary, stopWords;
};

Corpus makeCorpus(size_t bytes) {
  Corpus c;
  CorpusGenerator g;
  c.docs = g.documents(bytes);
  for (const auto& d : c.docs) c.bytes += CorpusGenerator::utf8Size(d);
  c.dictionary = g.dictionary(1000);
  c.stopWords = g.stopWords(100);
  return c;
}

const Corpus& corpus() {
  static Corpus c = makeCorpus(16u << 20);
  return c;
}

// For the speed at scale, where what grows with the vocabulary (each
// worker's types, the merge) no longer counts; made only when asked for.
const Corpus& largeCorpus() {
  static Corpus c = makeCorpus(size_t(256) << 20);
  return c;
}

void configure(Instance& e, bool dictionary, bool stemming, const Corpus& c = corpus()) {
  e.setEmbeddedCharacters(u"'-");
  e.setExclusionList(c.stopWords);
  if (dictionary) e.setDictionary(c.dictionary);
  if (stemming) {
    e.setStemmerLanguage(u"English");
    e.setStemmerActive(true);
  }
}

// One run as the program makes it: configure, process every document, then
// read the categories, the leftover words and their frequencies and cases.
// Every hit location is indexed by the time EndUpdate returns; `indexed`
// also calls the program's wait for indexing.
// state.range(0): worker threads of the batch (1: the calling thread only).
void run(benchmark::State& state, bool dictionary, bool stemming, bool indexed,
         const Corpus& c = corpus()) {
  uint64_t tokens = 0;
  size_t memory = 0;
  for (auto _ : state) {
    auto e = std::make_unique<Instance>(1);
    e->setWorkerThreads(int(state.range(0)));
    configure(*e, dictionary, stemming, c);
    e->beginUpdate();
    uint32_t rec = 0;
    for (const auto& d : c.docs) e->processText(d, ++rec, 1);
    e->endUpdate();
    std::u16string categories = vx::twc::join(e->categories());
    std::u16string leftovers = vx::twc::join(e->leftovers());
    benchmark::DoNotOptimize(e->frequencies(categories, 0, 0, false));
    benchmark::DoNotOptimize(e->frequencies(leftovers, 0, 0, true));
    benchmark::DoNotOptimize(e->numberOfRecords(leftovers, true));
    tokens = e->counters().tokens;
    if (indexed) e->waitForJobs();
    state.PauseTiming();
    memory = e->memoryBytes();
    e.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * c.bytes));
  state.counters["tokens"] = double(tokens);
  state.counters["bytes/token kept"] = double(memory) / double(tokens);
}

void BM_Tokenize(benchmark::State& state) {
  const Corpus& c = corpus();
  vx::twc::CharTable table;
  table.build(u"", u"'-", false);
  vx::twc::Scanner scanner(table);
  vx::twc::ScanOptions opt;
  size_t tokens = 0;
  for (auto _ : state) {
    for (const auto& d : c.docs) {
      vx::twc::ScanStats st;
      scanner.scan(
          d.data(), d.size(), opt, [&](auto...) { ++tokens; }, st);
    }
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(int64_t(state.iterations() * c.bytes));
}

void BM_CountWords(benchmark::State& state) { run(state, false, false, false); }
void BM_Categorize(benchmark::State& state) { run(state, true, false, false); }
void BM_CategorizeStemmed(benchmark::State& state) { run(state, true, true, false); }
void BM_CategorizeAndIndex(benchmark::State& state) { run(state, true, false, true); }
void BM_CategorizeLarge(benchmark::State& state) { run(state, true, false, false, largeCorpus()); }

void BM_KwicLocations(benchmark::State& state) {
  const Corpus& c = corpus();
  Instance e(1);
  configure(e, true, false);
  e.beginUpdate();
  uint32_t rec = 0;
  for (const auto& d : c.docs) e.processText(d, ++rec, 1);
  e.endUpdate();
  auto leftovers = e.leftovers();
  std::u16string word = leftovers[leftovers.size() / 3];
  size_t n = 0;
  for (auto _ : state) {
    n = e.locations(u"CAT7", u"W", 0, 0, vx::twc::LocationKind::Category, false).size();
    n += e.locations(word, u"S", 0, 0, vx::twc::LocationKind::Leftover, false).size();
  }
  state.counters["locations"] = double(n);
}

}  // namespace

BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountWords)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Categorize)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategorizeStemmed)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategorizeAndIndex)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategorizeLarge)
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_KwicLocations)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
