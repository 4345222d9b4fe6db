// The program's start and end and the main window, offscreen: creation order,
// single instance, command-line forms, pages per state, close question,
// panels, keys and the Text Processing controls.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUuid>
#include <optional>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "charts/GISMappingFrm.h"
#include "charts/OpGraphFrm.h"
#include "classification/ClassificationFrm.h"
#include "classification/HistoryPageFrm.h"
#include "classification/WordEmbedding.h"
#include "cooccurrence/ClusterChartsFrm.h"
#include "cooccurrence/CorrespondenceFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/HeatMapFrm.h"
#include "cooccurrence/MapPageFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "data/DataDlgFrm.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/StataObj2.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/DropPanelFrm.h"
#include "dictionaries/ModelArchive.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/ProcessFile.h"
#include "dictionaries/TreeEdits.h"
#include "dictionaries/UnknownFrm.h"
#include "frequencies/ClusterPhraseFrm.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "frequencies/NamedEntities.h"
#include "frequencies/NamedEntityFrm.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/Phrases.h"
#include "frequencies/WordFreqFrm.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "platform/XbaseTable.h"
#include "reports/ReportFrm.h"
#include "reports/ReportOptions.h"
#include "reports/TableauExportFrm.h"
#include "run/RunState.h"
#include "services/DocumentText.h"
#include "services/Folders.h"
#include "services/MessageFrm.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/WorkFolder.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/ColorSchemes.h"
#include "shell/ColorSchemesFrm.h"
#include "shell/CorrespondenceWiring.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/Introscr.h"
#include "shell/MainCommandsFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainStatusBar.h"
#include "shell/NamedEntityWiring.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramSettings.h"
#include "shell/TableChartWiring.h"
#include "shell/UnknownWiring.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"
#include "topics/TopicModeling.h"
#include "topics/TopicModelingFrm.h"
#include "topics/TopicSamples.h"

namespace vx {
namespace {

using test::waitFor;

// Handing the test executable's own path as the first argument makes the list passed to start()
// look like a real command line, where the program's arguments begin at index 1.
QString mainWindowProgramFile() { return QCoreApplication::applicationFilePath(); }

// Every test runs against freshly reset program-wide state. It records start-up trace labels in
// trace_, turns the project-opening hook into a recorder of its calls in calls_, and points the
// word-vector trainer at a small shell script. TearDown undoes each of these.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come first: it assigns DefaultMainWindowHooks(), so any hook installed
    // before it would be overwritten.
    test::ResetProgramWideState();
    // A unique instance name per test, made of the first 12 hex digits of a fresh UUID. Separate
    // tests therefore never see each other as an already running copy. SecondStartIsRefused reuses
    // name_ on purpose to provoke the refusal.
    name_ = "VerbolexTest-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // The observer captures this. TearDown clears it so no label is appended to a fixture that no
    // longer exists.
    SetStartupTraceObserver([this](const QString& label) { trace_ << label; });
    MainWindowHooks& h = mainWindowHooks();
    // The real open is replaced by a recorder. The bool argument prints as 1 or 0, so a package
    // opened with logon reads as "OpenTheFile /path/Study.tprj 1". Tests that need the package
    // really opened reassign DefaultMainWindowHooks() themselves.
    h.OpenTheFile = [this](const QString& file, bool logon) {
      calls_ << QStringLiteral("OpenTheFile %1 %2").arg(file).arg(logon);
    };
    // Runs start a vector training; a stand-in keeps the real trainer from racing the tests'
    // own vector files and leaves its arguments in the work folder.
    const QString standIn = test::freshFolder("w2vstandin") + "/trainer";
    // "$@" writes every argument in order, space-separated, on one line.
    // PhraseSuggestionsListRelatedPhrasesFromWordVectors reads that line back and expects it to
    // begin with "-train sentences.txt -output temp.w2v".
    test::writeAll(standIn, "#!/bin/sh\necho \"$@\" > w2v-args.txt\n");
    // Owner read, write and execute. Without the execute bit the trainer process could not be
    // started.
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // ResetProgramWideState leaves embeddingHooks alone, so the previous trainer is kept here and
    // put back in TearDown; otherwise the script path would outlive this test.
    savedTrainer_ = embeddingHooks().word2vecProgram;
    // standIn is captured by value, so the returned path stays valid after SetUp returns.
    embeddingHooks().word2vecProgram = [standIn] { return standIn; };
  }
  void TearDown() override {
    // Shutdown runs before the reset so the program frees its forms while its own state is still
    // in place. StartsAndStopsInOrder shows that a second shutdown adds no trace labels, so tests
    // that already shut down lose nothing here.
    if (program_) program_->shutdown();
    program_.reset();
    // Cleared only after shutdown, so labels emitted while shutting down still reach trace_.
    SetStartupTraceObserver({});
    test::ResetProgramWideState();
    // A window closed during the test writes this file. Removing it keeps a saved position or size
    // from reaching the next test's start.
    QFile::remove(settingsFile());
    // Restored last, after the program and every hook that could call the trainer are gone.
    embeddingHooks().word2vecProgram = savedTrainer_;
  }

  // The ini file read at start and written when the main window closes. Tests delete it, pre-write
  // it or check its contents.
  static QString settingsFile() { return GetAppDataDir() + "/Tarnwick Research/verbolex.ini"; }

  // Starts the program with the arguments after the program file and waits
  // for the main window's first activation.
  TForm1* start(const QStringList& arguments, bool splash = false) {
    // The splash flag decides whether the Intro screen is shown. StartsAndStopsInOrder passes true
    // and then expects the "splash hidden" trace label.
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{name_, splash});
    // start() returns false when another copy with the same name already runs. In that case
    // nullptr is returned and no window is waited for.
    if (!program_->start(QStringList{mainWindowProgramFile()} + arguments)) return nullptr;
    // waitFor spins the event loop, polling every 5 ms for up to 5000 ms. The first activation
    // arrives through the loop, so the window must not be used before this flag is set.
    if (!waitFor([] { return mainState().FirstActivationDone; })) return nullptr;
    return program_->mainWindow();
  }

  // Tabs shown, by caption.
  static QStringList visibleTabs(TForm1* w) {
    QStringList tabs;
    // Walks every page index up to MainPageCount and skips hidden ones, so the list follows page
    // order, not creation order. Captions are trimmed because the comparisons use bare names such
    // as "Data".
    for (int i = 0; i < MainPageCount; ++i)
      if (w->isPageVisible(i)) tabs << w->MainNotebook->tabText(i).trimmed();
    return tabs;
  }

  // A table of three cases beside an index whose condition keeps cases over 30.
  static QString writeSurvey(const QString& folder, const QString& name = "survey.dbf") {
    // Three cases: TEXT1 memo, TEXT2 character, AGE numeric, GROUP character. WriteCaseTable sizes
    // numeric fields at 10 and the others at 40. The texts give four distinct words: FIRST,
    // SECOND, THIRD and TEXT. TEXT occurs in every case, and GROUP is x, y, x. With every word let
    // through, a crosstab by GROUP therefore shows TEXT as 2 in x and 1 in y.
    const QString path = folder + "/" + name;
    test::WriteCaseTable(path, {{"TEXT1", 'M'}, {"TEXT2", 'C'}, {"AGE", 'N'}, {"GROUP", 'C'}},
                         {{"first text", "a", "25", "x"},
                          {"second text", "b", "35", "y"},
                          {"third text", "c", "45", "x"}});
    return path;
  }

  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  QStringList trace_;
  QStringList calls_;
  QString name_;
  std::function<QString()> savedTrainer_;
};

// Index of `label` in the trace (-1 when absent).
int traceIndex(const QStringList& trace, const QString& label) {
  // A label ending in '*' matches any trace entry that starts with the rest, so "Loading time: *"
  // matches "Loading time: 120 ms". Otherwise only an exact match counts. The first matching entry
  // wins.
  for (int i = 0; i < trace.size(); ++i)
    if (trace[i] == label || (label.endsWith('*') && trace[i].startsWith(label.chopped(1))))
      return i;
  // -1 makes a missing label fail the ordering check that compares it against the previous index.
  return -1;
}

TEST_F(MainWindowTest, StartsAndStopsInOrder) {
  // Counts how often the start screen is asked for; the test expects exactly one request however
  // many repaints follow.
  int startScreens = 0;
  mainWindowHooks().ShowStartScreen = [&] { ++startScreens; };
  TForm1* w = start({}, true);
  ASSERT_NE(w, nullptr);
  // Each label has to appear after the one before it in trace_. "5" and "58" are compared as
  // literal trace labels.
  const QStringList order{"instance",     "services",         "DM",
                          "Form1",        "FormCreate",       "5",
                          "58",           "Loading time: *",  "splash hidden",
                          "FormActivate", "FormActivate done"};
  // previous moves on even when a label is missing (-1), so one absent label fails only its own
  // check and not every label after it.
  int previous = -1;
  for (const QString& label : order) {
    // Names the failing label in the test output.
    SCOPED_TRACE(label.toStdString());
    const int at = traceIndex(trace_, label);
    EXPECT_GT(at, previous);
    previous = at;
  }
  // The exact names and order in which the start creates its form variables. Adding, dropping or
  // reordering a form creation breaks this list.
  EXPECT_EQ(CreatedFormVariables(), (QStringList{"Form1",
                                                 "Intro",
                                                 "TextEditorDlg",
                                                 "AIQuestionsDlg",
                                                 "AITimeOut",
                                                 "TextFilterDlg",
                                                 "WordFreqDlg",
                                                 "ProjectProp",
                                                 "ProgramSettingsDlg",
                                                 "PhraseDlg",
                                                 "ClusterPaletteDlg",
                                                 "ChooseVarDlg",
                                                 "DataDlg",
                                                 "Progress2",
                                                 "CrosstabDlg",
                                                 "ChartPanel",
                                                 "ConfigurationWizardDlg",
                                                 "ProgressDlg",
                                                 "ExtractionSettings",
                                                 "AddSubstitutionDlg",
                                                 "TagOptionsDlg",
                                                 "BarChartDlg",
                                                 "ColorPaletteDlg",
                                                 "MyQuery",
                                                 "KwicDlg",
                                                 "NewWord",
                                                 "ChangeToDlg",
                                                 "Dendrogram",
                                                 "DefWindow",
                                                 "KWICwindow",
                                                 "DictInfo",
                                                 "SelectCategoryDlg",
                                                 "KeywordRetrieveDlg",
                                                 "FindDialog",
                                                 "CaseDescDlg",
                                                 "SimpleQuery",
                                                 "UnknownDlg",
                                                 "UndoDlg",
                                                 "ClusterPhraseDlg",
                                                 "DropDlg",
                                                 "TopicModelingDlg",
                                                 "CustomPaletteDlg",
                                                 "OpChartDlg",
                                                 "APIKeySettings",
                                                 "AIPromptDlg",
                                                 "AIProjectSettingsDlg"}));
  // The splash form is looked up by variable name. It still exists after start but is no longer
  // visible.
  auto* splash = FormAs<TIntro>("Intro");
  ASSERT_NE(splash, nullptr);
  EXPECT_FALSE(splash->isVisible());
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->windowTitle().startsWith("Verbolex "));
  EXPECT_EQ(ApplicationTitle(), "verbolex 2023");

  // The engine's stemmers fill the language list; the English one is chosen.
  ASSERT_FALSE(mainState().StemmerLanguages.isEmpty());
  // The stemming language kept in the settings must be one the engine offers, and the combo box
  // must show that same entry.
  EXPECT_TRUE(mainState().StemmerLanguages.contains(textSettings().StemmingLanguage));
  EXPECT_EQ(w->StemmingLanguage->currentText(), textSettings().StemmingLanguage);
  // The criteria box for the item limit is filled with exactly three choices at start.
  EXPECT_EQ(w->control<QComboBox>("MaxItemCriteria")->count(), 3);

  // No data: only the Data page, and the start screen once.
  EXPECT_EQ(visibleTabs(w), QStringList{"Data"});
  // With no data only the Data page is visible, and it is the active one.
  EXPECT_EQ(w->activePage(), PageData);
  // Both flags are cleared once start-up and the first activation are over.
  EXPECT_FALSE(programState().StartingUp);
  EXPECT_FALSE(mainState().MainWindowInitializing);
  // Two repaints plus a processEvents pass show that the start screen request is made once, not
  // once per paint.
  w->repaint();
  EXPECT_TRUE(waitFor([&] { return startScreens == 1; }));
  w->repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(startScreens, 1);

  // The status bar's gauge, bar and stop button are registered at start. The stop button is hidden
  // while no work runs.
  const MainStatusControls status = mainStatusControls();
  ASSERT_NE(status.Gauge1, nullptr);
  EXPECT_EQ(status.StatusBar, w->statusBar());
  EXPECT_FALSE(status.StopButton->isVisible());

  // Kept so that, after shutdown, the test can check that this work folder was removed.
  const QString work = programFolders().WorkFolder;
  EXPECT_TRUE(QFileInfo(work).isDir());
  // Deleting the settings file first makes the later contents check prove that this close wrote
  // it.
  QFile::remove(settingsFile());
  // Answers the quit question that close() asks.
  script_->answers.push_back(mrYes);
  EXPECT_TRUE(w->close());
  // The close wrote the program settings, the window's place among them.
  EXPECT_TRUE(test::readAll(settingsFile()).contains("Width="));

  // Shutdown must free the forms after logging "shutdown" and end after the forms are freed.
  program_->shutdown();
  EXPECT_GT(traceIndex(trace_, "forms freed"), traceIndex(trace_, "shutdown"));
  EXPECT_GT(traceIndex(trace_, "ended"), traceIndex(trace_, "forms freed"));
  // After shutdown the form globals, the status bar registration and the work folder are gone, and
  // the window counts as destroyed.
  EXPECT_EQ(Form1(), nullptr);
  EXPECT_EQ(FormVariable("Intro"), nullptr);
  EXPECT_EQ(mainStatusControls().StatusBar, nullptr);
  EXPECT_FALSE(QFileInfo::exists(work));
  EXPECT_TRUE(mainState().MainWindowDestroyed);

  // A second shutdown must leave the trace unchanged, so calling it twice is harmless.
  const int length = int(trace_.size());
  program_->shutdown();
  EXPECT_EQ(trace_.size(), length);
}

