// Grid sizing, window placement, cell ranges and bracketed passages.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <cmath>

#include "services/GridHelpers.h"
#include "services/TextRanges.h"

using namespace vx;

namespace {

// Rounds half to even under the default rounding mode, matching the width and height rules checked
// below.
int rounded(double v) { return static_cast<int>(std::nearbyint(v)); }

class GridSizing : public ::testing::Test {
 protected:
  // A minimum section size of 1 stops the header from clamping the small widths the tests expect.
  void SetUp() override {
    model.setColumnCount(3);
    model.setHorizontalHeaderLabels({"Word", "Frequency", "Hidden"});
    grid.setModel(&model);
    grid.horizontalHeader()->setMinimumSectionSize(1);
  }
  // The model takes ownership of the new items.
  void addRow(const QStringList& cells) {
    QList<QStandardItem*> items;
    for (const QString& c : cells) items << new QStandardItem(c);
    model.appendRow(items);
  }
  int cellWidth(const QString& text) const { return grid.fontMetrics().horizontalAdvance(text); }
  int headWidth(const QString& text) const {
    return grid.horizontalHeader()->fontMetrics().horizontalAdvance(text);
  }

  // The model is declared before the grid, so the view is destroyed first and never points at a
  // destroyed model.
  QStandardItemModel model;
  QTableView grid;
};

}  // namespace

// --- Columns -----------------------------------------------------------------------------------

TEST_F(GridSizing, OneColumnFromHeadingAndCells) {
  // The column width is the larger of the heading start and the widest cell, plus padding + 3;
  // with a 40-pixel heading and padding 4 the start is 48 + 7 = 55, and a 150-pixel cell gives
  // 157.
  addRow({"a", "1", ""});
  addRow({"considerably longer word", "2", ""});
  addRow({"short", "3", ""});
  const int padding = 4;
  AutoSizeGridColumn(&grid, 0, padding, 0);
  const int start = rounded(1.2 * headWidth("Word")) + padding + 3;
  const int widest = std::max(start, cellWidth("considerably longer word"));
  EXPECT_EQ(grid.columnWidth(0), widest + padding + 3);

  // A short cell under a long heading: the heading sets the start.
  AutoSizeGridColumn(&grid, 1, padding, 0);
  EXPECT_EQ(grid.columnWidth(1), rounded(1.2 * headWidth("Frequency")) + 2 * (padding + 3));

  // Tag -9: the heading is not measured.
  grid.setProperty("Tag", -9);
  AutoSizeGridColumn(&grid, 1, padding, 0);
  EXPECT_EQ(grid.columnWidth(1), std::max(10, cellWidth("3")) + padding + 3);

  // An HTML cell counts by the text it shows, not by its markup.
  grid.setProperty("Tag", QVariant());
  addRow({"", "", "<span style=\"color:#ff0000\">x</span>"});
  AutoSizeGridColumn(&grid, 2, padding, 0);
  EXPECT_EQ(grid.columnWidth(2), rounded(1.2 * headWidth("Hidden")) + 2 * (padding + 3));

  // Past the last column: nothing happens.
  const int before = grid.columnWidth(2);
  AutoSizeGridColumn(&grid, 3, padding, 0);
  AutoSizeGridColumn(&grid, -1, padding, 0);
  EXPECT_EQ(grid.columnWidth(2), before);
}

// A limit of 0 caps a width at 2000, while a limit of 150 caps it at 150.
TEST_F(GridSizing, LimitsDefaultTo2000) {
  addRow({QString(3000, 'W'), QString(3000, 'W'), ""});
  ASSERT_GT(cellWidth(QString(3000, 'W')), 2000);
  AutoSizeGridColumn(&grid, 0, 2, 0);
  EXPECT_EQ(grid.columnWidth(0), 2000);
  AutoSizeGridColumn(&grid, 0, 2, 150);
  EXPECT_EQ(grid.columnWidth(0), 150);
  AutoSizeGridColumns(&grid, 2, 0, true);
  EXPECT_EQ(grid.columnWidth(0), 2000);
  EXPECT_EQ(grid.columnWidth(1), 2000);
}

