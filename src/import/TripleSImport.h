#pragma once
// A Triple-S survey (XML definition and fixed-position data file) as the case table of a new
// project: one case per data line; single, quantity, character and logical variables give one
// field each, multiple variables one per code and spread variables one per subfield.
#include <QString>
#include <QStringList>

namespace vx {

// The definition's problems, one line each (empty when it can be imported). `fileName` is only
// used to find the data file.
QStringList CheckTripleSDefinition(const QString& fileName);
// Builds `dataFileBase` + ".DBF", ".VLB" and ".STR" from the definition and its data file
// (the `href` of its record when that is a plain name in the definition's folder, else the
// definition's name with ".asc" or ".dat"). False, with the reason shown and nothing left
// behind, for a file that is not a Triple-S definition, definition errors, a missing data file
// or a table that cannot be made.
bool ImportTripleS(const QString& fileName, const QString& dataFileBase);

}  // namespace vx
