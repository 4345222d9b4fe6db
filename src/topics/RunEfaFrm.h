#pragma once
// "Topic Modeling": the small window that shows a topic run's progress and its
// Stop button while the run works.
#include <QDialog>

#include "topics/TopicRun.h"

class QLabel;
class QPushButton;
class QWidget;

namespace vx {

class TRunEFADlg : public QDialog {
 public:
  explicit TRunEFADlg(QWidget* parent = nullptr);

  // Shows the window, runs, closes it; the outcome of the run.
  TopicRun::Outcome Execute(const TopicRunInput& input, TopicEngine& engine);
  // Stop: the run ends at its next check; a running rotation after its sweep.
  void CancelClick(bool fromStopButton);

  QWidget* MainPanel = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* StopBtn = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool running_ = false;
};

}  // namespace vx
