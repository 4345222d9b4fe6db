#pragma once
// Reading workbooks: XLSX and ODS through an own reader over the zip container and its XML
// parts, old XLS (BIFF) through FreeXL. Every import of tables reads spreadsheets here.
//
// A cell gives its value as text: texts as written (line breaks kept), numbers in their
// shortest form ("1234.5", "7"), dates as "yyyy-MM-dd", date-times as "yyyy-MM-dd hh:mm:ss",
// times as "hh:mm:ss", truth values as "TRUE"/"FALSE", errors as their code ("#DIV/0!").
// Failures throw std::runtime_error with a reason a user can act on.
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace vx {

class Worksheet {
 public:
  QString title;

  // The used extent: one past the last row and column that hold a value.
  int rowCount() const { return rows_.empty() ? 0 : rows_.rbegin()->first + 1; }
  int columnCount() const { return columns_; }
  // The cell's text; empty for an empty cell or one outside the sheet.
  QString cell(int row, int column) const;
  // Stores a value; empty texts are not stored.
  void setCell(int row, int column, const QString& text);
  // The non-empty cells of one row, by column.
  const std::map<int, QString>* row(int row) const;

 private:
  std::map<int, std::map<int, QString>> rows_;
  int columns_ = 0;
};

class Workbook {
 public:
  enum class Kind { Xlsx, Ods, Xls };

  // Reads the list of worksheets; throws when the file is not a workbook that can be read.
  // The kind comes from the content (zip container or old compound file), not the name.
  explicit Workbook(const QString& fileName);

  Kind kind() const { return kind_; }
  const QStringList& sheetTitles() const { return titles_; }
  int sheetCount() const { return int(titles_.size()); }
  // Reads one worksheet's cells (0-based index).
  Worksheet readSheet(int index) const;

 private:
  QString file_;
  Kind kind_ = Kind::Xlsx;
  QStringList titles_;
  QStringList parts_;  // XLSX: the worksheet part of each sheet
  bool date1904_ = false;
};

// The column letters of a 0-based column: 0 "A", 25 "Z", 26 "AA", 702 "AAA".
QString ColumnLetters(int column);

// The first worksheet of a workbook as rows of cell texts, each row as wide as the sheet's used
// extent (the dictionary imports read their lists this way). Throws like Workbook.
std::vector<QStringList> ReadFirstWorksheet(const QString& fileName);

}  // namespace vx
