// External programs, memory figures, file listings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "services/ExternalPrograms.h"

namespace vx {
namespace {

// Writes a shell script that prints each argument between brackets into the file
// named by its first argument.
QString argumentEchoScript(const QString& dir) {
  // The blank in the script's own name makes every run also use a program path that contains a
  // space.
  const QString script = dir + "/echo args.sh";
  test::writeAll(script,
                 "#!/bin/sh\n"
                 "out=\"$1\"; shift\n"
                 "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out\"\n");
  // Owner read, write and execute bits. Without execute the script could not be started as a
  // program.
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return script;
}

TEST(RunProgram, ArgumentsReachTheProgramUnchanged) {
  test::ScopedInteraction script;
  // Dollar sign, blanks and quotes in the folder name put shell-special characters in the working
  // folder and the output path too.
  const QString dir = test::freshFolder("run $dir \"quoted\"");
  const QString program = argumentEchoScript(dir);
  const QString out = dir + "/out put.txt";
  // After the output path, each argument holds something a shell would reinterpret, including an
  // empty string. The expected file shows seven bracketed lines, one literal argument each.
  const QStringList args{out, "with blank", "quote\"d", "$HOME", "it's", "", "a;b|c&d", "*"};
  ProgramRunResult result;
  // The fourth argument asks to wait. StartWithoutWaiting shows that with false the result is
  // started but not finished.
  ASSERT_TRUE(RunProgram(program, args, dir, true, false, true, &result))
      << result.error.toStdString();
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(test::readAll(out), "[with blank]\n[quote\"d]\n[$HOME]\n[it's]\n[]\n[a;b|c&d]\n[*]\n");
}

TEST(RunProgram, WorkingFolder) {
  const QString dir = test::freshFolder("run folder");
  ASSERT_TRUE(RunProgram("/bin/sh", {"-c", "pwd > here.txt"}, dir, true, false, false));
  // Compared with the canonical path, so that a folder reached through a symbolic link still
  // matches what pwd prints.
  EXPECT_EQ(QString::fromLocal8Bit(test::readAll(dir + "/here.txt")).trimmed(),
            QDir(dir).canonicalPath());
}

TEST(RunProgram, FailuresAreReportedTruthfully) {
  test::ScopedInteraction script;
  ProgramRunResult result;
  // A missing program fails at once, waited for or not.
  EXPECT_FALSE(RunProgram("/no/such/program", {}, QString(), true, false, true, &result));
  EXPECT_FALSE(result.started);
  EXPECT_FALSE(result.error.isEmpty());
  // Without waiting, a missing program still fails and is not marked started.
  EXPECT_FALSE(RunProgram("/no/such/program", {}, QString(), false, false, true, &result));
  EXPECT_FALSE(result.started);

  // Former bug: a waited program that failed was reported as a success.
  EXPECT_FALSE(RunProgram("/bin/sh", {"-c", "echo boom >&2; exit 3"}, QString(), true, false, true,
                          &result));
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.exitCode, 3);
  // The error text carries both the exit code and what the program wrote to standard error.
  EXPECT_TRUE(result.error.contains("exit code 3"));
  EXPECT_TRUE(result.error.contains("boom"));

  // The shell kills itself with signal 9, so it ends by a signal and is reported as crashed.
  EXPECT_FALSE(RunProgram("/bin/sh", {"-c", "kill -9 $$"}, QString(), true, false, true, &result));
  EXPECT_TRUE(result.crashed);

