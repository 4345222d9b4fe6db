// The category pickers, the Add Words / Categories dialog's text rules, and
// the dictionaries drop panel without its widgets.
#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPicker.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/DropPanel.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/SubstitutionEdits.h"
#include "dictionaries/TreeEdits.h"
#include "dictionaries/Undo.h"

using namespace vx;

namespace {

// A selection naming a fixed drop target, with category id 0 and no category text.
DropSelection target(const QString& name) { return {name, 0, QString()}; }

// Only ASCII letters are set, so digits, accents and punctuation count as non-letters for
// CleanPastedWords.
CharacterSets lettersOnly() {
  CharacterSets sets;
  for (int c = 'A'; c <= 'Z'; ++c) sets.letters.set(c);
  for (int c = 'a'; c <= 'z'; ++c) sets.letters.set(c);
  return sets;
}

// Pasted text is split on commas, semicolons and line breaks, and the empty pieces are dropped.
// Inner spaces become underscores, and words are upper-cased unless case-sensitive or starting
// with ^. # and * survive the trimming of the ends.
TEST(CleanPastedWords, Table) {
  struct Case {
    const char* pasted;
    bool caseSensitive;
    const char* expected;
  } cases[] = {
      {"red wine, beer;water", false, "RED_WINE\nBEER\nWATER"},
      {"red wine, beer;water", true, "red_wine\nbeer\nwater"},
      {"^Apple pie\nbanana", false, "^Apple_pie\nBANANA"},
      {"a  (b)", false, "A_B"},
      {"..ok..", false, "OK"},
      {"--x--", false, "X-"},  // two characters stay
      {"  #tag*  ", false, "#TAG*"},
      {"a,,b\r\n\r\n\tc", false, "A\nB\nC"},
      {"(", false, "_"},  // too short to trim
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    EXPECT_EQ(CleanPastedWords(c.pasted, lettersOnly(), c.caseSensitive), c.expected);
  }
}

// FilterCategoryName removes parentheses and '='. CategoryNameRefusal gives empty text for an
// accepted name and a reason for a blank or bracketed one.
TEST(CategoryNames, RefusedCharactersAndNames) {
  EXPECT_EQ(FilterCategoryName("A(B)"), "AB");
  EXPECT_EQ(FilterCategoryName("X=Y"), "XY");
  EXPECT_TRUE(CategoryNameRefusal("ECONOMY").isEmpty());
  EXPECT_FALSE(CategoryNameRefusal("  ").isEmpty());
  // The model file would read this line as a section.
  EXPECT_FALSE(CategoryNameRefusal("[PROTECTION]").isEmpty());
}

class PickerTest : public ::testing::Test {
 protected:
  // The tree has PRICES under ECONOMY, an empty HEALTH and a top-level word. UpdateExistingWords
  // runs after loading, and modelFileState is global, so it is reset for each test.
  void SetUp() override {
    model.tree.fromTabLines(
        {"ECONOMY", "\tPRICES", "\t\tinflation (1)", "\tjobs (1)", "HEALTH", "top (1)"});
    editor.UpdateExistingWords();
    modelFileState() = {};
  }
  TextProcessingSettings settings;
  TCategorizationModel model{settings};
  ChangeJournal journal;
  // editor is declared after model and journal, which it is built from.
  TreeEditor editor{model, journal};
  test::ScopedInteraction script;
};

// The picker holds only categories behind a <ROOT> node at index 0, so it has 4 nodes. fullPath
// includes <ROOT>, while location leaves it out.
TEST_F(PickerTest, CategoriesUnderRootWithPathsAndLocations) {
  const CategoryPicker p = CategoryPicker::fromTree(model.tree);
  ASSERT_EQ(p.size(), 4);
  EXPECT_EQ(p.nodes[0].text, "<ROOT>");
  EXPECT_EQ(p.fullPath(2), "\\<ROOT>\\ECONOMY\\PRICES");
  EXPECT_EQ(p.location(0), "\\");
  EXPECT_EQ(p.location(2), "\\ECONOMY\\PRICES");
  EXPECT_EQ(p.findLocation("\\ECONOMY\\PRICES"), 2);
  // findLocation also accepts a path without the leading backslash.
  EXPECT_EQ(p.findLocation("ECONOMY"), 1);
  // A location that no longer exists falls back to "<ROOT>".
  EXPECT_EQ(p.findLocation("\\GONE"), 0);
  EXPECT_EQ(p.findLocation(""), 0);
  EXPECT_EQ(p.findLocation("\\"), 0);

  // Links hold through edits made elsewhere: an insertion before and a rename.
  model.tree.add(nullptr, "AAA", 0);
  model.tree.findByFullName("\\ECONOMY\\PRICES")->text = "COSTS";
  CategoryItem* linked = p.modelItem(model.tree, 2);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->fullName(), "\\ECONOMY\\COSTS");
  // The <ROOT> node has no model item.
  EXPECT_EQ(p.modelItem(model.tree, 0), nullptr);
}

