#pragma once
// TChooseVarDlg ("Choose Variables"): the text variables to analyse and the
// variables to relate them to, then the Expert mode or the exploration wizard.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace vx {

class TChooseVarDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TChooseVarDlg(QWidget* parent = nullptr);

  // Fills the text list (unchecked), then restores the last choice.
  void FormShow();
  void SetVariables();
  void RunBtnClick();
  void ExploreBtnClick();
  void ResetVariableNames();
  // The dialog's caption names the variable under the mouse.
  void ShowVariableLabel(const QString& name);

  QListWidget* DepVarListbox = nullptr;
  QListWidget* IndepVarListbox = nullptr;
  QPushButton* ExploreBtn = nullptr;
  QPushButton* RunBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

// The dialogs of the text and variable choice in the form registry, the main
// window's hooks to them, the project window's "Analyze" and the main
// window's "Choose Variables..." command.
void InstallVariableChoice();

// TForm1.FillIndepList: the dialog's independent list refilled, the chosen
// ones checked.
void FillIndepList();

}  // namespace vx
