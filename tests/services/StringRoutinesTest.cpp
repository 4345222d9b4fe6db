// String, list and pattern routines. Expected values worked out by hand.
#include <gtest/gtest.h>

#include <QLocale>

#include "QStringPrinter.h"
#include "services/StringRoutines.h"
#include "services/TextUtilities.h"

namespace vx {
namespace {

// Each row goes to both GetDelimitedItem and ExtractDelimitedItem, which must agree: fields count
// from 1, a field past the end or an empty field gives an empty text, and n=0 gives the first
// field just as n=1 does.
TEST(DelimitedFields, Items) {
  struct Row {
    QString text;
    int n;
    QString expected;
  };
  const Row rows[] = {
      {"a;b;c", 1, "a"}, {"a;b;c", 2, "b"}, {"a;b;c", 3, "c"}, {"a;b;c", 4, ""}, {"abc", 1, "abc"},
      {"a;;c", 2, ""},   {"a;;c", 3, "c"},  {"", 1, ""},       {";x", 1, ""},    {"a;b;c", 0, "a"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text.toStdString() + " n=" + std::to_string(r.n));
    EXPECT_EQ(GetDelimitedItem(r.text, r.n, ';'), r.expected);
    EXPECT_EQ(ExtractDelimitedItem(r.text, r.n, ';'), r.expected);
  }
  EXPECT_EQ(GetNthField("a b c", 2, ' '), "b");
  EXPECT_EQ(GetNthField("a b c", 3, ' '), "c");
  EXPECT_EQ(GetNthField("a b c", 4, ' '), "");
  // GetDelimitedInt returns -1 both for a field that is not a number (x) and for one past the end.
  EXPECT_EQ(GetDelimitedInt("x;12", 2, ';'), 12);
  EXPECT_EQ(GetDelimitedInt("x;12", 1, ';'), -1);
  EXPECT_EQ(GetDelimitedInt("x;12", 3, ';'), -1);
  // GetTabField counts from 0, unlike the ;-delimited helpers, so index 2 is the third field.
  EXPECT_EQ(GetTabField("f0\tf1\tf2", 0), "f0");
  EXPECT_EQ(GetTabField("f0\tf1\tf2", 2), "f2");
  EXPECT_EQ(GetTabField("f0\tf1\tf2", 3), "");
  EXPECT_EQ(ExtractUnderscoreItem("NEW_YORK_CITY", 2), "YORK");
  EXPECT_EQ(ExtractUnderscoreItem("NEW_YORK_CITY", 4), "");
}

TEST(DelimitedFields, SplitTabFieldsFillsTheProgramWideArray) {
  // With three fields asked for, slot 0 stays empty and slots 1 to 3 hold the fields, the last one
  // keeping everything after the second tab. The second call shows that a shorter text empties the
  // slots it does not fill instead of leaving the earlier values there.
  SplitTabFields("a\tb\tc\td", 3);
  EXPECT_EQ(TabFields(), (QStringList{"", "a", "b", "c\td"}));
  SplitTabFields("a", 3);
  EXPECT_EQ(TabFields(), (QStringList{"", "a", "", ""}));
}

TEST(TextRoutines, TrimAsciiAndWordStarts) {
  // TrimBlanks strips only spaces, so the tab and the CR LF at the ends survive.
  EXPECT_EQ(TrimBlanks("  \tx y  "), "\tx y");
  EXPECT_EQ(TrimBlanks("x\r\n "), "x\r\n");
  // Each character outside ASCII becomes one question mark, the emoji included even though it
  // takes two UTF-16 units.
  EXPECT_EQ(ToAsciiText(QString::fromUtf16(u"café \U0001F600!")), "caf? ?!");
  // The hyphen splits two from three, and since digits are not word characters (see
  // IsWordChar('7') below), four starts after the 4: one, two, three, four make 4.
  EXPECT_EQ(CountWordStarts("one two-three 4four"), 4);
  EXPECT_EQ(CountWordStarts(""), 0);
  EXPECT_TRUE(ContainsWildcard("ab*"));
  EXPECT_TRUE(ContainsWildcard("#1"));
  EXPECT_FALSE(ContainsWildcard("plain"));
  // TwoDigits pads to two places but never shortens a longer number.
  EXPECT_EQ(TwoDigits(5), "05");
  EXPECT_EQ(TwoDigits(123), "123");
  EXPECT_EQ(TwoDigits(0), "00");
}

TEST(TextRoutines, CaseModeAndWordCharacters) {
  // CaseInsensitiveMode is a shared switch; the test flips it both ways and leaves it true
  // afterwards.
  CaseInsensitiveMode() = true;
  EXPECT_EQ(CaseFoldChar('a'), QChar('A'));
  EXPECT_EQ(CompareWithCaseMode("abc", "ABC"), 0);
  // Upper-casing under the mode maps character by character, so ß stays one character and the text
  // keeps its length.
  EXPECT_EQ(FoldByCaseMode(QString::fromUtf16(u"straße")), QString::fromUtf16(u"STRAßE"));
  CaseInsensitiveMode() = false;
  EXPECT_EQ(CaseFoldChar('a'), QChar('a'));
  // With case counting, lower-case a sorts after upper-case A, so the result is 1.
  EXPECT_EQ(CompareWithCaseMode("abc", "ABC"), 1);
  CaseInsensitiveMode() = true;

  WordCharacterSets& sets = wordCharacterSets();
  // The word-character sets are shared, so a copy is taken and written back after the digit 7 has
  // been added.
  const WordCharacterSets saved = sets;
  EXPECT_TRUE(IsWordChar(QChar(0x0416)));  // a letter beyond 255
  EXPECT_FALSE(IsWordChar('7'));
  sets.WordChars.set('7');
  EXPECT_TRUE(IsWordChar('7'));
  sets = saved;
}

TEST(TextRoutines, IndexOfExact) {
  // IndexOfExact compares with case even though CaseInsensitiveMode is true at this point.
  EXPECT_EQ(IndexOfExact({"APPLE", "PEAR"}, "Apple"), -1);
  EXPECT_EQ(IndexOfExact({"APPLE", "Apple"}, "Apple"), 1);
  EXPECT_EQ(IndexOfExact(QStringList(), "x"), -1);
}

TEST(TextRoutines, FormatThousandsUsesTheUsersSeparatorAndRoundsHalfToEven) {
  // Halves go to the even neighbour: 1234567.5 becomes 1,234,568 and 2.5 becomes 2. The separator
  // comes from the default locale, which is restored from the copy taken here.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(FormatThousands(12345), "12,345");
  EXPECT_EQ(FormatThousands(1234567.5), "1,234,568");
  EXPECT_EQ(FormatThousands(2.5), "2");
  EXPECT_EQ(FormatThousands(-1234), "-1,234");
  EXPECT_EQ(FormatThousands(999), "999");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatThousands(12345), "12.345");
  QLocale::setDefault(saved);
}

TEST(SortComparers, Orders) {
  // The number decides first, larger first: 5 against 3 gives -1. Equal numbers fall back to the
  // text, so b after a gives 1.
  EXPECT_EQ(CompareByObjectDesc("a", 5, "b", 3), -1);
  EXPECT_EQ(CompareByObjectDesc("b", 5, "a", 5), 1);
  EXPECT_EQ(CompareByObjectDesc("a", 5, "a", 5), 0);
  // The ascending form reverses only the number order, while ties still go to an ordinal text
  // compare.
  EXPECT_EQ(CompareByObjectAsc("a", 5, "b", 3), 1);
  EXPECT_EQ(CompareByObjectAsc("B", 1, "a", 1), -1);  // ordinal: upper case first
  // Longer texts come first, and equal lengths tie whatever the letters.
  EXPECT_EQ(CompareByLengthDesc("abc", "ab"), -1);
  EXPECT_EQ(CompareByLengthDesc("ab", "cd"), 0);
  // Up to three tab fields are compared in turn as numbers. Texts with fewer fields still tie when
  // those fields agree, and 9 before 10 shows numeric order rather than text order.
  EXPECT_EQ(CompareByThreeTabFields("1\t2\t3", "1\t2\t4"), -1);
  EXPECT_EQ(CompareByThreeTabFields("2\t0\t0", "1\t9\t9"), 1);
  EXPECT_EQ(CompareByThreeTabFields("10\t2", "10\t2"), 0);
  EXPECT_EQ(CompareByThreeTabFields("9", "10"), -1);  // numbers, not texts
}

TEST(ReplaceWordInText, Cases) {
  struct Row {
    const char* label;
    QString text, word, replacement;
    bool caseSensitive, wholeWord;
    QString expected;
  };
  // Whole-word trace for ba-a-a: a-a first occurs at index 1, but the word character b comes
  // before it, so the search moves one place on and takes a-a at index 3, giving ba-X. Folding
  // matches STRAßE against straße but not STRASSE. An empty word changes nothing, and a
  // replacement that holds the word is not searched again.
  const Row rows[] = {
      {"longer replacement goes on after it", "a b", "a", "aa", true, true, "aa b"},
      {"word by itself", "x x", "x", "x", true, false, "x x"},
      {"whole word leaves longer words", "cat catalog cat", "cat", "dog", true, true,
       "dog catalog dog"},
      {"anywhere", "cat catalog cat", "cat", "dog", true, false, "dog dogalog dog"},
      {"ignoring case", "Cat CAT cat", "cat", "dog", false, true, "dog dog dog"},
      {"case-sensitive", "Cat CAT cat", "cat", "dog", true, true, "Cat CAT dog"},
      {"a non-counted hit moves one place", "ba-a-a", "a-a", "X", true, true, "ba-X"},
      {"folding keeps positions", QString::fromUtf16(u"straße STRASSE"),
       QString::fromUtf16(u"STRAßE"), "x", false, false, "x STRASSE"},
      {"next to punctuation", "(war), war!", "war", "peace", true, true, "(peace), peace!"},
      {"empty word", "abc", "", "x", true, false, "abc"},
      {"replacement holding the word", "a", "a", "bab", true, false, "bab"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(ReplaceWordInText(r.text, r.word, r.replacement, r.caseSensitive, r.wholeWord),
              r.expected);
  }
}

// Each lookup test starts with case-insensitive mode, empty active lookup lists and no remaining
// text, and the lists are cleared again afterwards, since the lookup reads these shared values.
class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CaseInsensitiveMode() = true;
    activeLookupLists().Clear();
    RemainingText().clear();
  }
  void TearDown() override { activeLookupLists().Clear(); }

