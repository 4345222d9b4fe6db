#pragma once
// The main window's status bar for the progress and status routines: three
// text panels, the percentage gauge and the Stop button. Every pointer is null
// while no main window exists.
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace vx {

struct MainStatusControls {
  QStatusBar* StatusBar = nullptr;
  QLabel* Panels[3] = {nullptr, nullptr, nullptr};
  QProgressBar* Gauge1 = nullptr;
  QPushButton* StopButton = nullptr;
};

MainStatusControls mainStatusControls();

}  // namespace vx
