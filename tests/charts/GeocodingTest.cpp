// Geocoding against a fake service on 127.0.0.1: the batches and their quoting, the unpacking
// and classing of result lines, the storing of coordinates in a real case table, the mapping
// variables, and the three windows driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "../ai/FakeServer.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "ai/APIKeyStore.h"
#include "charts/Geocoding.h"
#include "charts/GeocodingFrm.h"
#include "charts/MappingVariables.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Settings.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// In these tests US joins the parts of one place key, GS joins the items of a batch and the lines
// of an answer, and RS joins the fields of one answer line.
const QChar US(31), GS(29), RS(30);

// Answers every item from a table of canned result lines (fields joined by TAB); unknown
// items are not found.
class CannedClient : public GeocodingClient {
 public:
  // Keys are unquoted items, and values use TAB, which execute turns into RS before answering.
  QMap<QString, QString> lines;
  QStringList lists;  // what each call sent
  int failAt = -1;    // this call (from 0) fails
  int dropLine = -1;  // this call answers one line short
  // The call number is the count of earlier lists, so failAt and dropLine pick calls in the order
  // they were sent.
  Answer execute(const QString&, const QString&, const QString& list) override {
    const int call = int(lists.size());
    lists << list;
    if (call == failAt) return {false, {}, QStringLiteral("Service unavailable")};
    QStringList out;
    for (QString item : list.split(GS)) {
      // A quoted item has its outer quotes stripped and its doubled quotes undone, so
      // "\"75001␟France\"" matches the key 75001␟France.
      if (item.startsWith(u'"')) item = item.mid(1, item.size() - 2).replace("\"\"", "\"");
      out << lines.value(item, QStringLiteral("-9998\t-9998")).replace(u'\t', RS);
    }
    // Removing the last line leaves the answer one line short of the items sent.
    if (call == dropLine) out.removeLast();
    return {true, out.join(GS), {}};
  }
};

// Stores nothing; every read returns the same key.
class MemoryKeys : public APIKeyStore {
 public:
  void store(const QString&, const QString&) override {}
  QString read(const QString&) override { return QStringLiteral("k-123"); }
  QString description() const override { return QStringLiteral("memory"); }
};

// A case table in the data module: `fields` after R3C_N0, one row of texts per case (an
// empty text leaves the field null).
QString openTable(const QString& fields, const QList<QStringList>& rows) {
  // Table1 is closed and its filter cleared first, so a filter left by an earlier test cannot hide
  // the new rows.
  TDM& dm = DM();
  dm.Table1.close();
  dm.Table1.setFilter(QString());
  dm.Table1.setFiltered(false);
  dm.DataBackend = 1;
  const QString folder = test::freshFolder("geo");
  const QString path = folder + "/HLDProj.dbf";
  ClearFieldList();
  // Field 0 is R3C_N0, so the caller's column c is written to field c+1.
  PendingFieldList() = "R3C_N0,C,12;" + fields;
  XbaseTable scratch;
  EXPECT_TRUE(CreateDataTable(scratch, path, false));
  XbaseTable t;
  t.tableName = path;
  t.open();
  QList<bool> isFloat;
  // Only fields of type B are written as numbers; every other type is written as text.
  for (const QString& f : fields.split(u';', Qt::SkipEmptyParts))
    isFloat << (f.section(u',', 1, 1) == "B");
  for (int r = 0; r < rows.size(); ++r) {
    t.append();
    // The case ID is padded with zeros to width 10, e.g. row 0 gives ID0000000001.
    t.setString(0, QStringLiteral("ID%1").arg(r + 1, 10, 10, QLatin1Char('0')));
    for (int c = 0; c < rows[r].size(); ++c) {
      if (rows[r][c].isEmpty()) continue;
      if (isFloat.value(c))
        t.setFloat(c + 1, rows[r][c].toDouble());
      else
        t.setString(c + 1, rows[r][c]);
    }
    t.post();
  }
  t.close();
  // The table is reopened through the data module, and the project and options file are pointed
  // into the same fresh folder, so project strings written by a test go there.
  dm.OpenDataFile(path);
  projectState() = ProjectState{};
  projectState().DataFileName = path;
  OptionsFileName() = folder + "/HLDProj.VPJ";
  ReloadVariableListFromDM();
  return path;
}

