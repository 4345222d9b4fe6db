/*
 * Reads a text file line by line in 64 KiB blocks, looking for a UTF-8 or UTF-16 byte-order mark
 * in the first block. UTF-16 files are decoded into text_ as they are read. Other files stay in
 * bytes_ and each line is decoded on its own: as UTF-8 when valid, otherwise through fromAnsi.
 * offset_ marks the start of the unread part of the buffer, and consumed_ counts the file bytes
 * handed out so far.
 */
#include "platform/TextLineReader.h"

#include <stdexcept>

#include "platform/AnsiCodec.h"
#include "platform/Utf8.h"

namespace vx {

namespace {
constexpr qint64 kBlock = 64 * 1024;
}

TextLineReader::TextLineReader(const QString& fileName) : file_(fileName) {
  if (!file_.open(QIODevice::ReadOnly))
    throw std::runtime_error(
        QStringLiteral("%1 cannot be read: %2").arg(fileName, file_.errorString()).toStdString());
  size_ = file_.size();
  bytes_ = file_.read(kBlock);
  if (bytes_.startsWith("\xEF\xBB\xBF")) {
    encoding_ = TextEncoding::Utf8Bom;
    offset_ = 3;
  } else if (bytes_.startsWith("\xFF\xFE")) {
    encoding_ = TextEncoding::Utf16LE;
  } else if (bytes_.startsWith("\xFE\xFF")) {
    encoding_ = TextEncoding::Utf16BE;
  }
  if (encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf16BE) {
    decoder_ = std::make_unique<QStringDecoder>(
        encoding_ == TextEncoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    // The 2-byte mark is skipped before decoding, and bytes_ is emptied because text_ is the
    // buffer from here on.
    text_ = decoder_->decode(bytes_.mid(2));
    bytes_.clear();
  }
  consumed_ = offset_;
}

TextLineReader::~TextLineReader() = default;

bool TextLineReader::fill() {
  if (eof_) return false;
  const QByteArray more = file_.read(kBlock);
  if (more.isEmpty()) {
    eof_ = true;
    return false;
  }
  if (decoder_) {
    // Dropping the consumed prefix before appending keeps the buffer to about one line plus one
    // block.
    text_.remove(0, offset_);
    offset_ = 0;
    text_ += decoder_->decode(more);
  } else {
    bytes_.remove(0, offset_);
    offset_ = 0;
    bytes_ += more;
  }
  return true;
}

QString TextLineReader::decode(const char* data, qsizetype size) const {
  if (IsValidUtf8(data, size)) return QString::fromUtf8(data, size);
  return fromAnsi(data, size);
}

bool TextLineReader::readLine(QString& line) {
  hadCR_ = false;
  if (decoder_) {
    qsizetype lf;
    while ((lf = text_.indexOf(u'\n', offset_)) < 0)
      if (!fill()) break;
    if (lf < 0 && offset_ >= text_.size()) return false;
    const qsizetype end = lf < 0 ? text_.size() : lf;
    qsizetype stop = end;
    if (stop > offset_ && text_[stop - 1] == u'\r') {
      --stop;
      hadCR_ = true;
    }
    line = text_.mid(offset_, stop - offset_);
    // Each UTF-16 code unit is two file bytes, so a 10-unit line plus its LF adds 22.
    consumed_ += 2 * ((lf < 0 ? end : lf + 1) - offset_);
    offset_ = lf < 0 ? end : lf + 1;
    return true;
  }
  qsizetype lf;
  while ((lf = bytes_.indexOf('\n', offset_)) < 0)
    if (!fill()) break;
  if (lf < 0 && offset_ >= bytes_.size()) return false;
  const qsizetype end = lf < 0 ? bytes_.size() : lf;
  qsizetype stop = end;
  if (stop > offset_ && bytes_[stop - 1] == '\r') {
    --stop;
    hadCR_ = true;
  }
  // Decoding each line on its own lets a file mix valid UTF-8 lines with lines that are not.
  line = decode(bytes_.constData() + offset_, stop - offset_);
  const qsizetype next = lf < 0 ? end : lf + 1;
  consumed_ += next - offset_;
  offset_ = next;
  return true;
}

}  // namespace vx
