// Target items against the others, without the engine: the cells of 2,000 rows for
// five targets after a statistic change and the row sort (target under 0.2 s), the
// units two items share among 200,000 each with the texts of 100,000 shared sentences
// listed and marked (target under 5 s), and the proximity rows of five targets over
// 7,000 items. The engine's occurrence matrix by sentence over 1,000,000 documents is
// measured in bench_cooccurrence (first display under 20 s).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <random>

#include "cooccurrence/ItemMatrix.h"
#include "cooccurrence/Proximity.h"
#include "cooccurrence/UnitHits.h"

namespace vx {
namespace {

OccurrenceCounts counts(int n) {
  std::mt19937 rng(3);
  TtwMatrix<quint32> m(n, n);
  QStringList items;
  for (int i = 0; i < n; ++i) {
    items << QStringLiteral("ITEM%1").arg(i, 5, 10, QChar('0'));
    m(i, i) = std::uniform_int_distribution<quint32>(50, 50000)(rng);
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      m(i, j) = std::uniform_int_distribution<quint32>(0, std::min(m(i, i), m(j, j)) / 4)(rng);
  OccurrenceCounts c;
  c.assign(items, std::move(m), "S", 5000000);
  return c;
}

void BM_StatisticChange(benchmark::State& state) {
  const OccurrenceCounts c = counts(2000);
  const QStringList targets = c.items().mid(0, 5);
  QStringList rows = c.items().mid(5);
  int statistic = 0;
  for (auto _ : state) {
    statistic = (statistic + 1) % 7;
    std::vector<std::pair<double, QString>> keyed;
    for (const QString& r : rows) {
      for (const QString& t : targets) benchmark::DoNotOptimize(c.cellText(statistic, t, r));
      keyed.emplace_back(MatrixSortKey(c.cellText(statistic, targets[0], r)), r);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
  }
}
BENCHMARK(BM_StatisticChange)->Unit(benchmark::kMillisecond);

class GeneratedTexts : public UnitTextSource {
 public:
  QStringList documentVariables() const override { return {"TEXT"}; }
  void goToCase(quint32) override {}
  QString caseDescription() override { return QStringLiteral("Case"); }
  QString documentText(int) override {
    return QStringLiteral("The apple and the banana. A banana, an apple! Nothing here.");
  }
  QStringList sentences(const QString& text) override {
    return text.split(QStringLiteral(". "), Qt::SkipEmptyParts);
  }
};

void BM_SegmentsOfAPair(benchmark::State& state) {
  // 200,000 sentences of each item, one in two shared: 100,000 hits over 50,000 cases.
  TtwArrayOfExpressionLocation a, b;
  for (quint32 k = 0; k < 200000; ++k) {
    TtwExpressionLocation l;
    l.RecordNo = k / 4 + 1;
    l.DocumentNo = 1;
    l.ParagraphNo = 1;
    l.SentenceNo = k % 4 + 1;
    a.push_back(l);
    l.SentenceNo = (k % 2 == 0) ? k % 4 + 1 : 9;
    l.RecordNo = k % 2 == 0 ? k / 4 + 1 : k + 1000000;
    b.push_back(l);
  }
  GeneratedTexts texts;
  UnitHitOptions o;
  o.unit = "S";
  o.columnExpressions = {"APPLE"};
  o.rowExpressions = {"BANANA"};
  for (auto _ : state) {
    const std::vector<LocationKey> shared = SharedUnits(a, b, "S");
    benchmark::DoNotOptimize(ListUnitHits(shared, o, texts).size());
  }
}
BENCHMARK(BM_SegmentsOfAPair)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ProximityRows(benchmark::State& state) {
  const int n = 7000;
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> u(0, 1);
  QStringList items;
  for (int i = 0; i < n; ++i) items << QStringLiteral("ITEM%1").arg(i, 5, 10, QChar('0'));
  TCrossArray table(std::size_t(n) * n + 1);
  const QStringList targets = items.mid(0, 5);
  for (int t = 1; t <= 5; ++t)
    for (int k = 1; k <= n; ++k) table[PairIndex(t, k, n)] = {k % 50, u(rng)};
  for (auto _ : state) {
    const std::vector<ProximityRow> rows = ProximityRows(items, table, targets);
    benchmark::DoNotOptimize(SelectClosestItems(rows, targets, 30, true).size());
  }
}
BENCHMARK(BM_ProximityRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
