// The report stores: first pages, pages of every type written and read back, miscellaneous
// data, marker files, the result import and the merge of result tables into the case table.
#include <sqlite3.h>

#include <QBuffer>
#include <QImage>

#include "PackageTestSupport.h"
#include "data/Variables.h"

namespace vx {
namespace {

class ReportStoreTest : public test::PackageFixture {
 protected:
  // The base fixture's SetUp runs first, then the sample package is built and opened. The ASSERT
  // ends the test if opening fails. The interface texts are cleared last so that messages from
  // opening do not count in later checks, such as the number of "flash" notices.
  void SetUp() override {
    PackageFixture::SetUp();
    package = makeSample();
    ASSERT_TRUE(OpenTheFile(package, true));
    ui->clear();
  }
  // Path of the opened sample package. ForeignStoreFileIsReportedAndKept reads it back as a zip
  // and rebuilds it with one member replaced.
  QString package;
};

// A chart, diagram or word cloud: writes its own stream.
class FakeStream final : public StreamablePage {
 public:
  // The bytes are written unchanged, so tests can compare a page's stored content with them. With
  // fail set, SaveToStream throws instead, which lets a test check that content which cannot be
  // produced leaves no page row.
  explicit FakeStream(QByteArray bytes, bool fail = false)
      : bytes_(std::move(bytes)), fail_(fail) {}
  void SaveToStream(QIODevice& stream) const override {
    // Throws before anything is written, so the stream stays empty.
    if (fail_) throw std::runtime_error("stream failed");
    stream.write(bytes_);
  }

