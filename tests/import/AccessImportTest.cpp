// Access tables as case tables: the field names, the field each Access type becomes, the rows
// copied through a stand-in database (nothing here writes ".mdb" files), and the reader's
// refusals of files that are not Access databases.
#include <gtest/gtest.h>

#include <QDir>

#include "../data/PackageTestSupport.h"
#include "FakeAccessDatabase.h"
#include "data/ProjectState.h"
#include "import/AccessImport.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// A null pointer becomes an empty optional, which stands for a NULL value in that column.
AccessRow row(std::initializer_list<const char*> values) {
  AccessRow r;
  for (const char* v : values) r.push_back(v ? std::optional<std::string>(v) : std::nullopt);
  return r;
}

}  // namespace

// Names are upper-cased, other characters become underscores, leading digits or underscores move
// to the end, names are cut to 10 characters, those that still fail become F and their position,
// and repeats, including R3C_N0 and names equal apart from case, get counters.
TEST(AccessFieldNames, RotationCutsAndCounters) {
  const QStringList names = AccessFieldNames(
      {QStringLiteral("2019"), QStringLiteral("2nd Wave"), QStringLiteral("Kosten \u20ac"),
       QStringLiteral("Respondent number"), QStringLiteral("a b"), QStringLiteral("a-b"),
       QStringLiteral("R3C_N0"), QStringLiteral("12345678901x"), QStringLiteral("_x"),
       QStringLiteral("Income"), QStringLiteral("INCOME"), QStringLiteral("income")});
  EXPECT_EQ(names, (QStringList{"F1", "ND_WAVE2", "KOSTEN__", "RESPONDENT", "A_B", "A_B2",
                                "R3C_N02", "F8", "X_", "INCOME", "INCOME2", "INCOME3"}));
}

// Text up to 250 takes the given string type and size; longer text and memos become T, money and
// decimals B with 10 and 2, and OLE, GUID and unknown codes get no type, the unknown code also
// named in the message list.
TEST(AccessFieldTypes, DeclaredFieldByTypeCode) {
  const std::vector<AccessField> fields = {
      {"Yes", AccessBoolean, 1},    {"B", AccessByte, 1},       {"N", AccessLong, 4},
      {"Money", AccessCurrency, 8}, {"Dec", AccessDecimal, 17}, {"When", AccessDate, 8},
      {"Short", AccessText, 250},   {"Long", AccessText, 255},  {"Memo", AccessMemo, 0},
      {"Pic", AccessOle, 0},        {"Id", AccessGuid, 16},     {"Odd", 99, 4}};
  QStringList unknown;
  const std::vector<AccessFieldPlan> plan = PlanAccessFields(fields, "NVARCHAR", unknown);
  const std::tuple<const char*, const char*, int, int> expected[] = {{"YES", "L", 1, 0},
                                                                     {"B", "I", 4, 0},
                                                                     {"N", "I", 4, 0},
                                                                     {"MONEY", "B", 10, 2},
                                                                     {"DEC", "B", 10, 2},
                                                                     {"WHEN", "D", 10, 0},
                                                                     {"SHORT", "NVARCHAR", 250, 0},
                                                                     {"LONG", "T", 10, 0},
                                                                     {"MEMO", "T", 10, 0},
                                                                     {"PIC", "", 0, 0},
                                                                     {"ID", "", 0, 0},
                                                                     {"ODD", "", 0, 0}};
  ASSERT_EQ(plan.size(), std::size(expected));
  for (size_t i = 0; i < plan.size(); ++i) {
    const auto& [name, type, size, decimals] = expected[i];
    EXPECT_EQ(plan[i].name, name);
    EXPECT_EQ(plan[i].type, type) << name;
    EXPECT_EQ(plan[i].size, size) << name;
    EXPECT_EQ(plan[i].decimals, decimals) << name;
  }
  EXPECT_EQ(unknown, QStringList{"ODD  Data type unrecognized: 99"});
}

class AccessImport : public test::PackageFixture {
 protected:
  // The import writes its table as this path plus ".DBF".
  QString base() const { return root + "/HLDProj"; }
};

