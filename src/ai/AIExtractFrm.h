#pragma once
// "AI Extraction / Summarization": passages about a topic, or a summary, of
// each document of one document variable.
#include <QDialog>

#include "ai/AIDocRuns.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace vx {

class TAIExtractDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAIExtractDlg(QWidget* parent = nullptr);
  // Fills the document list; false (the dialog is not shown) when there is none.
  bool Activate();
  // Activate, then modal.
  void Execute();

  QRadioButton *isExtraction = nullptr, *isSummary = nullptr;
  QLabel* Label1 = nullptr;
  QPlainTextEdit* TopicText = nullptr;
  QComboBox* DocList = nullptr;
  QRadioButton *isCurrentCase = nullptr, *isAllCases = nullptr;
  QLineEdit* Varname = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

  void Refresh();
  void OKBtnClick();
  const RunReport& LastRun() const { return last_; }

 private:
  QString remembered_;
  RunReport last_;
};

}  // namespace vx
