#pragma once
// One table of an Access database as the case table of a new project: field names made from
// the Access names, a field per Access type, and the records copied through the database's row
// reader.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/AccessDatabase.h"

namespace vx {

// Through accessDatabaseOpener(); nullptr after showing "<file>: not a valid Access database
// (<reason>)".
std::unique_ptr<AccessDatabase> OpenAccessFile(const QString& file);

// Upper case, cut to 10; leading characters that are not A-Z move to the end; later characters
// that are neither A-Z nor digits become "_". A name without a letter becomes "F" and its
// position from 1; names taken earlier (or "R3C_N0") get a counter.
QStringList AccessFieldNames(const QStringList& accessNames);

struct AccessFieldPlan {
  QString name;    // the new field's name
  QString source;  // the Access field's name
  int accessType = 0;
  QString type;  // field type; empty when the field is left out
  int size = 0;
  int decimals = 0;
};
// The fields of the new table in Access order; `unknown` collects one line per field whose
// type has no field ("<name>  Data type unrecognized: <code>").
std::vector<AccessFieldPlan> PlanAccessFields(const std::vector<AccessField>& fields,
                                              const QString& textType, QStringList& unknown);

// Builds `dataFileBase` + ".DBF" from `table`; false (message shown, nothing left) on failure.
bool ImportAccessTable(AccessDatabase& db, const QString& table, const QString& dataFileBase);

}  // namespace vx
