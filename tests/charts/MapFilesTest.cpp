// The map viewer's exchange files: field names, markers, the map description and data table
// byte for byte, world files and the import of rasters, and the coordinates read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "charts/GISMappingFrm.h"
#include "charts/MapFiles.h"
#include "charts/Palettes.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "dictionaries/ModelMarkers.h"
#include "dictionaries/ProcessFile.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Settings.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// The ASCII unit separator, character 31, joins list values in the map description lines the tests
// below expect.
const QString MapFilesUS(QChar(31));

// The cases pin the expected field-name rules. Names are uppercased and spaces become underscores.
// Leading digits go, so "2nd place" becomes "ND_PLACE". "Case" and "select" get a trailing
// underscore. Names are cut to ten characters ("TEXT_SEGME"), and the cut of "Very long name_"
// ends as "VERY_LONG". A name made only of digits stays as it is.
TEST(MapFiles, FieldNames) {
  const char* cases[][2] = {{"Case", "CASE_"},
                            {"2nd place", "ND_PLACE"},
                            {"select", "SELECT_"},
                            {"Text segment", "TEXT_SEGME"},
                            {"Matching", "MATCHING"},
                            {"a  -- b", "A__B"},
                            {"Very long name_", "VERY_LONG"},
                            {"9", "9"}};
  for (const auto& c : cases) EXPECT_EQ(MakeMapFieldName(c[0]), c[1]) << c[0];
}

// Each marker is a tab-separated line: symbol, fill colour, size, outline colour, then a flag. In
// the default order the symbol cycles through 0 to 6 and the fill follows the palette index, so
// marker 7 is symbol 0 again with colour 7.
TEST(MapFiles, MarkersFollowTheOrderAndPalette) {
  MarkerOptions o;
  o.palette = "Pastel";
  o.size = 10;
  o.outlineColor = 255;
  const std::vector<TColor> pastel = PaletteItemColors(2);
  // Only 13 of the palette's 14 colours are used. In the colours-first order this makes marker 13
  // wrap back to colour 0 with symbol 1.
  ASSERT_EQ(pastel.size(), 14u);  // a multiple of 7: 13 are used
  auto symbol = [](const QString& m) { return m.section(u'\t', 0, 0).toInt(); };
  auto fill = [](const QString& m) { return TColor(m.section(u'\t', 1, 1).toInt()); };
  QStringList m = GenerateMarkers(10, o);
  ASSERT_EQ(m.size(), 10);
  const int symbols1[] = {0, 1, 2, 3, 4, 5, 6, 0, 1, 2};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(symbol(m[i]), symbols1[i]);
    EXPECT_EQ(fill(m[i]), pastel[size_t(i)]);
  }
  // Symbols first means symbol = i % 7 and colour = i / 7. Marker 8 gives 8 % 7 = 1 and 8 / 7 = 1,
  // and marker 15 gives colour 15 / 7 = 2.
  o.order = 2;  // symbols first
  m = GenerateMarkers(16, o);
  EXPECT_EQ(symbol(m[8]), 1);
  EXPECT_EQ(fill(m[8]), pastel[1]);
  EXPECT_EQ(fill(m[15]), pastel[2]);
  // Colours first means colour = i % 13 and symbol = i / 13. Marker 12 is symbol 0, and marker 13
  // is colour 0 with symbol 1. Fields 2 and onward carry size 10, the outline colour 255 set
  // above, and 0.
  o.order = 3;  // colours first
  m = GenerateMarkers(15, o);
  EXPECT_EQ(symbol(m[12]), 0);
  EXPECT_EQ(fill(m[13]), pastel[0]);
  EXPECT_EQ(symbol(m[13]), 1);
  EXPECT_EQ(m[0].section(u'\t', 2), "10\t255\t0");

  // A white fill without outline is drawn with a silver one.
  o.order = 1;
  // The loop takes the first marker palette whose white sits at position 0 to 5. In the default
  // order, generating at + 1 markers then gives the last marker the white fill.
  int at = -1;
  for (const QString& name : MarkerPaletteNames()) {
    const std::vector<TColor> colors = PaletteItemColors(int(MarkerPaletteNames().indexOf(name)));
    const auto white = std::find(colors.begin(), colors.end(), 16777215);
    if (white == colors.end() || white - colors.begin() >= 6) continue;
    o.palette = name;
    at = int(white - colors.begin());
    break;
  }
  ASSERT_GE(at, 0) << "no palette with white among its first colours";
  m = GenerateMarkers(at + 1, o);
  // With outlines off, a white fill gets outline colour 12632256 and the flag 1. Turning outlines
  // on keeps the configured 255.
  EXPECT_EQ(m[at].section(u'\t', 3), "12632256\t1");
  o.outline = true;
  m = GenerateMarkers(at + 1, o);
  EXPECT_EQ(m[at].section(u'\t', 3), "255\t1");
}

