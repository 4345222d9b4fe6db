#pragma once
// "Text Editor Tutorial": the plain text window that shows AI answers.
#include <QDialog>

class QAction;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;

namespace vx {

class TTextEditorDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TTextEditorDlg(QWidget* parent = nullptr);
  // Forgets the file name and shows the window modally.
  void Execute();
  void SetPanel(int panel, const QString& text);
  QString FileName() const { return fileName_; }

  QPlainTextEdit* Memo1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel *Panel0 = nullptr, *Panel1 = nullptr;
  QMenuBar* MainMenu = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QAction *New1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr,
          *SaveToReport1 = nullptr, *Exit1 = nullptr, *Cut1 = nullptr, *Copy1 = nullptr,
          *Paste1 = nullptr, *WordWrap1 = nullptr;
  // The tool-bar twin of the menu's Word wrap: pressed while wrapping is off.
  QAction* WordWrapBtn = nullptr;

  void NewClick();
  void OpenClick();
  void SaveClick();
  void SaveAsClick();
  void SaveToReportClick();

 private:
  bool writeTo(const QString& file);
  QString fileName_;
};

}  // namespace vx