// Records are numbered from 1. The value is trimmed because stored text can be padded.
QString field(int record, const QString& name) {
  DM().GoToRecord(record);
  return DM().GetFieldAsString(name).trimmed();
}

const QString kPlaces =
    "ZIP,NVARCHAR,10,0,NULL;COUNTRY,NVARCHAR,20,0,NULL;CITY,NVARCHAR,20,0,NULL;"
    "STATE,NVARCHAR,20,0,NULL;";
// Two numeric (B) fields with 6 decimals, used where a table already holds coordinates.
const QString kCoordinates = "LATITUDE,B,10,6,NULL;LONGITUDE,B,10,6,NULL;";

class Geocoding : public ::testing::Test {
 protected:
  // The INI file and the GIS folder are placed in a fresh folder, so the service address and
  // projection list belong to this test only.
  void SetUp() override {
    setAPIKeyStoreForTest(&keys);
    GeocodingInternetDisabled() = nullptr;
    geocodingWindowHooks() = {};
    const QString folder = test::freshFolder("settings");
    programFolders().ProgramIniFile = folder + "/verbolex.ini";
    programFolders().GISFolder = folder + "/GIS/";
  }
  // Resets the shared data module, project state and variable list, so the next test starts with
  // no open table.
  void TearDown() override {
    setAPIKeyStoreForTest(nullptr);
    GeocodingInternetDisabled() = nullptr;
    DM().Table1.close();
    projectState() = ProjectState{};
    OptionsFileName().clear();
    variableList().clear();
  }
  // Without this address, OpenGeocoding reports "No geocoding service is set up." and opens
  // nothing.
  void setService(const QByteArray& address) {
    TIniFile ini(programFolders().ProgramIniFile);
    ini.WriteString("GIS", "Service address", QString::fromUtf8(address));
    ini.UpdateFile();
  }
  // Form kind 0 is postal codes. Form kinds are numbered differently from the operation kinds
  // passed to GeocodeItems, where postal codes are 1.
  static GeocodingForm postalForm() {
    GeocodingForm f;
    f.kind = 0;
    f.var[0] = "ZIP";
    f.var[1] = "COUNTRY";
    return f;
  }
  MemoryKeys keys;
  test::ScopedInteraction ui;
};

// --- Requests ------------------------------------------------------------------------------

TEST_F(Geocoding, OperationsListsAndQuoting) {
  // Operation kind k picks the SOAP-style operation name and the name of its list parameter.
  const char* expected[][2] = {{"getIPAddressCoordinates", "IPAddressList"},
                               {"getPostalCodeCoordinates", "PostalCodeList"},
                               {"getCityCoordinatesEx", "CityList"},
                               {"getCountryCoordinates", "CountryList"},
                               {"getRegionCoordinatesEx", "RegionList"}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(GeocodingOperation(k), expected[k][0]);
    EXPECT_EQ(GeocodingListParameter(k), expected[k][1]);
  }
  // Of these items only the plain one stays bare. A separator or a space makes it quoted, and an
  // inner quote is doubled.
  EXPECT_EQ(QuoteGeocodingItem("75001"), "75001");
  EXPECT_EQ(QuoteGeocodingItem(QString("75001") + US + "France"),
            QString("\"75001") + US + "France\"");
  EXPECT_EQ(QuoteGeocodingItem("New York"), "\"New York\"");
  EXPECT_EQ(QuoteGeocodingItem("a\"b"), "\"a\"\"b\"");
  // Unpacking turns RS into TAB and GS into a newline.
  EXPECT_EQ(UnpackGeocodingResult(QString("1") + RS + "2" + GS + "3" + RS + "4"), "1\t2\n3\t4");
}

