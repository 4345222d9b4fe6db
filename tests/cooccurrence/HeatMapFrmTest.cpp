// The heat map window offscreen on a small crosstab: leaf order, cluster cuts and
// their red lines, the scale dialog, the column switch and the saved pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/HeatMapFrm.h"
#include "services/Folders.h"

namespace vx {
namespace {

HeatMapInput fixture() {
  HeatMapInput in;
  in.caption = "Heatmap on keyword frequency";
  in.rowLabels = {"a", "b", "c", "d", "e", "z"};
  in.columnLabels = {"G1  ", "G2  ", "G3  ", "G4  "};
  const std::vector<std::vector<double>> counts = {{12, 3, 0, 5}, {10, 4, 1, 6}, {1, 9, 8, 2},
                                                   {0, 7, 9, 1},  {4, 4, 4, 4},  {0, 0, 0, 0}};
  std::vector<double> sum(4, 0);
  for (const auto& row : counts)
    for (int c = 0; c < 4; ++c) sum[c] += row[c];
  for (const auto& row : counts) {
    std::vector<double> cells;
    for (int c = 0; c < 4; ++c) cells.push_back(row[c] / sum[c] * 100);
    in.largest = std::max(in.largest, *std::max_element(cells.begin(), cells.end()));
    in.cells.push_back(cells);
  }
  in.frequency = {20, 21, 20, 17, 16, 0};
  return in;
}

class HeatMapFrm : public ::testing::Test {
 protected:
  void SetUp() override {
    programFolders().ProgramIniFile = test::freshFolder("heat") + "/Verbolex.ini";
  }
  test::ScopedInteraction ui;
};

TEST_F(HeatMapFrm, ClusteredGridCutsScaleAndPictures) {
  THeatMapDlg dlg(fixture());
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Heatmap on keyword frequency");
  // The fixture's column sums are 27, 27, 22 and 18, so its largest cell is row a in column G1 (12
  // / 27 * 100 = 44.44). The scale's maximum is then checked against 45.
  EXPECT_EQ(dlg.scale().maxValue, 45) << "largest 12 / 27 opens the scale at 45";
  EXPECT_EQ(dlg.R[10]->text(), "44.5%");
  EXPECT_EQ(dlg.Notebook->count(), 4);
  // Rows and columns in leaf order, their trees beside the cells.
  EXPECT_EQ(dlg.pictureInput().rowOrder, dlg.rowClustering().order);
  EXPECT_EQ(dlg.pictureInput().columnOrder, dlg.columnClustering().order);
  // Clustered columns must come out in an order other than the crosstab's own order 0 to 3.
  EXPECT_NE(dlg.pictureInput().columnOrder, std::vector<int>({0, 1, 2, 3}));
  EXPECT_EQ(dlg.NbW->maximum(), 6);
  EXPECT_EQ(dlg.WordGrid->rowCount(), 6);
  EXPECT_EQ(dlg.WordGrid->item(0, 1)->text(), "0.98");
  EXPECT_EQ(dlg.StatGrid->item(0, 0)->text(), "Clustering progress of rows");

  // Three row clusters: two red lines; the dendrogram page follows the count.
  const auto redLines = [&] {
    // The picture and its geometry are built afresh on each call, so every count reflects the cut
    // that is set at that moment.
    const QImage image = dlg.picture();
    const HeatPictureGeometry g = MeasureHeatPicture(dlg.pictureInput());
    int red = 0;
    // This x lies at the centre of the first cell column, past the row tree and the names. A red
    // line drawn across the cells between two row clusters crosses this column.
    const int x = g.treeWidth + g.nameWidth + g.cell / 2;
    // Only pure red pixels are counted, so the cell colours of the heat scale do not add to the
    // count.
    for (int y = 0; y < image.height(); ++y) red += image.pixelColor(x, y) == QColor(255, 0, 0);
    return red;
  };
  EXPECT_EQ(redLines(), 0);
  dlg.NbW->setValue(3);
  EXPECT_EQ(dlg.WNbCluster->value(), 3);
  EXPECT_EQ(redLines(), 2);
  EXPECT_FALSE(dlg.WTree->pixmap().isNull());
  // A click on a leaf of the keyword dendrogram selects its cluster for retrieval.
  QString retrieved;
  cooccurrenceLinks().retrieveCodes = [&](const QString& items, int) { retrieved = items; };
  EXPECT_FALSE(dlg.WViewHits->isEnabled());
  int leafY = -1;
  // The loop scans the first 400 pixels of the keyword tree and stops at the first y for which
  // DendrogramLeafAt returns a name.
  for (int y = 0; y < 400 && leafY < 0; ++y)
    if (!DendrogramLeafAt(dlg.rowDrawing(), y).isEmpty()) leafY = y;
  ASSERT_GE(leafY, 0);
  dlg.WTreeClick(leafY);
  const QString leaf = DendrogramLeafAt(dlg.rowDrawing(), leafY);
  const std::vector<int> k3 = HeatClusters(dlg.rowClustering(), 3);
  const int c = k3[dlg.rowClustering().names.indexOf(leaf)];
  // The expected selection opens with the 31 separator and puts one after every member of the
  // clicked leaf's cluster, in row clustering order. For example, a cluster of a and b gives
  // separator, a, separator, b, separator.
  QString expected(QChar(31));
  for (int i = 0; i < 6; ++i)
    if (k3[i] == c) expected += dlg.rowClustering().names[i] + QChar(31);
  EXPECT_EQ(dlg.selectedCluster(), expected);
  ASSERT_TRUE(dlg.WViewHits->isEnabled());
  dlg.WViewHits->click();
  EXPECT_EQ(retrieved, expected);
  // A click far below the last leaf hits no leaf, and the selection it leaves is empty.
  dlg.WTreeClick(100000);
  EXPECT_TRUE(dlg.selectedCluster().isEmpty());
  cooccurrenceLinks() = CooccurrenceLinks{};

  // Heat cells by the mouse: a press and a drag span a rectangle of shown cells,
  // handed to retrieval at the unit of the popup's item; the saved picture stays plain.
  std::vector<std::pair<QString, QString>> handed;
  // A value of -1 means the retrieval callback never ran.
  int handedUnit = -1;
  EXPECT_FALSE(dlg.ViewHitsBtn->isEnabled());
  {
    HeatMapInput withRetrieval = fixture();
    withRetrieval.retrieveCells = [&](const std::vector<std::pair<QString, QString>>& cells,
                                      int unit) {
      handed = cells;
      handedUnit = unit;
    };
    THeatMapDlg cells(withRetrieval);
    cells.show();
    // This picture is taken before any cells are selected. The comparison further down shows that
    // a selection is not drawn into the saved picture.
    const QImage plain = cells.picture();
    const HeatPictureGeometry g = MeasureHeatPicture(cells.pictureInput());
    const auto at = [&](int row, int column) {
      // The lambda maps a shown row and column to the centre pixel of that cell. It steps right
      // past the tree and the names, and down past the heading and the top tree.
      return QPoint(g.treeWidth + g.nameWidth + column * g.cell + g.cell / 2,
                    g.headingHeight + g.topTree + row * g.rowHeight + g.rowHeight / 2);
    };
    const auto mouse = [&](QEvent::Type type, QPoint p, Qt::KeyboardModifiers keys) {
      // The global position comes from HeatGrid's own mapping. The left button is held for the
      // press and also for the move, so the move counts as a drag.
      QMouseEvent e(type, p, cells.HeatGrid->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, keys);
      QApplication::sendEvent(cells.HeatGrid, &e);
    };
    // The press at shown row 1, column 2 and the drag to row 2, column 3 span a 2 by 2 rectangle
    // of four cells.
    mouse(QEvent::MouseButtonPress, at(1, 2), Qt::NoModifier);
    mouse(QEvent::MouseMove, at(2, 3), Qt::NoModifier);
    const std::vector<int>& rows = cells.pictureInput().rowOrder;
    const std::vector<int>& cols = cells.pictureInput().columnOrder;
    const QStringList names = {"a", "b", "c", "d", "e", "z"};
    const QStringList groups = {"G1", "G2", "G3", "G4"};
    // Shown positions go back through rowOrder and columnOrder to the original indices. The group
    // names are handed without the trailing spaces of the column labels.
    const std::vector<std::pair<QString, QString>> rectangle = {{names[rows[1]], groups[cols[2]]},
                                                                {names[rows[1]], groups[cols[3]]},
                                                                {names[rows[2]], groups[cols[2]]},
                                                                {names[rows[2]], groups[cols[3]]}};
    EXPECT_EQ(cells.SelectedCells(), rectangle);
    ASSERT_TRUE(cells.ViewHitsBtn->isEnabled());
    EXPECT_EQ(cells.RetrieveMenu->title(), "Retrieve ");
    cells.RetrieveMenu->actions().at(2)->trigger();  // "Sentences..."
    EXPECT_EQ(handed, rectangle);
    EXPECT_EQ(handedUnit, 2);
    EXPECT_EQ(cells.picture(), plain);
    // Shift+press spans from the same anchor; a press outside the cells clears.
    mouse(QEvent::MouseButtonPress, at(0, 2), Qt::ShiftModifier);
    EXPECT_EQ(cells.SelectedCells().size(), 2u);  // rows 0..1 of column 2
    // The point (1, 1) lies in the tree margin, outside every cell.
    mouse(QEvent::MouseButtonPress, QPoint(1, 1), Qt::NoModifier);
    EXPECT_TRUE(cells.SelectedCells().empty());
    EXPECT_FALSE(cells.ViewHitsBtn->isEnabled());
  }

  // "Set limits...": a maximum below the minimum is refused and the dialog stays.
  bool checked = false;
  // Clicking the button opens the modal dialog, which blocks until the dialog closes. This
  // zero-delay timer fires inside the dialog's event loop to drive it. An ASSERT here only returns
  // from the lambda, so checked then stays false and the test fails below.
  QTimer::singleShot(0, [&] {
    auto* scale = qobject_cast<THeatmapScaleDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->FromXEdit->text(), "0.00");
    scale->FromXEdit->setValue(20);
    scale->ToXEdit->setValue(10);
    scale->OkBtn->click();
    EXPECT_TRUE(scale->isVisible());
    EXPECT_EQ(ui->texts("message"),
              QStringList({"The minimum value must be lower than the maximum value"}));
    scale->ToXEdit->setValue(30);
    scale->OkBtn->click();
    checked = true;
  });
  dlg.SetLimitsBtn->click();
  ASSERT_TRUE(checked);
  EXPECT_EQ(dlg.scale().minValue, 20);
  EXPECT_EQ(dlg.scale().maxValue, 30);
  // Legend and cells on one scale: each swatch's value takes the swatch's colour.
  for (int l = 0; l <= 10; ++l) {
    const double v = dlg.R[l]->text().chopped(1).toDouble();
    EXPECT_NEAR(dlg.scale().position(v), 10.0 * l, 0.05 * dlg.scale().factor() + 1e-9) << l;
  }

