#pragma once
// "Extract Document": names the document variable that receives the documents whose file names
// another variable holds.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vx {

class TNewDocVarDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNewDocVarDlg(QWidget* parent = nullptr);

  void NewVarNameChange();
  void OKBtnClick();
  // The accepted name, normalised as it was checked.
  QString variableName() const { return name_; }

  QLineEdit* NewVarName = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  QString name_;
};

}  // namespace vx
