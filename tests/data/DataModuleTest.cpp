// The data module: cursor and field operations over the case table, filter counting, structure
// changes, record ids, name translation, date formats and the Stata seam.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <memory>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataMessenger.h"
#include "data/DataModule.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "services/ProgramState.h"

using namespace vx;

namespace {

// A case table of six cases: R3C_N0, NAME (Unicode 20), AGE (integer), DOC (document).
QString makeCaseTable() {
  // Each call builds the case table in a folder from test::freshFolder, so no rows from an earlier
  // test are carried over.
  const QString path = test::freshFolder("dm") + "/HLDProj.DBF";
  ClearFieldList();
  // Entries are separated by ";" and read as name, type, length, then optional decimals and NULL;
  // R3C_N0 is 12 characters wide to hold ids such as ID0000000001.
  PendingFieldList() = "R3C_N0,C,12;NAME,NVARCHAR,20,0,NULL;AGE,I,4,0,NULL;DOC,BINARY,10,0;";
  // CreateDataTable writes the file through a throwaway table object; the rows are then added
  // through a second object opened on the same path.
  XbaseTable scratch;
  EXPECT_TRUE(CreateDataTable(scratch, path, false));
  XbaseTable t;
  t.tableName = path;
  t.open();
  // Cléo is a non-ASCII name, so a UTF-8 value is read back from the NVARCHAR field.
  const char* names[] = {"Ann", "Bob", "Cléo", "Dan", "Eve", "Finn"};
  // The filter tests rely on these ages: AGE < 30 keeps Bob, Dan and Finn (17, 17, 25), and AGE =
  // 17 keeps Bob and Dan.
  const int ages[] = {31, 17, 45, 17, 60, 25};
  for (int i = 0; i < 6; ++i) {
    t.append();
    // For i = 0 the number is padded to ten digits, giving ID0000000001, twelve characters for the
    // twelve-wide R3C_N0.
    t.setString(0, QStringLiteral("ID%1").arg(i + 1, 10, 10, QLatin1Char('0')));
    t.setString(1, QString::fromUtf8(names[i]));
    t.setInteger(2, ages[i]);
    // DOC is never set here, so every case starts with an empty document.
    t.post();
  }
  return path;
}

// Resets the program-wide module between tests.
class DataModuleTest : public ::testing::Test {
 protected:
  // DM() returns one module for the whole run. Each field that another test changes is reset here:
  // filter, counting mode, backend, Stata state, translation list and reopen hook. The table is
  // closed before its filter is cleared, and only then is a fresh file built and opened.
  void SetUp() override {
    TDM& dm = DM();
    dm.Table1.close();
    dm.Table1.setFilter(QString());
    dm.Table1.setFiltered(false);
    // In Respect mode, record counts follow the filter; the filter test switches to Ignore and
    // back.
    dm.Table1.filterCounting = XbaseTable::FilterCounting::Respect;
    // Backend 1 is the value the Stata test restores after using backend 2 for .dta files.
    dm.DataBackend = 1;
    dm.StataData.reset();
    dm.StataModified = false;
    dm.NameTranslationList.clear();
    dm.ReopenDatafile = nullptr;
    path = makeCaseTable();
    dm.OpenDataFile(path);
  }
  // Closing here leaves the shared module with no open file for tests that do not use this
  // fixture.
  void TearDown() override { DM().Table1.close(); }

  // Walks the cursor from the first case to EOF, so the result lists, in table order, only the
  // cases the current filter lets through.
  std::vector<QString> walkNames() {
    std::vector<QString> out;
    TDM& dm = DM();
    for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) out.push_back(dm.GetFieldAsString("NAME"));
    return out;
  }

  QString path;
};

}  // namespace

