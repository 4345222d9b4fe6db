/*
 * Runs the phrase search without widgets. Work-table documents go record by record to a
 * replaceable PhraseEngine, and the engine's analysis is polled until it finishes. Its lines are
 * then filtered into FoundPhrases, and fillGrid turns them into six-cell rows. PhraseHost gathers
 * every outside service as a std::function, so a test can swap any of them. The coverage kept in
 * LastPhraseSettings and PhraseFileSettings decides when a Search may reuse an earlier extraction
 * or the "phrases.lst" it wrote. prepare sets run_ and the dictionary lists that takeLines then
 * reads.
 */
#include "frequencies/Phrases.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>
#include <cmath>

#include "data/DataModule.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "engine/TW_Common_Interface.h"
#include "engine/WorkTable.h"
#include "frequencies/ExtractionSettings.h"
#include "platform/XbaseTable.h"
#include "run/Pipeline.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "services/ExternalPrograms.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"
#include "services/Wildcards.h"
#include "services/WorkFolder.h"

namespace vx {
namespace {

// Hands every document (or the sampled ones) to the extractor with progress; with `stopped`
// the user may stop the loop. Returns the number of cases visited.
int feedDocuments(PhraseEngine& engine, PhraseHost& host, const TextProcessingSettings& t,
                  int progressMs, bool* stopped) {
  std::unique_ptr<PhraseDocuments> docs = host.documents();
  const int records = docs->recordCount();
  // Turns a record position into a percentage of the project's cases; max(1, …) keeps an empty
  // project from dividing by zero. With 400 cases each record adds 0.25.
  const double stepSize = 100.0 / std::max(1, host.projectCaseCount());
  int visited = 0;
  double position = 0;
  qint64 last = host.elapsedMs();
  if (stopped) stopFlag() = false;
  for (int record = 1; record <= records; ++record) {
    if (t.SampleOnly) {
      // Sampling skips a random 0 .. 2*SkipSize-1 records before each record it reads. With
      // SkipSize 5 the draw is below 10, and a draw of 3 from record 1 reads record 4. position
      // counts the skipped records, so progress follows the table. SkipSize 0 makes the bound 1
      // and skips nothing.
      const int skip = host.randomBelow(std::max(1, 2 * t.SkipSize));
      record += skip;
      position += skip + 1;
      if (record > records) break;
    } else {
      position += 1;
    }
    ++visited;
    // Progress is shown at most once per progressMs, with a Stop button only when stopped is
    // given. It is capped at 100 because records and project cases are counted separately.
    if (host.elapsedMs() - last > progressMs) {
      last = host.elapsedMs();
      ShowProgress(QStringLiteral("Extracting phrases"), stopped != nullptr,
                   std::min(100.0, position * stepSize));
    }
    // Every document variable of the record is extracted under the same record number; a missing
    // field adds an empty text.
    for (const QString& text : docs->documents(record))
      engine.extractPhrases(text, quint32(record));
    // Stop is checked only after the record's texts are all extracted, so no record is fed in
    // part.
    if (stopped && StopRequested()) {
      *stopped = true;
      break;
    }
  }
  return visited;
}

// Field separator that the engine's phrase lines may use; takeLines turns it into a tab before
// splitting.
const QChar kPhrasesUnitSeparator(31);

class BoundPhraseEngine : public PhraseEngine {
 public:
  void create(int minWords, int maxWords, int minFrequency, bool countCases) override {
    twCommon_PhraseExtractor_Create(minWords, maxWords, minFrequency, countCases, 0);
  }
  void destroy() override { twCommon_PhraseExtractor_Destroy(); }
  void setHapaxIsActive(bool active) override { twCommon_PhraseExtractor_SetHapaxIsActive(active); }
  void extractPhrases(const QString& text, quint32 record) override {
    twCommon_PhraseExtractor_ExtractPhrases(text, record);
  }
  void startPhraseAnalysis(int wanted) override {
    twCommon_PhraseExtractor_StartPhraseAnalysis(wanted);
  }
  void stopPhraseAnalysis() override { twCommon_PhraseExtractor_StopPhraseAnalysis(); }
  bool isFinished() override { return twCommon_PhraseExtractor_PhraseAnalysisIsFinished(); }
  int step() override { return twCommon_PhraseExtractor_PhraseAnalysisStep(); }
  int stepProgress() override { return twCommon_PhraseExtractor_PhraseAnalysisStepProgress(); }
  QString phraseList() override { return twCommon_PhraseExtractor_PhraseList(); }
  bool saveHits(const QString& posFile, const QString& secFile) override {
    return twCommon_PhraseExtractor_SavePhraseHits(posFile, secFile);
  }
};

std::unique_ptr<PhraseEngine>& engineSlot() {
  // Starts with the bound engine; installPhraseEngine swaps other engines into this same slot.
  static std::unique_ptr<PhraseEngine> engine = std::make_unique<BoundPhraseEngine>();
  return engine;
}

// The prepared texts of the work table, document variables in the analysis's order.
class WorkTableDocuments : public PhraseDocuments {
 public:
  // Maps each chosen text variable to a work-table field through the tab-separated "variable,
  // field" pairs; the last matching pair wins. -1 (no pair, or table closed) keeps a place so
  // documents() stays in the variables' order.
  WorkTableDocuments() {
    XbaseTable& table = DM().TempTable;
    for (const QString& variable : programState().ChosenTextVariables) {
      int index = -1;
      for (const QString& pair : preparation().DocumentFieldPairs)
        if (pair.section(u'\t', 0, 0) == variable && table.active())
          index = table.fieldIndex(pair.section(u'\t', 1));
      fields_.push_back(index);
    }
  }
  int recordCount() override {
    XbaseTable& table = DM().TempTable;
    // Records are numbered from 1 to this count, as feedDocuments walks them with goTo.
    return table.active() ? int(table.physicalRecordCount()) : 0;
  }
  QStringList documents(int record) override {
    XbaseTable& table = DM().TempTable;
    table.goTo(quint32(record));
    QStringList texts;
    for (int field : fields_) texts << (field < 0 ? QString() : table.asString(field));
    return texts;
  }

