/*
 * Holds the one project state that the whole program shares, and the list-file helpers that follow
 * its encoding choice. The writers join the lines with CR LF and replace the target through
 * QSaveFile, so a failed write leaves the old file in place and raises std::runtime_error. The
 * reader decodes by the byte-order mark first, then by the legacy flag, then by a strict UTF-8
 * check, and splits the text into lines.
 */
#include "data/ProjectState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <stdexcept>

#include "platform/AnsiCodec.h"

namespace vx {

ProjectState& projectState() {
  // A function-local static is created on the first call, and every later caller gets the same
  // object.
  static ProjectState state;
  return state;
}

bool ProjectIsOpen() { return !projectState().DataFileName.isEmpty(); }

QString ChangeFileExt(const QString& path, const QString& ext) {
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  const int dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot counts only after the last slash. For example, "a/b.txt" with ".STR" gives "a/b.STR",
  // while "dir.v1/data" gives "dir.v1/data.STR" instead of cutting into the folder name.
  if (dot > slash) return path.left(dot) + ext;
  return path + ext;
}

namespace {

QString joinLines(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) {
    text += line;
    text += QStringLiteral("\r\n");
  }
  return text;
}

void replaceFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  // commit() puts the temporary file over the target only after every byte was written. When the
  // open, the write length or the commit fails, the temporary file is dropped.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error(
        QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)).toStdString());
}

}  // namespace

void WriteListFile(const QStringList& lines, const QString& path, bool ansi) {
  const QString text = joinLines(lines);
  if (ansi) {
    replaceFile(path, toAnsi(text));
  } else {
    replaceFile(path, QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8());
  }
}

void WriteListFileNoBom(const QStringList& lines, const QString& path, bool ansi) {
  const QString text = joinLines(lines);
  replaceFile(path, ansi ? toAnsi(text) : text.toUtf8());
}

QString DecodeListText(const QByteArray& bytes, bool legacy) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  if (legacy) return fromAnsi(bytes);
  // The whole buffer is decoded in one call, so hasError tells whether any byte sequence was
  // invalid UTF-8. In that case the ANSI codec decodes the file instead.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return fromAnsi(bytes);
  return text;
}

QStringList LoadListFromFile(const QString& path, bool* ok) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (ok) *ok = false;
    return {};
  }
  const QByteArray bytes = file.readAll();
  if (ok) *ok = true;
  // The legacy flag is read from the global state, so the same file decodes differently depending
  // on which project is open.
  return SplitTextLines(DecodeListText(bytes, projectState().LegacyProject));
}

}  // namespace vx
