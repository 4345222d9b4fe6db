// Rich text: RTF into the editor's document and back. Round trips run over the
// documents LibreOffice wrote (tests/fixtures/rtf) and hand-written RTF; the
// fuzz corpus must read without harm.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <map>

#include "QStringPrinter.h"
#include "TestEnv.h"
#include "platform/RichText.h"
#include "platform/RtfReader.h"

namespace vx {
namespace {

// The formatting runs of a document, one line per block.
QString runs(const QTextDocument& d) {
  QString out;
  for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat bf = b.blockFormat();
    // Each block first lists its alignment, left and right margins, first-line indent, top and
    // bottom margins, line-height type and value and page-break policy; \qc\li720 in RTF, for
    // example, appears as a4 l36.
    out += QStringLiteral("|a%1 l%2 r%3 i%4 t%5 s%6 h%7/%8 p%9:")
               .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
               .arg(bf.leftMargin())
               .arg(bf.rightMargin())
               .arg(bf.textIndent())
               .arg(bf.topMargin())
               .arg(bf.bottomMargin())
               .arg(bf.lineHeightType())
               .arg(bf.lineHeight())
               .arg(int(bf.pageBreakPolicy()));
    // Each fragment adds its bold, italic, underline and strike flags, vertical alignment, point
    // size, first font family and colours, then its text; an unset colour prints empty, so an
    // explicit colour and none differ.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QStringList families = f.fontFamilies().toStringList();
      out += QStringLiteral("[%1%2%3%4%5 %6 %7 %8 %9]")
                 .arg(f.fontWeight() >= QFont::Bold ? "b" : "")
                 .arg(f.fontItalic() ? "i" : "")
                 .arg(f.fontUnderline() ? "u" : "")
                 .arg(f.fontStrikeOut() ? "s" : "")
                 .arg(int(f.verticalAlignment()))
                 .arg(f.fontPointSize())
                 .arg(families.isEmpty() ? QString() : families.first())
                 .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                  : QString())
                 .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name()
                                                                  : QString());
      out += it.fragment().text();
    }
    out += '\n';
  }
  return out;
}

// Each bookmark's range [start, end) in the document; a name that covers two
// separate stretches gets both, so a split bookmark shows.
std::multimap<QString, std::pair<int, int>> bookmarks(const QTextDocument& d) {
  std::multimap<QString, std::pair<int, int>> out;
  std::map<QString, std::pair<int, int>> open;
  // Emits every open bookmark not named on the current fragment; a name that stops and later
  // starts again is emitted twice, so a split bookmark shows as two ranges.
  auto closeAllBut = [&](const QStringList& keep, int at) {
    for (auto it = open.begin(); it != open.end();) {
      if (keep.contains(it->first)) {
        ++it;
        continue;
      }
      out.emplace(it->first, it->second);
      it = open.erase(it);
    }
    (void)at;
  };
  for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // The names of every bookmark covering this fragment, stored as a string-list property on
      // the character format.
      const QStringList names = f.charFormat().property(RichTextBookmarkProperty).toStringList();
      closeAllBut(names, f.position());
      for (const QString& n : names) {
        // A new name starts at this fragment; a name already open only has its end moved to this
        // fragment's end.
        auto [at, fresh] = open.try_emplace(n, f.position(), f.position() + f.length());
        if (!fresh) at->second.second = f.position() + f.length();
      }
    }
    // The block separator belongs to a bookmark that goes on in the next block.
    for (auto& [n, range] : open) range.second += 1;
  }
  // Anything still open at the document's end is emitted.
  closeAllBut({}, 0);
  return out;
}

std::multimap<QString, QString> bookmarkTexts(const QTextDocument& d) {
  std::multimap<QString, QString> out;
  const QString text = d.toPlainText();
  // trimmed removes the block separator that bookmarks counts at a block's end, along with outer
  // spaces.
  for (const auto& [name, range] : bookmarks(d))
    out.emplace(name, text.mid(range.first, range.second - range.first).trimmed());
  return out;
}

QByteArray fixture(const char* name) {
  return test::readAll(test::fixture(QString("rtf/") + name));
}