// Values of every type arrive in their fields; OLE and unknown fields are left out, the
// unknown one named in a message; colliding names still give a table.
TEST_F(AccessImport, RowsOfATableBecomeCases) {
  projectState().StringFieldType = "NVARCHAR";
  test::FakeAccessDatabase db;
  db.tables.push_back(
      {"People",
       {{{"Name", AccessText, 20},
         {"name", AccessText, 5},
         {"Age", AccessInteger, 2},
         {"Paid", AccessCurrency, 8},
         {"Born", AccessDate, 8},
         {"Member", AccessBoolean, 1},
         {"Photo", AccessOle, 0},
         {"Notes", AccessMemo, 0},
         {"Odd", 99, 4}},
        {row({"Ann", "a", "34", "12.5", "1990-02-01 00:00:00", "1", "xx", "long text", "?"}),
         row({"B\xc3\xaate", nullptr, nullptr, nullptr, nullptr, "0", nullptr, nullptr,
              nullptr})}}});
  // The table begins with an R3C_N0 field of 12 characters, and the two "name" fields become NAME
  // and NAME2; Photo and Odd have no field.
  ASSERT_TRUE(ImportAccessTable(db, "People", base()))
      << ui->texts("error").join('|').toStdString();
  EXPECT_EQ(ui->texts("message"), QStringList{"ODD  Data type unrecognized: 99"});
  XbaseTable t;
  t.tableName = base() + ".DBF";
  t.open();
  QStringList names;
  for (int i = 0; i < t.fieldCount(); ++i) names << t.field(i).name;
  EXPECT_EQ(names,
            (QStringList{"R3C_N0", "NAME", "NAME2", "AGE", "PAID", "BORN", "MEMBER", "NOTES"}));
  ASSERT_EQ(t.recordCount(), 2);
  t.first();
  EXPECT_EQ(t.asString(1), "Ann");
  EXPECT_EQ(t.asString(2), "a");
  EXPECT_EQ(t.asInteger(3), 34);
  EXPECT_DOUBLE_EQ(t.asFloat(4), 12.5);
  // Dates are stored as days from 1899-12-30, so 1990-02-01 is 32905.
  EXPECT_DOUBLE_EQ(t.asFloat(5), 32905.0);  // 1990-02-01: days from 1899-12-30 by hand
  EXPECT_TRUE(t.asBoolean(6));
  EXPECT_TRUE(t.asBytes(7).contains("long text"));
  EXPECT_EQ(t.asString(0).size(), 12);
  t.next();
  // The UTF-8 bytes in the second row arrive as one accented letter, while its missing age stays
  // NULL and "0" reads as false.
  EXPECT_EQ(t.asString(1), QStringLiteral("B\u00eate"));
  EXPECT_TRUE(t.isNull(3));
  EXPECT_FALSE(t.asBoolean(6));
  t.close();
}

// A reader that fails half-way leaves no table behind.
TEST_F(AccessImport, ReaderFailureLeavesNothing) {
  // This reader delivers one row and then throws, to show the import removes the partly written
  // table.
  struct Failing final : AccessDatabase {
    std::vector<std::string> tableNames() override { return {"T"}; }
    std::vector<AccessField> fields(const std::string&) override { return {{"A", AccessLong, 4}}; }
    void readRows(const std::string&, const std::function<bool(const AccessRow&)>& row) override {
      row({std::string("1")});
      throw AccessDatabaseError("page 7 cannot be read");
    }
  } db;
  EXPECT_FALSE(ImportAccessTable(db, "T", base()));
  EXPECT_EQ(ui->texts("error"), QStringList{"page 7 cannot be read"});
  EXPECT_FALSE(QFileInfo::exists(base() + ".DBF"));
}

// Files that are not Access databases are refused before mdbtools reads a page of them.
TEST_F(AccessImport, ForeignFilesAreRefused) {
  // The Jet header and a generator seeded with 12345 make the bytes the same on every run; the
  // short case keeps only the first 100 bytes of the header.
  QByteArray jetHeader(4096, '\0');
  jetHeader[1] = 1;
  jetHeader.replace(4, 15, "Standard Jet DB");
  QByteArray random(8192, '\0');
  quint32 x = 12345;
  for (char& c : random) c = char((x = x * 1103515245u + 12345u) >> 24);
  const std::pair<const char*, QByteArray> cases[] = {
      {"empty.mdb", QByteArray()},
      {"text.mdb", QByteArray("Name;Age\r\nAnn;34\r\n")},
      {"random.mdb", random},
      {"short.mdb", jetHeader.left(100)},
  };
  for (const auto& [name, bytes] : cases) {
    const QString file = root + "/" + name;
    test::writeAll(file, bytes);
    ui->clear();
    // Each file is refused with exactly one error that begins with the native path.
    EXPECT_EQ(OpenAccessFile(file), nullptr) << name;
    const QStringList errors = ui->texts("error");
    ASSERT_EQ(errors.size(), 1) << name;
    EXPECT_TRUE(
        errors[0].startsWith(QDir::toNativeSeparators(file) + ": not a valid Access database ("))
        << errors[0].toStdString();
  }
  // A header alone, pages of zeros behind it: mdbtools gets it and must refuse it.
  test::writeAll(root + "/zeros.mdb", jetHeader + QByteArray(8192, '\0'));
  ui->clear();
  std::unique_ptr<AccessDatabase> db;
  // Either outcome passes: the reader may throw its error or open the file and find no tables.
  try {
    db = OpenAccessDatabase((root + "/zeros.mdb").toStdString());
    EXPECT_TRUE(db->tableNames().empty());
  } catch (const AccessDatabaseError&) {
  }
  // A missing file throws instead of returning an empty database.
  EXPECT_THROW(OpenAccessDatabase((root + "/missing.mdb").toStdString()), AccessDatabaseError);
}
