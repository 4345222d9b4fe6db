#pragma once

namespace vx {

// The AI dialogs in the form registry and the project window's "AI Assistant" menu.
void WireAIDialogs();

}  // namespace vx
