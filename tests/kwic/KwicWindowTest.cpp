// The "Keyword-in-Context" window offscreen over a real analysis of a small
// project: a caller's search through GetKwicClick on each list, the refusal of
// a blank pattern, docking, the filter dialog and its stored rows, and the
// highlight list. The engine is the real one.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataEdDlg.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "dictionaries/CategorizationModel.h"
#include "engine/TW_Common_Interface.h"
#include "kwic/KwicFilterFrm.h"
#include "kwic/KwicFrm.h"
#include "kwic/KwicSearch.h"
#include "kwic/TargetFrm.h"
#include "kwic/TargetValue.h"
#include "platform/KeywordMemo.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// One project record: the REGION value and the BODY document.
struct Case {
  QString region;
  QString body;
};

// Record order gives case numbers 1 to 3. The second body holds a line break, so its paragraph
// context splits there.
const std::vector<Case> kCases = {
    {"North", "The red car is fast. A blue bike."},
    {"South", "No car here.\r\nRed car again."},
    {"North", "Blue sky."},
};

class KwicWindowTest : public ::testing::Test {
 protected:
  // Every setting the window reads is reset here, so tests do not see each other's filter rows,
  // highlights, model or run hooks; the folders are restored in TearDown.
  void SetUp() override {
    savedFolders_ = programFolders();
    programFolders().WorkFolder = test::freshFolder("work") + "/VXDir_1/";
    QDir().mkpath(programFolders().WorkFolder);
    textSettings() = TextProcessingSettings{};
    textSettings().MaxItems = false;
    ProgramState& state = programState();
    state.ChosenTextVariables = QStringList({"BODY"});
    state.ChosenIndependentVariables = QStringList({"REGION"});
    state.LastWorkTableSignature.clear();
    // Marked out of date so that a search runs the analysis first, which
    // CallerSearchesUserDefinedWords checks.
    state.ResultsOutOfDate = true;
    currentModel().clearLists();
    currentModel().tree.clear();
    // One category with the entries car and bike, used by list-0 searches and by the grid popup.
    currentModel().tree.fromTabLines({"VEHICLE", "\tcar (1)", "\tbike (1)"});
    runHooks() = RunHooks{};
    runHooks().DisplayFrequencyResults = nullptr;
    runHooks().pause = [](int) {};
    kwicFilterState() = KwicFilterState{};
    KwicHighlightList().clear();

    const QString path = test::freshFolder("project") + "/HLDProj.DBF";
    ClearFieldList();
    // Three fields, in the order that setString's indexes 0, 1 and 2 use: the identifier, REGION
    // and BODY.
    PendingFieldList() = "R3C_N0,C,12;REGION,NVARCHAR,20,0,NULL;BODY,NVARCHAR,200,0,NULL;";
    XbaseTable scratch;
    // CreateDataTable writes the file, and a second table object opens it to append the records.
    ASSERT_TRUE(CreateDataTable(scratch, path, false));
    XbaseTable t;
    t.tableName = path;
    t.open();
    for (size_t i = 0; i < kCases.size(); ++i) {
      t.append();
      // "ID" plus the 1-based record number padded to ten digits makes twelve characters, the
      // width of the first field.
      t.setString(0, QStringLiteral("ID%1").arg(i + 1, 10, 10, QLatin1Char('0')));
      t.setString(1, kCases[i].region);
      t.setString(2, kCases[i].body);
      t.post();
    }
    t.close();
    TDM& dm = DM();
    // Both tables are closed before the backend and data file change and the new file is opened.
    dm.Table1.close();
    dm.TempTable.close();
    dm.DataBackend = 1;
    projectState().DataFileName = path;
    dm.OpenDataFile(path);

    // page_ is the dock page that kwicHost hands out; Attach docks the dialog into it before each
    // test.
    page_ = std::make_unique<QWidget>();
    new QVBoxLayout(page_.get());
    kwicHost() = KwicHost{};
    kwicHost().dockPage = [this] { return page_.get(); };
    dlg_ = new TKwicDlg;
    dlg_->Attach();
  }
  void TearDown() override {
    // The dialog is deleted first because, while docked, it is a child of page_. Qt removes a
    // deleted child from its parent, so resetting page_ afterwards cannot delete the dialog a
    // second time.
    delete dlg_;
    page_.reset();
    kwicHost() = KwicHost{};
    DM().Table1.close();
    DM().TempTable.close();
    twCommon_ContentAnalysis_Clear(0);
    runHooks() = RunHooks{};
    programFolders() = savedFolders_;
  }

