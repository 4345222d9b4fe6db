// The usage dialog's summary over a usage log of 100,000 lines (target: under 1 s),
// by engine and model, overall and for one project.
#include <benchmark/benchmark.h>

#include <QFile>

#include "BenchSupport.h"
#include "ai/AIUsage.h"

using namespace vx;

namespace {

QString usageLog() {
  const QString path = bench::folder("vx-bench-ai") + "/AI.Log";
  if (!QFile::exists(path)) {
    QByteArray text = UsageLogHeader.toUtf8() + "\r\n";
    static const char* models[] = {"OpenAI\tgpt-4o", "OpenAI\tgpt-4o-mini", "Claude\tclaude-3-opus",
                                   "Gemini\tgemini-2.0-flash", "Mistral\tmistral-small-latest"};
    for (int i = 0; i < 100000; ++i)
      text += "Project" + QByteArray::number(i % 7) + "\t46000." + QByteArray::number(i) + "\t" +
              models[i % 5] + "\tGeneric\t" + QByteArray::number(100 + i % 900) + "\t" +
              QByteArray::number(20 + i % 80) + "\t" + QByteArray::number(120 + i % 980) +
              "\t1.5\t100\t0.00" + QByteArray::number(1 + i % 9) + "\r\n";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
  }
  return path;
}

void BM_UsageSummary(benchmark::State& state) {
  const QString file = usageLog();
  for (auto _ : state) {
    const UsageSummary s = SummarizeUsage(file, "Project3");
    benchmark::DoNotOptimize(UsageSummaryRows(s).size());
  }
}
BENCHMARK(BM_UsageSummary)->Unit(benchmark::kMillisecond);

void BM_UsageLogView(benchmark::State& state) {
  const QString file = usageLog();
  for (auto _ : state) benchmark::DoNotOptimize(UsageLogRows(file, "Project3", true, false).size());
}
BENCHMARK(BM_UsageLogView)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
