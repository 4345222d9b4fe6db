/*
 * Exercises the dictionary tree editor against a categorization model and a change journal by
 * loading tab-indented tree lines, running one editor call and comparing the resulting lines,
 * journal codes and dialog texts. Every fixture test goes through load, which replaces the tree
 * and then refreshes the editor's word list, and reads the tree back with toTabLines. A scripted
 * interaction object hands out preset answers to questions and records messages, errors and
 * questions by kind, so tests set answers before a call and clear it between phases. The last two
 * tests call free functions of the text processing page without the fixture.
 */
#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/TreeEdits.h"

using namespace vx;

namespace {

class TreeEditsTest : public ::testing::Test {
 protected:
  // Refreshes the editor's word list after the tree is replaced, so each table case starts from
  // the words of its own lines rather than a previous case's.
  void load(const QStringList& lines) {
    model.tree.fromTabLines(lines);
    editor.UpdateExistingWords();
  }
  QStringList tree() const { return model.tree.toTabLines(); }
  // Paths use backslash-separated full names, and a word's name includes its weight, as in "\\A\\x
  // (1)".
  CategoryItem* item(const QString& path) const { return model.tree.findByFullName(path); }
  // Journal codes in the order they were recorded, so a test can check both which edits were
  // logged and how many.
  QStringList codes() const {
    QStringList out;
    for (const JournalEntry& e : journal.entries()) out << e.code;
    return out;
  }

  TextProcessingSettings settings;
  TCategorizationModel model{settings};
  ChangeJournal journal;
  // Members are built in declaration order, so settings, model and journal already exist when the
  // editor takes references to them.
  TreeEditor editor{model, journal};
  test::ScopedInteraction script;
};

TEST_F(TreeEditsTest, InsertionPlaceTable) {
  struct Case {
    const char* name;
    QStringList tree;
    const char* word;
    const char* path;
    bool overlap;
    QStringList expected;
    bool added;
  } cases[] = {
      {"between its neighbours",
       {"POLITICS", "\tballot (1)", "\ttax (1)", "\tzone (1)", "\tzulu (1)"},
       "vote",
       "POLITICS",
       false,
       {"POLITICS", "\tballot (1)", "\ttax (1)", "\tvote (1)", "\tzone (1)", "\tzulu (1)"},
       true},
      {"before the last word it goes after it",
       {"POLITICS", "\tballot (1)", "\tzone (1)"},
       "vote",
       "\\POLITICS",
       false,
       {"POLITICS", "\tballot (1)", "\tzone (1)", "\tvote (1)"},
       true},
      {"first",
       {"A", "\tm (1)", "\tn (1)"},
       "b",
       "\\A",
       false,
       {"A", "\tb (1)", "\tm (1)", "\tn (1)"},
       true},
      {"empty path: top level", {"A"}, "w", "", false, {"A", "w (1)"}, true},
      {"a path without the backslash",
       {"A", "\tB"},
       "w",
       "A\\B",
       false,
       {"A", "\tB", "\t\tw (1)"},
       true},
      {"never inside a sub-category",
       {"A", "\tm (1)", "\tS", "\t\tx (1)", "\tz (1)"},
       "p",
       "\\A",
       false,
       {"A", "\tm (1)", "\tS", "\t\tx (1)", "\tz (1)", "\tp (1)"},
       true},
      {"a category named with ( takes nothing", {"F(X)"}, "w", "\\F(X)", false, {"F(X)"}, false},
      {"unknown path", {"A"}, "w", "\\B", false, {"A"}, false},
      {"duplicate, overlaps off",
       {"A", "\tw (1)", "B"},
       "W",
       "\\B",
       false,
       {"A", "\tw (1)", "B"},
       false},
      {"duplicate given with its weight",
       {"A", "\tw (1)", "B"},
       "w (2)",
       "\\B",
       false,
       {"A", "\tw (1)", "B"},
       false},
      {"duplicate, overlaps on",
       {"A", "\tw (1)", "B"},
       "w (2)",
       "\\B",
       true,
       {"A", "\tw (1)", "B", "\tw (2)"},
       true},
  };
  // Each case reloads its own tree and sets Overlap, so a duplicate case cannot leak into the next
  // one. With ballot, tax, zone and zulu, "vote" lands after tax. With only ballot and zone it is
  // appended after zone. A bare word gets the weight " (1)".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.tree);
    settings.Overlap = c.overlap;
    EXPECT_EQ(editor.AddInclusionWord(c.word, c.path, {}, 0, true), c.added);
    EXPECT_EQ(tree(), c.expected);
  }
}

