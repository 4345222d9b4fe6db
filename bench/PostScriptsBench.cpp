// "Input.tab" of a script run: 100,000 cases by 1,000 items (VX_BENCH_CASES cases) written as
// frequencies; the target is 50 MB/s or more. The counts come from memory so only the writer
// is measured.
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include "BenchSupport.h"
#include "engine/PostScripts.h"

using namespace vx;

namespace {

// Serves a run from memory. Cases are numbered from 1, every item is in 10 cases and every record
// has 500 words. Text-related queries return empty values.
class SyntheticRun final : public ScriptDataSource {
 public:
  SyntheticRun(int cases, int items) : cases_(cases), items_(items) {
    for (int i = 0; i < items; ++i) names_ << QStringLiteral("ITEM%1").arg(i);
    frequencies_.resize(size_t(items));
  }
  std::vector<int> cases() override {
    std::vector<int> out(static_cast<size_t>(cases_));
    for (int i = 0; i < cases_; ++i) out[size_t(i)] = i + 1;
    return out;
  }
  QStringList items() override { return names_; }
  std::vector<double> itemCases() override { return std::vector<double>(size_t(items_), 10); }
  // Frequencies are (record*7 + i) % 5, so they range from 0 to 4; for record 3 and item 2, (21+2)
  // % 5 = 3. The member buffer is refilled on each call and returned by value as a copy.
  std::vector<double> itemFrequencies(int record) override {
    for (int i = 0; i < items_; ++i) frequencies_[size_t(i)] = double((record * 7 + i) % 5);
    return frequencies_;
  }
  double wordCount(int) override { return 500; }
  QString variableValue(int, const QString&) override { return {}; }
  QStringList documentVariables() override { return {}; }
  QString documentText(int, const QString&) override { return {}; }
  QString tokens(int, QChar) override { return {}; }

 private:
  int cases_, items_;
  QStringList names_;
  std::vector<double> frequencies_;
};

// The size of the written file is summed per iteration, so the reported rate in bytes per second
// can be compared with the 50 MB/s target.
void BM_InputTab(benchmark::State& state) {
  const int cases = bench::caseCount(100000);
  SyntheticRun source(cases, 1000);
  const QString path = bench::folder("vx-bench-scripts") + "/Input.tab";
  qint64 bytes = 0;
  for (auto _ : state) {
    WriteInputTab(path, source, 1, {});
    bytes += QFileInfo(path).size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_InputTab)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
