#pragma once
// The statistics of a frequency run as case variables: for every case of the run and every
// included item, its frequency, occurrence, rate per 10,000 words or TF*IDF weight, laid out
// per item or, for occurrences, as position codes, item texts or one compound text. The
// engine is reached through `EngineQueries` so the computation runs without an open engine.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace vx {

class EngineQueries {
 public:
  virtual ~EngineQueries() = default;
  // The frequency of each of `items` (same order) in the case of record `record`.
  virtual std::vector<double> CategoryFrequency(const QStringList& items, int record) = 0;
};

enum class ItemDataKind { Frequency, Occurrence, Rate, TfIdf };
// "Occur if > 0", "Occur if >= 0.5", "Occur if >= 1.0".
enum class OccurrenceCriterion { Positive, Half, One };
enum class OccurrenceLayout { Dichotomous, Polynomial, Strings, Compound };

struct ItemStatisticsOptions {
  ItemDataKind kind = ItemDataKind::Frequency;
  OccurrenceCriterion criterion = OccurrenceCriterion::One;
  OccurrenceLayout layout = OccurrenceLayout::Dichotomous;
  int nbVar = 3;
  bool orderByFreq = false;
  bool includeFreq = false;  // compound text only
  bool useWord = false;
  QString prefix = QStringLiteral("2");
  bool saveEmpty = false;
  bool saveTotal = false;

  // The layout in effect: anything but case occurrence is laid out per item.
  OccurrenceLayout effectiveLayout() const {
    return kind == ItemDataKind::Occurrence ? layout : OccurrenceLayout::Dichotomous;
  }
};

struct RunItem {
  QString text;   // keyword or category path
  int cases = 0;  // number of cases of the run holding it
};
struct RunCase {
  int record = 0;  // the engine's record
  int caseNo = 0;  // the case table's record
  double totalWords = 0;
};
struct AnalysisRun {
  std::vector<RunItem> items;
  std::vector<RunCase> cases;
  QStringList emptyCategories;
  int caseCount = 0;
};

double OccurrenceThreshold(OccurrenceCriterion criterion);
bool Occurs(double frequency, OccurrenceCriterion criterion);
// The separator of a delimited file: `wanted` unless it is the decimal separator, then ";".
QChar DelimiterFor(QChar wanted, QChar decimalSeparator);

struct ItemVariable {
  QString name;
  QString label;
  char typeCode = '0';  // '0' whole numbers, '2' decimals, 'S' text
  bool isText() const { return typeCode == 'S'; }
};

// An existing variable of the data file written beside the new ones in a new file.
struct AddedVariable {
  QString name;
  QString label;
  // 'S' text, '0' whole numbers, '2' decimals, 'D' date, 'T' date-time.
  char typeCode = 'S';
  int size = 0;  // text width, or the decimals of a number
  std::vector<std::pair<qint32, QString>> valueLabels;
};
struct AddedVariableSource {
  std::vector<AddedVariable> variables;
  // Per case (the case table's record): the shown values (value labels where they exist,
  // empty when missing) and the stored ones (null when missing; dates as day numbers).
  std::function<QStringList(int caseNo)> texts;
  std::function<std::vector<QVariant>(int caseNo)> values;
};

class ItemStatisticsPerCase {
 public:
  ItemStatisticsPerCase(const AnalysisRun& run, const ItemStatisticsOptions& options,
                        EngineQueries& engine);

  // The new variables in column order (empty categories included when saved, "TOTWORDS" not).
  // `appending` makes keywords field names; a new file keeps them as they are.
  std::vector<ItemVariable> Variables(bool appending) const;
  // The values of case `index` of the run, one per variable of `Variables`; a null QVariant
  // for a code slot without an item.
  std::vector<QVariant> ValuesOf(int index) const;
  // The engine's frequencies of the items in case `index` (one per item), and the values
  // `ValuesOf` makes of them.
  std::vector<double> FrequenciesOf(int index) const;
  std::vector<QVariant> ValuesFrom(int index, const std::vector<double>& frequencies) const;
  // The items present in a case (indexes into the run's items) in the layout's order, at most
  // `nbVar` of them.
  std::vector<int> PresentItems(const std::vector<double>& frequencies) const;
  // The longest item text as it is stored in a text variable.
  int LongestItemText() const;

  const AnalysisRun& run() const { return run_; }
  const ItemStatisticsOptions& options() const { return options_; }
  // Variables of the data file that a new file carries after "CASENO".
  void setAddedVariables(AddedVariableSource added) { added_ = std::move(added); }
  const AddedVariableSource& addedVariables() const { return added_; }

 private:
  QString itemName(int position, const QString& text, bool appending, QStringList& taken) const;
  double valueOf(double frequency, int item, const RunCase& c) const;

  const AnalysisRun& run_;
  ItemStatisticsOptions options_;
  EngineQueries& engine_;
  QStringList itemTexts_;
  AddedVariableSource added_;
};

// The text of a category path that becomes a name: the part after its last backslash.
QString ItemShortText(const QString& text);
// Shortest text form of a value that parses back.
QString ItemValueText(const QVariant& value);

}  // namespace vx

namespace vx {

// What appending the variables to the open case table changes.
struct ItemAppendPlan {
  QStringList added;     // names of new fields, in column order
  QStringList replaced;  // names of fields that exist
  QString fieldsToAdd;   // restructure definitions
  QString fieldsToChange;
  int totalFields = 0;  // the table's fields after the change
};
// "TOTWORDS" comes last when the total is saved.
ItemAppendPlan PlanItemAppend(const ItemStatisticsPerCase& stats);

// ResetVar: the open data file's variables that a new file may carry (not documents, pictures
// or the record identifier).
QStringList ItemAddableVariables();
// The chosen variables of the open data file with their types, labels and values.
AddedVariableSource AddedVariablesOf(const QStringList& names);

// Adds the variables to the open case table after asking "Add %d and replace %d variables?":
// cases outside the run stay missing. More than 2,020 variables shows "Too many variables".
// Returns false when nothing was changed. Throws std::runtime_error.
bool AppendItemStatistics(const ItemStatisticsPerCase& stats);

}  // namespace vx

namespace vx {
struct GridTable;

// The entries of the data-matrix save dialog (1 TAB ... 13 Stata 14 to 19) as table-saver
// entries, and the dialog's filter.
int ItemFileTableEntry(int entry);
// A Stata file of the given version (8, 13, 14): "CASENO" ("Case number"), the new variables
// (numbers with two decimals or text), "TOTWORDS"; the polynomial codes share the label list
// "Content" (the items by position). Throws StataFileError.
void WriteItemStataFile(const ItemStatisticsPerCase& stats, const QString& fileName, int version);
QString ItemFileFilter();

// "CASENO", the variables and "TOTWORDS" (when saved), one row per case in ascending case
// order; numbers with `decimal` as their decimal separator.
// `progress`: "Saving data file     Percent: " in the status bar and "Exporting" at most every
// 200 ms.
GridTable ItemStatisticsTable(const ItemStatisticsPerCase& stats, QChar decimal = u'.',
                              int maxCases = -1, bool progress = false);
// Writes a new data file in the dialog's entry format. False (after "Table too big for the
// selected file format!") when the table exceeds the format's limits. Throws
// std::runtime_error.
bool WriteItemStatisticsFile(const ItemStatisticsPerCase& stats, const QString& fileName,
                             int entry);

}  // namespace vx
