/*
 * Lets GetDocumentText read the fields of an xBase table's current record by variable name. The
 * table is held by reference, so it must outlive this object.
 */
#pragma once
// Documents of an open xBase table's current record, for GetDocumentText.
#include "platform/XbaseTable.h"
#include "services/DocumentText.h"

namespace vx {

class TableDocumentFields final : public DocumentFieldSource {
 public:
  explicit TableDocumentFields(XbaseTable& table) : table_(table) {}
  // An unknown variable gives type 0 and an empty string rather than an error.
  int fieldType(const QString& variable) override {
    const int i = table_.fieldIndex(variable);
    return i < 0 ? 0 : static_cast<int>(table_.field(i).typeCode());
  }
  QString fieldAsString(const QString& variable) override {
    const int i = table_.fieldIndex(variable);
    return i < 0 ? QString() : table_.asString(i);
  }

 private:
  XbaseTable& table_;
};

}  // namespace vx
