#pragma once
// The Find dialog: a search text with three options, handed to the search of
// the window that opened it. The dialog stays open for the next search.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vx {

class TFindDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TFindDialog(QWidget* owner = nullptr);

  // The list to search; set by the window that opens the dialog.
  int Tag = 0;

  // The text to look for: trimmed, and in capitals unless both the main
  // window's case sensitivity and "Case Sensitive" are checked.
  QString SearchText() const;

  void Button1Click();
  void Button2Click();

  QLabel* Label1 = nullptr;
  QLineEdit* FindText = nullptr;
  QCheckBox* isStartOfString = nullptr;
  QCheckBox* isWholeWord = nullptr;
  QCheckBox* isCaseSensitive = nullptr;
  QPushButton* Button1 = nullptr;  // "&Find"
  QPushButton* Button2 = nullptr;  // "Cancel"

 Q_SIGNALS:
  // "&Find" or Enter in the search text: the search handler runs.
  void findRequested(vx::TFindDialog* sender);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormActivate();
};

// The program-wide Find dialog, created on first use and kept for the run.
TFindDialog* FindDialog();

}  // namespace vx
