// Hit lists and the forward log moved to the work file read back exactly as
// they were kept in memory: every result of a run with a tiny memory budget,
// on one thread and on four, equals the run that never spilled; a work file
// that cannot be written leaves the data in memory and says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "EngineTestSupport.h"
#include "TestEnv.h"

namespace vx::twc::test {
namespace {

const char* const kWords[] = {"alpha", "beta",  "gamma", "delta", "omega",  "price", "prices",
                              "rise",  "fall",  "Fed",   "new",   "york",   "city",  "river",
                              "stone", "light", "house", "green", "market", "été"};

struct Doc {
  uint32_t rec;
  uint8_t doc;
  U16 text;
};

// A few hundred documents: records of one to three documents, sentences,
// paragraphs and a record that comes back later.
std::vector<Doc> corpus() {
  std::mt19937 rng(7);
  std::vector<Doc> docs;
  for (uint32_t r = 1; r <= 150; ++r) {
    const uint32_t rec = r % 37 == 0 ? r / 37 : r;
    for (uint8_t d = 1; d <= 1 + rng() % 3; ++d) {
      U16 text;
      for (int k = 0, n = 10 + int(rng() % 300); k < n; ++k) {
        text += u16(kWords[rng() % std::size(kWords)]);
        const unsigned p = rng() % 100;
        text += p < 8 ? u". " : p < 10 ? u"\r\n" : p < 12 ? u"! " : u" ";
      }
      docs.push_back(Doc{rec, d, text});
    }
  }
  return docs;
}

const char16_t kDictionary[] =
    u"GREEK\tALPHA\t1\r\nGREEK\tBETA\t0.1\r\nGREEK\tOM*\t2\r\nPLACE\tNEW_YORK\t1\r\n"
    u"PLACE\tNEW_YORK_CITY\t3\r\nMOVE\tRIS*\t1\r\nMOVE\tFALL\t0.5\r\nBANK\t^Fed\t1\r\n"
    u"NEAR\t@N [RISE\u00A0NEAR\u00A0PRICE*\u00A0/A\u00A0/S3]\t1.37\r\n";

// The caller's n x n matrix: rows behind an 8-byte header, as the engine reads them.
class Matrix {
 public:
  explicit Matrix(uint32_t n) : n_(n), cells_(n * (n + 2)), rows_(n + 1) {
    rows_[0] = reinterpret_cast<uint32_t*>(uintptr_t(n) << 32);  // header: length n
    for (uint32_t i = 0; i < n; ++i) {
      cells_[i * (n + 2) + 1] = n;
      rows_[i + 1] = &cells_[i * (n + 2) + 2];
    }
  }
  uint32_t* const* data() { return rows_.data() + 1; }
  std::string render() const {
    std::string out;
    for (uint32_t i = 0; i < n_; ++i)
      for (uint32_t j = 0; j < n_; ++j) out += std::to_string(rows_[i + 1][j]) + ",";
    return out;
  }

