// Interned UTF-16 strings with stable ids, and small open-addressing maps.
// Every token form is stored once; the per-token work then deals in ids.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Memory.h"
#include "Text.h"

namespace vx::twc {

class StringPool {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  StringPool() { clear(); }
  ~StringPool() { freeBlock(slotBlock_, slotBytes_); }
  StringPool(const StringPool&) = delete;
  StringPool& operator=(const StringPool&) = delete;

  void clear() {
    chars_.clear();
    offsets_.assign(1, 0);
    count_ = 0;
    allocateSlots(1024);
  }

  uint32_t size() const { return count_; }

  U16View view(uint32_t id) const {
    return U16View(chars_.data() + offsets_[id], offsets_[id + 1] - offsets_[id]);
  }

  uint32_t find(U16View s) const { return find(s, hashU16(s)); }
  uint32_t find(U16View s, uint64_t h) const {
    const Key k = keyOf(s, h);
    for (size_t slot = h & mask_;; slot = (slot + 1) & mask_) {
      const Slot& v = slots_[slot];
      if (!v.id) return kNone;
      if (matches(v, k, s)) return v.id - 1;
    }
  }

  // For a string longer than a slot holds: fetches the rest of the string
  // the lookup will compare with, once the slot itself is in cache.
  void prefetchRest(uint64_t h, size_t length) const {
    if (length <= 8) return;
    const uint32_t tag = uint32_t(h >> 32);
    for (size_t slot = h & mask_, k = 0; k < 4; slot = (slot + 1) & mask_, ++k) {
      const Slot& v = slots_[slot];
      if (!v.id) return;
      if (v.tag == tag && v.length == length) {
        __builtin_prefetch(chars_.data() + v.at + 8);
        return;
      }
    }
  }

  uint32_t intern(U16View s) { return intern(s, hashU16(s)); }
  uint32_t internToken(U16View s) { return intern(s, hashU16(s)); }

  // The slot a lookup of hash `h` starts at: fetching it ahead of the lookup
  // hides the one cache miss most lookups take.
  void prefetch(uint64_t h) const { __builtin_prefetch(&slots_[h & mask_]); }

  uint32_t intern(U16View s, uint64_t h) {
    const Key k = keyOf(s, h);
    size_t slot = h & mask_;
    for (;; slot = (slot + 1) & mask_) {
      const Slot& v = slots_[slot];
      if (!v.id) break;
      if (matches(v, k, s)) return v.id - 1;
    }
    const uint32_t id = count_++;
    const uint32_t at = uint32_t(chars_.size());
    chars_.insert(chars_.end(), s.begin(), s.end());
    offsets_.push_back(uint32_t(chars_.size()));
    slots_[slot] = Slot{k.a, k.b, k.tag, id + 1, k.length, at};
    if (size_t(count_) * 4 > (mask_ + 1) * 3) grow();
    return id;
  }

  size_t memoryBytes() const {
    return chars_.capacity() * 2 + offsets_.capacity() * 4 + (mask_ + 1) * sizeof(Slot);
  }

 private:
  // A slot holds the first eight code units and the length of its string, so
  // that a lookup of a word up to eight code units long reads one cache line.
  struct Slot {
    uint64_t a, b;  // code units 0-3 and 4-7, zero beyond the length
    uint32_t tag;   // high half of the hash
    uint32_t id;    // id + 1; 0: empty
    uint32_t length;
    uint32_t at;  // offset of the string in chars_
  };
  static_assert(sizeof(Slot) == 32);
  struct Key {
    uint64_t a, b;
    uint32_t tag, length;
  };

  static Key keyOf(U16View s, uint64_t h) {
    const size_t n = s.size();
    Key k{0, 0, uint32_t(h >> 32), uint32_t(n)};
    const size_t head = n < 8 ? n : 8;
    std::memcpy(&k.a, s.data(), (head < 4 ? head : 4) * 2);
    if (head > 4) std::memcpy(&k.b, s.data() + 4, (head - 4) * 2);
    return k;
  }

