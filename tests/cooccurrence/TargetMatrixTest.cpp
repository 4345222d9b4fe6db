// The item-by-item matrix without widgets: the seven cell statistics, sorts, the
// moves between targets and rows; the units two items share with their texts and
// marks; the comparison bars; the proximity rows, plot and automatic selection.
// Cell values: item_matrix_expected.py beside this file (SciPy); the rest by hand.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ScriptedInteraction.h"
#include "cooccurrence/ItemMatrix.h"
#include "cooccurrence/Proximity.h"
#include "cooccurrence/UnitHits.h"

namespace vx {
namespace {

constexpr QChar kTargetMatrixUnit(31);

TEST(ItemMatrixCells, SevenStatistics) {
  struct Row {
    double a, ni, nj, n;
    const char* cells[7];
  };
  // item_matrix_expected.py; the last rows by hand: an item without units, and an item
  // found in every unit (phi has no expected count there).
  const Row rows[] = {
      {7, 20, 10, 50, {"7", "35.0%", "70.0%", "0.304", "0.467", "0.306", "0.700"}},
      {0, 5, 8, 30, {"0", "0.0%", "0.0%", "0.000", "0.000", "0.270", "0.000"}},
      {12, 12, 40, 100, {"12", "100.0%", "30.0%", "0.300", "0.462", "0.452", "1.000"}},
      {3, 9, 4, 10, {"3", "33.3%", "75.0%", "0.300", "0.462", "0.408", "0.750"}},
      {25, 30, 28, 40, {"25", "83.3%", "89.3%", "0.758", "0.862", "0.504", "0.893"}},
      {0, 0, 8, 30, {"0", "", "0.0%", "0.000", "0.000", "", ""}},
      {0, 0, 0, 30, {"0", "", "", "", "", "", ""}},
      {4, 10, 5, 10, {"4", "40.0%", "80.0%", "0.364", "0.533", "", "0.800"}},
  };
  test::ScopedInteraction script;
  for (const Row& r : rows)
    for (int s = 0; s < 7; ++s) {
      SCOPED_TRACE(testing::Message() << r.a << " " << r.ni << " " << r.nj << " stat " << s);
      EXPECT_EQ(MatrixCellText(s, r.a, r.ni, r.nj, r.n), QString::fromUtf8(r.cells[s]));
    }
  EXPECT_TRUE(script->shown.empty());  // an empty cell raises no phi notice
  EXPECT_EQ(MatrixStatisticTexts().size(), 7);
  EXPECT_EQ(MatrixUnitLetter(0), "R");
  EXPECT_EQ(MatrixUnitLetter(3), "S");
}

TEST(ItemMatrixCells, CountsFromTheEngineMatrix) {
  // Upper triangle only, as the engine fills it; the lookup is by trimmed name.
  TtwMatrix<quint32> m(3, 3);
  m(0, 0) = 20;
  m(1, 1) = 10;
  m(2, 2) = 4;
  m(0, 1) = 7;
  m(0, 2) = 0;
  m(1, 2) = 4;
  OccurrenceCounts c;
  c.assign({"ALPHA", "BETA", "GAMMA"}, m, "P", 50);
  EXPECT_EQ(c.cellText(kMatrixPercentOfColumn, "ALPHA ", "BETA"), "35.0%");
  EXPECT_EQ(c.cellText(kMatrixPercentOfColumn, "BETA", "ALPHA"), "70.0%");
  EXPECT_EQ(c.cellText(kMatrixFrequency, "GAMMA", "ALPHA"), "0");
  EXPECT_EQ(c.cellText(kMatrixJaccard, "GAMMA", "ALPHA"), "0.000");
  EXPECT_EQ(c.cellText(kMatrixInclusion, "GAMMA", "BETA"), "1.000");
  EXPECT_EQ(c.cellText(kMatrixFrequency, "OTHER", "BETA"), "");  // left the included items
}

TEST(ItemMatrixSort, KeysAndDictionaryOrder) {
  EXPECT_DOUBLE_EQ(MatrixSortKey("35.0%"), 35.0);
  EXPECT_DOUBLE_EQ(MatrixSortKey(" 0.304"), 0.304);
  EXPECT_LT(MatrixSortKey(""), MatrixSortKey("-5"));
  // Categories by their model position; the rest after them by ordinal text.
  const auto position = [](const QString& s) {
    return s == "ZEBRA" ? 0 : s == "APPLE" ? 2 : s == "MANGO" ? 2 : -1;
  };
  EXPECT_EQ(DictionaryOrder({"word", "MANGO", "Word", "APPLE", "ZEBRA", "apple"}, position),
            QStringList({"ZEBRA", "APPLE", "MANGO", "Word", "apple", "word"}));
}

TEST(ItemMatrixLayout, ExecuteDropsAndHint) {
  const QStringList included = {"A", "B", "C", "D", "E"};
  MatrixLayout l;
  l.execute(QString("X") + kTargetMatrixUnit + "C" + kTargetMatrixUnit + "A" + kTargetMatrixUnit,
            included);
  EXPECT_EQ(l.targets(), QStringList({"C", "A"}));
  EXPECT_EQ(l.rows(), QStringList({"B", "D", "E"}));

  MatrixLayout none;
  none.execute(QString("X") + kTargetMatrixUnit + "Y", included);
  EXPECT_TRUE(none.hasPlaceholder());
  EXPECT_EQ(none.rows(), included);
  // A row name dropped on the placeholder becomes the only target.
  EXPECT_TRUE(none.dropRow("D", 0));
  EXPECT_EQ(none.targets(), QStringList({"D"}));
  EXPECT_FALSE(none.canDragHeading());
  EXPECT_FALSE(none.dropTarget("D", 0));  // the last target stays

  // The hint stays until drags into columns x drags into rows reaches 3.
  EXPECT_TRUE(l.hintVisible());
  EXPECT_TRUE(l.dropRow("D", 1));
  EXPECT_EQ(l.targets(), QStringList({"C", "D", "A"}));
  EXPECT_TRUE(l.hintVisible());  // 1 x 0
  EXPECT_TRUE(l.dropTarget("C", 0));
  EXPECT_EQ(l.rows(), QStringList({"C", "B", "E"}));
  EXPECT_TRUE(l.dropTarget("D", 99));
  EXPECT_EQ(l.rows(), QStringList({"C", "B", "E", "D"}));
  EXPECT_TRUE(l.hintVisible());        // 1 x 2
  EXPECT_FALSE(l.dropTarget("A", 0));  // A is the last target
  // Menu moves do not count as drags.
  l.moveRowsToTargets({"B", "E"});
  EXPECT_EQ(l.targets(), QStringList({"A", "B", "E"}));
  EXPECT_EQ(l.rows(), QStringList({"C", "D"}));
  EXPECT_TRUE(l.dropTarget("B", 1));
  EXPECT_EQ(l.dragsIntoColumns(), 1);
  EXPECT_EQ(l.dragsIntoRows(), 3);
  EXPECT_FALSE(l.hintVisible());  // 1 x 3
  l.moveTargetsToRows({"E"});
  l.removeRows({"C"});
  EXPECT_EQ(l.targets(), QStringList({"A"}));
  EXPECT_EQ(l.rows(), QStringList({"B", "D", "E"}));
}

// ---- Units shared by two items ----------------------------------------------------------------

TtwExpressionLocation at(quint32 record, quint8 document, quint32 paragraph, quint32 sentence) {
  TtwExpressionLocation l;
  l.RecordNo = record;
  l.DocumentNo = document;
  l.ParagraphNo = paragraph;
  l.SentenceNo = sentence;
  return l;
}

// Two cases: case 1 with two documents, case 2 with one.
class FakeTexts : public UnitTextSource {
 public:
  QStringList documentVariables() const override { return {"TEXT", "NOTES"}; }
  void goToCase(quint32 record) override {
    current = record;
    ++visits;
  }
  QString caseDescription() override { return QString("Case #%1").arg(current); }
  QString documentText(int d) override {
    ++reads;
    if (current == 1 && d == 1) return "Apple pie. Banana split!\r\nApple; banana.";
    if (current == 1 && d == 2) return "Notes on apple and banana.";
    return "Banana bread. Apple (banana)";
  }
  QStringList sentences(const QString& text) override {
    QStringList out;
    for (QString s : text.split(QRegularExpression("(?<=[.!])\\s+"))) out << s;
    return out;
  }
  quint32 current = 0;
  int visits = 0, reads = 0;
};

TEST(UnitHits, SharedUnitsInRowItemOrder) {
  const TtwArrayOfExpressionLocation column = {at(1, 1, 1, 1), at(2, 1, 1, 2), at(1, 1, 2, 3)};
  const TtwArrayOfExpressionLocation row = {at(1, 1, 2, 3), at(1, 1, 1, 2), at(1, 1, 1, 1),
                                            at(3, 1, 1, 1)};
  const std::vector<LocationKey> shared = SharedUnits(column, row, "S");
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_EQ(shared[0], (LocationKey{1, 1, 2, 3}));
  EXPECT_EQ(shared[1], (LocationKey{1, 1, 1, 1}));
  EXPECT_TRUE(SharedUnits(column, {at(4, 1, 1, 1)}, "S").empty());
  // Coarser units compare only their own fields: the engine leaves the first hit's
  // paragraph and sentence in a case's location.
  EXPECT_EQ(SharedUnits({at(1, 1, 1, 1)}, {at(1, 2, 3, 4)}, "R").size(), 1u);
  EXPECT_TRUE(SharedUnits({at(1, 1, 1, 1)}, {at(1, 2, 3, 4)}, "D").empty());
  EXPECT_EQ(SharedUnits({at(1, 1, 1, 1)}, {at(1, 1, 1, 4)}, "P").size(), 1u);
  EXPECT_EQ(HitCountCaption(0), "0 hits ");
}

TEST(UnitHits, WholeWordMarks) {
  const QString red = "<B><FONT color=\"clRed\">", green = "<B><FONT color=\"clGreen\">",
                close = "</FONT></B>";
  struct Case {
    const char* text;
    const char* marked;
  };
  // Only TAB, LF, CR, blank and ! ( ) , . ? stand beside a marked word.
  const Case cases[] = {
      {"apple pie", "[APPLE] pie"},
      {"Apple, (apple) apple? apple!", "[APPLE], ([APPLE]) [APPLE]? [APPLE]!"},
      {"apple;pie apple: \"apple\" 'apple'", "apple;pie apple: \"apple\" 'apple'"},
      {"pineapple apples apple2", "pineapple apples apple2"},
      {"\u00E9apple apple\u00E9", "\u00E9apple apple\u00E9"},
      {"\u0101apple apple\u4E00 apple\tx", "\u0101apple apple\u4E00 [APPLE]\tx"},
      {"APPLE\r\napple", "[APPLE]\r\n[APPLE]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MarkWholeWords(QString::fromUtf8(c.text), {"apple"}, "[", "]"),
              QString::fromUtf8(c.marked));
  }
  EXPECT_EQ(MarkHitText("Apple and banana pie", {"APPLE"}, {"BANANA PIE"}),
            red + "APPLE" + close + " and " + green + "BANANA PIE" + close);
  // A long document is marked in one pass (no recursion per occurrence).
  const QString longText = QString("apple ").repeated(200000);
  EXPECT_EQ(MarkWholeWords(longText, {"APPLE"}, "<", ">").count("<APPLE>"), 200000);
  EXPECT_EQ(FindWholeWord("x apple", "APPLE", 0), 2);
  EXPECT_EQ(FindWholeWord("x apple", "APPLE", 3), -1);
}

TEST(UnitHits, ListByUnitWithPlaceholdersAndNotFound) {
  FakeTexts texts;
  UnitHitOptions o;
  o.columnExpressions = {"APPLE"};
  o.rowExpressions = {"BANANA"};
  const std::vector<LocationKey> units = {{1, 1, 1, 1}, {1, 1, 1, 2}, {1, 1, 2, 3},
                                          {1, 1, 7, 9}, {2, 1, 1, 2}, {2, 1, 1, 3}};
  o.unit = "S";
  std::vector<UnitHit> hits = ListUnitHits(units, o, texts);
  ASSERT_EQ(hits.size(), 6u);
  const QString red = "<B><FONT color=\"clRed\">", green = "<B><FONT color=\"clGreen\">",
                close = "</FONT></B>";
  EXPECT_EQ(hits[0].caseText, "Case #1");
  EXPECT_EQ(hits[0].text, red + "APPLE" + close + " pie.");
  EXPECT_EQ(hits[1].text, green + "BANANA" + close + " split!");
  EXPECT_EQ(hits[2].text, "Apple; " + green + "BANANA" + close + ".");  // no mark before ";"
  // The sentences are followed by two "(empty)" lines, counted in NOT FOUND.
  EXPECT_EQ(hits[3].text, "**** NOT FOUND **** 5 9");
  EXPECT_EQ(hits[4].caseText, "Case #2");
  EXPECT_EQ(hits[4].text, red + "APPLE" + close + " (" + green + "BANANA" + close + ")");
  EXPECT_EQ(hits[5].text, "(empty)");  // one past the two sentences of case 2
  EXPECT_EQ(texts.visits, 2);          // one visit per case, one split per document
  EXPECT_EQ(texts.reads, 2);

  o.unit = "P";
  hits = ListUnitHits(units, o, texts);
  EXPECT_EQ(hits[2].text, "Apple; " + green + "BANANA" + close + ".");
  EXPECT_EQ(hits[3].text, "**** NOT FOUND **** 2 7");

  o.unit = "D";
  hits = ListUnitHits({{1, 2, 0, 0}}, o, texts);
  EXPECT_EQ(hits[0].text, "*** Select row to display NOTES ***");
  EXPECT_EQ(HitDocumentText(hits[0], "D", o, texts), "Notes on APPLE and BANANA.");
  o.unit = "R";
  hits = ListUnitHits({{1, 0, 0, 0}}, o, texts);
  EXPECT_EQ(hits[0].text, "*** Select row to display case ***");
  EXPECT_EQ(HitDocumentText(hits[0], "R", o, texts),
            "*** TEXT ***\n\nAPPLE pie. BANANA split!\r\nApple; BANANA.\n\n"
            "*** NOTES ***\n\nNotes on APPLE and BANANA.\n\n");

  // Stop keeps the hits found so far.
  o.unit = "S";
  int calls = 0;
  o.progress = [&calls](double) { return ++calls > 2; };
  EXPECT_EQ(ListUnitHits(units, o, texts).size(), 2u);
}

// ---- Comparison charts ---------------------------------------------------------------------

TEST(ComparisonCharts, EightStatisticsWithAbsentBars) {
  // Record 1: column 2 units, row 1, both 1; record 2: 1, 1, 0; record 3: 1, 0, 0;
  // record 4: 0, 2, 0. Groups x {1, 2}, y {3}, z {4}, w {5}; bars from w back to x.
  const RecordCountTable counts =
      CountPerRecord({at(1, 1, 1, 1), at(1, 1, 1, 2), at(2, 1, 1, 1), at(3, 1, 1, 1)},
                     {at(1, 1, 1, 1), at(2, 1, 1, 2), at(4, 1, 1, 1), at(4, 1, 2, 1)}, "S");
  EXPECT_EQ(counts.cooccurrences, 1);
  EXPECT_EQ(counts.records.at(1).columnUnits, 2);
  EXPECT_EQ(counts.records.at(4).rowUnits, 2);
  const std::vector<ComparisonGroup> groups = {{"x", {1, 2}}, {"y", {3}}, {"z", {4}}, {"w", {5}}};
  const double none = -1;  // no bar
  const double expected[8][4] = {
      {0, 0, 0, 1},               // cases with both
      {0, 0, 0, 50},              // % of the group's cases
      {0, 0, 0, 1},               // units with both
      {none, none, 0, 100. / 3},  // % of the column item's units
      {none, 0, none, 50},        // % of the row item's units
      {none, 0, 0, 0.25},         // Jaccard
      {none, 0, 0, 0.4},          // Dice
      {none, none, none, 0.5},    // inclusion
  };
  for (int s = 0; s < 8; ++s) {
    const std::vector<ComparisonBar> bars = ComparisonBars(groups, counts, s);
    ASSERT_EQ(bars.size(), 4u);
    for (int g = 0; g < 4; ++g) {
      SCOPED_TRACE(testing::Message() << "statistic " << s << " bar " << g);
      EXPECT_EQ(bars[g].label, QString(QChar("wzyx"[g])));
      if (expected[s][g] == none)
        EXPECT_FALSE(bars[g].value.has_value());
      else
        EXPECT_NEAR(bars[g].value.value_or(-99), expected[s][g], 1e-12);
    }
  }
  EXPECT_EQ(ComparisonStatisticTexts("A", "B")[3], "Percent of A");
  EXPECT_EQ(ComparisonStatisticTexts("A", "B")[4], "Percent of B");
}

TEST(ComparisonCharts, ValueAndDateGroups) {
  const std::vector<std::pair<QString, std::vector<qint32>>> values = {
      {"2020-01-20", {2}}, {"b", {}}, {"2019-12-03", {3}}, {"2020-01-05", {1}}};
  // Dates: merged by period, ordered by the numeric key, labelled by the key's label.
  const auto month = [](const QString& v) { return v.left(4) + v.mid(5, 2); };
  const auto label = [](const QString& k) { return "M" + k; };
  const std::vector<ComparisonGroup> periods =
      GroupValues({values[0], values[2], values[3]}, month, label);
  ASSERT_EQ(periods.size(), 2u);
  EXPECT_EQ(periods[0].label, "M201912");
  EXPECT_EQ(periods[1].label, "M202001");
  EXPECT_EQ(periods[1].records, (std::vector<qint32>{2, 1}));
  const std::vector<ComparisonGroup> plain = GroupValues(values, {}, {});
  ASSERT_EQ(plain.size(), 4u);
  EXPECT_EQ(plain[0].label, "2019-12-03");
  EXPECT_EQ(plain[3].label, "b");
}

// ---- Proximity -----------------------------------------------------------------------------

// Items A, B, C, D with own counts 10, 8, 6, 4; pairs (count, similarity):
// AB (5, 0.5), AC (3, 0.2), AD (0, 0), BC (4, 0.4), BD (2, 0.1), CD (1, 0.05).
TCrossArray proximityTable() {
  const int n = 4;
  TCrossArray t(n * n + 1);
  const auto set = [&](int i, int j, int count, float value) {
    t[PairIndex(i, j, n)] = {count, value};
    t[PairIndex(j, i, n)] = {count, value};
  };
  set(1, 1, 10, 1);
  set(2, 2, 8, 1);
  set(3, 3, 6, 1);
  set(4, 4, 4, 1);
  set(1, 2, 5, 0.5f);
  set(1, 3, 3, 0.2f);
  set(1, 4, 0, 0);
  set(2, 3, 4, 0.4f);
  set(2, 4, 2, 0.1f);
  set(3, 4, 1, 0.05f);
  return t;
}

TEST(Proximity, RowsNeverPairTwoTargets) {
  const QStringList items = {"A", "B", "C", "D"};
  const TCrossArray t = proximityTable();
  std::vector<ProximityRow> rows = ProximityRows(items, t, {"A"});
  ASSERT_EQ(rows.size(), 2u);  // D has similarity 0
  EXPECT_EQ(rows[0].item, "B");
  EXPECT_EQ(rows[0].together, 5);
  EXPECT_EQ(rows[0].itemAlone, 3);
  EXPECT_EQ(rows[0].targetAlone, 5);
  EXPECT_EQ(rows[1].item, "C");
  EXPECT_EQ(ProximityStrength(rows[0].similarity), QString(25, QChar(0x2022)));
  EXPECT_EQ(ProximitySentence(rows[0]),
            QString(QChar(0xA0)) +
                "B appears along with A 5 times, and without it 3 times.  A appears without B "
                "5 times.");
  ProximityRow few{"alpha", "beta", 1, 0, 2, 0.3};
  EXPECT_EQ(ProximitySentence(few), QString(QChar(0xA0)) +
                                        "BETA appears along with ALPHA 1 time, and without it 0 "
                                        "time.  ALPHA appears without BETA 2 times.");

  rows = ProximityRows(items, t, {"A", "B"});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].target + rows[0].item, "BC");
  EXPECT_EQ(rows[1].target + rows[1].item, "AC");
  EXPECT_EQ(rows[2].target + rows[2].item, "BD");
  EXPECT_TRUE(ProximityRows(items, t, {"Z"}).empty());
}

