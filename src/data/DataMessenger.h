#pragma once
// The data module's messenger (`twAppMessenger1`, Id 6677): announces the
// program to the maker's other programs at start-up, beats, keeps the table of
// live peers and says goodbye at exit. It has no handlers of its own.
#include "platform/AppMessenger.h"

namespace vx {

// Null before the start and after the stop.
TtwAppMessenger* twAppMessenger1();
// Creates and starts it (once); a bus folder it may not use is reported.
void StartDataModuleMessenger();
// Releases it: the goodbye to the peers.
void StopDataModuleMessenger();

}  // namespace vx
