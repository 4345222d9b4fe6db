// The engine's work file: hit lists and the forward log move there when they
// outgrow the memory budget, so that resident memory follows the vocabulary
// rather than the corpus.
#pragma once

#include <sys/uio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vx::twc {

// An append-only file of byte blocks, opened on the first append and
// unlinked at once, so that nothing stays behind, not even after a crash.
// Appends may come from several threads at once. A block that cannot be
// written is refused (kFailed): the caller keeps it in memory.
class SpillFile {
 public:
  static constexpr uint64_t kFailed = ~uint64_t(0);

  // The file goes to `folder` when it is given and writable, else to $TMPDIR
  // (or /tmp when TMPDIR is not set).
  explicit SpillFile(std::string folder = {});
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Offset of the block in the file, or kFailed. The first failure leaves the
  // engine's error "Cannot write the engine's work file: <reason>"; later
  // blocks are refused without trying.
  uint64_t append(const uint8_t* data, size_t size);
  // The blocks one after another, with as few writes as the system takes: a
  // write per small block had every thread queue on the file's lock. Offset
  // of the first, or kFailed: then none of them counts as written.
  uint64_t append(const iovec* blocks, size_t count);
  // Throws std::runtime_error when the file cannot be read.
  void read(uint64_t offset, size_t size, uint8_t* dst) const;

  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  uint64_t size() const { return end_.load(std::memory_order_relaxed); }

 private:
  bool open();
  void fail(int err);

  std::string folder_;
  std::mutex openMutex_;
  std::atomic<int> fd_{-1};
  std::atomic<uint64_t> end_{0};
  std::atomic<bool> failed_{false};
};

// A reusable buffer of the calling thread for blocks read back from the
// work file; valid until the next call on the same thread.
uint8_t* threadScratch(size_t size);

}  // namespace vx::twc
