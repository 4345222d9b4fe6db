/*
 * Converts between QString and UTF-8 bytes and decides when bytes of unknown origin count as
 * UTF-8. Utf8ToWide decodes as UTF-8 only when IsUtf8WithHighBytes finds a byte of 128 or more and
 * IsValidUtf8 accepts the whole array; otherwise it decodes through fromAnsi. IsValidUtf8 walks
 * each lead byte, checks its continuation bytes and rebuilds the code point, so that overlong
 * forms, surrogates and values above U+10FFFF can be rejected.
 */
#include "platform/Utf8.h"

#include "platform/AnsiCodec.h"

namespace vx {

QByteArray WideToUtf8(const QString& text) { return text.toUtf8(); }

QString Utf8ToWide(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  if (IsUtf8WithHighBytes(bytes)) return QString::fromUtf8(bytes);
  return fromAnsi(bytes);
}

bool IsValidUtf8(const char* data, qsizetype size) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  qsizetype i = 0;
  while (i < size) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;  // continuation byte first, overlong lead, or beyond U+10FFFF
    }
    // All continuation bytes must lie before the end. For example, a three-byte lead with only two
    // bytes left (size - i == 2, extra == 2) fails.
    if (size - i <= extra) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cc = p[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)) return false;  // overlong
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if (cp > 0x10FFFF) return false;
    i += extra + 1;
  }
  return true;
}

bool IsUtf8WithHighBytes(const QByteArray& bytes) {
  bool high = false;
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      high = true;
      break;
    }
  return high && IsValidUtf8(bytes);
}

}  // namespace vx
