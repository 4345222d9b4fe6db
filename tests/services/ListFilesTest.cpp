/*
 * Exercises the list-file services: saving string lists as UTF-8 with a byte-order mark and CRLF
 * line ends, loading lists from UTF-8, UTF-16 and Windows-1252 files, scrambling bytes and hex
 * text with a 16-bit key, reading scrambled list files, and writing PNGs with one colour made
 * transparent. Each test writes into its own fresh folder under the test home and builds its input
 * bytes itself. Results are then compared with exact byte or string values.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QStringEncoder>

#include "TestEnv.h"
#include "services/F_StrLst.h"
#include "services/ListFiles.h"
#include "services/PngFile.h"
#include "services/Scrambling.h"
#include "platform/AnsiCodec.h"

using namespace vx;

namespace {

// The list holds accented letters, a euro sign after a space, a plain ASCII word and an empty last
// entry, which checks how line ends at the very end of a file are handled.
const QStringList kWords = {"caf\u00E9", "na\u00EFve \u20AC", "plain", ""};

// Builds a file image from the given BOM bytes, then each line encoded and followed by lineEnd, so
// every line ends with a break, even an empty last one. For example {"a", ""} with Utf8 and "\r\n"
// gives "a\r\n\r\n".
QByteArray withLineEnds(const QByteArray& bom, QStringEncoder::Encoding encoding,
                        const QStringList& lines, const char* lineEnd) {
  QStringEncoder encoder(encoding);
  QByteArray bytes = bom;
  for (const QString& line : lines) bytes += encoder.encode(line + QString::fromLatin1(lineEnd));
  return bytes;
}

}  // namespace

TEST(ListFiles, SaveWritesUtf8WithBomAndCrLf) {
  const QString file = test::freshFolder("lf-save") + "/list.txt";
  FastStringList list;
  list.AddStrings(QStringList{"a\u00E9", "b"});
  // The expected bytes are the three-byte UTF-8 BOM, then é as two UTF-8 bytes, then CRLF after
  // every line including the last.
  SaveFastStringListUTF8(list, file);
  EXPECT_EQ(test::readAll(file), QByteArray("\xEF\xBB\xBF"
                                            "a\xC3\xA9\r\nb\r\n"));

  // An empty list still gets the BOM, so this file holds only those three bytes.
  SaveStringListUTF8(QStringList{}, file);
  EXPECT_EQ(test::readAll(file), QByteArray("\xEF\xBB\xBF"));
  // Writing into a folder that does not exist throws std::runtime_error.
  EXPECT_THROW(SaveStringListUTF8(list, file + ".missing-folder/x/list.txt"), std::runtime_error);
}

// Every encoding a list file may come in reads back to the same lines.
TEST(ListFiles, LoadReadsEveryEncoding) {
  const QString folder = test::freshFolder("lf-load");
  // The accented words in Windows-1252 are not valid UTF-8, so the second read decides.
  const QByteArray ansi = toAnsi(kWords.join("\r\n"));
  struct Row {
    const char* name;
    QByteArray bytes;
  };
  // Each row is one encoding and line-end style, and its name is used both as the file name and as
  // the trace label.
  const Row rows[] = {
      {"utf8 bom crlf", withLineEnds("\xEF\xBB\xBF", QStringEncoder::Utf8, kWords, "\r\n")},
      {"utf8 no bom lf", withLineEnds("", QStringEncoder::Utf8, kWords, "\n")},
      {"utf16le bom", withLineEnds("\xFF\xFE", QStringEncoder::Utf16LE, kWords, "\r\n")},
      {"utf16be bom cr", withLineEnds("\xFE\xFF", QStringEncoder::Utf16BE, kWords, "\r")},
      {"windows-1252", ansi},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString file = folder + "/" + row.name + ".txt";
    test::writeAll(file, row.bytes);
    QStringList plain;
    LoadStringListUTF8(plain, file);
    // A last empty line ended by a line break is a line; one without is not written.
    QStringList expected = kWords;
    // Only the ANSI bytes come from join, which puts no break after the empty last word, so that
    // word is not read back.
    if (row.bytes == ansi) expected.removeLast();
    EXPECT_EQ(plain, expected);

    FastStringList list;
    // A stale entry is added first, so the check shows that loading replaces the old content and
    // that the first loaded item has a null pointer.
    list.AddOccurrence("stale", 1, 1);
    LoadStringListUTF8(list, file);
    EXPECT_EQ(list.ToStringList(), expected);
    EXPECT_EQ(list.Item(0), nullptr);
  }
  QStringList none;
  // A missing file throws std::runtime_error.
  EXPECT_THROW(LoadStringListUTF8(none, folder + "/missing.txt"), std::runtime_error);
}

TEST(ListFiles, SaveThenLoadRoundTrips) {
  const QString file = test::freshFolder("lf-round") + "/list.txt";
  FastStringList list;
  // The lines mix a two-byte accent, a four-byte emoji held as a surrogate pair, a tab and CJK
  // characters, so any loss between UTF-8 and QString would show.
  list.AddStrings(QStringList{"\u00E9t\u00E9", "\U0001F600 emoji", "tab\there", "\u4E2D\u6587"});
  // A third argument is passed, but the round trip shows that it does not change what is read
  // back.
  SaveStringListUTF8(list, file, "ignored");
  FastStringList back;
  LoadStringListUTF8(back, file);
  EXPECT_EQ(back.ToStringList(), list.ToStringList());

  // The ANSI reader of FastStringList honours the byte-order mark it finds.
  FastStringList ansiReader;
  LoadFastStringList(ansiReader, file);
  EXPECT_EQ(ansiReader.ToStringList(), list.ToStringList());
}

TEST(Scrambling, RoundTripsAndKeepsLinesClean) {
  QByteArray ordinary;
  // The input holds every printable ASCII byte, TAB and every byte from 128 to 255. Other control
  // bytes are left out because they pass through unchanged, as checked below.
  for (int c = 32; c < 127; ++c) ordinary.append(char(c));
  ordinary.append('\t');
  for (int c = 128; c < 256; ++c) ordinary.append(char(c));
  // The keys include 0 and 0xFFFF, the ends of the 16-bit range; even key 0 must change the text.
  for (quint16 key : {quint16(0), quint16(1), quint16(0x4142), quint16(0xFFFF)}) {
    SCOPED_TRACE(key);
    const QByteArray scrambled = ScrambleString(ordinary, key);
    EXPECT_EQ(scrambled.size(), ordinary.size());
    EXPECT_NE(scrambled, ordinary);
    // Scrambled output holds no TAB, CR or LF, so each scrambled line stays one line when it is
    // written with CRLF breaks.
    EXPECT_FALSE(scrambled.contains('\t') || scrambled.contains('\r') || scrambled.contains('\n'));
    EXPECT_EQ(UnscrambleString(scrambled, key), ordinary);
  }
  // Control characters other than TAB stay as they are.
  EXPECT_EQ(ScrambleString(QByteArray("\x01\r\n", 3), 77), QByteArray("\x01\r\n", 3));

  const QString text = QString::fromUtf8("Pass w\u00F6rd \U0001F600\t!");
  for (int key : {0, 12345, 65535}) {
    const QString hex = ScrambleStringHex(text, key);
    // The hex form works on the UTF-8 bytes with two upper-case digits per byte, so ö adds 4
    // digits and the emoji adds 8.
    EXPECT_EQ(hex.size(), text.toUtf8().size() * 2);
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_EQ(UnscrambleStringHex(hex, key), text);
    EXPECT_EQ(UnscrambleStringHex(hex.toLower() + "F", key), text);  // odd last digit ignored
  }
  // A non-hex digit makes UnscrambleStringHex throw std::runtime_error.
  EXPECT_THROW(UnscrambleStringHex("0G", 1), std::runtime_error);
}

TEST(Scrambling, LoadScrambledStringList) {
  const QString folder = test::freshFolder("lf-scrambled");
  const QStringList lines = {"user one\tsecret", "caf\u00E9", "x"};
  const QString scrambledFile = folder + "/codebook.qcb";
  // The first line "1" is not part of the result. Each later line is converted to ANSI and
  // scrambled with the key that ScrambledLineKey derives from the file path and the zero-based
  // line index.
  QByteArray bytes = "1\r\n";
  for (int i = 0; i < lines.size(); ++i)
    bytes += ScrambleString(toAnsi(lines[i]), ScrambledLineKey(scrambledFile, i)) + "\r\n";
  test::writeAll(scrambledFile, bytes);

  TStringList list;
  LoadScrambledStringList(list, scrambledFile);
  EXPECT_EQ(list.ToStringList(), lines);

  FastStringList sorted;
  // A sorted FastStringList ends up with the unscrambled lines in sorted order.
  sorted.SetSorted(true);
  LoadScrambledStringList(sorted, scrambledFile);
  EXPECT_EQ(sorted.ToStringList(), QStringList({"caf\u00E9", "user one\tsecret", "x"}));

  const QString plainFile = folder + "/plain.txt";
  test::writeAll(plainFile, "2\r\nkeep\r\n");
  // With "2" as the first line, the file is read as plain text, that line included, and the
  // TStringList's earlier content is replaced.
  LoadScrambledStringList(list, plainFile);
  EXPECT_EQ(list.ToStringList(), QStringList({"2", "keep"}));
}

TEST(PngFile, WritesTransparentColourAndReportsFailure) {
  // Three pixels, red, blue, red: both ends should become transparent and the middle should stay
  // opaque.
  QImage image(3, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(1, 0, qRgb(0, 0, 255));
  image.setPixel(2, 0, qRgb(255, 0, 0));
  const QString file = test::freshFolder("png") + "/out.png";
  // Red is the transparent colour, so pixels of exactly that colour are read back with alpha 0.
  ASSERT_TRUE(SaveBitmapAsPng(file, image, QColor(255, 0, 0)));
  EXPECT_TRUE(test::readAll(file).startsWith("\x89PNG"));
  QImage back(file);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(back.pixel(1, 0)), 255);
  // RGB_MASK drops alpha, so only the colour channels are compared.
  EXPECT_EQ(back.pixel(1, 0) & RGB_MASK, qRgb(0, 0, 255) & RGB_MASK);
  EXPECT_EQ(qAlpha(back.pixel(2, 0)), 0);

  // Failure is reported by returning false, both for a path inside a missing folder and for a null
  // image.
  EXPECT_FALSE(SaveBitmapAsPng(file + "/no/such/folder.png", image, QColor()));
  EXPECT_FALSE(SaveBitmapAsPng(file, QImage(), QColor()));
}
