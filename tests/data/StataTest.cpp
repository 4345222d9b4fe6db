// Stata data files: reference files of other writers, round trips of our writer, cell reads
// and writes, long strings, the case filter, names, hostile files and the data module's Stata
// backend.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <functional>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/StataCases.h"
#include "data/StataGrid.h"
#include "data/StataLayout.h"
#include "data/StataObj2.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "services/MissingValues.h"

using namespace vx;

namespace {

// A private copy of a fixture (files are opened for writing).
QString copyOf(const QString& name) {
  // QFile::copy fails when the target exists, so an earlier copy is removed first. Setting the
  // owner bits makes the copy writable even when the fixture itself is read-only.
  const QString path = test::freshFolder("stata") + "/" + name;
  QFile::remove(path);
  EXPECT_TRUE(QFile::copy(test::fixture("stata/" + name), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  return path;
}

// All cells of all cases as text ("|" between variables, one line per case).
QStringList cellTexts(TStataObj& s, bool labels = false) {
  // Reading starts at First and stops at StataEof, so s is left at the end. labels is passed to
  // ReadVarAsString to get label texts in place of values.
  QStringList lines;
  for (s.First(); !s.StataEof; s.Next()) {
    QStringList cells;
    for (int i = 0; i < s.NbVar; ++i) cells << s.ReadVarAsString(i, labels);
    lines << cells.join(u'|');
  }
  return lines;
}

// Expected values of the pandas files (make_fixtures.py), short date format MM/dd/yyyy.
const QString kLong = QString(300, u'x') + QStringLiteral("\u00e9");
// kLong is the doc text of case 1 in the newer fixtures: 300 letters and one non-ASCII letter.
// Missing cells read as empty text; for example, row 2 lacks f64, row 3 lacks name, f32 and t, and
// row 4 lacks d.
const QStringList kPandasRows = {
    "alpha|1|100000|1.5|3.14159|01/01/2020|01/01/2020 12:34:56",
    "B\u00eate|2|-7|-2.25||12/31/1959|12/31/1959 00:00:00",
    "|1|2147483620||-10000000000|01/01/1960|",
    "gamma|-5|0|3|0.5||01/01/1960 00:00:01",
};

class StataTest : public ::testing::Test {
 protected:
  // Date cells are compared as text, so the short date format is fixed to the MM/dd/yyyy the
  // expected rows use.
  void SetUp() override { DM().ShortDateFormat = QStringLiteral("MM/dd/yyyy"); }
  // Records the messages shown during a test. Tests read them with texts(kind) and clear shown
  // between rounds.
  test::ScopedInteraction script_;
};

// --- Reference files --------------------------------------------------------------------------

TEST_F(StataTest, PandasFilesOfThreeReleasesReadAlike) {
  // Expected StataVersion and variable count for each fixture. The two newer files add a strL doc
  // column, and the newest adds a variable with a UTF-8 name.
  struct Row {
    const char* file;
    int version;
    int k;
  } rows[] = {{"ref114.dta", 8, 7}, {"ref117.dta", 13, 8}, {"ref118.dta", 14, 9}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    TStataObj s;
    ASSERT_TRUE(s.OpenStataFile(copyOf(r.file)));
    EXPECT_EQ(s.StataVersion, r.version);
    EXPECT_EQ(s.NbVar, r.k);
    EXPECT_EQ(s.NbRecords, 4);
    QStringList names;
    s.GetVarList(names);
    EXPECT_EQ(names.mid(0, 7), (QStringList{"name", "grp", "n32", "f32", "f64", "d", "t"}));
    EXPECT_EQ(s.varList[0].vdesc, "The name");
    EXPECT_EQ(s.varList[4].vdesc, "A double");
    EXPECT_EQ(s.varList[5].VarType, vtDate);
    EXPECT_EQ(s.varList[6].VarType, vtDateTime);
    EXPECT_EQ(s.varList[1].valueLabelName, "grp");
    ASSERT_EQ(s.AllLabelLists.count("grp"), 1u);
    EXPECT_EQ(s.AllLabelLists["grp"].size(), 2u);

    QStringList rowsRead = cellTexts(s);
    // Only the first seven cells of each case are compared, since those variables are present in
    // all three files.
    for (QString& line : rowsRead) line = line.section(u'|', 0, 6);
    EXPECT_EQ(rowsRead, kPandasRows);
    s.First();
    EXPECT_EQ(s.ReadVarAsString("GRP", true), "one");  // names ignore case
    if (r.k > 7) {
      QStringList docs;
      for (s.First(); !s.StataEof; s.Next()) docs << s.ReadVarAsString("doc");
      EXPECT_EQ(docs, (QStringList{kLong, "short", "", "short"}));
    }
    if (r.k > 8) {
      EXPECT_EQ(s.varList[8].vname, QStringLiteral("Gr\u00f6\u00dfe"));  // UTF-8 names kept
      // GoToRecord counts cases from 1, so 4 is the last case.
      s.GoToRecord(4);
      EXPECT_EQ(s.ReadVarAsInteger(8), 4);
    }
  }
}

// Release 113 is read as version 8, the same as 114. Missing cells read as empty text or, with
// labels on, as "Missing".
TEST_F(StataTest, Release113ByHand) {
  TStataObj s;
  s.OpenStataFile(copyOf("ref113.dta"));
  EXPECT_EQ(s.StataVersion, 8);
  EXPECT_EQ(s.varList[0].vdesc, QStringLiteral("caf\u00e9"));  // ANSI
  EXPECT_EQ(cellTexts(s), (QStringList{QStringLiteral("\u00e9t\u00e9|7|"), "ab||-42"}));
  EXPECT_EQ(cellTexts(s, true),
            (QStringList{QStringLiteral("\u00e9t\u00e9|seven|Missing"), "ab|Missing|-42"}));
  s.First();
  // By default a missing integer reads as the program's IntegerMissingCode. With the second
  // argument true, the stored number comes back instead.
  EXPECT_EQ(s.ReadVarAsInteger(2), IntegerMissingCode);
  EXPECT_EQ(s.ReadVarAsInteger(2, true), 2147483621);
  EXPECT_EQ(s.ReadVarAsFloat(1), 7.0);
}

TEST_F(StataTest, RefusedFilesSayWhy) {
  struct Row {
    const char* file;
    const char* message;
  } rows[] = {{"release119.dta", "Invalid file or version."}, {"bigendian114.dta", "big-endian"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    TStataObj s;
    try {
      s.OpenStataFile(copyOf(r.file));
      ADD_FAILURE() << "opened";
    } catch (const StataFileError& e) {
      EXPECT_TRUE(e.text().contains(r.message)) << e.text().toStdString();
    }
    // A refused file leaves no file name behind in the object.
    EXPECT_TRUE(s.StataFilename.isEmpty());
  }
}

// --- Writer round trips ------------------------------------------------------------------------

// Writes every kind with labels (one list all empty), three cases.
void writeSample(const QString& path, int version) {
  // The last AddVariable argument is the width for strings and the number of decimals for float
  // and double, as the formats read back show: width 6 gives %6s, and 2 decimals give %10.2f.
  // Variables are later addressed by name or by their 0-based position.
  TStataObj w;
  w.CreateStataFile(path, version);
  w.AddVariable("s", "a string", vtString, 6);
  w.AddVariable("b", "", vtbyte, 0);
  w.AddVariable("i", "", vtSmallInt, 0);
  w.AddVariable("l", "labelled", vtLongInt, 0);
  w.AddVariable("f", "", vtFloat, 2);
  w.AddVariable("g", "", vtDouble, 3);
  w.AddVariable("d", "", vtDate, 0);
  w.AddVariable("t", "", vtDateTime);
  w.AddVariable("e", "", vtLongInt, 0);
  if (version >= 13) w.AddVariable("doc", "", vtStringL);
  w.AddLabel("yesno", 1, "no");
  w.AddLabel("yesno", 2, QStringLiteral("oui \u00e9"));
  w.AssociateLabelList("l", "yesno");
  w.AddLabel("blank", 1, " ");
  w.AddLabel("blank", 1, "");  // removes the entry again
  // A list whose labels have empty texts, set directly, keeps both entries, unlike AddLabel with
  // empty text above.
  w.AllLabelLists["empty"] = {{1, ""}, {2, ""}};
  w.AssociateLabelList("e", "empty");
  w.StoreHeader(0);
  for (int c = 1; c <= 3; ++c) {
    w.Append();
    if (c == 3) {  // missing everywhere
      w.Post(true);
      continue;
    }
    // "toolongtext" exceeds the width of 6 and reads back as "toolon".
    EXPECT_TRUE(w.SaveAsString("s", c == 1 ? QStringLiteral("\u00e9t\u00e9") : "toolongtext"));
    EXPECT_TRUE(w.SaveAsInteger("b", c == 1 ? -5 : 100));
    EXPECT_TRUE(w.SaveAsInteger("i", -32767));
    EXPECT_TRUE(w.SaveAsInteger("l", c));
    EXPECT_TRUE(w.SaveAsDouble("f", 1.25));
    EXPECT_TRUE(w.SaveAsDouble("g", -1e300));
    EXPECT_TRUE(w.SaveAsDate("d", 43831.75));  // 2020-01-01 18:00
    EXPECT_TRUE(w.SaveAsDate("t", 21915.0));   // 1959-12-31 00:00
    EXPECT_TRUE(w.SaveAsInteger("e", 2));
    if (version >= 13) {
      EXPECT_TRUE(w.SaveAsString("doc", QString(5000, u'z') + "end"));
    }
    w.Post(true);
  }
  // Every writer in these tests stores the header before the first case and finalizes after the
  // last Post. The reads open the closed file anew.
  w.FinalizeStataFile(true);
  w.CloseStataFile();
}

TEST_F(StataTest, WrittenFilesReadBackWhole) {
  for (int version : {8, 13, 14}) {
    SCOPED_TRACE(version);
    const QString path = test::freshFolder("rt") + QStringLiteral("/v%1.dta").arg(version);
    writeSample(path, version);
    TStataObj s;
    s.OpenStataFile(path);
    EXPECT_EQ(s.StataVersion, version);
    EXPECT_EQ(s.NbRecords, 3);
    QStringList formats, names;
    for (const TVarInfo& v : s.varList) formats << v.vformat, names << v.vname;
    // The labelled columns l and e get the left-aligned %-8.0g, and the strL gets %10s.
    QStringList expectedFormats = {"%6s",    "%8.0g", "%8.0g", "%-8.0g", "%10.2f",
                                   "%10.3f", "%td",   "%tc",   "%-8.0g"};
    if (version == 8) expectedFormats[7] = "%td";  // no date-times in release 113
    if (version >= 13) expectedFormats << "%10s";
    EXPECT_EQ(formats, expectedFormats);
    EXPECT_EQ(s.varList[3].valueLabelName, "yesno");
    EXPECT_EQ(s.varList[0].vdesc, "a string");
    EXPECT_EQ(s.AllLabelLists.count("blank"), 1u);
    EXPECT_TRUE(s.AllLabelLists["blank"].empty());
    ASSERT_EQ(s.AllLabelLists["empty"].size(), 2u);
    EXPECT_EQ(s.AllLabelLists["empty"][1].vlNum, 2);
    // Release 113 has no date-time, so t reads as a date without a time.
    const QString t1 = version == 8 ? "12/31/1959" : "12/31/1959 00:00:00";
    QString first =
        QStringLiteral("\u00e9t\u00e9|-5|-32767|1|1.25|-1e+300|01/01/2020|") + t1 + "|2";
    QString second = QStringLiteral("toolon|100|-32767|2|1.25|-1e+300|01/01/2020|") + t1 + "|2";
    // The all-missing case reads as nine empty cells joined by "|".
    QString third = "||||||||";
    if (version >= 13) {
      first += "|" + QString(5000, u'z') + "end";
      second += "|" + QString(5000, u'z') + "end";
      third += "|";
    }
    EXPECT_EQ(cellTexts(s), (QStringList{first, second, third}));
    s.First();
    EXPECT_EQ(s.ReadVarAsString(3, true), "no");
    s.Next();
    EXPECT_EQ(s.ReadVarAsString(3, true), QStringLiteral("oui \u00e9"));
    s.Next();  // the row of missing codes
    EXPECT_EQ(s.ReadVarAsString(3, true), "Missing");
    // Raw reads of the all-missing case return the stored missing codes: 101 for byte, 32741 for
    // int, 2147483621 for long, 2^127 for float and 2^1023 for double. The range test below
    // refuses these numbers as values.
    EXPECT_EQ(s.ReadVarAsInteger(1, true), 101);
    EXPECT_EQ(s.ReadVarAsInteger(2, true), 32741);
    EXPECT_EQ(s.ReadVarAsInteger(3, true), 2147483621);
    EXPECT_EQ(s.ReadVarAsFloat(4, true), std::ldexp(1.0, 127));
    EXPECT_EQ(s.ReadVarAsFloat(5, true), std::ldexp(1.0, 1023));
  }
}

TEST_F(StataTest, OurFilesReadByPandas) {
  // Without python3 the cross-check is skipped.
  if (!QFile::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  const QString folder = test::freshFolder("pandas");
  writeSample(folder + "/v14.dta", 14);
  writeSample(folder + "/v8.dta", 8);
  QFile script(folder + "/check.py");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The script exits with 77 when pandas cannot be imported, and the test turns that into a skip.
  // Otherwise it checks the label codes 1 and 2, the 2020 date and the 5003-character strL, then
  // prints each file's case count.
  script.write(
      "import sys\n"
      "try:\n  import pandas as pd\nexcept ImportError:\n  sys.exit(77)\n"
      "for f in sys.argv[1:]:\n"
      "  r = pd.read_stata(f, convert_categoricals=False)\n"
      "  assert list(r['l'][:2]) == [1, 2], r\n"
      "  assert r['d'][0].strftime('%Y-%m-%d') == '2020-01-01', r\n"
      "  if 'doc' in r: assert r['doc'][0] == 'z' * 5000 + 'end'\n"
      "  print(len(r))\n");
  script.close();
  QProcess p;
  p.start("/usr/bin/python3", {script.fileName(), folder + "/v14.dta", folder + "/v8.dta"});
  // Allows up to two minutes for pandas to load and read both files.
  ASSERT_TRUE(p.waitForFinished(120000));
  if (p.exitCode() == 77) GTEST_SKIP() << "python3-pandas is not installed";
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // Three cases per file, printed for both files in the order given.
  EXPECT_EQ(p.readAllStandardOutput(), "3\n3\n");
}

// --- Cells -------------------------------------------------------------------------------------

TEST_F(StataTest, DatesAndTheirStorage) {
  const QString path = test::freshFolder("dates") + "/d.dta";
  {
    TStataObj w;
    w.CreateStataFile(path, 14);
    w.AddVariable("fd", "", vtFloat, 0);  // a float holding a day count
    w.AddVariable("fm", "", vtFloat, 0);  // a monthly date
    w.AddVariable("t", "", vtDateTime);
    // With %td the float column is read as a date; with %tm it stays a plain number, as the reads
    // below show.
    w.varList[0].vformat = "%td";
    w.varList[1].vformat = "%tm";
    w.StoreHeader(0);
    w.Append();
    EXPECT_TRUE(w.SaveAsDouble(0, 21915));
    EXPECT_TRUE(w.SaveAsDouble(1, 720));
    EXPECT_TRUE(w.SaveAsDate(2, 21915.0));  // 31 December 1959 00:00
    w.Post(true);
    w.FinalizeStataFile(true);
  }
  StataCases cases;
  cases.open(path);
  TStataObj& s = cases.obj;
  s.First();
  EXPECT_EQ(s.varList[0].VarType, vtDate);
  EXPECT_EQ(s.varList[1].VarType, vtDate);
  EXPECT_EQ(s.ReadVarAsString(0), "01/01/2020");
  EXPECT_EQ(s.ReadVarAsString(1), "720");
  EXPECT_EQ(s.ReadVarAsString(2), "12/31/1959 00:00:00");
  // The date-time stores milliseconds from 1 January 1960, so one day before reads as -86400000.
  EXPECT_EQ(s.ReadVarAsFloat(2, true), -86400000.0);
  // The program's day numbers count from 30 December 1899.
  EXPECT_EQ(cases.fieldAsFloat(0), 43831.0);
  // Stata day 0 is program day 21916. So the stored 21915 reads as 21915 + 21916 = 43831, which is
  // 1 January 2020, and the date-time one day before 1960 reads as 21915.
  EXPECT_EQ(cases.fieldAsFloat(2), 21915.0);
  // Date and date-time columns report different field types to the program.
  EXPECT_EQ(cases.fieldType(0), 9);
  EXPECT_EQ(cases.fieldType(2), 11);
  // Writing back through the program's day numbers stores the same values.
  cases.edit();
  cases.setFieldAsFloat(2, 21915.0);
  cases.setFieldAsFloat(0, 43831.0);
  cases.post();
  EXPECT_EQ(s.ReadVarAsFloat(2, true), -86400000.0);
  EXPECT_EQ(s.ReadVarAsFloat(0, true), 21915.0);
}

// Each refused string must throw StataFileError and leave the cell as it was. The list covers
// values at or past a column's range: 101 and -128 for byte, the stored missing codes for int and
// long, a non-integer, a non-number, 1e39 beyond float range and an impossible date.
TEST_F(StataTest, ValuesOutsideTheStorageAreRefused) {
  const QString path = test::freshFolder("range") + "/r.dta";
  writeSample(path, 14);
  StataCases cases;
  cases.open(path);
  cases.first();
  cases.edit();
  struct Row {
    const char* var;
    QString text;
  } rows[] = {{"b", "101"},        {"b", "-128"}, {"b", "1.5"},  {"i", "32741"},
              {"l", "2147483621"}, {"l", "abc"},  {"f", "1e39"}, {"d", "31/31/2020"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.var + (" " + r.text).toStdString());
    const int i = cases.fieldIndex(r.var);
    const QString before = cases.fieldAsString(i);
    EXPECT_THROW(cases.setFieldAsString(i, r.text), StataFileError);
    EXPECT_EQ(cases.fieldAsString(i), before);
  }
  EXPECT_THROW(cases.setFieldAsInteger(cases.fieldIndex("b"), 300), StataFileError);
  EXPECT_THROW(cases.setFieldAsFloat(cases.fieldIndex("i"), 1e6), StataFileError);
  // The program's missing codes store the file's.
  cases.setFieldAsFloat(cases.fieldIndex("g"), SystemMissingValue);
  cases.setFieldAsInteger(cases.fieldIndex("l"), IntegerMissingCode);
  EXPECT_EQ(cases.fieldAsString(cases.fieldIndex("g")), "");
  EXPECT_EQ(cases.fieldAsFloat(cases.fieldIndex("g")), SystemMissingValue);
  EXPECT_EQ(cases.fieldAsInteger(cases.fieldIndex("l")), IntegerMissingCode);
  // Outside edit mode nothing is written.
  cases.post();
  EXPECT_THROW(cases.setFieldAsString(0, "x"), StataFileError);
}

// --- Edits and saving --------------------------------------------------------------------------

TEST_F(StataTest, EditsAppendsAndSharedLongStringsSurviveASave) {
  // A private copy, because the test edits and saves it.
  const QString path = copyOf("ref117.dta");
  {
    TStataObj s;
    s.OpenStataFile(path);
    s.GoToRecord(4);
    EXPECT_FALSE(s.isStrlsOriginal("doc"));  // pandas stores "short" once, for case 2
    s.GoToRecord(2);
    EXPECT_TRUE(s.isStrlsOriginal("doc"));
    // Case 2 owns its strL, which case 4 reads as well. Changing case 2's doc must not change the
    // "short" that case 4 shows.
    s.Edit();
    EXPECT_TRUE(s.SaveAsString("doc", "changed"));
    EXPECT_TRUE(s.SaveAsString("name", "Zed"));
    EXPECT_TRUE(s.SaveAsInteger("n32", 5));
    s.Post(false);
    s.GoToRecord(4);
    EXPECT_EQ(s.ReadVarAsString("doc"), "short");
    s.GoToRecord(2);
    EXPECT_EQ(s.ReadVarAsString("doc"), "changed");
    // A case appended to the opened file leaves the current case alone.
    s.GoToRecord(4);
    s.Append();
    EXPECT_TRUE(s.SaveAsString("name", "new"));
    EXPECT_TRUE(s.SaveAsString("doc", "appended text"));
    // The appended case is counted at once, while a second reader sees it only after
    // SaveStataFile.
    s.Post(false);
    EXPECT_EQ(s.NbRecords, 5);
    s.GoToRecord(4);
    EXPECT_EQ(s.ReadVarAsString("name"), "gamma");
    // Numbers are written in place at once.
    TStataObj other;
    other.OpenStataFile(path);
    other.GoToRecord(2);
    EXPECT_EQ(other.ReadVarAsString("n32"), "5");
    EXPECT_EQ(other.NbRecords, 4);
    other.CloseStataFile();
    // Saving rewrites the file with the appended case and the changed strL. The file is reopened
    // below to confirm it.
    EXPECT_TRUE(s.SaveStataFile());
    EXPECT_EQ(s.NbRecords, 5);
    s.GoToRecord(5);
    EXPECT_EQ(s.ReadVarAsString("doc"), "appended text");
  }
  TStataObj s;
  s.OpenStataFile(path);
  EXPECT_EQ(s.NbRecords, 5);
  QStringList docs, names;
  for (s.First(); !s.StataEof; s.Next())
    docs << s.ReadVarAsString("doc"), names << s.ReadVarAsString("name");
  // Case 3's doc is empty in the fixture, and case 4 still reads the shared "short".
  EXPECT_EQ(docs, (QStringList{kLong, "changed", "", "short", "appended text"}));
  EXPECT_EQ(names, (QStringList{"alpha", "Zed", "", "gamma", "new"}));
  s.GoToRecord(5);
  // The appended case was given no grp value, so it reads as Missing. The label list survives the
  // rewrite.
  EXPECT_EQ(s.ReadVarAsString("grp", true), "Missing");
  EXPECT_EQ(s.AllLabelLists["grp"].size(), 2u);
}

// Three strL values of 4,000,001 characters each make a file above 12 MB. Each value is told apart
// by its first letter and final digit.
TEST_F(StataTest, LongStringSectionOverTenMegabytes) {
  const QString path = test::freshFolder("big") + "/big.dta";
  const int length = 4'000'000;
  {
    TStataObj w;
    w.CreateStataFile(path, 14);
    w.AddVariable("doc", "", vtStringL);
    w.AddVariable("n", "", vtLongInt, 0);
    w.StoreHeader(0);
    for (int c = 0; c < 3; ++c) {
      w.Append();
      w.SaveAsString(0, QString(length, QChar(u'a' + c)) + QString::number(c));
      w.SaveAsInteger(1, c);
      w.Post(true);
    }
    w.FinalizeStataFile(true);
  }
  EXPECT_GT(QFileInfo(path).size(), 12'000'000);
  TStataObj s;
  s.OpenStataFile(path);
  int c = 0;
  for (s.First(); !s.StataEof; s.Next(), ++c) {
    const QString text = s.ReadVarAsString(0);
    EXPECT_EQ(text.size(), length + 1);
    EXPECT_EQ(text.left(1), QString(QChar(u'a' + c)));
    EXPECT_TRUE(text.endsWith(QString::number(c)));
  }
  EXPECT_EQ(c, 3);
}

// --- Filter ------------------------------------------------------------------------------------

TEST_F(StataTest, FilterReadsValuesAsTypedOperands) {
  // Case 3 stores no age and no date, so it fails the > and = comparisons on those columns but
  // passes <>.
  const QString path = test::freshFolder("filter") + "/f.dta";
  {
    TStataObj w;
    w.CreateStataFile(path, 14);
    w.AddVariable("age", "", vtbyte, 0);
    w.AddVariable("stage", "", vtbyte, 0);
    w.AddVariable("name", "", vtString, 30);
    w.AddVariable("d", "", vtDate, 0);
    w.StoreHeader(0);
    // Day values are program day numbers. -1 marks a cell left unwritten.
    const struct {
      int age, stage;
      const char* name;
      double day;
    } cases[] = {{35, 4, "abc", 43831},
                 {25, 5, "xABCy", 43617},
                 {-1, 4, "a \"quoted\" (and) text", -1},
                 {40, 2, "", 44258}};
    for (const auto& c : cases) {
      w.Append();
      if (c.age >= 0) w.SaveAsInteger(0, c.age);
      w.SaveAsInteger(1, c.stage);
      w.SaveAsString(2, QString::fromUtf8(c.name));
      if (c.day >= 0) w.SaveAsDate(3, c.day);
      w.Post(true);
    }
    w.FinalizeStataFile(true);
  }
  // _POS(text<tab>var) passes when var contains text regardless of case, as cases 1 and 2 (abc,
  // xABCy) show. NOT of it also passes the empty name. Inside a quoted string, a double quote is
  // written twice. d is compared in program day numbers.
  struct Row {
    QString filter;
    QList<qint64> passing;
  } rows[] = {
      {"stage > 3 and age > 30", {1}},
      {"_POS(abc\tname)", {1, 2}},
      {"_POS(abd\tname)", {}},
      {"NOT(_POS(abc\tname))", {3, 4}},
      {"_POS(\x1f\x1f\t\x1fname\x1f)", {4}},
      {"name = \"a \"\"quoted\"\" (and) text\"", {3}},
      {"_POS(\"quoted\" (and\tname)", {3}},
      {"(d = 43831) or (d > 44000)", {1, 4}},
      {"age <> 35", {2, 3, 4}},
  };
  TStataObj s;
  s.OpenStataFile(path);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.filter.toStdString());
    s.Filter = r.filter;
    // After ApplyFilter the position is at the end. Walking from First then visits only passing
    // cases, named by recordNum, and NbRecordFiltered counts them.
    EXPECT_TRUE(s.ApplyFilter());
    EXPECT_TRUE(s.StataEof);
    QList<qint64> got;
    for (s.First(); !s.StataEof; s.Next()) got << s.recordNum;
    EXPECT_EQ(got, r.passing);
    EXPECT_EQ(s.NbRecordFiltered, r.passing.size());
  }
  script_->shown.clear();
  // An incomplete expression is refused with a message, turns filtering off and lets all four
  // cases through again.
  s.Filter = "age > 30 and";
  EXPECT_FALSE(s.ApplyFilter());
  EXPECT_FALSE(s.isFiltered);
  EXPECT_EQ(script_->texts("message"), QStringList{"Invalid Expression: \"age > 30 and\""});
  QList<qint64> all;
  for (s.First(); !s.StataEof; s.Next()) all << s.recordNum;
  EXPECT_EQ(all, (QList<qint64>{1, 2, 3, 4}));
}

// --- Names -------------------------------------------------------------------------------------

TEST_F(StataTest, NamesOfNewFiles) {
  // FixStataName trims the name, turns inner spaces into _, writes % as PCT, puts _ before a
  // leading digit, drops accents and cuts the result to 32 characters. Three underscores become
  // two, and an empty name stays empty.
  const struct {
    QString in, out;
  } rows[] = {{"2nd %-score", "_2nd_PCT_score"},
              {QStringLiteral("Donn\u00e9es"), "Donnees"},
              {"a___b", "a__b"},
              {"  x y ", "x_y"},
              {QString(40, u'n'), QString(32, u'n')},
              {"", ""}};
  for (const auto& r : rows) {
    QString name = r.in;
    TStataObj::FixStataName(name);
    EXPECT_EQ(name, r.out) << r.in.toStdString();
  }
  // Repeated names get the next free suffix from 2 upward. An empty name becomes Var plus its
  // 1-based position, and a cut name keeps its full text in vdesc.
  TStataObj s;
  for (const QString& n :
       {QString("x"), QString("x"), QString(), QString(40, u'q'), QString("x")}) {
    TVarInfo v;
    v.vname = n;
    s.varList.push_back(v);
  }
  s.FixVariableNames();
  QStringList names;
  s.GetVarList(names);
  EXPECT_EQ(names, (QStringList{"x", "x2", "Var3", QString(32, u'q'), "x3"}));
  EXPECT_EQ(s.varList[3].vdesc, QString(40, u'q'));
  // The time stamp is written as two-digit day, English month abbreviation, year and hh:mm.
  EXPECT_EQ(TStataObj::DtaTimeStamp(QDateTime(QDate(2026, 12, 3), QTime(1, 5))),
            "03 Dec 2026 01:05");
}

// --- Hostile files ------------------------------------------------------------------------------

// Opening must end in StataFileError, never in a crash or a huge allocation.
// One file rewritten for every case: a folder per cut cost more than the reads.
void expectRefused(const QByteArray& bytes, const QString& what) {
  static const QString path = test::freshFolder("hostile") + "/h.dta";
  test::writeAll(path, bytes);
  TStataObj s;
  try {
    s.OpenStataFile(path);
    ADD_FAILURE() << "opened: " << what.toStdString();
  } catch (const StataFileError& e) {
    // The refusal message starts with the file's path and a colon.
    EXPECT_TRUE(e.text().startsWith(path + ": ")) << e.text().toStdString();
  }
}

TEST_F(StataTest, TruncatedFilesAreRefused) {
  for (const char* name : {"ref117.dta", "ref118.dta"}) {
    // Every prefix of the two newer files, from empty up to one byte short of whole, must be
    // refused.
    const QByteArray whole = test::readAll(test::fixture(QStringLiteral("stata/") + name));
    for (qsizetype n = 0; n < whole.size(); ++n)
      expectRefused(whole.left(n), QStringLiteral("%1 cut at %2").arg(name).arg(n));
  }
  for (const char* name : {"ref113.dta", "ref114.dta"}) {
    TStataObj s;
    s.OpenStataFile(copyOf(name));
    // For the older files, every prefix up to the end of the case data is tried. That end is
    // dataPosition plus NbRecords times recordSize.
    const qint64 dataEnd = s.dataPosition + s.NbRecords * s.recordSize;
    const QByteArray whole = test::readAll(test::fixture(QStringLiteral("stata/") + name));
    for (qsizetype n = 0; n < dataEnd; ++n)
      expectRefused(whole.left(n), QStringLiteral("%1 cut at %2").arg(name).arg(n));
    // Cut inside the value labels.
    expectRefused(whole.left(whole.size() - 1), QStringLiteral("%1 labels cut").arg(name));
  }
}

TEST_F(StataTest, ForgedCountsAreRefused) {
  const QByteArray whole = test::readAll(test::fixture("stata/ref118.dta"));
  // Copies the fixture and overwrites value.size() bytes, starting skip bytes after the first
  // occurrence of the marker. A marker that cannot be found fails the EXPECT_GE.
  auto forged = [&](const QByteArray& after, int skip, const QByteArray& value) {
    QByteArray b = whole;
    const qsizetype at = b.indexOf(after);
    EXPECT_GE(at, 0) << after.toStdString();
    b.replace(at + after.size() + skip, value.size(), value);
    return b;
  };
  const QByteArray ffff8(8, '\xff');
  expectRefused(forged("<K>", 0, QByteArray(2, '\xff')), "K");
  expectRefused(forged("<N>", 0, QByteArray::fromHex("0000000000010000")), "N");
  expectRefused(forged("<map>", 9 * 8, ffff8), "map entry of the data");
  expectRefused(forged("<lbl>", 0, QByteArray::fromHex("ffffff7f")), "label table length");
  expectRefused(forged("<lbl>", 4 + 129 + 3, QByteArray::fromHex("ffffff3f")), "label count");
  expectRefused(forged("GSO", 4, QByteArray::fromHex("6300000000000000")), "strL case");
  expectRefused(forged("GSO", 13, QByteArray::fromHex("ffffff7f")), "strL length");
  expectRefused(forged("<variable_types>", 0, QByteArray::fromHex("0100")), "types");
  const QByteArray old = test::readAll(test::fixture("stata/ref114.dta"));
  QByteArray b = old;
  b[4] = '\xff', b[5] = '\xff';  // K
  expectRefused(b, "binary K");
  b = old;
  b[6] = '\xff', b[7] = '\xff', b[8] = '\xff', b[9] = '\x7f';  // N
  expectRefused(b, "binary N");
  // A four-byte file holding only the start of an older header.
  expectRefused(QByteArray("\x72\x02\x01\x00", 4), "bare binary header");
  // An empty file and a file of another format must be refused as well.
  expectRefused(QByteArray(), "empty");
  expectRefused(QByteArray("PK\x03\x04 not a Stata file"), "foreign file");
}

// --- The data module's Stata backend ------------------------------------------------------------

class StataBackendTest : public StataTest {
 protected:
  // The Stata data object is reset and the backend switched before the copy is opened, so the file
  // is read fresh. TearDown switches back and removes the factory so later tests start without it.
  void SetUp() override {
    StataTest::SetUp();
    InstallStataBackend();
    TDM& dm = DM();
    dm.StataData.reset();
    dm.DataBackend = 2;
    path_ = copyOf("ref118.dta");
    dm.OpenDataFile(path_);
  }
  void TearDown() override {
    TDM& dm = DM();
    dm.StataData.reset();
    dm.DataBackend = 1;
    dm.StataModified = false;
    setStataDataFactory(nullptr);
  }
  QString path_;
};

TEST_F(StataBackendTest, TypesValuesLabelsAndFilter) {
  TDM& dm = DM();
  ASSERT_NE(OpenStataData(), nullptr);
  const struct {
    const char* name;
    int type;
  } types[] = {{"name", 24}, {"doc", 16}, {"grp", 3}, {"n32", 3},
               {"f32", 6},   {"f64", 6},  {"d", 9},   {"t", 11}};
  // Each variable's type is checked both by name and through its index.
  for (const auto& t : types) {
    EXPECT_EQ(dm.GetFieldType(t.name), t.type) << t.name;
    EXPECT_EQ(dm.GetFieldTypeByIndex(dm.GetFieldIndex(t.name)), t.type) << t.name;
  }
  dm.FirstRecord();
  EXPECT_EQ(dm.GetFieldAsFloat("d"), 43831.0);
  // 12:34:56 is 45296 seconds, added to day 43831 as 45296 / 86400 of a day.
  EXPECT_DOUBLE_EQ(dm.GetFieldAsFloat("t"), 43831.0 + (12 * 3600 + 34 * 60 + 56) / 86400.0);
  EXPECT_EQ(dm.GetFieldAsString("grp"), "1");  // the value, never its label
  // From case 1, skipping 2 lands on case 3, whose f32 is missing and reported as null.
  dm.SkipRecords(2);
  EXPECT_EQ(dm.GetRecordNum(), 3);
  EXPECT_EQ(dm.GetFieldAsFloat("f32"), SystemMissingValue);
  EXPECT_TRUE(dm.IsFieldNull(dm.GetFieldIndex("f32")));
  // Skips of zero and of minus one both leave the position at case 3.
  dm.SkipRecords(0);
  dm.SkipRecords(-1);
  EXPECT_EQ(dm.GetRecordNum(), 3);

  // Labels by variable index: index 1, grp, has one and two; index 0, name, has none.
  const std::vector<ValueLabel> labels = dataModuleVariableSource().stataLabels(1);
  EXPECT_EQ(labels, (std::vector<ValueLabel>{{1, "one"}, {2, "two"}}));
  EXPECT_TRUE(dataModuleVariableSource().stataLabels(0).empty());

  dm.SetFilterText("grp = 1 and d > 0");
  bool on = true;
  // SetFiltered reports through its argument whether the filter is on, and the bad expression
  // below sets it back to false.
  dm.SetFiltered(on);
  EXPECT_TRUE(on);
  EXPECT_TRUE(dm.IsFiltered());
  QList<int> passing;
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) passing << dm.GetRecordNum();
  // Cases 1 and 3 have grp 1 and a date after day 0. Case 2 has grp 2, and case 4 has -5.
  EXPECT_EQ(passing, (QList<int>{1, 3}));
  dm.SetFilterText("grp = ");
  on = true;
  dm.SetFiltered(on);
  EXPECT_FALSE(on);
  EXPECT_FALSE(dm.IsFiltered());

  dm.FirstRecord();
  dm.EditRecord();
  dm.SetFieldAsString("name", "Ed");
  // An edit marks the data as modified. Reopening after PostRecord clears the mark, and the saved
  // name shows the edit reached the file.
  EXPECT_TRUE(dm.StataModified);
  dm.PostRecord();
  dm.OpenDataFile(path_);
  EXPECT_FALSE(dm.StataModified);
  dm.FirstRecord();
  EXPECT_EQ(dm.GetFieldAsString("name"), "Ed");
}

TEST_F(StataBackendTest, AddedVariablesRewriteTheFile) {
  TDM& dm = DM();
  dm.ActiveModelName = nullptr;
  const QStringList labels = {"low", "mid", "high"};
  // Pending fields are written as tab-separated name, type letter, size and description, one per
  // line, with CRLF between lines.
  PendingFieldList() = "NEWI\tI\t4\tscore\r\nNEWC\tC\t10\t";
  // Adding variables rewrites the file. The three labels become codes 1 to 3 in a list named
  // VarLabel_lbl, attached to the integer variable, while the text variable gets width 10.
  EXPECT_EQ(dm.AddStataVariables(*dm.StataData, true, QString(), &labels), 0);
  TStataObj* s = OpenStataData();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->NbVar, 11);
  EXPECT_EQ(s->NbRecords, 4);
  EXPECT_EQ(s->varList[9].vname, "NEWI");
  EXPECT_EQ(s->varList[9].valueLabelName, "VarLabel_lbl");
  EXPECT_EQ(s->varList[10].vsize, 10);
  ASSERT_EQ(s->AllLabelLists["VarLabel_lbl"].size(), 3u);
  EXPECT_EQ(s->AllLabelLists["VarLabel_lbl"][2].vlNum, 3);
  s->First();
  // Existing long strings and the UTF-8 name survive the rewrite, and the new variable reads as
  // Missing in the old cases.
  EXPECT_EQ(s->ReadVarAsString("doc"), kLong);
  EXPECT_EQ(s->ReadVarAsString(QStringLiteral("Gr\u00f6\u00dfe")), "1");
  EXPECT_EQ(s->ReadVarAsString("NEWI", true), "Missing");
  PendingFieldList() = "MORE\tI\t4\t";
  dm.AddStataVariables(*dm.StataData, true, QString(), &labels);
  // VarLabel_lbl already exists, so the second list gets the suffix 1.
  EXPECT_EQ(OpenStataData()->varList.back().valueLabelName, "VarLabel_lbl1");
  PendingFieldList().clear();
}

}  // namespace

