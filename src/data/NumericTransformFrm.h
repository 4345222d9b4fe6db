#pragma once
// "Numeric transformation": a formula, optionally under an xBase condition, stored for every case
// in a numeric variable; lists of variables and functions and operator buttons insert into the
// box last entered.
#include <QDialog>
#include <map>

#include "data/ComputeNumber.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vx {

class TNumericTransformDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNumericTransformDlg(QWidget* parent = nullptr);

  // The first opening of a run: histories loaded, boxes emptied, Store in the target box.
  void Activate();
  void ResetButtons();
  void ResetQButtons();
  void ResetVarList();
  void Insert(const QString& text);
  void FunctionListClick(const QString& item);
  void FieldListClick();
  void OperatorClick(const QString& caption);
  void OKBtnClick();
  void SetTarget(QLineEdit* box);

  QLineEdit* NewVar = nullptr;
  QCheckBox* Conditional = nullptr;
  QLineEdit *IfStr = nullptr, *ThenStr = nullptr, *ElseStr = nullptr;
  QComboBox *IfStr2 = nullptr, *ThenStr2 = nullptr, *ElseStr2 = nullptr;
  QLabel *IfLabel = nullptr, *ThenLabel = nullptr, *ElseLabel = nullptr;
  QRadioButton *isInteger = nullptr, *IsFloatingPoint = nullptr;
  QListWidget* FieldList = nullptr;
  QComboBox* VarType = nullptr;
  QListWidget *FunctionList = nullptr, *xBaseList = nullptr;
  std::map<QString, QPushButton*> operators;  // by caption
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
  QLineEdit* target = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool activated_ = false;
};

}  // namespace vx
