// Hit lists of one item (category or leftover word), delta-coded with
// variable-length integers: a hit usually takes 6 to 8 bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace vx::twc {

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
  void add(const HitRecord& h) {
    bool sameDoc = count_ && h.rec == prev_.rec && h.doc == prev_.doc;
    int64_t dRec = int64_t(h.rec) - int64_t(count_ ? prev_.rec : 0);
    putVar((zigzag(dRec) << 1) | (sameDoc ? 0 : 1));
    if (sameDoc) {
      putVar(zigzag(int64_t(h.para) - prev_.para));
      putVar(zigzag(int64_t(h.sent) - prev_.sent));
      putVar(zigzag(int64_t(h.tok) - prev_.tok));
      putVar(zigzag(int64_t(h.start) - prev_.end));
    } else {
      data_.push_back(h.doc);
      putVar(h.para);
      putVar(h.sent);
      putVar(h.tok);
      putVar(h.start);
    }
    putVar(h.end - h.start);
    putVar(h.weight);
    prev_ = h;
    ++count_;
  }

  uint32_t count() const { return count_; }
  size_t bytes() const { return data_.size(); }
  void clear() {
    data_.clear();
    data_.shrink_to_fit();
    count_ = 0;
    prev_ = HitRecord();
  }

  template <class F>
  void forEach(F f) const {
    HitRecord h;
    size_t p = 0;
    for (uint32_t i = 0; i < count_; ++i) {
      uint64_t head = getVar(p);
      bool newDoc = head & 1;
      h.rec = uint32_t(int64_t(i ? h.rec : 0) + unzigzag(head >> 1));
      if (!newDoc) {
        h.para = uint32_t(int64_t(h.para) + unzigzag(getVar(p)));
        h.sent = uint32_t(int64_t(h.sent) + unzigzag(getVar(p)));
        h.tok = uint32_t(int64_t(h.tok) + unzigzag(getVar(p)));
        h.start = uint32_t(int64_t(h.end) + unzigzag(getVar(p)));
      } else {
        h.doc = data_[p++];
        h.para = uint32_t(getVar(p));
        h.sent = uint32_t(getVar(p));
        h.tok = uint32_t(getVar(p));
        h.start = uint32_t(getVar(p));
      }
      h.end = h.start + uint32_t(getVar(p));
      h.weight = uint32_t(getVar(p));
      f(h);
    }
  }

 private:
  static uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
  static int64_t unzigzag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }
  void putVar(uint64_t v) {
    while (v >= 0x80) {
      data_.push_back(uint8_t(v | 0x80));
      v >>= 7;
    }
    data_.push_back(uint8_t(v));
  }
  uint64_t getVar(size_t& p) const {
    uint64_t v = 0;
    int shift = 0;
    while (true) {
      uint8_t b = data_[p++];
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
      shift += 7;
    }
  }

  std::vector<uint8_t> data_;
  uint32_t count_ = 0;
  HitRecord prev_;
};

}  // namespace vx::twc
