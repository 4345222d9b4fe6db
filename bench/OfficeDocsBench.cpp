// Targets: a 300-chapter EPUB read under 2 s; 200 DOC files converted by LibreOffice under 60 s
// (one LibreOffice run for the batch; skipped when LibreOffice is not installed).
#include <benchmark/benchmark.h>
#include <zip.h>

#include <QFile>
#include <QTextDocument>

#include "BenchSupport.h"
#include "import/PackageReaders.h"
#include "services/OfficeConverter.h"

using namespace vx;

namespace {

// Builds a minimal EPUB with libzip. container.xml points to OEBPS/content.opf, whose manifest and
// spine list the chapters in order. Each chapter is a heading followed by the same 40 paragraphs.
QString writeBook(int chapters) {
  const QString path = bench::folder("vx-bench-officedocs") + "/book.epub";
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // zip_source_buffer gets a free flag of 0, so libzip does not take ownership of the bytes. They
  // must stay alive in `keep` until zip_close writes the archive.
  std::vector<QByteArray> keep;
  const auto add = [&](const QByteArray& name, const QByteArray& content) {
    keep.push_back(content);
    zip_file_add(
        za, name.constData(),
        zip_source_buffer(za, keep.back().constData(), zip_uint64_t(keep.back().size()), 0), 0);
  };
  // Reserves room for every entry: the container, the chapters and the package file, plus slack.
  keep.reserve(size_t(chapters) + 4);
  add("META-INF/container.xml",
      "<container><rootfiles><rootfile full-path=\"OEBPS/content.opf\"/></rootfiles></container>");
  QByteArray manifest, spine;
  QByteArray paragraph;
  for (int i = 0; i < 40; ++i)
    paragraph += "<p>A paragraph of the chapter with <b>some bold</b> and plain words.</p>";
  for (int c = 0; c < chapters; ++c) {
    const QByteArray id = "c" + QByteArray::number(c);
    manifest += "<item id=\"" + id + "\" href=\"" + id + ".xhtml\"/>";
    spine += "<itemref idref=\"" + id + "\"/>";
    add("OEBPS/" + id + ".xhtml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html><body><h1>Chapter " +
            QByteArray::number(c) + "</h1>" + paragraph + "</body></html>");
  }
  add("OEBPS/content.opf",
      "<package><manifest>" + manifest + "</manifest><spine>" + spine + "</spine></package>");
  zip_close(za);
  return path;
}

// Each iteration opens the book into a new document, and the character count is kept so the read
// is not optimised away.
void BM_Epub300Chapters(benchmark::State& state) {
  const QString book = writeBook(300);
  for (auto _ : state) {
    QTextDocument buffer;
    TEpubBook().OpenEpub(book, buffer);
    benchmark::DoNotOptimize(buffer.characterCount());
  }
}
BENCHMARK(BM_Epub300Chapters)->Unit(benchmark::kMillisecond)->Iterations(1);

// Skipped with an error when the converter reports LibreOffice missing. Otherwise it copies one
// fixture 200 times and converts the whole list to RTF in a single Convert call.
void BM_Convert200Doc(benchmark::State& state) {
  if (!OfficeConverter::IsInstalled()) {
    state.SkipWithError("LibreOffice is not installed");
    return;
  }
  const QString dir = bench::folder("vx-bench-officedocs") + "/doc";
  QDir().mkpath(dir);
  QStringList files;
  for (int i = 0; i < 200; ++i) {
    files << dir + QStringLiteral("/letter%1.doc").arg(i);
    // QFile::copy does not overwrite an existing file, so any old copy is removed first.
    QFile::remove(files.back());
    QFile::copy(vx::bench::besideExecutable(VX_FIXTURE_DIR "/documents/letter.doc"), files.back());
  }
  for (auto _ : state) {
    OfficeConverter converter;
    int ok = 0;
    for (const OfficeConversionResult& r : converter.Convert(files, QStringLiteral("rtf")))
      ok += r.output.isEmpty() ? 0 : 1;
    state.counters["converted"] = ok;
  }
}
BENCHMARK(BM_Convert200Doc)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
