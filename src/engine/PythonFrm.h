#pragma once
// The editor of Python and R preprocessing functions (`TPythonDlg`) and the document transform
// dialog (`TDocTransformDlg`).
#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QsciScintilla;

namespace vx {

// Program-wide language switch of the function editor: true Python, false R.
bool& PythonLanguage();

class TPythonDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPythonDlg(QWidget* parent = nullptr);
  // Empty argument: false without showing the editor. True when closed with "OK".
  bool NewFunction(const QString& routineName);
  bool EditFunction(const QString& function);
  bool SaveFunction(const QString& fileName);
  QString RunScriptOnText(const QString& text);
  void TestBtnClick();
  QString FunctionText() const;
  void SetFunctionText(const QString& text);

  QsciScintilla* mmScript = nullptr;
  QPlainTextEdit *mmText = nullptr, *mmResults = nullptr;
  QPushButton *TestBtn = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;

 private:
  void applyLanguage();
};

// The one function editor of the run, created on first use.
TPythonDlg* PythonDlg(QWidget* parent = nullptr);
// RunScriptOnText of that editor; the text unchanged when it was never created.
QString RunPythonFunctionOnText(const QString& text);

struct DocTransformHooks {
  std::function<QStringList()> routines;                    // the main window's routine list
  std::function<void(const QString& routine)> editRoutine;  // its routine editor
  std::function<QMenu*()> routineMenu;                      // its menu of routine kinds
};
DocTransformHooks& docTransformHooks();

class TDocTransformDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDocTransformDlg(QWidget* parent = nullptr);
  // Shows the dialog for the source variable; true when documents were transformed.
  bool Execute(const QString& sourceVariable);
  void FillRoutines();
  void RefreshButtons();
  void OKBtnClick();

  QComboBox* APreprocessingList = nullptr;
  QPushButton *EditPreprocessingBtn = nullptr, *NewPreprocessingBtn = nullptr, *OKBtn = nullptr,
              *CancelBtn = nullptr;
  QRadioButton *isOverwrite = nullptr, *isNew = nullptr;
  QLineEdit* NewVarName = nullptr;
  bool Transformed = false;

 private:
  QString source_;
};

}  // namespace vx
