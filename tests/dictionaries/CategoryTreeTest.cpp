/*
 * Checks CategoryTree, which holds dictionary categories and entries and loads from and saves to
 * tab-indented lines, where the number of leading tabs gives an item's depth. The fixed cases
 * cover the round trip, names and lookups, visibility through expanded ancestors, skipped
 * malformed lines, deep nesting, and moves and removes. A randomised test then applies inserts,
 * removes and moves both to the tree and to a flat list of lines, which the helpers levelOf and
 * subtreeEnd edit. After every step the saved lines must match the list.
 */
#include <gtest/gtest.h>

#include <random>

#include "dictionaries/CategoryTree.h"

using namespace vx;

namespace {

TEST(CategoryTree, TabLinesRoundTripAndNames) {
  const QStringList lines = {"Emotions",   "\tPositive",  "\t\tHAPPY (1)", "\t\tGLAD (1)",
                             "\tNegative", "\t\tSAD (1)", "Other",         "TOP (2)"};
  CategoryTree tree;
  // fromTabLines returns a list of problems, so an empty result means every line was accepted.
  EXPECT_TRUE(tree.fromTabLines(lines).empty());
  EXPECT_EQ(tree.toTabLines(), lines);
  // count() includes items at every depth (8 here), and maxLevel() is the deepest tab count (2,
  // from the word lines).
  EXPECT_EQ(tree.count(), 8);
  EXPECT_EQ(tree.maxLevel(), 2);

  // itemAt counts items in the order their lines were written: 0 Emotions, 1 Positive, 2 HAPPY, 3
  // GLAD, 4 Negative, 5 SAD.
  CategoryItem* glad = tree.itemAt(3);
  ASSERT_NE(glad, nullptr);
  EXPECT_EQ(glad->text, "GLAD (1)");
  EXPECT_EQ(glad->level(), 2);
  // fullName starts with the separator and then joins the text of each ancestor down to the item
  // itself.
  EXPECT_EQ(glad->fullName(u'\\'), "\\Emotions\\Positive\\GLAD (1)");
  EXPECT_EQ(glad->parent()->fullName(u'/'), "/Emotions/Positive");
  EXPECT_EQ(tree.absoluteIndex(glad), 3);
  EXPECT_EQ(tree.findByFullName("\\Emotions\\Negative\\SAD (1)"), tree.itemAt(5));
  // With Qt::CaseInsensitive, a lower-case path still finds the top item.
  EXPECT_EQ(tree.findByFullName("\\emotions", u'\\', Qt::CaseInsensitive), tree.itemAt(0));
  EXPECT_EQ(tree.findById(glad->id()), glad);
}

TEST(CategoryTree, VisibilityNeedsEveryAncestorExpanded) {
  CategoryTree tree;
  tree.fromTabLines({"A", "\tB", "\t\tWORD (1)"});
  CategoryItem* a = tree.itemAt(0);
  CategoryItem* b = tree.itemAt(1);
  CategoryItem* word = tree.itemAt(2);
  EXPECT_TRUE(a->isVisible());
  // A top item shows with nothing expanded. A word two levels down needs both A and B expanded,
  // and expanding only B is not enough.
  EXPECT_FALSE(word->isVisible());
  b->expanded = true;
  EXPECT_FALSE(word->isVisible());
  a->expanded = true;
  EXPECT_TRUE(word->isVisible());
}

TEST(CategoryTree, MalformedLinesAreSkippedAndNamed) {
  CategoryTree tree;
  const auto problems = tree.fromTabLines(
      {"\tORPHAN (1)", "A", "\t\t\tTOO_DEEP (1)", "\tB", "\t\tX\tY", "\t\tWORD (1)"});
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].line, 1);
  EXPECT_EQ(problems[1].line, 3);
  EXPECT_EQ(problems[2].line, 5);
  EXPECT_EQ(tree.toTabLines(), QStringList({"A", "\tB", "\t\tWORD (1)"}));
}

TEST(CategoryTree, DeepTreesHaveNoLevelLimit) {
  QStringList lines;
  for (int level = 0; level < 40; ++level)
    lines << QString(level, u'\t') + QString("L%1").arg(level);
  // The leaf sits at level 40, one below L39, so each line is exactly one deeper than the one
  // before.
  lines << QString(40, u'\t') + "LEAF (1)";
  CategoryTree tree;
  EXPECT_TRUE(tree.fromTabLines(lines).empty());
  EXPECT_EQ(tree.maxLevel(), 40);
  EXPECT_EQ(tree.toTabLines(), lines);
}

