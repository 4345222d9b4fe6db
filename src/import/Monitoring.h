#pragma once
// Monitoring of a project's sources: the settings of section "MONITOR" of the project's options
// file and one run, which appends what is new as new cases of the open project. Sources: a
// folder into which documents are dropped, the data file the project was built from (tested by
// "Check Now" only), and rows that the collector program leaves in an encrypted container.
//
// Deleting or moving imported files happens only in a folder that this user confirmed for this
// project on this machine (kept in the program settings, never in the project); a project
// received from elsewhere asks once.
#include <QString>
#include <QStringList>

namespace vx {

enum MonitorType { mtNone = 0, mtFolder = 1, mtDataFile = 2, mtOnline = 3 };
enum MonitorAction { maDelete = 0, maMove = 1, maLeave = 2 };

struct MonitorSettings {
  int Type = mtNone;
  QString Folder;
  QString DocumentVariable;
  QString FileVariable = QStringLiteral("<none>");
  QString RequiredVariables, OptionalVariables;
  int Action = maDelete;
  QString StorageFolder;
  int Frequency = 1;
  int Unit = 2;
};

// The open project's settings; defaults without a "MONITOR" section.
MonitorSettings ReadMonitorSettings();
// Writes them and marks the project's settings changed; a delete or move action counts as
// confirmed for the folder.
void WriteMonitorSettings(const MonitorSettings& settings);

// Choices of the settings dialog from the open project.
QStringList MonitorDocumentVariables();  // memo and binary variables
QStringList MonitorFileVariables();      // "<none>", then integer variables with value labels
QStringList MonitorOtherVariables();     // every other variable but the record id

// The monitored data file ("Source" of a data-file project whose kind and file qualify), or
// empty; and the online source's description (empty when "Connect" is empty).
QString MonitoredDataFile();
QString OnlineSourceDescription();

// True when the monitored data file changed since it was recorded: written later than the
// recorded moment, or of another size.
bool DataFileModified(const QString& source);

// Whether delete or move may act on `folder` for the open project; asks once when not known.
bool FolderActionAllowed(const QString& folder, int action);
void ConfirmFolderAction(const QString& folder);

// One run; the number of cases added. `verbose` adds the "No new case!" messages.
int Monitor(bool verbose);
// The run after a project was opened: silent.
void MonitorAfterOpening();
// "Check Now" for the data-file or online choice.
void CheckNow(int type);

// Containers of collected rows: the member "Data" of an AES-encrypted zip archive. An empty
// password means the program setting (whose default the collector uses). False with
// LastDecompressError() set on failure.
bool twDecompressFromFile(const QString& fileName, QString& text, const QString& password);
bool twDecompressFromFileToList(const QString& fileName, QStringList& list,
                                const QString& password);
QString LastDecompressError();
// The container password: setting "Container password" of section "Monitoring".
QString ContainerPassword();

}  // namespace vx
