/*
 * Builds the cells of the item-by-item co-occurrence grid and keeps its layout.
 * ComputeOccurrenceCounts sorts the included items the way the engine's list sorts them, has the
 * engine count co-occurrences in one unit, and stores the matrix, the unit letter and the unit
 * total in an OccurrenceCounts. cellText looks up two items by trimmed name and passes their
 * shared count and their two diagonal counts to MatrixCellText, which formats the chosen
 * statistic. MatrixLayout splits the grid's items into target columns and rows and moves names
 * between the two lists; DictionaryOrder and MatrixSortKey supply row orders.
 */
#include "cooccurrence/ItemMatrix.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

#include "cooccurrence/Coefficients.h"
#include "engine/TW_Common_Interface.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trItemMatrix{"ItemMatrix"};

// Joins item names in the text that MatrixLayout::execute splits.
constexpr QChar kSeparator(31);
// Sort key for names without a category position, so they follow every name whose position stays
// below it.
constexpr int kNotACategory = 100000000;

QString itemMatrixFixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

}  // namespace

QStringList MatrixStatisticTexts() {
  return {trItemMatrix("Frequency"),        trItemMatrix("% of column item"),
          trItemMatrix("% of row item"),    trItemMatrix("Jaccard coefficient"),
          trItemMatrix("Dice coefficient"), trItemMatrix("Adjusted Phi"),
          trItemMatrix("Inclusion Index")};
}

QStringList MatrixUnitTexts() {
  return {trItemMatrix("Cases"), trItemMatrix("Document"), trItemMatrix("Paragraph"),
          trItemMatrix("Sentence")};
}

// An out-of-range index is clamped: -1 gives "R" and 7 gives "S".
QString MatrixUnitLetter(int unitIndex) {
  static const char* letters[] = {"R", "D", "P", "S"};
  return QLatin1String(letters[std::clamp(unitIndex, 0, 3)]);
}

// The 2 x 2 table is both, column item only, row item only, neither. With a=10, ni=30, nj=20,
// n=100 the cells are 10, 20, 10 and 60.
double MatrixAbsolutePhi(double a, double ni, double nj, double n) {
  return PhiFromChiSquare(a, ni - a, nj - a, n - nj - (ni - a));
}

// Every ratio case returns an empty text when its denominator is 0; an unknown statistic also
// gives empty text.
QString MatrixCellText(int statistic, double a, double ni, double nj, double n) {
  switch (statistic) {
    case kMatrixFrequency:
      // Frequency truncates the count to a whole number.
      return QString::number(qint64(a));
    case kMatrixPercentOfColumn:
      // With a=10 and ni=30 this gives "33.3%".
      return ni > 0 ? itemMatrixFixed(100 * a / ni, 1) + u'%' : QString();
    case kMatrixPercentOfRow:
      return nj > 0 ? itemMatrixFixed(100 * a / nj, 1) + u'%' : QString();
    case kMatrixJaccard: {
      // Jaccard is a / (ni + nj - a): with a=10, ni=20, nj=30 it is 10/40, shown as 0.250.
      const double d = nj + (ni - a);
      return d > 0 ? itemMatrixFixed(a / d, 3) : QString();
    }
    case kMatrixDice:
      // Dice with a=10, ni=20, nj=30 is 20/50, shown as 0.400.
      return ni + nj > 0 ? itemMatrixFixed(2 * a / (ni + nj), 3) : QString();
    case kMatrixAdjustedPhi: {
      // A margin of 0 leaves an expected count of 0: no coefficient.
      const double neither = n - nj - (ni - a);
      // Empty also when the neither cell comes out negative, which counts that do not fit together
      // in one 2 x 2 table produce.
      if (ni <= 0 || nj <= 0 || n - ni <= 0 || n - nj <= 0 || neither < 0) return QString();
      return itemMatrixFixed(MatrixAbsolutePhi(a, ni, nj, n), 3);
    }
    case kMatrixInclusion: {
      // Inclusion divides by the smaller item total: a=10 with totals 20 and 30 gives 0.500.
      const double m = std::min(ni, nj);
      return m > 0 ? itemMatrixFixed(a / m, 3) : QString();
    }
    default:
      return QString();
  }
}

