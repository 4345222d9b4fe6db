// The crosstab window's decisions without widgets: the grid menu, the
// retrieval preset of selected cells, the print title, the chart of selected
// rows, the heat map cells and the side panel rules.
#include <gtest/gtest.h>

#include <cmath>

#include "QStringPrinter.h"
#include "crosstab/Crosstab.h"
#include "crosstab/CrosstabActions.h"

namespace vx {
namespace {

// --- Grid menu ---------------------------------------------------------------------------

struct MenuCase {
  // The name shown by SCOPED_TRACE, the inputs, and the expected state of seven menu items.
  const char* name;
  CrosstabMenuInputs in;
  bool exclusion, categorization, dragEditor, removeFromCategories, kwic, retrieval, chart;
};

// Baseline: n selected rows, every dialog, editor and window available, and a table by a variable.
// Other inputs keep their defaults, which the "words" case shows allow editing with nothing
// locked.
CrosstabMenuInputs rows(int n) {
  CrosstabMenuInputs in;
  in.selectedRows = n;
  in.addWordsAvailable = in.dragDropEditorAvailable = in.kwicAvailable = true;
  in.retrievalAvailable = in.chartAvailable = in.chartRows = true;
  return in;
}

// Copies the inputs, applies one change and returns the copy, so each case reads as the baseline
// plus one difference.
template <class F>
CrosstabMenuInputs with(CrosstabMenuInputs in, F change) {
  change(in);
  return in;
}

TEST(CrosstabMenu, EnablingTable) {
  using I = CrosstabMenuInputs;
  // In these cases, a selected category, no editing right, or categorization active without being
  // forced turns off the three dictionary items. The exclusion lock turns off only exclusion. The
  // inclusion lock turns off categorization and the drag editor. A running category selection
  // turns off only KWIC.
  const MenuCase cases[] = {
      {"no row", rows(0), false, false, false, false, false, false, false},
      {"words", rows(2), true, true, true, false, true, true, true},
      {"a category among them", with(rows(2), [](I& i) { i.categorySelected = true; }), false,
       false, false, false, true, true, true},
      {"exclusion locked", with(rows(1), [](I& i) { i.lockExclusion = true; }), false, true, true,
       false, true, true, true},
      {"inclusion locked", with(rows(1), [](I& i) { i.lockInclusion = true; }), true, false, false,
       false, true, true, true},
      {"no right to edit", with(rows(1), [](I& i) { i.canEditModel = false; }), false, false, false,
       false, true, true, true},
      {"categories only", with(rows(1), [](I& i) { i.categorizationActive = true; }), false, false,
       false, false, true, true, true},
      {"categorization forced",
       with(rows(1),
            [](I& i) {
              i.categorizationActive = true;
              i.categorizationForced = true;
            }),
       true, true, true, true, true, true, true},
      {"no dialog, no editor, no windows",
       with(rows(1),
            [](I& i) {
              i.addWordsAvailable = i.dragDropEditorAvailable = false;
              i.kwicAvailable = i.retrievalAvailable = i.chartAvailable = false;
            }),
       true, false, false, false, false, false, false},
      {"category selection running", with(rows(1), [](I& i) { i.categorySelectionRunning = true; }),
       true, true, true, false, false, true, true},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CrosstabMenuState m = CrosstabMenu(c.in);
    EXPECT_EQ(m.ToExclusionList, c.exclusion);
    EXPECT_EQ(m.ToCategorization, c.categorization);
    EXPECT_EQ(m.DragDropEditor, c.dragEditor);
    EXPECT_EQ(m.RemoveFromCategorization, c.removeFromCategories);
    EXPECT_EQ(m.KeyWordInContext, c.kwic);
    EXPECT_EQ(m.KeywordRetrieval, c.retrieval);
    EXPECT_EQ(m.ChartSelectedRows, c.chart);
    // In every case these two depend on the row count alone.
    EXPECT_EQ(m.RemoveTemporarily, c.in.selectedRows > 0);
    EXPECT_EQ(m.SelectedRows, c.in.selectedRows > 0);
  }
  // The chart item shows only for tables by a variable.
  EXPECT_FALSE(CrosstabMenu(with(rows(1), [](I& i) { i.chartRows = false; })).ChartSelectedRows);
  // Without chart rows the item is neither enabled nor visible.
  EXPECT_FALSE(
      CrosstabMenu(with(rows(1), [](I& i) { i.chartRows = false; })).ChartSelectedRowsVisible);
}

// --- Retrieval preset -------------------------------------------------------------------

TEST(CrosstabRetrieval, PresetFromSelectedCells) {
  // Two cells of one column: the heading twice; items sorted, each once.
  CrosstabRetrievalPreset p = RetrievalPresetFromSelection(
      {{"PEAR", " 20 "}, {"APPLE", "20"}, {"PEAR", "30"}}, "AGE", QString(), QString(), 2);
  EXPECT_EQ(p.items, QStringList({"APPLE", "PEAR"}));
  EXPECT_EQ(p.firstVariable, "AGE");
  // One value per cell, trimmed: " 20 " and "20" both give 20, then 30; the items are sorted, with
  // PEAR once.
  EXPECT_EQ(p.firstValues, ";20;20;30;");
  EXPECT_TRUE(p.secondVariable.isEmpty());
  EXPECT_EQ(p.unit, 2);
  EXPECT_EQ(p.condition(), "AGE\t;20;20;30;");
  const QChar us(31);
  // Items joined by character 31, with one at each end.
  EXPECT_EQ(p.itemsText(), QString(us) + "APPLE" + us + "PEAR" + us);

  // Combined variables: each side of " & " in its own list, without repeats.
  p = RetrievalPresetFromSelection(
      {{"A", "20 & M"}, {"A", "30 & M"}, {"B", "20 & F"}, {"B", "20 &  F "}}, kCombineVariables,
      "AGE", "SEX", 0);
  // kCombineVariables takes the two variables passed after it. Each heading splits at "&" with
  // both sides trimmed, and here each value list keeps a value once, unlike the single-variable
  // case.
  EXPECT_EQ(p.items, QStringList({"A", "B"}));
  EXPECT_EQ(p.firstVariable, "AGE");
  EXPECT_EQ(p.firstValues, ";20;30;");
  EXPECT_EQ(p.secondVariable, "SEX");
  EXPECT_EQ(p.secondValues, ";M;F;");
  EXPECT_EQ(p.condition(), "AGE\t;20;30;\tSEX\t;M;F;");

  // No cell: no keyword, the value list ";".
  p = RetrievalPresetFromSelection({}, "AGE", QString(), QString(), -1);
  EXPECT_TRUE(p.items.isEmpty());
  // Empty, not a lone separator.
  EXPECT_TRUE(p.itemsText().isEmpty());
  EXPECT_EQ(p.firstValues, ";");
}

TEST(CrosstabOutput, PrintTitle) {
  // The crosstab kind is lowercased after "of". With no sorted column, the sort list text is used,
  // lowercased; otherwise the column heading is used, so "Keyword" is ignored in the second title.
  EXPECT_EQ(CrosstabPrintTitle("Column percent", "Total Frequency", "AGE", "", "Keyword frequency"),
            "Column percent of total frequency by AGE (sorted by keyword frequency)");
  EXPECT_EQ(CrosstabPrintTitle("Count", "Case Occurrence", "<cases number>", "20", "Keyword"),
            "Count of case occurrence by <cases number> (sorted by 20)");
}

// --- Chart ------------------------------------------------------------------------------

TEST(CrosstabChart, TitlesValuesAndAxis) {
  CrosstabChartInput in;
  in.displayText = "Row percent";
  in.withText = "AGE";
  in.headings = {"20", "30"};
  // "Row percent" makes the chart a percent chart and offers stacked bars; cells lose their "%"
  // sign.
  in.rows = {{"APPLE", {"10.0%", "5.0%"}}, {"PEAR", {"", "20.0%"}}};
  CrosstabChart c = BuildCrosstabChart(in);
  EXPECT_EQ(c.title, " frequency by AGE");
  EXPECT_EQ(c.leftTitle, "Row percent");
  EXPECT_EQ(c.bottomTitle, "AGE");
  EXPECT_EQ(c.rightTitle, "Categories");
  EXPECT_EQ(c.labels, QStringList({"20", "30"}));
  ASSERT_EQ(c.series.size(), 2u);
  EXPECT_EQ(c.series[0].title, "APPLE");
  EXPECT_EQ(c.series[0].values, std::vector<double>({10, 5}));
  EXPECT_EQ(c.series[1].values, std::vector<double>({0, 20}));  // an empty cell is 0
  EXPECT_TRUE(c.percent);
  EXPECT_TRUE(c.stackedOffered);
  EXPECT_DOUBLE_EQ(c.leftMinimum, 0);  // the smallest value is 0
  // The largest value, 20, times 1.1 gives 22.
  EXPECT_DOUBLE_EQ(c.leftMaximum, 22);
  EXPECT_DOUBLE_EQ(c.leftIncrement, 2);  // round(22 / 10)
  EXPECT_EQ(c.bottomMaximum, 1);

  // The combined title joins the variables with " x " and the axis joins them with " & "; a
  // residual display is neither percent nor stacked.
  in.combined = true;
  in.occurrence = true;
  in.combineFirst = "AGE";
  in.combineSecond = "SEX";
  in.displayText = "Adjusted Residual";
  in.rows = {{"APPLE", {"-2.0", "1.5"}}};
  c = BuildCrosstabChart(in);
  EXPECT_EQ(c.title, " occurrence by AGE x SEX");
  EXPECT_EQ(c.bottomTitle, "AGE & SEX");
  EXPECT_FALSE(c.stackedOffered);
  EXPECT_FALSE(c.percent);
  // The smallest value, -2, times 1.1.
  EXPECT_DOUBLE_EQ(c.leftMinimum, -2.2);
  EXPECT_DOUBLE_EQ(c.leftIncrement, 0.2);  // largest below 2
  in.rows = {{"APPLE", {"3", "1"}}};
  EXPECT_DOUBLE_EQ(BuildCrosstabChart(in).leftIncrement, 0.5);  // below 5
}

// --- Heat map ---------------------------------------------------------------------------

TEST(CrosstabHeatMapCells, CountOverColumnBase) {
  Crosstab x;
  for (const char* key : {"20", "30"}) x.Columns.AddObject(key, std::make_unique<ItemType>());
  // Each heading holds its number of cases in value 2 and its number of words in value 5.
  x.Columns.SetValue(0, 2, 4);    // cases
  x.Columns.SetValue(0, 5, 200);  // words
  x.Columns.SetValue(1, 2, 5);
  x.Columns.SetValue(1, 5, 100);
  // Rows in text order: APPLE, PEAR.
  x.Counts = {{0, 0, 0}, {0, 3, 1}, {0, 1, 4}};
  const QStringList rowItems{"APPLE", "PEAR"};
  // Under keyword frequency: count / words x 100; rows in the order asked.
  x.kind = CrosstabKind::Variable;
  // The last argument false selects keyword frequency; rows come in the order asked, not text
  // order.
  CrosstabHeatMap map = BuildCrosstabHeatMap(x, rowItems, {"PEAR", "APPLE"}, {"20", "30"}, false);
  EXPECT_EQ(map.caption, "Heatmap on keyword frequency");
  EXPECT_EQ(map.rowLabels, QStringList({"PEAR", "APPLE"}));
  EXPECT_EQ(map.columnLabels, QStringList({"20  ", "30  "}));
  // PEAR at 20: 1 / 200 × 100 = 0.5; at 30: 4 / 100 × 100 = 4; APPLE at 20: 3 / 200 × 100 = 1.5.
  EXPECT_DOUBLE_EQ(map.cells[0][0], 0.5);
  EXPECT_DOUBLE_EQ(map.cells[0][1], 4);
  EXPECT_DOUBLE_EQ(map.cells[1][0], 1.5);
  EXPECT_DOUBLE_EQ(map.largest, 4);  // not rounded up at 5 or below
  // Under case occurrence: count / cases x 100; the largest rounded up above 5.
  map = BuildCrosstabHeatMap(x, rowItems, {"APPLE", "PEAR"}, {"20", "30"}, true);
  EXPECT_EQ(map.caption, "Heatmap on case occurrence");
  // APPLE at 20: 3 / 4 cases × 100 = 75; PEAR at 30: 4 / 5 × 100 = 80.
  EXPECT_DOUBLE_EQ(map.cells[0][0], 75);
  EXPECT_DOUBLE_EQ(map.cells[1][1], 80);
  EXPECT_DOUBLE_EQ(map.largest, 80);
  x.Counts[1][1] = 3.1;
  // With only APPLE asked, 3.1 / 4 × 100 = 77.5 is the largest, and it rounds up to 78.
  EXPECT_DOUBLE_EQ(BuildCrosstabHeatMap(x, rowItems, {"APPLE"}, {"20", "30"}, true).largest, 78);
  // Document variables: count / the column's total count.
  x.kind = CrosstabKind::DocumentVariables;
  x.Counts[1][1] = 3;
  map = BuildCrosstabHeatMap(x, rowItems, {"APPLE", "PEAR"}, {"20", "30"}, false);
  EXPECT_DOUBLE_EQ(map.cells[0][0], 75);
  EXPECT_DOUBLE_EQ(map.cells[1][1], 80);
}

// --- Side panels ------------------------------------------------------------------------

TEST(CrosstabPanels, RightAndDropPanelWidths) {
  struct Case {
    int width;
    bool visible;
    int newWidth;
    bool newVisible;
  };
  // An open panel 27 to 99 wide collapses to 25 and hides, while 26 stays open; a closed panel
  // reopens at 365 but not at 364 or 200.
  for (const Case& c :
       {Case{60, true, 25, false}, Case{27, true, 25, false}, Case{99, true, 25, false},
        Case{26, true, 26, true}, Case{200, false, 200, false}, Case{365, false, 365, true},
        Case{364, false, 364, false}}) {
    const RightPanelLayout l = RightPanelResize(c.width, c.visible);
    EXPECT_EQ(l.width, c.newWidth) << c.width;
    EXPECT_EQ(l.comparisonVisible, c.newVisible) << c.width;
  }
  // The drop panel collapses to 25 below 150 and shows its dialog at 150.
  EXPECT_EQ(DropPanelResize(149, false).width, 25);
  EXPECT_FALSE(DropPanelResize(149, false).dialogVisible);
  EXPECT_EQ(DropPanelResize(150, false).width, 150);
  EXPECT_TRUE(DropPanelResize(150, false).dialogVisible);
  EXPECT_FALSE(DropPanelResize(300, true).dialogVisible);  // closed by the user
}

}  // namespace
}  // namespace vx
