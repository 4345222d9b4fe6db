#pragma once
// The import windows in the program: File > New Project..., the new-project dialog behind the
// project window's New command, the document dialog, the import options and variable selection
// dialogs, the spreadsheet dialog, and the project window's Append > Documents... command.
class QMenu;
class QWidget;

namespace vx {

// `fileMenu` receives "New Project..." at its top (nothing when null).
void InstallImportWindows(QWidget* mainWindow, QMenu* fileMenu);

}  // namespace vx
