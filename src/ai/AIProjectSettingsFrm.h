#pragma once
// "Project AI Settings" and the query time-out dialog.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vx {

class TAIProjectSettingsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAIProjectSettingsDlg(QWidget* parent = nullptr);
  void SetOptions();  // from the open project
  void Execute();
  // Asks for the options when nothing is set; the query goes on whatever the answer.
  void SetIfEmpty();
  void Clear();
  void RefreshButtons();
  void EngineListChange();

  QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
  QLineEdit *ExpertIn = nullptr, *IsAbout = nullptr, *AILanguage = nullptr;
  QCheckBox *AlwaysSameModel = nullptr, *EditPrompt = nullptr;
  QLabel* Label6 = nullptr;
  QComboBox *EngineList = nullptr, *ModelList = nullptr;
  QPushButton *OKbtn = nullptr, *BitBtn2 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fillEngines();
  void OKbtnClick();
};

class TAITimeOut : public QDialog {
  Q_OBJECT
 public:
  explicit TAITimeOut(QWidget* parent = nullptr);
  QSpinBox* TimeOut = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace vx
