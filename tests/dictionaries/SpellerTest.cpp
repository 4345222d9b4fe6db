/*
 * Exercises the TTwSpeller word lists: the gzip-compressed, front-coded ".pdct" format as written,
 * as read from files made by other tools and when damaged, plain text lists, case handling and the
 * language taken from a list's file name, wildcard search with and without the fast index,
 * spelling suggestions, and the correction of a word frequency list. The last group runs against
 * fresh proof folders that the SpellerFolders fixture swaps into the global programFolders and
 * restores afterwards, together with the checked dictionary list and the program-wide speller, so
 * that ReadySpeller builds from those folders alone.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/TwSpellcheck.h"
#include "services/Folders.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

QByteArray readAll(const QString& file) {
  QFile f(file);
  // A file that cannot be opened reads as an empty array, which the comparison then reports as a
  // mismatch.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  // ASSERT_TRUE in a void helper returns only from the helper, so a failed open is reported while
  // the calling test carries on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TTwSpeller spellerWith(const QStringList& words) {
  // A default-constructed speller ignores case in look-ups, as the CaseAndLanguage test shows.
  TTwSpeller s;
  s.AddWords(words, true);
  return s;
}

// --- The ".pdct" file -------------------------------------------------------------------

TEST(PdctFile, WritesOneGzipMemberNamedTempPdic) {
  const QString folder = test::freshFolder("pdct-write");
  // Built with true the speller keeps case, so Zebra and zebra are written as two words.
  TTwSpeller s(true);
  s.SetHeader("Test list (UTF-8)");
  s.AddWords({"apple", "applesauce", "apply", "(aside)", "42nd", "Zebra", "zebra"}, true);
  ASSERT_TRUE(s.SaveToFile(folder + "/Test.txt"));  // the extension becomes ".pdct"
  const QByteArray bytes = readAll(folder + "/Test.pdct");
  // The first twenty bytes are the gzip header, compared byte for byte, member name temp.pdic
  // included.
  const QByteArray header("\x1f\x8b\x08\x08\x00\x00\x00\x00\x00\x00temp.pdic\x00", 20);
  EXPECT_EQ(bytes.left(20), header);

  // The content, front-coded: "(aside)" and "42nd" get a count so that they read back.
  const QByteArray content = GunzipDictionaryContent(bytes);
  // Words come out in byte order, punctuation and digits before letters and capitals before small
  // letters; "-sauce" rebuilds applesauce from the five letters it shares with apple, and ",y"
  // rebuilds apply from four letters of applesauce.
  EXPECT_EQ(content,
            QByteArray("Test list (UTF-8)\r(aside)\r(42nd\rapple\r-sauce\r,y\rZebra\rzebra"));

  // The system gzip, when installed, checks the file apart from the program's own reader.
  if (!QStandardPaths::findExecutable("gzip").isEmpty()) {
    EXPECT_EQ(QProcess::execute("gzip", {"-t", folder + "/Test.pdct"}), 0);
  }

  // Read back through a default speller, which ignores case.
  TTwSpeller back;
  back.AddDictionary(folder + "/Test.pdct");
  EXPECT_EQ(back.WordCount(), 6);  // not case-sensitive: Zebra and zebra are one word
  for (const char* w : {"(ASIDE)", "42ND", "APPLE", "APPLESAUCE", "APPLY", "ZEBRA"})
    EXPECT_TRUE(back.WordExists(w)) << w;
  EXPECT_EQ(back.Header(), "Test list (UTF-8)");
}

TEST(PdctFile, ReadsFilesWrittenElsewhere) {
  // python3: gzip.compress(b"My list\rapple\r-sauce\r,y", mtime=0): no member name, OS 3.
  const unsigned char python[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xf3,
                                  0xad, 0x54, 0xc8, 0xc9, 0x2c, 0x2e, 0xe1, 0x4d, 0x2c, 0x28, 0xc8,
                                  0x49, 0xe5, 0xd5, 0x2d, 0x4e, 0x2c, 0x4d, 0x4e, 0xe5, 0xd5, 0xa9,
                                  0x04, 0x00, 0x74, 0x53, 0xf2, 0xf5, 0x17, 0x00, 0x00, 0x00};
  const QString folder = test::freshFolder("pdct-read");
  // The bytes are written as they are, so the reader has to cope with a header that carries no
  // member name.
  writeAll(folder + "/Made.pdct", QByteArray(reinterpret_cast<const char*>(python), sizeof python));
  TTwSpeller s(true);
  s.AddDictionary(folder + "/Made.pdct");
  // Three words come back from one plain and two front-coded lines, and the first line becomes the
  // header.
  EXPECT_EQ(s.WordCount(), 3);
  EXPECT_TRUE(s.WordExists("applesauce"));
  EXPECT_TRUE(s.WordExists("apply"));
  EXPECT_EQ(s.Header(), "My list");

  struct Row {
    const char* name;
    QByteArray content;
    const char* word;
    int codePage;
  };
  // Each row gives a list in one encoding and the code page the reader should report: a UTF-8
  // byte-order mark gives 65001, a header naming Windows-1252 gives 1252, and a plain header gives
  // 65001; "*té" shares "ca" with "café" and "+ine" shares "alp" with "alpha".
  const Row rows[] = {
      {"bom", QByteArray("\xEF\xBB\xBFUTF-8 list\ncaf\xC3\xA9\n*t\xC3\xA9"), "caté", 65001},
      {"ansi", QByteArray("Windows-1252 list\r\ncaf\xE9\r\n*t\xE9"), "caté", 1252},
      {"crlf", QByteArray("plain\r\nalpha\r\n+ine"), "alpine", 65001},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const QString file = folder + "/" + r.name + ".pdct";
    writeAll(file, GzipDictionaryContent(r.content));
    TTwSpeller t(true);
    t.AddDictionary(file);
    EXPECT_TRUE(t.WordExists(QString::fromUtf8(r.word)));
    EXPECT_EQ(t.CodePage(), r.codePage);
    // The byte-order mark is consumed and does not stay at the start of the header.
    EXPECT_FALSE(t.Header().startsWith(QChar(0xFEFF)));
  }
}

TEST(PdctFile, RefusesDamagedFilesWithAMessage) {
  const QByteArray good = GzipDictionaryContent(QByteArray("head\rone\rtwo\rthree"));
  QByteArray badCrc = good;
  // In the gzip format the last eight bytes are the CRC-32 and then the uncompressed length, so
  // this flips bits in the CRC, and the next change raises the length's low byte by one.
  badCrc[badCrc.size() - 8] = char(badCrc[badCrc.size() - 8] ^ 0x55);
  QByteArray badLength = good;
  badLength[badLength.size() - 4] = char(badLength[badLength.size() - 4] + 1);
  struct Row {
    const char* name;
    QByteArray bytes;
    const char* message;
  };
  // Each damage must give its own message naming the file; a header with letters after "Windows-"
  // is refused as a code page.
  const Row rows[] = {
      {"crc", badCrc, "damaged"},
      {"length", badLength, "damaged"},
      {"truncated", good.left(good.size() - 10), "truncated"},
      {"not gzip", QByteArray("plain text, not compressed"), "not a compressed"},
      {"code page", GzipDictionaryContent("Windows-abc\rword"), "code page"},
  };
  const QString folder = test::freshFolder("pdct-bad");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const QString file = folder + "/Bad.pdct";
    writeAll(file, r.bytes);
    TTwSpeller s;
    try {
      s.AddDictionary(file);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(r.message)) << e.what();
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Bad.pdct")) << e.what();
    }
    // A refused file adds no words.
    EXPECT_EQ(s.WordCount(), 0);
  }
  // A member that inflates past the limit is refused before it is all in memory.
  EXPECT_THROW(GunzipDictionaryContent(GzipDictionaryContent(QByteArray(4096, 'a')), 1000),
               std::runtime_error);
}

TEST(PdctFile, PlainListsAndMissingFiles) {
  const QString folder = test::freshFolder("plain-list");
  // The first line is the header, surrounding blanks are trimmed and empty lines skipped, so two
  // words remain.
  writeAll(folder + "/words.txt", "first line is a header\nalpha\n  beta  \n\n");
  TTwSpeller s;
  s.AddDictionary(folder + "/words.txt");
  EXPECT_EQ(s.WordCount(), 2);
  EXPECT_TRUE(s.WordExists("beta"));
  EXPECT_FALSE(s.WordExists("first line is a header"));

  writeAll(folder + "/only.txt", "header only");
  TTwSpeller empty;
  empty.AddDictionary(folder + "/only.txt");
  EXPECT_EQ(empty.WordCount(), 0);
  // With no words there is nothing outside ASCII.
  EXPECT_FALSE(empty.NonAsciiDictionary());

  // A missing file raises nothing, and LoadedFiles still holds a single entry.
  empty.AddDictionary(folder + "/missing.pdct");
  EXPECT_TRUE(empty.LoadedFiles().size() == 1);
}

// --- Look-ups ---------------------------------------------------------------------------

TEST(Speller, CaseAndLanguage) {
  TTwSpeller s = spellerWith({"word"});
  for (const char* w : {"word", "Word", "WORD"}) EXPECT_TRUE(s.WordExists(w)) << w;
  // A speller built with true matches case exactly.
  TTwSpeller exact(true);
  exact.AddWords({"word"}, true);
  EXPECT_FALSE(exact.WordExists("WORD"));

  const QString folder = test::freshFolder("language");
  const struct {
    const char* name;
    int language;
  } rows[] = {{"American", 1}, {"French", 2}, {"Spanish", 3}, {"Italian", 4},
              {"Dutch", 5},    {"German", 0}, {"merican", 0}};
  // The language comes from the list's file name; German and the partial name "merican" both give
  // 0, so only a whole listed name counts.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const QString file = folder + "/" + r.name + ".pdct";
    writeAll(file, GzipDictionaryContent("h\rWORD"));
    TTwSpeller t;
    t.AddDictionary(file);
    EXPECT_EQ(t.Language(), r.language);
  }
}

TEST(Speller, WildcardMatchesAndTheFastIndex) {
  TTwSpeller s = spellerWith({"HOUSE", "HOUSES", "HORSE", "MOUSE", "HO"});
  // "?" stands for one letter and "*" for any run, none included, so HO itself matches; matches
  // come sorted.
  EXPECT_EQ(s.FindMatch("HO*"), (QStringList{"HO", "HORSE", "HOUSE", "HOUSES"}));
  EXPECT_EQ(s.FindMatch("?OUSE"), (QStringList{"HOUSE", "MOUSE"}));
  // FastFindMatch answers the same kind of patterns from an index built on first use, a leading
  // "*" included.
  EXPECT_EQ(s.FastFindMatch("HOU*"), (QStringList{"HOUSE", "HOUSES"}));
  EXPECT_EQ(s.FastFindMatch("*SE"), (QStringList{"HORSE", "HOUSE", "MOUSE"}));

  // Words added while the index lives are found only after it is released.
  s.AddWords({"HOUND"}, true);
  EXPECT_EQ(s.FastFindMatch("HOUN*"), QStringList());
  // An empty pattern returns nothing and releases a built index, so the next call builds it again,
  // now with HOUND.
  EXPECT_TRUE(s.FastFindMatch("").isEmpty());
  EXPECT_FALSE(s.FastIndexBuilt());
  EXPECT_EQ(s.FastFindMatch("HOUN*"), QStringList{"HOUND"});

  TTwSpeller fresh = spellerWith({"A"});
  EXPECT_TRUE(fresh.FastFindMatch("").isEmpty());  // builds the index
  EXPECT_TRUE(fresh.FastIndexBuilt());
  EXPECT_TRUE(fresh.FastFindMatch("").isEmpty());  // releases it
  EXPECT_FALSE(fresh.FastIndexBuilt());
}

TEST(Speller, Suggestions) {
  TTwSpeller s = spellerWith(
      {"HOUSE", "HORSE", "MOUSE", "AAB", "REAL", "REALLY", "PIZZA", "PIZZE", "BOAT", "DOG"});
  EXPECT_TRUE(s.Suggestions("HO").isEmpty());
  // A known word is its own first suggestion, whatever case it is typed in.
  EXPECT_EQ(s.Suggestions("HOUSE").value(0), "HOUSE");
  EXPECT_EQ(s.Suggestions("house").value(0), "HOUSE");
  // For a word in the list the second argument gives the same list at 0.95 as at 0.1.
  EXPECT_EQ(s.Suggestions("HOUSE", 0.95), s.Suggestions("HOUSE", 0.1));
  // Runs of three equal letters are searched as two.
  EXPECT_EQ(s.Suggestions("AAAB"), s.Suggestions("AAB"));
  EXPECT_EQ(s.Suggestions("AAAB").value(0), "AAB");
  // REALLY scores higher, but a word ending in "LL" prefers losing an L.
  EXPECT_EQ(s.Suggestions("REALL").mid(0, 2), (QStringList{"REAL", "REALLY"}));
  // Equal scores and lengths: the "E" ending goes before the "A" ending.
  EXPECT_EQ(s.Suggestions("PIZZ").mid(0, 2), (QStringList{"PIZZE", "PIZZA"}));
  // Two words run together.
  EXPECT_TRUE(s.Suggestions("BOATDOG").contains("BOAT DOG"));
  // Trimmed of characters no dictionary word holds.
  EXPECT_EQ(s.Suggestions("\"HOUSE\"").value(0), "HOUSE");
}

TEST(Speller, PhoneticCandidates) {
  // Two edits away, but the same key (P600).
  TTwSpeller s = spellerWith({"PHARAOH"});
  // With phonetic suggestions off, the default, a word two edits away is not offered.
  EXPECT_TRUE(s.Suggestions("PHARO").isEmpty());
  s.SetPhoneticSuggestions(true);
  EXPECT_TRUE(s.PhoneticSuggestions());
  EXPECT_EQ(s.Suggestions("PHARO"), QStringList{"PHARAOH"});
  s.SetPhoneticSuggestions(false);
  EXPECT_TRUE(s.Suggestions("PHARO").isEmpty());
}

TEST(Speller, AutomaticCorrections) {
  // Fields are joined by character 30, the ASCII record separator: word, correction, then three
  // numbers.
  const QChar rs(30);
  auto line = [&](const char* w, const char* c, int m, int f, int score) {
    return QString::fromLatin1(w) + rs + c + rs + QString::number(m) + rs + QString::number(f) +
           rs + QString::number(score);
  };
  {
    // Known words are never corrected; a misspelling goes to its more frequent neighbour.
    TTwSpeller s = spellerWith({"HOUSE"});
    // HOUSE is a dictionary word, so it is kept; HOUS is one letter short of its five, giving 1 −
    // 1/5 = 0.8 and the score 80.
    s.AddWordFreqList({{"HOUSE", 100}, {"HOUS", 50}, {"CAT", 7}});
    // DL similarity 0.8; the first suggestion is the correction itself.
    EXPECT_EQ(s.AutocorrectWordFreqList({}, -1, false, true),
              QStringList{line("HOUS", "HOUSE", 50, 100, 80)});
    // A finished run leaves the progress at 100.
    EXPECT_EQ(s.Progress(), 100);
  }
  {
    // Never into a less frequent word, never the most frequent word, never twice into a
    // word that was itself corrected.
    TTwSpeller s;
    // ABCDEF and ABCDEG each differ from ABCDEH in one of six letters, so 1 − 1/6 gives the score
    // 83.
    s.AddWordFreqList({{"ABCDEF", 10}, {"ABCDEG", 20}, {"ABCDEH", 30}});
    EXPECT_EQ(
        s.AutocorrectWordFreqList({}, -1, false, true),
        (QStringList{line("ABCDEF", "ABCDEH", 10, 0, 83), line("ABCDEG", "ABCDEH", 20, 0, 83)}));
    // A protected word ranks first and is a target, never corrected itself; without the
    // suggestions' bar it draws even more frequent words.
    EXPECT_EQ(
        s.AutocorrectWordFreqList({"ABCDEG"}, -1, false, false),
        (QStringList{line("ABCDEF", "ABCDEG", 10, 0, 83), line("ABCDEH", "ABCDEG", 30, 0, 83)}));
    // Clearing the frequency list leaves nothing to correct.
    s.ClearWordFreqList();
    EXPECT_TRUE(s.AutocorrectWordFreqList({}, -1, false, true).isEmpty());
  }
  {
    // The search depth reaching past the list's end leaves no frequency bar.
    TTwSpeller s;
    s.AddWordFreqList({{"ABCDEH", 30}, {"ABCDEG", 20}});
    // With only two words and a depth of 5, one correction comes out.
    EXPECT_EQ(s.AutocorrectWordFreqList({}, 5, false, false).size(), 1);
  }
}

// --- The custom dictionary and the program's speller ------------------------------------

class SpellerFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramFolders& f = programFolders();
    // Saves the global folders and checked list for TearDown, then points both proof folders at
    // fresh directories; the trailing slash is kept because file names are appended to the folders
    // directly.
    saved_ = f;
    savedChecked_ = textSettings().DictionaryList;
    f.ProgramProofFolder = test::freshFolder("speller-program-proof") + "/";
    f.SharedProofFolder = test::freshFolder("speller-user-proof") + "/";
  }
  void TearDown() override {
    programFolders() = saved_;
    textSettings().DictionaryList = savedChecked_;
    // Dropping the program speller and marking it for rebuild keeps a speller built from these
    // temporary folders out of later tests.
    spellerState().speller.reset();
    spellerState().needsRebuild = true;
  }
  ProgramFolders saved_;
  QStringList savedChecked_;
};

TEST_F(SpellerFolders, CustomDictionaryKeepsCaseAndEncoding) {
  TTwSpeller s;
  // An empty name selects CUSTOM.DIC in the shared proof folder, and the first addition creates
  // it.
  s.SetCustomDictionaryFile(QString());
  s.AddToCustomDictionary("Verbolex");
  const QString file = programFolders().SharedProofFolder + "CUSTOM.DIC";
  EXPECT_EQ(s.CustomDictionaryFile(), file);
  // A new file is UTF-8 with a byte-order mark and CR LF endings, and the word keeps the case it
  // was typed in.
  EXPECT_EQ(readAll(file), QByteArray("\xEF\xBB\xBFVerbolex\r\n"));
  EXPECT_TRUE(s.WordExists("VERBOLEX"));
  s.AddToCustomDictionary("VERBOLEX");  // already there, whatever the case
  EXPECT_EQ(s.CustomWords(), QStringList{"Verbolex"});

  // An existing file without a byte-order mark is ANSI and stays so.
  const QString ansi = programFolders().SharedProofFolder + "Other.dic";
  writeAll(ansi, "caf\xE9\r\n");
  TTwSpeller t;
  t.SetCustomDictionaryFile(ansi);
  EXPECT_TRUE(t.WordExists(QString::fromUtf8("CAFÉ")));
  t.AddToCustomDictionary(QString::fromUtf8("thé"));
  // The ANSI file gets the new word with one byte per letter, in the same CR LF style.
  EXPECT_EQ(readAll(ansi), QByteArray("caf\xE9\r\nth\xE9\r\n"));
}

TEST_F(SpellerFolders, CreateSpellCheckerLoadsAmericanWhenNothingIsChecked) {
  // The scripted interaction records progress messages instead of showing them.
  test::ScopedInteraction script;
  const ProgramFolders& f = programFolders();
  writeAll(f.ProgramProofFolder + "American.pdct", GzipDictionaryContent("h\rcolor\rhouse"));
  writeAll(f.ProgramProofFolder + "French.pdct", GzipDictionaryContent("h\rmaison"));
  // The user's copy wins over the program's.
  writeAll(f.SharedProofFolder + "French.pdct", GzipDictionaryContent("h\rchat"));
  writeAll(f.SharedProofFolder + "CUSTOM.DIC", "\xEF\xBB\xBFVerbolex\r\n");

  // With no dictionary checked, ReadySpeller falls back to American, and it loads CUSTOM.DIC from
  // the shared folder as well.
  textSettings().DictionaryList.clear();
  spellerState().needsRebuild = true;
  TTwSpeller& s = ReadySpeller();
  EXPECT_TRUE(s.WordExists("color"));
  EXPECT_TRUE(s.WordExists("verbolex"));
  EXPECT_FALSE(spellerState().needsRebuild);
  ASSERT_FALSE(script->progress.empty());
  EXPECT_EQ(script->progress.front().first, "Initializing language dictionary: American");
  // French lies in both folders yet is listed once.
  EXPECT_EQ(ListSpellingDictionaries(), (QStringList{"American", "French"}));

  textSettings().DictionaryList = {"French"};
  spellerState().needsRebuild = true;
  // Checking only French and marking a rebuild gives a speller with the user's French list and
  // neither the program's French nor American.
  TTwSpeller& french = ReadySpeller();
  EXPECT_TRUE(french.WordExists("chat"));
  EXPECT_FALSE(french.WordExists("maison"));
  EXPECT_FALSE(french.WordExists("color"));
  // The language follows the same file-name mapping as in CaseAndLanguage.
  EXPECT_EQ(french.Language(), 2);
}

}  // namespace
}  // namespace vx
