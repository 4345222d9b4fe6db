#pragma once
// The project options file ("HLDProj.vpj"): an INI file beside the case table holding the
// project's own options; while a project is open it also overrides the program settings.
#include <QDate>
#include <QString>
#include <QStringList>

#include "services/TextUtilities.h"

namespace vx {

// The case descriptor's template until a project says otherwise.
QString DefaultCaseDescriptorTemplate();

// The seven lines of a new options file.
QStringList DefaultOptionsLines();

// When the upper-cased name contains ".DBF", changes it to the same path with the extension
// ".vpj" and writes the default options file there unless that file exists. Other names are
// left as they are. Never overwrites an options file.
void CreateVPJIfNotExists(QString& fileName);

class TIniFile;

// The keys of the options file that opening a project reads.
struct ProjectOptionValues {
  QString Description;         // [OPTIONS] "Description": the case descriptor's template
  QString PublicFileName;      // [OPTIONS] "Public File Name"
  QDate LastBackup;            // [OPTIONS] "Last Backup"; today when missing or not a date
  double RunningTime = 0;      // [OPTIONS] "Running time"
  bool NoCompression = false;  // [OPTIONS] "No Compression" = "1"
  int ShowDescription = 0;     // [OPTIONS] "Show description"
  QString FileDesc;            // [OPTIONS] "File desc", decoded
  QString FilterExpression;    // [FILTER] "Expression"; "( ??? )" reads as none
  QString FilterCondition;     // [FILTER] "Condition"
  QString Sorting;             // [FILTER] "Sorting"
  bool RequiresLogon = false;  // ProjectRequiresLogon
};

// Reads those keys (texts under the settings store's encoding rule). `dateFormat` is the Qt
// format of the program's short date format.
ProjectOptionValues ReadProjectOptionValues(const TIniFile& options, const QString& dateFormat);
// [COLORS] "Custom" is "1", or, when that key is empty, [CODERS] "User Logon" is "1".
bool ProjectRequiresLogon(const TIniFile& options);

// Writes the options file alone into the open package (replacing its stored member); used
// when only the options changed. Throws when the package cannot be written.
void SaveProjectOptions();

}  // namespace vx
