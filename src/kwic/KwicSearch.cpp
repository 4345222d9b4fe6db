/*
 * Runs the keyword-in-context search and turns its hits into table rows. RunKwicSearch fetches hit
 * locations from the content-analysis engine. These come from the last analysis's category or
 * leftover lists, or from a temporary engine instance that processes the cases again for a user
 * word list. BuildKwicRows then feeds each location to a KwicRowBuilder. The builder reads cases
 * through a KwicCaseSource, by default WorkTableSource over the work table, and trims each context
 * by the context options. Shared state lives in function-local statics: the window options, the
 * highlight list, the busy flag that blocks a second search while one runs, and the flag telling
 * that a document was opened from the grid.
 */
#include "kwic/KwicSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <map>

#include "data/DataModule.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "dictionaries/CategorizationModel.h"
#include "engine/TW_Common_Interface.h"
#include "engine/WorkTable.h"
#include "kwic/KwicTrim.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/StringRoutines.h"
#include "services/TextUtilities.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr Translator trKwicSearch{"TKwicDlg"};

// The sentence ends used by the Sentences mode and the within-sentence window option.
const QString kSentenceEnds = QStringLiteral(".?!");
// The left context stops after closing brackets and the right one before opening brackets, so a
// segment ends at a bracket facing the keyword.
const QString kLeftSegment = QStringLiteral(",:;)}");
const QString kRightSegment = QStringLiteral(",:;({");

// Closes and destroys a temporary engine instance however the search ends.
class TemporaryInstance {
 public:
  // The engine instance is created here and closed and destroyed in the destructor. Exceptions
  // there are swallowed, so unwinding through a failed search cannot throw a second time.
  TemporaryInstance() : id_(twCommon_ContentAnalysis_Create()) {}
  ~TemporaryInstance() {
    try {
      twCommon_ContentAnalysis_DbClose(id_);
      twCommon_ContentAnalysis_Destroy(id_);
    } catch (...) {
    }
  }
  // Copying is deleted so the instance is destroyed only once.
  TemporaryInstance(const TemporaryInstance&) = delete;
  TemporaryInstance& operator=(const TemporaryInstance&) = delete;
  int id() const { return id_; }

 private:
  int id_;
};

// Detaches the data controls for a pass and attaches them again.
struct DataControlsDetached {
  // Disabling in the constructor and enabling in the destructor keeps the data controls balanced
  // on every exit path, including exceptions.
  DataControlsDetached() { DM().DisableDataControls(); }
  ~DataControlsDetached() { DM().EnableDataControls(); }
};

void closeProgress() { interaction().showProgress(QString(), false, 0); }

class WorkTableSource : public KwicCaseSource {
 public:
  // Each document variable is mapped to its work-table field through the "variable<TAB>field"
  // pairs. The last matching pair wins, and -1 stands for no field.
  WorkTableSource() {
    const ProgramState& state = programState();
    documents_ = state.ChosenTextVariables;
    variables_ = state.ChosenIndependentVariables;
    XbaseTable& table = DM().TempTable;
    for (const QString& variable : documents_) {
      int index = -1;
      for (const QString& pair : preparation().DocumentFieldPairs)
        if (pair.section(u'\t', 0, 0) == variable) index = table.fieldIndex(pair.section(u'\t', 1));
      documentFields_.push_back(index);
    }
    for (const QString& variable : variables_)
      variableFields_.push_back(table.active() ? table.fieldIndex(MakeFieldName(variable)) : -1);
  }
  QStringList documentVariables() const override { return documents_; }
  QStringList independentVariables() const override { return variables_; }
  int recordCount() override {
    XbaseTable& table = DM().TempTable;
    return table.active() ? table.physicalRecordCount() : 0;
  }
  void goToRecord(quint32 record) override { DM().TempTable.goTo(record); }
  // documentNo is 1-based, as the engine reports it; an out-of-range number or a missing field
  // gives empty text.
  QString documentText(int documentNo) override {
    const int index = documentNo >= 1 && documentNo <= int(documentFields_.size())
                          ? documentFields_[size_t(documentNo - 1)]
                          : -1;
    return index < 0 ? QString() : DM().TempTable.asString(index);
  }
  QStringList variableValues() override {
    QStringList values;
    for (qsizetype j = 0; j < variables_.size(); ++j) {
      const QString text = rawValue(j).trimmed();
      // A value label, when one exists, replaces the raw value in the row.
      const QString label = GetValueLabelByName(variables_[j], text, false);
      values << (label.isEmpty() ? text : label);
    }
    return values;
  }
  // The rule of the analysis run: with missing values excluded, a case whose
  // independent variable is empty or missing takes no part.
  bool caseHasNoMissing() override {
    if (textSettings().NewIncludeMissing) return true;
    for (qsizetype j = 0; j < variables_.size(); ++j) {
      const QString text = rawValue(j).trimmed();
      if (text.isEmpty() || IsDeclaredMissingText(variables_[j], text)) return false;
      // A value that parses as a number is also checked against the variable's declared missing
      // values.
      if (const auto value = ParseValueText(text))
        if (IsMissingValue(FindVariableIndex(variables_[j]), *value)) return false;
    }
    return true;
  }

