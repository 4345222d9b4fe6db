#pragma once
// TStringList: the list of texts that FastStringList and TS_StringList build
// on, and a plain string list in its own right.
//
// Each item is a text and at most one object. The object is one of
//  - nothing,
//  - an integer (lists that keep a count or an index per item), or
//  - an item record, ItemType or ItemTypeS (SListType.h), owned by the list.
// A record lives exactly as long as its item: Delete, Clear, the Clear...
// operations of the derived lists and the list's destructor release it.
//
// Sorted lists keep their items in the order of the list's comparison: Add
// and AddObject place each new text where Find says and apply the Duplicates
// rule (ignore: the existing index is returned and the new object dropped;
// accept: one more item; error: EStringListError). Insert and Put are refused
// on a sorted list. Switching Sorted on sorts the list; switching it off keeps
// the order.
//
// The plain list compares by the user's locale (QCollator), ignoring case
// unless CaseSensitive is set. Indexes count from 0; a bad index throws
// EStringListError. A reference from Strings() holds until the list changes.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

#include "services/SListType.h"

class QCollator;

namespace vx {

enum TDuplicates { dupIgnore, dupAccept, dupError };

class EStringListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TStringList {
 public:
  TStringList();
  virtual ~TStringList();
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;

  int Count() const { return static_cast<int>(order_.size()); }
  const QString& Strings(int index) const;
  const QString& operator[](int index) const { return Strings(index); }
  // Replaces the text of an item (refused on a sorted list).
  void Put(int index, const QString& text);

  // Objects. Setting one replaces (and releases) whatever the item carried.
  bool HasObject(int index) const;
  qintptr IntObject(int index) const;  // 0 unless the item carries an integer
  void SetIntObject(int index, qintptr value);
  ItemType* Item(int index);  // the item's ItemType record, or nullptr
  const ItemType* Item(int index) const;
  ItemTypeS* ItemS(int index);  // the item's ItemTypeS record, or nullptr
  const ItemTypeS* ItemS(int index) const;
  void SetItem(int index, std::unique_ptr<ItemType> record);
  void SetItemS(int index, std::unique_ptr<ItemTypeS> record);
  void ReleaseObject(int index);

  // Adding. The result is the index of the item (see the Duplicates rule above).
  int Add(const QString& text);
  int AddObject(const QString& text, qintptr value);
  int AddObject(const QString& text, std::unique_ptr<ItemType> record);
  int AddObject(const QString& text, std::unique_ptr<ItemTypeS> record);
  // Adds every item of `other` with a copy of its object (records are copied, never shared).
  void AddStrings(const TStringList& other);
  void AddStrings(const QStringList& texts);
  void Insert(int index, const QString& text);
  void Delete(int index);
  void Clear();
  void Exchange(int index1, int index2);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
  bool CaseSensitive() const { return caseSensitive_; }
  // A sorted list is sorted again under the new comparison.
  void SetCaseSensitive(bool caseSensitive);

  // Index of the first item equal to `text` (binary search on a sorted list), -1 when none.
  virtual int IndexOf(const QString& text) const;
  // Binary search: true and the position of the text (the first of equal items when
  // duplicates are accepted), or false and the position where it would be inserted.
  virtual bool Find(const QString& text, int& index) const;
  // Sorts an unsorted list by its comparison; does nothing on a sorted list.
  virtual void Sort();
  // Sorts an unsorted list by `compare`(list, i, j) < 0, i and j being positions before
  // the sort; items that compare equal keep their order. Does nothing on a sorted list.
  using CompareFunction = std::function<int(const TStringList& list, int index1, int index2)>;
  void CustomSort(const CompareFunction& compare);

  // Replaces the items by the lines of a text file whose encoding is given by its
  // byte-order mark (UTF-8, UTF-16), otherwise Windows-1252. Throws when the file
  // cannot be read.
  virtual void LoadFromFile(const QString& fileName);

  // The items, each followed by CR LF.
  QString Text() const;
  // Replaces the items by the lines of `text` (CR LF, LF or CR end a line).
  void SetText(const QString& text);
  QStringList ToStringList() const;

