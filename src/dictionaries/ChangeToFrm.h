#pragma once
// "Add Words / Categories" (`TChangeToDlg`): the one dialog that enters words,
// phrases and categories into the category tree. The tree it shows is rebuilt
// from the model at each activation; the words go in through the tree
// editor's list insertion, categories through AddCategories.
#include <QDialog>
#include <functional>

#include "dictionaries/CategoryPicker.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace vx {

class TChangeToDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TChangeToDlg(QWidget* parent = nullptr);

  QLabel* AddLbl = nullptr;
  QRadioButton* MainCategory = nullptr;
  QRadioButton* SubCategories = nullptr;
  QRadioButton* Words = nullptr;
  QPlainTextEdit* FromStr = nullptr;
  QLabel* WordPanel = nullptr;
  QLabel* LocationLbl = nullptr;
  QRadioButton* OpExistingCat = nullptr;
  QRadioButton* OpNewCat = nullptr;
  QLabel* isUnder = nullptr;
  QLineEdit* NewCatName = nullptr;
  QTreeWidget* ToStr = nullptr;
  QLineEdit* SearchCode = nullptr;
  QToolButton* SearchBtn = nullptr;
  QWidget* WeightPanel = nullptr;
  QLineEdit* ToWeight = nullptr;
  QToolButton* SpinUp = nullptr;
  QToolButton* SpinDown = nullptr;
  QPushButton *AddBtn = nullptr, *AddClose = nullptr, *OKBtn = nullptr, *CloseBtn = nullptr;
  QPushButton *CancelBtn = nullptr, *HelpBtn = nullptr, *UndoBtn = nullptr;
  QPushButton *WordBtn = nullptr, *CatBtn = nullptr;
  QTreeWidget* FromTree = nullptr;

  CategoryPicker picker;

  // Shows the dialog modally (add mode with or without OK, or change mode);
  // true when it closed with OK.
  bool ShowForm(bool addMode, bool withOk);
  // Rebuilds the dialog from the model (also after the mode shortcuts).
  void FormActivate();
  void ResetButtons();
  // "&Add": words into the selected category, or new categories.
  void AddBtnClick();
  // OK and Close: the new category first; false when it was refused.
  bool takeLocation();
  // Pasted text made entries (Ctrl+V and a right click in the word box).
  void CleanPastedText();
  // The tree's selected node; 0 ("<ROOT>") when none.
  int selectedNode() const;
  void selectNode(int index);
  bool changeMode() const { return changeMode_; }

  // The drop panel refills its lists when the dialog closes with them stale.
  std::function<void()> reloadDropPanel;
  // The drop panel's Undo.
  std::function<void()> undoDrop;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void modeChanged();
  void textChanged();
  void spin(int step);
  bool addMode_ = true;
  bool withOk_ = false;
  bool changeMode_ = false;
  bool activating_ = false;
};

TChangeToDlg* ChangeToDlg();
void SetChangeToDlg(TChangeToDlg* dialog);

}  // namespace vx