  // Fills the active lists from a word list the way the model builder does.
  void build(const QStringList& words) {
    // Words keeps every entry where it was given, so find returns indexes into it. Entries with an
    // underscore also become phrases and record their first part as a head, and wildcard heads and
    // wildcard words are collected apart. Phrases are then sorted, patterns are grouped by
    // initial, and Reindex runs last on the finished lists.
    PatternLookupLists& a = activeLookupLists();
    a.Words = words;
    for (const QString& w : words) {
      if (w.contains('_')) {
        a.Phrases.append(w);
        const QString head = w.section('_', 0, 0);
        if (!a.PhraseHeads.contains(head)) a.PhraseHeads.append(head);
        if (ContainsWildcard(head)) a.PatternPhraseHeads.append(head);
      } else if (ContainsWildcard(w)) {
        a.Patterns.append(w);
      }
    }
    std::sort(a.Phrases.begin(), a.Phrases.end());
    SortWordListByInitial(a.Patterns);
    a.Reindex();
  }
  // Searches the active lists, with patterns on and phrases off by default.
  int find(const QString& word, bool patterns = true, bool phrases = false) {
    PatternLookupLists& a = activeLookupLists();
    return FindWordOrPattern(a.Words, word, patterns, phrases, a.Patterns, a.Phrases,
                             a.PhraseHeads);
  }
};