TEST_F(Geocoding, LinesAreClassedByTheirFirstField) {
  // A decimal comma is accepted, and a first field of -180 still counts as found.
  EXPECT_EQ(ClassifyGeocodingLine("-180\t10"), GeocodeStatus::Found);
  EXPECT_EQ(ClassifyGeocodingLine("2,35\t48,85"), GeocodeStatus::Found);
  EXPECT_EQ(ClassifyGeocodingLine("-9987\t-9987"), GeocodeStatus::Invalid);
  EXPECT_EQ(ClassifyGeocodingLine("-9999\t-9999"), GeocodeStatus::Invalid);
  EXPECT_EQ(ClassifyGeocodingLine("-9986\t-9986"), GeocodeStatus::NotFound);
  // -180.5 is outside the accepted range, so the line counts as not found rather than as a
  // coordinate.
  EXPECT_EQ(ClassifyGeocodingLine("-180.5\t0"), GeocodeStatus::NotFound);
  EXPECT_EQ(GeocodingErrorText(-9986), "IP Address not found");
  EXPECT_EQ(GeocodingErrorText(-42), "Unknown error");
  // The empty field and the number 12 do not appear. The place comes back as sent, the uppercase
  // region in title case, joined by CRLF.
  EXPECT_EQ(ClosestMatchText(QString::fromUtf8("-9994\t-9994\tparis\t\t12\tÎLE-DE-FRANCE")),
            QString::fromUtf8("paris\r\nÎle-De-France"));
}

TEST_F(Geocoding, BatchesHoldBatchSizePlusOneItems) {
  CannedClient client;
  QStringList zips, ips;
  for (int i = 0; i < 1000; ++i) zips << QString::number(10000 + i);
  for (int i = 0; i < 2001; ++i) ips << QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256);
  // A batch size of 500 sends 501 items per call, so 1000 items go out as 501 + 499, and the first
  // batch ends at 10000 + 500.
  GeocodeOutcome out = GeocodeItems(zips, 1, 500, client);
  ASSERT_EQ(client.lists.size(), 2);
  EXPECT_EQ(client.lists[0].split(GS).size(), 501);
  EXPECT_EQ(client.lists[0].split(GS).last(), "10500");
  EXPECT_EQ(client.lists[1].split(GS).size(), 499);
  EXPECT_TRUE(out.answered);
  EXPECT_EQ(out.lines.size(), 1000);
  client.lists.clear();
  // 2001 items with batch size 2000 fit one call. LastGeocodingKind reports the kind of this
  // latest run.
  GeocodeItems(ips, 0, 2000, client);
  EXPECT_EQ(client.lists.size(), 1);
  EXPECT_EQ(LastGeocodingKind(), 0);
}

TEST_F(Geocoding, FailedOrShortBatchesGiveTheirItemsNothing) {
  QStringList zips;
  for (int i = 0; i < 1000; ++i) zips << QString::number(10000 + i);
  CannedClient failing;
  failing.lines["10000"] = "2\t48";
  failing.failAt = 1;
  // The first batch is answered. Item 500 gets the default not-found line, not an empty one. The
  // failed second batch leaves items 501..999 empty, and the message appears once.
  GeocodeOutcome out = GeocodeItems(zips, 1, 500, failing);
  EXPECT_EQ(out.lines[0], "2\t48");
  EXPECT_FALSE(out.lines[500].isEmpty());
  EXPECT_TRUE(out.lines[501].isEmpty());
  EXPECT_TRUE(out.lines[999].isEmpty());
  EXPECT_EQ(ui->texts("message"), QStringList{"Service unavailable"});

  CannedClient shortAnswer;
  shortAnswer.dropLine = 0;
  // An answer one line short empties its whole batch, 501 items, but the second batch is still
  // sent and used.
  out = GeocodeItems(zips, 1, 500, shortAnswer);
  EXPECT_EQ(shortAnswer.lists.size(), 2);
  EXPECT_TRUE(out.lines[0].isEmpty());
  EXPECT_TRUE(out.lines[500].isEmpty());
  EXPECT_FALSE(out.lines[501].isEmpty());
}

