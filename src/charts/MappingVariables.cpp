/*
 * Fills the mapping dialog's variable boxes from the open project's fields and moves the chosen
 * variables between those boxes and the [MAPPING] section of the project options.
 * LoadMappingVariables builds both boxes once. For each entry of kKeys it keeps the saved name if
 * that name is still in the box, else it takes the first conventional name found.
 * SaveMappingVariables writes every key back. Loading and saving also set the run-wide projection
 * held by CurrentProjection; loading does so only when a projection is stored. The projection list
 * is read from the GIS folder and is copied there from the program's resources the first time it
 * is needed.
 */
#include "charts/MappingVariables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "services/Folders.h"
#include "services/Settings.h"

namespace vx {

namespace {

const QString kNone = QStringLiteral("<none>");
const QString kSection = QStringLiteral("MAPPING");

QStringList boxOf(bool strings) {
  QStringList box{kNone};
  if (!ProjectIsOpen()) return box;
  TDM& dm = DM();
  const int count = dm.GetFieldCount();
  for (int i = 0; i < count; ++i) {
    const QString name = dm.GetFieldName(i);
    // "R3C_N0" is skipped whatever its type, compared without regard to case.
    if (name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
    const int type = dm.GetFieldTypeByIndex(i);
    const bool match = strings ? (type == ftString || type == ftWideString)
                               : (type == ftFloat || type == ftBCD || type == ftCurrency);
    if (match) box << name;
  }
  return box;
}

// One [MAPPING] key: the MappingChoices member it fills, whether it draws from the location
// (string) box or the coordinate box, and the names tried when no saved name matches.
struct Key {
  const char* key;
  QString MappingChoices::*field;
  bool location;
  const char* conventional;
};

const Key kKeys[] = {
    {"COUNTRY", &MappingChoices::country, true, "COUNTRY;PAYS"},
    {"STATE", &MappingChoices::state, true, "STATE;PROVINCE;ETAT"},
    {"CITY", &MappingChoices::city, true, "CITY;TOWN;VILLE"},
    {"ZIPCODE", &MappingChoices::zip, true, "ZIPCODE;POSTALCODE;CODEPOSTAL"},
    {"IP", &MappingChoices::ip, true, "IP;IPADDRESS"},
    {"LATITUDE", &MappingChoices::latitude, false, "LATITUDE"},
    {"LONGITUDE", &MappingChoices::longitude, false, "LONGITUDE"},
    {"X COORDINATES", &MappingChoices::x, false, "COORD_X"},
    {"Y COORDINATES", &MappingChoices::y, false, "COORD_Y"},
};

}  // namespace

QStringList MappingLocationBox() { return boxOf(true); }
QStringList MappingCoordinateBox() { return boxOf(false); }

QString SelectMappingVariable(const QStringList& box, const QString& saved,
                              const QString& conventional) {
  if (!saved.isEmpty() && box.indexOf(saved) > 0) return saved;
  for (const QString& name : conventional.split(u';', Qt::SkipEmptyParts))
    if (box.indexOf(name) > 0) return name;
  return kNone;
}

MappingChoices LoadMappingVariables() {
  MappingChoices c;
  const QStringList strings = MappingLocationBox(), floats = MappingCoordinateBox();
  for (const Key& k : kKeys)
    c.*k.field = SelectMappingVariable(k.location ? strings : floats,
                                       ReadProjectString(kSection, QLatin1String(k.key)),
                                       QLatin1String(k.conventional));
  c.projection = ReadProjectString(kSection, QStringLiteral("PROJECTION"));
  // Only a stored projection replaces the one already kept in this run.
  if (!c.projection.isEmpty()) CurrentProjection() = c.projection;
  c.defaultCity = ReadProjectString(kSection, QStringLiteral("DEFAULT CITY"));
  c.defaultState = ReadProjectString(kSection, QStringLiteral("DEFAULT STATE"));
  c.defaultCountry = ReadProjectString(kSection, QStringLiteral("DEFAULT COUNTRY"));
  return c;
}

void SaveMappingVariables(const MappingChoices& c) {
  for (const Key& k : kKeys) {
    const QString value = c.*k.field;
    WriteProjectString(kSection, QLatin1String(k.key), value.isEmpty() ? kNone : value);
  }
  WriteProjectString(kSection, QStringLiteral("PROJECTION"), c.projection);
  WriteProjectString(kSection, QStringLiteral("DEFAULT CITY"), c.defaultCity.trimmed());
  WriteProjectString(kSection, QStringLiteral("DEFAULT STATE"), c.defaultState.trimmed());
  WriteProjectString(kSection, QStringLiteral("DEFAULT COUNTRY"), c.defaultCountry.trimmed());
  CurrentProjection() = c.projection;
}

QString& CurrentProjection() {
  static QString projection;
  return projection;
}

QString ProjectionsFile() {
  // The folder paths are joined without a separator, so they must already end with one.
  const QString file = programFolders().GISFolder + QStringLiteral("projections.txt");
  if (!QFileInfo::exists(file)) {
    // The program's copy goes into the GIS folder, where the user may edit the list.
    const QString shipped =
        programFolders().ProgramFolder + QStringLiteral("Resources/projections.txt");
    // A failed copy is ignored and the path is still returned; LoadProjections then throws when it
    // cannot open the file.
    if (QFileInfo::exists(shipped) && QDir().mkpath(programFolders().GISFolder))
      QFile::copy(shipped, file);
  }
  return file;
}

QStringList LoadProjections(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(("Cannot open " + file.toStdString()).c_str());
  QStringList list;
  // Splitting on '\n' and trimming also removes the CR of CR LF lines. Blank lines are dropped.
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (!line.isEmpty()) list << line;
  }
  return list;
}

QString ProjectionCode(const QString& projection) {
  const qsizetype colon = projection.indexOf(u':');
  if (colon < 0) return QString();
  // At most 8 characters after the colon, cut at the first ")". Example: "WGS 84 (EPSG:4326)"
  // gives "4326)", which becomes "4326".
  QString code = projection.mid(colon + 1, 8);
  const qsizetype close = code.indexOf(u')');
  if (close >= 0) code.truncate(close);
  return code;
}

bool MappingVariableUsed(const QString& name, const QStringList& others) {
  return !name.isEmpty() && name != kNone && others.contains(name);
}

}  // namespace vx