 private:
  std::vector<int> fields_;
};

// The engine's analysis steps 0..4; waitForEngine shows progress only for these.
QString stepText(int step) {
  switch (step) {
    case 0:
      return QStringLiteral("Sorting (wait)");
    case 1:
      return QStringLiteral("Loading phrase list");
    case 2:
      return QStringLiteral("Pruning phrase list 1 of 2");
    case 3:
      return QStringLiteral("Pruning phrase list 2 of 2");
    case 4:
      return QStringLiteral("Indexing");
    default:
      return QString();
  }
}

// A field of a phrase line; -1 when it is missing or not an integer.
int field(const QStringList& fields, int i) {
  // For example " 12 " gives 12; a non-integer or absent field gives -1. takeLines then drops the
  // line because its frequency is not positive, or fails it against the thresholds.
  if (i >= fields.size()) return -1;
  bool ok = false;
  const int v = fields[i].trimmed().toInt(&ok);
  return ok ? v : -1;
}

void closeProgress() { interaction().showProgress(QString(), false, 0); }

}  // namespace

PhraseEngine& phraseEngine() { return *engineSlot(); }

std::unique_ptr<PhraseEngine> installPhraseEngine(std::unique_ptr<PhraseEngine> engine) {
  // Null puts a fresh bound engine back; the previous engine goes to the caller, who now owns it.
  if (!engine) engine = std::make_unique<BoundPhraseEngine>();
  engineSlot().swap(engine);
  return engine;
}

PhraseHost& phraseHost() {
  // Built once, on the first call, by an immediately invoked lambda; tests may reassign the
  // members afterwards.
  static PhraseHost host = [] {
    PhraseHost h;
    h.documents = [] { return std::unique_ptr<PhraseDocuments>(new WorkTableDocuments); };
    h.processDocuments = [] { ProcessDocumentsForAnalysis(); };
    h.rebuildActiveModel = [] { BuildActiveCategorizationModel(); };
    h.waitForLeftoverConversion = [] { WaitForLeftoverConversion(0); };
    h.analysedCaseCount = [] { return runState().ProcessedCaseCount; };
    h.projectCaseCount = [] { return DM().GetRecordCount(); };
    h.randomBelow = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
    // Events are processed before the sleep, so a Stop click is seen during the wait on the
    // engine.
    h.pause = [](int ms) {
      interaction().processEvents();
      QThread::msleep(ulong(ms));
    };
    h.elapsedMs = [] {
      // The clock starts at the first call; callers use only differences of its readings.
      static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
      }();
      return clock.elapsed();
    };
    return h;
  }();
  return host;
}

