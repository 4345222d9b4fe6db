// Large growing buffers straight from the kernel: they grow with mremap, so
// their bytes are never copied, and ask for huge pages, so that filling them
// takes a fault per 2 MiB rather than per 4 KiB. Small ones use the heap.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace vx::twc {

// Only large blocks: mapping and unmapping take the whole process's memory
// map, and every fresh page costs a fault, which stalls worker threads; the
// heap reuses what it has.
constexpr size_t kMappedBufferBytes = size_t(8) << 20;

inline void adviseHuge(void* p, size_t n) {
#ifdef MADV_HUGEPAGE
  madvise(p, n, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

// Grows a block from `oldSize` to `newSize` bytes (the first `used` bytes are
// kept). A null block of size 0 is the empty state.
inline void* growBlock(void* p, size_t oldSize, size_t used, size_t newSize) {
  if (newSize < kMappedBufferBytes) {
    void* q = std::realloc(p, newSize);
    if (!q) throw std::bad_alloc();
    return q;
  }
  newSize = (newSize + 4095) & ~size_t(4095);
  void* q;
  if (oldSize >= kMappedBufferBytes) {
    q = mremap(p, oldSize, newSize, MREMAP_MAYMOVE);
    if (q == MAP_FAILED) throw std::bad_alloc();
  } else {
    q = mmap(nullptr, newSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (q == MAP_FAILED) throw std::bad_alloc();
    if (used) std::memcpy(q, p, used);
    std::free(p);
  }
  adviseHuge(q, newSize);
  return q;
}

inline void freeBlock(void* p, size_t size) {
  if (!p) return;
  if (size >= kMappedBufferBytes)
    munmap(p, size);
  else
    std::free(p);
}

// Rounds a requested capacity the way growBlock stores it.
inline size_t blockSize(size_t n) {
  return n < kMappedBufferBytes ? n : (n + 4095) & ~size_t(4095);
}

// For the engine's large tables (types, items, pools): the same blocks behind
// std::vector.
template <class T>
struct MappedAllocator {
  using value_type = T;
  MappedAllocator() = default;
  template <class U>
  MappedAllocator(const MappedAllocator<U>&) {}
  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kMappedBufferBytes) {
      void* p = std::malloc(bytes ? bytes : 1);
      if (!p) throw std::bad_alloc();
      return static_cast<T*>(p);
    }
    return static_cast<T*>(growBlock(nullptr, 0, 0, bytes));
  }
  void deallocate(T* p, size_t n) { freeBlock(p, blockSize(n * sizeof(T))); }
  template <class U>
  bool operator==(const MappedAllocator<U>&) const {
    return true;
  }
};

template <class T>
using BigVector = std::vector<T, MappedAllocator<T>>;

// Blocks of the hit lists, of a few sizes (classes), carved from chunks of
// the kernel. A list grows by chaining another block, so its bytes are never
// copied and no heap call is made; the blocks of a list moved to the work
// file go to free lists and are taken again by the lists that grow next.
// The first 8 bytes of a block hold the next block of its chain (or of its
// free list).
// Sizes grow by half: a list wastes a sixth of its blocks on average where
// doubling wasted a fourth. Long lists go on in blocks of 4 KiB: a spill
// hands the kernel a block at a time, and every block costs its copy a
// step, under the file's lock.
constexpr unsigned kBlockClasses = 15;
constexpr uint16_t kBlockSizes[kBlockClasses] = {32,  48,  64,   96,   128,  192,  256, 384,
                                                 512, 768, 1024, 1536, 2048, 3072, 4096};
constexpr size_t kBlockHeader = sizeof(void*);
constexpr size_t blockBytes(unsigned c) { return kBlockSizes[c]; }
inline uint8_t*& nextBlock(uint8_t* b) { return *reinterpret_cast<uint8_t**>(b); }
inline uint8_t* nextBlock(const uint8_t* b) { return *reinterpret_cast<uint8_t* const*>(b); }

// The memory of an instance's lists, shared with its batch workers and its
// indexing threads, which hand their lists over to it. Each thread takes
// blocks through a BlockCache of its own; the arena is only locked for a
// chunk or a run of free blocks.
class BlockArena {
 public:
  static constexpr size_t kChunkBytes = size_t(2) << 20;
  BlockArena() = default;
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;
  ~BlockArena() {
    for (void* c : chunks_) munmap(c, kChunkBytes);
  }

  void takeChunk(uint8_t*& from, uint8_t*& to) {
    std::lock_guard<std::mutex> lock(mutex_);
    void* p =
        mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    adviseHuge(p, kChunkBytes);
    chunks_.push_back(p);
    from = static_cast<uint8_t*>(p);
    to = from + kChunkBytes;
  }
  // Up to `most` free blocks of class c, chained; null when there are none.
  uint8_t* takeFree(unsigned c, size_t most, uint8_t*& tail) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint8_t* head = free_[c];
    if (!head) return nullptr;
    tail = head;
    for (size_t n = 1; n < most && nextBlock(tail); ++n) tail = nextBlock(tail);
    free_[c] = nextBlock(tail);
    nextBlock(tail) = nullptr;
    return head;
  }
  void giveFree(unsigned c, uint8_t* head, uint8_t* tail) {
    std::lock_guard<std::mutex> lock(mutex_);
    nextBlock(tail) = free_[c];
    free_[c] = head;
  }

 private:
  std::mutex mutex_;
  std::vector<void*> chunks_;
  uint8_t* free_[kBlockClasses] = {};
};

