#pragma once
// The "Statistics" sheet of the co-occurrence window's statistics page: the item
// pairs that co-occur at least "Min Freq:" times, with their similarity.
#include <QWidget>
#include <vector>

#include "cooccurrence/ClusterNaming.h"

class QSpinBox;
class QTableWidget;
class QToolButton;

namespace vx {

class TPairStatistics : public QWidget {
  Q_OBJECT
 public:
  explicit TPairStatistics(QWidget* parent = nullptr);
  // "Search": reads the pair table of the current matrix and lists the pairs.
  void ShowFrequencies();
  // A raised minimum removes rows without reading again; a lowered one waits for "Search".
  void MinFreqChange();

  QSpinBox* MinFreq;
  QToolButton* FindPhrasesBtn;
  QToolButton* SaveWordBtn;
  QToolButton* Keep6;
  QTableWidget* WordGrid;

 private:
  void fillGrid();
  std::vector<PairFrequency> pairs_;
  int shownMinimum_ = 0;
};

}  // namespace vx
