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

}  // namespace vx
