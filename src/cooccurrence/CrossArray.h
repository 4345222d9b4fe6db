#pragma once
// The pair table of a similarity matrix (CROSSDAT.2): n x n cells of a count and
// a similarity, row by row, 1-based with an unused element 0.
//
// File: a little-endian int32 element count M (n x n + 1), then M records of
// int32 Count and float32 Value. No header.
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vx {

struct TCrossArrayItem {
  std::int32_t Count = 0;
  float Value = 0;
};
static_assert(sizeof(TCrossArrayItem) == 8);

using TCrossArray = std::vector<TCrossArrayItem>;

// A work file that cannot be read or written, or does not fit its companion.
class WorkFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Element of pair (i, j), 1-based, in a table of width n.
inline std::size_t PairIndex(int i, int j, int n) {
  return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n) + j;
}

// Creates or truncates the file. Raises WorkFileError.
void WriteCrossArray(const QString& fileName, const TCrossArray& table);
// Reads the whole file; a missing or short file raises WorkFileError.
void ReadCrossArray(const QString& fileName, TCrossArray& table);

// Writes a table of width n row by row without holding it: `row(i, cells)` fills
// the n cells of row i (1-based) into cells[0..n-1].
class CrossArrayWriter {
 public:
  CrossArrayWriter(const QString& fileName, int n);
  ~CrossArrayWriter();
  TCrossArrayItem* row() { return buffer_.data(); }
  void writeRow();  // the n cells of row()
  void finish();    // raises when the rows written are not n

 private:
  struct File;
  File* file_;
  int n_;
  int rowsWritten_ = 0;
  std::vector<TCrossArrayItem> buffer_;
};

// The program-wide loaded table and its width, read by GetPairSimilarity.
struct LoadedPairTable {
  TCrossArray table;
  int width = 0;
  void clear() {
    TCrossArray().swap(table);
    width = 0;
  }
};
LoadedPairTable& loadedPairTable();
// Maps phi-like values into 0..1 (silhouette view); false at start.
bool& AdjustedPhiMapping();
// Value of pair (i, j) of the loaded table; with AdjustedPhiMapping r >= 0 becomes
// (1 + sqrt(r)) / 2 and r < 0 becomes (1 - sqrt(|r|)) / 2.
double GetPairSimilarity(int i, int j);

}  // namespace vx
