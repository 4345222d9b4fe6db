/*
 * Counts variable values over the filtered cases for frequency tables and crosstabs, and adds
 * totals to finished tables. Both counts read the current case through walkCases, which moves the
 * data module's cursor from the first filtered case, reports progress, can be stopped, and returns
 * to the record that was current. Blank and missing-code texts are set apart by
 * IsMissingStatisticText. Date fields are grouped into periods; other values show their value
 * labels when they have one. ComputeFrequencies also keeps a copy of its result in a process-wide
 * static.
 */
#include "data/VariableStatistics.h"

#include <QElapsedTimer>
#include <algorithm>
#include <map>

#include "data/DataModule.h"
#include "data/DateGrouping.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/MissingValues.h"

namespace vx {
namespace {

bool variableStatisticsIsNumericType(int t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftFloat;
}
bool isDateType(int t) { return t == ftDate || t == ftDateTime; }

QString percent(double part, double whole) {
  // Gives one decimal with a percent sign, e.g. 3 of 8 gives "37.5%". A whole of zero or less
  // gives an empty string.
  return whole > 0 ? QString::number(part / whole * 100.0, 'f', 1) + u'%' : QString();
}

// Numbers first in numeric order, then other texts without regard to case.
bool lessAsNumbers(const QString& a, const QString& b) {
  // For example, "9" sorts before "10", any number sorts before "abc", and two non-numbers compare
  // ignoring case.
  const auto x = ParseValueText(a), y = ParseValueText(b);
  if (x && y) return *x < *y;
  if (x || y) return bool(x);
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

bool lessAsPeriods(const QString& a, const QString& b) {
  return PeriodLabelSortValue(a) < PeriodLabelSortValue(b);
}

// Walks the filtered cases from the first, restoring the current record afterwards; `visit`
// reads the current case. Returns false when stopped.
bool walkCases(const StatisticsProgress& progress, const std::function<void()>& visit) {
  TDM& dm = DM();
  const int current = dm.GetRecordNum();
  // At least 1, so the progress fraction never divides by zero.
  const int total = std::max(1, dm.GetFilteredRecordCount());
  dm.DisableDataControls();
  bool completed = true;
  try {
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
      visit();
      ++done;
      // Progress is reported at most every 250 ms; a false answer stops the walk. Without a
      // progress callback the walk always runs to the end.
      if (progress && clock.elapsed() >= 250) {
        clock.restart();
        if (!progress(double(done) / total)) {
          completed = false;
          break;
        }
      }
    }
  } catch (...) {
    // On an exception the record and controls are put back before the exception is passed on.
    if (current > 0) dm.GoToRecord(current);
    dm.EnableDataControls();
    throw;
  }
  if (current > 0) dm.GoToRecord(current);
  dm.EnableDataControls();
  return completed;
}

}  // namespace

bool IsMissingStatisticText(const QString& text) {
  // Both reference texts are built once, on first use.
  static const QString systemMissing = FormatValueText(SystemMissingValue);
  static const QString integerMissing = QString::number(IntegerMissingCode);
  const QString t = text.trimmed();
  return t.isEmpty() || t == systemMissing || t == integerMissing;
}

FrequencyResult& lastFrequencies() {
  static FrequencyResult result;
  return result;
}

FrequencyResult ComputeFrequencies(const QString& variable, int dateGrouping,
                                   const StatisticsProgress& progress) {
  FrequencyResult r;
  r.variable = variable;
  TDM& dm = DM();
  const int type = dm.GetFieldType(variable);
  r.isNumeric = variableStatisticsIsNumericType(type);
  // Coded requires a small or plain integer field whose list entry has labels. An unknown variable
  // is never coded.
  r.isCoded = (type == ftSmallint || type == ftInteger) && FindVariableIndex(variable) >= 0 &&
              VarHasLabels(FindVariableIndex(variable));
  r.isDate = isDateType(type);
  // Counted under a key without letter case; the first spelling is shown.
  QHash<QString, int> index;
  std::vector<ValueFrequency> values;
  const int field = dm.GetFieldIndex(variable);
  r.stopped = !walkCases(progress, [&] {
    QString value = dm.GetFieldAsStringByIndex(field).trimmed();
    if (IsMissingStatisticText(value)) {
      ++r.missing;
      return;
    }
    if (r.isDate) {
      QString key;
      // Dates are replaced by their period key before counting, so counts are per period, not per
      // day.
      DateToPeriodKey(value, dateGrouping, key);
      value = key;
    }
    ++r.valid;
    // For example, "Oslo" and "OSLO" both count under "oslo" and show as whichever spelling came
    // first.
    const QString k = value.toLower();
    const auto it = index.constFind(k);
    if (it == index.constEnd()) {
      index.insert(k, int(values.size()));
      values.push_back({value, QString(), 1});
    } else {
      ++values[size_t(*it)].count;
    }
  });
  for (ValueFrequency& v : values) {
    if (r.isDate)
      PeriodKeyToLabel(v.value, dateGrouping, v.display);
    else
      v.display = GetValueLabelByName(variable, v.value, false);
    // Any display that comes out empty, from a date label or a value label, falls back to the
    // stored value.
    if (v.display.isEmpty()) v.display = v.value;
  }
  if (r.isDate) {
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
      return lessAsPeriods(a.display, b.display);
    });
  } else if (r.isNumeric) {
    std::stable_sort(values.begin(), values.end(),
                     [](const auto& a, const auto& b) { return lessAsNumbers(a.value, b.value); });
  } else {
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
      return a.value.compare(b.value, Qt::CaseInsensitive) < 0;
    });
  }
  r.values = std::move(values);
  // The copy is kept even when the walk was stopped, so lastFrequencies may hold partial counts.
  lastFrequencies() = r;
  return r;
}

