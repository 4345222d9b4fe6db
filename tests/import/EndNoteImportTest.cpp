// EndNote libraries: a database built here with libsqlite3, read into cases; escapes, member
// lists, type inference, groups, attachments inside the library only, and packed libraries.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <optional>

#include "../ai/FakeServer.h"
#include "../data/PackageTestSupport.h"
#include "data/DataModule.h"
#include "import/EndNoteImport.h"
#include "import/NewProject.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// Builds a member-list blob: four 0x7f bytes, a four-byte little-endian count, then each id as
// four little-endian bytes. The count defaults to the number of ids, and a nonzero declared count
// overrides it. For example, members({5}, 1000000) is 12 bytes that claim a million members but
// hold one.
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
  // The database goes to <dataFolder>/sdb/sdb.eni; Open below is pointed at the .enl file beside
  // that data folder.
  QDir().mkpath(dataFolder + "/sdb");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(dataFolder + "/sdb/sdb.eni").constData(), &db),
            SQLITE_OK);
  QString create = "CREATE TABLE refs (";
  // Builds the columns c1 to c60, all TEXT; the 60th appends ")" instead of a comma to close the
  // statement.
  for (int k = 1; k <= 60; ++k) create += QString("c%1 TEXT%2").arg(k).arg(k < 60 ? "," : ")");
  sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE groups (id TEXT, kind TEXT, definition TEXT, members BLOB)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE file_res (refs_id TEXT, file_path TEXT)", nullptr, nullptr,
               nullptr);
  for (const auto& row : rows) {
    sqlite3_stmt* st = nullptr;
    QString sql = "INSERT INTO refs VALUES (";
    for (int k = 1; k <= 60; ++k) sql += k < 60 ? "?," : "?)";
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    std::vector<QByteArray> keep;
    // Each map key is a 1-based column, and columns missing from the map stay NULL;
    // SQLITE_TRANSIENT makes SQLite copy the bound bytes before step.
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
    // Each group name is wrapped in a small <group><name> definition, and its kind is left empty.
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
    // Dates in these libraries are written month first to match this format, so 03/04/2020 is read
    // as a date.
    DM().ShortDateFormat = "MM/dd/yyyy";
    // Every import writes its project tables into root/out/.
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
  // With keep true a value is trimmed, \r becomes CR LF and \t a tab; with keep false both become
  // blanks. A doubled backslash yields one backslash and leaves the r as a letter, while a
  // trailing backslash and an unknown escape stay as written.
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
  // A blob shorter than the eight header bytes members() writes yields an empty list.
  EXPECT_EQ(EndNoteMemberList("abc", &n), "");
}

TEST_F(EndNoteImport, TypesGroupsAndDocuments) {
  const QString lib = root + "/refs.enl";
  // The .enl file itself may be empty; the data come from refs.Data beside it.
  test::writeAll(lib, "");
  const QString data = root + "/refs.Data";
  const QString longText(300, u'x');
  // Row values steer type inference: -999 and x7 push columns 10 and 11 to text, and 01/01/1900
  // keeps column 52 text. Column 53 holds only dates, column 7 holds 300 characters and column 8
  // is never set. Reference 1's attachment lies under the PDF folder; reference 2's climbs out of
  // the library.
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
  // fields[k-1] describes column k, so fields[9] is column 10.
  EXPECT_EQ(l.fields[9].type, projectState().StringFieldType);   // -999 demotes INTEGER
  EXPECT_EQ(l.fields[10].type, projectState().StringFieldType);  // "x7" demotes INTEGER
  // longest counts the characters of the longest value, here the two of x7.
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
  // Indices select columns 1, 4, 5, 10, 21 and 53. They appear as ID to LAST_MODIF below, after
  // R3C_N0 and before DOCUMENT, which importDocuments adds.
  c.fields = {0, 3, 4, 9, 20, 52};
  c.allReferences = false;
  // Only references in the chosen groups are imported: Reading holds 1 and 2, Later holds 2 and 3.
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
  // goTo takes a 1-based record number, so at(1, ...) reads reference 1.
  const auto at = [&](int row, const char* f) {
    t.goTo(std::uint32_t(row));
    return t.asString(t.fieldIndexOrThrow(QString::fromLatin1(f)));
  };
  EXPECT_EQ(at(1, "AUTHOR"), "Lee Ann");  // a line break is a blank in a text variable
  EXPECT_EQ(at(1, "VOLUME"), "-999");
  EXPECT_EQ(at(1, "LAST_MODIF"), "03/04/2020");
  t.goTo(1);
  // Read as bytes: in this long text field the line break becomes CR LF and the tab survives,
  // unlike the blank in AUTHOR.
  EXPECT_EQ(t.asBytes(t.fieldIndexOrThrow(u"ABSTRACT")), "first\r\nsecond\tthird");
  EXPECT_TRUE(t.asBytes(t.fieldIndexOrThrow(u"DOCUMENT")).startsWith("{\\rtf"));
  t.goTo(2);
  // Reference 2's attachment lies outside the library, so its DOCUMENT stays null.
  EXPECT_TRUE(t.isNull(t.fieldIndexOrThrow(u"DOCUMENT")));
  t.close();
  // The value label file must carry the names of the reference types.
  EXPECT_TRUE(test::readAll(out + "HLDProj.VLB").contains("37 = 'Unpublished work'"));
}

