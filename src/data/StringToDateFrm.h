#pragma once
// "String to Date": the dates of a string or nominal variable's texts stored as a date or a date
// and time variable.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vx {

class TStringToDateDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TStringToDateDlg(QWidget* parent = nullptr);
  // The source variable, a date-and-time target, a nominal source read through its labels.
  void Prepare(const QString& variable, bool withTime, bool fromLabels);
  void CheckButtons();
  void OKBtnClick();

  QRadioButton *isOverwrite = nullptr, *isNew = nullptr;
  QLineEdit* NewVarName = nullptr;
  QRadioButton *isMDY = nullptr, *isDMY = nullptr, *isYMD = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

 private:
  QString source_;
  bool withTime_ = false, fromLabels_ = false;
};

}  // namespace vx
