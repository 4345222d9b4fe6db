#pragma once

namespace vx {

// Registers the co-occurrence window and joins it to the main window.
void WireCooccurrenceWindow();

}  // namespace vx
