#pragma once
// FastStringList: the program's working string list. Result lists of the
// analyses, value tables, dictionary and model lists, word lists and list
// files are of this class.
//
// Comparison: ordinal over UTF-16 code units; unless CaseSensitive is set,
// only the ASCII letters a..z are folded to upper case first ("Apple" equals
// "APPLE", "é" differs from "É"). A prefix sorts before the longer text.
//
// Items, records and columns
// --------------------------
// An item is a text with at most one object (StringList.h): nothing, an
// integer (SetIntObject/IntObject) or a record owned by the list:
//   ItemType   columns 1 Freq, 2 NbCases, 3 LastCase, 4 Order, 5 Extra,
//              plus RecordNumbers (AddRecordNo) and RecordNumbers2;
//   ItemTypeS  columns 1..4 as above plus Text (SetItemText/GetItemText).
// Keep one kind of record per list. Columns are read and written by number
// (GetValue/SetValue); Item(i)/ItemS(i) give the record itself.
//
// Counting a collection (cases passed in increasing order):
//   list.AddOccurrence(word, caseNo, weight);  // find or add; Freq += weight;
//                                              // NbCases += 1 on a new case
//   list.AddRecordNo(index, recordNo);         // where the item occurs
// Then sort by a column for display:
//   list.SortByColumn(1, false);               // by frequency, descending
//   list.SetSorted(true);                      // back to text order for lookups
//
// Look-ups: IndexOf and Find are hash look-ups (average O(1)); the hash index
// is rebuilt after items moved. On a sorted list that is being filled (every
// insert moves items) they are binary searches until enough look-ups in a row
// pay for a rebuild. Because a look-up may rebuild the index, one list must
// not be searched from several threads at once.
//
// Records are released with their items (Delete, DeleteItem, Clear,
// ClearWithItems, ClearWithTexts, destruction).
#include "services/StringList.h"

namespace vx {

class FastStringList : public TStringList {
 public:
  FastStringList();
  ~FastStringList() override;

  // First item equal to `text`, -1 when none.
  int IndexOf(const QString& text) const override;
  // Binary search by the list's comparison (see TStringList::Find).
  bool Find(const QString& text, int& index) const override;
  // Sorts an unsorted list with at least two items by the list's comparison.
  void Sort() override;
  // ClearWithItems, then the lines of the file (Windows-1252, or the encoding its
  // byte-order mark names); a missing file leaves the list empty without error.
  void LoadFromFile(const QString& fileName) override;

  // Adds every item once more with a new empty ItemType (a sorted list places the
  // copies and applies its duplicates rule); the existing items keep their objects.
  using TStringList::AttachItems;
  // Counts one occurrence: finds or adds `text` (a new item gets a zero-filled
  // ItemType with Order = Count after the add); Freq += weight; NbCases += 1 when
  // caseNo differs from LastCase or is 0; LastCase = caseNo. Returns the index.
  using TStringList::AddOccurrence;
  // Adds a new item with Freq = value, NbCases = 1, LastCase = caseNo,
  // Order = Count before the add.
  using TStringList::AddItemWithValues;
  // Freq += weight; NbCases += 1 when caseNo differs from LastCase; LastCase = caseNo.
  using TStringList::AddToItem;
  // Column value (1..5, or 1..4 on an ItemTypeS); 0 for index -1 or an item without record.
  using TStringList::GetValue;
  // Stores a column value; an item without object first gets a zero-filled ItemType.
  using TStringList::SetValue;
  // Text of the item's ItemTypeS; empty for index -1 or when there is none.
  using TStringList::GetItemText;
  // Gives an item without object a new ItemTypeS holding `text`; an item that
  // already carries an object is left unchanged.
  using TStringList::SetItemText;
  // Release every record, then empty the list.
  using TStringList::ClearWithItems;
  using TStringList::ClearWithTexts;
  // Appends to RecordNumbers of the item's ItemType (created when the item has none).
  using TStringList::AddRecordNo;

  // Orders the items by one column rounded to hundredths (halves to even),
  // ascending or descending; equal rounded values by text, ascending. Items
  // without record count as 0; NaN sorts below every number. Texts are not
  // changed. The list ends unsorted.
  void SortByColumn(int column, bool ascending);
  // The same with a second column for equal values of the first, same direction.
  void SortByTwoColumns(int column1, int column2, bool ascending);
  // Deletes the item and releases its record.
  void DeleteItem(int index) { Delete(index); }

  // -1, 0 or 1 by the list's comparison.
  int Compare(QStringView a, QStringView b) const;

 protected:
  int CompareStrings(QStringView a, QStringView b) const override { return Compare(a, b); }
  void indexesChanged() override;
  void itemAppended(int index) override;

 private:
  struct HashSlot {
    std::uint32_t hash;
    std::int32_t index;  // -1: empty
  };

  std::uint32_t hashOf(QStringView text) const;
  bool equalTexts(QStringView a, QStringView b) const;
  bool binarySearch(QStringView text, int& index) const;
  // True when the hash index is usable for a look-up (built here when worth it).
  bool indexReady() const;
  void rebuildIndex() const;
  void growIndex() const;
  int indexLookup(QStringView text) const;
  void indexInsert(std::uint32_t hash, int index, QStringView text) const;
  void sortByKeys(int column1, int column2, bool ascending);

  // Open-addressing hash of the texts to the first position holding each; valid
  // until items move.
  mutable std::vector<HashSlot> slots_;
  mutable std::size_t slotsUsed_ = 0;
  mutable bool indexValid_ = false;
  mutable int lookupsSinceChange_ = 0;
};

}  // namespace vx
