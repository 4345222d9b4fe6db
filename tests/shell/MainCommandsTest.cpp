// The main window's commands driven from its menus and controls, offscreen, on
// a small sample project: each row goes from the command to what it leaves
// behind (a question, a dialog, a list, a settings key, a package member).
#include <gtest/gtest.h>
#include <zlib.h>

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>
#include <QtEndian>
#include <set>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "charts/BarChartFrm.h"
#include "charts/ChartEditorFrm.h"
#include "charts/ChartFreqFrm.h"
#include "charts/GISMappingFrm.h"
#include "charts/OpChartFrm.h"
#include "charts/OpGraphFrm.h"
#include "charts/PaletteFrm.h"
#include "charts/TagOptionsFrm.h"
#include "charts/twWordCloudFrm.h"
#include "cooccurrence/ClusterDialogsFrm.h"
#include "cooccurrence/CompareMatrixFrm.h"
#include "cooccurrence/ComparisonDialogsFrm.h"
#include "cooccurrence/CoocMatrixFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/MapPageFrm.h"
#include "cooccurrence/MatrixComparisonRun.h"
#include "cooccurrence/SilhouetteFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "data/DataDlgFrm.h"
#include "data/DataEdDlg.h"
#include "data/DataEditing.h"
#include "data/DataExport.h"
#include "data/DataModule.h"
#include "data/DateGrouping.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/VarStatisticsFrm.h"
#include "data/Variables.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/twSpellCheckerFrm.h"
#include "engine/ExtRoutineFrm.h"
#include "engine/Preprocess.h"
#include "engine/PythonFrm.h"
#include "frequencies/PhraseFrm.h"
#include "kwic/ApplyAllCodesFrm.h"
#include "kwic/ColorOptFrm.h"
#include "kwic/FieldEdFrm.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "kwic/WordHighlight.h"
#include "platform/IniFile.h"
#include "platform/KeywordMemo.h"
#include "platform/RichText.h"
#include "platform/Spreadsheet.h"
#include "reports/ItemStatistics.h"
#include "reports/SaveInfoFrm.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "services/ControlLayoutFrm.h"
#include "services/F_StrLst.h"
#include "services/FindFrm.h"
#include "services/Folders.h"
#include "services/OfficeConverter.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/QueryFrm.h"
#include "services/Settings.h"
#include "services/TextUtilities.h"
#include "services/WorkFolder.h"
#include "shell/ChartFile.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/FormControls.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/FrequencyResults.h"
#include "shell/MainCommands.h"
#include "shell/MainCommandsFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/OverlapFrm.h"
#include "shell/PreprocessingRoutinesFrm.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramSettings.h"
#include "shell/ProjectUsers.h"
#include "shell/TableChartWiring.h"
#include "shell/UserLogFrm.h"
#include "shell/Verbole2.h"
#include "shell/ViewerPlacement.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

using test::waitFor;

// A member of a zip archive read without the program's zip code: the central
// directory is walked by hand and the data inflated with zlib.
QByteArray readZipMember(const QString& archive, const QString& member) {
  // An archive that cannot be opened gives an empty array, and so does a missing end record or
  // member.
  QFile file(archive);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray zip = file.readAll();
  const auto u16 = [&zip](qsizetype at) {
    return qFromLittleEndian<quint16>(zip.constData() + at);
  };
  const auto u32 = [&zip](qsizetype at) {
    return qFromLittleEndian<quint32>(zip.constData() + at);
  };
  // The end-of-central-directory record starts with the PK 5 6 signature, and its last occurrence
  // is taken. Offset 10 of the record holds the total entry count; offset 16 holds where the
  // central directory starts.
  const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
  if (end < 0) return {};
  qsizetype at = u32(end + 16);
  // In each central directory entry: the method is at 10, the compressed size at 20 and the
  // uncompressed size at 24. The name, extra and comment lengths are at 28, 30 and 32, the local
  // header offset at 42, and the name starts at 46. `at` skips all three variable parts to reach
  // the next entry.
  for (int n = u16(end + 10); n > 0; --n) {
    const int method = u16(at + 10);
    const quint32 packed = u32(at + 20), size = u32(at + 24);
    const int nameLength = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
    const quint32 local = u32(at + 42);
    const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
    at += 46 + nameLength + extra + comment;
    // Member names compare case-insensitively, so "hldproj.vpj" finds the same member.
    if (name.compare(member, Qt::CaseInsensitive) != 0) continue;
    // The data follows the 30-byte local header and its own name and extra fields. Their lengths
    // are read from the local header at 26 and 28, because its extra field can differ from the
    // central one.
    const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
    // Method 0 means stored: the bytes are returned as they are.
    if (method == 0) return zip.mid(data, size);
    QByteArray out(qsizetype(size), '\0');
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header, the form zip members use. The
    // member is inflated in one Z_FINISH call into a buffer of its uncompressed size, and any
    // result other than Z_STREAM_END gives an empty array.
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
    z.avail_in = packed;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = size;
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return result == Z_STREAM_END ? out : QByteArray();
  }
  return {};
}

// The test binary's own path, given as the program path in front of any command-line arguments.
QString programFile() { return QCoreApplication::applicationFilePath(); }

class MainCommandsTest : public ::testing::Test {
 protected:
  // Runs must not wait: the pause hook does nothing and progress updates have no interval. Each
  // test also gets a random instance name.
  void SetUp() override {
    test::ResetProgramWideState();
    runHooks().pause = [](int) {};
    runHooks().progressIntervalMs = 0;
    name_ = "VerbolexCommands-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
  }
  // Shutdown comes first, then CloseThefile closes a project still open, then program-wide state
  // is reset for the next test.
  void TearDown() override {
    if (program_) program_->shutdown();
    program_.reset();
    CloseThefile();
    test::ResetProgramWideState();
  }

  // Arguments follow the program path, as on a command line. Returns null if start fails or
  // startup never finishes.
  TForm1* start(const QStringList& arguments) {
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{name_, false});
    if (!program_->start(QStringList{programFile()} + arguments)) return nullptr;
    if (!waitFor([] { return mainState().FirstActivationDone && !programState().StartingUp; }))
      return nullptr;
    return program_->mainWindow();
  }
  // Returns null unless the sample package was built and opened as the current project. package_
  // keeps its path for restarts and zip checks.
  TForm1* startOnSample() {
    package_ = test::MakeSampleProject();
    if (package_.isEmpty()) return nullptr;
    TForm1* w = start({package_});
    return w && ProjectIsOpen() ? w : nullptr;
  }

  // Finds an action by objectName; null if no action has that name.
  static QAction* action(TForm1* w, const char* name) {
    return w->findChild<QAction*>(QLatin1String(name));
  }
  // The class of the modal window `trigger` opens; it is closed at once.
  static QString modalOpenedBy(const std::function<void()>& trigger) {
    QString shown;
    QTimer::singleShot(0, [&shown] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        shown = QString::fromLatin1(modal->metaObject()->className());
        modal->close();
      }
    });
    trigger();
    return shown;
  }

  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  QString name_;
  QString package_;
};

TEST_F(MainCommandsTest, ExitAsksOnlyWhatIsLeftToAsk) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(programState().CurrentModelFile.isEmpty());
  // Toggling case sensitivity marks the categorization model as changed, so exit has it to ask
  // about.
  auto* caseSensitive = w->findChild<QCheckBox*>("CaseSensitive");
  ASSERT_NE(caseSensitive, nullptr);
  caseSensitive->click();
  EXPECT_TRUE(programState().ModelChanged);

  // Remove URL is an analysis setting that must reach the project's options file.
  w->findChild<QCheckBox*>("isRemoveURL")->click();
  // The options file as the project is closed, after "Save ini".
  QByteArray options;
  // The hook copies the options file as it stands when the project closes, then calls the real
  // CloseThefile so that closing still happens.
  mainWindowHooks().CloseThefile = [&options] {
    QFile f(OptionsFileName());
    if (f.open(QIODevice::ReadOnly)) options = f.readAll();
    CloseThefile();
  };
  script_->answers = {mrNo, mrNo};  // neither the model nor the project is saved
  // CloseBtn runs the exit: the program is marked quit-confirmed and the main window is hidden.
  action(w, "CloseBtn")->trigger();
  EXPECT_TRUE(programState().QuitConfirmed);
  EXPECT_FALSE(w->isVisible());
  // No quit question; the changed model is offered once, then the project, whose options
  // file keeps "Remove URL".
  EXPECT_EQ(script_->texts("question"),
            (QStringList{"Do you want to save changes to the categorization model "
                         "Jane Austen.vmodel",
                         "Do you want to save changes to your project file Jane Austen.tprj?"}));
  // Answering No to the model question still clears ModelChanged.
  EXPECT_FALSE(programState().ModelChanged);
  // "Save ini": the analysis settings are in the project's options file.
  EXPECT_TRUE(options.contains("Remove URL=1"));
  // The status bar texts recorded by the script include "Save ini".
  EXPECT_TRUE(script_->statusTexts.contains("2:Save ini"));
}

// What the user saves at exit is what the next start shows.
TEST_F(MainCommandsTest, SavedOptionsComeBackAtTheNextStart) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  auto* stemming = w->findChild<QCheckBox*>("StemmingActive");
  auto* keep = w->findChild<QCheckBox*>("MaxItems");
  auto* maximum = w->findChild<QSpinBox*>("NMaxItem");
  ASSERT_TRUE(stemming && keep && maximum);
  ASSERT_FALSE(stemming->isChecked());
  stemming->click();
  // MaxItems is made checked whatever it was before. The spin box alternates between 77 and 78, so
  // the value always differs from whatever an earlier run stored.
  if (!keep->isChecked()) keep->click();
  maximum->setValue(maximum->value() == 77 ? 78 : 77);
  const int wanted = maximum->value();
  ASSERT_TRUE(programState().ModelChanged);
  // Exactly two questions are expected, model then project, both answered Yes.
  script_->answers = {mrYes, mrYes};  // save the model, then the project
  action(w, "CloseBtn")->trigger();
  ASSERT_TRUE(programState().QuitConfirmed);
  ASSERT_EQ(script_->texts("question").size(), 2)
      << script_->texts("question").join('|').toStdString();

  // A restart: shut down, close, reset program-wide state and start again on the same package, so
  // only what was saved can come back.
  program_->shutdown();
  program_.reset();
  CloseThefile();
  test::ResetProgramWideState();
  w = start({package_});
  ASSERT_TRUE(w && ProjectIsOpen());
  EXPECT_TRUE(w->findChild<QCheckBox*>("StemmingActive")->isChecked());
  EXPECT_TRUE(w->findChild<QCheckBox*>("MaxItems")->isChecked());
  EXPECT_EQ(w->findChild<QSpinBox*>("NMaxItem")->value(), wanted);
}

TEST_F(MainCommandsTest, ProgramSettingsShowsTheDialogAndKeepsItsChoices) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  // Startup display off before the dialog, so afterwards the ini must hold "0" for it.
  windowSettings().dialog.DisplayStartup = false;
  // modalOpenedBy closes the dialog at once; the keys checked below are in the program ini
  // afterwards.
  const QString shown = modalOpenedBy([w] { action(w, "Programsettings1")->trigger(); });
  EXPECT_EQ(shown, "vx::TProgramSettingsDlg");
  const TIniFile ini(programFolders().ProgramIniFile);
  EXPECT_EQ(ini.ReadString("OPTIONS", "Display Startup", ""), "0");
  EXPECT_EQ(ini.ReadString("OPTIONS", "Default temporary", ""), "1");
  // The temporary folder did not change.
  EXPECT_TRUE(script_->texts("message").isEmpty())
      << script_->texts("message").join('|').toStdString();
}

TEST_F(MainCommandsTest, ImportSettingsFromAnOptionsFileAndFromAPackage) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  const QString folder = test::freshFolder("import");
  // An options file holding only a Verbolex section with Remove URL=1.
  QFile options(folder + "/other.vpj");
  ASSERT_TRUE(options.open(QIODevice::WriteOnly));
  options.write("[Verbolex]\r\nRemove URL=1\r\n");
  options.close();
  // The next answer to a file dialog. ImportSettings1 reads the settings from that file into
  // textSettings and into the option checkbox.
  script_->files.push_back(options.fileName());
  action(w, "ImportSettings1")->trigger();
  EXPECT_TRUE(textSettings().isRemoveURL);
  EXPECT_TRUE(w->findChild<QCheckBox*>("isRemoveURL")->isChecked());

  // A package brings its own options member.
  textSettings().ForceInclude = 0;
  // ForceInclude was set to 0 first, so the sample's value of 1 can be seen to arrive.
  const QString package = test::MakeSampleProject();
  ASSERT_FALSE(package.isEmpty());
  script_->files.push_back(package);
  action(w, "ImportSettings1")->trigger();
  EXPECT_EQ(textSettings().ForceInclude, 1);  // "Add frequent words=1" of the sample

  script_->files.push_back(QString());  // cancelled: nothing changes
  // isRemoveURL is cleared before the cancelled import, so any import would show as a change.
  textSettings().isRemoveURL = false;
  action(w, "ImportSettings1")->trigger();
  EXPECT_FALSE(textSettings().isRemoveURL);
}

