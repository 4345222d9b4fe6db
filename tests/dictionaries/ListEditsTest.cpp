// Exclusion list and substitution edits with their journal entries and files,
// and the rules of the controls around the category tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/PanelControls.h"
#include "dictionaries/SubstitutionEdits.h"
#include "platform/AnsiCodec.h"
#include "services/ProgramState.h"

using namespace vx;

namespace {

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// content instead of failing here.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only returns from the helper, so the calling test goes on even when
// the file could not be created.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class ListEditsTest : public ::testing::Test {
 protected:
  // Each test decides which words the engine claims by filling engineWords. TearDown resets the
  // hooks so this lambda, which captures the fixture, does not outlive it.
  void SetUp() override {
    exclusionHooks().excludedByEngine = [this](const QString& w) {
      return engineWords.contains(w);
    };
  }
  void TearDown() override { exclusionHooks() = {}; }

  // Gives the journal's entry codes in order, so one check covers both the number and the kind of
  // entries written.
  QStringList codes() const {
    QStringList out;
    for (const JournalEntry& e : journal.entries()) out << e.code;
    return out;
  }
  // Each substitution row appears as "word=replacement", so an empty row shows as "=".
  QStringList grid() const {
    QStringList out;
    for (const SubstitutionRow& r : model.substitutions) out << r.word + "=" + r.replacement;
    return out;
  }

  // Empty by default, so no word counts as excluded by the engine until a test fills it.
  QStringList engineWords;
  TextProcessingSettings settings;
  // Members initialize in declaration order, so settings is built before model, and model and
  // journal before the editors. A later change to settings (CaseSensitive below) is expected to
  // reach the model.
  TCategorizationModel model{settings};
  ChangeJournal journal;
  ExclusionEditor exclusion{model, journal};
  SubstitutionEditor substitution{model, journal};
  // Lets a test queue answers to questions and read back the texts that were shown, grouped as
  // "message" or "question".
  test::ScopedInteraction script;
};

// --- Exclusion list ------------------------------------------------------------------------

TEST_F(ListEditsTest, ExclusionAdditions) {
  // Typed text is split at CRLF and the trailing empty line is dropped. A blank inside a line
  // becomes "_", and all added words go into one AE entry joined by ';'.
  SCOPED_TRACE("typed lines: a blank inside a line joins, every line one item");
  exclusion.AddTypedText("all right\r\nokay\r\n");
  EXPECT_EQ(model.exclusionList, QStringList({"all_right", "okay"}));
  ASSERT_EQ(codes(), QStringList({"AE"}));
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"all_right;okay"}));

  journal.clear();
  // A word already in the list returns -1 and writes no journal entry. PhrasesExtracted is still
  // cleared.
  model.exclusionList = {"THE"};
  programState().PhrasesExtracted = true;
  EXPECT_EQ(exclusion.AddTextToExclusionList("THE"), -1);
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_FALSE(programState().PhrasesExtracted);

  // Unlike typed text, outer blanks are trimmed and an inner blank splits the text into two words,
  // journaled together as "A;B".
  exclusion.AddTextToExclusionList("  A  B ");
  ASSERT_EQ(journal.size(), 1);
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"A;B"}));

  journal.clear();
  model.exclusionList.clear();
  // The empty string and the repeated "A" are dropped within one batch.
  exclusion.AddWordsToExclusionList({"A", "", "A"});
  EXPECT_EQ(model.exclusionList, QStringList({"A"}));
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"A"}));

  SCOPED_TRACE("a word the engine excludes");
  // AddToExclusionList refuses an engine word and AddTextToExclusionList skips it, yet
  // AddWordsToExclusionList adds it. The two entries counted below come from the two
  // AddWordsToExclusionList calls.
  engineWords = {"ENGINE"};
  EXPECT_FALSE(exclusion.AddToExclusionList("ENGINE"));
  exclusion.AddTextToExclusionList("ENGINE");
  EXPECT_FALSE(model.exclusionList.contains("ENGINE"));
  exclusion.AddWordsToExclusionList({"ENGINE"});
  EXPECT_TRUE(model.exclusionList.contains("ENGINE"));
  EXPECT_TRUE(exclusion.AddToExclusionList("other"));
  EXPECT_EQ(journal.size(), 2);  // the single word writes no entry
}

