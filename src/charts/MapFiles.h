#pragma once
// The exchange files of the map viewer: the map description "GISTemp.ini", the data table
// "GISTemp.tab", the markers of the topics, the raster and shapefile resources of the GIS
// folder, and the coordinates the viewer leaves in "GISTemp.GEO".
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "charts/Geocoding.h"

namespace vx {

// Upper case, letters first, A-Z 0-9 "_" only, at most 10 characters, SQLite keywords
// followed by "_".
QString MakeMapFieldName(const QString& heading);

// --- Markers -------------------------------------------------------------------------------

// [GENERATE MARKERS] of the program settings file.
struct MarkerOptions {
  int order = 1;  // 1 symbols and colours, 2 symbols first, 3 colours first
  QString palette = QStringLiteral("Victorian");
  int size = 8;
  bool outline = false;
  bool overwrite = false;
  int outlineColor = 0;  // Windows colour number
};
MarkerOptions LoadMarkerOptions();
void SaveMarkerOptions(const MarkerOptions& options);
// "Excel" … "Cool": the palettes offered for markers.
QStringList MarkerPaletteNames();
// Marker values (symbol TAB fill TAB size TAB outline colour TAB flag) for topics 0 … n-1.
QStringList GenerateMarkers(int n, const MarkerOptions& options);
// "Square" … "Bitmap...": the symbols a marker value's first field numbers.
QStringList MarkerSymbolNames();
QString MarkerValue(int symbol, int fill, int size, int outlineColor, bool outline);
// One marker per topic: the marker stored for the topic (letter case ignored when no exact
// match) wins over the generated one at its position.
QStringList MarkersForTopics(const QStringList& topics, const QStringList& generated,
                             const QMap<QString, QString>& stored);

// --- Coordinate kinds ----------------------------------------------------------------------

// 1 "Latitude & longitude", 2 "Projected Coordinates", 3 "Postal Codes & Countries",
// 4 "IP Addresses", 5 "Cities, States, Countries", 6 "Countries", else 0.
int CoordinateKindCode(const QString& kind);
// The mapping variables of a kind that exist in the data file.
QStringList CoordinateFields(const QString& kind, const MappingChoices& mapping);
// "None", then the kinds whose variables both exist.
QStringList CoordinateKinds(const MappingChoices& mapping);

// --- GISTemp.ini ---------------------------------------------------------------------------

struct MapDescription {
  QString publicFileName;
  QStringList topics;  // checked, in list order
  QString coordinateKind;
  QStringList coordinateFields;
  QString defaultCity, defaultState, defaultCountry;
  QString projection;  // the projection's text; empty: none
  bool internetOff = false;
  QString baseMap;     // the base map entry; empty: the first entry
  QString vectorFile;  // a shapefile whose ".shp" is in the GIS folder; empty: none
  bool caseDescriptor = true, topicName = true, additionalVariables = true,
       documentVariable = false, textSegment = true;
  QStringList checkedVariables;
  QStringList hitHeadings;  // headings of the retrieval grid, column 0 on
  QStringList dates;        // date and date-time variables of the additional list
  QStringList markers;      // one per topic
};
// UTF-8, CR LF line ends.
QByteArray BuildMapDescription(const MapDescription& d);

// --- GISTemp.tab ---------------------------------------------------------------------------

struct HitTable {
  QStringList headings;
  QList<QStringList> rows;  // column 0 the case number, column 2 the matched items ("; ")
};
// "Paragraph" among the last three headings: that column and those after it go.
void DropParagraphColumns(HitTable& table);
// A field with a character at or below the space, a double quote or a TAB is quoted.
QString QuoteMapField(const QString& field);
// UTF-8 with byte-order mark; rows per topic in list order, a row counting for a topic when
// the topic is one of its matched items; with `aggregate` the following rows of one case
// join their segments with " [...] ".
QByteArray BuildMapTable(HitTable table, const QStringList& topics, bool aggregate);

// --- GIS folder resources ------------------------------------------------------------------

// The world file of a raster: F + "w", F + the short world extension, or F + ".wld"; empty
// when there is none.
QString FindWorldFile(const QString& raster);
// Six numbers, nothing else.
bool ValidWorldFile(const QString& file);
// Copies the raster and its own world file into `folder` (a ".wld" one under the name F +
// "w"); with `move` the originals are deleted once both copies are complete. Throws.
void ImportRaster(const QString& raster, const QString& folder, bool move);
// A shapefile and its companions (.shx, .dbf, .prj, .cpg, .qix, .sbn, .sbx) the same way.
void ImportShapefile(const QString& shapefile, const QString& folder, bool move);
// Adds a path to "rasters.lst" or "vectors.lst" after dropping entries of the same file
// name (no regard to case) and entries that are not regular files.
void AddResourceListEntry(const QString& listFile, const QString& path);
// The existing regular files of a list.
QStringList ResourceListEntries(const QString& listFile);
// "None", the GIS folder's maps and rasters, the listed rasters, "Other...".
QStringList BaseMapEntries(const QString& gisFolder, bool internetOff);
QStringList ShapefileEntries(const QString& gisFolder);
// The file behind a base map entry; empty for "None" and online maps not found.
QString BaseMapFile(const QString& gisFolder, const QString& entry);

// --- GISTemp.GEO ---------------------------------------------------------------------------

// Stores the viewer's coordinates in LATITUDE and LONGITUDE of the project table. Returns
// false when the file has another kind or fewer than two lines.
bool SaveGeocodesFromFile(const QString& geoFile, const MappingChoices& mapping);

// --- The viewer ----------------------------------------------------------------------------

// "Mapvista" in the program folder or on the PATH; empty when not installed.
QString FindMapViewer();

}  // namespace vx
