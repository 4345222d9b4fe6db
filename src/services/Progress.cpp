/*
 * Routes progress, status and stop requests to the interaction layer and an optional sink of
 * status-bar callbacks. Every interaction() call is wrapped so an exception never reaches the
 * caller. StatusState remembers the last shown percentage to skip repeats. ProgressThrottle
 * rate-limits against a replaceable millisecond clock.
 */
#include "services/Progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

#include "services/StringRoutines.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr Translator trProgress{"Progress"};

StatusBarSink& sinkStorage() {
  static StatusBarSink sink;
  return sink;
}

// Halves go to the even neighbour; out-of-range values stay in the gauge's reach.
int roundPercent(double percent) {
  return static_cast<int>(std::nearbyint(std::clamp(percent, -1000.0, 1000.0)));
}

}  // namespace

StatusState& statusState() {
  static StatusState state;
  return state;
}

void setStatusBarSink(StatusBarSink sink) { sinkStorage() = std::move(sink); }
const StatusBarSink& statusBarSink() { return sinkStorage(); }

bool StopRequested() { return stopFlag().load(); }

void RequestStop() {
  stopFlag() = true;
  // With a sink offering them, the recompute buttons are shown. Otherwise the main panel falls
  // back to the default text.
  if (statusBarSink().ShowRecomputeButtons)
    statusBarSink().ShowRecomputeButtons();
  else
    SetStatusText(QString());
}

void HideRecomputeButtons() {
  if (statusBarSink().HideRecomputeButtons) statusBarSink().HideRecomputeButtons();
  SetStatusText(QStringLiteral(" "));
}

void ShowProgress(const QString& text, bool showStop, double percent) {
  try {
    interaction().showProgress(text, showStop, percent);
  } catch (...) {
    // A progress call never ends the caller's work.
  }
}

void ShowStatusProgress(double percent) {
  if (std::isnan(percent)) return;
  StatusState& s = statusState();
  // Changes under one point are dropped. Example: after 40, 40.6 is skipped and 41 is shown.
  if (std::abs(s.LastStatusPercent - percent) < 1) return;
  s.LastStatusPercent = roundPercent(percent);
  try {
    // Zero or below means the task ended: the gauge resets, the texts clear, and the mark becomes
    // -1 so the next value is shown.
    if (s.LastStatusPercent > 0) {
      interaction().showStatusProgress(s.LastStatusPercent);
    } else {
      interaction().showStatusProgress(0);
      ShowProgressText(QString());
      s.ProcessInfoText.clear();
      SetStatusText(QString());
      s.LastStatusPercent = -1;
    }
    interaction().processEvents();
  } catch (...) {
  }
}

void ShowProgressText(const QString& text) { SetStatusPanelText(text, 2); }

void SetProgressText(const QString& text) {
  try {
    interaction().setStatusPanelText(2, text);
  } catch (...) {
  }
}

void SetStatusPanelText(const QString& text, int panel) {
  if (panel < 0 || panel > 255) return;
  try {
    interaction().setStatusPanelText(panel, text);
    interaction().processEvents();
  } catch (...) {
  }
}

void SetStatusText(const QString& text) {
  try {
    const StatusBarSink& sink = statusBarSink();
    // While the stop button is visible, the main panel stays blank whatever text is passed.
    if (sink.StopButtonVisible && sink.StopButtonVisible()) {
      interaction().setStatusPanelText(0, QString());
    } else if (!text.isEmpty()) {
      interaction().setStatusPanelText(0, text);
    } else {
      interaction().setStatusPanelText(0, statusState().DefaultStatusText);
      interaction().processEvents();
    }
  } catch (...) {
  }
}

void AppendProcessInfo(const QString& word) {
  QString& info = statusState().ProcessInfoText;
  info += ' ';
  info += word;
}

QString CaseCountText(int passing, int total) {
  // When all cases pass, only the total is shown, with thousands grouping; otherwise both counts
  // appear in the filter form.
  if (passing == total) return ' ' + FormatThousands(total) + trProgress(" cases");
  return trProgress(" FILTER: %1 of %2 cases").arg(passing).arg(total);
}

std::function<qint64()>& ProgressThrottle::Clock() {
  // Milliseconds since the first call, from a lazily started timer; it can be replaced through the
  // returned reference.
  static std::function<qint64()> clock = [] {
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.elapsed();
  };
  return clock;
}

bool ProgressThrottle::Due() {
  const qint64 now = Clock()();
  // The first call is always due; later calls are due once interval_ has passed. Example: interval
  // 200, due at 1000, then 1150 is false and 1200 is true.
  if (started_ && now - last_ < interval_) return false;
  started_ = true;
  last_ = now;
  return true;
}

}  // namespace vx