// --- Grids to Stata files -----------------------------------------------------------------------

namespace {

// 40 rows; each column's cells from a function of the row (empty text: empty cell).
QStandardItemModel* inferenceGrid(QObject* parent) {
  // Each column pairs a header with a function that gives row r's text. Most columns fill only
  // their first rows and leave the rest empty, so type choice rests on a few values.
  const std::vector<std::pair<QString, std::function<QString(int)>>> columns = {
      {"yn", [](int r) { return QString(r % 2 ? "yes" : "no"); }},
      {"many", [](int r) { return QStringLiteral("t%1").arg(r); }},
      {"ten", [](int r) { return r < 20 ? QStringLiteral("v%1").arg(r % 10) : QString(); }},
      {"nums",
       [](int r) {
         return r < 3 ? QStringList{"1", "2", "1.25"}[r] : QString();
       }},
      {"neg", [](int r) { return r == 0 ? QString("-1.5") : QString(); }},
      {"big",
       [](int r) {
         return r < 3 ? QStringList{"5", "200", "40000"}[r] : QString();
       }},
      {"mid",
       [](int r) {
         return r < 2 ? QStringList{"5", "200"}[r] : QString();
       }},
      {"dates", [](int r) { return r < 3    ? QString("01/02/2020")
                                   : r == 3 ? "abc"
                                            : QString(); }},
      {"when", [](int r) { return r == 0 ? QString("01/02/2020 12:30:00") : QString(); }},
      {"", [](int) { return QString(); }},
      {"empty", [](int) { return QString(); }},
      {"x", [](int r) { return r == 0 ? QString("7") : QString(); }},
      {"x", [](int r) { return r == 0 ? QString("8") : QString(); }},
      {"a%", [](int r) { return r == 0 ? QString("50%") : QString(); }},
      {"long", [](int r) { return r == 0 ? QString(300, u'L') : QString(); }},
  };
  // The model belongs to parent and is deleted with it.
  auto* model = new QStandardItemModel(40, int(columns.size()), parent);
  for (int c = 0; c < int(columns.size()); ++c) {
    model->setHeaderData(c, Qt::Horizontal, columns[size_t(c)].first);
    for (int r = 0; r < 40; ++r) model->setData(model->index(r, c), columns[size_t(c)].second(r));
  }
  return model;
}

}  // namespace

