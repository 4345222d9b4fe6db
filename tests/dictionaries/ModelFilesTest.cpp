/*
 * Exercises the model-file commands against real files in fresh folders: merging dictionaries and
 * codebooks into the current tree, listing, opening, deleting and creating model files, saving and
 * restoring a work copy, and publishing an archive. The commands read and change program-wide
 * state (program state, folders, model-file state and hooks, change journal and current model),
 * which SetUp resets so that no test depends on another. User answers, chosen file names and shown
 * messages pass through the fixture's scripted interaction. Hooks stand in for the
 * category-selection, keep-items and settings-signature steps.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/ModelArchive.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/ProcessFile.h"
#include "dictionaries/TextLines.h"
#include "platform/Zip.h"
#include "services/Folders.h"

using namespace vx;

namespace {

// The dictionaries and models folders are the same fresh folder, so files made by writeModel are
// the ones the list and delete commands find.
class ModelFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set so that the commands run as they do once start-up has finished.
    programState().StartingUp = false;
    folder = test::freshFolder("models") + "/";
    work = test::freshFolder("work") + "/";
    programFolders().WorkFolder = work;
    programFolders().DictionariesFolder = folder;
    programFolders().ModelsFolder = folder;
    // The rest of SetUp clears every piece of shared state that an earlier test may have left
    // behind.
    programState().CurrentModelFile.clear();
    modelFileState() = ModelFileState{};
    modelFileHooks() = ModelFileHooks{};
    changeJournal().clear();
    TCategorizationModel& m = currentModel();
    m.clearLists();
    m.settings() = TextProcessingSettings{};
    // Each test starts with the model marked unchanged, so a ModelChanged check sees what the
    // command itself did.
    SetModelChanged(false);
  }
  // Some hooks capture test locals by reference (offered, asked), so they are dropped before those
  // locals go out of scope.
  void TearDown() override { modelFileHooks() = ModelFileHooks{}; }

  // Writes a model file holding the tree lines.
  QString writeModel(const QString& name, const QStringList& tree) {
    // The model is built on its own settings object, so writing a file leaves the current model
    // untouched.
    TextProcessingSettings s;
    TCategorizationModel m{s};
    m.tree.fromTabLines(tree);
    const QString file = folder + name;
    SaveCategorizationProcess(m, file, false);
    return file;
  }
  // The current tree as tab-indented lines, one tab per level, with each item's weight in
  // parentheses.
  QStringList tree() const { return currentModel().tree.toTabLines(); }

  QString folder, work;
  test::ScopedInteraction script;
};

// Each row gives the starting tree, the lines of the file to merge, the overlap setting, the
// expected tree and the one message expected.
TEST_F(ModelFilesTest, MergeTable) {
  struct Case {
    const char* name;
    QStringList tree;
    QStringList file;
    bool overlap;
    QStringList expected;
    QString message;  // empty: no message
  } cases[] = {
      {"into an empty tree, as it stands",
       {},
       {"A", "\tx (1)", "\tB", "\t\ty (2)"},
       false,
       {"A", "\tx (1)", "\tB", "\t\ty (2)"},
       ""},
      {"duplicates anywhere with overlaps off",
       {"A", "\tx (1)"},
       {"C", "\tx (1)", "\tz (1)"},
       false,
       {"A", "\tx (1)", "C", "\tz (1)"},
       "1 items(s) and 1 categories(s) added.\n1 duplicated items(s) ignored."},
      {"a second category with overlaps on, a duplicate within one",
       {"A", "\tx (1)"},
       {"A", "\tX (1)", "C", "\tx (1)"},
       true,
       {"A", "\tx (1)", "C", "\tx (1)"},
       "1 items(s) and 1 categories(s) added.\n1 duplicated items(s) ignored."},
      {"a new sub-category under its existing parent",
       {"A", "\tB", "\t\tx (1)", "D"},
       {"A", "\tC", "\t\ty (1)"},
       false,
       {"A", "\tB", "\t\tx (1)", "\tC", "\t\ty (1)", "D"},
       "1 items(s) and 1 categories(s) added."},
      {"a word of an existing category climbs to it",
       {"A", "\tB", "\t\tx (1)"},
       {"A", "\tB", "\t\tv (3)", "\tw (1)"},
       false,
       {"A", "\tB", "\t\tx (1)", "\t\tv (3)", "\tw (1)"},
       "2 items(s) and 0 categories(s) added."},
  };
  // In the second row x already sits under A, so with overlaps off its copy under C is dropped: 1
  // item (z), 1 category (C), 1 duplicate. In the third row overlaps let x sit in both A and C,
  // but X repeats x within A and is ignored. The fifth row puts v into the existing B and w into
  // the existing A: 2 items and 0 categories.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared on every row, so the message check sees only this row's messages.
    script->clear();
    currentModel().tree.fromTabLines(c.tree);
    currentModel().settings().Overlap = c.overlap;
    const QString file = folder + "merge.cat";
    // The merge file is written as plain tab lines rather than through SaveCategorizationProcess,
    // so MergeTable covers plain text dictionaries.
    test::writeAll(file, EncodeUtf8Lines(c.file, true));
    MergeCategorizationFiles(file, true);
    EXPECT_EQ(tree(), c.expected);
    EXPECT_EQ(script->texts("message"),
              c.message.isEmpty() ? QStringList() : QStringList({c.message}));
    EXPECT_TRUE(programState().ModelChanged);
  }
}

TEST_F(ModelFilesTest, MergeTakesOnlyTheChosenCategories) {
  currentModel().tree.fromTabLines({"A", "\tx (1)"});
  // The hook gets the categories offered and returns the full paths of those to take, so C is left
  // out.
  modelFileHooks().selectCategories = [](const QStringList&) {
    return std::optional<QStringList>(QStringList{"\\B"});
  };
  const QString file = writeModel("other.vmodel", {"B", "\ty (1)", "C", "\tz (1)"});
  MergeCategorizationFiles(file, true);
  EXPECT_EQ(tree(), QStringList({"A", "\tx (1)", "B", "\ty (1)"}));

  // An empty optional merges nothing; the tree stays as after the first merge.
  modelFileHooks().selectCategories = [](const QStringList&) {
    return std::optional<QStringList>();
  };
  MergeCategorizationFiles(file, true);
  EXPECT_EQ(tree(), QStringList({"A", "\tx (1)", "B", "\ty (1)"}));
}

TEST_F(ModelFilesTest, TheCurrentModelIsNeverMergedIntoItself) {
  // CurrentModelFile names this file, so the merge must spot it by other names too: one that
  // differs only in letter case, and a symbolic link to it.
  const QString file = writeModel("Self.vmodel", {"A", "\tx (1)"});
  programState().CurrentModelFile = file;
  currentModel().tree.fromTabLines({"B"});
  for (const QString& name : {folder + "SELF.VMODEL", folder + "link.vmodel"}) {
    SCOPED_TRACE(name.toStdString());
    // Made on the first pass; on the second the link already exists and stays as it was.
    QFile::link(file, folder + "link.vmodel");
    script->clear();
    MergeCategorizationFiles(name, true);
    EXPECT_EQ(script->texts("message"), QStringList({"Cannot append a dictionary to itself!"}));
    // A refused merge leaves the tree as it was.
    EXPECT_EQ(tree(), QStringList({"B"}));
  }
}

TEST_F(ModelFilesTest, CodebooksBecomeCategoriesWithDescriptionWords) {
  const QString dagger(QChar(0x2020));
  // In the [CODES] section a leading tab makes a code a sub-code of the one above, and the last
  // field holds description words split by the dagger; each word becomes an item of weight 1. The
  // expected tree shows FRUIT's "17" gives no item and that nothing after [OTHER] is read.
  const QStringList options{"[OPTIONS]",         "X=1",
                            "[CODES]",           "FOOD\t1\t2\tbread" + dagger + "milk",
                            "\tFRUIT\t1\t2\t17", "\tDRINK\t1\t2\twater",
                            "[OTHER]",           "NOT A CODE"};
  const QStringList expected{"FOOD",    "\tbread (1)", "\tmilk (1)",
                             "\tFRUIT", "\tDRINK",     "\t\twater (1)"};
  test::writeAll(folder + "codes.vpj", EncodeUtf8Lines(options, true));
  EXPECT_EQ(ConvertCodebookToDictionary(folder + "codes.vpj", work), expected);

  // A codebook file without "[CODES]" is read from its first line.
  test::writeAll(folder + "codes.QCB", EncodeUtf8Lines(options.mid(3, 3), true));
  EXPECT_EQ(ConvertCodebookToDictionary(folder + "codes.QCB", work), expected);

  // A project package carries it as its options member.
  WriteZipArchive(folder + "study.tprj", {{"HLDProj.vpj", folder + "codes.vpj"}});
  EXPECT_EQ(ConvertCodebookToDictionary(folder + "study.tprj", work), expected);
  EXPECT_FALSE(QFile::exists(work + "TT/HLDProj.vpj"));

  // An options file whose "[CODES]" is its first line yields nothing.
  test::writeAll(folder + "first.vpj", EncodeUtf8Lines(options.mid(2), true));
  EXPECT_TRUE(ConvertCodebookToDictionary(folder + "first.vpj", work).isEmpty());

  // Merged like any dictionary.
  MergeCategorizationFiles(folder + "codes.vpj", true);
  EXPECT_EQ(tree(), expected);
}

TEST_F(ModelFilesTest, ListOpenAndDelete) {
  writeModel("a.vmodel", {"A"});
  writeModel("b.vmodel", {"B"});
  const QString c = writeModel("c.vmodel", {"C", "\tc (1)"});
  test::writeAll(folder + "notes.txt", "x");
  // Only .vmodel files are listed, in name order, and selected is the index of the file passed in
  // (c is at 2).
  FillCategorizationList(c);
  EXPECT_EQ(modelFileState().models, QStringList({"a.vmodel", "b.vmodel", "c.vmodel"}));
  EXPECT_EQ(modelFileState().selected, 2);
  // Opens the selected entry and makes it the current model.
  CategorizationListChange();
  EXPECT_EQ(programState().CurrentModelFile, c);
  EXPECT_EQ(tree(), QStringList({"C", "\tc (1)"}));

  // Deleting the last one selects the new last one and opens it.
  test::writeAll(folder + "c.chg", "x");
  test::writeAll(folder + "c.~at", "x");
  // Only the entry whose fields name \C is expected to go; the AE entry stays.
  changeJournal().record("AA", {"w", "\\C"});
  changeJournal().record("AE", {"w"});
  // The answer to the delete confirmation.
  script->answers = {mrYes};
  DeleteCategorizationDlgClick();
  EXPECT_FALSE(QFile::exists(c));
  EXPECT_FALSE(QFile::exists(folder + "c.chg"));
  EXPECT_FALSE(QFile::exists(folder + "c.~at"));
  EXPECT_EQ(changeJournal().lines().size(), 1);
  EXPECT_EQ(changeJournal().entries()[0].code, "AE");
  EXPECT_EQ(modelFileState().models, QStringList({"a.vmodel", "b.vmodel"}));
  EXPECT_EQ(modelFileState().selected, 1);
  EXPECT_EQ(programState().CurrentModelFile, folder + "b.vmodel");
  EXPECT_EQ(tree(), QStringList({"B"}));

  // No keeps it.
  script->answers = {mrNo};
  DeleteCategorizationDlgClick();
  EXPECT_TRUE(QFile::exists(folder + "b.vmodel"));

  // The only model: the list and the current model become empty.
  QFile::remove(folder + "a.vmodel");
  FillCategorizationList(folder + "b.vmodel");
  script->answers = {mrYes};
  DeleteCategorizationDlgClick();
  EXPECT_TRUE(modelFileState().models.isEmpty());
  EXPECT_EQ(modelFileState().selected, -1);
  EXPECT_TRUE(programState().CurrentModelFile.isEmpty());
  EXPECT_TRUE(currentModel().tree.isEmpty());
}

TEST_F(ModelFilesTest, NewKeepsTheChosenLists) {
  TCategorizationModel& m = currentModel();
  m.exclusionList = {"THE"};
  m.substitutions = {{"COLOUR", "COLOR"}};
  m.tree.fromTabLines({"A", "\tx (1)", "B"});
  m.info.description = "old";
  // The hook sees the counts of the current lists and sets which ones to keep; here it keeps only
  // the exclusion list.
  KeepItemsChoice offered;
  modelFileHooks().keepItems = [&](KeepItemsChoice& keep) {
    offered = keep;
    keep.exclusion = true;
    return true;
  };
  script->files = {folder + "fresh"};
  NewCategorizationBtnClick();
  // Counts from the model set above: one stop word, one item (x), two categories (A and B), one
  // substitution.
  EXPECT_EQ(offered.exclusionCount, 1);
  EXPECT_EQ(offered.itemCount, 1);
  EXPECT_EQ(offered.categoryCount, 2);
  EXPECT_EQ(offered.substitutionCount, 1);
  EXPECT_EQ(m.exclusionList, QStringList({"THE"}));
  EXPECT_TRUE(m.tree.isEmpty());
  // The dropped substitutions come back as one default row, not as an empty vector.
  EXPECT_EQ(m.substitutions, std::vector<SubstitutionRow>(1));
  EXPECT_TRUE(m.info.description.isEmpty());
  // The name picked without an extension gets ".vmodel" added.
  EXPECT_EQ(programState().CurrentModelFile, folder + "fresh.vmodel");
  EXPECT_TRUE(QFile::exists(folder + "fresh.vmodel"));
  EXPECT_EQ(modelFileState().selectedText(), "fresh.vmodel");

  // With every list empty only the name is asked for.
  m.exclusionList.clear();
  bool asked = false;
  // The assignment records the call and returns true.
  modelFileHooks().keepItems = [&](KeepItemsChoice&) { return asked = true; };
  script->files = {folder + "second.vmodel"};
  NewCategorizationBtnClick();
  EXPECT_FALSE(asked);
  EXPECT_TRUE(QFile::exists(folder + "second.vmodel"));
}

TEST_F(ModelFilesTest, WorkCopyRoundTrip) {
  const QString file = writeModel("user.vmodel", {"A", "\tx (1)"});
  FillCategorizationList(file);
  CategorizationListChange();
  currentModel().exclusionList = {"THE"};
  currentModel().settings().MinStat = 7;
  changeJournal().record("AE", {"THE"});
  // The serialized model before saving, kept to compare against after the restore.
  const QStringList before = CategorizationProcessLines(currentModel(), true);

  // Saving the current dictionary switches the current file to temporary.vmodel in the work
  // folder.
  SaveCurrentDict();
  EXPECT_EQ(programState().CurrentModelFile, work + "temporary.vmodel");
  // The model and journal are changed here so that only a real reload can bring the checks below
  // back.
  currentModel().tree.fromTabLines({"TOPIC 1", "\tw (1)"});
  currentModel().exclusionList.clear();
  currentModel().settings().MinStat = 1;
  changeJournal().clear();
  // Brings back the user's file, its lists, its settings (MinStat 7) and its journal entry.
  RestoreCurrentDict();

  EXPECT_EQ(programState().CurrentModelFile, file);
  EXPECT_EQ(CategorizationProcessLines(currentModel(), true), before);
  ASSERT_EQ(changeJournal().size(), 1);
  EXPECT_EQ(changeJournal().entries()[0].fields, QStringList({"THE"}));
  EXPECT_FALSE(currentModel().workingOnTemporaryCopy);
}

TEST_F(ModelFilesTest, PublishWritesAReadableArchive) {
  currentModel().settings().CategorizationActive = true;
  script->files = {folder + "published.txt"};
  // With an empty tree only a plain message is shown and nothing is published.
  ContentAnalysisModel1Click();
  EXPECT_EQ(script->texts("plain"), QStringList({"Categorization is empty!"}));

  currentModel().tree.fromTabLines({"A", "\tx (1)"});
  currentModel().info.version = "1.2";
  // The hook supplies the signature written as the archive's first line.
  modelFileHooks().settingsSignature = [] { return QStringLiteral("SIG"); };
  ContentAnalysisModel1Click();
  // The ".txt" name chosen above comes out as ".vcat", a zip of text lines that UnZipStringList
  // reads.
  const QStringList text = UnZipStringList(folder + "published.vcat");
  ASSERT_GE(text.size(), 3);
  EXPECT_EQ(text.first(), "SIG");
  EXPECT_EQ(text.last(), "[End]");
  // The item x of category A with weight 1 shows up as an upper-case line.
  EXPECT_TRUE(text.contains("X\tA\t1"));

  // Declining to switch the categorization on publishes nothing.
  currentModel().settings().CategorizationActive = false;
  // With categorization off the command asks to switch it on; No stops before any file is written.
  script->answers = {mrNo};
  script->files = {folder + "never.vcat"};
  ContentAnalysisModel1Click();
  EXPECT_FALSE(QFile::exists(folder + "never.vcat"));
}

}  // namespace
