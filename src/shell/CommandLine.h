#pragma once
// What the command line (or the Stata launch file) asks of the main window:
// nothing, a project package to open, or a data file with the text variables
// to analyse and, after a "/", the independent variables.
#include <QString>
#include <QStringList>

namespace vx {

struct CommandLineRequest {
  enum Kind { None, Project, DataFile };
  Kind kind = None;
  QString projectFile;  // Project: the package named on the command line
  QString dataFile;     // DataFile: ArgList[1]
  // Without duplicates (names compare without regard to case), in argument order.
  QStringList textVariables;
  QStringList independentVariables;
  // "vxproj.dbf", the sibling program's exchange copy: Explorer mode.
  bool siblingExchange = false;
  // The arguments came from "stata.cfg" rather than the command line.
  bool fromLaunchFile = false;
};

// Reads programFolders(): the process's own arguments decide between a
// package (exactly one) and a data file (two or more); the values come from
// ArgList, which a Stata launch file may have filled instead.
CommandLineRequest ReadCommandLineRequest();

// ".tprj" or the older ".tpj", any letter case.
bool IsProjectPackageName(const QString& fileName);
// The file name (any folder) is "vxproj.dbf", any letter case.
bool IsSiblingExchangeFile(const QString& fileName);

}  // namespace vx
