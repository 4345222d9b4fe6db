/*
 * Checks the text form of a font. FontToString writes colour, height, name, pitch, pixels per inch
 * and point size as tab-separated fields, then one y/n letter per style. StringToFont reads that
 * form back into an existing FontSpec and stops at the first field it cannot parse.
 */
#include <gtest/gtest.h>

#include "charts/FontText.h"

namespace vx {
namespace {

TEST(FontText, WritesTheSixFieldsAndTheStyleLetters) {
  FontSpec font;
  font.color = 255;
  font.name = "Arial";
  font.pitch = 0;
  font.pixelsPerInch = 96;
  font.setSize(10);
  font.bold = true;
  // At 96 pixels per inch, setSize(10) gives height -13, which is 10*96/72 = 13.3 negated.
  EXPECT_EQ(font.height, -13);
  EXPECT_EQ(FontToString(font), "255\t-13\tArial\t0\t96\t10\tynnn");
}

TEST(FontText, ReadsWhatItWroteAndStopsAtTheFirstBadNumber) {
  struct Case {
    const char* text;
    FontSpec expected;
  };
  FontSpec start;  // black Arial 10
  FontSpec italicTimes = start;
  italicTimes.color = 0x0000FF;
  italicTimes.name = "Times New Roman";
  italicTimes.pitch = 1;
  italicTimes.setSize(12);
  italicTimes.italic = true;
  italicTimes.strikeOut = true;
  FontSpec colourOnly = start;
  colourOnly.color = 128;
  // Parsing stops at pitch "x", so only colour, height and name change, and start keeps its pitch,
  // size and styles.
  colourOnly.height = -20;
  colourOnly.name = "Courier";
  const Case cases[] = {
      {"", start},                                  // nothing changes
      {"red\t-13\tArial\t0\t96\t10\tynnn", start},  // bad colour: font unchanged
      {"255\t-16\tTimes New Roman\t1\t96\t12\tnyny", italicTimes},
      {"128\t-20\tCourier\tx\t96\t12\tyyyy", colourOnly},  // stops at the pitch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FontSpec font = start;
    StringToFont(QString::fromUtf8(c.text), font);
    EXPECT_EQ(font, c.expected);
  }
}

TEST(FontText, RoundTripKeepsEveryField) {
  FontSpec font;
  font.name = "Liberation Serif";
  font.color = -16777208;  // a system colour
  font.pitch = 2;
  font.setSize(24);
  // The styles come back through the text form and give the same bits: 1|4 = 5.
  font.setStyleBits(1 | 4);
  FontSpec back;
  StringToFont(FontToString(font), back);
  EXPECT_EQ(back, font);
  EXPECT_EQ(back.styleBits(), 5);
}

}  // namespace
}  // namespace vx
