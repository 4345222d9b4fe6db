/*
 * Runs an analysis over every case of the project. ProcessDocumentsForAnalysis loads the external
 * routine and prepares the run, and has ConfigureEngineFromSettings set up engine instance 0. It
 * rebuilds the work table when needed, and caseLoop passes each kept case to ProcessOneRecord,
 * which feeds every document variable's text through ProcessOneDocument. finishRun then ends the
 * engine batch, fills the result lists and hands the outcome to the window's hooks. The
 * function-local Loop holds per-run counters and the field positions that findWorkFields resolves
 * before the first case. A failure still lets finishRun run before it is rethrown.
 */
#include "run/Pipeline.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <cmath>
#include <exception>
#include <optional>
#include <random>

#include "data/DataModule.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "engine/Preprocess.h"
#include "engine/TW_Common_Interface.h"
#include "engine/WorkTable.h"
#include "run/EngineConfig.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "services/ProgramState.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr Translator trPipeline{"Pipeline"};

// Document numbers reach the engine as 8-bit values.
constexpr int kMaxDocumentVariables = 255;
// A document longer than this many characters gets a progress message before the engine processes
// it.
constexpr int kLargeDocument = 250000;

// State of the case loop of the run under way.
struct Loop {
  int caseCounter = 0;
  double progressFactor = 100;
  bool caseHasText = false;
  // The engine's cumulative token count after the previous case; the difference gives each case's
  // own tokens.
  quint32 previousTokens = 0;
  quint32 recordNo = 0;
  bool lemmatizing = false;
  bool caseSensitive = false;
  QElapsedTimer sinceReport;
  // Work-table fields, found once per run: documents (-1: none), independent variables,
  // weight.
  std::vector<int> documentFields;
  std::vector<int> independentFields;
  // Per independent variable: its position in the variable list, and whether its work-table
  // field is numeric (small integer, integer, word or float).
  std::vector<int> independentIndexes;
  std::vector<char> independentNumeric;
  int weightField = -1;
};
Loop& loop() {
  static Loop state;
  return state;
}

// Seeded once from system randomness; SeedSampling reseeds it so a draw can be repeated.
std::mt19937& samplingGenerator() {
  static std::mt19937 generator(QRandomGenerator::system()->generate());
  return generator;
}

// A case is kept when the draw is below SkipPCT: SkipPCT 30 keeps draws 0 to 29, about 30 percent
// of cases; 0 keeps none, 100 all.
int drawPercent() { return std::uniform_int_distribution<int>(0, 99)(samplingGenerator()); }

const QStringList& documentVariables() { return programState().ChosenTextVariables; }
const QStringList& independentVariables() { return programState().ChosenIndependentVariables; }

bool isNumericType(int fieldType) {
  return fieldType == ftSmallint || fieldType == ftInteger || fieldType == ftWord ||
         fieldType == ftFloat;
}

void findWorkFields() {
  XbaseTable& table = DM().TempTable;
  Loop& l = loop();
  l.documentFields.clear();
  for (const QString& variable : documentVariables()) {
    // Each pair holds a variable and a work-table field separated by a tab; the last matching pair
    // wins, and a variable without one keeps -1.
    int index = -1;
    for (const QString& pair : preparation().DocumentFieldPairs)
      if (pair.section(u'\t', 0, 0) == variable) index = table.fieldIndex(pair.section(u'\t', 1));
    l.documentFields.push_back(index);
  }
  l.independentFields.clear();
  l.independentIndexes.clear();
  l.independentNumeric.clear();
  for (const QString& variable : independentVariables()) {
    const int field = table.fieldIndex(MakeFieldName(variable));
    l.independentFields.push_back(field);
    l.independentIndexes.push_back(FindVariableIndex(variable));
    l.independentNumeric.push_back(field >= 0 && isNumericType(table.field(field).typeCode()));
  }
  const QString& weight = runState().WeightVariableName;
  l.weightField = weight.isEmpty() ? -1 : table.fieldIndex(MakeFieldName(weight));
}

