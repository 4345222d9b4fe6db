/*
 * Checks sheet range parsing, cell cleaning and the tab-joined lines read from workbook fixtures,
 * then drives the import dialog from range entry to the written file. ParseSheetRange gives the
 * SheetRange that SheetRangeLines cuts from a Worksheet, and WholeSheetRange spans a sheet's used
 * area. The dialog test checks the output through writtenLines, which expects a UTF-8 byte-order
 * mark and CRLF line ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "import/ImportSpreadsheetFrm.h"
#include "import/SpreadsheetImport.h"
#include "platform/Spreadsheet.h"

using namespace vx;

namespace {

// Reads the file the dialog wrote, checks that it opens with the UTF-8 byte-order mark and splits
// what follows on CRLF; "a\r\nb\r\n" gives "a", "b" and a trailing empty string.
QStringList writtenLines(const QString& file) {
  const QByteArray bytes = test::readAll(file);
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
  // The last line ends with CRLF too, so the split leaves one empty entry, which is dropped here.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

TEST(SpreadsheetImport, RangesReadAndCellsCleaned) {
  // The expected values are zero-based, in the order first row, first column, last column, last
  // row: "B2:D10" gives 1, 1, 3, 9, and column AAB is 1*676 + 1*26 + 2 - 1 = 703.
  const std::pair<const char*, std::optional<std::array<int, 4>>> ranges[] = {
      {"B2:D10", std::array<int, 4>{1, 1, 3, 9}},
      {" a1 : aab3 ", std::array<int, 4>{0, 0, 703, 2}},
      {"A1", std::nullopt},
      {"A0:B2", std::nullopt},
      {"AAAA1:B2", std::nullopt},
      {"B2:A1", std::nullopt},
      {":B2", std::nullopt},
  };
  for (const auto& [text, expected] : ranges) {
    const std::optional<SheetRange> r = ParseSheetRange(text);
    ASSERT_EQ(r.has_value(), expected.has_value()) << text;
    if (!r) continue;
    // The braces build the array in the same order as the table above, not in SheetRange's field
    // order.
    EXPECT_EQ((std::array<int, 4>{r->firstRow, r->firstColumn, r->lastColumn, r->lastRow}),
              *expected)
        << text;
  }
  // Each of CRLF, LF and CR becomes "//p//" and a tab becomes "//t//", while the control character
  // turns into a blank.
  EXPECT_EQ(CleanSheetCell("two\r\nlines\nand\rmore\tcell\x01"),
            "two//p//lines//p//and//p//more//t//cell ");

  // book.xlsx and wide.xlsx: tests/fixtures/tables/make_tables.py.
  const Worksheet people = Workbook(test::fixture("tables/book.xlsx")).readSheet(0);
  // Cells keep their sheet text: dates, a date with time and decimals come out as written, joined
  // by tabs.
  EXPECT_EQ(SheetRangeLines(people, *ParseSheetRange("B2:D3")),
            (QStringList{"34\t1990-05-17\t1234.5", "7\t2001-01-02 03:04:05\t0.1"}));
  EXPECT_EQ(SheetRangeLines(people, WholeSheetRange(people)).value(1),
            "Ann\t34\t1990-05-17\t1234.5\tTRUE\ttwo//p//lines");
  // A row with no values still gives its six columns as five tabs.
  EXPECT_EQ(SheetRangeLines(people, WholeSheetRange(people)).value(4), "\t\t\t\t\t");
  const Worksheet wide = Workbook(test::fixture("tables/wide.xlsx")).readSheet(0);
  // The whole range of this sheet stops at the last allowed column, so each line has exactly
  // MaxSheetColumns fields.
  const SheetRange all = WholeSheetRange(wide);
  EXPECT_EQ(all.lastColumn, MaxSheetColumns - 1);
  EXPECT_EQ(SheetRangeLines(wide, all)[2].split('\t').size(), MaxSheetColumns);
  const QStringList block = SheetRangeLines(wide, *ParseSheetRange("A1:AAB3"));
  ASSERT_EQ(block.size(), 3);
  // Column AAB is the 704th column, so the third line has 704 fields.
  EXPECT_EQ(block[2].split('\t').size(), 704);
  EXPECT_EQ(block[2].split('\t').back(), "30704");
}

TEST(SpreadsheetDialog, LowerCaseIsSwallowedAndABadRangeKeepsTheDialogOpen) {
  test::ScopedInteraction ui;
  const QString out = test::freshFolder("sheet-dialog") + "/HLDProj.TAB";
  TImportSpreadsheetDlg dialog;
  dialog.OutputFile = out;
  dialog.OpenWorkbook(test::fixture("tables/book.ods"));
  QTest::mouseClick(dialog.rbRange, Qt::LeftButton);
  EXPECT_TRUE(dialog.rbRange->isChecked());
  // The range field swallows the lower-case letters as they are typed, leaving only digits and the
  // colon.
  QTest::keyClicks(dialog.edRange, "b2:d10");
  EXPECT_EQ(dialog.edRange->text(), "2:10");
  // "2:10" is no valid range, so the conversion stops with a message and writes no file.
  EXPECT_FALSE(dialog.ConvertSpreadsheet());
  EXPECT_EQ(ui->texts("message"), QStringList{"Not a valid range"});
  EXPECT_FALSE(QFileInfo::exists(out));
  dialog.edRange->setText("A5:F6");
  ASSERT_TRUE(dialog.ConvertSpreadsheet());
  // Rows 5 and 6 over the six columns A to F are written as tab-joined lines, empty cells
  // included.
  EXPECT_EQ(writtenLines(out), (QStringList{"\t\t\t\t\t", "\t\t\t\t\tlast"}));
}