// The list is split on CRLF and the empty line is dropped, so x and "y (0.5)" are added and w is
// reported as existing. One "AA" entry joins the added words with ';' and stores the path with a
// leading backslash even though "B" was given.
TEST_F(TreeEditsTest, ListInsertionReportsAndJournalsOnce) {
  load({"A", "\tw (1)", "B"});
  const AddWordsResult r = editor.AddAllInclusionWOrds("x\r\nw\r\n\r\ny (0.5)\r\n", "B", {});
  EXPECT_EQ(r.added, QStringList({"x", "y (0.5)"}));
  EXPECT_EQ(r.existing, QStringList({"w"}));
  EXPECT_EQ(tree(), QStringList({"A", "\tw (1)", "B", "\tx (1)", "\ty (0.5)"}));
  ASSERT_EQ(journal.size(), 1);
  EXPECT_EQ(journal.entries()[0].code, "AA");
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"x;y (0.5)", "\\B"}));
  EXPECT_EQ(script->texts("message"),
            QStringList({"WARNING! 2 word(s) have been added but the following 1 word(s) "
                         "already exist:\r\n\r\nw"}));
  EXPECT_EQ(editor.AlreadyExistingWordsText, "w\r\n");

  script->clear();
  // An unknown category produces only a message. The journal still holds the single earlier entry.
  editor.AddAllInclusionWOrds("q", "\\NOWHERE", {});
  EXPECT_EQ(script->texts("message"),
            QStringList({"The category \\NOWHERE does not exist. 1 word(s) not added:\r\n\r\nq"}));
  EXPECT_EQ(journal.size(), 1);
}

// Entry lines are tab-joined. fromLine also accepts a comma as the decimal separator, turning
// "46000,25" into 46000.25, and rejects a non-numeric time.
TEST_F(TreeEditsTest, JournalLinesAndUndoIds) {
  JournalEntry e{"AA", 46000.25, {"a;b", "\\A"}, 5};
  EXPECT_EQ(e.line(), "AA\t46000.25\ta;b\t\\A");
  const auto back = JournalEntry::fromLine("AA\t46000,25\ta;b\t\\A");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->time, 46000.25);
  EXPECT_EQ(back->fields, QStringList({"a;b", "\\A"}));
  EXPECT_FALSE(JournalEntry::fromLine("AA\tnot a time"));
  const int a = journal.record("AE", {"x"}).undoId;
  const int b = journal.record("AE", {"y"}).undoId;
  EXPECT_NE(a, b);
  // Removing by undo id drops just that entry, leaving the "y" record.
  EXPECT_TRUE(journal.removeUndoId(a));
  EXPECT_EQ(journal.size(), 1);
}

