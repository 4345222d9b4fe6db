// The link diagram's model: node choice and limits, thresholds and percentiles,
// links and the strength slider, components, deletion, the selection counts and
// their bisection, the layouts and the undo ring. Values are set by hand.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "TestEnv.h"
#include "cooccurrence/LinkDiagram.h"
#include "platform/IniFile.h"

namespace vx {
namespace {

// n items "I01".."Inn" with every off-diagonal similarity `base`, own values 1.
struct Fixture {
  SquareMatrix m;
  QStringList items;
  explicit Fixture(int n, double base = 0.0) {
    m.resize(n);
    for (int i = 1; i <= n; ++i) {
      items << QString("I%1").arg(i, 2, 10, QChar('0'));
      for (int j = 1; j <= n; ++j) m(i, j) = i == j ? 1.0 : base;
    }
  }
  void set(int i, int j, double s) { m(i, j) = m(j, i) = s; }
};

LinkDiagram diagramOn(const Fixture& f) {
  LinkDiagram d;
  d.SimilarityMatrix = &f.m;
  d.AllItems = f.items;
  d.reseedOnGenerate = false;
  return d;
}

void setTargets(LinkDiagram& d, const QStringList& targets) {
  d.Targets.clear();
  for (const QString& t : targets) d.Targets.add(t, d.AllItems.indexOf(t) + 1);
}

TEST(LinkDiagramNodes, LimitsKeepTargetsAndSkipIdenticalItems) {
  Fixture f(40);
  // Every item is near the three targets, the nearer the lower its number.
  for (int t = 1; t <= 3; ++t)
    for (int k = 4; k <= 40; ++k) f.set(t, k, 0.5 - 0.01 * k);
  for (int t = 1; t <= 3; ++t) f.set(t, 4, 1.0);  // identical to the targets: never a neighbour
  LinkDiagram d = diagramOn(f);
  setTargets(d, {"I01", "I02", "I03"});
  d.NodeThreshold = 0.07;
  d.CreateLinks(d.Targets.names(), 1, true, true);
  EXPECT_EQ(d.DiagramItems.count(), 20);
  for (const char* t : {"I01", "I02", "I03"}) EXPECT_TRUE(d.DiagramItems.contains(t)) << t;
  EXPECT_FALSE(d.DiagramItems.contains("I04"));
  EXPECT_TRUE(d.DiagramItems.contains("I05"));   // the strongest neighbours stay
  EXPECT_FALSE(d.DiagramItems.contains("I40"));  // the weakest go
  EXPECT_EQ(d.Level1Items.count(), 17);
  EXPECT_EQ(d.DistanceMatrix.n, 20);

  // With more targets than the limit none of them is dropped.
  QStringList many;
  for (int k = 1; k <= 25; ++k) many << f.items[k - 1];
  setTargets(d, many);
  d.CreateLinks(d.Targets.names(), 1, true, true);
  EXPECT_GE(d.DiagramItems.count(), 25);
  for (const QString& t : many) EXPECT_TRUE(d.DiagramItems.contains(t)) << t.toStdString();

  // Two levels: the limit is 50, so all 39 reachable items stay.
  setTargets(d, {"I01"});
  d.CreateLinks(d.Targets.names(), 2, true, true);
  EXPECT_EQ(d.DiagramItems.count(), 39);
  EXPECT_FALSE(d.DiagramItems.contains("I04"));
}

TEST(LinkDiagramNodes, PercentilesSortNumbersWithNegativeAndTinyValues) {
  Fixture f(4);
  f.set(1, 2, -0.2);
  f.set(1, 3, 0.00005);  // written 5e-05 in shortest form
  f.set(1, 4, 0.3);
  f.set(2, 3, 0.5);
  f.set(2, 4, 0.9);
  f.set(3, 4, 0.7);
  LinkDiagram d = diagramOn(f);
  setTargets(d, f.items);
  // 6 pairs, k = round(6 x 0.8) = 5: the fifth smallest of -0.2, 5e-5, 0.3, 0.5, 0.7, 0.9.
  EXPECT_DOUBLE_EQ(d.GetPctTargetSimilarity(20, 0), 0.7);
  EXPECT_DOUBLE_EQ(d.GetPctTargetSimilarity(0, 0), 1.0);
  // Best partners: I01 0.3, I02 0.9, I03 0.7, I04 0.9; the smallest is 0.3.
  EXPECT_DOUBLE_EQ(d.GetMinimumTargetSimilarity(), 0.3);
  EXPECT_DOUBLE_EQ(d.GetDefaultTargetSimilarity(20), 0.3);
}

TEST(LinkDiagramLinks, EdgeSizes) {
  LinkDiagram d;
  struct Case {
    double s, threshold, factor, width;
  } cases[] = {
      {0.5, 0.0, 1.0, 2},    // 2.0
      {0.625, 0.0, 1.0, 2},  // 2.5 to even
      {0.875, 0.0, 1.0, 4},  // 3.5 to even
      {0.5, 0.5, 1.0, 1},    // 1.0
      {0.9, 0.1, 0.1, 0},    // 0.324
      {0.9, 0.1, 4.0, 13},   // 12.96
  };
  for (const Case& c : cases) {
    d.LinkWidthFactor = c.factor;
    EXPECT_EQ(d.GetEdgeSize(c.s, c.threshold), c.width) << c.s << " " << c.threshold;
  }
}

// Three targets: AB 0.5, AC 0.5, BC 0.8; level 0 links every pair above the threshold.
TEST(LinkDiagramLinks, SliderHidesWeakestAndLaterFirst) {
  Fixture f(3);
  f.set(1, 2, 0.5);
  f.set(1, 3, 0.5);
  f.set(2, 3, 0.8);
  LinkDiagram d = diagramOn(f);
  setTargets(d, f.items);
  d.LinkThreshold = 0.1;
  d.CreateLinks(d.Targets.names(), 0, true, true);
  d.GenerateDiagram(0);
  ASSERT_EQ(d.links.size(), 3u);
  EXPECT_EQ(d.sliderMaximum, 3);
  // Link numbers: AB 0, AC 1, BC 2; equal values put the later one first.
  ASSERT_EQ(d.LinkValues.size(), 3u);
  EXPECT_EQ(d.LinkValues[0].number, 1);
  EXPECT_EQ(d.LinkValues[1].number, 0);
  d.SetStrength(2);
  EXPECT_FALSE(d.links[std::size_t(d.linkOfNumber(1))].visible);
  EXPECT_TRUE(d.links[std::size_t(d.linkOfNumber(0))].visible);
  EXPECT_DOUBLE_EQ(d.LinkThreshold, 0.5);
  d.SetStrength(1);
  EXPECT_FALSE(d.links[std::size_t(d.linkOfNumber(0))].visible);
  d.SetStrength(3);
  for (const DiagramLink& l : d.links) EXPECT_TRUE(l.visible);

  // "Update display": hidden links go, and with them a block left alone.
  d.SetStrength(1);
  d.RemoveHiddenLinks();
  EXPECT_EQ(d.links.size(), 1u);
  EXPECT_EQ(d.blocks.size(), 2u);  // I01 lost both links
  EXPECT_FALSE(d.Targets.contains("I01"));
  EXPECT_EQ(d.DistanceMatrix.n, 2);
  EXPECT_EQ(d.sliderMaximum, 1);
  ASSERT_EQ(d.LinkValues.size(), 1u);
  EXPECT_EQ(d.LinkValues[0].number, d.links[0].number);
}

// Four targets: AB 0.8, CD 0.7, AC 0.3, the rest 0.1; threshold 0.5 gives two components.
TEST(LinkDiagramLinks, ComponentsJoinedByLoweringTheThreshold) {
  Fixture f(4, 0.1);
  f.set(1, 2, 0.8);
  f.set(3, 4, 0.7);
  f.set(1, 3, 0.3);
  LinkDiagram d = diagramOn(f);
  setTargets(d, f.items);
  d.LinkThreshold = 0.5;
  d.CreateLinks(d.Targets.names(), 0, true, true);
  d.GenerateDiagram(0);
  d.AddBlockTag2();
  EXPECT_EQ(d.ComponentSizes, (std::vector<int>{2, 2}));
  d.AddLinksUntilOneCluster();
  EXPECT_EQ(d.links.size(), 3u);
  EXPECT_EQ(d.links.back().color, GrayColor());
  EXPECT_DOUBLE_EQ(d.links.back().value, 0.3);
  EXPECT_DOUBLE_EQ(d.LinkThreshold, 0.3);
  d.AddBlockTag2();
  EXPECT_EQ(d.ComponentSizes, (std::vector<int>{4}));

  // Lone blocks are components of their own.
  d.links.clear();
  d.AddBlockTag2();
  EXPECT_EQ(d.ComponentSizes, (std::vector<int>{1, 1, 1, 1}));

  // Nothing below the threshold: nothing is added and the threshold becomes 0.
  Fixture g(2, 0.4);
  LinkDiagram e = diagramOn(g);
  setTargets(e, g.items);
  e.LinkThreshold = 0.4;
  e.CreateLinks(e.Targets.names(), 0, true, true);
  e.GenerateDiagram(0);
  EXPECT_FALSE(e.AddMoreLinks());
  EXPECT_EQ(e.links.size(), 1u);
  EXPECT_DOUBLE_EQ(e.LinkThreshold, 0.0);
}

// Level 0 with nothing similar: the default threshold 0 becomes 0.001, and joining the
// components then adds every pair (value 0) as a later, gray link.
TEST(LinkDiagramLinks, ZeroDefaultThresholdAndJoining) {
  Fixture f(3, 0.0);
  LinkDiagram d = diagramOn(f);
  ASSERT_TRUE(d.CreateDiagram(&f.m, f.items, 0, f.items));
  EXPECT_EQ(d.DiagramLevel, 0);
  EXPECT_DOUBLE_EQ(d.NodeThreshold, 0.001);
  EXPECT_DOUBLE_EQ(d.LinkThreshold, 0.0);
  ASSERT_EQ(d.links.size(), 3u);
  for (const DiagramLink& l : d.links) EXPECT_EQ(l.color, GrayColor());
  d.AddBlockTag2();
  EXPECT_EQ(d.ComponentSizes, (std::vector<int>{3}));
}

TEST(LinkDiagramEdit, CreateDeleteAndExpandKeepListsAndMatrixInStep) {
  Fixture f(8, 0.0);
  for (int k = 2; k <= 8; ++k) f.set(1, k, 0.1 * k);  // I08 0.8 ... I02 0.2
  f.set(5, 6, 0.45);
  LinkDiagram d = diagramOn(f);
  d.LinkThreshold = 0.07;
  // One target: level 0 becomes level 1.
  ASSERT_TRUE(d.CreateDiagram(&f.m, f.items, 0, {"I01", "nothing"}));
  EXPECT_EQ(d.DiagramLevel, 1);
  EXPECT_EQ(d.Targets.names(), QStringList({"I01"}));
  EXPECT_EQ(d.DiagramItems.count(), 8);
  EXPECT_EQ(int(d.blocks.size()), 8);
  EXPECT_DOUBLE_EQ(d.NodeThreshold, d.LinkThreshold);

  // Delete I05 and I06: their links go, the lists and the matrix follow.
  d.blocks[std::size_t(d.blockOf("I05"))].selected = true;
  d.blocks[std::size_t(d.blockOf("I06"))].selected = true;
  const std::size_t valuesBefore = d.LinkValues.size();
  d.DeleteSelected();
  EXPECT_EQ(d.blocks.size(), 6u);
  EXPECT_EQ(d.DiagramItems.count(), 6);
  EXPECT_EQ(d.DiagramOrder.count(), 6);
  EXPECT_FALSE(d.Level1Items.contains("I05"));
  EXPECT_EQ(d.DistanceMatrix.n, 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(d.blocks[std::size_t(k)].text, d.DiagramOrder[k].name);
  for (const DiagramLink& l : d.links) {
    EXPECT_LT(l.source, 6);
    EXPECT_LT(l.target, 6);
    EXPECT_NEAR(1 - d.DistanceMatrix.at(l.source + 1, l.target + 1), l.value, 1e-12);
  }
  EXPECT_EQ(d.LinkValues.size(), valuesBefore);  // the slider range stays until a rebuild

  // Neighbours of a block, then the texts retrieval would receive.
  d.unselectAll();
  d.blocks[std::size_t(d.blockOf("I08"))].selected = true;
  d.GetNeighbors();
  EXPECT_TRUE(d.blocks[std::size_t(d.blockOf("I01"))].selected);
  EXPECT_EQ(d.selectedTexts(), QStringList({"I01", "I08"}));

  // Recentre on I08 (one level): I01 is its only neighbour.
  d.Recentre(d.blockOf("I08"), false);
  EXPECT_EQ(d.Targets.names(), QStringList({"I08"}));
  EXPECT_TRUE(d.DiagramItems.contains("I01"));
  EXPECT_FALSE(d.anySelected());
}

TEST(LinkDiagramSelection, CountsRunOnACopyAndBisectionFindsThresholds) {
  Fixture f(6, 0.0);
  const double s[] = {0, 0.9, 0.7, 0.5, 0.3, 0.1};
  for (int k = 2; k <= 6; ++k) f.set(1, k, s[k - 1]);
  LinkDiagram d = diagramOn(f);
  setTargets(d, {"I01"});
  d.NodeThreshold = 0.6;
  d.CreateLinks({"I01"}, 1, false, true);
  ASSERT_EQ(d.DiagramItems.count(), 3);
  // Neighbours at 0.4: I02, I03, I04 and the target.
  EXPECT_EQ(SelectBlocks(d, {"I01"}, 1, 0.4), 4);
  EXPECT_EQ(d.DiagramItems.count(), 3);  // the diagram's lists are untouched
  EXPECT_DOUBLE_EQ(d.NodeThreshold, 0.6);
  // Links at node 0.4 and link 0.6: pairs with the target of 0.9 and 0.7.
  EXPECT_EQ(SelectLinks(d, {"I01"}, 1, false, 0.4, 0.6), 2);
  // Direct: target pairs (none) plus level-1 to non-level-1 pairs (0.9, 0.7).
  EXPECT_EQ(SelectLinks(d, {"I01"}, 1, true, 0.4, 0.6), 2);
  EXPECT_EQ(SelectLinks(d, {"I01"}, 0, true, 0.4, 0.6), 0);

  // Four nodes: probes 500 (count 4) hit at once.
  EXPECT_DOUBLE_EQ(SearchNodeThreshold(d, {"I01"}, 4, 1), 0.5);
  // Three nodes: 500 gives 4 > 3, 750 gives 2 < 3, 625 gives 3.
  EXPECT_DOUBLE_EQ(SearchNodeThreshold(d, {"I01"}, 3, 1), 0.625);
  // Probes of a count that no threshold gives end at a bound.
  const int probe = ThresholdSearch([](int a) { return a < 400 ? 10 : 2; }, 5);
  // 500 -> 2 < 5: 250 -> 10 > 5: 375 -> 10: 438 -> 2: 406 -> 2: 390 -> 10: 398 -> 10:
  // 402 -> 2: 400 -> 2: 399 -> 10: 400 = hi, the bound.
  EXPECT_EQ(probe, 400);
  EXPECT_EQ(ThresholdSearch([](int) { return 0; }, 5), 0);
}

TEST(LinkDiagramLayouts, CircleForceAndScaling) {
  Fixture f(12, 0.05);
  for (int i = 1; i <= 12; ++i)
    for (int j = i + 1; j <= 12; ++j) f.set(i, j, ((i * 7 + j * 3) % 10) / 10.0);
  LinkDiagram d = diagramOn(f);
  setTargets(d, f.items);
  d.LinkThreshold = 0.3;
  d.CreateLinks(d.Targets.names(), 0, false, true);
  d.GenerateDiagram(0);
  d.CirclePositions(0, 0);
  // n < 16: radius round(1.5 x 150) = 225; block 0 at angle 0, block 3 at 90 degrees.
  EXPECT_NEAR(d.blocks[0].left, 225, 1e-9);
  EXPECT_NEAR(d.blocks[3].top, 225, 1e-9);
  const double before = d.CircleCost();
  d.OptimiseCircle(3);
  EXPECT_LE(d.CircleCost(), before + 1e-6);

  // Force: bridge links never remain; Stop ends it at once.
  d.links.resize(2);  // leaves components for bridges
  const std::size_t kept = d.links.size();
  int steps = 0;
  ForceRunControl control;
  control.elapsedMs = [&] { return qint64(steps) * 1500; };
  control.step = [&](ForceLayout&) { ++steps; };
  RunForceLayout(d, control);
  EXPECT_EQ(d.links.size(), kept);
  for (const DiagramLink& l : d.links) EXPECT_FALSE(l.bridge);
  EXPECT_EQ(d.LayoutMode, 2);
  double maxLeft = 0, maxTop = 0;
  for (const DiagramBlock& b : d.blocks) {
    maxLeft = std::max(maxLeft, b.left);
    maxTop = std::max(maxTop, b.top);
  }
  EXPECT_LE(maxTop, maxLeft);  // turned to be wider than tall

  int iterations = 0;
  control.stopped = [] { return true; };
  control.step = [&](ForceLayout& e) { iterations = e.iterations; };
  d.LayoutMode = 2;
  ForceLayout engine;
  engine.Run(d, [&](ForceLayout& e) {
    iterations = e.iterations;
    e.MaxIterations = 1;
  });
  EXPECT_EQ(iterations, 1);

  // Scaling needs five items.
  QString error;
  EXPECT_TRUE(d.MdsLayout(&error)) << error.toStdString();
  EXPECT_EQ(d.LayoutMode, 1);
  Fixture small(4, 0.3);
  LinkDiagram e = diagramOn(small);
  setTargets(e, small.items);
  e.CreateLinks(e.Targets.names(), 0, false, true);
  e.GenerateDiagram(0);
  EXPECT_FALSE(e.MdsLayout(&error));
  EXPECT_EQ(error, "Cannot generate MDS with less than 5 words");
  EXPECT_DOUBLE_EQ(LowerDamping(0.3), 0.2);
  EXPECT_DOUBLE_EQ(LowerDamping(0.2), 0.15);
  EXPECT_NEAR(LowerDamping(0.15), 0.1, 1e-12);
  EXPECT_NEAR(LowerDamping(0.1), 0.05, 1e-12);
  EXPECT_NEAR(LowerDamping(0.05), 0.05, 1e-12);
}

TEST(LinkDiagramUndo, RingIndicesAndButtons) {
  UndoRing<int> ring;
  EXPECT_FALSE(ring.canUndo());
  EXPECT_FALSE(ring.canRedo());
  ring.SaveToBuffer(1);
  ring.SaveToBuffer(2);
  EXPECT_EQ(ring.SnapshotNext, 2);
  EXPECT_EQ(ring.SnapshotPos, 2);
  EXPECT_TRUE(ring.canUndo());
  // Current state 3 is kept in slot 2, then slot 1 is shown.
  EXPECT_EQ(ring.Undo(3), 2);
  EXPECT_EQ(ring.SnapshotPos, 1);
  EXPECT_EQ(ring.SnapshotNext, 3);
  EXPECT_TRUE(ring.canRedo());
  EXPECT_EQ(ring.Undo(2), 1);
  EXPECT_FALSE(ring.canUndo());
  EXPECT_EQ(ring.Redo(1), 2);
  EXPECT_EQ(ring.Redo(2), 3);
  EXPECT_FALSE(ring.canRedo());

  // Eleven snapshots wrap: slot 0 holds the eleventh.
  UndoRing<int> full;
  for (int k = 1; k <= 11; ++k) full.SaveToBuffer(k);
  EXPECT_EQ(full.slots.size(), 10u);
  EXPECT_EQ(full.slots[0], 11);
  EXPECT_EQ(full.SnapshotNext, 1);
  EXPECT_EQ(full.SnapshotPos, 1);
  EXPECT_TRUE(full.canUndo());
  EXPECT_FALSE(full.canRedo());
  // Back through the ring until the oldest snapshot (slot 1 holds 2) is next.
  int shown = 12;
  int steps = 0;
  while (full.canUndo() && steps < 20) {
    shown = full.Undo(shown);
    ++steps;
  }
  EXPECT_EQ(steps, 9);
  EXPECT_EQ(full.SnapshotPos, 2);
  EXPECT_EQ(shown, 3);
  full.ClearBuffer();
  EXPECT_TRUE(full.slots.empty());
  EXPECT_EQ(full.SnapshotPos, 0);
}

TEST(LinkDiagramStyles, IniDefaultsAndRoundTrip) {
  const QString file = test::freshFolder("linkstyles") + "/verbolex.ini";
  DiagramStyles s;
  s.ReadSettings(file);
  EXPECT_EQ(ColorToNumber(s.targets.color), 255);
  EXPECT_EQ(ColorToNumber(s.level1.color), 14325852);
  EXPECT_EQ(ColorToNumber(s.level2.color), 12639424);
  EXPECT_EQ(s.targets.fontName, "Tahoma");
  EXPECT_EQ(s.targets.fontSize, 8);
  EXPECT_EQ(s.links.fontSize, 6);
  EXPECT_EQ(s.level2.size, 30);
  EXPECT_EQ(s.level1.shape, 1);

  s.level1.shape = 2;
  s.level1.fontName = QString::fromUtf8("Déjà Vu");
  s.level1.fontStyle = 0x103;  // masked to a byte
  s.targets.color = QColor(1, 2, 3);
  s.linkStyle = 3;
  s.SaveSettings(file);
  DiagramStyles t;
  t.ReadSettings(file);
  EXPECT_EQ(t.level1.shape, 2);
  EXPECT_EQ(t.level1.fontName, QString::fromUtf8("Déjà Vu"));
  EXPECT_EQ(t.level1.fontStyle, 3);
  EXPECT_EQ(t.targets.color, QColor(1, 2, 3));
  EXPECT_EQ(t.linkStyle, 3);
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadInteger("TargetBlocks", "Color", 0), 1 | (2 << 8) | (3 << 16));
  // A shape outside the list reads as "Circle".
  ini.WriteInteger("Level2Blocks", "Shape", 9);
  t.ReadSettings(file);
  EXPECT_EQ(t.level2.shape, 1);
}

}  // namespace
}  // namespace vx
