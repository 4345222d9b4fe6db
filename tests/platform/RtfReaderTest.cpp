// RTF reader: decoding, destinations, breaks, bookmarks, malformed input.
// Expected texts come from the documents the fixtures were made from
// (tests/fixtures/rtf/source, converted once by LibreOffice 7.4 with
// "soffice --headless --convert-to rtf") or are worked out by hand.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

#include "QStringPrinter.h"
#include "TestEnv.h"
#include "platform/RtfReader.h"

namespace vx {
namespace {

// Shorthand for the reader's plain-text output, used by runCases.
QString plain(const QByteArray& rtf) { return RtfToPlainText(rtf); }

QString fixtureText(const QString& name) {
  // Names are relative to the rtf fixtures folder.
  return RtfToPlainText(test::readAll(test::fixture("rtf/" + name)));
}

struct Case {
  const char* label;
  QByteArray rtf;
  QString expected;
};

// SCOPED_TRACE adds each case's label to any failure.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(plain(c.rtf), c.expected);
  }
}

TEST(RtfReader, TextBreaksAndSymbols) {
  // In \b  bold the first blank ends the control word and the second is text. In the hidden-text
  // case a is kept, {\v hidden} is dropped, b is kept, \v hides the blank and x, \v0 shows y, \v
  // hides z and \plain ends hiding before w, giving abyw. Raw CR and LF are ignored, while a
  // backslash just before them is a paragraph.
  runCases({
      {"plain", R"({\rtf1 Hello})", "Hello"},
      {"breaks", R"({\rtf1 a\par b\line c\tab d\sect e\page f})", "a\r\nb\r\nc\td\r\ne\r\nf"},
      {"escaped specials", R"({\rtf1 \\ \{\}})", "\\ {}"},
      {"raw line ends are not text", "{\\rtf1 a\r\nb\nc}", "abc"},
      {"backslash before a line end is a paragraph", "{\\rtf1 a\\\r\nb}", "a\r\nb"},
      {"delimiting blank is eaten, a second one is text", R"({\rtf1 \b  bold})", " bold"},
      {"symbols", R"({\rtf1 a\~b\-c\_d\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
       QString::fromUtf16(u"a\u00A0bc-d\u2014\u2013\u2022\u2018\u2019\u201C\u201D")},
      {"hex escape in the default code page", R"({\rtf1 caf\'e9 \'80})",
       QString::fromUtf16(u"café €")},
      {"unknown groups keep their text", R"({\rtf1 {\foo kept} {\b bold}})", "kept bold"},
      {"hidden text is left out", R"({\rtf1 a{\v hidden}b\v  x\v0 y\v z\plain w})", "abyw"},
  });
}

TEST(RtfReader, UnicodeEscapes) {
  runCases({
      {"one fallback byte", R"({\rtf1 caf\u233\'e9!})", QString::fromUtf16(u"café!")},
      {"fallback is a plain character", R"({\rtf1 \u8364 ?x})", QString::fromUtf16(u"€x")},
      {"uc2 skips two", R"({\rtf1\uc2 \u8364 EUx})", QString::fromUtf16(u"€x")},
      {"uc0 skips nothing", R"({\rtf1\uc0 \u8364 x})", QString::fromUtf16(u"€x")},
      {"negative value", R"({\rtf1 \u-3913 ?})", QString(QChar(0xF0B7))},
      {"surrogate pair", R"({\rtf1 \uc0 \u55357\uc1 \u56832\'3f end})",
       QString::fromUtf16(u"\U0001F600 end")},
      {"a control word counts as a fallback character", R"({\rtf1 \u8364\tab x})",
       QString::fromUtf16(u"€x")},
      {"a group end stops skipping", R"({\rtf1\uc3 {\u8364}ab})", QString::fromUtf16(u"€ab")},
      {"uc is scoped to its group", R"({\rtf1 {\uc0 \u65 }\u66 ?})", "AB"},
  });
}

