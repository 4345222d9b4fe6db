/*
 * Reads and writes the pair-table work file as one int32 element count followed by that many
 * 8-byte records, and serves similarity lookups from the program-wide loaded table.
 * WriteCrossArray and ReadCrossArray move a whole table in one go. CrossArrayWriter streams a
 * table of width n one row at a time through a single n-cell buffer: the constructor writes the
 * header and the unused element 0, each writeRow adds one row, and finish checks that exactly n
 * rows were written. GetPairSimilarity reads the table held by loadedPairTable() and can remap its
 * values.
 */
#include "cooccurrence/CrossArray.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace vx {
namespace {

// Exception messages are built as std::string through UTF-8; the catch sites turn e.what() back
// with QString::fromUtf8.
std::string local(const QString& s) { return s.toStdString(); }

// Records go to disk little-endian; on a big-endian host each field is swapped.
void toLittleEndian(TCrossArrayItem* items, std::size_t count) {
  // The same swap serves reading and writing, because swapping a 4-byte field twice restores it.
  // On little-endian hosts the whole body compiles away.
  if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
    for (std::size_t k = 0; k < count; ++k) {
      items[k].Count = qToLittleEndian(items[k].Count);
      quint32 bits;
      std::memcpy(&bits, &items[k].Value, 4);
      bits = qToLittleEndian(bits);
      std::memcpy(&items[k].Value, &bits, 4);
    }
  }
}

void writeAll(QFile& f, const void* data, qint64 size, const QString& name) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // Large tables go out in pieces of at most 2^28 bytes. A short write of any piece raises
    // WorkFileError.
    const qint64 chunk = std::min<qint64>(size, qint64(1) << 28);
    if (f.write(p, chunk) != chunk)
      throw WorkFileError(local(QStringLiteral("Cannot write %1: %2").arg(name, f.errorString())));
    p += chunk;
    size -= chunk;
  }
}

}  // namespace

void WriteCrossArray(const QString& fileName, const TCrossArray& table) {
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw WorkFileError(
        local(QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString())));
  // The count is the number of records, not bytes. A width-3 table has 10 records (element 0 plus
  // 9 cells), so the file is 4 + 80 = 84 bytes.
  const qint32 count = qToLittleEndian(static_cast<qint32>(table.size()));
  writeAll(f, &count, 4, fileName);
  if (!table.empty()) {
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
      // The caller's table is const, so a big-endian host swaps a copy instead of the original.
      TCrossArray copy = table;
      toLittleEndian(copy.data(), copy.size());
      writeAll(f, copy.data(), qint64(copy.size()) * 8, fileName);
    } else {
      writeAll(f, table.data(), qint64(table.size()) * 8, fileName);
    }
  }
  if (!f.flush())
    throw WorkFileError(
        local(QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString())));
}

void ReadCrossArray(const QString& fileName, TCrossArray& table) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw WorkFileError(local(QStringLiteral("Cannot read %1: %2").arg(fileName, f.errorString())));
  qint32 count = 0;
  if (f.read(reinterpret_cast<char*>(&count), 4) != 4)
    throw WorkFileError(local(QStringLiteral("%1 is truncated").arg(fileName)));
  count = qFromLittleEndian(count);
  // This rejects a negative count and any count whose records would run past the end of the file,
  // before anything is allocated. A file shorter than 4 + 8·count bytes reads as truncated.
  if (count < 0 || qint64(count) * 8 > f.size() - 4)
    throw WorkFileError(local(QStringLiteral("%1 is truncated").arg(fileName)));
  table.assign(static_cast<std::size_t>(count), TCrossArrayItem{});
  char* p = reinterpret_cast<char*>(table.data());
  qint64 left = qint64(count) * 8;
  while (left > 0) {
    const qint64 got = f.read(p, std::min<qint64>(left, qint64(1) << 28));
    if (got <= 0) throw WorkFileError(local(QStringLiteral("%1 is truncated").arg(fileName)));
    p += got;
    left -= got;
  }
  toLittleEndian(table.data(), table.size());
}

struct CrossArrayWriter::File {
  QFile file;
};

CrossArrayWriter::CrossArrayWriter(const QString& fileName, int n)
    : file_(new File), n_(n), buffer_(static_cast<std::size_t>(n)) {
  file_->file.setFileName(fileName);
  if (!file_->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    const QString error = file_->file.errorString();
    delete file_;
    throw WorkFileError(local(QStringLiteral("Cannot write %1: %2").arg(fileName, error)));
  }
  // The header counts n·n + 1 records: the zero element 0 written next, then n rows of n cells.
  const qint32 count = qToLittleEndian(static_cast<qint32>(qint64(n) * n + 1));
  writeAll(file_->file, &count, 4, fileName);
  const TCrossArrayItem unused{};
  writeAll(file_->file, &unused, 8, fileName);
}

CrossArrayWriter::~CrossArrayWriter() { delete file_; }

void CrossArrayWriter::writeRow() {
  // On a big-endian host this swaps the buffer in place, so the caller must refill every cell of
  // row() before the next writeRow.
  toLittleEndian(buffer_.data(), buffer_.size());
  writeAll(file_->file, buffer_.data(), qint64(n_) * 8, file_->file.fileName());
  ++rowsWritten_;
}

void CrossArrayWriter::finish() {
  if (rowsWritten_ != n_ || !file_->file.flush())
    throw WorkFileError(local(QStringLiteral("Cannot write %1").arg(file_->file.fileName())));
  file_->file.close();
}

LoadedPairTable& loadedPairTable() {
  static LoadedPairTable t;
  return t;
}

bool& AdjustedPhiMapping() {
  static bool on = false;
  return on;
}

double GetPairSimilarity(int i, int j) {
  const LoadedPairTable& t = loadedPairTable();
  const double r = t.table[PairIndex(i, j, t.width)].Value;
  if (!AdjustedPhiMapping()) return r;
  // This maps −1..1 into 0..1 with 0 going to 0.5. For example, r = 0.25 gives (1 + 0.5) / 2 =
  // 0.75 and r = −0.25 gives (1 − 0.5) / 2 = 0.25.
  return r >= 0 ? (1 + std::sqrt(r)) / 2 : (1 - std::sqrt(-r)) / 2;
}

}  // namespace vx
