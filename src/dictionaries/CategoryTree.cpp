/*
 * Implements a category tree whose items own their children through unique_ptr, under a hidden
 * root item that has no parent. Top-level items therefore have the root as parent, and several
 * methods stop walking just before it. Lookups by index, id or full name flatten the whole tree
 * depth-first on each call, so they are linear in its size. The absolute index is a position in
 * that flattened order. Edits keep the parent_ back-pointers consistent and drop selected_ when
 * the subtree holding it is destroyed. Tab-indented lines give a round trip between the tree and
 * text.
 */
#include "dictionaries/CategoryTree.h"

#include <atomic>

namespace vx {

namespace {
// Ids start at 1 and the counter is atomic, so no two added items share an id. The root keeps its
// default id 0.
std::uint64_t nextItemId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// Pre-order: each item is pushed before its children, which gives the tree order used by absolute
// indexes.
void collect(const CategoryItem& parent, std::vector<CategoryItem*>& out) {
  for (const auto& c : parent.children()) {
    out.push_back(c.get());
    collect(*c, out);
  }
}

void visitAll(const CategoryItem& parent, const std::function<void(CategoryItem&)>& visit) {
  for (const auto& c : parent.children()) {
    visit(*c);
    visitAll(*c, visit);
  }
}
}  // namespace

int CategoryItem::level() const {
  // Starts at -1 because the loop also counts the hidden root: a top-level item gets 0, and the
  // root itself gets -1.
  int l = -1;
  for (const CategoryItem* p = parent_; p; p = p->parent_) ++l;
  return l;
}

bool CategoryItem::isVisible() const {
  // The loop stops before the root, so the root's own expanded flag never matters.
  for (const CategoryItem* p = parent_; p && p->parent_; p = p->parent_) {
    if (!p->expanded) return false;
  }
  return true;
}

QString CategoryItem::fullName(QChar separator) const {
  std::vector<const CategoryItem*> chain;
  // The root is left out of the chain. For B under top-level A with '\\', the result is "\A\B";
  // for the root it is an empty string.
  for (const CategoryItem* p = this; p && p->parent_; p = p->parent_) chain.push_back(p);
  QString name;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) name += separator + (*it)->text;
  return name;
}

bool CategoryItem::isDescendantOf(const CategoryItem* ancestor) const {
  for (const CategoryItem* p = parent_; p; p = p->parent_) {
    if (p == ancestor) return true;
  }
  return false;
}

CategoryTree::CategoryTree() : root_(std::make_unique<CategoryItem>()) {}
CategoryTree::~CategoryTree() = default;
CategoryTree::CategoryTree(CategoryTree&&) noexcept = default;
CategoryTree& CategoryTree::operator=(CategoryTree&&) noexcept = default;

const std::vector<std::unique_ptr<CategoryItem>>& CategoryTree::topItems() const {
  return root_->children_;
}

int CategoryTree::count() const {
  int n = 0;
  forEach([&n](CategoryItem&) { ++n; });
  return n;
}

std::vector<CategoryItem*> CategoryTree::items() const {
  std::vector<CategoryItem*> out;
  collect(*root_, out);
  return out;
}

void CategoryTree::forEach(const std::function<void(CategoryItem&)>& visit) const {
  visitAll(*root_, visit);
}

CategoryItem* CategoryTree::itemAt(int absoluteIndex) const {
  if (absoluteIndex < 0) return nullptr;
  // The full list is rebuilt for every call.
  const auto all = items();
  return absoluteIndex < static_cast<int>(all.size()) ? all[absoluteIndex] : nullptr;
}

int CategoryTree::absoluteIndex(const CategoryItem* item) const {
  if (!item) return -1;
  const auto all = items();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == item) return static_cast<int>(i);
  }
  return -1;
}

CategoryItem* CategoryTree::findById(std::uint64_t id) const {
  for (CategoryItem* item : items()) {
    if (item->id_ == id) return item;
  }
  return nullptr;
}

CategoryItem* CategoryTree::findByFullName(const QString& fullName, QChar separator,
                                           Qt::CaseSensitivity cs) const {
  for (CategoryItem* item : items()) {
    if (item->fullName(separator).compare(fullName, cs) == 0) return item;
  }
  return nullptr;
}

