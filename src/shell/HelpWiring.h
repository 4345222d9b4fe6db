#pragma once
// The Help menu: help page, the maker's web pages, update check, About.
class QAction;
class QMenu;

namespace vx {

class TForm1;

struct HelpMenuItems {
  QMenu* HelpMenu = nullptr;
  QAction *MenuItem4 = nullptr, *AIAssistant1 = nullptr, *VerbolexHomePage1 = nullptr,
          *MenuItem6 = nullptr, *Whatsnewinv601 = nullptr, *EmailTarnwickResearch1 = nullptr,
          *CheckforUpdates1 = nullptr, *MenuItem8 = nullptr;
};
HelpMenuItems& helpMenu();

// Adds the Help menu to the main window's menu bar and connects the update and
// start-screen hooks.
void WireHelpCommands();
// "About...": the splash window with its OK button and web link, modally.
void About1Click();

}  // namespace vx