TEST_F(MainCommandsTest, ProjectListsFillTheWeightAndRoutineLists) {
  // Two routines of the shared folder: a Python function and a program.
  const QString proof = GetPublicDir() + "/Tarnwick Research/Proof/";
  // The shared folder is created if missing, and the files are removed at the end because the
  // folder outlives the test.
  QDir().mkpath(proof);
  for (const auto& [name, text] : {std::pair{"Upper.exp", "[PYTHON]\r\ndef f(x): return x\r\n"},
                                   std::pair{"Clean.exp", "[ROUTINE]\r\nProgram=clean\r\n"}}) {
    QFile f(proof + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);

  auto* weights = w->findChild<QComboBox*>("WeightVarList");
  QStringList items;
  for (int i = 0; i < weights->count(); ++i) items << weights->itemText(i);
  // "None" comes first, then the project variables the list offers for weighting.
  EXPECT_EQ(items, (QStringList{"None", "CHAPTER", "YEAR"}));
  // The tooltip reads "name - description".
  EXPECT_EQ(weights->itemData(2, Qt::ToolTipRole).toString(), "YEAR - Year of publication");
  EXPECT_TRUE(textSettings().WeightVarList.isEmpty());
  weights->setCurrentIndex(2);
  EXPECT_EQ(textSettings().WeightVarList, "YEAR");
  weights->setCurrentIndex(0);  // "None" stands for no weighting
  EXPECT_TRUE(textSettings().WeightVarList.isEmpty());

  auto* routines = w->findChild<QComboBox*>("PreprocessingList");
  items.clear();
  for (int i = 0; i < routines->count(); ++i) items << routines->itemText(i);
  EXPECT_TRUE(items.contains("Upper.exp"));
  EXPECT_TRUE(items.contains("Clean.exp"));
  // Each routine item carries a value that differs between the Python function and the program.
  EXPECT_EQ(routines->itemData(routines->findText("Upper.exp")).toInt(), 103);
  EXPECT_EQ(routines->itemData(routines->findText("Clean.exp")).toInt(), 184);
  // With routines listed, preprocessing can be switched on.
  EXPECT_TRUE(w->findChild<QCheckBox*>("PreprocessingActive")->isEnabled());
  QFile::remove(proof + "Upper.exp");
  QFile::remove(proof + "Clean.exp");
}

TEST_F(MainCommandsTest, RoutineButtonsCreateEditAndDelete) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  // Both proof folders must exist for the files written below.
  const ProgramFolders& f = programFolders();
  ASSERT_TRUE(QDir().mkpath(f.SharedProofFolder));
  ASSERT_TRUE(QDir().mkpath(f.ProgramProofFolder));
  auto write = [](const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  // Both.exp sits in both folders with different programs, so the test can see which copy is used.
  // Later.exp is a routine whose only mention of the Python header comes after a semicolon.
  write(f.ProgramProofFolder + "Both.exp", "[ROUTINE]\r\nProgram=program-copy\r\n");
  write(f.SharedProofFolder + "Both.exp", "[ROUTINE]\r\nProgram=shared-copy\r\n");
  write(f.SharedProofFolder + "Script.exp", "[PYTHON]\r\ndef f(x): return x\r\n");
  write(f.SharedProofFolder + "Later.exp", "[ROUTINE]\r\n; [PYTHON]\r\nProgram=later\r\n");
  // The list was filled at startup; reloading picks up the files just written.
  mainWindowHooks().LoadPreprocessinglist();
  auto* list = w->findChild<QComboBox*>("PreprocessingList");
  auto* edit = w->findChild<QPushButton*>("EditPreprocessingBtn");
  auto* remove = w->findChild<QPushButton*>("DeletePreprocessingBtn");
  auto* buttons = w->findChild<TPreprocessingButtons*>();
  ASSERT_TRUE(list && edit && remove && buttons);

  // A script opens in the function editor; OK writes it back with its header line.
  list->setCurrentIndex(list->findText("Script.exp"));
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_TRUE(remove->isEnabled());
  QString function;
  // The function editor is modal. The zero timer reads its text, replaces it and confirms, all
  // inside its loop.
  QTimer::singleShot(0, [&function] {
    if (auto* d = qobject_cast<TPythonDlg*>(QApplication::activeModalWidget())) {
      function = d->FunctionText();
      d->SetFunctionText("def g(x): return x\r\n");
      d->OKBtn->click();
    }
  });
  edit->click();
  // The editor shows the function without its "[PYTHON]" header. Writing back puts the header in
  // front of the new text.
  EXPECT_EQ(function, "def f(x): return x\r\n");
  EXPECT_EQ(vx::test::readAll(f.SharedProofFolder + "Script.exp"),
            "[PYTHON]\r\ndef g(x): return x\r\n");
  list->setCurrentIndex(list->findText("Later.exp"));
  // Later.exp can still be edited: the semicolon line does not stop it.
  EXPECT_TRUE(edit->isEnabled());

  // Edit opens the routine settings on the shared copy.
  list->setCurrentIndex(list->findText("Both.exp"));
  QString shown;
  QTimer::singleShot(0, [&shown] {
    if (auto* d = dynamic_cast<TExtRoutineDlg*>(QApplication::activeModalWidget())) {
      shown = d->EdProgram->text();
      d->reject();
    }
  });
  edit->click();
  // The shared copy is used over the program's copy of the same name.
  EXPECT_EQ(shown, "shared-copy");

  // Deleting the shared copy shows the program's copy again.
  script_->answers = {mrYes};
  remove->click();
  EXPECT_FALSE(QFile::exists(f.SharedProofFolder + "Both.exp"));
  EXPECT_TRUE(QFile::exists(f.ProgramProofFolder + "Both.exp"));
  // The list still offers Both.exp, now from the program folder.
  EXPECT_GE(list->findText("Both.exp"), 0);
  EXPECT_EQ(script_->texts("question"),
            QStringList{"Are you sure you want to delete this routine?"});

  // New: the name typed in the one-line query.
  auto createNamed = [buttons](const QString& name, bool confirmRoutine) {
    QTimer::singleShot(0, [name, confirmRoutine] {
      auto* query = qobject_cast<TMyQuery*>(QApplication::activeModalWidget());
      if (!query) return;
      QTimer::singleShot(0, [confirmRoutine] {
        auto* d = dynamic_cast<TExtRoutineDlg*>(QApplication::activeModalWidget());
        if (!d) return;
        d->EdProgram->setText("/bin/true");
        if (confirmRoutine)
          d->accept();
        else
          d->reject();
      });
      query->Edit1->setText(name);
      query->BitBtn1->click();
    });
    // CreatePreprocessing runs the whole chain synchronously; createNamed returns when it is over.
    buttons->CreatePreprocessing(2);
  };
  // Earlier texts are cleared so the count below covers only these names.
  script_->clear();
  // Empty and blank names, path separators, a parent reference, a leading dot and a tab are all
  // refused. That gives seven names, seven "Name required!" messages and no new file.
  for (const char* bad : {"", "   ", "../up", "a/b", "a\\b", ".hidden", "tab\there"}) {
    SCOPED_TRACE(bad);
    createNamed(QString::fromUtf8(bad), true);
  }
  EXPECT_EQ(script_->texts("message"), QStringList(7, "Name required!"));
  EXPECT_EQ(QDir(f.SharedProofFolder).entryList({"*.exp"}, QDir::Files),
            (QStringList{"Later.exp", "Script.exp"}));

  // An existing name is overwritten only after the question.
  script_->answers = {mrNo};
  // Answering No to the overwrite question leaves Later.exp with its old program.
  createNamed("Later", true);
  EXPECT_EQ(script_->texts("question"),
            QStringList{"This external routine already exists. Do you want to overwrite it?"});
  EXPECT_EQ(ReadRoutineSettings(f.SharedProofFolder + "Later.exp").Program, "later");

  // A new name writes the file and selects it in the list.
  createNamed("Fresh", true);
  EXPECT_EQ(list->currentText(), "Fresh.exp");
  EXPECT_EQ(ReadRoutineSettings(f.SharedProofFolder + "Fresh.exp").Program, "/bin/true");
  // Clean-up of both folders, which outlive the test.
  for (const char* name : {"Later.exp", "Script.exp", "Fresh.exp"})
    QFile::remove(f.SharedProofFolder + name);
  QFile::remove(f.ProgramProofFolder + "Both.exp");
}

TEST_F(MainCommandsTest, RunWithNothingIncludedShowsTheLeftoverWords) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TextProcessingSettings& t = textSettings();
  // No categorization and no forced words, so no word can match the selection.
  t.CategorizationActive = false;
  t.ForceInclude = 0;
  w->RefreshOptionControls();
  w->Notebook->setCurrentIndex(0);
  // Changing an option marks the results out of date, so switching page runs the analysis again.
  w->findChild<QCheckBox*>("isRemoveURL")->click();  // results out of date
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy; }));
  w->Notebook->setCurrentIndex(0);
  // Recount reruns. The "plain" message appears and the notebook moves to its second page.
  w->FrequencyBar->Recount->click();
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy; }));
  EXPECT_TRUE(script_->texts("plain").contains("No word matches all selection criteria"));
  EXPECT_EQ(w->Notebook->currentIndex(), 1);
  EXPECT_FALSE(w->MainNotebook->isTabEnabled(PageDendro));
  EXPECT_TRUE(w->MainNotebook->isTabEnabled(PageClassification));  // more than two cases
}

TEST_F(MainCommandsTest, SaveWritesTheAnalysisSettingsIntoThePackage) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  w->findChild<QCheckBox*>("isRemoveURL")->click();
  ASSERT_TRUE(textSettings().isRemoveURL);
  // SaveDataFile writes the package. readZipMember then reads the options member by hand,
  // independently of the program's own zip code.
  ASSERT_TRUE(SaveDataFile(projectState().ProjectFileName, true));
  const QByteArray options = readZipMember(package_, "HLDProj.VPJ");
  ASSERT_FALSE(options.isEmpty());
  EXPECT_TRUE(options.contains("Remove URL=1"));
}

TEST_F(MainCommandsTest, ProjectCommandsNeedAProject) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  TMainCommands* c = w->commands;
  // Calling aboutToShow runs the File menu's enabling logic without showing the menu.
  c->FileMenu->aboutToShow();
  // Commands that need a project are disabled. Program settings and import stay enabled.
  for (QAction* a : {c->FilterCases, c->Editcasedescriptor1, c->CurrentSessionMnu})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_TRUE(c->Programsettings1->isEnabled());
  EXPECT_TRUE(c->ImportSettings1->isEnabled());
}

TEST_F(MainCommandsTest, ProjectCommandsOpenTheirDialogs) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TMainCommands* c = w->commands;
  c->FileMenu->aboutToShow();
  EXPECT_TRUE(c->FilterCases->isEnabled());
  EXPECT_TRUE(c->Editcasedescriptor1->isEnabled());
  // The maker's report program is not installed here.
  EXPECT_FALSE(c->CurrentSessionMnu->isEnabled());
  // Each command opens its dialog, identified by class name.
  EXPECT_EQ(modalOpenedBy([c] { c->FilterCases->trigger(); }), "vx::TSimpleQuery");
  EXPECT_EQ(modalOpenedBy([c] { c->Editcasedescriptor1->trigger(); }), "vx::TCaseDescDlg");
}

TEST_F(MainCommandsTest, GeocodingFromTheMainPopup) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TMainCommands* c = w->commands;
  c->MainPopup->aboutToShow();
  ASSERT_TRUE(c->Geocoding1->isEnabled());
  // With no service address in the program ini, the command only reports that none is set.
  c->Geocoding1->trigger();
  EXPECT_EQ(script_->texts("message"), QStringList{"No geocoding service is set up."});
  {
    // The ini object ends with this block after UpdateFile, so the address is on disk before the
    // next trigger.
    TIniFile ini(programFolders().ProgramIniFile);
    ini.WriteString("GIS", "Service address", "https://127.0.0.1:9/gis");
    ini.UpdateFile();
  }
  EXPECT_EQ(modalOpenedBy([c] { c->Geocoding1->trigger(); }), "vx::TGISGeocodingDlg");
  // Texts cleared so that only the refusal below is compared.
  script_->clear();
  // Internet switched off: refused with a message. It is switched back before the check, so a
  // failed expectation cannot leave it off.
  windowSettings().program.InternetDisabled = true;
  c->Geocoding1->trigger();
  windowSettings().program.InternetDisabled = false;
  EXPECT_EQ(script_->texts("message"), QStringList{"Internet connection forbidden!"});
}

TEST_F(MainCommandsTest, MapSelectedItemsOpensMappingFromTheFrequencyBarAndPhrases) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TMainCommands* c = w->commands;
  // refreshWindowButtons sets up the window buttons, MappingBtn2 among them, for the open project.
  c->refreshWindowButtons();
  ASSERT_NE(c->MappingBtn2, nullptr);
  ASSERT_TRUE(c->MappingBtn2->isEnabled());
  EXPECT_EQ(modalOpenedBy([c] { c->MappingBtn2->click(); }), "vx::TGISMappingDlg");
  // Phrases come all checked, their spaces as "_"; the dialog opens after the run that
  // makes them the categories.
  ASSERT_TRUE(phraseWindowHost().map);
  QStringList topics;
  // A repeating poll rather than one zero timer, because the mapping dialog appears only after a
  // run that can take several turns of the event loop.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* map = qobject_cast<TGISMappingDlg*>(QApplication::activeModalWidget());
    if (!map) return;
    poll.stop();
    topics = map->CheckedTopics();
    map->close();
  });
  poll.start();
  // The map callback blocks in the dialog's loop until the poll has read the topics and closed it.
  phraseWindowHost().map({"new york", "old town"});
  // Stopped again in case no dialog ever appeared.
  poll.stop();
  EXPECT_EQ(topics, (QStringList{"new_york", "old_town"}));
}

