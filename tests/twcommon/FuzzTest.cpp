// Random code units, dictionaries, patterns and rules never crash or hang the
// engine, and what comes back stays inside the texts it was given. Fixed seeds.
#include <gtest/gtest.h>

#include <random>

#include "EngineTestSupport.h"
#include "Wildcard.h"
#include "twcommon/twcommon.h"

namespace vx::twc::test {
namespace {

// The characters mix accented letters, digits, whitespace, punctuation, wildcard and
// regular-expression symbols, a no-break space, a soft hyphen, a zero-width joiner, a typographic
// apostrophe and a CJK character.
const char16_t kAlphabet[] = u"aAbBéÉz09 _.!?\r\n\t,;:'-#*?@[]{}~^\u00A0\u00AD\u200D\u2019中";

// Each step appends one element, and a surrogate pair adds two code units, so the result can be
// longer than maxLength code units.
U16 randomText(std::mt19937& rng, size_t maxLength) {
  std::uniform_int_distribution<size_t> len(0, maxLength);
  std::uniform_int_distribution<int> kind(0, 9);
  // sizeof / 2 counts the char16_t elements including the terminating NUL, so "- 2" makes the last
  // non-NUL index the upper bound.
  std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) / 2 - 2);
  std::uniform_int_distribution<unsigned> any(0, 0xFFFF);
  U16 s;
  // Per element: kind 0 (one in ten) gives a raw code unit, kind 1 gives a full surrogate pair,
  // and the other eight kinds pick from the alphabet.
  for (size_t n = len(rng); n > 0; --n) {
    int k = kind(rng);
    if (k == 0)
      s.push_back(char16_t(any(rng)));  // any code unit, surrogates and NUL included
    else if (k == 1)
      s += u"\U0001D538";
    else
      s.push_back(kAlphabet[pick(rng)]);
  }
  return s;
}

// Builds an expression of one to six random fragments. These take in wildcards, regular-expression
// pieces, verbatim and phrase marks, operators between no-break spaces and slash suffixes, so most
// results are malformed on purpose.
U16 randomExpression(std::mt19937& rng) {
  static const char* const kFragments[] = {"A",
                                           "B",
                                           "É",
                                           "*",
                                           "?",
                                           "#",
                                           "_",
                                           "^",
                                           "~",
                                           "(",
                                           ")",
                                           "+",
                                           "[a-z]",
                                           "\\d",
                                           "|",
                                           "@R [",
                                           "]",
                                           "\u00A0AND\u00A0",
                                           "\u00A0NEAR\u00A0",
                                           "/A",
                                           "/S3",
                                           "#C",
                                           "\u00A0NOT BEFORE\u00A0",
                                           "/Y",
                                           "/D/P9"};
  std::uniform_int_distribution<int> count(1, 6);
  std::uniform_int_distribution<size_t> pick(0, std::size(kFragments) - 1);
  U16 s;
  for (int n = count(rng); n > 0; --n) s += u16(kFragments[pick(rng)]);
  return s;
}

// Each of the 60 fixed seeds builds a fresh instance with random settings, dictionary and texts;
// SCOPED_TRACE names the seed in any failure.
TEST(Fuzz, RandomTextsDictionariesAndRules) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Instance e(1);
    e.setAcceptedCharacters(randomText(rng, 2));
    e.setEmbeddedCharacters(randomText(rng, 3));
    e.setAcceptNumerical(rng() & 1);
    e.setCaseSensitive(rng() & 1);
    // Brackets-only is on for one seed draw in eight, and the other switches for half of them.
    e.setTextInBracketsOnly((rng() & 7) == 0);
    e.setTextNotInBracketsOnly(rng() & 1);
    e.setTextNotInBracesOnly(rng() & 1);
    e.setExclusionList(randomExpression(rng) + u"\r\n" + randomExpression(rng));
    // Both sides of the substitution are random texts of up to five elements, so either side can
    // be empty.
    e.setSubstitutionList(randomText(rng, 5) + u"=" + randomText(rng, 5));
    if (rng() & 1) {
      e.setStemmerLanguage(u"English");
      e.setStemmerActive(true);
    }
    // Entries 0, 3 and 6 go to the concealed "D (R)" and the rest to C; entries 0 and 4 get weight
    // 0 and the others weight 1.
    U16 dictionary;
    for (int k = 0; k < 8; ++k)
      dictionary += U16(k % 3 ? u"C" : u"D (R)") + u"\t" + randomExpression(rng) + u"\t" +
                    (k % 4 ? u"1" : u"0") + u"\r\n";
    e.setDictionary(dictionary);
    std::vector<U16> texts;
    e.beginUpdate();
    // Document numbers run rec % 3, that is 1, 2, 0, 1, so document 0 is exercised too.
    for (uint32_t rec = 1; rec <= 4; ++rec) {
      texts.push_back(randomText(rng, 200));
      ASSERT_TRUE(e.processText(texts.back(), rec, uint8_t(rec % 3)));
    }
    e.endUpdate();
    Counters c = e.counters();
    // Only coarse bounds are checked: the three per-token tallies together never exceed twice the
    // token count.
    EXPECT_LE(c.exclusionHits + c.leftovers + c.tokenHits, c.tokens + c.tokens);
    EXPECT_LE(c.sentenceHits, c.sentences);
    // Every category location must point into the text that was processed as its record: 1-based,
    // start not past end, end within the text.
    for (const U16& name : e.categories())
      for (const auto& l : e.locations(name, u"W", 0, 0, LocationKind::Category, false)) {
        ASSERT_GE(l.RecordNo, 1u);
        ASSERT_LE(l.RecordNo, 4u);
        const U16& t = texts[l.RecordNo - 1];
        ASSERT_LE(l.ExpressionPosStart, l.ExpressionPosEnd);
        ASSERT_GE(l.ExpressionPosStart, 1u);
        ASSERT_LE(l.ExpressionPosEnd, t.size());
        ASSERT_GE(l.SentenceNo, 1u);
      }
    // Leftover locations are checked the same way, but only for their end position.
    for (const U16& word : e.leftovers())
      for (const auto& l : e.locations(word, u"W", 0, 0, LocationKind::Leftover, false))
        ASSERT_LE(l.ExpressionPosEnd, texts[l.RecordNo - 1].size());
    // These calls run only to show that they return on random input; their results are not
    // checked.
    e.sentences(texts[0]);
    e.categoriesFromText(texts[1]);
    e.sparsedText(1, u"S");
    e.lemmatize(texts[2], u"");
    e.isExcluded(texts[3]);
    e.tokenTransformations();
  }
}

