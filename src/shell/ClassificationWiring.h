#pragma once
// The classification window in the program: created on the first visit of the
// Classification page, docked there, and freed of its data when the page is left.

namespace vx {

class TClassificationDlg;

void WireClassificationWindow();
// The window, or null before the page was first shown.
TClassificationDlg* ClassificationDlg();

}  // namespace vx
