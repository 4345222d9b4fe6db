// Keyword-in-context at its row limit: a word with 300,000 hits spread over
// 1,000,000 generated documents. Measured from the engine's locations on:
// the rows built (each document read once, contexts cut by paragraph), and
// the "Keyword & Before" sort of those rows. Targets: under 3 s and 1 s.
#include <benchmark/benchmark.h>

#include <random>

#include "CorpusGenerator.h"
#include "kwic/KwicSearch.h"
#include "kwic/KwicTable.h"

namespace vx {
namespace {

constexpr int kDocuments = 1000000;
constexpr int kHits = 300000;

// Documents drawn from a pool of generated prose; every hit document holds the
// keyword in its first paragraph.
class GeneratedCases : public KwicCaseSource {
 public:
  GeneratedCases() {
    bench::CorpusOptions options;
    options.documentWords = 120;
    bench::CorpusGenerator generator(options);
    for (int i = 0; i < 997; ++i) {
      QString text = QString::fromStdU16String(generator.document());
      const qsizetype middle = text.indexOf(u' ', text.size() / 3);
      text.insert(middle < 0 ? 0 : middle + 1, QStringLiteral("harbour "));
      pool_.push_back(text);
    }
  }
  QStringList documentVariables() const override { return {"TEXT"}; }
  QStringList independentVariables() const override { return {"REGION"}; }
  int recordCount() override { return kDocuments; }
  void goToRecord(quint32 record) override { current_ = record; }
  QString documentText(int) override { return pool_[current_ % pool_.size()]; }
  QStringList variableValues() override { return {current_ % 2 ? "North" : "South"}; }
  bool caseHasNoMissing() override { return true; }

  TtwArrayOfExpressionLocation locations() const {
    TtwArrayOfExpressionLocation found;
    found.reserve(kHits);
    for (int h = 0; h < kHits; ++h) {
      const quint32 record = quint32(1 + qint64(h) * kDocuments / kHits);
      const QString& text = pool_[record % pool_.size()];
      TtwExpressionLocation l;
      l.RecordNo = record;
      l.DocumentNo = 1;
      l.ExpressionPosStart = quint32(text.indexOf(QStringLiteral("harbour ")) + 1);
      l.ExpressionPosEnd = l.ExpressionPosStart + 6;
      found.push_back(l);
    }
    return found;
  }

 private:
  std::vector<QString> pool_;
  quint32 current_ = 0;
};

GeneratedCases& cases() {
  static GeneratedCases c;
  return c;
}

void BM_KwicRowsFromLocations(benchmark::State& state) {
  const TtwArrayOfExpressionLocation locations = cases().locations();
  KwicContextOptions options;
  options.mode = ContextParagraph;
  for (auto _ : state) {
    KwicTable table;
    table.layout = KwicLayoutFor(cases());
    BuildKwicRows(table, cases(), locations, options);
    benchmark::DoNotOptimize(table.rows.data());
    state.counters["rows"] = double(table.rows.size());
  }
}
BENCHMARK(BM_KwicRowsFromLocations)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KwicSortKeywordAndBefore(benchmark::State& state) {
  KwicTable built;
  built.layout = KwicLayoutFor(cases());
  KwicContextOptions options;
  options.mode = ContextParagraph;
  BuildKwicRows(built, cases(), cases().locations(), options);
  std::mt19937 shuffle(7);
  for (auto _ : state) {
    state.PauseTiming();
    KwicTable table = built;
    std::shuffle(table.rows.begin(), table.rows.end(), shuffle);
    state.ResumeTiming();
    SortKwicRows(table, 1, [](const QString&) { return KwicValueKind::Text; });
    benchmark::DoNotOptimize(table.rows.data());
  }
}
BENCHMARK(BM_KwicSortKeywordAndBefore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
