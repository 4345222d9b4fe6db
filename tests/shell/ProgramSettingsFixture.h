/*
 * Fixture shared by the settings tests. SetUp points every ProgramFolders path into a fresh
 * temporary folder and creates those folders. It then resets the options file name, project,
 * settings objects, current model and colour scheme, and replaces the main-window hooks with
 * lambdas that append a tagged entry to calls. Tests write ini files under path(), run a load or
 * save, and compare calls and the settings objects.
 */
#pragma once
// A clean program state for the settings tests: fresh folders, no project,
// every settings object at its start values, hooks that record what ran.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "TestEnv.h"
#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "shell/ColorSchemes.h"
#include "services/Folders.h"
#include "shell/ProgramSettings.h"
#include "services/ProgramState.h"
#include "services/Settings.h"

namespace vx::test {

class ProgramSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Folder paths end in a slash, so tests append file names directly, as in DictionariesFolder +
    // "stop.exc".
    folder_ = freshFolder("programsettings");
    ProgramFolders& f = programFolders();
    f = ProgramFolders{};
    f.ProgramFolder = folder_ + "/program/";
    f.UserFolder = folder_ + "/user/";
    // The program and maker settings files are only named here. A test writes them when it needs
    // them, so by default both files are absent.
    f.ProgramIniFile = f.UserFolder + "verbolex.ini";
    f.MakerIniFile = f.UserFolder + "tarnwick.ini";
    f.PublicMakerFolder = folder_ + "/public/";
    f.DictionariesFolder = folder_ + "/dictionaries/";
    f.ProjectsFolder = folder_ + "/projects/";
    f.WorkFolder = folder_ + "/work/";
    f.WorkHLDTempFolder = f.WorkFolder + "HLD_Temp/";
    for (const QString& d : {f.ProgramFolder, f.UserFolder, f.PublicMakerFolder,
                             f.DictionariesFolder, f.ProjectsFolder, f.WorkHLDTempFolder})
      QDir().mkpath(d);
    QDir().mkpath(folder_ + "/project");

    OptionsFileName().clear();
    AnsiDataFile() = false;
    projectState() = ProjectState{};
    windowSettings() = WindowSettings{};
    textSettings() = TextProcessingSettings{};
    programState() = ProgramState{};
    programState().StartingUp = false;
    TCategorizationModel& m = currentModel();
    m.clearLists();
    m.info = ModelInformation{};
    m.ThesaurusList.clear();
    m.ThesaurusList2.clear();
    m.entries = OptionEntries{};
    SelectColorScheme(kDefaultColorScheme);

    ProgramSettingsHooks& h = programSettingsHooks();
    h = ProgramSettingsHooks{};
    // The main window's model choice is its own business here.
    h.CategorizationListChange = [this] { calls << "choose:" + programState().CurrentModelFile; };
    h.FillCategorizationList = [this](const QString& file) { calls << "fill:" + file; };
    h.showCreateCategorization = [this] { calls << "create"; };
    h.MergeCategorizationFiles = [this](const QString& file) { calls << "merge:" + file; };
    h.SaveCategorizationDlgClick = [this] { calls << "save:" + programState().CurrentModelFile; };
  }
  // Hooks capture this and test locals. Replacing them keeps a later test from calling into a
  // destroyed fixture or stack frame.
  void TearDown() override {
    OptionsFileName().clear();
    programSettingsHooks() = ProgramSettingsHooks{};
  }

  QString path(const QString& relative) const { return folder_ + "/" + relative; }
  QString programIni() const { return programFolders().ProgramIniFile; }
  QString optionsFile() const { return folder_ + "/project/HLDProj.vpj"; }
  // A file that exists, named like a model.
  QString touch(const QString& relative) const {
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    writeAll(p, "");
    return p;
  }

  QString folder_;
  QStringList calls;
};

}  // namespace vx::test
