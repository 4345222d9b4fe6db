/*
 * Builds and edits the overlap list. Rows come from adjacent equal expressions of the active
 * model's sorted entry list, and each expression's rows share a band that alternates from one
 * expression to the next. Deletion maps each chosen row back to its tree entry and removes that
 * entry from the model and the row from the list. It then drops rows left without a partner and
 * recomputes the bands.
 */
#include "dictionaries/Overlaps.h"

#include <QCoreApplication>
#include <algorithm>

#include "dictionaries/ActiveModel.h"
#include "dictionaries/ItemSyntax.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

std::vector<OverlapRow> ListOverlaps(const ActiveCategorizationModel& active) {
  std::vector<OverlapRow> rows;
  const auto& list = active.ModelItemList;
  for (size_t i = 0; i < list.size(); ++i) {
    // This relies on equal expressions being adjacent: A, B, B, C, C, C gives rows B, B, C, C, C,
    // whose bands become 0, 0, 1, 1, 1.
    const bool repeated = (i > 0 && list[i - 1].expression == list[i].expression) ||
                          (i + 1 < list.size() && list[i + 1].expression == list[i].expression);
    if (repeated) rows.push_back({list[i].expression, list[i].category, 0, list[i].itemId});
  }
  ComputeOverlapBands(rows);
  return rows;
}

void ComputeOverlapBands(std::vector<OverlapRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i == 0)
      rows[i].band = 0;
    else
      rows[i].band = rows[i].item == rows[i - 1].item ? rows[i - 1].band : 1 - rows[i - 1].band;
  }
}

std::vector<int> SelectDuplicateRows(const std::vector<OverlapRow>& rows) {
  std::vector<int> selected;
  for (size_t i = 1; i < rows.size(); ++i) {
    // The first row of each equal run is never chosen, so one copy stays: (B, Fruit), (B, Fruit),
    // (B, Food) selects only row 1.
    if (rows[i].item == rows[i - 1].item && rows[i].category == rows[i - 1].category)
      selected.push_back(static_cast<int>(i));
  }
  return selected;
}

namespace {

// The tree entry behind a row: the item that produced it when it still exists,
// else the first entry with that expression inside a category of that name.
CategoryItem* findRowEntry(const TCategorizationModel& model, const OverlapRow& row) {
  const bool cs = model.settings().CaseSensitive;
  if (row.itemId != 0) {
    CategoryItem* item = model.tree.findById(row.itemId);
    // The id is used only while the entry's normalized expression still equals the row's item;
    // otherwise the search by category name follows.
    if (item && NormalizeEntryText(EntryExpression(item->text), cs) == row.item) return item;
  }
  QString category = row.category;
  if (category.endsWith(kConcealedMark)) category.chop(kConcealedMark.size());
  category.replace(u'/', u'\\');
  // "Food/Fruit", with any concealed mark stripped, becomes "\Food\Fruit\", which may sit anywhere
  // in an entry's backslash path.
  const QString inside = u'\\' + category + u'\\';
  const Qt::CaseSensitivity sensitivity = cs ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (CategoryItem* item : model.tree.items()) {
    if (!item->text.contains(u'(')) continue;
    if (NormalizeEntryText(EntryExpression(item->text), cs) != row.item) continue;
    QString fullName = item->fullName(u'\\');
    fullName.replace(u'/', u'\\');
    if (fullName.contains(inside, sensitivity)) return item;
  }
  return nullptr;
}

}  // namespace

int DeleteOverlapRows(TCategorizationModel& model, std::vector<OverlapRow>& rows,
                      std::vector<int> selected) {
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  int deleted = 0;
  // The indices are sorted, made unique and walked from the highest, so erasing a row never shifts
  // rows still to be handled; indices out of range are skipped.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    const int r = *it;
    if (r < 0 || r >= static_cast<int>(rows.size())) continue;
    // The message names the step that failed, so a report tells where it went wrong.
    int step = 1;
    const QString itemText = rows[r].item;
    try {
      step = 2;
      CategoryItem* item = findRowEntry(model, rows[r]);
      if (!item) throw std::runtime_error("no such entry");
      step = 3;
      model.tree.remove(item);
      step = 4;
      model.setModified(true);
      step = 5;
      model.NotifyDictionaryChanged();
      step = 6;
      rows.erase(rows.begin() + r);
      ++deleted;
    } catch (const std::exception&) {
      // A row that fails stays in the list, and the loop goes on with the next row.
      ShowMessageText(QCoreApplication::translate("Dictionaries", "Cannot delete item - Error #") +
                      QString::number(step) + QStringLiteral("  ") + itemText);
    }
  }
  RemoveUnpairedOverlapRows(rows);
  ComputeOverlapBands(rows);
  return deleted;
}

void RemoveUnpairedOverlapRows(std::vector<OverlapRow>& rows) {
  while (rows.size() >= 2 && rows.back().item != rows[rows.size() - 2].item) rows.pop_back();
  // The loop walks backwards so an erase does not skip a row: B, B, C, D, D loses C.
  for (size_t i = rows.size(); i-- > 0;) {
    const bool sameBelow = i + 1 < rows.size() && rows[i + 1].item == rows[i].item;
    const bool sameAbove = i > 0 && rows[i - 1].item == rows[i].item;
    if (!sameBelow && !sameAbove) rows.erase(rows.begin() + i);
  }
}

}  // namespace vx
