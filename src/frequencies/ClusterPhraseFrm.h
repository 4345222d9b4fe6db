#pragma once
// "Options": the processing options of analyses run on phrases, bound to
// clusterPhraseCriteria(). Edits take effect at once; Cancel restores the
// values the dialog opened with.
#include <QDialog>
#include <functional>

#include "run/RunState.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace vx {

class TClusterPhraseDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TClusterPhraseDlg(QWidget* parent = nullptr);

  // The main window's criterion list; set by the main window (default: the first three).
  static std::function<QStringList()>& criterionEntries();

  QCheckBox* ForceInclude = nullptr;
  QRadioButton* MinStatF = nullptr;
  QRadioButton* MinStatR = nullptr;
  QSpinBox* MinStat = nullptr;
  QCheckBox* ForceExclude = nullptr;
  QRadioButton* MinStatF2 = nullptr;
  QRadioButton* MinStatR2 = nullptr;
  QSpinBox* MinStat2 = nullptr;
  QCheckBox* ForceExclude2 = nullptr;
  QSpinBox* MaxPct = nullptr;
  QCheckBox* MaxItems = nullptr;
  QSpinBox* NMaxItem = nullptr;
  QComboBox* MaxItemCriteria = nullptr;
  QComboBox* PredictingVar = nullptr;
  QCheckBox* SaveDict = nullptr;
  QRadioButton* SaveType1 = nullptr;
  QRadioButton* SaveType2 = nullptr;

  void AdjustMinFreq();
  void MaxItemCriteriaChange();
  // Controls from the criteria, and back.
  void showCriteria();
  void takeCriteria();
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  SelectionCriteria opened_;
  bool loading_ = false;
};

}  // namespace vx
