// The word grid and the Frequencies page's tool bar, driven offscreen: what
// the grid shows, its clicks, keys and popup menu, copy, save and print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/ProjectPackage.h"
#include "data/ReportStore.h"
#include "dictionaries/ActiveModel.h"
#include "platform/Spreadsheet.h"
#include "platform/XbaseTable.h"
#include "run/RunState.h"
#include "services/FindFrm.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutput.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/Norms.h"
#include "shell/TextProcessingOptions.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

void setList(FastStringList& list,
             const std::vector<std::tuple<const char*, double, double>>& rows) {
  // The list is emptied with its items first, so earlier tests' words can't remain.
  list.ClearWithItems();
  for (const auto& [text, frequency, cases] : rows) {
    const int i = list.Add(text);
    list.SetValue(i, 1, frequency);
    list.SetValue(i, 2, cases);
    list.SetValue(i, 5, frequency / 2);
  }
}

// 20 tokens, none excluded, 2 cases: LOVE 6 (2 cases), HOPE 4 (1), AIR 4 (1).
class WordGridForms : public ::testing::Test {
 protected:
  // The word lists, counters and settings live in shared program state. Each test resets them
  // before building its window, so no earlier test can change what the grid shows.
  void SetUp() override {
    // US English makes percents print as "42.9%", with a dot.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    textSettings() = TextProcessingSettings{};
    textSettings().ShowLst = ShowIncluded;
    programState() = ProgramState{};
    programState().StartingUp = false;
    frequencyPage() = FrequencyPageState{};
    frequencyHooks() = FrequencyHooks{};
    mainWindowHooks() = MainWindowHooks{};
    textOptionHooks() = TextOptionHooks{};
    mainState().ProgramReady = true;
    activeModel().clear();
    // Included words total 14 tokens (6 + 4 + 4), the base for "% SHOWN". The 20 tokens are the
    // base for "% PROCESSED" and "% TOTAL", and the 2 cases are the base for "% CASES".
    RunState& run = runState();
    setList(run.IncludedItems, {{"AIR", 4, 1}, {"HOPE", 4, 1}, {"LOVE", 6, 2}});
    setList(run.LeftoverWords, {{"THE", 9, 2}});
    run.Counters = EngineCounters{};
    run.Counters.Tokens64 = 20;
    run.Counters.Types = 4;
    run.ProcessedCaseCount = 2;
    run.ExcludedCaseCount = 0;

    window = std::make_unique<QWidget>();
    notebook = new QTabWidget(window.get());
    notebook->addTab(new QWidget, "Included");
    notebook->addTab(new QWidget, "Leftover words");
    grid = new TWordGrid(window.get());
    bar = new TFrequencyPage(grid, window.get());
    // The lambda tells the tool bar which main page is current; here it is always the Frequencies
    // page.
    bar->install(window.get(), notebook, [] { return int(PageFrequency); });
    grid->resize(600, 300);
    window->resize(700, 400);
    window->show();
    // The grid is empty until this fills it from the run state set above.
    DisplayFrequencyResults();
  }
  void TearDown() override {
    // The widgets go first, while the models and hooks they use are still set up.
    window.reset();
    wordGridModel().clear();
    wordGridModel().setGuidelines(false);
    wordGridModel().setWordOrderMode(OrderText);
    frequencyHooks() = FrequencyHooks{};
    runHooks() = RunHooks{};
    mainWindowHooks() = MainWindowHooks{};
    textOptionHooks() = TextOptionHooks{};
    // Later tests in the process get the C locale back.
    QLocale::setDefault(QLocale::c());
  }

  QString shown(int row, int column) const {
    return grid->model()->index(row, column).data().toString();
  }
  // The click lands in the centre of the row's column-0 cell, in viewport coordinates, as a user's
  // click would.
  void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
  }

  // This queues the answers for dialogs (files, filter entries, typed inputs) and records what was
  // shown: captions, messages, questions and offered filter entries.
  test::ScopedInteraction script;
  std::unique_ptr<QWidget> window;
  QTabWidget* notebook = nullptr;
  TWordGrid* grid = nullptr;
  TFrequencyPage* bar = nullptr;
};

