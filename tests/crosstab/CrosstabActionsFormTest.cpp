// The crosstab window's commands offscreen: the grid menu's dictionary items,
// removal, retrieval from selected cells, the chart of selected rows, dragging
// rows out, the right panel, the print title, and the deviation table.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "FakeCrosstabSource.h"
#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "crosstab/CrosstabFrm.h"
#include "crosstab/TopWordFrm.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

using test::FakeCrosstabSource;

// Picks the entry with the given text and emits activated by hand, because setCurrentIndex emits
// only currentIndexChanged; handlers tied to activated then run as on a user's pick. A missing
// entry fails the assertion, which returns from this helper only.
void choose(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  box->setCurrentIndex(i);
  Q_EMIT box->activated(i);
}

// Reads column 0, the item column, of each row from top to bottom; every row must hold an item
// there.
QStringList gridItems(const QTableWidget* grid) {
  QStringList out;
  for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, 0)->text();
  return out;
}

// Each test starts from a shown window holding the table of APPLE and PEAR by AGE; the global hook
// tables are saved and restored so a test may replace any hook.
class CrosstabActions : public ::testing::Test {
 protected:
  void SetUp() override {
    savedWindowHooks = crosstabWindowHooks();
    savedAddWords = addWordsHooks();
    // Program state, the exclusion list, the journal, the active model and the crosstab are
    // global, so each is reset before the window is built.
    programState() = ProgramState();
    programState().ChosenTextVariables = {QStringLiteral("TEXT")};
    // Off for these tests; TearDown turns it back on.
    textSettings().CategorizationActive = false;
    currentModel().exclusionList.clear();
    changeJournal().clear();
    activeModel().clear();
    crosstab().reset();
    source.variables = {QStringLiteral("AGE")};
    // AGE: cases 3 and 6 are 20, 1 and 4 are 30, 2 and 5 are 40; ten words each.
    for (int i = 1; i <= 6; ++i)
      source.cases.push_back({i, 10, {QString::number(20 + 10 * (i % 3))}});
    // The last number of each hit is its count: APPLE 2 + 1 = 3 and PEAR 1 + 3 = 4, so the grid
    // lists PEAR before APPLE, and both PEAR cases are aged 20.
    source.hits = {{"APPLE", 1, 1, 2}, {"APPLE", 2, 1, 1}, {"PEAR", 3, 1, 1}, {"PEAR", 6, 1, 3}};
    // finish is called again whenever the hits change, as the deviation test does before
    // rebuilding the table.
    source.finish();
    window = std::make_unique<TCrosstabDlg>();
    // The source is set before the independent lists are reset and AGE is chosen, which computes
    // the first table.
    window->setSource(&source);
    window->resize(1200, 500);
    window->show();
    programState().ChosenIndependentVariables = {"AGE"};
    window->ResetIndepLists();
    choose(window->CrossWith, "AGE");
  }
  void TearDown() override {
    window.reset();
    crosstabWindowHooks() = savedWindowHooks;
    addWordsHooks() = savedAddWords;
    activeModel().clear();
    textSettings().CategorizationActive = true;
  }
  // Leaves exactly one row selected, the one whose item is given; a missing item fails here.
  void selectOnly(const QString& item) {
    window->CrossGrid->clearSelection();
    const int r = static_cast<int>(gridItems(window->CrossGrid).indexOf(item));
    ASSERT_GE(r, 0);
    window->CrossGrid->selectRow(r);
  }

  CrosstabWindowHooks savedWindowHooks;
  AddWordsHooks savedAddWords;
  FakeCrosstabSource source;
  std::unique_ptr<TCrosstabDlg> window;
  // Its texts("message") gives the messages shown during the test, as the chart test reads them.
  test::ScopedInteraction ui;
};

// Both selected words go to the exclusion list in one journal entry, and both rows leave the grid.
TEST_F(CrosstabActions, ToExclusionListWritesOneEntryAndRemovesTheRows) {
  ASSERT_EQ(gridItems(window->CrossGrid), QStringList({"PEAR", "APPLE"}));
  window->CrossGrid->selectAll();
  // Menu items get their enabled state when the menu pops up, so the popup is called before every
  // isEnabled check.
  window->PopupMenu2Popup();
  ASSERT_TRUE(window->ToExclusionList1->isEnabled());
  window->ToExclusionList1->trigger();
  ASSERT_EQ(changeJournal().size(), 1);
  EXPECT_EQ(changeJournal().entries()[0].code, "AE");
  EXPECT_TRUE(currentModel().exclusionList.contains("PEAR"));
  EXPECT_TRUE(currentModel().exclusionList.contains("APPLE"));
  EXPECT_EQ(window->CrossGrid->rowCount(), 0);

  // Locked exclusion list: the item is off.
  window->RunCrosstabTable();
  // The table is rebuilt first because the trigger emptied it; the lock is cleared at the end
  // because SetUp does not reset it.
  currentModel().info.setLock(ModelLock::Exclusion, true);
  window->PopupMenu2Popup();
  EXPECT_FALSE(window->ToExclusionList1->isEnabled());
  currentModel().info.setLock(ModelLock::Exclusion, false);
}

