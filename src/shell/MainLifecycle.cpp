/*
 * Drives the main window's life from creation to release. Every step shares one MainWindowState
 * from mainState and one table of callbacks from mainWindowHooks, whose defaults forward to the
 * program's data, settings and engine functions; callers can replace any entry through the
 * returned reference. Creation reads stemmer languages, emojis, sample data, the interface
 * language and spelling dictionaries. First activation reads startup options, checks a sibling
 * program's version, removes the previous work folder and handles the command line. Closing runs
 * MainCloseQuery, then MainClose, then ReleaseMainWindowResources, which runs once and wraps each
 * release step so that a failure never stops the ones after it.
 */
#include "shell/MainLifecycle.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cmath>

#include "data/CaseCountStatus.h"
#include "data/DataExport.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/StataCases.h"
#include "data/Variables.h"
#include "engine/TW_Common_Interface.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ListFiles.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/TableChores.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"
#include "shell/CommandLine.h"
#include "shell/MainCommands.h"
#include "shell/ProcessOptions.h"
#include "shell/ProgramSettings.h"

namespace vx {
namespace {

constexpr Translator trMainLifecycle{"MainWindow"};

// This stays empty until SetStartupTraceObserver sets it; StartupTrace checks it before each call.
std::function<void(const QString&)>& traceObserver() {
  static std::function<void(const QString&)> observer;
  return observer;
}

bool isDir(const QString& path) { return QFileInfo(path).isDir(); }

// The entry of `folder` named `name` in any letter case; empty when absent.
QString findNoCase(const QString& folder, const QString& name) {
  // The exact name is tried first. Only when it is absent is the folder listed, hidden entries
  // included, and the first entry equal to the name ignoring case is used. A missing folder gives
  // an empty result.
  const QDir dir(folder);
  if (!dir.exists()) return {};
  if (QFileInfo::exists(dir.filePath(name))) return dir.filePath(name);
  for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return {};
}

QString programResource(const QString& name) {
  // Gives an empty path when the program folder holds no Resources entry in any case, so callers
  // test for empty.
  const QString resources = findNoCase(programFolders().ProgramFolder, "Resources");
  return resources.isEmpty() ? QString() : findNoCase(resources, name);
}

// The maker's page of updates (the address is the maker's to change).
constexpr const char* kMakerUpdatesPage = "https://www.tarnwick-research.example/updates";

// Runs one release step; a failure never stops the ones after it.
template <class F>
void releaseStep(F&& step) {
  // Every exception type is caught, not only std::exception, and dropped without a message.
  // Statements grouped in one step still stop at the first throw inside it.
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

MainWindowState& mainState() {
  static MainWindowState state;
  return state;
}

// Assigning a default-constructed state resets every field at once. The object itself stays, so
// references taken earlier from mainState() remain valid.
void ResetMainState() { mainState() = MainWindowState(); }

const QString& ApplicationTitle() {
  static const QString title = QStringLiteral("verbolex 2023");
  return title;
}

void StartupTrace(const QString& label) {
  // Without an observer the label is dropped.
  if (traceObserver()) traceObserver()(label);
}

void SetStartupTraceObserver(std::function<void(const QString& label)> observer) {
  traceObserver() = std::move(observer);
}

MainWindowHooks DefaultMainWindowHooks() {
  // Hooks not assigned below keep the value that MainWindowHooks gives them on construction.
  MainWindowHooks h;
  h.LoadProjectSettings = [](bool fromProgramIni, bool withPlacement) {
    vx::LoadProjectSettings(fromProgramIni, withPlacement);
  };
  h.ResetProcessOptions = [] { vx::ResetProcessOptions(); };
  h.SaveProgramSettings = [](const QString& fileName) { vx::SaveProgramSettings(fileName); };
  h.SaveSettingsToProgramIni = [] { vx::SaveSettingsToProgramIni(); };
  h.ProcessDocumentsForAnalysis = [] { vx::ProcessDocumentsForAnalysis(); };
  h.PipelineRunning = [] { return runState().PipelineBusy; };
  h.IncludedItemCount = [] { return runState().IncludedItems.Count(); };
  h.ShowCaseCount = [] { vx::ShowCaseCount(); };
  h.OpenTheFile = [](const QString& package, bool allowLogon) {
    vx::OpenTheFile(package, allowLogon);
  };
  h.CloseThefile = [] { vx::CloseThefile(); };
  // Errors from saving are shown as a message instead of leaving the hook.
  h.SaveExplorerFile = [] {
    try {
      vx::SaveExplorerFile();
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  };
  h.AskSaveCategorizationProcess = [] { AskSaveCurrentModel(); };
  h.OpenSupStore = [] { reportStores().OpenSupStore(); };
  h.CloseSupStore = [] { reportStores().CloseSupStore(); };
  h.CloseSessionStore = [] { reportStores().CloseSessionStore(); };
  h.LoadThemeSettings = [] { vx::LoadThemeSettings(); };
  // Answers 0 when no Stata data are open.
  h.StataVersion = [] {
    const TStataObj* data = OpenStataData();
    return data ? data->StataVersion : 0;
  };
  return h;
}

MainWindowHooks& mainWindowHooks() {
  // The table is built from the defaults on first use. Later changes through the returned
  // reference stay for the rest of the run.
  static MainWindowHooks hooks = DefaultMainWindowHooks();
  return hooks;
}

// ---------------------------------------------------------------------------
// Creation

QStringList StemmerLanguageList() {
  QStringList languages;
  try {
    // The engine lists one language per line. Trimming also drops a CR before the newline, and
    // blank lines are skipped.
    const QString text = twCommon_ContentAnalysis_StemmerLanguages(0);
    for (QString line : text.split(u'\n')) {
      line = line.trimmed();
      if (!line.isEmpty()) languages << line;
    }
  } catch (const std::exception&) {
    // Without the engine there is no stemmer to choose.
  }
  return languages;
}

void LoadEmojiTable() {
  const ProgramFolders& f = programFolders();
  MainWindowState& s = mainState();
  // Both lists are cleared first, so any early return leaves them empty rather than stale.
  s.EmojiNames.clear();
  s.EmojiValues.clear();
  QString file = findNoCase(f.SharedProofFolder, "emojis.tab");
  // The shared proof folder's table wins over the program folder's.
  if (file.isEmpty()) file = findNoCase(f.ProgramProofFolder, "emojis.tab");
  if (file.isEmpty()) return;
  QStringList lines;
  try {
    LoadStringListUTF8(lines, file);
  } catch (const std::exception&) {
    return;
  }
  // Sorting the whole lines orders the table by name, the first field. Names and values stay
  // paired by position.
  lines.sort();
  for (const QString& line : lines) {
    const QStringList fields = line.split(u'\t');
    s.EmojiNames << fields.value(0);
    // A line without a tab gets an empty value, which keeps the two lists the same length.
    s.EmojiValues << fields.value(1);
  }
}

void InstallSampleData() {
  ProgramFolders& f = programFolders();
  const QString projects = GetPersonalDir() + "/My Tarnwick Research Projects";
  // A Dictionaries folder marks the projects folder as already set up, so only the models folder
  // is chosen. The user's Models folder is preferred; otherwise the program's models folder is
  // used, found in any case or assumed as "models".
  if (isDir(projects + "/Dictionaries")) {
    if (isDir(projects + "/Models")) {
      f.ModelsFolder = projects + "/Models/";
    } else {
      const QString programModels = findNoCase(f.ProgramFolder, "models");
      f.ModelsFolder = (programModels.isEmpty() ? f.ProgramFolder + "models" : programModels) + '/';
    }
  } else {
    // Otherwise the projects folder is created, and each sample archive found among the program's
    // resources is extracted into it.
    ForceFolder(projects);
    // Sample data fill gaps only: a file the user has is never replaced.
    for (const char* name : {"HLD Data.ZIP", "Verbolex Data.ZIP"}) {
      const QString archive = programResource(name);
      if (!archive.isEmpty()) ExtractZip(archive, projects, QString(), ZipOverwrite::Never, true);
    }
  }
  // Separately from the step above, the 68-language model is restored from the resources when
  // missing. The 37- and 69-language model files are deleted even when the archive is absent.
  if (findNoCase(projects + "/Models", "68 languages.vclas").isEmpty()) {
    const QString archive = programResource("HLD Data.ZIP");
    if (!archive.isEmpty()) UnzipResource(archive, projects, "68*.vclas");
    for (const char* old : {"37 languages.vclas", "69 languages.vclas"}) {
      const QString file = findNoCase(projects + "/Models", old);
      if (!file.isEmpty()) ForceDeleteFile(file);
    }
  }
}

int ReadInterfaceLanguage() {
  const ProgramFolders& f = programFolders();
  const bool makerFile = QFileInfo::exists(f.PublicMakerFolder + "tarnwick.ini");
  // The OPTIONS value defaults to 9, and the call passes whether the maker's ini file exists in
  // the public maker folder. A stored 0 is read as 9.
  int language = ReadIniInteger("OPTIONS", "Language", 9, makerFile);
  if (language == 0) language = 9;
  static const struct {
    const char* file;
    int language;
  } markers[] = {
      {"WpLanguage.fr", 12}, {"WpLanguage.es", 3082}, {"Verbolex.fr", 12}, {"Verbolex.es", 3082}};
  // Each marker file found sets its language and is then deleted, so it takes effect only once.
  // When several exist, the last in table order wins: the first and last markers together give the
  // last one's value.
  for (const auto& marker : markers) {
    const QString file = findNoCase(f.LegacySharedFolder, marker.file);
    if (file.isEmpty()) continue;
    language = marker.language;
    ForceDeleteFile(file);
  }
  return language;
}

QStringList FindSpellingDictionaries() {
  const ProgramFolders& f = programFolders();
  QStringList found;
  // The program proof folder is read first. Names are compared ignoring case, so a dictionary
  // present in both folders appears once, spelled as in the program folder.
  for (const QString& folder : {f.ProgramProofFolder, f.SharedProofFolder}) {
    if (folder.isEmpty()) continue;
    QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
      if (file.suffix().compare(QLatin1String("pdct"), Qt::CaseInsensitive) != 0) continue;
      if (!found.contains(file.completeBaseName(), Qt::CaseInsensitive))
        found << file.completeBaseName();
    }
  }
  return found;
}

void DefaultSpellingDictionaries(const QStringList& available, QStringList& checked) {
  // Only an empty checked list is filled, so a user's choice of even one entry is kept.
  if (!checked.isEmpty()) return;
  // These substrings match the names whatever the case of their first letter.
  for (const QString& name : available)
    if (name.contains(QLatin1String("merican")) || name.contains(QLatin1String("ritish")))
      checked << name;
}

// ---------------------------------------------------------------------------
// First activation

StartupOptions ReadStartupOptions(bool internetDefault) {
  const ProgramFolders& f = programFolders();
  StartupOptions o;
  const TIniFile ini(f.ProgramIniFile);
  // The ini value, with internetDefault as its default, is overridden by an Internet.no file in
  // the program folder, which also locks the choice.
  o.disableInternet = ini.ReadBool("Verbolex", "Disable Internet", internetDefault);
  if (QFileInfo::exists(f.ProgramFolder + "Internet.no")) {
    o.disableInternet = true;
    o.internetLocked = true;
  }
  o.displayStartup = ReadIniBool("OPTIONS", "Display Startup", true);
  o.temporaryFolder = ReadIniUtf8String(ini, "OPTIONS", "Temporary folder", QString());
  // A custom temporary folder needs three things: the default switched off, a non-empty path, and
  // that path existing as a folder. Otherwise the default folder is used.
  o.customTemporaryFolder = !ini.ReadBool("OPTIONS", "Default temporary", true) &&
                            !o.temporaryFolder.isEmpty() && isDir(o.temporaryFolder);
  return o;
}

bool SiblingNeedsUpdate(double versionNumber) {
  // In hundredths, so that 41.31 compares exactly.
  const long long v = std::llround(versionNumber * 100);
  // Examples: 40.0 gives 4000 and needs an update. 41.31 rounds to 4131 and does not, nor does
  // 39.99.
  return v >= 4000 && v < 4131;
}

void CheckSiblingVersion() {
  const double version = FileVersionNumber(programFolders().ProgramFolder + "Haldemir.exe");
  if (!SiblingNeedsUpdate(version)) return;
  // The update page is joined with ReadInfoLink and opened with the system's default handler.
  if (AskYesNo(trMainLifecycle("Verbolex 9 requires Haldemir 4.1.31 or later.") + "\n" +
               trMainLifecycle("Do you want to download this updated version?")))
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerUpdatesPage) + ReadInfoLink()));
}

