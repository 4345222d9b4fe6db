/*
 * Keeps the target choice in one function-local static shared by all callers. It reweights an
 * observed proportion as if the target value had a base rate of half, and counts the base rate by
 * scanning every record of the data module.
 */
#include "kwic/TargetValue.h"

#include <cmath>
#include <limits>

#include "data/DataModule.h"
#include "data/Variables.h"

namespace vx {

TargetState& targetState() {
  static TargetState state;
  return state;
}

double CorrectProportion(double observedP, double baseRate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN base rate fails this test too, because comparisons with NaN are false.
  if (!(baseRate > 0 && baseRate < 100)) return nan;
  const double in = observedP / baseRate;
  const double out = (1 - observedP) / (100 - baseRate);
  // Example: P = 0.5 and b = 25 give in 0.02 and out 0.00667, so the result is 0.75; with b = 50
  // it stays 0.5.
  return in + out > 0 ? in / (in + out) : nan;
}

double CorrectProportion(double observedP) {
  return CorrectProportion(observedP, targetState().TargetBaseRate);
}

double TargetBaseRateOf(const QString& variable, const QString& valueText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TDM& dm = DM();
  if (!dm.FieldExists(variable)) return nan;
  const int cases = dm.GetRecordCount();
  if (cases <= 0) return nan;
  // A label stands for its code; a value without a label is itself.
  const QString code = GetLabelValueByName(valueText, variable).trimmed();
  bool codeIsNumber = false;
  const double number = code.toDouble(&codeIsNumber);
  const int field = dm.GetFieldIndex(variable);
  const int current = dm.GetRecordNum();
  int matching = 0;
  // Records are 1-based; the current record is restored after the scan. A value matches by text
  // or, when both sides parse, by number, so "3" matches "3.0". Example: 3 matches in 12 cases
  // gives 25.
  for (int record = 1; record <= cases; ++record) {
    dm.GoToRecord(record);
    const QString value = dm.GetFieldAsStringByIndex(field).trimmed();
    bool isNumber = false;
    const double v = value.toDouble(&isNumber);
    if (value == code || (isNumber && codeIsNumber && v == number)) ++matching;
  }
  if (current > 0) dm.GoToRecord(current);
  return 100.0 * matching / cases;
}

void ClearCrosstabTarget() {
  TargetState& t = targetState();
  t.TargetValueIndex = -1;
  t.TargetValueLabel.clear();
}

}  // namespace vx
