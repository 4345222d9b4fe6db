#pragma once
// Cases of another data file appended to the open project ("From a data file..."): all of them,
// or only those whose key values the project does not hold yet. Keys are compared as typed
// values through a hash of the project's keys built once.
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

struct CaseAppendChoice {
  QString otherTable;  // the readable table of the other file
  QStringList common;  // common variables that can be keys, not remembered as keys (sorted)
  QStringList keys;    // key variables (the last append's keys preselected)
  bool newOnly = false;
};

// The table of another file: a package is unpacked into the work folder's "HLD_Temp/"; an
// xBase table is read where it is. Throws std::runtime_error with a clear message for a file
// that cannot be read, a foreign kind, or the project's own case table ("Identical file name").
QString ReadableTableFor(const QString& fileName);
// The choice offered for a file: common variables and the keys remembered in "MONITOR".
// Throws "No variable with identical names" when the files share no variable.
CaseAppendChoice PrepareCaseAppend(const QString& fileName);
// Appends the cases; returns how many. Stop keeps the cases appended so far. Writes the value
// labels and the "MONITOR" keys "Source", "Monitor file" and "Match".
int AppendCases(const QString& sourceFile, const CaseAppendChoice& choice);
// "No new cases have been added!", "One new case added!" or "<n> new cases have been added!".
QString CasesAddedText(int count);

// The dialog that lets the user choose all or new cases and the keys; false on Cancel.
std::function<bool(CaseAppendChoice& choice)>& CaseAppendDialog();
// The whole command: file, dialog, append, report. `fileName` empty: the user chooses it.
void AppendFromDataFile(const QString& fileName = QString());

// "Append from a file...": variables of another file that the project lacks, each case taking
// the values of the first case of the other file with the same key values.
struct VariableAppendChoice {
  QString otherTable;
  QStringList common;  // shared variables that can be keys (sorted)
  QStringList keys;
  QStringList toAdd;     // the other file's variables to add, in field order
  QStringList notAdded;  // left out through the chooser
};
// Throws "No variable to add", "No variable with identical names", "Identical file name" or a
// message naming an unreadable file.
VariableAppendChoice PrepareVariableAppend(const QString& fileName);
// Adds the variables (after "Are you sure you want to create %d new variables?") and fills them
// case by case; returns the number of project cases that found a match, -1 when declined.
// "Too many variables" (thrown) above 2030 variables in all.
int AppendVariables(const VariableAppendChoice& choice);
// The dialog with the key list and the chooser; false on Cancel.
std::function<bool(VariableAppendChoice& choice)>& VariableAppendDialog();
// The whole command; `fileName` empty: the user chooses it.
void AppendVariablesFromFile(const QString& fileName = QString());

// Builds a table from a spreadsheet, delimited text, Stata, SPSS or Access file (the import of
// new projects installs it); returns the table's path, empty when the file could not be read.
std::function<QString(const QString& fileName)>& MergeFileImporter();
// The files a merge reads: project packages, xBase tables, and through the import of new
// projects spreadsheets, delimited text, Stata, SPSS and Access files.
QString DataMergeFileFilter();

}  // namespace vx
