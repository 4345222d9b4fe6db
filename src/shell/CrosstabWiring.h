#pragma once
// The crosstab window in the program: its form factory, its docking into the
// Crosstab page, what the page, the recount and the settings ask of it.

namespace vx {

// Registers TCrosstabDlg and connects the main window's hooks to it.
void RegisterCrosstabWindow();

}  // namespace vx
