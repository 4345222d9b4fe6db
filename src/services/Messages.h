#pragma once
// Notices, errors and yes/no questions. Core code calls these; they reach the
// user through vx::interaction(), whose widget implementation is the message
// window of MessageFrm.
#include <QString>

namespace vx {

// Program-wide debug switch, fixed at start-up from DebugModeActive().
bool& DebugMode();
// Set by every AskYesNo: true only when the question was cancelled rather
// than answered.
bool& QuestionCancelled();

// The message window: text, caption, Yes/No buttons or OK only; the modal
// result (mrOk, mrYes, mrNo, mrCancel).
int ShowMessageDialog(const QString& Text, const QString& Caption, bool YesNo);
// A notice with an OK button; with DebugOnly shown only in debug mode, then
// prefixed "DEBUG" and a line break.
void ShowMessageText(const QString& Text, bool DebugOnly = false);
// True when the user answered Yes.
bool AskYesNo(const QString& Question);
// Beep, then the standard error box.
void ShowErrorMessage(const QString& Text);
// A short notice that hides itself after Milliseconds.
void ShowFlashNotice(const QString& Text, int Milliseconds = 500);

// Name of the marker file in the program folder that turns debug mode on.
inline constexpr const char* DebugMarkerFileName = "verbolex.debug";
// True when the marker file exists in the program folder.
bool DebugModeActive();

}  // namespace vx