 private:
  uint32_t n_;
  std::vector<uint32_t> cells_;
  std::vector<uint32_t*> rows_;
};

// Every result that reads hit lists or the forward log.
std::string results(Instance& e, const std::vector<Doc>& docs) {
  std::string out = table(e);
  Counters c = e.counters();
  for (uint64_t v : {c.tokens, c.sentences, c.leftovers, c.tokenHits, c.sentenceHits, c.recordHits})
    out += " " + std::to_string(v);
  for (const char16_t* unit : {u"W", u"S", u"P", u"D", u"R"}) {
    for (const U16& name : e.categories())
      out += "\n" + u8(name) + ":" +
             render(e.locations(name, unit, 0, 0, LocationKind::Category, false));
    for (const U16& word : e.leftovers())
      out += "\n" + u8(word) + ":" +
             render(e.locations(word, unit, 0, 0, LocationKind::Leftover, false));
    out += "\n" + render(e.locationOfCategories(unit, 3, 0));
  }
  for (const Doc& d : docs)
    if (d.doc == 1)
      for (const char16_t* unit : {u"S", u"P", u"D", u"R"})
        out += "\n" + u8(e.sparsedText(d.rec, unit));
  for (uint32_t rec : {1u, 2u, 40u})
    for (double f : e.frequencies(u"GREEK\r\nMOVE\r\nNEAR\r\nSTONE", rec, 0, false))
      out += " " + u8(formatNumber(f));
  const char16_t* items = u"GREEK\r\nPLACE\r\nSTONE\r\nHOUSE\r\nNEAR";
  for (const char16_t* unit : {u"R", u"S"})
    for (int32_t window : {0, 3}) {
      Matrix m(5);
      e.createOccurrenceMatrix(items, m.data(), unit, window, u"");
      e.waitForJobs();
      out += "\n" + m.render();
    }
  e.convertLeftoversToCategories(u"STONE\r\nLIGHT");
  e.waitForJobs();
  out += "\n" + table(e) + "\n" +
         render(e.locations(u"STONE", u"S", 0, 0, LocationKind::Category, false));
  return out;
}

constexpr size_t kUnlimited = size_t(1) << 40;

std::string run(const std::vector<Doc>& docs, int threads, size_t budget, U16View dbFile = {}) {
  Instance e(1);
  e.setWorkerThreads(threads);
  e.setMemoryBudget(budget);
  e.setDbFileName(dbFile);
  e.setDictionary(kDictionary);
  e.setExclusionList(u"CITY");
  e.beginUpdate();
  for (const Doc& d : docs) e.processText(d.text, d.rec, d.doc);
  e.endUpdate();
  std::string out = results(e, docs);
  // Nothing is in the work file unless the budget is exceeded.
  EXPECT_EQ(e.workFileBytes() > 0, budget < kUnlimited) << "budget " << budget;
  return out;
}

TEST(Spill, ResultsEqualARunInMemory) {
  const std::vector<Doc> docs = corpus();
  const std::string expected = run(docs, 1, kUnlimited);
  struct Scenario {
    const char* name;
    int threads;
    size_t budget;
  } const scenarios[] = {
      {"every check spills, one thread", 1, 0},     {"every check spills, four threads", 4, 0},
      {"a 16 KiB budget, one thread", 1, 16 << 10}, {"a 16 KiB budget, four threads", 4, 16 << 10},
      {"in memory, four threads", 4, kUnlimited},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    clearLastError();
    EXPECT_EQ(run(docs, s.threads, s.budget), expected);
    EXPECT_EQ(u8(lastError()), "");
  }
}

// The work file lies beside the work database, unlinked from the start.
TEST(Spill, WorkFileBesideTheDatabaseLeavesNothingBehind) {
  const std::string folder = vx::test::freshFolder("spill-db").toStdString();
  const std::vector<Doc> docs = corpus();
  Instance e(1);
  e.setMemoryBudget(0);
  e.setDbFileName(u16(folder + "/work.db"));
  e.setDictionary(kDictionary);
  for (const Doc& d : docs) e.processText(d.text, d.rec, d.doc);
  e.endUpdate();
  ASSERT_GT(e.workFileBytes(), 0u);
  bool open = false;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    open |= target.rfind(folder + "/", 0) == 0 && target.find("(deleted)") != std::string::npos;
  }
  EXPECT_TRUE(open);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The file cannot be created (no such folder), or refuses blocks once it has
// reached the file size limit: the data stays in memory, the error is told.
TEST(Spill, AWorkFileThatCannotBeWrittenKeepsResultsInMemory) {
  const std::vector<Doc> docs = corpus();
  const std::string expected = run(docs, 1, kUnlimited);
  const std::string missing = vx::test::freshFolder("spill-missing").toStdString() + "/gone";
  struct Scenario {
    const char* name;
    bool missingFolder;
    int threads;
    const char* error;
  } const scenarios[] = {
      {"no such folder, one thread", true, 1, "No such file or directory"},
      {"no such folder, four threads", true, 4, "No such file or directory"},
      {"file size limit, one thread", false, 1, "File too large"},
      {"file size limit, four threads", false, 4, "File too large"},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    clearLastError();
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    std::optional<vx::test::ScopedEnv> tmp;
    if (s.missingFolder) {
      tmp.emplace("TMPDIR", missing.c_str());
    } else {
      signal(SIGXFSZ, SIG_IGN);
      rlimit small = saved;
      small.rlim_cur = 20000;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    Instance e(1);
    e.setWorkerThreads(s.threads);
    e.setMemoryBudget(0);
    e.setDictionary(kDictionary);
    e.setExclusionList(u"CITY");
    e.beginUpdate();
    for (const Doc& d : docs) e.processText(d.text, d.rec, d.doc);
    e.endUpdate();
    e.waitForJobs();
    const std::string error = u8(lastError());
    const uint64_t written = e.workFileBytes();
    const std::string got = results(e, docs);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    tmp.reset();
    EXPECT_EQ(error, std::string("Cannot write the engine's work file: ") + s.error);
    // With the size limit some blocks made it to the file before it refused more.
    EXPECT_EQ(written > 0, !s.missingFolder);
    EXPECT_EQ(got, expected);
  }
}

// Hit lists read back block by block: a list longer than a read block (in
// many segments), lists taken over from another list, hits kept in memory
// after a spill.
TEST(Spill, PostingListReadsBackAcrossBlocksAndMerges) {
  SpillFile file(vx::test::freshFolder("spill-postings").toStdString());
  std::mt19937 rng(3);
  std::vector<HitRecord> expected;
  BlockCache blocks;
  auto fill = [&](PostingList& list, int n) {
    HitRecord h;
    for (int i = 0; i < n; ++i) {
      if (rng() % 50 == 0) {
        h.rec += 1 + rng() % 100000;
        h.doc = uint8_t(1 + rng() % 3);
        h.para = h.sent = 1;
        h.tok = h.end = 0;
      }
      h.para += rng() % 2;
      h.sent += rng() % 3;
      h.tok += 1 + rng() % 9;
      h.start = h.end + 1 + rng() % 40;
      h.end = h.start + rng() % 30;
      h.weight = rng() % 4 == 0 ? rng() : 0;  // now and then a long number
      list.add(h, blocks);
      expected.push_back(h);
    }
  };
  PostingList list, other;
  fill(list, 300000);  // more than a read block of 1 MiB
  EXPECT_GT(list.spill(file, blocks), size_t(1) << 20);
  fill(list, 1000);
  fill(other, 5000);
  other.spill(file, blocks);
  fill(other, 10);
  list.appendSegments(std::move(other));
  fill(list, 7);
  EXPECT_EQ(list.count(), expected.size());
  EXPECT_GT(list.diskBytes(), uint64_t(1) << 20);
  size_t i = 0, wrong = 0;
  list.forEach([&](const HitRecord& h) {
    const HitRecord& x = expected[i++];
    wrong += h.rec != x.rec || h.doc != x.doc || h.para != x.para || h.sent != x.sent ||
             h.tok != x.tok || h.start != x.start || h.end != x.end || h.weight != x.weight;
  });
  EXPECT_EQ(i, expected.size());
  EXPECT_EQ(wrong, 0u);
}

// Lists grow by blocks of 24 data bytes and more, so a hit of up to 37
// bytes may run on from one block into the next: every size of hit at
// every place of the first blocks reads back, from memory and from the
// file, and the blocks freed by a spill serve the lists that grow next.
TEST(Spill, PostingListHitsRunOnAcrossBlocks) {
  auto same = [](const HitRecord& a, const HitRecord& b) {
    return a.rec == b.rec && a.doc == b.doc && a.para == b.para && a.sent == b.sent &&
           a.tok == b.tok && a.start == b.start && a.end == b.end && a.weight == b.weight;
  };
  SpillFile file(vx::test::freshFolder("spill-across").toStdString());
  BlockCache cache;
  struct Case {
    const char* name;
    uint32_t step;  // grows every number of a hit: small steps give short hits
  };
  const Case cases[] = {{"short", 1}, {"medium", 300}, {"long", 0x7FFFFFF}, {"longest", 0}};
  for (const Case& c : cases)
    for (int n = 1; n <= 40; ++n) {
      PostingList list;
      std::vector<HitRecord> expected;
      HitRecord h;
      for (int i = 0; i < n; ++i) {
        // 0: numbers near the top of their range, in a new record each time.
        const uint32_t step = c.step ? c.step : 0xFFFFFFF0u - uint32_t(i);
        if (c.step) {
          h.rec += step * uint32_t(i % 3);
          h.para += step;
          h.sent += step;
          h.tok += step;
          h.start = h.end + step;
          h.end = h.start + step * uint32_t(i % 2);
        } else {
          h = HitRecord{i % 2 ? 0u : step,         uint8_t(i), step, step, step,
                        0x10000000u + uint32_t(i), ~0u,        step};
        }
        h.weight = i % 3 ? step : 0;
        list.add(h, cache);
        expected.push_back(h);
      }
      auto check = [&](const char* where) {
        std::vector<HitRecord> got;
        list.forEach([&](const HitRecord& x) { got.push_back(x); });
        ASSERT_EQ(got.size(), expected.size()) << c.name << " " << n << " " << where;
        for (size_t i = 0; i < got.size(); ++i)
          ASSERT_TRUE(same(got[i], expected[i]))
              << c.name << " " << n << " " << where << " hit " << i;
      };
      check("memory");
      const size_t held = list.bytes();
      EXPECT_EQ(list.spill(file, cache), held) << c.name << " " << n;
      EXPECT_EQ(list.bytes(), 0u);
      check("file");
    }
}

// Lists built on several threads, each with blocks of its own cache from one
// arena, handed over to one list after their threads (and caches) are gone,
// as the indexing threads of a batch do; some spilled, and the blocks
// freed taken again by lists that grow afterwards without touching theirs.
TEST(Spill, ListsFromSeveralThreadsHandedOverAndRefilled) {
  SpillFile file(vx::test::freshFolder("spill-threads").toStdString());
  BlockCache own;
  const std::shared_ptr<BlockArena> arena = own.arena();
  constexpr int kThreads = 4;
  std::vector<PostingList> built(kThreads);
  std::vector<std::vector<HitRecord>> made(kThreads);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] {
      BlockCache blocks(arena);
      HitRecord h;
      h.para = h.sent = 1;
      for (int i = 0; i < 3000 + 1000 * k; ++i) {
        h.rec = uint32_t(k * 100000 + i / 7);
        h.doc = uint8_t(1 + i % 2);
        h.tok = uint32_t(i % 500);
        h.start = uint32_t(1 + 6 * (i % 500));
        h.end = h.start + uint32_t(i % 17);
        h.weight = uint32_t(i % 5);
        built[k].add(h, blocks);
        made[k].push_back(h);
      }
      if (k % 2) {
        EXPECT_GT(built[k].spill(file, blocks), 0u);
      }
    });
  for (std::thread& t : threads) t.join();

