// The "Keyword Retrieval" window offscreen over a real analysis: the enabling
// rules of the criteria page, a preset opening in caller modes 3 and 4, a
// search by paragraphs with a variable condition, and the results page.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Varorder.h"
#include "dictionaries/CategorizationModel.h"
#include "engine/TW_Common_Interface.h"
#include "frequencies/WordFrequencies.h"
#include "kwic/FieldEdFrm.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "platform/KeywordMemo.h"
#include "platform/XbaseTable.h"
#include "platform/Zip.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// Each test gets a fresh three-case project with REGION and BODY, processed for analysis, and a
// new registered window.
class KeywordRetrieveWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved here and restored in TearDown, so later tests see the original folders.
    savedFolders_ = programFolders();
    programFolders().WorkFolder = test::freshFolder("work") + "/VXDir_1/";
    QDir().mkpath(programFolders().WorkFolder);
    textSettings() = TextProcessingSettings{};
    textSettings().MaxItems = false;
    ProgramState& state = programState();
    state.ChosenTextVariables = QStringList({"BODY"});
    state.ChosenIndependentVariables = QStringList({"REGION"});
    state.LastWorkTableSignature.clear();
    currentModel().clearLists();
    currentModel().tree.clear();
    // Two categories: tab-indented lines are the words of the category above, so VEHICLE holds car
    // and bike, and COLOUR holds red and blue.
    currentModel().tree.fromTabLines(
        {"VEHICLE", "\tcar (1)", "\tbike (1)", "COLOUR", "\tred (1)", "\tblue (1)"});
    runHooks() = RunHooks{};
    runHooks().DisplayFrequencyResults = nullptr;
    // A no-op pause, so runs do not wait.
    runHooks().pause = [](int) {};

    const QString path = test::freshFolder("project") + "/HLDProj.DBF";
    ClearFieldList();
    // Read by CreateDataTable: R3C_N0 of 12 characters, then REGION and BODY.
    PendingFieldList() = "R3C_N0,C,12;REGION,NVARCHAR,20,0,NULL;BODY,NVARCHAR,200,0,NULL;";
    XbaseTable scratch;
    ASSERT_TRUE(CreateDataTable(scratch, path, false));
    XbaseTable t;
    t.tableName = path;
    t.open();
    const QStringList regions{"North", "South", "North"};
    // Each body has two CRLF-separated paragraphs: case 1 (North) has car and bike, case 2 (South)
    // has car twice, and case 3 (North) has no vehicle.
    const QStringList bodies{"The red car.\r\nA blue bike here.", "No car.\r\nRed car again.",
                             "Blue sky.\r\nNothing else."};
    for (int i = 0; i < 3; ++i) {
      t.append();
      // IDs are zero-padded to ten digits, e.g. "ID0000000001".
      t.setString(0, QStringLiteral("ID%1").arg(i + 1, 10, 10, QLatin1Char('0')));
      t.setString(1, regions[i]);
      t.setString(2, bodies[i]);
      t.post();
    }
    t.close();
    // Closed before reopening, so the data module reads the new file.
    DM().Table1.close();
    DM().TempTable.close();
    DM().DataBackend = 1;
    projectState().DataFileName = path;
    DM().OpenDataFile(path);
    // Must follow OpenDataFile, since the window's searches work on the processed documents.
    ProcessDocumentsForAnalysis();
    dlg_ = new TKeywordRetrieveDlg;
    // Registered globally so RetrieveCodes reaches this window; TearDown unregisters it before
    // deleting.
    SetKeywordRetrieveDlg(dlg_);
  }
  void TearDown() override {
    SetKeywordRetrieveDlg(nullptr);
    delete dlg_;
    DM().Table1.close();
    DM().TempTable.close();
    // Clears the analysis engine, so the next test processes from empty.
    twCommon_ContentAnalysis_Clear(0);
    runHooks() = RunHooks{};
    programFolders() = savedFolders_;
  }
  // Checks every item whose text matches exactly; checking alone is enough for the window to
  // update its buttons.
  void check(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == text) list->item(i)->setCheckState(Qt::Checked);
  }
  // Reads one results column as displayed text.
  QStringList column(int c) const {
    QStringList cells;
    for (int r = 0; r < dlg_->model()->rowCount(); ++r) cells << dlg_->model()->cellText(r, c);
    return cells;
  }

  test::ScopedInteraction script;
  ProgramFolders savedFolders_;
  TKeywordRetrieveDlg* dlg_ = nullptr;
};

