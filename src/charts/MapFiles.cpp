/*
 * Builds the files handed to an external map viewer and manages the GIS folder's map resources.
 * MakeMapFieldName turns column headings into short upper-case field names. BuildMapDescription
 * writes the key=value description with topics, coordinates, projection, base map and markers, and
 * BuildMapTable writes the tab-separated hit table grouped by topic. Raster and shapefile imports
 * copy a file with its companions into the GIS folder, while rasters.lst and vectors.lst record
 * resources kept elsewhere, and the base map and shapefile pickers merge both sources.
 * SaveGeocodesFromFile reads a geocode result file back into the LATITUDE and LONGITUDE fields of
 * the open project.
 */
#include "charts/MapFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cmath>

#include "charts/Palettes.h"
#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// The ASCII unit separator (code 31) goes between list items inside a single description value;
// commas inside topic names are also rewritten to it.
constexpr QChar kMapFilesUnit(31);

bool isAZ(QChar c) { return c >= u'A' && c <= u'Z'; }

// Built once on first use. A generated field name equal to one of these words gets a trailing
// underscore in MakeMapFieldName.
const QSet<QString>& sqliteKeywords() {
  static const QSet<QString> words = [] {
    const QString all = QStringLiteral(
        "ABORT;ACTION;ADD;AFTER;ALL;ALTER;ANALYZE;AND;AS;ASC;ATTACH;AUTOINCREMENT;BEFORE;BEGIN;"
        "BETWEEN;BY;CASCADE;CASE;CAST;CHECK;COLLATE;COLUMN;COMMIT;CONFLICT;CONSTRAINT;CREATE;"
        "CROSS;CURRENT_DATE;CURRENT_TIME;CURRENT_TIMESTAMP;DATABASE;DEFAULT;DEFERRABLE;DEFERRED;"
        "DELETE;DESC;DETACH;DISTINCT;DROP;EACH;ELSE;END;ESCAPE;EXCEPT;EXCLUSIVE;EXISTS;EXPLAIN;"
        "FAIL;FOR;FOREIGN;FROM;FULL;GLOB;GROUP;HAVING;IF;IGNORE;IMMEDIATE;IN;INDEX;INDEXED;"
        "INITIALLY;INNER;INSERT;INSTEAD;INTERSECT;INTO;IS;ISNULL;JOIN;KEY;LEFT;LIKE;LIMIT;MATCH;"
        "NATURAL;NO;NOT;NOTNULL;NULL;OF;OFFSET;ON;OR;ORDER;OUTER;PLAN;PRAGMA;PRIMARY;QUERY;RAISE;"
        "RECURSIVE;REFERENCES;REGEXP;REINDEX;RELEASE;RENAME;REPLACE;RESTRICT;RIGHT;ROLLBACK;ROW;"
        "SAVEPOINT;SELECT;SET;TABLE;TEMP;TEMPORARY;THEN;TO;TRANSACTION;TRIGGER;UNION;UNIQUE;"
        "UPDATE;USING;VACUUM;VALUES;VIEW;VIRTUAL;WHEN;WHERE;WITH;WITHOUT");
    const QStringList list = all.split(u';');
    return QSet<QString>(list.begin(), list.end());
  }();
  return words;
}

// Writes the bytes through a temporary file renamed over the target.
void writeFile(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any old file in place. Every failure throws.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    throw std::runtime_error(("Cannot write " + path.toStdString()).c_str());
}

// Reads the whole source into memory before writing, and throws if the source cannot be opened.
void copyComplete(const QString& from, const QString& to) {
  const QByteArray bytes = [&] {
    QFile f(from);
    if (!f.open(QIODevice::ReadOnly))
      throw std::runtime_error(("Cannot read " + from.toStdString()).c_str());
    return f.readAll();
  }();
  writeFile(to, bytes);
}