QString independentValue(qsizetype j) {
  const std::vector<int>& fields = loop().independentFields;
  // An index past the resolved fields, or a field not found, yields an empty value.
  const int index = j < qsizetype(fields.size()) ? fields[j] : -1;
  return index < 0 ? QString() : DM().TempTable.asString(index);
}

// A value text of 30 characters or more is present whatever it holds.
constexpr qsizetype kLongValueText = 30;

// The independent variables of the current work-table row: fields, variable-list positions and
// types were resolved once for the run, so a case costs no look-up.
bool workRowHasNoMissing() {
  const Loop& l = loop();
  XbaseTable& table = DM().TempTable;
  for (size_t j = 0; j < l.independentFields.size(); ++j) {
    const int field = l.independentFields[j];
    // A field absent from the work table counts as missing; with no independent variables no case
    // is missing.
    if (field < 0) return false;
    // Numeric fields are missing when null or when they hold a declared missing value; other
    // fields are missing when blank after trimming.
    if (l.independentNumeric[j]) {
      if (table.isNull(field)) return false;
      if (IsMissingValue(l.independentIndexes[j], table.asFloat(field))) return false;
      continue;
    }
    const QString text = table.asString(field).trimmed();
    if (text.isEmpty()) return false;
  }
  return true;
}

// The same for the current case of the data file.
bool dataRowHasNoMissing() {
  TDM& dm = DM();
  for (const QString& variable : independentVariables()) {
    QString text;
    // A field that cannot be read counts as empty, and so as missing.
    try {
      text = dm.GetFieldAsString(variable).trimmed();
    } catch (const std::exception&) {
      text.clear();
    }
    if (text.isEmpty()) return false;
    // Long texts and non-numeric variables are present once non-blank; a numeric text that does
    // not parse is judged as SystemMissingValue.
    if (text.size() >= kLongValueText) continue;
    if (!isNumericType(dm.GetFieldType(variable))) continue;
    const double value = ParseValueText(text).value_or(SystemMissingValue);
    if (IsMissingValue(FindVariableIndex(variable), value)) return false;
  }
  return true;
}

// The weight of the current work-table row; none when it is missing, negative or no number.
std::optional<double> caseWeight() {
  const QString& name = runState().WeightVariableName;
  const int index = loop().weightField;
  if (index < 0) return std::nullopt;
  XbaseTable& table = DM().TempTable;
  if (table.isNull(index)) return std::nullopt;
  const double w = table.asFloat(index);
  // Zero is accepted; negative, infinite or NaN values and declared missing values are refused.
  if (!std::isfinite(w) || w < 0 || IsMissingValue(FindVariableIndex(name), w)) return std::nullopt;
  return w;
}

QString wordsProcessedText() {
  return trPipeline("Words processed: %1   Case #%2")
      .arg(QLocale().toString(runState().TotalTokenCount, 'f', 0))
      .arg(loop().caseCounter);
}

void report(const QString& text) {
  Loop& l = loop();
  // Percent done is cases times factor (case 250 of 1000 records shows 25); the timer restarts, so
  // periodic reports wait a full interval from here.
  interaction().showProgress(text, true, l.caseCounter * l.progressFactor);
  interaction().processEvents();
  l.sinceReport.restart();
}

void closeProgress() { interaction().showProgress(QString(), false, 0); }

// Clears the busy mark however the scope is left.
struct BusyMark {
  BusyMark() { runState().PipelineBusy = true; }
  ~BusyMark() { runState().PipelineBusy = false; }
};

void fillFromEngine(int mode) {
  // Leftovers and categories are always read from instance 0; the mode is only passed on.
  const QString leftovers = twCommon_ContentAnalysis_Leftovers(0);
  const QString categories = twCommon_ContentAnalysis_Categories(0);
  FillResultLists(categories, leftovers, mode);
}

template <class F>
void callHook(const F& hook) {
  if (hook) hook();
}

