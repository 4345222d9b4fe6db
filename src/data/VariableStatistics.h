#pragma once
// Frequencies of one variable and crosstabs of two, read from the project's filtered cases. The
// last frequency result is kept for the windows that chart it.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

// Progress (share 0..1); returning false stops the pass.
using StatisticsProgress = std::function<bool(double)>;

struct ValueFrequency {
  QString value;    // the first spelling met, or the period key of a date
  QString display;  // value label, period label or the value
  int count = 0;
};

struct FrequencyResult {
  QString variable;
  std::vector<ValueFrequency> values;  // in display order
  int valid = 0;
  int missing = 0;
  bool isNumeric = false;
  bool isDate = false;
  bool isCoded = false;
  bool stopped = false;
};

// Blank, or the text of the system-missing value or of the integer missing code.
bool IsMissingStatisticText(const QString& text);

// One pass over the cases passing the filter. Texts differing only in letter case count as one
// value; numbers are listed in numeric order, dates (grouped by `dateGrouping`) in time order.
FrequencyResult ComputeFrequencies(const QString& variable, int dateGrouping,
                                   const StatisticsProgress& progress = {});
// The four cells of a value row: value, count, percent of all cases, percent of valid cases.
QStringList FrequencyRowCells(const ValueFrequency& v, int valid, int missing);

// The last frequencies computed (StatVariable, StatFreqList and the counts).
FrequencyResult& lastFrequencies();

enum CrosstabDisplay { kCount = 0, kRowPercent = 1, kColumnPercent = 2, kTotalPercent = 3 };

struct VariableCrosstab {
  QStringList rows, columns;  // values (period labels for dates), sorted
  QStringList rowHeadings, columnHeadings;
  QHash<QString, int> pairs;  // row + TAB + column
  QHash<QString, int> rowCounts, columnCounts;
  int n = 0;
  bool stopped = false;
  // A cell's text in the display; empty for a pair that never occurs.
  QString cell(int row, int column, int display) const;
};

// Missing values are "(missing)" with `withMissing`, else their cases are left out.
VariableCrosstab ComputeVariableCrosstab(const QString& rowVariable, const QString& columnVariable,
                                         bool withMissing, int dateGrouping,
                                         const StatisticsProgress& progress = {});

// Appends a "TOTAL" row of the column sums (from column `firstNumber` on) and, with
// `totalColumn`, a "TOTAL" column of the row sums. Numbers are summed with "%" removed, other
// texts skipped; sums are written without decimals, with "%" where the summed cells carry one.
void AddTotals(std::vector<QStringList>& table, int firstNumber, bool totalColumn);

}  // namespace vx