TEST_F(Geocoding, HttpClientPostsTheOperationAndListWithoutAUserLabel) {
  test::FakeServer server;
  server.answer = [](const test::RecordedRequest&) {
    return test::CannedAnswer{200, QString(QString("2.35") + RS + "48.85").toUtf8()};
  };
  GeocodingService service{QUrl(QString::fromUtf8(server.base() + "/gis")), "k-123"};
  auto client = MakeHttpGeocodingClient(service);
  // The item holds a space, a non-ASCII letter and '&'. It is quoted, and it must be
  // percent-encoded in the body, or splitting on '&' would give three pairs.
  const GeocodeOutcome out =
      GeocodeItems({QString("75001") + US + QString::fromUtf8("Île & co")}, 1, 500, *client);
  ASSERT_EQ(server.requests.size(), 1u);
  const test::RecordedRequest& r = server.requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/gis");
  EXPECT_EQ(r.headers.value("authorization"), "Bearer k-123");
  const QList<QByteArray> pairs = r.body.split('&');
  ASSERT_EQ(pairs.size(), 2);
  EXPECT_EQ(pairs[0], "operation=getPostalCodeCoordinates");
  EXPECT_EQ(QUrl::fromPercentEncoding(pairs[1]),
            QString("PostalCodeList=\"75001") + US + QString::fromUtf8("Île & co\""));
  // Only the operation and the list are posted, with no Log parameter. The answer's RS becomes
  // TAB.
  EXPECT_FALSE(r.body.contains("Log"));
  EXPECT_EQ(out.lines, QStringList{"2.35\t48.85"});

  // Plain HTTP only to this machine.
  GeocodingService remote{QUrl("http://geo.example.org/gis"), QString()};
  // Execute fails before sending anything, whatever operation and list it is given.
  EXPECT_FALSE(MakeHttpGeocodingClient(remote)->execute("x", "y", "z").ok);
}

// --- Keys and the form ---------------------------------------------------------------------

TEST_F(Geocoding, KeysNeedLettersWhereThePlaceIsNamed) {
  // A city key with no letter is empty, and so is a kind 3 key of " 12 ", so those rows are never
  // sent.
  EXPECT_EQ(BuildLocationKey(1, "12", "", "", "", ""), "");
  EXPECT_EQ(BuildLocationKey(3, " 12 ", "", "", "", ""), "");
  // Parts are trimmed, and an empty place part is filled from the default given as the fifth
  // argument.
  EXPECT_EQ(BuildLocationKey(0, " 12345 ", " France ", "", "", ""),
            QString("12345") + US + "France");
  EXPECT_EQ(BuildLocationKey(0, "12345", "", "", " Canada ", ""), QString("12345") + US + "Canada");
  // A part without a letter gives way to the default.
  EXPECT_EQ(BuildLocationKey(2, "Ontario", "99", "", "Canada", ""),
            QString("Ontario") + US + "Canada");
  // For kind 1 the third argument comes before the second in the key.
  EXPECT_EQ(BuildLocationKey(1, "Paris", "Texas", "USA", "", ""),
            QString("Paris") + US + "USA" + US + "Texas");
  EXPECT_EQ(BuildLocationKey(4, "10.0.0.1", "", "", "", ""), "10.0.0.1");
}

TEST_F(Geocoding, FormDropsRepeatedRowsAndGuardsOk) {
  openTable(kPlaces, {});
  GeocodingForm f;
  f.kind = 1;
  f.var[0] = f.var[1] = "CITY";
  f.var[2] = "COUNTRY";
  // Var[1] repeats var[0], so it is cleared. OK stays enabled because a city needs no second part.
  GeocodingButtons b = RefreshGeocodingForm(f);
  EXPECT_EQ(f.var[1], "");
  EXPECT_TRUE(b.okEnabled);  // cities need no state
  EXPECT_FALSE(b.doNotOverwriteEnabled);
  f.var[2] = "CITY";
  b = RefreshGeocodingForm(f);
  // A third part that repeats the city is cleared, and OK is disabled until default3 gives a
  // country.
  EXPECT_EQ(f.var[2], "");
  EXPECT_FALSE(b.okEnabled);
  f.default3 = "France";
  EXPECT_TRUE(RefreshGeocodingForm(f).okEnabled);
  // The output name may not start with a digit, but may hold one later. A hyphen is refused
  // anywhere.
  EXPECT_FALSE(AcceptOutputNameChar(0, u'1'));
  EXPECT_TRUE(AcceptOutputNameChar(1, u'1'));
  EXPECT_FALSE(AcceptOutputNameChar(1, u'-'));
}

// --- Storing -------------------------------------------------------------------------------

