// Coding in stored documents: autocoding by paragraphs, where every paragraph is sent to the
// categorizer and each document with a category is written back as RTF, and coding retrieved
// paragraph hits, five per document, each document stored once.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextDocument>
#include <map>

#include "kwic/AutoCoding.h"
#include "kwic/Coding.h"
#include "platform/RichText.h"

namespace vx {
namespace {

// About 2 KB in six paragraphs; one word in twenty is a category's word.
QString Document(int seed) {
  static const QStringList words{"harbour", "quiet",  "morning", "light",  "water", "stone",
                                 "people",  "market", "river",   "bridge", "cloud", "window"};
  QString text;
  // The seed sets the generator's starting state, so equal seeds give equal documents.
  unsigned x = unsigned(seed) * 2654435761u + 1;
  for (int p = 0; p < 6; ++p) {
    if (p) text += "\r\n";
    for (int w = 0; w < 55; ++w) {
      // Each word steps a linear congruential generator and picks a word from the bits above bit
      // 16.
      x = x * 1103515245u + 12345u;
      text += words[int((x >> 16) % unsigned(words.size()))];
      // A period follows every eleventh word, so each paragraph of 55 words has five sentences.
      // Paragraphs are separated by CR LF.
      text += w % 11 == 10 ? ". " : " ";
    }
  }
  return text;
}

// Only uppercase words match. The caller upper-cases each segment, because the generated words are
// lowercase.
QStringList Categories(const QString& segment) {
  QStringList found;
  if (segment.contains(QLatin1String("HARBOUR"))) found << "PLACE=1";
  if (segment.contains(QLatin1String("RIVER"))) found << "NATURE=1";
  return found;
}

void BM_AutocodeDocumentsByParagraphs(benchmark::State& state) {
  const int documents = int(state.range(0));
  const std::vector<AutocodingItem> items{{"PLACE", "PLACE", false, false},
                                          {"NATURE", "NATURE", false, false}};
  std::vector<QString> corpus;
  // 64 documents are built once and reused in turn, with document d taking corpus[d % 64].
  for (int d = 0; d < 64; ++d) corpus.push_back(Document(d));
  for (auto _ : state) {
    AutocodingCounts counts;
    qsizetype written = 0;
    for (int d = 0; d < documents; ++d) {
      auto document = CodingDocument::FromStoredText(corpus[size_t(d % 64)]);
      // Only a document that received at least one coding is converted to RTF and counted in
      // written.
      if (AutocodeDocument(
              *document, false, [](const QString& s) { return Categories(s.toUpper()); }, items,
              [](const QString& code) { return code + ":45000&Ann%abcdefghijkl\u00A6"; },
              counts) > 0)
        written += TextDocumentToRtf(document->document()).size();
    }
    state.counters["codings"] = counts.codings;
    benchmark::DoNotOptimize(written);
  }
}
BENCHMARK(BM_AutocodeDocumentsByParagraphs)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

class MemoryStore : public CodingStore {
 public:
  std::map<int, QString> documents;
  qsizetype written = 0;
  // at() throws for a record that was never stored.
  std::unique_ptr<CodingDocument> load(int record, const QString&) override {
    return CodingDocument::FromStoredText(documents.at(record));
  }
  // Storing only adds the RTF size, so the measure covers the conversion but not any file writes.
  void store(int, const QString&, const QTextDocument& document) override {
    written += TextDocumentToRtf(document).size();
  }
};

void BM_CodeRetrievedHits(benchmark::State& state) {
  const int hits = int(state.range(0));
  MemoryStore store;
  // hits / 5 documents are built, numbered from 1.
  for (int r = 1; r <= hits / 5; ++r) store.documents[r] = Document(r);
  for (auto _ : state) {
    RetrievalCoder coder(store);
    for (int h = 0; h < hits; ++h) {
      // For example, hit 7 goes to record 2, paragraph 3. Only paragraphs 1 to 5 of each document
      // are ever coded.
      const int record = 1 + h / 5;
      const int paragraph = 1 + h % 5;
      // The hit's text is the paragraph itself, taken by splitting on CR LF.
      const QString text = store.documents[record].split(QStringLiteral("\r\n"))[paragraph - 1];
      coder.code({record, "BODY", CodeParagraphs, text, paragraph},
                 "Tone:45000&Ann%abcdefghijkl\u00A6");
    }
    // This is called after the last hit; store.written and the not-located count are read only
    // after it.
    coder.flush();
    state.counters["not located"] = coder.notLocated();
  }
  benchmark::DoNotOptimize(store.written);
}
BENCHMARK(BM_CodeRetrievedHits)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  // The application object is created before any benchmark builds a text document.
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Any argument the library does not recognise stops the run with exit code 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
