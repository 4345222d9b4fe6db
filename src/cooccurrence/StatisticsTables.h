#pragma once
// The count, similarity and agglomeration tables of the co-occurrence window's
// "Statistics " page, as models over the loaded pair table (no object per cell:
// 7,000 items are 49 million pairs).
#include <QAbstractTableModel>
#include <QStringList>

#include "cooccurrence/CrossArray.h"

namespace vx {

// Count or similarity grid: the pair (r, c) of the table, lower triangle with the
// diagonal, the upper one too with the full matrix. Header: the item names.
class PairGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Kind { Counts, Similarities };
  explicit PairGridModel(Kind kind, QObject* parent = nullptr);

  // Shares the table read from the work files; an empty table empties the grid.
  void setTable(std::shared_ptr<const TCrossArray> table, const QStringList& names);
  void setFullMatrix(bool full);
  bool fullMatrix() const { return full_; }
  // 1 to 6 (similarities); 3 at start.
  void setDecimals(int places);
  int decimals() const { return decimals_; }
  // The value of pair (i, j), 1-based, as the grid shows it (count or similarity).
  double pairValue(int i, int j) const;
  const QStringList& names() const { return names_; }
  Kind kind() const { return kind_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  Kind kind_;
  std::shared_ptr<const TCrossArray> table_;
  QStringList names_;
  bool full_ = false;
  int decimals_ = 3;
};

// One row per merge step: "Node", "Group 1", "Group 2", "Similarity".
class AgglomerationModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // FillAgglomerationGrid: the lines of VERBOLEX.CL3.
  void setMergeLines(const QStringList& lines);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QList<QStringList> rows_;
};

// Label of a merge member at step s (1-based): "Node a" for the latest earlier merge
// a holding the name, else a blank and the name.
QString NodeName(const QStringList& mergeLines, const QString& name, int step);

}  // namespace vx
