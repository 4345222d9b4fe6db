// The sample project from the build's tool, opened and counted: the package and
// model it writes, the variables restored when the project opens, the grid of
// the first run, and a stemming change that marks the results out of date and
// gives a new table at the next recount.
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QThread>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ItemSyntax.h"
#include "dictionaries/ProcessFile.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "engine/TW_Common_Interface.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "services/Folders.h"
#include "shell/FrequencyResults.h"
#include "services/ProgramState.h"
#include "shell/TextProcessingOptions.h"

namespace vx {
namespace {

// Path of the sample-making tool, found relative to the test binary's folder, so the build has to
// place it in the sibling tools folder.
QString makeSampleTool() { return test::binaryDir() + "/../tools/vx_make_sample"; }

// Runs the tool and gives back its exit code. A process that fails to start, runs past 60 seconds
// or ends by crashing gives -1, which keeps those cases apart from the tool's own codes 1 and 2
// checked in ToolRefusesBrokenInput.
int runTool(const QStringList& arguments) {
  QProcess tool;
  tool.start(makeSampleTool(), arguments);
  if (!tool.waitForFinished(60000)) return -1;
  return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// Each test gets a fresh folder, reset program-wide state, and the sample archive built from the
// mini.tsv fixture and unpacked beside itself.
class SampleProject : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed US English locale makes the formatted percentages and decimals compared below
    // independent of the machine. TearDown sets the default back to the C locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    root = test::freshFolder("sample");
    ProgramFolders& f = programFolders();
    // The program ini and the work folders all point inside the fresh folder, so one test cannot
    // see another's files. The work folder is created here because nothing else is shown making
    // it.
    f.ProgramIniFile = root + "/verbolex.ini";
    f.WorkFolder = root + "/work/VXDir_1/";
    f.WorkHLDTempFolder = f.WorkFolder + "HLD_Temp/";
    QDir().mkpath(f.WorkFolder);
    packageState().LockWait1 = 0;
    packageState().LockWait2 = 0;
    projectPackageHooks() = {};
    textSettings() = TextProcessingSettings{};
    // The flags are set after the whole ProgramState is replaced; setting them first would let the
    // reset undo them.
    programState() = ProgramState{};
    programState().StartingUp = false;
    programState().SentenceFileOutOfDate = false;
    programState().PhrasesExtracted = true;
    frequencyPage() = FrequencyPageState{};
    currentModel().clearLists();
    currentModel().tree.clear();
    runHooks() = RunHooks{};
    // The run's pause hook only sleeps 1 ms, which keeps the counting runs in these tests short.
    runHooks().pause = [](int) { QThread::msleep(1); };
    runHooks().progressIntervalMs = 0;
    InstallFrequencyResults();

    archive = root + "/Verbolex Data.ZIP";
    // Fatal assertions in SetUp stop the test before its body runs, so no test works on a missing
    // or half-written archive.
    ASSERT_EQ(runTool({test::fixture("sample/mini.tsv"), archive}), 0);
    // Unpacking into root puts "Jane Austen.tprj" and the Models folder directly under it, the
    // paths the tests open.
    ASSERT_TRUE(ExtractZip(archive, root, QString(), ZipOverwrite::Always, true).ok);
  }
  void TearDown() override {
    // Package hooks are cleared before the file is closed. The locale goes back to C last, undoing
    // SetUp.
    projectPackageHooks() = {};
    CloseThefile();
    twCommon_ContentAnalysis_Clear(0);
    runHooks() = RunHooks{};
    wordGridModel().clear();
    QLocale::setDefault(QLocale::c());
  }

  // Shown text of one grid row across all FrequencyColumnCount columns. words() below collects
  // only column 0 of each row, the word itself.
  QStringList row(int r) const {
    QStringList cells;
    for (int c = 0; c < FrequencyColumnCount; ++c) cells << wordGridModel().cellText(r, c);
    return cells;
  }
  QStringList words() const {
    QStringList list;
    for (int r = 0; r < wordGridModel().rowCount(); ++r) list << wordGridModel().cellText(r, 0);
    return list;
  }