  // (case, keyword) of every row.
  std::multiset<std::pair<QString, QString>> hits() const {
    // A multiset, because one case can hold the same keyword twice; case 2 has two "car" hits.
    std::multiset<std::pair<QString, QString>> found;
    for (const KwicRow& r : dlg_->table().rows) found.insert({r.caseText, r.keyword});
    return found;
  }

  // What another window does to show its word in context.
  void callerSearch(int list, const QString& word) {
    // List 2 takes the typed word, while lists 0 and 1 take a word picked from KWICWord by its
    // text. Detach leaves the window floating before the search starts.
    dlg_->KWICList->setCurrentIndex(list);
    dlg_->Detach();
    if (list == 2)
      dlg_->KwicUserWord->setText(word);
    else
      dlg_->KWICWord->setCurrentIndex(dlg_->KWICWord->findText(word));
    dlg_->GetKwicClick();
  }

  // Collects the messages shown and hands out scripted inputs; each test starts with none.
  test::ScopedInteraction script;
  ProgramFolders savedFolders_;
  std::unique_ptr<QWidget> page_;
  TKwicDlg* dlg_ = nullptr;
};

TEST_F(KwicWindowTest, CallerSearchesUserDefinedWords) {
  // Two patterns: the phrase "red car" and the prefix "blue*".
  callerSearch(2, "red car;blue*");
  EXPECT_FALSE(programState().ResultsOutOfDate);  // the analysis ran first
  const std::multiset<std::pair<QString, QString>> expected = {
      {"1", "red car"}, {"2", "Red car"}, {"1", "blue"}, {"3", "Blue"}};
  EXPECT_EQ(hits(), expected);
  EXPECT_FALSE(dlg_->docked());
  EXPECT_TRUE(script->texts("message").isEmpty());
  // Paragraph context: the left context of case 2 starts after its line break.
  for (const KwicRow& r : dlg_->table().rows)
    if (r.caseText == "2") {
      EXPECT_EQ(r.left, "");
      EXPECT_EQ(r.right, "again.");
      EXPECT_EQ(r.values, QStringList({"South"}));
    }
  // Four hits, one grid row each.
  EXPECT_EQ(dlg_->KwicGrid->model()->rowCount(), 4);
  EXPECT_EQ(dlg_->KwicGrid->model()->columnCount(), 5);  // the flag column stays hidden
}

TEST_F(KwicWindowTest, CallerSearchesAnIncludedCategoryAndALeftoverWord) {
  // The analysis runs before a category and a word are picked from lists 0 and 1.
  ProcessDocumentsForAnalysis();
  callerSearch(0, "VEHICLE");
  const std::multiset<std::pair<QString, QString>> vehicles = {
      {"1", "car"}, {"1", "bike"}, {"2", "car"}, {"2", "car"}};
  EXPECT_EQ(hits(), vehicles);
  // The included search leaves its keywords upper-cased, sorted and joined with a semicolon.
  EXPECT_EQ(KwicHighlightList(), "BIKE;CAR");
  // Sorted "Keyword & Before": bike, then car after "no", "red", "red".
  EXPECT_EQ(dlg_->table().rows[0].keyword, "bike");

  callerSearch(1, "BLUE");
  const std::multiset<std::pair<QString, QString>> blue = {{"1", "blue"}, {"3", "Blue"}};
  // List 1 finds the word in any case: "blue" in case 1 and "Blue" in case 3.
  EXPECT_EQ(hits(), blue);
  EXPECT_EQ(KwicHighlightList(), "BIKE;CAR");  // only a search of the included items sets it
}

