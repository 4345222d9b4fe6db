// Hit lists of one item (category or leftover word), delta-coded with
// variable-length integers behind a byte of flags: a hit usually takes 4 to
// 10 bytes. Sealed segments of a list may live in the work file.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "Memory.h"
#include "Spill.h"

namespace vx::twc {

// Growing byte buffer written through a raw pointer: appending a few bytes
// costs no call and no bounds bookkeeping per byte. Large buffers are blocks
// of their own (Memory.h), so the memory of a buffer moved to the work file
// goes back to the system at once.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(ByteBuffer&& o) noexcept : data_(o.data_), size_(o.size_), capacity_(o.capacity_) {
    o.data_ = nullptr;
    o.size_ = o.capacity_ = 0;
  }
  ByteBuffer& operator=(ByteBuffer&& o) noexcept {
    if (this != &o) {
      clear();
      std::swap(data_, o.data_);
      std::swap(size_, o.size_);
      std::swap(capacity_, o.capacity_);
    }
    return *this;
  }
  ~ByteBuffer() { clear(); }

  // Room for `n` more bytes; write them, then commit how many were written.
  uint8_t* reserve(size_t n) {
    if (size_ + n > capacity_) grow(n);
    return data_ + size_;
  }
  void commit(size_t n) { size_ += n; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  void clear() {
    freeBlock(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

 private:
  void grow(size_t n) {
    // A mapped buffer grows in place or by moving its pages, never by
    // copying: it grows by a quarter, so that it holds few bytes it does not
    // use (they count against the memory budget).
    const size_t step = capacity_ >= kMappedBufferBytes ? capacity_ / 4 : capacity_;
    const size_t c = blockSize(std::max<size_t>({capacity_ + step, size_ + n, 16}));
    data_ = static_cast<uint8_t*>(growBlock(data_, capacity_, size_, c));
    capacity_ = c;
  }
  uint8_t* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

// Writes `v` as a variable-length integer; the byte after it may be
// overwritten. Numbers of one or two bytes (nearly all) take no branch on
// their length, which is hard to predict.
inline uint8_t* putVar(uint8_t* p, uint64_t v) {
  if (v < (1u << 14)) [[likely]] {
    const bool two = v >= 0x80;
    p[0] = uint8_t(v | (two ? 0x80u : 0u));
    p[1] = uint8_t(v >> 7);
    return p + 1 + two;
  }
  while (v >= 0x80) {
    *p++ = uint8_t(v | 0x80);
    v >>= 7;
  }
  *p++ = uint8_t(v);
  return p;
}

struct RecordFreq {
  uint32_t rec;
  uint8_t doc;
  double freq;
};

struct HitRecord {
  uint32_t rec = 0;
  uint8_t doc = 0;
  uint32_t para = 0, sent = 0;
  uint32_t tok = 0;     // first token of the hit, from 1 within the document
  uint32_t start = 0;   // 1-based code unit
  uint32_t end = 0;     // inclusive
  uint32_t weight = 0;  // index into the instance's weight table
};

class PostingList {
 public:
  PostingList() = default;
  PostingList(PostingList&& o) noexcept { *this = std::move(o); }
  PostingList& operator=(PostingList&& o) noexcept {
    if (this != &o) {
      at_ = std::exchange(o.at_, nullptr);
      limit_ = std::exchange(o.limit_, nullptr);
      count_ = std::exchange(o.count_, 0);
      blocks_ = std::exchange(o.blocks_, 0);
      prev_ = std::exchange(o.prev_, Prev());
      head_ = std::exchange(o.head_, nullptr);
      older_ = std::move(o.older_);
      o.older_.clear();
      byRecord = std::move(o.byRecord);
      byRecordGeneration = o.byRecordGeneration;
    }
    return *this;
  }

  // Returns the bytes the list had to take for the hit (mostly none).
  size_t add(const HitRecord& h, BlockCache& blocks) {
    if (size_t(limit_ - at_) >= kMaxHitBytes) [[likely]] {
      at_ = encode(at_, h);
      return 0;
    }
    return addAcross(h, blocks);
  }

  // Fetches the place the next hit goes to, ahead of add().
  void prefetchEnd() const { __builtin_prefetch(at_); }

  // Takes over the hits of `other` after this list's own, without decoding
  // them: merged worker results cost nothing per hit.
  void appendSegments(PostingList&& other) {
    seal();
    other.seal();
    for (Segment& p : other.older_) older_.push_back(p);
    other.older_.clear();
  }

  // Writes every segment held in memory to the file and frees its blocks; a
  // segment the file refuses stays in memory. Returns the bytes freed.
  size_t spill(SpillFile& file, BlockCache& blocks) {
    std::vector<iovec> out;
    blocksToSpill(out);
    uint64_t at = file.append(out.data(), out.size());
    if (at == SpillFile::kFailed) return 0;
    return spilledAt(file, at, blocks);
  }

  // spill() in two halves, so that many lists go to the file in one write:
  // the blocks to write, then, once they are written from `offset` on, the
  // memory freed. Returns the bytes freed and moves `offset` past them.
  void blocksToSpill(std::vector<iovec>& out) {
    seal();
    for (const Segment& p : older_) {
      if (p.onDisk()) continue;
      uint8_t* b = p.first;
      uint64_t left = p.bytes;
      for (unsigned j = 0; left; ++j, b = nextBlock(b)) {
        const size_t n = size_t(std::min<uint64_t>(left, dataBytes(j)));
        out.push_back(iovec{b + kBlockHeader, n});
        left -= n;
      }
    }
  }
  size_t spilledAt(SpillFile& file, uint64_t& offset, BlockCache& blocks) {
    size_t freed = 0;
    for (Segment& p : older_) {
      if (p.onDisk()) continue;
      uint8_t* b = p.first;
      for (unsigned j = 0; b; ++j) {
        uint8_t* const next = nextBlock(b);
        blocks.put(b, blockClass(j));
        freed += blockBytes(blockClass(j));
        b = next;
      }
      p.first = nullptr;
      p.file = &file;
      p.offset = offset;
      offset += p.bytes;
    }
    return freed;
  }

  uint32_t count() const {
    uint32_t n = count_;
    for (const Segment& p : older_) n += p.count;
    return n;
  }

  // Frequencies by record and document, built on demand for one generation of
  // the collection.
  mutable std::unique_ptr<std::vector<RecordFreq>> byRecord;
  mutable uint64_t byRecordGeneration = 0;
  // Bytes held in memory, and bytes in the work file.
  size_t bytes() const {
    size_t n = chainBytes(blocks_);
    for (const Segment& p : older_)
      if (!p.onDisk()) n += chainBytes(p.blocks);
    return n;
  }
  uint64_t diskBytes() const {
    uint64_t n = 0;
    for (const Segment& p : older_)
      if (p.onDisk()) n += p.bytes;
    return n;
  }

  // Segments in the work file are read back in blocks of at most 1 MiB into a
  // buffer of this call, so that queries and jobs may decode at once.
  template <class F>
  void forEach(F f) const {
    std::unique_ptr<uint8_t[]> block;
    for (const Segment& p : older_) {
      if (p.onDisk())
        decodeFromFile(p, block, f);
      else
        decodeChain(p.first, p.count, f);
    }
    decodeChain(head_, count_, f);
  }

 private:
  // The longest hit takes 37 bytes, and putVar may write one more.
  static constexpr size_t kMaxHitBytes = 40;
  static constexpr size_t kReadBytes = size_t(1) << 20;

  // The hits of a list are in segments: each decodes on its own (its first
  // hit is written in full), either a chain of blocks in memory or a run of
  // bytes in the work file. A hit may run on from one block into the next.
  struct Segment {
    uint8_t* first = nullptr;  // null when the segment is in the file
    const SpillFile* file = nullptr;
    uint64_t offset = 0, bytes = 0;
    uint32_t count = 0, blocks = 0;
    bool onDisk() const { return first == nullptr; }
  };
  struct Prev {
    uint32_t rec = 0, para = 0, sent = 0, tok = 0, end = 0;
    uint8_t doc = 0;
  };

  // The j-th block of a chain doubles up to the largest class.
  static unsigned blockClass(unsigned j) { return j < kBlockClasses ? j : kBlockClasses - 1; }
  static size_t dataBytes(unsigned j) { return blockBytes(blockClass(j)) - kBlockHeader; }
  // Bytes of a chain of `blocks` blocks.
  static size_t chainBytes(uint32_t blocks) {
    static constexpr auto kFirst = [] {
      std::array<size_t, kBlockClasses + 1> sum{};
      for (unsigned c = 0; c < kBlockClasses; ++c) sum[c + 1] = sum[c] + blockBytes(c);
      return sum;
    }();
    if (blocks <= kBlockClasses) return kFirst[blocks];
    return kFirst[kBlockClasses] + (blocks - kBlockClasses) * blockBytes(kBlockClasses - 1);
  }
  // Data bytes written to the chain being filled.
  uint64_t usedBytes() const {
    if (!blocks_) return 0;
    const uint8_t* last = limit_ - blockBytes(blockClass(blocks_ - 1));
    return chainBytes(blocks_ - 1) - uint64_t(blocks_ - 1) * kBlockHeader +
           uint64_t(at_ - (last + kBlockHeader));
  }

  // Writes the hit at `to` and returns its end. A flags byte first: bit 0 a
  // new document; in the same document, bits 1 and 2 the same paragraph and
  // sentence, in a new one bits 1 and 2 the same record and document number
  // as the hit before (record 0 and document 1 before the first); bit 3 no
  // weight; bits 4-7 the length, 15 when it follows.
  uint8_t* encode(uint8_t* to, const HitRecord& h) {
    uint8_t* w = to + 1;
    unsigned flags;
    if (count_ && h.rec == prev_.rec && h.doc == prev_.doc) {
      flags = 0;
      if (h.para == prev_.para)
        flags |= 2;
      else
        w = putVar(w, zigzag(int64_t(h.para) - prev_.para));
      if (h.sent == prev_.sent)
        flags |= 4;
      else
        w = putVar(w, zigzag(int64_t(h.sent) - prev_.sent));
      w = putVar(w, zigzag(int64_t(h.tok) - prev_.tok));
      w = putVar(w, zigzag(int64_t(h.start) - prev_.end));
    } else {
      flags = 1;
      const uint32_t base = count_ ? prev_.rec : 0;
      if (h.rec == base)
        flags |= 2;
      else
        w = putVar(w, zigzag(int64_t(h.rec) - int64_t(base)));
      if (h.doc == (count_ ? prev_.doc : 1))
        flags |= 4;
      else
        *w++ = h.doc;
      w = putVar(w, h.para);
      w = putVar(w, h.sent);
      w = putVar(w, h.tok);
      w = putVar(w, h.start);
    }
    const uint32_t length = h.end - h.start;
    if (length < 15) {
      flags |= length << 4;
    } else {
      flags |= 15u << 4;
      w = putVar(w, length);
    }
    if (h.weight == 0)
      flags |= 8;
    else
      w = putVar(w, h.weight);
    *to = uint8_t(flags);
    prev_ = Prev{h.rec, h.para, h.sent, h.tok, h.end, h.doc};
    ++count_;
    return w;
  }

  // A hit near the end of the block: written aside, then into this block
  // and the next ones taken for it.
  size_t addAcross(const HitRecord& h, BlockCache& blocks) {
    uint8_t aside[kMaxHitBytes];
    size_t n = size_t(encode(aside, h) - aside);
    const uint8_t* from = aside;
    size_t taken = 0;
    while (n) {
      if (at_ == limit_) taken += newBlock(blocks);
      const size_t k = std::min(n, size_t(limit_ - at_));
      std::memcpy(at_, from, k);
      at_ += k;
      from += k;
      n -= k;
    }
    return taken;
  }
  size_t newBlock(BlockCache& blocks) {
    const unsigned c = blockClass(blocks_);
    uint8_t* const b = blocks.take(c);
    nextBlock(b) = nullptr;
    if (blocks_)
      nextBlock(limit_ - blockBytes(blockClass(blocks_ - 1))) = b;
    else
      head_ = b;
    ++blocks_;
    at_ = b + kBlockHeader;
    limit_ = b + blockBytes(c);
    return blockBytes(c);
  }

  void seal() {
    if (!count_) return;
    Segment p;
    p.first = head_;
    p.bytes = usedBytes();
    p.count = count_;
    p.blocks = blocks_;
    older_.push_back(p);
    at_ = limit_ = head_ = nullptr;
    blocks_ = count_ = 0;
    prev_ = Prev();
  }

  template <class F>
  static void decodeChain(const uint8_t* b, uint32_t count, F& f) {
    if (!count) return;
    HitRecord h;
    unsigned j = 0;
    const uint8_t* p = b + kBlockHeader;
    const uint8_t* end = b + blockBytes(0);
    for (uint32_t i = 0; i < count;) {
      if (size_t(end - p) >= kMaxHitBytes) {
        const uint8_t* const safe = end - kMaxHitBytes;
        for (; i < count && p <= safe; ++i) {
          p = decodeOne(p, h, i == 0);
          f(h);
        }
        continue;
      }
      // A hit that may run on into the next blocks is decoded from a copy.
      uint8_t window[kMaxHitBytes];
      size_t have = size_t(end - p);
      std::memcpy(window, p, have);
      const uint8_t* nb = nextBlock(b);
      for (unsigned nj = j + 1; have < kMaxHitBytes && nb; ++nj, nb = nextBlock(nb)) {
        const size_t k = std::min(kMaxHitBytes - have, dataBytes(nj));
        std::memcpy(window + have, nb + kBlockHeader, k);
        have += k;
      }
      size_t used = size_t(decodeOne(window, h, i == 0) - window);
      f(h);
      ++i;
      while (used >= size_t(end - p)) {
        used -= size_t(end - p);
        b = nextBlock(b);
        if (!b) return;
        ++j;
        p = b + kBlockHeader;
        end = b + blockBytes(blockClass(j));
      }
      p += used;
    }
  }

  template <class F>
  static void decodeFromFile(const Segment& s, std::unique_ptr<uint8_t[]>& block, F& f) {
    // A hit never straddles the end of what was read, except at the end of
    // the segment: decoding stops kMaxHitBytes short of it until then.
    const size_t capacity = s.bytes > kReadBytes ? kReadBytes + kMaxHitBytes : size_t(s.bytes);
    if (!block) block.reset(new uint8_t[kReadBytes + kMaxHitBytes]);
    uint8_t* d = block.get();
    uint64_t next = s.offset, left = s.bytes;
    size_t have = 0, p = 0;
    HitRecord h;
    for (uint32_t i = 0; i < s.count;) {
      std::memmove(d, d + p, have - p);
      have -= p;
      p = 0;
      const size_t want = size_t(std::min<uint64_t>(capacity - have, left));
      s.file->read(next, want, d + have);
      next += want;
      left -= want;
      have += want;
      const size_t limit = left ? have - kMaxHitBytes : have;
      for (; i < s.count && p < limit; ++i) {
        p = size_t(decodeOne(d + p, h, i == 0) - d);
        f(h);
      }
      if (!left) break;
    }
  }

  static const uint8_t* decodeOne(const uint8_t* d, HitRecord& h, bool first) {
    const unsigned flags = *d++;
    if (!(flags & 1)) {
      if (!(flags & 2)) h.para = uint32_t(int64_t(h.para) + unzigzag(getVar(d)));
      if (!(flags & 4)) h.sent = uint32_t(int64_t(h.sent) + unzigzag(getVar(d)));
      h.tok = uint32_t(int64_t(h.tok) + unzigzag(getVar(d)));
      h.start = uint32_t(int64_t(h.end) + unzigzag(getVar(d)));
    } else {
      const uint32_t rec = first ? 0 : h.rec;
      h.rec = (flags & 2) ? rec : uint32_t(int64_t(rec) + unzigzag(getVar(d)));
      if (!(flags & 4))
        h.doc = *d++;
      else if (first)
        h.doc = 1;
      h.para = uint32_t(getVar(d));
      h.sent = uint32_t(getVar(d));
      h.tok = uint32_t(getVar(d));
      h.start = uint32_t(getVar(d));
    }
    const uint32_t length = (flags >> 4) == 15 ? uint32_t(getVar(d)) : flags >> 4;
    h.end = h.start + length;
    h.weight = (flags & 8) ? 0 : uint32_t(getVar(d));
    return d;
  }

  static uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
  static int64_t unzigzag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }
  static uint64_t getVar(const uint8_t*& d) {
    uint64_t v = 0;
    int shift = 0;
    while (true) {
      uint8_t b = *d++;
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
      shift += 7;
    }
  }

  // The chain being filled: the place of the next hit and the end of its
  // block, read by every add() (first, so that they share a cache line).
  uint8_t* at_ = nullptr;
  uint8_t* limit_ = nullptr;
  uint32_t count_ = 0;
  uint32_t blocks_ = 0;
  Prev prev_;
  uint8_t* head_ = nullptr;
  std::vector<Segment> older_;  // sealed: taken over from merges, or spilled
};

// Writes the lists' segments to the file with as few writes as it takes;
// returns the bytes freed (none when the file refuses them: they stay).
inline size_t spillAll(SpillFile& file, PostingList* const* lists, size_t count,
                       BlockCache& blocks) {
  thread_local std::vector<iovec> out;
  out.clear();
  for (size_t i = 0; i < count; ++i) lists[i]->blocksToSpill(out);
  uint64_t at = file.append(out.data(), out.size());
  if (at == SpillFile::kFailed) return 0;
  size_t freed = 0;
  for (size_t i = 0; i < count; ++i) freed += lists[i]->spilledAt(file, at, blocks);
  return freed;
}

}  // namespace vx::twc