TEST_F(WordGridForms, ShowsTheRowsAndTheirColours) {
  ASSERT_EQ(grid->model()->rowCount(), 3);
  // LOVE 6/14 = 42.9%, 6/20 = 30.0%, 2/2 = 100.0%; the ties AIR and HOPE in text order.
  EXPECT_EQ(shown(0, 0), "LOVE");
  // The base is 6 of the 14 shown tokens, which is 42.857% and rounds to 42.9%.
  EXPECT_EQ(shown(0, 2), "42.9%");
  EXPECT_EQ(shown(0, 4), "30.0%");
  // 2 of 2 processed cases.
  EXPECT_EQ(shown(0, 6), "100.0%");
  EXPECT_EQ(shown(1, 0), "AIR");
  EXPECT_EQ(shown(2, 0), "HOPE");
  EXPECT_EQ(grid->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft,
            int(Qt::AlignLeft));
  EXPECT_EQ(grid->model()->index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
  // Guidelines: grid rows 1, 2, 3 are white, banded, white.
  EXPECT_FALSE(grid->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
  // The FGrid button switches guidelines on; before that, rows have no background at all.
  bar->FGrid->click();
  EXPECT_EQ(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
  EXPECT_EQ(grid->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(),
            QColor(214, 228, 245));
  // Column 0 stays at most half the grid wide.
  EXPECT_LE(grid->columnWidth(0), std::max(grid->width() / 2, 1));
}

TEST_F(WordGridForms, CategoriesOfTheModelAreBold) {
  // Listing LOVE as a category of the active model is enough to make its row bold, with no
  // redisplay.
  activeModel().CategoryOrderList = {{"LOVE", 0}};
  EXPECT_TRUE(grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(grid->model()->index(1, 0).data(Qt::FontRole).isValid());
  // In the leftover list even a word named as a category, THE here, is not bold.
  ShowLstChange(ShowLeftover);
  activeModel().CategoryOrderList = {{"THE", 0}};
  EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::FontRole).isValid());
}

TEST_F(WordGridForms, CopyAndSave) {
  // able2 copies the whole grid as TAB text, with CRLF after each line and an empty first heading.
  grid->able2->trigger();
  // AIR and HOPE: 4 of 14 is 28.6%, 4 of 20 is 20.0%, 1 of 2 cases is 50.0%, and TF • IDF is 4 / 2
  // = 2.0.
  const QString table =
      "\tFREQUENCY\t% SHOWN\t% PROCESSED\t% TOTAL\tNO. CASES\t% CASES\tTF \u2022 IDF\r\n"
      "LOVE\t6\t42.9%\t30.0%\t30.0%\t2\t100.0%\t3.0\r\n"
      "AIR\t4\t28.6%\t20.0%\t20.0%\t1\t50.0%\t2.0\r\n"
      "HOPE\t4\t28.6%\t20.0%\t20.0%\t1\t50.0%\t2.0\r\n";
  EXPECT_EQ(QApplication::clipboard()->text(), table);

  click(2);
  // A plain click on row 2 and then Ctrl on row 0 select LOVE and HOPE but not AIR.
  click(0, Qt::ControlModifier);
  grid->Selectedrows1->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(),
            table.section("\r\n", 0, 1) + "\r\n" + table.section("\r\n", 3, 3) + "\r\n");

  grid->tableasHTML1->trigger();
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  EXPECT_TRUE(mime->html().contains("<td>LOVE</td><td>6</td><td>42.9%</td>"));
  // The selection survives the copy.
  EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{0, 2}));

  // Saved through the table saver: TAB text, then a workbook by its typed extension, then a
  // picture although this window offers none.
  const QString folder = test::freshFolder("save");
  // The settings file is pointed into the fresh folder, so the remembered filter entry stays
  // there; it is cleared again at the end.
  programFolders().ProgramIniFile = folder + "/verbolex.ini";
  script->files.push_back(folder + "/words");
  // Filter entry 2 is chosen with a name that has no extension, and the file comes out as
  // words.tab.
  script->entries.push_back(2);
  bar->SaveWordBtn->click();
  // Former bug: the dialog opened in the program's own folder.
  EXPECT_EQ(script->shown.back().caption,
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  EXPECT_EQ(test::readAll(folder + "/words.tab"), table.toUtf8());
  script->files.push_back(folder + "/words.xlsx");
  script->entries.push_back(2);
  // Entry 2 again, but the typed ".xlsx" decides the format.
  bar->SaveWordBtnClick();
  const Worksheet sheet = Workbook(folder + "/words.xlsx").readSheet(0);
  EXPECT_EQ(sheet.cell(1, 0), "LOVE");
  EXPECT_EQ(sheet.cell(1, 1), "6");
  // The workbook keeps the fraction 0.429 and not the text "42.9%".
  EXPECT_EQ(sheet.cell(1, 2), "0.429");  // 42.9% as a percent cell
  EXPECT_EQ(script->texts("question"), QStringList{"Do you want to open the file?"});
  // No entry is queued, so the extension .png alone makes this a picture.
  script->files.push_back(folder + "/words.png");
  bar->SaveWordBtnClick();
  EXPECT_TRUE(test::readAll(folder + "/words.png").startsWith("\x89PNG"));
  // Cancelled: nothing written, nothing said.
  script->files.push_back(QString());
  bar->SaveWordBtnClick();
  EXPECT_TRUE(script->texts("error").isEmpty());
  // The picture entries are not offered here: the remembered PNG falls back to XLSX.
  EXPECT_EQ(script->offeredEntries.back(), 9);
  programFolders().ProgramIniFile.clear();
}

