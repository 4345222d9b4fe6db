// Resident memory of the text engine on a large corpus, and the time to read
// hit locations back afterwards. The corpus (English-like prose over 100,000
// types) is generated document by document and never held; it runs through
// one instance with a 1,000-entry dictionary and a 100-word stop list in one
// batch.
//
// Run: build/rel/bin/bench_twcommon_memory [megabytes=1024] [threads=engine default]
// Environment: TWCOMMON_MEMORY_MB sets the memory budget.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CorpusGenerator.h"
#include "Engine.h"

namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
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

// The item of `names` with the highest frequency.
std::u16string mostFrequent(vx::twc::Instance& e, const std::vector<std::u16string>& names,
                            bool leftover) {
  const std::vector<double> f = e.frequencies(vx::twc::join(names), 0, 0, leftover);
  size_t best = 0;
  for (size_t i = 1; i < f.size(); ++i)
    if (f[i] > f[best]) best = i;
  return names.empty() ? std::u16string() : names[best];
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 0;

  vx::bench::CorpusOptions options;
  options.vocabulary = 100000;
  vx::bench::CorpusGenerator generator(options);
  auto engine = std::make_unique<vx::twc::Instance>(1);
  vx::twc::Instance& e = *engine;
  if (threads > 0) e.setWorkerThreads(threads);
  e.setEmbeddedCharacters(u"'-");
  e.setExclusionList(generator.stopWords(100));
  e.setDictionary(generator.dictionary(1000));

  const double residentBefore = statusMiB("VmRSS");
  const auto start = Clock::now();
  size_t bytes = 0;
  uint32_t rec = 0;
  e.beginUpdate();
  while (bytes < (megabytes << 20)) {
    const std::u16string doc = generator.document();
    bytes += vx::bench::CorpusGenerator::utf8Size(doc);
    e.processText(doc, ++rec, 1);
  }
  e.endUpdate();
  const double processed = seconds(start);
  const double peakProcessing = statusMiB("VmHWM") - residentBefore;
  e.waitForJobs();
  const double indexed = seconds(start);
  const double peak = statusMiB("VmHWM") - residentBefore;

  const std::u16string category = mostFrequent(e, e.categories(), false);
  const std::u16string word = mostFrequent(e, e.leftovers(), true);
  auto timed = [&](const std::u16string& item, vx::twc::LocationKind kind, size_t& n) {
    const auto t = Clock::now();
    n = e.locations(item, u"W", 0, 0, kind, false).size();
    return seconds(t);
  };
  size_t categoryHits = 0, wordHits = 0;
  const double categoryTime = timed(category, vx::twc::LocationKind::Category, categoryHits);
  const double wordTime = timed(word, vx::twc::LocationKind::Leftover, wordHits);

  const double mb = double(bytes) / (1 << 20);
  std::printf("corpus                 %.0f MB, %u documents, %llu tokens\n", mb, rec,
              static_cast<unsigned long long>(e.counters().tokens));
  std::printf("processing             %.1f s, %.1f MB/s\n", processed, mb / processed);
  std::printf("with indexing          %.1f s, %.1f MB/s\n", indexed, mb / indexed);
  std::printf("peak resident          %.0f MB above the %.0f MB before the run (%.0f MB before "
              "indexing)\n",
              peak, residentBefore, peakProcessing);
  std::printf("held in memory         %.0f MB; work file %.0f MB\n",
              double(e.memoryBytes()) / (1 << 20), double(e.workFileBytes()) / (1 << 20));
  std::printf("category locations     %.3f s for %zu locations (%s)\n", categoryTime, categoryHits,
              vx::twc::toUtf8(category).c_str());
  std::printf("leftover locations     %.3f s for %zu locations (%s)\n", wordTime, wordHits,
              vx::twc::toUtf8(word).c_str());
  std::printf("peak resident, queries %.0f MB\n", statusMiB("VmHWM") - residentBefore);
  return 0;
}