// Selecting a row shows its case's document and selects the very occurrence that the row came
// from.
TEST_F(KwicWindowTest, DocumentPaneMarksTheRowsOwnOccurrence) {
  callerSearch(2, "car");
  int viewRow = -1;
  // View rows may be sorted or filtered, so each one is mapped to its table row through sourceRow.
  for (int v = 0; v < dlg_->rows()->rowCount(); ++v) {
    const KwicRow& r = dlg_->table().rows[size_t(dlg_->rows()->sourceRow(v))];
    if (r.caseText == "2" && r.right == "again.") viewRow = v;
  }
  ASSERT_GE(viewRow, 0);
  dlg_->KwicGrid->selectRow(viewRow);
  const QString body = kCases[1].body;
  // The pane shows each line break as a single line feed.
  EXPECT_EQ(dlg_->KwicMemo->toPlainText(), QString(body).replace("\r\n", "\n"));
  // The second "car" of the case, not the first: its right context is too short, so the
  // left one ("Red") decides.
  const QString shown = dlg_->KwicMemo->toPlainText();
  EXPECT_EQ(dlg_->KwicMemo->textCursor().selectionStart(), shown.lastIndexOf("car"));
  EXPECT_EQ(dlg_->KwicMemo->textCursor().selectedText(), "car");
}

TEST_F(KwicWindowTest, OutlineNodesLeaveOnlyTheirRows) {
  callerSearch(2, "car");
  // Only "car": once in case 1 and twice in case 2.
  ASSERT_EQ(dlg_->rows()->rowCount(), 3);
  dlg_->KWICSort->setCurrentIndex(dlg_->KWICSort->findText("Keyword & REGION"));
  dlg_->KWICSortChange();
  QTreeWidget* tree = dlg_->ETree;
  // The first node shows all rows, and one more node stands for the only keyword.
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "SHOW ALL ITEMS");
  QTreeWidgetItem* car = tree->topLevelItem(1);
  // Column 1 counts rows: 3 for car and 2 for its South child.
  EXPECT_EQ(car->text(1), "3");
  ASSERT_EQ(car->childCount(), 2);
  // Children pair the keyword with each REGION value, larger count first: South with 2 rows, then
  // North with 1.
  EXPECT_EQ(car->child(0)->text(0), "car - South");
  EXPECT_EQ(car->child(0)->text(1), "2");
  EXPECT_EQ(car->child(1)->text(0), "car - North");
  EXPECT_TRUE(car->isExpanded());  // fewer than three top nodes
  car->child(0)->setSelected(true);
  // Selecting a node leaves only its rows in the grid; selecting "SHOW ALL ITEMS" brings all three
  // back.
  EXPECT_EQ(dlg_->rows()->rowCount(), 2);
  tree->clearSelection();
  tree->topLevelItem(0)->setSelected(true);
  EXPECT_EQ(dlg_->rows()->rowCount(), 3);
  // Minimum count 2 hides the node of one row; "Reset to 1" shows it again.
  dlg_->AdjustETreeMin(1);
  EXPECT_TRUE(car->child(1)->isHidden());
  EXPECT_FALSE(car->child(0)->isHidden());
  dlg_->AdjustETreeMin(0);
  EXPECT_FALSE(car->child(1)->isHidden());
}

TEST_F(KwicWindowTest, OutlineTargetShareCorrectedForTheBaseRate) {
  // The dialog offers the project's variables.
  variableList().clear();
  for (const char* name : {"REGION", "BODY"}) variableList().append(QString::fromLatin1(name));
  callerSearch(2, "car");
  dlg_->KWICSort->setCurrentIndex(dlg_->KWICSort->findText("Keyword & Before"));
  dlg_->KWICSortChange();
  // Answers the dialog once it is the modal window.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&answer] {
    auto* target = qobject_cast<TTargetDlg*>(QApplication::activeModalWidget());
    if (!target) return;
    answer.stop();
    target->VariableBox->setCurrentIndex(target->VariableBox->findText("REGION"));
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand for the dialog
    // to act on the choice.
    Q_EMIT target->VariableBox->activated(target->VariableBox->currentIndex());
    target->ValueBox->setCurrentIndex(target->ValueBox->findText("South"));
    if (target->ValueBox->currentIndex() < 0) return target->reject();  // fails below, no hang
    Q_EMIT target->ValueBox->activated(target->ValueBox->currentIndex());
    target->OkBtn->click();
  });
  answer.start(0);
  dlg_->TargetBtn->click();
  EXPECT_TRUE(dlg_->TargetBtn->isChecked());
  // Column 4 is REGION, after case, left, keyword and right.
  EXPECT_EQ(targetState().TargetColumn, 4);
  EXPECT_EQ(targetState().TargetValue, "South");
  QTreeWidget* tree = dlg_->ETree;
  ASSERT_EQ(tree->columnCount(), 3);
  // A pressed target adds a third outline column named after the chosen variable.
  EXPECT_EQ(tree->headerItem()->text(2), "REGION");
  // "car": 2 of its 3 rows in the South, one case in three there (by hand:
  // (2/3 / 33.3) / (2/3 / 33.3 + 1/3 / 66.7) = 0.8).
  QTreeWidgetItem* car = nullptr;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->text(0) == "car") car = tree->topLevelItem(i);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->text(2), "0.800");
  // Released: the third column goes.
  dlg_->TargetBtn->click();
  EXPECT_EQ(tree->columnCount(), 2);
  EXPECT_EQ(targetState().TargetColumn, 0);
  variableList().clear();
}