// Former bugs: after a recount the sort list still named the order chosen before (the
// table is ordered by frequency), and wide words pushed columns behind a scroll bar.
TEST_F(WordGridForms, ARecountShowsItsOrderAndEveryColumn) {
  auto* sort = window->findChild<QComboBox*>("SortWordList");
  ASSERT_NE(sort, nullptr);
  // TF*IDF is picked in both the list and its handler before the recounts.
  sort->setCurrentIndex(3);  // TF*IDF
  bar->SortWordListChange(3);
  const QString longWord = QString(60, u'W');
  // At a narrow 300 the 60-letter word would need more room than the grid has, so this checks that
  // the columns still fit the viewport.
  for (const int width : {600, 300}) {
    SCOPED_TRACE(width);
    grid->resize(width, 300);
    setList(runState().IncludedItems,
            {{"AIR", 4, 1}, {qPrintable(longWord), 5, 2}, {"LOVE", 6, 2}});
    DisplayFrequencyResults();
    DisplayFrequencyResults();  // a second recount: the columns do not grow
    // After the recount the list shows entry 1, not the TF*IDF picked above.
    EXPECT_EQ(sort->currentIndex(), 1);
    EXPECT_EQ(shown(0, 0), "LOVE");
    int total = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) total += grid->columnWidth(c);
    EXPECT_LE(total, grid->viewport()->width());
  }
}

TEST_F(WordGridForms, ExportRightStopsOutput) {
  // With export forbidden, copy leaves the clipboard untouched and print returns false. The check
  // is removed at the end so other tests can export.
  ExportAllowedCheck() = [] { return false; };
  QApplication::clipboard()->setText("before");
  grid->able2->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  EXPECT_FALSE(bar->PrintWordBtnClick());
  ExportAllowedCheck() = nullptr;
}

