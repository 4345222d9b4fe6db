#pragma once
// The table saver: any result grid saved in one of seventeen formats, chosen by the entry of the
// save dialog or, when the typed extension is one the saver knows, by that extension. The
// chosen entry is remembered under [OPTIONS] "Table format" after each successful save.
#include <QImage>
#include <QString>
#include <functional>

#include "reports/GridTable.h"

namespace vx {

// One entry of the save dialog (numbered from 1 in the dialog's order).
struct TableFormat {
  int entry;
  const char* extension;  // written in place of the chosen name's extension
  int maxColumns;         // 0: no limit
  int maxRows;
  bool offerOpen;  // "Do you want to open the file?" after the save
};
const TableFormat& TableFormatOf(int entry);  // entry 1 to 17

// The dialog's filter text; entries 16 and 17 (pictures) only `withPictures`.
QString TableSaverFilter(bool withPictures);
// The entry that writes `fileName`: the one its extension names, else `chosenEntry`. ".dta"
// keeps a chosen Stata entry (13 to 15) and otherwise means 15.
int TableFormatEntryFor(const QString& fileName, int chosenEntry);
// The chosen name made absolute, with its extension replaced by the entry's.
QString TableFileNameFor(const QString& chosen, int entry);
// True when the table exceeds the entry's limits (columns and rows counted with the headings).
bool TableTooBigFor(int entry, int rows, int columns);
// False for entries without a writer (none left: Word and Excel 97-2003 files are converted by
// LibreOffice, and saving says so when it is missing).
bool TableFormatAvailable(int entry);

// Writes the table in the entry's format; `picture` paints the grid for entries 16 and 17.
// Throws std::runtime_error.
void WriteTableFile(const GridTable& table, const QString& fileName, int entry,
                    const std::function<QImage()>& picture);

namespace TSaveInfoDlg {

// Asks for the file (caption `title`, the remembered entry selected, the open project's folder),
// checks the format's limits, writes the file and, for formats that open in another program,
// offers to open it. Messages and failures are shown here. Returns the file written, empty when
// nothing was written.
QString SaveTableToDisk(const QString& title, const GridTable& table, bool withPictures,
                        const std::function<QImage()>& picture = {});

}  // namespace TSaveInfoDlg

}  // namespace vx
