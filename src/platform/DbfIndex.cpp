/*
 * Keeps the record numbers of a table in key order, so the table can be walked and searched by an
 * expression's value. The key expression, and an optional FOR condition, are compiled once; keyOf
 * turns each record's value into a byte string whose plain memcmp order is the index order. build
 * sorts (key, record number) pairs whose key bytes live end to end in one arena string. update
 * keeps that order as records change, and recnoAt and positionOf map between positions and record
 * numbers. A bare RECNO() key with no condition stores nothing and uses record numbers directly.
 */
#include "platform/DbfIndex.h"

#include <cmath>
#include <cstring>

#include "platform/Dbf.h"

namespace vx {
namespace {

// Big-endian output of the changed bits makes memcmp follow numeric order. Negatives have every
// bit flipped, so larger magnitudes sort lower. Non-negatives get the sign bit set, so they sort
// above all negatives. For example, -1.0 gives 40 10 00 .. and 1.0 gives BF F0 00 ...
void appendSortableDouble(std::string& key, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  bits = (bits & 0x8000000000000000ull) ? ~bits : (bits | 0x8000000000000000ull);
  for (int i = 7; i >= 0; --i) key.push_back(char((bits >> (8 * i)) & 0xFF));
}

// When one key is a prefix of the other, the shorter key sorts first.
int compareKeys(const char* a, std::size_t la, const char* b, std::size_t lb) {
  const int c = std::memcmp(a, b, std::min(la, lb));
  if (c != 0) return c;
  return la < lb ? -1 : (la > lb ? 1 : 0);
}

}  // namespace

DbfIndex::DbfIndex(const QString& tag, const QString& keyExpression, bool descending,
                   const QString& forCondition, const DbfTable& table, const XbaseContext& context)
    : tag_(tag), keyText_(keyExpression), descending_(descending), table_(&table) {
  key_ = std::make_unique<XbaseExpression>(keyExpression, &table, context);
  if (!forCondition.trimmed().isEmpty()) {
    for_ = std::make_unique<XbaseExpression>(forCondition, &table, context);
    if (for_->resultType() != XValue::Logical && for_->resultType() != XValue::Any)
      throw XbaseError(QStringLiteral("The index condition is not a logical expression"), 0);
  }
  QString compact = keyExpression;
  compact.remove(u' ');
  // This natural order needs no entries: count, recnoAt and positionOf work straight from record
  // numbers.
  natural_ = compact.compare(QLatin1String("RECNO()"), Qt::CaseInsensitive) == 0 && !for_;
}

DbfIndex::~DbfIndex() = default;

void DbfIndex::keyOf(std::uint32_t recno, const uchar* record, std::string& key) const {
  key.clear();
  const XValue& v = key_->evaluate(XbaseRow{table_, record, recno});
  // A null value, or a date that is NaN, becomes the single byte 0. It sorts before every other
  // key, because those all start with byte 1.
  if (v.type == XValue::Null ||
      ((v.type == XValue::Date || v.type == XValue::DateTime) && std::isnan(v.n))) {
    key.push_back('\0');
    return;
  }
  key.push_back('\1');
  switch (v.type) {
    case XValue::Text: {
      int n = v.len;
      while (n > 0 && (v.s[n - 1] == u' ' || v.s[n - 1] == 0)) --n;
      for (int i = 0; i < n; ++i) {
        key.push_back(char(v.s[i] >> 8));
        key.push_back(char(v.s[i] & 0xFF));
      }
      break;
    }
    case XValue::Logical:
      key.push_back(v.b ? '\1' : '\0');
      break;
    default:
      appendSortableDouble(key, v.n);
      break;
  }
}

bool DbfIndex::included(std::uint32_t recno, const uchar* record) const {
  return !for_ || for_->isTrue(XbaseRow{table_, record, recno});
}

void DbfIndex::build(const DbfTable& table) {
  table_ = &table;
  entries_.clear();
  arena_.clear();
  if (natural_) return;
  std::string key;
  const std::uint32_t n = table.recordCount();
  entries_.reserve(n);
  // Deleted records are indexed too, since only the FOR condition decides which records are left
  // out.
  for (std::uint32_t r = 1; r <= n; ++r) {
    const uchar* rec = table.record(r);
    if (!included(r, rec)) continue;
    keyOf(r, rec, key);
    entries_.push_back({r, std::uint32_t(arena_.size()), std::uint32_t(key.size())});
    arena_.append(key);
  }
  // Equal keys are ordered by record number. This gives the total order that lowerBound searches
  // with (key, recno).
  std::stable_sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    const int c = compareKeys(arena_.data() + a.keyOffset, a.keyLength, arena_.data() + b.keyOffset,
                              b.keyLength);
    return c != 0 ? c < 0 : a.recno < b.recno;
  });
}