 protected:
  using ItemObject =
      std::variant<std::monostate, qintptr, std::unique_ptr<ItemType>, std::unique_ptr<ItemTypeS>>;

  // The comparison of the plain list; Find, IndexOf and Sort of the derived lists
  // use their own.
  virtual int CompareStrings(QStringView a, QStringView b) const;

  // Inserts at `index` without the sorted-list checks (callers place the item).
  int insertItem(int index, const QString& text, ItemObject object);
  // Text of an item without the index check.
  const QString& textAt(int index) const { return pool_[order_[index]].text; }
  // Calls f(index, text) for every item in the order of storage, which reads memory
  // in sequence where list order would jump about.
  template <class F>
  void forEachStored(F&& f) const;
  // Reorders the items: new position k holds the item that was at oldPositions[k].
  void applyOrder(const std::vector<int>& oldPositions);
  void setSortedFlag(bool sorted) { sorted_ = sorted; }
  void checkIndex(int index) const;

  // Called after every change that moves items to other positions or changes a
  // text or a comparison setting, and after an item was added at the end.
  virtual void indexesChanged() {}
  virtual void itemAppended(int index) { (void)index; }

  // Operations on item records shared by FastStringList and TS_StringList; the
  // derived classes make them public. See F_StrLst.h for their meaning.
  void AttachItems();
  int AddOccurrence(const QString& text, int caseNo, double weight);
  void AddItemWithValues(const QString& text, int caseNo, double value);
  void AddToItem(int index, int caseNo, double weight);
  double GetValue(int index, int column) const;
  void SetValue(int index, int column, double value);
  QString GetItemText(int index) const;
  void SetItemText(int index, const QString& text);
  void ClearWithItems() { Clear(); }
  void ClearWithTexts() { Clear(); }
  void AddRecordNo(int index, std::int32_t recordNo);

  // Column value for sorting: 0 for an item without record.
  double sortValue(int index, int column) const;
  // A column of the item's record; an item without object first gets a zero-filled
  // ItemType (counting never meets a missing record).
  double* columnForUpdate(int index, int column);
  // Calls f(record) with the item's ItemType or ItemTypeS, created as for columnForUpdate.
  template <class F>
  void withRecord(int index, F&& f);

 private:
  struct Entry {
    QString text;
    ItemObject object;
  };

  Entry& entryAt(int index) { return pool_[order_[index]]; }
  const Entry& entryAt(int index) const { return pool_[order_[index]]; }
  int addWithObject(const QString& text, ItemObject object);
  static ItemObject copyObject(const ItemObject& object);
  const QCollator& collator() const;

  // Positions hold slots of the pool, so that inserting into a long sorted list
  // moves 4 bytes per item and records never move.
  std::vector<std::uint32_t> order_;
  std::vector<Entry> pool_;
  std::vector<std::uint32_t> freeSlots_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = dupIgnore;
  mutable std::unique_ptr<QCollator> collator_;
};

template <class F>
void TStringList::forEachStored(F&& f) const {
  std::vector<std::int32_t> indexOfSlot(pool_.size(), -1);
  for (std::size_t i = 0; i < order_.size(); ++i)
    indexOfSlot[order_[i]] = static_cast<std::int32_t>(i);
  for (std::size_t slot = 0; slot < pool_.size(); ++slot)
    if (indexOfSlot[slot] >= 0) f(static_cast<int>(indexOfSlot[slot]), pool_[slot].text);
}

template <class F>
void TStringList::withRecord(int index, F&& f) {
  checkIndex(index);
  ItemObject& object = entryAt(index).object;
  if (std::holds_alternative<std::monostate>(object)) object = std::make_unique<ItemType>();
  if (auto* record = std::get_if<std::unique_ptr<ItemType>>(&object))
    f(**record);
  else if (auto* record = std::get_if<std::unique_ptr<ItemTypeS>>(&object))
    f(**record);
  else
    throw EStringListError("The item carries a number, not a record");
}

}  // namespace vx
