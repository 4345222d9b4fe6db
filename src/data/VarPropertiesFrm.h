#pragma once
// "Variable Editor": descriptions, decimals, read-only mark, value labels and missing values of
// one variable, with "<" and ">" to walk the variables.
#include <QDialog>

#include "data/VariableEditor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace vx {

class TVarPropertiesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TVarPropertiesDlg(QWidget* parent = nullptr);

  void LoadLabels(const QString& name);
  void SaveModifications();
  void AddBtnClick();
  void RemoveBtnClick();
  void EditBtnClick();
  void UpdateButtons();
  void PriorBtnClick();
  void NextbtnClick();
  void RenameBtnClick();
  void ResizeBtnClick();
  void ReorderBtnClick();
  VariableEditor& editor() { return editor_; }

  QTabWidget* Pages = nullptr;
  QWidget *PropertiesPage = nullptr, *ValuesPage = nullptr, *MissingPage = nullptr;
  QLabel* ShowName = nullptr;
  QLabel* ShowType = nullptr;
  QSpinBox* NbDec = nullptr;
  QLineEdit* ShortDescS = nullptr;
  QPlainTextEdit* LongDescS = nullptr;
  QCheckBox* isReadOnly = nullptr;
  QListWidget* LabelList = nullptr;
  QLineEdit* TheLabel = nullptr;
  QPushButton *AddBtn = nullptr, *RemoveBtn = nullptr, *EditBtn = nullptr;
  QPushButton *RenameBtn = nullptr, *ResizeBtn = nullptr, *ReorderBtn = nullptr;
  QComboBox* LinkTo = nullptr;
  QLineEdit* Missing[3] = {};
  QComboBox* MissingList[3] = {};
  QPushButton *PriorBtn = nullptr, *Nextbtn = nullptr, *BitBtn1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void applyRights();
  void takeControls();
  VariableEditor editor_;
  bool loading_ = false;
};

// "Rename variable": the new name, letters, digits and "_", 1 to 10 characters.
class TSetNameDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSetNameDlg(QWidget* parent = nullptr);
  QLineEdit* VarName = nullptr;
  QLineEdit* NewSetName = nullptr;  // hidden when renaming
  QPushButton* CreateBtn = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// "New size:" of a string variable.
class TResizeStringDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TResizeStringDlg(QWidget* parent = nullptr);
  QSpinBox* SizeVar = nullptr;
};

// The order of a variable's labels; OK recodes the cases unless the dialog only picks an order.
class TLabelOrderDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TLabelOrderDlg(QWidget* parent = nullptr);
  void PrepareData(const QString& variable);
  void UpBtnClick();
  void DownBtnClick();
  // The labels' prepared positions in the order shown.
  std::vector<int> order() const;
  // OK: asks when sharers are recoded too, then recodes. False when the user said No.
  bool ReorderValues();

  QListWidget* ListBox1 = nullptr;
  QPushButton *UpBtn = nullptr, *DownBtn = nullptr, *OkBtn = nullptr;
  bool pickOnly = false;
  LabelOrder prepared;
};

}  // namespace vx