// Copies each pair, then, with `move`, removes the originals: nothing is deleted before every
// copy is complete.
void transfer(const QList<QPair<QString, QString>>& pairs, bool move) {
  // Pairs whose source and destination resolve to the same absolute path are skipped, so a file
  // already in the folder is neither copied over itself nor deleted. A throwing copy stops the
  // loop before any removal.
  for (const auto& p : pairs)
    if (QFileInfo(p.first).absoluteFilePath() != QFileInfo(p.second).absoluteFilePath())
      copyComplete(p.first, p.second);
  if (!move) return;
  for (const auto& p : pairs)
    if (QFileInfo(p.first).absoluteFilePath() != QFileInfo(p.second).absoluteFilePath())
      QFile::remove(p.first);
}

// Case-insensitive lookup of a file in the folder. Returns the full path with the entry's actual
// casing, or an empty string when nothing matches.
QString fileNameNoCase(const QString& folder, const QString& name) {
  const QDir dir(folder);
  for (const QString& entry : dir.entryList(QDir::Files))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return QString();
}

// The list's name of a map file: ".ttkwp" becomes " (online)", raster extensions " (raster)".
QString shownMapName(QString f) {
  // Only the first extension in list order that occurs is replaced, at its last occurrence, and
  // any text after it is kept. For example, "map.tifw" becomes "map (raster)w", which
  // BaseMapEntries filters out.
  for (const char* ext : {".ttkwp", ".tiff", ".tif", ".png", ".jpg", ".bmp"}) {
    const QString e = QLatin1String(ext);
    const qsizetype at = f.lastIndexOf(e, -1, Qt::CaseInsensitive);
    if (at < 0) continue;
    return f.left(at) +
           (e == u".ttkwp" ? QStringLiteral(" (online)") : QStringLiteral(" (raster)")) +
           f.mid(at + e.size());
  }
  return f;
}

}  // namespace

// Example: "2nd Topic name" becomes "2ND TOPIC NAME", loses its leading "2", becomes
// "ND_TOPIC_NAME" and is truncated to "ND_TOPIC_N". The leading loop stops at one character and
// the scan below starts at index 1, so "123" becomes "3". An empty heading stays empty.
QString MakeMapFieldName(const QString& heading) {
  QString s = heading.toUpper();
  while (s.size() >= 2 && !isAZ(s[0])) s.remove(0, 1);
  for (qsizetype i = 1; i < s.size(); ++i)
    if (!(isAZ(s[i]) || (s[i] >= u'0' && s[i] <= u'9') || s[i] == u'_')) s[i] = u'_';
  // Two passes of non-overlapping replacement collapse runs of up to four underscores to one; for
  // example, "A___B" becomes "A__B" and then "A_B". Longer runs can keep a double underscore.
  for (int pass = 0; pass < 2; ++pass) s.replace(QStringLiteral("__"), QStringLiteral("_"));
  s.truncate(10);
  // Only one trailing underscore is removed after truncation. The keyword check runs on the final
  // text, so "REFERENCES" becomes "REFERENCES_", which is eleven characters.
  if (s.endsWith(u'_')) s.chop(1);
  if (sqliteKeywords().contains(s)) s += u'_';
  return s;
}

// --- Markers -------------------------------------------------------------------------------

namespace {
const QString kMarkers = QStringLiteral("GENERATE MARKERS");
}

// Each stored value is checked. An order outside 1…3 or a palette not in the marker list falls
// back to the default, and the size is clamped to 4…32.
MarkerOptions LoadMarkerOptions() {
  MarkerOptions o;
  o.order = ReadIniInteger(kMarkers, QStringLiteral("ORDER"), 1);
  if (o.order < 1 || o.order > 3) o.order = 1;
  o.palette = ReadIniString(kMarkers, QStringLiteral("PALETTE"), QStringLiteral("Victorian"));
  if (!MarkerPaletteNames().contains(o.palette)) o.palette = QStringLiteral("Victorian");
  o.size = std::clamp(ReadIniInteger(kMarkers, QStringLiteral("SIZE"), 8), 4, 32);
  o.outline = ReadIniBool(kMarkers, QStringLiteral("OUTLINE"), false);
  o.overwrite = ReadIniBool(kMarkers, QStringLiteral("OVERWRITE"), false);
  o.outlineColor = ReadIniInteger(kMarkers, QStringLiteral("OUTLINE COLOR"), 0);
  return o;
}