// An empty tree still gives the <ROOT> node, and it maps to no item.
TEST_F(PickerTest, EmptyTreeGivesOnlyRoot) {
  TCategorizationModel empty{settings};
  const CategoryPicker p = CategoryPicker::fromTree(empty.tree);
  ASSERT_EQ(p.size(), 1);
  EXPECT_EQ(p.modelItem(empty.tree, 0), nullptr);
}

// "A;B" adds two top-level categories. lastAdded is the picker index of the last one, which also
// becomes the tree's selected item.
TEST_F(PickerTest, AddCategoriesUnderRootAndRefusals) {
  CategoryPicker p = CategoryPicker::fromTree(model.tree);
  AddCategoriesResult r = AddCategories(p, 0, "A;B", model, editor);
  EXPECT_TRUE(r.ok);
  ASSERT_GE(r.lastAdded, 0);
  EXPECT_EQ(p.nodes[r.lastAdded].text, "B");
  EXPECT_NE(model.tree.findByFullName("\\A"), nullptr);
  EXPECT_NE(model.tree.findByFullName("\\B"), nullptr);
  EXPECT_EQ(model.tree.selected(), model.tree.findByFullName("\\B"));
  EXPECT_TRUE(model.isModified());
  // Adding categories clears DropPanelLoaded in the global file state.
  EXPECT_FALSE(modelFileState().DropPanelLoaded);
  EXPECT_TRUE(journal.isEmpty());  // categories write no change entry

  // PRICES exists deeper in the tree; it is refused, the other name is added.
  const int health = p.findLocation("\\HEALTH");
  model.tree.findByFullName("\\HEALTH")->checked = true;
  r = AddCategories(p, health, "PRICES\nCARE", model, editor);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.refused, QStringList{"PRICES"});
  EXPECT_EQ(script->texts("message"), QStringList{"Category PRICES already exists"});
  CategoryItem* care = model.tree.findByFullName("\\HEALTH\\CARE");
  ASSERT_NE(care, nullptr);
  EXPECT_TRUE(care->checked);  // under a checked parent
  EXPECT_EQ(p.location(r.lastAdded), "\\HEALTH\\CARE");
  EXPECT_EQ(p.modelItem(model.tree, r.lastAdded), care);
  // Words can go into the new category at once.
  EXPECT_TRUE(editor.AddInclusionWord("nurse", "\\HEALTH\\CARE", {}));
}

