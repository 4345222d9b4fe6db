// Text and file utilities. Expected values worked out by hand.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>

#include "QStringPrinter.h"
#include "TestEnv.h"
#include "data/Variables.h"
#include "services/StringList.h"
#include "services/Folders.h"
#include "services/Settings.h"
#include "services/StringRoutines.h"
#include "services/TextUtilities.h"

namespace vx {
namespace {

using test::readAll;
using test::writeAll;

// Turns a UTF-16 literal into a QString for the expected values.
QString textUtilitiesU(const char16_t* s) { return QString::fromUtf16(s); }

// Each row writes its bytes to the same file, sets the shared AnsiDataFile switch and loads into a
// list holding old, so each expectation also shows the old contents are replaced. A BOM decides
// the encoding; without one, valid UTF-8 is read as UTF-8 unless ANSI data is set, and invalid
// UTF-8 falls back to ANSI.
TEST(TextFiles, LoadListFromFileByEncoding) {
  const QString dir = test::freshFolder("load-list");
  struct Row {
    const char* label;
    QByteArray bytes;
    bool ansiData;
    QStringList expected;
  };
  const std::vector<Row> rows = {
      {"UTF-8 with BOM",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\r\nx",
       false,
       {textUtilitiesU(u"café"), "x"}},
      {"UTF-8 without BOM", "caf\xC3\xA9\nx\n", false, {textUtilitiesU(u"café"), "x"}},
      {"invalid UTF-8 falls back to ANSI", "caf\xE9\r\n", false, {textUtilitiesU(u"café")}},
      {"ANSI data file reads ANSI", "caf\xC3\xA9", true, {textUtilitiesU(u"cafÃ©")}},
      {"a BOM decides even for ANSI data",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9",
       true,
       {textUtilitiesU(u"café")}},
      {"UTF-16 LE",
       QByteArray("\xFF\xFE"
                  "a\0\xE9\0\r\0\n\0b\0",
                  12),
       false,
       {textUtilitiesU(u"aé"), "b"}},
      {"lone CR ends a line", "a\rb", false, {"a", "b"}},
      {"empty", "", false, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    writeAll(dir + "/f.txt", r.bytes);
    AnsiDataFile() = r.ansiData;
    QStringList list{"old"};
    LoadListFromFile(list, dir + "/f.txt");
    EXPECT_EQ(list, r.expected);
  }
  // The switch is reset before the remaining checks. A missing file throws, and a TStringList
  // loads like a QStringList and saves with a BOM and CR LF after each line.
  AnsiDataFile() = false;
  QStringList list;
  EXPECT_THROW(LoadListFromFile(list, dir + "/missing.txt"), std::runtime_error);
  TStringList programList;
  programList.Add("old");
  writeAll(dir + "/f.txt", "x\r\ny");
  LoadListFromFile(programList, dir + "/f.txt");
  EXPECT_EQ(programList.ToStringList(), (QStringList{"x", "y"}));
  SaveListToFile(programList, dir + "/g.txt");
  EXPECT_EQ(readAll(dir + "/g.txt"), QByteArray("\xEF\xBB\xBFx\r\ny\r\n"));
}

TEST(TextFiles, SaveListToFileWritesBomAndCrLfOrAnsi) {
  // Unless ANSI data is set, saving writes a UTF-8 BOM and ends every line, the last one too, with
  // CR LF; under ANSI, é becomes a single byte.
  const QString file = test::freshFolder("save-list") + "/out.txt";
  AnsiDataFile() = false;
  SaveListToFile({textUtilitiesU(u"café"), "b"}, file);
  EXPECT_EQ(readAll(file), QByteArray("\xEF\xBB\xBF"
                                      "caf\xC3\xA9\r\nb\r\n"));
  AnsiDataFile() = true;
  SaveListToFile({textUtilitiesU(u"café")}, file);
  EXPECT_EQ(readAll(file), QByteArray("caf\xE9\r\n"));
  AnsiDataFile() = false;
  // A folder that does not exist makes saving throw.
  EXPECT_THROW(SaveListToFile({"x"}, test::testHome() + "/no/such/folder/x.txt"),
               std::runtime_error);
}

TEST(TextFiles, LoadTextFileAutoUtf8) {
  const QString file = test::freshFolder("auto-utf8") + "/f.txt";
  QStringList list;
  writeAll(file, "caf\xE9");  // ANSI é stays ANSI
  // Unlike LoadListFromFile, the bytes alone choose the decoding here, whether or not AnsiDataFile
  // is set.
  LoadTextFileAutoUtf8(file, list);
  EXPECT_EQ(list, QStringList{textUtilitiesU(u"café")});
  writeAll(file, "caf\xC3\xA9");  // UTF-8 without BOM is reloaded as UTF-8
  LoadTextFileAutoUtf8(file, list);
  EXPECT_EQ(list, QStringList{textUtilitiesU(u"café")});
  writeAll(file, "plain\r\nascii");
  LoadTextFileAutoUtf8(file, list);
  EXPECT_EQ(list, (QStringList{"plain", "ascii"}));
  // Under ANSI data the rule is the same: the bytes decide.
  AnsiDataFile() = true;
  writeAll(file, "caf\xC3\xA9");
  LoadTextFileAutoUtf8(file, list);
  EXPECT_EQ(list, QStringList{textUtilitiesU(u"café")});
  AnsiDataFile() = false;
}

TEST(TextFiles, DecodeUtf8Fallback) {
  // Ã© are the two UTF-8 bytes of é read as single characters, so they decode to é; a lone é is
  // not valid UTF-8 and the text comes back unchanged.
  EXPECT_EQ(DecodeUtf8Fallback(textUtilitiesU(u"cafÃ©")), textUtilitiesU(u"café"));
  EXPECT_EQ(DecodeUtf8Fallback(textUtilitiesU(u"café")),
            textUtilitiesU(u"café"));  // not UTF-8: unchanged
  EXPECT_EQ(DecodeUtf8Fallback(""), "");
}

TEST(TextCleaning, RemoveUrls) {
  struct Row {
    QString text, expected;
  };
  const QString _ = " ";
  const Row rows[] = {
      {"See HTTP://host/a?b=1;c and more", "See " + _.repeated(17) + ";c and more"},
      {"a https://x.org/p(1) b ftp://f.net/z c",
       "a " + _.repeated(18) + " b " + _.repeated(13) + " c"},
      {"two http://a http://b end", "two " + _.repeated(8) + " " + _.repeated(8) + " end"},
      {textUtilitiesU(u"http://é"), _.repeated(7) + textUtilitiesU(u"é")},
      {"no url here", "no url here"},
  };
  for (const Row& r : rows) {
    QString text = r.text;
    RemoveUrls(text);
    EXPECT_EQ(text, r.expected) << r.text.toStdString();
    EXPECT_EQ(text.size(), r.text.size());
  }
}

TEST(TextCleaning, RemoveSpeakerTags) {
  struct Row {
    QString text, expected;
  };
  // A tag ends in a colon at the start of a line, whether after CR LF or LF, and it is blanked
  // including the colon. 49 letters before the colon are blanked but 50 are not, the dot and space
  // in Dr. Smith leave it alone, 10: counts, and two tags in a row are both removed (JOHN: SAID:
  // leaves 12 blanks).
  const QString tag51 = QString(50, 'A') + ":";
  const Row rows[] = {
      {"MODERATOR: Hello\r\nJOHN: Hi", "           Hello\r\n      Hi"},
      {"Dr. Smith: yes", "Dr. Smith: yes"},
      {tag51 + " x", tag51 + " x"},
      {QString(49, 'A') + ": x", QString(50, ' ') + " x"},
      {"10:30 start", "   30 start"},
      {"JOHN: SAID: no", QString(12, ' ') + "no"},
      {"a\nB: x", "a\n   x"},
      {"", ""},
  };
  for (const Row& r : rows) {
    QString text = r.text;
    RemoveSpeakerTags(text);
    EXPECT_EQ(text, r.expected) << r.text.toStdString();
  }
}

TEST(TextCleaning, TextToHtml) {
  // Former bug: CR LF came out as the text "&lt;br/&gt;"; it now stays a line break.
  EXPECT_EQ(TextToHtml(textUtilitiesU(u"a<b\r\né")), "a&lt;b&#13;&#10;&#233;");
  // The no-break space before y comes out as a plain space, and both kinds of quote get named
  // references.
  EXPECT_EQ(TextToHtml(textUtilitiesU(u"\"R&D\" 'x' >\u00A0y")),
            "&quot;R&amp;D&quot; &apos;x&apos; &gt; y");
  // Former bug: a surrogate pair became two references to surrogates.
  EXPECT_EQ(TextToHtml(textUtilitiesU(u"\U0001F600")), "&#128512;");
  // Character 128 passes unescaped, unlike é, which became &#233;.
  EXPECT_EQ(TextToHtml(QString(QChar(128))), QString(QChar(128)));
}

TEST(TextCleaning, ControlCharsAndSeparators) {
  // BlankControlChars trims the ends and turns other control characters into spaces but keeps CR
  // LF, so \x01 between a and b becomes one space. BlankAllControlChars blanks CR, LF and tab as
  // well.
  EXPECT_EQ(BlankControlChars(QString("\t a\x01"
                                      "b\r\nc\x1f ")),
            "a b\r\nc");
  EXPECT_EQ(BlankAllControlChars(QString("a\r\nb\tc")), "a  b c");
  // Separators are the tab plus every code from 32 to 127 that is not a letter, a digit or one of
  // the accepted characters passed in.
  const QString seps = BuildSeparatorChars("-'");
  EXPECT_TRUE(seps.startsWith('\t'));
  EXPECT_TRUE(seps.contains(' '));
  EXPECT_TRUE(seps.contains(','));
  EXPECT_TRUE(seps.contains(QChar(127)));
  EXPECT_FALSE(seps.contains('-'));
  EXPECT_FALSE(seps.contains('\''));
  EXPECT_FALSE(seps.contains('a'));
  EXPECT_FALSE(seps.contains('5'));
  // 96 codes from 32 to 127, minus 62 letters and digits, minus the two accepted, plus TAB.
  EXPECT_EQ(seps.size(), 96 - 62 - 2 + 1);
}

TEST(TextCleaning, StrToFloatAnySep) {
  struct Row {
    QString text, decimal;
    double expected;
  };
  // One comma or dot is read as the decimal mark whichever mark is passed. With "." as the mark,
  // 1,234.5 fails, but with "," it reads as 1234.5; blanks around the number and an exponent are
  // accepted, and every failure gives SystemMissingValue.
  const Row rows[] = {
      {"3,5", ".", 3.5},
      {"3,5", ",", 3.5},
      {"3.5", ",", 3.5},
      {"1,234.5", ".", SystemMissingValue},
      {"1,234.5", ",", 1234.5},
      {"abc", ".", SystemMissingValue},
      {"abc", ",", SystemMissingValue},
      {" -2.25 ", ".", -2.25},
      {"1e3", ".", 1000},
      {"", ".", SystemMissingValue},
      {"1.2.3", ",", SystemMissingValue},
  };
  for (const Row& r : rows)
    EXPECT_EQ(StrToFloatAnySep(r.text, r.decimal), r.expected)
        << r.text.toStdString() << " with " << r.decimal.toStdString();
}

TEST(ListsAndNames, SplitAndDelimited) {
  QStringList list{"old"};
  // SplitUnique replaces the list, drops empty fields and repeats, and compares with case and
  // blanks, so " a", "a " and "A" all stay. SetListFromDelimited keeps the empty field.
  SplitUnique("a;b;;a;b", list, ';');
  EXPECT_EQ(list, (QStringList{"a", "b"}));
  SplitUnique(" a;a ;A", list, ';');
  EXPECT_EQ(list, (QStringList{" a", "a ", "A"}));
  SetListFromDelimited(list, "x|y||z", '|');
  EXPECT_EQ(list, (QStringList{"x", "y", "", "z"}));
}

TEST(ListsAndNames, MakeVariableName) {
  CaseInsensitiveMode() = true;
  // Blanks at the ends go, dots drop out and inner blanks become underscores, one per run. ÿ
  // becomes an underscore too, and the result is upper-cased only under case-insensitive mode.
  EXPECT_EQ(MakeVariableName(" Fear. and  Anxiety "), "FEAR_AND_ANXIETY");
  EXPECT_EQ(MakeVariableName("a____b"), "A__B");  // one pass: four become two
  EXPECT_EQ(MakeVariableName(textUtilitiesU(u"xÿy z.")), "X_Y_Z");
  CaseInsensitiveMode() = false;
  EXPECT_EQ(MakeVariableName("Mixed case"), "Mixed_case");
  CaseInsensitiveMode() = true;
}

TEST(ListsAndNames, LeadingWords) {
  // Words come out last first, each after a space, and at most 16 are kept: of the twenty words wa
  // to wt, the result starts " wt ws" and holds 16 spaces. Without the apostrophe in
  // AcceptedChars, it's splits into it and s.
  EXPECT_EQ(LeadingWords("one, two three!"), " three two one");
  EXPECT_EQ(LeadingWords(""), "");
  QStringList words;
  for (int i = 0; i < 20; ++i) words << QString("w%1").arg(QChar('a' + i));
  const QString keys = LeadingWords(words.join(' '));
  EXPECT_EQ(keys.count(' '), 16);
  EXPECT_TRUE(keys.startsWith(" wt ws"));
  wordCharacterSets().AcceptedChars.set('\'');
  EXPECT_EQ(LeadingWords("it's over"), " over it's");
  wordCharacterSets().AcceptedChars.reset();
  EXPECT_EQ(LeadingWords("it's over"), " over s it");
}

TEST(ListsAndNames, SmallTests) {
  // Positions count from 1 and the search starts at the given position: from 1 the second ; is at
  // 4, and from 3 it is at 6. 0 means not found, including for a start past the end.
  EXPECT_EQ(PosOfNthChar(';', "a;b;c;d", 2, 1), 4);
  EXPECT_EQ(PosOfNthChar(';', "a;b;c;d", 2, 3), 6);
  EXPECT_EQ(PosOfNthChar(';', "a;b", 2, 1), 0);
  EXPECT_EQ(PosOfNthChar(';', "a;b", 1, 9), 0);
  // An @ followed by a bracket of either kind is enough, and the empty text gives false.
  EXPECT_FALSE(IsAtBracketItem("@X]"));
  EXPECT_TRUE(IsAtBracketItem("@[X]"));
  EXPECT_TRUE(IsAtBracketItem("@]x["));
  EXPECT_FALSE(IsAtBracketItem(""));
  EXPECT_EQ(TextOrNone(""), "<NONE>");
  EXPECT_EQ(TextOrNone("x"), "x");
  EXPECT_EQ(IfThenText(true, "a", "b"), "a");

  const QString dir = test::freshFolder("foxpro");
  // The two files differ only in their first byte, which decides the answer; a missing file
  // throws.
  writeAll(dir + "/t.dbf", QByteArray("0\x01\x02"));
  writeAll(dir + "/o.dbf", QByteArray("\x03\x01\x02"));
  EXPECT_TRUE(IsFoxProTable(dir + "/t.dbf"));
  EXPECT_FALSE(IsFoxProTable(dir + "/o.dbf"));
  EXPECT_THROW(IsFoxProTable(dir + "/none.dbf"), std::runtime_error);
}

TEST(ListsAndNames, NumericComparers) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Under German settings "2,5" reads as 2.5; a text that is no number sorts after 99999 and two
  // such texts tie. CompareAsInteger throws NotAnIntegerError instead.
  EXPECT_EQ(CompareAsFloat("2,5", "10"), -1);
  EXPECT_EQ(CompareAsFloat("x", "99999"), 1);  // not a number: 2147483647
  EXPECT_EQ(CompareAsFloat("x", "y"), 0);
  QLocale::setDefault(saved);
  EXPECT_EQ(CompareAsInteger("9", "10"), -1);
  EXPECT_EQ(CompareAsInteger("10", "10"), 0);
  EXPECT_THROW(CompareAsInteger("x", "1"), NotAnIntegerError);
}

TEST(PatternOrder, SortWordListByInitialBuildsTheInitialIndex) {
  PatternLookupLists& active = activeLookupLists();
  active.Clear();
  // Patterns are grouped by initial, A to Z and then initials above Z, with wildcard-initial
  // patterns last. InitialIndex gives each slot its first index to try: slot 1 is A, slot 27 is
  // above Z, and a letter with no pattern points at the first wildcard-initial one, 5 here.
  active.Patterns = {"B*", "*ING", "ABC", "A?C", "A*", "#1", "zed"};
  SortWordListByInitial(active.Patterns);
  EXPECT_EQ(active.Patterns, (QStringList{"ABC", "A?C", "A*", "B*", "zed", "*ING", "#1"}));
  std::array<int, 28> expected;
  expected.fill(5);
  expected[1] = 0;   // A
  expected[2] = 3;   // B
  expected[27] = 4;  // above Z
  EXPECT_EQ(active.InitialIndex, expected);

  active.Patterns = {"#9", "#12", "#1?"};
  // With only wildcard-initial patterns every slot is 0; with none of them, a missing letter gets
  // -1.
  SortWordListByInitial(active.Patterns);
  EXPECT_EQ(active.Patterns, (QStringList{"#12", "#1?", "#9"}));  // 23, 14, 13
  std::array<int, 28> allZero;
  allZero.fill(0);
  EXPECT_EQ(active.InitialIndex, allZero);

  active.Patterns = {"ABC"};
  SortWordListByInitial(active.Patterns);
  EXPECT_EQ(active.InitialIndex[1], 0);
  EXPECT_EQ(active.InitialIndex[2], -1);  // no B pattern and no wildcard-initial one
  active.Clear();

  QStringList other{"b", "a"};
  SortWordListByInitial(other);  // not the model's list: sorted only
  EXPECT_EQ(other, (QStringList{"a", "b"}));

  // A TStringList is reordered in place with the same grouping, bcd before b? just as ABC came
  // before A?C, and loses its sorted flag.
  TStringList programList;
  programList.SetSorted(true);
  programList.AddStrings(QStringList{"*X", "b?", "bcd"});
  SortWordListByInitial(programList);
  EXPECT_FALSE(programList.Sorted());
  EXPECT_EQ(programList.ToStringList(), (QStringList{"bcd", "b?", "*X"}));
  EXPECT_EQ(IndexOfExact(programList, "b?"), 1);
}

class ProofFolders : public ::testing::Test {
 protected:
  // Each test points the three proof folders at fresh folders and restores the shared folder
  // settings afterwards.
  void SetUp() override {
    ProgramFolders& f = programFolders();
    saved_ = f;
    f.ProgramProofFolder = test::freshFolder("program-proof") + "/";
    f.SharedProofFolder = test::freshFolder("shared-proof") + "/";
    f.DictionariesFolder = test::freshFolder("dictionaries") + "/";
  }
  void TearDown() override { programFolders() = saved_; }
  ProgramFolders saved_;
};

TEST_F(ProofFolders, LocateAndList) {
  const ProgramFolders& f = programFolders();
  writeAll(f.ProgramProofFolder + "English.lex", "p");
  writeAll(f.ProgramProofFolder + "Both.txt", "p");
  writeAll(f.SharedProofFolder + "both.txt", "s");
  // Names match ignoring case, the second argument lets English.txt resolve to English.lex, and a
  // file in both folders resolves to the shared one.
  EXPECT_EQ(LocateProofFile("English.lex"), f.ProgramProofFolder + "English.lex");
  EXPECT_EQ(LocateProofFile("english.LEX"), f.ProgramProofFolder + "English.lex");
  EXPECT_EQ(LocateProofFile("English.txt", ".lex"), f.ProgramProofFolder + "English.lex");
  EXPECT_EQ(LocateProofFile("BOTH.txt"), f.SharedProofFolder + "both.txt");  // shared wins
  EXPECT_EQ(LocateProofFile("none.txt"), "");

  // Names are joined with CR LF. With true the extension is dropped and both case variants from
  // the two folders are listed; with false the extension stays.
  QStringList listed = ListProofFiles("*.txt", true).split("\r\n");
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"Both", "both"}));
  EXPECT_EQ(ListProofFiles("*.lex", false), "English.lex");  // no stray line break
  EXPECT_EQ(ListProofFiles("*.none", false), "");
}