CategoryItem* CategoryTree::add(CategoryItem* parent, const QString& text, int position) {
  // A null parent means the hidden root, that is, the top level.
  CategoryItem* p = parent ? parent : root_.get();
  auto item = std::make_unique<CategoryItem>();
  item->text = text;
  item->parent_ = p;
  item->id_ = nextItemId();
  CategoryItem* raw = item.get();
  auto& list = p->children_;
  // Out-of-range positions append; for example, position 7 among 3 children inserts at 3.
  if (position < 0 || position > static_cast<int>(list.size())) position = int(list.size());
  list.insert(list.begin() + position, std::move(item));
  return raw;
}

void CategoryTree::remove(CategoryItem* item) {
  // Null and the root are ignored.
  if (!item || !item->parent_) return;
  // The selection is cleared before erase destroys the subtree, since selected_ would otherwise
  // point at a freed item.
  if (selected_ && (selected_ == item || selected_->isDescendantOf(item))) selected_ = nullptr;
  auto& list = item->parent_->children_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == item) {
      // Erasing the owning pointer destroys the item and its whole subtree, and item is invalid
      // afterwards.
      list.erase(it);
      return;
    }
  }
}

bool CategoryTree::move(CategoryItem* item, CategoryItem* newParent, int position) {
  if (!item || !item->parent_) return false;
  // A move under itself or a descendant would detach the subtree from the tree, so it is refused.
  if (newParent && (newParent == item || newParent->isDescendantOf(item))) return false;
  CategoryItem* target = newParent ? newParent : root_.get();
  auto& from = item->parent_->children_;
  std::unique_ptr<CategoryItem> owned;
  for (auto it = from.begin(); it != from.end(); ++it) {
    if (it->get() == item) {
      owned = std::move(*it);
      from.erase(it);
      break;
    }
  }
  if (!owned) return false;
  owned->parent_ = target;
  auto& to = target->children_;
  // The position is counted after the item was taken out, which matters when it moves within the
  // same parent.
  if (position < 0 || position > static_cast<int>(to.size())) position = int(to.size());
  to.insert(to.begin() + position, std::move(owned));
  return true;
}

void CategoryTree::clear() {
  // Every item is destroyed, so the selection must go too.
  root_->children_.clear();
  selected_ = nullptr;
}

int CategoryTree::maxLevel() const {
  int deepest = -1;
  forEach([&deepest](CategoryItem& item) { deepest = std::max(deepest, item.level()); });
  return deepest;
}

QStringList CategoryTree::toTabLines() const {
  QStringList lines;
  std::function<void(const CategoryItem&, int)> walk = [&](const CategoryItem& parent, int level) {
    for (const auto& c : parent.children()) {
      // One TAB per level; TABs at the end of the text are stripped as well.
      QString line = QString(level, u'\t') + c->text;
      while (line.endsWith(u'\t')) line.chop(1);
      lines << line;
      walk(*c, level + 1);
    }
  };
  walk(*root_, 0);
  return lines;
}

std::vector<LineProblem> CategoryTree::fromTabLines(const QStringList& lines) {
  // The tree is cleared first, so every item read gets a fresh id.
  clear();
  std::vector<LineProblem> problems;
  // The last item read at each level; its size is the level the next line may reach.
  std::vector<CategoryItem*> path;
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    int level = 0;
    while (level < line.size() && line[level] == u'\t') ++level;
    const QString text = line.mid(level);
    if (text.contains(u'\t')) {
      problems.push_back({i + 1, line, QStringLiteral("TAB inside the item text")});
      continue;
    }
    // Once path has one entry, a level-1 line is accepted but a level-2 line is skipped; a first
    // line at level 1 is always skipped.
    if (level > static_cast<int>(path.size())) {
      problems.push_back({i + 1, line, QStringLiteral("no item one level above")});
      continue;
    }
    // Deeper entries are dropped so that the next lines attach to the right parent.
    path.resize(level);
    path.push_back(add(level == 0 ? nullptr : path[level - 1], text));
  }
  return problems;
}

QStringList TreeToStringList(const CategoryTree& tree) { return tree.toTabLines(); }

}  // namespace vx
