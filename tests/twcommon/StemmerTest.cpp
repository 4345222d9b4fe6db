// Stemming through libstemmer against Snowball's own vocabulary and output
// (a sample kept in tests/fixtures/snowball), and the language names.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include "EngineTestSupport.h"
#include "Normalizer.h"
#include "TestEnv.h"

namespace vx::twc::test {
namespace {

// Each fixture line holds a word and its expected stem separated by a tab; the parsed fields are
// compared after converting the word to UTF-16, stemming it and converting the stem back to UTF-8.
TEST(Stemmer, MatchesSnowballOutput) {
  for (const char* language : {"english", "french", "german"}) {
    SCOPED_TRACE(language);
    Stemmer stemmer;
    ASSERT_TRUE(stemmer.open(u16(language)));
    const QByteArray data =
        vx::test::readAll(vx::test::fixture(QStringLiteral("snowball/%1.tsv").arg(language)));
    ASSERT_FALSE(data.isEmpty());
    int checked = 0;
    for (const QByteArray& line : data.split('\n')) {
      const QList<QByteArray> f = line.split('\t');
      // Lines that do not split into exactly two fields are skipped rather than failed, for
      // example the empty piece after the file's final newline.
      if (f.size() != 2) continue;
      EXPECT_EQ(u8(stemmer.stem(u16(f[0].toStdString()))), f[1].toStdString());
      ++checked;
    }
    // A file that was read but not split as expected would still pass the isEmpty check, so at
    // least 16 compared rows are required per language.
    EXPECT_GT(checked, 15);
  }
}

// open accepts the language with a capital letter. stem returns the stem in the input's letter
// case, whether all upper, capitalised or lower. The German row expects "HÄUSER" to become "HAUS".
TEST(Stemmer, KeepsTheWordsLetterCase) {
  Stemmer stemmer;
  ASSERT_TRUE(stemmer.open(u"English"));
  EXPECT_EQ(u8(stemmer.stem(u"CONNECTIONS")), "CONNECT");
  EXPECT_EQ(u8(stemmer.stem(u"Connections")), "Connect");
  EXPECT_EQ(u8(stemmer.stem(u"connections")), "connect");
  Stemmer german;
  ASSERT_TRUE(german.open(u"German"));
  EXPECT_EQ(u8(german.stem(u"HÄUSER")), "HAUS");
}

// Former bug: the Porter stemmer strips the "s" of "'s" to nothing, and the
// frequency table showed a row without a word.
TEST(Stemmer, AnEmptyStemKeepsTheWord) {
  // Each row names the language passed to open, the word, and the expected UTF-8 result. The
  // Porter rows for "S" and "s" cover a stem that would be empty, where stem must return the word
  // itself, while "cats" shows that ordinary stripping still happens.
  const struct {
    const char16_t* language;
    const char16_t* word;
    const char* expected;
  } rows[] = {
      {u"English (Porter)", u"S", "S"},
      {u"English (Porter)", u"s", "s"},
      {u"English", u"S", "S"},
      {u"English (Porter)", u"cats", "cat"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(u8(row.language) + " " + u8(row.word));
    Stemmer stemmer;
    ASSERT_TRUE(stemmer.open(row.language));
    EXPECT_EQ(u8(stemmer.stem(row.word)), row.expected);
  }
}

// algorithmFor ignores letter case and a "(snowball)" suffix, maps "(Porter)" to the separate
// porter algorithm, and returns an empty name for unknown languages. A stemmer whose open failed
// hands words back unchanged.
TEST(Stemmer, LanguageNames) {
  EXPECT_EQ(Stemmer::algorithmFor(u"English"), "english");
  EXPECT_EQ(Stemmer::algorithmFor(u"english (snowball)"), "english");
  EXPECT_EQ(Stemmer::algorithmFor(u"English (Porter)"), "porter");
  EXPECT_EQ(Stemmer::algorithmFor(u"FRENCH"), "french");
  EXPECT_EQ(Stemmer::algorithmFor(u"Klingon"), "");
  Stemmer stemmer;
  EXPECT_FALSE(stemmer.open(u"Klingon"));
  EXPECT_EQ(u8(stemmer.stem(u"words")), "words");
}

}  // namespace
}  // namespace vx::twc::test
