// Charts: the word cloud laid out and drawn.
// Targets: 500 words on 1200 × 800 in under 1 s; 2,000 words in under 5 s.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <random>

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

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