  bool matches(const Slot& v, const Key& k, U16View s) const {
    if (v.tag != k.tag || v.length != k.length || v.a != k.a || v.b != k.b) return false;
    const size_t n = s.size();
    if (n <= 8) return true;
    // Four code units at a time; the last block overlaps the one before.
    const char16_t* x = chars_.data() + v.at;
    const char16_t* y = s.data();
    uint64_t p, q;
    for (size_t i = 8; i + 4 < n; i += 4) {
      std::memcpy(&p, x + i, 8);
      std::memcpy(&q, y + i, 8);
      if (p != q) return false;
    }
    std::memcpy(&p, x + n - 4, 8);
    std::memcpy(&q, y + n - 4, 8);
    return p == q;
  }

  void allocateSlots(size_t n) {
    freeBlock(slotBlock_, slotBytes_);
    slotBlock_ = nullptr;
    slotBytes_ = 0;
    // One more slot than asked, so that the table can start on a 32-byte
    // boundary and no slot straddles two cache lines.
    const size_t bytes = blockSize((n + 1) * sizeof(Slot));
    slotBlock_ = growBlock(nullptr, 0, 0, bytes);
    slotBytes_ = bytes;
    std::memset(slotBlock_, 0, bytes);
    const uintptr_t p = reinterpret_cast<uintptr_t>(slotBlock_);
    slots_ = reinterpret_cast<Slot*>((p + 31) & ~uintptr_t(31));
    mask_ = n - 1;
  }

  void grow() {
    const Slot* old = slots_;
    void* oldBlock = slotBlock_;
    const size_t oldBytes = slotBytes_, oldSize = mask_ + 1;
    slotBlock_ = nullptr;
    slotBytes_ = 0;
    allocateSlots(oldSize * 2);
    for (size_t i = 0; i < oldSize; ++i) {
      const Slot& v = old[i];
      if (!v.id) continue;
      const uint64_t h = hashU16(chars_.data() + v.at, v.length);
      size_t slot = h & mask_;
      while (slots_[slot].id) slot = (slot + 1) & mask_;
      slots_[slot] = v;
    }
    freeBlock(oldBlock, oldBytes);
  }

  BigVector<char16_t> chars_;
  BigVector<uint32_t> offsets_;
  void* slotBlock_ = nullptr;
  size_t slotBytes_ = 0;
  Slot* slots_ = nullptr;
  size_t mask_ = 0;
  uint32_t count_ = 0;
};

// Map from a 64-bit key (never ~0) to a 32-bit value.
class U64Map {
 public:
  static constexpr uint64_t kEmpty = ~0ull;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  U64Map() { clear(); }
  void clear() {
    keys_.assign(64, kEmpty);
    values_.assign(64, 0);
    size_ = 0;
  }
  size_t size() const { return size_; }

  uint32_t get(uint64_t key) const {
    size_t mask = keys_.size() - 1;
    for (size_t slot = mix64(key) & mask;; slot = (slot + 1) & mask) {
      if (keys_[slot] == key) return values_[slot];
      if (keys_[slot] == kEmpty) return kNone;
    }
  }
  void set(uint64_t key, uint32_t value) {
    size_t mask = keys_.size() - 1;
    size_t slot = mix64(key) & mask;
    for (; keys_[slot] != kEmpty; slot = (slot + 1) & mask)
      if (keys_[slot] == key) {
        values_[slot] = value;
        return;
      }
    keys_[slot] = key;
    values_[slot] = value;
    if (++size_ * 2 > keys_.size()) grow();
  }
  template <class F>
  void forEach(F f) const {
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i] != kEmpty) f(keys_[i], values_[i]);
  }

 private:
  void grow() {
    std::vector<uint64_t> keys(keys_.size() * 2, kEmpty);
    std::vector<uint32_t> values(keys.size(), 0);
    size_t mask = keys.size() - 1;
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == kEmpty) continue;
      size_t slot = mix64(keys_[i]) & mask;
      while (keys[slot] != kEmpty) slot = (slot + 1) & mask;
      keys[slot] = keys_[i];
      values[slot] = values_[i];
    }
    keys_.swap(keys);
    values_.swap(values);
  }
  std::vector<uint64_t> keys_;
  std::vector<uint32_t> values_;
  size_t size_ = 0;
};

}  // namespace vx::twc