TEST_F(Geocoding, CoordinatesAreStoredAndFailuresCounted) {
  // Row 4 has no postal code, so it gives no key. Row 5 repeats row 1, so the batch holds three
  // distinct items.
  openTable(kPlaces, {{"75001", "France"},
                      {"99999", "France"},
                      {"ABC", "France"},
                      {"", "France"},
                      {"75001", "France"}});
  CannedClient client;
  client.lines[QString("75001") + US + "France"] = "2.35\t48.85";
  client.lines[QString("99999") + US + "France"] = "-9994\t-9994";
  client.lines[QString("ABC") + US + "France"] = "-9997\t-9997";
  ui->answers = {mrYes};
  GeocodingSummary s;
  ASSERT_TRUE(RunGeocoding(postalForm(), client, s));
  // LATITUDE and LONGITUDE do not exist yet, so the confirmation counts 2 to add and 0 to replace.
  EXPECT_EQ(ui->texts("question"), QStringList{"Add 2 and replace 0 variables?"});
  ASSERT_EQ(client.lists.size(), 1);
  EXPECT_EQ(client.lists[0].split(GS).size(), 3);
  // Found counts both 75001 rows. 99999 (-9994) counts as not found, ABC (-9997) as invalid, and
  // the empty row as neither.
  EXPECT_EQ(s.found, 2);
  EXPECT_EQ(s.notFound, 1);
  EXPECT_EQ(s.invalid, 1);
  EXPECT_EQ(s.failureLines.size(), 2);
  EXPECT_EQ(DM().GetFieldType("LATITUDE"), ftFloat);
  DM().GoToRecord(1);
  // The first answer field is the longitude and the second the latitude, so "2.35\t48.85" stores
  // latitude 48.85.
  EXPECT_DOUBLE_EQ(DM().GetFieldAsFloat("LATITUDE"), 48.85);
  EXPECT_DOUBLE_EQ(DM().GetFieldAsFloat("LONGITUDE"), 2.35);
  EXPECT_EQ(field(2, "LATITUDE"), "");
  EXPECT_EQ(field(4, "LATITUDE"), "");
  // The repeated row gets the coordinates of the single answer for its key.
  EXPECT_EQ(field(5, "LONGITUDE").toDouble(), 2.35);
}

TEST_F(Geocoding, DoNotOverwriteKeepsStoredCoordinatesAndRetriesZeros) {
  openTable(kPlaces + kCoordinates,
            {{"75001", "France", "", "", "0", "0"}, {"10115", "Germany", "", "", "52.5", "13.4"}});
  CannedClient client;
  client.lines[QString("75001") + US + "France"] = "2.35\t48.85";
  GeocodingForm f = postalForm();
  // Row 2 already has coordinates and is not sent. Row 1 holds 0,0, so it counts as missing and is
  // sent again.
  f.doNotOverwrite = true;
  GeocodingSummary s;
  ASSERT_TRUE(RunGeocoding(f, client, s));
  EXPECT_TRUE(ui->texts("question").isEmpty());
  ASSERT_EQ(client.lists.size(), 1);
  EXPECT_EQ(client.lists[0], QString("\"75001") + US + "France\"");
  EXPECT_EQ(field(1, "LATITUDE").toDouble(), 48.85);
  EXPECT_EQ(field(2, "LATITUDE").toDouble(), 52.5);
  EXPECT_EQ(field(2, "LONGITUDE").toDouble(), 13.4);
}

TEST_F(Geocoding, AFailingSecondBatchKeepsTheFirstAndStoresNothingElse) {
  QList<QStringList> rows;
  // 502 rows make a first batch of 501 and a second batch of one. Only the second fails.
  for (int i = 0; i < 502; ++i) rows << QStringList{QString::number(10000 + i), "France"};
  openTable(kPlaces, rows);
  CannedClient client;
  for (int i = 0; i < 502; ++i)
    client.lines[QString::number(10000 + i) + US + "France"] = QStringLiteral("%1\t45").arg(i);
  client.failAt = 1;
  ui->answers = {mrYes};
  GeocodingSummary s;
  ASSERT_TRUE(RunGeocoding(postalForm(), client, s));
  // The failed item counts as not found. The first batch is still stored: record 501 has i = 500
  // as its longitude.
  EXPECT_EQ(s.found, 501);
  EXPECT_EQ(s.notFound, 1);
  EXPECT_EQ(field(501, "LONGITUDE").toDouble(), 500);
  EXPECT_EQ(field(502, "LATITUDE"), "");
  EXPECT_EQ(field(502, "LONGITUDE"), "");
}