bool& PhraseResultsShown() {
  static bool shown = false;
  return shown;
}

PhraseSearch& phraseSearch() {
  static PhraseSearch search;
  return search;
}

// nearbyint follows the current rounding mode, which by default is to nearest with halves to even:
// 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

bool PhraseCoverage::covers(int minW, int maxW, int mode, int threshold, int want) const {
  // Covers when the recorded word range contains the requested one, at least as many phrases were
  // asked for, and the recorded threshold of the requested mode is not higher. {2,5,3,1000,5000}
  // serves 2..4 words at frequency 4 and 3000 phrases, but a cases threshold of 5 fails because
  // minCases is 1000.
  if (minW < minWords || maxW > maxWords || want > wanted) return false;
  return mode == 0 ? threshold >= minFrequency : threshold >= minCases;
}

QString WorkFileNoCase(const QString& folder, const QString& name) {
  QDir dir(folder);
  // The name filter can return several spellings; the first whose name equals name without regard
  // to case is returned, else an empty string.
  const QStringList found = dir.entryList({name}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QString& f : found)
    if (f.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
  return QString();
}

bool LoadPhraseListFile(const QString& fileName, QStringList& list, int maxLines) {
  list.clear();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QString text = QString::fromUtf8(file.readAll());
  // The byte-order mark goes, CRLF becomes LF, and one final line end is chopped so it adds no
  // empty line. An empty file gives an empty list and true.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(u'\n')) text.chop(1);
  if (text.isEmpty()) return true;
  const QStringList lines = text.split(u'\n');
  for (const QString& line : lines) {
    if (list.size() >= maxLines) break;
    list << line;
  }
  return true;
}

QString PhraseToolPath() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("twphrases"));
}

PhraseSearch::PhraseSearch() {
  // IgnoredPhrases is kept sorted, and duplicate adds are ignored.
  IgnoredPhrases.SetSorted(true);
  IgnoredPhrases.SetDuplicates(dupIgnore);
}

PhraseRunSettings PhraseSearch::settings() const {
  const TExtractionSettings& e = extractionSettings();
  PhraseRunSettings s;
  s.minWords = e.MinWords;
  s.maxWords = e.MaxWords;
  s.maxPhrases = e.NbMaxPhrases;
  s.removeInDictionary = e.RemoveInCat2;
  s.threshold = MinFreqPhrase;
  // Any nonzero MinCasesTag selects the cases threshold.
  s.mode = MinCasesTag == 0 ? 0 : 1;
  return s;
}

void PhraseSearch::FindPhrasesBtnClick() {
  const TextProcessingSettings& t = textSettings();
  const bool noExclusion = !t.ExclusionActive || currentModel().exclusionList.isEmpty();
  if (noExclusion && !AskYesNo(QStringLiteral("Without an active exclusion list, phrase extraction "
                                              "can be long. Do you want to proceed?")))
    return;
  // Its destructor runs on every exit from the finder below, exceptions included. It restores the
  // cursor, closes progress and reports the end. It is built only after the user has agreed, so a
  // declined Search signals nothing.
  struct Always {
    PhraseSearch& s;
    ~Always() {
      interaction().setBusyCursor(false);
      closeProgress();
      if (s.runStateChanged) s.runStateChanged(false);
    }
  } always{*this};
  if (runStateChanged) runStateChanged(true);
  // A prior extraction goes to FastFindPhrases, which may still fall back to NewFindPhrases3 when
  // its coverage does not fit.
  if (programState().PhrasesExtracted)
    FastFindPhrases();
  else if (t.PreprocessingActive)
    NewFindPhrases2();
  else
    NewFindPhrases3();
}

