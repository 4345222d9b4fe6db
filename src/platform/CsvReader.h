#pragma once
// Streaming reader of delimited text (RFC 4180): fields separated by a delimiter, records by
// line ends; a field in double quotes may hold delimiters, line breaks and doubled quotes.
// Lenient where files in the wild are: a quote inside an unquoted field is kept as it is, text
// after a closing quote is appended, and a quote left open runs to the end of the file.
// Decoding is TextLineReader's (byte-order mark, else UTF-8 or ANSI line by line).
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/TextLineReader.h"

namespace vx {

class CsvReader {
 public:
  // Throws std::runtime_error when the file cannot be opened.
  explicit CsvReader(const QString& fileName, QChar delimiter = u',');

  // The next record's fields; false at the end of the file. Lines that are wholly empty are
  // skipped unless keepEmptyLines is set (they then give one empty field). A line break inside
  // a quoted field is kept as it was written (CR LF or LF).
  bool readRecord(QStringList& fields);
  bool keepEmptyLines = false;

  // 1-based number of the last line of the record just read.
  qint64 lineNumber() const { return line_; }
  TextEncoding encoding() const { return lines_.encoding(); }
  qint64 position() const { return lines_.position(); }
  qint64 size() const { return lines_.size(); }

 private:
  TextLineReader lines_;
  QChar delimiter_;
  qint64 line_ = 0;
};

// The whole file as rows of fields (for small lists such as dictionaries and word lists).
// Throws std::runtime_error when the file cannot be opened.
std::vector<QStringList> ReadDelimitedFile(const QString& fileName, QChar delimiter = u',');

}  // namespace vx