// Case 1 has three hits, and one of them matches both "paris" and "lyon". Case 3 matches only
// "party". The Paragraph and Sentence columns are absent from every expected table row.
HitTable fixtureGrid() {
  HitTable t;
  t.headings = {"Case #", "Text segment", "Matching", "Case", "REGION", "Paragraph", "Sentence"};
  t.rows = {{"1", "Paris is big", "paris", "doc 1", "IDF", "1", "1"},
            {"1", "Paris again", "paris; lyon", "doc 1", "IDF", "2", "1"},
            {"2", "Lyon \"has\"\tfood", "lyon", "doc 2", "ARA", "1", "1"},
            {"3", "A party", "party", "doc 3", "X", "1", "1"},
            {"1", "Paris third", "paris", "doc 1", "IDF", "3", "1"}};
  return t;
}

// The aggregated table starts with a UTF-8 BOM and ends each line with CRLF. Headings become field
// names, with "Case #" as "CASE_NO". Topic matching ignores case, so "Paris" matches "paris", but
// "art" does not match "party", which leaves case 3 out. Case 1's single-topic "paris" hits merge
// into one line joined by " [...] ", while the "paris; lyon" hit keeps its own line. Values
// containing a space, quote or tab are quoted, with inner quotes doubled.
TEST(MapFiles, DataTableBytes) {
  const QByteArray bytes = BuildMapTable(fixtureGrid(), {"Paris", "lyon", "art"}, true);
  const QByteArray expected =
      "\xEF\xBB\xBF"
      "CASE_NO\tTEXT_SEGME\tMATCHING\tCASE_\tREGION\r\n"
      "1\t\"Paris is big [...] Paris again [...] Paris third\"\tparis\t\"doc 1\"\tIDF\r\n"
      "1\t\"Paris again\"\t\"paris; lyon\"\t\"doc 1\"\tIDF\r\n"
      "2\t\"Lyon \"\"has\"\"\tfood\"\tlyon\t\"doc 2\"\tARA\r\n";
  EXPECT_EQ(bytes, expected);
  // Without aggregation every hit is a line of its own.
  const QByteArray plain = BuildMapTable(fixtureGrid(), {"paris"}, false);
  EXPECT_EQ(plain.count("\r\n"), 4);
}

