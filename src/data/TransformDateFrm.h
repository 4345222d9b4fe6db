#pragma once
// "Date transformation": the periods of a date variable stored in it or in a new variable.
#include <QDialog>
#include <map>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vx {

class TTransformDateDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TTransformDateDlg(QWidget* parent = nullptr);
  void Prepare(const QString& variable);
  void CheckButtons();
  void OKBtnClick();

  QRadioButton *isOverwrite = nullptr, *isNew = nullptr;
  QLineEdit* NewVarName = nullptr;
  std::map<int, QRadioButton*> types;  // by grouping type
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

 private:
  int checkedType() const;
  QString source_;
};

}  // namespace vx
