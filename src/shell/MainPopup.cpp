/*
 * Derives each main popup item's enabled state from the open project, the user's rights, the
 * windows present and the Internet setting. Every item but Mode1 needs an open project; Mode1
 * follows only the Frequencies tab.
 */
#include "shell/MainPopup.h"

namespace vx {

MainPopupState MainPopupEnabling(const MainPopupInputs& in) {
  MainPopupState s;
  const UserRights& r = in.rights;
  s.Editdocument1 =
      in.documentEditorBuilt && in.projectOpen && in.textVariableChosen && r.CanEditDocuments;
  s.Editcasedescriptor1 = in.projectOpen && r.CanModifyVariables;
  s.FilterCases = in.projectOpen;
  s.Reportdesk1 = in.projectOpen;
  s.CurrentSessionMnu = in.projectOpen && in.reportProgramInstalled && in.sessionStoreExists;
  s.Projectreportdata1 = in.projectOpen && in.reportProgramInstalled;
  s.Geocoding1 = in.geocodingBuilt && !in.internetDisabled && in.projectOpen &&
                 (r.CanModifyVariables || r.CanAddDeleteVariables);
  s.ProjectProperties1 = in.projectOpen;
  s.Mode1 = in.frequencyTabVisible;
  return s;
}

}  // namespace vx
