/*
 * Loads and saves string lists as text files. Reading goes through readListText, which tries a
 * UTF-8 decode and falls back to the default decode. Writing builds UTF-8 bytes with a byte-order
 * mark and CR LF ends in utf8ListBytes and hands them to WriteListFileReplacing. Scrambled lists
 * are read unsorted, unscrambled line by line with a key from the file name and line index, then
 * sorted again if the list was sorted.
 */
#include "services/ListFiles.h"

#include "services/F_StrLst.h"
#include "services/Scrambling.h"
#include "services/TextFiles.h"
#include "platform/AnsiCodec.h"

namespace vx {
namespace {

// Reads the file at most twice: a throwing first read or a failed UTF-8 decode leads to a second
// read, and any exception from that read reaches the caller.
QString readListText(const QString& fileName) {
  try {
    QString text;
    if (DecodeListFileUtf8(ReadListFileBytes(fileName), text)) return text;
  } catch (const std::runtime_error&) {
    // fall through to the second read, whose failure reaches the caller
  }
  return DecodeListFileDefault(ReadListFileBytes(fileName));
}

QByteArray utf8ListBytes(const QStringList& lines) {
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    // Every line, the last included, gets CR LF: {"a","b"} gives the mark, a, CR LF, b, CR LF; an
    // empty list gives only the mark.
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

void LoadStringListUTF8(TStringList& list, const QString& fileName) {
  list.SetText(readListText(fileName));
}

void LoadStringListUTF8(QStringList& list, const QString& fileName) {
  list = SplitListLines(readListText(fileName));
}

void SaveStringListUTF8(const TStringList& list, const QString& fileName) {
  WriteListFileReplacing(fileName, utf8ListBytes(list.ToStringList()));
}

void SaveStringListUTF8(const TStringList& list, const QString& fileName, const QString&) {
  SaveStringListUTF8(list, fileName);
}

void SaveStringListUTF8(const QStringList& list, const QString& fileName) {
  WriteListFileReplacing(fileName, utf8ListBytes(list));
}

void LoadFastStringList(FastStringList& list, const QString& fileName) {
  list.LoadFromFile(fileName);
}

void SaveFastStringListUTF8(const FastStringList& list, const QString& fileName) {
  SaveStringListUTF8(list, fileName);
}

void LoadScrambledStringList(TStringList& list, const QString& fileName) {
  // Read in file order: the marker and the line keys depend on it.
  const bool wasSorted = list.Sorted();
  // Unsorted, so index i matches the line's place in the file.
  list.SetSorted(false);
  list.LoadFromFile(fileName);
  if (list.Count() > 0 && list.Strings(0) == QLatin1String("1")) {
    list.Delete(0);
    // Indexes are counted after the marker is deleted, so the first line after the marker uses key
    // 0.
    for (int i = 0; i < list.Count(); ++i)
      list.Put(i,
               fromAnsi(UnscrambleString(toAnsi(list.Strings(i)), ScrambledLineKey(fileName, i))));
  }
  if (wasSorted) {
    // Place the lines again so the duplicates rule applies.
    const QStringList lines = list.ToStringList();
    // Clearing and re-adding with sorting on places each line again.
    list.Clear();
    list.SetSorted(true);
    list.AddStrings(lines);
  }
}

}  // namespace vx
