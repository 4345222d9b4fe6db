#pragma once
// Widget helpers shared by the windows of every subsystem: column widths and
// row heights of grids fitted to their texts, dialogs kept on the main
// window's monitor, repaints after Alt, key states and window look-ups.
//
// Grids are QTableViews. Rows and columns are the model's (from 0); the
// heading is the horizontal header. Two dynamic properties of the view play
// the part of grid settings: "Tag" (-9: headings are not measured) and
// "FixedCols" (leading columns that act as fixed, 0 when absent).
#include <QList>
#include <QRect>

class QTableView;
class QWidget;

namespace vx {

// One column: the heading sets the start (1.2 x its width + padding + 3), each
// cell a wider width; the scan stops at the first cell wider than maxWidth
// (0: 2000). Width := min(maxWidth, widest + padding + 3).
void AutoSizeGridColumn(QTableView* grid, int col, int padding, int maxWidth);
// Every column (hidden ones too) from the first non-fixed one, or from 0 with
// includeFixed: start 12 or 1.2 x the heading, raised by each cell (fixed
// columns by 1.15 x), then + padding + 3, at most maxWidth (0: 2000).
void AutoSizeGridColumns(QTableView* grid, int padding, int maxWidth, bool includeFixed);
// Row heights from `firstRow` on, from the text of column `col` when the grid
// wraps words: round(lines x line height x 1.08) + 7, at most maxHeight (0: no
// limit) and at least the default row height. With onlyGrow a taller row keeps
// its height. Without word wrap every row gets the default height.
void FitGridRowHeights(QTableView* grid, int col, bool onlyGrow, int firstRow, int maxHeight);

// The main window, which placement measures against. Until one is set, the
// first top-level QMainWindow.
void SetMainForm(QWidget* form);
QWidget* MainForm();
// The available area of the monitor holding the main window; the primary
// screen's when there is no main window or it lies on no screen.
QRect MainMonitorRect();

// True when the form is not wholly inside the main window's monitor.
bool FormOutsideMonitor(const QWidget* form);
// Keeps a dialog on the main window's monitor (shrunk to 85 % of it when larger,
// then centred), and with `centre` centres it over the main window. The main
// window itself is only brought back when it lies on no screen.
void PlaceFormOnScreen(QWidget* form, bool centre);
// A window whose position (a saved one, say) lies on no screen comes back
// centred on the primary screen, shrunk to 85 % of it when larger.
void KeepFormOnScreens(QWidget* form);

// The rectangle rules behind these (frame rectangles).
bool RectOutsideMonitor(const QRect& form, const QRect& monitor);
// `mainForm` may be null-sized: centring then uses the monitor.
QRect PlaceRectOnMonitor(QRect form, const QRect& monitor, const QRect& mainForm, bool centre);
// A rectangle counts as on a screen when that screen shows at least a
// 50 x 30 area of it (or all of a smaller one).
QRect KeepRectOnScreens(const QRect& rect, const QList<QRect>& screens, const QRect& primary);

// Repaints every control of the form (accelerator underlines after Alt).
void InvalidateFormControls(QWidget* form);
bool AltKeyDown();
bool ShiftKeyDown();
// True when a top-level window of that class exists ("TForm1" or "vx::TForm1").
bool ClassWindowExists(const QString& className);
// Always false: this is a native build.
bool RunningUnderWine();

// Deletes a program-wide window while the application object still exists,
// so that forms kept for the run never outlive it.
void DeleteWithApplication(QWidget* form);

}  // namespace vx
