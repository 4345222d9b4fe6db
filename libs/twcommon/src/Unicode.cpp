/*
 * Looks up each code point's flags and simple case deltas in two-stage tables and uses them to map
 * whole UTF-16 strings to upper or lower case without changing their length. upper() and lower()
 * return new strings built by upperInto() and lowerInto(), which fill a buffer the caller passes
 * in.
 */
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
  // Values beyond the Unicode range get record 0 rather than reading past stage 1.
  if (cp > 0x10FFFF) return kUnicodeRecords[0];
  // Stage 1 picks a block of 256 entries by cp >> 8 and stage 2 the record within it by the low
  // byte; U+00E9 reads stage 1 entry 0, then stage 2 entry 0xE9 of that block.
  return kUnicodeRecords[kUnicodeStage2[size_t(kUnicodeStage1[cp >> 8]) * 256 + (cp & 0xFF)]];
}
}  // namespace

uint8_t flags(char32_t cp) { return record(cp).flags; }
char32_t toUpper(char32_t cp) { return char32_t(int32_t(cp) + record(cp).upperDelta); }
char32_t toLower(char32_t cp) { return char32_t(int32_t(cp) + record(cp).lowerDelta); }

// Case mapping into `out`: simple mappings keep the length in code units, so
// the result is written in place.
template <bool Upper>
static void mapInto(std::u16string_view s, std::u16string& out) {
  out.resize(s.size());
  char16_t* w = out.data();
  for (size_t i = 0; i < s.size();) {
    char16_t c = s[i];
    if (c < 0x80) {
      if (Upper)
        w[i] = c >= 'a' && c <= 'z' ? char16_t(c - 32) : c;
      else
        w[i] = c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
      ++i;
      continue;
    }
    unsigned units;
    char32_t cp = decodeAt(s.data(), s.size(), i, units);
    char32_t m = (cp == 0xFFFD && units == 1) ? cp : (Upper ? toUpper(cp) : toLower(cp));
    if ((m < 0x10000) != (units == 1)) m = cp;  // a mapping across planes would change the length
    // An unpaired surrogate is copied as it stands, so the output keeps the input's exact units.
    if (cp == 0xFFFD && units == 1) {
      w[i] = c;
    } else if (units == 1) {
      w[i] = char16_t(m);
    } else {
      // The astral result is written back as a surrogate pair into the two units the source pair
      // held.
      m -= 0x10000;
      w[i] = char16_t(0xD800 + (m >> 10));
      w[i + 1] = char16_t(0xDC00 + (m & 0x3FF));
    }
    i += units;
  }
}

void upperInto(std::u16string_view s, std::u16string& out) { mapInto<true>(s, out); }
void lowerInto(std::u16string_view s, std::u16string& out) { mapInto<false>(s, out); }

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