TEST_F(EndNoteImport, PackedLibrariesAndUnreadableOnes) {
  const QString data = root + "/src/lib.Data";
  makeLibrary(data, {{{1, "1"}, {5, "Lee"}}}, {}, {});
  const QByteArray db = test::readAll(data + "/sdb/sdb.eni");
  // The packed library is a zip whose entry keeps the lib.Data folder; the upper-case .ENLX
  // extension must still be recognised.
  test::makeZip(root + "/lib.ENLX", {{"lib.Data/sdb/sdb.eni", db}});
  TEndNoteLibrary packed;
  packed.Open(root + "/lib.ENLX");
  EXPECT_EQ(packed.references.size(), 1u);

  // An entry named ../escape.txt must make Open throw, and nothing may be written above the work
  // folder.
  test::makeZip(root + "/evil.enlx", {{"lib.Data/sdb/sdb.eni", db}, {"../escape.txt", "x"}});
  TEndNoteLibrary evil;
  EXPECT_THROW(evil.Open(root + "/evil.enlx"), std::runtime_error);
  EXPECT_FALSE(QFileInfo::exists(programFolders().WorkFolder + "../escape.txt"));

  // An .enl file with no data folder beside it must give exactly this message.
  test::writeAll(root + "/none.enl", "");
  TEndNoteLibrary none;
  try {
    none.Open(root + "/none.enl");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot read this EndNote file!");
  }
}

// ---------------------------------------------------------------------------------------------
// Older libraries: ".frm" and ".myd" files written here, block by block.

