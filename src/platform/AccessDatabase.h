#pragma once
// Tables of a Microsoft Access database (".mdb", ".accdb"), read through mdbtools' own table
// and row readers: table names, field types and sizes, and the records as text. Plain C++, so
// that GLib's and Qt's keywords never meet in one source.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx {

// Field types by the codes Access itself gives them.
enum AccessFieldType {
  AccessBoolean = 1,
  AccessByte = 2,
  AccessInteger = 3,
  AccessLong = 4,
  AccessCurrency = 5,
  AccessSingle = 6,
  AccessDouble = 7,
  AccessDate = 8,
  AccessBinary = 9,
  AccessText = 10,
  AccessOle = 11,
  AccessMemo = 12,
  AccessGuid = 15,
  AccessDecimal = 20,
};

struct AccessField {
  std::string name;  // UTF-8
  int type = 0;      // AccessFieldType, or the file's own code when it has no counterpart
  int size = 0;      // characters for text, bytes otherwise
};

// One value per field, in field order; std::nullopt for a null value. Dates as
// "YYYY-MM-DD hh:mm:ss", Yes/No as "1"/"0", numbers with "." as the decimal separator.
using AccessRow = std::vector<std::optional<std::string>>;

class AccessDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AccessDatabase {
 public:
  virtual ~AccessDatabase() = default;
  // The user tables in the file's order; system tables ("MSys...") are left out.
  virtual std::vector<std::string> tableNames() = 0;
  virtual std::vector<AccessField> fields(const std::string& table) = 0;
  // Hands the records of `table` to `row` until it returns false.
  virtual void readRows(const std::string& table,
                        const std::function<bool(const AccessRow&)>& row) = 0;
};

// Throws AccessDatabaseError when the file is missing or not an Access database.
std::unique_ptr<AccessDatabase> OpenAccessDatabase(const std::string& path);
// What the importers open databases with: OpenAccessDatabase, or a stand-in in tests.
using AccessDatabaseOpener = std::function<std::unique_ptr<AccessDatabase>(const std::string&)>;
AccessDatabaseOpener& accessDatabaseOpener();

// True for names of Access's own tables ("MSysObjects" and the like).
bool IsAccessSystemTableName(const std::string& name);

}  // namespace vx
