/*
 * Builds the experiment history table, parses it back and turns it into chart series. Each row is
 * a list of strings, one per column; MakeHistoryRow fills it from a run's options and results, and
 * ShowHistoryClass copies one group of the packed measures column into the visible measure
 * columns. AddHistoryRow and DeleteHistoryRows keep at least one row by using an empty placeholder
 * row. BuildHistoryChart groups rows into series with HistorySeriesKeys and reorders the caller's
 * rows by the x value. ParseHistoryRow reads the option texts back into settings.
 */
#include "classification/ClassificationHistory.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "classification/Classification.h"

namespace vx {

namespace {

// NaN and infinities become an empty cell instead of "nan" or "inf".
QString fixed4(double v) { return std::isfinite(v) ? QString::number(v, 'f', 4) : QString(); }

// Rows may be shorter than the header, so a missing column reads as empty.
QString cell(const HistoryRow& row, int column) {
  return column < row.size() ? row.at(column) : QString();
}

// A number as the table shows it; false for anything else.
bool number(const QString& text, double& value) {
  bool ok = false;
  value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value);
}

}  // namespace

QStringList HistoryHeaders() {
  return {QStringLiteral("Method"),
          QStringLiteral("Parameters"),
          QStringLiteral("No. of Features"),
          QStringLiteral("Selection method"),
          QStringLiteral("Validation"),
          QStringLiteral("Nominal Accuracy"),
          QStringLiteral("Ordinal Accuracy"),
          QStringLiteral("Precision"),
          QStringLiteral("Recall"),
          QStringLiteral("F1"),
          QString(),
          QString()};
}

HistoryRow EmptyHistoryRow() {
  HistoryRow row;
  for (int c = 0; c < HistoryColumnCount; ++c) row << QString();
  return row;
}

// A row made by MakeHistoryRow always has a non-empty parameters cell, because every kind text is
// non-empty, so only a placeholder matches.
bool IsEmptyHistoryRow(const HistoryRow& row) { return cell(row, HistParameters).isEmpty(); }

QString HistoryMethodText(const ClassificationOptions& o) {
  return o.Method == ClassificationOptions::NaiveBayes
             ? QStringLiteral("Naive Bayes")
             : QStringLiteral("kNN-") + QString::number(o.Neighbours);
}

QString HistoryParametersText(const ClassificationOptions& o) {
  static const char* const kinds[] = {"Occur", "Freq", "% Words", "% Keywords"};
  static const char* const weights[] = {"", " x idf", " x chi", " x max"};
  // Out-of-range indexes are clamped; for example LearnUsing 1 with Weighting 1 gives "Freq x
  // idf", and LearnUsing 7 gives "% Keywords".
  return QLatin1String(kinds[std::clamp(o.LearnUsing, 0, 3)]) +
         QLatin1String(weights[std::clamp(o.Weighting, 0, 3)]);
}

QString HistoryMeasuresText(const ClassificationResult& r) {
  // Group 0 holds the five overall measures joined by '|'. Each class then adds a tab-separated
  // group.
  QString text = fixed4(r.Accuracy) + QLatin1Char('|') + fixed4(r.OrdinalAccuracy) +
                 QLatin1Char('|') + fixed4(r.AveragePrecision) + QLatin1Char('|') +
                 fixed4(r.AverageRecall) + QLatin1Char('|') + fixed4(r.F1);
  const int k = r.ActualClasses.size();
  const auto uk = static_cast<std::size_t>(k);
  // The per-class groups need a (k+1)-square confusion matrix whose last row and column hold the
  // totals; otherwise only the overall group is written.
  if (r.Confusion.size() != uk + 1) return text;
  const double n = r.Confusion[uk][uk];
  for (std::size_t c = 0; c < uk; ++c) {
    // This is (TP + TN) / n, where TN = n - rowTotal - colTotal + TP. For example n=10, TP=3, row
    // total 4, column total 5 gives (10+6-4-5)/10 = 0.7. With n=0 it is NaN, so the cell is empty.
    const double oneVsRest =
        n > 0 ? (n + 2.0 * r.Confusion[c][c] - r.Confusion[c][uk] - r.Confusion[uk][c]) / n
              : std::nan("");
    text += QLatin1Char('\t') + fixed4(oneVsRest) + QLatin1Char('|') +
            fixed4(c < r.Precision.size() ? r.Precision[c] : std::nan("")) + QLatin1Char('|') +
            fixed4(c < r.Recall.size() ? r.Recall[c] : std::nan(""));
  }
  return text;
}

HistoryRow MakeHistoryRow(const ClassificationOptions& o, const QString& validationText,
                          int activeFeatures, const QString& selectionLabel, bool manualSelection,
                          const ClassificationResult& r, double seconds) {
  HistoryRow row = EmptyHistoryRow();
  row[HistMethod] = HistoryMethodText(o);
  row[HistParameters] = HistoryParametersText(o);
  row[HistFeatures] = QString::number(activeFeatures);
  row[HistSelection] = selectionLabel + (manualSelection ? QStringLiteral(" *") : QString());
  row[HistValidation] = validationText;
  // Rounded to whole seconds, so 12.6 becomes "13s".
  row[HistDuration] = QString::number(std::llround(seconds)) + QLatin1Char('s');
  row[HistMeasures] = HistoryMeasuresText(r);
  // The visible measures start as the overall group; a class's group can be shown later.
  ShowHistoryClass(row, 0);
  return row;
}

