#pragma once
// Support for the routine and script runner tests: environment variables set
// for one scope, the helper binaries built beside the tests, and a program
// folder layout of fresh folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <optional>
#include <string>

#include "TestEnv.h"
#include "engine/Preprocess.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx::test {

inline QString routineProgramPath() { return binaryDir() + "/vx_test_routine_program"; }
inline QString routineLibraryPath() { return binaryDir() + "/libvxtestroutine.so"; }

// Program folder, its "Proof/", the shared "Proof/" and the run's work folder,
// fresh for each test; the previous folders and settings come back afterwards.
class RoutineFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolders_ = programFolders();
    savedSettings_ = textSettings();
    ProgramFolders& f = programFolders();
    f.ProgramFolder = freshFolder(QStringLiteral("program")) + "/";
    f.ProgramProofFolder = f.ProgramFolder + "Proof/";
    f.SharedProofFolder = freshFolder(QStringLiteral("public")) + "/Proof/";
    f.WorkFolder = freshFolder(QStringLiteral("work")) + "/VXDir_1/";
    for (const QString& folder : {f.ProgramProofFolder, f.SharedProofFolder, f.WorkFolder})
      QDir().mkpath(folder);
    textSettings().PreprocessingActive = true;
    ActivePreprocessing() = ActivePreprocessingType{};
    FreeRoutineDll();
    RoutineCallCount() = 0;
    RoutineDebug() = false;
    stopFlag() = false;
  }
  void TearDown() override {
    FreeRoutineDll();
    programFolders() = savedFolders_;
    textSettings() = savedSettings_;
    stopFlag() = false;
  }

  static QString write(const QString& path, const QByteArray& bytes) {
    writeAll(path, bytes);
    return path;
  }
  static QString sharedRoutine(const QString& name, const QByteArray& bytes) {
    return write(programFolders().SharedProofFolder + name + ".exp", bytes);
  }

 private:
  ProgramFolders savedFolders_;
  TextProcessingSettings savedSettings_;
};

}  // namespace vx::test
