// "Selection criteria": all, none, or the N best features by a statistic,
// optionally balanced across the classes.
#pragma once

#include <QDialog>

#include "classification/FeatureSelection.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace vx {

class TSelectFeaturesDlg : public QDialog {
 public:
  explicit TSelectFeaturesDlg(QWidget* parent = nullptr);
  // Controls from the criteria; the count's maximum is the number of features.
  void setCriteria(const FeatureSelectionCriteria& criteria, int featureCount);
  FeatureSelectionCriteria criteria() const;

  QRadioButton* IsAll;
  QRadioButton* Select;
  QRadioButton* isNone;
  QSpinBox* NBFeatures;
  QLabel* Label2;
  QComboBox* OnStat;
  QCheckBox* isCycle2;
  QCheckBox* isCycle;
  QCheckBox* isOptimize;
  QSpinBox* ContrastPCT;

 private:
  void updateEnabled();
};

}  // namespace vx