  PostingList list;
  std::vector<HitRecord> expected;
  for (int k = 0; k < kThreads; ++k) {
    list.appendSegments(std::move(built[k]));
    expected.insert(expected.end(), made[k].begin(), made[k].end());
  }
  auto readBack = [](const PostingList& l) {
    std::vector<HitRecord> got;
    l.forEach([&](const HitRecord& h) { got.push_back(h); });
    return got;
  };
  auto same = [](const std::vector<HitRecord>& a, const std::vector<HitRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].rec != b[i].rec || a[i].doc != b[i].doc || a[i].tok != b[i].tok ||
          a[i].start != b[i].start || a[i].end != b[i].end || a[i].weight != b[i].weight)
        return false;
    return true;
  };
  EXPECT_EQ(list.count(), expected.size());
  EXPECT_TRUE(same(readBack(list), expected));

  // The blocks freed here go to lists that grow next; the list read back
  // from the file must not see them written over.
  const size_t freed = list.spill(file, own);
  EXPECT_GT(freed, 0u);
  PostingList other;
  std::vector<HitRecord> otherHits;
  HitRecord h;
  for (uint32_t i = 0; i < 20000; ++i) {
    h.rec = i;
    h.doc = 3;
    h.para = h.sent = h.tok = 1;
    h.start = 1;
    h.end = 1 + i % 40;
    other.add(h, own);
    otherHits.push_back(h);
  }
  EXPECT_EQ(list.bytes(), 0u);
  EXPECT_TRUE(same(readBack(list), expected));
  EXPECT_TRUE(same(readBack(other), otherHits));
}