TEST_F(DataModuleTest, CursorAndFieldsByNameAndIndex) {
  TDM& dm = DM();
  EXPECT_EQ(walkNames(),
            (std::vector<QString>{"Ann", "Bob", QString::fromUtf8("Cléo"), "Dan", "Eve", "Finn"}));
  EXPECT_EQ(dm.GetRecordCount(), 6);
  EXPECT_EQ(dm.GetFieldCount(), 4);  // R3C_N0 included
  // Record numbers start at 1: from case 3, skipping 2 gives 5, and skipping -4 from there gives
  // 1.
  dm.GoToRecord(3);
  EXPECT_EQ(dm.GetRecordNum(), 3);
  dm.SkipRecords(2);
  EXPECT_EQ(dm.GetRecordNum(), 5);
  dm.SkipRecords(-4);
  EXPECT_EQ(dm.GetRecordNum(), 1);
  EXPECT_FALSE(dm.IsBof());  // Bof only after trying to move before the first case
  // PriorRecord on case 1 leaves the cursor on case 1 and only sets Bof.
  dm.PriorRecord();
  EXPECT_TRUE(dm.IsBof());
  EXPECT_EQ(dm.GetRecordNum(), 1);
  // Index 2 is AGE; Ann's age of 31 comes back the same as an integer and as a float.
  EXPECT_EQ(dm.GetFieldAsIntegerByIndex(2), 31);
  EXPECT_EQ(dm.GetFieldAsFloat("AGE"), 31.0);
  EXPECT_EQ(dm.GetFieldAsStringByIndex(1), "Ann");
  EXPECT_EQ(dm.GetFieldName(2), "AGE");
  // Name lookup ignores case, so "age" finds AGE. An unknown name gives -1 here and type 0 below,
  // while reading its value throws.
  EXPECT_EQ(dm.GetFieldIndex("age"), 2);
  EXPECT_EQ(dm.GetFieldIndex("NOPE"), -1);
  EXPECT_FALSE(dm.FieldExists("NOPE"));
  EXPECT_EQ(dm.GetFieldType("NOPE"), 0);
  // NVARCHAR is reported as ftWideString, C as ftString and BINARY as ftBlob.
  EXPECT_EQ(dm.GetFieldType("NAME"), ftWideString);
  EXPECT_EQ(dm.GetFieldType("R3C_N0"), ftString);
  EXPECT_EQ(dm.GetFieldTypeByIndex(3), ftBlob);
  EXPECT_EQ(dm.GetFieldLength("NAME"), 20);
  // An integer field starts with alignment 1, and the setter's value is read back unchanged.
  EXPECT_EQ(dm.GetFieldAlignment("AGE"), 1);
  dm.SetFieldAlignment("AGE", 2);
  EXPECT_EQ(dm.GetFieldAlignment("AGE"), 2);
  QStringList names;
  dm.GetFieldNames(names);
  EXPECT_EQ(names, (QStringList{"R3C_N0", "NAME", "AGE", "DOC"}));
  EXPECT_THROW(dm.GetFieldAsString("NOPE"), std::exception);

  dm.EditRecord();
  dm.SetFieldAsString("NAME", QString::fromUtf8("Änne"));
  dm.SetFieldAsIntegerByIndex(2, 32);
  // The document is written, cleared by index, then written again. The stored bytes hold one copy:
  // the UTF-8 byte-order mark followed by the UTF-8 text.
  dm.SetFieldAsDocument("DOC", QString::fromUtf8("naïve text"));
  dm.ClearFieldByIndex(3);
  dm.SetFieldAsDocument("DOC", QString::fromUtf8("naïve text"));
  dm.PostRecord();
  EXPECT_EQ(dm.GetFieldAsString("NAME"), QString::fromUtf8("Änne"));
  EXPECT_EQ(dm.Table1.asBytes(3),
            QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("naïve text").toUtf8());
  dm.EditRecord();
  // Clearing by name leaves the field null, checked by its index.
  dm.ClearField("AGE");
  dm.PostRecord();
  EXPECT_TRUE(dm.IsFieldNull(2));

  // An appended case that is cancelled before posting leaves the count at six.
  dm.AppendRecord();
  dm.SetFieldAsString("NAME", "Gus");
  dm.CancelRecord();
  EXPECT_EQ(dm.GetRecordCount(), 6);
}

TEST_F(DataModuleTest, PostsMarkTheProjectAndResults) {
  TDM& dm = DM();
  // The data module keeps its observers for the whole run: nothing of this test's frame.
  auto seen = std::make_shared<unsigned>(0);
  // The observer ORs in every change mask it receives, so a bit sent at any point during the post
  // is kept.
  dm.addObserver([seen](unsigned changes) { *seen |= changes; });
  // Both flags are cleared first, so finding them true afterwards can only come from the post.
  programState().ProjectModified = false;
  programState().ResultsOutOfDate = false;
  dm.GoToRecord(2);
  dm.EditRecord();
  dm.SetFieldAsInteger("AGE", 18);
  dm.PostRecord();
  EXPECT_TRUE(programState().ProjectModified);
  EXPECT_TRUE(programState().ResultsOutOfDate);
  EXPECT_TRUE(*seen & TDM::DataPosted);
}

TEST_F(DataModuleTest, FilteredCountKeepsTheCallersCountingMode) {
  TDM& dm = DM();
  // The scripted interaction records message texts instead of showing them; texts("message") reads
  // them back.
  test::ScopedInteraction script;
  // SetFiltered takes the switch by reference and may change it. The filter is switched off before
  // the text is set, then switched on again.
  bool on = false;
  dm.SetFiltered(on);
  dm.SetFilterText("AGE < 30");
  on = true;
  dm.SetFiltered(on);
  EXPECT_TRUE(on);
  EXPECT_TRUE(dm.IsFiltered());
  EXPECT_EQ(walkNames(), (std::vector<QString>{"Bob", "Dan", "Finn"}));
  // The filtered count is 3 whatever the counting mode; the checks below show that the mode is the
  // same after the count as before it.
  EXPECT_EQ(dm.GetFilteredRecordCount(), 3);
  // Former bug: the count left the table ignoring the filter, so the next GetRecordCount
  // counted all cases.
  EXPECT_EQ(dm.GetRecordCount(), 3);
  EXPECT_EQ(dm.Table1.filterCounting, XbaseTable::FilterCounting::Respect);
  // In Ignore mode the filtered count is still 3, but GetRecordCount counts all six cases.
  dm.Table1.filterCounting = XbaseTable::FilterCounting::Ignore;
  EXPECT_EQ(dm.GetFilteredRecordCount(), 3);
  EXPECT_EQ(dm.GetRecordCount(), 6);
  EXPECT_EQ(dm.Table1.filterCounting, XbaseTable::FilterCounting::Ignore);

  // A bad expression is shown and the filter in force stays.
  dm.Table1.filterCounting = XbaseTable::FilterCounting::Respect;
  // The incomplete expression is shown as the message text itself. The count staying at 3 shows
  // that AGE < 30 is still in force.
  dm.SetFilterText("AGE <");
  EXPECT_EQ(script->texts("message"), QStringList{"AGE <"});
  EXPECT_EQ(dm.GetRecordCount(), 3);
}