TEST_F(WordGridForms, PrintsWithTheTitleAsked) {
  const QString pdf = test::freshFolder("print") + "/words.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  // The queued input answers the title prompt.
  script->inputs.push_back("My words");
  ASSERT_TRUE(bar->PrintWordBtnClick(&printer));
  EXPECT_EQ(PrintTitle(), "My words");
  const QByteArray bytes = test::readAll(pdf);
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // More than a bare PDF header: the table was drawn.
  EXPECT_GT(bytes.size(), 1000);
  // The title proposed: the shown list and the sort order.
  grid->WordGridClickSort(ColCases);
  // Cancelling the prompt stops the print, but PrintTitle still holds the title that was proposed.
  script->inputs.push_back(QString());  // cancelled
  EXPECT_FALSE(bar->PrintWordBtnClick(&printer));
  EXPECT_EQ(PrintTitle(), "Included words sorted by no. cases");
}

TEST_F(WordGridForms, HeadingClicksSortAndReverse) {
  QStringList captions;
  // Captions are recorded in order, so the test can see what the window's title was set to while
  // sorting.
  grid->context.setCaption = [&](const QString& c) { captions << c; };
  // The first click on the word heading sorts A to Z and the second reverses it.
  grid->horizontalHeader()->sectionClicked(ColItem);
  EXPECT_EQ(shown(0, 0), "AIR");
  // Former bug: "Finished sorting" stayed in the title; the window's own caption comes back.
  EXPECT_EQ(captions, QStringList({"Sorting grid", QString()}));
  grid->horizontalHeader()->sectionClicked(ColItem);
  EXPECT_EQ(shown(0, 0), "LOVE");
  // Sorting by word ending compares the reversed words: EPOH < EVOL < RIA puts HOPE first and AIR
  // last.
  grid->Wordending1->trigger();  // RIA, EPOH, EVOL
  EXPECT_EQ(shown(0, 0), "HOPE");
  EXPECT_EQ(shown(2, 0), "AIR");
}

TEST_F(WordGridForms, ClicksSelectRowsAndTheHandlerRunsOncePerChange) {
  QList<QStringList> handled;
  grid->context.selectionHandled = [&](const QStringList& words) { handled << words; };
  click(1);
  EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{1}));
  EXPECT_EQ(grid->lastClickedRow(), 1);
  click(0, Qt::ControlModifier);
  // Ctrl on a selected row keeps it selected.
  click(0, Qt::ControlModifier);
  EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{0, 1}));
  click(2);
  EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{2}));
  // Each click changes the selection and is handled at least once, so three clicks give at least
  // three entries.
  ASSERT_GE(handled.size(), 3);
  EXPECT_EQ(handled.last(), QStringList({"HOPE"}));
  // Comparison items put character 31 before each word.
  EXPECT_EQ(ComparisonItems(), QString(QChar(31)) + "HOPE");
  // The same rows again within 100 ms are handled once.
  const int before = handled.size();
  // Two identical changes in a row produce no new entry, so the handler is not called again for
  // the same rows so soon.
  grid->WordGridSelectionChanged(2, 2);
  grid->WordGridSelectionChanged(2, 2);
  EXPECT_EQ(handled.size(), before);
  // Nothing while the main window changes page.
  mainState().ProgramReady = false;
  grid->WordGridSelectionChanged(0, 0);
  EXPECT_EQ(handled.size(), before);
  mainState().ProgramReady = true;
}

TEST_F(WordGridForms, CtrlDelRemovesFromTheIncludedListOnly) {
  // The current cell is in row 0 (LOVE), column 1: Ctrl+Del acts on the current row.
  grid->setCurrentIndex(grid->model()->index(0, 1));
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  // LOVE is gone from the run's list itself, not only from the view, so AIR moves up.
  EXPECT_EQ(runState().IncludedItems.IndexOf("LOVE"), -1);
  EXPECT_EQ(shown(0, 0), "AIR");
  notebook->setCurrentIndex(1);
  // On the leftover list the same keys remove nothing: THE is still its one word.
  ShowLstChange(ShowLeftover);
  grid->setCurrentIndex(grid->model()->index(0, 1));
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(runState().LeftoverWords.Count(), 1);
  // The leftover list's sort choices begin with "Word".
  EXPECT_EQ(bar->SortWordList->itemText(0), "Word");
}

