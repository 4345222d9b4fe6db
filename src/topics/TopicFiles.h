#pragma once
// Work files of a topic run and the number formats they use. Numbers are
// written with the locale's decimal separator and read back with "." or ",".
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/twTypes.h"

namespace vx {

// Fixed notation with the locale's decimal separator.
QString FixedNumber(double value, int decimals);
// General format, up to 15 significant digits: fixed from 0.00001 up, else
// scientific as "1.5E-7"; the locale's decimal separator.
QString GeneralNumber(double value);
// "." or "," as decimal separator; 0 for a text that is no number.
double ReadNumberAnySep(const QString& text, bool* ok = nullptr);

// Replaces the file (temporary file renamed over it); throws on failure.
void WriteUtf8BomFile(const QString& fileName, const QString& text);
void WriteBinaryFile(const QString& fileName, const QByteArray& bytes);
// The file's text without a byte-order mark; throws when it cannot be read.
QString ReadUtf8File(const QString& fileName);

// Cooccurrence.dat: n records of n unsigned 32-bit little-endian counts.
void WriteOccurrenceFile(const QString& fileName, const TtwArrayOfArrayOfLongWord& m);
// False (and m empty) when the file is missing or not n x n x 4 bytes long.
bool ReadOccurrenceFile(const QString& fileName, int n, TtwArrayOfArrayOfLongWord& m);
// Correlation.dat: n records of n little-endian doubles.
void WriteSimilarityFile(const QString& fileName, const TtwArrayOfArrayOfDouble& m);
bool ReadSimilarityFile(const QString& fileName, int n, TtwArrayOfArrayOfDouble& m);

// NMF.OUT: the item names each followed by TAB, then one line of loadings per topic.
void WriteNmfOut(const QString& fileName, const QStringList& items,
                 const TtwArrayOfArrayOfDouble& loadings);

// A loaded NMF.OUT or FACTORS.OUT: the names of line 1 and one row of loadings per
// topic; for FACTORS.OUT the eigenvalue text of each line apart.
struct TopicResultFile {
  QStringList names;
  std::vector<std::vector<double>> loadings;
  QStringList eigenvalues;
  int topicCount() const { return int(loadings.size()); }
};
TopicResultFile ReadTopicResultFile(const QString& fileName, bool factors);

}  // namespace vx
