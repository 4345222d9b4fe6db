#pragma once
// Result grids and chart pictures to the clipboard, to picture files and to
// the printer. What is written comes from GridOutput.h; these routines take
// it from and to the widgets. Each asks ExportAllowed() first.
#include <QImage>
#include <QString>
#include <functional>

class QPrinter;
class QTableView;
class QWidget;

namespace vx {

class ReportGrid;

struct GridPictureLayout;
struct GridTable;

// The view's column widths, row heights and font.
GridPictureLayout PictureLayoutOf(const QTableView* grid);

// The view's table as the table writers take it: its cells, shown column widths (0 for hidden
// columns) and the look of its cells.
GridTable GridTableOf(const QTableView* grid);
// The table saver on the view (TSaveInfoDlg.SaveTableToDisk): the save dialog with the
// seventeen formats (pictures only `withPictures`). Returns the file written, empty when none.
QString SaveGridToDisk(const QString& title, const QTableView* grid, bool withPictures = false);

// TTT.CopySelectionWithHeaders: the selected block with the heading row above it (the fixed
// row) and the row headings before it when the view shows them (the fixed column), as text
// and as an HTML table.
void CopySelectionWithHeaders(const QTableView* grid);

// "Table as text": the heading and every row, TAB-separated.
void CopyGridAsText(const QTableView* grid);
// "Selected rows": the heading and the selected rows (the current row when
// none is selected).
void CopySelectedRows(const QTableView* grid);
// The grid as an HTML table (with its text form beside it); the selection stays.
void CopyGridAsHtml(QTableView* grid);
// The whole table as a picture on the clipboard.
void CopyGridAsBitmap(const QTableView* grid);
// The view as a report page: headings bold and centred, the view's column widths, each
// column's cells aligned by `alignment` (0 left, 1 right, 2 centre).
ReportGrid ReportGridOfView(const QTableView* grid,
                            const std::function<int(int column)>& alignment);
// The result windows' copy commands by number: 0 text, 1 HTML, 2 picture, 3 selected rows.
void CopyGridByKind(QTableView* grid, int kind);

// Asks for the print title (proposed: `title`) and prints the grid with it,
// heading row on every page. Without a printer the print dialog chooses one.
// False when cancelled or not allowed.
bool PrintGridWithTitle(const QString& title, const QTableView* grid, QPrinter* printer = nullptr);

// Asks for a picture file (PNG, BMP or JPEG) and saves the picture; the folder
// is kept for the next time. Returns the file written, empty when cancelled.
QString SaveChartBitmap(const QImage& picture);
// Prints the picture on one page (landscape when wider than high). Without a
// printer the print dialog chooses one. False when cancelled.
bool PrintChartBitmap(const QImage& picture, QPrinter* printer = nullptr);

// Heading row high enough for headings turned by 90 degrees, or back to the
// height of a row.
void SetVerticalGridHeader(bool on, QTableView* grid);
// Lined (grey lines) or flat look of a grid.
void SetGridLines(QTableView* grid, bool on);
// Column widths from a sample of rows (AutoSizeLargeGridColumns), measured with
// the grid's font.
void AutoSizeLargeGridColumns(QTableView* grid, int rowsToSample, int maxWidth);

}  // namespace vx
