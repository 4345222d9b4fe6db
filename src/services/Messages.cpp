/*
 * Routes notices, questions, errors and flash notices to interaction(), and keeps two process-wide
 * flags as function-local statics: the debug switch and whether the last question was cancelled.
 */
#include "services/Messages.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "services/Folders.h"
#include "services/UserInteraction.h"

namespace vx {

bool& DebugMode() {
  static bool on = false;
  return on;
}

bool& QuestionCancelled() {
  static bool cancelled = false;
  return cancelled;
}

int ShowMessageDialog(const QString& Text, const QString& Caption, bool YesNo) {
  return interaction().showMessageDialog(Text, Caption, YesNo);
}

void ShowMessageText(const QString& Text, bool DebugOnly) {
  if (!DebugOnly) {
    ShowMessageDialog(Text, QString(), false);
    return;
  }
  // Debug-only text appears only while DebugMode is on, prefixed "DEBUG" and CR LF.
  if (DebugMode()) ShowMessageDialog("DEBUG\r\n" + Text, QString(), false);
}

bool AskYesNo(const QString& Question) {
  QuestionCancelled() = false;
  const int result = ShowMessageDialog(Question, QString(), true);
  // Only mrCancel counts as cancelled; it also brings a "Cancel" notice.
  QuestionCancelled() = result == mrCancel;
  if (QuestionCancelled())
    interaction().showPlainMessage(QCoreApplication::translate("Messages", "Cancel"));
  return result == mrYes;
}

void ShowErrorMessage(const QString& Text) { interaction().showErrorBox(Text); }

void ShowFlashNotice(const QString& Text, int Milliseconds) {
  interaction().flash(Text, Milliseconds);
}

bool DebugModeActive() {
  const QString folder = programFolders().ProgramFolder;
  // The marker name is appended directly to ProgramFolder; an empty folder always gives false.
  return !folder.isEmpty() && QFileInfo::exists(folder + DebugMarkerFileName);
}

}  // namespace vx