void DeletePreviousWorkFolder() {
  const ProgramFolders& f = programFolders();
  QString previous = f.PreviousWorkFolder;
  // Nothing happens when no previous folder is recorded or it no longer exists.
  if (previous.isEmpty() || !isDir(previous)) return;
  if (!previous.endsWith(u'/')) previous += u'/';
  // Only a folder that looks like one of our own work folders goes, never this
  // run's and never through a link.
  const QFileInfo info(previous.chopped(1));
  // chopped(1) removes the added slash, so QFileInfo judges the folder itself. It checks the
  // folder's own link status and its own name, which must start with VXDir_.
  if (info.isSymLink() || !info.fileName().startsWith(QLatin1String("VXDir_"))) return;
  // Canonical paths resolve links and relative parts, so a different spelling of this run's work
  // folder is still caught.
  if (QDir(previous).canonicalPath() == QDir(f.WorkFolder).canonicalPath()) return;
  // All three deletions share one step, so a throw in one skips the ones after it. The subfolders
  // go before the folder.
  releaseStep([&] {
    DeleteFilesAndFolder(previous + "HLD_Temp/");
    DeleteFilesAndFolder(previous + "Scripts/");
    DeleteFilesAndFolder(previous);
  });
}

CommandLineOutcome HandleCommandLineProject() {
  MainWindowState& s = mainState();
  MainWindowHooks& h = mainWindowHooks();
  CommandLineOutcome outcome;
  const CommandLineRequest request = ReadCommandLineRequest();
  // A project file is opened with logon allowed, and the handling ends with a default outcome.
  if (request.kind == CommandLineRequest::Project) {
    s.ProjectWindowMode = true;
    s.StartScreenPending = false;
    CallHook(h.OpenTheFile, request.projectFile, true);
    CallHook(h.RefreshProjectButtons);
    return outcome;
  }
  // A data file that could not be opened leaves nothing to choose variables from.
  if (request.kind != CommandLineRequest::DataFile || !ProjectIsOpen()) return outcome;

  // A data file name containing ".dbf" anywhere, in any case, sets AnsiDataFile.
  AnsiDataFile() = projectState().DataFileName.contains(QLatin1String(".dbf"), Qt::CaseInsensitive);
  s.ProjectWindowMode = false;
  // Stata data stay on the work copy made at creation: the user's file
  // changes only through "save as".
  if (s.DataFileKind != 2) projectState().DataFileName = request.dataFile;
  CallHook(h.ResetProcessOptions);
  // An exchange file from the sibling program skips loading the project settings. Otherwise they
  // load without the program ini, with window placement only when ScreenNumber is 1.
  if (request.siblingExchange)
    outcome.explorerMode = true;
  else
    CallHook(h.LoadProjectSettings, false, windowSettings().program.ScreenNumber == 1);
  // The data file's name, without its folders, is appended to the caption.
  s.MainCaption += QFileInfo(s.DataDisplayName).fileName();
  interaction().processEvents();

  // A failed reload of the variable list is shown, and the chosen variables below are still
  // applied.
  try {
    ReloadVariableListFromDM();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  ProgramState& p = programState();
  p.ChosenTextVariables = request.textVariables;
  s.ChosenTextVariableCount = int(request.textVariables.size());
  // Independent variables already chosen, compared ignoring case, are skipped. Each new one is
  // announced through the hook and counted.
  for (const QString& name : request.independentVariables) {
    if (p.ChosenIndependentVariables.contains(name, Qt::CaseInsensitive)) continue;
    p.ChosenIndependentVariables << name;
    CallHook(h.IndependentVariableAdded, name);
    ++s.AddedIndependentCount;
  }
  CallHook(h.FillIndepList);
  CallHook(h.OpenSupStore);
  // For a sibling exchange file the data tab stays and explorer mode is set. Otherwise the data
  // tab hides and Text Processing is activated.
  outcome.hideDataTab = true;
  if (request.siblingExchange) {
    outcome.explorerMode = true;
    outcome.hideDataTab = false;
  } else {
    outcome.activateTextProcessing = true;
  }
  return outcome;
}

bool StartScreenDue() {
  const MainWindowState& s = mainState();
  // The start screen is due only while still pending, in project window mode, with startup display
  // enabled and no project open.
  return s.StartScreenPending && s.ProjectWindowMode && windowSettings().dialog.DisplayStartup &&
         !ProjectIsOpen();
}

// ---------------------------------------------------------------------------
// Close and release

bool MainCloseQuery() {
  MainWindowState& s = mainState();
  MainWindowHooks& h = mainWindowHooks();
  const ProgramFolders& f = programFolders();
  // A second instance closes without questions or saves.
  if (s.SecondInstance) return true;
  if (!programState().QuitConfirmed && !AskYesNo(trMainLifecycle("Do you want to quit Verbolex?")))
    return false;

  // Geocodes are saved only when the work folder holds the temporary GEO file.
  if (QFileInfo::exists(f.WorkFolder + "GISTemp.GEO")) CallHook(h.SaveGeocodes);
  CallHook(h.AskSaveCategorizationProcess);
  if (ProjectIsOpen() && !OptionsFileName().isEmpty())
    CallHook(h.SaveProgramSettings, OptionsFileName());

  // The Stata branch returns on every path, so modified Stata data skip the project close and the
  // exchange-file question below.
  if (s.DataFileKind == 2 && DM().StataModified) {
    const int version = h.StataVersion ? h.StataVersion() : 0;
    // The format of the open file comes first, so that it is the one offered.
    const QString filter = version == 14 ? QStringLiteral("Stata 14 to 19|*.dta|Stata 13|*.dta")
                                         : QStringLiteral("Stata 13|*.dta|Stata 14 to 19|*.dta");
    // Declining to save, or cancelling the file dialog, still lets the program quit. Only failures
    // to write keep it open.
    if (!AskYesNo(trMainLifecycle("Do you want to save changes to a new Stata file?"))) return true;
    const QString chosen = interaction().chooseSaveFile(
        QString(), QFileInfo(OptionsFileName()).absolutePath(), filter);
    if (chosen.isEmpty()) return true;
    // Whatever extension the user typed, the target gets .dta. The options and sup copies below
    // take the same base name.
    const QString target = ChangeFileExt(chosen, ".dta");
    try {
      SaveOpenStataData();  // long-string edits and new cases go into the work copy first
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
      return false;
    }
    if (!CopyFileReplace(f.WorkFolder + "tempfile.dta", target)) {
      ShowErrorMessage(target + trMainLifecycle(" cannot be written!"));
      return false;  // the changes live only in the work copy: keep the program open
    }
    const QString options = ChangeFileExt(chosen, ".opt");
    // The options and sup files are copied only when the chosen name differs from the open options
    // file, so a save under the same name never copies a file onto itself.
    if (options != OptionsFileName()) {
      CopyFileReplace(OptionsFileName(), options);
      if (!DM().SupFileName.isEmpty())
        CopyFileReplace(DM().SupFileName, ChangeFileExt(chosen, ".sup"));
    }
    // The work copies are removed only after the copy to the target has succeeded.
    ForceDeleteFile(f.WorkFolder + "new.dta");
    ForceDeleteFile(f.WorkFolder + "tempfile.dta");
    return true;
  }

  if (s.ProjectWindowMode) CallHook(h.CloseThefile);
  // Only data from the sibling's exchange file are offered a save into a new project file.
  if (IsSiblingExchangeFile(projectState().DataFileName) &&
      AskYesNo(trMainLifecycle("Do you want to save the data into a new project file?")))
    CallHook(h.SaveExplorerFile);
  return true;
}

void MainClose() {
  MainWindowState& s = mainState();
  if (s.SecondInstance) return;
  try {
    // Settings are written to the program ini before exceptions are silenced, so a failure here is
    // still shown.
    CallHook(mainWindowHooks().SaveSettingsToProgramIni);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  s.ExceptionsSilenced = true;
}

void ReleaseMainWindowResources() {
  MainWindowState& s = mainState();
  MainWindowHooks& h = mainWindowHooks();
  // The flag makes any later call return at once. It and the silencing are set before the
  // second-instance return, so that instance also counts as released.
  if (s.MainWindowDestroyed) return;
  s.MainWindowDestroyed = true;
  s.ExceptionsSilenced = true;
  if (s.SecondInstance) return;

  releaseStep([&] {
    // A running word-vector training is stopped, and pending events are processed, before the
    // embedding is freed.
    if (h.WordVectorTrainingRunning && h.WordVectorTrainingRunning()) {
      CallHook(h.KillWordVectorTraining);
      interaction().processEvents();
    }
  });
  releaseStep([&] { CallHook(h.FreeWordEmbedding); });
  releaseStep([&] {
    // Only a loaded engine has a database to close; never load it to say goodbye.
    if (!TwCommonLibraryIsLoaded()) return;
    // The database is closed before the engine object is destroyed, and events are processed
    // afterwards.
    twCommon_ContentAnalysis_DbClose(0);
    twCommon_ContentAnalysis_Destroy(0);
    interaction().processEvents();
  });
  releaseStep([&] { CallHook(h.CloseSupStore); });
  releaseStep([&] { DM().TempTable.close(); });
  releaseStep([&] { CallHook(h.CloseSessionStore); });
  releaseStep([&] { CallHook(h.FreeThesaurus); });
  releaseStep([&] {
    s.EmojiNames.clear();
    s.EmojiValues.clear();
  });
  // Indexes are closed before the data table, and the second table is closed last.
  releaseStep([&] {
    CloseAllIndexes(DM().Table1);
    DM().CloseDataTable();
    DM().Table2.close();
  });
  releaseStep([&] { CallHook(h.FreeUnknownWordLists); });
  // The work folder goes whatever failed before, but never a sibling
  // program's folder that served as it.
  releaseStep([&] { RemoveWorkFolder(); });
  // Files named after the executable's base name with the .FR and .ESN extensions are removed from
  // the user folder.
  releaseStep([&] {
    const ProgramFolders& f = programFolders();
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    ForceDeleteFile(f.UserFolder + base + ".FR");
    ForceDeleteFile(f.UserFolder + base + ".ESN");
  });
}

}  // namespace vx