TEST_F(WordGridForms, PopupMenuEnabling) {
  // Every command is there: the enabling rule alone decides.
  for (const QString& item : grid->routedItemNames()) grid->context.actions[item] = [] {};
  textSettings().CategorizationActive = true;
  grid->PopupMenu1Popup();
  EXPECT_FALSE(grid->Selectedrows1->isEnabled());
  EXPECT_FALSE(grid->Temporarilyremove1->isEnabled());
  // With no row selected, keyword-in-context is still offered.
  EXPECT_TRUE(grid->KeyWordInContext1->isEnabled());  // fewer than 2 rows
  EXPECT_TRUE(grid->Cooccurrence1->isEnabled());
  click(0);
  click(1, Qt::ControlModifier);
  grid->PopupMenu1Popup();
  EXPECT_TRUE(grid->Selectedrows1->isEnabled());
  EXPECT_TRUE(grid->ToRemoveList->isEnabled());
  // With categorization on, two selected rows disable keyword-in-context.
  EXPECT_FALSE(grid->KeyWordInContext1->isEnabled());  // 2 rows with categorization
  activeModel().CategoryOrderList = {{"LOVE", 0}};
  grid->PopupMenu1Popup();
  // Once LOVE is a category, the selection holds a category and removal and substitution are
  // disabled.
  EXPECT_FALSE(grid->ToRemoveList->isEnabled());  // a category is selected
  EXPECT_FALSE(grid->Substitutewith1->isEnabled());
}

TEST_F(WordGridForms, OutputButtonsNeedRows) {
  EXPECT_TRUE(bar->SaveWordBtn->isEnabled());
  // Excluding all 20 tokens leaves nothing processed, so the redisplay empties the grid and the
  // output commands turn off.
  runState().Counters.ExcludedTokens = 20;  // nothing processed: the grid empties
  DisplayFrequencyResults();
  EXPECT_FALSE(bar->SaveWordBtn->isEnabled());
  EXPECT_FALSE(bar->PrintWordBtn->isEnabled());
  EXPECT_FALSE(grid->Keep1->isEnabled());
}

TEST_F(WordGridForms, RunGreysTheGridUntilItEnds) {
  // A running analysis marks the grid stale and draws its text grey until the hook is called with
  // false.
  runHooks().markWordGridStale(true);
  EXPECT_EQ(grid->palette().color(QPalette::Text), QColor(0xC0, 0xC0, 0xC0));
  runHooks().markWordGridStale(false);
  EXPECT_EQ(grid->palette().color(QPalette::Text), QColor(Qt::black));
}

TEST_F(WordGridForms, RecomputeRunsTheAnalysisAndChangesMarkItStale) {
  int runs = 0;
  // The hook stands in for the analysis: it clears the out-of-date flag, loads one new word and
  // redisplays, so the click's effect shows in the grid.
  mainWindowHooks().ProcessDocumentsForAnalysis = [&] {
    ++runs;
    programState().ResultsOutOfDate = false;
    setList(runState().IncludedItems, {{"NEW", 1, 1}});
    DisplayFrequencyResults();
  };
  bar->Recount->click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(shown(0, 0), "NEW");
  // An option change marks the results out of date and enables Recompute.
  bar->Recount->setEnabled(false);
  textSettings().StemmingActive = true;
  textSettings().StemmingLanguage = "English";
  // Stemming is changed through the main window's option hook, as an options page would report it.
  mainWindowHooks().OptionChanged("StemmingActive");
  EXPECT_TRUE(programState().ResultsOutOfDate);
  EXPECT_TRUE(bar->Recount->isEnabled());
}

TEST_F(WordGridForms, CharacterFieldsFilterTheirKeys) {
  auto* embedded = new QLineEdit(window.get());
  embedded->setObjectName("ValidChar2");
  auto* anywhere = new QLineEdit(window.get());
  anywhere->setObjectName("ValidChar3");
  anywhere->setText("-");
  // The bar is installed again after the fields are created, so the second install finds them by
  // name and filters their keys.
  bar->install(window.get(), notebook, [] { return int(PageFrequency); });
  // Only "-" survives the four typed keys, and a single message says the character is already in
  // the other field ("anywhere" holds "-").
  QTest::keyClicks(embedded, "a(- ");
  EXPECT_EQ(embedded->text(), "-");
  EXPECT_EQ(script->texts("message"),
            QStringList({"Character already in the other list of characters!"}));
}

