// The item-by-item matrix window offscreen on a three-case corpus: statistics and
// units, sorts and drags, the segments of a cell, the comparison charts, docking, and
// the window as the matrix page of the "Cooccurrences" window.
// Counts by hand (paragraphs): A 4, B 2, C 3, D 3; AB 2, AC 3, AD 3; N = 4.
#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "ChartEditorProbe.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "charts/PaletteFrm.h"
#include "charts/Palettes.h"
#include "cooccurrence/ClusterDialogsFrm.h"
#include "cooccurrence/Coefficients.h"
#include "cooccurrence/CoocMatrixFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/ProximityFrm.h"
#include "engine/TW_Common_Interface.h"
#include "platform/KeywordMemo.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Settings.h"

namespace vx {
namespace {

// Separates item names in the strings given to Execute, to the dendrogram selection and to
// CooccurWith. A trailing separator is optional.
constexpr QChar kCoocMatrixFrmUnit(31);

// Case 1 holds two paragraphs and the others one each, giving the four paragraphs of N = 4. There
// are 2 + 1 + 2 + 2 = 7 sentences, matching Counters.Sentences below.
const char* const kCoocMatrixFrmTexts[] = {"Apple banana. Cherry date.\nApple.",
                                           "Banana apple. Date cherry.", "Cherry date. Apple."};

// goToCase sets the current case. documentText returns that case's text for cases 1 to 3 and an
// empty string otherwise. sentences splits the engine's sentence output on CRLF and drops empty
// pieces.
class CoocMatrixFrmCorpusTexts : public UnitTextSource {
 public:
  QStringList documentVariables() const override { return {"TEXT"}; }
  void goToCase(quint32 record) override { current_ = record; }
  QString caseDescription() override { return QString("Case #%1").arg(current_); }
  QString documentText(int) override {
    return current_ >= 1 && current_ <= 3 ? QString(kCoocMatrixFrmTexts[current_ - 1]) : QString();
  }
  QStringList sentences(const QString& text) override {
    return twCommon_ContentAnalysis_Sentences(text).split("\r\n", Qt::SkipEmptyParts);
  }