TEST_F(ListEditsTest, ExclusionRemoveAndEdit) {
  model.exclusionList = {"a", "b", "z"};
  programState().ResultsOutOfDate = false;
  // Remove writes one DE entry holding the removed words and sets ResultsOutOfDate, which was
  // cleared just before.
  exclusion.Remove({"z"});
  EXPECT_EQ(model.exclusionList, QStringList({"a", "b"}));
  EXPECT_TRUE(programState().ResultsOutOfDate);  // the results count the removed word
  ASSERT_EQ(codes(), QStringList({"DE"}));
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"z"}));

  journal.clear();
  // The first field joins the replaced words with a blank. The second is the typed text with its
  // CRLF dropped.
  exclusion.Edit({"a", "b"}, "c\r\n");
  EXPECT_EQ(model.exclusionList, QStringList({"c"}));
  ASSERT_EQ(codes(), QStringList({"EE"}));
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"a b", "c"}));

  // The order is case-insensitive, and on a tie the upper-case form comes first ("A" before "a").
  EXPECT_EQ(SortedExclusionList({"b", "A", "a", "C"}), QStringList({"A", "a", "b", "C"}));
}

TEST_F(ListEditsTest, ExclusionFiles) {
  const QString folder = test::freshFolder("exclusion-files") + "/";
  SCOPED_TRACE("a model file gives only its [EXCLUSION] section");
  // The section ends at the blank line, so nothing from [SUBSTITUTION] or [CATEGORIZATION] is
  // read.
  writeBytes(folder + "m.vmodel",
             "[EXCLUSION]\r\nTHE\r\nOF\r\n\r\n[SUBSTITUTION]\r\nA\tB\r\n[CATEGORIZATION]\r\nX\r\n");
  EXPECT_EQ(ReadExclusionFile(folder + "m.vmodel"), QStringList({"THE", "OF"}));

  SCOPED_TRACE("an .exc file in ANSI and one in UTF-8");
  // The same reader takes both the ANSI and the UTF-8 file, and accented letters come back intact
  // in each.
  writeBytes(folder + "ansi.exc", toAnsi(QString::fromUtf8("café\r\nnaïve\r\n")));
  EXPECT_EQ(ReadExclusionFile(folder + "ansi.exc"),
            QStringList({QString::fromUtf8("café"), QString::fromUtf8("naïve")}));
  writeBytes(folder + "utf8.exc", QString::fromUtf8("café\r\n").toUtf8());
  EXPECT_EQ(ReadExclusionFile(folder + "utf8.exc"), QStringList({QString::fromUtf8("café")}));

  SCOPED_TRACE("export: entry 2 writes .stop in UTF-8, entry 1 .exc in ANSI");
  const QStringList list{QString::fromUtf8("é_t"), "b"};
  // The third argument picks the format and replaces the extension, and the return value is the
  // path actually written. 2 gives .stop in UTF-8 with no BOM (the bytes are compared exactly),
  // and 1 gives .exc in ANSI.
  EXPECT_EQ(WriteExclusionFile(list, folder + "list.exc", 2), folder + "list.stop");
  EXPECT_EQ(readBytes(folder + "list.stop"), QString::fromUtf8("é_t\r\nb\r\n").toUtf8());
  EXPECT_EQ(WriteExclusionFile(list, folder + "other.stop", 1), folder + "other.exc");
  EXPECT_EQ(readBytes(folder + "other.exc"), toAnsi(QString::fromUtf8("é_t\r\nb\r\n")));
  // Reading the .stop file back gives the same list, underscore and accent included.
  EXPECT_EQ(ReadExclusionFile(folder + "list.stop"), list);
}

// --- Substitutions -------------------------------------------------------------------------