// The item needs an add-words hook and the right to edit the model; the dialog's answer decides
// whether the row leaves the grid.
TEST_F(CrosstabActions, ToCategorizationGoesThroughTheAddWordsDialog) {
  selectOnly("PEAR");
  window->PopupMenu2Popup();
  EXPECT_FALSE(window->ToCategorization1->isEnabled());  // no dialog yet

  // The hook stores the last request here and returns answer as the dialog's result.
  AddWordsRequest asked;
  bool answer = false;
  addWordsHooks().showAddWords = [&](const AddWordsRequest& r) {
    asked = r;
    return answer;
  };
  crosstabWindowHooks().canEditModel = [] { return false; };
  window->PopupMenu2Popup();
  EXPECT_FALSE(window->ToCategorization1->isEnabled());  // no right to edit the model
  crosstabWindowHooks().canEditModel = [] { return true; };
  window->PopupMenu2Popup();
  ASSERT_TRUE(window->ToCategorization1->isEnabled());

  window->ToCategorization1->trigger();  // cancelled: the row stays
  // The request names the one selected item, with categories off.
  EXPECT_EQ(asked.items, QStringList({"PEAR"}));
  EXPECT_FALSE(asked.categories);
  EXPECT_EQ(gridItems(window->CrossGrid), QStringList({"PEAR", "APPLE"}));
  answer = true;
  window->ToCategorization1->trigger();
  EXPECT_EQ(gridItems(window->CrossGrid), QStringList({"APPLE"}));

  // A category of the model never goes to the dictionary.
  window->RunCrosstabTable();
  // The accepted dialog removed PEAR, so the table is rebuilt before PEAR is marked as a category
  // of the active model.
  activeModel().CategoryIndexList.push_back({"PEAR", 0});
  selectOnly("PEAR");
  window->PopupMenu2Popup();
  EXPECT_FALSE(window->ToCategorization1->isEnabled());
  EXPECT_FALSE(window->ToExclusionList1->isEnabled());
}

// The menu item records the word in TemporarilyRemovedItems, drops it from the source's row items
// and calls the refresh hook; Ctrl+Delete drops a row item without that hook.
TEST_F(CrosstabActions, RemoveTemporarilyRecomputesWithoutTheItem) {
  int refreshed = 0;
  crosstabWindowHooks().itemsRemovedTemporarily = [&] { ++refreshed; };
  selectOnly("PEAR");
  window->RemoveTemporarily1->trigger();
  EXPECT_EQ(programState().TemporarilyRemovedItems, QStringList({"PEAR"}));
  // A negative IndexOf means the word is no longer a row item.
  EXPECT_LT(source.rowItems().IndexOf("PEAR"), 0);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(gridItems(window->CrossGrid), QStringList({"APPLE"}));
  // Ctrl+Delete drops the item from the row items without the engine.
  window->CrossGrid->setFocus();
  selectOnly("APPLE");
  QTest::keyClick(window->CrossGrid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_LT(source.rowItems().IndexOf("APPLE"), 0);
  EXPECT_FALSE(gridItems(window->CrossGrid).contains("APPLE"));
  // Still one: the shortcut did not call itemsRemovedTemporarily.
  EXPECT_EQ(refreshed, 1);
}

// Cells of any crosstab-shaped grid become a retrieval preset passed to the retrieve hook with the
// given unit; the menu item passes the selected rows with unit -1.
TEST_F(CrosstabActions, RetrievalFromSelectedCells) {
  std::vector<CrosstabRetrievalPreset> asked;
  crosstabWindowHooks().retrieve = [&](const CrosstabRetrievalPreset& p) { asked.push_back(p); };
  // A crosstab-shaped grid, as the heat map shows it.
  QTableWidget grid(2, 3);
  grid.setHorizontalHeaderLabels({"", "20", "30"});
  grid.setItem(0, 0, new QTableWidgetItem("PEAR"));
  grid.setItem(1, 0, new QTableWidgetItem("APPLE"));
  for (int r = 0; r < 2; ++r)
    for (int c = 1; c < 3; ++c) grid.setItem(r, c, new QTableWidgetItem("1"));
  // Rows 0 to 1 of column 1, both cells under "20": the items come back sorted and the heading
  // appears once per cell, giving ";20;20;".
  grid.setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 1), true);
  window->RetrieveFromGridSelection(&grid, 1);
  grid.clearSelection();
  // No cell selected, unit 0: no items and the value list ";".
  window->RetrieveFromGridSelection(&grid, 0);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].items, QStringList({"APPLE", "PEAR"}));
  EXPECT_EQ(asked[0].condition(), "AGE\t;20;20;");
  EXPECT_EQ(asked[0].unit, 1);
  EXPECT_TRUE(asked[1].items.isEmpty());
  EXPECT_EQ(asked[1].firstValues, ";");

  // "Keyword retrieval..." hands the selected items with the window's own unit.
  selectOnly("APPLE");
  window->KeywordRetrieval1->trigger();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2].items, QStringList({"APPLE"}));
  EXPECT_EQ(asked[2].unit, -1);
  EXPECT_TRUE(asked[2].condition().isEmpty());
}

