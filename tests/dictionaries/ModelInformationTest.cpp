/*
 * Checks how model information (description, version, lock flags, item comments, category
 * descriptions, locked and hidden category paths) is written as an options block and read back
 * onto a category tree, and how locks and view state decide which dictionary commands are enabled.
 * Reading a block both fills the stores and marks the tree's items with hints and colours, so many
 * tests check the tree after a read. Paths are built from category names with a leading backslash,
 * items keeping their weight in parentheses.
 */
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/ModelInformation.h"
#include "dictionaries/TextLines.h"

using namespace vx;

namespace {

// The character that stands for a line break in stored category descriptions and comments.
const QString kPilcrow = QString(QChar(0x00B6));

// Items are addressed by index in the order of these lines: 0 Emotions, 1 Positive, 2 HAPPY, 3
// GLAD (weight 0), 4 Negative, 5 SAD, 6 Empty, a category with no items.
CategoryTree sampleTree() {
  CategoryTree tree;
  tree.fromTabLines({"Emotions", "\tPositive", "\t\tHAPPY (1)", "\t\tGLAD (0)", "\tNegative",
                     "\t\tSAD (1)", "Empty"});
  return tree;
}

TEST(ModelInformation, BlockRoundTrip) {
  ModelInformation info;
  info.description = "First line\nSecond line";
  info.version = "2.1";
  info.showDescription = true;
  info.setLock(ModelLock::IncludeLevel, true);
  info.setLock(ModelLock::Inclusion, true);
  CategoryTree tree = sampleTree();
  // QChar(8) followed by a digit is the colour mark after the comment text.
  info.SetItemComment("\\Emotions\\Positive\\HAPPY (1)", QString("Check this") + QChar(8) + "2");
  info.SetCategoryDescription("\\Emotions\\Negative", "Bad\nfeelings");
  info.SetCategoryLocked("\\Emotions\\Positive", true);
  info.SetCategoryHidden("\\Emotions\\Negative", true);

  const QStringList lines = info.OptionSectionLines();
  // The sections come in this order; only locks that are set are written, each as "Name=1". A line
  // break in the description becomes "^p", one in a category description becomes the pilcrow, and
  // the comment keeps its colour mark.
  const QStringList expected = {
      "[PROTECTION]",
      "Include Level=1",
      "Inclusion=1",
      "[DESCRIPTION]",
      "TEXT=First line^pSecond line",
      "Show=1",
      "Version=2.1",
      "[COMMENTS]",
      QString("\\Emotions\\Positive\\HAPPY (1)=Check this") + QChar(8) + "2",
      "[CATEGORY DESCRIPTIONS]",
      "\\Emotions\\Negative=Bad" + kPilcrow + "feelings",
      "[LOCKED]",
      "\\Emotions\\Positive",
      "[HIDDEN]",
      "\\Emotions\\Negative",
      "[END]",
  };
  EXPECT_EQ(lines, expected);
  // The string form joins the same lines with CRLF and ends with one more CRLF.
  EXPECT_EQ(info.OptionSectionToString(), expected.join("\r\n") + "\r\n");

  ModelInformation back;
  // An empty problem list means every line was read; the read block writes back line for line.
  EXPECT_TRUE(back.StringToOptionSection(lines, tree).empty());
  EXPECT_EQ(back.OptionSectionLines(), expected);
  EXPECT_TRUE(back.lock(ModelLock::IncludeLevel));
  EXPECT_FALSE(back.lock(ModelLock::Overlap));
  EXPECT_EQ(back.description, "First line\nSecond line");
  // Reading also sets the category's hint, with its line break restored.
  EXPECT_EQ(tree.findByFullName("\\Emotions\\Negative")->hint, "Bad\nfeelings");
}

TEST(ModelInformation, OlderCategoriesSectionHoldsComments) {
  CategoryTree tree = sampleTree();
  ModelInformation info;
  // An older [CATEGORIES] section is read as item comments and sets the hint of the item it names
  // (SAD, index 5).
  info.StringToOptionSection(
      {"[PROTECTION]", "[CATEGORIES]", "\\Emotions\\Negative\\SAD (1)=Old comment", "[END]"}, tree);
  EXPECT_EQ(info.GetItemComment("\\Emotions\\Negative\\SAD (1)"), "Old comment");
  EXPECT_EQ(tree.itemAt(5)->hint, "Old comment");
}

TEST(ModelInformation, CommentColourMarkPaintsTheItem) {
  CategoryTree tree = sampleTree();
  ModelInformation info;
  // The text before the mark becomes the item's hint and the digit after it picks the colour.
  info.StringToOptionSection(
      {"[COMMENTS]", QString("\\Emotions\\Positive\\HAPPY (1)=Check this") + QChar(8) + "2"}, tree);
  const CategoryItem* happy = tree.itemAt(2);
  EXPECT_EQ(happy->hint, "Check this");
  EXPECT_TRUE(happy->look.ownColours);
  // 0xFFFF80 is blue-green-red: red 0x80, green 0xFF, blue 0xFF.
  EXPECT_EQ(happy->look.background, QColor(0x80, 0xFF, 0xFF));
  // Zero weight without a comment: red text on the window colour.
  const CategoryItem* glad = tree.itemAt(3);
  EXPECT_TRUE(glad->look.redText);
  EXPECT_TRUE(glad->look.windowBackground);
  // SAD has neither a comment nor weight zero, so it keeps the default colours.
  EXPECT_FALSE(tree.itemAt(5)->look.ownColours);
}

TEST(ModelInformation, ColourDigitsOutsideTheTableUseTheFirstColour) {
  // Digits inside the colour table give their own colours; 7 falls outside it and gets colour 0.
  EXPECT_EQ(CommentColour(0), QColor(0xFF, 0xFF, 0xD9));
  EXPECT_EQ(CommentColour(5), QColor(0xFF, 0xD7, 0xAE));
  EXPECT_EQ(CommentColour(7), CommentColour(0));
}

TEST(ModelInformation, CategoryPathsIgnoreLetterCase) {
  ModelInformation info;
  // Locking a category locks only that path, not its sub-categories, and unlocking takes the path
  // out again.
  info.SetCategoryLocked("\\Emotions", true);
  EXPECT_TRUE(info.IsCategoryLocked("\\EMOTIONS"));
  EXPECT_FALSE(info.IsCategoryLocked("\\Emotions\\Positive"));
  info.SetCategoryLocked("\\Emotions", false);
  EXPECT_FALSE(info.IsCategoryLocked("\\Emotions"));
  info.SetCategoryHidden("\\A", true);
  EXPECT_TRUE(info.IsCategoryHidden("\\a"));
}

TEST(ModelInformation, CommentsKeepLineBreaksAndSortedOrder) {
  ModelInformation info;
  // CommentStore keeps one "path<tab>text" entry per path, sorted by path: setting a path again
  // replaces it, so \A comes first though set later, and the stored line break becomes the
  // pilcrow, read back as "\n".
  info.SetItemComment("\\B\\X (1)", "two\r\nlines");
  info.SetItemComment("\\A\\Y (1)", "first");
  info.SetItemComment("\\B\\X (1)", "replaced\nagain");
  EXPECT_EQ(info.CommentStore,
            QStringList({"\\A\\Y (1)\tfirst", "\\B\\X (1)\treplaced" + kPilcrow + "again"}));
  EXPECT_EQ(info.GetItemComment("\\B\\X (1)"), "replaced\nagain");
  info.DeleteItemComment("\\A\\Y (1)");
  EXPECT_EQ(info.CommentStore.size(), 1);
  EXPECT_TRUE(info.GetItemComment("\\A\\Y (1)").isEmpty());
}

TEST(ModelInformation, RenamingAPathLeavesLongerNamesAlone) {
  ModelInformation info;
  info.SetItemComment("\\A\\X (1)", "one");
  info.SetItemComment("\\AB\\Y (1)", "two");
  // Returns true when a path changed; only whole segments match, so \A renames \A\X but not \AB\Y.
  EXPECT_TRUE(info.RenameCommentPaths("\\A", "\\Z"));
  EXPECT_EQ(info.GetItemComment("\\Z\\X (1)"), "one");
  EXPECT_EQ(info.GetItemComment("\\AB\\Y (1)"), "two");
}

TEST(ModelInformation, ApplyAndRefreshCommentsKeepTheColour) {
  CategoryTree tree = sampleTree();
  ModelInformation info;
  CategoryItem* happy = tree.itemAt(2);
  // Applying a comment sets the hint and paints the colour its mark picks, here colour 4.
  info.ApplyItemComment(*happy, happy->fullName(u'\\'), QString("Mind") + QChar(8) + "4");
  EXPECT_EQ(happy->hint, "Mind");
  EXPECT_EQ(happy->look.background, CommentColour(4));
  // The entry moves to another category; the store follows the tree.
  tree.move(happy, tree.itemAt(4));
  // Refresh rebuilds the stored paths from where the items now sit in the tree, keeping the mark.
  info.RefreshComments(tree);
  EXPECT_EQ(info.CommentStore,
            QStringList({QString("\\Emotions\\Negative\\HAPPY (1)\tMind") + QChar(8) + "4"}));
  // Clearing a zero-weight entry's comment leaves red text on the window colour.
  CategoryItem* glad = tree.findByFullName("\\Emotions\\Positive\\GLAD (0)");
  // A comment on the zero-weight item takes away the window background but keeps the red text.
  info.ApplyItemComment(*glad, glad->fullName(u'\\'), "note");
  EXPECT_TRUE(glad->look.redText);
  EXPECT_FALSE(glad->look.windowBackground);
  // A comment of blanks counts as none: the hint is cleared and the window background comes back.
  info.ApplyItemComment(*glad, glad->fullName(u'\\'), "  ");
  EXPECT_TRUE(glad->hint.isEmpty());
  EXPECT_TRUE(glad->look.windowBackground);
  EXPECT_TRUE(glad->look.redText);
}

TEST(ModelInformation, ClearKeepsTheStores) {
  ModelInformation info;
  info.description = "x";
  info.version = "1";
  info.showDescription = true;
  info.locks.fill(true);
  info.SetCategoryLocked("\\A", true);
  // Clear resets the description, version, show flag and every lock, but the locked-category store
  // keeps \A.
  info.Clear();
  EXPECT_TRUE(info.description.isEmpty());
  EXPECT_TRUE(info.version.isEmpty());
  EXPECT_FALSE(info.showDescription);
  for (bool l : info.locks) EXPECT_FALSE(l);
  EXPECT_TRUE(info.IsCategoryLocked("\\A"));
}

// Former bugs.

TEST(ModelInformationFormerBugs, CommentWithEqualsSignSurvivesSaveAndLoad) {
  CategoryTree tree = sampleTree();
  ModelInformation info;
  // Equals signs inside the comment text must come back whole and write out unchanged.
  info.SetItemComment("\\Emotions\\Positive\\HAPPY (1)", "x = y; a=b");
  ModelInformation back;
  back.StringToOptionSection(info.OptionSectionLines(), tree);
  EXPECT_EQ(back.GetItemComment("\\Emotions\\Positive\\HAPPY (1)"), "x = y; a=b");
  EXPECT_EQ(back.OptionSectionLines(), info.OptionSectionLines());
}

TEST(ModelInformationFormerBugs, EntryWithEqualsSignKeepsItsComment) {
  CategoryTree tree;
  tree.fromTabLines({"Signs", "\tA=B (1)"});
  ModelInformation back;
  // The entry name holds "=" itself, yet the whole path is matched and only "equal=sign" is taken
  // as the comment.
  back.StringToOptionSection({"[COMMENTS]", "\\Signs\\A=B (1)=equal=sign"}, tree);
  EXPECT_EQ(back.GetItemComment("\\Signs\\A=B (1)"), "equal=sign");
}

TEST(ModelInformationFormerBugs, ReadingAModelForgetsTheLastModelsDescriptions) {
  CategoryTree tree = sampleTree();
  ModelInformation info;
  info.StringToOptionSection({"[CATEGORY DESCRIPTIONS]", "\\Emotions=All feelings"}, tree);
  EXPECT_EQ(info.CategoryDescription("\\Emotions"), "All feelings");
  // Each read replaces the category descriptions of the previous one, even when the new block has
  // none.
  info.StringToOptionSection({"[PROTECTION]", "[END]"}, tree);
  EXPECT_TRUE(info.CategoryDescriptions.empty());
}

TEST(ModelInformation, EmptyCategoriesKeepDescriptionsAndBadLinesAreNamed) {
  CategoryTree tree = sampleTree();
  ModelInformation info;
  const auto problems =
      info.StringToOptionSection({"[COMMENTS]", "no separator here", "[CATEGORY DESCRIPTIONS]",
                                  "\\Empty=Nothing yet", "\\Missing=Dropped", "also no separator"},
                                 tree);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line, 2);
  EXPECT_EQ(problems[1].line, 6);
  // A category with no items keeps its description; a path missing from the tree is dropped
  // without a problem.
  EXPECT_EQ(info.CategoryDescription("\\Empty"), "Nothing yet");
  EXPECT_TRUE(info.CategoryDescription("\\Missing").isEmpty());
}

