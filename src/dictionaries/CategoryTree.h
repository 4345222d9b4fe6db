#pragma once
// The category tree of a categorization model: categories and, under them, the
// dictionary entries counted for them (item syntax in ItemSyntax.h). Items are
// kept in tree order (depth first); an item's absolute index is its position in
// that order, from 0.
#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vx {

// How an item is painted. Without own colours it takes its parent's.
struct ItemLook {
  bool ownColours = false;
  QColor background;              // invalid: none
  bool windowBackground = false;  // the tree window's own background colour
  bool redText = false;
};

class CategoryItem {
 public:
  QString text;
  bool expanded = false;
  bool checked = false;    // check mark, used while "Select items" is on
  QString hint;            // an entry's comment or a category's description
  int commentColour = -1;  // colour digit of the comment mark; -1 without mark
  ItemLook look;

  CategoryItem* parent() const { return parent_; }
  const std::vector<std::unique_ptr<CategoryItem>>& children() const { return children_; }
  bool hasChildren() const { return !children_.empty(); }
  // Top level: 0.
  int level() const;
  // All ancestors expanded.
  bool isVisible() const;
  // The texts from the top item down to this one, each preceded by `separator`.
  QString fullName(QChar separator = u'\\') const;
  bool isDescendantOf(const CategoryItem* ancestor) const;
  // Stays the same while the item exists; never reused within a run.
  std::uint64_t id() const { return id_; }

 private:
  friend class CategoryTree;
  CategoryItem* parent_ = nullptr;
  std::vector<std::unique_ptr<CategoryItem>> children_;
  std::uint64_t id_ = 0;
};

// A line of a model file that could not be read (and was skipped).
struct LineProblem {
  int line = 0;  // 1-based within the given lines
  QString text;
  QString reason;
};

class CategoryTree {
 public:
  CategoryTree();
  ~CategoryTree();
  CategoryTree(const CategoryTree&) = delete;
  CategoryTree& operator=(const CategoryTree&) = delete;
  CategoryTree(CategoryTree&&) noexcept;
  CategoryTree& operator=(CategoryTree&&) noexcept;

  bool isEmpty() const { return topItems().empty(); }
  int count() const;
  const std::vector<std::unique_ptr<CategoryItem>>& topItems() const;

  // Every item in tree order.
  std::vector<CategoryItem*> items() const;
  void forEach(const std::function<void(CategoryItem&)>& visit) const;
  CategoryItem* itemAt(int absoluteIndex) const;
  // -1 when the item is not in this tree.
  int absoluteIndex(const CategoryItem* item) const;
  CategoryItem* findById(std::uint64_t id) const;
  // First item whose full name equals `fullName` (letter case as given).
  CategoryItem* findByFullName(const QString& fullName, QChar separator = u'\\',
                               Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
  bool contains(const CategoryItem* item) const { return absoluteIndex(item) >= 0; }

  // Adds an item under `parent` (nullptr: top level) at `position` (-1: last).
  CategoryItem* add(CategoryItem* parent, const QString& text, int position = -1);
  // Removes the item with its subtree; the selection is dropped when it was inside.
  void remove(CategoryItem* item);
  // Moves an item with its subtree under `newParent` (nullptr: top level); refuses
  // a move under itself or a descendant (returns false).
  bool move(CategoryItem* item, CategoryItem* newParent, int position = -1);
  void clear();

  // Deepest level (top level 0); -1 for an empty tree.
  int maxLevel() const;

  CategoryItem* selected() const { return selected_; }
  void setSelected(CategoryItem* item) { selected_ = item; }

  // One line per item, one TAB per level before the text, trailing TABs removed.
  QStringList toTabLines() const;
  // Rebuilds the tree from tab-indented lines (leading TABs give the level). A line
  // deeper than its predecessor allows, or with a TAB inside its text, is skipped
  // and returned as a problem; the rest is read.
  std::vector<LineProblem> fromTabLines(const QStringList& lines);

 private:
  std::unique_ptr<CategoryItem> root_;
  CategoryItem* selected_ = nullptr;
};

// Alias of CategoryTree::toTabLines under the program's name.
QStringList TreeToStringList(const CategoryTree& tree);

}  // namespace vx
