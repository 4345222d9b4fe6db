#pragma once
// Delimited data files (tab- or comma-separated) to the case table of a new project: one case
// per data line, one variable per column, with types, widths and decimals found in a first pass
// over the file, so that the table is created once and filled in a second pass. Both passes
// stream the file. The table is left at `target` + ".DBF" with its variable list ".STR".
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

// How a column is stored, found from its values.
enum class ColumnKind { Undetermined, Text, Number, Date, DateTime };

struct ColumnInfo {
  QString name;         // field name
  QString description;  // the header as read
  ColumnKind kind = ColumnKind::Undetermined;
  int width = 2;     // longest value in characters
  int decimals = 0;  // at most 2
};

// The value tests of the type analysis, shared with other importers.
// A number: written with "." or "," as decimal separator (a thousands comma is dropped when both
// occur), beginning with a digit, a sign or a separator; codes such as "007" are not numbers.
bool IsImportNumber(const QString& value);
// A date in the program's short date format or as "yyyy-MM-dd".
bool IsImportDate(const QString& value);
// A date with a time ("yyyy-MM-dd hh:mm:ss" or the short date format followed by a time).
bool IsImportDateTime(const QString& value);
// Folds one value into the column's kind, width and decimals.
void AnalyseImportValue(ColumnInfo& column, const QString& value);

// "//p//" becomes CR LF and "//t//" a TAB.
QString ReplaceImportEscapes(QString value);

// Fields of one line of a tab-separated file: every TAB begins a field and blanks right after
// it are dropped; a field that begins with a double quote loses it, and then a closing one too.
QStringList SplitTabLine(const QString& line);

// Reads the file into the new table. `tabSeparated` chooses the tab splitter (lines that are
// empty or begin with "*" are skipped); otherwise the comma-separated reader. Returns false when
// the user stopped it (nothing is left behind); throws std::runtime_error with the reason when
// the file cannot be imported (nothing is left behind either).
bool ImportDelimitedFile(const QString& fileName, const QString& target, bool tabSeparated);

// The entry of the new-project dialog: tab-separated when the name holds ".TAB" or ".TSV" or
// the caller says so, else comma-separated. Failures are shown to the user; true when the table
// was built.
bool ImportTextTable(const QString& fileName, const QString& target, bool tabSeparatedChosen);

// The columns found by the last first pass (tests and the spreadsheet import look at them).
const std::vector<ColumnInfo>& LastImportColumns();

}  // namespace vx
