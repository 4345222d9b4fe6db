#pragma once
// The keyword-in-context window in the program: its forms in the registry, its
// page in the main window, its settings, the grid output it uses, and the
// word grid's "Key-Word-In-Context" command; the keyword retrieval window.
class QWidget;

namespace vx {

// Registers "TKwicDlg" and "TKWICwindow" and connects the window to the main window.
void RegisterKwicForms();

// The word grid's command: the selected words of the shown list in context.
void ShowWordsInContext(QWidget* mainWindow);
// The word grid's "Keyword Retrieval...": the retrieval window preset with the selected words.
void RetrieveWordsOfTheGrid(QWidget* mainWindow);

}  // namespace vx
