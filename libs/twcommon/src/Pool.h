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

  void clear() {
    chars_.clear();
    offsets_.assign(1, 0);
    slots_.assign(1024, 0);
    mask_ = slots_.size() - 1;
    count_ = 0;
  }

  uint32_t size() const { return count_; }

  U16View view(uint32_t id) const {
    return U16View(chars_.data() + offsets_[id], offsets_[id + 1] - offsets_[id]);
  }

  uint32_t find(U16View s) const { return find(s, hashU16(s)); }
  uint32_t find(U16View s, uint64_t h) const {
    const uint64_t tag = h & 0xFFFFFFFF00000000ull;
    for (size_t slot = h & mask_;; slot = (slot + 1) & mask_) {
      uint64_t v = slots_[slot];
      if (!v) return kNone;
      if ((v & 0xFFFFFFFF00000000ull) == tag && equals(uint32_t(v) - 1, s)) return uint32_t(v) - 1;
    }
  }

  uint32_t intern(U16View s) { return intern(s, hashU16(s)); }
  uint32_t internToken(U16View s) { return intern(s, hashU16(s)); }

  // A lookup takes three dependent reads (slot, offsets, characters). For
  // the tokens of a text they are read in passes ahead of the lookup, so
  // that their cache misses overlap: first the slot, then, once it is in
  // cache, the string's offset, then its characters. These are plain reads
  // whose values the caller sums and drops (keepRead()): a prefetch
  // instruction for lines this far out (beyond L2) was often dropped, and
  // the lookup waited for the line all the same.
  uint64_t readSlot(uint64_t h) const { return slots_[h & mask_]; }
  uint64_t readOffset(uint64_t h) const {
    const uint32_t id = peek(h);
    return id != kNone ? offsets_[id] : 0;
  }
  uint64_t readChars(uint64_t h) const {
    const uint32_t id = peek(h);
    return id != kNone ? chars_[offsets_[id]] : 0;
  }

  uint32_t intern(U16View s, uint64_t h) {
    const uint64_t tag = h & 0xFFFFFFFF00000000ull;
    size_t slot = h & mask_;
    for (;; slot = (slot + 1) & mask_) {
      uint64_t v = slots_[slot];
      if (!v) break;
      if ((v & 0xFFFFFFFF00000000ull) == tag && equals(uint32_t(v) - 1, s)) return uint32_t(v) - 1;
    }
    uint32_t id = count_++;
    chars_.insert(chars_.end(), s.begin(), s.end());
    offsets_.push_back(uint32_t(chars_.size()));
    slots_[slot] = tag | (uint64_t(id) + 1);
    if (size_t(count_) * 2 > slots_.size()) grow();
    return id;
  }

  size_t memoryBytes() const {
    return chars_.capacity() * 2 + offsets_.capacity() * 4 + slots_.capacity() * 8;
  }

  // Where a string's code units start, for the token cache's long words.
  uint32_t offset(uint32_t id) const { return offsets_[id]; }
  const char16_t* charsAt(uint32_t at) const { return chars_.data() + at; }

 private:
  // The id in the first slot with the hash's tag, without comparing texts.
  uint32_t peek(uint64_t h) const {
    const uint64_t tag = h & 0xFFFFFFFF00000000ull;
    for (size_t slot = h & mask_, k = 0; k < 4; slot = (slot + 1) & mask_, ++k) {
      const uint64_t v = slots_[slot];
      if (!v) return kNone;
      if ((v & 0xFFFFFFFF00000000ull) == tag) return uint32_t(v) - 1;
    }
    return kNone;
  }

  bool equals(uint32_t id, U16View s) const {
    const uint32_t at = offsets_[id];
    const size_t n = s.size();
    if (offsets_[id + 1] - at != n) return false;
    const char16_t* a = chars_.data() + at;
    const char16_t* b = s.data();
    if (n < 4) {
      for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
      return true;
    }
    // Four code units at a time; the last block overlaps the one before.
    uint64_t x, y;
    for (size_t i = 0; i + 4 < n; i += 4) {
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return false;
    }
    std::memcpy(&x, a + n - 4, 8);
    std::memcpy(&y, b + n - 4, 8);
    return x == y;
  }

  void grow() {
    BigVector<uint64_t> slots(slots_.size() * 2, 0);
    size_t mask = slots.size() - 1;
    for (uint32_t id = 0; id < count_; ++id) {
      uint64_t h = hashU16(view(id));
      size_t slot = h & mask;
      while (slots[slot]) slot = (slot + 1) & mask;
      slots[slot] = (h & 0xFFFFFFFF00000000ull) | (uint64_t(id) + 1);
    }
    slots_.swap(slots);
    mask_ = mask;
  }

  BigVector<char16_t> chars_;
  BigVector<uint32_t> offsets_;
  BigVector<uint64_t> slots_;  // high half: hash bits, low half: id + 1
  size_t mask_ = 0;
  uint32_t count_ = 0;
};

