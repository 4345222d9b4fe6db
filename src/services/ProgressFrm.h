#pragma once
// The progress windows: TProgressDlg (text, bar and Stop button, shown by
// ShowProgress) and TProgress2 (counts of a batch with a Cancel button), and
// the status-bar sink made of the main window's widgets.
#include <QDialog>
#include <QString>
#include <functional>

#include "services/Progress.h"

class QAbstractButton;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vx {

class TProgressDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TProgressDlg(QWidget* owner = nullptr);

  // ShowProgress on this window: an empty text with 0 hides it.
  void Progress(const QString& text, bool showStop, double percent);
  void ShowStop();
  void HideStop();
  void StopButtonClick();

  // The caption as given ("&&" for an ampersand; a lone "&" marks an accelerator).
  const QString& Caption() const { return caption_; }
  bool StopButtonShown() const { return stopButtonShown_; }

  QFrame* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* StopButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override {}  // Escape does not close it: only the work that opened it does

 private:
  void FormCreate();
  void FormActivate();
  void setCaption(const QString& text);

  QString caption_;
  bool stopButtonShown_ = false;
  bool activatedOnce_ = false;
};

class TProgress2 : public QDialog {
  Q_OBJECT
 public:
  explicit TProgress2(QWidget* owner = nullptr);

  // Cancel: hides the window, sets the stop flag, restores the cursor.
  void BitBtn2Click();

  QLabel* ShowNbAnal = nullptr;   // "1 of 1"
  QLabel* ShowNbCases = nullptr;  // "0"
  QLabel* TaskName = nullptr;     // "reading data"
  QPushButton* BitBtn2 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { BitBtn2Click(); }
};

// The program-wide windows, created on first use and kept for the run.
// ProgressDlg(false) gives null while it was never created.
TProgressDlg* ProgressDlg(bool create = true);
TProgress2* Progress2();

// The main window's status-bar widgets as a StatusBarSink (hand it to
// setStatusBarSink). Null widgets are skipped; widgets deleted later too.
struct StatusBarWidgets {
  QWidget* Window = nullptr;  // its caption
  QLabel* Panels[3] = {nullptr, nullptr, nullptr};
  QProgressBar* Gauge1 = nullptr;
  QAbstractButton* StopButton = nullptr;
};
StatusBarSink WidgetStatusBarSink(const StatusBarWidgets& widgets,
                                  std::function<void()> showRecomputeButtons = {},
                                  std::function<QString()> applicationTitle = {});

}  // namespace vx