// The description is a [MAPPING] section of KEY=value lines ending in CRLF, followed by a blank
// line and a [MARKERS] section. The comma in "new, york" also becomes a unit separator in TOPICS
// and PLOT POINT, yet the marker key keeps the original text. The latitude-and-longitude kind is
// written as 1 and the projection as its EPSG number. HINT lists Case, Matching, the checked
// variables and then Text segment.
TEST(MapFiles, DescriptionBytes) {
  MapDescription d;
  d.publicFileName = "Survey";
  d.topics = {"paris", "new, york"};
  d.coordinateKind = "Latitude & longitude";
  d.coordinateFields = {"LATITUDE", "LONGITUDE"};
  d.defaultCountry = "France";
  d.projection = "ETRS89 / UTM zone 33N (EPSG:25833)";
  d.internetOff = true;
  d.baseMap = "World (raster)";
  d.checkedVariables = {"REGION", "YEAR"};
  d.hitHeadings = fixtureGrid().headings;
  d.dates = {"WHEN"};
  d.markers = {"0\t1\t8\t0\t0", "1\t2\t8\t0\t0"};
  const QString expected =
      "[MAPPING]\r\n"
      "PUBLIC FILE NAME=Survey\r\n"
      "TOPICS=paris" +
      MapFilesUS + "new" + MapFilesUS +
      " york\r\n"
      "COORDINATES=1\r\n"
      "COORDINATE FIELDS=LATITUDE" +
      MapFilesUS +
      "LONGITUDE\r\n"
      "DEFAULT COUNTRY=France\r\n"
      "PROJECTION=25833\r\n"
      "INTERNET=False\r\n"
      "BASE MAP=World (raster)\r\n"
      "PLOT POINT=paris" +
      MapFilesUS + "new" + MapFilesUS +
      " york\r\n"
      "HINT=Case" +
      MapFilesUS + "Matching" + MapFilesUS + "REGION" + MapFilesUS + "YEAR" + MapFilesUS +
      "Text segment\r\n"
      "FIELD NAMES=CASE_NO" +
      MapFilesUS + "TEXT_SEGME" + MapFilesUS + "MATCHING" + MapFilesUS +
      "CASE_\r\n"
      "CASE FIELD=Case\r\n"
      "TOPIC FIELD=Matching\r\n"
      "DATES=WHEN\r\n"
      "\r\n"
      "[MARKERS]\r\n"
      "paris=0\t1\t8\t0\t0\r\n"
      "new, york=1\t2\t8\t0\t0\r\n";
  EXPECT_EQ(QString::fromUtf8(BuildMapDescription(d)), expected);
  // Without the optional lines.
  d.defaultCountry.clear();
  d.projection.clear();
  d.internetOff = false;
  d.baseMap.clear();
  d.dates.clear();
  d.topicName = d.additionalVariables = false;
  const QString lean = QString::fromUtf8(BuildMapDescription(d));
  for (const char* gone : {"DEFAULT", "PROJECTION", "INTERNET", "BASE MAP", "DATES"})
    EXPECT_FALSE(lean.contains(QLatin1String(gone))) << gone;
  EXPECT_TRUE(lean.contains("HINT=Case" + MapFilesUS + "Text segment\r\n"));
}

