/*
 * Reads the program's argument lists into a CommandLineRequest. A lone project-package argument
 * becomes a Project request. Otherwise ArgList supplies a DataFile request, whose two variable
 * lists are split at the last "/" and kept free of duplicates. The two file-name tests can also be
 * called on their own.
 */
#include "shell/CommandLine.h"

#include <QFileInfo>

#include "services/Folders.h"
#include "services/Settings.h"

namespace vx {
namespace {

void appendUnique(QStringList& list, const QString& name) {
  // A lone "/" only separates the two lists; it never names a variable.
  if (name.isEmpty() || name == QLatin1String("/")) return;
  if (!list.contains(name, Qt::CaseInsensitive)) list.append(name);
}

}  // namespace

bool IsProjectPackageName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix();
  return suffix.compare(QLatin1String("tprj"), Qt::CaseInsensitive) == 0 ||
         suffix.compare(QLatin1String("tpj"), Qt::CaseInsensitive) == 0;
}

bool IsSiblingExchangeFile(const QString& fileName) {
  return QFileInfo(fileName).fileName().compare(QLatin1String("vxproj.dbf"), Qt::CaseInsensitive) ==
         0;
}

CommandLineRequest ReadCommandLineRequest() {
  const ProgramFolders& f = programFolders();
  CommandLineRequest request;
  // CommandLine holds the program itself at index 0, so "prog a.tprj" gives 1.
  const int given = static_cast<int>(f.CommandLine.size()) - 1;
  if (given == 1 && IsProjectPackageName(f.CommandLine[1])) {
    request.kind = CommandLineRequest::Project;
    request.projectFile = f.CommandLine[1];
    return request;
  }
  // A launch file stands for a command line of a data file and its variables.
  request.fromLaunchFile = given < 2 && f.ArgCount > 1;
  if (given < 2 && !request.fromLaunchFile) return request;
  if (f.ArgList.size() < 2) return request;

  request.kind = CommandLineRequest::DataFile;
  request.dataFile = f.ArgList[1];
  request.siblingExchange = IsSiblingExchangeFile(request.dataFile);
  // Clamping to ArgList's last index keeps ArgCount from reading past the list.
  const int last = std::min<int>(f.ArgCount, static_cast<int>(f.ArgList.size()) - 1);
  const int separator = FindLastArgumentSeparator();  // first entry after the last "/"
  // Example: ArgList prog, data, t1, t2, /, i1 gives separator 5. Text variables take indices 2
  // and 3, and the "/" at 4 is skipped. Independent variables take index 5.
  for (int i = 2; i <= std::min(separator - 2, last); ++i)
    appendUnique(request.textVariables, f.ArgList[i]);
  for (int i = separator; i <= last; ++i) appendUnique(request.independentVariables, f.ArgList[i]);
  return request;
}

}  // namespace vx
