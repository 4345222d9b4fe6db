#include "platform/AnsiCodec.h"

#include <array>

namespace vx {
namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined bytes keep their C1 value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

unsigned char unicodeToAnsi(char16_t c, bool& ok) {
  ok = true;
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return static_cast<unsigned char>(0x80 + i);
  ok = false;
  return '?';
}

}  // namespace

char16_t ansiToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

QByteArray toAnsi(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  if (text.isEmpty()) return out;
  // Written in place: appending byte by byte costs a check of the array for each one.
  out.resize(text.size());
  char* dst = out.data();
  qsizetype n = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    bool ok;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      ++i;  // one character outside the code page, one '?'
      dst[n++] = '?';
      continue;
    }
    dst[n++] = static_cast<char>(unicodeToAnsi(c, ok));
  }
  out.resize(n);
  return out;
}

QString fromAnsi(const char* data, qsizetype size) {
  QString out(size, Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < size; ++i)
    dst[i] = QChar(ansiToUnicode(static_cast<unsigned char>(data[i])));
  return out;
}

QString fromAnsi(const QByteArray& bytes) { return fromAnsi(bytes.constData(), bytes.size()); }

}  // namespace vx