// Without a showChart hook the chart button is off; clicking with no row selected shows a message
// and draws nothing.
TEST_F(CrosstabActions, ChartOfSelectedRows) {
  std::vector<CrosstabChart> charts;
  window->CrossGrid->clearSelection();
  // Called directly, since the button is still disabled.
  window->ChartRowClick();
  EXPECT_EQ(ui->texts("message"), QStringList({"Please select rows to chart"}));
  EXPECT_FALSE(window->ChartRow->isEnabled());  // no chart window yet
  crosstabWindowHooks().showChart = [&](const CrosstabChart& c) { charts.push_back(c); };
  // The button state is read again on RefreshCrossTabButtons, once the hook is set.
  window->RefreshCrossTabButtons();
  EXPECT_TRUE(window->ChartRow->isEnabled());
  window->ChartRowClick();
  EXPECT_TRUE(charts.empty());
  selectOnly("PEAR");
  window->ChartRow->click();
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(charts[0].title, " frequency by AGE");
  EXPECT_EQ(charts[0].labels, QStringList({"20", "30", "40"}));
  ASSERT_EQ(charts[0].series.size(), 1u);
  // All 4 PEAR occurrences are in cases 3 and 6, both aged 20, none at 30 or 40.
  EXPECT_EQ(charts[0].series[0].values, std::vector<double>({4, 0, 0}));
}

// A selection holding a category gives no drag items and no drag; with words only, one drag
// carries the items and a move takes their rows off the grid.
TEST_F(CrosstabActions, DraggingRowsOutMovesOnlyWords) {
  QString carried;
  int drags = 0;
  // Replaces the drag's exec, so no real drag starts; it records the text carried and reports a
  // move.
  window->execDrag = [&](QDrag& drag) {
    ++drags;
    carried = drag.mimeData()->text();
    return Qt::MoveAction;
  };
  activeModel().CategoryIndexList.push_back({"PEAR", 0});
  window->CrossGrid->selectAll();
  EXPECT_TRUE(window->DragItems().isEmpty());
  window->StartRowDrag();
  EXPECT_EQ(drags, 0);
  EXPECT_EQ(window->CrossGrid->rowCount(), 2);

  activeModel().clear();
  window->StartRowDrag();
  EXPECT_EQ(drags, 1);
  // The items are joined by newlines, in grid order.
  EXPECT_EQ(carried, "PEAR\nAPPLE");
  EXPECT_EQ(window->CrossGrid->rowCount(), 0);
  EXPECT_TRUE(window->CrossGrid->font().italic());
}

// With the comparison panel open, narrowing the third splitter pane to 60 collapses it to 25 and
// hides the panel; the expand button reopens it at 150 or more.
TEST_F(CrosstabActions, RightPanelCollapsesWhenNarrowed) {
  // A chart hook that does nothing, so opening the panel draws nothing.
  crosstabWindowHooks().displayCharts = [](const QStringList&, const QString&) {};
  window->ExpandRightPanel();
  EXPECT_FALSE(window->CrossComparison->isHidden());
  QList<int> sizes = window->GridSplitter->sizes();
  // The width taken from the third pane goes to the second, so the total is unchanged and the
  // third pane gets exactly 60.
  sizes[1] += sizes[2] - 60;
  sizes[2] = 60;
  window->GridSplitter->setSizes(sizes);
  window->RightPanelResize();
  EXPECT_EQ(window->GridSplitter->sizes()[2], 25);
  EXPECT_TRUE(window->CrossComparison->isHidden());
  EXPECT_FALSE(window->ExpandRightBtn->isHidden());
  window->ExpandRightBtn->click();
  EXPECT_GE(window->GridSplitter->sizes()[2], 150);
  EXPECT_FALSE(window->CrossComparison->isHidden());
}

