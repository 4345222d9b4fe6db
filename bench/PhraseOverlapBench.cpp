// The suggestions of the phrase window: a selection change over 7,500 phrases of
// "Hits.sec" (read once, then kept with the file), target below 100 ms.
//   OverlapsOfASelection   the suggestion lines of one selected phrase
//   IndexAfterTheFirstRead the work file asked again when it has not changed
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "frequencies/PhraseGrid.h"

namespace {

// 7,500 phrases of two to five words from a small vocabulary, each in a few sections.
QStringList hitLines() {
  std::mt19937 random(7);
  QStringList words;
  for (int i = 0; i < 400; ++i) words << QStringLiteral("W%1").arg(i);
  QStringList lines;
  for (int i = 0; i < 7500; ++i) {
    const int length = 2 + int(random() % 4);
    QStringList phrase;
    for (int w = 0; w < length; ++w) phrase << words[int(random() % words.size())];
    QString line = phrase.join(u' ');
    const int sections = 2 + int(random() % 20);
    for (int s = 0; s < sections; ++s)
      line += QStringLiteral("\t%1.%2").arg(random() % 5000).arg(random() % 30);
    lines << line;
  }
  return lines;
}

void OverlapsOfASelection(benchmark::State& state) {
  const QStringList lines = hitLines();
  vx::PhraseOverlapOptions options;
  options.partialOverlaps = true;
  const QString selection = QChar(31) + lines[1234].section(u'\t', 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(vx::GetPhraseOverlaps(selection, lines, options));
}
BENCHMARK(OverlapsOfASelection)->Unit(benchmark::kMillisecond);

void IndexAfterTheFirstRead(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Hits.sec"));
  QFile out(file);
  out.open(QIODevice::WriteOnly);
  out.write((hitLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
  out.close();
  vx::PhraseSectionIndex index;
  index.load(file, 7500);
  for (auto _ : state) benchmark::DoNotOptimize(index.load(file, 7500));
}
BENCHMARK(IndexAfterTheFirstRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
