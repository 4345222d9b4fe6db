// Batch experiments without their widgets: the rows of the experiment table and
// what they mean, the option permutation, the feature-count list, the unattended
// run over the rows, and the ".vxp" grid file.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

namespace vx {

enum ExperimentColumn {
  ExpMethod,
  ExpParameters,
  ExpCounts,
  ExpSelection,
  ExpValidation,
  ExpExecuted,
  ExpDuration,  // only in the seven-column table
  ExperimentBaseColumns = 6
};

inline const QString kExecutedYes = QStringLiteral("Yes");
inline const QString kExecutedFailed = QStringLiteral("Failed");

// The choices of one experiment row, in the indexes of the dialog's lists.
struct ExperimentSettings {
  int Method = 0;  // 0 naive Bayes, 1 k nearest neighbours
  int Neighbours = 30;
  int LearnUsing = 0;
  int Weighting = 0;
  QString Counts = QStringLiteral("20 60 100 200 400 600 800 1000 1500 2000 2500");
  int OnStat = 0;  // global chi-square, max chi-square, max biserial r
  int Base = 0;    // occurrence, frequency, pct of words
  bool Optimization = false;
  bool Optimize = false;  // the hidden second optimization box
  bool Cycle = false;
  int Validation = 0;
  bool operator==(const ExperimentSettings&) const = default;
};

QStringList ExperimentHeaders();
QStringList ValidationTexts();
// Columns 0 to 5 of "Add analysis" (the "Executed" cell empty).
QStringList ExperimentRowCells(const ExperimentSettings& s);
// What a row asks for; a cell that does not parse leaves the default.
ExperimentSettings ParseExperimentRow(const QStringList& cells);
// The counts of a row: blank-separated, the first 100 fields, empty fields and
// repeats dropped (order kept).
QStringList ParseFeatureCounts(const QString& list);

// One row per combination of the checked items of the five groups of the
// permutation dialog, "Based on:" outermost and "Weighting:" innermost.
struct PermutationChoice {
  std::vector<int> Statistics;    // 0 global, 1 max chi-square
  std::vector<int> Bases;         // 0 occurrence, 1 frequency, 2 pct of words
  std::vector<int> Optimization;  // 0 yes, 1 no
  std::vector<int> LearnUsing;    // 0 to 2
  std::vector<int> Weighting;     // 0 to 3
  int count() const;
};
QString PermutationCaption(int settings);
std::vector<ExperimentSettings> PermuteSettings(const ExperimentSettings& base,
                                                const PermutationChoice& choice);

// What the run needs of the classification window.
struct ExperimentRunner {
  std::function<void(int row)> SelectRow;
  // Puts a row's options into the classification window (method, weighting,
  // value kind, selection rule and base, validation).
  std::function<void(const ExperimentSettings&)> ApplySettings;
  // One count: the number of features, the selection, learning and the chart.
  // Throws when the count could not be run.
  std::function<void(int count)> RunCount;
  std::function<void(const QString&)> Status;
  std::function<void()> Breathe;
  std::function<bool()> StopRequested;
  // The outcome of a row: "Yes" or "Failed" with the reason, and the seconds.
  std::function<void(int row, const QString& executed, const QString& reason, double seconds)>
      MarkRow;
  std::function<double()> Clock;  // seconds
};
// Runs every row whose "Executed" cell is empty; a row with a count that failed
// is marked "Failed" so a later run tries it again. Returns the rows run.
int RunExperimentRows(const std::vector<QStringList>& rows, ExperimentRunner& runner);

// The grid file ".vxp": size line, "cw" column widths and "col,row,text" cells.
struct GridFile {
  int Columns = 0;
  int Rows = 0;  // the header row included
  std::vector<int> Widths;
  std::vector<QStringList> Cells;  // [row][column]; a row may hold fewer cells
};
class GridFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
QByteArray WriteGridFile(const GridFile& grid);
// Throws GridFileError naming `fileName` and the line for anything outside the
// layout: sizes above 10,000 columns or 1,000,000 rows, a cell outside the size,
// a broken line, text that is not UTF-8.
GridFile ReadGridFile(const QByteArray& bytes, const QString& fileName);
void SaveGridFile(const GridFile& grid, const QString& fileName);
GridFile LoadGridFile(const QString& fileName);

}  // namespace vx
