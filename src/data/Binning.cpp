/*
 * Cuts the numeric values of one variable into bins and writes each case's bin number back.
 * LoadValues parses the texts into SortedValues, notes the largest decimal count and the sign of
 * the range, then calls Compute. Compute places the upper boundaries, either as nice equal steps
 * from NiceIntervals or as cuts at about equal counts. RecountAndLabel then derives each bin's
 * lower limit, frequency, code and label from those boundaries. Classify maps any number to a bin
 * code, which CountOutside and StoreBins rely on, and StoreBins also replaces the target's value
 * labels with the bin labels.
 */
#include "data/Binning.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "data/DataModule.h"
#include "data/VariableTransform.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/Messages.h"

namespace vx {
namespace {

// Rounds to the given count of decimal places with std::nearbyint, which follows the current
// floating rounding mode.
double roundTo(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::nearbyint(value * scale) / scale;
}

// Counts the digits after the point in a 15-significant-digit rendering, e.g. 2.25 gives 2 and 100
// gives 0; a value that prints in exponent form counts as 0 decimals.
int decimalsOf(double value) {
  const QString text = QString::number(value, 'g', 15);
  if (text.contains(u'e')) return 0;
  const qsizetype point = text.indexOf(u'.');
  return point < 0 ? 0 : int(text.size() - point - 1);
}

}  // namespace

QString BinNumberText(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

// Worked case: min 3, max 47, n 5, decimals 0 gives raw 8.8, t 8.8 and m 10, so the step becomes
// 10, the total 50, h 0.5 and k 0; the result is the range 0 to 50 with increment 10.
double NiceIntervals(double& min, double& max, int n, int decimals, int signMode) {
  if (max < min || n <= 1) return 0;
  const double scale = max == 0 ? 1 : std::fabs(max);
  // A range under five millionths of |max| is widened towards zero, or to 0..1 when max is 0, so
  // the step is not zero.
  if ((max - min) / scale <= 0.000005) {
    if (max < 0)
      max = 0;
    else if (max == 0)
      max = 1;
    else
      min = 0;
  }
  double raw = (max - min) / n;
  if (!(raw > 0) || !std::isfinite(raw)) return 0;
  // t is the step scaled by powers of ten into 1..10; the first table entry not below it (with a
  // small tolerance) becomes m, and raw is rescaled by m/t so its magnitude is kept.
  double t = raw;
  while (t < 1) t *= 10;
  while (t > 10) t /= 10;
  static const double nice[] = {1, 1.2, 1.5, 2, 2.5, 3, 3.5, 4, 5, 6, 8, 10};
  double m = 10;
  for (double candidate : nice)
    if (candidate > t - 0.0001) {
      m = candidate;
      break;
    }
  raw = raw * m / t;
  // With no decimals the step is rounded up to a whole number so the boundaries stay integers.
  if (decimals == 0) raw = std::ceil(raw);
  const double total = n * raw;
  // h is the step index that centres the n steps on the midpoint of min and max; the adjustment
  // for negative h turns truncation toward zero into a floor.
  const double h = ((min + max - total) / raw + 1) * 0.5;
  double k = std::trunc(h - 0.0001);
  if (h < 0) k -= 1;
  double newMin = k * raw;
  if (newMin < 0 && signMode == 0) newMin = 0;
  // If centring left the first bin entirely below min, the start moves up one step.
  if (newMin + raw < min) newMin += raw;
  double newMax = newMin + total;
  if (max > 0 && -min > total) {
    newMax = 0;
    newMin = -total;
  }
  if (newMax > 0 && signMode == 1) newMax = 0;
  min = roundTo(newMin, decimals);
  max = roundTo(newMax, decimals);
  return roundTo(raw, decimals);
}

// An empty text leaves the previous values and bins untouched.
void TtwBinning::LoadValues(const QString& text, const QString& variableName) {
  if (text.isEmpty()) return;
  LoadValues(text.split(u'\t'), variableName);
}

void TtwBinning::LoadValues(const QStringList& texts, const QString& variableName) {
  VariableName = variableName;
  SortedValues.clear();
  MaxDecimals = 0;
  // DistinctCount counts distinct raw texts, including blank and unparsable ones, and SetBinCount
  // caps the bin count with it.
  QSet<QString> distinct;
  for (const QString& item : texts) {
    distinct.insert(item);
    if (item.trimmed().isEmpty()) continue;
    bool ok = false;
    // Locale format first, then ParseValueText as a fallback; texts neither accepts are left out
    // of SortedValues.
    double v = QLocale().toDouble(item.trimmed(), &ok);
    if (!ok) {
      const std::optional<double> parsed = ParseValueText(item);
      if (!parsed) continue;
      v = *parsed;
    }
    SortedValues.push_back(v);
    MaxDecimals = std::max(MaxDecimals, decimalsOf(v));
  }
  // Resolution is the smallest step the data show, e.g. 0.01 when some value has two decimals; it
  // shifts excluded boundaries and lower limits.
  Resolution = std::pow(10.0, -MaxDecimals);
  DistinctCount = int(distinct.size());
  std::sort(SortedValues.begin(), SortedValues.end());
  // With no numeric value the start, end and bins keep their previous state.
  if (SortedValues.empty()) return;
  StartValue = SortedValues.front();
  EndValue = SortedValues.back();
  const bool negative = StartValue<0, positive = EndValue> 0;
  // SignMode is 0 when no value is negative, 1 when some are negative and none positive, and 2
  // when both signs occur.
  SignMode = !negative ? 0 : !positive ? 1 : 2;
  Compute(true);
}

void TtwBinning::resetBins() { Bins.assign(size_t(std::max(0, BinCount)), TtwBinningClass()); }

// Counts below 2 and the current count are ignored; the count is capped at DistinctCount, and the
// bins are reset, which discards edited labels and boundaries until the next Compute.
void TtwBinning::SetBinCount(int n) {
  if (n == BinCount || n <= 1) return;
  BinCount = std::min(n, DistinctCount);
  resetBins();
}

void TtwBinning::SetIncrement(double x) {
  Increment = x;
  EndValue = BinCount * Increment + StartValue;
}

// A start above the largest value is pulled back to it; the end follows from start, count and
// increment.
void TtwBinning::SetStart(double x) {
  StartValue = !SortedValues.empty() && x > SortedValues.back() ? SortedValues.back() : x;
  EndValue = BinCount * Increment + StartValue;
}

// Without recompute, equal intervals reuse the current start and increment and equal frequencies
// keep the stored upper boundaries, so only counts and labels are refreshed.
void TtwBinning::Compute(bool recompute) {
  const int n = int(SortedValues.size());
  // BinCount can't exceed the number of numeric values; with none, Compute stops once the bins are
  // cleared.
  if (BinCount > n) BinCount = n;
  if (int(Bins.size()) != BinCount) resetBins();
  if (BinCount <= 0) return;
  if (EqualIntervals) {
    if (recompute) {
      EndValue = SortedValues.back();
      StartValue = SortedValues.front();
      Increment = NiceIntervals(StartValue, EndValue, BinCount, MaxDecimals, SignMode);
    }
    double s = Increment;
    for (TtwBinningClass& bin : Bins) {
      // Bin k ends at start plus k+1 increments; an excluded boundary is moved up by Resolution,
      // e.g. start 0, increment 10 and Resolution 1 give 11, 21 and so on, so the value 10 still
      // falls in the first bin.
      bin.upper = StartValue + s + (IncludeUpper ? 0 : Resolution);
      s += Increment;
    }
  } else if (recompute) {
    EndValue = SortedValues.back();
    StartValue = SortedValues.front();
    int prev = 0;
    for (int i = 1; i < BinCount; ++i) {
      // Spreads the values left after the previous cut evenly over the bins still to cut; with ten
      // distinct values and five bins the cuts land at indexes 2, 4, 6 and 8.
      int idx = prev + int(std::nearbyint(double(n - prev) / double(BinCount - i + 1)));
      idx = std::clamp(idx, 0, n - 1);
      const double at = SortedValues[size_t(idx)];
      // lo moves down past values equal to `at` (no lower than 1), and hi ends just before the
      // first larger value; the cut takes whichever side is nearer idx, or hi once lo reaches 1.
      int lo = idx;
      while (lo > 1 && SortedValues[size_t(lo)] == at) --lo;
      int hi = idx;
      while (hi < n - 1 && SortedValues[size_t(hi)] == at) ++hi;
      --hi;
      const int cut = (hi - idx < idx - lo || lo == 1) ? hi : lo;
      // An excluded boundary is taken from the next sorted value, so the cut value itself stays in
      // this bin.
      Bins[size_t(i - 1)].upper =
          SortedValues[size_t(IncludeUpper ? cut : std::min(cut + 1, n - 1))];
      prev = cut;
    }
    // The last bin always reaches the largest value.
    Bins.back().upper = SortedValues.back() + (IncludeUpper ? 0 : Resolution);
  }
  RecountAndLabel(true);
}

// Assumes Bins ascending by upper. j passes through SortedValues once, so each bin's lastIndex is
// its last value within the upper boundary, and its frequency is the gap to the previous
// lastIndex; the first bin counts from the first value at or above StartValue.
void TtwBinning::RecountAndLabel(bool relabel) {
  const int n = int(SortedValues.size());
  // With an included upper boundary the lower limit sits one Resolution under the lower value, so
  // the test x > lowerLimit in inBin still admits a value equal to StartValue in the first bin.
  const double a = IncludeUpper ? Resolution : 0;
  const auto firstAt =
      std::lower_bound(SortedValues.begin(), SortedValues.end(), StartValue) - SortedValues.begin();
  const int first = firstAt >= n ? 0 : int(firstAt);
  int j = 0;
  for (int k = 0; k < int(Bins.size()); ++k) {
    TtwBinningClass& bin = Bins[size_t(k)];
    if (relabel) bin.automaticLabel = true;
    const double lower = k == 0 ? StartValue : Bins[size_t(k - 1)].upper;
    bin.lowerLimit = lower - a;
    while (j < n && (IncludeUpper ? SortedValues[size_t(j)] <= bin.upper
                                  : SortedValues[size_t(j)] < bin.upper))
      ++j;
    bin.lastIndex = j >= n ? n - 1 : j - 1;
    bin.frequency =
        k == 0 ? bin.lastIndex - first + 1 : bin.lastIndex - Bins[size_t(k - 1)].lastIndex;
    bin.code = k + 1;
    const bool last = k == int(Bins.size()) - 1;
    QString lowerText, upperText;
    // Later bins avoid repeating the shared boundary: with included uppers 10 and 20, an integer
    // variable shows "0 - 10" and "11 - 20", and any other variable shows ">10 - 20".
    if (k == 0 || !IncludeUpper)
      lowerText = BinNumberText(lower);
    else
      lowerText = IntegerVariable ? BinNumberText(lower + 1) : u'>' + BinNumberText(lower);
    // With excluded uppers the upper text is one less for an integer variable, or prefixed with
    // '<' otherwise, except on the last bin.
    if (last || IncludeUpper)
      upperText = BinNumberText(bin.upper);
    else
      upperText = IntegerVariable ? BinNumberText(bin.upper - 1) : u'<' + BinNumberText(bin.upper);
    // A bin whose ends coincide or print alike shows a single number.
    const QString text = (lower == bin.upper || lowerText == upperText)
                             ? lowerText
                             : lowerText + QStringLiteral(" - ") + upperText;
    // Hand-edited labels survive only when relabel is false, since relabel first marks every bin
    // automatic.
    if (bin.automaticLabel) bin.label = text;
  }
}

bool TtwBinning::inBin(const TtwBinningClass& bin, double x) const {
  return IncludeUpper ? (x > bin.lowerLimit && x <= bin.upper)
                      : (x >= bin.lowerLimit && x < bin.upper);
}

int TtwBinning::Classify(double x) const {
  if (SortedValues.empty() || x < SortedValues.front()) return -1;
  // The first bin that could hold x is the first whose upper boundary reaches it.
  const auto it = std::partition_point(Bins.begin(), Bins.end(), [&](const TtwBinningClass& b) {
    return IncludeUpper ? b.upper < x : b.upper <= x;
  });
  // inBin then rejects x below the found bin's lower limit, as happens when the start was moved
  // above the smallest value.
  if (it == Bins.end() || !inBin(*it, x)) return -1;
  return it->code;
}

// Each occurrence counts, so a value that appears three times and lies outside every bin adds 3.
int TtwBinning::CountOutside() const {
  int outside = 0;
  for (double v : SortedValues)
    if (Classify(v) < 0) ++outside;
  return outside;
}

// --- Storing -----------------------------------------------------------------------------------

QStringList LoadBinningValues(const QString& variable) {
  // One text per case, in the order forEachCase visits them; StoreBins matches them to cases by
  // that position.
  QStringList texts;
  TDM& dm = DM();
  VariableWriteScope scope;
  const int field = dm.GetFieldIndex(variable);
  scope.forEachCase([&] {
    const QString text =
        dm.IsFieldNull(field) ? QString() : dm.GetFieldAsStringByIndex(field).trimmed();
    // Null fields and declared missing values both become empty texts, which LoadValues skips and
    // StoreBins stores as null.
    texts << (IsDeclaredMissingText(variable, text) ? QString() : text);
  });
  return texts;
}

// Overwriting needs write permission and a confirmation; otherwise CheckedTarget supplies the new
// variable's name, and an empty name ends the call with false.
bool StoreBins(const BinningRequest& request, const QStringList& caseTexts) {
  if (!request.bins) return false;
  QString target = request.source;
  if (request.overwrite) {
    if (!MayWriteVariable(target)) return false;
    if (!AskYesNo(QStringLiteral("Do you want to overwrite ") + target)) return false;
  } else {
    target = CheckedTarget(request.source, false, request.newName);
    if (target.isEmpty()) return false;
  }
  TDM& dm = DM();
  VariableWriteScope scope;
  // A new target, or an overwritten float field, is given an integer field for the codes; other
  // overwritten fields keep their type.
  if (!request.overwrite || dm.GetFieldType(target) == ftFloat)
    scope.addOrReplaceField(target, QStringLiteral("Integer,4,NULL"));
  const int out = dm.GetFieldIndex(target);
  scope.writeEachCase(
      [&](std::size_t i) {
        // value() yields an empty text past the list's end, so such cases are stored as null.
        const QString text = caseTexts.value(qsizetype(i));
        int code = -1;
        if (!text.isEmpty()) {
          bool ok = false;
          double v = QLocale().toDouble(text, &ok);
          if (!ok) {
            const std::optional<double> parsed = ParseValueText(text);
            ok = bool(parsed);
            if (ok) v = *parsed;
          }
          if (ok) code = request.bins->Classify(v);
        }
        if (code < 0)
          dm.ClearFieldByIndex(out);
        else
          dm.SetFieldAsIntegerByIndex(out, code);
      },
      false);
  // The target's value labels are replaced by one label per bin code, and its link is cleared.
  if (const int t = FindVariableIndex(target); t >= 0) {
    VariableInfo& info = variableList()[t];
    info.LinkTo = -1;
    info.ValueLabels.clear();
    for (const TtwBinningClass& bin : request.bins->Bins) info.ValueLabels.add(bin.code, bin.label);
  }
  scope.finish(true);
  return true;
}

}  // namespace vx