// Column 0 is fixed through the FixedCols property and column 2 is hidden; here the width is the
// largest of 12, the scaled heading and the cells, plus padding + 3 only once.
TEST_F(GridSizing, AllColumnsWithFixedOnesAndHiddenOnes) {
  model.setHorizontalHeaderLabels({"", "Frequency", ""});
  addRow({"Category name", "12", "hidden text"});
  grid.setProperty("FixedCols", 1);
  grid.setColumnHidden(2, true);
  grid.setColumnWidth(0, 77);
  const int padding = 2;

  AutoSizeGridColumns(&grid, padding, 0, false);
  EXPECT_EQ(grid.columnWidth(0), 77);  // fixed column left alone
  EXPECT_EQ(grid.columnWidth(1),
            std::max({12, rounded(1.2 * headWidth("Frequency")), cellWidth("12")}) + padding + 3);
  grid.setColumnHidden(2, false);
  // Hidden columns are sized too; an empty heading starts at 12.
  EXPECT_EQ(grid.columnWidth(2), std::max(12, cellWidth("hidden text")) + padding + 3);

  AutoSizeGridColumns(&grid, padding, 0, true);
  // Fixed columns count their texts 1.15 times.
  EXPECT_EQ(grid.columnWidth(0),
            std::max(12, rounded(1.15 * cellWidth("Category name"))) + padding + 3);
}

// --- Rows --------------------------------------------------------------------------------------

TEST_F(GridSizing, RowHeightsFromTheTextOfOneColumn) {
  // Section sizes of 1 and 12 make the default height 12 and let rows shrink to it.
  grid.verticalHeader()->setMinimumSectionSize(1);
  grid.verticalHeader()->setDefaultSectionSize(12);
  grid.setColumnWidth(0, 100);
  grid.setWordWrap(true);
  const QString longText = QString(40, 'm');
  addRow({"untouched row", "", ""});
  addRow({"x", "", ""});
  addRow({longText, "", ""});
  addRow({"one\ntwo\nthree", "", ""});
  addRow({"tall already", "", ""});
  grid.setRowHeight(0, 55);
  grid.setRowHeight(4, 300);

  const int line = grid.fontMetrics().height();
  // A row of n lines needs round(n × line height × 1.08) + 7, at least 12; with a 16-pixel line
  // one line gives round(17.28) + 7 = 24.
  auto heightFor = [&](int lines) { return std::max(12, rounded(lines * line * 1.08) + 7); };
  // The arguments are column 0, grow only, from row 1 and a maximum of 1000.
  FitGridRowHeights(&grid, 0, true, 1, 1000);
  EXPECT_EQ(grid.rowHeight(0), 55);  // before the first row asked for
  EXPECT_EQ(grid.rowHeight(1), heightFor(1));
  // Wrapped lines are cell width divided by column width, plus one; a 480-pixel text in 100 pixels
  // gives 5 lines.
  EXPECT_EQ(grid.rowHeight(2), heightFor(cellWidth(longText) / 100 + 1));
  EXPECT_EQ(grid.rowHeight(3), heightFor(3));  // one line per paragraph
  EXPECT_EQ(grid.rowHeight(4), 300);           // only growing: stays taller

  // With growing off, rows can shrink, and 40 caps every height.
  FitGridRowHeights(&grid, 0, false, 1, 40);
  EXPECT_EQ(grid.rowHeight(4), std::min(40, heightFor(1)));
  EXPECT_LE(grid.rowHeight(2), 40);

  // Without word wrap every row gets the default height.
  grid.setWordWrap(false);
  FitGridRowHeights(&grid, 0, false, 1, 40);
  for (int row = 0; row < model.rowCount(); ++row) EXPECT_EQ(grid.rowHeight(row), 12) << row;
}

// --- Placement ---------------------------------------------------------------------------------