TEST_F(MainCommandsTest, MainPopupOpensProjectProperties) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TMainCommands* c = w->commands;
  // aboutToShow updates the popup's enabling for the open project.
  c->MainPopup->aboutToShow();
  EXPECT_TRUE(c->ProjectProperties1->isEnabled());
  EXPECT_TRUE(c->FilterCases->isEnabled());
  EXPECT_TRUE(c->Geocoding1->isEnabled());
  EXPECT_EQ(modalOpenedBy([c] { c->ProjectProperties1->trigger(); }), "vx::TProjectProp");
  ASSERT_NE(DataDlg(), nullptr);  // the project window's own button opens it too
  ASSERT_TRUE(DataDlg()->ProjectPropBtn->isEnabled());
  EXPECT_EQ(modalOpenedBy([] { DataDlg()->ProjectPropBtn->click(); }), "vx::TProjectProp");
  ASSERT_TRUE(c->ScriptBtn->isEnabled());
  EXPECT_EQ(modalOpenedBy([c] { c->ScriptBtn->click(); }), "vx::TPostprocessingDlg");
  // "Transform Document..." of a document variable's Transform menu opens the transform dialog.
  QAction* transform = nullptr;
  // The Transform menu is rebuilt for the current structure row on aboutToShow, so rows are tried
  // until one offers "Transform Document...".
  for (int r = 0; r < DataDlg()->StructureGrid->rowCount() && !transform; ++r) {
    DataDlg()->StructureGrid->setCurrentCell(r, 0);
    Q_EMIT DataDlg()->TransformPopup->aboutToShow();
    for (QAction* a : DataDlg()->TransformPopup->actions())
      if (a->text() == "Transform Document...") transform = a;
  }
  ASSERT_NE(transform, nullptr);
  EXPECT_EQ(modalOpenedBy([transform] { transform->trigger(); }), "vx::TDocTransformDlg");
  EXPECT_TRUE(c->ExportToTableauBtn->isEnabled());  // the program's export is wired
  // The sample has no users: its first administrator is "Admin" with every right.
  EXPECT_EQ(currentUser().name, "Admin");
  EXPECT_TRUE(UserHasRight(17));

  // Tableau and Power BI open the same export with their own target, and only
  // for a user who may export.
  std::vector<bool> targets;
  // The export hook is swapped for one that records its flag, and restored at the end.
  const auto wiredExport = mainWindowHooks().ShowTableauExport;
  mainWindowHooks().ShowTableauExport = [&targets](bool powerBi) { targets.push_back(powerBi); };
  c->refreshWindowButtons();
  ASSERT_TRUE(c->ExportToPowerBI->isEnabled());
  // The first export button passes false and the other passes true.
  c->ExportToTableauBtn->click();
  c->ExportToPowerBI->click();
  EXPECT_EQ(targets, (std::vector<bool>{false, true}));
  // Thirty zeros mean no rights. The next export is refused with a message, and the hook is not
  // called.
  ApplySecuritySettings("Guest", QString(30, u'0'));
  c->ExportToPowerBI->click();
  EXPECT_EQ(targets.size(), 2u);
  EXPECT_EQ(script_->texts("message"),
            QStringList{"Exportation of tables and graphics not allowed!"});
  c->MainPopup->aboutToShow();
  EXPECT_FALSE(c->Editcasedescriptor1->isEnabled());  // no right to modify variables
  mainWindowHooks().ShowTableauExport = wiredExport;
}

TEST_F(MainCommandsTest, LogonDialogTakesAUserOfTheProject) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  UserRecord ann;
  ann.name = "Ann";
  ann.hash = HashPassword("pw");
  // Twenty-six rights characters, with only the fourteenth set.
  ann.rights = QString(13, u'0') + "1" + QString(12, u'0');
  {
    // Written inside a block, so the options file is complete before logon reads it.
    TIniFile options(OptionsFileName());
    WriteStoredUsers(options, true, {ann});
  }
  // Logon runs its dialog modally, and this timer runs inside it. The wrong password is refused
  // and the dialog stays open. The name typed in lower case and the password in upper case are
  // then accepted for the user stored as "Ann" with "pw". The final reject runs only if the dialog
  // is still shown.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TUserLogDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->UserName->setText("ann");
    dialog->Password->setText("wrong");
    dialog->OKBtn->click();  // refused: the dialog stays for another try
    dialog->Password->setText("PW");
    dialog->OKBtn->click();
    if (dialog->isVisible()) dialog->reject();
  });
  const LogonResult result = projectPackageHooks().Logon();
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.userName, "Ann");
  // The result carries the stored 26 rights followed by four more ones: thirty in all.
  EXPECT_EQ(result.rights, QString(13, u'0') + "1" + QString(12, u'0') + "1111");
  // Exactly one refusal message, for the wrong password.
  EXPECT_EQ(script_->texts("message"), QStringList{"Invalid password"});
}

TEST_F(MainCommandsTest, WordGridOffersOnlyBuiltCommands) {
  TForm1* w = start({});
  ASSERT_NE(w, nullptr);
  TWordGrid* grid = w->WordGrid;
  // Without a project, substitution and lemmatization are disabled.
  grid->PopupMenu1->aboutToShow();
  for (QAction* a : {grid->ToSubstitutionList, grid->Lemmatizeto1})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_TRUE(grid->Find1->isEnabled());
  EXPECT_TRUE(grid->KeyWordInContext1->isEnabled());
  EXPECT_TRUE(grid->Dictionarypanel1->isEnabled());
  EXPECT_TRUE(grid->able2->isEnabled());

  // A command that lands later reaches its window.
  int calls = 0;
  // The grid looks commands up by name in its context when they are triggered, so one registered
  // after construction is still reached.
  grid->context.actions["Exportdata1"] = [&calls] { ++calls; };
  grid->Exportdata1->setEnabled(true);
  grid->Exportdata1->trigger();
  EXPECT_EQ(calls, 1);
}

TEST_F(MainCommandsTest, WordGridExportsTheDataMatrixOfTheLastRun) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TWordGrid* grid = w->WordGrid;
  RunState& run = runState();
  // With empty run results, Exportdata1 returns at once and no dialog appears.
  run.IncludedItems.Clear();
  run.ProcessedRecords.Clear();
  // Without a run there is nothing to export: the command returns at once.
  grid->Exportdata1->trigger();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // One item and one processed record are enough to enable the export and open its dialog. Both
  // lists are cleared afterwards because run state is program-wide.
  run.IncludedItems.SetValue(run.IncludedItems.Add("APPLE"), 2, 1);
  run.ProcessedRecords.AddObject("1", 12);
  grid->PopupMenu1->aboutToShow();
  EXPECT_TRUE(grid->Exportdata1->isEnabled());
  EXPECT_EQ(modalOpenedBy([grid] { grid->Exportdata1->trigger(); }), "vx::TSaveInfoFrm");
  run.IncludedItems.Clear();
  run.ProcessedRecords.Clear();
}

TEST_F(MainCommandsTest, DataMatrixFileCarriesChosenProjectVariablesAndEmptyCategories) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 0; }));
  RunState& run = runState();
  ASSERT_GT(run.IncludedItems.Count(), 0);
  const QStringList variables = ItemAddableVariables();
  ASSERT_FALSE(variables.isEmpty());
  // A category that the run did not produce; it must still be written, as a column of zeros.
  EmptyCategoryList() = {"NO SUCH CATEGORY"};
  // Record 2 is made current so the export can be checked to leave it there.
  DM().GoToRecord(2);
  const QString file = test::freshFolder("datamatrix") + "/matrix.tab";
  // The export file name comes from the script, and entries holds the value 1 for the next entry
  // it asks for.
  script_->files = {file};
  script_->entries = {1};
  bool listReady = false;
  QStringList chosen;
  // Inside the save dialog: create a new file. The list is enabled and holds every addable
  // variable, with the analysis's independent variables already checked. The first variable is
  // checked as well, empty categories are included and the prefix is "K".
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TSaveInfoFrm*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->CreateNew->setChecked(true);
    listReady = dialog->AddVarList->isEnabled() && dialog->AddVarList->count() == variables.size();
    // The analysis's independent variables come checked.
    for (const QString& v : programState().ChosenIndependentVariables)
      if (variables.contains(v)) listReady = listReady && dialog->AddedVariableNames().contains(v);
    dialog->AddVarList->item(0)->setCheckState(Qt::Checked);
    chosen = dialog->AddedVariableNames();
    dialog->isEmpty->setChecked(true);
    dialog->VarPrefix->setText("K");
    dialog->OKBtn->click();
  });
  w->WordGrid->Exportdata1->trigger();
  EmptyCategoryList().clear();
  const int items = run.IncludedItems.Count();
  const int cases = run.ProcessedRecords.Count();
  EXPECT_TRUE(listReady);
  EXPECT_EQ(DM().GetRecordNum(), 2);
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The file is UTF-8 with a byte order mark, which is removed before splitting on CRLF.
  const QStringList lines =
      QString::fromUtf8(written.readAll()).remove(QChar(0xFEFF)).split("\r\n", Qt::SkipEmptyParts);
  // One heading line, plus one line per processed case.
  ASSERT_EQ(lines.size(), cases + 1);
  const QStringList heading = lines.front().split(u'\t');
  // The heading has one leading column, then the chosen variables, then K1 up to the item count
  // for the run's items, then one more column for the empty category. With 2 chosen variables and
  // 5 items that is 1 + 2 + 5 + 1 = 9 columns, the last named K6.
  ASSERT_EQ(heading.size(), 1 + chosen.size() + items + 1) << lines.front().toStdString();
  EXPECT_EQ(heading.mid(1, chosen.size()), chosen);
  EXPECT_EQ(heading[1], variables.front());
  EXPECT_EQ(heading[1 + chosen.size()], "K1");
  EXPECT_EQ(heading.back(), QStringLiteral("K%1").arg(items + 1));
  EXPECT_TRUE(lines[1].endsWith("\t0"));  // the empty category
}

TEST_F(MainCommandsTest, ProjectExportWritesTheCasesAsAWorkbook) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  const QString file = test::freshFolder("workbook") + "/data.xlsx";
  script_->files = {file};
  script_->answers = {mrNo, mrNo};  // filtered-cases warning if any, then not opened
  ExportBtnClick();
  const std::vector<QStringList> rows = ReadFirstWorksheet(file);
  ASSERT_FALSE(rows.empty());
  // One row per record, plus the heading row.
  EXPECT_EQ(int(rows.size()), DM().GetRecordCount() + 1);
  // The R3C_N0 variable is not exported.
  EXPECT_FALSE(rows.front().contains("R3C_N0"));
  EXPECT_TRUE(script_->texts("error").isEmpty());

  // Excel 97-2003 through LibreOffice: the same cells.
  if (!OfficeConverter::IsInstalled()) return;
  const QString old = QFileInfo(file).absolutePath() + "/data.xls";
  script_->files = {old};
  script_->answers = {mrNo, mrNo};
  ExportBtnClick();
  EXPECT_TRUE(script_->texts("error").isEmpty());
  // The older file, read back, must give exactly the rows of the workbook.
  EXPECT_EQ(ReadFirstWorksheet(old), rows);
}

TEST_F(MainCommandsTest, WordGridShowsTheWordsAsACloudAndKeepsItInTheReport) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  // The tag options window is registered once the program runs on a project.
  EXPECT_NE(qobject_cast<TTagOptionsDlg*>(FormVariable("TagOptionsDlg")), nullptr);
  TWordGrid* grid = w->WordGrid;
  auto* cloudCommand = grid->PopupMenu1->findChild<QAction*>("WordCloud1");
  ASSERT_NE(cloudCommand, nullptr);
  // With the grid emptied, the cloud command is disabled.
  wordGridModel().clear();
  grid->PopupMenu1->aboutToShow();
  EXPECT_FALSE(cloudCommand->isEnabled());  // nothing to draw yet

  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 0; }));
  grid->PopupMenu1->aboutToShow();
  ASSERT_TRUE(cloudCommand->isEnabled());
  cloudCommand->trigger();
  TWordCloudWindow* window = nullptr;
  // The cloud window is found among the visible top-level windows.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<TWordCloudWindow*>(top); found && found->isVisible())
      window = found;
  ASSERT_NE(window, nullptr);
  const TtwWordCloud& cloud = window->WCloud->cloud();
  // At most 200 words go into the cloud.
  EXPECT_EQ(cloud.WordCount(), std::min(200, wordGridModel().rowCount()));
  EXPECT_GT(cloud.CountVisibleWords(), 0);
  EXPECT_EQ(cloud.Word(0).Text(), wordGridModel().rowAt(0).text);  // the most frequent first

  // AppendChart2 adds exactly one report page, of word-cloud type, whose content holds the cloud's
  // XML.
  const size_t before = reportStores().DB1.pages(false).size();
  window->AppendChart2->click();
  const std::vector<ReportPage> pages = reportStores().DB1.pages(true);
  ASSERT_EQ(pages.size(), before + 1);
  EXPECT_EQ(pages.back().PageType, PageWordCloud);
  EXPECT_TRUE(pages.back().PageContent.contains("<WordCloud version=\"1.0\">"));
  window->close();
}

TEST_F(MainCommandsTest, PaletteAndBubbleCommandsOpenTheirDialogs) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  // All three palette dialogs are registered.
  for (const char* name : {"ClusterPaletteDlg", "ColorPaletteDlg", "CustomPaletteDlg"})
    EXPECT_NE(FormVariable(name), nullptr) << name;
  EXPECT_FALSE(StoredPaletteNames().isEmpty());  // "Custom" stored at the first start

  // The crosstab's bubble plot.
  TCrosstabDlg* crosstab = CrosstabDlg();
  ASSERT_NE(crosstab, nullptr);
  EXPECT_TRUE(crosstab->BubbleBtn->isVisibleTo(crosstab));
  // The crosstab's bubble button opens the bubble plot modally.
  EXPECT_EQ(modalOpenedBy([crosstab] { crosstab->BubbleBtn->click(); }), "vx::TBubblePlotDlg");

  // The co-occurrence window's cluster palette, which repaints the tree with its colours.
  TDendrogram* dendrogram = Dendrogram();
  ASSERT_NE(dendrogram, nullptr);
  auto* change = dendrogram->TreeMenu->findChild<QAction*>("Changeclusterpalette1");
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(modalOpenedBy([change] { change->trigger(); }), "vx::TClusterPaletteDlg");
  // The test expects palette index 15 to give the co-occurrence links the colours of cpOnBlack.
  ClusterPaletteIndex() = 15;
  EXPECT_EQ(cooccurrenceLinks().clusterColor(1), ColorOf(PaletteColors(cpOnBlack)[1]));

  // The word cloud window takes a palette from the chart palette dialog.
  TWordCloudWindow window;
  // A free-standing cloud window also has its palette button enabled.
  EXPECT_TRUE(window.PaletteBtn->isEnabled());
  EXPECT_EQ(modalOpenedBy([&window] { window.PaletteBtn->click(); }), "vx::TColorPaletteDlg");
}

