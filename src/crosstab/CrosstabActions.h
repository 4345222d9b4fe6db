#pragma once
// What the crosstab window's commands decide, without widgets: which items of
// the grid menu are offered, the keyword retrieval preset made from selected
// cells, the print title, the chart of selected rows, the heat map cells and
// the rules of the side panels.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

class Crosstab;

// --- Grid menu -----------------------------------------------------------------------------
struct CrosstabMenuInputs {
  int selectedRows = 0;
  bool categorySelected = false;  // a selected row is a category of the active model
  bool lockExclusion = false;     // model locks
  bool lockInclusion = false;
  bool canEditModel = true;  // the user's right to modify the model
  bool categorizationActive = false;
  // With categorization active the rows are categories, unless words are forced in.
  bool categorizationForced = false;
  bool categorySelectionRunning = false;
  // Windows reached from the menu; their items stay off while they are absent.
  bool addWordsAvailable = false;
  bool dragDropEditorAvailable = false;
  bool kwicAvailable = false;
  bool retrievalAvailable = false;
  bool chartAvailable = false;
  bool chartRows = false;  // the table has value columns to chart ("With:" index > 1)
};

struct CrosstabMenuState {
  bool ToExclusionList = false;
  bool ToCategorization = false;
  bool DragDropEditor = false;
  bool RemoveFromCategorization = false;
  bool KeyWordInContext = false;
  bool KeywordRetrieval = false;
  bool ChartSelectedRows = false;
  bool ChartSelectedRowsVisible = false;
  bool RemoveTemporarily = false;
  bool SelectedRows = false;
};
CrosstabMenuState CrosstabMenu(const CrosstabMenuInputs& in);

// True when `item` is a category of the active model (its CategoryIndexList).
bool IsActiveModelCategory(const QString& item);

// --- Retrieval from selected cells --------------------------------------------------------
struct CrosstabSelectedCell {
  QString item;     // column 0 of the cell's row
  QString heading;  // heading of the cell's column
};

struct CrosstabRetrievalPreset {
  QStringList items;  // sorted, each once
  QString firstVariable;
  QString firstValues = QStringLiteral(";");  // ";a;b;"
  QString secondVariable;                     // combined variables only
  QString secondValues;
  int unit = -1;  // retrieval unit; -1 keeps the window's choice
  // The items joined and framed by character 31.
  QString itemsText() const;
  // "first TAB values", then "TAB second TAB values" with combined variables.
  QString condition() const;
};
// One variable: every cell appends its heading (repeats kept). Combined variables
// ("With:" is " Combine variables..."): the heading is split at " & " and each
// part joins its own list once.
CrosstabRetrievalPreset RetrievalPresetFromSelection(const std::vector<CrosstabSelectedCell>& cells,
                                                     const QString& withText,
                                                     const QString& combineFirst,
                                                     const QString& combineSecond, int unit);

// --- Output titles --------------------------------------------------------------------------
// "%s of %s by %s (sorted by %s)": the Display, the tabulation in lower case,
// the "With:" text, the clicked sort column's heading or the "Sort by" text in
// lower case.
QString CrosstabPrintTitle(const QString& display, const QString& tabulation,
                           const QString& withText, const QString& sortHeading,
                           const QString& sortBy);

// --- Chart of selected rows -----------------------------------------------------------------
struct CrosstabChartSeries {
  QString title;  // the row's item
  std::vector<double> values;
};

struct CrosstabChart {
  QString title;
  QString leftTitle, bottomTitle, rightTitle;
  QStringList labels;  // one per value column
  std::vector<CrosstabChartSeries> series;
  double leftMinimum = 0, leftMaximum = 0, leftIncrement = 1;
  int bottomMaximum = 0;
  bool percent = false;        // "%" after the left axis values
  bool stackedOffered = true;  // no stacking for residuals
};

struct CrosstabChartInput {
  QString displayText;
  bool occurrence = false;  // "Case Occurrence"
  QString withText;
  bool combined = false;
  QString combineFirst, combineSecond;
  QStringList headings;  // value columns only
  // (item, shown cells of the value columns)
  std::vector<std::pair<QString, QStringList>> rows;
};
CrosstabChart BuildCrosstabChart(const CrosstabChartInput& in);

// --- Heat map -------------------------------------------------------------------------------
struct CrosstabHeatMap {
  QString caption;
  QStringList rowLabels;
  QStringList columnLabels;                // heading + two blanks, drawn rotated
  std::vector<std::vector<double>> cells;  // [row][column]
  double largest = 0;
};
// Each cell = count / column base x 100: the column's cases under case
// occurrence, its total count for document variables, its words otherwise.
// `items` are the rows in the order wanted (texts of the row items).
CrosstabHeatMap BuildCrosstabHeatMap(const Crosstab& table, const QStringList& rowItems,
                                     const QStringList& items, const QStringList& headings,
                                     bool occurrence);

// --- Side panels ----------------------------------------------------------------------------
inline constexpr int kCollapsedSidePanel = 25;
struct RightPanelLayout {
  int width = 0;
  bool comparisonVisible = true;
};
// RightPanelResize: 27..99 collapses to 25 with the comparison hidden; above 364
// the comparison shows; otherwise nothing changes.
RightPanelLayout RightPanelResize(int width, bool comparisonVisible);
// The drop panel: below 150 it collapses to 25 and its dialog hides.
struct DropPanelLayout {
  int width = 0;
  bool dialogVisible = true;
};
DropPanelLayout DropPanelResize(int width, bool closedByUser);

}  // namespace vx
