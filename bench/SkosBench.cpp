// A generated SKOS taxonomy in RDF/XML: 250,000 concepts in a hierarchy of
// fan-out 50, each with four preferred labels, an alternative label and a
// long definition (about 200 MB, one million preferred labels). Reading it and
// laying out the tree: under 30 s; the peak resident size is reported
// ("max_rss_mb"), target under 1 GB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "dictionaries/SkosUnit.h"

namespace vx {
namespace {

constexpr int kConcepts = 250000;

QString writeTaxonomy(const QString& folder) {
  const QString name = folder + "/taxonomy.rdf";
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
      "         xmlns:skos=\"http://www.w3.org/2004/02/skos/core#\">\n");
  const QByteArray filler(300, 'x');
  for (int i = 0; i < kConcepts; ++i) {
    QByteArray c;
    c += "  <skos:Concept rdf:about=\"http://example.org/taxonomy/c" + QByteArray::number(i) +
         "\">\n";
    for (const char* lang : {"en", "fr", "de", "es"})
      c += QByteArray("    <skos:prefLabel xml:lang=\"") + lang + "\">concept " +
           QByteArray::number(i) + " " + lang + "</skos:prefLabel>\n";
    c += "    <skos:altLabel xml:lang=\"en\">other name " + QByteArray::number(i) +
         "</skos:altLabel>\n";
    c += "    <skos:definition xml:lang=\"en\">" + filler + "</skos:definition>\n";
    if (i > 0)
      c += "    <skos:broader rdf:resource=\"http://example.org/taxonomy/c" +
           QByteArray::number((i - 1) / 50) + "\"/>\n";
    c += "  </skos:Concept>\n";
    f.write(c);
  }
  f.write("</rdf:RDF>\n");
  return name;
}

void BM_LoadSkosTaxonomy(benchmark::State& state) {
  QTemporaryDir folder;
  const QString file = writeTaxonomy(folder.path());
  state.counters["file_mb"] = double(QFile(file).size()) / 1e6;
  for (auto _ : state) {
    TSkos skos;
    QElapsedTimer timer;
    timer.start();
    skos.LoadSkosFile(file);
    state.counters["load_s"] = double(timer.restart()) / 1000.0;
    benchmark::DoNotOptimize(skos.BuildSkosHierarchy().size());
    state.counters["tree_s"] = double(timer.elapsed()) / 1000.0;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LoadSkosTaxonomy)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
