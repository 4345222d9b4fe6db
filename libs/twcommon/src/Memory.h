// Large growing buffers straight from the kernel: they grow with mremap, so
// their bytes are never copied, and ask for huge pages, so that filling them
// takes a fault per 2 MiB rather than per 4 KiB. Small ones use the heap.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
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

}  // namespace vx::twc