 private:
  quint32 current_ = 0;
};

// SetUp indexes the corpus in the engine and fills the global run state the window reads. TearDown
// resets the same globals so no test sees another's state.
class CoocMatrixFrm : public ::testing::Test {
 protected:
  // Sets both palette keys back to true before each test.
  void SetUp() override {
    // The palette dialog stores the colour-per-bar choice; an earlier run must not decide it.
    for (const char* key : {"Color Each 1", "Color Each 2"})
      WriteIniBool(QStringLiteral("PANEL"), QLatin1String(key), true);
    twCommon_ContentAnalysis_Clear(0);
    // One CRLF-ended line per item: its name, tab, the dictionary word, tab, 1.
    twCommon_ContentAnalysis_DictionaryCustom(
        "A\tAPPLE\t1\r\nB\tBANANA\t1\r\nC\tCHERRY\t1\r\nD\tDATE\t1\r\n", 0);
    twCommon_ContentAnalysis_BeginUpdate(0);
    // Record numbers r + 1 make the cases 1 to 3, the numbers goToCase and the value lists use.
    for (int r = 0; r < 3; ++r)
      twCommon_ContentAnalysis_ProcessTextString(kCoocMatrixFrmTexts[r], r + 1, 1, 0, 0);
    twCommon_ContentAnalysis_EndUpdate(0);
    RunState& run = runState();
    run.IncludedItems.ClearWithItems();
    for (const char* item : {"A", "B", "C", "D"}) {
      const int k = run.IncludedItems.Add(item);
      run.IncludedItems.SetValue(k, 1, 3);
      run.IncludedItems.SetValue(k, 2, 3);
    }
    // These totals agree with the corpus: 3 cases, 7 sentences, 4 paragraphs.
    run.ProcessedCaseCount = 3;
    run.Counters.Sentences = 7;
    run.Counters.Paragraphs = 4;
    // Two variables: x holds cases 1 and 2, y case 3.
    run.ValueListVariables = {"GROUP", "OTHER"};
    run.ValueTokenLists.clear();
    // Both variables get the same split, so GROUP and OTHER give the same two bars: x and y.
    for (int v = 0; v < 2; ++v) {
      auto list = std::make_unique<FastStringList>();
      const int x = list->Add("x");
      list->AddRecordNo(x, 1);
      list->AddRecordNo(x, 2);
      const int y = list->Add("y");
      list->AddRecordNo(y, 3);
      run.ValueTokenLists.push_back(std::move(list));
    }
    programState().ChosenTextVariables = {"TEXT"};
    programFolders().WorkFolder = test::freshFolder("matrix") + "/";
    runHooks().pause = [](int) { QThread::msleep(1); };
    dendrogramWindow() = DendrogramWindowState{};
    cooccurrenceResults() = CooccurrenceResults{};
    cooccurrenceLinks() = CooccurrenceLinks{};
    coocMatrixLinks() = CoocMatrixLinks{};
    // The window builds a new text source from this factory each time it needs case texts.
    coocMatrixLinks().unitTexts = [] { return std::make_unique<CoocMatrixFrmCorpusTexts>(); };
  }
  void TearDown() override {
    twCommon_ContentAnalysis_Clear(0);
    runState().IncludedItems.ClearWithItems();
    runState().ValueListVariables.clear();
    runState().ValueTokenLists.clear();
    runState().ProcessedCaseCount = 0;
    runHooks() = RunHooks{};
    dendrogramWindow() = DendrogramWindowState{};
    cooccurrenceResults() = CooccurrenceResults{};
    cooccurrenceLinks() = CooccurrenceLinks{};
    coocMatrixLinks() = CoocMatrixLinks{};
  }
  // Row 0 holds the headings and column 0 the row names, so the search starts at row 1 and reads
  // cell(0, r). It returns -1 when the name is absent.
  static int rowOf(const TCoocMatrixDlg& w, const QString& name) {
    for (int r = 1; r < w.rowCount(); ++r)
      if (w.cell(0, r) == name) return r;
    return -1;
  }
  test::ScopedInteraction script;
};

TEST_F(CoocMatrixFrm, StatisticsUnitsSortsAndDrags) {
  TCoocMatrixDlg w;
  w.resize(1000, 600);
  w.show();
  // Z is no dictionary item, so no target remains: one row-name column, one empty heading.
  w.Execute("Z");
  EXPECT_EQ(w.columnCount(), 2);
  EXPECT_EQ(w.cell(1, 0), "");
  w.StatList->setCurrentIndex(1);  // nothing to compute
  EXPECT_TRUE(w.counts().isEmpty());
  w.StatList->setCurrentIndex(0);

  // Only A of the two names is kept, and its counts are in paragraphs: four units.
  w.Execute(QString("A") + kCoocMatrixFrmUnit + "Z" + kCoocMatrixFrmUnit);
  ASSERT_EQ(w.columnCount(), 2);
  EXPECT_EQ(w.cell(1, 0), "A");
  EXPECT_EQ(w.counts().unit(), "P");
  EXPECT_EQ(w.counts().units(), 4);
  // Sorted by the target, descending; ties keep the list order.
  EXPECT_EQ(QStringList({w.cell(0, 1), w.cell(0, 2), w.cell(0, 3)}), QStringList({"C", "D", "B"}));
  EXPECT_EQ(QStringList({w.cell(1, 1), w.cell(1, 2), w.cell(1, 3)}), QStringList({"3", "3", "2"}));
  // Percent of column divides by the target's own count: B 2 / 4 = 50%, C 3 / 4 = 75%. Percent of
  // row divides by the row item's count: B 2 / 2 = 100%.
  w.StatList->setCurrentIndex(kMatrixPercentOfColumn);
  EXPECT_EQ(w.cell(1, rowOf(w, "B")), "50.0%");
  EXPECT_EQ(w.cell(1, rowOf(w, "C")), "75.0%");
  w.StatList->setCurrentIndex(kMatrixPercentOfRow);
  EXPECT_EQ(w.cell(1, rowOf(w, "B")), "100.0%");
  w.SortByColumn(1);  // the last sorted column turns around
  EXPECT_EQ(w.cell(0, 3), "B");
  w.SortByColumn(0);
  EXPECT_EQ(w.cell(0, 1), "D");

  // Sentences: A and C never share one.
  w.DistanceList->setCurrentIndex(3);
  EXPECT_EQ(w.counts().unit(), "S");
  w.StatList->setCurrentIndex(kMatrixJaccard);
  EXPECT_EQ(w.cell(1, rowOf(w, "C")), "0.000");
  w.StatList->setCurrentIndex(kMatrixFrequency);
  EXPECT_EQ(w.cell(1, rowOf(w, "C")), "0");
  EXPECT_EQ(w.cell(1, rowOf(w, "B")), "2");
  // Index 2 brings back the paragraph counts that the drag results below rely on.
  w.DistanceList->setCurrentIndex(2);

  // A row name dropped past the last heading becomes a target and is sorted on.
  EXPECT_FALSE(w.DragDrop(1, 0, 0, 1));  // the only target stays
  // B's name dropped at column 5 becomes a second target, and the rows are sorted on it. D shows 2
  // because B and D meet in the first paragraph of cases 1 and 2.
  ASSERT_TRUE(w.DragDrop(0, rowOf(w, "B"), 5, 0));
  EXPECT_EQ(w.layout().targets(), QStringList({"A", "B"}));
  EXPECT_EQ(w.cell(2, 0), "B");
  EXPECT_EQ(QStringList({w.cell(0, 1), w.cell(0, 2)}), QStringList({"D", "C"}));
  EXPECT_EQ(w.cell(2, 1), "2");
  EXPECT_TRUE(w.StaticText1->isVisibleTo(&w));
  // A's heading dropped at row 2 turns A back into a row item, leaving B as the only target.
  ASSERT_TRUE(w.DragDrop(1, 0, 0, 2));
  EXPECT_EQ(w.layout().targets(), QStringList({"B"}));
  EXPECT_EQ(w.cell(0, 2), "A");

  // Menu moves follow the selection; the last target cannot leave.
  w.SelectCell(1, 1);
  w.GridPopup->aboutToShow();
  EXPECT_FALSE(w.ColumnsAsRows->isEnabled());
  EXPECT_TRUE(w.RowsAsColumns->isEnabled());
  w.RowsAsColumns->trigger();
  EXPECT_EQ(w.columnCount(), 3);
  w.SortOnDictionaryOrder();
  EXPECT_EQ(w.cell(0, 1) < w.cell(0, 2), true);
}

TEST_F(CoocMatrixFrm, SegmentsOfACell) {
  TCoocMatrixDlg w;
  w.resize(1000, 600);
  w.show();
  // Execute opens the notebook on the segments page, index 1.
  w.Execute(QString("A"));
  ASSERT_EQ(w.Notebook->currentIndex(), 1);
  // AB 2 gives two hits. The target A is marked red and the row item B green.
  w.SelectCell(1, rowOf(w, "B"));
  EXPECT_TRUE(w.Panel2b->text().contains("B</FONT></B> with"));
  ASSERT_EQ(w.hits().size(), 2u);
  EXPECT_EQ(w.Panel2->text(), "2 hits ");
  const QString red = "<B><FONT color=\"clRed\">", green = "<B><FONT color=\"clGreen\">",
                close = "</FONT></B>";
  EXPECT_EQ(w.hits()[0].caseText, "Case #1");
  EXPECT_EQ(w.hits()[0].text,
            red + "APPLE" + close + " " + green + "BANANA" + close + ". Cherry date.");
  EXPECT_EQ(w.HitGrid->model()->index(1, 1).data().toString(),
            green + "BANANA" + close + " " + red + "APPLE" + close + ". Date cherry.");
  EXPECT_EQ(w.HitGrid->model()->index(1, 2).data().toString(), "2\t1");
  // The memo shows the whole text of the selected hit's case, its second paragraph included.
  EXPECT_EQ(w.RecMemo->toPlainText(), "APPLE BANANA. Cherry date.\nAPPLE.");
  EXPECT_EQ(w.RecMemo->keywords().size(), 2u);
  w.HitGrid->selectRow(1);
  EXPECT_EQ(w.RecMemo->toPlainText(), "BANANA APPLE. Date cherry.");
  // The button stays off while no wordFrequencies link is set. After the link is set, the next
  // cell selection enables it, and a click hands over the hit grid and its "Text" column.
  EXPECT_FALSE(w.WordCloudBtn->isEnabled());  // no word-frequency window here
  QString counted;
  coocMatrixLinks().wordFrequencies = [&](QTableView* grid, const QString& column) {
    counted = column + ":" + grid->model()->index(0, 0).data().toString();
  };
  w.SelectCell(1, rowOf(w, "C"));
  ASSERT_TRUE(w.WordCloudBtn->isEnabled());
  w.WordCloudBtn->click();
  EXPECT_EQ(counted, "Text:Case #1");

  // Sentences: A and C never meet.
  w.DistanceList->setCurrentIndex(3);
  w.SelectCell(1, rowOf(w, "C"));
  EXPECT_TRUE(w.hits().empty());
  EXPECT_EQ(w.Panel2->text(), "0 hits ");
  // Cases: one hit per case, the text a placeholder.
  w.DistanceList->setCurrentIndex(0);
  w.SelectCell(1, rowOf(w, "D"));
  ASSERT_EQ(w.hits().size(), 3u);
  EXPECT_EQ(w.hits()[0].text, "*** Select row to display case ***");
}

TEST_F(CoocMatrixFrm, ComparisonChartsAndDocking) {
  TCoocMatrixDlg w;
  w.resize(1000, 600);
  w.show();
  w.Execute(QString("A"));
  // The two variable lists start on the first and second variables.
  EXPECT_EQ(w.IndepList->currentText(), "GROUP");
  EXPECT_EQ(w.IndepList2->currentText(), "OTHER");
  w.Notebook->setCurrentIndex(0);
  w.SelectCell(1, rowOf(w, "B"));
  // Entries 3 and 4 of the statistic list name the target and the selected row item.
  EXPECT_EQ(w.TheStat->itemText(3), "Percent of A");
  EXPECT_EQ(w.TheStat->itemText(4), "Percent of B");
  ASSERT_TRUE(w.Chart1->isVisibleTo(&w));
  // Bars from the last value back: y then x. Frequency: units with both.
  w.TheStat->setCurrentIndex(kCompareFrequency);
  w.ShowBarChart(1);
  ASSERT_EQ(w.bars(1).size(), 2u);
  EXPECT_EQ(w.bars(1)[0].label, "y");
  EXPECT_EQ(w.bars(1)[0].value, 0.0);
  EXPECT_EQ(w.bars(1)[1].value, 2.0);
  // Case 3 has no B, so y's percent is left empty instead of 0. In ChartTable that shows as an
  // empty cell after the tab.
  w.TheStat->setCurrentIndex(kComparePercentOfRow);
  w.ShowBarChart(1);
  EXPECT_FALSE(w.bars(1)[0].value.has_value());  // no B in case 3
  EXPECT_NEAR(*w.bars(1)[1].value, 100, 1e-9);
  EXPECT_EQ(w.ChartTable(1), "GROUP\tPercent of B\r\ny\t\r\nx\t100\r\n");

  // "Palette...": the chart palette dialog recolours the chart; each bar in its own
  // colour (one stacked set per bar), or one colour for all.
  TColorPaletteDlg palettes;
  palettes.showModal = [](QDialog& d) {
    auto& self = static_cast<TColorPaletteDlg&>(d);
    EXPECT_TRUE(self.isColorEach->isVisibleTo(&self));
    self.ColorPalette->setCurrentIndex(3);
    self.ApplyChoice();
    return int(QDialog::Accepted);
  };
  QMenu* menu = w.findChild<QMenu*>("Chartmenu1");
  ASSERT_NE(menu, nullptr);
  QAction* palette = menu->findChild<QAction*>("Palette1");
  ASSERT_NE(palette, nullptr);
  palette->trigger();
  // Palette row 3 is reported as palette 4; the chart's palette number is one above the list row.
  EXPECT_EQ(w.chartPalette(1), 4);
  // Gathers the bar sets of every bar series on Chart1.
  const auto barSets = [&w] {
    QList<QBarSet*> sets;
    for (QAbstractSeries* series : w.Chart1->chart()->series())
      if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) sets += bars->barSets();
    return sets;
  };
  // Colour per bar gives one set per bar, each in the next palette colour. The second set carries
  // x's 100 at bar position 1.
  ASSERT_TRUE(w.colorEachBar(1));
  QList<QBarSet*> sets = barSets();
  ASSERT_EQ(sets.size(), 2);
  EXPECT_EQ(sets[0]->color(), ChartPaletteColor(4, 0));
  EXPECT_EQ(sets[1]->color(), ChartPaletteColor(4, 1));
  EXPECT_EQ(sets[1]->at(1), 100);
  // Clicking the check box turns colour per bar off, leaving one set in the palette's first
  // colour.
  palettes.showModal = [](QDialog& d) {
    auto& self = static_cast<TColorPaletteDlg&>(d);
    self.isColorEach->click();
    return int(QDialog::Accepted);
  };
  palette->trigger();
  EXPECT_FALSE(w.colorEachBar(1));
  sets = barSets();
  ASSERT_EQ(sets.size(), 1);
  EXPECT_EQ(sets[0]->color(), ChartPaletteColor(4, 0));

