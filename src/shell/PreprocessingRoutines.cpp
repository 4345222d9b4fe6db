/*
 * Turns a routine list entry or a name the user types into a routine file path under the proof
 * folders, and reads a routine file's first line to pick its editor. The Preprocessing buttons
 * call these before they create, edit or delete a routine.
 */
#include "shell/PreprocessingRoutines.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "services/Folders.h"
#include "services/TextUtilities.h"

namespace vx {

QString RoutineNameProblem(const QString& name) {
  const QString n = name.trimmed();
  bool refused = n.isEmpty() || n.startsWith(u'.') || n.contains(u'/') || n.contains(u'\\') ||
                 n.contains(QLatin1String(".."));
  // A control character anywhere in the trimmed name, such as a tab, refuses it even after the
  // path tests have passed.
  for (QChar c : n) refused = refused || c.category() == QChar::Other_Control;
  return refused ? QCoreApplication::translate("PreprocessingRoutines", "Name required!")
                 : QString();
}

QString NewRoutineFileName(const QString& name) {
  return programFolders().SharedProofFolder + name.trimmed() + QStringLiteral(".exp");
}

QString LocateRoutineEntry(const QString& entry) {
  if (entry.isEmpty()) return QString();
  return LocateProofFile(entry, QStringLiteral(".exp"));
}

RoutineEditor EditorOfRoutineFile(const QString& file) {
  QStringList lines;
  LoadTextFileAutoUtf8(file, lines);
  if (lines.isEmpty()) return RoutineEditor::Settings;
  // The whole first line must match, so a trailing space or a lower-case "[python]" falls through
  // to the routine settings.
  if (lines.first() == QLatin1String("[PYTHON]")) return RoutineEditor::Python;
  if (lines.first() == QLatin1String("[R]")) return RoutineEditor::R;
  return RoutineEditor::Settings;
}

void DeleteRoutineEntry(const QString& entry) {
  const QString file = LocateRoutineEntry(entry);
  if (!file.isEmpty()) QFile::remove(file);
}

}  // namespace vx
