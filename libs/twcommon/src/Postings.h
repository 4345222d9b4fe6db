// Hit lists of one item (category or leftover word), delta-coded with
// variable-length integers behind a byte of flags: a hit usually takes 4 to
// 6 bytes. Sealed segments of a list may live in the work file.
#pragma once

#include <algorithm>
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
    const size_t c = blockSize(std::max<size_t>({capacity_ * 2, size_ + n, 16}));
    data_ = static_cast<uint8_t*>(growBlock(data_, capacity_, size_, c));
    capacity_ = c;
  }
  uint8_t* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

inline uint8_t* putVar(uint8_t* p, uint64_t v) {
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
  // Returns the bytes the list had to allocate for the hit (mostly none).
  size_t add(const HitRecord& h) {
    size_t capacity = data_.capacity();
    // A long list goes on in a new segment rather than copying its hits to a
    // larger block.
    if (capacity >= kSegmentBytes && data_.size() + kMaxHitBytes > capacity) {
      seal();
      data_.reserve(kSegmentBytes);
      capacity = 0;
    }
    // Encoded aside first, so that a list of a few hits (most words) takes a
    // few bytes, not the room of the largest hit.
    uint8_t aside[kMaxHitBytes];
    uint8_t* w = aside + 1;
    auto put = [&](uint64_t v) { w = putVar(w, v); };
    // A flags byte first: bit 0 a new document; in the same document, bits 1
    // and 2 the same paragraph and sentence, in a new one bit 1 the same
    // record; bit 3 no weight; bits 4-7 the length, 15 when it follows.
    unsigned flags;
    if (count_ && h.rec == prev_.rec && h.doc == prev_.doc) {
      flags = 0;
      const int64_t dPara = int64_t(h.para) - prev_.para, dSent = int64_t(h.sent) - prev_.sent;
      if (dPara == 0)
        flags |= 2;
      else
        put(zigzag(dPara));
      if (dSent == 0)
        flags |= 4;
      else
        put(zigzag(dSent));
      put(zigzag(int64_t(h.tok) - prev_.tok));
      put(zigzag(int64_t(h.start) - prev_.end));
    } else {
      flags = 1;
      const int64_t dRec = int64_t(h.rec) - int64_t(count_ ? prev_.rec : 0);
      if (dRec == 0)
        flags |= 2;
      else
        put(zigzag(dRec));
      *w++ = h.doc;
      put(h.para);
      put(h.sent);
      put(h.tok);
      put(h.start);
    }
    const uint32_t length = h.end - h.start;
    if (length < 15) {
      flags |= length << 4;
    } else {
      flags |= 15u << 4;
      put(length);
    }
    if (h.weight == 0)
      flags |= 8;
    else
      put(h.weight);
    aside[0] = uint8_t(flags);
    const size_t n = size_t(w - aside);
    uint8_t* const to = data_.reserve(n);
    // A hit takes 3 bytes at least; two overlapping fixed-size copies cost
    // less than a call.
    if (n >= 16) {
      std::memcpy(to, aside, n);
    } else if (n >= 8) {
      std::memcpy(to, aside, 8);
      std::memcpy(to + n - 8, aside + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, aside, 4);
      std::memcpy(to + n - 4, aside + n - 4, 4);
    } else {
      std::memcpy(to, aside, 2);
      std::memcpy(to + n - 2, aside + n - 2, 2);
    }
    data_.commit(n);
    prev_ = h;
    ++count_;
    return data_.capacity() - capacity;
  }

  // Fetches the place the next hit goes to, ahead of add().
  void prefetchEnd() const { __builtin_prefetch(data_.data() + data_.size()); }

  // Takes over the hits of `other` after this list's own, without decoding
  // them: merged worker results cost nothing per hit.
  void appendSegments(PostingList&& other) {
    seal();
    other.seal();
    if (!file_) file_ = other.file_;
    for (Segment& s : other.older_) older_.push_back(std::move(s));
    other.older_.clear();
  }

  // Writes every segment held in memory to the file and frees it; a segment
  // the file refuses stays in memory. Returns the bytes freed.
  size_t spill(SpillFile& file) {
    seal();
    file_ = &file;
    size_t freed = 0;
    for (Segment& s : older_) {
      if (s.onDisk()) continue;
      const uint64_t offset = file.append(s.data.data(), s.data.size());
      if (offset == SpillFile::kFailed) break;
      freed += s.data.capacity();
      s.offset = offset;
      s.bytes = s.data.size();
      s.data.clear();
    }
    return freed;
  }

  // spill() in two halves, so that many lists go to the file in one write:
  // the blocks to write, then, once they are written from `offset` on, the
  // memory freed. Returns the bytes freed and moves `offset` past them.
  void blocksToSpill(std::vector<iovec>& blocks) {
    seal();
    for (Segment& s : older_)
      if (!s.onDisk()) blocks.push_back(iovec{const_cast<uint8_t*>(s.data.data()), s.data.size()});
  }
  size_t spilledAt(SpillFile& file, uint64_t& offset) {
    file_ = &file;
    size_t freed = 0;
    for (Segment& s : older_) {
      if (s.onDisk()) continue;
      freed += s.data.capacity();
      s.offset = offset;
      s.bytes = s.data.size();
      offset += s.bytes;
      s.data.clear();
    }
    return freed;
  }

  uint32_t count() const {
    uint32_t n = count_;
    for (const Segment& s : older_) n += s.count;
    return n;
  }

  // Frequencies by record and document, built on demand for one generation of
  // the collection.
  mutable std::unique_ptr<std::vector<RecordFreq>> byRecord;
  mutable uint64_t byRecordGeneration = 0;
  // Bytes held in memory, and bytes in the work file.
  size_t bytes() const {
    size_t n = data_.capacity();
    for (const Segment& s : older_) n += s.data.capacity();
    return n;
  }
  uint64_t diskBytes() const {
    uint64_t n = 0;
    for (const Segment& s : older_)
      if (s.onDisk()) n += s.bytes;
    return n;
  }
  void clear() {
    data_.clear();
    older_.clear();
    count_ = 0;
    prev_ = HitRecord();
    byRecord.reset();
  }

  // Segments in the work file are read back in blocks of at most 1 MiB into
  // a buffer of this call, so that queries and jobs may decode at once.
  template <class F>
  void forEach(F f) const {
    std::unique_ptr<uint8_t[]> block;
    for (const Segment& s : older_) {
      if (s.onDisk())
        decodeFromFile(s, block, f);
      else
        decode(s.data.data(), s.count, f);
    }
    decode(data_.data(), count_, f);
  }

 private:
  static constexpr size_t kMaxHitBytes = 64;
  static constexpr size_t kSegmentBytes = size_t(64) << 10;
  static constexpr size_t kBlockBytes = size_t(1) << 20;

  struct Segment {
    ByteBuffer data;  // empty when the segment is in the file
    uint64_t offset = 0, bytes = 0;
    uint32_t count = 0;
    bool onDisk() const { return data.capacity() == 0; }
  };

  void seal() {
    if (!count_) return;
    Segment sealed;
    sealed.data = std::move(data_);
    sealed.count = count_;
    older_.push_back(std::move(sealed));
    data_ = ByteBuffer();
    count_ = 0;
    prev_ = HitRecord();
  }

  template <class F>
  static void decode(const uint8_t* d, uint32_t count, F& f) {
    HitRecord h;
    size_t p = 0;
    for (uint32_t i = 0; i < count; ++i) {
      decodeOne(d, p, h, i == 0);
      f(h);
    }
  }

  template <class F>
  void decodeFromFile(const Segment& s, std::unique_ptr<uint8_t[]>& block, F& f) const {
    // A hit never straddles the end of what was read, except at the end of
    // the segment: decoding stops kMaxHitBytes short of it until then.
    const size_t capacity = s.bytes > kBlockBytes ? kBlockBytes + kMaxHitBytes : size_t(s.bytes);
    if (!block) block.reset(new uint8_t[kBlockBytes + kMaxHitBytes]);
    uint8_t* d = block.get();
    uint64_t next = s.offset, left = s.bytes;
    size_t have = 0, p = 0;
    HitRecord h;
    for (uint32_t i = 0; i < s.count;) {
      std::memmove(d, d + p, have - p);
      have -= p;
      p = 0;
      const size_t want = size_t(std::min<uint64_t>(capacity - have, left));
      file_->read(next, want, d + have);
      next += want;
      left -= want;
      have += want;
      const size_t limit = left ? have - kMaxHitBytes : have;
      for (; i < s.count && p < limit; ++i) {
        decodeOne(d, p, h, i == 0);
        f(h);
      }
      if (!left) break;
    }
  }

  static void decodeOne(const uint8_t* d, size_t& p, HitRecord& h, bool first) {
    const unsigned flags = d[p++];
    if (!(flags & 1)) {
      if (!(flags & 2)) h.para = uint32_t(int64_t(h.para) + unzigzag(getVar(d, p)));
      if (!(flags & 4)) h.sent = uint32_t(int64_t(h.sent) + unzigzag(getVar(d, p)));
      h.tok = uint32_t(int64_t(h.tok) + unzigzag(getVar(d, p)));
      h.start = uint32_t(int64_t(h.end) + unzigzag(getVar(d, p)));
    } else {
      const uint32_t rec = first ? 0 : h.rec;
      h.rec = (flags & 2) ? rec : uint32_t(int64_t(rec) + unzigzag(getVar(d, p)));
      h.doc = d[p++];
      h.para = uint32_t(getVar(d, p));
      h.sent = uint32_t(getVar(d, p));
      h.tok = uint32_t(getVar(d, p));
      h.start = uint32_t(getVar(d, p));
    }
    const uint32_t length = (flags >> 4) == 15 ? uint32_t(getVar(d, p)) : flags >> 4;
    h.end = h.start + length;
    h.weight = (flags & 8) ? 0 : uint32_t(getVar(d, p));
  }

  static uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
  static int64_t unzigzag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }
  static uint64_t getVar(const uint8_t* d, size_t& p) {
    uint64_t v = 0;
    int shift = 0;
    while (true) {
      uint8_t b = d[p++];
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
      shift += 7;
    }
  }

  ByteBuffer data_;
  uint32_t count_ = 0;
  HitRecord prev_;
  std::vector<Segment> older_;  // sealed: taken over from merges, or spilled
  const SpillFile* file_ = nullptr;
};

// Writes the lists' segments to the file with as few writes as it takes;
// returns the bytes freed (none when the file refuses them: they stay).
inline size_t spillAll(SpillFile& file, PostingList* const* lists, size_t count) {
  thread_local std::vector<iovec> blocks;
  blocks.clear();
  for (size_t i = 0; i < count; ++i) lists[i]->blocksToSpill(blocks);
  uint64_t at = file.append(blocks.data(), blocks.size());
  if (at == SpillFile::kFailed) return 0;
  size_t freed = 0;
  for (size_t i = 0; i < count; ++i) freed += lists[i]->spilledAt(file, at);
  return freed;
}

}  // namespace vx::twc
