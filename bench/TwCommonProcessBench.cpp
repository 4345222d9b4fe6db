// The text engine as a whole process sees it, through the C entry points:
// read a TSV corpus, process it in one batch, wait until every location query
// can be answered, write the word list, destroy the instance. Beside it, in
// the same run, a naive word counter (a std::unordered_map per thread over
// letter runs, merged at the end) as the reference.
//
// Make a corpus (the generator of bench_twcommon_memory: 100,000 types):
//   build/bench/bin/bench_twcommon_process generate corpus.tsv 1024
// Measure (threads: the engine's workers and the counter's threads, default 8):
//   build/bench/bin/bench_twcommon_process run corpus.tsv [threads] [--words]
// With --words the engine only counts words (no dictionary, no stop list).
// A line of the corpus is "record TAB text"; "\n" in the text is a line end.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "CorpusGenerator.h"
#include "twcommon/twcommon.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double statusMiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
  return 0;
}

vx::bench::CorpusOptions corpusOptions() {
  vx::bench::CorpusOptions options;
  options.vocabulary = 100000;
  return options;
}

int generate(const char* path, size_t megabytes) {
  vx::bench::CorpusGenerator generator(corpusOptions());
  FILE* out = std::fopen(path, "wb");
  if (!out) {
    std::perror(path);
    return 1;
  }
  size_t bytes = 0;
  std::string line;
  for (uint32_t rec = 1; bytes < (megabytes << 20); ++rec) {
    const std::u16string doc = generator.document();
    line = std::to_string(rec) + "\t";
    for (size_t i = 0; i < doc.size(); ++i) {
      const char16_t c = doc[i];
      if (c == u'\r') continue;
      if (c == u'\n') {
        line += "\\n";
      } else if (c < 0x80) {
        line += char(c);
      } else if (c < 0x800) {
        line += char(0xC0 | (c >> 6));
        line += char(0x80 | (c & 0x3F));
      } else {
        line += char(0xE0 | (c >> 12));
        line += char(0x80 | ((c >> 6) & 0x3F));
        line += char(0x80 | (c & 0x3F));
      }
    }
    line += '\n';
    bytes += line.size();
    std::fwrite(line.data(), 1, line.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

// Lines of a file, read in large blocks.
class LineReader {
 public:
  explicit LineReader(const char* path) : fd_(::open(path, O_RDONLY)) { buffer_.resize(kBlock); }
  ~LineReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // The next line without its end; false at the end of the file.
  bool next(const char*& begin, const char*& end) {
    while (true) {
      const char* nl =
          static_cast<const char*>(std::memchr(buffer_.data() + pos_, '\n', have_ - pos_));
      if (nl) {
        begin = buffer_.data() + pos_;
        end = nl;
        pos_ = size_t(nl - buffer_.data()) + 1;
        return true;
      }
      if (eof_) {
        if (pos_ == have_) return false;
        begin = buffer_.data() + pos_;
        end = buffer_.data() + have_;
        pos_ = have_;
        return true;
      }
      std::memmove(buffer_.data(), buffer_.data() + pos_, have_ - pos_);
      have_ -= pos_;
      pos_ = 0;
      if (have_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
      const ssize_t n = ::read(fd_, buffer_.data() + have_, buffer_.size() - have_);
      if (n <= 0)
        eof_ = true;
      else
        have_ += size_t(n);
    }
  }

 private:
  static constexpr size_t kBlock = size_t(4) << 20;
  int fd_;
  std::vector<char> buffer_;
  size_t have_ = 0, pos_ = 0;
  bool eof_ = false;
};

// UTF-8 to UTF-16 with "\n" read as a line end. A byte gives at most one
// code unit, so the output is sized once and written through a pointer; runs
// of plain ASCII go eight bytes at a time.
void decodeText(const char* p, const char* end, std::u16string& out) {
  out.resize(size_t(end - p));
  char16_t* w = out.data();
  constexpr uint64_t kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
  while (p < end) {
    if (end - p >= 8) {
      uint64_t x;
      std::memcpy(&x, p, 8);
      const uint64_t slash = x ^ (kOnes * '\\');
      if (!(x & kHigh) && !((slash - kOnes) & ~slash & kHigh)) {
        for (int i = 0; i < 8; ++i) w[i] = char16_t(static_cast<unsigned char>(p[i]));
        w += 8;
        p += 8;
        continue;
      }
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      if (c == '\\' && p + 1 < end && p[1] == 'n') {
        *w++ = u'\r';
        *w++ = u'\n';
        p += 2;
        continue;
      }
      *w++ = char16_t(c);
      ++p;
    } else if (c < 0xE0 && p + 1 < end) {
      *w++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if (c < 0xF0 && p + 2 < end) {
      *w++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      p += 3;
    } else {
      *w++ = u'\uFFFD';
      ++p;
    }
  }
  out.resize(size_t(w - out.data()));
}

std::vector<std::u16string> lines(const char16_t* text) {
  std::vector<std::u16string> out;
  if (!text) return out;
  std::u16string current;
  for (const char16_t* p = text; *p; ++p) {
    if (*p == u'\r') continue;
    if (*p == u'\n') {
      out.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

void putUtf8(FILE* out, const std::u16string& s) {
  std::string b;
  for (char16_t c : s) {
    if (c < 0x80) {
      b += char(c);
    } else if (c < 0x800) {
      b += char(0xC0 | (c >> 6));
      b += char(0x80 | (c & 0x3F));
    } else {
      b += char(0xE0 | (c >> 12));
      b += char(0x80 | ((c >> 6) & 0x3F));
      b += char(0x80 | (c & 0x3F));
    }
  }
  std::fwrite(b.data(), 1, b.size(), out);
}

struct EngineRun {
  double seconds = 0, processed = 0, queryable = 0, peakMiB = 0;
  double categorySeconds = 0;
  size_t categoryHits = 0, words = 0;
  uint64_t bytes = 0, tokens = 0;
};

EngineRun runEngine(const char* path, int threads, bool wordsOnly) {
  EngineRun r;
  // The dictionary and stop list are made before the clock starts: a real
  // process reads them from a file.
  std::u16string stopWords, dictionary;
  if (!wordsOnly) {
    vx::bench::CorpusGenerator generator(corpusOptions());
    stopWords = generator.stopWords(100);
    dictionary = generator.dictionary(1000);
  }
  const double residentBefore = statusMiB("VmRSS");
  const auto start = Clock::now();
  if (threads > 0) setenv("TWCOMMON_THREADS", std::to_string(threads).c_str(), 1);
  const twInstanceId id = twCommon_ContentAnalysis_Create();
  twCommon_ContentAnalysis_SetEmbeddedCharacters(u"'-", id);
  if (!wordsOnly) {
    twCommon_ContentAnalysis_SetExclusionList(stopWords.c_str(), id);
    twCommon_ContentAnalysis_DictionaryCustom(dictionary.c_str(), id);
  }
  LineReader reader(path);
  if (!reader.ok()) {
    std::perror(path);
    std::exit(1);
  }
  std::u16string text;
  const char *begin, *end;
  twCommon_ContentAnalysis_BeginUpdate(id);
  while (reader.next(begin, end)) {
    r.bytes += uint64_t(end - begin) + 1;
    const char* tab = static_cast<const char*>(std::memchr(begin, '\t', size_t(end - begin)));
    if (!tab) continue;
    const uint32_t rec = uint32_t(std::strtoul(begin, nullptr, 10));
    decodeText(tab + 1, end, text);
    twCommon_ContentAnalysis_ProcessTextString(text.c_str(), rec, 1, 0, id);
  }
  twCommon_ContentAnalysis_EndUpdate(id);
  r.processed = seconds(start);
  twCommon_ContentAnalysis_DbWaitForIndexingToFinish(id);
  r.queryable = seconds(start);
  r.tokens = twCommon_ContentAnalysis_NumberOfTokens(id);

  // The word list: leftover words and categories with their frequencies.
  const std::string listPath = std::string(path) + ".words.tsv";
  FILE* out = std::fopen(listPath.c_str(), "wb");
  for (bool leftover : {true, false}) {
    const char16_t* names = leftover ? twCommon_ContentAnalysis_Leftovers(0, 0, id)
                                     : twCommon_ContentAnalysis_Categories(id);
    const std::u16string joined = names ? std::u16string(names) : std::u16string();
    const double* freq =
        leftover ? twCommon_ContentAnalysis_LeftoverFrequency(joined.c_str(), 0, 0, 0, 0, id)
                 : twCommon_ContentAnalysis_CategoryFrequency(joined.c_str(), 0, 0, 0, 0, id);
    const std::vector<std::u16string> items = lines(joined.c_str());
    for (size_t i = 0; i < items.size() && freq && i < twArrayLength(freq); ++i) {
      putUtf8(out, items[i]);
      std::fprintf(out, "\t%.0f\n", freq[i]);
    }
    r.words += items.size();
    twCommon_ContentAnalysis_ClearDLLReturnObject(id);
  }
  std::fclose(out);
  r.seconds = seconds(start);

  // The location query for the category with the most hits (not timed above).
  if (!wordsOnly) {
    const std::u16string names(twCommon_ContentAnalysis_Categories(id));
    const std::vector<std::u16string> items = lines(names.c_str());
    const double* freq = twCommon_ContentAnalysis_CategoryFrequency(names.c_str(), 0, 0, 0, 0, id);
    size_t best = 0;
    for (size_t i = 1; i < items.size(); ++i)
      if (freq[i] > freq[best]) best = i;
    const std::u16string item = items.empty() ? std::u16string() : items[best];
    twCommon_ContentAnalysis_ClearDLLReturnObject(id);
    const auto t = Clock::now();
    const twExpressionLocation* loc =
        twCommon_ContentAnalysis_CategoryLocation(item.c_str(), u"W", 0, 0, 0, 0, id);
    r.categorySeconds = seconds(t);
    r.categoryHits = loc ? twArrayLength(loc) : 0;
    twCommon_ContentAnalysis_ClearDLLReturnObject(id);
  }
  const auto destroying = Clock::now();
  twCommon_ContentAnalysis_Destroy(id);
  r.seconds += seconds(destroying);
  r.peakMiB = statusMiB("VmHWM") - residentBefore;
  return r;
}

// The reference: letter runs (ASCII letters, apostrophes and hyphens inside,
// every byte of a multi-byte character) counted per thread, lower-cased,
// merged at the end and written out.
double runNaive(const char* path, int threads, uint64_t fileBytes) {
  const auto start = Clock::now();
  using Map = std::unordered_map<std::string, uint64_t>;
  std::vector<Map> maps{size_t(threads)};
  std::vector<std::thread> pool;
  for (int k = 0; k < threads; ++k)
    pool.emplace_back([&, k] {
      const int fd = ::open(path, O_RDONLY);
      const uint64_t from = fileBytes * uint64_t(k) / uint64_t(threads);
      const uint64_t to = fileBytes * uint64_t(k + 1) / uint64_t(threads);
      std::vector<char> block(size_t(4) << 20);
      std::string word;
      Map& map = maps[size_t(k)];
      uint64_t at = from;
      bool started = k == 0;  // a thread begins after the first line end in its range
      bool done = false;
      while (!done) {
        const ssize_t n = ::pread(fd, block.data(), block.size(), off_t(at));
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i, ++at) {
          const unsigned char c = static_cast<unsigned char>(block[size_t(i)]);
          if (!started) {
            started = c == '\n';
            continue;
          }
          const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
          if (letter || c >= 0x80 || ((c == '\'' || c == '-') && !word.empty())) {
            word += char(letter ? (c | 0x20) : c);
            continue;
          }
          if (!word.empty()) {
            while (!word.empty() && (word.back() == '\'' || word.back() == '-')) word.pop_back();
            if (!word.empty()) ++map[word];
            word.clear();
          }
          if (c == '\n' && at >= to) {
            done = true;
            break;
          }
        }
      }
      if (!word.empty()) ++map[word];
      ::close(fd);
    });
  for (auto& t : pool) t.join();
  Map& total = maps[0];
  for (size_t k = 1; k < maps.size(); ++k)
    for (const auto& [w, n] : maps[k]) total[w] += n;
  std::vector<std::pair<std::string, uint64_t>> sorted(total.begin(), total.end());
  std::sort(sorted.begin(), sorted.end());
  const std::string listPath = std::string(path) + ".naive.tsv";
  FILE* out = std::fopen(listPath.c_str(), "wb");
  for (const auto& [w, n] : sorted)
    std::fprintf(out, "%s\t%llu\n", w.c_str(), (unsigned long long)n);
  std::fclose(out);
  return seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "generate") == 0)
    return generate(argv[2], argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1024);
  if (argc < 3 || std::strcmp(argv[1], "run") != 0) {
    std::fprintf(stderr, "usage: %s generate FILE [MB]\n       %s run FILE [threads] [--words]\n",
                 argv[0], argv[0]);
    return 2;
  }
  int threads = 8;
  bool wordsOnly = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--words") == 0)
      wordsOnly = true;
    else
      threads = std::max(1, std::atoi(argv[i]));
  }
  const EngineRun e = runEngine(argv[2], threads, wordsOnly);
  const double naive = runNaive(argv[2], threads, e.bytes);
  const double mb = double(e.bytes) / (1 << 20);
  std::printf("corpus                  %.0f MB, %llu tokens, %d threads%s\n", mb,
              static_cast<unsigned long long>(e.tokens), threads,
              wordsOnly ? ", words only" : ", 1,000-entry dictionary, 100 stop words");
  std::printf("engine, processed       %.1f s, %.1f MB/s\n", e.processed, mb / e.processed);
  std::printf("engine, queryable       %.1f s, %.1f MB/s\n", e.queryable, mb / e.queryable);
  std::printf("engine, whole process   %.1f s, %.1f MB/s (%zu words and categories written)\n",
              e.seconds, mb / e.seconds, e.words);
  std::printf("naive counter           %.1f s, %.1f MB/s\n", naive, mb / naive);
  std::printf("engine / naive          %.2f\n", naive / e.seconds);
  std::printf("engine peak resident    %.0f MB above the start\n", e.peakMiB);
  if (!wordsOnly)
    std::printf("category locations      %.3f s for %zu locations\n", e.categorySeconds,
                e.categoryHits);
  return 0;
}