TEST(RtfReader, Destinations) {
  runCases({
      {"tables and style sheet",
       R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}}x})",
       "x"},
      {"info", R"({\rtf1{\info{\title T}{\author A}}x})", "x"},
      {"header and footnote", R"({\rtf1{\header H}a{\footnote F}b{\footerr G}})", "ab"},
      {"picture data", R"({\rtf1 a{\pict\pngblip 89504e47}b})", "ab"},
      {"unknown ignorable destination", R"({\rtf1 a{\*\foo x{y}}b})", "ab"},
      {"field: result only", R"({\rtf1 {\field{\*\fldinst HYPERLINK "u"}{\fldrslt link}}})",
       "link"},
      {"field instruction without star", R"({\rtf1 {\field{\fldinst PAGE}{\fldrslt 3}}})", "3"},
      {"upr keeps the Unicode part", R"({\rtf1 {\upr{ansi}{\*\ud{uni}}}})", "uni"},
      {"object keeps its result", R"({\rtf1 {\object{\*\objdata 0102}{\result shown}}})", "shown"},
      {"ud inside a skipped header stays skipped", R"({\rtf1 {\header {\upr{a}{\*\ud{b}}}}x})",
       "x"},
      {"list numbering text is visible text", R"({\rtf1 {\listtext 1.\tab}item})", "1.\titem"},
  });
}

TEST(RtfReader, Tables) {
  // \cell gives a tab and \row a CRLF, but the \cell right before \row adds no tab: a\cell
  // b\cell\row reads a, tab, b, CRLF, and an empty last cell leaves only the tab of the cell
  // before it. Nested cells follow the same rule.
  runCases({
      {"cells and rows", R"({\rtf1 \trowd a\cell b\cell\row \trowd c\cell\cell\row})",
       "a\tb\r\nc\t\r\n"},
      {"paragraph inside a cell", R"({\rtf1 \trowd a\par b\cell c\cell\row after})",
       "a\r\nb\tc\r\nafter"},
      {"nested table cells", R"({\rtf1 x\nestcell y\nestcell\nestrow})", "x\ty\r\n"},
  });
}

TEST(RtfReader, CodePages) {
  // Charset 204 reads as code page 1251, charset 161 gives Greek, and \cpg wins over \fcharset.
  // Charset 0 means Windows-1252 even under \ansicpg1251, while charset 1 follows \ansicpg, so
  // 0xE9 reads é and then й. The font, and with it the code page, ends with its group, and \plain
  // returns to \deff. A Shift-JIS lead byte without its trail byte gives U+FFFD, and an unknown
  // code page falls back to Windows-1252.
  runCases({
      {"ansicpg1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", QString::fromUtf16(u"При")},
      {"font charset 204", R"({\rtf1{\fonttbl{\f1\fcharset204 X;}}\f1 \'cf})",
       QString::fromUtf16(u"П")},
      {"cpg beats charset", R"({\rtf1{\fonttbl{\f1\fcharset204\cpg1253 X;}}\f1 \'e1})",
       QString::fromUtf16(u"α")},
      {"charset 0 is Windows-1252 whatever ansicpg",
       R"({\rtf1\ansicpg1251{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset1 B;}}\f0\'e9\f1\'e9})",
       QString::fromUtf16(u"éй")},
      {"default font decides before any \\f", R"({\rtf1\deff1{\fonttbl{\f1\fcharset161 G;}}\'e1})",
       QString::fromUtf16(u"α")},
      {"font scoped to group", R"({\rtf1{\fonttbl{\f1\fcharset204 X;}}{\f1\'cf}\'cf})",
       QString::fromUtf16(u"ПÏ")},
      {"plain returns to the default font",
       R"({\rtf1\deff0{\fonttbl{\f0 A;}{\f1\fcharset204 X;}}\f1\'cf\plain\'cf})",
       QString::fromUtf16(u"ПÏ")},
      {"pc", R"({\rtf1\pc \'82})", QString::fromUtf16(u"é")},
      {"mac", R"({\rtf1\mac \'8e})", QString::fromUtf16(u"é")},
      {"Shift-JIS pairs", R"({\rtf1{\fonttbl{\f1\fcharset128 M;}}{\f1 \'93\'fa\'96\'7b}x})",
       QString::fromUtf16(u"日本x")},
      {"cut Shift-JIS pair", R"({\rtf1{\fonttbl{\f1\fcharset128 M;}}{\f1 \'93}x})",
       QString::fromUtf16(u"\uFFFDx")},
      {"unknown code page reads as 1252", R"({\rtf1\ansicpg99999 \'e9})", QString::fromUtf16(u"é")},
  });
}