 private:
  QByteArray bytes_;
  bool fail_;
};

TEST(ReportStoreUnits, CompressionRoundTripsAndRefusesDamage) {
  // "page text " has 10 bytes, so the input is 10,000 bytes and the packed form must stay under
  // 1,000 at both levels.
  const QByteArray text = QByteArray("page text ").repeated(1000);
  for (int level : {2, 9}) {
    const QByteArray packed = CompressField(text, level);
    EXPECT_LT(packed.size(), text.size() / 10);
    EXPECT_EQ(UncompressField(packed), text);
  }
  // Empty input gives empty output in both directions rather than a header-only stream.
  EXPECT_TRUE(CompressField({}, 2).isEmpty());
  EXPECT_TRUE(UncompressField({}).isEmpty());
  QByteArray damaged = CompressField(text, 9);
  // Cutting the packed data in half leaves an incomplete stream. Decompression must then throw
  // ReportStoreError rather than return partial text.
  damaged.truncate(damaged.size() / 2);
  EXPECT_THROW(UncompressField(damaged), ReportStoreError);
  EXPECT_THROW(UncompressField("not zlib"), ReportStoreError);
}

TEST(ReportStoreUnits, StripBoldTagsAndRtfBookmarks) {
  // Only <B> and </B> are removed, in either case; other tags such as <BR> stay.
  EXPECT_EQ(StripBoldTags("<B>Total</B> of <b>all</b> <BR>"), "Total of all <BR>");
  // Two bookmark groups are removed: one plain, and one with a space after \* and a nested brace
  // group. The escaped braces \{ and \} are literal text, not groups, and the ordinary {\b bold}
  // group must be kept.
  const QByteArray rtf =
      "{\\rtf1 A{\\*\\bkmkstart code:1}B{\\*\\bkmkend code:1} C \\{literal\\} "
      "{\\* \\bkmkstart x{nested}}D{\\b bold}}";
  EXPECT_EQ(RemoveRtfBookmarks(rtf), QByteArray("{\\rtf1 AB C \\{literal\\} D{\\b bold}}"));
  EXPECT_EQ(PlainTextToRtf("a{b}\\\r\nZo\u00eb\tx"),
            QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                       "a\\{b\\}\\\\\\par\r\nZo\\u235?\\tab x}"));
}

TEST(ReportStoreUnits, ColumnTypeGuess) {
  struct Row {
    QStringList cells;
    QString type;
    int size;
  };
  // Each row gives the cells under one heading and the expected type and size. The size follows
  // the longest cell: "2.5" gives 3 and "3000000000" gives 10. A lone "." or an empty cell does
  // not count against a numeric type: {"", "."} stays INTEGER with size 0.
  const Row rows[] = {
      {{"1", "", "2.5"}, "DOUBLE", 3},     {{"1", "2", "."}, "INTEGER", 1},
      {{"1,5", "2"}, "DOUBLE", 3},     // either decimal separator
      {{"3000000000"}, "DOUBLE", 10},  // beyond the integer range
      {{"12", "abc", "7"}, "NVARCHAR", 3}, {{"2.5", "x"}, "NVARCHAR", 3},
      {{"abc", "1.5"}, "NVARCHAR", 3},     {{"1", QString(151, 'a'), "2"}, "BINARY", 151},
      {{"", "."}, "INTEGER", 0},           {{"1E3", "nan"}, "NVARCHAR", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cells.join('|').left(40).toStdString());
    // Cells are addressed as (column, row). Column 1 is the one guessed, row 0 holds its heading
    // and rows 1..n hold the cells.
    ReportGrid grid(2, int(row.cells.size()) + 1);
    grid.setText(1, 0, "HEAD");
    for (int r = 0; r < row.cells.size(); ++r) grid.setText(1, r + 1, row.cells[r]);
    // Starting at -1 shows that the call always sets the size, including to 0.
    int size = -1;
    EXPECT_EQ(GuessColumnDefinition(grid, 1, "NVARCHAR", size), row.type);
    EXPECT_EQ(size, row.size);
  }
  // The single-cell form returns an empty string for "." and the given default type for a word.
  EXPECT_EQ(GuessColumnFieldType("12", "CHAR"), "INTEGER");
  EXPECT_EQ(GuessColumnFieldType(".", "CHAR"), "");
  EXPECT_EQ(GuessColumnFieldType("word", "CHAR"), "CHAR");
}

TEST(ReportStoreUnits, FormatPageGridSizesAndAlignsColumns) {
  // The width hook counts 10 pixels per character, which makes the expected widths below
  // computable by hand.
  reportStores().hooks.TextWidth = [](const QString& text) { return int(text.size()) * 10; };
  ReportGrid grid(4, 3);
  const QStringList header = {"RECNO", "Word", "Frequency", "Long"};
  for (int c = 0; c < 4; ++c) grid.setText(c, 0, header[c]);
  grid.setText(0, 1, "1");
  grid.setText(1, 1, "alpha");
  grid.setText(2, 1, "1,234.5E+2");
  grid.setText(3, 1, QString(60, 'x'));
  // The flag lives in the shared reportStores(), so it is switched off straight after the call and
  // later tests do not see it.
  reportStores().StoringTopicSeries = true;
  FormatPageGrid(grid);
  reportStores().StoringTopicSeries = false;
  EXPECT_TRUE(grid.autoNumAlign);
  EXPECT_EQ(grid.cell(0, 1).alignment, 2);  // record numbers centred
  // The RECNO column is not measured; it gets the default width.
  EXPECT_EQ(grid.columnWidth(0), ReportGrid::DefaultColumnWidth);
  // "Word" + "O" x (round(4/6) + 1 = 2) = 6 letters: 66 pixels.
  EXPECT_EQ(grid.columnWidth(1), 66);
  EXPECT_EQ(grid.columnWidth(2), 132);  // "Frequency" + "OOO": 12 letters x 10 x 1.1
  // The 60-letter cell alone measures far beyond 500 pixels at 10 per letter, so the cap applies.
  EXPECT_EQ(grid.columnWidth(3), 500);  // at most 500
  // A text column 1 of a topic series is highlighted; numeric columns are not.
  EXPECT_EQ(grid.cell(1, 1).fontColor, QColor(0, 0, 128));
  EXPECT_TRUE(grid.cell(1, 1).bold);
  EXPECT_FALSE(grid.cell(1, 0).bold);
  EXPECT_FALSE(grid.cell(2, 1).bold);

  ReportGrid narrow(1, 2);
  narrow.setText(0, 0, "A");
  FormatPageGrid(narrow);
  // A one-letter column measures well under 50 pixels and is raised to the minimum.
  EXPECT_EQ(narrow.columnWidth(0), 50);  // at least 50
}

TEST(ReportStoreUnits, GridAndTreeStreamsRoundTripAndRefuseDamage) {
  ReportGrid grid(3, 2);
  // The tab inside a cell, the colours, the italic flag, the hidden column and fixedCols must all
  // survive the byte form unchanged.
  grid.setText(2, 1, "x\ty");
  grid.cell(1, 1).brushColor = Qt::yellow;
  grid.cell(1, 1).italic = true;
  grid.setHidden(2, true);
  grid.fixedCols = 0;
  EXPECT_EQ(ReportGrid::fromBytes(grid.toBytes()), grid);
  // A header-length prefix or foreign bytes must throw, not yield a partial grid.
  EXPECT_THROW(ReportGrid::fromBytes(grid.toBytes().left(20)), ReportStoreError);
  EXPECT_THROW(ReportGrid::fromBytes("garbage"), ReportStoreError);

  ReportPageTree tree;
  // The items are laid out as in the store's own first-page tree, which
  // NewStoresHoldTheirFirstPages reads back.
  tree.items = {{0, 10, 0, "Project X"}, {1, 0, 2, "Notes"}};
  EXPECT_EQ(ReportPageTree::fromBytes(tree.toBytes()).items, tree.items);
  EXPECT_THROW(ReportPageTree::fromBytes(tree.toBytes().left(12)), ReportStoreError);
}

TEST_F(ReportStoreTest, NewStoresHoldTheirFirstPages) {
  // A new package's store holds exactly two first pages: the project tree and an empty notes page.
  // Each PageInfo is "Q", the user and the title, separated by tabs.
  const std::vector<ReportPage> pages = reportStores().DB1.pages(true);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].PageType, PageFirst);
  EXPECT_EQ(pages[1].PageType, PageFirst);
  EXPECT_EQ(pages[0].PageInfo, "Q\tAdmin\tHLDProj");
  EXPECT_EQ(pages[1].PageInfo, "Q\tAdmin\tSample note");
  EXPECT_TRUE(pages[1].PageContent.isEmpty());
  const ReportPageTree tree = ReportPageTree::fromBytes(pages[0].PageContent);
  ASSERT_EQ(tree.items.size(), 2u);
  EXPECT_EQ(tree.items[0].text, "Project HLDProj");
  EXPECT_EQ(tree.items[0].image, 10);
  EXPECT_EQ(tree.items[1].text, "Notes");
  // The tree's notes item points at the notes page through its tag, which holds that page's id.
  EXPECT_EQ(tree.items[1].tag, pages[1].PageId);
  for (const char* table : {"OUTPUT", "MM", "LogT", "Miscdata"})
    EXPECT_TRUE(reportStores().DB1.hasTable(table)) << table;

  // The session store is opened on request. Its file is named after the project in the work
  // folder, and it has a single first page and no Miscdata table.
  reportStores().OpenSessionStore();
  EXPECT_EQ(DM().SessionFileName, work() + "HLDProj.session");
  const std::vector<ReportPage> session = reportStores().SessionDB.pages(true);
  ASSERT_EQ(session.size(), 1u);
  EXPECT_EQ(ReportPageTree::fromBytes(session[0].PageContent).items.size(), 1u);
  EXPECT_FALSE(reportStores().SessionDB.hasTable("Miscdata"));
}

