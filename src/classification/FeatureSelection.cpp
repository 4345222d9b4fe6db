/*
 * Backs the features page: FeatureGridModel holds one FeatureRow per feature for the view,
 * FeatureGridFilter hides rows by selection or predicted class, and FeatureSelection owns the
 * data, the feature-by-class matrix and the weights. Fill and SetBase rebuild the matrix, refill
 * the rows through FindStat, sort them by Max Chi² and, when RuleSelectionActive is set, reapply
 * Criteria. Selection rules write the Selected flag of rows in place and then signal the view,
 * while Weight and SelectedItems report back by included-item index rather than by grid row, so
 * row order can change freely.
 */
#include "classification/FeatureSelection.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace vx {

// --- Grid -------------------------------------------------------------------------------

int FeatureGridModel::rowCount(const QModelIndex& parent) const {
  // Flat table: only the invisible root has children, so every valid parent gets zero rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FeatureGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

// Statistics show with four decimals in the user's locale, so this text is for display and not for
// parsing back; SelectFeatures builds its own locale-free keys.
QString FeatureGridModel::cellText(int r, int column) const {
  const FeatureRow& row = rows_[static_cast<std::size_t>(r)];
  const QLocale locale;
  switch (column) {
    case ColCheck:
      return row.Selected ? QStringLiteral("Y") : QStringLiteral("N");
    case ColName:
      return row.Name;
    case ColGlobalChi2:
      return locale.toString(row.Stats.GlobalChi2, 'f', 4);
    case ColGlobalP:
      return locale.toString(row.Stats.GlobalP, 'f', 4);
    case ColMaxChi2:
      return locale.toString(row.Stats.MaxChi2, 'f', 4);
    case ColMaxP:
      return locale.toString(row.Stats.MaxP, 'f', 4);
    case ColBiserial:
      return locale.toString(row.Stats.Biserial, 'f', 4);
    case ColPredict:
      return row.Stats.PredictText;
    case ColClassValues:
      return row.Stats.ClassValuesText;
    default:
      return {};
  }
}

QVariant FeatureGridModel::data(const QModelIndex& index, int role) const {
  // The row check guards against indexes from a view that has not yet caught up with a reset.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const FeatureRow& row = rows_[static_cast<std::size_t>(index.row())];
  const int col = index.column();
  // Column 0 answers both the check-state role (the box) and the display role ("Y"/"N").
  if (role == Qt::CheckStateRole && col == ColCheck)
    return row.Selected ? Qt::Checked : Qt::Unchecked;
  if (role == Qt::DisplayRole) return cellText(index.row(), col);
  // The five statistic columns give raw doubles so sort can compare numbers; every other column
  // falls back to its shown text.
  if (role == SortRole) {
    switch (col) {
      case ColGlobalChi2:
        return row.Stats.GlobalChi2;
      case ColGlobalP:
        return row.Stats.GlobalP;
      case ColMaxChi2:
        return row.Stats.MaxChi2;
      case ColMaxP:
        return row.Stats.MaxP;
      case ColBiserial:
        return row.Stats.Biserial;
      default:
        return cellText(index.row(), col);
    }
  }
  // Right-aligns the numeric columns, from Global Chi² through Biserial.
  if (role == Qt::TextAlignmentRole && col >= ColGlobalChi2 && col <= ColBiserial)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant FeatureGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Column 0 and the hidden per-class values column have empty titles; the array must stay in the
  // order of the Column enum.
  static const char* const headers[ColumnCount] = {"",  "Name",     "Global Chi²", "P", "Max Chi²",
                                                   "P", "Biserial", "Predict",     ""};
  return section >= 0 && section < ColumnCount ? QString::fromUtf8(headers[section]) : QVariant();
}

Qt::ItemFlags FeatureGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only column 0 is checkable, which is what lets setData accept the check-state role there.
  if (index.column() == ColCheck) f |= Qt::ItemIsUserCheckable;
  return f;
}

bool FeatureGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Edits to any other column or role are refused, so the statistics stay read-only.
  if (!index.isValid() || index.column() != ColCheck || role != Qt::CheckStateRole) return false;
  setSelected(index.row(), value.toInt() == Qt::Checked);
  // Emitted after the row is updated, so a listener reading selectedCount already sees the new
  // state.
  Q_EMIT checkToggled(index.row());
  return true;
}

