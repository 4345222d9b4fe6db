/*
 * Turns the crosstab window's state into plain decisions and data without touching widgets: which
 * menu items are enabled, a retrieval preset built from selected cells, the print title, chart
 * series with axis limits, heat-map percentages and side-panel widths. The window fills the input
 * structs from its widgets and hooks, calls these functions, then applies the results.
 * IsActiveModelCategory is the one function here that reads global state, the active model; the
 * heat map reads only the Crosstab it is given.
 */
#include "crosstab/CrosstabActions.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "crosstab/Crosstab.h"
#include "dictionaries/ActiveModel.h"

namespace vx {

CrosstabMenuState CrosstabMenu(const CrosstabMenuInputs& in) {
  CrosstabMenuState m;
  const bool any = in.selectedRows > 0;
  // Rows are words only when categorization is off or words are forced in beside
  // the categories; a category itself never goes to a word list.
  const bool words = !in.categorizationActive || in.categorizationForced;
  // The four dictionary actions share one gate: at least one row, rows being words, no selected
  // category and the right to edit. Each then adds its own lock and availability check.
  const bool dictionary = any && words && !in.categorySelected && in.canEditModel;
  m.ToExclusionList = dictionary && !in.lockExclusion;
  m.ToCategorization = dictionary && !in.lockInclusion && in.addWordsAvailable;
  m.DragDropEditor = dictionary && !in.lockInclusion && in.dragDropEditorAvailable;
  m.RemoveFromCategorization = dictionary && !in.lockInclusion && in.categorizationActive;
  // Key-Word-In-Context is withheld while a category selection is running, even with rows
  // selected.
  m.KeyWordInContext = any && !in.categorySelectionRunning && in.kwicAvailable;
  m.KeywordRetrieval = any && in.retrievalAvailable;
  // Visibility follows chartRows alone, so the chart item can show but stay disabled when no row
  // is selected or no chart window exists.
  m.ChartSelectedRowsVisible = in.chartRows;
  m.ChartSelectedRows = any && in.chartRows && in.chartAvailable;
  m.RemoveTemporarily = any;
  m.SelectedRows = any;
  return m;
}

bool IsActiveModelCategory(const QString& item) {
  for (const CategoryIndexEntry& e : activeModel().CategoryIndexList)
    if (e.category == item) return true;
  return false;
}

// --- Retrieval ---------------------------------------------------------------------------

QString CrosstabRetrievalPreset::itemsText() const {
  const QChar mark(31);
  // An empty list gives an empty string rather than a lone mark. Otherwise every item lies between
  // two marks, e.g. {a, b} becomes mark a mark b mark.
  return items.isEmpty() ? QString() : mark + items.join(mark) + mark;
}

QString CrosstabRetrievalPreset::condition() const {
  // Without a first variable there is no condition at all, even if the second fields are set.
  if (firstVariable.isEmpty()) return QString();
  QString c = firstVariable + QLatin1Char('\t') + firstValues;
  if (!secondVariable.isEmpty())
    c += QLatin1Char('\t') + secondVariable + QLatin1Char('\t') + secondValues;
  return c;
}

CrosstabRetrievalPreset RetrievalPresetFromSelection(const std::vector<CrosstabSelectedCell>& cells,
                                                     const QString& withText,
                                                     const QString& combineFirst,
                                                     const QString& combineSecond, int unit) {
  CrosstabRetrievalPreset p;
  p.unit = unit;
  // In combined mode both variables come from the combination choice, and secondValues starts as
  // ";" like firstValues, so addOnce can search for ";part;".
  const bool combined = withText == kCombineVariables;
  p.firstVariable = combined ? combineFirst : withText;
  if (combined) {
    p.secondVariable = combineSecond;
    p.secondValues = QStringLiteral(";");
  }
  // addOnce relies on the list starting with ";": it looks for ";part;" and appends "part;", so
  // ";" given a, then b, then a again becomes ";a;b;". Empty parts are skipped.
  const auto addOnce = [](QString& list, const QString& part) {
    if (part.isEmpty()) return;
    if (!list.contains(QLatin1Char(';') + part + QLatin1Char(';'))) list += part + QLatin1Char(';');
  };
  for (const CrosstabSelectedCell& cell : cells) {
    const QString item = cell.item.trimmed();
    if (!item.isEmpty() && !p.items.contains(item)) p.items << item;
    const QString heading = cell.heading.trimmed();
    // With one variable, headings are appended without a duplicate check, so two selected cells
    // under column x give ";x;x;".
    if (!combined) {
      if (!heading.isEmpty()) p.firstValues += heading + QLatin1Char(';');
      continue;
    }
    // A heading such as "Male & 2020" splits into left "Male" and right "2020". Without " & " the
    // whole heading is the left part and the right part is empty, which addOnce drops.
    const qsizetype at = heading.indexOf(QStringLiteral(" & "));
    const QString left = (at < 0 ? heading : heading.left(at)).trimmed();
    // The right part is cut to at most 1000 characters before it joins its list.
    const QString right = at < 0 ? QString() : heading.mid(at + 3).trimmed().left(1000);
    addOnce(p.firstValues, left);
    addOnce(p.secondValues, right);
  }
  // Items are made unique as they are gathered and sorted only at the end.
  p.items.sort();
  return p;
}

QString CrosstabPrintTitle(const QString& display, const QString& tabulation,
                           const QString& withText, const QString& sortHeading,
                           const QString& sortBy) {
  // When no sort column heading is given, the "Sort by" text is used in lower case; a given
  // heading keeps its case.
  return QStringLiteral("%1 of %2 by %3 (sorted by").arg(display, tabulation.toLower(), withText) +
         QStringLiteral(" %1)").arg(sortHeading.isEmpty() ? sortBy.toLower() : sortHeading);
}

// --- Chart -------------------------------------------------------------------------------

CrosstabChart BuildCrosstabChart(const CrosstabChartInput& in) {
  CrosstabChart chart;
  // The measure keeps its leading space, so the title itself starts with it, e.g. " frequency by
  // Gender".
  const QString measure =
      in.occurrence ? QStringLiteral(" occurrence") : QStringLiteral(" frequency");
  chart.leftTitle = in.displayText;
  chart.rightTitle = QStringLiteral("Categories");
  if (in.combined) {
    chart.bottomTitle = in.combineFirst + QStringLiteral(" & ") + in.combineSecond;
    chart.title = QStringLiteral("%1 by %2 x %3").arg(measure, in.combineFirst, in.combineSecond);
  } else {
    chart.bottomTitle = in.withText;
    chart.title = QStringLiteral("%1 by %2").arg(measure, in.withText);
  }
  chart.labels = in.headings;
  chart.percent = in.displayText.contains(QLatin1String("percent"), Qt::CaseInsensitive);
  chart.stackedOffered = !in.displayText.contains(QLatin1String("Residual"));
  double smallest = 0, largest = 0;
  bool first = true;
  for (const auto& [item, cells] : in.rows) {
    CrosstabChartSeries s;
    s.title = item;
    for (int c = 0; c < in.headings.size(); ++c) {
      // A row shorter than the headings yields empty strings for the missing cells. These, like
      // any text that fails to parse, count as 0. "%" is stripped first, so "12.5%" gives 12.5.
      QString text = cells.value(c);
      text.remove(QLatin1Char('%'));
      bool ok = false;
      double v = text.trimmed().toDouble(&ok);
      if (!ok) v = 0;  // an empty cell is 0
      s.values.push_back(v);
      // The first value seeds both extremes, so all-negative or all-positive data still set them
      // correctly.
      if (first || v < smallest) smallest = v;
      if (first || v > largest) largest = v;
      first = false;
    }
    chart.series.push_back(std::move(s));
  }
  // A zero smallest keeps the axis at 0; any other smallest is scaled by 1.1, e.g. -3 gives -3.3
  // and 2 gives 2.2.
  chart.leftMinimum = smallest != 0 ? 1.1 * smallest : 0;
  chart.leftMaximum = 1.1 * largest;
  // The step is 0.2 below 2, 0.5 below 5, else a tenth of the padded maximum rounded, e.g. largest
  // 40 gives round(4.4) = 4.
  if (largest < 2)
    chart.leftIncrement = 0.2;
  else if (largest < 5)
    chart.leftIncrement = 0.5;
  else
    chart.leftIncrement = std::round(1.1 * largest / 10);
  // The index of the last label, kept at 0 for an empty heading list.
  chart.bottomMaximum = std::max<int>(0, int(in.headings.size()) - 1);
  return chart;
}

// --- Heat map ----------------------------------------------------------------------------

CrosstabHeatMap BuildCrosstabHeatMap(const Crosstab& table, const QStringList& rowItems,
                                     const QStringList& items, const QStringList& headings,
                                     bool occurrence) {
  CrosstabHeatMap map;
  map.caption = occurrence ? QStringLiteral("Heatmap on case occurrence")
                           : QStringLiteral("Heatmap on keyword frequency");
  // Counts is read from row 1 and column 1: rowOf stores each row item's position plus one, and
  // the loops run c = 1..m, while Columns is read at c-1.
  const int m = table.columnCount();
  for (int c = 0; c < m; ++c) map.columnLabels << headings.value(c) + QStringLiteral("  ");
  QHash<QString, int> rowOf;
  for (int r = 0; r < rowItems.size(); ++r) rowOf.insert(rowItems[r], r + 1);
  std::vector<double> base(m + 1, 0);
  for (int c = 1; c <= m; ++c) {
    if (occurrence) {
      // Under occurrence, and otherwise outside document variables, the base is a value stored per
      // column in Columns. For document variables it is the column's sum of Counts from row 1.
      base[c] = table.Columns.GetValue(c - 1, 2);
    } else if (table.kind == CrosstabKind::DocumentVariables) {
      for (std::size_t r = 1; r < table.Counts.size(); ++r) base[c] += table.Counts[r][c];
    } else {
      base[c] = table.Columns.GetValue(c - 1, 5);
    }
  }
  for (const QString& item : items) {
    const int r = rowOf.value(item, -1);
    // Items missing from the row items or beyond the counts are skipped, so rowLabels and cells
    // stay aligned but may be shorter than items.
    if (r < 0 || r >= int(table.Counts.size())) continue;
    map.rowLabels << item;
    std::vector<double> row(m, 0);
    for (int c = 1; c <= m; ++c) {
      // A zero base gives 0 instead of dividing, e.g. count 3 over base 60 gives 5.
      row[c - 1] = base[c] > 0 ? table.Counts[r][c] / base[c] * 100 : 0;
      map.largest = std::max(map.largest, row[c - 1]);
    }
    map.cells.push_back(std::move(row));
  }
  // Above 5 the maximum is rounded up to a whole number, e.g. 37.2 becomes 38; smaller maxima stay
  // exact.
  if (map.largest > 5) map.largest = std::ceil(map.largest);
  return map;
}

// --- Side panels -------------------------------------------------------------------------

RightPanelLayout RightPanelResize(int width, bool comparisonVisible) {
  RightPanelLayout l{width, comparisonVisible};
  // Widths 27..99 collapse. Widths up to 26 and from 100 to 364 leave both values as given. Above
  // 364 only the comparison flag changes.
  if (width >= 27 && width <= 99) {
    l.width = kCollapsedSidePanel;
    l.comparisonVisible = false;
  } else if (width > 364) {
    l.comparisonVisible = true;
  }
  return l;
}

DropPanelLayout DropPanelResize(int width, bool closedByUser) {
  // Below 150 the panel collapses and the dialog hides whatever closedByUser says. Otherwise the
  // width stays, and the dialog shows unless the user closed it.
  if (width < 150) return {kCollapsedSidePanel, false};
  return {width, !closedByUser};
}

}  // namespace vx