  // Moving "Minimum:" past "Maximum:" pushes it along.
  dlg.MaxVal->setValue(50);
  // The new minimum of 60 passes the maximum of 50, so the maximum moves to one above it, which is
  // 61.
  dlg.MinVal->setValue(60);
  EXPECT_EQ(dlg.MaxVal->value(), 61);

  // Columns not clustered: the crosstab's order, no group pages.
  dlg.ClusterCol->setChecked(false);
  EXPECT_EQ(dlg.pictureInput().columnOrder, std::vector<int>({0, 1, 2, 3}));
  // Notebook tab 2 is hidden once the columns are no longer clustered.
  EXPECT_FALSE(dlg.Notebook->isTabVisible(2));
  // Rows not clustered: by frequency.
  dlg.ClusterRow->setChecked(false);
  // Sorting by frequency puts b (21) first, then a and c (both 20) in their crosstab order, then d
  // 17, e 16 and z 0.
  dlg.SortOrder->setCurrentIndex(1);
  EXPECT_EQ(dlg.pictureInput().rowOrder, std::vector<int>({1, 0, 2, 3, 4, 5}));
  dlg.SortOrder->setCurrentIndex(0);
  EXPECT_EQ(dlg.pictureInput().rowOrder, std::vector<int>({0, 1, 2, 3, 4, 5}));