void SaveMarkerOptions(const MarkerOptions& o) {
  WriteIniInteger(kMarkers, QStringLiteral("ORDER"), o.order);
  WriteIniString(kMarkers, QStringLiteral("PALETTE"), o.palette);
  WriteIniInteger(kMarkers, QStringLiteral("SIZE"), o.size);
  WriteIniBool(kMarkers, QStringLiteral("OUTLINE"), o.outline);
  WriteIniBool(kMarkers, QStringLiteral("OVERWRITE"), o.overwrite);
  WriteIniInteger(kMarkers, QStringLiteral("OUTLINE COLOR"), o.outlineColor);
}

// The first fifteen palettes of the general palette list.
QStringList MarkerPaletteNames() { return PaletteListNames().mid(0, 15); }

// Each marker is "symbol, fill, size, outline colour, outline flag", separated by tabs. With order
// 1, symbol and colour both cycle per item; order 2 holds each colour for seven items in a row;
// order 3 holds each symbol for c items. An unknown palette uses palette index 1, and an empty
// palette gives fill 0 with c = 1.
QStringList GenerateMarkers(int n, const MarkerOptions& o) {
  int item = int(MarkerPaletteNames().indexOf(o.palette));
  if (item < 0) item = 1;
  const std::vector<TColor> colors = PaletteItemColors(item);
  int c = int(colors.size());
  // A colour count that is a multiple of 7 is reduced by one; for example, 14 colours give c = 13.
  // Otherwise, under order 1, i % 7 and i % c would repeat together every c items.
  if (c % 7 == 0) --c;
  c = std::max(1, c);
  QStringList markers;
  for (int i = 0; i < n; ++i) {
    int symbol = i % 7, colour = i % c;
    if (o.order == 2) colour = (i / 7) % c;
    if (o.order == 3) symbol = (i / c) % 7;
    const TColor fill = colors.empty() ? 0 : colors[size_t(colour)];
    int outlineColor = o.outlineColor, flag = o.outline ? 1 : 0;
    // A fill of 16777215 with the outline off is given outline flag 1 and colour 12632256 in place
    // of the configured outline colour.
    if (fill == 16777215 && !o.outline) outlineColor = 12632256, flag = 1;
    markers << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                   .arg(symbol)
                   .arg(fill)
                   .arg(o.size)
                   .arg(outlineColor)
                   .arg(flag);
  }
  return markers;
}

QStringList MarkerSymbolNames() {
  return {QStringLiteral("Square"),        QStringLiteral("Circle"),
          QStringLiteral("Cross"),         QStringLiteral("Diagonal Cross"),
          QStringLiteral("Triangle Up"),   QStringLiteral("Triangle Down"),
          QStringLiteral("Triangle Left"), QStringLiteral("Triangle Right"),
          QStringLiteral("Bitmap...")};
}

// Uses the same five-field, tab-separated layout that GenerateMarkers produces.
QString MarkerValue(int symbol, int fill, int size, int outlineColor, bool outline) {
  return QStringLiteral("%1\t%2\t%3\t%4\t%5")
      .arg(symbol)
      .arg(fill)
      .arg(size)
      .arg(outlineColor)
      .arg(outline ? 1 : 0);
}

// For each topic, a stored marker under the exact name wins, then one whose key matches ignoring
// case, then the generated marker at the same index. The result is empty when the generated list
// is shorter, and a stored empty value counts as missing.
QStringList MarkersForTopics(const QStringList& topics, const QStringList& generated,
                             const QMap<QString, QString>& stored) {
  QStringList out;
  for (int i = 0; i < topics.size(); ++i) {
    QString marker = stored.value(topics[i]);
    if (marker.isEmpty())
      for (auto it = stored.begin(); it != stored.end() && marker.isEmpty(); ++it)
        if (it.key().compare(topics[i], Qt::CaseInsensitive) == 0) marker = it.value();
    out << (marker.isEmpty() ? generated.value(i) : marker);
  }
  return out;
}

// --- Coordinate kinds ----------------------------------------------------------------------

int CoordinateKindCode(const QString& kind) {
  // Returns 1…6 in this list's order and 0 for anything else, including "None" and "States,
  // Countries".
  static const char* const kinds[] = {"Latitude & longitude",      "Projected Coordinates",
                                      "Postal Codes & Countries",  "IP Addresses",
                                      "Cities, States, Countries", "Countries"};
  for (int i = 0; i < 6; ++i)
    if (kind == QLatin1String(kinds[i])) return i + 1;
  return 0;
}

