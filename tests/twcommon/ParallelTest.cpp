// A batch split over worker threads gives exactly the results of a run on the
// calling thread: random corpora, every kind of expression, rules, fractional
// weights and records that come back. Seeds are in the trace.
#include <gtest/gtest.h>

#include <random>

#include "EngineTestSupport.h"

namespace vx::twc::test {
namespace {

const char* const kWords[] = {"alpha", "beta",       "gamma", "delta", "omega", "price", "prices",
                              "rise",  "fall",       "Fed",   "fed",   "new",   "york",  "city",
                              "don't", "well-known", "café",  "été",   "X",     "J"};

struct Doc {
  uint32_t rec;
  uint8_t doc;
  U16 text;
  double weight;
};

std::vector<Doc> randomBatch(std::mt19937& rng) {
  std::vector<Doc> docs;
  std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1), pct(0, 99);
  const double weights[] = {1.0, 0.1, 1.37, 2.0, 0.5};
  uint32_t rec = 0;
  for (int r = 0; r < 60; ++r) {
    // Now and then a record comes back later in the batch.
    uint32_t thisRec = (r > 5 && pct(rng) < 8) ? uint32_t(1 + rng() % uint32_t(r)) : ++rec + 100;
    double w = weights[rng() % std::size(weights)];
    for (uint8_t d = 1; d <= 1 + rng() % 3; ++d) {
      U16 text;
      for (int k = 0, n = 20 + int(rng() % 400); k < n; ++k) {
        text += u16(kWords[word(rng)]);
        int p = pct(rng);
        text += p < 8 ? u". " : p < 10 ? u"\r\n" : p < 12 ? u"! " : p < 14 ? u", " : u" ";
        if (p == 50) text += u"mail ann@x.com ";
      }
      docs.push_back(Doc{thisRec, d, text, w});
    }
  }
  return docs;
}

const char16_t kDictionary[] =
    u"GREEK\tALPHA\t1\r\nGREEK\tBETA\t0.1\r\nGREEK\tOM*\t2\r\nPLACE\tNEW_YORK\t1\r\n"
    u"PLACE\tNEW_YORK_CITY\t3\r\nMOVE\tRIS*\t1\r\nMOVE\tFALL\t0.5\r\nBANK\t^Fed\t1\r\n"
    u"MAIL\t~[a-z]+@[a-z]+\\.com\t1\r\nHIDDEN (R)\tPRICE*\t1\r\nWORDS\tWELL-KNOWN\t1\r\n"
    u"R\t@R [RISE\u00A0NEAR\u00A0#HIDDEN\u00A0NOT\u00A0GAMMA\u00A0/A\u00A0/S3/S]\t1.37\r\n"
    u"C\t@C [DELTA\u00A0AND\u00A0#GREEK\u00A0/A\u00A0/C]\t1\r\n";

std::string snapshot(Instance& e, const std::vector<Doc>& docs) {
  std::string out = table(e);
  Counters c = e.counters();
  for (uint64_t v : {c.tokens, c.types, c.sentences, c.paragraphsNotEmpty, c.documents, c.leftovers,
                     c.exclusionHits, c.tokenHits, c.sentenceHits, c.paragraphHits, c.recordHits,
                     c.documentHits, c.tokensInDocument})
    out += " " + std::to_string(v);
  out += "\n" + joined(e.tokens(true)) + "\n" + joined(e.tokens(false)) + "\n" +
         joined(e.tokenTransformations());
  for (const U16& name : e.categories())
    for (const char16_t* unit : {u"W", u"S", u"R"})
      out += "\n" + u8(name) + ":" +
             render(e.locations(name, unit, 0, 0, LocationKind::Category, false));
  std::vector<U16> left = e.leftovers();
  for (size_t k = 0; k < left.size(); k += 3)
    out += "\n" + u8(left[k]) + ":" +
           render(e.locations(left[k], u"P", 0, 0, LocationKind::Leftover, false));
  for (const Doc& d : docs) {
    out += "\n" + u8(e.sparsedText(d.rec, u"S"));
    for (double f : e.frequencies(u"GREEK\r\nMOVE\r\nR\r\nALPHA", d.rec, 0, false))
      out += " " + u8(formatNumber(f));
  }
  return out;
}

TEST(Parallel, ThreadedBatchEqualsASequentialRun) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::vector<Doc> docs = randomBatch(rng);
    std::string results[2];
    for (int threaded = 0; threaded < 2; ++threaded) {
      Instance e(1);
      e.setWorkerThreads(threaded ? 4 : 1);
      e.setEmbeddedCharacters(u"'-");
      e.setExclusionList(u"X\r\nOF_THE\r\n");
      e.setSubstitutionList(u"PRICES=PRICE");
      e.setDictionary(kDictionary);
      e.setUseRecordWeight(true);
      if (seed % 3 == 0) {  // forms the workers normalized must keep their stems
        e.setStemmerLanguage(u"English");
        e.setStemmerActive(true);
      }
      e.beginUpdate();
      uint64_t tokens = 0;
      for (const Doc& d : docs) {
        e.setRecordWeight(d.weight);
        ASSERT_TRUE(e.processText(d.text, d.rec, d.doc));
        // Token counts are right after every document, as the program reads them.
        tokens += e.tokenCounters().tokensInDocument;
        ASSERT_EQ(e.tokenCounters().tokens, tokens);
      }
      e.endUpdate();
      results[threaded] = snapshot(e, docs);
    }
    ASSERT_EQ(results[0], results[1]);
  }
}

