// The main window's life without widgets: command line, handed-over data,
// start-up readings, close question and release, page rules, single instance.
#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>
#include <QUuid>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "platform/Dbf.h"
#include "shell/CommandLine.h"
#include "services/Folders.h"
#include "shell/HandedOverData.h"
#include "shell/Introscr.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/SingleInstance.h"

namespace vx {
namespace {

using test::freshFolder;
using test::ScopedInteraction;
using test::writeAll;

// Fixture that points every ProgramFolders path into a fresh folder, so the code under test reads
// and writes only below root_; SetUp resets program-wide state before saving the folders, and
// TearDown writes them back and then resets again.
class MainLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    saved_ = programFolders();
    root_ = freshFolder("main");
    ProgramFolders& f = programFolders();
    // Every folder path ends in "/" because the code joins file names onto it directly, as in
    // UserFolder + "verbolex.ini".
    f.ProgramFolder = root_ + "/program/";
    f.UserFolder = root_ + "/user/";
    f.ProgramIniFile = f.UserFolder + "verbolex.ini";
    f.MakerIniFile = f.UserFolder + "tarnwick.ini";
    f.PublicMakerFolder = root_ + "/public/";
    f.LegacySharedFolder = root_ + "/legacy/";
    f.SharedProofFolder = f.PublicMakerFolder + "Proof/";
    f.ProgramProofFolder = f.ProgramFolder + "Proof/";
    // The work folder has the VXDir_ form; the release and previous-folder tests below treat
    // folders of this form as the program's own.
    f.WorkFolder = root_ + "/work/VXDir_test0001/";
    // The command line holds only the program name and ArgList is empty, so ReadCommandLineRequest
    // finds no request unless a test sets them.
    f.CommandLine = QStringList{"verbolex"};
    f.ArgList.clear();
    f.ArgCount = 0;
    // Only these five folders are made here; the Proof subfolders exist only once a test writes
    // into them.
    for (const QString& folder :
         {f.ProgramFolder, f.UserFolder, f.PublicMakerFolder, f.LegacySharedFolder, f.WorkFolder})
      QDir().mkpath(folder);
  }
  void TearDown() override {
    programFolders() = saved_;
    test::ResetProgramWideState();
  }

  // Copy of the folders as they were after the reset; TearDown restores it.
  ProgramFolders saved_;
  QString root_;
};

// ---------------------------------------------------------------------------
// Command line

struct CommandLineCase {
  // One row of the command-line table: what the program is started with, and each field of the
  // request it should produce.
  const char* name;
  QStringList commandLine;  // entry 0 the program
  QStringList launchArgs;   // ArgList from "stata.cfg" when the command line is short
  CommandLineRequest::Kind kind;
  QStringList texts;
  QStringList independents;
  // Expected value of siblingExchange.
  bool sibling;
};

TEST_F(MainLifecycleTest, CommandLineForms) {
  // The rows fix the rules. Variables repeated in another case keep their first spelling. Only the
  // last "/" splits texts from independents, and any earlier "/" is dropped. A file named
  // VXPROJ.DBF marks the sibling's exchange copy. A data file with no variable names is no
  // request.
  const CommandLineCase cases[] = {
      {"none", {"p"}, {}, CommandLineRequest::None, {}, {}, false},
      {"package", {"p", "/d/Study.TPRJ"}, {}, CommandLineRequest::Project, {}, {}, false},
      {"legacy package", {"p", "/d/old.tpj"}, {}, CommandLineRequest::Project, {}, {}, false},
      {"one data file alone", {"p", "/d/data.dbf"}, {}, CommandLineRequest::None, {}, {}, false},
      {"texts and independents",
       {"p", "/d/data.dbf", "TEXT1", "TEXT2", "/", "AGE", "SEX"},
       {},
       CommandLineRequest::DataFile,
       {"TEXT1", "TEXT2"},
       {"AGE", "SEX"},
       false},
      {"duplicates in any case",
       {"p", "/d/data.dbf", "TEXT1", "text1", "TEXT2", "/", "AGE", "age"},
       {},
       CommandLineRequest::DataFile,
       {"TEXT1", "TEXT2"},
       {"AGE"},
       false},
      {"the last separator counts",
       {"p", "/d/data.dbf", "T1", "T2", "/", "A", "/", "B"},
       {},
       CommandLineRequest::DataFile,
       {"T1", "T2", "A"},
       {"B"},
       false},
      {"texts only",
       {"p", "/d/data.dbf", "T1"},
       {},
       CommandLineRequest::DataFile,
       {"T1"},
       {},
       false},
      {"sibling exchange copy",
       {"p", "/x/VXPROJ.DBF", "DOC", "/", "GROUP"},
       {},
       CommandLineRequest::DataFile,
       {"DOC"},
       {"GROUP"},
       true},
      {"stata launch file",
       {"p"},
       {"p", "/d/survey.dta", "ANSWER", "/", "REGION"},
       CommandLineRequest::DataFile,
       {"ANSWER"},
       {"REGION"},
       false},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolders& f = programFolders();
    f.CommandLine = c.commandLine;
    // With more than the program and one file, ArgList mirrors the command line and ArgCount
    // leaves out the program. For example, {"p", "/d/data.dbf", "T1"} gives ArgCount 2. Otherwise
    // ArgList takes the launch-file arguments, or ArgCount 0 when there are none.
    if (c.commandLine.size() > 2) {
      f.ArgList = c.commandLine;
      f.ArgCount = int(c.commandLine.size()) - 1;
    } else {
      f.ArgList = c.launchArgs;
      f.ArgCount = c.launchArgs.isEmpty() ? 0 : int(c.launchArgs.size()) - 1;
    }
    const CommandLineRequest r = ReadCommandLineRequest();
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.textVariables, c.texts);
    EXPECT_EQ(r.independentVariables, c.independents);
    EXPECT_EQ(r.siblingExchange, c.sibling);
    // The request is expected to come from the launch file exactly when the row supplies
    // launchArgs.
    EXPECT_EQ(r.fromLaunchFile, !c.launchArgs.isEmpty());
    // projectFile is checked only for project requests, where it is the first argument as written.
    if (c.kind == CommandLineRequest::Project) {
      EXPECT_EQ(r.projectFile, c.commandLine[1]);
    }
  }
}

