/*
 * Tests model files: LoadCategorizationProcess fills a TCategorizationModel and its
 * TextProcessingSettings from a text file in bracketed sections, SaveCategorizationProcess writes
 * them back, and CategorizationProcessLines gives the lines to be written. Before each test the
 * fixture fills the model's entry lists, against which loaded combo values are matched, and makes
 * a fresh folder; after each test it resets the model hooks. The last argument of load and save,
 * when true, also writes and reads the processing options. Messages shown during a load or save
 * are recorded by the scripted interaction and checked by their text.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/ProcessFile.h"
#include "dictionaries/TextLines.h"

using namespace vx;

namespace {

// Encodes the lines as UTF-8 with a byte-order mark, the form in which load() writes its files.
QByteArray withBom(const QStringList& lines) { return EncodeUtf8Lines(lines, true); }

class ProcessFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With StartingUp cleared a model description is shown at once instead of being kept in
    // pendingDescription, as the description test shows.
    programState().StartingUp = false;
    // Loaded combo values are looked up in these lists: a match ignoring case takes the entry's
    // spelling, and a value found in none of them is dropped.
    model.entries.StemmingLanguage = {"English", "French"};
    model.entries.LemmatizationList = {"English lemmas"};
    model.entries.PreprocessingList = {"Clean HTML"};
    model.entries.ThesaurusList = {"None", "English"};
    model.entries.ThesaurusList2 = {"None", "English"};
    model.entries.PredictingVar = {"AGE", "GENDER"};
    folder = test::freshFolder("vmodel");
  }
  // Resets hooks a test has set so they cannot fire in later tests.
  void TearDown() override { modelHooks() = ModelHooks{}; }

  // Writes the lines as a model file and loads it.
  void load(const QStringList& lines, bool withOptions = false) {
    // Always the same name in the fixture folder, so each load overwrites the file of the previous
    // one.
    const QString file = folder + "/in.vmodel";
    test::writeAll(file, withBom(lines));
    LoadCategorizationProcess(model, file, withOptions);
  }

  TextProcessingSettings settings;
  TCategorizationModel model{settings};
  QString folder;
  test::ScopedInteraction script;
};

TEST_F(ProcessFileTest, UnchangedFileIsWrittenBackByteIdentical) {
  const QString source = test::fixture("dictionaries/emotions.vmodel");
  LoadCategorizationProcess(model, source, false);

  EXPECT_EQ(model.exclusionList, QStringList({"A", "THE", "OF*"}));
  EXPECT_EQ(model.substitutions,
            (std::vector<SubstitutionRow>{{"COLOUR", "COLOR"}, {"GREY", "GRAY"}}));
  EXPECT_EQ(model.tree.count(), 11);
  ASSERT_NE(model.tree.selected(), nullptr);
  EXPECT_EQ(model.tree.selected()->text, "HAPPY (1)");
  EXPECT_TRUE(model.tree.itemAt(0)->expanded);
  EXPECT_TRUE(model.tree.itemAt(1)->expanded);
  EXPECT_FALSE(model.tree.itemAt(4)->expanded);
  EXPECT_TRUE(settings.SubstitutionActive);
  EXPECT_FALSE(settings.ExclusionActive);
  EXPECT_EQ(settings.IncludeLevel, 2);
  EXPECT_TRUE(settings.StemmingActive);
  EXPECT_EQ(settings.StemmingLanguage, "English");
  EXPECT_EQ(settings.ValidChar2, "'-");
  EXPECT_TRUE(settings.ValidChar3.isEmpty());
  EXPECT_EQ(model.ThesaurusList, "None");
  EXPECT_TRUE(model.info.lock(ModelLock::Inclusion));
  EXPECT_EQ(model.info.GetItemComment("\\Emotions\\Positive\\HAPPY (1)"),
            "Check this = that\x08"
            "2");
  EXPECT_TRUE(model.info.IsCategoryLocked("\\Emotions\\Negative"));
  // Loading leaves the model unmodified.
  EXPECT_FALSE(model.isModified());

  const QString copy = folder + "/copy.vmodel";
  ASSERT_TRUE(SaveCategorizationProcess(model, copy, false));
  // Saving without changes must give the fixture's exact bytes, so any change in order, encoding
  // or line endings fails here.
  EXPECT_EQ(test::readAll(copy), test::readAll(source));
}

TEST_F(ProcessFileTest, WorkCopyKeepsProcessingOptions) {
  model.tree.fromTabLines({"A", "\tW (1)"});
  settings.ForceInclude = 1;
  settings.MinStatF = false;
  settings.MinStat = 12;
  settings.ForceExclude = true;
  settings.MinStat2 = 3;
  settings.LeaveZero = true;
  settings.ForceExclude2 = true;
  settings.MaxPct = 45;
  settings.MaxItems = false;
  settings.NMaxItem = 250;
  settings.MaxItemCriteria = 2;
  settings.PredictingVar = "GENDER";
  settings.InBraces = true;
  settings.IgnoreBracket = true;
  settings.isConvertEmojis = true;
  settings.isRemoveURL = true;
  settings.isDuplicateDocuments = false;
  settings.isDuplicateParagraphs = true;
  settings.SampleOnly = true;
  settings.SkipSize = 7;
  settings.isStripping = true;
  settings.StripNbWords = 90;
  settings.StripToParagraph = false;
  const QString file = folder + "/current.vmodel";
  ASSERT_TRUE(SaveCategorizationProcess(model, file, true));
  const QStringList written = ReadTextFileLines(file).lines;
  // The written lines carry these exact key texts; MinStat 12 is written under ADD WORDS CRITERIA.
  EXPECT_TRUE(written.contains("INGNORE BRACKETS=ON"));
  EXPECT_TRUE(written.contains("DUPLICATES=PARAGRAPHS"));
  EXPECT_TRUE(written.contains("ADD WORDS CRITERIA=12"));

  TextProcessingSettings other;
  TCategorizationModel back(other);
  // Copies the entry lists so combo values read back find the same entries.
  back.entries = model.entries;
  LoadCategorizationProcess(back, file, true);
  EXPECT_EQ(other.ForceInclude, 1);
  EXPECT_FALSE(other.MinStatF);
  EXPECT_EQ(other.MinStat, 12);
  EXPECT_TRUE(other.ForceExclude);
  EXPECT_EQ(other.MinStat2, 3);
  EXPECT_EQ(other.MaxPct, 45);
  EXPECT_FALSE(other.MaxItems);
  EXPECT_EQ(other.NMaxItem, 250);
  EXPECT_EQ(other.MaxItemCriteria, 2);
  EXPECT_EQ(other.PredictingVar, "GENDER");
  EXPECT_TRUE(other.IgnoreBracket);
  EXPECT_FALSE(other.InBracket);
  EXPECT_FALSE(other.isDuplicateDocuments);
  EXPECT_TRUE(other.isDuplicateParagraphs);
  EXPECT_EQ(other.SkipSize, 7);
  EXPECT_EQ(other.StripNbWords, 90);
  EXPECT_FALSE(other.StripToParagraph);
  const QString again = folder + "/again.vmodel";
  SaveCategorizationProcess(back, again, true);
  // A second save of what was read gives the same bytes, so every option written survives the
  // round trip.
  EXPECT_EQ(test::readAll(again), test::readAll(file));

  // The grayed "Add words with:" box survives its work copy; unchecked stays off.
  settings.ForceInclude = 2;
  SaveCategorizationProcess(model, file, true);
  LoadCategorizationProcess(model, file, true);
  EXPECT_EQ(settings.ForceInclude, 2);
  settings.ForceInclude = 0;
  SaveCategorizationProcess(model, file, true);
  LoadCategorizationProcess(model, file, true);
  EXPECT_EQ(settings.ForceInclude, 0);
}

TEST_F(ProcessFileTest, FileWithoutProcessingOptionsReadWithThem) {
  // SampleOnly and InBraces are set first to show that a file without processing options resets
  // them, while MinStat, MaxItemCriteria and PredictingVar keep the values set here.
  settings.SampleOnly = true;
  settings.InBraces = true;
  settings.MinStat = 99;
  settings.MaxItemCriteria = 1;
  settings.PredictingVar = "AGE";
  load({"[OPTIONS]", "CATEGORIZATION=ON", "[END]"}, true);
  EXPECT_FALSE(settings.SampleOnly);
  EXPECT_FALSE(settings.InBraces);
  EXPECT_FALSE(settings.MaxItems);
  EXPECT_FALSE(settings.isDuplicateDocuments);
  EXPECT_TRUE(settings.isDuplicateParagraphs);
  EXPECT_EQ(settings.MinStat, 99);
  EXPECT_EQ(settings.MaxItemCriteria, 1);
  EXPECT_EQ(settings.PredictingVar, "AGE");
}

TEST_F(ProcessFileTest, SectionsAndOptionLines) {
  // The second call below passes false, so only the sections shown are written.
  model.substitutions = {{"=EQ", "X"}, {"KEEP", "K"}};
  model.entries.ThesaurusList.clear();
  const QStringList lines = CategorizationProcessLines(model, false);
  // An empty exclusion list: its header and one empty line; a row beginning with "="
  // is left out.
  EXPECT_EQ(lines.mid(0, 5),
            QStringList({"[EXCLUSION]", "", "[SUBSTITUTION]", "KEEP\tK", "[CATEGORIZATION]"}));
  // The first line under EXPANDED is the selected item's index, -1 here as the tree is empty.
  EXPECT_EQ(lines.mid(5, 2), QStringList({"[EXPANDED]", "-1"}));

  model.clearSubstitutions();
  // With no substitutions the section still gets one line holding a lone tab, which reads back
  // below as one empty substitution row.
  EXPECT_EQ(CategorizationProcessLines(model, false)[3], "\t");

  load({"[EXCLUSION]", "", "[SUBSTITUTION]", "\t", "[CATEGORIZATION]", "[EXPANDED]", "-1",
        "[OPTIONS]", "LEVEL=1", "LEVEL2=abc", "[END]"});
  EXPECT_TRUE(model.exclusionList.isEmpty());
  EXPECT_EQ(model.substitutions, std::vector<SubstitutionRow>(1));
  // LEVEL sets AsShown.
  EXPECT_EQ(settings.AsShown, 1);
  EXPECT_TRUE(settings.ValidChar2.isEmpty());
  // The bad value is reported with its line number and ignored.
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_TRUE(script->texts("message")[0].contains("Line 10: LEVEL2=abc"));

  load({"[OPTIONS]", "LEVEL=5"});
  // LEVEL=5 is not taken: AsShown keeps 1 from the previous load.
  EXPECT_EQ(settings.AsShown, 1);
}

TEST_F(ProcessFileTest, ComboValuesAndOptionsThatAreNoEntry) {
  settings.PreprocessingActive = true;
  settings.LemmatizationActive = true;
  // The preprocessing routine is missing from PreprocessingList, so preprocessing is switched off;
  // the languages and THESAURUS2 match entries despite case and take their spelling;
  // THESAURUS=Unknown matches none and leaves ThesaurusList empty.
  load({"[OPTIONS]", "PREPROCESSING=ON", "PREPROCESSING OPTION=Gone routine", "STEMMING=ON",
        "STEMMING LANGUAGE=french", "LEMMATIZATION=ON", "LEMMATIZATION LANGUAGE=english lemmas",
        "THESAURUS=Unknown", "THESAURUS2=english"});
  EXPECT_FALSE(settings.PreprocessingActive);
  EXPECT_TRUE(settings.StemmingActive);
  EXPECT_EQ(settings.StemmingLanguage, "French");
  EXPECT_TRUE(settings.LemmatizationActive);
  EXPECT_EQ(settings.LemmatizationList, "English lemmas");
  EXPECT_TRUE(model.ThesaurusList.isEmpty());
  EXPECT_EQ(model.ThesaurusList2, "English");
}

TEST_F(ProcessFileTest, ExpandedSectionAndLevelClamp) {
  // Starts above any valid level so the check below shows the clamp rather than an untouched
  // setting.
  settings.IncludeLevel = 9;
  load({"[CATEGORIZATION]", "A", "\tB", "\t\tW (1)", "[EXPANDED]", "7", "/a", "/Nowhere",
        "[OPTIONS]", "LEVEL2=9"});
  EXPECT_TRUE(model.tree.itemAt(0)->expanded);  // letter case ignored
  EXPECT_FALSE(model.tree.itemAt(1)->expanded);
  EXPECT_EQ(model.tree.selected(), nullptr);  // index beyond the tree
  EXPECT_EQ(settings.IncludeLevel, 3);        // deepest level 2, plus one
}

TEST_F(ProcessFileTest, FileNames) {
  // Only the last extension of the file part is replaced: a dot in a folder name is not taken as
  // one, and a.b.c keeps a.b.
  EXPECT_EQ(ModelFileName("/d/x.txt"), "/d/x.vmodel");
  EXPECT_EQ(ModelFileName("/d.e/x"), "/d.e/x.vmodel");
  EXPECT_EQ(ModelFileName("/d/a.b.c"), "/d/a.b.vmodel");

  // A .txt name is saved under the .vmodel name, and no .txt file is made.
  EXPECT_TRUE(SaveCategorizationProcess(model, folder + "/x.txt", false));
  EXPECT_TRUE(QFile::exists(folder + "/x.vmodel"));
  EXPECT_FALSE(QFile::exists(folder + "/x.txt"));

  // A .VCat name is refused without a file and without a message, since the only message recorded
  // is the one for the empty name below.
  EXPECT_FALSE(SaveCategorizationProcess(model, folder + "/m.VCat", false));
  EXPECT_FALSE(QFile::exists(folder + "/m.vmodel"));
  EXPECT_FALSE(SaveCategorizationProcess(model, "", false));
  EXPECT_EQ(script->texts("message"), QStringList({"No file name"}));
}

TEST_F(ProcessFileTest, SavingClearsModifiedAndTellsTheJournal) {
  QStringList journal;
  // afterSave receives the saved file name and acts as the journal here.
  modelHooks().afterSave = [&journal](const QString& f) { journal << f; };
  model.setModified(true);
  ASSERT_TRUE(SaveCategorizationProcess(model, folder + "/j.vmodel", false));
  EXPECT_FALSE(model.isModified());
  EXPECT_EQ(journal, QStringList({folder + "/j.vmodel"}));

  // The work copy of an analysis leaves both alone.
  model.setModified(true);
  model.workingOnTemporaryCopy = true;
  ASSERT_TRUE(SaveCategorizationProcess(model, folder + "/current.vmodel", true));
  EXPECT_TRUE(model.isModified());
  EXPECT_EQ(journal.size(), 1);
}

TEST_F(ProcessFileTest, MalformedLinesAreReportedAndTheRestLoads) {
  // The LOST line goes three levels below A at once, so it is reported and dropped while the lines
  // after it still load.
  load({"[EXCLUSION]", "X", "", "[CATEGORIZATION]", "A", "\t\t\tLOST (1)", "\tKEPT (1)",
        "[OPTIONS]", "EXCLUSION=ON"});
  EXPECT_EQ(model.tree.toTabLines(), QStringList({"A", "\tKEPT (1)"}));
  EXPECT_EQ(model.exclusionList, QStringList({"X"}));
  EXPECT_TRUE(settings.ExclusionActive);
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_TRUE(script->texts("message")[0].contains("Line 6: \t\t\tLOST (1)"));
}

TEST_F(ProcessFileTest, AnsiFileIsReadInWindows1252) {
  const QString file = folder + "/ansi.vmodel";
  // No byte-order mark and CRLF line ends; the test expects the high bytes to read as the accented
  // letters below.
  test::writeAll(file, QByteArray("[CATEGORIZATION]\r\nCaf\xe9\r\n\tTH\xc9 (1)\r\n"));
  LoadCategorizationProcess(model, file, false);
  EXPECT_EQ(model.tree.toTabLines(),
            QStringList({QString::fromUtf8("Café"), QString::fromUtf8("\tTHÉ (1)")}));
}

TEST_F(ProcessFileTest, MissingFileThrowsAfterTheClosingSteps) {
  model.setModified(true);
  int afterLoad = 0;
  modelHooks().afterLoad = [&afterLoad] { ++afterLoad; };
  // Even for a missing file the closing steps run first: modified is cleared and afterLoad fires
  // once, then the exception reaches the caller.
  EXPECT_THROW(LoadCategorizationProcess(model, folder + "/none.vmodel", false),
               std::runtime_error);
  EXPECT_FALSE(model.isModified());
  EXPECT_EQ(afterLoad, 1);
}

TEST_F(ProcessFileTest, DescriptionShownOncePerModelAndKeptDuringStartUp) {
  // In the TEXT value "^p" becomes a line break in the shown description.
  const QStringList lines = {"[DESCRIPTION]", "TEXT=Read me^pfirst", "Show=1"};
  load(lines);
  // Loading the same model twice shows its description only once.
  load(lines);
  EXPECT_EQ(script->texts("message"), QStringList({"Read me\nfirst"}));

  programState().StartingUp = true;
  const QString other = folder + "/other.vmodel";
  test::writeAll(other, withBom(lines));
  // During start-up the description is kept in pendingDescription instead of being shown, and
  // LoadingModel is false again once the load returns.
  LoadCategorizationProcess(model, other, false);
  EXPECT_EQ(model.pendingDescription, "Read me\nfirst");
  EXPECT_EQ(script->texts("message").size(), 1);
  EXPECT_FALSE(programState().LoadingModel);
  // Cleared again so later code sees normal running.
  programState().StartingUp = false;
}

// Former bugs.

TEST_F(ProcessFileTest, CategoryBeginningWithBracketDoesNotTruncateTheTree) {
  // A top category starting with "[" must not end the tree when read back; the comment on an item
  // after it shows that reading went on past it.
  model.tree.fromTabLines({"[Draft]", "\tONE (1)", "Later", "\tTWO (1)"});
  model.info.SetItemComment("\\Later\\TWO (1)", "kept");
  const QString file = folder + "/brackets.vmodel";
  ASSERT_TRUE(SaveCategorizationProcess(model, file, false));
  TextProcessingSettings other;
  TCategorizationModel back(other);
  LoadCategorizationProcess(back, file, false);
  EXPECT_EQ(back.tree.toTabLines(), QStringList({"[Draft]", "\tONE (1)", "Later", "\tTWO (1)"}));
  EXPECT_EQ(back.info.GetItemComment("\\Later\\TWO (1)"), "kept");
  EXPECT_TRUE(script->texts("message").isEmpty());
}

TEST_F(ProcessFileTest, CategoryNamedLikeASectionStaysInTheTree) {
  // Categories named exactly like section headers stay in the tree; the real options are still
  // read, as Overlap comes back true, and no category is taken as locked.
  model.tree.fromTabLines({"[LOCKED]", "\tX (1)", "[OPTIONS]", "\tY (1)"});
  settings.Overlap = true;
  const QString file = folder + "/headers.vmodel";
  ASSERT_TRUE(SaveCategorizationProcess(model, file, false));
  TextProcessingSettings other;
  TCategorizationModel back(other);
  LoadCategorizationProcess(back, file, false);
  EXPECT_EQ(back.tree.count(), 4);
  EXPECT_TRUE(other.Overlap);
  EXPECT_TRUE(back.info.LockedCategories.isEmpty());
}

TEST_F(ProcessFileTest, HandWrittenTreeSectionsEnd) {
  // A blank line before the next header adds no empty item.
  load({"[CATEGORIZATION]", "A", "\tW (1)", "", "[EXPANDED]", "-1"});
  EXPECT_EQ(model.tree.toTabLines(), QStringList({"A", "\tW (1)"}));
  // Without "[EXPANDED]" the next header ends the tree.
  load({"[CATEGORIZATION]", "A", "\tW (1)", "[OPTIONS]", "OVERLAP=ON"});
  EXPECT_EQ(model.tree.toTabLines(), QStringList({"A", "\tW (1)"}));
  EXPECT_TRUE(settings.Overlap);
  // Blank lines inside the tree become empty items, but blank lines just before a header add none.
  load({"[CATEGORIZATION]", "A", "", "B", "", "", "[OPTIONS]"});
  EXPECT_EQ(model.tree.toTabLines(), QStringList({"A", "", "B"}));
  EXPECT_TRUE(script->texts("message").isEmpty());
}

TEST_F(ProcessFileTest, SaveErrorIsReportedAndTheModelStaysModified) {
  int saved = 0;
  modelHooks().afterSave = [&saved](const QString&) { ++saved; };
  model.setModified(true);
  // A folder that does not exist makes the save fail: the model stays modified, afterSave is not
  // called and one message names the file.
  EXPECT_FALSE(SaveCategorizationProcess(model, folder + "/no/such/folder/m.vmodel", false));
  EXPECT_TRUE(model.isModified());
  EXPECT_EQ(saved, 0);
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_TRUE(script->texts("message")[0].startsWith("Echec"));
  EXPECT_TRUE(script->texts("message")[0].contains("m.vmodel"));
}

}  // namespace
