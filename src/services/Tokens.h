#pragma once
// Counting and extracting the fields of delimited texts. Fields are numbered
// from 1; positions are 1-based character (UTF-16 unit) positions, and a
// Start of 0 means that none is given.
#include <QString>

namespace vx {

// Occurrences of `delimiter` in `text`, overlapping ones included ("aa" occurs
// three times in "aaaa"). With Start 0 counting begins at the first occurrence;
// a Start given by the caller counts as an occurrence without being checked. An
// empty delimiter is never found. A one-character delimiter goes to twCountChar.
int twCountSubString(const QString& text, const QString& delimiter, int start = 0);
// Occurrences of `delimiter`: with Start 0 from the first one; otherwise 1 for
// Start plus those after it.
int twCountChar(const QString& text, QChar delimiter, int start = 0);
// Number of fields: the occurrences + 1 for a non-empty text, 0 for an empty one.
int twGetTokenCountStr(const QString& text, const QString& delimiter, int start = 0);
int twGetTokenCount(const QString& text, QChar delimiter, int start = 0);
// Field n of `text`, or `defaultValue` when that field is empty or missing (n = 0 too).
QString twGetToken(const QString& text, unsigned n, const QString& delimiter,
                   const QString& defaultValue = QString());
// One step of a walk over the fields: start with position = 1 and index = 1 and
// call again while position is not 0. Returns the field (or `defaultValue` when
// it is empty); moves position past the delimiter and adds 1 to index, or sets
// position to 0 after the last field. Position 0 throws std::runtime_error
// "Invalid starting position (twGetTokenAtPosSeq)".
QString twGetTokenAtPosSeq(const QString& text, int& position, int& index, const QString& delimiter,
                           quint8 delimiterLength, const QString& defaultValue = QString());

}  // namespace vx
