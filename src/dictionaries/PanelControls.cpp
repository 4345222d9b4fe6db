/*
 * Holds the rules behind the controls around the category tree, as plain functions over the
 * settings and the tree. The setting functions change TextProcessingSettings and return which
 * level controls to show. The comment helpers convert between the stored form with character 8 and
 * the dialog's memo and label. The tree functions sort, read or trim the tree in place.
 */
#include "dictionaries/PanelControls.h"

#include <QRegularExpression>
#include <algorithm>

#include "dictionaries/CategoryTree.h"
#include "dictionaries/TreeEdits.h"
#include "services/Messages.h"
#include "services/ProgramState.h"

namespace vx {

bool AdjustMinFreq(TextProcessingSettings& s, bool postprocessingShown) {
  if (!s.MaxItems || !IsPredictiveCriterion(s.MaxItemCriteria)) return false;
  const bool removalHolds = s.ForceExclude && s.MinStat2 >= 10;
  bool changed = false;
  // This turns removal on with a minimum of 10, replacing its old minimum even when that was
  // higher but removal was off. Example: ForceInclude 0, removal off and MinStat2 3 give MinStat2
  // 10, both flags set and true.
  auto forceRemoval = [&] {
    if (s.MinStat2 < 10 || !s.ForceExclude) s.MinStat2 = 10;
    s.ForceExclude = true;
    s.MinStatF2 = true;
    changed = true;
  };
  // With ForceInclude 1, an inclusion minimum below 10 is raised. Without one, a low MinStat
  // forces removal instead, and a minimum of 10 or more changes nothing.
  if (s.ForceInclude == 1) {
    if (s.MinStatF && s.MinStat < 10) {
      s.MinStat = 10;
      s.MinStatF = true;
      changed = true;
    } else if (!s.MinStatF && s.MinStat < 10 && !removalHolds) {
      forceRemoval();
    }
  } else if (!removalHolds) {
    forceRemoval();
  }
  if (changed && postprocessingShown)
    ShowMessageText(QStringLiteral("Minimum frequency set to 10 or more!"));
  return changed;
}

LevelControls AsShownChange(TextProcessingSettings& s, bool treeEmpty) {
  if (treeEmpty) s.AsShown = 0;
  LevelControls c;
  c.includeLevelVisible = s.AsShown == 0 && s.CategorizationActive;
  c.catOnlyVisible = c.includeLevelVisible;
  return c;
}

CommentText SplitStoredComment(const QString& stored) {
  CommentText c;
  const qsizetype mark = stored.indexOf(QChar(8));
  if (mark < 0) {
    c.memo = stored;
    return c;
  }
  c.memo = stored.left(mark);
  bool ok = false;
  // Only the single character after the first character 8 is read, so "check", 8, "3" gives label
  // 3; a missing or non-digit character leaves 0.
  const int digit = stored.mid(mark + 1, 1).toInt(&ok);
  if (ok) c.label = digit;
  return c;
}

QString JoinComment(const QString& memo, int label) {
  if (memo.trimmed().isEmpty()) return {};
  // Labels are clamped to 0..5, so a label of 9 is stored as "5".
  return memo + QChar(8) + QString::number(std::clamp(label, 0, 5));
}

CategorizationControls LevelControlsOf(const TextProcessingSettings& s) {
  CategorizationControls c;
  c.asShownVisible = s.CategorizationActive;
  c.includeLevelVisible = s.CategorizationActive && s.AsShown == 0;
  c.collapseVisible = c.includeLevelVisible && s.IncludeLevel > 1;
  c.catOnlyVisible = c.collapseVisible;
  return c;
}

CategorizationControls CategorizationActiveClick(TextProcessingSettings& s, bool treeEmpty) {
  // This reads the switch after the click: off sets ForceInclude to 2, while on turns a 2 back
  // into 0 and keeps any other value.
  if (!s.CategorizationActive)
    s.ForceInclude = 2;
  else if (s.ForceInclude == 2)
    s.ForceInclude = 0;
  if (treeEmpty) s.AsShown = 0;
  return LevelControlsOf(s);
}

namespace {

void sortChildren(CategoryTree& tree, CategoryItem* parent,
                  const std::vector<std::unique_ptr<CategoryItem>>& children, bool categoriesToo) {
  // The pointers are copied before moving because the moves reorder the parent's children, and the
  // stable sort keeps equal items in their order.
  std::vector<CategoryItem*> order;
  for (const auto& c : children) order.push_back(c.get());
  std::stable_sort(order.begin(), order.end(), [categoriesToo](CategoryItem* a, CategoryItem* b) {
    return ItemLess(a->text, b->text, categoriesToo);
  });
  for (size_t i = 0; i < order.size(); ++i) tree.move(order[i], parent, static_cast<int>(i));
  for (CategoryItem* c : order) sortChildren(tree, c, c->children(), categoriesToo);
}

}  // namespace

void SortCategoryTree(CategoryTree& tree, bool categoriesToo) {
  sortChildren(tree, nullptr, tree.topItems(), categoriesToo);
}

int GetValidListItems(const std::vector<const CategoryItem*>& selected, QString& text,
                      const QString& separator) {
  QStringList pieces;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    const QString& t = (*it)->text;
    if (!t.contains(QStringLiteral(" ("))) continue;
    // The text is cut at the first "(", so "apple (3)" gives "apple".
    pieces << t.left(t.indexOf(u'(')).trimmed();
  }
  text = pieces.join(separator);
  return static_cast<int>(pieces.size());
}

void TrimTreeForTesting(CategoryTree& tree) {
  static const QRegularExpression weight(QStringLiteral("\\([^()]*\\)$"));
  for (const auto& top : tree.topItems()) {
    while (top->children().size() > 10) tree.remove(top->children().back().get());
  }
  tree.forEach([](CategoryItem& item) {
    // Only the trailing bracket is replaced, so "apple (3)" becomes "apple (1)".
    if (item.text.contains(QStringLiteral(" ("))) item.text.replace(weight, QStringLiteral("(1)"));
  });
}

QString TopLevelEntriesText(const CategoryTree& tree) {
  QStringList lines;
  for (const auto& top : tree.topItems()) {
    QStringList names;
    for (const auto& c : top->children()) names << c->text;
    // A top-level category without children gives an empty line.
    lines << names.join(u',');
  }
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace vx
