#pragma once
// "AI Script Creating": creates, loads and saves one ".aiscrt" script.
#include <QDialog>

#include "ai/AIDocTasks.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vx {

class TAIScriptEditorDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAIScriptEditorDlg(QWidget* parent = nullptr);
  // False (with "This script cannot be loaded!") when the file is not a script.
  bool LoadScript(const QString& filename);
  void ClearForm();
  void SaveBtnClick();
  void LoadBtnClick();
  void CheckSave();
  QString SaveFolder() const { return saveFolder_; }

  QLineEdit *PublicName = nullptr, *ShortName = nullptr, *VarName = nullptr;
  QPlainTextEdit *Description = nullptr, *Role = nullptr, *MultipleTask = nullptr,
                 *SingleTask = nullptr, *Warning = nullptr, *LabelList = nullptr;
  QRadioButton *isSingleLine = nullptr, *isNotSingleLine = nullptr;
  QComboBox* DocumentType = nullptr;
  QSpinBox* Blocksize = nullptr;
  QPushButton *LoadBtn = nullptr, *SaveBtn = nullptr, *BitBtn1 = nullptr;

 private:
  QString saveFolder_;
};

}  // namespace vx
