#pragma once
// Edits of the category tree: words inserted into a category (the one way
// other windows add to the dictionary), removal with the rules that name a
// category, renaming, editing of words, moves and drops. Every edit marks the
// model changed and is journaled ("AA", "DA", "CA", "EA", "MA").
//
// Paths are "\"-joined from the top ("\A\B"); "\" is the root. Words are
// looked up by their text before " (" without regard to letter case.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace vx {

class CategoryItem;
class CategoryTree;
class ChangeJournal;
class TCategorizationModel;

// An item's parent path: "\" for a top-level item.
QString ParentPath(const CategoryItem& item);
// True for a category: its text holds no " (".
bool IsCategoryItem(const CategoryItem& item);

enum class InsertResult { Added, Exists, NoCategory, Empty };

struct AddWordsResult {
  QStringList added;
  QStringList existing;  // refused: already in the dictionary
  QStringList orphaned;  // refused: the category does not exist
  int undoId = -1;       // the "AA" entry, -1 when nothing was added
};

class TreeEditor {
 public:
  explicit TreeEditor(TCategorizationModel& model, ChangeJournal& journal);

  // Weight written for words given without one (the Add Words dialog's weight).
  QString ToWeight = QStringLiteral("1");
  // Words that could not be added by the last list insertion, one per line.
  QString AlreadyExistingWordsText;
  // Raised by edits; the windows that keep copies of the tree reset them.
  bool MatchingWordsStale = false;
  bool ReloadCategoryChoice = false;
  bool DropPanelLoaded = true;

  // The words of the tree, rebuilt from it.
  void UpdateExistingWords();
  bool isExistingWord(const QString& word) const;

  InsertResult insertWord(const QString& word, const QString& categoryPath, const QString& comment);
  bool AddInclusionWord(const QString& word, const QString& categoryPath, const QString& comment,
                        int unused = 0, bool quiet = false);
  // One item per line of `words`; one "AA" entry; warnings for refused words.
  AddWordsResult AddAllInclusionWOrds(const QString& words, const QString& categoryPath,
                                      const QString& comment);

  // Removes the items (several: from the last to the first in tree order);
  // asks once before deleting categories and before deleting referencing rules.
  void Remove(const std::vector<CategoryItem*>& selection);

  // Rename and attributes of a category (the Edit Category dialog's OK).
  void EditCategory(CategoryItem& item, const QString& typedName, bool locked, bool hidden,
                    const QString& description);
  // Refusal message for a selection whose words cannot be edited together;
  // empty when they can.
  static QString EditWordsRefusal(const std::vector<CategoryItem*>& selection);
  // Replaces the selected words by `words` in `targetPath` (the Add Words
  // dialog's OK in change mode).
  void EditWords(const std::vector<CategoryItem*>& selection, const QString& words,
                 const QString& targetPath);

  // Moves the item as the last child of `parent` (nullptr: top level). False
  // (with a message) when `parent` lies in the item's own subtree.
  bool MoveTreeItem(CategoryItem* item, CategoryItem* parent);
  void MoveItems(const std::vector<CategoryItem*>& selection, CategoryItem* parent);

  // Drops the item at `source` onto the item at `target` (absolute indexes).
  // False when nothing moved.
  bool Drop(int source, int target, bool altHeld);

  // Checks or unchecks the item and its subtree.
  void SetItemChecked(CategoryItem& item, bool checked);

  // Called after each command that changed the tree.
  std::function<void()> changed;

 private:
  CategoryItem* categoryByPath(const QString& path);
  void indexCategories();
  bool DeleteTreeEntry(CategoryItem* item, bool& askedCategory, bool& stop);
  void noteChange();
  void addWord(const QString& text);
  void dropWord(const QString& text);

  TCategorizationModel& model_;
  ChangeJournal& journal_;
  QHash<QString, int> words_;  // upper-cased word -> occurrences
  QHash<QString, CategoryItem*> categories_;
  bool categoriesIndexed_ = false;
};

// The editor of the main window's model.
TreeEditor& treeEditor();

// --- What the page shows --------------------------------------------------------------------

// "Modify categorization model items" (M), "Select a different categorization
// model" (S), "Export ..." (E), "Add or delete variables ..." (V), "Run
// post-processing scripts" (R).
struct PageRights {
  bool M = true, S = true, E = true, V = true, R = true;
};

struct PageInputs {
  bool startingUp = false;
  bool modelChosen = false;  // K: the model list has a selected entry
  int treeCount = 0;         // N
  bool treeSelection = false;
  bool canEditSelection = true;
  PageRights rights;
};

struct PageButtons {
  bool AddBtn = false, RemoveBtn = false, EditButton = false, SortBtn = false;
  bool SuggestBtn = false, PrintDictBtn = false, MergeBtn = false, CommentBtn = false;
  bool CategorizationList = false, OpenCategorizationBtn = false, NewCategorizationBtn = false;
  bool SaveCategorizationDlg = false, SaveCategorizationAsBtn = false, PublishBtn = false;
  bool DescribeBtn = false, DeleteCategorizationDlg = false;
  bool ExportMatrixBtn = false, ScriptBtn = false;
  bool editingButtons = true;  // EnableEditingButtons
  bool forceKeepAutospell = false;
};

// Nothing during the start-up.
std::optional<PageButtons> RefreshButtons(const PageInputs& in);
// Fewer than two items selected, or only words of one category.
bool CanEditSelection(const std::vector<CategoryItem*>& selection);
// The status text of the Categorization tab: "9 item(s) in 3 categorie(s)".
QString CategorizationCountText(const CategoryTree& tree);

// The status text of a Text Processing tab (2 Substitution, 3 Exclusion,
// 4 Categorization; empty for the others).
QString DictionaryCountText(int tab, const TCategorizationModel& model);

// The picture of a tree item (0 to 7) and whether it is drawn red.
int ItemImage(const CategoryItem& item, bool locked, bool concealed);
bool HasNumericWeight(const QString& text);
// Sort order of two sibling items; `categoriesToo` also orders categories.
bool ItemLess(const QString& a, const QString& b, bool categoriesToo);

}  // namespace vx