QStringList FrequencyRowCells(const ValueFrequency& v, int valid, int missing) {
  // The first percentage is of all cases, the second of valid ones. For example, count 3 with 8
  // valid and 2 missing gives "30.0%" and "37.5%".
  return {v.display, QString::number(v.count), percent(v.count, valid + missing),
          percent(v.count, valid)};
}

QString VariableCrosstab::cell(int row, int column, int display) const {
  const QString& r = rows.at(row);
  const QString& c = columns.at(column);
  // Pairs are keyed "row<TAB>column"; a pair never seen gives 0 and so an empty cell.
  const int k = pairs.value(r + u'\t' + c);
  if (k == 0) return QString();
  switch (display) {
    case kRowPercent:
      return percent(k, rowCounts.value(r));
    case kColumnPercent:
      return percent(k, columnCounts.value(c));
    case kTotalPercent:
      return percent(k, n);
    default:
      return QString::number(k);
  }
}

VariableCrosstab ComputeVariableCrosstab(const QString& rowVariable, const QString& columnVariable,
                                         bool withMissing, int dateGrouping,
                                         const StatisticsProgress& progress) {
  VariableCrosstab x;
  TDM& dm = DM();
  const bool rowDate = isDateType(dm.GetFieldType(rowVariable));
  const bool columnDate = isDateType(dm.GetFieldType(columnVariable));
  const int rowField = dm.GetFieldIndex(rowVariable),
            columnField = dm.GetFieldIndex(columnVariable);
  // A missing text either drops the whole case or becomes "(missing)". Dates go straight to their
  // period label, which is also what the rows and columns are sorted by.
  auto read = [&](int field, bool isDate, QString& value) {
    value = dm.GetFieldAsStringByIndex(field).trimmed();
    if (IsMissingStatisticText(value)) {
      if (!withMissing) return false;
      value = QStringLiteral("(missing)");
      return true;
    }
    if (isDate) {
      QString key, label;
      DateToPeriodKey(value, dateGrouping, key);
      PeriodKeyToLabel(key, dateGrouping, label);
      value = label;
    }
    return true;
  };
  x.stopped = !walkCases(progress, [&] {
    QString r, c;
    // Short-circuit evaluation skips the column read when the row value already dropped the case.
    if (!read(rowField, rowDate, r) || !read(columnField, columnDate, c)) return;
    ++x.pairs[r + u'\t' + c];
    ++x.rowCounts[r];
    ++x.columnCounts[c];
    ++x.n;
  });
  x.rows = x.rowCounts.keys();
  x.columns = x.columnCounts.keys();
  // "(missing)" is not a number, so it sorts among the texts after all numeric values.
  std::sort(x.rows.begin(), x.rows.end(), rowDate ? lessAsPeriods : lessAsNumbers);
  std::sort(x.columns.begin(), x.columns.end(), columnDate ? lessAsPeriods : lessAsNumbers);
  for (const QString& r : x.rows)
    x.rowHeadings << (rowDate ? r : GetValueLabelByName(rowVariable, r, false));
  for (const QString& c : x.columns)
    x.columnHeadings << (columnDate ? c : GetValueLabelByName(columnVariable, c, false));
  for (QString& h : x.rowHeadings)
    if (h.isEmpty()) h = x.rows[int(&h - &x.rowHeadings[0])];
  for (QString& h : x.columnHeadings)
    if (h.isEmpty()) h = x.columns[int(&h - &x.columnHeadings[0])];
  return x;
}

// Row 0 is the header. The footer sums each column from firstNumber over the body rows and leaves
// earlier columns blank. With totalColumn, each row, footer included, gets the sum of its cells
// from firstNumber on. Sums are rounded to whole numbers, e.g. "30.0%" and "70.0%" give "100%".
void AddTotals(std::vector<QStringList>& table, int firstNumber, bool totalColumn) {
  if (table.empty()) return;
  const int columns = int(table.front().size());
  auto number = [](QString text, double& v) {
    text.remove(u'%');
    const auto p = ParseValueText(text.trimmed());
    if (!p) return false;
    v = *p;
    return true;
  };
  bool anyPercent = false;
  auto sumOf = [&](const QStringList& cells, int from, int to) {
    double sum = 0, v = 0;
    bool percent = false;
    for (int c = from; c < to; ++c) {
      // A sum carries "%" when any of its cells ends with one; cells that do not parse as numbers
      // add nothing.
      percent = percent || cells.value(c).endsWith(u'%');
      if (number(cells.value(c), v)) sum += v;
    }
    anyPercent = anyPercent || percent;
    return QString::number(sum, 'f', 0) + (percent ? QStringLiteral("%") : QString());
  };
  QStringList footer;
  footer << QStringLiteral("TOTAL");
  for (int c = 1; c < columns; ++c) {
    if (c < firstNumber) {
      footer << QString();
      continue;
    }
    QStringList column;
    for (size_t r = 1; r < table.size(); ++r) column << table[r].value(c);
    footer << sumOf(column, 0, int(column.size()));
  }
  table.push_back(footer);
  if (!totalColumn) return;
  table[0] << QStringLiteral("TOTAL");
  for (size_t r = 1; r < table.size(); ++r) {
    // columns was fixed before the new TOTAL cell was added, so that cell is never summed. Once
    // any sum was a percentage, every row total is shown with "%".
    QString sum = sumOf(table[r], firstNumber, columns);
    if (anyPercent && !sum.endsWith(u'%')) sum += u'%';
    table[r] << sum;
  }
}

}  // namespace vx
