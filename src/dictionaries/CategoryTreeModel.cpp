/*
 * Presents a categorization model's CategoryTree to Qt views as a single-column item model. Each
 * valid index carries its CategoryItem as the internal pointer, while the hidden root maps to the
 * invalid index. Data roles read the item's text, hint, check and look, plus lock and hide flags
 * from the model's info. Checking an item goes through TreeEditor and is followed by a full reset.
 * The tree itself is read live from the model, so any edit made elsewhere also needs a reset
 * before views show it.
 */
#include "dictionaries/CategoryTreeModel.h"

#include <QColor>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/TreeEdits.h"

namespace vx {
namespace {

// Linear search among the siblings; the item must have a parent.
int rowOf(const CategoryItem* item) {
  const auto& siblings = item->parent()->children();
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == item) return static_cast<int>(i);
  return -1;
}

}  // namespace

CategoryTreeModel::CategoryTreeModel(TCategorizationModel& model, TreeEditor& editor,
                                     QObject* parent)
    : QAbstractItemModel(parent), model_(model), editor_(editor) {}

CategoryItem* CategoryTreeModel::item(const QModelIndex& index) const {
  return index.isValid() ? static_cast<CategoryItem*>(index.internalPointer()) : nullptr;
}

QModelIndex CategoryTreeModel::indexOf(const CategoryItem* item) const {
  // Null and the root have no index of their own.
  if (!item || !item->parent()) return {};
  return createIndex(rowOf(item), 0, const_cast<CategoryItem*>(item));
}

QModelIndex CategoryTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  // The invalid parent stands for the top level.
  const auto& children = parent.isValid() ? item(parent)->children() : model_.tree.topItems();
  if (row >= static_cast<int>(children.size())) return {};
  return createIndex(row, 0, children[row].get());
}

QModelIndex CategoryTreeModel::parent(const QModelIndex& child) const {
  const CategoryItem* c = item(child);
  // Top-level items report an invalid parent, because the root is not shown.
  if (!c || c->level() == 0) return {};
  return indexOf(c->parent());
}

int CategoryTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children.
  if (parent.column() > 0) return 0;
  return static_cast<int>(parent.isValid() ? item(parent)->children().size()
                                           : model_.tree.topItems().size());
}

int CategoryTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant CategoryTreeModel::data(const QModelIndex& index, int role) const {
  const CategoryItem* i = item(index);
  if (!i) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return i->text;
    case Qt::ToolTipRole:
      return i->hint.isEmpty() ? QVariant() : QVariant(i->hint);
    case Qt::CheckStateRole:
      if (!showCheckBoxes) return {};
      return i->checked ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
      // Shown in red when the text contains "(0)" or the look asks for red text.
      if (i->text.contains(QStringLiteral("(0)")) || i->look.redText) return QColor(Qt::red);
      return {};
    case Qt::BackgroundRole:
      if (i->look.background.isValid()) return i->look.background;
      return {};
    case ItemImageRole: {
      // The full name uses the default backslash separator, which is the key passed to the lock
      // and hide lookups.
      const QString path = i->fullName();
      return ItemImage(*i, model_.info.IsCategoryLocked(path), model_.info.IsCategoryHidden(path));
    }
    default:
      return {};
  }
}

bool CategoryTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  CategoryItem* i = item(index);
  // Only the check state can be set; text edits through EditRole return false.
  if (!i || role != Qt::CheckStateRole) return false;
  editor_.SetItemChecked(*i, value.toInt() == Qt::Checked);
  // The subtree follows the item.
  reset();
  return true;
}

Qt::ItemFlags CategoryTreeModel::flags(const QModelIndex& index) const {
  // The empty area, meaning the invalid index, accepts drops so items can land at the top level.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f =
      Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  if (showCheckBoxes) f |= Qt::ItemIsUserCheckable;
  return f;
}

void CategoryTreeModel::reset() {
  // An empty reset pair makes every attached view re-query the whole tree.
  beginResetModel();
  endResetModel();
}

}  // namespace vx
