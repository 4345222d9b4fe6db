/*
 * Fixes the phonetic keys and the string similarity measures of WordSimilarity against rows of
 * known answers. Table-driven tests loop under SCOPED_TRACE, so a failure names its word, and the
 * distance tests check both argument orders. Some rows pin conventions rather than textbook
 * values: Jaro-Winkler and Damerau-Levenshtein give identical words 0.999, while the bounded and
 * plain Levenshtein similarities give them 1. Several numbers are traced by hand in the comments
 * beside them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dictionaries/WordSimilarity.h"

namespace vx {
namespace {

// --- Phonetic keys ----------------------------------------------------------------------

TEST(PhoneticKeys, SoundexCodesAndNumbers) {
  struct Row {
    const char* word;
    const char* code;
  };
  // H and W are transparent, equal neighbours are coded once, short codes padded.
  const Row rows[] = {
      {"ROBERT", "R163"},  {"RUPERT", "R163"},  {"ASHCRAFT", "A261"}, {"TYMCZAK", "T522"},
      {"PFISTER", "P236"}, {"tymczak", "T522"}, {"LEE", "L000"},      {"", ""}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    // The second argument is the code length. Lower-case "tymczak" codes the same as upper case.
    EXPECT_EQ(SoundexCode(QString::fromUtf8(r.word), 4), QString::fromUtf8(r.code));
  }
  // R = 17; ((17 * 26 + 1) * 7 + 6) * 7 + 3 = 21752; * 9 + 4.
  EXPECT_EQ(SoundexNumber("ROBERT", 4), 195772);
  // RUPERT and ROBERT share the code R163, so their numbers also agree.
  EXPECT_EQ(SoundexNumber("RUPERT", 4), SoundexNumber("ROBERT", 4));
  // An empty word gives the number 0.
  EXPECT_EQ(SoundexNumber("", 4), 0);
  // A = 0: ((0 * 26 + 2) * 7 + 6) * 7 + 1 = 141; * 9 + 4.
  EXPECT_EQ(SoundexNumber("ASHCRAFT", 4), 1273);
}

TEST(PhoneticKeys, FrenchCode) {
  // Empty and one-letter input are padded to four characters, while PHILIPPE's three-letter code
  // comes back unpadded.
  EXPECT_EQ(FrenchPhoneticCode(""), "    ");
  EXPECT_EQ(FrenchPhoneticCode("B"), "B   ");
  // PH at the start becomes FF, inner vowels A, the final A and inner As go, runs collapse.
  EXPECT_EQ(FrenchPhoneticCode("PHILIPPE"), "FLP");
  // F = 5: ((5 * 26 + 4) * 7 + 1) * 7 + 0 = 6573; * 9 + 4.
  EXPECT_EQ(FrenchSoundex("PHILIPPE"), 59161);
  // Repeating the empty-word call checks that the key is deterministic.
  EXPECT_EQ(FrenchSoundex(""), FrenchSoundex(""));
  // The empty French code of four spaces is numbered exactly as SoundexNumber numbers the same
  // text.
  EXPECT_EQ(FrenchSoundex(""), SoundexNumber("    ", 4));
  // Accents go before coding.
  EXPECT_EQ(FrenchPhoneticCode("ÉLÉPHANT"), FrenchPhoneticCode("ELEPHANT"));
}

TEST(PhoneticKeys, LanguageKeysThatMeet) {
  struct Row {
    const char* a;
    const char* b;
    // Every language key shares this signature, so one table covers Spanish, Italian and Dutch.
    std::int32_t (*key)(const QString&);
  };
  // Each pair differs only by a silent letter, a doubled or equivalent consonant, or an equivalent
  // spelling, and must meet.
  const Row rows[] = {{"HOLA", "OLA", SpanishSoundex},   {"VACA", "BACA", SpanishSoundex},
                      {"CHICO", "KIKO", SpanishSoundex}, {"GNOCCHI", "NOCCHI", ItalianSoundex},
                      {"HOTEL", "OTEL", ItalianSoundex}, {"BACK", "BAKK", DutchSoundex},
                      {"BIJL", "BYYL", DutchSoundex},    {"STADT", "STATT", DutchSoundex},
                      {"BOSCH", "BOS", DutchSoundex}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.a) + " " + r.b);
    EXPECT_EQ(r.key(QString::fromUtf8(r.a)), r.key(QString::fromUtf8(r.b)));
  }
  // A lone silent H scores the same as nothing at all.
  EXPECT_EQ(SpanishSoundex("H"), 0);
  EXPECT_EQ(ItalianSoundex(""), 0);
  // This guards against a key that collapses unrelated words.
  EXPECT_NE(DutchSoundex("BACK"), DutchSoundex("BAT"));
}

TEST(PhoneticKeys, Phonex) {
  EXPECT_EQ(Phonex(""), 0.0);
  // "b" becomes "f", alphabet position 6, in the first of the ten slots.
  EXPECT_EQ(Phonex("b"), 6 * std::pow(22.0, 9));
  EXPECT_TRUE(SamePhonex("gamme", "kamme"));
  EXPECT_TRUE(SamePhonex("GAMME", "kamme"));
  // A final t, x, s or z leaves the key unchanged.
  for (const char* ending : {"t", "x", "s", "z"})
    EXPECT_TRUE(SamePhonex("paro", QStringLiteral("paro") + QString::fromLatin1(ending))) << ending;
  EXPECT_FALSE(SamePhonex("chat", "rat"));
  // "an" before a vowel stops that pattern: the final "an" of "panan" stays,
  // while the later pattern "en" of "panaen" is still replaced.
  EXPECT_NE(Phonex("panan"), Phonex("pana1"));
  EXPECT_EQ(Phonex("panaen"), Phonex("pana1"));
}

TEST(PhoneticKeys, Metaphone) {
  struct Row {
    const char* word;
    const char* code;
  };
  // The digits-only "123" gives an empty code, so characters other than letters produce nothing.
  const Row rows[] = {{"CAT", "KT"},   {"CATS", "KT"}, {"KNIGHT", "NT"}, {"THUMB", "0M"},
                      {"PHONE", "FN"}, {"XRAY", "SR"}, {"DODGE", "TJ"},  {"", ""},
                      {"WHALE", "WL"}, {"123", ""}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    EXPECT_EQ(Metaphone(QString::fromUtf8(r.word)), QString::fromUtf8(r.code));
  }
  // SameMetaphone ignores case and, per the CATS row, the trailing S.
  EXPECT_TRUE(SameMetaphone("CATS", "cat"));
}

TEST(PhoneticKeys, DoubleMetaphone) {
  struct Row {
    const char* word;
    const char* primary;
    const char* alternate;
  };
  const Row rows[] = {{"SMITH", "SM0", "XMT"},  {"SCHMIDT", "XMT", "SMT"},
                      {"THOMAS", "TMS", "TMS"}, {"KNIGHT", "NT", "NT"},
                      {"XAVIER", "SF", "SFR"},  {"CAESAR", "SSR", "SSR"},
                      {"JOSE", "HS", "HS"},     {"", "", ""},
                      {"ÇA", "S", "S"},         {"CARRIE", "KR", "KRR"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    const TDoubleMetaphoneAnswer a = DoubleMetaphone(QString::fromUtf8(r.word));
    EXPECT_EQ(a.primary, QString::fromUtf8(r.primary));
    EXPECT_EQ(a.alternate, QString::fromUtf8(r.alternate));
  }
  // Never cut to four.
  const qsizetype longCode = DoubleMetaphone("CONSTANTINOPLE").primary.size();
  // A range is checked rather than an exact length, but it always lies above four.
  EXPECT_GE(longCode, 5);
  EXPECT_LE(longCode, 6);
  // Only SMITH's alternate meets SCHMIDT's primary.
  EXPECT_TRUE(SameDoubleMetaphone("SMITH", "SCHMIDT"));
  EXPECT_FALSE(SameDoubleMetaphone("SMITH", "JONES"));
  // Umlauts and sharp s are expanded first.
  EXPECT_EQ(DoubleMetaphone("MÜLLER").primary, DoubleMetaphone("MUELLER").primary);
  EXPECT_EQ(DoubleMetaphone("STRAßE").primary, DoubleMetaphone("STRASSE").primary);
}

// --- String similarity ------------------------------------------------------------------

TEST(StringSimilarity, JaroWinkler) {
  // MARTHA/MARHTA: m = 6, t = 1, prefix 3: jaro 0.94444, + 0.3 * 0.05556.
  EXPECT_NEAR(JaroWinklerSimilarity("MARTHA", "MARHTA", false), 0.961111, 1e-6);
  // DIXON/DICKSONX: m = 4, t = 0, prefix 2: (1 + 0.8 + 0.5) / 3 = 0.76667.
  EXPECT_NEAR(JaroWinklerSimilarity("DIXON", "DICKSONX", false), 0.813333, 1e-6);
  // Identical strings give 0.999, not 1.
  EXPECT_DOUBLE_EQ(JaroWinklerSimilarity("MARTHA", "MARTHA", false), 0.999);
  // Single-character strings score 0 even when they are equal.
  EXPECT_DOUBLE_EQ(JaroWinklerSimilarity("A", "A", false), 0.0);
  EXPECT_DOUBLE_EQ(JaroWinklerSimilarity("A", "B", false), 0.0);
  EXPECT_DOUBLE_EQ(JaroWinklerSimilarity("", "ABC", false), 0.0);
  // With true, case is ignored. With false, "martha" and "MARTHA" share no matches and score 0.
  EXPECT_DOUBLE_EQ(JaroWinklerSimilarity("martha", "MARTHA", true), 0.999);
  EXPECT_DOUBLE_EQ(JaroWinklerSimilarity("martha", "MARTHA", false), 0.0);
  // Window 1: the A of "AB" matches the first A of "AAB" only; m = 2, t = 0,
  // jaro (1 + 1 + 2/3) / 3 = 0.88889, prefix 1.
  EXPECT_NEAR(JaroWinklerSimilarity("AB", "AAB", false), 0.9, 1e-6);
}

TEST(StringSimilarity, DamerauLevenshtein) {
  struct Row {
    const char* a;
    const char* b;
    int distance;
  };
  const Row rows[] = {{"AB", "BA", 1},          {"CAC", "ACA", 1}, {"ABC", "ABXC", 1},
                      {"KITTEN", "SITTING", 3}, {"", "ABC", 3},    {"ABC", "", 3},
                      {"SAME", "SAME", 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.a) + "/" + r.b);
    EXPECT_EQ(DamerauLevenshteinDistance(r.a, r.b), r.distance);
    // Both orders are checked, so the distance must be symmetric.
    EXPECT_EQ(DamerauLevenshteinDistance(r.b, r.a), r.distance);
  }
  EXPECT_DOUBLE_EQ(DamerauLevenshteinSimilarity("SAME", "SAME"), 0.999);
  // The score is 1 minus distance over the longer length: KITTEN/SITTING needs 3 edits, and the
  // longer word has 7 letters.
  EXPECT_DOUBLE_EQ(DamerauLevenshteinSimilarity("KITTEN", "SITTING"), 1.0 - 3.0 / 7.0);
}

TEST(StringSimilarity, BoundedEdit) {
  struct Row {
    const char* a;
    const char* b;
    double threshold;
    double expected;
  };
  // Scores read as 1 minus edits over the longer length. AB/BA is 1 - 1/2 with the transposition
  // as one edit, and SPELLING/SPELING is 1 - 1/8. A pair needing more edits than the threshold
  // allows gives 0.
  const Row rows[] = {
      {"AB", "BA", 0.5, 0.5},         // one transposition
      {"HOUSE", "HOUSE", 0.66, 1.0},  // nothing left after the shared prefix
      {"SPELLING", "SPELING", 0.66, 0.875},
      {"ABCDEFGH", "AB", 0.8, 0.0},  // length difference beyond the allowed distance
      {"KITTEN", "SITTING", 0.5, 4.0 / 7.0},
      {"ABCD", "AXCD", 0.66, 0.75},  // one character left
      {"ABCDE", "AXYZE", 0.8, 0.0},  // three left, one edit allowed
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.a) + "/" + r.b);
    EXPECT_DOUBLE_EQ(BoundedEditSimilarity(r.a, r.b, r.threshold), r.expected);
  }
}

TEST(StringSimilarity, LevenshteinAgainstPythonLevenshtein) {
  struct Row {
    const char* a;
    const char* b;
    double expected;
  };
  // tests/fixtures/spelling/levenshtein_table.py (python3-levenshtein 0.12.2).
  const Row rows[] = {
      {"KITTEN", "SITTING", 0.571428571429},
      {"FLAW", "LAWN", 0.500000000000},
      {"SATURDAY", "SUNDAY", 0.625000000000},
      {"AB", "BA", 0.000000000000},
      {"SPELLING", "SPELING", 0.875000000000},
      {"ABC", "ABC", 1.000000000000},
      {"A", "B", 0.000000000000},
      {"ROSETTACODE", "RAISETHYSWORD", 0.384615384615},
      {"HOUSE", "", 0.000000000000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.a) + "/" + r.b);
    // The values are again 1 minus distance over the longer length. Plain Levenshtein needs two
    // substitutions for AB/BA, so 1 - 2/2 = 0, where BoundedEdit scored 0.5.
    // ROSETTACODE/RAISETHYSWORD is 1 - 8/13.
    EXPECT_NEAR(LevenshteinSimilarity(r.a, r.b), r.expected, 1e-9);
  }
}

}  // namespace
}  // namespace vx