// The case loop: rebuilding the work table from the data file, or reading it.
void caseLoop() {
  RunState& run = runState();
  const TextProcessingSettings& s = textSettings();
  TDM& dm = DM();
  Loop& l = loop();
  if (run.RefillWorkTable) {
    for (dm.FirstRecord(); !dm.IsEof() && !stopFlag(); dm.NextRecord()) {
      ++l.caseCounter;
      // The counter also grows for cases left out by sampling, so progress still moves; a left-out
      // case is neither copied nor processed.
      if (s.SampleOnly && drawPercent() >= s.SkipPCT) continue;
      CopyRecordToTempTable(false);
      ProcessOneRecord(true);
    }
    // A stopped table is incomplete and a sampled one holds only the drawn cases:
    // either way the next run prepares again.
    if (stopFlag() || s.SampleOnly) programState().LastWorkTableSignature.clear();
    // After a stop RefillWorkTable stays set, so the next run copies the data file again.
    if (!stopFlag()) run.RefillWorkTable = false;
  } else {
    XbaseTable& table = dm.TempTable;
    // Reading an existing table processes every row; sampling applies only when the table is
    // refilled.
    for (table.first(); !table.eof() && !stopFlag(); table.next()) {
      ++l.caseCounter;
      ProcessOneRecord(false);
    }
  }
}

// Steps after the case loop; they run whatever ended the loop.
void finishRun(bool alsoExtractPhrases) {
  RunState& run = runState();
  RunHooks& hooks = runHooks();
  const TextProcessingSettings& s = textSettings();
  TDM& dm = DM();

  callHook(hooks.clearCrosstabIndependentChanged);
  preparation().duplicateKeys.clear();
  FreeRoutineDll();
  closeProgress();

  dm.DataSourceAttached = true;
  // Ends the batch begun by ConfigureEngineFromSettings; the processed-record list, filled
  // unsorted during the loop, is sorted again.
  twCommon_ContentAnalysis_EndUpdate(0);
  run.ProcessedRecords.SetSorted(true);

  interaction().showProgress(trPipeline("Finalizing"), false, 0);
  fillFromEngine(run.EngineRunMode);

  run.RunEnd = QDateTime::currentDateTime();
  run.DuplicateCount = s.RemoveDuplicates ? preparation().DuplicateCount : 0;
  run.DuplicatesByParagraph = s.isDuplicateParagraphs;
  ReadEngineCounters();

  const int included = run.IncludedItems.Count();
  RunOutcome outcome;
  // With no included item the user is told and ShowLst is set to 2; the outcome flags below follow
  // from the included count.
  if (included == 0) {
    interaction().showPlainMessage(trPipeline("No word matches all selection criteria"));
    outcome.nothingIncluded = true;
    textSettings().ShowLst = 2;
  }
  if (hooks.DisplayFrequencyResults) hooks.DisplayFrequencyResults(0);
  BuildCollectionStatistics();
  if (hooks.markWordGridStale) hooks.markWordGridStale(false);
  outcome.leaveDendroPage = included < 2;
  outcome.autocodeAllowed = s.CategorizationActive && s.ForceInclude != 1 && included < 1000;
  callHook(hooks.checkCrosstabButtons);
  dm.EnableDataControls();
  if (alsoExtractPhrases && !programState().PhrasesExtracted && hooks.extractAllPhrases)
    hooks.extractAllPhrases(100000);
  // The tree button stays enabled unless both processed cases and included items reach 10000.
  outcome.treeButtonEnabled = run.ProcessedCaseCount < 10000 || included < 10000;
  ConvertPendingLeftovers();
  outcome.dendroTabEnabled = included > 1;
  // A stopped run leaves the results marked out of date.
  programState().ResultsOutOfDate = stopFlag();
  outcome.classificationTabEnabled = run.ProcessedCaseCount > 2;
  if (hooks.applyRunOutcome) hooks.applyRunOutcome(outcome);
  WaitForDbIndexing();
  if (hooks.setDocumentViewUpdating) hooks.setDocumentViewUpdating(false);
  TopicTextCache().clear();
  interaction().setBusyCursor(false);
}

}  // namespace

