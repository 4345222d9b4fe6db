// A settings file of 20,000 keys in one section (or 20,000 sections): reading every key,
// listing the sections and writing every key with the file kept in memory. Each read once
// parsed the whole file again, so reading 20,000 keys took minutes; with the index built
// once per load it takes milliseconds.
#include <benchmark/benchmark.h>

#include <QFile>

#include "BenchSupport.h"
#include "platform/IniFile.h"

using namespace vx;

namespace {

constexpr int kKeys = 20000;

QString keysFile() {
  const QString path = bench::folder("vx-bench-ini") + "/keys.ini";
  if (!QFile::exists(path)) {
    QByteArray text = "[Keys]\r\n";
    for (int i = 0; i < kKeys; ++i)
      text += "Key" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\r\n";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
  }
  return path;
}

QString sectionsFile() {
  const QString path = bench::folder("vx-bench-ini") + "/sections.ini";
  if (!QFile::exists(path)) {
    QByteArray text;
    for (int i = 0; i < kKeys; ++i) text += "[S" + QByteArray::number(i) + "]\r\nk=v\r\n";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
  }
  return path;
}

void BM_ReadEveryKeyOfOneSection(benchmark::State& state) {
  const QString path = keysFile();
  for (auto _ : state) {
    TIniFile ini(path);
    qint64 total = 0;
    for (int i = 0; i < kKeys; ++i)
      total += ini.ReadString("Keys", QStringLiteral("Key%1").arg(i), QString()).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_ReadEveryKeyOfOneSection)->Unit(benchmark::kMillisecond);

void BM_ReadSectionValues(benchmark::State& state) {
  const QString path = keysFile();
  for (auto _ : state) {
    TIniFile ini(path);
    benchmark::DoNotOptimize(ini.ReadSectionValues("Keys").size());
  }
}
BENCHMARK(BM_ReadSectionValues)->Unit(benchmark::kMillisecond);

void BM_ReadSections(benchmark::State& state) {
  const QString path = sectionsFile();
  for (auto _ : state) {
    TIniFile ini(path);
    benchmark::DoNotOptimize(ini.ReadSections().size());
  }
}
BENCHMARK(BM_ReadSections)->Unit(benchmark::kMillisecond);

void BM_WriteEveryKeyInMemory(benchmark::State& state) {
  const QString path = bench::folder("vx-bench-ini") + "/written.ini";
  for (auto _ : state) {
    QFile::remove(path);
    TIniFile ini(path);
    ini.setAutoFlush(false);
    for (int i = 0; i < kKeys; ++i)
      ini.WriteString("Keys", QStringLiteral("Key%1").arg(i), QStringLiteral("value"));
    ini.UpdateFile();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_WriteEveryKeyInMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
