// Speed of the stemming preview: rebuilding the index of a 10,000-entry model
// (target under 200 ms) and showing a plain entry with a shorter pattern
// against the American dictionary and 100,000 corpus words (under 100 ms).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <algorithm>

#include "dictionaries/CategoryTree.h"
#include "dictionaries/MatchingWords.h"
#include "dictionaries/TwSpellcheck.h"

using namespace vx;

namespace {

// Each benchmark holds its own static fixture, so the dictionary and tree are built once per
// benchmark, not once per iteration.
struct PreviewFixture {
  TTwSpeller speller;
  CategoryTree tree;
  QStringList exclusion;
  CorpusWords leftover, included;
  bool ready = false;  // the American dictionary is built

  PreviewFixture() {
    speller.AddDictionary(vx::bench::besideExecutable(VX_AMERICAN_DICTIONARY));
    QStringList words = speller.FindMatch(QStringLiteral("????*"));
    for (QString& w : words) w = w.toUpper();
    // Words are uppercased and deduplicated; an empty list leaves ready false, and both benchmarks
    // then skip with an error.
    words.removeDuplicates();
    ready = !words.isEmpty();
    if (!ready) return;
    // 100 categories of 100 words; every tenth entry a pattern.
    for (int c = 0; c < 100; ++c) {
      CategoryItem* category = tree.add(nullptr, QStringLiteral("CAT%1").arg(c));
      for (int i = 0; i < 100; ++i) {
        // The modulo keeps the index inside the list and spreads the picks over the dictionary.
        const QString w = words.value((c * 100 + i) * 7 % words.size());
        // Every tenth entry becomes its first four letters plus '*'; all entries carry " (1)".
        tree.add(category, (i % 10 == 0 ? w.left(4) + u'*' : w) + QStringLiteral(" (1)"));
      }
    }
    // The entry shown by the second benchmark, placed in the first category.
    tree.add(tree.topItems().front().get(), QStringLiteral("RUNNING (1)"));
    for (int i = 0; i < 500; ++i) exclusion << words.value(i * 13 % words.size());
    // 100,000 corpus words: the dictionary's and made-up ones.
    for (int i = 0; leftover.size() < 100000; ++i)
      leftover.emplace_back(i < words.size() ? words[i] : QStringLiteral("W%1").arg(i), i % 50 + 1);
    std::sort(leftover.begin(), leftover.end());
    included = {{QStringLiteral("RUNNING"), 12}};
  }
};

void BM_MatchIndexRebuild(benchmark::State& state) {
  static PreviewFixture f;
  if (!f.ready) return state.SkipWithError("American.pdct is not built");
  MatchIndex index;
  for (auto _ : state) {
    index.Rebuild(f.tree, f.exclusion);
    benchmark::DoNotOptimize(index.words.size());
  }
}
BENCHMARK(BM_MatchIndexRebuild)->Unit(benchmark::kMillisecond);

void BM_ShowEntryWithPattern(benchmark::State& state) {
  static PreviewFixture f;
  if (!f.ready) return state.SkipWithError("American.pdct is not built");
  MatchIndex index;
  MatchSources sources;
  sources.tree = &f.tree;
  sources.exclusion = &f.exclusion;
  sources.leftover = &f.leftover;
  sources.included = &f.included;
  // f is static, so the lambda can use it without capturing.
  sources.dictionaryMatches = [](const QString& pattern) {
    QStringList out = f.speller.FastFindMatch(pattern);
    for (QString& w : out) w = w.toUpper();
    return out;
  };
  index.Rebuild(f.tree, f.exclusion);
  int origin = 0;
  const std::vector<CategoryItem*> all = f.tree.items();
  // origin is the position of the RUNNING entry in the order items() returns.
  for (int i = 0; i < static_cast<int>(all.size()); ++i)
    if (all[i]->text == QStringLiteral("RUNNING (1)")) origin = i;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        MatchRows(index, sources, QStringLiteral("RUNNING"), origin, 3, false));
}
BENCHMARK(BM_ShowEntryWithPattern)->Unit(benchmark::kMillisecond);

}  // namespace
