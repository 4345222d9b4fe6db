/*
 * Serves the keyword-in-context rows to the grid straight from the model's KwicTable, computing
 * each cell on request instead of storing an item per cell. Plain text goes out for display,
 * editing and tooltips, and marked-up HTML goes out under KwicHtmlRole for the two context
 * columns. Row changes go through beginChange/endChange, which reset the model, while highlight
 * and mark changes only emit dataChanged. The KwicRowFilter proxy sits between the model and the
 * grid: it drops rows the outline hid and, while the filter is on, rows without a flag, and it
 * never passes the flag column.
 */
#include "kwic/KwicModel.h"

#include <QFont>

namespace vx {

KwicTableModel::KwicTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void KwicTableModel::setHighlightItems(const QStringList& items) {
  highlights_ = items;
  // Only columns 1 to 3 are refreshed, since only the context columns carry marks. With no rows,
  // index(rowCount() - 1, 3) would be invalid, so nothing is emitted.
  if (!table_.rows.empty())
    Q_EMIT dataChanged(index(0, 1), index(rowCount() - 1, 3), {Qt::DisplayRole, KwicHtmlRole});
}

void KwicTableModel::rowsMarksChanged() {
  if (!table_.rows.empty())
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int KwicTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(table_.rows.size());
}

int KwicTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_.columnCount();
}

QVariant KwicTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
      return table_.cell(index.row(), column);
    case KwicHtmlRole:
      // HTML is produced only when some highlight item is a whole-word hit in that context cell;
      // in every other case an empty value is returned.
      if ((column == 1 || column == 3) && !highlights_.isEmpty()) {
        const QString& cell = column == 1 ? table_.rows[size_t(index.row())].left
                                          : table_.rows[size_t(index.row())].right;
        if (!KwicWholeWordHits(cell, highlights_).empty())
          return MarkKwicHits(cell, highlights_, true, column == 1);
      }
      return {};
    case Qt::TextAlignmentRole:
      // The left context is right-aligned and the right context left-aligned, so both meet at
      // column 2 between them.
      if (column == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
      if (column == 3) return int(Qt::AlignLeft | Qt::AlignVCenter);
      return int(Qt::AlignCenter);
    default:
      return {};
  }
}

QVariant KwicTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole) return table_.heading(section);
  if (role == Qt::FontRole) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return {};
}

KwicRowFilter::KwicRowFilter(KwicTableModel* model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model) {
  setSourceModel(model);
}

void KwicRowFilter::setFilterOn(bool on) {
  if (filterOn_ == on) return;
  filterOn_ = on;
  // invalidateFilter re-runs filterAcceptsRow on every model row, so the grid's row count follows
  // the new setting.
  invalidateFilter();
}

int KwicRowFilter::sourceRow(int viewRow) const {
  const QModelIndex i = mapToSource(index(viewRow, 0));
  // An out-of-range view row gives an invalid index, which maps to -1.
  return i.isValid() ? i.row() : -1;
}

bool KwicRowFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  const KwicRow& row = model_->table().rows[size_t(sourceRow)];
  // Hidden rows stay out whether or not the filter is on.
  if (row.hidden) return false;
  return !filterOn_ || row.flag;
}

bool KwicRowFilter::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const {
  return sourceColumn != model_->table().flagColumn();
}

}  // namespace vx
