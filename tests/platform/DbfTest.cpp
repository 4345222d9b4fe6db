// The Visual FoxPro table files: round trips of every type, interchange with an independent
// reader and writer, deletion and pack, restructure, field lists and damaged files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <cmath>

#include "TestEnv.h"
#include "platform/DateText.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// Every type the program writes, nullable where the program makes them so.
std::vector<DbfFieldSpec> allTypes() {
  // Field order matters: the tests below address fields by index 0 to 10. The first seven fields
  // are nullable and the four memo kinds are not, which gives the seven null-flag bits checked
  // later. The width of 6 on WNAME is what cuts longer wide texts.
  return {
      {"NAME", DbfKind::Char, 12, 0, true},       {"WNAME", DbfKind::WideChar, 6, 0, true},
      {"AGE", DbfKind::Integer, 4, 0, true},      {"SCORE", DbfKind::Double, 10, 2, true},
      {"OK", DbfKind::Logical, 1, 0, true},       {"BORN", DbfKind::Date, 8, 0, true},
      {"STAMP", DbfKind::DateTime, 8, 0, true},   {"NOTE", DbfKind::Memo, 10, 0, false},
      {"WNOTE", DbfKind::WideMemo, 10, 0, false}, {"DOC", DbfKind::BinaryMemo, 10, 0, false},
      {"PIC", DbfKind::Picture, 10, 0, false},
  };
}

// One record of allTypes, field for field. An empty optional means the field is left null, and an
// empty string or byte array means writeRows skips the setter, so the memo stays empty.
struct Row {
  QString name, wname;
  std::optional<int> age;
  std::optional<double> score;
  std::optional<bool> ok;
  std::optional<double> born, stamp;  // day numbers
  QString note, wnote;
  QByteArray doc, pic;
};

// All 256 byte values, zero included, so a picture memo must carry every byte unchanged.
QByteArray allBytes() {
  QByteArray b;
  for (int i = 0; i < 256; ++i) b.append(char(i));
  return b;
}

// 2021-03-04 is day 44259 and 2020-01-02 03:04:05.250 is 43832 + 11045.25/86400
// (days since 1899-12-30, counted with Python: (date(2021,3,4)-date(1899,12,30)).days).
std::vector<Row> sampleRows() {
  // Three records. The first is full of non-ASCII text and binary memos. The second sets nothing,
  // so every nullable field is null. The third holds extremes: the lowest int (written as
  // -2147483647 - 1 so the literal does not overflow), -1e300, day numbers 1.0 and 0.5, a
  // 10-letter wide name to be cut to 6, a 300-character memo and a 5000-byte blob.
  return {
      {"Zoë Ärger", QString::fromUtf8("日本語テキ"), 42, 3.25, true, 44259.0,
       43832.0 + 11045.25 / 86400.0, "memo € text", QString::fromUtf8("Ωmega 💡 wide"),
       QByteArray("\xEF\xBB\xBF") + "caf\xC3\xA9", allBytes()},
      {"",
       "",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       "",
       "",
       {},
       {}},
      {"x", "abcdefghij", -2147483647 - 1, -1e300, false, 1.0, 0.5, QString(300, u'm'),
       QString(70, u'é'), QByteArray(5000, 'd'), QByteArray("IMG=")},
  };
}

// Creates the table afresh and fills it by append, set, post for each row. Fields skipped here
// stay null or empty, which is how the second sample row gets its nulls.
void writeRows(const QString& path, const std::vector<Row>& rows) {
  DbfTable::create(path, allTypes());
  XbaseTable t;
  t.tableName = path;
  t.exclusive = true;
  t.open();
  for (const Row& r : rows) {
    t.append();
    if (!r.name.isEmpty()) t.setString(0, r.name);
    if (!r.wname.isEmpty()) t.setString(1, r.wname);
    if (r.age) t.setInteger(2, *r.age);
    if (r.score) t.setFloat(3, *r.score);
    if (r.ok) t.setBoolean(4, *r.ok);
    if (r.born) t.setDayNumber(5, *r.born);
    if (r.stamp) t.setDayNumber(6, *r.stamp);
    if (!r.note.isEmpty()) t.setString(7, r.note);
    if (!r.wnote.isEmpty()) t.setString(8, r.wnote);
    if (!r.doc.isEmpty()) t.setBytes(9, r.doc);
    if (!r.pic.isEmpty()) t.setBytes(10, r.pic);
    t.post();
  }
  t.close();
}

// The interchange tests run this one interpreter path; when it is absent they are skipped, not
// failed.
QString python() { return QStringLiteral("/usr/bin/python3"); }

// True only when the interpreter exists and imports the module with exit code 0 within 30 seconds.
// "-W ignore" keeps warnings out of the run. Callers use a false result to skip their test.
bool pythonHas(const char* module) {
  if (!QFileInfo::exists(python())) return false;
  QProcess p;
  p.start(python(), {"-W", "ignore", "-c", QStringLiteral("import %1").arg(QLatin1String(module))});
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The script goes in with -c, so args become sys.argv[1] onward. A nonzero exit fails the current
// test and prints stderr, but stdout is still returned, so the caller goes on to its own checks.
QByteArray runPython(const QString& script, const QStringList& args) {
  QProcess p;
  p.start(python(), QStringList{"-W", "ignore", "-c", script} + args);
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  return p.readAllStandardOutput();
}

// A hash of the whole file's bytes, compared before and after an operation that must leave the
// file as it was.
std::uint64_t fileBytesHash(const QString& path) { return qHash(test::readAll(path)); }

}  // namespace

