#pragma once
// Any table whose header gives the column titles written as a new Stata data file, each
// variable's kind inferred from the texts of its cells. String columns of few distinct texts
// become whole numbers with value labels.
#include <QString>

class QAbstractItemModel;

namespace vx {

// Version 8, 13 or 14; texts longer than maxStrLen bytes become strLs from version 13.
// Throws StataFileError when the file cannot be written.
void GridToStataFile(const QAbstractItemModel& grid, const QString& saveFileName, int versionNo,
                     int maxStrLen = 150);

}  // namespace vx