TEST(MapFiles, WorldFilesAndRasterImport) {
  // A world file is found under each of these three names next to "map.png".
  const char* accepted[] = {"map.pngw", "map.png.pgw", "map.png.wld"};
  for (const char* world : accepted) {
    const QString folder = test::freshFolder("raster");
    test::writeAll(folder + "/map.png", "png");
    test::writeAll(folder + "/" + world, "1\n0\n0\n-1\n0\n0\n");
    EXPECT_FALSE(FindWorldFile(folder + "/map.png").isEmpty()) << world;
  }
  const QString folder = test::freshFolder("raster");
  test::writeAll(folder + "/map.png", "png");
  // A "map.pgw" holding a single number is not found.
  test::writeAll(folder + "/map.pgw", "1");
  EXPECT_TRUE(FindWorldFile(folder + "/map.png").isEmpty());
  // Importing a raster without a usable world file throws, and nothing reaches the target folder.
  try {
    ImportRaster(folder + "/map.png", folder + "/GIS", true);
    ADD_FAILURE() << "imported";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Cannot import raster files with no georeference information!");
  }
  EXPECT_FALSE(QFileInfo::exists(folder + "/GIS/map.png"));

  // Moving takes the raster and its own world file, nothing else of the same name.
  // A world file that is not six numbers: a clear message, nothing written.
  test::writeAll(folder + "/map.png.wld", "1 2 3");
  try {
    ImportRaster(folder + "/map.png", folder + "/GIS", true);
    ADD_FAILURE() << "imported";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "The world file map.png.wld does not hold six numbers.");
  }
  EXPECT_FALSE(QFileInfo::exists(folder + "/GIS/map.png"));
  EXPECT_TRUE(QFileInfo::exists(folder + "/map.png"));
  // With a valid world file and the move flag set, the raster leaves its folder and its world file
  // arrives as "map.pngw". The unrelated "map.docx" stays behind.
  test::writeAll(folder + "/map.png.wld", "0.5\n0\n0\n-0.5\n100.25\n200.75\n");
  test::writeAll(folder + "/map.docx", "letter");
  ImportRaster(folder + "/map.png", folder + "/GIS", true);
  EXPECT_EQ(test::readAll(folder + "/GIS/map.png"), "png");
  EXPECT_TRUE(QFileInfo::exists(folder + "/GIS/map.pngw"));
  EXPECT_FALSE(QFileInfo::exists(folder + "/map.png"));
  EXPECT_TRUE(QFileInfo::exists(folder + "/map.docx"));
  EXPECT_FALSE(QFileInfo::exists(folder + "/GIS/map.docx"));
  // Base-map entries are "None", one "<base name> (raster)" per raster and then "Other...".
  EXPECT_EQ(BaseMapEntries(folder + "/GIS", false),
            (QStringList{"None", "map (raster)", "Other..."}));

  // Kept in place: listed once by file name, entries that are not files dropped.
  const QString list = folder + "/GIS/rasters.lst";
  test::writeAll(folder + "/b.tif", "t");
  test::writeAll(list, (folder + "/gone.tif\n" + folder + "\n").toUtf8());
  AddResourceListEntry(list, folder + "/b.tif");
  AddResourceListEntry(list, folder + "/b.tif");
  EXPECT_EQ(ResourceListEntries(list), QStringList{folder + "/b.tif"});
  // With the flag true, rasters named in the list join the entries, and BaseMapFile turns a label
  // back into the listed path.
  EXPECT_EQ(BaseMapEntries(folder + "/GIS", true),
            (QStringList{"None", "map (raster)", "b (raster)", "Other..."}));
  EXPECT_EQ(BaseMapFile(folder + "/GIS", "b (raster)"), folder + "/b.tif");
}

// Each setup builds a fresh table with an ID, a ZIP code, a country, a city, an IP address and two
// coordinates, holding three records. Record 1 sits at 0,0, record 2 at 0.0005,0, and record 3
// (Berlin) at 52.5,13.4.
class SaveGeocodes : public ::testing::Test {
 protected:
  void SetUp() override {
    TDM& dm = DM();
    dm.Table1.close();
    dm.DataBackend = 1;
    folder = test::freshFolder("geo");
    const QString path = folder + "/HLDProj.dbf";
    ClearFieldList();
    PendingFieldList() =
        "R3C_N0,C,12;ZIP,NVARCHAR,10,0,NULL;COUNTRY,NVARCHAR,20,0,NULL;CITY,NVARCHAR,20,0,NULL;"
        "IP,NVARCHAR,20,0,NULL;LATITUDE,B,10,6,NULL;LONGITUDE,B,10,6,NULL;";
    XbaseTable scratch;
    ASSERT_TRUE(CreateDataTable(scratch, path, false));
    XbaseTable t;
    t.tableName = path;
    t.open();
    const char* rows[][4] = {{"75001", "France", "Paris", "10.0.0.1"},
                             {"99999", "France", "Nowhere", "10.0.0.2"},
                             {"10115", "Germany", "Berlin", "10.0.0.3"}};
    const double coords[][2] = {{0, 0}, {0.0005, 0}, {52.5, 13.4}};
    for (int r = 0; r < 3; ++r) {
      t.append();
      // IDs are zero-padded to ten digits, so record 1 is "ID0000000001".
      t.setString(0, QStringLiteral("ID%1").arg(r + 1, 10, 10, QLatin1Char('0')));
      for (int c = 0; c < 4; ++c) t.setString(c + 1, QString::fromUtf8(rows[r][c]));
      t.setFloat(5, coords[r][0]);
      t.setFloat(6, coords[r][1]);
      t.post();
    }
    t.close();
    dm.OpenDataFile(path);
    projectState() = ProjectState{};
    projectState().DataFileName = path;
    ReloadVariableListFromDM();
    mapping.zip = "ZIP";
    mapping.country = "COUNTRY";
    mapping.city = "CITY";
    mapping.ip = "IP";
  }
  void TearDown() override {
    DM().Table1.close();
    projectState() = ProjectState{};
    variableList().clear();
  }
  // Records are addressed from 1, as the tests below use them.
  double value(int record, const char* name) {
    DM().GoToRecord(record);
    return DM().GetFieldAsFloat(name);
  }
  bool empty(int record, const char* name) {
    DM().GoToRecord(record);
    return DM().GetFieldAsString(name).trimmed().isEmpty();
  }
  // The given bytes are written as GISTemp.GEO in the fixture folder, and its path is returned.
  QString geo(const QByteArray& bytes) {
    const QString file = folder + "/GISTemp.GEO";
    test::writeAll(file, bytes);
    return file;
  }
  QString folder;
  MappingChoices mapping;
  test::ScopedInteraction ui;
};