// ---------------------------------------------------------------------------
// Handed-over data

TEST_F(MainLifecycleTest, IndexConditionBecomesAParsedFilterNeverASplice) {
  // Fields AGE, SEX, NAME and BANDWIDTH with no records; the field list is what lets compiling the
  // condition tell UNKNOWNFIELD from known names.
  const QString table = root_ + "/cond.dbf";
  test::WriteCaseTable(table, {{"AGE", 'N'}, {"SEX", 'C'}, {"NAME", 'C'}, {"BANDWIDTH", 'N'}}, {});
  DbfTable file;
  file.open(table, DbfTable::Access::ReadOnly, false);
  // Each row gives an index FOR condition, the filter expected from it, and whether that filter
  // counts as coming from the index.
  const struct {
    const char* condition;
    const char* filter;
    bool fromIndex;
  } rows[] = {
      {"", "", false},
      {"!DELETED()", "", false},
      {"  !DELETED()  ", "", false},
      {"AGE>5", "AGE>5", false},  // short conditions are kept as they are
      {"(AGE > 30) AND !DELETED()", "AGE > 30", true},
      {"!DELETED() AND SEX = 'M'", "SEX = 'M'", true},
      {"AGE > 30 .AND. NOT DELETED()", "AGE > 30", true},
      {"(AGE > 30 AND !DELETED())", "AGE > 30", true},
      {"AGE > 30 AND SEX = 'F' AND !DELETED()", "AGE > 30 AND SEX = 'F'", true},
      // Under OR the deletion test cannot go without changing the meaning.
      {"AGE > 30 OR !DELETED()", "AGE > 30 OR !DELETED()", true},
      // Text inside quotes is data, never an operator.
      {"NAME = 'X AND !DELETED()' AND !DELETED()", "NAME = 'X AND !DELETED()'", true},
      // A name that contains "AND" is no operator.
      {"BANDWIDTH > 3 AND !DELETED()", "BANDWIDTH > 3", true},
      // What does not compile never becomes the filter.
      {"AGE > 30 AND !DELETED() ; DELETE ALL", "", false},
      {"UNKNOWNFIELD = 3 AND !DELETED()", "", false},
      {"NAME AND !DELETED()", "", false},  // not a condition
  };
  // As in "(AGE > 30) AND !DELETED()", the deletion test and the brackets left around the rest are
  // removed, giving "AGE > 30" with fromIndex true.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.condition);
    // fromIndex starts as the opposite of the expected value, so the check below proves the
    // function sets it in every row instead of leaving it as it was.
    bool fromIndex = !row.fromIndex;
    EXPECT_EQ(IndexConditionToFilter(row.condition, &file, fromIndex), QString(row.filter));
    EXPECT_EQ(fromIndex, row.fromIndex);
  }
}

