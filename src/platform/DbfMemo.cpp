/*
 * Reads and writes a memo file laid out as a 512-byte header followed by fixed-size blocks. Each
 * memo starts on a block boundary with an 8-byte big-endian header holding its type and length.
 * FptFile::open reads the block size and the next free block from the header, and raises the next
 * free block to cover every block already in the file. read goes through a FileWindow that maps a
 * bounded slice of the file and remaps it when a read falls outside. write either overwrites the
 * old memo in place when its blocks suffice or appends at nextFree_, and flush stores nextFree_
 * back in the header; close flushes and unmaps.
 */
#include "platform/DbfMemo.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/Dbf.h"

namespace vx {
namespace {

// Size of the file header. The first memo block is the first block at or past this offset: block 8
// for 64-byte blocks, block 1 for 512-byte blocks.
constexpr int kHeaderSize = 512;

// Big-endian 32-bit read, used for the header's next-free field and for each memo's type and
// length words.
std::uint32_t be32(const uchar* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}
void putBe32(uchar* p, std::uint32_t v) {
  p[0] = uchar(v >> 24);
  p[1] = uchar(v >> 16);
  p[2] = uchar(v >> 8);
  p[3] = uchar(v);
}

// Writes all `size` bytes at offset `at`, looping because pwrite may write fewer bytes than asked
// and retrying on EINTR. Any other error throws DbfError with the system message and leaves
// whatever was already written in place.
void dbfMemoWriteAllAt(int fd, const void* data, std::size_t size, off_t at, const QString& path) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, p, size, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw DbfError(path, QStringLiteral("cannot be written (%1)")
                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    p += n;
    size -= std::size_t(n);
    at += n;
  }
}

}  // namespace

FptFile::~FptFile() { close(); }

// Writes a fresh header with the block size in bytes 6 and 7 and, as next free block, the first
// block after the header (8 for a block size of 64). blockSize is a divisor here, so it must be
// nonzero.
void FptFile::create(const QString& path, int blockSize) {
  QByteArray header(kHeaderSize, '\0');
  auto* h = reinterpret_cast<uchar*>(header.data());
  putBe32(h, std::uint32_t((kHeaderSize + blockSize - 1) / blockSize));
  h[6] = uchar(blockSize >> 8);
  h[7] = uchar(blockSize);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(header) != header.size())
    throw DbfError(path, QStringLiteral("cannot be created"));
}

void FptFile::open(const QString& path, bool writable) {
  close();
  path_ = path;
  writable_ = writable;
  const QByteArray native = QFile::encodeName(path);
  // O_CLOEXEC keeps the descriptor out of child processes.
  fd_ = ::open(native.constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd_ < 0) throw DbfError(path, QStringLiteral("memo file cannot be opened"));
  struct stat st {};
  ::fstat(fd_, &st);
  fileSize_ = std::uint64_t(st.st_size);
  uchar h[8];
  // A file shorter than the full header is refused even when its first 8 bytes are present.
  if (fileSize_ < kHeaderSize || ::pread(fd_, h, 8, 0) != 8) {
    close();
    throw DbfError(path, QStringLiteral("memo file is truncated (no complete header)"));
  }
  blockSize_ = (h[6] << 8) | h[7];
  if (blockSize_ == 0) {
    close();
    throw DbfError(path, QStringLiteral("memo file has block size 0"));
  }
  // A header written by an interrupted run may lag behind the data: never hand out a block
  // that lies inside the file.
  const std::uint64_t blocksInFile = (fileSize_ + blockSize_ - 1) / std::uint64_t(blockSize_);
  // With 64-byte blocks, a header saying 10 and a 1000-byte file give blocksInFile = 16, so new
  // memos start at block 16 instead of overwriting blocks 10 to 15.
  nextFree_ = std::max<std::uint64_t>(be32(h), blocksInFile);
  const std::uint32_t firstBlock = std::uint32_t((kHeaderSize + blockSize_ - 1) / blockSize_);
  // A header whose next-free field is 0 still never hands out a block inside the header.
  if (nextFree_ < firstBlock) nextFree_ = firstBlock;
  dirty_ = false;
}

// Flush errors are swallowed because close also runs from the destructor. The window is unmapped
// before the descriptor is closed.
void FptFile::close() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (...) {
  }
  window_.reset();
  ::close(fd_);
  fd_ = -1;
}