// The co-occurrence window's maps on the sample project: reached from the main
// window, drawn to pictures, and recoloured by the cluster palette.
TEST_F(MainCommandsTest, CooccurrenceMapsOfTheSampleProject) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  // Frequent words rather than the one category, so that there is something to map.
  TextProcessingSettings& t = textSettings();
  // Frequent words rather than categories, with low thresholds. ResultsOutOfDate forces a fresh
  // run.
  t.CategorizationActive = false;
  t.ForceInclude = 1;
  t.MinStat = 1;
  t.MaxPct = 99;
  w->RefreshOptionControls();
  programState().ResultsOutOfDate = true;
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 0; }));
  // More than four items are needed for the maps and clusters below.
  ASSERT_GT(runState().IncludedItems.Count(), 4);
  ASSERT_TRUE(w->setActivePage(PageDendro));
  TDendrogram* d = Dendrogram();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->Mapping, nullptr);
  // Showing the mapping page builds the 2D map, with one point per item name.
  d->DendroNotebook->setCurrentWidget(d->Mapping);
  ASSERT_TRUE(dendrogramWindow().map2DReady);
  TMapPage& m = *d->Mapping;
  EXPECT_EQ(int(m.Chart1->scene.points.size()), dendrogramWindow().ItemNames.size());
  // The 3D map is built only on demand.
  m.Show3Dbtn->click();
  ASSERT_TRUE(dendrogramWindow().map3DReady);
  const QString folder = test::freshFolder("sample-maps");
  m.SaveMap(false, folder + "/map2.png");
  // Both saved pictures are expected to have the size of Chart2.
  m.SaveMap(true, folder + "/map3.png");
  for (const char* name : {"/map2.png", "/map3.png"}) {
    const QImage picture(folder + name);
    EXPECT_FALSE(picture.isNull()) << name;
    EXPECT_EQ(picture.size(), m.Chart2->size()) << name;
  }
  // "Edit 3D Map" opens "Chart Options" on the map shown, the 3D one.
  EXPECT_EQ(modalOpenedBy([&m] { m.EditChart2btn->click(); }), "vx::TOpChartDlg");
  ASSERT_NE(OpChartDlg(), nullptr);
  EXPECT_EQ(OpChartDlg()->CurrentChart(), "Chart2");
  auto* palette = qobject_cast<TClusterPaletteDlg*>(FormVariable("ClusterPaletteDlg"));
  ASSERT_NE(palette, nullptr);
  // Palette 15 applied: every 3D point then takes the cluster colour of its item.
  palette->ColorPalette->setCurrentIndex(15);
  palette->ApplyChoice();
  const DendrogramWindowState& state = dendrogramWindow();
  for (const MapPoint& p : m.Chart2->scene.points)
    EXPECT_EQ(p.colour, cooccurrenceLinks().clusterColor(state.ItemCluster[p.item]));

  // "Edit 3D Map": "Chart Options", whose "Advanced chart editing" opens the chart editor
  // on the map; OK keeps the edited title, Cancel puts the map's look back.
  const auto editMap = [&](const QString& title, bool ok) {
    // Polls every 20 ms. In Chart Options it clicks Button1 to open the chart editor. In the
    // editor it records the caption, sets the title and emits textEdited by hand, since setText
    // does not emit it, then leaves by OK or Cancel. It returns the editor's caption.
    QString caption;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* options = qobject_cast<TOpChartDlg*>(modal)) {
        options->Button1->click();
      } else if (auto* editor = qobject_cast<TChartEditor*>(modal)) {
        caption = editor->windowTitle();
        EXPECT_FALSE(editor->LegendVisible->isEnabled());
        editor->TitleEdit->setText(title);
        Q_EMIT editor->TitleEdit->textEdited(title);
        EXPECT_EQ(m.Chart2->look.title, title);  // shown at once
        (ok ? editor->OkBtn : editor->CancelBtn)->click();
      }
    });
    driver.start();
    m.EditChart2btn->click();
    return caption;
  };
  EXPECT_EQ(editMap("Edited map", true), "3D Multidimensional Scaling Chart");
  EXPECT_EQ(m.Chart2->look.title, "Edited map");
  editMap("Not kept", false);
  // Cancel keeps the title set by the earlier OK.
  EXPECT_EQ(m.Chart2->look.title, "Edited map");
  // The title is turned off before saving to disk.
  MapChartStyleOf("Chart2").showTitle = false;
  // "Save to disk" goes through the program's chart saver.
  script_->entries.push_back(ChartFilePng);
  script_->files.push_back(folder + "/saved3d");
  m.Save3D->click();
  // The name was given without an extension; the saved file gets ".PNG".
  EXPECT_FALSE(QImage(folder + "/saved3d.PNG").isNull());

  // The silhouette window's palette button: a new palette recomputes the shown
  // silhouette before the palette dialog closes.
  qsizetype before = -1, during = -1;
  bool paletteButton = false;
  // Nested timers. The first runs inside the silhouette window and notes whether its palette
  // button is shown. The second runs inside the palette dialog: it applies palette 3 and measures
  // the summary before and after. The summary must gain one entry while the palette dialog is
  // still open.
  QTimer::singleShot(0, [&] {
    auto* silhouette = qobject_cast<TSilhouetteDlg*>(QApplication::activeModalWidget());
    if (!silhouette) return;
    paletteButton = !silhouette->PaletteBtn->isHidden();
    QTimer::singleShot(0, [&, silhouette] {
      auto* dialog = qobject_cast<TClusterPaletteDlg*>(QApplication::activeModalWidget());
      if (dialog) {
        before = silhouette->summary().size();
        dialog->ColorPalette->setCurrentIndex(3);
        dialog->ApplyChoice();
        during = silhouette->summary().size();
        dialog->close();
      }
    });
    silhouette->PaletteBtn->click();
    silhouette->close();
  });
  d->SilhouetteBtn->click();
  EXPECT_TRUE(paletteButton);
  ASSERT_GE(before, 1);
  EXPECT_EQ(during, before + 1);
  // Once closed, the silhouette window is no longer reported as shown.
  EXPECT_EQ(ShownSilhouetteDialog(), nullptr);
}

// A run on a model that files one word in two categories while overlaps are not
// allowed: the warning window, then the list of overlaps, where the second entry
// is deleted from the tree; the run stops on the frequencies page.
TEST_F(MainCommandsTest, OverlapWarningAndListFromARun) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  CategoryTree& tree = currentModel().tree;
  tree.clear();
  // HAPPY (1) sits under both POS and MOOD: one overlap.
  tree.add(tree.add(nullptr, "POS"), "HAPPY (1)");
  tree.add(tree.add(nullptr, "MOOD"), "HAPPY (1)");
  TextProcessingSettings& t = textSettings();
  t.CategorizationActive = true;
  // Overlaps are not allowed, so the run must warn.
  t.Overlap = false;
  w->RefreshOptionControls();
  currentModel().NotifyDictionaryChanged();

  QString message;
  std::vector<std::pair<QString, QString>> listed;
  // Runs each dialog of the run instead of exec. In the warning, Review is clicked and its result
  // returned. In the list, the second row is deleted, which leaves HAPPY in one category and
  // empties the list. Any other dialog is rejected. The runner is put back to exec after the run.
  dialogRunner() = [&](QDialog& d) {
    if (auto* warning = qobject_cast<TOverlapwarning*>(&d)) {
      message = warning->MessageStr->text();
      warning->ReviewBtn->click();
      return warning->result();
    }
    if (auto* list = qobject_cast<TOverlapDlg*>(&d)) {
      for (const OverlapRow& r : list->rows()) listed.emplace_back(r.item, r.category);
      list->Grid1->selectRow(1);
      EXPECT_TRUE(list->DeleteBtn->isEnabled());
      list->DeleteBtn->click();
      EXPECT_TRUE(list->rows().empty());  // HAPPY has no partner left
      return int(QDialog::Accepted);
    }
    return int(QDialog::Rejected);
  };
  // Forces the run that meets the overlap.
  programState().ResultsOutOfDate = true;
  w->setActivePage(PageFrequency);
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy; }));
  dialogRunner() = [](QDialog& d) { return d.exec(); };
  EXPECT_EQ(message, "1 overlap(s) in dictionary.");
  ASSERT_EQ(listed.size(), 2u);
  // Both rows name the same item.
  EXPECT_EQ(listed[0].first, listed[1].first);
  // The second row's entry went, the first row's stayed.
  QStringList left;
  tree.forEach([&left](CategoryItem& i) {
    if (i.text == "HAPPY (1)") left << i.parent()->text;
  });
  ASSERT_EQ(left.size(), 1);
  EXPECT_TRUE(listed[0].second.endsWith(left[0]));
  EXPECT_FALSE(listed[1].second.endsWith(left[0]));
  // The overlap option stays off, and the run stops on the frequencies page.
  EXPECT_FALSE(t.Overlap);
  EXPECT_EQ(w->activePage(), PageFrequency);
}

// "Cooccur with..." of the frequency grid: the matrix window floats modally over the
// main window for the selected words, then docks in the co-occurrence window's page.
TEST_F(MainCommandsTest, CooccurWithFromTheFrequencyGrid) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TextProcessingSettings& t = textSettings();
  t.CategorizationActive = false;
  t.ForceInclude = 1;
  t.MinStat = 1;
  t.MaxPct = 99;
  w->RefreshOptionControls();
  programState().ResultsOutOfDate = true;
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 2; }));
  TWordGrid* grid = w->WordGrid;
  grid->clearSelection();
  // The first word is clicked and the second added with the extend flag, so both are selected.
  grid->WordGridClickCell(0, 0, false);
  grid->WordGridClickCell(1, 0, true);
  const QStringList words = grid->selectedWords();
  ASSERT_EQ(words.size(), 2);
  grid->PopupMenu1->aboutToShow();
  ASSERT_TRUE(grid->Cooccurrence1->isEnabled());
  bool floating = false;
  QString shownRows;
  // cell(1,1) is read while the window floats. Closing the modal lets trigger return, and the
  // window is then checked to be docked.
  QTimer::singleShot(0, [&] {
    auto* modal = qobject_cast<TCoocMatrixDlg*>(QApplication::activeModalWidget());
    if (!modal) return;
    floating = modal->isWindow() && !modal->isDocked() && modal->isVisible();
    shownRows = modal->cell(1, 1);
    modal->close();
  });
  grid->Cooccurrence1->trigger();
  EXPECT_TRUE(floating);
  EXPECT_FALSE(shownRows.isEmpty());  // the first target's count with the first row
  TCoocMatrixDlg* m = CoocMatrixDlg();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->layout().targets(), words);
  EXPECT_TRUE(m->isDocked());
  TDendrogram* d = Dendrogram();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(m->parentWidget(), d->DendroNotebook->findChild<QWidget*>("CoocMatrixPage"));

  // "Chart selected cells...": the chart window with one series per chosen row; a single
  // column is exchanged into one series of the rows.
  ASSERT_GE(m->rowCount(), 3);
  // Two cells of one column are selected.
  m->Agrid->selectionModel()->select(
      QItemSelection(m->Agrid->model()->index(1, 1), m->Agrid->model()->index(2, 1)),
      QItemSelectionModel::ClearAndSelect);
  ASSERT_TRUE(m->ChartSelected->isEnabled());
  std::vector<TableChartData> charts;
  // The chart runner is swapped so the chart data is captured without exec, then restored.
  TableChartModalRunner() = [&](TGraphDlg& g) { charts.push_back(g.Data()); };
  m->ChartSelected->trigger();
  TableChartModalRunner() = [](TGraphDlg& g) { g.exec(); };
  ASSERT_EQ(charts.size(), 1u);
  ASSERT_EQ(charts[0].seriesCount(), 1);
  // One series, titled with the row header cell(1,0), labelled with cell(0,1) and cell(0,2).
  EXPECT_EQ(charts[0].series[0].title, m->cell(1, 0));
  EXPECT_EQ(charts[0].labels, QStringList({m->cell(0, 1), m->cell(0, 2)}));
  EXPECT_TRUE(charts[0].title.startsWith("Cooccurrences within"));

  // "Find..." of the grid: the program's Find window moves to the row of the text.
  const QString wanted = m->cell(0, 3);
  m->GridPopup->aboutToShow();
  ASSERT_TRUE(m->Find1->isEnabled());
  // The current cell is put at the top-left before searching.
  m->Agrid->setCurrentIndex(m->Agrid->model()->index(0, 0));
  m->Find1->trigger();
  TFindDialog* find = FindDialog();
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  // Opened from this grid, the Find window carries Tag 13.
  EXPECT_EQ(find->Tag, 13);
  find->FindText->setText(wanted);
  find->Button1Click();
  // The search for the text lands on row 3.
  EXPECT_EQ(m->Agrid->currentIndex().row(), 3);
  find->close();
}

// The clusters of words saved as a model, then the clusters of cases as a new integer
// variable of the project, each on the record of its case.
TEST_F(MainCommandsTest, ClustersSavedAsAModelAndAsAVariable) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TextProcessingSettings& t = textSettings();
  t.CategorizationActive = false;
  t.ForceInclude = 1;
  t.MinStat = 1;
  t.MaxPct = 99;
  w->RefreshOptionControls();
  programState().ResultsOutOfDate = true;
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 4; }));
  ASSERT_TRUE(w->setActivePage(PageDendro));
  TDendrogram* d = Dendrogram();
  ASSERT_NE(d, nullptr);
  // Confirms the naming dialogs: TSaveClusterDlg by accept, the case-cluster dialog by BitBtn1.
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<TSaveClusterDlg*>(modal)) dialog->accept();
    if (auto* dialog = qobject_cast<TSaveCaseClusterDlg*>(modal)) dialog->BitBtn1->click();
  });

  // Words first: "Save cluster as dictionary" names the clusters and saves them as a model.
  d->DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(dendrogramWindow().matrixRead);
  d->NbCluster->setValue(3);
  // The lines expected for three clusters; the saved model's tree must have as many tab lines.
  const QStringList expected = d->ClusterDictionaryLines(2);
  const QString model = test::freshFolder("cluster-model") + "/clusters";
  // The chosen name gets ".vmodel", and the saved model becomes the current one.
  script_->files.push_back(model);
  closer.start();
  d->SaveClusterBtn->click();
  closer.stop();
  ASSERT_TRUE(QFileInfo::exists(model + ".vmodel"));
  EXPECT_EQ(programState().CurrentModelFile, model + ".vmodel");
  EXPECT_EQ(currentModel().tree.toTabLines().size(), expected.size());

  d->DendroNotebook->setCurrentIndex(0);
  // ClusterRecords is checked on page 0; going back to page 1 rebuilds the matrix in case mode.
  d->ClusterRecords->setChecked(true);
  d->DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(dendrogramWindow().matrixRead);
  ASSERT_TRUE(dendrogramWindow().options.caseMode);
  d->NbCluster->setValue(2);
  ASSERT_FALSE(d->SaveCaseClusterBtn->isHidden());
  // There is no CLUSTER field before the save.
  ASSERT_FALSE(DM().FieldExists("CLUSTER"));
  closer.start();
  d->SaveCaseClusterBtn->click();
  closer.stop();
  ASSERT_TRUE(DM().FieldExists("CLUSTER"));
  // Each assigned record's CLUSTER value equals its cluster number, and exactly two clusters are
  // used.
  const auto assigned =
      CaseClusterAssignments(cooccurrenceResults().caseLabels, dendrogramWindow().ItemCluster);
  ASSERT_FALSE(assigned.empty());
  std::set<int> clusters;
  for (const auto& [record, cluster] : assigned) {
    DM().GoToRecord(record);
    EXPECT_EQ(DM().GetFieldAsString("CLUSTER"), QString::number(cluster)) << record;
    clusters.insert(cluster);
  }
  EXPECT_EQ(clusters.size(), 2u);
}

