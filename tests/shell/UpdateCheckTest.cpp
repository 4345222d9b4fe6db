// The update check against a fake update server on 127.0.0.1, with a fake
// clock, network state and page opener; and the Help menu's web commands.
#include <gtest/gtest.h>

#include <QDir>

#include "FakeServer.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"
#include "shell/ProgramSettings.h"
#include "shell/UpdateCheck.h"

namespace vx {
namespace {

using test::CannedAnswer;
using test::FakeServer;
using test::ScopedInteraction;

// Builds an INI-style update description with CRLF line ends: a leading comment line, then an
// [Update] section with Version and Download page keys.
QByteArray description(const QString& version) {
  return ("; update description\r\n[Update]\r\nVersion=" + version +
          "\r\nDownload page=https://example.org/get\r\n")
      .toUtf8();
}

// Swaps the update environment's clock, network state, URL opener, window closer and current
// version for lambdas that read the fixture's fields. Each test can then change today, network or
// reply before the check runs, and TearDown puts the real environment back.
class UpdateCheck : public ::testing::Test {
 public:
  void SetUp() override {
    folder = test::freshFolder("update");
    saved = programFolders();
    programFolders().ProgramIniFile = folder + "/verbolex.ini";
    savedEnv = updateEnvironment();
    UpdateEnvironment& env = updateEnvironment();
    env.today = [this] { return today; };
    env.network = [this] { return network; };
    env.openUrl = [this](const QUrl& url) { opened << url.toString(); };
    env.closeMainWindow = [this] { ++closes; };
    env.currentVersion = [] { return QStringLiteral("2026.1.0"); };
    // Every request to the fake server gets whatever reply holds at that moment.
    server.answer = [this](const test::RecordedRequest&) { return reply; };
    // The automatic check reads its address from the "Web" section, so it points at the fake
    // server here. Rows and tests overwrite it to test the missing and refused cases.
    WriteIniString("Web", "Update address", QString::fromLatin1(server.base()) + "/verbolex.inf");
    windowSettings().program.InternetDisabled = false;
  }
  void TearDown() override {
    programFolders() = saved;
    updateEnvironment() = savedEnv;
    windowSettings().program.InternetDisabled = false;
  }
  // Returns -1 when no check has stored a day yet.
  int lastUpdate() {
    return TIniFile(programFolders().ProgramIniFile).ReadInteger("Verbolex", "Last update", -1);
  }

