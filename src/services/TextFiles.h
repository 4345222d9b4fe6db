#pragma once
// Reading and writing the program's text list files: decoding rules, line
// splitting and replacing a file safely.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vx {

// Whole file as bytes; throws std::runtime_error when it cannot be read.
QByteArray ReadListFileBytes(const QString& fileName);

// Strict UTF-8 (a leading byte-order mark skipped); false on any invalid sequence.
bool DecodeListFileUtf8(const QByteArray& bytes, QString& text);

// The default rule of list files: a byte-order mark (UTF-8, UTF-16 LE or BE)
// decides the encoding, otherwise Windows-1252.
QString DecodeListFileDefault(const QByteArray& bytes);

// Lines of a text: CR LF, LF or CR end a line; a last line break adds no empty line.
QStringList SplitListLines(QStringView text);

// Writes `bytes` through a temporary file in the same folder renamed over the
// target; throws std::runtime_error on failure (the old file is then kept).
void WriteListFileReplacing(const QString& fileName, const QByteArray& bytes);

}  // namespace vx