TEST_F(Geocoding, AShortAnswerCreatesAndStoresNothing) {
  openTable(kPlaces, {{"75001", "France"}, {"10115", "Germany"}});
  CannedClient client;
  client.lines[QString("75001") + US + "France"] = "2.35\t48.85";
  client.dropLine = 0;
  ui->answers = {mrYes};
  GeocodingSummary s;
  // The short answer fails the whole run before any variable is created, so no LATITUDE field
  // exists afterwards.
  EXPECT_FALSE(RunGeocoding(postalForm(), client, s));
  EXPECT_FALSE(DM().FieldExists("LATITUDE"));
}

// A Stata data file in memory: string places; new variables become empty columns.
class FakeStata final : public CaseDataSource {
 public:
  // Rows are indexed from 0 through current, while recordNumber and goToRecord count from 1.
  std::vector<QString> names{"ZIP", "COUNTRY"};
  std::vector<std::vector<QString>> rows{{"75001", "France"}, {"", "France"}};
  std::vector<NewVariable> added;
  int current = 0;
  void open(const QString&) override { current = 0; }
  void first() override { current = 0; }
  void next() override { ++current; }
  void prior() override { --current; }
  bool eof() const override { return current >= int(rows.size()); }
  bool bof() const override { return current == 0; }
  int recordNumber() const override { return current + 1; }
  void skip(int count) override { current += count; }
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
  // Only the first two columns are strings. Columns added later report float.
  int fieldType(int i) const override { return i < 2 ? ftString : ftFloat; }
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
  void clearField(int i) override { setFieldAsString(i, QString()); }
  int fieldAlignment(int) const override { return 0; }
  void setFieldAlignment(int, int) override {}
  void setFilterText(const QString&) override {}
  // Switching the filter on fails, while switching it off succeeds.
  bool setFiltered(bool on) override { return !on; }
  bool isFiltered() const override { return false; }
  bool isStata() const override { return true; }
  // Each new variable appends a name and an empty cell to every row, so the geocoder can write to
  // the new index at once.
  void addVariables(const std::vector<NewVariable>& v, bool, const QString&,
                    const QStringList&) override {
    added = v;
    for (const NewVariable& n : v) {
      names.push_back(n.name);
      for (auto& row : rows) row.push_back(QString());
    }
  }
};

TEST_F(Geocoding, StataDataGetsItsVariablesThroughTheDataModule) {
  openTable(kPlaces, {});
  TDM& dm = DM();
  dm.Table1.close();
  auto stata = std::make_unique<FakeStata>();
  FakeStata* fake = stata.get();
  dm.StataData = std::move(stata);
  // With Table1 closed and this backend value, the data module reads and writes through StataData.
  dm.DataBackend = 2;
  CannedClient client;
  client.lines[QString("75001") + US + "France"] = "2.35\t48.85";
  ui->answers = {mrYes};
  GeocodingSummary s;
  const bool stored = RunGeocoding(postalForm(), client, s);
  // The backend and StataData are taken back before any ASSERT, so a failed check cannot leave the
  // data module holding the fake. keep frees the fake when the test ends.
  dm.DataBackend = 1;
  const std::unique_ptr<CaseDataSource> keep = std::move(dm.StataData);
  ASSERT_TRUE(stored);
  ASSERT_EQ(fake->added.size(), 2u);
  EXPECT_EQ(fake->added[0].name, "LATITUDE");
  // New coordinate variables are type B with size 8. Latitude lands in column 2 and longitude in
  // column 3.
  EXPECT_EQ(fake->added[0].type, "B");
  EXPECT_EQ(fake->added[0].size, 8);
  EXPECT_EQ(fake->added[1].label, "Longitude");
  EXPECT_EQ(fake->rows[0][2].toDouble(), 48.85);
  EXPECT_EQ(fake->rows[0][3].toDouble(), 2.35);
  EXPECT_TRUE(dm.StataModified);
  // StataModified is cleared so that later tests do not start with a modified flag.
  dm.StataModified = false;
}

// --- Routes and windows --------------------------------------------------------------------

TEST_F(Geocoding, BothRoutesSendNothingWithInternetOff) {
  openTable(kPlaces, {{"75001", "France"}});
  test::FakeServer server;
  setService(server.base());
  GeocodingInternetDisabled() = [] { return true; };
  // The three routes are OpenGeocoding, the geocode button of the Geographic information window,
  // and RunGeocoding. Each one shows the message, and none of them reaches the server or the
  // client.
  EXPECT_FALSE(OpenGeocoding(nullptr));
  TGISSelectVarDlg select;
  select.LoadMappingVariables();
  select.GeocodeBtnClick();
  CannedClient client;
  GeocodingSummary s;
  ui->answers = {mrYes};
  EXPECT_FALSE(RunGeocoding(postalForm(), client, s));
  EXPECT_EQ(ui->texts("message"), QStringList(3, "Internet connection forbidden!"));
  EXPECT_TRUE(server.requests.empty());
  EXPECT_TRUE(client.lists.isEmpty());
}

