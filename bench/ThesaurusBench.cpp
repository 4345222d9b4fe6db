// Speed of the English look-ups: opening the WordNet database (target under
// 100 ms), one definition look-up (under 1 ms), and the suggested words of a
// 2,000-entry model with the American dictionary and the WordNet package
// (under 10 s), one core.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QDir>
#include <QSet>
#include <algorithm>
#include <random>

#include "dictionaries/MyThs.h"
#include "dictionaries/SuggestedWords.h"
#include "dictionaries/TwSpellcheck.h"
#include "dictionaries/WordNet.h"

using namespace vx;

namespace {

// Each iteration constructs and then destroys a WordNet, so opening the database is inside the
// timed loop; passing isOpen to DoNotOptimize keeps the construction from being optimised away.
void BM_OpenWordNet(benchmark::State& state) {
  for (auto _ : state) {
    WordNet db;
    benchmark::DoNotOptimize(db.isOpen());
  }
}
BENCHMARK(BM_OpenWordNet)->Unit(benchmark::kMillisecond);

void BM_Definition(benchmark::State& state) {
  // The shared database is obtained once, outside the loop, so only the look-ups are timed.
  const WordNet& db = englishWordNet();
  const QStringList words = {"car", "running", "geese", "happy", "bank", "run", "tree"};
  int i = 0;
  // The index cycles through the seven words: at i = 8, 8 % 7 = 1 gives "running".
  for (auto _ : state) benchmark::DoNotOptimize(db.Definitions(words[i++ % words.size()]));
}
BENCHMARK(BM_Definition)->Unit(benchmark::kMicrosecond);

void BM_SuggestedWords(benchmark::State& state) {
  TTwSpeller speller;
  speller.AddDictionary(vx::bench::besideExecutable(VX_AMERICAN_DICTIONARY));
  // The thesaurus gets a working folder under the system temp path; mkpath creates it when it is
  // absent and leaves it as it is when it exists.
  const QString work = QDir::tempPath() + QStringLiteral("/vx-bench-thesaurus");
  QDir().mkpath(work);
  TThesaurus thesaurus(vx::bench::besideExecutable(VX_WORDNET_PACKAGE), work);
  // 2,000 dictionary words in 40 categories.
  QStringList words = speller.FindMatch(QStringLiteral("?????*"));
  // A fixed seed makes the shuffle repeatable, so every run builds the model from the same words;
  // the loops below read indexes up to 39 * 50 + 49 = 1999, so the match must return at least
  // 2,000 words.
  std::mt19937 rng(7);
  std::shuffle(words.begin(), words.end(), rng);
  std::vector<SuggestTreeEntry> entries;
  QSet<QString> model;
  for (int c = 0; c < 40; ++c) {
    const QString category = QStringLiteral("CAT%1").arg(c);
    // Each category hangs under \TOP with the flag true; its 50 words follow with the flag false,
    // a " (1)" suffix and the path \TOP\CATn, while the model set keeps the bare upper-case word.
    entries.push_back({category, QStringLiteral("\\TOP"), true});
    for (int i = 0; i < 50; ++i) {
      const QString w = words[c * 50 + i].toUpper();
      entries.push_back({w + QStringLiteral(" (1)"), QStringLiteral("\\TOP\\") + category, false});
      model.insert(w);
    }
  }
  SuggestContext context;
  context.findMatch = [&speller](const QString& p) { return speller.FastFindMatch(p); };
  // A word counts as covered only when its upper-case form is one of the 2,000 model words, which
  // matches caseRule's upper-casing.
  context.covered = [&model](const QString& w) { return model.contains(w); };
  context.synonyms = [&thesaurus](const QString& w) {
    return ThesaurusLines(thesaurus.GetSynonymsWithForms(w));
  };
  context.caseRule = [](const QString& t) { return t.toUpper(); };
  for (auto _ : state) benchmark::DoNotOptimize(FindSuggestedWords(entries, context));
}
BENCHMARK(BM_SuggestedWords)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
