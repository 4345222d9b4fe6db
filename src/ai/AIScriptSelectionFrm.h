#pragma once
// "Script Selection": every AI script, ticked when it is offered; opens the
// editor on one of them or on a new one.
#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;

namespace vx {

class TAIScriptEditorDlg;

class TAIScriptSelectionDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAIScriptSelectionDlg(QWidget* parent = nullptr);
  void Execute();
  void LoadScriptList();
  void OKBtnClick();
  void EditBtnClick();
  void NewBtnClick();
  // Called with each editor before it is shown (tests drive it from here).
  std::function<void(TAIScriptEditorDlg&)> onEditor;

  QListWidget* ScriptList = nullptr;
  QPushButton *EditBtn = nullptr, *NewBtn = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;

 private:
  void updateButtons();
};

}  // namespace vx