// Writes the three sample rows, then reads them back read-only, field by field, null flags
// included.
TEST(DbfRoundTrip, EveryTypeComesBackAsWritten) {
  const QString path = test::freshFolder("rt") + "/ALL.DBF";
  const auto rows = sampleRows();
  writeRows(path, rows);

  XbaseTable t;
  t.tableName = path;
  t.readOnly = true;
  t.open();
  ASSERT_EQ(t.recordCount(), 3);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // Record numbers are 1-based, so vector index i is record i + 1.
    t.goTo(std::uint32_t(i + 1));
    const Row& r = rows[i];
    EXPECT_EQ(t.asString(0), r.name);
    EXPECT_EQ(t.asString(1), r.wname.left(6));  // cut to the width of 6 characters
    EXPECT_EQ(t.isNull(2), !r.age);
    if (r.age) {
      EXPECT_EQ(t.asInteger(2), *r.age);
    }
    EXPECT_EQ(t.isNull(3), !r.score);
    if (r.score) {
      EXPECT_EQ(t.asFloat(3), *r.score);
    }
    EXPECT_EQ(t.isNull(4), !r.ok);
    if (r.ok) {
      EXPECT_EQ(t.asBoolean(4), *r.ok);
    }
    EXPECT_EQ(t.isNull(5), !r.born);
    if (r.born) {
      // Dates are whole day numbers and compare exactly. The stamp at 407 carries a day fraction,
      // so it is compared within 1e-9.
      EXPECT_EQ(t.value(5).number, *r.born);
    }
    EXPECT_EQ(t.isNull(6), !r.stamp);
    if (r.stamp) {
      EXPECT_NEAR(t.value(6).number, *r.stamp, 1e-9);
    }
    EXPECT_EQ(t.asString(7), r.note);
    EXPECT_EQ(t.asString(8), r.wnote);
    EXPECT_EQ(t.asBytes(9), r.doc);
    EXPECT_EQ(t.asBytes(10), r.pic);
  }
  // Type codes reported to the program: one per type.
  const int expected[] = {ftString,   ftWideString, ftInteger, ftFloat, ftBoolean, ftDate,
                          ftDateTime, ftMemo,       ftMemo,    ftBlob,  ftBlob};
  // Both memo kinds report ftMemo and both binary kinds report ftBlob, so the program sees fewer
  // type codes than the file stores.
  for (int i = 0; i < t.fieldCount(); ++i) EXPECT_EQ(t.field(i).typeCode(), expected[i]) << i;
  // The reported length is the declared width of 6, the same width that cut the wide text above.
  EXPECT_EQ(t.field(1).length(), 6);
}

// The date format and decimal separator are set before open and govern both the texts read and the
// texts parsed by setString. After open, record 1 is current.
TEST(DbfRoundTrip, TextsOfValuesFollowTheDateFormatAndSeparator) {
  const QString path = test::freshFolder("txt") + "/T.DBF";
  writeRows(path, sampleRows());
  XbaseTable t;
  t.tableName = path;
  t.dateFormat = "dd.MM.yyyy";
  t.decimalSeparator = u',';
  t.open();
  EXPECT_EQ(t.asString(3), "3,25");
  EXPECT_EQ(t.asString(4), "True");
  EXPECT_EQ(t.asString(5), "04.03.2021");
  // A date-time's text goes to the second, so the stored .250 seconds do not show.
  EXPECT_EQ(t.asString(6), "02.01.2020 03:04:05");
  t.edit();
  t.setString(5, "31.12.1999");
  t.setString(3, "1,5");
  t.post();
  EXPECT_EQ(t.asString(5), "31.12.1999");
  EXPECT_EQ(t.asFloat(3), 1.5);
  t.edit();
  // Text that does not parse as the field's type throws, and so does an impossible date such as 31
  // February. A throw does not end the edit: the setString and post that follow still work.
  EXPECT_THROW(t.setString(2, "twelve"), DbfError);
  EXPECT_THROW(t.setString(5, "31.02.1999"), DbfError);
  t.setString(2, "");  // an empty text empties a number
  t.post();
  EXPECT_TRUE(t.isNull(2));
}