// Checking a node checks its whole subtree, A1, A11 and A2, but not the sibling branch B.
TEST_F(PickerTest, CheckMarksFollowTheSubtree) {
  CategoryPicker p =
      CategoryPicker::fromTabLines({"A", "\tA1", "\t\tw (1)", "\t\tA11", "\tA2", "B", "\tB1"});
  ASSERT_EQ(p.size(), 6);  // the word line is left out
  p.setChecked(0, true);
  EXPECT_TRUE(p.nodes[1].checked && p.nodes[2].checked && p.nodes[3].checked);
  EXPECT_FALSE(p.nodes[4].checked || p.nodes[5].checked);
  // Unchecking A1 clears A1 and A11 but leaves the parent A and the sibling A2 checked.
  p.setChecked(1, false);
  EXPECT_TRUE(p.nodes[0].checked);
  EXPECT_FALSE(p.nodes[1].checked || p.nodes[2].checked);
  EXPECT_TRUE(p.nodes[3].checked);
}

// "pri" matches PRICES despite the case, and its ancestors <ROOT> and ECONOMY are kept visible.
// found tells whether anything matched.
TEST_F(PickerTest, FilterKeepsParents) {
  const CategoryPicker p = CategoryPicker::fromTree(model.tree);
  bool found = false;
  EXPECT_EQ(p.filter("pri", &found), (std::vector<bool>{true, true, true, false}));
  EXPECT_TRUE(found);
  p.filter("zzz", &found);
  EXPECT_FALSE(found);
}

// "a word" is left out, leaving <ROOT> plus 9 categories. SubCategoryPath ends each path with a
// backslash and gives "" for the root.
TEST(SubCategoryPicker, PathsAndDeepLevels) {
  std::vector<CodeTreeItem> codes{{"Themes", 0, 0}, {"a word", 1, 2}, {"War", 1, 0}};
  for (int level = 2; level <= 8; ++level)
    codes.push_back({QStringLiteral("L%1").arg(level), level, 0});
  const CategoryPicker p = SubCategoryPicker(codes);
  ASSERT_EQ(p.size(), 10);
  EXPECT_EQ(SubCategoryPath(p, 0), "");
  EXPECT_EQ(SubCategoryPath(p, 1), "Themes\\");
  EXPECT_EQ(SubCategoryPath(p, 2), "Themes\\War\\");
  // Picker levels are one more than the code levels, and nodes at picker level 8 or deeper are
  // disabled.
  EXPECT_EQ(p.nodes[7].level, 7);
  EXPECT_TRUE(p.nodes[7].enabled);
  EXPECT_EQ(p.nodes[8].level, 8);
  EXPECT_FALSE(p.nodes[8].enabled);
  EXPECT_FALSE(p.nodes[9].enabled);
}

// --- Drop panel --------------------------------------------------------------------------------

TEST(DropTargets, FollowTheLocks) {
  // Locking exclusion removes EXCLUSION LIST and locking inclusion removes NEW CATEGORY;
  // SUBSTITUTION and <ROOT> stay in every case.
  struct Case {
    bool exclusion, inclusion;
    QStringList targets;
  } cases[] = {
      {false, false, {"EXCLUSION LIST", "SUBSTITUTION", "NEW CATEGORY", "<ROOT>"}},
      {true, false, {"SUBSTITUTION", "NEW CATEGORY", "<ROOT>"}},
      {false, true, {"EXCLUSION LIST", "SUBSTITUTION", "<ROOT>"}},
      {true, true, {"SUBSTITUTION", "<ROOT>"}},
  };
  for (const Case& c : cases) {
    ModelInformation info;
    info.setLock(ModelLock::Exclusion, c.exclusion);
    info.setLock(ModelLock::Inclusion, c.inclusion);
    EXPECT_EQ(DropTargets(info), c.targets);
  }
}

// The panel is checked at x values left of 0. With width 200, x from -199 to -5 and y from 0 to
// 299 are over it, and the narrow widths 10 and 11 disagree at x = -6.
TEST(MouseOverDropPanel, Boundaries) {
  struct Case {
    int width, height, x, y;
    bool over;
  } cases[] = {
      {200, 300, -100, 10, true},   {200, 300, -199, 0, true}, {200, 300, -200, 10, false},
      {200, 300, -5, 299, true},    {200, 300, -4, 10, false}, {200, 300, -100, -1, false},
      {200, 300, -100, 300, false}, {10, 300, -6, 10, false},  {11, 300, -6, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.x << "," << c.y);
    EXPECT_EQ(MouseOverDropPanel(c.width, c.height, c.x, c.y), c.over);
  }
}

