/*
 * Keeps the items in a slot pool with a separate order vector. pool_ holds each text with its
 * attached object: nothing, an integer, or an owned ItemType or ItemTypeS record. order_ maps list
 * positions to pool slots, and freed slots are reused by later inserts. Reordering moves only slot
 * numbers; every change of positions calls indexesChanged, while an append at the end calls
 * itemAppended instead. A sorted list stays in CompareStrings order, which Find's binary search
 * and addWithObject's insertion depend on, and Put and Insert refuse to run on it.
 */
#include "services/StringList.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "services/TextFiles.h"

namespace vx {

TStringList::TStringList() = default;
TStringList::~TStringList() = default;

void TStringList::checkIndex(int index) const {
  // Valid positions are 0..Count()-1; an empty list rejects every index.
  if (index < 0 || index >= Count())
    throw EStringListError(
        QStringLiteral("List index out of bounds (%1)").arg(index).toStdString());
}

const QString& TStringList::Strings(int index) const {
  checkIndex(index);
  return textAt(index);
}

void TStringList::Put(int index, const QString& text) {
  // A new text could break the sort order that Find relies on.
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  checkIndex(index);
  entryAt(index).text = text;
  indexesChanged();
}

bool TStringList::HasObject(int index) const {
  checkIndex(index);
  return !std::holds_alternative<std::monostate>(entryAt(index).object);
}

qintptr TStringList::IntObject(int index) const {
  checkIndex(index);
  // An item with no object or with a record reads as 0.
  const qintptr* value = std::get_if<qintptr>(&entryAt(index).object);
  return value ? *value : 0;
}

void TStringList::SetIntObject(int index, qintptr value) {
  checkIndex(index);
  entryAt(index).object = value;
}

ItemType* TStringList::Item(int index) {
  checkIndex(index);
  auto* record = std::get_if<std::unique_ptr<ItemType>>(&entryAt(index).object);
  // nullptr when the item carries nothing, a number, or an ItemTypeS record.
  return record ? record->get() : nullptr;
}

const ItemType* TStringList::Item(int index) const {
  return const_cast<TStringList*>(this)->Item(index);
}

ItemTypeS* TStringList::ItemS(int index) {
  checkIndex(index);
  auto* record = std::get_if<std::unique_ptr<ItemTypeS>>(&entryAt(index).object);
  return record ? record->get() : nullptr;
}

const ItemTypeS* TStringList::ItemS(int index) const {
  return const_cast<TStringList*>(this)->ItemS(index);
}

void TStringList::SetItem(int index, std::unique_ptr<ItemType> record) {
  checkIndex(index);
  // A null record clears the object. Assigning to the variant destroys whatever was held before,
  // including an owned record.
  if (record)
    entryAt(index).object = std::move(record);
  else
    entryAt(index).object = std::monostate{};
}

void TStringList::SetItemS(int index, std::unique_ptr<ItemTypeS> record) {
  checkIndex(index);
  if (record)
    entryAt(index).object = std::move(record);
  else
    entryAt(index).object = std::monostate{};
}

void TStringList::ReleaseObject(int index) {
  checkIndex(index);
  // An owned record is destroyed here.
  entryAt(index).object = std::monostate{};
}

int TStringList::insertItem(int index, const QString& text, ItemObject object) {
  std::uint32_t slot;
  // Reusing a freed slot stops pool_ from growing after deletes, so slot numbers follow no list
  // order.
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    pool_[slot] = Entry{text, std::move(object)};
  } else {
    slot = static_cast<std::uint32_t>(pool_.size());
    pool_.push_back(Entry{text, std::move(object)});
  }
  // Decided before the insert, because Count grows once the slot is in order_.
  const bool atEnd = index == Count();
  order_.insert(order_.begin() + index, slot);
  // An append leaves every earlier position valid, so only the new item is announced.
  if (atEnd)
    itemAppended(index);
  else
    indexesChanged();
  return index;
}

