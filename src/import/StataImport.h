#pragma once
// A Stata data file (".dta") as the case table of a new project: fields named by the program's
// rule, strLs and strings above 254 characters as documents, date-times with their time,
// missing values empty, value labels into ".VLB" and the variable list into ".STR".
#include <QString>
#include <QStringList>

namespace vx {

// The field names for Stata variable names, in order (upper case, "V_" before a name that does
// not begin with a letter, at most 10 characters, taken names get counters from 2).
QStringList StataImportFieldNames(const QStringList& stataNames);
// The names above as the case table takes them (its own field-name rule applied, kept unique).
QStringList ImportTableFieldNames(const QStringList& sourceNames);
// Builds `dataFileBase` + ".DBF", ".VLB" and ".STR"; false (nothing written, the reason shown)
// when the file cannot be read or the table cannot be created.
bool ImportStataFile(const QString& fileName, const QString& dataFileBase);

}  // namespace vx