TEST_F(Geocoding, NoServiceNoDialog) {
  openTable(kPlaces, {{"75001", "France"}});
  EXPECT_FALSE(OpenGeocoding(nullptr));
  EXPECT_EQ(ui->texts("message"), QStringList{"No geocoding service is set up."});
}

// Calls `act` on each modal window as it comes up, until it returns false.
void driveModals(std::function<bool(QWidget*)> act) {
  // The timer is parented to the application and polls every 5 ms. The QPointer remembers the last
  // window acted on, so a dialog is handled once and a destroyed one reads as null.
  auto* timer = new QTimer(qApp);
  auto last = std::make_shared<QPointer<QWidget>>();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act, last] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w == last->data()) return;
    *last = w;
    // Returning false stops the polling for good.
    if (!act(w)) timer->deleteLater();
  });
  timer->start(5);
}

TEST_F(Geocoding, TheWindowsFromTheMainRouteToTheFailureGrid) {
  openTable(kPlaces, {{"75001", "France"}, {"99999", "France"}});
  test::FakeServer server;
  server.answer = [](const test::RecordedRequest&) {
    // The second line is -9994 (postal code not found), followed by closest-match fields for the
    // failure grid.
    const QString body = QString("2.35") + RS + "48.85" + GS + "-9994" + RS + "-9994" + RS + RS +
                         "paris" + RS + QString::fromUtf8("ÎLE-DE-FRANCE");
    return test::CannedAnswer{200, body.toUtf8()};
  };
  setService(server.base());
  ui->answers = {mrYes};
  QStringList seen;
  QList<QStringList> failureRows;
  driveModals([&](QWidget* w) {
    seen << w->windowTitle();
    if (auto* d = qobject_cast<TGISGeocodingDlg*>(w)) {
      // OK is disabled until a postal code variable is chosen. The country variable is preselected
      // by name.
      EXPECT_FALSE(d->OkBtn->isEnabled());
      d->GeocodingType->setCurrentIndex(0);
      EXPECT_EQ(d->Lbl[0]->text(), "Postal Codes:");
      EXPECT_EQ(d->Var[1]->currentText(), "COUNTRY");  // the conventional name
      d->Var[0]->setCurrentText("ZIP");
      EXPECT_TRUE(d->OkBtn->isEnabled());
      // The click is queued, so it runs inside the dialog's modal loop after this callback
      // returns.
      QTimer::singleShot(0, d->OkBtn, &QPushButton::click);
    } else if (auto* r = qobject_cast<TGeocodingResultsDlg*>(w)) {
      EXPECT_EQ(r->Label4->text(), "Postal Codes");
      // The result counts show 1 in V[1] and 1 in V[3], one for each of the two rows.
      EXPECT_EQ(r->V[1]->text(), "1");
      EXPECT_EQ(r->V[3]->text(), "1");
      EXPECT_TRUE(r->ViewBtn->isEnabled());
      QTimer::singleShot(0, r->ViewBtn, &QPushButton::click);
    } else if (auto* e = qobject_cast<TGeocodingErrorDlg*>(w)) {
      for (int row = 0; row < e->EGrid->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < e->EGrid->columnCount(); ++c) cells << e->EGrid->item(row, c)->text();
        failureRows << cells;
      }
      // The failure window is closed, then the results window's OK is clicked from a queued call
      // once it is the active modal again.
      e->ElGraphicButton1->click();
      QTimer::singleShot(0, [] {
        if (auto* r = qobject_cast<TGeocodingResultsDlg*>(QApplication::activeModalWidget()))
          r->OkBtn->click();
      });
      return false;
    }
    return true;
  });
  EXPECT_TRUE(OpenGeocoding(nullptr));
  // The results window has a blank title, " ".
  EXPECT_EQ(seen, (QStringList{"Geocoding", " ", "Geocoding Failure"}));
  EXPECT_EQ(server.requests.size(), 1u);
  ASSERT_EQ(failureRows.size(), 1);
  // A failure row holds the key parts, the error text for -9994 and the closest-match text.
  EXPECT_EQ(failureRows[0], (QStringList{"99999", "France", "Postal code not found",
                                         QString::fromUtf8("paris\r\nÎle-De-France")}));
  EXPECT_EQ(field(1, "LATITUDE").toDouble(), 48.85);
}

