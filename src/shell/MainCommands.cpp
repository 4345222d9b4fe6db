/*
 * Carries out the main window's commands that need no widgets, working on shared state reached
 * through programState(), projectState(), DM(), currentUser() and the program ini. The weight list
 * is built from the variable list. Exit marks the quit as confirmed and writes the settings. The
 * report program is looked up in the program folder and started on either the session store or the
 * report store. InstallMainWindowServices fills the project package's hook table with closures
 * that call back into these functions and into the current user's rights.
 */
#include "shell/MainCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/StataCases.h"
#include "data/Variables.h"
#include "dictionaries/ProcessFile.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "run/RunState.h"
#include "services/ExternalPrograms.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/SystemServices.h"
#include "services/Translate.h"
#include "shell/CommandLine.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramSettings.h"
#include "shell/ProjectUsers.h"

namespace vx {
namespace {

constexpr Translator trMainCommands{"MainWindow"};

// Field types a weight can be read from: small integer, integer, floating point.
bool isNumericField(int type) { return type == 2 || type == 3 || type == 6; }

}  // namespace

// Keeps the variables in their list order. An empty variable list, or one with no numeric fields,
// gives an empty result, and the variable named R3C_N0 is always left out.
QStringList WeightVariableNames() {
  QStringList names;
  const VariableList& list = variableList();
  for (int i = 0; i < list.size(); ++i) {
    const VariableInfo& v = list[i];
    if (isNumericField(v.FieldType) && v.Name != QLatin1String("R3C_N0")) names << v.Name;
  }
  return names;
}

// Settings are written only when both a data file and an options file name are known. If
// SaveProgramSettings throws, the exception leaves before ExceptionsSilenced is set, while
// QuitConfirmed is already true.
void PrepareExit() {
  programState().QuitConfirmed = true;
  ShowProgressText(trMainCommands("Save ini"));
  if (!projectState().DataFileName.isEmpty() && !OptionsFileName().isEmpty())
    SaveProgramSettings(OptionsFileName());
  ShowProgress(QString(), false, 0);
  mainState().ExceptionsSilenced = true;
}

QString ReportProgramFile() {
  const QString folder = programFolders().ProgramFolder;
  if (folder.isEmpty()) return QString();
  // The folder is listed rather than one path tested, so the name matches in any letter case. The
  // path returned keeps the name as found on disk; an empty folder setting or no match gives an
  // empty string.
  for (const QString& name : QDir(folder).entryList(QDir::Files))
    if (name.compare(QLatin1String("Reportdesk.exe"), Qt::CaseInsensitive) == 0)
      return QDir(folder).filePath(name);
  return QString();
}

bool CurrentSessionMnuClick() {
  const QString program = ReportProgramFile();
  if (program.isEmpty()) return false;
  // The session store's name travels as one argument, quoted as the report
  // program expects it.
  RunProgram(program, {QLatin1Char('"') + DM().SessionFileName + QLatin1Char('"')},
             QFileInfo(program).absolutePath(), false, false, true);
  // The label is cleared once RunProgram has been called; its outcome is not consulted.
  DM().CurrentSessionLabel.clear();
  return true;
}

bool ReportBtnClick() {
  const QString program = ReportProgramFile();
  if (program.isEmpty()) return false;
  RunProgram(program, {QLatin1Char('"') + DM().SupFileName + QLatin1Char('"')},
             QFileInfo(program).absolutePath(), false, false, true);
  return true;
}

// With KEEP absent or false, section X is read, which has no keys, so every width takes its
// default: frequency, phrases, topics and unknown all come back as 25. The KEEP value is also
// copied into the window settings.
DropPanelWidths ReadDropPanelWidths() {
  DropPanelWidths w;
  const TIniFile ini(programFolders().ProgramIniFile);
  w.remember = ini.ReadBool(QStringLiteral("DROP PANEL"), QStringLiteral("KEEP"), false);
  windowSettings().dialog.IsRememberPanelSizes = w.remember;
  // Section "X" is never written: without remembering, the defaults apply.
  const QString section = w.remember ? QStringLiteral("DROP PANEL") : QStringLiteral("X");
  w.frequency = ini.ReadInteger(section, QStringLiteral("FREQUENCY"), 25);
  w.phrases = ini.ReadInteger(section, QStringLiteral("PHRASES"), 25);
  w.topics = ini.ReadInteger(section, QStringLiteral("TOPICS"), 25);
  w.unknown = ini.ReadInteger(section, QStringLiteral("UNKNOWN"), 25);
  return w;
}

void AskSaveCurrentModel() {
  ProgramState& ps = programState();
  AskSaveCategorizationProcess(ps.CurrentModelFile, ps.ModelChanged, ps.StartingUp,
                               [](const QString& file) {
                                 // ModelChanged is cleared only when the save succeeds, so a
                                 // failed save leaves the model marked as changed.
                                 if (SaveCategorizationProcess(file, true))
                                   programState().ModelChanged = false;
                               });
}

void InstallMainWindowServices() {
  InstallStataBackend();
  ProjectPackageHooks& p = projectPackageHooks();
  p.SaveProgramSettings = [](const QString& optionsFile) { SaveProgramSettings(optionsFile); };
  p.AskSaveCategorizationProcess = [] { AskSaveCurrentModel(); };
  p.ExplorationMode = [] { return IsSiblingExchangeFile(projectState().DataFileName); };
  p.ApplySecuritySettings = [](const QString& rights) {
    ApplySecuritySettings(DM().CurrentUserName, rights);
  };
  p.LoadAdminSetting = [] {
    LoadAdminSetting(OptionsFileName());
    DM().CurrentUserName = currentUser().name;
  };
  // Position is 1-based into the rights string. With rights 0101, position 2 reads the second
  // character and gives true, while position 0 or 5 falls outside the string and gives false.
  p.UserHasRight = [](int position) {
    const QString& rights = currentUser().rights;
    return position >= 1 && position <= rights.size() && rights.at(position - 1) == u'1';
  };
}

}  // namespace vx