 private:
  QString rawValue(qsizetype j) const {
    const int index = variableFields_[size_t(j)];
    return index < 0 ? QString() : DM().TempTable.asString(index);
  }
  QStringList documents_, variables_;
  std::vector<int> documentFields_, variableFields_;
};

}  // namespace

// Function-local statics: a single instance is created on first use and shared by every caller.
KwicWindowOptions& kwicWindowOptions() {
  static KwicWindowOptions options;
  return options;
}

QString& KwicHighlightList() {
  static QString list;
  return list;
}

bool& KwicSearchBusy() {
  static bool busy = false;
  return busy;
}

bool& DocumentFromKwicGrid() {
  static bool flag = false;
  return flag;
}

std::unique_ptr<KwicCaseSource> WorkTableCaseSource() {
  return std::make_unique<WorkTableSource>();
}

KwicLayout KwicLayoutFor(const KwicCaseSource& source) {
  KwicLayout layout;
  layout.variables = source.independentVariables();
  // The Source column is shown only when more than one document variable is chosen.
  layout.sourceColumn = source.documentVariables().size() > 1;
  return layout;
}

// --- Contexts -------------------------------------------------------------------------------

QString KwicLeftContext(const QString& left, const KwicContextOptions& o) {
  QString l = TrimBlanks(left);
  switch (o.mode) {
    case ContextNone:
      l = MarkParagraphBreaks(l, o.paragraphMarks);
      break;
    // A document with bare CR or bare LF line ends still breaks into paragraphs.
    case ContextParagraph:
      // In the Paragraph mode only the text after the last CR or LF before the keyword is kept.
      l = KeepAfterLastSentenceEnd(l, QStringLiteral("\n\r"), QString(), o.caseSensitive);
      break;
    case ContextSentences:
      l = KeepAfterLastSentenceEnd(MarkParagraphBreaks(l, o.paragraphMarks), kSentenceEnds,
                                   QStringLiteral(" "), o.caseSensitive);
      break;
    case ContextWindow:
      l = KeepLastWords(MarkParagraphBreaks(l, o.paragraphMarks), o.nWords);
      if (o.withinSentence)
        l = KeepAfterLastSentenceEnd(l, kSentenceEnds, QStringLiteral(" "), o.caseSensitive);
      if (o.sameSegment) l = KeepAfterLastDelimiter(l, kLeftSegment);
      break;
    default:
      break;
  }
  // Capping keeps the end nearest the keyword; the right context keeps its start instead.
  if (l.size() > kKwicContextCap) l = l.right(kKwicContextCap);
  return BlankAllControlChars(l);
}

QString KwicRightContext(const QString& right, const KwicContextOptions& o) {
  QString r = TrimBlanks(right);
  switch (o.mode) {
    case ContextNone:
      r = MarkParagraphBreaks(r, o.paragraphMarks);
      break;
    case ContextParagraph:
      r = KeepBeforeFirstSentenceEnd(r, QStringLiteral("\r\n"), QString(), o.caseSensitive);
      break;
    case ContextSentences:
      r = KeepBeforeFirstSentenceEnd(MarkParagraphBreaks(r, o.paragraphMarks), kSentenceEnds,
                                     QStringLiteral(" "), o.caseSensitive);
      break;
    case ContextWindow:
      r = KeepFirstWords(MarkParagraphBreaks(r, o.paragraphMarks), o.nWords);
      if (o.withinSentence)
        r = KeepBeforeFirstSentenceEnd(r, kSentenceEnds, QStringLiteral(" "), o.caseSensitive);
      if (o.sameSegment) r = KeepBeforeFirstDelimiter(r, kRightSegment);
      break;
    default:
      break;
  }
  if (r.size() > kKwicContextCap) r = r.left(kKwicContextCap);
  return BlankAllControlChars(r);
}

// --- Rows -----------------------------------------------------------------------------------

