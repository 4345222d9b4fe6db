/*
 * Reads Access database files through mdbtools behind the AccessDatabase interface.
 * OpenAccessDatabase checks the file's header, opens an mdbtools handle and gives it to
 * MdbDatabase, which owns it and closes it in its destructor. Each call to fields or readRows
 * opens the named table with its columns, and TablePtr frees it on return or on a throw. readRows
 * binds one buffer per column and hands each fetched row to the caller's callback.
 */
#include "platform/AccessDatabase.h"

// GLib first: mdbtools' header expects its types.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vx {

namespace {

// The type codes the file stores, as Access reports them.
int accessTypeOf(int code) { return code == MDB_NUMERIC ? int(AccessDecimal) : code; }

// A file passes only if it opens, has at least 20 bytes, starts with a zero then a one, carries
// one of the two engine signatures at offset 4, and is at least 2048 bytes long.
void checkHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AccessDatabaseError("cannot be opened");
  char head[20] = {};
  in.read(head, sizeof head);
  if (in.gcount() != sizeof head) throw AccessDatabaseError("too short");
  const bool jet = std::memcmp(head + 4, "Standard Jet DB", 15) == 0 ||
                   std::memcmp(head + 4, "Standard ACE DB", 15) == 0;
  if (head[0] != 0 || head[1] != 1 || !jet) throw AccessDatabaseError("no Access header");
  in.seekg(0, std::ios::end);
  if (in.tellg() < std::streamoff(2048)) throw AccessDatabaseError("too short");
}

struct TableCloser {
  void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableCloser>;

class MdbDatabase final : public AccessDatabase {
 public:
  explicit MdbDatabase(MdbHandle* mdb) : mdb_(mdb) {
    mdb_set_date_fmt(mdb_, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb_, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb_);
    if (!mdb_read_catalog(mdb_, MDB_TABLE)) {
      // A throwing constructor runs no destructor, so the handle is closed here before the throw.
      mdb_close(mdb_);
      throw AccessDatabaseError("its catalog cannot be read");
    }
  }
  ~MdbDatabase() override { mdb_close(mdb_); }

  std::vector<std::string> tableNames() override {
    std::vector<std::string> names;
    for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
      if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry)) continue;
      // Bounding strnlen by the array's size keeps a name that fills the array without a
      // terminator in bounds.
      const std::string name(entry->object_name,
                             strnlen(entry->object_name, sizeof entry->object_name));
      if (!IsAccessSystemTableName(name)) names.push_back(name);
    }
    return names;
  }

  std::vector<AccessField> fields(const std::string& table) override {
    TablePtr t = open(table);
    std::vector<AccessField> out;
    for (unsigned i = 0; i < t->num_cols; ++i) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
      AccessField f;
      f.name.assign(col->name, strnlen(col->name, sizeof col->name));
      // MDB_NUMERIC is reported as AccessDecimal, and every other code passes through unchanged.
      f.type = accessTypeOf(col->col_type);
      f.size = col->col_size;
      // Jet 4 and later keep text as UCS-2: the size stored is in bytes.
      if (col->col_type == MDB_TEXT && !IS_JET3(mdb_)) f.size /= 2;
      out.push_back(std::move(f));
    }
    return out;
  }

  void readRows(const std::string& table,
                const std::function<bool(const AccessRow&)>& row) override {
    TablePtr t = open(table);
    const unsigned n = t->num_cols;
    // Long memo texts are cut at the bound size; the whole row's buffers stay below 64 MiB.
    const size_t bindSize =
        std::clamp<size_t>((size_t(64) << 20) / std::max(1u, n), MDB_BIND_SIZE, size_t(1) << 20);
    // With 10 fields, 64 MiB / 10 is above the 1 MiB top, so each value is bound at 1 MiB; with
    // 100 fields, each gets 671088 bytes.
    mdb_set_bind_size(mdb_, bindSize);
    // The extra zero byte at the end keeps strnlen inside the buffer when a value fills it.
    std::vector<std::vector<char>> values(n, std::vector<char>(bindSize + 1, '\0'));
    std::vector<int> lengths(n, 0);
    for (unsigned i = 0; i < n; ++i)
      if (mdb_bind_column(t.get(), int(i + 1), values[i].data(), &lengths[i]) < 0)
        throw AccessDatabaseError("a field cannot be read");
    mdb_rewind_table(t.get());
    // The same record is reused for every row, so the callback must copy what it keeps.
    AccessRow record(n);
    while (mdb_fetch_row(t.get())) {
      for (unsigned i = 0; i < n; ++i) {
        // The length is the shorter of the text up to its first zero and the length mdbtools
        // reports, with a negative report taken as zero; a value of length zero is stored as null.
        const size_t len =
            std::min(strnlen(values[i].data(), bindSize), size_t(std::max(0, lengths[i])));
        if (len == 0)
          record[i].reset();
        else
          record[i] = std::string(values[i].data(), len);
      }
      if (!row(record)) break;
    }
  }

 private:
  TablePtr open(const std::string& table) {
    std::vector<char> name(table.begin(), table.end());
    name.push_back('\0');
    TablePtr t(mdb_read_table_by_name(mdb_, name.data(), MDB_TABLE));
    if (!t) throw AccessDatabaseError("the table " + table + " cannot be read");
    if (!mdb_read_columns(t.get()))
      throw AccessDatabaseError("the fields of " + table + " cannot be read");
    return t;
  }

  MdbHandle* mdb_;
};

}  // namespace

AccessDatabaseOpener& accessDatabaseOpener() {
  // Created on first use; each caller gets the same stored function, and assigning through the
  // reference changes it for every later caller.
  static AccessDatabaseOpener opener = [](const std::string& path) {
    return OpenAccessDatabase(path);
  };
  return opener;
}

// A case-sensitive prefix test: "MSysObjects" gives true, while "msysobjects" and "XMSys" give
// false.
bool IsAccessSystemTableName(const std::string& name) { return name.rfind("MSys", 0) == 0; }

std::unique_ptr<AccessDatabase> OpenAccessDatabase(const std::string& path) {
  checkHeader(path);
  MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  if (!mdb) throw AccessDatabaseError("not readable as an Access database");
  return std::make_unique<MdbDatabase>(mdb);
}

}  // namespace vx
