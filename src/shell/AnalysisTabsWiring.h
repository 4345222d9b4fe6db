#pragma once
// What the main window does to the other result windows when its analysis pages
// hide (no project, or no text variable chosen): their grids are emptied.
namespace vx {

// Empties the result grids of the windows that exist; none is created for it.
void ClearAnalysisResultWindows();

void WireAnalysisTabs();

}  // namespace vx
