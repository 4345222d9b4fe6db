#pragma once
// The category tree of the Categorization tab (`ListBox`): a tree view over the
// model's own tree, its buttons (Add, Remove, Edit, Comment, Undo), its popup
// `ExpandPopup`, check marks, drag-and-drop editing and the font sizes. The
// edits are those of dictionaries/TreeEdits.h.
#include <QTreeView>
#include <vector>

class QBoxLayout;
class QMenu;
class QToolButton;

namespace vx {

class CategoryItem;
class CategoryTreeModel;
class TForm1;

class TCategoryTreeView : public QTreeView {
  Q_OBJECT
 public:
  explicit TCategoryTreeView(QWidget* parent = nullptr);

  CategoryTreeModel* treeModel() const { return model_; }
  // The tree was replaced or edited: shown again, expansion from the items.
  void reload();
  std::vector<CategoryItem*> selectedItems() const;

  QMenu* ExpandPopup = nullptr;
  QAction* Remove1 = nullptr;
  QAction* LockOn = nullptr;
  QAction* LockOff = nullptr;
  QAction* HideOn = nullptr;
  QAction* HideOff = nullptr;
  QAction* CheckAll = nullptr;
  QAction* UncheckAll = nullptr;

  void ExpandPopupPopup();
  void RemoveBtnClick();
  void LockOnClick(bool on);
  void HideOnClick(bool on);
  void AdjustFont(int tag);
  // A drag begins at a point of the viewport (drag-and-drop editing on or Alt
  // held) and ends on the item under another.
  void startDragAt(const QPoint& pos, Qt::KeyboardModifiers modifiers);
  void dropAt(const QPoint& pos, Qt::KeyboardModifiers modifiers);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void buildPopup();
  void afterEdit();
  CategoryTreeModel* model_;
  int dragSource_ = -1;
};

// Builds the tree, its buttons and popup in the Categorization tab and plugs
// RefreshButtons and the dictionary counts into the main window's hooks.
TCategoryTreeView* InstallCategoryTree(TForm1* main, QWidget* categorizationTab,
                                       QBoxLayout* treeSide);

}  // namespace vx
