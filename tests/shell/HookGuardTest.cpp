// Every hook the program offers is connected once the main window runs on a
// project, unless hook-allowlist.txt beside this file names it with a reason.
// A window that lands connects its hooks and removes its lines from the list;
// a new hook member is added to the walk below (the size check finds one that
// is missing).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>
#include <functional>
#include <map>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "charts/BarChartFrm.h"
#include "charts/BubblePlotFrm.h"
#include "charts/ChartPanelFrm.h"
#include "charts/MapChartStyle.h"
#include "charts/OpGraphFrm.h"
#include "charts/PaletteFrm.h"
#include "charts/twWordCloudFrm.h"
#include "classification/ClassificationFrm.h"
#include "cooccurrence/CompareMatrixFrm.h"
#include "cooccurrence/CoocMatrixFrm.h"
#include "cooccurrence/CorrespondenceFrm.h"
#include "cooccurrence/MapPageFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "data/DataDlgFrm.h"
#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/VarStatisticsFrm.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ImportDictFrm.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/ReplacementFrm.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/SubstitutionReviewFrm.h"
#include "dictionaries/UnknownFrm.h"
#include "engine/PythonFrm.h"
#include "engine/ScriptEditorFrm.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "frequencies/NamedEntityFrm.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/PhraseGrid.h"
#include "frequencies/WordFreqFrm.h"
#include "import/NewProject.h"
#include "kwic/DocumentViewer.h"
#include "kwic/EditCodeFrm.h"
#include "kwic/KwicFrm.h"
#include "kwic/WordHighlight.h"
#include "run/RunState.h"
#include "services/Progress.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutput.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramSettings.h"
#include "shell/TextProcessingOptions.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"
#include "topics/TopicAnalyses.h"
#include "topics/TopicModelingFrm.h"

namespace vx {
namespace {

// The hooks of one table: name, whether connected, and the bytes walked, so
// that a member nobody added to the walk shows as a gap in the table's size.
class HookWalk {
 public:
  // Starts a new table: stores its name as the key prefix, resets the walked byte count and keeps
  // the type's size and alignment for the check in end(). The instance argument only deduces T. It
  // must come before the table's hook() and value() calls, or their keys get the previous table's
  // name.
  template <class T>
  void table(const char* name, const T&) {
    table_ = name;
    walked_ = 0;
    size_ = sizeof(T);
    align_ = alignof(T);
  }
  // A std::function hook counts as connected when it holds a target. Its own sizeof goes into the
  // walked total, so every member walked covers the bytes it takes in the table.
  template <class F>
  void hook(const char* member, const std::function<F>& f) {
    add(member, bool(f), sizeof(f));
  }
  // A hook map counts as connected as soon as it has any entry; single keys are checked one by one
  // with entry().
  template <class K, class V>
  void hook(const char* member, const std::map<K, V>& m) {
    add(member, !m.empty(), sizeof(m));
  }
  // A plain value of a table (a setting, not a hook).
  template <class V>
  void value(const V& v) {
    // Only the byte count grows: a setting gets no key in hooks_, but without this call its bytes
    // would show as a gap in end().
    walked_ += sizeof(v);
  }
  // One entry of a hook map, by key.
  template <class V>
  void entry(const char* member, const std::map<QString, V>& m, const QString& key) {
    // Looks up one key; a missing key and a key mapped to an empty hook both record false.
    const auto it = m.find(key);
    // The key has the form "Table.member[key]", e.g. "MainWindowHooks.Attach[KwicDlg]". No bytes
    // are added, because hook() already counted the whole map; entries may therefore follow end().
    hooks_[QString("%1.%2[%3]").arg(table_, member, key)] = it != m.end() && bool(it->second);
  }
  // Compares the table's sizeof with the bytes walked. Padding can leave a remainder smaller than
  // the alignment, which is tolerated. An unwalked member is at least one alignment unit, so it is
  // reported. With two std::function members and one walked, the remainder is one function's size.
  // If the same member is walked twice, walked_ can exceed size_ and the unsigned difference wraps
  // to a huge value, which is reported as well.
  void end() {
    // The test only reads gaps_, so a shortfall never stops the walk; each table adds at most one
    // line.
    if (size_ - walked_ >= align_)
      gaps_ << QString("%1: %2 of %3 bytes are not walked")
                   .arg(table_)
                   .arg(size_ - walked_)
                   .arg(size_);
  }
  // Hooks outside a table (a single object's members).
  void single(const QString& name, bool set) { hooks_[name] = set; }

