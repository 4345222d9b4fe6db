// Hit locations by unit, counts of the batch, sentences and the per-record
// token text, on texts with accents, an empty line and a surrogate pair.
// Positions were counted by hand (UTF-16 code units from 1, end inclusive).
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace vx::twc::test {
namespace {

// Record 1: document 1 has three lines (the second empty) and three sentences;
// "𝔸" takes two code units (41-42).
const char* kDoc11 = "Le café est chaud. Très chaud!\r\n\r\nL'été 𝔸 arrive.";
// Document 2 of record 1.
const char* kDoc12 = "Chaud";
// Record 2 holds one document with two sentences, and both HOT hits fall in the second one.
const char* kDoc21 = "Rien. Chaud et chaud.";

// One batch loads all three documents before each test; HOT matches "chaud" and SUMMER matches
// "été".
class Locations : public ::testing::Test {
 protected:
  void SetUp() override {
    e.setDictionary(u"HOT\tCHAUD\nSUMMER\tÉTÉ\n");
    e.beginUpdate();
    e.processText(u16(kDoc11), 1, 1);
    e.processText(u16(kDoc12), 1, 2);
    e.processText(u16(kDoc21), 2, 1);
    e.endUpdate();
  }
  // A record or document of 0 means all of them.
  std::string where(const char* item, const char* unit, uint32_t rec = 0, uint8_t doc = 0,
                    LocationKind kind = LocationKind::Category, bool sum = false) {
    return render(e.locations(u16(item), u16(unit), rec, doc, kind, sum));
  }
  Instance e{1};
};

// Units merge the hits within a sentence (S), a paragraph (P), a document (D) or a record (R). A
// merged location spans its first hit to its last and sums the frequency; in R, record 1's
// location keeps document 1's span even though it also counts document 2's hit.
TEST_F(Locations, ByUnit) {
  EXPECT_EQ(where("HOT", "W"),
            "1.1:13-17/1/1 1.1:25-29/1/2 1.2:1-5/1/1 2.1:7-11/1/2 2.1:16-20/1/2");
  EXPECT_EQ(where("HOT", "S"), "1.1:13-17/1/1 1.1:25-29/1/2 1.2:1-5/1/1 2.1:7-20/1/2*2");
  EXPECT_EQ(where("HOT", "P"), "1.1:13-29/1/1*2 1.2:1-5/1/1 2.1:7-20/1/2*2");
  EXPECT_EQ(where("HOT", "D"), "1.1:13-29/1/1*2 1.2:1-5/1/1 2.1:7-20/1/2*2");
  EXPECT_EQ(where("HOT", "R"), "1.1:13-29/1/1*3 2.1:7-20/1/2*2");
  // The empty line counts as paragraph 2, so "été" lies in paragraph 3, sentence 3; the unit
  // letter may be given in lower case.
  EXPECT_EQ(where("SUMMER", "w"), "1.1:37-39/3/3");
  EXPECT_EQ(where("HOT", "X"), "");
  EXPECT_EQ(where("NOTHING", "W"), "");
}

TEST_F(Locations, RecordAndDocumentFilters) {
  EXPECT_EQ(where("HOT", "W", 2), "2.1:7-11/1/2 2.1:16-20/1/2");
  // Document 2 exists only in record 1.
  EXPECT_EQ(where("HOT", "W", 0, 2), "1.2:1-5/1/1");
  EXPECT_EQ(where("HOT", "W", 1, 1), "1.1:13-17/1/1 1.1:25-29/1/2");
}

TEST_F(Locations, SumsAndAllCategories) {
  // HOT, listed twice, counts once: document 1.1 has two HOT hits and one SUMMER hit, so 3,
  // spanning 13 to 39.
  EXPECT_EQ(where("HOT\r\nSUMMER\r\nHOT", "D", 0, 0, LocationKind::Category, true),
            "1.1:13-39/1/1*3 1.2:1-5/1/1 2.1:7-20/1/2*2");
  // All categories by record: record 1 has three HOT hits and one SUMMER hit.
  EXPECT_EQ(render(e.locationOfCategories(u"R", 0, 0)), "1.1:13-39/1/1*4 2.1:7-20/1/2*2");
  EXPECT_EQ(render(e.locationOfCategories(u"S", 2, 0)), "2.1:7-20/1/2*2");
}

TEST_F(Locations, LeftoverWords) {
  EXPECT_EQ(where("EST", "W", 0, 0, LocationKind::Leftover), "1.1:9-11/1/1");
  // Leftover words are looked up without regard to letter case.
  EXPECT_EQ(where("est", "W", 0, 0, LocationKind::Leftover), "1.1:9-11/1/1");
  EXPECT_EQ(where("𝔸", "W", 0, 0, LocationKind::Leftover), "1.1:41-42/3/3");
  // RIEN (1-4) and ET (13-14) add up to one record-2 location.
  EXPECT_EQ(where("RIEN\r\nET", "R", 0, 0, LocationKind::Leftover, true), "2.1:1-14/1/1*2");
  // Not yet converted: a leftover word can be asked for as a category.
  EXPECT_EQ(where("EST", "W", 0, 0, LocationKind::LeftoverToCategory), "1.1:9-11/1/1");
}

TEST_F(Locations, SentenceNumbersAgreeWithSentences) {
  std::vector<U16> sentences = e.sentences(u16(kDoc11));
  EXPECT_EQ(joined(sentences), "Le café est chaud.|Très chaud!|L'été 𝔸 arrive.");
  const U16 doc = u16(kDoc11);
  for (const char* item : {"HOT", "SUMMER"})
    for (const auto& l : e.locations(u16(item), u"W", 1, 1, LocationKind::Category, false)) {
      ASSERT_LE(l.SentenceNo, sentences.size());
      // Positions are 1-based with an inclusive end, hence start - 1 and end - start + 1.
      U16View hit = U16View(doc).substr(l.ExpressionPosStart - 1,
                                        l.ExpressionPosEnd - l.ExpressionPosStart + 1);
      EXPECT_NE(sentences[l.SentenceNo - 1].find(hit), U16::npos) << u8(hit);
    }
}

TEST_F(Locations, CountsOfTheBatch) {
  Counters c = e.counters();
  // Tokens: 10 in document 1.1 ("L'été" gives L and ÉTÉ), 1 in 1.2 and 4 in 2.1, which is 15. The
  // 11 types are the sorted list below, and leftovers are the 15 tokens minus 6 hits.
  EXPECT_EQ(c.tokens, 15u);
  EXPECT_EQ(c.types, 11u);
  EXPECT_EQ(c.sentences, 6u);
  EXPECT_EQ(c.paragraphsNotEmpty, 4u);
  EXPECT_EQ(c.documents, 3u);
  EXPECT_EQ(c.leftovers, 9u);
  EXPECT_EQ(c.exclusionHits, 0u);
  EXPECT_EQ(c.tokenHits, 6u);
  // Sentences with a hit: three in 1.1, one in 1.2 and the second one of 2.1.
  EXPECT_EQ(c.sentenceHits, 5u);
  EXPECT_EQ(c.paragraphHits, 4u);
  EXPECT_EQ(c.documentHits, 3u);
  EXPECT_EQ(c.recordHits, 2u);
  // This covers only the last processed document, which tokens(false) gives in its original letter
  // case.
  EXPECT_EQ(c.tokensInDocument, 4u);
  EXPECT_EQ(joined(e.tokens(false)), "Rien|Chaud|et|chaud");
  // Types are upper-cased and sorted by UTF-16 code unit, so É and the surrogate pair come after
  // the ASCII letters.
  EXPECT_EQ(joined(e.tokens(true)), "ARRIVE|CAFÉ|CHAUD|EST|ET|L|LE|RIEN|TRÈS|ÉTÉ|𝔸");
}

// Each record's weight is set before its texts are processed: weight 1 for record 1 and weight 2
// for record 2.
TEST(LocationsWeighted, RecordWeightsScaleFrequencies) {
  Instance e(1);
  e.setDictionary(u"HOT\tCHAUD\n");
  e.setExclusionList(u"LE");
  e.setUseRecordWeight(true);
  e.setRecordWeight(1);
  e.processText(u16(kDoc11), 1, 1);
  e.processText(u16(kDoc12), 1, 2);
  e.setRecordWeight(2);
  e.processText(u16(kDoc21), 2, 1);
  // Three hits in record 1 at weight 1 plus two in record 2 at weight 2 give 7.
  EXPECT_EQ(e.frequencies(u"HOT", 0, 0, false), std::vector<double>{7});
  EXPECT_EQ(e.frequencies(u"HOT", 2, 0, false), std::vector<double>{4});
  EXPECT_EQ(e.frequencies(u"HOT", 1, 2, false), std::vector<double>{1});
  // Document 1 of both records: 2 × 1 + 2 × 2 = 6.
  EXPECT_EQ(e.frequencies(u"HOT", 0, 1, false), std::vector<double>{6});
  EXPECT_EQ(e.frequencies(u"RIEN\r\nNOPE\r\n", 0, 0, true), (std::vector<double>{2, 0}));
  // Two sentence hits at weight 2 give frequency 4.
  EXPECT_EQ(render(e.locations(u"HOT", u"S", 2, 0, LocationKind::Category, false)),
            "2.1:7-20/1/2*4");
  // Tokens are counted without weights.
  EXPECT_EQ(e.counters().tokens, 15u);
}

TEST(LocationsWeighted, TokensOfARecordByUnit) {
  Instance e(1);
  e.setExclusionList(u"LE");
  e.processText(u16(kDoc11), 1, 1);
  e.processText(u16(kDoc12), 1, 2);
  // The excluded LE is dropped. Documents are separated by CRLF, and with S or P the sentences or
  // paragraphs are separated that way too.
  EXPECT_EQ(u8(e.sparsedText(1, u"D")), "CAFÉ EST CHAUD TRÈS CHAUD L ÉTÉ 𝔸 ARRIVE\r\nCHAUD");
  EXPECT_EQ(u8(e.sparsedText(1, u"S")), "CAFÉ EST CHAUD\r\nTRÈS CHAUD\r\nL ÉTÉ 𝔸 ARRIVE\r\nCHAUD");
  EXPECT_EQ(u8(e.sparsedText(1, u"P")), "CAFÉ EST CHAUD TRÈS CHAUD\r\nL ÉTÉ 𝔸 ARRIVE\r\nCHAUD");
  // An unknown record yields an empty text.
  EXPECT_EQ(u8(e.sparsedText(9, u"D")), "");
  // A record taken up again after another, and texts after a query.
  e.processText(u16(kDoc21), 2, 1);
  // Record 1 gets a third document after record 2 was processed and after the queries above.
  e.processText(u"rien", 1, 3);
  EXPECT_EQ(u8(e.sparsedText(1, u"D")),
            "CAFÉ EST CHAUD TRÈS CHAUD L ÉTÉ 𝔸 ARRIVE\r\nCHAUD\r\nRIEN");
  EXPECT_EQ(u8(e.sparsedText(2, u"D")), "RIEN CHAUD ET CHAUD");
  // As many documents again after a clear, of another record.
  e.clear();
  for (const char* word : {"a", "b", "c", "d"}) e.processText(u16(word), 3, 1);
  // Each call becomes its own line although all four are document 1.
  EXPECT_EQ(u8(e.sparsedText(3, u"D")), "A\r\nB\r\nC\r\nD");
  // Record 1's text is gone after the clear.
  EXPECT_EQ(u8(e.sparsedText(1, u"D")), "");
}

// Record 1 is taken up again after record 2, yet numberOfRecords and recordHits count it once, and
// its frequency adds both of its documents.
TEST(LocationsWeighted, ARecordSeenTwiceCountsOnce) {
  Instance e(1);
  e.setDictionary(u"HOT\tCHAUD\n");
  e.processText(u"chaud", 1, 1);
  e.processText(u"chaud", 2, 1);
  e.processText(u"chaud chaud", 1, 2);
  EXPECT_EQ(e.numberOfRecords(u"HOT", false), std::vector<uint32_t>{2});
  EXPECT_EQ(e.frequencies(u"HOT", 1, 0, false), std::vector<double>{3});
  EXPECT_EQ(e.counters().recordHits, 2u);
}

}  // namespace
}  // namespace vx::twc::test
