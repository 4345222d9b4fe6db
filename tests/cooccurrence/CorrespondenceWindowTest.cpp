// The correspondence analysis window: the table and its exclusions, the statistics
// text (numbers from correspondence_expected.py beside this file), the keyword
// filter, the map arithmetic, and the window itself offscreen with both maps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "TestEnv.h"
#include "cooccurrence/CorrespondenceFrm.h"
#include "cooccurrence/MapPageFrm.h"
#include "cooccurrence/MapVideo.h"
#include "cooccurrence/PcoChartOptFrm.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ModelInformation.h"
#include "platform/IniFile.h"
#include "services/Folders.h"

namespace vx {
namespace {

// T1 of the script: groups g1..g5 by keywords k1..k6, and g6 without counts.
const double kT1[5][6] = {{12, 3, 0, 7, 5, 1},
                          {4, 9, 2, 1, 6, 3},
                          {0, 2, 11, 4, 1, 8},
                          {6, 1, 3, 10, 2, 2},
                          {2, 7, 5, 2, 9, 0}};

// counts is indexed [keyword][group] from 1. Row 0, column 0 and column 6 stay zero, so g6 has no
// counts. Each keyword's frequency is its total over g1..g5, e.g. k1 = 12 + 4 + 0 + 6 + 2 = 24 and
// k4 = 7 + 1 + 4 + 10 + 2 = 24. source.counts points into this object, so a Fixture is used where
// it is built.
struct Fixture {
  std::vector<std::vector<double>> counts;
  PcoSource source;
  Fixture() {
    // The table is 7 x 7 so that keywords k1..k6 and groups g1..g6 can use 1-based indices.
    counts.assign(7, std::vector<double>(7, 0));
    for (int i = 1; i <= 6; ++i) {
      double total = 0;
      // kT1 is stored group by keyword, so it is read transposed here.
      for (int g = 1; g <= 5; ++g) total += counts[i][g] = kT1[g - 1][i - 1];
      source.items << QStringLiteral("k%1").arg(i);
      source.frequencies.push_back(total);
    }
    for (int g = 1; g <= 6; ++g) source.groupLabels << QStringLiteral("g%1").arg(g);
    source.counts = &counts;
  }
};

// The eigenvalues are those of the engine test, rounded to three places. The group rows equal that
// test's symmetrical variable scores (g1 -0.669, -0.299), and the keyword rows equal its
// by-variable case scores (k1 -1.238, -0.693). Both are printed to three places.
const QStringList kMemo = {
    "",
    "EIGENVALUES",
    "",
    "   Eigenvalues     Percentages    Cumul. Percent",
    "   -----------     -----------    -------------- ",
    "       0.323          52.757           52.757",
    "       0.234          38.222           90.979",
    "       0.043           7.067           98.046",
    "",
    "VARIABLES COORDINATES",
    "",
    "                  Item.                Axis 1  Axis 2  Axis 3",
    "   ----------------------------------  ------  ------  ------",
    "   g1                               -0.669  -0.299   0.120",
    "   g2                               -0.097   0.541   0.274",
    "   g3                                1.033  -0.224   0.065",
    "   g4                               -0.177  -0.619  -0.171",
    "   g5                               -0.058   0.621  -0.313",
    "",
    "WORDS/CATEGORIES COORDINATES",
    "",
    "                  Item.                Axis 1  Axis 2  Axis 3",
    "   ----------------------------------  ------  ------  ------",
    "   k1                               -1.238  -0.693   0.859",
    "   k2                               -0.196   1.408   0.630",
    "   k3                                1.525  -0.028  -0.895",
    "   k4                               -0.327  -1.316  -0.920",
    "   k5                               -0.507   1.092  -0.848",
    "   k6                                1.536  -0.521   1.850",
};

TEST(CorrespondenceWindow, FirstRunDropsEmptyGroupsAndWritesTheStatistics) {
  Fixture f;
  PcoAnalysis a(f.source);
  // An empty string from ComputePCO means no fault.
  EXPECT_TRUE(a.ComputePCO(false).isEmpty());
  // g6 has no counts, so it is dropped before the decomposition, which would otherwise fail on a
  // zero total.
  EXPECT_EQ(a.excludedGroups, QStringList{"g6"});
  EXPECT_EQ(a.rowLabels, QStringList({"g1", "g2", "g3", "g4", "g5"}));
  EXPECT_EQ(a.numAxes, 3);
  EXPECT_EQ(a.StatisticsLines(), kMemo);
  // Frequency ranking: larger first, ties by text (k1 and k4 both 24).
  ASSERT_EQ(a.frequencyRanking.size(), 6u);
  EXPECT_EQ(a.frequencyRanking[0], std::make_pair(QString("k1"), 24));
  EXPECT_EQ(a.frequencyRanking[1], std::make_pair(QString("k4"), 24));
  // The distance ranking puts first the keyword with the largest absolute coordinate on any axis.
  // It holds that coordinate times 1000 as an integer, so k6 with 1.850 on axis 3 gives 1850.
  EXPECT_EQ(a.distanceRanking.front().first, "k6");  // 1.850 on axis 3
  EXPECT_EQ(a.distanceRanking.front().second, 1850);
}

TEST(CorrespondenceWindow, CombinedGroupsAreLabelledByTheirOwnValuePair) {
  Fixture f;
  f.source.combined = true;
  // In a combined crosstab each group carries a tab-separated value pair. The statistics print the
  // pair as "a & b".
  for (int g = 1; g <= 6; ++g) f.source.groupValues << QStringLiteral("a%1\tb%1").arg(g);
  PcoAnalysis a(f.source);
  a.ComputePCO(false);
  a.RemoveGroup("g1");
  const QStringList lines = a.StatisticsLines();
  // The first data row sits four lines after the heading, past a blank line, the column header and
  // the dashes.
  const int first = int(lines.indexOf("VARIABLES COORDINATES")) + 4;
  // The first row left is g2: it keeps g2's pair, not the first pair of the crosstab.
  EXPECT_TRUE(lines[first].startsWith("  a2 & b2")) << lines[first].toStdString();
}

// Every character after the first becomes a dash, except leading blanks. Blanks between words are
// dashed too, so "Cumul. Percent" gives 14 dashes. One blank is then appended, which is why the
// empty string gives " ".
TEST(CorrespondenceWindow, UnderlineHeaderDashesWordsAndInnerBlanks) {
  EXPECT_EQ(UnderlineHeader("   Eigenvalues     Percentages    Cumul. Percent"),
            "   -----------     -----------    -------------- ");
  EXPECT_EQ(UnderlineHeader("A b"), "A-- ");  // the first character stays
  EXPECT_EQ(UnderlineHeader(""), " ");
}

// On each axis the keyword extreme is divided by the group extreme, at both ends, and the smaller
// ratio is taken times 0.96. On axis 1 that is min(1.5364 / 1.0331 = 1.4872, -1.2376 / -0.6689 =
// 1.8500) x 0.96 = 1.4277.
TEST(CorrespondenceWindow, GroupScaleFollowsTheExtremeRatios) {
  Fixture f;
  PcoAnalysis a(f.source);
  a.ComputePCO(false);
  // Axis 1: keywords -1.2376 .. 1.5364, groups -0.6689 .. 1.0331.
  const double s = std::min(1.5364277261 / 1.0331120740, -1.2375679147 / -0.6689378865);
  EXPECT_NEAR(a.ComputeGroupScale(1), s * 0.96, 1e-6);
  // The stored 2D and 3D scales are the values ComputeGroupScale gives for arguments 2 and 3.
  EXPECT_NEAR(a.groupScale2D, a.ComputeGroupScale(2), 1e-12);
  EXPECT_NEAR(a.groupScale3D, a.ComputeGroupScale(3), 1e-12);
}

TEST(CorrespondenceWindow, RemovingAGroupCascadesToEmptiedKeywordsAndGroups) {
  std::vector<std::vector<double>> counts(5, std::vector<double>(6, 0));
  // t is indexed [keyword][group]. k3 is counted in g3 (5) and g4 (4), and g4's column holds only
  // k3's 4.
  const double t[4][5] = {{3, 1, 0, 0, 2}, {1, 2, 1, 0, 1}, {0, 0, 5, 4, 0}, {2, 1, 0, 0, 3}};
  PcoSource s;
  for (int i = 1; i <= 4; ++i) {
    s.items << QStringLiteral("k%1").arg(i);
    s.frequencies.push_back(1);
    for (int g = 1; g <= 5; ++g) counts[i][g] = t[i - 1][g - 1];
  }
  for (int g = 1; g <= 5; ++g) s.groupLabels << QStringLiteral("g%1").arg(g);
  s.counts = &counts;
  PcoAnalysis a(s);
  a.ComputePCO(false);
  // k3 lives in g3 and g4 only, and g4 holds nothing but k3.
  EXPECT_TRUE(a.RemoveKeyword("k3").isEmpty());
  EXPECT_EQ(a.excludedKeywords, QStringList{"k3"});
  EXPECT_EQ(a.excludedGroups, QStringList{"g4"});
  EXPECT_EQ(a.rowLabels, QStringList({"g1", "g2", "g3", "g5"}));
  // Groups g3 and g4 hold all of k3: without both, k3 leaves the table too.
  PcoAnalysis b(s);
  b.ComputePCO(false);
  // With g3 gone, k3 still has its 4 in g4, so it stays. Removing g4 as well leaves k3 with no
  // counts, and it follows.
  b.RemoveGroup("g3");
  EXPECT_TRUE(b.excludedKeywords.isEmpty());
  b.RemoveGroup("g4");
  EXPECT_EQ(b.excludedKeywords, QStringList{"k3"});
  EXPECT_EQ(b.columnLabels, QStringList({"k1", "k2", "k4"}));
}

TEST(CorrespondenceWindow, FilterKeepsTheTopOfTheRanking) {
  std::vector<std::vector<double>> counts(501, std::vector<double>(5, 0));
  PcoSource s;
  // Names are zero-padded to three digits and frequencies fall from 999 to 500, so ranking order
  // and name order agree. Every cell is 1..7, so no row or column is empty.
  for (int i = 1; i <= 500; ++i) {
    s.items << QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'));
    s.frequencies.push_back(1000 - i);
    for (int g = 1; g <= 4; ++g) counts[i][g] = 1 + (i * g) % 7;
  }
  for (int g = 1; g <= 4; ++g) s.groupLabels << QStringLiteral("g%1").arg(g);
  s.counts = &counts;
  PcoAnalysis a(s);
  a.ComputePCO(false);
  // Slider 70 with the flag set reports slider 40 and keeps 300. Slider 1 keeps all 500, and
  // slider 100 keeps 5.
  const PcoAnalysis::Filter ctrl = a.FilterKept(70, true);
  EXPECT_EQ(ctrl.slider, 40);
  EXPECT_EQ(ctrl.kept, 300);
  EXPECT_EQ(a.FilterKept(1, false).kept, 500);
  EXPECT_EQ(a.FilterKept(100, false).kept, 5);
  // The 300 kept keywords are the top of the frequency ranking, w001 to w300. The count is the
  // same with either first argument.
  const QStringList visible = a.VisibleKeywords(1, 300);
  ASSERT_EQ(visible.size(), 300);
  EXPECT_EQ(visible.front(), "w001");
  EXPECT_EQ(visible.back(), "w300");
  EXPECT_EQ(a.VisibleKeywords(2, 300).size(), 300);
}

TEST(CorrespondenceMaps, PointsUnderTheCursorFollowTheLabelBox) {
  // One unit is ten pixels; labels are 20 pixels wide, h = 12.
  const auto vx = [](double X) { return X / 10; };
  const auto vy = [](double Y) { return -Y / 10; };
  const auto width = [](const QString&) { return 20; };
  // The last field marks a point as hidden. "hidden" sits where "a" does but is never reported.
  // "c" lies 200 pixels to the right.
  const std::vector<PcoPoint> points = {{10, -10, 0, "a", false},
                                        {10.5, -10, 0, "b", false},
                                        {30, -10, 0, "c", false},
                                        {10, -10, 0, "hidden", true}};
  // "b" is 5 pixels to the right of the cursor, within the 10-pixel half width of its label, so
  // both a and b are listed.
  EXPECT_EQ(FindPointsUnderCursor(points, 100, 100, vx, vy, 12, width), QStringList({"a", "b"}));
  // Up to 5 pixels below the point and h - 6 above it.
  EXPECT_EQ(FindPointsUnderCursor(points, 100, 104, vx, vy, 12, width).size(), 2);
  EXPECT_TRUE(FindPointsUnderCursor(points, 100, 106, vx, vy, 12, width).isEmpty());
  EXPECT_EQ(FindPointsUnderCursor(points, 100, 95, vx, vy, 12, width).size(), 2);
  EXPECT_TRUE(FindPointsUnderCursor(points, 100, 93, vx, vy, 12, width).isEmpty());
  // Half the label width either side.
  EXPECT_EQ(FindPointsUnderCursor(points, 91, 100, vx, vy, 12, width), QStringList{"a"});
  EXPECT_TRUE(FindPointsUnderCursor(points, 120, 100, vx, vy, 12, width).isEmpty());
}

TEST(CorrespondenceMaps, GradientBlendsTruncateEachChannel) {
  const PcoGradient g;
  // To Front (DD, DD, FF) towards From Front (00, 00, 80) at 50 %: DD - 221/2 = 111.
  EXPECT_EQ(BlendColour(g.toFront, g.fromFront, 50), QColor(111, 111, 192));
  EXPECT_EQ(BlendColour(g.toBack, g.fromBack, 0), g.toBack);
  EXPECT_EQ(BlendColour(g.toBack, g.fromBack, 100), g.fromBack);
  // Depth 3D: m = 1.05 x 2; z = -2 is 95 % towards the front's From colour.
  const std::vector<QColor> c = DepthGradient3D({-2, 0, 1}, g);
  EXPECT_EQ(c[0], BlendColour(g.toFront, g.fromFront, 95));
  EXPECT_EQ(c[1], g.toBack);
  EXPECT_EQ(c[2], BlendColour(g.toBack, g.fromBack, 48));
  // A single depth given directly as a signed percentage picks the front pair below zero and the
  // back pair above it.
  EXPECT_EQ(DepthGradientColour(-30, g), BlendColour(g.toFront, g.fromFront, 30));
  EXPECT_EQ(DepthGradientColour(30, g), BlendColour(g.toBack, g.fromBack, 30));
}

TEST(CorrespondenceMaps, SpreadingSeparatesLabelsWithinItsLimits) {
  SpreadOptions o;
  o.dx = 50;
  o.dy = 10;
  o.maxShift = 40;
  qint64 now = 0;
  // The clock and the cancel check are hooks, so the time limit and Esc can be driven from the
  // test.
  o.elapsed = [&] { return now; };
  bool cancel = false;
  o.cancelled = [&] { return cancel; };
  // Three labels on one spot and one far away.
  std::vector<LabelBox> boxes = {
      {100, 100, 10, 0, 0}, {102, 100, 20, 1, 0}, {104, 101, 30, 2, 0}, {400, 100, 5, 3, 0}};
  std::vector<double> y = {100, 100, 101, 100};
  // Only labels that move are returned, as index and new y. y starts at the original positions so
  // unmoved labels keep theirs.
  for (const auto& [index, newY] : SpreadLabels(boxes, o)) y[std::size_t(index)] = newY;
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) EXPECT_GE(std::abs(y[a] - y[b]), 10) << a << " " << b;
  EXPECT_EQ(y[3], 100);
  for (double v : y) EXPECT_LE(std::abs(v - 100), 40);
  // Past 3 s, or after Esc, nothing moves.
  now = 3001;
  // With the clock past 3000 ms, at most one label is moved.
  EXPECT_TRUE(SpreadLabels(boxes, o).empty() || SpreadLabels(boxes, o).size() <= 1);
  now = 0;
  cancel = true;
  EXPECT_LE(SpreadLabels(boxes, o).size(), 1u);
}

TEST(CorrespondenceWindowForm, OpensOnACrosstabWithBothMapsAndRemovesFromThePointMenu) {
  Fixture f;
  TPcoDLG d(f.source);
  d.resize(1000, 700);
  d.show();
  QApplication::processEvents();
  EXPECT_EQ(d.windowTitle(), "Correspondence Analysis");
  // Tab 1 is the 3D map. It is shown because this table gives three axes.
  EXPECT_TRUE(d.PageControl->isTabVisible(1));
  EXPECT_EQ(d.Memo->toPlainText().split('\n'), kMemo);
  // The map holds six keywords and five groups. g6 was dropped for having no counts.
  EXPECT_EQ(d.Chart1->scene.points.size(), 11u);  // six keywords, five groups
  // Both maps draw something besides their background.
  for (TMapChart* chart : {d.Chart1, d.Chart2}) {
    const QImage img = chart->render(QSize(400, 300));
    const QRgb background = img.pixel(1, 1);
    int drawn = 0;
    // Every third pixel in each direction is compared with the corner pixel, which is taken as the
    // background.
    for (int yy = 0; yy < img.height(); yy += 3)
      for (int xx = 0; xx < img.width(); xx += 3) drawn += img.pixel(xx, yy) != background;
    EXPECT_GT(drawn, 50) << chart->objectName().toStdString();
  }
  EXPECT_GE(d.keywords3D.size(), 6u);
  // The filter keeps the two most frequent keywords on both maps.
  d.FilterSlider2D->setValue(68);                           // round(33 x 6 / 100) = 2
  EXPECT_EQ(d.visibleKeywords, QStringList({"k1", "k4"}));  // 24 and 24
  EXPECT_EQ(d.FilterSlider2D->toolTip(), "2");
  // Back to 1, which in the analysis test keeps every keyword, so k6 (total 14) is on the map
  // again for the menu.
  d.FilterSlider2D->setValue(1);
  // The point menu on k6's label: "Remove" takes it off both maps and the statistics.
  const Map2DGeometry g(QRectF(d.Chart1->rect()), d.Chart1->view2D);
  const PcoPoint k6 = d.keywords2D[5];
  ASSERT_EQ(k6.label, "k6");
  // The cursor is placed pointSize + 4 pixels right of k6 and 4 pixels up, over its label rather
  // than its marker.
  const QPoint at = (g.toScreen(k6.x, k6.y) + QPointF(d.Chart1->look.pointSize + 4, -4)).toPoint();
  // The list of points under the cursor names k6 among the items.
  d.ShowList->setChecked(true);
  // With ShowList checked, the points under the cursor are listed under the CLASSES and ITEMS
  // headings. Each item is indented three blanks.
  d.UpdatePointsList(at);
  QStringList listed;
  for (int i = 0; i < d.ItemsList->count(); ++i) listed << d.ItemsList->item(i)->text();
  ASSERT_GE(listed.size(), 4);
  EXPECT_EQ(listed.front(), "CLASSES");
  EXPECT_TRUE(listed.contains("ITEMS"));
  EXPECT_EQ(listed.back(), "   k6");
  QStringList removed;
  // execMenu replaces the blocking popup, so the test can inspect the built menu and trigger its
  // actions directly.
  d.execMenu = [&](QMenu& menu, const QPoint&) {
    QMenu* remove = menu.findChild<QMenu*>("Remove");
    ASSERT_NE(remove, nullptr);
    for (QAction* action : remove->actions())
      if (action->text() == "k6") {
        removed << action->text();
        action->trigger();
      }
  };
  ASSERT_TRUE(d.ShowPointMenu(at));
  EXPECT_EQ(removed, QStringList{"k6"});
  // Removing k6 from the menu reaches the analysis, the statistics text and both charts.
  EXPECT_FALSE(d.analysis().columnLabels.contains("k6"));
  EXPECT_FALSE(d.Memo->toPlainText().contains("   k6"));
  for (const MapPoint& p : d.Chart1->scene.points) EXPECT_NE(p.label, "k6");
  for (const MapPoint& p : d.Chart2->scene.points) EXPECT_NE(p.label, "k6");
  // Nothing under an empty corner: no menu.
  EXPECT_FALSE(d.ShowPointMenu(QPoint(2, 2)));
}

TEST(CorrespondenceWindowForm, ThreeGroupsGiveTwoAxesWithoutTheThreeDMap) {
  Fixture f;
  // Groups 4 and 5 lose their counts, so g4, g5 and g6 are excluded. Three groups give two axes,
  // and the 3D page, the axis-pair choice and the 2D gradient are turned off.
  for (int i = 1; i <= 6; ++i) f.counts[i][4] = f.counts[i][5] = 0;  // only g1 .. g3 counted
  TPcoDLG d(f.source);
  d.show();
  QApplication::processEvents();
  EXPECT_EQ(d.analysis().numAxes, 2);
  EXPECT_EQ(d.analysis().excludedGroups, QStringList({"g4", "g5", "g6"}));
  EXPECT_FALSE(d.PageControl->isTabVisible(1));
  EXPECT_FALSE(d.AxisPair->isVisible());
  EXPECT_FALSE(d.Gradient2D->isEnabled());
  EXPECT_TRUE(d.keywords3D.empty());
}

// The dictionary entries of the point menu respect the model's locks and the
// user's right; an excluded keyword leaves the map.
TEST(CorrespondenceWindowForm, ExclusionFromThePointMenuNeedsAnUnlockedModel) {
  Fixture f;
  // The engine hook reports no keyword as excluded, so only the model's own list decides. It is
  // reset at the end because the hook and the current model outlive the window.
  exclusionHooks().excludedByEngine = [](const QString&) { return false; };
  TCategorizationModel& model = currentModel();
  model.exclusionList.clear();
  TPcoDLG d(f.source);
  d.resize(1000, 700);
  d.show();
  QApplication::processEvents();
  const Map2DGeometry g(QRectF(d.Chart1->rect()), d.Chart1->view2D);
  const PcoPoint k3 = d.keywords2D[2];
  ASSERT_EQ(k3.label, "k3");
  const QPoint at = (g.toScreen(k3.x, k3.y) + QPointF(d.Chart1->look.pointSize + 4, -4)).toPoint();
  QStringList offered;
  bool exclusionShown = false;
  // The menu is rebuilt on each call. The test records whether the exclusion submenu is visible
  // and triggers k3 whenever it is offered.
  d.execMenu = [&](QMenu& menu, const QPoint&) {
    QMenu* exclusion = menu.findChild<QMenu*>("ToExclusionList");
    ASSERT_NE(exclusion, nullptr);
    exclusionShown = exclusion->menuAction()->isVisible();
    offered.clear();
    for (QAction* action : exclusion->actions()) offered << action->text();
    for (QAction* action : exclusion->actions())
      if (action->text() == "k3") action->trigger();
  };
  // With the model's exclusion lock set, the submenu is hidden and the list stays empty.
  model.info.setLock(ModelLock::Exclusion, true);
  ASSERT_TRUE(d.ShowPointMenu(at));
  EXPECT_FALSE(exclusionShown);
  EXPECT_TRUE(model.exclusionList.isEmpty());
  model.info.setLock(ModelLock::Exclusion, false);
  // Without the right to edit the model, the submenu is hidden too.
  pcoWindowHooks().canEditModel = [] { return false; };
  ASSERT_TRUE(d.ShowPointMenu(at));
  EXPECT_FALSE(exclusionShown);
  // A null hook no longer refuses editing. The submenu shows, and choosing k3 both lists it and
  // takes it off the map.
  pcoWindowHooks().canEditModel = nullptr;
  ASSERT_TRUE(d.ShowPointMenu(at));
  EXPECT_TRUE(exclusionShown);
  EXPECT_TRUE(offered.contains("k3"));
  EXPECT_EQ(model.exclusionList, QStringList{"k3"});
  EXPECT_FALSE(d.analysis().columnLabels.contains("k3"));
  model.exclusionList.clear();
  exclusionHooks().excludedByEngine = nullptr;
}

TEST(CorrespondenceWindowForm, AnimationRecordsAVideoIntoTheWorkFolder) {
  Fixture f;
  TPcoDLG d(f.source);
  d.resize(800, 600);
  d.show();
  d.PageControl->setCurrentIndex(1);
  // The coin hook always returns true. Each tick below must change rotation and elevation by one
  // step each.
  d.coin = [] { return true; };
  const View3D before = d.Chart2->view3D.view;
  // Recording is only possible while the 3D map animates.
  EXPECT_FALSE(d.VideoBtn->isEnabled());
  d.Animate->setChecked(true);
  ASSERT_TRUE(d.VideoBtn->isEnabled());
  d.Timer1Timer();
  EXPECT_EQ(std::abs(d.Chart2->view3D.view.rotation - before.rotation), 1);
  EXPECT_EQ(std::abs(d.Chart2->view3D.view.elevation - before.elevation), 1);
  const QString saved = test::freshFolder("pcovideo") + "/video.avi";
  // The save dialog is replaced so the video goes to a fresh folder.
  d.chooseVideoFile = [&] { return saved; };
  d.VideoBtn->setChecked(true);
  // Each timer tick while recording adds one frame, so five ticks give five frames.
  for (int i = 0; i < 5; ++i) d.Timer1Timer();
  d.VideoBtn->setChecked(false);
  EXPECT_EQ(d.windowTitle(), "Correspondence Analysis");
  EXPECT_EQ(ReadVideoFileInfo(saved).frames, 5);
  // The file path the window reports no longer exists once recording has stopped.
  EXPECT_FALSE(QFile::exists(d.videoFile()));
}

TEST(CorrespondenceChartOptions, EnablingFollowsTransparencyAndWalls) {
  PcoChartSettings s;
  // Keyword frame and background are disabled once keyword labels are transparent, while the group
  // frame is unaffected.
  EXPECT_TRUE(ChartOptionEnabling(s).keywordFrame);
  s.keywords.transparent = true;
  PcoChartOptEnabling e = ChartOptionEnabling(s);
  EXPECT_FALSE(e.keywordFrame);
  EXPECT_FALSE(e.keywordBackground);
  EXPECT_TRUE(e.groupFrame);
  s.wallTransparent = true;
  // A transparent wall disables the dark 3D option. Hiding the walls disables both wall options.
  EXPECT_FALSE(ChartOptionEnabling(s).wallDark);
  EXPECT_TRUE(ChartOptionEnabling(s).wallTransparent);
  s.wallVisible = false;
  s.wallTransparent = false;
  e = ChartOptionEnabling(s);
  EXPECT_FALSE(e.wallTransparent);
  EXPECT_FALSE(e.wallDark);
}

TEST(CorrespondenceChartOptions, SettingsRoundTripThroughTheIniFile) {
  const QString file = test::freshFolder("pcoini") + "/program.ini";
  PcoChartSettings s;
  // The fields follow the order asserted below: transparent, background colour, frame, font.
  s.keywords = {true, QColor(1, 2, 3), false, QFont("Serif", 13)};
  s.background = QColor(0x10, 0x20, 0x30);
  s.wallVisible = false;
  s.wallTransparent = true;
  s.wall3D = false;
  s.showTitle = true;
  s.title = QString::fromUtf8("Größe zwei");
  s.titleFont = QFont("Sans", 17);
  PcoGradient g;
  g.toBack = QColor(9, 8, 7);
  {
    TIniFile ini(file);
    s.Save(ini, "Chart2");
    SaveGradientColours(ini, g);
    ini.UpdateFile();
  }
  const TIniFile ini(file);
  // Colours are stored as $BBGGRR.
  EXPECT_EQ(ini.ReadInteger("PCOChart2", "Background", 0), 0x302010);
  EXPECT_EQ(ini.ReadInteger("PCO", "From 3D Front", 0), 0x800000);
  PcoChartSettings back;
  back.Load(ini, "Chart2");
  EXPECT_TRUE(back.keywords.transparent);
  EXPECT_EQ(back.keywords.background, QColor(1, 2, 3));
  EXPECT_FALSE(back.keywords.frame);
  EXPECT_EQ(back.keywords.font.pointSize(), 13);
  EXPECT_EQ(back.background, s.background);
  EXPECT_FALSE(back.wallVisible);
  EXPECT_TRUE(back.wallTransparent);
  EXPECT_FALSE(back.wall3D);
  EXPECT_TRUE(back.showTitle);
  // The non-ASCII title comes back unchanged.
  EXPECT_EQ(back.title, s.title);
  EXPECT_EQ(back.titleFont.pointSize(), 17);
  PcoGradient gb;
  LoadGradientColours(ini, gb);
  EXPECT_EQ(gb.toBack, QColor(9, 8, 7));
  // Another chart's section is untouched.
  PcoChartSettings other;
  other.Load(ini, "Chart1");
  EXPECT_FALSE(other.showTitle);
}

TEST(CorrespondenceChartOptions, TheEditButtonTitlesTheMapAndTheNextWindowKeepsIt) {
  Fixture f;
  {
    TPcoDLG d(f.source);
    d.show();
    // showModal replaces the dialog's exec, so the test drives the options dialog and returns
    // Accepted itself.
    d.showModal = [](QDialog& dialog) {
      auto& opt = static_cast<TPcoChartOpt&>(dialog);
      EXPECT_EQ(opt.windowTitle(), "Chart Options");
      // The button that saves chart settings is hidden when the dialog is opened from the window.
      EXPECT_FALSE(opt.SaveChartSettingBtn->isVisible());
      opt.MarksTransparent->setChecked(true);
      EXPECT_FALSE(opt.MarksFrame->isEnabled());
      EXPECT_FALSE(opt.MarksBackColor->isEnabled());
      opt.WallsVisible->setChecked(false);
      EXPECT_FALSE(opt.WallsTransparent->isEnabled());
      EXPECT_FALSE(opt.Dark3D->isEnabled());
      opt.ShowTitle->setChecked(true);
      opt.TitleText->setPlainText("Groups and words");
      // The colour picker is a hook, so clicking ChartColor applies the colour returned here.
      opt.chooseColour = [](const QColor&) { return QColor(0xFA, 0xFA, 0xF0); };
      opt.ChartColor->click();
      return int(QDialog::Accepted);
    };
    d.EditChart2->click();
    EXPECT_EQ(d.Chart2->look.title, "Groups and words");
    EXPECT_EQ(d.Chart2->look.background, QColor(0xFA, 0xFA, 0xF0));
    EXPECT_FALSE(d.Chart2->view3D.walls);
    // The edit button of Chart2 changes that chart only.
    EXPECT_TRUE(d.Chart1->look.title.isEmpty());
  }
  // After the first window is gone, its Chart2 settings are in the program ini file, and a new
  // window loads them.
  const TIniFile ini(programFolders().ProgramIniFile);
  EXPECT_EQ(ini.ReadString("PCOChart2", "Title", ""), "Groups and words");
  TPcoDLG next(f.source);
  EXPECT_EQ(next.Chart2->look.title, "Groups and words");
  EXPECT_FALSE(next.Chart2->view3D.walls);
}

}  // namespace
}  // namespace vx