// The second program uses the fixture's name_, so it finds the first copy already running.
TEST_F(MainWindowTest, SecondStartIsRefusedAndItsArgumentsHandedOver) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  const QString work = programFolders().WorkFolder;
  // Drops the first start's recorded calls so only the handed-over open remains.
  calls_.clear();

  VerbolexProgram second(ProgramStartOptions{name_, false});
  const QString package = test::testHome() + "/Documents/study.tprj";
  // The refused start shows one plain message and hands its argument to the running copy.
  EXPECT_FALSE(second.start({mainWindowProgramFile(), package}));
  EXPECT_EQ(script_->texts("plain"), QStringList{"Verbolex is already running!"});
  // The first copy goes on untouched and opens the package it was handed.
  EXPECT_TRUE(waitFor([&] { return !calls_.isEmpty(); }));
  // Logon flag 1, the same form as a package given on the command line of a first start.
  EXPECT_EQ(calls_, QStringList{"OpenTheFile " + package + " 1"});
  EXPECT_TRUE(QFileInfo(work).isDir());
  EXPECT_EQ(Form1(), w);
  // Shutting down the refused copy must leave the first copy's work folder in place; the folder
  // check after it proves that.
  second.shutdown();  // nothing of the second copy ran
  EXPECT_TRUE(QFileInfo(work).isDir());
}

TEST_F(MainWindowTest, ProjectPackageOnTheCommandLine) {
  // The file is never created: the recording open hook never reads it. Only the command-line
  // handling is under test here.
  const QString package = test::freshFolder("pkg") + "/Study.tprj";
  TForm1* w = start({package});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(calls_, QStringList{"OpenTheFile " + package + " 1"});
  // A package argument switches the window to project mode and cancels the pending start screen.
  EXPECT_TRUE(mainState().ProjectWindowMode);
  EXPECT_FALSE(mainState().StartScreenPending);
}

TEST_F(MainWindowTest, ProjectOpenedFromTheCommandLineNamesTheWindow) {
  // Undoes SetUp's recorder so the package really opens and the window takes its name.
  mainWindowHooks() = DefaultMainWindowHooks();  // the project window's own open
  const QString package = test::freshFolder("project") + "/Study.tprj";
  NewProjectDefinition definition;
  // Two fields, a binary text field labelled "Answer" and an integer "Age". fillCases writes the
  // project's single case.
  definition.fields = {{"TEXT1", "BINARY", 10, 0, "Answer"}, {"AGE", "INTEGER", 4, 0, "Age"}};
  definition.fillCases = [](XbaseTable& table) {
    table.append();
    // The text field holds RichEdit-encoded bytes, not plain text.
    table.setBytes(table.fieldIndex(u"TEXT1"), EncodeForRichEdit("a first answer"));
    table.setInteger(table.fieldIndex(u"AGE"), 33);
    table.post();
  };
  CreateProjectPackage(package, definition);

  TForm1* w = start({package});
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(ProjectIsOpen());
  EXPECT_TRUE(w->windowTitle().endsWith(" - Study.tprj"));
  EXPECT_TRUE(w->isPageVisible(PageData));

  // Closing the project leaves the title ending in " - " with no name after it, and falls back to
  // the Data page alone.
  CloseThefile();
  EXPECT_FALSE(ProjectIsOpen());
  EXPECT_TRUE(w->windowTitle().endsWith(" - "));
  EXPECT_EQ(visibleTabs(w), QStringList{"Data"});
  EXPECT_EQ(w->activePage(), PageData);
}

TEST_F(MainWindowTest, DataPageHoldsTheProjectWindow) {
  mainWindowHooks() = DefaultMainWindowHooks();
  const QString package = test::freshFolder("datapage") + "/Cases.tprj";
  NewProjectDefinition definition;
  // Two cases named "first" and "second". The descriptor "{NAME}" makes the NAME field each case's
  // name in prompts.
  definition.fields = {{"TEXT1", "BINARY", 10, 0, "Answer"}, {"NAME", "NVARCHAR", 20, 0, ""}};
  definition.fillCases = [](XbaseTable& table) {
    for (const char* name : {"first", "second"}) {
      table.append();
      table.setBytes(table.fieldIndex(u"TEXT1"), EncodeForRichEdit("an answer"));
      table.setString(table.fieldIndex(u"NAME"), name);
      table.post();
    }
  };
  definition.caseDescriptor = "{NAME}";
  CreateProjectPackage(package, definition);

  TForm1* w = start({package});
  ASSERT_NE(w, nullptr);
  // The project window is a child of the main window's Data page, found by object name.
  auto* data = w->MainNotebook->widget(PageData)->findChild<TDataDlg*>("DataDlg");
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->DataNotebook->isHidden());
  DataGridModel* model = data->gridModel();
  ASSERT_EQ(model->rowCount(), 2);
  // The binary text column shows the marker "[DOCUMENT]" instead of its contents.
  EXPECT_EQ(model->cellText(0, 0), "[DOCUMENT]");
  // One structure row per field of the definition.
  EXPECT_EQ(data->StructureGrid->rowCount(), 2);
  // The main window's filter and descriptor commands are there; commands without a window not.
  EXPECT_FALSE(data->FilterBtn->isHidden());
  EXPECT_FALSE(data->DescriptorBtn->isHidden());
  EXPECT_FALSE(data->SpreadsheetBtn->isHidden());

  // Cleared so the delete below is what sets the modified flag.
  programState().ProjectModified = false;
  // Row 1 is the case named "second"; the delete question quotes that name through the descriptor.
  data->Datagrid->setCurrentIndex(model->index(1, 1));
  script_->answers.push_back(mrYes);
  // Ctrl+D asks first. The scripted Yes lets the delete go ahead, leaving one row.
  QTest::keyClick(data->Datagrid, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(script_->texts("question").value(0), "Do you want to delete the case second?");
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_TRUE(programState().ProjectModified);

  // Saving holds the main window disabled until the package is written.
  ProjectPackageHooks& p = projectPackageHooks();
  // The current save hook is kept and called from inside the wrapper, so the package is still
  // written. It may be empty, hence the check before calling it.
  const std::function<void()> store = p.SaveOpenDocument;
  std::optional<bool> enabledWhileSaving;
  p.SaveOpenDocument = [&] {
    // Sampled inside the save itself: the window must be disabled at that moment.
    enabledWhileSaving = w->isEnabled();
    if (store) store();
  };
  data->SaveFileBtn->click();
  // Restored right after the click, before any assertion can return early.
  p.SaveOpenDocument = store;
  ASSERT_TRUE(enabledWhileSaving.has_value());
  EXPECT_FALSE(*enabledWhileSaving);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(programState().ProjectModified);

  // The recent projects beside "Open": existing packages only, each once.
  AddToRecentProjects(QFileInfo(package).absolutePath() + "/Gone.tprj");
  AddToRecentProjects(package);
  QStringList recent;
  for (QAction* a : data->MRU1->actions()) recent << a->text();
  ASSERT_FALSE(recent.isEmpty());
  EXPECT_EQ(recent.first(), package);
  EXPECT_EQ(recent.count(package), 1);
  EXPECT_FALSE(recent.contains(QFileInfo(package).absolutePath() + "/Gone.tprj"));
  EXPECT_TRUE(data->ReopenBtn->isEnabled());

  // A merged result table: the structure grid is filled again; texts are measured in
  // the grid's font.
  data->StructureGrid->setRowCount(0);
  reportStores().hooks.DataReloaded();
  EXPECT_EQ(data->StructureGrid->rowCount(), 2);
  // Set to 30 points so the width measured by TextWidth must come from the grid's current font and
  // not from a default one.
  QFont wide = data->Datagrid->font();
  wide.setPointSize(30);
  data->Datagrid->setFont(wide);
  EXPECT_EQ(reportStores().hooks.TextWidth("Answer"),
            QFontMetrics(wide).horizontalAdvance("Answer"));
}

TEST_F(MainWindowTest, DataFileWithTextAndIndependentVariables) {
  const QString folder = test::freshFolder("handed");
  const QString data = writeSurvey(folder);
  // WriteIdxHeader writes a 512-byte header with the key at offset 16 and the FOR expression at
  // offset 236. The test expects the filter text to keep "AGE > 30" and leave out the "!DELETED()"
  // clause.
  test::WriteIdxHeader(folder + "/survey.idx", "RECNO()", "AGE > 30 AND !DELETED()");
  QStringList added;
  // Records each independent variable in the order the window adds it.
  mainWindowHooks().IndependentVariableAdded = [&](const QString& name) { added << name; };
  // Records only the placement flag; 0 is expected for a data file's own settings.
  mainWindowHooks().LoadProjectSettings = [this](bool placement, bool) {
    calls_ << QStringLiteral("LoadProjectSettings %1").arg(placement);
  };

  // Text variables come after the data file and before "/", independent variables after it. The
  // repeated TEXT1 is expected only once, giving TEXT1, TEXT2 and then AGE, GROUP.
  TForm1* w = start({data, "TEXT1", "TEXT2", "TEXT1", "/", "AGE", "GROUP"});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(programState().ChosenTextVariables, (QStringList{"TEXT1", "TEXT2"}));
  EXPECT_EQ(programState().ChosenIndependentVariables, (QStringList{"AGE", "GROUP"}));
  EXPECT_EQ(added, (QStringList{"AGE", "GROUP"}));
  EXPECT_TRUE(calls_.contains("LoadProjectSettings 0"));  // the data file's own settings
  // All three records of the table are counted, even though the index condition keeps only ages 35
  // and 45.
  EXPECT_EQ(mainState().HandedOverRecordCount, 3);
  // The options file is the data file's path with the extension .vpj.
  EXPECT_EQ(OptionsFileName(), folder + "/survey.vpj");
  EXPECT_TRUE(AnsiDataFile());
  EXPECT_FALSE(mainState().ProjectWindowMode);
  EXPECT_EQ(mainState().CaseFilterText, "AGE > 30");
  EXPECT_TRUE(mainState().FilterFromIndex);
  EXPECT_TRUE(w->windowTitle().endsWith(" - survey.dbf"));

  // With text variables chosen, the start lands on Text Processing, and the Data page is not among
  // the visible tabs.
  EXPECT_EQ(w->activePage(), PageDictionaries);
  EXPECT_EQ(visibleTabs(w),
            (QStringList{"Text Processing", "Frequencies", "Extraction", "Cooccurrences",
                         "Crosstab", "Keyword-In-Context", "Classification"}));
}

// Independent variables handed over are offered by the crosstab window before
// its page is ever shown.
TEST_F(MainWindowTest, HandedOverIndependentVariablesReachTheCrosstabWindow) {
  // writeSurvey gives AGE and GROUP as candidates for the crosstab's variable list.
  const QString data = writeSurvey(test::freshFolder("handed-crosstab"));
  TForm1* w = start({data, "TEXT1", "/", "AGE", "GROUP"});
  ASSERT_NE(w, nullptr);
  // Makes sure the crosstab page was never shown, so the variables must reach its window some
  // other way.
  ASSERT_NE(w->activePage(), PageCrosstab);
  TCrosstabDlg* crosstab = CrosstabDlg();
  ASSERT_NE(crosstab, nullptr);
  QStringList entries;
  // Every entry of the CrossWith box is collected, so the failure output can list them.
  for (int i = 0; i < crosstab->CrossWith->count(); ++i)
    entries << crosstab->CrossWith->itemText(i);
  EXPECT_TRUE(entries.contains("AGE")) << entries.join('|').toStdString();
  EXPECT_TRUE(entries.contains("GROUP"));
}

