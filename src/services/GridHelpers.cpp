/*
 * Sizes table columns and rows to their text, places windows on the monitors and keeps a few
 * window-wide services. Column and row sizes come from font metrics of each cell's display text,
 * read through the model at the grid's root index. The placement routines work on frame rectangles
 * and apply the result back, turning frame size into client size. The main form is either the one
 * given to SetMainForm or the first top-level QMainWindow. Windows passed to DeleteWithApplication
 * are deleted by a post routine when the application shuts down.
 */
#include "services/GridHelpers.h"

#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTextDocumentFragment>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "services/DocumentText.h"

namespace vx {
namespace {

constexpr int kDefaultMaxWidth = 2000;

// nearbyint follows the current rounding mode; by default ties go to the even value, so 2.5 gives
// 2.
int roundInt(double value) { return static_cast<int>(std::nearbyint(value)); }

// Width of the widest line of a cell's text as shown (HTML cells by their text).
int textWidth(const QFontMetrics& metrics, const QString& value) {
  QString text = value;
  // Only text that starts with '<' and looks like rich text is turned into plain text first.
  if (text.startsWith(QLatin1Char('<')) && Qt::mightBeRichText(text))
    text = QTextDocumentFragment::fromHtml(text).toPlainText();
  int widest = 0;
  for (QStringView line : QStringView(text).tokenize(QLatin1Char('\n'))) {
    // Lines are measured without a trailing carriage return. Empty text measures 0.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    widest = std::max(widest, metrics.horizontalAdvance(line.toString()));
  }
  return widest;
}

QString cellText(const QTableView* grid, int row, int col) {
  const QAbstractItemModel* model = grid->model();
  return model->index(row, col, grid->rootIndex()).data(Qt::DisplayRole).toString();
}

int headingWidth(const QTableView* grid, int col) {
  const QString heading =
      grid->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
  return textWidth(grid->horizontalHeader()->fontMetrics(), heading);
}

// maxWidth 0 stands for kDefaultMaxWidth.
int limitOf(int maxWidth) { return maxWidth == 0 ? kDefaultMaxWidth : maxWidth; }

bool hasRows(const QTableView* grid) { return grid && grid->model(); }

// Hourglass and frozen painting for the time of a sizing.
class SizingGuard {
 public:
  explicit SizingGuard(QTableView* grid) : grid_(grid), updates_(grid->updatesEnabled()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The grid's earlier update state is put back on exit, so nested guards leave an outer freeze
    // in place.
    grid_->setUpdatesEnabled(false);
  }
  ~SizingGuard() {
    grid_->setUpdatesEnabled(updates_);
    QApplication::restoreOverrideCursor();
  }