void PhraseSearch::ExtractAllPhrases(int maxPhrases) {
  const PhraseRunSettings s = settings();
  const TextProcessingSettings& t = textSettings();
  LastPhraseSettings = PhraseCoverage();
  LastPhraseSettings.minWords = s.minWords;
  LastPhraseSettings.maxWords = s.maxWords;
  // The mode not in use gets 1000, so in that mode this extraction serves only thresholds of 1000
  // or more.
  LastPhraseSettings.minFrequency = 1000;
  LastPhraseSettings.minCases = 1000;
  (s.mode == 0 ? LastPhraseSettings.minFrequency : LastPhraseSettings.minCases) = s.threshold;
  LastPhraseSettings.wanted = maxPhrases;

  PhraseEngine& engine = phraseEngine();
  PhraseHost& host = phraseHost();
  // Destroying first makes the extractor start empty, with the new word range and threshold.
  engine.destroy();
  engine.create(s.minWords, s.maxWords, s.threshold, s.mode == 1);
  engine.setHapaxIsActive(true);

  bool stopped = false;
  const int visited = feedDocuments(engine, host, t, 500, &stopped);
  closeProgress();
  PhraseCaseCount = visited;
  Partial = stopped;
  // A stopped extraction saw only part of the documents, so it is not marked for reuse.
  programState().PhrasesExtracted = !stopped;
  // The engine is asked for 1.5 times the phrases, since takeLines may still drop some; 5000 asks
  // for 7500.
  engine.startPhraseAnalysis(RoundHalfEven(maxPhrases * 1.5));
}

void PhraseSearch::prepare() {
  run_ = settings();
  Rows.clear();
  StatusText.clear();
  Partial = false;
  PhraseHost& host = phraseHost();
  // Out-of-date results reprocess the documents; the model is rebuilt only when dictionary phrases
  // are to be removed.
  if (programState().ResultsOutOfDate) host.processDocuments();
  if (run_.removeInDictionary && programState().ResultsOutOfDate) host.rebuildActiveModel();
  stopFlag() = false;
  HideRecomputeButtons();
  interaction().setBusyCursor(true);
  FoundPhrases.ClearWithItems();
  // Must come before takeLines, whose IsPhraseInDictionary reads these lists.
  BuildDictionaryPhraseLists();
  // Left unsorted so that, with SortPhraseBy 0, the grid keeps the order the lines were taken in.
  FoundPhrases.SetSorted(false);
  host.waitForLeftoverConversion();
}

// The analysis runs inside the engine. Stop asks the engine to end it; the wait
// goes on until the engine reports it finished, which it then does soon.
void PhraseSearch::waitForEngine() {
  PhraseEngine& engine = phraseEngine();
  bool stopSent = false;
  while (!engine.isFinished()) {
    const int step = engine.step();
    // Step 0 shows 0 percent rather than the engine's step progress. Once Stop has been sent, the
    // progress no longer offers Stop, and Partial marks the results.
    if (step >= 0 && step <= 4)
      ShowProgress(stepText(step), !stopSent, step == 0 ? 0.0 : double(engine.stepProgress()));
    if (!stopSent && StopRequested()) {
      engine.stopPhraseAnalysis();
      stopSent = true;
      Partial = true;
    }
    phraseHost().pause(100);
  }
}

void PhraseSearch::takeLines(const QStringList& lines, bool ignoreList, bool thresholds) {
  // Only the current mode's threshold applies; the other is 0. In mode 1 with threshold 3, a line
  // with frequency 7 in 2 cases is dropped.
  const int minFrequency = run_.mode == 0 ? run_.threshold : 0;
  const int minCases = run_.mode == 1 ? run_.threshold : 0;
  int accepted = 0;
  for (QString line : lines) {
    // Only accepted lines count toward maxPhrases, so rejected lines do not use up the quota.
    if (accepted >= run_.maxPhrases) break;
    // Fields in order: phrase, frequency, cases, length.
    line.replace(kPhrasesUnitSeparator, u'\t');
    const QStringList f = line.split(u'\t');
    const QString& phrase = f.value(0);
    if (run_.removeInDictionary && IsPhraseInDictionary(phrase)) continue;
    int dummy = 0;
    if (ignoreList && IgnoredPhrases.Find(phrase, dummy)) continue;
    const int frequency = field(f, 1), cases = field(f, 2), length = field(f, 3);
    // Also drops lines whose frequency field is missing or not an integer (-1).
    if (frequency <= 0) continue;
    if (thresholds && (frequency < minFrequency || cases < minCases || length < run_.minWords ||
                       length > run_.maxWords))
      continue;
    ++accepted;
    const int index = FoundPhrases.AddOccurrence(phrase, 0, frequency);
    FoundPhrases.SetValue(index, 2, cases);
    FoundPhrases.SetValue(index, 3, length);
  }
}

