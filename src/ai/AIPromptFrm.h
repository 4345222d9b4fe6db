#pragma once
// "AI Query": the window of the AI query hub. It shows and edits the hub's
// texts and engine choice; every decision is the hub's.
#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace vx {

class AiHub;

class TAIPromptDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAIPromptDlg(QWidget* parent = nullptr);
  ~TAIPromptDlg() override;

  QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
  QComboBox *EngineList = nullptr, *ModelList = nullptr;
  QDoubleSpinBox* Temperature = nullptr;
  QLabel* ContextSizeLbl = nullptr;
  QPushButton* SetTimeoutBtn = nullptr;
  QSplitter* Splitter = nullptr;
  QPlainTextEdit *SystemTxt = nullptr, *UserTxt = nullptr, *DataTxt = nullptr;
  QPushButton *LoadQueryBtn = nullptr, *SaveQueryBtn = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

  // Copies the hub's state into the controls.
  void LoadFromHub();
  void DisplayEstimatedToken();

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void ShowModal();
  void ApplyLayout();
  void RenewTimeoutHint();
  void LoadQueriesClick();
  void Savequery1Click();
  AiHub& hub_;
  bool loading_ = false;
  bool firstActivation_ = true;
};

}  // namespace vx