 private:
  QTableView* grid_;
  bool updates_;
};

QList<QPointer<QWidget>>& windowsToDelete() {
  static QList<QPointer<QWidget>> windows;
  return windows;
}

void deleteRegisteredWindows() {
  // The list is swapped out before deleting, so windows added during the deletions aren't visited.
  // QPointer entries for windows already gone are null, and deleting null does nothing.
  auto windows = std::exchange(windowsToDelete(), {});
  for (const QPointer<QWidget>& w : windows) delete w.data();
}

QPointer<QWidget>& registeredMainForm() {
  static QPointer<QWidget> form;
  return form;
}

QList<QRect> screenAreas() {
  QList<QRect> areas;
  for (const QScreen* s : QGuiApplication::screens()) areas << s->availableGeometry();
  return areas;
}

QRect primaryArea() {
  const QScreen* s = QGuiApplication::primaryScreen();
  // Used when no screen is reported.
  return s ? s->availableGeometry() : QRect(0, 0, 800, 600);
}

// Moves and sizes a window so that its frame takes `placed`.
void applyFrame(QWidget* form, const QRect& frame, const QRect& placed) {
  // resize sets the client size, so the frame's size difference is applied to it. A frame of
  // 810x630 around a 800x600 form, placed at 700x500, resizes to 690x470.
  if (placed.size() != frame.size())
    form->resize(form->width() + placed.width() - frame.width(),
                 form->height() + placed.height() - frame.height());
  if (placed.topLeft() != frame.topLeft()) form->move(placed.topLeft());
}

QRect centredOn(const QRect& area, QSize size) {
  // Integer halves; a size larger than the area gives a negative offset.
  return QRect(area.left() + (area.width() - size.width()) / 2,
               area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
}

}  // namespace

// --- Grid sizing -----------------------------------------------------------------------------

void AutoSizeGridColumn(QTableView* grid, int col, int padding, int maxWidth) {
  if (!hasRows(grid)) return;
  const QAbstractItemModel* model = grid->model();
  if (col < 0 || col >= model->columnCount(grid->rootIndex())) return;
  const int limit = limitOf(maxWidth);
  // Tag -9 starts from 10 pixels. Otherwise the start is 1.2 times the heading plus the padding.
  // Heading 50 with padding 4 starts at 67; a widest cell of 80 then gives 80 + 7 = 87.
  int width = grid->property("Tag").toInt() == -9
                  ? 10
                  : roundInt(1.2 * headingWidth(grid, col)) + padding + 3;
  const QFontMetrics metrics = grid->fontMetrics();
  const int rows = model->rowCount(grid->rootIndex());
  for (int row = 0; row < rows; ++row) {
    const int w = textWidth(metrics, cellText(grid, row, col));
    if (w > width) width = w;
    // Any wider value is cut to limit below anyway.
    if (w > limit) break;  // nothing can widen the column further
  }
  grid->setColumnWidth(col, std::min(limit, width + padding + 3));
}

void AutoSizeGridColumns(QTableView* grid, int padding, int maxWidth, bool includeFixed) {
  if (!hasRows(grid)) return;
  SizingGuard guard(grid);
  const QAbstractItemModel* model = grid->model();
  const int limit = limitOf(maxWidth);
  // A negative FixedCols count counts as 0. Fixed columns are skipped unless includeFixed is set.
  const int fixed = std::max(0, grid->property("FixedCols").toInt());
  const int columns = model->columnCount(grid->rootIndex());
  const int rows = model->rowCount(grid->rootIndex());
  const QFontMetrics metrics = grid->fontMetrics();
  for (int col = includeFixed ? 0 : fixed; col < columns; ++col) {
    // A column is never narrower than 12 pixels before the padding is added.
    int width = std::max(12, roundInt(1.2 * headingWidth(grid, col)));
    const bool isFixed = col < fixed;
    for (int row = 0; row < rows; ++row) {
      int w = textWidth(metrics, cellText(grid, row, col));
      // Cells of fixed columns are counted 15% wider.
      if (isFixed) w = roundInt(1.15 * w);
      width = std::max(width, w);
    }
    grid->setColumnWidth(col, std::min(width + padding + 3, limit));
  }
}

void FitGridRowHeights(QTableView* grid, int col, bool onlyGrow, int firstRow, int maxHeight) {
  if (!hasRows(grid)) return;
  const QAbstractItemModel* model = grid->model();
  const int rows = model->rowCount(grid->rootIndex());
  const int defaultHeight = grid->verticalHeader()->defaultSectionSize();
  // Without word wrap every row gets the default height, and col isn't checked.
  if (!grid->wordWrap()) {
    for (int row = 0; row < rows; ++row) grid->setRowHeight(row, defaultHeight);
    return;
  }
  if (col < 0 || col >= model->columnCount(grid->rootIndex())) return;
  // A limit of 0 would hide every row.
  const int limit = maxHeight > 0 ? maxHeight : INT_MAX;
  const QFontMetrics metrics = grid->fontMetrics();
  const int lineHeight = metrics.height();
  const int columnWidth = std::max(1, grid->columnWidth(col));
  for (int row = std::max(0, firstRow); row < rows; ++row) {
    const QString text = DocumentToPlainText(cellText(grid, row, col));
    // Each paragraph starts a line of its own.
    int lines = 0;
    for (QStringView paragraph : QStringView(text).tokenize(QLatin1Char('\n'))) {
      if (paragraph.endsWith(QLatin1Char('\r'))) paragraph.chop(1);
      // Each paragraph takes its width divided by the column width, plus one line. 250 pixels in a
      // 100-pixel column makes 3 lines.
      lines += metrics.horizontalAdvance(paragraph.toString()) / columnWidth + 1;
    }
    lines = std::max(lines, 1);
    // Three lines of 16 pixels give round(51.84) + 7 = 59, capped at the limit.
    int height = std::min(roundInt(lines * lineHeight * 1.08) + 7, limit);
    // The default height is a floor only when it fits within the limit.
    if (defaultHeight <= limit) height = std::max(height, defaultHeight);
    // With onlyGrow, a row taller than the computed height keeps its height.
    if (onlyGrow && grid->rowHeight(row) > height) continue;
    grid->setRowHeight(row, height);
  }
}

// --- Window placement ------------------------------------------------------------------------

void SetMainForm(QWidget* form) { registeredMainForm() = form; }

QWidget* MainForm() {
  // The QPointer clears when the registered form is destroyed, and then the search falls back to
  // the first top-level QMainWindow.
  if (registeredMainForm()) return registeredMainForm();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w)) return w;
  return nullptr;
}

