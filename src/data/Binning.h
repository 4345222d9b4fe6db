#pragma once
// Bins of a numeric variable by equal intervals or equal frequencies, worked out on the values
// alone; and the storing of each case's bin number with the bin labels as value labels.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vx {

struct TtwBinningClass {
  double upper = 0;       // upper boundary
  double lowerLimit = 0;  // lower shown value, less Resolution when the upper boundary is included
  int frequency = 0;
  bool automaticLabel = true;
  QString label;
  int code = -1;      // 1-based bin number
  int lastIndex = 0;  // of the bin's last value in SortedValues
};

// A nice increment for n bins over [min, max], moving min and max to nice values; 0 when there
// is nothing to cut. `decimals` rounds the results, `signMode` 0 keeps the start at or above 0,
// 1 keeps the end at or below 0.
double NiceIntervals(double& min, double& max, int n, int decimals, int signMode);

class TtwBinning {
 public:
  std::vector<TtwBinningClass> Bins;
  std::vector<double> SortedValues;
  QString VariableName;
  double Resolution = 1;
  double Increment = 0;
  bool IncludeUpper = true;
  bool EqualIntervals = true;
  double EndValue = 0;
  double StartValue = 0;
  int BinCount = 5;
  int MaxDecimals = 0;
  int SignMode = 2;
  int DistinctCount = 0;
  // Bin labels of an integer variable count whole numbers.
  bool IntegerVariable = false;

  // Values as TAB-separated texts (numbers in the locale's or the C format; others skipped).
  void LoadValues(const QString& text, const QString& variableName);
  void LoadValues(const QStringList& texts, const QString& variableName);
  void SetBinCount(int n);
  void SetIncrement(double x);
  void SetStart(double x);
  void Compute(bool recompute);
  void RecountAndLabel(bool relabel);
  // The code of the bin holding x, -1 when none.
  int Classify(double x) const;
  int CountOutside() const;

 private:
  void resetBins();
  bool inBin(const TtwBinningClass& bin, double x) const;
};

// The text a number shows in labels and grids: the shortest form with the locale's separator.
QString BinNumberText(double value);

struct BinningRequest {
  QString source;
  bool overwrite = false;
  QString newName;
  const TtwBinning* bins = nullptr;
};
// Loads the variable's values over every case (declared missing values as empty texts).
QStringList LoadBinningValues(const QString& variable);
// Stores the bin code of every case (null outside every bin and for empty texts) with the bin
// labels as value labels. False when a message refused it or a question was declined.
bool StoreBins(const BinningRequest& request, const QStringList& caseTexts);

}  // namespace vx
