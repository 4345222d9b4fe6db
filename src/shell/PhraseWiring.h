#pragma once
// The phrase window in the program: its forms in the registry, its page in the
// main window, its settings, the run hooks it serves (the main analysis's
// extraction and the external phrase tool) and its clearing on project close.

namespace vx {

void RegisterPhraseForms();

}  // namespace vx