  test::ScopedInteraction script;
  QString root, archive;
};

TEST_F(SampleProject, ArchiveHoldsThePackageAndTheModel) {
  // The members are sorted so the comparison does not depend on the order of entries in the zip.
  QStringList members = ZipMemberNames(archive);
  members.sort();
  EXPECT_EQ(members, QStringList({"Jane Austen.tprj", "Models/Jane Austen.vmodel"}));

  TextProcessingSettings settings;
  // The model writes into this local settings object, so the flags it loads can be checked below
  // without touching textSettings().
  TCategorizationModel model(settings);
  LoadCategorizationProcess(model, root + "/Models/Jane Austen.vmodel", false);
  QStringList top;
  for (const auto& item : model.tree.topItems()) top << item->text;
  EXPECT_EQ(top, QStringList({"FAMILY", "MARRIAGE", "MONEY", "FEELINGS", "RULES"}));
  QList<ItemKind> kinds;
  // Only level-1 items, the entries directly under a top category, are read for their kind.
  for (const CategoryItem* item : model.tree.items())
    if (item->level() == 1) kinds << ReadItemText(item->text).kind;
  EXPECT_TRUE(kinds.contains(ItemKind::Pattern));
  EXPECT_TRUE(kinds.contains(ItemKind::Phrase));
  EXPECT_TRUE(kinds.contains(ItemKind::ProximityRule));
  // The last top item is RULES; its first child must parse as a proximity rule aimed at the
  // MARRIAGE category.
  const ProximityRule rule = ParseProximityRule(model.tree.topItems().back()->children()[0]->text);
  EXPECT_EQ(rule.target, "#MARRIAGE");
  EXPECT_TRUE(settings.CategorizationActive);
  EXPECT_TRUE(settings.ExclusionActive);
  EXPECT_TRUE(model.exclusionList.contains("THE"));
}

TEST_F(SampleProject, OpensWithItsCasesAndChosenVariables) {
  ASSERT_TRUE(OpenTheFile(root + "/Jane Austen.tprj", false));
  TDM& dm = DM();
  EXPECT_EQ(dm.GetRecordCount(), 3);
  dm.FirstRecord();
  EXPECT_EQ(dm.GetFieldAsString("BOOK"), "Emma");
  EXPECT_EQ(dm.GetFieldAsString("YEAR"), "1815");
  // The stored variable choice comes back, but the results stay out of date because nothing has
  // been counted yet.
  ASSERT_TRUE(RestoreVariableChoice());
  EXPECT_EQ(programState().ChosenTextVariables, QStringList({"TEXT"}));
  EXPECT_EQ(programState().ChosenIndependentVariables, QStringList({"BOOK", "YEAR"}));
  EXPECT_TRUE(programState().ResultsOutOfDate);
}

TEST_F(SampleProject, FirstRunAndARecountAfterStemming) {
  ASSERT_TRUE(OpenTheFile(root + "/Jane Austen.tprj", false));
  ASSERT_TRUE(RestoreVariableChoice());
  TextProcessingSettings& s = textSettings();
  // Categorization is off and the count limits are lowered, so the grid should list every type
  // found; 26 rows for 26 types checks that below.
  s.CategorizationActive = false;
  s.ForceInclude = 1;
  s.MinStat = 1;
  s.MaxItems = false;
  s.ShowLst = ShowIncluded;
  ProcessDocumentsForAnalysis();
  EXPECT_FALSE(programState().ResultsOutOfDate);
  // By hand: 31 tokens (14 + 7 + 10; the dash is none), 3 cases. OF 4 times in 3
  // cases, THE twice in case 1, WAS once in cases 1 and 2; TF*IDF = f x log10(3 / cases).
  ASSERT_GE(wordGridModel().rowCount(), 3);
  // Worked: OF 4 / 31 = 12.9%, in 3 of 3 cases = 100.0%, 4 x log10(3/3) = 0.0. THE 2 / 31 = 6.5%,
  // 1 of 3 cases = 33.3%, 2 x log10(3) = 0.95, shown as 1.0. WAS 2 x log10(1.5) = 0.35, shown as
  // 0.4.
  EXPECT_EQ(row(0), QStringList({"OF", "4", "12.9%", "12.9%", "12.9%", "3", "100.0%", "0.0"}));
  EXPECT_EQ(row(1), QStringList({"THE", "2", "6.5%", "6.5%", "6.5%", "1", "33.3%", "1.0"}));
  EXPECT_EQ(row(2), QStringList({"WAS", "2", "6.5%", "6.5%", "6.5%", "2", "66.7%", "0.4"}));
  EXPECT_EQ(wordGridModel().rowCount(), 26);
  EXPECT_TRUE(frequencyPage().statusSummary.startsWith("Shown: 26     Types: 26     Tokens: 31"))
      << frequencyPage().statusSummary.toStdString();
  EXPECT_TRUE(words().contains("DAUGHTERS"));

  // Stemming marks the results out of date; the next recount shows stems.
  const QStringList languages = [] {
    QStringList list;
    for (const QString& line : twCommon_ContentAnalysis_StemmerLanguages(0).split(u'\n'))
      if (!line.trimmed().isEmpty()) list << line.trimmed();
    return list;
  }();
  // A negative result means no English stemmer could be set; the failure message lists the
  // languages that were offered.
  ASSERT_GE(ForceEnglishStemmer(languages), 0) << languages.join(',').toStdString();
  s.StemmingActive = true;
  // The option handlers are installed before the change is announced, so TextOptionChanged marks
  // the results out of date and clears the work table signature. The grid keeps its old words
  // until the recount.
  InstallTextOptionHandlers();
  TextOptionChanged("StemmingActive");
  EXPECT_TRUE(programState().ResultsOutOfDate);
  EXPECT_TRUE(programState().LastWorkTableSignature.isEmpty());
  EXPECT_TRUE(words().contains("DAUGHTERS")) << "nothing recounts before Recompute";
  // After the recount the stem DAUGHTER replaces DAUGHTERS, and OF still heads the grid.
  RecountClick(2);
  EXPECT_FALSE(programState().ResultsOutOfDate);
  EXPECT_FALSE(words().contains("DAUGHTERS"));
  EXPECT_TRUE(words().contains("DAUGHTER")) << words().join(',').toStdString();
  EXPECT_EQ(row(0)[0], "OF");
}

TEST_F(SampleProject, ToolRefusesBrokenInput) {
  const QString bad = root + "/bad.tsv";
  // The header has four columns but the data row only three, which the tool must reject with code
  // 1 and without writing the zip.
  test::writeAll(bad, "BOOK\tCHAPTER\tYEAR\tTEXT\nEmma\t1\t1815\n");
  EXPECT_EQ(runTool({bad, root + "/out.zip"}), 1);
  EXPECT_FALSE(QFile::exists(root + "/out.zip"));
  EXPECT_EQ(runTool({root + "/missing.tsv", root + "/out.zip"}), 1);
  // A missing input file also gives 1, and a call with no arguments gives 2.
  EXPECT_EQ(runTool({}), 2);
}

}  // namespace
}  // namespace vx