TEST(Placement, RectangleRules) {
  // Expected rectangles trace as follows: 2000 × 1200 shrinks to 85 % (1632 × 918) at ((1920 −
  // 1632)/2, (1080 − 918)/2) = (144, 81); a 300 × 200 form centred on the second monitor lands at
  // 1920 + 490 = 2410, y 412; over the main window (centre 500, 400) a 200 × 100 form goes to
  // (400, 350).
  const QRect monitor(0, 0, 1920, 1080);
  const QRect second(1920, 0, 1280, 1024);
  const QRect main(100, 100, 800, 600);
  struct Row {
    const char* name;
    QRect form, monitor, main;
    bool centre;
    QRect expected;
  };
  const Row rows[] = {
      {"inside, no centring: left alone",
       {50, 60, 300, 200},
       monitor,
       main,
       false,
       {50, 60, 300, 200}},
      {"larger than the monitor: 85 % and centred",
       {0, 0, 2000, 1200},
       monitor,
       main,
       false,
       {144, 81, 1632, 918}},
      {"partly outside: centred on the monitor",
       {1800, 40, 300, 200},
       monitor,
       main,
       false,
       {810, 440, 300, 200}},
      {"centred over the main window", {0, 0, 200, 100}, monitor, main, true, {400, 350, 200, 100}},
      {"centring would cross the right edge: centred across",
       {0, 0, 600, 100},
       monitor,
       {1500, 100, 800, 600},
       true,
       {660, 350, 600, 100}},
      {"main window on the second monitor",
       {0, 0, 300, 200},
       second,
       QRect(),
       false,
       {2410, 412, 300, 200}},
      {"no main window: centring uses the monitor",
       {0, 0, 300, 200},
       monitor,
       QRect(),
       true,
       {810, 440, 300, 200}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PlaceRectOnMonitor(row.form, row.monitor, row.main, row.centre), row.expected);
  }
  // An exact fit is not outside, and a shift of one pixel is.
  EXPECT_FALSE(RectOutsideMonitor({0, 0, 1920, 1080}, monitor));
  EXPECT_TRUE(RectOutsideMonitor({1, 0, 1920, 1080}, monitor));
  EXPECT_TRUE(RectOutsideMonitor({0, -1, 10, 10}, monitor));
}

// Saved rectangles that leave too little on any screen are centred on the primary one, so 800 ×
// 600 goes to (560, 240); one that also exceeds it shrinks to 85 % first.
TEST(Placement, SavedPositionsOffEveryScreenComeBackToThePrimary) {
  const QRect primary(0, 0, 1920, 1080);
  const QList<QRect> screens{primary, {1920, 0, 1280, 1024}};
  struct Row {
    const char* name;
    QRect saved, expected;
  };
  const Row rows[] = {
      {"on a monitor that is gone", {5000, 200, 800, 600}, {560, 240, 800, 600}},
      {"only a sliver left on screen", {-790, 10, 800, 600}, {560, 240, 800, 600}},
      {"across both monitors: kept", {1900, 10, 800, 600}, {1900, 10, 800, 600}},
      {"on the second monitor: kept", {2000, 100, 800, 600}, {2000, 100, 800, 600}},
      {"too large and off screen", {9000, 9000, 3000, 2000}, {144, 81, 1632, 918}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KeepRectOnScreens(row.saved, screens, primary), row.expected);
  }
}

