// The phrase extractor against a brute-force n-gram counter written here,
// its hit files, the console tool and the C entry points around a running
// analysis.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "EngineTestSupport.h"
#include "Phrases.h"
#include "twcommon/twcommon.h"

namespace vx::twc::test {
namespace {

struct Doc {
  uint32_t record;
  std::string text;
};

// Every run of 2 to max words within a segment (letters separated by blanks
// only), counted, thresholded, pruned and ordered as the extractor promises.
std::string bruteForce(const std::vector<Doc>& docs, const PhraseOptions& o,
                       const std::vector<std::string>& stop, uint32_t wanted) {
  // `records` rises each time a gram is seen in a record other than the last one it was seen in.
  // It counts distinct records only because each record's documents arrive together.
  struct Count {
    uint32_t frequency = 0, records = 0, last = ~0u, length = 0;
  };
  std::map<std::string, Count> grams;
  // Counts every run of 1 to `maxWords` words at each start. Runs of one word are counted too, but
  // `valid` rejects them.
  auto addSegment = [&](const std::vector<std::string>& words, uint32_t record) {
    for (size_t i = 0; i < words.size(); ++i)
      for (size_t n = 1; n <= o.maxWords && i + n <= words.size(); ++n) {
        std::string key;
        for (size_t k = 0; k < n; ++k) key += (k ? " " : "") + words[i + k];
        Count& c = grams[key];
        c.length = uint32_t(n);
        ++c.frequency;
        if (c.last != record) c.last = record, ++c.records;
      }
  };
  for (const Doc& d : docs) {
    std::vector<std::string> words;
    std::string word;
    bool blankOnly = true;
    // One step past the end reads a line break, which flushes the last word. A non-letter other
    // than blank or tab marks the segment as broken, and the next letter then closes it. So "new
    // york, new" gives [NEW YORK] and [NEW].
    for (size_t i = 0; i <= d.text.size(); ++i) {
      const char c = i < d.text.size() ? d.text[i] : '\n';
      if (std::isalpha(static_cast<unsigned char>(c))) {
        if (!blankOnly) addSegment(words, d.record), words.clear();
        blankOnly = true;
        word += char(std::toupper(static_cast<unsigned char>(c)));
        continue;
      }
      if (!word.empty()) words.push_back(word), word.clear();
      if (c != ' ' && c != '\t') blankOnly = false;
    }
    addSegment(words, d.record);
  }
  // A count below 2 is raised to 2.
  const uint32_t threshold = std::max<uint32_t>(o.minCount, 2);
  auto measure = [&](const Count& c) { return o.countRecords ? c.records : c.frequency; };
  auto isStop = [&](const std::string& w) {
    return std::find(stop.begin(), stop.end(), w) != stop.end();
  };
  auto valid = [&](const std::string& g, const Count& c) {
    if (c.length < 2 || measure(c) < threshold) return false;
    // Excluded words may stand inside a phrase but not first or last.
    return !isStop(g.substr(0, g.find(' '))) && !isStop(g.substr(g.rfind(' ') + 1));
  };
  std::vector<std::pair<std::string, Count>> kept;
  for (const auto& [g, c] : grams) {
    // A phrase is dropped when a longer valid phrase with the same frequency contains it as whole
    // words. The added blanks stop "EW YORK" from matching inside "NEW YORK". For example, YORK
    // CITY (2) falls under NEW YORK CITY (2), while NEW YORK (4) stays.
    if (c.length < o.minWords || !valid(g, c)) continue;
    bool covered = false;
    for (const auto& [h, d] : grams)
      if (d.length > c.length && d.frequency == c.frequency && valid(h, d) &&
          (" " + h + " ").find(" " + g + " ") != std::string::npos)
        covered = true;
    if (!covered) kept.emplace_back(g, c);
  }
  // Sorted by the chosen measure, largest first, then alphabetically.
  std::sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
    if (measure(a.second) != measure(b.second)) return measure(a.second) > measure(b.second);
    return a.first < b.first;
  });
  std::string out;
  for (size_t i = 0; i < kept.size() && i < wanted; ++i)
    out += (i ? "|" : "") + kept[i].first + ":" + std::to_string(kept[i].second.frequency) + ":" +
           std::to_string(kept[i].second.records) + ":" + std::to_string(kept[i].second.length);
  return out;
}

