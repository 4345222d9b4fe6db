#pragma once
// The user interaction of the running program: the message window, the
// standard boxes and dialogs, the flash notice and a simple progress window.
#include <QPointer>
#include <memory>

#include "shell/UserInteraction.h"

class QProgressDialog;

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
  void showProgress(const QString& text, bool showStop, double percent) override;
  void showStatusProgress(double percent) override;
  void setStatusPanelText(int panel, const QString& text) override;
  void processEvents() override;
  void setBusyCursor(bool busy) override;

 private:
  std::unique_ptr<TFlashDlg> flash_;
  QPointer<QProgressDialog> progress_;
  bool progressStop_ = true;
  int busyDepth_ = 0;
};

// File-dialog filters may come in the "Text (*.txt)|*.txt|..." form.
QString QtFileFilter(const QString& filter);

}  // namespace vx
