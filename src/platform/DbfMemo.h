#pragma once
// The ".FPT" memo file of a Visual FoxPro table (format in Dbf.h).
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace vx {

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
  void mapTo(std::uint64_t needed) const;

  QString path_;
  int fd_ = -1;
  bool writable_ = false;
  int blockSize_ = 64;
  std::uint64_t fileSize_ = 0;
  std::uint32_t nextFree_ = 0;
  bool dirty_ = false;
  mutable const uchar* map_ = nullptr;
  mutable std::uint64_t mapLength_ = 0;
};

}  // namespace vx
