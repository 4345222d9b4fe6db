#pragma once
// The base work folder of the run and the special folders it is chosen from.
//
// Special folders follow the XDG layout (QStandardPaths, so HOME and XDG_*
// decide): documents, ~/.config as the per-user ("roaming") data folder,
// ~/.local/share as the local data folder; the common and public folders map to
// "shared" under the per-user data folder. Paths use "/" and carry no trailing
// "/"; an empty string when the folder cannot be reported.
#include <QString>

class QWindow;

namespace vx {

// Folder numbers the program asks for (the values are the Windows shell's).
enum SpecialFolder {
  CSIDL_PERSONAL = 5,           // documents
  CSIDL_APPDATA = 26,           // per-user data (~/.config)
  CSIDL_LOCAL_APPDATA = 28,     // local data (~/.local/share)
  CSIDL_COMMON_APPDATA = 35,    // <per-user data>/shared
  CSIDL_COMMON_DOCUMENTS = 46,  // <per-user data>/shared/Documents
};

QString GetSpecialFolderPath(int csidl);
QString GetAppDataDir();
QString GetLocalAppDataDir();
QString GetCommonAppDataDir();
QString GetPersonalDir();
// The parent of the common documents folder.
QString GetPublicDir();

// The base work folder, chosen once per run on first use; ends with "/".
QString GetWorkFolder();
// Chooses the base work folder again (the run's first call does this).
QString ChooseBaseWorkFolder();

// Where a window and its monitor lie, handed unchanged to the script runner.
struct FormBounds {
  int FormHeight = 0, FormLeft = 0, FormTop = 0, FormWidth = 0;
  int MonitorHeight = 0, MonitorLeft = 0, MonitorTop = 0, MonitorWidth = 0;
};
void CaptureFormBounds(const QWindow* form, FormBounds& bounds);

}  // namespace vx