// After one line the tests do not check, a GEO file holds the kind on its second line and then
// "key<TAB>lat<TAB>lon" lines. The key is ZIP;country for kind 3, the IP for kind 4, city;country
// for kind 5 and the country for kind 6. CRLF line ends work, and kind 6 accepts decimal commas.
TEST_F(SaveGeocodes, KindsThreeToSix) {
  const struct {
    const char* file;
    double lat1;
  } kinds[] = {{"x\n3\n75001;France\t48.86\t2.35\n", 48.86},
               {"x\n4\n10.0.0.1\t48.1\t2.1\n", 48.1},
               {"x\r\n5\r\nParis;France\t48.2\t2.2\r\n", 48.2},
               {"x\n6\nFrance\t46,5\t2,5\n", 46.5}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.file);
    // SetUp runs again by hand so each kind starts from a newly built table.
    SetUp();
    ASSERT_TRUE(SaveGeocodesFromFile(geo(k.file), mapping));
    EXPECT_DOUBLE_EQ(value(1, "LATITUDE"), k.lat1);
    EXPECT_DOUBLE_EQ(value(3, "LATITUDE"), 52.5);  // not in the file, not near 0: kept
  }
}

// Record 1's key is found, but a latitude of -9999 is not above -999, so its stored 0 stays.
// Record 2's key is missing and both of its coordinates lie within 0.001 of zero, so they are
// blanked.
TEST_F(SaveGeocodes, ZerosOfKeysNotFoundAreCleared) {
  ASSERT_TRUE(SaveGeocodesFromFile(geo("x\n3\n75001;France\t-9999\t2\n"), mapping));
  EXPECT_TRUE(empty(2, "LATITUDE"));  // 0.0005 and 0: within 0.001 of 0
  EXPECT_TRUE(empty(2, "LONGITUDE"));
  EXPECT_DOUBLE_EQ(value(1, "LATITUDE"), 0);  // found, but not above -999: left
  EXPECT_DOUBLE_EQ(value(3, "LONGITUDE"), 13.4);
}

