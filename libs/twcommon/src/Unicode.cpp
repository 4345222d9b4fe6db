#include "Unicode.h"

namespace vx::twc::uni {
namespace {
struct UnicodeRecord {
  uint8_t flags;
  int32_t upperDelta;
  int32_t lowerDelta;
};
#include "UnicodeTables.inc"

inline const UnicodeRecord& record(char32_t cp) {
  if (cp > 0x10FFFF) return kUnicodeRecords[0];
  return kUnicodeRecords[kUnicodeStage2[size_t(kUnicodeStage1[cp >> 8]) * 256 + (cp & 0xFF)]];
}
}  // namespace

uint8_t flags(char32_t cp) { return record(cp).flags; }
char32_t toUpper(char32_t cp) { return char32_t(int32_t(cp) + record(cp).upperDelta); }
char32_t toLower(char32_t cp) { return char32_t(int32_t(cp) + record(cp).lowerDelta); }

void upperInto(std::u16string_view s, std::u16string& out) {
  out.clear();
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char16_t c = s[i];
    if (c < 0x80) {
      out.push_back(c >= 'a' && c <= 'z' ? char16_t(c - 32) : c);
      ++i;
      continue;
    }
    unsigned units;
    char32_t cp = decodeAt(s.data(), s.size(), i, units);
    append(out, cp == 0xFFFD && units == 1 && isSurrogate(c) ? char32_t(c) : toUpper(cp));
    i += units;
  }
}

void lowerInto(std::u16string_view s, std::u16string& out) {
  out.clear();
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char16_t c = s[i];
    if (c < 0x80) {
      out.push_back(c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c);
      ++i;
      continue;
    }
    unsigned units;
    char32_t cp = decodeAt(s.data(), s.size(), i, units);
    append(out, cp == 0xFFFD && units == 1 && isSurrogate(c) ? char32_t(c) : toLower(cp));
    i += units;
  }
}

std::u16string upper(std::u16string_view s) {
  std::u16string out;
  upperInto(s, out);
  return out;
}

std::u16string lower(std::u16string_view s) {
  std::u16string out;
  lowerInto(s, out);
  return out;
}

}  // namespace vx::twc::uni
