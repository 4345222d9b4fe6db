// RTF to plain text throughput on documents shaped like word-processor output:
// every paragraph repeats its formatting words, as LibreOffice and Word write them.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QByteArray>

#include "platform/RtfReader.h"

namespace {

QByteArray makeDocument(qsizetype targetBytes, bool unicode) {
  QByteArray rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
      "{\\f1\\fswiss\\fcharset204 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\n";
  const QByteArray paragraph =
      unicode
          ? QByteArray(
                "\\pard\\plain \\s0\\ql\\f1\\fs24\\lang1049{\\loch "
                "\\u1055\\'cf\\u1088\\'f0\\u1080\\'e8\\u1074\\'e2\\u1077\\'e5\\u1090\\'f2 "
                "\\'ec\\'e8\\'f0, \\'e4\\'ee\\'e1\\'f0\\'ee\\'e5 \\'f3\\'f2\\'f0\\'ee "
                "{\\*\\bkmkstart Code:1}\\'f2\\'e5\\'ea\\'f1\\'f2{\\*\\bkmkend Code:1}.}\n\\par ")
          : QByteArray(
                "\\pard\\plain \\s0\\rtlch\\af5\\afs24\\alang1081 \\ltrch\\lang1033"
                "\\hich\\af3\\loch\\nowidctlpar\\cf0\\f0\\fs24\\ql{\\loch "
                "The committee met on Tuesday to review the proposals that had been "
                "submitted during the spring term, and {\\b most of them} were "
                "accepted with minor changes; caf\\'e9 owners \\u8212\\'97 as usual "
                "\\u8212\\'97 objected to the {\\*\\bkmkstart Anger:1}new rules"
                "{\\*\\bkmkend Anger:1}.}\n\\par ");
  rtf.reserve(targetBytes + paragraph.size() + 1);
  while (rtf.size() < targetBytes) rtf.append(paragraph);
  rtf += "}";
  return rtf;
}

void RtfToPlainLatin(benchmark::State& state) {
  const QByteArray doc = makeDocument(state.range(0), false);
  vx::RtfToPlainDocument(doc);  // warm-up: the process gets its memory once
  for (auto _ : state) benchmark::DoNotOptimize(vx::RtfToPlainDocument(doc));
  state.SetBytesProcessed(state.iterations() * doc.size());
}
BENCHMARK(RtfToPlainLatin)->Arg(1 << 20)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

void RtfToPlainCyrillicEscapes(benchmark::State& state) {
  const QByteArray doc = makeDocument(state.range(0), true);
  vx::RtfToPlainDocument(doc);
  for (auto _ : state) benchmark::DoNotOptimize(vx::RtfToPlainDocument(doc));
  state.SetBytesProcessed(state.iterations() * doc.size());
}
BENCHMARK(RtfToPlainCyrillicEscapes)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

// The text of a large document is a fresh block of memory on every run; glibc
// hands such blocks back to the kernel at once, so each run would also time the
// kernel's (on virtual machines, the host's) first touch of every page. Keeping
// freed memory in the process measures the reader itself, as in a program that
// converts one document after another.
int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
