/*
 * Carries out the program's user-interaction calls with Qt widgets: message and error boxes, text
 * input, file dialogs, a flash notice and a progress window. The Qt boxes and dialogs take the
 * active window as parent. The flash dialog is made on first use and kept. The progress dialog is
 * made on demand, rebuilt when the stop-button choice changes, and deleted when an empty text
 * arrives with zero percent. Busy-cursor calls are counted, so every override cursor that is set
 * is restored, either by setBusyCursor(false) or when this object is destroyed.
 */
#include "shell/WidgetInteraction.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <algorithm>

#include "shell/MessageFrm.h"

namespace vx {

WidgetInteraction::WidgetInteraction() = default;

WidgetInteraction::~WidgetInteraction() {
  // The QPointer reads null once the dialog has been destroyed elsewhere, such as with its parent
  // window, so this delete then does nothing.
  delete progress_.data();
  while (busyDepth_-- > 0) QApplication::restoreOverrideCursor();
}

int WidgetInteraction::showMessageDialog(const QString& text, const QString& caption, bool yesNo) {
  return ShowMessageDialogWindow(text, caption, yesNo);
}

void WidgetInteraction::showErrorBox(const QString& text) {
  QApplication::beep();
  QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}

void WidgetInteraction::showPlainMessage(const QString& text) {
  QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

void WidgetInteraction::flash(const QString& text, int milliseconds) {
  // Made on first use and reused by every later call.
  if (!flash_) flash_ = std::make_unique<TFlashDlg>();
  flash_->Execute(text, milliseconds);
}

bool WidgetInteraction::inputQuery(const QString& caption, const QString& prompt, QString& text,
                                   bool multiLine, int /*lines*/) {
  bool ok = false;
  const QString answer = multiLine ? QInputDialog::getMultiLineText(QApplication::activeWindow(),
                                                                    caption, prompt, text, &ok)
                                   : QInputDialog::getText(QApplication::activeWindow(), caption,
                                                           prompt, QLineEdit::Normal, text, &ok);
  // The caller's text is the dialog's starting value and is replaced only on confirmation; on
  // cancel it stays as it was and false is returned.
  if (ok) text = answer;
  return ok;
}

// "Text (*.txt)|*.txt;*.log|All|*.*" gives "Text (*.txt);;All (*.*)": a description that already
// holds "(" is kept, and any other gets its patterns appended. A filter without "|" is passed on
// unchanged.
QString QtFileFilter(const QString& filter) {
  if (!filter.contains('|')) return filter;
  // Pairs of description and pattern list; Qt shows the patterns from the description.
  const QStringList parts = filter.split('|');
  QStringList out;
  // A trailing description without patterns is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    const QString description = parts[i];
    out.append(description.contains('(') ? description : description + " (" + patterns + ")");
  }
  return out.join(";;");
}

QString WidgetInteraction::chooseOpenFile(const QString& caption, const QString& folder,
                                          const QString& filter) {
  return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder,
                                      QtFileFilter(filter));
}

QString WidgetInteraction::chooseSaveFile(const QString& caption, const QString& folder,
                                          const QString& filter) {
  return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder,
                                      QtFileFilter(filter));
}

// A plain progress window until the program's own progress window exists.
void WidgetInteraction::showProgress(const QString& text, bool showStop, double percent) {
  // An empty text at zero percent closes the window.
  if (text.isEmpty() && percent == 0) {
    delete progress_.data();
    return;
  }
  // A change of showStop rebuilds the dialog, with or without its button.
  if (progress_ && progressStop_ != showStop) delete progress_.data();
  if (!progress_) {
    progressStop_ = showStop;
    progress_ = new QProgressDialog(QApplication::activeWindow());
    progress_->setRange(0, 100);
    // The dialog appears at once and stays open and unreset at 100 percent, until the caller
    // closes it.
    progress_->setMinimumDuration(0);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setCancelButtonText(QObject::tr("Stop"));
    // Pressing Stop only sets stopFlag(); nothing here interrupts the work.
    QObject::connect(progress_.data(), &QProgressDialog::canceled, [] { stopFlag() = true; });
    if (!showStop) progress_->setCancelButton(nullptr);
  }
  progress_->setLabelText(text);
  // The percent is clamped and then truncated: 120 shows as 100, -5 as 0, and 42.9 as 42.
  progress_->setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
  progress_->show();
  // Lets the dialog paint and take a Stop click while the caller's loop holds the thread.
  QCoreApplication::processEvents();
}

// The status bar belongs to the main window, which shows these itself.
void WidgetInteraction::showStatusProgress(double) {}
void WidgetInteraction::setStatusPanelText(int, const QString&) {}

void WidgetInteraction::processEvents() { QCoreApplication::processEvents(); }

void WidgetInteraction::setBusyCursor(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busyDepth_;
  } else if (busyDepth_ > 0) {
    QApplication::restoreOverrideCursor();
    --busyDepth_;
  }
}

}  // namespace vx