TEST_F(TreeEditsTest, RemovingCategoriesAsksOnceAndTakesReferencingRules) {
  // Non-breaking spaces separate the parts of the rule text. R1 and R3 reference #A and R2
  // references #B, a subcategory of A, which gives the count of 3 in the second question.
  const QString nb(QChar(0x00A0));
  const QStringList start{"A",
                          "\tB",
                          "\t\tx (1)",
                          "C",
                          "\t@R1 [#A" + nb + "AND" + nb + "y" + nb + "/A" + nb + "/D5] (1)",
                          "\t@R2 [#B] (1)",
                          "\t@R3 [#A] (1)",
                          "\tz (1)"};
  load(start);
  // Yes to the first question and No to the rule question leaves the tree and the journal
  // untouched.
  script->answers = {mrYes, mrNo};
  editor.Remove({item("\\A")});
  EXPECT_EQ(script->texts("question"),
            QStringList({"Are you sure you want to delete this category?",
                         "3 rule(s) referencing this category or its subcategories will be "
                         "deleted. Do you want to continue?"}));
  EXPECT_EQ(tree(), start);
  EXPECT_TRUE(journal.isEmpty());

  script->clear();
  script->answers = {mrYes, mrYes};
  // With both answers Yes, A, its subtree and all three rules go. Only z remains under C, and one
  // "DA" entry is written.
  editor.Remove({item("\\A")});
  EXPECT_EQ(tree(), QStringList({"C", "\tz (1)"}));
  EXPECT_EQ(codes(), QStringList({"DA"}));
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"A", ""}));

  // Several categories: one question, No stops before anything goes.
  load({"P", "\tp (1)", "Q", "\tq (1)", "r (1)"});
  script->clear();
  script->answers = {mrNo};
  // The three-item selection still asks only one question. After No both categories stay, but the
  // top-level word "r (1)" is gone from the result.
  editor.Remove({item("\\P"), item("\\Q"), item("\\r (1)")});
  EXPECT_EQ(script->texts("question").size(), 1);
  EXPECT_EQ(tree(), QStringList({"P", "\tp (1)", "Q", "\tq (1)"}));
}

TEST_F(TreeEditsTest, RenameReKeysDescriptionAndComments) {
  load({"A", "\tB", "\t\tx (1)"});
  model.info.SetCategoryDescription("\\A\\B", "old text");
  model.info.SetItemComment("\\A\\B\\x (1)", "note");
  // The new name is trimmed from "  C " to "C". The description and the item comment are re-keyed
  // from \A\B to \A\C, and the category ends up locked. The "CA" entry holds the old name followed
  // by the new one.
  editor.EditCategory(*item("\\A\\B"), "  C ", true, false, "new text");
  EXPECT_EQ(tree(), QStringList({"A", "\tC", "\t\tx (1)"}));
  EXPECT_EQ(model.info.CategoryDescription("\\A\\C"), "new text");
  EXPECT_TRUE(model.info.CategoryDescription("\\A\\B").isEmpty());
  EXPECT_EQ(model.info.GetItemComment("\\A\\C\\x (1)"), "note");
  EXPECT_TRUE(model.info.IsCategoryLocked("\\A\\C"));
  ASSERT_EQ(codes(), QStringList({"CA"}));
  EXPECT_EQ(journal.entries()[0].fields.mid(0, 2), QStringList({"B", "C"}));
}

TEST_F(TreeEditsTest, EditingWordsJournalsEditsOnly) {
  load({"A", "\tx (1)", "\ty (2)", "B"});
  const std::vector<CategoryItem*> sel{item("\\A\\x (1)"), item("\\A\\y (2)")};
  EXPECT_TRUE(CanEditSelection(sel));
  EXPECT_TRUE(TreeEditor::EditWordsRefusal(sel).isEmpty());
  // The selected words are replaced by the lines of the text under \B, giving u (1) and x (1)
  // there and emptying A. One "EA" entry is written per selected item, and the first names y (2).
  editor.EditWords(sel, "u\r\nx", "\\B");
  EXPECT_EQ(tree(), QStringList({"A", "B", "\tu (1)", "\tx (1)"}));
  EXPECT_EQ(codes(), QStringList({"EA", "EA"}));
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"\\A\\y (2)", "\\B", "u\r\nx"}));

  load({"A", "\tx (1)", "\t~re (1)", "\t@R [x] (1)", "B", "\tz (1)"});
  // Names starting with ~ and @ count as regular expressions and rules, which cannot be edited
  // together with plain words.
  EXPECT_EQ(TreeEditor::EditWordsRefusal({item("\\A\\x (1)"), item("\\A\\~re (1)")}),
            "Cannot edit items and regular expressions at the same time");
  EXPECT_EQ(TreeEditor::EditWordsRefusal({item("\\A\\x (1)"), item("\\A\\@R [x] (1)")}),
            "Cannot edit items and rules at the same time");
  // A selection is not editable when it spans two categories or mixes a word with a category.
  EXPECT_FALSE(CanEditSelection({item("\\A\\x (1)"), item("\\B\\z (1)")}));
  EXPECT_FALSE(CanEditSelection({item("\\A\\x (1)"), item("\\B")}));
}