// Reads our file with an outside reader. Its parser subclass decodes WNAME and WNOTE as UTF-16LE,
// returns DOC and the picture memo as hex, and reads the other memos as cp1252. Dates come out in
// ISO form and any other bytes value as hex, all printed as one JSON array.
TEST(DbfRoundTrip, IndependentReaderSeesOurValues) {
  if (!pythonHas("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
  const QString path = test::freshFolder("dbfread") + "/OURS.DBF";
  const auto rows = sampleRows();
  writeRows(path, rows);
  // Our Unicode fields carry UTF-16LE; a reader decodes them by that rule.
  const QString script = R"PY(
import sys, json, dbfread
from dbfread import FieldParser
class P(FieldParser):
    def parseC(self, field, data):
        if field.name in ('WNAME',):
            return data.decode('utf-16-le').rstrip(' \0')
        return FieldParser.parseC(self, field, data)
    def parseM(self, field, data):
        raw = self.get_memo(self._parse_memo_index(data))
        if raw is None: return None
        raw = bytes(raw)
        if field.name == 'WNOTE': return raw.decode('utf-16-le')
        if field.name in ('DOC',): return raw.hex()
        return raw.decode('cp1252')
    def parseP(self, field, data):
        raw = self.get_memo(self._parse_memo_index(data))
        return None if raw is None else bytes(raw).hex()
t = dbfread.DBF(sys.argv[1], parserclass=P, encoding='cp1252')
out = []
for r in t:
    out.append({k: (v.isoformat() if hasattr(v, 'isoformat') else (v.hex() if isinstance(v, bytes) else v)) for k, v in r.items()})
print(json.dumps(out))
)PY";
  // The table path becomes sys.argv[1] of the script.
  const QJsonArray got = QJsonDocument::fromJson(runPython(script, {path})).array();
  ASSERT_EQ(got.size(), 3);
  const QJsonObject r0 = got[0].toObject();
  EXPECT_EQ(r0["NAME"].toString(), rows[0].name);
  EXPECT_EQ(r0["WNAME"].toString(), rows[0].wname.left(6));
  EXPECT_EQ(r0["AGE"].toInt(), 42);
  EXPECT_EQ(r0["SCORE"].toDouble(), 3.25);
  EXPECT_EQ(r0["OK"].toBool(), true);
  EXPECT_EQ(r0["BORN"].toString(), "2021-03-04");
  // The fraction .250 survives as 250000 microseconds, so the stamp is stored at least to the
  // millisecond.
  EXPECT_EQ(r0["STAMP"].toString(), "2020-01-02T03:04:05.250000");
  EXPECT_EQ(r0["NOTE"].toString(), rows[0].note);
  EXPECT_EQ(r0["WNOTE"].toString(), rows[0].wnote);
  EXPECT_EQ(r0["DOC"].toString(), QString::fromLatin1(rows[0].doc.toHex()));
  EXPECT_EQ(r0["PIC"].toString(), QString::fromLatin1(allBytes().toHex()));
  // Record 2 is null in every nullable field: the null flags have one bit per nullable field,
  // in field order (7 fields: bits 0..6 set).
  const QJsonObject r1 = got[1].toObject();
  EXPECT_EQ(r1["_NullFlags"].toString(), "7f");
  // The full first record sets no bit. The reader shows the flags as a hidden field named
  // _NullFlags, and since it comes back as bytes the script hex-encodes it.
  EXPECT_EQ(r0["_NullFlags"].toString(), "00");
  const QJsonObject r2 = got[2].toObject();
  EXPECT_EQ(r2["AGE"].toInt(), -2147483647 - 1);
  // Day number 1.0 is the day after 1899-12-30, and 0.5 at 500 is noon of that day zero.
  EXPECT_EQ(r2["BORN"].toString(), "1899-12-31");
  EXPECT_EQ(r2["STAMP"].toString(), "1899-12-30T12:00:00");
  EXPECT_EQ(r2["NOTE"].toString(), QString(300, u'm'));
}

// The outside writer makes a Visual FoxPro table in cp1252 with numeric, integer, double, logical,
// date, date-time, memo, currency and nullable fields, then marks its second record deleted. We
// read it through the low-level DbfTable.
TEST(DbfRoundTrip, WeReadATableOfAnIndependentWriter) {
  if (!pythonHas("dbf")) GTEST_SKIP() << "python3-dbf is not installed";
  const QString path = test::freshFolder("pydbf") + "/FOREIGN.DBF";
  const QString script = R"PY(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'CODE C(10) NULL; QTY N(8,2) NULL; CNT I NULL; PRICE B NULL; FLAG L NULL; DAY D NULL; WHEN T NULL; NOTES M NULL; CASH Y NULL; NUL I NULL', dbf_type='vfp', codepage='cp1252')
t.open(mode=dbf.READ_WRITE)
t.append(('Zoë', 12.5, -7, 3.25, True, datetime.date(2021,3,4), datetime.datetime(2020,1,2,3,4,5), 'Ünïcode memo €', 12.5, dbf.Null))
t.append(('second', -0.5, 2147483646, -1e300, False, None, None, '', 0, 5))
dbf.delete(t[1])
t.close()
)PY";
  runPython(script, {path});
  DbfTable f;
  f.open(path, DbfTable::Access::ReadOnly, false);
  // DbfTable's count includes the deleted record. XbaseTable's recordCount leaves deleted records
  // out, as the pack test shows.
  ASSERT_EQ(f.recordCount(), 2u);
  const auto& fields = f.fields();
  ASSERT_EQ(fields.size(), 10u);
  const uchar* r = f.record(1);
  EXPECT_EQ(f.text(r, fields[0]), "Zoë");
  EXPECT_EQ(f.number(r, fields[1]), 12.5);
  // A numeric field with decimals reaches the program as ftFloat.
  EXPECT_EQ(fields[1].typeCode(), ftFloat);
  EXPECT_EQ(f.number(r, fields[2]), -7);
  EXPECT_EQ(f.number(r, fields[3]), 3.25);
  EXPECT_TRUE(f.logical(r, fields[4]));
  EXPECT_EQ(f.dayNumber(r, fields[5]), 44259.0);
  // 03:04:05 is 3 * 3600 + 4 * 60 + 5 = 11045 seconds into the day, with no fraction this time.
  EXPECT_NEAR(f.dayNumber(r, fields[6]), 43832.0 + 11045.0 / 86400.0, 1e-9);
  EXPECT_EQ(f.text(r, fields[7]), "Ünïcode memo €");
  EXPECT_EQ(f.number(r, fields[8]), 12.5);
  EXPECT_TRUE(f.isNull(r, fields[9]));
  EXPECT_FALSE(DbfTable::isDeleted(r));
  const uchar* r2 = f.record(2);
  // isDeleted is static and reads the mark from the record bytes alone. The deleted record's
  // values stay readable below.
  EXPECT_TRUE(DbfTable::isDeleted(r2));
  EXPECT_EQ(f.number(r2, fields[2]), 2147483646);
  EXPECT_EQ(f.number(r2, fields[3]), -1e300);
  EXPECT_TRUE(f.isNull(r2, fields[5]));
  EXPECT_EQ(f.number(r2, fields[9]), 5);
}