// "12.5%" gives 12.5; an empty cell gives minus infinity, so it sorts below every number.
double MatrixSortKey(const QString& cell) {
  QString t = cell.trimmed();
  if (t.endsWith(u'%')) t.chop(1);
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok ? v : -std::numeric_limits<double>::infinity();
}

// Names with no `position` function all get the same key and fall back to ordinal text order.
// Example: b, a, x at positions 3, -1, 3 are keyed (3,b), (kNotACategory,a), (3,x) and come out b,
// x, a.
QStringList DictionaryOrder(const QStringList& names,
                            const std::function<int(const QString&)>& position) {
  std::vector<std::pair<int, QString>> keyed;
  keyed.reserve(names.size());
  for (const QString& name : names) {
    const int p = position ? position(name) : -1;
    keyed.emplace_back(p < 0 ? kNotACategory : p, name);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first < y.first;
    return QString::compare(x.second, y.second, Qt::CaseSensitive) < 0;
  });
  QStringList out;
  out.reserve(names.size());
  for (auto& k : keyed) out << k.second;
  return out;
}

// ---- OccurrenceCounts ------------------------------------------------------------------------

void OccurrenceCounts::assign(const QStringList& sortedItems, TtwMatrix<quint32> counts,
                              const QString& unit, double units) {
  items_ = sortedItems;
  index_.clear();
  index_.reserve(items_.size());
  // Keys are trimmed, and indexOf trims its argument too, so padded and unpadded names find the
  // same index.
  for (int i = 0; i < items_.size(); ++i) index_.insert(items_[i].trimmed(), i);
  counts_ = std::move(counts);
  unit_ = unit;
  units_ = units;
}

void OccurrenceCounts::clear() {
  items_.clear();
  index_.clear();
  counts_.clear();
  unit_.clear();
  units_ = 0;
}

int OccurrenceCounts::indexOf(const QString& item) const {
  return index_.value(item.trimmed(), -1);
}

quint32 OccurrenceCounts::count(int i, int j) const {
  // Only the upper triangle is read: count(5, 2) reads (2, 5). Negative or out-of-range indices
  // give 0.
  if (i > j) std::swap(i, j);
  if (i < 0 || j >= counts_.rowCount() || j >= counts_.columnCount()) return 0;
  return counts_.at(i, j);
}

QString OccurrenceCounts::cellText(int statistic, const QString& columnItem,
                                   const QString& rowItem) const {
  const int i = indexOf(columnItem), j = indexOf(rowItem);
  if (i < 0 || j < 0) return QString();
  // The diagonal count of an item stands for its own total, ni for the column item and nj for the
  // row item.
  return MatrixCellText(statistic, count(i, j), count(i, i), count(j, j), units_);
}

OccurrenceCounts ComputeOccurrenceCounts(int unitIndex) {
  const QString unit = MatrixUnitLetter(unitIndex);
  FastStringList& included = runState().IncludedItems;
  QStringList sorted;
  sorted.reserve(included.Count());
  // The list is copied through a FastStringList and sorted with that list's comparison, so index k
  // in `sorted` matches row k of the engine's matrix.
  for (int i = 0; i < included.Count(); ++i) sorted << included[i];
  // The engine's order is the list's own comparison, as the other matrices use it.
  FastStringList copy;
  for (const QString& s : sorted) copy.Add(s);
  copy.Sort();
  sorted.clear();
  for (int i = 0; i < copy.Count(); ++i) sorted << copy[i];
  TtwMatrix<quint32> counts;
  // An empty item list skips the engine and leaves the counts empty; a failing engine call throws
  // its error message.
  if (!sorted.isEmpty()) {
    if (!twCommon_ContentAnalysis_CreateOccurrenceMatrix(sorted.join(QStringLiteral("\r\n")),
                                                         counts, unit))
      throw std::runtime_error(twCommon_ErrorMessage().toStdString());
    // The matrix is waited for before the counts are moved into the result.
    WaitForOccurrenceMatrix();
  }
  double units = 0;
  // The unit total N: records for index 0, documents for 1, non-empty paragraphs for 2 and
  // sentences for anything else.
  switch (unitIndex) {
    case 0:
      units = twCommon_ContentAnalysis_NumberOfRecordHits(0);
      break;
    case 1:
      units = twCommon_ContentAnalysis_NumberOfDocumentHits(0);
      break;
    case 2:
      units = twCommon_ContentAnalysis_NumberOfParagraphsNotEmpty(0);
      break;
    default:
      units = twCommon_ContentAnalysis_NumberOfSentenceHits(0);
      break;
  }
  OccurrenceCounts c;
  c.assign(sorted, std::move(counts), unit, units);
  return c;
}

