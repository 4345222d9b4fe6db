#pragma once
// In-memory index of a table on an xBase key expression: the records in key order (ties in
// record-number order), optionally only those meeting a FOR condition. Keys are kept as byte
// strings that compare like the values; a descending index walks the same order backwards.
// Index files are never written.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/XbaseExpr.h"

namespace vx {

class DbfTable;

class DbfIndex {
 public:
  DbfIndex(const QString& tag, const QString& keyExpression, bool descending,
           const QString& forCondition, const DbfTable& table, const XbaseContext& context);
  ~DbfIndex();

  const QString& tag() const { return tag_; }
  const QString& keyExpression() const { return keyText_; }
  bool descending() const { return descending_; }

  // Reads every record of the table (deleted ones too: the cursor skips them).
  void build(const DbfTable& table);
  // Keeps the index current after a record changed (`before` null for a new record).
  void update(std::uint32_t recno, const uchar* before, const uchar* after);

  std::uint32_t count() const;
  std::uint32_t recnoAt(std::uint32_t position) const;
  // Position of a record in the order; count() when it is not in the index.
  std::uint32_t positionOf(std::uint32_t recno, const uchar* record) const;

 private:
  struct Entry {
    std::uint32_t recno;
    std::uint32_t keyOffset;
    std::uint32_t keyLength;
  };
  void keyOf(std::uint32_t recno, const uchar* record, std::string& key) const;
  bool included(std::uint32_t recno, const uchar* record) const;
  std::size_t lowerBound(const std::string& key, std::uint32_t recno) const;

  QString tag_;
  QString keyText_;
  bool descending_;
  const DbfTable* table_;
  std::unique_ptr<XbaseExpression> key_;
  std::unique_ptr<XbaseExpression> for_;
  bool natural_ = false;  // RECNO() ascending: no storage needed
  std::uint32_t naturalCount_ = 0;
  std::vector<Entry> entries_;
  std::string arena_;
};

}  // namespace vx