KwicRowBuilder::KwicRowBuilder(KwicTable& table, KwicCaseSource& source,
                               const KwicContextOptions& options)
    : table_(table), source_(source), options_(options) {}

void KwicRowBuilder::AddKwicHitRow(const TtwExpressionLocation& location) {
  // The record is cached, so consecutive hits in one case read the independent values once.
  // Resetting document_ to -1 forces the text to load again for the new case.
  if (qint64(location.RecordNo) != record_) {
    source_.goToRecord(location.RecordNo);
    record_ = location.RecordNo;
    document_ = -1;
    values_ = source_.variableValues();
  }
  if (int(location.DocumentNo) != document_) {
    document_ = location.DocumentNo;
    text_ = source_.documentText(document_);
  }
  // The engine's positions are 1-based and inclusive. Example: start 5 and end 8 give mid(4, 4), a
  // 4-character keyword, a left context of the first 4 characters, and a right context from index
  // 8.
  const qsizetype start = qsizetype(location.ExpressionPosStart);
  // The end is clamped to the text length. A start below 1 or an end before the start gives an
  // empty keyword.
  const qsizetype end = std::min<qsizetype>(qsizetype(location.ExpressionPosEnd), text_.size());
  QString keyword = start >= 1 && end >= start ? text_.mid(start - 1, end - start + 1) : QString();
  const QString left = text_.left(std::max<qsizetype>(0, start - 1));
  // At most kKwicRightTextLength characters are taken after the keyword, before any trimming.
  QString right = text_.mid(end, kKwicRightTextLength);
  // The engine may match a word's beginning; the row shows the whole word.
  qsizetype letters = 0;
  while (letters < right.size() && right[letters].isLetter()) ++letters;
  keyword += right.left(letters);
  right.remove(0, letters);
  BuildKwicRow(QString::number(location.RecordNo), left, right, keyword);
}

void KwicRowBuilder::BuildKwicRow(const QString& caseText, const QString& left,
                                  const QString& right, const QString& keyword) {
  KwicRow row;
  row.caseText = caseText;
  row.keyword = keyword;
  row.left = KwicLeftContext(left, options_);
  row.right = KwicRightContext(right, options_);
  row.values = values_;
  if (table_.layout.sourceColumn) {
    const QStringList documents = source_.documentVariables();
    // row.source stays empty without the Source column or when the document number is out of
    // range.
    if (document_ >= 1 && document_ <= documents.size()) row.source = documents[document_ - 1];
  }
  table_.rows.push_back(std::move(row));
}

bool BuildKwicRows(KwicTable& table, KwicCaseSource& source,
                   const TtwArrayOfExpressionLocation& locations, const KwicContextOptions& options,
                   const std::function<void(double percent)>& progress) {
  KwicRowBuilder builder(table, source, options);
  table.rows.reserve(std::min<size_t>(locations.size(), kKwicRowLimit));
  QElapsedTimer sinceProgress;
  sinceProgress.start();
  for (size_t i = 0; i < locations.size(); ++i) {
    // This is checked before each row, so the table holds exactly kKwicRowLimit rows when the cap
    // is hit. The true result marks the table as limited.
    if (table.rows.size() >= size_t(kKwicRowLimit)) {
      ShowMessageText(trKwicSearch("Results limited to the first 300,000 hits!"));
      return true;
    }
    builder.AddKwicHitRow(locations[i]);
    // Progress is reported at most once every 500 ms.
    if (progress && sinceProgress.elapsed() >= 500) {
      progress(double(i) * 100.0 / double(locations.size()));
      sinceProgress.restart();
    }
  }
  return false;
}

// --- The user-defined list -----------------------------------------------------------------

QStringList KwicUserWordLines(const QString& userWords,
                              const std::function<bool(QChar)>& isWordChar) {
  QString text = userWords;
  // Semicolons separate words just as line breaks do.
  text.replace(u';', QStringLiteral("\r\n"));
  for (QChar& c : text) {
    // Any other character, blanks included, becomes '_', and runs of '_' then collapse. Example:
    // "new  york!" becomes "new_york_", and edge trimming gives "new_york".
    const bool kept = c.isLetter() || isWordChar(c) || c == u'\r' || c == u'\n' || c == u'#' ||
                      c == u'*' || c == u'?' || c == u'_';
    if (!kept) c = u'_';
  }
  while (text.contains(QStringLiteral("__")))
    text.replace(QStringLiteral("__"), QStringLiteral("_"));
  QStringList lines;
  for (const QString& line : text.split(QStringLiteral("\r\n"))) {
    QString word = TrimBlanks(line);
    qsizetype b = 0, e = word.size();
    while (b < e && (word[b] == u' ' || word[b] == u'_')) ++b;
    while (e > b && (word[e - 1] == u' ' || word[e - 1] == u'_')) --e;
    word = word.mid(b, e - b);
    // Every word goes into the custom dictionary under the one category HIT, written as
    // "HIT<TAB>word<TAB>1".
    if (!word.isEmpty()) lines << QStringLiteral("HIT\t%1\t1").arg(word);
  }
  return lines;
}

