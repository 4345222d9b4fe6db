/*
 * Implements UserInteraction with Qt widgets and the program's own dialogs. The status bar is
 * reached through statusBarSink(), and any callback it lacks is skipped. While the gauge is above
 * 0, a 300 ms timer copies statusState().ProcessInfoText into panel 0. The flash dialog and the
 * timer are created on first use and held in QPointer fields, which become null if those objects
 * are destroyed elsewhere. busyDepth_ counts the override cursors pushed here so they can be
 * popped again.
 */
#include "services/WidgetInteraction.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include "services/GridHelpers.h"
#include "services/MessageFrm.h"
#include "services/Progress.h"
#include "services/ProgressFrm.h"
#include "services/QueryFrm.h"

namespace vx {

WidgetInteraction::WidgetInteraction() = default;

WidgetInteraction::~WidgetInteraction() {
  // The timer's lambda captures this, so the timer is deleted here before it can fire into a
  // destroyed object. When the application has already deleted it, data() is null and the delete
  // does nothing.
  delete progressTime_.data();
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
  // Null both on the first call and after the dialog has been destroyed, in which case a new one
  // is made.
  if (!flash_) {
    flash_ = new TFlashDlg();
    DeleteWithApplication(flash_);
  }
  flash_->Execute(text, milliseconds);
}

bool WidgetInteraction::inputQuery(const QString& caption, const QString& prompt, QString& text,
                                   bool multiLine, int lines) {
  return MyInputQuery(caption, prompt, text, multiLine, lines);
}

QString QtFileFilter(const QString& filter) {
  // A filter without "|" is taken to be in Qt's form already.
  if (!filter.contains('|')) return filter;
  // Pairs of description and pattern list; Qt shows the patterns from the description.
  const QStringList parts = filter.split('|');
  QStringList out;
  // Entries come in description and pattern pairs, and a trailing description without patterns is
  // dropped: "Text|*.txt;*.csv|All (*.*)|*.*" becomes "Text (*.txt *.csv);;All (*.*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    const QString description = parts[i];
    // Qt reads the patterns from the description's closing parentheses: a description without
    // a closed pattern list ("ASCII (*.txt", "Bitmap file (.bmp)") gets the patterns added.
    const bool patternsShown =
        description.contains(QLatin1String("(*")) && description.endsWith(')');
    out.append(patternsShown ? description : description + " (" + patterns + ")");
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
  // Without a folder the dialog would open in the current folder, the program's own.
  const QString start = folder.isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                            : folder;
  return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, start,
                                      QtFileFilter(filter));
}

QString WidgetInteraction::chooseSaveFileEntry(const QString& caption, const QString& folder,
                                               const QString& filter, int& entry) {
  const QString start = folder.isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                            : folder;
  const QString filters = QtFileFilter(filter);
  // An entry passed in is the one selected when the dialog opens.
  const QStringList list = filters.split(QStringLiteral(";;"));
  // Example: entry 2 of "A (*.a);;B (*.b)" preselects "B (*.b)". After the dialog, selected holds
  // the user's filter, and its 0-based index plus 1 is returned in entry, or 0 when it is not in
  // the list.
  QString selected = entry >= 1 && entry <= list.size() ? list[entry - 1] : QString();
  const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, start,
                                                      filters, &selected);
  entry = int(list.indexOf(selected)) + 1;
  return chosen;
}

void WidgetInteraction::showProgress(const QString& text, bool showStop, double percent) {
  // Closing a window that was never opened needs no window.
  const bool closing = text.isEmpty() && percent == 0;
  // When ProgressDlg returns null, nothing is shown.
  if (TProgressDlg* dlg = ProgressDlg(!closing)) dlg->Progress(text, showStop, percent);
}

void WidgetInteraction::showStatusProgress(double percent) {
  const StatusBarSink& sink = statusBarSink();
  // Fractions are truncated: 42.7 shows 42, and 0.5 gives 0, which hides the gauge and stops the
  // timer.
  const int shown = percent > 0 ? static_cast<int>(percent) : 0;
  if (sink.SetGauge) sink.SetGauge(shown);
  if (shown > 0) {
    if (!progressTime_) {
      // Owned by the application, so that it never outlives it.
      progressTime_ = new QTimer(QCoreApplication::instance());
      progressTime_->setInterval(300);
      QObject::connect(progressTime_.data(), &QTimer::timeout, [this] { ProgressTimeTimer(); });
    }
    // Starting only an idle timer keeps frequent gauge updates from restarting the 300 ms period,
    // which would delay panel 0's refresh.
    if (!progressTime_->isActive()) progressTime_->start();
  } else if (progressTime_) {
    progressTime_->stop();
  }
}

void WidgetInteraction::ProgressTimeTimer() {
  const StatusBarSink& sink = statusBarSink();
  if (sink.SetPanelText) sink.SetPanelText(0, statusState().ProcessInfoText);
}

void WidgetInteraction::setStatusPanelText(int panel, const QString& text) {
  const StatusBarSink& sink = statusBarSink();
  if (sink.SetPanelText) sink.SetPanelText(panel, text);
}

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