// "Perform crosstab on cluster solution": the clusters become the categories of a run
// on a temporary engine instance, the crosstab window shows it modally, and the main
// instance, the docked crosstab and the cut come back.
TEST_F(MainCommandsTest, CrosstabOfTheClusterSolution) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TextProcessingSettings& t = textSettings();
  t.CategorizationActive = false;
  t.ForceInclude = 1;
  t.MinStat = 1;
  t.MaxPct = 99;
  w->RefreshOptionControls();
  programState().ResultsOutOfDate = true;
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 4; }));
  ASSERT_TRUE(w->setActivePage(PageDendro));
  TDendrogram* d = Dendrogram();
  ASSERT_NE(d, nullptr);
  d->DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(dendrogramWindow().matrixRead);
  d->NbCluster->setValue(3);
  QStringList clusters;
  // Lines starting with a tab are members; the others name clusters, upper-cased for comparison.
  for (const QString& line : d->ClusterDictionaryLines(1))
    if (!line.startsWith(u'\t')) clusters << line.toUpper();
  ASSERT_EQ(clusters.size(), 3);
  ASSERT_TRUE(d->CrosstabBtn->isEnabled());
  TCrosstabDlg* crosstab = CrosstabDlg();
  ASSERT_NE(crosstab, nullptr);
  QString shown;
  int instance = 0, mode = 0;
  QStringList categories;
  // The naming dialog comes first, the crosstab only after the run on the clusters: both are
  // waited for, however long the run takes.
  QTimer closer;
  closer.setInterval(20);
  // Accepts the naming dialog, then waits until the crosstab is visible and application-modal.
  // While it is up, the timer reads the temporary instance, the run mode and the included items.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<TSaveClusterDlg*>(modal)) {
      dialog->accept();
      return;
    }
    TCrosstabDlg* shownCrosstab = CrosstabDlg();
    if (!shownCrosstab || !shownCrosstab->isVisible() ||
        shownCrosstab->windowModality() != Qt::ApplicationModal)
      return;
    closer.stop();
    shown = QString::fromLatin1(shownCrosstab->metaObject()->className());
    instance = programState().TemporaryInstanceId;
    mode = runState().EngineRunMode;
    const FastStringList& items = runState().IncludedItems;
    for (int i = 0; i < items.Count(); ++i) categories << items[i].toUpper();
    shownCrosstab->close();
  });
  closer.start();
  d->CrosstabBtn->click();
  closer.stop();
  EXPECT_EQ(shown, "vx::TCrosstabDlg");
  EXPECT_NE(instance, 0);
  // During the crosstab, the run mode is 2 and the instance is nonzero; every cluster name is
  // among the categories.
  EXPECT_EQ(mode, 2);
  for (const QString& cluster : clusters)
    EXPECT_TRUE(categories.contains(cluster)) << cluster.toStdString();
  // Afterwards the instance and mode are 0 and the temporary dictionary lines are empty. The
  // crosstab is back on the main page, and NbCluster still holds 3.
  EXPECT_EQ(programState().TemporaryInstanceId, 0);
  EXPECT_EQ(runState().EngineRunMode, 0);
  EXPECT_TRUE(programState().TemporaryDictionaryLines.isEmpty());
  EXPECT_EQ(crosstab->parentWidget(), w->page(PageCrosstab));
  EXPECT_EQ(d->NbCluster->value(), 3);
}

// The statistics window's two charts in the program: a numeric variable of many values
// opens on the histogram, a short list on bars, a long text list is refused; the crosstab
// becomes one series per row.
TEST_F(MainCommandsTest, StatisticsTablesOpenTheirChartWindows) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  const VariableStatisticsCharts& charts = variableStatisticsCharts();
  ASSERT_TRUE(charts.chartFrequencies && charts.chartCrosstab);
  FrequencyResult many;
  many.variable = "SCORE";
  many.isNumeric = true;
  // 150 numeric values, 0 to 149, each counted once.
  for (int v = 0; v < 150; ++v) many.values.push_back({QString::number(v), QString::number(v), 1});
  many.valid = 150;
  std::vector<int> kinds;
  std::vector<bool> barsOffered;
  // Records each window's kind and whether vertical bars are offered; the histogram offers none.
  VariableChartModalRunner() = [&](TChartFreqDlg& d) {
    kinds.push_back(d.Kind());
    barsOffered.push_back(!d.isVBar->isHidden());
    if (d.Kind() == kVariableHistogram) {
      EXPECT_DOUBLE_EQ(d.Classes().width, 7);  // 0 to 149: r = 7.45, 22 classes up to 154
      EXPECT_EQ(d.Counts().leftOut, 0);
    }
  };
  charts.chartFrequencies(many, many.values);
  FrequencyResult few = many;
  few.values.resize(5);
  few.valid = 5;
  // Five values open on vertical bars.
  charts.chartFrequencies(few, few.values);
  FrequencyResult words;
  words.variable = "NAME";
  for (int v = 0; v < 101; ++v) words.values.push_back({"w" + QString::number(v), "w", 1});
  // 101 text values are refused with a message and no window, so only two kinds are recorded.
  charts.chartFrequencies(words, words.values);
  VariableChartModalRunner() = [](TChartFreqDlg& d) { d.exec(); };
  EXPECT_EQ(kinds, (std::vector<int>{kVariableHistogram, kVariableVerticalBars}));
  EXPECT_EQ(barsOffered, (std::vector<bool>{false, true}));
  EXPECT_TRUE(script_->texts("message").contains("Too many values to chart."));

  // A date variable grouped by days: the classes are labelled with dates.
  FrequencyResult dates;
  dates.variable = "WHEN";
  dates.isDate = true;
  // Grouping by days, over the 28 days of February.
  dateGrouping().currentType = kDays;
  for (int d = 1; d <= 28; ++d)
    dates.values.push_back({QDate(2020, 2, d).toString(DM().ShortDateFormat), QString(), 1});
  dates.valid = 28;
  QStringList dateLabels;
  VariableChartModalRunner() = [&](TChartFreqDlg& d) {
    // Switches to the histogram and reads the horizontal category labels.
    d.isHistogramClick(true);
    for (QAbstractAxis* axis : d.chart()->axes(Qt::Horizontal))
      if (auto* c = qobject_cast<QBarCategoryAxis*>(axis)) dateLabels = c->categories();
  };
  charts.chartFrequencies(dates, dates.values);
  VariableChartModalRunner() = [](TChartFreqDlg& d) { d.exec(); };
  ASSERT_FALSE(dateLabels.isEmpty());
  // 28 days make 28 classes of one day, so the width grows to 1.5 days and the first
  // class starts half a day before the first date.
  EXPECT_EQ(dateLabels[0], QDate(2020, 1, 31).toString(DM().ShortDateFormat));
  EXPECT_EQ(dateLabels[2], QDate(2020, 2, 3).toString(DM().ShortDateFormat));

  // The chart goes to the report as a chart page.
  std::vector<TableChartData> shown;
  const bool reportOpen = reportStores().DB1.isOpen();
  const int pagesBefore = reportOpen ? reportStores().DB1.pageCount() : 0;
  // Keep1Click keeps the crosstab chart, adding it to the report.
  TableChartModalRunner() = [&](TGraphDlg& g) {
    shown.push_back(g.Data());
    g.Keep1Click();
  };
  // The first row is the heading; each other row becomes a series. The empty cell of "b" counts as
  // 0, so its values are {0, 50}. The percent signs set percent, and "B" becomes the point title.
  charts.chartCrosstab({{"", "1", "2"}, {"a", "10.0%", "90.0%"}, {"b", "", "50.0%"}}, "Row percent",
                       "B");
  TableChartModalRunner() = [](TGraphDlg& g) { g.exec(); };
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].seriesCount(), 2);
  EXPECT_EQ(shown[0].series[1].values, (std::vector<double>{0, 50}));
  EXPECT_EQ(shown[0].pointTitle, "B");
  EXPECT_TRUE(shown[0].percent);
  // A page is added only when a report is open, titled "Barchart Row percent by B".
  if (reportOpen) {
    ASSERT_EQ(reportStores().DB1.pageCount(), pagesBefore + 1);
    const ReportPage page = reportStores().DB1.pages(true).back();
    EXPECT_EQ(page.title(), "Barchart Row percent by B");
    EXPECT_EQ(page.PageType, PageChart);
    EXPECT_TRUE(page.PageContent.contains("\"a\""));
  }
}

// The " Contrast" page of the co-occurrence window: the current matrix saved to a
// ".vmtx" file, compared with itself, then undocked when the page is shown again.
TEST_F(MainCommandsTest, ContrastPageSavesAndComparesMatrixFiles) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TextProcessingSettings& t = textSettings();
  t.CategorizationActive = false;
  t.ForceInclude = 1;
  t.MinStat = 1;
  t.MaxPct = 99;
  w->RefreshOptionControls();
  programState().ResultsOutOfDate = true;
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 4; }));
  ASSERT_TRUE(w->setActivePage(PageDendro));
  TDendrogram* d = Dendrogram();
  ASSERT_NE(d, nullptr);
  // The contrast tab is enabled once a matrix exists.
  ASSERT_TRUE(d->DendroNotebook->isTabEnabled(d->DendroNotebook->indexOf(d->ContrastPage)));
  const QString file = test::freshFolder("contrast") + "/Sample matrix.vmtx";
  bool choiceSeen = false;
  // Showing the contrast page opens the comparison choice modally. Inside it, the current matrix
  // is saved to the file and then compared with that same file. A nested timer confirms the group
  // label dialog that compare opens. The name is pushed twice because each file dialog takes one.
  QTimer::singleShot(0, [&] {
    auto* choice = qobject_cast<TMatrixComparisonDlg*>(QApplication::activeModalWidget());
    if (!choice) return;
    choiceSeen = true;
    script_->files.push_back(file);
    choice->SaveFileBtn->click();
    script_->files.push_back(file);
    QTimer::singleShot(0, [] {
      if (auto* labels = qobject_cast<TGroupLabelDlg*>(QApplication::activeModalWidget()))
        labels->OKBtn->click();
    });
    choice->CompareFileBtn->click();
  });
  d->DendroNotebook->setCurrentWidget(d->ContrastPage);
  EXPECT_TRUE(choiceSeen);
  ASSERT_TRUE(QFile::exists(file));
  const ComparisonRunState& s = matrixComparison();
  // The first matrix is labelled with the file's base name and the second "Current"; both have the
  // same dimension and data.
  EXPECT_EQ(s.first.SLabel, "Sample matrix");
  EXPECT_EQ(s.second.SLabel, "Current");
  EXPECT_EQ(s.first.Dimension, s.second.Dimension);
  EXPECT_EQ(s.first.Data, s.second.Data);
  TCompareMatrixDlg* c = CompareMatrixDlg();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isDocked());
  EXPECT_EQ(c->parentWidget(), d->ContrastPage);
  // Leaving the page and showing it again undocks the comparison window and clears the first
  // matrix.
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(w->setActivePage(PageDendro));
  EXPECT_FALSE(c->isDocked());
  EXPECT_EQ(matrixComparison().first.Dimension, 0);
}

TEST_F(MainCommandsTest, WordGridChartsTheSelectedRows) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TWordGrid* grid = w->WordGrid;
  auto* chartCommand = grid->PopupMenu1->findChild<QAction*>("Chartselectedrows1");
  ASSERT_NE(chartCommand, nullptr);
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 0; }));
  grid->clearSelection();
  grid->PopupMenu1->aboutToShow();
  EXPECT_FALSE(chartCommand->isEnabled());  // nothing chosen
  const int rows = std::min(3, wordGridModel().rowCount());
  // Up to three whole rows are selected.
  grid->selectionModel()->select(
      QItemSelection(grid->model()->index(0, 0), grid->model()->index(rows - 1, 0)),
      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  grid->PopupMenu1->aboutToShow();
  ASSERT_TRUE(chartCommand->isEnabled());
  EXPECT_EQ(modalOpenedBy([chartCommand] { chartCommand->trigger(); }), "vx::TBarChartDlg");
  auto* window = qobject_cast<TBarChartDlg*>(FormVariable("BarChartDlg"));
  ASSERT_NE(window, nullptr);
  // One point per selected row, with label and value taken from the grid.
  ASSERT_EQ(int(window->Data().points.size()), rows);
  EXPECT_EQ(window->Kind(), kVerticalBars);  // fewer than 15 rows
  EXPECT_EQ(window->Data().points[0].label, wordGridModel().rowAt(0).text);
  EXPECT_DOUBLE_EQ(window->Data().points[0].value, wordGridModel().rowAt(0).frequency);
}

