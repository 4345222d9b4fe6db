#pragma once
// The item-by-item co-occurrence matrix: target items in the columns against the
// other included items in the rows. One engine matrix per unit over the whole
// sorted item list; a statistic change, a sort or a move between targets and rows
// only reads it again.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "engine/twTypes.h"

namespace vx {

enum MatrixStatistic {
  kMatrixFrequency = 0,
  kMatrixPercentOfColumn = 1,
  kMatrixPercentOfRow = 2,
  kMatrixJaccard = 3,
  kMatrixDice = 4,
  kMatrixAdjustedPhi = 5,
  kMatrixInclusion = 6,
};
QStringList MatrixStatisticTexts();
// "Cases", "Document", "Paragraph", "Sentence" and their unit letters R, D, P, S.
QStringList MatrixUnitTexts();
QString MatrixUnitLetter(int unitIndex);

// The cell of one statistic for a pair sharing a units, the column item in ni units,
// the row item in nj, out of n units. Empty where a denominator is 0 (an item without
// units, or a margin of the 2 x 2 table that leaves no expected count).
QString MatrixCellText(int statistic, double a, double ni, double nj, double n);
// |phi| through chi-square of the pair's 2 x 2 table; the options' coefficient 3 is
// the signed phi and is a different measure.
double MatrixAbsolutePhi(double a, double ni, double nj, double n);

// Numeric key of a cell for sorting: a trailing "%" is ignored; an empty or
// unreadable cell sorts below every number.
double MatrixSortKey(const QString& cell);

// Row names in dictionary order: by the item's position in the categorization
// model's category list (`position` returns -1 for a name that is no category, which
// then comes after all categories), equal positions by ordinal text. Returns the
// names sorted.
QStringList DictionaryOrder(const QStringList& names,
                            const std::function<int(const QString&)>& position);

// The engine's counts over the sorted item list of one unit.
class OccurrenceCounts {
 public:
  // `counts`: n x n, the engine's upper triangle (i <= j) is read.
  void assign(const QStringList& sortedItems, TtwMatrix<quint32> counts, const QString& unit,
              double units);
  void clear();
  const QString& unit() const { return unit_; }
  double units() const { return units_; }
  bool isEmpty() const { return unit_.isEmpty(); }
  const QStringList& items() const { return items_; }
  // Position in the sorted list, -1 when absent.
  int indexOf(const QString& item) const;
  quint32 count(int i, int j) const;
  // Cell text for a column item and a row item; empty when either is not counted.
  QString cellText(int statistic, const QString& columnItem, const QString& rowItem) const;

 private:
  QStringList items_;
  QHash<QString, int> index_;
  TtwMatrix<quint32> counts_;
  QString unit_;
  double units_ = 0;
};

// The engine's matrix for a unit (index of MatrixUnitTexts) over the included items of
// the last run, sorted, with N from the engine's counters. Raises on an engine failure.
OccurrenceCounts ComputeOccurrenceCounts(int unitIndex);
// The included items of the last run, in list order.
QStringList IncludedItemNames();
// The expressions of an item as the engine lists them, upper-cased.
QStringList ItemExpressions(const QString& item);
// The locations of an item in a unit (letter), in engine order.
TtwArrayOfExpressionLocation ItemLocations(const QString& item, const QString& unit);

// Targets and rows of the grid, with the moves between them and the drag counters.
class MatrixLayout {
 public:
  // Splits items (joined by character 31), drops names not in `included` and makes
  // every other included item (in list order) a row.
  void execute(const QString& items, const QStringList& included);
  const QStringList& targets() const { return targets_; }
  const QStringList& rows() const { return rows_; }
  QStringList& rows() { return rows_; }
  // The grid keeps one empty placeholder column while no target is valid.
  bool hasPlaceholder() const { return targets_.isEmpty(); }

  // Drags: a heading needs another target left, a row name another row.
  bool canDragHeading() const { return targets_.size() > 1; }
  bool canDragRow() const { return rows_.size() > 1; }
  // A heading dropped on the row names at row position `row` (0-based among the data
  // rows; past the end appends). False when refused.
  bool dropTarget(const QString& item, int row);
  // A row name dropped on the headings at target position `column` (0-based; -1 or
  // past the end appends).
  bool dropRow(const QString& item, int column);
  // Menu "Move": appended at the end, the rest keeps its order.
  void moveRowsToTargets(const QStringList& items);
  void moveTargetsToRows(const QStringList& items);
  // Menu "Remove".
  void removeRows(const QStringList& items);
  void removeTargets(const QStringList& items);

  int dragsIntoColumns() const { return dragsIntoColumns_; }
  int dragsIntoRows() const { return dragsIntoRows_; }
  // The drag hint stays while (drags into columns) x (drags into rows) is below 3.
  bool hintVisible() const { return dragsIntoColumns_ * dragsIntoRows_ < 3; }

 private:
  QStringList targets_, rows_;
  int dragsIntoColumns_ = 0, dragsIntoRows_ = 0;
};

}  // namespace vx