TEST_F(MainWindowTest, DataFileThatCannotBeOpenedLeavesTheWindowWithoutData) {
  // The file is never written, so opening it fails.
  const QString missing = test::freshFolder("missing") + "/gone.dbf";
  TForm1* w = start({missing, "TEXT1", "/", "AGE"});
  ASSERT_NE(w, nullptr);
  // Exactly one plain message, starting with "Error ". Afterwards no project, options file or
  // chosen text variables remain, and only the Data page shows.
  const QStringList plain = script_->texts("plain");
  ASSERT_EQ(plain.size(), 1);
  EXPECT_TRUE(plain[0].startsWith("Error "));
  EXPECT_FALSE(ProjectIsOpen());
  EXPECT_TRUE(OptionsFileName().isEmpty());
  EXPECT_TRUE(programState().ChosenTextVariables.isEmpty());
  EXPECT_EQ(visibleTabs(w), QStringList{"Data"});
}

TEST_F(MainWindowTest, SiblingExchangeCopyOpensInExplorerMode) {
  const QString folder = test::freshFolder("sibling");
  // The same survey table, stored as vxproj.dbf. Under that name the start is expected to go into
  // explorer mode.
  const QString data = writeSurvey(folder, "vxproj.dbf");
  int explored = 0;
  // Counts explorer-button clicks; explorer mode is expected to click it once at start.
  mainWindowHooks().ExploreBtnClick = [&] { ++explored; };
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(mainState().ExplorerMode);
  EXPECT_EQ(explored, 1);
  EXPECT_EQ(visibleTabs(w), (QStringList{"Data", "Frequencies", "Phrases", "Topics"}));
  EXPECT_TRUE(w->Explorer1->isChecked());
  EXPECT_FALSE(w->isHidden() || w->ExpertBtn->isHidden());
  // The Expert button's left edge must follow ExpertButtonLeft of the notebook's width, both right
  // after start and after a resize.
  EXPECT_EQ(w->ExpertBtn->x(), ExpertButtonLeft(w->MainNotebook->width(), w->ExpertBtn->width()));
  w->resize(1100, 700);
  // Delivers the resize so the button is placed again before its position is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(w->ExpertBtn->x(), ExpertButtonLeft(w->MainNotebook->width(), w->ExpertBtn->width()));

  // Leaving explorer mode shows the full set of analysis pages and lands on Text Processing.
  w->SetExplorerMode(false);
  EXPECT_TRUE(w->Expert1->isChecked());
  EXPECT_TRUE(w->ExpertBtn->isHidden());
  EXPECT_EQ(visibleTabs(w),
            (QStringList{"Data", "Text Processing", "Frequencies", "Extraction", "Cooccurrences",
                         "Crosstab", "Keyword-In-Context", "Classification"}));
  EXPECT_EQ(w->activePage(), PageDictionaries);

  // The sibling's folder served as the work folder: its data stay.
  script_->answers.push_back(mrYes);  // quit
  script_->answers.push_back(mrNo);   // no new project from the exchange copy
  EXPECT_TRUE(w->close());
  program_->shutdown();
  // The table written into the folder must still exist after shutdown.
  EXPECT_TRUE(QFile::exists(data));
}

TEST_F(MainWindowTest, StataDataEditedAndSavedAtExit) {
  const QString folder = test::freshFolder("stata");
  const QString data = folder + "/survey.dta";
  ASSERT_TRUE(QFile::copy(test::fixture("stata/ref118.dta"), data));
  // Owner read and write, so the copy is writable whatever the fixture's permissions are.
  QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
  // "doc" is the text variable and "grp" the independent one. DataBackend 2 is expected here,
  // against 1 after ResetProgramWideState.
  TForm1* w = start({data, "doc", "/", "grp"});
  ASSERT_NE(w, nullptr);
  TDM& dm = DM();
  EXPECT_EQ(dm.DataBackend, 2);
  EXPECT_EQ(mainState().HandedOverRecordCount, 4);
  EXPECT_EQ(mainWindowHooks().StataVersion(), 14);
  // Case 2's text is replaced through the data module. This marks the Stata data as modified,
  // which makes closing ask to save.
  dm.GoToRecord(2);
  dm.EditRecord();
  dm.SetFieldAsString("doc", "edited before exit");
  dm.PostRecord();
  EXPECT_TRUE(dm.StataModified);

  // Yes to quitting and Yes to saving. The save dialog is answered with folder/saved, and the file
  // is expected at saved.dta, so the extension is added.
  script_->answers = {mrYes, mrYes};  // quit, save the changes
  script_->files.push_back(folder + "/saved");
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(
      script_->texts("question").contains("Do you want to save changes to a new Stata file?"));
  program_->shutdown();
  TStataObj saved;
  saved.OpenStataFile(folder + "/saved.dta");
  saved.GoToRecord(2);
  EXPECT_EQ(saved.ReadVarAsString("doc"), "edited before exit");
  // Case 4 keeps "short": the edit of case 2 changed only case 2.
  saved.GoToRecord(4);
  EXPECT_EQ(saved.ReadVarAsString("doc"), "short");  // it shared case 2's old text
  // The user's own file changes only by "save as".
  EXPECT_EQ(test::readAll(data), test::readAll(test::fixture("stata/ref118.dta")));
}

TEST_F(MainWindowTest, PageChangesRefusedWhileWorkRuns) {
  const QString data = writeSurvey(test::freshFolder("pages"));
  // The analysis hook counts recounts and clears ResultsOutOfDate as a real run would.
  int recounts = 0;
  MainWindowHooks& h = mainWindowHooks();
  h.ProcessDocumentsForAnalysis = [&] {
    ++recounts;
    programState().ResultsOutOfDate = false;
  };
  int included = 1;
  // The lambda reads included by reference, so changing the variable later changes the item count
  // the window sees.
  h.IncludedItemCount = [&] { return included; };
  TForm1* w = start({data, "TEXT1"});
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->activePage(), PageDictionaries);

  // A user's tab click during a run is refused.
  w->StopButton->show();
  w->MainNotebook->setCurrentIndex(PageFrequency);
  EXPECT_EQ(w->activePage(), PageDictionaries);
  EXPECT_EQ(recounts, 0);
  w->StopButton->hide();

  // Leaving the Data page asks for new texts, even when refused.
  w->setPageVisible(PageData, true);
  ASSERT_TRUE(w->setActivePage(PageData));
  // A non-empty signature and a program that is not ready: the page change is refused, yet the
  // signature is still cleared.
  programState().LastWorkTableSignature = "signature";
  mainState().ProgramReady = false;
  w->MainNotebook->setCurrentIndex(PageFrequency);
  EXPECT_EQ(w->activePage(), PageData);
  EXPECT_TRUE(programState().LastWorkTableSignature.isEmpty());
  mainState().ProgramReady = true;

  // Out-of-date results are recounted when an analysis page is shown.
  w->MainNotebook->setCurrentIndex(PageFrequency);
  EXPECT_EQ(w->activePage(), PageFrequency);
  EXPECT_EQ(recounts, 1);
  EXPECT_TRUE(mainState().ProgramReady);

  // The co-occurrence page needs two items; with one it gives way to Frequencies.
  w->MainNotebook->setCurrentIndex(PageDendro);
  EXPECT_EQ(w->activePage(), PageFrequency);
  included = 2;
  w->MainNotebook->setCurrentIndex(PageDendro);
  EXPECT_EQ(w->activePage(), PageDendro);
  EXPECT_EQ(recounts, 1);

  // Without text variables the analysis pages go; no page passed on the way recounts.
  programState().ResultsOutOfDate = true;
  programState().ChosenTextVariables.clear();
  w->RefreshTabs();
  EXPECT_EQ(visibleTabs(w), QStringList{"Data"});
  EXPECT_EQ(w->activePage(), PageData);
  EXPECT_EQ(recounts, 1);
}

// The Crosstab page: the window is docked by the first activation; showing the
// page runs the analysis and tabulates the words by the first chosen variable.
TEST_F(MainWindowTest, CrosstabPageTabulatesTheWordsByAVariable) {
  const QString data = writeSurvey(test::freshFolder("crosstab"));
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  auto* crosstabWindow = w->page(PageCrosstab)->findChild<TCrosstabDlg*>("CrosstabDlg");
  ASSERT_NE(crosstabWindow, nullptr);
  TextProcessingSettings& s = textSettings();
  // Categorization off, ForceInclude 1, MinStat 1 and MaxPct 99 let every word of the three short
  // texts into the run. The test expects exactly four rows.
  s.CategorizationActive = false;
  s.ForceInclude = 1;
  s.MinStat = 1;
  s.MaxPct = 99;
  // Showing the page runs the analysis. CrossWith picks GROUP, the first independent variable.
  ASSERT_TRUE(w->setActivePage(PageCrosstab));
  EXPECT_EQ(crosstabWindow->CrossWith->currentText(), "GROUP");
  const QTableWidget* grid = crosstabWindow->CrossGrid;
  // One keyword column plus one per GROUP value: x and y.
  ASSERT_EQ(grid->columnCount(), 3);
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "x");
  EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "y");
  // Sorted by keyword (the settings' choice); TEXT is in every case, twice in group x.
  ASSERT_EQ(grid->rowCount(), 4);
  // Sorted alphabetically: FIRST, SECOND, TEXT, THIRD. Row 2 is TEXT, found twice in group x
  // (cases 1 and 3) and once in y.
  EXPECT_EQ(grid->item(0, 0)->text(), "FIRST");
  EXPECT_EQ(grid->item(2, 0)->text(), "TEXT");
  EXPECT_EQ(grid->item(2, 1)->text(), "2");
  EXPECT_EQ(grid->item(2, 2)->text(), "1");
}

// Hiding the analysis pages empties the result grids of the windows that exist.
TEST_F(MainWindowTest, HidingTheAnalysisPagesEmptiesTheResultWindows) {
  // Each result window gets something to show first, so that emptying them can be checked.
  const QString data = writeSurvey(test::freshFolder("hide-results"));
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  TextProcessingSettings& s = textSettings();
  s.CategorizationActive = false;
  s.ForceInclude = 1;
  s.MinStat = 1;
  s.MaxPct = 99;
  ASSERT_TRUE(w->setActivePage(PageCrosstab));
  TCrosstabDlg* crosstab = CrosstabDlg();
  ASSERT_NE(crosstab, nullptr);
  ASSERT_GT(crosstab->CrossGrid->rowCount(), 0);
  auto* kwic = FormAs<TKwicDlg>("KwicDlg");
  ASSERT_NE(kwic, nullptr);
  // KWIC list entry 2 is the user-defined word. SECOND occurs only in case 2, so one row is
  // expected.
  kwic->KWICList->setCurrentIndex(2);
  kwic->KWICListChange();
  kwic->KwicUserWord->setText("SECOND");
  kwic->GetKwicClick();
  ASSERT_EQ(kwic->table().rows.size(), 1u);
  ASSERT_GT(kwic->ETree->topLevelItemCount(), 0);
  ASSERT_TRUE(w->setActivePage(PageExtraction));
  // Extraction sub-page 2 creates and docks the named-entity window, whose grid is then filled by
  // hand.
  w->FNotebook->setCurrentIndex(2);
  TNamedEntityDlg* entities = NamedEntityDlg();
  ASSERT_NE(entities, nullptr);
  entities->NEGrid->setRowCount(2);
  auto* topics = FormAs<TTopicModelingDlg>("TopicModelingDlg");
  ASSERT_NE(topics, nullptr);
  topics->TopicGrid->setRowCount(3);
  // The topic window's last right-hand page is chosen so that emptying it can be seen going back
  // to page 0.
  topics->RightNotebook->setCurrentIndex(topics->RightNotebook->count() - 1);
  auto* phrases = FormAs<TPhraseDlg>("PhraseDlg");
  ASSERT_NE(phrases, nullptr);
  phrases->PhraseGrid->setRowCount(2);
  TUnknownDlg* unknown = UnknownDlg();
  ASSERT_NE(unknown, nullptr);
  unknown->Ogrid->setRowCount(2);
  new QTreeWidgetItem(unknown->UTree, {"word"});
  // One queued replacement, so the emptying has to clear both the action list widget and the
  // actions behind it.
  unknown->QueueAction({UnknownActionKind::Replace, "teh", "the"});
  ASSERT_EQ(unknown->Actionlist->count(), 1);

  // Without text variables RefreshTabs hides the analysis pages and falls back to Data.
  programState().ChosenTextVariables.clear();
  w->RefreshTabs();
  EXPECT_EQ(w->activePage(), PageData);
  // Each grid, tree and list filled above must be empty, including the KWIC grid model and its
  // table rows.
  EXPECT_EQ(crosstab->CrossGrid->rowCount(), 0);
  EXPECT_TRUE(kwic->table().rows.empty());
  EXPECT_EQ(kwic->KwicGrid->model()->rowCount(), 0);
  EXPECT_EQ(kwic->ETree->topLevelItemCount(), 0);
  EXPECT_EQ(entities->NEGrid->rowCount(), 0);
  EXPECT_EQ(topics->TopicGrid->rowCount(), 0);
  EXPECT_EQ(topics->RightNotebook->currentIndex(), 0);
  EXPECT_EQ(phrases->PhraseGrid->rowCount(), 0);
  EXPECT_EQ(unknown->Ogrid->rowCount(), 0);
  EXPECT_EQ(unknown->UTree->topLevelItemCount(), 0);
  EXPECT_EQ(unknown->Actionlist->count(), 0);
  EXPECT_TRUE(unknown->Actions().empty());
}

