#include "services/F_StrLst.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

#include "services/TextFiles.h"

namespace vx {
namespace {

inline char16_t foldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// The first four code units, folded as the list compares, in one integer whose
// order is the order of those units; shorter texts are padded with 0.
inline std::uint64_t prefixKey(QStringView text, bool caseSensitive) {
  std::uint64_t key = 0;
  const qsizetype n = std::min<qsizetype>(text.size(), 4);
  for (qsizetype i = 0; i < 4; ++i) {
    char16_t c = i < n ? text[i].unicode() : 0;
    if (!caseSensitive) c = foldAscii(c);
    key = (key << 16) | c;
  }
  return key;
}

// Rounded sort value; NaN below every number.
inline double roundedKey(double value, double scale) {
  if (std::isnan(value)) return -std::numeric_limits<double>::infinity();
  return std::nearbyint(value * scale);  // default rounding mode: halves to even
}

}  // namespace

FastStringList::FastStringList() = default;
FastStringList::~FastStringList() = default;

int FastStringList::Compare(QStringView a, QStringView b) const {
  if (CaseSensitive()) {
    const int c = a.compare(b, Qt::CaseSensitive);  // ordinal over code units
    return (c > 0) - (c < 0);
  }
  const qsizetype n = std::min(a.size(), b.size());
  const QChar* pa = a.data();
  const QChar* pb = b.data();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t ca = foldAscii(pa[i].unicode());
    const char16_t cb = foldAscii(pb[i].unicode());
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return (a.size() > b.size()) - (a.size() < b.size());
}

bool FastStringList::equalTexts(QStringView a, QStringView b) const {
  if (a.size() != b.size()) return false;
  if (CaseSensitive()) return a == b;
  return Compare(a, b) == 0;
}

std::uint32_t FastStringList::hashOf(QStringView text) const {
  // FNV-1a over the folded code units, then a final mix for the power-of-two table.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const QChar* p = text.data();
  const bool caseSensitive = CaseSensitive();
  for (qsizetype i = 0, n = text.size(); i < n; ++i) {
    const char16_t c = caseSensitive ? p[i].unicode() : foldAscii(p[i].unicode());
    h = (h ^ c) * 0x100000001b3ULL;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

// ---- hash index -----------------------------------------------------------------

void FastStringList::indexesChanged() {
  indexValid_ = false;
  lookupsSinceChange_ = 0;
}

void FastStringList::itemAppended(int index) {
  if (!indexValid_) return;
  const QString& text = textAt(index);
  indexInsert(hashOf(text), index, text);
}

void FastStringList::rebuildIndex() const {
  std::size_t capacity = 16;
  while (capacity < static_cast<std::size_t>(Count()) * 2) capacity *= 2;
  slots_.assign(capacity, HashSlot{0, -1});
  slotsUsed_ = 0;
  indexValid_ = true;
  forEachStored([this](int index, const QString& text) { indexInsert(hashOf(text), index, text); });
}

void FastStringList::growIndex() const {
  std::vector<HashSlot> old = std::move(slots_);
  slots_.assign(old.size() * 2, HashSlot{0, -1});
  const std::size_t mask = slots_.size() - 1;
  for (const HashSlot& slot : old) {
    if (slot.index < 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].index >= 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void FastStringList::indexInsert(std::uint32_t hash, int index, QStringView text) const {
  if ((slotsUsed_ + 1) * 2 > slots_.size()) growIndex();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].index >= 0) {
    if (slots_[i].hash == hash && equalTexts(textAt(slots_[i].index), text)) {
      // Equal texts: the index keeps the first position.
      slots_[i].index = std::min(slots_[i].index, index);
      return;
    }
    i = (i + 1) & mask;
  }
  slots_[i] = HashSlot{hash, index};
  ++slotsUsed_;
}

int FastStringList::indexLookup(QStringView text) const {
  const std::uint32_t hash = hashOf(text);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].index >= 0) {
    if (slots_[i].hash == hash && equalTexts(textAt(slots_[i].index), text)) return slots_[i].index;
    i = (i + 1) & mask;
  }
  return -1;
}

bool FastStringList::indexReady() const {
  if (indexValid_) return true;
  // An unsorted list would scan every item instead, so building costs no more. A
  // sorted list being filled moves items with every insert: binary search until
  // enough look-ups in a row pay for building the index.
  if (!Sorted() || ++lookupsSinceChange_ > Count() / 32 + 16) {
    rebuildIndex();
    return true;
  }
  return false;
}

// ---- look-ups -------------------------------------------------------------------

bool FastStringList::binarySearch(QStringView text, int& index) const {
  bool found = false;
  int low = 0;
  int high = Count() - 1;
  const bool acceptDuplicates = Duplicates() == dupAccept;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = Compare(textAt(mid), text);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        if (!acceptDuplicates) low = mid;
      }
    }
  }
  index = low;
  return found;
}

