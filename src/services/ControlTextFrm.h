#pragma once
// Placing a control right after another control's caption.
#include <QFont>

class QWidget;

namespace vx {

// The x coordinate just right of a control's caption, measured with `font` (the main window's):
// a label gives left + caption width + 4; a radio button left + caption width + 25; a spin box,
// a tool button or a combo box left + width + 4; any other control (a check box) left + width of
// its caption without accelerator marks + 22.
int ControlTextRight(const QWidget* control, const QFont& font);

}  // namespace vx
