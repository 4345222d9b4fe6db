#pragma once
// Program-wide folders and files, the run's work folder, user resources, and
// the small file and folder routines the rest of the program shares.
//
// Folder paths use "/" and end with "/". Housekeeping routines never report
// failures; callers test for the file or folder afterwards.
#include <QString>
#include <QStringList>
#include <bitset>

#include "services/WorkFolder.h"
#include "platform/Zip.h"

namespace vx {

struct ProgramFolders {
  QString ProgramFolder;                                    // folder of the running program
  QString ProgramBaseName;                                  // program file name without extension
  QString AppDataFolder;                                    // per-user data folder (~/.config)
  QString UserFolder;                                       // AppDataFolder + "Tarnwick Research/"
  QString ProgramIniFile = QStringLiteral("verbolex.ini");  // absolute after SetUpUserFolders
  QString MakerIniFile;                                     // UserFolder + "tarnwick.ini"
  QString PlaceMarksFolder;                                 // UserFolder + "PlaceMarks/"
  QString GISFolder;                                        // UserFolder + "GIS/"
  QString DefaultBaseWorkFolder;
  QString BaseWorkFolder;
  QString WorkFolder;          // this run's "VXDir_" folder
  QString PreviousWorkFolder;  // [VERBOLEX] "TEMPPATH" as found at start-up
  bool WorkFolderIsDataFolder = false;
  QString WorkHLDTempFolder;    // WorkFolder + "HLD_Temp/"
  QString LegacySharedFolder;   // common data folder + "Tarnwick Research/"
  QString PublicMakerFolder;    // public folder + "Tarnwick Research/"
  QString SharedProofFolder;    // PublicMakerFolder + "Proof/"
  QString SharedScriptsFolder;  // PublicMakerFolder + "Scripts/"
  QString SharedDataFolder;     // PublicMakerFolder
  QString AILogFile;            // PublicMakerFolder + "AI.Log"
  QString ProjectsFolder;       // documents + "My Tarnwick Research Projects/"
  QString ModelsFolder;
  QString DictionariesFolder;
  QString AIScriptsFolder;
  QString ProgramProofFolder;  // ProgramFolder + "Proof/"
  QStringList CommandLine;     // the program's own arguments, entry 0 the program
  QStringList ArgList;         // entry 0 the program file, then the arguments
  int ArgCount = 0;            // index of the last entry of ArgList
  int BuildNumber = 0;
  QString ThesaurusFile;  // ProgramFolder + "Proof/Roget.adt" when it exists
  bool ThesaurusAvailable = false;
  std::bitset<256> LetterSet;  // codes 32..255 that are letters
  std::bitset<256> ExtraCharSet;
};

ProgramFolders& programFolders();

// Start-up, in this order: InitializeProgramServices (folder variables of the
// program, InstallUserResources, SetUpUserFolders, the argument list); at exit
// RemoveWorkFolder.
void InitializeProgramServices(const QStringList& arguments);
void SetUpUserFolders();
void InstallUserResources();
void InstallGisResources();
void ReadStataLaunchFile();
// Deletes the run's work folder with everything in it (not when it is the
// folder of a sibling program's data file).
void RemoveWorkFolder();

// Files and folders.
void ForceFolder(const QString& folder);
QString NormalizeFolder(const QString& folder);
void ForceDeleteFile(const QString& file);
// Deletes the folder's direct files, then the folder (which stays while it has
// subfolders).
void DeleteFilesAndFolder(const QString& folder);
// Deletes the folder with everything below it; links are removed, never followed.
void DeleteFolderTree(const QString& folder);
void CopyFolderTree(const QString& source, const QString& target);
// Removes prefix-named work folders at least `days` whole days old.
void PurgeOldWorkFolders(const QString& parent, const QString& prefix, int days);
// Copies a file over the target through a temporary file; true on success.
bool CopyFileReplace(const QString& source, const QString& target);
// 8 characters of the identifier alphabet, from a cryptographic source.
QString RandomId8();
// The 62-character identifier alphabet: digits, upper-case, lower-case letters.
inline constexpr const char* IdentifierAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Extracts the members matching `mask` into the work folder and loads the
// member named by the mask into `list` (UTF-8); false for a missing, invalid
// or empty archive.
bool UnzipToWorkFolder(const QString& archive, const QString& mask, QStringList& list);

// "2026.0.1", or "2026.1" when the release number is 0; empty without version
// information. Stores the build number.
QString GetVersionText();
QString FormatVersionText(int major, int minor, int release);
// major x 10 + minor + release / 100; 0 for a missing file or one without version.
double FileVersionNumber(const QString& file);
// First line of ProgramFolder + "info.lnk"; empty without that file.
QString ReadInfoLink();

}  // namespace vx
