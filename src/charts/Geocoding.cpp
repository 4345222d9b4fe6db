/*
 * Geocodes the cases of the open data file through a web service and stores the answers in
 * latitude and longitude variables. RunGeocoding drives it: a first pass over every record builds
 * one location key per case with BuildLocationKey, GeocodeItems sends the sorted, distinct keys in
 * batches through a GeocodingClient, and a second pass writes each case's coordinates or clears
 * them. The helpers before it translate dialog kinds into request kinds, pick default variables
 * and enable the dialog buttons. The failure helpers at the end turn the failed keys and their
 * answer lines into table rows and counts.
 */
#include "charts/Geocoding.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <algorithm>

#include "ai/APIKeyStore.h"
#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/HttpClient.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Separators inside request and answer text: kUnit joins the parts of one location key, kGroup
// separates items in a request and lines in an answer, and kRecord separates the fields of an
// answer line.
constexpr QChar kUnit(31), kGroup(29), kRecord(30);

bool hasLetter(const QString& s) {
  for (QChar c : s)
    if (c.isLetter()) return true;
  return false;
}

// Field 1 of a result line as a number ("." or "," as decimal separator).
double numberField(const QString& line, int field, bool* ok) {
  // The field is cut at tabs and trimmed; a comma becomes a point, so "12,5" reads as 12.5.
  QString f = line.section(u'\t', field, field).trimmed();
  f.replace(u',', u'.');
  return f.toDouble(ok);
}

// Sends one batch as a form-encoded POST to the configured address and waits for the answer.
class HttpGeocodingClient final : public GeocodingClient {
 public:
  explicit HttpGeocodingClient(GeocodingService s) : service_(std::move(s)) {}

  Answer execute(const QString& operation, const QString& listParameter,
                 const QString& list) override {
    HttpRequest request;
    request.method = "POST";
    request.url = service_.address;
    request.headers.append(
        qMakePair(QByteArray("Content-Type"),
                  QByteArray("application/x-www-form-urlencoded; charset=utf-8")));
    // The API key goes out as a bearer token only when one was read; otherwise the request carries
    // no Authorization header.
    if (!service_.key.isEmpty())
      request.headers.append(
          qMakePair(QByteArray("Authorization"), "Bearer " + service_.key.toUtf8()));
    request.body = "operation=" + QUrl::toPercentEncoding(operation) + '&' +
                   QUrl::toPercentEncoding(listParameter) + '=' + QUrl::toPercentEncoding(list);
    HttpPolicy policy;
    // Only the service's own host is allowed, and only over https, except that plain http is
    // accepted for loopback addresses.
    const QString host = service_.address.host().toLower();
    const bool local = host == u"127.0.0.1" || host == u"localhost" || host == u"::1";
    policy.schemes = {QStringLiteral("https")};
    if (local) policy.schemes << QStringLiteral("http");
    policy.hosts = {host};
    policy.timeoutMs = 120000;
    // Waits with this thread's events flowing, so the window stays painted.
    HttpCall call(request, policy);
    const HttpResponse response = call.wait();
    Answer a;
    if (response.status == 200) {
      a.ok = true;
      a.text = QString::fromUtf8(response.body);
    } else if (response.status == 0) {
      a.error = response.error;
    } else {
      a.error =
          QStringLiteral("The geocoding service answered with status %1.").arg(response.status);
      // Up to 500 bytes of the body are appended to the message, but a body starting with '<' is
      // left out.
      const QString body = QString::fromUtf8(response.body.left(500)).trimmed();
      if (!body.isEmpty() && !body.startsWith(u'<')) a.error += u' ' + body;
    }
    return a;
  }

 private:
  GeocodingService service_;
};

}  // namespace

QString GeocodingOperation(int kind) {
  // Indexed by the request kind, 0 to 4; GeocodingListParameter uses the same order, so both must
  // change together.
  static const char* const ops[] = {"getIPAddressCoordinates", "getPostalCodeCoordinates",
                                    "getCityCoordinatesEx", "getCountryCoordinates",
                                    "getRegionCoordinatesEx"};
  return kind >= 0 && kind <= 4 ? QString::fromLatin1(ops[kind]) : QString();
}