void PhraseSearch::NewFindPhrases3() {
  const qint64 start = phraseHost().elapsedMs();
  prepare();
  ProgramState& state = programState();
  // An extraction that does not cover the current settings is marked stale, so the branch below
  // extracts again.
  if (state.PhrasesExtracted && !LastPhraseSettings.covers(run_.minWords, run_.maxWords, run_.mode,
                                                           run_.threshold, run_.maxPhrases))
    state.PhrasesExtracted = false;
  if (state.PhrasesExtracted)
    PhraseCaseCount = phraseHost().analysedCaseCount();
  else
    ExtractAllPhrases(run_.maxPhrases);
  waitForEngine();
  const QString list = phraseEngine().phraseList();
  // The list is CRLF-separated; an empty list gives no lines rather than one empty line.
  const QStringList lines = list.isEmpty() ? QStringList() : list.split(QStringLiteral("\r\n"));
  const QString folder = GetWorkFolder();
  // An existing list under any spelling of the name is overwritten; otherwise a new "phrases.lst"
  // is created.
  QString target = WorkFileNoCase(folder, QStringLiteral("phrases.lst"));
  if (target.isEmpty()) target = QDir(folder).filePath(QStringLiteral("phrases.lst"));
  QSaveFile file(target);
  if (file.open(QIODevice::WriteOnly)) {
    // UTF-8 byte-order mark, then CRLF lines: the form LoadPhraseListFile reads back.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    file.write(bytes);
    if (file.commit()) {
      // Coverage is recorded only once the file is committed. A stopped run records all zeros,
      // which covers no request with a maximum above 0, so FastFindPhrases will not reuse a
      // partial list.
      PhraseFileSettings = Partial ? PhraseCoverage() : LastPhraseSettings;
      phraseEngine().saveHits(QDir(folder).filePath(QStringLiteral("hits.pos")),
                              QDir(folder).filePath(QStringLiteral("Hits.sec")));
    }
  }
  // The file keeps every engine line; the ignore list and thresholds filter only the grid.
  takeLines(lines, true, true);
  fillGrid(start);
}

void PhraseSearch::FastFindPhrases() {
  const qint64 start = phraseHost().elapsedMs();
  const PhraseRunSettings s = settings();
  const QString file = WorkFileNoCase(GetWorkFolder(), QStringLiteral("phrases.lst"));
  // Falls back to a full search when there is no list, fewer than 2 words are asked for, or the
  // list's coverage does not contain the settings.
  if (file.isEmpty() || s.minWords < 2 ||
      !PhraseFileSettings.covers(s.minWords, s.maxWords, s.mode, s.threshold, s.maxPhrases)) {
    NewFindPhrases3();
    return;
  }
  prepare();
  QStringList lines;
  // At most maxPhrases lines are read. This path skips the ignore list but applies the thresholds.
  LoadPhraseListFile(file, lines, s.maxPhrases);
  PhraseCaseCount = phraseHost().analysedCaseCount();
  takeLines(lines, false, true);
  fillGrid(start);
}

void PhraseSearch::NewFindPhrases2() {
  const qint64 start = phraseHost().elapsedMs();
  prepare();
  PhraseEngine& engine = phraseEngine();
  PhraseHost& host = phraseHost();
  const TextProcessingSettings& t = textSettings();
  engine.destroy();
  engine.create(run_.minWords, run_.maxWords, run_.threshold, run_.mode == 1);
  engine.setHapaxIsActive(true);
  // Progress every 200 ms and no Stop button, so the whole table is always fed on this path.
  const int visited = feedDocuments(engine, host, t, 200, nullptr);
  PhraseCaseCount = visited;
  ShowProgress(QStringLiteral("Cleaning phrases (It may be long)"), false, 0);
  engine.startPhraseAnalysis(RoundHalfEven(run_.maxPhrases * 1.5));
  waitForEngine();
  const QString list = engine.phraseList();
  // Only the dictionary and the ignore list filter here; thresholds and word lengths are not
  // checked again.
  takeLines(list.isEmpty() ? QStringList() : list.split(QStringLiteral("\r\n")), true, false);
  engine.destroy();
  // The analysis a later Search would reuse is gone with the extractor.
  programState().PhrasesExtracted = false;
  fillGrid(start);
}

