#pragma once
// The controls around the category tree that have rules of their own: the
// minimum frequency forced for predictive item criteria, the level of
// analysis, sorting the tree, the selected entries as text, and the two
// development commands of the tree panel.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

class CategoryItem;
class CategoryTree;
struct TextProcessingSettings;

// Criteria after the third ("Frequency", "Case occurrence", "TF*IDF") rank by
// a statistic against a predicting variable.
inline bool IsPredictiveCriterion(int criterion) { return criterion > 2; }

// With "Keep a maximum of" on and a predictive criterion: forces a minimum of
// 10 (the inclusion minimum, or the removal rule). True when a setting
// changed; shows "Minimum frequency set to 10 or more!" then, but only when
// `postprocessingShown`.
bool AdjustMinFreq(TextProcessingSettings& s, bool postprocessingShown);

// What the level controls show.
struct LevelControls {
  bool includeLevelVisible = false;
  bool catOnlyVisible = false;
};
// AsShownChange: an empty tree falls back to "Up to level".
LevelControls AsShownChange(TextProcessingSettings& s, bool treeEmpty);

// The controls that follow the categorization switch and the level: "Include"
// shows while categorization is on, the level while it counts up to a level,
// "Use full path" and "Categories only" only above level 1. Switching off
// grays "Add words with"; switching on shows it unchecked (a grayed box reads
// as unchecked), and an empty tree falls back to "Up to level".
struct CategorizationControls {
  bool asShownVisible = false;
  bool includeLevelVisible = false;
  bool collapseVisible = false;
  bool catOnlyVisible = false;
};
CategorizationControls CategorizationActiveClick(TextProcessingSettings& s, bool treeEmpty);
// The same visibility without touching the settings (a level typed or loaded).
CategorizationControls LevelControlsOf(const TextProcessingSettings& s);

// A stored item comment as the comment dialog shows it: the text before
// character 8, and the colour label digit after it (0 when there is none or it
// is not a digit).
struct CommentText {
  QString memo;
  int label = 0;
};
CommentText SplitStoredComment(const QString& stored);
// What the dialog leaves to store: the memo, character 8 and the label digit;
// empty when the memo holds only blanks.
QString JoinComment(const QString& memo, int label);

// Sorts every level of the tree by the items' comparison; with
// `categoriesToo` the categories are ordered as well (else they keep their
// order after the words).
void SortCategoryTree(CategoryTree& tree, bool categoriesToo);

// Selected entries (texts holding " ("), from the last to the first, cut
// before "(" and trimmed, joined with `separator`; returns their number.
int GetValidListItems(const std::vector<const CategoryItem*>& selected, QString& text,
                      const QString& separator);

// Development commands (debug mode): every top-level category cut to its first
// 10 children and every weight in brackets set to 1; and one line per
// top-level category with its first-level entries joined by ",".
void TrimTreeForTesting(CategoryTree& tree);
QString TopLevelEntriesText(const CategoryTree& tree);

}  // namespace vx