TEST_F(KwicWindowTest, ReportButtonHandsEveryRowToTheReport) {
  EXPECT_TRUE(dlg_->ReportBTN->isHidden());  // no report dialog in this program
  std::vector<KwicReportPiece> shown;
  // showReport receives the pieces in place of a report dialog; once it is set and rows exist, the
  // button shows.
  kwicHost().showReport = [&shown](const std::vector<KwicReportPiece>& p) { shown = p; };
  callerSearch(2, "car");
  ASSERT_EQ(dlg_->rows()->rowCount(), 3);
  EXPECT_FALSE(dlg_->ReportBTN->isHidden());
  ASSERT_TRUE(dlg_->ReportBTN->isEnabled());
  dlg_->ReportBTN->click();
  QStringList headers, keywords;
  // Headers are style 1 and keywords are style 3, as BuildKwicReport writes them.
  for (const KwicReportPiece& p : shown) {
    if (p.style == 1) headers << p.text;
    if (p.style == 3) keywords << p.text;
  }
  QStringList expected;
  // One header per row, in table order, with the row's REGION value.
  for (const KwicRow& r : dlg_->table().rows)
    expected << QString("[Case #%1  REGION = %2]").arg(r.caseText, r.values.value(0));
  EXPECT_EQ(headers, expected);
  EXPECT_EQ(keywords.size(), 3);
  EXPECT_TRUE(headers.contains("[Case #2  REGION = South]"));
}

TEST_F(KwicWindowTest, GridPopupNamesTheEntriesBehindTheKeyword) {
  std::vector<std::uint64_t> removed;
  bool mayEdit = true;
  // The hooks answer whether the model may change and record the ids handed over for removal.
  kwicHost().mayEditModel = [&mayEdit] { return mayEdit; };
  kwicHost().removeModelEntries = [&removed](const std::vector<std::uint64_t>& ids) {
    removed = ids;
    return true;
  };
  ProcessDocumentsForAnalysis();
  callerSearch(0, "VEHICLE");
  int carRow = -1;
  // Takes the first view row whose keyword is "car" in any case.
  for (int v = 0; v < dlg_->rows()->rowCount() && carRow < 0; ++v)
    if (dlg_->table().rows[size_t(dlg_->rows()->sourceRow(v))].keyword.toLower() == "car")
      carRow = v;
  ASSERT_GE(carRow, 0);
  // Column 2 is the keyword column, the cell that the popup reads.
  dlg_->KwicGrid->setCurrentIndex(dlg_->rows()->index(carRow, 2));
  dlg_->KwicGridPopupPopup();
  // The menu texts name the entry behind the keyword and the category it belongs to.
  EXPECT_EQ(dlg_->RemoveMnu->text(), "Remove car (1) from VEHICLE");
  EXPECT_EQ(dlg_->EditMnu->text(), "Edit car (1) in VEHICLE");
  ASSERT_TRUE(dlg_->RemoveMnu->isEnabled());
  EXPECT_FALSE(dlg_->EditMnu->isVisible());  // the tree has no Edit command in this program
  dlg_->RemoveMnu->trigger();
  const CategoryItem* car = currentModel().tree.findByFullName("\\VEHICLE\\car (1)");
  ASSERT_NE(car, nullptr);
  // Removal hands over exactly the id of the tree's \VEHICLE\car (1) entry.
  EXPECT_EQ(removed, std::vector<std::uint64_t>{car->id()});
  // A locked model, or the user-defined list: nothing to remove.
  mayEdit = false;
  dlg_->KwicGridPopupPopup();
  // With no entry chosen the names are blank, and "Remove " keeps its trailing blank.
  EXPECT_EQ(dlg_->RemoveMnu->text(), "Remove ");
  EXPECT_EQ(dlg_->EditMnu->text(), "Edit");
  EXPECT_FALSE(dlg_->RemoveMnu->isEnabled());
  // "View/Edit": the document, then the independent variable.
  QStringList items;
  for (QAction* a : dlg_->ViewEdit1->actions()) items << a->text();
  // View/Edit lists the document first, then each independent variable.
  EXPECT_EQ(items, QStringList({"Document", "REGION"}));
}