TEST_F(KeywordRetrieveWindowTest, CheckButtonsEnabling) {
  // The lists must be filled before CheckButtons can judge them.
  dlg_->GetCodes();
  dlg_->FillVariableLists();
  dlg_->CheckButtons();
  EXPECT_FALSE(dlg_->RetrieveBtn->isEnabled());  // nothing checked
  check(dlg_->KeywordList, "VEHICLE");
  EXPECT_TRUE(dlg_->RetrieveBtn->isEnabled());
  // The spin box maximum follows the number of checked categories.
  EXPECT_EQ(dlg_->SpinNbCat->maximum(), 1);
  check(dlg_->KeywordList, "COLOUR");
  EXPECT_EQ(dlg_->SpinNbCat->maximum(), 2);
  dlg_->MoreBtn->click();
  EXPECT_TRUE(dlg_->secondShown());
  EXPECT_FALSE(dlg_->RetrieveBtn->isEnabled());  // the second list has nothing checked
  EXPECT_EQ(dlg_->MoreBtn->text(), "\u00AB Less");
  // "No keyword": the keyword lists go, the search is possible.
  dlg_->RetrieveIf->setCurrentIndex(1);
  // The switch to "No keyword" needs CheckButtons to be called again.
  dlg_->CheckButtons();
  EXPECT_TRUE(dlg_->RetrieveBtn->isEnabled());
  EXPECT_TRUE(dlg_->KeywordList->isHidden());
  // Row 2 waits for a complete row 1.
  EXPECT_FALSE(dlg_->Var[1]->isEnabled());
  dlg_->Var[0]->setCurrentIndex(dlg_->Var[0]->findText("REGION"));
  // The change handlers are called directly after each index is set.
  dlg_->Var1Change(0);
  dlg_->Operator[0]->setCurrentIndex(0);  // contains
  dlg_->Operator1Change(0);
  EXPECT_FALSE(dlg_->Var[1]->isEnabled());
  dlg_->Criteria[0]->setEditText("Nor");
  // Typing a criterion completes row 1, which enables row 2.
  EXPECT_TRUE(dlg_->Var[1]->isEnabled());
}

