#pragma once
// "Variable Definition": several new variables defined in a list, then created at once.
#include <QDialog>
#include <vector>

#include "data/NewVariables.h"

class QComboBox;
class QPlainTextEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vx {

class TNewFileForm : public QDialog {
  Q_OBJECT
 public:
  explicit TNewFileForm(QWidget* parent = nullptr);

  void DataTypeChange();
  void varNameChange();
  void EditBtnClick();
  void AddVarBtnClick();
  void RemoveBtnClick();
  void UpBtnClick();
  void DownBtnClick();
  void UpdateButton();
  void CreateBtnClick();
  void ClearData();
  // The rows of the grid.
  std::vector<NewVariableRow> rows() const;

  QLineEdit* varName = nullptr;
  QLineEdit* varDesc = nullptr;
  QComboBox* DataType = nullptr;
  QRadioButton* isInteger = nullptr;
  QRadioButton* isFloat = nullptr;
  QLabel* decimalsLabel = nullptr;
  QSpinBox* VarNbDec = nullptr;
  QLabel* lengthLabel = nullptr;
  QSpinBox* StringLen = nullptr;
  QLabel* valuesLabel = nullptr;
  QComboBox* ValueList = nullptr;
  QPushButton* EditBtn = nullptr;
  QString LinkToVar;
  QPushButton *AddBtn = nullptr, *RemoveBtn = nullptr, *UpBtn = nullptr, *DownBtn = nullptr;
  QTableWidget* VarGrid = nullptr;
  QPushButton* CreateBtn = nullptr;
  QPushButton* BitBtn2 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setRow(int row, const NewVariableRow& values);
  void swapRows(int a, int b);
};

// The value labels of a new nominal variable, one a line, or a link to another's labels.
class TValueEditForm : public QDialog {
  Q_OBJECT
 public:
  TValueEditForm(const std::vector<NewVariableRow>& rows, QWidget* parent = nullptr);
  // The labels shown, and the link chosen (empty for "<none>").
  void setValues(const QStringList& labels, const QString& link);
  QStringList labels() const;
  QString link() const;
  void LinkToChange();

  QPlainTextEdit* Memo1 = nullptr;
  QComboBox* LinkTo = nullptr;
  QPushButton* OkBtn = nullptr;

 private:
  std::vector<NewVariableRow> rows_;
  QString typed_;  // the user's own lines while a link is shown
};

}  // namespace vx
