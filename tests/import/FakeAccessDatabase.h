#pragma once
// An Access database held in memory, standing in for files that no tool here can write.
#include <utility>

#include "platform/AccessDatabase.h"

namespace vx::test {

struct FakeAccessTable {
  std::vector<AccessField> fields;
  std::vector<AccessRow> rows;
};

class FakeAccessDatabase final : public AccessDatabase {
 public:
  std::vector<std::pair<std::string, FakeAccessTable>> tables;

  std::vector<std::string> tableNames() override {
    std::vector<std::string> names;
    for (const auto& t : tables) names.push_back(t.first);
    return names;
  }
  std::vector<AccessField> fields(const std::string& table) override { return find(table).fields; }
  void readRows(const std::string& table,
                const std::function<bool(const AccessRow&)>& row) override {
    ++reads;
    for (const AccessRow& r : find(table).rows) {
      ++rowsHanded;
      if (!row(r)) break;
    }
  }
  int reads = 0;
  int rowsHanded = 0;

 private:
  const FakeAccessTable& find(const std::string& table) {
    for (const auto& t : tables)
      if (t.first == table) return t.second;
    throw AccessDatabaseError("no table " + table);
  }
};

// Puts `make` behind the Access opener for the life of the object.
class ScopedAccessOpener {
 public:
  explicit ScopedAccessOpener(AccessDatabaseOpener make)
      : saved_(std::exchange(accessDatabaseOpener(), std::move(make))) {}
  ~ScopedAccessOpener() { accessDatabaseOpener() = std::move(saved_); }

 private:
  AccessDatabaseOpener saved_;
};

}  // namespace vx::test
