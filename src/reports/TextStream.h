#pragma once
// Delimited text files analysed column by column in the background: for each column a type
// code ("U" no value yet, "S" text, "I" whole number, "F" decimal number, "D" date, "T" time,
// "DT" date and time), the longest value in bytes, the header name and the description, and
// the file's encoding facts. The data-source writer declares its columns from this analysis.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vx {

struct TextStreamSettings {
  char FieldDelimiter = '\t';
  char QuoteChar = '"';
  bool IgnoreQuote = false;
  char RecordDelimiter = 0;  // 0: CR or LF
  bool ContainsFieldName = true;
  int FieldNameRowStartsAt = 1;
  bool ContainsDescription = false;
  int DescriptionRowStartsAt = 0;
  int DataRowStartsAt = 2;
  bool ProcessEmptyRecords = true;
  int MaxRecordSize = 1048576;
  int BufferSize = 0;  // 0: chosen from the file, the free memory and the block size
  int ProgressUpdateInterval = 1000;
  bool ExtendedDateTimeCheck = false;
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
};

struct TextStreamResult {
  QString AnalysisResult;  // columns joined by char 29, their parts by char 30
  QString Error;
  bool HasBOM = false;
  bool IsASCII = false;
  bool IsUTF8 = false;
  quint32 NumberOfRecords = 0;
  bool WasCancelled = false;
  bool finished = false;  // the finished event was due (not after an open or empty-file error)
  quint32 elapsedMs = 0;
};

using TextStreamProgress = std::function<void(qint64 size, qint64 position)>;

// Reads the whole file on the calling thread. `progress` is called at the start, every
// ProgressUpdateInterval milliseconds and at the end.
TextStreamResult AnalyseDelimitedFile(const QString& fileName, const TextStreamSettings& settings,
                                      const std::atomic<bool>& cancel,
                                      const TextStreamProgress& progress = {});

// The read buffer for a file: the largest power-of-two step from 4 MiB down to 256 bytes that
// the size exceeds (else 128), at most half the free memory, cut to whole blocks.
qint64 TextStreamBufferSize(qint64 fileSize, qint64 availableMemory, qint64 blockSize);

enum class DateTimeKind { Date, Time, DateTime };
// Lenient date/time recognition: the locale's and the usual numeric and named-month forms.
bool ClassifyDateTimeText(const QString& text, QDateTime& value, DateTimeKind& kind);

class TtwTextStream {
 public:
  TtwTextStream();
  ~TtwTextStream();
  TtwTextStream(const TtwTextStream&) = delete;
  TtwTextStream& operator=(const TtwTextStream&) = delete;

  QString FileName;
  TextStreamSettings settings;
  bool DLLCall = false;  // events on the worker instead of the caller's thread
  std::function<void(qint64 size, qint64 position)> OnAnalyseProgressUpdate;
  std::function<void(quint32 elapsedMs, bool cancelled)> OnAnalyseFinished;

  // Starts the analysis unless one runs. With `waitForCompletion` returns once the worker has
  // ended, handling the caller's events every `sleepInterval` milliseconds meanwhile.
  void Analyse(bool waitForCompletion, quint16 sleepInterval = 100);
  void Cancel() { cancel_ = true; }

  bool IsWorking() const { return working_; }
  QString AnalysisResult() const;
  QString Error() const;
  bool HasError() const { return !Error().isEmpty(); }
  bool HasBOM() const;
  bool IsASCII() const;
  bool IsUTF8() const;
  quint32 NumberOfRecords() const;
  bool WasCancelled() const;

 private:
  void join();

  std::unique_ptr<QObject> context_;  // lives on the caller's thread; receives the events
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> working_{false};
  mutable std::mutex mutex_;
  TextStreamResult result_;
};

}  // namespace vx