int TStringList::addWithObject(const QString& text, ItemObject object) {
  // An unsorted list appends without any duplicate check.
  if (!sorted_) return insertItem(Count(), text, std::move(object));
  int index;
  // Find also gives the insertion position when the text is absent.
  if (Find(text, index)) {
    switch (duplicates_) {
      case dupIgnore:
        // The existing item's index is returned, and the object passed in is destroyed unused.
        return index;
      case dupError:
        throw EStringListError("String list does not allow duplicates");
      case dupAccept:
        break;
    }
  }
  return insertItem(index, text, std::move(object));
}

int TStringList::Add(const QString& text) { return addWithObject(text, std::monostate{}); }

int TStringList::AddObject(const QString& text, qintptr value) {
  return addWithObject(text, value);
}

int TStringList::AddObject(const QString& text, std::unique_ptr<ItemType> record) {
  // A null record is stored as no object.
  if (!record) return addWithObject(text, std::monostate{});
  return addWithObject(text, std::move(record));
}

int TStringList::AddObject(const QString& text, std::unique_ptr<ItemTypeS> record) {
  if (!record) return addWithObject(text, std::monostate{});
  return addWithObject(text, std::move(record));
}

TStringList::ItemObject TStringList::copyObject(const ItemObject& object) {
  // Records are deep-copied so that each list owns its own; numbers are copied as they are.
  if (const auto* value = std::get_if<qintptr>(&object)) return *value;
  if (const auto* record = std::get_if<std::unique_ptr<ItemType>>(&object))
    return std::make_unique<ItemType>(**record);
  if (const auto* record = std::get_if<std::unique_ptr<ItemTypeS>>(&object))
    return std::make_unique<ItemTypeS>(**record);
  return std::monostate{};
}

void TStringList::AddStrings(const TStringList& other) {
  if (&other == this) {
    // Adding a list to itself: work from a snapshot so the loop ends.
    std::vector<std::pair<QString, ItemObject>> copies;
    copies.reserve(Count());
    for (int i = 0; i < Count(); ++i) copies.emplace_back(textAt(i), copyObject(entryAt(i).object));
    for (auto& [text, object] : copies) addWithObject(text, std::move(object));
    return;
  }
  for (int i = 0; i < other.Count(); ++i)
    addWithObject(other.textAt(i), copyObject(other.entryAt(i).object));
}

void TStringList::AddStrings(const QStringList& texts) {
  for (const QString& text : texts) Add(text);
}

void TStringList::Insert(int index, const QString& text) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  // Index Count() is allowed and appends.
  if (index < 0 || index > Count())
    throw EStringListError(
        QStringLiteral("List index out of bounds (%1)").arg(index).toStdString());
  insertItem(index, text, std::monostate{});
}

void TStringList::Delete(int index) {
  checkIndex(index);
  const std::uint32_t slot = order_[index];
  // The entry is reset now, which frees the text and any owned record, and the slot is kept for
  // reuse.
  pool_[slot] = Entry{};
  freeSlots_.push_back(slot);
  order_.erase(order_.begin() + index);
  indexesChanged();
}

void TStringList::Clear() {
  order_.clear();
  // The pool is emptied as well, so slot numbers start again at 0.
  pool_.clear();
  freeSlots_.clear();
  indexesChanged();
}

void TStringList::Exchange(int index1, int index2) {
  checkIndex(index1);
  checkIndex(index2);
  // Swapping slot numbers moves text and object together.
  std::swap(order_[index1], order_[index2]);
  indexesChanged();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // Sort runs before the flag is set, because Sort and CustomSort return at once while sorted_ is
  // true.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == caseSensitive_) return;
  caseSensitive_ = caseSensitive;
  // Dropping the collator makes the next comparison build one with the new case setting.
  collator_.reset();
  indexesChanged();
  if (sorted_) {
    // SetSorted does nothing when the value is unchanged, so the flag is cleared first to force a
    // re-sort under the new comparison.
    sorted_ = false;
    SetSorted(true);
  }
}

