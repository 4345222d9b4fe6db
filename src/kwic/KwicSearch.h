#pragma once
// The keyword-in-context search: the hit locations of one item of the last
// analysis (or of a user-defined word list, searched by a temporary engine
// instance), turned into one row per hit with its contexts cut by the context
// mode.
//
//   KwicSearchRequest request;
//   request.listKind = 0;  request.keyword = "CAR";
//   request.context = kwicContextOptions();
//   const KwicSearchResult result = RunKwicSearch(request, table);
//
// Positions are the engine's: UTF-16 code units of the work table's prepared
// text, from 1, end inclusive.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "engine/twTypes.h"
#include "kwic/KwicTable.h"

namespace vx {

// Context modes ("ContextDelimitor").
enum KwicContextMode {
  ContextNone = 0,
  ContextParagraph = 1,
  ContextSentences = 2,
  ContextWindow = 3
};

struct KwicContextOptions {
  int mode = ContextParagraph;  // -1: the texts as they are
  int nWords = 5;               // "Window of n words", 1..50
  bool withinSentence = false;
  bool sameSegment = false;
  bool paragraphMarks = false;  // "Show paragraph marks as ¶"
  bool caseSensitive = false;   // the dictionaries' case mode
};

// The window's search options ("Window definition", settings "KWIC Window",
// "KWIC Sentence") and the highlight list every caller may set.
struct KwicWindowOptions {
  int nWords = 5;
  bool withinSentence = false;
  bool sameSegment = false;
};
KwicWindowOptions& kwicWindowOptions();
QString& KwicHighlightList();

// Longest context kept on either side, and longest right text taken.
inline constexpr int kKwicContextCap = 2000;
inline constexpr int kKwicRightTextLength = 1000;
inline constexpr int kKwicRowLimit = 300000;

// The left / right context of a hit by the context mode (Part of BuildKwicRow).
QString KwicLeftContext(const QString& left, const KwicContextOptions& options);
QString KwicRightContext(const QString& right, const KwicContextOptions& options);

// Where the rows take documents and values from: the work table of the last
// run, or a test's cases.
class KwicCaseSource {
 public:
  virtual ~KwicCaseSource() = default;
  virtual QStringList documentVariables() const = 0;
  virtual QStringList independentVariables() const = 0;
  virtual int recordCount() = 0;
  virtual void goToRecord(quint32 record) = 0;
  // Document number d (from 1) of the current record.
  virtual QString documentText(int documentNo) = 0;
  // Shown values of the independent variables of the current record.
  virtual QStringList variableValues() = 0;
  // No independent variable of the current record is empty or missing.
  virtual bool caseHasNoMissing() = 0;
};
// The work table of prepared documents (TDM::TempTable) with the chosen variables.
std::unique_ptr<KwicCaseSource> WorkTableCaseSource();

// The table's columns for the source's variables.
KwicLayout KwicLayoutFor(const KwicCaseSource& source);

// Turns locations into rows: one document read for all its consecutive hits.
class KwicRowBuilder {
 public:
  KwicRowBuilder(KwicTable& table, KwicCaseSource& source, const KwicContextOptions& options);
  void AddKwicHitRow(const TtwExpressionLocation& location);
  void BuildKwicRow(const QString& caseText, const QString& left, const QString& right,
                    const QString& keyword);

 private:
  KwicTable& table_;
  KwicCaseSource& source_;
  KwicContextOptions options_;
  qint64 record_ = -1;
  int document_ = -1;
  QString text_;
  QStringList values_;
};

// The row pass over the locations in engine order. Shows "Results limited to the
// first 300,000 hits!" and returns true when more locations than that remain.
// `progress` (percent) is called at most every 0.5 s.
bool BuildKwicRows(KwicTable& table, KwicCaseSource& source,
                   const TtwArrayOfExpressionLocation& locations, const KwicContextOptions& options,
                   const std::function<void(double percent)>& progress = {});

// --- The user-defined list ----------------------------------------------------------------

// The user's words as dictionary lines "HIT TAB word TAB 1": ";" separates
// words, characters that are not word characters, "#", "*", "?" or "_" become
// "_" ("red car" is the phrase "red_car"), runs of "_" shrink to one and the
// ends lose blanks and "_". `isWordChar`: letters, accepted and embedded
// characters, digits when numbers are processed.
QStringList KwicUserWordLines(const QString& userWords,
                              const std::function<bool(QChar)>& isWordChar);

// Locations of an item on an engine instance, unit "S".
using KwicLocator = std::function<TtwArrayOfExpressionLocation(const QString& item)>;
// Adds to `records` (sorted, no duplicates) the records holding a sentence with
// every known part of the "_"-joined word. False when no part is known to the
// last analysis (the word can be anywhere).
bool CollectKwicCandidateRecords(const QString& word, std::vector<quint32>& records,
                                 const KwicLocator& locate);

// --- The search -----------------------------------------------------------------------------

struct KwicSearchRequest {
  int listKind = 0;   // 0 Included, 1 Leftover, 2 User defined
  QString keyword;    // lists 0 and 1
  QString userWords;  // list 2, ";"-separated
  KwicContextOptions context;
  bool showProgress = true;
  bool quiet = false;  // no "No hit" (callers such as the topic window, or the Topics page)
};

struct KwicSearchResult {
  int rows = 0;
  bool noHit = false;
  bool limited = false;
  bool skipped = false;  // another search was under way
};

// The locations of an item on an instance: a leftover word (list 1) or an
// included item or category.
TtwArrayOfExpressionLocation FetchKwicLocations(const QString& item, int listKind, int instanceId);

// Builds the user's words into a new engine instance (released on every path)
// and returns the locations of their "HIT" category.
TtwArrayOfExpressionLocation SearchKwicUserWords(const QString& userWords, KwicCaseSource& source);

// The whole search into `table` (its layout set from the source). `source`
// defaults to the work table.
KwicSearchResult RunKwicSearch(const KwicSearchRequest& request, KwicTable& table,
                               KwicCaseSource* source = nullptr);

// True from the start of the row pass to its end; selection handlers do nothing then.
bool& KwicSearchBusy();
// Set by a search: the document editing takes its document from the keyword-in-context rows.
bool& DocumentFromKwicGrid();

}  // namespace vx
