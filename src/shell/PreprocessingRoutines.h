#pragma once
// The routine files behind the Preprocessing tab's New, Edit and Delete: names
// a user may give a new routine, where it is written, which editor opens it.
#include <QString>

namespace vx {

// The message when `name` cannot name a routine file ("Name required!"), empty
// when it can. The name becomes part of a path: separators, "..", a leading
// "." and control characters are refused like an empty name.
QString RoutineNameProblem(const QString& name);

// Where a new routine of that name is written: the shared "Proof" folder.
QString NewRoutineFileName(const QString& name);

// The routine file of a list entry ("name.exp" or "name"), shared folder first;
// empty when neither folder holds it.
QString LocateRoutineEntry(const QString& entry);

// Which editor opens a routine file: the script editor only when its first
// line is exactly "[PYTHON]" or "[R]"; the routine settings otherwise, also
// for an empty file or one that names a script further down.
enum class RoutineEditor { Settings, Python, R };
RoutineEditor EditorOfRoutineFile(const QString& file);

// Deletes the routine file of a list entry (shared copy first). A failure is
// not reported: the list is refilled as the folders are.
void DeleteRoutineEntry(const QString& entry);

}  // namespace vx