TEST_F(ProofFolders, CopyMissingStopLists) {
  const ProgramFolders& f = programFolders();
  // Only stop lists missing from the dictionaries folder are copied, with names compared ignoring
  // case, so English.stop is kept and gets no english.stop beside it.
  writeAll(f.ProgramProofFolder + "english.stop", "new");
  writeAll(f.ProgramProofFolder + "french.stop", "new");
  writeAll(f.DictionariesFolder + "English.stop", "mine");
  CopyMissingStopLists();
  EXPECT_EQ(readAll(f.DictionariesFolder + "English.stop"), "mine");
  EXPECT_FALSE(QFile::exists(f.DictionariesFolder + "english.stop"));
  EXPECT_EQ(readAll(f.DictionariesFolder + "french.stop"), "new");
}

TEST_F(ProofFolders, PreprocessingRoutinesAndHints) {
  const ProgramFolders& f = programFolders();
  writeAll(f.ProgramProofFolder + "clean.exp", "[PYTHON]\r\n#DESC Cleans\r\n#DESC  texts\r\n");
  writeAll(f.ProgramProofFolder + "stats.exp", "[R]\r\nx");
  writeAll(f.ProgramProofFolder + "Lib.exp", "tool.dll");
  writeAll(f.SharedProofFolder + "stats.exp", "run.exe");
  writeAll(f.SharedProofFolder + "Added.exp", "#DESC");
  // Both folders merge into one list ordered by name ignoring case, one entry per name, and a name
  // found in both takes the shared copy, which shows in its image value.
  const std::vector<PreprocessingRoutineEntry> entries = ListPreprocessingRoutines();
  // One alphabetical list of both folders (a routine only in the shared folder is not put
  // last).
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].fileName, "Added.exp");
  EXPECT_EQ(entries[1].fileName, "clean.exp");
  EXPECT_EQ(entries[1].image, 103);
  EXPECT_EQ(entries[2].fileName, "Lib.exp");
  EXPECT_EQ(entries[2].image, 30);
  EXPECT_EQ(entries[3].fileName, "stats.exp");
  EXPECT_EQ(entries[3].image, 184);  // the shared copy wins

  // The hint joins the text after each #DESC with CR LF and keeps its leading blanks; a file
  // without #DESC gives an empty text, and a missing routine throws.
  EXPECT_EQ(PreprocessingHint("clean"), " Cleans\r\n  texts");
  EXPECT_EQ(PreprocessingHint("stats"), "");
  EXPECT_EQ(PreprocessingHint("Added"), "\r\n");  // two characters are kept as they are
  EXPECT_THROW(PreprocessingHint("missing"), std::runtime_error);
}

}  // namespace
}  // namespace vx