void SeedSampling(quint32 seed) { samplingGenerator().seed(seed); }

void ProcessDocumentsForAnalysis() {
  RunState& run = runState();
  RunHooks& hooks = runHooks();
  ProgramState& state = programState();
  TextProcessingSettings& s = textSettings();
  Loop& l = loop();

  callHook(hooks.clearWordEmbedding);
  run.RunStart = QDateTime::currentDateTime();
  const bool alsoExtractPhrases = s.AlsoExtractPhrases;
  state.SuggestionPanelText1.clear();
  state.SuggestionPanelText2.clear();
  l.sinceReport.start();
  // A call while a run is under way returns at once, before the busy mark or the engine are
  // touched.
  if (run.PipelineBusy) return;

  const int documentCount = static_cast<int>(documentVariables().size());
  // More than 255 document variables are refused before the busy mark is set or the engine
  // cleared.
  if (documentCount > kMaxDocumentVariables)
    throw std::runtime_error(trPipeline("At most %1 document variables can be analysed.")
                                 .arg(kMaxDocumentVariables)
                                 .toStdString());

  BusyMark busy;
  callHook(hooks.clearBarChartCache);
  interaction().showProgress(trPipeline("Loading resources"), false, 0);
  twCommon_ContentAnalysis_Clear(0);
  TDM& dm = DM();
  dm.DisableDataControls();
  interaction().setBusyCursor(true);

  // An exception or a failed load restores data controls, progress and cursor; a failed load then
  // returns without an error.
  bool loaded = false;
  try {
    loaded = LoadExternalRoutine(false);
  } catch (...) {
    closeProgress();
    dm.EnableDataControls();
    interaction().setBusyCursor(false);
    throw;
  }
  if (!loaded) {
    closeProgress();
    dm.EnableDataControls();
    interaction().setBusyCursor(false);
    return;
  }

  std::exception_ptr failure;
  try {
    BeginPreparationRun();
    const bool batch = preparation().options.BatchRoutine;
    l.lemmatizing = s.LemmatizationActive;
    l.caseSensitive = s.CaseSensitive;
    const int records = dm.GetRecordCount();
    // No records gives factor 100; 400 records give 0.25 percent per case.
    l.progressFactor = records < 1 ? 100 : 100.0 / records;

    stopFlag() = false;
    callHook(hooks.clearCrosstabResultMarks);
    callHook(hooks.checkCrosstabButtons);
    // Automatic correction has to come before ConfigureEngineFromSettings, which hands the
    // corrections to the engine and clears them.
    if (s.isAutospellcheck) callHook(hooks.autoCorrectSpelling);
    if (state.SentenceFileOutOfDate) {
      state.PhrasesExtracted = false;
      callHook(hooks.writeCleanSentences);
    }
    if (!state.PhrasesExtracted) callHook(hooks.startPhraseExtractionTool);
    if (s.RemoveDuplicates) preparation().duplicateKeys.clear();

    ConfigureEngineFromSettings();
    run.ProcessingStart = QDateTime::currentDateTime();

    RoutineCallCount() = 0;
    RoutineDebug() = s.DebugPreprocessing;
    run.ProcessedRecords.ClearWithItems();
    run.ProcessedRecords.SetSorted(false);
    state.MovedToDictionaryWords.clear();
    if (hooks.markWordGridStale) hooks.markWordGridStale(true);

    run.WeightVariableName = s.WeightVarList.trimmed();
    run.UseRecordWeight = !run.WeightVariableName.isEmpty();
    twCommon_ContentAnalysis_SetUseRecordWeight(run.UseRecordWeight, 0);

    run.DocumentTokenTotals.assign(documentCount + 1, 0.0);
    run.ValueTokenLists.clear();
    run.ValueListVariables = independentVariables();
    for (qsizetype j = 0; j < independentVariables().size(); ++j) {
      // One sorted value list per independent variable, in the order of ValueListVariables.
      auto list = std::make_unique<FastStringList>();
      list->SetSorted(true);
      run.ValueTokenLists.push_back(std::move(list));
    }
    run.TotalTokenCount = 0;
    l.previousTokens = 0;

    // Sampling clears the signature, so a sampled run always rebuilds the table with a fresh draw;
    // otherwise the table is rebuilt only when its signature changed or it is closed.
    if (s.SampleOnly) state.LastWorkTableSignature.clear();
    if (WorkTableSignature() != state.LastWorkTableSignature || !dm.TempTable.active()) {
      // Names map to the original variables while the table is created and back to fields
      // afterwards, on failure too.
      MapNamesToOriginal();
      run.RefillWorkTable = true;
      try {
        CreateWorkTable();
      } catch (...) {
        MapNamesToFields();
        throw;
      }
      MapNamesToFields();
      if (batch) {
        PrepareWithBatchRoutine();
        // The whole table is prepared; sampling does not apply to a batch run.
        run.RefillWorkTable = false;
      }
    }

    run.ProcessedCaseCount = 0;
    run.ExcludedCaseCount = 0;
    // Field positions are resolved after the table exists and before the first case.
    findWorkFields();
    l.sinceReport.restart();
    if (hooks.setDocumentViewUpdating) hooks.setDocumentViewUpdating(true);
    l.caseCounter = 0;
    interaction().showProgress(trPipeline("Start processing documents"), true, 0);

    caseLoop();
  } catch (...) {
    // The first failure is kept so that finishRun still runs; the work table is marked for a full
    // rebuild.
    failure = std::current_exception();
    // Whatever the table holds now, the next run prepares it again.
    state.LastWorkTableSignature.clear();
    run.RefillWorkTable = true;
  }

  try {
    finishRun(alsoExtractPhrases);
  } catch (...) {
    // An exception from finishRun is kept only when the run had none; results are marked out of
    // date before the kept failure is rethrown.
    if (!failure) failure = std::current_exception();
    dm.EnableDataControls();
    closeProgress();
    interaction().setBusyCursor(false);
  }
  if (failure) {
    programState().ResultsOutOfDate = true;
    std::rethrow_exception(failure);
  }
}