// Our table has memo width 0, so the width is left for create to settle. The outside tool appends
// one record, and XbaseTable must read it back, memo included.
TEST(DbfRoundTrip, IndependentWriterReadsBackWhatItWroteOverOurTable) {
  // Both directions through the independent tool: it appends to a table we made.
  if (!pythonHas("dbf")) GTEST_SKIP() << "python3-dbf is not installed";
  const QString path = test::freshFolder("pyapp") + "/MIXED.DBF";
  DbfTable::create(path, {{"CODE", DbfKind::Char, 8, 0, true},
                          {"N", DbfKind::Integer, 4, 0, true},
                          {"TEXT", DbfKind::Memo, 0, 0, true}});
  const QString script = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(mode=dbf.READ_WRITE)
t.append(('abc', 7, 'a memo'))
t.close()
)PY";
  runPython(script, {path});
  XbaseTable t;
  t.tableName = path;
  t.open();
  ASSERT_EQ(t.recordCount(), 1);
  EXPECT_EQ(t.asString(0), "abc");
  EXPECT_EQ(t.asInteger(1), 7);
  EXPECT_EQ(t.asString(2), "a memo");
}

// Record i gets a memo of 200 * i bytes of letter 'a' + i, so record 1 holds 200 'b'. Rewriting
// record 5's memo at 3000 bytes leaves its old block dead, and deleting records 2 and 4 leaves 1,
// 3 and 5.
TEST(DbfDeletion, PackRemovesDeletedRecordsAndKeepsMemos) {
  const QString path = test::freshFolder("pack") + "/P.DBF";
  DbfTable::create(
      path, {{"ID", DbfKind::Integer, 4, 0, false}, {"DOC", DbfKind::BinaryMemo, 0, 0, false}});
  XbaseTable t;
  t.tableName = path;
  t.exclusive = true;
  t.open();
  for (int i = 1; i <= 5; ++i) {
    t.append();
    t.setInteger(0, i);
    t.setBytes(1, QByteArray(200 * i, char('a' + i)));
    t.post();
  }
  // Rewriting a longer memo leaves dead space that pack reclaims.
  t.goTo(5);
  t.edit();
  t.setBytes(1, QByteArray(3000, 'z'));
  t.post();
  t.goTo(2);
  t.deleteRecord();
  EXPECT_EQ(t.recNo(), 3u);  // the cursor moves to the next case
  t.goTo(4);
  t.deleteRecord();
  EXPECT_EQ(t.recordCount(), 3);
  // recordCount skips deleted records while physicalRecordCount counts all five, and first/next
  // walks only the live ones.
  EXPECT_EQ(t.physicalRecordCount(), 5);
  std::vector<int> seen;
  for (t.first(); !t.eof(); t.next()) seen.push_back(int(t.asInteger(0)));
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 5}));
  // The memo file size is taken before pack so the shrink can be checked after reopening.
  const qint64 memoBefore = QFileInfo(t.file().memoPath()).size();

  // Pack runs on the underlying file while the table is open exclusive. The close and open that
  // follow reread the packed file.
  t.file().pack();
  t.close();
  t.open();
  EXPECT_EQ(t.physicalRecordCount(), 3);
  seen.clear();
  std::vector<QByteArray> docs;
  for (t.first(); !t.eof(); t.next()) {
    seen.push_back(int(t.asInteger(0)));
    docs.push_back(t.asBytes(1));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(docs[0], QByteArray(200, 'b'));
  EXPECT_EQ(docs[2], QByteArray(3000, 'z'));
  EXPECT_LT(QFileInfo(t.file().memoPath()).size(), memoBefore);
}

// Fills a table to kMaxTableFields nullable integers. The last nullBit is kMaxTableFields - 1, so
// null bits are numbered from 0 in field order.
TEST(DbfCreate, FieldLimitAndNames) {
  const QString dir = test::freshFolder("limit");
  std::vector<DbfFieldSpec> specs;
  for (int i = 0; i < kMaxTableFields; ++i)
    specs.push_back({QStringLiteral("F%1").arg(i), DbfKind::Integer, 4, 0, true});
  DbfTable::create(dir + "/MAX.DBF", specs);
  DbfTable t;
  t.open(dir + "/MAX.DBF", DbfTable::Access::ReadOnly, false);
  EXPECT_EQ(t.fieldCount(), kMaxTableFields);
  EXPECT_EQ(t.fields().back().nullBit, kMaxTableFields - 1);
  specs.push_back({"ONEMORE", DbfKind::Integer, 4, 0, false});
  // One field over the limit throws, and no file is left behind.
  EXPECT_THROW(DbfTable::create(dir + "/TOOMANY.DBF", specs), DbfError);
  EXPECT_FALSE(QFileInfo::exists(dir + "/TOOMANY.DBF"));
  // A name may not start with a digit, and names differing only in case count as duplicates.
  EXPECT_THROW(DbfTable::create(dir + "/BAD.DBF", {{"1ABC", DbfKind::Char, 5, 0, false}}),
               DbfError);
  EXPECT_THROW(DbfTable::create(dir + "/DUP.DBF", {{"A", DbfKind::Char, 5, 0, false},
                                                   {"a", DbfKind::Char, 5, 0, false}}),
               DbfError);
}

