// Character classes and simple case mappings for every code point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::twc::uni {

enum : uint8_t { kLetter = 1, kMark = 2, kDigit = 4, kLower = 8, kUpper = 16 };

uint8_t flags(char32_t cp);
char32_t toUpper(char32_t cp);
char32_t toLower(char32_t cp);

inline bool isLetter(char32_t cp) { return flags(cp) & kLetter; }
inline bool isDigit(char32_t cp) { return flags(cp) & kDigit; }

// Han ideographs: written without blanks, so each one is a token of its own.
inline bool isIdeograph(char32_t cp) {
  return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x3134F);
}

inline bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Code point at s[i]; `units` gets 1 or 2. An unpaired surrogate reads as U+FFFD.
inline char32_t decodeAt(const char16_t* s, size_t n, size_t i, unsigned& units) {
  char16_t c = s[i];
  if (!isSurrogate(c)) {
    units = 1;
    return c;
  }
  if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(s[i + 1])) {
    units = 2;
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
  }
  units = 1;
  return 0xFFFD;
}

inline void append(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(char16_t(cp));
  } else {
    cp -= 0x10000;
    out.push_back(char16_t(0xD800 + (cp >> 10)));
    out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
  }
}

void upperInto(std::u16string_view s, std::u16string& out);
void lowerInto(std::u16string_view s, std::u16string& out);
std::u16string upper(std::u16string_view s);
std::u16string lower(std::u16string_view s);

}  // namespace vx::twc::uni
