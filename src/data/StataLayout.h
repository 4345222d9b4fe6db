#pragma once
// The byte layouts of ".dta" files shared by TStataObj's reader and writer: little-endian
// numbers, fixed-width texts, the stored long strings ("GSO" entries) and value-label tables.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>

#include "data/StataObj2.h"

namespace vx {

inline quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
inline quint32 le32(const uchar* p) {
  return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
inline quint64 le64(const uchar* p) { return quint64(le32(p)) | (quint64(le32(p + 4)) << 32); }
inline float leFloat(const uchar* p) {
  const quint32 u = le32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline double leDouble(const uchar* p) {
  const quint64 u = le64(p);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
inline void put16(uchar* p, quint16 v) {
  p[0] = uchar(v);
  p[1] = uchar(v >> 8);
}
inline void put32(uchar* p, quint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = uchar(v >> (8 * i));
}
inline void put64(uchar* p, quint64 v) {
  put32(p, quint32(v));
  put32(p + 4, quint32(v >> 32));
}
inline void putFloat(uchar* p, float f) {
  quint32 u;
  std::memcpy(&u, &f, 4);
  put32(p, u);
}
inline void putDouble(uchar* p, double d) {
  quint64 u;
  std::memcpy(&u, &d, 8);
  put64(p, u);
}

// Growing little-endian output.
struct ByteOut {
  QByteArray bytes;
  void raw(const QByteArray& b) { bytes += b; }
  void lit(const char* s) { bytes += s; }
  void u8(quint8 v) { bytes += char(v); }
  void u16(quint16 v) {
    uchar b[2];
    put16(b, v);
    bytes.append(reinterpret_cast<const char*>(b), 2);
  }
  void u32(quint32 v) {
    uchar b[4];
    put32(b, v);
    bytes.append(reinterpret_cast<const char*>(b), 4);
  }
  void u64(quint64 v) {
    uchar b[8];
    put64(b, v);
    bytes.append(reinterpret_cast<const char*>(b), 8);
  }
  // NUL-padded to `width`, cut to it.
  void fixed(const QByteArray& text, int width) {
    QByteArray t = text.left(width);
    t.append(QByteArray(width - t.size(), '\0'));
    bytes += t;
  }
};

// Input from a file whose every count, length and offset is checked against its size.
class CheckedInput {
 public:
  CheckedInput(QFile& file, const QString& name) : f_(file), name_(name), size_(file.size()) {}
  [[noreturn]] void bad(const QString& what) const;
  qint64 pos() const { return f_.pos(); }
  qint64 size() const { return size_; }
  qint64 remaining() const { return size_ - f_.pos(); }
  void seek(qint64 p, const char* what);
  QByteArray take(qint64 n, const char* what);
  void skip(qint64 n, const char* what) { seek(pos() + n, what); }
  quint8 u8(const char* what) { return quint8(take(1, what)[0]); }
  quint16 u16(const char* what) { return le16(ptr(take(2, what))); }
  quint32 u32(const char* what) { return le32(ptr(take(4, what))); }
  quint64 u64(const char* what) { return le64(ptr(take(8, what))); }
  void expect(const char* literal, const char* what);
  bool peek(const char* literal);

 private:
  static const uchar* ptr(const QByteArray& b) {
    return reinterpret_cast<const uchar*>(b.constData());
  }
  QFile& f_;
  QString name_;
  qint64 size_;
};

// Reads one value-label table (n, text length, offsets, values, texts) of `length` bytes.
TLabelList ReadLabelTable(CheckedInput& in, quint32 length, bool utf8Allowed);
// The table of a list in the layout above; `utf8` for release 118.
QByteArray LabelTableBytes(const TLabelList& list, bool utf8);

// Bytes up to the first NUL.
QByteArray UpToNul(const QByteArray& bytes);
// UTF-8 when the bytes are valid UTF-8 holding non-ASCII sequences, else ANSI.
QString DecodeUtf8OrAnsi(const QByteArray& bytes);
// Text in the file's encoding cut to `width` bytes without splitting a character.
QByteArray EncodeCut(const QString& text, bool utf8, int width);

}  // namespace vx