// 200 wide characters at UTF-16LE take 400 bytes, more than one width byte holds. Writing 250
// characters keeps only the first 200.
TEST(DbfCreate, LongUnicodeFieldsUseTheHighWidthByte) {
  const QString path = test::freshFolder("long") + "/L.DBF";
  DbfTable::create(path, {{"LONGTEXT", DbfKind::WideChar, 200, 0, true}});
  XbaseTable t;
  t.tableName = path;
  t.open();
  EXPECT_EQ(t.field(0).length(), 200);
  t.append();
  t.setString(0, QString(250, u'ü'));
  t.post();
  EXPECT_EQ(t.asString(0), QString(200, u'ü'));
}

// Records hold (Müller, 10, 0.0), (x, 20, null) and (long name, 30, 3.0), each with its own doc
// memo, and record 2 is then deleted. The plan adds R3C_N0 at position 1 and NEWNUM at the end,
// removes C, turns A into a wide NAME and B into a 5-character text. Change lists start each entry
// with the old name.
TEST(DbfRestructure, AddDeleteChangeMoveKeepEveryValue) {
  const QString path = test::freshFolder("rs") + "/HLDPROJ.DBF";
  DbfTable::create(path, {{"A", DbfKind::Char, 10, 0, true},
                          {"B", DbfKind::Integer, 4, 0, true},
                          {"C", DbfKind::Double, 8, 2, true},
                          {"DOC", DbfKind::BinaryMemo, 0, 0, false}});
  {
    XbaseTable t;
    t.tableName = path;
    t.exclusive = true;
    t.open();
    const char* names[] = {"Müller", "x", "long name"};
    for (int i = 0; i < 3; ++i) {
      t.append();
      t.setString(0, QString::fromUtf8(names[i]));
      t.setInteger(1, 10 * (i + 1));
      if (i != 1) t.setFloat(2, 1.5 * i);
      t.setBytes(3, QByteArray("doc ") + QByteArray::number(i));
      t.post();
    }
    t.goTo(2);
    t.deleteRecord();
  }
  RestructurePlan plan;
  plan.add = parseFieldList("R3C_N0,C,12,(1);NEWNUM,INTEGER,4,NULL;", false);
  plan.remove = QStringList{"C"};
  plan.change = parseFieldList("A,NAME,NVARCHAR,20;B,B,Char,5", true);
  restructureTable(path, plan);

  DbfTable f;
  f.open(path, DbfTable::Access::ReadOnly, false);
  QStringList names;
  for (const auto& fld : f.fields()) names << fld.name;
  // Position 1 puts R3C_N0 first, and NEWNUM, with no position, goes last.
  EXPECT_EQ(names, (QStringList{"R3C_N0", "NAME", "B", "DOC", "NEWNUM"}));
  EXPECT_EQ(f.fields()[1].kind, DbfKind::WideChar);
  EXPECT_EQ(f.fields()[2].kind, DbfKind::Char);
  ASSERT_EQ(f.recordCount(), 3u);  // record numbers stay: the deleted one is kept
  EXPECT_TRUE(DbfTable::isDeleted(f.record(2)));
  EXPECT_EQ(f.text(f.record(1), f.fields()[1]), "Müller");
  // B was converted to text: the integer 30 reads back as "30".
  EXPECT_EQ(f.text(f.record(3), f.fields()[2]), "30");
  EXPECT_EQ(f.memoBytes(f.record(3), f.fields()[3]), QByteArray("doc 2"));
  EXPECT_TRUE(f.isNull(f.record(1), f.fields()[4]));
  EXPECT_TRUE(f.isEmpty(f.record(1), f.fields()[0]));
  // No backup file stays beside the restructured table.
  EXPECT_FALSE(QFileInfo::exists(path + ".BAK"));
  f.close();

  // A move alone: the field goes to the position given.
  RestructurePlan move;
  // Position 2 is 1-based, so NEWNUM lands at index 1 and NAME moves to index 2.
  move.change = parseFieldList("NEWNUM,NEWNUM,I,4,NULL,(2)", true);
  restructureTable(path, move);
  DbfTable g;
  g.open(path, DbfTable::Access::ReadOnly, false);
  EXPECT_EQ(g.fields()[1].name, "NEWNUM");
  EXPECT_EQ(g.fields()[2].name, "NAME");
  EXPECT_EQ(g.text(g.record(3), g.fields()[2]), "long name");
}

// A plan naming a field the table lacks throws, whether the name is in remove or in change. The
// table's bytes stay the same, and no other file appears in the folder.
TEST(DbfRestructure, UnknownFieldsAreRefusedAndTheTableStays) {
  const QString path = test::freshFolder("rsbad") + "/T.DBF";
  DbfTable::create(path, {{"A", DbfKind::Char, 10, 0, true}});
  const auto before = fileBytesHash(path);
  RestructurePlan plan;
  plan.remove = QStringList{"NOPE"};
  EXPECT_THROW(restructureTable(path, plan), DbfError);
  plan.remove.clear();
  plan.change = parseFieldList("NOPE,X,I", true);
  EXPECT_THROW(restructureTable(path, plan), DbfError);
  EXPECT_EQ(fileBytesHash(path), before);
  EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"T.DBF"});
}