TEST_F(MainLifecycleTest, IndexHeaderExpressions) {
  const QString idx = root_ + "/data.idx";
  // Writes a header holding the key expression and the FOR condition.
  test::WriteIdxHeader(idx, "UPPER(NAME)", "AGE > 30 AND !DELETED()");
  IdxHeader header;
  ASSERT_TRUE(ReadIdxHeader(idx, header));
  EXPECT_EQ(header.keyExpression, "UPPER(NAME)");
  EXPECT_EQ(header.forCondition, "AGE > 30 AND !DELETED()");
  // A 100-byte file is too short for a header, so reading it fails; a missing file fails the same
  // way.
  writeAll(root_ + "/short.idx", QByteArray(100, 'x'));
  EXPECT_FALSE(ReadIdxHeader(root_ + "/short.idx", header));
  EXPECT_FALSE(ReadIdxHeader(root_ + "/missing.idx", header));
}

TEST_F(MainLifecycleTest, StataDisplayNameFromTheInfFile) {
  const QString data = root_ + "/survey.dta";
  EXPECT_EQ(ReadStataDisplayName(data), data);  // no ".inf" file

  // Three lines, the last naming the TempFile.dta work copy.
  writeAll(root_ + "/survey.inf",
           "/home/u/first.dta\r\n/home/u/second.dta\r\nC:/w/TempFile.dta\r\n");
  // The expected name is second.dta, the line before the work copy, and the .inf file is then cut
  // down to that one line.
  EXPECT_EQ(ReadStataDisplayName(data), "/home/u/second.dta");
  EXPECT_EQ(test::readAll(root_ + "/survey.inf"), QByteArray("/home/u/second.dta\r\n"));

  // Only the work copy is named: line 0 is taken and the file stays.
  const QByteArray onlyCopies = "/w/tempfile.dta\r\n/w/TempFile.dta\r\n";
  writeAll(root_ + "/survey.inf", onlyCopies);
  EXPECT_EQ(ReadStataDisplayName(data), "/w/tempfile.dta");
  EXPECT_EQ(test::readAll(root_ + "/survey.inf"), onlyCopies);
}

// ---------------------------------------------------------------------------
// Creation readings

TEST_F(MainLifecycleTest, InterfaceLanguageFromSettingsAndMarkerFiles) {
  // With no settings file and no marker files, the language is 9; Language=0 in the settings is
  // treated the same as no setting.
  const ProgramFolders& f = programFolders();
  EXPECT_EQ(ReadInterfaceLanguage(), 9);

  writeAll(f.ProgramIniFile, "[OPTIONS]\r\nLanguage=0\r\n");
  EXPECT_EQ(ReadInterfaceLanguage(), 9);
  writeAll(f.ProgramIniFile, "[OPTIONS]\r\nLanguage=12\r\n");
  EXPECT_EQ(ReadInterfaceLanguage(), 12);

  // With "tarnwick.ini" in the public folder the maker settings file decides.
  writeAll(f.MakerIniFile, "[OPTIONS]\r\nLanguage=1031\r\n");
  writeAll(f.PublicMakerFolder + "tarnwick.ini", "");
  EXPECT_EQ(ReadInterfaceLanguage(), 1031);

  // A Verbolex.es marker in the legacy folder gives 3082 and is deleted on reading. The next call
  // therefore falls back to the maker settings value, 1031.
  writeAll(f.LegacySharedFolder + "Verbolex.es", "");
  EXPECT_EQ(ReadInterfaceLanguage(), 3082);
  EXPECT_FALSE(QFile::exists(f.LegacySharedFolder + "Verbolex.es"));
  EXPECT_EQ(ReadInterfaceLanguage(), 1031);  // read once

  // With both marker files present the result is still 3082, and both files are removed.
  writeAll(f.LegacySharedFolder + "WpLanguage.fr", "");
  writeAll(f.LegacySharedFolder + "Verbolex.es", "");
  EXPECT_EQ(ReadInterfaceLanguage(), 3082);
  EXPECT_FALSE(QFile::exists(f.LegacySharedFolder + "WpLanguage.fr"));
  EXPECT_FALSE(QFile::exists(f.LegacySharedFolder + "Verbolex.es"));
}

TEST_F(MainLifecycleTest, EmojiTable) {
  const ProgramFolders& f = programFolders();
  // With no emojis.tab in either Proof folder, both lists stay empty.
  LoadEmojiTable();
  EXPECT_TRUE(mainState().EmojiNames.isEmpty());

  writeAll(f.ProgramProofFolder + "emojis.tab", QString("smile\t😀\r\n").toUtf8());
  writeAll(f.SharedProofFolder + "emojis.tab",
           QString("wink\t😉\r\nheart\t❤\r\n").toUtf8());  // the shared copy wins
  LoadEmojiTable();
  // Only the shared file's entries are loaded, and smile from the program copy is absent. The
  // names come out sorted, heart before wink, although the file lists wink first. Each value keeps
  // its place beside its name.
  EXPECT_EQ(mainState().EmojiNames, (QStringList{"heart", "wink"}));
  EXPECT_EQ(mainState().EmojiValues, (QStringList{"❤", "😉"}));
}

