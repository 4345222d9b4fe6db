/*
 * Checks that the test environment moves the home and app-data folders into the private test home,
 * and that a ScopedInteraction answers questions from its queue, records each question text and
 * puts the previous interaction back when it leaves scope.
 */
#include "ScriptedInteraction.h"
#include "TestEnv.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace vx;

TEST(TestEnvironment, HomeIsPrivateTemporaryFolder) {
  EXPECT_TRUE(QDir::homePath().startsWith(test::testHome()));
  EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                  .startsWith(test::testHome()));
}

TEST(ScriptedInteraction, AnswersFromQueueAndRestoresPrevious) {
  UserInteraction* before = &interaction();
  {
    test::ScopedInteraction script;
    script->answers.push_back(mrYes);
    EXPECT_EQ(interaction().showMessageDialog("Go?", "", true), mrYes);
    // Once the queue is empty, the scripted interaction answers No.
    EXPECT_EQ(interaction().showMessageDialog("Again?", "", true), mrNo);  // queue empty
    EXPECT_EQ(script->texts("question"), QStringList({"Go?", "Again?"}));
  }
  // This compares addresses, so the interaction after the scope must be the very object that was
  // active before.
  EXPECT_EQ(&interaction(), before);
}
