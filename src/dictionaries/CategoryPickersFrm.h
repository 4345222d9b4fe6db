#pragma once
// The small category dialogs: "Edit Category" (name, description, roles),
// "Select category" (the target of moved words), "Select categories" (the
// categories of another model to import) and "Create Subcategory" (the parent
// of a new code of the coding window). The trees show a CategoryPicker.
#include <QDialog>
#include <functional>
#include <vector>

#include "dictionaries/CategoryPicker.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

// Shows the dictionary dialogs modally; tests answer them in place.
std::function<int(QDialog&)>& pickerDialogRunner();

// Fills a tree widget with the picker's nodes (item data: node index),
// expanded in full; check boxes when asked.
void FillPickerTree(QTreeWidget* tree, const CategoryPicker& picker, bool checkBoxes);
int PickerIndexOf(const QTreeWidgetItem* item);
QTreeWidgetItem* PickerItemAt(QTreeWidget* tree, int index);
// Hides the items the filter leaves out.
void ApplyPickerFilter(QTreeWidget* tree, const std::vector<bool>& visible);
// The selection colour of the dictionary trees.
void StylePickerTree(QTreeWidget* tree);
// The weight box of the editors that add items, with the label before it and up and down
// arrows after it that add or take 1 (never below 0) from the value `valueOf` reads.
QLineEdit* AddWeightBox(QWidget* owner, QHBoxLayout* row, const QString& caption,
                        const std::function<double(const QString&)>& valueOf);

class TEditCatDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TEditCatDlg(QWidget* parent = nullptr);
  QLineEdit* CatName = nullptr;
  QPlainTextEdit* CatDesc = nullptr;
  QCheckBox* isLocked = nullptr;
  QCheckBox* isHidden = nullptr;
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn2 = nullptr;  // Cancel
  // The typed name kept by OK.
  QString Result;
  void accept() override;
};

class TSelectCategoryDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectCategoryDlg(QWidget* parent = nullptr);
  QTreeWidget* ToStr = nullptr;
  QToolButton* AddCat = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QMenu* Popup = nullptr;

  // Rebuilt from the model's tree at the next activation.
  bool ReloadTree = true;
  // After OK: "\<ROOT>\..." and the category's position in the model's tree
  // (-1 for "<ROOT>"), and the category itself (nullptr for "<ROOT>").
  QString SelectedCategoryPath;
  int SelectedCategoryIndex = -1;
  CategoryItem* SelectedCategory = nullptr;
  // The main window's category command behind AddCat.
  std::function<void()> addCategory;

  void FormActivate();
  int exec() override;
  void accept() override;
  CategoryPicker picker;

 private:
  void rebuild();
  QString lastChosen_;
};

class TSelectCatDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectCatDlg(QWidget* parent = nullptr);
  QTreeWidget* ToStr = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QMenu* Popup = nullptr;
  CategoryPicker picker;

  // The category lines of a model or dictionary file; false when unreadable.
  bool LoadCategories(const QString& fileName);
  void LoadLines(const QStringList& lines);
  // The checked categories' "\"-joined paths ("\A\B").
  QStringList checkedPaths() const;
  void setAllChecked(bool on);

 private:
  void itemChanged(QTreeWidgetItem* item);
  bool updating_ = false;
};

class TSubCatDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSubCatDlg(QWidget* parent = nullptr);
  QTreeWidget* CatList = nullptr;
  CategoryPicker picker;
  // The coding tree's items, copied at each activation.
  std::function<std::vector<CodeTreeItem>()> codeTree;
  // After OK: "" for "<ROOT>", else "Themes\".
  QString Result;
  void FormActivate();
  int exec() override;
  void choose(int index);
};

}  // namespace vx