TEST_F(KeywordRetrieveWindowTest, PresetSearchByParagraphsWithACondition) {
  // Caller mode 4: shown and closed at once; the preset stays in the controls until closed.
  dlg_->ApplyPreset(QString(QChar(31)) + "VEHICLE" + QChar(31), UnitParagraphs, 1, "REGION\tNorth",
                    3);
  // The keyword string wraps VEHICLE in character 31, the condition is "variable TAB value", and
  // mode 3 is kept.
  EXPECT_EQ(dlg_->CallerMode, 3);
  EXPECT_EQ(dlg_->RetrieveWhat->currentIndex(), int(UnitParagraphs));
  EXPECT_EQ(dlg_->Var[0]->currentText(), "REGION");
  EXPECT_EQ(dlg_->Criteria[0]->currentText(), "North");
  // The condition becomes the same contains expression as in the unit tests.
  EXPECT_EQ(dlg_->GetKWFilterString(), "  ('North' $ TRIM(REGION))");
  dlg_->RetrieveBtnClick();
  // Case 1 only (North); its two paragraphs hold a vehicle.
  EXPECT_EQ(column(0), QStringList({"1", "1"}));
  // Case 2 is South and case 3 has no vehicle, so only case 1's paragraphs remain.
  EXPECT_EQ(column(1), QStringList({"The red car.", "A blue bike here."}));
  EXPECT_EQ(column(2), QStringList({"VEHICLE", "VEHICLE"}));
  EXPECT_TRUE(dlg_->PageControl->isTabEnabled(1));
  EXPECT_EQ(dlg_->model()->headerData(3, Qt::Horizontal).toString(), " frequency");
  // The text pane shows the row with the category's words as keywords.
  EXPECT_EQ(dlg_->RecMemo->toPlainText(), "The red car.");
  // The keywords are car and bike, the words of VEHICLE.
  EXPECT_EQ(dlg_->RecMemo->keywords().size(), 2u);

  // "Word cloud" counts the words of the retrieved segments (column 1).
  QStringList counted;
  // Replaces the hook so the word cloud counts words instead of showing them; it receives column
  // "1" and an empty second column.
  wordFrequencyHooks().show = [&](const QAbstractItemModel& grid, const QString& c,
                                  const QString& second) {
    counted << c << second;
    const WordFrequencies f = CountGridColumnWords(grid, c, second, {});
    for (const WordCount& w : f.words) counted << QStringLiteral("%1 %2").arg(w.word).arg(w.count);
  };
  dlg_->show();
  ASSERT_TRUE(dlg_->WordCloudBtn->isEnabled());
  dlg_->WordCloudBtn->click();
  wordFrequencyHooks().show = nullptr;
  // Words come back upper-cased, once each, in alphabetical order.
  EXPECT_EQ(counted,
            QStringList({"1", "", "A 1", "BIKE 1", "BLUE 1", "CAR 1", "HERE 1", "RED 1", "THE 1"}));

  // Mode 4 through RetrieveCodes closes the window at once and leaves its controls reset.
  RetrieveCodes(QString(QChar(31)) + "COLOUR" + QChar(31), UnitSentences, 1, QString(), 4);
  EXPECT_EQ(dlg_->CallerMode, 0);  // closed at once
  EXPECT_EQ(dlg_->Var[0]->currentIndex(), 0);
}

// The grid popup's "View/Edit..." opens the viewer on the hit's case, in the project table only.
TEST_F(KeywordRetrieveWindowTest, ViewEditOpensTheHitsCase) {
  // With South only case 2 remains, with both of its paragraphs.
  dlg_->ApplyPreset(QString(QChar(31)) + "VEHICLE" + QChar(31), UnitParagraphs, 1, "REGION\tSouth",
                    3);
  dlg_->RetrieveBtnClick();
  ASSERT_EQ(column(0), QStringList({"2", "2"}));
  auto* popup = dlg_->findChild<QMenu*>("GridPopup");
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(dlg_->ViewEdit1, nullptr);
  // With no current cell the command is shown but disabled.
  dlg_->HitGrid->setCurrentIndex(QModelIndex());
  popup->aboutToShow();
  EXPECT_TRUE(dlg_->ViewEdit1->isVisible());
  EXPECT_FALSE(dlg_->ViewEdit1->isEnabled());
  dlg_->HitGrid->setCurrentIndex(dlg_->model()->index(1, 1));
  popup->aboutToShow();
  ASSERT_TRUE(dlg_->ViewEdit1->isEnabled());

  // The data module starts on record 1, so the viewer has to move to case 2 itself.
  DM().GoToRecord(1);
  QString shown, position;
  // Runs once the modal viewer's event loop is running; it reads the text and position, then
  // closes the viewer so trigger returns.
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    shown = v->Fmemo->toPlainText();
    position = v->Panel10->text();
    v->reject();
  });
  dlg_->ViewEdit1->trigger();
  EXPECT_TRUE(shown.contains("Red car again."));
  EXPECT_TRUE(position.startsWith("2 / ")) << position.toStdString();

  // Another data backend hides the command; backend 1 is restored for TearDown.
  DM().DataBackend = 2;
  popup->aboutToShow();
  EXPECT_FALSE(dlg_->ViewEdit1->isVisible());
  DM().DataBackend = 1;
}

