#pragma once
// The user interaction of the running program: the message window, the
// standard boxes and file dialogs, the flash notice, the input questions, the
// progress window and the main window's status bar (see setStatusBarSink).
#include <QPointer>

#include "services/UserInteraction.h"

class QTimer;

namespace vx {

class TFlashDlg;

class WidgetInteraction final : public UserInteraction {
 public:
  WidgetInteraction();
  ~WidgetInteraction() override;

  int showMessageDialog(const QString& text, const QString& caption, bool yesNo) override;
  void showErrorBox(const QString& text) override;
  void showPlainMessage(const QString& text) override;
  void flash(const QString& text, int milliseconds) override;
  bool inputQuery(const QString& caption, const QString& prompt, QString& text, bool multiLine,
                  int lines) override;
  QString chooseOpenFile(const QString& caption, const QString& folder,
                         const QString& filter) override;
  QString chooseSaveFile(const QString& caption, const QString& folder,
                         const QString& filter) override;
  QString chooseSaveFileEntry(const QString& caption, const QString& folder, const QString& filter,
                              int& entry) override;
  void showProgress(const QString& text, bool showStop, double percent) override;
  void showStatusProgress(double percent) override;
  void setStatusPanelText(int panel, const QString& text) override;
  void processEvents() override;
  void setBusyCursor(bool busy) override;

 private:
  // Panel 0 follows the engine's processing information every 300 ms while
  // the gauge shows.
  void ProgressTimeTimer();

  QPointer<TFlashDlg> flash_;
  QPointer<QTimer> progressTime_;
  int busyDepth_ = 0;
};

// File-dialog filters may come in the "Text (*.txt)|*.txt|..." form.
QString QtFileFilter(const QString& filter);

}  // namespace vx
