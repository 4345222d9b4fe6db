/*
 * Presents the pair table as two grid models and the merge list as a third table, reading cell
 * values on demand. PairGridModel looks up a cell by PairIndex on the ordered pair (smaller index
 * first), so each unordered pair is stored once and both triangles read the same entry. setTable
 * resets the model, while setFullMatrix and setDecimals only repaint every cell.
 * AgglomerationModel parses the merge lines once into rows of strings.
 */
#include "cooccurrence/StatisticsTables.h"

#include <QCoreApplication>
#include <QLocale>

namespace vx {

PairGridModel::PairGridModel(Kind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind) {}

void PairGridModel::setTable(std::shared_ptr<const TCrossArray> table, const QStringList& names) {
  beginResetModel();
  table_ = std::move(table);
  names_ = names;
  endResetModel();
}

void PairGridModel::setFullMatrix(bool full) {
  if (full == full_) return;
  full_ = full;
  // Only dataChanged over all cells, since the shape does not change; skipped when empty because
  // index(-1, -1) would be invalid.
  if (!names_.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void PairGridModel::setDecimals(int places) {
  // Example: 0 becomes 1 and 9 becomes 6; the repaint is sent even if the value did not change.
  decimals_ = std::clamp(places, 1, 6);
  if (!names_.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int PairGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : names_.size();
}

int PairGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : names_.size();
}

QVariant PairGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !table_) return {};
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  const int r = index.row() + 1, c = index.column() + 1;
  // Rows and columns are made 1-based for PairIndex; above the diagonal the cell is blank unless
  // the full matrix is shown.
  if (r < c && !full_) return QString();
  const int n = names_.size();
  const TCrossArrayItem& cell = (*table_)[PairIndex(std::min(r, c), std::max(r, c), n)];
  if (kind_ == Counts) return QString::number(cell.Count);
  // Display uses the locale's decimal separator.
  return QLocale().toString(double(cell.Value), 'f', decimals_);
}

double PairGridModel::pairValue(int i, int j) const {
  if (!table_) return 0;
  const TCrossArrayItem& cell = (*table_)[PairIndex(std::min(i, j), std::max(i, j), names_.size())];
  if (kind_ == Counts) return cell.Count;
  // The shown text's value: rounded to the grid's decimals.
  return QString::number(double(cell.Value), 'f', decimals_).toDouble();
}

QVariant PairGridModel::headerData(int section, Qt::Orientation, int role) const {
  if (role != Qt::DisplayRole || section < 0 || section >= names_.size()) return {};
  return names_[section];
}

QString NodeName(const QStringList& mergeLines, const QString& name, int step) {
  // Tabs on both sides make the name match a whole field; a line's last field has no trailing tab,
  // so only the two member fields can match.
  const QString needle = u'\t' + name + u'\t';
  // Searches from the latest earlier merge backward; step 1 searches nothing. Example: with lines
  // "a, b, 0.5" and "a, c, 0.4" (tab-separated), step 2 gives "Node 1" for a and " c" for c.
  for (int a = std::min<int>(step - 1, mergeLines.size()); a >= 1; --a)
    if ((u'\t' + mergeLines[a - 1]).contains(needle))
      return QCoreApplication::translate("TDendrogram", "Node %1").arg(a);
  return u' ' + name;
}

void AgglomerationModel::setMergeLines(const QStringList& lines) {
  beginResetModel();
  rows_.clear();
  for (int s = 1; s <= lines.size(); ++s) {
    const QStringList f = lines[s - 1].split(u'\t');
    // Lines with fewer than three fields are skipped, but s still counts them, so the Node number
    // stays the line number.
    if (f.size() < 3) continue;
    rows_ << QStringList{QString::number(s), NodeName(lines, f[0], s), NodeName(lines, f[1], s),
                         f[2]};
  }
  endResetModel();
}

int AgglomerationModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_.size();
}

int AgglomerationModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 4;
}

QVariant AgglomerationModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  return rows_[index.row()][index.column()];
}

QVariant AgglomerationModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Vertical headers number the rows from 1.
  if (orientation == Qt::Vertical) return section + 1;
  static const char* const titles[] = {"Node", "Group 1", "Group 2", "Similarity"};
  return section >= 0 && section < 4 ? QCoreApplication::translate("TDendrogram", titles[section])
                                     : QVariant();
}

}  // namespace vx