// Locks and rights -> enabled commands.
struct LockCase {
  const char* name;
  std::vector<ModelLock> locks;
  DictionaryViewState view;
  std::function<void(const DictionaryCommandStates&)> check;
};

TEST(ModelInformation, LocksToEnabledCommands) {
  // full leaves the rights at their defaults, which the first case shows allow editing and export.
  DictionaryViewState full;
  full.treeCount = 5;
  full.treeItemSelected = true;
  full.exclusionCount = 3;
  full.exclusionItemSelected = true;

  DictionaryViewState noRights = full;
  noRights.canModifyModel = false;
  noRights.canExport = false;

  // One tree item and no exclusion selection.
  DictionaryViewState oneItem = full;
  oneItem.treeCount = 1;
  oneItem.exclusionItemSelected = false;

  DictionaryViewState emptyTree = full;
  emptyTree.treeCount = 0;
  emptyTree.treeItemSelected = false;

  DictionaryViewState page = full;
  page.dictionaryPageActive = true;
  DictionaryViewState pageMapping = page;
  pageMapping.mappingRunning = true;

  // The inclusion lock switches off tree editing and drag-drop, and the drop box shows unchecked.
  // The exclusion lock stops editing the list but leaves its switch on. Option locks switch off
  // their option controls. Without rights, adding, commenting and exporting stop. With one tree
  // item sorting is off; with an empty tree only adding and merging stay on.
  const std::vector<LockCase> cases = {
      {"nothing locked",
       {},
       full,
       [](const DictionaryCommandStates& s) {
         EXPECT_TRUE(s.AddBtn && s.RemoveBtn && s.EditButton && s.SuggestBtn && s.SortBtn);
         EXPECT_TRUE(s.MergeBtn && s.ImportCatBtn && s.CommentBtn && s.DragDrop);
         EXPECT_FALSE(s.DragDropUnchecked);
         EXPECT_TRUE(s.AddExclusionBtn && s.RemoveExclusionBtn && s.EditExclusionBtn);
         EXPECT_TRUE(s.AddSubBtn && s.ImportSubBtn && s.ExportModelBtn);
         EXPECT_TRUE(s.IncludeLevel && s.CaseSensitive && s.ValidChar2);
         EXPECT_FALSE(s.dropPanels.has_value());
       }},
      {"inclusion locked",
       {ModelLock::Inclusion},
       full,
       [](const DictionaryCommandStates& s) {
         EXPECT_FALSE(s.AddBtn || s.RemoveBtn || s.EditButton || s.SuggestBtn || s.SortBtn);
         EXPECT_FALSE(s.MergeBtn || s.ImportCatBtn || s.CommentBtn || s.DragDrop);
         EXPECT_TRUE(s.DragDropUnchecked);
         EXPECT_TRUE(s.AddExclusionBtn && s.AddSubBtn);
       }},
      {"exclusion locked",
       {ModelLock::Exclusion},
       full,
       [](const DictionaryCommandStates& s) {
         EXPECT_FALSE(s.AddExclusionBtn || s.RemoveExclusionBtn || s.MergeExclusionBtn);
         EXPECT_TRUE(s.ExclusionActive);
         EXPECT_TRUE(s.AddBtn);
       }},
      {"substitution locked",
       {ModelLock::Substitution},
       full,
       [](const DictionaryCommandStates& s) {
         EXPECT_FALSE(s.AddSubBtn || s.RemoveSubBtn || s.EditSubBtn || s.ImportSubBtn);
       }},
      {"option locks",
       {ModelLock::Stemming, ModelLock::ExclusionList, ModelLock::IncludeLevel, ModelLock::Overlap,
        ModelLock::CatOnly, ModelLock::ProcessNumeric, ModelLock::ValidChar,
        ModelLock::CaseSensitive},
       full,
       [](const DictionaryCommandStates& s) {
         EXPECT_FALSE(s.LemmatizationActive || s.LemmatizationList || s.EditStemming);
         EXPECT_FALSE(s.ExclusionActive || s.IncludeLevel || s.Overlap || s.CatOnly);
         EXPECT_FALSE(s.ProcessNumeric || s.ValidChar2 || s.ValidChar3 || s.CaseSensitive);
         EXPECT_TRUE(s.AddBtn && s.AddExclusionBtn && s.AddSubBtn);
       }},
      {"exclude-word lock changes nothing",
       {ModelLock::ExcludeWord},
       full,
       [](const DictionaryCommandStates& s) {
         EXPECT_TRUE(s.AddBtn && s.AddExclusionBtn && s.AddSubBtn && s.IncludeLevel);
       }},
      {"no rights",
       {},
       noRights,
       [](const DictionaryCommandStates& s) {
         EXPECT_FALSE(s.AddBtn || s.AddExclusionBtn || s.AddSubBtn || s.CommentBtn);
         EXPECT_FALSE(s.ExportModelBtn || s.PrintDictBtn || s.ExportCatBtn);
         EXPECT_TRUE(s.DragDropUnchecked);
       }},
      {"one tree item, no exclusion selection",
       {},
       oneItem,
       [](const DictionaryCommandStates& s) {
         EXPECT_FALSE(s.SortBtn);
         EXPECT_TRUE(s.RemoveBtn && s.SuggestBtn);
         EXPECT_FALSE(s.RemoveExclusionBtn || s.EditExclusionBtn);
         EXPECT_TRUE(s.MergeExclusionBtn);
       }},
      {"empty tree",
       {},
       emptyTree,
       [](const DictionaryCommandStates& s) {
         EXPECT_TRUE(s.AddBtn && s.MergeBtn);
         EXPECT_FALSE(s.RemoveBtn || s.EditButton || s.SuggestBtn || s.SortBtn);
       }},
      {"dictionary page active",
       {},
       page,
       [](const DictionaryCommandStates& s) { EXPECT_EQ(s.dropPanels, std::optional(true)); }},
      {"dictionary page during a mapping",
       {},
       pageMapping,
       [](const DictionaryCommandStates& s) { EXPECT_EQ(s.dropPanels, std::optional(false)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelInformation info;
    for (ModelLock l : c.locks) info.setLock(l, true);
    // Each row starts from fresh information, so no lock carries over from one row to the next.
    c.check(info.LockComponents(c.view));
  }
}

TEST(ModelInformation, ProtectionLinesCheckLockBoxes) {
  CategoryTree tree;
  ModelInformation info;
  // Lock keys are matched whatever their letter case.
  info.StringToOptionSection({"[PROTECTION]", "include level=1", "Valid char=1", "[END]"}, tree);
  EXPECT_TRUE(info.lock(ModelLock::IncludeLevel));
  EXPECT_TRUE(info.lock(ModelLock::ValidChar));
  EXPECT_FALSE(info.lock(ModelLock::CaseSensitive));
  // A set lock turns its command off even with a default view.
  EXPECT_FALSE(info.LockComponents({}).IncludeLevel);
}

TEST(ModelInformation, OpenFoldersAreExpandedOnceAndErased) {
  const QString file = test::freshFolder("openfolders") + "/m.vmodel";
  // A UTF-8 byte-order mark and the model body; the [OPEN FOLDERS] section is added after it.
  const QByteArray body = "\xEF\xBB\xBF[EXCLUSION]\r\n\r\n[END]\r\n\r\n";
  // The F= line lists the category paths to show open, split by tabs.
  test::writeAll(file, body + "[OPEN FOLDERS]\r\nF=\\Emotions\t\\Emotions\\Negative\r\n");
  CategoryTree tree = sampleTree();
  tree.itemAt(0)->expanded = true;
  tree.itemAt(1)->expanded = true;  // "\Emotions\Positive" is not listed
  // Listed categories are opened and the others closed, then the section is cut from the file,
  // leaving just the body.
  SetOpenFolders(file, tree);
  EXPECT_TRUE(tree.itemAt(0)->expanded);
  EXPECT_FALSE(tree.itemAt(1)->expanded);
  EXPECT_TRUE(tree.itemAt(4)->expanded);
  EXPECT_EQ(test::readAll(file), body);

  // Read once: a second call finds no section and leaves the tree alone.
  SetOpenFolders(file, tree);
  EXPECT_TRUE(tree.itemAt(4)->expanded);
}

}  // namespace