TEST_F(KwicWindowTest, EditValueWritesEveryRowOfTheCase) {
  callerSearch(2, "car");
  ASSERT_EQ(dlg_->rows()->rowCount(), 3);
  int southRow = -1;
  for (int v = 0; v < dlg_->rows()->rowCount() && southRow < 0; ++v)
    if (dlg_->table().rows[size_t(dlg_->rows()->sourceRow(v))].caseText == "2") southRow = v;
  ASSERT_GE(southRow, 0);
  // Case 2's row in column 0, so the edit concerns that case.
  dlg_->KwicGrid->setCurrentIndex(dlg_->rows()->index(southRow, 0));
  QTimer answer;
  // Answers once the edit dialog is modal by entering the new value and pressing OK.
  QObject::connect(&answer, &QTimer::timeout, [&answer] {
    auto* edit = qobject_cast<TDataEdit*>(QApplication::activeModalWidget());
    if (!edit) return;
    answer.stop();
    // A short text variable is edited as a value or, by its type, as a document.
    if (edit->dbMemo->isVisibleTo(edit)) {
      edit->dbMemo->setPlainText("East");
      // The document is marked modified by hand so that the text counts as changed.
      edit->dbMemo->document()->setModified(true);
    } else {
      edit->Edit1->setText("East");
    }
    edit->OkBtn->click();
  });
  answer.start(0);
  dlg_->KwicGridPopupPopup();
  // Action 1 is REGION, after Document.
  QAction* region = dlg_->ViewEdit1->actions().value(1);
  ASSERT_NE(region, nullptr);
  region->trigger();
  QStringList values;
  for (const KwicRow& r : dlg_->table().rows) values << r.caseText + "=" + r.values.value(0);
  values.sort();
  // Both rows of case 2 now show East, and case 1 keeps North.
  EXPECT_EQ(values, QStringList({"1=North", "2=East", "2=East"}));
  // Record 2 of the data file holds the new value too; the field is compared trimmed.
  DM().GoToRecord(2);
  EXPECT_EQ(DM().GetFieldAsString("REGION").trimmed(), "East");
}

TEST_F(KwicWindowTest, CaptionSummaryAfterCtrlAltP) {
  callerSearch(2, "car");
  dlg_->KWICSort->setCurrentIndex(dlg_->KWICSort->findText("Keyword & REGION"));
  dlg_->KWICSortChange();
  QTreeWidget* tree = dlg_->ETree;
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  const QString caption = dlg_->windowTitle();
  tree->topLevelItem(1)->setSelected(true);
  EXPECT_EQ(dlg_->windowTitle(), caption);  // off until asked for
  QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
  // Ctrl+Alt+P sent to the tree switches the caption summary on.
  QApplication::sendEvent(tree, &press);
  EXPECT_TRUE(dlg_->captionSummary);
  // Selecting again makes the caption follow the selection.
  tree->clearSelection();
  tree->topLevelItem(1)->setSelected(true);
  // car's three rows hold North once and South twice, giving 33% and 67%, each followed by three
  // blanks.
  EXPECT_EQ(dlg_->windowTitle(), "North = 33%   South = 67%   ");
  tree->clearSelection();
  tree->topLevelItem(1)->child(0)->setSelected(true);
  // The South child holds only South rows.
  EXPECT_EQ(dlg_->windowTitle(), "South = 100%   ");
}

