/*
 * Tests TTextCleaner, which turns raw text into upper-cased clean sentences while counting words.
 * AdjustCharacters is always called before TextToCleanSentence. It decides whether digits are kept
 * and which characters may stay inside a word, and WordCount then reads back the counts. Further
 * tests cover substitutions, stop words, frequency lists, the sentence and stop-word files, lemma
 * archives and stemmers.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestEnv.h"
#include "engine/TextCleaner.h"
#include "platform/Zip.h"

namespace vx {
namespace {

// One case: numeric keeps digits, embedded lists characters kept inside words, sentences is the
// expected output, and counts holds the expected WordCount results.
struct CleanCase {
  const char* name;
  const char* text;
  bool numeric;
  const char* embedded;
  QStringList sentences;
  QList<std::pair<QString, int>> counts;
};

TEST(TextCleaner, SentencesAndCounts) {
  // These cases show several rules. "Dr." ends a sentence, but a single initial such as "A." does
  // not. A period before a lower-case word joins the sentences. A sentence without a terminator
  // ends with a blank. Brackets become comma marks.
  const CleanCase cases[] = {
      {"HelloWorld",
       "Hello, world! This is it.",
       false,
       "",
       {"HELLO , WORLD", "THIS IS IT"},
       {{"HELLO", 1}, {"WORLD", 1}, {"IT", 1}}},
      {"DoctorSplits", "I met Dr. Smith.", false, "", {"I MET DR", "SMITH"}, {{"DR", 1}}},
      {"InitialDropped", "I met A. Smith.", false, "", {"I MET A SMITH"}, {{"A", 1}}},
      {"MisterAtStart", "Mr. Smith came.", false, "", {"MR SMITH CAME"}, {{"MR", 0}}},
      {"NoTerminator", "no end", false, "", {"NO END "}, {{"END", 1}}},
      {"LowerAfterPeriod", "see the car. then go.", false, "", {"SEE THE CAR THEN GO"}, {}},
      {"NumbersKept", "3.14", true, "", {"3 14 "}, {{"14", 1}}},
      {"NumbersDropped", "3.14", false, "", {}, {}},
      {"ApostropheKept", "don't", false, "'", {"DON'T "}, {{"DON'T", 1}}},
      {"ShortPrefixSplit", "l'homme", false, "'", {"L HOMME "}, {{"L", 1}, {"HOMME", 1}}},
      {"TypographicApostrophe", "don\u2019t", false, "\u2019", {"DON\u2019T "}, {}},
      {"EmbeddedAtEnd", "dont' x", false, "'", {"DONT X "}, {{"DONT", 1}}},
      {"LineBreaks", "one\r\ntwo\n", false, "", {"ONE", "TWO"}, {}},
      {"Brackets", "a (b) c", false, "", {"A , B , C "}, {}},
  };
  for (const CleanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh cleaner is made for each case, so word counts do not carry over between cases.
    TTextCleaner cleaner;
    cleaner.AdjustCharacters(c.numeric, {}, QString::fromUtf8(c.embedded));
    QStringList out;
    cleaner.TextToCleanSentence(QString::fromUtf8(c.text), out);
    EXPECT_EQ(out, c.sentences);
    for (const auto& [word, count] : c.counts)
      EXPECT_EQ(cleaner.WordCount(word), count) << word.toStdString();
  }
}

TEST(TextCleaner, SubstitutionReplacesAndCounts) {
  TTextCleaner cleaner;
  cleaner.AdjustCharacters(false, {}, {});
  // The second line has no tab delimiter and is skipped, which is why NbSub is 1.
  cleaner.AddSubstitution({"GOOD\tFINE", "no delimiter here"}, u'\t');
  QStringList out;
  cleaner.TextToCleanSentence("good day", out);
  EXPECT_EQ(out, QStringList{"FINE  DAY "});
  EXPECT_EQ(cleaner.WordCount("FINE"), 1);
  EXPECT_EQ(cleaner.WordCount("DAY"), 1);
  // A replaced word is counted under its replacement only.
  EXPECT_EQ(cleaner.WordCount("GOOD"), 0);
  EXPECT_EQ(cleaner.NbSub, 1);
  EXPECT_EQ(cleaner.Nbwords, 2);
}

TEST(TextCleaner, StopWordsSplitAtApostropheUnderscoreOrBlank) {
  TTextCleaner cleaner;
  // Each stop word is also stored split at apostrophes, underscores and blanks.
  cleaner.LoadStopWords({"o'clock", "new_york", "ad hoc", "THE"});
  for (const char* w : {"o", "clock", "new", "york", "ad", "hoc", "THE"})
    EXPECT_TRUE(cleaner.IsStopWord(w)) << w;
  // The whole "o'clock" is not kept. "CLOCK" fails because words are stored as given and matched
  // with case.
  EXPECT_FALSE(cleaner.IsStopWord("o'clock"));
  EXPECT_FALSE(cleaner.IsStopWord("CLOCK"));
}

TEST(TextCleaner, HighAndLowFrequencyLists) {
  TTextCleaner cleaner;
  cleaner.AdjustCharacters(false, {}, {});
  cleaner.LoadStopWords({"STOP"});
  QStringList out;
  cleaner.TextToCleanSentence(
      "five five five five five four four four four three three three "
      "two two one stop stop stop stop stop",
      out);
  TTextCleaner::FreqList high, low;
  // From the counts five 5, four 4, three 3, two 2 and one 1, the high list takes only FIVE at 5
  // and the low list takes the words below 3, largest first. STOP appears 5 times but is left out
  // as a stop word.
  cleaner.GetHighAndLowFreqList(high, low, 5, 3);
  EXPECT_EQ(high, (TTextCleaner::FreqList{{"FIVE", 5}}));
  EXPECT_EQ(low, (TTextCleaner::FreqList{{"TWO", 2}, {"ONE", 1}}));
}

TEST(TextCleaner, SentenceFileAndStopFile) {
  const QString dir = test::freshFolder("cleaner-files");
  TTextCleaner cleaner;
  cleaner.AdjustCharacters(false, {}, {});
  ASSERT_TRUE(cleaner.OpenTextfile(dir + "/sentences.txt"));
  // A non-zero number is written before the sentence with a tab. 0 writes no number, as the PLAIN
  // line shows.
  cleaner.SaveCleanSentence("Hello, world! Ça va.", 7);
  cleaner.SaveCleanSentence("plain", 0);
  cleaner.CloseTextFile();
  EXPECT_EQ(test::readAll(dir + "/sentences.txt"),
            QString("7\tHELLO , WORLD\r\n7\tÇA VA\r\nPLAIN \r\n").toUtf8());
  // The stop-word file gets a UTF-8 byte order mark and upper-cased lines, and the words are
  // counted too.
  ASSERT_TRUE(cleaner.FixAndSaveStopWords("the\r\nand", dir + "/stop.txt"));
  EXPECT_EQ(test::readAll(dir + "/stop.txt"), QByteArray("\xEF\xBB\xBFTHE\r\nAND \r\n"));
  EXPECT_EQ(cleaner.WordCount("THE"), 1);
}

TEST(TextCleaner, LemmatizationArchive) {
  const QString dir = test::freshFolder("cleaner-lemm");
  test::writeAll(dir + "/Forms.LEMM", "went=go\r\nmice=mouse\r\n");
  // The lemma archive is a zip file holding Forms.LEMM, with form=lemma lines.
  WriteZipArchive(dir + "/forms.lem", {{"Forms.LEMM", dir + "/Forms.LEMM"}});
  TTextCleaner cleaner;
  cleaner.AdjustCharacters(false, {}, {});
  cleaner.LoadLemm(dir + "/forms.lem");
  QStringList out;
  cleaner.TextToCleanSentence("mice went", out);
  EXPECT_EQ(out, QStringList{"MOUSE  GO  "});

  TTextCleaner missing;
  // A missing archive is ignored, while a damaged one raises an error naming the file.
  EXPECT_NO_THROW(missing.LoadLemm(dir + "/none.lem"));
  test::writeAll(dir + "/broken.lem", "PK\3\4 not really an archive");
  try {
    missing.LoadLemm(dir + "/broken.lem");
    FAIL() << "a damaged archive must raise";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("broken.lem"), std::string::npos) << e.what();
  }
}

TEST(TextCleaner, StemmerNamesAndSnowballPairs) {
  // Some display names map to their own algorithm, with the hyphen turned into an underscore.
  // Names ending in "(snowball)" map to the lower-cased language, and unknown names map to an
  // empty string.
  EXPECT_EQ(TTextCleaner::StemmerAlgorithm("English (Porter)"), "porter");
  EXPECT_EQ(TTextCleaner::StemmerAlgorithm("Dutch (Kraaij-Pohlmann)"), "kraaij_pohlmann");
  EXPECT_EQ(TTextCleaner::StemmerAlgorithm("english (snowball)"), "english");
  EXPECT_EQ(TTextCleaner::StemmerAlgorithm("Klingon"), "");

  for (const char* language : {"english", "french", "german"}) {
    SCOPED_TRACE(language);
    TTextCleaner cleaner;
    cleaner.AdjustCharacters(false, {}, {});
    cleaner.LoadStemmer(language);
    ASSERT_TRUE(cleaner.Stemming);
    const QString pairs =
        QString::fromUtf8(test::readAll(test::fixture(QString("snowball/%1.tsv").arg(language))));
    int checked = 0;
    for (const QString& line : pairs.split('\n', Qt::SkipEmptyParts)) {
      const QStringList p = line.split('\t');
      // Lines that are not exactly a word and its stem, or whose word holds anything but letters,
      // are skipped.
      if (p.size() != 2 || p[0].isEmpty() ||
          std::any_of(p[0].begin(), p[0].end(), [](QChar c) { return !c.isLetter(); }))
        continue;
      QStringList out;
      cleaner.TextToCleanSentence(p[0], out);
      ASSERT_EQ(out.size(), 1);
      EXPECT_EQ(out[0].trimmed(), p[1].toUpper()) << p[0].toStdString();
      ++checked;
    }
    // Requiring more than 10 checked pairs makes an empty or badly formatted fixture fail.
    EXPECT_GT(checked, 10);
  }

  TTextCleaner porter;
  porter.AdjustCharacters(false, {}, {});
  porter.LoadStemmer("english (porter)");
  ASSERT_TRUE(porter.Stemming);
  QStringList out;
  porter.TextToCleanSentence("running", out);
  EXPECT_EQ(out, QStringList{"RUN  "});

  // Names the installed library lacks leave words unstemmed.
  TTextCleaner none;
  none.AdjustCharacters(false, {}, {});
  none.LoadStemmer("slovene");
  // out still holds "RUN  ", but the expected result shows that TextToCleanSentence replaced its
  // contents.
  none.TextToCleanSentence("running", out);
  EXPECT_FALSE(none.Stemming);
  EXPECT_EQ(out, QStringList{"RUNNING "});
}

}  // namespace
}  // namespace vx