TEST_F(DataModuleTest, CloseDataTableKeepsTheFilterForTheNextOpening) {
  TDM& dm = DM();
  // The filter is set and switched on before closing, so the reopened file shows only the two
  // cases aged 17.
  dm.SetFilterText("AGE = 17");
  bool on = true;
  dm.SetFiltered(on);
  dm.CloseDataTable();
  EXPECT_FALSE(dm.Table1.active());
  EXPECT_TRUE(dm.IsFiltered());
  EXPECT_EQ(dm.Table1.filter(), "AGE = 17");
  dm.OpenDataFile(path);
  EXPECT_EQ(walkNames(), (std::vector<QString>{"Bob", "Dan"}));
}

TEST_F(DataModuleTest, ClearFieldsInAllRecordsClearsEveryCaseAndKeepsTheFilterSwitch) {
  TDM& dm = DM();
  // The filter text is set but not switched on, so the first clear runs on an unfiltered table.
  dm.SetFilterText("AGE = 17");
  // Unfiltered table: former bug, it ended with the filter switched on.
  dm.ClearFieldsInAllRecords({"NAME", ""});
  EXPECT_FALSE(dm.IsFiltered());
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) EXPECT_TRUE(dm.IsFieldNull(1));
  // Filtered table: every case is cleared, the filter is on again afterwards.
  bool on = true;
  dm.SetFiltered(on);
  // With AGE = 17 in force, AGE is cleared in all six cases, not just the two that match. This is
  // counted after the filter is switched off.
  dm.ClearFieldsInAllRecords({"AGE"});
  EXPECT_TRUE(dm.IsFiltered());
  on = false;
  dm.SetFiltered(on);
  int nulls = 0;
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) nulls += dm.IsFieldNull(2) ? 1 : 0;
  EXPECT_EQ(nulls, 6);
}

TEST_F(DataModuleTest, AddTargetVariable) {
  TDM& dm = DM();
  test::ScopedInteraction script;
  int reopened = 0;
  // The module calls this hook after changing the structure. The count ends at 1, so only the one
  // successful add below reopened the file.
  dm.ReopenDatafile = [&] {
    ++reopened;
    dm.OpenDataFile(path);
  };
  QString target = "_bad";
  // A rejected name returns 1 and shows "Invalid variable name". The definition string gives type,
  // length, optional decimals and NULL.
  EXPECT_EQ(dm.AddTargetVariable("AGE", target, true, "Integer,4,NULL"), 1);
  EXPECT_EQ(script->texts("message"), QStringList{"Invalid variable name"});
  target = "AGE";
  // A target equal to the source variable returns 2.
  EXPECT_EQ(dm.AddTargetVariable("AGE", target, true, "Integer,4,NULL"), 2);

  target = "score__";  // normalised in place
  // Like _bad, the lower-case name is rejected with 1. The upper-case form below is accepted and
  // loses its trailing underscores in place.
  EXPECT_EQ(dm.AddTargetVariable("AGE", target, true, "double,10,2,NULL"), 1);
  target = "SCORE__";
  EXPECT_EQ(dm.AddTargetVariable("AGE", target, true, "double,10,2,NULL"), 0);
  EXPECT_EQ(target, "SCORE");
  EXPECT_EQ(reopened, 1);
  EXPECT_TRUE(dm.Table1.active());
  EXPECT_FALSE(dm.Table1.controlsDisabled());
  // The new variable is placed at index 4, after DOC; "double" with 10,2 is reported as ftFloat.
  EXPECT_EQ(dm.GetFieldIndex("SCORE"), 4);
  EXPECT_EQ(dm.GetFieldType("SCORE"), ftFloat);
  dm.GoToRecord(3);
  // Existing cases get a null value in the new field and keep their other values.
  EXPECT_TRUE(dm.IsFieldNull(4));
  EXPECT_EQ(dm.GetFieldAsString("NAME"), QString::fromUtf8("Cléo"));  // values kept

  // An existing target: No keeps it; Yes replaces it with an empty field at the end.
  dm.EditRecord();
  dm.SetFieldAsFloat("SCORE", 1.5);
  dm.PostRecord();
  // Each answer is used by the next question in turn. No refuses to overwrite NAME, and the call
  // returns -1.
  script->answers.push_back(mrNo);
  target = "NAME";
  EXPECT_EQ(dm.AddTargetVariable("AGE", target, true, "Integer,4,NULL"), -1);
  EXPECT_EQ(script->texts("question"), QStringList{"Do you want to overwrite NAME"});
  script->answers.push_back(mrYes);
  target = "SCORE";
  // Yes replaces SCORE. It stays last, becomes an integer field, and the 1.5 posted to case 3 is
  // gone.
  EXPECT_EQ(dm.AddTargetVariable("AGE", target, true, "Integer,4,NULL"), 0);
  QStringList names;
  dm.GetFieldNames(names);
  EXPECT_EQ(names, (QStringList{"R3C_N0", "NAME", "AGE", "DOC", "SCORE"}));
  EXPECT_EQ(dm.GetFieldType("SCORE"), ftInteger);
  dm.GoToRecord(3);
  EXPECT_TRUE(dm.IsFieldNull(4));
  EXPECT_EQ(script->progress.back().first, "");  // progress window closed
}