  // Maps each walked key to whether it is connected. std::map keeps the keys sorted, so the
  // failure lists print in order. A key recorded twice keeps the last value.
  std::map<QString, bool> hooks_;
  // Holds one message per table whose walk fell short of its size; the test expects this list to
  // be empty.
  QStringList gaps_;

 private:
  // Records a member as "Table.member" and adds its bytes to the walked total; both hook()
  // overloads end here.
  void add(const char* member, bool set, size_t bytes) {
    hooks_[QString("%1.%2").arg(table_, member)] = set;
    walked_ += bytes;
  }
  QString table_;
  // align_ starts at 1, so end() can run before any table() and still compare against a nonzero
  // unit.
  size_t walked_ = 0, size_ = 0, align_ = 1;
};

// Stringizes the member name, so the key matches the field as written. The macro expects a
// HookWalk named walk and a table reference named t in scope. The comma operator lets several
// HOOKs share one statement.
#define HOOK(m) walk.hook(#m, t.m)

// Each block binds t to one table, names it, walks its members and closes it with end(), so the
// size check covers that table alone. The window is needed only for the word grid's context, which
// belongs to the window instance and is not a global table.
void walkTables(HookWalk& walk, TForm1* window) {
  {
    const MainWindowHooks& t = mainWindowHooks();
    walk.table("MainWindowHooks", t);
    HOOK(OpenTheFile), HOOK(CloseThefile), HOOK(SaveExplorerFile), HOOK(RefreshProjectButtons);
    HOOK(FixAllColumnGrid), HOOK(GetWeightVarList), HOOK(OpenSupStore), HOOK(CloseSupStore);
    HOOK(CloseSessionStore), HOOK(ExploreBtnClick), HOOK(FillIndepList);
    HOOK(IndependentVariableAdded), HOOK(LoadProjectSettings), HOOK(ResetProcessOptions);
    HOOK(SaveProgramSettings), HOOK(SaveSettingsToProgramIni), HOOK(LoadThemeSettings);
    HOOK(AutoCheckForUpdates), HOOK(ApplyInterfaceLanguage), HOOK(FillLanguageMenu);
    HOOK(CategorizationListChange), HOOK(FillCategorizationList);
    HOOK(AskSaveCategorizationProcess), HOOK(LoadChangeJournal), HOOK(LoadComments);
    HOOK(SetOpenFolders), HOOK(ShowInclusionClick), HOOK(NotifyDictionaryChanged);
    HOOK(BuildValidCharSets), HOOK(RefreshButtons), HOOK(ForceEnglishStemmer);
    HOOK(AdjustSelectionVar), HOOK(ProcessDocumentsForAnalysis), HOOK(PipelineRunning);
    HOOK(IncludedItemCount), HOOK(ShowCaseCount), HOOK(ClearAllResults), HOOK(SaveGeocodes);
    HOOK(StataVersion), HOOK(WordVectorTrainingRunning), HOOK(KillWordVectorTraining);
    HOOK(CreateWordEmbedding), HOOK(FreeWordEmbedding), HOOK(FreeUnknownWordLists);
    HOOK(FreeThesaurus), HOOK(ShowStartScreen), HOOK(LoadPreprocessinglist);
    HOOK(RestoreDropPanelWidths), HOOK(LaterActivation), HOOK(AnalysisTabsHidden);
    HOOK(ShowAIAssistant), HOOK(EditDocument), HOOK(ShowGeocoding), HOOK(ShowMapping);
    HOOK(ShowTableauExport), HOOK(ShowScripts), HOOK(ShowFindDialog), HOOK(OptionChanged),
        HOOK(NotebookChange);
    HOOK(FNotebookChange), HOOK(RightNotebookChange), HOOK(Attach), HOOK(PageShown);
    HOOK(PageLeft);
    // Closed before the Attach entries below. entry() adds no bytes, so the size check is already
    // complete at this point.
    walk.end();
    // The windows that dock into the main window's pages, one by one.
    for (const char* name : {"DropDlg", "DataDlg", "KwicDlg", "CrosstabDlg", "Dendrogram",
                             "UnknownDlg", "TopicModelingDlg", "PhraseDlg", "MatchWords",
                             "ChartPanel", "ClassificationDlg", "NamedEntityDlg"})
      walk.entry("Attach", t.Attach, name);
  }
  {
    const ProjectPackageHooks& t = projectPackageHooks();
    walk.table("ProjectPackageHooks", t);
    HOOK(Logon), HOOK(ApplySecuritySettings), HOOK(LoadAdminSetting), HOOK(LoadProperties);
    HOOK(SetCaseFilter), HOOK(ApplySortIndex), HOOK(CloseStartScreen), HOOK(BindDataGrid);
    HOOK(UnbindDataGrid), HOOK(FixAllColumnGrid), HOOK(RefreshButtons), HOOK(UpdateMainCaption);
    HOOK(FillMRU), HOOK(SetMainWindowEnabled), HOOK(ClearProjectResults);
    HOOK(LoadProjectSettings), HOOK(LoadAIProjectSettings), HOOK(SaveProgramSettings);
    HOOK(StartMonitoring), HOOK(SaveOpenDocument), HOOK(AskCloseReportProgram);
    HOOK(AskSaveCategorizationProcess), HOOK(KillWordVectorTraining), HOOK(FreeWordEmbedding);
    HOOK(ExplorationMode), HOOK(ShowNewProjectDialog), HOOK(UserHasRight);
    walk.end();
  }
  {
    const RunHooks& t = runHooks();
    walk.table("RunHooks", t);
    HOOK(DisplayFrequencyResults), HOOK(markWordGridStale), HOOK(setDocumentViewUpdating);
    HOOK(clearBarChartCache), HOOK(applyRunOutcome), HOOK(clearWordEmbedding);
    HOOK(clearCrosstabResultMarks), HOOK(checkCrosstabButtons);
    HOOK(clearCrosstabIndependentChanged), HOOK(crosstabStatisticTable);
    HOOK(extractAllPhrases), HOOK(writeCleanSentences), HOOK(startPhraseExtractionTool);
    HOOK(autoCorrectSpelling), HOOK(lemmatizationReset), HOOK(pause);
    // The progress interval is a plain setting; it is counted only so the RunHooks size check
    // balances.
    walk.value(t.progressIntervalMs);
    walk.end();
  }
  {
    const ProgramSettingsHooks& t = programSettingsHooks();
    walk.table("ProgramSettingsHooks", t);
    HOOK(beforeSave), HOOK(settingsLoaded), HOOK(applyPlacement), HOOK(FillCategorizationList);
    HOOK(CategorizationListChange), HOOK(MergeCategorizationFiles);
    HOOK(SaveCategorizationDlgClick), HOOK(restoreWindowState), HOOK(showCreateCategorization);
    HOOK(IncludeLevelChange), HOOK(AsShownChange), HOOK(colorSchemeChanged);
    HOOK(phraseTypeChosen), HOOK(modelReloaded), HOOK(CheckStemmingConflicts);
    HOOK(SimplyReActivate);
    walk.end();
  }
  {
    const TextOptionHooks& t = textOptionHooks();
    walk.table("TextOptionHooks", t);
    HOOK(enableRecount), HOOK(showModelFile), HOOK(notifyDictionaryChanged), HOOK(adjustKwicMemo);
    HOOK(adjustMinFreq), HOOK(refreshStatusText), HOOK(setPreprocessingHint);
    HOOK(refreshEnabledStates), HOOK(showTextFilterDialog), HOOK(textFilterDescription);
    HOOK(showTreeCheckBoxes), HOOK(lemmatizationActiveClick), HOOK(lemmatizationListChange);
    HOOK(categorizationActiveClick);
    HOOK(maxItemCriteriaChange), HOOK(asShownChange), HOOK(includeLevelChange);
    HOOK(dictionaryListClickCheck), HOOK(dragDropClick), HOOK(viewDefinitionClick);
    walk.end();
  }
  {
    const FrequencyHooks& t = frequencyHooks();
    walk.table("FrequencyHooks", t);
    HOOK(runAnalysis), HOOK(activePage), HOOK(resultsShown), HOOK(selectionChanged);
    HOOK(showComparisonCharts), HOOK(showSuggestions), HOOK(crosstabRecount);
    HOOK(reapplyNormsAndFrequencies), HOOK(updateSortListCaptions), HOOK(refreshButtons);
    HOOK(clearOtherResultGrids), HOOK(autocode), HOOK(autocodeAvailable);
    walk.end();
  }
  {
    const CodingHooks& t = codingHooks();
    walk.table("CodingHooks", t);
    HOOK(chooseCategory);
    walk.end();
  }
  {
    const ModelHooks& t = modelHooks();
    walk.table("ModelHooks", t);
    HOOK(beforeLoad), HOOK(afterLoad), HOOK(afterSave), HOOK(dictionaryChanged);
    HOOK(appendProcessInfo);
    walk.end();
  }
  {
    const WordColourHooks& t = wordColourHooks();
    walk.table("WordColourHooks", t);
    HOOK(load), HOOK(save);
    walk.end();
  }
  {
    const DocumentViewerHooks& t = documentViewerHooks();
    walk.table("DocumentViewerHooks", t);
    HOOK(mayEditDocuments), HOOK(placement), HOOK(setPlacement);
    walk.end();
  }
  {
    const AddWordsHooks& t = addWordsHooks();
    walk.table("AddWordsHooks", t);
    HOOK(showAddWords);
    walk.end();
  }
  {
    const SubstitutionReviewHooks& t = substitutionReviewHooks();
    walk.table("SubstitutionReviewHooks", t);
    HOOK(saveTable), HOOK(printTable), HOOK(appendToReport), HOOK(reportOpen), HOOK(showFind);
    walk.end();
  }
  {
    const DictExportHooks& t = dictExportHooks();
    walk.table("DictExportHooks", t);
    HOOK(writeSpreadsheet), HOOK(openFile);
    walk.end();
  }
  {
    const CrosstabWindowHooks& t = crosstabWindowHooks();
    walk.table("CrosstabWindowHooks", t);
    HOOK(canEditModel), HOOK(keywordInContext), HOOK(retrieve), HOOK(copyGrid), HOOK(saveGrid);
    HOOK(printGrid), HOOK(reportGrid), HOOK(findInGrid), HOOK(itemsRemovedTemporarily);
    HOOK(enableRecount), HOOK(dictionaryListsChanged), HOOK(setPercentDecimals);
    HOOK(dragDropEditor), HOOK(showChart), HOOK(showHeatMap), HOOK(showCorrespondence);
    HOOK(showMap), HOOK(displayCharts), HOOK(pageIsActive), HOOK(setPageTabEnabled);
    HOOK(showFrequencyPage), HOOK(selectValues);
    walk.end();
  }
  {
    const PcoWindowHooks& t = pcoWindowHooks();
    walk.table("PcoWindowHooks", t);
    HOOK(keywordInContext), HOOK(retrieve), HOOK(plot), HOOK(canEditModel), HOOK(enableRecount);
    HOOK(dictionaryListsChanged), HOOK(projectStoreOpen);
    walk.end();
  }
  {
    const PhraseWindowHost& t = phraseWindowHost();
    walk.table("PhraseWindowHost", t);
    HOOK(dockPage), HOOK(allowPageChange), HOOK(checkButtons), HOOK(keywordInContext);
    HOOK(keywordRetrieval), HOOK(copyGrid), HOOK(saveGrid), HOOK(printGrid), HOOK(findInGrid);
    HOOK(refreshDropPanel), HOOK(chartPhrases), HOOK(cooccurrence), HOOK(crosstab), HOOK(map);
    HOOK(tableau), HOOK(aiMenu), HOOK(relatedByWordVectors);
    HOOK(comparisonCharts), HOOK(phraseFrequencies);
    walk.end();
  }
  {
    const TemporaryAnalysisHost& t = temporaryAnalysisHost();
    walk.table("TemporaryAnalysisHost", t);
    HOOK(createInstance), HOOK(setDefaultInstance), HOOK(processDocuments);
    HOOK(resetContentAnalysis), HOOK(allowPageChange), HOOK(markResultsOutOfDate);
    walk.end();
  }
  {
    const NamedEntityWindowHost& t = namedEntityWindowHost();
    walk.table("NamedEntityWindowHost", t);
    HOOK(dockPage), HOOK(showInContext), HOOK(copyGrid), HOOK(saveGrid), HOOK(printGrid);
    HOOK(appendToReport), HOOK(showFind), HOOK(similarEntities), HOOK(vectorsToLoad);
    HOOK(showAIMenu);
    HOOK(mayModifyModel);
    walk.end();
  }
  {
    const UnknownWindowHost& t = unknownWindowHost();
    walk.table("UnknownWindowHost", t);
    HOOK(search), HOOK(inPhraseColumn), HOOK(showSettings), HOOK(replaceWith), HOOK(addWords);
    HOOK(showInContext), HOOK(perform), HOOK(mayEditDocuments), HOOK(mayModifyModel);
    HOOK(frequency), HOOK(caseForm), HOOK(saveGrid), HOOK(printGrid), HOOK(appendToReport);
    HOOK(showFind), HOOK(ctrlHeld), HOOK(dictionaryChanged);
    walk.end();
  }
  {
    const ReplacementHost& t = replacementHost();
    walk.table("ReplacementHost", t);
    HOOK(askPair), HOOK(addSubstitution), HOOK(mayModifyModel);
    walk.end();
  }
  {
    const WordFrequencyHooks& t = wordFrequencyHooks();
    walk.table("WordFrequencyHooks", t);
    HOOK(show);
    walk.end();
  }
  {
    const WordFreqWindowHost& t = wordFreqWindowHost();
    walk.table("WordFreqWindowHost", t);
    HOOK(saveGrid), HOOK(printGrid), HOOK(appendToReport), HOOK(copyGrid);
    walk.end();
  }
  {
    const OverlapHooks& t = overlapHooks();
    walk.table("OverlapHooks", t);
    HOOK(warning), HOOK(review), HOOK(showFrequencyPage);
    walk.end();
  }
  {
    const WordCloudWindowHooks& t = wordCloudWindowHooks();
    walk.table("WordCloudWindowHooks", t);
    HOOK(saveBitmap), HOOK(printBitmap), HOOK(saveChart);
    walk.end();
  }
  {
    const BarChartHooks& t = barChartHooks();
    walk.table("BarChartHooks", t);
    HOOK(saveBitmap), HOOK(printBitmap), HOOK(saveChart), HOOK(keywordInContext);
    HOOK(keywordRetrieval), HOOK(retrievalAllowed);
    walk.end();
  }
  {
    const ChartPanelHooks& t = chartPanelHooks();
    walk.table("ChartPanelHooks", t);
    HOOK(countByValue), HOOK(dateKind), HOOK(chooseDateGrouping), HOOK(chooseIndependentVariables);
    HOOK(retrieve), HOOK(retrievePhrases), HOOK(retrievalAllowed), HOOK(saveChart);
    HOOK(reportChart), HOOK(choosePalette), HOOK(reportFailure), HOOK(phraseRecords);
    HOOK(valueRecords), HOOK(frequencyChart), HOOK(frequencyRows), HOOK(crossItemFrequencies);
    walk.end();
  }
  {
    const BubblePlotHooks& t = bubblePlotHooks();
    walk.table("BubblePlotHooks", t);
    HOOK(saveBitmap), HOOK(printBitmap), HOOK(retrieve), HOOK(reportTitleParts);
    walk.end();
  }
  {
    const ClusterPaletteHooks& t = clusterPaletteHooks();
    walk.table("ClusterPaletteHooks", t);
    HOOK(windowExists), HOOK(redrawDendrogram), HOOK(recolourMaps), HOOK(silhouetteVisible);
    HOOK(recomputeSilhouette);
    walk.end();
  }
  {
    const MapChartHooks& t = mapChartHooks();
    walk.table("MapChartHooks", t);
    HOOK(bubbleButtonDown), HOOK(redraw);
    walk.end();
  }
  {
    const CoocMatrixLinks& t = coocMatrixLinks();
    walk.table("CoocMatrixLinks", t);
    HOOK(unitTexts), HOOK(showBubbles), HOOK(showChart), HOOK(printGrid);
    HOOK(wordFrequencies), HOOK(leaveCrosstabPage), HOOK(showModal), HOOK(chooseDateGrouping);
    HOOK(chartSetting), HOOK(findInGrid);
    walk.end();
  }
  {
    const CompareMatrixLinks& t = compareMatrixLinks();
    walk.table("CompareMatrixLinks", t);
    HOOK(saveChart), HOOK(setPalette), HOOK(applyTheme);
    walk.end();
  }
  {
    const TableChartHooks& t = tableChartHooks();
    walk.table("TableChartHooks", t);
    HOOK(saveChart), HOOK(printBitmap), HOOK(appendChart), HOOK(reportOpen);
    walk.end();
  }
  {
    const VariableStatisticsCharts& t = variableStatisticsCharts();
    walk.table("VariableStatisticsCharts", t);
    HOOK(chartFrequencies), HOOK(chartCrosstab);
    walk.end();
  }
  {
    const MapPageLinks& t = mapPageLinks();
    walk.table("MapPageLinks", t);
    HOOK(chartLook), HOOK(editChart), HOOK(saveChart);
    walk.end();
  }
  {
    // This table is a member of the report-store object, not a free accessor. Its size check still
    // covers only ReportStoreHooks.
    const ReportStoreHooks& t = reportStores().hooks;
    walk.table("ReportStoreHooks", t);
    HOOK(ShiftDown), HOOK(EditDescription), HOOK(TextWidth), HOOK(LoadSpreadsheet);
    HOOK(DataReloaded);
    walk.end();
  }
  {
    const StatusBarSink& t = statusBarSink();
    walk.table("StatusBarSink", t);
    HOOK(SetPanelText), HOOK(SetGauge), HOOK(StopButtonVisible), HOOK(SetCaption);
    HOOK(ApplicationTitle), HOOK(ShowRecomputeButtons), HOOK(HideRecomputeButtons);
    walk.end();
  }
  {
    // Taken from the running main window's word grid, so this table exists only once the window
    // has been built.
    const TWordGrid::Context& t = window->WordGrid->context;
    walk.table("WordGrid", t);
    HOOK(includedPageShown), HOOK(mayModifyModel), HOOK(mayExport), HOOK(modelFileExists);
    HOOK(lockInclusion), HOOK(lockExclusion), HOOK(pageChangeInProgress), HOOK(setCaption);
    HOOK(sorted), HOOK(selectionHandled), HOOK(actions);
    walk.end();
    // The grid supplies its own routed item names. Each one gets an "actions[...]" key, so an item
    // whose action is not set shows up as empty.
    for (const QString& item : window->WordGrid->routedItemNames())
      walk.entry("actions", t.actions, item);
  }
  {
    const ScriptFormHooks& t = scriptFormHooks();
    walk.table("ScriptFormHooks", t);
    HOOK(runEnvironment), HOOK(projectFields), HOOK(reportsInstalled), HOOK(openReports);
    walk.end();
  }
  {
    const DocTransformHooks& t = docTransformHooks();
    walk.table("DocTransformHooks", t);
    HOOK(routines), HOOK(editRoutine), HOOK(routineMenu);
    walk.end();
  }
  {
    const KwicHost& t = kwicHost();
    walk.table("KwicHost", t);
    HOOK(dockPage), HOOK(setPageTabVisible), HOOK(pageIsActive), HOOK(showFrequencyPage);
    HOOK(topicsPageShown), HOOK(paragraphMarks), HOOK(flatGrid), HOOK(copyGrid), HOOK(saveGrid);
    HOOK(printGrid), HOOK(mayAddToCategories), HOOK(addToCategories), HOOK(mayAddToExclusion);
    HOOK(addToExclusion), HOOK(showWordInContext), HOOK(showReport), HOOK(segmentReportOptions);
    HOOK(showReportOptions), HOOK(mayEditModel);
    HOOK(removeModelEntries), HOOK(editModelEntries);
    walk.end();
  }
  {
    const TopicWindowHooks& t = topicWindowHooks();
    walk.table("TopicWindowHooks", t);
    HOOK(askQuestion), HOOK(showEngines), HOOK(showProjectSettings), HOOK(showUsage);
    HOOK(kwicHits);
    walk.end();
  }
  {
    const TopicAnalysisHooks& t = topicAnalysisHooks();
    walk.table("TopicAnalysisHooks", t);
    HOOK(crosstab), HOOK(cooccurrence), HOOK(tableau), HOOK(map);
    walk.end();
  }
  {
    const TopicPanelHooks& t = topicPanelHooks();
    walk.table("TopicPanelHooks", t);
    HOOK(sampleSegments), HOOK(retrieveCodes), HOOK(keywordInContext), HOOK(addToExclusionList);
    HOOK(saveGrid), HOOK(dockedChanged);
    walk.end();
  }
  {
    const ClassificationHooks& t = classificationHooks();
    walk.table("ClassificationHooks", t);
    HOOK(source), HOOK(chosenVariables), HOOK(crosstabVariable), HOOK(chooseVariables);
    HOOK(resultsOutOfDate), HOOK(processDocuments), HOOK(optionsFile), HOOK(clockSeed);
    HOOK(categorizationInfo), HOOK(dataFile), HOOK(documentVariables), HOOK(modelVersion);
    HOOK(caseData);
    HOOK(printGrid), HOOK(saveGrid), HOOK(copyGrid), HOOK(reportGrid), HOOK(reportOpen);
    HOOK(saveChart), HOOK(printChart), HOOK(copyChartAsMetafile), HOOK(reportChart);
    HOOK(editCaseValue);
    HOOK(stataProject);
    walk.end();
  }
  {
    const ImportHooks& t = importHooks();
    walk.table("ImportHooks", t);
    HOOK(ChooseSpreadsheetBlock), HOOK(ResetTextProcessingSettings), HOOK(ImportMboxFile);
    HOOK(ImportFromPSTFile), HOOK(InternetDisabled), HOOK(ImportEndNoteX), HOOK(ImportRisFile);
    HOOK(ImportSECFilings), HOOK(ImportAccessFile);
    walk.end();
  }
  // Single objects and free hooks are recorded one by one. They get no size check, so a new member
  // here is not flagged as a gap.
  walk.single("DataWindowCommands.Classify", bool(dataWindowCommands().Classify));
  walk.single("DataModule.ReopenDatafile", bool(DM().ReopenDatafile));
  walk.single("DataModule.ActiveModelName", bool(DM().ActiveModelName));
  walk.single("ExportAllowedCheck", bool(ExportAllowedCheck()));
  walk.single("batchReplacementsHook", bool(batchReplacementsHook()));
  walk.single("chooseSpellingDictionaryHook", bool(chooseSpellingDictionaryHook()));
  walk.single("clearUnknownWordsHook", bool(clearUnknownWordsHook()));
  walk.single("ModelFileHooks.importSkos", bool(modelFileHooks().importSkos));
  walk.single("wordDocumentReader", bool(wordDocumentReader()));
}

#undef HOOK

// "Name  reason" per line; "#" begins a comment line.
std::map<QString, QString> readAllowList(QStringList& malformed) {
  std::map<QString, QString> entries;
  // The file name comes from the VX_HOOK_ALLOWLIST macro and is joined to the leading slash at
  // compile time, so the macro must expand to a string literal.
  QFile file(vx::test::binaryDir() + QStringLiteral("/" VX_HOOK_ALLOWLIST));
  // A file that cannot be read is reported as malformed and yields an empty list. The test then
  // fails on the malformed check, and every empty hook is listed as well.
  if (!file.open(QIODevice::ReadOnly)) {
    malformed << "cannot read " + file.fileName();
    return entries;
  }
  // Splits on line feeds only; trimmed() also strips the carriage return of CRLF lines and any
  // surrounding blanks.
  for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    // The name ends at the first whitespace and the rest, trimmed, is the reason. "RunHooks.pause
    // kept empty" gives the name "RunHooks.pause" and the reason "kept empty".
    const qsizetype gap = line.indexOf(QRegularExpression("\\s"));
    const QString reason = gap < 0 ? QString() : line.mid(gap).trimmed();
    // A line without whitespace has no reason (gap is -1) and is reported. The short-circuit means
    // left(-1) is never reached. For a repeated name, the first line is kept and the later one is
    // reported.
    if (reason.isEmpty() || entries.count(line.left(gap)))
      malformed << line;
    else
      entries[line.left(gap)] = reason;
  }
  return entries;
}

// Program-wide state is reset both before and after, so hooks connected by one test cannot make
// another pass.
class HookGuard : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetProgramWideState(); }
  void TearDown() override {
    // The program is shut down before it is destroyed, and the project is closed after. The final
    // reset then clears whatever those steps left behind.
    if (program_) program_->shutdown();
    program_.reset();
    CloseThefile();
    test::ResetProgramWideState();
  }
  // Declared before program_, so it is destroyed after the program; members are destroyed in
  // reverse order.
  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
};

