#pragma once
// The project package: one zip archive (".tprj", or the legacy ".tpj" with classic encryption)
// holding the case table and its companion files. While a project is open its members live,
// extracted, in the run's work folder, and every part of the program works on those files; the
// operations here move a project between package and work folder: open, save, save as, new,
// close, the extraction of another package, the record-id field and the recent-project lists.
//
// The operations carry the project window's names (TDataDlg.OpenTheFile ...). What they need of
// windows and services of other subsystems goes through projectPackageHooks(); a hook left
// empty is skipped.
//
// Members are found without regard to letter case; the program writes one fixed spelling, both
// in the package and in the work folder (see PackageMembers). Saving writes the new package
// beside the target and renames it over the old one only once it is complete. Extraction
// refuses members that would land outside the work folder, and a damaged package changes
// nothing on disk.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <vector>

namespace vx {

class XbaseTable;

// --- Members ---------------------------------------------------------------------------------

struct PackageMember {
  QString member;    // name inside the package
  QString workFile;  // name in the work folder
};
// Every member the program knows, with its two spellings (stem "HLDProj"): the case table
// "HLDProj.DBF" / "HLDProj.dbf", its memo file, the variable list ".STR", value labels ".VLB",
// options file ".VPJ" / ".vpj", the side store ".SUP" / ".sup", the companion files ".OPT",
// ".SET", ".QRY", ".QCB" and the backups "HLDProj.vpj.bak", ".vlb.bak", ".str.bak".
const std::vector<PackageMember>& PackageMembers();
// The fixed work-folder spelling of a member name found in any letter case; the name itself
// when the program does not know it.
QString WorkFileNameOf(const QString& memberName);

// The lower-cased extension is ".tprj" or ".tpj".
bool IsProjectPackage(const QString& fileName);
// The file exists and cannot be opened for reading and writing with every other opener kept out.
bool IsFileLocked(const QString& fileName);
// The password of legacy ".tpj" packages: the setting [OPTIONS] "Legacy package password" of the
// program settings, whose default is the one built into older versions.
QString LegacyPackagePassword();

// --- State -----------------------------------------------------------------------------------

struct PackageState {
  QDateTime ProjectOpenedAt;  // the project was opened or last saved
  bool SaveAllMembers = false;
  QDate LastBackup;
  double RunningTime = 0;
  QString OpenedExtension;  // lower-cased extension of the open package
  bool Opening = false;
  bool Saving = false;
  bool NewProject = false;
  bool Busy = false;
  QString StatusText;  // "Opening project ..." / "Saving project ..."
  // The logged-on project user's rights text; empty while nobody logged on.
  QString UserRights;
  bool LoggedOn = false;
  QStringList RecentProjects;  // at most 20
  QStringList RecentModels;    // at most 20
  // Waits of the locked-package test (two retries, milliseconds).
  int LockWait1 = 2000;
  int LockWait2 = 3000;
};
PackageState& packageState();

// Rights of the current user by position (1 project properties, 2 cases, 3 variables, 4
// document editing, 15 modify existing variables, 17 save as and export, 21 save): granted
// when nobody logged on (a project without users); otherwise the character must be "1", the
// rights text padded with "1" to 30 characters.
bool UserHasRight(int position);

// --- Hooks -----------------------------------------------------------------------------------

struct LogonResult {
  bool ok = false;  // the dialog ended with OK and a user of the project logged on
  QString userName;
  QString rights;
};

struct ProjectPackageHooks {
  // Log-on and users (project properties).
  std::function<LogonResult()> Logon;
  std::function<void(const QString& rights)> ApplySecuritySettings;
  std::function<void()> LoadAdminSetting;
  std::function<void()> LoadProperties;
  // Told the case filter's expression, condition and sort variable once they are in the case
  // filter's state (caseFilter()); empty texts at close.
  std::function<void(const QString& expression, const QString& condition, const QString& sort)>
      SetCaseFilter;
  // Replaces the case filter's ApplySortIndex after a save.
  std::function<void()> ApplySortIndex;
  // Project window and main window.
  std::function<void()> CloseStartScreen;
  std::function<void()> BindDataGrid;    // page control shown, grid bound, structure filled
  std::function<void()> UnbindDataGrid;  // document editor and grid unbound, page control hidden
  std::function<void()> FixAllColumnGrid;
  std::function<void()> RefreshButtons;
  std::function<void()> UpdateMainCaption;
  std::function<void()> FillMRU;
  std::function<void(bool enabled)> SetMainWindowEnabled;
  // The main window and the analysis windows drop the results of the closed project
  // (pages, grids, charts, trees, phrase settings, the co-occurrence window's marks).
  std::function<void()> ClearProjectResults;
  // Settings of the project: analysis settings (LoadProjectSettings), the project AI
  // settings (TAIProjectSettingsDlg.SetOptions), and their writing before a save.
  std::function<void()> LoadProjectSettings;
  std::function<void()> LoadAIProjectSettings;
  std::function<void(const QString& optionsFile)> SaveProgramSettings;
  // Monitoring of sources: the project's monitoring information and one run.
  std::function<void()> StartMonitoring;
  // Rich-text editor: the edited document is stored in its field.
  std::function<void()> SaveOpenDocument;
  // True when the report program is open and stays open after the user was asked.
  std::function<bool()> AskCloseReportProgram;
  std::function<void()> AskSaveCategorizationProcess;
  // Word vectors: training killed, the embedding object freed.
  std::function<void()> KillWordVectorTraining;
  std::function<void()> FreeWordEmbedding;
  // The sibling program's exploration mode is on.
  std::function<bool()> ExplorationMode;
  // The new-project dialog; it builds the members and calls SaveNewDatafile and OpenTheFile.
  std::function<void()> ShowNewProjectDialog;
  // Rights of a logged-on user (overrides UserHasRight's own rule).
  std::function<bool(int position)> UserHasRight;
};
ProjectPackageHooks& projectPackageHooks();

// --- Operations --------------------------------------------------------------------------------

// Opens a project package (or a case table given directly); false when the project stays closed.
bool OpenTheFile(const QString& fileName, bool askForLogon);
// What opening reports when the case table fails: "Error #<code> - <text>", or the
// being-used message when another program holds the table.
QString OpenErrorMessage(const std::exception& error);
// Closes the open project; always safe to call; never throws.
void CloseThefile();
// Writes the open project into the package; with `reopen` the case table is opened again
// afterwards. False when the package was not written (the previous one is then intact).
bool SaveDataFile(const QString& packageName, bool reopen);
bool SaveFileBtnClick();
// Save as: chooses the name (and with it the format) through the save dialog.
bool SaveAsBtnClick();
// Save as under a known name; `legacy` writes a ".tpj" package.
bool SaveProjectAs(const QString& packageName, bool legacy);
// Converts the string variables between the current and the legacy format.
void ConvertStringFields(bool toLegacy);
// Packs the members built in `folder` into a new package, then deletes them from the folder.
bool SaveNewDatafile(const QString& folder, const QString& packageName);
// Starts a new project through the new-project dialog.
void NewFileClick();
void AskSaveChanges();
// Deletes the project's member files from the work folder; true when the case table, its memo
// file and the side store are gone.
bool DeleteHLDProjFiles(bool keepStore);
// Extracts another package into the work folder's "HLD_Temp/"; false (with a message) when it
// cannot be read.
bool UnpackProject(const QString& packageName);
// Gives the open case table the record-id field R3C_N0 and every case a key.
void AddRecordIdField();

// Recent lists.
void LoadRecentLists();  // [FILES] and [MODELS] of the program settings
void SaveRecentLists();
void AddToRecentProjects(const QString& path);
// The entries the popups show: existing files, each once.
QStringList RecentProjectEntries();
QStringList RecentModelEntries();
void OpenFileBtnClick();
void ReopenFile(const QString& path);

// --- A new project from a table ------------------------------------------------------------------

struct NewProjectField {
  QString name;  // made a valid field name
  QString
      type;  // field-list type word or letter: CHAR, NVARCHAR, INTEGER, DOUBLE, DATE, BINARY ...
  int size = 0;
  int decimals = 0;
  QString label;  // variable label
};

struct NewProjectDefinition {
  std::vector<NewProjectField> fields;  // R3C_N0 comes first by itself
  // Appends the cases to the open table: append, set fields, post. Every case gets its record id
  // when posted. Documents are stored with EncodeForRichEdit.
  std::function<void(XbaseTable& table)> fillCases;
  QString caseDescriptor;  // [OPTIONS] "Description"; empty: "Case #{CASENUM}"
  QString description;     // [OPTIONS] "File desc" (the project description)
};

// Builds a complete ".tprj" package: case table with record ids, variable list, value labels,
// options file and report store. The open project and the program state are not touched. The
// target is replaced only when the new package is complete; throws std::runtime_error on failure.
void CreateProjectPackage(const QString& packageName, const NewProjectDefinition& definition);

}  // namespace vx
