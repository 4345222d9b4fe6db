/*
 * Tests how the base work folder is chosen and where the special folders lie under the test home.
 * The fixture saves XDG_DATA_HOME and clears the local data folder and the shared folder before
 * each test. Afterwards it restores the variable, clears both folders again, and calls
 * ChooseBaseWorkFolder once more so the stored choice matches the restored environment. The cases
 * cover three outcomes: a writable local data folder is used, a failed write test there falls back
 * to the temporary folder, and a missing data home lets an existing shared folder win.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "TestEnv.h"
#include "services/WorkFolder.h"

using namespace vx;

namespace {

class BaseWorkFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // XDG_DATA_HOME is saved because one test points it elsewhere, and the candidate folders below
    // depend on it.
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    // local() is removed both as a folder and as a file because one test leaves a plain file at
    // that path.
    QDir(local()).removeRecursively();
    QFile::remove(local());
    QDir(shared()).removeRecursively();
  }
  void TearDown() override {
    qputenv("XDG_DATA_HOME", savedDataHome_);
    QFile::remove(local());
    QDir(local()).removeRecursively();
    QDir(shared()).removeRecursively();
    // GetWorkFolder returns the stored choice, so it is chosen again here; otherwise the next test
    // would see a folder this test made.
    ChooseBaseWorkFolder();
  }
  static QString local() { return test::testHome() + "/.local/share/Tarnwick Research"; }
  static QString shared() { return test::testHome() + "/.config/shared"; }
  // Chosen folders are returned with a trailing slash, so the expected temporary path carries one
  // too.
  static QString temp() { return QDir::tempPath() + "/"; }

  QByteArray savedDataHome_;
};

}  // namespace

TEST_F(BaseWorkFolder, LocalDataFolderWhenWritable) {
  EXPECT_EQ(ChooseBaseWorkFolder(), local() + "/");
  EXPECT_EQ(GetWorkFolder(), local() + "/");
  EXPECT_TRUE(QFileInfo(local()).isDir());
  // The write test leaves no probe file behind once it succeeds.
  EXPECT_FALSE(QFileInfo::exists(local() + "/TestWrite.txt"));
}

TEST_F(BaseWorkFolder, FailedWriteTestMeansTheTemporaryFolder) {
  QDir().mkpath(shared());  // a writable second candidate is not tried
  QDir().mkpath(local());
  // A stale probe file makes the write test fail, and the choice falls to the temporary folder,
  // not to the shared one.
  test::writeAll(local() + "/TestWrite.txt", "stale");
  EXPECT_EQ(ChooseBaseWorkFolder(), temp());
  // The failed write test neither overwrites nor deletes the file it found.
  EXPECT_EQ(test::readAll(local() + "/TestWrite.txt"), "stale");

  QFile::remove(local() + "/TestWrite.txt");
  QDir(local()).removeRecursively();
  // A plain file where the folder should be also fails the write test.
  test::writeAll(local(), "a file where the folder should be");
  EXPECT_EQ(ChooseBaseWorkFolder(), temp());
}

TEST_F(BaseWorkFolder, FirstExistingCandidateIsTaken) {
  const QString missing = test::testHome() + "/no-such-data-home";
  // Pointing the data home at a folder that does not exist removes the local candidate, leaving
  // the shared folder as the first existing one.
  qputenv("XDG_DATA_HOME", missing.toUtf8());
  QDir().mkpath(shared());
  EXPECT_EQ(ChooseBaseWorkFolder(), shared() + "/Tarnwick Research/");
  QDir(shared()).removeRecursively();
  QDir().mkpath(shared() + "/Documents");
  QFile::remove(shared() + "/Tarnwick Research");
  // "shared" exists again (as the parent of the common documents folder).
  EXPECT_EQ(ChooseBaseWorkFolder(), shared() + "/Tarnwick Research/");

  // With no candidate at all, the user's local data folder is made.
  QDir(shared()).removeRecursively();
  EXPECT_EQ(ChooseBaseWorkFolder(), missing + "/Tarnwick Research/");
  // The made data home lies outside the two folders that TearDown clears, so it is removed here.
  QDir(missing).removeRecursively();
}

TEST(SpecialFolders, FollowTheXdgLayout) {
  const QString home = test::testHome();
  // Each id maps to a fixed folder under the test home following the XDG layout; an unknown id
  // such as 999 gives an empty path.
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_PERSONAL), home + "/Documents");
  EXPECT_EQ(GetAppDataDir(), home + "/.config");
  EXPECT_EQ(GetLocalAppDataDir(), home + "/.local/share");
  EXPECT_EQ(GetCommonAppDataDir(), home + "/.config/shared");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS), home + "/.config/shared/Documents");
  EXPECT_EQ(GetPublicDir(), home + "/.config/shared");
  EXPECT_EQ(GetSpecialFolderPath(999), "");
}
