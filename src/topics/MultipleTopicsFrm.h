#pragma once
// TMultipleTopicsDlg, "Topic model generator": the topic window's run for every
// number of topics of a range (several times each for NMF with random seeds),
// each model's grid a page of the session report, the statistics of every model
// in "statistics.tab" and a last page.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vx {

class TTopicModelingDlg;

class TMultipleTopicsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TMultipleTopicsDlg(TTopicModelingDlg* window, QWidget* parent = nullptr);
  ~TMultipleTopicsDlg() override;

  void MinTopicsChange();
  void RefreshButtons();
  // The series; the statistics lines it wrote.
  QStringList BitBtn1Click();
  // The batch name of the last series ("Topic modeling batch #n").
  QString BatchName;

  QSpinBox *MinTopics = nullptr, *MaxTopics = nullptr, *Step = nullptr, *NbReplications = nullptr;
  QLabel *TMLabel = nullptr, *Label7 = nullptr, *Label8 = nullptr;
  QCheckBox *isWordTopicMatrix = nullptr, *isTopWords = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;
  QTableWidget* AGrid = nullptr;

 private:
  TTopicModelingDlg* window_;
};

}  // namespace vx