// The same grid is written as each release and read back. The kinds list pairs each variable's
// VarType number with its format.
TEST_F(StataTest, GridColumnsGetTheirKinds) {
  QObject owner;
  QStandardItemModel* grid = inferenceGrid(&owner);
  for (int version : {8, 13, 14}) {
    SCOPED_TRACE(version);
    script_->shown.clear();
    const QString path = test::freshFolder("grid") + QStringLiteral("/g%1.dta").arg(version);
    GridToStataFile(*grid, path, version, 150);
    TStataObj s;
    s.OpenStataFile(path);
    EXPECT_EQ(s.NbRecords, 40);
    QStringList names, kinds;
    for (const TVarInfo& v : s.varList) {
      names << v.vname;
      kinds << QStringLiteral("%1 %2").arg(int(v.VarType)).arg(v.vformat);
    }
    // The column with an empty header does not appear, the repeated x becomes x2, and "a%" becomes
    // aPCT.
    EXPECT_EQ(names, (QStringList{"yn", "many", "ten", "nums", "neg", "big", "mid", "dates", "when",
                                  "empty", "x", "x2", "aPCT", "long"}));
    const QString when = version == 8 ? "6 %td" : "7 %tc";
    // The 300-character text becomes a strL from release 13 on, while release 113 cuts it to 244
    // characters and shows a message.
    const QString longKind = version == 8 ? "0 %244s" : "1 %10s";
    EXPECT_EQ(kinds, (QStringList{"3 %-8.0g", "0 %3s", "0 %2s", "8 %10.2g", "8 %10.1g", "3 %8.0g",
                                  "4 %8.0g", "0 %10s", when, "2 %8.0g", "2 %8.0g", "2 %8.0g",
                                  "2 %8.0g", longKind}));
    // yn becomes a labelled number column: no is listed first, and yes has code 2.
    ASSERT_EQ(s.AllLabelLists["yn"].size(), 2u);
    EXPECT_EQ(s.AllLabelLists["yn"][0].vlName, "no");
    EXPECT_EQ(s.AllLabelLists["yn"][1].vlNum, 2);
    s.First();
    EXPECT_EQ(s.ReadVarAsString("yn", true), "no");
    EXPECT_EQ(s.ReadVarAsString("nums"), "1");
    // The percent sign is dropped from "50%", and the all-empty column reads as Missing.
    EXPECT_EQ(s.ReadVarAsString("aPCT"), "50");
    EXPECT_EQ(s.ReadVarAsString("empty", true), "Missing");
    EXPECT_EQ(s.ReadVarAsString("long"), version == 8 ? QString(244, u'L') : QString(300, u'L'));
    // The "dates" column stays text because one of its cells is "abc". "when" keeps its time only
    // where date-times exist.
    EXPECT_EQ(s.ReadVarAsString("when"), version == 8 ? "01/02/2020" : "01/02/2020 12:30:00");
    s.Next();
    EXPECT_EQ(s.ReadVarAsString("yn", true), "yes");
    EXPECT_EQ(script_->texts("message").contains("size reduced to 244 characters"), version == 8);
  }
}
