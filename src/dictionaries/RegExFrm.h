#pragma once
// "Regular Expression Editor" (`TRegExDlg`): writes a pattern, tries it on a
// sample text with the engine's matcher (on a worker, so that a pattern that
// runs into the engine's limits leaves the dialog responsive) and stores it as
// a "~" entry of the tree.
#include <QDialog>
#include <functional>

#include "dictionaries/CategoryPicker.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace vx {

class TRegExDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TRegExDlg(QWidget* parent = nullptr);

  QLineEdit* FromStr = nullptr;
  QPlainTextEdit* memText = nullptr;
  QPlainTextEdit* memResults = nullptr;
  QPushButton* ElPopupButton1 = nullptr;  // "Test"
  QRadioButton* ExistingCat = nullptr;
  QRadioButton* NewCat = nullptr;
  QLineEdit* NewCatName = nullptr;
  QTreeWidget* ToStr = nullptr;
  QLineEdit* ToWeight = nullptr;
  QPushButton* AddBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
  CategoryPicker picker;
  // Hides the add-mode buttons (the main window's edit of a pattern item).
  bool EditMode = false;
  // Stores the pattern item; in edit mode the caller puts it in place of
  // the old item instead.
  std::function<bool(const QString& itemText, const QString& location)> store;

  void FormActivate();
  void Test();
  bool testing() const { return testing_; }
  // Takes the location (a new category first); false when refused.
  bool takeLocation();
  bool AddBtnClick();
  void ResetButtons();
  int exec() override;

 Q_SIGNALS:
  void testFinished();

 private:
  void showEvent(QShowEvent* event) override;
  bool testing_ = false;
};

}  // namespace vx