void PhraseSearch::fillGrid(qint64 startMs) {
  // 0 keeps the order the lines were taken in, and 1..3 sort on that FoundPhrases column. Any
  // other value, such as 4 ("TF x IDF"), falls back to column 1 and resets SortPhraseBy to 1.
  switch (SortPhraseBy) {
    case 0:
      break;
    case 1:
    case 2:
    case 3:
      FoundPhrases.SortByColumn(SortPhraseBy, false);
      break;
    default:
      FoundPhrases.SortByColumn(1, false);
      SortPhraseBy = 1;
  }
  const int n = FoundPhrases.Count();
  const int N = PhraseCaseCount;
  Rows.clear();
  Rows.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double frequency = FoundPhrases.GetValue(i, 1), cases = FoundPhrases.GetValue(i, 2);
    QStringList row{FoundPhrases.Strings(i), QString::number(qRound64(frequency)),
                    QString::number(qRound64(cases))};
    // Without analysed cases the percentages have no base: the row stops here.
    if (N > 0) {
      // Percentage is cases / N * 100, and TF • IDF is frequency * log10(N / cases). With N 200,
      // frequency 30 and 20 cases this gives "10.00%" and "30.0". With 0 cases the TF • IDF cell
      // stays empty.
      row << QString::number(cases / N * 100.0, 'f', PctDecimals) + u'%'
          << QString::number(qRound64(FoundPhrases.GetValue(i, 3)))
          << (cases > 0 ? QString::number(frequency * std::log10(double(N) / cases), 'f', 1)
                        : QString());
    }
    while (row.size() < 6) row << QString();
    Rows << row;
  }
  const double seconds = double(phraseHost().elapsedMs() - startMs) / 1000.0;
  StatusText = QString::asprintf("%d phrases in %0.1f seconds", n, seconds);
  if (Partial) StatusText += QStringLiteral(" (stopped: phrases of the documents read so far)");
  ShowProgressText(StatusText);
  interaction().setBusyCursor(false);
  closeProgress();
  PhraseResultsShown() = true;
  if (gridFilled) gridFilled();
}

void PhraseSearch::BuildDictionaryPhraseLists() {
  DictionaryPhrases.ClearWithItems();
  DictionaryPhrasePatterns.ClearWithItems();
  const TCategorizationModel& model = currentModel();
  if (model.tree.isEmpty()) return;
  DictionaryPhrases.SetSorted(false);
  DictionaryPhrasePatterns.SetSorted(false);
  // Underscores stand for blanks. Entries containing * or ? go to the pattern list, which
  // IsPhraseInDictionary scans with wildcard matching.
  auto sortIn = [&](QString text) {
    text.replace(u'_', u' ');
    if (text.contains(u'*') || text.contains(u'?'))
      DictionaryPhrasePatterns.Add(text);
    else
      DictionaryPhrases.Add(text);
  };
  for (const QString& entry : model.exclusionList)
    if (entry.contains(u'_')) sortIn(entry);
  model.tree.forEach([&](CategoryItem& item) {
    const QString& text = item.text;
    // A category item counts only when it holds both an underscore and "("; the text before " ("
    // is taken, so "red_car (12)" gives "red car".
    if (!text.contains(u'_') || !text.contains(u'(')) return;
    const int cut = text.indexOf(QStringLiteral(" ("));
    sortIn(cut < 0 ? text : text.left(cut));
  });
  // Sorted once, after every add.
  DictionaryPhrases.SetSorted(true);
  DictionaryPhrasePatterns.SetSorted(true);
}

