#pragma once
// "External Preprocessing Routine Settings": the program or library of a
// routine file, its working folder or function, parameters and buffer size.
#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vx {

class TExtRoutineDlg : public QDialog {
 public:
  explicit TExtRoutineDlg(QWidget* parent = nullptr);

  void LoadPreprocessingRoutine(const QString& fileName);
  // Throws when the file cannot be written.
  void SavePreprocessingRoutine(const QString& fileName);

  // Handlers, public so that the main window and tests can drive them.
  void EdProgramChange();
  void FunctionListChange();
  void CheckButtons();
  void OkBtnClick();
  void BrowseBtnClick();

  QLineEdit* EdProgram = nullptr;
  QPushButton* BrowseBtn = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* EdWorkdir = nullptr;
  QComboBox* FunctionList = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* EdParam = nullptr;
  QDoubleSpinBox* EdBuffer = nullptr;
  QLabel* BufferText = nullptr;
  QPlainTextEdit* MacroMemo = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  bool isLibrary() const;
  QString programPath() const;
  bool filling_ = false;
};

}  // namespace vx
