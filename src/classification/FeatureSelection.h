// The features page without its widgets: the feature grid (one row per feature,
// "Y"/"N" in column 0), its class filter, the selection rules and the weights.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <functional>
#include <vector>

#include "classification/FeatureStatistics.h"

namespace vx {

struct FeatureRow {
  bool Selected = true;
  QString Name;
  int Item = -1;  // index in the included items
  FeatureStatisticsRecord Stats;
};

// Columns: check, "Name", "Global Chi²", "P", "Max Chi²", "P", "Biserial",
// "Predict", and the hidden per-class values.
class FeatureGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column {
    ColCheck,
    ColName,
    ColGlobalChi2,
    ColGlobalP,
    ColMaxChi2,
    ColMaxP,
    ColBiserial,
    ColPredict,
    ColClassValues,
    ColumnCount
  };
  // Sorting reads this role: numbers for the statistics, text otherwise.
  static constexpr int SortRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  // Stable sort of the rows themselves.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  void setRows(std::vector<FeatureRow> rows);
  const std::vector<FeatureRow>& rows() const { return rows_; }
  FeatureRow& row(int r) { return rows_[static_cast<std::size_t>(r)]; }
  // Marks rows without resetting the view.
  void setSelected(int r, bool selected);
  void setAllSelected(bool selected);
  void rowsChanged();
  int selectedCount() const;
  // Cell text as the grid shows it.
  QString cellText(int r, int column) const;

 Q_SIGNALS:
  // The user clicked a check box.
  void checkToggled(int row);

 private:
  std::vector<FeatureRow> rows_;
};

// The "ClassList" filter: all rows, the selected rows, or the rows predicting a class.
class FeatureGridFilter : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // Item 0 "<all classes>", 1 "<selected>", any other a class label.
  void setClassFilter(int item, const QString& label);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  int item_ = 0;
  QString label_;
};

// What the "Selection criteria" dialog chose.
struct FeatureSelectionCriteria {
  enum Mode { All, Select, None };
  Mode Choice = Select;
  int Count = 10;             // NBFeatures
  int OnStat = 0;             // "Global chi square", "Max chi-square", "Max biserial r"
  bool Optimization = false;  // isCycle2
  bool Cycle = false;         // isCycle (hidden)
  bool Optimize = false;      // isOptimize (hidden)
  int ContrastPct = 10;       // ContrastPCT (hidden)
};

class FeatureSelection {
 public:
  // Builds the feature-by-class matrix of a base statistic.
  using MatrixBuilder = std::function<FeatureClassMatrix(BaseStatistic)>;

  FeatureGridModel Grid;
  FeatureClassData Data;
  FeatureClassMatrix Matrix;
  MatrixBuilder BuildMatrix;
  BaseStatistic Base = BaseStatistic::Occurrence;
  bool PosOnly = false;
  FeatureSelectionCriteria Criteria;
  QString SelectionLabel = QStringLiteral("All");
  bool RuleSelectionActive = false;
  bool ManualSelection = false;
  double MaxGlobalChi2 = 0;
  double MaxMaxChi2 = 0;
  std::vector<std::vector<int>> ClassContrast;
  std::vector<float> Idf;
  std::vector<float> Weight;

  // New data of a run: the matrix of the current base and every row.
  void Fill(FeatureClassData data, MatrixBuilder builder);
  // BaseStatChange: rebuild the matrix, refill, sort, reapply a rule selection.
  void SetBase(BaseStatistic base);
  // isPosOnlyClick: rows rewritten in included-items order, all "Y", not sorted.
  void SetPosOnly(bool posOnly);
  void Clear();

  void SelectAll();
  void UnselectAll();
  // Applies Criteria to column 0.
  void SelectFeatures();
  // The user ticked or cleared one row.
  void ToggleRow(int row);
  // "Selection: %d of %d features".
  QString SelectionCountText() const;

  // isIDFChange: the weights of every feature, indexed like the included items.
  void ApplyWeighting(FeatureWeighting choice);
  // Row of a feature name, or -1.
  int RowOfFeature(const QString& name) const;
  FeatureChart Chart(int row, bool sortOnValues) const;
  // Whether feature (included-items index) is marked "Y".
  std::vector<bool> SelectedItems() const;

 private:
  void fillRows(bool sortAfter);
  // Marks the `count` highest keys (the last ones) "Y", the others "N".
  void markTopFeatures(const std::vector<std::pair<QString, int>>& keys, int count);
  // False when it ran out of classes before `count` rows were chosen; `keys`
  // then holds the keys not taken and `selected` the number chosen.
  void selectBalancedFeatures(std::vector<std::pair<QString, int>>& keys, int count);
  void addFeatureContrast(int row);
};

}  // namespace vx
