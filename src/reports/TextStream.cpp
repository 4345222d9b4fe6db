/*
 * Scans a delimited text file in one pass, byte by byte, splitting it into records and fields with
 * quote handling. For each data column it keeps a type code and the longest value in bytes, and
 * alongside it checks whether the bytes form valid UTF-8. The helpers below choose a column's
 * first type and test later values against date, time and date-time formats. AnalyseDelimitedFile
 * also collects the header and description rows, counts records and packs the columns into one
 * string using chars 29 and 30. TtwTextStream runs that function on a worker thread, keeps the
 * result under a mutex and forwards progress and finish events, either directly or queued to an
 * object on the caller's thread.
 */
#include "reports/TextStream.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <chrono>
#include <vector>

namespace vx {

namespace {

// Char 29 separates columns and char 30 separates the parts of one column. The header and
// description rows are also joined with char 29 while scanning and split again at the end.
constexpr char kColumnSep = 29;
constexpr char kPartSep = 30;

struct Column {
  QByteArray type;  // empty until the first data value
  int width = 0;
};

// A strict check: only the fixed ISO-style formats and the system locale's short format count. It
// decides a first type and whether a date column keeps its type.
bool ConvertsAs(const QString& text, DateTimeKind kind) {
  const QLocale locale = QLocale::system();
  switch (kind) {
    case DateTimeKind::DateTime:
      for (const QString& f :
           {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
            QStringLiteral("yyyy-MM-dd HH:mm"), locale.dateTimeFormat(QLocale::ShortFormat)})
        if (QDateTime::fromString(text, f).isValid()) return true;
      return false;
    case DateTimeKind::Date:
      for (const QString& f :
           {QStringLiteral("yyyy-MM-dd"), locale.dateFormat(QLocale::ShortFormat)})
        if (QDate::fromString(text, f).isValid()) return true;
      return false;
    case DateTimeKind::Time:
      for (const QString& f : {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm"),
                               locale.timeFormat(QLocale::ShortFormat)})
        if (QTime::fromString(text, f).isValid()) return true;
      return false;
  }
  return false;
}

QByteArray KindCode(DateTimeKind kind) {
  switch (kind) {
    case DateTimeKind::Date:
      return "D";
    case DateTimeKind::Time:
      return "T";
    case DateTimeKind::DateTime:
      return "DT";
  }
  return "S";
}

// Any code other than "D" or "T" is treated as date-time, so callers pass only "D", "T" or "DT".
// With extended checking, a lenient match counts only when it is of the same kind.
bool ConvertsAsCode(const QString& text, const QByteArray& code, bool extended) {
  const DateTimeKind kind = code == "D"   ? DateTimeKind::Date
                            : code == "T" ? DateTimeKind::Time
                                          : DateTimeKind::DateTime;
  if (ConvertsAs(text, kind)) return true;
  if (!extended) return false;
  QDateTime value;
  DateTimeKind found;
  return ClassifyDateTimeText(text, value, found) && found == kind;
}

// An empty value gives "U" so that a later value decides. Numbers are recognised from the flags
// set by addData. Text is tried as date-time, then date, then time, so "12:30" ends as "T". The
// bytes are read as Latin-1 whatever the file's encoding.
QByteArray FirstType(const QByteArray& value, bool numeric, bool floating, bool extended) {
  if (value.isEmpty()) return "U";
  if (numeric) return floating ? "F" : "I";
  const QString text = QString::fromLatin1(value);
  for (DateTimeKind kind : {DateTimeKind::DateTime, DateTimeKind::Date, DateTimeKind::Time})
    if (ConvertsAs(text, kind)) return KindCode(kind);
  if (extended) {
    QDateTime v;
    DateTimeKind kind;
    if (ClassifyDateTimeText(text, v, kind)) return KindCode(kind);
  }
  return "S";
}

}  // namespace

// Example: a 10,000-byte file first exceeds the 8192 step, so the size is 8192. A 4096-byte block
// leaves it at 8192, while a 3000-byte block cuts it to 6000. A file of 200 bytes exceeds no step
// and gets 128.
qint64 TextStreamBufferSize(qint64 fileSize, qint64 availableMemory, qint64 blockSize) {
  qint64 size = 128;
  for (qint64 step = qint64(4) << 20; step >= 256; step /= 2)
    if (fileSize > step) {
      size = step;
      break;
    }
  // Free memory matters only when it is smaller than the chosen size, which is then replaced by
  // half of that memory.
  if (availableMemory > 0 && availableMemory < size) size = availableMemory / 2;
  if (blockSize <= 0) blockSize = 4096;
  if (size > blockSize) size -= size % blockSize;
  // At least 3 bytes, so the first read can hold a whole UTF-8 byte order mark.
  return std::max<qint64>(size, 3);
}

// Trims the text, then tries the date-time formats, then the dates, then the times; the first
// match wins and is stored in `value`.
bool ClassifyDateTimeText(const QString& text, QDateTime& value, DateTimeKind& kind) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  const QLocale locale = QLocale::system();
  const QStringList dateTimes{
      locale.dateTimeFormat(QLocale::ShortFormat), locale.dateTimeFormat(QLocale::LongFormat),
      QStringLiteral("yyyy-MM-dd HH:mm:ss"),       QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
      QStringLiteral("yyyy-MM-dd HH:mm"),          QStringLiteral("yyyy/MM/dd HH:mm:ss"),
      QStringLiteral("d/M/yyyy H:mm:ss"),          QStringLiteral("M/d/yyyy h:mm:ss AP"),
      QStringLiteral("d.M.yyyy H:mm:ss")};
  for (const QString& f : dateTimes) {
    const QDateTime dt = QDateTime::fromString(t, f);
    if (dt.isValid()) {
      value = dt;
      kind = DateTimeKind::DateTime;
      return true;
    }
  }
  const QStringList dates{locale.dateFormat(QLocale::ShortFormat),
                          locale.dateFormat(QLocale::LongFormat),
                          QStringLiteral("yyyy-MM-dd"),
                          QStringLiteral("yyyy/MM/dd"),
                          QStringLiteral("d/M/yyyy"),
                          QStringLiteral("d.M.yyyy"),
                          QStringLiteral("d MMM yyyy"),
                          QStringLiteral("d MMMM yyyy"),
                          QStringLiteral("MMM d, yyyy"),
                          QStringLiteral("MMMM d, yyyy")};
  for (const QString& f : dates) {
    const QDate d = QDate::fromString(t, f);
    if (d.isValid()) {
      value = QDateTime(d, QTime(0, 0));
      kind = DateTimeKind::Date;
      return true;
    }
  }
  const QStringList times{locale.timeFormat(QLocale::ShortFormat),
                          locale.timeFormat(QLocale::LongFormat),
                          QStringLiteral("H:mm:ss"),
                          QStringLiteral("H:mm"),
                          QStringLiteral("h:mm AP"),
                          QStringLiteral("h:mm:ss AP")};
  for (const QString& f : times) {
    const QTime tm = QTime::fromString(t, f);
    if (tm.isValid()) {
      // Values that are only a time get the fixed date 1899-12-30.
      value = QDateTime(QDate(1899, 12, 30), tm);
      kind = DateTimeKind::Time;
      return true;
    }
  }
  return false;
}