// Reuses the current mapping when [at, at + length) lies wholly inside it. Otherwise it maps a new
// window that starts at the 2 MiB boundary at or below `at`, is at least 64 MiB long, and is
// rounded up to 2 MiB so the whole range fits.
const uchar* FileWindow::view(int fd, std::uint64_t at, std::uint64_t length, const QString& path) {
  if (map_ && at >= start_ && at + length <= start_ + length_) return map_ + (at - start_);
  // A pass that walks on from the old window gets the new one filled in one go.
  const bool onward = map_ && at >= start_ && at < start_ + 2 * length_;
  reset();
  constexpr std::uint64_t kAlign = 2u << 20;    // a multiple of every page size in use
  constexpr std::uint64_t kWindow = 64u << 20;  // bytes mapped at a time
  start_ = at & ~(kAlign - 1);
  // For at = 5 MiB + 100 and length 8: start_ is 4 MiB, the needed span rounds up to 2 MiB, so
  // length_ becomes 64 MiB and covers 4 MiB to 68 MiB.
  length_ = std::max<std::uint64_t>(kWindow, (at + length - start_ + kAlign - 1) & ~(kAlign - 1));
  // Pages past the end of the file are never touched: callers check the file size first.
  void* p = ::mmap(nullptr, length_, PROT_READ, MAP_SHARED | (onward ? MAP_POPULATE : 0), fd,
                   off_t(start_));
  // reset already dropped the old mapping, so on failure the window stays empty and the next call
  // maps from scratch.
  if (p == MAP_FAILED) {
    length_ = 0;
    throw DbfError(
        path,
        QStringLiteral("cannot be mapped (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
  }
  map_ = static_cast<const uchar*>(p);
  return map_ + (at - start_);
}

void FileWindow::reset() {
  if (map_) ::munmap(const_cast<uchar*>(map_), length_);
  map_ = nullptr;
  start_ = length_ = 0;
}

// Block 0 means no memo. The 8-byte header is viewed first to learn the length, and that length is
// checked against the file size before the full span is viewed, so the mapping never reaches past
// the end. The returned view points into the window and lapses at the next read or close.
QByteArrayView FptFile::read(std::uint32_t block) const {
  if (block == 0) return {};
  const std::uint64_t at = std::uint64_t(block) * std::uint64_t(blockSize_);
  if (at < kHeaderSize || at + 8 > fileSize_)
    throw DbfError(path_, QStringLiteral("memo block %1 lies outside the file").arg(block));
  const std::uint32_t length = be32(window_.view(fd_, at, 8, path_) + 4);
  if (at + 8 + length > fileSize_)
    throw DbfError(
        path_,
        QStringLiteral("memo at block %1 runs past the end of the file (truncated)").arg(block));
  const uchar* p = window_.view(fd_, at, 8 + std::uint64_t(length), path_);
  return QByteArrayView(reinterpret_cast<const char*>(p + 8), qsizetype(length));
}

std::uint32_t FptFile::write(std::uint32_t oldBlock, QByteArrayView bytes, std::uint32_t type) {
  if (!writable_) throw DbfError(path_, QStringLiteral("memo file is open read-only"));
  if (bytes.isEmpty()) return 0;
  const std::uint64_t need = 8 + std::uint64_t(bytes.size());
  const std::uint64_t blocksNeeded = (need + blockSize_ - 1) / std::uint64_t(blockSize_);
  std::uint32_t block = 0;
  if (oldBlock != 0) {
    const std::uint64_t at = std::uint64_t(oldBlock) * std::uint64_t(blockSize_);
    uchar h[8];
    if (at + 8 <= fileSize_ && ::pread(fd_, h, 8, off_t(at)) == 8) {
      const std::uint64_t oldBlocks =
          (8 + std::uint64_t(be32(h + 4)) + blockSize_ - 1) / blockSize_;
      // In-place reuse needs a readable old header, a new block count no larger than the old one,
      // and an old span that lies below nextFree_. With 64-byte blocks a 100-byte old memo takes 2
      // blocks, so a new memo of up to 120 bytes overwrites it and 121 bytes goes to nextFree_.
      if (blocksNeeded <= oldBlocks && oldBlock + oldBlocks <= nextFree_) block = oldBlock;
    }
  }
  if (block == 0) {
    // Block numbers are 32-bit, so an allocation that would pass 0xFFFFFFFF is refused. dirty_
    // marks the header's next-free field for flush.
    if (std::uint64_t(nextFree_) + blocksNeeded > 0xFFFFFFFFull)
      throw DbfError(path_, QStringLiteral("memo file is full"));
    block = nextFree_;
    nextFree_ += std::uint32_t(blocksNeeded);
    dirty_ = true;
  }
  const std::uint64_t at = std::uint64_t(block) * std::uint64_t(blockSize_);
  uchar h[8];
  putBe32(h, type);
  putBe32(h + 4, std::uint32_t(bytes.size()));
  // One write for header and data keeps a memo whole; the block's tail is padded so that
  // the file always ends on a block boundary.
  const std::uint64_t padded = blocksNeeded * std::uint64_t(blockSize_);
  // Memos of up to 64 KiB including the header go out in one pwrite from a stack buffer. Padding
  // is added only when the memo extends the file, since blocks inside the file already exist.
  if (need <= 65536) {
    uchar buf[65536];
    std::memcpy(buf, h, 8);
    std::memcpy(buf + 8, bytes.data(), std::size_t(bytes.size()));
    std::size_t total = std::size_t(need);
    if (at + padded > fileSize_) {
      std::memset(buf + need, 0, std::size_t(std::min<std::uint64_t>(padded, 65536) - need));
      total = std::size_t(std::min<std::uint64_t>(padded, 65536));
    }
    dbfMemoWriteAllAt(fd_, buf, total, off_t(at), path_);
  } else {
    // Larger memos are written as header, then data, then zero padding, in separate writes.
    dbfMemoWriteAllAt(fd_, h, 8, off_t(at), path_);
    dbfMemoWriteAllAt(fd_, bytes.data(), std::size_t(bytes.size()), off_t(at + 8), path_);
    if (at + padded > fileSize_ && padded > need) {
      const QByteArray zeros(qsizetype(padded - need), '\0');
      dbfMemoWriteAllAt(fd_, zeros.constData(), std::size_t(zeros.size()), off_t(at + need), path_);
    }
  }
  // fileSize_ follows the new end so later reads and reuse checks see the new blocks.
  fileSize_ = std::max<std::uint64_t>(fileSize_, at + padded);
  return block;
}

// Only the 4-byte next-free field is rewritten, and only when an allocation changed it.
void FptFile::flush() {
  if (fd_ < 0 || !writable_ || !dirty_) return;
  uchar h[4];
  putBe32(h, nextFree_);
  dbfMemoWriteAllAt(fd_, h, 4, 0, path_);
  dirty_ = false;
}

}  // namespace vx
