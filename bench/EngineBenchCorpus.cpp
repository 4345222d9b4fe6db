/*
 * Builds once per process the engine state that the matrix benchmarks share, and reports the
 * process's memory and processor time. engineBenchCorpus runs generated documents through one
 * engine instance, then ranks its leftover words by frequency and keeps the top 7,000 with their
 * frequencies and case counts. itemLines turns a prefix of that ranking into CRLF-separated text.
 */
#include "EngineBenchCorpus.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "CorpusGenerator.h"

namespace vx::bench {

// An n beyond the list is clamped to the list's size, and n = 0 gives an empty string.
std::u16string EngineBenchCorpus::itemLines(size_t n) const {
  std::u16string out;
  for (size_t i = 0; i < std::min(n, words.size()); ++i) {
    if (i) out += u"\r\n";
    out += words[i];
  }
  return out;
}

const EngineBenchCorpus& engineBenchCorpus() {
  static EngineBenchCorpus c = [] {
    EngineBenchCorpus b;
    const char* v = std::getenv("VX_BENCH_CASES");
    b.documents = uint32_t(v ? std::atoi(v) : 1'000'000);
    CorpusOptions options;
    options.documentWords = 60;
    CorpusGenerator g(options);
    b.engine = std::make_unique<vx::twc::Instance>(1);
    vx::twc::Instance& e = *b.engine;
    e.setWorkerThreads(8);
    e.setEmbeddedCharacters(u"'-");
    e.setExclusionList(g.stopWords(100));
    e.beginUpdate();
    for (uint32_t rec = 1; rec <= b.documents; ++rec) e.processText(g.document(), rec, 1);
    e.endUpdate();
    b.tokens = e.counters().tokens;
    std::vector<std::u16string> all = e.leftovers();
    const std::u16string lines = vx::twc::join(all);
    const std::vector<double> f = e.frequencies(lines, 0, 0, true);
    const std::vector<uint32_t> r = e.numberOfRecords(lines, true);
    std::vector<size_t> order(all.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The stable sort keeps the engine's own order among equal frequencies, so ties rank the same
    // way on every run.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return f[a] > f[b]; });
    // words, frequencies and cases are filled in step, so index k means the same word in all
    // three.
    for (size_t k = 0; k < std::min<size_t>(order.size(), 7000); ++k) {
      b.words.push_back(all[order[k]]);
      b.frequencies.push_back(f[order[k]]);
      b.cases.push_back(r[order[k]]);
    }
    return b;
  }();
  return c;
}

double residentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  // The second statm field counts resident pages, so it is multiplied by the page size to get
  // bytes; a failed read gives 0.
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // User and system time are added, with whole seconds and microseconds kept apart until the
  // division.
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace vx::bench