TextStreamResult AnalyseDelimitedFile(const QString& fileName, const TextStreamSettings& s,
                                      const std::atomic<bool>& cancel,
                                      const TextStreamProgress& progress) {
  TextStreamResult r;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    r.Error = QStringLiteral("Error opening file ") + fileName + QStringLiteral(" : ") +
              file.errorString() + u'.';
    return r;
  }
  const qint64 size = file.size();
  if (size == 0) {
    r.Error = QStringLiteral("File ") + fileName + QStringLiteral(" is empty.");
    return r;
  }
  // A BufferSize of 0 or less is computed from the file size, the free physical pages and the file
  // system's block size, with 4096 when statvfs fails.
  qint64 bufferSize = s.BufferSize;
  if (bufferSize <= 0) {
    const qint64 pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    struct statvfs fs {};
    const qint64 block =
        statvfs(QFile::encodeName(fileName).constData(), &fs) == 0 ? qint64(fs.f_bsize) : 4096;
    bufferSize =
        TextStreamBufferSize(size, pages > 0 && pageSize > 0 ? pages * pageSize : 0, block);
  } else {
    bufferSize = std::max(bufferSize, qint64(3));
  }
  auto report = [&](qint64 position) {
    if (progress) progress(size, position);
  };
  report(0);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point lastProgress = start;

  // Encoding facts.
  bool utf8Checking = true, utf8Failed = false, highByte = false;
  int pendingContinuations = 0, completedSequences = 0;

  // Record and field state.
  QByteArray field, headers, descriptions;
  bool firstHeader = true, firstDescription = true;
  std::vector<Column> columns;
  // The row number is 1-based and advances only on non-empty records, so blank lines do not shift
  // the header, description or data row positions.
  int row = 1, column = 0;
  qint64 recordBytes = 0;
  // quotePending follows a quote met inside quotes; the next byte decides whether that quote was
  // doubled or closed the field.
  bool inQuotes = false, quotePending = false, atFieldStart = true;
  // Per-field number flags, updated by addData and reset by endField.
  bool numeric = true, floating = false, signSeen = false, digitOrSeparator = false;
  // Set after a record end so that one following CR or LF is skipped, making CRLF a single record
  // end.
  bool absorbNext = false;
  unsigned char previous = 0, endedBy = 0;
  quint32 records = 0;
  bool failed = false;

  // The header and description rows are tested first. Rows before DataRowStartsAt that are neither
  // are skipped. Every field still advances the column index.
  auto endField = [&] {
    if (s.ContainsFieldName && row == s.FieldNameRowStartsAt) {
      if (!firstHeader) headers += kColumnSep;
      headers += field;
      firstHeader = false;
    } else if (s.ContainsDescription && row == s.DescriptionRowStartsAt) {
      if (!firstDescription) descriptions += kColumnSep;
      descriptions += field;
      firstDescription = false;
    } else if (row >= s.DataRowStartsAt) {
      // Columns grow when a wider record appears; shorter records leave later columns unchanged.
      if (column >= int(columns.size())) columns.resize(std::size_t(column) + 1);
      Column& c = columns[std::size_t(column)];
      // The width counts bytes, so a multi-byte UTF-8 character adds more than one.
      c.width = std::max(c.width, int(field.size()));
      // A column whose first values are empty has no type yet: its first value decides.
      if (c.type.isEmpty() || c.type == "U") {
        c.type = FirstType(field, numeric, floating, s.ExtendedDateTimeCheck);
      } else if (!field.isEmpty()) {
        if (!numeric) {
          if (c.type == "F" || c.type == "I")
            c.type = "S";
          else if ((c.type == "DT" || c.type == "D" || c.type == "T") &&
                   !ConvertsAsCode(QString::fromLatin1(field), c.type, s.ExtendedDateTimeCheck))
            c.type = "S";
        } else if (c.type == "D" || c.type == "DT" || c.type == "T") {
          c.type = "S";
        } else if (c.type == "I") {
          if (field.size() > 9)
            c.type = "S";
          else if (floating)
            c.type = "F";
        }
      }
    }
    ++column;
    field.clear();
    // The state for the next field is reset here, whether it starts a new column or a new record.
    atFieldStart = true;
    numeric = true;
    floating = signSeen = digitOrSeparator = false;
  };
  // A record with no bytes neither ends a field nor advances the row. It is counted only in the
  // data area when ProcessEmptyRecords is set.
  auto endRecord = [&] {
    if (recordBytes == 0) {
      if (row >= s.DataRowStartsAt && s.ProcessEmptyRecords) ++records;
    } else {
      endField();
      if (row >= s.DataRowStartsAt) ++records;
      ++row;
    }
    column = 0;
    recordBytes = 0;
    inQuotes = quotePending = false;
  };
  // A value stays numeric with digits, thousand separators anywhere, at most one decimal separator
  // and one sign before any digit. Example: "-1,234.5" is a decimal number, while "1-2" and
  // "1.2.3" are text.
  auto addData = [&](unsigned char b) {
    field += char(b);
    atFieldStart = false;
    if (!numeric) return;
    if (b >= '0' && b <= '9') {
      digitOrSeparator = true;
    } else if (b == static_cast<unsigned char>(s.DecimalSeparator)) {
      if (floating) numeric = false;
      floating = true;
      digitOrSeparator = true;
    } else if (b == static_cast<unsigned char>(s.ThousandSeparator)) {
      digitOrSeparator = true;
    } else if (b == '+' || b == '-') {
      if (signSeen || digitOrSeparator) numeric = false;
      signSeen = true;
    } else {
      numeric = false;
    }
  };

  QByteArray buffer;
  buffer.resize(bufferSize);
  qint64 position = 0;
  bool first = true;
  while (!failed) {
    const qint64 got = file.read(buffer.data(), bufferSize);
    if (got <= 0) break;
    qint64 i = 0;
    if (first) {
      first = false;
      // The byte order mark is looked for only in the first read. It is skipped and ends UTF-8
      // checking, because the mark alone makes IsUTF8 true.
      if (got > 2 && size > 2 && uchar(buffer[0]) == 0xEF && uchar(buffer[1]) == 0xBB &&
          uchar(buffer[2]) == 0xBF) {
        r.HasBOM = true;
        utf8Checking = false;
        i = 3;
      }
    }
    for (; i < got; ++i) {
      // Cancellation is checked before every byte, so Cancel stops the scan almost at once.
      if (cancel.load(std::memory_order_relaxed)) {
        r.WasCancelled = true;
        failed = true;
        break;
      }
      // The clock is read only when the file position is a multiple of 4096, and progress is
      // reported at most once per ProgressUpdateInterval.
      if (((position + i) & 0xFFF) == 0) {
        const Clock::time_point now = Clock::now();
        if (now - lastProgress >= std::chrono::milliseconds(s.ProgressUpdateInterval)) {
          lastProgress = now;
          report(position + i);
        }
      }
      const unsigned char b = uchar(buffer[i]);
      if (b >= 0x80) highByte = true;
      // A lead byte sets how many continuation bytes must follow. A missing continuation, a stray
      // continuation or a lead byte of 0xF8 or more fails the check for the rest of the file.
      // completedSequences counts finished multi-byte sequences.
      if (utf8Checking) {
        if (pendingContinuations > 0) {
          if ((b & 0xC0) != 0x80) {
            utf8Checking = false;
            utf8Failed = true;
          } else if (--pendingContinuations == 0) {
            ++completedSequences;
          }
        } else if ((b & 0xE0) == 0xC0) {
          pendingContinuations = 1;
        } else if ((b & 0xF0) == 0xE0) {
          pendingContinuations = 2;
        } else if ((b & 0xF8) == 0xF0) {
          pendingContinuations = 3;
        } else if ((b & 0xF8) == 0xF8 || (b & 0xC0) == 0x80) {
          utf8Checking = false;
          utf8Failed = true;
        }
      }
      // The byte before this one, kept to tell CRLF apart from a repeated end byte.
      const unsigned char before = previous;
      previous = b;
      if (absorbNext) {
        absorbNext = false;
        // Only CR or LF is skipped; any other byte after a record end is handled normally.
        if (b == '\r' || b == '\n') continue;
      }
      const bool isRecordEnd =
          s.RecordDelimiter == 0 ? (b == '\r' || b == '\n') : b == uchar(s.RecordDelimiter);
      if (!s.IgnoreQuote) {
        const unsigned char quote = uchar(s.QuoteChar);
        // A quote right after a quote inside a quoted field adds one literal quote, so "a""b"
        // yields a"b. Any other byte closes the field and falls through to the record and field
        // checks.
        if (quotePending) {
          quotePending = false;
          if (b == quote) {
            ++recordBytes;
            addData(b);
            continue;
          }
          inQuotes = false;  // the quote closed the field; b is handled below
        } else if (inQuotes) {
          ++recordBytes;
          if (b == quote)
            quotePending = true;
          else
            addData(b);
          if (recordBytes > s.MaxRecordSize) {
            r.Error = QStringLiteral("Record size exceeds maximum allowed.");
            failed = true;
            break;
          }
          continue;
        } else if (b == quote && atFieldStart) {
          inQuotes = true;
          atFieldStart = false;
          ++recordBytes;
          continue;
        }
      }
      if (isRecordEnd) {
        endedBy = b;
        // Absorption is skipped when the end byte repeats the byte before it.
        absorbNext = endedBy != before;
        endRecord();
        continue;
      }
      ++recordBytes;
      if (recordBytes > s.MaxRecordSize) {
        r.Error = QStringLiteral("Record size exceeds maximum allowed.");
        failed = true;
        break;
      }
      if (b == uchar(s.FieldDelimiter))
        endField();
      else
        addData(b);
    }
    position += got;
  }
  // A last record without a trailing line end still ends its field and counts as a record.
  if (!failed && recordBytes > 0) {
    endField();
    if (row >= s.DataRowStartsAt) ++records;
    recordBytes = 0;
  }
  // A file that ends in the middle of a multi-byte sequence is not UTF-8.
  if (utf8Checking && pendingContinuations > 0) utf8Failed = true;

  // finished is set after cancellation or a record-size error as well, so the finished event still
  // fires. The column analysis is left empty in those cases.
  r.finished = true;
  r.elapsedMs =
      quint32(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  if (failed) return r;

  // UTF-8 needs a byte order mark, or no invalid bytes plus at least one complete multi-byte
  // sequence. A pure ASCII file therefore gives IsUTF8 false and IsASCII true.
  r.IsUTF8 = r.HasBOM || (!utf8Failed && completedSequences > 0);
  // Bytes above 127 that are not UTF-8 (Latin-1, a code page) are not ASCII either.
  r.IsASCII = !r.HasBOM && !highByte;
  auto decode = [&](const QByteArray& bytes) {
    return r.IsUTF8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
  };
  const QList<QByteArray> names =
      s.ContainsFieldName ? headers.split(kColumnSep) : QList<QByteArray>{};
  const QList<QByteArray> descs =
      s.ContainsDescription ? descriptions.split(kColumnSep) : QList<QByteArray>{};
  QStringList parts;
  const QChar sep = QChar(kPartSep);
  auto columnText = [&](const QString& type, const QString& width, int k) {
    QString name =
        s.ContainsFieldName ? (k < names.size() ? decode(names[k]) : QString()) : QString(sep);
    const QString desc = k < descs.size() ? decode(descs[k]) : QString();
    return type + sep + width + sep + name + sep + desc;
  };
  // With no data rows, the columns come from the header and description rows, with empty type and
  // width.
  if (columns.empty()) {
    const int count = int(std::max(names.size(), descs.size()));
    for (int k = 0; k < count; ++k) parts << columnText({}, {}, k);
  } else {
    for (int k = 0; k < int(columns.size()); ++k) {
      const Column& c = columns[std::size_t(k)];
      parts << columnText(QString::fromLatin1(c.type.isEmpty() ? "U" : c.type),
                          QString::number(c.width), k);
    }
  }
  r.AnalysisResult = parts.join(QChar(kColumnSep));
  r.NumberOfRecords = records;
  report(size);
  return r;
}