TEST_F(DataModuleTest, RestructureShowsProgressAndKeepsData) {
  TDM& dm = DM();
  test::ScopedInteraction script;
  dm.CloseDataTable();
  // The arguments are fields to add, to remove, and to change. Afterwards DOC is gone, AGE is
  // renamed YEARS and placed before NAME, and NEW1 is appended.
  EXPECT_EQ(dm.RestructureTable("NEW1,L,1,NULL;", "DOC", "AGE,YEARS,I,4,NULL,(2)"), 0);
  EXPECT_EQ(script->progress.back().first, "Restructuring");
  dm.OpenDataFile(path);
  QStringList names;
  dm.GetFieldNames(names);
  EXPECT_EQ(names, (QStringList{"R3C_N0", "YEARS", "NAME", "NEW1"}));
  dm.GoToRecord(5);
  // Case 5 is Eve, so her age of 60 is now read from index 1, the renamed field.
  EXPECT_EQ(dm.GetFieldAsIntegerByIndex(1), 60);
}

// Former bug: the warning counted deleted records, which the window never shows.
TEST_F(DataModuleTest, RestructureWarnsByTheCasesShown) {
  TDM& dm = DM();
  dm.CloseDataTable();
  {
    // 99,999 deleted records after the six cases: the header counts 100,005.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // In a dBase header, bytes 4–7 hold the record count and bytes 8–9 and 10–11 the header and
    // record lengths, all little-endian.
    QByteArray header = file.read(12);
    const int headerLength = uchar(header[8]) | (uchar(header[9]) << 8);
    const int recordLength = uchar(header[10]) | (uchar(header[11]) << 8);
    const quint32 total = 6 + 99999;
    // The count 100,005 is written low byte first into bytes 4–7.
    for (int i = 0; i < 4; ++i) header[4 + i] = char((total >> (8 * i)) & 0xFF);
    file.seek(0);
    file.write(header);
    QByteArray record(recordLength, '\0');
    // An asterisk in a record's first byte marks that record as deleted in dBase files.
    record[0] = '*';
    QByteArray block = record.repeated(99999);
    // 0x1A is the dBase end-of-file marker; it goes after the last deleted record.
    block += '\x1A';
    // The deleted block starts right after the six live cases.
    file.seek(headerLength + 6 * qint64(recordLength));
    ASSERT_EQ(file.write(block), block.size());
  }
  test::ScopedInteraction script;
  // Only a field is added; the empty strings remove and change nothing. With six cases shown, the
  // call returns 0 and the first progress entry is the restructure itself.
  EXPECT_EQ(dm.RestructureTable("NEW1,L,1,NULL;", QString(), QString()), 0);
  EXPECT_EQ(script->progress.front().first, "Restructuring");
}

TEST_F(DataModuleTest, RecordIds) {
  TDM& dm = DM();
  // The hook runs before each post, so every posted case goes through AssignRecordId.
  dm.Table1.beforePost = [&](XbaseTable& t) { dm.AssignRecordId(t); };
  dm.AppendRecord();
  dm.SetFieldAsString("NAME", "New");
  dm.PostRecord();
  const QString id = dm.GetFieldAsString("R3C_N0");
  // A newly appended case is given a 12-character alphanumeric id.
  EXPECT_TRUE(QRegularExpression("^[0-9A-Za-z]{12}$").match(id).hasMatch()) << id.toStdString();
  dm.GoToRecord(2);
  dm.EditRecord();
  dm.SetFieldAsString("NAME", "Robert");
  dm.PostRecord();
  // Editing an existing case keeps the id it already has.
  EXPECT_EQ(dm.GetFieldAsString("R3C_N0"), "ID0000000002");
  // Clearing the hook stops later posts on the shared table from assigning ids.
  dm.Table1.beforePost = nullptr;
  QSet<QString> ids;
  // Across 1000 calls, no id is generated twice.
  for (int i = 0; i < 1000; ++i) ids.insert(RandomId12());
  EXPECT_EQ(ids.size(), 1000);
}