namespace {

// Writes the most significant byte first, so bigEndianBytes(6, 3) is 00 00 06; littleEndianBytes
// uses the reverse order.
QByteArray bigEndianBytes(quint64 v, int n) {
  QByteArray b;
  for (int i = n - 1; i >= 0; --i) b += char((v >> (8 * i)) & 0xff);
  return b;
}
QByteArray littleEndianBytes(quint64 v, int n) {
  QByteArray b;
  for (int i = 0; i < n; ++i) b += char((v >> (8 * i)) & 0xff);
  return b;
}

// Writes the field definitions the reader parses: 8530 zero bytes with the field count at 8450
// (low byte) and 8451. Each field then gets a length byte (name length plus one), the name, 0xff
// and two zeros. After 11 more zeros, each field gets one type byte followed by 16 zeros.
QByteArray frmFile(const std::vector<std::pair<QByteArray, int>>& fields) {
  QByteArray f(8530, '\0');
  f[8450] = char(fields.size() & 0xff);
  f[8451] = char(fields.size() >> 8);
  for (size_t i = 0; i < fields.size(); ++i) {
    // Inserts 48 zero bytes before the 20th, 39th and every further 19th name entry; the tables
    // written here have at most five fields.
    if (i > 0 && i % 19 == 0) f += QByteArray(48, '\0');
    f += char(fields[i].first.size() + 1);
    f += fields[i].first;
    f += '\xff';
    f += QByteArray(2, '\0');
  }
  f += QByteArray(11, '\0');
  for (const auto& field : fields) {
    f += char(field.second);
    f += QByteArray(16, '\0');
  }
  return f;
}

// Values: a null optional is an absent field.
QByteArray recordBytes(int fieldCount, const std::vector<std::optional<QByteArray>>& values) {
  // One bit per field plus one, rounded up to whole bytes: five fields give (5+1+7)/8 = 1 byte.
  // Bit j marks field j absent, and an absent field adds no data bytes.
  QByteArray bits((fieldCount + 1 + 7) / 8, '\0');
  QByteArray data;
  for (size_t j = 0; j < values.size(); ++j) {
    if (!values[j]) {
      bits[j / 8] = char(bits[j / 8] | (1 << (j % 8)));
      continue;
    }
    data += *values[j];
  }
  return bits + data;
}
// text249 prefixes a one-byte length, so its values must stay under 256 bytes; text250 prefixes a
// three-byte little-endian length.
QByteArray text249(const QByteArray& t) { return char(t.size()) + t; }
QByteArray text250(const QByteArray& t) { return littleEndianBytes(quint64(t.size()), 3) + t; }

// The reference table: id (3), reference_type (1), two texts (249, 250), abstract (249).
const std::vector<std::pair<QByteArray, int>> kRefFields{{"id", 3},
                                                         {"reference_type", 1},
                                                         {"secondary_author", 249},
                                                         {"secondary_title", 250},
                                                         {"abstract", 249}};

// Record bytes for kRefFields: the id as four little-endian bytes, reference type 2, the author,
// "Title <id>", and the abstract or an absent field.
QByteArray ref(int id, const QByteArray& author, std::optional<QByteArray> abstract) {
  return recordBytes(5, {littleEndianBytes(quint64(id), 4), QByteArray(1, '\x02'), text249(author),
                         text250("Title " + QByteArray::number(id)),
                         abstract ? std::optional(text249(*abstract)) : std::nullopt});
}

}  // namespace

