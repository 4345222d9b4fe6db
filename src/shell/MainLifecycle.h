#pragma once
// The main window's life without its widgets: the program-wide state it owns,
// the steps of its creation, first activation, close and release, and the
// hooks through which it reaches windows and services of other subsystems.
//
// A hook left empty is skipped: the window or service it stands for does not
// exist in this build yet, and the main window goes on without it.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace vx {

struct MainWindowState {
  bool SecondInstance = false;         // another copy runs: every handler does nothing
  bool MainWindowInitializing = true;  // cleared once the lists and the last model are back
  bool StartScreenPending = true;      // the start screen was not offered yet
  bool ProjectWindowMode = false;      // the open data belongs to the project window
  bool MainWindowDestroyed = false;    // the release ran once
  bool FirstActivationDone = false;
  bool ExceptionsSilenced = false;  // from the close on, failures are swallowed
  bool ExplorerMode = false;
  bool ProgramReady = true;  // false while a page change or long work runs
  bool BackToTextProcessing = false;
  bool ClassificationPageShown = false;
  bool AltKeyPressed = false;

  QString DataDisplayName;  // shown in the caption
  int DataFileKind = 1;     // 1 table data, 2 Stata data
  QString SqlTextType = QStringLiteral("NVARCHAR");
  int InterfaceLanguage = 9;      // Windows language code
  int HandedOverRecordCount = 0;  // cases of a data file handed over at creation
  // The case-filter text taken from a handed-over table's index condition.
  QString CaseFilterText;
  bool FilterFromIndex = false;

  int ChosenTextVariableCount = 0;
  int AddedIndependentCount = 0;
  bool ExplorerModeRequested = false;  // by the command line, applied after docking

  QStringList EmojiNames;   // column 1 of "emojis.tab", sorted
  QStringList EmojiValues;  // column 2, same order
  QStringList StemmerLanguages;
  QStringList SpellingDictionaries;  // found in the proof folders
  QString SaveProcessFolder;         // start folder of the model save dialog
  QString HelpFile = QStringLiteral("verbolex.chm");
  QString MainCaption;
  qint64 LoadingTime = 0;  // milliseconds of form creation
};

MainWindowState& mainState();
// Back to the start values (tests start several runs in one process).
void ResetMainState();

// "verbolex 2023": the application's own title, whatever the version.
const QString& ApplicationTitle();

// Start-up step trace: does nothing unless an observer listens (tests do).
void StartupTrace(const QString& label);
void SetStartupTraceObserver(std::function<void(const QString& label)> observer);

// Services of other subsystems the main window calls. Arguments follow the
// operations they stand for. DefaultMainWindowHooks() connects those this
// build has (settings, text preparation, status bar); the others stay empty.
struct MainWindowHooks {
  // Project window.
  std::function<void(const QString& package, bool allowLogon)> OpenTheFile;
  std::function<void()> CloseThefile;
  std::function<void()> SaveExplorerFile;
  std::function<void()> RefreshProjectButtons;
  std::function<void()> FixAllColumnGrid;
  std::function<void()> GetWeightVarList;
  std::function<void()> OpenSupStore;
  std::function<void()> CloseSupStore;
  std::function<void()> CloseSessionStore;
  // Choose Variables window and the crosstab window's independent variables.
  std::function<void()> ExploreBtnClick;
  std::function<void()> FillIndepList;
  std::function<void(const QString& name)> IndependentVariableAdded;
  // Settings.
  std::function<void(bool fromProgramIni, bool withPlacement)> LoadProjectSettings;
  std::function<void()> ResetProcessOptions;
  std::function<void(const QString& fileName)> SaveProgramSettings;
  std::function<void()> SaveSettingsToProgramIni;
  std::function<void()> LoadThemeSettings;
  std::function<void()> AutoCheckForUpdates;
  // Interface language.
  std::function<void(int language)> ApplyInterfaceLanguage;
  std::function<void()> FillLanguageMenu;
  // Categorization model.
  std::function<void()> CategorizationListChange;
  std::function<void(const QString& modelFile)> FillCategorizationList;
  std::function<void()> AskSaveCategorizationProcess;
  std::function<void(const QString& modelFile)> LoadChangeJournal;
  std::function<void()> LoadComments;
  std::function<void()> SetOpenFolders;
  std::function<void()> ShowInclusionClick;
  std::function<void()> NotifyDictionaryChanged;
  std::function<void()> BuildValidCharSets;
  std::function<void()> RefreshButtons;
  std::function<void()> ForceEnglishStemmer;
  std::function<void()> AdjustSelectionVar;
  // Analyses.
  std::function<void()> ProcessDocumentsForAnalysis;
  std::function<bool()> PipelineRunning;
  std::function<int()> IncludedItemCount;
  std::function<void()> ShowCaseCount;
  std::function<void()> ClearAllResults;
  // Other windows and services.
  std::function<void()> SaveGeocodes;
  std::function<int()> StataVersion;  // of the open Stata data
  std::function<bool()> WordVectorTrainingRunning;
  std::function<void()> KillWordVectorTraining;
  std::function<void()> CreateWordEmbedding;
  std::function<void()> FreeWordEmbedding;
  std::function<void()> FreeUnknownWordLists;
  std::function<void()> FreeThesaurus;
  std::function<void()> ShowStartScreen;
  // First activation: the preprocessing routines listed, the drop panels sized.
  std::function<void()> LoadPreprocessinglist;
  std::function<void()> RestoreDropPanelWidths;
  // Every activation after the first (a free co-occurrence window comes back
  // over the main window).
  std::function<void()> LaterActivation;
  // The analysis tabs were hidden: result grids of other windows are emptied.
  std::function<void()> AnalysisTabsHidden;
  std::function<void()> ShowAIAssistant;
  // Main popup and frequency bar: windows of other subsystems.
  std::function<void()> EditDocument;
  std::function<void()> ShowGeocoding;
  std::function<void()> ShowMapping;  // the selected words of the frequency grid
  std::function<void(bool powerBi)> ShowTableauExport;
  std::function<void()> ShowScripts;
  std::function<void(int tag)> ShowFindDialog;
  // A Text Processing option changed (the control's name); the change
  // tracking of the options reacts here.
  std::function<void(const QString& control)> OptionChanged;
  // The Frequencies page's inner pager changed (with a user action or not).
  std::function<void(int page, bool fromUser)> NotebookChange;
  std::function<void(int page)> FNotebookChange;
  std::function<void(int page)> RightNotebookChange;
  // Docking of the analysis windows by window name ("DropDlg", "DataDlg",
  // "KwicDlg", "CrosstabDlg", "Dendrogram", "UnknownDlg", "TopicModelingDlg",
  // "PhraseDlg", "MatchWords", "ChartPanel", "ClassificationDlg",
  // "NamedEntityDlg"), and what a window does when its page is shown.
  std::map<QString, std::function<void()>> Attach;
  std::map<int, std::function<void()>> PageShown;
  std::map<int, std::function<void()>> PageLeft;
};

