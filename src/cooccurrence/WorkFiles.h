#pragma once
// The work files of one co-occurrence computation, in the work folder:
//   CROSSDAT.1    n, then the n item names or case labels (UTF-8 with BOM, CR LF)
//   CROSSDAT.2    the pair table (CrossArray.h)
//   Crosstab1.txt the count matrix, Crosstab2.txt the matrix after the coefficients
//                 (ANSI: every value after a TAB, 3 decimals)
//   DATA.CLU      n, the names in leaf order, one "first second" line per merge
//   VERBOLEX.CL3  one "name TAB name TAB level" line per merge
// A computation writes them under temporary names; Commit renames them over the
// previous set together, so a stopped or failed run leaves the old set whole.
#include <QString>
#include <QStringList>
#include <vector>

#include "cooccurrence/CrossArray.h"

namespace vx {

inline constexpr const char* kCrossDat1 = "CROSSDAT.1";
inline constexpr const char* kCrossDat2 = "CROSSDAT.2";
inline constexpr const char* kCrosstab1 = "Crosstab1.txt";
inline constexpr const char* kCrosstab2 = "Crosstab2.txt";
inline constexpr const char* kDataClu = "DATA.CLU";
inline constexpr const char* kMergeFile = "VERBOLEX.CL3";

// This run's work folder (the base work folder while none was made).
QString CooccurrenceWorkFolder();

class WorkFileSet {
 public:
  explicit WorkFileSet(const QString& folder);
  ~WorkFileSet();  // removes what was not committed
  WorkFileSet(const WorkFileSet&) = delete;
  WorkFileSet& operator=(const WorkFileSet&) = delete;

  // Temporary path of a member; the member joins the set.
  QString path(const char* name);
  // Text members.
  void writeUtf8Lines(const char* name, const QStringList& lines);
  // Renames every member over its final name; the names left out of this run
  // (Crosstab files in case mode) are removed so no stale file remains.
  void commit();
  QString finalPath(const char* name) const;

 private:
  QString folder_;
  QStringList members_;
  bool committed_ = false;
};

// Writes UTF-8 with a byte-order mark and CR LF line ends.
void WriteUtf8LinesFile(const QString& fileName, const QStringList& lines);
// Reads UTF-8 (BOM optional) lines; raises WorkFileError when the file is missing.
QStringList ReadUtf8LinesFile(const QString& fileName);

// One Crosstab line of a matrix row: TAB + value, 3 decimals, locale decimal point.
void AppendCrosstabValue(QByteArray& line, double value, char decimalPoint);

// CROSSDAT.1 and CROSSDAT.2 of the work folder, checked against each other.
struct PairTableFiles {
  QStringList names;
  TCrossArray table;
  int n = 0;
};
// Raises WorkFileError with a clear message for a missing file, a short pair table
// or a table whose size differs from n x n + 1 of CROSSDAT.1.
PairTableFiles ReadPairTableFiles(const QString& folder);

}  // namespace vx