TEST_F(EndNoteImport, OlderLibraryBlocksChainsAndGroups) {
  // An older library keeps its tables in old.Data/rdb beside old.enl.
  const QString rdb = root + "/old.Data/rdb/";
  QDir().mkpath(rdb);
  test::writeAll(root + "/old.enl", "");
  test::writeAll(rdb + "refs.frm", frmFile(kRefFields));
  QByteArray myd;
  // 1 and 2: one-block records; 3, 4 with unused bytes; a deleted block between.
  const QByteArray r1 = ref(1, "Lee\r\n\r\nAnn", std::nullopt);
  // Each block starts with a type byte. Types 1 and 2 hold a whole record, after a two-byte and a
  // three-byte big-endian length respectively.
  myd += '\x01' + bigEndianBytes(quint64(r1.size()), 2) + r1;
  // A type 0 block of 6 bytes in all: the type byte, three length bytes and two filler bytes,
  // which the reader must step over.
  myd += '\x00' + bigEndianBytes(6, 3) + QByteArray(2, 'z');
  const QByteArray r2 = ref(2, "Roe", QByteArray("short"));
  myd += '\x02' + bigEndianBytes(quint64(r2.size()), 3) + r2;
  const QByteArray r3 = ref(3, "Ito", std::nullopt);
  // Types 3 and 4 add a byte that counts the unused bytes after the record: 2 for "uu", 1 for "u".
  myd += '\x03' + bigEndianBytes(quint64(r3.size()), 2) + '\x02' + r3 + "uu";
  const QByteArray r4 = ref(4, "Kim", std::nullopt);
  myd += '\x04' + bigEndianBytes(quint64(r4.size()), 3) + '\x01' + r4 + "u";
  // 5: a record over three blocks (types 5, 11, 8), its author crossing both borders.
  const QByteArray r5 = ref(5, QByteArray(40, 'a') + QByteArray(40, 'b'), QByteArray("end"));
  // r5 is cut at bytes 20 and 50, so its 80-character author begins in the first block and ends in
  // the third.
  const QByteArray p1 = r5.left(20), p2 = r5.mid(20, 30), p3 = r5.mid(50);
  // Each chain offset is where the next block starts. Before its 20 data bytes, the type 5 header
  // has 1 type, 2 total-length, 2 part-length and 8 next-pointer bytes; type 11 has 1, 2 and 8
  // bytes before its 30.
  const qint64 b1 = myd.size(), b2 = b1 + 1 + 2 + 2 + 8 + p1.size(),
               b3 = b2 + 1 + 2 + 8 + p2.size();
  myd += '\x05' + bigEndianBytes(quint64(r5.size()), 2) + bigEndianBytes(quint64(p1.size()), 2) +
         bigEndianBytes(quint64(b2), 8) + p1;
  myd += '\x0b' + bigEndianBytes(quint64(p2.size()), 2) + bigEndianBytes(quint64(b3), 8) + p2;
  // The last block, type 8, carries only a three-byte length and no next pointer.
  myd += '\x08' + bigEndianBytes(quint64(p3.size()), 3) + p3;
  // 6: types 6 and 12, then 7, 9 and 10 as single continuations of records 7 to 9.
  const QByteArray r6 = ref(6, "Six", std::nullopt);
  // Type 6 uses three-byte total and part lengths, so its successor starts 1+3+3+8+10 bytes after
  // it. The type 12 block that follows has a three-byte length and an all-ones next pointer.
  const qint64 c6 = myd.size() + 1 + 3 + 3 + 8 + 10;
  myd += '\x06' + bigEndianBytes(quint64(r6.size()), 3) + bigEndianBytes(10, 3) +
         bigEndianBytes(quint64(c6), 8) + r6.left(10);
  myd +=
      '\x0c' + bigEndianBytes(quint64(r6.size() - 10), 3) + bigEndianBytes(~0ull, 8) + r6.mid(10);
  int id = 7;
  // For each record a ten-byte type 5 block points to its continuation. Type 7 has a two-byte
  // length and no unused count; type 9 a two-byte length with one unused byte; type 10 a
  // three-byte length with one unused byte.
  for (char type : {'\x07', '\x09', '\x0a'}) {
    const QByteArray r = ref(id++, "Cont", std::nullopt);
    const qint64 next = myd.size() + 1 + 2 + 2 + 8 + 10;
    myd += '\x05' + bigEndianBytes(quint64(r.size()), 2) + bigEndianBytes(10, 2) +
           bigEndianBytes(quint64(next), 8) + r.left(10);
    const QByteArray rest = r.mid(10);
    const int w = type == '\x0a' ? 3 : 2;
    myd += type + bigEndianBytes(quint64(rest.size()), w) + (type == '\x07' ? "" : "\x01") + rest +
           (type == '\x07' ? "" : "u");
  }
  // 10: type 13 in one block.
  const QByteArray r10 = ref(10, "Ten", std::nullopt);
  // Type 13 has a four-byte total, a three-byte part length and an all-ones next pointer, followed
  // by the whole record.
  myd += '\x0d' + bigEndianBytes(quint64(r10.size()), 4) + bigEndianBytes(quint64(r10.size()), 3) +
         bigEndianBytes(~0ull, 8) + r10;
  // A chain that loops and one that runs out of the file are refused.
  const QByteArray bad = ref(11, QByteArray(30, 'c'), std::nullopt);
  // loop is the offset of the type 11 block written next, and that block points at loop again, so
  // following the chain never ends.
  const qint64 loop = myd.size() + 1 + 2 + 2 + 8 + 10;
  myd += '\x05' + bigEndianBytes(quint64(bad.size()), 2) + bigEndianBytes(10, 2) +
         bigEndianBytes(quint64(loop), 8) + bad.left(10);
  myd += '\x0b' + bigEndianBytes(5, 2) + bigEndianBytes(quint64(loop), 8) + bad.mid(10, 5);
  // The second bad record points at byte 1<<30, far past the end of the file.
  myd += '\x05' + bigEndianBytes(quint64(bad.size()), 2) + bigEndianBytes(10, 2) +
         bigEndianBytes(1u << 30, 8) + bad.left(10);
  test::writeAll(rdb + "refs.myd", myd);

  const MyisamTable t = ReadMyisamTable(rdb + "refs.frm", rdb + "refs.myd");
  ASSERT_EQ(t.records.size(), 10u);
  // Records 1 to 10 come through, and both bad chains are refused rather than read in part.
  EXPECT_EQ(t.refused, 2);
  EXPECT_FALSE(t.unknownCode);
  // Index 4 is record 5, whose author is whole again after being joined from three blocks.
  EXPECT_EQ(t.records[4][2], QByteArray(40, 'a') + QByteArray(40, 'b'));
  EXPECT_EQ(t.records[4][4], "end");
  EXPECT_TRUE(t.records[0][4].isEmpty());  // absent
  EXPECT_EQ(t.records[1][4], "short");
  EXPECT_EQ(t.records[5][3], "Title 6");
  // The four-byte id comes back as decimal text.
  EXPECT_EQ(t.records[9][0], "10");

  // Groups: one set of three groups; reference 2 is in all three.
  const std::vector<std::pair<QByteArray, int>> miscFields{
      {"kind", 249}, {"code", 249}, {"c", 249}, {"d", 249}, {"data", 250}};
  test::writeAll(rdb + "misc.frm", frmFile(miscFields));
  QByteArray misc;
  // Adds one type 1 record to misc with kind, code and data set; fields c and d are absent.
  const auto add = [&](const QByteArray& kind, const QByteArray& code, const QByteArray& data) {
    const QByteArray r =
        recordBytes(5, {text249(kind), text249(code), std::nullopt, std::nullopt, text250(data)});
    misc += '\x01' + bigEndianBytes(quint64(r.size()), 2) + r;
  };
  // Kind 17 defines set S1 with members G1 to G3. For each group, a kind 15 record names it and a
  // kind 16 record under the same code lists its member ids.
  add("17", "",
      "<g><ids><id>S1</id><name>Reading</name></ids><members><member>G1</member>"
      "<member>G2</member><member>G3</member></members></g>");
  for (int g = 1; g <= 3; ++g) {
    const QByteArray n = QByteArray::number(g);
    add("15", "c" + n, "<g><ids><id>G" + n + "</id><Name>Group " + n + "</Name></ids></g>");
    // Group 1 holds references 2 and 1; groups 2 and 3 each hold 2 and 3.
    add("16", "c" + n, members({2, quint32(g == 1 ? 1 : 3)}));
  }
  test::writeAll(rdb + "misc.myd", misc);

  TEndNoteLibrary l;
  l.Open(root + "/old.enl");
  ASSERT_TRUE(l.olderKind);
  ASSERT_EQ(l.groups.size(), 3u);
  EXPECT_EQ(l.fields[1].label, "Reference Type");
  EndNoteChoice c;
  c.fields = {0, 1, 2, 3};
  c.allReferences = false;
  c.groups = {0, 1, 2};
  l.Import(c, out);
  XbaseTable table;
  table.databaseName = out;
  table.tableName = "HLDProj.DBF";
  table.open();
  QStringList names;
  for (int i = 0; i < table.fieldCount(); ++i) names << table.field(i).name;
  // GROUP_SET and GROUP come before the chosen fields; secondary_author and secondary_title begin
  // alike and become SECONDARY and SECONDARY1.
  EXPECT_EQ(names, (QStringList{"R3C_N0", "GROUP_SET", "GROUP", "ID", "REFERENCE", "SECONDARY",
                                "SECONDARY1"}));
  QStringList cases;
  // Column 3 is ID and column 2 is GROUP, giving one case for each group a reference belongs to.
  for (table.first(); !table.eof(); table.next())
    cases << table.asString(3) + ":" + table.asString(2);
  // Reference 1 in group 1, reference 2 in all three, reference 3 in groups 2 and 3.
  EXPECT_EQ(cases, (QStringList{"1:1", "2:1", "2:2", "2:3", "3:2", "3:3"}));
  table.goTo(1);
  EXPECT_EQ(table.asString(5), "Lee Ann");  // line breaks: one blank
  table.close();
  const QByteArray labels = test::readAll(out + "HLDProj.VLB");
  // The label file must name the set variable and give each group's name under its code.
  EXPECT_TRUE(labels.contains("GROUP_SET\t1"));
  EXPECT_TRUE(labels.contains("3 = 'Group 3'"));
}