// Checks the hooks only after the program has started on a sample project and finished its first
// activation, so they are connected as in real use.
TEST_F(HookGuard, EveryHookIsConnectedOrAllowedWithAReason) {
  const QString package = test::MakeSampleProject();
  ASSERT_FALSE(package.isEmpty());
  // The Id128 form is 32 hex digits without braces; the first 12 make the name differ from run to
  // run.
  const QString name = "VerbolexHooks-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
  program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{name, false});
  // The argument list mirrors a command line: program path first, then the project package to
  // open.
  ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath(), package}));
  // Walking earlier would report hooks that are connected only during the first activation.
  ASSERT_TRUE(test::waitFor([] { return mainState().FirstActivationDone; }));
  ASSERT_TRUE(ProjectIsOpen());

  HookWalk walk;
  walkTables(walk, program_->mainWindow());
  EXPECT_TRUE(walk.gaps_.isEmpty()) << "members missing from the walk:\n"
                                    << walk.gaps_.join('\n').toStdString();

  QStringList malformed;
  const std::map<QString, QString> allowed = readAllowList(malformed);
  EXPECT_TRUE(malformed.isEmpty()) << "allow-list lines without a reason or twice:\n"
                                   << malformed.join('\n').toStdString();
  // There are three kinds of failure: empty means unconnected and not allowed; stale means allowed
  // but now connected; unknown means an allowed name that matches no walked key, such as a typo or
  // a removed hook.
  QStringList empty, stale, unknown;
  // An allowed hook that is still empty lands in none of the lists; that is the case the
  // allow-list exists for.
  for (const auto& [hook, set] : walk.hooks_)
    if (!set && !allowed.count(hook)) empty << hook;
  for (const auto& [hook, reason] : allowed) {
    const auto it = walk.hooks_.find(hook);
    if (it == walk.hooks_.end())
      unknown << hook;
    else if (it->second)
      stale << hook;
  }
  EXPECT_TRUE(empty.isEmpty()) << "hooks left empty (connect them, or allow them with a reason):\n"
                               << empty.join('\n').toStdString();
  EXPECT_TRUE(stale.isEmpty()) << "connected now, remove from the allow-list:\n"
                               << stale.join('\n').toStdString();
  EXPECT_TRUE(unknown.isEmpty()) << "allow-list names no walked hook:\n"
                                 << unknown.join('\n').toStdString();
}

// The guard itself notices an empty hook, a stale entry and a member it does not walk.
TEST(HookGuardSelf, FindsWhatItGuards) {
  // Only two std::function members, so the table's size is covered once both are walked.
  struct Table {
    std::function<void()> a;
    std::function<void()> b;
  } t;
  t.a = [] {};
  HookWalk walk;
  walk.table("T", t);
  walk.hook("a", t.a);
  // Closed after walking only a, so the remainder equals the size of b and yields one gap.
  walk.end();
  EXPECT_EQ(walk.gaps_.size(), 1);  // b was not walked
  // Walking b after end() still records its key; only the size check has already been done.
  walk.hook("b", t.b);
  EXPECT_TRUE(walk.hooks_.at("T.a"));
  // b has no target, so its key exists with the value false, which the main test would list as
  // empty.
  EXPECT_FALSE(walk.hooks_.at("T.b"));
}

}  // namespace
}  // namespace vx