QStringList CoordinateFields(const QString& kind, const MappingChoices& m) {
  QStringList names;
  switch (CoordinateKindCode(kind)) {
    case 1:
      names = {m.latitude, m.longitude};
      break;
    case 2:
      names = {m.x, m.y};
      break;
    case 3:
      names = {m.zip, m.country};
      break;
    case 4:
      names = {m.ip};
      break;
    case 5:
      names = {m.city, m.state, m.country};
      break;
    case 6:
      names = {m.country};
      break;
    default:
      if (kind == u"States, Countries") names = {m.state, m.country};
      break;
  }
  QStringList fields;
  for (const QString& n : names)
    if (!n.isEmpty() && n != u"<none>" && ProjectIsOpen() && DM().FieldExists(n)) fields << n;
  return fields;
}

// Lists only the two kinds whose fields both exist, after "None"; the other kinds are never
// offered here.
QStringList CoordinateKinds(const MappingChoices& m) {
  QStringList kinds{QStringLiteral("None")};
  auto exists = [](const QString& n) {
    return !n.isEmpty() && n != u"<none>" && ProjectIsOpen() && DM().FieldExists(n);
  };
  if (exists(m.latitude) && exists(m.longitude)) kinds << QStringLiteral("Latitude & longitude");
  if (exists(m.x) && exists(m.y)) kinds << QStringLiteral("Projected Coordinates");
  return kinds;
}

// --- GISTemp.ini ---------------------------------------------------------------------------