// A value picked in ValueList redraws the comparison charts of the selected rows with that value
// as filter; "Multiple..." asks the selectValues hook and joins its answer with tabs.
TEST_F(CrosstabActions, ValueFilterRedrawsTheComparisonCharts) {
  std::vector<std::pair<QStringList, QString>> drawn;
  QStringList answer{"20", "40"};
  crosstabWindowHooks().displayCharts = [&](const QStringList& items, const QString& filter) {
    drawn.emplace_back(items, filter);
  };
  crosstabWindowHooks().selectValues = [&](const QStringList& values, const QStringList&) {
    EXPECT_EQ(values, QStringList({"20", "30", "40"}));
    return answer;
  };
  window->RunCrosstabTable();
  window->ExpandRightPanel();
  ASSERT_TRUE(window->ValueList->isEnabled());
  // Index 0, whose empty filter stands for "All", then 20, 30 and 40, then "Multiple...".
  ASSERT_EQ(window->ValueList->count(), 5);
  EXPECT_EQ(window->ValueList->itemText(4), "Multiple...");
  selectOnly("PEAR");
  choose(window->ValueList, "30");
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().first, QStringList({"PEAR"}));
  EXPECT_EQ(drawn.back().second, "30");
  choose(window->ValueList, "Multiple...");
  EXPECT_EQ(drawn.back().second, "20\t40");
  answer.clear();  // nothing chosen: back to "All"
  choose(window->ValueList, "Multiple...");
  EXPECT_EQ(window->ValueList->currentIndex(), 0);
  // An empty answer falls back to index 0 and redraws with an empty filter.
  EXPECT_TRUE(drawn.back().second.isEmpty());
}

// The print title names the sort: keyword frequency at first, then the heading of the clicked
// column.
TEST_F(CrosstabActions, PrintTitleFollowsTheSortedColumn) {
  QString printed;
  crosstabWindowHooks().printGrid = [&](QTableView*, const QString& title) { printed = title; };
  window->RefreshCrossTabButtons();
  ASSERT_TRUE(window->PrintCrossBtn->isEnabled());
  window->PrintCrossBtn->click();
  EXPECT_EQ(printed, "Count of total frequency by AGE (sorted by keyword frequency)");
  // Section 2 is the "30" column; emitting the signal stands for a click on its heading.
  Q_EMIT window->CrossGrid->horizontalHeader()->sectionClicked(2);
  window->PrintCrossBtn->click();
  EXPECT_EQ(printed, "Count of total frequency by AGE (sorted by 30)");
  // A heading click sorts by the column's numbers, ascending, then descending.
  EXPECT_EQ(gridItems(window->CrossGrid), QStringList({"PEAR", "APPLE"}));
  Q_EMIT window->CrossGrid->horizontalHeader()->sectionClicked(2);
  // At 30 PEAR has 0 and APPLE 2 (case 1), so the first click gives PEAR, APPLE and the second
  // APPLE, PEAR.
  EXPECT_EQ(gridItems(window->CrossGrid), QStringList({"APPLE", "PEAR"}));
}