bool CollectKwicCandidateRecords(const QString& word, std::vector<quint32>& records,
                                 const KwicLocator& locate) {
  // Counts hits per (record, sentence) pair over all of the word's parts.
  std::map<std::pair<quint32, quint32>, int> counts;
  int known = 0;
  for (const QString& part : word.split(u'_', Qt::SkipEmptyParts)) {
    const TtwArrayOfExpressionLocation found = locate(part);
    // A part the engine cannot locate is skipped and is not required in the pair.
    if (found.empty()) continue;
    ++known;
    for (const TtwExpressionLocation& l : found) ++counts[{l.RecordNo, l.SentenceNo}];
  }
  // False when no part is located at all, so the caller cannot restrict the search to candidate
  // records.
  if (known == 0) return false;
  for (const auto& [key, count] : counts)
    if (count >= known) {
      // Records stay sorted and free of duplicates by binary-search insertion.
      const auto at = std::lower_bound(records.begin(), records.end(), key.first);
      if (at == records.end() || *at != key.first) records.insert(at, key.first);
    }
  return true;
}

// --- The search -----------------------------------------------------------------------------

TtwArrayOfExpressionLocation FetchKwicLocations(const QString& item, int listKind, int instanceId) {
  // listKind 1 reads the leftover list; every other kind reads the category list.
  if (listKind == 1)
    return twCommon_ContentAnalysis_LeftoverLocation(item, QStringLiteral("W"), 0, 0, instanceId);
  return twCommon_ContentAnalysis_CategoryLocation(item, QStringLiteral("W"), 0, 0, instanceId);
}

TtwArrayOfExpressionLocation SearchKwicUserWords(const QString& userWords, KwicCaseSource& source) {
  const CharacterSets sets = currentModel().BuildValidCharSets();
  // Only codes below 256 can be word characters, because the sets are indexed by the code.
  const auto isWordChar = [&sets](QChar c) {
    return c.unicode() < 256 &&
           (sets.letters.test(c.unicode()) || sets.wordChars.test(c.unicode()));
  };
  const QStringList lines = KwicUserWordLines(userWords, isWordChar);
  const bool caseSensitive = textSettings().CaseSensitive;
  // Candidate records: only when every word narrows the search; a word the last
  // analysis does not know may be anywhere.
  std::vector<quint32> candidates;
  // An empty word list never narrows, so no records are processed and no hit is found.
  bool narrowed = !lines.isEmpty();
  for (const QString& line : lines) {
    const QString word = line.section(u'\t', 1, 1);
    const KwicLocator locate = [caseSensitive](const QString& part) {
      // Upper-cased unless the search is case-sensitive.
      const QString item = caseSensitive ? part : part.toUpper();
      TtwArrayOfExpressionLocation found =
          twCommon_ContentAnalysis_CategoryLocation(item, QStringLiteral("S"), 0, 0, 0);
      if (found.empty())
        found = twCommon_ContentAnalysis_LeftoverLocation(item, QStringLiteral("S"), 0, 0, 0);
      return found;
    };
    if (!CollectKwicCandidateRecords(word, candidates, locate)) narrowed = false;
  }

  TemporaryInstance instance;
  const int id = instance.id();
  const TextProcessingSettings& s = textSettings();
  // The temporary instance gets the custom dictionary and the same character, case and bracket
  // settings as the analysis before it processes any text.
  twCommon_ContentAnalysis_Clear(id);
  twCommon_ContentAnalysis_DictionaryCustom(lines.join(QStringLiteral("\r\n")), id);
  twCommon_ContentAnalysis_SetAcceptedCharacters(s.ValidChar2, id);
  twCommon_ContentAnalysis_SetEmbeddedCharacters(s.ValidChar3, id);
  twCommon_ContentAnalysis_SetAcceptNumericalCharacters(s.ProcessNumeric, id);
  twCommon_ContentAnalysis_SetCaseSensitive(s.CaseSensitive, id);
  twCommon_ContentAnalysis_SetTextInBracketsOnly(s.InBracket, id);
  twCommon_ContentAnalysis_SetTextNotInBracesOnly(s.InBraces, id);
  twCommon_ContentAnalysis_SetTextNotInBracketsOnly(s.IgnoreBracket, id);
  twCommon_ContentAnalysis_BeginUpdate(id);
  {
    interaction().setBusyCursor(true);
    // The destructor closes the progress and restores the cursor on every exit from the block,
    // including exceptions.
    struct Restore {
      ~Restore() {
        closeProgress();
        interaction().setBusyCursor(false);
      }
    } restore;
    DataControlsDetached detached;
    const int documents = int(source.documentVariables().size());
    const auto processCase = [&](quint32 record) {
      source.goToRecord(record);
      // Cases that the missing-value rule excludes are skipped, as in the analysis run.
      if (!source.caseHasNoMissing()) return;
      for (int d = 1; d <= documents; ++d)
        twCommon_ContentAnalysis_ProcessTextString(source.documentText(d), record, quint8(d), 0,
                                                   id);
    };
    ProgressThrottle throttle;
    const QString searching = trKwicSearch("Searching");
    // When narrowing succeeded but no record qualified, neither branch runs and the search finds
    // no hit.
    if (narrowed && !candidates.empty()) {
      for (size_t i = 0; i < candidates.size(); ++i) {
        processCase(candidates[i]);
        if (throttle.Due())
          interaction().showProgress(searching, false,
                                     double(i) * 100.0 / double(candidates.size()));
      }
    } else if (!narrowed) {
      // The cases of the last run are the work table's; no second sampling draw,
      // so the rows agree with the counts of the analysis.
      const int count = source.recordCount();
      // Work-table records are numbered from 1 to recordCount.
      for (int r = 1; r <= count; ++r) {
        processCase(quint32(r));
        if (throttle.Due()) interaction().showProgress(searching, false, double(r) * 100.0 / count);
      }
    }
  }
  twCommon_ContentAnalysis_EndUpdate(id);
  // The locations are fetched before the instance's destructor runs at return.
  return FetchKwicLocations(QStringLiteral("HIT"), 2, id);
}