// A small set-associative cache in front of a pool for the tokens of texts:
// a frequent word is found in one cache line that holds its first eight code
// units, instead of the pool's three dependent reads (slot, offset, text).
// Two entries per set: a word seen once goes to the second, so that it does
// not push out the frequent word in the first; a hit there moves it up.
class TokenCache {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  struct Key {
    uint64_t a = 0, b = 0;  // code units 0-3 and 4-7, zero beyond the length
    uint32_t tag = 0, length = 0, set = 0;
  };

  static Key keyOf(const char16_t* s, size_t n, uint64_t h) {
    Key k;
    k.tag = uint32_t(h >> 32);
    k.length = uint32_t(n);
    k.set = uint32_t(h) & kMask;
    if (n >= 8) {
      std::memcpy(&k.a, s, 8);
      std::memcpy(&k.b, s + 4, 8);
    } else if (n > 4) {
      std::memcpy(&k.a, s, 8);
      uint64_t tail;
      std::memcpy(&tail, s + n - 4, 8);
      k.b = tail >> ((8 - n) * 16);
    } else if (n == 4) {
      std::memcpy(&k.a, s, 8);
    } else if (n > 0) {
      uint64_t v = s[0];
      if (n > 1) v |= uint64_t(s[1]) << 16;
      if (n > 2) v |= uint64_t(s[2]) << 32;
      k.a = v;
    }
    return k;
  }

  void prefetch(uint64_t h) const {
    if (!sets_.empty()) __builtin_prefetch(&sets_[uint32_t(h) & kMask]);
  }

  // The key of a word from its hash and first eight code units (hashU16()).
  static Key keyOf(size_t n, uint64_t h, uint64_t head0, uint64_t head1) {
    return Key{head0, head1, uint32_t(h >> 32), uint32_t(n), uint32_t(h) & kMask};
  }

  // The pool's id of the word with key `k`, or kNone when the cache does not
  // hold it. A word longer than the cached code units is only a candidate:
  // `tail` is then where the pool keeps its text, and the id holds once
  // tailMatches() agrees; otherwise `tail` is kNone.
  uint32_t find(const Key& k, uint32_t& tail) {
    tail = kNone;
    if (sets_.empty()) return kNone;
    Set& set = sets_[k.set];
    const Entry* e = nullptr;
    if (matches(set.e[0], k)) {
      e = &set.e[0];
    } else if (matches(set.e[1], k)) {
      std::swap(set.e[0], set.e[1]);
      e = &set.e[0];
    } else {
      return kNone;
    }
    if (k.length > 8) tail = e->at;
    return e->id;
  }

  // Whether code units 8 and on of `s` (longer than 8) are those at `tail`.
  static bool tailMatches(const char16_t* s, size_t n, uint32_t tail, const StringPool& pool) {
    const char16_t* a = pool.charsAt(tail);
    uint64_t x, y;
    for (size_t i = 8; i + 4 < n; i += 4) {
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, s + i, 8);
      if (x != y) return false;
    }
    // The last block overlaps the one before (or the head, which matched).
    std::memcpy(&x, a + n - 4, 8);
    std::memcpy(&y, s + n - 4, 8);
    return x == y;
  }

  void insert(const char16_t* s, size_t n, uint64_t h, uint32_t id, const StringPool& pool) {
    if (sets_.empty()) sets_.resize(kSets);
    const Key k = keyOf(s, n, h);
    sets_[k.set].e[1] = Entry{k.a, k.b, k.tag, id, k.length, pool.offset(id)};
  }

  void clear() { sets_.clear(); }

 private:
  static constexpr uint32_t kSets = 32768, kMask = kSets - 1;
  struct Entry {
    uint64_t a = 0, b = 0;
    uint32_t tag = 0, id = kNone, length = 0, at = 0;
  };
  struct alignas(64) Set {
    Entry e[2];
  };

  static bool matches(const Entry& e, const Key& k) {
    return e.tag == k.tag && e.length == k.length && e.a == k.a && e.b == k.b && e.id != kNone;
  }

  std::vector<Set> sets_;  // 2 MiB once used
};

// Keeps the sum of reads made only to bring their lines into the cache.
inline void keepRead(uint64_t sum) { asm volatile("" : : "r"(sum)); }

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
