#pragma once

namespace vx {

// Registers "Tag Cloud Options" and puts the word cloud within reach of the
// Frequencies page.
void WireChartWindows();

}  // namespace vx