  // The statistics page saves and prints the grid of its current tab under that tab's title.
  {
    QStringList saved, printed;
    // Each callback records the tab title along with something that identifies the grid it was
    // handed. The save callback records the row count and the print callback records the grid's
    // object name.
    cooccurrenceLinks().saveGrid = [&](QTableView* grid, const QString& title) {
      saved << title + ":" + QString::number(grid->model()->rowCount());
    };
    cooccurrenceLinks().printGrid = [&](QTableView* grid, const QString& title) {
      printed << title + ":" + grid->objectName();
    };
    THeatMapDlg stats(fixture());
    EXPECT_FALSE(stats.KeepStatBtn->isVisibleTo(&stats)) << "no report store is open";
    for (int tab = 0; tab < 3; ++tab) {
      stats.StatTabs->setCurrentIndex(tab);
      stats.SaveStatBtn->click();
      stats.PrintStatBtn->click();
    }
    // Rows 6 and 4 are the six keywords and the four groups. The statistics grid's row count is
    // taken from the grid itself.
    EXPECT_EQ(saved, QStringList(
                         {"Word by Word matrix:6", "Group by Group matrix:4",
                          "Clustering statistics:" + QString::number(stats.StatGrid->rowCount())}));
    EXPECT_EQ(printed,
              QStringList({"Word by Word matrix:WordGrid", "Group by Group matrix:GroupGrid",
                           "Clustering statistics:StatGrid"}));
    stats.StatTabs->setCurrentIndex(0);
    // The report title is not the same as the save title of the same tab.
    EXPECT_EQ(stats.statReportTitle(), "Keyword by Keyword Matrix");
    cooccurrenceLinks() = CooccurrenceLinks{};
  }