// Debug mode: Ctrl+click on the Frequencies tool bar turns the analysed documents into plain
// text, characters beyond ANSI kept; nothing happens outside debug mode or when refused.
TEST_F(MainWindowTest, FrequencyBarCtrlClickMakesDocumentsPlainText) {
  const QString folder = test::freshFolder("plaintext");
  const QString data = folder + "/docs.dbf";
  // The first case is RTF holding a non-ANSI character written as an RTF Unicode escape; the
  // second is already plain text.
  test::WriteCaseTable(data, {{"TEXT1", 'M'}, {"GROUP", 'C'}},
                       {{R"({\rtf1\ansi first \u945? text\par})", "x"}, {"plain words", "y"}});
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  // Reads the first case's TEXT1 straight from the data module after each click.
  const auto firstDocument = [] {
    DM().FirstRecord();
    return DM().GetFieldAsString("TEXT1");
  };
  const auto ctrlClick = [w] {
    // Ctrl held, left button, at (2, 2) on the Frequencies tool bar.
    QTest::mouseClick(w->FrequencyBar, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 2));
  };
  // Three tries in turn: outside debug mode nothing happens; in debug mode a No answer changes
  // nothing; a Yes converts the text.
  DebugMode() = false;
  ctrlClick();
  EXPECT_TRUE(firstDocument().startsWith("{\\rtf1"));
  DebugMode() = true;
  script_->answers.push_back(mrNo);
  ctrlClick();
  EXPECT_TRUE(firstDocument().startsWith("{\\rtf1"));
  script_->answers.push_back(mrYes);
  ctrlClick();
  // Set back right after the converting click so later code runs outside debug mode.
  DebugMode() = false;
  // The converted text is decoded again and must still hold the non-ANSI character.
  EXPECT_EQ(DocumentToPlainText(firstDocument()).trimmed(), QString::fromUtf8("first α text"));
  DM().NextRecord();
  // The plain second case is left as it was.
  EXPECT_EQ(DM().GetFieldAsString("TEXT1"), "plain words");
  EXPECT_TRUE(script_->texts("message").contains("Finished"));
}

// The crosstab's commands in the program: the grid menu reaches the exclusion
// list and the retrieval window, the chart command waits for its window, and the
// table prints with its title to PDF.
TEST_F(MainWindowTest, CrosstabCommandsReachTheirWindows) {
  const QString folder = test::freshFolder("crosstabactions");
  const QString data = writeSurvey(folder);
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  auto* x = w->page(PageCrosstab)->findChild<TCrosstabDlg*>("CrosstabDlg");
  ASSERT_NE(x, nullptr);
  TextProcessingSettings& s = textSettings();
  s.CategorizationActive = false;
  s.ForceInclude = 1;
  s.MinStat = 1;
  s.MaxPct = 99;
  ASSERT_TRUE(w->setActivePage(PageCrosstab));
  // The same four keyword rows as in CrosstabPageTabulatesTheWordsByAVariable.
  ASSERT_EQ(x->CrossGrid->rowCount(), 4);
  // "Chart selected rows": one series per chosen row over the two groups.
  ASSERT_TRUE(x->ChartRow->isEnabled());
  x->CrossGrid->clearSelection();
  // Row 2 is TEXT, so the chart expects one series titled TEXT with values 2 and 1 over x and y.
  x->CrossGrid->selectRow(2);
  int charts = 0;
  // Showing the chart without exec lets the checks run and the line-chart button be clicked. The
  // runner goes back to exec right after.
  TableChartModalRunner() = [&](TGraphDlg& g) {
    g.show();
    ++charts;
    ASSERT_EQ(g.Data().seriesCount(), 1);
    EXPECT_EQ(g.Data().series[0].title, "TEXT");
    EXPECT_EQ(g.Data().labels, QStringList({"x", "y"}));
    EXPECT_EQ(g.Data().series[0].values, (std::vector<double>{2, 1}));
    EXPECT_EQ(g.Data().pointTitle, "GROUP");
    g.isLineChart->click();
    g.close();
  };
  x->ChartRow->click();
  TableChartModalRunner() = [](TGraphDlg& g) { g.exec(); };
  EXPECT_EQ(charts, 1);
  // "Clustering and heatmap": the heat map of the four rows by the two groups.
  ASSERT_TRUE(x->HeatBtn->isEnabled());
  bool heatShown = false;
  // A zero-delay timer fires inside the heat map's modal loop that the HeatBtn click starts, so
  // the dialog is inspected while still open.
  QTimer::singleShot(0, [&] {
    auto* heat = qobject_cast<THeatMapDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(heat, nullptr);
    heatShown = true;
    EXPECT_EQ(heat->windowTitle(), "Heatmap on keyword frequency");
    EXPECT_EQ(heat->pictureInput().rowOrder.size(), 4u);
    EXPECT_EQ(heat->pictureInput().columnNames, QStringList({"x", "y"}));
    EXPECT_EQ(heat->WordGrid->rowCount(), 4);
    // A heat cell chosen with the mouse opens keyword retrieval for its word.
    const HeatPictureGeometry g = MeasureHeatPicture(heat->pictureInput());
    // The point past the tree and name columns, half a cell further, below the heading and top
    // tree, half a row down: the middle of the first cell of the first row.
    const QPoint cell(g.treeWidth + g.nameWidth + g.cell / 2,
                      g.headingHeight + g.topTree + g.rowHeight / 2);
    QMouseEvent press(QEvent::MouseButtonPress, cell, heat->HeatGrid->mapToGlobal(cell),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(heat->HeatGrid, &press);
    ASSERT_TRUE(heat->ViewHitsBtn->isEnabled());
    const auto chosen = heat->SelectedCells();
    ASSERT_EQ(chosen.size(), 1u);
    QStringList checked;
    // Parented to the heat map so it is deleted with it. It polls because the retrieval dialog
    // opens in its own modal loop inside trigger().
    auto* poll = new QTimer(heat);
    QObject::connect(poll, &QTimer::timeout, [&checked, poll] {
      auto* r = qobject_cast<TKeywordRetrieveDlg*>(QApplication::activeModalWidget());
      // Until the retrieval dialog is up, the active modal widget is still the heat map, and the
      // tick does nothing.
      if (!r) return;
      poll->stop();
      for (int i = 0; i < r->KeywordList->count(); ++i)
        if (r->KeywordList->item(i)->checkState() == Qt::Checked)
          checked << r->KeywordList->item(i)->text();
      // Rejecting ends the retrieval's modal loop, so trigger() returns and the checked words can
      // be compared.
      r->reject();
    });
    poll->start(20);
    heat->RetrieveMenu->actions().at(1)->trigger();  // "Paragraphs..."
    // The only checked keyword must be the word of the chosen cell.
    EXPECT_EQ(checked, QStringList{chosen[0].first});
    heat->CloseBtn->click();
  });
  x->HeatBtn->click();
  EXPECT_TRUE(heatShown);
  // "Map selected items": the mapping window with the crosstab's rows.
  ASSERT_TRUE(x->MappingBtn2->isEnabled());
  QStringList mapTopics;
  // Inside the mapping dialog's modal loop: one keyword entry per crosstab row, four in all.
  QTimer::singleShot(0, [&] {
    auto* map = qobject_cast<TGISMappingDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < map->KeywordList->count(); ++i)
      mapTopics << map->KeywordList->item(i)->text();
    map->close();
  });
  x->MappingBtn2->click();
  EXPECT_EQ(mapTopics.size(), 4);
  EXPECT_TRUE(x->TopWordsBtn->isEnabled());
  EXPECT_TRUE(x->PrintCrossBtn->isEnabled());

  // The correspondence button: two groups give one axis over the four words.
  ASSERT_TRUE(x->PCOChart->isEnabled());
  int analyses = 0;
  // Two groups give one axis. The chart holds six points: the two group labels plus the four word
  // labels.
  PcoModalRunner() = [&](TPcoDLG& d) {
    d.show();
    ++analyses;
    EXPECT_EQ(d.analysis().numAxes, 1);
    EXPECT_EQ(d.analysis().rowLabels, QStringList({"x", "y"}));
    EXPECT_EQ(d.analysis().columnLabels.size(), 4);
    EXPECT_TRUE(d.Memo->toPlainText().contains("WORDS/CATEGORIES COORDINATES"));
    EXPECT_EQ(d.Chart1->scene.points.size(), 6u);
    d.close();
  };
  x->PCOChart->click();
  PcoModalRunner() = [](TPcoDLG& d) { d.exec(); };
  EXPECT_EQ(analyses, 1);

  // Row 0 holds FIRST. Sending it to the exclusion list removes its row, leaving three.
  x->CrossGrid->selectRow(0);
  const QString first = x->CrossGrid->item(0, 0)->text();
  // The popup's handler works out which actions are enabled for the current selection.
  x->PopupMenu2Popup();
  EXPECT_TRUE(x->ChartSelectedRows1->isEnabled());
  EXPECT_TRUE(x->KeywordRetrieval1->isEnabled());
  ASSERT_TRUE(x->ToExclusionList1->isEnabled());
  x->ToExclusionList1->trigger();
  EXPECT_TRUE(currentModel().exclusionList.contains(first));
  EXPECT_EQ(x->CrossGrid->rowCount(), 3);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(folder + "/crosstab.pdf");
  // PrintGridWithTitle asks for the title. The scripted input gives it back unchanged, and
  // PrintTitle() then reports it.
  script_->inputs.push_back(x->PrintTitle());
  ASSERT_TRUE(PrintGridWithTitle(x->PrintTitle(), x->CrossGrid, &printer));
  EXPECT_EQ(PrintTitle(), "Count of total frequency by GROUP (sorted by keyword)");
  EXPECT_GT(QFileInfo(folder + "/crosstab.pdf").size(), 0);

  // Undocked from its active page: the Frequencies page shows and the tab is disabled.
  const int tab = w->MainNotebook->indexOf(w->page(PageCrosstab));
  ASSERT_GE(tab, 0);
  x->Detach();
  EXPECT_TRUE(x->isWindow());
  EXPECT_EQ(w->activePage(), PageFrequency);
  EXPECT_FALSE(w->MainNotebook->isTabEnabled(tab));
  x->Attach(w->page(PageCrosstab));
  EXPECT_FALSE(x->isWindow());
  EXPECT_TRUE(w->MainNotebook->isTabEnabled(tab));
}

