// Token, paragraph and sentence rules, one table row per case.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "EngineTestSupport.h"
#include "Pool.h"
#include "Tokenizer.h"

namespace vx::twc::test {
namespace {

// Options combines the three CharTable settings with the scan options, so a table row states only
// what differs from the defaults: empty accepted and embedded sets, digits not word characters,
// default ScanOptions.
struct Options {
  const char* accepted = "";
  const char* embedded = "";
  bool numeric = false;
  ScanOptions scan;
};

// "form[start-end]p.s" per token, 1-based inclusive positions.
std::string scanRender(const Options& o, const U16& text) {
  // The scanner reports each token with a 0-based start and an exclusive end, so only start is
  // shifted. "Hello" at offsets 0 to 5 renders as [1-5], matching the 1-based inclusive notation
  // of the rows.
  CharTable table;
  table.build(u16(o.accepted), u16(o.embedded), o.numeric);
  Scanner scanner(table);
  ScanStats stats;
  std::string out;
  scanner.scan(
      text.data(), text.size(), o.scan,
      [&](uint32_t start, uint32_t end, uint32_t para, uint32_t sent, U16View form) {
        // Tokens are joined by one blank. A token whose form starts with an accepted blank
        // therefore shows as two blanks, as in the "new york" row, where the second token is " ok"
        // at [10-12].
        if (!out.empty()) out += " ";
        out += u8(form) + "[" + std::to_string(start + 1) + "-" + std::to_string(end) + "]" +
               std::to_string(para) + "." + std::to_string(sent);
      },
      stats);
  return out;
}

// text is a U16 rather than a literal so that rows can build unpaired surrogates and NUL units by
// concatenation, and expected holds the whole rendering that scanRender must produce.
struct Row {
  const char* name;
  Options options;
  U16 text;
  const char* expected;
};

Options withEmbedded(const char* e) {
  Options o;
  o.embedded = e;
  return o;
}
Options withAccepted(const char* a, bool numeric = false) {
  Options o;
  o.accepted = a;
  o.numeric = numeric;
  return o;
}
Options numericEmbedded(const char* e) {
  Options o;
  o.embedded = e;
  o.numeric = true;
  return o;
}
Options numeric() {
  Options o;
  o.numeric = true;
  return o;
}
// Each row built with scanning turns on exactly one of the three bracket modes, so every mode is
// checked by itself.
Options scanning(bool inOnly, bool notBrackets, bool notBraces) {
  Options o;
  o.scan.inBracketsOnly = inOnly;
  o.scan.notInBrackets = notBrackets;
  o.scan.notInBraces = notBraces;
  return o;
}

const Row kRows[] = {
    {"words and punctuation", {}, u"Hello, world!", "Hello[1-5]1.1 world[8-12]1.1"},
    {"apostrophe splits without embedding", {}, u"don't", "don[1-3]1.1 t[5-5]1.1"},
    {"embedded apostrophe", withEmbedded("'"), u"don't 'quoted'", "don't[1-5]1.1 quoted[8-13]1.1"},
    {"typographic apostrophe reads as the straight one", withEmbedded("'"), u"don\u2019t",
     "don't[1-5]1.1"},
    {"embedded only between word characters", withEmbedded("-"), u"well-known -x y- a--b",
     "well-known[1-10]1.1 x[13-13]1.1 y[15-15]1.1 a--b[18-21]1.1"},
    {"accepted characters anywhere", withAccepted("#+"), u"#tag C++ +",
     "#tag[1-4]1.1 C++[6-8]1.1 +[10-10]1.1"},
    {"an accepted blank joins words", withAccepted(" "), u"new york, ok",
     "new york[1-8]1.1  ok[10-12]1.1"},
    {"digits are separators without numbers", {}, u"MP3 2024 abc", "MP[1-2]1.1 abc[10-12]1.1"},
    {"digits with numbers", numeric(), u"MP3 2024", "MP3[1-3]1.1 2024[5-8]1.1"},
    {"decimal number split at the point", numeric(), u"pi is 3.14 ok",
     "pi[1-2]1.1 is[4-5]1.1 3[7-7]1.1 14[9-10]1.1 ok[12-13]1.1"},
    {"decimal number kept with embedded point", numericEmbedded("."), u"pi 3.14.",
     "pi[1-2]1.1 3.14[4-7]1.1"},
    {"soft hyphen dropped inside a word",
     {},
     u"inter\u00ADnational \u00ADx",
     "international[1-14]1.1 x[17-17]1.1"},
    {"zero-width joiner dropped inside a word", {}, u"ab\u200Dcd", "abcd[1-5]1.1"},
    {"combining mark stays with its letter", {}, u"cafe\u0301 ok", "cafe\u0301[1-5]1.1 ok[7-8]1.1"},
    {"letters outside the basic plane",
     {},
     u"\U0001D538bc \U00010428x",
     "\U0001D538bc[1-4]1.1 \U00010428x[6-8]1.1"},
    {"unpaired surrogates separate",
     {},
     U16(u"ab") + char16_t(0xD800) + u"cd" + char16_t(0xDC00),
     "ab[1-2]1.1 cd[4-5]1.1"},
    {"byte-order mark and NUL separate",
     {},
     U16(u"\uFEFFab") + char16_t(0) + u"cd",
     "ab[2-3]1.1 cd[5-6]1.1"},
    {"Han ideographs are single tokens",
     {},
     u"abc中文def",
     "abc[1-3]1.1 中[4-4]1.1 文[5-5]1.1 def[6-8]1.1"},
    {"Greek and Cyrillic words", {}, u"Ελλάδα и мир", "Ελλάδα[1-6]1.1 и[8-8]1.1 мир[10-12]1.1"},
    {"line ends make paragraphs, empty lines count",
     {},
     u"a\r\nb\rc\n\nd",
     "a[1-1]1.1 b[4-4]2.2 c[6-6]3.3 d[9-9]5.4"},
    {"sentence ends",
     {},
     u"One. Two! Three? Four",
     "One[1-3]1.1 Two[6-8]1.2 Three[11-15]1.3 Four[18-21]1.4"},
    {"titles and initials do not end a sentence",
     {},
     u"Dr. J. Brown came. He",
     "Dr[1-2]1.1 J[5-5]1.1 Brown[8-12]1.1 came[14-17]1.1 He[20-21]1.2"},
    {"lower-case after a point continues",
     {},
     u"approx. the end. Then",
     "approx[1-6]1.1 the[9-11]1.1 end[13-15]1.1 Then[18-21]1.2"},
    {"point before a word character continues",
     {},
     u"see example.com now. Ok",
     "see[1-3]1.1 example[5-11]1.1 com[13-15]1.1 now[17-19]1.1 Ok[22-23]1.2"},
    {"runs of marks end once",
     {},
     u"What?! Yes... Fine",
     "What[1-4]1.1 Yes[8-10]1.2 Fine[15-18]1.3"},
    {"sentences without tokens get no number", {}, u"... !!! Word. ?", "Word[9-12]1.1"},
    {"over-long runs are dropped", {}, U16(300, u'a') + u" ok", "ok[302-303]1.1"},
    {"text in brackets only", scanning(true, false, false), u"skip [keep this] skip [and]",
     "keep[7-10]1.1 this[12-15]1.1 and[24-26]1.1"},
    {"text in brackets skipped", scanning(false, true, false), u"a [b [c] d] e [f",
     "a[1-1]1.1 e[13-13]1.1 f[16-16]1.1"},
    {"text in braces skipped", scanning(false, false, true), u"a {b} c", "a[1-1]1.1 c[7-7]1.1"},
    {"skipped text keeps its line ends", scanning(false, true, false), u"a [x\ny] b\nc",
     "a[1-1]1.1 b[9-9]2.2 c[11-11]3.3"},
    {"ASCII words beside letters outside ASCII",
     {},
     u"naïve café, résumé ok ñandú",
     "naïve[1-5]1.1 café[7-10]1.1 résumé[13-18]1.1 ok[20-21]1.1 "
     "ñandú[23-27]1.1"},
    {"embedded characters at word ends and beside other letters", withEmbedded("'-"),
     u"rock-'n'-roll -x- 'tis' end-, o' a-é b'’c",
     "rock-'n'-roll[1-13]1.1 x[16-16]1.1 tis[20-22]1.1 end[25-27]1.1 o[31-31]1.1 "
     "a-é[34-36]1.1 b''c[38-41]1.1"},
    {"digits inside words with numbers", numeric(), u"abc123def 4th x1,y2. 10-20",
     "abc123def[1-9]1.1 4th[11-13]1.1 x1[15-16]1.1 y2[18-19]1.1 10[22-23]1.2 20[25-26]1.2"},
    {"sentence ends after titles, initials and numbers", withEmbedded("'-"),
     u"Mr. Smith met J. Doe at 5. Then etc. and Dr.\r\nNext",
     "Mr[1-2]1.1 Smith[5-9]1.1 met[11-13]1.1 J[15-15]1.1 Doe[18-20]1.1 at[22-23]1.1 "
     "Then[28-31]1.2 etc[33-35]1.2 and[38-40]1.2 Dr[42-43]1.2 Next[47-50]2.3"},
};

// A parameterised fixture, so each row of kRows runs and fails as its own test case.
class TokenizerTable : public ::testing::TestWithParam<Row> {};

TEST_P(TokenizerTable, Tokens) {
  const Row& r = GetParam();
  EXPECT_EQ(scanRender(r.options, r.text), r.expected);
}

// ValuesIn instantiates one test per element of kRows, and RowName() supplies the per-row test
// name.
INSTANTIATE_TEST_SUITE_P(Rows, TokenizerTable, ::testing::ValuesIn(kRows), RowName());

// The text has four lines, one of them empty. The "-- " line has no tokens, so it counts as a line
// but neither as a sentence nor as a non-empty paragraph, which leaves three sentences and two
// non-empty paragraphs.
TEST(Tokenizer, CountsSentencesAndNonEmptyParagraphs) {
  CharTable table;
  Scanner scanner(table);
  ScanStats stats;
  stats.sentenceSpans.clear();
  ScanOptions opt;
  // Sentence spans are recorded only when this flag is set. The lambda ignores every token because
  // only the totals are checked here.
  opt.wantSentenceSpans = true;
  U16 text = u"First one. Second \u201Cquoted.\u201D\r\n\r\n-- \r\nLast";
  scanner.scan(
      text.data(), text.size(), opt, [](auto...) {}, stats);
  EXPECT_EQ(stats.sentences, 3u);
  EXPECT_EQ(stats.paragraphsNotEmpty, 2u);
  EXPECT_EQ(stats.lines, 4u);
  ASSERT_EQ(stats.sentenceSpans.size(), 3u);
  // Each span is a pair of offsets into text, the start and an exclusive end, so the length is
  // their difference. The second span must extend through the closing quote that follows
  // "quoted.".
  auto span = [&](size_t i) {
    return u8(U16View(text).substr(stats.sentenceSpans[i].first,
                                   stats.sentenceSpans[i].second - stats.sentenceSpans[i].first));
  };
  EXPECT_EQ(span(0), "First one.");
  // The sentence ends after the closing quotation mark, not at the point inside it, so the span
  // includes the mark.
  EXPECT_EQ(span(1), "Second \u201Cquoted.\u201D");
  EXPECT_EQ(span(2), "Last");
}

// Character settings the shortcuts of the scanner are checked under.
struct CharSetting {
  const char16_t* accepted;
  const char16_t* embedded;
  bool numeric;
};
const CharSetting kCharSettings[] = {
    {u"", u"", false},   {u"", u"'-", false},  {u"_", u"'-.", true},    {u"\"", u"-", false},
    {u" ", u"", false},  {u"#", u"'", true},   {u"", u"\u2019", false}, {u"'", u"", false},
    {u"'", u"-", false}, {u"", u"\t\r", false}};

// The count read after every document takes a shortcut for plain ASCII text;
// on random texts and character settings it must agree with the full scan.
TEST(Tokenizer, CountAgreesWithScan) {
  // Repeating 'a' weights the picks towards letters. The array length includes the terminating
  // NUL, so sizeof / 2 - 2 is the index of the last real character, and the NUL is never picked.
  const char16_t kAscii[] = u"aaaaaBZz09 _.!?\r\n\t,;:'\"-#()[]{}";
  // A fixed seed makes every round, and any failing text, repeat from run to run.
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, sizeof(kAscii) / 2 - 2);
  std::uniform_int_distribution<int> shape(0, 9);
  for (const CharSetting& set : kCharSettings) {
    CharTable table;
    table.build(set.accepted, set.embedded, set.numeric);
    Scanner scanner(table);
    for (int round = 0; round < 300; ++round) {
      U16 text;
      // Lengths around the 64-unit blocks, long runs, and now and then a
      // character outside ASCII.
      const size_t length = std::uniform_int_distribution<size_t>(0, 700)(rng);
      while (text.size() < length) {
        const int k = shape(rng);
        // Shape 0, one draw in ten, appends a run of 200 to 300 'x'. That covers lengths near the
        // 300-unit run that a table row shows being dropped.
        if (k == 0)
          text.append(std::uniform_int_distribution<size_t>(200, 300)(rng), u'x');
        else if (k == 1 && round % 10 == 0)
          text.push_back(u'\u00E9');
        else
          text.push_back(kAscii[pick(rng)]);
      }
      // Every third round sets the length to 0, 64, 128, 192 or 256 units, so texts end on a block
      // boundary. When the text is shorter than that, resize pads it with NUL units, which a table
      // row shows acting as separators.
      if (round % 3 == 0) text.resize(size_t(64 * (round % 5)));
      ScanOptions opt;
      // round % 7 equal to 1, 2 or 3 turns on one bracket mode; the other four residues scan with
      // none.
      opt.inBracketsOnly = round % 7 == 1;
      opt.notInBrackets = round % 7 == 2;
      opt.notInBraces = round % 7 == 3;
      ScanStats stats;
      size_t scanned = 0;
      scanner.scan(
          text.data(), text.size(), opt, [&](auto...) { ++scanned; }, stats);
      // count must equal the number of tokens the callback received for the same text and options.
      // The text is printed on failure so that the case can be reproduced.
      ASSERT_EQ(scanner.count(text.data(), text.size(), opt), scanned) << u8(text);
    }
  }
}

// Without sentence spans, plain ASCII text takes a shortcut; on random texts
// and character settings its tokens, paragraphs and sentences must be those
// of the full rules (which sentence spans need).
TEST(Tokenizer, ShortcutAgreesWithFullRules) {
  // Indices 0 to 11 are letters, words, digits and blanks. The rest are marks and separators, plus
  // units outside ASCII: an accented letter, the typographic apostrophe, a combining mark, a soft
  // hyphen, a Han ideograph and a no-break space.
  const std::u16string kSnippets[] = {
      u"a",  u"b", u"Z",      u"word",   u"Dr",     u"J",      u"etc",    u"0",
      u"42", u" ", u" ",      u" ",      u".",      u"!",      u"?",      u",",
      u";",  u"'", u"-",      u"\"",     u")",      u"\t",     u"\r",     u"\n",
      u"_",  u"#", u"\u00E9", u"\u2019", u"\u0301", u"\u00AD", u"\u4E2D", u"\u00A0"};
  std::mt19937 rng(11);
  std::uniform_int_distribution<size_t> pick(0, std::size(kSnippets) - 1);
  for (const CharSetting& set : kCharSettings) {
    CharTable table;
    table.build(set.accepted, set.embedded, set.numeric);
    Scanner scanner(table);
    for (int round = 0; round < 300; ++round) {
      U16 text;
      const size_t length = std::uniform_int_distribution<size_t>(0, 400)(rng);
      // Some texts are mostly words and blanks, some mostly marks.
      const bool plain = round % 2 == 0;
      while (text.size() < length) {
        const size_t k = pick(rng);
        // In plain rounds, three picks in four from index 12 upward become "word " instead, so
        // those texts are mostly words and blanks. Odd rounds keep every pick.
        if (plain && k > 11 && rng() % 4)
          text += u"word ";
        else
          text += kSnippets[k];
      }
      // Every ninth round ends on a run of 60 to 300 'x' with nothing after it.
      if (round % 9 == 0) text += U16(std::uniform_int_distribution<size_t>(60, 300)(rng), u'x');
      // Unlike scanRender, start is printed 0-based, and the sentence, non-empty paragraph and
      // line totals are appended. That way a difference in positions, numbering or counts all make
      // the strings differ.
      auto render = [&](bool spans) {
        ScanOptions opt;
        opt.wantSentenceSpans = spans;
        ScanStats stats;
        std::string out;
        scanner.scan(
            text.data(), text.size(), opt,
            [&](uint32_t start, uint32_t end, uint32_t para, uint32_t sent, U16View form) {
              out += u8(form) + "[" + std::to_string(start) + "-" + std::to_string(end) + "]" +
                     std::to_string(para) + "." + std::to_string(sent) + " ";
            },
            stats);
        return out + std::to_string(stats.sentences) + "/" +
               std::to_string(stats.paragraphsNotEmpty) + "/" + std::to_string(stats.lines);
      };
      // Requesting spans makes the scanner use the full rules, so the rendering without spans,
      // which may take the shortcut, must be identical.
      ASSERT_EQ(render(false), render(true)) << u8(text);
    }
  }
}

}  // namespace
}  // namespace vx::twc::test