// The hint follows the entry code: AA adds words into the category given as the second parameter,
// DE removes a word from the exclusion list, and AE adds one to it.
TEST(DropUndoHint, Texts) {
  JournalEntry added{"AA", 0, {"w;v", "\\A"}, 1};
  JournalEntry removed{"DE", 0, {"THE"}, 2};
  JournalEntry excluded{"AE", 0, {"OF"}, 3};
  EXPECT_EQ(DropUndoHint(added), "Undo Add w;v into category \\A");
  EXPECT_EQ(DropUndoHint(removed), "Undo Remove \"THE\" from Exclusion list");
  EXPECT_EQ(DropUndoHint(excluded), "Undo Add \"OF\" in Exclusion list");
}

class DropTest : public PickerTest {
 protected:
  // The engine hook excludes nothing. The undo hook removes lines from the global drop undo list,
  // which TearDown clears along with both hooks.
  void SetUp() override {
    PickerTest::SetUp();
    exclusionHooks().excludedByEngine = [](const QString&) { return false; };
    model.exclusionList = {"THE", "OF"};
    model.substitutions = {{"COLOUR", "COLOR"}, {"=X", "Y"}};
    dropUndoList().clear();
    undoHooks().removeDropUndoLines = [](int id) { dropUndoList().removeUndoId(id); };
  }
  void TearDown() override {
    exclusionHooks() = {};
    undoHooks() = {};
    dropUndoList().clear();
  }
  // Builds a selection from a tree path with the item's id and text. For a missing path the id is
  // 0 and the text is the path.
  DropSelection category(const QString& path) const {
    CategoryItem* item = model.tree.findByFullName(path);
    return {QString(), item ? item->id() : 0, item ? item->text : path};
  }
  ExclusionEditor exclusion{model, journal};
  SubstitutionEditor substitution{model, journal};
  // UndoService is declared last because it is built from every editor above it.
  UndoService undo{model, journal, editor, exclusion, substitution};
};

// The substitution row whose original starts with '=' is not listed, and category words show
// without their weight.
TEST_F(DropTest, WordListsOfTargetsAndCategories) {
  model.tree.add(model.tree.findByFullName("\\ECONOMY"), "apples (1)");
  EXPECT_EQ(DropWordList(model, target(kExclusionTarget)), (QStringList{"THE", "OF"}));
  EXPECT_EQ(DropWordList(model, target(kSubstitutionTarget)), QStringList{"COLOUR = COLOR"});
  EXPECT_TRUE(DropWordList(model, target(kNewCategoryTarget)).isEmpty());
  EXPECT_TRUE(DropWordList(model, target(kRootTarget)).isEmpty());
  // Direct words only, sorted.
  EXPECT_EQ(DropWordList(model, category("\\ECONOMY")), (QStringList{"apples", "jobs"}));
  EXPECT_TRUE(DropWordList(model, category("\\HEALTH")).isEmpty());
  // A category item "<ROOT>" lists the top level's words.
  EXPECT_EQ(DropWordList(model, {QString(), 0, "<ROOT>"}), QStringList{"top"});
  EXPECT_TRUE(DropWordList(model, DropSelection()).isEmpty());
}