// One thread's blocks: its free lists and the rest of its chunk.
class BlockCache {
 public:
  BlockCache() = default;
  explicit BlockCache(std::shared_ptr<BlockArena> arena) : arena_(std::move(arena)) {}
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;
  ~BlockCache() { release(); }

  // The arena, made on first use.
  const std::shared_ptr<BlockArena>& arena() {
    if (!arena_) arena_ = std::make_shared<BlockArena>();
    return arena_;
  }
  // Gives the free blocks back and takes blocks from `arena` from now on.
  void attach(std::shared_ptr<BlockArena> arena) {
    release();
    arena_ = std::move(arena);
  }

  uint8_t* take(unsigned c) {
    if (uint8_t* b = free_[c]) {
      // The block after it is taken soon: its link is fetched now.
      free_[c] = nextBlock(b);
      __builtin_prefetch(free_[c]);
      return b;
    }
    return takeSlow(c);
  }
  void put(uint8_t* b, unsigned c) {
    if (!free_[c]) tail_[c] = b;
    nextBlock(b) = free_[c];
    free_[c] = b;
  }
  // The rest of the chunk, cut into blocks, and the free blocks go to the
  // arena: the caches of a batch's threads come and go, their memory stays.
  void release() {
    while (size_t(end_ - bump_) >= blockBytes(0)) {
      unsigned c = kBlockClasses - 1;
      while (blockBytes(c) > size_t(end_ - bump_)) --c;
      put(bump_, c);
      bump_ += blockBytes(c);
    }
    bump_ = end_ = nullptr;
    giveBack();
  }
  // The free blocks go to the arena, where the other threads find them.
  void giveBack() {
    if (!arena_) return;
    for (unsigned c = 0; c < kBlockClasses; ++c)
      if (free_[c]) {
        arena_->giveFree(c, free_[c], tail_[c]);
        free_[c] = nullptr;
      }
  }

 private:
  uint8_t* takeSlow(unsigned c) {
    arena();
    if (uint8_t* b = arena_->takeFree(c, 64, tail_[c])) {
      free_[c] = nextBlock(b);
      return b;
    }
    const size_t n = blockBytes(c);
    // A spill frees mostly large blocks while the lists that start again
    // want small ones: a free large block is cut up before a chunk is taken,
    // or memory would grow by what the free lists hold.
    for (unsigned d = kBlockClasses - 1; d > c; --d) {
      uint8_t* big = free_[d];
      if (!big) {
        uint8_t* tail = nullptr;
        big = arena_->takeFree(d, 1, tail);
        if (!big) continue;
      } else {
        free_[d] = nextBlock(big);
      }
      for (size_t at = n; at + n <= blockBytes(d); at += n) put(big + at, c);
      return big;
    }
    if (size_t(end_ - bump_) < n) arena_->takeChunk(bump_, end_);
    uint8_t* b = bump_;
    bump_ += n;
    return b;
  }

  std::shared_ptr<BlockArena> arena_;
  uint8_t* free_[kBlockClasses] = {};
  uint8_t* tail_[kBlockClasses] = {};
  uint8_t *bump_ = nullptr, *end_ = nullptr;
};

}  // namespace vx::twc
