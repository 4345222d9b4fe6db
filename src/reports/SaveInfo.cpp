/*
 * Maps the seventeen table-saver entries to extensions, size limits and writers, and runs a
 * complete save of a grid. SaveTableToDisk reads the remembered entry and asks for a file name. It
 * then settles the entry from the typed extension, checks the limits and builds the final name.
 * Finally it hands the table to WriteTableFile, which dispatches to one writer per format. The
 * entry numbers tie together kFormats, the filter string and the switch in WriteTableFile, so all
 * three must keep the same order.
 */
#include "reports/SaveInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <stdexcept>

#include "data/DataExport.h"
#include "data/ProjectState.h"
#include "data/StataGrid.h"
#include "platform/Dbf.h"
#include "reports/ExportModule.h"
#include "reports/TableWriters.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// TableFormatOf indexes this array by entry - 1, so position i holds entry i + 1. A limit of 0
// means no limit in TableTooBigFor.
const TableFormat kFormats[] = {
    {1, ".txt", 0, 0, true},
    {2, ".tab", 0, 0, false},
    {3, ".csv", 0, 0, false},
    {4, ".doc", 0, 0, true},
    {5, ".htm", 0, 0, true},
    {6, ".xml", 0, 0, false},
    {7, ".json", 0, 0, false},
    {8, ".xls", 256, 65536, true},
    {9, ".xlsx", 16384, 1048576, true},
    {10, ".ods", 1024, 1048576, true},
    // 4,095 columns were allowed once; a dBase header's 16-bit length holds far fewer fields.
    {11, ".dbf", kMaxTableFields, 0, true},
    {12, ".sav", 0, 0, true},
    {13, ".dta", 0, 0, true},
    {14, ".dta", 0, 0, true},
    {15, ".dta", 0, 0, true},
    {16, ".bmp", 0, 0, false},
    {17, ".png", 0, 0, false},
};

const QString kSaveInfoSection = QStringLiteral("OPTIONS");
const QString kKey = QStringLiteral("Table format");

// A null image is refused before anything is opened, for example when no painter callback was
// given. QSaveFile keeps any earlier file in place if encoding or writing fails.
void writePicture(const QImage& picture, const QString& fileName, const char* format) {
  if (picture.isNull()) throw std::runtime_error("The table cannot be drawn as a picture.");
  QSaveFile out(fileName);
  if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, format) || !out.commit())
    throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                 .arg(QDir::toNativeSeparators(fileName), out.errorString())
                                 .toStdString());
}

}  // namespace

const TableFormat& TableFormatOf(int entry) {
  // Entries out of range throw std::out_of_range instead of reading past the array.
  if (entry < 1 || entry > 17) throw std::out_of_range("table format entry");
  return kFormats[entry - 1];
}

// The filter is pairs of description and pattern separated by '|'. The position of a pair is its
// entry number; for example the third pair (csv) is entry 3. That is why the picture pairs can
// only be appended at the end, as entries 16 and 17.
QString TableSaverFilter(bool withPictures) {
  QString filter = QStringLiteral(
      "ASCII (*.txt|*.txt|Tab Separated File (*.tab)|*.TAB|Comma Separated File (*.csv)|*.CSV|"
      "Word file (*.doc)|*.doc|HTML file (*.htm;*.html)|*.HTML;*.HTM|XML file (*.xml)|*.XML|"
      "JSON file(*.json)|*.json|");
  // The first literal ends with '|', so this one starts the eighth pair.
  filter += QStringLiteral(
      "Excel 97-2003 (*.xls)|*.xls|Excel 2007 (*.xlsx)|*.xlsx|Open Office (*.ods)|*.ods|"
      "dBase file (*.dbf)|*.dbf|SPSS file (*.sav)|*.sav|Stata 8 to 12 File|*.dta|"
      "Stata 13 File|*.dta|Stata 14 to 19 File|*.dta");
  if (withPictures) filter += QStringLiteral("|Bitmap file (.bmp)|*.bmp|PNG file (*.png)|*.png");
  return filter;
}

int TableFormatEntryFor(const QString& fileName, int chosenEntry) {
  // Upper-casing makes the match case-insensitive: "Report.Html" and "report.HTML" both give entry
  // 5.
  const QString ext = QFileInfo(fileName).suffix().toUpper();
  static const std::pair<const char*, int> known[] = {
      {"TXT", 1},  {"TAB", 2},  {"CSV", 3},  {"DOC", 4},  {"HTM", 5},
      {"HTML", 5}, {"XML", 6},  {"JSON", 7}, {"XLS", 8},  {"XLSX", 9},
      {"ODS", 10}, {"DBF", 11}, {"SAV", 12}, {"PNG", 17}, {"BMP", 16}};
  // Three Stata entries share one extension, so a pick among them is kept. For "data.dta", a
  // chosen entry 14 stays 14, while a chosen entry 9 becomes 15.
  if (ext == u"DTA") return chosenEntry >= 13 && chosenEntry <= 15 ? chosenEntry : 15;
  for (const auto& [name, entry] : known)
    if (ext == QLatin1String(name)) return entry;
  // A missing or unknown extension, such as in "notes" or "x.foo", keeps the dialog's entry.
  return chosenEntry;
}

QString TableFileNameFor(const QString& chosen, int entry) {
  const QFileInfo info(chosen);
  QString base = info.absoluteFilePath();
  // Only the last suffix is replaced. With entry 3, "out/res.tar.gz" becomes the absolute path
  // ending "out/res.tar.csv", and "table" becomes one ending "table.csv". Entry 5 turns "x.html"
  // into "x.htm".
  if (!info.suffix().isEmpty()) base.chop(info.suffix().size() + 1);
  return base + QLatin1String(TableFormatOf(entry).extension);
}

