// Small UTF-16 text helpers shared by the engine.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vx::twc {

using U16 = std::u16string;
using U16View = std::u16string_view;

inline U16View viewOf(const char16_t* s) { return s ? U16View(s) : U16View(); }

// Lines of a text: CR LF, CR and LF end a line; a last line without end counts
// when it is not empty.
std::vector<U16View> splitLines(U16View text);
// Blanks, TABs and line ends removed at both ends (the no-break space stays:
// it separates the fields of a rule).
U16View trim(U16View s);
std::vector<U16View> split(U16View s, char16_t sep);

bool startsWith(U16View s, U16View prefix);
bool endsWithNoCase(U16View s, U16View suffix);

std::string toUtf8(U16View s);
U16 fromUtf8(std::string_view s);
U16 fromAscii(std::string_view s);

// Shortest text that reads back as the same double; whole numbers without decimals.
U16 formatNumber(double value);
// A decimal number with "." or "," as separator; false when the text is not one.
bool parseNumber(U16View s, double& value);
bool parseUnsigned(U16View s, uint32_t& value);

U16 join(const std::vector<U16>& lines, U16View separator = u"\r\n");

// The hash of a word, and its first eight code units (zero beyond its
// length) as `head0` (units 0-3) and `head1` (4-7), from the same loads: a
// token's lookup needs all three.
inline uint64_t hashU16(const char16_t* s, size_t n, uint64_t& head0, uint64_t& head1) {
  // Runs once per token: words up to eight code units take two loads.
  const uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
  uint64_t h;
  if (n <= 4) {
    // The n code units as one number; two overlapping loads rather than a
    // copy of variable length, whose store the load cannot be forwarded from.
    uint64_t v = 0;
    if (n >= 2) {
      uint32_t lo, hi;
      std::memcpy(&lo, s, 4);
      std::memcpy(&hi, s + n - 2, 4);
      v = lo | (uint64_t(hi) << ((n - 2) * 16));
    } else if (n == 1) {
      v = s[0];
    }
    head0 = v;
    head1 = 0;
    h = (v ^ (uint64_t(n) << 59)) * k1;
  } else if (n <= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 4, 8);
    head0 = a;
    head1 = b >> ((8 - n) * 16);
    h = (a * k1) ^ ((b ^ n) * k2);
  } else {
    std::memcpy(&head0, s, 8);
    std::memcpy(&head1, s + 4, 8);
    h = uint64_t(n) * k2;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      uint64_t v;
      std::memcpy(&v, s + i, 8);
      h = (h ^ v) * k1;
      h ^= h >> 29;
    }
    uint64_t v;
    std::memcpy(&v, s + n - 4, 8);
    h = (h ^ v) * k2;
  }
  h ^= h >> 32;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}
// hashU16() with the same results, for a word that has at least four code
// units readable from `s` (the text goes on after a short word): without a
// branch on the length up to eight units, whose mispredictions cost more than
// computing both ways.
inline uint64_t hashU16Ahead(const char16_t* s, size_t n, uint64_t& head0, uint64_t& head1) {
  if (n - 1 >= 8) return hashU16(s, n, head0, head1);
  const uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
  const size_t m = n < 4 ? 4 : n;
  uint64_t a, b;
  std::memcpy(&a, s, 8);
  std::memcpy(&b, s + m - 4, 8);
  const uint64_t v = a & (~0ull >> ((4 - (n < 4 ? n : 4)) * 16));
  const uint64_t small = (v ^ (uint64_t(n) << 59)) * k1;
  const uint64_t mid = (a * k1) ^ ((b ^ n) * k2);
  const uint64_t tail = b >> (((8 - m) * 16) & 63);
  const bool isSmall = n <= 4;
  uint64_t h = isSmall ? small : mid;
  head0 = v;
  head1 = isSmall ? 0 : tail;
  h ^= h >> 32;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}
inline uint64_t hashU16(const char16_t* s, size_t n) {
  uint64_t head0, head1;
  return hashU16(s, n, head0, head1);
}
inline uint64_t hashU16(U16View s) { return hashU16(s.data(), s.size()); }

inline uint64_t mix64(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

}  // namespace vx::twc
