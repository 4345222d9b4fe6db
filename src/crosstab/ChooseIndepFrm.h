#pragma once
// TChooseIndepDlg ("Independent variables"): which variables of the project
// serve as independent variables of the crosstab. Its choice becomes the
// program's list of chosen independent variables, from which every
// independent-variable list is rebuilt.
#include <QDialog>
#include <QStringList>
#include <functional>

class QListWidget;
class QPushButton;

namespace vx {

// Variables that can serve as independent variables: every field of the
// variable list except the record id and document, binary and picture fields.
QStringList UsableIndependentVariables();

class TChooseIndepDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TChooseIndepDlg(QWidget* parent = nullptr);

  // Called by OK: `reset` rebuilds the lists (TCrosstabDlg.ResetIndepLists),
  // `rerun` repeats the document processing when a new variable was checked.
  std::function<void()> reset;
  std::function<void()> rerun;

  // FormActivate: fills the list, the chosen variables checked.
  void FormActivate();
  void IndepListBoxClickCheck();
  void OkBtnClick();

  QListWidget* IndepListBox = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QStringList checked_;  // sorted
  QStringList opening_;
};

}  // namespace vx
