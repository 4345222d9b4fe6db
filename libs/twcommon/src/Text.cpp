/*
 * UTF-16 helpers: splitting and trimming return views into the caller's text, which must outlive
 * them, while conversions, number formatting and join build new strings. Invalid UTF-8 turns into
 * U+FFFD instead of failing.
 */
#include "Text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "Unicode.h"

namespace vx::twc {

std::vector<U16View> splitLines(U16View text) {
  std::vector<U16View> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(text.substr(start, i - start));
      // CR LF counts as one line end, so a CR LF LF b gives the lines a, an empty one, and b.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

static bool isTrimmable(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

U16View trim(U16View s) {
  size_t a = 0, b = s.size();
  while (a < b && isTrimmable(s[a])) ++a;
  while (b > a && isTrimmable(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::vector<U16View> split(U16View s, char16_t sep) {
  std::vector<U16View> parts;
  size_t start = 0;
  // Running up to size() inclusive always yields the last field: a,,b gives a, an empty part and
  // b, and an empty text gives one empty part.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool startsWith(U16View s, U16View prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool endsWithNoCase(U16View s, U16View suffix) {
  if (s.size() < suffix.size()) return false;
  return uni::upper(s.substr(s.size() - suffix.size())) == uni::upper(suffix);
}

std::string toUtf8(U16View s) {
  std::string out;
  out.reserve(s.size() + s.size() / 2);
  for (size_t i = 0; i < s.size();) {
    unsigned units;
    char32_t cp = uni::decodeAt(s.data(), s.size(), i, units);
    i += units;
    // decodeAt gives the code point and the number of units it took; the point is then written in
    // one to four bytes by range, U+00E9 as C3 A9.
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

U16 fromUtf8(std::string_view s) {
  U16 out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    char32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c >> 3) == 30) {
      cp = c & 0x07;
      len = 4;
    } else {
      // A byte that cannot start a sequence becomes one U+FFFD.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text becomes one U+FFFD and ends the decoding.
    if (i + len > s.size()) {
      out.push_back(0xFFFD);
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = s[i + k];
      if ((cc >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // After a bad continuation byte, a value past U+10FFFF or a surrogate, only one byte is
    // consumed, so the next bytes are read again as starts.
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uni::append(out, cp);
    i += len;
  }
  return out;
}

U16 fromAscii(std::string_view s) { return U16(s.begin(), s.end()); }

U16 formatNumber(double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";
  char buf[64];
  // Whole numbers below 1e15 print without decimals (3.0 gives 3); others take the shortest form
  // to_chars finds that reads back the same.
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", value);
  } else {
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    *res.ptr = 0;
  }
  return fromAscii(buf);
}

bool parseNumber(U16View s, double& value) {
  s = trim(s);
  if (s.empty() || s.size() > 60) return false;
  std::string a;
  for (char16_t c : s) {
    // With a comma read as a dot, 3,5 gives 3.5 and 1,000 gives 1.
    if (c == u',') c = u'.';
    if (c > 0x7F) return false;
    a.push_back(char(c));
  }
  const char* first = a.data();
  // from_chars does not take a leading plus sign.
  if (*first == '+') ++first;
  auto res = std::from_chars(first, a.data() + a.size(), value);
  // The whole text must be consumed, and infinities and NaN are refused.
  return res.ec == std::errc() && res.ptr == a.data() + a.size() && std::isfinite(value);
}

bool parseUnsigned(U16View s, uint32_t& value) {
  s = trim(s);
  // Ten digits cannot overflow 64 bits; 4294967296 still fails the range check below.
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  if (v > 0xFFFFFFFFull) return false;
  value = uint32_t(v);
  return true;
}

U16 join(const std::vector<U16>& lines, U16View separator) {
  size_t total = 0;
  for (const auto& l : lines) total += l.size() + separator.size();
  U16 out;
  out.reserve(total);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out.append(separator);
    out.append(lines[i]);
  }
  return out;
}

}  // namespace vx::twc
