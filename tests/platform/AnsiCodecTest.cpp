/*
 * Checks the ANSI codec in both directions: each byte from 1 to 255 survives fromAnsi and then
 * toAnsi, Windows-1252 specials map both ways, and each character with no byte becomes one
 * question mark, including a character outside the basic plane.
 */
#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(AnsiCodec, RoundTripsEveryDefinedByte) {
  QByteArray all;
  for (int b = 1; b < 256; ++b) all.append(static_cast<char>(b));
  EXPECT_EQ(toAnsi(fromAnsi(all)), all);
}

TEST(AnsiCodec, MapsWindows1252Specials) {
  // Python: bytes([0x80, 0x93, 0x94, 0xE9]).decode("cp1252") == "€“”é"
  EXPECT_EQ(fromAnsi(QByteArray("\x80\x93\x94\xE9")), QString::fromUtf8("€“”é"));
  EXPECT_EQ(toAnsi(QString::fromUtf8("€“”é")), QByteArray("\x80\x93\x94\xE9"));
}

TEST(AnsiCodec, UnmappableBecomesOneQuestionMark) {
  EXPECT_EQ(toAnsi(QString::fromUtf8("a中😀b")), QByteArray("a??b"));
}
