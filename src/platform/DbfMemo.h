#pragma once
// The ".FPT" memo file of a Visual FoxPro table (format in Dbf.h).
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace vx {

// A read-only window of a file mapped into memory. Memory stays bounded whatever the size of
// the file: a read outside the window moves it (and drops the old pages from the process).
class FileWindow {
 public:
  FileWindow() = default;
  ~FileWindow() { reset(); }
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  // Bytes [at, at + length) of the file; valid until the next call.
  const uchar* view(int fd, std::uint64_t at, std::uint64_t length, const QString& path);
  void reset();

 private:
  const uchar* map_ = nullptr;
  std::uint64_t start_ = 0;
  std::uint64_t length_ = 0;
};

class FptFile {
 public:
  // Memo block types.
  enum : std::uint32_t { kPicture = 0, kText = 1, kObject = 2 };

  FptFile() = default;
  ~FptFile();
  FptFile(const FptFile&) = delete;
  FptFile& operator=(const FptFile&) = delete;

  static void create(const QString& path, int blockSize);
  void open(const QString& path, bool writable);
  void close();
  const QString& path() const { return path_; }
  int blockSize() const { return blockSize_; }

  // The bytes of the memo at `block` (0 = none: empty view). Throws DbfError when the block
  // lies outside the file or its length runs past the end.
  QByteArrayView read(std::uint32_t block) const;
  // Writes a memo and returns its block (0 for an empty memo). The old memo's blocks are
  // reused when the new bytes fit in them.
  std::uint32_t write(std::uint32_t oldBlock, QByteArrayView bytes, std::uint32_t type);
  void flush();

 private:
  QString path_;
  int fd_ = -1;
  bool writable_ = false;
  int blockSize_ = 64;
  std::uint64_t fileSize_ = 0;
  std::uint32_t nextFree_ = 0;
  bool dirty_ = false;
  mutable FileWindow window_;
};

}  // namespace vx
