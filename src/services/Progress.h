#pragma once
// Progress and status: the progress window, the status-bar gauge and the
// status texts of the main window, reached through vx::interaction() so that
// long work on the main thread stays responsive and stoppable.
//
// The main window connects its status bar with setStatusBarSink(); until it
// does, status texts and the gauge go nowhere (the progress window still works).
#include <QString>
#include <functional>

namespace vx {

// Program-wide values of the status bar.
struct StatusState {
  int LastStatusPercent = -1;  // last percentage of the gauge; -1 while it is hidden
  QString ProcessInfoText;     // built while the text engine runs, shown in panel 0
  QString DefaultStatusText;   // the number of cases (ShowCaseCount)
};
StatusState& statusState();

// What the main window lends to these routines. Members left empty are skipped.
struct StatusBarSink {
  // Writes panel 0, 1 or 2 of the status bar.
  std::function<void(int panel, const QString& text)> SetPanelText;
  // Shows the gauge with a percentage (> 0) or hides it (<= 0).
  std::function<void(int percent)> SetGauge;
  // Whether the main window's own Stop button is on screen.
  std::function<bool()> StopButtonVisible;
  // The main window's caption, and the application title it starts with.
  std::function<void(const QString& caption)> SetCaption;
  std::function<QString()> ApplicationTitle;
  // Shows the Recompute buttons again after a Stop and restores the default status text.
  std::function<void()> ShowRecomputeButtons;
  // Hides the Recompute and information buttons while long work runs.
  std::function<void()> HideRecomputeButtons;
};
void setStatusBarSink(StatusBarSink sink);
const StatusBarSink& statusBarSink();

// The program-wide stop flag (vx::stopFlag()): set by the Stop buttons, cleared
// by each long operation when it starts, polled by its loop.
bool StopRequested();
// What a Stop button does: sets the flag, then shows the Recompute buttons and
// the default status text again.
void RequestStop();

// Shows or updates the progress window (text, Stop button, bar at percent);
// an empty text with 0 closes it. Never throws.
void ShowProgress(const QString& text, bool showStop, double percent);
// Drives the status-bar gauge; 0 or less hides it and resets the status texts.
// Changes under one point are ignored.
void ShowStatusProgress(double percent);
// Status panel 2, then pending events are processed. Never throws.
void ShowProgressText(const QString& text);
// Status panel 2 without processing events.
void SetProgressText(const QString& text);
// One panel (0 to 255), then pending events are processed. Never throws.
void SetStatusPanelText(const QString& text, int panel);
// Panel 0: blank while the main window's Stop button shows, else the text, or
// DefaultStatusText when the text is empty.
void SetStatusText(const QString& text);
// Long work begins: the Recompute buttons go and the status text is blanked.
void HideRecomputeButtons();
// ProcessInfoText += " " + word.
void AppendProcessInfo(const QString& word);

// The default status text for the counts: " 12,345 cases" when every case
// passes, else " FILTER: 12000 of 12345 cases".
QString CaseCountText(int passing, int total);

// Lets a loop refresh its progress at most once per interval (500 ms in
// analysis loops): Due() is true at the first call and then whenever the
// interval has passed since it last was.
class ProgressThrottle {
 public:
  explicit ProgressThrottle(int intervalMs = 500) : interval_(intervalMs) {}
  bool Due();

  // The milliseconds clock (monotonic; tests replace it).
  static std::function<qint64()>& Clock();

 private:
  qint64 interval_;
  qint64 last_ = 0;
  bool started_ = false;
};

}  // namespace vx
