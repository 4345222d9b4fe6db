#pragma once
// The list of overlaps: expressions that the active model counts for more than
// one category while overlaps are not allowed, one row per occurrence, and the
// deletion of the unwanted tree entries from that list.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vx {

class TCategorizationModel;
struct ActiveCategorizationModel;

struct OverlapRow {
  QString item;              // the normalized expression ("ITEM")
  QString category;          // its category name ("CATEGORY")
  int band = 0;              // 0 or 1: rows of one expression share a band
  std::uint64_t itemId = 0;  // the tree item that gave the entry, 0 when unknown
};

// One row per occurrence of every expression that occurs more than once in the
// (sorted) entry list, in list order, with bands.
std::vector<OverlapRow> ListOverlaps(const ActiveCategorizationModel& active);

// Row 0 has band 0; a row keeps the band of the row above when their items are
// equal and takes the other band otherwise.
void ComputeOverlapBands(std::vector<OverlapRow>& rows);

// "Select duplicates": rows (from the second) whose item and category both equal
// those of the row above.
std::vector<int> SelectDuplicateRows(const std::vector<OverlapRow>& rows);

// "Delete": deletes the tree entry of every selected row (last to first), removes
// those rows, then the rows left without a partner of the same item. Each entry
// that cannot be deleted is reported ("Cannot delete item - Error #..."); the
// other rows are still handled. Returns the number of tree entries deleted.
int DeleteOverlapRows(TCategorizationModel& model, std::vector<OverlapRow>& rows,
                      std::vector<int> selected);

// Removes rows whose item is no longer shared with a neighbour.
void RemoveUnpairedOverlapRows(std::vector<OverlapRow>& rows);

}  // namespace vx
