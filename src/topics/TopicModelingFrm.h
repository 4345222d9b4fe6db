#pragma once
// "Topic Modeling": the window of the Topics page. Run, the topic grid sorted by
// coherence or extraction order, deleting a topic and the extraction settings.
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace vx {

class TTopicModelingDlg : public QWidget {
  Q_OBJECT

 public:
  explicit TTopicModelingDlg(QWidget* parent = nullptr);

  // Docks into the page the host names (the Topics page).
  void Attach();
  // Item count of the last analysis: the topic spin box's maximum follows it.
  void Prepare();
  void FindTopicsClick();
  void DeleteFactorBtnClick();
  void CheckButtons();
  // "Save": the topics as a new categorization model.
  void SaveDictBtnClick();
  void MergeFactorBtnClick();
  void EditTopicClick();
  // Fills the grid from the run's topic grid.
  void ShowGrid();

  static std::function<QWidget*()>& dockPage();

  QLabel* Label2 = nullptr;
  QSpinBox* NbTopics = nullptr;
  QPushButton* FindTopics = nullptr;
  QPushButton* DeleteFactorBtn = nullptr;
  QPushButton* SaveDictBtn = nullptr;
  QPushButton* MergeFactorBtn = nullptr;
  QPushButton* EditTopicBtn = nullptr;
  QPushButton* SettingsBtn = nullptr;
  QTableWidget* TopicGrid = nullptr;
  QLabel* SummaryLabel = nullptr;
};

TTopicModelingDlg* topicModelingWindow();

}  // namespace vx
