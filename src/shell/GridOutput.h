#pragma once
// Output of result grids and charts shared by every result window: the grid as
// text, HTML or a picture, the picture files, the layout of a printed chart,
// column widths from a sample of rows, label fitting, and fonts as text.
// Printing and the clipboard are in GridOutputFrm; everything that decides
// what is written is here.
//
//   QImage picture = RenderGridImage(model, layout);
//   SaveGridAsImage(picture, "/tmp/table.jpg");   // a real JPEG
//   clipboard text: GridAsText(model), GridAsHtml(model)
#include <QAbstractItemModel>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

// The user's export right (project users); true while no project restricts it.
// The forms ask it before any copy, save or print of a grid or chart.
std::function<bool()>& ExportAllowedCheck();
bool ExportAllowed();

// Set while a grid is copied as HTML: cell colour handlers leave cells plain.
bool& CopyingGridAsHtml();
// Title of the last grid printout.
QString& PrintTitle();

// Rows of a grid to write: every row, or the given ones (in this order).
using RowSelection = std::vector<int>;

// The heading row and the rows, cells TAB-separated, rows ended by CR LF.
QString GridAsText(const QAbstractItemModel& model, const RowSelection* rows = nullptr);
// The same as an HTML table (cells escaped), without colours.
QString GridAsHtml(const QAbstractItemModel& model, const RowSelection* rows = nullptr);
// Comma-separated, fields quoted when they hold a comma, a quote or a line break.
QString GridAsCsv(const QAbstractItemModel& model);

// How a grid is drawn into a picture: its column widths, row heights and font.
struct GridPictureLayout {
  std::vector<int> columnWidths;
  int headerHeight = 19;
  int rowHeight = 19;
  QFont font;
};
// The whole table (heading and every row) on a white picture, one pixel wider
// and higher than the table. Throws std::runtime_error when it is too large.
QImage RenderGridImage(const QAbstractItemModel& model, const GridPictureLayout& layout);

enum class PictureFormat { Png, Bmp, Jpeg };
// By the file's extension, any letter case: ".png" PNG, ".jpg"/".jpeg" JPEG,
// anything else a Windows bitmap.
PictureFormat PictureFormatOf(const QString& fileName);
// Writes the picture (PNG without transparency; JPEG quality 90, progressive)
// through a temporary file in the same folder. Throws std::runtime_error.
void SavePicture(const QImage& picture, const QString& fileName, PictureFormat format);
// SaveGridAsImage: the format follows the extension.
void SaveGridAsImage(const QImage& picture, const QString& fileName);
// SaveChartBitmap's choice: the entry of "Portable Network Graphic (*.png)|
// Windows Bitmap (*.bmp)|JPEG (*,jpg)" (1, 2, 3) decides the format and the
// extension of the name. Returns the name written.
QString SaveChartPicture(const QImage& picture, const QString& fileName, int filterEntry);
QString ChartPictureFilter();
// The filter entry that matches a chosen file's extension (PNG when none does).
int ChartFilterEntryOf(const QString& fileName);

// PrintChartBitmap: landscape for a picture wider than high; on a page of
// W x H printer pixels (after the orientation is set) the picture is as high
// as the page less two 4% margins, 1.5% from the left edge, proportions kept.
bool ChartPrintLandscape(const QSize& bitmap);
QRect ChartPrintTarget(const QSize& bitmap, const QSize& page);

// AutoSizeLargeGridColumns. A grid with fewer data rows than `rowsToSample`:
// every column as wide as its widest cell + 4, at most `maxWidth`. Otherwise
// each column starts at 1.2 x its heading width and grows to the widest
// sampled cell (the heading row is row 0 of the sample) + 8, at most
// `maxWidth`; sampling a column stops once a cell reaches it. Progress shows
// every 0.25 s.
std::vector<int> AutoSizeLargeGridColumns(const QAbstractItemModel& model, int rowsToSample,
                                          int maxWidth,
                                          const std::function<int(const QString&)>& textWidth);

// The largest label font size from `startSize` down to `minimumSize` for which
// `fits` holds (FitBottomAxisLabels, FitLeftAxisLabels); `minimumSize` when none.
int FitLabelFontSize(int startSize, int minimumSize, const std::function<bool(int size)>& fits);
// The bottom-axis rule: labels fit while axis length / (label height x labels) >= 1.2.
bool BottomLabelsFit(int axisLength, int labelHeight, int labelCount);

// One chart series for CopyChartAsTextTable.
struct ChartSeriesValues {
  QString title;
  QStringList labels;  // X labels of the points
  std::vector<double> x, y;
};
// The title, CR LF, then the table: row 0 the series titles, column 0 the X
// labels of the first series; values in the locale's format (X values when
// the first series is a horizontal bar series). Every cell is followed by TAB.
QString ChartAsTextTable(const std::vector<ChartSeriesValues>& series, bool horizontalBars,
                         const QString& title);

// A font as text: "\"Arial\", 10, [Bold|Italic], [clBlack]".
QString FontToText(const QFont& font, const QColor& color);
// Reads that form back. Throws std::runtime_error for a size that is not an
// integer or a colour that is neither a known name nor "$00BBGGRR".
void TextToFont(const QString& text, QFont& font, QColor& color);
// The colour names of the platform ("clRed") or the hexadecimal form "$00BBGGRR".
QString ColorToText(const QColor& color);
QColor TextToColor(const QString& text);

}  // namespace vx