// A blank pattern is refused with a message, and a pattern without hits gives "No hit".
TEST_F(KwicWindowTest, BlankPatternAndNoHit) {
  dlg_->KWICList->setCurrentIndex(2);
  dlg_->KWICListChange();
  dlg_->KwicUserWord->setText("   ");
  dlg_->GetKwicClick();
  EXPECT_EQ(script->texts("message"), QStringList({"The word pattern to search cannot be blank."}));
  script->clear();
  dlg_->KwicUserWord->setText("zebra");
  dlg_->GetKwicClick();
  EXPECT_EQ(script->texts("message"), QStringList({"No hit"}));
  script->clear();
  // quiet silences the messages of the next search.
  dlg_->quiet = true;
  dlg_->GetKwicClick();
  EXPECT_TRUE(script->texts("message").isEmpty());
  EXPECT_FALSE(dlg_->quiet);  // for one search only
}

// Closing the floating window docks it back into the page and keeps its results.
TEST_F(KwicWindowTest, ClosedFloatingWindowDocksAgainWithItsRows) {
  callerSearch(2, "blue*");
  ASSERT_FALSE(dlg_->docked());
  EXPECT_TRUE(dlg_->isWindow());
  // The Attach button is visible whenever the floating window itself is shown.
  EXPECT_TRUE(dlg_->AttachBtn->isVisible() || !dlg_->isVisible());
  dlg_->close();
  EXPECT_TRUE(dlg_->docked());
  EXPECT_EQ(dlg_->parentWidget(), page_.get());
  EXPECT_EQ(dlg_->table().rows.size(), 2u);
  EXPECT_EQ(dlg_->KwicGrid->model()->rowCount(), 2);
}

TEST_F(KwicWindowTest, FilterRowsAndHighlights) {
  callerSearch(2, "red car;blue*");
  // North only, with no "sky" after the keyword.
  kwicFilterState().rows[0] = "REGION\t0\t[North]";
  kwicFilterState().rows[1] = "After\t1\tsky";
  kwicFilterState().matchAll = true;
  dlg_->FilterKwicBtn->setChecked(true);
  dlg_->ApplyTheCurrentFilter();
  QAbstractItemModel* shown = dlg_->KwicGrid->model();
  ASSERT_EQ(shown->rowCount(), 2);  // case 1's two hits; case 3 ("Blue sky") is dropped
  for (int r = 0; r < 2; ++r) EXPECT_EQ(shown->index(r, 0).data().toString(), "1");
  // A new search switches the filter off.
  dlg_->GetKwicClick();
  // shown still points to the grid's model, which now counts all four rows.
  EXPECT_EQ(shown->rowCount(), 4);
  EXPECT_FALSE(dlg_->FilterKwicBtn->isChecked());

  // The highlight button offers the list for editing, then marks whole words.
  KwicHighlightList() = "car";
  // The scripted answer to the edit prompt, one item per line; the list is stored with the items
  // joined by semicolons.
  script->inputs.push_back("fast\nsky");
  dlg_->HilightBtn->click();
  EXPECT_EQ(KwicHighlightList(), "fast;sky");
  bool marked = false;
  for (int r = 0; r < shown->rowCount(); ++r) {
    // KwicHtmlRole of column 3, the right context, holds the marked HTML.
    const QString html = shown->index(r, 3).data(KwicHtmlRole).toString();
    if (html.contains("<HI>")) marked = true;
    if (shown->index(r, 3).data().toString() == "is fast.") {
      EXPECT_EQ(html, "is <HI>fast</HI>.");
    }
  }
  EXPECT_TRUE(marked);
  // A second click switches the marks off, and the role then holds no value.
  dlg_->HilightBtn->click();
  for (int r = 0; r < shown->rowCount(); ++r)
    EXPECT_FALSE(shown->index(r, 3).data(KwicHtmlRole).isValid());
}

// --- The filter dialog ------------------------------------------------------------------------

class KwicFilterDialogTest : public ::testing::Test {
 protected:
  // Four rows of one case whose REGION values repeat A; the dialog lists each value once, sorted.
  void SetUp() override {
    kwicFilterState() = KwicFilterState{};
    table.layout.variables = {"REGION"};
    for (const char* region : {"A", "B", "A", "New York"}) {
      KwicRow r;
      r.caseText = "1";
      r.values = {region};
      table.rows.push_back(r);
    }
  }
  static QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
  // Checks every item that has the given text.
  static void check(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == text) list->item(i)->setCheckState(Qt::Checked);
  }
  KwicTable table;
};

