#pragma once
// The category tree as an item model for the tree view of the Categorization
// tab: the view shows the model's own CategoryTree (no copy); check marks go
// through the tree editor (a category's subtree follows), the picture of each
// item is its image index (ItemImageRole), items that did not occur in the
// last count are red.
#include <QAbstractItemModel>

namespace vx {

class CategoryItem;
class TCategorizationModel;
class TreeEditor;

class CategoryTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  static constexpr int ItemImageRole = Qt::UserRole + 1;

  CategoryTreeModel(TCategorizationModel& model, TreeEditor& editor, QObject* parent = nullptr);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  CategoryItem* item(const QModelIndex& index) const;
  QModelIndex indexOf(const CategoryItem* item) const;
  // The tree changed as a whole (edits, loads).
  void reset();

  bool showCheckBoxes = false;

 private:
  TCategorizationModel& model_;
  TreeEditor& editor_;
};

}  // namespace vx
