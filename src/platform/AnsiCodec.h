#pragma once
// "ANSI" text: Windows-1252, the single-byte code page of every legacy file.
#include <QByteArray>
#include <QString>

namespace vx {

// Unmappable characters become '?', as the Windows conversion does.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);
QString fromAnsi(const char* data, qsizetype size);

// The character for one Windows-1252 byte (undefined bytes map to the C1 control of the same value).
char16_t ansiToUnicode(unsigned char byte);

}  // namespace vx