TEST_F(LookupTest, WordsAndPatterns) {
  // Indexes refer to Words: ABC* is 1, *ING is 3, COVID# is 4 and ŁÓD* is 5.
  build({"ABACUS", "ABC*", "XYZ", "*ING", "COVID#", QString::fromUtf16(u"ŁÓD*")});
  EXPECT_EQ(find("XYZ"), 2);
  // A plain word hit counts as one word.
  EXPECT_EQ(PhraseWordCount(), 1);
  EXPECT_EQ(find("ABCDE"), 1);    // absent word, matched by a prefix pattern
  EXPECT_EQ(find("WALKING"), 3);  // no W pattern: the wildcard-initial ones are tried
  EXPECT_EQ(find("COVID9"), 4);
  // COVID# takes COVID9 but not COVIDX.
  EXPECT_EQ(find("COVIDX"), -1);
  EXPECT_EQ(find("ABCDE", false), -1);  // patterns not searched
  // Initials beyond Latin-1 are compared whole (Ł is U+0141, whose low byte is "A").
  EXPECT_EQ(find(QString::fromUtf16(u"ŁÓDŹ")), 5);
  EXPECT_EQ(find("ALPHA"), -1);
  // Only words found through a pattern are recorded: XYZ, a direct hit, and the misses are absent.
  EXPECT_EQ(activeLookupLists().MatchedWords,
            (QStringList{"ABCDE", "WALKING", "COVID9", QString::fromUtf16(u"ŁÓDŹ")}));
}

TEST_F(LookupTest, OtherListsAreSearchedWithoutTheIndex) {
  // build({}) leaves the active lists empty, so the lists passed below are searched on their own
  // and the results index into words.
  build({});
  const QStringList words{"CAT", "DOG*", "*FISH"};
  const QStringList patterns{"DOG*", "*FISH"};
  const QStringList none;
  EXPECT_EQ(FindWordOrPattern(words, "DOGMA", true, false, patterns, none, none), 1);
  EXPECT_EQ(FindWordOrPattern(words, "CATFISH", true, false, patterns, none, none), 2);
  EXPECT_EQ(FindWordOrPattern(words, "BIRD", true, false, patterns, none, none), -1);
  EXPECT_TRUE(activeLookupLists().MatchedWords.isEmpty());  // not the model's word list
}