// With ten PEARs in each of cases 3 and 6, PEAR is over-represented among the
// cases aged 20 and under-represented among the others. By hand: T = 20, S = 20
// words per age, W0 = 60, so E = 6.667 and the variance E (2/3)(2/3) = 2.963;
// residuals (20 - 6.667) / 1.7213 = 7.746 and -6.667 / 1.7213 = -3.873.
TEST_F(CrosstabActions, DeviationTableOffscreen) {
  // PEAR now counts 10 in each of cases 3 and 6, the numbers behind the residuals worked out
  // above.
  source.hits = {{"APPLE", 1, 1, 2}, {"APPLE", 2, 1, 1}, {"PEAR", 3, 1, 10}, {"PEAR", 6, 1, 10}};
  source.finish();
  window->RunCrosstabTable();
  // Kept to check that showing the table leaves Display as it was.
  const QString display = window->DisplayStat->currentText();
  int shown = 0;
  // The hook receives the dialog in place of showing it and runs its checks inside.
  window->showDeviationTable = [&](QDialog& d) {
    ++shown;
    auto& dlg = static_cast<TTopWordsDlg&>(d);
    EXPECT_EQ(dlg.windowTitle(), "Deviation Table");
    // One list per age. Scores are residuals times 1000, so 7.746 is 7746 among the words
    // over-represented at 20, and 3.873 is 3873 among those under-represented at 30.
    ASSERT_EQ(dlg.lists.columns(), 3);
    ASSERT_EQ(dlg.lists.more[0].size(), 1u);
    EXPECT_EQ(dlg.lists.more[0][0].score, 7746);
    ASSERT_EQ(dlg.lists.less[1].size(), 1u);
    EXPECT_EQ(dlg.lists.less[1][0].score, 3873);
    dlg.DisplayWhat->setCurrentIndex(kDeviationMoreAndLess);
    Q_EMIT dlg.DisplayWhat->activated(kDeviationMoreAndLess);
    QTableWidget* grid = dlg.WordGrid;
    // Two columns per age, More then Less, under a heading spanning both: 20 in columns 0 and 1,
    // 30 in 2 and 3, 40 in 4 and 5. Two heading rows come before the words.
    EXPECT_EQ(grid->columnCount(), 6);
    EXPECT_EQ(grid->rowCount(), dlg.NbWords->value() + 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "20");
    EXPECT_EQ(grid->columnSpan(0, 0), 2);
    EXPECT_EQ(grid->item(1, 1)->text(), "Less");
    ASSERT_EQ(grid->item(2, 0)->text(), "PEAR");
    // PEAR is More at 20 and Less at 30 and 40, each side in its own color.
    EXPECT_EQ(grid->item(2, 0)->foreground().color(), kDeviationMoreColor);
    EXPECT_EQ(grid->item(2, 3)->text(), "PEAR");
    EXPECT_EQ(grid->item(2, 3)->foreground().color(), kDeviationLessColor);
    // Making a cell current sets selectedItem and highlights that word, in bold, in every column
    // where it appears.
    grid->setCurrentCell(2, 0);
    EXPECT_EQ(dlg.selectedItem, "PEAR");
    // Highlighted in every column at once.
    EXPECT_EQ(grid->item(2, 0)->background().color(), kDeviationMoreHighlight);
    EXPECT_EQ(grid->item(2, 3)->background().color(), kDeviationLessHighlight);
    EXPECT_EQ(grid->item(2, 5)->background().color(), kDeviationLessHighlight);
    EXPECT_TRUE(grid->item(2, 3)->font().bold());
    // Flipping twice gives the first layout with the same highlight.
    dlg.Switch->click();
    // One flip turns the table: six rows, one per former column, with the first word of 20 More at
    // row 0, column 2.
    EXPECT_EQ(grid->rowCount(), 6);
    EXPECT_EQ(grid->item(0, 2)->text(), "PEAR");
    dlg.Switch->click();
    EXPECT_EQ(grid->columnCount(), 6);
    EXPECT_EQ(grid->item(2, 0)->background().color(), kDeviationMoreHighlight);
    EXPECT_EQ(grid->item(2, 5)->background().color(), kDeviationLessHighlight);
    // "Remove" drops the item from the table only.
    grid->setCurrentCell(2, 0);
    dlg.PopupMenu2Popup();
    EXPECT_EQ(dlg.Remove1->text(), "Remove PEAR");
    dlg.Remove1->trigger();
    // All three cells of the word are emptied, and the selection becomes kNoDeviationItem.
    for (int c : {0, 3, 5}) EXPECT_TRUE(grid->item(2, c)->text().isEmpty()) << c;
    EXPECT_EQ(dlg.selectedItem, kNoDeviationItem);
  };
  ASSERT_TRUE(window->TopWordsBtn->isEnabled());
  window->TopWordsBtn->click();
  // Shown once, with the crosstab grid and its Display entry left as they were.
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(gridItems(window->CrossGrid), QStringList({"PEAR", "APPLE"}));
  EXPECT_EQ(window->DisplayStat->currentText(), display);

  // "To exclusion list": the word joins the list and leaves the table.
  window->showDeviationTable = [&](QDialog& d) {
    auto& dlg = static_cast<TTopWordsDlg&>(d);
    // layout.fixedRows is the first word row, here PEAR under 20 More.
    dlg.WordGrid->setCurrentCell(dlg.layout.fixedRows, 0);
    dlg.PopupMenu2Popup();
    ASSERT_TRUE(dlg.ToExclusion1->isEnabled());
    EXPECT_FALSE(dlg.ToCategorization1->isEnabled());  // no dialog yet
    dlg.ToExclusion1->trigger();
    EXPECT_TRUE(currentModel().exclusionList.contains("PEAR"));
    // The word's cell is emptied in the table too.
    EXPECT_TRUE(dlg.WordGrid->item(dlg.layout.fixedRows, 0)->text().isEmpty());
  };
  window->TopWordsBtn->click();
}

}  // namespace
}  // namespace vx
