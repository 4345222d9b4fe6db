#pragma once
// A result grid as the table writers see it: a copy of its cells with the heading in row 0,
// the fixed rows and columns, the column widths (0 for a hidden column) and, when the grid
// gives them, each cell's look. Writers read the copy, so a save never changes the grid on
// screen.
#include <QAbstractItemModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/SpreadsheetWriter.h"

namespace vx {

struct GridTable {
  std::vector<QStringList> cells;  // row 0: the headings; every row as wide as the table
  int fixedRows = 1;
  int fixedColumns = 0;
  std::vector<int> columnWidths;  // pixels; 0 hides the column
  std::vector<int> rowHeights;    // pixels; empty: default height
  QFont font;
  // The look of a cell (font, colours, alignment); unset: plain cells in the table's font.
  std::function<SpreadsheetCellStyle(int row, int column)> style;
  // The keyword-in-context grid: its column 2 is never recoded into numeric codes.
  bool keywordInContext = false;

  int rowCount() const { return int(cells.size()); }
  int columnCount() const { return cells.empty() ? 0 : int(cells.front().size()); }
  const QString& cell(int row, int column) const { return cells[row][column]; }
  bool isHidden(int column) const {
    return column < int(columnWidths.size()) && columnWidths[column] == 0;
  }
  int columnWidth(int column) const {
    return column < int(columnWidths.size()) ? columnWidths[column] : 64;
  }
  // Columns that are not hidden, in order.
  std::vector<int> visibleColumns() const;
};

// The model's headings (row 0) and rows. A cell's text is its HTML form (the given role) when
// the model gives one, else its display text. `columnWidths` as shown (0 for hidden columns);
// empty: every column shown. The look of each cell comes from the model's font, colour and
// alignment roles.
GridTable GridTableFromModel(const QAbstractItemModel& model, std::vector<int> columnWidths = {},
                             int htmlRole = Qt::UserRole + 40);

// TTT.CopySelectionWithHeaders: the block of columns left..right and rows top..bottom (table
// coordinates, row 0 the headings) with the table's fixed rows above it and fixed columns
// before it; the corners where both meet stay empty, texts are copied as stored. Widths and
// heights come with the fixed rows and columns; the others keep `defaultWidth`/`defaultHeight`.
GridTable BlockWithHeadings(const GridTable& table, int left, int right, int top, int bottom,
                            int defaultWidth = 64, int defaultHeight = 21);
// The table as TAB-separated lines ended by CR LF (the clipboard's text form).
QString GridTableAsTabText(const GridTable& table);

// True when the text holds markup of the program's grid cells (<B>, <I>, <U>, <FONT ...>,
// <HI>, <P ...>, <BR>).
bool HoldsCellMarkup(const QString& text);
// The text of a cell without its markup (entities decoded); other texts unchanged.
QString PlainCellText(const QString& text);

// A read-only model over the table: row 0 becomes the horizontal headings, the other rows
// the data (for writers that take a model).
class GridTableModel : public QAbstractTableModel {
 public:
  explicit GridTableModel(const GridTable& table, bool plain, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const GridTable& table_;
  std::vector<int> columns_;
  bool plain_;
};

}  // namespace vx