KwicSearchResult RunKwicSearch(const KwicSearchRequest& request, KwicTable& table,
                               KwicCaseSource* source) {
  KwicSearchResult result;
  // Keeps the default work-table source alive for the whole search.
  std::unique_ptr<KwicCaseSource> own;
  if (!source) {
    own = WorkTableCaseSource();
    source = own.get();
  }
  // While a search runs, a second call leaves the table untouched and reports its current row
  // count.
  if (KwicSearchBusy()) {
    result.skipped = true;
    result.rows = int(table.rows.size());
    return result;
  }
  QElapsedTimer started;
  started.start();
  // The table is cleared only after the busy check. On no hit it stays empty with the new layout.
  table.clear();
  table.layout = KwicLayoutFor(*source);

  TtwArrayOfExpressionLocation locations;
  if (request.listKind == 2) {
    if (request.showProgress)
      interaction().showProgress(trKwicSearch("Retrieving records"), false, 0);
    locations = SearchKwicUserWords(request.userWords, *source);
  } else {
    // Right after start this rarely holds, so progress for the engine lists is usually not shown.
    if (started.elapsed() > 500 && request.showProgress)
      interaction().showProgress(trKwicSearch("Retrieving records"), false, 0);
    locations = FetchKwicLocations(request.keyword, request.listKind, 0);
  }
  if (locations.empty()) {
    closeProgress();
    result.noHit = true;
    if (!request.quiet) ShowMessageText(trKwicSearch("No hit"));
    return result;
  }

  // Setting the busy flag blocks reentry, clearing the stop flag starts the pass fresh, and the
  // destructor clears busy and closes progress. DocumentFromKwicGrid is set here but not reset.
  struct Busy {
    Busy() {
      KwicSearchBusy() = true;
      stopFlag() = false;
      DocumentFromKwicGrid() = true;
    }
    ~Busy() {
      KwicSearchBusy() = false;
      closeProgress();
    }
  } busy;
  DataControlsDetached detached;
  const QString retrieving = trKwicSearch("Retrieving");
  std::function<void(double)> progress;
  if (request.showProgress)
    progress = [&retrieving](double percent) {
      interaction().showProgress(retrieving, false, percent);
      // Processing events keeps the window responsive while rows are built; the busy flag refuses
      // any search started meanwhile.
      interaction().processEvents();
    };
  // limited is true when the row cap stopped the build.
  result.limited = BuildKwicRows(table, *source, locations, request.context, progress);
  result.rows = int(table.rows.size());
  return result;
}

}  // namespace vx
