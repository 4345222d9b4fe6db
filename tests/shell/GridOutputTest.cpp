// Output of grids and charts: text and HTML tables, pictures and their file
// formats, the printed chart's layout, column widths, label fitting and fonts
// as text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QImageReader>
#include <QLocale>
#include <QMimeData>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTableView>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"

namespace vx {
namespace {

// Row 1's "R&D <b>" tests escaping: HTML must show the text, not a bold tag.
std::unique_ptr<QStandardItemModel> smallGrid() {
  auto m = std::make_unique<QStandardItemModel>(2, 3);
  m->setHorizontalHeaderLabels({"", "FREQUENCY", "% SHOWN"});
  const char* cells[2][3] = {{"LOVE", "12", "60.0%"}, {"R&D <b>", "8", "40.0%"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) m->setItem(r, c, new QStandardItem(QString::fromUtf8(cells[r][c])));
  return m;
}

// QImageReader reads the format from the file's content, not from its extension.
QByteArray formatOf(const QString& file) { return QImageReader(file).format(); }

TEST(GridOutput, TextHtmlAndCsv) {
  auto m = smallGrid();
  EXPECT_EQ(GridAsText(*m), "\tFREQUENCY\t% SHOWN\r\nLOVE\t12\t60.0%\r\nR&D <b>\t8\t40.0%\r\n");
  const RowSelection second = {1};
  // A selection of row 1 keeps the heading line and only that row.
  EXPECT_EQ(GridAsText(*m, &second), "\tFREQUENCY\t% SHOWN\r\nR&D <b>\t8\t40.0%\r\n");
  const QString html = GridAsHtml(*m);
  EXPECT_TRUE(html.contains("<th>FREQUENCY</th>"));
  EXPECT_TRUE(html.contains("<td>R&amp;D &lt;b&gt;</td>"));
  EXPECT_FALSE(html.contains("<b>"));
  m->item(0, 0)->setText("a,\"b\"");
  // A cell with a comma or quotes is put in quotes, with each inner quote doubled.
  EXPECT_EQ(GridAsCsv(*m).split("\r\n")[1], "\"a,\"\"b\"\"\",12,60.0%");
}

TEST(GridOutput, PictureFilesAreWhatTheirNamesSay) {
  auto m = smallGrid();
  GridPictureLayout layout;
  layout.columnWidths = {80, 70, 60};
  const QImage picture = RenderGridImage(*m, layout);
  // One pixel wider and higher than the columns and rows.
  EXPECT_EQ(picture.size(), QSize(80 + 70 + 60 + 1, 19 * 3 + 1));
  const QString folder = test::freshFolder("pictures");
  struct Row {
    const char* name;
    const char* format;
  } rows[] = {
      {"grid.png", "png"},   {"grid.PNG", "png"}, {"grid.jpg", "jpeg"},
      {"grid.JPEG", "jpeg"}, {"grid.bmp", "bmp"}, {"grid.gif", "bmp"},
  };
  // A ".gif" name still gets a bitmap; the upper-case extensions are matched as well.
  for (const Row& r : rows) {
    const QString file = folder + "/" + r.name;
    SaveGridAsImage(picture, file);
    EXPECT_EQ(formatOf(file), QByteArray(r.format)) << r.name;
  }
  // Former bug: ".jpg" got a bitmap under that name. It is a real JPEG now.
  EXPECT_TRUE(test::readAll(folder + "/grid.jpg").startsWith("\xFF\xD8\xFF"));
  // Pixel (1, 30) lies inside the first data row, whose background is white.
  EXPECT_EQ(QImage(folder + "/grid.png").pixelColor(1, 30), QColor(Qt::white));
}

TEST(GridOutput, ChartPictureTakesTheFilterEntry) {
  const QString folder = test::freshFolder("charts");
  QImage chart(40, 20, QImage::Format_ARGB32);
  chart.fill(Qt::transparent);
  // A name with no extension gets the extension of filter entry 1 (png). Transparency is
  // flattened, so the PNG has no alpha channel.
  EXPECT_EQ(SaveChartPicture(chart, folder + "/c", 1), folder + "/c.png");
  EXPECT_EQ(formatOf(folder + "/c.png"), "png");
  EXPECT_FALSE(QImage(folder + "/c.png").hasAlphaChannel());
  // Entry 3 replaces the typed ".png" with ".jpg"; entry 2 keeps ".BMP" as typed.
  EXPECT_EQ(SaveChartPicture(chart, folder + "/c.png", 3), folder + "/c.jpg");
  EXPECT_EQ(formatOf(folder + "/c.jpg"), "jpeg");
  EXPECT_EQ(SaveChartPicture(chart, folder + "/c.BMP", 2), folder + "/c.BMP");
  EXPECT_EQ(formatOf(folder + "/c.BMP"), "bmp");
  // Extensions are matched without regard to case; with no extension the entry is 1.
  EXPECT_EQ(ChartFilterEntryOf("x.Jpg"), 3);
  EXPECT_EQ(ChartFilterEntryOf("x.bmp"), 2);
  EXPECT_EQ(ChartFilterEntryOf("x"), 1);
}

TEST(GridOutput, BlockCopyWithHeadings) {
  auto m = smallGrid();
  QTableView view;
  view.setModel(m.get());
  view.setColumnWidth(1, 77);
  view.verticalHeader()->setVisible(false);
  // One cell of a grid with its heading row: the heading above it.
  view.selectionModel()->select(m->index(1, 1), QItemSelectionModel::Select);
  // The copy is only of column 1's heading and the selected cell, since row headings are hidden.
  CopySelectionWithHeaders(&view);
  EXPECT_EQ(QApplication::clipboard()->text(), "FREQUENCY\r\n8\r\n");
  // With row headings shown: a 2 x 2 block, the corner empty.
  m->setVerticalHeaderLabels({"r1", "r2"});
  view.verticalHeader()->setVisible(true);
  CopySelectionWithHeaders(&view);
  EXPECT_EQ(QApplication::clipboard()->text(), "\tFREQUENCY\r\nr2\t8\r\n");
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->html().contains("<th>r2</th><td>8</td>"));
  // Without a heading row only the rows' headings come along; the block is the rectangle
  // around the selection.
  view.horizontalHeader()->setVisible(false);
  view.selectionModel()->select(m->index(0, 2), QItemSelectionModel::Select);
  CopySelectionWithHeaders(&view);
  // After selecting (0, 2) as well, the rectangle spans rows 0–1 and columns 1–2, so row 0's 12
  // comes along though it was never selected.
  EXPECT_EQ(QApplication::clipboard()->text(), "r1\t12\t60.0%\r\nr2\t8\t40.0%\r\n");
}

TEST(GridOutput, TooLargePictureIsRefused) {
  // 200000 rows at 19 pixels is 3.8 million pixels high, and rendering throws instead of making an
  // image.
  QStandardItemModel huge(200000, 1);
  GridPictureLayout layout;
  layout.columnWidths = {2000};
  EXPECT_THROW(RenderGridImage(huge, layout), std::runtime_error);
}

TEST(GridOutput, PrintedChartLayout) {
  // Wider than tall prints in landscape; an equal width and height do not.
  EXPECT_FALSE(ChartPrintLandscape(QSize(100, 100)));  // a square prints in portrait
  EXPECT_TRUE(ChartPrintLandscape(QSize(300, 200)));
  // Page 4000 x 3000: top round(120) = 120, bottom 2880, left round(60) = 60,
  // right 60 + 1.5 x 2760 = 4200.
  EXPECT_EQ(ChartPrintTarget(QSize(300, 200), QSize(4000, 3000)), QRect(60, 120, 4140, 2760));
  // 0.04 x 2500 = 100 exactly; 0.015 x 2500 = 37.5 rounds to the even 38.
  EXPECT_EQ(ChartPrintTarget(QSize(100, 100), QSize(2500, 2500)), QRect(38, 100, 2300, 2300));
}

TEST(GridOutput, ColumnWidthsFromASample) {
  test::ScopedInteraction script;
  auto m = smallGrid();
  // Each character is 10 pixels wide, so widths are easy to trace.
  const auto width = [](const QString& t) { return int(t.size()) * 10; };
  // 2 data rows < 1000 to sample: widest cell + 4, capped.
  EXPECT_EQ(AutoSizeLargeGridColumns(*m, 1000, 85, width), std::vector<int>({74, 85, 74}));
  // Sampling: heading x 1.2 to start, rows 0 (heading) and 1 (first data row).
  m->item(0, 0)->setText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // The 26-letter word is 260 pixels wide and is cut to the cap of 150.
  EXPECT_EQ(AutoSizeLargeGridColumns(*m, 2, 150, width), std::vector<int>({150, 116, 92}));
  EXPECT_FALSE(script->progress.empty());
  // The last progress report has an empty text, which ends the progress display.
  EXPECT_EQ(script->progress.back().first, "");
}

TEST(GridOutput, LabelFitting) {
  // Sizes are tried from 12 down; the first that fits, 9, wins, and when none fits the result is
  // the floor of 6.
  EXPECT_EQ(FitLabelFontSize(12, 6, [](int size) { return size <= 9; }), 9);
  EXPECT_EQ(FitLabelFontSize(12, 6, [](int) { return false; }), 6);
  EXPECT_TRUE(BottomLabelsFit(120, 10, 10));
  // 120 fits and 119 doesn't, so the limit is exactly 10 × 10 for these values; with 0 as the
  // third value it always fits.
  EXPECT_FALSE(BottomLabelsFit(119, 10, 10));
  EXPECT_TRUE(BottomLabelsFit(10, 10, 0));
}

TEST(GridOutput, ChartAsTextTable) {
  // German locale: decimals are written with a comma.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::vector<ChartSeriesValues> series = {
      {"Emma", {"love", "marry"}, {1, 2}, {0.5, 12}},
      {"Persuasion", {"love", "marry", "navy"}, {3, 4, 5}, {7, 8, 9}},
      {"Short", {"love"}, {6}, {1.25}},
  };
  // Rows follow the first series' words, so Persuasion's "navy" is left out. A series without the
  // word, here Short for "marry", gets an empty cell, and each line ends with a TAB.
  EXPECT_EQ(ChartAsTextTable(series, false, "Words"),
            "Words\r\n\tEmma\tPersuasion\tShort\t\r\nlove\t0,5\t7\t1,25\t\r\n"
            "marry\t12\t8\t\t\r\n");
  // true chooses the first set of values (1, 3, 6) in place of the second.
  EXPECT_EQ(ChartAsTextTable(series, true, "W").split("\r\n")[2], "love\t1\t3\t6\t");
  QLocale::setDefault(QLocale::c());
}

TEST(GridOutput, FontsAsText) {
  QFont font("Arial");
  font.setPointSize(10);
  font.setBold(true);
  font.setItalic(true);
  EXPECT_EQ(FontToText(font, Qt::black), "\"Arial\", 10, [Bold|Italic], [clBlack]");
  QFont plain("Tahoma");
  plain.setPointSize(8);
  // A colour with no name is written as $00BBGGRR: red 1, green 2 and blue 3 give 030201.
  EXPECT_EQ(FontToText(plain, QColor(1, 2, 3)), "\"Tahoma\", 8, [], [$00030201]");

  for (const QString& text : {QString("\"Arial\", 10, [Bold|Italic], [clBlack]"),
                              QString("\"Courier New\", 14, [Underline|Strikeout], [$00FF8000]"),
                              QString("\"Tahoma\", 8, [], [clSkyBlue]")}) {
    QFont f;
    QColor c;
    TextToFont(text, f, c);
    EXPECT_EQ(FontToText(f, c), text);
  }
  QFont f;
  QColor c;
  // clWindowText is read as black.
  TextToFont("\"Arial\", 9, [], [clWindowText]", f, c);
  EXPECT_EQ(c, QColor(Qt::black));
  // A size that is not a number, an unknown colour name or text without the four parts throws.
  EXPECT_THROW(TextToFont("\"Arial\", big, [], [clBlack]", f, c), std::runtime_error);
  EXPECT_THROW(TextToFont("\"Arial\", 9, [], [clNoSuchColour]", f, c), std::runtime_error);
  EXPECT_THROW(TextToFont("Arial", f, c), std::runtime_error);
}

TEST(GridOutputForms, PicturesHeadingsAndPrintedCharts) {
  test::ScopedInteraction script;
  auto m = smallGrid();
  QTableView view;
  view.setModel(m.get());
  view.verticalHeader()->setDefaultSectionSize(19);
  for (int c = 0; c < 3; ++c) view.setColumnWidth(c, 50 + c);
  view.show();
  CopyGridAsBitmap(&view);
  // The bitmap is the sum of the column widths 50, 51 and 52, plus one pixel.
  EXPECT_EQ(QApplication::clipboard()->image().width(), 50 + 51 + 52 + 1);

  SetVerticalGridHeader(true, &view);
  QFont bold = view.font();
  bold.setBold(true);
  // Vertical headings make the heading row as high as the widest heading in bold, with one "W"
  // added.
  EXPECT_EQ(view.horizontalHeader()->height(),
            QFontMetrics(bold).horizontalAdvance("FREQUENCYW"));  // the widest heading
  SetVerticalGridHeader(false, &view);
  // Switching back restores the 19-pixel row height set above.
  EXPECT_EQ(view.horizontalHeader()->height(), 19);
  SetGridLines(&view, false);
  EXPECT_FALSE(view.showGrid());
  SetGridLines(&view, true);
  EXPECT_TRUE(view.showGrid());

  AutoSizeLargeGridColumns(&view, 1000, 60);
  // Column 1's heading would need more than 60 pixels, so it gets exactly the cap.
  EXPECT_EQ(view.columnWidth(1), 60);  // "FREQUENCY" is wider than the cap

  const QString pdf = test::freshFolder("chart") + "/chart.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  QImage chart(300, 100, QImage::Format_RGB32);
  chart.fill(Qt::blue);
  ASSERT_TRUE(PrintChartBitmap(chart, &printer));
  // The 300 × 100 chart is wider than tall, so the printer is turned to landscape.
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_TRUE(test::readAll(pdf).startsWith("%PDF"));

  const QString folder = test::freshFolder("chartfile");
  script->files.push_back(folder + "/c.jpg");
  EXPECT_EQ(SaveChartBitmap(chart), folder + "/c.jpg");
  EXPECT_EQ(formatOf(folder + "/c.jpg"), "jpeg");
  script->files.push_back(QString());
  // A cancelled save dialog returns an empty name.
  EXPECT_EQ(SaveChartBitmap(chart), "");
}

}  // namespace
}  // namespace vx