TEST_F(WordGridForms, FindWindowSearchesTheWordGrid) {
  TFindDialog* find = FindDialog();
  // Tag 1 aims the find window at this word grid; both match options are off, so the text may
  // match anywhere inside a word.
  find->Tag = 1;
  find->isStartOfString->setChecked(false);
  find->isWholeWord->setChecked(false);
  // The spaces around " ope " don't stop it matching HOPE.
  find->FindText->setText(" ope ");
  click(0);
  click(1, Qt::ControlModifier);
  // Search starts from the selection and leaves only the found row selected.
  find->Button1Click();  // HOPE, row 2, alone selected
  EXPECT_EQ(grid->currentIndex().row(), 2);
  EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{2}));
  find->FindText->setText("o");
  // From HOPE, the last row, the search wraps to the top and LOVE is the first match.
  find->Button1Click();  // wraps to LOVE
  EXPECT_EQ(grid->currentIndex().row(), 0);
  find->isStartOfString->setChecked(true);
  find->FindText->setText("ove");
  // No word starts with "ove", so "Not found!" is shown and the current row stays.
  find->Button1Click();
  EXPECT_EQ(script->texts("message"), QStringList({"Not found!"}));
  EXPECT_EQ(grid->currentIndex().row(), 0);
  find->isStartOfString->setChecked(false);
}

TEST_F(WordGridForms, KeepAppendsTheTableToTheProjectReport) {
  const QString folder = test::freshFolder("report");
  programFolders().WorkFolder = folder + "/work/";
  programFolders().WorkHLDTempFolder = folder + "/work/HLD_Temp/";
  QDir().mkpath(programFolders().WorkFolder);
  // Zero lock waits and Shift reported as up keep the report store from waiting or taking a
  // Shift-click path.
  packageState().LockWait1 = packageState().LockWait2 = 0;
  reportStores().hooks.ShiftDown = [] { return false; };
  NewProjectDefinition project;
  project.fields = {{"TEXT", "NVARCHAR", 40, 0, "Text"}};
  // One case with one text field is enough for a project the report can be kept in.
  project.fillCases = [](XbaseTable& t) {
    t.append();
    t.setString(t.fieldIndexOrThrow(u"TEXT"), "love and hope");
    t.post();
  };
  CreateProjectPackage(folder + "/p.tprj", project);
  ASSERT_TRUE(OpenTheFile(folder + "/p.tprj", false));
  const int before = reportStores().DB1.pageCount();
  grid->Keep1->trigger();
  // Keep adds exactly one page to the project's report.
  ASSERT_EQ(reportStores().DB1.pageCount(), before + 1);
  const ReportPage page = reportStores().DB1.pages(true).back();
  EXPECT_TRUE(page.PageInfo.endsWith("Frequency table")) << page.PageInfo.toStdString();
  // The stored grid is read as text(column, row): column 1's heading is FREQUENCY and row 1's word
  // is LOVE.
  const ReportGrid stored = ReportGrid::fromBytes(page.PageContent);
  EXPECT_EQ(stored.text(1, 0), "FREQUENCY");
  EXPECT_EQ(stored.text(0, 1), "LOVE");
  EXPECT_EQ(stored.text(2, 1), "42.9%");
  // Closing the project and clearing the hooks keep this project out of later tests.
  CloseThefile();
  reportStores().hooks = {};
}