TEST(CategoryTree, MoveRefusesOwnSubtreeAndRemoveDropsSelection) {
  CategoryTree tree;
  tree.fromTabLines({"A", "\tB", "\t\tW (1)", "C"});
  CategoryItem* a = tree.itemAt(0);
  CategoryItem* b = tree.itemAt(1);
  CategoryItem* c = tree.itemAt(3);
  // B lies inside A's subtree, so moving A under B is refused, and so is moving A under itself.
  EXPECT_FALSE(tree.move(a, b));
  EXPECT_FALSE(tree.move(a, a));
  // The move appends B, together with its child W, as the last child of C and re-indents both one
  // level under C.
  EXPECT_TRUE(tree.move(b, c));
  EXPECT_EQ(tree.toTabLines(), QStringList({"A", "C", "\tB", "\t\tW (1)"}));
  // After the move, index 3 is W. Removing C also removes its descendants B and W, so the
  // selection is cleared.
  tree.setSelected(tree.itemAt(3));
  tree.remove(c);
  EXPECT_EQ(tree.selected(), nullptr);
  EXPECT_EQ(tree.toTabLines(), QStringList({"A"}));
}

// Counts every tab in the line. Reference lines only use tabs as indentation, so this count is the
// line's depth.
int levelOf(const QString& line) { return static_cast<int>(line.count(u'\t')); }

// One past the last line of the subtree that starts at `at` (-1: the whole list).
int subtreeEnd(const QStringList& lines, int at) {
  // The value -1 stands for the root, whose subtree is the whole list.
  if (at < 0) return static_cast<int>(lines.size());
  int end = at + 1;
  while (end < lines.size() && levelOf(lines[end]) > levelOf(lines[at])) ++end;
  return end;
}

// Random inserts, moves and removes against a plain list of tab-indented lines.
TEST(CategoryTree, EditsAgreeWithFlatReference) {
  // A fixed seed makes the run repeatable, and SCOPED_TRACE prints the seed with any failure.
  const unsigned seed = 20261212;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  CategoryTree tree;
  QStringList ref;
  for (int step = 0; step < 600; ++step) {
    const auto items = tree.items();
    const int n = static_cast<int>(items.size());
    // Until three items exist, only inserts happen, so removes and moves always have items to
    // pick.
    const int action = n < 3 ? 0 : static_cast<int>(rng() % 3);
    if (action == 0) {
      // One time in four, the new item goes to the top level even when items exist.
      CategoryItem* parent = n == 0 || rng() % 4 == 0 ? nullptr : items[rng() % n];
      const int childCount =
          static_cast<int>(parent ? parent->children().size() : tree.topItems().size());
      // pos ranges over 0..childCount inclusive, and pos equal to childCount appends after the
      // last child.
      const int pos = static_cast<int>(rng() % (childCount + 1));
      const int p = parent ? tree.absoluteIndex(parent) : -1;
      const int level = p < 0 ? 0 : levelOf(ref[p]) + 1;
      // The reference line goes before the pos-th child, or at the end of the parent.
      int at = subtreeEnd(ref, p);
      int seen = 0;
      // Walks from child to child by skipping each child's subtree. For example, with A, \tB,
      // \t\tW, \tC and parent A (p 0), pos 1 passes B at index 1 and stops at C at index 3.
      for (int i = p + 1; i < subtreeEnd(ref, p); i = subtreeEnd(ref, i)) {
        if (seen++ == pos) {
          at = i;
          break;
        }
      }
      const QString text = QString("I%1").arg(step);
      ref.insert(at, QString(level, u'\t') + text);
      tree.add(parent, text, pos);
    } else if (action == 1) {
      CategoryItem* victim = items[rng() % n];
      const int at = tree.absoluteIndex(victim);
      ref.erase(ref.begin() + at, ref.begin() + subtreeEnd(ref, at));
      tree.remove(victim);
    } else {
      CategoryItem* item = items[rng() % n];
      CategoryItem* target = rng() % 3 == 0 ? nullptr : items[rng() % n];
      // Mirrors the tree's rule: moving an item under itself or under one of its descendants must
      // be refused.
      const bool allowed = !(target && (target == item || target->isDescendantOf(item)));
      if (allowed) {
        const int at = tree.absoluteIndex(item);
        const int end = subtreeEnd(ref, at);
        QStringList moved = ref.mid(at, end - at);
        ref.erase(ref.begin() + at, ref.begin() + end);
        int t = target ? tree.absoluteIndex(target) : -1;
        // Removing the block shifts a later target up by the block's length. The target cannot lie
        // inside the block, because such moves were excluded above.
        if (t > at) t -= end - at;
        // The shift re-indents the block so its head sits one level under the target, or at level
        // 0 when there is no target.
        const int shift = (t < 0 ? 0 : levelOf(ref[t]) + 1) - levelOf(moved[0]);
        for (QString& l : moved) {
          if (shift > 0) l.prepend(QString(shift, u'\t'));
          if (shift < 0) l.remove(0, -shift);
        }
        // The block goes after the target's whole subtree, which makes it the target's last child.
        const int insertAt = subtreeEnd(ref, t);
        for (int k = 0; k < moved.size(); ++k) ref.insert(insertAt + k, moved[k]);
      }
      EXPECT_EQ(tree.move(item, target), allowed);
    }
    ASSERT_EQ(tree.toTabLines(), ref) << "step " << step;
  }
  // Loading the final lines into a fresh tree checks that every edited result parses without
  // problems.
  CategoryTree copy;
  ASSERT_TRUE(copy.fromTabLines(ref).empty());
  EXPECT_EQ(copy.toTabLines(), ref);
}

}  // namespace
