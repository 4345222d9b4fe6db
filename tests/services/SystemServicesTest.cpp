// Palette, colours, chi-square, small chores. Reference values: R 4.2
// chisq.test(matrix(c(a,b,c,d), 2, byrow=TRUE), correct=FALSE)$statistic, and
// Python's colorsys.hls_to_rgb for the colour conversions (bytes rounded half to even).
#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "platform/XbaseTable.h"
#include "services/SystemServices.h"
#include "services/TableChores.h"

namespace vx {
namespace {

// Palette choice 0 returns fixed colours, and a negative number falls back to entry 0. Under
// choice 1, entry n reads custom[n-1] and 0 wraps to custom[11]. The shared custom palette is
// saved and restored around the edits.
TEST(Palette, FixedAndCustom) {
  EXPECT_EQ(PaletteColor(0, 21), QColor(255, 0, 0));
  EXPECT_EQ(PaletteColor(0, 20), QColor(0, 183, 183));
  EXPECT_EQ(PaletteColor(0, 19.9), QColor(204, 156, 113));
  EXPECT_EQ(PaletteColor(0, 12), QColor(157, 60, 255));
  EXPECT_EQ(PaletteColor(0, -3), QColor(0, 183, 183));  // negative remainder: entry 0
  auto& custom = CustomPalette();
  const auto saved = custom;
  custom[0] = QColor(1, 2, 3);
  custom[11] = QColor(4, 5, 6);
  EXPECT_EQ(PaletteColor(1, 1), QColor(1, 2, 3));
  EXPECT_EQ(PaletteColor(2, 13.7), QColor(1, 2, 3));
  EXPECT_EQ(PaletteColor(1, 12), QColor(4, 5, 6));
  EXPECT_EQ(PaletteColor(1, 0), QColor(4, 5, 6));  // wraps instead of reading before the start
  custom = saved;
}

TEST(Colours, LightenColor) {
  struct Row {
    QColor in, out;
  };
  const Row rows[] = {
      {QColor(0, 0, 0), QColor(128, 128, 128)},
      {QColor(255, 255, 255), QColor(255, 255, 255)},
      {QColor(255, 0, 0), QColor(255, 128, 128)},
      {QColor(0, 183, 183), QColor(91, 253, 255)},
      {QColor(100, 150, 200), QColor(177, 202, 227)},
  };
  // Each colour's name is printed when its row fails, and every result stays within byte range:
  // white comes back unchanged.
  for (const Row& r : rows) EXPECT_EQ(LightenColor(r.in), r.out) << r.in.name().toStdString();
  const HlsColor hls = ColorToHls(QColor(100, 150, 200));
  EXPECT_EQ(hls.hue, 139);
  EXPECT_EQ(hls.lightness, 141);
  EXPECT_EQ(hls.saturation, 114);
}

TEST(Statistics, ChiSquare2x2) {
  // Each value is N(ad-bc)² over the product of the four margins; for 5,7,3,1 that is 16 × 256 /
  // (12 × 4 × 8 × 8) = 4096 / 3072 = 1.333.
  EXPECT_NEAR(ChiSquare2x2(10, 20, 30, 40), 0.79365079365079361, 1e-12);
  EXPECT_NEAR(ChiSquare2x2(1, 0, 0, 1), 2.0, 1e-12);
  EXPECT_NEAR(ChiSquare2x2(5, 7, 3, 1), 1.3333333333333333, 1e-12);
  EXPECT_NEAR(ChiSquare2x2(60000, 52000, 51000, 70000), 3042.3672070467906, 1e-8);
  // An empty row or column makes a margin zero, and the function returns 0 instead of dividing by
  // it.
  EXPECT_EQ(ChiSquare2x2(0, 0, 5, 5), 0);
  EXPECT_EQ(ChiSquare2x2(0, 3, 0, 5), 0);
  EXPECT_EQ(ChiSquare2x2(0, 0, 0, 0), 0);
}

TEST(Chores, WordFrequency) {
  // PEACE is in both lookups, with 12.5 and 99, and the expected 12 shows the included value is
  // taken. WAR's 3.5 becomes 4, both halves going to the even neighbour.
  const FrequencyLookup included = [](const QString& w) -> std::optional<double> {
    if (w == "PEACE") return 12.5;
    return std::nullopt;
  };
  const FrequencyLookup leftover = [](const QString& w) -> std::optional<double> {
    if (w == "PEACE") return 99;
    if (w == "WAR") return 3.5;
    return std::nullopt;
  };
  EXPECT_EQ(WordFrequencyOf("PEACE", included, leftover), 12);  // included first, half to even
  EXPECT_EQ(WordFrequencyOf("WAR", included, leftover), 4);
  EXPECT_EQ(WordFrequencyOf("NONE", included, leftover), -1);
}

TEST(Chores, AskSaveCategorizationProcess) {
  // ScopedInteraction scripts the answers to dialogs and records what is shown. A yes saves under
  // the model's full path, and the one prompt names the file without its folder.
  test::ScopedInteraction script;
  QStringList saved;
  auto save = [&](const QString& f) { saved << f; };
  bool changed = true;
  script->answers.push_back(mrYes);
  AskSaveCategorizationProcess("/models/Emotions.vmodel", changed, false, save);
  EXPECT_EQ(saved, QStringList{"/models/Emotions.vmodel"});
  ASSERT_EQ(script->texts("message").size() + script->texts("question").size(), 1);
  const QString asked = script->shown.back().text;
  EXPECT_EQ(asked, "Do you want to save changes to the categorization model Emotions.vmodel");

  // A no clears the changed flag without saving.
  script->answers.push_back(mrNo);
  AskSaveCategorizationProcess("/models/Emotions.vmodel", changed, false, save);
  EXPECT_FALSE(changed);
  EXPECT_EQ(saved.size(), 1);

  // An empty path, a pending first activation and an unchanged model each show no prompt, so
  // changed stays true.
  const auto shownBefore = script->shown.size();
  changed = true;
  AskSaveCategorizationProcess("", changed, false, save);
  AskSaveCategorizationProcess("/m.vmodel", changed, true, save);  // first activation pending
  bool unchanged = false;
  AskSaveCategorizationProcess("/m.vmodel", unchanged, false, save);
  EXPECT_EQ(script->shown.size(), shownBefore);
  EXPECT_TRUE(changed);
}

TEST(Chores, SmallOnes) {
  int maximum = 0, value = 9;
  // The maximum follows the level, 3 giving 4 and 0 giving 2, and a value above it is lowered to
  // it, while 2 under a maximum of 2 is kept.
  UpdateIncludeLevelRange(3, maximum, value);
  EXPECT_EQ(maximum, 4);
  EXPECT_EQ(value, 4);
  value = 2;
  UpdateIncludeLevelRange(0, maximum, value);
  EXPECT_EQ(maximum, 2);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(TextIf("x", true), "x");
  EXPECT_EQ(TextIf("x", false), "");
  EXPECT_EQ(BoolToTF(true), "T");
  EXPECT_EQ(BoolToTF(false), "F");
}

// A table with one index tag chosen as its order ends with order 0, no tags and no dialog; a table
// with no name that is not open is left alone.
TEST(Chores, CloseAllIndexes) {
  test::ScopedInteraction script;
  const QString dir = test::freshFolder("indexes");
  DbfTable::create(dir + "/t.dbf", {{"NAME", DbfKind::Char, 10}});
  XbaseTable table;
  CloseAllIndexes(table);  // no name, not open: nothing happens
  table.databaseName = dir;
  table.tableName = "t.dbf";
  table.open();
  table.append();
  table.setString(0, "b");
  table.post();
  table.addIndex("NAME", "NAME", false);
  table.setIndexOrder(1);
  CloseAllIndexes(table);
  EXPECT_EQ(table.indexOrder(), 0);
  EXPECT_TRUE(table.indexTags().isEmpty());
  EXPECT_TRUE(script->shown.empty());
  table.close();
}

}  // namespace
}  // namespace vx