TEST_F(ReportStoreTest, PagesOfEveryTypeAreWrittenAndReadBack) {
  TDM& dm = DM();
  dm.CurrentSessionLabel = "3 - run";
  // Cleared first, so the check after AddGridPage shows that adding a page marks the project as
  // modified.
  programState().ProjectModified = false;

  ReportGrid grid(3, 2);
  const QStringList cells = {"Word", "Hidden", "Freq", "alpha", "x", "12"};
  // i % 3 is the column and i / 3 the row. Row 0 holds the headings Word, Hidden and Freq; row 1
  // holds alpha, x and 12.
  for (int i = 0; i < 6; ++i) grid.setText(i % 3, i / 3, cells[i]);
  grid.setHidden(1, true);
  // A width of 1 makes column 2 count as hidden. The stored grid therefore keeps only column 0,
  // and afterwards the source grid reports both column 1 and column 2 as hidden.
  grid.setColumnWidth(2, 1);  // only narrow: hidden in the page too
  grid.cell(0, 1).fontColor = Qt::red;
  // The bold tags in the description are stripped, which gives the comment "Top words".
  reportStores().AddGridPage("Table", "<B>Top</B> words", false, grid);
  EXPECT_TRUE(grid.isHidden(1)) << "the source grid shows its hidden column hidden again";
  EXPECT_TRUE(grid.isHidden(2));
  EXPECT_TRUE(programState().ProjectModified);

  reportStores().AddChartPage("Chart", "", FakeStream("chart stream"));
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  picture.setPixel(1, 1, qRgb(10, 200, 30));
  reportStores().AddBitmapPage("Picture", "", false, picture);
  reportStores().AddDiagramPage("Diagram", "", FakeStream("diagram stream"));
  reportStores().AddWordCloudPage("Cloud", "", FakeStream("cloud stream"));
  reportStores().AddRichTextPage("Notes", "d", false, PageRichText,
                                 "{\\rtf1 a{\\*\\bkmkstart b}c}");

  const std::vector<ReportPage> pages = reportStores().DB1.pages(true);
  ASSERT_EQ(pages.size(), 8u);
  struct Expect {
    const char* title;
    int type;
  };
  const Expect expected[] = {{"Table", PageTable},     {"Chart", PageChart},
                             {"Picture", PagePicture}, {"Diagram", PageDiagram},
                             {"Cloud", PageWordCloud}, {"Notes", PageRichText}};
  for (int i = 0; i < 6; ++i) {
    // The offset of 2 skips the two first pages. Added pages follow in the order written, each
    // with "W" as the first part of its PageInfo.
    const ReportPage& p = pages[size_t(i + 2)];
    EXPECT_EQ(p.PageInfo, QString("W\tAdmin\t") + expected[i].title);
    EXPECT_EQ(p.PageType, expected[i].type);
    EXPECT_LE(qAbs(p.PageDate.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_GE(p.PageRandomKey, 0);
  }
  const ReportGrid stored = ReportGrid::fromBytes(pages[2].PageContent);
  ASSERT_EQ(stored.colCount(), 1);
  EXPECT_EQ(stored.text(0, 1), "alpha");
  EXPECT_EQ(stored.cell(0, 1).fontColor, QColor(Qt::red));
  EXPECT_EQ(pages[2].PageComment, "Top words");
  EXPECT_EQ(pages[3].PageContent, QByteArray("chart stream"));
  QImage bitmap;
  // Pictures are stored as BMP bytes (they start with "BM"), and the pixel values are kept
  // exactly.
  ASSERT_TRUE(bitmap.loadFromData(pages[4].PageContent, "BMP"));
  EXPECT_TRUE(pages[4].PageContent.startsWith("BM"));
  EXPECT_EQ(bitmap.pixel(1, 1), qRgb(10, 200, 30));
  EXPECT_EQ(pages[5].PageContent, QByteArray("diagram stream"));
  EXPECT_EQ(pages[6].PageContent, QByteArray("cloud stream"));
  EXPECT_EQ(pages[7].PageContent, QByteArray("{\\rtf1 ac}"));
  EXPECT_EQ(reportStores().DB1.page(pages[3].PageId)->PageContent, pages[3].PageContent);

  // "Saved!" for tables, charts, pictures and documents; none for diagrams and word clouds.
  EXPECT_EQ(ui->texts("flash").size(), 4);
  // The HMTree.new marker holds a UTF-8 byte order mark and the current session label ending in
  // CRLF. Pages for the project store do not create session.new.
  EXPECT_EQ(test::readAll(work() + "HMTree.new"), QByteArray("\xEF\xBB\xBF"
                                                             "3 - run\r\n"));
  EXPECT_FALSE(QFileInfo::exists(work() + "session.new"));

  // Session pages: no notice, both markers.
  ui->clear();
  // Passing true sends the pages to SessionDB instead of DB1. There is no "Saved!" notice,
  // session.new appears, and DB1 keeps its 8 pages.
  reportStores().AddGridPage("Session table", "", true, grid);
  reportStores().AddBitmapPage("Session picture", "", true, picture);
  reportStores().AddRichTextPage("Session text", "", true, PageRichText, "<p>html</p>");
  EXPECT_TRUE(ui->texts("flash").isEmpty());
  EXPECT_TRUE(QFileInfo::exists(work() + "session.new"));
  const std::vector<ReportPage> session = reportStores().SessionDB.pages(true);
  // Four pages: the session's first page plus the three just added. The HTML text is stored
  // unchanged.
  ASSERT_EQ(session.size(), 4u);
  EXPECT_EQ(ReportGrid::fromBytes(session[1].PageContent).colCount(), 1);
  EXPECT_EQ(session[3].PageContent, QByteArray("<p>html</p>"));
  EXPECT_EQ(reportStores().DB1.pageCount(), 8);
}

TEST_F(ReportStoreTest, ShiftAsksForTitleAndDescriptionFirst) {
  // With the shift hook returning true, each add first asks for the title and then the
  // description, taking the answers from ui->inputs in that order. Bold tags are stripped from the
  // answer, as in the stored comment "An important chart".
  reportStores().hooks.ShiftDown = [] { return true; };
  ui->inputs = {"Edited title", "An <b>important</b> chart"};
  reportStores().AddChartPage("Chart", "", FakeStream("c"));
  // An empty first answer counts as a cancel, and the texts given to the call are kept.
  ui->inputs = {QString()};  // cancelled: the texts stay
  reportStores().AddChartPage("Kept", "as given", FakeStream("c"));
  // Once EditDescription is set, the bitmap page takes its title and description from this hook
  // rather than from the inputs.
  reportStores().hooks.EditDescription = [](QString& title, QString& description) {
    title += " (dialog)";
    description = "from the dialog";
    return true;
  };
  reportStores().AddBitmapPage("Pic", "", false, QImage(1, 1, QImage::Format_RGB32));
  const std::vector<ReportPage> pages = reportStores().DB1.pages(false);
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(pages[2].title(), "Edited title");
  EXPECT_EQ(pages[2].PageComment, "An important chart");
  EXPECT_EQ(pages[3].title(), "Kept");
  EXPECT_EQ(pages[3].PageComment, "as given");
  EXPECT_EQ(pages[4].title(), "Pic (dialog)");
  EXPECT_EQ(pages[4].PageComment, "from the dialog");
}

TEST_F(ReportStoreTest, FailedContentAddsNoRowButStillSignals) {
  ui->clear();
  // Both failures throw before a row is written, so DB1 still holds its two first pages. Each
  // attempt still produces a "flash" notice and the HMTree.new marker.
  EXPECT_THROW(reportStores().AddChartPage("Broken", "", FakeStream("", true)), std::runtime_error);
  EXPECT_THROW(reportStores().AddBitmapPage("Empty", "", false, QImage()), ReportStoreError);
  EXPECT_EQ(reportStores().DB1.pageCount(), 2);
  EXPECT_EQ(ui->texts("flash").size(), 2);
  EXPECT_TRUE(QFileInfo::exists(work() + "HMTree.new"));
}

TEST_F(ReportStoreTest, MiscDataKeepsOneRowPerType) {
  EXPECT_EQ(reportStores().ReadMiscData(7), "");
  // A second write for type 7 replaces the first. The direct count below proves that one row
  // remains, not two.
  reportStores().WriteMiscData(7, "first");
  reportStores().WriteMiscData(7, QString::fromUtf8("second \xE2\x88\x91"));
  reportStores().WriteMiscData(8, "other");
  EXPECT_EQ(reportStores().ReadMiscData(7), QString::fromUtf8("second \xE2\x88\x91"));
  EXPECT_EQ(reportStores().ReadMiscData(8), "other");

  sqlite3* db = nullptr;
  // Opened read-only through sqlite itself, so the row count does not depend on the store's own
  // reading code.
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(DM().SupFileName).constData(), &db,
                            SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT count(*) FROM Miscdata WHERE Type = 7", -1, &st, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  sqlite3_finalize(st);
  sqlite3_close(db);

  // Failures are ignored.
  reportStores().CloseSupStore();
  reportStores().WriteMiscData(9, "x");
  EXPECT_EQ(reportStores().ReadMiscData(7), "");
}

TEST_F(ReportStoreTest, IndependentReaderSeesTheStoreLayout) {
  if (test::pythonProgram().isEmpty()) GTEST_SKIP() << "python3 is not installed";
  reportStores().AddRichTextPage("Doc", "<B>c</B>", false, PageRichText, "{\\rtf1 text}");
  reportStores().WriteMiscData(3, "misc");
  // The script reads the file on its own. PageInfo, PageContent, PageComment and Miscdata Content
  // are zlib-compressed. For type 10, the first pages, only the length of the decompressed content
  // is printed, and empty content or comment prints as blank.
  const QString script = R"(
import sys, sqlite3, zlib
db = sqlite3.connect(sys.argv[1])
for table in ('OUTPUT', 'MM', 'LogT', 'Miscdata'):
    print(table, ','.join(r[1] for r in db.execute('PRAGMA table_info(%s)' % table)))
for info, kind, content, comment in db.execute('SELECT PageInfo, PageType, PageContent, PageComment FROM OUTPUT ORDER BY PageId'):
    print(zlib.decompress(info).decode('utf-8').replace('\t', '|'), kind,
          '' if not content else len(zlib.decompress(content)) if kind == 10 else zlib.decompress(content).decode('utf-8'),
          zlib.decompress(comment).decode('utf-8') if comment else '')
print(zlib.decompress(db.execute('SELECT Content FROM Miscdata WHERE Type = 3').fetchone()[0]).decode())
)";
  // Closed first, so the separate reader sees the finished file.
  reportStores().CloseSupStore();
  const QStringList lines = test::runPython(script, {DM().SupFileName}).split('\n');
  // Eight lines: four table layouts, three pages and one misc value.
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0],
            "OUTPUT PageId,PageDate,PageInfo,PageType,PageContent,PageComment,PageRandomKey");
  EXPECT_EQ(lines[1], "MM MMId,MMInfo,MMType,MMContent,MMRandomKey");
  EXPECT_EQ(lines[2], "LogT SessionNo,LogDate,Command,Options,Comment");
  EXPECT_EQ(lines[3], "Miscdata Type,Info,Content");
  ReportPageTree tree;
  tree.items = {{0, 10, 0, "Project HLDProj"}, {1, 0, 2, "Notes"}};
  // The tree is rebuilt the way the store builds it, only to get the expected decompressed length.
  EXPECT_EQ(lines[4], QString("Q|Admin|HLDProj 10 %1 ").arg(tree.toBytes().size()));
  EXPECT_EQ(lines[5], "Q|Admin|Sample note 10  ");
  // The rich text page has type 0, and its comment "<B>c</B>" was stored as "c".
  EXPECT_EQ(lines[6], "W|Admin|Doc 0 {\\rtf1 text} c");
  EXPECT_EQ(lines[7], "misc");
}

