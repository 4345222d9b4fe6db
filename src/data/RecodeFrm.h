#pragma once
// "Recode": rules that replace chosen values of a variable, stored in the variable itself or in
// another one.
#include <QDialog>
#include <memory>

#include "data/Recode.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vx {

class TRecodeDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TRecodeDlg(QWidget* parent = nullptr);
  ~TRecodeDlg() override;

  // Fills the dialog for the variable and shows it modally.
  int Execute(const QString& variable);
  // Fills without showing; false when the values could not be read.
  bool Prepare(const QString& variable);
  void RecodeBtnClick();
  void DeleteSelectedRule();
  void CheckButtons();
  void OKBtnClick();

  QListWidget* VList = nullptr;  // existing values
  QComboBox* VList2 = nullptr;   // new value
  QListWidget* RList = nullptr;  // rules
  QPushButton* RecodeBtn = nullptr;
  QRadioButton *isOverwrite = nullptr, *isNew = nullptr;
  QLineEdit* NewVarName = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

  const RecodeRules* rules() const { return rules_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refillLists();

  RecodeSource source_;
  std::unique_ptr<RecodeRules> rules_;
};

}  // namespace vx
