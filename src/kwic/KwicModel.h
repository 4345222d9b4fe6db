#pragma once
// The keyword-in-context rows as an item model for the grid, without an item
// object per cell, and the proxy that shows only the rows the filter keeps
// and the outline leaves visible.
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include "kwic/KwicTable.h"

namespace vx {

// Role under which a cell gives its text as HTML (marked hits); the HTML cell
// delegate draws such cells.
inline constexpr int KwicHtmlRole = Qt::UserRole + 40;

class KwicTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit KwicTableModel(QObject* parent = nullptr);

  KwicTable& table() { return table_; }
  const KwicTable& table() const { return table_; }
  // Wraps a change of the rows or the layout.
  void beginChange() { beginResetModel(); }
  void endChange() { endResetModel(); }

  // Words and phrases marked in the context cells; empty removes the marks.
  void setHighlightItems(const QStringList& items);
  const QStringList& highlightItems() const { return highlights_; }
  // Tells the views that flags or hidden marks changed.
  void rowsMarksChanged();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  KwicTable table_;
  QStringList highlights_;
};

// Rows of the model that pass: the outline's hidden rows never, and while the
// filter is on, only rows whose flag is set.
class KwicRowFilter : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit KwicRowFilter(KwicTableModel* model, QObject* parent = nullptr);
  void setFilterOn(bool on);
  bool filterOn() const { return filterOn_; }
  // Model row of a view row; -1 when none.
  int sourceRow(int viewRow) const;
  void refresh() { invalidateFilter(); }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  // The flag column stays in the model only.
  bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;

 private:
  KwicTableModel* model_;
  bool filterOn_ = false;
};

}  // namespace vx