void ShowHistoryClass(HistoryRow& row, int classItem) {
  while (row.size() < HistoryColumnCount) row << QString();
  const QStringList groups = row[HistMeasures].split(QLatin1Char('\t'));
  // Index 0 is the overall group, and c+1 is class c. An index outside the groups clears the
  // measure columns.
  const QStringList values = classItem >= 0 && classItem < groups.size()
                                 ? groups[classItem].split(QLatin1Char('|'))
                                 : QStringList();
  for (int c = HistNominal; c <= HistF1; ++c) {
    const int i = c - HistNominal;
    // Columns past the values in the group are cleared, so a class group with three values leaves
    // the last columns empty.
    row[c] = i < values.size() ? values[i] : QString();
  }
}

void AddHistoryRow(HistoryRows& rows, HistoryRow row) {
  while (row.size() < HistoryColumnCount) row << QString();
  // The lone placeholder row is replaced rather than kept above the first real row.
  if (rows.size() == 1 && IsEmptyHistoryRow(rows.front()))
    rows.front() = std::move(row);
  else
    rows.push_back(std::move(row));
}

void DeleteHistoryRows(HistoryRows& rows, std::vector<int> indexes) {
  // Erasing from the highest index down keeps the remaining indexes valid. Duplicates are removed
  // after sorting so that no row is erased twice.
  std::sort(indexes.begin(), indexes.end(), std::greater<>());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  for (int i : indexes)
    if (i >= 0 && static_cast<std::size_t>(i) < rows.size()) rows.erase(rows.begin() + i);
  // The table never becomes empty; a placeholder row takes the place of the deleted rows.
  if (rows.empty()) rows.push_back(EmptyHistoryRow());
}

QStringList HistorySeriesKeys(const HistoryRows& rows) {
  QStringList names;
  if (rows.empty()) return names;
  // These flags cover the first five columns. Later, only the parameters, selection and validation
  // columns are added to the name.
  bool differs[5] = {false, false, false, false, false};
  for (const HistoryRow& row : rows)
    for (int c = 0; c < 5; ++c)
      if (cell(row, c) != cell(rows.front(), c)) differs[c] = true;
  // The feature count never enters the name, so rows that differ only in it fall into one series
  // and can be plotted against it.
  for (const HistoryRow& row : rows) {
    QString name = cell(row, HistMethod);
    if (differs[HistParameters]) {
      const QString p = cell(row, HistParameters);
      name += p.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" (") + p + QStringLiteral(") ");
    }
    if (differs[HistSelection]) name += QStringLiteral(" / ") + cell(row, HistSelection);
    if (differs[HistValidation]) {
      const QString v = cell(row, HistValidation);
      const QChar first = v.isEmpty() ? QChar() : v.front();
      // Only the first character of the validation text is checked; for example "10 folds" gives "
      // (10x)" and "Leave..." gives " (n-1)".
      if (first == QLatin1Char('1'))
        name += QStringLiteral(" (10x)");
      else if (first == QLatin1Char('2'))
        name += QStringLiteral(" (20x)");
      else if (first == QLatin1Char('L'))
        name += QStringLiteral(" (n-1)");
    }
    names << name;
  }
  return names;
}

QStringList PlotWhatItems() {
  return {QStringLiteral("Nominal Accuracy"), QStringLiteral("Ordinal Accuracy"),
          QStringLiteral("Precision"), QStringLiteral("Recall"), QStringLiteral("F1")};
}

QStringList PlotWhat2Items(int plotWhat) {
  // The measure already on the y axis is left out; for example plotWhat 0 gives Attributes,
  // Ordinal Accuracy, Precision, Recall, F1.
  QStringList items{QStringLiteral("Attributes")};
  const QStringList measures = PlotWhatItems();
  for (int i = 0; i < measures.size(); ++i)
    if (i != plotWhat) items << measures[i];
  return items;
}

