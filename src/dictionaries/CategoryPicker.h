#pragma once
// The category pickers of the dictionary dialogs: a copy of the model's
// categories (no words) under one top item "<ROOT>", built in memory. Each
// item names its model item by the item's stable id, so a picker built before
// an edit elsewhere still finds the right category.
//
// Also the text rules of the Add Words / Categories dialog: pasted words made
// dictionary entries, new categories, and the location kept between uses.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vx {

class CategoryItem;
class CategoryTree;
class TCategorizationModel;
class TreeEditor;
struct CharacterSets;

inline const QString kPickerRoot = QStringLiteral("<ROOT>");

struct PickerNode {
  QString text;
  int level = 0;              // "<ROOT>" (when present) is level 0
  std::uint64_t modelId = 0;  // 0: no model item ("<ROOT>", or a list read from a file)
  bool checked = false;
  bool enabled = true;
};

// Items in tree order (depth first); a node's parent is the nearest earlier
// node of a lower level.
class CategoryPicker {
 public:
  std::vector<PickerNode> nodes;

  // "<ROOT>" and under it every category of the tree.
  static CategoryPicker fromTree(const CategoryTree& tree, bool withRoot = true);
  // Tab-indented lines (TABs give the level); lines holding "(" are left out.
  static CategoryPicker fromTabLines(const QStringList& lines);

  int size() const { return static_cast<int>(nodes.size()); }
  int parentOf(int index) const;
  // One past the last node of the subtree of `index`.
  int subtreeEnd(int index) const;
  // The texts from the first level down, each preceded by "\": "\<ROOT>\A\B".
  QString fullPath(int index) const;
  // The category path the dialogs hand on: "\" for "<ROOT>", else "\A\B".
  QString location(int index) const;
  // The node whose full path is "\<ROOT>" followed by `location`; 0 when none.
  int findLocation(const QString& location) const;
  // First node whose text equals `text` exactly; -1.
  int indexOfText(const QString& text) const;
  int indexOfModelId(std::uint64_t id) const;
  // Appends a child as the last node of the parent's subtree; returns its index.
  int addChild(int parent, const QString& text, std::uint64_t modelId);
  // The model item a node names; nullptr for "<ROOT>" or a vanished item.
  CategoryItem* modelItem(const CategoryTree& tree, int index) const;
  // The mark of `index` given to its whole subtree.
  void setChecked(int index, bool on);
  // The nodes whose text holds `text` (letter case ignored) and their
  // parents; every node for an empty text. `found`: some node matched.
  std::vector<bool> filter(const QString& text, bool* found = nullptr) const;
};

// The location chosen last in the Add Words / Categories dialog: "\" or
// "\Economy\Prices"; callers read it after the dialog closes.
QString& ChangeToLocation();

// Text pasted into the dialog's word box made entries, one per line: blanks,
// "(" and ")" become "_", ";" "," and TAB break lines, runs of "_" collapse,
// each line loses edge characters that are no word characters while two
// remain. Upper-cased unless case sensitive, except a line that begins with
// "^", which keeps its "^" and its case.
QString CleanPastedWords(const QString& text, const CharacterSets& sets, bool caseSensitive);

struct AddCategoriesResult {
  bool ok = true;      // false when some name already existed
  int lastAdded = -1;  // picker index of the last new node
  QStringList refused;
};
// Adds the names (";"-separated within `text`'s lines) under the picker node
// `parent` to the picker and to the model's tree. A name that is the text of
// any picker node already is refused with "Category %s already exists". The
// model is marked changed and notified; no journal entry is written.
AddCategoriesResult AddCategories(CategoryPicker& picker, int parent, const QString& text,
                                  TCategorizationModel& model, TreeEditor& editor);

// --- The coding window's "Create Subcategory" ------------------------------------------------

struct CodeTreeItem {
  QString text;
  int level = 0;  // top level 0
  int image = 0;  // 0: a code (copied); anything else is skipped
};
// "<ROOT>" and the codes below it; codes at level 8 or deeper are disabled.
CategoryPicker SubCategoryPicker(const std::vector<CodeTreeItem>& items);
// "" for "<ROOT>", "Themes\" for its child Themes, "Themes\War\" below it.
QString SubCategoryPath(const CategoryPicker& picker, int index);

// --- "Edit Category" ---------------------------------------------------------------------------

// A typed name without "(", ")" and "=".
QString FilterCategoryName(const QString& typed);
// Empty when the name may be stored, else the reason (an empty name, or a
// leading "[" that the model file would read as a section).
QString CategoryNameRefusal(const QString& name);

}  // namespace vx
