// Named-entity extraction over generated documents of about 1 KB, each with a
// few capitalised names among lower-case prose, streamed without being kept.
//   NamedEntities/1000000/8  about 1 GB on 8 workers: target under 60 s
//   NamedEntities/1000000/1  the same on one thread: target under 4 minutes
//   NamedEntities/20000/N    a quick look at both
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <random>

#include "frequencies/NamedEntities.h"
#include "frequencies/Phrases.h"

using namespace vx;

namespace {

// Supplies documents on demand, so none of them is stored. Each record's text is rebuilt from a
// generator seeded with the record number, so asking for the same record twice gives the same
// text.
class GeneratedDocuments : public PhraseDocuments {
 public:
  explicit GeneratedDocuments(int count) : count_(count) {
    const char* words[] = {"the",      "market",   "report",  "said",    "that", "prices",
                           "rose",     "after",    "a",       "meeting", "with", "officials",
                           "from",     "several",  "regions", "during",  "week", "and",
                           "analysts", "expected", "further", "gains"};
    for (const char* w : words) words_ << QString::fromLatin1(w);
    const char* names[] = {
        "Anna Berg",     "Bank of America", "New York", "Oslo", "John F. Kennedy",
        "Baker & Baker", "UNESCO",          "eBay",     "Łódź", "Mr Smith"};
    for (const char* n : names) names_ << QString::fromUtf8(n);
  }
  int recordCount() override { return count_; }
  // Whole sentences are appended until the text reaches 1000 characters, so a document overshoots
  // by at most one sentence. Each sentence is "The ", then 14 vocabulary words, each followed by a
  // name with a chance of one in seven, then "today. ". The result is a one-element list.
  QStringList documents(int record) override {
    // A fresh generator per call keeps the output independent of call order and of which worker
    // asks.
    std::mt19937 draw{quint32(record)};
    QString text;
    text.reserve(1100);
    while (text.size() < 1000) {
      text += QStringLiteral("The ");
      for (int w = 0; w < 14; ++w) {
        text += words_[int(draw() % words_.size())];
        text += u' ';
        // The name index takes another draw, so later words depend on whether a name was inserted.
        if (draw() % 7 == 0) {
          text += names_[int(draw() % names_.size())];
          text += u' ';
        }
      }
      text += QStringLiteral("today. ");
    }
    return {text};
  }

 private:
  int count_;
  QStringList words_, names_;
};

// Argument 0 is the number of documents and argument 1 the number of workers passed to Scan. The
// entity lists are built once, outside the timed loop, and only the size of the final rows is kept
// alive.
void BM_NamedEntities(benchmark::State& state) {
  const NamedEntityLists lists = InitializeNER({});
  // The count is captured by value, so the hook stays valid after this function's locals are gone.
  namedEntityHost().caseCount = [n = int(state.range(0))] { return n; };
  for (auto _ : state) {
    GeneratedDocuments docs(int(state.range(0)));
    const NamedEntityScanner scan =
        namedEntities().Scan(docs, lists, false, false, int(state.range(1)));
    const auto rows = FinalizeAndOutputNER(scan, lists, {3, {}, {}}, nullptr);
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(BM_NamedEntities)
    ->Args({20000, 1})
    ->Args({20000, 8})
    ->Args({1000000, 8})
    ->Args({1000000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

// Creates the Qt application object before any benchmark runs and keeps it until they all finish,
// which BENCHMARK_MAIN would not do.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