TEST_F(ListEditsTest, GridSubstitutionRules) {
  EXPECT_TRUE(substitution.isEmpty());
  // In the default case-insensitive model both sides are stored in upper case in row 0, the empty
  // row. The journal gets the new pair and an empty former target.
  EXPECT_TRUE(substitution.AddGridSubstitution("colour", "color", 0, true, false));
  EXPECT_EQ(grid(), QStringList({"COLOUR=COLOR"}));  // the empty row taken, case rule applied
  ASSERT_EQ(codes(), QStringList({"AS"}));
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"COLOUR=COLOR", ""}));

  SCOPED_TRACE("the same again is refused with a message, quietly when replacing");
  EXPECT_FALSE(substitution.AddGridSubstitution("COLOUR", "COLOR", 0, true, false));
  EXPECT_EQ(script->texts("message"), QStringList({"Substitution already exists!"}));
  EXPECT_FALSE(substitution.AddGridSubstitution("COLOUR", "COLOR", 0, true, true));

  SCOPED_TRACE("another target: asked, No keeps it, Yes replaces and journals the former one");
  // Answers are used in order, so the first call meets No and the second Yes. The Yes entry keeps
  // the former target "COLOR" as its second field.
  script->answers = {mrNo, mrYes};
  EXPECT_FALSE(substitution.AddGridSubstitution("colour", "tint", 0, true, false));
  EXPECT_TRUE(substitution.AddGridSubstitution("colour", "tint", 0, true, false));
  EXPECT_EQ(grid(), QStringList({"COLOUR=TINT"}));
  EXPECT_EQ(journal.entries().back().fields, QStringList({"COLOUR=TINT", "COLOR"}));

  SCOPED_TRACE("case sensitive models keep the case");
  // Turned on after the model was built and still in force: the pair keeps its case, goes into a
  // new row 1, and the lookup matches exact case only.
  settings.CaseSensitive = true;
  substitution.AddGridSubstitution("Grey", "gray", 0, false, true);
  EXPECT_EQ(grid(), QStringList({"COLOUR=TINT", "Grey=gray"}));
  EXPECT_EQ(substitution.SubGridIndexof("grey"), -1);
  EXPECT_EQ(substitution.SubGridIndexof("Grey"), 1);

  SCOPED_TRACE("removing every row leaves one empty row and one DS per row");
  journal.clear();
  // Rows are given in descending order. One DS is written per row, in the order given, so the
  // first entry is row 1's "Grey=gray". Removing the last row leaves an empty row, never an empty
  // grid.
  substitution.RemoveRows({1, 0});
  EXPECT_EQ(grid(), QStringList({"="}));
  EXPECT_EQ(codes(), QStringList({"DS", "DS"}));
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"Grey=gray"}));
  EXPECT_TRUE(substitution.isEmpty());
}

