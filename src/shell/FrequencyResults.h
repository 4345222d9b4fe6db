#pragma once
// The Frequencies page of the main window: the rows of the word grid over the
// result lists of the last run, the status summary, the switch between the
// included items and the leftover words, and the Recompute command.
//
// The grid is a view over FrequencyTableModel; the model keeps numbers and
// formats a cell only when it is shown, so 50,000 rows fill at once.
//
//   runHooks().DisplayFrequencyResults is set by InstallFrequencyResults();
//   a run ends with DisplayFrequencyResults(), which fills wordGridModel()
//   from the list chosen by textSettings().ShowLst (1 included, 2 leftover)
//   and shows frequencyPage().statusSummary in status panel 2.
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>
#include <vector>

namespace vx {

class FastStringList;

enum FrequencyColumn {
  ColItem = 0,
  ColFrequency = 1,
  ColPctShown = 2,
  ColPctProcessed = 3,
  ColPctTotal = 4,
  ColCases = 5,
  ColPctCases = 6,
  ColTfIdf = 7,
  FrequencyColumnCount = 8,
  // While a norm file or frequency list is applied.
  ColExpected = 8,
  ColDeviation = 9,
  ColZ = 10,
  ColP = 11,
  NormColumnCount = 12
};

// Untranslated heading of a column ("" for column 0).
const char* FrequencyHeading(int column);

// Which list the grid shows (the items of the hidden ShowLst choice).
enum ShownList { ShowAll = 0, ShowIncluded = 1, ShowLeftover = 2 };

// Word-order modes of column 0: ordinary text order (case-insensitive),
// dictionary order, word-ending order.
enum WordOrderMode { OrderText = 0, OrderDictionary = 1, OrderWordEnding = 2 };

// Even rows in guideline mode, shared with the other result grids.
inline const QColor kBandColour = QColor(214, 228, 245);

// Counters of the last run that the grid reads.
struct FrequencyRunTotals {
  double tokens = 0;         // tokens of engine instance 0
  double exclusionHits = 0;  // tokens dropped by the exclusion list
  double casesProcessed = 0;
  double types = 0;
  double seconds = 0;  // processing time
  int excludedCases = 0;
  double processed() const { return tokens - exclusionHits; }
};
// The totals of runState() (tokens, hits and types as the engine reported them).
FrequencyRunTotals CurrentRunTotals();

// One grid row. Percentages are NaN when they cannot be computed (a zero
// total); such cells show empty.
struct FrequencyRow {
  QString text;
  double frequency = 0;  // nearest integer (halves to even) of value column 1
  double cases = 0;      // the same of value column 2
  double tfidf = 0;      // value column 5
  double pctShown = 0, pctProcessed = 0, pctTotal = 0, pctCases = 0;
  // Comparison with a norm file or frequency list; NaN shows an empty cell.
  double expected = std::nan(""), deviation = std::nan(""), z = std::nan(""), p = std::nan("");
};

// "12.3%": one decimal, halves away from zero, the user's decimal separator;
// empty for NaN or infinity.
QString FormatPercent(double value);
// Fixed notation with the user's decimal separator; empty when not a number.
QString FormatFixed(double value, int decimals);
// TF*IDF in fixed notation with one decimal; empty when not a number.
QString FormatTfIdf(double value);
// Nearest integer, halves to the even neighbour.
double NearestInteger(double value);

// The status summary: "Shown: 1,234     Types: ...     Tokens: ...     Time: 5.0s"
// with "     Time: 1m05s" beyond 60 seconds and "       (n cases excluded)".
QString FrequencyStatusSummary(double shown, double types, double tokens, double seconds,
                               int excludedCases);
// Shown when a run processed no token: the grid is then empty.
QString NothingProcessedText();

class FrequencyTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit FrequencyTableModel(QObject* parent = nullptr);

  // Rows from `list` ordered by frequency (descending; equal frequencies in
  // the list's text order). The list itself is not reordered. Returns the sum
  // of the rows' frequencies.
  double fill(const FastStringList& list, const FrequencyRunTotals& totals);
  void clear();
  // Removes the row (Ctrl+Del, "Remove temporarily").
  void removeRow(int row);

