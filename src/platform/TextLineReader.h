#pragma once
// Streaming reader of text files whose encoding is not declared: delimited data, lists and
// old documents. A byte-order mark decides (UTF-8, UTF-16 little or big endian); without one,
// each line is read as UTF-8 when its bytes are valid UTF-8 and as ANSI (Windows-1252)
// otherwise, so that files mixing both still read as their writer meant.
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <memory>

namespace vx {

enum class TextEncoding { Utf8OrAnsi, Utf8Bom, Utf16LE, Utf16BE };

class TextLineReader {
 public:
  // Throws std::runtime_error when the file cannot be opened.
  explicit TextLineReader(const QString& fileName);
  ~TextLineReader();
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // The next line without its line end (LF, CR LF); false at the end of the file. A last line
  // without a line end is kept.
  bool readLine(QString& line);
  // The line just read ended with CR LF.
  bool lineHadCR() const { return hadCR_; }
  TextEncoding encoding() const { return encoding_; }
  // Bytes consumed so far and the file size, for progress.
  qint64 position() const { return consumed_; }
  qint64 size() const { return size_; }

 private:
  bool fill();
  QString decode(const char* data, qsizetype size) const;

  QFile file_;
  TextEncoding encoding_ = TextEncoding::Utf8OrAnsi;
  QByteArray bytes_;  // undecoded bytes (8-bit encodings)
  QString text_;      // decoded, not yet returned (UTF-16 encodings)
  qsizetype offset_ = 0;
  std::unique_ptr<QStringDecoder> decoder_;
  bool eof_ = false;
  bool hadCR_ = false;
  qint64 consumed_ = 0;
  qint64 size_ = 0;
};

}  // namespace vx
