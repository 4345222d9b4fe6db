#pragma once
// The "Target value" choice shared by the keyword-in-context outline and the
// crosstab's target specificity: the program variables the dialog sets, and
// the correction of a proportion for the target value's base rate.
#include <QString>
#include <QStringList>

namespace vx {

struct TargetState {
  bool TargetFromCrosstab = false;  // the dialog was opened by the crosstab window
  QString TargetVariable;           // keyword-in-context mode
  int TargetColumn = 0;             // of the keyword-in-context grid; 0 when none
  QString TargetValue;              // as the grid column shows it
  int TargetValueIndex = 0;         // 1-based in the crosstab's values; -1 after Cancel
  QString TargetValueLabel;         // crosstab mode
  double TargetBaseRate = 0;        // percent of all cases with the target value
};
TargetState& targetState();

// (P / b) / (P / b + (1 - P) / (100 - b)) with b the base rate in percent: the
// share the keyword would have if the target value covered half of the cases.
// NaN when the rate is 0 or 100 or unknown (NaN): the correction is undefined
// and the caller shows the uncorrected proportion.
double CorrectProportion(double observedP, double baseRate);
double CorrectProportion(double observedP);  // with targetState().TargetBaseRate

// The percentage of the open project's cases whose `variable` holds the value
// shown as `valueText` (its label or the value itself); NaN without cases or
// when the variable does not exist.
double TargetBaseRateOf(const QString& variable, const QString& valueText);

// Cancel in crosstab mode: no value, no label.
void ClearCrosstabTarget();

}  // namespace vx
