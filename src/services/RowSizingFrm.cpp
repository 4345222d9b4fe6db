/*
 * Fits the heights of the rows on screen to their contents, at most once per 201 ms after the last
 * sizing ended and never while a sizing is under way. The clock can be replaced, for tests.
 */
#include "services/RowSizingFrm.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <climits>

namespace vx {
namespace {

constexpr int kPadding = 2;
constexpr int kMaxRowHeight = 500;
constexpr qint64 kPauseMilliseconds = 201;

bool sizingUnderWay = false;
// Starting far in the past lets the first call pass the pause check without the subtraction
// overflowing.
qint64 lastSizingEnd = LLONG_MIN / 2;

}  // namespace

std::function<qint64()>& RowSizingClock() {
  static std::function<qint64()> clock = [] {
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.elapsed();
  };
  return clock;
}

void AutoSizeVisibleRows(QTableView* grid) {
  if (!grid || !grid->model()) return;
  if (sizingUnderWay || RowSizingClock()() - lastSizingEnd < kPauseMilliseconds) return;
  sizingUnderWay = true;
  grid->setUpdatesEnabled(false);
  const int rows = grid->model()->rowCount(grid->rootIndex());
  const int top = std::max(grid->rowAt(0), 0);
  // Example: a 300-pixel viewport with 30-pixel default rows gives 10, and the loop then sizes 11
  // rows from the top row down, which covers a partly shown last row.
  const int perScreen =
      grid->viewport()->height() / std::max(grid->verticalHeader()->defaultSectionSize(), 1);
  for (int row = top; row <= top + perScreen && row < rows; ++row) {
    grid->resizeRowToContents(row);
    // Adds 2 pixels to the fitted height and caps it at 500.
    grid->setRowHeight(row, std::min(grid->rowHeight(row) + kPadding, kMaxRowHeight));
  }
  lastSizingEnd = RowSizingClock()();
  grid->setUpdatesEnabled(true);
  sizingUnderWay = false;
}

}  // namespace vx
