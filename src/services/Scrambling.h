#pragma once
// The program's reversible scrambling of short texts and of list files (user
// entries of the project options file, codebook files of the sibling program).
// It hides texts from a casual look; it is not encryption.
#include <QByteArray>
#include <QString>

namespace vx {

// Single-byte text of the same length. Every byte from 32 up, and TAB, is
// replaced by one in 32..255 shifted by an amount that depends on the key and
// the byte's position, so the result holds no TAB, CR or LF; other control
// bytes stay as they are. UnscrambleString with the same key restores the text
// (a DEL byte, 127, comes back as TAB).
QByteArray ScrambleString(const QByteArray& text, quint16 key);
QByteArray UnscrambleString(const QByteArray& text, quint16 key);

// The UTF-8 bytes of `text`, each combined by exclusive or with a running 16-bit
// state that starts at the key, as two upper-case hexadecimal digits per byte.
QString ScrambleStringHex(const QString& text, int key);
// Reverses ScrambleStringHex (input in either case; an odd last digit is ignored).
// Throws std::runtime_error on a character that is not a hexadecimal digit.
QString UnscrambleStringHex(const QString& hex, int key);

// Key of line `line` (0 = first line after the marker) of a scrambled list file,
// from the first two characters of the upper-cased file name without its folder.
quint16 ScrambledLineKey(const QString& fileName, int line);

}  // namespace vx
