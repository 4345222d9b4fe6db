#pragma once
// The variable list of a data file other than the project's, read from the ".STR" and ".VLB"
// files named after it.
#include <QString>
#include <QStringList>

#include "data/Variables.h"

namespace vx {

void BuildVariableListInto(VariableList& list, const QString& dataFileName,
                           const QStringList& fieldNames, const VariableSource& source);

}  // namespace vx
