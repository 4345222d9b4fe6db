#pragma once
// The project window in the main window's Data page: its creation, its docking and the commands
// it takes from the main window.
namespace vx {

// Registers the project window's factory and docking, and hands it the main window's case
// filter and case descriptor commands.
void InstallDataPage();

}  // namespace vx
