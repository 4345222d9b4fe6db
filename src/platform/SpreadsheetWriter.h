#pragma once
// Writing workbooks: XLSX through libxlsxwriter (constant memory: rows go out in order and are
// not kept), ODS through an own writer over libzip. Every export of tables writes its workbooks
// here, one sheet each.
//
//   auto book = NewSpreadsheetWriter("/tmp/t.xlsx", "Data");
//   book->setColumnWidth(0, 120);
//   book->writeText(0, 0, "Word", heading);
//   book->writeNumber(1, 1, 12.5, 1, {});
//   book->close();   // throws std::runtime_error on failure
//
// Cells must be written row by row, each row's cells from left to right.
#include <QColor>
#include <QDateTime>
#include <QString>
#include <memory>

namespace vx {

// How a cell looks. Fields left at their defaults are not written.
struct SpreadsheetCellStyle {
  QString fontName;
  double fontSize = 0;
  bool bold = false, italic = false, underline = false, strikeOut = false;
  QColor color;       // text; invalid: automatic
  QColor background;  // invalid: none
  enum class Align { General, Left, Center, Right } align = Align::General;
  bool wrap = false;
  bool verticalCenter = false;

  bool operator==(const SpreadsheetCellStyle&) const = default;
};

class SpreadsheetWriter {
 public:
  virtual ~SpreadsheetWriter() = default;
  // Width in pixels of the grid (converted to the workbook's own unit); 0 leaves the default.
  virtual void setColumnWidth(int column, int pixels) = 0;
  virtual void setRowHeight(int row, int pixels) = 0;
  virtual void writeText(int row, int column, const QString& text,
                         const SpreadsheetCellStyle& style) = 0;
  // Shown with the given number of decimals; a negative count leaves the general format.
  virtual void writeNumber(int row, int column, double value, int decimals,
                           const SpreadsheetCellStyle& style) = 0;
  // `fraction` 0.125 is shown as 12.5% with one decimal.
  virtual void writePercent(int row, int column, double fraction, int decimals,
                            const SpreadsheetCellStyle& style) = 0;
  virtual void writeDate(int row, int column, const QDateTime& value, bool withTime,
                         const SpreadsheetCellStyle& style) = 0;
  // Finishes the file. Throws std::runtime_error naming the file when it cannot be written.
  virtual void close() = 0;
};

// By the extension of `fileName` (".xlsx" or ".ods", any letter case); the sheet gets `sheetName`.
// Throws std::runtime_error for another extension. The file is first written beside the target
// and renamed over it when complete.
std::unique_ptr<SpreadsheetWriter> NewSpreadsheetWriter(const QString& fileName,
                                                        const QString& sheetName);

// Rows of texts as the first sheet of a workbook (texts that look like numbers stay texts).
void WriteSpreadsheetRows(const QString& fileName, const std::vector<QStringList>& rows);

}  // namespace vx