bool FastStringList::Find(const QString& text, int& index) const {
  if (indexReady()) {
    const int at = indexLookup(text);
    if (at >= 0) {
      index = at;  // the first of equal items, as the search would find it
      return true;
    }
  }
  return binarySearch(text, index);
}

int FastStringList::IndexOf(const QString& text) const {
  if (indexReady()) return indexLookup(text);
  int index;
  return binarySearch(text, index) ? index : -1;
}

// ---- sorting --------------------------------------------------------------------

namespace {

// What the comparison needs of one item, gathered once before sorting: most
// comparisons decide on the values or the prefix without touching the text.
struct SortKey {
  double k1;
  double k2;
  std::uint64_t prefix;
  const QChar* data;
  std::int32_t size;
  std::int32_t position;
};

}  // namespace

void FastStringList::sortByKeys(int column1, int column2, bool ascending) {
  const int n = Count();
  const bool caseSensitive = CaseSensitive();
  std::vector<SortKey> keys(n);
  for (int i = 0; i < n; ++i) {
    const QString& t = textAt(i);
    keys[i] = SortKey{column1 > 0 ? roundedKey(sortValue(i, column1), 100) : 0,
                      column2 > 0 ? roundedKey(sortValue(i, column2), 100) : 0,
                      prefixKey(t, caseSensitive),
                      t.constData(),
                      static_cast<std::int32_t>(t.size()),
                      i};
  }
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.k1 != b.k1) return ascending ? a.k1 < b.k1 : a.k1 > b.k1;
    if (a.k2 != b.k2) return ascending ? a.k2 < b.k2 : a.k2 > b.k2;
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int c = Compare(QStringView(a.data, a.size), QStringView(b.data, b.size));
    if (c != 0) return c < 0;
    return a.position < b.position;  // equal texts keep their order
  });
  std::vector<int> positions(n);
  for (int i = 0; i < n; ++i) positions[i] = keys[i].position;
  applyOrder(positions);
}

void FastStringList::Sort() {
  if (Sorted() || Count() < 2) return;
  sortByKeys(0, 0, true);
}

void FastStringList::SortByColumn(int column, bool ascending) {
  if (column < 1 || column > ItemType::kColumns)
    throw EStringListError(QStringLiteral("Column %1 out of range").arg(column).toStdString());
  setSortedFlag(false);
  sortByKeys(column, 0, ascending);
}

void FastStringList::SortByTwoColumns(int column1, int column2, bool ascending) {
  for (int column : {column1, column2})
    if (column < 1 || column > ItemType::kColumns)
      throw EStringListError(QStringLiteral("Column %1 out of range").arg(column).toStdString());
  setSortedFlag(false);
  sortByKeys(column1, column2, ascending);
}

// ---- files ----------------------------------------------------------------------

void FastStringList::LoadFromFile(const QString& fileName) {
  ClearWithItems();
  if (!QFileInfo::exists(fileName)) return;
  AddStrings(SplitListLines(DecodeListFileDefault(ReadListFileBytes(fileName))));
}

}  // namespace vx