TEST_F(TreeEditsTest, MoveRefusesTheOwnSubtreeButMovesTheWords) {
  load({"A", "\tS", "\tw (1)", "B", "\tv (1)"});
  // Moving A into its own subcategory S raises an error, but the word v from B is still moved into
  // S. Only that move is journaled, with its old and new full paths.
  editor.MoveItems({item("\\A"), item("\\B\\v (1)")}, item("\\A\\S"));
  EXPECT_EQ(script->texts("error"),
            QStringList({"Cannot move a category into one of his own subcatgory"}));
  EXPECT_EQ(tree(), QStringList({"A", "\tS", "\t\tv (1)", "\tw (1)", "B"}));
  ASSERT_EQ(codes(), QStringList({"MA"}));
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"\\B\\v (1)", "\\A\\S\\v (1)"}));
}

// Source and target index the loaded lines in order, counting from 0. A drop is journaled only
// when the item's full path changes, so a reorder under the same parent logs nothing.
TEST_F(TreeEditsTest, DropTable) {
  struct Case {
    const char* name;
    QStringList tree;
    int source, target;
    bool alt;
    int answer;  // to the top-level question; 0 when none is asked
    QStringList expected;
    bool journaled;  // only a changed path is journaled
  } cases[] = {
      {"category on a top-level category, No: sub-category",
       {"A", "B", "\tx (1)"},
       0,
       1,
       false,
       mrNo,
       {"B", "\tx (1)", "\tA"},
       true},
      {"category on a top-level category, Yes: before it",
       {"A", "\ty (1)", "B", "C"},
       3,
       2,
       false,
       mrYes,
       {"A", "\ty (1)", "C", "B"},
       false},
      {"word onto a category", {"A", "\tx (1)", "B"}, 1, 2, false, 0, {"A", "B", "\tx (1)"}, true},
      {"Alt held: beside the target",
       {"A", "\tx (1)", "\ty (1)", "B", "\tz (1)"},
       4,
       1,
       true,
       0,
       {"A", "\tz (1)", "\tx (1)", "\ty (1)", "B"},
       true},
      {"source before the target: after it",
       {"A", "\tx (1)", "\ty (1)", "\tz (1)"},
       1,
       2,
       true,
       0,
       {"A", "\ty (1)", "\tx (1)", "\tz (1)"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.tree);
    journal.clear();
    script->clear();
    // An answer is queued only when the case expects the top-level question, so any extra question
    // would show up in the count check.
    if (c.answer) script->answers = {c.answer};
    EXPECT_TRUE(editor.Drop(c.source, c.target, c.alt));
    EXPECT_EQ(script->texts("question").size(), c.answer ? 1u : 0u);
    EXPECT_EQ(tree(), c.expected);
    EXPECT_EQ(codes(), c.journaled ? QStringList({"MA"}) : QStringList());
  }
}

TEST_F(TreeEditsTest, CheckingACategoryChecksItsSubtreeOnly) {
  load({"A", "\tB", "\t\tx (1)", "\ty (1)", "C", "\tz (1)"});
  // Checking A marks A, B, x and y but leaves C and z unchecked.
  editor.SetItemChecked(*item("\\A"), true);
  QStringList checked;
  model.tree.forEach([&](CategoryItem& i) {
    if (i.checked) checked << i.text;
  });
  EXPECT_EQ(checked, QStringList({"A", "B", "x (1)", "y (1)"}));
}

TEST(TextProcessingPage, RefreshButtonsTable) {
  // An input whose first field is true yields no button state. The table below dereferences the
  // result only for inputs whose first field is false.
  EXPECT_FALSE(RefreshButtons({true}));
  struct Case {
    const char* name;
    PageInputs in;
    bool add, remove, edit, sort, comment, save, del;
  } cases[] = {
      {"no model chosen",
       {false, false, 5, true, true, {}},
       false,
       false,
       false,
       false,
       false,
       true,
       true},
      {"model, nothing selected",
       {false, true, 5, false, true, {}},
       true,
       false,
       false,
       true,
       false,
       true,
       true},
      {"model, selection",
       {false, true, 5, true, true, {}},
       true,
       true,
       true,
       true,
       true,
       true,
       true},
      {"selection that cannot be edited",
       {false, true, 5, true, false, {}},
       true,
       true,
       false,
       true,
       true,
       true,
       true},
      {"one item: no sort",
       {false, true, 1, true, true, {}},
       true,
       true,
       true,
       false,
       true,
       true,
       true},
      {"without M",
       {false, true, 5, true, true, {false, true, true, true, true}},
       false,
       false,
       false,
       false,
       false,
       false,
       false},
      {"without S",
       {false, true, 5, true, true, {true, false, true, true, true}},
       true,
       true,
       true,
       true,
       true,
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageButtons b = *RefreshButtons(c.in);
    EXPECT_EQ(b.AddBtn, c.add);
    EXPECT_EQ(b.RemoveBtn, c.remove);
    EXPECT_EQ(b.EditButton, c.edit);
    EXPECT_EQ(b.SortBtn, c.sort);
    EXPECT_EQ(b.CommentBtn, c.comment);
    EXPECT_EQ(b.SaveCategorizationDlg, c.save);
    EXPECT_EQ(b.DeleteCategorizationDlg, c.del);
    // forceKeepAutospell always mirrors the missing M right. Without M every button is off,
    // including save and delete.
    EXPECT_EQ(b.forceKeepAutospell, !c.in.rights.M);
  }
}

TEST(TextProcessingPage, CountsImagesAndOrder) {
  CategoryTree tree;
  tree.fromTabLines({"A", "\ta (1)", "\tb (1)", "\tc (1)", "B", "\td (1)", "\te (1)", "C",
                     "\tf (1)", "\tg (1)", "\th (1)", "\ti (1)"});
  // Twelve lines hold 3 categories and 9 words, and only the words are counted as items.
  EXPECT_EQ(CategorizationCountText(tree), "9 item(s) in 3 categorie(s)");
  TextProcessingSettings settings;
  TCategorizationModel model{settings};
  EXPECT_EQ(DictionaryCountText(2, model), "0 substitution(s)");
  model.substitutions = {{"A", "B"}, {"C", "D"}};
  model.exclusionList = {"THE"};
  EXPECT_EQ(DictionaryCountText(2, model), "2 substitution(s)");
  EXPECT_EQ(DictionaryCountText(3, model), "1 stop word(s)");
  // Index 2 counts substitution pairs, 3 counts exclusion-list entries, and 0 gives an empty
  // string.
  EXPECT_EQ(DictionaryCountText(0, model), "");

  CategoryItem item;
  struct Case {
    const char* text;
    bool locked, concealed, expanded;
    int image;
  } cases[] = {
      {"f(x) (1)", false, false, false, 0}, {"VOTE (1)", false, false, false, 2},
      {"VOTE (0)", false, false, false, 2}, {"A", true, true, true, 7},
      {"A", true, false, false, 3},         {"A", false, false, true, 1},
  };
  // The image depends on the item's text and on the locked, concealed and expanded flags. "f(x)
  // (1)" gives 0, a weighted word gives 2 whether its weight is 0 or 1, and category A gives 7, 3
  // or 1 depending on the flags.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    item.text = c.text;
    item.expanded = c.expanded;
    EXPECT_EQ(ItemImage(item, c.locked, c.concealed), c.image);
  }
  // With the last argument false, a word sorts before a category even when its letter comes later.
  // With true, two categories compare by name. "apple" sorts before "Banana", so capital letters
  // do not sort ahead of lowercase ones.
  EXPECT_TRUE(ItemLess("b (1)", "A", false));
  EXPECT_FALSE(ItemLess("B", "A", false));
  EXPECT_TRUE(ItemLess("B", "C", true));
  EXPECT_TRUE(ItemLess("apple (1)", "Banana (1)", false));
}

}  // namespace