// Rewrites and bulk updates write records in runs; a table larger than one run checks that
// no record is lost, doubled or shifted at the seams, and that a failure mid-run keeps what
// came before it.
TEST(DbfRestructure, ManyRecordsCrossTheWriteRunsIntact) {
  const QString path = test::freshFolder("rsmany") + "/MANY.DBF";
  DbfTable::create(path,
                   {{"N", DbfKind::Integer, 4, 0, true}, {"T", DbfKind::Char, 200, 0, false}});
  constexpr std::uint32_t kRecords = 12000;  // about 2.3 MB: three runs of 1 MB
  // Deleted records sit at the first, a middle and the last position, so both ends of the file are
  // covered.
  const std::vector<std::uint32_t> deleted = {1, 5000, kRecords};
  {
    XbaseTable t;
    t.tableName = path;
    t.exclusive = true;
    t.open();
    for (std::uint32_t i = 1; i <= kRecords; ++i) {
      t.append();
      t.setInteger(0, i);
      t.setString(1, "t" + QString::number(i));
      t.post();
    }
    for (std::uint32_t r : deleted) {
      t.goTo(r);
      t.deleteRecord();
    }
  }
  RestructurePlan plan;
  plan.add = parseFieldList("M,INTEGER,4,NULL", false);
  // The added nullable M becomes field index 2, null in every record.
  restructureTable(path, plan);

  XbaseTable t;
  t.tableName = path;
  t.exclusive = true;
  t.open();
  ASSERT_EQ(t.physicalRecordCount(), int(kRecords));
  std::vector<std::uint32_t> all;
  for (std::uint32_t r = 1; r <= kRecords; ++r) all.push_back(r);
  all.push_back(7);  // a record again: it sees what the sweep wrote
  // updateRecords makes each listed record current and calls the callback. In the first sweep M is
  // null, so it becomes 2 * N; for record 7, that is 14. Its second visit finds 14 and adds 1,
  // giving the 15 expected below. Deleted records are written too.
  t.updateRecords(all, [&](std::uint32_t) {
    t.setInteger(2, t.isNull(2) ? t.asInteger(0) * 2 : t.asInteger(2) + 1);
  });
  // A write failing mid-run: the records before it are kept, those after are not reached.
  EXPECT_THROW(t.updateRecords(all,
                               [&](std::uint32_t r) {
                                 if (r == 6000) throw DbfError("x", "stop");
                                 t.setString(1, "u" + QString::number(r));
                               }),
               DbfError);
  t.close();

  DbfTable f;
  f.open(path, DbfTable::Access::ReadOnly, false);
  ASSERT_EQ(f.recordCount(), kRecords);
  // Header, records and the end mark, nothing else.
  const QByteArray bytes = test::readAll(path);
  // Bytes 8 and 9 hold the header length, little-endian.
  const int headerLength = uchar(bytes[8]) | (uchar(bytes[9]) << 8);
  // The file is exactly the header, kRecords records and one end mark: no record doubled or lost.
  EXPECT_EQ(bytes.size(), headerLength + qint64(f.recordLength()) * kRecords + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
  const auto& fields = f.fields();
  int wrong = 0;
  for (std::uint32_t r = 1; r <= kRecords; ++r) {
    const uchar* rec = f.record(r);
    const bool isDeleted = std::find(deleted.begin(), deleted.end(), r) != deleted.end();
    // Every record is checked for its deletion mark, its number, its text after the failed sweep
    // and its M value.
    const double m = r == 7 ? 15 : 2.0 * r;
    const QString text = (r < 6000 ? "u" : "t") + QString::number(r);
    if (DbfTable::isDeleted(rec) != isDeleted || f.number(rec, fields[0]) != r ||
        f.text(rec, fields[1]) != text || f.number(rec, fields[2]) != m)
      ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

// Each text parses to one entry. An omitted length or decimals count becomes 0, NULL makes the
// field nullable, and (n) gives a 1-based position, 0 meaning none. Type words are read without
// regard to case and include aliases such as NVARCHAR, B, TimeStamp, IMAGE and NMEMO, and spaces
// before a number or NULL are allowed.
TEST(DbfFieldList, Grammar) {
  struct Case {
    const char* text;
    bool change;
    const char* name;
    DbfKind kind;
    int length, decimals;
    bool nullable;
    int position;
  } cases[] = {
      {"NAME,NVARCHAR,80,0,NULL;", false, "NAME", DbfKind::WideChar, 80, 0, true, 0},
      {"AGE,I,4,0,NULL;", false, "AGE", DbfKind::Integer, 4, 0, true, 0},
      {"SCORE,DOUBLE,8,2,NULL;", false, "SCORE", DbfKind::Double, 8, 2, true, 0},
      {"TEXT,BINARY,10,0;", false, "TEXT", DbfKind::BinaryMemo, 10, 0, false, 0},
      {"R3C_N0,C,12,(1)", false, "R3C_N0", DbfKind::Char, 12, 0, false, 1},
      {"X,B, NULL;", false, "X", DbfKind::Double, 0, 0, true, 0},
      {"X,TimeStamp,NULL;", false, "X", DbfKind::DateTime, 0, 0, true, 0},
      {"X,Char, 30,NULL;", false, "X", DbfKind::Char, 30, 0, true, 0},
      {"X,IMAGE,10", false, "X", DbfKind::Picture, 10, 0, false, 0},
      {"X,NMEMO,10", false, "X", DbfKind::WideMemo, 10, 0, false, 0},
      {"X,LOGICAL,1,NULL", false, "X", DbfKind::Logical, 1, 0, true, 0},
      {"OLD,NEW,double,10,2,NULL,(3)", true, "NEW", DbfKind::Double, 10, 2, true, 3},
      {"OLD,NEW,Integer,4,NULL", true, "NEW", DbfKind::Integer, 4, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto entries = parseFieldList(QString::fromLatin1(c.text), c.change);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QLatin1String(c.name));
    EXPECT_EQ(entries[0].spec.kind, c.kind);
    EXPECT_EQ(entries[0].spec.length, c.length);
    EXPECT_EQ(entries[0].spec.decimals, c.decimals);
    EXPECT_EQ(entries[0].spec.nullable, c.nullable);
    EXPECT_EQ(entries[0].position, c.position);
    if (c.change) {
      EXPECT_EQ(entries[0].oldName, "OLD");
    }
  }
  // Empty entries between or after semicolons are ignored, so this text yields two fields.
  EXPECT_EQ(parseFieldList("A,C,5;B,I;;", false).size(), 2u);
  // Rejected in turn: an unknown type, a missing type, a non-numeric length, too many numbers, and
  // position 0.
  for (const char* bad : {"A,WHATEVER,5;", "A;", "A,C,five;", "A,C,1,2,3;", "A,C,(0);"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(parseFieldList(QString::fromLatin1(bad), false), DbfError);
  }
}

// --- Damaged and foreign files --------------------------------------------------------------

namespace {

// Three records, each with a memo of 100 copies of 'a', 'b' or 'c'. The memo file GOOD.FPT sits
// beside the table.
QString makeSmallTable(const QString& dir) {
  const QString path = dir + "/GOOD.DBF";
  DbfTable::create(path, {{"N", DbfKind::Integer, 4, 0, false}, {"M", DbfKind::Memo, 0, 0, false}});
  XbaseTable t;
  t.tableName = path;
  t.open();
  for (int i = 0; i < 3; ++i) {
    t.append();
    t.setInteger(0, i);
    t.setString(1, QString(100, QChar(u'a' + i)));
    t.post();
  }
  return path;
}

}  // namespace

// Each case goes in its own folder under the same file names, so every error message must name the
// file, contain a phrase for the fault, and leave the table's bytes alone even though the open
// asked for exclusive write access.
TEST(DbfDamage, ClearErrorsAndTheFileIsLeftAlone) {
  const QString dir = test::freshFolder("damage");
  const QString good = makeSmallTable(dir);
  const QByteArray dbf = test::readAll(good);
  const QByteArray fpt = test::readAll(dir + "/GOOD.FPT");

  struct Case {
    const char* name;
    QByteArray dbf;
    QByteArray fpt;  // empty: no memo file
    const char* problem;
  };
  QByteArray badHeader = dbf;
  // Setting bytes 8 and 9 to 0xFF gives a header length of 0xFFFF.
  badHeader[8] = char(0xFF);
  badHeader[9] = char(0xFF);
  QByteArray badType = dbf;
  // The first field descriptor starts at byte 32. Its type letter is at offset 11 and its width at
  // offset 16, where the integer's width of 4 becomes 7.
  badType[32 + 11] = 'X';
  QByteArray badWidth = dbf;
  badWidth[32 + 16] = 7;
  const std::vector<Case> cases = {
      {"EMPTY", QByteArray(), fpt, "shorter than a table header"},
      {"PNG", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(100, 'x'), fpt,
       "not a dBASE or Visual FoxPro table"},
      {"SHORT", dbf.left(dbf.size() - 20), fpt, "truncated"},
      {"HEADER", badHeader, fpt, "damaged header"},
      {"TYPE", badType, fpt, "unknown type"},
      {"WIDTH", badWidth, fpt, "width 7"},
      {"NOMEMO", dbf, QByteArray(), "memo file GOOD"},
      {"MEMOHEAD", dbf, fpt.left(100), "no complete header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString sub = dir + "/" + c.name;
    QDir().mkpath(sub);
    test::writeAll(sub + "/GOOD.DBF", c.dbf);
    // An empty fpt writes no memo file, which is the NOMEMO case.
    if (!c.fpt.isNull() && !c.fpt.isEmpty()) test::writeAll(sub + "/GOOD.FPT", c.fpt);
    DbfTable t;
    try {
      t.open(sub + "/GOOD.DBF", DbfTable::Access::ReadWrite, true);
      ADD_FAILURE() << "opened a damaged table";
    } catch (const DbfError& e) {
      const QString msg = QString::fromStdString(e.what());
      EXPECT_TRUE(msg.contains("GOOD.")) << msg.toStdString();
      EXPECT_TRUE(msg.contains(QLatin1String(c.problem))) << msg.toStdString();
    }
    EXPECT_EQ(test::readAll(sub + "/GOOD.DBF"), c.dbf);
  }
}

// Cutting 150 bytes off the memo file damages only the last memo. The open still succeeds and
// record 1's memo reads; the failure comes when record 3's memo is read, and its message names the
// memo file.
TEST(DbfDamage, MemoPointersPastTheEndFailWhenRead) {
  const QString dir = test::freshFolder("memodamage");
  const QString good = makeSmallTable(dir);
  const QByteArray fpt = test::readAll(dir + "/GOOD.FPT");
  test::writeAll(dir + "/GOOD.FPT", fpt.left(fpt.size() - 150));  // last memo cut
  XbaseTable t;
  t.tableName = good;
  t.open();
  EXPECT_EQ(t.asString(1), QString(100, u'a'));
  t.goTo(3);
  try {
    (void)t.asString(1);
    ADD_FAILURE() << "read past the end";
  } catch (const DbfError& e) {
    EXPECT_TRUE(QString::fromStdString(e.what()).contains("GOOD.FPT")) << e.what();
  }
}

// While a is open exclusive, any other open throws, even a read-only one; after a closes, b opens
// and sees all three records.
TEST(DbfLocking, AnExclusiveOpenKeepsOthersOut) {
  const QString path = makeSmallTable(test::freshFolder("lock"));
  DbfTable a;
  a.open(path, DbfTable::Access::ReadWrite, true);
  DbfTable b;
  EXPECT_THROW(b.open(path, DbfTable::Access::ReadOnly, false), DbfError);
  a.close();
  b.open(path, DbfTable::Access::ReadOnly, false);
  EXPECT_EQ(b.recordCount(), 3u);
}

// Appends in a run leave the header's count behind until the run ends; the records are there
// all the while, and a close ends a run left open.
TEST(DbfAppendRun, TheCountFollowsAtTheEnd) {
  const QString path = test::freshFolder("run") + "/R.DBF";
  DbfTable::create(path, {{"ID", DbfKind::Integer, 4, 0, false}});
  // Reads the record count from bytes 4 to 7 of the header, little-endian, through a separate file
  // handle, so it sees only what is on disk.
  auto countOnDisk = [&] {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray h = f.read(8);
    return std::uint32_t(uchar(h[4]) | uchar(h[5]) << 8 | uchar(h[6]) << 16 | uchar(h[7]) << 24);
  };
  XbaseTable t;
  t.tableName = path;
  t.exclusive = true;
  t.open();
  auto add = [&](int id) {
    t.append();
    t.setInteger(0, id);
    t.post();
  };
  add(1);
  EXPECT_EQ(countOnDisk(), 1u);
  // Runs nest: two begins need two ends before the header count is written.
  t.file().beginAppendRun();
  t.file().beginAppendRun();
  add(2);
  add(3);
  EXPECT_EQ(countOnDisk(), 1u);
  t.goTo(3);  // an appended record reads back at once
  EXPECT_EQ(t.asInteger(0), 3);
  t.file().endAppendRun();
  EXPECT_EQ(countOnDisk(), 1u);  // the outer run goes on
  t.file().endAppendRun();
  EXPECT_EQ(countOnDisk(), 3u);
  add(4);
  EXPECT_EQ(countOnDisk(), 4u);

  t.file().beginAppendRun();
  add(5);
  // Closing ends the open run and writes the count of 5.
  t.close();
  EXPECT_EQ(countOnDisk(), 5u);
  t.open();
  add(6);  // the run ended with the close
  EXPECT_EQ(countOnDisk(), 6u);
  std::vector<int> seen;
  for (t.first(); !t.eof(); t.next()) seen.push_back(int(t.asInteger(0)));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// The quick reader of numeric date formats against Qt's parser: a table of the cases that
// decide (digit counts, signs, blanks, other characters, impossible dates, two-digit years)
// and mutated dates of several formats, each compared with QDate::fromString.
TEST(DateText, ReadsAsQtReadsEveryText) {
  // Each case gives the date expected in ISO form, or "" when the text must be refused. MM refuses
  // a single digit while d and M take one or two, spaces at either end are refused, and a
  // two-digit year 19 reads as 1919.
  struct Case {
    const char *text, *format, *iso;  // iso: "" when no date
  };
  const Case cases[] = {
      {"10/01/2019", "MM/dd/yyyy", "2019-10-01"},
      {"2019-10-01", "MM/dd/yyyy", ""},
      {"1/1/2019", "MM/dd/yyyy", ""},
      {"1/1/2019", "d/M/yyyy", "2019-01-01"},
      {"01/1/2019", "d/M/yyyy", "2019-01-01"},
      {"10/01/19", "dd/MM/yy", "1919-01-10"},
      {"02/30/2019", "MM/dd/yyyy", ""},
      {" 10/01/2019", "MM/dd/yyyy", ""},
      {"10/01/2019 ", "MM/dd/yyyy", ""},
      {"10/01/20199", "MM/dd/yyyy", ""},
      {"01.10.2019", "dd.MM.yyyy", "2019-10-01"},
      {"01 Oct 2019", "dd MMM yyyy", "2019-10-01"},
  };
  for (const Case& c : cases) {
    const QDate d = dateFromText(QString::fromLatin1(c.text), QString::fromLatin1(c.format));
    EXPECT_EQ(d.isValid() ? d.toString(Qt::ISODate) : QString(), QString::fromLatin1(c.iso))
        << c.text << " " << c.format;
  }
  const char* formats[] = {"MM/dd/yyyy", "dd.MM.yyyy", "d/M/yyyy", "yyyy-MM-dd",
                           "dd/MM/yy",   "M/d/yy",     "yy.MM.dd", "d-M-yyyy"};
  // Digits appear twice so mutations mostly change or add digits, with separators, signs, a blank
  // and a letter mixed in.
  const char alphabet[] = "01234567890123456789/.-+ x";
  unsigned seed = 7;
  // A fixed linear congruential generator seeded with 7, so every run mutates the same texts and a
  // failure repeats.
  auto next = [&seed](unsigned range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  int differ = 0;
  for (const char* f : formats) {
    const QString format = QString::fromLatin1(f);
    for (int k = 0; k < 3000; ++k) {
      // Years from 1890 to 2109 and days up to 28, so every generated date exists before it is
      // mutated.
      QString t =
          QDate(1890 + int(next(220)), 1 + int(next(12)), 1 + int(next(28))).toString(format);
      // Zero to two mutations, each an insert, a removal or a replacement of one character at a
      // random place.
      for (unsigned m = next(3); m > 0; --m) {
        const int at = int(next(unsigned(t.size())));
        const QChar c = QLatin1Char(alphabet[next(sizeof alphabet - 1)]);
        switch (next(3)) {
          case 0:
            t.insert(at, c);
            break;
          case 1:
            t.remove(at, 1);
            break;
          default:
            t[at] = c;
        }
      }
      // Every difference from Qt's parser is counted, but only the first five are reported, to
      // keep the output short.
      if (dateFromText(t, format) != QDate::fromString(t, format) && ++differ <= 5)
        ADD_FAILURE() << qPrintable(t) << " " << f;
    }
  }
  EXPECT_EQ(differ, 0);
}
