/*
 * Exports the open project's case table as a spreadsheet. WriteProjectWorkbook writes an xlsx
 * directly, or for a name ending .xls writes one into a temporary folder and has LibreOffice
 * convert it. WriteXlsxWorkbook walks the table from its first record to its last, writing a
 * heading row of field names and then one row per record, with the cell kind chosen by field type.
 * Data controls stay disabled during the walk, and the record that was current beforehand is
 * restored afterwards, even when an exception ends the export.
 */
#include "reports/ProjectWorkbook.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <stdexcept>

#include "data/DataModule.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/RtfReader.h"
#include "platform/SpreadsheetWriter.h"
#include "platform/XbaseTable.h"
#include "reports/TableWriters.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Longest text written to one cell, the spreadsheet cell limit; longer documents are truncated and
// counted in `cut`.
constexpr int kMaxCellText = 32767;

// Turns a day count from 30 Dec 1899 into a date-time, rounded to the nearest millisecond; for
// example 1.5 is 36 hours after the origin, 31 Dec 1899 at 12:00.
QDateTime fromDayNumber(double days) {
  static const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
  return origin.addMSecs(qint64(days * 86400000.0 + (days >= 0 ? 0.5 : -0.5)));
}

}  // namespace

static bool WriteXlsxWorkbook(const QString& fileName, int* cutDocuments) {
  TDM& dm = DM();
  XbaseTable& table = dm.Table1;
  auto book = NewSpreadsheetWriter(fileName, QStringLiteral("Haldemir"));
  const SpreadsheetCellStyle plain;
  const int current = dm.GetRecordNum();
  dm.DisableDataControls();
  // Runs on every exit path, including exceptions: it returns to the record that was current
  // before the export when there was one (record > 0), then re-enables data controls; an error
  // from GoToRecord is swallowed because a destructor must not throw.
  struct Restore {
    TDM& dm;
    int record;
    ~Restore() {
      try {
        if (record > 0) dm.GoToRecord(record);
      } catch (...) {
      }
      dm.EnableDataControls();
    }
  } restore{dm, current};

  const int fields = table.fieldCount();
  // Field 0 is skipped throughout, so field f goes in column f - 1 and row 0 holds the headings.
  for (int f = 1; f < fields; ++f) book->writeText(0, f - 1, table.field(f).name, plain);
  // Per-field cache of the image test, indexed by field number.
  std::vector<bool> images(std::size_t(fields), false);
  // At least 1, so the progress percentage never divides by zero.
  const int total = std::max(1, dm.GetFilteredRecordCount());
  QElapsedTimer timer;
  timer.start();
  int row = 0, cut = 0;
  for (table.first(); !table.eof(); table.next()) {
    ++row;
    // Progress is reported at most about every half second, as the share of rows written so far.
    if (timer.elapsed() > 500) {
      timer.restart();
      interaction().showProgress(QStringLiteral("Exporting data"), false, 100.0 * row / total);
    }
    for (int f = 1; f < fields; ++f) {
      const int column = f - 1;
      const DbfValue v = table.value(f);
      // A null value leaves its cell empty.
      if (v.type == DbfValue::Null) continue;
      const int type = table.field(f).typeCode();
      switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
        case ftWord:
          if (VarHasLabels(f))
            book->writeText(row, column, FormatVariableValue(f, v.number), plain);
          else
            book->writeNumber(row, column, v.number, 0, plain);
          break;
        case ftFloat:
        case ftCurrency:
        case ftBCD: {
          // The number of decimals comes from the variable list entry with the same index; -1 is
          // passed when the list has no such entry.
          const VariableInfo* info = f < variableList().size() ? &variableList()[f] : nullptr;
          book->writeNumber(row, column, v.number, info ? info->NbDec : -1, plain);
          break;
        }
        case ftBoolean:
          book->writeText(row, column, v.logical ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                          plain);
          break;
        case ftDate:
        case ftDateTime:
          book->writeDate(row, column, fromDayNumber(v.number), type == ftDateTime, plain);
          break;
        case ftString:
        case ftWideString:
        case ftMemo:
          book->writeText(row, column, v.text, plain);
          break;
        case ftBlob:
        case ftGraphic: {
          if (!images[std::size_t(f)])
            images[std::size_t(f)] = IsImageField(table, table.field(f).name);
          if (images[std::size_t(f)]) {
            book->writeText(row, column, QStringLiteral("<image>"), plain);
            break;
          }
          // A blob that is not an image is read as an RTF document and written as its plain text.
          QString text = RtfToPlainText(v.bytes);
          if (text.size() > kMaxCellText) {
            text.truncate(kMaxCellText);
            ++cut;
          }
          book->writeText(row, column, text, plain);
          break;
        }
        default:
          book->writeText(row, column, QStringLiteral("Unknown variable type"), plain);
      }
    }
  }
  book->close();
  if (cutDocuments) *cutDocuments = cut;
  return true;
}

bool WriteProjectWorkbook(const QString& fileName, int* cutDocuments) {
  // Any name not ending in .xls, in any letter case, is written directly as xlsx; "Data.XLS" takes
  // the conversion path.
  if (!fileName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
    return WriteXlsxWorkbook(fileName, cutDocuments);
  // Excel 97-2003: our own workbook converted by LibreOffice in a private folder.
  QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vx-book-XXXXXX"));
  // The temporary folder and the intermediate data.xlsx inside it are removed when `work` goes out
  // of scope, which happens after the conversion.
  if (!work.isValid())
    throw std::runtime_error(
        QStringLiteral("Cannot write %1: %2").arg(fileName, work.errorString()).toStdString());
  const QString source = work.filePath(QStringLiteral("data.xlsx"));
  WriteXlsxWorkbook(source, cutDocuments);
  ConvertWithLibreOffice(source, fileName, QStringLiteral("xls:MS Excel 97"));
  return true;
}

}  // namespace vx
