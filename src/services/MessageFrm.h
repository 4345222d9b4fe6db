#pragma once
// The program's message and question window, and the flash notice.
#include <QColor>
#include <QDialog>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace vx {

// Colours the main window's style gives to dialogs: its page colour (message
// window) and tab background (flash notice). Invalid until the main window
// sets them; the windows then keep their own colours.
QColor& MainPageColor();
QColor& MainTabColor();
// Paints `w`'s background in `colour`; nothing while the colour is invalid.
void FillBackground(QWidget* w, const QColor& colour);

class TCustomMessageDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCustomMessageDlg(QWidget* owner = nullptr);

  // Sizes the window for the text: a label for a short single line, a memo
  // for anything wider than 550 pixels or with line breaks.
  void prepare(const QString& text, const QString& caption, bool yesNo);
  // 5 "M" widths for every TAB of the line.
  int TabExtraWidth(const QString& line) const;
  // Displayed lines of the memo, each line counted as often as it would wrap.
  int CountWrappedLines() const;

  QLabel* Label1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* YesBtn = nullptr;
  QPushButton* NoBtn = nullptr;
  QPushButton* OkBtn = nullptr;

  // The memo's displayed lines after wrapping (what the sizing measures).
  QStringList displayedLines() const { return displayed_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void FormActivate();
  bool FormKeyDown(QKeyEvent* event);
  void layoutPanel();
  int textWidth(const QString& line) const;
  QStringList wrapLines(const QString& text, int width) const;

  QStringList displayed_;
};

// Shows the text in a new message window owned by the active window; the
// modal result (mrOk, mrYes, mrNo).
int ShowMessageDialogWindow(const QString& text, const QString& caption, bool yesNo);

class TFlashDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TFlashDlg(QWidget* owner = nullptr);
  // Shows the text and hides after `interval` milliseconds.
  void Execute(const QString& text, int interval);
  void Timer1Timer();
  void FormActivate();

  QLabel* Panel1 = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace vx
