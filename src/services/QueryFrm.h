#pragma once
// The program's input questions: TMyQuery (one line, or a list edited as
// lines) and TMyInputQueryDlg (one value or a block of text).
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vx {

class TMyQuery : public QDialog {
  Q_OBJECT
 public:
  explicit TMyQuery(QWidget* owner = nullptr);

  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn2 = nullptr;  // Cancel

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

class TMyInputQueryDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TMyInputQueryDlg(QWidget* owner = nullptr);

  // Height of the memo when the window's client area is `clientHeight` tall.
  static int MemoHeightFor(int clientHeight);

  QLabel* Label1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn2 = nullptr;  // Cancel

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

// The program-wide TMyQuery, created on first use and kept for the run.
TMyQuery* MyQuery();
// The window of the MyInputQuery call under way (null otherwise).
TMyInputQueryDlg* MyInputQueryDlg();

// One line in TMyQuery: true and the edited text on OK; false, text unchanged, otherwise.
bool InputQueryLine(const QString& caption, const QString& prompt, QString& text);
// A list kept in the settings files' one-line form (line breaks as daggers, TABs
// as character 26), edited as lines; on OK the text is the list encoded again.
bool InputQueryLines(const QString& caption, const QString& prompt, QString& text);
// One value, or with multiLine a block of text in a memo sized for `lines`
// lines (-1: the text's lines + 2; never fewer than 10, never beyond the
// screen). True and the edited text on OK; false, text unchanged, otherwise.
bool MyInputQuery(const QString& caption, const QString& prompt, QString& text, bool multiLine,
                  int lines);

}  // namespace vx
