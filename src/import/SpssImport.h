#pragma once
// An SPSS data file (".sav") as the case table of a new project, read through ReadStat: fields
// named by the Stata rule, numbers as integers or floats by their display format, SPSS dates and
// date-times as dates and date-times, strings above 254 characters as documents, user-missing
// and system-missing values empty, value labels into ".VLB" and the variable list into ".STR".
#include <QString>

namespace vx {

// Builds `dataFileBase` + ".DBF", ".VLB" and ".STR"; false (nothing left behind, the reason
// shown as "<file>: not a valid SPSS file ...") when the file cannot be read whole.
bool ImportSPSSFile(const QString& fileName, const QString& dataFileBase);

// Field type of a numeric SPSS display format such as "F8.2", "DATE11" or "DATETIME20":
// "D", "Z", "I" (no decimals, at most 9 digits) or "B".
QString SpssNumericFieldType(const QString& format);

}  // namespace vx