// --- Mapping variables ---------------------------------------------------------------------

TEST_F(Geocoding, MappingVariablesFollowSavedChoicesThenConventionalNames) {
  openTable(
      "PAYS,NVARCHAR,20,0,NULL;VILLE,NVARCHAR,20,0,NULL;CITY,NVARCHAR,20,0,NULL;" + kCoordinates,
      {});
  // With nothing saved, names are picked by convention: PAYS for the country, CITY before VILLE
  // for the city, and no X coordinate.
  MappingChoices c = LoadMappingVariables();
  EXPECT_EQ(c.country, "PAYS");
  EXPECT_EQ(c.city, "CITY");
  EXPECT_EQ(c.latitude, "LATITUDE");
  EXPECT_EQ(c.x, "<none>");
  WriteProjectString("MAPPING", "COUNTRY", "<none>");
  WriteProjectString("MAPPING", "CITY", "VILLE");
  c = LoadMappingVariables();
  EXPECT_EQ(c.country, "PAYS");
  EXPECT_EQ(c.city, "VILLE");
  c.defaultCountry = "  France ";
  c.projection = "WGS 84 (EPSG:4326)";
  // Saving trims the default country, stores the chosen variables under MAPPING and sets the
  // current projection.
  SaveMappingVariables(c);
  EXPECT_EQ(ReadProjectString("MAPPING", "DEFAULT COUNTRY"), "France");
  EXPECT_EQ(ReadProjectString("MAPPING", "COUNTRY"), "PAYS");
  EXPECT_EQ(CurrentProjection(), "WGS 84 (EPSG:4326)");
  EXPECT_EQ(ProjectionCode("WGS 84 (EPSG:4326)"), "4326");
  // The EPSG code is cut to 8 characters: 123456789 gives 12345678.
  EXPECT_EQ(ProjectionCode("Long (EPSG:123456789)"), "12345678");
  // For kind 3 the first row preselects the country variable.
  EXPECT_EQ(GeocodingRowsFor(3, c, GeocodingCandidates()).preselect[0], "PAYS");
}

TEST_F(Geocoding, GeographicInformationWindow) {
  openTable(
      "CITY,NVARCHAR,20,0,NULL;ZIP,NVARCHAR,10,0,NULL;COORD_X,B,10,2,NULL;"
      "COORD_Y,B,10,2,NULL;",
      {});
  // The projection list is read from projections.txt in the GIS folder, one name per line.
  test::writeAll(programFolders().GISFolder + "projections.txt",
                 "WGS 84 (EPSG:4326)\nETRS89 / UTM zone 33N (EPSG:25833)\n");
  CurrentProjection() = "ETRS89 / UTM zone 33N (EPSG:25833)";
  TGISSelectVarDlg d;
  d.show();
  EXPECT_EQ(d.windowTitle(), "Geographic information");
  EXPECT_EQ(d.XCoordVar->currentText(), "COORD_X");
  EXPECT_EQ(d.ProjectionList->count(), 2);
  EXPECT_EQ(d.ProjectionList->currentText(), "ETRS89 / UTM zone 33N (EPSG:25833)");
  d.ZipVar->setCurrentText("CITY");
  d.CheckStringVar(d.ZipVar);
  EXPECT_EQ(ui->texts("message"), QStringList{"Variable already used!"});
  EXPECT_EQ(d.ZipVar->currentText(), "<none>");
  // OK saves the projection and the variable choices to the project and empties the projection
  // list.
  d.OkBtn->click();
  EXPECT_EQ(d.ProjectionList->count(), 0);
  EXPECT_EQ(ReadProjectString("MAPPING", "PROJECTION"), "ETRS89 / UTM zone 33N (EPSG:25833)");
  EXPECT_EQ(ReadProjectString("MAPPING", "ZIPCODE"), "<none>");
}

}  // namespace
}  // namespace vx