TEST_F(ReportStoreTest, ForeignStoreFileIsReportedAndKept) {
  // The package is closed before its members are read and rebuilt.
  CloseThefile();
  auto members = test::readZip(package);
  std::vector<test::ZipEntry> entries;
  for (const auto& [name, bytes] : members)
    entries.push_back({name, name == "HLDProj.SUP" ? QByteArray("ABS0 foreign store") : bytes});
  const QString foreign = root + "/foreign.tprj";
  test::makeZip(foreign, entries);
  ui->clear();
  ASSERT_TRUE(OpenTheFile(foreign, true));
  // A store member that is not a report store does not stop the package from opening. DB1 stays
  // closed, a message names the problem, and adding a page throws.
  EXPECT_FALSE(reportStores().DB1.isOpen());
  ASSERT_FALSE(ui->texts("message").isEmpty());
  EXPECT_TRUE(ui->texts("message")[0].contains("not a report store"));
  EXPECT_THROW(reportStores().AddChartPage("x", "", FakeStream("c")), ReportStoreError);
  ASSERT_TRUE(SaveProjectAs(root + "/copy.tprj", false));
  // Saving copies the foreign store bytes unchanged.
  EXPECT_EQ(test::readZip(root + "/copy.tprj").at("HLDProj.SUP"), QByteArray("ABS0 foreign store"));
}

