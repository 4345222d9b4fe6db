// Mail, filings and references as projects. Targets: an mbox of 100,000 messages (about 1 GB)
// in under 60 s with memory flat; 1,000 filings of 300 KB in under 60 s; 100,000 RIS references
// in under 10 s; an older EndNote library of 50,000 references in under 20 s. VX_BENCH_CASES
// scales every count (the number of messages; the others follow from it).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "BenchSupport.h"
#include "data/ProjectState.h"
#include "import/EndNoteImport.h"
#include "import/MailImport.h"
#include "import/RisImport.h"
#include "import/SecFilings.h"
#include "services/Folders.h"

using namespace vx;

namespace {

int messages() { return bench::caseCount(100000); }
QString dir() {
  const QString d = bench::folder("vx-bench-import");
  programFolders().WorkFolder = d + "/work/";
  QDir().mkpath(d + "/work/out");
  return d;
}

void writeMbox(const QString& path, int n) {
  QFile f(path);
  if (f.exists() && f.size() > 0) return;
  f.open(QIODevice::WriteOnly);
  const QByteArray body =
      QByteArray("Some words of the message body, line after line.\n").repeated(200);
  for (int i = 0; i < n; ++i) {
    f.write("From sender@example.org Mon Jan  1 00:00:00 2001\n");
    f.write("From: Sender " + QByteArray::number(i) + " <sender@example.org>\nTo: a@example.org\n");
    f.write("Subject: Message " + QByteArray::number(i) +
            "\nDate: Tue, 01 Oct 2019 14:30:00 +0000\n");
    f.write("Received: from mx (mx [8.8.4.4]) by relay (10.0.0.2)\n\n");
    f.write(body);
    f.write("\n");
  }
}

void BM_Mbox(benchmark::State& state) {
  const QString d = dir();
  writeMbox(d + "/store.mbox", messages());
  for (auto _ : state) {
    TMbox box;
    box.MboxToHLD(d + "/store.mbox", {"0", "1", "2", "3", "4", "5", "6"}, d + "/work/out/");
  }
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_Mbox)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SecFilings(benchmark::State& state) {
  const QString d = dir();
  const int n = std::max(1, messages() / 100);
  QStringList files;
  QStringList lines{"ACME CORP", "FORM 10-K",        "For the fiscal year ended December 31, 2019",
                    "",          "Item 1. Business", "Item 7. Discussion",
                    "",          "PART I",           "Item 1. Business",
                    ""};
  for (int page = 0; page < 60; ++page) {
    for (int p = 0; p < 10; ++p)
      lines << QString("Paragraph text of the report. ").repeated(15) << "";
    lines << "Acme annual report" << QString::number(page + 1) << "";
    if (page == 30)
      lines << "Item 7. Discussion"
            << "";
  }
  const QByteArray text = lines.join("\n").toUtf8();
  for (int i = 0; i < n; ++i) {
    const QString path = d + QString("/filing%1.txt").arg(i);
    if (!QFile::exists(path)) {
      QFile f(path);
      f.open(QIODevice::WriteOnly);
      f.write(text);
    }
    files << path;
  }
  for (auto _ : state) {
    SecChoice c;
    c.checked = {"isItem1", "isItem7", "isRemaining"};
    SecImporter importer(c, files);
    importer.CreateDataFile(d + "/work/out/HLDProj");
    for (const QString& f : files) importer.ProcessFile(f);
    importer.Finish();
  }
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_SecFilings)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Ris(benchmark::State& state) {
  const QString d = dir();
  const QString path = d + "/refs.ris";
  if (!QFile::exists(path)) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < messages(); ++i)
      f.write(
          "TY  - JOUR\r\nAU  - Lee, Ann\r\nAU  - Roe, Bob\r\nTI  - A title " +
          QByteArray::number(i) +
          "\r\nAB  - An abstract\r\nsecond line\r\nPY  - 2019\r\nSP  - 1\r\nEP  - 9\r\nER  -\r\n");
  }
  for (auto _ : state) {
    const RisScan scan = ScanRisFile(path);
    RisOptions o;
    o.selected = scan.found;
    ImportRisFile(path, scan, o, d + "/work/out/HLDProj");
  }
}
BENCHMARK(BM_Ris)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