const QCollator& TStringList::collator() const {
  // Built on first use for the default locale; assigning it inside a const method requires
  // collator_ to be mutable.
  if (!collator_) {
    collator_ = std::make_unique<QCollator>(QLocale());
    collator_->setCaseSensitivity(caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
  }
  return *collator_;
}

int TStringList::CompareStrings(QStringView a, QStringView b) const {
  return collator().compare(a, b);
}

// A binary search for the first position whose text is not below `text`. With dupAccept it goes on
// to the first of a run of equal texts: in ["a", "b", "b", "c"], Find("b") gives index 1.
bool TStringList::Find(const QString& text, int& index) const {
  bool found = false;
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = CompareStrings(textAt(mid), text);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        // Setting low to mid makes low greater than high, so the loop ends on this equal item,
        // which need not be the first of its run.
        if (duplicates_ != dupAccept) low = mid;
      }
    }
  }
  // When the text is absent, low is the position that keeps the order. Example: Find("ab") in
  // ["a", "b"] gives 1.
  index = low;
  return found;
}

int TStringList::IndexOf(const QString& text) const {
  if (sorted_) {
    int index;
    return Find(text, index) ? index : -1;
  }
  // An unsorted list is scanned from the start with the same comparison, and the first equal item
  // is returned.
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(textAt(i), text) == 0) return i;
  return -1;
}

void TStringList::Sort() {
  // A list flagged as sorted is taken to be in order already.
  if (sorted_ || Count() < 2) return;
  CustomSort([](const TStringList& list, int a, int b) {
    return list.CompareStrings(list.textAt(a), list.textAt(b));
  });
}

void TStringList::CustomSort(const CompareFunction& compare) {
  if (sorted_ || Count() < 2) return;
  std::vector<int> positions(Count());
  std::iota(positions.begin(), positions.end(), 0);
  // Stable merge sort: safe with comparisons that are not a strict order.
  std::stable_sort(positions.begin(), positions.end(),
                   [&](int a, int b) { return compare(*this, a, b) < 0; });
  // positions now lists the old positions in their new order.
  applyOrder(positions);
}

void TStringList::applyOrder(const std::vector<int>& oldPositions) {
  std::vector<std::uint32_t> order(oldPositions.size());
  // oldPositions[k] is the old position of the item that moves to k. Example: {2, 0, 1} puts the
  // old third item first.
  for (size_t k = 0; k < oldPositions.size(); ++k) order[k] = order_[oldPositions[k]];
  order_ = std::move(order);
  indexesChanged();
}

void TStringList::LoadFromFile(const QString& fileName) {
  const QString text = DecodeListFileDefault(ReadListFileBytes(fileName));
  // The file is read before Clear, so if reading throws, the list is left as it was.
  Clear();
  AddStrings(SplitListLines(text));
}

QString TStringList::Text() const {
  QString text;
  qsizetype size = 0;
  // Room for each text plus two characters for its CRLF; every item, the last one included, ends
  // with CRLF, and an empty list gives an empty text.
  for (int i = 0; i < Count(); ++i) size += textAt(i).size() + 2;
  text.reserve(size);
  for (int i = 0; i < Count(); ++i) {
    text += textAt(i);
    text += QLatin1String("\r\n");
  }
  return text;
}

void TStringList::SetText(const QString& text) {
  Clear();
  AddStrings(SplitListLines(text));
}

QStringList TStringList::ToStringList() const {
  QStringList texts;
  texts.reserve(Count());
  for (int i = 0; i < Count(); ++i) texts.append(textAt(i));
  return texts;
}

// ---- Item records -------------------------------------------------------------

namespace {

[[noreturn]] void badColumn(int column) {
  throw EStringListError(QStringLiteral("Column %1 out of range").arg(column).toStdString());
}

}  // namespace

double* TStringList::columnForUpdate(int index, int column) {
  checkIndex(index);
  ItemObject& object = entryAt(index).object;
  // An item without an object gets a fresh ItemType record, so setting any column attaches a
  // record.
  if (std::holds_alternative<std::monostate>(object)) object = std::make_unique<ItemType>();
  double* value = nullptr;
  if (auto* record = std::get_if<std::unique_ptr<ItemType>>(&object))
    value = (*record)->column(column);
  else if (auto* record = std::get_if<std::unique_ptr<ItemTypeS>>(&object))
    value = (*record)->column(column);
  else
    throw EStringListError("The item carries a number, not a record");
  // Columns outside the record's range throw; an ItemTypeS record has no column 5.
  if (!value) badColumn(column);
  return value;
}