Config withStopWords(const std::vector<std::string>& stop) {
  Config c;
  for (const auto& w : stop) c.exclusionText += u16(w) + u"\r\n";
  return c;
}

// Defaults to two workers and a 64 MiB budget. Output has the same "text:frequency:records:length"
// form as `bruteForce`.
std::string run(const std::vector<Doc>& docs, const PhraseOptions& o,
                const std::vector<std::string>& stop, uint32_t wanted, int threads = 2,
                size_t budget = size_t(64) << 20) {
  PhraseExtractor x(withStopWords(stop), o);
  x.setWorkerThreads(threads);
  x.setMemoryBudget(budget);
  for (const Doc& d : docs) x.add(u16(d.text), d.record);
  x.start(wanted);
  std::string out;
  for (const PhraseResult& r : x.phrases())
    out += (out.empty() ? "" : "|") + u8(r.text) + ":" + std::to_string(r.frequency) + ":" +
           std::to_string(r.records) + ":" + std::to_string(r.length);
  return out;
}

PhraseOptions options(uint32_t minWords, uint32_t maxWords, uint32_t minCount, bool records) {
  PhraseOptions o;
  o.minWords = minWords;
  o.maxWords = maxWords;
  o.minCount = minCount;
  o.countRecords = records;
  return o;
}

