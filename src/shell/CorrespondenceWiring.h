#pragma once
// The crosstab window's correspondence button opens the correspondence analysis
// window on the table on screen; its point menu reaches the keyword-in-context,
// retrieval and chart windows through the crosstab's services.
#include <functional>

namespace vx {

class TPcoDLG;

void WireCorrespondenceWindow();
// Runs the modal window (exec unless a test replaces it).
std::function<void(TPcoDLG& dialog)>& PcoModalRunner();

}  // namespace vx
