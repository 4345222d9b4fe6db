/*
 * Checks that UTF-8 validation accepts well-formed sequences and rejects malformed ones, and that
 * the byte-to-QString conversions round-trip, with bytes that are not valid UTF-8 decoded as ANSI.
 */
#include <gtest/gtest.h>

#include "platform/Utf8.h"

using namespace vx;

TEST(Utf8, ValidityFollowsTheStandard) {
  struct Row {
    const char* name;
    QByteArray bytes;
    bool valid;
  };
  const Row rows[] = {
      {"ASCII", "plain", true},
      {"two-byte", "caf\xC3\xA9", true},
      {"three-byte", "\xE2\x82\xAC", true},
      {"four-byte", "\xF0\x9F\x98\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"lone ANSI byte", "caf\xE9", false},
      {"continuation byte first",
       "\x80"
       "a",
       false},
      {"overlong two-byte", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"overlong four-byte", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"truncated at end", "ok\xE2\x82", false},
      {"bad continuation",
       "\xC3"
       "A",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsValidUtf8(row.bytes), row.valid);
  }
  // Pure ASCII is valid UTF-8, but this check also needs at least one byte above 0x7F.
  EXPECT_FALSE(IsUtf8WithHighBytes("plain ASCII"));
  EXPECT_TRUE(IsUtf8WithHighBytes("caf\xC3\xA9"));
}

TEST(Utf8, BytesOfUnknownOriginDecodeByTheRule) {
  EXPECT_EQ(Utf8ToWide(QByteArray()), QString());
  EXPECT_EQ(Utf8ToWide("plain"), "plain");
  EXPECT_EQ(Utf8ToWide("caf\xC3\xA9"), QString::fromUtf8("café"));
  // These bytes fail validation, as the "lone ANSI byte" row shows, so the decoder falls back to
  // ANSI.
  EXPECT_EQ(Utf8ToWide("caf\xE9"), QString::fromUtf8("café"));  // ANSI
  EXPECT_EQ(Utf8ToWide("\x80 5"), QString::fromUtf8("€ 5"));    // ANSI euro sign
  // "Überprüfung" has 11 characters, and the two with umlauts take two bytes each, which gives 13.
  EXPECT_EQ(WideToUtf8(QString::fromUtf8("Überprüfung")).size(), 13);
  EXPECT_EQ(Utf8ToWide(WideToUtf8(QString::fromUtf8("漢字 😀"))), QString::fromUtf8("漢字 😀"));
}
