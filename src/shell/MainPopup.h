#pragma once
// Which items of the main popup menu are offered: a pure function of the
// project's state, the user's rights, the session store and Internet access.
#include "shell/ProjectUsers.h"

namespace vx {

struct MainPopupInputs {
  bool projectOpen = false;
  bool textVariableChosen = false;
  UserRights rights;
  bool sessionStoreExists = false;
  bool internetDisabled = false;  // the program settings dialog's "DisableInternet"
  bool frequencyTabVisible = false;
  // Windows that are reached through hooks; false until they land.
  bool documentEditorBuilt = false;
  bool geocodingBuilt = false;
  bool reportProgramInstalled = false;
};

struct MainPopupState {
  bool Editdocument1 = false;
  bool Editcasedescriptor1 = false;
  bool FilterCases = false;
  bool Geocoding1 = false;
  bool Reportdesk1 = false;
  bool CurrentSessionMnu = false;
  bool Projectreportdata1 = false;
  bool ProjectProperties1 = false;
  bool Mode1 = false;
};

MainPopupState MainPopupEnabling(const MainPopupInputs& in);

}  // namespace vx