double TStringList::GetValue(int index, int column) const {
  // A negative index reads as 0 without throwing, but an index past the end still throws.
  if (index < 0) return 0;
  checkIndex(index);
  const ItemObject& object = entryAt(index).object;
  const double* value = nullptr;
  if (const auto* record = std::get_if<std::unique_ptr<ItemType>>(&object))
    value = (*record)->column(column);
  else if (const auto* record = std::get_if<std::unique_ptr<ItemTypeS>>(&object))
    value = (*record)->column(column);
  else if (column >= 1 && column <= ItemType::kColumns)
    return 0;
  if (!value) badColumn(column);
  return *value;
}

// No index check here; sortByKey passes only valid positions, and an item without a record sorts
// as 0 for any column.
double TStringList::sortValue(int index, int column) const {
  const ItemObject& object = entryAt(index).object;
  const double* value = nullptr;
  if (const auto* record = std::get_if<std::unique_ptr<ItemType>>(&object))
    value = (*record)->column(column);
  else if (const auto* record = std::get_if<std::unique_ptr<ItemTypeS>>(&object))
    value = (*record)->column(column);
  else
    return 0;
  if (!value) badColumn(column);
  return *value;
}

void TStringList::SetValue(int index, int column, double value) {
  *columnForUpdate(index, column) = value;
}

QString TStringList::GetItemText(int index) const {
  // A negative index, or an item without an ItemTypeS record, gives an empty text.
  if (index < 0) return {};
  const ItemTypeS* record = ItemS(index);
  return record ? record->Text : QString();
}

void TStringList::SetItemText(int index, const QString& text) {
  // Only an item without any object gets the text. An item that already carries something,
  // including an ItemTypeS record, is left unchanged.
  if (HasObject(index)) return;
  auto record = std::make_unique<ItemTypeS>();
  record->Text = text;
  entryAt(index).object = std::move(record);
}

void TStringList::AttachItems() {
  const QStringList texts = ToStringList();
  for (const QString& text : texts) AddObject(text, std::make_unique<ItemType>());
}

int TStringList::AddOccurrence(const QString& text, int caseNo, double weight) {
  int index;
  bool created = false;
  if (sorted_) {
    // On a sorted list a missing text is inserted at the position Find returned; with dupAccept a
    // found index points at the first equal item.
    if (!Find(text, index)) {
      index = insertItem(index, text, std::make_unique<ItemType>());
      created = true;
    }
  } else {
    index = IndexOf(text);
    if (index < 0) {
      index = insertItem(Count(), text, std::make_unique<ItemType>());
      created = true;
    }
  }
  // Taken after any insertion, so the first item created in an empty list gets Order 1. An
  // existing item keeps its Order.
  const double order = Count();
  withRecord(index, [&](auto& record) {
    if (created) record.Order = order;
    record.Freq += weight;
    // Case number 0 makes every occurrence a case of its own.
    if (caseNo != record.LastCase || caseNo == 0) record.NbCases += 1;
    record.LastCase = caseNo;
  });
  return index;
}

void TStringList::AddItemWithValues(const QString& text, int caseNo, double value) {
  auto record = std::make_unique<ItemType>();
  record->Freq = value;
  // Taken before the add, so the first item of an empty list gets Order 0.
  record->Order = Count();
  record->NbCases = 1;
  record->LastCase = caseNo;
  // On a sorted list that ignores duplicates, an existing text is kept and this record is dropped.
  AddObject(text, std::move(record));
}

void TStringList::AddToItem(int index, int caseNo, double weight) {
  withRecord(index, [&](auto& record) {
    record.Freq += weight;
    // Case 0 gets no special handling here. A fresh record has LastCase 0, so a first call with
    // case 0 adds no case.
    if (caseNo != record.LastCase) record.NbCases += 1;
    record.LastCase = caseNo;
  });
}

void TStringList::AddRecordNo(int index, std::int32_t recordNo) {
  // Called for its effect: it attaches an ItemType record to an item without one and throws for an
  // item holding a number. An ItemTypeS item passes this call, so the check below throws instead.
  columnForUpdate(index, 1);  // makes sure the item has a record
  ItemType* record = Item(index);
  if (!record) throw EStringListError("Record numbers need an ItemType record");
  record->RecordNumbers.push_back(recordNo);
}

}  // namespace vx
