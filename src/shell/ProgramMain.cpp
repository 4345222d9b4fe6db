/*
 * Starts and stops the program around the Qt event loop. start first claims the single-instance
 * lock. It then brings up the program services, the data module and the main-window services,
 * creates Form1, registers every form factory and window wiring, builds the registered forms while
 * the splash shows, and shows the main window. exec runs the loop only after a successful start
 * and then calls shutdown, which the destructor calls again; the shutDown_ flag makes that second
 * call do nothing. RegisterProgramForms also fills the hook tables through which other units reach
 * settings, viewer placement and the current user.
 */
#include "shell/ProgramMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QTableView>

#include "data/CaseDescFrm.h"
#include "data/CaseDescriptor.h"
#include "data/DataMessenger.h"
#include "data/DataModule.h"
#include "data/SimpleQueryFrm.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/SkosTreeFrm.h"
#include "engine/TextFilterFrm.h"
#include "import/ImportWindows.h"
#include "import/NewProject.h"
#include "kwic/FieldEdFrm.h"
#include "kwic/KwicFrm.h"
#include "kwic/WordHighlight.h"
#include "shell/FormControls.h"
#include "services/FindFrm.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Probability.h"
#include "services/ProgressFrm.h"
#include "services/QueryFrm.h"
#include "services/UserInteraction.h"
#include "shell/AIWiring.h"
#include "shell/AddWordsWiring.h"
#include "shell/ChartsWiring.h"
#include "shell/ChooseVarFrm.h"
#include "shell/CooccurrenceWiring.h"
#include "shell/CorrespondenceWiring.h"
#include "shell/CrosstabWiring.h"
#include "shell/DataPageFrm.h"
#include "shell/EmptyCategorizationFrm.h"
#include "shell/FormRegistry.h"
#include "shell/GeoWiring.h"
#include "shell/HelpWiring.h"
#include "shell/InterfaceLanguageFrm.h"
#include "shell/Introscr.h"
#include "shell/KwicWiring.h"
#include "shell/ListEditingFrm.h"
#include "shell/MatchingWordsFrm.h"
#include "shell/ClassificationWiring.h"
#include "shell/ClusterViewsWiring.h"
#include "shell/MainCommands.h"
#include "shell/MainLifecycle.h"
#include "shell/NamedEntityWiring.h"
#include "shell/NewUserFrm.h"
#include "shell/PhraseWiring.h"
#include "shell/ProjectPropFrm.h"
#include "shell/ProjectUsers.h"
#include "shell/ReportsWiring.h"
#include "shell/ScriptsWiring.h"
#include "shell/ProgramSettings.h"
#include "shell/SettingsFrm.h"
#include "shell/SpellingWiring.h"
#include "shell/TextProcessingOptions.h"
#include "shell/TopicAnalysesWiring.h"
#include "shell/ThesaurusWiring.h"
#include "shell/TopicWiring.h"
#include "shell/UnknownWiring.h"
#include "shell/UserLogFrm.h"
#include "shell/Verbole2.h"
#include "shell/ViewerPlacement.h"
#include "shell/WordEmbeddingWiring.h"
#include "shell/WordGridActionsWiring.h"
#include "shell/TableChartWiring.h"
#include "shell/SuggestionsWiring.h"
#include "shell/PageStateWiring.h"
#include "shell/AnalysisTabsWiring.h"