TEST_F(MainLifecycleTest, SpellingDictionariesAndTheirDefault) {
  const ProgramFolders& f = programFolders();
  writeAll(f.ProgramProofFolder + "American English.pdct", "x");
  writeAll(f.ProgramProofFolder + "French.pdct", "x");
  writeAll(f.SharedProofFolder + "british english.PDCT", "x");
  writeAll(f.SharedProofFolder + "French.pdct", "x");
  writeAll(f.SharedProofFolder + "notes.txt", "x");
  // Base names from both Proof folders: ".PDCT" matches like ".pdct", notes.txt is left out, and
  // French, present in both folders, appears once. The expected order puts the lowercase "british
  // english" last.
  const QStringList found = FindSpellingDictionaries();
  EXPECT_EQ(found, (QStringList{"American English", "French", "british english"}));

  QStringList checked;
  // From an empty checked list the default gives the two English dictionaries. A list that already
  // has entries, as at the next call, is left as it is.
  DefaultSpellingDictionaries(found, checked);
  EXPECT_EQ(checked, (QStringList{"American English", "british english"}));
  checked = QStringList{"French"};
  DefaultSpellingDictionaries(found, checked);
  EXPECT_EQ(checked, QStringList{"French"});
}

TEST_F(MainLifecycleTest, SiblingVersionThreshold) {
  const struct {
    double version;
    bool asks;
  } rows[] = {{0, false},
              {39.99, false},
              {40, true},
              {41.30, true},
              {41.31, false},
              {40 + 1 + 31 / 100.0, false},
              {40 + 1 + 30 / 100.0, true},
              {42, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    EXPECT_EQ(SiblingNeedsUpdate(row.version), row.asks);
  }
  // A missing sibling program gives no question.
  ScopedInteraction script;
  CheckSiblingVersion();
  EXPECT_TRUE(script->texts("question").isEmpty());
}

TEST_F(MainLifecycleTest, StartupOptions) {
  const ProgramFolders& f = programFolders();
  // Defaults with no settings file: internet on, start-up screen shown, no custom temporary
  // folder.
  StartupOptions o = ReadStartupOptions(false);
  EXPECT_FALSE(o.disableInternet);
  EXPECT_TRUE(o.displayStartup);
  EXPECT_FALSE(o.customTemporaryFolder);

  const QString temp = root_ + "/my temp";
  QDir().mkpath(temp);
  // The keys sit in two sections, [Verbolex] and [OPTIONS]. "Default temporary=0" makes the named
  // folder, which contains a space, the custom temporary folder.
  writeAll(f.ProgramIniFile,
           ("[Verbolex]\r\nDisable Internet=1\r\n[OPTIONS]\r\nDisplay Startup=0\r\n"
            "Default temporary=0\r\nTemporary folder=" +
            temp + "\r\n")
               .toUtf8());
  o = ReadStartupOptions(false);
  EXPECT_TRUE(o.disableInternet);
  // Disabling through the settings file alone does not lock the choice.
  EXPECT_FALSE(o.internetLocked);
  EXPECT_FALSE(o.displayStartup);
  EXPECT_EQ(o.temporaryFolder, temp);
  EXPECT_TRUE(o.customTemporaryFolder);

  writeAll(f.ProgramIniFile, "[Verbolex]\r\nDisable Internet=0\r\n");
  // An Internet.no file in the program folder disables the internet and locks it, even when the
  // settings file says 0.
  writeAll(f.ProgramFolder + "Internet.no", "");
  o = ReadStartupOptions(false);
  EXPECT_TRUE(o.disableInternet);
  EXPECT_TRUE(o.internetLocked);
}

// ---------------------------------------------------------------------------
// Close and release

struct CloseRecorder {
  // Replaces six close hooks with lambdas that append their names to calls, so tests can check
  // which steps ran and in what order. The lambdas hold this, so the recorder must outlive every
  // call made through these hooks.
  QStringList calls;
  void install() {
    MainWindowHooks& h = mainWindowHooks();
    h.SaveGeocodes = [this] { calls << "SaveGeocodes"; };
    h.AskSaveCategorizationProcess = [this] { calls << "AskSaveCategorizationProcess"; };
    // The settings file name is recorded in the entry, so the test also checks which file was
    // written.
    h.SaveProgramSettings = [this](const QString& file) { calls << "SaveProgramSettings " + file; };
    h.CloseThefile = [this] { calls << "CloseThefile"; };
    h.SaveExplorerFile = [this] { calls << "SaveExplorerFile"; };
    h.SaveSettingsToProgramIni = [this] { calls << "SaveSettingsToProgramIni"; };
  }
};

TEST_F(MainLifecycleTest, CloseQueryAnswers) {
  CloseRecorder recorder;
  recorder.install();
  {
    // Answering No returns false after exactly one question and calls no hook.
    SCOPED_TRACE("No keeps the program open and saves nothing");
    ScopedInteraction script;
    script->answers.push_back(mrNo);
    EXPECT_FALSE(MainCloseQuery());
    EXPECT_EQ(script->texts("question"), QStringList{"Do you want to quit Verbolex?"});
    EXPECT_TRUE(recorder.calls.isEmpty());
  }
  {
    SCOPED_TRACE("Yes with an open project saves its settings and closes it");
    ScopedInteraction script;
    script->answers.push_back(mrYes);
    // A data file, an options file, project window mode and a GISTemp.GEO file in the work folder
    // together lead to this sequence: geocodes saved first, then the categorization question, then
    // settings written to the options file, then the file closed.
    projectState().DataFileName = root_ + "/HLDProj.dbf";
    OptionsFileName() = root_ + "/study.vpj";
    mainState().ProjectWindowMode = true;
    writeAll(programFolders().WorkFolder + "GISTemp.GEO", "");
    EXPECT_TRUE(MainCloseQuery());
    EXPECT_EQ(recorder.calls,
              (QStringList{"SaveGeocodes", "AskSaveCategorizationProcess",
                           "SaveProgramSettings " + root_ + "/study.vpj", "CloseThefile"}));
  }
  {
    // QuitConfirmed skips the question; no answer is queued, so any question would show up in the
    // script's texts.
    SCOPED_TRACE("Exit confirmed before: no question");
    recorder.calls.clear();
    ScopedInteraction script;
    programState().QuitConfirmed = true;
    mainState().ProjectWindowMode = false;
    projectState().DataFileName.clear();
    EXPECT_TRUE(MainCloseQuery());
    EXPECT_TRUE(script->texts("question").isEmpty());
  }
  {
    SCOPED_TRACE("The sibling's exchange copy is offered as a new project");
    recorder.calls.clear();
    ScopedInteraction script;
    // QuitConfirmed is still set from the block above, so the only question here is the offer to
    // save the lowercase vxproj.dbf copy as a new project; Yes leads to SaveExplorerFile.
    projectState().DataFileName = root_ + "/vxproj.dbf";
    script->answers.push_back(mrYes);
    EXPECT_TRUE(MainCloseQuery());
    EXPECT_EQ(script->texts("question"),
              QStringList{"Do you want to save the data into a new project file?"});
    EXPECT_TRUE(recorder.calls.contains("SaveExplorerFile"));
  }
  {
    SCOPED_TRACE("The close writes the program settings, then failures are swallowed");
    recorder.calls.clear();
    // MainClose writes the program settings, calls no other recorded hook, and then sets
    // ExceptionsSilenced.
    MainClose();
    EXPECT_EQ(recorder.calls, QStringList{"SaveSettingsToProgramIni"});
    EXPECT_TRUE(mainState().ExceptionsSilenced);
  }
}

TEST_F(MainLifecycleTest, ChangedStataDataOfferedAsNewFile) {
  const ProgramFolders& f = programFolders();
  // Data kind 2 with the data held as tempfile.dta in the work folder; new.dta is a second scratch
  // file there.
  mainState().DataFileKind = 2;
  projectState().DataFileName = f.WorkFolder + "tempfile.dta";
  OptionsFileName() = root_ + "/data/survey.opt";
  writeAll(OptionsFileName(), "[OPTIONS]\r\n");
  writeAll(f.WorkFolder + "tempfile.dta", "stata bytes");
  writeAll(f.WorkFolder + "new.dta", "scratch");
  {
    SCOPED_TRACE("unchanged data: no Stata question");
    ScopedInteraction script;
    script->answers.push_back(mrYes);
    EXPECT_TRUE(MainCloseQuery());
    // While StataModified is unset, the quit question is the only one asked.
    EXPECT_EQ(script->texts("question").size(), 1);
  }
  DM().StataModified = true;
  {
    SCOPED_TRACE("changed data, save dialog cancelled: nothing written");
    ScopedInteraction script;
    // No file name is queued for the save dialog, so per the trace it counts as cancelled and the
    // work copy stays.
    script->answers = {mrYes, mrYes};
    EXPECT_TRUE(MainCloseQuery());
    EXPECT_EQ(script->texts("question").value(1),
              "Do you want to save changes to a new Stata file?");
    EXPECT_TRUE(QFile::exists(f.WorkFolder + "tempfile.dta"));
  }
  {
    SCOPED_TRACE("changed data saved under a new name");
    ScopedInteraction script;
    script->answers = {mrYes, mrYes};
    // The name is queued without an extension; ".dta" is added, and the options file is copied
    // beside it as renamed.opt.
    script->files.push_back(root_ + "/out/renamed");
    QDir().mkpath(root_ + "/out");
    EXPECT_TRUE(MainCloseQuery());
    EXPECT_EQ(test::readAll(root_ + "/out/renamed.dta"), QByteArray("stata bytes"));
    // The options file (the close wrote the settings into it) goes along.
    EXPECT_EQ(test::readAll(root_ + "/out/renamed.opt"), test::readAll(OptionsFileName()));
    // After the save, the work folder no longer holds the data copy or new.dta.
    EXPECT_FALSE(QFile::exists(f.WorkFolder + "tempfile.dta"));
    EXPECT_FALSE(QFile::exists(f.WorkFolder + "new.dta"));
  }
}

TEST_F(MainLifecycleTest, ReleaseRunsOnceInOrderAndRemovesTheWorkFolder) {
  ProgramFolders& f = programFolders();
  // A real work folder of this run, as the services make it.
  f.WorkFolder = root_ + "/base/VXDir_release1/";
  // Not the data folder, so the whole work folder is removed.
  f.WorkFolderIsDataFolder = false;
  QDir().mkpath(f.WorkFolder + "HLD_Temp");
  writeAll(f.WorkFolder + "HLD_Temp/x.txt", "x");
  writeAll(f.WorkFolder + "TextIn.txt", "x");
  writeAll(f.UserFolder + "test_mainwindow.FR", "x");

  QStringList calls;
  MainWindowHooks& h = mainWindowHooks();
  // Training reported as running makes the kill step come first.
  h.WordVectorTrainingRunning = [] { return true; };
  h.KillWordVectorTraining = [&] { calls << "kill"; };
  h.FreeWordEmbedding = [&] { calls << "embedding"; };
  // This step throws, yet session and unknown still follow in the expected list and no exception
  // leaves the call. Each step's failure is therefore caught on its own.
  h.CloseSupStore = [&] {
    calls << "sup";
    throw std::runtime_error("store already gone");
  };
  h.CloseSessionStore = [&] { calls << "session"; };
  h.FreeUnknownWordLists = [&] { calls << "unknown"; };

  ReleaseMainWindowResources();
  EXPECT_EQ(calls, (QStringList{"kill", "embedding", "sup", "session", "unknown"}));
  EXPECT_FALSE(QFileInfo::exists(f.WorkFolder));
  EXPECT_FALSE(QFile::exists(f.UserFolder + "test_mainwindow.FR"));
  // The destroyed flag is what makes the second call below do nothing at all.
  EXPECT_TRUE(mainState().MainWindowDestroyed);

  calls.clear();
  ReleaseMainWindowResources();
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MainLifecycleTest, ReleaseKeepsTheSiblingsFolderThatServedAsWorkFolder) {
  ProgramFolders& f = programFolders();
  f.WorkFolder = root_ + "/sibling/";
  // The work folder is the sibling's data folder: its data file is kept and only HLD_Temp is
  // removed.
  f.WorkFolderIsDataFolder = true;
  writeAll(f.WorkFolder + "vxproj.dbf", "data");
  writeAll(f.WorkFolder + "HLD_Temp/scratch.txt", "x");
  ReleaseMainWindowResources();
  EXPECT_TRUE(QFile::exists(f.WorkFolder + "vxproj.dbf"));
  EXPECT_FALSE(QFileInfo::exists(f.WorkFolder + "HLD_Temp"));
}

TEST_F(MainLifecycleTest, PreviousWorkFolderGoesOnlyWhenItIsOneOfOurs) {
  ProgramFolders& f = programFolders();
  // A folder not of the VXDir_ form, holding a user file, must survive.
  const QString stranger = root_ + "/documents/";
  writeAll(stranger + "thesis.txt", "precious");
  f.PreviousWorkFolder = stranger;
  DeletePreviousWorkFolder();
  EXPECT_TRUE(QFile::exists(stranger + "thesis.txt"));

  // A VXDir_ folder is removed completely, subfolders and files included.
  const QString previous = root_ + "/base/VXDir_old00001/";
  writeAll(previous + "Scripts/a.py", "x");
  writeAll(previous + "TextIn.txt", "x");
  f.PreviousWorkFolder = previous;
  DeletePreviousWorkFolder();
  EXPECT_FALSE(QFileInfo::exists(previous));
}

// ---------------------------------------------------------------------------
// Page rules and placement

TEST(MainPages, TabsByMode) {
  // In the expert set every page except the two explore pages is shown. The explorer set shows
  // those two plus the frequency page.
  PageVisibility expert = ExplorerModeTabs(false, true);
  PageVisibility explorer = ExplorerModeTabs(true, false);
  for (int page = 0; page < MainPageCount; ++page) {
    SCOPED_TRACE(MainPageCaption(page));
    const bool explorerPage = page == PageExplorePhrases || page == PageExploreTopics;
    EXPECT_EQ(expert[page], !explorerPage);
    EXPECT_EQ(explorer[page], explorerPage || page == PageFrequency);
  }
  // The caption keeps its trailing space.
  EXPECT_EQ(QString(MainPageCaption(PageKWIC)), "Keyword-In-Context ");

  // Pages from PageDictionaries through PageClassification are hidden and the rest keep their
  // expert value; this relies on the page numbers' order.
  const PageVisibility none = RefreshedTabs(expert, false);
  // With false only the data page stays; with true the set comes back unchanged.
  const PageVisibility only = DataTabOnly(expert, false);
  for (int page = 0; page < MainPageCount; ++page) {
    SCOPED_TRACE(MainPageCaption(page));
    const bool analysis = page >= PageDictionaries && page <= PageClassification;
    EXPECT_EQ(none[page], analysis ? false : expert[page]);
    EXPECT_EQ(only[page], page == PageData);
  }
  EXPECT_EQ(DataTabOnly(expert, true), expert);
}

TEST(MainPages, PageChangeRefusals) {
  // Of the four combinations shown, only true, false, false allows the change.
  EXPECT_TRUE(PageChangeAllowed(true, false, false));
  EXPECT_FALSE(PageChangeAllowed(false, false, false));
  EXPECT_FALSE(PageChangeAllowed(true, true, false));
  EXPECT_FALSE(PageChangeAllowed(true, false, true));
}

TEST(MainPages, RightPanelWidths) {
  const struct {
    int width;
    bool visibleBefore;
    int widthAfter;
    bool visibleAfter;
  } rows[] = {{26, true, 26, true},   {27, true, 25, false},    {99, true, 25, false},
              {100, true, 100, true}, {364, false, 364, false}, {365, false, 365, true},
              {600, true, 600, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    const RightPanelState s = RightPanelResized({row.width, row.visibleBefore});
    EXPECT_EQ(s.width, row.widthAfter);
    EXPECT_EQ(s.notebookVisible, row.visibleAfter);
  }
  // 300 reopens as 450, while 520 is kept as it is.
  EXPECT_EQ(ReopenedRightPanelWidth(300), 450);
  EXPECT_EQ(ReopenedRightPanelWidth(520), 520);
  // (pager width - button width - 400) div 2 + 375
  EXPECT_EQ(ExpertButtonLeft(1280, 150), 740);
  // (1001 - 150 - 400) = 451, div 2 = 225, + 375 = 600.
  EXPECT_EQ(ExpertButtonLeft(1001, 150), 600);
}

TEST(MainPages, Caption) {
  // Only the file name of the project follows the version; with no project the caption ends in "-
  // ".
  EXPECT_EQ(MainCaptionText("2026.0.1", "/home/u/Projects/study.tprj"),
            "Verbolex 2026.0.1 - study.tprj");
  EXPECT_EQ(MainCaptionText("2026.1", ""), "Verbolex 2026.1 - ");
}

TEST(MainPages, PlacementOnOneOrTwoMonitors) {
  const QRect first(0, 0, 1280, 800);
  const QRect second(1280, 0, 1920, 1080);
  bool normal = true;
  const QRect window(100, 50, 1000, 700);
  // One monitor: a wish for the second one changes nothing (and never fails).
  EXPECT_EQ(PlaceOnMonitor(window, {first}, 2, true, normal), window);
  // normal is an output: a window left where it was on one monitor comes back with it false.
  EXPECT_FALSE(normal);
  EXPECT_EQ(PlaceOnMonitor(window, {}, 2, true, normal), window);
  // On the second monitor the window becomes 800 by 600 at one pixel right and two down from that
  // monitor's corner.
  EXPECT_EQ(PlaceOnMonitor(window, {first, second}, 2, false, normal), QRect(1281, 2, 800, 600));
  EXPECT_TRUE(normal);
  // On a 1280-wide monitor a left edge of 1275 moves to 1 with normal true, while 1269 is kept
  // with normal false.
  EXPECT_EQ(PlaceOnMonitor(QRect(1275, 40, 600, 400), {first}, 1, false, normal).left(), 1);
  EXPECT_TRUE(normal);
  EXPECT_EQ(PlaceOnMonitor(QRect(1269, 40, 600, 400), {first}, 1, false, normal).left(), 1269);
  EXPECT_FALSE(normal);
}

TEST(MainPages, RestoredGeometry) {
  const QRect screen(0, 0, 1280, 800);
  SavedGeometry none;
  // With nothing saved, the 800 by 600 size is centred: (1280 - 800) / 2 = 240 and (800 - 600) / 2
  // = 100.
  EXPECT_EQ(RestoredMainGeometry(QRect(10, 10, 800, 600), none, screen), QRect(240, 100, 800, 600));
  SavedGeometry saved;
  saved.hasWidth = saved.hasHeight = saved.hasTop = saved.hasLeft = true;
  saved.width = 900;
  saved.height = 700;
  saved.top = 300;
  saved.left = 20;
  // Reaching below the screen: centred vertically.
  EXPECT_EQ(RestoredMainGeometry(QRect(), saved, screen), QRect(20, 50, 900, 700));
  saved.height = 1000;  // taller than the screen: cut to it
  EXPECT_EQ(RestoredMainGeometry(QRect(), saved, screen), QRect(20, 0, 900, 800));
}

TEST(SplashWindow, VersionText) {
  // Trailing zero parts are dropped and at most three parts are shown, so 2026.1.2.57 gives
  // 2026.1.2.
  EXPECT_EQ(SplashVersionText("2026.0.0"), "Version 2026");
  EXPECT_EQ(SplashVersionText("2026.1.0"), "Version 2026.1");
  EXPECT_EQ(SplashVersionText("2026.1.2"), "Version 2026.1.2");
  EXPECT_EQ(SplashVersionText("2026.1.2.57"), "Version 2026.1.2");
}

// ---------------------------------------------------------------------------
// Single instance

QString uniqueInstanceName() {
  // A random suffix keeps each test's socket name apart from other tests and other runs.
  return "VerbolexTest-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

TEST(SingleInstance, SecondCopyIsRefusedAndHandsOverItsCommandLine) {
  const QString name = uniqueInstanceName();
  // The first copy takes the name; the signal fills received with what a later copy hands over.
  SingleInstance first(name);
  ASSERT_TRUE(first.acquire());
  EXPECT_TRUE(first.isPrimary());
  QStringList received;
  QObject::connect(&first, &SingleInstance::argumentsReceived,
                   [&](const QStringList& args) { received = args; });

  SingleInstance second(name);
  EXPECT_FALSE(second.acquire());
  EXPECT_FALSE(second.isPrimary());
  const QStringList args{"verbolex", "/home/u/My Projects/study.tprj"};
  // waitFor keeps polling until the arguments arrive, and the path with a space comes through
  // unchanged.
  EXPECT_TRUE(second.handOver(args));
  EXPECT_TRUE(test::waitFor([&] { return !received.isEmpty(); }));
  EXPECT_EQ(received, args);

  // The socket is for this user alone.
  EXPECT_EQ(
      QFile::permissions(first.serverPath()) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther),
      QFileDevice::Permissions());

  // After the release the second copy can take the name, and a third is then refused because the
  // second holds it.
  first.release();
  EXPECT_TRUE(second.acquire());  // the next start runs normally
  SingleInstance third(name);
  EXPECT_FALSE(third.acquire());
}

TEST(SingleInstance, NoUsableFolderNeverStopsTheProgram) {
  // A file where the folder should be: no lock can be made there at all.
  const QString notAFolder = test::freshFolder("lock") + "/plain-file";
  writeAll(notAFolder, "x");
  SingleInstance first(uniqueInstanceName(), notAFolder);
  EXPECT_TRUE(first.acquire());
  EXPECT_TRUE(first.isPrimary());
}

TEST(SingleInstance, HandOverWithoutARunningCopyFails) {
  SingleInstance alone(uniqueInstanceName());
  // With no server listening, handOver gives up after the 200 given as its timeout and returns
  // false.
  EXPECT_FALSE(alone.handOver({"verbolex"}, 200));
}

TEST(SingleInstance, ForeignBytesOnTheSocketAreIgnored) {
  const QString name = uniqueInstanceName();
  SingleInstance first(name);
  ASSERT_TRUE(first.acquire());
  int received = 0;
  // Counts signals, so the check at the end shows the stray bytes raised none.
  QObject::connect(&first, &SingleInstance::argumentsReceived, [&] { ++received; });
  {
    QLocalSocket socket;
    socket.connectToServer(first.serverPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    QByteArray junk;
    QDataStream out(&junk, QIODevice::WriteOnly);
    // A stream not in the hand-over's form; it must not raise argumentsReceived.
    out << quint32(12345) << QStringList{"x"};
    socket.write(junk);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
  }
  // A proper hand-over afterwards still arrives.
  SingleInstance second(name);
  ASSERT_TRUE(second.handOver({"verbolex", "a.tprj"}));
  EXPECT_TRUE(test::waitFor([&] { return received > 0; }));
  // Exactly one signal: the one from the proper hand-over.
  EXPECT_EQ(received, 1);
}

}  // namespace
}  // namespace vx