QString GeocodingListParameter(int kind) {
  static const char* const names[] = {"IPAddressList", "PostalCodeList", "CityList", "CountryList",
                                      "RegionList"};
  return kind >= 0 && kind <= 4 ? QString::fromLatin1(names[kind]) : QString();
}

// The request kind of the last GeocodeItems call, 1 until the first call.
int& LastGeocodingKind() {
  static int kind = 1;
  return kind;
}

// A hook the shell may set; left empty, InternetAccessOff reports false and requests are allowed.
std::function<bool()>& GeocodingInternetDisabled() {
  static std::function<bool()> f;
  return f;
}

bool InternetAccessOff() {
  const auto& f = GeocodingInternetDisabled();
  return f && f();
}

// Turns a raw answer into newline-separated lines whose fields are tab-separated.
QString UnpackGeocodingResult(QString text) {
  text.replace(kGroup, u'\n');
  text.replace(kRecord, u'\t');
  return text;
}

// An item is quoted when it holds any character up to code 32, a double quote or kGroup, and inner
// quotes are doubled: a "b becomes "a ""b".
QString QuoteGeocodingItem(const QString& item) {
  bool quote = false;
  for (QChar c : item)
    if (c.unicode() <= 32 || c == u'"' || c == kGroup) quote = true;
  if (!quote) return item;
  QString inner = item;
  inner.replace(u'"', QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

// Only field 0 is checked: any number from -180 up counts as found, the three codes whose texts
// name an invalid request, postal code or IP address count as invalid, and anything else,
// including a field that does not parse, counts as not found.
GeocodeStatus ClassifyGeocodingLine(const QString& line) {
  bool ok = false;
  const double v = numberField(line, 0, &ok);
  if (ok && v >= -180) return GeocodeStatus::Found;
  if (ok && (v == -9999 || v == -9997 || v == -9987)) return GeocodeStatus::Invalid;
  return GeocodeStatus::NotFound;
}

QString GeocodingErrorText(int code) {
  switch (code) {
    case -9999:
      return QStringLiteral("Invalid request");
    case -9998:
      return QStringLiteral("Coordinates not found");
    case -9997:
      return QStringLiteral("Invalid postal code");
    case -9996:
      return QStringLiteral("No postal code for this country");
    case -9995:
      return QStringLiteral("Country not found");
    case -9994:
      return QStringLiteral("Postal code not found");
    case -9993:
      return QStringLiteral("Postal code pattern not found");
    case -9992:
      return QStringLiteral("City not found");
    case -9991:
      return QStringLiteral("Region not found");
    case -9990:
      return QStringLiteral("Subregion not found");
    case -9987:
      return QStringLiteral("Invalid IP address");
    case -9986:
      return QStringLiteral("IP Address not found");
    case -9985:
      return QStringLiteral("Reserved IP address");
    default:
      return QStringLiteral("Unknown error");
  }
}

// Joins fields 2 to 6 that contain a letter, one per line, and lowercases every character that
// does not follow a line feed, space, comma or hyphen, so "NEW YORK" becomes "New York".
QString ClosestMatchText(const QString& resultLine) {
  const QStringList fields = resultLine.split(u'\t');
  QStringList parts;
  for (int i = 2; i < 7 && i < fields.size(); ++i)
    if (hasLetter(fields[i])) parts << fields[i];
  QString text = parts.join(QStringLiteral("\r\n"));
  for (qsizetype i = 1; i < text.size(); ++i) {
    const QChar before = text[i - 1];
    if (before == u'\n' || before == u' ' || before == u',' || before == u'-') continue;
    text[i] = text[i].toLower();
  }
  return text;
}

GeocodingService ConfiguredGeocodingService() {
  GeocodingService s;
  // The address comes from the [GIS] section of the program ini file; a missing or invalid address
  // leaves the service without a usable URL.
  const TIniFile ini(programFolders().ProgramIniFile);
  const QString address =
      ReadIniUtf8String(ini, QStringLiteral("GIS"), QStringLiteral("Service address"), QString())
          .trimmed();
  if (!address.isEmpty()) s.address = QUrl(address, QUrl::StrictMode);
  try {
    // The key is read only when the address is valid.
    if (s.address.isValid()) s.key = apiKeyStore().read(QString::fromLatin1(GeocodingKeyName()));
  } catch (const std::exception&) {
    // Without a readable key the request goes out without one; the service says if it needs it.
  }
  return s;
}

std::unique_ptr<GeocodingClient> MakeHttpGeocodingClient(const GeocodingService& service) {
  return std::make_unique<HttpGeocodingClient>(service);
}

// Returns one line per item, in item order; a line stays empty when its batch got no usable
// answer.
GeocodeOutcome GeocodeItems(const QStringList& items, int kind, int batchSize,
                            GeocodingClient& client) {
  GeocodeOutcome out;
  const qsizetype n = items.size();
  // An empty list sends nothing and leaves answered false.
  if (n == 0) return out;
  LastGeocodingKind() = kind;
  out.lines.resize(n);
  const QString operation = GeocodingOperation(kind);
  const QString parameter = GeocodingListParameter(kind);
  for (qsizetype first = 0; first < n;) {
    // last is inclusive, so each batch covers items first through last and the final batch always
    // ends at item n - 1.
    const qsizetype last = std::min<qsizetype>(first + batchSize, n - 1);
    ShowProgress(QStringLiteral("Geocoding"), false, 100.0 * double(last) / double(n));
    QStringList batch;
    for (qsizetype i = first; i <= last; ++i) batch << QuoteGeocodingItem(items[i]);
    const GeocodingClient::Answer a = client.execute(operation, parameter, batch.join(kGroup));
    // A failed call stops all further batches; lines from earlier batches are kept, and answered
    // stays true if any of them matched.
    if (!a.ok) {
      ShowProgress(QString(), false, 0);
      ShowMessageText(a.error.isEmpty() ? QStringLiteral("The geocoding service did not answer.")
                                        : a.error);
      return out;
    }
    QStringList lines = UnpackGeocodingResult(a.text).split(u'\n');
    // A trailing separator would leave an empty last line, which would spoil the count check
    // below.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // Lines are matched to items by position only, so a short or long answer gives none.
    if (lines.size() == last - first + 1) {
      for (qsizetype i = first; i <= last; ++i) out.lines[i] = lines[i - first];
      out.answered = true;
    }
    first = last + 1;
  }
  ShowProgress(QString(), false, 0);
  return out;
}

// --- The geocoding dialog ------------------------------------------------------------------

QStringList GeocodingCandidates() {
  // Candidates are text fields, plus integer fields that carry their own value labels; the R3C_N0
  // field is never offered.
  QStringList names;
  TDM& dm = DM();
  const int count = dm.GetFieldCount();
  for (int i = 0; i < count; ++i) {
    const QString name = dm.GetFieldName(i);
    if (name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
    const int type = dm.GetFieldTypeByIndex(i);
    const bool text = type == ftString || type == ftWideString;
    const bool integer =
        type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint;
    if (text || (integer && VarHasOwnLabels(name))) names << name;
  }
  return names;
}

// Chooses the row captions and the variables preselected for a dialog kind; a preselection is kept
// only when the variable is among the candidates.
GeocodingRows GeocodingRowsFor(int kind, const MappingChoices& mapping,
                               const QStringList& candidates) {
  GeocodingRows r;
  auto inList = [&](const QString& name) { return candidates.contains(name) ? name : QString(); };
  auto firstOf = [&](std::initializer_list<QString> names) {
    for (const QString& n : names)
      if (!n.isEmpty() && n != u"<none>" && candidates.contains(n)) return n;
    return QString();
  };
  const QString country =
      firstOf({mapping.country, QStringLiteral("COUNTRY"), QStringLiteral("PAYS")});
  const QString state = inList(mapping.state);
  switch (kind) {
    case 0:
      r.caption[0] = QStringLiteral("Postal Codes:");
      r.preselect[0] = inList(mapping.zip);
      r.caption[1] = QStringLiteral("Countries:");
      r.preselect[1] = country;
      break;
    case 1:
      r.caption[0] = QStringLiteral("Cities:");
      r.preselect[0] = inList(mapping.city);
      r.caption[1] = QStringLiteral("States/Provinces:");
      r.preselect[1] = state;
      r.caption[2] = QStringLiteral("Countries:");
      r.preselect[2] = country;
      break;
    case 2:
      r.caption[0] = QStringLiteral("States/Provinces:");
      r.preselect[0] = state;
      r.caption[1] = QStringLiteral("Countries:");
      r.preselect[1] = country;
      break;
    case 3:
      r.caption[0] = QStringLiteral("Countries:");
      r.preselect[0] = country;
      break;
    case 4:
      r.caption[0] = QStringLiteral("IP Addresses:");
      r.preselect[0] = firstOf({mapping.ip, QStringLiteral("IP"), QStringLiteral("IPADDRESS")});
      break;
    default:
      break;
  }
  for (QString& p : r.preselect)
    if (p == u"<none>") p.clear();
  // Kinds 0 to 2 show a second row and only kind 1 shows a third, matching the captions set above.
  r.visible2 = kind >= 0 && kind <= 2;
  r.visible3 = kind == 1;
  return r;
}

// Clears a row variable that repeats one of the rows above, then enables OK only when the kind,
// both output names and the first variable are set.
GeocodingButtons RefreshGeocodingForm(GeocodingForm& f) {
  if (f.row3Visible() && !f.var[2].isEmpty() && (f.var[2] == f.var[1] || f.var[2] == f.var[0]))
    f.var[2].clear();
  if (f.row2Visible() && !f.var[1].isEmpty() && f.var[1] == f.var[0]) f.var[1].clear();
  GeocodingButtons b;
  TDM& dm = DM();
  // "Do not overwrite" makes sense only when both coordinate variables already exist in the open
  // project.
  b.doNotOverwriteEnabled = ProjectIsOpen() && !f.latitude.isEmpty() && !f.longitude.isEmpty() &&
                            dm.FieldExists(f.latitude) && dm.FieldExists(f.longitude);
  bool ok = f.kind >= 0 && !f.latitude.isEmpty() && !f.longitude.isEmpty() && !f.var[0].isEmpty();
  // For kind 1 the second row (states) is optional; for the other kinds a shown second row needs a
  // variable or a default value, and the third row always does.
  if (f.row2Visible() && f.kind != 1 && f.var[1].isEmpty() && f.default2.isEmpty()) ok = false;
  if (f.row3Visible() && f.var[2].isEmpty() && f.default3.isEmpty()) ok = false;
  b.okEnabled = ok;
  return b;
}

// Output names must start with an ASCII letter; later characters may also be digits or
// underscores.
bool AcceptOutputNameChar(int position, QChar c) {
  const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  if (position == 0) return letter;
  return letter || (c >= u'0' && c <= u'9') || c == u'_';
}

int GeocodingRequestKind(int dialogKind) {
  // Maps dialog kinds to request kinds: cities to 2, states to 4, countries to 3, IP addresses to
  // 0 and postal codes to 1; anything outside 0 to 4 gives -1.
  static const int kinds[] = {1, 2, 4, 3, 0};
  return dialogKind >= 0 && dialogKind <= 4 ? kinds[dialogKind] : -1;
}

// IP address lookups go in batches of 2000 items, all other kinds in batches of 500.
int GeocodingBatchSize(int dialogKind) { return dialogKind == 4 ? 2000 : 500; }

// Builds the item sent for one case; an empty first value gives an empty key, so the case is
// skipped.
QString BuildLocationKey(int kind, const QString& value1, const QString& value2,
                         const QString& value3, const QString& default2, const QString& default3) {
  const QString v = value1.trimmed();
  if (v.isEmpty()) return QString();
  // For cities, states and countries a first value without any letter is rejected as well.
  if (kind >= 1 && kind <= 3 && !hasLetter(v)) return QString();
  // A second or third value that is empty or has no letter is replaced by the trimmed default.
  auto part = [](const QString& value, const QString& fallback) {
    const QString t = value.trimmed();
    return !t.isEmpty() && hasLetter(t) ? t : fallback.trimmed();
  };
  switch (kind) {
    case 0:
    case 2:
      return v + kUnit + part(value2, default2);
    case 1:
      // Cities are keyed as city, country, state: Paris with country France and no state or
      // default gives "Paris" kUnit "France" kUnit followed by an empty part.
      return v + kUnit + part(value3, default3) + kUnit + part(value2, default2);
    default:
      return v;
  }
}

namespace {

// One row's variable: its field index and whether its values go through value labels.
struct RowField {
  int index = -1;
  QString name;
  bool labels = false;
  // Reads the field of the current record; a labelled value is replaced by its label when it has
  // one, otherwise the raw value is kept.
  QString read(TDM& dm) const {
    if (index < 0) return QString();
    const QString raw = dm.GetFieldAsStringByIndex(index);
    if (!labels || raw.isEmpty()) return raw;
    const QString label = GetValueLabelByName(name, raw, false);
    return label.isEmpty() ? raw : label;
  }
};

// Text that does not parse as a number counts as 0.
double coordinate(const QString& text) {
  QString t = text.trimmed();
  t.replace(u',', u'.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok ? v : 0;
}

// The case holds coordinates of its own: not empty, and not the 0 and 0 of an earlier miss.
bool protectedCase(TDM& dm, int lat, int lon) {
  const QString a = dm.GetFieldAsStringByIndex(lat).trimmed();
  const QString b = dm.GetFieldAsStringByIndex(lon).trimmed();
  // Two empty values mean the case has no coordinates yet.
  if ((a + b).isEmpty()) return false;
  return !(coordinate(a) == 0 && coordinate(b) == 0);
}

// Adds the missing coordinate variables; the pending field list is saved first and put back on
// both routes, including when adding fails.
void createCoordinateVariables(const QStringList& missing, const QStringList& labels) {
  TDM& dm = DM();
  const QString pending = PendingFieldList();
  ClearFieldList();
  // When DataBackend is 2 and StataData is set, the variables are added as field lines (name, B,
  // 8, label) instead of by restructuring the table.
  if (dm.DataBackend == 2 && dm.StataData) {
    QString lines;
    for (int i = 0; i < missing.size(); ++i)
      lines += missing[i] + QStringLiteral("\tB\t8\t") + labels[i] + QStringLiteral("\r\n");
    PendingFieldList() = lines;
    try {
      dm.AddStataVariables(*dm.StataData, false, QString(), nullptr);
    } catch (...) {
      PendingFieldList() = pending;
      throw;
    }
    PendingFieldList() = pending;
    ReloadVariableListFromDM();
    return;
  }
  // Each new variable is defined as a DOUBLE of width 10 with 6 decimals.
  for (const QString& name : missing) AddFieldDefinition(name, QStringLiteral("DOUBLE"), 10, 6);
  const QString fields = PendingFieldList();
  PendingFieldList() = pending;
  auto reopen = [&dm] {
    if (dm.ReopenDatafile)
      dm.ReopenDatafile();
    else
      ReopenDataTable();
  };
  // The table is closed before it is restructured; if restructuring throws, reopening is still
  // tried and its own failure is ignored, so the first error is the one that reaches the caller.
  dm.Table1.dropIndexes();
  dm.CloseDataTable();
  SetStatusText(QStringLiteral("Creating new variables"));
  try {
    dm.RestructureTable(fields, QString(), QString());
  } catch (...) {
    try {
      reopen();
    } catch (...) {
    }
    SetStatusText(QString());
    throw;
  }
  reopen();
  SetStatusText(QString());
}

// Switches the case filter off for the passes and back on afterwards.
class FilterOff {
 public:
  // Remembers whether a filter was on, so the destructor turns it back on only in that case; a
  // failure to turn it back on is ignored.
  FilterOff() {
    TDM& dm = DM();
    was_ = dm.IsFiltered();
    if (was_) {
      bool off = false;
      dm.SetFiltered(off);
    }
  }
  ~FilterOff() {
    if (!was_) return;
    try {
      bool on = true;
      DM().SetFiltered(on);
    } catch (...) {
    }
  }

 private:
  bool was_ = false;
};

}  // namespace

// Returns true only when coordinates were stored; every earlier exit leaves the data file
// unchanged.
bool RunGeocoding(const GeocodingForm& form, GeocodingClient& client, GeocodingSummary& summary) {
  summary = GeocodingSummary();
  if (InternetAccessOff()) {
    ShowMessageText(QStringLiteral("Internet connection forbidden!"));
    return false;
  }
  if (!ProjectIsOpen() || form.kind < 0 || form.kind > 4 || form.var[0].isEmpty()) return false;
  TDM& dm = DM();

  // 1. The question.
  const QString latName = form.latitude.trimmed().toUpper();
  const QString lonName = form.longitude.trimmed().toUpper();
  const bool latExists = dm.FieldExists(latName), lonExists = dm.FieldExists(lonName);
  // The question counts the variables to be created and the ones whose values will be replaced:
  // with only latitude existing it reads "Add 1 and replace 1 variables?".
  const int added = int(!latExists) + int(!lonExists);
  const int replaced = 2 - added;
  const bool both = latExists && lonExists;
  if (!(both && form.doNotOverwrite)) {
    if (!AskYesNo(QStringLiteral("Add %1 and replace %2 variables?").arg(added).arg(replaced)))
      return false;
  }
  // With keepExisting, cases that already hold coordinates are neither requested nor written.
  const bool keepExisting = both && form.doNotOverwrite;

  interaction().setBusyCursor(true);
  // The destructor turns off the busy cursor and clears the progress bar on every return and every
  // exception after this point.
  struct Busy {
    ~Busy() {
      interaction().setBusyCursor(false);
      ShowProgress(QString(), false, 0);
    }
  } busy;

  auto rowField = [&dm](const QString& name) {
    RowField r;
    if (name.isEmpty()) return r;
    r.index = dm.GetFieldIndex(name);
    r.name = name;
    r.labels = r.index >= 0 && VarHasOwnLabels(name);
    return r;
  };
  // Row variables that are not shown for this kind are left empty, so their values and defaults
  // never enter the key.
  RowField rows[3] = {rowField(form.var[0]), rowField(form.row2Visible() ? form.var[1] : QString()),
                      rowField(form.row3Visible() ? form.var[2] : QString())};
  auto keyOfCase = [&] {
    return BuildLocationKey(form.kind, rows[0].read(dm), rows[1].read(dm), rows[2].read(dm),
                            form.row2Visible() ? form.default2 : QString(),
                            form.row3Visible() ? form.default3 : QString());
  };

  // 4. First pass: the keys.
  QStringList keys;
  {
    FilterOff filterOff;
    dm.DisableDataControls();
    const int latIndex = keepExisting ? dm.GetFieldIndex(latName) : -1;
    const int lonIndex = keepExisting ? dm.GetFieldIndex(lonName) : -1;
    const int total = std::max(1, dm.GetRecordCount());
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    QSet<QString> seen;
    for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
      ++done;
      // Progress is updated at most every 500 ms to keep the pass fast.
      if (clock.elapsed() >= 500) {
        ShowProgress(QStringLiteral("Reading Data"), false, 100.0 * done / total);
        clock.restart();
      }
      if (keepExisting && protectedCase(dm, latIndex, lonIndex)) continue;
      const QString key = keyOfCase();
      // The set keeps each key once, so cases that share a place are requested only once.
      if (!key.isEmpty() && !seen.contains(key)) {
        seen.insert(key);
        keys << key;
      }
    }
    dm.EnableDataControls();
  }
  // 5. Sorted, distinct; the request.
  std::sort(keys.begin(), keys.end());
  // With no key to send, nothing is requested and nothing is created.
  if (keys.isEmpty()) return false;
  const GeocodeOutcome outcome =
      GeocodeItems(keys, GeocodingRequestKind(form.kind), GeocodingBatchSize(form.kind), client);
  // 6. Nothing back: nothing created, nothing stored.
  if (!outcome.answered) return false;
  QStringList missing, labels;
  // The comma operator adds the name and its label together, keeping both lists aligned by index.
  if (!latExists) missing << latName, labels << QStringLiteral("Latitude");
  if (!lonExists) missing << lonName, labels << QStringLiteral("Longitude");
  if (!missing.isEmpty()) createCoordinateVariables(missing, labels);
  for (const QString& line : outcome.lines)
    if (!line.isEmpty()) summary.resultLines << line;

  QHash<QString, int> position;
  position.reserve(keys.size());
  // Maps each key to its index in the request, which is also its index in outcome.lines.
  for (int i = 0; i < keys.size(); ++i) position.insert(keys[i], i);

  // 7. Second pass: the coordinates.
  {
    FilterOff filterOff;
    dm.DisableDataControls();
    // Row fields again: the table may have been reopened with another field order.
    for (RowField& r : rows)
      if (!r.name.isEmpty()) r = rowField(r.name);
    const int latIndex = dm.GetFieldIndex(latName);
    const int lonIndex = dm.GetFieldIndex(lonName);
    // The variables may be missing only if creating them did not work; the data controls are
    // enabled again before throwing.
    if (latIndex < 0 || lonIndex < 0) {
      dm.EnableDataControls();
      throw std::runtime_error("The coordinate variables could not be created.");
    }
    QSet<QString> failures;
    const int total = std::max(1, dm.GetRecordCount());
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
      ++done;
      if (clock.elapsed() >= 500) {
        ShowProgress(QStringLiteral("Storing Coordinates"), false, 100.0 * done / total);
        clock.restart();
      }
      const bool isProtected = keepExisting && protectedCase(dm, latIndex, lonIndex);
      const QString key = isProtected ? QString() : keyOfCase();
      // With keepExisting, protected cases and cases without a key are left untouched; otherwise a
      // case without a key falls through and has its coordinates cleared.
      if (key.isEmpty() && keepExisting) continue;
      const int at = key.isEmpty() ? -1 : position.value(key, -1);
      const QString line = at >= 0 ? outcome.lines[at] : QString();
      // A key whose batch got no usable answer counts as not found, with an empty answer stored in
      // its failure line.
      if (!key.isEmpty() && line.isEmpty()) {
        // No answer for its batch: never another place's coordinates, and nothing cleared.
        ++summary.notFound;
        failures.insert(key + u'\t');
        continue;
      }
      double lat = -9000, lon = -9000;
      if (!line.isEmpty()) {
        bool ok1 = false, ok2 = false;
        // Latitude is read from field 1 and longitude from field 0; a field that does not parse
        // becomes the -9000 sentinel.
        lat = numberField(line, 1, &ok1);
        lon = numberField(line, 0, &ok2);
        if (!ok1) lat = -9000;
        if (!ok2) lon = -9000;
      }
      dm.EditRecord();
      // Coordinates are stored only when latitude is at least -1000; anything lower clears both
      // values.
      if (!key.isEmpty() && lat >= -1000) {
        dm.SetFieldAsFloatByIndex(latIndex, lat);
        dm.SetFieldAsFloatByIndex(lonIndex, lon);
        ++summary.found;
      } else {
        dm.ClearFieldByIndex(latIndex);
        dm.ClearFieldByIndex(lonIndex);
        // Only a latitude below the -9000 sentinel is recorded as a failure and classified; a line
        // whose field 1 did not parse, or a case without a key, is cleared without being counted.
        if (lat < -9000) {
          failures.insert(key + u'\t' + line);
          if (ClassifyGeocodingLine(line) == GeocodeStatus::Invalid)
            ++summary.invalid;
          else
            ++summary.notFound;
        }
      }
      dm.PostRecord();
    }
    dm.EnableDataControls();
    // Failures are kept as a set so each key appears once, then sorted for display.
    summary.failureLines = QStringList(failures.begin(), failures.end());
    std::sort(summary.failureLines.begin(), summary.failureLines.end());
  }

  // 8. The windows follow; the data file is modified.
  if (reportStores().hooks.DataReloaded) reportStores().hooks.DataReloaded();
  // DataBackend 2 marks its own data as modified; other backends mark the project.
  if (dm.DataBackend == 2)
    dm.StataModified = true;
  else
    programState().ProjectModified = true;
  summary.stored = true;
  return true;
}

// --- The failure window --------------------------------------------------------------------

GeocodingFailureTable BuildGeocodingFailureTable(int requestKind, bool stateChosen,
                                                 const QStringList& failureLines) {
  GeocodingFailureTable t;
  QString from;
  switch (requestKind) {
    case 0:
      t.headings = {QStringLiteral("IP Address"), QStringLiteral("Error")};
      break;
    case 1:
      // This spec splits into four headings with the empty one at index 2, so k is 2: postal code
      // and country, then Error and Closest Match.
      from = QStringLiteral("Postal Code;Country;;Closest Match");
      break;
    case 2:
      from = stateChosen ? QStringLiteral("City;Region;Country;;Closest Match")
                         : QStringLiteral("City;Country;;Closest Match");
      break;
    case 3:
      t.headings = {QStringLiteral("Country"), QStringLiteral("Error")};
      break;
    default:
      from = QStringLiteral("Region;Country;;Closes Match");
      break;
  }
  int k = 1;
  if (!from.isEmpty()) {
    t.headings = from.split(u';');
    k = int(t.headings.indexOf(QString()));
    t.headings[k] = QStringLiteral("Error");
  }
  const bool cityWithState = requestKind == 2 && stateChosen;
  for (const QString& failure : failureLines) {
    const QString item = failure.section(u'\t', 0, 0);
    // A failure is the key, a tab and the answer line; everything after the first tab is the
    // answer line.
    const QString line = failure.section(u'\t', 1);
    QStringList parts = item.split(kUnit);
    // Items of cities hold city, country, state; the columns read city, region, country.
    if (cityWithState && parts.size() >= 3) parts = {parts[0], parts[2], parts[1]};
    QStringList row;
    for (int c = 0; c < k; ++c) row << parts.value(c);
    bool ok = false;
    const int code = line.section(u'\t', 0, 0).trimmed().toInt(&ok);
    // When field 0 of the answer is not a number, Error and Closest Match stay empty; the row is
    // then padded to the heading count.
    if (ok) {
      row << GeocodingErrorText(code);
      if (t.headings.size() > k + 1) row << ClosestMatchText(line);
    }
    while (row.size() < t.headings.size()) row << QString();
    t.rows << row;
  }
  return t;
}

// Counts are reset first, and each line lands in exactly one of the three counters by its field 0.
void CountGeocodingLines(const QStringList& lines, int& found, int& notFound, int& invalid) {
  found = notFound = invalid = 0;
  for (const QString& line : lines) {
    switch (ClassifyGeocodingLine(line)) {
      case GeocodeStatus::Found:
        ++found;
        break;
      case GeocodeStatus::Invalid:
        ++invalid;
        break;
      case GeocodeStatus::NotFound:
        ++notFound;
        break;
    }
  }
}

}  // namespace vx
