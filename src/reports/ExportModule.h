#pragma once
// The export module: grids written as workbooks with one cell type per column, tab files
// written in the format their target's extension names, and grids written as SPSS files.
#include <QString>
#include <QStringList>
#include <vector>

#include "reports/GridTable.h"

namespace vx {

// The cell type of a workbook column: the code letters "S", "%", "0"-"6", "D", "T" and " ".
struct ColumnCode {
  enum Kind { Skip, Text, Percent, Number, Date, DateTime } kind = Text;
  int decimals = 0;  // Percent and Number; a Number of 7 or more decimals keeps all of them
  // "S", "%", "0".."6" (a Number of more decimals gives "N"), "D", "T" or " ".
  QString code() const;
};

// The types of the table's columns. A hidden column is skipped. The first non-empty cell
// below the headings decides percent (each percent column with the decimals of its own first
// value), date and date-time; a number column needs every non-empty cell to be a number.
std::vector<ColumnCode> SpreadsheetColumnCodes(const GridTable& table);

// Numbers as the writers read them: "." as the decimal separator, blanks around allowed.
bool ParseTableNumber(const QString& text, double& value);

namespace TExportModule {

// The table as the sheet "Data" of a workbook whose kind follows the extension (".xlsx" or
// ".ods"); hidden columns left out, headings as text, other cells by their column's type, each
// with the look of its grid cell. Progress "Exporting file". Throws std::runtime_error.
void ExportGridToSpreadsheet(const GridTable& table, const QString& fileName);

// A tab-separated file (first line the headings) written to `target` by the target's
// extension: ".xlsx"/".ods"/".xls" a workbook (cell types from `codes`, one per
// column; missing codes are text), ".xml", ".json", ".dbf", ".html"/".htm" and ".sav". Any
// other extension writes nothing. `columns` -1: the fields of the first line; `lines` -1:
// every line. Throws std::runtime_error.
void ExportTabfile(const QString& tabFile, const QString& target, int columns, int lines,
                   const QString& codes = {});

}  // namespace TExportModule

// The SPSS variable names of headings: upper case, leading characters up to the first letter
// dropped, at most 8 characters, other characters "_", no "__"; "VAR" and the position when
// nothing is left; repeats get "_1", "_2", ... within eight characters. Reserved words of SPSS
// count as used.
QStringList SpssVariableNames(const QStringList& headings);

// The table as an SPSS ".sav" file (UTF-8). Text columns of fewer than 100 distinct texts and
// fewer than a quarter of the rows become numeric codes with the texts as value labels, except
// `keepText` columns; empty cells of numeric columns are system-missing. Throws
// std::runtime_error with the library's message when a step fails.
void WriteGridAsSav(const GridTable& table, const QString& fileName,
                    const std::vector<int>& keepText = {});

// A cell of a row handed to the SPSS writer: a text as a grid holds it (markup allowed), or a
// number that stands for the text QString::number gives it (a whole number as an integer, a
// real one in its shortest 'g' form). Numbers save the writer from parsing texts.
struct SavCell {
  enum Kind : unsigned char { Text, Whole, Real } kind = Text;
  QString text;
  double number = 0;
};
// The rows below the headings, read in order twice: once to settle each column, once to write.
class SavRowSource {
 public:
  virtual ~SavRowSource() = default;
  virtual int rowCount() const = 0;
  // Back to the first row for the second reading.
  virtual void rewind() = 0;
  // The next row, one cell per heading.
  virtual void next(std::vector<SavCell>& cells) = 0;
};
// The rows as WriteGridAsSav writes a table of these headings and cells, without holding the
// table; `keepText` by column.
void WriteRowsAsSav(const QStringList& headings, SavRowSource& rows, const QString& fileName,
                    const std::vector<bool>& keepText = {});

}  // namespace vx
