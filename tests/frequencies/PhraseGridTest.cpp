// What the phrase window does with found phrases: its grid menu, the hidden
// phrases, the records of a phrase, the suggestions of a selection and the
// phrases as categories of a temporary analysis.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ModelInformation.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/PhraseGrid.h"
#include "frequencies/Phrases.h"
#include "run/RunState.h"
#include "services/ProgramState.h"
#include "services/WorkFolder.h"

namespace vx {
namespace {

using test::ScopedInteraction;

// Builds one six-column grid row: phrase, frequency, cases, a fixed percentage, the phrase length
// (2 unless given) and a fixed last value.
QStringList row(const QString& phrase, int frequency, int cases, int length = 2) {
  return {phrase,   QString::number(frequency), QString::number(cases),
          "10.00%", QString::number(length),    "1.0"};
}

// Joins the lines with CRLF, adds a final CRLF so the last line is ended too, and writes the text
// as UTF-8 under the work folder.
void writeWorkFile(const QString& name, const QStringList& lines) {
  test::writeAll(QDir(GetWorkFolder()).filePath(name), (lines.join("\r\n") + "\r\n").toUtf8());
}

// A window over four phrases, with nothing locked and no users (every right granted).
class PhraseWindowTest : public ::testing::Test {
 protected:
  // Resets the shared phrase search, its hidden phrases, the model lists and locks and the change
  // journal before the dialog is built, so every test starts from the same four rows and an empty
  // journal.
  void SetUp() override {
    PhraseSearch& s = phraseSearch();
    s.Clear();
    s.IgnoredPhrases.Clear();
    s.Rows = {row("NEW YORK", 9, 5), row("OLD TOWN", 7, 4), row("BIG APPLE", 5, 3),
              row("CITY HALL", 4, 2)};
    PhraseResultsShown() = true;
    TCategorizationModel& model = currentModel();
    model.clearLists();
    model.info.Clear();
    changeJournal().clear();
    savedHooks = addWordsHooks();
    // With no add-words dialog set, the categorization action starts disabled; the saved hooks are
    // put back in TearDown.
    addWordsHooks().showAddWords = nullptr;
    dlg = std::make_unique<TPhraseDlg>();
    // Fills the grid from Rows; tests that change Rows call this again.
    dlg->ShowRows();
  }
  void TearDown() override {
    // The dialog is destroyed before the hooks it may use are restored.
    dlg.reset();
    addWordsHooks() = savedHooks;
    // Clears the model file path that the categorization test points at a real file.
    programState().CurrentModelFile.clear();
    PhraseResultsShown() = false;
  }
  // One selection change, as a click or a Ctrl-click gives.
  void select(std::initializer_list<int> rows) {
    // Builds a single selection of whole rows; an empty list clears the selection.
    QItemSelection selection;
    for (int r : rows) {
      const QModelIndex index = dlg->PhraseGrid->model()->index(r, 0);
      selection.select(index, index);
    }
    // ClearAndSelect replaces the previous selection in one change, as a plain click does.
    dlg->PhraseGrid->selectionModel()->select(
        selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  QAction* action(const char* name) {
    // Rebuilding the popup each time makes enabled states follow the current selection, locks and
    // hooks; findChild returns null for an unknown name.
    dlg->PhraseGridPopupPopup();
    return dlg->PhraseGridPopup->findChild<QAction*>(name);
  }
  QStringList gridPhrases() const {
    QStringList out;
    for (int r = 0; r < dlg->PhraseGrid->rowCount(); ++r)
      out << dlg->PhraseGrid->item(r, 0)->text();
    return out;
  }

  std::unique_ptr<TPhraseDlg> dlg;
  AddWordsHooks savedHooks;
};

TEST_F(PhraseWindowTest, ExclusionListTakesTheRowsAsOneEntryAndSkipsWhatItHolds) {
  ScopedInteraction ui;
  currentModel().exclusionList = {"NEW_YORK"};
  // With no selection, adding to the exclusion list is disabled.
  EXPECT_FALSE(action("ToExclusion2")->isEnabled()) << "nothing selected";
  select({0, 1, 2});
  ASSERT_TRUE(action("ToExclusion2")->isEnabled());
  action("ToExclusion2")->trigger();
  QStringList list = currentModel().exclusionList;
  list.sort();
  // The three selected phrases are stored with underscores for spaces, and NEW_YORK, already
  // there, is not added a second time.
  EXPECT_EQ(list, (QStringList{"BIG_APPLE", "NEW_YORK", "OLD_TOWN"}));
  EXPECT_EQ(gridPhrases(), QStringList{"CITY HALL"});
  // One change of three rows gives one journal entry, coded "AE".
  ASSERT_EQ(changeJournal().size(), 1);
  EXPECT_EQ(changeJournal().entries()[0].code, "AE");
  EXPECT_TRUE(programState().ResultsOutOfDate);

  currentModel().info.setLock(ModelLock::Exclusion, true);
  select({0});
  // The exclusion lock disables the action even with a row selected, while hiding phrases stays
  // enabled.
  EXPECT_FALSE(action("ToExclusion2")->isEnabled()) << "the exclusion lock";
  EXPECT_TRUE(action("Removetemporarily1")->isEnabled()) << "always offered";
}

TEST_F(PhraseWindowTest, HiddenPhrasesLeaveTheGridUntilTheLimitThenSayItOnce) {
  ScopedInteraction ui;
  select({1, 3});
  // Rows 1 and 3 hide OLD TOWN and CITY HALL; the hidden list keeps them in sorted order.
  action("Removetemporarily1")->trigger();
  EXPECT_EQ(gridPhrases(), (QStringList{"NEW YORK", "BIG APPLE"}));
  EXPECT_EQ(phraseSearch().IgnoredPhrases.ToStringList(), (QStringList{"CITY HALL", "OLD TOWN"}));
  EXPECT_TRUE(ui->texts("message").isEmpty());

  // Just over the limit: the next phrases stay in the grid and the message comes once.
  TStringList& hidden = phraseSearch().IgnoredPhrases;
  // Adds phrases until HiddenPhrasesSize passes kHiddenPhrasesLimit; zero-padding keeps each
  // phrase distinct and in order.
  for (int i = 0; HiddenPhrasesSize(hidden) <= kHiddenPhrasesLimit; ++i)
    hidden.Add(QStringLiteral("PHRASE NUMBER %1 OF A LONG LIST").arg(i, 5, 10, QChar('0')));
  const int count = hidden.Count();
  // Two rows selected over the limit: neither is hidden, the count stays, and the limit message
  // appears only once.
  select({0, 1});
  action("Removetemporarily1")->trigger();
  EXPECT_EQ(gridPhrases(), (QStringList{"NEW YORK", "BIG APPLE"}));
  EXPECT_EQ(hidden.Count(), count);
  EXPECT_EQ(ui->texts("message"), QStringList{kHiddenPhrasesLimitMessage});
}

TEST(HiddenPhrases, ProjectOptionsTextKeepsQuotesAndSeparators) {
  // Character 31 is the unit separator that joins hidden phrases in the project options text.
  const QChar us(31);
  struct Case {
    QStringList phrases;
    QString text;
  } cases[] = {
      {{"los angeles", "new york"}, QString("los angeles") + us + "new york"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{QString("a") + us + "b", "zed"}, QString("\"a") + us + "b\"" + us + "zed"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetSorted(true);
    for (const QString& p : c.phrases) list.Add(p);
    EXPECT_EQ(HiddenPhrasesToText(list), c.text);
    TStringList back;
    back.SetSorted(true);
    // Reading text back replaces what the list held, so this entry must be gone afterwards,
    // including for empty text.
    back.Add("left from another project");
    HiddenPhrasesFromText(c.text, back);
    EXPECT_EQ(back.ToStringList(), c.phrases) << c.text.toStdString();
  }
}

TEST_F(PhraseWindowTest, CategorizationGoesThroughTheAddWordsDialogUnderTheModelsRights) {
  ScopedInteraction ui;
  // The model file must exist for categorization; a missing file disables the action.
  const QString model = test::freshFolder("phrasemodel") + "/m.vmodel";
  test::writeAll(model, "[CATEGORIES]\r\n");
  programState().CurrentModelFile = model;
  select({0, 2});
  EXPECT_FALSE(action("ToCategorization2")->isEnabled()) << "no dialog yet";

  std::vector<AddWordsRequest> asked;
  bool accept = false;
  // The hook records each request and returns the dialog's answer, which the test switches between
  // the two triggers.
  addWordsHooks().showAddWords = [&](const AddWordsRequest& r) {
    asked.push_back(r);
    return accept;
  };
  ASSERT_TRUE(action("ToCategorization2")->isEnabled());
  action("ToCategorization2")->trigger();
  ASSERT_EQ(asked.size(), 1u);
  // The request holds the selected phrases in grid order, with spaces kept.
  EXPECT_EQ(asked[0].items, (QStringList{"NEW YORK", "BIG APPLE"}));
  // A declined dialog leaves all four rows in place.
  EXPECT_EQ(gridPhrases().size(), 4) << "cancelled: nothing changes";
  accept = true;
  action("ToCategorization2")->trigger();
  // An accepted dialog removes the selected rows from the grid.
  EXPECT_EQ(gridPhrases(), (QStringList{"OLD TOWN", "CITY HALL"}));

  select({0});
  currentModel().info.setLock(ModelLock::Inclusion, true);
  EXPECT_FALSE(action("ToCategorization2")->isEnabled()) << "inclusion lock";
  currentModel().info.setLock(ModelLock::Inclusion, false);
  programState().CurrentModelFile = model + ".gone";
  EXPECT_FALSE(action("ToCategorization2")->isEnabled()) << "no model file";
}

TEST_F(PhraseWindowTest, KeywordInContextTakesTheSelectedPhrasesOnlyWhenTheWindowIsThere) {
  // The host is shared state, so it is saved and restored at the end.
  const PhraseWindowHost saved = phraseWindowHost();
  phraseWindowHost().keywordInContext = nullptr;
  select({0, 2});
  // With no keyword-in-context window, the action is disabled even with rows selected.
  EXPECT_FALSE(action("PhraseKwic")->isEnabled());
  QStringList searched;
  phraseWindowHost().keywordInContext = [&](const QString& words) { searched << words; };
  ASSERT_TRUE(action("PhraseKwic")->isEnabled());
  action("PhraseKwic")->trigger();
  // All selected phrases go in one call, joined by semicolons.
  EXPECT_EQ(searched, QStringList{"NEW YORK;BIG APPLE"});
  select({});
  // An empty selection disables the action again.
  EXPECT_FALSE(action("PhraseKwic")->isEnabled());
  phraseWindowHost() = saved;
}

TEST(PhraseRecords, LineAtTheItemsPositionElseFoundByScanning) {
  PhraseSearch& s = phraseSearch();
  s.Clear();
  // Unsorted, so each found phrase keeps its insertion index, which is the line first tried in the
  // file.
  s.FoundPhrases.SetSorted(false);
  for (const char* p : {"NEW YORK", "OLD TOWN", "BIG APPLE"}) s.FoundPhrases.Add(p);
  writeWorkFile("hits.pos", {"NEW YORK\t1\t4", "BIG APPLE\t2\t x \t7", "OLD TOWN\t3", "NEW\t9"});
  GetPhraseRecords(s, "NEW YORK");
  GetPhraseRecords(s, "BIG APPLE");  // its line is not at position 2
  GetPhraseRecords(s, "MISSING");
  ASSERT_TRUE(s.FoundPhrases.Item(0) && s.FoundPhrases.Item(2));
  EXPECT_EQ(s.FoundPhrases.Item(0)->RecordNumbers, (std::vector<std::int32_t>{1, 4}));
  EXPECT_EQ(s.FoundPhrases.Item(2)->RecordNumbers, (std::vector<std::int32_t>{2, 7}));
  QFile::remove(QDir(GetWorkFolder()).filePath("hits.pos"));
  s.Clear();
}

// Sections are "record.sentence"; the target NEW YORK CITY is in 1.1, 2.1 and 3.1.
const QStringList kHits = {
    "NEW YORK\t1.1\t2.1\t5.1",
    "NEW YORK CITY\t1.1\t2.1\t3.1",
    "NEW YORK CITY COUNCIL\t1.1",
    "IN NEW YORK\t1.1\t2.1\t4.1\t5.1\t6.1\t7.1\t8.1",
    "IN NEW YO\t1.1",
    "CITY COUNCIL\t3.1\t9.9",
    "CITY HALL\t8.8\t9.9",
    "OLD TOWN\t1.1",
};

// A, B and C lines: the target, phrases it contains, and phrases that contain it. D and E lines
// need partialOverlaps and count sections shared with the target against the other phrase's total.
TEST(PhraseOverlaps, LinesOfTheNewYorkCityExample) {
  const QChar us(31);
  PhraseOverlapOptions partial;
  partial.partialOverlaps = true;
  // IN NEW YORK shares 1.1 and 2.1 out of its 7 sections, giving (2 / 7); CITY COUNCIL shares 3.1
  // out of 2, giving (1 / 2). CITY HALL shares none, IN NEW YO is not made of whole words, and OLD
  // TOWN yields no line.
  EXPECT_EQ(GetPhraseOverlaps(us + QString("NEW YORK CITY") + us + "OLD TOWN", kHits, partial),
            (QStringList{"A\tNEW YORK CITY", "B\tNEW YORK  (3)", "C\tNEW YORK CITY COUNCIL  (1)",
                         "D\tIN NEW YORK  (2 / 7)", "E\tCITY COUNCIL  (1 / 2)"}));
  EXPECT_EQ(GetPhraseOverlaps(us + QString("NEW YORK CITY"), kHits, PhraseOverlapOptions()),
            (QStringList{"A\tNEW YORK CITY", "B\tNEW YORK  (3)", "C\tNEW YORK CITY COUNCIL  (1)"}));

  // Without its own line the target has no sections: no partial overlap survives.
  QStringList noTarget = kHits;
  // Removes the target's own line, so it has no sections to share.
  noTarget.removeAt(1);
  const QStringList lines = GetPhraseOverlaps(us + QString("NEW YORK CITY"), noTarget, partial);
  // With no A line the partial overlaps are dropped, while B and C still come with their own
  // counts.
  EXPECT_EQ(lines, (QStringList{"B\tNEW YORK  (3)", "C\tNEW YORK CITY COUNCIL  (1)"}));
  TStringList hidden;
  const SuggestionTree tree = BuildSuggestionTree(lines, hidden, {});
  // With no A line the first line becomes the root, and only the C line's group is left under it.
  EXPECT_EQ(tree.root, "NEW YORK  (3)");
  ASSERT_EQ(tree.groups.size(), 1);
  EXPECT_EQ(tree.groups[0].heading, "  IS INCLUDED IN");
}

TEST(PhraseOverlaps, TreeHeadingsHiddenPhrasesAndCounts) {
  const QStringList lines = {"A\tNEW YORK CITY",        "B\tNEW YORK  (3)",
                             "B\tYORK CITY  (2)",       "C\tNEW YORK CITY HALL  (4)",
                             "D\tIN NEW YORK  (2 / 7)", "E\tCITY HALL  (1 / 3)",
                             "F\tBIG APPLE (6)",        "G\tMANHATTAN (12)"};
  TStringList hidden;
  hidden.SetSorted(true);
  // Hidden phrases are matched regardless of case, so YORK CITY is left out of its group.
  hidden.Add("york city");
  const SuggestionTree tree = BuildSuggestionTree(
      lines, hidden, [](const QString& phrase) { return phrase == "MANHATTAN"; });
  EXPECT_EQ(tree.root, "NEW YORK CITY");
  QStringList headings;
  for (const SuggestionGroup& g : tree.groups) headings << g.heading;
  EXPECT_EQ(headings, (QStringList{" RELATED PHRASES", "  INCLUDES", "  IS INCLUDED IN",
                                   "  OVERLAP END OF", "  OVERLAP BEGINNING OF", "RELATED WORDS"}));
  EXPECT_EQ(tree.groups[1].items, QStringList{"NEW YORK  (3)"}) << "a hidden phrase is dropped";
  EXPECT_TRUE(tree.groups[5].items.isEmpty()) << "left out, heading kept";

  // A single count in brackets is read as a number; a shared / total pair or a heading gives -1,
  // so no minimum hides it.
  EXPECT_EQ(SuggestionCount("CITY HALL  (3)"), 3);
  EXPECT_EQ(SuggestionCount("IN NEW YORK  (2 / 7)"), -1);
  EXPECT_EQ(SuggestionCount("  INCLUDES"), -1);
  // The phrase is the text before its bracketed suffix.
  EXPECT_EQ(SuggestionPhrase("IN NEW YORK  (2 / 7)"), "IN NEW YORK");
}

TEST_F(PhraseWindowTest, SuggestionsFollowTheSelectionAndMinFreq) {
  ScopedInteraction ui;
  writeWorkFile("Hits.sec", kHits);
  extractionSettings().isOverlap = true;
  // Replaces the four rows so the selected phrase is the target of the Hits.sec lines.
  phraseSearch().Rows = {row("NEW YORK CITY", 9, 3, 3), row("OLD TOWN", 7, 1),
                         row("CITY HALL", 5, 2)};
  dlg->ShowRows();
  dlg->RightNotebook->setCurrentWidget(dlg->PageOverlap);
  select({0});
  ASSERT_EQ(dlg->OverlapTree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = dlg->OverlapTree->topLevelItem(0);
  EXPECT_EQ(root->text(0), "NEW YORK CITY");
  ASSERT_EQ(root->childCount(), 4);
  EXPECT_EQ(root->child(2)->text(0), "  OVERLAP END OF");
  QTreeWidgetItem* overlap = root->child(2)->child(0);
  // The first child of the first heading is NEW YORK (3), from the B line.
  QTreeWidgetItem* included = root->child(0)->child(0);
  EXPECT_EQ(overlap->text(0), "IN NEW YORK  (2 / 7)");
  // suggestionBuilds counts tree rebuilds, used to tell a new selection from a repeated one.
  const int builds = dlg->suggestionBuilds();

  // A minimum of 5 hides NEW YORK (3) without rebuilding; going back to 1 shows it again.
  dlg->MinSuggestion->setValue(5);
  EXPECT_TRUE(included->isHidden()) << "NEW YORK  (3)";
  EXPECT_FALSE(overlap->isHidden()) << "shared / total is no count";
  dlg->MinSuggestion->setValue(1);
  EXPECT_FALSE(included->isHidden());

  select({0});
  // Selecting the same row again does not rebuild the tree.
  EXPECT_EQ(dlg->suggestionBuilds(), builds) << "same selection, same tree";
  select({1});
  EXPECT_EQ(dlg->suggestionBuilds(), builds + 1);
  EXPECT_EQ(dlg->OverlapTree->topLevelItem(0)->text(0), "OLD TOWN");

  // "Remove from the list" takes the checked suggestion's row out of the grid.
  phraseSearch().Rows << row("CITY COUNCIL", 3, 2);
  dlg->ShowRows();
  select({0});
  root = dlg->OverlapTree->topLevelItem(0);
  QTreeWidgetItem* council = nullptr;
  for (int h = 0; h < root->childCount(); ++h)
    for (int i = 0; i < root->child(h)->childCount(); ++i)
      if (root->child(h)->child(i)->text(0).startsWith("CITY COUNCIL"))
        council = root->child(h)->child(i);
  ASSERT_TRUE(council);
  council->setCheckState(0, Qt::Checked);
  dlg->PhraseOverlapPopupPopup();
  QAction* remove = dlg->PhraseOverlapPopup->findChild<QAction*>("RemoveFromList");
  ASSERT_TRUE(remove->isEnabled());
  remove->trigger();
  // Only the checked suggestion's row leaves the grid; the selected target stays.
  EXPECT_EQ(gridPhrases(), (QStringList{"NEW YORK CITY", "OLD TOWN", "CITY HALL"}));
  extractionSettings().isOverlap = false;
  QFile::remove(QDir(GetWorkFolder()).filePath("Hits.sec"));
}

TEST(PhraseCategories, ThresholdsAndBothSavedForms) {
  PhraseSearch& s = phraseSearch();
  s.Clear();
  s.Rows = {row("NEW YORK", 40, 10), row("OLD TOWN", 30, 35), row("BIG APPLE", 29, 50)};
  // The threshold is exclusive: BIG APPLE at 29 goes, OLD TOWN at 30 stays.
  PhraseCategoryOptions o;  // "Remove phrases with:" frequency below 30
  EXPECT_EQ(PhraseCategoryLines(s, o),
            (QStringList{"NEW_YORK\tNEW_YORK\t1", "OLD_TOWN\tOLD_TOWN\t1"}));
  o.byFrequency = false;
  // By cases instead: NEW YORK with 10 goes, while 35 and 50 stay.
  EXPECT_EQ(PhraseCategoryLines(s, o),
            (QStringList{"OLD_TOWN\tOLD_TOWN\t1", "BIG_APPLE\tBIG_APPLE\t1"}));
  // With removal off every row is kept, whatever the threshold.
  o.removeBelow = false;
  const QStringList all = PhraseCategoryLines(s, o);
  EXPECT_EQ(all.size(), 3);
  o.removeBelow = true;
  o.byFrequency = true;
  const QStringList kept = PhraseCategoryLines(s, o);
  // With true the tree lists every row with spaces; with false it lists only the kept lines, with
  // underscores.
  EXPECT_EQ(PhraseModelTreeLines(s, kept, true),
            (QStringList{"NEW YORK (1)", "OLD TOWN (1)", "BIG APPLE (1)"}));
  EXPECT_EQ(PhraseModelTreeLines(s, kept, false), (QStringList{"NEW_YORK (1)", "OLD_TOWN (1)"}));
  s.Clear();

  const QString models = "/home/u/models";
  // Only the file name is kept: the extension is replaced by .vmodel, and slash or backslash
  // paths, relative or absolute, give just the last part.
  EXPECT_EQ(PhraseModelFile(models, "phrases"), models + "/phrases.vmodel");
  EXPECT_EQ(PhraseModelFile(models, "list.txt"), models + "/list.vmodel");
  EXPECT_EQ(PhraseModelFile(models, "../x"), models + "/x.vmodel");
  EXPECT_EQ(PhraseModelFile(models, "/etc/passwd"), models + "/passwd.vmodel");
  EXPECT_EQ(PhraseModelFile(models, "..\\..\\y"), models + "/y.vmodel");
  // A name of only dots or blanks gives an empty path.
  EXPECT_EQ(PhraseModelFile(models, ".."), QString());
  EXPECT_EQ(PhraseModelFile(models, "  "), QString());
}

TEST(PhraseHandOff, EverythingIsRestoredWhenTheAnalysisFails) {
  TemporaryAnalysisHost& host = temporaryAnalysisHost();
  const TemporaryAnalysisHost saved = host;
  QStringList calls;
  // Each hook records its call, so the order of the whole hand-off can be compared.
  host.createInstance = [&] {
    calls << "create";
    return 7;
  };
  host.setDefaultInstance = [&](int id) { calls << QString("default %1").arg(id); };
  host.processDocuments = [&] {
    calls << QString("run mode %1 %2")
                 .arg(runState().EngineRunMode)
                 .arg(programState().TemporaryDictionaryLines.join('|'));
    // The failure comes after the run mode and the temporary dictionary lines have been set.
    throw std::runtime_error("engine failed");
  };
  host.resetContentAnalysis = [&] {
    calls << "reset";
    programState().TemporaryInstanceId = 0;
  };
  host.allowPageChange = [&](bool allowed) { calls << (allowed ? "pages on" : "pages off"); };
  host.markResultsOutOfDate = [&] { calls << "out of date"; };
  // The exception leaves the constructor only after reset, out of date and pages on have run.
  EXPECT_THROW(PhraseAnalysisScope scope({"A_B\tA_B\t1"}), std::runtime_error);
  EXPECT_EQ(calls, (QStringList{"pages off", "create", "default 7", "run mode 1 A_B\tA_B\t1",
                                "reset", "out of date", "pages on"}));
  // Run mode and the temporary dictionary lines are cleared again after the failure.
  EXPECT_EQ(runState().EngineRunMode, 0);
  EXPECT_TRUE(programState().TemporaryDictionaryLines.isEmpty());

  calls.clear();
  host.processDocuments = [&] { calls << "run"; };
  { PhraseAnalysisScope scope({"A_B\tA_B\t1"}); }
  // A run that succeeds goes through the same steps by the time the scope ends.
  EXPECT_EQ(calls, (QStringList{"pages off", "create", "default 7", "run", "reset", "out of date",
                                "pages on"}));
  host = saved;
}

TEST(PhraseGridSort, TextNumbersAndPercentages) {
  PhraseSearch& s = phraseSearch();
  s.Clear();
  // Rows with only four columns are enough for sorting.
  s.Rows = {
      {"beta", "9", "1", "5.00%"}, {"Alpha", "10", "2", "40.00%"}, {"gamma", "2", "3", "7.50%"}};
  auto firsts = [&] {
    QStringList out;
    for (const QStringList& r : s.Rows) out << r[0];
    return out;
  };
  SortPhraseRows(s, 0, true, false);
  EXPECT_EQ(firsts(), (QStringList{"Alpha", "beta", "gamma"}));
  // Descending by frequency compares numbers (10, 9, 2); as text "9" would come before "2" and
  // "10".
  SortPhraseRows(s, 1, false, false);
  EXPECT_EQ(firsts(), (QStringList{"Alpha", "beta", "gamma"}));
  // Percentages are compared by value (5, 7.5, 40), not as text, where "40.00%" would come first.
  SortPhraseRows(s, 3, true, false);
  EXPECT_EQ(firsts(), (QStringList{"beta", "gamma", "Alpha"}));
  s.Clear();
}

}  // namespace
}  // namespace vx