TEST_F(MainCommandsTest, AutocodingAndTheListOfCasesOpenFromTheirCommands) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->setActivePage(PageFrequency));
  ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 0; }));
  QToolButton* autocode = w->FrequencyBar->AutocodeBtn;
  // Refreshes the bar's buttons for the current results and rights.
  w->FrequencyBar->CheckIfButtonsAvailable();
  EXPECT_FALSE(autocode->isHidden());
  // The sample keeps its documents as RTF blobs and categorizes: autocoding may run.
  ASSERT_TRUE(autocode->isEnabled());
  EXPECT_EQ(modalOpenedBy([autocode] { autocode->click(); }), "vx::TApplyAllCodes");
  // Without the right to edit documents it may not.
  ApplySecuritySettings("Reader", QString(3, u'1') + QString(27, u'0'));
  w->FrequencyBar->CheckIfButtonsAvailable();
  EXPECT_FALSE(autocode->isEnabled());
  // The dendrogram's cases go to the list of cases.
  ASSERT_TRUE(bool(cooccurrenceLinks().listCases));
  const QChar us(31);
  // A case number between two separator characters (code 31) opens the list of cases.
  EXPECT_EQ(modalOpenedBy([us] { cooccurrenceLinks().listCases(us + QString("1") + us); }),
            "vx::TCaseListDlg");
}

// --- Routines of the main window's units ----------------------------------------------------

TEST(MainRoutines, VariableLabelsAndWeightVariables) {
  // The program-wide list is moved aside and restored at the end, so the test can fill in four
  // variables of its own.
  VariableList& list = variableList();
  VariableList kept = std::move(list);
  list = VariableList();
  for (const char* name : {"R3C_N0", "AGE", "NAME", "SCORE"}) list.append(QString(name));
  list[1].FieldType = 3;
  list[1].ShortDesc = "Age in years";
  list[2].FieldType = 1;
  list[3].FieldType = 6;
  list[0].FieldType = 1;
  const struct {
    const char* name;
    bool withName;
    const char* label;
  } rows[] = {{"AGE", false, "Age in years"},
              {"AGE", true, "AGE - Age in years"},
              {"age", true, ""},  // names are compared exactly
              {"SCORE", true, ""},
              {"NONE", false, ""}};
  // With withName false, a label is the description alone; with it true, it is "NAME -
  // description". Names compare exactly. A variable with no description gives empty even when the
  // name is asked for, and so does an unknown name.
  for (const auto& r : rows)
    EXPECT_EQ(GetVariableLabel(r.name, r.withName), QString(r.label)) << r.name;
  // Only AGE and SCORE, of types 3 and 6, are offered; NAME and R3C_N0, of type 1, are not.
  EXPECT_EQ(WeightVariableNames(), (QStringList{"AGE", "SCORE"}));
  list = std::move(kept);
}

TEST(MainRoutines, DropPanelWidthsAreReadOnlyWhenRemembered) {
  test::ResetProgramWideState();
  const QString ini = test::freshFolder("drop") + "/verbolex.ini";
  programFolders().ProgramIniFile = ini;
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Widths are stored, but there is no KEEP key yet.
  f.write("[DROP PANEL]\r\nFREQUENCY=180\r\nTOPICS=90\r\n");
  f.close();
  // Without KEEP the stored widths are ignored, and the default of 25 is returned.
  DropPanelWidths w = ReadDropPanelWidths();
  EXPECT_FALSE(w.remember);
  EXPECT_EQ(w.frequency, 25);
  // KEEP=1 makes the stored widths count and sets IsRememberPanelSizes. A width not stored, such
  // as phrases, still falls back to 25.
  TIniFile(ini).WriteString("DROP PANEL", "KEEP", "1");
  w = ReadDropPanelWidths();
  EXPECT_TRUE(w.remember);
  EXPECT_TRUE(windowSettings().dialog.IsRememberPanelSizes);
  EXPECT_EQ(w.frequency, 180);
  EXPECT_EQ(w.topics, 90);
  EXPECT_EQ(w.phrases, 25);
}

TEST(MainRoutines, CheckTreeFromTabIndentedLines) {
  const QString file = test::freshFolder("tree") + "/tree.txt";
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A byte order mark, CRLF endings, leading tabs for depth and a blank line between the groups.
  f.write("\xEF\xBB\xBFPEOPLE\r\n\tMOTHER\r\n\tFATHER\r\n\t\tDAD\r\n\r\nPLACES\r\n\tBATH\r\n");
  f.close();
  QTreeWidget tree;
  QString journal;
  LoadCheckTreeFromText(&tree, file, [&journal](const QString& name) { journal = name; });
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  EXPECT_EQ(tree.topLevelItem(0)->text(0), "PEOPLE");
  EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(tree.topLevelItem(0)->child(1)->child(0)->text(0), "DAD");
  EXPECT_EQ(tree.topLevelItem(1)->child(0)->text(0), "BATH");
  // Items are user-checkable and start unchecked. The first top item becomes current, and the
  // callback receives the file name.
  EXPECT_EQ(tree.topLevelItem(0)->child(0)->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(tree.topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);
  EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0));
  EXPECT_EQ(journal, file);
  // A missing file throws.
  EXPECT_THROW(LoadCheckTreeFromText(&tree, file + ".missing"), std::exception);
}

TEST(MainRoutines, ControlsPlacedAfterTheirCaptions) {
  QWidget form;
  QLabel label("Percent decimal places:", &form);
  label.move(10, 0);
  const int text = label.fontMetrics().horizontalAdvance(label.text());
  // A label ends at its left + text width + 4, here 10 + width + 4.
  EXPECT_EQ(ControlTextRight(&label), 10 + text + 4);
  QRadioButton radio("Windows default", &form);
  radio.move(5, 0);
  // A radio button adds 25 for its indicator.
  EXPECT_EQ(ControlTextRight(&radio),
            5 + radio.fontMetrics().horizontalAdvance("Windows default") + 25);
  QComboBox combo(&form);
  combo.setGeometry(20, 0, 100, 20);
  // A combo box ends at its right edge + 4: 20 + 100 + 4 = 124.
  EXPECT_EQ(ControlTextRight(&combo), 124);
  QCheckBox box("&Flat tables", &form);
  box.move(0, 0);
  // A checkbox's & mnemonic is not measured, and 22 is added.
  EXPECT_EQ(ControlTextRight(&box), box.fontMetrics().horizontalAdvance("Flat tables") + 22);

  QPushButton button("A rather long caption", &form);
  button.resize(20, 20);
  const int needed = button.fontMetrics().horizontalAdvance(button.text()) + 10;
  // A button needs its text width + 10. It only grows unless the second argument asks for an exact
  // fit.
  EXPECT_EQ(FitControlToCaption(&button, false), needed);
  button.resize(needed + 40, 20);
  EXPECT_EQ(FitControlToCaption(&button, false), needed + 40);  // wide enough already
  EXPECT_EQ(FitControlToCaption(&button, true), needed);
  combo.addItems({"a", "a much longer entry"});
  // A combo box fits its longest item + 30.
  EXPECT_EQ(FitControlToCaption(&combo, true),
            combo.fontMetrics().horizontalAdvance("a much longer entry") + 30);
}

TEST(MainRoutines, NarrowDropPanelKeepsItsSplitterOnTheRight) {
  QSplitter splitter;
  splitter.resize(600, 300);
  auto* grid = new QWidget;
  auto* panel = new QWidget;
  splitter.addWidget(grid);
  splitter.addWidget(panel);
  // Grid 520 and panel 80, out of 600.
  splitter.setSizes({520, 80});
  splitter.show();
  const int narrow = panel->width();
  ASSERT_LE(narrow, 100);
  // The narrow panel is moved to the first position and keeps its width.
  FixDropPanelWidth(panel, &splitter);
  EXPECT_EQ(splitter.indexOf(panel), 0);
  EXPECT_EQ(panel->width(), narrow);
  splitter.setSizes({300, 300});
  const QList<int> wide = splitter.sizes();
  // widget(1) is now the grid at 300 wide, and a wide widget is left where it is.
  FixDropPanelWidth(splitter.widget(1), &splitter);  // a wide panel is left alone
  EXPECT_EQ(splitter.sizes(), wide);
  EXPECT_EQ(splitter.indexOf(panel), 0);
}

TEST(MainRoutines, RecomputeButtonsHiddenDuringLongWork) {
  int hidden = 0;
  test::ScopedInteraction script;
  StatusBarSink sink;
  sink.HideRecomputeButtons = [&hidden] { ++hidden; };
  setStatusBarSink(sink);
  // Calls the sink once and writes the status text "0: ".
  HideRecomputeButtons();
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(script->statusTexts.value(0), "0: ");
  setStatusBarSink({});

  QStringList list;
  // Splits on the given character. A null list is accepted and nothing happens.
  SetListFromDelimitedRef(&list, "a;b;c", u';');
  EXPECT_EQ(list, (QStringList{"a", "b", "c"}));
  SetListFromDelimitedRef(nullptr, "a;b", u';');  // nothing to fill
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Makes the record current as a side effect, then returns the text of its document.
QString caseDocument(const QString& field, int record) {
  DM().GoToRecord(record);
  return ReadDocumentForEditing(field).text;
}

TEST_F(MainCommandsTest, EditDocumentShowsCasesAndStoresOnlyEdits) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  TMainCommands* c = w->commands;
  c->MainPopup->aboutToShow();
  ASSERT_TRUE(c->Editdocument1->isEnabled());
  const QString field = programState().ChosenTextVariables.value(0);
  ASSERT_FALSE(field.isEmpty());
  const int count = DM().GetRecordCount();
  ASSERT_GE(count, 3);
  // The first three cases hold "zebra one, Zebra two; zebras N".
  for (int r = 1; r <= 3; ++r) {
    DM().GoToRecord(r);
    StoreEditedDocument(field, QStringLiteral("zebra one, Zebra two; zebras %1").arg(r));
  }
  DM().GoToRecord(1);

  bool ran = false;
  // The viewer is modal, so all of its steps run from this timer inside its loop.
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    ran = true;
    EXPECT_TRUE(v->Fmemo->isVisible());
    EXPECT_FALSE(v->Notebook->isTabVisible(v->Notebook->indexOf(v->PageEdit)));
    EXPECT_EQ(v->Notebook->tabText(0), " Edit / Highlight ");
    EXPECT_EQ(v->Panel10->text(), QStringLiteral("1 / %1").arg(count));
    EXPECT_EQ(v->Fmemo->toPlainText(), "zebra one, Zebra two; zebras 1");
    v->NextBtn->click();
    EXPECT_EQ(v->Fmemo->toPlainText(), "zebra one, Zebra two; zebras 2");
    // A new cursor on the document sits at 0, so "Edited " goes at the start of case 2.
    QTextCursor edit(v->Fmemo->document());
    edit.insertText("Edited ");
    v->PriorBtn->click();  // leaving the case stores its edit
    EXPECT_EQ(v->Panel10->text(), QStringLiteral("1 / %1").arg(count));

    v->FindText->setText("zebra");
    v->WholeWord->setChecked(true);
    // Whole-word search: the first match is at 0.
    v->FindBtn->click();
    EXPECT_EQ(v->Fmemo->textCursor().selectionStart(), 0);
    v->ReplaceText->setText("horse");
    // Replace All works on every case. "zebra" and "Zebra" become horse, while "zebras" is not a
    // whole-word match. That is two in each of the three cases, six in all, and the viewer is back
    // on case 1.
    v->ReplaceAllBtn->click();
    EXPECT_EQ(v->Fmemo->toPlainText(), "horse one, horse two; zebras 1");
    EXPECT_EQ(v->Panel10->text(), QStringLiteral("1 / %1").arg(count));

    v->LastBtn->click();
    EXPECT_EQ(v->Panel10->text(), QStringLiteral("%1 / %1").arg(count));
    v->FirstBtn->click();
    // The text marks act on the memo's selection.
    v->Fmemo->selectAll();
    // JoinHyphens turns the spaces of the selection into hyphens.
    v->JoinHyphens->trigger();
    EXPECT_EQ(v->Fmemo->toPlainText(), "horse-one,-horse-two;-zebras-1");
    v->CancelBtn->click();  // drops the unstored join
  });
  c->Editdocument1->trigger();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(script_->texts("message").contains("6 replacements"));
  EXPECT_EQ(caseDocument(field, 1), "horse one, horse two; zebras 1");
  EXPECT_EQ(caseDocument(field, 2), "Edited horse one, horse two; zebras 2");
  EXPECT_EQ(caseDocument(field, 3), "horse one, horse two; zebras 3");

  // Without the document-editing right the viewer only shows.
  script_->clear();
  // Without the right the memo is read-only and Replace All is disabled. Neither the inserted text
  // nor a direct ReplaceAll is stored or reported, even after OK.
  currentUser().flags.CanEditDocuments = false;
  DM().GoToRecord(3);
  ran = false;
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    ran = true;
    EXPECT_TRUE(v->Fmemo->isReadOnly());
    EXPECT_FALSE(v->ReplaceAllBtn->isEnabled());
    QTextCursor edit(v->Fmemo->document());
    edit.insertText("Sneaked ");
    v->ReplaceAll();
    v->OkBtn->click();
  });
  mainWindowHooks().EditDocument();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(script_->texts("message").isEmpty());
  EXPECT_EQ(caseDocument(field, 3), "horse one, horse two; zebras 3");
}

