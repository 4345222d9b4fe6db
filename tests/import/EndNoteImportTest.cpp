// EndNote libraries: a database built here with libsqlite3, read into cases; escapes, member
// lists, type inference, groups, attachments inside the library only, and packed libraries.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>

#include "../data/PackageTestSupport.h"
#include "data/DataModule.h"
#include "import/EndNoteImport.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

QByteArray members(std::initializer_list<quint32> ids, quint32 declared = 0) {
  QByteArray b(4, '\x7f');
  const auto put = [&b](quint32 v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xff);
  };
  put(declared ? declared : quint32(ids.size()));
  for (quint32 id : ids) put(id);
  return b;
}

// refs: 60 text columns; column k of a row from `values` (k from 1).
void makeLibrary(const QString& dataFolder, const std::vector<std::map<int, QString>>& rows,
                 const std::vector<std::tuple<QString, QString, QByteArray>>& groups,
                 const std::vector<std::pair<QString, QString>>& files) {
  QDir().mkpath(dataFolder + "/sdb");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(dataFolder + "/sdb/sdb.eni").constData(), &db),
            SQLITE_OK);
  QString create = "CREATE TABLE refs (";
  for (int k = 1; k <= 60; ++k) create += QString("c%1 TEXT%2").arg(k).arg(k < 60 ? "," : ")");
  sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE groups (id TEXT, spec TEXT, definition TEXT, members BLOB)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE file_res (refs_id TEXT, file_path TEXT)", nullptr, nullptr,
               nullptr);
  for (const auto& row : rows) {
    sqlite3_stmt* st = nullptr;
    QString sql = "INSERT INTO refs VALUES (";
    for (int k = 1; k <= 60; ++k) sql += k < 60 ? "?," : "?)";
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    std::vector<QByteArray> keep;
    for (const auto& [k, v] : row) {
      keep.push_back(v.toUtf8());
      sqlite3_bind_text(st, k, keep.back().constData(), int(keep.back().size()), SQLITE_TRANSIENT);
    }
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
  for (const auto& [id, name, blob] : groups) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO groups VALUES (?, '', ?, ?)", -1, &st, nullptr);
    const QByteArray i = id.toUtf8(), d = ("<group><name>" + name + "</name></group>").toUtf8();
    sqlite3_bind_text(st, 1, i.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, d.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 3, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
  for (const auto& [ref, path] : files) {
    const QString sql = QString("INSERT INTO file_res VALUES ('%1', '%2')").arg(ref, path);
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

class EndNoteImport : public test::PackageFixture {
 protected:
  void SetUp() override {
    PackageFixture::SetUp();
    DM().ShortDateFormat = "MM/dd/yyyy";
    out = root + "/out/";
    QDir().mkpath(out);
  }
  QString out;
};

}  // namespace

TEST(EndNoteValues, UnescapeAndMemberLists) {
  struct Case {
    const char* in;
    bool keep;
    const char* out;
  };
  for (const Case& c : {Case{" a\\rb\\tc ", true, "a\r\nb\tc"}, Case{"a\\rb\\tc", false, "a b c"},
                        Case{"x\\\\ry", true, "x\\ry"}, Case{"end\\", true, "end\\"},
                        Case{"\\q", false, "\\q"}, Case{"plain", false, "plain"}})
    EXPECT_EQ(UnescapeTsvValue(c.in, c.keep), c.out) << c.in;
  int n = 0;
  // Identifiers whose bytes hold 09 and 0D 0A come through whole.
  EXPECT_EQ(EndNoteMemberList(members({9, 0x0A0D, 77}), &n), ";9;2573;77;");
  EXPECT_EQ(n, 3);
  // A count beyond the bytes present is cut to them.
  EXPECT_EQ(EndNoteMemberList(members({5}, 1000000), &n), ";5;");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(EndNoteMemberList("abc", &n), "");
}

TEST_F(EndNoteImport, TypesGroupsAndDocuments) {
  const QString lib = root + "/refs.enl";
  test::writeAll(lib, "");
  const QString data = root + "/refs.Data";
  const QString longText(300, u'x');
  makeLibrary(
      data,
      {{{1, "1"},
        {4, "0"},
        {5, "Lee\rAnn"},
        {6, "2019"},
        {10, "-999"},
        {11, "7"},
        {21, "first\rsecond\tthird"},
        {52, "01/01/1900"},
        {53, "03/04/2020"}},
       {{1, "2"}, {4, "1"}, {5, "Roe"}, {6, "2020"}, {11, "x7"}, {7, longText}, {53, "05/06/2021"}},
       {{1, "3"}, {4, "2"}, {5, "Zoe"}, {6, "2021"}}},
      {{"10", "Reading", members({1, 2})},
       {"11", "Later", members({2, 3})},
       {"12", "Empty", members({})}},
      {{"1", "a/paper.txt"}, {"2", "../secret.txt"}});
  QDir().mkpath(data + "/PDF/a");
  test::writeAll(data + "/PDF/a/paper.txt", "The attached article.");
  test::writeAll(data + "/secret.txt", "not to be read");

  TEndNoteLibrary l;
  l.Open(lib);
  ASSERT_EQ(l.references.size(), 3u);
  EXPECT_EQ(l.fields[9].type, projectState().StringFieldType);   // -999 demotes INTEGER
  EXPECT_EQ(l.fields[10].type, projectState().StringFieldType);  // "x7" demotes INTEGER
  EXPECT_EQ(l.fields[10].longest, 2);
  EXPECT_EQ(l.fields[5].type, "INTEGER");
  EXPECT_EQ(l.fields[51].type, projectState().StringFieldType);  // 1 January 1900
  EXPECT_EQ(l.fields[52].type, "DATE");
  EXPECT_EQ(l.fields[6].type, "BINARY");  // 300 characters
  EXPECT_FALSE(l.fields[7].usable);       // no values
  ASSERT_EQ(l.groups.size(), 2u);         // the empty group is not offered
  EXPECT_EQ(l.groups[1].text(), "Later (2)");
  EXPECT_EQ(l.FindDocument("1"), QFileInfo(data + "/PDF/a/paper.txt").canonicalFilePath());
  EXPECT_EQ(l.FindDocument("2"), "");  // outside the library's PDF folder

  EndNoteChoice c;
  c.fields = {0, 3, 4, 9, 20, 52};
  c.allReferences = false;
  c.groups = {0, 1};
  c.importDocuments = true;
  l.Import(c, out);
  XbaseTable t;
  t.databaseName = out;
  t.tableName = "HLDProj.DBF";
  t.dateFormat = "MM/dd/yyyy";
  t.open();
  ASSERT_EQ(t.physicalRecordCount(), 3);  // reference 2 is in both groups: once
  QStringList names;
  for (int i = 0; i < t.fieldCount(); ++i) names << t.field(i).name;
  EXPECT_EQ(names, (QStringList{"R3C_N0", "ID", "REFERENCE", "AUTHOR", "VOLUME", "ABSTRACT",
                                "LAST_MODIF", "DOCUMENT"}));
  const auto at = [&](int row, const char* f) {
    t.goTo(std::uint32_t(row));
    return t.asString(t.fieldIndexOrThrow(QString::fromLatin1(f)));
  };
  EXPECT_EQ(at(1, "AUTHOR"), "Lee Ann");  // a line break is a blank in a text variable
  EXPECT_EQ(at(1, "VOLUME"), "-999");
  EXPECT_EQ(at(1, "LAST_MODIF"), "03/04/2020");
  t.goTo(1);
  EXPECT_EQ(t.asBytes(t.fieldIndexOrThrow(u"ABSTRACT")), "first\r\nsecond\tthird");
  EXPECT_TRUE(t.asBytes(t.fieldIndexOrThrow(u"DOCUMENT")).startsWith("{\\rtf"));
  t.goTo(2);
  EXPECT_TRUE(t.isNull(t.fieldIndexOrThrow(u"DOCUMENT")));
  t.close();
  EXPECT_TRUE(test::readAll(out + "HLDProj.VLB").contains("37 = 'Unpublished work'"));
}

TEST_F(EndNoteImport, PackedLibrariesAndUnreadableOnes) {
  const QString data = root + "/src/lib.Data";
  makeLibrary(data, {{{1, "1"}, {5, "Lee"}}}, {}, {});
  const QByteArray db = test::readAll(data + "/sdb/sdb.eni");
  test::makeZip(root + "/lib.ENLX", {{"lib.Data/sdb/sdb.eni", db}});
  TEndNoteLibrary packed;
  packed.Open(root + "/lib.ENLX");
  EXPECT_EQ(packed.references.size(), 1u);

  test::makeZip(root + "/evil.enlx", {{"lib.Data/sdb/sdb.eni", db}, {"../escape.txt", "x"}});
  TEndNoteLibrary evil;
  EXPECT_THROW(evil.Open(root + "/evil.enlx"), std::runtime_error);
  EXPECT_FALSE(QFileInfo::exists(programFolders().WorkFolder + "../escape.txt"));

  test::writeAll(root + "/none.enl", "");
  TEndNoteLibrary none;
  try {
    none.Open(root + "/none.enl");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot read this EndNote file!");
  }
}