TEST(Fuzz, HostilePatternsStayWithinBudget) {
  // The trailing '!' makes both patterns fail only after heavy backtracking over the 200 a's.
  const U16 longText = U16(200, u'a') + u"!";
  // Nested quantifiers: PCRE2 gives up at its match limit instead of hanging.
  Instance e(1);
  clearLastError();
  // The failed match shows up as an error text rather than a hang.
  e.setDictionary(u"C\t~(a+)+$\r\nD\t~(a|aa)+c\r\n");
  e.processText(longText, 1, 1);
  EXPECT_FALSE(lastError().empty());
  // Wildcards match in linear-time passes over the word.
  EXPECT_FALSE(matchWildcard(u"*a*a*a*a*a*a*a*a*c", U16(200, u'a')));
  EXPECT_TRUE(matchWildcard(u"*a*a*a*a*a*a*a*a*", U16(200, u'a')));
  // Through the entry points: a bad pattern is an error text, not a crash.
  EXPECT_EQ(twCommon_RegEx_Test(u"(?<", u"text", u","), nullptr);
  EXPECT_FALSE(U16View(twCommon_ErrorMessage()).empty());
  // The backtracking pattern still returns a result object, which is then released.
  const char16_t* r = twCommon_RegEx_Test(u"(a+)+$", longText.c_str(), u",");
  EXPECT_NE(r, nullptr);
  twCommon_ClearDLLReturnObject();
}

// Three hundred random calls on one instance id, with random texts, expressions and numbers,
// record 0 included.
TEST(Fuzz, EntryPointsSurviveRandomCalls) {
  std::mt19937 rng(7);
  int32_t id = twCommon_ContentAnalysis_Create();
  for (int round = 0; round < 300; ++round) {
    U16 a = randomText(rng, 40), b = randomExpression(rng);
    switch (rng() % 12) {
      case 0:
        twCommon_ContentAnalysis_DictionaryCustom((U16(u"X\t") + b).c_str(), id);
        break;
      case 1:
        twCommon_ContentAnalysis_ProcessTextString(a.c_str(), rng() % 5, uint8_t(rng()), 0, id);
        break;
      case 2:
        twCommon_ContentAnalysis_CategoryLocationSum(a.c_str(), b.c_str(), int32_t(rng()),
                                                     uint8_t(rng()), 0, 0, id);
        break;
      case 3:
        twCommon_ContentAnalysis_SparsedText(rng() % 5, a.c_str(), id);
        break;
      case 4:
        twCommon_ContentAnalysis_SetExclusionList(b.c_str(), id);
        break;
      case 5:
        twCommon_ContentAnalysis_CategoryFrequency(a.c_str(), rng() % 5, uint8_t(rng()), 0, 0, id);
        break;
      case 6:
        twCommon_ContentAnalysis_Lemmatize(a.c_str(), b.c_str(), id);
        break;
      case 7:
        twCommon_ContentAnalysis_RenameCategory(a.c_str(), b.c_str(), id);
        break;
      case 8:
        twCommon_ContentAnalysis_ConvertLeftoverToCategory(a.c_str(), 1, id);
        break;
      case 9:
        twCommon_ContentAnalysis_LocationOfCategories(b.c_str(), 0, 0, 0, 0, id);
        break;
      case 10:
        twCommon_ContentAnalysis_Clear(id);
        break;
      default:
        // The default branch also takes the value 11 and passes null pointers for two arguments.
        twCommon_ContentAnalysis_CreateOccurrenceMatrix(a.c_str(), nullptr, b.c_str(), 3, 0,
                                                        nullptr);
        twCommon_ContentAnalysis_OccurrenceMatrixIsFinished(0);
        break;
    }
    // Returned objects are released every tenth round and once more before the instance is
    // destroyed.
    if (round % 10 == 0) twCommon_ContentAnalysis_ClearDLLReturnObject(id);
  }
  twCommon_ContentAnalysis_ClearDLLReturnObject(id);
  twCommon_ContentAnalysis_Destroy(id);
}

}  // namespace
}  // namespace vx::twc::test
