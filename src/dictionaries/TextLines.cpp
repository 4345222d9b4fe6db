/*
 * Reads and writes the line-based model files and picks sections out of them. Bytes are decoded as
 * UTF-8, with Windows-1252 as the fallback, and split into lines. A section is found by its header
 * line and cut at its first empty line or its first bracketed line.
 */
#include "dictionaries/TextLines.h"

#include <QFile>
#include <QStringDecoder>
#include <stdexcept>

#include "platform/AnsiCodec.h"

namespace vx {

TextFileLines DecodeTextLines(const QByteArray& bytes) {
  TextFileLines r;
  QByteArrayView view(bytes);
  // The BOM is dropped before decoding, and it is noted even when the rest then fails as UTF-8.
  if (view.startsWith("\xEF\xBB\xBF")) {
    r.hadBom = true;
    view = view.sliced(3);
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(view);
  if (decoder.hasError()) {
    r.wasUtf8 = false;
    // The whole remainder is decoded again from its start, so a file is never taken as partly
    // UTF-8.
    text = fromAnsi(view.data(), view.size());
  }
  r.lines = SplitLines(text);
  return r;
}

TextFileLines ReadTextFileLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(
        QStringLiteral("Cannot read %1: %2").arg(path, f.errorString()).toStdString());
  return DecodeTextLines(f.readAll());
}

QByteArray EncodeUtf8Lines(const QStringList& lines, bool bom) {
  QByteArray out;
  if (bom) out += "\xEF\xBB\xBF";
  for (const QString& l : lines) {
    out += l.toUtf8();
    // The last line gets its CR LF too; an empty list gives only the BOM, or nothing.
    out += "\r\n";
  }
  return out;
}

void SaveLinesUtf8(const QStringList& lines, const QString& path) {
  QFile f(path);
  const QByteArray bytes = EncodeUtf8Lines(lines, false);
  // Opening truncates the file in place. A failed open, a short write or a failed flush each
  // throws with Qt's error string.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
      !f.flush())
    throw std::runtime_error(
        QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()).toStdString());
}

SectionRange FindSection(const QStringList& lines, const QString& header, int from) {
  SectionRange r;
  // A negative start counts as 0. Example: the lines "[A]", "x", "y", "", "z" with header "[a]"
  // give header 0, begin 1, end 3.
  for (int i = std::max(0, from); i < lines.size(); ++i) {
    if (lines[i].compare(header, Qt::CaseInsensitive) == 0) {
      r.header = i;
      break;
    }
  }
  if (!r.found()) return r;
  // A header on the last line gives begin equal to end, which is an empty section.
  r.begin = r.header + 1;
  r.end = r.begin;
  while (r.end < lines.size() && !lines[r.end].isEmpty() && !lines[r.end].startsWith(u'[')) ++r.end;
  return r;
}

QStringList SectionLines(const QStringList& lines, const SectionRange& range) {
  if (!range.found()) return {};
  return lines.mid(range.begin, range.end - range.begin);
}

QStringList SectionLines(const QStringList& lines, const QString& header) {
  return SectionLines(lines, FindSection(lines, header));
}

std::optional<QString> SectionValue(const QStringList& section, const QString& key) {
  for (const QString& l : section) {
    // The prefix test keeps letter case; with key "Name=", the line "Name=Foo" gives "Foo".
    if (l.startsWith(key)) return l.mid(key.size());
  }
  return std::nullopt;
}

bool SectionHasLine(const QStringList& section, const QString& line) {
  for (const QString& l : section) {
    if (l.compare(line, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace vx