QStringList IncludedItemNames() {
  const FastStringList& included = runState().IncludedItems;
  QStringList names;
  names.reserve(included.Count());
  for (int i = 0; i < included.Count(); ++i) names << included[i];
  return names;
}

QStringList ItemExpressions(const QString& item) {
  QStringList out;
  const QString text = twCommon_ContentAnalysis_CategoryListOfExpressions(item.trimmed(), 0);
  // Lines end in CRLF or LF; empty lines are dropped.
  for (const QString& line :
       text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts))
    out << line.toUpper();
  return out;
}

TtwArrayOfExpressionLocation ItemLocations(const QString& item, const QString& unit) {
  return twCommon_ContentAnalysis_CategoryLocationOverall(item.trimmed(), unit, 0);
}

// ---- MatrixLayout ----------------------------------------------------------------------------

void MatrixLayout::execute(const QString& items, const QStringList& included) {
  QStringList names = items.split(kSeparator, Qt::SkipEmptyParts);
  QSet<QString> known;
  for (const QString& s : included) known.insert(s.trimmed());
  // Walks backwards so removeAt never shifts an entry still to be visited. A name is dropped when
  // it is not included or an earlier entry equals it, so the first copy stays: "a", "b", "a" keeps
  // "a", "b".
  for (qsizetype k = names.size() - 1; k >= 0; --k) {
    names[k] = names[k].trimmed();
    if (!known.contains(names[k]) || names.indexOf(names[k]) < k) names.removeAt(k);
  }
  targets_ = names;
  rows_.clear();
  const QSet<QString> chosen(targets_.begin(), targets_.end());
  // Rows are every included item that is not a target, trimmed and in the included list's order.
  for (const QString& s : included)
    if (!chosen.contains(s.trimmed())) rows_ << s.trimmed();
}

bool MatrixLayout::dropTarget(const QString& item, int row) {
  // Refused when the item is the only target or is not a target at all. The position is clamped:
  // -5 inserts first, a position past the end appends.
  if (!canDragHeading()) return false;
  const qsizetype k = targets_.indexOf(item);
  if (k < 0) return false;
  targets_.removeAt(k);
  rows_.insert(std::clamp<qsizetype>(row, 0, rows_.size()), item);
  // The drag counters feed hintVisible.
  ++dragsIntoRows_;
  return true;
}

bool MatrixLayout::dropRow(const QString& item, int column) {
  if (!canDragRow()) return false;
  const qsizetype k = rows_.indexOf(item);
  if (k < 0) return false;
  rows_.removeAt(k);
  targets_.insert(column < 0 ? targets_.size() : std::clamp<qsizetype>(column, 0, targets_.size()),
                  item);
  ++dragsIntoColumns_;
  return true;
}

void MatrixLayout::moveRowsToTargets(const QStringList& items) {
  // removeOne takes the first copy only; names not among the rows are ignored.
  for (const QString& item : items)
    if (rows_.removeOne(item)) targets_ << item;
}

void MatrixLayout::moveTargetsToRows(const QStringList& items) {
  for (const QString& item : items)
    if (targets_.removeOne(item)) rows_ << item;
}

void MatrixLayout::removeRows(const QStringList& items) {
  for (const QString& item : items) rows_.removeOne(item);
}

void MatrixLayout::removeTargets(const QStringList& items) {
  for (const QString& item : items) targets_.removeOne(item);
}

}  // namespace vx