TEST_F(DataModuleTest, WorkTableRowsAndNameTranslation) {
  TDM& dm = DM();
  const QString temp = QFileInfo(path).absolutePath() + "/TEMP.DBF";
  DbfTable::create(
      temp, {{"R3CNO", DbfKind::Integer, 4, 0, false}, {"TEXT", DbfKind::WideMemo, 0, 0, false}});
  dm.TempTable.tableName = temp;
  dm.TempTable.open();
  // Each work-table row stores a case number in R3CNO, so work record 1 maps to case 4, record 2
  // to case 2 and record 3 to case 6.
  for (int caseNo : {4, 2, 6}) {
    dm.TempTable.append();
    dm.TempTable.setInteger(0, caseNo);
    dm.TempTable.post();
  }
  EXPECT_EQ(dm.TempRecordToCaseNo(2), 2);
  EXPECT_EQ(dm.TempRecordToCaseNo(3), 6);
  // A work record past the last row gives -1.
  EXPECT_EQ(dm.TempRecordToCaseNo(9), -1);
  dm.TempTable.close();

  // Each line is "original name", a tab, then the field name. Lookups work in both directions.
  dm.NameTranslationList =
      QStringList{"first name\tFIRST_NAME", "Age\tAGE", "first name\tFIRST_NAM2"};
  EXPECT_EQ(dm.OriginalToFieldName("first name"), "FIRST_NAM2");  // the last line wins
  EXPECT_EQ(dm.OriginalToFieldName("Other"), "Other");
  EXPECT_EQ(dm.OriginalToFieldName("age"), "age");  // exact comparison
  // The reverse lookup finds "Age"; a name with no line comes back as it was given.
  EXPECT_EQ(dm.FieldToOriginalName("AGE"), "Age");
  EXPECT_EQ(dm.FieldToOriginalName("X"), "X");
}

TEST_F(DataModuleTest, NumericFieldsOfAnotherFile) {
  const QString other = test::freshFolder("other") + "/OTHER.DBF";
  DbfTable::create(other, {{"a", DbfKind::Integer, 4, 0, true},
                           {"S", DbfKind::Char, 5, 0, false},
                           {"x", DbfKind::Double, 8, 2, true},
                           {"L", DbfKind::Logical, 1, 0, false},
                           {"C", DbfKind::Currency, 8, 4, false},
                           {"N", DbfKind::Numeric, 6, 0, false}});
  const QByteArray before = test::readAll(other);
  // Integer, double, currency and numeric fields are listed; char and logical fields are not.
  // Names come back upper-case and are joined by CRLF.
  EXPECT_EQ(DM().GetNumericFieldsOfFile(other), "A\r\nX\r\nC\r\nN");
  // Reading the field list leaves the file's bytes unchanged.
  EXPECT_EQ(test::readAll(other), before);
  // A missing file and an unreadable file both give an empty string.
  EXPECT_EQ(DM().GetNumericFieldsOfFile(other + ".missing"), "");
  test::writeAll(other, "garbage");
  EXPECT_EQ(DM().GetNumericFieldsOfFile(other), "");
}