TEST_F(KeywordRetrieveWindowTest, NoKeywordByParagraphsAndTheFontZoom) {
  dlg_->GetCodes();
  dlg_->FillVariableLists();
  dlg_->RetrieveIf->setCurrentIndex(1);
  dlg_->RetrieveWhat->setCurrentIndex(UnitParagraphs);
  dlg_->CheckButtons();
  dlg_->RetrieveBtnClick();
  // Paragraphs without any category hit, also of cases with hits elsewhere.
  EXPECT_EQ(column(1), QStringList({"Nothing else."}));
  // "Blue sky." has blue and case 2's paragraphs have car, so only "Nothing else." lacks any
  // category word.
  EXPECT_EQ(dlg_->model()->headerData(2, Qt::Horizontal).toString(), " frequency");
  // The retrieval leaves the data module unfiltered.
  EXPECT_FALSE(DM().IsFiltered());
  EXPECT_EQ(dlg_->memoFontSize(), 9);
  dlg_->ZoomMemo(2);
  // Zooming by 2 takes the default 9 to 11.
  EXPECT_EQ(dlg_->memoFontSize(), 11);
  // Smaller only while above 6: 8 gives 6, 6 stays.
  EXPECT_EQ(ZoomedFontSize(8, -2), 6);
  EXPECT_EQ(ZoomedFontSize(6, -2), 6);
  // 7 is above 6, so it shrinks by the full 2, to 5.
  EXPECT_EQ(ZoomedFontSize(7, -2), 5);
}

TEST_F(KeywordRetrieveWindowTest, ResultsSavedAsAProjectPackage) {
  dlg_->ApplyPreset(QString(QChar(31)) + "VEHICLE" + QChar(31), UnitParagraphs, 1, QString(), 3);
  dlg_->RetrieveBtnClick();
  ASSERT_EQ(column(0), QStringList({"1", "1", "2", "2"}));
  const QString folder = test::freshFolder("saved-hits");
  // The scripted save answer has no extension; ".tprj" is added to it.
  script->files = {folder + "/hits"};
  dlg_->ExportProjectBtn->click();
  const QString package = folder + "/hits.tprj";
  QStringList members = ZipMemberNames(package);
  members.sort(Qt::CaseInsensitive);
  // Sorted without regard to case, so the extension spellings do not affect the order.
  EXPECT_EQ(members, QStringList({"HLDProj.dbf", "HLDProj.fpt", "HLDProj.VLB", "HLDProj.vpj"}));
  // One record per hit; the case number is a coded column with its two values labelled.
  const QString opened = test::freshFolder("saved-hits-open");
  ASSERT_TRUE(UnzipFiles(package, opened, QString(), QString(), true, false));
  XbaseTable t;
  t.tableName = opened + "/HLDProj.dbf";
  t.open();
  EXPECT_EQ(t.recordCount(), 4);
  t.close();
  QFile labels(opened + "/HLDProj.VLB");
  ASSERT_TRUE(labels.open(QIODevice::ReadOnly));
  // The label file lists CASE_NO with its two values, each labelled with its own number.
  EXPECT_TRUE(QString::fromUtf8(labels.readAll()).contains("CASE_NO\t2\r\n1 = '1'\r\n2 = '2'"));

  // A cancelled save dialog writes nothing.
  script->files = {QString()};
  // Removing the earlier package makes the existence check below meaningful.
  QFile::remove(package);
  dlg_->ExportProjectBtn->click();
  EXPECT_FALSE(QFile::exists(package));
}