bool TableTooBigFor(int entry, int rows, int columns) {
  const TableFormat& f = TableFormatOf(entry);
  // Example: entry 8 (256 columns) with 300 columns is too big. Entry 11 limits only columns,
  // since its row limit is 0.
  return (f.maxColumns > 0 && columns > f.maxColumns) || (f.maxRows > 0 && rows > f.maxRows);
}

// Every entry in range has a writer, so this is the same test as the range check in TableFormatOf.
bool TableFormatAvailable(int entry) { return entry >= 1 && entry <= 17; }

void WriteTableFile(const GridTable& table, const QString& fileName, int entry,
                    const std::function<QImage()>& picture) {
  switch (entry) {
    case 1:
      WriteGridText(table, fileName);
      return;
    case 2:
      WriteGridDelimited(table, fileName, u'\t');
      return;
    case 3:
      WriteGridDelimited(table, fileName, u',');
      return;
    case 4:
    case 8: {
      // Our own RTF or workbook, converted by LibreOffice: never a renamed HTML or CSV file.
      QTemporaryDir work(QDir::tempPath() + QStringLiteral("/vx-save-XXXXXX"));
      // The work folder and the file inside it are removed when work goes out of scope, whether
      // the conversion succeeds or throws.
      if (!work.isValid())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(fileName), work.errorString())
                                     .toStdString());
      const QString source =
          work.filePath(entry == 4 ? QStringLiteral("table.rtf") : QStringLiteral("table.xlsx"));
      if (entry == 4)
        WriteGridRtf(table, source);
      else
        TExportModule::ExportGridToSpreadsheet(table, source);
      ConvertWithLibreOffice(
          source, fileName,
          entry == 4 ? QStringLiteral("doc:MS Word 97") : QStringLiteral("xls:MS Excel 97"));
      return;
    }
    case 5:
      WriteGridHtml(table, fileName);
      return;
    case 6:
      WriteGridXml(table, fileName);
      return;
    case 7:
      WriteGridJson(table, fileName);
      return;
    case 9:
    case 10:
      TExportModule::ExportGridToSpreadsheet(table, fileName);
      return;
    case 11:
      WriteGridDbf(table, fileName);
      return;
    case 12:
      WriteGridAsSav(table, fileName);
      return;
    case 13:
    case 14:
    case 15: {
      const GridTableModel model(table, true);
      // Entries 13, 14 and 15 pass 8, 13 and 14 as the Stata version argument.
      GridToStataFile(model, fileName, entry == 13 ? 8 : entry == 14 ? 13 : 14, 150);
      return;
    }
    case 16:
    case 17:
      // An empty picture callback becomes a null image, which writePicture rejects with an error.
      writePicture(picture ? picture() : QImage(), fileName, entry == 17 ? "PNG" : "BMP");
      return;
    default:
      // Reached only for entries outside 1 to 17.
      throw std::runtime_error("This format is not available yet.");
  }
}

namespace TSaveInfoDlg {

QString SaveTableToDisk(const QString& title, const GridTable& table, bool withPictures,
                        const std::function<QImage()>& picture) {
  int remembered = ReadIniInteger(kSaveInfoSection, kKey, 9);
  // A stored value outside the entries the dialog will offer falls back to 9 (.xlsx). Without
  // pictures, 16 and 17 count as outside.
  if (remembered < 1 || remembered > (withPictures ? 17 : 15)) remembered = 9;
  // The project's folder, else the documents folder: never the program's own.
  const QString folder = ProjectIsOpen()
                             ? QFileInfo(projectState().ProjectFileName).absolutePath()
                             : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // shown is passed in and out: it enters as the entry to preselect and returns as the entry
  // picked. A returned value below 1 falls back to the remembered one.
  int shown = remembered;
  const QString chosen =
      interaction().chooseSaveFileEntry(title, folder, TableSaverFilter(withPictures), shown);
  if (chosen.isEmpty()) return {};
  const int entry = TableFormatEntryFor(chosen, shown >= 1 ? shown : remembered);
  if (!TableFormatAvailable(entry)) {
    ShowMessageText(QStringLiteral("This format is not available yet."));
    return {};
  }
  // A refused save leaves the remembered format as it was.
  if (TableTooBigFor(entry, table.rowCount(), table.columnCount())) {
    ShowMessageText(QStringLiteral("Table too big for the selected file format!"));
    return {};
  }
  const QString fileName = TableFileNameFor(chosen, entry);
  // The busy cursor is cleared on both paths before any message box appears.
  interaction().setBusyCursor(true);
  try {
    WriteTableFile(table, fileName, entry, picture);
  } catch (const std::exception& e) {
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return {};
  }
  interaction().setBusyCursor(false);
  try {
    // This runs only after a successful write, so a refused or failed save keeps the previous
    // choice.
    WriteIniInteger(kSaveInfoSection, kKey, entry);
  } catch (const std::exception&) {
    // The file is written; only the choice for the next save is lost.
  }
  // The question is asked for formats flagged offerOpen. The file is opened only when the user
  // agrees and OpenExportedFile() yields an opener.
  if (TableFormatOf(entry).offerOpen && AskYesNo(QStringLiteral("Do you want to open the file?")) &&
      OpenExportedFile())
    OpenExportedFile()(fileName);
  return fileName;
}

}  // namespace TSaveInfoDlg

}  // namespace vx
