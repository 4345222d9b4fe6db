/*
 * Splits delimited text into records, using a four-state machine fed line by line from
 * TextLineReader. readRecord first skips empty lines unless keepEmptyLines is set, then scans the
 * line character by character. Only when a line ends inside quotes does it read the next line,
 * adding the line break to the field. line_ counts every line read, including skipped and
 * continued ones.
 */
#include "platform/CsvReader.h"

namespace vx {

CsvReader::CsvReader(const QString& fileName, QChar delimiter)
    : lines_(fileName), delimiter_(delimiter) {}

bool CsvReader::readRecord(QStringList& fields) {
  fields.clear();
  QString line;
  for (;;) {
    if (!lines_.readLine(line)) return false;
    ++line_;
    if (!line.isEmpty() || keepEmptyLines) break;
  }
  // After a closing quote, a second quote is a literal, a delimiter ends the field, and any other
  // character continues it unquoted: "a""b",c gives a"b and c, and "ab"x gives abx.
  enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
  State state = State::FieldStart;
  QString field;
  for (;;) {
    const QChar* p = line.constData();
    const QChar* const end = p + line.size();
    for (; p != end; ++p) {
      const QChar c = *p;
      switch (state) {
        case State::FieldStart:
          if (c == u'"') {
            state = State::Quoted;
          } else if (c == delimiter_) {
            fields.append(QString());
          } else {
            field.append(c);
            state = State::Unquoted;
          }
          break;
        case State::Unquoted:
          if (c == delimiter_) {
            fields.append(field);
            field.clear();
            state = State::FieldStart;
          } else {
            field.append(c);
          }
          break;
        case State::Quoted:
          if (c == u'"')
            state = State::QuoteInQuoted;
          else
            field.append(c);
          break;
        case State::QuoteInQuoted:
          if (c == u'"') {
            field.append(c);
            state = State::Quoted;
          } else if (c == delimiter_) {
            fields.append(field);
            field.clear();
            state = State::FieldStart;
          } else {
            field.append(c);
            state = State::Unquoted;
          }
          break;
      }
    }
    if (state != State::Quoted) break;
    // A line break inside quotes belongs to the field.
    const bool cr = lines_.lineHadCR();
    if (!lines_.readLine(line)) break;
    ++line_;
    field.append(cr ? QStringLiteral("\r\n") : QStringLiteral("\n"));
  }
  // The last field is appended even when empty, so "a," gives two fields, the second one empty.
  fields.append(field);
  return true;
}

std::vector<QStringList> ReadDelimitedFile(const QString& fileName, QChar delimiter) {
  CsvReader reader(fileName, delimiter);
  std::vector<QStringList> rows;
  QStringList fields;
  while (reader.readRecord(fields)) rows.push_back(fields);
  return rows;
}

}  // namespace vx