TEST_F(EndNoteImport, UnknownTypeCodeEmptiesTheRestOfItsRecord) {
  const QString dir = root + "/u/";
  QDir().mkpath(dir);
  // Field b has type 99. The record still counts and its first field is read, and unknownCode must
  // be set.
  test::writeAll(dir + "t.frm", frmFile({{"a", 249}, {"b", 99}, {"c", 249}}));
  const QByteArray r = recordBytes(3, {text249("first"), QByteArray("??"), text249("third")});
  test::writeAll(dir + "t.myd", '\x01' + bigEndianBytes(quint64(r.size()), 2) + r);
  const MyisamTable t = ReadMyisamTable(dir + "t.frm", dir + "t.myd");
  ASSERT_EQ(t.records.size(), 1u);
  EXPECT_TRUE(t.unknownCode);
  EXPECT_EQ(t.records[0][0], "first");
  EXPECT_TRUE(t.records[0][2].isEmpty());  // not read from the wrong place
  // A definitions file of 100 bytes ends long before the offset where frmFile puts the field
  // count, so reading must throw.
  test::writeAll(dir + "short.frm", QByteArray(100, '\0'));
  EXPECT_THROW(ReadMyisamTable(dir + "short.frm", dir + "t.myd"), std::runtime_error);
}