  const FrequencyRow& rowAt(int row) const { return rows_[row]; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // The text of a cell as the grid shows it.
  QString cellText(int row, int column) const;
  // Row of an item text (exact), -1 when absent.
  int findRow(const QString& text) const;

  // Column 0: how it sorts (WordOrderMode) and the order numbers of the model's
  // categories for dictionary order (a text without number sorts last).
  void setWordOrderMode(int mode) { wordOrderMode_ = mode; }
  int wordOrderMode() const { return wordOrderMode_; }
  void setCategoryOrder(std::function<int(const QString& text)> order) {
    categoryOrder_ = std::move(order);
  }
  // Bold texts in column 0 (categories of the model while Included or All is shown).
  void setCategoryTest(std::function<bool(const QString& text)> isCategory) {
    isCategory_ = std::move(isCategory);
  }
  // Alternating band colours ("Guidelines").
  void setGuidelines(bool on);
  bool guidelines() const { return guidelines_; }
  // The four comparison columns (8 to 11); switching them off empties their cells.
  void setNormColumns(bool on);
  bool normColumns() const { return normColumns_; }
  void clearNormCells();
  void setNormCells(int row, double expected, double deviation, double z, double p);
  // Sorted column and direction of the last sort (-1: frequency order of the fill).
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }

  // QAbstractItemModel.
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Stable: rows that compare equal keep their order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // Order used by sort() for column 0 (negative: a before b).
  int compareItems(const QString& a, const QString& b) const;

 private:
  std::vector<FrequencyRow> rows_;
  int wordOrderMode_ = OrderText;
  std::function<int(const QString&)> categoryOrder_;
  std::function<bool(const QString&)> isCategory_;
  bool guidelines_ = false;
  bool normColumns_ = false;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
};

// State of the Frequencies page.
struct FrequencyPageState {
  int shownList = ShowIncluded;              // copy of ShowLst
  QString statusSummary;                     // the last summary built
  double includedTotal = 0;                  // frequency sum of the rows while Included was shown
  bool emptyDictionaryWarningGiven = false;  // once per program run
  // Why the grid is empty after the last display (nothing processed), else empty.
  QString emptyReason;
};
FrequencyPageState& frequencyPage();
// The word grid's rows; lives for the program run.
FrequencyTableModel& wordGridModel();

// What the Frequencies page needs of windows and routines that are not its own;
// each hook may stay empty.
struct FrequencyHooks {
  // The analysis run (ProcessDocumentsForAnalysis when empty).
  std::function<void()> runAnalysis;
  // The main pager's active page (MainPage); -1 when there is no main window.
  std::function<int()> activePage;
  // After every display: size the columns, clamp column 0, focus the grid.
  std::function<void()> resultsShown;
  // The grid's selection handler for rows top..bottom (comparisons, suggestions).
  std::function<void(int top, int bottom)> selectionChanged;
  // The Comparisons page redraws its two charts for ComparisonItems(); the
  // Suggestions page shows suggestions for the words (joined by character 31).
  std::function<void()> showComparisonCharts;
  std::function<void(const QString& words)> showSuggestions;
  // The crosstab window recomputes its table (SortTableListChange).
  std::function<void()> crosstabRecount;
  // Norms and frequency lists applied again without messages.
  std::function<void()> reapplyNormsAndFrequencies;
  // Captions of the word-sort list (Keyword / Word), Text Processing buttons.
  std::function<void()> updateSortListCaptions;
  std::function<void()> refreshButtons;
  // The result grids of the other windows (phrases, topics, named entities,
  // crosstab, co-occurrence) are emptied.
  std::function<void()> clearOtherResultGrids;
  // Autocoding by the content categories ("AutocodeBtn"), and whether it may run now.
  std::function<void()> autocode;
  std::function<bool()> autocodeAvailable;
};
FrequencyHooks& frequencyHooks();

// Makes DisplayFrequencyResults the display step of every run.
void InstallFrequencyResults();

// Fills the grid from the list chosen by ShowLst and builds the status summary.
// Nothing happens while the program starts up.
void DisplayFrequencyResults();
// The shown list changed (0 all, 1 included, 2 leftover).
void ShowLstChange(int shownList);
// "Recompute statistics" on the given page (MainPage).
void RecountClick(int activePage);
// Empties the word grid and the result grids of the other windows.
void ClearAllResults();
// "Get detailed information about processing".
void InfoBtnClick();
// Ctrl+Del on the word grid: the row's word leaves the included result list
// (until the next run) and the grid is shown again. Only while Included is shown.
bool RemoveIncludedWord(int row);

}  // namespace vx
