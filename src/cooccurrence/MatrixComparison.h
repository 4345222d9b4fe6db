#pragma once
// Two item x item co-occurrence matrices compared: the ".vmtx" matrix file, the
// per-item company scores, the pairs whose Dice coefficient moved, the company of a
// selection, the statistics of selected pairs and the rates per 10,000 words.
// Every statistic works on unit counts: M[i][j] units hold both items, M[i][i]
// the units holding item i.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "cooccurrence/CrossArray.h"
#include "engine/twTypes.h"

namespace vx {

struct TMatrixType {
  std::vector<quint32> Data;  // Dimension x Dimension, row by row, symmetric
  int Dimension = 0;
  QString SLabel;
  QString strLevel;  // unit letter stored in a matrix file
  int TotWords = 0;
  QStringList WordList;
  std::vector<int> Freq;
  QHash<QString, int> WDict;  // item -> index in WordList

  quint32 at(int i, int j) const { return Data[static_cast<std::size_t>(i) * Dimension + j]; }
  quint32& at(int i, int j) { return Data[static_cast<std::size_t>(i) * Dimension + j]; }
  int indexOf(const QString& item) const { return WDict.value(item, -1); }
};

// Empties the record: counts, lists and texts.
void ClearMatrix(TMatrixType& matrix);
// Sets Dimension, WordList and WDict (a later duplicate wins) and zeroes Data and Freq.
void SetMatrixItems(TMatrixType& matrix, const QStringList& items);

// A matrix file that cannot be read or written; the text names the file (and line).
class MatrixFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr int kMaxMatrixDimension = 7000;
constexpr qint64 kMaxMatrixMember = qint64(512) << 20;

// The "matrix.dat" text: header, items, frequencies, lower triangle (CR LF lines).
QByteArray MatrixFileText(const TMatrixType& matrix);
// Parses "matrix.dat"; every check runs before the result exists, so a refused text
// changes nothing. `fileName` only names the file in messages.
TMatrixType ParseMatrixText(const QByteArray& text, const QString& fileName);

// Writes "matrix.dat" (and "matrix.vmodel" through writeModel, given the path to
// write, when set) into a private folder and adds them to the archive, which is
// created when missing. Throws MatrixFileError.
void MatrixSaveToFile(const TMatrixType& matrix, const QString& fileName,
                      const std::function<bool(const QString& modelFile)>& writeModel = {});
// Reads "matrix.dat" (any letter case) into memory and replaces `matrix` only when
// the whole file passed; the label is the file name without folder and extension.
// Throws MatrixFileError.
void LoadMatrixFile(TMatrixType& matrix, const QString& fileName);

// The current matrix: items with their frequencies (rounded), the counts of the
// pair table (width items.size()), labelled "Current".
void LoadCurrentMatrix(TMatrixType& matrix, const QStringList& items,
                       const std::vector<double>& frequencies, const TCrossArray& pairTable,
                       int totWords);

// Subgroups of cases: a grouping variable's values, each with its word count and the
// record numbers of its cases; a criterion is ";" followed by every chosen value
// code and ";".
struct GroupValue {
  QString value;
  double words = 0;
  QStringList records;
};
struct SubgroupDefinition {
  QString criterion1, criterion2, label1, label2;
};
// 2 when ";" + value + ";" (the value as an integer, so "03" is 3) is in the second
// criterion, else 1 when in the first, else 0. Throws std::invalid_argument for a
// value that is not an integer.
int GroupOfValue(const QString& value, const SubgroupDefinition& definition);
struct SubgroupRecords {
  QStringList records1, records2;
  int totWords1 = 0, totWords2 = 0;  // sums of the values' word counts, each rounded
};
SubgroupRecords AssignGroups(const std::vector<GroupValue>& values,
                             const SubgroupDefinition& definition);

struct ComparisonUnit {
  QString letter;  // R, D, P or S
  int windowSize = 0;
};
// R, D, P, S for the unit choices 0 to 3; for the word window (4) the window's own
// limit letter and size, so the engine never gets a stale letter.
ComparisonUnit ComparisonUnitOf(int unitChoice, const QString& windowLimitLetter, int windowSize);

// The engine's co-occurrence counts of the items (one a line) over the listed records
// (one a line); false when it refused.
using OccurrenceMatrixProvider =
    std::function<bool(const QString& items, const QString& records,
                       TtwArrayOfArrayOfLongWord& matrix, const ComparisonUnit& unit)>;
// Both matrices for two subgroups: items of the co-occurrence list, labels, word
// totals, the counts and Freq = the diagonal. The matrices change only when both
// counts were obtained.
bool ComputeTwoMatrix(TMatrixType& first, TMatrixType& second, const QStringList& items,
                      const std::vector<GroupValue>& values, const SubgroupDefinition& definition,
                      const ComparisonUnit& unit, const OccurrenceMatrixProvider& provide,
                      SubgroupRecords* records = nullptr);

// Delphi-style rounding (halves to even).
double MatrixRoundHalfEven(double value);

// One entry of an item's company list: the value and the other item.
struct DifferenceEntry {
  qint64 value = 0;
  QString item;
};
// N = min(nbTopCells, m div 2); over the entries sorted by value, L and H
// are the sums of the first and last N values / 10,000 and the score 2|H|/N + |L|.
// Nothing when N is 0 (fewer than two entries).
std::optional<double> TopDifferenceScore(std::vector<DifferenceEntry> entries, int nbTopCells,
                                         int* topN = nullptr);

struct RowDifference {
  QString item;
  int freq1 = 0, freq2 = 0;
  std::optional<double> difference, phi, chi;
  QString probability;  // 3 decimals, empty without a chi score
};
// Per item of A present in B with at least minFreq units in both, sorted by the phi
// score, descending. `topN` receives the N of the last item scored.
std::vector<RowDifference> FindRowDifferences(const TMatrixType& a, const TMatrixType& b,
                                              int minFreq, int nbTopCells, int* topN = nullptr);

struct CellDifference {
  QString item1, item2;
  double dice1 = 0, dice2 = 0, difference = 0;
};
// Pairs whose Dice coefficients differ by more than 0.1, largest differences first.
std::vector<CellDifference> FindCellDifferences(const TMatrixType& a, const TMatrixType& b,
                                                int minFreq);

enum class CompanyMode { HighestPhi = 0, MostDifferent = 1, MostAssociated = 2 };

struct CompanyLine {
  QString item;
  double e = 0, f = 0, q = 0, phi = 0, chi = 0, probability = 1;
  QString favour;  // a group label, or "GR1"/"GR2" in mode 2
  qint64 key = 0, u = 0;
  QString text;  // the TAB-joined line the ties are broken on
};
// The lines of the items that go with the selection, sorted by key then text.
std::vector<CompanyLine> CompanyLines(const TMatrixType& a, const TMatrixType& b,
                                      const QStringList& selection, CompanyMode mode);

struct StatisticFilter {
  int kind = 0;  // 0 none, 1 difference, 2 phi, 3 probability
  double threshold = 0;
  bool on = false;
};
// A line passes on the values as the table shows them (3 decimals).
bool PassesFilter(const CompanyLine& line, const StatisticFilter& filter);

struct CompanyTable {
  std::vector<CompanyLine> rows;
  int block1 = 0, block2 = 0;  // rows of each block
};
// Block 1: the first `max` lines with a negative key that pass; block 2: the last
// `max` lines, from the end backwards, with a positive key that pass. With sortByU
// each block is ordered by U.
CompanyTable BuildCompanyTable(const std::vector<CompanyLine>& lines, int max,
                               const StatisticFilter& filter, bool sortByU);

struct PairStatistic {
  QString first, second;  // first " when " second
  double p1 = 0, p2 = 0, phi = 0, chi = 0, probability = 1;
};
// The two rows of a selected pair (x, y): y when x, then x when y. Empty when an item
// is missing from either matrix.
std::vector<PairStatistic> PairStatistics(const TMatrixType& a, const TMatrixType& b,
                                          const QString& x, const QString& y);

// Frequency / TotWords x 10,000 in each matrix (0 when absent or without words).
std::pair<double, double> ItemRates(const TMatrixType& a, const TMatrixType& b,
                                    const QString& item);
// Axis maximum for the largest rate c: e = 1.2c rounded to 2 decimals below 1, to an
// integer from 5, else to 1 decimal.
double RateAxisMaximum(double largest);
// round(t / 10); 0 leaves the axis automatic.
double RateAxisIncrement(double maximum);
// Half-width of the company chart's axis: round(10 x largest + 1) / 10.
double CompanyAxisBound(double largest);

}  // namespace vx