TEST(RtfReader, MalformedInputGivesReadableText) {
  runCases({
      {"unclosed groups", R"({\rtf1 a{b{c)", "abc"},
      {"text after the document's group", R"({\rtf1 a}b}}})", "a"},
      {"stray close before the text", R"(}}{\rtf1 a})", "a"},
      {"truncated control word", "{\\rtf1 a\\", "a"},
      {"truncated hex", "{\\rtf1 a\\'", "a"},
      {"one hex digit", "{\\rtf1 a\\'4", QString("a") + QChar(4)},
      {"bad hex digits", R"({\rtf1 a\'zzb})", "azzb"},
      {"bin longer than the data", R"({\rtf1 a\bin999999999999 xyz})", "a"},
      {"negative bin", R"({\rtf1 a\bin-5 x})", "ax"},
      {"bin hides braces", R"({\rtf1 a\bin3 {}}b})", "ab"},
      {"huge unicode parameter", R"({\rtf1 \uc0\u99999999999999x})", QString(QChar(0xFFFF)) + "x"},
      {"over-long control word", "{\\rtf1 \\" + QByteArray(5000, 'q') + " x}", "x"},
      {"NUL bytes", QByteArray("{\\rtf1 a\0b}", 11), "ab"},
      {"not RTF at all", "plain words", "plain words"},
      {"empty", "", ""},
  });
}

TEST(RtfReader, DeepNestingDoesNotExhaustMemory) {
  // 200000 nested groups each open and close, and only deep and the x after them remain.
  QByteArray rtf = "{\\rtf1 " + QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + "x}";
  EXPECT_EQ(plain(rtf), "deepx");
  // Unbalanced the other way round.
  EXPECT_EQ(plain("{\\rtf1 " + QByteArray(100000, '{') + "deep"), "deep");
}

