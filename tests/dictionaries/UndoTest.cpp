// Taking back dictionary edits, their descriptions, the journal file beside
// the model, and the rules of the small entry dialogs.
#include <gtest/gtest.h>

#include <QFile>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/EntryDialogs.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/SubstitutionEdits.h"
#include "dictionaries/TextLines.h"
#include "dictionaries/TreeEdits.h"
#include "dictionaries/Undo.h"
#include "services/Folders.h"
#include "services/Settings.h"

using namespace vx;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so in state() a missing
// lexicon file compares equal to an empty one.
QByteArray undoReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The three editors and the undo service all work on the same model and journal, so an entry
// recorded by any editor is one UndoService can take back. Members are built in declaration order,
// so settings must come before model, and model and journal before the editors that take them.
class UndoTest : public ::testing::Test {
 public:
  void SetUp() override {
    // No word counts as excluded by the engine during these tests; TearDown resets the hooks so
    // later tests see the defaults again.
    exclusionHooks().excludedByEngine = [](const QString&) { return false; };
    folder = test::freshFolder("undo") + "/";
    // The lexicon folder points into the fresh folder, so the lexicon file read by state() is
    // written there and starts out absent.
    modelFileState().LexiconFolder = folder;
    textSettings().LemmatizationList = "english";
    modelFile = folder + "model.vmodel";
    // An empty model file is created; the assertion stops the test if the fresh folder cannot be
    // written.
    QFile f(modelFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  void TearDown() override { exclusionHooks() = {}; }

  // Puts the model back into one known state: category A holding x, y and zz, category B holding
  // z, two exclusion words, one substitution and one lemma exception. Each case calls it first, so
  // cases never see each other's edits.
  void start() {
    model.tree.fromTabLines({"A", "\tx (1)", "\ty (1)", "\tzz (1)", "B", "\tz (1)"});
    model.exclusionList = {"THE", "OF"};
    model.substitutions = {{"COLOUR", "COLOR"}};
    // Called only after the tree has been filled from the tab lines, so it works on the items just
    // built.
    tree.UpdateExistingWords();
    // This writes the lexicon file that state() compares, so the "removed lexicon exception" case
    // has something to take back.
    AddLemmaException("MICE", "MOUSE");
    // Ties the undo service to this model file; in JournalFileBesideTheModel, loading another
    // model's file leaves the journal empty.
    undo.LoadChange(modelFile);
  }
  // Everything an undo may touch.
  QStringList state() const {
    // The "|" markers keep a value from sliding unnoticed from one part into the next when two
    // states are compared as flat lists.
    QStringList out = model.tree.toTabLines();
    out << "|" << model.exclusionList << "|";
    for (const SubstitutionRow& r : model.substitutions) out << r.word + "=" + r.replacement;
    out << "|" << QString::fromUtf8(undoReadBytes(LexiconFileName()));
    return out;
  }
  CategoryItem* item(const QString& path) { return model.tree.findByFullName(path); }

  QString folder, modelFile;
  TextProcessingSettings settings;
  TCategorizationModel model{settings};
  ChangeJournal journal;
  TreeEditor tree{model, journal};
  ExclusionEditor exclusion{model, journal};
  SubstitutionEditor substitution{model, journal};
  UndoService undo{model, journal, tree, exclusion, substitution};
  test::ScopedInteraction script;
};

// Each case starts fresh, makes exactly one edit, checks the code it journals, then undoes it and
// requires the whole state to match the state before the edit.
TEST_F(UndoTest, EveryCodeTakenBack) {
  struct Case {
    const char* name;
    const char* code;
    std::function<void(UndoTest&)> edit;
    std::vector<int> answers;  // the edit's questions, then the undo's
  } cases[] = {
      {"new substitution", "AS",
       [](UndoTest& t) { t.substitution.AddGridSubstitution("grey", "gray", 0, true, false); }},
      {"replaced target",
       "AS",
       [](UndoTest& t) { t.substitution.AddGridSubstitution("colour", "tint", 0, true, false); },
       {mrYes, mrYes}},
      {"removed substitution", "DS", [](UndoTest& t) { t.substitution.RemoveRows({0}); }},
      {"removed lexicon exception", "DS",
       [](UndoTest& t) { t.substitution.RemoveLemmaException("MICE", true); }},
      {"added exclusion words", "AE",
       [](UndoTest& t) { t.exclusion.AddTextToExclusionList("AND IS"); }},
      {"removed exclusion word", "DE", [](UndoTest& t) { t.exclusion.Remove({"OF"}); }},
      {"edited exclusion word", "EE", [](UndoTest& t) { t.exclusion.Edit({"OF"}, "off\r\nup"); }},
      {"added words", "AA", [](UndoTest& t) { t.tree.AddAllInclusionWOrds("w\nv", "\\B", {}); }},
      {"deleted word", "DA", [](UndoTest& t) { t.tree.Remove({t.item("\\B\\z (1)")}); }},
      {"deleted category from the initial version",
       "DA",
       [](UndoTest& t) { t.tree.Remove({t.item("\\B")}); },
       {mrYes, mrYes}},
      {"renamed category", "CA",
       [](UndoTest& t) { t.tree.EditCategory(*t.item("\\B"), "C", false, false, {}); }},
      {"word changed in place", "EA",
       [](UndoTest& t) { t.tree.EditWords({t.item("\\A\\x (1)")}, "w", "\\A"); }},
      {"word changed into another category", "EA",
       [](UndoTest& t) { t.tree.EditWords({t.item("\\A\\x (1)")}, "w\nv", "\\B"); }},
      {"moved to the top level", "MA",
       [](UndoTest& t) { t.tree.MoveTreeItem(t.item("\\B\\z (1)"), nullptr); }},
      {"moved from the top level", "MA",
       [](UndoTest& t) { t.tree.MoveTreeItem(t.item("\\B"), t.item("\\A")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    const QStringList before = state();
    script->clear();
    script->answers.assign(c.answers.begin(), c.answers.end());
    c.edit(*this);
    // ASSERT rather than EXPECT, because entries()[0] below would be out of range on an empty
    // journal.
    ASSERT_EQ(journal.size(), 1);
    EXPECT_EQ(journal.entries()[0].code, c.code);
    // Guards against an edit that changed nothing, which would let the comparison after the undo
    // pass trivially.
    EXPECT_NE(state(), before);
    EXPECT_TRUE(undo.PerformUndo(0, false));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(script->answers.empty());
    EXPECT_FALSE(script->texts("message").contains("Cannot perform this operation!"));
    EXPECT_TRUE(undo.LoadUndo(false).empty());  // the undone entry is marked until closing
    // Closing drops the entries marked by the undo, which is why the journal is empty afterwards.
    undo.Closed();
    EXPECT_TRUE(journal.isEmpty());
  }
}

TEST_F(UndoTest, Refusals) {
  start();
  // AND is added and then removed again, so undoing the add has nothing left to take back and is
  // refused with a message.
  exclusion.AddTextToExclusionList("AND");
  exclusion.RemoveWords({"AND"});
  EXPECT_FALSE(undo.PerformUndo(0, true));
  EXPECT_EQ(script->texts("message"), QStringList({"Cannot perform this operation!"}));
  EXPECT_EQ(journal.size(), 1);  // the entry stays

  SCOPED_TRACE("a deleted word filed elsewhere meanwhile, overlaps off");
  // Drops the AND entry left from the first part, so the next undo concerns the deletion of z.
  journal.clear();
  tree.Remove({item("\\B\\z (1)")});
  tree.AddInclusionWord("z", "\\A", {}, 0, true);
  script->clear();
  EXPECT_FALSE(undo.PerformUndo(0, true));
  EXPECT_EQ(script->texts("message"), QStringList({"Cannot perform this operation!"}));

  SCOPED_TRACE("no initial version of the model");
  start();
  // Removed after start(), so the undo below finds no initial version of the model to restore
  // category B from.
  QFile::remove(UndoService::InitialTreeFileName(modelFile));
  // Two answers for deleting the top-level category, matching the case list; the single answer
  // queued below is for the undo.
  script->answers = {mrYes, mrYes};
  tree.Remove({item("\\B")});
  script->clear();
  script->answers = {mrYes};
  EXPECT_FALSE(undo.PerformUndo(0, true));
  EXPECT_EQ(script->texts("error").size(), 1);
  // After the error the tree still lacks B: a failed undo changes nothing.
  EXPECT_EQ(model.tree.toTabLines(), QStringList({"A", "\tx (1)", "\ty (1)", "\tzz (1)"}));
}

TEST_F(UndoTest, UndoByIdRemovesForGood) {
  start();
  // The id returned by the add is what PerformUndoFromId looks up; an id the journal does not
  // hold, such as 12345, returns false.
  const int id = exclusion.AddTextToExclusionList("AND");
  int dropped = -1;
  undoHooks().removeDropUndoLines = [&](int undoId) { dropped = undoId; };
  EXPECT_TRUE(undo.PerformUndoFromId(id, true));
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_EQ(dropped, id);
  EXPECT_FALSE(undo.PerformUndoFromId(12345, true));
  // Reset because the hook captures the local dropped by reference, and that variable dies at the
  // end of this test.
  undoHooks() = {};
}

// Journal lines are a code, a time and tab-separated fields. An empty last field turns "AS" into a
// plain add instead of a replace, an empty category shows as <ROOT>, the count suffix such as "
// (1)" is left out of word names, and a line break inside a field is shown as ";".
TEST_F(UndoTest, Descriptions) {
  struct Case {
    const char* line;
    const char* process;
    const char* operation;
  } cases[] = {
      {"AS\t1\tA=B\tC", "Substitution", "Replace C by A=B"},
      {"AS\t1\tA=B\t", "Substitution", "Add A=B"},
      {"DS\t1\tA=B", "Substitution", "Remove \"A=B\""},
      {"AE\t1\tX;Y", "Exclusion list", "Add \"X;Y\""},
      {"DE\t1\tX Y", "Exclusion list", "Remove \"X Y\""},
      {"EE\t1\ta b\tc", "Exclusion list", "Change \"a b\" into \"c\""},
      {"AA\t1\tw;v (2)\t\\B", "Categorization", "Add w;v into category \\B"},
      {"AA\t1\tw\t", "Categorization", "Add w into category <ROOT>"},
      {"DA\t1\tz (1)\t\\B", "Categorization", "Remove \\B\\z"},
      {"CA\t1\tB\tC\t\\B", "Categorization", "Change category B into C"},
      {"EA\t1\t\\A\\x (1)\t\\A\tw\nv", "Categorization", "Change item \\A\\x into \\A\\w;v"},
      {"MA\t1\t\\B\\z (1)\t\\z (1)", "Categorization", "Move \\B\\z to \\z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto e = JournalEntry::fromLine(c.line);
    ASSERT_TRUE(e);
    const auto [process, operation] = UndoService::GetUndoDescription(*e);
    EXPECT_EQ(process, c.process);
    EXPECT_EQ(operation, c.operation);
  }
  // Converting a time to the journal form and back must give the same minute.
  const QDateTime t =
      UndoService::JournalDateTime(JournalTime(QDateTime(QDate(2026, 3, 4), QTime(13, 30))));
  EXPECT_EQ(t, QDateTime(QDate(2026, 3, 4), QTime(13, 30)));
}

TEST_F(UndoTest, ListingWithPriorChanges) {
  QFile chg(UndoService::JournalFileName(modelFile));
  ASSERT_TRUE(chg.open(QIODevice::WriteOnly));
  // The two prior lines use a comma and a dot as decimal separator, and both must be read.
  chg.write("AE\t46000,5\tOLD\r\nDE\t46001.25\tGONE\r\n");
  chg.close();
  start();
  exclusion.AddTextToExclusionList("NEW");
  exclusion.AddTextToExclusionList("NEWER");
  // Without prior changes only this session's two entries are listed; with them all four come
  // back, newest first.
  EXPECT_EQ(undo.LoadUndo(false).size(), 2u);
  const std::vector<UndoRow> rows = undo.LoadUndo(true);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].operation, "Add \"NEWER\"");
  EXPECT_EQ(rows[2].operation, "Remove \"GONE\"");
  // Prior entries are addressed from kPriorAddress on in file order, so GONE, the second line of
  // the file, is kPriorAddress + 1.
  EXPECT_EQ(rows[2].address, kPriorAddress + 1);
  EXPECT_EQ(rows[3].operation, "Add \"OLD\"");
  EXPECT_TRUE(rows[2].newDay);
  // All four entries belong to the exclusion list, so filtering on "S" lists none.
  undo.processFilter = "S";
  EXPECT_TRUE(undo.LoadUndo(true).empty());
  undo.processFilter.clear();

  SCOPED_TRACE("a prior entry undone");
  // A prior entry is undone through its listed address; GONE comes back and the listing shrinks
  // from four rows to three.
  EXPECT_TRUE(undo.PerformUndo(kPriorAddress + 1, false));
  EXPECT_TRUE(model.exclusionList.contains("GONE"));
  EXPECT_EQ(undo.LoadUndo(true).size(), 3u);
}

TEST_F(UndoTest, JournalFileBesideTheModel) {
  const QString chg = UndoService::JournalFileName(modelFile);
  auto lines = [&] { return ReadTextFileLines(chg).lines; };
  start();
  exclusion.AddTextToExclusionList("ONE");
  // With logging off nothing is written, although ONE is already in the journal.
  undo.SaveChange(modelFile, false);
  EXPECT_FALSE(QFile::exists(chg));  // logging off

  undo.SaveChange(modelFile, true);
  exclusion.AddTextToExclusionList("TWO");
  undo.SaveChange(modelFile, true);
  // ONE, still unsaved, is written by the first logged save; saving again after TWO appends only
  // TWO.
  ASSERT_EQ(lines().size(), 2);  // each entry once, also without a journal before
  EXPECT_TRUE(lines()[1].endsWith("\tTWO"));

  SCOPED_TRACE("a new run of the model keeps the file's lines first");
  // start() loads the two lines already in the file, and the two saves after THREE leave three
  // lines, not five.
  start();
  exclusion.AddTextToExclusionList("THREE");
  undo.SaveChange(modelFile, true);
  undo.SaveChange(modelFile, true);
  ASSERT_EQ(lines().size(), 3);

  SCOPED_TRACE("Clear with prior changes shown: the next write starts afresh");
  undo.LoadUndo(true);
  // Clear while prior changes are listed makes the next save rewrite the file with only FOUR.
  undo.Clear(true);
  exclusion.AddTextToExclusionList("FOUR");
  undo.SaveChange(modelFile, true);
  ASSERT_EQ(lines().size(), 1);
  EXPECT_TRUE(lines()[0].endsWith("\tFOUR"));

  SCOPED_TRACE("another model's entries never reach this journal");
  const QString other = folder + "other.vmodel";
  QFile(other).open(QIODevice::WriteOnly);
  exclusion.AddTextToExclusionList("FIVE");
  // Loading another model empties the journal, so FIVE is never saved to either file.
  undo.LoadChange(other);
  EXPECT_TRUE(journal.isEmpty());
  exclusion.AddTextToExclusionList("SIX");
  undo.SaveChange(other, true);
  EXPECT_EQ(ReadTextFileLines(UndoService::JournalFileName(other)).lines.size(), 1);
  EXPECT_EQ(lines().size(), 1);

  SCOPED_TRACE("a field with line breaks stays one line");
  // The "\r\n" inside the field is written as ";", keeping the entry on one line of the journal
  // file.
  journal.record("EA", {"\\A\\x (1)", "\\A", "w\r\nv"});
  undo.SaveChange(other, true);
  EXPECT_TRUE(ReadTextFileLines(UndoService::JournalFileName(other)).lines.last().endsWith("w;v"));
}

TEST(EntryDialogsTest, Rules) {
  // The expected values match scaling each channel by 0.85: 200 gives 170 and 0 stays 0.
  EXPECT_EQ(DarkenColor(QColor(200, 101, 0)), QColor(170, 86, 0));  // 85.85 rounds to 86
  EXPECT_TRUE(SubstitutionOkEnabled("a", "b"));
  // OK is disabled when the two texts are equal once spaces are trimmed, and when the replacement
  // is blank.
  EXPECT_FALSE(SubstitutionOkEnabled(" a", "a "));
  EXPECT_FALSE(SubstitutionOkEnabled("a", " "));
  // A typed letter stays lower case when the text starts with "^" or when the third argument is
  // true, and is upper-cased otherwise; with that argument true, a space becomes "_".
  EXPECT_EQ(NewWordsTypedChar(u'a', "^ab", false), QChar(u'a'));
  EXPECT_EQ(NewWordsTypedChar(u'a', "ab", false), QChar(u'A'));
  EXPECT_EQ(NewWordsTypedChar(u'a', "ab", true), QChar(u'a'));
  EXPECT_EQ(NewWordsTypedChar(u' ', "ab", true), QChar(u'_'));
  // Pasting turns spaces inside a line into "_", drops blank lines and turns "\r\n" into "\n",
  // with no line break left at the end.
  EXPECT_EQ(NewWordsPasteText("all right\r\n\r\nokay\n"), "all_right\nokay");
  EXPECT_EQ(GetMemoLabel(DefaultMemoLabels(), u'2'), "To further discuss");
  // A digit with no label gives an empty string, not an error.
  EXPECT_EQ(GetMemoLabel(DefaultMemoLabels(), u'6'), "");
}

TEST(EntryDialogsTest, ProjectLabelsWin) {
  const QString folder = test::freshFolder("memos") + "/";
  programFolders().ProgramIniFile = folder + "verbolex.ini";
  // With no project file set, labels come from the program ini; the third label is still the
  // default.
  OptionsFileName().clear();
  WriteIniString("MEMOS", "L1", "Program one");
  WriteIniString("MEMOS", "L2", "Program two");
  EXPECT_EQ(LoadMemoLabels().mid(0, 3),
            QStringList({"Program one", "Program two", "To further discuss"}));
  OptionsFileName() = folder + "project.vpj";
  WriteProjectString("MEMOS", "L1", "Project one");
  // Once a project file is set, its L1 wins while L2 still comes from the program ini.
  EXPECT_EQ(LoadMemoLabels().mid(0, 2), QStringList({"Project one", "Program two"}));
  KeepMemoLabels({"a", "b", "c", "d", "e", "f"});
  OptionsFileName().clear();
  // The labels kept while the project was set are read back after it is cleared, so the first
  // label is now "a".
  EXPECT_EQ(LoadMemoLabels().first(), "a");
}

}  // namespace
