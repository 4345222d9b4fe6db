#pragma once
// The open project's case table as a workbook: sheet "Haldemir", the variables' names as the
// heading, one row per case passing the case filter; labelled integers as their labels,
// numbers with the variable's decimals, dates as dates, documents as plain text and picture
// variables as "<image>". The current case is the same afterwards.
#include <QString>

namespace vx {

// True; throws std::runtime_error when the workbook cannot be written. A document longer than
// a cell holds is cut; `cutDocuments` counts them. A name ending ".xls" gets an Excel 97-2003
// workbook made by LibreOffice.
bool WriteProjectWorkbook(const QString& fileName, int* cutDocuments = nullptr);

}  // namespace vx