namespace vx {

void RegisterProgramForms() {
  // Each factory is registered under a class name; CreateRegisteredForms later matches these
  // names, for example "TIntro" for the splash.
  RegisterFormFactory("TIntro", [](QWidget*) { return new TIntro; });
  RegisterFormFactory("TProgramSettingsDlg",
                      [](QWidget* main) { return new TProgramSettingsDlg(main); });
  // The progress and find windows are kept by their own unit.
  RegisterFormFactory(
      "TProgress2", [](QWidget*) { return Progress2(); }, false);
  RegisterFormFactory(
      "TProgressDlg", [](QWidget*) { return ProgressDlg(); }, false);
  RegisterFormFactory(
      "TFindDialog", [](QWidget*) { return FindDialog(); }, false);
  RegisterCrosstabWindow();
  RegisterFormFactory("TCaseDescDlg",
                      [](QWidget* main) { return new TCaseDescDlg(caseDescriptor(), main); });
  RegisterFormFactory("TTextFilterDlg", [](QWidget* main) { return new TTextFilterDlg(main); });
  RegisterFormFactory("TMyQuery", [](QWidget* main) { return new TMyQuery(main); });
  RegisterFormFactory("TSimpleQuery", [](QWidget* main) { return new TSimpleQuery(main); });
  InstallDataPage();
  // When there is no main window, null is passed both as the window and as its File menu.
  InstallImportWindows(Form1(), Form1() ? Form1()->findChild<QMenu*>("FileMenu") : nullptr);
  importHooks().InternetDisabled = [] { return windowSettings().program.InternetDisabled; };
  // After resetting, the hook also redraws: the model view through modelShown when it is set, then
  // the main window's option controls.
  importHooks().ResetTextProcessingSettings = [] {
    ResetTextProcessingSettings();
    if (modelFileHooks().modelShown) modelFileHooks().modelShown();
    if (Form1()) Form1()->RefreshOptionControls();
  };
  RegisterKwicForms();
  RegisterListEditingForms();
  RegisterPhraseForms();
  WireSpelling();
  RegisterTopicForms();
  WireCooccurrenceWindow();
  WireClassificationWindow();
  WireAIDialogs();
  WireChartWindows();
  WireHelpCommands();
  WireNamedEntityWindow();
  WireWordFrequencyWindow();
  WireReports();
  RegisterFormFactory("TProjectProp", [](QWidget* main) { return new TProjectProp(main); });
  InstallVariableChoice();
  InstallInterfaceLanguage(Form1());
  WireAddWords();
  WireThesaurus();
  WireNewModel();
  WireMatchingWords();
  WireUnknownWords();
  WireSkosImport();
  // Before the correspondence window, whose point menu plots through the crosstab's chart.
  WireTableCharts();
  WireCorrespondenceWindow();
  WireWordGridActions();
  WireSuggestions();
  WireClusterViews();
  WireGeocoding();
  WireTopicAnalyses();
  WirePageState();
  WireAnalysisTabs();
  wordColourHooks().load = [](FastStringList& items) { LoadWordColors(items); };
  wordColourHooks().save = [](const FastStringList& items) { SaveWordColors(items); };
  documentViewerHooks().mayEditDocuments = [] { return currentUser().flags.CanEditDocuments; };
  // The placement is split across two settings groups: position and size come from the viewer
  // placement, and the record panel state comes from the KWIC settings. setPlacement writes the
  // same six values back.
  documentViewerHooks().placement = [] {
    const ViewerPlacementValues& v = viewerPlacementValues();
    const KwicValues& k = windowSettings().kwic;
    return DocumentViewerPlacement{v.EditorLeft,   v.EditorTop,        v.EditorWidth,
                                   v.EditorHeight, k.EditorShowRecord, k.EditorRecordPanelSize};
  };
  documentViewerHooks().setPlacement = [](const DocumentViewerPlacement& p) {
    ViewerPlacementValues& v = viewerPlacementValues();
    v.EditorLeft = p.left;
    v.EditorTop = p.top;
    v.EditorWidth = p.width;
    v.EditorHeight = p.height;
    KwicValues& k = windowSettings().kwic;
    k.EditorShowRecord = p.showRecord;
    k.EditorRecordPanelSize = p.recordWidth;
  };
  mainWindowHooks().EditDocument = [] {
    // The keyword-in-context window's current row, when it holds results, names the case.
    DocumentViewerRequest request;
    // Without a keyword-in-context window the request stays default, and the viewer still opens.
    if (TKwicDlg* kwic = FormAs<TKwicDlg>("KwicDlg"))
      kwic->RowDocumentRequest(kwic->KwicGrid->currentIndex().row(), request);
    ShowDocumentViewer(Form1(), currentUser().flags.CanEditDocuments, request);
  };
}

VerbolexProgram::VerbolexProgram(ProgramStartOptions options)
    : options_(std::move(options)), instance_(options_.instanceName) {}

VerbolexProgram::~VerbolexProgram() { shutdown(); }

TForm1* VerbolexProgram::mainWindow() const { return Form1(); }

bool VerbolexProgram::start(const QStringList& arguments) {
  // One copy at a time; checked before the services start, so that a second
  // copy never touches the first one's work folder.
  StartupTrace("instance");
  // A refused copy hands over its arguments and returns false before started_ is set, so exec
  // skips the event loop and shutdown does nothing.
  if (!instance_.acquire()) {
    instance_.handOver(arguments);
    interaction().showPlainMessage(tr("Verbolex is already running!"));
    return false;
  }
  started_ = true;
  QCoreApplication::setApplicationVersion(QStringLiteral(VX_PROGRAM_VERSION));
  SetProbabilityMessageHandler([](const QString& text) { ShowMessageText(text); });

  StartupTrace("services");
  InitializeProgramServices(arguments);
  QDir::setCurrent(programFolders().ProgramFolder);
  mainState().HelpFile = QStringLiteral("verbolex.chm");

  StartupTrace("DM");
  DM().f();
  StartDataModuleMessenger();

  // What the main window lends to the project and the run, before anything opens.
  InstallMainWindowServices();
  WireWordEmbedding();
  // The script button's hook must be there when the main window builds its buttons.
  WireScripts();

  StartupTrace("Form1");
  // Form1 is stored under "Form1" before RegisterProgramForms runs, because that function's wiring
  // calls Form1().
  auto* main = new TForm1;
  KeepForm("Form1", main);
  connect(&instance_, &SingleInstance::argumentsReceived, main, &TForm1::ArgumentsHandedOver);

  RegisterProgramForms();
  QElapsedTimer loading;
  loading.start();
  TIntro* splash = nullptr;
  // The callback runs for each created form and acts only on TIntro. When the options ask for a
  // splash, it is centred on the primary screen and shown, and events are processed so that it
  // paints.
  CreateRegisteredForms(main, [&](const FormEntry& entry, QWidget* form) {
    if (QString::fromLatin1(entry.className) != QLatin1String("TIntro")) return;
    splash = qobject_cast<TIntro*>(form);
    if (splash && options_.showSplash) {
      splash->adjustSize();
      if (QScreen* screen = QGuiApplication::primaryScreen())
        splash->move(screen->geometry().center() - splash->rect().center());
      splash->show();
      interaction().processEvents();
    }
  });
  // LoadingTime measures only form registration and creation, in milliseconds.
  mainState().LoadingTime = loading.elapsed();
  StartupTrace(QStringLiteral("Loading time: %1").arg(mainState().LoadingTime));
  if (splash) splash->hide();
  StartupTrace("splash hidden");
  // startScreen overrides when it is given; otherwise showSplash decides. For example, showSplash
  // false with no startScreen clears StartScreenPending.
  if (!options_.startScreen.value_or(options_.showSplash)) mainState().StartScreenPending = false;
  main->show();
  return true;
}

int VerbolexProgram::exec() {
  // Without a successful start the loop is skipped and 0 is returned.
  const int result = started_ ? QApplication::exec() : 0;
  shutdown();
  return result;
}

void VerbolexProgram::shutdown() {
  // There are two guards: nothing happens before a successful start, and the body runs only once
  // even though both exec and the destructor call it.
  if (shutDown_ || !started_) return;
  shutDown_ = true;
  StartupTrace("shutdown");
  // Teardown order: the main window, then all forms, then the data module, the messenger and the
  // work folder; the instance lock is released last.
  if (TForm1* main = Form1()) main->FormDestroy();
  DestroyForms();
  StartupTrace("forms freed");
  try {
    // Errors from the data module's teardown are ignored, so the work folder is still removed and
    // the lock is still released.
    DM().DataModuleDestroy();
  } catch (...) {
  }
  StopDataModuleMessenger();
  RemoveWorkFolder();
  instance_.release();
  StartupTrace("ended");
}

}  // namespace vx
