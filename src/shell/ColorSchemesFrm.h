#pragma once
// Colour schemes on widgets: every window takes the page colour of the scheme
// in force, grids and trees its grid and selection colours.
#include <functional>

class QWidget;
class QTableView;

namespace vx {

// Page colour for the form and its panels, the scheme's look for its grids,
// trees and toggle buttons. Nothing for no form.
void ApplyThemeToForm(QWidget* form);
// Grid lines (silver, one pixel) with `lines`, else none; fixed cells in the
// scheme's colours, flat or with a gradient as the flat-tables choice says.
void ApplyThemeToGrid(QTableView* grid, bool lines);
// Pressed and enabled toggle buttons are drawn opaque, the others transparent.
void UpdateToggleButtonColors(QWidget* form);

// Windows re-coloured when the scheme or the flat-tables choice changes, each
// with its own further steps (run after ApplyThemeToForm). A window leaves the
// list when it is destroyed.
void RegisterThemedForm(QWidget* form, std::function<void()> extraSteps = {});
// Re-colours every registered window.
void UpdateAllFormColors();
// Makes the settings routines re-colour the windows after a scheme change.
void InstallColorSchemeHook();

}  // namespace vx