// Returns the first entry not below (key, recno). When that entry holds recno, it is this record's
// entry.
std::size_t DbfIndex::lowerBound(const std::string& key, std::uint32_t recno) const {
  std::size_t lo = 0, hi = entries_.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const Entry& e = entries_[mid];
    const int c = compareKeys(arena_.data() + e.keyOffset, e.keyLength, key.data(), key.size());
    if (c < 0 || (c == 0 && e.recno < recno))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

void DbfIndex::update(std::uint32_t recno, const uchar* before, const uchar* after) {
  if (natural_) return;
  std::string key;
  // The old key is computed again from the before image, so before must be the bytes the entry was
  // built from. Otherwise the erase finds nothing. A null before only inserts, and a null after
  // only removes.
  if (before && included(recno, before)) {
    keyOf(recno, before, key);
    const std::size_t at = lowerBound(key, recno);
    if (at < entries_.size() && entries_[at].recno == recno)
      entries_.erase(entries_.begin() + std::ptrdiff_t(at));
  }
  if (after && included(recno, after)) {
    keyOf(recno, after, key);
    const std::size_t at = lowerBound(key, recno);
    entries_.insert(entries_.begin() + std::ptrdiff_t(at),
                    Entry{recno, std::uint32_t(arena_.size()), std::uint32_t(key.size())});
    arena_.append(key);
  }
  // Replaced keys stay in the arena; compact it once they outweigh the live ones.
  if (arena_.size() > (1u << 20) && arena_.size() > 4 * entries_.size() * 16) {
    std::string fresh;
    fresh.reserve(arena_.size() / 2);
    for (Entry& e : entries_) {
      const std::uint32_t at = std::uint32_t(fresh.size());
      fresh.append(arena_, e.keyOffset, e.keyLength);
      e.keyOffset = at;
    }
    arena_.swap(fresh);
  }
}

std::uint32_t DbfIndex::count() const {
  return natural_ ? table_->recordCount() : std::uint32_t(entries_.size());
}

std::uint32_t DbfIndex::recnoAt(std::uint32_t position) const {
  const std::uint32_t n = count();
  // Out-of-range positions give 0. When descending, position 0 of 5 entries reads p = 4, the last
  // entry.
  if (position >= n) return 0;
  const std::uint32_t p = descending_ ? n - 1 - position : position;
  return natural_ ? p + 1 : entries_[p].recno;
}

std::uint32_t DbfIndex::positionOf(std::uint32_t recno, const uchar* record) const {
  const std::uint32_t n = count();
  std::uint32_t p = n;
  if (natural_) {
    if (recno >= 1 && recno <= n) p = recno - 1;
  } else {
    std::string key;
    keyOf(recno, record, key);
    const std::size_t at = lowerBound(key, recno);
    if (at < entries_.size() && entries_[at].recno == recno) p = std::uint32_t(at);
  }
  // A record that is absent, or excluded by the condition, gives count().
  if (p == n) return n;
  return descending_ ? n - 1 - p : p;
}

}  // namespace vx
