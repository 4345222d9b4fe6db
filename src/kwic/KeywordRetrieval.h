#pragma once
// Keyword retrieval: the documents, paragraphs or sentences holding at least n
// of the checked keywords (optionally And, Or or Not a second list), under up
// to two variable conditions, as hit units in case, document, paragraph and
// sentence order, and the rows of the hit table built from them.
//
//   RetrievalRequest r;  r.unit = UnitParagraphs;  r.keywords = {"CAR", "BIKE"};  r.threshold = 2;
//   std::vector<HitUnit> units = SearchKeywordUnits(r, locate);
//   KeepCasesPassing(units, passing);   // the variable filter
//   std::vector<RetrievalRow> rows = FillHitRows(units, r.unit, source);
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "data/CaseFilter.h"
#include "engine/twTypes.h"

namespace vx {

enum RetrievalUnit { UnitDocuments = 0, UnitParagraphs = 1, UnitSentences = 2 };
// "D", "P", "S".
QString RetrievalUnitLetter(int unit);

inline constexpr int kRetrievalRowLimit = 300000;

// One retrieved unit; compared as numbers (case, document, paragraph, sentence).
struct HitUnit {
  quint32 caseNo = 0;
  quint32 document = 0;
  quint32 paragraph = 0;  // 0 for documents
  quint32 sentence = 0;   // 0 unless sentences
  int count = 0;          // keyword locations on the unit
  double frequency = 0;   // their summed frequency
  QStringList keywords;   // matched keywords, in the order found
  bool operator<(const HitUnit& o) const;
  bool sameUnit(const HitUnit& o) const;
};
// The unit's key as text: case "%d", document "%3d", paragraph and sentence "%5d", TAB-separated.
QString HitKeyText(const HitUnit& unit, int retrievalUnit);

// The locations of a keyword for a unit letter: a category or included item,
// else a leftover word.
using RetrievalLocator =
    std::function<TtwArrayOfExpressionLocation(const QString& keyword, const QString& unitLetter)>;
RetrievalLocator EngineRetrievalLocator();

// The units holding at least `threshold` locations of the keywords, each once, in unit order.
std::vector<HitUnit> GroupKeywordHits(const QStringList& keywords, int unit, int threshold,
                                      const RetrievalLocator& locate);

enum RetrievalBoolean { BooleanAnd = 0, BooleanOr = 1, BooleanNot = 2 };
// And keeps the first list's units also in the second; Or adds the second's units (counts
// and frequencies summed, a new unit without keyword names); Not drops the first list's units
// found in the second. Both lists in unit order; the result too.
void CombineHitLists(std::vector<HitUnit>& first, const std::vector<HitUnit>& second, int boolean);

// Drops the units whose case is not among `cases`; the units are in unit order.
void KeepCasesPassing(std::vector<HitUnit>& units, const std::set<quint32>& cases);

// --- Variable conditions -------------------------------------------------------------------

// The two condition rows as one expression (row 2 only when row 1 is complete), every value a
// literal of the backend; with the project's case filter on, "(filter) AND (expression)", or
// the filter alone. Throws FilterCriteriaError for a value unfit for its variable.
QString GetKWFilterString(const FilterRow& row1, bool row1DateShown, const FilterRow& row2,
                          bool row2DateShown, FilterBackend backend, const QString& projectFilter);

// --- Rows ------------------------------------------------------------------------------------

struct RetrievalRow {
  quint32 caseNo = 0;
  QString text;
  QString matching;  // keywords joined by "; "
  double frequency = 0;
  QString descriptor;
  QStringList values;  // added variables
  QString variable;    // document variable
  QString paragraph;   // key text of the paragraph ("%5d"), or its number in "No keyword" mode
  QString sentence;
  int wordCount = 0;
};

// Where hit rows read cases: the work table of the last run.
class RetrievalCaseSource {
 public:
  virtual ~RetrievalCaseSource() = default;
  virtual QStringList documentVariables() const = 0;
  virtual void goToCase(quint32 caseNo) = 0;
  virtual QString documentText(int documentNo) = 0;  // from 1
  virtual QStringList addedValues() = 0;
  virtual QString caseDescriptor() = 0;
  // The engine's sentences of a text, one per line.
  virtual QStringList sentences(const QString& text) = 0;
};

// The text of a unit from its document: "Click to see the case" for documents, the line of
// the paragraph, or the trimmed sentence; "**** NOT FOUND **** " rows when it does not exist.
// With `ignoreBrackets` / `ignoreBraces` the "[...]" / "{...}" spans are deleted first.
struct UnitTextOptions {
  bool ignoreBrackets = false;
  bool ignoreBraces = false;
};
QString RemoveBracketSpans(const QString& text, QChar open, QChar close);

// Rows for the units in order (at most 300,000; beyond them "Results limited to the first
// 300,000 hits!"), each document read once per run of its units.
std::vector<RetrievalRow> FillHitRows(const std::vector<HitUnit>& units, int unit,
                                      RetrievalCaseSource& source, const UnitTextOptions& options,
                                      bool* limited = nullptr);

// FastRetrieve's lines: case, char 31, paragraph field, char 31, sentence field, TAB, text,
// for the units whose summed frequency is at least `minimum`; `weights` receives each line's
// rounded frequency.
QStringList FastRetrieveLines(const std::vector<HitUnit>& units, int unit, double minimum,
                              RetrievalCaseSource& source, const UnitTextOptions& options,
                              std::vector<int>* weights = nullptr);
// The words of FastRetrieve: split at commas, blanks and control characters; double quotes group.
QStringList SplitRetrievalWords(const QString& words);

// --- The search ----------------------------------------------------------------------------

struct RetrievalRequest {
  int unit = UnitParagraphs;
  bool noKeyword = false;  // "No keyword": units without any category hit
  QStringList keywords;    // checked items of the first list
  int threshold = 1;       // SpinNbCat
  bool second = false;     // the second list is shown
  QStringList keywords2;
  int threshold2 = 1;
  int boolean = BooleanAnd;  // TheBoolean
  // The variable conditions (GetKWFilterString without the project filter); empty: none.
  QString filterExpression;
  QStringList addedVariables;
  UnitTextOptions textOptions;
};

struct RetrievalResult {
  std::vector<RetrievalRow> rows;
  QStringList highlightWords;  // expressions of the checked keywords, for the text pane
  bool limited = false;
};

// The work table of the last run, the added variables read through their value labels.
std::unique_ptr<RetrievalCaseSource> WorkTableRetrievalSource(const QStringList& addedVariables);

// The work-table records whose case passes the expression on the project's data (either
// backend); the project's own filter is put back afterwards. Throws when the expression fails.
std::set<quint32> WorkRecordsPassing(const QString& expression);

// The whole search of both modes. `passing` gives the work-table records that pass the
// variable conditions (WorkRecordsPassing by default).
RetrievalResult RunKeywordRetrieval(const RetrievalRequest& request, RetrievalCaseSource& source,
                                    const RetrievalLocator& locate,
                                    std::function<std::set<quint32>(const QString&)> passing = {});

// --- Sorts -----------------------------------------------------------------------------------

// Natural order: case, paragraph, sentence compared as numbers (not case x 100000 + ...).
bool NaturalOrderLess(const RetrievalRow& a, const RetrievalRow& b);
// K + F / (W + 1000): K = 1 + ";" in the matching cell, W = 1 + blanks in the text.
double RelevanceValue(const RetrievalRow& row);

}  // namespace vx