TEST(Placement, WindowsOnTheOneScreenOfThisMachine) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QMainWindow main;
  SetMainForm(&main);
  main.resize(400, 300);
  // The main window starts 3000 pixels beyond the screen's bottom-right corner.
  main.move(screen.right() + 3000, screen.bottom() + 3000);  // a saved position of another setup
  main.show();
  EXPECT_EQ(MainMonitorRect(), screen);

  // A dialog centred over the lost main window lands on the primary screen.
  QDialog dlg;
  dlg.resize(300, 200);
  dlg.move(10, 10);
  dlg.show();
  PlaceFormOnScreen(&dlg, true);
  EXPECT_TRUE(screen.contains(dlg.frameGeometry())) << dlg.frameGeometry().x();
  EXPECT_FALSE(FormOutsideMonitor(&dlg));
  EXPECT_EQ(dlg.frameGeometry().center().x(), screen.center().x());

  // A dialog inside the monitor stays where it is without centring.
  dlg.move(screen.left() + 5, screen.top() + 5);
  PlaceFormOnScreen(&dlg, false);
  EXPECT_EQ(dlg.pos(), QPoint(screen.left() + 5, screen.top() + 5));

  // The main window itself comes back onto the screen.
  PlaceFormOnScreen(&main, false);
  EXPECT_TRUE(screen.contains(main.frameGeometry()));

  EXPECT_TRUE(ClassWindowExists("QMainWindow"));
  EXPECT_FALSE(ClassWindowExists("TNoSuchWindow"));
  // Clearing the main form keeps later tests from using this destroyed window.
  SetMainForm(nullptr);
}

// --- Cell ranges and brackets ------------------------------------------------------------------

TEST(CellRange, Parsing) {
  struct Row {
    const char* range;
    bool ok;
    int firstRow = 0, firstCol = 0, lastCol = 0, lastRow = 0;
  };
  // Columns count in base 26 from A = 0, so AA is 26 and AAA is 702; IV gives 255, the last column
  // accepted, and rows are one-based, so 10 becomes 9.
  const Row rows[] = {
      {"A1:C20", true, 0, 0, 2, 19},
      {"aa10:ab20", true, 9, 26, 27, 19},
      {" B2 : D4 ", true, 1, 1, 3, 3},
      {"A1:IV2", true, 0, 0, 255, 1},        // IV, the last column accepted
      {"A1:IW2", false, 0, 0, 256, 1},       // one past it
      {"AAA1:AAB2", false, 0, 702, 703, 1},  // three letters read, beyond 256 columns
      {"A1", false},                         // no ":"
      {"A1:", false},
      {":B2", false},
      {"A0:B2", false},  // row 0 is before the first
      {"AX:B2", false},  // no row number
      {"1A:B2", false},  // no column letter
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.range);
    int r1 = -7, c1 = -7, c2 = -7, r2 = -7;
    EXPECT_EQ(ParseCellRange(row.range, r1, c1, c2, r2), row.ok);
    // Out-of-range columns still write their values before being rejected, so those rows check the
    // outputs too.
    if (row.ok || row.lastCol >= 256) {
      EXPECT_EQ(r1, row.firstRow);
      EXPECT_EQ(c1, row.firstCol);
      EXPECT_EQ(c2, row.lastCol);
      EXPECT_EQ(r2, row.lastRow);
    }
  }
}

TEST(BracketedText, Switches) {
  struct Row {
    const char* name;
    BracketSwitches switches;
    QString text, expected;
  };
  // Keeping bracketed text puts a space before each passage, and a "]" without "[" cuts everything
  // from it on; with braces also on, "{[x]}" goes first, leaving "a[b]", which becomes " b".
  const Row rows[] = {
      {"all off: unchanged", {}, "a {b} [c] d", "a {b} [c] d"},
      {"braces", {true, false, false}, "a {b} c {d", "a  c "},
      {"brackets", {false, true, false}, "x [y] z [w] v", "x  z  v"},
      {"keep in brackets: two passages", {false, false, true}, "xx[aa]yy[bb]zz", " aa bb"},
      {"keep in brackets: no [ empties from the first ]", {false, false, true}, "abc]def", "abc"},
      {"keep in brackets: nothing bracketed", {false, false, true}, "plain text", "plain text"},
      {"braces, then keep in brackets", {true, false, true}, "{[x]}a[b]", " b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bracketSwitches() = row.switches;
    QString text = row.text;
    RemoveBracketedText(text);
    EXPECT_EQ(text, row.expected);
  }
  // The switches are global, so the defaults are restored after the rows.
  bracketSwitches() = BracketSwitches();
}