  // "Find..." hands the grid to the program's Find window.
  EXPECT_FALSE(w.Find1->isEnabled());
  QTableView* searched = nullptr;
  coocMatrixLinks().findInGrid = [&searched](QTableView* grid) { searched = grid; };
  w.GridPopup->aboutToShow();
  ASSERT_TRUE(w.Find1->isEnabled());
  w.Find1->trigger();
  EXPECT_EQ(searched, w.Agrid);
  coocMatrixLinks().findInGrid = nullptr;
  // With the line chart and the first entry of the variable list, the window shows no Chart1.
  w.isLineChart->click();
  w.IndepList->setCurrentIndex(0);
  w.ShowBarChart(1);
  EXPECT_FALSE(w.Chart1->isVisibleTo(&w));
  // Sentences: A and C never meet; no chart at all.
  w.DistanceList->setCurrentIndex(3);
  w.SelectCell(1, rowOf(w, "C"));
  EXPECT_FALSE(w.TopChartToolbar->isVisibleTo(&w));
  EXPECT_FALSE(w.Chart2->isVisibleTo(&w));

  // mainWindow supplies the geometry used when undocking. The floating window is 1000 - 2 * 120 =
  // 760 wide.
  QWidget host, main;
  main.setGeometry(0, 0, 1000, 800);
  cooccurrenceLinks().mainWindow = [&] { return &main; };
  w.Attach(&host);
  EXPECT_TRUE(w.isDocked());
  EXPECT_EQ(w.parentWidget(), &host);
  w.Detach();
  EXPECT_FALSE(w.isDocked());
  EXPECT_TRUE(w.isWindow());
  EXPECT_EQ(w.width(), 1000 - 2 * 120);
  w.Attach(&host);
  EXPECT_EQ(w.parentWidget(), &host);
  // `host` and `main` are declared after `w` and are destroyed first, and `host` would delete its
  // child `w`. Unparenting here keeps `w` to its own destructor.
  w.setParent(nullptr);
}

TEST_F(CoocMatrixFrm, MatrixPageOfTheCooccurrencesWindow) {
  TDendrogram d;
  d.resize(1000, 700);
  d.show();
  d.FormActivate();
  // Showing page 1 first leaves MatrixComputed set before the matrix page is opened.
  d.DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(cooccurrenceResults().MatrixComputed);
  // The selection's two names become the docked window's targets, in order.
  dendrogramWindow().selection =
      QString(kCoocMatrixFrmUnit) + "C" + kCoocMatrixFrmUnit + "D" + kCoocMatrixFrmUnit;
  QWidget* page = d.DendroNotebook->findChild<QWidget*>("CoocMatrixPage");
  ASSERT_TRUE(page);
  d.DendroNotebook->setCurrentWidget(page);
  TCoocMatrixDlg* w = CoocMatrixDlg();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isDocked());
  EXPECT_EQ(w->parentWidget(), page);
  EXPECT_EQ(w->layout().targets(), QStringList({"C", "D"}));

