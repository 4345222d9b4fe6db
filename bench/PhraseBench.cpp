// Speed and memory of the phrase extractor on generated prose, and a plain
// n-gram counter over the same tokens for comparison: a hash map of every
// sequence of 2 to 5 words within a run, counted on one thread.
//
// Run: build/rel/bin/bench_phrases [megabytes=100] [threads=8] [documents=0]
//   With documents > 0 that many documents (about 1 KB each) are streamed
//   through the extractor without being kept, and the reference is skipped.
// Targets: 100 MB under 20 s with 8 workers and at least 3 times faster than
// the reference; 1,000,000 documents under 4 minutes and 3 GB peak.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>

#include "CorpusGenerator.h"
#include "Phrases.h"
#include "Tokenizer.h"
#include "Unicode.h"

namespace {

using Clock = std::chrono::steady_clock;

double statusMiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
  return 0;
}

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The reference: folded tokens of the same scanner, runs split where more
// than blanks stand between words, every 2- to 5-word sequence in a hash map.
size_t referenceCount(const std::vector<std::u16string>& docs, const vx::twc::CharTable& chars,
                      size_t minCount) {
  std::unordered_map<std::u16string, uint32_t> counts;
  vx::twc::Scanner scanner(chars);
  vx::twc::ScanOptions scan;
  std::vector<std::u16string> run;
  auto flush = [&] {
    for (size_t i = 0; i < run.size(); ++i) {
      std::u16string key = run[i];
      for (size_t n = 2; n <= 5 && i + n <= run.size(); ++n) {
        key += u' ';
        key += run[i + n - 1];
        ++counts[key];
      }
    }
    run.clear();
  };
  for (const auto& doc : docs) {
    uint32_t prevEnd = 0, prevSentence = 0;
    vx::twc::ScanStats stats;
    scanner.scan(
        doc.data(), doc.size(), scan,
        [&](uint32_t start, uint32_t end, uint32_t, uint32_t sentence, std::u16string_view form) {
          bool joins = !run.empty() && sentence == prevSentence;
          for (uint32_t k = prevEnd; joins && k < start; ++k) joins = doc[k] == u' ';
          if (!joins) flush();
          run.push_back(vx::twc::uni::upper(form));
          prevEnd = end;
          prevSentence = sentence;
        },
        stats);
    flush();
  }
  size_t frequent = 0;
  for (const auto& [key, n] : counts) frequent += n >= minCount;
  return frequent;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 8;
  const size_t documents = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0;

  vx::bench::CorpusOptions corpus;
  if (documents) corpus.documentWords = 170;
  vx::bench::CorpusGenerator generator(corpus);
  vx::twc::Config config;
  config.embedded = u"'-";
  config.exclusionText = generator.stopWords(100);
  vx::twc::PhraseOptions options;
  options.minWords = 2;
  options.maxWords = 5;
  options.minCount = 3;

  std::vector<std::u16string> docs;
  size_t bytes = 0;
  if (!documents) {
    docs = generator.documents(megabytes << 20);
    for (const auto& d : docs) bytes += vx::bench::CorpusGenerator::utf8Size(d);
  }
  const double before = statusMiB("VmRSS");
  auto start = Clock::now();
  size_t phrases = 0;
  {
    vx::twc::PhraseExtractor x(config, options);
    x.setWorkerThreads(threads);
    if (documents) {
      for (size_t i = 0; i < documents; ++i) {
        const std::u16string d = generator.document();
        bytes += vx::bench::CorpusGenerator::utf8Size(d);
        x.add(d, uint32_t(i + 1));
      }
    } else {
      for (size_t i = 0; i < docs.size(); ++i) x.add(docs[i], uint32_t(i + 1));
    }
    const double fed = seconds(start);
    x.start(7500);
    x.wait();
    phrases = x.phrases().size();
    std::printf(
        "extractor: %.1f MB, %zu phrases, %.2f s (%.2f s feeding), %.0f MB/s, "
        "work file %.0f MiB\n",
        bytes / 1e6, phrases, seconds(start), fed, bytes / 1e6 / seconds(start),
        x.workFileBytes() / 1048576.0);
  }
  const double extractorSeconds = seconds(start);
  std::printf("memory: %.0f MiB before, peak %.0f MiB\n", before, statusMiB("VmHWM"));
  if (documents) return 0;

  vx::twc::CharTable chars;
  chars.build(u"", config.embedded, false);
  start = Clock::now();
  const size_t frequent = referenceCount(docs, chars, options.minCount);
  const double referenceSeconds = seconds(start);
  std::printf("reference: %zu frequent sequences, %.2f s; extractor %.1f times faster\n", frequent,
              referenceSeconds, referenceSeconds / extractorSeconds);
  return 0;
}
