#pragma once
// Reading and writing string lists as text files, one item per line.
//
// Files of the program's making are UTF-8 with a byte-order mark and CR LF line
// ends. Reading tries UTF-8 first and, when that fails, the default rule: a
// byte-order mark (UTF-8, UTF-16 LE or BE) names the encoding, otherwise the
// file is Windows-1252. Loading replaces the list's items (a sorted list places
// each line and applies its duplicates rule); saving replaces the file through
// a temporary file, so a failed write leaves the old file whole.
#include <QString>
#include <QStringList>

namespace vx {

class TStringList;
class FastStringList;

// Throws std::runtime_error when the file cannot be read.
void LoadStringListUTF8(TStringList& list, const QString& fileName);
void LoadStringListUTF8(QStringList& list, const QString& fileName);
// Throws std::runtime_error when the file cannot be written.
void SaveStringListUTF8(const TStringList& list, const QString& fileName);
// The encoding name is not used: list files are always UTF-8.
void SaveStringListUTF8(const TStringList& list, const QString& fileName,
                        const QString& encodingName);
void SaveStringListUTF8(const QStringList& list, const QString& fileName);

// The list's own LoadFromFile: records released, lines read as Windows-1252 (or by
// their byte-order mark), a missing file gives an empty list.
void LoadFastStringList(FastStringList& list, const QString& fileName);
void SaveFastStringListUTF8(const FastStringList& list, const QString& fileName);

// Loads a list file with the list's LoadFromFile. A file whose first line is
// exactly "1" is a scrambled list: the marker line is dropped and every further
// line unscrambled (Windows-1252 bytes, UnscrambleString with ScrambledLineKey).
// Any other file stays as read.
void LoadScrambledStringList(TStringList& list, const QString& fileName);

}  // namespace vx
