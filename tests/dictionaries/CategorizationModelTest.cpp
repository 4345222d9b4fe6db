/*
 * Tests TCategorizationModel helpers: substitution text and merging, case handling, category name
 * lookup, entry name cleanup, character sets and separators, change notification, level clamping
 * and item comments. Each test gets a fresh model built on the fixture's settings, so changing a
 * setting changes what the model returns.
 */
#include <gtest/gtest.h>

#include "dictionaries/CategorizationModel.h"

using namespace vx;

namespace {

class CategorizationModelTest : public ::testing::Test {
 protected:
  TextProcessingSettings settings;
  TCategorizationModel model{settings};
};

// With '=' an empty list gives empty text, but with a tab it gives a lone tab. Rows with an empty
// original are dropped with '=' and kept with a tab, and the row whose original starts with '=' is
// dropped in both.
TEST_F(CategorizationModelTest, SubstitutionText) {
  EXPECT_TRUE(model.SubstitutionsToText(u'=').isEmpty());  // the empty row gives "="
  EXPECT_EQ(model.SubstitutionsToText(u'\t'), "\t");
  model.substitutions = {{"COLOUR", "COLOR"}, {"", "LOST"}, {"=X", "Y"}, {"GREY", "GRAY"}};
  EXPECT_EQ(model.SubstitutionsToText(u'='), "COLOUR=COLOR\r\nGREY=GRAY");
  EXPECT_EQ(model.SubstitutionsToText(u'\t'), "COLOUR\tCOLOR\r\n\tLOST\r\nGREY\tGRAY");
}

TEST_F(CategorizationModelTest, MergeSubstitutions) {
  // rs separates the original from the replacement in each merged entry.
  const QChar rs(30);
  // Both rows are new, so the count is 2, and the rows are stored sorted by original.
  EXPECT_EQ(model.MergeSubstitutions(
                {QString("GREY") + rs + "GRAY", QString("ARMOUR") + rs + "ARMOR"}, false),
            2);
  EXPECT_EQ(model.substitutions,
            (std::vector<SubstitutionRow>{{"ARMOUR", "ARMOR"}, {"GREY", "GRAY"}}));
  // Without the overwrite flag an existing original keeps its replacement, and 0 rows count. With
  // it both rows count, and "apple" sorts before ARMOUR, so the ordering ignores case.
  EXPECT_EQ(model.MergeSubstitutions({QString("GREY") + rs + "GRAYISH"}, false), 0);
  EXPECT_EQ(model.substitutions[1].replacement, "GRAY");
  EXPECT_EQ(model.MergeSubstitutions(
                {QString("GREY") + rs + "GRAYISH", QString("apple") + rs + "X"}, true),
            2);
  EXPECT_EQ(model.substitutions, (std::vector<SubstitutionRow>{
                                     {"apple", "X"}, {"ARMOUR", "ARMOR"}, {"GREY", "GRAYISH"}}));
}

// Without CaseSensitive words are upper-cased.
TEST_F(CategorizationModelTest, CaseRuleAndCategoryNames) {
  EXPECT_EQ(model.ApplyCaseSensitivity("Word"), "WORD");
  settings.CaseSensitive = true;
  EXPECT_EQ(model.ApplyCaseSensitivity("Word"), "Word");

  model.tree.fromTabLines({"Emotions", "\tHAPPY (1)"});
  settings.CategorizationActive = true;
  // IsCategoryName matches the exact case, and only while categorization is active.
  EXPECT_TRUE(model.IsCategoryName("Emotions"));
  EXPECT_FALSE(model.IsCategoryName("emotions"));
  settings.CategorizationActive = false;
  EXPECT_FALSE(model.IsCategoryName("Emotions"));

  // CountTabFields is the tab count plus one: a trailing tab adds an empty field, and "" gives 1.
  EXPECT_EQ(CountTabFields("a\tb\t"), 3);
  EXPECT_EQ(CountTabFields(""), 1);
}

// '-' is made valid. Spaces turn into underscores, the surrounding spaces and parentheses go, and
// a run of other punctuation becomes one underscore inside the name and vanishes at its end. *, #
// and accented letters stay, and a name with nothing to keep comes back unchanged.
TEST_F(CategorizationModelTest, SanitizeEntryName) {
  settings.ValidChar2 = "-";
  const std::pair<const char*, const char*> cases[] = {
      {"HUMAN RIGHTS", "HUMAN_RIGHTS"},
      {"  (x) ", "x"},
      {"C-3PO!", "C-3PO"},
      {"NEAR**", "NEAR**"},
      {"a...b", "a_b"},
      {"#1 fan", "#1_fan"},
      {"ÉCOLE", "ÉCOLE"},
      {"...", "..."},  // nothing kept: unchanged
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(model.SanitizeEntryName(QString::fromUtf8(in)), QString::fromUtf8(out));
  }
}

// ValidChar2 and ValidChar3 both become word characters. Only ValidChar3's '-' is embedded, and it
// is not valid on its own.
TEST_F(CategorizationModelTest, CharacterSetsAndSeparators) {
  settings.ValidChar2 = "'";
  settings.ValidChar3 = "-";
  CharacterSets s = model.BuildValidCharSets();
  EXPECT_TRUE(s.letters.test('a'));
  EXPECT_FALSE(s.letters.test('5'));
  EXPECT_TRUE(s.wordChars.test('\''));
  EXPECT_TRUE(s.wordChars.test('-'));
  EXPECT_TRUE(s.embedded.test('-'));
  EXPECT_FALSE(s.valid.test('-'));
  EXPECT_TRUE(s.tokenChars.test(0xE9));  // é
  EXPECT_FALSE(s.tokenChars.test('7'));
  // ProcessNumeric makes digits count as letters and as token characters.
  settings.ProcessNumeric = true;
  s = model.BuildValidCharSets();
  EXPECT_TRUE(s.letters.test('5'));
  EXPECT_TRUE(s.tokenChars.test('7'));

  // The separators start with a tab and exclude letters, digits and both extra word characters.
  const QString sep = BuildSeparatorChars(model);
  EXPECT_TRUE(sep.startsWith('\t'));
  EXPECT_TRUE(sep.contains(' '));
  EXPECT_TRUE(sep.contains('.'));
  EXPECT_FALSE(sep.contains('\''));
  EXPECT_FALSE(sep.contains('-'));
  EXPECT_FALSE(sep.contains('a'));
  EXPECT_FALSE(sep.contains('0'));
}

// Each NotifyDictionaryChanged calls the global hook and marks results out of date. With an empty
// tree it also resets AsShown to 0. The hook is reset at the end because it is global.
TEST_F(CategorizationModelTest, ChangeNotification) {
  int observed = 0;
  modelHooks().dictionaryChanged = [&observed] { ++observed; };
  settings.AsShown = 1;
  programState().ResultsOutOfDate = false;
  model.tree.fromTabLines({"A"});
  model.NotifyDictionaryChanged();
  EXPECT_EQ(settings.AsShown, 1);
  EXPECT_TRUE(programState().ResultsOutOfDate);
  model.tree.clear();
  model.NotifyDictionaryChanged();
  EXPECT_EQ(settings.AsShown, 0);
  EXPECT_EQ(observed, 2);
  modelHooks() = ModelHooks{};
}

// AdjustMaxLevel clamps IncludeLevel to the tree depth, counting the word level, and returns it.
// Three category levels plus a word give 4, and an empty tree still gives 2.
TEST_F(CategorizationModelTest, MaximumLevelFollowsTheTree) {
  settings.IncludeLevel = 7;
  EXPECT_EQ(model.AdjustMaxLevel(), 2);
  EXPECT_EQ(settings.IncludeLevel, 2);
  model.tree.fromTabLines({"A", "\tB", "\t\tC", "\t\t\tW (1)"});
  settings.IncludeLevel = 7;
  EXPECT_EQ(model.AdjustMaxLevel(), 4);
  EXPECT_EQ(settings.IncludeLevel, 4);
}

// Comments are keyed by the item's full path including its weight text, so RenameCommentPaths
// moves them to the new path and marks the model modified again.
TEST_F(CategorizationModelTest, CommentEditsMarkTheModelModified) {
  model.tree.fromTabLines({"A", "\tW (1)"});
  model.ApplyItemComment(*model.tree.itemAt(1), "note");
  EXPECT_TRUE(model.isModified());
  EXPECT_EQ(model.info.GetItemComment("\\A\\W (1)"), "note");
  model.setModified(false);
  model.RenameCommentPaths("\\A", "\\B");
  EXPECT_TRUE(model.isModified());
  EXPECT_EQ(model.info.GetItemComment("\\B\\W (1)"), "note");
}

}  // namespace