void ProcessOneRecord(bool fromTexts) {
  RunState& run = runState();
  Loop& l = loop();
  // Excluded cases are counted, but they are not added to ProcessedRecords and send nothing to the
  // engine.
  if (!CaseHasNoMissing(true)) {
    ++run.ExcludedCaseCount;
    return;
  }
  if (run.UseRecordWeight) {
    const std::optional<double> weight = caseWeight();
    if (!weight) {
      // A case without a usable weight would add nonsense to every weighted count.
      ++run.ExcludedCaseCount;
      return;
    }
    run.RecordWeight = *weight;
    // The weight reaches the engine before the case's documents are processed.
    twCommon_ContentAnalysis_SetRecordWeight(run.RecordWeight, 0);
  } else {
    run.RecordWeight = 1;
  }

  XbaseTable& table = DM().TempTable;
  // Both paths read the record number from the work table; when refilling, the current record was
  // just copied there.
  l.recordNo = table.recNo();
  const int item = run.ProcessedRecords.Add(QString::number(l.recordNo));
  run.CaseTokenCount = 0;
  ++run.ProcessedCaseCount;
  l.caseHasText = false;

  const QStringList& texts = preparation().DocumentTexts;
  const std::vector<int>& fields = l.documentFields;
  const int count = static_cast<int>(documentVariables().size());
  for (int d = 1; d <= count; ++d) {
    QString text;
    if (fromTexts)
      text = d - 1 < texts.size() ? texts[d - 1] : QString();
    else if (d - 1 < int(fields.size()) && fields[d - 1] >= 0)
      text = table.asString(fields[d - 1]);
    ProcessOneDocument(fromTexts, static_cast<quint8>(d), text);
  }

  const quint32 tokens = twCommon_ContentAnalysis_NumberOfTokens(0);
  // The engine's token count is cumulative: 1500 now after 1200 before, with weight 2, gives 600
  // for this case.
  run.CaseTokenCount += (double(tokens) - double(l.previousTokens)) * run.RecordWeight;
  l.previousTokens = tokens;

  const QStringList& independents = independentVariables();
  for (qsizetype j = 0; j < independents.size() && j < qsizetype(run.ValueTokenLists.size()); ++j) {
    FastStringList& values = *run.ValueTokenLists[j];
    const int index =
        values.AddOccurrence(independentValue(j), static_cast<int>(l.recordNo), run.CaseTokenCount);
    values.AddRecordNo(index, static_cast<qint32>(l.recordNo));
  }
  run.ProcessedRecords.SetIntObject(item, std::llround(run.CaseTokenCount));
}

