/*
 * Two reversible scramblings. The byte form moves each printable byte within 32..255 by a shift
 * computed from the key and the byte's position alone, so bytes are independent and unscrambling
 * subtracts the same shift. The hex form chains: each byte is combined by exclusive or with the
 * high byte of a 16-bit state, and the state then advances from the scrambled byte. Decoding must
 * therefore start at the first byte with the same key. ScrambledLineKey derives a key for each
 * line of a list file from the file name.
 */
#include "services/Scrambling.h"

#include <QFileInfo>
#include <stdexcept>

namespace vx {
namespace {

constexpr int kRange = 224;  // bytes 32..255; TAB borrows the place of DEL (127)
constexpr quint32 kStateMultiplier = 42435;
constexpr quint32 kStateIncrement = 15127;

int shiftFor(quint16 key, qsizetype position) {
  const quint64 k = key;
  const quint64 i = static_cast<quint64>(position);
  // The modulo keeps the shift in 0..kRange-1. Example: key 0 gives shift 0 at position 0 and (0 +
  // 31 + 0) % 224 = 31 at position 1.
  return static_cast<int>((k * 7 + i * 31 + (k >> 3) * (i + 1)) % kRange);
}

quint16 nextState(quint16 state, unsigned char scrambled) {
  // The arithmetic is done in unsigned 32 bits, so it wraps in a defined way, and the cast keeps
  // the low 16 bits. Both directions feed it the scrambled byte, which the decoder reads straight
  // from the hex.
  return static_cast<quint16>((scrambled + state) * kStateMultiplier + kStateIncrement);
}

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  // Only upper-case digits are accepted; UnscrambleStringHex upper-cases its input first.
  return -1;
}

}  // namespace

QByteArray ScrambleString(const QByteArray& text, quint16 key) {
  QByteArray out(text);
  for (qsizetype i = 0; i < out.size(); ++i) {
    int c = static_cast<unsigned char>(out[i]);
    // TAB takes the place of 127 so that it is scrambled like a printable byte.
    if (c == 9) c = 127;
    // Bytes below 32 are left as they are. Every scrambled byte is 32 or more, so unscrambling can
    // tell them apart.
    if (c < 32) continue;
    // Example: 'A' (65) at position 1 with key 0 gives 32 + (33 + 31) % 224 = 96.
    out[i] = static_cast<char>(32 + (c - 32 + shiftFor(key, i)) % kRange);
  }
  return out;
}

QByteArray UnscrambleString(const QByteArray& text, quint16 key) {
  QByteArray out(text);
  for (qsizetype i = 0; i < out.size(); ++i) {
    const int c = static_cast<unsigned char>(out[i]);
    if (c < 32) continue;
    // Adding kRange keeps the left operand of % non-negative, because in C++ the result takes the
    // sign of the dividend. Reversing the example above: 32 + (64 - 31 + 224) % 224 = 65.
    int v = 32 + (c - 32 - shiftFor(key, i) + kRange) % kRange;
    if (v == 127) v = 9;
    out[i] = static_cast<char>(v);
  }
  return out;
}

QString ScrambleStringHex(const QString& text, int key) {
  static const char kDigits[] = "0123456789ABCDEF";
  const QByteArray bytes = text.toUtf8();
  QString out;
  out.reserve(bytes.size() * 2);
  quint16 state = static_cast<quint16>(key);
  for (char byte : bytes) {
    // Only the high byte of the state masks each byte.
    const auto s = static_cast<unsigned char>(static_cast<unsigned char>(byte) ^ (state >> 8));
    out += QLatin1Char(kDigits[s >> 4]);
    out += QLatin1Char(kDigits[s & 15]);
    state = nextState(state, s);
  }
  return out;
}

QString UnscrambleStringHex(const QString& hex, int key) {
  const QString digits = hex.toUpper();
  QByteArray bytes;
  bytes.reserve(digits.size() / 2);
  quint16 state = static_cast<quint16>(key);
  // The condition i + 1 < size drops an unpaired last digit.
  for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
    const int high = hexDigit(digits[i]);
    const int low = hexDigit(digits[i + 1]);
    if (high < 0 || low < 0)
      throw std::runtime_error(
          QStringLiteral("'%1' is not a valid integer value").arg(digits.mid(i, 2)).toStdString());
    const auto s = static_cast<unsigned char>(high * 16 + low);
    bytes.append(static_cast<char>(s ^ (state >> 8)));
    state = nextState(state, s);
  }
  return QString::fromUtf8(bytes);
}

quint16 ScrambledLineKey(const QString& fileName, int line) {
  const QString name = QFileInfo(fileName).fileName().toUpper();
  const quint32 c1 = name.size() > 0 ? name[0].unicode() : 0;
  const quint32 c2 = name.size() > 1 ? name[1].unicode() : 0;
  return static_cast<quint16>(c1 * 256 + c2 + 7919u * static_cast<quint32>(line));
}

}  // namespace vx
