#pragma once
// The deviation table: per crosstab column, the row items significantly
// over-represented ("More") or under-represented ("Less") by the adjusted
// residual of their total frequency, and the table that shows them.
//
// The residuals come from the crosstab's counts at full precision, never from
// the shown (rounded) cells; the crosstab window is left as it was.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

class Crosstab;
class CrosstabSource;
struct CrosstabChoices;

struct DeviationEntry {
  int row = 0;    // crosstab grid row, from 1
  int score = 0;  // |residual| x 1000, rounded half to even
};

inline constexpr int kDeviationListLimit = 50;
inline constexpr int kDeviationSignificance = 1960;  // |score| above this is listed

struct DeviationLists {
  QStringList headings;                                 // crosstab column headings
  QStringList rowLabels;                                // label of grid row r at r - 1
  std::vector<std::vector<DeviationEntry>> more, less;  // per column
  // Longest lists before the cut.
  int longestMore = 0, longestLess = 0;

  int columns() const { return static_cast<int>(more.size()); }
  QString label(int row) const { return rowLabels.value(row - 1); }
  // The row whose label is `label`; 0 when none.
  int rowOf(const QString& label) const;
  // Drops the row's pairs from every column.
  void removeRow(int row);
};

// Adjusted residuals of total frequencies: [grid row - 1][column - 1]; NaN where
// undefined. `gridItems` are the row items in the order of the grid's rows.
std::vector<std::vector<double>> AdjustedResidualMatrix(const Crosstab& table,
                                                        CrosstabSource& source,
                                                        const QStringList& gridItems);

// Lists from a residual matrix: v = round(residual x 1000) (halves to even);
// More when v > 1960, else Less when |v| > 1960; sorted by score, ties by the
// row number's text ("10" before "9"); longest noted, then cut to `limit`.
DeviationLists SelectDeviations(const std::vector<std::vector<double>>& residuals,
                                const QStringList& headings, const QStringList& rowLabels,
                                int limit = kDeviationListLimit);

// The whole computation on a scratch crosstab of total frequencies for the
// window's choices; the program's crosstab and the row items' keys stay as they were.
DeviationLists ComputeDeviationLists(CrosstabSource& source, const CrosstabChoices& choices,
                                     const QStringList& gridItems, int dateGrouping);

// Display choices ("DisplayWhat").
enum DeviationDisplay { kDeviationMore = 0, kDeviationLess = 1, kDeviationMoreAndLess = 2 };

// The maximum of "Show:": the longest More list, Less list, or the larger.
int DeviationMaximum(const DeviationLists& lists, int display);

enum class DeviationRole { Empty, Heading, SubHeading, More, Less };

struct DeviationCell {
  QString text;
  DeviationRole role = DeviationRole::Empty;
  int span = 1;  // cells merged along the heading (a column pair, or a row pair flipped)
};

struct DeviationGrid {
  int rows = 0, columns = 0;
  int fixedRows = 0, fixedColumns = 0;
  std::vector<std::vector<DeviationCell>> cells;  // [row][column]
  // For a cell, the crosstab column it belongs to (from 0); -1 for the fixed cells.
  std::vector<std::vector<int>> sourceColumn;
  const DeviationCell& at(int row, int column) const { return cells[row][column]; }
  // The heading of the crosstab column under the cell (merged over a pair).
  QString headingOf(int row, int column, const DeviationLists& lists) const;
  bool isDataCell(int row, int column) const {
    return row >= fixedRows && column >= fixedColumns && row < rows && column < columns;
  }
};

// DisplayWordGrid: `nbWords` items per column; flipped turns the table so that
// each crosstab column is a row (a row pair with "More & Less").
DeviationGrid LayoutDeviationTable(const DeviationLists& lists, int display, int nbWords,
                                   bool flipped);

// Settings of section "TOPWORDS".
struct DeviationSettings {
  int display = kDeviationMoreAndLess;          // "DISPLAY"
  int nbWords = 30;                             // "NB WORDS"
  bool colors = true;                           // "COLOR"
  bool flipped = false;                         // "ORIENTATION"
  QString fontName = QStringLiteral("Tahoma");  // "FONT NAME"
  int fontSize = 9;                             // "FONT SIZE"
};
DeviationSettings ReadDeviationSettings();
void WriteDeviationSettings(const DeviationSettings& s);

}  // namespace vx
