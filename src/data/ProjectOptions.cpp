/*
 * Builds, reads and saves the project options file. DefaultOptionsLines and the descriptor
 * template make up a new file's content, which CreateVPJIfNotExists writes once beside the case
 * table. ReadProjectOptionValues pulls the keys that opening a project needs, and
 * SaveProjectOptions packs the file into the project package.
 */
#include "data/ProjectOptions.h"

#include <QFileInfo>
#include <stdexcept>

#include "data/ProjectState.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "services/Settings.h"

namespace vx {
QString DefaultCaseDescriptorTemplate() {
  return QStringLiteral("Case #") + QStringLiteral("{CASENUM}");
}

QStringList DefaultOptionsLines() {
  return {QStringLiteral("[DATA]"),
          QStringLiteral("Single=0"),
          QString(),
          QStringLiteral("[OPTIONS]"),
          QStringLiteral("Description=") + DefaultCaseDescriptorTemplate(),
          QStringLiteral("Case Panel=33"),
          QStringLiteral("Variable Panel=33")};
}

void CreateVPJIfNotExists(QString& fileName) {
  if (!fileName.toUpper().contains(QStringLiteral(".DBF"))) return;
  // For example "C:/p/data.dbf" becomes "C:/p/data.vpj".
  fileName = ChangeFileExt(fileName, QStringLiteral(".vpj"));
  if (QFileInfo::exists(fileName)) return;
  // Read back as an INI file by the settings store, which writes no byte-order mark either.
  WriteListFileNoBom(DefaultOptionsLines(), fileName, projectState().LegacyProject);
}

bool ProjectRequiresLogon(const TIniFile& options) {
  const QString custom =
      ReadIniUtf8String(options, QStringLiteral("COLORS"), QStringLiteral("Custom"), QString());
  // [COLORS] "Custom" decides whenever it holds anything: Custom "0" gives false even when User
  // Logon is "1".
  if (!custom.isEmpty()) return custom == QStringLiteral("1");
  return ReadIniUtf8String(options, QStringLiteral("CODERS"), QStringLiteral("User Logon"),
                           QString()) == QStringLiteral("1");
}

ProjectOptionValues ReadProjectOptionValues(const TIniFile& options, const QString& dateFormat) {
  const QString opt = QStringLiteral("OPTIONS");
  const QString filter = QStringLiteral("FILTER");
  ProjectOptionValues v;
  // Without a stored template the descriptor names cases by number, as in a new project.
  v.Description = ReadIniUtf8String(options, opt, QStringLiteral("Description"),
                                    DefaultCaseDescriptorTemplate());
  v.PublicFileName = ReadIniUtf8String(options, opt, QStringLiteral("Public File Name"), QString());
  const QString backup = ReadIniUtf8String(options, opt, QStringLiteral("Last Backup"), QString());
  // The stored date is trimmed and parsed in the program's short date format; a missing or
  // unparsable one reads as today.
  v.LastBackup = QDate::fromString(backup.trimmed(), dateFormat);
  if (!v.LastBackup.isValid()) v.LastBackup = QDate::currentDate();
  v.RunningTime = options.ReadFloat(opt, QStringLiteral("Running time"), 0);
  v.NoCompression = ReadIniUtf8String(options, opt, QStringLiteral("No Compression"), QString()) ==
                    QStringLiteral("1");
  v.ShowDescription = options.ReadInteger(opt, QStringLiteral("Show description"), 0);
  v.FileDesc =
      DecodeIniText(ReadIniUtf8String(options, opt, QStringLiteral("File desc"), QString()));
  v.FilterExpression = ReadIniUtf8String(options, filter, QStringLiteral("Expression"), QString());
  v.FilterCondition = ReadIniUtf8String(options, filter, QStringLiteral("Condition"), QString());
  if (v.FilterExpression == QStringLiteral("( ??? )")) {
    v.FilterExpression.clear();
    v.FilterCondition.clear();
  }
  v.Sorting = ReadIniUtf8String(options, filter, QStringLiteral("Sorting"), QString());
  v.RequiresLogon = ProjectRequiresLogon(options);
  return v;
}

void SaveProjectOptions() {
  const QString package = projectState().ProjectFileName;
  const QString options = OptionsFileName();
  // With no package, no options name or no options file on disk there is nothing to save, and this
  // returns without error.
  if (package.isEmpty() || options.isEmpty() || !QFileInfo::exists(options)) return;
  if (!ZipFiles(package, options))
    throw std::runtime_error(QStringLiteral("Unable to write to %1").arg(package).toStdString());
}

}  // namespace vx