QByteArray BuildMapDescription(const MapDescription& d) {
  // Writes the [MAPPING] key=value lines, then a blank line and a [MARKERS] section pairing each
  // original topic with the marker at its index (empty when markers is shorter). Optional keys are
  // omitted when empty, and TOPICS and PLOT POINT carry the same text. Lines end in CRLF.
  QStringList lines;
  auto joined = [](QStringList list) { return list.join(kMapFilesUnit); };
  QStringList topics;
  for (QString t : d.topics) topics << t.replace(u',', kMapFilesUnit);
  const QString topicText = joined(topics);
  lines << QStringLiteral("[MAPPING]") << QStringLiteral("PUBLIC FILE NAME=") + d.publicFileName
        << QStringLiteral("TOPICS=") + topicText
        << QStringLiteral("COORDINATES=") + QString::number(CoordinateKindCode(d.coordinateKind))
        << QStringLiteral("COORDINATE FIELDS=") + joined(d.coordinateFields);
  if (!d.defaultCity.isEmpty()) lines << QStringLiteral("DEFAULT CITY=") + d.defaultCity;
  if (!d.defaultState.isEmpty()) lines << QStringLiteral("DEFAULT STATE=") + d.defaultState;
  if (!d.defaultCountry.isEmpty()) lines << QStringLiteral("DEFAULT COUNTRY=") + d.defaultCountry;
  // Takes up to eight characters after the first colon and cuts them at a closing parenthesis, so
  // "WGS 84 (EPSG:4326)" gives "4326". A projection without a colon writes an empty PROJECTION
  // value.
  if (!d.projection.isEmpty()) {
    const qsizetype colon = d.projection.indexOf(u':');
    QString code = colon >= 0 ? d.projection.mid(colon + 1, 8) : QString();
    const qsizetype close = code.indexOf(u')');
    if (close >= 0) code.truncate(close);
    lines << QStringLiteral("PROJECTION=") + code;
  }
  if (d.internetOff) lines << QStringLiteral("INTERNET=False");
  if (!d.baseMap.isEmpty()) lines << QStringLiteral("BASE MAP=") + d.baseMap;
  if (!d.vectorFile.isEmpty()) lines << QStringLiteral("VECTOR FILE=") + d.vectorFile;
  lines << QStringLiteral("PLOT POINT=") + topicText;
  QStringList hint;
  const QStringList& h = d.hitHeadings;
  // HINT lists, in this order, the case heading (hit column 3), "Variable", the topic heading
  // (column 2), the checked variables and the text heading (column 1). An absent heading gives an
  // empty item.
  if (d.caseDescriptor) hint << h.value(3);
  if (d.documentVariable) hint << QStringLiteral("Variable");
  if (d.topicName) hint << h.value(2);
  if (d.additionalVariables) hint << d.checkedVariables;
  if (d.textSegment) hint << h.value(1);
  lines << QStringLiteral("HINT=") + joined(hint);
  // Uses the same MakeMapFieldName conversion as the header that BuildMapTable writes.
  lines << QStringLiteral("FIELD NAMES=CASE_NO") + kMapFilesUnit + MakeMapFieldName(h.value(1)) +
               kMapFilesUnit + MakeMapFieldName(h.value(2)) + kMapFilesUnit +
               MakeMapFieldName(h.value(3));
  lines << QStringLiteral("CASE FIELD=") + h.value(3) << QStringLiteral("TOPIC FIELD=Matching");
  if (!d.dates.isEmpty()) lines << QStringLiteral("DATES=") + joined(d.dates);
  lines << QString() << QStringLiteral("[MARKERS]");
  for (int i = 0; i < d.topics.size(); ++i) lines << d.topics[i] + u'=' + d.markers.value(i);
  // Encoded as UTF-8 without the byte-order mark that BuildMapTable adds.
  return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// --- GISTemp.tab ---------------------------------------------------------------------------

void DropParagraphColumns(HitTable& t) {
  // Only the last three headings are searched. The first "Paragraph" among them cuts that column
  // and every later one from the headings and from each row long enough to hold it.
  const qsizetype n = t.headings.size();
  for (qsizetype c = std::max<qsizetype>(0, n - 3); c < n; ++c) {
    if (t.headings[c] != u"Paragraph") continue;
    t.headings = t.headings.mid(0, c);
    for (QStringList& row : t.rows)
      if (row.size() > c) row = row.mid(0, c);
    return;
  }
}

// A field holding a space, any control character or a double quote is quoted, with inner quotes
// doubled: He said "hi" becomes "He said ""hi""".
QString QuoteMapField(const QString& field) {
  bool quote = false;
  for (QChar ch : field)
    if (ch.unicode() <= 32 || ch == u'"') quote = true;
  if (!quote) return field;
  QString inner = field;
  inner.replace(u'"', QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

// The table is taken by value, so dropping paragraph columns leaves the caller's copy untouched.
// Heading 0 is replaced by CASE_NO. Rows are written per topic in topics order, so a row matching
// two topics appears twice.
QByteArray BuildMapTable(HitTable t, const QStringList& topics, bool aggregate) {
  DropParagraphColumns(t);
  QString out;
  QStringList heading{QStringLiteral("CASE_NO")};
  for (int c = 1; c < t.headings.size(); ++c) heading << MakeMapFieldName(t.headings[c]);
  out += heading.join(u'\t') + QStringLiteral("\r\n");
  auto line = [](const QStringList& cells) {
    QStringList q;
    for (const QString& c : cells) q << QuoteMapField(c);
    return q.join(u'\t') + QStringLiteral("\r\n");
  };
  // The matched items of each row, once.
  QList<QStringList> matched;
  matched.reserve(t.rows.size());
  // Column 2 is a semicolon list of matched items, compared trimmed and lower-cased, so "Rain ;
  // snow" matches the topics "rain" and " Snow ".
  for (const QStringList& row : t.rows) {
    QStringList items;
    for (const QString& m : row.value(2).split(u';', Qt::SkipEmptyParts))
      items << m.trimmed().toLower();
    matched << items;
  }
  for (const QString& topic : topics) {
    const QString wanted = topic.trimmed().toLower();
    QStringList pending;
    for (int r = 0; r < t.rows.size(); ++r) {
      if (!matched[r].contains(wanted)) continue;
      const QStringList& row = t.rows[r];
      // With aggregate on, matching rows that share column 0 and follow each other among this
      // topic's matches merge into one line, their column 1 texts joined with " [...] ". Cases 5,
      // 6, 5 still give three lines.
      if (aggregate && !pending.isEmpty() && pending.value(0) == row.value(0)) {
        pending[1] += QStringLiteral(" [...] ") + row.value(1);
        continue;
      }
      if (!pending.isEmpty()) out += line(pending);
      // The copy is padded to at least two cells so that pending[1] stays valid for a later merge.
      pending = row;
      while (pending.size() < 2) pending << QString();
    }
    if (!pending.isEmpty()) out += line(pending);
  }
  // The output starts with a UTF-8 byte-order mark.
  return "\xEF\xBB\xBF" + out.toUtf8();
}

// --- GIS folder resources ------------------------------------------------------------------

QString FindWorldFile(const QString& raster) {
  // Candidates are tried in order, each matched case-insensitively in the raster's folder. The
  // first one found wins; otherwise the result is empty.
  const QFileInfo info(raster);
  const QString folder = info.absolutePath();
  const QString name = info.fileName();
  const QString ext = info.suffix();
  QStringList candidates{name + u'w'};
  // ".tif" gives ".tfw": the first two characters, the fourth and "w".
  const QString dotted = u'.' + ext;
  if (dotted.size() >= 4) candidates << name + dotted.left(2) + dotted.mid(3, 1) + u'w';
  candidates << name + QStringLiteral(".wld");
  for (const QString& c : candidates) {
    const QString found = fileNameNoCase(folder, c);
    if (!found.isEmpty()) return found;
  }
  return QString();
}

// Valid means at most 4096 bytes holding exactly six whitespace-separated words, each parsing as a
// finite number.
bool ValidWorldFile(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly) || f.size() > 4096) return false;
  const QStringList words =
      QString::fromLatin1(f.readAll())
          .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  if (words.size() != 6) return false;
  for (const QString& w : words) {
    bool ok = false;
    if (!std::isfinite(w.toDouble(&ok)) || !ok) return false;
  }
  return true;
}

// Both checks run before the folder is created or anything is copied, so a raster without a usable
// world file changes nothing. A ".wld" file is renamed to the raster name plus "w" ("a.png.wld"
// becomes "a.pngw"); other world files keep their names.
void ImportRaster(const QString& raster, const QString& folder, bool move) {
  const QString world = FindWorldFile(raster);
  if (world.isEmpty())
    throw std::runtime_error("Cannot import raster files with no georeference information!");
  if (!ValidWorldFile(world))
    throw std::runtime_error(("The world file " + QFileInfo(world).fileName().toStdString() +
                              " does not hold six numbers.")
                                 .c_str());
  if (!QDir().mkpath(folder)) throw std::runtime_error("Cannot create the GIS folder");
  const QString name = QFileInfo(raster).fileName();
  const QString worldName = world.endsWith(QLatin1String(".wld"), Qt::CaseInsensitive)
                                ? name + u'w'
                                : QFileInfo(world).fileName();
  transfer({{raster, QDir(folder).filePath(name)}, {world, QDir(folder).filePath(worldName)}},
           move);
}

// Copies the .shp file together with whichever listed companions share its base name, matched
// ignoring case. Absent companions are skipped without error.
void ImportShapefile(const QString& shapefile, const QString& folder, bool move) {
  if (!QDir().mkpath(folder)) throw std::runtime_error("Cannot create the GIS folder");
  const QFileInfo info(shapefile);
  QList<QPair<QString, QString>> pairs{{shapefile, QDir(folder).filePath(info.fileName())}};
  for (const char* ext : {"shx", "dbf", "prj", "cpg", "qix", "sbn", "sbx"}) {
    const QString companion =
        fileNameNoCase(info.absolutePath(), info.completeBaseName() + u'.' + QLatin1String(ext));
    if (!companion.isEmpty())
      pairs << qMakePair(companion, QDir(folder).filePath(QFileInfo(companion).fileName()));
  }
  transfer(pairs, move);
}

// Reads one path per line, trimmed. Lines naming no existing file are dropped, and an unreadable
// list file gives an empty list.
QStringList ResourceListEntries(const QString& listFile) {
  QFile f(listFile);
  QStringList entries;
  if (!f.open(QIODevice::ReadOnly)) return entries;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QString path = QString::fromUtf8(raw).trimmed();
    if (!path.isEmpty() && QFileInfo(path).isFile()) entries << path;
  }
  return entries;
}