TEST(RichText, LibreOfficeDocumentsSurviveAWriteAndARead) {
  // Each fixture is read, written and read again.
  for (const char* name : {"bookmarks.rtf", "layout.rtf", "scripts.rtf", "cp1251.rtf"}) {
    SCOPED_TRACE(name);
    const auto first = RtfToTextDocument(fixture(name));
    const QByteArray written = TextDocumentToRtf(*first);
    // Anything outside ASCII must have been written as an escape.
    for (char c : written) ASSERT_TRUE(uchar(c) < 0x80) << "written RTF is ASCII";
    const auto second = RtfToTextDocument(written);
    EXPECT_EQ(second->toPlainText(), first->toPlainText());
    EXPECT_EQ(runs(*second), runs(*first));
    EXPECT_EQ(bookmarks(*second), bookmarks(*first));
    // Our own output is a fixed point.
    EXPECT_EQ(TextDocumentToRtf(*second), written);
  }
}

TEST(RichText, LibreOfficeBookmarksAndFormattingAreRead) {
  const auto doc = RtfToTextDocument(fixture("bookmarks.rtf"));
  const std::multimap<QString, QString> expected = {
      {"Intro", "Interview with the client."},
      {"Anger:1", "really furious about the delay"},
      {"Joy:2", "the parcel came and I was glad"},
      {"Anger:3", "the invoice was wrong and I worried"},
      {"Fear:4", "and I worried about money"},
  };
  EXPECT_EQ(bookmarkTexts(*doc), expected);
}

TEST(RichText, FormattingIsReadAndWritten) {
  const QByteArray rtf =
      R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
      R"(\pard\qc\li720\ri360\fi-360\sb120\sa240\sl360\slmult1\tx1440 )"
      R"(\f0\fs24 plain {\b bold}{\i italic}{\ul under}{\strike struck}{\super up}\par)"
      R"(\pard\qr {\f1\fs32\cf1\highlight2 coloured}\line next\tab tabbed\par)"
      R"(\pard\qj\pagebb after the break})";
  const auto doc = RtfToTextDocument(rtf);
  // Twips become points: \li720 is l36, \fi-360 i-18, \sb120 t6 and \sa240 s12; \sl360\slmult1 is
  // proportional height 150 (360 of 240), \line becomes U+2028 and \pagebb page-break policy 1.
  EXPECT_EQ(runs(*doc),
            "|a4 l36 r18 i-18 t6 s12 h1/150 p0:[0 12 Arial  ]plain [b0 12 Arial  ]bold[i0 12 Arial "
            " ]italic[u0 12 Arial  ]under[s0 12 Arial  ]struck[1 12 Arial  ]up\n"
            "|a2 l0 r0 i0 t0 s0 h0/0 p0:[0 16 Courier New #ff0000 #0000ff]coloured[0 12 Arial  "
            "]\u2028next\ttabbed\n"
            "|a8 l0 r0 i0 t0 s0 h0/0 p1:[0 12 Arial  ]after the break\n");
  // Writing and reading back must keep every run as it was.
  const auto again = RtfToTextDocument(TextDocumentToRtf(*doc));
  EXPECT_EQ(runs(*again), runs(*doc));
}

TEST(RichText, TextOutsideWindows1252GoesAsUnicodeWithAnAnsiStandIn) {
  QTextDocument doc;
  // The Greek, the Japanese and the emoji have no Windows-1252 byte, while é and € have one.
  doc.setPlainText(QString::fromUtf16(u"café € Ωμέγα 日本 \U0001F600 {\\}"));
  const QByteArray rtf = TextDocumentToRtf(doc);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
  EXPECT_TRUE(rtf.contains("caf\\'e9 \\'80 \\u937?"));
  EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?"));  // the surrogate pair, unit by unit
  // Braces and the backslash are escaped.
  EXPECT_TRUE(rtf.contains("\\{\\\\\\}"));
  EXPECT_EQ(RtfToTextDocument(rtf)->toPlainText(), doc.toPlainText());
  // The plain reader decodes the same text.
  EXPECT_EQ(RtfToPlainText(rtf), doc.toPlainText());
}

