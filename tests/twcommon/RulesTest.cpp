// Proximity rules: every operator, the scopes /C /D /P /S, distances, match
// all / any, category references and weights. "·" in the rows stands for the
// no-break space that separates the fields of a rule.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace vx::twc::test {
namespace {

// One text for processText; rec and doc become the leading rec.doc of each rendered location, as
// in 1.1.
struct Doc {
  uint32_t rec;
  uint8_t doc;
  const char* text;
};

// One table case: its dictionary follows kBase, its docs are processed in order, and expected is
// compared with the W locations of category R.
struct Row {
  const char* name;
  const char* dictionary;
  std::vector<Doc> docs;
  // In "Prices increase." the word increase spans characters 8 to 15 of document 1.1, in paragraph
  // 1 and sentence 1, which renders as 1.1:8-15/1/1; a rule weight of 2 appends *2.
  const char* expected;  // W locations of category R, or "-" for none
};

// u16 turns the UTF-8 literal into UTF-16, where the middle dot is a single code unit, so one pass
// can swap each for U+00A0 and copy every other unit unchanged.
U16 withNbsp(const char* s) {
  U16 t = u16(s);
  U16 out;
  for (char16_t c : t) out.push_back(c == u'·' ? char16_t(0xA0) : c);
  return out;
}

// Word categories the rows build on: PRICES through the pattern PRICE*, ECON through ECONOMY,
// reached in rules as #PRICES and #ECON; the final newline lets a row's dictionary follow
// directly.
const char* kBase = "PRICES\tPRICE*\nECON\tECONOMY\n";

// Distances count token positions. In the near row, increase and prices stand 3 apart in the first
// sentence (two words between) and hit under /S3. They stand 4 apart in the second sentence and
// miss. They stand 2 apart in the third, where increase at 57-64 hits although it follows prices.
// Operators with NOT keep the targets whose condition fails, so the not-near row keeps only the
// second sentence.
const Row kRows[] = {
    {"and in the same sentence",
     "R\t@R [INCREASE·AND·#PRICES·/A·/S]\t1",
     {{1, 1, "Prices increase. Costs increase."}},
     "1.1:8-15/1/1"},
    {"and in the same document",
     "R\t@R [INCREASE·AND·#PRICES·/A·/D]\t1",
     {{1, 1, "Prices increase. Costs increase."}},
     "1.1:8-15/1/1 1.1:24-31/1/2"},
    {"and in the same case across documents",
     "R\t@R [INCREASE·AND·#PRICES·/A·/C]\t1",
     {{1, 1, "increase"}, {1, 2, "prices"}, {2, 1, "increase"}},
     "1.1:1-8/1/1"},
    {"same document does not cross documents",
     "R\t@R [INCREASE·AND·#PRICES·/A·/D]\t1",
     {{1, 1, "increase"}, {1, 2, "prices"}},
     "-"},
    {"not in the same sentence",
     "R\t@R [INCREASE·NOT·#PRICES·/A·/S]\t1",
     {{1, 1, "Prices increase. Costs increase."}},
     "1.1:24-31/1/2"},
    {"near within the distance, either side",
     "R\t@R [INCREASE·NEAR·#PRICES·/A·/S3]\t1",
     {{1, 1, "Increase of the prices. Increase a b c prices. Prices x increase."}},
     "1.1:1-8/1/1 1.1:57-64/1/3"},
    {"not near",
     "R\t@R [INCREASE·NOT NEAR·#PRICES·/A·/S3]\t1",
     {{1, 1, "Increase of the prices. Increase a b c prices."}},
     "1.1:25-32/1/2"},
    {"before: the target stands first",
     "R\t@R [INCREASE·BEFORE·#PRICES·/A·/S5]\t1",
     {{1, 1, "Increase then prices. Prices then increase."}},
     "1.1:1-8/1/1"},
    {"after: the target stands last",
     "R\t@R [INCREASE·AFTER·#PRICES·/A·/S5]\t1",
     {{1, 1, "Increase then prices. Prices then increase."}},
     "1.1:35-42/1/2"},
    {"not before",
     "R\t@R [INCREASE·NOT BEFORE·#PRICES·/A·/S5]\t1",
     {{1, 1, "Increase then prices. Prices then increase."}},
     "1.1:35-42/1/2"},
    {"not after",
     "R\t@R [INCREASE·NOT AFTER·#PRICES·/A·/S5]\t1",
     {{1, 1, "Increase then prices. Prices then increase."}},
     "1.1:1-8/1/1"},
    {"same paragraph",
     "R\t@R [INCREASE·AND·#PRICES·/A·/P]\t1",
     {{1, 1, "Increase. Prices.\nIncrease.\nPrices."}},
     "1.1:1-8/1/1"},
    {"near in the same paragraph across sentences",
     "R\t@R [INCREASE·NEAR·#PRICES·/A·/P2]\t1",
     {{1, 1, "Increase. Prices.\nIncrease.\nPrices."}},
     "1.1:1-8/1/1"},
    {"match any",
     "R\t@R [INCREASE·AND·#PRICES·AND·#ECON·/Y·/S/S]\t1",
     {{1, 1, "Increase prices. Increase economy. Increase."}},
     "1.1:1-8/1/1 1.1:18-25/1/2"},
    {"match all",
     "R\t@R [INCREASE·AND·#PRICES·AND·#ECON·/A·/S/S]\t1",
     {{1, 1, "Increase prices economy. Increase prices."}},
     "1.1:1-8/1/1"},
    {"each condition has its own scope",
     "R\t@R [INCREASE·AND·#PRICES·NOT·#ECON·/A·/D/S]\t1",
     {{1, 1, "Increase economy. Increase. Prices."}},
     "1.1:19-26/1/2"},
    {"or adds targets",
     "R\t@R [INCREASE·OR·RISE·/A·/D]\t1",
     {{1, 1, "increase rise rise"}},
     "1.1:1-8/1/1 1.1:10-13/1/1 1.1:15-18/1/1"},
    {"rule weight",
     "R\t@R [INCREASE·AND·#PRICES·/A·/S]\t2",
     {{1, 1, "Prices increase."}},
     "1.1:8-15/1/1*2"},
    {"a target without conditions", "R\t@R [INCREASE]\t1", {{1, 1, "increase"}}, "1.1:1-8/1/1"},
    {"concealed category reference",
     "NEG (R)\tBAD\nR\t@R [GOOD·NOT NEAR·#NEG·/A·/S2]\t1",
     {{1, 1, "Good bad. Good."}},
     "1.1:11-14/1/2"},
    {"rules refer to earlier rules",
     "X\t@R1 [PRICE*·AND·#ECON·/A·/S]\t1\nR\t@R2 [INCREASE·AND·#X·/A·/S]\t1",
     {{1, 1, "Prices economy increase. Prices increase."}},
     "1.1:16-23/1/1"},
    {"typed without no-break spaces",
     "R\t@R [INCREASE NOT NEAR #PRICES /A /S3]\t1",
     {{1, 1, "Increase of the prices. Increase a b c prices."}},
     "1.1:25-32/1/2"},
    {"phrase target and pattern token",
     "R\t@R [INTEREST_RATE·NEAR·RIS*·/A·/S2]\t1",
     {{1, 1, "The interest rate rises. Interest rate."}},
     "1.1:5-17/1/1"},
    {"verbatim and regular expression terms",
     "R\t@R [^Fed·AND·~\\bcut\\w*·/A·/S]\t1",
     {{1, 1, "Fed cuts. fed cuts. Fed waits."}},
     "1.1:1-3/1/1"},
    {"unknown category: AND never, NOT always",
     "R\t@R [INCREASE·AND·#MISSING·/A·/D]\t1\nS\t@S [INCREASE·NOT·#MISSING·/A·/D]\t1",
     {{1, 1, "increase"}},
     "-"},
    {"a word is not near itself",
     "R\t@R [INCREASE·NEAR·INCREASE·/A·/S3]\t1",
     {{1, 1, "Increase. Increase and increase."}},
     "1.1:11-18/1/2 1.1:24-31/1/2"},
    {"French operator names",
     "R\t@R [INCREASE·PAS PROCHE·#PRICES·/A·/S3]\t1",
     {{1, 1, "Increase of the prices. Increase a b c prices."}},
     "1.1:25-32/1/2"},
};

class RulesTable : public ::testing::TestWithParam<Row> {};

TEST_P(RulesTable, Hits) {
  const Row& r = GetParam();
  Instance e(1);
  e.setDictionary(withNbsp(kBase) + withNbsp(r.dictionary));
  e.beginUpdate();
  // All docs go into one update. In the /C row, increase in 1.1 hits through prices in 1.2, while
  // increase in 2.1, alone in record 2, does not.
  for (const Doc& d : r.docs) ASSERT_TRUE(e.processText(u16(d.text), d.rec, d.doc));
  e.endUpdate();
  // Only category R is read, so a second rule under another name, such as S in the
  // unknown-category row, cannot change the result.
  std::string got = render(e.locations(u"R", u"W", 0, 0, LocationKind::Category, false));
  EXPECT_EQ(got.empty() ? "-" : got, r.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, RulesTable, ::testing::ValuesIn(kRows), RowName());

// A rule hit raises the sentence and token counters and the count of R, but the matched word stays
// among the leftovers.
TEST(Rules, HitsCountForUnitsButClaimNoWords) {
  Instance e(1);
  e.setDictionary(withNbsp("PRICES\tPRICE*\nR\t@R [INCREASE·AND·#PRICES·/A·/S]\t1\n"));
  e.processText(u"Prices increase. Increase.", 1, 1);
  // PRICES matches Prices once, and R hits only the first increase, the one sharing a sentence
  // with Prices. Both increases remain under INCREASE:2, to the right of | where leftover words
  // are listed.
  EXPECT_EQ(table(e), "PRICES:1 R:1 | INCREASE:2");
  Counters c = e.counters();
  EXPECT_EQ(c.sentenceHits, 1u);
  EXPECT_EQ(c.tokenHits, 1u);
  // The rule comes back as written, no-break spaces included, so the expected text goes through
  // withNbsp as well.
  EXPECT_EQ(joined(e.categoryExpressions(u"R")), u8(withNbsp("@R [INCREASE·AND·#PRICES·/A·/S]")));
}

// NOT against an undefined category always holds, so S hits the single increase; the table row
// holding this rule reads only R and never shows S.
TEST(Rules, UnknownCategoryNotHoldsEverywhere) {
  Instance e(1);
  e.setDictionary(withNbsp("S\t@S [INCREASE·NOT·#MISSING·/A·/D]\t1"));
  e.processText(u"increase", 1, 1);
  EXPECT_EQ(render(e.locations(u"S", u"W", 0, 0, LocationKind::Category, false)), "1.1:1-8/1/1");
}

// Each line either lacks an operand, names an unknown operator, or has empty brackets.
TEST(Rules, MalformedRulesAreReportedNotApplied) {
  const char* bad[] = {
      "R\t@R [INCREASE·AND]\t1",
      "R\t@R [INCREASE·SOMETIMES·PRICES·/A·/S]\t1",
      "R\t@R []\t1",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    Instance e(1);
    // Cleared first so that an error left over from an earlier line cannot satisfy the check.
    clearLastError();
    e.setDictionary(withNbsp(line));
    EXPECT_FALSE(lastError().empty());
    e.processText(u"increase prices", 1, 1);
    // Nothing precedes |, so the bad rule created no R, and both words count as leftovers.
    EXPECT_EQ(table(e), " | INCREASE:1 PRICES:1");
  }
}

}  // namespace
}  // namespace vx::twc::test