TEST_F(WordGridForms, SuggestionsFollowTheSelection) {
  // The right notebook and its two pages are found by object name, so they are built before the
  // bar is installed again.
  auto* right = new QTabWidget(window.get());
  right->setObjectName("RightNotebook");
  auto* comparisons = new QWidget;
  comparisons->setObjectName("PageComparisons");
  auto* suggestions = new QWidget;
  suggestions->setObjectName("PageSuggestions");
  right->addTab(comparisons, "Comparisons");
  right->addTab(suggestions, "Suggestions");
  right->show();
  bar->install(window.get(), notebook, [] { return int(PageFrequency); });
  int charts = 0;
  QString shownWords;
  frequencyHooks().showComparisonCharts = [&] { ++charts; };
  frequencyHooks().showSuggestions = [&](const QString& words) { shownWords = words; };
  // While the Comparisons page is current, a click redraws the comparison charts.
  click(0);
  EXPECT_EQ(charts, 1);
  right->setCurrentIndex(1);
  click(1);
  click(2, Qt::ControlModifier);
  // On the Suggestions page the selected words are joined by character 31, with no leading
  // separator, and the charts are not redrawn.
  EXPECT_EQ(shownWords, QString("AIR") + QChar(31) + "HOPE");
  EXPECT_EQ(charts, 1);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(WordGridForms, NormCommandsFromTheToolBar) {
  ASSERT_NE(bar->SaveNormsBtn, nullptr);
  textSettings().CategorizationActive = true;
  // With categorization on, the norms menu offers to save norms and compare against norms or
  // frequencies, and hides "Remove norms" while no norm file is applied.
  bar->NormPopupMenuPopup();
  EXPECT_TRUE(bar->SaveNorms->isEnabled());
  EXPECT_FALSE(bar->SaveFrequencies->isEnabled());
  EXPECT_TRUE(bar->CompareNorm->isEnabled());
  EXPECT_TRUE(bar->CompareFrequencies->isEnabled());
  EXPECT_FALSE(bar->Removenorms->isVisible());
  // Forbidding export disables saving norms and comparing with norms, but not comparing
  // frequencies.
  ExportAllowedCheck() = [] { return false; };
  bar->NormPopupMenuPopup();
  EXPECT_FALSE(bar->SaveNorms->isEnabled());
  EXPECT_FALSE(bar->CompareNorm->isEnabled());
  EXPECT_TRUE(bar->CompareFrequencies->isEnabled());
  ExportAllowedCheck() = nullptr;
  textSettings().CategorizationActive = false;
  bar->NormPopupMenuPopup();
  EXPECT_TRUE(bar->SaveFrequencies->isEnabled());
  EXPECT_FALSE(bar->SaveNorms->isEnabled());

  textSettings().CategorizationActive = true;
  bar->NormPopupMenuPopup();
  const QString file = test::freshFolder("norm-commands") + "/fixture.vnorm";
  script->files = {file};
  // Norms are saved from this run and read back from the same file, so each word deviates by 0.0%.
  bar->SaveNorms->trigger();
  ASSERT_TRUE(QFileInfo::exists(file));
  script->files = {file};
  bar->CompareNorm->trigger();
  ASSERT_EQ(grid->model()->columnCount(), NormColumnCount);
  EXPECT_EQ(shown(0, ColDeviation), "0.0%");  // the same run: no deviation
  // Applying norms adds columns and widens the sort list from 6 entries to 10; removing them
  // restores both.
  EXPECT_EQ(bar->SortWordList->count(), 10);
  bar->NormPopupMenuPopup();
  EXPECT_TRUE(bar->Removenorms->isVisible());
  bar->Removenorms->trigger();
  EXPECT_EQ(grid->model()->columnCount(), FrequencyColumnCount);
  EXPECT_EQ(bar->SortWordList->count(), 6);
  // The norm file stays applied, so showing a list again brings the norm columns back.
  ShowLstChange(ShowIncluded);  // the file stays applied
  EXPECT_EQ(grid->model()->columnCount(), NormColumnCount);
  // Norm state and columns are reset by hand, since TearDown does not clear them.
  normState() = NormState{};
  wordGridModel().setNormColumns(false);
}

}  // namespace
}  // namespace vx
