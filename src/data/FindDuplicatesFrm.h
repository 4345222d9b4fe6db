#pragma once
// "Find Duplicate Cases": the variables to match on, then the duplicates deleted (after a review)
// or marked by an indicator and a group number, with an optional filter on them.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vx {

class TFindDuplicatesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFindDuplicatesDlg(QWidget* parent = nullptr);
  void FillVarList();
  void CheckButtons();
  void OkBtnClick();
  // The filter to put into force after the dialog (empty: leave the filter as it is).
  QString filterExpression() const { return filter_; }

  QListWidget* VarList = nullptr;
  QRadioButton *isActionDelete = nullptr, *isActionVariable = nullptr;
  QCheckBox* ReviewCbk = nullptr;
  QLineEdit *VarName = nullptr, *RecVarName = nullptr;
  QCheckBox *isIndex = nullptr, *ApplyFilterCbk = nullptr;
  QRadioButton *PDCases = nullptr, *DCases = nullptr, *UPCases = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

 private:
  QString filter_;
};

// Opens the dialog and puts its filter into force.
void RunDuplicateFinder();

}  // namespace vx
