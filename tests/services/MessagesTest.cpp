/*
 * Checks the message routines against a scripted interaction. Notices, errors and flash notices
 * are recorded by kind, and debug-only messages appear only in debug mode, with a DEBUG heading.
 * AskYesNo maps Yes, No and Cancel to its result and to QuestionCancelled, and debug mode follows
 * a marker file in the program folder.
 */
#include <gtest/gtest.h>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "services/Folders.h"
#include "services/Messages.h"

using namespace vx;

TEST(Messages, NoticesAndErrorsReachTheUser) {
  test::ScopedInteraction script;
  DebugMode() = false;
  ShowMessageText("Saved.");
  // With debug mode off, a message marked true is dropped, so four calls leave three entries.
  ShowMessageText("internal detail", true);
  ShowErrorMessage("Disk full");
  ShowFlashNotice("Copied", 500);
  ASSERT_EQ(script->shown.size(), 3u);
  EXPECT_EQ(script->shown[0].kind, "message");
  EXPECT_EQ(script->shown[0].text, "Saved.");
  EXPECT_EQ(script->shown[0].caption, "");
  EXPECT_EQ(script->texts("error"), QStringList({"Disk full"}));
  EXPECT_EQ(script->texts("flash"), QStringList({"Copied"}));

  DebugMode() = true;
  ShowMessageText("internal detail", true);
  EXPECT_EQ(script->texts("message").last(), "DEBUG\r\ninternal detail");
  DebugMode() = false;
}

TEST(Messages, AskYesNoTellsNoFromCancelled) {
  struct Row {
    int answer;
    bool yes;
    bool cancelled;
  };
  const Row rows[] = {{mrYes, true, false}, {mrNo, false, false}, {mrCancel, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer);
    test::ScopedInteraction script;
    // The flag starts at the opposite of the expected value, so each row proves that AskYesNo
    // writes it.
    QuestionCancelled() = !row.cancelled;
    script->answers.push_back(row.answer);
    EXPECT_EQ(AskYesNo("Do you want to quit Verbolex?"), row.yes);
    EXPECT_EQ(QuestionCancelled(), row.cancelled);
    EXPECT_EQ(script->texts("question"), QStringList({"Do you want to quit Verbolex?"}));
    // A Cancel answer also records the plain text "Cancel".
    EXPECT_EQ(script->texts("plain"), row.cancelled ? QStringList({"Cancel"}) : QStringList());
  }
}

TEST(Messages, DebugModeFollowsTheMarkerFile) {
  programFolders().ProgramFolder = test::freshFolder("program") + "/";
  EXPECT_FALSE(DebugModeActive());
  test::writeAll(programFolders().ProgramFolder + DebugMarkerFileName, "");
  EXPECT_TRUE(DebugModeActive());
}