QRect MainMonitorRect() {
  // Found by position, never by a remembered monitor number, so that a
  // monitor taken away since cannot be asked for.
  if (const QWidget* main = MainForm())
    if (const QScreen* s = QGuiApplication::screenAt(main->frameGeometry().center()))
      return s->availableGeometry();
  return primaryArea();
}

bool RectOutsideMonitor(const QRect& form, const QRect& monitor) {
  // Edges that touch the monitor's edges still count as inside.
  return form.x() < monitor.x() || form.y() < monitor.y() ||
         form.x() + form.width() > monitor.x() + monitor.width() ||
         form.y() + form.height() > monitor.y() + monitor.height();
}

bool FormOutsideMonitor(const QWidget* form) {
  return form && RectOutsideMonitor(form->frameGeometry(), MainMonitorRect());
}

QRect PlaceRectOnMonitor(QRect form, const QRect& monitor, const QRect& mainForm, bool centre) {
  // A rect that spills over is shrunk to 85% in each dimension larger than the monitor, then
  // centred on it.
  if (RectOutsideMonitor(form, monitor)) {
    if (form.height() > monitor.height()) form.setHeight(roundInt(0.85 * monitor.height()));
    if (form.width() > monitor.width()) form.setWidth(roundInt(0.85 * monitor.width()));
    form = centredOn(monitor, form.size());
  }
  if (centre) {
    // The rect is centred on the main form if there is one. An axis that would then spill off the
    // monitor takes the monitor-centred position on that axis instead.
    form = centredOn(mainForm.isEmpty() ? monitor : mainForm, form.size());
    const QRect onMonitor = centredOn(monitor, form.size());
    if (form.x() < monitor.x() || form.x() + form.width() > monitor.x() + monitor.width())
      form.moveLeft(onMonitor.x());
    if (form.y() < monitor.y() || form.y() + form.height() > monitor.y() + monitor.height())
      form.moveTop(onMonitor.y());
  }
  return form;
}

QRect KeepRectOnScreens(const QRect& rect, const QList<QRect>& screens, const QRect& primary) {
  // The rect stays as it is when at least 50x30 of it, or all of it if smaller, shows on one
  // screen.
  const int needWidth = std::min(50, rect.width());
  const int needHeight = std::min(30, rect.height());
  for (const QRect& screen : screens) {
    const QRect shown = rect & screen;
    if (!shown.isEmpty() && shown.width() >= needWidth && shown.height() >= needHeight) return rect;
  }
  QSize size = rect.size();
  // Otherwise it is shrunk to 85% where it exceeds the primary area, then centred there.
  if (size.height() > primary.height()) size.setHeight(roundInt(0.85 * primary.height()));
  if (size.width() > primary.width()) size.setWidth(roundInt(0.85 * primary.width()));
  return centredOn(primary, size);
}

void KeepFormOnScreens(QWidget* form) {
  if (!form) return;
  const QRect frame = form->frameGeometry();
  applyFrame(form, frame, KeepRectOnScreens(frame, screenAreas(), primaryArea()));
}

void PlaceFormOnScreen(QWidget* form, bool centre) {
  if (!form) return;
  const QWidget* main = MainForm();
  // The main form is only kept on some screen, never moved to its own monitor or centred.
  if (form == main) {
    KeepFormOnScreens(form);
    return;
  }
  const QRect frame = form->frameGeometry();
  const QRect mainFrame = main ? main->frameGeometry() : QRect();
  applyFrame(form, frame, PlaceRectOnMonitor(frame, MainMonitorRect(), mainFrame, centre));
}

// --- Small window services ---------------------------------------------------------------------

void InvalidateFormControls(QWidget* form) {
  if (!form) return;
  form->update();
  for (QWidget* child : form->findChildren<QWidget*>()) child->update();
}

bool AltKeyDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }
bool ShiftKeyDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

bool ClassWindowExists(const QString& className) {
  if (className.isEmpty()) return false;
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    const QString name = QString::fromLatin1(w->metaObject()->className());
    // Also matches a namespace-qualified class: "vx::TFindDialog" matches "TFindDialog".
    if (name == className || name.endsWith("::" + className)) return true;
  }
  return false;
}

bool RunningUnderWine() { return false; }

void DeleteWithApplication(QWidget* form) {
  static bool registered = false;
  // The post routine is added once, however many windows are registered.
  if (!registered) {
    // Post routines run at the start of the application's destructor, while
    // widgets can still be deleted.
    qAddPostRoutine(deleteRegisteredWindows);
    registered = true;
  }
  windowsToDelete().append(form);
}

}  // namespace vx
