#pragma once
// Units shared by two items (cases, documents, paragraphs or sentences): the
// location keys, the list of shared units with their case and unit texts, the
// whole-word marking of the items in those texts, and the per-record counts behind
// the comparison charts.
#include <QString>
#include <QStringList>
#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/twTypes.h"

namespace vx {

// The four numbers of a location, compared as a tuple; two locations are the same
// unit when their keys are equal.
struct LocationKey {
  quint32 record = 0, document = 0, paragraph = 0, sentence = 0;
  auto operator<=>(const LocationKey&) const = default;
};
// The key of a location in a unit (R, D, P, S): the fields finer than the unit are
// 0, since the engine leaves there the numbers of the unit's first hit, which differ
// from item to item.
LocationKey KeyOf(const TtwExpressionLocation& location, const QString& unit);

// The row item's locations whose key is also a column-item key, in the row item's
// order (binary search over the sorted column keys).
std::vector<LocationKey> SharedUnits(const TtwArrayOfExpressionLocation& columnItem,
                                     const TtwArrayOfExpressionLocation& rowItem,
                                     const QString& unit);

// Whole words: the characters that may stand next to a matched word. A character
// above code 255 is never one.
bool IsWordBoundary(QChar c);
// Next whole-word occurrence of `word` at or after `from`, ignoring case; -1 when none.
qsizetype FindWholeWord(const QString& text, const QString& word, qsizetype from);
// Every whole-word occurrence of each expression replaced by prefix + the upper-cased
// expression + suffix (expressions in list order; an expression is looked for only
// when the upper-cased text contains it).
QString MarkWholeWords(const QString& text, const QStringList& expressions, const QString& prefix,
                       const QString& suffix);
// Hit texts: column-item expressions in red, then row-item expressions in green.
QString MarkHitText(const QString& text, const QStringList& columnExpressions,
                    const QStringList& rowExpressions);

// What the lister reads for each unit: the case descriptor, the analysed document
// variables and their texts, the engine's sentences.
class UnitTextSource {
 public:
  virtual ~UnitTextSource() = default;
  virtual QStringList documentVariables() const = 0;
  virtual void goToCase(quint32 record) = 0;
  virtual QString caseDescription() = 0;
  virtual QString documentText(int documentNo) = 0;  // from 1
  virtual QStringList sentences(const QString& text) = 0;
};

struct UnitHit {
  LocationKey key;
  QString caseText;  // the case description
  QString text;      // marked unit text, or a placeholder for cases and documents
};

struct UnitHitOptions {
  QString unit;                                   // R, D, P or S
  QStringList columnExpressions, rowExpressions;  // upper-cased
  QString rowColour = QStringLiteral("clGreen");  // of the row expressions
  // Called with the percentage done; true stops the pass (hits so far are kept).
  std::function<bool(double percent)> progress;
};

// The hits for units in order; a case is visited and a document split only when the
// hit moves to another case or document.
std::vector<UnitHit> ListUnitHits(const std::vector<LocationKey>& units,
                                  const UnitHitOptions& options, UnitTextSource& source);
// The caption of the hit count: count + " hits ".
QString HitCountCaption(int hits);

// The text shown for a selected hit: the document of the unit (all documents, each
// under "*** name ***", for cases when there are two or more), every whole-word
// occurrence of the expressions upper-cased so that the memo colours them.
QString HitDocumentText(const UnitHit& hit, const QString& unit, const UnitHitOptions& options,
                        UnitTextSource& source);

// ---- Comparison charts -------------------------------------------------------------------------

struct RecordCounts {
  int columnUnits = 0;  // units of the column item
  int rowUnits = 0;     // units of the row item
  int both = 0;         // units holding both
};
struct RecordCountTable {
  std::map<quint32, RecordCounts> records;
  int cooccurrences = 0;
};
RecordCountTable CountPerRecord(const TtwArrayOfExpressionLocation& columnItem,
                                const TtwArrayOfExpressionLocation& rowItem, const QString& unit);

enum ComparisonStatistic {
  kCompareCaseOccurrence = 0,
  kCompareCategoryPercent = 1,
  kCompareFrequency = 2,
  kComparePercentOfColumn = 3,
  kComparePercentOfRow = 4,
  kCompareJaccard = 5,
  kCompareDice = 6,
  kCompareInclusion = 7,
};
// The entries of a statistic box for a column and a row item.
QStringList ComparisonStatisticTexts(const QString& columnItem, const QString& rowItem);

// One group of cases: a value of the variable or a period of dates.
struct ComparisonGroup {
  QString label;
  std::vector<qint32> records;
};
struct ComparisonBar {
  QString label;
  std::optional<double> value;  // absent: no bar
};
// One bar per group, from the last group to the first.
std::vector<ComparisonBar> ComparisonBars(const std::vector<ComparisonGroup>& groups,
                                          const RecordCountTable& counts, int statistic);

// Groups of a variable's values (value text, its records): other variables one group
// per value in ascending text order, labelled by `label`; dates (periodKey set) merged
// by period key and ordered by the numeric key, labelled by `label` of the key.
std::vector<ComparisonGroup> GroupValues(
    const std::vector<std::pair<QString, std::vector<qint32>>>& values,
    const std::function<QString(const QString&)>& periodKey,
    const std::function<QString(const QString&)>& label);

// A stored chart setting: letter H, L or V, one separator character, the statistic
// index, ",", the palette index. False (nothing set) when it does not parse.
bool ParseChartSetting(const QString& text, char& type, int& statistic, int& palette);

}  // namespace vx