// Every leftover word's locations: the workers' documents are indexed as the
// batch is merged, on several threads, also when the lists go to the work file.
std::string leftoverLocations(Instance& e) {
  std::string out;
  for (const U16& word : e.leftovers())
    out += u8(word) + ":" + render(e.locations(word, u"W", 0, 0, LocationKind::Leftover, false)) +
           "\n";
  return out;
}

TEST(Parallel, LeftoverLocationsEqualASequentialRunMidBatchAndAfter) {
  std::mt19937 rng(5);
  std::vector<Doc> docs = randomBatch(rng);
  for (const Doc& d : randomBatch(rng)) docs.push_back(d);  // enough for the indexer's spills
  // Words with a few hits in each thread's range beside the frequent ones.
  for (size_t k = 0; k < docs.size(); k += 3)
    docs[k].text +=
        u" rare" + U16(1, char16_t(u'a' + k % 7)) + u" once" + U16(1, char16_t(u'a' + k % 26));
  const size_t half = docs.size() / 2;
  auto feed = [&](Instance& e, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) e.processText(docs[k].text, docs[k].rec, docs[k].doc);
  };
  std::string expected[2];
  {
    Instance e(1);
    e.setWorkerThreads(1);
    e.setDictionary(kDictionary);
    e.beginUpdate();
    feed(e, 0, half);
    expected[0] = leftoverLocations(e);
    feed(e, half, docs.size());
    e.endUpdate();
    expected[1] = leftoverLocations(e);
  }
  ASSERT_NE(expected[0], expected[1]);
  // Threads and budget: the indexing threads move their lists to the work
  // file at almost every step, now and then, or never.
  const std::pair<int, size_t> runs[] = {
      {3, 0}, {3, size_t(8) << 10}, {3, size_t(1) << 40}, {4, size_t(48) << 10}};
  for (const auto& [threads, budget] : runs) {
    SCOPED_TRACE("threads " + std::to_string(threads) + ", budget " + std::to_string(budget));
    Instance e(1);
    e.setWorkerThreads(threads);
    e.setMemoryBudget(budget);
    e.setDictionary(kDictionary);
    e.beginUpdate();
    feed(e, 0, half);
    EXPECT_EQ(leftoverLocations(e), expected[0]);
    EXPECT_TRUE(e.indexingFinished());
    feed(e, half, docs.size());
    e.endUpdate();
    EXPECT_TRUE(e.indexingFinished());
    EXPECT_EQ(leftoverLocations(e), expected[1]);
    EXPECT_EQ(e.workFileBytes() > 0, budget < (size_t(1) << 40));
  }
}

TEST(Parallel, ResultsRequestedDuringABatchSeeEverythingBefore) {
  Instance e(1);
  e.setWorkerThreads(3);
  e.setDictionary(u"A\tALPHA");
  e.beginUpdate();
  for (uint32_t rec = 1; rec <= 200; ++rec) e.processText(u"alpha beta", rec, 1);
  EXPECT_EQ(table(e), "A:200@200 | BETA:200@200");
  for (uint32_t rec = 201; rec <= 300; ++rec) e.processText(u"alpha", rec, 1);
  e.endUpdate();
  EXPECT_EQ(table(e), "A:300@300 | BETA:200@200");
  EXPECT_EQ(e.counters().recordHits, 300u);
}

TEST(Parallel, WordsMetInABatchServeTheTextsAfterIt) {
  // The types the workers computed are taken over; a text on the calling
  // thread then finds its words' outcomes without computing them again.
  Instance e(1);
  e.setWorkerThreads(3);
  e.setExclusionList(u"THE");
  e.setDictionary(u"A\tX\r\nP\tNEW_YORK");
  e.beginUpdate();
  for (uint32_t rec = 1; rec <= 200; ++rec) e.processText(u"x the new york", rec, 1);
  e.endUpdate();
  e.processText(u"the x new york york", 201, 1);
  EXPECT_EQ(table(e), "A:201@201 P:201@201 | YORK:1");
  EXPECT_EQ(e.counters().exclusionHits, 201u);
}

}  // namespace
}  // namespace vx::twc::test