TEST(Phrases, TablesOfSmallTexts) {
  const std::vector<std::string> stop = {"OF", "THE"};
  const std::vector<Doc> goodNews = {{1, "good news good news good news"}, {2, "Good news"}};
  struct Row {
    const char* name;
    std::vector<Doc> docs;
    PhraseOptions o;
    uint32_t wanted;
    std::string expected;
  } rows[] = {
      // Commas, periods and line ends end a run; a longer phrase with the
      // same count takes the place of the shorter one inside it.
      {"boundaries",
       {{1, "new york is big, new york. new york city"}, {2, "NEW  YORK\tcity\r\nnew\r\nyork"}},
       options(2, 3, 2, false),
       100,
       "NEW YORK:4:2:2|NEW YORK CITY:2:2:3"},
      // Excluded words stand inside a phrase, never at its edges; a longer
      // run that starts with one does not hide the phrase.
      {"excluded words",
       {{1, "the bill of rights"}, {2, "The bill of rights."}},
       options(2, 5, 2, false),
       100,
       "BILL OF RIGHTS:2:2:3"},
      {"counted by occurrences", goodNews, options(2, 3, 2, false), 100,
       "GOOD NEWS:4:2:2|GOOD NEWS GOOD:2:1:3|NEWS GOOD NEWS:2:1:3"},
      {"counted by records", goodNews, options(2, 3, 2, true), 100, "GOOD NEWS:4:2:2"},
      {"top two", goodNews, options(2, 3, 2, false), 2, "GOOD NEWS:4:2:2|GOOD NEWS GOOD:2:1:3"},
      {"minimum length", goodNews, options(3, 3, 2, false), 100,
       "GOOD NEWS GOOD:2:1:3|NEWS GOOD NEWS:2:1:3"},
      {"threshold", goodNews, options(2, 3, 3, false), 100, "GOOD NEWS:4:2:2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(run(r.docs, r.o, stop, r.wanted), r.expected);
    EXPECT_EQ(bruteForce(r.docs, r.o, stop, r.wanted), r.expected);
  }
}

// Random documents over a small vocabulary, one worker and several, in memory
// and with every token id in the work file, against the brute-force counter.
TEST(Phrases, RandomTextsEqualTheBruteForceCounter) {
  // A fresh seed on every run, kept in the trace so a failing case can be replayed with that seed.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const char* words[] = {"alpha", "beta", "gamma", "delta", "of", "the", "x"};
  const char* gaps[] = {" ", " ", " ", " ", " ", ", ", ". ", "\r\n", "  "};
  const std::vector<std::string> stop = {"OF", "THE"};
  for (int round = 0; round < 12; ++round) {
    std::vector<Doc> docs;
    const int records = 1 + int(rng() % 12);
    for (int rec = 1; rec <= records; ++rec)
      for (int d = int(rng() % 3); d >= 0; --d) {
        std::string text;
        for (int n = int(rng() % 40); n >= 0; --n)
          text += std::string(words[rng() % 7]) + (n ? gaps[rng() % 9] : "");
        // Record numbers step by 3, so they are not consecutive. Each record's documents stay
        // together, as `bruteForce`'s record count needs.
        docs.push_back({uint32_t(rec * 3), text});
      }
    const uint32_t minWords = 2 + rng() % 2, maxWords = minWords + rng() % 3;
    const PhraseOptions o = options(minWords, maxWords, 2 + rng() % 2, rng() % 2);
    // Two thirds of the rounds ask for every phrase, and the rest for 1 to 6 phrases.
    const uint32_t wanted = rng() % 3 ? 1000 : 1 + rng() % 6;
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string expected = bruteForce(docs, o, stop, wanted);
    EXPECT_EQ(run(docs, o, stop, wanted, 1), expected);
    EXPECT_EQ(run(docs, o, stop, wanted, 3, 0), expected);
  }
}

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PhraseFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory per process and test, so parallel runs do not share files. `TearDown` removes
    // it.
    dir = std::filesystem::temp_directory_path() /
          ("phrases-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(PhraseFiles, HitFilesListRecordsAndSentencesOfEachPhrase) {
  PhraseExtractor x(Config(), options(2, 2, 2, false));
  x.add(u"I love new york. New york is big.", 3);
  // The first text is sentences 3.1 and 3.2, this one is 3.3, and record 5's text is 5.1.
  x.add(u"new york", 3);  // the record's sentences go on: this is its third
  x.add(u"new york", 5);
  x.start(10);
  // Phrase list fields are separated by 0x1F: text, frequency, records, word count.
  EXPECT_EQ(u8(x.phraseList()),
            "NEW YORK\x1f"
            "4\x1f"
            "2\x1f"
            "2");
  std::string error;
  ASSERT_TRUE(x.saveHits((dir / "hits.pos").string(), (dir / "Hits.sec").string(), error));
  EXPECT_EQ(readAll(dir / "hits.pos"), "NEW YORK\t3\t5\r\n");
  EXPECT_EQ(readAll(dir / "Hits.sec"), "NEW YORK\t3.1\t3.2\t3.3\t5.1\r\n");
  // A path in a folder that does not exist gives false and a "Cannot write" message.
  EXPECT_FALSE(x.saveHits((dir / "none" / "hits.pos").string(), (dir / "x").string(), error));
  EXPECT_NE(error.find("Cannot write"), std::string::npos);
}

// The console tool is written beside this test executable.
std::string phraseTool() {
  // Found through the running executable's own path under /proc, so it depends on Linux.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / TWPHRASES_NAME).string();
}

TEST_F(PhraseFiles, ConsoleToolWritesWhatTheEngineFinds) {
  // Each line is record, tab, sentence. The last line has no record number, and the tool's output
  // must still match the extractor fed only the four sentences.
  const std::string sentences =
      "1\tTHE BILL OF RIGHTS , NEW YORK CITY\r\n1\tNEW YORK CITY IS BIG\r\n"
      "2\tTHE BILL OF RIGHTS\r\n4\tNEW YORK , NEW YORK\r\nnot a record\r\n";
  std::ofstream(dir / "sentences.txt", std::ios::binary) << sentences;
  std::ofstream(dir / "stop.txt", std::ios::binary) << "THE\r\nOF\r\nIS\r\n";
  const std::string command = phraseTool() + " '" + dir.string() + "' 2 4";
  ASSERT_EQ(std::system(command.c_str()), 0);

  PhraseExtractor x(withStopWords({"THE", "OF", "IS"}), options(2, 4, 2, false));
  x.add(u"THE BILL OF RIGHTS , NEW YORK CITY", 1);
  x.add(u"NEW YORK CITY IS BIG", 1);
  x.add(u"THE BILL OF RIGHTS", 2);
  x.add(u"NEW YORK , NEW YORK", 4);
  x.start(300000);
  const std::string list = u8(x.phraseList());
  EXPECT_EQ(list,
            "NEW YORK\x1f"
            "4\x1f"
            "2\x1f"
            "2\r\nBILL OF RIGHTS\x1f"
            "2\x1f"
            "2\x1f"
            "3\r\n"
            "NEW YORK CITY\x1f"
            "2\x1f"
            "1\x1f"
            "3");
  // The tool's list file is the same list with a UTF-8 byte order mark in front and CRLF at the
  // end.
  EXPECT_EQ(readAll(dir / "Phrases.lst"), "\xEF\xBB\xBF" + list + "\r\n");
  std::string error;
  ASSERT_TRUE(x.saveHits((dir / "e.pos").string(), (dir / "e.sec").string(), error));
  EXPECT_EQ(readAll(dir / "hits.pos"), readAll(dir / "e.pos"));
  EXPECT_EQ(readAll(dir / "Hits.sec"), readAll(dir / "e.sec"));
  EXPECT_EQ(readAll(dir / "Hits.sec"),
            "NEW YORK\t1.1\t1.2\t4.1\r\nBILL OF RIGHTS\t1.1\t2.1\r\nNEW YORK CITY\t1.1\t1.2\r\n");
  EXPECT_NE(std::system((phraseTool() + " /nonexistent/folder").c_str()), 0);
}

// A null return is shown as "<null>" so it cannot pass for an empty list.
std::string text(const char16_t* s) { return s ? u8(U16View(s)) : std::string("<null>"); }

// Each record gets one text in which "the quick brown fox" occurs twice. The comma ends a run
// before the second one.
void feed(int records) {
  for (int r = 1; r <= records; ++r)
    twCommon_PhraseExtractor_ExtractPhrases(
        u"the quick brown fox jumps over the lazy dog, the quick brown fox sleeps", uint32_t(r));
}

// The C entry points take the default instance's exclusion list; Stop ends a
// running analysis with what it has, Destroy leaves an analysis that reads as
// finished and empty, and a reused analysis never waits forever.
TEST(PhraseApi, CreateStopDestroy) {
  twCommon_ContentAnalysis_SetExclusionList(u"THE\r\nOVER", 0);
  ASSERT_TRUE(twCommon_PhraseExtractor_Create(2, 3, 2, 0, 0));
  twCommon_PhraseExtractor_SetHapaxIsActive(1);
  feed(3);
  twCommon_PhraseExtractor_StartPhraseAnalysis(1);
  // Three records with two occurrences each give QUICK BROWN FOX 6:3:3. Its shorter parts have the
  // same frequency and fall under it.
  EXPECT_EQ(text(twCommon_PhraseExtractor_PhraseList()),
            "QUICK BROWN FOX\x1f"
            "6\x1f"
            "3\x1f"
            "3");
  EXPECT_TRUE(twCommon_PhraseExtractor_PhraseAnalysisIsFinished());
  EXPECT_EQ(twCommon_PhraseExtractor_PhraseAnalysisStep(), 4);
  twCommon_ClearDLLReturnObject();

  ASSERT_TRUE(twCommon_PhraseExtractor_Create(2, 5, 2, 1, 0));
  // 20000 records, so the analysis is still running when it is stopped.
  feed(20000);
  twCommon_PhraseExtractor_StartPhraseAnalysis(10);
  twCommon_PhraseExtractor_StopPhraseAnalysis();
  const std::string partial = text(twCommon_PhraseExtractor_PhraseList());
  EXPECT_TRUE(twCommon_PhraseExtractor_PhraseAnalysisIsFinished());
  // Stopping keeps whatever has been found so far, which may be nothing.
  EXPECT_TRUE(partial.empty() || partial.find("QUICK BROWN") != std::string::npos) << partial;
  twCommon_ClearDLLReturnObject();

  ASSERT_TRUE(twCommon_PhraseExtractor_Create(2, 5, 2, 0, 0));
  feed(20000);
  twCommon_PhraseExtractor_StartPhraseAnalysis(10);
  // Destroyed while running: the analysis must read as finished at 100 percent with an empty list,
  // and later calls fail with "No phrase extractor".
  twCommon_PhraseExtractor_Destroy();
  EXPECT_TRUE(twCommon_PhraseExtractor_PhraseAnalysisIsFinished());
  EXPECT_EQ(twCommon_PhraseExtractor_PhraseAnalysisStepProgress(), 100);
  EXPECT_EQ(text(twCommon_PhraseExtractor_PhraseList()), "");
  EXPECT_FALSE(twCommon_PhraseExtractor_ExtractPhrases(u"x", 1));
  EXPECT_EQ(text(twCommon_ErrorMessage()), "No phrase extractor");
  twCommon_PhraseExtractor_Destroy();  // harmless without an extractor
  twCommon_ContentAnalysis_SetExclusionList(u"", 0);
  twCommon_ClearDLLReturnObject();
}

}  // namespace
}  // namespace vx::twc::test
