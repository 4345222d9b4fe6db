#pragma once
// The project window's "AI Assistant" menu.
#include <functional>

class QMenu;
class QWidget;

namespace vx {

struct AIMenuCommands {
  std::function<void()> Engines;          // "AI engines..."
  std::function<void()> ProjectSettings;  // "Project settings..."
  std::function<void()> Usage;            // "Usage..."
  std::function<void()> Extract;          // "Extract/summarize..."
  std::function<void()> Transform;        // "Analyze/transform..."
  std::function<void()> Scripts;          // "Select/edit/create data scripts..."
};

// Items whose windows are not there yet stay disabled.
QMenu* CreateAIMenu(QWidget* parent, AIMenuCommands commands);

}  // namespace vx
