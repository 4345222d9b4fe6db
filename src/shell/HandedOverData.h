#pragma once
// A data file handed over by another program (or a Stata launch file) at the
// main window's creation: opening it, its index and its display name.
#include <QString>

namespace vx {

class DbfTable;

// Opens ArgList[1] as the data (table data, or Stata data through a copy in
// the work folder). Throws when the data file cannot be opened.
void OpenHandedOverDataFile();

// The name a Stata launch shows for its data file: the last line of the ".inf"
// file beside it that does not name the work copy; the ".inf" file is cut
// down to that line.
QString ReadStataDisplayName(const QString& dataFile);

// The two expressions in the header of a FoxPro single-index file (".IDX").
struct IdxHeader {
  QString keyExpression;
  QString forCondition;
};
// False when the file is missing or too short to be an index file.
bool ReadIdxHeader(const QString& path, IdxHeader& header);

// Opens the sibling program's index of the case table (or indexes it on its
// record numbers) and takes its condition as the case-filter text.
void OpenSiblingDataIndex();

// The case-filter text of an index condition. The deletion test is dropped
// from a top-level conjunction ("!DELETED()" alone gives no filter); the rest
// must compile as an expression over `table` (may be null), else there is no
// filter. `fromIndex` tells that the filter came from the condition.
QString IndexConditionToFilter(const QString& condition, const DbfTable* table, bool& fromIndex);

}  // namespace vx
