/*
 * Checks the delimited-text reader and the workbook reader against small byte inputs and fixture
 * files. The helpers write bytes into a fresh folder, build zip archives with libzip, and turn a
 * thrown std::runtime_error into its message text. Each case then compares parsed records, or the
 * text of a refusal, with what is expected. The cases sit in tables of labelled rows walked by a
 * loop, so a failure names the row it came from.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <QFile>

#include "QStringPrinter.h"
#include "TestEnv.h"
#include "platform/CsvReader.h"
#include "platform/Spreadsheet.h"
#include "platform/ZipMembers.h"

using namespace vx;

namespace {

// Each call writes to data.csv in a new "csv" folder before parsing with the given delimiter, so
// no case reads a file left by another.
std::vector<QStringList> readCsv(const QByteArray& bytes, QChar delimiter = u',') {
  const QString path = test::freshFolder("csv") + "/data.csv";
  test::writeAll(path, bytes);
  return ReadDelimitedFile(path, delimiter);
}

// Creates the archive at path with each name/content pair as a member; ZIP_TRUNCATE replaces any
// earlier file there. A failed ASSERT only returns from this helper, so the test goes on and fails
// later at the expectation that uses the archive.
void makeZip(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& members) {
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  for (const auto& [name, content] : members) {
    // With freep 0, libzip reads the buffer at zip_close without taking it over, so each content
    // must stay alive until then; this holds because members outlives the call.
    zip_source_t* src = zip_source_buffer(za, content.constData(), content.size(), 0);
    ASSERT_GE(zip_file_add(za, name.constData(), src, 0), 0);
  }
  ASSERT_EQ(zip_close(za), 0);
}

// Gives the what() text of a std::runtime_error thrown by f, or an empty string when f returns
// normally; other exception types are not caught and reach the test.
QString failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

}  // namespace

TEST(CsvReader, SplitsRecordsAsTheStandardSays) {
  struct Row {
    const char* name;
    QByteArray bytes;
    std::vector<QStringList> records;
  };
  const Row rows[] = {
      {"plain, CR LF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
      {"last line without line end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
      {"empty fields and trailing delimiter", ",x,\n", {{"", "x", ""}}},
      {"quoted delimiter and doubled quote",
       "\"a,b\",\"say \"\"hi\"\"\"\n",
       {{"a,b", "say \"hi\""}}},
      {"line break inside quotes kept as written",
       "\"two\r\nlines\",z\r\n\"lf\nonly\"\n",
       {{"two\r\nlines", "z"}, {"lf\nonly"}}},
      {"quote inside an unquoted field stays", "5\" disk,x\n", {{"5\" disk", "x"}}},
      {"text after a closing quote is kept", "\"ab\"cd,e\n", {{"abcd", "e"}}},
      {"empty lines are skipped", "a\n\n\r\nb\n", {{"a"}, {"b"}}},
      {"open quote runs to the end", "\"never closed,\nstill\n", {{"never closed,\nstill"}}},
      {"UTF-8 with byte-order mark", "\xEF\xBB\xBFname,caf\xC3\xA9\n", {{"name", "caf\u00e9"}}},
      {"UTF-8 without mark", "na\xC3\xAFve\n", {{"na\u00efve"}}},
      {"ANSI line beside a UTF-8 line", "caf\xE9\n\xE2\x82\xAC\n", {{"caf\u00e9"}, {"\u20ac"}}},
      {"UTF-16 little endian",
       QByteArray("\xFF\xFE"
                  "a\0,\0\xE9\0\r\0\n\0"
                  "b\0",
                  14),
       {{"a", "\u00e9"}, {"b"}}},
      {"UTF-16 big endian", QByteArray("\xFE\xFF\0x\0,\0y", 8), {{"x", "y"}}},
  };
  // Every row is parsed with the default comma; the last check switches to a tab to show that
  // quoting also shields that delimiter.
  for (const Row& row : rows) EXPECT_EQ(readCsv(row.bytes), row.records) << row.name;
  EXPECT_EQ(readCsv("a\t\"b\tc\"\n", u'\t'), (std::vector<QStringList>{{"a", "b\tc"}}));
}

TEST(CsvReader, CountsLinesAndReportsAnUnreadableFile) {
  const QString path = test::freshFolder("csv-lines") + "/d.csv";
  test::writeAll(path, "h\n\"a\nb\"\nc\n");
  CsvReader reader(path);
  QStringList fields;
  ASSERT_TRUE(reader.readRecord(fields));
  ASSERT_TRUE(reader.readRecord(fields));
  EXPECT_EQ(reader.lineNumber(), 3);
  ASSERT_TRUE(reader.readRecord(fields));
  EXPECT_FALSE(reader.readRecord(fields));
  // After the failed fourth read the whole file has been consumed.
  EXPECT_EQ(reader.position(), reader.size());
  // The reader's constructor throws for a file that does not exist.
  EXPECT_FALSE(failureOf([] { CsvReader r("/no/such/file.csv"); }).isEmpty());
}

// book.xlsx was written by openpyxl, book.ods and book.xls converted from it by LibreOffice
// (tests/fixtures/tables/make_tables.py).
TEST(Spreadsheet, ReadsTheSameBookInEachFormat) {
  struct Row {
    const char* file;
    Workbook::Kind kind;
    // Truth values: LibreOffice writes them as formulas of value 1 and 0, whose results FreeXL
    // does not read.
    QString yes, no;
  };
  const Row rows[] = {{"book.xlsx", Workbook::Kind::Xlsx, "TRUE", "FALSE"},
                      {"book.ods", Workbook::Kind::Ods, "1", "0"},
                      {"book.xls", Workbook::Kind::Xls, "", ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const Workbook book(test::fixture(QStringLiteral("tables/") + row.file));
    EXPECT_EQ(book.kind(), row.kind);
    EXPECT_EQ(book.sheetTitles(), (QStringList{"People", "Codes"}));
    const Worksheet people = book.readSheet(0);
    EXPECT_EQ(people.rowCount(), 6);
    EXPECT_EQ(people.columnCount(), 6);
    const std::vector<QStringList> expected = {
        {"Name", "Age", "Born", "Score", "Active", "Note"},
        {"Ann", "34", "1990-05-17", "1234.5", row.yes, "two\nlines"},
        {"Bob", "7", "2001-01-02 03:04:05", "0.1", row.no, "tab\there"},
        {"Zo\u00eb", "007", "", "-2.25", "", ""},
        {"", "", "", "", "", ""},
        {"", "", "", "", "", "last"},
    };
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c)
        EXPECT_EQ(people.cell(r, c), expected[r][c]) << ColumnLetters(c).toStdString() << r + 1;
    const Worksheet codes = book.readSheet(1);
    EXPECT_EQ(codes.rowCount(), 3);
    EXPECT_EQ(codes.columnCount(), 2);
    EXPECT_EQ(codes.cell(2, 1), "x");
  }
}

TEST(Spreadsheet, WideSheetAndColumnLetters) {
  const Worksheet wide = Workbook(test::fixture("tables/wide.xlsx")).readSheet(0);
  EXPECT_EQ(wide.rowCount(), 3);
  EXPECT_EQ(wide.columnCount(), 3000);
  EXPECT_EQ(wide.cell(2, 2999), "33000");
  // Column 703 is "AAB": 26 one-letter and 676 two-letter names take columns 0 to 701, "AAA" is
  // 702, and the next is 703.
  EXPECT_EQ(wide.cell(0, 703), "10704");
  const std::pair<int, const char*> letters[] = {{0, "A"},    {25, "Z"},    {26, "AA"},
                                                 {701, "ZZ"}, {702, "AAA"}, {703, "AAB"}};
  for (const auto& [column, text] : letters) EXPECT_EQ(ColumnLetters(column), text);
  // Rows come back as string lists; the empty fifth row is kept, and the sixth keeps its five
  // blank cells before "last".
  const std::vector<QStringList> first = ReadFirstWorksheet(test::fixture("tables/book.ods"));
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first[5], (QStringList{"", "", "", "", "", "last"}));
}

// Each bad file must raise an error whose message contains a short phrase, checked as a substring
// of the full text.
TEST(Spreadsheet, DamagedOrHostileFilesAreRefusedWithAReason) {
  const QString dir = test::freshFolder("bad-books");
  const QByteArray good = test::readAll(test::fixture("tables/book.xlsx"));
  // Only the first half of a valid workbook is written, so the archive is cut short and must be
  // reported as damaged.
  test::writeAll(dir + "/truncated.xlsx", good.left(good.size() / 2));
  test::writeAll(dir + "/text.xlsx", "Name,Age\nAnn,34\n");
  // Here workbook.xml declares an external entity used as a sheet name; the reader must refuse the
  // file, naming the document type, rather than expand the entity.
  makeZip(dir + "/doctype.xlsx",
          {{"[Content_Types].xml", "<Types/>"},
           {"xl/workbook.xml",
            "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
            "<workbook><sheets><sheet name=\"&e;\"/></sheets></workbook>"}});
  // A well-formed archive whose mimetype names an OpenDocument text file, so the reason given must
  // be that it is not a spreadsheet.
  makeZip(dir + "/noodt.ods",
          {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<a/>"}});
  struct Row {
    const char* file;
    const char* reason;
  };
  const Row rows[] = {{"truncated.xlsx", "damaged"},
                      {"text.xlsx", "not a spreadsheet"},
                      {"doctype.xlsx", "document type"},
                      {"noodt.ods", "not a spreadsheet"},
                      {"missing.xlsx", "cannot be read"}};
  for (const Row& row : rows) {
    // Construction and reading both happen inside the lambda, so a refusal raised by either one is
    // caught.
    const QString why = failureOf([&] { Workbook(dir + '/' + row.file).readSheet(0); });
    EXPECT_TRUE(why.contains(row.reason)) << row.file << ": " << why.toStdString();
  }
  // The second argument caps the member size at 100 bytes; the sheet member is larger, so reading
  // it fails with "too large".
  ZipMemberReader small(test::fixture("tables/book.xlsx"), 100);
  EXPECT_TRUE(failureOf([&] { small.read("xl/worksheets/sheet1.xml"); }).contains("too large"));
  // Lookup ignores letter case and returns the name as stored in the archive.
  EXPECT_EQ(small.find("[content_types].XML"), "[Content_Types].xml");
}