TEST_F(MainCommandsTest, EditDocumentMarksTheModelWords) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  const QString field = programState().ChosenTextVariables.value(0);
  DM().GoToRecord(1);
  StoreEditedDocument(field, QStringLiteral("The economy of the united states"));
  // A finished analysis: two categories, one with colour codes.
  activeModel().ModelItemList = {{"ECONOM*", "ECONOMY"}, {"UNITED_STATES", "PLACES"}};
  FastStringList& included = runState().IncludedItems;
  included.Clear();
  included.AddItemWithValues("ECONOMY", 1, 1);
  // Colour codes per item: ECONOMY has background 0x0000FF and text 0xFFFFFF, PLACES has
  // background -1. The test expects 0x0000FF to show as red.
  included.SetValue(0, kItemBackgroundColumn, 0x0000FF);
  included.SetValue(0, kItemTextColumn, 0xFFFFFF);
  included.AddItemWithValues("PLACES", 1, 1);
  included.SetValue(1, kItemBackgroundColumn, -1);
  runState().LeftoverWords.Clear();
  runState().LeftoverWords.Add("ECONOMY");
  SaveWordColors(included);  // the viewer reads the colour codes from the options file

  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    ran = true;
    // Three entries: "<all categories>", then the two categories.
    ASSERT_EQ(v->CategoryBox->count(), 3);
    EXPECT_EQ(v->CategoryBox->itemText(0), "<all categories>");
    v->CategoryBox->setCurrentIndex(0);
    const auto marks = [v] {
      std::map<QString, QColor> out;
      for (const MemoKeyword& k : v->Fmemo->keywords()) out[k.text] = k.background;
      return out;
    };
    const QColor window = v->Fmemo->palette().color(QPalette::Base);
    // Under all categories, ECONOMY gets its saved red and PLACES, at -1, the window background.
    // The model's underscore shows as a space.
    auto m = marks();
    EXPECT_EQ(m["ECONOMY"], QColor(Qt::red));
    EXPECT_EQ(m["UNITED STATES"], window);
    // Both are found in the text, whole words, letter case aside.
    EXPECT_EQ(v->Fmemo->matches(v->Fmemo->toPlainText()).size(), 2u);
    // Choosing PLACES marks its words yellow and gives other words the window colour.
    v->CategoryBox->setCurrentText("PLACES");
    m = marks();
    EXPECT_EQ(m["UNITED STATES"], QColor(Qt::yellow));
    EXPECT_EQ(m["ECONOMY"], window);
    v->reject();
  });
  w->commands->MainPopup->aboutToShow();
  w->commands->Editdocument1->trigger();
  EXPECT_TRUE(ran);
}

// The popup's dictionary and context entries hand the word under the caret on.
TEST_F(MainCommandsTest, EditDocumentSendsWordsToListsAndContext) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  const QString field = programState().ChosenTextVariables.value(0);
  DM().GoToRecord(1);
  StoreEditedDocument(field, QStringLiteral("The new york fiscal deficit"));
  QStringList categorized;
  // Categorization collects the requested items. The exclusion wrapper records each word and
  // forwards it to the real hook, so the model's list changes too. The context hook only records.
  addWordsHooks().showAddWords = [&categorized](const AddWordsRequest& r) {
    categorized << r.items;
    return true;
  };
  QStringList excluded;
  const auto exclude = kwicHost().addToExclusion;
  ASSERT_TRUE(bool(exclude));
  kwicHost().addToExclusion = [&](const QString& word) {
    excluded << word;
    exclude(word);
  };
  QStringList inContext;
  const auto context = kwicHost().showWordInContext;
  ASSERT_TRUE(bool(context));
  kwicHost().showWordInContext = [&](const QString& word, QPoint) { inContext << word; };

  const auto select = [](TFieldEditor* v, int from, int to) {
    QTextCursor c = v->Fmemo->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    v->Fmemo->setTextCursor(c);
  };
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    ran = true;
    v->PopupMenu1->aboutToShow();
    EXPECT_TRUE(v->ToCategories->isEnabled());
    EXPECT_TRUE(v->ToExclusion->isEnabled());
    EXPECT_TRUE(v->KeyWordInContext->isEnabled());
    select(v, 5, 12);  // "new yor": widened to whole words
    // The widened selection goes to the categories upper-cased, with an underscore for the space.
    v->ToCategories->trigger();
    select(v, 15, 15);  // caret inside "fiscal"
    v->ToExclusion->trigger();
    // Positions 22 to 24 lie inside "deficit", which goes to the context as written.
    select(v, 22, 24);
    v->KeyWordInContext->trigger();  // closes the viewer
  });
  w->commands->MainPopup->aboutToShow();
  w->commands->Editdocument1->trigger();
  ASSERT_TRUE(ran);
  EXPECT_EQ(categorized, QStringList({"NEW_YORK"}));
  EXPECT_EQ(excluded, QStringList({"FISCAL"}));
  EXPECT_TRUE(currentModel().exclusionList.contains("FISCAL"));
  EXPECT_EQ(inContext, QStringList({"deficit"}));
  kwicHost().addToExclusion = exclude;
  kwicHost().showWordInContext = context;
  // Hooks restored; the add-words hook is left empty for the check below.
  addWordsHooks().showAddWords = nullptr;

  // Without the hook the categorization entry stays disabled.
  ran = false;
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    ran = true;
    v->PopupMenu1->aboutToShow();
    EXPECT_FALSE(v->ToCategories->isEnabled());
    v->reject();
  });
  w->commands->Editdocument1->trigger();
  EXPECT_TRUE(ran);
}

TEST_F(MainCommandsTest, EditDocumentSpellChecksOneAndAllCases) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  const QString field = programState().ChosenTextVariables.value(0);
  const int count = DM().GetRecordCount();
  ASSERT_GE(count, 3);
  for (int r = 1; r <= count; ++r) {
    DM().GoToRecord(r);
    // Each case reads "teh cat sat X", X being the letter r % 26 places after 'a', so case 1 ends
    // in "b".
    StoreEditedDocument(field, QStringLiteral("teh cat sat %1").arg(QChar(u'a' + r % 26)));
  }
  DM().GoToRecord(1);
  SpellerState& spelling = spellerState();
  // A speller knowing three words. needsRebuild false keeps this speller from being rebuilt.
  spelling.speller = std::make_unique<TTwSpeller>();
  spelling.speller->AddWords({"THE", "CAT", "SAT"}, true);
  spelling.needsRebuild = false;
  QStringList asked;
  const auto saved = spellCheckRunner();
  // "teh" gets Change All; any other unknown word gets Ignore All.
  spellCheckRunner() = [&](QDialog& d) {
    auto& dlg = static_cast<TSpellCheckDlg&>(d);
    asked << dlg.NotFound->text();
    if (dlg.NotFound->text() == "teh")
      dlg.BtnChangeAll->click();
    else
      dlg.btnIgnoreAll->click();
    return d.result();
  };

  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    ran = true;
    // Checking one case fixes "teh" after a single question.
    v->SpellCheckBtn->click();
    EXPECT_EQ(v->Fmemo->toPlainText(), "the cat sat b");
    EXPECT_EQ(asked.count("teh"), 1);
    // Checking all cases visits every one and ends on the last.
    v->SpellCheckAllBtn->click();
    EXPECT_EQ(v->Panel10->text(), QStringLiteral("%1 / %1").arg(count));
    v->OkBtn->click();
  });
  w->commands->MainPopup->aboutToShow();
  w->commands->Editdocument1->trigger();
  ASSERT_TRUE(ran);
  // "Change All" carries from case to case; each case is stored.
  EXPECT_EQ(asked.count("teh"), 2);
  // The all-cases run ends with "Finished".
  EXPECT_TRUE(script_->texts("message").contains("Finished"));
  for (int r : {1, 2, count})
    EXPECT_EQ(caseDocument(field, r), QStringLiteral("the cat sat %1").arg(QChar(u'a' + r % 26)));
  spellCheckRunner() = saved;

  // Without the document-editing right nothing is offered that would be thrown away.
  currentUser().flags.CanEditDocuments = false;
  ran = false;
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    ran = true;
    EXPECT_FALSE(v->SpellCheckBtn->isEnabled());
    EXPECT_FALSE(v->SpellCheckAllBtn->isEnabled());
    EXPECT_FALSE(v->OpenBtn->isEnabled());
    EXPECT_FALSE(v->CutBtn->isEnabled());
    EXPECT_FALSE(v->PasteBtn->isEnabled());
    EXPECT_FALSE(v->UndoBtn->isEnabled());
    EXPECT_FALSE(v->ImportBtn->isEnabled());
    v->reject();
  });
  mainWindowHooks().EditDocument();
  EXPECT_TRUE(ran);
}

TEST_F(MainCommandsTest, EditDocumentColourCodesAndFiles) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  const QString field = programState().ChosenTextVariables.value(0);
  DM().GoToRecord(1);
  StoreEditedDocument(field, QStringLiteral("The economy of the united states"));
  activeModel().ModelItemList = {{"ECONOM*", "ECONOMY"}, {"UNITED_STATES", "PLACES"}};
  FastStringList& included = runState().IncludedItems;
  included.Clear();
  included.AddItemWithValues("ECONOMY", 1, 1);
  included.AddItemWithValues("PLACES", 1, 1);
  // Colours come from the options file, not from what memory holds.
  included.SetValue(1, kItemBackgroundColumn, 0x00FF00);
  runState().LeftoverWords.Clear();
  runState().LeftoverWords.Add("ECONOMY");
  // The viewer's Save writes to "case" and Open reads "in.txt", in that order from the script.
  QTemporaryDir files;
  const QString saveTo = QDir(files.path()).filePath("case");
  const QString openFrom = QDir(files.path()).filePath("in.txt");
  {
    QFile f(openFrom);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Loaded economy\nsecond line");
  }
  script_->files = {saveTo, openFrom};
  // The colour chooser always returns red.
  TColorDlg::colourChooser() = [](const QColor&) { return QColor(Qt::red); };

  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    ran = true;
    const auto look = [v](const QString& text) {
      for (const MemoKeyword& k : v->Fmemo->keywords())
        if (k.text == text) return std::pair(k.foreground, k.background);
      return std::pair(QColor(), QColor());
    };
    v->CategoryBox->setCurrentIndex(0);
    const QColor window = v->Fmemo->palette().color(QPalette::Base);
    // UNITED STATES is black on the window background, since the options file holds no colours for
    // it.
    EXPECT_EQ(look("UNITED STATES"), std::pair(QColor(Qt::black), window));
    ASSERT_TRUE(v->ColorBtn->isVisible());
    ASSERT_TRUE(v->ColorBtn->isEnabled());

    // Red text for ECONOMY, kept by OK.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TColorDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->windowTitle(), "Color codes");
      ASSERT_EQ(d->ColorGrid->rowCount(), 2);
      // Row 0 is ECONOMY; both its text and background are set to red.
      d->ColorGrid->setCurrentCell(0, 0);
      d->FColor->click();
      d->BColor->click();
      EXPECT_EQ(d->ColorGrid->item(0, 0)->foreground().color(), QColor(Qt::red));
      d->OkBtn->click();
    });
    v->ColorBtn->click();
    EXPECT_EQ(look("ECONOMY"), std::pair(QColor(Qt::red), QColor(Qt::red)));
    {
      TIniFile ini(OptionsFileName());
      // Red is saved as 0x0000FF under both FColors and BColors.
      EXPECT_EQ(ini.ReadInteger("FColors", "ECONOMY", 0), 0x0000FF);
      EXPECT_EQ(ini.ReadInteger("BColors", "ECONOMY", 0), 0x0000FF);
    }
    // Clear and OK: every item plain, no key left.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TColorDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      // Clear removes every colour key.
      d->ClearBtn->click();
      d->OkBtn->click();
    });
    v->ColorBtn->click();
    EXPECT_EQ(look("ECONOMY"), std::pair(QColor(Qt::black), window));
    {
      TIniFile ini(OptionsFileName());
      for (const char* item : {"ECONOMY", "PLACES"}) {
        EXPECT_FALSE(ini.ValueExists("FColors", item));
        EXPECT_FALSE(ini.ValueExists("BColors", item));
      }
    }
    v->CategoryBox->setCurrentText("PLACES");
    // With one category shown, ColorBtn is disabled.
    EXPECT_FALSE(v->ColorBtn->isEnabled());

    // Save writes the current text to "case.TXT". Open then replaces the memo's text, and OK
    // stores it.
    v->SaveBtn->click();
    v->OpenBtn->click();
    EXPECT_EQ(v->Fmemo->toPlainText(), "Loaded economy\nsecond line");
    v->OkBtn->click();
  });
  w->commands->MainPopup->aboutToShow();
  w->commands->Editdocument1->trigger();
  ASSERT_TRUE(ran);
  QFile saved(saveTo + ".TXT");
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "The economy of the united states");
  EXPECT_EQ(caseDocument(field, 1), "Loaded economy\nsecond line");
  TColorDlg::colourChooser() = nullptr;
}

TEST_F(MainCommandsTest, EditDocumentVariablesGridEditsAValue) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  DM().GoToRecord(1);
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    ran = true;
    EXPECT_FALSE(v->DataGrid->isVisible());
    // ShowRecord opens the variables grid at least 300 wide.
    v->ShowRecord->click();
    ASSERT_TRUE(v->DataGrid->isVisible());
    EXPECT_GE(v->DataGrid->width(), 300);
    int year = -1;
    QStringList names;
    for (int r = 0; r < v->DataGrid->rowCount(); ++r) {
      names << v->DataGrid->item(r, 0)->text();
      if (names.last() == "YEAR:") year = r;
    }
    // Rows are named "NAME:". R3C_N0 is left out, and YEAR reads 1815 in case 1.
    EXPECT_FALSE(names.contains("R3C_N0:"));
    ASSERT_GE(year, 0);
    EXPECT_EQ(v->DataGrid->item(year, 1)->text(), "1815");
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TDataEdit*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->Label1->text(), "YEAR:");
      d->Edit1->setText("1816");
      d->OkBtn->click();
    });
    // A double-click opens the value editor. 1816 is shown at once. Next shows case 2's 1815, and
    // after OK, case 1 holds 1816.
    v->DataGrid->cellDoubleClicked(year, 1);
    EXPECT_EQ(v->DataGrid->item(year, 1)->text(), "1816");
    v->NextBtn->click();
    EXPECT_EQ(v->DataGrid->item(year, 1)->text(), "1815");
    v->OkBtn->click();
  });
  w->commands->MainPopup->aboutToShow();
  w->commands->Editdocument1->trigger();
  ASSERT_TRUE(ran);
  DM().GoToRecord(1);
  EXPECT_EQ(DM().GetFieldAsString("YEAR"), "1816");
}

// Sends only a key press, synchronously, with no release.
void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
}

// The anchor goes at from and the caret at to.
void selectInMemo(TFieldEditor* v, int from, int to) {
  QTextCursor c = v->Fmemo->textCursor();
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  v->Fmemo->setTextCursor(c);
}

