#pragma once
// TTopicMDS: the topics on a map from the scaling of their correlations, as
// labelled points or bubbles sized by a topic statistic, with the strongest
// links, and the correlations of a selected topic in a table.
#include <QWidget>
#include <utility>
#include <vector>

#include "topics/TopicViews.h"

class QCheckBox;
class QDial;
class QLabel;
class QMenu;
class QRadioButton;
class QSlider;
class QTableWidget;
class QToolButton;

namespace vx {

class TopicMapCanvas;

class TTopicMDS : public QWidget {
  Q_OBJECT
 public:
  explicit TTopicMDS(QWidget* parent = nullptr);
  ~TTopicMDS() override;

  // Reads topics.cor (and topics.name) of the work folder and scales the map.
  void ComputeMDS();
  void DisplayMDS();
  void initialize();
  void ShowClosestTopics();
  // A click on the map at widget coordinates of the canvas.
  void SelectAt(const QPointF& position);
  void SelectTopic(int topic);
  // "Chart Options" on the map ("TopicChart1"), then the map again in its new look.
  void EditBtnClick();

  QDial* Wheel1 = nullptr;
  QToolButton* isBubble3D = nullptr;
  QLabel* StatLabel = nullptr;
  QToolButton* LinkBtn = nullptr;
  QToolButton* EditBtn = nullptr;
  QWidget* LinkPanel = nullptr;
  QSlider* LinkMin = nullptr;
  QCheckBox* isThinLines = nullptr;
  QTableWidget* SimGrid = nullptr;
  QRadioButton *isPositive = nullptr, *isAll = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QWidget* TopicChart1 = nullptr;  // the map

  TopicCorrelations Correl;
  std::vector<std::pair<double, double>> MapCoords;
  int SelectedTopic = -1;
  QString SelectedLabel;
  QString MapTableTitle;
  double BubbleScale = 0.2;
  bool MDSComputed = false;
  int StatField = 0;

 private:
  TopicMapCanvas* canvas_ = nullptr;
};

// The topic map made last (the one "Chart Options" redraws); null when none is left.
TTopicMDS* LastTopicMap();

}  // namespace vx