  const QString folder = test::freshFolder("heatpictures");
  // Each of the three formats must write a file of more than 100 bytes.
  for (const char* suffix : {"png", "svg", "pdf"}) {
    const QString file = folder + "/heat." + suffix;
    dlg.SavePicture(file);
    EXPECT_GT(QFileInfo(file).size(), 100) << suffix;
  }
}

// "Vertical labels" turns the headings of the two similarity grids, on their tabs only.
TEST_F(HeatMapFrm, SimilarityGridHeadingsTurn) {
  HeatMapInput in = fixture();
  // The long first label gives a heading wider than its column, so turning the heading has a
  // visible effect on its size.
  in.rowLabels = {"public transport", "a", "b", "c", "d", "e"};
  THeatMapDlg dlg(in);
  dlg.show();
  dlg.Notebook->setCurrentIndex(3);
  QHeaderView* header = dlg.WordGrid->horizontalHeader();
  // This is the height of the heading before it is turned, which is the baseline for both checks
  // below.
  const int level = header->sizeHint().height();
  const int longWord = dlg.rowClustering().names.indexOf("public transport");
  ASSERT_GE(longWord, 0);
  // The heading switch is hidden only while the statistics tab, index 2, is current.
  EXPECT_FALSE(dlg.isVertical2->isHidden());
  dlg.StatTabs->setCurrentIndex(2);
  EXPECT_TRUE(dlg.isVertical2->isHidden());
  dlg.StatTabs->setCurrentIndex(0);
  EXPECT_FALSE(dlg.isVertical2->isHidden());

  dlg.isVertical2->click();
  QFont bold = dlg.WordGrid->font();
  bold.setBold(true);
  // A turned heading's height is the bold advance of the longest label plus "W", and it is never
  // lower than the flat heading.
  const int turned = QFontMetrics(bold).horizontalAdvance("public transportW");
  EXPECT_EQ(header->sizeHint().height(), std::max(level, turned));
  EXPECT_LT(dlg.WordGrid->columnWidth(longWord),
            QFontMetrics(bold).horizontalAdvance("public transport"));
  // Both similarity grids carry Tag -9 while their headings are turned, and Tag 0 after turning
  // back.
  EXPECT_EQ(dlg.WordGrid->property("Tag").toInt(), -9);
  EXPECT_EQ(dlg.GroupGrid->property("Tag").toInt(), -9);
  // The heading text itself stays as it was, for copies and saved tables.
  EXPECT_EQ(dlg.WordGrid->horizontalHeaderItem(longWord)->text(), "public transport");

  dlg.isVertical2->click();
  EXPECT_EQ(header->sizeHint().height(), level);
  EXPECT_EQ(dlg.WordGrid->property("Tag").toInt(), 0);
  // Turned back, the column is again at least as wide as the label drawn in the header's font.
  EXPECT_GE(dlg.WordGrid->columnWidth(longWord),
            QFontMetrics(header->font()).horizontalAdvance("public transport"));
}

}  // namespace
}  // namespace vx
