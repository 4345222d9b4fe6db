#pragma once
namespace vx {
// The main window's script button, the project window's "Transform Document..." and the data
// the script runs read from the last analysis.
void WireScripts();
}  // namespace vx
