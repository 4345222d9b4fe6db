#pragma once
// The crosstab: the row items of the last run (the included-items list)
// tabulated against the other keywords, the analysed cases, the document
// variables, one independent variable or two combined ones, with an
// association statistic per row.
//
// One Crosstab object holds the state that lives from one run to the next:
// the column list, the record-to-column map, the count table, the shown table
// (`grid`, row 0 the headings, column 0 the items) and whether the statistics
// of the row items are still valid. The crosstab window binds to it; the heat
// map, chart and deviation windows read it between runs.
//
// Everything the crosstab reads of the run and the engine comes through a
// CrosstabSource, so that the computation runs without the engine in tests.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "crosstab/CrosstabStatistics.h"
#include "services/F_StrLst.h"

namespace vx {

// What the crosstab reads of the last run and of the engine.
class CrosstabSource {
 public:
  virtual ~CrosstabSource() = default;
  // The included items: column 1 total frequency, 2 number of cases; the
  // crosstab writes its statistic and probability keys into columns 3 and 4.
  virtual FastStringList& rowItems() = 0;
  // Analysed cases in the order of the run: record number as text, integer
  // object = the case's number of words.
  virtual const FastStringList& analysedCases() = 0;
  virtual double totalWords() = 0;
  virtual QStringList documentVariables() = 0;
  // Words of document variable `number` (from 1) over the run.
  virtual double documentWords(int number) = 0;
  // Value list of an independent variable of the run: one item per value text,
  // column 1 words, column 2 cases, RecordNumbers the cases. Null when absent.
  virtual const FastStringList* valueList(const QString& variable) = 0;
  virtual bool isDateVariable(const QString& variable) = 0;
  // Heading of a value: its label, or the value itself.
  virtual QString valueLabel(const QString& variable, const QString& value) = 0;

  // items x columns counts, row-major: for every hit record r with
  // recordColumn[r] >= 0, the item's weighted frequency in r (or 1 when
  // countRecords) is added to its column.
  virtual std::vector<double> countItemsByColumn(const QStringList& items,
                                                 const std::vector<int>& recordColumn, int columns,
                                                 bool countRecords) = 0;
  struct Hit {
    quint32 record = 0;
    int document = 0;
    double frequency = 0;
  };
  // One entry per record ('R') or per document of a record ('D') holding the item.
  virtual std::vector<Hit> itemHits(const QString& item, char unit) = 0;
  // n x n row-major over `items`: [i][j] = units holding both (occurrence), or
  // item j's frequency summed over the units holding item i. Unit 'R', 'D', 'P' or 'S'.
  virtual std::vector<double> keywordMatrix(const QStringList& items, char unit,
                                            bool occurrence) = 0;
};

// The services of other windows the crosstab uses when they exist.
struct CrosstabHooks {
  // The date grouping dialog; returns the grouping code, -1 when cancelled.
  std::function<int()> chooseDateGrouping;
  // A value of a date (isDate) or other variable turned into its period key.
  std::function<QString(const QString& value, bool isDate, int grouping)> periodKeyOfValue;
  std::function<QString(const QString& key, int grouping)> periodKeyToLabel;
  // The two variables combined into one, chosen among `entries`; false on Cancel.
  std::function<bool(const QStringList& entries, QString& first, QString& second)>
      chooseCombination;
  // The "Target value" dialog: the chosen value's position among `values`, -1 on Cancel.
  std::function<int(const QString& variable, const QStringList& values)> chooseTargetValue;
  // Progress ("Reading" or "Computing", percent; an empty text closes it) and the
  // Stop button.
  std::function<void(const QString& text, int percent)> progress;
  std::function<bool()> stopRequested;
  // Program settings: "Clear crosstab cells equal to zero" and the percent decimals.
  std::function<bool()> zeroCells;
  std::function<int()> percentDecimals;
  // The document-processing run (ProcessDocumentsForAnalysis).
  std::function<void()> processDocuments;
};
CrosstabHooks& crosstabHooks();

// The 39-dash separator line of the "With:" list, and its built entries.
extern const QString kCrossWithSeparator;
inline const QString kOtherKeywords = QStringLiteral("<other keywords>");
inline const QString kCasesNumber = QStringLiteral("<cases number>");
inline const QString kDocumentVariables = QStringLiteral("Variables");
inline const QString kSelectVariables = QStringLiteral(" Select variables...");
inline const QString kCombineVariables = QStringLiteral(" Combine variables...");

// Statistic choices (StatType index).
enum CrosstabStatistic {
  kStatNone = 0,
  kStatChiSquare = 1,
  kStatLikelihoodRatio = 2,
  kStatF = 3,
  kStatTauA = 4,
  kStatTauB = 5,
  kStatTauC = 6,
  kStatSomersD = 7,
  kStatSomersDxy = 8,
  kStatSomersDyx = 9,
  kStatGamma = 10,
  kStatSpearman = 11,
  kStatPearson = 12,
  kStatTarget = 13
};

// The window's choices that a computation reads.
struct CrosstabChoices {
  QString withText = kCasesNumber;  // "With:" text
  int withIndex = 1;
  int crossWhat = 0;  // 0 total frequency, 1 case occurrence
  int distance = 0;   // 0 case, 1 document, 2 paragraph, 3 sentence (other keywords)
  int displayStat = 0;
  QString displayText = QStringLiteral("Count");
  int statType = 0;
  bool statVisible = true;
  bool twoTails = true;
  bool relFreq = false;
  bool zeroCells = false;  // "Clear crosstab cells equal to zero"
  int pctDecimals = 1;
  QString combineFirst, combineSecond;
};

// The kind of columns a "With:" choice gives.
enum class CrosstabKind { OtherKeywords, Cases, Variable, DocumentVariables, Combined };
CrosstabKind crosstabKindOf(const CrosstabChoices& choices);

// --- Window rules (lists and their fall-backs) -----------------------------------------
// "With:" entries for the chosen variables and the number of document variables.
QStringList CrossWithEntries(const QStringList& chosenVariables, int documentVariableCount);
// The entry selected after the list was rebuilt: the first chosen variable, else
// "<cases number>".
int DefaultCrossWithIndex(const QStringList& entries);
// Statistic entries for a "With:" text.
QStringList StatTypeEntries(const QString& withText, const QStringList& chosenVariables);
QString StatisticHeading(int statType, const QString& targetValue = QString());
QString ProbabilityHeading(int statType, bool oneTail);
// Display entries: the first four, then "Rate per 10,000" or, with a variable and
// case occurrence, "Percent of cases" and "Category percent"; residuals when asked.
QStringList DisplayStatEntries(bool variableWithOccurrence, bool withResiduals);
// "Sort by" entries, with "Statistic" and "Probability" while a statistic is shown.
QStringList SortTableEntries(bool withStatistics);

// --- Keys ---------------------------------------------------------------------------------
// The text as a number; "," read as the decimal separator when the text does not
// parse; 0 when it still does not.
double ParseNumberKey(const QString& text);
std::optional<double> TryParseNumberKey(const QString& text);
// Whole key as a date (ISO or the program's short date format); none when it is not.
std::optional<double> DateKeyValue(const QString& text);
// Column-key comparison: numbers ascending, then keys that are not numbers, as text.
int CompareNumberKeys(const QString& a, const QString& b);
int CompareDateKeys(const QString& a, const QString& b);

// Format strings of the percent decimals: "%3.1f%%" and "%3.1f" for 1.
QString PercentFormat(int decimals);
QString NumberFormat(int decimals);

class Crosstab {
 public:
  // --- State read by other windows -------------------------------------------------------
  // Column keys; column 2 cases, 5 words; combined columns keep their records.
  FastStringList Columns;
  // Record number -> 0-based column (-1: not in the table).
  std::vector<int> RecordColumn;
  // (items + 1) x (columns + 1); row 0 and column 0 unused.
  std::vector<std::vector<double>> Counts;
  // The shown table: row 0 headings ("" then the column headings, then the two
  // statistic headings when shown), rows 1.. the items and their cells.
  QList<QStringList> grid;
  bool StatisticsValid = false;
  bool Busy = false;
  int DateGrouping = -1;  // kept for the whole program run
  // Statistic columns shown after the value columns (0 or 2).
  int statisticColumns = 0;
  int targetColumn = -1;
  QString targetValue;
  // The crossed variable of the last computation and its kind.
  CrosstabKind kind = CrosstabKind::Cases;
  QString variable;

