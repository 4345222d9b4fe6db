#pragma once
// The main window's commands without their widgets: Exit, the current
// session report, the drop panels at start-up, and the services the window lends to the project,
// the run and the model through their hook tables.
#include <QString>
#include <QStringList>

namespace vx {

// The numeric variables a case can be weighted by, in field order.
QStringList WeightVariableNames();

// Exit: the close question is skipped from now on, the analysis settings go
// into the project options file, and failures during the close are swallowed.
void PrepareExit();

// The report program of the maker, when it is installed beside this one.
QString ReportProgramFile();
// Current session: the report program opens the session store. False when
// the program is not installed (nothing happens then).
bool CurrentSessionMnuClick();
// Saved reports: the report program opens the project's report store.
bool ReportBtnClick();

// The drop panels' widths at start-up ([DROP PANEL], or the defaults when
// the sizes are not remembered).
struct DropPanelWidths {
  bool remember = false;
  int frequency = 25;
  int phrases = 25;
  int topics = 25;
  int unknown = 25;
};
DropPanelWidths ReadDropPanelWidths();

// A changed model is offered for saving (nothing before the first activation
// has ended).
void AskSaveCurrentModel();

// What the main window lends to the project package (settings written before a
// save, a changed model offered for saving). Called once at start-up.
void InstallMainWindowServices();

}  // namespace vx