// The Classification page: the window docks on the first visit; RUN prepares the
// features of the last run, "Run" learns and tests, and Apply classifies a typed text.
TEST_F(MainWindowTest, ClassificationPageLearnsAndClassifiesATypedText) {
  const QString folder = test::freshFolder("classification");
  const QString data = folder + "/fruit.dbf";
  // Six cases, three per group, over four words. Apple and pear belong only to x, fig and plum
  // only to y, so learning is expected to get all six right.
  test::WriteCaseTable(data, {{"TEXT1", 'M'}, {"GROUP", 'C'}},
                       {{"apple apple pear", "x"},
                        {"plum fig fig", "y"},
                        {"apple pear", "x"},
                        {"fig plum", "y"},
                        {"pear apple apple", "x"},
                        {"fig fig plum", "y"}});
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  TextProcessingSettings& s = textSettings();
  s.CategorizationActive = false;
  s.ForceInclude = 1;
  s.MinStat = 1;
  s.MaxPct = 99;
  // Frequencies is shown first so a run exists before the classification page prepares its
  // features.
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(w->setActivePage(PageClassification));
  auto* dlg = w->page(PageClassification)->findChild<TClassificationDlg*>("ClassificationDlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->Criteria->currentText(), "GROUP");
  ASSERT_TRUE(dlg->RunBtn->isEnabled());
  dlg->RunBtn->click();
  ASSERT_TRUE(dlg->Notebook->isTabEnabled(1));
  EXPECT_EQ(dlg->state().CaseList.size(), 6u);
  // One feature row per distinct word: apple, pear, plum and fig.
  EXPECT_EQ(dlg->state().Features.Grid.rowCount(), 4);
  dlg->LearnBtn->click();
  EXPECT_EQ(dlg->state().Result.tested(), 6);
  EXPECT_EQ(dlg->state().Result.Correct, 6);
  // With the report store open, "Keep1" appends the confusion matrix and the history's
  // "Keep2" on its graph page the chart.
  reportStores().hooks.ShiftDown = [] { return false; };
  reportStores().DB1.open(folder + "/report.sup", true);
  reportStores().DB1.createOutputTable();
  dlg->CheckButtons();
  ASSERT_FALSE(dlg->Keep1->isHidden());
  // Pages counted before the two keeps, so the new ones sit at index pages and pages+1.
  const std::size_t pages = reportStores().DB1.pages(false).size();
  dlg->Keep1->click();
  dlg->HistoryPage->HistoryNotebook->setCurrentIndex(1);
  ASSERT_FALSE(dlg->HistoryPage->Keep2->isHidden());
  dlg->HistoryPage->Keep2->click();
  const std::vector<ReportPage> stored = reportStores().DB1.pages(true);
  ASSERT_EQ(stored.size(), pages + 2);
  EXPECT_EQ(stored[pages].title(), "Confusion Matrix");
  EXPECT_EQ(stored[pages].PageType, PageTable);
  // The stored table's top-left cell reads "Actual", the heading of the confusion matrix.
  EXPECT_EQ(ReportGrid::fromBytes(stored[pages].PageContent).text(0, 0), "Actual");
  EXPECT_EQ(stored[pages + 1].title(), "Classification history");
  EXPECT_EQ(stored[pages + 1].PageType, PageChart);
  reportStores().DB1.close();
  // Cleared so the shift-key hook and the other report hooks do not reach later tests.
  reportStores().hooks = {};
  // "x" comes first among the classes, so only the words can make it "y".
  dlg->RichMemo->setPlainText("a fig and a plum");
  dlg->ClassifyBtn->click();
  ASSERT_NE(dlg->ClassificationGrid->item(0, 1), nullptr);
  EXPECT_EQ(dlg->ClassificationGrid->item(0, 1)->text(), "y");
  // Leaving the page frees the data.
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  EXPECT_FALSE(dlg->state().DataPrepared);
}

// The crosstab's choices go into the settings file before it is written and come back
// into the window when settings are loaded.
TEST_F(MainWindowTest, CrosstabChoicesSurviveASaveAndALoad) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  TCrosstabDlg* d = CrosstabDlg();
  ASSERT_NE(d, nullptr);
  // Each control is given a value, saved, set to a different one, then loaded. Only a real load
  // puts the saved values back.
  d->CGrid->setChecked(true);
  d->CrossWhat->setCurrentIndex(1);
  d->DisplayStat->setCurrentIndex(2);
  d->SortTableList->setCurrentIndex(3);
  d->TwoTails->setChecked(true);
  d->AbsFreq->setChecked(true);
  const QString file = test::freshFolder("crosstab-settings") + "/saved.ini";
  SaveProgramSettings(file);

  d->CGrid->setChecked(false);
  d->CrossWhat->setCurrentIndex(0);
  d->DisplayStat->setCurrentIndex(0);
  d->SortTableList->setCurrentIndex(1);
  d->OneTail->setChecked(true);
  d->RelFreq->setChecked(true);
  LoadProgramSettings(file, false);
  EXPECT_TRUE(d->CGrid->isChecked());
  EXPECT_EQ(d->CrossWhat->currentIndex(), 1);
  EXPECT_EQ(d->DisplayStat->currentIndex(), 2);
  EXPECT_EQ(d->SortTableList->currentIndex(), 3);
  EXPECT_TRUE(d->TwoTails->isChecked());
  EXPECT_TRUE(d->AbsFreq->isChecked());
}

TEST_F(MainWindowTest, ClosingAsksFirst) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  QFile::remove(settingsFile());
  // No: the window stays open and no settings file is written. The only question asked is the quit
  // question.
  script_->answers.push_back(mrNo);
  EXPECT_FALSE(w->close());
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(QFile::exists(settingsFile()));
  EXPECT_EQ(script_->texts("question"), QStringList{"Do you want to quit Verbolex?"});

  script_->answers.push_back(mrYes);
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(QFile::exists(settingsFile()));
  // A confirmed close writes the settings and silences exceptions for the rest of the shutdown.
  EXPECT_TRUE(mainState().ExceptionsSilenced);
}

// Former bug: the window never told the settings which stemmer languages exist, so a saved
// "First Stemming type" was never accepted and stemming came back off.
TEST_F(MainWindowTest, StemmerLanguagesReachTheSettings) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(mainState().StemmerLanguages.isEmpty());
  // The model's stemming languages are the same list the window found among the engine's stemmers.
  EXPECT_EQ(currentModel().entries.StemmingLanguage, mainState().StemmerLanguages);
}

TEST_F(MainWindowTest, RightPanelCollapsesAndReopensAtItsMinimum) {
  const QString data = writeSurvey(test::freshFolder("panels"));
  mainWindowHooks().ProcessDocumentsForAnalysis = [] { programState().ResultsOutOfDate = false; };
  TForm1* w = start({data, "TEXT1"});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  QCoreApplication::processEvents();
  QList<int> sizes = w->FrequencySplitter->sizes();
  ASSERT_EQ(sizes.size(), 3);
  // The width of the middle and right panes is kept, so setting the right one to 60 leaves the
  // left pane unchanged.
  const int total = sizes[1] + sizes[2];
  w->FrequencySplitter->setSizes({sizes[0], total - 60, 60});
  // 60 pixels counts as closed: the right pane snaps to 25, and its notebook and close button are
  // hidden.
  w->RightPanelResize();
  EXPECT_EQ(w->FrequencySplitter->sizes()[2], 25);
  EXPECT_TRUE(w->RightNotebook->isHidden());
  EXPECT_TRUE(w->CloseRightPanelBtn->isHidden());
  // Opening gives the pane 450 pixels, the same whether it was closed by resizing or with the
  // close button.
  w->OpenRightPanelBtnClick();
  EXPECT_EQ(w->FrequencySplitter->sizes()[2], 450);
  EXPECT_FALSE(w->RightNotebook->isHidden());

  w->CloseRightPanelBtnClick();
  EXPECT_EQ(w->FrequencySplitter->sizes()[2], 25);
  w->OpenRightPanelBtnClick();
  EXPECT_EQ(w->FrequencySplitter->sizes()[2], 450);
}

TEST_F(MainWindowTest, KeysOfTheWindow) {
  const QString data = writeSurvey(test::freshFolder("keys"));
  mainWindowHooks().ProcessDocumentsForAnalysis = [] { programState().ResultsOutOfDate = false; };
  QList<int> findTags;
  mainWindowHooks().ShowFindDialog = [&](int tag) { findTags << tag; };
  int cleared = 0;
  mainWindowHooks().ClearAllResults = [&] { ++cleared; };
  TForm1* w = start({data, "TEXT1"});
  ASSERT_NE(w, nullptr);

  // The window sees keys before the focused control.
  w->DictNotebook->setCurrentIndex(PageExclusion);
  // The same Ctrl+F event is sent to a list box on the exclusion page and then to the word grid on
  // Frequencies. Because the window handles it first, the find dialog opens with tag 10 and then
  // tag 1.
  QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
  QApplication::sendEvent(w->EListBox, &ctrlF);
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  QApplication::sendEvent(w->WordGrid, &ctrlF);
  EXPECT_EQ(findTags, (QList<int>{10, 1}));
  // With Shift added, Ctrl+F is not handled.
  EXPECT_FALSE(w->FormKeyDown(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier));

  // Ctrl+Alt pressed on the Control key clears every result once.
  EXPECT_TRUE(w->FormKeyDown(Qt::Key_Control, Qt::ControlModifier | Qt::AltModifier));
  EXPECT_EQ(cleared, 1);

  // With fewer than two screens, Ctrl+1 and Ctrl+2 are not handled and leave the geometry alone.
  // With two or more this part is skipped.
  if (QGuiApplication::screens().size() < 2) {
    const QRect before = w->geometry();
    EXPECT_FALSE(w->FormKeyDown(Qt::Key_1, Qt::ControlModifier));
    EXPECT_FALSE(w->FormKeyDown(Qt::Key_2, Qt::ControlModifier));
    EXPECT_EQ(w->geometry(), before);
  }
}

TEST_F(MainWindowTest, TextProcessingControlsShowTheSettings) {
  QStringList changed;
  mainWindowHooks().OptionChanged = [&](const QString& name) { changed << name; };
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  auto* caseSensitive = w->control<QCheckBox>("CaseSensitive");
  ASSERT_NE(caseSensitive, nullptr);
  // A user click changes the setting and reports the option's name once.
  caseSensitive->click();
  EXPECT_TRUE(textSettings().CaseSensitive);
  EXPECT_EQ(changed, QStringList{"CaseSensitive"});

  textSettings().StripNbWords = 120;
  textSettings().InBraces = false;
  // RefreshOptionControls copies the settings into the controls. It must raise no OptionChanged,
  // so the list keeps its single entry.
  w->RefreshOptionControls();
  EXPECT_EQ(w->control<QSpinBox>("StripNbWords")->value(), 120);
  EXPECT_FALSE(w->control<QCheckBox>("InBraces")->isChecked());
  EXPECT_EQ(changed.size(), 1);  // showing a value is no change

  // The start-up defaults of the bracket options.
  EXPECT_FALSE(textSettings().InBracket);
  EXPECT_FALSE(textSettings().IgnoreBracket);

  // Without categorization "Add words with:" stays grayed.
  textSettings().CategorizationActive = false;
  textSettings().ForceInclude = 0;
  w->RefreshOptionControls();
  w->ForceInclude->click();
  EXPECT_EQ(textSettings().ForceInclude, 2);
  EXPECT_EQ(w->ForceInclude->checkState(), Qt::PartiallyChecked);
  textSettings().CategorizationActive = true;
  w->ForceInclude->click();
  EXPECT_NE(textSettings().ForceInclude, 2);
}

TEST_F(MainWindowTest, PageColourFollowsTheColourScheme) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(MainPageColor().isValid());
  EXPECT_EQ(w->palette().color(QPalette::Window), MainPageColor());
  // Scheme 3's page and tab colours must reach the global colours and the window's palette after
  // UpdateAllFormColors.
  ASSERT_TRUE(SelectColorScheme(3));
  UpdateAllFormColors();
  const QColor page = QColor::fromRgb(ColorSchemeEntry(3).page);
  EXPECT_EQ(MainPageColor(), page);
  EXPECT_EQ(MainTabColor(), QColor::fromRgb(ColorSchemeEntry(3).tabBackground));
  EXPECT_EQ(w->palette().color(QPalette::Window), page);
  // The scheme is global, and ResetProgramWideState does not set it back, so the default is
  // restored here.
  SelectColorScheme(kDefaultColorScheme);
}

TEST_F(MainWindowTest, SavedPositionOffEveryScreenComesBack) {
  QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
  // A saved position of 5000, 4000, off any likely screen, in the CRLF-separated ini form the
  // program reads.
  test::writeAll(settingsFile(),
                 "[Verbolex]\r\nLeft=5000\r\nTop=4000\r\nWidth=900\r\nHeight=600\r\n");
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  // Long tool bars scroll instead of widening the window past a laptop screen.
  EXPECT_LT(w->minimumSizeHint().width(), 1280);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The window is brought back so that its centre lies inside the primary screen's available area.
  // On failure the geometry and the screen size are printed.
  EXPECT_TRUE(screen.intersects(w->geometry()));
  EXPECT_TRUE(screen.contains(w->geometry().center()))
      << w->geometry().x() << "," << w->geometry().y() << " " << w->geometry().width() << "x"
      << w->geometry().height() << " on " << screen.width() << "x" << screen.height();
}

