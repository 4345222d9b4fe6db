// Charts: the word cloud laid out and drawn, the bubble plot's picture, and the
// histogram and box plot of one variable.
// Targets: 500 words on 1200 × 800 in under 1 s; 2,000 words in under 5 s; a 200 × 200
// bubble table painted in under 300 ms; a histogram and a box plot of 1,000,000 values
// in under 300 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <random>

#include "charts/BubblePlot.h"
#include "charts/VariableChart.h"
#include "charts/WordCloud.h"

namespace vx {
namespace {

// Zipf-like weights over words of 3 to 12 letters.
void fill(TtwWordCloud& cloud, int words) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> length(3, 12), letter(0, 25);
  for (int i = 0; i < words; ++i) {
    QString text;
    for (int k = length(random); k > 0; --k) text += QChar(u'a' + letter(random));
    cloud.AddWord(text, std::max(1, 5000 / (i + 1)));
  }
}

void BM_WordCloudLayout(benchmark::State& state) {
  const int words = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TtwWordCloud cloud;
    cloud.SetRandomSeed(1);
    cloud.SetControlSize(1200, 800);
    cloud.CloudShape = csEllipse;
    cloud.SetCoverage(90);
    fill(cloud, words);
    benchmark::DoNotOptimize(cloud.GenerateCloud(true));
    state.counters["placed"] = cloud.CountVisibleWords();
    state.counters["coverage"] = cloud.CurrentCoverage();
  }
}
BENCHMARK(BM_WordCloudLayout)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BubblePicture(benchmark::State& state) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> value(0, 500);
  std::vector<QStringList> grid(1, QStringList{QString()});
  for (int c = 0; c < 200; ++c) grid[0] << QString("value %1").arg(c);
  for (int r = 0; r < 200; ++r) {
    QStringList row{QString("item %1").arg(r)};
    for (int c = 0; c < 200; ++c) row << QString::number(value(random));
    grid.push_back(row);
  }
  const BubbleTable table = BubbleTableFromGrid(grid, 200);
  BubblePictureLayout layout;
  layout.cellSize = 20;
  for (auto _ : state) benchmark::DoNotOptimize(BubblePicture(table, layout));
}
BENCHMARK(BM_BubblePicture)->Unit(benchmark::kMillisecond)->Iterations(3);

// A million cases of distinct values: classes chosen and counted, then the box.
void BM_HistogramAndBoxPlot(benchmark::State& state) {
  std::mt19937 random(11);
  std::normal_distribution<double> value(50, 12);
  std::vector<ValueCount> values(1000000);
  for (ValueCount& v : values) v = {value(random), 1};
  for (auto _ : state) {
    double lo = values[0].value, hi = lo;
    for (const ValueCount& v : values) {
      lo = std::min(lo, v.value);
      hi = std::max(hi, v.value);
    }
    const HistogramClasses classes = ChooseHistogramClasses(lo, hi);
    benchmark::DoNotOptimize(CountHistogram(classes, values));
    benchmark::DoNotOptimize(ComputeBoxStatistics(values));
  }
}
BENCHMARK(BM_HistogramAndBoxPlot)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