HistoryChart BuildHistoryChart(HistoryRows& rows, int plotWhat, int plotWhat2Index,
                               const QString& plotWhat2Text) {
  HistoryChart chart;
  const QStringList measures = PlotWhatItems();
  plotWhat = std::clamp(plotWhat, 0, 4);
  chart.leftTitle = measures[plotWhat];
  chart.bottomTitle = plotWhat2Text.startsWith(QLatin1Char('N'))
                          ? QStringLiteral("Number of features")
                          : plotWhat2Text;
  int xColumn = HistFeatures;
  // The index cannot select the measure directly, because PlotWhat2Items drops the y measure. The
  // text is looked up instead, and an unknown text falls back to the features column.
  if (plotWhat2Index > 0) {
    const int m = static_cast<int>(measures.indexOf(plotWhat2Text));
    if (m >= 0) xColumn = HistNominal + m;
  }
  chart.featuresOnX = xColumn == HistFeatures;
  const int yColumn = HistNominal + plotWhat;
  // With no real rows, the chart keeps its titles and has no series.
  if (rows.empty() || IsEmptyHistoryRow(rows.front())) return chart;

  // Best value per series decides the order of the legend.
  const QStringList names = HistorySeriesKeys(rows);
  QStringList order;
  std::map<QString, long long> best;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    double y = 0;
    if (!number(cell(rows[i], yColumn), y)) y = 0;
    // Rounding to ten-thousandths makes equal four-decimal values tie exactly. A y value that
    // cannot be parsed counts as 0.
    const long long v = std::llround(y * 10000);
    const QString& name = names[static_cast<int>(i)];
    auto it = best.find(name);
    if (it == best.end()) {
      best.emplace(name, v);
      order << name;
    } else {
      it->second = std::max(it->second, v);
    }
  }
  // The stable sort keeps first-appearance order for series with the same best value.
  std::stable_sort(order.begin(), order.end(),
                   [&best](const QString& a, const QString& b) { return best[a] > best[b]; });

  // This sorts the caller's rows in place: rows with a non-numeric x come first, then numeric x
  // ascending, so each series gets its points in x order.
  std::stable_sort(rows.begin(), rows.end(), [xColumn](const HistoryRow& a, const HistoryRow& b) {
    double x = 0, y = 0;
    const bool okA = number(cell(a, xColumn), x), okB = number(cell(b, xColumn), y);
    if (okA != okB) return !okA;
    return okA && x < y;
  });
  // The keys are computed again because the rows were just reordered and the earlier names are
  // indexed by the old order.
  const QStringList sortedNames = HistorySeriesKeys(rows);
  for (const QString& name : order) chart.series.push_back({name, {}});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    double x = 0, y = 0;
    // Rows without a numeric x and y value produce no point.
    if (!number(cell(rows[i], xColumn), x) || !number(cell(rows[i], yColumn), y)) continue;
    const auto s = order.indexOf(sortedNames[static_cast<int>(i)]);
    if (s >= 0) chart.series[static_cast<std::size_t>(s)].points.emplace_back(x, y);
  }
  return chart;
}

HistoryRestore ParseHistoryRow(const HistoryRow& row) {
  HistoryRestore r;
  const QString method = cell(row, HistMethod);
  if (method.contains(QLatin1String("Bayes"))) {
    r.Method = ClassificationOptions::NaiveBayes;
  } else if (!method.isEmpty()) {
    r.Method = ClassificationOptions::NearestNeighbours;
    // This is the reverse of HistoryMethodText: "kNN-5" gives 5. A missing, non-numeric or
    // non-positive count leaves the default, and an empty method leaves the method unchanged.
    const qsizetype dash = method.indexOf(QLatin1Char('-'));
    bool ok = false;
    const int k = dash >= 0 ? method.mid(dash + 1).trimmed().toInt(&ok) : 0;
    if (ok && k > 0) r.Neighbours = k;
  }
  const QString p = cell(row, HistParameters);
  static const char* const kinds[] = {"Occur", "Freq", "% Words", "% Keywords"};
  for (int i = 0; i < 4; ++i)
    if (p.contains(QLatin1String(kinds[i]))) r.LearnUsing = i;
  // Weighting is only set when a " x " suffix is present.
  if (p.contains(QLatin1String(" x "))) {
    if (p.contains(QLatin1String(" idf"))) r.Weighting = 1;
    if (p.contains(QLatin1String(" chi"))) r.Weighting = 2;
    if (p.contains(QLatin1String(" max"))) r.Weighting = 3;
  }
  const QString s = cell(row, HistSelection);
  if (s.contains(QLatin1String("All"))) {
    r.Choice = FeatureSelectionCriteria::All;
  } else {
    r.Choice = FeatureSelectionCriteria::Select;
    r.OnStat = s.contains(QLatin1String("Biserial")) ? 2 : s.contains(QLatin1String("Max")) ? 1 : 0;
    r.Optimization = s.contains(QLatin1String("opt"));
    bool ok = false;
    // The count is read only for a selected subset, from the features column.
    const int count = cell(row, HistFeatures).trimmed().toInt(&ok);
    if (ok) r.Count = count;
  }
  if (s.contains(QLatin1String("-O")))
    r.Base = 0;
  else if (s.contains(QLatin1String("-F")))
    r.Base = 1;
  else if (s.contains(QLatin1String("-W")))
    r.Base = 2;
  const QString v = cell(row, HistValidation);
  static const char* const validations[] = {"Leave", "20 folds", "10 folds", "5 folds", "External"};
  // The last matching entry wins. The index follows this list: Leave, 20, 10 and 5 folds, then
  // External.
  for (int i = 0; i < 5; ++i)
    if (v.contains(QLatin1String(validations[i]))) r.Validation = i;
  return r;
}

}  // namespace vx