TEST_F(MainWindowTest, ModelBarCommandsFromTheWindow) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  const QString folder = test::freshFolder("bar-models") + "/";
  TextProcessingSettings s;
  TCategorizationModel model{s};
  // alpha holds category A with word x; beta holds B with y and z. Both are saved into the same
  // folder.
  model.tree.fromTabLines({"A", "\tx (1)"});
  SaveCategorizationProcess(model, folder + "alpha.vmodel", false);
  model.tree.fromTabLines({"B", "\ty (1)", "\tz (1)"});
  SaveCategorizationProcess(model, folder + "beta.vmodel", false);

  // The list is filled from the .vmodel files of the given file's folder, with that file chosen:
  // two entries, alpha.vmodel selected.
  mainWindowHooks().FillCategorizationList(folder + "alpha.vmodel");
  auto* list = w->control<QComboBox>("CategorizationList");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentText(), "alpha.vmodel");
  list->setCurrentIndex(1);
  // setCurrentIndex alone does not emit activated, so the signal is raised by hand to load
  // beta.vmodel. Its tree then shows one top row with two children.
  Q_EMIT list->activated(1);
  EXPECT_EQ(programState().CurrentModelFile, folder + "beta.vmodel");
  ASSERT_EQ(w->ListBox->model()->rowCount(), 1);
  EXPECT_EQ(w->ListBox->model()->rowCount(w->ListBox->model()->index(0, 0)), 2);

  // The save-as answer has no extension. gamma.vmodel is expected on disk and shown in the list.
  script_->files = {folder + "gamma"};
  w->control<QToolButton>("SaveCategorizationAsBtn")->click();
  EXPECT_TRUE(QFile::exists(folder + "gamma.vmodel"));
  EXPECT_EQ(list->currentText(), "gamma.vmodel");

  textSettings().CategorizationActive = true;
  script_->files = {folder + "published"};
  w->findChild<QAction*>("Exportmodel1")->trigger();
  // The published .vcat is a zip file, expected to list at least four entries.
  EXPECT_GE(UnZipStringList(folder + "published.vcat").size(), 4);

  // Yes confirms deleting the listed gamma.vmodel, which leaves the two earlier files in the list.
  script_->answers = {mrYes};
  w->control<QToolButton>("DeleteCategorizationDlg")->click();
  EXPECT_FALSE(QFile::exists(folder + "gamma.vmodel"));
  EXPECT_EQ(list->count(), 2);
}

TEST_F(MainWindowTest, CategoryTreeEditsFromTheWindow) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  auto* view = qobject_cast<TCategoryTreeView*>(w->ListBox);
  ASSERT_NE(view, nullptr);
  // Category A with word x, then B with word y.
  currentModel().tree.fromTabLines({"A", "\tx (1)", "B", "\ty (1)"});
  view->reload();
  ASSERT_EQ(view->model()->rowCount(), 2);

  // Alt held: x (absolute index 1) dropped on y (index 3) goes beside it, in B.
  view->expandAll();
  view->setCurrentIndex(QModelIndex());
  // x is child 0 of top row 0; y is child 0 of top row 1. y is scrolled into view before its
  // rectangle is taken.
  const QRect from = view->visualRect(view->model()->index(0, 0, view->model()->index(0, 0)));
  const QModelIndex yIndex = view->model()->index(0, 0, view->model()->index(1, 0));
  view->scrollTo(yIndex);
  const QRect to = view->visualRect(yIndex);
  view->startDragAt(from.center(), Qt::AltModifier);
  view->dropAt(to.center(), Qt::AltModifier);
  EXPECT_EQ(currentModel().tree.toTabLines(), QStringList({"A", "B", "\tx (1)", "\ty (1)"}));
  // The move is recorded in the change journal under code "MA".
  ASSERT_FALSE(changeJournal().isEmpty());
  EXPECT_EQ(changeJournal().entries().back().code, "MA");

  // Remove from the popup.
  view->setCurrentIndex(view->model()->index(0, 0));
  view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
  view->ExpandPopupPopup();
  // Enabled by hand after the popup's update, so the removal is tested whatever the popup decided.
  view->Remove1->setEnabled(true);
  view->Remove1->trigger();
  EXPECT_EQ(currentModel().tree.toTabLines(), QStringList({"B", "\tx (1)", "\ty (1)"}));
}

TEST_F(MainWindowTest, KeywordInContextWindowDocksOnItsPage) {
  const QString data = writeSurvey(test::freshFolder("kwic"));
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  auto* kwic = FormAs<TKwicDlg>("KwicDlg");
  ASSERT_NE(kwic, nullptr);
  EXPECT_NE(FormVariable("KWICwindow"), nullptr);
  // After start the KWIC window is docked on its page, and its table layout lists GROUP, the
  // handed-over variable.
  EXPECT_TRUE(kwic->docked());
  EXPECT_EQ(kwic->parentWidget(), w->page(PageKWIC));
  EXPECT_EQ(kwic->table().layout.variables, QStringList({"GROUP"}));
  // Floating, then closed by its system button: back on its page, the tab shown again.
  kwic->Detach();
  EXPECT_FALSE(kwic->docked());
  // While it floats, its page is hidden. Closing it docks it back and shows the page again.
  EXPECT_FALSE(w->isPageVisible(PageKWIC));
  kwic->close();
  EXPECT_TRUE(kwic->docked());
  EXPECT_EQ(kwic->parentWidget(), w->page(PageKWIC));
  EXPECT_TRUE(w->isPageVisible(PageKWIC));
  // The report of the rows opens in the "Report" dialog.
  kwic->KWICList->setCurrentIndex(2);
  kwic->KWICListChange();
  kwic->KwicUserWord->setText("SECOND");
  kwic->GetKwicClick();
  ASSERT_EQ(kwic->table().rows.size(), 1u);
  QString report;
  // The report dialog is read instead of run: its text is kept and Rejected returned. Exec comes
  // back right after the click.
  dialogRunner() = [&report](QDialog& d) {
    if (auto* r = qobject_cast<TReportDlg*>(&d)) report = r->RtfMemo->toPlainText();
    return int(QDialog::Rejected);
  };
  ASSERT_FALSE(kwic->ReportBTN->isHidden());
  kwic->ReportBTN->click();
  dialogRunner() = [](QDialog& d) { return d.exec(); };
  EXPECT_TRUE(report.contains("[Case #2  GROUP = y]")) << report.toStdString();
  EXPECT_TRUE(report.contains("second text")) << report.toStdString();
  // The retrieval report reads the "Report Options".
  ReportOptions stored;
  // Options saved through SaveReportOptions must come back through the KWIC host's
  // segmentReportOptions with the same three values.
  stored.CaseLabel = false;
  stored.Matching = true;
  stored.Layout = 1;
  SaveReportOptions(stored);
  const SegmentReportOptions read = kwicHost().segmentReportOptions();
  EXPECT_FALSE(read.caseLabel);
  EXPECT_TRUE(read.matching);
  EXPECT_EQ(read.layout, 1);
}

TEST_F(MainWindowTest, ClusterWordsReachTheKeywordInContextWindow) {
  const QString data = writeSurvey(test::freshFolder("cluster-kwic"));
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  auto* kwic = FormAs<TKwicDlg>("KwicDlg");
  ASSERT_NE(kwic, nullptr);
  ASSERT_TRUE(cooccurrenceLinks().keywordInContext);
  ASSERT_TRUE(cooccurrenceLinks().retrieveCodes);
  // A semicolon-joined word list opens the KWIC window floating, with the user-defined entry
  // chosen and the words in its box.
  cooccurrenceLinks().keywordInContext("APPLE;PEAR");
  EXPECT_FALSE(kwic->docked());
  EXPECT_EQ(kwic->KWICList->currentIndex(), 2);  // "User defined"
  EXPECT_EQ(kwic->KwicUserWord->text(), "APPLE;PEAR");
  kwic->close();
}

TEST_F(MainWindowTest, PhraseWindowDocksOnThePhrasesTabAndSearchesFromThere) {
  const QString data = writeSurvey(test::freshFolder("phrases"));
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  auto* phrases = FormAs<TPhraseDlg>("PhraseDlg");
  ASSERT_NE(phrases, nullptr);
  EXPECT_EQ(phrases->parentWidget(), w->findChild<QWidget*>("PagePhrase"));
  ASSERT_NE(FormAs<TClusterPhraseDlg>("ClusterPhraseDlg"), nullptr);
  // The Search runs the analysis and the engine's extractor over the survey's texts.
  textSettings().ExclusionActive = false;
  script_->answers.push_back(mrYes);
  phrases->MinFreqPhrase->setValue(2);
  phrases->FindPhrasesBtn->click();
  EXPECT_TRUE(PhraseResultsShown());
  // The grid shows one row per row of the search result.
  EXPECT_EQ(phrases->PhraseGrid->rowCount(), int(phraseSearch().Rows.size()));
  // The phrase tool the run starts writes "Phrases.lst"; the search reuses that spelling.
  EXPECT_FALSE(WorkFileNoCase(GetWorkFolder(), "phrases.lst").isEmpty());
  EXPECT_TRUE(QFile::exists(QDir(GetWorkFolder()).filePath("hits.pos")));
  QAction* comparison = phrases->SettingsMenu->findChild<QAction*>("PhraseComparison1");
  ASSERT_NE(comparison, nullptr);
  EXPECT_TRUE(comparison->isEnabled());
}

// The suggestions of a selected phrase list the phrases whose sentences read alike and the
// words near them, from the word vectors of the work folder.
TEST_F(MainWindowTest, PhraseSuggestionsListRelatedPhrasesFromWordVectors) {
  const QString folder = test::freshFolder("phrasevectors");
  const QString data = folder + "/houses.dbf";
  // Every sentence holds "red house" and "old mill", so with a minimum frequency of 2 both must
  // appear as phrases.
  test::WriteCaseTable(data, {{"TEXT1", 'M'}, {"GROUP", 'C'}},
                       {{"The red house by the old mill.", "x"},
                        {"A red house and an old mill.", "y"},
                        {"Another red house near the old mill.", "x"}});
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  auto* phrases = FormAs<TPhraseDlg>("PhraseDlg");
  ASSERT_NE(phrases, nullptr);
  textSettings().ExclusionActive = false;
  script_->answers.push_back(mrYes);
  phrases->MinFreqPhrase->setValue(2);
  phrases->FindPhrasesBtn->click();
  // The search wrote fresh sentences and trained vectors on them.
  ASSERT_TRUE(waitFor([] { return !mainWindowHooks().WordVectorTrainingRunning(); }));
  EXPECT_TRUE(test::readAll(QDir(GetWorkFolder()).filePath("w2v-args.txt"))
                  .startsWith("-train sentences.txt -output temp.w2v"));
  QStringList grid;
  for (int r = 0; r < phrases->PhraseGrid->rowCount(); ++r)
    grid << phrases->PhraseGrid->item(r, 0)->text();
  const int house = int(
      grid.indexOf(QRegularExpression("^red house$", QRegularExpression::CaseInsensitiveOption)));
  const int mill = int(
      grid.indexOf(QRegularExpression("^old mill$", QRegularExpression::CaseInsensitiveOption)));
  ASSERT_TRUE(house >= 0 && mill >= 0) << grid.join("|").toStdString();

  // The work files are then overwritten with known contents. Sentences 0 to 4 contain RED HOUSE
  // OLD MILL and 5 to 9 OLD MILL WATER. hits.sen ties each phrase to its five sentences, and
  // temp.w2v holds small three-number vectors.
  const QDir work(GetWorkFolder());
  QByteArray sentences;
  for (int i = 0; i < 5; ++i) sentences += "1\tRED HOUSE OLD MILL\r\n";
  for (int i = 0; i < 5; ++i) sentences += "2\tOLD MILL WATER\r\n";
  test::writeAll(work.filePath("sentences.txt"), sentences);
  test::writeAll(work.filePath("hits.sen"),
                 (grid[house] + "\t0\t1\t2\t3\t4\n" + grid[mill] + "\t5\t6\t7\t8\t9\n").toUtf8());
  test::writeAll(work.filePath("temp.w2v"),
                 "header of the vector file, long enough\nRED 1 0 0 \nHOUSE 1 0.1 0 \n"
                 "OLD 0.9 0.1 0.1 \nMILL 1 0 0.1 \nWATER 0 1 0 \nRIVER 0.8 0 0 \n");
  // Clearing the embedding and naming the file makes selecting a row load these vectors.
  MainEmbedding()->Clear(true);
  MainEmbedding()->EmbFilename = work.filePath("temp.w2v");

  phrases->RightNotebook->setCurrentWidget(phrases->PageOverlap);
  // With the overlap page shown, selecting the red house row fills the tree and loads the vectors.
  phrases->PhraseGrid->selectRow(house);
  QStringList tree;
  for (QTreeWidgetItemIterator it(phrases->OverlapTree); *it; ++it) tree << (*it)->text(0);
  EXPECT_TRUE(MainEmbedding()->Loaded);
  const int related = int(tree.indexOf(" RELATED PHRASES"));
  ASSERT_GE(related, 0) << tree.join("|").toStdString();
  // The number of sections comes from "Hits.sec" of the search.
  EXPECT_EQ(tree.value(related + 1), grid[mill] + " (3)") << tree.join("|").toStdString();
  const int words = int(tree.indexOf("RELATED WORDS"));
  ASSERT_GE(words, 0) << tree.join("|").toStdString();
  // RIVER must be listed exactly once among the related words, with -1 in brackets.
  EXPECT_TRUE(tree.mid(words).filter(QRegularExpression("^RIVER \\(-1\\)$")).size() == 1)
      << tree.join("|").toStdString();

  // "Send to Tableau": the program's export, over a run whose categories are the phrases;
  // the results are out of date again afterwards.
  ASSERT_TRUE(phrases->TableauBtn->isEnabled());
  phrases->PhraseGrid->selectAll();
  QString shown;
  // Ticks every 10 ms inside each nested modal loop. It accepts the phrase options, then records
  // the class name of the next modal dialog, closes it and stops.
  QTimer answer;  // the phrase options first (OK), then the export window
  QObject::connect(&answer, &QTimer::timeout, [&shown, &answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* options = qobject_cast<TClusterPhraseDlg*>(modal)) {
      options->accept();
    } else if (modal) {
      shown = QString::fromLatin1(modal->metaObject()->className());
      modal->close();
      answer.stop();
    }
  });
  answer.start(10);
  phrases->TableauBtn->click();
  // Stopped again in case no export dialog ever came up.
  answer.stop();
  EXPECT_EQ(shown, "vx::TTableauExportDlg");
  EXPECT_TRUE(programState().ResultsOutOfDate);
}

