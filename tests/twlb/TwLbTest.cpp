// The runner's C entry points with the real interpreters: texts in and out,
// scripts run in their folder, failures, time limits and missing interpreters.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <optional>
#include <string>

#include "TestEnv.h"
#include "twlb/twlb.h"

namespace {

using vx::test::freshFolder;
using vx::test::readAll;
using vx::test::writeAll;

using vx::test::ScopedEnv;

// Copies the QString's UTF-16 units into a std::u16string. Callers pass its c_str() from a
// temporary, so the pointer is used only within the call's own expression.
std::u16string u16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

QString fromU16(const char16_t* text) { return QString::fromUtf16(text); }

// The error text is copied into a QString before twPython_ClearDLLReturnObject is called.
QString pythonError() {
  const QString error = fromU16(twPython_ScriptError(0));
  twPython_ClearDLLReturnObject(0);
  return error;
}

// The script reads TextIn.txt and writes TextOut.txt, and the result is the text it wrote. The
// failure tests show that the input comes back unchanged when the run fails.
QString processPython(const QString& script, const QString& text) {
  twPython_SetScript(u16(script).c_str(), 0);
  const QString result = fromU16(twPython_ProcessData(u16(text).c_str(), 0));
  twPython_ClearDLLReturnObject(0);
  return result;
}

// Reads the input without newline translation, so CR and CR LF survive.
const QString UpperScript = QStringLiteral(
    "with open('TextIn.txt', encoding='utf-8', newline='') as f:\r\n"
    "\ttext = f.read()\r\n"
    "with open('TextOut.txt', 'w', encoding='utf-8', newline='') as f:\r\n"
    "\tf.write('[' + text.upper() + ']')\r\n");

bool rscriptInstalled() { return twR_IsInstalled(0) != 0; }

// Debian's own interpreter when present: a version manager's shim first in
// PATH can cost a second per script start.
class DebianPython : public ::testing::Environment {
 public:
  // Runs once before any test. A TW_LB_PYTHON already set by the user is left as it is, and setenv
  // is called only when it is absent and /usr/bin/python3 is executable.
  void SetUp() override {
    if (!std::getenv("TW_LB_PYTHON") &&
        QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
      setenv("TW_LB_PYTHON", "/usr/bin/python3", 1);
  }
};
// Registration happens during static initialisation, so it is in place before the tests run.
// Google Test takes ownership of the environment object.
const auto* const debianPython = ::testing::AddGlobalTestEnvironment(new DebianPython);

}  // namespace

// The rows cover tab, LF, CR and CR LF surviving unchanged, "ß" becoming "SS" so that the output
// is longer than the input, a character outside the basic plane, and an empty input giving "[]".
TEST(TwLbPython, ProcessDataKeepsTabsBreaksAndNonAscii) {
  ASSERT_TRUE(twPython_IsInstalled(0)) << "python3 is a build dependency";
  struct Row {
    QString in;
    QString out;  // str.upper() applied by hand
  } rows[] = {
      {QStringLiteral("a\tb\nc\rd\r\ne"), QStringLiteral("[A\tB\nC\rD\r\nE]")},
      {QStringLiteral("caf\u00e9 \u03c9 stra\u00dfe"),
       QStringLiteral("[CAF\u00c9 \u03a9 STRASSE]")},
      {QString::fromUtf16(u"emoji \U0001F600 x"), QString::fromUtf16(u"[EMOJI \U0001F600 X]")},
      {QString(), QStringLiteral("[]")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in.toStdString());
    EXPECT_EQ(processPython(UpperScript, row.in), row.out);
    EXPECT_TRUE(twPython_ScriptWasSuccessful(0)) << pythonError().toStdString();
    // A successful run must also leave no error text behind.
    EXPECT_EQ(pythonError(), QString());
  }
}

// Covers an exception, a nonzero exit, a syntax error and a script that writes no TextOut.txt.
// Each must return the input unchanged, report failure and name its cause.
TEST(TwLbPython, FailuresReturnTheInputAndExplainWhy) {
  struct Row {
    const char* name;
    QString script;
    QString errorPart;
  } rows[] = {
      {"raises", QStringLiteral("raise ValueError('boom')\r\n"),
       QStringLiteral("ValueError: boom")},
      {"exit code", QStringLiteral("import sys\r\nsys.exit(7)\r\n"), QStringLiteral("exit code 7")},
      {"syntax", QStringLiteral("def (:\r\n"), QStringLiteral("SyntaxError")},
      {"no output", QStringLiteral("x = 1\r\n"), QStringLiteral("wrote no TextOut.txt")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(processPython(row.script, QStringLiteral("keep me")), QStringLiteral("keep me"));
    EXPECT_FALSE(twPython_ScriptWasSuccessful(0));
    EXPECT_TRUE(pythonError().contains(row.errorPart)) << pythonError().toStdString();
  }
  // The next good run clears the failure.
  EXPECT_EQ(processPython(UpperScript, QStringLiteral("ok")), QStringLiteral("[OK]"));
  EXPECT_TRUE(twPython_ScriptWasSuccessful(0));
}

// Nothing ever writes to the FIFO, so the script's open() blocks and it never reaches the write of
// "late". Only the 0.5-second limit from TW_LB_TIMEOUT ends the run.
TEST(TwLbPython, ScriptThatBlocksIsStoppedAtTheTimeLimit) {
  const QString folder = freshFolder(QStringLiteral("fifo"));
  const QByteArray fifo = QFile::encodeName(folder + "/never-written");
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  ScopedEnv limit("TW_LB_TIMEOUT", "0.5");
  const QString script =
      QStringLiteral("open(r'%1').read()\r\nopen('TextOut.txt','w').write('late')\r\n")
          .arg(QString::fromLocal8Bit(fifo));
  EXPECT_EQ(processPython(script, QStringLiteral("original")), QStringLiteral("original"));
  EXPECT_FALSE(twPython_ScriptWasSuccessful(0));
  EXPECT_TRUE(pythonError().contains(QStringLiteral("did not finish within 0.5 seconds")))
      << pythonError().toStdString();

  // A script started without waiting reports itself finished once the limit passed.
  twPython_SetOutputPath(u16(folder).c_str(), 0);
  // The blocking FIFO script is still the one set, now started without waiting;
  // WaitForScriptToFinish returns only once the limit has passed.
  twPython_ExecuteScript(0, 0, 0);
  twPython_WaitForScriptToFinish(0);
  EXPECT_TRUE(twPython_ScriptIsFinished(0));
  EXPECT_FALSE(twPython_ScriptWasSuccessful(0));
}

// The folder name contains a blank, so the run checks that the output path reaches the script
// intact as its working folder, where the relative names Input.tab and Result.txt resolve. 3 + 4
// gives "7".
TEST(TwLbPython, ExecuteScriptRunsInTheOutputFolder) {
  const QString folder = freshFolder(QStringLiteral("out path"));
  writeAll(folder + "/Input.tab", "3\n4\n");
  twPython_SetOutputPath(u16(folder).c_str(), 0);
  EXPECT_EQ(fromU16(twPython_GetOutputPath(0)), folder);
  twPython_ClearDLLReturnObject(0);
  twPython_SetScript(
      u"n = sum(int(x) for x in open('Input.tab'))\r\nopen('Result.txt','w').write(str(n))\r\n", 0);

  // Waiting call: finished when it returns.
  twPython_ExecuteScript(1, 1, 0);
  EXPECT_TRUE(twPython_ScriptIsFinished(0));
  EXPECT_TRUE(twPython_ScriptWasSuccessful(0)) << pythonError().toStdString();
  EXPECT_EQ(readAll(folder + "/Result.txt"), QByteArray("7"));

  // Returning call: the caller waits.
  QFile::remove(folder + "/Result.txt");
  // Result.txt was removed first, so the "7" read afterwards can only come from this second run.
  twPython_ExecuteScript(0, 0, 0);
  twPython_WaitForScriptToFinish(0);
  EXPECT_TRUE(twPython_ScriptIsFinished(0));
  EXPECT_TRUE(twPython_ScriptWasSuccessful(0));
  EXPECT_EQ(readAll(folder + "/Result.txt"), QByteArray("7"));
}

TEST(TwLbPython, ProcessFileWritesTheOutputOrNone) {
  const QString folder = freshFolder(QStringLiteral("batch"));
  const QString in = folder + "/TextIn.txt";
  const QString out = folder + "/TextOut.txt";
  // The unit separator \x1F and a non-ASCII letter must pass through unchanged, and the input file
  // must still exist after the run.
  writeAll(in, QStringLiteral("one\x1Ftwo\ncaf\u00e9\n").toUtf8());
  twPython_SetScript(u16(UpperScript).c_str(), 0);
  twPython_ProcessFile(u16(in).c_str(), u16(out).c_str(), u"", 1, 0);
  EXPECT_TRUE(twPython_ScriptWasSuccessful(0)) << pythonError().toStdString();
  EXPECT_EQ(QString::fromUtf8(readAll(out)), QStringLiteral("[ONE\x1FTWO\nCAF\u00c9\n]"));
  EXPECT_TRUE(QFileInfo::exists(in));

  // A failed run leaves the previous output as it was; the failure says it is not new.
  twPython_SetScript(u"raise SystemExit(2)\r\n", 0);
  twPython_ProcessFile(u16(in).c_str(), u16(out).c_str(), u"", 0, 0);
  EXPECT_FALSE(twPython_ScriptWasSuccessful(0));
  EXPECT_EQ(QString::fromUtf8(readAll(out)), QStringLiteral("[ONE\x1FTWO\nCAF\u00c9\n]"));

  // A missing input file fails the run, and the error says the file could not be read.
  twPython_ProcessFile(u16(folder + "/missing.txt").c_str(), u16(out).c_str(), u"", 1, 0);
  EXPECT_FALSE(twPython_ScriptWasSuccessful(0));
  EXPECT_TRUE(pythonError().contains(QStringLiteral("Unable to read")));
}

// Former bug: the output was removed before the run, so a script that failed with the
// input named as its output deleted the user's only copy.
TEST(TwLbPython, ProcessFileRefusesToWriteOverItsInput) {
  // The output is named in three ways that all resolve to the input: the same path, a path through
  // "./", and a symbolic link. Both a failing and a succeeding script must be refused with "is the
  // input file", and the input bytes must stay untouched.
  const QString folder = freshFolder(QStringLiteral("same"));
  const QString in = folder + "/Texts.txt";
  const QString link = folder + "/Link.txt";
  writeAll(in, QByteArray("keep me\n"));
  ASSERT_TRUE(QFile::link(in, link));
  for (const QString& script : {QStringLiteral("raise SystemExit(2)\r\n"), UpperScript}) {
    twPython_SetScript(u16(script).c_str(), 0);
    for (const QString& out : {in, folder + "/./Texts.txt", link}) {
      SCOPED_TRACE(out.toStdString());
      twPython_ProcessFile(u16(in).c_str(), u16(out).c_str(), u"", 1, 0);
      EXPECT_FALSE(twPython_ScriptWasSuccessful(0));
      EXPECT_TRUE(pythonError().contains(QStringLiteral("is the input file")));
      EXPECT_EQ(readAll(in), QByteArray("keep me\n"));
    }
  }
}

// With the interpreter path pointing nowhere, nothing is run: ProcessData returns its input and
// ExecuteScript reports finished at once, without success.
TEST(TwLbPython, MissingInterpreterIsReportedNotRun) {
  ScopedEnv python("TW_LB_PYTHON", "/nonexistent/python3");
  EXPECT_FALSE(twPython_IsInstalled(0));
  EXPECT_EQ(fromU16(twPython_SelectedVersionPath(0)), QString());
  EXPECT_EQ(processPython(UpperScript, QStringLiteral("as is")), QStringLiteral("as is"));
  EXPECT_FALSE(twPython_ScriptWasSuccessful(0));
  EXPECT_TRUE(pythonError().contains(QStringLiteral("python3 was not found")));
  twPython_ExecuteScript(0, 0, 0);
  EXPECT_TRUE(twPython_ScriptIsFinished(0));
  EXPECT_FALSE(twPython_ScriptWasSuccessful(0));
}

// The default minimum is "3.6", and the versions found start with "3.". A minimum of "99.1" makes
// IsInstalled false and ProcessData return its input. After the minimum is set to an empty string,
// IsInstalled is true again.
TEST(TwLbPython, MinimumVersionDecidesIsInstalled) {
  EXPECT_EQ(fromU16(twPython_GetMinimumVersion(0)), QStringLiteral("3.6"));
  const QString found = fromU16(twPython_FoundVersions(0));
  EXPECT_TRUE(found.startsWith(QStringLiteral("3."))) << found.toStdString();
  twPython_SetMinimumVersion(u"99.1", 0);
  EXPECT_FALSE(twPython_IsInstalled(0));
  EXPECT_EQ(processPython(UpperScript, QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_TRUE(pythonError().contains(QStringLiteral("older than the version required")));
  twPython_SetMinimumVersion(u"", 0);
  EXPECT_TRUE(twPython_IsInstalled(0));
}

// A null script or output path reads back as empty. A null input to ProcessData runs the script on
// an empty text, so UpperScript yields "[]".
TEST(TwLbPython, NullPointersReadAsEmptyTexts) {
  twPython_SetScript(nullptr, 0);
  EXPECT_EQ(fromU16(twPython_GetScript(0)), QString());
  twPython_SetOutputPath(nullptr, 0);
  EXPECT_EQ(fromU16(twPython_GetOutputPath(0)), QString());
  twPython_MainFormPosition(nullptr, 0);
  twPython_SetScript(u16(UpperScript).c_str(), 0);
  EXPECT_EQ(fromU16(twPython_ProcessData(nullptr, 0)), QStringLiteral("[]"));
  twPython_ClearDLLReturnObject(0);
}

// Skipped when Rscript is absent. The script joins the lines with '|' and upper-cases them, so a
// non-ASCII letter must survive the round trip through R.
TEST(TwLbR, ProcessDataWithNonAsciiText) {
  if (!rscriptInstalled()) GTEST_SKIP() << "Rscript is not installed (r-base-core)";
  const char16_t* script =
      u"x <- readLines('TextIn.txt', encoding = 'UTF-8', warn = FALSE)\r\n"
      u"writeLines(toupper(paste(x, collapse = '|')), 'TextOut.txt', useBytes = TRUE)\r\n";
  twR_SetScript(script, 0);
  const QString result =
      fromU16(twR_ProcessData(u16(QStringLiteral("caf\u00e9\nline two")).c_str(), 0));
  twR_ClearDLLReturnObject(0);
  EXPECT_TRUE(twR_ScriptWasSuccessful(0)) << QString::fromUtf16(twR_ScriptError(0)).toStdString();
  // writeLines ends the line with LF.
  EXPECT_EQ(result, QStringLiteral("CAF\u00c9|LINE TWO\n"));

  // A script that calls stop() fails: the input comes back unchanged and the error contains the
  // message.
  twR_SetScript(u"stop('no good')\r\n", 0);
  EXPECT_EQ(fromU16(twR_ProcessData(u"keep", 0)), QStringLiteral("keep"));
  EXPECT_FALSE(twR_ScriptWasSuccessful(0));
  EXPECT_TRUE(fromU16(twR_ScriptError(0)).contains(QStringLiteral("no good")));
  twR_ClearDLLReturnObject(0);
}