TEST_F(LookupTest, PhrasesLongestFirst) {
  build({"NEW", "NEW_YORK", "NEW_YORK_CITY", "NEW_ZEALAND", "OLD"});
  // The head NEW reads the following words from RemainingText. NEW_YORK_CITY at index 2, the
  // longest phrase that fits, wins over NEW_YORK, and its two extra words are consumed, leaving "
  // is big".
  RemainingText() = " york city is big";
  EXPECT_EQ(find("NEW", false, true), 2);
  EXPECT_EQ(PhraseWordCount(), 3);
  EXPECT_EQ(RemainingText(), " is big");

  RemainingText() = ", York is big";
  // The comma and the capital Y before York are passed over, and only NEW_YORK fits, so one extra
  // word is consumed.
  EXPECT_EQ(find("NEW", false, true), 1);
  EXPECT_EQ(PhraseWordCount(), 2);
  EXPECT_EQ(RemainingText(), " is big");

  RemainingText() = " car";
  EXPECT_EQ(find("NEW", false, true), 0);  // no phrase: the word itself
  EXPECT_EQ(PhraseWordCount(), 1);
  // Without a phrase, RemainingText is left untouched.
  EXPECT_EQ(RemainingText(), " car");

  RemainingText() = " york";
  EXPECT_EQ(find("OLD", false, true), 4);  // not a phrase head
  EXPECT_EQ(RemainingText(), " york");
  // Only phrase hits are recorded, in the order they were found.
  EXPECT_EQ(activeLookupLists().MatchedWords, (QStringList{"NEW_YORK_CITY", "NEW_YORK"}));
}

TEST_F(LookupTest, PhrasesWithPatternsAndLemmas) {
  build({"UNIT*_NATIONS", "NEW_YORK_CITY", "HUMAN_RIGHT#"});
  // The head UNIT* matches UNITED only when patterns are searched; UNIT*_NATIONS at index 0 then
  // takes two words.
  RemainingText() = " Nations";
  EXPECT_EQ(find("UNITED", true, true), 0);
  EXPECT_EQ(PhraseWordCount(), 2);
  RemainingText() = " Nations";
  EXPECT_EQ(find("UNITED", false, true), -1);  // a pattern head needs the pattern search

  // Lemmatize maps each following word before comparing, so cities counts as CITY and
  // NEW_YORK_CITY, index 1 in this list, is found.
  activeLookupLists().Lemmatize = [](const QString& w) {
    return w == "CITIES" ? QString("CITY") : w;
  };
  RemainingText() = " york cities";
  EXPECT_EQ(find("NEW", false, true), 1);
  EXPECT_EQ(activeLookupLists().MatchedWords.last(), "NEW_YORK_CITY");
}

TEST_F(LookupTest, DuplicatesOfTheFoundItem) {
  build({"A", "A", "A", "B"});
  // With CollectDuplicates set, the first A is returned and the other equal entries are listed as
  // index texts, 1 and 2. The later unique hit on B empties that list again.
  activeLookupLists().CollectDuplicates = true;
  EXPECT_EQ(find("A"), 0);
  EXPECT_EQ(activeLookupLists().Duplicates, (QStringList{"1", "2"}));
  EXPECT_EQ(find("B"), 3);
  EXPECT_TRUE(activeLookupLists().Duplicates.isEmpty());
}

TEST_F(LookupTest, ExtractNextWord) {
  // Leading blanks and dashes are skipped, the word ends at the first non-word character, and the
  // rest stays in RemainingText. The apostrophe joins a word only after it is added to
  // AcceptedChars, which is reset afterwards because the sets are shared. A text with no word
  // leaves both the result and RemainingText empty.
  RemainingText() = "  --hello, don't stop";
  EXPECT_EQ(ExtractNextWord(), "hello");
  EXPECT_EQ(RemainingText(), ", don't stop");
  EXPECT_EQ(ExtractNextWord(), "don");
  wordCharacterSets().AcceptedChars.set('\'');
  RemainingText() = " don't stop";
  EXPECT_EQ(ExtractNextWord(), "don't");
  wordCharacterSets().AcceptedChars.reset();
  RemainingText() = " ,;";
  EXPECT_EQ(ExtractNextWord(), "");
  EXPECT_EQ(RemainingText(), "");
}

}  // namespace
}  // namespace vx
