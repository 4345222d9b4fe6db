// Regular expressions through PCRE2 (8-bit, UTF mode) with match budgets, so
// that no user pattern can hang the engine.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Text.h"

namespace vx::twc {

// A UTF-16 text as UTF-8, with the UTF-16 offset of every byte position.
struct Utf8Text {
  std::string bytes;
  std::vector<uint32_t> unitAt;  // size bytes.size() + 1
  void assign(U16View text);
};

class Regex {
 public:
  static constexpr size_t kMaxPatternLength = 4096;

  ~Regex();
  // Null with `error` set when the pattern does not compile.
  static std::unique_ptr<Regex> compile(U16View pattern, bool caseless, U16& error);

  // Calls f(startByte, endByte) for every non-empty, non-overlapping match.
  // Returns false (with `error`) when a budget was exceeded; the matches
  // reported before stay valid.
  bool forEachMatch(const std::string& utf8, const std::function<void(size_t, size_t)>& f,
                    U16& error) const;
  // Whole-text match (used for single tokens).
  bool matchesWhole(const std::string& utf8) const;

 private:
  Regex() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vx::twc
