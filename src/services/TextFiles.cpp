/*
 * Reads a list file whole, decodes it by a strict UTF-8 test or a byte-order-mark rule, splits the
 * text into lines and writes bytes back through QSaveFile. Read and write failures throw
 * std::runtime_error with the file name and Qt's error text; decoding never throws.
 */
#include "services/TextFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <stdexcept>

#include "platform/AnsiCodec.h"

namespace vx {

QByteArray ReadListFileBytes(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                 .arg(fileName, file.errorString())
                                 .toStdString());
  QByteArray bytes = file.readAll();
  // readAll returns whatever it got, so a read error is checked afterwards.
  if (file.error() != QFileDevice::NoError)
    throw std::runtime_error(QStringLiteral("Cannot read file \"%1\". %2")
                                 .arg(fileName, file.errorString())
                                 .toStdString());
  return bytes;
}

bool DecodeListFileUtf8(const QByteArray& bytes, QString& text) {
  // Stateless: a sequence cut off at the end of the file counts as invalid.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = decoder.decode(bytes);
  // On invalid input the caller's text is left untouched.
  if (decoder.hasError()) return false;
  text = std::move(decoded);
  return true;
}

QString DecodeListFileDefault(const QByteArray& bytes) {
  // Each decoder drops its mark by default, so the text starts after it; bytes without a mark go
  // to fromAnsi.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
  }
  if (bytes.startsWith("\xFF\xFE")) {
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    return decoder.decode(bytes);
  }
  if (bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(QStringDecoder::Utf16BE);
    return decoder.decode(bytes);
  }
  return fromAnsi(bytes);
}

QStringList SplitListLines(QStringView text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c != u'\r' && c != u'\n') continue;
    lines.append(text.mid(start, i - start).toString());
    // CR LF counts as one break. Example: "a\r\nb\n\nc\r" gives a, b, an empty line and c; empty
    // text gives no lines.
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.append(text.mid(start).toString());
  return lines;
}

void WriteListFileReplacing(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                                 .arg(fileName, file.errorString())
                                 .toStdString());
  // QSaveFile replaces the target only on commit; a short write or failed commit throws and the
  // temporary file is discarded.
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error(QStringLiteral("Cannot write file \"%1\". %2")
                                 .arg(fileName, file.errorString())
                                 .toStdString());
}

}  // namespace vx
