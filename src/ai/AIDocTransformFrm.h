#pragma once
// "Text Transformation": one AI task (a script or an own question) over the
// documents of the current case or of every case.
#include <QDialog>
#include <functional>

#include "ai/AIDocRuns.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vx {

class TAIDocTransformDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAIDocTransformDlg(QWidget* parent = nullptr);
  ~TAIDocTransformDlg() override;
  // Fills the lists and shows the dialog modally.
  void Execute();

  // Lent by the program: the own question (false when cancelled) and the project
  // window's current variable.
  std::function<bool(QString& question)> askQuestion;
  std::function<QString()> currentVariable;

  QGroupBox *Groupbox = nullptr, *GroupBox1 = nullptr;
  QComboBox* ScriptList = nullptr;
  QPushButton* WarningBtn = nullptr;
  QListWidget* VarList = nullptr;
  QRadioButton *isCurrentCase = nullptr, *isAllCases = nullptr;
  QRadioButton *isStoreResults = nullptr, *isShowText = nullptr, *isDoBoth = nullptr;
  QLineEdit* NewVarName = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton *OKBtn = nullptr, *BitBtn1 = nullptr;

  // "[A,B]": the ticked variables.
  QString VarListText() const;
  const ScriptType& CurrentTask() const { return task_; }
  const RunReport& LastRun() const { return last_; }

  void ScriptListChange();
  void EnableButtons();
  void OKBtnClick();

 private:
  void fillVariables();
  void fillScripts(const QString& wanted);
  void showWarning();
  ScriptType task_;
  bool taskValid_ = false;
  bool firstOpening_ = true;
  QString previousVars_;
  RunReport last_;
};

}  // namespace vx