  // "Cooccur with...": floating and modal, then docked in the page again.
  bool wasFloating = false;
  QStringList shownTargets;
  // Stands in for the modal display and records the window's state while it is shown. Afterwards
  // the window must be docked in the page again.
  coocMatrixLinks().showModal = [&](QWidget* window) {
    wasFloating = window->isWindow() && !static_cast<TCoocMatrixDlg*>(window)->isDocked();
    shownTargets = static_cast<TCoocMatrixDlg*>(window)->layout().targets();
  };
  // The targets keep the order given: B, then A.
  CooccurWith(QString("B") + kCoocMatrixFrmUnit + "A");
  EXPECT_TRUE(wasFloating);
  EXPECT_EQ(shownTargets, QStringList({"B", "A"}));
  EXPECT_EQ(w->parentWidget(), page);
  EXPECT_TRUE(w->isDocked());
}

// Jaccard in paragraphs: AB 0.5, AC 0.75, AD 0.75; own counts A 4, B 2, C 3, D 3.
// The chart editor from the comparison chart menu and from the proximity plot's button.
TEST_F(CoocMatrixFrm, ChartEditorOnTheWindowsCharts) {
  TCoocMatrixDlg w;
  w.resize(1000, 600);
  w.show();
  w.Execute(QString("A"));
  w.Notebook->setCurrentIndex(0);
  // Selecting B's cell draws the comparison chart that the menu's edit action opens.
  w.SelectCell(1, rowOf(w, "B"));
  QMenu* menu = w.findChild<QMenu*>("Chartmenu1");
  ASSERT_NE(menu, nullptr);
  QAction* edit = menu->findChild<QAction*>("EditChart1");
  ASSERT_NE(edit, nullptr);
  TDendrogram d;
  d.resize(1000, 700);
  d.show();
  d.FormActivate();
  // Opening the proximity page creates its window, and the edit button shows on its chart page.
  d.DendroNotebook->setCurrentWidget(d.DendroNotebook->findChild<QWidget*>("ProximityPage"));
  THDProximityDlg* p = HDProximityDlg();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->EditBtn->isHidden());

  // Each case pairs a command with the chart view it should open the editor on and the editor's
  // caption. The title check shows the editor's edit reached the chart itself.
  struct Case {
    const char* name;
    std::function<void()> command;
    QChartView* view;
    QString caption;
  };
  const Case cases[] = {
      {"comparison chart menu", [&] { edit->trigger(); }, w.Chart1, "Edit descriptive chart"},
      {"proximity plot", [&] { p->EditBtn->click(); }, p->Chart1, "Proximity plot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ChartEditorSeen seen = test::OpenChartEditor(c.command);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, c.caption);
    EXPECT_EQ(seen.chart, c.view->chart());
    EXPECT_EQ(c.view->chart()->title(), "Edited");
  }
  // Page 1 is the table, with no chart, so the edit button hides.
  p->PageControl->setCurrentIndex(1);  // the table has no chart to edit
  EXPECT_TRUE(p->EditBtn->isHidden());
}

