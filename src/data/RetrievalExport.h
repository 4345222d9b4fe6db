#pragma once
// A result grid of the keyword retrieval saved as the members of a new project: text columns
// become document variables, every other column an integer variable coded 1, 2, 3 ... with its
// distinct texts as value labels. The members ("HLDProj.dbf" with its memo file, "HLDProj.VLB",
// "HLDProj.vpj") are written into the "Temp/" folder of the run's work folder; the retrieval
// window packs them into the package the user chose.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

// The grid as the retrieval window shows it: headings (row 0) and the data rows.
struct RetrievalGrid {
  QStringList headings;
  std::vector<QStringList> rows;  // cells by column; missing cells are empty
  std::vector<int> widths;        // per column; a column below 1 is skipped (none: all shown)
  std::vector<bool> hidden;       // per column (none: no hidden column)
};

struct RetrievalExportResult {
  bool written = false;    // false: the table was refused, nothing written
  QString folder;          // the work folder's "Temp/"
  QStringList fieldNames;  // of the exported columns, in column order
  int rows = 0;
  int unstoredTexts = 0;  // texts a document field could not take (reported once)
};

// The field name of a heading: upper case, "#" -> "NO", "%" -> "PCT", accented vowels folded,
// other characters "_", leading non-letters dropped, 10 characters at most.
QString MakeDbfFieldName(const QString& heading);

// Writes the members for the grid; textColumn1 and textColumn2 are the columns exported as
// document variables (the same index twice for one). Headings giving the same field name get
// "_2", "_3" ... within 10 characters; a heading without a usable name becomes "COL" and its
// column number (from 1). More than 2030 columns: the data module's message, nothing written.
RetrievalExportResult ExportRetrievalToHaldemir(const RetrievalGrid& grid, int textColumn1,
                                                int textColumn2);

// The export above packed into a new project package (deflate level 2, no folders, no
// password). False when the table was refused; nothing is written then. Throws when the
// package cannot be written, leaving an older file of that name as it was.
bool SaveRetrievalAsProject(const RetrievalGrid& grid, int textColumn, const QString& package);

}  // namespace vx
