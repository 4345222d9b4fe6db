#pragma once
// Export of the project's cases (project window, "Export"): delimited text, Stata files, an
// xBase table or a copy of the project, and the hand-over to the statistics program. Writers
// walk the data module's cursor, so only the cases passing the case filter are written (the
// project copy takes every case of the case table).
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

enum class ExportKind { Unknown, Delimited, Stata, Spreadsheet, Dbf, ProjectCopy };

struct ExportTarget {
  QString fileName;
  ExportKind kind = ExportKind::Unknown;
  int delimitedKind = 0;  // WriteDataAsDelimitedText's kind
  int stataVersion = 0;   // 8, 13 or 14
};

// The export dialog's filter ("description|patterns|..."), without the spreadsheet entries
// while no spreadsheet writer is installed; `entries` gets the dialog index (1 to 9) of each
// shown entry.
QString ExportFilter(QList<int>* entries = nullptr);
// What is written for a chosen name and filter entry (1 to 9): a name without extension gets
// the entry's extension.
ExportTarget ExportTargetFor(const QString& chosen, int filterEntry);

// kind 0: comma-separated, texts quoted; 1: TAB-separated, no quotes; 2: TAB-separated, texts
// quoted. UTF-8 with a byte-order mark, CR LF. Returns the number of cases written.
int WriteDataAsDelimitedText(const QString& fileName, int kind, bool fixedDecimals);
// Version 8, 13 or 14 (releases 113, 117, 118).
int ExportDataToStata(const QString& fileName, int version);
// An xBase table with the case table's fields ("R3C_N0" left out).
int ExportDataToDbf(const QString& fileName);
// A new package holding every case of the case table and the project's member files.
bool CopyProjectFilesTo(const QString& packageName);

// The spreadsheet writer of the table saver, when one is installed.
std::function<void(const QString& fileName)>& ExportDataToSpreadsheet();
// Opens a written file with the system's program (QDesktopServices by default).
std::function<void(const QString& fileName)>& OpenExportedFile();

// The "Export" command of the project window.
void ExportBtnClick();
// The "Statistics" command: the case table handed to the statistics program, when installed.
void RunKolpandBtnClick();
// Exploration mode: the sibling program's exchange copy ("vxproj.dbf") and its companion files
// become the project's members in their folder and are saved as a project package, asked for
// when `packageName` is empty. False when cancelled or not saved.
bool SaveExplorerFile(const QString& packageName = QString());
// The statistics program of the program folder; empty when it is not installed.
QString StatisticsProgram();

}  // namespace vx