TEST_F(CoocMatrixFrm, ProximityPageOfTheCooccurrencesWindow) {
  QString retrieved;
  int retrievalUnit = -1;
  // Records what a retrieval would get instead of retrieving.
  cooccurrenceLinks().retrieveCodes = [&](const QString& items, int unit) {
    retrieved = items;
    retrievalUnit = unit;
  };
  TDendrogram d;
  d.resize(1000, 700);
  d.show();
  d.FormActivate();
  // The coefficient list is indexed by code minus one.
  d.Coefficient->setCurrentIndex(kJaccard - 1);
  QWidget* page = d.DendroNotebook->findChild<QWidget*>("ProximityPage");
  ASSERT_TRUE(page);
  d.DendroNotebook->setCurrentWidget(page);
  THDProximityDlg* p = HDProximityDlg();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->parentWidget(), page);
  EXPECT_EQ(p->TargetList->count(), 4);
  EXPECT_EQ(p->targets(), QStringList({"A"}));  // the first entry without a remembered one
  EXPECT_EQ(p->CoocGrid->horizontalHeaderItem(5)->text(), "Jaccard");
  // C with A 3, C without A 0, A without C 4 - 3 = 1, so Jaccard is 3 / (3 + 0 + 1) = 0.750.
  ASSERT_EQ(p->rows().size(), 3u);
  EXPECT_EQ(p->CoocGrid->item(0, 1)->text(), "C");
  EXPECT_EQ(p->CoocGrid->item(0, 2)->text(), "3");
  EXPECT_EQ(p->CoocGrid->item(0, 3)->text(), "0");
  EXPECT_EQ(p->CoocGrid->item(0, 4)->text(), "1");
  EXPECT_EQ(p->CoocGrid->item(0, 5)->text(), "0.750");
  EXPECT_EQ(p->CoocGrid->item(2, 1)->text(), "B");
  EXPECT_EQ(p->CoocGrid->item(2, 6)->text(), QString(25, QChar(0x2022)));
  EXPECT_EQ(p->plot().items, QStringList({"C", "D", "B"}));
  p->PageControl->setCurrentIndex(1);
  p->CoocGrid->setCurrentCell(0, 0);
  EXPECT_EQ(p->InfoPanel->text(),
            QString(QChar(0xA0)) +
                "C appears along with A 3 times, and without it 0 time.  A appears without C 1 "
                "time.");
  p->PageControl->setCurrentIndex(0);

  // A right click on C's bar: the bar menu; C joins the targets and the chart turns dual.
  p->BarClick("A", "C", Qt::RightButton, false);
  EXPECT_EQ(p->markedLabel(), ">>> C");
  EXPECT_EQ(p->MovetoTarget1->text(), "Add C to target items");
  EXPECT_EQ(p->ReplaceTarget1->text(), "Add C to target items && replace A");
  EXPECT_TRUE(p->CreatePlot->isEnabled());
  p->CreatePlot->click();
  EXPECT_EQ(retrieved, QString("C") + kCoocMatrixFrmUnit + "A");
  EXPECT_EQ(retrievalUnit, 1);
  p->BarMenu->hide();
  // Adding C gives two targets and chart mode 4. No target remains a row, each target gets a value
  // series, and the remembered list is written between semicolons.
  p->MovetoTarget1->trigger();
  EXPECT_EQ(p->targets(), QStringList({"A", "C"}));
  EXPECT_EQ(p->chartMode(), 4);
  for (const ProximityRow& r : p->rows()) EXPECT_FALSE(r.item == "A" || r.item == "C");
  ASSERT_EQ(p->plot().values.size(), 2u);
  EXPECT_LE(p->plot().values[0][0], 0);  // the first target to the left
  EXPECT_EQ(p->rememberedTargets(), ";A;C;");

  // The palette button: one palette colour per target.
  {
    TColorPaletteDlg palettes;
    // Index 5 gives palette 6; the proximity chart offers no colour per bar and colours one set
    // per target.
    palettes.showModal = [](QDialog& d) {
      auto& self = static_cast<TColorPaletteDlg&>(d);
      EXPECT_FALSE(self.isColorEach->isVisibleTo(&self));
      self.ColorPalette->setCurrentIndex(5);
      self.ApplyChoice();
      return int(QDialog::Accepted);
    };
    p->PaletteBtn->click();
    EXPECT_EQ(p->paletteIndex(), 6);
    QList<QBarSet*> sets;
    for (QAbstractSeries* series : p->Chart1->chart()->series())
      if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) sets += bars->barSets();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0]->color(), ChartPaletteColor(6, 0));
    EXPECT_EQ(sets[1]->color(), ChartPaletteColor(6, 1));
  }

  // A double click on D's bar makes D the only target.
  p->BarClick("C", "D", Qt::LeftButton, false);
  p->BarClick("C", "D", Qt::LeftButton, false);
  EXPECT_EQ(p->targets(), QStringList({"D"}));
  EXPECT_EQ(p->chartMode(), 1);
  // A press on an entry of the target drop-down checks it.
  Q_EMIT p->TargetList->view()->pressed(p->TargetList->model()->index(1, 0));  // B
  EXPECT_EQ(p->targets(), QStringList({"B", "D"}));
  EXPECT_EQ(p->TargetList->placeholderText(), "B;D");
  p->setTargetChecked("B", false);
  // Per target, one item each.
  p->acrossAll = false;
  p->selectCount = 1;
  p->SelectBest();
  EXPECT_EQ(p->checkedItems().size(), 1);

  // "Item Selection": manual selection shows the item list and leaves the checks alone.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TSelectCloseDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->ManualSelect->setChecked(true);
    dialog->accept();
  });
  p->SelectBtn->click();
  EXPECT_TRUE(p->manual);
  EXPECT_TRUE(p->KeywordPanel->isVisibleTo(p));

  // The page shown again keeps the targets chosen here.
  d.DendroNotebook->setCurrentIndex(0);
  d.DendroNotebook->setCurrentWidget(page);
  EXPECT_EQ(p->targets(), QStringList({"D"}));
  p->setParent(nullptr);
  delete p;
}

}  // namespace
}  // namespace vx