bool PhraseSearch::IsPhraseInDictionary(const QString& phrase) const {
  if (phrase.isEmpty()) return false;
  int index = 0;
  // An exact hit first; the patterns are tried only when it fails.
  if (DictionaryPhrases.Find(phrase, index)) return true;
  for (int i = 0; i < DictionaryPhrasePatterns.Count(); ++i) {
    const QString& pattern = DictionaryPhrasePatterns.Strings(i);
    if (pattern.isEmpty()) continue;
    const QChar first = pattern[0];
    // A pattern that does not start with a wildcard must share the phrase's first character before
    // the full wildcard match runs. phrase[0] exists because empty phrases returned above.
    if ((first == u'*' || first == u'?' || first == phrase[0]) && MatchWildcardStr(pattern, phrase))
      return true;
  }
  return false;
}

void PhraseSearch::StartPhraseExtractionTool() {
  const QString folder = GetWorkFolder();
  // The tool is asked for at least 5 words per phrase, even when MaxWords is smaller.
  ToolMaxLength = std::max(extractionSettings().MaxWords, 5);
  const QString stop = QDir(folder).filePath(QStringLiteral("stop.txt"));
  // "stop.txt" gets the single-word exclusion entries, trimmed, upper-cased, one per CRLF line;
  // with exclusion off the file is removed.
  if (textSettings().ExclusionActive) {
    QSaveFile file(stop);
    if (file.open(QIODevice::WriteOnly)) {
      QByteArray bytes;
      for (const QString& word : currentModel().exclusionList)
        if (!word.contains(u'_')) bytes += word.trimmed().toUpper().toUtf8() + "\r\n";
      file.write(bytes);
      file.commit();
    }
  } else {
    QFile::remove(stop);
  }
  // The tool writes "Phrases.lst"; an older list under another spelling would hide it.
  for (QString old = WorkFileNoCase(folder, QStringLiteral("phrases.lst")); !old.isEmpty();
       old = WorkFileNoCase(folder, QStringLiteral("phrases.lst")))
    if (!QFile::remove(old)) break;
  // Cleared before the start, so a failed start leaves no list that FastFindPhrases would reuse.
  PhraseFileSettings = PhraseCoverage();
  ProgramRunResult result;
  const bool started =
      RunProgram(PhraseToolPath(), {folder, QStringLiteral("2"), QString::number(ToolMaxLength)},
                 folder, false, false, false, &result);
  if (!started) {
    ShowMessageText(
        QStringLiteral("The phrase extraction tool could not be started: ") + result.error, true);
    return;
  }
  // Words from 2 to ToolMaxLength, frequency 2, cases 2, up to 300000 phrases.
  PhraseFileSettings = PhraseCoverage{2, ToolMaxLength, 2, 2, 300000};
  programState().PhrasesExtracted = true;
}

void PhraseSearch::PruneByThreshold() {
  if (!PhraseResultsShown()) return;
  // Grid column 1 holds the frequency and column 2 the cases; the text cells are compared as
  // numbers.
  const int column = MinCasesTag == 0 ? 1 : 2;
  QList<QStringList> kept;
  for (const QStringList& row : Rows)
    if (row.value(column).toDouble() >= MinFreqPhrase) kept << row;
  // Rows are replaced only when a row was dropped.
  if (kept.size() < Rows.size()) Rows = kept;
  ShowProgressText(QString::number(Rows.size()) + QStringLiteral(" phrases"));
}

void PhraseSearch::PruneByLength(int minWords, int maxWords) {
  if (!PhraseResultsShown()) return;
  QList<QStringList> kept;
  for (const QStringList& row : Rows) {
    const int length = row.value(4).toInt();
    // Rows with an empty length cell, which fillGrid leaves when N is 0, are always kept.
    if (row.value(4).isEmpty() || (length >= minWords && length <= maxWords)) kept << row;
  }
  if (kept.size() < Rows.size()) Rows = kept;
  ShowProgressText(QString::number(Rows.size()) + QStringLiteral(" phrases"));
}

void PhraseSearch::Clear() {
  // Coverage and PhraseResultsShown stay as they are, so a later Search may still reuse the
  // extraction.
  Rows.clear();
  FoundPhrases.ClearWithItems();
  StatusText.clear();
  Partial = false;
}

}  // namespace vx
