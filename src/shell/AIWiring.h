#pragma once
#include <QString>
#include <functional>
#include <vector>

#include "ai/AIWordQueries.h"

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace vx {

class TForm1;

// The main window's AI menu; Tag 1 asks about the frequency grid, 2 about the suggestions.
struct MainAIMenu {
  QMenu* menu = nullptr;
  QAction *Selectrelateditems1 = nullptr, *SelectItemsMnu = nullptr,
          *Explainrelationship1 = nullptr, *Askaquestion1 = nullptr, *AISettingsMnu = nullptr,
          *ProjectOptionsMnu = nullptr, *UsageMnu = nullptr;
  QToolButton* AIBtn = nullptr;
  int Tag = 1;
  // The suggestions panel lends its items, the selected word and the checking.
  std::function<std::vector<SuggestionItem>()> suggestions;
  std::function<QString()> selectedWord;
  std::function<void(const std::vector<SuggestionItem>&)> applyChecks;
};
MainAIMenu& mainAIMenu();
void InstallMainAICommands(TForm1* mainWindow);
// Opens the menu below `button` for Tag `tag`, after the engine and Internet checks.
void AiBtn2Click(int tag, QWidget* button);
void AIMenuPopup();
void Askaquestion1Click();
void ShowAIEngineSettings();
void ShowAIProjectSettings();

// The AI dialogs in the form registry and the project window's "AI Assistant" menu.
void WireAIDialogs();
// "AI Engine Usage", shown modally over the main window.
void ShowAIUsage();
// "Analyze/transform..." and "Extract/summarize..." of the project window.
void ShowAIDocTransform();
void ShowAIExtract();
// The AI assistant (F4): a free question, answered in the text window.
void AIAssistant1Click();

}  // namespace vx
