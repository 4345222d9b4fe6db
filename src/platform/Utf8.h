#pragma once
// UTF-8 byte strings and the "is this UTF-8?" test used wherever bytes of
// unknown origin (settings values, old text files) must be decoded.
#include <QByteArray>
#include <QString>

namespace vx {

// The UTF-8 bytes of the text; empty for empty input.
QByteArray WideToUtf8(const QString& text);
// Decoded as UTF-8 when the bytes are valid UTF-8 holding at least one byte of
// 128 or more, else through the ANSI code page (Windows-1252).
QString Utf8ToWide(const QByteArray& bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const char* data, qsizetype size);
inline bool IsValidUtf8(const QByteArray& bytes) {
  return IsValidUtf8(bytes.constData(), bytes.size());
}
// Valid UTF-8 with at least one byte of 128 or more (plain ASCII is not).
bool IsUtf8WithHighBytes(const QByteArray& bytes);

}  // namespace vx