TEST(RtfReader, Bookmarks) {
  struct BookmarkCase {
    const char* label;
    QByteArray rtf;
    QString text;
    std::vector<RtfBookmark> bookmarks;
  };
  // Start and length count UTF-16 units of the text, so the emoji's two units place E at 2. A
  // bookmark never closed runs to the end of the text, an end without a start is dropped, and an
  // end closes the latest open bookmark of its name: A opened at 0 and 1 gives A at 1 for 1 and A
  // at 0 for 3. Results are listed by start, and bookmarks inside skipped destinations are
  // dropped.
  const std::vector<BookmarkCase> cases = {
      {"simple", R"({\rtf1 x{\*\bkmkstart A:1}bc{\*\bkmkend A:1}d})", "xbcd", {{"A:1", 1, 2}}},
      {"end without start", R"({\rtf1 x{\*\bkmkend B}y})", "xy", {}},
      {"never closed runs to the end", R"({\rtf1 x{\*\bkmkstart C}yz)", "xyz", {{"C", 1, 2}}},
      {"overlapping",
       R"({\rtf1 {\*\bkmkstart A}a{\*\bkmkstart B}b{\*\bkmkend A}c{\*\bkmkend B}})",
       "abc",
       {{"A", 0, 2}, {"B", 1, 2}}},
      {"same name twice pairs the latest",
       R"({\rtf1 {\*\bkmkstart A}a{\*\bkmkstart A}b{\*\bkmkend A}c{\*\bkmkend A}})",
       "abc",
       {{"A", 0, 3}, {"A", 1, 1}}},
      {"name with escapes",
       R"({\rtf1 {\*\bkmkstart Caf\'e9:2}x{\*\bkmkend Caf\'e9:2}})",
       "x",
       {{QString::fromUtf16(u"Café:2"), 0, 1}}},
      {"starts after the cell separator",
       R"({\rtf1 a\cell {\*\bkmkstart X}b{\*\bkmkend X}\cell\row})",
       "a\tb\r\n",
       {{"X", 2, 1}}},
      {"in a skipped destination",
       R"({\rtf1 {\header {\*\bkmkstart H}h{\*\bkmkend H}}x})",
       "x",
       {}},
      {"unicode text counts in UTF-16 units",
       R"({\rtf1 \uc0\u55357\u56832{\*\bkmkstart E}e{\*\bkmkend E}})",
       QString::fromUtf16(u"\U0001F600e"),
       {{"E", 2, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RtfPlainDocument doc = RtfToPlainDocument(c.rtf);
    EXPECT_EQ(doc.text, c.text);
    ASSERT_EQ(doc.bookmarks.size(), c.bookmarks.size());
    // Bookmarks are compared by index, so the order the reader emits them in is part of what is
    // checked.
    for (std::size_t i = 0; i < c.bookmarks.size(); ++i) {
      EXPECT_EQ(doc.bookmarks[i].name, c.bookmarks[i].name);
      EXPECT_EQ(doc.bookmarks[i].start, c.bookmarks[i].start);
      EXPECT_EQ(doc.bookmarks[i].length, c.bookmarks[i].length);
    }
  }
}

TEST(RtfReader, SinkSeesFontsColoursGroupsAndFormatting) {
  // Records every callback as one line so the whole sequence, groups included, can be compared at
  // once.
  struct Recorder : RtfSink {
    QStringList events;
    void text(QStringView run) override { events << "text:" + run.toString(); }
    void breakMark(RtfBreak kind) override { events << QString("break:%1").arg(int(kind)); }
    void groupStart() override { events << "{"; }
    void groupEnd() override { events << "}"; }
    void controlWord(std::string_view word, bool hasParameter, int parameter) override {
      events << QString("word:%1%2")
                    .arg(QString::fromLatin1(word.data(), word.size()),
                         hasParameter ? QString::number(parameter) : QString());
    }
    void font(const RtfFont& f) override {
      events
          << QString("font:%1:%2:%3:%4").arg(f.number).arg(f.charset).arg(f.codePage).arg(f.name);
    }
    void color(int index, QRgb rgb, bool isAuto) override {
      // Drops the alpha byte and pads the colour to six hex digits.
      events << QString("color:%1:%2:%3")
                    .arg(index)
                    .arg(rgb & 0xFFFFFF, 6, 16, QChar('0'))
                    .arg(int(isAuto));
    }
  } sink;
  // \falt gives an alternative name, which does not become part of the font's name.
  ReadRtf(
      R"({\rtf1{\fonttbl{\f0\fcharset204 Arial Cyr;}{\f1 Times{\*\falt T};}}{\colortbl;\red255\green0\blue16;}a{\b b\b0}\par})",
      sink);
  // Font and colour tables report each entry as a font or color event inside their group, with no
  // control-word events for the tables. A font without \fcharset reports -1 and code page 0, while
  // 204 reports 1251. The empty entry before the first ; is colour 0, flagged automatic, and \par
  // arrives as break 0.
  const QStringList expected = {"{",
                                "word:rtf1",
                                "{",
                                "font:0:204:1251:Arial Cyr",
                                "font:1:-1:0:Times",
                                "}",
                                "{",
                                "color:0:000000:1",
                                "color:1:ff0010:0",
                                "}",
                                "text:a",
                                "{",
                                "word:b",
                                "text:b",
                                "word:b0",
                                "}",
                                "break:0",
                                "}"};
  EXPECT_EQ(sink.events, expected);
}

TEST(RtfReader, IsRtf) {
  EXPECT_TRUE(IsRtf("{\\rtf1 x}"));
  // The check is case-sensitive and the signature must start at the first byte.
  EXPECT_FALSE(IsRtf("{\\RTF1 x}"));
  EXPECT_FALSE(IsRtf(" {\\rtf1"));
  EXPECT_FALSE(IsRtf(""));
}

// Documents written by LibreOffice.
TEST(RtfReaderLibreOffice, BookmarksDocument) {
  const RtfPlainDocument doc =
      RtfToPlainDocument(test::readAll(test::fixture("rtf/bookmarks.rtf")));
  EXPECT_EQ(
      doc.text,
      QString::fromUtf16(u"Interview with the client.\r\n"
                         u"I was really furious about the delay but then the parcel came and I was "
                         u"glad.\r\n"
                         u"Later the invoice was wrong and I worried about money all week.\r\n"
                         u"Café naïve — “quoted” text.\r\n"));
  const std::vector<std::pair<QString, QString>> expected = {
      {"Intro", "Interview with the client."},
      {"Anger:1", "really furious about the delay"},
      {"Joy:2", "the parcel came and I was glad"},
      {"Anger:3", "the invoice was wrong and I worried"},
      {"Fear:4", "and I worried about money"},
  };
  ASSERT_EQ(doc.bookmarks.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(doc.bookmarks[i].name, expected[i].first);
    EXPECT_EQ(doc.text.mid(doc.bookmarks[i].start, doc.bookmarks[i].length), expected[i].second);
  }
}

TEST(RtfReaderLibreOffice, TableListFootnoteAndHeader) {
  // Cells become tabs, so an empty cell leaves two tabs in a row, and each list item starts with
  // its label text and a tab.
  EXPECT_EQ(fixtureText("layout.rtf"), QString::fromUtf16(u"Before the table.\r\n"
                                                          u"a1\tb1\tc1\r\n"
                                                          u"a2\t\tc2\r\n"
                                                          u"Name:\tValue\r\nsecond line\r\n"
                                                          u"A claim stands.\r\n"
                                                          u" \uF095\tfirst item\r\n"
                                                          u" \uF095\tsecond item\r\n"
                                                          u"The end.\r\n"));
}

TEST(RtfReaderLibreOffice, Scripts) {
  EXPECT_EQ(fixtureText("scripts.rtf"), QString::fromUtf16(u"Русский текст\r\n"
                                                           u"Ελληνικά\r\n"
                                                           u"日本語のテキスト\r\n"
                                                           u"Emoji \U0001F600 end\r\n"
                                                           u"Żółć über Straße\r\n"));
}

TEST(RtfReaderHandWritten, CodePageFiles) {
  EXPECT_EQ(fixtureText("cp1251.rtf"), QString::fromUtf16(u"Привет мир\r\n"));
  // Each Shift-JIS byte pair in the file is joined into one character.
  EXPECT_EQ(fixtureText("shiftjis.rtf"), QString::fromUtf16(u"A 日本B\r\n"));
}

// Fuzzing (tests/platform/test_rtf.cmake) found no crash; a sample of its corpus and
// hand-made hostile inputs stay here as regression inputs: each must read cleanly.
TEST(RtfReaderFuzzRegressions, CorpusReadsCleanly) {
  QDirIterator it(test::fixture("rtf/fuzz"), QDir::Files);
  int files = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    SCOPED_TRACE(path.toStdString());
    const RtfPlainDocument doc = RtfToPlainDocument(test::readAll(path));
    // The same bounds RtfFuzz enforces by aborting, checked here as test failures.
    for (const RtfBookmark& b : doc.bookmarks) {
      EXPECT_GE(b.start, 0);
      EXPECT_GE(b.length, 0);
      EXPECT_LE(b.start + b.length, doc.text.size());
    }
    ++files;
  }
  // At least one corpus file must exist, so an absent folder does not pass unnoticed.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace vx
