/*
 * Keeps an append-only scratch file: the first append creates it, in the given folder or else
 * $TMPDIR or /tmp, and unlinks it at once. Each append reserves its byte range by bumping the
 * atomic end counter and writes there with pwritev, so threads share no file position and lock
 * only to create the file. After the first creation or write error every append returns kFailed;
 * read() fetches ranges back with pread.
 */
#include "Spill.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Engine.h"

namespace vx::twc {

namespace {

constexpr uint64_t kLargeFile = uint64_t(64) << 20;
// IOV_MAX on Linux.
constexpr size_t kMaxBlocksPerWrite = 1024;

std::string reason(int err) {
  char buf[256];
  // The message is the returned pointer, which need not point into buf.
  return strerror_r(err, buf, sizeof buf);
}

// An empty folder means the current one; unlinking right away leaves the descriptor as the file's
// only reference; on failure returns -1 with errno in err.
int createIn(const std::string& folder, int& err) {
  std::string path = folder;
  if (path.empty()) path = ".";
  if (path.back() != '/') path += '/';
  path += "twcommon-work-XXXXXX";
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    err = errno;
    return -1;
  }
  unlink(name.data());
  return fd;
}

}  // namespace

SpillFile::SpillFile(std::string folder) : folder_(std::move(folder)) {}

SpillFile::~SpillFile() {
  const int fd = fd_.load();
  if (fd < 0) return;
  // Closing the last descriptor of a large unlinked file frees its blocks,
  // which takes a while; nobody waits for that.
  if (size() >= kLargeFile) {
    try {
      // If no thread can be started, the descriptor is closed here instead.
      std::thread([fd] { close(fd); }).detach();
      return;
    } catch (...) {
    }
  }
  close(fd);
}

bool SpillFile::open() {
  // The acquire load pairs with the release store below; the mutex keeps two threads from creating
  // two files.
  if (fd_.load(std::memory_order_acquire) >= 0) return true;
  std::lock_guard<std::mutex> lock(openMutex_);
  if (fd_.load(std::memory_order_relaxed) >= 0) return true;
  if (failed()) return false;
  int err = 0, fd = -1;
  if (!folder_.empty()) fd = createIn(folder_, err);
  if (fd < 0) {
    const char* tmp = std::getenv("TMPDIR");
    fd = createIn(tmp && *tmp ? tmp : "/tmp", err);
  }
  if (fd < 0) {
    fail(err);
    return false;
  }
  fd_.store(fd, std::memory_order_release);
  return true;
}

void SpillFile::fail(int err) {
  if (!failed_.exchange(true))
    setLastError(fromUtf8("Cannot write the engine's work file: " + reason(err)));
}

uint64_t SpillFile::append(const uint8_t* data, size_t size) {
  const iovec block{const_cast<uint8_t*>(data), size};
  return append(&block, 1);
}

uint64_t SpillFile::append(const iovec* blocks, size_t count) {
  if (failed() || !open()) return kFailed;
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) total += blocks[i].iov_len;
  // Reserving first gives concurrent appends disjoint ranges: at end 100, appends of 10 and 20
  // bytes get 100 and 110, or 120 and 100.
  const uint64_t offset = end_.fetch_add(total);
  const int fd = fd_.load(std::memory_order_acquire);
  // A short write leaves the rest of a block: that block goes on from a copy
  // of its entry, the caller's array stays as it is.
  iovec rest[kMaxBlocksPerWrite];
  uint64_t at = offset;
  size_t next = 0, skip = 0;  // first block not fully written, bytes of it written
  while (next < count) {
    const size_t n = std::min(count - next, kMaxBlocksPerWrite);
    std::copy(blocks + next, blocks + next + n, rest);
    rest[0].iov_base = static_cast<uint8_t*>(rest[0].iov_base) + skip;
    rest[0].iov_len -= skip;
    const ssize_t w = pwritev(fd, rest, int(n), off_t(at));
    if (w < 0 && errno == EINTR) continue;
    size_t left = size_t(w);
    if (w <= 0) {
      // Nothing written while something was asked for is a full disk.
      size_t asked = 0;
      for (size_t i = 0; i < n; ++i) asked += rest[i].iov_len;
      // A batch of empty blocks writes nothing, which is not a full disk, and is passed over.
      if (asked == 0) {
        next += n;
        skip = 0;
        continue;
      }
      fail(w < 0 ? errno : ENOSPC);
      return kFailed;
    }
    at += left;
    // With blocks of 5 and 7 bytes and 8 bytes written, next moves to the second block and skip
    // becomes 3.
    while (next < count && left >= blocks[next].iov_len - skip) {
      left -= blocks[next].iov_len - skip;
      ++next;
      skip = 0;
    }
    skip += left;
  }
  return offset;
}

void SpillFile::read(uint64_t offset, size_t size, uint8_t* dst) const {
  const int fd = fd_.load(std::memory_order_acquire);
  size_t done = 0;
  while (done < size) {
    // A zero return, reading past the end of the file, is reported as EIO.
    const ssize_t n = pread(fd, dst + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw std::runtime_error("Cannot read the engine's work file: " +
                               reason(n < 0 ? errno : EIO));
    done += size_t(n);
  }
}

uint8_t* threadScratch(size_t size) {
  thread_local std::unique_ptr<uint8_t[]> buffer;
  thread_local size_t capacity = 0;
  if (size > capacity) {
    // Grows at least twofold and drops the old contents: a capacity of 100 asked for 150 becomes
    // 200.
    capacity = std::max(size, capacity * 2);
    buffer.reset(new uint8_t[capacity]);
  }
  return buffer.get();
}

}  // namespace vx::twc