TEST(Proximity, HeadingPlotAndSelection) {
  const QStringList texts = {"Jaccard's coefficient (occurrence)", "Dice coefficient (occurrence)",
                             "Adjusted Phi coefficient (occurrence)"};
  EXPECT_EQ(ProximityCoefficientHeading(false, false, 0, texts[0]), "Jaccard");
  EXPECT_EQ(ProximityCoefficientHeading(false, false, 1, texts[1]), "Dice");
  EXPECT_EQ(ProximityCoefficientHeading(false, false, 2, texts[2]), "Adjusted");
  EXPECT_EQ(ProximityCoefficientHeading(false, false, 3, "Cosine theta"), "Cosine");
  EXPECT_EQ(ProximityCoefficientHeading(true, false, 0, texts[0]), "Cosine");
  EXPECT_EQ(ProximityCoefficientHeading(false, true, 0, texts[0]), "Cosine");
  EXPECT_TRUE(ProximityCountsHidden(false, false, 3));
  EXPECT_FALSE(ProximityCountsHidden(false, false, 0));

  const std::vector<ProximityRow> rows =
      ProximityRows({"A", "B", "C", "D"}, proximityTable(), {"A", "B"});
  ProximityPlot p = BuildProximityPlot(rows, {"A", "B"}, {"D", "A", "C"}, false, true);
  EXPECT_EQ(p.items, QStringList({"C", "D"}));
  ASSERT_EQ(p.values.size(), 2u);
  EXPECT_NEAR(p.values[0][0], -0.2, 1e-6);  // dual: the first target to the left
  EXPECT_EQ(p.values[0][1], 0);             // no row: a bar of 0
  EXPECT_NEAR(p.values[1][0], 0.4, 1e-6);
  EXPECT_NEAR(p.values[1][1], 0.1, 1e-6);
  EXPECT_NEAR(p.largest, 0.4, 1e-6);
  // Equal strengths in case-sensitive order, or alphabetical on request.
  const std::vector<ProximityRow> ties = {{"T", "alpha", 1, 0, 0, 0.3},
                                          {"T", "Beta", 1, 0, 0, 0.3}};
  EXPECT_EQ(BuildProximityPlot(ties, {"T"}, {"alpha", "Beta"}, false, false).items,
            QStringList({"Beta", "alpha"}));
  EXPECT_EQ(BuildProximityPlot(ties, {"T"}, {"Beta", "alpha"}, true, false).items,
            QStringList({"alpha", "Beta"}));

  // Per target, one each: B takes C; A's visit to C counts although C is taken.
  EXPECT_EQ(SelectClosestItems(rows, {"A", "B"}, 1, false), QStringList({"C"}));
  EXPECT_EQ(SelectClosestItems(rows, {"A", "B"}, 2, true), QStringList({"C", "D"}));
  EXPECT_EQ(SelectClosestItems(rows, {"A", "B"}, 1, true), QStringList({"C"}));
  EXPECT_TRUE(SelectClosestItems(rows, {}, 5, true).isEmpty());
  EXPECT_DOUBLE_EQ(ProximityAxisStep(0.05), 0.01);
  EXPECT_DOUBLE_EQ(ProximityAxisStep(0.15), 0.02);
  EXPECT_DOUBLE_EQ(ProximityAxisStep(0.3), 0.05);
  EXPECT_DOUBLE_EQ(ProximityAxisStep(0.5), 0.1);
}

}  // namespace
}  // namespace vx