// The context object belongs to the constructing thread, and queued events run there.
TtwTextStream::TtwTextStream() : context_(std::make_unique<QObject>()) {}

// Cancels and waits for the worker so it never outlives the object whose members it uses.
TtwTextStream::~TtwTextStream() {
  cancel_ = true;
  join();
}

void TtwTextStream::join() {
  if (worker_.joinable()) worker_.join();
}

// Returns silently while a run is active. An empty or missing file name is reported as an error
// without starting a worker. The file name, settings and callbacks are copied into the worker, so
// changing the public fields during a run has no effect on it.
void TtwTextStream::Analyse(bool waitForCompletion, quint16 sleepInterval) {
  if (working_) return;
  join();
  {
    std::lock_guard lock(mutex_);
    result_ = TextStreamResult();
    if (FileName.isEmpty()) {
      result_.Error = QStringLiteral("File name not specified.");
      return;
    }
    if (!QFileInfo::exists(FileName)) {
      result_.Error = QStringLiteral("File ") + FileName + QStringLiteral(" not found.");
      return;
    }
  }
  cancel_ = false;
  working_ = true;
  QObject* context = context_.get();
  const bool direct = DLLCall;
  auto progressEvent = OnAnalyseProgressUpdate;
  auto finishedEvent = OnAnalyseFinished;
  worker_ = std::thread(
      [this, context, direct, progressEvent, finishedEvent, file = FileName, settings = settings] {
        auto progress = [&](qint64 size, qint64 position) {
          if (!progressEvent) return;
          if (direct)
            progressEvent(size, position);
          else
            QMetaObject::invokeMethod(
                context, [progressEvent, size, position] { progressEvent(size, position); },
                Qt::QueuedConnection);
        };
        // The worker reads cancel_ directly, so Cancel or the destructor stops the scan at the
        // next byte.
        TextStreamResult r = AnalyseDelimitedFile(file, settings, cancel_, progress);
        const bool finished = r.finished;
        const quint32 elapsed = r.elapsedMs;
        const bool cancelled = r.WasCancelled;
        {
          std::lock_guard lock(mutex_);
          // The result is stored before the finished event, so a handler that reads the getters
          // sees this run's values.
          result_ = std::move(r);
        }
        if (finished && finishedEvent) {
          if (direct)
            finishedEvent(elapsed, cancelled);
          else
            QMetaObject::invokeMethod(
                context, [finishedEvent, elapsed, cancelled] { finishedEvent(elapsed, cancelled); },
                Qt::QueuedConnection);
        }
        // working_ is cleared last, after the finished event was sent. With DLLCall set, IsWorking
        // is still true inside the handler.
        working_ = false;
      });
  if (!waitForCompletion) return;
  // Events are processed while waiting, so queued progress events reach the caller. The sleep
  // lasts at least 1 ms even when sleepInterval is 0.
  while (working_) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int>(sleepInterval, 1)));
  }
  join();
  // Delivers the finished event that was queued just before working_ was cleared.
  QCoreApplication::processEvents();
}

QString TtwTextStream::AnalysisResult() const {
  // Every getter locks because the worker thread replaces result_.
  std::lock_guard lock(mutex_);
  return result_.AnalysisResult;
}
QString TtwTextStream::Error() const {
  std::lock_guard lock(mutex_);
  return result_.Error;
}
bool TtwTextStream::HasBOM() const {
  std::lock_guard lock(mutex_);
  return result_.HasBOM;
}
bool TtwTextStream::IsASCII() const {
  std::lock_guard lock(mutex_);
  return result_.IsASCII;
}
bool TtwTextStream::IsUTF8() const {
  std::lock_guard lock(mutex_);
  return result_.IsUTF8;
}
quint32 TtwTextStream::NumberOfRecords() const {
  std::lock_guard lock(mutex_);
  return result_.NumberOfRecords;
}
bool TtwTextStream::WasCancelled() const {
  std::lock_guard lock(mutex_);
  return result_.WasCancelled;
}

}  // namespace vx