TEST_F(MainCommandsTest, EditDocumentClipboardKeysAndFindDialog) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  const QString field = programState().ChosenTextVariables.value(0);
  const int count = DM().GetRecordCount();
  ASSERT_GE(count, 3);
  for (int r = 1; r <= 3; ++r) {
    DM().GoToRecord(r);
    StoreEditedDocument(field, QStringLiteral("zebra %1 walks").arg(r));
  }
  DM().GoToRecord(1);
  const auto position = [count](int r) { return QStringLiteral("%1 / %2").arg(r).arg(count); };

  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    ran = true;
    // The viewer's minimum width hint is at most 800.
    EXPECT_LE(v->minimumSizeHint().width(), 800);
    EXPECT_FALSE(v->UndoBtn->isEnabled());
    // Cut "zebra " and undo, copy "walks" (8 to 13), paste at 0 and undo.
    selectInMemo(v, 0, 6);
    v->CutBtn->click();
    EXPECT_EQ(v->Fmemo->toPlainText(), "1 walks");
    EXPECT_EQ(QApplication::clipboard()->text(), "zebra ");
    ASSERT_TRUE(v->UndoBtn->isEnabled());
    v->UndoBtn->click();
    EXPECT_EQ(v->Fmemo->toPlainText(), "zebra 1 walks");
    selectInMemo(v, 8, 13);
    v->CopyBtn->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "walks");
    selectInMemo(v, 0, 0);
    v->PasteBtn->click();
    EXPECT_EQ(v->Fmemo->toPlainText(), "walkszebra 1 walks");
    v->UndoBtn->click();

    // A typed letter makes the results out of date.
    programState().ResultsOutOfDate = false;
    selectInMemo(v, 0, 0);
    sendKey(v->Fmemo, Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(v->Fmemo->toPlainText(), "qzebra 1 walks");
    EXPECT_TRUE(programState().ResultsOutOfDate);
    v->UndoBtn->click();
    EXPECT_EQ(v->Fmemo->toPlainText(), "zebra 1 walks");

    // Ctrl+PageDown and Ctrl+PageUp move between cases.
    sendKey(v->Fmemo, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(v->Panel10->text(), position(2));
    EXPECT_EQ(v->Fmemo->toPlainText(), "zebra 2 walks");
    sendKey(v->Fmemo, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(v->Panel10->text(), position(1));

    // F3 repeats the search, on into the next case.
    v->FindText->setText("zebra");
    v->FindBtn->click();
    EXPECT_EQ(v->Fmemo->textCursor().selectedText(), "zebra");
    // F3 after the match at 0 continues into case 2 at 0.
    sendKey(v->Fmemo, Qt::Key_F3);
    EXPECT_EQ(v->Panel10->text(), position(2));
    EXPECT_EQ(v->Fmemo->textCursor().selectionStart(), 0);

    // The find-only dialog searches upwards, back into the case before.
    v->SearchBtn->click();
    ASSERT_NE(v->FindDialog2, nullptr);
    EXPECT_TRUE(v->FindDialog2->isVisible());
    EXPECT_EQ(v->FindWhat2->text(), "zebra");
    // Searching upwards for "WALKS", ignoring case, from case 2 goes back to case 1 at 8, just
    // after "zebra 1 ".
    v->FindWhat2->setText("WALKS");
    v->SearchUp2->setChecked(true);
    v->FindNext2->click();
    EXPECT_EQ(v->Panel10->text(), position(1));
    EXPECT_EQ(v->Fmemo->textCursor().selectionStart(), 8);
    // With Match Case on there is no match. The viewer stays on case 1 and reports "Search string
    // not found!".
    v->MatchCase2->setChecked(true);
    v->FindNext2->click();
    EXPECT_EQ(v->Panel10->text(), position(1));
    v->OkBtn->click();
  });
  w->commands->MainPopup->aboutToShow();
  w->commands->Editdocument1->trigger();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(script_->texts("message").contains("Search string not found!"));
  EXPECT_EQ(caseDocument(field, 1), "zebra 1 walks");
}

TEST_F(MainCommandsTest, EditDocumentPrintsImportsAndExportsRichText) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  const QString field = programState().ChosenTextVariables.value(0);
  DM().GoToRecord(1);
  ASSERT_EQ(DM().GetFieldType(field), ftBlob);
  QTextDocument formatted;
  formatted.setHtml("Plain <b>bold</b> end");
  // Stored as RTF, beginning "{\rtf".
  StoreEditedRichDocument(field, formatted);
  const QByteArray stored = ReadDocumentForEditing(field).rtf;
  ASSERT_TRUE(stored.startsWith("{\\rtf"));

  QTemporaryDir files;
  const QDir dir(files.path());
  const QString imported = dir.filePath("in.rtf");
  {
    QTextDocument source;
    source.setHtml("Imported <i>italic</i>");
    QFile f(imported);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(TextDocumentToRtf(source));
  }
  // Script files in order: the first export ("out", which gets ".rtf"), the second export
  // (out.txt), then the import.
  script_->files = {dir.filePath("out"), dir.filePath("out.txt"), imported};
  QStringList pdfs;
  // Redirects printing to numbered PDF files.
  TFieldEditor::printerSetup() = [&](QPrinter& printer) {
    pdfs << dir.filePath(QStringLiteral("print%1.pdf").arg(pdfs.size()));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfs.last());
  };

  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    ran = true;
    ASSERT_TRUE(v->richDocument());
    EXPECT_EQ(v->Notebook->currentWidget(), v->PageEdit);
    EXPECT_EQ(v->Notebook->tabText(0), " Highlight ");
    EXPECT_TRUE(v->EditToolBar->isVisible());
    // RichPrint writes print0. Print from the highlight page writes print1.
    v->RichPrintBtn->click();
    v->Notebook->setCurrentWidget(v->PageHighlight);
    // The highlight memo of a rich document is only read.
    EXPECT_FALSE(v->CutBtn->isEnabled());
    v->PrintBtn->click();
    v->Notebook->setCurrentWidget(v->PageEdit);
    EXPECT_TRUE(v->CutBtn->isEnabled());

    // Two exports, one per script file. The unchanged document's RTF goes out as the stored bytes.
    v->ExportBtn->click();
    v->ExportBtn->click();
    // Import replaces both memos, and OK stores the imported document.
    v->ImportBtn->click();
    EXPECT_EQ(v->RichMemo->toPlainText(), "Imported italic");
    EXPECT_EQ(v->FMemo2->toPlainText(), "Imported italic");
    v->OkBtn->click();
  });
  w->commands->MainPopup->aboutToShow();
  w->commands->Editdocument1->trigger();
  TFieldEditor::printerSetup() = nullptr;
  ASSERT_TRUE(ran);

  ASSERT_EQ(pdfs.size(), 2);
  for (const QString& pdf : pdfs) {
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << pdf.toStdString();
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Type /Page"));
  }
  // An unchanged document goes out as stored; the text form holds its text.
  QFile rtf(dir.filePath("out.rtf"));
  ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
  EXPECT_EQ(rtf.readAll(), stored);
  QFile txt(dir.filePath("out.txt"));
  ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
  EXPECT_EQ(txt.readAll(), "Plain bold end");

  DM().GoToRecord(1);
  const EditableDocument now = ReadDocumentForEditing(field);
  EXPECT_TRUE(now.richText);
  EXPECT_EQ(now.text, "Imported italic");
  const auto doc = RtfToTextDocument(now.rtf);
  QString italic;
  // Collects the italic fragments of the stored document.
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().fontItalic()) italic += it.fragment().text();
  EXPECT_EQ(italic, "italic");
}

// The keyword-in-context row hands its case and keyword over; the viewer selects the
// occurrence the row shows.
TEST_F(MainCommandsTest, EditDocumentOpensOnTheKeywordInContextRow) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  const QString field = programState().ChosenTextVariables.value(0);
  const QString text = QStringLiteral("zebra runs fast. zebra sleeps now. zebra eats grass");
  DM().GoToRecord(1);
  StoreEditedDocument(field, text);
  DM().GoToRecord(2);
  StoreEditedDocument(field, QStringLiteral("no stripes here"));
  auto* kwic = FormAs<TKwicDlg>("KwicDlg");
  ASSERT_NE(kwic, nullptr);
  // Keyword-in-context set up for "zebra"; quiet is set before the search runs.
  kwic->KWICList->setCurrentIndex(2);
  kwic->KWICListChange();
  kwic->KwicUserWord->setText("zebra");
  kwic->quiet = true;
  kwic->GetKwicClick();
  // Maps each view row through the proxy's sourceRow to the table, matching case "1" and the start
  // of the right context.
  const auto viewRow = [kwic](const QString& after) {
    for (int v = 0; v < kwic->rows()->rowCount(); ++v) {
      const KwicRow& r = kwic->table().rows[size_t(kwic->rows()->sourceRow(v))];
      if (r.caseText == "1" && r.right.startsWith(after)) return v;
    }
    return -1;
  };
  const int sleeps = viewRow("sleeps");
  const int eats = viewRow("eats");
  ASSERT_GE(sleeps, 0);
  ASSERT_GE(eats, 0);

  QString selected;
  int at = -1;
  const auto look = [&] {
    QTimer::singleShot(0, [&] {
      auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
      ASSERT_NE(v, nullptr);
      at = v->Fmemo->textCursor().selectionStart();
      selected = v->Fmemo->textCursor().selectedText();
      EXPECT_TRUE(v->Panel10->text().startsWith("1 / "));
      v->reject();
    });
  };
  // Record 2 is current, so the viewer opening on case 1 shows the move.
  DM().GoToRecord(2);
  look();
  kwic->KwicGrid->doubleClicked(kwic->rows()->index(sleeps, 0));
  EXPECT_EQ(selected, "zebra");
  // "zebra runs fast. " is 17 characters, so the selection starts at 17; "zebra sleeps now. " adds
  // 18 more, putting "zebra eats" at 35.
  EXPECT_EQ(at, text.indexOf("zebra sleeps"));

  // The main popup's command takes the window's current row.
  kwic->KwicGrid->selectRow(eats);
  DM().GoToRecord(2);
  look();
  w->commands->MainPopup->aboutToShow();
  w->commands->Editdocument1->trigger();
  EXPECT_EQ(at, text.indexOf("zebra eats"));
}

// Place, size, the variables grid and the category choice come back at the next use; the
// retrieval window's words are marked on yellow while it shows.
TEST_F(MainCommandsTest, EditDocumentRemembersItsPlacementAndCategory) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  const QString field = programState().ChosenTextVariables.value(0);
  DM().GoToRecord(1);
  StoreEditedDocument(field, QStringLiteral("The economy has no stripes"));
  activeModel().ModelItemList = {{"ECONOM*", "ECONOMY"}, {"UNITED_STATES", "PLACES"}};
  FastStringList& included = runState().IncludedItems;
  included.Clear();
  included.AddItemWithValues("ECONOMY", 1, 1);
  included.AddItemWithValues("PLACES", 1, 1);

  // Triggers Editdocument1, with drive running inside the modal viewer.
  const auto open = [&](const std::function<void(TFieldEditor*)>& drive) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* v = qobject_cast<TFieldEditor*>(QApplication::activeModalWidget());
      ASSERT_NE(v, nullptr);
      ran = true;
      drive(v);
    });
    w->commands->MainPopup->aboutToShow();
    w->commands->Editdocument1->trigger();
    EXPECT_TRUE(ran);
  };
  // The first use sets size, place, the variables grid and category 0, then OK.
  open([](TFieldEditor* v) {
    v->resize(900, 700);
    v->move(40, 50);
    v->ShowRecord->setChecked(true);
    v->CategoryBox->setCurrentIndex(0);
    v->OkBtn->click();
  });
  const ViewerPlacementValues& placed = viewerPlacementValues();
  EXPECT_EQ(placed.EditorWidth, 900);
  EXPECT_EQ(placed.EditorHeight, 700);
  EXPECT_EQ(placed.EditorLeft, 40);
  EXPECT_EQ(placed.EditorTop, 50);
  const KwicValues& k = windowSettings().kwic;
  EXPECT_TRUE(k.EditorShowRecord);
  EXPECT_GE(k.EditorRecordPanelSize, 300);
  // The second use finds everything restored. It then changes the category and grid and cancels;
  // the grid switch is saved even so.
  open([](TFieldEditor* v) {
    EXPECT_EQ(v->size(), QSize(900, 700));
    EXPECT_EQ(v->pos(), QPoint(40, 50));
    EXPECT_TRUE(v->ShowRecord->isChecked());
    EXPECT_TRUE(v->DataGrid->isVisible());
    EXPECT_EQ(v->CategoryBox->currentIndex(), 0);
    v->CategoryBox->setCurrentIndex(2);
    v->ShowRecord->setChecked(false);
    v->reject();
  });
  EXPECT_FALSE(k.EditorShowRecord);
  // The third use shows "ECONOMY".
  open([](TFieldEditor* v) {
    EXPECT_EQ(v->CategoryBox->currentText(), "ECONOMY");  // the first category
    v->reject();
  });
  // SaveProgramSettings writes the placement into the Verbolex section of the options file.
  SaveProgramSettings(OptionsFileName());
  {
    TIniFile ini(OptionsFileName());
    EXPECT_EQ(ini.ReadInteger("Verbolex", "Editor width", 0), 900);
    EXPECT_EQ(ini.ReadInteger("Verbolex", "Editor top", 0), 50);
  }

  TKeywordRetrieveDlg* retrieval = KeywordRetrieveDlg();
  ASSERT_NE(retrieval, nullptr);
  // While the retrieval window shows a highlight word, the viewer marks it yellow and starts on
  // category index 0.
  retrieval->model()->setHighlightWords({"stripes"});
  retrieval->show();
  open([](TFieldEditor* v) {
    EXPECT_EQ(v->CategoryBox->currentIndex(), 0);
    bool marked = false;
    for (const MemoKeyword& m : v->Fmemo->keywords())
      if (m.text.compare("stripes", Qt::CaseInsensitive) == 0)
        marked = m.background == QColor(Qt::yellow);
    EXPECT_TRUE(marked);
    v->reject();
  });
  retrieval->hide();
}

}  // namespace
}  // namespace vx
