#pragma once

namespace vx {

// Puts "Geocoding..." of the main popup within reach and gives the geocoding windows the
// table saver, grid printing, report pages and the Internet switch.
void WireGeocoding();

}  // namespace vx
