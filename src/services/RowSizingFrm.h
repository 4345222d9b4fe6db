#pragma once
// Row heights of a grid sized to the text of the rows on screen.
#include <QtGlobal>
#include <functional>

class QTableView;

namespace vx {

// Sizes the rows from the top visible one down one screen to their text with
// 2 pixels of padding (at most 500 pixels each). Does nothing while a sizing
// runs or within 200 ms after the last one ended, so that scrolling stays smooth.
void AutoSizeVisibleRows(QTableView* grid);

// The milliseconds clock of that pause (a monotonic clock; tests replace it).
std::function<qint64()>& RowSizingClock();

}  // namespace vx