TEST_F(KwicFilterDialogTest, StoresRowsAndRestoresThem) {
  {
    TKwicFilterDlg d(table);
    EXPECT_EQ(d.Column[0]->count(), 5);  // <none>, three contexts, REGION
    EXPECT_FALSE(d.ApplyBtn->isEnabled() && d.Column[0]->currentIndex() != 0);
    // Index 4 is REGION. Column1Click fills that row's criteria list with the column's distinct
    // values.
    d.Column[0]->setCurrentIndex(4);
    d.Column1Click(0);
    EXPECT_EQ(items(d.CriteriaList[0]), QStringList({"A", "B", "New York"}));
    EXPECT_EQ(d.Operator[0]->itemText(1), "does not equal");
    EXPECT_FALSE(d.ApplyBtn->isEnabled());  // nothing checked yet
    check(d.CriteriaList[0], "A");
    check(d.CriteriaList[0], "New York");
    d.Operator[0]->setCurrentIndex(1);
    // Row 2's column, Before, takes a free text instead of a list.
    d.Column[1]->setCurrentIndex(1);
    d.Column1Click(1);
    d.Edit[1]->setText("red");
    // A checked item or a typed text is enough to enable Apply.
    EXPECT_TRUE(d.ApplyBtn->isEnabled());
    d.MatchAny->setChecked(true);
    // Apply stores the rows and accepts the dialog.
    d.ApplyBtnClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  const KwicFilterState& s = kwicFilterState();
  // The list is stored in brackets through FormatKwicCriteriaList, with "New York" quoted;
  // operator 1 is "does not equal".
  EXPECT_EQ(s.rows[0], "REGION\t1\t[A,\"New York\"]");
  EXPECT_EQ(s.rows[1], "Before\t0\tred");
  EXPECT_EQ(s.rows[2], "");
  // MatchAny was chosen, so matchAll is stored as false.
  EXPECT_FALSE(s.matchAll);

  // A second dialog reads the stored rows back into its controls.
  TKwicFilterDlg again(table);
  EXPECT_EQ(again.Column[0]->currentText(), "REGION");
  EXPECT_EQ(again.Operator[0]->currentIndex(), 1);
  // The list is A, B, New York, and the stored A and New York come back checked.
  EXPECT_EQ(again.CriteriaList[0]->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(again.CriteriaList[0]->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(again.CriteriaList[0]->item(2)->checkState(), Qt::Checked);
  EXPECT_EQ(again.Column[1]->currentText(), "Before");
  EXPECT_EQ(again.Edit[1]->text(), "red");
  EXPECT_TRUE(again.MatchAll->isChecked());  // every opening starts with "Match all"
}

TEST_F(KwicFilterDialogTest, NoneChainAndCancelledApply) {
  // A stored row that the dialog opens with.
  kwicFilterState().rows[0] = "After\t0\tx";
  TKwicFilterDlg d(table);
  d.Column[1]->setCurrentIndex(2);
  d.Column1Click(1);
  d.Edit[1]->setText("y");
  // Row 1 back to "<none>": rows 2 and 3 follow.
  d.Column[0]->setCurrentIndex(0);
  d.Column1Click(0);
  EXPECT_EQ(d.Column[1]->currentIndex(), 0);
  EXPECT_EQ(d.Column[2]->currentIndex(), 0);
  EXPECT_FALSE(d.Edit[1]->isEnabled());
  // With no row set, Apply rejects the dialog and empties the stored rows, including the earlier
  // "After" row.
  d.ApplyBtnClick();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  for (const QString& row : kwicFilterState().rows) EXPECT_TRUE(row.isEmpty());
}

TEST_F(KwicFilterDialogTest, ClearEmptiesEverything) {
  kwicFilterState().rows[0] = "Before\t1\tx";
  kwicFilterState().rows[1] = "REGION\t0\t[B]";
  TKwicFilterDlg d(table);
  // The stored REGION row appears in row 2 before Clear.
  EXPECT_EQ(d.Column[1]->currentText(), "REGION");
  // Clear resets every row's column, text and list and empties the stored state.
  d.BitBtn1Click();
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(d.Column[r]->currentIndex(), 0);
    EXPECT_TRUE(d.Edit[r]->text().isEmpty());
    EXPECT_EQ(d.CriteriaList[r]->count(), 0);
    EXPECT_TRUE(kwicFilterState().rows[r].isEmpty());
  }
}

}  // namespace
}  // namespace vx