MainWindowHooks& mainWindowHooks();
MainWindowHooks DefaultMainWindowHooks();

// Calls a hook when it is set.
template <class F, class... A>
void CallHook(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}

// --- Creation --------------------------------------------------------------

// The stemmer languages of the text engine (the first call loads it); empty
// when the engine cannot be used.
QStringList StemmerLanguageList();
// Emoji table: "emojis.tab" of the shared proof folder, else of the program's;
// fills mainState().EmojiNames / EmojiValues. A missing table leaves them empty.
void LoadEmojiTable();
// Sample data, models and the language-identification model in the projects
// folder; revises ModelsFolder.
void InstallSampleData();
// The interface language from the settings, then the marker files of the old
// shared folder (each deleted once read; the last one present wins).
int ReadInterfaceLanguage();
// Spelling dictionaries (".pdct") of the program's and the shared proof
// folders, without duplicates.
QStringList FindSpellingDictionaries();
// When none is checked, the American and British dictionaries are.
void DefaultSpellingDictionaries(const QStringList& available, QStringList& checked);

// --- First activation --------------------------------------------------------

struct StartupOptions {
  bool disableInternet = false;
  bool internetLocked = false;  // "Internet.no" in the program folder
  bool displayStartup = true;
  QString temporaryFolder;
  bool customTemporaryFolder = false;
};
// [Verbolex] "Disable Internet" (default `internetDefault`), [OPTIONS]
// "Display Startup", the temporary-folder choice.
StartupOptions ReadStartupOptions(bool internetDefault);

// The sibling program Haldemir 4.0 to 4.1.30 needs an update.
bool SiblingNeedsUpdate(double versionNumber);
void CheckSiblingVersion();

// Deletes the previous run's work folder when it is one of ours.
void DeletePreviousWorkFolder();

// What the command line asked of the first activation.
struct CommandLineOutcome {
  bool explorerMode = false;
  bool hideDataTab = false;
  bool activateTextProcessing = false;
};
// Opens a package named on the command line or takes over the variables of a
// data file handed over (Algorithm 5 of the main window).
CommandLineOutcome HandleCommandLineProject();

// Whether the start screen is due: pending, project-window mode, shown by the
// settings ("Display Startup") and no data open.
bool StartScreenDue();

// --- Close and release ---------------------------------------------------------

// The close query; true when the window may close.
bool MainCloseQuery();
// The close: the program settings are written; failures from then on are
// swallowed.
void MainClose();
// Releases everything in order; a second call does nothing.
void ReleaseMainWindowResources();

}  // namespace vx
