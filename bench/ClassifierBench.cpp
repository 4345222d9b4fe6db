// The classifiers at scale: 100,000 generated sparse vectors (VX_BENCH_CASES),
// 2,000 features, 10 classes. Targets: naive Bayes learning plus a 10-fold
// hold-out of every case under 2 s on one core; k nearest neighbours (k = 30),
// 10-fold leave-out of every case, under 3 minutes on 8 cores; the statistics
// of all features under 0.5 s.
#include <benchmark/benchmark.h>

#include <QString>
#include <random>
#include <thread>

#include "BenchSupport.h"
#include "classification/FeatureStatistics.h"
#include "classification/MyKnn.h"
#include "classification/MyNB.h"

namespace vx {
namespace {

constexpr int kFeatures = 2000;
constexpr int kClasses = 10;

// These are parallel vectors indexed by case. The folds run from 1 to 10.
struct Corpus {
  std::vector<std::vector<std::pair<int, double>>> cases;  // sparse vectors
  std::vector<QString> classes;
  std::vector<int> folds;
};

const Corpus& corpus() {
  // The lambda runs once, on first use; later calls return the same corpus. VX_BENCH_CASES is read
  // only then.
  static const Corpus c = [] {
    Corpus c;
    const int n = bench::caseCount(100000);
    std::mt19937 random(78);
    // Zipf-like word choice, shifted per class so the classes differ.
    std::vector<double> weights(kFeatures);
    for (int f = 0; f < kFeatures; ++f) weights[static_cast<std::size_t>(f)] = 1.0 / (f + 1);
    std::discrete_distribution<int> word(weights.begin(), weights.end());
    for (int i = 0; i < n; ++i) {
      const int cls = static_cast<int>(random() % kClasses);
      std::vector<double> dense(kFeatures, 0.0);
      const int tokens = 20 + static_cast<int>(random() % 80);
      for (int t = 0; t < tokens; ++t)
        dense[static_cast<std::size_t>((word(random) + cls * 37) % kFeatures)] += 1;
      std::vector<std::pair<int, double>> sparse;
      for (int f = 0; f < kFeatures; ++f)
        if (dense[static_cast<std::size_t>(f)] > 0)
          sparse.emplace_back(f, dense[static_cast<std::size_t>(f)]);
      c.cases.push_back(std::move(sparse));
      c.classes.push_back(QString::number(cls + 1));
      // The fold is drawn last and independently of the class, so each fold holds a mix of
      // classes.
      c.folds.push_back(1 + static_cast<int>(random() % 10));
    }
    return c;
  }();
  return c;
}

// dense is cleared first, so no value from the previous case survives in a reused buffer.
void expand(const std::vector<std::pair<int, double>>& sparse, std::vector<double>& dense) {
  std::fill(dense.begin(), dense.end(), 0.0);
  for (const auto& [f, v] : sparse) dense[static_cast<std::size_t>(f)] = v;
}

void BM_NaiveBayesLearnAndTenFold(benchmark::State& state) {
  const Corpus& c = corpus();
  // One buffer is reused for every case instead of allocating a vector per case.
  std::vector<double> x(kFeatures);
  for (auto _ : state) {
    TMyNaiveBayes nb;
    nb.NumberOfFolds = 10;
    nb.Reset(kFeatures);
    for (std::size_t i = 0; i < c.cases.size(); ++i) {
      expand(c.cases[i], x);
      // Every case is added first. The hold-out pass below needs the complete model with all
      // folds.
      nb.AddExample(c.classes[i], x, c.folds[i]);
    }
    int correct = 0;
    for (std::size_t i = 0; i < c.cases.size(); ++i) {
      expand(c.cases[i], x);
      // A comparison that is true adds 1, so correct counts the cases whose predicted label
      // matches their class.
      correct += nb.ClassifyHoldOut(c.classes[i], x, c.folds[i]) == c.classes[i];
    }
    benchmark::DoNotOptimize(correct);
  }
}
BENCHMARK(BM_NaiveBayesLearnAndTenFold)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KnnTenFoldLeaveOut(benchmark::State& state) {
  const Corpus& c = corpus();
  TKNN knn(kFeatures);
  knn.NumberOfNeighbours = 30;
  std::vector<double> x(kFeatures);
  for (std::size_t i = 0; i < c.cases.size(); ++i) {
    expand(c.cases[i], x);
    // Examples are added before the timed loop, with identifiers i + 1; the queries below use the
    // same numbers.
    knn.AddExample(static_cast<int>(i + 1), c.folds[i], {}, c.classes[i], x);
  }
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<int> correct(static_cast<std::size_t>(threads), 0);
    std::vector<std::thread> workers;
    // Worker w takes cases w, w + threads and so on; with 8 threads, worker 3 takes cases 3, 11,
    // 19 and onward. Each worker has its own query, buffer and slot in correct.
    for (int w = 0; w < threads; ++w)
      workers.emplace_back([&, w] {
        KnnQuery query;
        std::vector<double> q(kFeatures);
        for (std::size_t i = static_cast<std::size_t>(w); i < c.cases.size();
             i += static_cast<std::size_t>(threads)) {
          expand(c.cases[i], q);
          correct[static_cast<std::size_t>(w)] +=
              knn.ClassifyLeaveOut(q, static_cast<int>(i + 1), query) == c.classes[i];
        }
      });
    for (std::thread& t : workers) t.join();
    benchmark::DoNotOptimize(correct);
  }
}
// Real time is used because the work runs on other threads, which the main thread's CPU time would
// not include.
BENCHMARK(BM_KnnTenFoldLeaveOut)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_FeatureStatistics(benchmark::State& state) {
  const Corpus& c = corpus();
  FeatureClassData data;
  FeatureClassMatrix occurrence;
  occurrence.resize(kFeatures, kClasses);
  data.F1.assign(kFeatures, 0);
  data.F2.assign(kFeatures, 0);
  data.ClassCases.assign(kClasses, 0);
  data.ClassWords.assign(kClasses, 0);
  for (int f = 0; f < kFeatures; ++f) data.Features << QString::number(f);
  for (int k = 0; k < kClasses; ++k) data.ClassLabels << QString::number(k + 1);
  // F1 sums the counts per feature, F2 counts the cases containing each feature, and each
  // occurrence cell counts the cases per feature and class.
  for (std::size_t i = 0; i < c.cases.size(); ++i) {
    const int k = c.classes[i].toInt() - 1;
    data.ClassCases[static_cast<std::size_t>(k)] += 1;
    for (const auto& [f, v] : c.cases[i]) {
      occurrence.cell(f, k) += 1;
      data.F1[static_cast<std::size_t>(f)] += v;
      data.F2[static_cast<std::size_t>(f)] += 1;
      data.ClassWords[static_cast<std::size_t>(k)] += v;
      data.W += v;
    }
  }
  data.N = static_cast<double>(c.cases.size());
  // Each pass computes the statistic for every feature from the tables built above.
  for (auto _ : state)
    for (int f = 0; f < kFeatures; ++f)
      benchmark::DoNotOptimize(FindStat(data, occurrence, f, BaseStatistic::Occurrence, false));
}
BENCHMARK(BM_FeatureStatistics)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