  QString folder;
  ProgramFolders saved;
  UpdateEnvironment savedEnv;
  FakeServer server;
  CannedAnswer reply{200, description("2026.2")};
  QDate today{2026, 3, 20};  // day 46101
  int network = 1;
  QStringList opened;
  int closes = 0;
};

TEST(UpdateVersions, ComparedPartByPart) {
  // Parts are compared as numbers, and a missing part counts as 0: "2026.1" equals "2026.1.0", and
  // 10 is greater than 9 in the second part.
  EXPECT_EQ(CompareVersions("2026.2", "2026.1.0"), 1);
  EXPECT_EQ(CompareVersions("2026.1", "2026.1.0"), 0);
  EXPECT_EQ(CompareVersions("2026.0.9", "2026.1.0"), -1);
  EXPECT_EQ(CompareVersions("2026.10", "2026.9"), 1);
  // A non-numeric Version is rejected, and so is a Version key outside an [Update] section.
  EXPECT_FALSE(ParseUpdateDescription("[Update]\r\nVersion=soon\r\n"));
  EXPECT_FALSE(ParseUpdateDescription("Version=2027\r\n")) << "outside [Update]";
  EXPECT_EQ(ParseUpdateDescription(description("2027.1"))->downloadPage, "https://example.org/get");
  EXPECT_EQ(DayNumberOf(QDate(2026, 3, 20)), 46101);
}

// 404 and HTML both count as connected but invalid. The description padded with 70 KiB of ';'
// counts as not connected at all. Only a valid description with a higher version is newer.
TEST_F(UpdateCheck, ServerAnswers) {
  struct Row {
    CannedAnswer answer;
    bool connected, valid, newer;
  } rows[] = {
      {{200, description("2026.2")}, true, true, true},
      {{200, description("2026.1.0")}, true, true, false},
      {{200, description("2025.9")}, true, true, false},
      {{404, "missing"}, true, false, false},
      {{200, "<html>garbage</html>"}, true, false, false},
      {{200, "[Update]\r\nVersion=2027\r\n" + QByteArray(70 * 1024, ';')}, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer.status);
    reply = r.answer;
    const UpdateCheckResult result =
        CheckForUpdate(QString::fromLatin1(server.base()) + "/verbolex.inf", "2026.1.0");
    EXPECT_EQ(result.connected, r.connected) << result.error.toStdString();
    EXPECT_EQ(result.valid, r.valid);
    EXPECT_EQ(result.newer, r.newer);
  }
  // A reply status of -1 leaves the request unanswered. The third argument, 300, is passed as the
  // wait, and the stalled check comes back unconnected.
  reply = {-1, {}};  // a server that never answers
  const UpdateCheckResult stalled =
      CheckForUpdate(QString::fromLatin1(server.base()) + "/verbolex.inf", "2026.1.0", 300);
  EXPECT_FALSE(stalled.connected);
  EXPECT_FALSE(CheckForUpdate("http://example.org/verbolex.inf", "1").valid)
      << "plain http only to this computer";
  for (const auto& request : server.requests) EXPECT_EQ(request.path, "/verbolex.inf");
}

// Today is day 46101, so 46088 is 13 days back and 46087 is 14. Only 14 or more days, or no stored
// day, leads to a check. The address, the network and the Internet switch must all allow it as
// well.
TEST_F(UpdateCheck, AutomaticCheckEveryFourteenDays) {
  struct Row {
    const char* name;
    std::function<void(UpdateCheck&)> set;
    bool asks;
  } rows[] = {
      {"13 days",
       [](UpdateCheck&) {
         TIniFile(programFolders().ProgramIniFile).WriteInteger("Verbolex", "Last update", 46088);
       },
       false},
      {"14 days",
       [](UpdateCheck&) {
         TIniFile(programFolders().ProgramIniFile).WriteInteger("Verbolex", "Last update", 46087);
       },
       true},
      {"never", [](UpdateCheck&) {}, true},
      {"switched off",
       [](UpdateCheck&) {
         TIniFile(programFolders().ProgramIniFile).WriteBool("Verbolex", "Auto-update", false);
       },
       false},
      {"no address", [](UpdateCheck&) { WriteIniString("Web", "Update address", ""); }, false},
      {"no network", [](UpdateCheck& t) { t.network = 0; }, false},
      {"Internet off", [](UpdateCheck&) { windowSettings().program.InternetDisabled = true; },
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts from a removed INI file and default switches, so only its own change
    // applies.
    QFile::remove(programFolders().ProgramIniFile);
    WriteIniString("Web", "Update address", QString::fromLatin1(server.base()) + "/verbolex.inf");
    windowSettings().program.InternetDisabled = false;
    network = 1;
    server.requests.clear();
    r.set(*this);
    ScopedInteraction ui;
    // The update question is declined, so nothing is opened. A check that asks also stores today's
    // day number.
    ui->answers = {mrNo};
    AutoCheckForUpdates();
    EXPECT_EQ(ui->texts("question").size(), r.asks ? 1 : 0);
    EXPECT_EQ(server.requests.size(), r.asks ? 1u : 0u);
    if (r.asks) EXPECT_EQ(lastUpdate(), 46101);
    EXPECT_TRUE(opened.isEmpty());
  }
}

// A refused connection stores no day, so the next start tries again. A connected check stores the
// day even when it finds no newer version, and an automatic check without news shows nothing.
TEST_F(UpdateCheck, LastUpdateOnlyAfterAConnection) {
  ScopedInteraction ui;
  WriteIniString("Web", "Update address",
                 QString("http://127.0.0.1:%1/verbolex.inf").arg(test::RefusedPort()));
  AutoCheckForUpdates();
  EXPECT_EQ(lastUpdate(), -1);
  WriteIniString("Web", "Update address", QString::fromLatin1(server.base()) + "/verbolex.inf");
  reply = {200, description("2026.1.0")};
  AutoCheckForUpdates();
  EXPECT_EQ(lastUpdate(), 46101);
  EXPECT_TRUE(ui->shown.empty()) << "an automatic check without news says nothing";
}

// Yes hands the description's download page to the opener and closes the main window once. The
// only request is the description itself.
TEST_F(UpdateCheck, YesOpensTheDownloadPageAndClosesTheWindow) {
  ScopedInteraction ui;
  ui->answers = {mrYes};
  CheckforUpdates1Click();
  EXPECT_EQ(ui->texts("question"),
            QStringList{"A new version of Verbolex is available!\r\n\r\nDo you want to close "
                        "Verbolex and install this new version?"});
  EXPECT_EQ(opened, QStringList{"https://example.org/get"});
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(server.requests.size(), 1u) << "nothing is downloaded";
}

// Unlike the automatic check, the menu command shows a message for every outcome, including when
// no newer version exists and when the server fails.
TEST_F(UpdateCheck, TheCommandAlwaysReports) {
  struct Row {
    CannedAnswer answer;
    QString message;
  } rows[] = {
      {{200, description("2026.1")}, "No new version available"},
      {{404, ""}, "The update server answered 404\r\n\rUpdate discontinued"},
  };
  for (const Row& r : rows) {
    ScopedInteraction ui;
    reply = r.answer;
    CheckforUpdates1Click();
    EXPECT_EQ(ui->texts("message"), QStringList{r.message});
  }
  ScopedInteraction ui;
  // With the Internet switched off no request is made, and the command says so.
  windowSettings().program.InternetDisabled = true;
  CheckforUpdates1Click();
  EXPECT_EQ(ui->texts("message"), QStringList{"Internet connection forbidden!"});
}

}  // namespace
}  // namespace vx