void FeatureGridModel::sort(int column, Qt::SortOrder order) {
  Q_EMIT layoutAboutToBeChanged();
  // The row index is recovered from the row's address, which only holds while `r` refers into
  // rows_ itself, as it does in the loop below.
  const auto key = [this, column](const FeatureRow& r) -> QVariant {
    const int i = static_cast<int>(&r - rows_.data());
    return data(index(i, column), SortRole);
  };
  // Each row is copied with its key before sorting, so the comparator never reads rows_ while it
  // is being reordered.
  std::vector<std::pair<QVariant, FeatureRow>> keyed;
  keyed.reserve(rows_.size());
  for (const FeatureRow& r : rows_) keyed.emplace_back(key(r), r);
  const bool numeric = column >= ColGlobalChi2 && column <= ColBiserial;
  // Descending uses a strict "greater" instead of negating "less", so equal keys keep their
  // earlier order in both directions.
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    const bool less =
        numeric ? a.first.toDouble() < b.first.toDouble()
                : QString::compare(a.first.toString(), b.first.toString(), Qt::CaseInsensitive) < 0;
    const bool greater =
        numeric ? b.first.toDouble() < a.first.toDouble()
                : QString::compare(b.first.toString(), a.first.toString(), Qt::CaseInsensitive) < 0;
    return order == Qt::AscendingOrder ? less : greater;
  });
  // Writes the sorted copies back in place; the layout signals around it tell views that rows
  // moved without a full reset.
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i] = std::move(keyed[i].second);
  Q_EMIT layoutChanged();
}

void FeatureGridModel::setRows(std::vector<FeatureRow> rows) {
  // A full reset, as the row count and contents may both change; SelectFeatures avoids this by
  // editing rows directly.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void FeatureGridModel::setSelected(int r, bool selected) {
  // Out-of-range rows are ignored silently; only the check cell of that row is reported changed.
  if (r < 0 || r >= rowCount()) return;
  rows_[static_cast<std::size_t>(r)].Selected = selected;
  Q_EMIT dataChanged(index(r, ColCheck), index(r, ColCheck));
}

void FeatureGridModel::setAllSelected(bool selected) {
  for (FeatureRow& r : rows_) r.Selected = selected;
  // One dataChanged covering the whole table instead of a signal per row.
  rowsChanged();
}

