/*
 * Tests how the folder service lays out per-user folders, picks and cleans the per-run work
 * folder, and unpacks bundled resources, using a private test home. The FolderLayout fixture wipes
 * that home's config, shared, local-data and projects folders, then resets the global
 * programFolders() record before each test, because every service call reads and writes that
 * shared record. The helper functions at the top build the disk state the tests need: they
 * back-date folders, read permission bits, list files and write zip archives. Tests that do not
 * use a fixture set the fields they need themselves and clear argument state afterwards.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "services/Folders.h"
#include "services/Settings.h"

using namespace vx;

namespace {

// Moves both access and modification time back by whole seconds, so 2 days gives 172800 seconds;
// AT_SYMLINK_NOFOLLOW ages a symlink itself rather than its target.
void setAgeInDays(const QString& path, double days) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= static_cast<time_t>(days * 86400);
  times[1] = times[0];
  // A failed ASSERT here only leaves this helper, so the calling test goes on with the old times.
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW),
            0);
}

// Keeps the permission, setuid, setgid and sticky bits (mask 07777), so 0700 compares directly;
// gives -1 when stat fails.
int modeOf(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : -1;
}

// Lists files only, hidden ones included, as sorted paths relative to the folder, so an empty
// directory never shows up and equality checks do not depend on iteration order.
QStringList filesUnder(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) out.append(QDir(folder).relativeFilePath(it.next()));
  out.sort();
  return out;
}

// ZIP_TRUNCATE replaces any existing archive; each buffer source borrows the caller's bytes
// without taking ownership, so they must stay alive until zip_close writes the archive.
void makeArchive(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& files) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  for (const auto& [name, content] : files)
    ASSERT_GE(zip_file_add(za, name.constData(),
                           zip_source_buffer(za, content.constData(), content.size(), 0), 0),
              0);
  ASSERT_EQ(zip_close(za), 0);
}

// Every test starts from an empty per-user layout in the private test home.
class FolderLayout : public ::testing::Test {
 protected:
  // Deleting these folders first gives every test a first-run layout, and ChooseBaseWorkFolder
  // runs again so no base picked by an earlier test carries over.
  void SetUp() override {
    const QString home = test::testHome();
    for (const char* sub :
         {"/.config/Tarnwick Research", "/.config/shared", "/.local/share/Tarnwick Research",
          "/Documents/My Tarnwick Research Projects"})
      QDir(home + sub).removeRecursively();
    ChooseBaseWorkFolder();
    ProgramFolders& f = programFolders();
    // The command line holds only the program path, so no data-file argument can turn a sibling
    // folder into the work folder.
    f = ProgramFolders{};
    f.ProgramFolder = test::freshFolder("program") + "/";
    f.CommandLine = {"/opt/verbolex/verbolex"};
    OptionsFileName().clear();
  }
  // Removes a TestWrite.txt left in the local base, which would otherwise make every later base
  // choice fall back to the system temporary folder.
  void TearDown() override {
    QFile::remove(localBase() + "TestWrite.txt");
    ChooseBaseWorkFolder();
  }
  static QString config() { return test::testHome() + "/.config/"; }
  static QString localBase() { return test::testHome() + "/.local/share/Tarnwick Research/"; }
};

}  // namespace

TEST_F(FolderLayout, SetUpUserFoldersLaysOutEveryFolder) {
  test::ScopedInteraction script;
  SetUpUserFolders();
  const ProgramFolders& f = programFolders();
  EXPECT_EQ(f.UserFolder, config() + "Tarnwick Research/");
  EXPECT_EQ(f.ProgramIniFile, config() + "Tarnwick Research/verbolex.ini");
  EXPECT_EQ(f.MakerIniFile, config() + "Tarnwick Research/tarnwick.ini");
  EXPECT_EQ(f.PlaceMarksFolder, config() + "Tarnwick Research/PlaceMarks/");
  EXPECT_EQ(f.GISFolder, config() + "Tarnwick Research/GIS/");
  EXPECT_EQ(f.PublicMakerFolder, config() + "shared/Tarnwick Research/");
  EXPECT_EQ(f.SharedProofFolder, config() + "shared/Tarnwick Research/Proof/");
  EXPECT_EQ(f.SharedDataFolder, f.PublicMakerFolder);
  EXPECT_EQ(f.DefaultBaseWorkFolder, localBase());
  EXPECT_EQ(f.BaseWorkFolder, localBase());
  for (const QString& folder :
       {f.UserFolder, f.PublicMakerFolder, f.SharedProofFolder, f.WorkFolder, f.WorkHLDTempFolder})
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();

  // The work folder name is VXDir_ followed by exactly eight letters or digits, directly under the
  // local base and ending in a slash.
  EXPECT_TRUE(
      QRegularExpression("^" + QRegularExpression::escape(localBase()) + "VXDir_[0-9A-Za-z]{8}/$")
          .match(f.WorkFolder)
          .hasMatch())
      << f.WorkFolder.toStdString();
  EXPECT_EQ(modeOf(f.WorkFolder), 0700);
  EXPECT_EQ(f.WorkHLDTempFolder, f.WorkFolder + "HLD_Temp/");
  EXPECT_FALSE(f.WorkFolderIsDataFolder);
  // The new work folder is written to the settings file under VERBOLEX/TEMPPATH.
  EXPECT_EQ(ReadIniString("VERBOLEX", "TEMPPATH", ""), f.WorkFolder);

  EXPECT_TRUE(f.LetterSet.test('A'));
  EXPECT_TRUE(f.LetterSet.test('z'));
  EXPECT_TRUE(f.LetterSet.test(0xE9));  // é
  EXPECT_TRUE(f.LetterSet.test(0x8A));  // Š in Windows-1252
  EXPECT_FALSE(f.LetterSet.test('1'));
  EXPECT_FALSE(f.LetterSet.test(0x80));  // €
  EXPECT_FALSE(f.LetterSet.test(0xD7));  // ×
  EXPECT_TRUE(f.ExtraCharSet.none());
  // Nothing may have been recorded in the scripted interaction's shown list during setup.
  EXPECT_TRUE(script->shown.empty());
}

TEST_F(FolderLayout, EachRunRemovesThePreviousRunsFolder) {
  SetUpUserFolders();
  const QString previous = programFolders().WorkFolder;
  test::writeAll(previous + "a/b/deep.txt", "x");
  test::writeAll(previous + "Scripts/run.py", "x");

  // The second call records the first run's folder as PreviousWorkFolder and removes it along with
  // its nested files.
  SetUpUserFolders();
  EXPECT_EQ(programFolders().PreviousWorkFolder, previous);
  EXPECT_FALSE(QFileInfo::exists(previous));
  EXPECT_NE(programFolders().WorkFolder, previous);
  EXPECT_TRUE(QFileInfo(programFolders().WorkFolder).isDir());

  // At exit the run's folder goes with everything in it.
  const QString current = programFolders().WorkFolder;
  test::writeAll(current + "x/y/z.txt", "x");
  RemoveWorkFolder();
  EXPECT_FALSE(QFileInfo::exists(current));
}

// TEMPPATH points at an ordinary folder with no VXDir_ name, so setup must leave that folder and
// its contents in place.
TEST_F(FolderLayout, RecordedFolderThatIsNoWorkFolderIsNeverDeleted) {
  const QString precious = test::freshFolder("documents") + "/";
  test::writeAll(precious + "thesis.docx", "years of work");
  QDir().mkpath(config() + "Tarnwick Research");
  test::writeAll(config() + "Tarnwick Research/verbolex.ini",
                 "[VERBOLEX]\r\nTEMPPATH=" + precious.toUtf8() + "\r\n");
  SetUpUserFolders();
  EXPECT_EQ(test::readAll(precious + "thesis.docx"), "years of work");
}

TEST_F(FolderLayout, TemporaryFolderOptionChoosesTheBase) {
  const QString chosen = test::freshFolder("mytemp");
  struct Row {
    const char* name;
    QByteArray defaultTemporary;
    QString folder;
    QString base;
  };
  // Rows cover an existing own folder whose doubled slash is collapsed, an own folder that does
  // not exist and falls back to the local base, and "Default temporary=1", which ignores the
  // folder entirely.
  const Row rows[] = {
      {"own folder", "0", chosen + "//", chosen + "/"},
      {"own folder missing", "0", chosen + "/gone", localBase()},
      {"default chosen", "1", chosen, localBase()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QDir().mkpath(config() + "Tarnwick Research");
    test::writeAll(config() + "Tarnwick Research/verbolex.ini",
                   "[OPTIONS]\r\nDefault temporary=" + row.defaultTemporary +
                       "\r\nTemporary folder=" + row.folder.toUtf8() + "\r\n");
    SetUpUserFolders();
    EXPECT_EQ(programFolders().BaseWorkFolder, row.base);
    EXPECT_EQ(programFolders().DefaultBaseWorkFolder, localBase());
    EXPECT_TRUE(programFolders().WorkFolder.startsWith(row.base));
    // Removing each row's work folder keeps the next row's checks limited to the folder it creates
    // itself.
    RemoveWorkFolder();
  }
}

// A data file on the command line puts the work folder in that file's folder; a 5-day-old VXDir_
// folder shows that no purge happens in this case.
TEST_F(FolderLayout, SiblingDataFileFolderServesAsWorkFolder) {
  const QString exchange = test::freshFolder("haldemir") + "/";
  test::writeAll(exchange + "VXPROJ.DBF", "table");
  QDir().mkpath(localBase() + "VXDir_oldcrash");
  setAgeInDays(localBase() + "VXDir_oldcrash", 5);
  programFolders().CommandLine = {"/opt/verbolex/verbolex", exchange + "VXPROJ.DBF", "TEXT"};

  SetUpUserFolders();
  const ProgramFolders& f = programFolders();
  EXPECT_EQ(f.WorkFolder, exchange);
  EXPECT_TRUE(f.WorkFolderIsDataFolder);
  EXPECT_TRUE(QFileInfo(localBase() + "VXDir_oldcrash").isDir()) << "nothing is purged";
  EXPECT_EQ(QDir(localBase()).entryList({"VXDir_*"}, QDir::Dirs), QStringList({"VXDir_oldcrash"}));
  // Nothing is written to TEMPPATH when the data folder serves as the work folder.
  EXPECT_EQ(ReadIniString("VERBOLEX", "TEMPPATH", "unset"), "unset");

  // At exit only what this run made there goes; the sibling's files stay.
  test::writeAll(f.WorkFolder + "Scripts/run.R", "x");
  RemoveWorkFolder();
  EXPECT_EQ(filesUnder(exchange), QStringList({"VXPROJ.DBF"}));
}

TEST_F(FolderLayout, WriteTestFailureGivesAPrivateFolderInTheTemporaryFolder) {
  QDir().mkpath(localBase());
  // A TestWrite.txt already present in the local base makes the write test there fail.
  test::writeAll(localBase() + "TestWrite.txt", "left by a crash");
  ChooseBaseWorkFolder();
  SetUpUserFolders();
  const QString temp = QDir::tempPath() + "/";
  EXPECT_EQ(programFolders().BaseWorkFolder, temp);
  EXPECT_TRUE(programFolders().WorkFolder.startsWith(temp + "VXDir_"));
  EXPECT_EQ(modeOf(programFolders().WorkFolder), 0700);
  RemoveWorkFolder();
}

// Purges with a 2-day limit: VXDir_twodays goes, VXDir_oneday stays, and Other_old stays despite
// its 30 days because its prefix differs.
TEST(WorkFolderPurge, ByAgeAndPrefixOnly) {
  const QString parent = test::freshFolder("purge") + "/";
  const QString outside = test::freshFolder("outside") + "/";
  test::writeAll(outside + "keep.txt", "x");
  test::writeAll(parent + "VXDir_twodays/file.txt", "x");
  test::writeAll(parent + "VXDir_oneday/file.txt", "x");
  test::writeAll(parent + "Other_old/file.txt", "x");
  test::writeAll(parent + "VXDir_deep/direct.txt", "x");
  test::writeAll(parent + "VXDir_deep/HLD_Temp/a.txt", "x");
  test::writeAll(parent + "VXDir_deep/Scripts/b.txt", "x");
  test::writeAll(parent + "VXDir_deep/sub/c.txt", "x");
  ASSERT_EQ(QFile::link(outside.chopped(1), parent + "VXDir_link"), true);
  setAgeInDays(parent + "VXDir_twodays", 2);
  setAgeInDays(parent + "VXDir_oneday", 1);
  setAgeInDays(parent + "Other_old", 30);
  setAgeInDays(parent + "VXDir_deep", 3);
  setAgeInDays(parent + "VXDir_link", 30);

  PurgeOldWorkFolders(parent, "VXDir_", 2);
  // VXDir_deep loses its direct files and its HLD_Temp and Scripts subfolders but keeps sub/c.txt,
  // so the purge only clears those parts of each old folder.
  EXPECT_EQ(filesUnder(parent),
            QStringList({"Other_old/file.txt", "VXDir_deep/sub/c.txt", "VXDir_oneday/file.txt"}));
  // The 30-day-old symlink survives and its target's files are untouched.
  EXPECT_TRUE(QFileInfo(parent + "VXDir_link").isSymLink());
  EXPECT_FALSE(QFileInfo::exists(parent + "VXDir_deep/HLD_Temp"));
  EXPECT_FALSE(QFileInfo::exists(parent + "VXDir_deep/Scripts"));
  EXPECT_EQ(filesUnder(outside), QStringList({"keep.txt"}));

  // The parent itself goes once nothing is left in it.
  const QString lonely = test::freshFolder("purge-empty") + "/";
  QDir().mkpath(lonely + "VXDir_gone");
  setAgeInDays(lonely + "VXDir_gone", 9);
  PurgeOldWorkFolders(lonely, "VXDir_", 2);
  EXPECT_FALSE(QFileInfo::exists(lonely));
}

TEST(FolderRoutines, FilesAndFolders) {
  // NormalizeFolder collapses slash runs and adds a single trailing slash, while an empty input
  // stays empty.
  const std::pair<const char*, const char*> normalized[] = {
      {"", ""}, {"/a/b", "/a/b/"}, {"/a//b/", "/a/b/"}, {"/a/b/", "/a/b/"}, {"//x///y", "/x/y/"}};
  for (const auto& [in, out] : normalized) EXPECT_EQ(NormalizeFolder(in), out) << in;

  const QString root = test::freshFolder("routines") + "/";
  test::writeAll(root + "src/a.txt", "a");
  test::writeAll(root + "src/sub/b.txt", "b");
  test::writeAll(root + "dst/a.txt", "old");
  // The copy overwrites dst/a.txt, which held "old", and recreates the nested sub folder.
  CopyFolderTree(root + "src/", root + "dst/");
  EXPECT_EQ(test::readAll(root + "dst/a.txt"), "a");
  EXPECT_EQ(test::readAll(root + "dst/sub/b.txt"), "b");

  DeleteFilesAndFolder(root + "dst/");
  EXPECT_EQ(filesUnder(root + "dst"), QStringList({"sub/b.txt"}));  // only direct files go
  // DeleteFolderTree then removes what is left, including the folder itself.
  DeleteFolderTree(root + "dst/");
  EXPECT_FALSE(QFileInfo::exists(root + "dst"));

  test::writeAll(root + "ro.txt", "x");
  QFile::setPermissions(root + "ro.txt", QFileDevice::ReadOwner);
  // Removing an owner-read-only file still succeeds.
  ForceDeleteFile(root + "ro.txt");
  EXPECT_FALSE(QFileInfo::exists(root + "ro.txt"));

  // A missing source gives false and creates no target.
  EXPECT_FALSE(CopyFileReplace(root + "missing", root + "copy"));
  EXPECT_FALSE(QFileInfo::exists(root + "copy"));

  const QString id = RandomId8();
  EXPECT_TRUE(QRegularExpression("^[0-9A-Za-z]{8}$").match(id).hasMatch());
  // Two calls differing is expected but rests on chance rather than a guarantee.
  EXPECT_NE(RandomId8(), id);
}

TEST(FolderRoutines, VersionTexts) {
  // A zero release part is dropped while a zero minor part is kept, so 2026.1.0 prints as
  // "2026.1".
  EXPECT_EQ(FormatVersionText(2026, 0, 1), "2026.0.1");
  EXPECT_EQ(FormatVersionText(2026, 1, 0), "2026.1");
  const QString saved = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationVersion("4.1.31.77");
  // The first three parts of the application version make the text and the fourth becomes
  // BuildNumber; version 4.1.31 reads as the number 41.31.
  EXPECT_EQ(GetVersionText(), "4.1.31");
  EXPECT_EQ(programFolders().BuildNumber, 77);
  EXPECT_DOUBLE_EQ(FileVersionNumber(QCoreApplication::applicationFilePath()), 41.31);
  EXPECT_EQ(FileVersionNumber("/no/such/file"), 0);
  // An empty application version gives empty text.
  QCoreApplication::setApplicationVersion("");
  EXPECT_EQ(GetVersionText(), "");
  QCoreApplication::setApplicationVersion(saved);

  programFolders().ProgramFolder = test::freshFolder("program") + "/";
  // Without info.lnk the link is empty, and with one only its first line is returned.
  EXPECT_EQ(ReadInfoLink(), "");
  test::writeAll(programFolders().ProgramFolder + "info.lnk", "https://example.org/info\r\nmore");
  EXPECT_EQ(ReadInfoLink(), "https://example.org/info");
}

TEST(FolderRoutines, StataLaunchFileBecomesTheArgumentList) {
  ProgramFolders& f = programFolders();
  f.ProgramFolder = test::freshFolder("program") + "/";
  f.CommandLine = {"/opt/verbolex/verbolex"};
  f.ArgList.clear();
  f.ArgCount = 0;
  // A first line without a data file leaves the argument list empty and keeps stata.cfg.
  test::writeAll(f.ProgramFolder + "stata.cfg", "no data file here\r\n");
  ReadStataLaunchFile();
  EXPECT_TRUE(f.ArgList.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(f.ProgramFolder + "stata.cfg"));

  test::writeAll(f.ProgramFolder + "stata.cfg",
                 "/data/my survey.DTA answer1 answer2\r\nignored\r\n");
  ReadStataLaunchFile();
  // Only the first line is read; the data-file path keeps its space, the program path comes first
  // and ArgCount counts the three arguments after it, and the file is deleted afterwards.
  EXPECT_EQ(f.ArgList,
            QStringList({"/opt/verbolex/verbolex", "/data/my survey.DTA", "answer1", "answer2"}));
  EXPECT_EQ(f.ArgCount, 3);
  EXPECT_FALSE(QFileInfo::exists(f.ProgramFolder + "stata.cfg"));
  // Argument state is global, so it is cleared for later tests.
  f.ArgList.clear();
  f.ArgCount = 0;
}

TEST(FolderRoutines, UnzipToWorkFolderLoadsTheMember) {
  const QString root = test::freshFolder("unzip-work") + "/";
  programFolders().WorkFolder = root + "work/";
  QDir().mkpath(root + "work");
  // The member starts with three extra bytes and uses CRLF endings, and neither appears in the
  // lines read back.
  makeArchive(root + "model.vcat", {{"Model.txt", "\xEF\xBB\xBFline 1\r\nl\xC3\xAFne 2\r\n"}});
  QStringList list;
  EXPECT_TRUE(UnzipToWorkFolder(root + "model.vcat", "Model.txt", list));
  EXPECT_EQ(list, QStringList({"line 1", QString::fromUtf8("lïne 2")}));
  // A missing file, a file that is not a zip and an archive without the member all give false.
  EXPECT_FALSE(UnzipToWorkFolder(root + "missing.vcat", "Model.txt", list));
  test::writeAll(root + "broken.vcat", "not a zip");
  EXPECT_FALSE(UnzipToWorkFolder(root + "broken.vcat", "Model.txt", list));
  makeArchive(root + "empty.vcat", {});
  EXPECT_FALSE(UnzipToWorkFolder(root + "empty.vcat", "Model.txt", list));
}

namespace {

// A program folder with the resource archive and the default settings file,
// and a user whose folders are all still empty.
class UserResources : public FolderLayout {
 protected:
  // Builds on the empty layout: a four-member resource archive and a default verbolex.ini go into
  // the program folder, and the project folders point into the test home's Documents folder.
  void SetUp() override {
    FolderLayout::SetUp();
    ProgramFolders& f = programFolders();
    makeArchive(f.ProgramFolder + "Resources/Verbolex Data.ZIP",
                {{"Models/64 Languages.vclas", "model"},
                 {"Dictionaries/Amharic.stop", "stop"},
                 {"AI Scripts/CDA - Problem Framing.aiscrt", "script"},
                 {"Samples/readme.txt", "sample"}});
    test::writeAll(f.ProgramFolder + "verbolex.ini", defaults());
    f.AppDataFolder = GetAppDataDir();
    f.ProjectsFolder = test::testHome() + "/Documents/My Tarnwick Research Projects/";
    f.ModelsFolder = f.ProjectsFolder + "Models/";
    f.DictionariesFolder = f.ProjectsFolder + "Dictionaries/";
    f.AIScriptsFolder = f.ProjectsFolder + "AI Scripts/";
    f.ProgramIniFile = config() + "Tarnwick Research/verbolex.ini";
  }
  static QByteArray defaults() { return "[OPTIONS]\r\nDisplay Startup=1\r\n"; }
};

}  // namespace

// The first install unpacks every archive member under the projects folder with its subfolder path
// and copies the default settings file to the user's settings path.
TEST_F(UserResources, FirstRunUnpacksSamplesAndDefaultSettings) {
  InstallUserResources();
  const ProgramFolders& f = programFolders();
  EXPECT_EQ(f.UserFolder, config() + "Tarnwick Research/");
  EXPECT_EQ(filesUnder(f.ProjectsFolder),
            QStringList({"AI Scripts/CDA - Problem Framing.aiscrt", "Dictionaries/Amharic.stop",
                         "Models/64 Languages.vclas", "Samples/readme.txt"}));
  EXPECT_EQ(test::readAll(f.ProgramIniFile), defaults());
}

// A second install restores only the deleted Amharic.stop, keeps the user's edited settings and
// readme, and removes the listed older dictionary and model files.
TEST_F(UserResources, MissingResourceNeverOverwritesTheUsersFiles) {
  const ProgramFolders& f = programFolders();
  InstallUserResources();
  test::writeAll(f.ProgramIniFile, "[OPTIONS]\r\nDisplay Startup=0\r\nMine=1\r\n");
  test::writeAll(f.ProjectsFolder + "Samples/readme.txt", "edited by the user");
  QFile::remove(f.DictionariesFolder + "Amharic.stop");
  for (const char* old : {"Japanse.stop", "Marati.stop"})
    test::writeAll(f.DictionariesFolder + old, "");
  test::writeAll(f.ModelsFolder + "69 LANGUAGES.vclas", "");

  InstallUserResources();
  EXPECT_EQ(test::readAll(f.ProgramIniFile), "[OPTIONS]\r\nDisplay Startup=0\r\nMine=1\r\n");
  EXPECT_EQ(test::readAll(f.ProjectsFolder + "Samples/readme.txt"), "edited by the user");
  EXPECT_EQ(test::readAll(f.DictionariesFolder + "Amharic.stop"), "stop");
  EXPECT_EQ(filesUnder(f.DictionariesFolder), QStringList({"Amharic.stop"}));
  EXPECT_FALSE(QFileInfo::exists(f.ModelsFolder + "69 LANGUAGES.vclas"));
}

// Without the archive and the default settings file, no settings file or projects folder is
// created.
TEST_F(UserResources, WithoutResourcesNothingIsMadeUp) {
  ProgramFolders& f = programFolders();
  QDir(f.ProgramFolder + "Resources").removeRecursively();
  QFile::remove(f.ProgramFolder + "verbolex.ini");
  InstallUserResources();
  EXPECT_FALSE(QFileInfo::exists(f.ProgramIniFile));
  EXPECT_FALSE(QFileInfo::exists(f.ProjectsFolder));

  // Before the user's data folder is known, the program folder stands in.
  f.AppDataFolder.clear();
  InstallUserResources();
  EXPECT_EQ(f.UserFolder, f.ProgramFolder);
}