  // Back to the state before the first run (a new program run).
  void reset();

  // RunCrosstab: builds the columns, counts, writes the cells, computes the
  // statistics and applies the Display transformation.
  void run(CrosstabSource& source, const CrosstabChoices& choices);
  // BuildCrosstabColumns for the choices.
  void buildColumns(CrosstabSource& source, const CrosstabChoices& choices);
  // ComputeCrosstabStatistics: statistic columns (or their redisplay from the keys
  // while StatisticsValid), then the Display transformation.
  void computeStatistics(CrosstabSource& source, const CrosstabChoices& choices);

  // Orders the grid rows by a "Sort by" entry (the row items end sorted by text).
  void sortRows(CrosstabSource& source, const QString& sortBy);

  // BigCrosstab: the caption of the Run button when the table waits, else empty.
  static QString bigTableCaption(const CrosstabChoices& choices, int items, int cases);

  int columnCount() const { return Columns.Count(); }

 private:
  void countByRecords(CrosstabSource& source, const CrosstabChoices& choices);
  void countByDocuments(CrosstabSource& source, const CrosstabChoices& choices);
  void countKeywords(CrosstabSource& source, const CrosstabChoices& choices);
  void writeCells(const CrosstabChoices& choices);
  QString columnHeading(CrosstabSource& source, const CrosstabChoices& choices, int c) const;
  void statisticsByTable(CrosstabSource& source, const CrosstabChoices& choices);
  void statisticsByCases(CrosstabSource& source, const CrosstabChoices& choices);
  void targetSpecificity(CrosstabSource& source, const CrosstabChoices& choices);
  void redisplayStatistics(CrosstabSource& source, const CrosstabChoices& choices);
  void applyDisplay(CrosstabSource& source, const CrosstabChoices& choices);
  void writeStatistic(CrosstabSource& source, int row, double statistic, double oneTailed,
                      const CrosstabChoices& choices, bool doubled);
  bool progress(const QString& text, int done, int total);

  bool firstIsDate_ = false, secondIsDate_ = false;
  bool progressShown_ = false;
  std::vector<int> recordCase_;  // record number -> position among the analysed cases
};

// The program's one crosstab.
Crosstab& crosstab();

}  // namespace vx