TEST_F(MainWindowTest, TopicWindowDocksOnTheTopicsTabAndRunsAModel) {
  const QString folder = test::freshFolder("topics");
  const QString data = folder + "/words.dbf";
  // Three texts of eleven words each: fruit names, water names, and a mix of both.
  test::WriteCaseTable(
      data, {{"TEXT1", 'M'}, {"GROUP", 'C'}},
      {{"apple banana cherry grape lemon mango melon orange peach pear plum", "x"},
       {"river lake ocean sea stream pond creek brook bay gulf harbor", "y"},
       {"apple river banana lake cherry ocean grape sea lemon stream mango", "x"}});
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  auto* topics = FormAs<TTopicModelingDlg>("TopicModelingDlg");
  ASSERT_NE(topics, nullptr);
  EXPECT_EQ(topics->parentWidget(), w->findChild<QWidget*>("TopicsPage"));
  TextProcessingSettings& t = textSettings();
  t.ExclusionActive = false;
  t.CategorizationActive = false;
  t.ForceInclude = 1;
  t.MinStat = 1;
  // Marked out of date so FindTopics runs the analysis first.
  programState().ResultsOutOfDate = true;
  TExtractionSettings& e = extractionSettings();
  // Non-negative matrix factorization with the fixed seed "3", segments by case, two words per
  // topic and at least three topic words, so two topics are expected in the grid.
  e.isNNMF = true;
  e.isRandomSeed = false;
  e.SeedValue = "3";
  e.SegmentBy = 0;
  e.nbTopicWords = 2;
  e.MinTopicWords = 3;
  topics->NbTopics->setValue(2);
  topics->FindTopics->click();
  ASSERT_GE(runState().IncludedItems.Count(), 20);
  // Opened so its contents can go into the failure message if the grid count is wrong.
  QFile out(QDir(TopicWorkFolder()).filePath("NMF.OUT"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  ASSERT_EQ(topics->TopicGrid->rowCount(), 2)
      << script_->texts("message").join("|").toStdString() << out.readAll().toStdString();
  EXPECT_TRUE(topics->DeleteFactorBtn->isEnabled());

  // The settings button opens the extraction settings on the "Topics" page.
  auto* settings = FormAs<TExtractionSettingsDlg>("ExtractionSettings");
  ASSERT_NE(settings, nullptr);
  int page = -1;
  // Given the settings dialog as context, the timer fires inside its modal loop. It records the
  // open page, then clicks OK to end the loop.
  QTimer::singleShot(0, settings, [&] {
    page = settings->Notebook->currentIndex();
    settings->OkBtn->click();
  });
  topics->SettingsBtn->click();
  EXPECT_EQ(page, PageTopics);
  // The phrase window's "Extraction settings..." opens it on "Phrases".
  auto* phrases = FormAs<TPhraseDlg>("PhraseDlg");
  ASSERT_NE(phrases, nullptr);
  QAction* extraction = phrases->SettingsMenu->findChild<QAction*>("ExtractionSettings1");
  ASSERT_NE(extraction, nullptr);
  EXPECT_TRUE(extraction->isEnabled());
  // Same check from the phrase window's menu; the notebook page expected this time is PagePhrases.
  QTimer::singleShot(0, settings, [&] {
    page = settings->Notebook->currentIndex();
    settings->OkBtn->click();
  });
  extraction->trigger();
  EXPECT_EQ(page, PagePhrases);
}

TEST_F(MainWindowTest, TopicOfTheTopicsTabToSamplesChartsRetrievalAndDictionaries) {
  const QString folder = test::freshFolder("topicpanels");
  const QString data = folder + "/words.dbf";
  test::WriteCaseTable(
      data, {{"TEXT1", 'M'}, {"GROUP", 'C'}},
      {{"apple banana cherry grape lemon mango melon orange peach pear plum", "x"},
       {"river lake ocean sea stream pond creek brook bay gulf harbor", "y"},
       {"apple river banana lake cherry ocean grape sea lemon stream mango", "x"}});
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  auto* topics = FormAs<TTopicModelingDlg>("TopicModelingDlg");
  ASSERT_NE(topics, nullptr);
  TextProcessingSettings& t = textSettings();
  t.ExclusionActive = false;
  t.CategorizationActive = false;
  t.ForceInclude = 1;
  t.MinStat = 1;
  programState().ResultsOutOfDate = true;
  TExtractionSettings& e = extractionSettings();
  e.isNNMF = true;
  e.isRandomSeed = false;
  e.SeedValue = "3";
  e.SegmentBy = 0;
  e.nbTopicWords = 2;
  e.MinTopicWords = 3;
  topics->NbTopics->setValue(2);
  topics->FindTopics->click();
  // The same run as in TopicWindowDocksOnTheTopicsTabAndRunsAModel; row 0 is the topic whose
  // panels are checked.
  ASSERT_EQ(topics->TopicGrid->rowCount(), 2) << script_->texts("message").join("|").toStdString();
  topics->TopicGrid->selectRow(0);

  // Sample Text: the segments holding the topic's words, the words in bold.
  topics->RightNotebook->setCurrentWidget(topics->SamplePage);
  ASSERT_GT(topics->RGrid->rowCount(), 0);
  // Column 2 of the first sample row is a label whose text holds a <B> tag.
  EXPECT_TRUE(qobject_cast<QLabel*>(topics->RGrid->cellWidget(0, 2))->text().contains("<B>"));

  // Comparisons: the topic's words by the values of GROUP.
  topics->RightNotebook->setCurrentWidget(topics->ComparisonsPage);
  QComboBox* by = topics->Charts->panels[0].IndepList;
  ASSERT_GE(by->findText("GROUP"), 0);
  by->setCurrentIndex(by->findText("GROUP"));
  // One bar per value of GROUP: x and y.
  EXPECT_EQ(topics->Charts->bars(0).size(), 2u);
  // [CHARTING] of the project keeps the look per variable.
  topics->Charts->panels[0].isLineChart->click();
  // The line-chart click is stored under [CHARTING] for GROUP as "L,3,1".
  EXPECT_EQ(ReadProjectString("CHARTING", "GROUP"), "L,3,1");
  topics->Charts->panels[0].isHBar->setChecked(true);
  by->setCurrentIndex(0);
  by->setCurrentIndex(by->findText("GROUP"));
  // Choosing another variable and then GROUP again restores the stored line chart, undoing the
  // horizontal bar set just before.
  EXPECT_TRUE(topics->Charts->panels[0].isLineChart->isChecked());
  // [Topic panels] keeps each chart's statistic and type.
  topics->Charts->panels[1].TheStat->setCurrentIndex(0);
  topics->Charts->panels[1].isLineChart->click();
  // beforeSave copies the second panel's statistic and chart type into the window settings.
  // settingsLoaded reads the values written into the ini back into the first panel.
  CallHook(programSettingsHooks().beforeSave);
  EXPECT_EQ(windowSettings().extraction.TheStat2, 0);
  EXPECT_EQ(windowSettings().extraction.ChartType2, 3);
  WriteIniInteger("Topic panels", "Stat1", 2);
  WriteIniInteger("Topic panels", "Chart type 1", 1);
  CallHook(programSettingsHooks().settingsLoaded);
  EXPECT_EQ(topics->Charts->panels[0].TheStat->currentIndex(), 2);
  EXPECT_TRUE(topics->Charts->panels[0].isVbar->isChecked());

  // Keyword retrieval opens preset with the topic's words checked.
  int checked = -1;
  // Inside the retrieval dialog's modal loop the checked keywords are counted. The count must
  // equal the keyword items of the topic's KEYWORDS cell.
  QTimer::singleShot(0, [&] {
    auto* retrieval = qobject_cast<TKeywordRetrieveDlg*>(QApplication::activeModalWidget());
    if (!retrieval) return;
    checked = 0;
    for (int i = 0; i < retrieval->KeywordList->count(); ++i)
      checked += retrieval->KeywordList->item(i)->checkState() == Qt::Checked;
    retrieval->reject();
  });
  ASSERT_FALSE(topics->KeywordRetrievalBtn->isHidden());
  topics->KeywordRetrievalBtn->click();
  EXPECT_EQ(checked, TopicKeywordItems(topicRunState().Grid.cell(0, "KEYWORDS")).size());

  // The drop panel opens at the left of the grid.
  topics->OpenDropPanelBtn->click();
  ASSERT_NE(DropDlg(), nullptr);
  // The shared drop panel now sits inside the topic window's drop area.
  EXPECT_TRUE(topics->DropPanel->isAncestorOf(DropDlg()));

  // "Add to exclusion list..." through the "Add new words" dialog.
  const QString lines = TopicExclusionText(0);
  QString offered;
  // The "Add new words" dialog is accepted without showing it; its text field's contents are kept.
  // Exec comes back right after.
  dialogRunner() = [&offered](QDialog& d) {
    if (auto* edit = d.findChild<QPlainTextEdit*>()) offered = edit->toPlainText();
    return int(QDialog::Accepted);
  };
  topics->TopicGridMenuPopup();
  QAction* exclude = topics->TopicGridMenu->findChild<QAction*>("Addtoexclusionlist1");
  ASSERT_TRUE(exclude && exclude->isVisible() && exclude->isEnabled());
  exclude->trigger();
  dialogRunner() = [](QDialog& d) { return d.exec(); };
  EXPECT_EQ(offered, lines);
  // Each offered line must land in the exclusion list, ignoring case.
  for (const QString& word : lines.split('\n'))
    EXPECT_TRUE(currentModel().exclusionList.contains(word, Qt::CaseInsensitive))
        << word.toStdString();
}

TEST_F(MainWindowTest, NamedEntitiesDockOnTheirTabAndSearchTheProject) {
  const QString folder = test::freshFolder("entities");
  const QString data = folder + "/names.dbf";
  // Only "Anna Berg" occurs twice. New York and Oslo occur once and fall below NEMinFreq 2.
  test::WriteCaseTable(data, {{"TEXT1", 'M'}, {"GROUP", 'C'}},
                       {{"They met Anna Berg in New York.", "x"},
                        {"Later they met Anna Berg again.", "y"},
                        {"Nobody saw Oslo.", "x"}});
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  // The window does not exist until sub-page 2 of Extraction is shown.
  EXPECT_EQ(NamedEntityDlg(), nullptr);  // made on the first visit of its tab
  ASSERT_TRUE(w->setActivePage(PageExtraction));
  w->FNotebook->setCurrentIndex(2);
  TNamedEntityDlg* dlg = NamedEntityDlg();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->parentWidget(), w->findChild<QWidget*>("PageNER"));
  extractionSettings().NEMinFreq = 2;
  dlg->FindNRBtn->click();
  ASSERT_EQ(dlg->NEGrid->rowCount(), 1) << script_->texts("message").join("|").toStdString();
  EXPECT_EQ(dlg->NEGrid->item(0, 0)->text(), "Anna Berg");
  EXPECT_EQ(dlg->NEGrid->item(0, 1)->text(), "2");
  // The entity's words are known as named-entity words, in lower case.
  EXPECT_TRUE(namedEntities().IsNamedEntityWord("anna"));
  // Keyword-in-context of the selected entity, in the floating window.
  auto* kwic = FormAs<TKwicDlg>("KwicDlg");
  ASSERT_NE(kwic, nullptr);
  dlg->NEGrid->selectRow(0);
  dlg->RefreshMenus();
  QAction* context = dlg->PopupMenu1->findChild<QAction*>("KeywordinContext1");
  ASSERT_TRUE(context->isEnabled());
  context->trigger();
  EXPECT_FALSE(kwic->docked());
  // The entity goes to KWIC with its words joined by an underscore, and the window floats.
  EXPECT_EQ(kwic->KwicUserWord->text(), "ANNA_BERG");
  // Its context words go to "Word frequency analysis".
  auto* words = FormAs<TWordFreqDlg>("WordFreqDlg");
  ASSERT_NE(words, nullptr);
  ASSERT_TRUE(kwic->WordCloudBtn->isEnabled());
  QStringList counted;
  auto saved = TWordFreqDlg::showModal();
  // The word-frequency dialog is not shown; its grid words are collected. The saved function is
  // put back afterwards.
  TWordFreqDlg::showModal() = [&](TWordFreqDlg* d) {
    for (int r = 0; r < d->WGrid->rowCount(); ++r) counted << d->WGrid->item(r, 0)->text();
  };
  kwic->WordCloudPopup->findChild<QAction*>("BeforeOnly1")->trigger();
  TWordFreqDlg::showModal() = saved;
  // "Before only" counts the words before the entity, so MET is in and NEW, after it in case 1, is
  // out.
  EXPECT_TRUE(counted.contains("MET")) << counted.join(" ").toStdString();
  EXPECT_FALSE(counted.contains("NEW")) << counted.join(" ").toStdString();
  kwic->close();
}

// Word vectors trained after the run propose the entities whose sentences read alike
// as related items of the selected entity; the table lives with the main window.
TEST_F(MainWindowTest, NamedEntityRelatedItemsComeFromWordVectors) {
  const QString folder = test::freshFolder("entityvectors");
  const QString data = folder + "/names.dbf";
  test::WriteCaseTable(data, {{"TEXT1", 'M'}, {"GROUP", 'C'}},
                       {{"They met Anna Berg and Carl Dahl.", "x"},
                        {"Later Carl Dahl met Anna Berg again.", "y"},
                        {"Nobody saw Oslo.", "x"}});
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  ASSERT_NE(MainEmbedding(), nullptr);
  const QDir work(GetWorkFolder());
  QByteArray sentences;
  // Sentences 0 to 4 hold ANNA, BERG and CARL; 5 to 9 hold CARL, DAHL and ANNA. hits.sen ties each
  // entity to its five sentences.
  for (int i = 0; i < 5; ++i) sentences += "1\tTHEY MET ANNA BERG AND CARL\r\n";
  for (int i = 0; i < 5; ++i) sentences += "2\tLATER CARL DAHL MET ANNA\r\n";
  test::writeAll(work.filePath("sentences.txt"), sentences);
  test::writeAll(work.filePath("hits.sen"), "ANNA BERG\t0\t1\t2\t3\t4\nCARL DAHL\t5\t6\t7\t8\t9\n");
  // A stand-in trainer that writes its vectors where it is asked to.
  const QString trainer = folder + "/trainer";
  // Called as "-train X -output Y", the script's fourth argument $4 is the output path, so the
  // vectors land in temp.w2v.
  test::writeAll(trainer,
                 "#!/bin/sh\nprintf 'header of the vector file, long enough\\n"
                 "ANNA 1 0 0 \\nBERG 1 0.1 0 \\nCARL 0.9 0.1 0.1 \\nDAHL 1 0 0.1 \\n"
                 "MET 0 1 0 \\nTHEY 0 0 1 \\n' > \"$4\"\n");
  QFile::setPermissions(trainer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const auto savedProgram = embeddingHooks().word2vecProgram;
  embeddingHooks().word2vecProgram = [trainer] { return trainer; };
  MainEmbedding()->ComputeWord2Vec(work.filePath("sentences.txt"), false,
                                   work.filePath("temp.w2v"));
  // Restored right after the call. Training goes on in the background, hence the wait.
  embeddingHooks().word2vecProgram = savedProgram;
  ASSERT_TRUE(waitFor([] { return !mainWindowHooks().WordVectorTrainingRunning(); }));
  // Training alone does not load the vectors; the click below does.
  EXPECT_FALSE(MainEmbedding()->Loaded);

  ASSERT_TRUE(w->setActivePage(PageExtraction));
  w->FNotebook->setCurrentIndex(2);
  TNamedEntityDlg* dlg = NamedEntityDlg();
  ASSERT_NE(dlg, nullptr);
  extractionSettings().NEMinFreq = 2;
  dlg->FindNRBtn->click();
  int anna = -1;
  for (int r = 0; r < dlg->NEGrid->rowCount(); ++r)
    if (dlg->NEGrid->item(r, 0)->text() == "Anna Berg") anna = r;
  ASSERT_GE(anna, 0);
  // While the vectors load, the tree shows that it waits.
  const auto similar = namedEntityWindowHost().similarEntities;
  QString waiting;
  namedEntityWindowHost().similarEntities = [&](const QString& text, const QStringList& all) {
    if (dlg->RelatedItems->topLevelItemCount() == 1)
      waiting = dlg->RelatedItems->topLevelItem(0)->text(0);
    return similar(text, all);
  };
  const QRect cell = dlg->NEGrid->visualItemRect(dlg->NEGrid->item(anna, 0));
  QTest::mouseClick(dlg->NEGrid->viewport(), Qt::LeftButton, {}, cell.center());
  namedEntityWindowHost().similarEntities = similar;
  EXPECT_EQ(waiting, "  *** WAIT ***");
  EXPECT_TRUE(MainEmbedding()->Loaded);
  ASSERT_EQ(dlg->RelatedItems->topLevelItemCount(), 1);
  QTreeWidgetItem* root = dlg->RelatedItems->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 1);
  // Carl Dahl is the one related entity, with 2 in brackets.
  EXPECT_EQ(root->child(0)->text(0), "Carl Dahl (2)");
  // Leaving the Extraction pages lets the phrase and sentence indexes go.
  EXPECT_FALSE(MainEmbedding()->NeedToLoadSentences);
  // Leaving the Extraction pages asks for the sentences again and empties the second phrase index,
  // yet keeps the loaded vectors.
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  EXPECT_TRUE(MainEmbedding()->NeedToLoadSentences);
  EXPECT_TRUE(MainEmbedding()->PhraseIndex2.isEmpty());
  EXPECT_TRUE(MainEmbedding()->Loaded);

  program_->shutdown();
  program_.reset();
  // The embedding is owned by the program and is gone once it is freed.
  EXPECT_EQ(MainEmbedding(), nullptr);
}

// The one dictionaries drop panel moves to the result window whose panel is
// opened, takes dropped lines into the model there and goes back to the
// Frequencies page when that page is shown.
TEST_F(MainWindowTest, DropPanelDocksInEachResultWindow) {
  const QString data = writeSurvey(test::freshFolder("droppanels"));
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  TextProcessingSettings& s = textSettings();
  s.CategorizationActive = false;
  s.ForceInclude = 1;
  s.MinStat = 1;
  s.MaxPct = 99;
  // A single category, HEALTH. DropPanelLoaded is cleared so the panel reads this tree again.
  currentModel().tree.fromTabLines({"HEALTH"});
  treeEditor().UpdateExistingWords();
  modelFileState().DropPanelLoaded = false;
  TDropDlg* panel = DropDlg();
  ASSERT_NE(panel, nullptr);
  // Opens the host with `open`, then drops `words` on the category HEALTH.
  const auto openAndDrop = [&](QWidget* host, QAbstractButton* open, const QString& words) {
    open->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->parentWidget(), host);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(open->isHidden());
    // An opened host must be at least 150 pixels wide.
    EXPECT_GE(host->width(), 150);
    ASSERT_EQ(panel->AllCat->topLevelItemCount(), 1);
    QTreeWidgetItem* health = panel->AllCat->topLevelItem(0);
    const QPoint at = panel->AllCat->visualItemRect(health).center();
    QMimeData mime;
    mime.setText(words);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel->AllCat->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel->AllCat->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    for (const QString& word : words.split(u'\n'))
      EXPECT_NE(currentModel().tree.findByFullName("\\HEALTH\\" + word + " (1)"), nullptr)
          << word.toStdString();
  };

  // Named entities: docked closed on the tab, opened with its button, closed again.
  ASSERT_TRUE(w->setActivePage(PageExtraction));
  w->FNotebook->setCurrentIndex(2);
  // Lets the new window lay itself out before its drop area is read.
  QCoreApplication::processEvents();  // the new window is laid out
  TNamedEntityDlg* entities = NamedEntityDlg();
  ASSERT_NE(entities, nullptr);
  EXPECT_EQ(panel->parentWidget(), entities->DropPanel5);
  EXPECT_TRUE(panel->isHidden());
  ASSERT_TRUE(entities->SpeedButton2->isEnabled());
  openAndDrop(entities->DropPanel5, entities->SpeedButton2, "flu\ncold");
  // The panel's own close button hides it, shows the open button again and narrows the area to 25
  // pixels.
  panel->SpeedButton2->click();
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(entities->SpeedButton2->isHidden());
  EXPECT_EQ(entities->DropPanel5->width(), 25);

  // Phrases.
  w->FNotebook->setCurrentIndex(1);
  auto* phrases = FormAs<TPhraseDlg>("PhraseDlg");
  ASSERT_NE(phrases, nullptr);
  EXPECT_EQ(panel->parentWidget(), phrases->DropPanel3);
  openAndDrop(phrases->DropPanel3, phrases->OpenDropPanelBtn, "cough");
  // Dragged narrower than 150 pixels: closed.
  QList<int> sizes = phrases->Splitter->sizes();
  // The first pane shrinks to 100 and the second takes the difference, so the total stays the
  // same.
  sizes[1] += sizes[0] - 100;
  sizes[0] = 100;
  phrases->Splitter->setSizes(sizes);
  // setSizes does not emit splitterMoved, so the signal is raised by hand as a user drag would
  // raise it.
  Q_EMIT phrases->Splitter->splitterMoved(100, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(phrases->Splitter->sizes().value(0), 25);
  EXPECT_TRUE(panel->isHidden());

  // Crosstab: the panel leaves the phrase window.
  ASSERT_TRUE(w->setActivePage(PageCrosstab));
  auto* x = w->page(PageCrosstab)->findChild<TCrosstabDlg*>("CrosstabDlg");
  ASSERT_NE(x, nullptr);
  openAndDrop(x->DropPanel2, x->OpenDropPanelBtn, "fever");
  // Moving the panel to the crosstab window shows the phrase window's open button again.
  EXPECT_FALSE(phrases->OpenDropPanelBtn->isHidden());

  // The Frequencies page takes it back.
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  // Showing Frequencies takes the panel back into the main window and shows the crosstab's open
  // button again.
  EXPECT_EQ(panel->parentWidget(), w->DropPanel);
  EXPECT_FALSE(x->OpenDropPanelBtn->isHidden());
}

// The frequency bar's Power BI button opens the export on the last run; "Run" writes the data
// source into its private folder and hands it to the opener (a stand-in: no such program here).
TEST_F(MainWindowTest, PowerBiButtonExportsTheLastRun) {
  const QString data = writeSurvey(test::freshFolder("powerbi"));
  TForm1* w = start({data, "TEXT1", "/", "GROUP"});
  ASSERT_NE(w, nullptr);
  TextProcessingSettings& s = textSettings();
  s.CategorizationActive = false;
  s.ForceInclude = 1;
  s.MinStat = 1;
  s.MaxPct = 99;
  // Showing the crosstab page runs the analysis, which enables the export command.
  ASSERT_TRUE(w->setActivePage(PageCrosstab));
  ASSERT_NE(w->commands, nullptr);
  ASSERT_TRUE(w->commands->ExportToPowerBI->isEnabled());
  QStringList opened;
  const auto previous = TableauFileOpener();
  // The opener records the file instead of opening it and reports success. The previous opener is
  // put back after the click.
  TableauFileOpener() = [&opened](const QString& file) {
    opened << file;
    return true;
  };
  bool shown = false;
  // Inside the export dialog's modal loop: its title is checked and Run is clicked.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TTableauExportDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    shown = true;
    EXPECT_EQ(d->windowTitle(), "Export to Power BI");
    d->RunBtn->click();
  });
  w->commands->ExportToPowerBI->click();
  TableauFileOpener() = previous;
  // Put back to false so the next test does not start in that mode; ResetProgramWideState does not
  // touch it.
  TableauMode() = false;
  ASSERT_TRUE(shown);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened[0].endsWith("/temp.pbids"));
  // The CSV sits in the same folder as the .pbids file handed to the opener.
  QFile csv(QFileInfo(opened[0]).dir().filePath("temp.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = csv.readAll().split('\n');
  // Split on '\n', four pieces at least: the heading and the three cases.
  ASSERT_GE(lines.size(), 4);  // headings, three cases
  EXPECT_TRUE(lines[0].contains("TEXT")) << lines[0].constData();
}

}  // namespace
}  // namespace vx