// Any entry with the same file name, ignoring case, is replaced, and the new path goes last. The
// list is rewritten whole from the reread, so entries whose files no longer exist disappear.
void AddResourceListEntry(const QString& listFile, const QString& path) {
  const QString name = QFileInfo(path).fileName();
  QStringList kept;
  for (const QString& e : ResourceListEntries(listFile))
    if (QFileInfo(e).fileName().compare(name, Qt::CaseInsensitive) != 0) kept << e;
  kept << path;
  writeFile(listFile, (kept.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// Starts with "None" and ends with "Other...". Online maps in the folder are left out while
// Internet access is off, and folder files come before listed ones. Shown names containing ")w",
// such as world files, are dropped, and a duplicate keeps its first position.
QStringList BaseMapEntries(const QString& gisFolder, bool internetOff) {
  QStringList entries{QStringLiteral("None")};
  const QDir dir(gisFolder);
  QStringList files;
  if (!internetOff) files << dir.entryList({"*.ttkwp"}, QDir::Files, QDir::Name);
  files << dir.entryList({"*.tif*", "*.png", "*.jpg", "*.bmp"}, QDir::Files, QDir::Name);
  for (const QString& e : ResourceListEntries(dir.filePath("rasters.lst")))
    files << QFileInfo(e).fileName();
  for (const QString& file : files) {
    const QString f = shownMapName(file);
    if (!f.contains(QLatin1String(")w")) && !entries.contains(f)) entries << f;
  }
  entries << QStringLiteral("Other...");
  return entries;
}

// Shows base names without extensions, so a listed shapefile with the same base name as one in the
// folder appears only once.
QStringList ShapefileEntries(const QString& gisFolder) {
  QStringList entries{QStringLiteral("None")};
  const QDir dir(gisFolder);
  QStringList files = dir.entryList({"*.shp"}, QDir::Files, QDir::Name);
  for (const QString& e : ResourceListEntries(dir.filePath("vectors.lst")))
    files << QFileInfo(e).fileName();
  for (const QString& f : files) {
    const QString shown = QFileInfo(f).completeBaseName();
    if (!entries.contains(shown)) entries << shown;
  }
  entries << QStringLiteral("Other...");
  return entries;
}

// Reverses BaseMapEntries: returns the first file, listed paths before folder files, whose shown
// name equals the entry. Relative paths are resolved against the GIS folder. Returns empty for
// "None", "Other..." or no match.
QString BaseMapFile(const QString& gisFolder, const QString& entry) {
  if (entry == u"None" || entry == u"Other...") return QString();
  const QDir dir(gisFolder);
  const QStringList files = dir.entryList(QDir::Files);
  const QStringList listed = ResourceListEntries(dir.filePath("rasters.lst"));
  for (const QString& path : listed + files)
    if (shownMapName(QFileInfo(path).fileName()) == entry)
      return QFileInfo(path).isAbsolute() ? path : dir.filePath(path);
  return QString();
}

// --- GISTemp.GEO ---------------------------------------------------------------------------

bool SaveGeocodesFromFile(const QString& geoFile, const MappingChoices& m) {
  QFile f(geoFile);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  QStringList lines = text.split(u'\n');
  for (QString& l : lines)
    if (l.endsWith(u'\r')) l.chop(1);
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (lines.size() < 2) return false;
  QStringList keyVars;
  switch (lines[1].trimmed().toInt()) {
    case 3:
      keyVars = {m.zip, m.country};
      break;
    case 4:
      keyVars = {m.ip};
      break;
    case 5:
      // Kind 5 keys on city and country only; the state choice is not part of the key.
      keyVars = {m.city, m.country};
      break;
    case 6:
      keyVars = {m.country};
      break;
    default:
      return false;
  }
  TDM& dm = DM();
  if (dm.DataBackend != 1) {
    ShowMessageText(QStringLiteral("Not available yet!"));
    return false;
  }
  for (const QString& v : keyVars)
    if (v.isEmpty() || v == u"<none>" || !dm.FieldExists(v)) return false;
  // LATITUDE and LONGITUDE on the project table.
  QStringList missing;
  for (const char* name : {"LATITUDE", "LONGITUDE"})
    if (!dm.FieldExists(QLatin1String(name))) missing << QLatin1String(name);
  // Missing coordinate fields are added as DOUBLE(10,6) by restructuring the table. The shared
  // pending field list is saved and restored around building the definition, so other pending
  // definitions survive.
  if (!missing.isEmpty()) {
    const QString pending = PendingFieldList();
    ClearFieldList();
    for (const QString& n : missing) AddFieldDefinition(n, QStringLiteral("DOUBLE"), 10, 6);
    const QString fields = PendingFieldList();
    PendingFieldList() = pending;
    dm.Table1.dropIndexes();
    dm.CloseDataTable();
    SetStatusText(QStringLiteral("Creating new variables"));
    dm.RestructureTable(fields, QString(), QString());
    if (dm.ReopenDatafile)
      dm.ReopenDatafile();
    else
      ReopenDataTable();
    SetStatusText(QString());
  }
  // Commas are read as decimal points. Text that is not a number becomes -9999, which the update
  // below treats as no value.
  auto number = [](QString s) {
    s = s.trimmed();
    s.replace(u',', u'.');
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? v : -9999.0;
  };
  QHash<QString, QPair<double, double>> coordinates;
  for (int i = 2; i < lines.size(); ++i) {
    const QStringList fields = lines[i].split(u'\t');
    if (fields.size() < 3) continue;
    // Lines with fewer than three tab fields are skipped, and a repeated key keeps the last line's
    // values.
    coordinates.insert(fields[0], {number(fields[1]), number(fields[2])});
  }
  const int lat = dm.GetFieldIndex(QStringLiteral("LATITUDE"));
  const int lon = dm.GetFieldIndex(QStringLiteral("LONGITUDE"));
  QList<int> keyIndex;
  for (const QString& v : keyVars) keyIndex << dm.GetFieldIndex(v);
  dm.DisableDataControls();
  // The filter is lifted so every record is visited, and it is restored after the pass.
  const bool wasFiltered = dm.Table1.filtered();
  dm.Table1.setFiltered(false);
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
    // The key is the first key field, trimmed, joined to the second with ";" when there are two;
    // zip "12345" and country "FR" look up "12345;FR".
    QString key = dm.GetFieldAsStringByIndex(keyIndex[0]).trimmed();
    if (keyIndex.size() > 1) key += u';' + dm.GetFieldAsStringByIndex(keyIndex[1]).trimmed();
    const auto it = coordinates.constFind(key);
    if (it != coordinates.constEnd()) {
      // A found key writes coordinates only when both exceed -999, so unparsed values leave the
      // record unchanged.
      if (it->first > -999 && it->second > -999) {
        dm.EditRecord();
        dm.SetFieldAsFloatByIndex(lat, it->first);
        dm.SetFieldAsFloatByIndex(lon, it->second);
        dm.PostRecord();
      }
      continue;
    }
    // Records absent from the file keep their coordinates unless both are within 0.001 of zero, in
    // which case both are cleared. Records with both fields empty are skipped.
    const QString a = dm.GetFieldAsStringByIndex(lat).trimmed();
    const QString b = dm.GetFieldAsStringByIndex(lon).trimmed();
    if (a.isEmpty() && b.isEmpty()) continue;
    if (std::abs(number(a)) < 0.001 && std::abs(number(b)) < 0.001) {
      dm.EditRecord();
      dm.ClearFieldByIndex(lat);
      dm.ClearFieldByIndex(lon);
      dm.PostRecord();
    }
  }
  dm.Table1.setFiltered(wasFiltered);
  dm.EnableDataControls();
  ShowProgress(QString(), false, 0);
  // The project is marked modified whenever the pass ran, whether or not any record changed.
  programState().ProjectModified = true;
  return true;
}

// --- The viewer ----------------------------------------------------------------------------

QString FindMapViewer() {
  // Prefers an executable named Mapvista in the program folder, then searches the system PATH, and
  // returns empty if neither is found.
  const QString local = programFolders().ProgramFolder + QStringLiteral("Mapvista");
  if (QFileInfo(local).isExecutable()) return local;
  return QStandardPaths::findExecutable(QStringLiteral("Mapvista"));
}

}  // namespace vx
