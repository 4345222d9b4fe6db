#pragma once
// The report window "Report": a rich-text editor in which the retrieval windows compose a
// report of retrieved segments; it can be edited, saved, printed and kept as a report page.
#include <QDialog>
#include <QPageLayout>

class QAction;
class QLineEdit;
class QMenuBar;
class QPrinter;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace vx {

class TReportDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TReportDlg(QWidget* parent = nullptr);

  QMenuBar* MainMenu = nullptr;
  QToolBar* WPToolBar3 = nullptr;
  QTextEdit* RtfMemo = nullptr;
  QToolButton* Keep1 = nullptr;
  QAction *New1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr,
          *PageSetup1 = nullptr, *Print1 = nullptr, *Exit1 = nullptr;
  QAction *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr, *Erase1 = nullptr,
          *SelectAll1 = nullptr;
  QAction *Find1 = nullptr, *Replace1 = nullptr;

  // Empties the report: Arial 9 points, margins of 720 twips on every side.
  void ClearText();
  // Inserts the text at the caret (kind 1 coloured, 3 bold, others plain), justified.
  void AppendText(const QString& text, int kind);
  // Appends a justified paragraph indented by `spacing` twips.
  void AddText(const QString& text, int spacing);
  // Appends a right-aligned paragraph.
  void AddRightText(const QString& text);
  // Keeps the document as a page "Keyword retrieval" of the project's report store.
  void Keep1Click();

  // File commands. Open and save RTF (".rtf"), HTML (".htm", ".html") or plain text.
  void OpenFile(const QString& fileName);
  void SaveFile(const QString& fileName);
  // Prints the document with the window's page layout; without a printer the print dialog
  // chooses one. False when cancelled.
  bool Print(QPrinter* printer = nullptr);
  const QPageLayout& pageLayout() const { return pageLayout_; }
  const QString& fileName() const { return fileName_; }

  // Each activation: the main window's page colour, to the front, Keep1 only while the
  // project's report store is open.
  void FormActivate();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void showFindDialog(bool replace);
  void saveAs();

  QPageLayout pageLayout_;
  QString fileName_;
};

}  // namespace vx