// A spill writes many lists at once: more blocks than one vectored write
// takes, each list read back on its own at its place in the file, and empty
// blocks between others taking no room.
// Blocks a spill freed are large, while the lists that start again want
// small ones: a free large block is cut up before fresh memory is taken.
TEST(Spill, SmallBlocksAreCutFromAFreedLargeOne) {
  BlockCache cache;
  const unsigned large = kBlockClasses - 1;
  uint8_t* big = cache.take(large);
  cache.put(big, large);
  std::set<uint8_t*> seen;
  for (size_t k = 0; k < blockBytes(large) / blockBytes(0); ++k) {
    uint8_t* b = cache.take(0);
    EXPECT_GE(b, big);
    EXPECT_LE(b + blockBytes(0), big + blockBytes(large));
    EXPECT_TRUE(seen.insert(b).second);
  }
  uint8_t* next = cache.take(0);
  EXPECT_TRUE(next < big || next >= big + blockBytes(large));
}

TEST(Spill, ManyListsInOneWriteReadBackEach) {
  SpillFile file(vx::test::freshFolder("spill-many").toStdString());
  BlockCache cache;
  std::vector<PostingList> lists(2500);
  std::vector<std::vector<HitRecord>> expected(lists.size());
  std::vector<PostingList*> all;
  for (size_t k = 0; k < lists.size(); ++k) {
    HitRecord h;
    h.rec = uint32_t(k);
    h.doc = 1;
    h.para = h.sent = 1;
    for (size_t i = 0; i < 1 + k % 40; ++i) {
      h.tok += 1 + uint32_t(k % 7);
      h.start = h.end + 1;
      h.end = h.start + uint32_t(i % 20);
      lists[k].add(h, cache);
      expected[k].push_back(h);
    }
    all.push_back(&lists[k]);
  }
  EXPECT_GT(spillAll(file, all.data(), all.size(), cache), 0u);
  for (size_t k = 0; k < lists.size(); ++k) {
    ASSERT_GT(lists[k].diskBytes(), 0u) << k;
    EXPECT_EQ(lists[k].bytes(), 0u) << k;
    std::vector<HitRecord> got;
    lists[k].forEach([&](const HitRecord& h) { got.push_back(h); });
    ASSERT_EQ(got.size(), expected[k].size()) << k;
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_TRUE(got[i].tok == expected[k][i].tok && got[i].start == expected[k][i].start &&
                  got[i].end == expected[k][i].end && got[i].rec == expected[k][i].rec)
          << k << " " << i;
  }

  std::vector<uint8_t> a(3000, 'a'), b(5, 'b');
  const iovec blocks[] = {{a.data(), a.size()}, {nullptr, 0}, {b.data(), b.size()}, {nullptr, 0}};
  const uint64_t at = file.append(blocks, 4);
  ASSERT_NE(at, SpillFile::kFailed);
  EXPECT_EQ(file.size(), at + 3005);
  std::vector<uint8_t> back(3005);
  file.read(at, back.size(), back.data());
  EXPECT_TRUE(std::equal(a.begin(), a.end(), back.begin()));
  EXPECT_EQ(std::string(back.begin() + 3000, back.end()), "bbbbb");
}

}  // namespace
}  // namespace vx::twc::test