void FeatureGridModel::rowsChanged() {
  // With no rows there is no valid range to report, so nothing is emitted.
  if (!rows_.empty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int FeatureGridModel::selectedCount() const {
  return static_cast<int>(
      std::count_if(rows_.begin(), rows_.end(), [](const FeatureRow& r) { return r.Selected; }));
}

void FeatureGridFilter::setClassFilter(int item, const QString& label) {
  item_ = item;
  label_ = label;
  invalidateFilter();
}

// Item 0 accepts every row, item 1 only rows marked "Y", and any other item keeps rows whose
// Predict text contains the label wrapped in kLabelMark on both sides, so one label cannot match
// inside a longer one.
bool FeatureGridFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  const auto* grid = qobject_cast<const FeatureGridModel*>(sourceModel());
  // A source model of another type is not filtered at all.
  if (!grid || item_ == 0) return true;
  const FeatureRow& row = grid->rows()[static_cast<std::size_t>(sourceRow)];
  if (item_ == 1) return row.Selected;
  return row.Stats.PredictText.contains(QString(kLabelMark) + label_ + kLabelMark);
}

// --- Page state -------------------------------------------------------------------------

void FeatureSelection::Clear() {
  // Resetting the grid first leaves the view empty before the data it was built from is dropped.
  Grid.setRows({});
  Data = {};
  Matrix = {};
  MaxGlobalChi2 = MaxMaxChi2 = 0;
  Idf.clear();
  Weight.clear();
}

void FeatureSelection::fillRows(bool sortAfter) {
  // The maxima are rebuilt from the new rows; ApplyWeighting divides by them for the chi-square
  // weightings.
  MaxGlobalChi2 = MaxMaxChi2 = 0;
  std::vector<FeatureRow> rows;
  rows.reserve(static_cast<std::size_t>(Data.featureCount()));
  for (int f = 0; f < Data.featureCount(); ++f) {
    FeatureRow row;
    // Every refill starts with all features selected; any rule selection is applied afterwards by
    // the callers.
    row.Selected = true;
    row.Name = Data.Features[f];
    row.Item = f;
    row.Stats = FindStat(Data, Matrix, f, Base, PosOnly);
    MaxGlobalChi2 = std::max(MaxGlobalChi2, row.Stats.GlobalChi2);
    MaxMaxChi2 = std::max(MaxMaxChi2, row.Stats.MaxChi2);
    rows.push_back(std::move(row));
  }
  Grid.setRows(std::move(rows));
  // After refilling, rows are ordered by Max Chi², highest first.
  if (sortAfter) Grid.sort(FeatureGridModel::ColMaxChi2, Qt::DescendingOrder);
}

void FeatureSelection::Fill(FeatureClassData data, MatrixBuilder builder) {
  Data = std::move(data);
  BuildMatrix = std::move(builder);
  // Without a builder the matrix is left empty, and FindStat then reads whatever that empty matrix
  // returns.
  Matrix = BuildMatrix ? BuildMatrix(Base) : FeatureClassMatrix{};
  Idf = InverseDocumentFrequencies(Data);
  // Weights start at 1 for every feature until ApplyWeighting is called.
  Weight.assign(static_cast<std::size_t>(Data.featureCount()), 1.0f);
  fillRows(true);
  if (RuleSelectionActive) SelectFeatures();
}

void FeatureSelection::SetBase(BaseStatistic base) {
  Base = base;
  // Only the matrix and rows are rebuilt; Data, Idf and Weight are kept from Fill.
  Matrix = BuildMatrix ? BuildMatrix(Base) : FeatureClassMatrix{};
  fillRows(true);
  if (RuleSelectionActive) SelectFeatures();
}

void FeatureSelection::SetPosOnly(bool posOnly) {
  PosOnly = posOnly;
  // Rows are rewritten where they stand, in the order of the included items.
  std::vector<FeatureRow> rows = Grid.rows();
  // Sorting by Item undoes any grid sort, so rows end up in included-item order; the existing
  // Matrix is reused.
  std::sort(rows.begin(), rows.end(),
            [](const FeatureRow& a, const FeatureRow& b) { return a.Item < b.Item; });
  for (FeatureRow& row : rows) {
    row.Selected = true;
    row.Stats = FindStat(Data, Matrix, row.Item, Base, PosOnly);
  }
  Grid.setRows(std::move(rows));
}

void FeatureSelection::SelectAll() {
  Grid.setAllSelected(true);
  SelectionLabel = QStringLiteral("All");
  ManualSelection = false;
}

void FeatureSelection::UnselectAll() {
  Grid.setAllSelected(false);
  SelectionLabel = QStringLiteral("None");
  ManualSelection = false;
}

void FeatureSelection::ToggleRow(int row) {
  // Flips the row's current flag; ManualSelection records that the rule's label no longer
  // describes the grid.
  Grid.setSelected(row, !Grid.rows()[static_cast<std::size_t>(row)].Selected);
  ManualSelection = true;
}

QString FeatureSelection::SelectionCountText() const {
  return QStringLiteral("Selection: %1 of %2 features")
      .arg(Grid.selectedCount())
      .arg(Grid.rowCount());
}

void FeatureSelection::SelectFeatures() {
  ManualSelection = false;
  const int n = Criteria.Count;
  // The All and None choices ignore Count and set their own labels through SelectAll and
  // UnselectAll.
  if (Criteria.Choice == FeatureSelectionCriteria::All) return SelectAll();
  if (Criteria.Choice == FeatureSelectionCriteria::None) return UnselectAll();
  static const char* const stats[] = {"Chi²", "Max Chi²", "Biserial"};
  static const char* const bases[] = {"-O", "-F", "-W"};
  // Label example: OnStat 1 with the base at integer value 1 and Optimization set gives "Max
  // Chi²-F opt". OnStat outside 0..2 is clamped for the label only; the column chosen below treats
  // anything but 1 and 2 as Global Chi².
  QString label = QString::fromUtf8(stats[std::clamp(Criteria.OnStat, 0, 2)]) +
                  QLatin1String(bases[static_cast<int>(Base)]);
  if (Criteria.Cycle) label += QStringLiteral("-c");
  if (Criteria.Optimization) label += QStringLiteral(" opt");
  if (Criteria.Optimize) label += QStringLiteral("-o") + QString::number(Criteria.ContrastPct);
  // Asking for at least as many features as there are rows selects them all but keeps the rule's
  // label instead of "All".
  if (n >= Grid.rowCount()) {
    SelectAll();
    SelectionLabel = label;
    return;
  }
  SelectionLabel = label;
  const int column = Criteria.OnStat == 1   ? FeatureGridModel::ColMaxChi2
                     : Criteria.OnStat == 2 ? FeatureGridModel::ColBiserial
                                            : FeatureGridModel::ColGlobalChi2;
  std::vector<std::pair<QString, int>> keys;
  // Each key is the padded value, the separator, the row's Predict text and a closing mark, so
  // equal values fall back to ordering by predicted class.
  const QString sep = QString(kLabelMark) + QLatin1Char('&') + kLabelMark;
  for (int r = 0; r < Grid.rowCount(); ++r) {
    // Left-padded numbers with the same decimals sort as text in numeric order.
    const QString value =
        QString::number(column == FeatureGridModel::ColMaxChi2
                            ? Grid.rows()[static_cast<std::size_t>(r)].Stats.MaxChi2
                        : column == FeatureGridModel::ColBiserial
                            ? Grid.rows()[static_cast<std::size_t>(r)].Stats.Biserial
                            : Grid.rows()[static_cast<std::size_t>(r)].Stats.GlobalChi2,
                        'f', 4);
    keys.emplace_back(value.rightJustified(20, QLatin1Char(' ')) + sep +
                          Grid.cellText(r, FeatureGridModel::ColPredict) + kLabelMark,
                      r);
  }
  // Sorted ascending, so the strongest features sit at the end of keys, which is where both
  // selection helpers start.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (Criteria.Optimization)
    selectBalancedFeatures(keys, n);
  else
    markTopFeatures(keys, n);
  // Both helpers write Selected directly through Grid.row, so the view is told once here.
  Grid.rowsChanged();
}

void FeatureSelection::markTopFeatures(const std::vector<std::pair<QString, int>>& keys,
                                       int count) {
  const int m = static_cast<int>(keys.size());
  // Key i is marked "Y" when i >= m - count; with m = 5 and count = 2, keys 3 and 4 are selected.
  // A count of m or more selects all, zero or less selects none.
  for (int i = 0; i < m; ++i)
    Grid.row(keys[static_cast<std::size_t>(i)].second).Selected = !(count < m - i);
}

void FeatureSelection::addFeatureContrast(int row) {
  const QStringList parts =
      Grid.rows()[static_cast<std::size_t>(row)].Stats.ClassValuesText.split(QLatin1Char('\t'));
  const int k = static_cast<int>(ClassContrast.size());
  std::vector<int> x(static_cast<std::size_t>(k), 0);
  // ClassValuesText ends with a tab, so split gives one extra empty part; reading stops at k, and
  // missing parts stay 0.
  for (int i = 0; i < k && i < parts.size(); ++i) x[static_cast<std::size_t>(i)] = parts[i].toInt();
  for (int i = 0; i < k; ++i)
    for (int j = i + 1; j < k; ++j) {
      // Each pair's absolute difference goes to the pair's cell and to both diagonals, so a
      // diagonal sums a class's contrast with all others. Example with x = {5, 2, 2}: the
      // diagonals gain 6, 3 and 3.
      const int d = std::abs(x[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(j)]);
      ClassContrast[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] += d;
      ClassContrast[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] += d;
      ClassContrast[static_cast<std::size_t>(j)][static_cast<std::size_t>(j)] += d;
    }
}

void FeatureSelection::selectBalancedFeatures(std::vector<std::pair<QString, int>>& keys,
                                              int count) {
  for (auto& key : keys) {
    // Drops the fixed-width value and what follows it, leaving the separator and Predict text to
    // search for class patterns.
    key.first = key.first.mid(21);
    key.first.replace(QStringLiteral("  "), QStringLiteral(" "));
  }
  const int k = Data.classCount();
  // Cost added to a class each time it takes a turn, so one class cannot keep winning; k = 3 and
  // ContrastPct 10 give 200.
  const int penalty = (k - 1) * Criteria.ContrastPct * 10;
  ClassContrast.assign(static_cast<std::size_t>(k),
                       std::vector<int>(static_cast<std::size_t>(k), 0));
  struct Remaining {
    int cls;
    int start;
  };
  std::vector<Remaining> remaining;
  // Each class starts its search from the last, strongest key.
  for (int c = 0; c < k; ++c) remaining.push_back({c, static_cast<int>(keys.size()) - 1});
  // Every row starts at "N"; only rows picked below, or by the final top-up, become "Y".
  for (const auto& key : keys) Grid.row(key.second).Selected = false;
  int selected = 0;
  while (selected < count && !remaining.empty()) {
    std::size_t pick = 0;
    // Picks the class with the smallest diagonal contrast; strict "<" keeps the earliest class on
    // ties.
    for (std::size_t i = 1; i < remaining.size(); ++i) {
      const int c = remaining[i].cls;
      const int best = remaining[pick].cls;
      if (ClassContrast[static_cast<std::size_t>(c)][static_cast<std::size_t>(c)] <
          ClassContrast[static_cast<std::size_t>(best)][static_cast<std::size_t>(best)])
        pick = i;
    }
    Remaining& r = remaining[pick];
    ClassContrast[static_cast<std::size_t>(r.cls)][static_cast<std::size_t>(r.cls)] += penalty;
    const QString pattern =
        QStringLiteral("&") + kLabelMark + kLabelMark + Data.ClassLabels[r.cls] + kLabelMark;
    // The clamp is needed because erasing keys can leave a class's stored start past the new end.
    int w = std::min(r.start, static_cast<int>(keys.size()) - 1);
    // Walks down from the class's start to the strongest remaining key whose text carries this
    // class's pattern.
    for (; w >= 0; --w)
      if (keys[static_cast<std::size_t>(w)].first.contains(pattern)) break;
    if (w >= 0) {
      ++selected;
      const int row = keys[static_cast<std::size_t>(w)].second;
      Grid.row(row).Selected = true;
      addFeatureContrast(row);
      keys.erase(keys.begin() + w);
      // After the erase, index w holds the next key up, so the next search for this class resumes
      // just above the row it took.
      r.start = w;
    }
    // A class leaves the rotation when no key matched (w is -1) or when it took key 0 and nothing
    // is below.
    if (w <= 0) remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  // Out of classes: the best of the keys left make up the number asked for.
  if (selected < count) markTopFeatures(keys, count - selected);
}

void FeatureSelection::ApplyWeighting(FeatureWeighting choice) {
  // Features with no grid row keep weight 1, as do rows whose Item is out of range.
  Weight.assign(static_cast<std::size_t>(Data.featureCount()), 1.0f);
  for (const FeatureRow& row : Grid.rows()) {
    if (row.Item < 0 || row.Item >= Data.featureCount()) continue;
    double w = 1.0;
    switch (choice) {
      case FeatureWeighting::None:
        w = 1.0;
        break;
      case FeatureWeighting::Idf:
        // Example: N = 1000 and F2 = 10 give log10(100) + 1e-6, about 2.000001.
        w = std::log10(Data.N / Data.F2[static_cast<std::size_t>(row.Item)]) + 1e-6;
        break;
      case FeatureWeighting::ChiSquare:
        // Scales by the largest Global Chi² found by fillRows; a feature with half the maximum
        // gets about 0.5.
        w = (row.Stats.GlobalChi2 + 1e-6) / MaxGlobalChi2;
        break;
      case FeatureWeighting::MaxChi2:
        w = (row.Stats.MaxChi2 + 1e-6) / MaxMaxChi2;
        break;
    }
    Weight[static_cast<std::size_t>(row.Item)] = static_cast<float>(w);
  }
}

int FeatureSelection::RowOfFeature(const QString& name) const {
  // Returns the first match in the current grid order, so the result changes after any sort.
  for (int r = 0; r < Grid.rowCount(); ++r)
    if (Grid.rows()[static_cast<std::size_t>(r)].Name == name) return r;
  return -1;
}

FeatureChart FeatureSelection::Chart(int row, bool sortOnValues) const {
  if (row < 0 || row >= Grid.rowCount()) return {};
  const FeatureRow& r = Grid.rows()[static_cast<std::size_t>(row)];
  // The row's Predict text goes along so FindFreq can highlight the bars of the predicted classes.
  return FindFreq(Data, Matrix, r.Item, Base, r.Stats.PredictText, sortOnValues);
}

std::vector<bool> FeatureSelection::SelectedItems() const {
  // Indexed by included item, not grid row; features with no row stay false.
  std::vector<bool> selected(static_cast<std::size_t>(Data.featureCount()), false);
  for (const FeatureRow& row : Grid.rows())
    if (row.Item >= 0 && row.Item < Data.featureCount())
      selected[static_cast<std::size_t>(row.Item)] = row.Selected;
  return selected;
}

}  // namespace vx
