/*
 * Shows a small modal window around one TopicRun. Execute sends the run's progress text to Label1
 * and keeps the event loop turning so that Stop can be clicked mid-run. CancelClick raises the
 * shared stop flags that the run and the factor rotation check. While a run works, closeEvent
 * refuses to close the window.
 */
#include "topics/RunEfaFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frequencies/ExtractionSettings.h"
#include "services/UserInteraction.h"
#include "topics/DewFactor.h"

namespace vx {

TRunEFADlg::TRunEFADlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("RunEFADlg"));
  setWindowTitle(tr("Topic Modeling"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* outer = new QVBoxLayout(this);
  MainPanel = new QWidget(this);
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  outer->addWidget(MainPanel);
  auto* layout = new QVBoxLayout(MainPanel);
  Label1 = new QLabel(MainPanel);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(MainPanel);
  Label2->setObjectName(QStringLiteral("Label2"));
  StopBtn = new QPushButton(tr("Stop"), MainPanel);
  StopBtn->setObjectName(QStringLiteral("StopBtn"));
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addWidget(StopBtn, 0, Qt::AlignHCenter);
  // Stop passes true, so the stop flags are raised; a close attempt passes false and only changes
  // the label.
  connect(StopBtn, &QPushButton::clicked, this, [this] { CancelClick(true); });
}

void TRunEFADlg::CancelClick(bool fromStopButton) {
  Label1->setText(tr("Wait!"));
  if (fromStopButton) {
    topicRunState().RunStopRequested = true;
    FactorStopFlag() = true;
  }
}

void TRunEFADlg::closeEvent(QCloseEvent* event) {
  // Closing the window while a run works does not stop the run.
  if (running_) {
    CancelClick(false);
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

TopicRun::Outcome TRunEFADlg::Execute(const TopicRunInput& input, TopicEngine& engine) {
  TopicRunState& state = topicRunState();
  Label2->setText(state.RunCaption);
  setModal(true);
  show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  running_ = true;
  TopicRun run(input, engine);
  // processEvents on each progress text is what lets the window repaint and a Stop click be
  // handled while Execute is still inside run.Execute.
  run.label = [this](const QString& text) {
    Label1->setText(text);
    QApplication::processEvents();
  };
  run.randomSeed = [] { return int(RandomizeProgramRandom()); };
  const TopicRun::Outcome outcome = run.Execute();
  running_ = false;
  QApplication::restoreOverrideCursor();
  interaction().showStatusProgress(0);
  // A main window minimised during the run is brought back before the outcome is returned.
  if (QWidget* main = parentWidget(); main && main->isMinimized()) main->showNormal();
  accept();
  return outcome;
}

}  // namespace vx
