// Keyword retrieval by paragraphs over 1,000,000 generated documents: three
// keywords and a second list, grouped, combined (And) and kept for the cases
// passing a variable condition; then the rows of 300,000 hit units, each
// document read once. Targets: under 5 s each.
#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "CorpusGenerator.h"
#include "kwic/KeywordRetrieval.h"

namespace vx {
namespace {

// Record numbers run from 1 to kDocuments, and each keyword list keeps about a third of them, so
// it holds roughly 333,000 locations.
constexpr quint32 kDocuments = 1000000;
constexpr int kParagraphs = 6;

// Each keyword lands on a pseudo-random paragraph of about one document in three.
TtwArrayOfExpressionLocation LocationsOf(int seed) {
  // A fixed seed per keyword makes every list the same on each run and different from the other
  // keywords' lists.
  std::mt19937 random{quint32(seed)};
  TtwArrayOfExpressionLocation found;
  found.reserve(kDocuments / 3 + 1);
  for (quint32 record = 1; record <= kDocuments; ++record) {
    // A nonzero remainder, which comes up two times in three, skips the record. Only records whose
    // draw is divisible by 3 get a location.
    if (random() % 3) continue;
    TtwExpressionLocation l;
    l.RecordNo = record;
    l.DocumentNo = 1;
    // This is a second draw, separate from the one that chose the record. It gives paragraphs 1 to
    // 6; for example, a draw of 13 gives 13 % 6 = 1, which is paragraph 2.
    l.ParagraphNo = 1 + random() % kParagraphs;
    l.Frequency = 1;
    found.push_back(l);
  }
  return found;
}

// The function-local static builds all four lists on the first call only. Later calls return the
// same map.
const std::map<QString, TtwArrayOfExpressionLocation>& Locations() {
  static const std::map<QString, TtwArrayOfExpressionLocation> all = {{"HARBOUR", LocationsOf(1)},
                                                                      {"SHIP", LocationsOf(2)},
                                                                      {"CARGO", LocationsOf(3)},
                                                                      {"STORM", LocationsOf(4)}};
  return all;
}

void BM_RetrievalSearchGroupCombineFilter(benchmark::State& state) {
  // The lambda's deduced return type is a value, so each lookup copies a whole list inside the
  // timed loop. at() throws std::out_of_range for any keyword outside the four.
  const RetrievalLocator locate = [](const QString& keyword, const QString&) {
    return Locations().at(keyword);
  };
  Locations();  // generated once, outside the timing
  std::set<quint32> passing;
  // Odd case numbers from 1 to 999,999 give 500,000 entries. Because they ascend, the end() hint
  // keeps each insertion cheap.
  for (quint32 c = 1; c <= kDocuments; c += 2) passing.insert(passing.end(), c);
  for (auto _ : state) {
    std::vector<HitUnit> first =
        GroupKeywordHits({"HARBOUR", "SHIP", "CARGO"}, UnitParagraphs, 1, locate);
    const std::vector<HitUnit> second = GroupKeywordHits({"STORM"}, UnitParagraphs, 1, locate);
    // The combined result is written into first, which is why it is not const.
    CombineHitLists(first, second, BooleanOr);
    KeepCasesPassing(first, passing);
    // Each iteration overwrites the counter, so the report shows the last pass.
    state.counters["units"] = double(first.size());
    benchmark::DoNotOptimize(first.data());
  }
}
BENCHMARK(BM_RetrievalSearchGroupCombineFilter)->Unit(benchmark::kMillisecond)->Iterations(3);

// Documents from a pool of generated prose, six paragraphs each.
class GeneratedCases : public RetrievalCaseSource {
 public:
  GeneratedCases() {
    bench::CorpusOptions options;
    options.documentWords = 25;
    bench::CorpusGenerator generator(options);
    for (int i = 0; i < 997; ++i) {
      QStringList paragraphs;
      for (int p = 0; p < kParagraphs; ++p)
        paragraphs << QString::fromStdU16String(generator.document());
      pool_.push_back(paragraphs.join(QStringLiteral("\r\n")));
    }
  }
  QStringList documentVariables() const override { return {"TEXT"}; }
  // Every case change is counted, so the "documents read" counter shows how often FillHitRows
  // moved between cases.
  void goToCase(quint32 caseNo) override {
    current_ = caseNo;
    ++reads;
  }
  // Cases cycle through the 997 pooled texts; for example, case 1000 reads pool_[1000 % 997] =
  // pool_[3].
  QString documentText(int) override { return pool_[current_ % pool_.size()]; }
  // Odd cases get "North" and even cases "South".
  QStringList addedValues() override { return {current_ % 2 ? "North" : "South"}; }
  QString caseDescriptor() override { return QString::number(current_); }
  QStringList sentences(const QString& text) override { return {text}; }
  qint64 reads = 0;

 private:
  std::vector<QString> pool_;
  quint32 current_ = 0;
};

void BM_RetrievalRows(benchmark::State& state) {
  GeneratedCases source;
  std::vector<HitUnit> units;
  units.reserve(kRetrievalRowLimit);
  // 300,000 units over 150,000 documents: two paragraphs each.
  for (quint32 c = 1; units.size() < size_t(kRetrievalRowLimit); c += 6)
    for (quint32 p : {2u, 5u}) {
      // Case numbers 1, 7, 13 and so on each give units for paragraphs 2 and 5.
      HitUnit u;
      u.caseNo = c;
      u.document = 1;
      u.paragraph = p;
      u.count = 1;
      u.frequency = 1;
      u.keywords = QStringList{"HARBOUR"};
      units.push_back(u);
    }
  for (auto _ : state) {
    // The counter is reset so that it reflects a single FillHitRows pass.
    source.reads = 0;
    const std::vector<RetrievalRow> rows = FillHitRows(units, UnitParagraphs, source, {});
    state.counters["rows"] = double(rows.size());
    state.counters["documents read"] = double(source.reads);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_RetrievalRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