// Edits move and shrink bookmarks like the text they mark; typing right after
// a bookmark's last character extends it, as the editor carries the format on.
TEST(RichText, EditsMoveAndShrinkBookmarks) {
  // The text is one two three four, with M over positions 4 to 13, two three.
  const QByteArray rtf = R"({\rtf1 one {\*\bkmkstart M}two three{\*\bkmkend M} four})";
  struct Case {
    const char* label;
    int from, to;
    const char* insert;
    const char* expected;  // the bookmark's text afterwards, "" when gone
  } const cases[] = {
      {"typing inside", 5, 5, "X", "tXwo three"},
      {"typing before it moves it", 0, 0, "zero ", "two three"},
      {"typing at its start stays outside", 4, 4, "X", "two three"},
      {"typing at its end extends it", 13, 13, "X", "two threeX"},
      {"deleting across its start shrinks it", 2, 6, "", "o three"},
      {"deleting across its end shrinks it", 10, 16, "", "two th"},
      {"deleting all of it removes it", 3, 14, "", ""},
      {"replacing inside", 4, 7, "2", "2 three"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto doc = RtfToTextDocument(rtf);
    QTextCursor cursor(doc.get());
    cursor.setPosition(c.from);
    cursor.setPosition(c.to, QTextCursor::KeepAnchor);
    // An empty range is a plain insert; a selection is replaced by insertText, or just removed
    // when there is nothing to insert.
    if (c.from == c.to)
      cursor.insertText(QString::fromUtf8(c.insert));
    else if (*c.insert)
      cursor.insertText(QString::fromUtf8(c.insert));
    else
      cursor.removeSelectedText();
    // Checked after a write and a read, so the bookmark must survive in the RTF, not only in the
    // live document.
    const auto back = RtfToTextDocument(TextDocumentToRtf(*doc));
    const auto texts = bookmarkTexts(*back);
    if (!*c.expected) {
      // Deleting 3 to 14 removes all of two three, so M is not written at all.
      EXPECT_EQ(texts.count("M"), 0u);
    } else {
      ASSERT_EQ(texts.count("M"), 1u);
      EXPECT_EQ(texts.find("M")->second, QString::fromUtf8(c.expected));
    }
    // The plain reader finds the bookmark where the editor had it.
    const RtfPlainDocument plain = RtfToPlainDocument(TextDocumentToRtf(*doc));
    // The plain reader's offsets index the same text, so both readers must agree on where M lies.
    if (*c.expected) {
      ASSERT_EQ(plain.bookmarks.size(), 1u);
      EXPECT_EQ(plain.text.mid(plain.bookmarks[0].start, plain.bookmarks[0].length),
                QString::fromUtf8(c.expected));
    }
  }
}

TEST(RichText, ContentTheEditorCannotHoldIsNamed) {
  // An empty list means the editor can hold everything in the document.
  EXPECT_EQ(RtfContentEditorCannotHold(fixture("bookmarks.rtf")), QStringList());
  EXPECT_EQ(RtfContentEditorCannotHold(fixture("layout.rtf")),
            (QStringList{"tables", "headers", "footnotes"}));
  EXPECT_EQ(
      RtfContentEditorCannotHold(
          R"({\rtf1 {\pict\pngblip 89504e47}{\field{\*\fldinst PAGE}{\fldrslt 1}}{\footer f}})"),
      (QStringList{"pictures", "fields", "footers"}));
  // Escaped backslashes make \pict and \field plain text, so nothing is reported.
  EXPECT_EQ(RtfContentEditorCannotHold(R"({\rtf1 a \\pict and \\field are text})"), QStringList());
}

TEST(RichText, FuzzCorpusBuildsDocumentsCleanly) {
  QDirIterator it(test::fixture("rtf/fuzz"), QDir::Files);
  int files = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    SCOPED_TRACE(path.toStdString());
    const QByteArray data = test::readAll(path);
    const auto doc = RtfToTextDocument(data);
    const QByteArray written = TextDocumentToRtf(*doc);
    // For fuzz input only the text must survive the round trip; formatting is not compared.
    EXPECT_EQ(RtfToTextDocument(written)->toPlainText(), doc->toPlainText());
    // Called only to show it does not fail on these bytes; its result is not checked.
    RtfContentEditorCannotHold(data);
    ++files;
  }
  // More than five files are required, so an empty or absent corpus folder fails the test.
  EXPECT_GT(files, 5);
}

}  // namespace
}  // namespace vx
