#pragma once

namespace vx {

// The cluster views reached from other windows: the crosstab's heat map.
void WireClusterViews();

}  // namespace vx