TEST_F(KeywordRetrieveWindowTest, CodedSegmentsReportOfEveryHit) {
  std::vector<KwicReportPiece> shown;
  // The hooks capture the report pieces, hand over the options and count the setup calls.
  kwicHost().showReport = [&shown](const std::vector<KwicReportPiece>& p) { shown = p; };
  SegmentReportOptions options;
  kwicHost().segmentReportOptions = [&options] { return options; };
  int setups = 0;
  kwicHost().showReportOptions = [&setups] { ++setups; };
  dlg_->ApplyPreset(QString(QChar(31)) + "VEHICLE" + QChar(31), UnitParagraphs, 1, QString(), 3);
  dlg_->RetrieveBtnClick();
  ASSERT_EQ(column(0), QStringList({"1", "1", "2", "2"}));
  dlg_->HitGrid->selectRow(1);
  // Emitting clicked makes the pane show row 1 as a user click would.
  Q_EMIT dlg_->HitGrid->clicked(dlg_->HitGrid->currentIndex());
  const QString before = dlg_->RecMemo->toPlainText();
  dlg_->ReportBtn->menu()->findChild<QAction*>("Setup1")->trigger();
  EXPECT_EQ(setups, 1);
  dlg_->ReportBtn->menu()->findChild<QAction*>("Report1")->trigger();
  QStringList references, segments;
  for (const KwicReportPiece& p : shown) {
    if (p.style == 1) references << p.text;
    // Segments are style-0 pieces with spacing 300 and text, as in the unit test's layout.
    if (p.style == 0 && p.spacing == 300 && !p.text.isEmpty()) segments << p.text;
  }
  EXPECT_EQ(segments, column(1));
  ASSERT_EQ(references.size(), 4);
  EXPECT_TRUE(references[0].startsWith("CASE: ")) << references[0].toStdString();
  // The pane shows the row it showed before.
  EXPECT_EQ(dlg_->RecMemo->toPlainText(), before);
  // kwicHost is global, so the hooks are reset for later tests.
  kwicHost().showReport = nullptr;
  kwicHost().segmentReportOptions = nullptr;
  kwicHost().showReportOptions = nullptr;
}

TEST_F(KeywordRetrieveWindowTest, TextPaneCommandsTakeTheWordUnderTheCaret) {
  dlg_->ApplyPreset(QString(QChar(31)) + "VEHICLE" + QChar(31), UnitParagraphs, 1, QString(), 3);
  dlg_->RetrieveBtnClick();
  ASSERT_EQ(dlg_->RecMemo->toPlainText(), "The red car.");
  QTextCursor cursor = dlg_->RecMemo->textCursor();
  // Position 5 falls inside "red".
  cursor.setPosition(5);
  dlg_->RecMemo->setTextCursor(cursor);

  // Saved so the global hooks can be restored at the end.
  const KwicHost saved = kwicHost();
  QStringList excluded;
  std::pair<QString, QPoint> shown;
  // Without a categories hook, ToCategories1 is disabled.
  kwicHost().addToCategories = nullptr;
  kwicHost().addToExclusion = [&](const QString& w) { excluded << w; };
  kwicHost().mayAddToExclusion = [] { return true; };
  kwicHost().showWordInContext = [&](const QString& w, QPoint p) { shown = {w, p}; };
  Q_EMIT dlg_->TextPopup->aboutToShow();
  EXPECT_FALSE(dlg_->ToCategories1->isEnabled());  // no dictionary service
  ASSERT_TRUE(dlg_->ToExclusion1->isEnabled());
  dlg_->ToExclusion1->trigger();
  EXPECT_EQ(excluded, QStringList{"red"});
  dlg_->Kwic1->trigger();
  EXPECT_EQ(shown.first, "red");
  // The word-in-context view opens 20 pixels right of and below the window's top-left corner.
  EXPECT_EQ(shown.second, dlg_->frameGeometry().topLeft() + QPoint(20, 20));
  // A locked list disables its command.
  kwicHost().mayAddToExclusion = [] { return false; };
  Q_EMIT dlg_->TextPopup->aboutToShow();
  EXPECT_FALSE(dlg_->ToExclusion1->isEnabled());
  kwicHost() = saved;
}

}  // namespace
}  // namespace vx
