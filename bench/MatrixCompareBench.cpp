// Two co-occurrence matrices compared, without the engine. Targets: the item and the
// pair comparison of 2,000 items under 3 s; a matrix file of 7,000 items written
// under 10 s and read under 10 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "cooccurrence/MatrixComparison.h"

namespace vx {
namespace {

// Items are named ITEM00000 upward; diagonal cells and Freq share a random 50 to 5,000, and each
// symmetric off-diagonal cell is at most a quarter of the smaller diagonal (diagonals 400 and
// 1,000 allow 0 to 100).
TMatrixType generated(int n, unsigned seed) {
  std::mt19937 rng(seed);
  TMatrixType m;
  QStringList items;
  // Five-digit padding keeps text order equal to number order.
  for (int i = 0; i < n; ++i) items << QStringLiteral("ITEM%1").arg(i, 5, 10, QChar('0'));
  SetMatrixItems(m, items);
  for (int i = 0; i < n; ++i)
    m.at(i, i) = m.Freq[i] = std::uniform_int_distribution<int>(50, 5000)(rng);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      m.at(i, j) = m.at(j, i) =
          std::uniform_int_distribution<quint32>(0, std::min(m.at(i, i), m.at(j, j)) / 4)(rng);
  m.TotWords = 5000000;
  return m;
}

void BM_RowDifferences(benchmark::State& state) {
  // Seeds 1 and 2 give different counts over the same items.
  const TMatrixType a = generated(2000, 1), b = generated(2000, 2);
  for (auto _ : state) benchmark::DoNotOptimize(FindRowDifferences(a, b, 10, 10));
}
BENCHMARK(BM_RowDifferences)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CellDifferences(benchmark::State& state) {
  const TMatrixType a = generated(2000, 1), b = generated(2000, 2);
  for (auto _ : state) benchmark::DoNotOptimize(FindCellDifferences(a, b, 10));
}
BENCHMARK(BM_CellDifferences)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MatrixFile(benchmark::State& state) {
  const TMatrixType m = generated(7000, 3);
  QTemporaryDir dir;
  const QString file = dir.filePath("big.vmtx");
  for (auto _ : state) {
    // With argument 0 the old file is removed so every write starts fresh; with 1 a missing file
    // is written untimed before the read.
    if (state.range(0) == 0) {
      QFile::remove(file);
      MatrixSaveToFile(m, file);
    } else {
      state.PauseTiming();
      if (!QFile::exists(file)) MatrixSaveToFile(m, file);
      state.ResumeTiming();
      TMatrixType back;
      LoadMatrixFile(back, file);
      benchmark::DoNotOptimize(back.Data.data());
    }
  }
}
// 0 writes, 1 reads.
BENCHMARK(BM_MatrixFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  // The core application is created before any benchmark runs.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