// --- Result import -------------------------------------------------------------------------------

class ResultImportTest : public ReportStoreTest {
 protected:
  // Writes a file with a modification time `age` seconds in the past.
  QString put(const QString& name, const QByteArray& bytes, int age) {
    const QString path = folder + "/" + name;
    test::writeAll(path, bytes);
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    // QFile::setFileTime needs an open file, hence the open before it. The result import orders
    // files by this time, oldest first.
    f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
    return path;
  }
  // Builds a valid 3×2 PNG in memory to stand for an image result file.
  static QByteArray png() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }
  void SetUp() override {
    ReportStoreTest::SetUp();
    folder = test::freshFolder("results");
  }
  QString folder;
};

TEST_F(ResultImportTest, ImportsResultFilesOldestFirstAndDeletesOnlyImportedOnes) {
  put("Input.tab", "never\timported\n", 100);
  put("newest.csv", "\"Word\",\"Count, total\"\n\"a \"\"b\"\"\",3\n", 10);
  put("oldest.tsv", "Word\tFreq\nalpha\t12\n", 90);
  put("notes.txt", "line one\nline two", 80);
  put("picture.png", png(), 70);
  put("broken.png", "not a picture", 60);
  put("report.docx", "PK", 50);
  put("README", "no extension", 40);
  put("page.html", "<p>r\xC3\xA9sultat</p>", 30);
  projectPackageHooks().UserHasRight = [](int) { return true; };

  // Ordered by age: oldest, notes, picture and page import; broken.png and report.docx fail;
  // newest imports last. Input.tab and README are skipped without a message. That gives 5 pages in
  // the session store, preceded by its first page.
  const int pages = reportStores().ImportResultFolder(folder, "Script", true);
  EXPECT_EQ(pages, 5);
  EXPECT_EQ(DM().CurrentSessionLabel, QString("%1 - Script").arg(DM().SessionCounter));
  const std::vector<ReportPage> session = reportStores().SessionDB.pages(true);
  QStringList titles;
  for (size_t i = 1; i < session.size(); ++i) titles << session[i].title();
  EXPECT_EQ(titles, QStringList({"oldest", "notes", "picture", "page", "newest"}));
  // A .txt file becomes RTF with the same header and \par line breaks as PlainTextToRtf.
  EXPECT_EQ(session[2].PageContent,
            QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                       "line one\\par\r\nline two}"));
  EXPECT_EQ(QString::fromUtf8(session[4].PageContent), QString::fromUtf8("<p>r\xC3\xA9sultat</p>"));
  const ReportGrid csv = ReportGrid::fromBytes(session[5].PageContent);
  // The CSV reader keeps a quoted comma inside its cell and turns doubled quotes into one quote.
  EXPECT_EQ(csv.text(1, 0), "Count, total");
  EXPECT_EQ(csv.text(0, 1), "a \"b\"");

  const QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
  // Only imported files are deleted. Skipped and failed files stay, and only the two failures are
  // reported.
  EXPECT_EQ(left, QStringList({"Input.tab", "README", "broken.png", "report.docx"}));
  const QStringList failed = ui->texts("plain");
  ASSERT_EQ(failed.size(), 2);
  EXPECT_TRUE(failed[0].endsWith("broken.png cannot be imported"));
  EXPECT_TRUE(failed[1].endsWith("report.docx cannot be imported"));
}