namespace vx::twc::test {
namespace {

// Tokens are looked up through a small cache keyed by their first eight code
// units and length before the string pool; words that agree there, case
// variants, and forms the scanner rewrote must still be told apart (or not).
struct LookupRow {
  // leftovers lists each word in upper case with its count for one copy of text, for example
  // "WORD:4" for the four case variants. The test doubles these counts because it processes the
  // text twice.
  const char* name;
  const char16_t* embedded;
  const char16_t* text;
  const char* leftovers;
};

const LookupRow kLookupRows[] = {
    {"case variants are one word", u"", u"Word word WORD wOrD", "WORD:4"},
    {"short words", u"", u"a ab abc a ab abcd", "A:2 AB:2 ABC:1 ABCD:1"},
    {"same head, different lengths", u"",
     u"abcdefgh abcdefghi abcdefgh abcdefghij abcdefghi abcdefgh",
     "ABCDEFGH:3 ABCDEFGHI:2 ABCDEFGHIJ:1"},
    {"long words differing past eight units", u"",
     u"internationalA internationalB internationalA internationalb",
     "INTERNATIONALA:2 INTERNATIONALB:2"},
    {"tails of five to seven units", u"", u"abcde abcdf abcdef abcdeg abcdefg abcdefh abcde",
     "ABCDE:2 ABCDEF:1 ABCDEFG:1 ABCDEFH:1 ABCDEG:1 ABCDF:1"},
    {"accented and plain letters", u"", u"caf\u00E9 cafe CAF\u00C9 Caf\u00E9 cafe",
     "CAFE:2 CAF\u00C9:3"},
    {"soft hyphen dropped inside a word", u"", u"co\u00ADoperate cooperate COOPERATE",
     "COOPERATE:3"},
    {"typographic apostrophe written as '", u"'", u"don\u2019t don't DON\u2019T", "DON'T:3"},
    {"letters outside the basic plane", u"", u"\U0001D400b \U0001D400c \U0001D400b",
     "\U0001D400B:2 \U0001D400C:1"},
};

class TokenLookupTable : public ::testing::TestWithParam<LookupRow> {};

TEST_P(TokenLookupTable, Leftovers) {
  const LookupRow& r = GetParam();
  // With one and with three worker threads, the counts must come out the same.
  for (int threads : {1, 3}) {
    // A new Instance for each thread count, so the cache and counts from the other pass do not
    // carry over.
    Instance e(1);
    e.setEmbeddedCharacters(r.embedded);
    e.setWorkerThreads(threads);
    e.beginUpdate();
    // Twice, so that the second document finds every word in the cache.
    e.processText(r.text, 1, 1);
    e.processText(r.text, 1, 2);
    e.endUpdate();
    // Turns leftovers into the rendering compared with table(e): " |" followed by " WORD:n" per
    // item, with n doubled. For example "A:2 AB:2" becomes " | A:4 AB:4".
    std::string expected = " |";
    for (std::string_view rest = r.leftovers; !rest.empty();) {
      const size_t blank = rest.find(' ');
      const std::string_view item = rest.substr(0, blank);
      // The item is split at its last colon, so everything before it is the word and everything
      // after it is the count.
      const size_t colon = item.rfind(':');
      expected += " " + std::string(item.substr(0, colon)) + ":" +
                  std::to_string(2 * std::stoi(std::string(item.substr(colon + 1))));
      // When no blank is left, the last item has just been handled and rest becomes empty, which
      // ends the loop.
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    EXPECT_EQ(table(e), expected) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TokenLookupTable, ::testing::ValuesIn(kLookupRows),
                         RowName());

// A word's hash depends on its code units alone: short words are read with
// loads that reach past them, which must not let what follows leak in.
TEST(TokenLookup, HashReadsOnlyTheWord) {
  // a and b agree in their first 20 units and differ only in the 21st, and other differs from a
  // only in its first unit. So for every n below 21 the first n units of a and b are equal, while
  // those of other differ.
  const U16 a = u"internationalization!", b = u"internationalizationX";
  const U16 other = u"jnternationalization?";
  for (size_t n = 0; n < a.size(); ++n) {
    EXPECT_EQ(hashU16(a.data(), n), hashU16(b.data(), n)) << n;
    // The hash of a's first n units must equal the hash of a separate copy of exactly those units,
    // where nothing follows in memory.
    EXPECT_EQ(hashU16(a.data(), n), hashU16(U16(a, 0, n))) << n;
    if (n > 0) {
      EXPECT_NE(hashU16(a.data(), n), hashU16(other.data(), n)) << n;
      EXPECT_NE(hashU16(a.data(), n), hashU16(a.data(), n - 1)) << n;
    }
    // The head that comes with the hash is the token cache's key.
    uint64_t head0 = 1, head1 = 1;
    const uint64_t h = hashU16(a.data(), n, head0, head1);
    // keyOf built from the code units and keyOf built from the length, hash and head must agree in
    // every field.
    const TokenCache::Key k = TokenCache::keyOf(a.data(), n, h);
    const TokenCache::Key j = TokenCache::keyOf(n, h, head0, head1);
    EXPECT_EQ(std::tie(k.a, k.b, k.tag, k.length, k.set),
              std::tie(j.a, j.b, j.tag, j.length, j.set))
        << n;
    // The same from the variant that may read past a short word.
    uint64_t ahead0 = 1, ahead1 = 1;
    // Reading from b means that at n = 20 a load past the word would see 'X' instead of a's '!',
    // so equal hashes show the extra units are ignored.
    EXPECT_EQ(hashU16Ahead(b.data(), n, ahead0, ahead1), h) << n;
    EXPECT_EQ(std::tie(ahead0, ahead1), std::tie(head0, head1)) << n;
  }
}

// More distinct words than the cache holds, in changing orders and letter
// cases, many sharing their first eight letters: every count must be that of
// a plain map over the same words.
TEST(TokenLookup, CountsOfAVocabularyLargerThanTheCache) {
  std::mt19937 rng(11);
  std::vector<std::string> words;
  for (int i = 0; i < 50000; ++i) {  // more than the cache's sets: entries get evicted
    std::string w;
    // Writes i in base 26 with its lowest digit first, 'a' standing for 0, for example 27 becomes
    // "bb". The last letter is never 'a', so distinct numbers give distinct words.
    for (int k = i; k; k /= 26) w += char('a' + k % 26);
    // Every third word gets the same first eight letters, so many keys in the cache share their
    // head and must be told apart by length and hash.
    if (i % 3 == 0) w = "internat" + w;  // a shared head of eight letters
    words.push_back(w.empty() ? "zz" : w);
  }
  std::map<std::string, int> expected;
  std::vector<U16> docs;
  std::uniform_int_distribution<size_t> any(0, words.size() - 1);
  // Odd positions draw from the first hundred words, which recur and stay hot, and even positions
  // draw from all 50000, which pushes entries out of the cache.
  std::uniform_int_distribution<size_t> hot(0, 99);
  for (int d = 0; d < 60; ++d) {
    std::string text;
    for (int t = 0; t < 1500; ++t) {
      std::string w = words[t % 2 ? hot(rng) : any(rng)];
      std::string upper = w;
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      // The expected map is keyed by the upper-case form, because case variants are counted as one
      // word.
      ++expected[upper];
      // Every fifth token is capitalised and every eleventh is written fully upper case, and every
      // seventeenth is followed by ". " so that sentences end inside the documents.
      if (t % 5 == 0) w[0] = char(std::toupper(static_cast<unsigned char>(w[0])));
      if (t % 11 == 0) w = upper;
      text += w + (t % 17 == 0 ? ". " : " ");
    }
    docs.push_back(u16(text));
  }
  std::string want = " |";
  for (const auto& [w, n] : expected) want += " " + w + ":" + std::to_string(n);
  for (int threads : {1, 4}) {
    Instance e(1);
    e.setWorkerThreads(threads);
    e.beginUpdate();
    // The 60 documents are numbered 1 to 60, which fits in the uint8_t argument.
    for (size_t d = 0; d < docs.size(); ++d) e.processText(docs[d], 1, uint8_t(d + 1));
    e.endUpdate();
    EXPECT_EQ(table(e), want) << threads << " threads";
  }
}

}  // namespace
}  // namespace vx::twc::test
