// The table saver and the export module: format choice by entry and extension, limits, the
// remembered format, and each writer's file read back with our readers (workbooks, dBase,
// ReadStat for SPSS) or parsed (XML, JSON).
#include <gtest/gtest.h>
#include <readstat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <map>
#include <optional>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/StataObj2.h"
#include "platform/Dbf.h"
#include "platform/Spreadsheet.h"
#include "platform/SpreadsheetWriter.h"
#include "reports/ExportModule.h"
#include "reports/ItemStatistics.h"
#include "reports/SaveInfo.h"
#include "reports/TableWriters.h"
#include "services/Folders.h"
#include "services/OfficeConverter.h"
#include "services/Settings.h"

namespace vx {
namespace {

// Builds a table whose first row is the heading row; when no widths are given each column gets 64,
// and a width of 0 hides a column in the writers tested below.
GridTable makeTable(std::vector<QStringList> rows, std::vector<int> widths = {}) {
  GridTable t;
  t.cells = std::move(rows);
  if (widths.empty()) widths.assign(std::size_t(t.columnCount()), 64);
  t.columnWidths = std::move(widths);
  return t;
}

// A rows-by-columns table of "x" cells, each 64 wide, used only for the size limits.
GridTable sizedTable(int rows, int columns) {
  GridTable t;
  t.cells.assign(std::size_t(rows), QStringList(columns, QStringLiteral("x")));
  t.columnWidths.assign(std::size_t(columns), 64);
  return t;
}

// Returns the whole file; when it cannot be opened the test fails and an empty array comes back.
QByteArray tableSaverReadAll(const QString& file) {
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  return f.readAll();
}

class TableSaver : public ::testing::Test {
 protected:
  void SetUp() override {
    // All three ini paths point into the temporary folder, so the remembered table format starts
    // unset; TearDown resets the folders for the next test.
    programFolders().UserFolder = dir.path() + u'/';
    programFolders().ProgramIniFile = dir.path() + "/verbolex.ini";
    programFolders().MakerIniFile = dir.path() + "/tarnwick.ini";
  }
  void TearDown() override { programFolders() = ProgramFolders{}; }
  QTemporaryDir dir;
  QString path(const QString& name) const { return dir.path() + u'/' + name; }
};

// --- Choice of the format ------------------------------------------------------------------

TEST_F(TableSaver, ExtensionOverridesTheChosenEntry) {
  // Each case gives the typed name, the entry chosen in the dialog, the entry that must be used
  // and the name written.
  const struct {
    const char* name;
    int chosen;
    int entry;
    const char* written;
  } cases[] = {
      {"t", 3, 3, "t.csv"},        // no extension: the entry's
      {"t.xlsx", 3, 9, "t.xlsx"},  // a known extension wins
      {"t.dta", 14, 14, "t.dta"},  // keeps the chosen Stata version
      {"t.dta", 1, 15, "t.dta"},   // otherwise Stata 14 to 19
      {"t.png", 9, 17, "t.png"},   // pictures even when not offered
      {"t.HTML", 1, 5, "t.htm"},   // any letter case; the entry's extension
      {"t.BMP", 1, 16, "t.bmp"},
      {"report.final", 2, 2, "report.tab"},  // an unknown extension is replaced
  };
  for (const auto& c : cases) {
    // TableFormatEntryFor decides the entry from the extension and the chosen entry;
    // TableFileNameFor then puts that entry's extension on the name.
    const int entry = TableFormatEntryFor(path(c.name), c.chosen);
    EXPECT_EQ(entry, c.entry) << c.name;
    EXPECT_EQ(TableFileNameFor(path(c.name), entry), path(c.written)) << c.name;
  }
}

TEST_F(TableSaver, FilterListsFifteenOrSeventeenEntries) {
  // Each entry is a description and a pattern separated by "|", so 30 parts are 15 entries and 34
  // parts 17, the two picture entries coming last.
  EXPECT_EQ(TableSaverFilter(false).split(u'|').size(), 30);
  const QString withPictures = TableSaverFilter(true);
  EXPECT_EQ(withPictures.split(u'|').size(), 34);
  EXPECT_TRUE(withPictures.startsWith("ASCII (*.txt|*.txt|Tab Separated File (*.tab)|*.TAB|"));
  EXPECT_TRUE(withPictures.endsWith("|Bitmap file (.bmp)|*.bmp|PNG file (*.png)|*.png"));
}

TEST_F(TableSaver, SizeLimits) {
  // Entry 8 allows up to 65,536 rows and 256 columns, 9 up to 1,048,576 by 16,384, 10 up to 1,024
  // columns, 11 up to kMaxTableFields columns, and 3 refuses nothing even at 2,000,000 by 20,000.
  const struct {
    int entry, rows, columns;
    bool tooBig;
  } cases[] = {
      {8, 65536, 256, false},
      {8, 10, 257, true},
      {8, 65537, 2, true},
      {9, 1048576, 16384, false},
      {9, 10, 16385, true},
      {10, 10, 1024, false},
      {10, 10, 1025, true},
      {11, 10, kMaxTableFields, false},
      {11, 10, kMaxTableFields + 1, true},
      {3, 2000000, 20000, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TableTooBigFor(c.entry, c.rows, c.columns), c.tooBig)
        << c.entry << " " << c.rows << "x" << c.columns;
}

// --- The saving routine --------------------------------------------------------------------

TEST_F(TableSaver, SaveRemembersTheFormatOnlyAfterASave) {
  const GridTable table = makeTable({{"Word", "Freq"}, {"apple", "3"}});
  // With no file queued, the scripted save dialog is cancelled and SaveTableToDisk returns an
  // empty name.
  test::ScopedInteraction ui;
  // Cancelled: nothing written, nothing remembered; the dialog offered the default (XLSX).
  EXPECT_TRUE(TSaveInfoDlg::SaveTableToDisk("Save", table, false).isEmpty());
  ASSERT_EQ(ui->texts("save").size(), 1);
  // offeredEntries records the entry each dialog opened on; 9 is offered while nothing is
  // remembered.
  EXPECT_EQ(ui->offeredEntries.back(), 9);
  EXPECT_EQ(ReadIniInteger("OPTIONS", "Table format", 0), 0);

  // ".xlsx" typed with the CSV entry: a workbook; the remembered format becomes 9.
  ui->files.push_back(path("words.xlsx"));
  // The scripted dialog returns the queued file with entry 3; the typed ".xlsx" overrides it and 9
  // is stored.
  ui->entries.push_back(3);
  ui->answers.push_back(7);  // "Do you want to open the file?" No
  EXPECT_EQ(TSaveInfoDlg::SaveTableToDisk("Save", table, false), path("words.xlsx"));
  EXPECT_EQ(Workbook(path("words.xlsx")).readSheet(0).cell(1, 0), "apple");
  EXPECT_EQ(ReadIniInteger("OPTIONS", "Table format", 0), 9);
  EXPECT_EQ(ui->texts("question"), QStringList{"Do you want to open the file?"});

  // TAB: written without the question; remembered 2 and offered next time.
  ui->files.push_back(path("words"));
  // Entry 2 with a name without extension gives "words.tab"; this save asks no question, so only
  // the earlier one is recorded.
  ui->entries.push_back(2);
  EXPECT_EQ(TSaveInfoDlg::SaveTableToDisk("Save", table, false), path("words.tab"));
  EXPECT_EQ(tableSaverReadAll(path("words.tab")), "Word\tFreq\r\napple\t3\r\n");
  EXPECT_EQ(ReadIniInteger("OPTIONS", "Table format", 0), 2);
  EXPECT_EQ(ui->texts("question").size(), 1);
  // An empty name cancels the fourth dialog, which only shows the entry now offered.
  ui->files.push_back(QString());
  TSaveInfoDlg::SaveTableToDisk("Save", table, false);
  EXPECT_EQ(ui->offeredEntries.back(), 2);
}

TEST_F(TableSaver, RefusedSavesWriteNothingAndKeepTheFormat) {
  // Entry 3 is remembered first so the test can show a refused save leaves it.
  WriteIniInteger("OPTIONS", "Table format", 3);
  test::ScopedInteraction ui;
  // 1,025 columns as ODS.
  ui->files.push_back(path("wide.ods"));
  // The ".ods" extension overrides entry 3, and its limit of 1,024 columns is one short of this
  // table's 1,025.
  ui->entries.push_back(3);
  EXPECT_TRUE(TSaveInfoDlg::SaveTableToDisk("Save", sizedTable(3, 1025), false).isEmpty());
  EXPECT_EQ(ui->texts("message"), QStringList({"Table too big for the selected file format!"}));
  EXPECT_FALSE(QFile::exists(path("wide.ods")));
  EXPECT_EQ(ReadIniInteger("OPTIONS", "Table format", 0), 3);
  EXPECT_TRUE(ui->texts("question").isEmpty());
}

TEST_F(TableSaver, PicturesComeFromThePainter) {
  const GridTable table = makeTable({{"a"}, {"b"}});
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // For entries 16 and 17 the picture comes from the painter callback, not from the cells.
  WriteTableFile(table, path("t.png"), 17, [&] { return picture; });
  WriteTableFile(table, path("t.bmp"), 16, [&] { return picture; });
  // The files begin with the PNG and BMP signatures, and a pixel read back keeps the red fill.
  EXPECT_TRUE(tableSaverReadAll(path("t.png")).startsWith("\x89PNG"));
  EXPECT_TRUE(tableSaverReadAll(path("t.bmp")).startsWith("BM"));
  EXPECT_EQ(QImage(path("t.png")).pixelColor(1, 1), QColor(Qt::red));
}

// --- Text, delimited, HTML, XML, JSON ------------------------------------------------------

TEST_F(TableSaver, TextFormats) {
  // Column 1 hidden; a cell with markup is written as its text.
  const GridTable table = makeTable(
      {{"Word", "Hidden", "Note"}, {"<B>apple</B>", "x", "a, \"b\""}, {"kiwi", "y", "two\nlines"}},
      {80, 0, 80});
  // Plain text starts with a UTF-8 byte order mark; each column is padded to its longest text plus
  // two spaces ("apple" is 5 + 2 = 7), markup is removed and a line break becomes a space.
  WriteGridText(table, path("t.txt"));
  EXPECT_EQ(tableSaverReadAll(path("t.txt")),
            "\xEF\xBB\xBFWord   Note\r\napple  a, \"b\"\r\nkiwi   two lines\r\n");
  // CSV quotes a cell holding the separator, a quote or a line break, and doubles the quotes
  // inside it.
  WriteGridDelimited(table, path("t.csv"), u',');
  EXPECT_EQ(tableSaverReadAll(path("t.csv")),
            "Word,Note\r\napple,\"a, \"\"b\"\"\"\r\nkiwi,\"two\nlines\"\r\n");
  // HTML keeps cell markup as it is, escapes quotes as &quot;, puts the first row in th cells and
  // leaves out the hidden column's "x".
  WriteGridHtml(table, path("t.htm"));
  const QByteArray html = tableSaverReadAll(path("t.htm"));
  EXPECT_TRUE(html.contains("<tr><th>Word</th><th>Note</th></tr>"));
  EXPECT_TRUE(html.contains("<td><B>apple</B></td><td>a, &quot;b&quot;</td>"));
  EXPECT_FALSE(html.contains(">x<"));
}

TEST_F(TableSaver, XmlFieldNames) {
  const struct {
    const char* heading;
    int position;
    const char* name;
  } cases[] = {{"Word #", 1, "Word_no"}, {"% of cases", 2, "PCT_of_cases"},
               {"2019", 3, "D2019"},     {"", 3, "COL3"},
               {"a___b", 1, "a__b"},     {"Fréquence", 1, "Fr_quence"},
               {"_x", 1, "D_x"},         {"A:b-c.d", 1, "A:b-c.d"}};
  // In these examples "#" becomes "_no", "%" becomes "PCT_", a heading starting with a digit or
  // "_" gets "D" in front, an empty one becomes "COL" plus its position, "é" becomes "_", and ":",
  // "-" and "." are kept.
  for (const auto& c : cases)
    EXPECT_EQ(XmlFieldName(QString::fromUtf8(c.heading), c.position), c.name) << c.heading;
}

TEST_F(TableSaver, XmlRowsSkipEmptyCellsAndHiddenColumns) {
  // Two columns share the heading "Word" and the third has none; fixedColumns = 1 marks the first
  // as a heading column, whose cells are still written.
  GridTable table =
      makeTable({{"Word", "Word", "", "Hidden"}, {"a<b", "1", "", "h"}, {"c", "", "z", "h"}},
                {60, 60, 60, 0});
  table.fixedColumns = 1;
  WriteGridXml(table, path("t.xml"));
  QFile file(path("t.xml"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QStringList seen;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() != u"Table" && xml.name() != u"Row")
      seen << xml.name().toString() + u'=' + xml.readElementText();
  }
  EXPECT_FALSE(xml.hasError());
  // One element per non-empty visible cell, named by its column's heading: "a<b" survives the
  // escaping, the repeated heading stays "Word" and the empty one becomes COL3.
  EXPECT_EQ(seen, QStringList({"Word=a<b", "Word=1", "Word=c", "COL3=z"}));
}

TEST_F(TableSaver, JsonRecordsHoldTexts) {
  const GridTable table = makeTable({{"Word", "Freq"}, {"say \"hi\"", "3"}, {"b", ""}});
  WriteGridJson(table, path("t.json"));
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(tableSaverReadAll(path("t.json")), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError);
  // The JSON object holds RECORDS, an array with one RECORD object per data row, keyed by the
  // headings.
  const QJsonArray records = doc.object()["RECORDS"].toArray();
  ASSERT_EQ(records.size(), 2);
  const QJsonObject first = records[0].toObject()["RECORD"].toObject();
  EXPECT_EQ(first["Word"].toString(), "say \"hi\"");
  // "3" stays a JSON string, not a number.
  EXPECT_TRUE(first["Freq"].isString());
  EXPECT_EQ(first["Freq"].toString(), "3");
}

// --- Workbooks -----------------------------------------------------------------------------

TEST_F(TableSaver, ColumnCodes) {
  const GridTable table =
      makeTable({{"P1", "P2", "P0", "Mixed", "Num", "Hidden", "Date", "When", "Big"},
                 {"12.5%", "3.25%", "45%", "1.5", "1.5", "1", "2024-03-01", "2024-03-01 10:20:30",
                  "1.1234567"},
                 {"1%", "2%", "5%", "2", "2", "2", "2024-03-02", "x", "2"},
                 {"", "", "", "n/a", "", "3", "", "", ""}},
                {60, 60, 60, 60, 60, 0, 60, 60, 60});
  QStringList codes;
  // code() gives one character per column: "%" for the percent columns, "S" where "n/a" sits among
  // numbers, a blank for the hidden column, "D" for dates, "T" for date-times even with an "x"
  // below, "N" for the seven-decimal column.
  for (const ColumnCode& c : SpreadsheetColumnCodes(table)) codes << c.code();
  EXPECT_EQ(codes, QStringList({"%", "%", "%", "S", "1", " ", "D", "T", "N"}));
  // A percent column's decimals are the most found in it: "12.5%" and "1%" give 1, "45%" and "5%"
  // give 0.
  const std::vector<ColumnCode> kinds = SpreadsheetColumnCodes(table);
  EXPECT_EQ(kinds[0].decimals, 1);  // each percent column with its own decimals
  EXPECT_EQ(kinds[1].decimals, 2);
  EXPECT_EQ(kinds[2].decimals, 0);
  EXPECT_EQ(kinds[8].decimals, 7);
}

TEST_F(TableSaver, WorkbooksReadBack) {
  // Expected values by hand: 12.5% is the fraction 0.125; the hidden column closes up.
  const GridTable table = makeTable({{"Word", "Hidden", "Pct", "Freq", "When"},
                                     {"apple", "h", "12.5%", "1.5", "2024-03-01"},
                                     {"kiwi", "h", "3%", "", "2024-03-02"},
                                     {"<I>plum</I>", "h", "", "2", ""}},
                                    {90, 0, 60, 60, 80});
  // Both writers must give one sheet, "Data", without the hidden column, so Pct moves to column 1.
  for (const char* name : {"t.xlsx", "t.ods"}) {
    TExportModule::ExportGridToSpreadsheet(table, path(name));
    const Workbook book(path(name));
    ASSERT_EQ(book.sheetTitles(), QStringList{"Data"}) << name;
    const Worksheet sheet = book.readSheet(0);
    EXPECT_EQ(sheet.columnCount(), 4) << name;
    EXPECT_EQ(sheet.cell(0, 1), "Pct") << name;
    EXPECT_EQ(sheet.cell(1, 0), "apple") << name;
    EXPECT_EQ(sheet.cell(3, 0), "plum") << name;
    EXPECT_EQ(sheet.cell(1, 1), "0.125") << name;
    // 3% reads back as 0.03, the empty Freq cell stays empty and the date reads back as written.
    EXPECT_EQ(sheet.cell(2, 1), "0.03") << name;
    EXPECT_EQ(sheet.cell(1, 2), "1.5") << name;
    EXPECT_EQ(sheet.cell(2, 2), "") << name;
    EXPECT_EQ(sheet.cell(3, 2), "2") << name;
    EXPECT_EQ(sheet.cell(1, 3), "2024-03-01") << name;
  }
  const QByteArray ods = tableSaverReadAll(path("t.ods"));
  // The package type must be the first member, stored.
  EXPECT_EQ(ods.mid(30, 8), "mimetype");
  EXPECT_EQ(ods.mid(38, 46), "application/vnd.oasis.opendocument.spreadsheet");
}

TEST_F(TableSaver, RowsOfTextsAsAWorkbook) {
  // The substitution list's export: texts that look like numbers stay texts.
  WriteSpreadsheetRows(path("pairs.xlsx"), {{"From", "To"}, {"007", "seven"}, {"a", ""}});
  const std::vector<QStringList> rows = ReadFirstWorksheet(path("pairs.xlsx"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], QStringList({"007", "seven"}));
  EXPECT_EQ(rows[2].value(0), "a");
}

TEST_F(TableSaver, TabFileRouting) {
  const QString tab = path("data.tab");
  WriteFileReplacing(tab, "Word\tFreq\r\napple\t3\r\nkiwi\t5\r\n");
  // The extension picks the writer: JSON here, XLSX next, and nothing for an unknown one.
  TExportModule::ExportTabfile(tab, path("t.json"), -1, -1);
  EXPECT_EQ(QJsonDocument::fromJson(tableSaverReadAll(path("t.json")))
                .object()["RECORDS"]
                .toArray()[1]
                .toObject()["RECORD"]
                .toObject()["Freq"]
                .toString(),
            "5");
  // With these arguments and "S0" the sheet holds two rows, with "3" at row 1, column 1.
  TExportModule::ExportTabfile(tab, path("t.xlsx"), -1, 1, "S0");
  const Worksheet sheet = Workbook(path("t.xlsx")).readSheet(0);
  EXPECT_EQ(sheet.rowCount(), 2);
  EXPECT_EQ(sheet.cell(1, 1), "3");
  TExportModule::ExportTabfile(tab, path("t.unknown"), -1, -1);
  EXPECT_FALSE(QFile::exists(path("t.unknown")));
}

// --- Word and Excel 97-2003 through LibreOffice ---------------------------------------------

// A fake `soffice` alone on PATH: it logs its arguments (one per line, then "--end--") and runs
// `body`.
class FakeOffice {
 public:
  // dir_ is declared before env_, so it is set when env_'s initialiser reads it; env_ makes the
  // folder the only PATH entry while the object lives.
  explicit FakeOffice(const QByteArray& body)
      : dir_(test::freshFolder("fake-office")), env_("PATH", dir_.toUtf8().constData()) {
    const QByteArray log = (dir_ + "/log").toUtf8();
    // The script sets its own PATH so the commands it calls are found, appends each argument on
    // its own line and then "--end--" to the log, and then runs body.
    test::writeAll(dir_ + "/soffice",
                   "#!/bin/sh\nPATH=/usr/bin:/bin\nfor a in \"$@\"; do echo "
                   "\"$a\"; done >> '" +
                       log + "'\necho --end-- >> '" + log + "'\n" + body + "\n");
    // Owner read, write and execute, so the script can be run.
    QFile::setPermissions(dir_ + "/soffice",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QStringList runs() const {
    // One entry per run, split at the "--end--" lines.
    return QString::fromUtf8(test::readAll(dir_ + "/log")).split("--end--\n", Qt::SkipEmptyParts);
  }

 private:
  QString dir_;
  test::ScopedEnv env_;
};

// Copies each input unchanged to the output folder under the target extension (the part of
// the --convert-to value before ":"), so the file saved is the one handed to LibreOffice.
const QByteArray kCopyingBody =
    "out=''; ext=''; prev=''\n"
    "for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; "
    "[ \"$prev\" = --convert-to ] && ext=\"${a%%:*}\"; prev=\"$a\"; done\n"
    "for a in \"$@\"; do case \"$a\" in */in/*) b=$(basename \"$a\"); "
    "cp \"$a\" \"$out/${b%.*}.$ext\";; esac; done";

TEST_F(TableSaver, WordAndExcel97AreConvertedFromOurRtfAndWorkbook) {
  // The copying body saves the input under the target extension, so the .doc and .xls saved are
  // the files handed to soffice.
  FakeOffice office(kCopyingBody);
  test::ScopedInteraction ui;
  GridTable table =
      makeTable({{"Word", "Note", "Freq"}, {"caf\u00e9 {x}", "hidden", "3"}, {"a\\b", "", "12"}},
                {64, 0, 40});
  // Chosen by entry with a typed ".doc"; the question answered No.
  ui->files.push_back(path("words.doc"));
  ui->entries.push_back(4);
  ui->answers.push_back(7);
  // Entry 4 with ".doc" keeps Word, and 4 becomes the remembered format.
  EXPECT_EQ(TSaveInfoDlg::SaveTableToDisk("Save", table, false), path("words.doc"));
  EXPECT_EQ(ReadIniInteger("OPTIONS", "Table format", 0), 4);
  const QByteArray rtf = tableSaverReadAll(path("words.doc"));
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\b Word\\cell")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\b0 caf\\u233? \\{x\\}\\cell")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("\\b0 a\\\\b\\cell")) << rtf.constData();
  // Cell edges are in twips at 15 per width unit: 64 × 15 = 960, the hidden column adds nothing,
  // and 40 × 15 = 600 more gives 1560.
  EXPECT_TRUE(rtf.contains("\\cellx960\\") && rtf.contains("\\cellx1560\n")) << rtf.constData();
  EXPECT_FALSE(rtf.contains("hidden"));
  // One \row per table row: the heading and two data rows.
  EXPECT_EQ(rtf.count("\\row"), 3);

  // ".xls" typed with the CSV entry: our workbook, converted.
  ui->files.push_back(path("words.xls"));
  ui->entries.push_back(3);
  ui->answers.push_back(7);
  EXPECT_EQ(TSaveInfoDlg::SaveTableToDisk("Save", table, false), path("words.xls"));
  // ".xls" overrides the CSV entry and 8 is remembered; the workbook copied under .xls reads back
  // unchanged.
  EXPECT_EQ(ReadIniInteger("OPTIONS", "Table format", 0), 8);
  const Worksheet sheet = Workbook(path("words.xls")).readSheet(0);
  EXPECT_EQ(sheet.cell(1, 0), QString::fromUtf8("caf\u00e9 {x}"));

  // The export module's routing takes ".xls" too.
  const QString tab = path("data.tab");
  WriteFileReplacing(tab, "Word\tFreq\r\napple\t3\r\n");
  TExportModule::ExportTabfile(tab, path("t.xls"), -1, -1, "S0");
  EXPECT_EQ(Workbook(path("t.xls")).readSheet(0).cell(1, 1), "3");

  // One run per file; LibreOffice sees only our own numbered copy in a private folder.
  const QStringList runs = office.runs();
  ASSERT_EQ(runs.size(), 3);
  const QStringList expected[] = {
      {"doc:MS Word 97", ".rtf"}, {"xls:MS Excel 97", ".xlsx"}, {"xls:MS Excel 97", ".xlsx"}};
  for (int i = 0; i < 3; ++i) {
    const QStringList args = runs[i].split('\n', Qt::SkipEmptyParts);
    // Each run passes eleven arguments: the conversion target sits at 6 and 7 and the input,
    // "f00001" under an "in" folder, comes last; the test folder never appears.
    ASSERT_EQ(args.size(), 11) << runs[i].toStdString();
    EXPECT_EQ(args[0], "--headless");
    EXPECT_EQ(args.mid(6, 2), QStringList({"--convert-to", expected[i][0]}));
    EXPECT_TRUE(args[10].endsWith("/in/f00001" + expected[i][1])) << args[10].toStdString();
    EXPECT_FALSE(args.join('\n').contains(dir.path()));
  }
}

TEST_F(TableSaver, FailedConversionsAreReportedAndTouchNothing) {
  const GridTable table = makeTable({{"Word"}, {"apple"}});
  // 2 is remembered beforehand so each failure can be shown to leave it.
  WriteIniInteger("OPTIONS", "Table format", 2);
  // An existing file that a failed conversion must not replace.
  test::writeAll(path("old.doc"), "earlier file");
  struct Case {
    QByteArray body;  // empty: no LibreOffice on PATH
    const char* file;
    int entry;
    const char* reason;
  };
  // "exit 0" gives no output file, "exit 3" a failing exit code, and an empty body leaves no
  // soffice on PATH.
  for (const Case& c : {Case{"exit 0", "old.doc", 4, "LibreOffice could not convert the file."},
                        Case{"exit 3", "new.xls", 8, "LibreOffice could not convert the file."},
                        Case{"", "new.doc", 4, "LibreOffice is not installed"}}) {
    SCOPED_TRACE(c.file);
    std::optional<FakeOffice> office;
    if (!c.body.isEmpty()) office.emplace(c.body);
    // office is built first, so with a body getenv reads the PATH it set; without one PATH is an
    // empty folder. Declared after office, path_ is restored before office's PATH is.
    test::ScopedEnv path_("PATH", c.body.isEmpty()
                                      ? test::freshFolder("no-office").toUtf8().constData()
                                      : std::getenv("PATH"));
    test::ScopedInteraction ui;
    ui->files.push_back(path(c.file));
    ui->entries.push_back(c.entry);
    EXPECT_TRUE(TSaveInfoDlg::SaveTableToDisk("Save", table, false).isEmpty());
    ASSERT_EQ(ui->texts("error").size(), 1);
    const QString error = ui->texts("error").front();
    // The error names the target with native separators, then gives the reason.
    EXPECT_TRUE(error.startsWith("Cannot write " + QDir::toNativeSeparators(path(c.file))))
        << error.toStdString();
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    EXPECT_TRUE(ui->texts("question").isEmpty());
    EXPECT_EQ(ReadIniInteger("OPTIONS", "Table format", 0), 2);
  }
  // The earlier .doc keeps its bytes and no new file is left behind.
  EXPECT_EQ(tableSaverReadAll(path("old.doc")), "earlier file");
  EXPECT_FALSE(QFile::exists(path("new.xls")));
  EXPECT_FALSE(QFile::exists(path("new.doc")));
}

// LibreOffice itself reads the saved files back (to text and to a workbook).
TEST_F(TableSaver, RealLibreOfficeReadsWordAndExcel97Files) {
  if (!OfficeConverter::IsInstalled()) GTEST_SKIP() << "LibreOffice is not installed";
  test::ScopedInteraction ui;
  const GridTable table =
      makeTable({{"Word", "Freq"}, {QString::fromUtf8("Zo\u00eb"), "3"}, {"kiwi", "12"}});
  // Entries 4 and 8 go through the real LibreOffice, with no painter needed.
  WriteTableFile(table, path("t.doc"), 4, {});
  WriteTableFile(table, path("t.xls"), 8, {});
  // Both outputs start with the same four-byte signature, unlike the RTF and XLSX they are
  // converted from.
  EXPECT_TRUE(tableSaverReadAll(path("t.doc")).startsWith("\xD0\xCF\x11\xE0"));
  EXPECT_TRUE(tableSaverReadAll(path("t.xls")).startsWith("\xD0\xCF\x11\xE0"));
  OfficeConverter converter;
  QString error;
  const QString text = converter.ConvertOne(path("t.doc"), "txt:Text (encoded):UTF8", &error);
  ASSERT_FALSE(text.isEmpty()) << error.toStdString();
  QString plain = QString::fromUtf8(tableSaverReadAll(text));
  // The byte order mark is removed and the text compared word by word, which ignores how the cells
  // are spaced and broken into lines.
  plain.remove(QChar(0xFEFF));
  EXPECT_EQ(plain.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts),
            QStringList({"Word", "Freq", QString::fromUtf8("Zo\u00eb"), "3", "kiwi", "12"}));
  // Converting the .xls back to xlsx lets Workbook read its cells.
  const QString book = converter.ConvertOne(path("t.xls"), "xlsx", &error);
  ASSERT_FALSE(book.isEmpty()) << error.toStdString();
  const Worksheet sheet = Workbook(book).readSheet(0);
  EXPECT_EQ(sheet.cell(0, 0), "Word");
  EXPECT_EQ(sheet.cell(1, 0), QString::fromUtf8("Zo\u00eb"));
  EXPECT_EQ(sheet.cell(2, 1), "12");
}

// --- dBase ---------------------------------------------------------------------------------

TEST_F(TableSaver, DbfHoldsWindows1252Texts) {
  const GridTable table =
      makeTable({{"Word", "Word", "2019 sales"}, {"<B>café</B>", "€5", "12"}, {"naïve", "", "7"}});
  WriteGridDbf(table, path("t.dbf"));
  DbfTable dbf;
  dbf.open(path("t.dbf"), DbfTable::Access::ReadOnly, false);
  ASSERT_EQ(dbf.fieldCount(), 3);
  // Field names are upper-cased, the second "WORD" becomes "WORD2" and "2019 sales" loses its
  // leading number.
  EXPECT_EQ(dbf.fields()[0].name, "WORD");
  EXPECT_EQ(dbf.fields()[1].name, "WORD2");
  EXPECT_EQ(dbf.fields()[2].name, "SALES");
  ASSERT_EQ(dbf.recordCount(), 2u);
  // Records count from 1; markup is removed, and "é" and "€" survive the Windows-1252 encoding.
  EXPECT_EQ(dbf.text(dbf.record(1), dbf.fields()[0]), "café");
  EXPECT_EQ(dbf.text(dbf.record(1), dbf.fields()[1]), "€5");
  EXPECT_EQ(dbf.text(dbf.record(2), dbf.fields()[0]), "naïve");
  dbf.close();

  const GridTable greek = makeTable({{"Word"}, {"ok"}, {"λόγος"}});
  // Greek text has no Windows-1252 form, so WriteGridDbf throws a runtime_error naming the data
  // row and column, and leaves no file.
  try {
    WriteGridDbf(greek, path("g.dbf"));
    FAIL() << "a text Windows-1252 cannot hold was written";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("row 2, column \"Word\"")) << e.what();
  }
  EXPECT_FALSE(QFile::exists(path("g.dbf")));
}

// --- SPSS ----------------------------------------------------------------------------------

TEST_F(TableSaver, SpssNames) {
  // Names are upper-cased and kept distinct regardless of case by adding "_1", "_2" to repeats.
  EXPECT_EQ(SpssVariableNames({"Word", "word", "WORD"}), QStringList({"WORD", "WORD_1", "WORD_2"}));
  // A leading number is dropped, digits alone become VAR plus the position, "%" goes, spaces join
  // into one "_", and "TO", a reserved word in SPSS syntax, gets "_1".
  EXPECT_EQ(SpssVariableNames({"2019 sales", "2019", "% of cases", "a  b", "To"}),
            QStringList({"SALES", "VAR2", "OF_CASES", "A_B", "TO_1"}));
  // Names keep eight characters at most; the repeat is cut shorter so "_1" fits.
  EXPECT_EQ(SpssVariableNames({"Frequency", "Frequency count"}),
            QStringList({"FREQUENC", "FREQU_1"}));
}

struct SavContents {
  std::vector<QString> names, labels;
  std::vector<readstat_type_t> types;
  std::map<std::pair<int, int>, QString> values;  // (row, variable) -> text or number
  std::map<QString, QString> valueLabels;         // value -> label
  QString at(int row, int variable) const {
    auto it = values.find({row, variable});
    return it == values.end() ? QStringLiteral("<none>") : it->second;
  }
};

SavContents readSav(const QString& file) {
  SavContents c;
  readstat_parser_t* parser = readstat_parser_init();
  // ReadStat is a C library, so its handlers are captureless lambdas that reach the contents
  // through the ctx pointer given to readstat_parse_sav.
  readstat_set_variable_handler(parser, [](int, readstat_variable_t* v, const char*, void* ctx) {
    auto* c = static_cast<SavContents*>(ctx);
    c->names.push_back(QString::fromUtf8(readstat_variable_get_name(v)));
    const char* label = readstat_variable_get_label(v);
    c->labels.push_back(label ? QString::fromUtf8(label) : QString());
    c->types.push_back(readstat_variable_get_type(v));
    return int(READSTAT_HANDLER_OK);
  });
  readstat_set_value_handler(
      parser, [](int row, readstat_variable_t* v, readstat_value_t value, void* ctx) {
        auto* c = static_cast<SavContents*>(ctx);
        QString text;
        // Strings come as text, a system-missing number as "SYSMIS", other numbers through
        // QString::number, whose six significant digits give "1.5" and "0.5".
        if (readstat_value_type(value) == READSTAT_TYPE_STRING)
          text = QString::fromUtf8(readstat_string_value(value));
        else if (readstat_value_is_system_missing(value))
          text = QStringLiteral("SYSMIS");
        else
          text = QString::number(readstat_double_value(value));
        c->values[{row, readstat_variable_get_index(v)}] = text;
        return int(READSTAT_HANDLER_OK);
      });
  readstat_set_value_label_handler(
      parser, [](const char*, readstat_value_t value, const char* label, void* ctx) {
        // Labels of all label sets land in one map keyed by the value's text.
        static_cast<SavContents*>(ctx)->valueLabels[QString::number(readstat_double_value(value))] =
            QString::fromUtf8(label);
        return int(READSTAT_HANDLER_OK);
      });
  const readstat_error_t e = readstat_parse_sav(parser, QFile::encodeName(file).constData(), &c);
  readstat_parser_free(parser);
  EXPECT_EQ(e, READSTAT_OK) << readstat_error_message(e);
  return c;
}

TEST_F(TableSaver, SavRecodesFewDistinctTexts) {
  const QString answers[] = {"yes", "no", "maybe"};
  auto grid = [&](int rows) {
    // Answer and Word cycle through three texts, Score is empty only in row 1, and Città has a
    // different text in each row.
    GridTable t = makeTable({{"Answer", "Word", "Score", "Città"}});
    for (int r = 0; r < rows; ++r)
      t.cells.push_back({answers[r % 3], answers[r % 3], r == 1 ? QString() : "1.5",
                         QStringLiteral("Zürich %1").arg(r)});
    return t;
  };
  GridTable many = grid(400);
  many.keywordInContext = false;
  // The last argument lists the columns kept as text: Word stays a string although it holds the
  // same three texts as Answer.
  WriteGridAsSav(many, path("many.sav"), {1});  // column 1 must stay text
  SavContents c = readSav(path("many.sav"));
  // "Città" becomes "CITT_", its "à" replaced by "_"; the heading itself is kept as the label.
  EXPECT_EQ(c.names, std::vector<QString>({"ANSWER", "WORD", "SCORE", "CITT_"}));
  EXPECT_EQ(c.labels[0], "Answer");
  EXPECT_EQ(c.labels[3], "Città");
  EXPECT_EQ(c.types[0], READSTAT_TYPE_DOUBLE);
  EXPECT_EQ(c.types[1], READSTAT_TYPE_STRING);
  EXPECT_EQ(c.types[3], READSTAT_TYPE_STRING);  // 400 distinct texts
  EXPECT_EQ(c.at(0, 3), "Zürich 0");
  // Codes in sorted order: maybe 1, no 2, yes 3.
  EXPECT_EQ(c.at(0, 0), "3");
  EXPECT_EQ(c.at(1, 0), "2");
  EXPECT_EQ(c.at(2, 0), "1");
  EXPECT_EQ(c.valueLabels["1"], "maybe");
  EXPECT_EQ(c.valueLabels["3"], "yes");
  EXPECT_EQ(c.at(0, 1), "yes");
  EXPECT_EQ(c.at(1, 2), "SYSMIS");
  EXPECT_EQ(c.at(0, 2), "1.5");

  // With ten rows and no column named, Answer keeps its texts as strings.
  WriteGridAsSav(grid(10), path("few.sav"));
  c = readSav(path("few.sav"));
  EXPECT_EQ(c.types[0], READSTAT_TYPE_STRING);
  EXPECT_EQ(c.at(0, 0), "yes");
  EXPECT_EQ(c.at(9, 3), "Zürich 9");
}

// Item statistics of two cases as an SPSS file, read back by ReadStat (values by hand).
TEST_F(TableSaver, ItemStatisticsSavReadsBack) {
  struct Engine : EngineQueries {
    // Record 5 gets the frequencies 0.5 and 2, every other record 0 and 1.
    std::vector<double> CategoryFrequency(const QStringList&, int record) override {
      return record == 5 ? std::vector<double>{0.5, 2} : std::vector<double>{0, 1};
    }
  } engine;
  AnalysisRun run;
  run.items = {{"A", 1}, {"B", 2}};
  // Each case is record, case number and word count; rows come in case-number order, so case 2
  // (record 5, 40 words) is row 0.
  run.cases = {{6, 9, 10}, {5, 2, 40}};
  run.caseCount = 2;
  ItemStatisticsOptions o;
  o.prefix = "F";
  o.saveTotal = true;
  ASSERT_TRUE(WriteItemStatisticsFile(ItemStatisticsPerCase(run, o, engine), path("m.sav"), 10));
  const SavContents c = readSav(path("m.sav"));
  EXPECT_EQ(c.names, std::vector<QString>({"CASENO", "F1", "F2", "TOTWORDS"}));
  const char* expected[2][4] = {{"2", "0.5", "2", "40"}, {"9", "0", "1", "10"}};
  for (int r = 0; r < 2; ++r)
    for (int v = 0; v < 4; ++v) EXPECT_EQ(c.at(r, v), expected[r][v]) << r << " " << v;
}

// The item statistics file is written row by row without the table; it must hold the bytes
// the table writer gives the same table (the header's creation date and time aside).
TEST_F(TableSaver, ItemStatisticsSavEqualsTheTableWritersFile) {
  struct Engine : EngineQueries {
    std::vector<double> CategoryFrequency(const QStringList& items, int record) override {
      std::vector<double> f(std::size_t(items.size()));
      // Frequencies come from the record and item, with NaN for item 1 of record 7 to cover a
      // missing value.
      for (std::size_t k = 0; k < f.size(); ++k)
        f[k] = record == 7 && k == 1 ? std::nan("") : double((record * 7 + int(k) * 3) % 5) / 2;
      return f;
    }
  } engine;
  AnalysisRun run;
  run.items = {{"apple", 30}, {"<B>pear</B>", 12}, {"kiwi", 40}, {"plum", 5}};
  // Cases go in from 40 down to 1, with case number twice the record and no words for every record
  // divisible by 3.
  for (int c = 40; c >= 1; --c) run.cases.push_back({c, c * 2, double(c % 3 ? 50 * c : 0)});
  run.caseCount = int(run.cases.size());
  run.emptyCategories = {"fig"};
  struct Case {
    ItemDataKind kind;
    OccurrenceLayout layout;
    bool flags;  // empty categories and total, compound frequencies, added variables
  } cases[] = {
      {ItemDataKind::Frequency, OccurrenceLayout::Dichotomous, true},
      {ItemDataKind::Rate, OccurrenceLayout::Dichotomous, false},
      {ItemDataKind::TfIdf, OccurrenceLayout::Dichotomous, true},
      {ItemDataKind::Occurrence, OccurrenceLayout::Dichotomous, false},
      {ItemDataKind::Occurrence, OccurrenceLayout::Polynomial, true},
      {ItemDataKind::Occurrence, OccurrenceLayout::Strings, false},
      {ItemDataKind::Occurrence, OccurrenceLayout::Compound, true},
      {ItemDataKind::Occurrence, OccurrenceLayout::Compound, false},
  };
  // The 17 bytes from offset 92 hold the creation date and time; bytes is taken by value, so
  // remove changes only the copy, and a file of 109 bytes or fewer is compared whole.
  auto header = [](QByteArray bytes) { return bytes.size() > 109 ? bytes.remove(92, 17) : bytes; };
  for (const Case& c : cases) {
    ItemStatisticsOptions o;
    o.kind = c.kind;
    o.layout = c.layout;
    o.criterion = OccurrenceCriterion::Half;
    o.orderByFreq = c.flags;
    o.includeFreq = c.flags;
    o.saveEmpty = c.flags;
    o.saveTotal = c.flags;
    o.prefix = "IT";
    ItemStatisticsPerCase stats(run, o, engine);
    if (c.flags) {
      AddedVariableSource added;
      added.variables = {{"NAME", "Name", 'S', 8, {}}, {"AGE", "Age", '0', 0, {}}};
      // NAME is empty when the case number is a multiple of 4, and case 6 gets " %" after its AGE
      // number.
      added.texts = [](int caseNo) {
        return QStringList{caseNo % 4 ? QStringLiteral("Zoë %1").arg(caseNo % 5) : QString(),
                           QString::number(caseNo % 9 * 11) + (caseNo == 6 ? " %" : "")};
      };
      stats.setAddedVariables(added);
    }
    const QString at = QStringLiteral("kind %1 layout %2").arg(int(c.kind)).arg(int(c.layout));
    ASSERT_TRUE(WriteItemStatisticsFile(stats, path("rows.sav"), 10)) << at.toStdString();
    // The same statistics as a table, written by the general SAV writer.
    WriteGridAsSav(ItemStatisticsTable(stats), path("table.sav"));
    const QByteArray rows = tableSaverReadAll(path("rows.sav")),
                     table = tableSaverReadAll(path("table.sav"));
    // The size check keeps two near-empty files from passing as equal.
    EXPECT_GT(rows.size(), 400) << at.toStdString();
    EXPECT_TRUE(header(rows) == header(table)) << at.toStdString();
  }
}

// --- Stata ---------------------------------------------------------------------------------

TEST_F(TableSaver, StataEntriesWriteTheirVersions) {
  // The hidden column is left out; the markup of a cell is not written.
  const GridTable table = makeTable(
      {{"Word", "Hidden", "Freq"}, {"<B>apple</B>", "h", "3"}, {"kiwi", "h", "5"}}, {60, 0, 60});
  // Entry 13 writes a binary file whose first byte is 113, entries 14 and 15 a tagged file
  // starting with "<"; the release tags checked at the end tell those two apart.
  const struct {
    int entry;
    const char* file;
    char release;
  } cases[] = {{13, "t8.dta", char(113)}, {14, "t13.dta", '<'}, {15, "t14.dta", '<'}};
  for (const auto& c : cases) {
    WriteTableFile(table, path(c.file), c.entry, {});
    EXPECT_EQ(tableSaverReadAll(path(c.file)).at(0), c.release) << c.file;
    TStataObj stata;
    ASSERT_TRUE(stata.OpenStataFile(path(c.file))) << c.file;
    QStringList names;
    stata.GetVarList(names);
    EXPECT_EQ(names.size(), 2) << c.file;
    EXPECT_EQ(stata.NbRecords, 2) << c.file;
    stata.First();
    EXPECT_EQ(stata.ReadVarAsString(0), "apple") << c.file;
    // Freq is read as a number: "3" gives 3.0.
    EXPECT_EQ(stata.ReadVarAsFloat(1), 3.0) << c.file;
    stata.CloseStataFile();
  }
  EXPECT_TRUE(tableSaverReadAll(path("t13.dta")).startsWith("<stata_dta><header><release>117"));
  EXPECT_TRUE(tableSaverReadAll(path("t14.dta")).startsWith("<stata_dta><header><release>118"));
}

// --- Block copy ----------------------------------------------------------------------------

TEST_F(TableSaver, BlockWithHeadings) {
  GridTable t =
      makeTable({{"", "A", "B"}, {"r1", "1", "2"}, {"r2", "3", "<B>4</B>"}}, {30, 40, 50});
  // fixedRows is left as it is; the corner and column heading in the first result come from row 0
  // and column 0.
  t.fixedColumns = 1;
  t.rowHeights = {25, 19, 19};
  // One cell: empty corner, its column heading, its row heading and the cell.
  GridTable b = BlockWithHeadings(t, 2, 2, 2, 2);
  EXPECT_EQ(b.cells, (std::vector<QStringList>{{"", "B"}, {"r2", "<B>4</B>"}}));
  // Widths and heights are copied from the source: the heading column's 30 and the cell column's
  // 50, the heading row's 25 and the cell row's 19.
  EXPECT_EQ(b.columnWidths, (std::vector<int>{30, 50}));
  EXPECT_EQ(b.rowHeights, (std::vector<int>{25, 19}));
  // Without fixed rows or columns: the block alone, default widths and heights.
  t.fixedRows = 0;
  t.fixedColumns = 0;
  b = BlockWithHeadings(t, 1, 2, 1, 2, 64, 21);
  // GridTableAsTabText writes cells separated by tabs, rows ended by CR LF, with markup kept.
  EXPECT_EQ(GridTableAsTabText(b), "1\t2\r\n3\t<B>4</B>\r\n");
  EXPECT_EQ(b.columnWidths, (std::vector<int>{64, 64}));
  EXPECT_EQ(b.rowHeights, (std::vector<int>{21, 21}));
}

}  // namespace
}  // namespace vx