TEST_F(ResultImportTest, RecordTableIsMergedIntoTheCaseTable) {
  projectPackageHooks().UserHasRight = [](int) { return true; };
  int reloaded = 0;
  reportStores().hooks.DataReloaded = [&] { ++reloaded; };
  // Record 2 is absent: its existing AGE goes, and it gets no new value.
  put("scores.tab", "RECNO\tAGE\tRATING\n1\t40\t1.5\n3\t50\t\n", 10);
  // The answer is queued before the import so that the merge question receives mrYes.
  ui->answers.push_back(mrYes);
  // A .tab file whose first column is RECNO counts as record data. Once the merge is accepted, AGE
  // is replaced and RATING is appended as a float column. No page is created, so the count is 0.
  EXPECT_EQ(reportStores().ImportResultFolder(folder, "Merge", true), 0);
  EXPECT_EQ(ui->texts("question"),
            QStringList({"The file SCORES.TAB contains record specific information. \r\n\r\n"
                         "Do you want to append 1 new variables and replace 1 existing ones?"}));
  TDM& dm = DM();
  EXPECT_EQ(dm.GetFieldType("RATING"), ftFloat);
  QStringList ages, ratings;
  for (dm.Table1.first(); !dm.Table1.eof(); dm.Table1.next()) {
    ages << dm.GetFieldAsString("AGE");
    ratings << dm.GetFieldAsString("RATING");
  }
  // An empty RATING cell stays empty rather than becoming 0.
  EXPECT_EQ(ages, QStringList({"40", "", "50"}));
  EXPECT_DOUBLE_EQ(ratings[0].toDouble(), 1.5);
  EXPECT_TRUE(ratings[2].isEmpty());
  // After the merge, the data-reloaded hook runs once, RATING is found as a variable, results are
  // flagged out of date and the merged file is deleted.
  EXPECT_EQ(reloaded, 1);
  EXPECT_GE(FindVariableIndex("RATING"), 0);
  EXPECT_TRUE(programState().ResultsOutOfDate);
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

  // Declined, or without the rights, the table becomes a page.
  put("more.tab", "RECNO\tEXTRA\n1\tx\n", 5);
  // Answering No imports the file as a page instead, so EXTRA never becomes a field.
  ui->answers.push_back(mrNo);
  EXPECT_EQ(reportStores().ImportResultFolder(folder, "Merge", false), 1);
  EXPECT_FALSE(dm.FieldExists("EXTRA"));
  // Denying right 15 alone skips the question entirely, and the file again becomes a page.
  projectPackageHooks().UserHasRight = [](int right) { return right != 15; };
  ui->clear();
  EXPECT_EQ(reportStores().ImportResultFolder(folder, "Merge", false), 1);
  EXPECT_TRUE(ui->texts("question").isEmpty());
}

TEST_F(ResultImportTest, DelimitedFilesKeepQuotedBreaks) {
  // The quoted CRLF must stay inside one cell instead of starting a new row.
  const QString path = put("q.csv", "a,\"line\r\nbreak\",c\r\n1,2\r\n", 1);
  ReportGrid grid;
  ASSERT_TRUE(LoadDelimitedFile(grid, path, ','));
  EXPECT_EQ(grid.colCount(), 3);
  // The widest row gives 3 columns. The short second row leaves its missing third cell empty, and
  // a missing file makes the load return false.
  EXPECT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.text(1, 0), "line\r\nbreak");
  EXPECT_EQ(grid.text(2, 1), "");
  EXPECT_FALSE(LoadDelimitedFile(grid, folder + "/missing.csv", ','));
}

}  // namespace
}  // namespace vx
