// The binding of the script runner: loading, binding errors, the wrappers over
// the real runner, and the script wait.
#include <gtest/gtest.h>

#include <QFile>

#include "ScriptedInteraction.h"
#include "ScriptsTestSupport.h"
#include "TestEnv.h"
#include "engine/TW_LB_Interface.h"

namespace {

using namespace vx;
using vx::test::binaryDir;
using vx::test::freshFolder;

// Debian's own interpreter when present: a version manager's shim first in
// PATH can cost a second per script start.
class DebianPython : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!std::getenv("TW_LB_PYTHON") &&
        QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
      setenv("TW_LB_PYTHON", "/usr/bin/python3", 1);
  }
};
const auto* const debianPython = ::testing::AddGlobalTestEnvironment(new DebianPython);

QString errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const TwLbError& e) {
    return QString::fromUtf8(e.what());
  }
  return QStringLiteral("(no error)");
}

}  // namespace

TEST(TwLbBinding, LoadsTheRunnerFromTheProgramFolder) {
  EXPECT_EQ(defaultTwLbLibraryPath(), binaryDir() + "/libTW_LB.so");
  EXPECT_TRUE(LoadTwLBLibrary());
  EXPECT_TRUE(twLbBinding().isBound());
  EXPECT_TRUE(twPython_ScriptIsFinished(0));
}

TEST(TwLbBinding, StaysBoundOnceLoaded) {
  // A copy that disappears after the first call: later calls must not load again.
  const QString copy = freshFolder(QStringLiteral("runner")) + "/libTW_LB.so";
  ASSERT_TRUE(QFile::copy(binaryDir() + "/libTW_LB.so", copy));
  TwLbBinding binding(copy);
  EXPECT_TRUE(binding.twPython_ScriptIsFinished());
  ASSERT_TRUE(QFile::remove(copy));
  EXPECT_TRUE(binding.load());
  EXPECT_TRUE(binding.twPython_ScriptIsFinished());
}

TEST(TwLbBinding, BindingErrorsRepeatOnEveryCall) {
  struct Row {
    QString library;
    QString error;
  } rows[] = {
      {QStringLiteral("/nonexistent/libTW_LB.so"), QStringLiteral("Unable to load TW_LB.dll")},
      {binaryDir() + "/libtwlb_missing_function.so",
       QStringLiteral("function twPython_CallFunctionAsString not found")},
      {binaryDir() + "/libtwlb_missing_procedure.so",
       QStringLiteral("procedure twPython_ClearDLLReturnObject not found")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.library.toStdString());
    TwLbBinding binding(row.library);
    EXPECT_EQ(errorOf([&] { binding.load(); }), row.error);
    // The entries that were found are never called through a half-bound library.
    EXPECT_EQ(errorOf([&] { binding.twPython_IsInstalled(); }), row.error);
    EXPECT_EQ(errorOf([&] { binding.twPython_ScriptIsFinished(); }), row.error);
    EXPECT_FALSE(binding.isBound());
  }
}

TEST(TwLbBinding, WrappersCopyTextsAndReportFailures) {
  ASSERT_TRUE(CheckPythonEnvironment()) << "python3 is a build dependency";
  twPython_SetScript(
      QStringLiteral("t = open('TextIn.txt', encoding='utf-8', newline='').read()\r\n"
                     "open('TextOut.txt', 'w', encoding='utf-8', newline='').write(t[::-1])\r\n"));
  EXPECT_EQ(twPython_ProcessData(QStringLiteral("ab\tc\r\n\u00e9")),
            QStringLiteral("\u00e9\n\rc\tba"));
  EXPECT_TRUE(twPython_ScriptWasSuccessful());
  // An empty text still runs the script and returns what it gives.
  EXPECT_EQ(twPython_ProcessData(QString()), QString());
  EXPECT_TRUE(twPython_ScriptWasSuccessful());

  twPython_SetScript(QStringLiteral("import sys\r\nsys.exit('bad input')\r\n"));
  EXPECT_EQ(twPython_ProcessData(QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_FALSE(twPython_ScriptWasSuccessful());
  EXPECT_TRUE(twPython_ScriptError().contains(QStringLiteral("bad input")));
}

TEST(TwLbBinding, MissingPythonMakesTheEnvironmentCheckFail) {
  vx::test::ScopedEnv python("TW_LB_PYTHON", "/nonexistent/python3");
  vx::test::ScopedInteraction script;
  EXPECT_FALSE(CheckPythonEnvironment());
  // Nothing is installed, so there is no installation progress to show.
  EXPECT_TRUE(script->progress.empty());
}

TEST(TwLbBinding, ScriptWaitCountsDotsAndClosesTheProgressWindow) {
  vx::test::ScopedInteraction script;
  int polls = 0;
  int pauses = 0;
  WaitForScript(
      ScriptLanguage::Python, [&] { ++pauses; }, [&] { return ++polls > 102; });
  EXPECT_EQ(pauses, 102);
  ASSERT_EQ(script->progress.size(), 103u);
  EXPECT_EQ(script->progress[0].first, QStringLiteral("Executing script."));
  EXPECT_EQ(script->progress[99].first, QStringLiteral("Executing script") + QString(100, '.'));
  // After 100 dots the run starts again at one.
  EXPECT_EQ(script->progress[100].first, QStringLiteral("Executing script."));
  EXPECT_EQ(script->progress[101].first, QStringLiteral("Executing script.."));
  EXPECT_EQ(script->progress.back().first, QString());
}
