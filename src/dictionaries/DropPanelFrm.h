#pragma once
// The dictionaries drop panel (`TDropDlg`): one borderless panel docked beside
// the result grids by Attach. Words dragged onto a target or a category (as
// text/plain lines) go into that list; the panel shows, edits, removes and
// moves the entries of the selected target or category and takes back the
// last of its own actions.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "dictionaries/CategoryPicker.h"
#include "dictionaries/DropPanel.h"

class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

class CategoryItem;

// What the panel asks of the main window.
struct DropPanelHost {
  // The main window's edit, removal and move of one tree item; true when done.
  std::function<bool(CategoryItem* item)> editTreeItem;
  std::function<bool(CategoryItem* item)> removeTreeItem;
  std::function<bool(CategoryItem* item)> moveTreeItem;
  // The main window's edit of one exclusion word.
  std::function<void(const QString& word)> editExclusion;
  // "Replace Word" for a substitution; true when one was stored.
  std::function<bool(const QString& from, const QString& to)> askSubstitution;
  // The Add Words dialog for a drop on "NEW CATEGORY"; true on OK.
  std::function<bool(const QStringList& words)> addToNewCategory;
  // The main window's undo buttons follow the journal.
  std::function<void(bool enabled)> setMainUndoButtons;
  // The drop changed the dictionaries (results out of date, lists shown again).
  std::function<void()> dictionariesChanged;
};

class TDropDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TDropDlg(QWidget* parent = nullptr);

  QWidget* TopPanel = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SearchBtn = nullptr;
  QToolButton* UndoBtn = nullptr;
  QLineEdit* SearchCode = nullptr;
  QTreeWidget* TOPCAT = nullptr;
  QTreeWidget* AllCat = nullptr;
  QSplitter* Splitter1 = nullptr;
  QWidget* Panel1 = nullptr;
  QListWidget* WordLIst = nullptr;
  QMenu* CategoryPopup = nullptr;
  QMenu* WordPopup = nullptr;
  QAction *EditCategory = nullptr, *RemoveCategory = nullptr;
  QAction *EditWord = nullptr, *RemoveWord = nullptr, *MoveWord = nullptr;

  DropPanelHost host;
  CategoryPicker picker;  // the categories of AllCat (no "<ROOT>")
  // The width host windows give the panel when they open it again.
  int rememberedWidth = 200;
  // A mapping of topics or phrases into the model is running.
  bool mappingRunning = false;

  // Docks into the host panel.
  void Attach(QWidget* hostPanel);
  void LoadDropDict();
  void ShowWordList();
  void CheckIfCanUndo();
  bool AddUndoDropList(const QString& origin);
  // A drag over the source grid at (x, y) from the grid's origin.
  bool MouseOverDropPanel(int x, int y) const;
  // Selects the target or category at screen height y; true when one is.
  bool SelectItemUnderAbsY(int screenY);
  DropSelection selection() const;
  // Dropped words into the selection, with the undo line of `origin`.
  bool dropWords(const QString& words, const QString& origin);

  void UndoBtnClick();
  void EditWordClick();
  void RemoveWordClick();
  void MoveWordClick();
  void EditCategoryClick();
  void RemoveCategoryClick();
  void WordPopupPopup();
  void CategoryPopupPopup();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CategoryItem* selectedCategoryItem() const;
  CategoryItem* selectedWordItem() const;
  void afterPanelAction(bool changed);
  void loadIfStale();
  void followHostWidth();
  QPointer<QWidget> hostPanel_;
};

TDropDlg* DropDlg();
void SetDropDlg(TDropDlg* panel);

}  // namespace vx