TEST_F(DropTest, DropThenUndoRestoresTheModel) {
  const QStringList before = model.tree.toTabLines();
  const DropSelection prices = category("\\ECONOMY\\PRICES");
  // An edit in the main window between the panel's load and the drop.
  model.tree.findByFullName("\\ECONOMY")->text = "ECON";
  ASSERT_TRUE(MoveToDict("wage\r\nrent\n", prices, model, editor, exclusion, {}));
  EXPECT_NE(model.tree.findByFullName("\\ECON\\PRICES\\wage (1)"), nullptr);
  // CanUndoDrop reports an undo only when its last argument is true.
  ASSERT_TRUE(dropUndoList().AddUndoDropList(journal, "F0\twage|rent"));
  EXPECT_TRUE(CanUndoDrop(dropUndoList(), journal, true));
  EXPECT_FALSE(CanUndoDrop(dropUndoList(), journal, false));

  // After the undo the rename is reverted by hand, so the tree can be compared with its lines
  // before the drop.
  ASSERT_TRUE(undo.PerformUndoFromId(dropUndoList().lastUndoId(), true));
  model.tree.findByFullName("\\ECON")->text = "ECONOMY";
  EXPECT_EQ(model.tree.toTabLines(), before);
  EXPECT_TRUE(dropUndoList().isEmpty());
  EXPECT_FALSE(CanUndoDrop(dropUndoList(), journal, true));
}

// AE is the journal code recorded for a word added to the exclusion list.
TEST_F(DropTest, MoveToEachTarget) {
  EXPECT_TRUE(MoveToDict("AND", target(kExclusionTarget), model, editor, exclusion, {}));
  EXPECT_TRUE(model.exclusionList.contains("AND"));
  EXPECT_EQ(journal.entries().back().code, "AE");

  EXPECT_TRUE(MoveToDict("alone", target(kRootTarget), model, editor, exclusion, {}));
  EXPECT_NE(model.tree.findByFullName("\\alone (1)"), nullptr);

  // Both callbacks record what they were given. askSubstitution accepts each word, while
  // addToNewCategory refuses, so both drops return false.
  QStringList asked;
  MoveToDictActions actions;
  actions.askSubstitution = [&](const QString& w) {
    asked << w;
    return true;
  };
  actions.addToNewCategory = [&](const QStringList& words) {
    asked << words;
    return false;
  };
  // Substitutions are asked word by word; the words stay in the grid.
  EXPECT_FALSE(MoveToDict("A\nB", target(kSubstitutionTarget), model, editor, exclusion, actions));
  EXPECT_FALSE(MoveToDict("C\nD", target(kNewCategoryTarget), model, editor, exclusion, actions));
  EXPECT_EQ(asked, (QStringList{"A", "B", "C", "D"}));
  // No selection: nothing to do, and nothing refused.
  EXPECT_TRUE(MoveToDict("E", DropSelection(), model, editor, exclusion, actions));
  // A category deleted since the panel was filled takes nothing.
  const DropSelection health = category("\\HEALTH");
  model.tree.remove(model.tree.findByFullName("\\HEALTH"));
  EXPECT_FALSE(MoveToDict("F", health, model, editor, exclusion, actions));
}

// A drop undo line must point at a journal entry, so adding one fails while the journal is empty.
TEST_F(DropTest, UndoListLines) {
  DropUndoList list;
  EXPECT_FALSE(list.AddUndoDropList(journal, "x"));  // nothing to point at
  journal.record("AE", {"A"});
  const int first = journal.entries().back().undoId;
  // With PanelOrigin's text the line holds the journal's last undo id, then 0 and D, separated by
  // tabs.
  EXPECT_TRUE(list.AddUndoDropList(journal, PanelOrigin(journal)));
  EXPECT_EQ(list.lines(), QStringList{QString::number(first) + "\t0\tD"});
  journal.record("AE", {"B"});
  list.AddUndoDropList(journal, "P\tB");
  EXPECT_EQ(list.lastUndoId(), journal.entries().back().undoId);
  // Removing the newest id makes the previous entry the last one again.
  list.removeUndoId(list.lastUndoId());
  EXPECT_EQ(list.lastUndoId(), first);
}

}  // namespace
