// Row sizing of grids, driven headlessly.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include "services/RowSizingFrm.h"

namespace vx {
namespace {

class RowSizing : public ::testing::Test {
 protected:
  void SetUp() override {
    RowSizingClock() = [this] { return now; };
    model.setColumnCount(1);
    for (int i = 0; i < 40; ++i) model.appendRow(new QStandardItem("one line"));
    grid.setModel(&model);
    grid.setWordWrap(true);
    grid.verticalHeader()->setDefaultSectionSize(30);
    grid.resize(300, 200);
    grid.show();
  }
  void setLines(int row, int lines) {
    QStringList text;
    for (int i = 0; i < lines; ++i) text << QString("line %1").arg(i);
    model.item(row)->setText(text.join('\n'));
  }

  qint64 now = 1000000;
  QStandardItemModel model;
  QTableView grid;
};

TEST_F(RowSizing, SizesTheRowsOnScreenToTheirText) {
  setLines(1, 4);
  setLines(2, 200);
  setLines(30, 4);  // far below the visible rows
  AutoSizeVisibleRows(&grid);
  const int single = grid.rowHeight(0);
  EXPECT_LT(single, 30);  // sized to one line of text, not the default
  QTableView plain;       // Qt's own fit of the same row, for the 2 pixels of padding
  plain.setModel(&model);
  plain.setWordWrap(true);
  plain.resizeRowToContents(0);
  EXPECT_EQ(single, plain.rowHeight(0) + 2);
  EXPECT_GE(grid.rowHeight(1) - 2, 3 * (single - 2));  // four lines of text
  EXPECT_EQ(grid.rowHeight(2), 500);
  EXPECT_EQ(grid.rowHeight(30), 30);
}

TEST_F(RowSizing, SecondCallWithin200MillisecondsDoesNothing) {
  AutoSizeVisibleRows(&grid);
  const int before = grid.rowHeight(1);
  setLines(1, 5);
  now += 200;
  AutoSizeVisibleRows(&grid);
  EXPECT_EQ(grid.rowHeight(1), before);
  now += 1;
  AutoSizeVisibleRows(&grid);
  EXPECT_GT(grid.rowHeight(1), before);
}

TEST_F(RowSizing, NoGridOrModel) {
  now += 1000;
  AutoSizeVisibleRows(nullptr);
  QTableView empty;
  AutoSizeVisibleRows(&empty);
  SUCCEED();
}

}  // namespace
}  // namespace vx
