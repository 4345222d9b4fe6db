#pragma once
// Place descriptions (postal codes, cities, regions, countries, IP addresses) to coordinates
// through a geocoding service, and the storing of the coordinates in the open data file.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

namespace vx {

// --- Requests ------------------------------------------------------------------------------

// Request kinds: 0 IP addresses, 1 postal codes, 2 cities, 3 countries, 4 regions.
QString GeocodingOperation(int kind);
QString GeocodingListParameter(int kind);
// The kind of the last request of the run; the failure window picks its columns by it.
int& LastGeocodingKind();

// Records (character 29) become lines, fields (character 30) TABs.
QString UnpackGeocodingResult(QString text);
// An item with a character at or below the space, a double quote or character 29 goes in
// double quotes, inner quotes doubled.
QString QuoteGeocodingItem(const QString& item);

enum class GeocodeStatus { Found, NotFound, Invalid };
// By field 1 of a result line: -180 or more found; -9999, -9997, -9987 invalid.
GeocodeStatus ClassifyGeocodingLine(const QString& line);
QString GeocodingErrorText(int code);
// Fields 3 to 7 holding a letter, one per line (CR LF), lower case but for the first
// character and those after a line feed, space, comma or hyphen.
QString ClosestMatchText(const QString& resultLine);

// The transport of the service: one call per batch.
class GeocodingClient {
 public:
  struct Answer {
    bool ok = false;
    QString text;   // packed result text
    QString error;  // why ok is false
  };
  virtual ~GeocodingClient() = default;
  virtual Answer execute(const QString& operation, const QString& listParameter,
                         const QString& list) = 0;
};

struct GeocodingService {
  QUrl address;
  QString key;
};
// [GIS] "Service address" of the program settings file (never the project's options, so a
// shared project cannot send place data elsewhere), the key from the key store.
GeocodingService ConfiguredGeocodingService();
inline const char* GeocodingKeyName() { return "Geocoding"; }
// POSTs "operation" and the list parameter form-encoded; HTTPS, or plain HTTP to this machine.
std::unique_ptr<GeocodingClient> MakeHttpGeocodingClient(const GeocodingService& service);

struct GeocodeOutcome {
  QStringList lines;      // one per item, empty where the item got no answer
  bool answered = false;  // at least one batch gave its lines
};
// Batches of batchSize + 1 items. A failed batch shows the service's error and ends the
// requests; a batch answering another number of lines than items gives its items nothing.
GeocodeOutcome GeocodeItems(const QStringList& items, int kind, int batchSize,
                            GeocodingClient& client);

// Whether Internet access is switched off (the program settings install it; empty: on).
std::function<bool()>& GeocodingInternetDisabled();
bool InternetAccessOff();

// --- The geocoding dialog ------------------------------------------------------------------

// What the "Geographic information" dialog keeps under [MAPPING].
struct MappingChoices {
  QString country, state, city, zip, ip;
  QString latitude, longitude, x, y, projection;
  QString defaultCity, defaultState, defaultCountry;
};

// String variables and integer variables with value labels of their own, without "R3C_N0".
QStringList GeocodingCandidates();

struct GeocodingRows {
  QString caption[3];  // with ":"
  QString preselect[3];
  bool visible2 = false, visible3 = false;
};
GeocodingRows GeocodingRowsFor(int kind, const MappingChoices& mapping,
                               const QStringList& candidates);

struct GeocodingForm {
  int kind = -1;   // dialog kind 0-4
  QString var[3];  // empty: no selection
  QString default2, default3;
  QString latitude = QStringLiteral("LATITUDE"), longitude = QStringLiteral("LONGITUDE");
  bool doNotOverwrite = false;  // the box is checked
  bool row2Visible() const { return kind >= 0 && kind <= 2; }
  bool row3Visible() const { return kind == 1; }
};

struct GeocodingButtons {
  bool doNotOverwriteEnabled = false;
  bool okEnabled = false;
};
// Drops a row repeating an earlier row's variable, then decides the buttons.
GeocodingButtons RefreshGeocodingForm(GeocodingForm& form);
// An output name keeps letters, digits and "_", a letter first.
bool AcceptOutputNameChar(int position, QChar c);
// Request kind and batch size of a dialog kind.
int GeocodingRequestKind(int dialogKind);
int GeocodingBatchSize(int dialogKind);

// Row parts of one case as the data file holds them (labels applied, not trimmed).
QString BuildLocationKey(int kind, const QString& value1, const QString& value2,
                         const QString& value3, const QString& default2, const QString& default3);

struct GeocodingSummary {
  int found = 0, notFound = 0, invalid = 0;  // cases
  QStringList resultLines;                   // one per distinct key with an answer
  QStringList failureLines;                  // key TAB result line, sorted, distinct
  bool stored = false;
};
// OkBtnClick from the question on; false when nothing was stored.
bool RunGeocoding(const GeocodingForm& form, GeocodingClient& client, GeocodingSummary& summary);

// --- The failure window --------------------------------------------------------------------

struct GeocodingFailureTable {
  QStringList headings;
  QList<QStringList> rows;
};
// `stateChosen`: cities with a state variable show city, region and country.
GeocodingFailureTable BuildGeocodingFailureTable(int requestKind, bool stateChosen,
                                                 const QStringList& failureLines);
// Found, not found and invalid items among result lines.
void CountGeocodingLines(const QStringList& lines, int& found, int& notFound, int& invalid);

}  // namespace vx
