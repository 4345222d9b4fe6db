// The bubble plot: values, bubble numbers, flipping, removal, the picture and the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>

#include "ScriptedInteraction.h"
#include "charts/BubblePlotFrm.h"

namespace vx {
namespace {

BubbleTable sample() {
  // A crosstab: three words by two values plus two statistics columns.
  const std::vector<QStringList> grid = {
      {"", "Female", "Male", "Chi2", "p"},
      {"love", "12%", "30%", "4.1", "0.04"},
      {"money", "n/a", "99", "1.2", "0.27"},
      {"war", "0", "24", "0.3", "0.58"},
  };
  // The header row gives the column labels and the first column gives the row labels.
  return BubbleTableFromGrid(grid, 2);
}

TEST(BubblePlot, ValuesDropPercentSignsAndTextIsNoNumber) {
  bool ok = false;
  EXPECT_DOUBLE_EQ(BubbleCellValue("12%", &ok), 12);
  EXPECT_TRUE(ok);
  EXPECT_DOUBLE_EQ(BubbleCellValue(" 7.5 ", &ok), 7.5);
  BubbleCellValue("n/a", &ok);
  EXPECT_FALSE(ok);
  const BubbleTable t = sample();
  EXPECT_EQ(t.columnLabels, (QStringList{"Female", "Male"}));  // statistics left out
  EXPECT_EQ(t.rowLabels, (QStringList{"love", "money", "war"}));
  // "12%" is stored as "12", while "n/a" stays text.
  EXPECT_EQ(t.cells[0], (QStringList{"12", "30"}));
  // The text cell "n/a" counts as no number, so 99 is the largest.
  EXPECT_DOUBLE_EQ(LargestBubbleValue(t), 99);  // the text cell changes nothing
}

TEST(BubblePlot, BubbleNumbersFromTheThresholds) {
  // T[i] = M i² / (s − 2)²: with s 40 and M 100, 99 needs i² ≥ 1429.6 and 24 i² ≥ 346.6.
  const BubbleThresholds t = ComputeBubbleThresholds(40, 100);
  const struct {
    double value;
    int bubble;
  } cases[] = {{99, 38}, {24, 19}, {100, 38}, {0, 0}, {-3, 0}, {1e9, 150}, {0.01, 1}};
  for (const auto& c : cases) EXPECT_EQ(BubbleNumber(c.value, t), c.bubble) << c.value;
  // With a largest value of 0, every threshold is zero.
  EXPECT_EQ(ComputeBubbleThresholds(40, 0)[10], 0.0);
  // The cell shrinks by (s − i + 2) / 2 on every side.
  EXPECT_EQ(BubbleRect(QRect(0, 0, 40, 40), 40, 38), QRect(2, 2, 36, 36));
  // (40 - 19 + 2) / 2 rounds down to 11, leaving 40 - 22 = 18.
  EXPECT_EQ(BubbleRect(QRect(0, 0, 40, 40), 40, 19), QRect(11, 11, 18, 18));
}

TEST(BubblePlot, FlippingTwiceGivesBackTableLabelsAndColours) {
  BubbleTable t = sample();
  // Colours are keyed by the row and column labels, so a colour follows its cell through a flip.
  t.colors[BubbleTable::colorKey("love", "Male")] = 0x0000FF;
  const BubbleTable first = t;
  FlipBubbleTable(t);
  EXPECT_EQ(t.rowLabels, first.columnLabels);
  EXPECT_EQ(t.cells[1], (QStringList{"30", "99", "24"}));
  EXPECT_TRUE(t.flipped);
  // The stored 0x0000FF reads back as pure red, so red is kept in the low byte.
  EXPECT_EQ(t.cellColor(1, 0), QColor(255, 0, 0));  // Male / love
  FlipBubbleTable(t);
  EXPECT_EQ(t.rowLabels, first.rowLabels);
  EXPECT_EQ(t.columnLabels, first.columnLabels);
  EXPECT_EQ(t.cells, first.cells);
  EXPECT_EQ(t.colors, first.colors);
  EXPECT_FALSE(t.flipped);
}

TEST(BubblePlot, RemovingRowsAndColumns) {
  BubbleTable t = sample();
  // Removes rows 0 through 1 (love and money) and keeps war.
  RemoveBubbleRows(t, 0, 1);
  EXPECT_EQ(t.rowLabels, QStringList{"war"});
  // An end past the last column is accepted; everything from column 1 on goes.
  RemoveBubbleColumns(t, 1, 5);
  EXPECT_EQ(t.columnLabels, QStringList{"Female"});
  EXPECT_EQ(t.cells[0], QStringList{"0"});
}

TEST(BubblePlot, PictureSizeFollowsTheLayout) {
  BubbleTable t = sample();
  t.title = "Words\nfor\nGender";
  BubblePictureLayout layout;
  layout.cellSize = 40;
  layout.titleFont = QFont("Liberation Sans", 12);
  layout.labelColumnWidth = 80;
  layout.labelRowHeight = 60;
  const int bq = QFontMetrics(layout.titleFont).height();
  // Three lines at 1.1 font heights each plus half a line, rounded to whole pixels.
  const int h = int(std::nearbyint((3 * 1.1 + 0.5) * bq));
  EXPECT_EQ(BubbleTitleHeight(t.title, layout.titleFont), h);
  const QImage picture = BubblePicture(t, layout);
  // Width is the label column plus two cells; height is the label row, the title and three rows.
  EXPECT_EQ(picture.size(), QSize(80 + 40 * 2, 60 + h + 40 * 3));
  EXPECT_EQ(picture.pixel(picture.width() - 3, h + 62), qRgb(255, 255, 255));  // white ground
  // The bubble of 99 (money, Male) is sky blue at its cell's centre.
  EXPECT_EQ(picture.pixel(80 + 40 + 20, h + 60 + 40 + 20), qRgb(166, 202, 240));
  // Title of three lines: the font shrinks to 8 points.
  EXPECT_EQ(ShrinkBubbleTitleFont(t.title, QFont("Liberation Sans", 14)).pointSize(), 8);
  // Two lines keep the font at its 14 points.
  EXPECT_EQ(ShrinkBubbleTitleFont("one\ntwo", QFont("Liberation Sans", 14)).pointSize(), 14);
}

TEST(BubblePlotWindow, ShowsFlipsColoursAndSavesThePicture) {
  test::ScopedInteraction script;
  TBubblePlotDlg window;
  BubbleTable t = sample();
  t.title = "Words for Gender";
  t.fromCrosstab = true;
  window.LoadTable(t);
  window.show();
  EXPECT_EQ(window.windowTitle(), "Bubble Chart");
  EXPECT_EQ(window.BGrid->rowCount(), 3);
  EXPECT_EQ(window.BGrid->columnCount(), 2);
  // The cell of 99 gets bubble 38, as in the threshold table.
  EXPECT_EQ(window.BubbleOf(1, 1), 38);
  EXPECT_EQ(window.BubbleOf(1, 0), 0);  // text
  window.FontSize->setValue(60);
  EXPECT_EQ(window.CellSize(), 60);
  // The size box also sets the column width of the grid.
  EXPECT_EQ(window.BGrid->horizontalHeader()->defaultSectionSize(), 60);

  window.BGrid->setCurrentCell(0, 1);
  // SetColor colours the current cell of the grid.
  window.SetColor(QColor(255, 0, 0));
  EXPECT_EQ(window.Table().cellColor(0, 1), QColor(255, 0, 0));
  std::vector<std::tuple<QStringList, QStringList, int>> asked;
  bubblePlotHooks().retrieve = [&asked](const QStringList& items, const QStringList& values,
                                        int unit) { asked.emplace_back(items, values, unit); };
  window.FlipAxes->click();
  EXPECT_EQ(window.BGrid->rowCount(), 2);
  // After the flip, the red colour is found at (1, 0).
  EXPECT_EQ(window.Table().cellColor(1, 0), QColor(255, 0, 0));
  window.BGrid->setCurrentCell(1, 0);  // Male / love, flipped
  // Retrieval passes the current cell's row label as the item and its column label as the value,
  // with unit 1.
  window.Paragraphs1->trigger();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(std::get<0>(asked[0]), QStringList{"love"});
  EXPECT_EQ(std::get<1>(asked[0]), QStringList{"Male"});
  EXPECT_EQ(std::get<2>(asked[0]), 1);
  bubblePlotHooks().retrieve = nullptr;

  // PrintBtnClick returns the picture; saving it and reading the size back checks that it is a
  // valid PNG.
  const QImage picture = window.PrintBtnClick();
  const QString file = QDir::temp().filePath("bubbles.png");
  ASSERT_TRUE(picture.save(file, "PNG"));
  EXPECT_EQ(QImageReader(file).size(), picture.size());
  QFile::remove(file);

  window.BGrid->setCurrentCell(0, 0);
  // Removes the current row, leaving one.
  window.RemoveRows->trigger();
  EXPECT_EQ(window.BGrid->rowCount(), 1);
  // A click on the "Bubbles" frame removes the chosen rows too.
  auto* frame = window.findChild<QGroupBox*>("GroupBox1");
  ASSERT_NE(frame, nullptr);
  window.BGrid->setCurrentCell(0, 1);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), frame->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // Only a release event is sent, and it alone removes the chosen row.
  QApplication::sendEvent(frame, &release);
  EXPECT_EQ(window.BGrid->rowCount(), 0);
  // Without an open project the picture page is refused with a message.
  window.AppendChart2->click();
  EXPECT_EQ(script->texts("error").size(), 1);
}

}  // namespace
}  // namespace vx
