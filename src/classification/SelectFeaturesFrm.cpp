/*
 * Builds the "Selection criteria" dialog: three exclusive choices, with the feature count and
 * statistic beside Select, then check boxes and a percentage box. setCriteria copies a
 * FeatureSelectionCriteria into the controls, and criteria() reads them back into a new one. Three
 * of the controls are hidden but still take part in both directions. updateEnabled ties the count,
 * statistic and cycle controls to the Select choice; it runs on every radio toggle and at the end
 * of setCriteria.
 */
#include "classification/SelectFeaturesFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vx {

TSelectFeaturesDlg::TSelectFeaturesDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelectFeaturesDlg"));
  setWindowTitle(tr("Selection criteria"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  IsAll = new QRadioButton(tr("All"), this);
  IsAll->setObjectName(QStringLiteral("IsAll"));
  Select = new QRadioButton(tr("Select"), this);
  Select->setObjectName(QStringLiteral("Select"));
  isNone = new QRadioButton(tr("None"), this);
  isNone->setObjectName(QStringLiteral("isNone"));
  NBFeatures = new QSpinBox(this);
  NBFeatures->setObjectName(QStringLiteral("NBFeatures"));
  // The range is a placeholder until setCriteria raises the maximum to the number of features.
  NBFeatures->setRange(1, 1);
  NBFeatures->setSingleStep(5);
  Label2 = new QLabel(tr("highest values using:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  OnStat = new QComboBox(this);
  OnStat->setObjectName(QStringLiteral("OnStat"));
  OnStat->addItems({tr("Global chi square"), tr("Max chi-square"), tr("Max biserial r")});
  isCycle2 = new QCheckBox(tr("Optimization"), this);
  isCycle2->setObjectName(QStringLiteral("isCycle2"));
  isCycle = new QCheckBox(tr("Cycle through classes"), this);
  isCycle->setObjectName(QStringLiteral("isCycle"));
  isCycle->hide();
  isOptimize = new QCheckBox(tr("Optimization"), this);
  isOptimize->setObjectName(QStringLiteral("isOptimize"));
  isOptimize->hide();
  ContrastPCT = new QSpinBox(this);
  ContrastPCT->setObjectName(QStringLiteral("ContrastPCT"));
  ContrastPCT->setRange(0, 100);
  ContrastPCT->hide();

  layout->addWidget(IsAll);
  auto* row = new QHBoxLayout;
  row->addWidget(Select);
  row->addWidget(NBFeatures);
  row->addWidget(Label2);
  row->addWidget(OnStat);
  row->addStretch();
  layout->addLayout(row);
  layout->addWidget(isNone);
  layout->addWidget(isCycle2);
  layout->addWidget(isCycle);
  layout->addWidget(isOptimize);
  layout->addWidget(ContrastPCT);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // A radio toggle fires both on the button losing the check and on the one gaining it, so
  // updateEnabled may run twice per click; it only reads Select, so this is harmless.
  for (QRadioButton* b : {IsAll, Select, isNone})
    connect(b, &QRadioButton::toggled, this, [this] { updateEnabled(); });
  // The two balancing choices exclude each other.
  connect(isCycle2, &QCheckBox::toggled, this, [this](bool on) {
    // Only a newly checked box clears the other one; unchecking changes nothing, so both may end
    // up unchecked.
    if (on && isCycle->isChecked()) isCycle->setChecked(false);
  });
  connect(isCycle, &QCheckBox::toggled, this, [this](bool on) {
    if (on && isCycle2->isChecked()) isCycle2->setChecked(false);
  });
  // Starts from default criteria with a single feature, so every control holds a value and the
  // enabled states match the default choice.
  setCriteria(FeatureSelectionCriteria{}, 1);
}

void TSelectFeaturesDlg::updateEnabled() {
  const bool on = Select->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{NBFeatures, Label2, OnStat, isCycle})
    w->setEnabled(on);
}

void TSelectFeaturesDlg::setCriteria(const FeatureSelectionCriteria& c, int featureCount) {
  // The maximum is set before the value because QSpinBox clamps setValue to its range. For
  // example, Count 50 with 12 features shows 12. With 0 features the maximum stays 1, which keeps
  // the range valid.
  NBFeatures->setMaximum(std::max(1, featureCount));
  IsAll->setChecked(c.Choice == FeatureSelectionCriteria::All);
  Select->setChecked(c.Choice == FeatureSelectionCriteria::Select);
  isNone->setChecked(c.Choice == FeatureSelectionCriteria::None);
  NBFeatures->setValue(c.Count);
  // The statistic combo has three items, so an out-of-range index is pulled to the nearest one: 5
  // becomes 2 and -1 becomes 0.
  OnStat->setCurrentIndex(std::clamp(c.OnStat, 0, 2));
  isCycle2->setChecked(c.Optimization);
  isCycle->setChecked(c.Cycle);
  isOptimize->setChecked(c.Optimize);
  ContrastPCT->setValue(c.ContrastPct);
  updateEnabled();
}

FeatureSelectionCriteria TSelectFeaturesDlg::criteria() const {
  FeatureSelectionCriteria c;
  // Select is the fallback, so it is also returned when no radio button is checked.
  c.Choice = IsAll->isChecked()    ? FeatureSelectionCriteria::All
             : isNone->isChecked() ? FeatureSelectionCriteria::None
                                   : FeatureSelectionCriteria::Select;
  c.Count = NBFeatures->value();
  c.OnStat = OnStat->currentIndex();
  c.Optimization = isCycle2->isChecked();
  c.Cycle = isCycle->isChecked();
  c.Optimize = isOptimize->isChecked();
  c.ContrastPct = ContrastPCT->value();
  return c;
}

}  // namespace vx