// Downloads against a server on 127.0.0.1: only with Internet access, only the document asked
// for, under a name of the reference's own.
TEST_F(EndNoteImport, DownloadsOfAttachedArticles) {
  test::FakeServer server;
  // Two addresses answer with PDF-like bodies, one returns an HTML sign-in page with status 200,
  // and every other path gets 404.
  server.answer = [](const test::RecordedRequest& r) {
    if (r.path == "/a/paper.pdf" || r.path == "/b/paper.pdf")
      return test::CannedAnswer{200, "%PDF-1.4 " + r.path};
    if (r.path == "/login/paper.pdf") return test::CannedAnswer{200, "<!DOCTYPE html><p>Sign in"};
    return test::CannedAnswer{404, "missing"};
  };
  const QString base = QString::fromLatin1(server.base());
  const QString dir = out + "tmpendnote/";
  // With the hook reporting no Internet, the call fails before any request reaches the server.
  importHooks().InternetDisabled = [] { return true; };
  QString why;
  EXPECT_EQ(DownloadAttachment(base + "/a/paper.pdf", "1", dir, &why), "");
  EXPECT_EQ(why, "Internet connection forbidden!");
  EXPECT_TRUE(server.requests.empty());

  importHooks().InternetDisabled = [] { return false; };
  // why is only meaningful when a call fails, so first must be non-empty before the contents are
  // compared.
  const QString first = DownloadAttachment(base + "/a/paper.pdf", "1", dir, &why);
  const QString second = DownloadAttachment(base + "/b/paper.pdf", "2", dir, &why);
  ASSERT_FALSE(first.isEmpty()) << why.toStdString();
  EXPECT_NE(first, second);  // the same file name from two addresses
  EXPECT_EQ(test::readAll(first), "%PDF-1.4 /a/paper.pdf");
  EXPECT_EQ(test::readAll(second), "%PDF-1.4 /b/paper.pdf");
  // A status 200 answer whose body is HTML is rejected even though the address ends in .pdf.
  EXPECT_EQ(DownloadAttachment(base + "/login/paper.pdf", "3", dir, &why), "");
  EXPECT_TRUE(why.startsWith("Not the document asked for"));
  EXPECT_EQ(DownloadAttachment(base + "/gone/paper.pdf", "4", dir, &why), "");
  EXPECT_EQ(why, "HTTP 404");
  // A file URL and an address ending in .html both come back empty; afterwards only the two good
  // downloads are in the folder.
  EXPECT_EQ(DownloadAttachment("file:///etc/passwd.pdf", "5", dir, &why), "");
  EXPECT_EQ(DownloadAttachment(base + "/a/page.html", "6", dir, &why), "");
  EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 2);
  // Internet access is switched off again so later tests cannot reach the network.
  importHooks().InternetDisabled = [] { return true; };
}