// Each case starts from A=X, B=C. mrNone queues no answer, and an empty message string means
// nothing may be shown. When the new word belongs to row 1, Yes gives row 1 the target and leaves
// row 0 alone, while No changes nothing.
TEST_F(ListEditsTest, EditRowTable) {
  struct Case {
    const char* name;
    int row;
    const char* from;
    const char* to;
    int answer;
    QStringList expected;
    const char* message;
  } cases[] = {
      {"own word", 0, "A", "Z", mrNone, {"A=Z", "B=C"}, ""},
      {"a new word", 0, "N", "Z", mrNone, {"N=Z", "B=C"}, ""},
      {"another row's word, Yes: that row takes the target",
       0,
       "B",
       "Z",
       mrYes,
       {"A=X", "B=Z"},
       ""},
      {"another row's word, No", 0, "B", "Z", mrNo, {"A=X", "B=C"}, ""},
      {"the same substitution",
       0,
       "B",
       "C",
       mrNone,
       {"A=X", "B=C"},
       "A substitution already exists!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.substitutions = {{"A", "X"}, {"B", "C"}};
    // Drops the answers and texts of the previous case, so each case sees only its own.
    script->clear();
    if (c.answer != mrNone) script->answers = {c.answer};
    substitution.EditRow(c.row, c.from, c.to);
    EXPECT_EQ(grid(), c.expected);
    // join("") makes "no message" compare equal to the empty expected text.
    EXPECT_EQ(script->texts("message").join(""), QString(c.message));
  }
}

TEST_F(ListEditsTest, SubstitutionImportAndExport) {
  const QString folder = test::freshFolder("substitution-files") + "/";
  SCOPED_TRACE("TAB file: header skipped, field 5 ignored, other target replaced and counted");
  model.substitutions = {{"GREY", "GRAY"}};
  // The header row is skipped and the fifth field is ignored. Rows with an empty word or an empty
  // replacement are dropped. grey→silver replaces GREY=GRAY in place and COLOUR=COLOR is appended,
  // and both count toward the returned 2.
  writeBytes(folder + "in.tab",
             "SUBSTITUTE\tWITH\r\ncolour\tcolor\r\ngrey\tsilver\t\t\t7\r\n\tempty\r\nx\t\r\n");
  // The single scripted Yes answers the import's question, whose text must mention appending.
  script->answers = {mrYes};
  EXPECT_EQ(substitution.ImportPairs(ReadSubstitutionFile(folder + "in.tab")), 2);
  EXPECT_EQ(grid(), QStringList({"GREY=SILVER", "COLOUR=COLOR"}));
  EXPECT_EQ(script->texts("message"), QStringList({"2 item(s) added!"}));
  EXPECT_TRUE(script->texts("question").join("").contains("append"));

  SCOPED_TRACE("a file with nothing in it");
  script->clear();
  writeBytes(folder + "empty.tsv", "");
  // An empty file returns 0 and shows the two messages in this order.
  EXPECT_EQ(substitution.ImportPairs(ReadSubstitutionFile(folder + "empty.tsv")), 0);
  EXPECT_EQ(script->texts("message"), QStringList({"No substitution", "No new substitutions!"}));

  SCOPED_TRACE("the .tab export reads back the same substitutions");
  // Format 2 writes .tab whatever extension is given, and the returned path is the one to read
  // back.
  const QString written = WriteSubstitutionFile(model, folder + "out.csv", 2);
  EXPECT_EQ(written, folder + "out.tab");
  // A separate model, settings and journal, so the import starts from an empty grid. Yes is
  // scripted for the import's question.
  TextProcessingSettings s2;
  TCategorizationModel copy{s2};
  ChangeJournal j2;
  SubstitutionEditor e2{copy, j2};
  script->answers = {mrYes};
  e2.ImportPairs(ReadSubstitutionFile(written));
  EXPECT_EQ(copy.substitutions, model.substitutions);

  SCOPED_TRACE("CSV export quotes a field with a comma");
  model.substitutions = {{"A, B", "C"}};
  // Format 1 adds .csv to a name with no extension. The field holding a comma is quoted, lines end
  // in CRLF and no BOM is written.
  WriteSubstitutionFile(model, folder + "q", 1);
  EXPECT_EQ(readBytes(folder + "q.csv"), QByteArray("SUBSTITUTE,WITH\r\n\"A, B\",C\r\n"));

  SCOPED_TRACE("a model file gives its [SUBSTITUTION] section");
  // Only the [SUBSTITUTION] pairs are read, each split at the tab.
  writeBytes(folder + "m.vmodel", "[EXCLUSION]\r\nTHE\r\n\r\n[SUBSTITUTION]\r\nA\tB\r\n");
  EXPECT_EQ(ReadSubstitutionFile(folder + "m.vmodel"), (std::vector<SubstitutionPair>{{"A", "B"}}));
}

TEST_F(ListEditsTest, LexiconExceptions) {
  const QString folder = test::freshFolder("lexicon") + "/";
  // These globals, not the fixture's settings, pick the file
  // <LexiconFolder>/<LemmatizationList>.lex.
  modelFileState().LexiconFolder = folder;
  textSettings().LemmatizationList = "english";
  AddLemmaException("MICE", "MOUSE");
  AddLemmaException("GEESE", "GOOSE");
  // A second exception for MICE replaces the first, and the file is kept sorted by word with CRLF
  // line ends.
  AddLemmaException("MICE", "MICE");
  EXPECT_EQ(readBytes(folder + "english.lex"), QByteArray("GEESE=GOOSE\r\nMICE=MICE\r\n"));
  // The second removal finds nothing and returns false. Only the removal reaches the fixture's
  // journal, with kLexiconMark where a substitution would hold its former target.
  EXPECT_TRUE(substitution.RemoveLemmaException("GEESE", true));
  EXPECT_FALSE(substitution.RemoveLemmaException("GEESE", true));
  EXPECT_EQ(readBytes(folder + "english.lex"), QByteArray("MICE=MICE\r\n"));
  ASSERT_EQ(journal.size(), 1);
  EXPECT_EQ(journal.entries()[0].fields, QStringList({"GEESE=GOOSE", kLexiconMark}));
}

// --- Controls around the tree --------------------------------------------------------------

TEST_F(ListEditsTest, AdjustMinFreqTable) {
  // Each case sets the settings before AdjustMinFreq and lists what they must be after it.
  // ForceInclude 0 is unchecked, 1 checked and 2 grayed. Nothing changes for criteria 0 to 2 or
  // with MaxItems off. Otherwise inclusion by frequency is raised to 10. Inclusion by case
  // occurrence, or no inclusion, forces removal on at 10 or more. The message appears only when
  // postprocessingShown is true and something changed.
  struct Case {
    const char* name;
    int criterion;
    bool maxItems;
    int forceInclude;
    bool minStatF;
    int minStat;
    bool forceExclude;
    int minStat2;
    bool postprocessingShown;
    // Expected.
    int minStatAfter;
    bool forceExcludeAfter;
    int minStat2After;
    bool message;
  } cases[] = {
      {"criterion among the first three", 1, true, 0, true, 5, false, 5, true, 5, false, 5, false},
      {"keep-maximum off", 4, false, 0, true, 5, false, 5, true, 5, false, 5, false},
      {"no inclusion, no removal: removal on with 10", 3, true, 0, true, 30, false, 30, true, 30,
       true, 10, true},
      {"the same, other tab: no message", 3, true, 0, true, 30, false, 30, false, 30, true, 10,
       false},
      {"removal on at 25 is left alone", 3, true, 0, true, 30, true, 25, true, 30, true, 25, false},
      {"removal off at 25 comes on with 10", 3, true, 0, true, 30, false, 25, true, 30, true, 10,
       true},
      {"removal on at 5 is raised", 3, true, 0, true, 30, true, 5, true, 30, true, 10, true},
      {"inclusion by frequency below 10 is raised", 3, true, 1, true, 4, false, 30, true, 10, false,
       30, true},
      {"inclusion by frequency at 10 stays", 3, true, 1, true, 10, false, 30, true, 10, false, 30,
       false},
      {"inclusion by case occurrence below 10: removal forced", 3, true, 1, false, 4, false, 30,
       true, 4, true, 10, true},
      {"inclusion by case occurrence, removal holds", 3, true, 1, false, 4, true, 12, true, 4, true,
       12, false},
      {"grayed inclusion counts as unchecked", 3, true, 2, true, 4, false, 30, true, 4, true, 10,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextProcessingSettings s;
    s.MaxItemCriteria = c.criterion;
    s.MaxItems = c.maxItems;
    s.ForceInclude = c.forceInclude;
    s.MinStatF = c.minStatF;
    s.MinStat = c.minStat;
    s.ForceExclude = c.forceExclude;
    s.MinStat2 = c.minStat2;
    // Reset before each call so the check below proves that turning removal on also sets
    // MinStatF2.
    s.MinStatF2 = false;
    script->clear();
    AdjustMinFreq(s, c.postprocessingShown);
    EXPECT_EQ(s.MinStat, c.minStatAfter);
    EXPECT_EQ(s.ForceExclude, c.forceExcludeAfter);
    EXPECT_EQ(s.MinStat2, c.minStat2After);
    if (c.forceExcludeAfter && !c.forceExclude) EXPECT_TRUE(s.MinStatF2);
    EXPECT_EQ(script->texts("message"),
              c.message ? QStringList({"Minimum frequency set to 10 or more!"}) : QStringList());
  }
}

TEST_F(ListEditsTest, TreePanelHelpers) {
  settings.AsShown = 1;
  settings.CategorizationActive = true;
  // The second argument is true for an empty tree, which the existing note ties to the "Up to
  // level" control. The helper also writes settings.AsShown, which is 0 after both calls.
  EXPECT_FALSE(AsShownChange(settings, false).includeLevelVisible);
  EXPECT_TRUE(AsShownChange(settings, true).includeLevelVisible);  // empty tree: "Up to level"
  EXPECT_EQ(settings.AsShown, 0);

  // Leading tabs give the depth and "(n)" the weight of an entry.
  model.tree.fromTabLines(
      {"Zeta", "\tb (1)", "\tSub", "\t\ty (1)", "\t\tx (1)", "\ta (2)", "Alpha", "\tq (1)"});
  CategoryTree& t = model.tree;
  // With false the children are sorted within each category and the top level keeps Zeta before
  // Alpha. With true the top level is sorted too.
  SortCategoryTree(t, false);
  EXPECT_EQ(t.toTabLines(), QStringList({"Zeta", "\ta (2)", "\tb (1)", "\tSub", "\t\tx (1)",
                                         "\t\ty (1)", "Alpha", "\tq (1)"}));
  SortCategoryTree(t, true);
  EXPECT_EQ(t.toTabLines().first(), "Alpha");

  std::vector<const CategoryItem*> selected;
  // Every item except Sub is selected, the categories Zeta and Alpha included. The tree order
  // after sorting is Alpha, q, Zeta, a, b, Sub, x, y.
  for (CategoryItem* item : t.items())
    if (item->text != "Sub") selected.push_back(item);
  QString text;
  // The two categories are not counted, weights are stripped, and the items are joined by the
  // separator.
  EXPECT_EQ(GetValidListItems(selected, text, ";"), 5);
  EXPECT_EQ(text, "y;x;b;a;q");  // from the last selected to the first

  // Afterwards the entry a is expected with weight 1 instead of 2. TopLevelEntriesText puts each
  // top category's direct children on one line joined by ",", Alpha's line before Zeta's, and
  // names Sub with no weight.
  TrimTreeForTesting(t);
  EXPECT_TRUE(t.toTabLines().contains("\ta (1)"));
  EXPECT_EQ(TopLevelEntriesText(t), "q (1)\r\na (1),b (1),Sub");
}

}  // namespace