TEST(DataModuleDates, EngineAndProgramDateFormats) {
  const struct {
    const char* system;
    char separatorBefore;
    const char* ads;
    char separatorAfter;
  } cases[] = {
      {"M/d/yyyy", '/', "MM/DD/YYYY", '/'},    {"dd.MM.yyyy", '.', "DD.MM.YYYY", '.'},
      {"yyyy-MM-dd", '-', "YYYY-MM-DD", '-'},  {"dd/MM/yy", '/', "DD/MM/YYYY", '/'},
      {"d-M-yyyy", '-', "DD-MM-YYYY", '-'},    {"yyyy.MM.dd", '.', "YYYY/MM/DD", '/'},
      {"dd MMM yyyy", ' ', "DD/MM/YYYY", '/'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    QChar sep = QLatin1Char(c.separatorBefore);
    // The engine pattern is upper-case, with two-digit day and month and a four-digit year, so yy
    // and single letters are widened. The separator is passed by reference and may be replaced:
    // year-first with dots, and the space case, both become "/".
    EXPECT_EQ(BuildAdsDateFormat(c.system, sep), c.ads);
    EXPECT_EQ(sep, QLatin1Char(c.separatorAfter));
  }
  // Only the year is widened to yyyy; the other letters, even upper-case ones as in YY-MM-DD, are
  // kept as given.
  EXPECT_EQ(ProgramShortDateFormat("dd/MM/yy"), "dd/MM/yyyy");
  EXPECT_EQ(ProgramShortDateFormat("M/d/yyyy"), "M/d/yyyy");
  EXPECT_EQ(ProgramShortDateFormat("YY-MM-DD"), "yyyy-MM-DD");

  TDM& dm = DM();
  dm.f("dd.MM.yy");
  // The engine pattern is kept in AdsDateFormat and the table context; the program pattern is kept
  // in ShortDateFormat and the table's dateFormat.
  EXPECT_EQ(dm.AdsDateFormat, "DD.MM.YYYY");
  EXPECT_EQ(dm.ShortDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(dm.Table1.context().dateFormat, "DD.MM.YYYY");
  EXPECT_EQ(dm.Table1.dateFormat, "dd.MM.yyyy");
  dm.f("M/d/yyyy");
}

TEST(DataModuleHelpers, NormalizeFieldNameAndEncodeForRichEdit) {
  const struct {
    const char* in;
    const char* out;
    bool valid;
  } cases[] = {{"SCORE", "SCORE", true},
               {"__X1", "X1", true},
               {"1ABC", "1ABC", false},
               {"A B-C", "A_B_C", true},
               {"ABCDEFGHIJKL", "ABCDEFGHIJ", true},
               {"lower", "r", false},  // one character is never dropped
               {"__ABC DEF GHIJ", "ABC_DEF", true},
               {"123", "123", false},
               {"AB__", "AB", true},
               {"", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    QString name = QString::fromLatin1(c.in);
    EXPECT_EQ(NormalizeFieldName(name), c.valid);
    EXPECT_EQ(name, QLatin1String(c.out));
  }
  // Text that is already RTF is returned unchanged; any other text is returned as a byte-order
  // mark plus UTF-8.
  EXPECT_EQ(EncodeForRichEdit("{\\rtf1 plain}"), QByteArray("{\\rtf1 plain}"));
  EXPECT_EQ(EncodeForRichEdit(QString::fromUtf8("é")), QByteArray("\xEF\xBB\xBF\xC3\xA9"));
}

TEST_F(DataModuleTest, ImageFieldsAreToldFromDocuments) {
  TDM& dm = DM();
  // The variable list must match the fields in order, because index 3 is read below as DOC's
  // entry.
  variableList().clear();
  for (const char* n : {"R3C_N0", "NAME", "AGE", "DOC"})
    variableList().append(QString::fromLatin1(n));
  dm.GoToRecord(1);
  dm.EditRecord();
  dm.Table1.setBytes(3, QByteArray("IMG=photo.png"));
  dm.PostRecord();
  // With IMG= in the current case, DOC counts as an image field and its entry's NbDec is set to
  // 10. NAME, which is not a blob, and an unknown name both give false.
  EXPECT_TRUE(IsImageField(dm.Table1, "DOC"));
  EXPECT_EQ(variableList()[3].NbDec, 10);
  EXPECT_FALSE(IsImageField(dm.Table1, "NAME"));
  EXPECT_FALSE(IsImageField(dm.Table1, "NOPE"));
  variableList()[3].NbDec = 0;
  // Case 2 has an empty DOC, so it is not an image field; NbDec is set to 1 and the field counts
  // as a document blob.
  dm.GoToRecord(2);
  EXPECT_FALSE(IsImageField(dm.Table1, "DOC"));
  EXPECT_EQ(variableList()[3].NbDec, 1);
  EXPECT_TRUE(IsDocumentBlob(dm.Table1, "DOC"));
  // The list is emptied so later tests do not see these entries.
  variableList().clear();
}

TEST_F(DataModuleTest, DataControlsAndTheCurrentCaseDisplay) {
  TDM& dm = DM();
  struct Seen {
    unsigned changes = 0;
    int moves = 0;
  };
  auto seen_ = std::make_shared<Seen>();  // observers outlive the test
  dm.addObserver([seen_](unsigned changes) {
    seen_->changes |= changes;
    if (changes & TDM::RecordPositionChanged) ++seen_->moves;
  });
  const int& moves = seen_->moves;
  const unsigned& seen = seen_->changes;
  // A null refresh time makes the next move count as the first one and update the display.
  dm.LastRefreshTime = QDateTime();
  dm.GoToRecord(2);  // the first move refreshes the display
  EXPECT_EQ(moves, 1);
  dm.GoToRecord(3);  // within 500 ms of it: no refresh
  EXPECT_EQ(moves, 1);
  // Moving the last refresh 600 ms back makes the next move eligible, so any missing refresh
  // during the walk comes from the detached controls alone.
  dm.LastRefreshTime = QDateTime::currentDateTime().addMSecs(-600);
  // Disabling twice is undone by the single EnableDataControls below, so the calls are not
  // counted.
  dm.DisableDataControls();
  dm.DisableDataControls();
  EXPECT_FALSE(dm.DataSourceAttached);
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
  }
  EXPECT_EQ(moves, 1);          // a pass with detached controls shows nothing
  // EnableDataControls also clears a disable made directly on the table, and it sends
  // ControlsReattached.
  dm.Table1.disableControls();  // disabled by someone else as well
  dm.EnableDataControls();
  EXPECT_TRUE(dm.DataSourceAttached);
  EXPECT_FALSE(dm.Table1.controlsDisabled());
  EXPECT_TRUE(seen & TDM::ControlsReattached);
  // The walk did not refresh, so the 600 ms gap still holds and this move refreshes the display,
  // giving two moves.
  dm.GoToRecord(1);
  EXPECT_EQ(moves, 2);
}

TEST(DataModulePictures, PicturesAreReadAs24BitImages) {
  const QString dir = test::freshFolder("pics");
  QImage source(7, 5, QImage::Format_ARGB32);
  source.fill(Qt::red);
  ASSERT_TRUE(source.save(dir + "/a.png"));
  ASSERT_TRUE(source.save(dir + "/b.jpeg", "JPEG"));
  ASSERT_TRUE(source.save(dir + "/c.bmp"));
  QImage image;
  for (const char* name : {"a.png", "b.jpeg", "c.bmp"}) {
    SCOPED_TRACE(name);
    // The same QImage is reused, so the null results below show that a failed load resets the old
    // content.
    LoadPictureFile(image, dir + "/" + name);
    EXPECT_EQ(image.size(), QSize(7, 5));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    // JPEG compression changes pixel values, so red is only checked to be above 200, not equal to
    // 255.
    EXPECT_GT(qRed(image.pixel(3, 2)), 200);
  }
  LoadPictureFile(image, dir + "/missing.png");
  EXPECT_TRUE(image.isNull());
  test::writeAll(dir + "/bad.jpg", "not a picture");
  LoadPictureFile(image, dir + "/bad.jpg");
  EXPECT_TRUE(image.isNull());
}

// --- The Stata seam -----------------------------------------------------------------------

namespace {

// An in-memory stand-in for a Stata data file: two cases, a date-time variable.
class FakeStata final : public CaseDataSource {
 public:
  std::vector<QString> names{"ID", "WHEN"};
  // Values are held as strings; WHEN holds numbers with fractions, and an empty string would count
  // as null.
  std::vector<std::vector<QString>> rows{{"1", "100.5"}, {"2", "200.25"}};
  // Zero-based position; recordNumber adds 1 to match the 1-based numbering of the module.
  int current = 0;
  QStringList labelLists{"VarLabel_lbl"};
  QString addedList;
  QStringList addedLabels;
  std::vector<NewVariable> added;

  void open(const QString&) override { current = 0; }
  void first() override { current = 0; }
  // next stops at the row count, which is where eof becomes true. prior stops at 0.
  void next() override { current = std::min<int>(current + 1, int(rows.size())); }
  void prior() override { current = std::max(current - 1, 0); }
  bool eof() const override { return current >= int(rows.size()); }
  // Unlike the table, bof here is true whenever the first case is current.
  bool bof() const override { return current == 0; }
  int recordNumber() const override { return current + 1; }
  void skip(int count) override {
    for (int i = 0; i < count; ++i) next();
  }
  void goToRecord(int r) override { current = r - 1; }
  int recordCount() const override { return int(rows.size()); }
  int fieldCount() const override { return int(names.size()); }
  void edit() override {}
  void post() override {}
  void append() override {}
  void cancel() override {}
  int fieldIndex(const QString& name) const override {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int(it - names.begin());
  }
  QString fieldName(int i) const override { return names[std::size_t(i)]; }
  QStringList fieldNames() const override { return QStringList(names.begin(), names.end()); }
  // Index 1 (WHEN) is the only date-time field, which the type checks by name and by index rely
  // on.
  int fieldType(int i) const override { return i == 1 ? ftDateTime : ftInteger; }
  int fieldLength(int) const override { return 8; }
  QString fieldAsString(int i) const override { return rows[std::size_t(current)][std::size_t(i)]; }
  int fieldAsInteger(int i) const override { return fieldAsString(i).toInt(); }
  double fieldAsFloat(int i) const override { return fieldAsString(i).toDouble(); }
  bool isFieldNull(int i) const override { return fieldAsString(i).isEmpty(); }
  void setFieldAsString(int i, const QString& v) override {
    rows[std::size_t(current)][std::size_t(i)] = v;
  }
  void setFieldAsInteger(int i, int v) override { setFieldAsString(i, QString::number(v)); }
  void setFieldAsFloat(int i, double v) override { setFieldAsString(i, QString::number(v)); }
  void setFieldAsDocument(int i, const QString& t) override { setFieldAsString(i, t); }
  void clearField(int) override {}
  int fieldAlignment(int) const override { return 2; }
  void setFieldAlignment(int, int) override {}
  void setFilterText(const QString&) override {}
  bool setFiltered(bool on) override { return !on; }  // cannot apply a filter
  bool isFiltered() const override { return false; }
  bool isStata() const override { return true; }
  // VarLabel_lbl is already taken, so the module must choose another name for a new label list.
  bool hasValueLabelList(const QString& name) const override { return labelLists.contains(name); }
  // Keeps the arguments of the last call only; each call overwrites them, so the test reads what
  // one call produced.
  void addVariables(const std::vector<NewVariable>& v, bool, const QString& list,
                    const QStringList& labels) override {
    added = v;
    addedList = list;
    addedLabels = labels;
  }
};

}  // namespace

TEST(DataModuleStata, RefusedWithoutAReaderThenDispatchedToIt) {
  TDM& dm = DM();
  dm.Table1.close();
  // Backend 2 sends the .dta file to the Stata reader. With no factory set, opening throws a
  // message that starts with the file name.
  dm.DataBackend = 2;
  dm.StataData.reset();
  setStataDataFactory(nullptr);
  try {
    dm.OpenDataFile("/tmp/file.dta");
    ADD_FAILURE() << "opened";
  } catch (const std::exception& e) {
    EXPECT_TRUE(
        QString::fromStdString(e.what()).contains("file.dta: Stata data files cannot be opened"));
  }

  FakeStata* fake = nullptr;
  // The module owns the object the factory returns; fake points to it until StataData is reset at
  // the end.
  setStataDataFactory([&] {
    auto f = std::make_unique<FakeStata>();
    fake = f.get();
    return f;
  });
  // Opening a file clears the modified flag.
  dm.StataModified = true;
  dm.OpenDataFile("/tmp/file.dta");
  EXPECT_FALSE(dm.StataModified);
  // Former bug: a date-time variable reported 9 by name and 11 by index.
  EXPECT_EQ(dm.GetFieldType("WHEN"), ftDateTime);
  EXPECT_EQ(dm.GetFieldTypeByIndex(1), ftDateTime);
  EXPECT_EQ(dm.GetFieldType("NOPE"), 0);

  // Every write marks the Stata file modified.
  using Write = std::function<void()>;
  // The setters cover by-name and by-index for string, integer and float, plus document by name.
  // The flag is reset before each one, so each write is checked on its own.
  const std::vector<Write> writes = {
      [&] { dm.SetFieldAsString("ID", "9"); },     [&] { dm.SetFieldAsStringByIndex(0, "8"); },
      [&] { dm.SetFieldAsInteger("ID", 7); },      [&] { dm.SetFieldAsIntegerByIndex(0, 6); },
      [&] { dm.SetFieldAsFloat("ID", 5); },        [&] { dm.SetFieldAsFloatByIndex(0, 4); },
      [&] { dm.SetFieldAsDocument("WHEN", "x"); },
  };
  for (std::size_t i = 0; i < writes.size(); ++i) {
    dm.StataModified = false;
    writes[i]();
    EXPECT_TRUE(dm.StataModified) << i;
  }
  bool on = true;
  // The fake refuses filters, so the module switches the caller's flag back off.
  dm.SetFiltered(on);
  EXPECT_FALSE(on);  // a filter that cannot be applied is switched off

  // New variables: the label list gets a free name.
  ClearFieldList();
  // The comma-form definition is picked up from the pending list; the label list name gets a 1
  // appended because VarLabel_lbl already exists.
  AddFieldDefinition("CODE", "I", 4, 0);
  QStringList labels{"a", "b", "c"};
  EXPECT_EQ(dm.AddStataVariables(*fake, true, QString(), &labels), 0);
  ASSERT_EQ(fake->added.size(), 1u);
  EXPECT_EQ(fake->added[0].name, "CODE");
  EXPECT_EQ(fake->added[0].type, "I");
  EXPECT_EQ(fake->addedList, "VarLabel_lbl1");
  EXPECT_EQ(fake->addedLabels, labels);
  // With an active model name, the list is named after the model with _lbl added.
  dm.ActiveModelName = [] { return QStringLiteral("Sentiment"); };
  // In the tab form each line is name, type, length and label; here two variables come out, and
  // the label is taken from the fourth column.
  PendingFieldList() = "SCORE\tB\t8\tthe score\r\nNAME\tC\t20\tname\r\n";
  dm.AddStataVariables(*fake, true, QString(), &labels);
  EXPECT_EQ(fake->addedList, "Sentiment_lbl");
  EXPECT_EQ(fake->added.size(), 2u);
  EXPECT_EQ(fake->added[0].label, "the score");
  dm.ActiveModelName = nullptr;

  // Former bug: ";" inside a label of the TAB form made a phantom variable of the rest.
  const struct {
    const char* pending;
    std::vector<std::pair<QString, QString>> expected;  // name, label
  } forms[] = {
      {"SCORE\tB\t8\tgood; bad\r\nNAME\tC\t20\tname\r\n",
       {{"SCORE", "good; bad"}, {"NAME", "name"}}},
      {"A\tB\t8\ta;b;c\nB\tB\t8\t;\n", {{"A", "a;b;c"}, {"B", ";"}}},
      {"CODE,I,4;NAME,C,20;", {{"CODE", ""}, {"NAME", ""}}},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.pending);
    PendingFieldList() = QString::fromUtf8(form.pending);
    dm.AddStataVariables(*fake, false, QString(), nullptr);
    ASSERT_EQ(fake->added.size(), form.expected.size());
    for (std::size_t i = 0; i < form.expected.size(); ++i) {
      EXPECT_EQ(fake->added[i].name, form.expected[i].first);
      EXPECT_EQ(fake->added[i].label, form.expected[i].second);
    }
  }
  ClearFieldList();

  // Resetting StataData destroys the fake. The table backend and an empty factory are then
  // restored for later tests.
  dm.StataData.reset();
  dm.DataBackend = 1;
  setStataDataFactory(nullptr);
}

// The program announces itself at start-up and says goodbye at exit.
TEST(DataModuleMessenger, AnnouncesAndSaysGoodbye) {
  TtwAppMessenger::Options options;
  // The peer listens with its heartbeat off. A zero handle after initialising means it failed, and
  // its error text is printed.
  auto peer = std::make_unique<TtwAppMessenger>(options);
  peer->Listen = true;
  peer->setHeartbeatOn(false);
  peer->twInitialize();
  ASSERT_NE(peer->Handle(), 0u) << peer->ErrorText().toStdString();
  // Both signals are spied before the module's messenger starts, so neither announcement can be
  // missed.
  QSignalSpy hello(peer.get(), &TtwAppMessenger::OnSubscribe);
  QSignalSpy bye(peer.get(), &TtwAppMessenger::OnUnsubscribe);
  StartDataModuleMessenger();
  ASSERT_TRUE(twAppMessenger1());
  EXPECT_NE(twAppMessenger1()->Handle(), 0u);
  // Delivery is asynchronous, so each signal is waited for up to 15 seconds.
  EXPECT_TRUE(hello.wait(15000));
  ASSERT_EQ(hello.count(), 1);
  // The hello and the goodbye each carry the same value, 6677, as their first argument.
  EXPECT_EQ(hello[0][0].toLongLong(), 6677);
  StopDataModuleMessenger();
  // Stopping the messenger leaves twAppMessenger1 returning null.
  EXPECT_FALSE(twAppMessenger1());
  EXPECT_TRUE(bye.wait(15000));
  ASSERT_EQ(bye.count(), 1);
  EXPECT_EQ(bye[0][0].toLongLong(), 6677);
}