  // Checked only where pkexec is absent: the fifth argument true asks for it, and the error must
  // name it.
  if (QStandardPaths::findExecutable("pkexec").isEmpty()) {
    EXPECT_FALSE(RunProgram("/bin/true", {}, QString(), true, true, true, &result));
    EXPECT_TRUE(result.error.contains("pkexec"));
  }
}

TEST(RunProgram, StartWithoutWaiting) {
  ProgramRunResult result;
  EXPECT_TRUE(RunProgram("/bin/true", {}, QString(), false, false, true, &result));
  EXPECT_TRUE(result.started);
  EXPECT_FALSE(result.finished);
}

TEST(RunProgram, WaitingKeepsTheInterfaceAlive) {
  test::ScopedInteraction script;
  EXPECT_TRUE(RunProgram("/bin/sh", {"-c", "sleep 0.1"}, QString(), true, false, true));
  // The wait loop called the installed interaction's processEvents at least once during the sleep.
  EXPECT_GT(script->processEventsCalls, 0);
}

// The main window's stand-in: after a few rounds of the wait, the user closes the program.
class ClosingInteraction final : public UserInteraction {
 public:
  // Counts calls to processEvents.
  int rounds = 0;
  int showMessageDialog(const QString&, const QString&, bool) override { return mrNo; }
  void showErrorBox(const QString&) override {}
  void showPlainMessage(const QString&) override {}
  void flash(const QString&, int) override {}
  bool inputQuery(const QString&, const QString&, QString&, bool, int) override { return false; }
  QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
  QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
  void showProgress(const QString&, bool, double) override {}
  void showStatusProgress(double) override {}
  void setStatusPanelText(int, const QString&) override {}
  void setBusyCursor(bool) override {}
  void processEvents() override {
    // The third call sets the global terminating flag, which the wait loop must notice and stop
    // waiting.
    if (++rounds == 3) ApplicationTerminating() = true;
  }
};

TEST(RunProgram, ClosingTheApplicationEndsTheWait) {
  auto owned = std::make_unique<ClosingInteraction>();
  ClosingInteraction* closing = owned.get();
  // The previous interaction comes back from installInteraction so it can be reinstalled at the
  // end.
  auto previous = installInteraction(std::move(owned));
  ProgramRunResult result;
  // The 30-second sleep is never waited out: the call returns false, started but not finished,
  // after exactly three rounds.
  EXPECT_FALSE(RunProgram("/bin/sh", {"-c", "sleep 30"}, QString(), true, false, true, &result));
  EXPECT_TRUE(result.started);
  EXPECT_FALSE(result.finished);
  EXPECT_EQ(closing->rounds, 3);
  // The flag is global, so it is cleared before restoring the interaction, keeping later tests
  // unaffected.
  ApplicationTerminating() = false;
  installInteraction(std::move(previous));
}

TEST(SystemFigures, Memory) {
  const int used = MemoryUsedMB();
  EXPECT_GT(used, 0);
  EXPECT_LT(used, 100000);
  const int left = MemoryLeftMB();
  // The free figure should equal a fixed 3500 MB less the memory used, within 50 MB.
  EXPECT_NEAR(left, 3500 - used, 50);
}

TEST(Files, SizesAndListings) {
  const QString dir = test::freshFolder("listing");
  test::writeAll(dir + "/a.txt", "12345");
  test::writeAll(dir + "/B.TXT", "");
  test::writeAll(dir + "/c.dat", "x");
  test::writeAll(dir + "/.hidden.txt", "x");
  QDir(dir).mkdir("d.txt");
  EXPECT_EQ(GetFileSize64(dir + "/a.txt"), 5);
  // A missing file and a folder both give size 0.
  EXPECT_EQ(GetFileSize64(dir + "/none.txt"), 0);
  EXPECT_EQ(GetFileSize64(dir + "/d.txt"), 0);

  // Names come joined by CR LF in no set order, so they are sorted. B.TXT, the hidden file and the
  // folder d.txt all match *.txt.
  QStringList names = ListMatchingFiles(dir + "/*.txt", false).split("\r\n");
  names.sort();
  EXPECT_EQ(names, (QStringList{".hidden.txt", "B.TXT", "a.txt", "d.txt"}));
  // With true each name loses its extension.
  names = ListMatchingFiles(dir + "/*.txt", true).split("\r\n");
  names.sort();
  EXPECT_EQ(names, (QStringList{".hidden", "B", "a", "d"}));
  EXPECT_EQ(ListMatchingFiles(dir + "/?.dat", false), "c.dat");
  EXPECT_EQ(ListMatchingFiles(dir + "/*.none", false), "");
  // A missing folder gives an empty string, like a pattern that matches nothing.
  EXPECT_EQ(ListMatchingFiles(dir + "/missing folder/*", false), "");
}

}  // namespace
}  // namespace vx