// Kind 7 and a file with no kind line both return false and leave every stored coordinate as it
// was.
TEST_F(SaveGeocodes, OtherKindsStoreNothing) {
  EXPECT_FALSE(SaveGeocodesFromFile(geo("x\n7\nFrance\t1\t2\n"), mapping));
  EXPECT_FALSE(SaveGeocodesFromFile(geo("x\n"), mapping));
  EXPECT_DOUBLE_EQ(value(2, "LATITUDE"), 0.0005);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The "Mapping" window over a table with coordinates, the retrieval replaced by a fixture grid.
class MappingWindow : public ::testing::Test {
 protected:
  // The retrieval hook records each call as "topics|unit|variables" and returns a one-hit grid, so
  // no real search runs. Work, GIS and program folders point into the fixture folder, and TearDown
  // restores the saved copy.
  void SetUp() override {
    TDM& dm = DM();
    dm.Table1.close();
    dm.DataBackend = 1;
    folder = test::freshFolder("mapping");
    const QString path = folder + "/HLDProj.dbf";
    ClearFieldList();
    PendingFieldList() =
        "R3C_N0,C,12;REGION,NVARCHAR,10,0,NULL;LATITUDE,B,10,6,NULL;LONGITUDE,B,10,6,NULL;";
    XbaseTable scratch;
    ASSERT_TRUE(CreateDataTable(scratch, path, false));
    dm.OpenDataFile(path);
    projectState() = ProjectState{};
    projectState().DataFileName = path;
    OptionsFileName() = folder + "/HLDProj.VPJ";
    ReloadVariableListFromDM();
    ProgramFolders& f = programFolders();
    saved = f;
    f.WorkFolder = folder + "/work/";
    f.GISFolder = folder + "/GIS/";
    f.ProgramFolder = folder + "/program/";
    QDir().mkpath(f.WorkFolder);
    mappingWindowHooks() = {};
    mappingWindowHooks().retrieve = [this](const QStringList& topics, int unit,
                                           const QString& variables, HitTable& hits) {
      calls << topics.join(',') + '|' + QString::number(unit) + '|' + variables;
      hits.headings = {"Case #", "Text segment", "Matching", "Frequency", "Case", "REGION"};
      hits.rows = {{"1", "Paris is big", "paris", "1", "doc 1", "IDF"}};
      return true;
    };
  }
  void TearDown() override {
    programFolders() = saved;
    mappingWindowHooks() = {};
    DM().Table1.close();
    projectState() = ProjectState{};
    OptionsFileName().clear();
    variableList().clear();
  }
  QString folder;
  ProgramFolders saved;
  QStringList calls;
  test::ScopedInteraction ui;
};

TEST_F(MappingWindow, WritesBothFilesAndNamesThemWithoutAViewer) {
  TGISMappingDlg d;
  MappingSource source;
  source.code = 2;
  source.topics = {"paris", "lyon"};
  source.checked = {true, false};
  // A crossed variable is checked even though it is the table's first variable.
  source.crossedVariable = "REGION";  // the first variable: checked all the same
  d.SetSource(source);
  d.show();
  EXPECT_EQ(d.CheckedTopics(), QStringList{"paris"});
  EXPECT_EQ(d.CheckedVariables(), QStringList{"REGION"});
  EXPECT_EQ(d.CoordinateList->currentText(), "Latitude & longitude");
  ASSERT_TRUE(d.OkBtn->isEnabled());
  // PATH points at an empty folder, so no viewer program is found. OK then writes both files and
  // reports their paths in one message.
  test::ScopedEnv path("PATH", (folder + "/none").toUtf8().constData());
  ASSERT_TRUE(d.OkBtnClick());
  // Only the checked topic is searched, with unit 1. The variable string wraps each name in
  // semicolons, with the coordinate fields after the checked variable.
  EXPECT_EQ(calls, QStringList{"paris|1|;REGION;;LATITUDE;;LONGITUDE;"});
  const QString ini = QString::fromUtf8(test::readAll(d.IniFile));
  EXPECT_TRUE(ini.contains("CASE FIELD=Case\r\n")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("COORDINATE FIELDS=LATITUDE" + MapFilesUS + "LONGITUDE\r\n"));
  EXPECT_TRUE(
      test::readAll(d.TabFile).startsWith("\xEF\xBB\xBF"
                                          "CASE_NO\tTEXT_SEGME"));
  ASSERT_EQ(ui->texts("message").size(), 1);
  EXPECT_TRUE(ui->texts("message")[0].contains(d.IniFile));
  EXPECT_TRUE(ui->texts("message")[0].contains(d.TabFile));
}

TEST_F(MappingWindow, StartsAnInstalledViewerOnceAndRefusesASecond) {
  const QString bin = folder + "/bin";
  QDir().mkpath(bin);
  const QString log = folder + "/viewer.log";
  // The script only has to exist on PATH and be executable for the lookup to find it. The
  // startViewer hook replaces the actual launch and records the program, the description file
  // passed as its argument and the work folder.
  test::writeAll(bin + "/Mapvista", ("#!/bin/sh\necho \"$PWD|$*\" >> '" + log + "'\n").toUtf8());
  QFile::setPermissions(bin + "/Mapvista", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  test::ScopedEnv path("PATH", (bin + ":/usr/bin:/bin").toUtf8().constData());
  QStringList started;
  mappingWindowHooks().startViewer = [&](const QString& program, const QStringList& args,
                                         const QString& workFolder) {
    started << program + '|' + args.join(' ') + '|' + workFolder;
    return true;
  };
  TGISMappingDlg d;
  MappingSource source;
  source.topics = {"paris"};
  source.checked = {true};
  d.SetSource(source);
  d.show();
  ASSERT_TRUE(d.OkBtnClick());
  EXPECT_EQ(started, QStringList{bin + "/Mapvista|" + d.IniFile + '|' + folder + "/work/"});
  EXPECT_TRUE(ui->texts("message").isEmpty());
  // While a viewer reports itself running, OK returns false, shows a message and starts nothing.
  mappingWindowHooks().viewerRunning = [] { return true; };
  EXPECT_FALSE(d.OkBtnClick());
  EXPECT_EQ(ui->texts("message"), QStringList{"Mapvista already running!"});
  EXPECT_EQ(started.size(), 1);
}

// Markers placed by hand are kept in the model file's [MARKERS] section, before "[END]";
// assigning again replaces the section.
TEST(MapFiles, MarkersStoredWithTheModel) {
  // The [MARKERS] section goes right before "[END]", with entries in QMap key order, so "new york"
  // comes before "paris".
  const QStringList file = {"[CATEGORIZATION]", "A",     "[EXPANDED]", "0",
                            "[DESCRIPTION]",    "TEXT=", "[END]"};
  const QMap<QString, QString> markers = {{"paris", "0\t255\t6\t0\t0"},
                                          {"new york", "1\t65280\t20\t0\t1"}};
  const QStringList with = WithModelMarkers(file, markers);
  EXPECT_EQ(with, (QStringList{"[CATEGORIZATION]", "A", "[EXPANDED]", "0", "[DESCRIPTION]",
                               "TEXT=", "[MARKERS]", "new york=1\t65280\t20\t0\t1",
                               "paris=0\t255\t6\t0\t0", "[END]"}));
  EXPECT_EQ(ModelMarkers(with), markers);
  // Assigning again replaces the whole section, and an empty map removes it. A file without
  // "[END]" gets the section appended at its end.
  EXPECT_EQ(WithModelMarkers(with, {{"lyon", "2\t0\t8\t0\t0"}}).mid(6, 3),
            (QStringList{"[MARKERS]", "lyon=2\t0\t8\t0\t0", "[END]"}));
  EXPECT_EQ(WithModelMarkers(with, {}), file);
  EXPECT_EQ(WithModelMarkers({"[OPTIONS]"}, {{"x", "1"}}),
            (QStringList{"[OPTIONS]", "[MARKERS]", "x=1"}));
  // A stored marker wins over the generated one, by topic; letter case ignored otherwise.
  EXPECT_EQ(MarkersForTopics({"Paris", "lyon", "rome"}, {"g0", "g1", "g2"},
                             {{"PARIS", "s0"}, {"rome", "s2"}}),
            (QStringList{"s0", "g1", "s2"}));
}

TEST_F(MappingWindow, MarkersAssignedByHandGoToTheModelAndTheMap) {
  const QString model = folder + "/Speeches.vmodel";
  test::writeAll(model,
                 "\xEF\xBB\xBF[EXCLUSION]\r\n\r\n[CATEGORIZATION]\r\nPLACES\r\n[EXPANDED]\r\n"
                 "0\r\n[OPTIONS]\r\n[PROTECTION]\r\n[DESCRIPTION]\r\nTEXT=\r\n[END]\r\n");
  programState().CurrentModelFile = model;
  TGISMappingDlg d;
  MappingSource source;
  source.topics = {"paris", "lyon"};
  source.checked = {true, true};
  d.SetSource(source);
  d.show();
  ASSERT_TRUE(d.AssignBtn->isEnabled());
  QStringList rows;
  // AssignBtnClick runs a modal dialog, so a zero-delay timer does the clicking once that dialog
  // is the active modal widget.
  QTimer::singleShot(0, &d, [&] {
    auto* p = qobject_cast<TGISPlaceMarkDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(p, nullptr);
    for (int r = 0; r < p->CatList->rowCount(); ++r) rows << p->CatList->item(r, 0)->text();
    p->CatList->selectRow(1);
    p->SymbolList->setCurrentIndex(0);
    p->ColorListBox->setCurrentIndex(p->ColorListBox->findData(16711680));
    p->SizeSpin->setValue(20);
    p->isOutline->setChecked(true);
    p->OkBtn->click();
  });
  d.AssignBtnClick();
  EXPECT_EQ(rows, (QStringList{"paris", "lyon"}));
  const QMap<QString, QString> stored = ReadModelMarkers(model);
  ASSERT_EQ(stored.size(), 1);
  // Only the selected topic is stored. With outline checked, the marker carries outline colour
  // 8421504 and flag 1, and the model keeps its CRLF endings.
  EXPECT_EQ(stored.value("lyon"), "0\t16711680\t20\t8421504\t1");
  EXPECT_TRUE(QString::fromUtf8(test::readAll(model))
                  .endsWith("[MARKERS]\r\nlyon=0\t16711680\t20\t8421504\t1\r\n[END]\r\n"));

  // The next visit shows the stored marker; Cancel keeps the file as it is.
  QString shown;
  // Column 1 of the list shows the stored marker. Cancel discards the size change, so the model
  // file reads back unchanged.
  QTimer::singleShot(0, &d, [&] {
    auto* p = qobject_cast<TGISPlaceMarkDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(p, nullptr);
    shown = p->CatList->item(1, 1)->text();
    p->CatList->selectRow(1);
    p->SizeSpin->setValue(9);
    p->CancelBtn->click();
  });
  d.AssignBtnClick();
  EXPECT_EQ(shown, "0\t16711680\t20\t8421504\t1");
  EXPECT_EQ(ReadModelMarkers(model), stored);

  test::ScopedEnv path("PATH", (folder + "/none").toUtf8().constData());
  ASSERT_TRUE(d.OkBtnClick());
  const QString ini = QString::fromUtf8(test::readAll(d.IniFile));
  // The description mixes both sources: the generated marker for "paris" and the hand-placed one
  // for "lyon".
  const QStringList generated = GenerateMarkers(2, d.Generator->Options());
  EXPECT_TRUE(
      ini.contains("[MARKERS]\r\nparis=" + generated[0] + "\r\nlyon=0\t16711680\t20\t8421504\t1"))
      << ini.toStdString();

  // Saving the model keeps the markers placed by hand.
  ASSERT_TRUE(SaveCategorizationProcess(model, false));
  EXPECT_EQ(ReadModelMarkers(model), stored);
  // The current model is cleared so it does not carry over into other tests.
  programState().CurrentModelFile.clear();
}

}  // namespace
}  // namespace vx
