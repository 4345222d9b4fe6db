#pragma once
// "Delete variables": the variables of the case table in one list, those to delete in the other.
#include <QDialog>

class QListWidget;
class QPushButton;

namespace vx {

class TDelVarDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDelVarDlg(QWidget* parent = nullptr);

  // Fills the lists, shows the dialog and deletes the chosen variables after asking.
  void Execute();

  void IncludeBtnClick();
  void ExcludeBtnClick();
  void SetButtons();
  void OKBtnClick();

  QListWidget* SrcList = nullptr;
  QListWidget* DstList = nullptr;
  QPushButton* IncludeBtn = nullptr;
  QPushButton* ExcludeBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  // Moves the selected names, the last first, to the end of `to`.
  void MoveSelected(QListWidget* from, QListWidget* to);
};

}  // namespace vx