void ProcessOneDocument(bool fromTexts, quint8 documentNo, const QString& text) {
  RunState& run = runState();
  Loop& l = loop();
  if (text.size() > kLargeDocument)
    report(wordsProcessedText() + trPipeline("    (Analyzing a large document - please wait!)"));
  if (!text.isEmpty()) {
    if (!l.caseHasText) {
      // NonEmptyCaseCount grows once per case, however many of its documents hold text.
      ++run.NonEmptyCaseCount;
      l.caseHasText = true;
    }
    const bool upper = l.lemmatizing && !l.caseSensitive;
    // A failure is shown with the text and processing continues; the message carries -1 when
    // lemmatizing, else 0.
    if (!twCommon_ContentAnalysis_ProcessTextString(upper ? text.toUpper() : text, l.recordNo,
                                                    documentNo, 0, 0))
      interaction().showPlainMessage(QStringLiteral("Erreur ") +
                                     (l.lemmatizing ? QStringLiteral("-1") : QStringLiteral("0")) +
                                     QStringLiteral("\r\n") + text);
    // Document numbers start at 1, the totals' entries at 0.
    run.DocumentTokenTotals[documentNo - 1] += twCommon_ContentAnalysis_NumberOfTokensInDocument(0);
  }
  // TotalTokenCount is refreshed only with these reports, at least progressIntervalMs apart.
  if (l.sinceReport.elapsed() >= runHooks().progressIntervalMs) {
    run.TotalTokenCount = twCommon_ContentAnalysis_NumberOfTokens(0);
    report((fromTexts ? trPipeline("Copying data") + QStringLiteral(" + ") : QString()) +
           wordsProcessedText());
  }
}

void ResetContentAnalysis() {
  BusyMark busy;
  ProgramState& state = programState();
  // Instance 0 becomes the default again, and a temporary instance, if any, is closed and
  // destroyed before results are refilled in run mode 0.
  twCommon_ContentAnalysis_SetDefaultInstanceId(0);
  if (state.TemporaryInstanceId != 0) {
    twCommon_ContentAnalysis_DbClose(state.TemporaryInstanceId);
    twCommon_ContentAnalysis_Destroy(state.TemporaryInstanceId);
    state.TemporaryInstanceId = 0;
  }
  runState().EngineRunMode = 0;
  fillFromEngine(0);
  RunHooks& hooks = runHooks();
  if (hooks.DisplayFrequencyResults) hooks.DisplayFrequencyResults(0);
  callHook(hooks.clearCrosstabResultMarks);
  callHook(hooks.checkCrosstabButtons);
}

void ResetLemmatization() {
  try {
    // Any exception from the hook or the file removal is swallowed.
    callHook(runHooks().lemmatizationReset);
    QFile::remove(RunWorkFolder() + QStringLiteral("lemm.tmp"));
  } catch (...) {
  }
}

bool CaseHasNoMissing(bool fromWorkTable) {
  // With NewIncludeMissing set, every case counts as complete.
  if (textSettings().NewIncludeMissing) return true;
  if (!fromWorkTable) return dataRowHasNoMissing();
  // Fields are resolved again when their count differs from the independent variables, as when
  // this is called before the run's findWorkFields.
  if (loop().independentFields.size() != size_t(independentVariables().size())) findWorkFields();
  return workRowHasNoMissing();
}

}  // namespace vx
